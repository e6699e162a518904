#pragma once
// The stock movement report (entries and exits): per item code of one kind, the
// sums of every movement source over a period, or over everything up to a date (a
// position: no opening balance is stored, so a position is the sum of all movements
// from the first one), set against the catalogue's present stock and valued at the
// item's present UltimoValor.
//
// The items are the codes with a stock-per-location row (at the chosen location,
// of the chosen material type), read in one statement joined to the catalogue; a
// code without such a row counts nowhere. The movement sums come from the kind's
// movement sources, all in the caller's build. Nothing is written.
#include "platform/report/Report.h"
#include "reports/stock/core/MovementSources.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <QVector>

namespace tav::stockreports {

struct FiltroEntradasSaidas {
    const ItemKind *kind = nullptr;
    bool posicao = false;   // "Posição na data informada": everything up to `de`
    QDate de, ate;          // the period, or the position date in `de`
    QString local;          // empty: every location
    QString tipoMaterial;   // empty: every material type
    bool somenteComMovimento = true; // drop the items without movement
    bool diferenca = false;          // compute the difference to the present stock
};

struct LinhaEntradasSaidas {
    QString codigo, nome;
    Totais t;
    double quantidade = 0;  // the balance the movements give
    QVariant estoque;       // the catalogue's Quantidade; null when the code is not in it
    QVariant preco;         // UltimoValor; null when the code is not in the catalogue
    double valor = 0;       // quantidade x preco
    double diferenca = 0;   // estoque - quantidade, half-even to 3 decimals; 0 unless asked
};

// What the printout and the workbook say of the filters.
struct TextosEntradasSaidas {
    QString tipo;     // the material type list's text
    QString estoque;  // the location list's text
    QString periodo;  // "Período: d a d" or "Posição em: d"
    bool valor = false;     // "Mostra coluna com valor total em estoque"
    bool diferenca = false; // "Mostra coluna com diferença do estoque atual"
};

class EntradasSaidas {
public:
    // Rows in code order. False when a statement failed (the build is over).
    static bool monta(reporting::ReportBuild &build, const FiltroEntradasSaidas &filtro,
                      QVector<LinhaEntradasSaidas> *out);
    // The balance: entries minus exits; consumption is shown but not part of it.
    static double saldo(const Totais &t);
    // "Mostra somente estoque incompatível": only rows whose difference is not 0.
    static void somenteIncompativeis(QVector<LinhaEntradasSaidas> *rows);
    // The print's order.
    static void ordenaPorNome(QVector<LinhaEntradasSaidas> *rows);

    // The report key and layout of the kind (landscape, one line per row).
    static reporting::ReportKey chave(const ItemKind &kind);
    static report::Report relatorio(const QVector<LinhaEntradasSaidas> &rows, const ItemKind &kind,
                                    const TextosEntradasSaidas &t);
    // The workbook: every number written, whatever the boxes show.
    static void planilha(const QVector<LinhaEntradasSaidas> &rows, const ItemKind &kind,
                         const TextosEntradasSaidas &t, reporting::PlanilhaExport *out);
};

} // namespace tav::stockreports
