#pragma once
// The webcam: a preview of frames and the last one taken. On Qt Multimedia; a
// machine without a camera (or without a backend) gets a camera that never starts,
// and tests install a factory of their own.
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tav {

class Camera : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Camera() override = default;

    // Connects the first camera and starts the preview; false (errorText) when there
    // is none or it cannot start.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The newest frame of the preview; null before the first one arrives.
    virtual QImage frame() const = 0;
    virtual QString errorText() const { return m_error; }

    // A new camera: the installed factory's, else the Qt Multimedia one.
    static std::unique_ptr<Camera> create();
    using Factory = std::function<std::unique_ptr<Camera>()>;
    static void setFactory(Factory f); // empty: back to Qt Multimedia

signals:
    void frameChanged();

protected:
    QString m_error;
};

} // namespace tav
