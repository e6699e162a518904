#pragma once
// The useful life of held items: a custody row's life ends on its delivery date
// plus `VidaUtil` whole days (DATE_ADD, never Data + VidaUtil, which the server
// reads as a number); a row with no life (0 or empty) is never listed.
//
// The completion gives rows without a life the registry's life (a registry life of
// 0 or empty leaves them). It never holds the custody table: the counters of the
// rows to complete are read first, then updated by counter in batches of a few
// hundred, each its own short transaction that repeats the condition, so a row
// changed meanwhile is skipped and no return or delivery waits behind a table-wide
// update. Only custody rows are locked, by primary key.
#include "shell/reporting/ReportBuild.h"

#include "platform/report/Report.h"

#include <QDate>

namespace tav::custody {

struct VidaFiltro {
    QChar tipo = QChar('E'); // 'E', 'F', 'I'
    QString setor;           // "Todos...": every sector
    QDate limite;
};

class UsefulLife {
public:
    static constexpr int kLote = 300;

    // Completes the rows of one kind; the number of rows completed, -1 on an error.
    static int completa(QSqlDatabase db, QChar tipo, QString *error = nullptr);
    // Every kind, EPIs, tools, misc items.
    static int completaTodos(QSqlDatabase db, QString *error = nullptr);

    // The rows held by current employees (not dismissed, `inativo <> 'S'` as the SQL
    // reads it) whose life ends on or before the limit, by employee; the employee's
    // current sector. Fields: Matricula, Data, Codigo, Patrimonio, Quantidade,
    // VidaUtil, vence, funcionario, setor, Nome.
    static bool le(reporting::ReportBuild &b, const VidaFiltro &f, reporting::Linhas *out);

    static report::Report relatorio(const reporting::Linhas &rows, const QStringList &linhas);
    static QStringList cabecalhos();
    static QVector<QVariant> linhaPlanilha(const reporting::Linhas &rows, int r);
};

} // namespace tav::custody
