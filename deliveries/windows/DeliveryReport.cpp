/*
 * Turns the pending rows of the list into a printable report in two steps. The read picks the
 * columns out of the list's statement by name and returns plain rows of values; the layout wraps
 * those rows in a source and adds the groups and columns. Both steps share one field list, whose
 * order is the position of each value in a row.
 */
#include "deliveries/windows/DeliveryReport.h"

#include "data/Db.h"
#include "platform/report/RowSource.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace tav::deliveries {

const QStringList &relacaoCampos()
{
    static const QStringList f{QStringLiteral("Contrato"),   QStringLiteral("Matricula"), QStringLiteral("Nome"),
                               QStringLiteral("DataEntrega"), QStringLiteral("Hora"),      QStringLiteral("Codigo"),
                               QStringLiteral("Descricao"),   QStringLiteral("Patrimonio"), QStringLiteral("CA"),
                               QStringLiteral("Recibo"),      QStringLiteral("DtDevolver"), QStringLiteral("Quantidade")};
    return f;
}

QVector<report::Values> relacaoLinhas(QSqlDatabase db, const ItemKind &kind, const PendingFilter &filter, QString *error)
{
    QVector<report::Values> rows;
    db::Query q = PendingDeliveries(db, kind).filtro(filter);
    if (!q.isActive()) {
        if (error)
            *error = db::errorText(q.lastError());
        return rows;
    }
    // Clears a message left from an earlier call, because the caller takes a non-empty text as a
    // failed read.
    if (error)
        error->clear();
    const QStringList &fields = relacaoCampos();
    // Positions are looked up once, before the loop. A field the statement does not return gives
    // -1 and its value stays an invalid QVariant, so a row keeps its 12 places.
    QVector<int> at;
    for (const QString &f : fields)
        at << q.record().indexOf(f);
    while (q.next()) {
        report::Values v(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            if (at[i] >= 0)
                v[i] = q.value(at[i]);
        rows.append(v);
    }
    return rows;
}

report::Report relacaoDeEntregas(const QVector<report::Values> &rows, const ItemKind &kind, const QString &periodo)
{
    using namespace report;
    Report r;
    r.name = QStringLiteral("Relato");
    r.header.lines << periodo;
    Section &s = r.addSection(std::make_shared<ListRowSource>(relacaoCampos(), rows));
    s.csvGroupHeaders = true;
    Group contrato;
    contrato.key = [](const Record &rec) { return rec.value(QStringLiteral("Contrato")); };
    contrato.header = [](const Record &rec) {
        return QStringLiteral("CONTRATO: ") + rec.value(QStringLiteral("Contrato")).toString();
    };
    Group empregado;
    empregado.key = [](const Record &rec) { return rec.value(QStringLiteral("Matricula")); };
    empregado.header = [](const Record &rec) {
        return QStringLiteral("MATRÍCULA: ") + rec.value(QStringLiteral("Matricula")).toString()
            + QStringLiteral("    EMPREGADO: ") + rec.value(QStringLiteral("Nome")).toString();
    };
    // Contract goes in before employee, so employees are grouped within their contract.
    s.groups.push_back(contrato);
    s.groups.push_back(empregado);
    // The two numbers are start and width, with one unit between columns: 0 + 18 ends at 18 and
    // the next starts at 19.
    s.field(QStringLiteral("DATA"), QStringLiteral("DataEntrega"), 0, 18, Align::Left, Format::Date)
        .field(QStringLiteral("HORA"), QStringLiteral("Hora"), 19, 11, Align::Left, Format::Time)
        .field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 31, 16)
        .field(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Descricao"), 48, 70)
        .field(QStringLiteral("PATRIMÔNIO"), QStringLiteral("Patrimonio"), 119, 22);
    // The kinds differ in this one column, which takes the same place (142, width 20) in each
    // case.
    if (kind.letter == QChar('E'))
        s.field(QStringLiteral("CA"), QStringLiteral("CA"), 142, 20);
    else if (kind.letter == QChar('F'))
        s.field(QStringLiteral("RECIBO"), QStringLiteral("Recibo"), 142, 20);
    else
        s.field(QStringLiteral("DT DEVOLVER"), QStringLiteral("DtDevolver"), 142, 20, Align::Left, Format::Date);
    s.field(QStringLiteral("QTDADE"), QStringLiteral("Quantidade"), 163, 22, Align::Right, Format::Money);
    return r;
}

} // namespace tav::deliveries
