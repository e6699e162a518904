/*
 * Turns filter values into SQL conditions and converts values read from the database for display.
 * whereFirm and whereItem append to the same condition list and bind map, which the caller joins
 * and runs, so the bind names firma, codigo, tipo and pat are taken. User input travels only as
 * bound values, never in the statement text.
 */
#include "maintenance/reports/Listings.h"

#include "data/Db.h"

#include <QTime>

namespace tav::maintenance {

bool alignsRight(const ListColumn &c)
{
    return c.type == QMetaType::Double || c.type == QMetaType::Int;
}

QVariant shownTime(const ListColumn &c, const QVariant &v)
{
    if (c.type == QMetaType::QTime && v.isValid() && !v.isNull())
        return v.toTime().toString(QStringLiteral("HH:mm"));
    return v;
}

void whereFirm(QStringList &where, QVariantMap &b, const QString &column, const QString &fornecedor)
{
    if (fornecedor.left(5) != QLatin1String("Todos")) {
        where << column + QStringLiteral(" = :firma");
        b.insert("firma", fornecedor.trimmed());
    }
}

void whereItem(QStringList &where, QVariantMap &b, const QString &alias, const QString &codigo, QChar tipo,
               const QString &patrimonio)
{
    if (codigo != QLatin1String("00000000") && !codigo.isEmpty()) {
        where << alias + QStringLiteral(".Codigo = :codigo");
        b.insert("codigo", codigo);
    }
    if (!tipo.isNull()) {
        where << alias + QStringLiteral(".Tipo = :tipo");
        b.insert("tipo", QString(tipo));
    }
    // An empty asset number still adds the condition, as "%%", which a NULL Patrimonio does not
    // meet.
    if (!patrimonio.startsWith(QLatin1Char(' '))) {
        // "%" and "_" typed by the user are taken literally.
        QString p = patrimonio.trimmed();
        // The backslash is doubled first, or it would double the ones added for "%" and "_".
        // "5%_A" ends up bound as "%5\%\_A%".
        p.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        where << alias + QStringLiteral(".Patrimonio LIKE :pat");
        b.insert("pat", QLatin1Char('%') + p + QLatin1Char('%'));
    }
}

QString longText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// A failed query also gives nullopt, so callers cannot tell it from an unknown code.
std::optional<QString> catalogueName(const QSqlDatabase &db, const ItemKind &kind, const QString &codigo)
{
    db::Query q(db);
    if (q.run(QStringLiteral("SELECT Nome FROM %1 WHERE Codigo = :c").arg(kind.catalogue), {{"c", codigo}}) && q.next())
        return q.value(0).toString();
    return std::nullopt;
}

} // namespace tav::maintenance
