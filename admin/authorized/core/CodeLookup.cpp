/*
 * Maps a code kind to its item kind and letter, pads typed codes, and reads one employee or item
 * row for display. lookupCode handles None and Employee itself, then relies on itemKindOf for the
 * catalogue of the three item kinds. Nothing is written, and the code is compared as passed in, so
 * padding is up to the caller.
 */
#include "admin/authorized/core/CodeLookup.h"

#include "data/Db.h"
#include "data/ItemKind.h"

namespace tav::authorized {

const ItemKind *itemKindOf(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Tool: return &itemkind::tools();
    case CodeKind::Epi: return &itemkind::epis();
    case CodeKind::Misc: return &itemkind::miscellaneous();
    default: return nullptr;
    }
}

QString letterOf(CodeKind kind)
{
    const ItemKind *k = itemKindOf(kind);
    return k ? QString(k->letter) : QString();
}

QString padCode(const QString &typed)
{
    // "123" becomes "00000123"; rightJustified does not cut a longer text unless told to.
    return typed.rightJustified(8, QLatin1Char('0'));
}

std::optional<FoundCode> lookupCode(const QSqlDatabase &db, CodeKind kind, const QString &code, bool withPhoto)
{
    if (kind == CodeKind::None)
        return std::nullopt;
    db::Query q(db);
    FoundCode f;
    if (kind == CodeKind::Employee) {
        const QString sql = withPhoto
            ? QStringLiteral("SELECT Matricula, Nome, Contrato, Foto FROM empregados WHERE Matricula = :c")
            : QStringLiteral("SELECT Matricula, Nome, Contrato FROM empregados WHERE Matricula = :c");
        if (!q.run(sql, {{QStringLiteral("c"), code}}) || !q.next())
            return std::nullopt;
        f.codigo = q.value(0).toString();
        f.nome = q.value(1).toString();
        f.contrato = q.value(2).toString();
        if (withPhoto)
            f.foto = q.value(3).toByteArray();
        return f;
    }
    // Not null here: None and Employee have already returned, and the other three kinds each have
    // an item kind.
    const ItemKind *k = itemKindOf(kind);
    if (!q.run(QStringLiteral("SELECT Codigo, Nome, Quantidade FROM %1 WHERE Codigo = :c")
                   .arg(db::quoteIdentifier(k->catalogue)),
               {{QStringLiteral("c"), code}})
        || !q.next())
        return std::nullopt;
    f.codigo = q.value(0).toString();
    f.nome = q.value(1).toString();
    // A null Quantidade reads as 0.
    f.quantidade = q.value(2).toDouble();
    return f;
}

} // namespace tav::authorized
