#pragma once
// Useful lives ending within a period, for one kind, optionally one sector (the
// sector stored on the custody row) and one item: per custody row grouped by
// employee (shown with the employee's current sector), or per item with the
// quantities summed. Both bounds are included; no condition on dismissed or
// inactive employees. Without a period nothing is listed, and the report or sheet
// is still made, without lines.
#include "shell/reporting/ReportBuild.h"

#include "platform/report/Report.h"

#include <QDate>

namespace tav::custody {

struct ExpiryFilter {
    int tipo = 0;            // 0 tools, 1 EPIs, 2 misc items
    bool analitico = true;
    QDate de, ate;           // invalid: no period
    QString setor;           // "Todos...": every sector
    QString item;            // the item list's text; the kind's "all" entry: every item
};

class LifeExpiry {
public:
    // "Todas as ferramentas", "Todos os EPIs", "Todos os itens diversos".
    static QString todosItens(int tipo);
    // The item list: every registry name of the kind, alphabetical.
    static QStringList itens(QSqlDatabase db, int tipo, bool *ok = nullptr);

    // Analytic fields: matricula, data, codigo, vidautil, datavence, quantidade, nome,
    // setor, nomeitem. Synthetic: codigo, quantidade, nome.
    static bool le(reporting::ReportBuild &b, const ExpiryFilter &f, reporting::Linhas *out);

    static QString nomeRelatorio(const ExpiryFilter &f);
    static QString tituloRelatorio(const ExpiryFilter &f);
    static report::Report relatorio(const ExpiryFilter &f, const reporting::Linhas &rows, const QString &periodo);

    static QString tituloPlanilha(const ExpiryFilter &f);
    static QStringList filtrosPlanilha(const ExpiryFilter &f, const QString &de, const QString &ate);
    static QStringList cabecalhos(const ExpiryFilter &f);
    static QVector<QVariant> linhaPlanilha(const ExpiryFilter &f, const reporting::Linhas &rows, int r);
};

} // namespace tav::custody
