/*
 * Prints an already registered return term again for one employee. The employee, typed, picked or
 * taken from the current one at show time, goes into m_listed and fills three lists; a chosen row
 * or a typed number then settles the term and its observation. imprimir gathers the widgets into
 * ReturnReprintOptions, hands them to m_reprint and reloads the lists. One index from 0 to 2 ties
 * together the page, the radio button, the model, the grid and the entry of kKinds.
 */
#include "terms/returnterms/windows/ReturnReprintWindow.h"
#include "terms/returnterms/windows/ReturnTermOptions.h"
#include "terms/returnterms/windows/WindowGuard.h"

#include "data/pickers/Pickers.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace tav::terms {

namespace {
// The order is a contract: pages, radio buttons, models and grids are indexed by it, so 1 is Tools
// everywhere. The radio captions in the constructor are written out by hand in the same order.
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};
}

// Builds and wires the widgets but loads no employee; formShow does that. The titles are read from
// the settings here, once, so a title changed later shows in the next window opened.
ReturnReprintWindow::ReturnReprintWindow(QSqlDatabase db, QWidget *parent, CurrentEmployee current,
                                         QString settingsPath)
    : ReprintDialog(db, parent, std::move(current)), m_reprint(db)
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Reimpressão de termo de devolução"));
    m_titles = returnTermTitles(settingsPath);

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *matRow = new QHBoxLayout;
    matRow->addWidget(new QLabel(QStringLiteral("Matrícula"), this));
    m_matricula = matriculaEdit(this);
    matRow->addWidget(m_matricula);
    m_picker = employeePickerButton(this);
    matRow->addWidget(m_picker);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("DBText1"));
    matRow->addWidget(m_nome, 1);
    m_foto = photoLabel(this, QStringLiteral("DBImage1"));
    matRow->addWidget(m_foto);
    left->addLayout(matRow);
    connect(m_matricula, &QLineEdit::editingFinished, this, &ReturnReprintWindow::entraMatricula);
    connect(m_picker, &QToolButton::clicked, this, &ReturnReprintWindow::picker);

    const QStringList heads{QStringLiteral("Data"), QStringLiteral("Número")};
    m_tabs = kindPages(this,
                       {KindPage{QStringLiteral("DBGrid1"), returnTermKind(kKinds[0]).tab, heads},
                        KindPage{QStringLiteral("DBGrid2"), returnTermKind(kKinds[1]).tab, heads},
                        KindPage{QStringLiteral("DBGrid3"), returnTermKind(kKinds[2]).tab, heads}},
                       m_models, m_grids, [this](int k, int row) { escolhe(k, row); });
    // Page and radio button follow each other without looping: setCurrentIndex on the current page
    // emits nothing, and the isChecked test stops the way back. The index is -1 when the tab
    // widget has no page. m_kind is filled by kindRadios further down, so no page may change
    // before then.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && !m_kind[i]->isChecked())
            m_kind[i]->setChecked(true);
    });
    left->addWidget(m_tabs, 1);
    root->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    auto *kindBox = kindRadios(this, QStringLiteral("RadioGroup2"),
                               {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")},
                               m_kind);
    // toggled fires twice per change, for the button going off and for the one coming on; acting
    // on the second alone moves the page once.
    for (int k = 0; k < 3; ++k)
        connect(m_kind[k], &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                m_tabs->setCurrentIndex(k);
        });
    right->addWidget(kindBox);
    auto *form = new QFormLayout;
    m_numero = termNumberEdit(this, QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("Número"), m_numero);
    right->addLayout(form);
    connect(m_numero, &QSpinBox::editingFinished, this, &ReturnReprintWindow::saiNumero);

    auto *group = new QButtonGroup(this);
    right->addWidget(termTypeBox(this,
                                 {QStringLiteral("Padrão de devolução"), QStringLiteral("Roubo, extravio ou perda"),
                                  QStringLiteral("Diária")},
                                 m_types, group));
    m_ticketPanel = ticketPanel(this, QStringLiteral("Panel3"), group, &m_colunas40, &m_termica);
    right->addWidget(m_ticketPanel);

    m_hidden = new HiddenFieldsBox(this, true);
    m_hidden->setTitle(QStringLiteral("NO TERMO NÃO MOSTRAR OS CAMPOS (EPI E FERRAMENTAS)"));
    m_semVale = new QCheckBox(QStringLiteral("Referência a vale"), m_hidden);
    m_semVale->setObjectName(QStringLiteral("CheckBox10"));
    // The check box joins the grid the hidden-fields box already has, at row 1, column 2. With
    // another kind of layout the cast gives null, and the check box would stay a child with no
    // place in the layout.
    if (auto *g = qobject_cast<QGridLayout *>(m_hidden->layout()))
        g->addWidget(m_semVale, 1, 2);
    right->addWidget(m_hidden);
    auto *valueRow = new QHBoxLayout;
    m_valueLabel = new QLabel(QStringLiteral("Mostrar campo"), this);
    m_valueLabel->setObjectName(QStringLiteral("Label7"));
    m_valor = new QCheckBox(QStringLiteral("Valor do item"), this);
    m_valor->setObjectName(QStringLiteral("CheckBox12"));
    valueRow->addWidget(m_valueLabel);
    valueRow->addWidget(m_valor);
    valueRow->addStretch(1);
    right->addLayout(valueRow);
    right->addWidget(new QLabel(QStringLiteral("Observações:"), this));
    m_obs = observationsMemo(this);
    m_obs->setMaximumHeight(80);
    right->addWidget(m_obs);
    right->addStretch(1);
    auto *buttons = new QHBoxLayout;
    m_nova = new QPushButton(QStringLiteral("Nova matrícula"), this);
    m_nova->setObjectName(QStringLiteral("sButton2"));
    m_imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    m_imprimir->setObjectName(QStringLiteral("sButton1"));
    m_imprimir->setAutoDefault(false);
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("sButton3"));
    // Push buttons in a dialog are auto-default, so Enter in "Matrícula" or "Número" would press
    // one of them instead of just finishing the edit.
    for (QPushButton *b : {m_nova, m_imprimir, m_fecha}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(34);
        buttons->addWidget(b);
    }
    right->addLayout(buttons);
    root->addLayout(right, 2);
    connect(m_nova, &QPushButton::clicked, this, &ReturnReprintWindow::novaMatricula);
    connect(m_imprimir, &QPushButton::clicked, this, &ReturnReprintWindow::imprimir);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);
    // Ticked after both connections exist, so page and radio button start out in step.
    m_kind[0]->setChecked(true);
    resize(900, 560);
}

