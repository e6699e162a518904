#pragma once
// How an item was used, per employee: delivered, returned and written off as
// irrecoverable, with values, the average days each delivery stayed with the
// employee and the share lost. Three modes: one item over all time (one line per
// employee), every item of a kind (one line per item, summed from the employees'
// lines), and one item over a delivery period (one line per delivery). Read only.
//
// Each mode reads a few grouped statements for the whole kind or item: the delivery
// groups (term, quantity, date) with their employees, the return history summed per
// term, item and employee, and the irrecoverable write-offs summed per item and
// employee. Every group is then matched in memory, never a statement per group. A
// term's returns count for each of its delivery groups. A loan's write-off, written
// under the holder's number, never counts against an employee (loanwriteoffs).
#include "data/ItemKind.h"
#include "platform/report/Report.h"
#include "reports/custody/core/MiscDeliveries.h"
#include "shell/reporting/ReportBuild.h"
#include "shell/reporting/ReportWindow.h"

#include <QDate>

namespace tav::custody {

// The item the window validated: its unit value (UltimoValor) and useful life.
struct ItemResultado {
    QString codigo, nome;
    double valor = 0;
    int vidaUtil = 0;
};

class DeliveryResults {
public:
    enum Modo { UmItem, Sintese, Periodo };

    // The item of the kind's catalogue by its code; false on a database error,
    // *found false when the code is not registered.
    static bool item(QSqlDatabase db, const ItemKind &kind, const QString &codigo, ItemResultado *out, bool *found,
                     QSqlError *error = nullptr);

    // TblResultado: Codigo, Matricula, Nome, QtEntregue, VlEntregue, QtDevolvida,
    // Vldevolvida, QtIrrecuperavel, VlIrrecuperavel, MediaEntreg, MVida, PercPerda; in
    // employee-name order. Values at the item's unit value.
    static bool porItem(reporting::ReportBuild &b, const ItemKind &kind, const ItemResultado &item, reporting::Linhas *out);
    // TblGeral: Codigo, Nome, VidaUtil, Valor, QtdadeE, ValorE, QtdadeD, ValorD, QtdadeI,
    // ValorI, MediaUso, MediaVU, PercPerda, Divisor; in item-name order, only items
    // some employee received.
    static bool sintese(reporting::ReportBuild &b, const ItemKind &kind, reporting::Linhas *out);
    // TblResultadoP: Codigo, Matricula, Nome, DataEntrega, QtEntregue, VlEntregue,
    // DataDevolve, QtIrrecuperavel, VlIrrecuperavel, MediaEntreg, MVida, PercPerda,
    // NumeroTermo; in employee-name and delivery-date order.
    static bool porPeriodo(reporting::ReportBuild &b, const ItemKind &kind, const ItemResultado &item, const QDate &de,
                           const QDate &ate, reporting::Linhas *out);
    // The grouped statements of modes one and two: delivery groups, returns per term,
    // employees' write-offs; an empty code: every item of the kind.
    static QVector<MiscQuery> consultas(const ItemKind &kind, const QString &codigo);
    // The empty table of the mode (its fields).
    static reporting::Linhas vazia(Modo m);

    // Relato / RelatoG / RelatoP over the mode's table.
    static report::Report relatorio(Modo m, const reporting::Linhas &rows, const QStringList &cabecalho);
    static reporting::ReportKey chave(Modo m);
    // The exported fields with their labels, in the table's order.
    static QVector<reporting::CampoDataset> campos(Modo m);
    static QString nomeTabela(Modo m);
};

} // namespace tav::custody
