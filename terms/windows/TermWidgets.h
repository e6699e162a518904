#pragma once
// Pieces the term and return-term windows share: the five "NO TERMO NÃO MOSTRAR OS
// CAMPOS" boxes, the output options that exclude one another, the banner, the lists
// per kind, the observations, the value option, the employee picker button, the photo,
// and where the windows find the current employee and the session's context.
#include "terms/core/TermIssue.h"

#include <QStandardItemModel>
#include <QTabWidget>
#include <array>

#include <QGroupBox>
#include <QList>
#include <QSqlDatabase>
#include <functional>

class QAbstractItemModel;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tav::terms {

class HiddenFieldsBox : public QGroupBox {
    Q_OBJECT
public:
    // The reprint orders its boxes "CPF", "Gerência", "Data admissão", ...
    explicit HiddenFieldsBox(QWidget *parent = nullptr, bool reprintOrder = false);
    HiddenFields value() const;
    QCheckBox *cpf, *admissao, *gerencia, *encarregado, *supervisor;
};

// Ticking one box of the list unticks the others.
void makeExclusive(const QList<QCheckBox *> &boxes);

// Shows the photo bytes scaled into label (hidden when empty or when show is false).
void showPhoto(QLabel *label, const QByteArray &bytes, bool show);

// The matricula of the data module's employees dataset current row ("" when none).
QString currentEmployeeOfDataModule();
using CurrentEmployee = std::function<QString()>;

// The bold, centred banner over an issue window.
QLabel *termBanner(const QString &text, QWidget *parent);

// A read-only list of one kind (employees or terms): whole rows, one at a time.
QTableView *kindGrid(QAbstractItemModel *model, const QString &objectName, QWidget *parent, int stretchColumn = 1);

// A line of a reprint's term list: the date, and the number carrying the term's
// observations (Qt::UserRole).
QList<QStandardItem *> termRow(const QVariant &data, const QVariant &numero, const QVariant &observacoes);

// A kind's page caption: its name, and the count of its rows when there are any.
QString countedTab(const QString &base, int count);

// The issue windows' three kind boxes: ticking one unticks the others and turns to its
// page without the page's own reaction; then `after` runs, ticked or not.
void linkKindBoxes(QCheckBox *const (&boxes)[3], QTabWidget *tabs, QObject *context,
                   const std::function<void()> &after);
// The ticked box of three, or `none`.
template <class Box>
int tickedIndex(Box *const (&boxes)[3], int none)
{
    for (int k = 0; k < 3; ++k)
        if (boxes[k]->isChecked())
            return k;
    return none;
}

// Ticks the box (or button) of index and unticks the other two.
template <class Box>
void tickOnly(Box *const (&boxes)[3], int index)
{
    for (int k = 0; k < 3; ++k)
        boxes[k]->setChecked(k == index);
}

// "Matrícula": eight characters, padded with zeros when it is left.
QLineEdit *matriculaEdit(QWidget *parent);
// The employee's photo beside the matrícula, hidden until there is one.
QLabel *photoLabel(QWidget *parent, const QString &objectName = QString());
// An issue window's employee: the matrícula under its caption and the name under it,
// the photo beside them.
QHBoxLayout *employeeRow(QWidget *parent, const QString &caption, const QString &nomeName, QLineEdit **matricula,
                         QLabel **nome, QLabel **foto);
// Pads the typed matrícula and shows the employee's name and photo; false, with the
// warning, when there is no such employee.
bool showEmployee(TermData &data, QLineEdit *matricula, QLabel *nome, QLabel *foto, QString *padded);
// The matrícula, name and photo emptied, the first kind ticked: how an issue window opens.
void clearEmployee(QLineEdit *matricula, QLabel *nome, QLabel *foto, QCheckBox *const (&kinds)[3]);

// The list of each kind on its page: grid name, page caption and column headings.
struct KindPage {
    QString grid;
    QString tab;
    QStringList heads;
};
// One read-only list per kind in a "PageControl1"; a double click gives its kind and row.
QTabWidget *kindPages(QWidget *parent, const std::array<KindPage, 3> &pages, QStandardItemModel *(&models)[3],
                      QTableView *(&grids)[3], const std::function<void(int, int)> &doubleClicked);
// The rows of kind k's page and their count in its caption.
template <class Rows, class MakeRow>
void fillPage(QTabWidget *tabs, int k, QStandardItemModel *model, const QString &tab, const Rows &rows,
              const MakeRow &makeRow);
// Marks the employee of the page's rows (by matrícula in the first column), showing the
// name the list has; true when the list holds them.
bool markPending(QStandardItemModel *model, const QString &matricula, QLabel *nome);
// The first column of every row: the employees of a page.
QStringList firstColumn(QStandardItemModel *model);
// Turns to the first page without the page's own reaction.
void showFirstPage(QTabWidget *tabs);

// The three kind boxes in a row, named as their windows name them.
QHBoxLayout *kindBoxes(QWidget *parent, const QStringList &labels, const char *const (&names)[3],
                       QCheckBox *(&boxes)[3]);

// "Informações adicionas para ferramenta e EPI": the box or bag number and the kit.
QGroupBox *boxAndKit(QWidget *parent, QLineEdit **caixa, QComboBox **kit);
// "Ordenar itens por ...": code (ticked), name, delivery date; and the order chosen.
QGroupBox *orderBox(QWidget *parent, const QString &objectName, QRadioButton *(&order)[3]);
LineOrder lineOrderOf(QRadioButton *const (&order)[3]);
// The kits offered in an issue window, none chosen.
void offerKits(QComboBox *kit, const QStringList &kits);

// A reprint's choice: the term number (no spin buttons) and the kind's three buttons in
// their group box.
QSpinBox *termNumberEdit(QWidget *parent, const QString &objectName);
QGroupBox *kindRadios(QWidget *parent, const QString &objectName, const QStringList &labels,
                      QRadioButton *(&radios)[3]);
// A term chosen in a reprint's list: its number, and the observations it carries.
void takeTermRow(QStandardItemModel *model, int row, QSpinBox *numero, QPlainTextEdit *obs);
// A reprint ready for the next employee: no photo, name, number or observations.
void clearTermChoice(QLabel *foto, QLabel *nome, QSpinBox *numero, QPlainTextEdit *obs);

// The push buttons of a window in their row, as high as the window wants them.
void addButtons(QBoxLayout *row, const QList<QPushButton *> &buttons, int minimumHeight);
// A term's progress on the gauge, shown while it runs.
std::function<void(int, int)> gaugeProgress(QProgressBar *gauge);

// "Observações:": Tab leaves it; a few lines high.
QPlainTextEdit *observationsMemo(QWidget *parent);

// "Mostrar campo" / "Valor do item" follow the value option: shown and ticked when on.
void applyValueOption(QLabel *label, QCheckBox *box, bool on);

// The options of an issue window scroll when it is embedded in a short panel; the
// buttons under them stay in sight.
void addScrolledOptions(QBoxLayout *body, QWidget *options, QLayout *buttons, QWidget *parent, int stretch);

// The "..." button beside the matrícula, and what it does: the employee picker opens
// on the current employee; a choice goes into the box. True when one was chosen.
QToolButton *employeePickerButton(QWidget *parent);
bool pickEmployee(const QSqlDatabase &db, const CurrentEmployee &current, QLineEdit *matricula, QWidget *parent);

// The session's fields the documents use.
IssueContext sessionContext();

template <class Rows, class MakeRow>
void fillPage(QTabWidget *tabs, int k, QStandardItemModel *model, const QString &tab, const Rows &rows,
              const MakeRow &makeRow)
{
    model->removeRows(0, model->rowCount());
    for (const auto &r : rows)
        model->appendRow(makeRow(r));
    tabs->setTabText(k, countedTab(tab, int(rows.size())));
}

} // namespace tav::terms
