#pragma once
// The look-up behind the item picker: items of one kind by a part of their name.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace tav {

struct ItemRow {
    QString codigo;
    QString nome;
    QVariant quantidade; // null when the catalogue holds none
    QString unidade;
};

class ItemQuery {
public:
    explicit ItemQuery(QSqlDatabase db) : m_db(std::move(db)) {}

    // The catalogue of a kind letter: "F" itens, "E" epi, "I" insumos; empty otherwise.
    static QString catalogueFor(const QString &kind);

    // Items of the kind whose name holds text (trimmed, any case), by name; only the
    // consumable ones when onlyConsumable. Empty for an unknown kind or a failure.
    QList<ItemRow> list(const QString &kind, const QString &text, bool onlyConsumable) const;

private:
    QSqlDatabase m_db;
};

} // namespace tav
