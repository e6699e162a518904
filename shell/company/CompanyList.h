#pragma once
// The list file "Configura.cfg": one block per company, a line "#" + name followed
// by five lines (host, database, port, user, password). Edited by hand, read by the
// company choice, the migrations and the console.
#include <QString>
#include <QVector>

namespace tav {
struct Session;

namespace company {

struct Entry {
    QString name;
    QString host;
    QString database;
    QString port;
    QString user;
    QString password;
    // The values without surrounding blanks (the console takes them so).
    Entry trimmed() const;
};

struct List {
    bool exists = false;     // the file is there
    bool readable = false;   // and could be read
    QVector<Entry> entries;  // at most kMaxEntries, in file order
    int blocksIgnored = 0;   // blocks after the thirtieth
};

inline constexpr int kMaxEntries = 30;

// "Configura.cfg" in the data folder.
QString defaultPath();
bool listFileExists(const QString &path = defaultPath());

// The five lines after a "#" line are taken whatever they hold (a password may
// begin with "#"); lines missing at the end read as empty; lines outside blocks are
// ignored. Blocks after the thirtieth are left out. Latin1 unless valid UTF-8.
List parse(const QByteArray &content);
List read(const QString &path = defaultPath());

// What "Acessa" does with a chosen block: copies it into the session; a block
// without a database falls back to the settings defaults and does not count as chosen.
void applyChoice(const Entry &entry, Session &session);

// Height of the company radio group: 60 for up to two blocks, else 12 per block + 60.
int radioGroupHeight(int blocks);

// The messages of the window.
QString notConfiguredMessage();
QString selectCompanyMessage();

} // namespace company
} // namespace tav
