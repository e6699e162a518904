/*
 * Replaces the installed program, and the biometric reader program when that is enabled, with a
 * newer one from a network folder or an FTP server. Both ways work in a temporary folder inside
 * the program folder, check signature and version, and end in putInPlace(), which renames the new
 * file over the installed one. The FTP calls depend on their order: connection, version file,
 * download, installation. Between them m_announced carries the version the server named and m_work
 * holds the downloaded archive. Messages go through say(), which also records them in m_messages.
 */
#include "shell/update/Updater.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/archive/ZipArchive.h"
#include "platform/signing/Signature.h"
#include "platform/version/VersionInfo.h"
#include "shell/update/UpdateFeedback.h"
#include "shell/update/VersionCompare.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tav {

using update::isNewer;

// What differs between the two programs, so that one code path serves both; kind() supplies the
// values.
struct Updater::Kind {
    // The program's slot in m_announced.
    int index;
    QString program;
    // Name under which the replaced program stays in the program folder after an installation over
    // FTP.
    QString kept;
    QString archive;
    QString section;
    // When true the version is read from inside the new file; when false putInPlace() records it
    // separately after the rename.
    bool ours; // carries our version block
    QString waitMessage;
    QString downloadError;
};

namespace {

const QString kFileVersion = QStringLiteral("FileVersion");

// To be called right after the failing system call, since a later library call may change errno.
QString sysError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// rename() replaces an existing target in one step, so the name refers to either the old file or
// the new one, not to a half-written one. It works only within one file system, which is why the
// work folder lies inside the program folder.
bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = sysError();
    return false;
}

} // namespace

