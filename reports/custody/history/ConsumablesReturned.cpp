/*
 * Reads the consumed write-offs of one item kind and turns the rows into a printed report or into
 * spreadsheet lines. query builds the statement with its binds, le runs it, and relatorio or
 * linhaPlanilha take the result by field name. The kind picks the catalogue table, the stored
 * letter and the caption through arrays indexed by ConsumedFilter::Tipo, so a change to that
 * enum's order has to reach all of them. The row order set in query keeps an employee's lines
 * together for the printed groups.
 */
#include "reports/custody/history/ConsumablesReturned.h"

#include "platform/spreadsheet/XlsxWriter.h"
#include "reports/custody/core/ReportParts.h"

#include <QVariant>

namespace tav::custody {
namespace {

// Runs in step with kLetras: Ferramentas is 1, so it reads itens with the letter F.
const char *const kCatalogos[] = {"epi", "itens", "insumos"};
const char *const kLetras[] = {"E", "F", "I"};

} // namespace

MiscQuery ConsumablesReturned::query(const ConsumedFilter &f)
{
    MiscQuery q;
    // The outer joins keep a write-off whose employee or item is missing from its table; the
    // joined names are null then. The employee's name has an alias because the item's name is read
    // as plain Nome.
    QString sql = QStringLiteral("SELECT c.Contador, c.Codigo, c.Matricula, c.Quantidade, c.DataBaixa, c.Tipo, c.Patrimonio, "
                                 "c.Hora, c.Observacao, c.numerotermo, c.Valor, c.numerodevol, c.PResponsa, c.Local, "
                                 "e.Nome AS NomeEmpregado, i.Nome, i.Unidade FROM consumidos c "
                                 "LEFT JOIN empregados e ON e.Matricula = c.Matricula "
                                 "LEFT JOIN %1 i ON i.Codigo = c.Codigo WHERE c.Tipo = :tipo")
                      .arg(QLatin1String(kCatalogos[f.tipo]));
    // A table name cannot be a bind value, so it is put into the text from the fixed list above;
    // the letter is bound.
    q.binds.insert(QStringLiteral("tipo"), QString::fromLatin1(kLetras[f.tipo]));
    // Both helpers extend the WHERE clause and its binds, so they run before ORDER BY is added.
    condicaoMatricula(&sql, &q.binds, QStringLiteral("c.Matricula"), f.matricula);
    condicaoPeriodo(&sql, &q.binds, QStringLiteral("c.DataBaixa"), f.porPeriodo, f.de, f.ate);
    q.sql = sql + QStringLiteral(" ORDER BY c.Matricula, c.DataBaixa, c.Codigo, c.Contador");
    return q;
}

bool ConsumablesReturned::le(reporting::ReportBuild &b, const ConsumedFilter &f, reporting::Linhas *out)
{
    const MiscQuery q = query(f);
    return b.le(q.sql, q.binds, out);
}

report::Report ConsumablesReturned::relatorio(const reporting::Linhas &rows)
{
    using report::Align;
    using report::Format;
    report::Report r = relatorioDe(QStringLiteral("Relato"), QPageLayout::Portrait, {});
    report::Section &s = r.addSection(rows.fonte());
    double xQtd = 0, xValor = 0;
    Colunas c{s, 1.5};
    c.add(QStringLiteral("DATA"), QStringLiteral("DataBaixa"), 16, Align::Left, Format::Date);
    c.add(QStringLiteral("HORA"), QStringLiteral("Hora"), 9, Align::Left, Format::Time);
    c.add(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 15);
    c.add(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Nome"), 55);
    c.add(QStringLiteral("PATRIMÔNIO"), QStringLiteral("Patrimonio"), 20);
    // The start of this column and of VALOR is kept so that the group totals below print under
    // them.
    xQtd = c.add(QStringLiteral("QTDADE"), QStringLiteral("Quantidade"), 18, Align::Right, Format::Thousands3);
    c.add(QStringLiteral("UNID"), QStringLiteral("Unidade"), 10);
    c.add(QStringLiteral("Nº TERMO"), QStringLiteral("numerotermo"), 14, Align::Right);
    // The last column takes what is left up to 196.5, whatever the widths before it add up to.
    xValor = c.add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 196.5 - c.x, Align::Right, Format::Parens2);
    report::Group emp;
    // The group breaks on the employee's name, as the layout does.
    emp.key = [](const report::Record &rec) { return rec.value(QStringLiteral("NomeEmpregado")); };
    emp.header = [](const report::Record &rec) {
        return QStringLiteral("EMPREGADO: ") + rec.value(QStringLiteral("Matricula")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("NomeEmpregado")).toString();
    };
    emp.totals = {totalDe(QStringLiteral("Quantidade"), xQtd, 18, Format::Thousands3,
                          QStringLiteral("TOTAIS.............................."), 60),
                  totalDe(QStringLiteral("Valor"), xValor, 196.5 - xValor, Format::Parens2, QString(), 40)};
    s.groups.push_back(emp);
    return r;
}

QString ConsumablesReturned::linhaTipo(ConsumedFilter::Tipo t)
{
    static const char *const n[] = {"Tipo de Item: EPI", "Tipo de Item: Ferramentas", "Tipo de Item: Itens Diversos"};
    return QString::fromLatin1(n[t]);
}

QStringList ConsumablesReturned::cabecalhos()
{
    return {QStringLiteral("Matrícula"), QStringLiteral("Nome"),     QStringLiteral("Código"),
            QStringLiteral("Descrição"), QStringLiteral("Patrimônio"), QStringLiteral("Data"),
            QStringLiteral("Hora"),      QStringLiteral("Quantidade"), QStringLiteral("Unidade"),
            QStringLiteral("Valor"),     QStringLiteral("Nº termo resp")};
}

// The cells follow the order of cabecalhos, eleven in both, so a column added to one needs the
// same place in the other. An invalid date or a null term number gives an empty cell, while a null
// quantity or value becomes 0.
QVector<QVariant> ConsumablesReturned::linhaPlanilha(const reporting::Linhas &rows, int r)
{
    auto v = [&](const char *f) { return rows.valor(r, QString::fromLatin1(f)); };
    const QVariant d = v("DataBaixa"), h = v("Hora"), t = v("numerotermo");
    return {v("Matricula").toString(), v("NomeEmpregado").toString(), v("Codigo").toString(), v("Nome").toString(),
            v("Patrimonio").toString(), d.toDate().isValid() ? QVariant(d.toDate()) : QVariant(),
            sheet::timeValue(h.toTime()), v("Quantidade").toDouble(),
            v("Unidade").toString(), v("Valor").toDouble(), t.isNull() ? QVariant() : QVariant(t.toLongLong())};
}

} // namespace tav::custody
