#pragma once
// Lays a report out page by page: a measuring pass gives the page count for the
// "FL i/N" box, then each page is drawn and finished before the next one. The rows
// are read from their sources once and kept on disk, so both passes (and every
// later print of the same preview) see the same rows.
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"

#include <QTemporaryFile>

class QIODevice;
class QPagedPaintDevice;
class QPicture;
class QPrinter;
class QWidget;

namespace tav::report {

class PreparedReport {
public:
    // Reads every section's rows now.
    explicit PreparedReport(Report report);
    ~PreparedReport();
    PreparedReport(const PreparedReport &) = delete;
    PreparedReport &operator=(const PreparedReport &) = delete;

    const Report &report() const { return m_report; }
    Report &report() { return m_report; }
    int sectionCount() const { return int(m_report.sections.size()); }
    qint64 rowCount(int section) const;
    const QHash<QString, int> &fieldIndex(int section) const;
    // Calls f for each kept row of section, in order; f returns false to stop.
    bool forEachRow(int section, const std::function<bool(const Values &)> &f) const;
    // Reads the kept rows of a section, from the first; readers are independent.
    class Reader {
    public:
        virtual ~Reader() = default;
        virtual bool next(Values &row) = 0;
    };
    std::unique_ptr<Reader> reader(int section) const;
    // The sub-list rows of record (0-based) of section, and their field index.
    const QVector<Values> &subRows(int section, qint64 record) const;
    const QHash<QString, int> &subFieldIndex(int section) const;
    QDateTime printedAt() const { return m_printedAt; }

private:
    struct Spool;
    Report m_report;
    QDateTime m_printedAt;
    std::vector<std::unique_ptr<Spool>> m_spools;
};

class Renderer {
public:
    explicit Renderer(const PreparedReport &report) : m_report(report) {}
    // Both passes on device (its page layout is set from the report unless keepLayout).
    bool render(QPagedPaintDevice *device, QString *error = nullptr, bool keepLayout = false);
    // For the preview, laid out as device prints (its layout as it stands): the measuring
    // pass, calling counted(pages so far) at each page it finds, then each page drawn on a
    // picture of its own, handed to drawn(page, picture) as soon as it is finished.
    // Either returning false stops the layout there (and this returns false).
    bool renderPages(QPagedPaintDevice *device, const std::function<bool(int)> &counted,
                     const std::function<bool(int, const QPicture &)> &drawn);
    int pageCount() const { return m_pages; }
    // Sets the report's paper, orientation and margins on device.
    void applyLayout(QPagedPaintDevice *device) const;

private:
    const PreparedReport &m_report;
    int m_pages = 0;
};

// The report as a PDF file.
bool savePdf(const PreparedReport &report, const QString &path, QString *error = nullptr,
             int *pages = nullptr);
// Straight to the printer (no dialog).
bool print(const PreparedReport &report, QPrinter *printer, QString *error = nullptr);
// Paper, margins and mode of the preview's printer.
void setUpPreviewPrinter(const PreparedReport &report, QPrinter *printer);
// The preview window, maximised; print and PDF from its buttons. Returns when closed.
void preview(const PreparedReport &report, QWidget *parent = nullptr);
// What the report windows call to show a report: the preview above, unless a test
// installed its own handler (no real dialog in tests).
using PreviewHandler = std::function<void(const PreparedReport &, QWidget *)>;
void showPreview(const PreparedReport &report, QWidget *parent = nullptr);
void setPreviewHandler(PreviewHandler handler); // empty restores the preview window
// The system's print dialog, then the printer.
bool printWithDialog(const PreparedReport &report, QWidget *parent = nullptr);

// The rows of a section as the report prints them (one line per record, the cells
// that have a CSV name, formatted), with a heading line; with csvGroupHeaders, each
// group's heading too, on a line of its own where the group starts.
bool writeCsv(const PreparedReport &report, int section, QIODevice *out);
QString csvText(const PreparedReport &report, int section = 0);

// The rows of a section as an export table (raw values: numbers stay numbers).
sheet::ExportTable exportTable(const PreparedReport &report, int section, const sheet::TitleBlock &title,
                               sheet::DateMode dates = sheet::DateMode::Text);

} // namespace tav::report
