#pragma once
// Deliveries in a period: what the store handed to the employees kept by the
// organisation filters, of one kind, totalled per item code or listed line by line
// per employee, valued at the item's present UltimoValor (0 outside the catalogue).
//
// The lines come from two sources: part A the delivery history (or, "only what is
// still held", the custody table) and part B, when asked, the lines still waiting
// for their term. Each source is one statement with `empregados` joined under the
// employee filters (inactive and dismissed employees included), so the number of
// statements never grows with the employees. The employee filters compare exactly,
// `BINARY`: the server's collation would ignore case, accents and trailing blanks.
// A name filter takes every employee of that name.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <QStringList>

namespace tav::stockreports {

class EntregasPeriodo {
public:
    struct Filtro {
        const ItemKind *kind = nullptr;
        // Combo texts, trimmed; an "all" text is no condition ("Todas" for the
        // management, "Todos" for the others).
        QString gerencia, supervisor, encarregado, empregado, setor, motivo;
        bool contratoSel = false;
        QString contrato;
        bool periodo = false;
        QDate de, ate;           // null when the field is blank: nothing matches then
        QString codigo;          // the code field: "Todos" is every item
        bool pendentes = true;   // add the lines waiting for their term
        bool emPoder = false;    // only what is still held (the custody tables)
    };

    // The filter lists, in their orders.
    enum Lista { Gerencias, Supervisores, Encarregados, Empregados, Setores, Motivos };
    static QStringList lista(QSqlDatabase db, Lista l, bool *ok = nullptr);
    struct Contrato {
        QString codigo, descricao;
    };
    static QVector<Contrato> contratos(QSqlDatabase db);
    // The employee's name by matricula; empty when none.
    static QString nomeEmpregado(QSqlDatabase db, const QString &matricula);

    // The statements of a build with their binds: each source's lines (per item:
    // grouped by code), after the catalogue's names.
    struct Comando {
        QString sql;
        QVariantMap binds;
    };
    static QVector<Comando> comandos(const Filtro &f, bool porEmpregado);

    // Per item: Codigo, Nome, Quantidade, ValUnitario, VlTotal, in code order.
    static bool porItem(reporting::ReportBuild &build, const Filtro &f, reporting::Linhas *out);
    // Per line: Matricula, Codigo, Quantidade, ValUnitario, Hora, Motivo, Nome,
    // Empregado, Recibo, Data, Valor, in (Matricula, Codigo, Motivo) order.
    static bool porEmpregado(reporting::ReportBuild &build, const Filtro &f, reporting::Linhas *out);

    // The per-item list ranked by quantity (ties in code order), or back in code order.
    static void ordenaPorQuantidade(reporting::Linhas *l);
    static void ordenaPorCodigo(reporting::Linhas *l);
    // The per-line orders: by name, or by matricula and code (ties keep their order).
    enum OrdemEnvio { MatriculaCodigoMotivo, Nome, MatriculaCodigo };
    static void ordenaEnvios(reporting::Linhas *l, OrdemEnvio o);

    // The report's filter texts as the window shows them.
    struct Textos {
        QString gerencia, periodo, supervisor, encarregado, empregado, setor, motivo, contrato;
        bool emPoder = false;
    };
    static QStringList linhasCabecalho(const Textos &t, bool comEmpregado);

    static reporting::ReportKey chave(bool porEmpregado);
    static report::Report relatorio(const reporting::Linhas &rows, const Textos &t);
    static report::Report relatorioPorEmpregado(const reporting::Linhas &rows, const Textos &t);
    static void planilha(const reporting::Linhas &rows, bool porEmpregado, const Textos &t,
                         reporting::PlanilhaExport *out);
};

} // namespace tav::stockreports
