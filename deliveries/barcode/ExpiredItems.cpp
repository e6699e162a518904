/*
 * Builds the list of what one employee holds of one kind and supplies the two date tests for its
 * rows. itensVencidos works out the life end of each row, then uses epiVencido to decide which
 * EPIs stay. pintaVermelho is for whoever draws the rows and relies on that life end being filled
 * in.
 */
#include "deliveries/barcode/ExpiredItems.h"

#include "data/Db.h"
#include "deliveries/rules/DeliveryRules.h"

#include <QVariant>

namespace tav::deliveries {

bool epiVencido(const HeldItem &h, const QDate &today)
{
    const QDate vazia = dataVazia();
    const QDate devolver = h.dtDevolver.isValid() ? h.dtDevolver : vazia;
    const QDate ca = h.dtVenceCA.isValid() ? h.dtVenceCA : vazia;
    // Worked out from the delivery date rather than read from dtVenceVU: delivered 01/03/2024 with
    // vidaUtil 30 gives 31/03/2024, and that day already counts as reached.
    const QDate vida = (h.data.isValid() ? h.data : vazia).addDays(h.vidaUtil);
    return devolver <= today || ca <= today || vida <= today;
}

bool pintaVermelho(const HeldItem &h, const QDate &today)
{
    const auto reached = [&](const QDate &d) { return d.isValid() && d <= today; };
    const bool devolver = h.dtDevolver.isValid() && h.dtDevolver != dataVazia() && h.dtDevolver <= today;
    return devolver || reached(h.dtVenceCA) || reached(h.dtVenceVU);
}

ExpiredList itensVencidos(QSqlDatabase db, const QString &matricula, const QString &tipo, const QDate &today)
{
    ExpiredList l;
    {
        db::Query q(db);
        if (q.run(QStringLiteral("SELECT Nome FROM empregados WHERE Matricula = :m"), {{"m", matricula}}) && q.next())
            l.titulo = QStringLiteral("Consulta itens em poder: ") + q.value(0).toString();
    }
    const ItemKind *kind = itemkind::fromLetter(tipo);
    // The title is already set, so an unknown kind returns it with no rows and ok still true.
    if (!kind)
        return l;
    const bool epi = kind->letter == QChar('E');
    l.showCA = epi;
    bool ok = true;
    const QVector<HeldItem> all = itensEmPoder(db, matricula, kind, &ok);
    if (!ok) {
        l.ok = false;
        l.error = QStringLiteral("Erro ao ler os itens em poder do empregado.");
        return l;
    }
    for (HeldItem h : all) {
        // Life end by date arithmetic on the delivery date.
        h.dtVenceVU = h.data.isValid() ? h.data.addDays(h.vidaUtil) : QDate();
        if (epi && !epiVencido(h, today))
            continue;
        l.rows.push_back(h);
    }
    return l;
}

} // namespace tav::deliveries
