#pragma once
// RegistraDevolucao: every return of an item held by an employee is one transaction
// that writes the pending-return row (awaiting its return term), sends the returned
// quantity to its destination (stock at a location, written off as irrecoverable,
// or booked as consumed) and lowers or deletes the custody row. Several counters
// return at once, so each return takes its locks in the program's one order:
//   the storage location's registry row in share mode, the employee row in share
//   mode, the catalogue rows FOR UPDATE (ascending codes), stock (StockService),
//   then the custody rows FOR UPDATE, checked again, then the rows written.
// A check that no longer holds inside the transaction refuses the whole return.
//
// The steps are offered one by one for callers that record a return inside a
// transaction of their own (the exchange, the write-offs, the loans).
#include "data/ItemKind.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <optional>

namespace tav::returns {

// Destination markers of a pending-return row's Local.
inline const QString kIrrecuperavel = QStringLiteral("Irrecuperável");
inline const QString kConsumivel = QStringLiteral("Consumível");

// A custody row (envioferramenta, envioepi, saidainsumos) as read under its lock.
struct CustodyRow {
    int contador = 0;
    QString matricula, codigo;
    QDate data;
    QTime hora;          // null when the row has none
    double quantidade = 0;
    QString patrimonio, contrato, recibo, motivo, setor, local, uso;
    QString supervisor, unidade; // tools and EPIs
    QVariant valordia;   // null when empty
    QVariant termo;      // NumeroResp, misc items NumeroTermo
    QString ca;          // EPIs
    QDate dtVenceCA;     // EPIs
    QString termoI;      // misc items
    QVariant vidaUtil;
};

// A catalogue row as locked by a return.
struct CatalogueItem {
    QString codigo, nome, localizacao, unidade;
    bool consumivel = false; // Consumivel "S"
    QVariant vidaUtil;
    double ultimoValor = 0;  // UnitBase when above 0, else the newest purchase price
};

// The item as the catalogue columns Codigo, Nome, Localizacao, Unidade, Consumivel and
// the life column give it, read from the query's current row (ultimoValor left alone).
CatalogueItem catalogueItemFrom(const QSqlQuery &q);

// "INSERT INTO table (cols) VALUES (:v0, ...)", the values bound in `binds`.
QString insertInto(const QString &table, const QStringList &cols, const QVariantList &vals, QVariantMap *binds);

// One pending-return row (devolucao, devolveepi, devolveinsumos); a null QVariant
// leaves the column empty.
struct PendingRow {
    QString matricula, codigo;
    double quantidade = 0;
    QVariant qtdPendente, qtdPagas, vale, valorVale;
    QDate data;
    QTime hora;
    QString motivo, reciboD, local, recibo, motivoEntrega, patrimonio, contrato, presponsa;
    QString ca;
    QDate dtVenceCA;
    QDate dataEntrega;
    QVariant horaEntrega;
    QVariant numeroResp;
    double ultimoValor = 0;
    double valordia = 0;
    int numdia = 0;
    double totaldia = 0;
};

// Where the returned quantity goes.
struct Destination {
    enum Kind { Stock, Irrecoverable, Consumed } kind = Stock;
    QString local;   // the stock location; the Local written on a write-off row
    QString defeito; // irrecoverable: the defect text
    double valor = 0; // consumed: the unit value
    QDate dataBaixa;  // irrecoverable: DataBaixa; invalid: today
    std::optional<QString> unidade; // irrecoverable: the Unidade written (a loan's entity); unset: the row's sector
};

// A return with its own date and time, as every write-off row carries it.
struct ReturnMoment {
    QDate data;
    QTime hora;
};

// The pending-return line a reversal or a return term works on.
struct PendingLine {
    int contador = 0;
    QString matricula, codigo, local, patrimonio, contrato, recibo, motivo, motivoEntrega, ca;
    QDate data, dataEntrega, dtVenceCA;
    QTime hora, horaEntrega;
    double quantidade = 0;
    QVariant numeroResp, vale, valorVale, termoDevolucao;
};

// The write-off row that belongs to a pending return, if any.
struct WriteOff {
    enum Kind { None, Irrecoverable, Consumed } kind = None;
    int key = 0;    // irrecuperavel.Numero or consumidos.Contador
    QString local;  // the location the item left (the write-off row's Local)
};

// What a return ended in; the window shows `warning` (when set) and then `message`.
struct Outcome {
    bool ok = false;      // committed
    bool refused = false; // a rule refused it: nothing written
    QString message;      // the result message, or the refusal / the database error
    QString warning;      // items missing from their catalogue (kept in custody)
    int returned = 0;     // custody rows returned
    bool total = false;   // single return: the custody row was deleted
    QStringList missing;  // codes of the items missing from their catalogue
};

// A unit of work's end in its outcome: committed, or refused by a rule (its words) or
// failed (the server's text). Returns whether it committed.
template <class O> bool settle(O &out, bool ok, const QString &refusal, const QString &error)
{
    out.ok = ok;
    if (!ok) {
        out.refused = !refusal.isEmpty();
        out.message = out.refused ? refusal : error;
    }
    return ok;
}

// The single-row return (the dialog, the return by term number).
struct SingleRequest {
    const ItemKind *kind = nullptr;
    QString matricula;          // the employee the row must belong to
    QString usuario;            // PResponsa
    int contador = 0;           // the custody row
    QString codigo;             // the item the row must still hold
    double quantidade = 0;      // returned (above 0, at most what the row holds)
    double qtdPagar = 0;        // Vale
    double valorVale = 0;       // ValorVale, to 4 decimals
    QDate data;                 // invalid: today
    QString hora;               // "hh:mm"; unreadable: now
    QString motivo, reciboD;
    bool irrecuperavel = false; // applies to items that are not consumable
    QString defeito;
    std::optional<double> valorUnitario; // the dialog's unit value; the catalogue's when unset
    bool horaEntregaInsumo = true;       // false: a misc item's HoraEntrega is left empty
};

// The whole holding of one kind up to the return date, or chosen custody rows.
struct MultiRequest {
    const ItemKind *kind = nullptr;
    QString matricula, usuario;
    QDate data;      // invalid: today
    QString hora;    // "hh:mm"; unreadable: now
    QString motivo, reciboD;
    std::optional<QList<int>> contadores; // chosen rows; unset: the whole holding
    bool irrecuperavel = false;           // chosen rows only
    QString defeito;
    bool usaLocalEscolhido = false;       // chosen rows: every row goes to localEscolhido
    QString localEscolhido;               // empty: each item's own Localizacao
};

// The columns of a custody row in the order custodyFromQuery reads them (21 columns
// from `offset`), with an optional table alias.
QString custodySelect(const ItemKind &kind, const QString &alias = QString());
CustodyRow custodyFromQuery(const QSqlQuery &query, int offset = 0);

class ReturnRecorder {
public:
    explicit ReturnRecorder(QSqlDatabase db) : m_db(std::move(db)) {}

