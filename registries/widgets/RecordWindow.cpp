/*
 * Supplies what windows editing one dataset record have in common, plus the panels, grids and
 * lists they use. bind enters controls in m_bound, and limitBound, showBound, writeBound and
 * openBound walk that list, so a control must be bound before they are called. A save starts in
 * startSave, which has the derived window write its fields; a value refused by writeBound leaves
 * m_refusal and m_refusedWidget for showRefusal to present. Buttons in m_locked open and close
 * together with the bound controls.
 */
#include "registries/widgets/RecordWindow.h"

#include "data/module/DataModule3.h"
#include "data/session/Session.h"
#include "data/module/Dataset.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "registries/widgets/BoundFields.h"
#include "shell/login/Login.h"
#include "shell/windows/WindowRegistry.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

QTableView *rowsGrid(QAbstractItemModel *model, QWidget *parent, const RowsGridLook &look)
{
    auto *v = new QTableView(parent);
    v->setModel(model);
    // Before the settings below: the look takes the last column's stretch away.
    if (look.stretchColumn)
        grid::apply(v, {.stretchColumn = *look.stretchColumn});
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (look.oneRow)
        v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (look.oneRow)
        v->verticalHeader()->setDefaultSectionSize(22);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    if (look.fitContents)
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return v;
}

QLabel *panelFrame(QFrame *f, const QString &title, bool filled)
{
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    if (filled)
        f->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(f);
    auto *t = new QLabel(title, f);
    QFont bold = t->font();
    bold.setBold(true);
    t->setFont(bold);
    v->addWidget(t);
    return t;
}

// The panel needs a parent, since the parent's size places it. In a window of 900 by 600, a panel
// of 400 by 300 goes to x 250, y 100; one taller than the window still starts 10 px from the top.
void showPanel(QFrame *p, int minWidth)
{
    const QWidget *window = p->parentWidget();
    p->adjustSize();
    p->resize(qMax(p->width(), minWidth), p->height());
    p->move((window->width() - p->width()) / 2, qMax(10, (window->height() - p->height()) / 3));
    p->show();
    p->raise();
}

void fillList(QComboBox *c, const QStringList &values)
{
    // Taken before the list is cleared. setWidgetText then selects the value again, and adds it to
    // a fixed list that no longer offers it.
    const QString keep = fields::widgetText(c);
    c->clear();
    c->addItem(QString(), QString());
    for (const QString &v : values)
        c->addItem(v, v);
    fields::setWidgetText(c, keep);
}

bool enterMovesOn(QObject *watched, QEvent *event, const std::function<void()> &next)
{
    if (event->type() != QEvent::KeyPress || qobject_cast<QPlainTextEdit *>(watched))
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // A caller that filters the event on a true result keeps Enter from the line edit, which then
    // cannot announce the end of the edit itself. The signal goes out before next, so the field's
    // checks run before the focus moves.
    if (auto *e = qobject_cast<QLineEdit *>(watched))
        emit e->editingFinished();
    next();
    return true;
}

RecordWindow::RecordWindow(QWidget *parent) : QWidget(parent), m_lock(session().direitos) {}

RecordWindow::~RecordWindow() = default;

QWidget *RecordWindow::control(const QString &name) const
{
    // QHash finds keys by exact case only, so the names are compared one by one.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return nullptr;
}

QLineEdit *RecordWindow::field(const QString &column) const { return qobject_cast<QLineEdit *>(control(column)); }

// The dataset returned belongs to the data module or to m_ownRecords, so the caller must not
// delete it. A failed open is reported and the dataset is returned all the same; a pointer is no
// sign that it is open.
dm::Dataset *RecordWindow::openRecords(QSqlDatabase db, const QString &dataset, const QString &table,
                                       const QStringList &order)
{
    dm::Dataset *ds = nullptr;
    if (dm::DataModule3 *dmod = dm::DataModule3::current())
        ds = dmod->dataset(dataset);
    if (!ds) {
        m_ownRecords = std::make_unique<dm::Dataset>(db, dataset, table);
        if (!order.isEmpty())
            m_ownRecords->setOrder(order);
        ds = m_ownRecords.get();
    }
    if (!ds->isOpen()) {
        QString err;
        if (!ds->open(&err))
            error(err);
    }
    return ds;
}

void RecordWindow::quietChildren()
{
    // Nothing here lifts the block again, so this is for a window on its way out.
    for (QWidget *w : findChildren<QWidget *>())
        w->blockSignals(true);
}

QWidget *RecordWindow::bind(const QString &column, QWidget *w, bool lockable)
{
    // The column name doubles as the object name, which labelOf falls back on when no label was
    // set.
    w->setObjectName(column);
    m_controls.insert(column, w);
    m_bound.push_back({column, w, lockable});
    return w;
}

void RecordWindow::limitBound(const dm::Dataset &ds)
{
    for (const Bound &b : std::as_const(m_bound))
        fields::limitToColumn(b.widget, ds, b.column);
}

