#pragma once
// What the purchase reports (items per supplier, suppliers of an item, EPIs
// acquired) share: their frame, the period row and the supplier list.
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QGridLayout;

namespace tav::stockreports {

// The standard frame of the window with its own export caption, and its own print
// caption where one is given.
reporting::ReportWindowSpec quadroCompras(const QString &nome, const QString &rotuloExporta,
                                          const QString &rotuloImprime = QString());

// The filter grid of the area, "<rotulo> [de] a [ate] [tick]" on its first row; the
// dates stay off while the tick (the whole period) stands, as it does at first.
QGridLayout *linhaPeriodo(QWidget *a, const QString &rotulo, const QString &rotuloTodos, reporting::CampoData **de,
                          reporting::CampoData **ate, QCheckBox **todos);

// The suppliers' names, "Todos os fornecedores" first, captioned on row linha.
QComboBox *listaFornecedores(QSqlDatabase db, QGridLayout *g, QWidget *a, int linha, const QString &rotulo);

} // namespace tav::stockreports
