/*
 * Builds the small widgets, focus hooks and messages that the return dialogs are put together
 * from, so that they check, format and report alike. KindBoxes ties three check boxes to the
 * entries of itemkind::all() by index and reports each click through changed. The free functions
 * keep no state except the dialog runner, which setDialogRunner replaces and runDialog consults on
 * each call; runRegistered uses runDialog too when the window it creates is a dialog.
 */
#include "returns/windows/ReturnWidgets.h"

#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "shell/helpers/FieldExit.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/windows/WindowSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>

namespace tav::returns {

// The boxes must come in the order of itemkind::all(), since index i pairs box and kind here and
// in the lookups below. The handler listens to clicked, which setChecked does not emit, so
// correcting the boxes inside it cannot call it again.
KindBoxes::KindBoxes(QCheckBox *tools, QCheckBox *epis, QCheckBox *misc, bool keepOne, QObject *parent)
    : QObject(parent), m_boxes{tools, epis, misc}, m_keepOne(keepOne)
{
    const std::array<const ItemKind *, 3> &kinds = itemkind::all();
    for (int i = 0; i < 3; ++i) {
        QCheckBox *b = m_boxes[i];
        const ItemKind *k = kinds[i];
        connect(b, &QCheckBox::clicked, this, [this, b, k](bool on) {
            if (on) {
                for (QCheckBox *o : m_boxes)
                    if (o != b)
                        o->setChecked(false);
            } else if (m_keepOne) {
                b->setChecked(true);
            }
            // With m_keepOne a second click on the checked box reports the same kind again;
            // without it that click sends nullptr.
            emit changed(b->isChecked() || m_keepOne ? k : nullptr);
        });
    }
}

const ItemKind *KindBoxes::current() const
{
    for (int i = 0; i < 3; ++i)
        if (m_boxes[i]->isChecked())
            return itemkind::all()[i];
    return nullptr;
}

void KindBoxes::set(const ItemKind &kind)
{
    // Changes the marks without emitting changed, so a caller that mirrors the choice elsewhere
    // has to update it itself.
    for (int i = 0; i < 3; ++i)
        m_boxes[i]->setChecked(*itemkind::all()[i] == kind);
}

QCheckBox *KindBoxes::box(const ItemKind &kind) const
{
    for (int i = 0; i < 3; ++i)
        if (*itemkind::all()[i] == kind)
            return m_boxes[i];
    return nullptr;
}

bool KindBoxes::allowed(const ItemKind &kind)
{
    // Only the exact text "N" refuses; any other value found for the column counts as permission.
    return session().direitos.value(kind.rightColumn) != QLatin1String("N");
}

void KindBoxes::applyRights()
{
    for (int i = 0; i < 3; ++i)
        m_boxes[i]->setEnabled(allowed(*itemkind::all()[i]));
}

void onFocus(QWidget *widget, std::function<void()> enter, std::function<void()> leave)
{
    if (enter)
        helpers::onFieldEnter(widget, std::move(enter));
    if (leave)
        helpers::onFieldExit(widget, std::move(leave));
}

QComboBox *reasonBox(const QStringList &motivos, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(motivos);
    // The box is editable, so this text is shown even when motivos does not contain it.
    c->setCurrentText(QStringLiteral("NORMAL"));
    return c;
}

QLineEdit *timeField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setInputMask(QStringLiteral("90:00;_"));
    e->setMaxLength(5);
    return e;
}

QLineEdit *numberField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    stockwin::decimalCommaToPoint(e);
    return e;
}

double numberOf(const QLineEdit *edit)
{
    double v = 0;
    return stockwin::parseQuantity(edit->text(), &v) ? v : 0.0;
}

// QString::number ignores the locale and pads with zeros: 2.5 with 3 decimals gives "2.500".
QString numberText(double v, int decimals) { return QString::number(v, 'f', decimals); }

QLabel *heading(const QString &text, qreal scale, QWidget *parent, bool centred)
{
    auto *h = new QLabel(text, parent);
    QFont f = h->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(true);
    h->setFont(f);
    if (centred)
        h->setAlignment(Qt::AlignCenter);
    return h;
}

QTableView *listGrid(const QString &name, QAbstractItemModel *model, int stretchColumn, QWidget *parent, bool rowHeader)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    // The view does not take ownership of the model, which needs a parent or owner of its own.
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    grid::apply(g, {.stretchColumn = stretchColumn});
    if (!rowHeader)
        g->verticalHeader()->hide();
    return g;
}

QPushButton *smallButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    grid::fitSmallButton(b);
    return b;
}

void checkReason(QComboBox *box, ReturnLookups &look)
{
    const QString m = box->currentText();
    // An empty reason passes here, so a form that requires one has to test for it separately.
    if (!m.isEmpty() && !look.motivoExiste(m)) {
        warn(QStringLiteral("Motivo não está na lista"));
        box->setFocus();
    }
}

void showPhoto(QLabel *label, const QByteArray &foto)
{
    QPixmap p;
    if (!foto.isEmpty() && p.loadFromData(foto)) {
        // Scaled to the label's present size, which must be set beforehand: a 300x400 photo in a
        // 100x100 label becomes 75x100.
        label->setPixmap(p.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->show();
    } else {
        label->clear();
        label->hide();
    }
}

void present(const Outcome &o)
{
    if (!o.warning.isEmpty())
        warn(o.warning);
    if (o.ok)
        info(o.message);
    else if (o.refused)
        warn(o.message);
    else
        error(o.message);
}

namespace {
DialogRunner &runner()
{
    // Starts as an empty function, which runDialog takes as a request for plain exec().
    static DialogRunner r;
    return r;
}
} // namespace

void setDialogRunner(DialogRunner r) { runner() = std::move(r); }

int runDialog(QDialog &d)
{
    if (runner())
        return runner()(d);
    return d.exec();
}

bool runRegistered(const QString &name, QWidget *parent)
{
    QWidget *w = windowRegistry().create(name, parent);
    if (!w)
        return false;
    if (auto *d = qobject_cast<QDialog *>(w)) {
        // Through runDialog, so a test's runner sees it.
        d->setWindowFlag(Qt::Window, true);
        runDialog(*d);
        // The dialog is deleted here and its result code dropped; true only means that the name
        // was registered.
        delete d;
        return true;
    }
    runModal(w);
    return true;
}

void reenableReports()
{
    if (!session().direitos.granted(QStringLiteral("VerRelat")))
        return;
    // The actions are found by object name at any depth under each top-level window, so no pointer
    // to the main window is needed.
    for (QWidget *top : QApplication::topLevelWidgets())
        for (QAction *a : top->findChildren<QAction *>(QStringLiteral("RelatorioseConsultas1")))
            a->setEnabled(true);
}

} // namespace tav::returns
