#pragma once
// What the registry windows over the current record of a data module dataset share
// (items, employees): their controls found by name, the controls bound to the record's
// columns (shown, read back as one change, opened and closed by the lock), the lock and
// its administrator question, a refused field shown with its page, the registry button
// beside a field, the bar's buttons and Enter moving on. The floating panels, read-only
// grids and drop-down lists below serve their panels (and the sale panel) too.
#include "registries/core/RegistryLock.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace tav {
namespace dm {
class Dataset;
}

// A read-only grid of whole rows.
struct RowsGridLook {
    std::optional<int> stretchColumn; // the program's grid look (grid::apply) with this stretch column
    bool oneRow = true;               // one row selected at a time, rows 22 px high
    bool fitContents = false;         // columns as wide as their contents

    static RowsGridLook fitted() { return {std::nullopt, true, true}; }
    static RowsGridLook program(int stretch, bool oneRow = true) { return {stretch, oneRow, false}; }
    static RowsGridLook list() { return {std::nullopt, false, false}; } // a record list
};
QTableView *rowsGrid(QAbstractItemModel *model, QWidget *parent, const RowsGridLook &look);

// A raised frame over its window with its title in bold on top (the title's label is
// returned, its font bold); filled, it hides what lies below it.
QLabel *panelFrame(QFrame *f, const QString &title, bool filled = true);
// Shows the panel centred across its window, a third of the way down, at least minWidth wide.
void showPanel(QFrame *p, int minWidth);
// A drop-down list of values (and an empty first entry), what it showed kept.
void fillList(QComboBox *c, const QStringList &values);
// Enter (outside the memos) ends the edit and calls next (the window's focusNextChild); true when it did.
bool enterMovesOn(QObject *watched, QEvent *event, const std::function<void()> &next);

class RecordWindow : public QWidget {
    Q_OBJECT
public:
    explicit RecordWindow(QWidget *parent = nullptr);
    ~RecordWindow() override;

    bool isLocked() const { return m_lock.locked(); }

    // Controls tests look at, by name in any case.
    QWidget *control(const QString &name) const;
    QLineEdit *field(const QString &column) const;
    QTabWidget *pages() const { return m_pages; }

protected:
    struct Bound {
        QString column;
        QWidget *widget;
        bool lockable;
    };
    // How a save takes a bound control: by the field rules, not at all, or the value the rule gave.
    enum class Take { Read, Skip, Given };
    using TakeRule = std::function<Take(const Bound &b, const QVariant &current, QVariant *value)>;
    // The first steps of every save: a field refused (said, its page up), nothing to post, or a post due.
    enum class Save { Refused, Nothing, Post };

    // The data module's dataset of that name, or the window's own over table (in that
    // order) when the module has none; opened, a failure said.
    dm::Dataset *openRecords(QSqlDatabase db, const QString &dataset, const QString &table, const QStringList &order = {});
    // Blocks the children's signals: losing the focus while the window goes away must not run the field checks.
    void quietChildren();

    QWidget *bind(const QString &column, QWidget *w, bool lockable = true);
    // Every edit bound to ds takes its column's width from the schema.
    void limitBound(const dm::Dataset &ds);
    // The record's values in the bound controls (blank: none).
    void showBound(dm::Dataset &ds, bool blank);
    // Everything is read first: one field that cannot be stored refuses the record,
    // nothing is written and what was typed stays in the fields.
    bool writeBound(dm::Dataset &ds, const TakeRule &rule);
    virtual bool writeFieldsToDataset() = 0;
    Save startSave(dm::Dataset &ds);
    // Shows the refusal writeFieldsToDataset left, its page up and the focus on its field; false when none.
    bool showRefusal();
    // The lockable bound controls open or closed; the locked buttons enabled while open,
    // those opening a registry only once it is registered.
    void openBound(bool open);
    static void enableLocked(const QList<QWidget *> &widgets, bool open);

    // A "..." button beside w opening the registry window of that name (none: no registry).
    QWidget *withButton(QWidget *w, const QString &name, const QString &registry, const QString &tip);
    virtual void openRegistry(const QString &name) = 0;
    template <typename Slot>
    QPushButton *addButton(QBoxLayout *into, QWidget *parent, const QString &caption, const QString &name, Slot slot);
    bool enterMovesOn(QObject *watched, QEvent *event);
    // The lock button: unlocking asks the administrator where the rights say so.
    void toggleLockAsked(QSqlDatabase db);

    registry::RegistryLock m_lock;

    QTabWidget *m_pages = nullptr;
    QList<Bound> m_bound;
    QHash<QString, QWidget *> m_controls;
    QList<QWidget *> m_locked; // enabled only while unlocked
    QString m_refusal;          // why the last read of the fields refused them
    QPointer<QWidget> m_refusedWidget;

private:
    std::unique_ptr<dm::Dataset> m_ownRecords;
};

template <typename Slot>
QPushButton *RecordWindow::addButton(QBoxLayout *into, QWidget *parent, const QString &caption, const QString &name,
                                     Slot slot)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    m_controls.insert(name, b);
    connect(b, &QPushButton::clicked, this, slot);
    into->addWidget(b);
    return b;
}

} // namespace tav
