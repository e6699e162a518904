/*
 * Turns kit lines into printable and exportable reports, either one kind alone or the three kinds
 * one under the other. Lines become positional rows in rowsOf, and fillSection gives a section its
 * columns, cells and per-kit group with a total. The single and the grouped report share that
 * layout and differ in footer text, captions and the closing grand total. No database is read
 * here; the caller supplies the lines.
 */
#include "registries/kits/KitReports.h"

#include "platform/report/Format.h"

#include <QPainter>

namespace tav::kits {
namespace {

// The order is a contract with rowsOf, which fills the values by position; a field added or moved
// here must be changed there too.
const QStringList kFields{QStringLiteral("NomeKit"), QStringLiteral("Codigo"), QStringLiteral("Nome"),
                          QStringLiteral("Quantidade"), QStringLiteral("TotalKit"), QStringLiteral("Valor")};

QString footerOf(Kind kind, bool grouped)
{
    switch (kind) {
    case Kind::EPI: return QStringLiteral("Total do Kit de EPI R$");
    case Kind::Ferramenta: return QStringLiteral("Total do Kit de ferramentas R$");
    case Kind::Insumo: break;
    }
    // The single list keeps its old footer text.
    return grouped ? QStringLiteral("Total do Kit de itens diversos R$") : QStringLiteral("Total do Kit deitens diversos R$");
}

void fillSection(report::Section &s, Kind kind, bool grouped)
{
    using report::Align;
    using report::Format;
    // Headings and cells are set separately and must keep the same positions and widths. The
    // heading "Valor" stands over the TotalKit field and "Val Unitário" over the Valor field: 2
    // pieces at 15.50 show 31.00 and 15.50.
    s.column(QStringLiteral("Código"), 0, 22)
        .column(QStringLiteral("Descrição"), 24, 90)
        .column(QStringLiteral("Quantidade"), 116, 22, Align::Right)
        .column(QStringLiteral("Valor"), 140, 24, Align::Right)
        .column(QStringLiteral("Val Unitário"), 166, 28, Align::Right);
    // This cell has no width and carries the kit name under its own CSV heading; on the page the
    // name comes from the group header below.
    report::Cell kit;
    kit.field = QStringLiteral("NomeKit");
    kit.csvName = QStringLiteral("Padrão (kit)");
    kit.widthMm = 0;
    s.add(kit);
    auto cell = [&](const QString &field, const QString &csv, double x, double w, Align a, Format f) {
        report::Cell c;
        c.field = field;
        c.csvName = csv;
        c.xMm = x;
        c.widthMm = w;
        c.align = a;
        c.format = f;
        s.add(c);
    };
    cell(QStringLiteral("Codigo"), QStringLiteral("Código"), 0, 22, Align::Left, Format::Text);
    cell(QStringLiteral("Nome"), QStringLiteral("Descrição"), 24, 90, Align::Left, Format::Text);
    cell(QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 116, 22, Align::Right, Format::Decimal2);
    cell(QStringLiteral("TotalKit"), QStringLiteral("Valor"), 140, 24, Align::Right, Format::Money);
    cell(QStringLiteral("Valor"), QStringLiteral("Val Unitário"), 166, 28, Align::Right, Format::Money);
    report::Group g;
    // Rows are grouped by kit name. Kits::lines sorts by kit first, which keeps the rows of one
    // kit together.
    g.key = [](const report::Record &r) { return r.value(QStringLiteral("NomeKit")); };
    g.header = [](const report::Record &r) { return QStringLiteral("Padrão (kit): ") + r.value(QStringLiteral("NomeKit")).toString(); };
    report::Total t;
    t.field = QStringLiteral("TotalKit");
    // The total sits at the position of the TotalKit column (140, width 24). Its label runs from
    // 70 to 138, which leaves 2 mm between them.
    t.xMm = 140;
    t.widthMm = 24;
    t.format = Format::Money;
    t.label = footerOf(kind, grouped);
    t.labelXMm = 70;
    t.labelWidthMm = 68;
    g.totals.push_back(t);
    s.groups.push_back(g);
}

std::shared_ptr<report::RowSource> rowsOf(const QList<Line> &lines)
{
    QVector<report::Values> rows;
    rows.reserve(lines.size());
    for (const Line &l : lines)
        rows.push_back({l.nomeKit, l.codigo, l.nome, l.quantidade, l.totalKit, l.valor});
    return std::make_shared<report::ListRowSource>(kFields, std::move(rows));
}

} // namespace

ReportName reportName(Kind kind)
{
    switch (kind) {
    case Kind::Ferramenta: return {QStringLiteral("RelataFerr"), QStringLiteral("KIT DE FERRAMENTAS")};
    case Kind::EPI: return {QStringLiteral("RelataEPI"), QStringLiteral("KIT DE EQUIPAMENTOS DE SEGURANÇA NO TRABALHO")};
    case Kind::Insumo: break;
    }
    return {QStringLiteral("RelataInsumo"), QStringLiteral("KIT DE ITENS DIVERSOS")};
}

ReportName groupedName() { return {QStringLiteral("Agrupado"), QStringLiteral("KIT")}; }

report::Report kitReport(Kind kind, const QList<Line> &lines)
{
    report::Report r;
    r.name = reportName(kind).nome;
    r.header.title = reportName(kind).titulo;
    fillSection(r.addSection(rowsOf(lines)), kind, false);
    return r;
}

report::Report groupedReport(const QList<Line> &tools, const QList<Line> &epis, const QList<Line> &misc, double *grandTotal)
{
    double total = 0;
    // Sums the unrounded line totals, so lists adding up to 100.00, 50.00 and 25.50 give 175.50.
    // Empty lists add nothing.
    for (const QList<Line> *list : {&tools, &epis, &misc})
        for (const Line &l : *list)
            total += l.totalKit;
    if (grandTotal)
        *grandTotal = total;
    report::Report r;
    r.name = groupedName().nome;
    r.header.title = groupedName().titulo;
    // The print order is EPI, tools, then miscellaneous items, which differs from the parameter
    // order. An empty list still gets its captioned section.
    const std::pair<Kind, const QList<Line> *> parts[] = {{Kind::EPI, &epis}, {Kind::Ferramenta, &tools}, {Kind::Insumo, &misc}};
    for (const auto &[kind, list] : parts) {
        report::Section &s = r.addSection(rowsOf(*list));
        s.caption = kind == Kind::EPI ? QStringLiteral("KIT DE EPI")
                  : kind == Kind::Ferramenta ? QStringLiteral("KIT DE FERRAMENTAS")
                                             : QStringLiteral("KIT DE ITENS DIVERSOS");
        fillSection(s, kind, true);
    }
    report::Band sum;
    sum.heightMm = 8;
    const QString text = QStringLiteral("Total do Kit em R$ ") + report::formatMoney(total);
    // The text is captured by value because the band is painted after this function has returned.
    // The box is 194 wide, which is the right edge of the last column (166 + 28).
    sum.paint = [text](const report::BandContext &c) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(9);
        f.setBold(true);
        c.painter->setFont(f);
        c.painter->drawText(c.mm(0, 1, 194, 6), Qt::AlignRight | Qt::AlignVCenter, text);
    };
    r.summaryBands.push_back(sum);
    return r;
}

} // namespace tav::kits
