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
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};
}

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
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    const char *gridNames[3] = {"DBGrid3", "DBGrid1", "DBGrid2"};
    for (int k = 0; k < 3; ++k) {
        m_models[k] = new QStandardItemModel(this);
        QStringList heads{QStringLiteral("Matrícula"), QStringLiteral("Nome")};
        if (k == 2)
            heads << QStringLiteral("Data de") << QStringLiteral("Data Até");
        m_models[k]->setHorizontalHeaderLabels(heads);
        m_grids[k] = kindGrid(m_models[k], QString::fromLatin1(gridNames[k]), this);
        connect(m_grids[k], &QTableView::doubleClicked, this,
                [this, k](const QModelIndex &i) { gridDoubleClicked(k, i.row()); });
        m_tabs->addTab(m_grids[k], termKind(kKinds[k]).tab);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        selectKind(i);
        verificaPendentes();
    });
    body->addWidget(m_tabs, 3);

    // Right: what the term carries.
    auto *info = new QGroupBox(QStringLiteral("INFORMAÇÕES PARA IMPRESSÃO"), this);
    auto *right = new QVBoxLayout(info);
    auto *empRow = new QHBoxLayout;
    auto *form = new QFormLayout;
    m_matricula = new QLineEdit(info);
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    m_matricula->setMaxLength(8);
    form->addRow(QStringLiteral("Matrícula"), m_matricula);
    m_nome = new QLabel(info);
    m_nome->setObjectName(QStringLiteral("Label4"));
    form->addRow(QString(), m_nome);
    empRow->addLayout(form, 1);
    m_foto = new QLabel(info);
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setFixedSize(64, 72);
    m_foto->hide();
    empRow->addWidget(m_foto);
    right->addLayout(empRow);
    connect(m_matricula, &QLineEdit::editingFinished, this, [this] {
        showPhoto(m_foto, {}, false);
        verificaPendentes();
    });

    auto *kinds = new QHBoxLayout;
    const char *kindNames[3] = {"CheckBox1", "CheckBox2", "CheckBox5"};
    for (int k = 0; k < 3; ++k) {
        m_kinds[k] = new QCheckBox(termKind(kKinds[k]).label, info);
        m_kinds[k]->setObjectName(QString::fromLatin1(kindNames[k]));
        kinds->addWidget(m_kinds[k]);
    }
    linkKindBoxes(m_kinds, m_tabs, this, [this] { verificaPendentes(); });
    right->addLayout(kinds);

    auto *extra = new QGroupBox(QStringLiteral("Informações adicionas para ferramenta e EPI"), info);
    auto *ef = new QFormLayout(extra);
    m_caixa = new QLineEdit(extra);
    m_caixa->setObjectName(QStringLiteral("Edit2"));
    ef->addRow(QStringLiteral("Nº Cx ou bolsa"), m_caixa);
    m_kit = new QComboBox(extra);
    m_kit->setObjectName(QStringLiteral("ComboBox1"));
    m_kit->setEditable(true);
    ef->addRow(QStringLiteral("Se kit informe...."), m_kit);
    right->addWidget(extra);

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

    auto *order = new QGroupBox(QStringLiteral("Ordenar itens por ..."), info);
    order->setObjectName(QStringLiteral("RadioGroup1"));
    auto *ol = new QHBoxLayout(order);
    const QString orders[3] = {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Data entrega")};
    for (int i = 0; i < 3; ++i) {
        m_order[i] = new QRadioButton(orders[i], order);
        ol->addWidget(m_order[i]);
    }
    m_order[0]->setChecked(true);
    right->addWidget(order);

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
    for (QPushButton *b : {m_consulta, m_imprimir, m_geral, m_fecha}) {
        b->setMinimumHeight(36);
        buttons->addWidget(b);
    }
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

void TermIssueWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void TermIssueWindow::formShow()
{
    applyValueOption(m_valueLabel, m_valor, m_issuer.data().valueOption());
    showPhoto(m_foto, {}, false);
    m_matricula->clear();
    m_nome->clear();
    m_kinds[0]->setChecked(true);
    m_kinds[1]->setChecked(false);
    m_kinds[2]->setChecked(false);
    m_assinatura->setChecked(false);
    const QString kit = m_kit->currentText();
    m_kit->clear();
    m_kit->addItems(m_issuer.data().kits());
    m_kit->setEditText(QString());
    Q_UNUSED(kit);
    reloadLists();
    {
        const QSignalBlocker b(m_tabs);
        m_tabs->setCurrentIndex(0);
    }
    m_matricula->setFocus();
}

void TermIssueWindow::reloadLists()
{
    for (int k = 0; k < 3; ++k) {
        const auto list = m_issuer.data().pendingEmployees(termKind(kKinds[k]));
        QStandardItemModel *m = m_models[k];
        m->removeRows(0, m->rowCount());
        for (const auto &e : list) {
            QList<QStandardItem *> row{new QStandardItem(e.matricula), new QStandardItem(e.nome)};
            if (k == 2) {
                auto *de = new QStandardItem;
                de->setData(e.minData, Qt::DisplayRole);
                auto *ate = new QStandardItem;
                ate->setData(e.maxData, Qt::DisplayRole);
                row << de << ate;
            }
            m->appendRow(row);
        }
        m_tabs->setTabText(k, countedTab(termKind(kKinds[k]).tab, list.size()));
    }
}

int TermIssueWindow::kindIndex() const
{
    return tickedIndex(m_kinds, -1);
}

void TermIssueWindow::selectKind(int index)
{
    for (int k = 0; k < 3; ++k)
        m_kinds[k]->setChecked(k == index);
}

void TermIssueWindow::verificaPendentes()
{
    m_temPendentes = false;
    const QString typed = m_matricula->text();
    if (typed.isEmpty())
        return;
    m_matriculaTermo = typed.rightJustified(8, QLatin1Char('0'));
    m_matricula->setText(m_matriculaTermo);
    m_nome->clear();
    const TermEmployee e = m_issuer.data().employee(m_matriculaTermo);
    if (!e.found) {
        showPhoto(m_foto, {}, false);
        tav::warn(QStringLiteral("Matrícula não encontrada"));
        return;
    }
    showPhoto(m_foto, m_issuer.data().photo(m_matriculaTermo), true);
    m_nome->setText(e.nome);
    const int k = kindIndex();
    if (k < 0)
        return;
    QStandardItemModel *m = m_models[k];
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->item(r, 0)->text() == m_matriculaTermo) {
            m_temPendentes = true;
            m_nome->setText(m->item(r, 1)->text());
        }
}

