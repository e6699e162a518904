#pragma once
// The small "Aguarde…" window shown around long work (TfrmAtualizando). Escape asks to
// cancel. One is open at a time, reachable through current() (frmAtualizando).
#include <QDialog>

class QLabel;
class QProgressBar;

namespace tav {

class WaitWindow : public QDialog {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget *parent = nullptr);
    ~WaitWindow() override;

    // The window that is open, or nullptr.
    static WaitWindow *current();

    // MostraMensagem: sets the text (a carriage return or a line feed starts a new
    // line), shows the window and lets it paint before the caller goes on.
    void showMessage(const QString &text);
    QString message() const;
    // The second and third lines (Label2, Label3), empty unless a task fills them.
    void setLines(const QString &line2, const QString &line3);
    QString line2() const;
    QString line3() const;

    // Progress bar, hidden until a total is given (downloads).
    void setProgress(qint64 done, qint64 total);
    void hideProgress();
    bool progressShown() const;
    QProgressBar *progressBar() const { return m_progress; }

    // Escape sets *flag (CancelaProcesso) when one is given.
    void setCancelFlag(bool *flag) { m_cancelFlag = flag; }
    bool wasCancelled() const { return m_cancelled; }

signals:
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setFrameStyle();

    QLabel *m_image;
    QLabel *m_label;
    QLabel *m_label2;
    QLabel *m_label3;
    QProgressBar *m_progress;
    bool *m_cancelFlag = nullptr;
    bool m_cancelled = false;
};

} // namespace tav
