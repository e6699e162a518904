/*
 * Keeps one catalogue's names in memory, so that checking or naming a code costs no query. Both
 * look-ups go through codeKey, as fill does, so case and trailing blanks do not matter.
 */
#include "console/core/ItemList.h"

#include "console/core/MovementSummary.h"
#include "data/Db.h"

namespace tav::console {

void ItemList::fill(const QSqlDatabase &db, const ItemKind &kind)
{
    // Emptied before the connection is checked, so a failed read cannot leave another kind's names
    // behind.
    m_names.clear();
    if (!db.isOpen())
        return;
    db::Query q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Codigo, Nome FROM ") + kind.catalogue + QStringLiteral(" ORDER BY Nome")))
        return;
    while (q.next())
        m_names.insert(codeKey(q.value(0).toString()), q.value(1).toString());
}

QString ItemList::name(const QString &code) const
{
    const auto it = m_names.constFind(codeKey(code));
    // A null name in the catalogue is returned as empty but not null, because null means the code
    // is absent.
    return it == m_names.constEnd() ? QString() : (it->isNull() ? QStringLiteral("") : *it);
}

bool ItemList::contains(const QString &code) const { return m_names.contains(codeKey(code)); }

// "12" becomes "00000012"; a code of 8 or more characters is returned unchanged.
QString padCode(const QString &code) { return code.rightJustified(8, QLatin1Char('0')); }

} // namespace tav::console
