/*
 * Moves one line of text from right to left under a fixed caption. A timer tick calls advance,
 * which shifts m_offset and asks for a repaint; paintEvent only draws at the current offset. Show
 * and hide events start and stop the timer.
 */
#include "shell/mainwindow/AlertBar.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tav {

ScrollLabel::ScrollLabel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CJVScrollLabel1"));
    m_frame.setInterval(kFrameMs);
    connect(&m_frame, &QTimer::timeout, this, &ScrollLabel::advance);
}

void ScrollLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // An offset equal to the width puts the text just out of sight at the right, so it enters
    // gradually.
    m_offset = width();
    update();
}

void ScrollLabel::start()
{
    // Starting a running QTimer restarts its interval, so calls closer together than 40 ms would
    // keep the text standing still.
    if (!m_frame.isActive())
        m_frame.start();
}

void ScrollLabel::stop() { m_frame.stop(); }

void ScrollLabel::advance()
{
    m_offset -= kStepPixels;
    // With a width of 200 and a text of 100 pixels, offset -100 gives a sum of 0 and stays; the
    // next step, -102, gives -2 and returns to 200. One round takes 151 steps, about six seconds.
    if (m_offset + fontMetrics().horizontalAdvance(m_text) < 0)
        m_offset = width();
    update();
}

QSize ScrollLabel::sizeHint() const { return {200, fontMetrics().height()}; }

void ScrollLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(m_offset, 0, fontMetrics().horizontalAdvance(m_text) + 1, height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

// Scrolling costs nothing while the bar is hidden.
void ScrollLabel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void ScrollLabel::hideEvent(QHideEvent *event)
{
    stop();
    QWidget::hideEvent(event);
}

AlertBar::AlertBar(QWidget *parent)
    : QFrame(parent), m_caption(new QLabel(QStringLiteral("ATENÇÃO:"), this)), m_scroll(new ScrollLabel(this))
{
    setObjectName(QStringLiteral("sPanel1"));
    m_caption->setObjectName(QStringLiteral("lblAtencao"));
    setFixedHeight(kHeight);
    setFrameShape(QFrame::StyledPanel);
    // Its own sizes, whatever the skin's: two lines must fit 34 pixels.
    setStyleSheet(QStringLiteral("QFrame#sPanel1 { background: #fff4c2; border-top: 1px solid #d8c27a; }"
                                 "QFrame#sPanel1 QLabel { font-size: 8pt; font-weight: bold; color: #8a1f11;"
                                 " background: transparent; }"
                                 "QFrame#sPanel1 QWidget#CJVScrollLabel1 { font-size: 9pt; font-weight: bold;"
                                 " color: #8a1f11; }"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 1, 4, 1);
    v->setSpacing(0);
    v->addWidget(m_caption);
    v->addWidget(m_scroll, 1);
}

QString AlertBar::text() const { return m_scroll->text(); }

void AlertBar::setText(const QString &text)
{
    m_scroll->setText(text);
    // ScrollLabel::setText does not start the timer, so this resumes the movement after a stop(),
    // even when the text is unchanged.
    m_scroll->start();
}

} // namespace tav
