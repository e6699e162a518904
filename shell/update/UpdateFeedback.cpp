/*
 * Turns byte counts into the texts of a download display and drives the wait window with them.
 * show() creates the window on first use and reuses it until close() destroys it; progress()
 * before show() or after close() does nothing.
 */
#include "shell/update/UpdateFeedback.h"

#include "data/WaitWindow.h"

namespace tav {

namespace {

// "##,###,##0": thousands separated by ",", whatever the machine's locale.
QString groupThousands(qint64 v)
{
    QString digits = QString::number(v < 0 ? -v : v);
    // Works from the right, so a comma put in does not shift the places still to come: 1234567
    // gets one at 4, then at 1, giving 1,234,567.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

ProgressTexts progressTexts(qint64 doneBytes, qint64 totalBytes)
{
    ProgressTexts t;
    t.totalKB = totalBytes / 1024;
    t.doneKB = doneBytes / 1024;
    // Counted in whole KB like the text beside it: 1536 of 2048 bytes is 1 KB of 2 KB, so 50%. A
    // zero total gives 0%.
    qint64 pct = 0;
    if (t.totalKB > 0)
        pct = t.doneKB * 100 / t.totalKB;
    else if (totalBytes > 0) // under 1 KB: by bytes
        pct = doneBytes * 100 / totalBytes;
    pct = qBound(qint64(0), pct, qint64(100));
    t.percent = QStringLiteral("Porcentagem: %1%").arg(pct);
    t.transferred = QStringLiteral("Transmitidos: %1 KB de %2 KB")
                        .arg(groupThousands(t.doneKB), groupThousands(t.totalKB));
    return t;
}

WaitWindowFeedback::WaitWindowFeedback() = default;
WaitWindowFeedback::~WaitWindowFeedback() = default;

void WaitWindowFeedback::show(const QString &message, bool withProgress)
{
    if (!m_window) {
        m_window = std::make_unique<WaitWindow>();
        m_window->setCancelFlag(&m_cancel);
    }
    m_message = message;
    if (withProgress)
        m_window->setProgress(0, 1);
    else
        m_window->hideProgress();
    m_window->showMessage(message);
}

void WaitWindowFeedback::progress(qint64 done, qint64 total)
{
    if (!m_window || total <= 0)
        return; // as during the download of the version file
    const ProgressTexts t = progressTexts(done, total);
    m_window->setLines(t.percent, t.transferred); // Label2, Label3
    m_window->setProgress(done, total);
}

void WaitWindowFeedback::close()
{
    if (m_window)
        m_window->hide();
    m_window.reset();
}

} // namespace tav
