/*
 * Reads and writes the local settings of the program: connection, skin, update options, term
 * titles and the date of the last migration. The routines that take a path open a ZodiFile of
 * their own, which loads the file at once, and changes stay in memory until save() is called.
 * Blank keys may get a default in that copy, so a reading can end in a write. At start-up
 * leConfiguracao chains readLocalSettings, applyToSession and the skin, and warnNotSaved then
 * relies on the saved and saveError fields of the same LocalSettings.
 */
#include "shell/settings/ZodiSettings.h"

#include "platform/IniFile.h"
#include "platform/Installation.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "shell/session/Session.h"
#include "shell/skins/Skins.h"
#include "shell/update/UpdateSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tav::zodi {

bool isSim(const QString &value) { return value.trimmed().toUpper() == QLatin1String("SIM"); }

QString defaultPath() { return paths::dataFile(QStringLiteral("Zodi.ini")); }

// The object owns m_ini and deletes it in the destructor, which is why the class cannot be copied:
// a second owner would delete it again.
ZodiFile::ZodiFile(QString path) : m_ini(new IniFile(std::move(path))) { m_ini->load(); }
ZodiFile::~ZodiFile() { delete m_ini; }

bool ZodiFile::existed() const { return m_ini->existed(); }

QString ZodiFile::value(const QString &section, const QString &key) const
{
    return m_ini->value(section, key);
}

void ZodiFile::setValue(const QString &section, const QString &key, const QString &value)
{
    m_ini->setValue(section, key, value);
}

void ZodiFile::removeSection(const QString &section) { m_ini->removeSection(section); }

bool ZodiFile::save(QString *error)
{
    // With no pending change the contents are not rewritten, and true then means only that there
    // was nothing to write.
    if (!m_ini->isModified()) {
        // An older file that holds a password is closed to other users as well.
        if (m_ini->existed() && !m_ini->value(kBaseDados, kPassword).isEmpty()) {
            const QFileDevice::Permissions p = QFile::permissions(m_ini->path());
            // The owner's bits and the execute bits are outside this mask and stay as they are.
            // For example 0644 becomes 0600, while a file already at 0600 shares no bit with the
            // mask and is left alone.
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                | QFileDevice::ReadOther | QFileDevice::WriteOther;
            if (p & others)
                QFile::setPermissions(m_ini->path(), p & ~others);
        }
        return true;
    }
    return m_ini->save(true, error);
}

ConnectionSettings connectionDefaults()
{
    // The values go by position, in the field order of ConnectionSettings (database, server, port,
    // user, password). All five are texts, so reordering that struct would mix them up without a
    // compile error.
    return {QStringLiteral("tavelmor"), QStringLiteral("localhost"), QStringLiteral("3306"),
            QStringLiteral("root"), installation::defaultDatabasePassword()};
}

// The other two overloads end up here. The defaults are put into the file in memory only, so the
// caller must save for them to reach the disk.
ConnectionSettings readConnection(IniFile &file, const QString &defaultPassword)
{
    ConnectionSettings s;
    s.database = file.value(kBaseDados, kDataBase);
    s.server = file.value(kBaseDados, kServer);
    s.port = file.value(kBaseDados, kPorta);
    s.user = file.value(kBaseDados, kUserID);
    s.password = file.value(kBaseDados, kPassword);
    // Each entry ties a key to the field of s it fills, so one loop can complete both the result
    // and the file. The pointers lead into the local s and hold only during this call.
    struct Default { const QString &key; QString *value; QString fallback; };
    const Default defaults[] = {
        {kDataBase, &s.database, QStringLiteral("tavelmor")},
        {kServer, &s.server, QStringLiteral("localhost")},
        {kPorta, &s.port, QStringLiteral("3306")},
        {kUserID, &s.user, QStringLiteral("root")},
        {kPassword, &s.password, defaultPassword},
    };
    for (const Default &d : defaults) {
        // Only an empty text is replaced: a port of "3307" is kept and an empty one becomes
        // "3306". The text is not checked to be a number.
        if (d.value->isEmpty()) {
            *d.value = d.fallback;
            file.setValue(kBaseDados, d.key, d.fallback);
        }
    }
    return s;
}

ConnectionSettings readConnection(ZodiFile &file, const QString &defaultPassword)
{
    return readConnection(file.ini(), defaultPassword);
}

ConnectionSettings readConnection(ZodiFile &file)
{
    return readConnection(file, installation::defaultDatabasePassword());
}

// An empty field stored here does not stay empty for long, as the next readConnection fills it
// with its default. Saving is left to the caller.
void writeConnection(IniFile &file, const ConnectionSettings &s)
{
    file.setValue(kBaseDados, kDataBase, s.database);
    file.setValue(kBaseDados, kServer, s.server);
    file.setValue(kBaseDados, kPorta, s.port);
    file.setValue(kBaseDados, kUserID, s.user);
    file.setValue(kBaseDados, kPassword, s.password);
}

void writeConnection(ZodiFile &file, const ConnectionSettings &s) { writeConnection(file.ini(), s); }

