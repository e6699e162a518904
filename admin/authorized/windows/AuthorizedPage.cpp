/*
 * Supplies the controls and layouts from which the tabs of the authorized window are put together.
 * A page creates its edits, pickers, labels and radio groups with the small factories, which
 * parent them to the page. It places them in grids with the row helpers and hands the result to
 * layOutPage, which installs the page's one layout and adds the closing button. A kind chosen by
 * radio button travels as a button id, which kindOf turns into a CodeKind. A code field is bundled
 * by makeCodeField for the frame, which runs its rule.
 */
#include "admin/authorized/windows/AuthorizedPage.h"

#include "admin/authorized/core/CodeLookup.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/Formats.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::authorized {

// Built without a parent: QTabWidget::addTab adopts the page, which then lives as long as the
// window it refers to.
AuthorizedPage::AuthorizedPage(AuthorizedWindow &frame) : QWidget(nullptr), m_frame(frame) {}

// Builds a titled box with one radio button per caption. No button is checked at first, so the
// group's checkedId is -1 until the user chooses. `group` is written without a check and must not
// be null.
QGroupBox *AuthorizedPage::radioGroup(const QString &title, const QStringList &items, const char *name,
                                      QButtonGroup **group)
{
    auto *box = new QGroupBox(title, this);
    box->setObjectName(QLatin1String(name));
    // A title wider than its choices was cut at the frame.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(title) + 3 * box->fontMetrics().averageCharWidth());
    // Parented to the box, so the group goes when the box does.
    auto *g = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i), box);
        // The id is the caption's position, and kindOf uses it as an index into its list.
        // Reordering the captions without that list would make a button stand for another kind.
        g->addButton(r, i);
        layout->addWidget(r);
    }
    *group = g;
    return box;
}

QLineEdit *AuthorizedPage::codeEdit(const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(120);
    return e;
}

QPushButton *AuthorizedPage::pickerButton(const char *name)
{
    auto *b = new QPushButton(QStringLiteral("..."), this);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Push buttons in a dialog are auto-default, so Enter in an edit could press one. Turning that
    // off keeps Enter from opening a picker.
    b->setAutoDefault(false);
    return b;
}

