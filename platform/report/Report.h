#pragma once
// A report described in code: what it prints, not how. The renderer lays it out
// page by page on any QPainter device (preview, printer, PDF) and gives the same
// rows as CSV or as a workbook.
//
//   Report r;
//   r.header.title = "RELAÇÃO DE FORNECEDORES";
//   Section &s = r.addSection(std::make_shared<QueryRowSource>(q));
//   s.column("Código", 0, 15).column("Nome", 15, 60);
//   s.cell("Codigo", 0, 15).cell("Nome", 15, 60);
//   s.total("Quantidade", Total::Sum, 150, 20, "Total geral....");
#include "platform/barcode/Barcode.h"
#include "platform/report/Format.h"
#include "platform/report/RowSource.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace tav::report {

enum class Align { Left, Center, Right };

struct Style {
    double pointSize = 7.5;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    QString family; // empty: the report's family

    static Style bolded(double pt = 7.5) { Style s; s.pointSize = pt; s.bold = true; return s; }
};

// One record as the cells and rules see it.
class Record {
public:
    Record(const Values *values, const QHash<QString, int> *index) : m_values(values), m_index(index) {}
    QVariant value(const QString &field) const;
    QVariant at(int i) const { return i >= 0 && i < m_values->size() ? m_values->at(i) : QVariant(); }
    const Values &values() const { return *m_values; }

private:
    const Values *m_values;
    const QHash<QString, int> *m_index;
};

using ValueFn = std::function<QVariant(const Record &)>;
using ColorFn = std::function<QColor(const Record &)>;

// One thing printed in a detail band, at a place given in millimetres from the
// left margin and in lines from the band's top.
struct Cell {
    enum class Kind { Text, Image, Barcode };
    Kind kind = Kind::Text;
    QString field;           // the source field shown
    QString caption;         // fixed text (a label such as "CONTATO"); printed before the value
    ValueFn value;           // a computed value instead of a field
    double xMm = 0;
    double widthMm = 20;
    int line = 0;            // line of the band, from 0
    int lines = 1;           // lines it covers (images, barcodes, wrapped text)
    Align align = Align::Left;
    Format format = Format::Text;
    Style style;
    bool wrap = false;       // grows the band to hold the whole text
    bool shrink = false;     // always one line: a text wider than its room prints smaller (figures)
    ColorFn color;           // colour rule; invalid colour keeps the style's
    barcode::Symbology symbology = barcode::Symbology::Code128;
    bool barcodeText = true;
    QString csvName;         // column name in the CSV/workbook rows; empty: no column

    Cell &at(double x, double w) { xMm = x; widthMm = w; return *this; }
};

struct Column {
    QString heading;
    double xMm = 0;
    double widthMm = 20;
    Align align = Align::Left;
    int line = 0; // heading line, from 0
};

struct Total {
    enum Op { Sum, Count };
    Op op = Sum;
    QString field;         // summed field (Count: counts records, or non-empty values of field)
    ValueFn value;         // summed value instead of a field
    double xMm = 0, widthMm = 20;
    Align align = Align::Right;
    Format format = Format::Decimal2;
    QString label;         // printed left of the value
    double labelXMm = -1;  // < 0: just left of the value
    double labelWidthMm = 40;
    int line = 0;
    Style style = Style::bolded();
};

struct Band;

struct Group {
    ValueFn key;                                   // a change of key starts a group
    std::function<QString(const Record &)> header; // heading text; empty function: none
    Style headerStyle = Style::bolded(8);
    std::vector<Total> totals;                     // printed at the end of each group
    // Text at the left of the group's totals line, from its last record ("Total de EPI").
    std::function<QString(const Record &)> footer;
    bool newPage = false;                          // each group starts a page
    // With newPage: the page numbers ("FL" n/m) count the group's own pages, while
    // running numbers of the rows go on (one employee's term within a collective one).
    bool restartPageNumbers = false;
    // Bands printed after the header line when a group starts, and after its totals
    // when it ends, from its first and its last record (blocks of a document per group).
    std::function<std::vector<Band>(const Record &)> headerBands;
    std::function<std::vector<Band>(const Record &)> footerBands;
    // Kept together on a page: a group that does not fit on the rest of the page
    // starts on the next one; a group longer than a page flows on from the top of
    // the next. Measured as printed (the texts with the printing font, wrapped and
    // given way), with its inner groups, totals and bands.
    bool keepTogether = false;
    // The heading printed again under the column captions of every page the group
    // runs onto, so a page never starts with rows nobody can place.
    bool repeatHeader = false;
};

// A free band: fixed height, drawn by the caller (signature lines, photo blocks).
struct BandContext {
    QPainter *painter;
    QRectF rect;        // the band, in device units
    double pxPerMm;     // device units per millimetre
    int page, pageCount;
    QRectF mm(double x, double y, double w, double h) const
    {
        return QRectF(rect.left() + x * pxPerMm, rect.top() + y * pxPerMm, w * pxPerMm, h * pxPerMm);
    }
};

