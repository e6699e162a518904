/*
 * Turns the chosen filters into the bound statement that lists deliveries or returns, without
 * running it; the one statement run here fills the contract list. That list feeds escolheContrato,
 * which writes the contract part of a MiscFilter, and query then reads the whole filter. A value
 * reaches the statement as a bind with the same name as its placeholder, so the two have to be
 * added together.
 */
#include "reports/custody/core/MiscDeliveries.h"

#include "data/Db.h"
#include "shell/reporting/ReportFilters.h"

#include <QVariant>

namespace tav::custody {

bool MiscDeliveries::contratos(QSqlDatabase db, QVector<Contrato> *out, QSqlError *error)
{
    out->clear();
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Contrato, Descricao FROM contratos ORDER BY Contrato"))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    while (q.next())
        out->push_back({q.value(0).toString(), q.value(1).toString()});
    return true;
}

void MiscDeliveries::escolheContrato(const QVector<Contrato> &contratos, const QString &text, MiscFilter *f)
{
    // Both fields are reset first, so a choice made earlier does not survive a new text.
    f->porContrato = false;
    f->contrato.clear();
    if (reporting::ehTodos(text))
        return;
    // Set before the search: a text that matches nothing still filters, by the empty code, and
    // does not widen the list to every contract.
    f->porContrato = true;
    for (const Contrato &c : contratos)
        if (c.descricao == text) {
            f->contrato = c.codigo;
            return;
        }
}

MiscQuery MiscDeliveries::query(Lista l, const MiscFilter &f)
{
    MiscQuery q;
    const bool entregas = l == Entregas;
    const QString t = entregas ? QStringLiteral("saidainsumos") : QStringLiteral("devolveinsumos");
    // Returns carry Recibo, Vale and ValorVale and no DtDevolver, so from the eighth column on the
    // positions differ between the two lists.
    QString sql = entregas
        ? QStringLiteral("SELECT d.NumeroTermo, d.Data, TIME_FORMAT(d.Hora, '%H:%i') AS Hora, d.Matricula, e.Nome, "
                         "d.Codigo, c.Nome AS Descricao, d.Quantidade, d.DtDevolver, d.Patrimonio, d.Contrato ")
        : QStringLiteral("SELECT d.NumeroTermo, d.Data, TIME_FORMAT(d.Hora, '%H:%i') AS Hora, d.Matricula, e.Nome, "
                         "d.Codigo, c.Nome AS Descricao, d.Recibo, d.Quantidade, d.Vale, d.ValorVale, d.Patrimonio, "
                         "d.Contrato ");
    // WHERE 1 = 1 lets each condition below start with AND, whichever of them apply.
    sql += QStringLiteral("FROM %1 d LEFT JOIN empregados e ON e.Matricula = d.Matricula "
                          "LEFT JOIN insumos c ON c.Codigo = d.Codigo WHERE 1 = 1").arg(t);
    if (!f.matricula.isEmpty()) {
        sql += QStringLiteral(" AND d.Matricula = :matricula");
        q.binds.insert(QStringLiteral("matricula"), f.matricula);
    }
    if (!f.codigo.isEmpty()) {
        sql += QStringLiteral(" AND d.Codigo = :codigo");
        q.binds.insert(QStringLiteral("codigo"), f.codigo);
    }
    // A row still waiting for its term carries no number, or 0.
    if (f.termo == MiscFilter::SemTermo)
        sql += QStringLiteral(" AND (d.NumeroTermo IS NULL OR d.NumeroTermo = 0)");
    else if (f.termo == MiscFilter::ComTermo)
        sql += QStringLiteral(" AND d.NumeroTermo IS NOT NULL AND d.NumeroTermo <> 0");
    if (!f.todoPeriodo) {
        // A blank start is day zero, below every date; a blank end matches nothing.
        if (f.de.isValid()) {
            sql += QStringLiteral(" AND d.Data >= :de");
            q.binds.insert(QStringLiteral("de"), f.de);
        }
        sql += QStringLiteral(" AND d.Data <= :ate");
        q.binds.insert(QStringLiteral("ate"), f.ate.isValid() ? QVariant(f.ate) : QVariant(QMetaType(QMetaType::QDate)));
    }
    if (f.porContrato) {
        sql += QStringLiteral(" AND d.Contrato = :contrato");
        // Never NULL: a text matching no contract lists the rows of the empty code.
        q.binds.insert(QStringLiteral("contrato"), f.contrato.isNull() ? QString(QLatin1String("")) : f.contrato);
    }
    // Contador settles the order of rows equal in the four keys before it.
    sql += QStringLiteral(" ORDER BY d.Contrato, d.Matricula, d.Data, d.Codigo, d.Contador");
    q.sql = sql;
    return q;
}

} // namespace tav::custody
