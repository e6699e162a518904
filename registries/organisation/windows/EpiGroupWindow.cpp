/*
 * Runs a dialog with a form and grid for groups of EPIs, a second grid for the members of the
 * current group, and two panels, hidden at first, for editing a member and picking its EPI. The
 * registry does the database work, and reload() copies its groups into m_groups, whose indexes
 * match the grid rows. Typed names and types are stored by post(), which runs before another group
 * is shown, before a new one begins and when the window closes. A changed code goes through
 * commitCode() when its field is left. m_loading is raised while code fills the widgets, so that
 * handlers ignore those changes.
 */
#include "registries/organisation/windows/EpiGroupWindow.h"

#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/FieldRules.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav {

using Outcome = org::EpiGroupRegistry::Outcome;

namespace {
void upperCase(QLineEdit *e)
{
    // textEdited is emitted for typing but not for setText(), so the replacement below does not
    // call this handler again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        if (t != t.toUpper()) {
            // setText() sends the cursor to the end. Typing b between A and C gives AbC with the
            // cursor at 2; the text becomes ABC and the cursor is put back from 3 to 2.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
}
} // namespace

EpiGroupWindow::EpiGroupWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_registry(db)
{
    setObjectName(QStringLiteral("TForm163"));
    setWindowTitle(QStringLiteral("Cadastramento de Grupo de EPI's"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(orgwin::heading(QStringLiteral("Cadastramento de Grupos de EPIs"), this));

    auto *form = new QFormLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("DBEdit2"));
    fieldrules::limitToColumn(m_code, db, QStringLiteral("grupoepi"), QStringLiteral("codigo"));
    upperCase(m_code);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    fieldrules::limitToColumn(m_name, db, QStringLiteral("grupoepi"), QStringLiteral("grupo"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("DBComboBox1"));
    // The blank entry must stay at index 0: showGroup() falls back to it, and checkKind() reports
    // it as a missing type.
    m_kind->addItem(QString());
    m_kind->addItems(org::tiposGrupo());
    form->addRow(QStringLiteral("Código"), m_code);
    form->addRow(QStringLiteral("Grupo"), m_name);
    form->addRow(QStringLiteral("Tipo"), m_kind);
    main->addLayout(form);
    m_code->installEventFilter(this);
    m_kind->installEventFilter(this);

    auto *grids = new QHBoxLayout;
    m_groupModel = new QStandardItemModel(0, 3, this);
    m_groupModel->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Grupo"), QStringLiteral("Tipo")});
    m_groupGrid = orgwin::grid(this, m_groupModel, "SMDBGrid1", 1);
    m_memberModel = new QStandardItemModel(0, 3, this);
    m_memberModel->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Variação"), QStringLiteral("Nome")});
    m_memberGrid = orgwin::grid(this, m_memberModel, "SMDBGrid2", 2);
    grids->addWidget(m_groupGrid, 3);
    grids->addWidget(m_memberGrid, 2);
    main->addLayout(grids, 1);
    // The connection belongs to the selection model the grid has now; giving the grid another
    // model would create a new one without it. m_loading shuts out the moves made by reload(), and
    // a click on the row already shown does nothing.
    connect(m_groupGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &c) {
        if (!m_loading && c.isValid() && (c.row() != m_current || m_isNew))
            selectGroup(c.row());
    });
    connect(m_groupGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { chooseByDoubleClick(i.row()); });
    connect(m_memberGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { editMember(i.row()); });

    // Member panel.
    m_memberPanel = new QGroupBox(QStringLiteral("Cadastro de variações"), this);
    m_memberPanel->setObjectName(QStringLiteral("Panel3"));
    auto *mp = new QVBoxLayout(m_memberPanel);
    auto *mform = new QFormLayout;
    auto *codeRow = new QHBoxLayout;
    m_memberCode = new QLineEdit(m_memberPanel);
    m_memberCode->setObjectName(QStringLiteral("DBEdit4"));
    m_memberCode->setReadOnly(true);
    auto *list = new QToolButton(m_memberPanel);
    list->setObjectName(QStringLiteral("SpeedButton7"));
    list->setText(QStringLiteral("..."));
    list->setToolTip(QStringLiteral("EPIs do grupo"));
    m_memberName = new QLabel(m_memberPanel);
    m_memberName->setObjectName(QStringLiteral("lbNomeEpi"));
    codeRow->addWidget(m_memberCode);
    codeRow->addWidget(list);
    codeRow->addWidget(m_memberName, 1);
    mform->addRow(QStringLiteral("EPI"), codeRow);
    m_size = new QLineEdit(m_memberPanel);
    m_size->setObjectName(QStringLiteral("DBEdit3"));
    fieldrules::limitToColumn(m_size, m_db, QStringLiteral("codgrupoepi"), QStringLiteral("variacao"));
    upperCase(m_size);
    mform->addRow(QStringLiteral("Variação"), m_size);
    mp->addLayout(mform);
    auto *mb = new QHBoxLayout;
    QPushButton *nova = orgwin::button(QStringLiteral("Nova"), "Button2", m_memberPanel, mb);
    QPushButton *grava = orgwin::button(QStringLiteral("Grava"), "Button6", m_memberPanel, mb);
    QPushButton *excl = orgwin::button(QStringLiteral("Exclui"), "Button3", m_memberPanel, mb);
    QPushButton *prior = orgwin::button(QStringLiteral("<"), "btnAnterior", m_memberPanel, mb);
    QPushButton *next = orgwin::button(QStringLiteral(">"), "btnProximo", m_memberPanel, mb);
    QPushButton *fecha = orgwin::button(QStringLiteral("Fecha"), "Button4", m_memberPanel, mb);
    mp->addLayout(mb);
    main->addWidget(m_memberPanel);
    m_memberPanel->hide();
    connect(list, &QToolButton::clicked, this, &EpiGroupWindow::listaEpis);
    connect(nova, &QPushButton::clicked, this, &EpiGroupWindow::novaVariacao);
    connect(grava, &QPushButton::clicked, this, &EpiGroupWindow::gravaVariacao);
    connect(excl, &QPushButton::clicked, this, &EpiGroupWindow::excluiVariacao);
    connect(prior, &QPushButton::clicked, this, [this] { memberStep(-1); });
    connect(next, &QPushButton::clicked, this, [this] { memberStep(1); });
    connect(fecha, &QPushButton::clicked, this, &EpiGroupWindow::fechaVariacao);

    // EPI list panel.
    m_epiPanel = new QGroupBox(QStringLiteral("Relação de EPIs codificados"), this);
    m_epiPanel->setObjectName(QStringLiteral("Panel4"));
    auto *ep = new QVBoxLayout(m_epiPanel);
    m_epiModel = new QStandardItemModel(0, 2, this);
    m_epiModel->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome")});
    m_epiGrid = orgwin::grid(m_epiPanel, m_epiModel, "SMDBGrid3", 1);
    ep->addWidget(m_epiGrid);
    auto *eb = new QHBoxLayout;
    eb->addStretch();
    QPushButton *fechaLista = orgwin::button(QStringLiteral("Fecha"), "Button5", m_epiPanel, eb);
    ep->addLayout(eb);
    main->addWidget(m_epiPanel);
    m_epiPanel->hide();
    connect(m_epiGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { chooseEpi(i.row()); });
    connect(fechaLista, &QPushButton::clicked, m_epiPanel, &QWidget::hide);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *novoB = orgwin::button(QStringLiteral("Novo"), "sButton1", this, buttons);
    QPushButton *cria = orgwin::button(QStringLiteral("Cria variação"), "Button1", this, buttons);
    QPushButton *exclB = orgwin::button(QStringLiteral("Exclui"), "sButton3", this, buttons);
    QPushButton *fechaB = orgwin::button(QStringLiteral("Fecha"), "sButton4", this, buttons);
    main->addLayout(buttons);
    connect(novoB, &QPushButton::clicked, this, &EpiGroupWindow::novo);
    connect(cria, &QPushButton::clicked, this, &EpiGroupWindow::criaVariacao);
    connect(exclB, &QPushButton::clicked, this, &EpiGroupWindow::exclui);
    connect(fechaB, &QPushButton::clicked, this, &QDialog::reject);

    resize(820, 560);
    reload();
}

// Empty while a new group is being typed or nothing is current; criaVariacao() relies on that to
// refuse a member that has no stored group.
QString EpiGroupWindow::currentCode() const
{
    return (m_current >= 0 && m_current < m_groups.size() && !m_isNew) ? m_groups[m_current].codigo : QString();
}

// Reads the groups again and selects the one whose code matches selectCode without regard to case,
// or the first row if none does. New-group mode ends here unless the registry returned no groups.
void EpiGroupWindow::reload(const QString &selectCode)
{
    QString err;
    m_groups = m_registry.groups(&err);
    // Removing rows and setting the current index move the selection; without the flag those moves
    // would enter selectGroup() and post in the middle of the refill.
    m_loading = true;
    m_groupModel->removeRows(0, m_groupModel->rowCount());
    int select = m_groups.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_groups.size(); ++i) {
        const org::EpiGroup &g = m_groups[i];
        m_groupModel->appendRow({new QStandardItem(g.codigo), new QStandardItem(g.grupo), new QStandardItem(g.tipo)});
        if (!selectCode.isEmpty() && g.codigo.compare(selectCode, Qt::CaseInsensitive) == 0)
            select = i;
    }
    m_isNew = m_groups.isEmpty(); // an empty list takes what is typed as its first group
    m_current = select;
    if (select >= 0)
        m_groupGrid->selectionModel()->setCurrentIndex(m_groupModel->index(select, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The flag is a plain bool, not a counter: showGroup() raises it and leaves it false, so
    // nothing after that call is guarded.
    m_loading = false;
    showGroup();
    atualizaVariacoes();
}

void EpiGroupWindow::showGroup()
{
    m_loading = true;
    const bool has = m_current >= 0 && !m_isNew;
    m_code->setText(has ? m_groups[m_current].codigo : QString());
    m_name->setText(has ? m_groups[m_current].grupo : QString());
    const QString tipo = has ? m_groups[m_current].tipo : QString();
    int k = m_kind->findText(tipo);
    // A stored type outside the fixed list is added to the box. Otherwise index -1 would become 0,
    // the blank entry, and the next post() would take that for a change and write an empty type.
    if (k < 0 && !tipo.isEmpty()) {
        m_kind->addItem(tipo);
        k = m_kind->count() - 1;
    }
    m_kind->setCurrentIndex(qMax(0, k));
    m_rememberedCode = m_code->text();
    m_loading = false;
}

void EpiGroupWindow::atualizaVariacoes()
{
    m_members = m_registry.members(currentCode());
    m_memberModel->removeRows(0, m_memberModel->rowCount());
    for (const org::GroupMember &m : std::as_const(m_members))
        m_memberModel->appendRow({new QStandardItem(m.codigo), new QStandardItem(m.variacao), new QStandardItem(m.nome)});
}

void EpiGroupWindow::selectGroup(int row)
{
    if (row < 0 || row >= m_groups.size())
        return;
    // The code is kept because post() may reload the list and shift the rows: a group inserted
    // ahead of row 2 would leave 2 pointing at another group.
    const QString target = m_groups[row].codigo;
    post();
    reload(target);
}

// A false result tells novo() to stay where it is. A blank code in new mode counts as success: the
// unsaved entry is dropped and the list is read again.
bool EpiGroupWindow::post()
{
    const QString code = org::normalizaCodigoGrupo(m_code->text());
    if (m_isNew) {
        if (m_code->text().trimmed().isEmpty()) {
            reload();
            return true;
        }
        const org::EpiGroupRegistry::Result r = m_registry.insertGroup({code, m_name->text(), m_kind->currentText()});
        if (r.outcome == Outcome::Duplicate) {
            warn(QStringLiteral("Grupo %1 já cadastrado.").arg(code));
        } else if (r.outcome != Outcome::Done) {
            error(r.error);
            return false;
        }
        // After a duplicate this selects the group that already holds the code, and the result is
        // false. An error has returned earlier, with the typed text left in the fields.
        reload(code);
        return r.outcome == Outcome::Done;
    }
    if (m_current < 0)
        return true;
    const org::EpiGroup &g = m_groups[m_current];
    if (g.grupo == m_name->text() && g.tipo == m_kind->currentText())
        return true;
    const org::EpiGroupRegistry::Result r = m_registry.updateGroup(g.codigo, m_name->text(), m_kind->currentText());
    if (r.outcome == Outcome::Error) {
        error(r.error);
        return false;
    }
    // The cache and the grid are brought up to date in place, so the list is not read again and
    // m_current stays valid.
    m_groups[m_current].grupo = m_name->text();
    m_groups[m_current].tipo = m_kind->currentText();
    m_groupModel->item(m_current, 1)->setText(m_name->text());
    m_groupModel->item(m_current, 2)->setText(m_kind->currentText());
    return true;
}

// Runs when the code field is left. A stored group is renamed at once through the registry, and a
// refused or failed change puts the old code back in the field.
void EpiGroupWindow::commitCode()
{
    if (m_loading)
        return;
    if (m_code->text().trimmed().isEmpty())
        return;
    const QString code = org::normalizaCodigoGrupo(m_code->text());
    // The field takes the normalised form before the comparison below, so a difference that
    // normalising removes does not count as a new code.
    m_code->setText(code);
    if (m_isNew || m_current < 0)
        return; // a new group carries nothing; it is stored when posted
    const QString old = m_groups[m_current].codigo;
    if (old.isEmpty() || old == code)
        return;
    const org::EpiGroupRegistry::Result r = m_registry.changeCode(old, code);
    if (r.outcome == Outcome::Duplicate) {
        warn(QStringLiteral("Grupo %1 já cadastrado.").arg(code));
        m_code->setText(old);
        return;
    }
    if (r.outcome == Outcome::Error) {
        error(r.error);
        m_code->setText(old);
        return;
    }
    post();
    reload(code);
}

void EpiGroupWindow::checkKind()
{
    if (!m_loading && m_kind->currentText().isEmpty())
        info(QStringLiteral("Tipo de grupo é obrigatório!"));
}

void EpiGroupWindow::chooseByDoubleClick(int row)
{
    if (row < 0 || row >= m_groups.size())
        return;
    // The code goes into the session before accept(), because done() posts and may reload
    // m_groups, after which row could mean another group.
    session().GrupoEPIAtual = m_groups[row].codigo;
    accept();
}

void EpiGroupWindow::novo()
{
    // The fields are about to be blanked, so pending edits are stored first and a refusal cancels
    // the new group.
    if (!post())
        return;
    m_isNew = true;
    m_current = -1;
    m_loading = true;
    // With no current index left, a later click on a row counts as a change and leaves new mode
    // through selectGroup().
    m_groupGrid->selectionModel()->clear();
    m_loading = false;
    showGroup();
    atualizaVariacoes();
    m_code->setFocus();
}

void EpiGroupWindow::exclui()
{
    if (m_isNew) {
        reload();
        return;
    }
    if (m_current < 0)
        return;
    const org::EpiGroup g = m_groups[m_current];
    if (!ask(QStringLiteral("Deseja realmente apagar este grupo de epi ") + g.grupo + QStringLiteral(" ?")))
        return;
    const org::EpiGroupRegistry::Result r = m_registry.removeGroup(g.codigo);
    if (r.outcome == Outcome::Error)
        error(r.error);
    // Without a code to look for, the first remaining group becomes current; with none left the
    // form turns to a new group.
    reload();
}

void EpiGroupWindow::showMember()
{
    m_memberCode->setText(m_member.codigo);
    m_size->setText(m_member.variacao);
    QString nome = m_member.nome;
    for (const auto &e : std::as_const(m_epis))
        if (e.first == m_member.codigo)
            nome = e.second;
    m_memberName->setText(nome);
}

void EpiGroupWindow::criaVariacao()
{
    if (currentCode().isEmpty())
        return;
    m_memberPanel->show();
    novaVariacao();
}

void EpiGroupWindow::editMember(int row)
{
    if (row < 0 || row >= m_members.size())
        return;
    // The panel edits a copy: its changes reach m_members once saveMember() has stored them and
    // the list is read again.
    m_memberRow = row;
    m_member = m_members[row];
    m_memberPanel->show();
    showMember();
}

void EpiGroupWindow::novaVariacao()
{
    // -1 marks a member that stands in no grid row; memberStep() then starts at row 0.
    m_memberRow = -1;
    m_member = org::GroupMember{};
    m_member.grupoepi = currentCode();
    showMember();
    m_size->setFocus();
}

void EpiGroupWindow::listaEpis()
{
    m_epis = m_registry.episOfGroup(currentCode());
    m_epiModel->removeRows(0, m_epiModel->rowCount());
    for (const auto &e : std::as_const(m_epis))
        m_epiModel->appendRow({new QStandardItem(e.first), new QStandardItem(e.second)});
    m_epiPanel->show();
}

void EpiGroupWindow::chooseEpi(int row)
{
    if (row < 0 || row >= m_epis.size())
        return;
    m_member.grupoepi = currentCode();
    m_member.codigo = m_epis[row].first;
    m_member.nome = m_epis[row].second;
    // The typed size is taken over first, since showMember() writes m_member.variacao back into
    // the field and would erase it.
    m_member.variacao = m_size->text();
    showMember();
    m_epiPanel->hide();
}

bool EpiGroupWindow::saveMember()
{
    m_member.variacao = m_size->text();
    if (m_member.grupoepi.isEmpty())
        m_member.grupoepi = currentCode();
    const org::EpiGroupRegistry::Result r = m_registry.saveMember(m_member);
    m_epiPanel->hide();
    if (r.outcome == Outcome::Error)
        error(r.error);
    // Keeping the id lets excluiVariacao() remove a member that has just been saved, as it needs
    // an id above 0.
    if (r.outcome == Outcome::Done)
        m_member.id = r.id;
    atualizaVariacoes();
    return r.outcome == Outcome::Done;
}

void EpiGroupWindow::gravaVariacao() { saveMember(); }

void EpiGroupWindow::fechaVariacao()
{
    saveMember();
    m_memberPanel->hide();
}

void EpiGroupWindow::excluiVariacao()
{
    // Without an id above 0 there is no stored row to remove, so no question is asked and the
    // panels just close.
    if (m_member.id > 0 &&
        ask(QStringLiteral("Deseja realmente apagar excluir esta variação ") + m_memberName->text() + QStringLiteral(" ?"))) {
        const org::EpiGroupRegistry::Result r = m_registry.removeMember(m_member.id);
        if (r.outcome == Outcome::Error)
            error(r.error);
    }
    m_epiPanel->hide();
    m_memberPanel->hide();
    atualizaVariacoes();
}

void EpiGroupWindow::memberStep(int delta)
{
    // After novaVariacao() both buttons open row 0. Otherwise the step stops at the ends: with 3
    // members, row 2 plus 1 gives 3, which fails the check, and the current member stays.
    const int row = m_memberRow < 0 ? 0 : m_memberRow + delta;
    if (row >= 0 && row < m_members.size())
        editMember(row);
}

bool EpiGroupWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (orgwin::leftField(event)) {
        if (watched == m_code)
            commitCode();
        else if (watched == m_kind)
            checkKind();
    }
    return QDialog::eventFilter(watched, event);
}

// accept(), reject() and the window's close button lead here, so pending edits are posted however
// the dialog ends. The refresh follows the post so that the named datasets are renewed after the
// last write.
void EpiGroupWindow::done(int r)
{
    post();
    orgwin::refreshDatasets({QStringLiteral("grupoepi"), QStringLiteral("codgrupoepi"), QStringLiteral("epi"),
                             QStringLiteral("kit_epi")});
    QDialog::done(r);
}

} // namespace tav
