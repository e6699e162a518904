/*
 * Turns a loaded term into a printable report and sends it to the preview or a printer. Static
 * tables describe each layout as columns and cells in millimetres; one set serves the issue, and
 * the one-employee and reprint sets are derived from it by changing copies. buildTermReport()
 * picks a layout, fills the title bands, one row per line and the closing bands.
 * TermOutputState::output() supplies title, code, paper and the value switch first, remembering
 * them per layout at preview so that a later direct print reuses them.
 */
#include "terms/core/TermDocument.h"

#include "platform/Days.h"
#include "platform/report/Renderer.h"
#include "shell/reporting/ReportHeader.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

namespace tav::terms {

using report::Align;
using report::Format;

namespace {

// The layouts name their texts in literals; a cell without a caption has none.
QString text(const char *s) { return s ? QString::fromUtf8(s) : QString(); }
// Position and width are millimetres from the left edge of the printable area, as for the cells
// below.
ColumnSpec col(const QString &h, double x, double w, Align a = Align::Left) { return ColumnSpec{h, x, w, a}; }
ColumnSpec col(const char *h, double x, double w, Align a = Align::Left) { return col(text(h), x, w, a); }
CellSpec cell(const char *f, double x, double w, int line = 0, const char *caption = nullptr, Align a = Align::Left,
              Format fmt = Format::Text)
{
    CellSpec c;
    c.field = text(f);
    c.caption = text(caption);
    c.x = x;
    c.w = w;
    c.line = line;
    c.align = a;
    c.format = fmt;
    return c;
}
// The value flag is what lets buildTermReport() leave the cell out when values are not to be
// shown; a plain cell on the "valor" field would print regardless.
CellSpec valueCell(double x, double w, int line)
{
    CellSpec c = cell("valor", x, w, line, "Valor:", Align::Left, Format::Money);
    c.value = true;
    return c;
}
CellSpec qty(double x, double w, int line = 0)
{
    return cell("Quantidade", x, w, line, nullptr, Align::Right, Format::Decimal2);
}

// The columns and cells every layout opens with: the line number (not on the misc
// layouts, whose first columns are wider), the delivery date, the time and the code.
template <typename T>
std::vector<T> opening(std::vector<T> lead, const std::vector<T> &rest)
{
    lead.insert(lead.end(), rest.begin(), rest.end());
    return lead;
}
// The fixed part ends at 32 + 16 = 48 mm, so the layout's own columns must start at 48 or later.
std::vector<ColumnSpec> numberedColumns(const QString &delivery, const std::vector<ColumnSpec> &rest)
{
    return opening({col("Nº", 0, 6), col(delivery, 6, 17), col("Hora", 23, 9),
                    col("Código", 32, 16)},
                   rest);
}
// Repeats the positions of numberedColumns(). The two lists are not linked, so moving a column
// means moving its cell here as well.
std::vector<CellSpec> numberedCells(const std::vector<CellSpec> &rest)
{
    return opening({cell("Linha", 0, 6), cell("DataCurta", 6, 17),
                    cell("Hora", 23, 9), cell("Codigo", 32, 16)},
                   rest);
}
// Without a line number the fixed part ends at 28 + 18 = 46 mm, which is where the misc layouts'
// own columns begin.
std::vector<ColumnSpec> miscColumns(const std::vector<ColumnSpec> &rest)
{
    return opening({col("DT ENTREGA", 0, 20), col("Hora", 20, 8),
                    col("CÓDIGO", 28, 18)},
                   rest);
}
std::vector<CellSpec> miscCells(const std::vector<CellSpec> &rest)
{
    return opening({cell("DataCurta", 0, 20), cell("Hora", 20, 8),
                    cell("Codigo", 28, 18)},
                   rest);
}

// Compares the whole text, trailing blanks included, in both headings and captions, and does
// nothing when there is no match. An empty source text would hit every cell without a caption.
void rename(LayoutSpec &l, const QString &from, const QString &to)
{
    for (ColumnSpec &c : l.columns)
        if (c.heading == from)
            c.heading = to;
    for (CellSpec &c : l.cells)
        if (c.caption == from)
            c.caption = to;
}

// The issue's eight layouts.
std::vector<LayoutSpec> issueLayouts()
{
    // Sizes assume a sheet 210 mm wide: less two margins of 6.35 it leaves 197.3, so cells may
    // reach 197. The order matters little, as layoutFor() searches by kind and form, but the first
    // entry is its last resort.
    std::vector<LayoutSpec> v;
    const QString rel = QStringLiteral("RELAÇÃO DOS ITENS FORNECIDOS");
    {
        // Each record takes three printed lines. The second is cut as 32-72, 72-120, 120-162 and
        // 162-197, starting under the code column so that the line number and date stand clear.
        LayoutSpec l;
        l.name = l.headerName = QStringLiteral("TermoEPI");
        l.kind = Kind::Epi;
        l.itemsHeading = rel;
        l.portugueseCaptions = true;
        l.columns = numberedColumns(QStringLiteral("Dt Entrega"),
                                    {col("Descrição do item", 48, 72), col("Recibo nº ", 120, 20),
                                     col("Qtd", 140, 20, Align::Right), col("Unid", 162, 15)});
        l.cells = numberedCells({cell("NomeItem", 48, 72), cell("Recibo", 120, 20), qty(140, 20),
                                 cell("Unidade", 162, 15), cell("Patrimonio", 32, 40, 1, "Patrimônio:"),
                                 cell("Descricao", 72, 48, 1), cell("Motivo", 120, 42, 1, "Motivo:"),
                                 valueCell(162, 35, 1), cell("Local", 32, 88, 2, "Local armaz.:"),
                                 cell("CA", 120, 40, 2, "CA:")});
        v.push_back(l);
    }
    {
        // The logo takes its size from the company record here, while layouts without
        // logoFromCompany use the measures given in the DocumentInput. Component lists also need
        // the flag set here, even if components were loaded.
        LayoutSpec l;
        l.name = l.headerName = QStringLiteral("TermoFerramenta");
        l.kind = Kind::Tools;
        l.admissionCaption = QStringLiteral("DT Admis.:");
        l.itemsHeading = rel;
        l.portugueseCaptions = true;
        l.logoFromCompany = true;
        l.components = true;
        l.dateLine = QStringLiteral("_____/_____/_______");
        l.columns = numberedColumns(QStringLiteral("Dt Entrega"),
                                    {col("Descrição do item", 48, 72), col("Recibo nº", 120, 20),
                                     col("Qtdade", 140, 20, Align::Right), col("Unid", 162, 15)});
        l.cells = numberedCells({cell("NomeItem", 48, 72), cell("Recibo", 120, 20), qty(140, 20),
                                 cell("Unidade", 162, 15), cell("Patrimonio", 32, 40, 1, "Patrimônio:"),
                                 cell("Descricao", 72, 48, 1), cell("Motivo", 120, 60, 1, "Motivo:"),
                                 cell("Local", 32, 88, 2, "Local armaz.:"), valueCell(120, 40, 2)});
        v.push_back(l);
    }
    {
        // The signature form has a heading "Assinatura" from 140 to 197 with no cell on the first
        // line under it, which leaves room to sign for each item. The rule between records
        // separates those spaces.
        LayoutSpec l;
        l.name = l.headerName = QStringLiteral("TermoEPIA");
        l.kind = Kind::Epi;
        l.form = Form::Signature;
        l.itemsHeading = QStringLiteral("RELAÇÃO DOSITENS FORNECIDOS");
        l.portugueseCaptions = true;
        l.ruleBetweenLines = true;
        l.columns = numberedColumns(QStringLiteral("Entrega"),
                                    {col("Descrição do item", 48, 62), col("Qtd", 110, 18, Align::Right),
                                     col("Assinatura", 140, 57)});
        l.cells = numberedCells({cell("NomeItem", 48, 62), qty(110, 18), cell("Patrimonio", 32, 40, 1, "Patrimônio:"),
                                 cell("Descricao", 72, 38, 1), cell("Motivo", 110, 50, 1, "Motivo:"),
                                 cell("Recibo", 160, 37, 1, "Recibo nº "), cell("Local", 32, 78, 2, "Local armaz.:"),
                                 cell("CA", 110, 40, 2, "CA:"), valueCell(150, 47, 2)});
        v.push_back(l);
    }
    {
        LayoutSpec l;
        l.name = l.headerName = QStringLiteral("TermoFerramentaA");
        l.kind = Kind::Tools;
        l.admissionCaption = QStringLiteral("DT Admis.:");
        l.form = Form::Signature;
        l.itemsHeading = rel;
        l.portugueseCaptions = true;
        l.ruleBetweenLines = true;
        l.components = true;
        l.dateLine = QStringLiteral("_____/_____/_______");
        l.columns = numberedColumns(QStringLiteral("Entrega"),
                                    {col("Descrição do item", 48, 62), col("Qtd", 110, 18, Align::Right),
                                     col("Assinatura", 140, 57)});
        // The unit has no heading of its own: it fills the gap between the quantity, which ends at
        // 128, and the signature column at 140.
        l.cells = numberedCells({cell("NomeItem", 48, 62), qty(110, 18), cell("Unidade", 129, 11),
                                 cell("Patrimonio", 32, 40, 1, "Patrimônio:"), cell("Descricao", 72, 38, 1),
                                 cell("Motivo", 110, 50, 1, "Motivo:"), cell("Recibo", 160, 37, 1, "Recibo:"),
                                 cell("Local", 32, 78, 2, "Local armaz.:"), valueCell(110, 50, 2)});
        v.push_back(l);
    }
    {
        // Misc layouts set no itemsHeading, because their title block is built differently in
        // buildTermReport(). The termoEntrega flag adds a heading just ahead of the company's term
        // text.
        LayoutSpec l;
        l.name = l.headerName = QStringLiteral("Relato");
        l.kind = Kind::Misc;
        l.components = true;
        l.dateLine = QStringLiteral("_____/_____/_______");
        l.termoEntrega = true;
        l.columns = miscColumns({col("DESCRIÇÃO DO ITEM", 46, 80), col("RECIBO", 126, 20),
                                 col("QTDADE", 146, 20, Align::Right)});
        l.cells = miscCells({cell("NomeItem", 46, 80), cell("Recibo", 126, 20), qty(146, 20), cell("Unidade", 168, 20),
                             cell("Patrimonio", 28, 40, 1, "Patrimônio:"), cell("Descricao", 68, 58, 1),
                             cell("Motivo", 126, 70, 1, "Motivo:"), cell("Local", 28, 98, 2, "Local armaz.:"),
                             valueCell(126, 50, 2)});
        v.push_back(l);
    }
    {
        // The synthetic form prints one line per item and has no value cell. Its name differs from
        // headerName: the name identifies the layout and its remembered settings, while headerName
        // looks up the stored title, so it shares the header of the full layout.
        LayoutSpec l;
        l.name = QStringLiteral("SinteticoEPI");
        l.headerName = QStringLiteral("TermoEPI");
        l.kind = Kind::Epi;
        l.form = Form::Synthetic;
        l.itemsHeading = rel;
        l.dateLines = 2;
        l.columns = numberedColumns(QStringLiteral("Dt Entrega"),
                                    {col("Descrição do item", 48, 62), col("Motivo:", 110, 35), col("CA", 145, 17),
                                     col("Qtd", 162, 18, Align::Right), col("Unid", 182, 15)});
        l.cells = numberedCells({cell("NomeItem", 48, 62), cell("Motivo", 110, 35), cell("CA", 145, 17), qty(162, 18),
                                 cell("Unidade", 182, 15)});
        v.push_back(l);
    }
    {
        LayoutSpec l;
        l.name = QStringLiteral("SinteticoFerr");
        l.headerName = QStringLiteral("TermoFerramenta");
        l.kind = Kind::Tools;
        l.admissionCaption = QStringLiteral("DT Admis.:");
        l.form = Form::Synthetic;
        l.itemsHeading = rel;
        l.logoFromCompany = true;
        l.dateLine = QStringLiteral("_____/_____/_______");
        // Two date lines also make buildTermReport() choose the taller signature band, 26 mm
        // instead of 20.
        l.dateLines = 2;
        l.columns = numberedColumns(QStringLiteral("Dt Entrega"),
                                    {col("Descrição do item", 48, 72), col("Motivo:", 120, 40),
                                     col("Qtdade", 160, 20, Align::Right), col("Unid", 182, 15)});
        l.cells = numberedCells({cell("NomeItem", 48, 72), cell("Motivo", 120, 40), qty(160, 20),
                                 cell("Unidade", 182, 15)});
        v.push_back(l);
    }
    {
        LayoutSpec l;
        l.name = QStringLiteral("SinteticoRelato");
        l.headerName = QStringLiteral("Relato");
        l.kind = Kind::Misc;
        l.form = Form::Synthetic;
        l.dateLine = QStringLiteral("_____/_____/_______");
        l.dateLines = 2;
        l.columns = miscColumns({col("DESCRIÇÃO DO ITEM", 46, 80), col("MOTIVO", 126, 40),
                                 col("QTDADE", 166, 18, Align::Right)});
        // The quantity ends at 166 + 18 = 184 and the unit runs from 186 to 197, the right limit
        // of the printable width.
        l.cells = miscCells({cell("NomeItem", 46, 80), cell("Motivo", 126, 40), qty(166, 18),
                             cell("Unidade", 186, 11)});
        v.push_back(l);
    }
    return v;
}

// The one-employee window: five layouts, the items as a table with a reference column.
std::vector<LayoutSpec> singleLayouts()
{
    // Works on copies of the issue layouts, so a change there carries over unless it is
    // overwritten here. Dropping the three synthetic ones leaves five, and a request for a
    // synthetic form then falls back to the main one in layoutFor().
    std::vector<LayoutSpec> v;
    for (const LayoutSpec &base : issueLayouts()) {
        if (base.form == Form::Synthetic)
            continue;
        LayoutSpec l = base;
        l.logoFromCompany = true;
        // Keeps the line breaks of the company text as breaks inside one paragraph and passes the
        // remarks on without removing theirs.
        l.termTextAsStored = true;
        l.components = base.components;
        // With a signature column beside each item, the closing signature band is left out in this
        // window.
        if (l.form == Form::Signature)
            l.signatureBlock = false;
        // Columns and cells are replaced as a pair, matched by layout name. The first line now
        // leads with the reference, which is the asset number and description joined, and the item
        // name moves to the second line.
        if (l.name == QLatin1String("TermoEPI")) {
            l.columns = numberedColumns(QStringLiteral("Dt Entrega"),
                                        {col("Referência", 48, 62), col("CA", 110, 15), col("Recibo nº ", 125, 20),
                                         col("Qtd", 145, 17, Align::Right), col("Unid", 164, 15)});
            l.cells = numberedCells({cell("Referencia", 48, 62), cell("CA", 110, 15), cell("Recibo", 125, 20),
                                     qty(145, 17), cell("Unidade", 164, 15), cell("NomeItem", 32, 78, 1),
                                     cell("Motivo", 110, 52, 1, "Motivo:"), valueCell(162, 35, 1)});
        } else if (l.name == QLatin1String("TermoEPIA")) {
            l.columns = numberedColumns(QStringLiteral("Entrega"),
                                        {col("Referência", 48, 45), col("CA", 93, 15), col("Motivo", 108, 30),
                                         col("Qtd", 138, 14, Align::Right), col("Assinatura", 160, 37)});
            // The parts of the first line touch without overlapping: quantity 138 to 152, unit 152
            // to 160, signature from 160.
            l.cells = numberedCells({cell("Referencia", 48, 45), cell("CA", 93, 15), cell("Motivo", 108, 30),
                                     qty(138, 14), cell("Unidade", 152, 8), cell("NomeItem", 32, 76, 1),
                                     cell("Recibo", 108, 40, 1, "Recibo nº "), valueCell(148, 40, 1)});
        } else if (l.name == QLatin1String("TermoFerramenta")) {
            l.columns = numberedColumns(QStringLiteral("Dt Entrega"),
                                        {col("Patrimônio", 48, 62), col("Recibo nº", 120, 20),
                                         col("Qtdade", 140, 20, Align::Right), col("Unid", 162, 15)});
            l.cells = numberedCells({cell("Referencia", 48, 72), cell("Recibo", 120, 20), qty(140, 20),
                                     cell("Unidade", 162, 15), cell("NomeItem", 32, 88, 1),
                                     cell("Motivo", 120, 42, 1, "Motivo:"), valueCell(162, 35, 1)});
        } else if (l.name == QLatin1String("TermoFerramentaA")) {
            l.columns = numberedColumns(QStringLiteral("Entrega"),
                                        {col("Patrimônio", 48, 45), col("Motivo", 93, 40),
                                         col("Qtd", 133, 17, Align::Right), col("Assinatura", 160, 37)});
            l.cells = numberedCells({cell("Referencia", 48, 45), cell("Motivo", 93, 40), qty(133, 17),
                                     cell("Unidade", 151, 9), cell("NomeItem", 32, 61, 1),
                                     cell("Recibo", 93, 40, 1, "Recibo nº"), valueCell(133, 40, 1)});
        } else if (l.name == QLatin1String("Relato")) {
            // This is the one layout that prints the return date; the row carries the field for
            // every layout, and the others do not place it.
            l.columns = miscColumns({col("PATRIMÔNIO", 46, 60), col("QTDADE", 106, 20, Align::Right),
                                     col("DT DEVOLVER", 130, 22), col("RECIBO", 154, 22)});
            l.cells = miscCells({cell("Referencia", 46, 60), qty(106, 20), cell("DtDevolver", 130, 22),
                                 cell("Recibo", 154, 22), cell("NomeItem", 28, 78, 1),
                                 cell("Motivo", 106, 60, 1, "Motivo:"), valueCell(166, 31, 1)});
        }
        v.push_back(l);
    }
    return v;
}

// The reprint: the issue's layouts under their own names, with their own captions.
std::vector<LayoutSpec> reprintLayouts()
{
    // Adjusts copies of the issue layouts in a fixed sequence: general settings, new names, then
    // changes that depend on the name. Kind and form are left alone, so layoutFor() finds these
    // entries the same way.
    std::vector<LayoutSpec> v = issueLayouts();
    const QSizeF halfA4(210, 148);
    for (LayoutSpec &l : v) {
        l.logoFromCompany = true;
        if (l.kind != Kind::Misc)
            l.admissionCaption = QStringLiteral("Dt Admissão:");
        // EPI terms are reprinted on a half A4 sheet of 210 by 148 mm, unless the input brings a
        // paper size of its own.
        if (l.kind == Kind::Epi)
            l.paperMm = halfA4;
        // The renaming must come before the tests further down, which compare with the new names.
        // headerName keeps the old one, so the header look-up is unaffected.
        if (l.name == QLatin1String("SinteticoEPI"))
            l.name = QStringLiteral("SinteseEPI");
        else if (l.name == QLatin1String("SinteticoFerr"))
            l.name = QStringLiteral("SinteseFerramentas");
        else if (l.name == QLatin1String("SinteticoRelato"))
            l.name = QStringLiteral("SinteseInsumos");
        // The main misc layout matches none of these branches and keeps the date line it had at
        // issue.
        if (l.form == Form::Synthetic) {
            l.dateLine = QStringLiteral("_____/_______/_______");
        } else if (l.kind == Kind::Epi) {
            l.dateLine = QStringLiteral("_____/______/______");
        } else if (l.kind == Kind::Tools) {
            l.dateLine = QStringLiteral("______/_______/_____");
        }
        // Together with the two tests below, this gives the prefix to every reprint layout but
        // TermoEPI, TermoFerramentaA and SinteseInsumos.
        if (l.kind != Kind::Epi && l.form != Form::Synthetic && l.name != QLatin1String("TermoFerramentaA"))
            l.boxPrefix = QStringLiteral("Nº Cx/bolsa: ");
        if (l.kind == Kind::Epi && l.name != QLatin1String("TermoEPI"))
            l.boxPrefix = QStringLiteral("Nº Cx/bolsa: ");
        if (l.name == QLatin1String("SinteseFerramentas"))
            l.boxPrefix = QStringLiteral("Nº Cx/bolsa: ");
        // The source texts must be spelled exactly as in issueLayouts(), trailing blank included;
        // if a caption is edited there, the matching rename here stops working without any
        // message.
        if (l.name == QLatin1String("TermoEPI")) {
            rename(l, QStringLiteral("Recibo nº "), QStringLiteral("Recibo nº"));
        } else if (l.name == QLatin1String("TermoFerramenta")) {
            rename(l, QStringLiteral("Recibo nº"), QStringLiteral("Recibo nº "));
            rename(l, QStringLiteral("Qtdade"), QStringLiteral("Qtd"));
        } else if (l.name == QLatin1String("TermoEPIA")) {
            l.itemsHeading = QStringLiteral("RELAÇÃO DOS ITENS FORNECIDOS");
            // The issue version has no unit, so it is added in the free space between the
            // quantity, ending at 128, and the signature at 140.
            l.cells.push_back(cell("Unidade", 129, 11));
            rename(l, QStringLiteral("Recibo nº "), QStringLiteral("Recibo nº"));
        } else if (l.name == QLatin1String("TermoFerramentaA")) {
            rename(l, QStringLiteral("Recibo:"), QStringLiteral("Recibo nº"));
        } else if (l.name == QLatin1String("SinteseEPI")) {
            rename(l, QStringLiteral("Motivo:"), QStringLiteral("Motivo"));
            rename(l, QStringLiteral("CA"), QStringLiteral("CA:"));
        } else if (l.name == QLatin1String("SinteseFerramentas")) {
            rename(l, QStringLiteral("Motivo:"), QStringLiteral("Motivo"));
            rename(l, QStringLiteral("Qtdade"), QStringLiteral("Qtd"));
        } else if (l.kind == Kind::Misc) {
            // This branch serves both misc layouts. Only the synthetic one has a "MOTIVO" heading,
            // so the last rename leaves the other as it is. Renaming the description heading to an
            // empty text blanks it while its column stays.
            rename(l, QStringLiteral("DT ENTREGA"), QStringLiteral("DT ENTRAGA"));
            rename(l, QStringLiteral("DESCRIÇÃO DO ITEM"), QString());
            rename(l, QStringLiteral("MOTIVO"), QStringLiteral("Motivo"));
        }
    }
    return v;
}

} // namespace

// The three sets are built on the first call, whatever the origin, and live until the program
// ends. Callers may therefore hold references to a layout, as buildTermReport() and output() do.
const std::vector<LayoutSpec> &layouts(Origin origin)
{
    static const std::vector<LayoutSpec> issue = issueLayouts();
    static const std::vector<LayoutSpec> single = singleLayouts();
    static const std::vector<LayoutSpec> reprint = reprintLayouts();
    switch (origin) {
    case Origin::Issue: return issue;
    case Origin::SingleEmployee: return single;
    case Origin::Reprint: return reprint;
    }
    return issue;
}

// Always returns a layout. Misc has no signature form, so that request becomes the main form at
// once; a form absent from the set, such as a synthetic one for the one-employee window, falls
// back to the kind's main layout. The first entry is returned if the kind itself is missing.
const LayoutSpec &layoutFor(Origin origin, Kind kind, Form form)
{
    const std::vector<LayoutSpec> &all = layouts(origin);
    if (kind == Kind::Misc && form == Form::Signature)
        form = Form::Main;
    for (const LayoutSpec &l : all)
        if (l.kind == kind && l.form == form)
            return l;
    for (const LayoutSpec &l : all)
        if (l.kind == kind && l.form == Form::Main)
            return l;
    return all.front();
}

// Blanks separate the names, so a field name cannot contain one; repeated blanks add no empty
// names.
QStringList rowFieldList(const char *names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The 18 names are matched by position with the values that buildTermReport() pushes for a line.
// Insert or move a name in both places, or cells will show a neighbour's data.
const QStringList &termRowFields()
{
    static const QStringList f = rowFieldList("Linha DataCurta Data Hora Codigo NomeItem Recibo Quantidade Unidade "
                                              "Patrimonio Descricao Referencia Motivo Local CA valor DtDevolver "
                                              "Componentes");
    return f;
}

report::Cell termCell(const QString &field, double x, double w, int line, const QString &caption, report::Align a,
                      report::Format f)
{
    report::Cell c;
    c.field = field;
    c.caption = caption;
    c.xMm = x;
    c.widthMm = w;
    c.line = line;
    c.align = a;
    c.format = f;
    c.style.pointSize = 7;
    return c;
}

// The issue and the one-employee window share a number, so they also share the stored headers that
// output() looks up with it.
int windowNumber(Origin origin)
{
    return origin == Origin::Reprint ? 61 : 67;
}

namespace {

// Database text goes into HTML bands, where an unescaped "<" or "&" would be read as markup and
// swallow part of a name.
QString esc(const QString &s) { return s.toHtmlEscaped(); }

} // namespace

// Label/value pairs in two columns, a bold heading above.
report::Band pairsBand(const QString &heading, const std::vector<BlockLine> &left,
                       const std::vector<BlockLine> &right)
{
    // The longer side sets the height. With four lines on the left and three on the right it is
    // 5.5 + 16.8 + 1 = 23.3 mm, and the frame, drawn from 0.5 to 22.6, fits inside.
    const size_t rows = std::max(left.size(), right.size());
    report::Band b;
    b.heightMm = 5.5 + 4.2 * double(rows) + 1;
    b.spaceAfterMm = 0;
    // The texts are captured by value because painting happens after this function has returned
    // and its arguments are gone.
    b.paint = [heading, left, right, rows](const report::BandContext &c) {
        QPainter &p = *c.painter;
        QFont bold(QStringLiteral("Arial"));
        bold.setPointSizeF(8.5);
        bold.setBold(true);
        QFont cap(QStringLiteral("Arial"));
        cap.setPointSizeF(7.5);
        cap.setBold(true);
        QFont val(QStringLiteral("Arial"));
        val.setPointSizeF(7.5);
        p.setPen(Qt::black);
        p.drawRect(c.mm(0, 0.5, c.rect.width() / c.pxPerMm - 0.2, 4.2 * double(rows) + 5.3));
        p.setFont(bold);
        p.drawText(c.mm(1, 0.7, 150, 4.8), Qt::AlignLeft | Qt::AlignVCenter, heading);
        auto draw = [&](const std::vector<BlockLine> &lines, double x, double capW, double valW) {
            double y = 5.5;
            for (const BlockLine &l : lines) {
                p.setFont(cap);
                p.drawText(c.mm(x, y, capW, 4.2), Qt::AlignLeft | Qt::AlignVCenter, l.caption);
                // A value wider than its box prints whole in a smaller type.
                QFont v = val;
                // The width is measured on the output device and turned into millimetres. A value
                // 80 mm wide in a 55 mm box gets 7.5 * 54.5 / 80, about 5.1 pt; the size does not
                // go below 5 pt. The copy of the font keeps the reduction from reaching the next
                // line.
                const double wide = QFontMetricsF(v, p.device()).horizontalAdvance(l.value) / c.pxPerMm;
                if (wide > valW - 0.5)
                    v.setPointSizeF(std::max(5.0, 7.5 * (valW - 0.5) / wide));
                p.setFont(v);
                p.drawText(c.mm(x + capW, y, valW, 4.2), Qt::AlignLeft | Qt::AlignVCenter, l.value);
                y += 4.2;
            }
        };
        // The left captions start at 1 and their values run from 23 to 118, clear of the right
        // side at 120. On the right, values start at 142: a band of 197.3 mm leaves the full 55,
        // one of 190 mm leaves 48.
        draw(left, 1, 22, 95);
        // A band narrower than the designed one (a wider left margin) keeps its values inside the frame.
        draw(right, 120, 22, std::min(55.0, c.rect.width() / c.pxPerMm - 142.0));
    };
    return b;
}

// The text is taken as markup, so callers must escape whatever comes from data before passing it.
report::Band textBand(const QString &html, double pt, double spaceAfter)
{
    report::Band b;
    b.html = html;
    b.textStyle = report::Style{pt};
    b.spaceAfterMm = spaceAfter;
    return b;
}

// The stored form makes one justified paragraph and turns each newline into a break. Escaping
// comes before that replacement; the other way round the inserted breaks would be escaped and
// printed as text. Otherwise the work goes to the overload that makes a paragraph per line. An
// empty text gives an empty string, which the caller uses to skip the band.
QString CarregaTextosTermo(const TermCompany &company, Kind kind, bool asStored)
{
    const QString text = company.termText(kind);
    if (text.isEmpty())
        return {};
    if (asStored)
        return QStringLiteral("<p align=justify>") + esc(text).replace(QLatin1Char('\n'), QStringLiteral("<br>"))
               + QStringLiteral("</p>");
    return CarregaTextosTermo(text);
}

QString CarregaTextosTermo(const QString &companyText)
{
    if (companyText.isEmpty())
        return {};
    QString html;
    // Each line becomes a paragraph without margins, so an empty line in the company's text also
    // yields one. The loop variable is a copy because the carriage return of a "\r\n" ending is
    // removed from it.
    for (QString line : companyText.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        html += QStringLiteral("<p align=justify style=\"margin:0\">") + esc(line) + QStringLiteral("</p>");
    }
    return html;
}

// A consultation has no number yet: the caption says so and the barcode text is left empty.
// Otherwise caption and barcode carry the same number, so the printed and the scanned value agree.
void termHeader(report::Report &r, bool consultation, int numero, const QString &title, const QString &code,
                const QString &revision, const TermCompany &company, const QSizeF &logoSizeMm)
{
    r.header.caption = consultation ? QStringLiteral("CONSULTA") : QStringLiteral("Nº ") + QString::number(numero);
    r.header.title = title;
    r.header.code = code;
    r.header.revision = revision;
    r.header.barcode = consultation ? QString() : QString::number(numero);
    r.header.barcodeSymbology = barcode::Symbology::Code39;
    r.header.logo = company.logo;
    r.header.logoSizeMm = logoSizeMm;
}

// Adds two title bands, company first and employee second; calling it after other title bands
// places them below those. Extra lines go under the fixed ones on the left side, which is how the
// contract text gets beneath the city, with an empty caption.
void qualificationBands(report::Report &r, const TermCompany &company, const TermEmployee &e,
                        const HiddenFields &hidden, bool pt, const QString &admissionCaption,
                        const std::vector<BlockLine> &companyExtra, const std::vector<BlockLine> &employeeExtra)
{
    std::vector<BlockLine> cl{{QStringLiteral("Empresa:"), company.empresa},
                              {QStringLiteral("Endereço:"), company.endereco},
                              {QStringLiteral("Cidade:"), company.cidade}};
    cl.insert(cl.end(), companyExtra.begin(), companyExtra.end());
    std::vector<BlockLine> cr{{pt ? QStringLiteral("NIF:") : QStringLiteral("CNPJ:"), company.cnpj},
                              {pt ? QStringLiteral("Local:") : QStringLiteral("Bairro:"), company.bairro},
                              {QStringLiteral("UF:"), company.uf}};
    r.titleBands.push_back(pairsBand(QStringLiteral("QUALIFICAÇÃO DA EMPRESA"), cl, cr));
    r.titleBands.push_back(employeeBand(e, hidden, pt, admissionCaption, employeeExtra));
}

// A hidden field is left out altogether, so the fields below it move up and the band shrinks if
// its longer side got shorter. The pt flag changes captions only, not the values.
report::Band employeeBand(const TermEmployee &e, const HiddenFields &hidden, bool pt, const QString &admissionCaption,
                          const std::vector<BlockLine> &employeeExtra)
{
    std::vector<BlockLine> el{{QStringLiteral("Nome:"), e.matricula + QLatin1Char(' ') + e.nome},
                              {QStringLiteral("Setor:"), e.setor},
                              {QStringLiteral("Cargo:"), e.cargo}};
    el.insert(el.end(), employeeExtra.begin(), employeeExtra.end());
    if (!hidden.encarregado)
        el.push_back({QStringLiteral("Encarregado:"), e.encarregado});
    std::vector<BlockLine> er;
    if (!hidden.cpf)
        er.push_back({pt ? QStringLiteral("NIF:") : QStringLiteral("CPF nº"), e.cpf});
    if (!hidden.admissao)
        er.push_back({admissionCaption, shownDate(e.dtAdmissao)});
    if (!hidden.gerencia)
        er.push_back({QStringLiteral("Gerência:"), e.turma});
    if (!hidden.supervisor)
        er.push_back({QStringLiteral("Supervisor:"), e.supervisores});
    return pairsBand(QStringLiteral("QUALIFICAÇÃO DO EMPREGADO"), el, er);
}

// The list has headings for asset number and quantity; the item name stands at 60 mm with no
// heading, to the right of the 30 mm caption.
std::shared_ptr<report::SubList> componentSubList(const ComponentMap &components)
{
    auto sl = std::make_shared<report::SubList>();
    sl->caption = QStringLiteral("ITENS VINCULADOS");
    sl->captionWidthMm = 30;
    sl->columns = {report::Column{QStringLiteral("PATRIMÔNIO"), 110, 40, Align::Left, 0},
                   report::Column{QStringLiteral("QTDADE"), 150, 20, Align::Right, 0}};
    report::Cell item, pat, q;
    item.field = QStringLiteral("Item");
    item.xMm = 60;
    item.widthMm = 50;
    pat.field = QStringLiteral("Patrimonio");
    pat.xMm = 110;
    pat.widthMm = 40;
    q.field = QStringLiteral("Quantidade");
    q.xMm = 150;
    q.widthMm = 20;
    q.align = Align::Right;
    q.format = Format::Decimal2;
    for (report::Cell *c : {&item, &pat, &q})
        c->style.pointSize = 6.5;
    sl->cells = {item, pat, q};
    // The row function runs after this call has ended, so it needs a map of its own. QHash shares
    // its data between copies, which keeps this cheap.
    const ComponentMap comps = components;
    sl->rows = [comps](const report::Record &rec) -> std::shared_ptr<report::RowSource> {
        // The hidden "Componentes" field of the current record holds the key made by
        // componentKey(). A line without components has no entry and gets a null source.
        const auto it = comps.constFind(rec.value(QStringLiteral("Componentes")).toString());
        if (it == comps.cend())
            return nullptr;
        QVector<report::Values> out;
        // The values must follow the order of the three field names given to the row source below.
        for (const TermComponent &c : it.value())
            out.push_back(report::Values{c.item, c.patrimonio, c.quantidade});
        return std::make_shared<report::ListRowSource>(
            QStringList{QStringLiteral("Item"), QStringLiteral("Patrimonio"), QStringLiteral("Quantidade")}, out);
    };
    return sl;
}

// Does two jobs: it sets font and pen on the painter, and it returns the band's width in
// millimetres. Call it before drawing any text of the band.
double signaturePen(const report::BandContext &c)
{
    QPainter &p = *c.painter;
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8);
    p.setFont(f);
    p.setPen(Qt::black);
    return c.rect.width() / c.pxPerMm;
}

// The left and right texts are centred beneath the two signing lines. The height is the caller's
// to choose and must hold what the date lines and the gap add up to.
report::Band signatureBand(double heightMm, const QString &dateLine, int dateLines, double gap, const QString &left,
                           const QString &right)
{
    report::Band sig;
    sig.heightMm = heightMm;
    sig.paint = [dateLine, dateLines, gap, left, right](const report::BandContext &c) {
        QPainter &p = *c.painter;
        const double w = signaturePen(c);
        // With one date line and a gap of 5 the signing lines fall at 1 + 6 + 5 = 12 mm and the
        // names end at 17, inside the 20 mm band. With two they fall at 18 and the names end at
        // 23, inside 26.
        double y = 1;
        for (int i = 0; i < dateLines; ++i) {
            p.drawText(c.mm(0, y, w, 4.5), Qt::AlignHCenter | Qt::AlignVCenter, dateLine);
            y += 6;
        }
        y += gap;
        // A rectangle of zero height serves to convert the two end points to device units. On
        // 197.3 mm the lines run from 5 to 85 and from 112.3 to 192.3.
        p.drawLine(c.mm(5, y, 80, 0).topLeft(), c.mm(5, y, 80, 0).topRight());
        p.drawLine(c.mm(w - 85, y, 80, 0).topLeft(), c.mm(w - 85, y, 80, 0).topRight());
        p.drawText(c.mm(5, y + 0.5, 80, 4.5), Qt::AlignHCenter | Qt::AlignTop, left);
        p.drawText(c.mm(w - 85, y + 0.5, 80, 4.5), Qt::AlignHCenter | Qt::AlignTop, right);
    };
    return sig;
}

// Assembles the report from the input alone, without database access, so lines, components and
// header texts must be loaded beforehand. The layout decides the geometry and the optional parts;
// the input decides data, captions and whether values show.
report::Report buildTermReport(const DocumentInput &in)
{
    const LayoutSpec &layout = layoutFor(in.origin, in.kind, in.form);
    const bool misc = in.kind == Kind::Misc;
    const bool consulta = in.mode == Mode::Consultation;
    const bool pt = in.portugal && layout.portugueseCaptions;
    // A synthetic layout suppresses values even if the input asks for them.
    const bool value = in.showValue && layout.form != Form::Synthetic;

    report::Report r;
    r.name = layout.name;
    r.closingLine = false;
    // A size in the input wins over the layout's; output() uses this to apply the company's paper
    // height.
    r.paperSizeMm = in.paperMm.isEmpty() ? layout.paperMm : in.paperMm;
    r.marginsMm = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // Header: logo, number or "CONSULTA", title, barcode, code box.
    termHeader(r, consulta, in.numero, in.title, in.code, in.revision, in.company,
               layout.logoFromCompany ? reporting::tamanhoLogo(in.company.comprimento, in.company.largura)
                                      : reporting::tamanhoLogo(in.logoAltura, in.logoLargura));

    const TermEmployee &e = in.employee;
    if (!misc) {
        qualificationBands(r, in.company, e, in.hidden, pt, layout.admissionCaption, {{QString(), in.contrato}}, {});
        if (!layout.itemsHeading.isEmpty())
            r.titleBands.push_back(textBand(QStringLiteral("<p align=center><b>%1</b></p>").arg(esc(layout.itemsHeading)),
                                            9, 0.5));
    } else {
        // The four texts are filled in by a single arg() call, which replaces the markers in one
        // pass. With chained calls, a "%2" inside a company name would be taken for a marker.
        r.titleBands.push_back(textBand(
            QStringLiteral("<p align=center><b>%1</b></p>"
                           "<p>MATRÍCULA&nbsp;&nbsp;%2&nbsp;&nbsp;&nbsp;&nbsp;EMPREGADO&nbsp;&nbsp;<b>%3</b></p>"
                           "<p>CONTRATO&nbsp;&nbsp;%4</p>")
                .arg(esc(in.company.empresa), esc(e.matricula), esc(e.nome), esc(in.contrato)),
            8.5, 1));
    }

    // The lines.
    QVector<report::Values> rows;
    rows.reserve(in.lines.size());
    int n = 0;
    for (const TermLine &l : in.lines) {
        // The test is for null, not empty: a catalogue unit stored as an empty text still wins,
        // and the line's own unit is used when the join supplied none.
        const QString unidade = l.unidadeCatalogo.isNull() ? l.unidade : l.unidadeCatalogo;
        // Asset number "123" with description "Drill" gives "123 Drill". If either is empty the
        // other stands alone, with no stray blank.
        QString ref = l.patrimonio;
        if (!l.descricao.isEmpty())
            ref += (ref.isEmpty() ? QString() : QStringLiteral(" ")) + l.descricao;
        // One value per name of termRowFields(), in that order. The last is not meant for a cell:
        // componentSubList() uses it to find the line's components, so it has to come from
        // componentKey().
        rows.push_back(report::Values{++n, shownDate(l.data, true), l.data,
                                      l.hora.toString(QStringLiteral("hh:mm")), l.codigo, l.nomeItem, l.recibo,
                                      l.quantidade, unidade, l.patrimonio, l.descricao, ref, l.motivo, l.local, l.ca,
                                      l.valor(), shownDate(l.dtDevolver),
                                      componentKey(l.codigo, l.patrimonio)});
    }
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(termRowFields(), rows));
    s.lineHeightMm = 4;
    s.ruleBetweenRecords = layout.ruleBetweenLines;
    for (const ColumnSpec &c : layout.columns)
        s.column(c.heading, c.x, c.w, c.align);
    // A skipped value cell leaves its space empty; the other cells keep their positions.
    for (const CellSpec &c : layout.cells) {
        if (c.value && !value)
            continue;
        report::Cell cell = termCell(c.field, c.x, c.w, c.line, c.caption, c.align, c.format);
        cell.style.bold = c.bold;
        s.add(cell);
    }
    // Needs both the layout's consent and at least one loaded component, so a term without
    // composites gets no sub-list at all.
    if (layout.components && !in.components.isEmpty())
        s.subList = componentSubList(in.components);

