#pragma once
// Numbered units of a tool or EPI (units page of the item registry): saving with the
// asset-number checks, deletion, renumbering, bulk creation, totals by status, the
// situation list and the comparison with the stock per location. Every recording is
// one transaction; statuses come from status::UnitStatusService in one batch.
#include "data/status/UnitStatus.h"
#include "registries/core/RegistryKind.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::registry {

struct Unit {
    QString codigo;
    QString patrimonio;
    QString descricao;
    QString notaFiscal;
    QString codFornece;
    QString garantia;
    QString desmobilizado = QStringLiteral("N");
    QString local;
    QString observa;
};

struct UnitWithStatus {
    Unit unit;
    status::UnitStatusResult status;
};

struct StatusTotals {
    int emUso = 0, emprestimo = 0, manutencao = 0, emTeste = 0, irrecuperavel = 0, aDisposicao = 0, reservada = 0,
        desmobilizado = 0;
    int venda = 0; // misc items
    int total() const
    {
        return emUso + emprestimo + manutencao + emTeste + irrecuperavel + aDisposicao + reservada + desmobilizado
            + venda;
    }
};

struct AdjustLine {
    QString local;
    int units = 0;      // units in stock there ("À disposição", "Desmobilizado")
    double stock = 0;   // the location's stock before
    bool adjusted = false;
};
struct AdjustResult {
    bool ok = false;
    QString error;
    QList<AdjustLine> lines;
    QStringList messages;   // EPIs without "Estoque=Patrimônio": the mismatches
    double difference = 0;  // total units − total stock, for "Patrimônio x Estoque"
};

class Units {
public:
    Units(QSqlDatabase db, const RegistryKind &kind) : m_db(std::move(db)), m_kind(kind) {}

    // The item's units with their computed status, by asset number.
    QList<UnitWithStatus> list(const QString &codigo, QString *error = nullptr);
    bool load(const QString &codigo, const QString &patrimonio, Unit *out);

    enum class SaveOutcome { Saved, Duplicate, Taken, Failed };
    // A new unit ("Novo" then "Grava"): refused when the item has a unit with this
    // number (Duplicate, "Patrimônio já cadastrado!"); a number made by "G" is checked
    // again in the three unit tables under the asset-number lock (Taken).
    SaveOutcome insert(const Unit &u, bool generated, QString *error = nullptr);
    // The other fields of a saved unit (the number changes only by renumber()).
    bool update(const Unit &u, QString *error = nullptr);

    enum class DeleteOutcome { Deleted, Restricted, NotFound, Failed };
    // "Exclui": a unit reserved, in use, lent or in maintenance is refused
    // ("Patrimônio possui restrição para exclusão."), checked under its row lock; the
    // unit and its calibrations or tests (and components) go in one transaction.
    DeleteOutcome remove(const QString &codigo, const QString &patrimonio, QString *error = nullptr);

    enum class RenumberOutcome { Renumbered, Duplicate, NotFound, Failed };
    // "T" / AlteraPatrimonio: the unit row first, then every movement table of the kind
    // with (code, old number), loans and component references included; one transaction.
    RenumberOutcome renumber(const QString &codigo, const QString &oldNumber, const QString &newNumber,
                             QString *error = nullptr);

    // "Cria Patrimônio": numbers 1..quantity (prefix of pcodigo characters, width,
    // hyphen) that the item lacks, in one transaction; returns how many were made.
    int bulkCreate(const QString &codigo, int pcodigo, int width, bool hyphen, int quantity, const QString &local,
                   QString *error = nullptr);

    StatusTotals totals(const QString &codigo, QString *error = nullptr);
    // MontaSituacao: the units whose trimmed status equals the situation ("Todas..." for all).
    QList<UnitWithStatus> situation(const QString &codigo, const QString &situacao, QString *error = nullptr);
    // AjustaPatrimonio: one pass grouped by location; with "Estoque=Patrimônio" the
    // location's row moves by (count − stock) through StockService.
    AdjustResult adjust(const QString &codigo);

    static QString restrictionMessage() { return QStringLiteral("Patrimônio possui restrição para exclusão."); }
    static QString duplicateMessage() { return QStringLiteral("Patrimônio já cadastrado!"); }

private:
    QSqlDatabase m_db;
    const RegistryKind &m_kind;
};

} // namespace tav::registry
