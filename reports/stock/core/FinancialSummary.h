#pragma once
// The financial summary: per employee and item of one kind, the quantity waiting for
// its term and the quantity held under one in a period, valued at the item's present
// UltimoValor. Tools and EPIs waiting for their term count whatever their date; misc
// items waiting for their term count as held when issued in the period. Each
// source is one statement grouped by (Matricula, Codigo), merged here as the server
// compares the keys; the report grouped by employee and the 17-column workbook with
// the employee's organisation.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <QHash>

namespace tav::stockreports {

class ResumoFinanceiro {
public:
    struct Item {
        QString nome;
        double preco = 0;
    };
    // Keyed by the kind's letter and the folded code.
    using Itens = QHash<QString, Item>;
    static QString chaveItem(QChar tipo, const QVariant &codigo);
    // The three catalogues with their values, one statement per kind for the names
    // and the whole kind's UltimoValor.
    static bool itens(reporting::ReportBuild &build, Itens *out);

    struct Filtro {
        const ItemKind *kind = nullptr;
        QDate de, ate;        // blank fields read as day zero
        bool contratoSel = false;
        QString contrato;
    };
    // Fields: Matricula, Codigo, Tipo, AEnviar, EmPoder, NomeItem, Valor, valoraenviar,
    // valorpoder, Total, ValorTotal, NomeEmpregado, Cargo, Turma, Supervisores,
    // Encarregado, Setor, ContratoEmpregado; in (Matricula, Codigo) order.
    static bool monta(reporting::ReportBuild &build, const Filtro &f, const Itens &itens, reporting::Linhas *out);

    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const QString &periodo, const QString &contrato);
    // A chosen contract is upper-cased; all contracts read "Todos os contratos" as
    // typed. The file is named by the same line.
    static void planilha(const reporting::Linhas &rows, const ItemKind &kind, const QString &de, const QString &ate,
                         bool todos, const QString &contrato, reporting::PlanilhaExport *out);
};

} // namespace tav::stockreports
