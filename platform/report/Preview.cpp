/*
 * Shows a report in a scrolling dialog while its pages are still being laid out, and prints it or
 * saves it as PDF. The first show event queues fitWidth() and layOut(); layOut() runs the renderer
 * in the same thread, with one callback for counting and another that stores each finished page as
 * a picture. PageView derives page positions from the zoom and the printer's page size, and paints
 * from a small cache of images. The callbacks let pending events run, so the user can scroll, zoom
 * or close during layout, and done() delays closing until the renderer has returned. Page numbers
 * start at 1.
 */
#include "platform/report/Preview.h"

#include "platform/Prompt.h"
#include "platform/report/Renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tav::report {

namespace {
constexpr int Gap = 12;          // screen pixels around and between pages
constexpr qint64 SliceMs = 40;   // layout between two looks at the event queue
} // namespace

// The pages one under the other, each as soon as it is drawn.
class PageView : public QWidget {
public:
    // The attribute tells Qt not to clear the background, so paintEvent() must cover the complete
    // exposed area itself.
    explicit PageView(PreviewWindow *w) : QWidget(nullptr), m_w(w) { setAttribute(Qt::WA_OpaquePaintEvent); }

    // Screen pixels per printer pixel.
    double scale() const
    {
        // At least 1, to avoid a division by zero. With a 1200 dpi printer, a 96 dpi screen and
        // zoom 1 the scale is 0.08, so a page 9600 pixels wide shows 768 wide.
        const double printerDpi = std::max(1, m_w->printer()->logicalDpiX());
        return m_w->zoom() * logicalDpiX() / printerDpi;
    }
    QSizeF pageSize() const { return m_w->pageSizePx() * scale(); }
    // Before the count is known there is still one slot, which gives the placeholder a place and
    // keeps the clamps on page numbers valid.
    int pageSlots() const { return std::max({m_w->pageCount(), m_w->pagesReady(), 1}); }
    double pitch() const { return pageSize().height() + Gap; }
    QRectF pageRect(int page) const // 1-based
    {
        const QSizeF s = pageSize();
        // Centres the page, but keeps the left margin when the page is wider than the view.
        const double x = std::max(double(Gap), (width() - s.width()) / 2);
        return QRectF(x, Gap + (page - 1) * pitch(), s.width(), s.height());
    }
    void relayout()
    {
        const QSizeF s = pageSize();
        // Three pages 1000 pixels high take 3 * 1012 + 12 = 3048 pixels, which leaves a gap above,
        // between and below them.
        setFixedSize(int(std::ceil(s.width())) + 2 * Gap, int(std::ceil(pageSlots() * pitch())) + Gap);
        update();
    }
    bool visible(int page) const
    {
        // An empty visible region means nothing of the widget shows. Its bounding rectangle is
        // only an approximation, so a page may count as visible when it is covered.
        return !visibleRegion().isEmpty() && visibleRegion().boundingRect().intersects(pageRect(page).toAlignedRect());
    }

    void dropCache() { m_cache.clear(); }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), palette().color(QPalette::Dark));
        // The inverse of pageRect(): with a pitch of 1012, an exposed top at 1030 gives (1030 -
        // 12) / 1012 = 1, hence page 2. Only pages touching the exposed area are painted.
        const int first = std::max(1, int((e->rect().top() - Gap) / pitch()) + 1);
        const int last = std::min(pageSlots(), int((e->rect().bottom() - Gap) / pitch()) + 1);
        for (int page = first; page <= last; ++page) {
            const QRect r = pageRect(page).toAlignedRect();
            p.fillRect(r.translated(2, 2), palette().color(QPalette::Shadow));
            // Pages not yet delivered get a white sheet with a message; layOut() repaints them
            // when they arrive.
            if (page <= m_w->pagesReady()) {
                p.drawImage(r.topLeft(), pageImage(page, r.size()));
            } else {
                p.fillRect(r, Qt::white);
                p.setPen(Qt::gray);
                p.drawText(r, Qt::AlignCenter, QStringLiteral("Preparando a página %1...").arg(page));
            }
        }
    }

private:
    // A page at the view's scale, drawn once for as long as it stays in view: the
    // pictures play on an image (a few kept), and the widget only copies it.
    const QImage &pageImage(int page, const QSize &size)
    {
        // The size is part of the match, so an image drawn at another zoom is not reused. A hit
        // moves to the front, leaving the least recently used image last.
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
            if (it->first == page && it->second.size() == size) {
                if (it != m_cache.begin())
                    std::rotate(m_cache.begin(), it, it + 1);
                return m_cache.front().second;
            }
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // A picture plays scaled by the device's resolution over the default one: undone.
        const double dpi = QPicture().logicalDpiX() / double(img.logicalDpiX());
        // Maps printer pixels to image pixels. The two axes have their own factors because the
        // size was rounded outwards to whole pixels and the page has to fill it.
        p.scale(dpi * size.width() / m_w->pageSizePx().width(), dpi * size.height() / m_w->pageSizePx().height());
        p.drawPicture(0, 0, m_w->page(page));
        // The painter must let go of the image before it is moved into the cache.
        p.end();
        m_cache.insert(m_cache.begin(), {page, std::move(img)});
        // Keeps eight images. The new one is at the front, so the returned reference survives this
        // removal, but not a later change to the cache.
        if (m_cache.size() > 8)
            m_cache.pop_back();
        return m_cache.front().second;
    }

    PreviewWindow *m_w;
    std::vector<std::pair<int, QImage>> m_cache; // most recent first
};

