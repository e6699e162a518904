/*
 * Builds a complete registry window from a ListDescription: a field per column, a grid of the
 * columns marked for it, and buttons to add, delete and close. reload() copies the rows into
 * m_rows in grid order, and showCurrent() fills the fields from there. post() inserts a new row or
 * updates the changed fields when the row is left or the window closes, while commitName() handles
 * the name, which in some lists is the key and needs a rename. Cells edited in the grid are stored
 * by gridEdited(). m_loading keeps changes made by code from being handled as the user's.
 */
#include "registries/organisation/windows/ListWindow.h"

#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "registries/organisation/MailLink.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/FieldRules.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav {

using Outcome = org::ListRegistry::Outcome;

namespace {
QString taken(const QString &value) { return QStringLiteral("\"%1\" já está cadastrado: nada foi alterado.").arg(value); }
} // namespace

ListWindow::ListWindow(QSqlDatabase db, const org::ListDescription &d, QWidget *parent)
    : QDialog(parent), m_db(db), m_d(d), m_registry(db, d)
{
    setObjectName(d.window);
    setWindowTitle(d.caption);
    auto *main = new QVBoxLayout(this);
    main->addWidget(orgwin::heading(d.heading, this));

    auto *form = new QFormLayout;
    for (const org::ListColumn &c : d.columns) {
        QWidget *field = nullptr;
        if (c.memo) {
            auto *m = new QPlainTextEdit(this);
            m->setObjectName(QStringLiteral("ed") + c.name);
            // Room for about four lines: with a line spacing of 16 pixels the height is 4 * 16 +
            // 12 = 76.
            m->setFixedHeight(m->fontMetrics().lineSpacing() * 4 + 12);
            m_memos.insert(c.name, m);
            field = m;
        } else {
            auto *e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("ed") + c.name);
            // The width is the column's, as the schema gives it.
            if (!fieldrules::limitToColumn(e, db, d.table, c.name) && c.width > 0)
                e->setMaxLength(c.width);
            // setText() does not emit textEdited, so the replacement does not call the handler
            // again; the cursor is restored because setText() sends it to the end.
            if (c.upper)
                connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
                    if (t != t.toUpper()) {
                        const int pos = e->cursorPosition();
                        e->setText(t.toUpper());
                        e->setCursorPosition(pos);
                    }
                });
            m_edits.insert(c.name, e);
            field = e;
        }
        QWidget *rowWidget = field;
        const bool mailHere = d.email && c.name == QLatin1String("email");
        const bool groupHere = d.window == QLatin1String("TFrmCargos") && c.name == QLatin1String("grupo");
        if (mailHere || groupHere) {
            auto *box = new QWidget(this);
            auto *h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(field, 1);
            auto *b = new QToolButton(box);
            b->setObjectName(QStringLiteral("SpeedButton1"));
            b->setText(mailHere ? QStringLiteral("@") : QStringLiteral("..."));
            b->setToolTip(mailHere ? QStringLiteral("Enviar e-mail") : QStringLiteral("Escolher o grupo"));
            h->addWidget(b);
            if (mailHere) {
                m_mail = b;
                connect(b, &QToolButton::clicked, this, &ListWindow::openMail);
            } else {
                m_groupButton = b;
                connect(b, &QToolButton::clicked, this, &ListWindow::chooseGroup);
            }
            rowWidget = box;
        }
        form->addRow(c.caption, rowWidget);
    }
    main->addLayout(form);
    if (QLineEdit *name = m_edits.value(d.nameColumn))
        name->installEventFilter(this);

    QStringList headings;
    for (const org::ListColumn &c : d.columns)
        if (c.inGrid) {
            // The position in m_gridColumns is the column number in the grid; reload() and
            // gridEdited() use it to find the field, so names and headings must be added in step.
            m_gridColumns << c.name;
            headings << (c.heading.isEmpty() ? c.caption : c.heading);
        }
    m_model = new QStandardItemModel(0, int(m_gridColumns.size()), this);
    m_model->setHorizontalHeaderLabels(headings);
    m_grid = orgwin::grid(this, m_model, "SMDBGrid1", int(m_gridColumns.indexOf(d.nameColumn)),
                          d.gridEditable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                               | QAbstractItemView::AnyKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
    main->addWidget(m_grid, 1);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (!m_loading && cur.isValid() && (cur.row() != m_current || m_isNew))
            selectRow(cur.row());
    });
    // itemChanged also comes from changes made by code; gridEdited() ignores those made while
    // m_loading is set.
    connect(m_model, &QStandardItemModel::itemChanged, this, &ListWindow::gridEdited);
    if (d.window == QLatin1String("TForm160"))
        connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { chosenInGrid(i.row()); });
    if (!d.note.isEmpty()) {
        auto *note = new QLabel(d.note, this);
        note->setObjectName(QStringLiteral("Label2"));
        main->addWidget(note);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_novo = orgwin::button(QStringLiteral("Novo"), "sButton1", this, buttons);
    m_exclui = orgwin::button(QStringLiteral("Exclui"), "sButton3", this, buttons);
    m_fecha = orgwin::button(QStringLiteral("Fecha"), "sButton4", this, buttons);
    main->addLayout(buttons);
    connect(m_novo, &QPushButton::clicked, this, &ListWindow::novo);
    connect(m_exclui, &QPushButton::clicked, this, &ListWindow::exclui);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::accept);

    // The import runs before reload() so that what it adds is in the first list. A failure is
    // reported and the window still opens with the stored rows.
    if (d.import != org::ListImport::None) {
        QString err;
        if (m_registry.importMissing(&err) < 0 && !err.isEmpty())
            error(err);
    }
    // Three grid columns give 140 * 3 + 120 = 540; two give 400, which is raised to 460.
    resize(qMax(460, 140 * int(m_gridColumns.size()) + 120), 480);
    reload();
}

