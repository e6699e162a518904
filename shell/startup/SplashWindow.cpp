/*
 * Builds a frameless, fixed-size window from stacked labels and a progress bar, and centres it on
 * the primary screen. setPanelText changes the bottom line while the program is starting.
 */
#include "shell/startup/SplashWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace tav {

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TForm54"));
    setFixedSize(404, 366);
    setStyleSheet(QStringLiteral("QWidget#TForm54 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                 " stop:0 #1f4e79, stop:1 #5b8fc7); }"));
    auto *picture = new QLabel;
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(128, 128));
    auto *title = new QLabel(QStringLiteral("Tavelmor"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 30pt; font-weight: bold; background: transparent;"));
    auto *bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    m_panel = new QLabel;
    m_panel->setObjectName(QStringLiteral("sPanel1"));
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setStyleSheet(QStringLiteral("background: #e8eef5; color: #1f4e79; padding: 4px;"));
    auto *lay = new QVBoxLayout(this);
    lay->addStretch();
    lay->addWidget(picture);
    lay->addWidget(title);
    lay->addStretch();
    lay->addWidget(bar);
    lay->addWidget(m_panel);
    // The centre offset is subtracted to get the top left corner. On an available area of 1920 by
    // 1040 at 0,0 the centre is 959,519; less 201,182 the window goes to 758,337.
    if (QScreen *s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void SplashWindow::setPanelText(const QString &text)
{
    m_panel->setText(text);
    // Paints immediately, because start-up work may keep the event loop from delivering an
    // ordinary update.
    repaint();
}

QString SplashWindow::panelText() const
{
    return m_panel->text();
}

} // namespace tav