// Everything works on one ZodiFile and ends in a single save, so several blank keys cost one
// write. The call can wait for the user when it has to ask about updates.
LocalSettings readLocalSettings(const QString &path)
{
    LocalSettings s;
    ZodiFile file(path);
    s.skin = file.value(kSkin, kSkin);
    s.caminho = file.value(kAtualizado, kCaminho);
    s.acessaFTP = file.value(kAtualizado, kAcessaFTP);
    s.biometrico = file.value(kLeitor, kBiometrico);
    s.backup = file.value(kBaseDados, kBackup);
    s.telaEmbutida = file.value(kSkin, kTelaEmbutida);
    // Trimmed so that a value of spaces alone counts as no folder.
    s.exportFolder = file.value(kPlanilha, kPasta).trimmed();

    if (s.biometrico.isEmpty()) {
        s.biometrico = QStringLiteral("não");
        file.setValue(kLeitor, kBiometrico, s.biometrico);
    }
    if (s.backup.isEmpty()) {
        s.backup = QStringLiteral("Não");
        file.setValue(kBaseDados, kBackup, s.backup);
    }
    if (s.acessaFTP.isEmpty()) {
        const Prompt::Button b = Prompt::current().question(
            QStringLiteral("Deseja receber atualizações automaticamente?"),
            Prompt::Yes | Prompt::No, Prompt::Yes, QString());
        // Closing the question any other way leaves the key blank: it comes again.
        if (b == Prompt::Yes)
            file.setValue(kAtualizado, kAcessaFTP, QStringLiteral("sim"));
        else if (b == Prompt::No)
            file.setValue(kAtualizado, kAcessaFTP, QStringLiteral("não"));
        // Read back instead of set from the button, so the field matches the file in all three
        // outcomes: "sim", "não" or still blank.
        s.acessaFTP = file.value(kAtualizado, kAcessaFTP);
    }
    // Uses the same open file, so connection defaults filled in here go out with the save below.
    s.connection = readConnection(file);
    if (s.telaEmbutida.isEmpty()) {
        s.telaEmbutida = QStringLiteral("Sim");
        file.setValue(kSkin, kTelaEmbutida, s.telaEmbutida);
    }
    // A file that cannot be written (read-only, full disk) still gives its values.
    s.saved = file.save(&s.saveError);
    if (s.saved) {
        // Nothing needed writing now, but the next change would be lost as well.
        const QByteArray p = QFile::encodeName(path);
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        // A missing file is no obstacle, as only an existing one is tested. The folder needs write
        // and search permission because a file replaced atomically is normally created beside the
        // old one and renamed over it.
        if ((QFileInfo::exists(path) && ::access(p.constData(), W_OK) != 0)
            || ::access(folder.constData(), W_OK | X_OK) != 0) {
            s.saved = false;
            // errno still belongs to the access() that failed, since the condition stops at the
            // first failure. A call added before this line could overwrite it.
            s.saveError = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    return s;
}

// The fields caminho, acessaFTP, saved and saveError are not copied to the session, so a caller
// who needs them must keep the LocalSettings.
void applyToSession(const LocalSettings &s, Session &session, const QString &path)
{
    session.BaseDados = s.connection.database;
    session.ServidorBanco = s.connection.server;
    session.PortaBanco = s.connection.port;
    session.UsuarioBanco = s.connection.user;
    session.SenhaBanco = s.connection.password;
    session.BackupAutomatico = s.backup;
    session.TelaEmbutida = s.telaEmbutida;
    session.LeitorBiometrico = s.biometrico;
    session.NomeSkin = s.skin;
    session.CaminhoIni = path;
    sheet::setExportFolder(s.exportFolder); // blank goes back to the documents folder
}

bool warnNotSaved(const LocalSettings &s, const QString &path)
{
    static bool warned = false;
    if (s.saved || warned)
        return false;
    // Set before the message is shown, so a call that comes while it is on screen does not raise a
    // second one.
    warned = true;
    QString text = QStringLiteral("As configurações não foram salvas: o arquivo \"%1\" não pode ser gravado.")
                       .arg(QDir::toNativeSeparators(path));
    if (!s.saveError.isEmpty())
        text += QStringLiteral("\n") + s.saveError;
    tav::warn(text);
    return true;
}

// A failed save shows only in the returned value, which the caller can hand to warnNotSaved. The
// session and the skin are set in either case.
LocalSettings leConfiguracao(Session &session, const QString &path)
{
    LocalSettings s = readLocalSettings(path);
    applyToSession(s, session, path);
    skins::apply(s.skin);
    return s;
}

namespace {
// The titles hold accented letters and are decoded as UTF-8, while the keys are plain ASCII and
// are read as Latin-1.
struct TitleDefault { const char *key; const char *title; };
const TitleDefault kTitles[] = {
    {"RespEPI", "TERMO DE RESPONSABILIDADE - EPI"},
    {"DevEPI", "TERMO DE DEVOLUÇÃO - EPI"},
    {"RespFER", "TERMO DE RESPONSABILIDADE - FERRAMENTA"},
    {"DevFER", "TERMO DE DEVOLUÇÃO - FERRAMENTA"},
    {"RespDIV", "TERMO DE RESPONSABILIDADE - ITENS DIVERSOS"},
    {"DespDIV", "TERMO DE DEVOLUÇÃO - ITENS DIVERSOS"},
    {"RespEPI_E", "TERMO DE RESPONSABILIDADE DE EMPRÉSTIMO - EPI"},
    {"DevEPI_E", "TERMO DE DEVOLUÇÃO DE EMPRÉSTIMO - EPI"},
    {"RespFER_E", "TERMO DE RESPONSABILIDADE DE EMPRÉSTIMO - FERRAMENTA"},
    {"DevFER_E", "TERMO DE DEVOLUÇÃO DE EMPRÉSTIMO - FERRAMENTA"},
    {"RespDIV_E", "TERMO DE RESPONSABILIDADE DE EMPRÉSTIMO - ITENS DIVERSOS"},
    {"DevDIV_E", "TERMO DE DEVOLUÇÃO DE EMPRÉSTIMO - ITENS DIVERSOS"},
    {"RouboEPI", "TERMO DE ROUBO - EPI"},
    {"RouboFER", "TERMO DE ROUBO - FERRAMENTA"},
    {"RouboDIV", "TERMO DE ROUBO - ITENS DIVERSOS"},
};
} // namespace

const QStringList &termTitleKeys()
{
    // Built on the first call, in the order of kTitles, and kept until the program ends, so the
    // returned reference stays valid.
    static const QStringList keys = [] {
        QStringList k;
        for (const TitleDefault &t : kTitles)
            k << QString::fromLatin1(t.key);
        return k;
    }();
    return keys;
}

// The case of the key does not matter: "respepi" finds "RespEPI". A key outside the table gives an
// empty text, which termTitle takes as a sign to write nothing.
QString termTitleDefault(const QString &key)
{
    for (const TitleDefault &t : kTitles)
        if (key.compare(QLatin1String(t.key), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.title);
    return QString();
}

QString termTitle(const QString &key, const QString &path)
{
    ZodiFile file(path);
    QString v = file.value(kTitulo, key);
    if (v.isEmpty()) {
        v = termTitleDefault(key);
        if (!v.isEmpty()) {
            file.setValue(kTitulo, key, v);
            // The result is not looked at: when the file cannot be written the default is still
            // returned, and the next call tries to store it again.
            file.save();
        }
    }
    return v;
}

// Storing an empty title for a key of the table brings its default back, because termTitle refills
// a blank key at the next reading.
void setTermTitle(const QString &key, const QString &value, const QString &path)
{
    ZodiFile file(path);
    file.setValue(kTitulo, key, value);
    file.save();
}

// The text comes back as stored, unparsed, and is empty when no date was written yet.
QString migrationDate(const QString &path)
{
    ZodiFile file(path);
    return file.value(kAtualizado, kData);
}

void setMigrationDate(const QString &date, const QString &path)
{
    ZodiFile file(path);
    file.setValue(kAtualizado, kData, date);
    file.save(); // errors writing the date are ignored
}

// Blank keys stay blank here and nothing is saved. The host may still carry ":port", which only
// updateSettings splits off.
UpdateServerSettings readUpdateServer(const QString &path)
{
    ZodiFile file(path);
    UpdateServerSettings u;
    u.host = file.value(kAtualizado, kServidorAtualizacao);
    u.user = file.value(kAtualizado, kUsuarioAtualizacao);
    u.password = file.value(kAtualizado, kSenhaAtualizacao);
    u.remoteFolder = file.value(kAtualizado, kPastaAtualizacao);
    u.publicKey = file.value(kAtualizado, kChaveAssinaturaAtualizacao);
    return u;
}

UpdateSettings updateSettings(const QString &path)
{
    ZodiFile file(path);
    UpdateSettings u;
    u.programFolder = paths::installDir();
    u.networkFolder = file.value(kAtualizado, kCaminho);
    u.automatic = isSim(file.value(kAtualizado, kAcessaFTP));
    u.biometric = isSim(file.value(kLeitor, kBiometrico));
    QString host = file.value(kAtualizado, kServidorAtualizacao).trimmed();
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    // "host:2121" has its single colon at 4, so the port becomes 2121 and the host "host".
    // "host:99999" is out of range and stays whole, "::1" has two colons, and ":2121" would leave
    // no host. Without a split, ftpPort keeps the value UpdateSettings starts with.
    if (colon > 0 && host.count(QLatin1Char(':')) == 1) { // not a bare IPv6 address
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port <= 65535) {
            u.ftpPort = port;
            host.truncate(colon);
        }
    }
    u.ftpHost = host;
    u.ftpUser = file.value(kAtualizado, kUsuarioAtualizacao);
    u.ftpPassword = file.value(kAtualizado, kSenhaAtualizacao);
    u.ftpFolder = file.value(kAtualizado, kPastaAtualizacao);
    u.publicKeyBase64 = file.value(kAtualizado, kChaveAssinaturaAtualizacao);
    return u;
}

} // namespace tav::zodi
