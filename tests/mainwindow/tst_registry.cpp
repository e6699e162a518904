// Every window built in the tree is in the program's registry: each library's
// registerWindows is called from the program's main.cpp, and every window class
// with a designer name is registered (bar the few the start-up shows itself).
#include "shell/about/AboutBox.h"
#include "admin/authorized/windows/Registration.h"
#include "admin/windows/Registration.h"
#include "terms/windows/Registration.h"
#include "terms/returnterms/windows/Registration.h"
#include "shell/mainwindow/Embedding.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/MenuTable.h"
#include "shell/windows/WindowRegistry.h"
#include "returns/windows/Registration.h"
#include "returns/vouchers/Registration.h"
#include "returns/exchange/Registration.h"
#include "returns/consumables/Registration.h"
#include "returns/miscwriteoffs/Registration.h"
#include "reports/stock/windows/Registration.h"
#include "registries/organisation/windows/Registration.h"
#include "stock/locations/Registration.h"
#include "registries/windows/Registration.h"
#include "stock/history/Registration.h"
#include "registries/employees/windows/Registration.h"
#include "purchasing/purchases/windows/Registration.h"
#include "purchasing/requests/windows/Registration.h"
#include "purchasing/transfers/windows/Registration.h"
#include "stock/inventory/Registration.h"
#include "stock/replenishment/Registration.h"
#include "stock/windows/Registration.h"
#include "maintenance/sending/Registration.h"
#include "loans/windows/Registration.h"
#include "reports/custody/employee/Registration.h"
#include "reports/custody/history/Registration.h"
#include "reports/custody/people/Registration.h"
#include "registries/labels/LabelWindows.h"
#include "registries/badges/BadgePrintWindow.h"
#include "deliveries/windows/Registration.h"
#include "deliveries/counter/CounterWindow.h"
#include "deliveries/barcode/Registration.h"
#include "deliveries/batch/Registration.h"
#include "deliveries/releases/windows/Registration.h"
#include "platform/Clock.h"
#include "tests/support/ColumnWidths.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "data/pickers/EmployeePicker.h"
#include "data/pickers/ItemPicker.h"
#include "data/view/GridLook.h"
#include "shell/alerts/AlertTable.h"
#include "shell/alerts/AlertsWindow.h"
#include "shell/session/Session.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QSqlDatabase>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <memory>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {

// Empty when the variable is unset. The slot everyLibraryRegistersFromMain, which runs before the
// other source scans, fails on that with the variable's name.
QString sourceDir() { return qEnvironmentVariable("TAVELMOR_SOURCE_DIR"); }

