#pragma once
// The item blocks of an employee (`bloqueio`): items that must never be handed to
// him. The delivery windows read them; this is what the blocks window lists, adds
// and removes. No widgets.
#include "data/ItemKind.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

namespace tav::employees {

inline const QString kBloqueioJaEfetuado = QStringLiteral("Registro de bloqueio do item já efetuado para este empregado!");
inline const QString kBloqueioGravado = QStringLiteral("Registro de bloqueio do item gravado para este empregado!");
inline const QString kBloqueioSemTipo = QStringLiteral("Escolha o tipo do item: EPI, Ferramenta ou Itens diversos!");
inline const QString kBloqueioSemCodigo = QStringLiteral("Informe o código do item!");

struct Block {
    QString codigo;
    QString tipo; // "F", "E", "I"
    QString matricula;
    QDate data;
    QTime hora;
    QString motivo;
    QString descricao; // the item's name in the catalogue of its kind; empty when absent
};

// The check of a typed code against the catalogue of the chosen kind.
struct ItemFound {
    bool found = false;
    QString codigo; // padded to 8
    QString nome;
    QString vidaUtil; // miscellaneous items: goes into "Motivo"
};

class ItemBlocks {
public:
    explicit ItemBlocks(QSqlDatabase db) : m_db(std::move(db)) {}

    // His blocks in code order, each with its item's name, from one statement.
    QList<Block> list(const QString &matricula, bool *ok = nullptr);
    ItemFound findItem(const ItemKind &kind, const QString &typed);
    // "Not found" message of a kind: "Ferramenta não cadastrada!", ...
    static QString notFoundMessage(const ItemKind &kind);

    enum class Outcome { Recorded, Duplicate, NoKind, NoCode, UnknownItem, Failed };
    // kind may be null (no box ticked). The table's unique key refuses a second block
    // of one code and kind for him.
    Outcome record(const ItemKind *kind, const QString &codigo, const QString &matricula, const QString &motivo,
                   QString *error = nullptr);
    bool remove(const QString &codigo, const QString &tipo, const QString &matricula, QString *error = nullptr);

private:
    QSqlDatabase m_db;
};

} // namespace tav::employees
