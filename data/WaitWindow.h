#pragma once
// The small "Aguarde…" window shown around long work. Escape asks to cancel.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace tav {

class WaitWindow : public QDialog {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget *parent = nullptr);

    // MostraMensagem: sets the text, shows the window and lets it paint once.
    void showMessage(const QString &text);
    QString message() const;

    // Progress bar, hidden until a total is given (downloads).
    void setProgress(qint64 done, qint64 total);
    void hideProgress();

    // Escape sets *flag (CancelaProcesso) when one is given.
    void setCancelFlag(bool *flag) { m_cancelFlag = flag; }
    bool wasCancelled() const { return m_cancelled; }

signals:
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setFrameStyle();

    QLabel *m_label;
    QProgressBar *m_progress;
    bool *m_cancelFlag = nullptr;
    bool m_cancelled = false;
};

} // namespace tav