void ReturnReprintWindow::selectKind(int k)
{
    m_kind[k]->setChecked(true);
    m_tabs->setCurrentIndex(k);
}

// Starts from a blank photo and name, then takes over the current employee if there is one. The
// lists are read for that number even when the employee record is not found; name and photo then
// stay hidden.
void ReturnReprintWindow::formShow()
{
    applyValueOption(m_valueLabel, m_valor, TermData(m_db).valueOption());
    showPhoto(m_foto, {}, false);
    m_nome->hide();
    const QString current = m_current();
    if (!current.isEmpty()) {
        m_matricula->setText(current);
        TermData data(m_db);
        const TermEmployee e = data.employee(current);
        if (e.found) {
            m_nome->setText(e.nome);
            m_nome->show();
            showPhoto(m_foto, data.photo(current), true);
        }
        m_listed = current;
        verifica();
    }
    selectKind(0);
    m_matricula->setFocus();
}

// Pads the number with zeros to eight characters, so "123" is looked up as "00000123"; longer text
// is left uncut, and an empty field becomes "00000000". m_listed moves on only when the employee
// is found.
void ReturnReprintWindow::entraMatricula()
{
    const QString padded = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    m_matricula->setText(padded);
    TermData data(m_db);
    const TermEmployee e = data.employee(padded);
    if (!e.found) {
        showPhoto(m_foto, {}, false);
        m_nome->hide();
        tav::warn(QStringLiteral("Empregado não cadastrado"));
        return;
    }
    m_nome->setText(e.nome);
    m_nome->show();
    showPhoto(m_foto, data.photo(padded), true);
    m_listed = padded;
    verifica();
}

// Reads by m_listed and not by the field, so a number still being typed does not change whose
// terms are shown. imprimir calls it again for the same employee.
void ReturnReprintWindow::verifica()
{
    for (int k = 0; k < 3; ++k) {
        fillPage(m_tabs, k, m_models[k], returnTermKind(kKinds[k]).tab, m_reprint.listaTermos(kKinds[k], m_listed),
                 [](const ReturnRegisterRow &r) { return termRow(r.data, r.numero, r.observacoes); });
        grid::refit(m_grids[k]);
    }
}

// Fills number and observation from the row, then sets the kind too, because saiNumero and
// imprimir take the kind from the radio buttons and not from the list that was clicked.
void ReturnReprintWindow::escolhe(int kind, int row)
{
    takeTermRow(m_models[kind], row, m_numero, m_obs);
    selectKind(kind);
}

// A number counts within the ticked kind and the listed employee. When no such term is registered
// the observation is emptied, so the text of the term chosen before is not carried to another
// number.
void ReturnReprintWindow::saiNumero()
{
    ReturnRegisterRow r;
    if (m_reprint.registerRow(kKinds[kindIndex()], m_listed, m_numero->value(), &r))
        m_obs->setPlainText(r.observacoes);
    else
        m_obs->clear();
}

void ReturnReprintWindow::novaMatricula()
{
    clearTermChoice(m_foto, m_nome, m_numero, m_obs);
    m_matricula->clear();
    m_matricula->setFocus();
}

// Text set by code does not emit editingFinished, so the look-up has to be called here once an
// employee was picked.
void ReturnReprintWindow::picker()
{
    if (pickEmployee(m_db, m_current, m_matricula, this))
        entraMatricula();
}

void ReturnReprintWindow::imprimir()
{
    ReturnReprintOptions o;
    o.kind = kKinds[kindIndex()];
    o.type = termTypeOf(m_types);
    o.title = returnTermTitle(m_titles, o.kind, o.type);
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.numero = m_numero->value();
    // Padded again here, so the print does not depend on entraMatricula having rewritten the
    // field.
    o.matricula = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    o.observacoes = m_obs->toPlainText();
    o.hidden = m_hidden->value();
    o.semVale = m_semVale->isChecked();
    // isHidden() tells whether the box itself was hidden, whatever its parents do, so a tick left
    // in a hidden box does not show the value.
    o.showValue = !m_valor->isHidden() && m_valor->isChecked();
    QString error;
    // A failure with an empty error text ends without a message. The lists are reloaded after
    // success and failure alike.
    if (!m_reprint.imprime(o, sessionContext(), this, &error) && !error.isEmpty())
        tav::warn(error);
    // The stored observation shows on its row.
    verifica();
}

// Must happen in this destructor: the child widgets are deleted later, by QWidget's, when the
// members of this class are already gone.
ReturnReprintWindow::~ReturnReprintWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnectChildren(this);
}

} // namespace tav::terms
