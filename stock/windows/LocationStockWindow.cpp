/*
 * Shows one item's stock per storage location and lets the user add, correct and delete the rows.
 * The constructor takes the item and its rights from the session, then reload() reads the rows
 * into m_rows, copies them to the grid and hands over to loadEditors() and applyLocks(). m_current
 * indexes both m_rows and the grid, while m_isNew marks a row still being typed. Saving, changing
 * rows, starting a new row and closing all go through hasPendingEdit() and savePending(). A save
 * normally ends in reload(), so a row index taken before it can be stale afterwards.
 */
#include "stock/windows/LocationStockWindow.h"

#include "data/locations/LocationFilter.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"
#include "stock/core/LocationRegistry.h"
#include "stock/windows/LocationRegistryWindow.h"
#include "stock/windows/WindowSupport.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav {
namespace {
// Outer spaces and letter case do not count: " a1" finds the row "A1".
bool sameLocation(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}
} // namespace

// The final reload() needs everything before it: the item kind, the policy, the location filter
// and all the widgets. With a null m_kind the window still opens, but it lists nothing and
// applyLocks() keeps the editors and row buttons off.
LocationStockWindow::LocationStockWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_book(db)
{
    setObjectName(QStringLiteral("TForm155"));
    setWindowTitle(QStringLiteral("Localização do Item"));
    const Session &s = session();
    m_kind = itemkind::fromLetter(s.TipoItemAtual);
    m_codigo = s.CodigoItemAtual;
    // This copy of the rights drives applyLocks() and the slots; openRegistry() reads it again
    // because the registry window may have been open for a while.
    m_policy = m_book.policy(s);
    FiltraLocaisPermitidos(db); // hides the user's restricted locations from the lists

    auto *enter = new stockwin::EnterMovesFocus(this);
    auto *main = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Localização do Item"), this);
    QFont hf = header->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.5);
    hf.setBold(true);
    header->setFont(hf);
    header->setAlignment(Qt::AlignCenter);
    main->addWidget(header);

    auto *top = new QHBoxLayout;
    // The edit is a reference to the member pointer, so the lambda itself fills m_code, m_name and
    // m_itemTotal.
    auto addTop = [&](const QString &label, QLineEdit *&edit, const char *name, int stretch) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(label, this));
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        box->addWidget(edit);
        top->addLayout(box, stretch);
    };
    addTop(QStringLiteral("Código"), m_code, "edCodigo", 1);
    addTop(QStringLiteral("Descrição"), m_name, "edDescricao", 4);
    addTop(QStringLiteral("Qtdade"), m_itemTotal, "edQtdadeItem", 1);
    main->addLayout(top);

    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Local"), QStringLiteral("Quantidade")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_grid, {.stretchColumn = 0});
    m_grid->verticalHeader()->hide();
    main->addWidget(m_grid, 1);
    // setModel() gives the view a new selection model, so this connection has to come after it. An
    // invalid index arrives when reload() empties the grid or novo() clears the selection; it is
    // ignored, since no row was chosen.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (cur.isValid() && cur.row() != m_current)
                    selectRow(cur.row());
            });

    auto *form = new QFormLayout;
    auto *localRow = new QHBoxLayout;
    m_local = new QComboBox(this);
    m_local->setObjectName(QStringLiteral("cbLocal"));
    m_local->setEditable(false);
    localRow->addWidget(m_local, 1);
    m_registry = new QPushButton(QStringLiteral("..."), this);
    m_registry->setObjectName(QStringLiteral("btnLocais"));
    m_registry->setToolTip(QStringLiteral("Cadastramento de locais de armazenagem"));
    grid::fitSmallButton(m_registry);
    connect(m_registry, &QPushButton::clicked, this, &LocationStockWindow::openRegistry);
    localRow->addWidget(m_registry);
    form->addRow(QStringLiteral("Localização do material"), localRow);
    m_qty = new QLineEdit(this);
    m_qty->setObjectName(QStringLiteral("edQtdade"));
    stockwin::decimalCommaToPoint(m_qty);
    form->addRow(QStringLiteral("Qtdade"), m_qty);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("edObservacao"));
    // Otherwise Tab would be typed into the note instead of leaving it.
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(60);
    form->addRow(QStringLiteral("Observação"), m_note);
    main->addLayout(form);
    enter->watch(m_local);
    enter->watch(m_qty);

    auto *bottom = new QHBoxLayout;
    auto *totalBox = new QGroupBox(QStringLiteral("TOTAL"), this);
    auto *tl = new QHBoxLayout(totalBox);
    m_total = new QLineEdit(stockwin::quantityText(0), totalBox);
    m_total->setObjectName(QStringLiteral("edTotal"));
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_total->setAlignment(Qt::AlignRight);
    m_total->setText(formatQuantity3(0));
    tl->addWidget(m_total);
    bottom->addWidget(totalBox);
    bottom->addStretch();
    auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // A push button in a QDialog is auto-default, which lets Enter press it; these buttons
        // must be pressed on purpose.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    m_novo = button(QStringLiteral("Novo"), "btnNovo");
    m_grava = button(QStringLiteral("Grava"), "btnGrava");
    m_exclui = button(QStringLiteral("Exclui"), "btnExclui");
    m_fecha = button(QStringLiteral("Fecha"), "btnFecha");
    main->addLayout(bottom);
    connect(m_novo, &QPushButton::clicked, this, &LocationStockWindow::novo);
    connect(m_grava, &QPushButton::clicked, this, &LocationStockWindow::grava);
    connect(m_exclui, &QPushButton::clicked, this, &LocationStockWindow::exclui);
    // reject() ends in done(), so this button runs the same closing checks as the other ways out.
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);

    resize(560, 480);
    reload();
}

