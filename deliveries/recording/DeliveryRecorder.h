#pragma once
// Recording a delivery as pending: the kind's pending row, the stock of the item at
// its catalogue and its storage location, the employee's open releases of the item
// closed, and the components of a composite numbered unit, all in one transaction
// in the lock order of the whole program (location, employee, catalogue rows in code
// order, stock rows, units, then the rows written). The checks the clerk saw (stock
// at the location, no duplicate, a free unit) run again under those locks.
//
// record() is one whole recording; the steps are public so that other deliveries
// (counter, barcode, kit, crew) combine them inside transactions of their own:
//
//     db::inTransaction(db, [&](QSqlError *err) {
//         DeliveryRecorder::Locked locked;
//         if (!DeliveryRecorder::lockIn(db, entries, &locked, err, &refusal)) return false;
//         for (const DeliveryEntry &e : entries)
//             if (!DeliveryRecorder::recordIn(db, e, locked, opts, &result, err)) return false;
//         return true;
//     });
#include "data/ItemKind.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <functional>
#include <optional>

namespace tav::deliveries {

// One delivery as the window collected it.
struct DeliveryEntry {
    const ItemKind *kind = nullptr;
    QString matricula;
    QString codigo;
    double quantidade = 0;
    QString motivo, patrimonio, recibo, local, contrato;
    QString usuario;              // PResponsa
    QDate data;                   // delivery date
    QTime hora;                   // seconds are dropped: the rows keep the minute
    QDate dtDevolver;             // null: none
    std::optional<int> vidaUtil;  // when the field converts
    std::optional<double> valordia; // tools and EPIs, when the field converts
    // EPIs: the chosen CA (nullopt: none chosen, CA and DtVenceCA not written) and its
    // validity as written (see dtVenceCA()).
    std::optional<QString> ca;
    QDate dtVenceCA;
    std::optional<QString> uso; // set: written as `Uso` instead of the catalogue's use
};

struct RecordResult {
    enum Status { Recorded, Refused, Failed };
    enum Reason { None, EmployeeMissing, ItemMissing, NotEnoughStock, Duplicate, UnitTaken, Invalid, Database };
    Status status = Failed;
    Reason reason = None;
    QString message;          // refusal or error text for the user
    int contador = 0;         // the pending row written
    int components = 0;       // components delivered with it
    int releasesClosed = 0;
    double saldo = 0;         // NotEnoughStock: what the location held
    bool ok() const { return status == Recorded; }
    void refuse(Reason why, const QString &text);
    // A recording's end: recorded when its unit of work committed; otherwise a refusal
    // stays as told and anything else failed with the server's error.
    void settle(bool committed, const QString &error);
};

// The employee's columns a pending row copies.
struct EmployeeRow {
    QString setor, supervisores;
};

// Writes the row of an entry (or of one of its components) somewhere other than the
// pending table (the counter's list in progress); *contador gets the row's key.
using RowWriter = std::function<bool(const DeliveryEntry &entry, bool component, const EmployeeRow &employee,
                                     int *contador, QSqlError *err)>;

struct RecordOptions {
    bool belowZero = false;     // the stock may go below zero (no SaldoLocal)
    bool components = false;    // Parametros.composai "S": composite units go with their components
    bool checkDuplicate = true; // EntregaDuplicada
    // Set: the rows go through the writer, no pending row is written, no release is
    // closed and components are not checked against the pending table.
    RowWriter writer;
};

class DeliveryRecorder {
public:
    explicit DeliveryRecorder(QSqlDatabase db) : m_db(std::move(db)) {}

    // One recording; committed before it returns Recorded.
    RecordResult record(const DeliveryEntry &entry, const RecordOptions &options = {});

    // --- steps, inside the caller's transaction ---

    struct Component {
        QString codigo, patrimonio, local, uso, unidade;
        double quantidade = 0;
        int vidaUtil = 0;
        double valordia = 0;
    };
    // The components of the composite unit (code, asset number) of `kind`: those of that
    // very unit, with a catalogue row and a storage location. Empty asset number: none.
    static bool componentsOf(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                             const QString &patrimonio, QVector<Component> *out, QSqlError *err);

    // Locks taken before anything is written, for every entry (and components) at once:
    // the storage locations in share mode, the employees in share mode, the catalogue
    // rows for update in code order.
    struct Locked {
        QHash<QString, EmployeeRow> employees; // by matricula
        QHash<QString, QVector<Component>> components; // by kind letter + code + asset number
    };
    static bool lockIn(QSqlDatabase db, const QVector<DeliveryEntry> &entries, const RecordOptions &options,
                       Locked *locked, QSqlError *err, QString *refusal, RecordResult::Reason *reason);

    // EntregaDuplicada: a pending row of the same employee, item, date, minute and asset
    // number (miscellaneous items: also contract, termed or not as " "/"N"/empty).
    static bool isDuplicateIn(QSqlDatabase db, const DeliveryEntry &entry, bool *duplicate, QSqlError *err);
    // The pending row with that same key: *contador gets its counter, 0 when none.
    static bool findPendingIn(QSqlDatabase db, const DeliveryEntry &entry, int *contador, QSqlError *err);

    // Appends the pending row; *contador gets its counter.
    static bool insertPendingIn(QSqlDatabase db, const DeliveryEntry &entry, const EmployeeRow &employee,
                                int *contador, QSqlError *err);
    // Adds q to a pending row already written (a second delivery of the same item merged).
    static bool mergeIntoPendingIn(QSqlDatabase db, const ItemKind &kind, int contador, double q, QSqlError *err);

    // Closes the employee's open releases of the item with the delivery date.
    static bool closeReleasesIn(QSqlDatabase db, const ItemKind &kind, const QString &codigo,
                                const QString &matricula, const QDate &data, int *closed, QSqlError *err);

    // Stock, the unit claim, the pending row and the releases of one entry (the locks of
    // lockIn held); a refusal sets *result and returns false with *err empty.
    static bool recordIn(QSqlDatabase db, const DeliveryEntry &entry, const Locked &locked,
                         const RecordOptions &options, RecordResult *result, QSqlError *err);

    // A quantity, date or daily value of the entry that cannot be stored soundly: the
    // refusal's text, empty when the entry may be written. recordIn checks it too.
    static QString valuesRefusal(const DeliveryEntry &entry);

    // The message of a duplicate.
    static QString duplicateMessage();

private:
    QSqlDatabase m_db;
};

// The return date a pending row gets: EPIs 30/12/1899 when none was given, the other
// kinds nothing unless later than 01/01/1900.
QVariant dataDevolverDaEntrega(const ItemKind &kind, const QDate &given);

} // namespace tav::deliveries