// A file that cannot be opened gives a null string, the same to a caller as an empty file. A
// caller that depends on the content therefore tests isEmpty() itself, as the slot reading
// ProgramWindows.cpp does.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The sources of the program (not tests, benchmarks or build trees).
QStringList programSources(const QStringList &filters)
{
    // The order of the result is whatever QDirIterator yields, so callers collect into sets and do
    // not rely on it.
    QStringList files;
    const QString root = sourceDir();
    // Only these top-level folders are scanned, each with its subfolders. A new top-level library
    // folder has to be added here, or its headers and windows stay out of both source scans and
    // nothing reports them.
    for (const QString &top : {u"platform"_s, u"data"_s, u"shell"_s, u"registries"_s, u"deliveries"_s,
                               u"terms"_s, u"returns"_s, u"stock"_s, u"purchasing"_s, u"maintenance"_s, u"loans"_s,
                               u"admin"_s, u"reports"_s}) {
        QDirIterator it(root + u"/"_s + top, filters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

// The registrations the program makes, one per library; the test fails when a
// library with its own registration is missing here.
struct Registration {
    // Path from the source root with forward slashes. It has to match both the text of the
    // #include line in ProgramWindows.cpp and what QDir::relativeFilePath gives for the header
    // found on disk.
    QString header;
    // Matched as a plain substring. Entries that stop before the closing parenthesis, such as
    // "registerTermWindows(registry", also match a call that passes further arguments.
    QString call; // as main.cpp writes it
    // A lambda around the library's function gives every entry the same signature, whatever
    // namespace the function is in and whatever defaulted parameters it has.
    std::function<void(WindowRegistry &)> run;
};
// The one table behind the source check and behind every registry filled in this test. To add a
// library, add its include at the top and an entry here with header, call text and lambda.
const QList<Registration> &registrations()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and callers can loop over it without a copy.
    static const QList<Registration> list = {
        {u"shell/about/AboutBox.h"_s, u"registerAboutWindow(registry)"_s,
         [](WindowRegistry &r) { registerAboutWindow(r); }},
        {u"terms/windows/Registration.h"_s, u"registerTermWindows(registry"_s,
         [](WindowRegistry &r) { registerTermWindows(r); }},
        {u"terms/returnterms/windows/Registration.h"_s, u"registerReturnTermWindows(registry"_s,
         [](WindowRegistry &r) { registerReturnTermWindows(r); }},
        {u"registries/organisation/windows/Registration.h"_s, u"registerOrganisationWindows(registry"_s,
         [](WindowRegistry &r) { registerOrganisationWindows(r); }},
        {u"stock/windows/Registration.h"_s, u"registerWindows(registry"_s,
         [](WindowRegistry &r) { registerWindows(r); }},
        {u"returns/windows/Registration.h"_s, u"registerReturnWindows(registry"_s,
         [](WindowRegistry &r) { registerReturnWindows(r); }},
        {u"returns/vouchers/Registration.h"_s, u"registerVoucherWindows(registry"_s,
         [](WindowRegistry &r) { registerVoucherWindows(r); }},
        {u"returns/exchange/Registration.h"_s, u"registerExchangeWindows(registry"_s,
         [](WindowRegistry &r) { registerExchangeWindows(r); }},
        {u"returns/miscwriteoffs/Registration.h"_s, u"registerMiscWriteOffWindows(registry"_s,
         [](WindowRegistry &r) { registerMiscWriteOffWindows(r); }},
        {u"reports/stock/windows/Registration.h"_s, u"registerStockReportWindows(registry"_s,
         [](WindowRegistry &r) { registerStockReportWindows(r); }},
        {u"maintenance/sending/Registration.h"_s, u"maintenance::registerWindows(registry"_s,
         [](WindowRegistry &r) { maintenance::registerWindows(r); }},
        {u"loans/windows/Registration.h"_s, u"registerLoanWindows(registry"_s,
         [](WindowRegistry &r) { registerLoanWindows(r); }},
        {u"reports/custody/employee/Registration.h"_s, u"registerCustodyEmployeeWindows(registry"_s,
         [](WindowRegistry &r) { registerCustodyEmployeeWindows(r); }},
        {u"reports/custody/history/Registration.h"_s, u"registerCustodyHistoryWindows(registry"_s,
         [](WindowRegistry &r) { registerCustodyHistoryWindows(r); }},
        {u"reports/custody/people/Registration.h"_s, u"registerCustodyPeopleWindows(registry"_s,
         [](WindowRegistry &r) { registerCustodyPeopleWindows(r); }},
        {u"deliveries/windows/Registration.h"_s, u"deliveries::registerWindows(registry"_s,
         [](WindowRegistry &r) { deliveries::registerWindows(r); }},
        {u"deliveries/counter/CounterWindow.h"_s, u"deliveries::registerCounterWindow(registry"_s,
         [](WindowRegistry &r) { deliveries::registerCounterWindow(r); }},
        {u"deliveries/barcode/Registration.h"_s, u"deliveries::registerBarcodeWindows(registry"_s,
         [](WindowRegistry &r) { deliveries::registerBarcodeWindows(r); }},
        {u"deliveries/batch/Registration.h"_s, u"deliveries::registerBatchDeliveryWindows(registry"_s,
         [](WindowRegistry &r) { deliveries::registerBatchDeliveryWindows(r); }},
        {u"deliveries/releases/windows/Registration.h"_s, u"deliveries::registerReleaseWindows(registry"_s,
         [](WindowRegistry &r) { deliveries::registerReleaseWindows(r); }},
        {u"stock/locations/Registration.h"_s, u"registerTransferWindows(registry"_s,
         [](WindowRegistry &r) { registerTransferWindows(r); }},
        {u"registries/windows/Registration.h"_s, u"registries::registerWindows(registry"_s,
         [](WindowRegistry &r) { registries::registerWindows(r); }},
        {u"stock/replenishment/Registration.h"_s, u"registerReplenishmentWindows(registry"_s,
         [](WindowRegistry &r) { registerReplenishmentWindows(r); }},
        {u"stock/inventory/Registration.h"_s, u"registerInventoryWindows(registry"_s,
         [](WindowRegistry &r) { registerInventoryWindows(r); }},
        {u"stock/history/Registration.h"_s, u"registerPurchaseHistoryWindows(registry"_s,
         [](WindowRegistry &r) { registerPurchaseHistoryWindows(r); }},
        {u"registries/employees/windows/Registration.h"_s, u"registerEmployeeWindows(registry"_s,
         [](WindowRegistry &r) { registerEmployeeWindows(r); }},
        {u"registries/labels/LabelWindows.h"_s, u"labels::registerLabelWindows(registry"_s,
         [](WindowRegistry &r) { labels::registerLabelWindows(r); }},
        {u"registries/badges/BadgePrintWindow.h"_s, u"badges::registerBadgeWindows(registry"_s,
         [](WindowRegistry &r) { badges::registerBadgeWindows(r); }},
        {u"purchasing/purchases/windows/Registration.h"_s, u"registerPurchaseWindows(registry"_s,
         [](WindowRegistry &r) { registerPurchaseWindows(r); }},
        {u"purchasing/requests/windows/Registration.h"_s, u"registerRequestWindows(registry"_s,
         [](WindowRegistry &r) { registerRequestWindows(r); }},
        {u"purchasing/transfers/windows/Registration.h"_s, u"registerWarehouseTransferWindows(registry"_s,
         [](WindowRegistry &r) { registerWarehouseTransferWindows(r); }},
        {u"returns/consumables/Registration.h"_s, u"registerConsumableWindows(registry"_s,
         [](WindowRegistry &r) { registerConsumableWindows(r); }},
        {u"admin/windows/Registration.h"_s, u"admin::registerWindows(registry"_s,
         [](WindowRegistry &r) { admin::registerWindows(r); }},
        {u"admin/authorized/windows/Registration.h"_s, u"authorized::registerAuthorizedWindows(registry"_s,
         [](WindowRegistry &r) { authorized::registerAuthorizedWindows(r); }},
    };
    return list;
}

// Windows the start-up or their callers show directly, never through the registry.
const QSet<QString> kShownDirectly = {
    u"TForm1"_s,   // the main window
    u"TForm37"_s,  // login
    u"TForm48"_s,  // company choice
    u"TForm54"_s,  // splash
    u"TForm171"_s, // migrations
    u"TForm93"_s,  // alerts: start-up and the "Alerta" item
    u"TForm29"_s,  // employee picker, opened by its callers
    u"TForm49"_s,  // item picker, opened by its callers
    u"TForm74"_s,  // registered-employees picker, opened by its callers
    u"TForm91"_s,  // observations of the maintenance notes, opened by TForm90
    u"TForm80"_s,  // request line editor, opened by TForm79 on its request
    u"TForm112"_s, // transfer line editor, opened by TForm111 on its transfer
    u"TFrmDescKit"_s, // kit contents, opened by the kits window
    u"TfrmAtualizando"_s,
};

// What a clerk sees cut, in one window as it opens: a header caption wider than its
// section, a button caption wider than the button, a dd/mm/yyyy date wider than its
// cell. One line per fault, naming the window and the widget.
QString widgetName(const QWidget *w)
{
    // Walks from the widget up to, but not including, its window and joins the object names met on
    // the way. A button sButton3 inside sGroupBox1 gives "QPushButton sGroupBox1/sButton3".
    // Unnamed widgets and Qt's own "qt_" ones are left out of the path, so the header of a grid is
    // told by the grid's name. The self-tests below search for these exact strings.
    QStringList chain;
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(u"qt_"_s))
            chain.prepend(p->objectName());
    return QString::fromLatin1(w->metaObject()->className()) + u" "_s
        + (chain.isEmpty() ? u"(no name)"_s : chain.join(u'/'));
}

// Measures the window as it is laid out at this moment, so it has to be shown and its events
// processed first. Separate passes cover headers, buttons, date cells, edits, combo boxes,
// squeezed areas and overlapping siblings. Each adds its lines to one list, and an empty list
// means no fault was found. The window itself is not changed.
QStringList readabilityFaults(QWidget *window)
{
    QStringList faults;
    for (QHeaderView *h : window->findChildren<QHeaderView *>()) {
        // isVisibleTo(window) asks whether the widget would show if the window did, so widgets on
        // a page that is not in front are left out. Vertical headers and headers without a model
        // have no captions to check.
        if (!h->isVisibleTo(window) || h->orientation() != Qt::Horizontal || !h->model())
            continue;
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i))
                continue;
            const QString text = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            const QVariant fv = h->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
            // The model's own font for the section wins over the header's, because a caption in a
            // larger or bolder font needs more room than the header's font suggests.
            QFont f = fv.canConvert<QFont>() ? qvariant_cast<QFont>(fv) : h->font();
            // The section with the sort arrow is measured in bold and gets one font height more
            // for the arrow.
            const bool sorted = h->isSortIndicatorShown() && h->sortIndicatorSection() == i;
            if (sorted)
                f.setBold(true);
            // With a margin of 4, a caption 60 px long needs 60 + 2 * 4 = 68 px. If the section is
            // sorted, its bold caption is 64 px long and the font 15 px high, it needs 64 + 8 + 15
            // = 87 px.
            const int need = QFontMetrics(f).horizontalAdvance(text) + 2 * margin
                + (sorted ? QFontMetrics(f).height() : 0);
            if (h->sectionSize(i) < need)
                faults << u"%1: header \"%2\" is %3 px wide, its caption needs %4 px"_s.arg(
                    widgetName(h), text).arg(h->sectionSize(i)).arg(need);
        }
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        // The ampersand marks the shortcut letter and is not drawn as text, so it must not count
        // towards the width. A button left with no text has no caption to cut and is skipped
        // below.
        const QString text = b->text().remove(u'&');
        if (!b->isVisibleTo(window) || text.isEmpty() || b->inherits("QTabBar"))
            continue;
        const QFontMetrics fm(b->font());
        // Room and need are worked out apart: have comes from the style for the button's kind,
        // need from the caption's font plus the icon and a gap of 4 px. A caption of 70 px beside
        // a 16 px icon needs 70 + 16 + 4 = 90 px.
        int have = 0;
        int need = fm.horizontalAdvance(text);
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        // The buttons' own initStyleOption() is protected, so the option is filled by hand.
        // initFrom() brings the rectangle, state and font; the text and icon have to be added
        // because a style may use them in its answer.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        // The contents rectangle leaves out frame, padding and the check or radio mark. Passing
        // the button along as well lets a style sheet apply that button's own paddings, which is
        // where one skin cuts a caption that another leaves whole.
        if (qobject_cast<QPushButton *>(b))
            have = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        else if (qobject_cast<QCheckBox *>(b))
            have = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b).width();
        else if (qobject_cast<QRadioButton *>(b))
            have = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b).width();
        else if (auto *t = qobject_cast<QToolButton *>(b)) {
            // An icon-only tool button may carry a text that it does not draw, so there is nothing
            // to cut.
            if (t->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            have = t->width();
            // For a tool button the whole width is compared with the whole size hint, which
            // already includes icon, text and frame. This replaces the sum worked out above
            // instead of adding to it.
            need = t->sizeHint().width();
        } else
            continue;
        if (have < need)
            faults << u"%1: button \"%2\" has %3 px for its caption, which needs %4 px"_s.arg(
                widgetName(b), text).arg(have).arg(need);
    }
    // Anchored at the start only, so a date followed by a time matches too and is then measured
    // with its time. It tests the shape and not the calendar: 31/02/2025 matches.
    static const QRegularExpression date(u"^\\d{2}/\\d{2}/\\d{4}"_s);
    for (QTableView *v : window->findChildren<QTableView *>()) {
        if (!v->isVisibleTo(window) || !v->model())
            continue;
        QAbstractItemModel *m = v->model();
        // The gap an item delegate leaves beside the text, on both sides: with a focus frame
        // margin of 2 this is (2 + 1) * 2 = 6 px.
        const int textMargin = (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) * 2;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (v->isColumnHidden(c))
                continue;
            // The first 30 rows are enough to judge a column and keep the check quick on long
            // lists.
            for (int r = 0; r < qMin(m->rowCount(), 30); ++r) {
                const QModelIndex idx = m->index(r, c);
                const QVariant value = idx.data(Qt::DisplayRole);
                // The text is taken as the delegate draws it. A cell holding a QDate becomes a
                // dd/mm/yyyy text only through the delegate and the view's locale;
                // value.toString() would give the ISO form and the pattern would pass over the
                // cell.
                auto *sd = qobject_cast<QStyledItemDelegate *>(v->itemDelegateForIndex(idx));
                const QString text = sd ? sd->displayText(value, v->locale()) : value.toString();
                if (!date.match(text).hasMatch())
                    continue;
                const QVariant fv = idx.data(Qt::FontRole);
                const QFont f = fv.canConvert<QFont>() ? qvariant_cast<QFont>(fv) : v->font();
                const int need = QFontMetrics(f).horizontalAdvance(text) + textMargin;
                if (v->visualRect(idx).width() < need) {
                    faults << u"%1: column \"%2\" is %3 px wide and cuts the date %4 (needs %5 px)"_s.arg(
                        widgetName(v), m->headerData(c, Qt::Horizontal).toString())
                                  .arg(v->visualRect(idx).width()).arg(text).arg(need);
                    // One line per column is enough, since its other dates are cut by the same
                    // width.
                    break;
                }
            }
        }
    }
    // A date or a hint cut in its edit, a combo box cutting the text it shows.
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        // The edit inside a combo box or spin box belongs to that widget. Combo boxes are measured
        // in a pass of their own below.
        if (!e->isVisibleTo(window) || qobject_cast<QComboBox *>(e->parentWidget())
            || qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            continue;
        // An empty edit is measured by its hint, a filled one by what it draws.
        const QString text = e->text().isEmpty() ? e->placeholderText() : e->displayText();
        // Typed text that is not a date is passed over: an edit scrolls, and a long name running
        // past its end is normal use. A cut date or hint is a fault.
        if (text.isEmpty() || (!e->text().isEmpty() && !date.match(text).hasMatch()))
            continue;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        // A frameless edit must report a line width of 0, or the style would take off room for a
        // frame that is not there.
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QMargins tm = e->textMargins();
        // The contents rectangle less the edit's own text margins and 4 px more. Contents 36 px
        // wide with no text margins leave 36 - 4 = 32 px for the text.
        const int have = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - tm.left()
            - tm.right() - 4;
        const int need = QFontMetrics(e->font()).horizontalAdvance(text);
        if (have < need)
            faults << u"%1: edit has %2 px for \"%3\", which needs %4 px"_s.arg(widgetName(e)).arg(have).arg(text).arg(need);
    }
    for (QComboBox *c : window->findChildren<QComboBox *>()) {
        if (!c->isVisibleTo(window) || c->currentText().isEmpty())
            continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        // The edit field is the part left of the frame and the arrow, so the arrow's width is
        // already off. Only the current text is compared with it; longer entries in the closed
        // list are not looked at.
        const int have = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        const int need = QFontMetrics(c->font()).horizontalAdvance(c->currentText());
        if (have < need)
            faults << u"%1: combo box has %2 px for \"%3\", which needs %4 px"_s.arg(widgetName(c)).arg(have)
                          .arg(c->currentText()).arg(need);
    }
    // An area squeezed below what it shows: a group box smaller than its contents'
    // minimum size, a memo with room for less than two lines, a grid with no room
    // for one row under its header.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Unlike the passes above, this one takes every widget and picks by class, so one loop
        // serves group boxes, memos and grids.
        if (!w->isVisibleTo(window) || w->objectName().startsWith(u"qt_"_s))
            continue;
        if (auto *g = qobject_cast<QGroupBox *>(w)) {
            // The minimum size hint takes in the title and the minimum size of the box's layout.
            // Either direction too small counts as a fault.
            const QSize need = g->minimumSizeHint();
            if (g->width() < need.width() || g->height() < need.height())
                faults << u"%1: group box \"%2\" is %3x%4 px, its contents need %5x%6 px"_s.arg(
                    widgetName(g), g->title()).arg(g->width()).arg(g->height()).arg(need.width()).arg(need.height());
        } else if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)) {
            // QPlainTextEdit and QTextEdit share no closer base than QAbstractScrollArea, which is
            // where viewport() comes from, so the cast holds for both.
            auto *a = static_cast<QAbstractScrollArea *>(w);
            // The viewport is measured and not the memo, since frame and scroll bars take their
            // part of the outer height. With a line spacing of 17 px a memo must have 34 px
            // inside.
            const int need = 2 * QFontMetrics(w->font()).lineSpacing();
            if (a->viewport()->height() < need)
                faults << u"%1: memo is %2 px high inside, two lines need %3 px"_s.arg(widgetName(w))
                              .arg(a->viewport()->height()).arg(need);
        } else if (auto *v = qobject_cast<QTableView *>(w)) {
            // The default row height is used and not a real row, so an empty grid is judged as
            // well. The same number serves as the least width, which catches a grid squashed to a
            // strip.
            const int need = v->verticalHeader()->defaultSectionSize();
            if (v->viewport()->height() < need || v->viewport()->width() < need)
                faults << u"%1: grid shows %2x%3 px under its header, one row needs %4 px"_s.arg(widgetName(v))
                              .arg(v->viewport()->width()).arg(v->viewport()->height()).arg(need);
        }
    }
    // Two visible siblings drawn over each other. The parts Qt composes a widget
    // of (a scroll area's bars, a spin box's edit) are the widget's own business.
    QList<QWidget *> parents = window->findChildren<QWidget *>();
    // findChildren() does not return the window itself, and without it the widgets placed straight
    // on the window would not be compared with one another.
    parents << window;
    for (QWidget *parent : parents) {
        if (!parent->isVisibleTo(window) && parent != window)
            continue;
        // These widgets place their inner parts over or against each other by design, so their
        // children are not compared. Such a widget is still compared with its own siblings,
        // through its parent.
        if (qobject_cast<QAbstractScrollArea *>(parent) || qobject_cast<QAbstractSpinBox *>(parent)
            || qobject_cast<QComboBox *>(parent) || qobject_cast<QTabBar *>(parent))
            continue;
        QList<QWidget *> kids;
        for (QObject *o : parent->children()) {
            auto *k = qobject_cast<QWidget *>(o);
            // Only direct children sharing this parent are collected, because geometry() is in the
            // parent's coordinates and only siblings can be compared by it. Windows parented here
            // lie on the screen instead, and a widget of no size covers nothing.
            if (k && !k->isWindow() && k->isVisibleTo(window) && !k->objectName().startsWith(u"qt_"_s)
                && !k->geometry().isEmpty())
                kids << k;
        }
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                const QRect both = kids[i]->geometry().intersected(kids[j]->geometry());
                // Frames that share a border line are let through. Two widgets 24 px high at y 0
                // and y 23 meet in one row of pixels, so the height is 1 and nothing is reported;
                // at y 22 it is 2 and the pair is named.
                if (both.width() > 1 && both.height() > 1)
                    faults << u"%1 overlaps %2 (%3x%4 px)"_s.arg(widgetName(kids[i]), widgetName(kids[j]))
                                  .arg(both.width()).arg(both.height());
            }
    }
    return faults;
}