// Fills the box with the visible registered locations and selects `current`. That name must be in
// the list with its exact spelling, because hasPendingEdit() compares the box's text with the row:
// without it, merely loading the row would look like an edit.
void LocationStockWindow::fillLocationPicker(const QString &current)
{
    QStringList names = stockwin::visibleLocations(m_db, LocationRegistry(m_db).locais());
    if (!current.isEmpty() && !names.contains(current))
        names.prepend(current); // a row at a location no longer registered
    m_local->blockSignals(true);
    m_local->clear();
    m_local->addItems(names);
    // Index -1 leaves the box blank, which hasPendingEdit() takes as a new row with no location
    // yet.
    m_local->setCurrentIndex(current.isEmpty() ? -1 : names.indexOf(current));
    m_local->blockSignals(false);
}

// Re-reads the item and its rows, and drops whatever the editors held, including a new row. The
// row matching selectLocal becomes current, else the first one, else none (-1).
void LocationStockWindow::reload(const QString &selectLocal)
{
    m_rows.clear();
    m_isNew = false;
    if (m_kind) {
        const StockItem it = m_book.stock().item(*m_kind, m_codigo);
        m_code->setText(m_codigo);
        m_name->setText(it.nome);
        m_itemTotal->setText(formatQuantity3(it.quantidade));
        const auto rows = m_book.stock().linhas(*m_kind, m_codigo);
        if (rows) {
            QStringList names;
            for (const LocationStockRow &r : *rows)
                names.append(r.local);
            // The filter works on names only, so the rows are matched back to the names it
            // returned. They keep the order in which they were read.
            const QStringList shown = stockwin::visibleLocations(m_db, names);
            for (const LocationStockRow &r : *rows)
                if (shown.contains(r.local))
                    m_rows.append(r);
        }
    }
    m_model->removeRows(0, m_model->rowCount());
    int select = m_rows.isEmpty() ? -1 : 0;
    // Grid row i must stay m_rows[i], since every slot uses a grid row as an index into the list.
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *q = new QStandardItem(formatQuantity3(m_rows[i].quantidade));
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow({new QStandardItem(m_rows[i].local), q});
        if (!selectLocal.isEmpty() && sameLocation(m_rows[i].local, selectLocal))
            select = i;
    }
    m_current = select;
    if (select >= 0) {
        // The grid follows m_current here; with its signals blocked, the row-change handler does
        // not run.
        QSignalBlocker b(m_grid->selectionModel());
        m_grid->selectionModel()->setCurrentIndex(m_model->index(select, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    loadEditors();
    refreshTotal();
}

// The sum comes from the stock service rather than from m_rows, which leaves out hidden locations.
// If it cannot be had, the previous text stays.
void LocationStockWindow::refreshTotal()
{
    if (!m_kind)
        return;
    if (const auto sum = m_book.stock().totalizaLocais(*m_kind, m_codigo))
        m_total->setText(formatQuantity3(*sum));
}

void LocationStockWindow::loadEditors()
{
    if (m_current >= 0 && m_current < m_rows.size()) {
        const LocationStockRow &r = m_rows[m_current];
        fillLocationPicker(r.local);
        m_qty->setText(stockwin::quantityText(r.quantidade));
        m_note->setPlainText(r.observa);
    } else {
        fillLocationPicker(QString());
        m_qty->clear();
        m_note->clear();
    }
    applyLocks();
}

// A new row is passed to the policy as an empty location name. hasRow guards the m_rows access, so
// it must be worked out first.
void LocationStockWindow::applyLocks()
{
    const bool hasRow = m_kind && (m_isNew || (m_current >= 0 && m_current < m_rows.size()));
    const QString rowLocal = (hasRow && !m_isNew) ? m_rows[m_current].local : QString();
    m_local->setEnabled(hasRow && m_policy.localEditable(rowLocal));
    m_qty->setReadOnly(!hasRow || !m_policy.quantityEditable(rowLocal));
    m_note->setReadOnly(!hasRow || !m_policy.noteEditable(rowLocal));
    m_novo->setEnabled(m_kind && m_policy.canInsert());
    m_grava->setEnabled(m_kind && m_policy.canSave());
    m_exclui->setEnabled(hasRow && m_policy.canDelete(rowLocal));
    m_registry->setEnabled(m_policy.canOpenRegistry());
}

// An edit is pending when an editor differs from what loadEditors() wrote. The quantity is
// compared as text in the same format, so an untouched field never counts, while "1.50" over "1.5"
// does.
bool LocationStockWindow::hasPendingEdit() const
{
    if (!m_kind)
        return false;
    // A new row counts only once a location is picked; a quantity or note alone does not make it
    // pending.
    if (m_isNew)
        return m_local->currentIndex() >= 0;
    if (m_current < 0 || m_current >= m_rows.size())
        return false;
    const LocationStockRow &r = m_rows[m_current];
    return m_local->currentText() != r.local || m_qty->text().trimmed() != stockwin::quantityText(r.quantidade)
        || m_note->toPlainText() != r.observa;
}

// Callers must treat m_rows and m_current as changed after this call, because each outcome other
// than Empty and Error reloads them.
bool LocationStockWindow::savePending()
{
    if (!hasPendingEdit())
        return true;
    StockPerLocationEdit e;
    e.isNew = m_isNew;
    e.local = m_local->currentText();
    e.observa = m_note->toPlainText();
    if (!m_isNew) {
        // The location as read identifies the row, since the user may have picked another one in
        // the box.
        e.originalLocal = m_rows[m_current].local;
        e.shown = m_rows[m_current].quantidade;
    }
    double typed = 0;
    // An empty field means zero here, although parseQuantity() itself refuses empty text.
    if (m_qty->text().trimmed().isEmpty())
        typed = 0;
    else if (!stockwin::parseQuantity(m_qty->text(), &typed)) {
        warn(QStringLiteral("Quantidade inválida."));
        return false;
    }
    // An untouched quantity is no change, whatever the rounding of the field.
    e.typed = (!m_isNew && m_qty->text().trimmed() == stockwin::quantityText(e.shown)) ? e.shown : typed;
    const StockPerLocation::Result r = m_book.grava(*m_kind, m_codigo, e, m_policy);
    switch (r.outcome) {
    case StockPerLocation::Outcome::Done:
    case StockPerLocation::Outcome::Duplicate: // the row that has the location is shown instead
    case StockPerLocation::Outcome::NotFound:
    case StockPerLocation::Outcome::Denied:
        // NotFound and Denied also reload, so the editors go back to stored values, but they
        // return false and the caller stops there.
        reload(e.local);
        return r.outcome == StockPerLocation::Outcome::Done || r.outcome == StockPerLocation::Outcome::Duplicate;
    case StockPerLocation::Outcome::Empty:
        warn(QStringLiteral("Informe a localização do material."));
        return false;
    case StockPerLocation::Outcome::Error:
        error(r.error);
        return false;
    }
    return false;
}

// Called by the grid and by other code. Pending edits are saved before the move; if that fails,
// the grid is put back on the row being edited.
void LocationStockWindow::selectRow(int row)
{
    if (row == m_current && !m_isNew)
        return;
    // The name is kept because the save may renumber the rows: a new location can push the chosen
    // row from index 1 to 2.
    const QString target = (row >= 0 && row < m_rows.size()) ? m_rows[row].local : QString();
    // Moving to another row saves what was typed, as a data-aware list does.
    if (hasPendingEdit()) {
        if (savePending()) {
            // The save re-read the rows: find the chosen one again.
            row = -1;
            for (int i = 0; i < m_rows.size(); ++i)
                if (m_rows[i].local == target)
                    row = i;
        } else {
            // The user's click has already moved the grid, so it must return to m_current for the
            // grid and the editors to agree.
            QSignalBlocker b(m_grid->selectionModel());
            if (m_current >= 0)
                m_grid->selectionModel()->setCurrentIndex(m_model->index(m_current, 0),
                                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
    }
    // Also reached with -1, when the chosen row was gone after the save; the row picked by
    // reload() then stays current.
    if (row < 0 || row >= m_rows.size())
        return;
    m_isNew = false;
    m_current = row;
    {
        QSignalBlocker b(m_grid->selectionModel());
        m_grid->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    loadEditors();
}

// Only opens blank editors; nothing is stored until savePending() runs with a location chosen.
void LocationStockWindow::novo()
{
    if (!m_kind || !m_policy.canInsert())
        return;
    if (hasPendingEdit() && !savePending())
        return;
    m_isNew = true;
    // Set before the selection is cleared, so that no existing row counts as current while the new
    // one is typed.
    m_current = -1;
    m_grid->selectionModel()->clear();
    fillLocationPicker(QString());
    m_qty->clear();
    m_note->clear();
    applyLocks();
    m_local->setFocus();
}

// With nothing pending, savePending() reads nothing, so the total is refreshed separately.
void LocationStockWindow::grava()
{
    if (!m_kind || !m_policy.canSave())
        return;
    savePending();
    refreshTotal();
}

// Works on the stored row: other changes still in the editors are not saved first, and the reload
// replaces them.
void LocationStockWindow::exclui()
{
    if (!m_kind)
        return;
    // A new row is not stored yet, so dropping it needs neither a question nor a call to the stock
    // service.
    if (m_isNew) {
        reload();
        return;
    }
    if (m_current < 0 || m_current >= m_rows.size() || !m_policy.canDelete(m_rows[m_current].local))
        return;
    if (!ask(QStringLiteral("Deseja realmente apagar itens dessa localização ?")))
        return;
    const StockPerLocation::Result r = m_book.exclui(*m_kind, m_codigo, m_rows[m_current].local, m_policy);
    // Other outcomes give no message; the reloaded list shows what is left.
    if (r.outcome == StockPerLocation::Outcome::Error)
        error(r.error);
    reload();
}

// The registry can add, rename or remove locations, so the picker is rebuilt afterwards. An
// existing row is reloaded by name, while a new row keeps its typed quantity and note.
void LocationStockWindow::openRegistry()
{
    if (!m_policy.canOpenRegistry())
        return;
    const QString keep = (m_current >= 0 && m_current < m_rows.size()) ? m_rows[m_current].local : QString();
    const bool wasNew = m_isNew;
    const QString chosen = m_local->currentText();
    LocationRegistryWindow w(m_db, this);
    w.exec();
    m_policy = m_book.policy(session());
    if (wasNew) {
        fillLocationPicker(QString());
        // findText() gives -1 when the chosen location is gone, and the box goes blank.
        m_local->setCurrentIndex(m_local->findText(chosen));
        applyLocks();
    } else {
        reload(keep); // a rename may have changed the rows
    }
}

// Saves or offers to save, then compares the rows with the item's total. Every path returns true,
// so closing is not held back.
bool LocationStockWindow::closingChecks()
{
    if (m_closed)
        return true;
    // Set before any question: closing by the title bar runs closeEvent(), whose base version
    // calls reject() and so done(), and the checks would otherwise run twice.
    m_closed = true;
    if (!m_kind)
        return true;
    if (hasPendingEdit()) {
        // "S" saves on closing; otherwise the user says, so nothing typed is lost unseen.
        if (m_policy.postOnClose() || ask(QStringLiteral("Deseja gravar as alterações feitas?")))
            savePending();
    }
    // Done after the save, so that the check sees the corrected rows. A check that itself failed
    // (ok false) gives no warning.
    const BalanceCheck b = m_book.stock().verificaEquilibrio(*m_kind, m_codigo);
    if (b.ok && !b.balanced)
        warn(QStringLiteral("Estoques não estão equilibrados!"));
    return true;
}

// Covers the close button and Escape, which reach done() without a closeEvent() first.
void LocationStockWindow::done(int r)
{
    closingChecks();
    QDialog::done(r);
}

void LocationStockWindow::closeEvent(QCloseEvent *event)
{
    closingChecks();
    QDialog::closeEvent(event);
}

} // namespace tav
