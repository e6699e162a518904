/*
 * Turns the results of a run into tables of named fields, for the sheet, and into printed reports
 * laid out in millimetres. Each report builder feeds the table of its own rows to a section, whose
 * cells find their values by field name, so a field renamed in a table must be renamed in its
 * report too. ResultModel offers a table as a read-only grid. The painting callbacks run after the
 * builder has returned, so they capture what they need by value.
 */
#include "console/core/ConsoleReports.h"

#include "platform/Clock.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tav::console {

using report::Align;
using report::Format;
using report::Values;

// The row is fetched with at and must lie within the table; the column goes through value, so a
// row shorter than the headings gives an empty cell. Both roles return the stored value itself,
// not a formatted string.
QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_table.rows.at(index.row()).value(index.column());
}

QVariant ResultModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return m_table.headings.value(section);
    return QAbstractTableModel::headerData(section, o, role);
}

namespace {

// An absent figure stays a null value and can be told from a real 0.
QVariant opt(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); }

struct FieldSpec {
    const char *field;
    const char *label; // nullptr: the field name
};

// Appends field and heading together, so both lists stay in step. The order given here is the
// order in which the caller must fill its Values, because values are matched to fields by
// position.
void setColumns(ResultTable &t, std::initializer_list<FieldSpec> specs)
{
    for (const FieldSpec &s : specs) {
        t.fields << QString::fromUtf8(s.field);
        t.headings << QString::fromUtf8(s.label ? s.label : s.field);
    }
}

// The console's header: the title, the print date and time and the page of the count.
void consoleHeader(report::Report &r, const QString &title)
{
    r.header.title = title;
    r.header.codeBox = false;
    r.closingLine = false;
    // Read once and captured by the band, so the pages and printedAt carry the same moment even if
    // painting crosses midnight.
    const QDateTime at = tav::now();
    r.printedAt = at;
    report::PageBand band;
    band.heightMm = 4;
    band.spaceAfterMm = 1;
    band.paint = [at](const report::BandContext &ctx, const report::Record &) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7);
        ctx.painter->setFont(f);
        ctx.painter->setPen(Qt::black);
        ctx.painter->drawText(ctx.rect, Qt::AlignLeft | Qt::AlignVCenter,
                              QStringLiteral("%1 %2").arg(fmt::date(at.date()), fmt::time(at.time())));
        ctx.painter->drawText(ctx.rect, Qt::AlignRight | Qt::AlignVCenter,
                              QStringLiteral("Página %1 de %2").arg(ctx.page).arg(ctx.pageCount));
    };
    r.pageBands.push_back(std::move(band));
}

std::shared_ptr<report::RowSource> source(const ResultTable &t)
{
    return std::make_shared<report::ListRowSource>(t.fields, t.rows);
}

// A numeric cell under its heading ("#,0.00;-#,0.00").
void money(report::Section &s, const QString &heading, const QString &field, double x, double w, int line = 0)
{
    // cells.back() is the cell added just before. Callers use the same rule to restyle the figure
    // right after this call; a cell added in between would take the change instead.
    s.column(heading, x, w, Align::Right, line);
    s.cell(field, x, w, Align::Right, Format::Money);
    s.cells.back().style.pointSize = 6.5;
    s.cells.back().shrink = true; // a figure wider than its column prints smaller, never on two lines
}

void text(report::Section &s, const QString &heading, const QString &field, double x, double w, int line = 0)
{
    s.column(heading, x, w, Align::Left, line);
    s.cell(field, x, w, Align::Left, Format::Text);
    s.cells.back().style.pointSize = 6.5;
}

} // namespace

