#include "purchasing/core/NumberedDocument.h"

#include <QDate>

namespace tav::numbered {

QVariant nullIfEmpty(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

bool sequential(QSqlDatabase db, const QString &flag)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT %1 FROM numeros ORDER BY registro LIMIT 1").arg(db::quoteIdentifier(flag)))
        || !q.next())
        return false;
    return q.value(0).toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> supplierName(QSqlDatabase db, const QString &code)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Nome FROM fornecedores WHERE Codigo = :c"), {{QStringLiteral("c"), code}})
        || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace tav::numbered
