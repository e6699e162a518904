#pragma once
// What the loan windows list: holders by number and entity, the loans of a state,
// and the movements query. Each list is one statement: names come by joins (the item
// name by a CASE on the loan's kind), filters are bound, orders come from a fixed map.
#include "data/ItemKind.h"
#include "loans/core/LoanStates.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>

namespace tav::loans {

struct Holder {
    QString matricula, empresa, nome, nomeEntidade;
    QString contrato; // the holder row's own (the lists by name fill it)
};

struct Entity {
    QString codigo, nome;
};

struct LoanLine {
    int numero = 0;
    QString matricula, empresa, codigo, tipo, patrimonio, local, motivo, contrato, ca, presponsa, motivoDevol;
    QString irrecuperavel;
    double quantidade = 0, paga = 0, vale = 0;
    QDate dataEntrega, dataDevol;
    QTime hora, horaD;
    QVariant numResp, numDevol;
    QString nomeTitular, nomeEntidade, nomeItem;
};

struct MovementFilter {
    enum Period { ByLoanDate, ByReturnDate, AllDates } period = AllDates;
    QDate de, ate;
    const ItemKind *kind = nullptr; // nullptr: every kind
    QString codigo;                 // with a kind only; empty: every item
    QString empresa;                // empty: every entity
    QString matricula;              // with its empresa; empty: every holder
};

class LoanQueries {
public:
    explicit LoanQueries(QSqlDatabase db) : m_db(std::move(db)) {}

    // The first holder with this number in key order (its first entity).
    std::optional<Holder> firstHolder(const QString &matricula, QString *error = nullptr) const;
    std::optional<Holder> holder(const QString &matricula, const QString &empresa, QString *error = nullptr) const;
    // The entities this number is registered under, by code.
    QList<Entity> entitiesOf(const QString &matricula, QString *error = nullptr) const;

    // The loans of a holder in one state, of one kind: the term's list (Lent) and
    // the return list (Termed), by DataEntrega, Matricula, Codigo.
    QList<LoanLine> ofHolder(const ItemKind &kind, LoanState state, const QString &matricula,
                             const QString &empresa, QString *error = nullptr) const;
    // Every holder's loans of a kind in one state (the cancel lists), same order.
    QList<LoanLine> inState(const ItemKind &kind, LoanState state, QString *error = nullptr) const;
    // Every loan whose holder row exists, filtered. An error returns no rows. A limit
    // above 0 reads that many rows from `offset` on, in the same order (a page).
    QList<LoanLine> movements(const MovementFilter &filter, QString *error = nullptr, int limit = 0,
                              int offset = 0) const;

    // Every loan of a holder, in any state, by Empresa, Matricula, DataEntrega, Tipo,
    // Codigo. An error returns no rows.
    QList<LoanLine> loansOfHolder(const QString &matricula, const QString &empresa, QString *error = nullptr) const;

    // One loan by its number, in any state; nullopt when gone or unreadable.
    std::optional<LoanLine> loan(int numero, QString *error = nullptr) const;
    // Whether the unit (code, asset number) is registered for the kind.
    bool unitExists(const ItemKind &kind, const QString &codigo, const QString &patrimonio) const;

    // The movement filter's lists, by name: entities; holders (of one entity, or all);
    // the items of a kind.
    QList<Entity> entitiesByName(QString *error = nullptr) const;
    QList<Holder> holdersByName(const QString &empresa, QString *error = nullptr) const;
    QList<Entity> itemsOf(const ItemKind &kind, QString *error = nullptr) const; // codigo, nome

private:
    QList<LoanLine> run(const QString &where, const QVariantMap &binds, const QString &order, bool holderRequired,
                        QString *error, const QString &page = QString()) const;
    QSqlDatabase m_db;
};

} // namespace tav::loans
