#pragma once
// Creating a database and its tables: the domain side of Dorvimex.
#include "data/SchemaScripts.h"

#include <QString>
#include <functional>

namespace tav {
class IniFile;

namespace creator {

struct Settings {
    QString database;
    QString host;
    QString port;
    QString user;
    QString password;
};

// Reads [BASE DE DADOS] from the ini; each empty key gets its default written back
// (DataBase "tavelmor", Server "localhost", Porta "3306", UserID "root", Password the
// installation's default). Returns the settings shown in the window.
Settings loadSettings(IniFile &ini, const QString &defaultPassword);
// Writes all five keys as given, blanks included.
void storeSettings(IniFile &ini, const Settings &s);

struct Result {
    enum Status {
        Created,        // scripts ran with no failure
        CreatedWithFailures,
        ConnectionError, // the check or the creation statement failed
        ScriptMissing,   // a script could not be read; the ones after it did not run
        TooSlow          // the server took longer than the limit to answer
    } status = Created;
    bool databaseCreated = false; // a CREATE DATABASE was sent and succeeded
    QString error;                // the first error, for the user
    schema::CreationReport report;

    // The message the window shows.
    QString message() const;
};

struct Options {
    QString scriptsDir;
    int connectLimitMs = 60000;
    QString socket; // tests may reach the server through its socket
    std::function<void(const QString &)> waitMessage; // shows the wait window text
};

// Creates the database when missing and runs the four scripts in it.
Result createDatabaseAndTables(const Settings &s, const Options &options);

} // namespace creator
} // namespace tav
