#pragma once
// The limits-exceeded report: per item of a kind with a limit in its own catalogue row
// (and a period other than "Sem limite"), the employees who received more since a date
// than the limit, termed deliveries (history) plus pending ones, each pending quantity
// rounded half to even first. Every delivery from the date on counts against one
// period's limit: the period's days are only shown. One grouped statement per kind.
#include "data/ItemKind.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::deliveries {

struct LimitRow {
    QString codigo, matricula, empregado, item;
    double limite = 0;     // rounded
    int periodicidade = 0; // days of the item's period (0: unknown)
    double entregas = 0;
};

class LimitsExceeded {
public:
    explicit LimitsExceeded(QSqlDatabase db) : m_db(std::move(db)) {}

    // The date field's start: the earliest history date (null when none or on an error).
    QDate primeiraData() const;
    // The rows whose deliveries, rounded, exceed the limit (or equal it with
    // incluirIguais), by code then employee number. *ok false on a database error.
    QVector<LimitRow> consulta(const ItemKind &kind, const QDate &desde, bool incluirIguais, bool *ok = nullptr) const;
    // The statement of consulta: the pairs over the limit (or at it with incluirIguais).
    static QString sql(const ItemKind &kind, bool incluirIguais = false);

    // "Tot dias: " and the whole days between today and the date.
    static QString totDias(const QDate &desde, const QDate &hoje);
    // "Ferramentas", "EPI", "Itens diversos" (the export's "Tipo de Item: ").
    static QString nomeDoTipo(const ItemKind &kind);

private:
    QSqlDatabase m_db;
};

// Half to even, to a whole number.
double arredondaPar(double v);

} // namespace tav::deliveries
