#pragma once
// What the stock reports' layouts share: a report key, a report opened under it, and
// the rows with their field names when a read gave none.
#include "platform/report/Report.h"
#include "shell/reporting/ReportBuild.h"
#include "shell/reporting/ReportHeader.h"

namespace tav::stockreports {

// The key of a window's report: its number, its built-in title and its name.
reporting::ReportKey chaveRelato(int numero, const QString &titulo, const QString &nome = QStringLiteral("Relato"));

// A newer window's key: a missing row is made with its fixed code and revision date.
reporting::ReportKey chaveComRegistro(int numero, const QString &titulo, const QString &nome, const QString &codigo,
                                      const QDate &revisao);

// A report under the key's name and built-in title, with its header lines.
report::Report abreRelatorio(const reporting::ReportKey &k, const QStringList &linhas = {});

// A sum of the field printed at x over w, its caption over rotuloW from rotuloX (below 0:
// just left of the sum).
report::Total soma(const QString &campo, double x, double w, report::Format formato, const QString &rotulo = QString(),
                   double rotuloX = -1, double rotuloW = 40);

// The sum under each group (rotuloGrupo) and under the whole list (rotuloTotal); the
// group joins the section.
void somaPorGrupo(report::Section &s, report::Group g, report::Total t, const QString &rotuloGrupo,
                  const QString &rotuloTotal);

// The rows as the layout reads them: an empty read still names the fields.
reporting::Linhas comCampos(const reporting::Linhas &rows, const QStringList &campos);

} // namespace tav::stockreports
