#pragma once
// The counter's delivery in progress ("Balcão"): the lists of EPIs, tools and
// miscellaneous items one employee is getting. Each confirmed item takes its stock at
// once, so its row lives in the database (the work table of data/ItemKind), written in
// the transaction that takes the stock, with the workstation and the program run
// that confirmed it. A run that ends before the finish (a crash, a killed process)
// leaves its rows; the next counter opened on that workstation takes them over.
//
//     CounterList list(db);                     // this workstation, a new run
//     list.retomaPendentes();                   // rows a dead run left here
//     RecordResult r = list.confirma(entry, composai);
//     list.devolve(row.contador);               // stock back, row gone (one transaction)
//     FinishResult f = list.finaliza();         // row by row into the pending tables
//
// Shared: the back-to-stock window works on these same lists.
#include "data/ItemKind.h"
#include "deliveries/recording/DeliveryRecorder.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVector>
#include <optional>

namespace tav::deliveries {

struct CounterRow {
    int contador = 0;
    const ItemKind *kind = nullptr;
    QString matricula, codigo, nome, patrimonio, local, motivo, contrato, usuario;
    double quantidade = 0;
    QDate data;
    QTime hora;
    std::optional<QString> ca;
    QDate dtVenceCA, dtDevolver;
    std::optional<int> vidaUtil;
    std::optional<double> valordia;
    bool componente = false;
};

struct FinishResult {
    bool ok = true;
    int written = 0;       // rows moved into the pending tables
    int merged = 0;        // of them, added to a pending row of the same key
    int failedContador = 0; // the row whose write failed (it and the rest stay)
    QString error;
};

class CounterList {
public:
    // estacao empty: this machine's name; execucao empty: a new run of this program.
    explicit CounterList(QSqlDatabase db, QString estacao = QString(), QString execucao = QString());
    ~CounterList();
    CounterList(const CounterList &) = delete;
    CounterList &operator=(const CounterList &) = delete;

    QString estacao() const { return m_estacao; }
    QString execucao() const { return m_execucao; }

    // Takes over the rows that an ended run left on this workstation (one run's rows;
    // a run still alive, such as another window of this program, keeps its own). A run
    // has ended when the server freed its lock, or when it was started in an earlier
    // boot of this machine (its connection, left by a power loss, still holds the lock).
    // Returns the rows taken; -1 on a database error.
    int retomaPendentes(QString *error = nullptr);

    // The rows of one list (kind given) or of all three (EPIs, tools, miscellaneous
    // items), each list in its own order.
    QVector<CounterRow> linhas(const ItemKind *kind = nullptr, bool *ok = nullptr) const;
    int quantas(const ItemKind &kind) const;
    // EmpregadoDaEntrega: the employee of the first row met (EPIs, tools, misc).
    QString empregado() const;

    // Confirmation: stock at the location taken, the unit claimed, the row written,
    // and with composai the composite's own components, in one transaction.
    RecordResult confirma(const DeliveryEntry &entry, bool composai);

    // Gives one row back: its stock returned to its location and the row removed, in
    // one transaction. False (and *error) when it failed or the row is not this list's.
    bool devolve(int contador, QString *error = nullptr);

    // Finishing: each row in turn, one transaction each, merged into the pending row
    // of its key or appended, then removed from the list. The first failure stops.
    FinishResult finaliza();
    // One row of the finish (the row, as linhas() gives it).
    bool gravaPendente(const CounterRow &row, bool *merged, QString *error);

    // The name of the run's lock (the server frees it when the run's connection ends).
    static QString lockName(const QString &execucao);

private:
    bool heldByAnEarlierBoot(const QString &execucao) const;
    // The run's lock on the current session; false (*error) when not granted.
    bool seguraExecucao(QString *error = nullptr);

    QSqlDatabase m_db;
    QString m_estacao, m_execucao;
    bool m_held = false;
};

} // namespace tav::deliveries
