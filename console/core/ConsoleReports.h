#pragma once
// The console's results as printed reports and as sheets. The console heads its own
// reports (title, print date and time, "Página n de N"): no code box, logo or company
// line, as the main program's header rule would give.
#include "console/core/Curves.h"
#include "platform/report/Report.h"

#include <QAbstractTableModel>

namespace tav::console {

// A result as the sheet takes it: the field names, the headings (the display label, or
// the field name where there is none) and the rows in their order.
struct ResultTable {
    QString sheetName;
    QStringList fields;
    QStringList headings;
    QVector<report::Values> rows;
};

ResultTable summaryTable(const QVector<SummaryRow> &rows);
ResultTable synthesisTable(const QVector<SynthesisRow> &rows);
ResultTable itemCurveTable(const QVector<CurveRow> &rows);
ResultTable employeeCurveTable(const QVector<CurveRow> &rows);
ResultTable semesterTable(const QVector<SemesterRow> &rows);

// The table as a grid, for sheet::exportModel.
class ResultModel final : public QAbstractTableModel {
public:
    explicit ResultModel(ResultTable table, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_table(std::move(table)) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_table.rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_table.headings.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    const ResultTable &table() const { return m_table; }

private:
    ResultTable m_table;
};

// Relato (byCompany: a group per company, choices 0 and 1) or Relato2 (choices 2, 3).
report::Report movementReport(const QVector<SummaryRow> &rows, bool byCompany);
// SinteseC.
report::Report synthesisReport(const QVector<SynthesisRow> &rows, const QStringList &legend, bool financial);
// CurvaABC and CurvaABCEmpregado.
report::Report itemCurveReport(const QVector<CurveRow> &rows, bool financial);
report::Report employeeCurveReport(const QVector<CurveRow> &rows, bool financial);
// Semestre6; months are the seven windows of the run (their headings on the columns).
report::Report semesterReport(const QVector<SemesterRow> &rows, const QVector<fmt::MonthWindow> &months);

// The titles.
QString synthesisTitle(bool financial);
QString itemCurveTitle(bool financial);
QString employeeCurveTitle(bool financial);

} // namespace tav::console
