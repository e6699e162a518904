#pragma once
// What the two maintenance lists (the history and the items in maintenance) share:
// how a grid column is described, the item, kind, asset and firm conditions their
// filter boxes add, and the item's name looked up in the catalogue of its kind.
#include "data/ItemKind.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class QSqlDatabase;

namespace tav::maintenance {

// A listed column, in the grid's order, and the stored column it edits.
struct ListColumn {
    const char *caption;
    const char *column; // stored column; nullptr: computed, read-only
    QMetaType::Type type;
};

// Numbers stand to the right of their cell.
bool alignsRight(const ListColumn &c);
// A time of day as the grid shows it ("HH:mm"); anything else as it is.
QVariant shownTime(const ListColumn &c, const QVariant &v);

// "Todos os fornecedores" (anything starting "Todos") adds no condition.
void whereFirm(QStringList &where, QVariantMap &binds, const QString &column, const QString &fornecedor);
// "00000000" or empty: every item; a null kind: every kind; an asset number typed
// with a leading blank adds no condition, else it matches in part, "%" and "_" taken
// literally. alias is the table's alias in the statement.
void whereItem(QStringList &where, QVariantMap &binds, const QString &alias, const QString &codigo, QChar tipo,
               const QString &patrimonio);

// A long text as the driver returns it (bytes or text).
QString longText(const QVariant &v);

// The item's name in the catalogue of its kind; nullopt when it is not there.
std::optional<QString> catalogueName(const QSqlDatabase &db, const ItemKind &kind, const QString &codigo);

} // namespace tav::maintenance
