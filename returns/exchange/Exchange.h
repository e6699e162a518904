#pragma once
// The exchange of held items: for every marked custody row of one employee, a new
// delivery of the same item pending its custody term (taken out of stock with no
// check: the stock may go below zero), a pending return of the old items, the part
// that comes back put into stock at the row's location, the rest written off as
// irrecoverable (or consumed), and that very custody row lowered. All marked rows
// are one transaction, in the program's lock order: locations (share), employee
// (share), catalogue rows (F, E, I, ascending codes), stock, units, custody rows.
#include "data/ItemKind.h"
#include "returns/core/ReturnRecorder.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <optional>

namespace tav::returns {

// One row of the grid `Tbltrocas`: a custody row of the employee with what the
// clerk marks on it.
struct ExchangeRow {
    const ItemKind *kind = nullptr;
    int contador = 0;           // the custody row's counter
    QString matricula;
    QDate data;                 // delivery date
    QTime hora;
    QString codigo, nome, patrimonio;
    double quantidade = 0;      // held
    double trocar = 0;          // to exchange
    double retorna = 0;         // of it, back to stock
    QString recibo, ca, contrato;
    QDate dtVenceCA;
    QVariant numeroResp;        // 0 when the row has none
    QString local;              // "Geral" when the custody row has none
    int vidaUtil = 0;
    QDate dtEntrega;            // exchange date ("Dt Troca")
    QString horaEntrega;        // "hh:mm"
    QDate dtDevolver, dtVenceVU;

    QString tipo() const { return kind ? QString(kind->letter) : QString(); }
    // Drawn red: the exchange date is today or earlier.
    bool vencido(const QDate &hoje) const { return dtEntrega.isValid() && dtEntrega <= hoje; }
};

struct ExchangeEmployee {
    QString matricula, nome, setor, supervisores, turma, empresa;
    QByteArray foto;
};

// The write-off of the part that does not come back, asked before anything is written.
struct ExchangeObservation {
    QString motivo = QStringLiteral("Troca");
    QString defeito;
};

struct ExchangeRequest {
    QString matricula, usuario;
    QString recibo;             // "Nº do Recibo de entrega" of the new deliveries
    QVector<ExchangeRow> rows;  // the grid, in its order; rows with Trocar above 0 are exchanged
    ExchangeObservation observacao;
};

struct ExchangeOutcome {
    bool ok = false;        // committed
    bool refused = false;   // a rule refused it: nothing written
    QString message;        // refusal or database error
    int exchanged = 0;      // rows exchanged
    QStringList skipped;    // codes missing from their catalogue (rows left untouched)
};

class Exchange {
public:
    explicit Exchange(QSqlDatabase db) : m_db(std::move(db)) {}

    std::optional<ExchangeEmployee> empregado(const QString &matricula);
    std::optional<ExchangeEmployee> empregado(const QString &matricula, const QString &empresa);
    // The first employee by number; empty when there is none.
    QString primeiraMatricula();
    // The employee before or after `matricula` in number order; empty at either end.
    QString vizinha(const QString &matricula, bool anterior);
    // The employee's custody rows of the three kinds, E then F then I, each by delivery
    // date, time, code and asset number; Trocar and Retorna 0, the default exchange date.
    QVector<ExchangeRow> linhas(const QString &matricula, bool *ok = nullptr);

    // The rows whose unexchanged part would be written off as irrecoverable (the
    // observation panel is filled for them before the exchange runs): marked rows of
    // items that are not consumable with Retorna below Trocar.
    QVector<ExchangeRow> irrecuperaveis(const QVector<ExchangeRow> &rows);

    // The quantities of the marked rows checked against the grid: Trocar at most the
    // held quantity, 0 <= Retorna <= Trocar. The refusal text, empty when they hold.
    static QString confere(const QVector<ExchangeRow> &rows);

    ExchangeOutcome efetua(const ExchangeRequest &request);

    // ---- the grid's rules ----
    // Delivery date plus the useful life, or the expected return date when earlier.
    static QDate dataPadrao(const ExchangeRow &row);
    static void alteraParaPadrao(QVector<ExchangeRow> &rows);             // "Alterar data para o padrão ..."
    static void alteraData(QVector<ExchangeRow> &rows, const QDate &data); // "Alterar data para a informada "
    static void alteraHora(QVector<ExchangeRow> &rows, const QString &hora); // "Alterar hora para a informada "
    static void trocasVencidos(QVector<ExchangeRow> &rows, bool comRetorno); // "Gerar trocas para vencidos ..."
    static void limpaTrocas(QVector<ExchangeRow> &rows);                  // "Limpar informações de troca/retorno"

    static QString pergunta() { return QStringLiteral("Deseja realmente fazer a troca ?"); }

private:
    QSqlDatabase m_db;
};

} // namespace tav::returns
