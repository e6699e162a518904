/*
 * Gathers the certificates recorded for an EPI in two tables into one sorted list without repeats,
 * and writes the chosen one back into the EPI's row. carregaCAs supplies the CaChoice values that
 * gravaCAPadrao stores; nomeEpi only looks up the name.
 */
#include "registries/organisation/DefaultCa.h"

#include "data/Db.h"

#include <algorithm>

namespace tav::org {

QList<CaChoice> carregaCAs(QSqlDatabase db, const QString &codigo, QString *error)
{
    QList<CaChoice> out;
    if (error)
        error->clear();
    const char *sources[] = {
        "SELECT CA, dataca, fabricante FROM aquisicoes WHERE item = :vitem AND tipo = :vtipo AND CA IS NOT NULL",
        "SELECT CA, dataca, fabricante FROM retornoepi WHERE codigo = :vitem AND CA IS NOT NULL",
    };
    for (const char *sql : sources) {
        db::Query q(db);
        // Either source failing leaves the other's CAs (as the window always did).
        if (!q.run(QString::fromLatin1(sql), {{QStringLiteral("vitem"), codigo}, {QStringLiteral("vtipo"), QStringLiteral("E")}})) {
            // The first failure is the one kept, so a second one does not overwrite it. A caller
            // may get both a message and a partly filled list.
            if (error && error->isEmpty())
                *error = db::errorText(q.lastError());
            continue;
        }
        while (q.next()) {
            const CaChoice c{q.value(0).toString(), q.value(1).toDate(), q.value(2).toString()};
            // Two entries are equal only when certificate, date and manufacturer all match; the
            // same CA with two dates stays as two choices.
            if (!out.contains(c))
                out << c;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const CaChoice &a, const CaChoice &b) {
        if (a.validade != b.validade)
            return a.validade < b.validade; // an empty date first
        if (a.ca != b.ca)
            return a.ca < b.ca;
        return a.fabricante < b.fabricante;
    });
    return out;
}

QString nomeEpi(QSqlDatabase db, const QString &codigo)
{
    db::Query q(db);
    if (q.run(QStringLiteral("SELECT Nome FROM epi WHERE Codigo = :c"), {{QStringLiteral("c"), codigo}}) && q.next())
        return q.value(0).toString();
    return QString();
}

bool gravaCAPadrao(QSqlDatabase db, const QString &codigo, const CaChoice &c, QString *error)
{
    db::Query q(db);
    // Without a valid date the statement leaves Validade out, so the date already in the row
    // stays. The affected count is not looked at: true means the statement ran, not that the EPI
    // exists.
    const bool ok = c.validade.isValid()
        ? q.run(QStringLiteral("UPDATE epi SET CA = :ca, Validade = :v, Fabricante = :f WHERE Codigo = :c"),
                {{QStringLiteral("ca"), c.ca}, {QStringLiteral("v"), c.validade}, {QStringLiteral("f"), c.fabricante},
                 {QStringLiteral("c"), codigo}})
        : q.run(QStringLiteral("UPDATE epi SET CA = :ca, Fabricante = :f WHERE Codigo = :c"),
                {{QStringLiteral("ca"), c.ca}, {QStringLiteral("f"), c.fabricante}, {QStringLiteral("c"), codigo}});
    if (!ok && error)
        *error = db::errorText(q.lastError());
    return ok;
}

} // namespace tav::org
