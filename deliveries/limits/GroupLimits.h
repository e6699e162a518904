#pragma once
// Life and limits per position group (`idvidafu`): one row per group, kind and item,
// used by the delivery rule in place of the catalogue's life (vidautil above 0) and
// limit and period (limite above 0). Unique by (grupo, tipo, codigo): a save that
// would repeat a triple is refused with a message, the edit kept by the window.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace tav::deliveries {

struct GroupLimitRow {
    QString grupo, tipo = QStringLiteral("E"), codigo;
    QVariant vidautil; // int or null
    QVariant limite;   // double or null
    QString periodo;
    QString nome;      // the item's name in the catalogue of `tipo` ('' when none)
    bool operator==(const GroupLimitRow &o) const
    {
        return grupo == o.grupo && tipo == o.tipo && codigo == o.codigo;
    }
};

class GroupLimitRegistry {
public:
    explicit GroupLimitRegistry(QSqlDatabase db) : m_db(std::move(db)) {}

    // Every row in (grupo, tipo, codigo) order. *ok false on a database error.
    QVector<GroupLimitRow> linhas(bool *ok = nullptr) const;
    QStringList grupos() const;
    static QStringList periodos();

    // Saves `row`; `original` is the key it was read with (nullopt: a new row).
    // False and *message (for the user) when refused or failed.
    bool salva(const std::optional<GroupLimitRow> &original, const GroupLimitRow &row, QString *message) const;
    // Rows deleted (0: already gone); -1 on an error.
    int exclui(const GroupLimitRow &row, QString *message = nullptr) const;

    // The code check: empty when the code is in the catalogue of `tipo`, else its notice.
    QString verificaCodigo(const QString &tipo, const QString &codigo) const;
    static QString notCadastrado(const QString &tipo);

private:
    QSqlDatabase m_db;
};

} // namespace tav::deliveries
