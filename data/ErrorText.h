#pragma once
// What a clerk reads when the server refuses a value: the program's words, naming the
// field, while the server's own text goes to the box's detail and to "LogErro.txt".
// db::errorText (Db.h) gives these words for every refusal of a typed value and the
// server's text, as it stands, for anything else.
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QString>

namespace tav::db {

// The server's (or the driver's) own text of e, without connection details.
QString serverText(const QSqlError &e);

// A refusal of a typed value: too long (1406), characters or a value the column cannot
// hold (1366), out of range (1264), an impossible date or number (1292), a text whose
// characters cannot be compared with the column's (1267, 1270, 1271).
bool isValueRefusal(const QSqlError &e);

// The column a refusal names ("Motivo" of "`base`.`aenviarepi`.`Motivo`"), empty when
// the server names none (the collation mixes).
QString refusedColumn(const QSqlError &e);

// errorText naming the field by the caption the window shows: captions maps a column
// (any case) to its caption. A refusal that names no column takes the caption of a map
// of one entry (the field a look-up compared).
//     db::errorText(q.lastError(), {{"Localizacao", "Localização"}})
QString errorText(const QSqlError &e, const QHash<QString, QString> &captions);

// The same for a refusal already worded (the text a transaction handed back): the
// field it names becomes its caption, and a refusal naming none takes the caption of
// a map of one entry. Any other text comes back as it stands.
QString withCaptions(const QString &text, const QHash<QString, QString> &captions);

// Appends the server's text of a refusal to "LogErro.txt" of the data folder, once:
// the same text again at once (the same refusal worded twice) adds no line.
void logServerText(const QString &text);
// One dated line of "LogErro.txt" ("dd/MM/yyyy HH:mm:ss text", CR LF).
bool appendLogLine(const QString &path, const QString &text, const QDateTime &at);

} // namespace tav::db