QPushButton *AuthorizedPage::button(const QString &text, const char *name)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *AuthorizedPage::nameLabel(const char *name)
{
    auto *l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(260);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

QLabel *AuthorizedPage::photoLabel(const char *name)
{
    auto *l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    // The size is fixed because showPhoto scales the picture to label->size(), which must be right
    // even while the label is hidden and not laid out.
    l->setFixedSize(96, 120);
    l->hide();
    return l;
}

QLineEdit *AuthorizedPage::dateEdit(const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    // A 0 in the mask permits a digit without requiring it, so an incomplete date can be left in
    // the field. An untouched edit returns "//" as its text, not an empty string: test it with
    // dateOf, not with isEmpty().
    e->setInputMask(QStringLiteral("00/00/0000;_"));
    e->setMaximumWidth(110);
    return e;
}

// The view does not take ownership of the model; the caller must keep it alive as long as the
// list.
QTableView *AuthorizedPage::rowList(const QString &name, QAbstractItemModel *model, bool readOnly)
{
    auto *v = new QTableView(this);
    v->setObjectName(name);
    v->setModel(model);
    if (readOnly)
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

QDate AuthorizedPage::dateOf(const QLineEdit *edit)
{
    return fmt::parseDate(edit->text());
}

AuthorizedPage::CodePair AuthorizedPage::codePair(const std::array<const char *, 2> &edits,
                                                  const std::array<const char *, 2> &pickers,
                                                  const std::array<const char *, 2> &names)
{
    CodePair p;
    // Three loops, not one: Qt's default tab order follows creation, so Tab goes from the first
    // code to the second before it reaches a picker.
    for (int i : {0, 1})
        p.edit[i] = codeEdit(edits[i]);
    for (int i : {0, 1})
        p.picker[i] = pickerButton(pickers[i]);
    for (int i : {0, 1})
        p.name[i] = nameLabel(names[i]);
    return p;
}

void AuthorizedPage::addCodeRows(QGridLayout *grid, QWidget *parent, const CodePair &pair, int column,
                                 const QString &first, const QString &second, int span)
{
    // Each code takes two grid rows, caption and fields: the first uses rows 0 and 1, the second 2
    // and 3.
    for (int i : {0, 1})
        addCodeRow(grid, parent, 2 * i, column, i == 0 ? first : second, span, pair.edit[i], pair.picker[i], pair.name[i]);
}

void AuthorizedPage::addCodeRow(QGridLayout *grid, QWidget *parent, int row, int column, const QString &caption,
                                int span, QLineEdit *edit, QPushButton *picker, QLabel *name)
{
    grid->addWidget(new QLabel(caption, parent), row, column, 1, span);
    grid->addWidget(edit, row + 1, column);
    grid->addWidget(picker, row + 1, column + 1);
    grid->addWidget(name, row + 1, column + 2);
}

// Takes rows `row` and `row + 1` and columns 0 to 2, so what follows in the grid starts at `row +
// 2`.
void AuthorizedPage::addRange(QGridLayout *grid, QWidget *parent, int row, const QString &caption, QWidget *from,
                              QWidget *to)
{
    grid->addWidget(new QLabel(caption, parent), row, 0);
    grid->addWidget(from, row + 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("a"), parent), row + 1, 1);
    grid->addWidget(to, row + 1, 2);
}

// The order of the captions must stay that of the kinds listed in kindOf(group).
QGroupBox *AuthorizedPage::codeKinds(const QString &title, const QString &miscCaption, const char *name,
                                     QButtonGroup **group)
{
    return radioGroup(title,
                      {QStringLiteral("Empregado"), QStringLiteral("Ferramenta"), QStringLiteral("EPI"), miscCaption},
                      name, group);
}

CodeKind AuthorizedPage::kindOf(const QButtonGroup *group)
{
    return kindOf(group, {CodeKind::Employee, CodeKind::Tool, CodeKind::Epi, CodeKind::Misc});
}

CodeKind AuthorizedPage::kindOf(const QButtonGroup *group, const QList<CodeKind> &kinds)
{
    const int id = group->checkedId();
    // With nothing checked the id is -1 and the result is None. With the four standard kinds, id 2
    // gives Epi.
    return id >= 0 && id < kinds.size() ? kinds.at(id) : CodeKind::None;
}

// Leaves the second label, photo and progress bar null, the variant Normal and enablesAction true;
// a page that needs more sets it on the result before attaching it. `kind` is called anew at each
// step, so what it captures must live as long as the field.
CodeField AuthorizedPage::makeCodeField(QLineEdit *edit, QPushButton *picker, QLabel *name, QPushButton *action,
                                    std::function<CodeKind()> kind)
{
    CodeField f;
    f.edit = edit;
    f.name = name;
    f.action = action;
    f.picker = picker;
    f.kind = std::move(kind);
    return f;
}

// Call it once per page, since a widget holds a single top-level layout.
void AuthorizedPage::layOutPage(const QString &heading, const QList<QObject *> &parts,
                                const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addStretch();
    row->addWidget(frame().closeButton(this));

    auto *layout = new QVBoxLayout(this);
    if (!heading.isEmpty())
        layout->addWidget(orgwin::heading(heading, this));
    for (QObject *part : parts) {
        // The list mixes widgets and layouts as QObject, and each needs its own add call. Every
        // entry must be one of the two and not null.
        if (auto *w = qobject_cast<QWidget *>(part))
            layout->addWidget(w);
        else
            layout->addLayout(qobject_cast<QLayout *>(part));
    }
    layout->addStretch();
    layout->addLayout(row);
}

void AuthorizedPage::layOutCodePage(const QString &heading, QGroupBox *kinds, QGridLayout *codes,
                                    const QList<QWidget *> &ticks, const QString &note, QPushButton *novo,
                                    QPushButton *action)
{
    auto *row = new QHBoxLayout;
    row->addWidget(kinds);
    // The stretch of 1 gives the spare width to the code grid and leaves the kinds box at its
    // natural width.
    row->addLayout(codes, 1);
    QList<QObject *> parts{row};
    for (QWidget *w : ticks)
        parts << w;
    if (!note.isEmpty())
        parts << new QLabel(note, this);
    layOutPage(heading, parts, {novo, action});
}

bool AuthorizedPage::confirmed(const QString &question, CodeKind kind)
{
    // The question comes first in the condition, so it is shown even when no kind is chosen.
    return ask(question, QString(), false) && kind != CodeKind::None;
}

void AuthorizedPage::beginWait()
{
    // Qt stacks override cursors, so every call needs its endWait. waiting() pairs them, which
    // also lets waits nest.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void AuthorizedPage::endWait()
{
    QApplication::restoreOverrideCursor();
}

PlaceholderPage::PlaceholderPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(frame.closeButton(this));
    layout->addLayout(row);
}

} // namespace tav::authorized
