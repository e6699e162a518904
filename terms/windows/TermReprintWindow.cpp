/*
 * Takes a matrícula, lists the terms registered for it per kind and prints the chosen one again.
 * entraMatricula pads and looks up the employee and has listaTermos fill the three pages. A double
 * click (escolhe) or a typed number (saiNumero) then brings in the observations, and imprimir
 * gathers the widgets into ReprintOptions for m_reprint. The lookups share m_matriculaTermo, so it
 * must be set before the lists or a number are read. selectKind keeps the radios and the tabs on
 * the same kind.
 */
#include "terms/windows/TermReprintWindow.h"

#include "data/pickers/Pickers.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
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
// The position here is the kind index shared by tabs, grids, models and radios; reordering it
// alone would pair captions and rows with the wrong kind.
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};
}

// Builds and wires the widgets; the employee lookup waits for formShow. The widgets have the
// dialog as ancestor, so Qt deletes them with it.
TermReprintWindow::TermReprintWindow(QSqlDatabase db, QWidget *parent, CurrentEmployee current)
    : ReprintDialog(db, parent, std::move(current)), m_reprint(db)
{
    setObjectName(QStringLiteral("TForm61"));
    setWindowTitle(QStringLiteral("Reimpressão de termo de responsabilidade"));
    auto *root = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *empRow = new QHBoxLayout;
    auto *ef = new QFormLayout;
    auto *matRow = new QHBoxLayout;
    m_matricula = matriculaEdit(this);
    m_picker = employeePickerButton(this);
    matRow->addWidget(m_matricula);
    matRow->addWidget(m_picker);
    ef->addRow(QStringLiteral("Matrícula"), matRow);
    m_nome = new QLabel(this);
    ef->addRow(QString(), m_nome);
    empRow->addLayout(ef, 1);
    m_foto = photoLabel(this);
    empRow->addWidget(m_foto);
    left->addLayout(empRow);
    connect(m_matricula, &QLineEdit::editingFinished, this, &TermReprintWindow::entraMatricula);
    connect(m_picker, &QToolButton::clicked, this, &TermReprintWindow::picker);

    const QStringList heads{QStringLiteral("Data"), QStringLiteral("Número")};
    // The grids' object names do not follow the index: kind 0 is DBGrid2 and kind 1 is DBGrid1.
    // Code should go by the index k that the callback receives.
    m_tabs = kindPages(this,
                       {KindPage{QStringLiteral("DBGrid2"), termKind(kKinds[0]).tab, heads},
                        KindPage{QStringLiteral("DBGrid1"), termKind(kKinds[1]).tab, heads},
                        KindPage{QStringLiteral("DBGrid3"), termKind(kKinds[2]).tab, heads}},
                       m_models, m_grids, [this](int k, int row) { escolhe(k, row); });
    // The pages are already added by now. Adding the first one changes the current tab, and
    // selectKind would then use m_kind before kindRadios has filled it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { selectKind(i); });
    left->addWidget(m_tabs, 1);
    root->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *kindBox = kindRadios(
        this, QStringLiteral("RadioGroup1"),
        {termKind(kKinds[0]).label, termKind(kKinds[1]).label, termKind(kKinds[2]).label}, m_kind);
    // clicked comes from the user alone, so the setChecked calls here and in selectKind do not run
    // this handler again.
    for (int k = 0; k < 3; ++k)
        connect(m_kind[k], &QRadioButton::clicked, this, [this, k] { selectKind(k); });
    m_kind[0]->setChecked(true);
    right->addWidget(kindBox);
    auto *nf = new QFormLayout;
    m_numero = termNumberEdit(this, QStringLiteral("XNumEdit1"));
    connect(m_numero, &QSpinBox::editingFinished, this, &TermReprintWindow::saiNumero);
    nf->addRow(QStringLiteral("Número"), m_numero);
    m_caixa = new QLineEdit(this);
    m_caixa->setObjectName(QStringLiteral("Edit2"));
    nf->addRow(QStringLiteral("Nº Caixa ou bolsa (ferramenta/Epi)"), m_caixa);
    right->addLayout(nf);
    right->addWidget(orderBox(this, QStringLiteral("RadioGroup2"), m_order));
    right->addWidget(new QLabel(QStringLiteral("Observações:"), this));
    m_obs = observationsMemo(this);
    right->addWidget(m_obs);
    m_assinatura = new QCheckBox(QStringLiteral("Assinatura individual para cada item (ferramentas/EPI)"), this);
    m_assinatura->setObjectName(QStringLiteral("CheckBox3"));
    m_sintetica = new QCheckBox(QStringLiteral("Imprimir ficha sintética"), this);
    m_sintetica->setObjectName(QStringLiteral("CheckBox13"));
    m_colunas40 = new QCheckBox(QStringLiteral("Imprimir em impressora  40 colunas"), this);
    m_colunas40->setObjectName(QStringLiteral("CheckBox9"));
    m_termica = new QCheckBox(QStringLiteral("Imprimir em impressora  térmica 58mm"), this);
    m_termica->setObjectName(QStringLiteral("CheckBox1"));
    for (QCheckBox *b : {m_assinatura, m_sintetica, m_colunas40, m_termica})
        right->addWidget(b);
    // At most one of the four stays ticked, and none is allowed too: imprimir then prints the main
    // form, not as a ticket.
    makeExclusive({m_assinatura, m_sintetica, m_colunas40, m_termica});
    auto *valueRow = new QHBoxLayout;
    m_valueLabel = new QLabel(QStringLiteral("Mostrar campo"), this);
    m_valor = new QCheckBox(QStringLiteral("Valor do item"), this);
    m_valor->setObjectName(QStringLiteral("CheckBox2"));
    valueRow->addWidget(m_valueLabel);
    valueRow->addWidget(m_valor);
    valueRow->addStretch(1);
    right->addLayout(valueRow);
    // true asks for the reprint arrangement of the boxes; the value read back does not depend on
    // it.
    m_hidden = new HiddenFieldsBox(this, true);
    right->addWidget(m_hidden);
    auto *buttons = new QHBoxLayout;
    m_nova = new QPushButton(QStringLiteral("Nova matrícula"), this);
    m_nova->setObjectName(QStringLiteral("sButton1"));
    m_imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    m_imprimir->setObjectName(QStringLiteral("sButton2"));
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("sButton3"));
    addButtons(buttons, {m_nova, m_imprimir, m_fecha}, 34);
    right->addLayout(buttons);
    right->addStretch(1);
    connect(m_nova, &QPushButton::clicked, this, &TermReprintWindow::novaMatricula);
    connect(m_imprimir, &QPushButton::clicked, this, &TermReprintWindow::imprimir);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);
    root->addLayout(right, 1);
    resize(980, 560);
}

