/*
 * Holds the widget builders and small behaviours shared by the term windows. Builders give each
 * widget the caller's parent and hand pointers back through the return value or out-parameters;
 * the fill, read and clear helpers use those pointers unchecked, so the builders must run first.
 * Arrays of three are indexed by kind, except in orderBox and lineOrderOf, where the index is the
 * sort order. termRow and takeTermRow agree on where a grid row keeps its number and observations.
 * The session's MatriculaAtual carries the employee to and from the picker.
 */
#include "terms/windows/TermWidgets.h"

#include "data/module/DataModule3.h"
#include "data/pickers/Pickers.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace tav::terms {

HiddenFieldsBox::HiddenFieldsBox(QWidget *parent, bool reprintOrder)
    : QGroupBox(QStringLiteral("NO TERMO NÃO MOSTRAR OS CAMPOS"), parent)
{
    setObjectName(QStringLiteral("GroupBoxOcultos"));
    cpf = new QCheckBox(QStringLiteral("CPF"), this);
    admissao = new QCheckBox(QStringLiteral("Data admissão"), this);
    gerencia = new QCheckBox(QStringLiteral("Gerência"), this);
    encarregado = new QCheckBox(QStringLiteral("Encarregado"), this);
    supervisor = new QCheckBox(QStringLiteral("Supervisor"), this);
    auto *g = new QGridLayout(this);
    // Only the placement differs, three boxes to a row: admissao sits in column 1 normally and in
    // column 2 for a reprint, while encarregado (i = 3) opens the second row either way.
    const QList<QCheckBox *> order = reprintOrder ? QList<QCheckBox *>{cpf, gerencia, admissao, encarregado, supervisor}
                                                  : QList<QCheckBox *>{cpf, admissao, gerencia, encarregado, supervisor};
    for (int i = 0; i < order.size(); ++i)
        g->addWidget(order.at(i), i / 3, i % 3);
}

// True means the field is left off the term. The values are positional, so their order must match
// the declaration of HiddenFields.
HiddenFields HiddenFieldsBox::value() const
{
    return HiddenFields{cpf->isChecked(), admissao->isChecked(), gerencia->isChecked(), encarregado->isChecked(),
                        supervisor->isChecked()};
}

// Allows one tick or none. It listens to toggled, so ticks set from code count as well. Unticking
// the others raises toggled(false), which returns at once and ends the chain. Each handler keeps
// the whole list, so the boxes must live equally long.
void makeExclusive(const QList<QCheckBox *> &boxes)
{
    for (QCheckBox *b : boxes)
        QObject::connect(b, &QCheckBox::toggled, b, [b, boxes](bool on) {
            if (!on)
                return;
            for (QCheckBox *o : boxes)
                if (o != b)
                    o->setChecked(false);
        });
}

