/*
 * Edits the storage-location names through one grid and one text field, with a LocationRegistry
 * doing the writing. m_current is the row whose name is in the field; it is -1 while m_isNew marks
 * a row not yet recorded. Leaving the field, choosing another row, Novo and closing all pass
 * through commitName(), which adds or renames and then has reload() read the list again. A name
 * refused with an error is kept in m_refused and holds the clerk there until the text changes.
 */
#include "stock/windows/LocationRegistryWindow.h"

#include "data/ErrorText.h"
#include "data/locations/LocationFilter.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"
#include "stock/windows/WindowSupport.h"
#include "shell/formats/FieldRules.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

using Outcome = LocationRegistry::Outcome;

namespace {
// A refused name, by the field's caption.
QString worded(const QString &error)
{
    return db::withCaptions(error, {{QStringLiteral("Localizacao"), QStringLiteral("Local de armazenagem")}});
}
} // namespace

LocationRegistryWindow::LocationRegistryWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_registry(db)
{
    setObjectName(QStringLiteral("TForm125"));
    setWindowTitle(QStringLiteral("Cadastramento de localização de itens"));

    auto *main = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Cadastramento de locais de armazenagem"), this);
    QFont hf = header->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    hf.setBold(true);
    header->setFont(hf);
    header->setAlignment(Qt::AlignCenter);
    main->addWidget(header);

    m_model = new QStandardItemModel(0, 1, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Local")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(m_grid, {.stretchColumn = 0});
    m_grid->verticalHeader()->hide();
    main->addWidget(m_grid, 1);
    // Clearing the selection, as novo() does, brings an invalid index, which is ignored, as is a
    // move to the row already under edit.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (cur.isValid() && (cur.row() != m_current || m_isNew))
                    selectRow(cur.row());
            });

    auto *form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edLocal"));
    fieldrules::limitToColumn(m_name, m_db, QStringLiteral("localizacao"), QStringLiteral("Localizacao"));
    form->addRow(QStringLiteral("Local de armazenagem"), m_name);
    main->addLayout(form);
    m_name->installEventFilter(this); // leaving the field commits it
    (new stockwin::EnterMovesFocus(this))->watch(m_name);
    // Losing focus can bring this signal as well as the FocusOut caught by eventFilter(). After a
    // successful save the second call finds the field equal to the current name and writes
    // nothing.
    connect(m_name, &QLineEdit::editingFinished, this, &LocationRegistryWindow::commitName);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_novo = button(QStringLiteral("Novo"), "btnNovo");
    m_exclui = button(QStringLiteral("Exclui"), "btnExclui");
    m_fecha = button(QStringLiteral("Fecha"), "btnFecha");
    main->addLayout(buttons);
    connect(m_novo, &QPushButton::clicked, this, &LocationRegistryWindow::novo);
    connect(m_exclui, &QPushButton::clicked, this, &LocationRegistryWindow::exclui);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);

    // Read once and kept for the life of the window; novo(), exclui() and applyNameLock() rely on
    // this copy.
    m_access = m_registry.acesso(session());
    FiltraLocaisPermitidos(db); // hides the user's restricted locations from the list
    m_novo->setEnabled(m_access.canAddDelete);
    m_exclui->setEnabled(m_access.canAddDelete);
    resize(470, 460);
    reload();
}

// Null when no row is current, which covers both an empty list and a new row.
QString LocationRegistryWindow::currentName() const
{
    return (m_current >= 0 && m_current < m_names.size()) ? m_names[m_current] : QString();
}

// Reads the list again and drops an unrecorded new row. The match with select ignores case;
// without a match the first row becomes current, and with an empty list the row is -1.
void LocationRegistryWindow::reload(const QString &select)
{
    m_names = stockwin::visibleLocations(m_db, m_registry.locais());
    m_model->removeRows(0, m_model->rowCount());
    int row = m_names.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_names.size(); ++i) {
        m_model->appendRow(new QStandardItem(m_names[i]));
        if (!select.isEmpty() && m_names[i].compare(select, Qt::CaseInsensitive) == 0)
            row = i;
    }
    m_isNew = false;
    m_current = row;
    {
        // The field still holds the old text here while m_current has already moved. A selection
        // signal reaching selectRow() could commit that text as a rename of the wrong location.
        QSignalBlocker b(m_grid->selectionModel());
        if (row >= 0)
            m_grid->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_name->setText(currentName());
    applyNameLock();
}

// The lock also guards the writing: commitName() returns at once for a read-only field. It depends
// on m_isNew and m_current, so it must be called after they change.
void LocationRegistryWindow::applyNameLock()
{
    bool editable;
    if (m_isNew)
        editable = m_access.canAddDelete;
    else if (m_current < 0)
        editable = false;
    else
        editable = m_registry.nomeEditavel(session(), currentName());
    m_name->setReadOnly(!editable);
}