ResultTable summaryTable(const QVector<SummaryRow> &rows)
{
    ResultTable t;
    t.sheetName = QStringLiteral("TblResumo");
    setColumns(t, {{"empresa", "Empresa"}, {"codigo", "Código"}, {"descricao", "Descrição"}, {"tipo", "Tipo"},
                   {"unidade", "Unid"}, {"compra", "Compra"}, {"extras", "Extras"}, {"devolvida", "Devol"},
                   {"devemprestimo", "Dev Empr"}, {"totentradas", nullptr}, {"aentregar", "A Enviar"},
                   {"entrega", "Entregas"}, {"emprestimo", "Emprést"}, {"manutencao", "Manut"},
                   {"venda", "Venda"}, {"transferencia", "Transf"}, {"consumida", "Consumo"},
                   {"irrecuperavel", "Irrecup"}, {"totsaidas", nullptr}, {"empoder", "Em Poder"},
                   {"estoque", "Estoque"}, {"resultado", "Na data"}, {"diferenca", "Dif"},
                   {"VlUnit", "Vl Unitário"}, {"VlEstoque", "Vl Estoque"}, {"VlEmPoder", "Vl EmPoder"},
                   {"VlEntradas", nullptr}, {"VlEntregas", nullptr}});
    t.rows.reserve(rows.size());
    for (const SummaryRow &r : rows) {
        const auto &v = r.t;
        // 28 values in the order of the 28 fields above; a value inserted in one list alone shifts
        // the later figures under wrong headings. The last four are worked out here: 10 in Estoque
        // at a unit value of 2.50 gives a VlEstoque of 25. VlEntregas rests on totSaidas, not on
        // Entrega alone.
        t.rows.push_back(Values{r.empresa, r.codigo, r.descricao, r.tipo, r.unidade, v[Compra], v[Extras],
                                v[Devolvida], v[DevEmprestimo], r.totEntradas(), v[AEntregar], v[Entrega],
                                v[Emprestimo], v[Manutencao], v[Venda], v[Transferencia], v[Consumida],
                                v[Irrecuperavel], r.totSaidas(), v[EmPoder], v[Estoque], r.resultado(),
                                r.diferenca(), r.vlUnit, v[Estoque] * r.vlUnit, v[EmPoder] * r.vlUnit,
                                r.totEntradas() * r.vlUnit, r.totSaidas() * r.vlUnit});
    }
    return t;
}

ResultTable synthesisTable(const QVector<SynthesisRow> &rows)
{
    ResultTable t;
    t.sheetName = QStringLiteral("TblSintese");
    setColumns(t, {{"tipo", "Tipo"}, {"codigo", "Código"}, {"descricao", "Descrição"}, {"vlunit", "Vl Unitário"}});
    // Gives f01, f02 and so on, padded to two digits. synthesisReport builds the same names, so
    // the padding must change in both places.
    for (int n = 1; n <= kSynthesisColumns; ++n) {
        t.fields << QStringLiteral("f%1").arg(n, 2, 10, QLatin1Char('0'));
        t.headings << t.fields.last();
    }
    t.fields << QStringLiteral("total");
    t.headings << QStringLiteral("Total");
    for (const SynthesisRow &r : rows) {
        Values v{r.tipo, r.codigo, r.descricao, r.vlunit};
        // Empty elements are appended too, as nulls. Skipping them would move the later figures
        // and the total to the left.
        for (const auto &f : r.f)
            v << opt(f);
        v << r.total();
        t.rows.push_back(std::move(v));
    }
    return t;
}

// The running sum is not among these fields; curveReport adds it for print, so a sheet made from
// this table has no such column.
ResultTable itemCurveTable(const QVector<CurveRow> &rows)
{
    ResultTable t;
    t.sheetName = QStringLiteral("TblCurva");
    setColumns(t, {{"codigo", "Código"}, {"tipo", "Tipo"}, {"descricao", "Descrição"}, {"quantidade", "Quantidade"},
                   {"vlunitario", "Vl Unitário"}, {"valortotal", "Vl Total"}, {"percentual", "Percentual"}});
    for (const CurveRow &r : rows)
        t.rows.push_back(Values{r.codigo, r.tipo, r.descricao, r.quantidade, r.vlunitario, r.valortotal,
                                opt(r.percentual)});
    return t;
}

