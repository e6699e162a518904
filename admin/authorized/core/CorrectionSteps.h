#pragma once
// Steps shared by the corrections of terms and write-offs, inside their transaction.
#include "data/ItemKind.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

namespace tav::authorized {

// The catalogue rows a correction moves stock on, locked in ascending code order
// before any term or write-off row. A code missing from the catalogue moves nothing
// and the correction goes on.
class CatalogueLocks {
public:
    CatalogueLocks(QSqlDatabase db, const ItemKind &kind) : m_db(std::move(db)), m_kind(kind) {}
    bool lock(QStringList codes, QSqlError *err);
    // q into (code, local) through the stock core; *moved false for a missing code.
    // A location the stock core refuses sets *refusal and returns false.
    bool move(const QString &code, const QString &local, double q, bool *moved, QSqlError *err, QString *refusal);
    bool exists(const QString &code, QSqlError *err, bool *found);

private:
    static QString key(const QString &code) { return code.trimmed().toUpper(); }
    QSqlDatabase m_db;
    const ItemKind &m_kind;
    QSet<QString> m_found, m_missing;
};

} // namespace tav::authorized
