/*
 * Dumps the database into a dated SQL file by running an external dump tool. The menu command and
 * the exit backup both build the day's path, hand it to dumpTo and turn the BackupResult into a
 * message. dumpTo puts the password into a temporary option file, sends the tool's output to a
 * partial file, and renames that over the target once the exit status and the file's ending have
 * been checked. A run that fails on the way leaves an earlier target untouched. Option files left
 * behind by a killed program are cleared separately by removeLeftoverOptionFiles.
 */
#include "shell/backup/DatabaseBackup.h"

#include "data/WaitWindow.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {

namespace {

const QString kNoTool = QStringLiteral(
    "Atenção o aplicativo auxiliar mysqldump não se encontra no diretório, solicite o mesmo ao suporte do sistema ");

// A value of an option file, quoted so blanks, quotes, "#" and backslashes stay as they are.
QByteArray optionValue(const QString &v)
{
    QByteArray out = "\"";
    // Going byte by byte is enough: the bytes of a multi-byte UTF-8 character are all above 0x7F
    // and match none of the cases below. The value a"b\c comes out as "a\"b\\c", and a line break
    // becomes the two characters \n, so the value stays on one line of the option file.
    for (char c : v.toUtf8()) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n') { out += "\\n"; continue; }
        if (c == '\r') { out += "\\r"; continue; }
        out += c;
    }
    return out + '"';
}

// The file ends with the tool's closing line.
bool endsAsCompleteDump(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return false;
    // Reads at most the last 4096 bytes, so a large dump costs no more to check than a small one:
    // with 10000 bytes the read starts at 5904. Trimming drops the final newline, which would
    // otherwise leave an empty last line to compare.
    const qint64 tail = qMin<qint64>(f.size(), 4096);
    f.seek(f.size() - tail);
    const QByteArray end = f.read(tail).trimmed();
    const int nl = end.lastIndexOf('\n');
    // Without a newline in the tail, nl is -1 and mid(0) takes all of it. Only the start of the
    // line is compared, because a time may follow it.
    return end.mid(nl + 1).startsWith("-- Dump completed on");
}

// The option file of a dump holds the database password; its name carries the pid
// of the program that made it, so a later start can tell a leftover from a live one.
QString optionFilePrefix() { return QStringLiteral("tavelmor-backup-"); }

// An empty file only the owner can read and write, created afresh (a file or link
// of that name is removed first).
bool createOwnerOnly(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    ::unlink(p.constData());
    // O_EXCL makes the open fail if the name exists again after the unlink, so the dump is never
    // written into a file that was made elsewhere.
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open is still cut down by the umask; fchmod sets exactly 0600, so the
    // owner keeps both read and write.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

BackupResult failed(const QString &file, const QString &error)
{
    BackupResult r;
    r.status = BackupResult::Failed;
    r.file = file;
    r.error = error;
    return r;
}

} // namespace

int DatabaseBackup::removeLeftoverOptionFiles(const QString &tempFolder)
{
    const QDir dir(tempFolder.isEmpty() ? QDir::tempPath() : tempFolder);
    int removed = 0;
    const QFileInfoList found = dir.entryInfoList({optionFilePrefix() + QStringLiteral("*.cnf")},
                                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : found) {
        // Links and files of other accounts are passed over, so only the current user's own option
        // files can be removed.
        if (fi.isSymLink() || fi.ownerId() != ::getuid())
            continue;
        // tavelmor-backup-<pid>-XXXXXX.cnf: a program still running keeps its own.
        const QString rest = fi.fileName().mid(optionFilePrefix().size());
        // The name up to the first dash after the prefix is the pid: the rest "4242-AbCdEf.cnf"
        // gives 4242. A rest that doesn't start with a positive number belongs to no process and
        // is removed.
        bool isPid = false;
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&isPid);
        // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
        // exists under another account, so its file is kept too.
        if (isPid && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue;
        if (QFile::remove(fi.filePath()))
            ++removed;
    }
    return removed;
}

bool backupAtExitWanted(const QString &settingValue)
{
    // " sim " and "Sim" both count as yes; an empty setting or any other word means no backup at
    // exit.
    return settingValue.trimmed().toUpper() == QLatin1String("SIM");
}

DatabaseBackup::DatabaseBackup(BackupSettings settings)
    : m_settings(std::move(settings))
{
}