// Either drawn by paint at a fixed height, or, without paint, a rich text (terms and
// other documents: the caller fills in the fields) that flows over as many pages as
// it needs, cut between lines.
struct Band {
    double heightMm = 10;
    std::function<void(const BandContext &)> paint;
    QString html;
    Style textStyle = Style{10};
    double spaceAfterMm = 2;
    // A summary band printed on the page of the last section's totals: the totals
    // start a page when both do not fit (a legend never stands alone).
    bool keepWithTotals = false;
};

// A band printed on every page under the header, before the column captions, from
// the page's first record of the report's main list (the check-lists' employee
// block and photo, the headings "of the first row on the page"): on a page that
// prints none of its records, the last one printed before; while the list has no
// rows, an empty record. Its text cells are laid out as a record's (a text that
// would print over a neighbour gives way, and the band grows).
struct PageBand {
    std::vector<Cell> cells;     // xMm from the left margin, line from the band's top
    double lineHeightMm = 4.2;
    double heightMm = 0;         // at least this tall (a photo, a frame)
    std::function<void(const BandContext &, const Record &)> paint; // drawn first, in the whole band
    double spaceAfterMm = 1;

    PageBand &text(const QString &caption, const QString &field, double x, double w, int line = 0,
                   Format f = Format::Text, Style st = Style());
};

// Rows printed under each record of a section (the components of a unit): read
// once per record when the report is prepared; nothing is printed when empty.
struct SubList {
    QString caption;                 // on its first line, left of the headings
    double captionWidthMm = 0;       // > 0: headings and rows start right of the caption
    Style captionStyle = Style::bolded(7);
    std::vector<Column> columns;
    std::vector<Cell> cells;         // xMm from the left margin
    double lineHeightMm = 3.8;
    Style headingStyle = Style::bolded(6.5);
    std::function<std::shared_ptr<RowSource>(const Record &)> rows;
};

// A list of rows with its headings, groups and totals. The first section is the
// report's main list; later ones are sub-reports printed after it.
struct Section {
    QString caption;                 // printed above the section's headings (sub-reports)
    Style captionStyle = Style::bolded(9);
    std::shared_ptr<RowSource> rows;
    std::vector<Column> columns;
    std::vector<Cell> cells;
    std::vector<Group> groups;       // outermost first
    std::vector<Total> totals;       // at the end of the section
    double lineHeightMm = 4.2;
    bool hideWhenEmpty = false;      // sub-reports whose query has no rows
    bool newPage = false;            // starts on a page of its own
    bool ruleBetweenRecords = false; // a thin line after each record
    ColorFn rowBackground;           // colour rule for a whole record
    Style headingStyle = Style::bolded(7.5);
    std::shared_ptr<SubList> subList; // per-record rows under each record; null: none
    bool csvGroupHeaders = false;    // the CSV also gets each group's heading where it starts

    Section &column(const QString &heading, double x, double w, Align a = Align::Left, int line = 0);
    // A text cell showing field; its heading column is not implied.
    Section &cell(const QString &field, double x, double w, Align a = Align::Left,
                  Format f = Format::Text, int line = 0);
    // Column heading and a cell of field under it, on line 0; the CSV column too.
    Section &field(const QString &heading, const QString &field, double x, double w,
                   Align a = Align::Left, Format f = Format::Text);
    Section &add(Cell c) { cells.push_back(std::move(c)); return *this; }
    Section &total(const QString &field, Total::Op op, double x, double w,
                   const QString &label = QString(), Format f = Format::Decimal2);
    int detailLines() const;
    int headingLines() const;
};

struct HeaderBlock {
    bool show = true;
    QString companyName;
    QImage logo;
    QSizeF logoSizeMm; // height/width by the logo rule; empty: no logo
    QString title;
    QString code;      // "CÓDIGO"
    QString revision;  // "REVISÃO"
    bool codeBox = true;
    QStringList lines; // filters and the like, under the title
    QString caption;   // a bold line above the title (a document's number)
    QString barcode;   // data of a barcode right of the title; empty: none
    barcode::Symbology barcodeSymbology = barcode::Symbology::Code39;
};

struct Report {
    QString name;      // the report's name, for files and sheets
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{6.35, 6.35, 6.35, 6.35};
    QSizeF paperSizeMm; // width x height of a custom paper, portrait; empty: A4
    QString fontFamily = QStringLiteral("Arial");
    HeaderBlock header;
    std::vector<PageBand> pageBands; // every page, after the header, from its first record
    std::vector<Band> titleBands;   // first page, after the header (and the page bands)
    std::vector<Section> sections;
    std::vector<Band> summaryBands; // after the last section
    bool closingLine = true;        // print date and time, product title
    QString productTitle = QStringLiteral("Tavelmor");
    QDateTime printedAt;            // empty: the clock's now

    Section &addSection(std::shared_ptr<RowSource> rows);
};

} // namespace tav::report
