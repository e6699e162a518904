#pragma once
// The default approval certificate (CA) of an EPI, chosen among the CAs already
// recorded for it in its purchases and returns.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tav::org {

struct CaChoice {
    QString ca;
    QDate validade; // may be invalid (no date recorded)
    QString fabricante;
    bool operator==(const CaChoice &o) const = default;
};

// CarregaCAs: the distinct (validity, CA, manufacturer) of the EPI's purchases and
// then of its returns, ordered by validity, CA and manufacturer.
QList<CaChoice> carregaCAs(QSqlDatabase db, const QString &codigo, QString *error = nullptr);
// The EPI's name; empty when it does not exist.
QString nomeEpi(QSqlDatabase db, const QString &codigo);
// Writes the choice into the EPI: CA, manufacturer and, when the choice has one, the
// validity date.
bool gravaCAPadrao(QSqlDatabase db, const QString &codigo, const CaChoice &c, QString *error = nullptr);

} // namespace tav::org
