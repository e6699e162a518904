#pragma once
// Computed status of numbered units (tools `indifer`, EPIs `indiepi`,
// miscellaneous items `indiidi`): where a unit is and who holds it, worked out
// from the movement tables each time, never stored.
//
// Usage (one call for the rows a dataset shows; results in the order of the keys):
//   using namespace tav::status;
//   QVector<UnitKey> keys = {{"10000001", "F000001"}, {"10000001", "F000002"}};
//   QVector<UnitStatusResult> r = UnitStatusService::compute(db, ItemKind::Tool, keys);
//   r[0].status  // "À disposição", "Em uso", ...
//   UnitStatusResult one = UnitStatusService::computeOne(db, ItemKind::Epi, {"20000001", "E000001"});
//   QVector<UnitStatusRow> all = UnitStatusService::computeAll(db, ItemKind::Misc); // every unit of the kind
// compute() runs two statements per call whatever the number of keys (the movement
// stages in one combined statement, the unit rows with their supplier in another);
// should the combined one fail (a missing table, say), each stage runs on its own and
// a failing stage just does nothing. Inside a unit of work pass `error`: then the
// first failing statement ends the computation, the result is empty and *error says
// why, so the caller fails its unit instead of judging a unit by a partial status.
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

namespace tav::status {

enum class ItemKind { Tool, Epi, Misc }; // "F", "E", "I"

ItemKind kindFromLetter(QChar letter, bool *ok = nullptr);
QChar kindLetter(ItemKind kind);

struct UnitKey {
    QString codigo;
    QString patrimonio;
};

struct UnitStatusResult {
    QString status;      // "À disposição", "Reservada", "Em uso", "Empréstimo", "Em manutenção",
                         // "Manutenção", "Em aferição", "Em teste", "Irrecuperável", "Venda", "Desmobilizado"
    QString matricula;   // holder (the borrower's number for a loan); empty when nobody holds it
    QString contrato;
    QDate data;          // date and time of the movement that decided the status; null when none
    QTime hora;
    QString empregado;   // holder's name, or who is responsible for a calibration or test
    QString nomefornece; // name of the unit's supplier; empty when unknown

    bool operator==(const UnitStatusResult &o) const = default;
};

struct UnitStatusRow {
    UnitKey key;
    UnitStatusResult result;
};

namespace texts {
inline const QString Reservada = QStringLiteral("Reservada");
inline const QString EmUso = QStringLiteral("Em uso");
inline const QString Emprestimo = QStringLiteral("Empréstimo");
inline const QString EmManutencao = QStringLiteral("Em manutenção");
inline const QString Manutencao = QStringLiteral("Manutenção");
inline const QString EmAfericao = QStringLiteral("Em aferição");
inline const QString EmTeste = QStringLiteral("Em teste");
inline const QString ADisposicao = QStringLiteral("À disposição");
inline const QString Irrecuperavel = QStringLiteral("Irrecuperável");
inline const QString Venda = QStringLiteral("Venda");
inline const QString Desmobilizado = QStringLiteral("Desmobilizado");
} // namespace texts

class UnitStatusService {
public:
    // Status of the given units of one kind. withComposites: components follow
    // newer movements of the composite units they belong to (tools and
    // miscellaneous items; EPIs have no compositions).
    static QVector<UnitStatusResult> compute(QSqlDatabase db, ItemKind kind, const QVector<UnitKey> &units,
                                             bool withComposites = true, QSqlError *error = nullptr);
    static UnitStatusResult computeOne(QSqlDatabase db, ItemKind kind, const UnitKey &unit, bool withComposites = true,
                                       QSqlError *error = nullptr);
    // Every unit of the kind, ordered by Codigo, Patrimonio; two statements in all.
    static QVector<UnitStatusRow> computeAll(QSqlDatabase db, ItemKind kind, bool withComposites = true,
                                             QSqlError *error = nullptr);

    // The statements computeAll runs (they take no parameters), for measuring them
    // apart from this class.
    static QStringList statementsForAll(ItemKind kind, bool withComposites = true);
    // The statements compute() runs, with the placeholder :keys for keysJson(units).
    static QStringList statementsFor(ItemKind kind, bool withComposites = true);
    static QString keysJson(const QVector<UnitKey> &units);
};

} // namespace tav::status
