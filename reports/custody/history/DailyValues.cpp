/*
 * Works out what custody cost by the day and lays it out as a report. For each chosen kind, le
 * runs one statement for items still held and one for items returned, both built by query with the
 * same twelve columns. It then adds the days inside the period, the value and the kind letter to
 * each row, and sorts the whole list in memory because the rows come from several statements. Rows
 * are handled by position here, so the SELECT lists, kCampos and the indexes in le must change
 * together; relatorio uses the names.
 */
#include "reports/custody/history/DailyValues.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "platform/Days.h"
#include "reports/custody/core/ReportParts.h"

#include <QVariant>
#include <algorithm>

namespace tav::custody {
namespace {

// Names of the tables and columns that differ between the kinds, first for what is held, then for
// what was returned. The other columns in the statements, such as Matricula, valordia and
// DataEntrega, are written out there because they are the same for each kind.
struct Fonte {
    const char *catalogo;
    // held
    const char *custodia, *termoCustodia;
    // returned
    const char *historico, *codigo, *quantidade, *termoDevolucao;
};
// A letter other than F or E gets the insumos set. The strings go straight into the statement
// text, so they have to stay fixed names.
const Fonte &fonte(QChar k)
{
    static const Fonte f{"itens", "envioferramenta", "NumeroResp", "histdev", "Ferramenta", "Quant", "NumeroDevol"};
    static const Fonte e{"epi", "envioepi", "NumeroResp", "histepi", "EPI", "Quantidade", "NumeroDevol"};
    static const Fonte i{"insumos", "saidainsumos", "NumeroTermo", "devolveinsumos", "Codigo", "Quantidade", "NumeroTermo"};
    return k == QChar('F') ? f : k == QChar('E') ? e : i;
}

// Field names by position: the first twelve match the SELECT lists of query, the last three are
// what le appends.
const QStringList kCampos = {
    QStringLiteral("matricula"),  QStringLiteral("nome"),         QStringLiteral("codigo"),
    QStringLiteral("descricao"),  QStringLiteral("datae"),        QStringLiteral("horae"),
    QStringLiteral("datar"),      QStringLiteral("horar"),        QStringLiteral("quantidade"),
    QStringLiteral("valorunit"),  QStringLiteral("termoentrega"), QStringLiteral("termodevolucao"),
    QStringLiteral("dias"),       QStringLiteral("valortotal"),   QStringLiteral("tipo")};

} // namespace

// A held row has no return, so its statement selects NULL for the return's date, hour and term to
// keep the column positions equal. The inner join drops an item that is missing from the
// catalogue, while a missing employee only leaves the name null. COALESCE prefers the daily value
// stored with the row and falls back to the catalogue's, though the test for a value above 0 looks
// at the catalogue alone.
MiscQuery DailyValues::query(QChar k, bool devolvidos, const DailyFilter &f)
{
    const Fonte &src = fonte(k);
    MiscQuery q;
    QString sql;
    // What is still held has no end, so delivery on or before the period's end is enough to
    // overlap it.
    if (!devolvidos) {
        // Misc items count as held whether or not their term was printed.
        sql = QStringLiteral("SELECT h.Matricula, e.Nome, h.Codigo, c.Nome, h.Data, h.Hora, NULL, NULL, h.Quantidade, "
                             "COALESCE(h.valordia, c.valordia), COALESCE(h.%1, 0), NULL FROM %2 h "
                             "JOIN %3 c ON c.Codigo = h.Codigo LEFT JOIN empregados e ON e.Matricula = h.Matricula "
                             "WHERE c.valordia > 0 AND h.Data <= :ate")
                  .arg(QLatin1String(src.termoCustodia), QLatin1String(src.custodia), QLatin1String(src.catalogo));
    } else {
        // In the returns tables Data is the day of return and DataEntrega the day of delivery. For
        // a period of 1 to 31 March, a span from 20 February to 10 March is read, and one from 1
        // to 25 February is not.
        sql = QStringLiteral("SELECT h.Matricula, e.Nome, h.%1, c.Nome, h.DataEntrega, h.HoraEntrega, h.Data, h.Hora, h.%2, "
                             "COALESCE(h.valordia, c.valordia), COALESCE(h.NumeroResp, 0), COALESCE(h.%3, 0) FROM %4 h "
                             "JOIN %5 c ON c.Codigo = h.%1 LEFT JOIN empregados e ON e.Matricula = h.Matricula "
                             "WHERE c.valordia > 0 AND h.Data >= :de AND h.DataEntrega <= :ate")
                  .arg(QLatin1String(src.codigo), QLatin1String(src.quantidade), QLatin1String(src.termoDevolucao),
                       QLatin1String(src.historico), QLatin1String(src.catalogo));
        q.binds.insert(QStringLiteral("de"), dataOuNula(f.de));
    }
    q.binds.insert(QStringLiteral("ate"), dataOuNula(f.ate));
    if (!f.matricula.isEmpty()) {
        // Both statements end inside their WHERE clause, so the condition can simply be appended.
        sql += QStringLiteral(" AND h.Matricula = :matricula");
        q.binds.insert(QStringLiteral("matricula"), f.matricula);
    }
    q.sql = sql;
    return q;
}

// Clips the span to the period and lets DiasEntre count what is left. For a period of 1 to 31
// March, a delivery on 20 February returned on 10 March counts from 1 to 10 March; still held, it
// counts from 1 to 31 March.
int DailyValues::dias(const QDate &de, const QDate &ate, const QDate &entrega, const QDate &devolucao)
{
    const QDate inicio = std::max(de, entrega);
    // An invalid QDate sorts before every valid one, so min alone would take a missing return as
    // the end.
    const QDate fim = devolucao.isValid() ? std::min(ate, devolucao) : ate;
    // A span that ends before it starts (a return dated before its delivery) held nothing.
    if (fim < inicio)
        return 0;
    return DiasEntre(inicio, fim);
}

// Runs up to six statements, two for each kind. On false, *out may already hold unsorted rows from
// the statements that succeeded, so the caller should not use it.
bool DailyValues::le(reporting::ReportBuild &b, const DailyFilter &f, reporting::Linhas *out)
{
    *out = reporting::Linhas();
    // Both names come out of the statements as Nome; the result gets its own distinct field names
    // by position.
    out->campos = kCampos;
    const QList<QChar> kinds = f.tipo == DailyFilter::Todos ? QList<QChar>{QChar('F'), QChar('E'), QChar('I')}
                               : f.tipo == DailyFilter::Ferramentas ? QList<QChar>{QChar('F')}
                               : f.tipo == DailyFilter::Epis        ? QList<QChar>{QChar('E')}
                                                                    : QList<QChar>{QChar('I')};
    for (QChar k : kinds)
        for (bool devolvidos : {false, true}) {
            if ((devolvidos && f.situacao == DailyFilter::EmPoder) || (!devolvidos && f.situacao == DailyFilter::Devolvidos))
                continue;
            const MiscQuery q = query(k, devolvidos, f);
            reporting::Linhas rows;
            if (!b.le(q.sql, q.binds, &rows))
                return false;
            for (report::Values v : rows.linhas) {
                // An employee not found is listed, and sorted, with an empty name.
                v[1] = v.at(1).isNull() ? QString() : v.at(1).toString();
                const int d = dias(f.de, f.ate, v.at(4).toDate(), devolvidos ? v.at(6).toDate() : QDate());
                // Days times quantity times daily value: 10 days of 2 pieces at 1.50 give 30.
                const double total = d * v.at(8).toDouble() * v.at(9).toDouble();
                v << d << total << QString(k);
                out->linhas << std::move(v);
            }
        }
    const int col = f.ordem == DailyFilter::Matricula ? 0 : f.ordem == DailyFilter::Nome ? 1 : 3;
    // The sort is stable, so ties keep the reading order: tools, EPIs, then misc items, with held
    // before returned in each. Delivery order compares date and then hour; the other orders
    // compare one column as text, employee numbers included.
    std::stable_sort(out->linhas.begin(), out->linhas.end(), [&](const report::Values &a, const report::Values &b) {
        if (f.ordem == DailyFilter::DataEntrega) {
            if (a.at(4).toDate() != b.at(4).toDate())
                return a.at(4).toDate() < b.at(4).toDate();
            return a.at(5).toTime() < b.at(5).toTime();
        }
        return QString::compare(dm::calc::fold(a.at(col)), dm::calc::fold(b.at(col))) < 0;
    });
    return true;
}

// False means the statement failed. An unknown number still returns true with encontrado false, so
// a caller has to look at both. A dismissal date that is null or counts as empty leaves demitido
// false.
bool DailyValues::empregado(QSqlDatabase db, const QString &matricula, Empregado *out, QSqlError *error)
{
    *out = Empregado();
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Nome, Dt_Demissao FROM empregados WHERE Matricula = :m"),
               {{QStringLiteral("m"), matricula}})) {
        if (error)
            *error = q.lastError();
        return false;
    }
    if (q.next()) {
        out->encontrado = true;
        out->nome = q.value(0).toString();
        out->demitido = !q.value(1).isNull() && !isEmptyDate(q.value(1).toDate());
    }
    return true;
}

