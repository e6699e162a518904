/*
 * Shows live webcam frames in a dialog and turns one of them, or a picture file, into the employee
 * photo. Both sources meet in ResizeBitmap; the reduced image goes to m_result, to the second
 * label and then to store(), which records it through the current data module for the form named
 * in the session. m_camera is the only connection state: it is set once a camera has started and
 * is null otherwise. Showing the window tries to connect, while closing or destroying it lets the
 * camera go.
 */
#include "registries/employees/windows/PhotoCaptureWindow.h"

#include "data/module/DataModule3.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "platform/camera/Camera.h"
#include "platform/camera/ResizeBitmap.h"
#include "registries/employees/PhotoTargets.h"
#include "registries/organisation/windows/WindowParts.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav {

namespace {
// Preview frames and captured frames are both stretched to this size without keeping their
// proportions, so a 640x480 frame becomes 384x467 and the photo is framed as the user saw it.
constexpr int kPreviewWidth = 384;
constexpr int kPreviewHeight = 467;
} // namespace

PhotoCaptureWindow::PhotoCaptureWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm117"));
    setWindowTitle(QStringLiteral("Captura imagem de webcam"));
    auto *v = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("PnPreview"));
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setAlignment(Qt::AlignCenter);
    h->addWidget(m_preview);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFixedSize(297, 376);
    m_image->setFrameShape(QFrame::Box);
    // The label stretches its picture to 297x376 for display only; the image that is recorded
    // keeps the size ResizeBitmap gave it.
    m_image->setScaledContents(true);
    h->addWidget(m_image, 0, Qt::AlignTop);
    v->addLayout(h);
    auto *bar = new QHBoxLayout;
    connect(orgwin::button(QStringLiteral("Capturar para tabela"), "BtnCaptura", this, bar), &QPushButton::clicked, this,
            [this] { captureFrame(); });
    connect(orgwin::button(QStringLiteral("Capturar de arquivo"), "BtnArquivo", this, bar), &QPushButton::clicked, this,
            [this] {
                const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Imagem"), QString(),
                                                                  QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png *.gif)"));
                if (!file.isEmpty())
                    captureFile(file);
            });
    connect(orgwin::button(QStringLiteral("Iniciar WebCam"), "BtnIniciar", this, bar), &QPushButton::clicked, this,
            [this] {
                if (!cameraConnected())
                    connectCamera();
            });
    connect(orgwin::button(QStringLiteral("Desconecta WebCam"), "BtnDesconecta", this, bar), &QPushButton::clicked, this,
            [this] { disconnectCamera(); });
    bar->addStretch();
    connect(orgwin::button(QStringLiteral("Fecha"), "BtnFecha", this, bar), &QPushButton::clicked, this, &QDialog::accept);
    v->addLayout(bar);
}

// Covers a window destroyed without passing through done(). The child labels still exist while
// this body runs, so clearing the preview is valid; after done() the call returns at once.
PhotoCaptureWindow::~PhotoCaptureWindow() { disconnectCamera(); }

bool PhotoCaptureWindow::cameraConnected() const { return m_camera != nullptr; }

void PhotoCaptureWindow::connectCamera()
{
    if (m_camera)
        return; // one camera for the window
    // The camera stays in a local until it has started. A failed start destroys it and leaves
    // m_camera null, so "Iniciar WebCam" can try again.
    auto camera = Camera::create();
    if (!camera->start()) {
        m_preview->setText(QStringLiteral("Sem webcam"));
        warn(camera->errorText().isEmpty() ? QStringLiteral("Nenhuma webcam encontrada neste computador.")
                                           : camera->errorText());
        return;
    }
    m_camera = std::move(camera);
    connect(m_camera.get(), &Camera::frameChanged, this, [this] {
        // The signal only announces a change, so the image is fetched here. A null frame leaves
        // the previous picture on the preview.
        const QImage f = m_camera->frame();
        if (!f.isNull())
            m_preview->setPixmap(QPixmap::fromImage(f.scaled(kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation)));
    });
}

void PhotoCaptureWindow::disconnectCamera()
{
    if (!m_camera)
        return;
    // The camera is stopped before it is destroyed, and destroying the sender also ends the
    // frameChanged connection, whose lambda dereferences m_camera.
    m_camera->stop();
    m_camera.reset();
    m_preview->clear();
}

void PhotoCaptureWindow::captureFrame()
{
    // Without a camera this yields a null image, so a missing camera and a missing frame take the
    // same way out.
    const QImage f = m_camera ? m_camera->frame() : QImage();
    if (f.isNull()) {
        // Nothing from the camera: a good photo is never replaced by an empty one.
        warn(QStringLiteral("Nenhuma imagem da webcam para capturar; nada foi gravado."));
        return;
    }
    const QImage reduced = ResizeBitmap(f.scaled(kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_result = reduced;
    m_image->setPixmap(QPixmap::fromImage(reduced));
    store(reduced);
}

// True means the picture was loaded and reduced. A failure while recording shows its own message
// in store() and does not change the return value.
bool PhotoCaptureWindow::captureFile(const QString &path)
{
    const QImage loaded(path);
    if (loaded.isNull()) {
        error(QStringLiteral("Não foi possível abrir a imagem \"%1\".").arg(path));
        return false;
    }
    m_image->setPixmap(QPixmap::fromImage(loaded));
    const QImage reduced = ResizeBitmap(loaded);
    m_result = reduced;
    m_image->setPixmap(QPixmap::fromImage(reduced));
    store(reduced);
    return true;
}

// The target row follows from session().FormChamador, so the caller must have set it before a
// capture. Only PhotoStore::Failed brings up a message.
void PhotoCaptureWindow::store(const QImage &reduced)
{
    QString err;
    if (employees::storePhoto(dm::DataModule3::current(), session().FormChamador, bitmapData(reduced), &err)
        == employees::PhotoStore::Failed)
        error(err);
}

void PhotoCaptureWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstShow.once()) {
        connectCamera();
    }
}

void PhotoCaptureWindow::done(int r)
{
    // QDialog's accept, reject and close all end in done(), so the camera is released here even
    // when the dialog object lives on.
    disconnectCamera();
    QDialog::done(r);
}

} // namespace tav
