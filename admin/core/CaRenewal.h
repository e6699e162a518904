#pragma once
// A CA's validity renewed on the EPIs awaiting their term, held and in the delivery
// history that carry it exactly (blanks and case count), optionally only from a
// delivery date on: the three tables in one transaction, so a failure changes none.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace tav::admin {

struct CaRenewalResult {
    bool ok = false;
    qint64 rows = 0;
    QString error;
};

// inicio invalid: every row with the CA.
CaRenewalResult renovaValidadeCA(QSqlDatabase db, const QString &ca, const QDate &validade, const QDate &inicio);

} // namespace tav::admin