// Empty or undecodable bytes hide the label just as show = false does, and clear drops the old
// picture. Scaling fits the label's size: in the 64x72 of photoLabel, a 640x480 photo becomes
// 64x48.
void showPhoto(QLabel *label, const QByteArray &bytes, bool show)
{
    QPixmap pm;
    if (show && !bytes.isEmpty() && pm.loadFromData(bytes)) {
        label->setPixmap(pm.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->show();
    } else {
        label->clear();
        label->hide();
    }
}

// The session value is used only when there is no data module. With a module whose dataset is
// missing, closed or empty, the result is an empty string, not the session's employee.
QString currentEmployeeOfDataModule()
{
    dm::DataModule3 *m = dm::DataModule3::current();
    if (!m)
        return session().MatriculaAtual;
    dm::Dataset *ds = m->dataset(QStringLiteral("TblEmpregados"));
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return QString();
    return ds->value(QStringLiteral("Matricula")).toString();
}

QLabel *termBanner(const QString &text, QWidget *parent)
{
    auto *banner = new QLabel(text, parent);
    QFont bf = banner->font();
    bf.setBold(true);
    bf.setPointSizeF(bf.pointSizeF() + 3);
    banner->setFont(bf);
    banner->setAlignment(Qt::AlignCenter);
    return banner;
}

// The view does not own the model; whoever creates it must give it a parent, as kindPages does.
QTableView *kindGrid(QAbstractItemModel *model, const QString &objectName, QWidget *parent, int stretchColumn)
{
    auto *v = new QTableView(parent);
    v->setObjectName(objectName);
    v->setModel(model);
    grid::apply(v, {.stretchColumn = stretchColumn});
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->verticalHeader()->hide();
    return v;
}

// The observations travel unseen in the UserRole of the number cell, where takeTermRow finds them.
// setData keeps the type of each QVariant instead of turning it into text. The items have no owner
// until a model takes the row.
QList<QStandardItem *> termRow(const QVariant &data, const QVariant &numero, const QVariant &observacoes)
{
    auto *d = new QStandardItem;
    d->setData(data, Qt::DisplayRole);
    auto *n = new QStandardItem;
    n->setData(numero, Qt::DisplayRole);
    n->setData(observacoes, Qt::UserRole);
    return {d, n};
}

// A count of 0 leaves the bare caption; base "EPI" with 3 gives "EPI (3)".
QString countedTab(const QString &base, int count)
{
    return count == 0 ? base : QStringLiteral("%1 (%2)").arg(base).arg(count);
}

// Ticking a kind unticks the other two and turns to its page without raising currentChanged;
// unticking leaves the page. after runs in both cases, but for user clicks only, not for
// setChecked from code.
void linkKindBoxes(QCheckBox *const (&boxes)[3], QTabWidget *tabs, QObject *context, const std::function<void()> &after)
{
    for (int k = 0; k < 3; ++k) {
        // The handlers keep a pointer to the caller's array, not a copy, so that array must
        // outlive the boxes' connections; a window member does.
        QCheckBox *const *all = boxes;
        QObject::connect(boxes[k], &QCheckBox::clicked, context, [all, tabs, k, after](bool on) {
            if (on) {
                for (int o = 0; o < 3; ++o)
                    if (o != k)
                        all[o]->setChecked(false);
                const QSignalBlocker b(tabs);
                tabs->setCurrentIndex(k);
            }
            after();
        });
    }
}

QLineEdit *matriculaEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Edit1"));
    // Matches the width of eight that the matrícula is padded to; rightJustified would let a
    // longer text through uncut.
    e->setMaxLength(8);
    return e;
}

QLabel *photoLabel(QWidget *parent, const QString &objectName)
{
    auto *foto = new QLabel(parent);
    if (!objectName.isEmpty())
        foto->setObjectName(objectName);
    // showPhoto scales to this size, so it is fixed before any layout has run.
    foto->setFixedSize(64, 72);
    foto->hide();
    return foto;
}

// The out-pointers are written without a check and must not be null. The returned layout has no
// parent until the caller adds it to one.
QHBoxLayout *employeeRow(QWidget *parent, const QString &caption, const QString &nomeName, QLineEdit **matricula,
                         QLabel **nome, QLabel **foto)
{
    auto *empRow = new QHBoxLayout;
    auto *form = new QFormLayout;
    *matricula = matriculaEdit(parent);
    form->addRow(caption, *matricula);
    *nome = new QLabel(parent);
    (*nome)->setObjectName(nomeName);
    form->addRow(QString(), *nome);
    empRow->addLayout(form, 1);
    *foto = photoLabel(parent, QStringLiteral("DBImage1"));
    empRow->addWidget(*foto);
    return empRow;
}

// padded is written before the lookup, so the caller has it even when the result is false. The old
// name goes first and cannot stay beside an unknown matrícula.
bool showEmployee(TermData &data, QLineEdit *matricula, QLabel *nome, QLabel *foto, QString *padded)
{
    *padded = matricula->text().rightJustified(8, QLatin1Char('0'));
    matricula->setText(*padded);
    nome->clear();
    const TermEmployee e = data.employee(*padded);
    if (!e.found) {
        showPhoto(foto, {}, false);
        tav::warn(QStringLiteral("Matrícula não encontrada"));
        return false;
    }
    showPhoto(foto, data.photo(*padded), true);
    nome->setText(e.nome);
    return true;
}

// Clearing the field from code raises no editingFinished, so no lookup of an empty matrícula
// follows.
void clearEmployee(QLineEdit *matricula, QLabel *nome, QLabel *foto, QCheckBox *const (&kinds)[3])
{
    showPhoto(foto, {}, false);
    matricula->clear();
    nome->clear();
    tickOnly(kinds, 0);
}

