/*
 * A small always-on-top window that shows text and an optional progress bar while the caller works
 * on the same thread. The work does not return to the event loop, so the text and progress setters
 * process pending events themselves; that paints the window and delivers Escape. Escape only
 * records the wish and passes it on through a flag and a signal, and the working code has to look
 * at one of them and stop.
 */
#include "data/WaitWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace tav {

namespace {
QPointer<WaitWindow> g_current;

QLabel *boldLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}
} // namespace

WaitWindow::WaitWindow(QWidget *parent)
    // A caption but no border icons: nothing to close it with under the running work.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_image(new QLabel(this))
    , m_label(boldLabel(this, QStringLiteral("Label1")))
    , m_label2(boldLabel(this, QStringLiteral("Label2")))
    , m_label3(boldLabel(this, QStringLiteral("Label3")))
    , m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("TfrmAtualizando"));
    setWindowTitle(QApplication::applicationDisplayName());
    setModal(false);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    m_image->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_label->setText(QStringLiteral("Aguarde......."));
    m_label->setMinimumWidth(360);

    auto *text = new QVBoxLayout;
    text->addWidget(m_label);
    text->addWidget(m_label2);
    text->addWidget(m_label3);
    text->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_image);
    top->addLayout(text, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addWidget(m_progress);
    m_progress->hide();
    setFixedSize(509, 127);
    setFrameStyle();
    // The window built last becomes the current one, even before it is shown.
    g_current = this;
}

WaitWindow::~WaitWindow()
{
    // A newer window may have taken the place; then it must stay registered.
    if (g_current == this)
        g_current = nullptr;
}

WaitWindow *WaitWindow::current() { return g_current.data(); }

void WaitWindow::setFrameStyle()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0)); // silver
    setPalette(p);
    setAutoFillBackground(true);
}

void WaitWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that opened it.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QApplication::processEvents();
}

void WaitWindow::showMessage(const QString &text)
{
    QString t = text;
    // The pair goes first, or "a\r\nb" would end up with two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_label->setText(t);
    // Events run inside show() and below, so slots of other windows may be called before this
    // returns.
    if (!isVisible())
        show();
    raise();
    repaint();
    QApplication::processEvents();
}

QString WaitWindow::message() const { return m_label->text(); }

void WaitWindow::setLines(const QString &line2, const QString &line3)
{
    m_label2->setText(line2);
    m_label3->setText(line3);
    QApplication::processEvents();
}

QString WaitWindow::line2() const { return m_label2->text(); }
QString WaitWindow::line3() const { return m_label3->text(); }

void WaitWindow::setProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        // An empty range makes Qt draw a busy bar, for work of unknown size.
        m_progress->setRange(0, 0);
    } else {
        // Scaled so files over 2 GB still fit an int.
        m_progress->setRange(0, 1000);
        // 1.5 GB of 3 GB gives 500; a done beyond total stays at 1000.
        m_progress->setValue(int(qBound(qint64(0), done * 1000 / total, qint64(1000))));
    }
    m_progress->show();
    QApplication::processEvents();
}

void WaitWindow::hideProgress() { m_progress->hide(); }
// Asks for the bar's own hidden state, because isVisible() would be false whenever the window
// itself is not shown.
bool WaitWindow::progressShown() const { return !m_progress->isHidden(); }

void WaitWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_cancelled = true;
        // The flag belongs to the caller and must live as long as it is set here. m_cancelled is
        // not reset, so one Escape holds for the window's lifetime.
        if (m_cancelFlag)
            *m_cancelFlag = true;
        emit cancelRequested();
        return; // Escape must not close the window under the running work
    }
    QDialog::keyPressEvent(event);
}

} // namespace tav
