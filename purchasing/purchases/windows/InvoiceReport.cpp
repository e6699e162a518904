/*
 * Builds the printable invoice as a report object. buildNota() puts two painted bands on top, then
 * one section per item kind through section(), then the invoice total. A section takes its rows
 * from row(), matched by position to kFields, and hangs the numbered units under their item
 * through unitsOf(). Positions are millimetres over a width of 197. What the paint and row
 * closures need is copied into them, because they can run after buildNota() has returned.
 */
#include "purchasing/purchases/windows/InvoiceReport.h"

#include "data/module/Calculated.h"
#include "platform/Days.h"

#include <QPainter>
#include <cmath>

namespace tav::purchases {

using report::Align;
using report::Format;

// The window passes this key to the preview together with the report from buildNota().
reporting::ReportKey notaKey()
{
    reporting::ReportKey k;
    k.numero = 133;
    k.nome = QStringLiteral("Nota");
    k.tituloPadrao = QStringLiteral("NOTA FISCAL");
    k.escreveTitulo = false; // the stored title is not printed
    return k;
}

namespace {

// These names and the values in row() are matched by position. Add or move a field in both places,
// or columns show each other's values.
const QStringList kFields{"Codigo", "Nome", "Pedido", "NCM", "CA", "Dataca", "Fabricante", "QtSolicitou",
                          "QtEntregue", "Quantidade", "ValUnitario", "ValorTotal"};

report::Values row(const InvoiceLine &l)
{
    // A missing date becomes a null value and not an invalid QDate. The line total is turned into
    // a double here, as the money cells and the section total work on this field.
    return {l.codigo, l.nome, l.pedido, l.ncm, l.ca, l.dataca.isValid() ? QVariant(l.dataca) : QVariant(), l.fabricante,
            l.qtSolicitou, l.qtEntregue, l.quantidade, l.valUnitario, toDouble(l.valorTotal)};
}

report::Cell cell(const QString &field, double x, double w, Align a = Align::Left, Format f = Format::Text, int line = 0)
{
    report::Cell c;
    c.field = field;
    c.xMm = x;
    c.widthMm = w;
    c.align = a;
    c.format = f;
    c.line = line;
    c.style.pointSize = 7;
    return c;
}

// The list is asked for its rows record by record. The hash is captured by value, which is cheap
// with Qt's shared containers, so it stays valid after the caller's copy is gone.
std::shared_ptr<report::SubList> unitsOf(const QHash<QString, QList<PurchaseInvoice::Unit>> &units)
{
    auto sl = std::make_shared<report::SubList>();
    sl->caption = QStringLiteral("PATRIMÔNIO");
    sl->captionWidthMm = 28;
    sl->columns = {report::Column{QStringLiteral("NÚMERO"), 28, 40, Align::Left, 0},
                   report::Column{QStringLiteral("DESCRIÇÃO"), 70, 90, Align::Left, 0}};
    report::Cell n = cell(QStringLiteral("Patrimonio"), 28, 40), d = cell(QStringLiteral("Descricao"), 70, 90);
    n.style.pointSize = d.style.pointSize = 6.5;
    sl->cells = {n, d};
    sl->rows = [units](const report::Record &rec) -> std::shared_ptr<report::RowSource> {
        // The hash is keyed by the folded item code, so the record's code is folded too before the
        // lookup. An item without units gives a null source.
        const auto it = units.constFind(dm::calc::fold(rec.value(QStringLiteral("Codigo"))));
        if (it == units.cend() || it->isEmpty())
            return nullptr;
        QVector<report::Values> out;
        for (const PurchaseInvoice::Unit &u : *it)
            out.push_back(report::Values{u.patrimonio, u.descricao});
        return std::make_shared<report::ListRowSource>(QStringList{QStringLiteral("Patrimonio"), QStringLiteral("Descricao")}, out);
    };
    return sl;
}

// Lays out one item kind. Heading and cell positions are written twice, once for the column and
// once for its cell, and must be changed together.
void section(report::Report &r, const QString &title, const QList<InvoiceLine> &lines, bool epi,
             const QHash<QString, QList<PurchaseInvoice::Unit>> &units, const QString &label)
{
    QVector<report::Values> rows;
    for (const InvoiceLine &l : lines)
        rows << row(l);
    // s refers to the section inside the report, so everything set on it below takes effect there
    // without a further call.
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(kFields, rows));
    s.caption = title;
    // EPI records take two printed lines to make room for CA, its date and the manufacturer. The
    // last column ends at 174 + 23 = 197, the full width.
    if (epi) {
        s.column("CÓDIGO", 0, 16).column("DESCRIÇÃO/FABRICANTE", 16, 54).column("PEDIDO/NCM", 70, 22)
            .column("CA/VALIDADE", 92, 22).column("SOLIC/ENTR", 114, 20, Align::Right).column("QTDADE", 134, 16, Align::Right)
            .column("VL UNITÁRIO", 150, 24, Align::Right).column("VL TOTAL", 174, 23, Align::Right);
        s.add(cell("Codigo", 0, 16)).add(cell("Nome", 16, 54)).add(cell("Pedido", 70, 22)).add(cell("CA", 92, 22))
            .add(cell("QtSolicitou", 114, 20, Align::Right, Format::Money)).add(cell("Quantidade", 134, 16, Align::Right, Format::Money))
            .add(cell("ValUnitario", 150, 24, Align::Right, Format::Money)).add(cell("ValorTotal", 174, 23, Align::Right, Format::Money));
        // Second line of the record: each cell repeats the position of the one above it, which is
        // why the headings carry two names, such as PEDIDO/NCM.
        s.add(cell("Fabricante", 16, 54, Align::Left, Format::Text, 1)).add(cell("NCM", 70, 22, Align::Left, Format::Text, 1))
            .add(cell("Dataca", 92, 22, Align::Left, Format::Date, 1))
            .add(cell("QtEntregue", 114, 20, Align::Right, Format::Money, 1));
    } else {
        // One printed line per record; the last column ends at 178 + 19 = 197. The title also
        // picks the heading of the unit price, so changing the tools title changes that heading.
        s.column("CÓDIGO", 0, 16).column("DESCRIÇÃO", 16, 54).column("PEDIDO", 70, 22).column("NCM", 92, 16)
            .column("SOLICIT", 108, 18, Align::Right).column("ENTREG", 126, 16, Align::Right).column("QTDADE", 142, 16, Align::Right)
            .column(title == QLatin1String("FERRAMENTAS") ? "VL UNIT" : "VL UNITÁRIO", 158, 20, Align::Right)
            .column("VL TOTAL", 178, 19, Align::Right);
        s.add(cell("Codigo", 0, 16)).add(cell("Nome", 16, 54)).add(cell("Pedido", 70, 22)).add(cell("NCM", 92, 16))
            .add(cell("QtSolicitou", 108, 18, Align::Right, Format::Money)).add(cell("QtEntregue", 126, 16, Align::Right, Format::Money))
            .add(cell("Quantidade", 142, 16, Align::Right, Format::Money)).add(cell("ValUnitario", 158, 20, Align::Right, Format::Money))
            .add(cell("ValorTotal", 178, 19, Align::Right, Format::Money));
    }
    // Sums ValorTotal over the section. The figure ends at 172 + 25 = 197, flush with the last
    // column.
    report::Total t;
    t.field = QStringLiteral("ValorTotal");
    t.xMm = 172;
    t.widthMm = 25;
    t.format = Format::Money;
    t.label = label;
    t.labelWidthMm = 60;
    s.totals.push_back(t);
    s.subList = unitsOf(units);
}

} // namespace