ResultTable employeeCurveTable(const QVector<CurveRow> &rows)
{
    ResultTable t;
    t.sheetName = QStringLiteral("tblCurvaEmpregado");
    setColumns(t, {{"matricula", nullptr}, {"nome", nullptr}, {"quantidade", nullptr},
                   {"vlunitario", "Vl Unitário"}, {"valortotal", "Vl Total"}, {"percentual", "Percentual"}});
    for (const CurveRow &r : rows)
        t.rows.push_back(Values{r.matricula, r.nome, r.quantidade, r.vlunitario, r.valortotal, opt(r.percentual)});
    return t;
}

ResultTable semesterTable(const QVector<SemesterRow> &rows)
{
    ResultTable t;
    t.sheetName = QStringLiteral("TblSemestre");
    setColumns(t, {{"empresa", "Empresa"}, {"tipo", "Tipo"}, {"codigo", "Código"}, {"descricao", "Descrição"},
                   {"unidade", "Unidade"}, {"VlUnitario", "Vl Unitário"}, {"mes6", nullptr}, {"mes5", nullptr},
                   {"mes4", nullptr}, {"mes3", nullptr}, {"mes2", nullptr}, {"mes1", nullptr},
                   {"nomes", "No Mês"}, {"estoque", "Estoque"}});
    // The months run backwards, mes[6] first, and mes[0] comes last under "No Mês", so the index
    // falls while the column rises.
    for (const SemesterRow &r : rows)
        t.rows.push_back(Values{r.empresa, r.tipo, r.codigo, r.descricao, r.unidade, r.vlUnitario, r.mes[6],
                                r.mes[5], r.mes[4], r.mes[3], r.mes[2], r.mes[1], r.mes[0], r.estoque});
    return t;
}

report::Report movementReport(const QVector<SummaryRow> &rows, bool byCompany)
{
    report::Report r;
    r.name = byCompany ? QStringLiteral("Relato") : QStringLiteral("Relato2");
    r.orientation = QPageLayout::Landscape;
    consoleHeader(r, QStringLiteral("RELAÇÃO CONSOLIDADA COM INFORMAÇÕES DO ESTOQUE"));
    report::Section &s = r.addSection(source(summaryTable(rows)));
    s.lineHeightMm = 3.8;
    s.headingStyle = report::Style::bolded(6.5);
    const double w = 13.5; // one figure
    // x is the running left edge: a column is placed at x, then x grows by its width. By company,
    // the text columns take 72 mm and 15 figures of 13.5 mm end at 274.5. Otherwise the text takes
    // 83 mm and 14 figures end at 272, without DIF. Each millimetre added to w therefore moves the
    // right edge by 15 or 14 mm.
    double x = 0;
    text(s, QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), x, 14, 1); x += 14;
    text(s, QStringLiteral("TIP"), QStringLiteral("tipo"), x, 5, 1); x += 5;
    if (byCompany) {
        text(s, QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), x, 44, 1); x += 44;
        text(s, QStringLiteral("UNID"), QStringLiteral("unidade"), x, 9, 1); x += 9;
        money(s, QStringLiteral("EST ATUAL"), QStringLiteral("estoque"), x, w, 1); x += w;
    } else {
        text(s, QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), x, 40, 1); x += 40;
        text(s, QStringLiteral("EMPRESA"), QStringLiteral("empresa"), x, 24, 1); x += 24;
        money(s, QStringLiteral("EST AT"), QStringLiteral("estoque"), x, w, 1); x += w;
    }
    s.column(QStringLiteral("ENTRADAS"), x, 4 * w, Align::Center, 0);
    const std::pair<const char *, const char *> entradas[] = {
        {"COMPRA", "compra"}, {"EXTRAS", "extras"}, {"DEVOL", "devolvida"}, {"DEV EMPR", "devemprestimo"}};
    for (const auto &[h, f] : entradas) {
        money(s, QString::fromUtf8(h), QString::fromUtf8(f), x, w, 1);
        x += w;
    }
    s.column(QStringLiteral("SAÍDAS"), x, 7 * w, Align::Center, 0);
    const std::pair<const char *, const char *> saidas[] = {
        {"A ENVIAR", "aentregar"}, {"ENTREGA", "entrega"}, {"EMPREST", "emprestimo"}, {"MANUTEN", "manutencao"},
        {"TRANSF", "transferencia"}, {"IRRECUP", "irrecuperavel"}, {"VENDA", "venda"}};
    for (const auto &[h, f] : saidas) {
        money(s, QString::fromUtf8(h), QString::fromUtf8(f), x, w, 1);
        x += w;
    }
    money(s, QStringLiteral("CONSUMO"), QStringLiteral("consumida"), x, w, 1); x += w;
    money(s, QStringLiteral("NA DATA"), QStringLiteral("resultado"), x, w, 1); x += w;
    if (byCompany) {
        money(s, QStringLiteral("DIF"), QStringLiteral("diferenca"), x, w, 1);
        // Nothing here sorts the rows: the section gets them in the caller's order. The key is the
        // company's name, so two companies of the same name share it.
        report::Group g;
        g.key = [](const report::Record &rec) { return rec.value(QStringLiteral("empresa")); };
        g.header = [](const report::Record &rec) {
            return QStringLiteral("EMPRESA: ") + rec.value(QStringLiteral("empresa")).toString();
        };
        g.headerStyle = report::Style::bolded(8);
        g.repeatHeader = true;
        s.groups.push_back(std::move(g));
    }
    return r;
}

