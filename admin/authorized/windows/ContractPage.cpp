/*
 * Builds one page with three separate ways to rewrite the contract on movements, and runs them.
 * Each action checks its own inputs first, then hands the work to a Contracts object made on the
 * window's database for that one call, and shows the outcome's message if it failed. The two
 * contract combos are filled from the same list by loadContracts(). Their text is only for
 * reading; the actions use the bare contract code kept in the item data.
 */
#include "admin/authorized/windows/ContractPage.h"

#include "admin/authorized/core/Contracts.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/helpers/FieldExit.h"
#include "shell/helpers/JanelaAguarde.h"
#include "shell/windows/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tav::authorized {

namespace {
QComboBox *contractBox(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMaxVisibleItems(14);
    c->setMinimumWidth(260);
    return c;
}
// Takes the code from the item data, not the shown text, so an item reading "12 - Obra" gives
// "12". With no row selected the result is empty, which the actions treat as no contract chosen.
QString contractOf(const QComboBox *c)
{
    return c->currentIndex() >= 0 ? c->currentData().toString() : QString();
}
} // namespace

ContractPage::ContractPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    // Both registry buttons share this lambda. It captures only the page, so it stays usable after
    // the constructor ends, and it reloads the lists even when the window is not registered.
    auto openRegistry = [this] {
        if (windowRegistry().contains(QStringLiteral("TForm62")))
            openWindow(QStringLiteral("TForm62"));
        loadContracts(); // a contract added there can then be chosen
    };

    // 1. By term range.
    auto *s1 = new QGroupBox(QStringLiteral("MODIFICA CONTRATO ITENS ENVIADOS"), this);
    m_contract1 = contractBox("XDBLookUp1", s1);
    auto *reg1 = pickerButton("SpeedButton11");
    m_first = codeEdit("Edit7");
    m_last = codeEdit("Edit8");
    auto *kindBox = radioGroup(QStringLiteral("Tipo de item"),
                               {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")},
                               "RadioGroup4", &m_kind);
    // Tool is the starting choice. byTerms() reads id 1 as EPI, 2 as misc and anything else as
    // tool, so the ids must follow the order of the labels.
    m_kind->button(0)->setChecked(true);
    // byTerms() reads any id other than 1 or 2 as all types, so even a group with nothing checked
    // (-1) sets no filter.
    auto *consBox = radioGroup(QStringLiteral("Tipo de item"),
                               {QStringLiteral("Todos os tipos"), QStringLiteral("Não consumíveis"), QStringLiteral("Consumíveis")},
                               "RadioGroup10", &m_consumable);
    auto *b1 = button(QStringLiteral("Modificar"), "sButton13");
    b1->setToolTip(QStringLiteral("Clique aqui para alterar número do contratos nos termos."));
    auto *g1 = new QGridLayout(s1);
    g1->addWidget(new QLabel(QStringLiteral("Contrato"), s1), 0, 0);
    g1->addWidget(m_contract1, 1, 0, 1, 3);
    g1->addWidget(reg1, 1, 3);
    addRange(g1, s1, 2, QStringLiteral("Nº termo"), m_first, m_last);
    g1->addWidget(kindBox, 0, 4, 4, 1);
    g1->addWidget(consBox, 0, 5, 4, 1);
    g1->addWidget(b1, 3, 6);

    // 2. One employee in a period.
    auto *s2 = new QGroupBox(QStringLiteral("MODIFICA CONTRATO DA MATRÍCULA E ENTREGAS/DEVOLUÇOES"), this);
    m_employee = codeEdit("Edit6");
    auto *pickEmployee = pickerButton("SpeedButton10");
    auto *employeeName = nameLabel("Label37");
    m_currentContract = nameLabel("Label38");
    m_contract2 = contractBox("XDBLookUp2", s2);
    auto *reg2 = pickerButton("SpeedButton16");
    m_de = dateEdit("DateEdit4");
    m_ate = dateEdit("DateEdit5");
    m_employeeButton = button(QStringLiteral("Modificar"), "sButton25");
    m_employeeButton->setToolTip(QStringLiteral("Clique aqui para alterar o número do contrato da matrícula."));
    // Starts disabled and goes to makeCodeField() below as the action button of the employee
    // field. The buttons of the other two groups are not tied to a code field.
    m_employeeButton->setEnabled(false);
    m_progress = new QProgressBar(s2);
    m_progress->setObjectName(QStringLiteral("ProgressBar2"));
    m_progress->setValue(0);
    auto *g2 = new QGridLayout(s2);
    addCodeRow(g2, s2, 0, 0, QStringLiteral("Código ou matrícula"), 2, m_employee, pickEmployee, employeeName);
    g2->addWidget(new QLabel(QStringLiteral("Nome"), s2), 0, 2);
    g2->addWidget(new QLabel(QStringLiteral("Contrato atual"), s2), 0, 3);
    g2->addWidget(m_currentContract, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("Alterar para o contrato"), s2), 2, 0, 1, 3);
    g2->addWidget(m_contract2, 3, 0, 1, 3);
    g2->addWidget(reg2, 3, 3);
    addRange(g2, s2, 4, QStringLiteral("Período de"), m_de, m_ate);
    g2->addWidget(m_employeeButton, 5, 3);
    g2->addWidget(m_progress, 6, 0, 1, 4);

    // 3. From the employee registry.
    auto *s3 = new QGroupBox(QStringLiteral("MODIFICA CONTRATO DE ITENS ENVIADOS DE ACORDO COM CADASTRO DO EMPREGADO"), this);
    m_from = dateEdit("DateEdit9");
    m_onlyEmpty = new QCheckBox(QStringLiteral("Não alterar em caso de contratos já registrado na entrega"), s3);
    m_onlyEmpty->setObjectName(QStringLiteral("CheckBox4"));
    m_onlyEmpty->setChecked(true);
    auto *b3 = button(QStringLiteral("Modificar"), "Button1");
    b3->setToolTip(QStringLiteral("Clique aqui para alterar o número do contrato da matrícula."));
    auto *g3 = new QGridLayout(s3);
    g3->addWidget(new QLabel(QStringLiteral("A partir de"), s3), 0, 0);
    g3->addWidget(m_from, 1, 0);
    g3->addWidget(m_onlyEmpty, 1, 1);
    g3->addWidget(b3, 1, 2);

    layOutPage(QStringLiteral("MODIFICA CONTRATO DIVERSOS"), {s1, s2, s3}, {});

    // This field only takes employees, so its kind is a constant instead of a radio choice. The
    // second label, the progress bar and the variant are filled in before the field is attached to
    // the window.
    CodeField f = makeCodeField(m_employee, pickEmployee, employeeName, m_employeeButton, [] { return CodeKind::Employee; });
    f.second = m_currentContract;
    f.progress = m_progress;
    f.variant = CodeField::Variant::Contract;
    frame.attachCodeField(f);

    connect(reg1, &QPushButton::clicked, this, openRegistry);
    connect(reg2, &QPushButton::clicked, this, openRegistry);
    connect(b1, &QPushButton::clicked, this, &ContractPage::byTerms);
    connect(m_employeeButton, &QPushButton::clicked, this, &ContractPage::byEmployee);
    connect(b3, &QPushButton::clicked, this, &ContractPage::fromRegistry);
    helpers::onFieldExit(m_last, [this] { lastTermLeft(); });
    loadContracts();
}