// Fills both arrays in page order and passes the page index with the clicked row. The grids show
// the models directly, with no proxy between, so that row is valid in models[k] as it stands.
QTabWidget *kindPages(QWidget *parent, const std::array<KindPage, 3> &pages, QStandardItemModel *(&models)[3],
                      QTableView *(&grids)[3], const std::function<void(int, int)> &doubleClicked)
{
    auto *tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    for (int k = 0; k < 3; ++k) {
        models[k] = new QStandardItemModel(parent);
        models[k]->setHorizontalHeaderLabels(pages[k].heads);
        grids[k] = kindGrid(models[k], pages[k].grid, parent);
        QObject::connect(grids[k], &QTableView::doubleClicked, parent,
                         [doubleClicked, k](const QModelIndex &i) { doubleClicked(k, i.row()); });
        tabs->addTab(grids[k], pages[k].tab);
    }
    return tabs;
}

// Changes nothing in the grid: it reports whether column 0 holds the matrícula and copies the name
// from column 1. The match is on exact text, so pass the padded form. Without a match the label
// keeps its text; with several, the last row wins.
bool markPending(QStandardItemModel *model, const QString &matricula, QLabel *nome)
{
    bool found = false;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->item(r, 0)->text() == matricula) {
            found = true;
            nome->setText(model->item(r, 1)->text());
        }
    return found;
}

QStringList firstColumn(QStandardItemModel *model)
{
    QStringList all;
    for (int r = 0; r < model->rowCount(); ++r)
        all << model->item(r, 0)->text();
    return all;
}

// The blocker keeps currentChanged handlers from taking this reset for a user's choice of page.
void showFirstPage(QTabWidget *tabs)
{
    const QSignalBlocker b(tabs);
    tabs->setCurrentIndex(0);
}

// The boxes are independent until linkKindBoxes ties them together. labels must hold at least
// three texts.
QHBoxLayout *kindBoxes(QWidget *parent, const QStringList &labels, const char *const (&names)[3],
                       QCheckBox *(&boxes)[3])
{
    auto *row = new QHBoxLayout;
    for (int k = 0; k < 3; ++k) {
        boxes[k] = new QCheckBox(labels.at(k), parent);
        boxes[k]->setObjectName(QString::fromLatin1(names[k]));
        row->addWidget(boxes[k]);
    }
    return row;
}

QGroupBox *boxAndKit(QWidget *parent, QLineEdit **caixa, QComboBox **kit)
{
    auto *extra = new QGroupBox(QStringLiteral("Informações adicionas para ferramenta e EPI"), parent);
    auto *ef = new QFormLayout(extra);
    *caixa = new QLineEdit(extra);
    (*caixa)->setObjectName(QStringLiteral("Edit2"));
    ef->addRow(QStringLiteral("Nº Cx ou bolsa"), *caixa);
    *kit = new QComboBox(extra);
    (*kit)->setObjectName(QStringLiteral("ComboBox1"));
    (*kit)->setEditable(true);
    ef->addRow(QStringLiteral("Se kit informe...."), *kit);
    return extra;
}