    // Closing.
    const QString obs = semQuebras(in.observacoes);
    // The count is the number of lines, not the sum of their quantities: three lines of ten pieces
    // each show 3. Misc terms have no such row.
    if (!misc) {
        r.summaryBands.push_back(textBand(
            QStringLiteral("<table width=100%><tr><td><b>KIT:</b> %1</td><td>%2</td><td><b>QTD ITENS</b> %3</td></tr></table>")
                .arg(esc(in.kit), esc(layout.boxPrefix + in.caixa))
                .arg(in.lines.size()),
            8, 0.5));
    }
    // Layouts that keep the text as stored receive the remarks unchanged; the others get them with
    // the line breaks removed.
    r.summaryBands.push_back(
        textBand(QStringLiteral("<p><b>Observações:</b> %1</p>").arg(esc(layout.termTextAsStored ? in.observacoes : obs)), 8, 1));
    if (layout.termoEntrega)
        r.summaryBands.push_back(textBand(QStringLiteral("<p align=center><b>Termo de entrega</b></p>"), 9, 0.5));
    const QString termText = CarregaTextosTermo(in.company, in.kind, layout.termTextAsStored);
    if (!termText.isEmpty())
        r.summaryBands.push_back(textBand(termText, 8, 2));
    // The employee's name is printed under the right-hand line, the one for the receiver; the left
    // one is for whoever hands the items over.
    if (layout.signatureBlock)
        r.summaryBands.push_back(signatureBand(layout.dateLines == 2 ? 26 : 20, layout.dateLine, layout.dateLines, 5,
                                               QStringLiteral("Assinatura resp. entrega"), e.nome));
    return r;
}

