#pragma once
// Where each item that left the store is: every delivery row of a kind towards an
// employee, reservations still waiting for their term first, then the rows held
// under a term (misc items: one table for both), narrowed by item, the employee's
// sector and management, contract and period in the statement itself; valued at
// the item's present UltimoValor. And its report and workbook.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class LocalizacaoItens {
public:
    struct Filtro {
        const ItemKind *kind = nullptr;
        bool itemSel = false;
        QString codigo;     // exact
        bool setorSel = false;
        QString setor;      // trimmed; the employee must exist
        bool gerenciaSel = false;
        QString gerencia;   // trimmed; the employee's Turma
        bool contratoSel = false;
        QString contrato;   // exact, untrimmed; empty matches rows without a contract
        bool periodo = false;
        QDate de, ate;      // both ends included
    };
    // Appends the rows that pass, numbered on from *numero. Fields: Numero, Matricula,
    // Data, Setor, Quantidade, Codigo, Documento, Tipo, Nome, Contrato, Valor,
    // patrimonio, Empregado, Descreve, Total (Nome, Valor and Total null outside
    // the catalogue).
    static bool coleta(reporting::ReportBuild &build, const Filtro &f, int *numero, reporting::Linhas *out);

    struct Textos {
        QString item = QStringLiteral("TODOS"), setor = QStringLiteral("TODOS"), gerencia = QStringLiteral("TODAS"),
                contrato = QStringLiteral("TODAS"), periodo = QStringLiteral("TOTAL");
    };
    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const ItemKind &kind, const Textos &t,
                                    bool comValor);
    static void planilha(const reporting::Linhas &rows, const ItemKind &kind, reporting::PlanilhaExport *out);

    // The window's lists: items of a kind by name, sectors, managements, contracts.
    struct Item {
        QString codigo, nome;
    };
    static bool itens(QSqlDatabase db, const ItemKind &kind, QVector<Item> *out);
    static bool setores(QSqlDatabase db, QStringList *out);
    static bool gerencias(QSqlDatabase db, QStringList *out);
    static bool contratos(QSqlDatabase db, QVector<Item> *out); // codigo: Contrato, nome: Descricao
};

} // namespace tav::stockreports