report::Report DailyValues::relatorio(const reporting::Linhas &rows, const QString &periodo)
{
    using report::Align;
    using report::Format;
    report::Report r = relatorioDe(QStringLiteral("Relato"), QPageLayout::Landscape, {periodo});
    report::Section &s = r.addSection(rows.fonte());
    // Stacks two fields in one column, one on each of the record's two lines. An empty first
    // heading leaves the upper line blank, and the first format is then unused. The positions
    // leave 2 mm between columns: 22 + 16 ends at 38 and the next starts at 40.
    auto par = [&](const QString &h0, const QString &f0, const QString &h1, const QString &f1, double x, double w,
                   Format fm0, Format fm1, Align a = Align::Left) {
        if (!h0.isEmpty()) {
            s.column(h0, x, w, a, 0);
            s.cell(f0, x, w, a, fm0, 0);
        }
        s.column(h1, x, w, a, 1);
        s.cell(f1, x, w, a, fm1, 1);
    };
    par(QStringLiteral("DATA ENTREGA"), QStringLiteral("datae"), QStringLiteral("DATA DEVOL"), QStringLiteral("datar"), 0, 20,
        Format::Date, Format::Date);
    par(QStringLiteral("HORA ENTR"), QStringLiteral("horae"), QStringLiteral("HORADEVOL"), QStringLiteral("horar"), 22, 16,
        Format::Time, Format::Time);
    par(QStringLiteral("MATRÍCULA"), QStringLiteral("matricula"), QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 40, 18,
        Format::Text, Format::Text);
    par(QStringLiteral("NOME"), QStringLiteral("nome"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 60, 70,
        Format::Text, Format::Text);
    par(QString(), QString(), QStringLiteral("TIPO"), QStringLiteral("tipo"), 132, 9, Format::Text, Format::Text);
    par(QStringLiteral("TERMO ENTREGA"), QStringLiteral("termoentrega"), QStringLiteral("TERMO DEVOLUÇÃO"),
        QStringLiteral("termodevolucao"), 143, 28, Format::Text, Format::Text, Align::Right);
    par(QString(), QString(), QStringLiteral("QUANTIDADE"), QStringLiteral("quantidade"), 173, 24, Format::Decimal2,
        Format::Thousands3, Align::Right);
    par(QString(), QString(), QStringLiteral("VL UNITÁRIO"), QStringLiteral("valorunit"), 199, 24, Format::Decimal2,
        Format::Money, Align::Right);
    par(QString(), QString(), QStringLiteral("Nº DIAS"), QStringLiteral("dias"), 225, 16, Format::Integer, Format::Integer,
        Align::Right);
    par(QString(), QString(), QStringLiteral("VALOR TOTAL"), QStringLiteral("valortotal"), 243, 40.5, Format::Money,
        Format::Money, Align::Right);
    s.ruleBetweenRecords = true;
    // Same position and width as the VALOR TOTAL column, so the sum stands under it; change both
    // together.
    s.total(QStringLiteral("valortotal"), report::Total::Sum, 243, 40.5,
            QStringLiteral("TOTAL................................................"), Format::Money);
    // Widens the label of the total just added, so it has to follow that call directly.
    s.totals.back().labelWidthMm = 80;
    return r;
}

} // namespace tav::custody
