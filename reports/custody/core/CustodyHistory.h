#pragma once
// The history print of one employee's tools or EPIs: the ticked situations of the
// status lists become lines (P pending, A to send, E held, D returned, I
// irrecoverable, V voucher) in the work table `agrupar`, which the print and the
// sheet read back.
//
// The work table is shared by every workstation: each refill names its workstation
// and program run (`Estacao`, `Execucao`), deletes only its own earlier lines and
// writes its new ones in one transaction, committed before any preview or workbook
// opens; the print and the sheet read only those lines, in the order written. Two
// prints at once on two workstations never mix or lose lines.
//
// A run holds a named lock of the server while it lives (taken at each refill), so
// the lines of a run that ended without clearing them are told apart: the first
// refill of each history deletes them, under that run's lock.
#include "reports/custody/core/CustodyStatus.h"

#include <QDate>
#include <QTime>
#include <QVector>

namespace tav::custody {

struct HistoryLine {
    QDate data;
    QTime hora;
    QString tipo, codigo, descricao;
    double quantidade = 0;
    QString motivo, documento, patrimonio;
};

// The six boxes of the summary panel, in its order.
using Marcadas = std::array<bool, 6>;

class CustodyHistory {
public:
    // estacao empty: this machine's name; execucao empty: this program run.
    explicit CustodyHistory(QSqlDatabase db, QString estacao = QString(), QString execucao = QString());

    const QString &estacao() const { return m_estacao; }
    const QString &execucao() const { return m_execucao; }

    // The lines of the ticked boxes, in the order P, A, E, D (returns waiting for
    // their term, then the history), I, V, each list in its own order.
    static QVector<HistoryLine> linhas(const StatusKind &k, const StatusLists &s, const Marcadas &marcadas);

    // This run's earlier lines deleted and these written, in one transaction.
    bool regrava(const QVector<HistoryLine> &linhas, QString *error = nullptr);
    // This run's lines, in the order written: Data, Hora, Tipo, Codigo, Descricao,
    // Quantidade, Motivo, Documento, Patrimonio.
    bool le(reporting::ReportBuild &b, reporting::Linhas *out) const;

    // The lines of runs that hold no lock any more (ended, or their connection lost)
    // deleted; how many, -1 when they could not be listed.
    int limpaExecucoesMortas();

private:
    // The run's lock on the current session; false (*error) when not granted.
    bool seguraExecucao(QString *error);

    QSqlDatabase m_db;
    QString m_estacao, m_execucao;
    bool m_limpou = false;
};

} // namespace tav::custody
