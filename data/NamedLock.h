#pragma once
// Named locks of the server (GET_LOCK / RELEASE_LOCK) held by a session.
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace tav::db {

// Runs sql, the RELEASE_LOCK of a named lock this session took with GET_LOCK. Failed
// on a live session, the lock would stay held as long as the session lasts: the
// session is then closed (the server frees its locks) and the next statement opens it
// again. False (*error: the database's message) when the statement failed.
bool releaseLock(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds = {}, QString *error = nullptr);

} // namespace tav::db