QGroupBox *orderBox(QWidget *parent, const QString &objectName, QRadioButton *(&order)[3])
{
    auto *box = new QGroupBox(QStringLiteral("Ordenar itens por ..."), parent);
    box->setObjectName(objectName);
    auto *ol = new QHBoxLayout(box);
    const QString orders[3] = {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Data entrega")};
    for (int i = 0; i < 3; ++i) {
        order[i] = new QRadioButton(orders[i], box);
        ol->addWidget(order[i]);
    }
    // Radios in one box exclude each other, so one is ticked from here on. Positions 1 and 2 are
    // what lineOrderOf reads as name and date.
    order[0]->setChecked(true);
    return box;
}

// Code is the fallback when neither of the other two is ticked.
LineOrder lineOrderOf(QRadioButton *const (&order)[3])
{
    return order[1]->isChecked() ? LineOrder::Name : order[2]->isChecked() ? LineOrder::Date : LineOrder::Code;
}

void offerKits(QComboBox *kit, const QStringList &kits)
{
    kit->clear();
    kit->addItems(kits);
    // Adding items to an empty combo box selects the first one; clearing the text keeps a kit from
    // being filled in unasked.
    kit->setEditText(QString());
}

QSpinBox *termNumberEdit(QWidget *parent, const QString &objectName)
{
    auto *n = new QSpinBox(parent);
    n->setObjectName(objectName);
    // The default maximum of 99 would cut a number such as 1250 down to 99. The upper limit here
    // still fits an int.
    n->setRange(0, 999999999);
    n->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return n;
}

// Ticks none of the radios, unlike orderBox; the caller has to choose the first kind.
QGroupBox *kindRadios(QWidget *parent, const QString &objectName, const QStringList &labels,
                      QRadioButton *(&radios)[3])
{
    auto *box = new QGroupBox(QStringLiteral("Opção do tipo de Item"), parent);
    box->setObjectName(objectName);
    auto *row = new QHBoxLayout(box);
    for (int k = 0; k < 3; ++k) {
        radios[k] = new QRadioButton(labels.at(k), box);
        row->addWidget(radios[k]);
    }
    return box;
}

// row must exist and be laid out as by termRow, since the item is used unchecked. A number that
// does not convert becomes 0.
void takeTermRow(QStandardItemModel *model, int row, QSpinBox *numero, QPlainTextEdit *obs)
{
    QStandardItem *n = model->item(row, 1);
    numero->setValue(n->data(Qt::DisplayRole).toInt());
    obs->setPlainText(n->data(Qt::UserRole).toString());
}

// The name is hidden, not emptied, so whoever fills it next must also show it, as entraMatricula
// does.
void clearTermChoice(QLabel *foto, QLabel *nome, QSpinBox *numero, QPlainTextEdit *obs)
{
    showPhoto(foto, {}, false);
    nome->hide();
    numero->setValue(0);
    obs->clear();
}

void addButtons(QBoxLayout *row, const QList<QPushButton *> &buttons, int minimumHeight)
{
    for (QPushButton *b : buttons) {
        b->setMinimumHeight(minimumHeight);
        row->addWidget(b);
    }
}

// Maximum goes first because QProgressBar ignores a value above it: 120 of 300 would be dropped
// while the maximum is still the default 100. The function holds the bare pointer, so the gauge
// must outlive it.
std::function<void(int, int)> gaugeProgress(QProgressBar *gauge)
{
    return [gauge](int done, int total) {
        gauge->setMaximum(total);
        gauge->setValue(done);
        gauge->show();
    };
}

QPlainTextEdit *observationsMemo(QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QStringLiteral("Memo1"));
    // Tab moves on to the next field instead of typing a tab into the text.
    m->setTabChangesFocus(true);
    m->setMaximumHeight(70);
    return m;
}

// The option also sets the tick: on shows the box already ticked, off hides it unticked.
void applyValueOption(QLabel *label, QCheckBox *box, bool on)
{
    box->setVisible(on);
    label->setVisible(on);
    box->setChecked(on);
}

// The buttons stay outside the scroll area, so they remain in reach when the options do not fit.
// Fill options before the call, as its size hint is read here once; the scroll area then owns it.
void addScrolledOptions(QBoxLayout *body, QWidget *options, QLayout *buttons, QWidget *parent, int stretch)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("ScrollInformacoes"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(options);
    scroll->setMinimumWidth(options->sizeHint().width() + 24);
    auto *side = new QVBoxLayout;
    side->addWidget(scroll, 1);
    side->addLayout(buttons);
    body->addLayout(side, stretch);
}

QToolButton *employeePickerButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("SpeedButton1"));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Consulta de empregados"));
    return b;
}

// MatriculaAtual is set before the picker opens and read back after a choice. On cancel the field
// is untouched, but the session keeps the value set here.
bool pickEmployee(const QSqlDatabase &db, const CurrentEmployee &current, QLineEdit *matricula, QWidget *parent)
{
    session().MatriculaAtual = current();
    if (!pickers::chooseEmployee(db, parent))
        return false;
    matricula->setText(session().MatriculaAtual);
    return true;
}

IssueContext sessionContext()
{
    IssueContext c;
    const Session &s = session();
    c.mainCompany = s.NomeEmpresaPrincipal;
    c.logoAltura = s.LogoAltura;
    c.logoLargura = s.LogoLargura;
    // compare gives 0 for equal texts, so "PORTUGAL" counts too and any other country gives false.
    c.portugal = s.parametros.Pais.compare(QStringLiteral("Portugal"), Qt::CaseInsensitive) == 0;
    return c;
}

} // namespace tav::terms
