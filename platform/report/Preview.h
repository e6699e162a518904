#pragma once
// The report's preview window: the pages are counted, then drawn one by one on the
// event loop, and each shows as soon as it is drawn (a long report's first page does
// not wait for its last). Print and PDF lay the whole report out again on their own
// device, so they give every page whatever the preview has drawn so far.
#include <QDialog>
#include <QPicture>
#include <QPrinter>

#include <vector>

class QLabel;
class QScrollArea;
class QSpinBox;

namespace tav::report {

class PreparedReport;
class PageView;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(const PreparedReport &report, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    int pageCount() const { return m_pageCount; }           // 0 until the pages are counted
    int pagesReady() const { return int(m_pages.size()); }  // drawn so far
    bool laidOut() const { return m_done; }
    const QPicture &page(int page) const { return m_pages.at(size_t(page - 1)); } // 1-based
    QSizeF pageSizePx() const;                               // a page on the printer's pixels
    QPrinter *printer() { return &m_printer; }

    int currentPage() const;
    void goToPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();

    // Every page on printer (the print button, after its dialog; the PDF button).
    bool printTo(QPrinter *printer, QString *error = nullptr);
    bool saveAsPdf(const QString &path, QString *error = nullptr);

    // Starts on its own once shown; returns when every page is drawn or the window closes.
    void layOut();

    void done(int result) override;

signals:
    void pageReady(int page);
    void laidOutAll();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool pageDrawn(int page, const QPicture &picture);
    bool keepResponding(bool now = false);
    void updateStatus();
    void printClicked();
    void pdfClicked();

    const PreparedReport &m_report;
    QPrinter m_printer;
    std::vector<QPicture> m_pages;
    int m_pageCount = 0;
    int m_counting = 0;
    bool m_started = false, m_running = false, m_done = false;
    bool m_closeWanted = false;
    int m_closeResult = 0;
    qint64 m_lastEvents = 0;
    double m_zoom = 1;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_ofLabel = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace tav::report