// ---- output ----------------------------------------------------------------------

namespace {
// A static inside a function is created at first use, so the factory can be set during start-up
// regardless of the order in which other statics are built.
DirectPrinterFactory &directFactory()
{
    static DirectPrinterFactory f;
    return f;
}
} // namespace

// Replaces the factory for the whole program. Passing an empty function brings back the default
// printer of makeDirectPrinter().
void setDirectPrinterFactory(DirectPrinterFactory f)
{
    directFactory() = std::move(f);
}

// The caller owns the printer. A factory that has been set may return null, so the result must be
// tested.
std::unique_ptr<QPrinter> makeDirectPrinter()
{
    if (directFactory())
        return directFactory()();
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

// Takes the report by value and moves it into the prepared form. True after a preview means just
// that the preview was shown, not that anything was printed; the error text is written on the
// direct path.
bool previewOrPrint(report::Report r, bool direct, QWidget *parent, QString *error)
{
    report::PreparedReport prepared(std::move(r));
    if (!direct) {
        report::showPreview(prepared, parent);
        return true;
    }
    std::unique_ptr<QPrinter> printer = makeDirectPrinter();
    if (!printer) {
        if (error)
            *error = QStringLiteral("Nenhuma impressora disponível");
        return false;
    }
    return report::print(prepared, printer.get(), error);
}

// Previewing looks up the header and stores the settings under the layout's name; printing
// directly reads them back. The order of calls therefore shapes the result: a direct print after a
// preview repeats its title, paper and value choice, and showValueBox has no effect on the direct
// path.
bool TermOutputState::output(DocumentInput in, bool direct, bool showValueBox, QWidget *parent, QString *error)
{
    const LayoutSpec &layout = layoutFor(m_origin, in.kind, in.form);
    // A title held in m_titles for the kind takes precedence over the built-in one. It serves when
    // no stored header is found and when nothing was previewed.
    const QString builtIn = m_titles.value(int(in.kind), termKind(in.kind).builtInTitle);
    if (!direct) {
        // The header rule of the preview: (window, layout) in isorelato.
        reporting::ReportKey key;
        key.numero = windowNumber(m_origin);
        key.nome = layout.headerName;
        key.tituloPadrao = termKind(in.kind).builtInTitle;
        const reporting::HeaderTexts t = reporting::cabecalhoRelatorio(m_db, key);
        Stored st;
        st.title = t.encontrado ? t.titulo : builtIn;
        st.code = t.encontrado ? t.codigo : QString();
        st.revision = t.encontrado ? t.revisao : QString();
        // The company record gives just a height, so the width comes from the layout, or 210 mm if
        // it names no paper: a papel of 297 gives 210 by 297.
        const double width = layout.paperMm.isEmpty() ? 210.0 : layout.paperMm.width();
        // A zero or empty paper height cannot be printed: the designed paper stays.
        st.paper = in.company.papel > 0 ? QSizeF(width, in.company.papel) : QSizeF();
        st.showValue = showValueBox && layout.form != Form::Synthetic;
        // A new preview of the same layout replaces what the earlier one stored.
        m_byLayout.insert(layout.name, st);
    }
    // After a preview this finds the entry inserted a moment ago, so both paths fill the input in
    // the same place.
    const auto it = m_byLayout.constFind(layout.name);
    if (it != m_byLayout.cend()) {
        in.title = it->title;
        in.code = it->code;
        in.revision = it->revision;
        in.paperMm = it->paper;
        in.showValue = it->showValue;
    } else {
        // Nothing has been previewed for this layout: the term prints with its own title, no code
        // or revision, the layout's paper and no values.
        in.title = builtIn;
        in.code.clear();
        in.revision.clear();
        in.paperMm = QSizeF();
        in.showValue = false;
    }
    return previewOrPrint(buildTermReport(in), direct, parent, error);
}

} // namespace tav::terms