QVariant ListWindow::currentKey() const
{
    return (m_current >= 0 && m_current < m_rows.size()) ? m_rows[m_current].key : QVariant();
}

QString ListWindow::text(const QString &column) const
{
    if (QLineEdit *e = m_edits.value(column))
        return e->text();
    if (QPlainTextEdit *m = m_memos.value(column))
        return m->toPlainText();
    return QString();
}

QVariantMap ListWindow::editedValues() const
{
    QVariantMap v;
    for (const org::ListColumn &c : m_d.columns)
        v.insert(c.name, text(c.name));
    return v;
}

// Keys are compared as text without regard to case, and an invalid selectKey matches no row. A
// reload replaces m_rows, so indexes and references taken before it no longer hold.
void ListWindow::reload(const QVariant &selectKey)
{
    QString err;
    m_rows = m_registry.rows(&err);
    if (!err.isEmpty())
        error(err);
    m_loading = true;
    const int select = orgwin::refill(
        m_model, int(m_rows.size()), [this](int row, int c) { return m_rows[row].values.value(m_gridColumns[c]).toString(); },
        [&](int row) {
            return selectKey.isValid() && m_rows[row].key.toString().compare(selectKey.toString(), Qt::CaseInsensitive) == 0;
        });
    // An empty list takes what is typed as its first row.
    m_isNew = m_rows.isEmpty();
    m_current = select;
    orgwin::setCurrentRow(m_grid, select);
    m_loading = false;
    showCurrent();
}

void ListWindow::showCurrent()
{
    m_loading = true;
    for (const org::ListColumn &c : m_d.columns) {
        const QString v = (m_current >= 0 && !m_isNew) ? m_rows[m_current].values.value(c.name).toString() : QString();
        if (QLineEdit *e = m_edits.value(c.name))
            e->setText(v);
        else if (QPlainTextEdit *m = m_memos.value(c.name))
            m->setPlainText(v);
    }
    m_remembered = text(m_d.nameColumn);
    m_loading = false;
}

