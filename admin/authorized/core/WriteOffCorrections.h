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
#include <QVariant>

namespace tav::authorized {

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

enum class ConsumedColumn { Term, ReturnTerm, Local }; // numerotermo, numerodevol, Local

class WriteOffCorrections {
public:
    explicit WriteOffCorrections(QSqlDatabase db) : m_db(std::move(db)) {}

    // A page of the irrecoverable list in the chosen order, the item's name joined:
    // Tipo, Matricula, Patrimonio, Codigo, name, Data, Quantidade, Unidade, DataBaixa,
    // Hora, Local, then Numero and Motivo.
    QList<QVariantList> irrecoverablePage(int order, int offset, int limit, QString *error);
    // A page of the consumed list by Contador: Tipo, Codigo, Patrimonio, name,
    // Matricula, Quantidade, DataBaixa, Hora, Valor, numerotermo, numerodevol, Local,
    // then Contador.
    QList<QVariantList> consumedPage(int offset, int limit, QString *error);
    // The edit panel of an irrecoverable row.
    bool saveIrrecoverable(int numero, const QVariant &data, const QVariant &dataBaixa, const QVariant &hora,
                           const QString &motivo, QString *error);
    // One editable value of a consumed row.
    bool saveConsumed(int contador, ConsumedColumn column, const QVariant &value, QString *error);

    // Deletes the irrecoverable row `numero` and gives it back.
    WriteOffResult deleteIrrecoverable(int numero);
    // Deletes the consumed row `contador` and gives it back.
    WriteOffResult deleteConsumed(int contador);

private:
    WriteOffResult deleteWriteOff(const QString &table, const QString &key, int value);
    QSqlDatabase m_db;
};

} // namespace tav::authorized
