#pragma once
// The pieces the one-employee report windows (check-list, EPI history) build and
// run alike: the banner, the read-only grid, the employee's name and photo, the
// picker and the handlers let go on closing. Their banner: faixaDaJanela.
#include "reports/custody/CustodyFilters.h"
#include "reports/custody/core/CheckList.h"

#include <QFont>
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QObject;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace tav::custody {

class RowsModel;

// A read-only grid of whole rows over the model, the stretched column given.
QTableView *gradeDeLinhas(RowsModel *model, int esticada, QWidget *parent);

// Leaving the number field: the photo hidden, the number padded to eight digits in
// the field and the employee read; *padded gets the padded number.
CheckEmployee leEmpregado(QSqlDatabase db, QLineEdit *matricula, QLabel *foto, QString *padded, QSqlError *error);

// After an employee was read: a failed statement said, or an unknown number said
// and the name cleared and hidden; Encontrado when there is an employee to show.
enum class Leitura { Falhou, NaoCadastrado, Encontrado };
Leitura confereEmpregado(const QSqlError &err, bool encontrado, QLabel *nome);

// The employee found: the name and the photo shown.
void mostraEmpregado(const CheckEmployee &e, QLabel *nome, QLabel *foto);

// The picker's employee put in the number field; the caller then reads it as if left.
void escolheEmpregado(QSqlDatabase db, QWidget *parent, QLineEdit *matricula);

// Closing a window still shown hides it after the window's part is gone: a focus
// leaving a field then must not run the window's handlers.
void desligaFilhos(QObject *w);

} // namespace tav::custody
