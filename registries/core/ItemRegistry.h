#pragma once
// The recordings of the item registry window (tools, EPIs) that are not plain edits
// of the catalogue row: the new code, the code check, the deletion guard and the
// deletion, the searches, the useful-life revalidation, the code change and the
// extra stock entries. No widgets; the window calls one method per user action.
#include "registries/core/KeyChange.h"
#include "registries/core/RegistryKind.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QPair>

namespace tav::registry {

// Left-pads with "0" to 8 (a longer text is kept whole) after special characters
// became "0" (RemoveCaracteresEspeciais; its message when showMessage).
QString normalizeCode(const QString &typed, bool showMessage = false);
// A LIKE pattern that finds text anywhere, its "%", "_" and "\\" taken literally.
QString likeContains(const QString &text);

struct NewCode {
    enum Outcome { Manual, Automatic, CounterFailed, Duplicate, Failed };
    Outcome outcome = Failed;
    QString codigo; // Automatic and Duplicate: the new code
    QString error;
};

struct ExtraEntry {
    int numero = 0; // 0: not saved yet
    QDate data;
    QString codigo;
    double quantidade = 0;
    QString descricao;
    QString local;
    QString ca;       // EPIs
    QDate dataca;     // EPIs
    QString fabricante; // EPIs
};

class ItemRegistry {
public:
    ItemRegistry(QSqlDatabase db, const RegistryKind &kind) : m_db(std::move(db)), m_kind(kind) {}
    const RegistryKind &kind() const { return m_kind; }

    // "Novo": with automatic codes (SeqItem/SeqEPI "S") takes the next number of the
    // counter (counters::take: the parameter row is never posted back) and checks it;
    // otherwise Manual (the user types the code).
    NewCode novo();
    bool exists(const QString &codigo, bool *ok = nullptr);

    // The deletion guard: rows of the eleven tables that refer to the item.
    qint64 guardCount(const QString &codigo, QString *error = nullptr);
    enum class DeleteOutcome { Deleted, Restricted, NotFound, Failed };
    // Deletes the item with its units, blocks, calibrations or tests, composition and
    // extra entries, in one transaction under the catalogue row lock, the guard
    // counted again under it.
    DeleteOutcome deleteItem(const QString &codigo, QString *error = nullptr);

    // "Procurar": the exact name, then the padded code, then names containing the
    // answer (upper-cased, "%" and "_" literal). byPattern tells the last step found it.
    struct Search {
        bool found = false;
        QString codigo;
        bool byPattern = false;
        QString error; // a failed read: the database's message, nothing found
    };
    Search procurar(const QString &answer);

    // "R": vidautil of every pending and custody row of the item becomes the item's.
    bool revalidaVidaUtil(const QString &codigo, QString *error = nullptr);

    // The main bar "Patrimônio": the item of the first unit with this asset number.
    QString itemOfAsset(const QString &patrimonio, QString *error = nullptr);

    // "ALTERA CÓDIGO": the whole list of code tables of the kind, one transaction.
    keychange::Result changeCode(const QString &oldCode, const QString &newCode);

    // The look-up lists of the item page, each from its fixed table.
    enum class Lookup { Unidade, TipoMaterial, TipoUso, Localizacao, Proprietario };
    QStringList lookup(Lookup which);
    // EPI groups: code and name, by name.
    QList<QPair<QString, QString>> epiGroups();

    // EPI colour list: "Não aplicável" and the distinct colours in ascending order.
    QStringList colours();

    // Extra stock entries. Listing writes nothing; saving or deleting an entry moves
    // stock by its own change (quantity, location) through StockService, in one
    // transaction with the entry. An entry saved with an empty location takes the
    // item's location ("Geral" when none); filling an empty location moves nothing.
    QList<ExtraEntry> extraEntries(const QString &codigo, QString *error = nullptr);
    bool saveExtraEntry(ExtraEntry &entry, QString *error = nullptr);
    bool deleteExtraEntry(int numero, QString *error = nullptr);
    // The EPI panel's manufacturers: supplier names, then purchase manufacturers that
    // are not supplier names, then the entries' manufacturers that are neither.
    QStringList extraManufacturers();

private:
    QSqlDatabase m_db;
    const RegistryKind &m_kind;
};

} // namespace tav::registry
