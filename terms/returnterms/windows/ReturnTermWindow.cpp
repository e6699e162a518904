#include "terms/returnterms/windows/ReturnTermWindow.h"
#include "terms/returnterms/windows/WindowGuard.h"

#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/settings/ZodiSettings.h"
#include "terms/windows/TermWidgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace tav::terms {

namespace {
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};
const QString kNoEmployee = QStringLiteral("Deve ser informado o empregado");
} // namespace

ReturnTermWindow::ReturnTermWindow(QSqlDatabase db, QWidget *parent, QString settingsPath)
    : QWidget(parent), m_db(db), m_issuer(db)
{
    setObjectName(QStringLiteral("TForm68"));
    setWindowTitle(QStringLiteral("Emissão de termo de devolução"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The six titles; a blank one is written back with its default.
    if (settingsPath.isEmpty())
        settingsPath = zodi::defaultPath();
    for (Kind k : kKinds) {
        const ReturnTermKind &rk = returnTermKind(k);
        for (const QString &key : {rk.standardTitleKey, rk.theftTitleKey})
            m_titles.insert(key, zodi::termTitle(key, settingsPath));
    }

    auto *root = new QVBoxLayout(this);
    auto *banner = termBanner(QStringLiteral("EMISSÃO DE TERMO DE DEVOLUÇÃO"), this);
    banner->setObjectName(QStringLiteral("Panel2"));
    root->addWidget(banner);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);

    // Left: the employees with pending returns, one page per kind.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    const char *gridNames[3] = {"DBGrid2", "DBGrid1", "DBGrid3"};
    for (int k = 0; k < 3; ++k) {
        m_models[k] = new QStandardItemModel(this);
        m_models[k]->setHorizontalHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("Nome")});
        m_grids[k] = kindGrid(m_models[k], QString::fromLatin1(gridNames[k]), this);
        connect(m_grids[k], &QTableView::doubleClicked, this,
                [this, k](const QModelIndex &i) { gridDoubleClicked(k, i.row()); });
        m_tabs->addTab(m_grids[k], returnTermKind(kKinds[k]).tab);
    }
    // Changing the page ticks its kind, without a look-up.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { tickKind(i); });
    body->addWidget(m_tabs, 3);

    auto *info = new QWidget(this);
    auto *right = new QVBoxLayout(info);
    auto *empRow = new QHBoxLayout;
    auto *form = new QFormLayout;
    m_matricula = new QLineEdit(info);
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    m_matricula->setMaxLength(8);
    form->addRow(QStringLiteral("Informe a matrícula"), m_matricula);
    m_nome = new QLabel(info);
    m_nome->setObjectName(QStringLiteral("Label3"));
    form->addRow(QString(), m_nome);
    empRow->addLayout(form, 1);
    m_foto = new QLabel(info);
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setFixedSize(64, 72);
    m_foto->hide();
    empRow->addWidget(m_foto);
    right->addLayout(empRow);
    connect(m_matricula, &QLineEdit::editingFinished, this, &ReturnTermWindow::localizaEmpregado);

    auto *kinds = new QHBoxLayout;
    const char *kindNames[3] = {"CheckBox1", "CheckBox2", "CheckBox3"};
    for (int k = 0; k < 3; ++k) {
        m_kinds[k] = new QCheckBox(returnTermKind(kKinds[k]).label, info);
        m_kinds[k]->setObjectName(QString::fromLatin1(kindNames[k]));
        kinds->addWidget(m_kinds[k]);
    }
    linkKindBoxes(m_kinds, m_tabs, this, [this] { localizaEmpregado(); });
    kinds->addStretch(1);
    right->addLayout(kinds);

    auto *types = new QGroupBox(QStringLiteral("Tipo de termo"), info);
    types->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QVBoxLayout(types);
    const QString typeNames[3] = {QStringLiteral("Padrão devolução"), QStringLiteral("Roubo/extravio ou perda"),
                                  QStringLiteral("Diária")};
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_types[i] = new QRadioButton(typeNames[i], types);
        group->addButton(m_types[i], i);
        tl->addWidget(m_types[i]);
    }
    m_types[0]->setChecked(true);
    right->addWidget(types);

    m_panel1 = new QWidget(info);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    auto *pl = new QVBoxLayout(m_panel1);
    pl->setContentsMargins(0, 0, 0, 0);
    m_colunas40 = new QCheckBox(QStringLiteral("Imprimir em impressora  40 colunas"), m_panel1);
    m_colunas40->setObjectName(QStringLiteral("CheckBox9"));
    m_termica = new QCheckBox(QStringLiteral("Imprimir em impressora  térmica 58mm"), m_panel1);
    m_termica->setObjectName(QStringLiteral("CheckBox5"));
    m_direta = new QCheckBox(QStringLiteral("Impressão direta para a impressora (sem visualização)"), m_panel1);
    m_direta->setObjectName(QStringLiteral("CheckBox4"));
    pl->addWidget(m_colunas40);
    pl->addWidget(m_termica);
    pl->addWidget(m_direta);
    makeExclusive({m_colunas40, m_termica});
    right->addWidget(m_panel1);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_panel1->setVisible(id != 2); });

    auto *obsBox = new QGroupBox(QStringLiteral("Observações:"), info);
    auto *ol = new QVBoxLayout(obsBox);
    m_obs = observationsMemo(obsBox);
    ol->addWidget(m_obs);
    right->addWidget(obsBox);

    m_hidden = new HiddenFieldsBox(info);
    m_hidden->setTitle(QStringLiteral("NO TERMO DE DEVOLUÇÃO NÃO MOSTRAR OS CAMPOS (EPI E FERRAMENTAS)"));
    right->addWidget(m_hidden);

    auto *valueRow = new QHBoxLayout;
    m_semVale = new QCheckBox(QStringLiteral("Referência a vale"), info);
    m_semVale->setObjectName(QStringLiteral("CheckBox10"));
    m_valueLabel = new QLabel(QStringLiteral("Mostrar campo"), info);
    m_valueLabel->setObjectName(QStringLiteral("Label7"));
    m_valor = new QCheckBox(QStringLiteral("Valor do item"), info);
    m_valor->setObjectName(QStringLiteral("CheckBox12"));
    valueRow->addWidget(m_semVale);
    valueRow->addSpacing(20);
    valueRow->addWidget(m_valueLabel);
    valueRow->addWidget(m_valor);
    valueRow->addStretch(1);
    right->addLayout(valueRow);
    right->addStretch(1);

    auto *buttons = new QHBoxLayout;
    m_consulta = new QPushButton(QStringLiteral("Consulta Termo"), this);
    m_consulta->setObjectName(QStringLiteral("sButton4"));
    m_consulta->setToolTip(QStringLiteral("Clique aqui apenas para visulizar o termo de devolução. Nesta opção o status "
                                          "não será gravado como devolvido."));
    m_imprime = new QPushButton(QStringLiteral("Imprime termo"), this);
    m_imprime->setObjectName(QStringLiteral("sButton1"));
    m_imprime->setToolTip(QStringLiteral("Clique aqui para imprimir o termo de devolução. Nesta opção o status será "
                                         "gravado como devolvido."));
    m_todos = new QPushButton(QStringLiteral("Impressão Todos os termos"), this);
    m_todos->setObjectName(QStringLiteral("sButton5"));
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("sButton3"));
    for (QPushButton *b : {m_consulta, m_imprime, m_todos, m_fecha}) {
        b->setMinimumHeight(40);
        buttons->addWidget(b);
    }
    connect(m_consulta, &QPushButton::clicked, this, &ReturnTermWindow::consulta);
    connect(m_imprime, &QPushButton::clicked, this, &ReturnTermWindow::imprimeTermo);
    connect(m_todos, &QPushButton::clicked, this, &ReturnTermWindow::imprimeTodos);
    connect(m_fecha, &QPushButton::clicked, this, &QWidget::close);

    addScrolledOptions(body, info, buttons, this, 2);
    resize(1050, 640);
}

void ReturnTermWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

QString ReturnTermWindow::title(Kind kind) const
{
    const ReturnTermKind &k = returnTermKind(kind);
    const bool standard = m_types[0]->isChecked();
    return m_titles.value(standard ? k.standardTitleKey : k.theftTitleKey);
}

void ReturnTermWindow::formShow()
{
    applyValueOption(m_valueLabel, m_valor, TermData(m_db).valueOption());
    showPhoto(m_foto, {}, false);
    m_matricula->clear();
    m_nome->clear();
    m_kinds[0]->setChecked(true);
    m_kinds[1]->setChecked(false);
    m_kinds[2]->setChecked(false);
    reloadLists();
    {
        const QSignalBlocker b(m_tabs);
        m_tabs->setCurrentIndex(0);
    }
    m_matricula->setFocus();
}

void ReturnTermWindow::reloadLists()
{
    for (int k = 0; k < 3; ++k) {
        const auto list = m_issuer.data().pendingEmployees(returnTermKind(kKinds[k]));
        QStandardItemModel *m = m_models[k];
        m->removeRows(0, m->rowCount());
        for (const PendingReturnEmployee &e : list)
            m->appendRow({new QStandardItem(e.matricula), new QStandardItem(e.nome)});
        m_tabs->setTabText(k, countedTab(returnTermKind(kKinds[k]).tab, list.size()));
    }
}