// The skins the program ships, and no skin at all.
QStringList skinSheets(QStringList *names)
{
    // The two lists run in step: index k of the names belongs to index k of the sheets. Entry 0 is
    // the empty sheet, named "none", so a caller has at least one entry to go through and can take
    // first() for no skin. The names pointer must not be null; its old content is replaced.
    QStringList sheets{QString()};
    *names = QStringList{u"none"_s};
    QDirIterator it(sourceDir() + u"/shell/skins/Skins"_s, {u"*.qss"_s}, QDir::Files);
    while (it.hasNext()) {
        const QString f = it.next();
        *names << QFileInfo(f).completeBaseName();
        // Appended right after the name, which keeps both lists at the same length.
        sheets << readText(f);
    }
    return sheets;
}

} // namespace

// Qt Test runs the slots in the order they are declared, all on this one object. Slots share the
// members at the end, the global session and the application's style sheet, so a slot that changes
// one of these sets it back for those that follow. A failing QVERIFY or QCOMPARE returns from its
// slot at once.
class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    // Every window's date and time fields show one moment, so two runs grab the same pictures.
    void initTestCase() { Clock::install(&m_clock); }

    // Checks the table against the sources in both directions by reading text: each entry's
    // include and call must stand in ProgramWindows.cpp, and the headers that declare a
    // registration must be exactly those in the table.
    void everyLibraryRegistersFromMain()
    {
        QVERIFY2(!sourceDir().isEmpty(), "TAVELMOR_SOURCE_DIR");
        // The program's window set lives beside main.cpp, shared with the clerk's road test.
        const QString main = readText(sourceDir() + u"/apps/dezaduroruv/ProgramWindows.cpp"_s);
        QVERIFY(!main.isEmpty());
        // Finds a line such as "void registerLoanWindows(WindowRegistry &registry);". The
        // multiline option lets the anchor match at each line of the header and not just at its
        // start. Plain registerWindows and the singular registerAboutWindow match too, while a
        // function of another return type does not.
        static const QRegularExpression decl(u"^\\s*void\\s+register\\w*Windows?\\s*\\(\\s*WindowRegistry\\s*&"_s,
                                             QRegularExpression::MultilineOption);
        QSet<QString> declaring;
        for (const QString &h : programSources({u"*.h"_s})) {
            if (decl.match(readText(h)).hasMatch())
                declaring.insert(QDir(sourceDir()).relativeFilePath(h));
        }
        QSet<QString> known;
        for (const Registration &r : registrations()) {
            known.insert(r.header);
            QVERIFY2(main.contains(u"#include \""_s + r.header + u"\""_s), qPrintable(r.header));
            QVERIFY2(main.contains(r.call), qPrintable(r.call));
        }
        // Comparing the sets catches both slips: a library that declares a registration but has no
        // entry, and an entry whose header no longer declares one.
        QCOMPARE(declaring, known);
    }

    // Collects designer names from the setObjectName() calls in the .cpp files and requires each
    // to be registered or in kShownDirectly. It then builds every registered window once, to see
    // that name and factory belong together.
    void everyBuiltWindowIsRegistered()
    {
        WindowRegistry registry;
        for (const Registration &r : registrations())
            r.run(registry);
        // The name must be a string literal directly after the parenthesis, plain, with u or
        // inside QStringLiteral; a name held in a variable is not found. The captured group is the
        // bare name, for example TForm63 from setObjectName(u"TForm63"_s).
        static const QRegularExpression name(
            u"setObjectName\\((?:QStringLiteral\\()?u?\"(T(?:Form\\d+|Frm\\w+|devolucao|AboutBox|frm\\w+))\""_s);
        QSet<QString> built;
        for (const QString &f : programSources({u"*.cpp"_s})) {
            auto it = name.globalMatch(readText(f));
            while (it.hasNext())
                built.insert(it.next().captured(1));
        }
        // A guard on the scan itself. With a wrong folder or a broken pattern the set would be
        // empty and the loop below would pass without checking anything.
        QVERIFY(built.contains(u"TAboutBox"_s));
        for (const QString &w : built) {
            if (kShownDirectly.contains(w))
                continue;
            QVERIFY2(registry.contains(w), qPrintable(w + u" is built but not registered"_s));
        }
        // Each registered factory builds its own window.
        test::ScriptedPrompt prompt;
        for (const QString &w : registry.names()) {
            // Created without a parent, so the window belongs to this loop, which deletes it
            // before building the next.
            QWidget *x = registry.create(w, nullptr);
            QVERIFY2(x, qPrintable(w));
            // A factory registered under another window's name builds something, but the object
            // name gives it away.
            QCOMPARE(x->objectName(), w);
            delete x;
        }
        // Menu windows that are registered open in the mode the program expects of them.
        QCOMPARE(registry.mode(u"TAboutBox"_s), WindowMode::Modal);
    }

    // Nothing the menu or the tool bar offers stays disabled for want of a window: the
    // README says what the system does not do, and a menu item is not in that list.
    void everyMenuWindowIsRegistered()
    {
        WindowRegistry registry;
        for (const Registration &r : registrations())
            r.run(registry);
        // Gathered first and judged at the end, so one run lists every missing window and not just
        // the first. Items and buttons that name no window are passed over, and kShownDirectly
        // grants no exception here.
        QStringList missing;
        for (const menu::Item &i : menu::items())
            if (!i.window.isEmpty() && !registry.contains(i.window))
                missing << i.caption + u" ("_s + i.window + u")"_s;
        for (const menu::ToolButton &b : menu::toolButtons())
            if (!b.window.isEmpty() && !registry.contains(b.window))
                missing << b.caption + u" ("_s + b.window + u")"_s;
        // A menu item and a tool button with the same caption and window produce the same line,
        // which needs to be told once.
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u"; "_s)));
    }

    // The check itself: a window with a cut caption, a cut header and a cut date is
    // reported, each fault naming its widget.
    void readabilityCheckNamesWhatIsCut()
    {
        QWidget w;
        w.setObjectName(u"TForm999"_s);
        w.resize(500, 300);
        auto *b = new QPushButton(u"Exporta para Planilha"_s, &w);
        b->setObjectName(u"sButton3"_s);
        // Far too narrow for its caption. The second button has 120 px for a short word and stands
        // as the counter-example that must not be reported.
        b->setGeometry(0, 0, 40, 24);
        auto *ok = new QPushButton(u"Fecha"_s, &w);
        ok->setObjectName(u"sButton2"_s);
        ok->setGeometry(0, 30, 120, 30);
        QStandardItemModel model(1, 2);
        model.setHorizontalHeaderLabels({u"Matrícula do empregado"_s, u"Dt Devolver"_s});
        model.setItem(0, 0, new QStandardItem(u"00000001"_s));
        model.setItem(0, 1, new QStandardItem(u"30/12/2026"_s));
        auto *v = new QTableView(&w);
        v->setObjectName(u"SMDBGrid1"_s);
        v->setGeometry(0, 70, 480, 200);
        v->setModel(&model);
        // At 30 px both columns are narrower than their captions, and the second also cuts its
        // date, so one grid gives header faults and a date fault.
        v->setColumnWidth(0, 30);
        v->setColumnWidth(1, 30);
        w.show();
        // Style and layout are settled only once the window is shown and its events are handled;
        // measured earlier, the widths could still be unset.
        QCoreApplication::processEvents();
        const QString faults = readabilityFaults(&w).join(u'\n');
        QVERIFY2(faults.contains(u"QPushButton sButton3: button \"Exporta para Planilha\""_s), qPrintable(faults));
        QVERIFY2(!faults.contains(u"sButton2"_s), qPrintable(faults));
        QVERIFY2(faults.contains(u"SMDBGrid1: header \"Matrícula do empregado\""_s), qPrintable(faults));
        QVERIFY2(faults.contains(u"SMDBGrid1: column \"Dt Devolver\""_s) && faults.contains(u"cuts the date 30/12/2026"_s),
                 qPrintable(faults));
        // Sized by the grid rule, nothing is cut.
        grid::apply(v);
        QCoreApplication::processEvents();
        QVERIFY2(!readabilityFaults(&w).join(u'\n').contains(u"SMDBGrid1"_s), qPrintable(readabilityFaults(&w).join(u'\n')));
    }

    // A squeezed group box, memo and grid, and a frame drawn over a caption, are
    // reported; the same widgets laid out at their own sizes are not.
    void readabilityCheckNamesWhatIsSqueezedOrCovered()
    {
        QWidget w;
        w.setObjectName(u"TForm998"_s);
        w.resize(600, 400);
        auto *box = new QGroupBox(u"CA utilizado como padrão para entregas"_s, &w);
        box->setObjectName(u"sGroupBox1"_s);
        auto *bl = new QHBoxLayout(box);
        bl->addWidget(new QLabel(u"Número do CA"_s, box));
        bl->addWidget(new QLineEdit(box));
        // A height of 14 px is less than the label and edit in its layout need, so the group box
        // falls below its minimum size hint.
        box->setGeometry(0, 0, 400, 14);
        auto *memo = new QPlainTextEdit(&w);
        memo->setObjectName(u"DBMemo1"_s);
        memo->setGeometry(0, 20, 300, 16);
        QStandardItemModel model(3, 1);
        auto *grid = new QTableView(&w);
        grid->setObjectName(u"SMDBGrid2"_s);
        grid->setModel(&model);
        // Header height plus 6 px leaves at most 6 px for rows, less than one row, whatever header
        // height the style gives.
        grid->setGeometry(0, 40, 300, grid->horizontalHeader()->sizeHint().height() + 6);
        auto *caption = new QLabel(u"Foto"_s, &w);
        caption->setObjectName(u"Label9"_s);
        caption->setGeometry(400, 100, 60, 20);
        auto *photo = new QFrame(&w);
        photo->setObjectName(u"Image1"_s);
        // The frame starts 10 px above the caption's lower edge: the caption covers y 100 to 119
        // and the frame begins at 110, so they share 60 x 10 px and the pair is reported.
        photo->setGeometry(400, 110, 140, 140);
        w.show();
        QCoreApplication::processEvents();
        QString faults = readabilityFaults(&w).join(u'\n');
        QVERIFY2(faults.contains(u"QGroupBox sGroupBox1: group box \"CA utilizado"_s), qPrintable(faults));
        QVERIFY2(faults.contains(u"QPlainTextEdit DBMemo1: memo"_s), qPrintable(faults));
        QVERIFY2(faults.contains(u"QTableView SMDBGrid2: grid"_s), qPrintable(faults));
        QVERIFY2(faults.contains(u"QLabel Label9 overlaps QFrame Image1"_s), qPrintable(faults));
        // What the group box holds is no sibling of the window's widgets.
        QVERIFY2(!faults.contains(u"overlaps QLineEdit"_s), qPrintable(faults));

        // A date cut in its edit, a combo cutting its text.
        QWidget v;
        // A second window keeps these two widgets apart from the faults planted above, so its
        // report can later be required to be wholly empty.
        v.resize(600, 300);
        auto *validade = new QLineEdit(&v);
        validade->setObjectName(u"validadeCA"_s);
        validade->setPlaceholderText(u"dd/mm/aaaa"_s);
        // The edit stays empty, so it is the hint that is measured here and not a typed date.
        validade->setGeometry(0, 0, 40, 24);
        auto *local = new QComboBox(&v);
        local->setObjectName(u"cbLocal"_s);
        local->addItem(u"Almoxarifado Central"_s);
        local->setGeometry(0, 30, 80, 24);
        v.show();
        QCoreApplication::processEvents();
        faults = readabilityFaults(&v).join(u'\n');
        QVERIFY2(faults.contains(u"QLineEdit validadeCA: edit has"_s), qPrintable(faults));
        QVERIFY2(faults.contains(u"QComboBox cbLocal: combo box has"_s), qPrintable(faults));
        validade->setGeometry(0, 0, 200, 24);
        local->setGeometry(0, 30, 300, 24);
        QCoreApplication::processEvents();
        faults = readabilityFaults(&v).join(u'\n');
        QVERIFY2(faults.isEmpty(), qPrintable(faults));

        // The layout takes over the positions set by hand above. Stacked in one column at their
        // own sizes, the same five widgets must give no fault at all.
        auto *lay = new QVBoxLayout(&w);
        for (QWidget *x : std::initializer_list<QWidget *>{box, memo, grid, caption, photo})
            lay->addWidget(x);
        // The window gets the larger of hint and 600 x 500 in each direction: a hint of 420 x 620
        // makes it 600 x 620.
        w.resize(w.sizeHint().expandedTo(QSize(600, 500)));
        QCoreApplication::processEvents();
        faults = readabilityFaults(&w).join(u'\n');
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    // Every window the program opens, at its default size on a small seeded
    // database, under every shipped skin and none: nothing a clerk reads is cut.
    // Windows registered later are opened too, through the same registrations.
    void everyWindowReadsFully()
    {
        test::TestDatabase tdb(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
        const QSqlDatabase mainDb = tdb.connect(u"main"_s);
        QVERIFY(mainDb.isOpen());
        // The long name, the accents and the quantities with decimals give the lists something
        // that strains their widths. The literals are UTF-8 and are converted as such, or the
        // accented letters would be stored wrongly.
        for (const char *sql : {
                 "INSERT INTO empregados (Matricula, Nome, Cargo, Setor, Empresa) VALUES "
                 "('00000001', 'Maria Aparecida dos Santos Oliveira', 'Almoxarife', 'Manutenção mecânica', 'E'), "
                 "('00000002', 'José Silva', 'Soldador', 'Caldeiraria', 'E')",
                 "INSERT INTO epi (Codigo, Nome, Quantidade, Unidade, Consumivel) VALUES "
                 "('00000007', 'Luva de raspa cano longo', 1234.5, 'PAR', 'S')",
                 "INSERT INTO itens (Codigo, Nome, Quantidade, Unidade) VALUES ('00000003', 'Furadeira de impacto', 2, 'UN')",
                 "INSERT INTO insumos (Codigo, Nome, Quantidade, Unidade) VALUES ('00000005', 'Fita isolante', 12.25, 'RL')",
                 "INSERT INTO localizacao VALUES ('Almoxarifado central'), ('Pátio')",
                 "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000007', 'Almoxarifado central', 1234.5)"})
            QVERIFY(tdb.exec(QString::fromUtf8(sql)));
        // Starts from a fresh session and points it at rows seeded above, 00000007 in epi and
        // 00000001 in empregados, so that windows working on the current item or employee have a
        // record to show.
        session() = Session();
        session().TipoItemAtual = u"E"_s;
        session().CodigoItemAtual = u"00000007"_s;
        session().MatriculaAtual = u"00000001"_s;

        alerts::AlertTable table;
        alerts::Alert a;
        // The texts are interned in the pool of the very table the alert is appended to, since the
        // alert holds what that pool returned and not the strings themselves.
        a.codigo = table.pool().intern(u"00000007"_s);
        a.nome = table.pool().intern(u"Luva de raspa cano longo"_s);
        a.matricula = table.pool().intern(u"00000001"_s);
        a.empregado = table.pool().intern(u"Maria Aparecida dos Santos Oliveira"_s);
        a.tipo = 'E';
        a.consumivel = 'S';
        a.data = QDate(2026, 12, 28);
        a.dtDevolver = QDate(2026, 12, 30);
        a.dataca = QDate(2027, 11, 30);
        a.textDate = a.dtDevolver;
        a.text = alerts::Text::DevVencer;
        // Eleven days lie between the fixed clock's 19/12/2026 and the due date of 30/12/2026 set
        // above. Moving the clock or the date means changing this number too.
        a.tempo = 11;
        a.tempoShown = true;
        a.vidaUtil = 180;
        table.append(a);

        WindowRegistry registry;
        for (const Registration &r : registrations())
            r.run(registry);
        // These three are in kShownDirectly, so no library registers them; they are added by hand
        // to be measured with the rest. The first factory captures the alert table by reference,
        // which is why the table is declared before the registry and outlives its use.
        registry.add(u"TForm93"_s, WindowMode::Modal,
                     [&](QWidget *p) { return new alerts::AlertsWindow(QSqlDatabase::database(), &table, p); });
        registry.add(u"TForm29"_s, WindowMode::Modal,
                     [](QWidget *p) { return new EmployeePicker(QSqlDatabase::database(), p); });
        registry.add(u"TForm49"_s, WindowMode::Modal,
                     [](QWidget *p) { return new ItemPicker(QSqlDatabase::database(), p); });

        QStringList skinNames;
        const QStringList sheets = skinSheets(&skinNames);
        QStringList faults;
        test::ScriptedPrompt prompt;
        // Windows that ask something while opening are answered No, so the run goes on without
        // anyone at the screen.
        prompt.defaultAnswer = Prompt::No;
        for (int k = 0; k < sheets.size(); ++k) {
            // The sheet applies to the whole application and is set before the windows are built,
            // so each one is styled from its first layout.
            qApp->setStyleSheet(sheets[k]);
            for (const QString &name : registry.names()) {
                std::unique_ptr<QWidget> w(registry.create(name, nullptr));
                QVERIFY2(w, qPrintable(name));
                w->show();
                // Several rounds, because handling a layout event can post further ones, and the
                // sizes count only after those are done.
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
                // Pictures are saved only when the variable names a folder, as in TForm4-none.png.
                // They are an aid for looking at a fault and do not affect the result.
                if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty())
                    w->grab().save(u"%1/%2-%3.png"_s.arg(dir, name, skinNames[k]));
                // Collected over every window and skin instead of failing at the first, so a
                // single run shows the whole list.
                for (const QString &f : readabilityFaults(w.get()))
                    faults << u"%1 (\"%2\", skin %3) %4"_s.arg(name, w->windowTitle(), skinNames[k], f);
                w->hide();
            }
        }
        // Embedded as the main window embeds them (TelaEmbutida), in the work panel of a
        // 1024x768 screen below the menu and tool bar: nothing is squeezed either.
        qApp->setStyleSheet(sheets.first());
        QScrollArea host;
        host.setWidgetResizable(true);
        // Passes to the scroll area with setWidget() below, which deletes it.
        auto *panel = new QWidget;
        panel->setObjectName(u"Panel8"_s);
        host.setWidget(panel);
        host.resize(1024, 560);
        host.show();
        for (const QString &name : registry.names()) {
            // Modal windows are shown on their own and not in the panel, so only the others are
            // tried here.
            if (registry.mode(name) == WindowMode::Modal)
                continue;
            std::unique_ptr<QWidget> w(registry.create(name, nullptr));
            QVERIFY2(w, qPrintable(name));
            // The panel becomes the window's parent, but the unique_ptr still deletes it. This
            // works because the window goes first: a deleted child takes itself off its parent's
            // list, and the panel does not delete it again.
            embedding::embed(panel, w.get());
            w->show();
            // Called after show(), when the window counts as visible for the panel's layout.
            embedding::fitPanel(panel);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty())
                w->grab().save(u"%1/%2-embedded.png"_s.arg(dir, name));
            for (const QString &f : readabilityFaults(w.get()))
                faults << u"%1 (\"%2\", embedded) %3"_s.arg(name, w->windowTitle(), f);
            // The window is destroyed first and the emptied panel fitted again, so the next window
            // does not start from the size this one asked for.
            w.reset();
            embedding::fitPanel(panel);
        }
        // The sheet belongs to the application and would otherwise carry over into the slots that
        // follow.
        qApp->setStyleSheet(QString());
        for (const QString &f : faults) // the failure message alone is cut short
            qInfo().noquote() << f;
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    }

    // Edits of the return, exchange, voucher, write-off, kit and warehouse-transfer windows
    // whose designer names say nothing of their column: each must take its column's width.
    void editsTakeTheirColumnWidth_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // Each row reads window, edit, table, column. The pair of window and edit names the test
        // row, so a pair should stand here once. The same edit name means different columns in
        // different windows: Edit1 is Recibo in TForm99 but Matricula in TForm141.
        const char *rows[][4] = {
            {"Tdevolucao", "edMatricula", "empregados", "Matricula"},
            {"Tdevolucao", "edCodigo", "itens", "Codigo"},
            {"Tdevolucao", "edRecibo", "devolucao", "Recibo"},
            {"TForm139", "Edit2", "itens", "Codigo"},
            {"TForm139", "Edit3", "devolucao", "Recibo"},
            {"TFrmTipoDv", "edRecibo", "devolucao", "Recibo"},
            {"TForm99", "Edit1", "devolucao", "Recibo"},
            {"TForm141", "Edit1", "empregados", "Matricula"},
            {"TForm43", "MaskEdit1", "empregados", "Matricula"},
            {"TForm43", "edPatrimonio", "ferramentas", "Patrimonio"},
            {"TForm43", "Edit1", "devolucao", "Recibo"},
            {"TForm43", "edMotivo", "devolucao", "Motivo"},
            {"TForm15", "Edit1", "empregados", "Matricula"},
            {"TForm35", "DBEdit4", "vales", "Patrimonio"},
            {"TForm35", "Edit2", "vales", "Item"},
            {"TForm35", "Edit3", "vales", "Patrimonio"},
            {"TForm73", "Edit1", "empregados", "Matricula"},
            {"TForm146", "MaskEdit1", "empregados", "Matricula"},
            {"TForm146", "MaskEdit3", "consumidos", "Codigo"},
            {"TForm151", "MaskEdit3", "consumidos", "Codigo"},
            {"TForm119", "Edit1", "baixainsumos", "Codigo"},
            {"TForm119", "MaskEdit1", "baixainsumos", "Matricula"},
            {"TForm119", "Edit6", "baixainsumos", "Fornecedor"},
            {"TForm119", "Edit2", "baixainsumos", "NFRemessa"},
            {"TForm119", "DBEdit4", "baixainsumos", "NFRemessa"},
            {"TForm119", "DBEdit3", "baixainsumos", "DocumentoCompra"},
            {"TForm119", "Edit7", "baixainsumos", "Codigo"},
            {"TForm119", "Edit9", "baixainsumos", "Patrimonio"},
            {"TForm119", "Edit10", "baixainsumos", "Fornecedor"},
            {"TForm119", "Edit11", "baixainsumos", "DocumentoCompra"},
            {"TForm119", "Edit12", "baixainsumos", "NFRemessa"},
            {"TFrmKits", "DBEdit1", "kitferramentas", "Kit"},
            {"TForm10", "Edit2", "empregados", "Matricula"},
            {"TForm111", "Destinatario", "regtransfere", "Destinatario"},
            {"TForm111", "Endereco", "regtransfere", "Endereco"},
            {"TForm111", "NFOrigem", "regtransfere", "NFOrigem"},
        };
        for (const auto &r : rows)
            QTest::addRow("%s %s", r[0], r[1]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1])
                                               << QString::fromLatin1(r[2]) << QString::fromLatin1(r[3]);
    }
    // Opens the window, finds the edit by its object name and compares its maximum length with the
    // width the database reports for the column. An edit left without a limit fails, since Qt's
    // default length is 32767.
    void editsTakeTheirColumnWidth()
    {
        QFETCH(QString, window);
        QFETCH(QString, edit);
        QFETCH(QString, table);
        QFETCH(QString, column);
        // One database for the whole table (the windows read the default connection).
        if (!m_widthsDb) {
            // Database and registry are filled together on first use, whichever of the three slots
            // with this block runs first. The null pointer stands for both, so resetting the
            // database alone and coming back here would register every window a second time.
            m_widthsDb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
            for (const Registration &reg : registrations())
                reg.run(m_widthsRegistry);
        }
        // Checked for each row and not just when it is built: a database that failed to open stays
        // in the member, and each later row then fails with its error.
        QVERIFY2(m_widthsDb->isValid(), qPrintable(m_widthsDb->error()));
        test::ScriptedPrompt prompt;
        prompt.defaultAnswer = Prompt::No;
        std::unique_ptr<QWidget> w(m_widthsRegistry.create(window, nullptr));
        QVERIFY2(w, qPrintable(window));
        auto *e = w->findChild<QLineEdit *>(edit);
        QVERIFY2(e, qPrintable(edit));
        const int width = test::columnWidth(m_widthsDb->db(), table, column);
        // A width of zero or less stops the row here under the name table.column, so a slip in the
        // table above is not mistaken for a wrong edit.
        QVERIFY2(width > 0, qPrintable(table + u'.' + column));
        QCOMPARE(e->maxLength(), width);
    }

    // Embedded in the main window's work panel, a registry fills it without a scroll bar
    // and its bar under the pages is seen whole, above the status bar.
    void embeddedRegistriesFitTheWorkPanel_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("seen"); // object names, or a group box's title
        QTest::addColumn<QString>("sheet");
        // Under no skin and under each skin the program ships: a skin's fonts and paddings
        // make the same window wider.
        QStringList skinNames;
        const QStringList sheets = skinSheets(&skinNames);
        for (int k = 0; k < sheets.size(); ++k) {
            // Kept in a variable because addRow() formats with %s and needs a char pointer that
            // stays valid through all three calls.
            const QByteArray skin = skinNames[k].toUtf8();
            QTest::addRow("EPIs, %s", skin.constData()) << u"TForm63"_s << QStringList{u"Ordenar por..."_s} << sheets[k];
            QTest::addRow("tools, %s", skin.constData()) << u"TForm4"_s << QStringList{u"Ordenar por..."_s} << sheets[k];
            QTest::addRow("employees, %s", skin.constData())
                << u"TForm2000"_s << QStringList{u"BtnFicha"_s, u"BtnCracha"_s, u"BtnBloqueio"_s} << sheets[k];
        }
    }
    void embeddedRegistriesFitTheWorkPanel()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, seen);
        QFETCH(QString, sheet);
        qApp->setStyleSheet(sheet);
        // Runs on every way out of the slot, including the return a failed check makes, so a skin
        // does not leak into the next row.
        const auto noSkin = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        if (!m_widthsDb) {
            m_widthsDb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
            for (const Registration &reg : registrations())
                reg.run(m_widthsRegistry);
        }
        QVERIFY2(m_widthsDb->isValid(), qPrintable(m_widthsDb->error()));
        test::ScriptedPrompt prompt;
        prompt.defaultAnswer = Prompt::No;
        session() = Session();
        // Set before the main window is built on this session. With "Sim" the window opened below
        // has to land in the work panel; returnTermWindowOpensOverItsOpener uses "Não" to get free
        // windows.
        session().TelaEmbutida = u"Sim"_s;
        MainWindow main(m_widthsRegistry, session());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.openWindow(window));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Searched among the panel's direct children only, so a window that opened free beside the
        // main window is not found and the row fails here.
        auto *w = main.embeddingPanel()->findChild<QWidget *>(window, Qt::FindDirectChildrenOnly);
        QVERIFY2(w, qPrintable(window));
        if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty())
            main.grab().save(u"%1/%2-in-main.png"_s.arg(dir, window));
        auto *scroll = main.findChild<QScrollArea *>(u"Panel8Scroll"_s);
        QVERIFY(scroll);
        const QSize need = w->minimumSizeHint();
        // Prepared ahead for the messages of several checks below, where wanted size and shown
        // size explain the failure together.
        const QString sizes = u"needs %1x%2, panel shows %3x%4"_s.arg(need.width()).arg(need.height())
                                  .arg(scroll->viewport()->width()).arg(scroll->viewport()->height());
        QVERIFY2(!scroll->verticalScrollBar()->isVisible(), qPrintable(sizes));
        QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), qPrintable(sizes));
        // The geometry is in the panel's coordinates, so it equals the panel's rectangle only if
        // the window starts at 0,0 and fills it to the last pixel.
        QCOMPARE(w->geometry(), main.embeddingPanel()->rect());
        for (const QString &name : seen) {
            QWidget *x = w->findChild<QWidget *>(name);
            // The name is tried as an object name first. If nothing has it, the first group box
            // with that title is taken, which is how "Ordenar por..." is found.
            for (QGroupBox *g : w->findChildren<QGroupBox *>())
                if (!x && g->title() == name)
                    x = g;
            QVERIFY2(x && x->isVisible(), qPrintable(name));
            // Mapped into the viewport's coordinates, so a widget buried in nested parents can be
            // compared with what is really on view. In a viewport of 1000 x 500, a button of 100 x
            // 30 at 20,480 ends at y 509 and is refused.
            const QRect r(x->mapTo(scroll->viewport(), QPoint(0, 0)), x->size());
            QVERIFY2(scroll->viewport()->rect().contains(r),
                     qPrintable(u"%1 at %2,%3 %4x%5; "_s.arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()) + sizes));
        }
        qDeleteAll(main.embeddingPanel()->findChildren<QWidget *>(window, Qt::FindDirectChildrenOnly));
        session() = Session();
    }

    // A list's period box holding a day that does not exist is refused with the shared
    // date message and the list is left as it was; a blank box or a real day still fills it.
    void listPeriodDates_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("trigger"); // the edit left, or the button clicked
        QTest::addColumn<QString>("message"); // empty: the list is filled again
        // Each row reads description, window, box typed in, text, trigger. Box and trigger can
        // differ: in TForm60 a wrong start is refused on leaving the end edit, and in TForm120 the
        // check comes with the button.
        const char *rows[][5] = {
            {"purchase history, no such day", "TForm33", "edDe", "31/02/2025", "edDe"},
            {"purchase history, 29 February of no leap year", "TForm33", "edAte", "29/02/2025", "edAte"},
            {"purchase history, a real day", "TForm33", "edDe", "28/02/2025", "edDe"},
            {"purchase history, blank", "TForm33", "edAte", "", "edAte"},
            {"location transfers, no such day", "TForm158", "edDe", "31/02/2025", "edDe"},
            {"location transfers, a real day", "TForm158", "edAte", "28/02/2025", "edAte"},
            {"location transfers, blank", "TForm158", "edDe", "", "edDe"},
            {"maintenance history, start no such day", "TForm60", "edInicio", "31/02/2025", "edFim"},
            {"maintenance history, end no such day", "TForm60", "edFim", "31/04/2025", "edFim"},
            {"maintenance history, zero date", "TForm60", "edFim", "00/00/0000", "edFim"},
            {"maintenance history, a real day", "TForm60", "edFim", "30/04/2025", "edFim"},
            {"misc write-off list, no such day", "TForm120", "DateEdit1", "31/02/2025", "sButton1"},
            {"misc write-off list, end no such day", "TForm120", "DateEdit2", "30/02/2025", "sButton1"},
        };
        for (const auto &r : rows) {
            const QString typed = QString::fromLatin1(r[3]);
            const QDate d = QDate::fromString(typed, u"dd/MM/yyyy"_s);
            // The expected message follows from the text itself. 31/02/2025 is no calendar day, so
            // it is refused and quoted in the message; 28/02/2025 is valid. A blank box and
            // 00/00/0000 do not parse either but count as no date given, so they expect an empty
            // message and a refilled list.
            const bool refused = !typed.isEmpty() && typed != u"00/00/0000"_s && !d.isValid();
            QTest::newRow(r[0]) << QString::fromLatin1(r[1]) << QString::fromLatin1(r[2]) << typed
                                << QString::fromLatin1(r[4])
                                << (refused ? u"'%1' não é uma data válida."_s.arg(typed) : QString());
        }
    }
    // Types the text into the box, sets off the trigger and then looks at two things: which
    // messages were shown and whether a list's model was filled again.
    void listPeriodDates()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        if (!m_widthsDb) {
            m_widthsDb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
            for (const Registration &reg : registrations())
                reg.run(m_widthsRegistry);
        }
        QVERIFY2(m_widthsDb->isValid(), qPrintable(m_widthsDb->error()));
        test::ScriptedPrompt prompt;
        prompt.defaultAnswer = Prompt::No;
        std::unique_ptr<QWidget> w(m_widthsRegistry.create(window, nullptr));
        QVERIFY2(w, qPrintable(window));
        // Shown before anything is counted, so messages and fills that belong to the opening are
        // not taken for the answer to the typed date.
        w->show();
        auto *e = w->findChild<QLineEdit *>(box);
        QVERIFY2(e, qPrintable(box));
        // Any change a refill makes to a grid's rows.
        int refills = 0;
        // Hooks the models the views hold at this moment. One refill may raise more than one of
        // the three signals, so the count tells only whether the list was touched and not how
        // often.
        for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
            if (!v->model())
                continue;
            QAbstractItemModel *m = v->model();
            connect(m, &QAbstractItemModel::modelReset, w.get(), [&] { ++refills; });
            connect(m, &QAbstractItemModel::layoutChanged, w.get(), [&] { ++refills; });
            connect(m, &QAbstractItemModel::rowsInserted, w.get(), [&] { ++refills; });
        }
        // Messages from the opening stay in the list; only those from this index on belong to the
        // trigger.
        const int before = prompt.messages.size();
        // Kept in a variable so that both iterators below come from the same list; two calls would
        // return two separate ones.
        const QWidgetList tops = QApplication::topLevelWidgets();
        const QSet<QWidget *> windowsBefore(tops.cbegin(), tops.cend());
        // A printout opened anyway is noted and closed, so a fault fails instead of waiting.
        QStringList opened;
        QTimer closer;
        // A modal window runs its own event loop inside click(), where the timer still fires. Any
        // modal window that was not there before is noted by name and closed, which lets click()
        // return.
        connect(&closer, &QTimer::timeout, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (m && !windowsBefore.contains(m) && m != w.get()) {
                opened << m->objectName();
                m->close();
            }
        });
        closer.start(50);
        // setText() does not emit editingFinished(), so the window has had no signal of a finished
        // entry until the trigger below.
        e->setText(typed);
        // The trigger is looked up as a button first and as an edit second, so the table needs no
        // column for its kind.
        if (auto *b = w->findChild<QAbstractButton *>(trigger)) {
            b->click();
        } else {
            auto *t = w->findChild<QLineEdit *>(trigger);
            QVERIFY2(t, qPrintable(trigger));
            // Emitted directly instead of moving the focus, which would depend on the window being
            // active on the test's screen.
            emit t->editingFinished();
        }
        QStringList shown;
        for (qsizetype i = before; i < prompt.messages.size(); ++i)
            shown << prompt.messages[i].text;
        if (message.isEmpty()) {
            QCOMPARE(shown, QStringList());
            QVERIFY(refills > 0);
        } else {
            // A refusal means exactly one message, an untouched list and no window opened.
            QCOMPARE(shown, QStringList{message});
            QCOMPARE(refills, 0);
            QCOMPARE(opened, QStringList()); // no printout either
        }
    }

    // The return-term window, opened free from the menu or from the return screen's
    // "Emitir termo", opens centred over the window that opened it, never at the
    // screen's corner over the menu.
    void returnTermWindowOpensOverItsOpener()
    {
        test::TestDatabase tdb(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb.isValid(), qPrintable(tdb.error()));
        // Fills the registry that windowRegistry() hands out by reference, and not one local to
        // the slot, so what is registered here remains in it afterwards.
        WindowRegistry &registry = windowRegistry();
        for (const Registration &r : registrations())
            r.run(registry);
        session() = Session();
        // Windows open free and not in the panel, which is what the isWindow() checks below
        // require.
        session().TelaEmbutida = u"Não"_s;
        test::ScriptedPrompt prompt;
        prompt.defaultAnswer = Prompt::No;
        MainWindow w(registry, session());
        // Inside the screen, so that nothing is pushed back onto it.
        w.setGeometry(w.screen()->availableGeometry().adjusted(10, 10, -10, -10));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Centred over the opener as far as the screen allows: the offscreen screen is
        // smaller than the main window, so the centre is pushed back onto it.
        auto centredOver = [](QWidget *x, QWidget *over) {
            // Works out where the window should be: its frame centred on the opener's frame, then
            // moved back inside the screen. On a screen 800 px wide, a window of 700 px centred on
            // x 300 would start near -50 and is moved to 0.
            const QRect screen = x->screen()->availableGeometry();
            QRect want(QPoint(0, 0), x->frameGeometry().size());
            want.moveCenter(over->frameGeometry().center());
            // The inner min holds the right edge on the screen and the outer max the left one. As
            // max comes last, a window wider than the screen starts at the left edge. The next
            // line does the same for top and bottom.
            want.moveLeft(std::max(screen.left(), std::min(want.left(), screen.right() - want.width())));
            want.moveTop(std::max(screen.top(), std::min(want.top(), screen.bottom() - want.height())));
            // A window whose lists fill after it is placed grows by a few pixels.
            const QPoint d = x->frameGeometry().topLeft() - want.topLeft();
            return std::abs(d.x()) <= 16 && std::abs(d.y()) <= 16;
        };
        w.trigger(u"EPI3"_s);
        QWidget *term = w.findChild<QWidget *>(u"TForm68"_s);
        QVERIFY(term && term->isWindow() && term->isVisible());
        QVERIFY2(centredOver(term, &w), qPrintable(u"%1,%2 %3x%4 over %5,%6 %7x%8"_s.arg(term->x()).arg(term->y())
                                                       .arg(term->width()).arg(term->height()).arg(w.x()).arg(w.y())
                                                       .arg(w.width()).arg(w.height())));
        // Closed before the second half, which looks for any visible TForm68 and would otherwise
        // find this one.
        term->close();
        QCoreApplication::processEvents();

        w.trigger(u"Devoluesdeitens1"_s);
        QWidget *returns = w.findChild<QWidget *>(u"Tdevolucao"_s);
        QVERIFY(returns && returns->isWindow());
        auto *emitir = returns->findChild<QPushButton *>(u"btEmitirTermo"_s);
        QVERIFY(emitir && emitir->isEnabled());
        bool seen = false, centred = false;
        QString at;
        // Queued before the click because click() may not return until the term window is closed.
        // The lambda runs in the event loop the click starts; if none ran, seen would still be
        // false at the check below.
        QTimer::singleShot(0, &w, [&] {
            // Looked for among all top-level widgets, since this time the window need not be a
            // child of the main window.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == u"TForm68"_s && top->isVisible()) {
                    seen = true;
                    centred = centredOver(top, returns);
                    at = u"%1,%2 over %3,%4"_s.arg(top->x()).arg(top->y()).arg(returns->x()).arg(returns->y());
                    // Measured first and closed last: the closing is what lets the waiting click()
                    // return.
                    top->close();
                }
        });
        emitir->click();
        QVERIFY(seen);
        QVERIFY2(centred, qPrintable(at));
        returns->close();
    }

    void cleanupTestCase()
    {
        // The database is released here, after the last slot that uses it, and not left to the
        // destructor.
        m_widthsDb.reset();
        // Takes back the pointer to m_clock set in initTestCase(), which would dangle once this
        // object is destroyed.
        Clock::install(nullptr);
    }

private:
    // The moment every window sees as now. The seeded alert's 11 days are counted from this date.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(10, 30))};
    // Null until the first slot needs it, then shared by the slots that open windows by name from
    // m_widthsRegistry.
    std::unique_ptr<test::TestDatabase> m_widthsDb;
    // Filled together with m_widthsDb and only then; before that it holds no windows.
    WindowRegistry m_widthsRegistry;
};

// Builds a QApplication around the test object, which the widgets need. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