void ListWindow::selectRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QVariant target = m_rows[row].key;
    if (!post())
        return;
    // Posting may have re-read the list: find the chosen row again.
    int at = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == target)
            at = i;
    if (at < 0)
        return;
    m_isNew = false;
    m_current = at;
    // m_current is already the target and the flag is up, so restoring the selection after a
    // reload does not start selectRow() again.
    m_loading = true;
    m_grid->selectionModel()->setCurrentIndex(m_model->index(at, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_loading = false;
    showCurrent();
}

// A false result stops selectRow() and novo(). For an existing row just the fields that differ
// from m_rows are sent; they are compared as text, because the fields hold text whatever the type
// of the column.
bool ListWindow::post()
{
    const QVariantMap values = editedValues();
    if (m_isNew) {
        const org::ListRegistry::Result r = m_registry.insert(values);
        switch (r.outcome) {
        case Outcome::Empty: // nothing typed: the new row is not stored
            reload();
            return true;
        case Outcome::Done:
            reload(r.key);
            return true;
        case Outcome::Duplicate: // as the data module does: to the row that has it
            warn(taken(values.value(m_d.nameColumn).toString()));
            reload(r.key);
            return false;
        default:
            error(r.error);
            return false;
        }
    }
    if (m_current < 0)
        return true;
    QVariantMap changed;
    // A name that is the key is left out: changing it is a rename, which commitName() does. A
    // caller that must store it has to call commitName() first.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.value().toString() != m_rows[m_current].values.value(it.key()).toString()
            && !(m_d.nameIsKey() && it.key() == m_d.nameColumn))
            changed.insert(it.key(), it.value());
    if (changed.isEmpty())
        return true;
    const org::ListRegistry::Result r = m_registry.update(m_rows[m_current].key, changed);
    if (r.outcome == Outcome::Error) {
        error(r.error);
        return false;
    }
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        m_rows[m_current].values.insert(it.key(), it.value());
    // A copy is needed: reload() takes the key by reference and replaces m_rows, which would leave
    // a reference into the old list dangling.
    const QVariant key = m_rows[m_current].key;
    reload(key);
    return true;
}

// Runs when the name field is left, before a new row begins and on closing. Depending on the
// description it looks up an owner of that name, renames the key of a stored row, or just
// remembers the text.
void ListWindow::commitName()
{
    if (m_committing || m_loading)
        return;
    QLineEdit *name = m_edits.value(m_d.nameColumn);
    if (!name)
        return;
    // A message box takes the focus from the field, which can bring the same call back in before
    // this one ends; the flag stops it.
    m_committing = true;
    const QString typed = name->text();
    if (m_d.ownerNameCheck) {
        // An owner of that name exists (the edited one included): the pending edit is
        // dropped and that owner becomes current.
        if (!m_remembered.isEmpty()) {
            const QVariant id = m_registry.ownerByName(typed);
            if (id.isValid())
                reload(id);
        }
    } else if (m_d.nameIsKey() && !m_isNew && m_current >= 0) {
        const QString old = m_rows[m_current].key.toString();
        // The comparison is exact, so changing Abc to ABC is sent as a rename too.
        if (!old.isEmpty() && typed != old) {
            const org::ListRegistry::Result r = m_registry.rename(old, typed);
            switch (r.outcome) {
            case Outcome::Done:
                m_changedHolders = m_changedHolders || r.rowsMoved > 0;
                m_rows[m_current].key = typed;
                m_rows[m_current].values.insert(m_d.nameColumn, typed);
                // item() gives null when the name is not a grid column, as indexOf() is then -1.
                // The flag keeps setText() from entering gridEdited().
                if (QStandardItem *it = m_model->item(m_current, int(m_gridColumns.indexOf(m_d.nameColumn)))) {
                    m_loading = true;
                    it->setText(typed);
                    m_loading = false;
                }
                break;
            case Outcome::Duplicate:
                warn(taken(typed));
                name->setText(old);
                break;
            case Outcome::Empty:
                name->setText(old);
                break;
            case Outcome::NotFound:
                // The registry did not find the old name, so the list is read again instead of
                // putting that name back.
                reload();
                break;
            default:
                error(r.error);
                name->setText(old);
                break;
            }
        }
    }
    m_remembered = name->text();
    m_committing = false;
}