void LocationRegistryWindow::selectRow(int row)
{
    // Committing may reorder the list: find the chosen name again afterwards.
    const QString target = (row >= 0 && row < m_names.size()) ? m_names[row] : QString();
    // The grid has already moved to the row clicked; on a refusal the highlight goes back to the
    // name still being edited.
    if (!commitName()) {
        keepGridOnCurrent();
        return;
    }
    // With A, B, C listed, renaming A to Z and then clicking B asks for row 1. If the list comes
    // back as B, C, Z, the lookup finds B at row 0. A name that is gone leaves the selection as
    // the commit set it.
    row = target.isNull() ? -1 : m_names.indexOf(target);
    if (row < 0 || row >= m_names.size())
        return;
    m_isNew = false;
    m_current = row;
    {
        QSignalBlocker b(m_grid->selectionModel());
        m_grid->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_name->setText(currentName());
    applyNameLock();
}

// Puts the highlight back on the row whose name is in the field, or removes it for a new row. The
// typed text is not touched.
void LocationRegistryWindow::keepGridOnCurrent()
{
    QSignalBlocker b(m_grid->selectionModel());
    if (!m_isNew && m_current >= 0)
        m_grid->selectionModel()->setCurrentIndex(m_model->index(m_current, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_grid->selectionModel()->clear();
}

// True means the caller may move on, even if nothing had to be written; false means the typed name
// was refused and must stay in the field.
bool LocationRegistryWindow::commitName()
{
    // Saving can show a message or reload the list, which may send a focus event back here. The
    // flag turns such a nested call into a no-op.
    if (m_committing || m_name->isReadOnly())
        return true;
    const QString typed = m_name->text();
    // Its refusal was shown: the name waits, as typed, for the clerk to mend it.
    if (!m_refused.isNull() && typed == m_refused)
        return false;
    // The text differs from the last refusal, so it gets a fresh attempt.
    m_refused = QString();
    m_committing = true;
    bool kept = true;
    if (m_isNew) {
        if (typed.trimmed().isEmpty()) {
            m_committing = false;
            return true; // nothing typed yet: the new row waits
        }
        const auto r = m_registry.adiciona(session(), typed);
        if (r.outcome == Outcome::Error) {
            m_refused = typed;
            kept = false;
            error(worded(r.error));
        }
        // After a duplicate the list goes to the location already recorded, in its own spelling.
        // Other outcomes leave the new row open with its text.
        if (r.outcome == Outcome::Done || r.outcome == Outcome::Duplicate)
            reload(r.outcome == Outcome::Done ? typed : r.existing);
    } else if (m_current >= 0) {
        const QString old = currentName();
        // The comparison is exact, so a change of case alone, "Sala 1" to "SALA 1", goes to the
        // registry as a rename.
        if (typed != old) {
            const auto r = m_registry.renomeia(session(), old, typed);
            switch (r.outcome) {
            case Outcome::Done:
                reload(typed);
                break;
            case Outcome::Duplicate: // the list moves to the location that has the name
                reload(r.existing);
                break;
            case Outcome::Error:
                // Nothing was renamed; the field keeps what was typed, to mend.
                m_refused = typed;
                kept = false;
                error(worded(r.error));
                break;
            // The old name is no longer recorded, so the list is read again and the first row
            // becomes current.
            case Outcome::NotFound:
                reload();
                break;
            default:
                m_name->setText(old);
                break;
            }
        }
    }
    m_committing = false;
    return kept;
}

void LocationRegistryWindow::novo()
{
    if (!m_access.canAddDelete)
        return;
    // A pending name must be saved first, because the steps below empty the field.
    if (!commitName())
        return;
    m_isNew = true;
    m_refused = QString();
    m_current = -1;
    m_grid->selectionModel()->clear();
    m_name->clear();
    // The field may have been locked by the previous location; with m_isNew set the lock now
    // follows the right to add.
    applyNameLock();
    m_name->setFocus();
}

void LocationRegistryWindow::exclui()
{
    if (!m_access.canAddDelete)
        return;
    // A new row has no record to delete; reading the list again is enough to drop it.
    if (m_isNew) {
        reload();
        return;
    }
    const QString name = currentName();
    if (m_current < 0)
        return;
    // Checked before the question, so the clerk is not asked to confirm a delete that would be
    // denied. The registry can still answer Denied below.
    if (m_registry.restrito(session().UsuarioAtual, name)) {
        warn(QStringLiteral("usuário sem permissão para excluir este local de armazenagem!"));
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente apagar esta localização de item ") + name + QStringLiteral(" ?")))
        return;
    const auto r = m_registry.exclui(session(), name);
    switch (r.outcome) {
    case Outcome::InUse:
        warn(QStringLiteral("Exclusão da localização com restrição!"));
        break;
    case Outcome::Denied:
        warn(QStringLiteral("usuário sem permissão para excluir este local de armazenagem!"));
        break;
    case Outcome::Error:
        // A guard that could not be read refuses the delete too.
        error(QStringLiteral("Exclusão da localização com restrição!\n") + r.error);
        break;
    // The list is read again and the first row becomes current. The refusals above leave list and
    // selection as they were.
    default:
        reload();
        break;
    }
}

// The result of the commit is not used: focus moves on even after a refusal, with the text left in
// the field. The event itself still goes to the base class.
bool LocationRegistryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::FocusOut)
        commitName();
    return QDialog::eventFilter(watched, event);
}

// accept(), reject() and the title-bar close all end here in QDialog, so one check covers each way
// of closing.
void LocationRegistryWindow::done(int r)
{
    // The pending new or renamed name is saved on closing; a refused one keeps the window.
    if (!commitName())
        return;
    QDialog::done(r);
}

} // namespace tav
