/*
 * Issues custody terms from lists of employees with pending items, for one employee or for a whole
 * list. There is one tab, model and check box per kind, tied together by a common index. The
 * employee comes from the number field or a double-click on a list, and verificaPendentes() then
 * settles the name, photo and pending flag. Preview needs that flag, single printing asks for a
 * number and a kind, and general printing takes the numbers from the list of the ticked kind.
 * Printing is followed by a reload, so the lists show what is pending afterwards.
 */
#include "terms/windows/TermIssueWindow.h"

#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "shell/helpers/Helpers.h"
#include "shell/session/Session.h"
#include "terms/windows/TermWidgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace tav::terms {

namespace {
// The position is the common index of tabs, models, grids and check boxes. Index 2 (misc) is also
// tested by number where the dates are handled, so a new order would need changes there too.
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};

QStringList kindLabels()
{
    return {termKind(kKinds[0]).label, termKind(kKinds[1]).label, termKind(kKinds[2]).label};
}
} // namespace

TermIssueWindow::TermIssueWindow(QSqlDatabase db, QWidget *parent)
    : QWidget(parent), m_db(db), m_issuer(db, Origin::Issue)
{
    setObjectName(QStringLiteral("TForm67"));
    setWindowTitle(QStringLiteral("Emissão de termo de responsabilidade"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    root->addWidget(termBanner(QStringLiteral("EMISSÃO DE TERMO DE RESPONSABILIDADE"), this));
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);

    // Left: the employees with pending lines, one tab per kind.
    const QStringList heads{QStringLiteral("Matrícula"), QStringLiteral("Nome")};
    // The misc page has two more columns than the others. reloadLists() fills them and
    // gridDoubleClicked() reads them as columns 2 and 3, so the headings and those indexes belong
    // together.
    m_tabs = kindPages(this,
                       {KindPage{QStringLiteral("DBGrid3"), termKind(kKinds[0]).tab, heads},
                        KindPage{QStringLiteral("DBGrid1"), termKind(kKinds[1]).tab, heads},
                        KindPage{QStringLiteral("DBGrid2"), termKind(kKinds[2]).tab,
                                 heads + QStringList{QStringLiteral("Data de"), QStringLiteral("Data Até")}}},
                       m_models, m_grids, [this](int k, int row) { gridDoubleClicked(k, row); });
    // The pending flag holds for one kind, so a change of tab first ticks the matching box and
    // then checks the employee again.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        selectKind(i);
        verificaPendentes();
    });
    body->addWidget(m_tabs, 3);

    // Right: what the term carries.
    auto *info = new QGroupBox(QStringLiteral("INFORMAÇÕES PARA IMPRESSÃO"), this);
    auto *right = new QVBoxLayout(info);
    right->addLayout(employeeRow(info, QStringLiteral("Matrícula"), QStringLiteral("Label4"), &m_matricula, &m_nome,
                                 &m_foto));
    connect(m_matricula, &QLineEdit::editingFinished, this, [this] {
        // verificaPendentes() returns early for an empty number, which would leave the previous
        // employee's photo on screen if it were not cleared here.
        showPhoto(m_foto, {}, false);
        verificaPendentes();
    });

    auto *kinds = kindBoxes(info, kindLabels(), {"CheckBox1", "CheckBox2", "CheckBox5"}, m_kinds);
    linkKindBoxes(m_kinds, m_tabs, this, [this] { verificaPendentes(); });
    right->addLayout(kinds);

    right->addWidget(boxAndKit(info, &m_caixa, &m_kit));

    auto *period = new QHBoxLayout;
    m_todos = new QCheckBox(QStringLiteral("Todos"), info);
    m_todos->setObjectName(QStringLiteral("CheckBox10"));
    m_todos->setChecked(true);
    m_de = new QDateEdit(info);
    m_ate = new QDateEdit(info);
    for (QDateEdit *d : {m_de, m_ate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(tav::today());
        d->setEnabled(false);
    }
    m_de->setObjectName(QStringLiteral("DateEdit1"));
    m_ate->setObjectName(QStringLiteral("DateEdit2"));
    connect(m_todos, &QCheckBox::toggled, this, [this](bool on) {
        m_de->setEnabled(!on);
        m_ate->setEnabled(!on);
    });
    // Keeps the end from falling before the start once it has been edited: with a start of 10/05
    // and an end of 03/05, the end becomes 10/05.
    connect(m_ate, &QDateEdit::editingFinished, this, [this] {
        if (m_de->date() > m_ate->date())
            m_ate->setDate(m_de->date());
    });
    period->addWidget(m_todos);
    period->addWidget(new QLabel(QStringLiteral("Entregas no período de..."), info));
    period->addWidget(m_de);
    period->addWidget(new QLabel(QStringLiteral("a"), info));
    period->addWidget(m_ate);
    right->addLayout(period);

    right->addWidget(new QLabel(QStringLiteral("Observações:"), info));
    m_obs = observationsMemo(info);
    right->addWidget(m_obs);

    right->addWidget(orderBox(info, QStringLiteral("RadioGroup1"), m_order));

    m_assinatura = new QCheckBox(QStringLiteral("Assinatura individual para cada item (ferramenta/epi)"), info);
    m_assinatura->setObjectName(QStringLiteral("CheckBox3"));
    m_sintetica = new QCheckBox(QStringLiteral("Imprimir ficha sintética"), info);
    m_sintetica->setObjectName(QStringLiteral("CheckBox13"));
    m_colunas40 = new QCheckBox(QStringLiteral("Imprimir em impressora  40 colunas"), info);
    m_colunas40->setObjectName(QStringLiteral("CheckBox9"));
    m_termica = new QCheckBox(QStringLiteral("Imprimir em impressora térmica 58 mm"), info);
    m_termica->setObjectName(QStringLiteral("CheckBox11"));
    m_direta = new QCheckBox(QStringLiteral("Impressão direta para a impressora (sem visualização)"), info);
    m_direta->setObjectName(QStringLiteral("CheckBox4"));
    auto *outputs = new QGridLayout;
    outputs->addWidget(m_assinatura, 0, 0, 1, 2);
    outputs->addWidget(m_sintetica, 1, 0);
    outputs->addWidget(m_colunas40, 1, 1);
    outputs->addWidget(m_termica, 2, 0);
    outputs->addWidget(m_direta, 3, 0, 1, 2);
    right->addLayout(outputs);
    // These four are alternatives: the first two choose the form in options() and the last two the
    // ticket output. Direct printing stays outside because it goes with each of them.
    makeExclusive({m_assinatura, m_sintetica, m_colunas40, m_termica});

    m_hidden = new HiddenFieldsBox(info);
    right->addWidget(m_hidden);
    auto *valueRow = new QHBoxLayout;
    m_valueLabel = new QLabel(QStringLiteral("Mostrar campo"), info);
    m_valueLabel->setObjectName(QStringLiteral("Label7"));
    m_valor = new QCheckBox(QStringLiteral("Valor do item"), info);
    m_valor->setObjectName(QStringLiteral("CheckBox12"));
    valueRow->addWidget(m_valueLabel);
    valueRow->addWidget(m_valor);
    valueRow->addStretch(1);
    right->addLayout(valueRow);

    auto *buttons = new QHBoxLayout;
    m_consulta = new QPushButton(QStringLiteral("Consulta termo"), info);
    m_consulta->setObjectName(QStringLiteral("sButton3"));
    m_consulta->setToolTip(QStringLiteral("Clique aqui e visualize o termo de responsabilidade. Nesta opção o termo não "
                                          "ficará com a opção de enviado."));
    m_imprimir = new QPushButton(QStringLiteral("Imprimir"), info);
    m_imprimir->setObjectName(QStringLiteral("sButton1"));
    m_imprimir->setToolTip(QStringLiteral("Clique aqui e imprima o termo de responsabilidade. Nesta opção o termo "
                                          "ficará com a opção de enviado."));
    m_geral = new QPushButton(QStringLiteral("Impressão Geral"), info);
    m_geral->setObjectName(QStringLiteral("sButton4"));
    m_fecha = new QPushButton(QStringLiteral("Fecha"), info);
    m_fecha->setObjectName(QStringLiteral("sButton2"));
    addButtons(buttons, {m_consulta, m_imprimir, m_geral, m_fecha}, 36);
    right->addStretch(1);
    connect(m_consulta, &QPushButton::clicked, this, &TermIssueWindow::consulta);
    connect(m_imprimir, &QPushButton::clicked, this, &TermIssueWindow::imprimir);
    connect(m_geral, &QPushButton::clicked, this, &TermIssueWindow::impressaoGeral);
    connect(m_fecha, &QPushButton::clicked, this, &QWidget::close);
    addScrolledOptions(body, info, buttons, this, 2);

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("sGauge1"));
    m_gauge->hide();
    root->addWidget(m_gauge);
    resize(1100, 680);
}