// Called from a tab change, a radio click, a chosen row and formShow. Blocking m_tabs stops its
// currentChanged from calling back in here; the page itself still changes.
void TermReprintWindow::selectKind(int k)
{
    m_kind[k]->setChecked(true);
    const QSignalBlocker b(m_tabs);
    m_tabs->setCurrentIndex(k);
}

// An empty current employee leaves the field as it was. The value option is applied again at each
// call, which also resets its tick.
void TermReprintWindow::formShow()
{
    applyValueOption(m_valueLabel, m_valor, m_reprint.data().valueOption());
    const QString current = m_current();
    if (!current.isEmpty())
        m_matricula->setText(current);
    selectKind(0);
    entraMatricula(); // lists the terms and aligns the register dates
}

// Name, photo and tab counts are reset before the lookup, so an unknown matrícula does not keep
// those of the previous employee. The text is padded to eight digits, the form used for the
// lookups: "123" becomes "00000123", and an empty field "00000000".
void TermReprintWindow::entraMatricula()
{
    showPhoto(m_foto, {}, false);
    m_nome->hide();
    for (int k = 0; k < 3; ++k)
        m_tabs->setTabText(k, termKind(kKinds[k]).tab);
    m_matriculaTermo = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    m_matricula->setText(m_matriculaTermo);
    const TermEmployee e = m_reprint.data().employee(m_matriculaTermo);
    if (!e.found) {
        tav::warn(QStringLiteral("Empregado não cadastrado"));
        return;
    }
    m_nome->setText(e.nome);
    m_nome->show();
    showPhoto(m_foto, m_reprint.data().photo(m_matriculaTermo), true);
    // monta comes before the listing, so the rows are read after it has worked on this matrícula.
    m_reprint.monta(m_matriculaTermo);
    listaTermos();
}

// Reads by m_matriculaTermo, not by the text in the field, so entraMatricula has to run first.
void TermReprintWindow::listaTermos()
{
    for (int k = 0; k < 3; ++k) {
        fillPage(m_tabs, k, m_models[k], termKind(kKinds[k]).tab,
                 m_reprint.listaTermos(termKind(kKinds[k]), m_matriculaTermo),
                 [](const RegisterRow &r) { return termRow(r.data, r.numero, r.observacoes); });
    }
}

// The row supplies number and observations, and selectKind sets the kind that imprimir will read.
// Setting the number from code raises no editingFinished, so saiNumero does not run for it.
void TermReprintWindow::escolhe(int kind, int row)
{
    takeTermRow(m_models[kind], row, m_numero, m_obs);
    selectKind(kind);
}

// A number with no register row for this kind and employee clears the memo; otherwise the
// observations of an earlier term would be printed with it.
void TermReprintWindow::saiNumero()
{
    RegisterRow r;
    if (m_reprint.registerRow(termKind(kKinds[kindIndex()]), m_matriculaTermo, m_numero->value(), &r))
        m_obs->setPlainText(r.observacoes.toString());
    else
        m_obs->clear();
}

void TermReprintWindow::novaMatricula()
{
    clearTermChoice(m_foto, m_nome, m_numero, m_obs);
    m_caixa->clear();
    m_matricula->setFocus();
}

// setText raises no editingFinished, hence the direct call to entraMatricula. A cancelled choice
// leaves the field and the lists alone.
void TermReprintWindow::picker()
{
    if (pickEmployee(m_db, m_current, m_matricula, this))
        entraMatricula();
}

void TermReprintWindow::imprimir()
{
    m_matriculaTermo = m_matricula->text();
    ReprintOptions o;
    o.kind = kKinds[kindIndex()];
    // The boxes are exclusive, so the order of these tests decides nothing. With the 58mm box
    // ticked, for example, form is Main and ticket is true.
    o.form = m_sintetica->isChecked() ? Form::Synthetic : m_assinatura->isChecked() ? Form::Signature : Form::Main;
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.numero = m_numero->value();
    o.matricula = m_matriculaTermo;
    o.caixa = m_caixa->text();
    o.observacoes = m_obs->toPlainText();
    o.order = lineOrderOf(m_order);
    // A box hidden by applyValueOption counts as off, whatever its tick.
    o.showValue = m_valor->isVisible() && m_valor->isChecked();
    o.hidden = m_hidden->value();
    QString error;
    // A false return with an empty error ends without a message.
    if (!m_reprint.imprime(o, sessionContext(), this, &error) && !error.isEmpty())
        tav::warn(error);
}

} // namespace tav::terms