QString DatabaseBackup::folder() const
{
    return m_settings.backupFolder.isEmpty() ? QDir(paths::dataDir()).filePath(QStringLiteral("backup"))
                                             : m_settings.backupFolder;
}

QString DatabaseBackup::fileName(BackupKind kind, const QDate &day)
{
    // Day 7 of month 3 gives "0703" followed by the four-digit year. A second backup of the same
    // kind on one day gets the same name and replaces the first, while the prefix keeps the exit
    // backup from replacing a requested one.
    const QString base = QStringLiteral("BD_") + day.toString(QStringLiteral("ddMMyyyy"))
        + QStringLiteral("_Tavelmor.sql");
    return kind == BackupKind::AtExit ? QStringLiteral("Backup_") + base : base;
}

QString DatabaseBackup::filePath(BackupKind kind) const
{
    return QDir(folder()).filePath(fileName(kind, tav::today()));
}

QString DatabaseBackup::dumpTool() const
{
    // An explicitly set tool is final: if it can't be executed the result is empty, with no search
    // elsewhere, and dumpTo answers NoTool.
    if (!m_settings.dumpTool.isEmpty())
        return QFileInfo(m_settings.dumpTool).isExecutable() ? m_settings.dumpTool : QString();
    const QString prog = m_settings.programFolder.isEmpty() ? paths::installDir() : m_settings.programFolder;
    for (const char *name : {"mariadb-dump", "mysqldump"}) {
        const QString local = QDir(prog).filePath(QString::fromLatin1(name));
        // The isFile test is needed because folders usually carry the execute bit as well and
        // would pass as a tool.
        if (QFileInfo(local).isExecutable() && QFileInfo(local).isFile())
            return local;
    }
    for (const char *name : {"mariadb-dump", "mysqldump"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

BackupResult DatabaseBackup::dumpTo(const QString &targetFile)
{
    const QString tool = dumpTool();
    if (tool.isEmpty()) {
        BackupResult r;
        r.status = BackupResult::NoTool;
        r.file = targetFile;
        r.error = kNoTool;
        return r;
    }
    const QString dir = QFileInfo(targetFile).absolutePath();
    if (!QDir().mkpath(dir))
        return failed(targetFile, QStringLiteral("não foi possível criar a pasta \"%1\"").arg(dir));
    // A dump holds every employee's data, the password hashes and the mail password:
    // the folder and its files are the owner's only, whatever the umask.
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    // The password reaches the tool in a file only we can read, never on its command line.
    QTemporaryFile options(QDir(QDir::tempPath())
                               .filePath(optionFilePrefix() + QString::number(::getpid())
                                         + QStringLiteral("-XXXXXX.cnf")));
    if (!options.open())
        return failed(targetFile, QStringLiteral("não foi possível criar o arquivo temporário de opções"));
    // The options object must live until the tool has ended: QTemporaryFile deletes its file when
    // destroyed, which happens on every return below.
    options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    options.write("[client]\npassword=" + optionValue(m_settings.connection.password) + "\n");
    // Without the flush the password could still sit in this process's buffer when the tool opens
    // the file.
    options.flush();

    // Written aside, and put in place only when complete.
    const QString partial = targetFile + QStringLiteral(".incompleto");
    if (!createOwnerOnly(partial))
        return failed(targetFile, QStringLiteral("não foi possível criar o arquivo \"%1\": %2")
                                      .arg(partial, QString::fromLocal8Bit(std::strerror(errno))));

    const db::Params &c = m_settings.connection;
    // The client tools accept --defaults-extra-file only as the first argument, so anything new
    // has to be appended after it.
    QStringList args{QStringLiteral("--defaults-extra-file=") + options.fileName()};
    // The socket is used only for a local server, meaning an empty host or "localhost". Otherwise
    // the connection goes by host and port, and a port of 0 or less becomes 3306.
    if (!c.socket.isEmpty() && (c.host.isEmpty() || c.host == QLatin1String("localhost")))
        args << QStringLiteral("--socket=") + c.socket;
    else
        args << QStringLiteral("-h") + c.host << QStringLiteral("-P") + QString::number(c.port > 0 ? c.port : 3306);
    // The "--" ends the options, so a database name that begins with a dash is still read as a
    // name.
    args << QStringLiteral("-u") + c.user
         << QStringLiteral("--databases") << QStringLiteral("--opt") << QStringLiteral("-c") << QStringLiteral("-e")
         << QStringLiteral("--") << c.database;

    QProcess proc;
    proc.setProgram(tool);
    proc.setArguments(args);
    // The partial file already exists with mode 0600; truncating it keeps that mode, whereas a
    // file created here would get its mode from the umask.
    proc.setStandardOutputFile(partial, QIODevice::Truncate);
    const qint64 limit = m_settings.fileSizeLimit;
    if (limit > 0) {
        // Runs in the child between fork and exec, so the limit binds the tool and not this
        // program. A write past it normally ends the tool by a signal, which shows up below as an
        // abnormal exit.
        proc.setChildProcessModifier([limit] {
            struct rlimit rl;
            rl.rlim_cur = rl.rlim_max = rlim_t(limit);
            setrlimit(RLIMIT_FSIZE, &rl);
        });
    }
    // The windows keep painting while the tool runs; the user's clicks wait, so no
    // second backup or the exit can start underneath this one.
    QEventLoop loop;
    QObject::connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&proc, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    proc.start();
    // A tool that didn't start never emits finished, so the loop is entered only once the start is
    // confirmed; otherwise it could wait for ever.
    if (proc.waitForStarted(-1))
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Only a failed start is handled here. A crash also sets proc.error(), but it goes on to the
    // exit status check, which adds the tool's own error text.
    if (proc.error() == QProcess::FailedToStart) {
        QFile::remove(partial);
        return failed(targetFile, QStringLiteral("o programa \"%1\" não pôde ser iniciado").arg(tool));
    }
    const QString stderrText = QString::fromLocal8Bit(proc.readAllStandardError()).trimmed().left(600);
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        QFile::remove(partial);
        QString why = proc.exitStatus() != QProcess::NormalExit
            ? QStringLiteral("o programa de cópia foi interrompido (disco cheio?)")
            : QStringLiteral("o programa de cópia terminou com o código %1").arg(proc.exitCode());
        if (!stderrText.isEmpty())
            why += QStringLiteral(": ") + stderrText;
        return failed(targetFile, why);
    }
    if (!endsAsCompleteDump(partial)) {
        QFile::remove(partial);
        return failed(targetFile, QStringLiteral("a cópia ficou incompleta"));
    }
    // Both names are in the same folder, so the rename replaces the day's earlier file in one
    // step, without a moment when neither is there.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(targetFile).constData()) != 0) {
        // The error text is taken before the partial file is removed, since that call may change
        // errno.
        const QString err = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        return failed(targetFile, err);
    }
    BackupResult r;
    r.status = BackupResult::Done;
    r.file = targetFile;
    return r;
}

BackupResult DatabaseBackup::CRiarBackup1Click()
{
    if (!tav::ask(QStringLiteral("Deseja realmente fazer o backup?"))) {
        BackupResult r;
        r.status = BackupResult::Declined;
        return r;
    }
    const BackupResult r = dumpTo(filePath(BackupKind::Requested));
    switch (r.status) {
    case BackupResult::Done:
        tav::info(QStringLiteral("Backup ") + QDir::toNativeSeparators(r.file) + QStringLiteral(" criado com sucesso!"));
        break;
    case BackupResult::NoTool:
        tav::warn(kNoTool);
        break;
    case BackupResult::Failed:
        tav::error(QStringLiteral("Backup não foi criado!\n") + r.error);
        break;
    // dumpTo never returns Declined; the refusal has already left the method above.
    case BackupResult::Declined:
        break;
    }
    return r;
}

BackupResult DatabaseBackup::BackupNaSaida(bool showWaitWindow)
{
    std::unique_ptr<WaitWindow> wait;
    if (showWaitWindow) {
        wait = std::make_unique<WaitWindow>();
        wait->hideProgress();
        wait->showMessage(QStringLiteral("Aguarde a realização do backup da base de dados!"));
    }
    const BackupResult r = dumpTo(filePath(BackupKind::AtExit));
    // The wait window goes away before any message is shown, so it can't stay over a prompt that
    // needs an answer. Success is silent here, unlike in the menu command.
    wait.reset();
    if (r.status == BackupResult::NoTool)
        tav::warn(kNoTool);
    else if (r.status == BackupResult::Failed)
        tav::error(QStringLiteral("Backup não foi criado!\n") + r.error
                   + QStringLiteral("\nO backup anterior deste dia foi mantido."));
    return r;
}

} // namespace tav