// The form is filled on the first show alone, so hiding and showing the window again keeps what
// the user has entered.
void TermIssueWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_firstShow.once()) {
        formShow();
    }
}

// Also run after imprimir(), to make the form ready for the next employee. The period, box number,
// observations, line order and ticket ticks are not touched here.
void TermIssueWindow::formShow()
{
    applyValueOption(m_valueLabel, m_valor, m_issuer.data().valueOption());
    clearEmployee(m_matricula, m_nome, m_foto, m_kinds);
    m_assinatura->setChecked(false);
    offerKits(m_kit, m_issuer.data().kits());
    reloadLists();
    showFirstPage(m_tabs);
    m_matricula->setFocus();
}

// Reads the pending employees of the three kinds again and refills their pages. The rows must
// match the headings given in the constructor: two cells for kinds 0 and 1, four for kind 2.
void TermIssueWindow::reloadLists()
{
    for (int k = 0; k < 3; ++k) {
        const auto list = m_issuer.data().pendingEmployees(termKind(kKinds[k]));
        fillPage(m_tabs, k, m_models[k], termKind(kKinds[k]).tab, list, [k](const auto &e) {
            QList<QStandardItem *> row{new QStandardItem(e.matricula), new QStandardItem(e.nome)};
            if (k == 2) {
                auto *de = new QStandardItem;
                // The date is stored as a date and not as formatted text, so that
                // gridDoubleClicked() can read it back with toDate().
                de->setData(e.minData, Qt::DisplayRole);
                auto *ate = new QStandardItem;
                ate->setData(e.maxData, Qt::DisplayRole);
                row << de << ate;
            }
            return row;
        });
    }
}