void TermIssueWindow::gridDoubleClicked(int kind, int row)
{
    showPhoto(m_foto, {}, false);
    selectKind(kind);
    m_matricula->setText(m_models[kind]->item(row, 0)->text());
    if (kind == 2) {
        m_de->setDate(m_models[kind]->item(row, 2)->data(Qt::DisplayRole).toDate());
        m_ate->setDate(m_models[kind]->item(row, 3)->data(Qt::DisplayRole).toDate());
    }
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
    o.kind = kKinds[k < 0 ? 0 : k];
    o.form = m_sintetica->isChecked() ? Form::Synthetic : m_assinatura->isChecked() ? Form::Signature : Form::Main;
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.direct = m_direta->isChecked();
    o.period = Period{m_todos->isChecked(), m_de->date(), m_ate->date()};
    o.order = m_order[1]->isChecked() ? LineOrder::Name : m_order[2]->isChecked() ? LineOrder::Date : LineOrder::Code;
    o.caixa = m_caixa->text();
    o.kit = m_kit->currentText();
    o.observacoes = m_obs->toPlainText();
    o.showValue = m_valor->isVisible() ? m_valor->isChecked() : false;
    o.hidden = m_hidden->value();
    return o;
}

void TermIssueWindow::imprimir()
{
    if (m_matricula->text().isEmpty()) {
        tav::warn(QStringLiteral("Deve ser informado o empregado"));
        return;
    }
    if (!checkPeriod())
        return;
    if (tav::ask(QStringLiteral("Deseja realmente imprimir o termo ?"))) {
        m_matriculaTermo = m_matricula->text().rightJustified(8, QLatin1Char('0'));
        if (kindIndex() >= 0) {
            m_gauge->setValue(0);
            const IssueOutcome out = m_issuer.emiteTermos(
                {m_matriculaTermo}, Mode::Issue, options(), sessionContext(), this, [this](int done, int total) {
                    m_gauge->setMaximum(total);
                    m_gauge->setValue(done);
                    m_gauge->show();
                });
            if (out.stopped)
                tav::warn(out.message);
            else
                m_gauge->hide();
        }
    }
    formShow();
}

void TermIssueWindow::impressaoGeral()
{
    if (!checkPeriod())
        return;
    if (!tav::ask(QStringLiteral("Deseja realmente imprimir todos os termos ?")))
        return;
    const int k = kindIndex();
    if (k < 0)
        return;
    if (k == 2)
        reloadLists();
    QStringList all;
    for (int r = 0; r < m_models[k]->rowCount(); ++r)
        all << m_models[k]->item(r, 0)->text();
    const IssueOutcome out = m_issuer.emiteTermos(all, Mode::General, options(), sessionContext(), this,
                                                  [this](int done, int total) {
                                                      m_gauge->setMaximum(total);
                                                      m_gauge->setValue(done);
                                                      m_gauge->show();
                                                  });
    if (out.stopped)
        tav::warn(out.message);
    else
        m_gauge->hide();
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
    showPhoto(m_foto, {}, false);
    verificaPendentes();
    if (!m_temPendentes)
        return;
    const QString msg = m_issuer.consulta(m_matriculaTermo, options(), sessionContext(), this);
    if (!msg.isEmpty())
        tav::warn(msg);
}

} // namespace tav::terms
