#pragma once
// Opening the pickers the way every caller does: set the session fields, show the
// window modally, read the session back. Tests of the callers replace the modal run.
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace tav::pickers {

// The employee picker; true when an employee was chosen (MatriculaAtual then holds
// him). "Seleciona" on an empty list empties MatriculaAtual and is no choice; closing
// the window leaves MatriculaAtual as it was.
bool chooseEmployee(const QSqlDatabase &db, QWidget *parent = nullptr);

// "Empregados cadastrados" (TForm74): true when an employee was chosen (MatriculaAtual
// then holds him); "Fecha" leaves MatriculaAtual as the caller put it.
bool chooseRegisteredEmployee(const QSqlDatabase &db, QWidget *parent = nullptr);

// The item picker for kind "F", "E" or "I", starting from the code currentCode;
// true when an item was chosen (CodigoItemAtual then holds it); "Seleciona" on an
// empty list empties CodigoItemAtual and is no choice. consumableBox false hides the
// consumable filter (the console's form of the picker has none).
bool chooseItem(const QSqlDatabase &db, const QString &kind, const QString &currentCode,
                bool onlyConsumable = false, QWidget *parent = nullptr, bool consumableBox = true);

// How a picker window runs: exec() unless a test installs its own (it gets the window,
// already set up, and returns the dialog's result). An empty function restores exec().
using Runner = std::function<int(QDialog &)>;
void setRunner(Runner runner);
// Runs a picker window of another folder the same way (exec() or the test's runner).
int runPicker(QDialog &dialog);

} // namespace tav::pickers
