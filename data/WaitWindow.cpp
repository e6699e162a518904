#include "data/WaitWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tav {

WaitWindow::WaitWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_label(new QLabel(this))
    , m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("TfrmAtualizando"));
    setModal(false);
    auto *lay = new QVBoxLayout(this);
    m_label->setAlignment(Qt::AlignCenter);
    QFont f = m_label->font();
    f.setBold(true);
    m_label->setFont(f);
    m_label->setMinimumWidth(360);
    lay->addWidget(m_label);
    lay->addWidget(m_progress);
    m_progress->hide();
    setFrameStyle();
}

void WaitWindow::setFrameStyle()
{
    setStyleSheet(QStringLiteral("tav--WaitWindow { border: 1px solid #7a8a99; }"));
}

void WaitWindow::showMessage(const QString &text)
{
    m_label->setText(text);
    if (!isVisible())
        show();
    raise();
    QApplication::processEvents();
}

QString WaitWindow::message() const { return m_label->text(); }

void WaitWindow::setProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_progress->setRange(0, 0);
    } else {
        // Scaled so files over 2 GB still fit an int.
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(qBound(qint64(0), done * 1000 / total, qint64(1000))));
    }
    m_progress->show();
    QApplication::processEvents();
}

void WaitWindow::hideProgress() { m_progress->hide(); }

void WaitWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_cancelled = true;
        if (m_cancelFlag)
            *m_cancelFlag = true;
        emit cancelRequested();
        return; // Escape must not close the window under the running work
    }
    QDialog::keyPressEvent(event);
}

} // namespace tav
