#pragma once
// Checks, against information_schema itself, that every edit of a window named after
// a text column of a table takes that column's width as its limit (displays that
// never take the focus take no typing and are left out; a locked edit counts).
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace tav::test {

// "Column: limit 60, column 100" for each edit (object name prefix + column, case
// ignored) whose limit differs from its column's width; empty when all agree.
// *checked counts the edits compared; columns in except are not compared.
inline QStringList wrongEditWidths(QWidget *window, QSqlDatabase db, const QString &table,
                                   const QString &prefix = QString(), int *checked = nullptr,
                                   const QStringList &except = {})
{
    QHash<QString, int> widths;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :t AND DATA_TYPE IN ('varchar', 'char')"));
    q.bindValue(QStringLiteral(":t"), table);
    q.exec();
    while (q.next())
        widths.insert(q.value(0).toString().toLower(), q.value(1).toInt());
    QStringList wrong;
    int n = 0;
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        if (e->isReadOnly() && e->focusPolicy() == Qt::NoFocus)
            continue;
        QString name = e->objectName();
        if (name.isEmpty())
            if (auto *c = qobject_cast<QComboBox *>(e->parentWidget()); c && c->lineEdit() == e)
                name = c->objectName();
        if (!prefix.isEmpty()) {
            if (!name.startsWith(prefix))
                continue;
            name = name.mid(prefix.size());
        }
        const auto it = widths.constFind(name.toLower());
        if (it == widths.cend() || except.contains(name, Qt::CaseInsensitive))
            continue;
        ++n;
        if (e->maxLength() != it.value())
            wrong << QStringLiteral("%1: limit %2, column %3").arg(name).arg(e->maxLength()).arg(it.value());
    }
    if (checked)
        *checked = n;
    return wrong;
}

// The width of table.column in information_schema; -1 when it is no text column.
inline int columnWidth(QSqlDatabase db, const QString &table, const QString &column)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                             "DATABASE() AND TABLE_NAME = :t AND COLUMN_NAME = :c AND DATA_TYPE IN ('varchar', 'char')"));
    q.bindValue(QStringLiteral(":t"), table);
    q.bindValue(QStringLiteral(":c"), column);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

} // namespace tav::test
