#pragma once
// What "Relação" and "Exporta p/ Excel" build from the summary (the stock synthesis
// side by side per company, the ABC curve of items) or from the company connected last
// (the ABC curve of employees). Each curve row carries its running sum ("AC") and the
// class colour: navy up to 80 %, olive above 80 %, green above 95 %.
#include "console/core/ConsoleSettings.h"
#include "console/core/MovementSummary.h"

#include <QColor>
#include <optional>

namespace tav::console {

inline constexpr int kSynthesisColumns = 20;

struct SynthesisRow {
    QString tipo, codigo, descricao;
    double vlunit = 0;
    std::array<std::optional<double>, kSynthesisColumns> f{}; // f01 … f20, empty when not summarised
    double total() const;
};

// GeraSintese: column n is entry n of the list file (1 … 20), ticked or not; a row of
// a company with no column (entries 21 … 30) is left out. financial: stock × VlUnit.
QVector<SynthesisRow> buildSynthesis(const MovementSummary &summary, const QVector<Company> &companies,
                                     bool financial, bool byDescription);
// The legend: "01 - name" for every configured entry up to 20.
QStringList synthesisLegend(const QVector<Company> &companies);

struct CurveRow {
    QString codigo, tipo, descricao; // item curve
    QString matricula, nome;         // employee curve
    double quantidade = 0, vlunitario = 0, valortotal = 0;
    std::optional<double> percentual; // empty when the grand total is 0
    double acumulado = 0;             // running sum of percentual, in the curve's order
    QColor classColor() const;
};

// The class colour of a running sum.
QColor abcColor(double runningSum);

// GeraCurvaABC: the outflow (totsaidas) of every item, summed over the companies,
// in descending order of percentual.
QVector<CurveRow> buildItemCurve(const MovementSummary &summary, bool financial);

struct EmployeeCurveCriteria {
    QVector<const ItemKind *> kinds;
    bool oneItem = false; // "Item selecionado": only `item` (the text of the code field)
    QString item;
    Period period;
    bool financial = false;
};

// GeraCurvaABCEmpregado on the company connected last: per kind one grouped statement
// of the delivery history joined to the catalogue's base price, then one of the names,
// all in one consistent view. False with the database's text when one failed.
bool buildEmployeeCurve(QSqlDatabase db, const EmployeeCurveCriteria &c, QVector<CurveRow> *out,
                        QString *error);

} // namespace tav::console
