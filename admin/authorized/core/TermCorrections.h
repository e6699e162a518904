#pragma once
// The administrator's corrections of one printed term: a delivery (responsibility)
// term or a return term of one kind. Lists the term's register row and its rows, and
// deletes, repairs and re-dates them. Every operation is one transaction in the lock
// order of the stock core: the register row, the catalogue rows in ascending code
// order with their stock rows, then the term's rows, read again inside and claimed by
// their row numbers, so a row that another administrator deleted first moves nothing.
#include "data/ItemKind.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace tav::authorized {

enum class TermMode { Delivery, Return }; // "Entrega" / "Devolução"

struct TermHeader {
    QChar tipo;        // the kind letter of the register it came from
    int numero = 0;
    QDate data;
    QString matricula;
    QString nome;      // the employee's name, empty when not registered
};

// One listed row: a delivery-history row (delivery) or a return row (return).
struct TermRow {
    int contador = 0;  // its row number in its own table
    QString codigo, patrimonio;
    QDate data;
    QString contrato;
    double quantidade = 0;
    QString motivo;
    int numeroTermo = 0;
    QTime hora;
    QString recibo;
    QChar tipo;
    QString matricula, local;
    QString nome;      // the item's name
    QString setor;     // the employee's sector
};

struct TermListing {
    bool ok = true;
    QString error;
    std::optional<TermHeader> header;
    QList<TermRow> rows; // in row-number order
};

struct TermResult {
    bool ok = false;
    QString error;     // for the user; empty when ok
    int rowsDeleted = 0;
    double moved = 0;  // stock given back (+) or taken out (-), summed
    bool nothingDone = false; // the operation found nothing to change (already done meanwhile)
    explicit operator bool() const { return ok; }
};

// Date, time and reason to write; an unset member leaves the recorded values alone.
struct TermChange {
    std::optional<QDate> data;
    std::optional<QTime> hora;
    std::optional<QString> motivo;
    bool isEmpty() const { return !data && !hora && !motivo; }
};

class TermCorrections {
public:
    explicit TermCorrections(QSqlDatabase db) : m_db(std::move(db)) {}

    // The term number as the lookup reads the field: anything that is not a whole
    // number lists term 1.
    static int listedNumber(const QString &text);
    // The term number an operation reads; nullopt when the text is not a whole number.
    static std::optional<int> operationNumber(const QString &text);
    // "hh:mm" of the time field, seconds zero; nullopt for blanks and for a time
    // that is not a time of day (*invalid set then).
    static std::optional<QTime> typedTime(const QString &text, bool *invalid);
    static QString invalidNumberText(); // "Número não é válido"
    static QString invalidTimeText();

    // The register row of kind and mode with number n, and the rows carrying n
    // (listed also without a register row). Two statements.
    TermListing lookup(TermMode mode, const ItemKind &kind, int numero);

    // The whole term: register row, rows, custody rows (delivery) or vouchers
    // (tool and EPI returns). withStock gives the delivery rows back to stock or
    // takes the return rows out of it.
    TermResult deleteTerm(TermMode mode, const ItemKind &kind, int numero, bool withStock);
    // One row: the history or return row by its row number; for a delivery row also
    // one custody row equal to it in term, code, date, time, employee and asset
    // number. The register row stays.
    TermResult deleteRow(TermMode mode, const ItemKind &kind, int numero, const TermRow &row, bool withStock);

    // The custody row of a listed delivery-history row, when it is missing; a
    // numbered unit is claimed first (it must be "À disposição").
    TermResult insertCustody(const ItemKind &kind, const TermRow &row);
    // The custody rows of term n equal in code, date and time get the row's quantity.
    TermResult reconcileQuantity(const ItemKind &kind, int numero, const TermRow &row);
    // The missing delivery-history rows of term n from its custody rows (misc: the
    // ones with TermoI "S" and a date), and the register row from the newest of them.
    TermResult recover(const ItemKind &kind, int numero);

    // Date, time and reason of every row of the term (and the register's date, but
    // never the misc register's).
    TermResult changeAll(TermMode mode, const ItemKind &kind, int numero, const TermChange &change);
    // The same for the selected row, matched by the values it showed.
    TermResult changeRow(TermMode mode, const ItemKind &kind, int numero, const TermRow &row,
                         const TermChange &change);
    // One second more on the selected row's time; at 23:59:59 nothing changes.
    TermResult addSecond(TermMode mode, const ItemKind &kind, int numero, const TermRow &row);
    static QString lastSecondText();

    // The registered reasons (`motivos`), for the reason field.
    static QStringList reasons(QSqlDatabase db);

private:
    QSqlDatabase m_db;
};

} // namespace tav::authorized
