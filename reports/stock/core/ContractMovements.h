#pragma once
// Entries and exits per contract with values: per item of the ticked kinds (under
// the material filter), the purchases, deliveries (pending and termed) and returns
// of a period, narrowed to one contract or not, beside the present stock; stock,
// deliveries and returns valued at one unit price per item by a chosen rule, the
// purchases at each line's own price.
//
// The catalogue is read once per kind, the movements through the kind's movement
// sources, the prices by one grouped statement per kind; all in the caller's build.
#include "platform/report/Report.h"
#include "reports/stock/core/MovementSources.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <QVector>

namespace tav::stockreports {

// The unit price of a row.
enum class RegraPreco {
    UltimoValor, // the catalogue's UnitBase when above 0, else the last purchase
    Media,       // of every purchase line whose unit value is above 0
    Menor,
    Maior,
};

struct FiltroContratos {
    QDate de, ate;                    // both included
    std::vector<const ItemKind *> kinds; // in the order tools, EPIs, misc items
    QString tipoMaterial;             // empty: every material type
    std::optional<QString> contrato;  // unset: every contract
    bool somenteComMovimento = true;
    RegraPreco regra = RegraPreco::UltimoValor;
};

struct LinhaContratos {
    QString tipo;   // "Ferramentas", "EPIs" or "Itens diversos"
    QString codigo, nome;
    QString contrato; // the chosen contract; empty under every contract
    double quantAquisicao = 0;
    QVariant valCompra; // null for a misc item without purchases in the period
    double quantEnviada = 0, quantDevolve = 0;
    double quantidade = 0; // the catalogue's present stock
    double valUnitario = 0;
    double totEstoque() const { return quantidade * valUnitario; }
    double totEntregas() const { return quantEnviada * valUnitario; }
    double totDevolvidas() const { return quantDevolve * valUnitario; }
};

struct TextosContratos {
    QString de, ate;   // the date fields' texts
    QString tipo;      // the material type list's text
    QString contrato;  // the contract list's text, whatever "Todos" says
    QString base;      // the chosen price rule's caption
};

class ContratosMovimento {
public:
    // The kind word of a result row.
    static QString palavra(const ItemKind &kind);
    static const QStringList &regras(); // the price rules' captions, in order

    // Rows by kind word, then code (EPIs, Ferramentas, Itens diversos). False when a
    // statement failed (the build is over).
    static bool monta(reporting::ReportBuild &build, const FiltroContratos &f, QVector<LinhaContratos> *out);
    // Every `Contrato` of `contratos`, in order.
    static bool contratos(QSqlDatabase db, QStringList *out);

    static reporting::ReportKey chave();
    static report::Report relatorio(const QVector<LinhaContratos> &rows, const TextosContratos &t);
    static void planilha(const QVector<LinhaContratos> &rows, const TextosContratos &t,
                         reporting::PlanilhaExport *out);
};

} // namespace tav::stockreports