    Outcome devolve(const SingleRequest &request);
    Outcome devolveVarios(const MultiRequest &request);

    // Texts of the windows around the two multi-row forms.
    static QString confirmaTexto(const ItemKind &kind, const QString &nome);   // whole holding
    static QString confirmaSelecionados(const ItemKind &kind);                 // chosen rows
    static QString contagemTexto(const ItemKind &kind, int count);
    static QString motivoVazio(bool singleRow); // "Motivo não informado" / "Motivo não Informado"
    static QString maiorQueEnviada(const ItemKind &kind);
    static QString itemNaoEncontrado(const ItemKind &kind);

    // The moment of a return: the date (today when invalid) and "hh:mm" + ":00"
    // (now when unreadable).
    static ReturnMoment moment(const QDate &data, const QString &hora);

    // ---- steps inside a caller's transaction (errors in *err, refusals in *refusal) ----
    // The location's registry row in share mode; nothing is refused here.
    static bool shareLocationIn(QSqlDatabase db, const QString &local, QSqlError *err);
    // The employee in share mode; false with *found false when missing.
    static bool lockEmployeeIn(QSqlDatabase db, const QString &matricula, bool *found, QString *nome,
                               QSqlError *err, QString *setor = nullptr, QString *supervisores = nullptr);
    // The catalogue rows FOR UPDATE in ascending code order; missing codes are absent.
    static bool lockCatalogueIn(QSqlDatabase db, const ItemKind &kind, QStringList codes,
                                QHash<QString, CatalogueItem> *items, QSqlError *err);
    // The custody row by its counter FOR UPDATE; *found false when it is gone.
    static bool lockCustodyIn(QSqlDatabase db, const ItemKind &kind, int contador, CustodyRow *row,
                              bool *found, QSqlError *err);
    // The pending-return row of a custody row returned (the builder of every form);
    // the caller then adjusts the columns its form fills differently.
    static PendingRow pendingFrom(const ItemKind &kind, const CustodyRow &row, const CatalogueItem &item,
                                  double quantidade, const ReturnMoment &when, const QString &motivo,
                                  const QString &reciboD, const QString &usuario, const QString &local);
    static bool insertPendingIn(QSqlDatabase db, const ItemKind &kind, const PendingRow &row, QSqlError *err,
                                int *contador = nullptr);
    // The destination of q of the row: stock through StockService, or the
    // irrecuperavel / consumidos row with the return's own date and time.
    static bool destinationIn(QSqlDatabase db, const ItemKind &kind, const CustodyRow &row, double q,
                              const ReturnMoment &when, const QString &motivo, const QString &usuario,
                              const Destination &destination, QSqlError *err, QString *refusal);
    // Lowers the locked custody row by q, or deletes it when q is all it holds.
    // Refused when it holds less than q.
    static bool lowerCustodyIn(QSqlDatabase db, const ItemKind &kind, const CustodyRow &row, double q,
                               bool *deleted, QSqlError *err, QString *refusal);

    // The write-off row of a pending return: by employee, item, the return's date
    // and time, kind, quantity and asset number, as the return wrote it.
    static bool findWriteOffIn(QSqlDatabase db, const ItemKind &kind, const PendingLine &line, bool forUpdate,
                               WriteOff *found, QSqlError *err);
    // A pending-return line by its counter; *found false when gone.
    static bool readPendingLineIn(QSqlDatabase db, const ItemKind &kind, int contador, bool forUpdate,
                                  PendingLine *line, bool *found, QSqlError *err);

private:
    QSqlDatabase m_db;
};

} // namespace tav::returns
