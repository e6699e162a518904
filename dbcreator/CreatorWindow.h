#pragma once
#include <QWidget>
#include "shell/helpers/FirstShow.h"

class QLineEdit;
class QPushButton;

namespace tav {
class IniFile;

// The one window of Dorvimex: connection settings, "Criar" and "Encerrar".
class CreatorWindow : public QWidget {
    Q_OBJECT
public:
    explicit CreatorWindow(QWidget *parent = nullptr);

    // CarregaConfiguracao
    void loadConfiguration();
    // Button2Click
    void create();

    QLineEdit *hostEdit() const { return m_host; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *databaseEdit() const { return m_database; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }

    // Tests shorten the connection limit and point at the server's socket.
    void setConnectLimitMs(int ms) { m_connectLimitMs = ms; }
    void setSocket(const QString &socket) { m_socket = socket; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString iniPath() const;

    QLineEdit *m_host;
    QLineEdit *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_create;
    QPushButton *m_close;
    helpers::FirstShow m_firstShow;
    int m_connectLimitMs = 60000;
    QString m_socket;
};

} // namespace tav
