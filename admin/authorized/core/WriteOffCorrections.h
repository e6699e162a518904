#pragma once
// Corrections of the two write-off tables: irrecoverable items (`irrecuperavel`) and
// used-up consumables (`consumidos`). Deleting a row puts the item back: its quantity
// returns to the stock of its location and a numbered unit whose record is missing
// is made again. One transaction each, in the stock core's lock order: the catalogue
// row, its stock row, then the write-off row read again and claimed by its number,
// so two administrators deleting one row move the stock once.
#include "data/ItemKind.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>

namespace tav::admin {

struct WriteOffResult {
    bool ok = false;
    QString error;            // for the user; empty when ok
    bool gone = false;        // the row had been deleted meanwhile: nothing moved
    bool stockMoved = false;  // the code is in the catalogue and its stock went back
    bool unitCreated = false; // a numbered unit was made again
    double quantity = 0;      // what went back
    explicit operator bool() const { return ok; }
};

// The irrecoverable list's sort choices ("Ordenar por..."), in the group's order.
QStringList irrecoverableOrders(); // "Data", "Matrícula", "Patrimônio", "Código do item", "Tipo", "Data da baixa"
// The column of the choice, from a fixed map; "data" for anything unknown.
QString irrecoverableOrderColumn(int choice);

class WriteOffCorrections {
public:
    explicit WriteOffCorrections(QSqlDatabase db) : m_db(std::move(db)) {}

    // Deletes the irrecoverable row `numero` and gives it back.
    WriteOffResult deleteIrrecoverable(int numero);
    // Deletes the consumed row `contador` and gives it back.
    WriteOffResult deleteConsumed(int contador);

private:
    WriteOffResult deleteWriteOff(const QString &table, const QString &key, int value);
    QSqlDatabase m_db;
};

} // namespace tav::admin
