/*
 * Shows the alerts of a table one after another, in a scrolling bar, a corner popup or both.
 * verificaVencimentos() turns the table into text lines and starts the timer; each tick() then
 * advances the selection, signals the bar and shows the popup. The lines are copies, so ticks do
 * not need the table any more.
 */
#include "shell/alerts/AlertRotation.h"

#include "platform/Days.h"
#include "shell/alerts/AlertEngine.h"
#include "shell/alerts/AlertTable.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tav::alerts {

AlertPopup::AlertPopup(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("MSNPopUp1"));
    setFixedSize(280, 108);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt style sheets write the namespace separator as "--", so the selector must follow the class
    // if its name or namespace changes.
    setStyleSheet(QStringLiteral(
        "tav--alerts--AlertPopup { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #c0c0c0, stop:1 #ffffff); border: 1px solid #808080; }"));
    auto *title = new QLabel(QStringLiteral("** ATENÇÃO **"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 4, 6, 4);
    lay->addWidget(title);
    lay->addWidget(m_text, 1);
    m_hide.setSingleShot(true);
    m_hide.setInterval(20000);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
}

void AlertPopup::showText(const QString &text)
{
    m_text->setText(text);
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Placed anew at each showing, 8 pixels from the corner: in an available area of 1920 by
        // 1080 starting at 0,0 the popup goes to 1631, 963.
        move(r.right() - width() - 8, r.bottom() - height() - 8);
    }
    show();
    // Starting a running timer restarts it, so each new text gets the full 20 seconds.
    m_hide.start();
}

QString AlertPopup::text() const { return m_text->text(); }

AlertRotation::AlertRotation(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(60000);
    connect(&m_timer, &QTimer::timeout, this, &AlertRotation::tick);
}

QString AlertRotation::line(const AlertTable &t, int row)
{
    const Alert &a = t.at(row);
    return QStringLiteral("Verifique: ") + t.text(a, &Alert::matricula) + QLatin1Char('-')
        + t.text(a, &Alert::empregado) + QStringLiteral(", item: ") + t.text(a, &Alert::codigo)
        + QLatin1Char('-') + t.text(a, &Alert::nome) + QStringLiteral(", em ")
        + shownDate(a.data)
        + QStringLiteral(", ") + t.observacao(a);
}

void AlertRotation::verificaVencimentos(const AlertTable *table, bool rolaAlerta, bool alertaMSN,
                                        int tempoAlerta)
{
    // The bar is hidden and the timer stopped before any early return, so a call with no table, no
    // alerts or both options off ends the rotation.
    emit barVisibleChanged(false);
    m_timer.stop();
    m_rola = rolaAlerta;
    m_msn = alertaMSN;
    if (!table || !(rolaAlerta || alertaMSN))
        return;
    m_lines.clear();
    m_selected = -1;
    for (int r = 0; r < table->size(); ++r)
        m_lines << line(*table, r);
    if (m_lines.isEmpty())
        return;
    // Milliseconds; zero or less falls back to one minute.
    const int interval = tempoAlerta > 0 ? tempoAlerta : 60000;
    if (alertaMSN) {
        m_timer.setInterval(interval);
        m_timer.start();
    }
    if (rolaAlerta) {
        emit barVisibleChanged(true);
        m_timer.setInterval(interval);
        m_timer.start();
    }
}

void AlertRotation::tick()
{
    if (m_lines.isEmpty())
        return;
    // With three lines the selection goes from -1 to 0, 1, 2 and back to 0.
    m_selected = (m_selected < 0 || m_selected >= int(m_lines.size()) - 1) ? 0 : m_selected + 1;
    if (m_rola) {
        emit barVisibleChanged(true);
        emit barTextChanged(m_lines.last()); // the bar always scrolls the last line
    } else {
        emit barVisibleChanged(false);
    }
    if (m_msn) {
        const QString text = m_lines.at(m_selected);
        if (!m_popup)
            m_popup = new AlertPopup;
        m_popup->showText(text);
        emit popupShown(text);
    }
    // Kept last because it processes events: a slot run from there finds this tick's work
    // finished.
    LiberaMemoria();
}

} // namespace tav::alerts
