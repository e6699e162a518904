#pragma once
// What an employee holds, received and should hold by his kit: the lists of the
// employee registry's item tabs, also read by the employee reports and badges. A
// fixed number of statements whatever the employee or kit: one per kind and list.
#include "data/ItemKind.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

namespace tav::employees {

// One custody row (envioepi, envioferramenta, saidainsumos) with the item's
// catalogue name, unit and last value.
struct HeldRow {
    QDate data;
    QTime hora;
    QString codigo;
    QString nome;
    QString patrimonio;
    int numeroTermo = 0;
    QString recibo;
    int vidaUtil = 0;
    QString motivo;
    double quantidade = 0;
    QString unidade;
    QDate dtDevolver;
    double ultimoValor = 0;
    QString ca;          // envioepi.CA; empty for the other kinds
    bool unitFound = false; // a numbered unit of Codigo and Patrimonio exists
    QString descricao;   // that unit's Descricao
    bool consumivel = false; // the catalogue's Consumivel is "S"
};

// One row of historicoenvios with the name and unit of the row's kind's catalogue.
struct HistoryRow {
    QDate data;
    QTime hora;
    QString tipo;
    QString codigo;
    QString nome;
    QString patrimonio;
    QString contrato;
    double quantidade = 0;
    int numeroTermo = 0;
    QString recibo;
    int vidaUtil = 0;
    QString motivo;
    QString unidade;
    QString ca;
    bool unitFound = false;
    QString descricao;
    bool consumivel = false;
    double ultimoValor = 0; // see held()
};

// One item of the employee's kit: the kit quantity and what he holds of it.
struct KitRow {
    QString codigo;
    QString nome;  // the item's name; for an EPI-group row, the group's
    QString tipo;  // kit_epi.tipo ("G": an EPI group); empty for the other kinds
    double qtKit = 0;
    int qtPoder = 0; // integer part of the sum of every custody row of the code
};

class EmployeeCustody {
public:
    explicit EmployeeCustody(QSqlDatabase db) : m_db(std::move(db)) {}

    // In date order. ok is false when the read failed (the list is then empty).
    // withValues: ultimoValor by the catalogue rule (UnitBase, else the last purchase
    // price; one more statement); otherwise it holds UnitBase alone.
    QList<HeldRow> held(const ItemKind &kind, const QString &matricula, bool *ok = nullptr, bool withValues = false);
    QList<HistoryRow> history(const QString &matricula, bool *ok = nullptr, bool withValues = false);
    // The kit lines of the kind (summed per code, quantity and group flag), with his
    // custody of each code. An empty kit name gives no rows.
    QList<KitRow> kit(const ItemKind &kind, const QString &kitName, const QString &matricula, bool *ok = nullptr);

private:
    QSqlDatabase m_db;
};

} // namespace tav::employees