// In the synthesis and curve reports, financial picks the title and nothing else; whether the rows
// hold quantities or money is settled before they arrive.
QString synthesisTitle(bool financial)
{
    return financial ? QStringLiteral("SÍNTESE DE ESTOQUE CONSOLIDADA - FINANCEIRO")
                     : QStringLiteral("SÍNTESE DE ESTOQUE CONSOLIDADA - FÍSICO");
}

QString itemCurveTitle(bool financial)
{
    return financial ? QStringLiteral("CURVA ABC - FINANCEIRO") : QStringLiteral("CURVA ABC - FÍSICO");
}

QString employeeCurveTitle(bool financial)
{
    return financial ? QStringLiteral("CURVA ABC EMPREGADOS - FINANCEIRO")
                     : QStringLiteral("CURVA ABC EMPREGADOS - FÍSICO");
}

report::Report synthesisReport(const QVector<SynthesisRow> &rows, const QStringList &legend, bool financial)
{
    report::Report r;
    r.name = QStringLiteral("SinteseC");
    r.orientation = QPageLayout::Landscape;
    consoleHeader(r, synthesisTitle(financial));
    report::Section &s = r.addSection(source(synthesisTable(rows)));
    s.lineHeightMm = 3.8;
    s.headingStyle = report::Style::bolded(6);
    text(s, QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 0, 13);
    text(s, QStringLiteral("T"), QStringLiteral("tipo"), 13, 4);
    text(s, QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 17, 40);
    const double w = 10.6;
    double x = 57;
    // Columns of 10.6 mm start at 57 mm, so f07 stands at 57 + 6 x 10.6 = 120.6 mm under the
    // heading 07. The smaller size must follow money, which sets 6.5 itself. x leaves the loop at
    // the right edge of the last column, where TOT begins.
    for (int n = 1; n <= kSynthesisColumns; ++n, x += w) {
        const QString f = QStringLiteral("f%1").arg(n, 2, 10, QLatin1Char('0'));
        money(s, f.mid(1), f, x, w);
        s.cells.back().style.pointSize = 5.5;
    }
    money(s, QStringLiteral("TOT"), QStringLiteral("total"), x, 15); // the page's last millimetres
    s.cells.back().style.pointSize = 5.5;
    // Legend: five companies per line.
    const int lines = 1 + (kSynthesisColumns + 4) / 5;
    report::Band legendBand;
    // One line for the title plus the entries rounded up to fives: 12 columns would give 1 + 16 /
    // 5 = 4 lines and a band of 18 mm. The height follows kSynthesisColumns, not the length of
    // legend, so legend should hold no more names than there are columns.
    legendBand.heightMm = 4.0 * lines + 2;
    legendBand.paint = [legend](const report::BandContext &ctx) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7);
        f.setBold(true);
        ctx.painter->setFont(f);
        ctx.painter->setPen(Qt::black);
        ctx.painter->drawText(ctx.mm(0, 1, 40, 4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Legenda:"));
        f.setBold(false);
        ctx.painter->setFont(f);
        const double colW = ctx.rect.width() / ctx.pxPerMm / 5.0;
        // Counted from 0, entry 7 lands in column 7 % 5 = 2 and row 7 / 5 = 1, which is 9 mm down
        // the band.
        for (int i = 0; i < legend.size(); ++i) {
            // A long company name gives way (smaller, then cut with "…") rather than run
            // into the next entry: a space's width is kept between them.
            const QRectF box = ctx.mm((i % 5) * colW, 5 + (i / 5) * 4.0, colW - 2, 4);
            // A fresh copy for each entry, so a shrunk name leaves the next at 7 points. A name
            // 1.25 times too wide goes to 5.6 points; at twice the width 3.5 would result, so the
            // floor of 5 holds and the text is cut. Widths are measured on the painter's device
            // because they depend on its resolution.
            QFont entry = f;
            const double wide = QFontMetricsF(entry, ctx.painter->device()).horizontalAdvance(legend.at(i));
            if (wide > box.width())
                entry.setPointSizeF(std::max(5.0, entry.pointSizeF() * box.width() / wide));
            ctx.painter->setFont(entry);
            const QString shown = QFontMetricsF(entry, ctx.painter->device()).elidedText(legend.at(i), Qt::ElideRight, box.width());
            ctx.painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
    };
    r.summaryBands.push_back(std::move(legendBand));
    return r;
}

namespace {
// Lays out both ABC curves, which differ in their left columns. t is taken by value because a
// print column is added to it. It must hold one row per element of rows, in the same order, since
// the running sum is joined by index; both callers build t from those very rows.
report::Report curveReport(ResultTable t, const QVector<CurveRow> &rows, const QString &name, const QString &title,
                           bool employee)
{
    report::Report r;
    r.name = name;
    consoleHeader(r, title);
    // The running sum travels with the rows, so its colour is the row's own.
    t.fields << QStringLiteral("ac");
    for (int i = 0; i < t.rows.size(); ++i)
        t.rows[i] << rows.at(i).acumulado;
    report::Section &s = r.addSection(source(t));
    if (employee) {
        text(s, QStringLiteral("MATRÍCULA"), QStringLiteral("matricula"), 0, 18);
        text(s, QStringLiteral("EMPREGADO"), QStringLiteral("nome"), 18, 70);
        money(s, QStringLiteral("QTDADE"), QStringLiteral("quantidade"), 90, 22);
    } else {
        text(s, QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 0, 16);
        text(s, QStringLiteral("TIP"), QStringLiteral("tipo"), 16, 6);
        text(s, QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 22, 62);
        money(s, QStringLiteral("VL UNIT"), QStringLiteral("vlunitario"), 85, 20);
        money(s, QStringLiteral("QTDADE"), QStringLiteral("quantidade"), 106, 20);
    }
    // The block starts 2 mm after the quantity column, which ends at 112 mm for employees and 126
    // for items. The offsets leave 1 mm between TOTAL, PERC and AC, and AC ends at x + 64, that is
    // 178 or 192 mm.
    const double x = employee ? 114 : 128;
    money(s, QStringLiteral("TOTAL"), QStringLiteral("valortotal"), x, 24);
    s.column(QStringLiteral("PERC"), x + 25, 18, Align::Right);
    s.cell(QStringLiteral("percentual"), x + 25, 18, Align::Right, Format::Percent2);
    s.column(QStringLiteral("AC"), x + 44, 20, Align::Right);
    s.cell(QStringLiteral("ac"), x + 44, 20, Align::Right, Format::Percent2);
    s.cells.back().color = [](const report::Record &rec) { return abcColor(rec.value(QStringLiteral("ac")).toDouble()); };
    // Totals repeat the x and width of their columns, so moving a column means moving its total.
    // AC has none: adding up a running sum would mean nothing.
    s.total(QStringLiteral("valortotal"), report::Total::Sum, x, 24,
            QStringLiteral("Totais.........................................."), Format::Money);
    s.total(QStringLiteral("percentual"), report::Total::Sum, x + 25, 18, QString(), Format::Percent2);
    s.totals.back().label.clear();
    report::Band legend;
    legend.heightMm = 5;
    legend.keepWithTotals = true;
    legend.paint = [](const report::BandContext &ctx) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8);
        f.setBold(true);
        ctx.painter->setFont(f);
        // The letters take the colours abcColor gives for 0, 90 and 100, the same function that
        // colours the AC figures, so a changed colour reaches the legend by itself. Changed limits
        // may need other sample values here.
        const QColor colours[] = {abcColor(0), abcColor(90), abcColor(100)};
        const char *letters[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            ctx.painter->setPen(colours[i]);
            ctx.painter->drawText(ctx.mm(120 + i * 20, 0, 10, 5), Qt::AlignLeft | Qt::AlignVCenter,
                                  QString::fromLatin1(letters[i]));
        }
    };
    r.summaryBands.push_back(std::move(legend));
    return r;
}
} // namespace

