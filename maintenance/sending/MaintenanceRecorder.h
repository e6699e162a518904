#pragma once
// Items sent to outside maintenance firms and taken back. The recorder owns the row
// formats of `manutencao` (one open batch at a firm) and `histmanut` (one row per
// event). Sending, returning all or part and writing off all or part are each one
// call and one transaction, in the common lock order: the location's registry row,
// the catalogue row, the numbered unit, then the maintenance row and its history.
// A check the window showed earlier (stock, a free unit, the row's quantity) is
// made again under those locks; when it no longer holds nothing is written.
//
//     MaintenanceRecorder rec(db);
//     SendRequest r{&itemkind::epis(), "00000012", "Geral"};
//     r.quantidade = 3;
//     const Outcome o = rec.send(r);          // o.ok, else o.message
//     rec.execute(cont, Action::ReturnToStock, 2.0, guarantee);  // part
//     rec.execute(cont, Action::WriteOff, std::nullopt, {});    // the whole row
#include "data/ItemKind.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <array>
#include <optional>

namespace tav::maintenance {

namespace texts {
inline const QString MotivoEnvio = QStringLiteral("Transferência para manutenção");
inline const QString MotivoRetorno = QStringLiteral("Retorna ao estoque");
inline const QString MotivoIrrecuperavel = QStringLiteral("Envio irrecuperável");
inline const QString ProcessoConcluido = QStringLiteral("Processo concluído..");
} // namespace texts

struct Outcome {
    enum Kind { Done, Refused, Information, Error };
    Kind kind = Done;
    QString message; // for the user; empty when Done without a message
    bool ok() const { return kind == Done; }
    static Outcome done(const QString &m = {}) { return {Done, m}; }
    static Outcome refused(const QString &m) { return {Refused, m}; }
    static Outcome information(const QString &m) { return {Information, m}; }
    static Outcome error(const QString &m) { return {Error, m}; }
};

struct SendRequest {
    const ItemKind *kind = nullptr;
    QString codigo;      // the item's code as shown (padded)
    QString local;       // storage location the items leave
    QString patrimonio;  // a numbered unit; empty for plain quantities
    double quantidade = 0;
    QString matricula;   // the employee who used the item, as typed (optional)
    QString defeito;
    QString firma;       // the chosen supplier name (NomeFirma / Firma)
    QString contato;
    int prazo = 0;       // days after the sending date
    double valor = 0;
    QString nfRemessa;
    QDate dataEnvio;     // invalid: today
    QTime hora;          // invalid: now
    std::array<QString, 5> caminhos;
};

// One row of the list of items in maintenance, with the names joined.
struct MaintenanceRow {
    int cont = 0;
    QString codigo, nome, unidade, tipo, patrimonio, matricula, nomefun;
    QString nomeFirma, codfornece, telefone, contato;
    QString nfRemessa, nfRemessaDV, local;
    QString defeito, servtroca;
    double quantidade = 0;
    double valor = 0;
    QDate dataEntrada, dataSaida, dataDV;
    QTime hora, horaDV;
    std::optional<int> prazo;
    std::array<QString, 5> caminhos;
};

// The editable columns of a row while its items are at the firm.
struct RowDetails {
    QString nomeFirma, telefone, contato, nfRemessa, nfRemessaDV;
    QDate dataEntrada, dataDV;
    QTime hora, horaDV;
    std::optional<int> prazo;
    double valor = 0;
    QString defeito, servtroca;
    std::array<QString, 5> caminhos;
};

enum class Action { ReturnToStock, WriteOff };

// The quantity of an action, checked the way "Executar ação" checks it before
// anything is written: `all` takes the row's quantity; otherwise the typed text.
struct ActionQuantity {
    bool ok = false;
    double quantidade = 0;
    QString message; // the refusal when !ok
};
ActionQuantity checkActionQuantity(Action action, bool all, const QString &typed, double rowQuantity);

// "3" and "2.500": how the stock label shows a number.
QString stockNumber(double v);

class MaintenanceRecorder {
public:
    explicit MaintenanceRecorder(QSqlDatabase db) : m_db(std::move(db)) {}

    // CarregaPatrimoniosDisponiveis: the units of the item at the location that are
    // free to send, by asset number, in one statement. Empty on a database error.
    QStringList availableUnits(const ItemKind &kind, const QString &codigo, const QString &local) const;

    // The item's total stock and its stock at the location; nullopt total when the
    // item is not in its catalogue.
    struct StockFigures {
        bool found = false;
        QString nome;
        double total = 0;
        double noLocal = 0;
    };
    StockFigures stockFigures(const ItemKind &kind, const QString &codigo, const QString &local) const;

    // "Aceitar" of the sending window (after its own field checks and question).
    Outcome send(const SendRequest &request);
    // The checks of "Aceitar" that need no database, in the window's order; an
    // empty text means the request may go on to the question.
    static QString checkSendFields(const QString &quantityText, const QString &local);

    // Every row in maintenance, ordered by Codigo, Matricula, DataEntrada.
    QVector<MaintenanceRow> list() const;
    std::optional<MaintenanceRow> row(int cont) const;
    // Deletes every row whose quantity is 0 or less or empty; how many went.
    int cleanUp();
    // Saves the editable columns of the row; refused when it is gone.
    Outcome saveDetails(int cont, const RowDetails &details);
    // Returns or writes off the row, all of it (quantity nullopt) or part.
    // `guarantee` goes into the numbered unit's Garantia on a whole return.
    Outcome execute(int cont, Action action, std::optional<double> quantidade, const QString &guarantee);

    // Look-ups of the two windows.
    struct NamedItem {
        QString codigo, nome;
    };
    QVector<NamedItem> itemNames(const ItemKind &kind) const; // by name
    struct SupplierInfo {
        bool found = false;
        QString codigo, nome, contato, telefone;
    };
    SupplierInfo supplierByCode(const QString &codigo) const;
    SupplierInfo supplierByName(const QString &nome) const;
    QStringList supplierNames() const;
    struct EmployeeInfo {
        bool found = false;
        QString nome;
        bool demitido = false;
    };
    EmployeeInfo employee(const QString &matricula) const;
    QStringList locations() const; // every storage location, by name

    QSqlDatabase database() const { return m_db; }

private:
    QSqlDatabase m_db;
};

} // namespace tav::maintenance
