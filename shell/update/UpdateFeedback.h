#pragma once
// How an update shows itself: the wait window, its message and the download progress.
#include <QString>
#include <memory>

namespace tav {

class WaitWindow;

class UpdateFeedback {
public:
    virtual ~UpdateFeedback() = default;
    virtual void show(const QString &message, bool withProgress) = 0;
    // Bytes so far of a download whose size was announced as total (0: unknown).
    virtual void progress(qint64 done, qint64 total) = 0;
    virtual void close() = 0;
    // Escape pressed in the wait window.
    virtual bool cancelled() const { return false; }
};

// The texts under the progress bar: "Porcentagem: 50%" and "Transmitidos: 1,024 KB de 2,048 KB".
struct ProgressTexts {
    QString percent;
    QString transferred;
    qint64 doneKB = 0;
    qint64 totalKB = 0;
};
ProgressTexts progressTexts(qint64 doneBytes, qint64 totalBytes);

// The wait window ("TfrmAtualizando").
class WaitWindowFeedback final : public UpdateFeedback {
public:
    WaitWindowFeedback();
    ~WaitWindowFeedback() override;
    void show(const QString &message, bool withProgress) override;
    void progress(qint64 done, qint64 total) override;
    void close() override;
    bool cancelled() const override { return m_cancel; }
    WaitWindow *window() const { return m_window.get(); }

private:
    std::unique_ptr<WaitWindow> m_window;
    QString m_message;
    bool m_cancel = false;
};

} // namespace tav
