#pragma once
// "Captura imagem de webcam" (TForm117): the webcam's preview, a frame or a picture
// file reduced to the stored photo, and the photo written into the current row of
// the caller named by FormChamador.
#include <QDialog>
#include <QImage>
#include <memory>
#include "shell/helpers/FirstShow.h"

class QLabel;

namespace tav {
class Camera;

class PhotoCaptureWindow : public QDialog {
    Q_OBJECT
public:
    explicit PhotoCaptureWindow(QWidget *parent = nullptr);
    ~PhotoCaptureWindow() override;

    void connectCamera();    // showing the window, "Iniciar WebCam"
    void disconnectCamera(); // "Desconecta WebCam", closing
    void captureFrame();     // "Capturar para tabela"
    bool captureFile(const QString &path); // "Capturar de arquivo" once a file is chosen
    bool cameraConnected() const;
    QImage result() const { return m_result; } // the last reduced picture
    QLabel *preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void store(const QImage &reduced);

    std::unique_ptr<Camera> m_camera;
    QLabel *m_preview = nullptr;
    QLabel *m_image = nullptr;
    QImage m_result;
    helpers::FirstShow m_firstShow;
};

} // namespace tav
