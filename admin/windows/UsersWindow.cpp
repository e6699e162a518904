/*
 * Lets an administrator edit users through widgets that mirror the current row of m_users. What is
 * typed or clicked goes through edited() into that row, and the dataset's signals come back
 * through showRow(), with m_loading stopping the two from feeding each other. The password stays
 * outside this path: its text waits in the edit with m_senhaTocada set until grava() hands both to
 * m_logic. Moving to another row, opening the restrictions and closing save pending work through
 * grava() first and stop when it is refused.
 */
#include "admin/windows/UsersWindow.h"

#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/windows/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::admin {

namespace {
QLabel *bold(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
// Column names, not captions: the constructor compares them with Right::column and draws the
// matching check boxes bold, as headings among the plain ones.
const QStringList kBoldRights = {QStringLiteral("VerBalcao"), QStringLiteral("VerOperac"),
                                 QStringLiteral("VerAquisicao"), QStringLiteral("VerUtil")};
} // namespace

// m_restrictions is handed the dataset of m_users, so m_users must stay declared before it in the
// header: members are built in declaration order, whatever the order written here.
UsersWindow::UsersWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent),
      m_users(db, QStringLiteral("Tblusuarios"), QStringLiteral("usuarios"), {QStringLiteral("Usuario")}, this),
      m_restrictions(db, QStringLiteral("TblPermiteLoc"), QStringLiteral("permiteloc"), {QStringLiteral("Usuario")}, this,
                     m_users.get(), {QStringLiteral("Usuario")})
{
    setObjectName(QStringLiteral("TForm38"));
    setWindowTitle(QStringLiteral("Cadastramento de usuários"));
    // The logic works on both datasets, so it is declared after them in the header and destroyed
    // before them.
    m_logic = std::make_unique<Users>(m_users.get(), m_restrictions.get());

    // A heading that is already set is kept; only an empty one is filled in.
    if (dm::FieldDef *f = m_users->field(QStringLiteral("Usuario")); f && f->heading.isEmpty())
        f->heading = QStringLiteral("Usuário");

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new dm::DatasetModel(m_users.get(), this);
    m_model->setColumns({QStringLiteral("Usuario"), QStringLiteral("Tipo")});
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_grid, {.stretchColumn = 0});
    m_grid->setMinimumWidth(220);

    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("DBEdit1"));
    m_nome->setMaxLength(20);
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("DBEdit2"));
    m_senha->setMaxLength(10);
    m_senha->setEchoMode(QLineEdit::Password);
    auto *tipo = new QGroupBox(QStringLiteral("Tipo"), this);
    tipo->setObjectName(QStringLiteral("DBRadioGroup1"));
    m_admin = new QRadioButton(QStringLiteral("Administrador"), tipo);
    m_operador = new QRadioButton(QStringLiteral("Operador"), tipo);
    auto *tl = new QHBoxLayout(tipo);
    tl->addWidget(m_admin);
    tl->addWidget(m_operador);
    // The group, not the box, decides exclusivity here, so that showRow can switch it off and
    // leave both buttons unchecked.
    m_tipoGroup = new QButtonGroup(this);
    m_tipoGroup->addButton(m_admin);
    m_tipoGroup->addButton(m_operador);

    auto *ident = new QGridLayout;
    ident->addWidget(new QLabel(QStringLiteral("Nome"), this), 0, 0);
    ident->addWidget(m_nome, 0, 1);
    ident->addWidget(new QLabel(QStringLiteral("Senha"), this), 1, 0);
    ident->addWidget(m_senha, 1, 1);
    ident->addWidget(tipo, 0, 2, 2, 1);

    // The rights in two columns, the first grouped under bold headings.
    auto *perms = new QGridLayout;
    auto *col1 = new QVBoxLayout;
    auto *col2 = new QVBoxLayout;
    col1->addWidget(bold(QStringLiteral("Cadastramentos do aplicativo"), this));
    int n = 0;
    for (const Right &r : rights()) {
        auto *c = new QCheckBox(r.caption, this);
        c->setObjectName(r.column);
        if (kBoldRights.contains(r.column)) {
            QFont f = c->font();
            f.setBold(true);
            c->setFont(f);
        }
        m_rights.insert(r.column, c);
        (n <= 15 ? col1 : col2)->addWidget(c);
        ++n;
        // clicked comes from the user alone, so the setChecked calls in showRow write nothing
        // back. The column is copied into the lambda because r is gone once the loop ends.
        connect(c, &QCheckBox::clicked, this, [this, col = r.column](bool on) {
            edited(col, on ? QStringLiteral("S") : QStringLiteral("N"));
        });
    }
    col1->addStretch();
    col2->addStretch();
    perms->addWidget(bold(QStringLiteral("PERMISSÕES"), this), 0, 0, 1, 2, Qt::AlignHCenter);
    perms->addLayout(col1, 1, 0);
    perms->addLayout(col2, 1, 1);

    auto *aviso = new QLabel(QStringLiteral("HÁ NECESSIDADE DE PELO MENOS UM USUÁRIO ADMINISTRADOR."), this);
    aviso->setObjectName(QStringLiteral("Label4"));
    aviso->setStyleSheet(QStringLiteral("color: red;"));
    QFont af = aviso->font();
    af.setBold(true);
    aviso->setFont(af);

    auto *buttons = new QHBoxLayout;
    auto *bNovo = orgwin::button(QStringLiteral("Novo"), "sButton1", this, buttons);
    auto *bGrava = orgwin::button(QStringLiteral("Grava"), "Button1", this, buttons);
    auto *bExclui = orgwin::button(QStringLiteral("Exclui"), "sButton2", this, buttons);
    auto *bRestr = orgwin::button(QStringLiteral("Restriçoes de local de armazenagem"), "sButton4", this, buttons);
    buttons->addStretch();
    auto *bFecha = orgwin::button(QStringLiteral("Fecha"), "sButton3", this, buttons);

    auto *right = new QVBoxLayout;
    right->addLayout(ident);
    right->addLayout(perms);
    right->addWidget(aviso);
    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(right, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("CADASTRAMENTO DE USUÁRIOS"), this));
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(m_nome, &QLineEdit::textEdited, this, [this](const QString &t) { edited(QStringLiteral("Usuario"), t); });
    // Typing a password only raises the flag. The dataset may stay in Browse meanwhile, so code
    // that asks whether anything is unsaved has to look at the flag too, as selectRow does.
    connect(m_senha, &QLineEdit::textEdited, this, [this] { m_senhaTocada = true; });
    connect(m_admin, &QRadioButton::clicked, this, [this] { edited(QStringLiteral("Tipo"), QStringLiteral("A")); });
    connect(m_operador, &QRadioButton::clicked, this, [this] { edited(QStringLiteral("Tipo"), QStringLiteral("O")); });
    connect(bNovo, &QPushButton::clicked, this, &UsersWindow::novo);
    connect(bGrava, &QPushButton::clicked, this, &UsersWindow::grava);
    connect(bExclui, &QPushButton::clicked, this, &UsersWindow::exclui);
    connect(bRestr, &QPushButton::clicked, this, &UsersWindow::restricoes);
    // reject ends in done(), so this button meets the same save and administrator check as the
    // Escape key.
    connect(bFecha, &QPushButton::clicked, this, &QDialog::reject);
    // setModel gives the view a new selection model, so this connection has to come after it.
    // Moves made by syncGrid arrive with m_loading set and are ignored.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (!m_loading && cur.isValid())
                    selectRow(cur.row());
            });
    connect(m_users.get(), &dm::Dataset::currentChanged, this, &UsersWindow::showRow);
    connect(m_users.get(), &dm::Dataset::stateChanged, this, &UsersWindow::showRow);

    if (!m_users.error().isEmpty())
        error(m_users.error());
    m_users->first();
    showRow();
}