void ListWindow::gridEdited(QStandardItem *item)
{
    if (m_loading || !item)
        return;
    const int row = item->row();
    const QString column = m_gridColumns.value(item->column());
    if (row < 0 || row >= m_rows.size() || column.isEmpty())
        return;
    const QString value = item->text();
    // m_rows still has the value from before the edit, which serves both to drop an unchanged cell
    // and as the old name of a rename.
    const QString old = m_rows[row].values.value(column).toString();
    if (value == old)
        return;
    org::ListRegistry::Result r;
    if (column == m_d.nameColumn && m_d.nameIsKey()) {
        // Typed in the grid or in the edit, a rename carries the same way.
        r = m_registry.rename(old, value);
        m_changedHolders = m_changedHolders || r.rowsMoved > 0;
    } else {
        r = m_registry.update(m_rows[row].key, {{column, value}});
    }
    if (r.outcome == Outcome::Duplicate)
        warn(taken(value));
    else if (r.outcome == Outcome::Error)
        error(r.error);
    // After a successful rename the row must be looked up under its new name; in the other cases
    // its key is unchanged.
    const QVariant key = (r.outcome == Outcome::Done && column == m_d.nameColumn && m_d.nameIsKey()) ? QVariant(value)
                                                                                                   : m_rows[row].key;
    // The reload waits for the event loop: it removes the items, and the model is still reporting
    // a change to one of them. After a refusal it also puts the stored value back into the cell.
    QMetaObject::invokeMethod(this, [this, key] { reload(key); }, Qt::QueuedConnection);
}

void ListWindow::novo()
{
    // The order matters: post() leaves out a name that is the key, so commitName() has to store it
    // before the fields are blanked.
    commitName();
    if (!post())
        return;
    m_isNew = true;
    m_current = -1;
    m_loading = true;
    m_grid->selectionModel()->clear();
    m_loading = false;
    showCurrent();
    // Without a focus column the first one is used; first() requires that the description has at
    // least one column.
    const QString focus = m_d.focusColumn.isEmpty() ? m_d.columns.first().name : m_d.focusColumn;
    if (QLineEdit *e = m_edits.value(focus))
        e->setFocus();
}

void ListWindow::exclui()
{
    if (m_isNew) {
        reload();
        return;
    }
    if (m_current < 0)
        return;
    const QString shown = m_rows[m_current].values.value(m_d.questionColumn.isEmpty() ? m_d.nameColumn : m_d.questionColumn)
                              .toString();
    if (!ask(m_d.question + shown + QStringLiteral(" ?")))
        return;
    const org::ListRegistry::Result r = m_registry.remove(m_rows[m_current].key);
    if (r.outcome == Outcome::Error)
        error(r.error);
    m_changedHolders = m_changedHolders || r.rowsMoved > 0;
    reload();
}

void ListWindow::openMail()
{
    // Qualified because the member function hides the free function of the same name. The address
    // is the text now in the field, saved or not.
    org::openMail(text(QStringLiteral("email")));
}

void ListWindow::chooseGroup()
{
    const org::ListDescription *groups = org::listDescription(QStringLiteral("TForm160"));
    if (!groups)
        return;
    // The session value carries the group both ways: chosenInGrid() overwrites it on a double
    // click, and if the chooser is closed otherwise the text comes back unchanged.
    session().GrupoCargoAtual = text(QStringLiteral("grupo"));
    ListWindow chooser(m_db, *groups, this);
    chooser.exec();
    if (QLineEdit *e = m_edits.value(QStringLiteral("grupo")))
        e->setText(session().GrupoCargoAtual);
}

void ListWindow::chosenInGrid(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Stored before accept(), since done() may post and reload the rows.
    session().GrupoCargoAtual = m_rows[row].values.value(m_d.nameColumn).toString();
    accept();
}

bool ListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edits.value(m_d.nameColumn)) {
        // The name on entry is kept so that commitName() can skip the owner lookup when the field
        // was empty before.
        if (event->type() == QEvent::FocusIn)
            m_remembered = text(m_d.nameColumn);
        else if (orgwin::leftField(event))
            commitName();
    }
    return QDialog::eventFilter(watched, event);
}

void ListWindow::done(int r)
{
    // A key name goes through commitName() and the other fields through post(), so both are needed
    // to save what is pending.
    commitName();
    post(); // a refused save is reported and the window closes all the same
    QStringList tables{m_d.table};
    // Set when a rename or removal reported moved rows; the tables of the holders are then
    // refreshed along with the list's own.
    if (m_changedHolders) {
        for (const org::Holder &h : m_d.carries)
            tables << h.table;
        for (const org::CleanUp &c : m_d.cleanUps)
            tables << c.holder.table;
    }
    orgwin::refreshDatasets(tables);
    QDialog::done(r);
}

} // namespace tav
