/*
 * Shows a form for a database server's connection data and, on request, creates the database and
 * its tables with them. On first show the fields are filled from the INI file and the skin is
 * applied. Pressing the create button writes the fields back to that file, then runs the creation
 * under a wait window and reports the outcome. Both paths use the same file and settings
 * structure.
 */
#include "dbcreator/CreatorWindow.h"

#include "data/WaitWindow.h"
#include "dbcreator/DbCreator.h"
#include "platform/IniFile.h"
#include "platform/Installation.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/skins/Skins.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav {

// The host and port texts are placeholders until the first show, when loadConfiguration overwrites
// them with the stored settings.
CreatorWindow::CreatorWindow(QWidget *parent)
    : QWidget(parent)
    , m_host(new QLineEdit(QStringLiteral("localhost"), this))
    , m_port(new QLineEdit(QStringLiteral("3306"), this))
    , m_database(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_create(new QPushButton(QStringLiteral("Criar"), this))
    , m_close(new QPushButton(QStringLiteral("Encerrar"), this))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Criar base de dados e tabelas"));
    m_host->setObjectName(QStringLiteral("Edit1"));
    m_port->setObjectName(QStringLiteral("Edit5"));
    m_database->setObjectName(QStringLiteral("Edit2"));
    m_user->setObjectName(QStringLiteral("Edit3"));
    m_password->setObjectName(QStringLiteral("Edit4"));
    m_password->setEchoMode(QLineEdit::Password);
    m_create->setObjectName(QStringLiteral("Button2"));
    m_close->setObjectName(QStringLiteral("Button1"));

    auto *header = new QLabel(QStringLiteral("CRIAÇÃO DE BANCO DE DADOS E TABELAS"), this);
    header->setObjectName(QStringLiteral("sPanel1"));
    header->setAlignment(Qt::AlignCenter);
    QFont f = header->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    header->setFont(f);
    header->setMinimumHeight(40);
    // The selector matches the object name set above, so renaming the label would drop this style.
    header->setStyleSheet(QStringLiteral("QLabel#sPanel1 { background: #dfe6ee; border: 1px solid #9aa9b8; }"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Host:"), m_host);
    form->addRow(QStringLiteral("Porta"), m_port);
    form->addRow(QStringLiteral("BD"), m_database);
    form->addRow(QStringLiteral("Usuário"), m_user);
    form->addRow(QStringLiteral("Senha"), m_password);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_create);
    buttons->addWidget(m_close);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(header);
    lay->addLayout(form);
    lay->addLayout(buttons);
    setMinimumWidth(420);

    // Each call links one pair, so the chain has to follow the visual order from the host down to
    // the close button.
    setTabOrder(m_host, m_port);
    setTabOrder(m_port, m_database);
    setTabOrder(m_database, m_user);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_create);
    setTabOrder(m_create, m_close);

    connect(m_create, &QPushButton::clicked, this, &CreatorWindow::create);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

QString CreatorWindow::iniPath() const { return paths::dataFile(QStringLiteral("Zodi.ini")); }

void CreatorWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading once keeps values the user typed when the window is hidden and shown again.
    if (m_firstShow.once()) {
        loadConfiguration();
    }
}

void CreatorWindow::loadConfiguration()
{
    IniFile ini(iniPath());
    ini.load();
    creator::Settings s = creator::loadSettings(ini, installation::defaultDatabasePassword());
    // Loading the settings can change the INI contents; the file is written only when that
    // happened.
    if (ini.isModified())
        ini.save(true);
    m_host->setText(s.host);
    m_port->setText(s.port);
    m_database->setText(s.database);
    m_user->setText(s.user);
    m_password->setText(s.password);

    // The skin is only read here, never written.
    skins::apply(ini.value(zodi::kSkin, zodi::kSkin));
}

void CreatorWindow::create()
{
    creator::Settings s;
    s.database = m_database->text();
    s.host = m_host->text();
    s.port = m_port->text();
    s.user = m_user->text();
    s.password = m_password->text();
    IniFile ini(iniPath());
    // The file is read again before the form's values go in, so its other entries are kept on
    // saving.
    ini.load();
    creator::storeSettings(ini, s);
    QString saveError;
    // A failed save only warns; the creation still goes ahead with the values from the form.
    if (!ini.save(true, &saveError))
        warn(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(ini.path(), saveError));

    WaitWindow wait(this);
    creator::Options o;
    o.scriptsDir = paths::installDir();
    o.connectLimitMs = m_connectLimitMs;
    o.socket = m_socket;
    // The callback holds a reference to the local wait window, so it must not be called after this
    // method returns.
    o.waitMessage = [&wait](const QString &t) { wait.showMessage(t); };
    // Stays disabled while the work runs, so a second click cannot start another creation if
    // events are processed meanwhile.
    m_create->setEnabled(false);
    const creator::Result r = creator::createDatabaseAndTables(s, o);
    m_create->setEnabled(true);
    // Hidden before the result appears, so the wait window does not stand beside the message box.
    wait.hide();

    switch (r.status) {
    case creator::Result::Created:
        info(r.message());
        break;
    // This outcome also closes the window after its message; other failures leave it open so the
    // user can correct the fields and try again.
    case creator::Result::TooSlow:
        error(r.message());
        close();
        break;
    default:
        error(r.message());
        break;
    }
}

} // namespace tav