int ReturnTermWindow::kindIndex() const
{
    return tickedIndex(m_kinds, -1);
}

void ReturnTermWindow::tickKind(int index)
{
    for (int k = 0; k < 3; ++k)
        m_kinds[k]->setChecked(k == index);
}

void ReturnTermWindow::localizaEmpregado()
{
    showPhoto(m_foto, {}, false);
    const QString typed = m_matricula->text();
    if (typed.isEmpty())
        return;
    m_matriculaTermo = typed.rightJustified(8, QLatin1Char('0'));
    m_matricula->setText(m_matriculaTermo);
    m_nome->clear();
    m_temPendencia = false;
    TermData data(m_db);
    const TermEmployee e = data.employee(m_matriculaTermo);
    if (!e.found) {
        tav::warn(QStringLiteral("Matrícula não encontrada"));
        return;
    }
    m_nome->setText(e.nome);
    showPhoto(m_foto, data.photo(m_matriculaTermo), true);
    const int k = kindIndex();
    if (k < 0)
        return;
    QStandardItemModel *m = m_models[k];
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->item(r, 0)->text() == m_matriculaTermo) {
            m_temPendencia = true;
            m_nome->setText(m->item(r, 1)->text());
        }
}

void ReturnTermWindow::gridDoubleClicked(int kind, int row)
{
    tickKind(kind);
    m_matricula->setText(m_models[kind]->item(row, 0)->text());
    localizaEmpregado();
}

ReturnIssueOptions ReturnTermWindow::options() const
{
    ReturnIssueOptions o;
    const int k = kindIndex();
    o.kind = kKinds[k < 0 ? 0 : k];
    o.type = m_types[2]->isChecked() ? ReturnTermType::Daily
             : m_types[1]->isChecked() ? ReturnTermType::Theft
                                       : ReturnTermType::Standard;
    o.title = title(o.kind);
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.direct = m_direta->isChecked();
    o.observacoes = m_obs->toPlainText();
    o.hidden = m_hidden->value();
    o.semVale = m_semVale->isChecked();
    o.showValue = !m_valor->isHidden() && m_valor->isChecked();
    return o;
}

void ReturnTermWindow::registraTermos(const QStringList &matriculas)
{
    m_last = ReturnIssueOutcome();
    if (kindIndex() >= 0) {
        m_last = m_issuer.registraTermos(matriculas, options(), sessionContext(), this);
        QStringList messages = m_last.failures;
        if (m_last.stopped)
            messages << m_last.message;
        if (!messages.isEmpty())
            tav::warn(messages.join(QStringLiteral("\n\n")));
    }
    formShow();
}

void ReturnTermWindow::imprimeTermo()
{
    if (m_matricula->text().isEmpty()) {
        tav::warn(kNoEmployee);
        return;
    }
    if (tav::ask(QStringLiteral("Deseja realmente imprimir o termo ?"))) {
        m_matriculaTermo = m_matricula->text().rightJustified(8, QLatin1Char('0'));
        registraTermos({m_matriculaTermo});
        return;
    }
    formShow();
}

void ReturnTermWindow::imprimeTodos()
{
    if (m_matricula->text().isEmpty()) {
        tav::warn(kNoEmployee);
        return;
    }
    if (!tav::ask(QStringLiteral("Deseja realmente imprimir todos os termos ?")))
        return;
    const int k = kindIndex();
    if (k < 0) {
        formShow();
        return;
    }
    // The list read again: what is pending now.
    reloadLists();
    QStringList all;
    for (int r = 0; r < m_models[k]->rowCount(); ++r)
        all << m_models[k]->item(r, 0)->text();
    registraTermos(all);
}

void ReturnTermWindow::consulta()
{
    if (m_matricula->text().isEmpty()) {
        tav::warn(kNoEmployee);
        return;
    }
    localizaEmpregado();
    if (kindIndex() < 0 || !m_temPendencia)
        return;
    QString message;
    m_issuer.consulta(m_matriculaTermo, options(), sessionContext(), this, &message);
    if (!message.isEmpty())
        tav::warn(message);
}

ReturnTermWindow::~ReturnTermWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnectChildren(this);
}

} // namespace tav::terms