int TermIssueWindow::kindIndex() const
{
    return tickedIndex(m_kinds, -1);
}

void TermIssueWindow::selectKind(int index)
{
    tickOnly(m_kinds, index);
}

// Clears the flag before the early returns, so an empty or unknown number or a missing kind counts
// as nothing pending. The kind's pending state is worked out with the model already loaded, not
// with a new query here, so it is as recent as the last reloadLists().
void TermIssueWindow::verificaPendentes()
{
    m_temPendentes = false;
    if (m_matricula->text().isEmpty())
        return;
    if (!showEmployee(m_issuer.data(), m_matricula, m_nome, m_foto, &m_matriculaTermo))
        return;
    const int k = kindIndex();
    if (k >= 0)
        m_temPendentes = markPending(m_models[k], m_matriculaTermo, m_nome);
}

void TermIssueWindow::gridDoubleClicked(int kind, int row)
{
    showPhoto(m_foto, {}, false);
    // The kind has to be ticked before the check at the end, which reads it through kindIndex().
    selectKind(kind);
    m_matricula->setText(m_models[kind]->item(row, 0)->text());
    if (kind == 2) {
        m_de->setDate(m_models[kind]->item(row, 2)->data(Qt::DisplayRole).toDate());
        m_ate->setDate(m_models[kind]->item(row, 3)->data(Qt::DisplayRole).toDate());
    }
    // setText does not emit editingFinished, so the check has to be called directly.
    verificaPendentes();
}

bool TermIssueWindow::checkPeriod()
{
    if (!m_todos->isChecked() && (!m_de->date().isValid() || !m_ate->date().isValid())) {
        tav::warn(QStringLiteral("Deve ser informada o período da a impressão"));
        return false;
    }
    return true;
}

