#pragma once
// The purchase lines bought from one supplier or from all, of one kind or of all
// ("Tudo"), each with its supplier's and item's names by joins ("Não cadastrado" for
// a code outside its catalogue), grouped by supplier with the line values summed.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <optional>

namespace tav::stockreports {

struct FiltroItensFornecedor {
    enum Tipo { Ferramentas, Epis, Diversos, Tudo };
    Tipo tipo = Tudo;
    // Unset: every supplier. A name that matched no supplier gives an empty code,
    // which matches no line.
    std::optional<QString> fornecedor;
    bool todoPeriodo = true;
    QDate de, ate; // both included
    bool porNome = false; // "Nome do item": supplier name then item name; else then code
};

class ItensFornecedor {
public:
    // TblFornecidos: Fornecedor, NomeFornece, UltData, NotaFiscal, Tipo, Codigo, Nome,
    // Qtdade, UltValor, Total. False when the statement failed.
    static bool monta(reporting::ReportBuild &build, const FiltroItensFornecedor &f, reporting::Linhas *out);
    // The supplier's code by its exact name; empty when none bears it.
    static QString codigoFornecedor(QSqlDatabase db, const QString &nome);
    // Every supplier name, in order.
    static bool nomesFornecedores(QSqlDatabase db, QStringList *out);

    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo);
    static QVector<reporting::CampoDataset> camposExportacao();
};

struct FiltroFornecedoresItem {
    const ItemKind *kind = nullptr;
    std::optional<QString> item; // one item by its exact name (every item bearing it); unset: all
    QString filtroNome;          // all items: the upper-cased name contains it (trimmed); empty: every item
    std::optional<QString> fornecedor; // as in FiltroItensFornecedor
    bool todoPeriodo = true;
    QDate de, ate;
};

// The suppliers of an item, or of every item of a kind: its purchase lines with the
// catalogue's name (QItensFornece: Tipo, codigo, NomeItem, fornecedor, Nome, data,
// notafiscal, qtdade, valunitario).
class FornecedoresItem {
public:
    static bool monta(reporting::ReportBuild &build, const FiltroFornecedoresItem &f, reporting::Linhas *out);
    // Every item name of the kind, in order.
    static bool nomesItens(QSqlDatabase db, const ItemKind &kind, QStringList *out);
    static reporting::ReportKey chaveItem();   // rItensFornece: the single item
    static reporting::ReportKey chaveFiltro(); // RelatoFiltro: the general list
    static report::Report relatorioItem(const reporting::Linhas &rows, const QString &linhaPeriodo);
    static report::Report relatorioFiltro(const reporting::Linhas &rows, const QString &tituloItem,
                                          const QStringList &linhas);
};

} // namespace tav::stockreports