void RecordWindow::showBound(dm::Dataset &ds, bool blank)
{
    for (const Bound &b : std::as_const(m_bound)) {
        const int idx = ds.fieldIndex(b.column);
        // A column the dataset does not have is shown empty, as in a blank record.
        fields::setWidgetText(b.widget, idx >= 0 && !blank ? ds.value(idx) : QVariant());
    }
}

bool RecordWindow::writeBound(dm::Dataset &ds, const TakeRule &rule)
{
    if (ds.state() == dm::State::Inactive)
        return false;
    // Changes wait here until every control has been read, so a refusal at the last field leaves
    // the dataset as it was.
    QVector<QPair<QString, QVariant>> changes;
    for (const Bound &b : std::as_const(m_bound)) {
        const int idx = ds.fieldIndex(b.column);
        if (idx < 0)
            continue;
        const dm::FieldDef &f = ds.fields().at(idx);
        if (f.kind != dm::FieldKind::Stored)
            continue;
        const QVariant cur = ds.value(idx);
        QVariant v;
        // With Given the rule has put its own value in v, and the field rules are not run on it;
        // it is still compared with the current value below.
        const Take take = rule(b, cur, &v);
        if (take == Take::Skip)
            continue;
        if (take == Take::Read && !fields::readValue(ds, f, b.widget, &v, &m_refusal)) {
            m_refusedWidget = b.widget;
            return false;
        }
        // Equal values are left out, so a record with no changes is never put into edit and stays
        // in Browse.
        if (!fields::sameValue(f, cur, v))
            changes.append({b.column, v});
    }
    for (const auto &[column, v] : std::as_const(changes)) {
        // Edit is asked for at the first change only; after that the state is no longer Browse.
        if (ds.state() == dm::State::Browse && !ds.edit())
            return false;
        ds.setValue(column, v);
    }
    return true;
}

RecordWindow::Save RecordWindow::startSave(dm::Dataset &ds)
{
    if (ds.state() == dm::State::Inactive)
        return Save::Nothing;
    // A field that cannot be stored: said at once, the record stays open as typed.
    if (!writeFieldsToDataset() && showRefusal())
        return Save::Refused;
    // Still in Browse after the fields were written means that nothing changed, so there is
    // nothing to post.
    return ds.state() == dm::State::Browse ? Save::Nothing : Save::Post;
}

bool RecordWindow::showRefusal()
{
    if (m_refusal.isEmpty())
        return false;
    // Copied and cleared before the message is shown, so one refusal is not reported twice.
    const QString text = m_refusal;
    m_refusal.clear();
    error(text);
    // The QPointer is null if the control has been destroyed since the refusal; then only the
    // message is shown.
    if (QWidget *w = m_refusedWidget.data()) {
        // The field's page comes up with the field, so the clerk sees what to mend.
        for (int i = 0; i < m_pages->count(); ++i)
            if (m_pages->widget(i)->isAncestorOf(w))
                m_pages->setCurrentIndex(i);
        w->setFocus();
    }
    return true;
}

void RecordWindow::openBound(bool open)
{
    for (const Bound &b : std::as_const(m_bound))
        if (b.lockable)
            fields::setEditable(b.widget, open);
    enableLocked(m_locked, open);
}

void RecordWindow::enableLocked(const QList<QWidget *> &widgets, bool open)
{
    for (QWidget *w : widgets) {
        // Bound edits and memos open and close as fields.
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
            continue;
        // A button carrying a registry name needs both an open lock and a registered window of
        // that name; others follow the lock alone.
        bool on = open;
        if (w->property("registry").isValid())
            on = on && windowRegistry().contains(w->property("registry").toString());
        w->setEnabled(on);
    }
}

QWidget *RecordWindow::withButton(QWidget *w, const QString &name, const QString &registry, const QString &tip)
{
    // The box takes over the parent of w first, because adding w to the layout moves it into the
    // box. The caller must lay out the returned box, not w.
    auto *box = new QWidget(w->parentWidget());
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(w, 1);
    auto *b = new QPushButton(QStringLiteral("..."), box);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid::fitSmallButton(b);
    m_controls.insert(name, b);
    m_locked << b;
    if (!registry.isEmpty()) {
        b->setProperty("registry", registry);
        connect(b, &QPushButton::clicked, this, [this, registry] { openRegistry(registry); });
    }
    h->addWidget(b);
    return box;
}

bool RecordWindow::enterMovesOn(QObject *watched, QEvent *event)
{
    return tav::enterMovesOn(watched, event, [this] { focusNextChild(); });
}

void RecordWindow::toggleLockAsked(QSqlDatabase db)
{
    // The administrator question is handed over as a function, so it is asked only if toggle calls
    // it.
    m_lock.toggle([db] { return login::DideduzovAdmin(db); });
}

} // namespace tav
