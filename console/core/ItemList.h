#pragma once
// TblItens: the codes and names of one kind's catalogue on the company connected last,
// to check and name the code typed or picked. A failing read leaves it empty.
#include "data/ItemKind.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

namespace tav::console {

class ItemList {
public:
    void fill(const QSqlDatabase &db, const ItemKind &kind);
    void clear() { m_names.clear(); }
    int size() const { return int(m_names.size()); }
    // The name of code, or a null string when it is not there.
    QString name(const QString &code) const;
    bool contains(const QString &code) const;

private:
    QHash<QString, QString> m_names;
};

// Edit1Exit's padding: "0" on the left to at least 8 characters.
QString padCode(const QString &code);

} // namespace tav::console