namespace update {
namespace {
// A static inside the function is built on first use, so a handler can be set whatever the order
// in which global objects are initialised.
std::function<void()> &settingsSavedHandler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void setSettingsSavedHandler(std::function<void()> handler) { settingsSavedHandler() = std::move(handler); }

void settingsSaved()
{
    // h is a copy, so a handler that sets another handler does not destroy the function that is
    // still running. With no handler set nothing happens.
    if (const auto h = settingsSavedHandler())
        h();
}
} // namespace update

Updater::Updater(UpdateSettings settings, UpdateFeedback *feedback)
    : m_settings(std::move(settings))
    , m_feedback(feedback)
{
}

Updater::~Updater() = default;

const Updater::Kind &Updater::kind(Program p) const
{
    // Built once and kept until the program ends, so callers may hold the returned reference.
    static const Kind main{0, QString::fromLatin1(update::kMainProgram), QString::fromLatin1(update::kMainKept),
                           QString::fromLatin1(update::kMainArchive), QStringLiteral("VersaoFTP"), true,
                           QStringLiteral("Aguarde, existe uma versão mais recente. O sistema será atualizado!"),
                           QStringLiteral("Erro ao baixar a atualização: ")};
    static const Kind bio{1, QString::fromLatin1(update::kBioProgram), QString::fromLatin1(update::kBioKept),
                          QString::fromLatin1(update::kBioArchive), QStringLiteral("VersaoFTPBio"), false,
                          QStringLiteral("Aguarde, existe uma versão mais recente do aplicativo de Skelvano. "
                                         "O sistema será atualizado!"),
                          QStringLiteral("Erro ao baixar a atualização (Skelvano): ")};
    return p == Program::Main ? main : bio;
}

QString Updater::programFolder() const
{
    return m_settings.programFolder.isEmpty() ? paths::installDir()
                                              : QDir(m_settings.programFolder).absolutePath();
}

QString Updater::programPath(Program p) const
{
    return QDir(programFolder()).filePath(kind(p).program);
}

QString Updater::installedVersion(Program p) const
{
    return version::LeVersaoArquivo(programPath(p), kFileVersion);
}

void Updater::say(const QString &text, bool isError)
{
    m_messages << text;
    if (isError)
        tav::error(text);
    else
        tav::info(text);
}

// Says why a key cannot be used and returns false. fromNetwork(), download() and install() ask it
// before their costly steps, so a missing key is reported before anything is copied, fetched or
// unpacked.
bool Updater::checkKey()
{
    if (m_settings.publicKeyBase64.trimmed().isEmpty()) {
        say(QStringLiteral("A atualização foi recusada: não há chave pública de atualização configurada."));
        return false;
    }
    // An Ed25519 public key is 32 bytes long; text that does not decode to that length counts as
    // invalid.
    if (signing::decodeKey(m_settings.publicKeyBase64, 32).isEmpty()) {
        say(QStringLiteral("A atualização foi recusada: a chave pública de atualização configurada é inválida."));
        return false;
    }
    return true;
}

// file is the copy in the work folder; shownName is the name put in the message, because the user
// would not recognise the temporary path.
bool Updater::verifySignature(const QString &file, const QString &shownName)
{
    switch (signing::verifyFile(file, m_settings.publicKeyBase64)) {
    case signing::Check::Valid:
        return true;
    case signing::Check::NoKey:
    case signing::Check::BadKey:
        return checkKey();
    case signing::Check::MissingSignature:
        say(QStringLiteral("A atualização foi recusada: \"%1\" não tem assinatura.").arg(shownName));
        return false;
    case signing::Check::BadSignature:
        say(QStringLiteral("A atualização foi recusada: a assinatura de \"%1\" não confere.").arg(shownName));
        return false;
    case signing::Check::Unreadable:
        say(QStringLiteral("A atualização foi recusada: não foi possível ler \"%1\".").arg(shownName));
        return false;
    }
    // Reached only by a value outside the cases above, which counts as a refusal.
    return false;
}

bool Updater::openWorkDir()
{
    // Work folders left by an update that was killed halfway.
    const QDir folder(programFolder());
    for (const QFileInfo &fi : folder.entryInfoList({QStringLiteral(".atualizacao-*")},
                                                    QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // 3600 seconds: a folder changed within the last hour stays, since an update still running
        // in another process may be using it.
        if (fi.lastModified().secsTo(QDateTime::currentDateTime()) > 3600)
            QDir(fi.absoluteFilePath()).removeRecursively();
    }
    // In the program folder itself, so the new program arrives by a rename on the same disk.
    m_work = std::make_unique<QTemporaryDir>(QDir(programFolder()).filePath(QStringLiteral(".atualizacao-XXXXXX")));
    // Not valid when the folder could not be created, which here serves as the test for write
    // access to the program folder. On success m_work owns the folder, and resetting it deletes
    // the folder with its contents.
    if (!m_work->isValid()) {
        m_work.reset();
        say(QStringLiteral("Não foi possível atualizar: a pasta do programa \"%1\" não permite gravação. "
                           "O programa continua na versão instalada.").arg(programFolder()));
        return false;
    }
    return true;
}

// Last step of both ways. The result tells whether the new program is in place: a version that
// could not be recorded gives a message but still returns true, because the rename has already
// happened.
bool Updater::putInPlace(Program p, const QString &newFile, const QString &version, bool keepPrevious)
{
    const Kind &k = kind(p);
    const QString target = programPath(p);
    QFile nf(newFile);
    // A copied or unpacked file may lack the execute bit. The permissions go along with the
    // rename, so they are set before it and the program can be started as soon as it has its final
    // name.
    nf.setPermissions(nf.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                      | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                      | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (keepPrevious && QFileInfo(target).isFile()) {
        const QString kept = QDir(programFolder()).filePath(k.kept);
        // link() fails when the name exists, and QFile::copy() does not overwrite, so the older
        // kept program has to go first.
        QFile::remove(kept);
        // The hard link gives the current file a second name without copying it; the rename below
        // then moves only the program's own name to the new file. The copy serves file systems
        // without hard links.
        if (::link(QFile::encodeName(target).constData(), QFile::encodeName(kept).constData()) != 0)
            QFile::copy(target, kept); // the copy of the previous program is a courtesy
    }
    QString err;
    if (!renameOver(newFile, target, &err)) {
        say(QStringLiteral("Não foi possível instalar \"%1\": %2. O programa continua na versão instalada.")
                .arg(target, err));
        return false;
    }
    if (!k.ours && !version::writeRecordedVersion(target, version, &err)) {
        say(QStringLiteral("O programa \"%1\" foi instalado, mas não foi possível gravar a sua versão: %2")
                .arg(target, err));
    }
    return true;
}

// --- network folder ------------------------------------------------------------------

Updater::NetworkOutcome Updater::checkNetworkFolder(bool askBeforeClosing)
{
    if (m_settings.networkFolder.trimmed().isEmpty())
        return NetworkOutcome::NoUpdate;
    // The main program comes first. Once one is installed the loop ends, so a call replaces at
    // most one program and the biometric one waits for a later call.
    QList<Program> programs{Program::Main};
    if (m_settings.biometric)
        programs << Program::Biometric;
    for (Program p : programs) {
        const QString remote = QDir(m_settings.networkFolder).filePath(kind(p).program);
        const QString remoteVersion = version::LeVersaoArquivo(remote, kFileVersion);
        if (!isNewer(remoteVersion, installedVersion(p)))
            continue;
        // Asked only after a newer version was found. A refusal ends the whole check, so the
        // biometric program is not offered after the main one was declined.
        if (askBeforeClosing
            && !tav::ask(QStringLiteral("Existe uma versão mais recente do programa na pasta de atualização. "
                                        "Para instalá-la o sistema será fechado; salve o seu trabalho antes. "
                                        "Deseja atualizar e fechar o sistema agora?"))) {
            return NetworkOutcome::Declined;
        }
        if (m_feedback)
            m_feedback->show(QStringLiteral("Aguarde, atualizando executável..."), false);
        const bool ok = p == Program::Main ? AtualizaPelaRede() : AtualizaBiometriaPelaRede();
        if (m_feedback)
            m_feedback->close();
        // A failed installation does not end the check: the loop goes on to the next program, and
        // the result is NoUpdate if none gets installed.
        if (ok)
            return NetworkOutcome::Installed;
    }
    return NetworkOutcome::NoUpdate;
}

bool Updater::AtualizaPelaRede() { return fromNetwork(Program::Main); }
bool Updater::AtualizaBiometriaPelaRede() { return fromNetwork(Program::Biometric); }

// Copies the program and its signature into the work folder, checks the copy and installs that
// same copy. Each failure after the folder is opened also removes it.
bool Updater::fromNetwork(Program p)
{
    const Kind &k = kind(p);
    const QString src = QDir(m_settings.networkFolder).filePath(k.program);
    // A missing file is not reported: the folder simply offers nothing for this program.
    if (!QFileInfo(src).isFile())
        return false;
    if (!checkKey() || !openWorkDir())
        return false;
    // Everything is checked on our own copy, so the folder cannot change it underneath.
    const QString copy = QDir(m_work->path()).filePath(k.program);
    if (!QFile::copy(src, copy)) {
        say(QStringLiteral("Não foi possível copiar \"%1\". O programa continua na versão instalada.").arg(src));
        m_work.reset();
        return false;
    }
    // A signature that is missing or cannot be copied is not handled here; verifySignature() finds
    // the copy without one and gives the message.
    if (QFileInfo(signing::signatureFileFor(src)).isFile())
        QFile::copy(signing::signatureFileFor(src), signing::signatureFileFor(copy));
    bool ok = verifySignature(copy, src);
    QString ver;
    if (ok) {
        ver = k.ours ? version::embeddedValue(copy, kFileVersion) : version::LeVersaoArquivo(src, kFileVersion);
        // Compared again although checkNetworkFolder() did so: this method can be called without
        // it, and the file in the folder may have changed since. An equal version is refused as
        // well.
        if (!isNewer(ver, installedVersion(p))) {
            say(QStringLiteral("A atualização foi recusada: a versão \"%1\" de \"%2\" não é mais recente que a "
                               "instalada (%3).").arg(ver, src, installedVersion(p)));
            ok = false;
        }
    }
    // With false no previous program is kept, unlike the installation over FTP.
    if (ok)
        ok = putInPlace(p, copy, ver, false);
    // Only now, since the copy lives in the work folder until putInPlace() has renamed it.
    m_work.reset();
    return ok;
}

// --- FTP -----------------------------------------------------------------------------

bool Updater::ConectadoInternet() const
{
    // A function set in m_connectivity answers instead of the system.
    if (m_connectivity)
        return m_connectivity();
    // instance() stays null until a backend has been loaded, so the loading is tried once more on
    // later calls if it failed.
    if (!QNetworkInformation::instance()) {
        if (!QNetworkInformation::loadDefaultBackend())
            QNetworkInformation::loadBackendByName(QStringLiteral("glib"));
    }
    const QNetworkInformation *ni = QNetworkInformation::instance();
    // No backend, or a state it cannot tell: the FTP connection is the real test.
    if (!ni || !ni->supports(QNetworkInformation::Feature::Reachability))
        return true;
    // Only a clear "disconnected" stops the update. A local network or an unknown state passes, as
    // the server may still be reachable.
    return ni->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool Updater::ConectaServidorAtualizacao()
{
    ftp::Account a;
    a.host = m_settings.ftpHost.trimmed();
    a.port = m_settings.ftpPort;
    // "host:port" in the host setting names another port
    const int colon = a.host.lastIndexOf(QLatin1Char(':'));
    // Exactly one colon, and not at the start: "servidor:2121" gives host "servidor" and port
    // 2121. An IPv6 address has several colons and stays whole. With "servidor:0" or
    // "servidor:abc" the port is rejected, so the text remains the host and the configured port
    // applies.
    if (colon > 0 && a.host.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const int port = a.host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            a.port = port;
            a.host = a.host.left(colon);
        }
    }
    a.user = m_settings.ftpUser;
    a.password = m_settings.ftpPassword;
    a.folder = m_settings.ftpFolder;
    a.connectTimeoutSec = m_settings.timeoutSec;
    // A transfer under way may pause twice as long as a connection may take: with the default of
    // 15 seconds, 30.
    a.stallTimeoutSec = 2 * m_settings.timeoutSec;
    m_ftp.setAccount(a);
    if (!m_ftp.connectToServer()) {
        say(QStringLiteral("Erro ao acessar o servidor de atualização: ") + m_ftp.errorText());
        return false;
    }
    return true;
}

std::optional<QString> Updater::VersaoServidor() { return serverVersion(Program::Main); }
std::optional<QString> Updater::VersaoServidorBiometria() { return serverVersion(Program::Biometric); }

// Fetches the version file through the open connection and returns the version announced for p.
// Without a usable version it shows a message and returns nullopt, so callers need not report it
// again.
std::optional<QString> Updater::serverVersion(Program p)
{
    const Kind &k = kind(p);
    const QString name = QString::fromLatin1(update::kVersionFile);
    QTemporaryDir tmp;
    const QString local = tmp.isValid() ? QDir(tmp.path()).filePath(name) : QString();
    if (local.isEmpty() || !m_ftp.download(name, local)) {
        say(QStringLiteral("Erro ao baixar o arquivo de versão do servidor: ")
            + (local.isEmpty() ? QStringLiteral("pasta temporária indisponível") : m_ftp.errorText()));
        return std::nullopt;
    }
    // The last copy stays in the program folder, when it can be written.
    const QString kept = QDir(programFolder()).filePath(name);
    // QFile::copy() does not overwrite, so the old file is removed first. Failures are ignored
    // because the version is read from the temporary copy.
    QFile::remove(kept);
    QFile::copy(local, kept);

    IniFile ini(local);
    ini.load();
    const QString numero = ini.value(k.section, QStringLiteral("Numero")).trimmed();
    if (numero.isEmpty()) {
        say(QStringLiteral("O arquivo de versão do servidor não informa a versão ([%1] Numero). "
                           "Nada foi atualizado.").arg(k.section));
        return std::nullopt;
    }
    if (!update::parseVersion(numero)) {
        say(QStringLiteral("O arquivo de versão do servidor informa uma versão inválida ([%1] Numero = \"%2\"). "
                           "Nada foi atualizado.").arg(k.section, numero));
        return std::nullopt;
    }
    // Stored only after the checks above; install() later compares the unpacked program with it
    // or, for the biometric program, takes it as the new version.
    m_announced[k.index] = numero;
    return numero;
}

bool Updater::BaixaAtualizacao() { return download(Program::Main); }
bool Updater::BaixaAtualizacaoBiometria() { return download(Program::Biometric); }

// On success m_work holds the archive with its signature beside it, ready for install(). A failed
// transfer drops the folder, so a following install() finds nothing to work on.
bool Updater::download(Program p)
{
    const Kind &k = kind(p);
    // Nothing is fetched that could not be installed.
    if (!checkKey() || !openWorkDir())
        return false;
    const qint64 size = m_ftp.remoteSize(k.archive);
    const QString local = QDir(m_work->path()).filePath(k.archive);
    UpdateFeedback *fb = m_feedback;
    // The size comes from remoteSize(), not from the callback's own total. An unknown size is
    // passed as 0, for which the wait window leaves its bar alone. Returning false stops the
    // transfer, and that is how Escape cancels it.
    const auto progress = [fb, size](qint64 done, qint64) {
        if (fb) {
            fb->progress(done, size > 0 ? size : 0);
            return !fb->cancelled();
        }
        return true;
    };
    if (!m_ftp.download(k.archive, local, progress)) {
        // A cancelled transfer fails like any other, so the flag decides which reason the message
        // gives.
        const bool cancelled = fb && fb->cancelled();
        say(k.downloadError + (cancelled ? QStringLiteral("cancelada pelo usuário") : m_ftp.errorText()));
        m_work.reset();
        return false;
    }
    const QString sigName = signing::signatureFileFor(k.archive);
    // Saved under the name derived from the local archive, where the check of that archive looks
    // for it.
    if (!m_ftp.download(sigName, signing::signatureFileFor(local))) {
        say(QStringLiteral("A atualização foi recusada: \"%1\" não tem assinatura no servidor (%2).")
                .arg(k.archive, m_ftp.errorText()));
        m_work.reset();
        return false;
    }
    return true;
}

bool Updater::InstalaAtualizacao() { return install(Program::Main); }
bool Updater::InstalaAtualizacaoBiometria() { return install(Program::Biometric); }

// Checks run from the outside in: signature, unpacking, file names, program, version. Nothing in
// the program folder is replaced until the last of them has passed.
bool Updater::install(Program p)
{
    const Kind &k = kind(p);
    if (!m_work) {
        say(QStringLiteral("A atualização não foi baixada: nada foi instalado."));
        return false;
    }
    const QString archive = QDir(m_work->path()).filePath(k.archive);
    // Every exit below goes through this, which deletes the work folder. A download can therefore
    // be installed once; another try needs a new download.
    const auto done = [this](bool ok) {
        m_work.reset();
        return ok;
    };
    // Before unpacking, so the contents of an archive without a valid signature are not written to
    // disk.
    if (!checkKey() || !verifySignature(archive, k.archive))
        return done(false);

    // A subfolder of its own, so that unpacked names cannot collide with the archive and its
    // signature.
    const QString unpacked = QDir(m_work->path()).filePath(QStringLiteral("conteudo"));
    QDir().mkpath(unpacked);
    const archive::ExtractResult r = archive::extractAll(archive, unpacked);
    if (!r.ok()) {
        switch (r.failure) {
        case archive::Failure::UnsafeName:
            say(QStringLiteral("A atualização foi recusada: o arquivo \"%1\" contém um caminho não permitido: \"%2\".")
                    .arg(k.archive, r.entry.size() > 120 ? r.entry.left(120) + QStringLiteral("...") : r.entry));
            break;
        case archive::Failure::Link:
            say(QStringLiteral("A atualização foi recusada: o arquivo \"%1\" contém uma ligação simbólica: \"%2\".")
                    .arg(k.archive, r.entry));
            break;
        case archive::Failure::Duplicate:
            say(QStringLiteral("A atualização foi recusada: o arquivo \"%1\" contém duas entradas \"%2\".")
                    .arg(k.archive, r.entry));
            break;
        case archive::Failure::TooLarge:
            say(QStringLiteral("A atualização foi recusada: o arquivo \"%1\" é grande demais (%2).").arg(k.archive, r.error));
            break;
        case archive::Failure::WriteError:
            say(QStringLiteral("Não foi possível desempacotar \"%1\": %2. O programa continua na versão instalada.")
                    .arg(k.archive, r.error));
            break;
        default:
            say(QStringLiteral("A atualização foi recusada: o arquivo \"%1\" está corrompido ou incompleto (%2).")
                    .arg(k.archive, r.error));
        }
        return done(false);
    }
    // An update replaces programs and their companions, never the settings and logs
    // of the data folder.
    for (const QString &rel : r.files) {
        const QString name = QFileInfo(rel).fileName();
        // Compared by file name alone and without regard to case, so "dados/ZODI.INI" is refused
        // just like "Zodi.ini". One such name refuses the whole archive.
        for (const char *kept : {"Zodi.ini", "Configura.cfg", "instalacao.ini", "LogErro.txt", "segredos.key"}) {
            if (name.compare(QLatin1String(kept), Qt::CaseInsensitive) == 0) {
                say(QStringLiteral("A atualização foi recusada: o arquivo \"%1\" contém \"%2\", um arquivo de "
                                   "configuração, que uma atualização não substitui.")
                        .arg(k.archive, rel));
                return done(false);
            }
        }
    }
    const QString newProgram = QDir(unpacked).filePath(k.program);
    // The list holds paths relative to the archive, so the program must lie at its top level; the
    // same name in a subfolder does not count.
    if (!r.files.contains(k.program) || !QFileInfo(newProgram).isFile()) {
        say(QStringLiteral("A atualização foi recusada: o arquivo \"%1\" não contém o programa \"%2\".")
                .arg(k.archive, k.program));
        return done(false);
    }
    const QString announced = m_announced[k.index];
    const QString installed = installedVersion(p);
    // Stays the announced number for the biometric program, which has no version block of ours to
    // compare it with.
    QString newVersion = announced;
    if (k.ours) {
        // The signature says who made the archive; its version block says what it is.
        newVersion = version::embeddedValue(newProgram, kFileVersion);
        // An unreadable version is refused before the comparison. A version newer than announced
        // is refused too: the two must be equal.
        if (!update::parseVersion(newVersion) || update::compareVersions(newVersion, announced) != 0) {
            say(QStringLiteral("A atualização foi recusada: o programa do arquivo \"%1\" tem a versão \"%2\", "
                               "mas o servidor anunciou \"%3\".").arg(k.archive, newVersion, announced));
            return done(false);
        }
    }
    // Also refuses the version already installed, so this path neither repeats an installation nor
    // goes back to an older program.
    if (!isNewer(newVersion, installed)) {
        say(QStringLiteral("A atualização foi recusada: a versão \"%1\" do arquivo \"%2\" não é mais recente que a "
                           "instalada (%3).").arg(newVersion, k.archive, installed));
        return done(false);
    }
    // The other files of the archive first; the program last, by one rename.
    for (const QString &rel : r.files) {
        if (rel == k.program)
            continue;
        // Subfolders of the archive are kept below the program folder and created when absent. A
        // file that cannot be moved ends the installation before the program itself is replaced.
        const QString target = QDir(programFolder()).filePath(rel);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QString err;
        if (!renameOver(QDir(unpacked).filePath(rel), target, &err)) {
            say(QStringLiteral("Não foi possível instalar \"%1\": %2. O programa continua na versão instalada.")
                    .arg(target, err));
            return done(false);
        }
    }
    // With true the program being replaced stays available under its kept name.
    return done(putInPlace(p, newProgram, newVersion, true));
}

// A failure at any point gives Continue, so the start goes on with the installed version. Restart
// is returned only when the main program was replaced.
Updater::StartOutcome Updater::runAtStart()
{
    // Evaluated from left to right: with the automatic update off neither the network state nor
    // the server is touched, and without a network no connection error is shown.
    if (!m_settings.automatic || !ConectadoInternet() || !ConectaServidorAtualizacao())
        return StartOutcome::Continue;
    const auto server = VersaoServidor();
    if (!server)
        return StartOutcome::Continue;
    // A newer main program ends this run whether or not it could be installed; the biometric
    // program is looked at only when the main one is up to date.
    if (isNewer(*server, installedVersion(Program::Main))) {
        if (m_feedback)
            m_feedback->show(kind(Program::Main).waitMessage, true);
        // The installation runs only after a complete download.
        const bool ok = BaixaAtualizacao() && InstalaAtualizacao();
        if (m_feedback)
            m_feedback->close();
        return ok ? StartOutcome::Restart : StartOutcome::Continue;
    }
    if (m_settings.biometric) {
        const auto bio = VersaoServidorBiometria();
        if (bio && isNewer(*bio, installedVersion(Program::Biometric))) {
            if (m_feedback)
                m_feedback->show(kind(Program::Biometric).waitMessage, true);
            // The result is not needed: this is a separate program, so replacing it does not call
            // for a restart here.
            if (BaixaAtualizacaoBiometria())
                InstalaAtualizacaoBiometria();
            if (m_feedback)
                m_feedback->close();
        }
    }
    return StartOutcome::Continue;
}

// Only tells whether the server announces a newer main program; nothing is downloaded or
// installed, and the biometric program is not asked about.
void Updater::Verificaoatualizao1Click()
{
    if (!ConectadoInternet()) {
        say(QStringLiteral("Você não está conectada a internet!"), false);
        return;
    }
    if (!ConectaServidorAtualizacao())
        return;
    const auto server = VersaoServidor();
    // serverVersion() has already shown the reason.
    if (!server)
        return;
    if (isNewer(*server, installedVersion(Program::Main)))
        say(QStringLiteral("Existe uma atualização disponível. Caso não consigo baixar entre em contato com o "
                           "administrador!"), false);
    else
        say(QStringLiteral("Você já possui a última versão!"), false);
}

// Starts whatever file now bears the program's name, which after an installation is the new one.
// The new process is independent of this one and this one keeps running, so ending it is left to
// the caller; false means the start failed.
bool Updater::restartProgram() const
{
    return QProcess::startDetached(programPath(Program::Main), {}, programFolder());
}

} // namespace tav