report::Report itemCurveReport(const QVector<CurveRow> &rows, bool financial)
{
    return curveReport(itemCurveTable(rows), rows, QStringLiteral("CurvaABC"), itemCurveTitle(financial), false);
}

report::Report employeeCurveReport(const QVector<CurveRow> &rows, bool financial)
{
    return curveReport(employeeCurveTable(rows), rows, QStringLiteral("CurvaABCEmpregado"),
                       employeeCurveTitle(financial), true);
}

report::Report semesterReport(const QVector<SemesterRow> &rows, const QVector<fmt::MonthWindow> &months)
{
    report::Report r;
    r.name = QStringLiteral("Semestre6");
    r.orientation = QPageLayout::Landscape;
    consoleHeader(r, QStringLiteral("RELAÇÃO DE ENTREGAS NOS ÚLTIMOS 6 (SEIS) MESES"));
    ResultTable t = semesterTable(rows);
    // The average is added for print, joined by index, and is not part of what semesterTable
    // returns.
    t.fields << QStringLiteral("media");
    for (int i = 0; i < t.rows.size(); ++i)
        t.rows[i] << rows.at(i).media();
    report::Section &s = r.addSection(source(t));
    s.lineHeightMm = 3.8;
    s.headingStyle = report::Style::bolded(6.5);
    text(s, QStringLiteral("EMPRESA"), QStringLiteral("empresa"), 0, 28);
    text(s, QStringLiteral("TIP"), QStringLiteral("tipo"), 28, 5);
    text(s, QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 33, 14);
    text(s, QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 47, 52);
    text(s, QStringLiteral("UNIDADE"), QStringLiteral("unidade"), 99, 14);
    const double w = 15.5;
    double x = 113;
    money(s, QStringLiteral("VL UNIT"), QStringLiteral("VlUnitario"), x, w); x += w;
    // Goes from mes6 down to mes1. With just three windows, k = 2 and 1 would take their headings
    // and 6 to 3 would print as MES6 to MES3. Window 0 is not used, as its column has the fixed
    // heading NO MÊS.
    for (int k = 6; k >= 1; --k, x += w) {
        const QString heading = k < months.size() ? months.at(k).heading : QStringLiteral("MES%1").arg(k);
        money(s, heading, QStringLiteral("mes%1").arg(k), x, w);
    }
    // x is now 113 + 7 x 15.5 = 221.5 mm, and the last three columns end at 268.
    money(s, QStringLiteral("MÉDIA"), QStringLiteral("media"), x, w); x += w;
    money(s, QStringLiteral("NO MÊS"), QStringLiteral("nomes"), x, w); x += w;
    money(s, QStringLiteral("ESTOQUE"), QStringLiteral("estoque"), x, w);
    return r;
}

} // namespace tav::console