// The sections are added in a fixed order, and also when a kind has no lines.
report::Report buildNota(const NotaCompra &h, const InvoiceLines &lines, const InvoiceUnits &units)
{
    report::Report r;
    r.name = QStringLiteral("Nota");
    r.header.title = QStringLiteral("Nota Fiscal nº %1").arg(h.notaFiscal);
    auto dt = [](const QDate &d) { return shownDate(d); };
    report::Band head;
    head.heightMm = 16;
    // h is captured by value: the band is painted later, when the caller's header may be gone.
    head.paint = [h, dt](const report::BandContext &c) {
        QPainter &p = *c.painter;
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7);
        QFont b = f;
        b.setBold(true);
        p.setPen(Qt::black);
        // A rule is drawn between the upper corners of a rectangle with no height, so it uses the
        // same millimetre scale as the texts.
        p.drawLine(c.mm(0, 0, 197, 0).topLeft(), c.mm(0, 0, 197, 0).topRight());
        p.setFont(f);
        p.drawText(c.mm(0, 1, 25, 4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("FORNECEDOR"));
        p.drawText(c.mm(150, 1, 15, 4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DATA"));
        p.setFont(b);
        p.drawText(c.mm(25, 1, 125, 4), Qt::AlignLeft | Qt::AlignVCenter, h.fornecedor + QStringLiteral("  ") + h.nomeFornecedor);
        p.drawText(c.mm(165, 1, 32, 4), Qt::AlignLeft | Qt::AlignVCenter, dt(h.data));
        p.drawLine(c.mm(0, 5.5, 197, 0).topLeft(), c.mm(0, 5.5, 197, 0).topRight());
        p.setFont(f);
        const QStringList caps{QStringLiteral("DCTO COMPRA"), QStringLiteral("Nº PEDIDO"), QStringLiteral("DT VENCTO"),
                               QStringLiteral("CONTRATO ")};
        // Must stay in the order of caps. Four fields of 49 mm fill 196 of the 197 mm.
        const QStringList vals{h.documentoCompra, h.pedido, dt(h.venctoNota), h.contrato};
        for (int i = 0; i < 4; ++i) {
            p.setFont(f);
            p.drawText(c.mm(i * 49, 6.5, 49, 3.5), Qt::AlignLeft | Qt::AlignVCenter, caps[i]);
            p.setFont(b);
            p.drawText(c.mm(i * 49, 10, 49, 3.5), Qt::AlignLeft | Qt::AlignVCenter, vals[i]);
        }
        p.drawLine(c.mm(0, 14, 197, 0).topLeft(), c.mm(0, 14, 197, 0).topRight());
    };
    report::Band items;
    items.heightMm = 5;
    items.paint = [](const report::BandContext &c) {
        QFont b(QStringLiteral("Arial"));
        b.setPointSizeF(8);
        b.setBold(true);
        c.painter->setFont(b);
        c.painter->drawText(c.mm(0, 0, 197, 5), Qt::AlignCenter, QStringLiteral("ITENS DA NOTA FISCAL"));
    };
    r.titleBands = {head, items};
    section(r, QStringLiteral("EPI"), lines.epis, true, units.epis, QStringLiteral("Total de epis..................."));
    section(r, QStringLiteral("FERRAMENTAS"), lines.tools, false, units.tools, QStringLiteral("Total de ferramentas.............."));
    section(r, QStringLiteral("ITENS DIVERSOS"), lines.misc, false, units.misc,
            QStringLiteral("Total de itens diversos............."));
    report::Band total;
    total.heightMm = 7;
    // The window's total (fixed point), in the printout's money format.
    const QString totalText = report::formatMoney(double(qint64(std::nearbyint(double(lines.totalNota()) / 100.0))) / 100.0);
    // Only the finished text is captured, so the lines need not outlive this function.
    total.paint = [totalText](const report::BandContext &c) {
        QFont b(QStringLiteral("Arial"));
        b.setPointSizeF(9);
        b.setBold(true);
        c.painter->setFont(b);
        c.painter->drawText(c.mm(90, 1, 70, 5), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Total da nota...................."));
        c.painter->drawText(c.mm(160, 1, 37, 5), Qt::AlignRight | Qt::AlignVCenter, totalText);
    };
    r.summaryBands.push_back(total);
    return r;
}

} // namespace tav::purchases