// Refills both combos from one query and restores each choice by contract code, not by row number,
// because rows may shift when a contract is added. If the kept code is no longer listed,
// findData() gives -1 and the combo ends up with no selection.
void ContractPage::loadContracts()
{
    const auto rows = Contracts(frame().db()).list();
    for (QComboBox *c : {m_contract1, m_contract2}) {
        // Must be read before clear(), which drops the items and the selection with them.
        const QString keep = contractOf(c);
        c->clear();
        for (const auto &[contrato, descricao] : rows)
            c->addItem(descricao.isEmpty() ? contrato : contrato + QStringLiteral(" - ") + descricao, contrato);
        // QComboBox selects row 0 by itself when the first item enters an empty box. Setting -1
        // undoes that, so a combo in which nobody chose anything does not pass the first contract
        // to an action.
        c->setCurrentIndex(keep.isEmpty() ? -1 : c->findData(keep));
    }
}

// A single term needs typing only once: first 120 with an empty last becomes 120 to 120. A last
// term that is already filled in is left alone.
void ContractPage::lastTermLeft()
{
    if (m_last->text().isEmpty())
        m_last->setText(m_first->text());
}

// Every check returns before the database is touched. toInt() clears its flag for empty text, for
// non-numeric text and for numbers beyond the int range, so all of these end in the same warning.
void ContractPage::byTerms()
{
    bool ok1 = false, ok2 = false;
    const int first = m_first->text().trimmed().toInt(&ok1);
    const int last = m_last->text().trimmed().toInt(&ok2);
    if (!ok1 || !ok2) {
        warn(QStringLiteral("valor não é válido!"));
        return;
    }
    const QString contrato = contractOf(m_contract1);
    if (contrato.isEmpty()) {
        warn(QStringLiteral("Contrato não informado"));
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente modificar ?"), QString(), false))
        return;
    const CodeKind kind = m_kind->checkedId() == 1 ? CodeKind::Epi : m_kind->checkedId() == 2 ? CodeKind::Misc : CodeKind::Tool;
    const ConsumableFilter filter = m_consumable->checkedId() == 1   ? ConsumableFilter::NonConsumable
                                    : m_consumable->checkedId() == 2 ? ConsumableFilter::Consumable
                                                                     : ConsumableFilter::All;
    const ContractOutcome r = Contracts(frame().db()).byTermRange(kind, first, last, contrato, filter);
    // Success gives no message here; only a failure is reported.
    if (!r.ok)
        errorWithDetail(QStringLiteral("Nenhum contrato foi alterado."), r.message);
}

// The bar's maximum is the table count plus 1, because value 1 is shown as soon as the user
// confirms and the callback shows index i as i + 2. With 5 tables and indexes from 0, the last
// call gives 4 + 2 = 6, which is the maximum.
void ContractPage::byEmployee()
{
    m_progress->setMaximum(Contracts::periodTableCount() + 1);
    // Reset ahead of the checks, so an early return does not leave the bar of an earlier run
    // standing.
    m_progress->setValue(0);
    const QString contrato = contractOf(m_contract2);
    if (contrato.isEmpty()) {
        warn(QStringLiteral("Contrato não informado"));
        return;
    }
    if (!dateOf(m_de).isValid() || !dateOf(m_ate).isValid()) {
        warn(QStringLiteral("Data não informada"));
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente modificar contratos da matrícula ?"), QString(), false))
        return;
    m_progress->setValue(1);
    const ContractOutcome r = Contracts(frame().db()).employeePeriod(
        m_employee->text(), contrato, dateOf(m_de), dateOf(m_ate), [this](int i) { m_progress->setValue(i + 2); });
    // A failure puts the bar back to 0 and leaves the current contract label as it was.
    if (!r.ok) {
        m_progress->setValue(0);
        errorWithDetail(QStringLiteral("Nenhum contrato foi alterado."), r.message);
        return;
    }
    // The label takes the chosen code directly; it is not read again from the database.
    m_currentContract->setText(contrato);
    info(r.message);
}

void ContractPage::fromRegistry()
{
    if (!dateOf(m_from).isValid()) {
        warn(QStringLiteral("Data a partir deve ser informada!"));
        return;
    }
    // Declared outside the block so that the outcome outlives the wait window, which is destroyed
    // at the closing brace, before an error message can open.
    ContractOutcome r;
    {
        JanelaAguarde wait(QStringLiteral("Aguarde, alterando contratos nos itens enviados.."), this);
        r = Contracts(frame().db()).fromRegistry(dateOf(m_from), m_onlyEmpty->isChecked());
    }
    if (!r.ok)
        error(r.message);
}

} // namespace tav::authorized
