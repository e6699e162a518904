#pragma once
// The lists of calibrations (tools, `afericao`) and tests (EPIs, `testes`): the
// record of a period by the date done or planned, grouped by who is responsible,
// and the done, planned and overdue lists. A row whose Data is null is open: the
// unit is away. Overdue is judged in SQL: planned before today, for a unit with no
// row planned after today, and never an irrecoverable asset number.
#include "platform/report/Report.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVector>

namespace tav::maintenance {

enum class CalibrationKind { Afericao, Teste }; // tools, EPIs

struct CalibrationRow {
    QString codigo, nome, patrimonio, reponsavel, observacao;
    QDate data, dataPrevista, dataIda;
    QTime hora, horaIda;
};

// The record window: by `Data` (done) or by `DataPrevista` (planned); `allPeriod`
// ignores the dates. Ordered by Reponsavel, then the date descending.
enum class RecordDate { Realizada, Prevista };
QVector<CalibrationRow> calibrationRecord(QSqlDatabase db, CalibrationKind kind, RecordDate by, bool allPeriod,
                                          const QDate &inicio, const QDate &fim);

enum class CalibrationList { Realizados, Programados, Vencidos };
QVector<CalibrationRow> calibrationList(QSqlDatabase db, CalibrationKind kind, CalibrationList list,
                                        const QDate &inicio, const QDate &fim, const QDate &hoje);

// The record's report (RelTestes / RelAfere) and the six lists' reports.
report::Report calibrationRecordReport(CalibrationKind kind, RecordDate by, const QVector<CalibrationRow> &rows,
                                       const QString &periodo);
struct ListReportKey {
    QString nome;   // RelAfericao, RelAfericaoP, AferiVencida, RelTestes, RelTestesP, TestesVencida
    QString titulo; // built-in title
};
ListReportKey calibrationListKey(CalibrationKind kind, CalibrationList list);
report::Report calibrationListReport(CalibrationKind kind, CalibrationList list, const QVector<CalibrationRow> &rows,
                                     const QString &periodo);

} // namespace tav::maintenance
