#pragma once
// The second-instance rule: the first instance of the program listens on a local
// socket; a later one starts normally and, when it ends, tells the first to bring
// its window to the front.
#include <QObject>
#include <QString>

class QLocalServer;

namespace tav {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket's name; per user by default.
    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another instance was running when this one started.
    bool otherInstanceFound() const { return m_other; }
    // Called by the later instance as it ends: the first one raises its window.
    bool notifyFirst(int timeoutMs = 1000) const;

    static QString defaultName();

signals:
    // In the first instance: a later one ended.
    void raiseRequested();

private:
    QString m_name;
    bool m_other = false;
    QLocalServer *m_server = nullptr;
};

} // namespace tav