PreviewWindow::PreviewWindow(const PreparedReport &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_printer(QPrinter::HighResolution)
{
    // Comes before the view is laid out, because page size and scale are read from this printer.
    setUpPreviewPrinter(report, &m_printer);
    setWindowTitle(report.report().header.title);
    auto *bar = new QToolBar(this);
    auto *st = style();
    bar->addAction(st->standardIcon(QStyle::SP_MediaSkipBackward), QStringLiteral("Primeira página"),
                   this, [this] { goToPage(1); });
    bar->addAction(st->standardIcon(QStyle::SP_ArrowLeft), QStringLiteral("Página anterior"), this,
                   [this] { goToPage(currentPage() - 1); });
    m_pageBox = new QSpinBox(bar);
    // Only page 1 can be chosen until layOut() learns the total and widens the range.
    m_pageBox->setRange(1, 1);
    m_pageBox->setAccessibleName(QStringLiteral("Página"));
    bar->addWidget(m_pageBox);
    m_ofLabel = new QLabel(bar);
    bar->addWidget(m_ofLabel);
    bar->addAction(st->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("Próxima página"), this,
                   [this] { goToPage(currentPage() + 1); });
    // Goes to the last page ready as long as the total is still unknown.
    bar->addAction(st->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("Última página"), this,
                   [this] { goToPage(std::max(m_pageCount, pagesReady())); });
    bar->addSeparator();
    // The two zoom steps are inverse factors, so one undoes the other unless setZoom() hits a
    // limit.
    bar->addAction(QStringLiteral("Reduzir"), this, [this] { setZoom(m_zoom / 1.25); });
    bar->addAction(QStringLiteral("Ampliar"), this, [this] { setZoom(m_zoom * 1.25); });
    bar->addAction(QStringLiteral("Largura da página"), this, &PreviewWindow::fitWidth);
    bar->addAction(QStringLiteral("Página inteira"), this, &PreviewWindow::fitPage);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Imprimir..."), this, &PreviewWindow::printClicked);
    bar->addAction(QStringLiteral("Salvar em PDF..."), this, &PreviewWindow::pdfClicked);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Fechar"), this, &QDialog::reject);
    m_status = new QLabel(bar);
    bar->addSeparator();
    bar->addWidget(m_status);

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->verticalScrollBar()->setSingleStep(40);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(m_scroll, 1);

    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        // Without this test, choosing the page already in view would jump back to its top.
        if (page != currentPage())
            goToPage(page);
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The box follows the scroll bar; blocking its signal keeps a scroll from coming back as a
        // page request.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(currentPage());
    });
    // The preview opens maximised. A dialog gets no maximise button by default and a
    // window manager then keeps it at its own size, which hides the tool bar's last
    // actions; without a window manager the size is the screen's all the same.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    if (QScreen *s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        resize(s->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    m_view->relayout();
    updateStatus();
}

PreviewWindow::~PreviewWindow() = default;

QSizeF PreviewWindow::pageSizePx() const
{
    return QSizeF(m_printer.width(), m_printer.height());
}

int PreviewWindow::currentPage() const
{
    // The current page is the one a third of the way down the viewport. With a pitch of 1012 and a
    // viewport of 900, scroll position 700 looks at 1000 and gives page 1, while 800 looks at 1100
    // and gives page 2.
    const int y = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3;
    return std::clamp(int((y - Gap) / m_view->pitch()) + 1, 1, m_view->pageSlots());
}

void PreviewWindow::goToPage(int page)
{
    // Lets the toolbar pass currentPage() - 1 or + 1 without checking the ends.
    page = std::clamp(page, 1, m_view->pageSlots());
    m_scroll->verticalScrollBar()->setValue(int(m_view->pageRect(page).top()) - Gap / 2);
    // Near the end the scroll bar may be unable to bring the page up to the top, so currentPage()
    // can differ from the page asked for. An unblocked signal would then request it again.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(page);
}

void PreviewWindow::setZoom(double zoom)
{
    // Read before the zoom changes, since the same scroll position means another page at another
    // pitch.
    const int page = currentPage();
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    // The cached images have the old size and would no longer match.
    m_view->dropCache();
    m_view->relayout();
    goToPage(page);
}

void PreviewWindow::fitWidth()
{
    // Dividing by the zoom gives the width at zoom 1. For 768 pixels and a viewport of 1000, the
    // new zoom is (1000 - 24) / 768, about 1.27.
    const double w = m_view->pageSize().width() / m_zoom;
    if (w > 0)
        setZoom((m_scroll->viewport()->width() - 2 * Gap) / w);
}