// QObject cuts connections only in its own destructor, after this class's members are gone; a
// signal in between would run showRow on a half-destroyed window.
UsersWindow::~UsersWindow()
{
    // The module's dataset outlives the window: nothing of it may call back here.
    disconnect(m_users.get(), nullptr, this, nullptr);
}

// Fills the widgets from the current row; without one the name is blank, no level is chosen and
// the rights are unchecked. The password edit is left alone, because dataset signals also land
// here while a typed password still waits to be saved.
void UsersWindow::showRow()
{
    if (m_loading)
        return; // the widgets already show what is being typed
    m_loading = true;
    // A row being inserted has values to show even when its index is negative, as with the first
    // user of an empty table.
    const bool has = m_users->currentIndex() >= 0 || m_users->state() == dm::State::Insert;
    m_nome->setText(has ? m_users->value(QStringLiteral("Usuario")).toString() : QString());
    const QString tipo = has ? m_users->value(QStringLiteral("Tipo")).toString() : QString();
    // A level that is neither code shows no choice.
    m_tipoGroup->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so going from a row with
    // "A" to one with an empty level would leave Administrador marked if exclusivity were still
    // on.
    m_admin->setChecked(tipo == QLatin1String("A"));
    m_operador->setChecked(tipo == QLatin1String("O"));
    m_tipoGroup->setExclusive(true);
    for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it)
        it.value()->setChecked(has && m_users->value(it.key()).toString() == QLatin1String("S"));
    // Still under m_loading: otherwise the grid's move would enter selectRow, which may save.
    syncGrid();
    m_loading = false;
}

// Brings the grid to the dataset's row. Callers set m_loading first. A negative index, or one past
// the model's rows, leaves the grid where it is.
void UsersWindow::syncGrid()
{
    const int at = m_users->currentIndex();
    if (at >= 0 && at < m_model->rowCount() && m_grid->currentIndex().row() != at)
        m_grid->setCurrentIndex(m_model->index(at, 0));
}

