#include "terms/returnterms/windows/ReturnReprintWindow.h"
#include "terms/returnterms/windows/WindowGuard.h"

#include "data/pickers/Pickers.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"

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
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};
}

ReturnReprintWindow::ReturnReprintWindow(QSqlDatabase db, QWidget *parent, CurrentEmployee current,
                                         QString settingsPath)
    : QDialog(parent), m_db(db), m_reprint(db), m_current(std::move(current))
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Reimpressão de termo de devolução"));
    if (!m_current)
        m_current = currentEmployeeOfDataModule;
    if (settingsPath.isEmpty())
        settingsPath = zodi::defaultPath();
    for (Kind k : kKinds) {
        const ReturnTermKind &rk = returnTermKind(k);
        for (const QString &key : {rk.standardTitleKey, rk.theftTitleKey})
            m_titles.insert(key, zodi::termTitle(key, settingsPath));
    }

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *matRow = new QHBoxLayout;
    matRow->addWidget(new QLabel(QStringLiteral("Matrícula"), this));
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    m_matricula->setMaxLength(8);
    matRow->addWidget(m_matricula);
    m_picker = employeePickerButton(this);
    matRow->addWidget(m_picker);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("DBText1"));
    matRow->addWidget(m_nome, 1);
    m_foto = new QLabel(this);
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setFixedSize(64, 72);
    m_foto->hide();
    matRow->addWidget(m_foto);
    left->addLayout(matRow);
    connect(m_matricula, &QLineEdit::editingFinished, this, &ReturnReprintWindow::entraMatricula);
    connect(m_picker, &QToolButton::clicked, this, &ReturnReprintWindow::picker);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    for (int k = 0; k < 3; ++k) {
        m_models[k] = new QStandardItemModel(this);
        m_models[k]->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Número")});
        m_grids[k] = kindGrid(m_models[k], QStringLiteral("DBGrid%1").arg(k + 1), this);
        connect(m_grids[k], &QTableView::doubleClicked, this, [this, k](const QModelIndex &i) { escolhe(k, i.row()); });
        m_tabs->addTab(m_grids[k], returnTermKind(kKinds[k]).tab);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && !m_kind[i]->isChecked())
            m_kind[i]->setChecked(true);
    });
    left->addWidget(m_tabs, 1);
    root->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    auto *kindBox = new QGroupBox(QStringLiteral("Opção do tipo de Item"), this);
    kindBox->setObjectName(QStringLiteral("RadioGroup2"));
    auto *kl = new QHBoxLayout(kindBox);
    const QString kindNames[3] = {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")};
    for (int k = 0; k < 3; ++k) {
        m_kind[k] = new QRadioButton(kindNames[k], kindBox);
        kl->addWidget(m_kind[k]);
        connect(m_kind[k], &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                m_tabs->setCurrentIndex(k);
        });
    }
    right->addWidget(kindBox);
    auto *form = new QFormLayout;
    m_numero = new QSpinBox(this);
    m_numero->setObjectName(QStringLiteral("Edit2"));
    m_numero->setRange(0, 999999999);
    m_numero->setButtonSymbols(QAbstractSpinBox::NoButtons);
    form->addRow(QStringLiteral("Número"), m_numero);
    right->addLayout(form);
    connect(m_numero, &QSpinBox::editingFinished, this, &ReturnReprintWindow::saiNumero);

    auto *types = new QGroupBox(QStringLiteral("Tipo de termo"), this);
    types->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QVBoxLayout(types);
    const QString typeNames[3] = {QStringLiteral("Padrão de devolução"), QStringLiteral("Roubo, extravio ou perda"),
                                  QStringLiteral("Diária")};
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_types[i] = new QRadioButton(typeNames[i], types);
        group->addButton(m_types[i], i);
        tl->addWidget(m_types[i]);
    }
    m_types[0]->setChecked(true);
    right->addWidget(types);
    m_ticketPanel = new QWidget(this);
    m_ticketPanel->setObjectName(QStringLiteral("Panel3"));
    auto *pl = new QVBoxLayout(m_ticketPanel);
    pl->setContentsMargins(0, 0, 0, 0);
    m_colunas40 = new QCheckBox(QStringLiteral("Imprimir em impressora  40 colunas"), m_ticketPanel);
    m_colunas40->setObjectName(QStringLiteral("CheckBox9"));
    m_termica = new QCheckBox(QStringLiteral("Imprimir em impressora  térmica 58mm"), m_ticketPanel);
    m_termica->setObjectName(QStringLiteral("CheckBox5"));
    pl->addWidget(m_colunas40);
    pl->addWidget(m_termica);
    makeExclusive({m_colunas40, m_termica});
    right->addWidget(m_ticketPanel);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_ticketPanel->setVisible(id != 2); });

    m_hidden = new HiddenFieldsBox(this, true);
    m_hidden->setTitle(QStringLiteral("NO TERMO NÃO MOSTRAR OS CAMPOS (EPI E FERRAMENTAS)"));
    m_semVale = new QCheckBox(QStringLiteral("Referência a vale"), m_hidden);
    m_semVale->setObjectName(QStringLiteral("CheckBox10"));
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
    m_kind[0]->setChecked(true);
    resize(900, 560);
}

void ReturnReprintWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

int ReturnReprintWindow::kindIndex() const
{
    return tickedIndex(m_kind, 0);
}

void ReturnReprintWindow::selectKind(int k)
{
    m_kind[k]->setChecked(true);
    m_tabs->setCurrentIndex(k);
}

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

void ReturnReprintWindow::verifica()
{
    for (int k = 0; k < 3; ++k) {
        const auto rows = m_reprint.listaTermos(kKinds[k], m_listed);
        QStandardItemModel *m = m_models[k];
        m->removeRows(0, m->rowCount());
        for (const ReturnRegisterRow &r : rows)
            m->appendRow(termRow(r.data, r.numero, r.observacoes));
        grid::refit(m_grids[k]);
        m_tabs->setTabText(k, countedTab(returnTermKind(kKinds[k]).tab, rows.size()));
    }
}

void ReturnReprintWindow::escolhe(int kind, int row)
{
    QStandardItem *n = m_models[kind]->item(row, 1);
    m_numero->setValue(n->data(Qt::DisplayRole).toInt());
    m_obs->setPlainText(n->data(Qt::UserRole).toString());
    selectKind(kind);
}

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
    showPhoto(m_foto, {}, false);
    m_nome->hide();
    m_numero->setValue(0);
    m_obs->clear();
    m_matricula->clear();
    m_matricula->setFocus();
}

void ReturnReprintWindow::picker()
{
    if (pickEmployee(m_db, m_current, m_matricula, this))
        entraMatricula();
}

void ReturnReprintWindow::imprimir()
{
    ReturnReprintOptions o;
    o.kind = kKinds[kindIndex()];
    o.type = m_types[2]->isChecked() ? ReturnTermType::Daily
             : m_types[1]->isChecked() ? ReturnTermType::Theft
                                       : ReturnTermType::Standard;
    const ReturnTermKind &k = returnTermKind(o.kind);
    o.title = m_titles.value(o.type == ReturnTermType::Standard ? k.standardTitleKey : k.theftTitleKey);
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.numero = m_numero->value();
    o.matricula = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    o.observacoes = m_obs->toPlainText();
    o.hidden = m_hidden->value();
    o.semVale = m_semVale->isChecked();
    o.showValue = !m_valor->isHidden() && m_valor->isChecked();
    QString error;
    if (!m_reprint.imprime(o, sessionContext(), this, &error) && !error.isEmpty())
        tav::warn(error);
    // The stored observation shows on its row.
    verifica();
}

ReturnReprintWindow::~ReturnReprintWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnectChildren(this);
}

} // namespace tav::terms