IssueOptions TermIssueWindow::options() const
{
    IssueOptions o;
    const int k = kindIndex();
    // No ticked kind gives -1, which would fall outside the array, so index 0 is used. The
    // printing and preview paths check for a kind before they get here.
    o.kind = kKinds[k < 0 ? 0 : k];
    // The synthetic form is tested first, then the individual signature; with neither ticked the
    // main form is used.
    o.form = m_sintetica->isChecked() ? Form::Synthetic : m_assinatura->isChecked() ? Form::Signature : Form::Main;
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.direct = m_direta->isChecked();
    o.period = Period{m_todos->isChecked(), m_de->date(), m_ate->date()};
    o.order = lineOrderOf(m_order);
    o.caixa = m_caixa->text();
    o.kit = m_kit->currentText();
    o.observacoes = m_obs->toPlainText();
    // A tick in a box hidden by the value option must not count, hence the test for visibility.
    o.showValue = m_valor->isVisible() ? m_valor->isChecked() : false;
    o.hidden = m_hidden->value();
    return o;
}

// Prints for the number in the field and does not consult m_temPendentes. Without a ticked kind
// nothing is issued, yet the form is still reset, as it is when the user answers no.
void TermIssueWindow::imprimir()
{
    if (m_matricula->text().isEmpty()) {
        tav::warn(QStringLiteral("Deve ser informado o empregado"));
        return;
    }
    if (!checkPeriod())
        return;
    if (tav::ask(QStringLiteral("Deseja realmente imprimir o termo ?"))) {
        // Pads the typed number with zeros to eight characters, so "123" becomes "00000123"; a
        // longer number stays as it is. This is done here because the number is taken straight
        // from the field, without the employee lookup.
        m_matriculaTermo = m_matricula->text().rightJustified(8, QLatin1Char('0'));
        if (kindIndex() >= 0) {
            m_gauge->setValue(0);
            const IssueOutcome out = m_issuer.emiteTermos({m_matriculaTermo}, Mode::Issue, options(), sessionContext(),
                                                          this, gaugeProgress(m_gauge));
            if (out.stopped)
                tav::warn(out.message);
            else
                m_gauge->hide();
        }
    }
    formShow();
}

// Issues the terms for the employees listed under the ticked kind, whichever number stands in the
// field. The numbers come from the first column of the model, so that column must remain the
// employee number.
void TermIssueWindow::impressaoGeral()
{
    if (!checkPeriod())
        return;
    if (!tav::ask(QStringLiteral("Deseja realmente imprimir todos os termos ?")))
        return;
    const int k = kindIndex();
    if (k < 0)
        return;
    // For the misc kind the lists are read again after the question, so the numbers passed on are
    // those pending now and not those from the last refresh.
    if (k == 2)
        reloadLists();
    const IssueOutcome out = m_issuer.emiteTermos(firstColumn(m_models[k]), Mode::General, options(),
                                                  sessionContext(), this, gaugeProgress(m_gauge));
    if (out.stopped)
        tav::warn(out.message);
    else
        m_gauge->hide();
    // Refreshes the lists without formShow(), so the options and the employee field are kept. This
    // runs after a stopped job too, as part of it may have been issued.
    reloadLists();
}

void TermIssueWindow::consulta()
{
    if (m_matricula->text().isEmpty()) {
        tav::warn(QStringLiteral("Deve ser informado o empregado"));
        return;
    }
    if (!checkPeriod())
        return;
    // Clears the photo and checks the employee again before the flag is trusted, since the number
    // may have changed. An employee with nothing pending ends the preview without a warning from
    // this method.
    showPhoto(m_foto, {}, false);
    verificaPendentes();
    if (!m_temPendentes)
        return;
    // The preview uses the number set by the check above, not the raw text of the field. A
    // non-empty result is a message for the user.
    const QString msg = m_issuer.consulta(m_matriculaTermo, options(), sessionContext(), this);
    if (!msg.isEmpty())
        tav::warn(msg);
}

} // namespace tav::terms