// Writes one changed value into the row, opening the row for editing on the first change. In Edit
// or Insert the value goes straight in; if the row cannot be opened, nothing is written.
void UsersWindow::edited(const QString &column, const QVariant &value)
{
    if (m_loading)
        return;
    m_loading = true; // edit and setValue signal the row again; the widgets already show it
    bool ok = true;
    if (m_users->state() == dm::State::Browse) {
        // With no current row, typing begins a new user. After a successful novo the state is
        // checked again, so edit() is called only if the dataset is still in Browse.
        if (m_users->currentIndex() < 0 && !m_logic->novo())
            ok = false;
        else if (m_users->state() == dm::State::Browse && !m_users->edit())
            ok = false;
    }
    if (ok)
        m_users->setValue(column, value);
    m_loading = false;
    if (ok && m_users->currentIndex() < 0)
        showRow(); // a row begun by typing on an empty table takes the new user's rights
}

// A row in Edit or Insert is saved first, and a refusal keeps the user on it. The password is
// cleared only after that save, which needs its text.
void UsersWindow::novo()
{
    if ((m_users->state() == dm::State::Edit || m_users->state() == dm::State::Insert) && !grava())
        return;
    m_senha->clear();
    m_senhaTocada = false;
    if (!m_logic->novo()) {
        error(m_users->lastErrorText());
        return;
    }
    showRow();
    m_nome->setFocus();
}

// Returns false only for Refused, after showing the reason, and callers take that as the order to
// stay on the row. Any other outcome counts as success, including one where nothing was posted.
bool UsersWindow::grava()
{
    const QString typed = m_senha->text();
    QString why;
    // Null means the password was not touched, while a pointer to an empty text means it was typed
    // and then erased; the two must not be merged.
    const Users::Saved s = m_logic->grava(m_senhaTocada ? &typed : nullptr, &why);
    if (s == Users::Saved::Refused) {
        errorWithDetail(QStringLiteral("O usuário não foi gravado."), why);
        return false;
    }
    if (s == Users::Saved::Posted) {
        m_senha->clear();
        m_senhaTocada = false;
    }
    showRow();
    return true;
}

void UsersWindow::exclui()
{
    // An unsaved row is dealt with first, since it is cancelled in the dataset and must not reach
    // m_logic->exclui.
    if (m_users->state() == dm::State::Insert) {
        // Deleting a row not yet stored only drops it: no stored user goes with it.
        const QString nome = m_users->value(QStringLiteral("Usuario")).toString();
        if (!ask(QStringLiteral("Confirma a exclusão \"%1\" ?").arg(nome)))
            return;
        m_users->cancel();
        m_senha->clear();
        m_senhaTocada = false;
        showRow();
        return;
    }
    if (m_users->isEmpty()) {
        warn(kSemUsuario);
        return;
    }
    const QString nome = m_users->value(QStringLiteral("Usuario")).toString();
    if (!ask(QStringLiteral("Confirma a exclusão \"%1\" ?").arg(nome)))
        return;
    QString why;
    if (!m_logic->exclui(&why))
        errorWithDetail(QStringLiteral("O usuário não foi excluído."), why);
    m_senha->clear();
    m_senhaTocada = false;
    showRow();
}

// The row is saved before the restrictions window opens, as that window works on the user current
// here. Where TForm156 is not registered, the button does no more than save.
void UsersWindow::restricoes()
{
    if (!grava())
        return;
    if (windowRegistry().contains(QStringLiteral("TForm156")))
        openWindow(QStringLiteral("TForm156"));
}

void UsersWindow::selectRow(int row)
{
    if (row == m_users->currentIndex() && m_users->state() == dm::State::Browse)
        return;
    // A touched password counts as unsaved work even in Browse, because typing it does not put the
    // row into Edit.
    if ((m_users->state() == dm::State::Edit || m_users->state() == dm::State::Insert || m_senhaTocada) && !grava()) {
        // The grid has already moved to the clicked row, so it is put back on the refused one;
        // m_loading keeps that move from calling selectRow again.
        m_loading = true;
        syncGrid();
        m_loading = false;
        return;
    }
    m_senha->clear();
    m_senhaTocada = false;
    m_users->moveTo(row);
    showRow();
}

// Returning without calling QDialog::done keeps the window open. That happens when the save is
// refused or no administrator is left.
void UsersWindow::done(int r)
{
    // Has to run before grava: a row dropped here can no longer be refused there and hold the
    // window open.
    if (m_logic->descartaSemNome()) {
        // What was typed for the dropped row is no one else's password.
        m_senha->clear();
        m_senhaTocada = false;
    }
    if (!grava())
        return;
    QString why;
    // Checked after the save, so a level changed just now counts. Only NoAdministrator keeps the
    // window open; Failed shows its reason and the window closes all the same.
    switch (m_logic->verificaFechamento(&why)) {
    case Users::Close::NoAdministrator:
        warn(kSemAdministrador);
        showRow();
        return;
    case Users::Close::Failed:
        errorWithDetail(QStringLiteral("Os usuários sem nome não foram excluídos."), why);
        break;
    case Users::Close::Allowed:
        break;
    }
    QDialog::done(r);
}

} // namespace tav::admin
