#include "platform/camera/Camera.h"

#ifdef TAVELMOR_HAS_MULTIMEDIA
#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#endif

namespace tav {

namespace {

const QString kNoCamera = QStringLiteral("Nenhuma webcam encontrada neste computador.");

// A function-local static is built on first use, so it does not depend on the initialization order
// of other files.
Camera::Factory &factory()
{
    static Camera::Factory f;
    return f;
}

#ifdef TAVELMOR_HAS_MULTIMEDIA
class QtCamera final : public Camera {
public:
    // Stops first, so calling it again replaces the running capture. It takes the first device
    // listed.
    bool start() override
    {
        stop();
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty()) {
            m_error = kNoCamera;
            return false;
        }
        m_camera = std::make_unique<QCamera>(inputs.first());
        m_session = std::make_unique<QMediaCaptureSession>();
        m_sink = std::make_unique<QVideoSink>();
        m_session->setCamera(m_camera.get());
        m_session->setVideoSink(m_sink.get());
        connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
            // Stored before the signal, so a slot that calls frame() gets the new image.
            m_frame = f.toImage();
            emit frameChanged();
        });
        // Errors that arrive after start has returned are only recorded here; frameChanged is not
        // emitted for them.
        connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
            m_error = text;
        });
        m_camera->start();
        // The camera may not be active yet right after start, so inactivity counts as failure only
        // together with an error.
        if (!m_camera->isActive() && m_camera->error() != QCamera::NoError) {
            m_error = m_camera->errorString();
            stop();
            return false;
        }
        return true;
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
        // The session goes first because it points to the sink and the camera. m_frame is kept, so
        // frame() still returns the last picture after stopping.
        m_session.reset();
        m_sink.reset();
        m_camera.reset();
    }
    bool isActive() const override { return m_camera && m_camera->isActive(); }
    QImage frame() const override { return m_frame; }

private:
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
    QImage m_frame;
};
#else
class QtCamera final : public Camera {
public:
    bool start() override
    {
        m_error = kNoCamera;
        return false;
    }
    void stop() override {}
    bool isActive() const override { return false; }
    QImage frame() const override { return QImage(); }
};
#endif

} // namespace

// The factory is asked on each call, so a change affects only cameras created later. Setting an
// empty one brings QtCamera back.
std::unique_ptr<Camera> Camera::create()
{
    if (factory())
        return factory()();
    return std::make_unique<QtCamera>();
}

void Camera::setFactory(Factory f) { factory() = std::move(f); }

} // namespace tav
