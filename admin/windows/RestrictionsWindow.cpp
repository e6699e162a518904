/*
 * Lets an operator list, add, change and delete the storage locations restricted for one user, one
 * location per row. The restrictions dataset is a detail of the users dataset, linked on Usuario.
 * Picking a location in the combo writes the row at once, while selecting in the grid moves the
 * dataset. showRow carries the dataset's state back to both widgets, and m_loading keeps those
 * updates from being taken for the operator's own actions.
 */
#include "admin/windows/RestrictionsWindow.h"

#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/core/LocationRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::admin {

// m_restrictions is given m_users.get(), so m_users has to be constructed first; the declaration
// order in the class decides that, not the order written here.
RestrictionsWindow::RestrictionsWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db),
      m_users(db, QStringLiteral("Tblusuarios"), QStringLiteral("usuarios"), {QStringLiteral("Usuario")}, this),
      m_restrictions(db, QStringLiteral("TblPermiteLoc"), QStringLiteral("permiteloc"), {QStringLiteral("Usuario")}, this,
                     m_users.get(), {QStringLiteral("Usuario")})
{
    setObjectName(QStringLiteral("TForm156"));
    setWindowTitle(QStringLiteral("Restrições de local de armazenagem"));
    if (dm::FieldDef *f = m_restrictions->field(QStringLiteral("Local")); f && f->heading.isEmpty())
        f->heading = QStringLiteral("Local de armazenagem");

    auto *header = new QHBoxLayout;
    auto *cap = new QLabel(QStringLiteral("Usuário:"), this);
    m_usuario = new QLabel(this);
    m_usuario->setObjectName(QStringLiteral("DBText1"));
    // Its own style sheet: a skin's font rule for every widget would win over setFont.
    m_usuario->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16pt;"));
    header->addWidget(cap);
    header->addWidget(m_usuario, 1);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new dm::DatasetModel(m_restrictions.get(), this);
    m_model->setColumns({QStringLiteral("Local")});
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_grid, {.stretchColumn = 0});

    m_local = new QComboBox(this);
    m_local->setObjectName(QStringLiteral("DBLookupComboBox4"));
    m_local->setMinimumContentsLength(30);
    auto *cadastra = new QPushButton(QStringLiteral("..."), this);
    cadastra->setObjectName(QStringLiteral("SpeedButton3"));
    cadastra->setToolTip(QStringLiteral("Cadastramento de localização de itens"));
    grid::fitSmallButton(cadastra);
    // Checked once, while the dialog is built: a TForm125 registered later would not enable the
    // button.
    cadastra->setEnabled(windowRegistry().contains(QStringLiteral("TForm125")));
    auto *localRow = new QHBoxLayout;
    localRow->addWidget(m_local, 1);
    localRow->addWidget(cadastra);

    auto *buttons = new QHBoxLayout;
    auto *bNova = orgwin::button(QStringLiteral("Nova restrição"), "sButton1", this, buttons);
    auto *bExclui = orgwin::button(QStringLiteral("Exclui"), "sButton2", this, buttons);
    buttons->addStretch();
    auto *bFecha = orgwin::button(QStringLiteral("Fecha"), "sButton3", this, buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("Restrição de local de armazenagem"), this));
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(new QLabel(QStringLiteral("Localização do material"), this));
    layout->addLayout(localRow);
    layout->addLayout(buttons);

    connect(bNova, &QPushButton::clicked, this, &RestrictionsWindow::nova);
    connect(bExclui, &QPushButton::clicked, this, &RestrictionsWindow::exclui);
    connect(bFecha, &QPushButton::clicked, this, &QDialog::reject);
    connect(cadastra, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm125"));
        reloadLocais();
    });
    // QComboBox emits activated for a choice made by the operator, not for setCurrentIndex, so
    // refilling or syncing the list never writes a row.
    connect(m_local, &QComboBox::activated, this, [this](int i) { chooseLocal(m_local->itemText(i)); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        // showRow also moves the grid's current row; without this test that move would come back
        // here and cancel a pending insert.
        if (m_loading || !cur.isValid())
            return;
        if (m_restrictions->state() == dm::State::Insert)
            m_restrictions->cancel(); // a new row never given a location
        m_restrictions->moveTo(cur.row());
        showRow();
    });
    connect(m_restrictions.get(), &dm::Dataset::currentChanged, this, &RestrictionsWindow::showRow);

    if (!m_restrictions.error().isEmpty())
        error(m_restrictions.error());
    // When own() is false the users dataset is left on the row where it already stands, and that
    // user's restrictions are shown.
    if (m_users.own())
        m_users->first();
    m_usuario->setText(m_users->value(QStringLiteral("Usuario")).toString());
    // The list must be filled before showRow, which finds the row's location by searching the
    // combo's items.
    reloadLocais();
    m_restrictions->first();
    showRow();
}

