#pragma once
// The database backup: an SQL dump made by the MariaDB client's dump tool into the
// folder "backup", one file per day and kind. A dump counts as made only when the tool
// ends well and the file ends as a complete dump; until then the day's earlier file
// stays as it was.
#include "data/Db.h"

#include <QDate>
#include <QString>

namespace tav {

struct BackupSettings {
    db::Params connection;    // the session's database and account
    QString backupFolder;     // empty: "backup" in the data folder
    QString programFolder;    // looked in first for the dump tool; empty: the install folder
    QString dumpTool;         // an explicit tool; empty: looked up
    qint64 fileSizeLimit = 0; // bytes the tool may write (0: no limit); simulates a full disk
};

enum class BackupKind { Requested, AtExit };

struct BackupResult {
    enum Status { Done, Declined, NoTool, Failed } status = Failed;
    QString file;  // the backup file (Done), or the one that was meant
    QString error; // why it failed
    bool ok() const { return status == Done; }
};

class DatabaseBackup {
public:
    explicit DatabaseBackup(BackupSettings settings);

    QString folder() const;
    // "BD_ddmmyyyy_Tavelmor.sql" / "Backup_BD_ddmmyyyy_Tavelmor.sql"
    static QString fileName(BackupKind kind, const QDate &day);
    QString filePath(BackupKind kind) const; // today's (tav::today())
    // The dump tool: mariadb-dump or mysqldump in the program folder, else on the PATH.
    QString dumpTool() const;

    // Dumps into targetFile, replacing it only with a complete dump.
    BackupResult dumpTo(const QString &targetFile);

    // The menu item "Criar backup": asks, dumps, says how it went.
    BackupResult CRiarBackup1Click();
    // The backup of the exit command, under the wait window; a failure is reported and
    // the exit goes on.
    BackupResult BackupNaSaida(bool showWaitWindow = true);

    // The option files (with the database password) left in the temporary folder by a
    // program killed during a dump; those of a program still running are kept.
    // Returns how many were removed.
    static int removeLeftoverOptionFiles(const QString &tempFolder = QString());

private:
    BackupSettings m_settings;
};

// BackupAutomatico: the [BASE DE DADOS] Backup setting upper-cased is "SIM".
bool backupAtExitWanted(const QString &settingValue);

} // namespace tav