void PreviewWindow::fitPage()
{
    const QSizeF s = m_view->pageSize() / m_zoom;
    // The smaller ratio wins, so both width and height fit.
    if (s.width() > 0 && s.height() > 0)
        setZoom(std::min((m_scroll->viewport()->width() - 2 * Gap) / s.width(),
                         (m_scroll->viewport()->height() - 2 * Gap) / s.height()));
}

bool PreviewWindow::printTo(QPrinter *printer, QString *error)
{
    // The last argument tells the renderer whether it is given the preview's own printer.
    return Renderer(m_report).render(printer, error, printer == &m_printer);
}

bool PreviewWindow::saveAsPdf(const QString &path, QString *error)
{
    return savePdf(m_report, path, error);
}

void PreviewWindow::printClicked()
{
    // The dialog works on m_printer itself, so the choices made there apply to the printing below.
    QPrintDialog dlg(&m_printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!printTo(&m_printer, &error))
        tav::error(error.isEmpty() ? QStringLiteral("Não foi possível imprimir") : error);
}

void PreviewWindow::pdfClicked()
{
    QString name = m_report.report().name.isEmpty() ? m_report.report().header.title : m_report.report().name;
    // Word characters, spaces and hyphens stay and the rest become underscores: "Lista 01/02" is
    // proposed as "Lista 01_02.pdf".
    name.replace(QRegularExpression(QStringLiteral("[^\\w -]")), QStringLiteral("_"));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar em PDF"),
                                                      QDir::home().filePath(name.trimmed() + QStringLiteral(".pdf")),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!saveAsPdf(path, &error))
        tav::error(error.isEmpty() ? QStringLiteral("Não foi possível gravar o arquivo %1").arg(path) : error);
}

void PreviewWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_started) {
        m_started = true;
        // Deferred to the event loop so that the show event finishes before the viewport is
        // measured and the long layout starts. Later shows skip this.
        QTimer::singleShot(0, this, [this] {
            fitWidth();
            layOut();
        });
    }
}

void PreviewWindow::layOut()
{
    // Events run inside the layout, so a second call can arrive before the first has ended.
    if (m_running || m_done)
        return;
    m_started = m_running = true;
    QElapsedTimer clock;
    clock.start();
    m_lastEvents = 0;
    Renderer r(m_report);
    // Lets events run at most once per slice unless told to do so now. Its result goes back to the
    // renderer, where false stops the work after a close request.
    auto responsive = [this, &clock](bool now) {
        if (now || clock.elapsed() - m_lastEvents >= SliceMs) {
            QCoreApplication::processEvents();
            m_lastEvents = clock.elapsed();
        }
        return !m_closeWanted;
    };
    const bool all = r.renderPages(
        &m_printer,
        [&](int page) {
            m_counting = page;
            // Checked before responsive() resets the time, so the label changes at the same pace
            // as the events that repaint it.
            if (clock.elapsed() - m_lastEvents >= SliceMs)
                updateStatus();
            return responsive(false);
        },
        [&](int page, const QPicture &picture) {
            // The total is taken with the first delivered page; from then on the view has a slot
            // for every page and the box accepts their numbers.
            if (page == 1) {
                m_pageCount = r.pageCount();
                m_pageBox->setRange(1, m_pageCount);
                m_view->relayout();
            }
            // Stored before the repaint and the signal, so whoever reacts to them can already read
            // the page.
            m_pages.push_back(picture);
            // Pages out of sight need no repaint now; they are drawn when scrolled into view.
            if (m_view->visible(page))
                m_view->update(m_view->pageRect(page).toAlignedRect());
            emit pageReady(page);
            if (page == 1 || clock.elapsed() - m_lastEvents >= SliceMs)
                updateStatus();
            // The first page shows at once; later ones between slices.
            return responsive(page == 1);
        });
    // Cleared before the status is updated and before closing, since both updateStatus() and
    // done() take a different path while it is set.
    m_running = false;
    m_done = all;
    updateStatus();
    if (all)
        emit laidOutAll();
    // Closes with the result saved by done(), now that the renderer no longer calls back into this
    // window.
    if (m_closeWanted)
        QDialog::done(m_closeResult);
}

void PreviewWindow::done(int result)
{
    // Asked while the pages are being drawn: the layout stops at its next page, then closes.
    if (m_running) {
        m_closeWanted = true;
        m_closeResult = result;
        return;
    }
    QDialog::done(result);
}

void PreviewWindow::updateStatus()
{
    // During counting the total is still 0, so the label follows the counter, and it shows at
    // least 1.
    const int known = std::max(m_pageCount, m_counting);
    m_ofLabel->setText(QStringLiteral(" de %1 ").arg(std::max(known, 1)));
    // Empty once the layout has finished or been stopped; m_started tells a stopped layout from
    // one that has not begun.
    if (m_done || (!m_running && m_started))
        m_status->clear();
    else if (m_pageCount == 0)
        m_status->setText(QStringLiteral("Contando as páginas... %1").arg(m_counting));
    else
        m_status->setText(QStringLiteral("Preparando as páginas... %1 de %2").arg(pagesReady()).arg(m_pageCount));
}

} // namespace tav::report