// Members are destroyed after this body, so the link is cut first; a currentChanged emitted during
// teardown would otherwise run showRow on a window half gone.
RestrictionsWindow::~RestrictionsWindow() { disconnect(m_restrictions.get(), nullptr, this, nullptr); }

// Refills the combo and puts the former text back. If that location is no longer listed, findText
// gives -1 and the combo shows blank; the dataset row is not touched.
void RestrictionsWindow::reloadLocais()
{
    const QString keep = m_local->currentText();
    m_loading = true;
    m_local->clear();
    m_local->addItems(LocationRegistry(m_db).locais());
    m_local->setCurrentIndex(m_local->findText(keep));
    m_loading = false;
}

// Copies the dataset's position and location into the widgets. The flag also stops recursion,
// since the dataset's currentChanged leads here too. With no current row and no insert under way
// the combo is blanked, as it is when the stored location is missing from the list.
void RestrictionsWindow::showRow()
{
    if (m_loading)
        return;
    m_loading = true;
    const bool has = m_restrictions->currentIndex() >= 0 || m_restrictions->state() == dm::State::Insert;
    m_local->setCurrentIndex(has ? m_local->findText(m_restrictions->value(QStringLiteral("Local")).toString()) : -1);
    const int at = m_restrictions->currentIndex();
    if (at >= 0 && at < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(at, 0));
    m_loading = false;
}

void RestrictionsWindow::nova()
{
    if (m_users->currentIndex() < 0 || m_users->state() != dm::State::Browse)
        return; // no stored user to hide a location from
    // An unfinished new row is dropped first, so pressing the button twice leaves one pending row,
    // not two.
    if (m_restrictions->state() == dm::State::Insert)
        m_restrictions->cancel();
    if (!m_restrictions->insert()) {
        error(m_restrictions->lastErrorText());
        return;
    }
    showRow();
    m_local->setFocus();
}

// Stores the picked location straight away. On an existing row it replaces the value: with the row
// at "A", picking "B" turns that restriction into "B" and adds nothing. With no current row it
// starts one through nova, and a row already in Insert or Edit is filled as it is.
void RestrictionsWindow::chooseLocal(const QString &local)
{
    if (m_loading || local.isEmpty())
        return;
    if (m_restrictions->state() == dm::State::Browse) {
        if (m_restrictions->currentIndex() < 0) {
            nova();
            // nova may return without a new row, when there is no stored user or the insert is
            // refused; setting the value then would have no row to go to.
            if (m_restrictions->state() != dm::State::Insert)
                return;
        } else if (!m_restrictions->edit()) {
            return;
        }
    }
    m_restrictions->setValue(QStringLiteral("Local"), local);
    // A duplicate is settled by the module: it goes back to the row that holds it, and
    // the database's word is said.
    if (m_restrictions->post() == dm::PostResult::Failed)
        errorWithDetail(QStringLiteral("A restrição não foi gravada."), m_restrictions->lastErrorText());
    showRow();
}

void RestrictionsWindow::exclui()
{
    // A row not yet posted is simply cancelled, without the question, as nothing stored is lost.
    if (m_restrictions->state() == dm::State::Insert) {
        m_restrictions->cancel();
        showRow();
        return;
    }
    if (m_restrictions->currentIndex() < 0)
        return;
    const QString local = m_restrictions->value(QStringLiteral("Local")).toString();
    if (!ask(QStringLiteral("Deseja realmente esta restrição de local para o usuário %1 ?").arg(local)))
        return;
    if (!m_restrictions->remove())
        error(m_restrictions->lastErrorText());
    showRow();
}

// Accepting and rejecting a QDialog both pass through done, so the Fecha button and Esc settle a
// pending row here. One without a location is cancelled, any other is posted. If the post fails,
// returning before QDialog::done keeps the window open with the row for correction.
void RestrictionsWindow::done(int r)
{
    if (m_restrictions->state() == dm::State::Edit || m_restrictions->state() == dm::State::Insert) {
        if (m_restrictions->value(QStringLiteral("Local")).toString().isEmpty()) {
            m_restrictions->cancel();
        } else if (m_restrictions->post() == dm::PostResult::Failed) {
            errorWithDetail(QStringLiteral("A restrição não foi gravada."), m_restrictions->lastErrorText());
            showRow();
            return;
        }
    }
    QDialog::done(r);
}

} // namespace tav::admin
