/*
 * Gives table views a common look and sizes their columns by measured text. The entry point apply
 * puts in a custom header, a date delegate and a sizer object that lives as a named child of the
 * view; refit and widenToFit find the sizer again by that name. The sizer listens to model,
 * header, font and viewport events. A fit pass measures captions and sample rows, and a stretch
 * pass then hands out the spare viewport width. Measuring goes through the same delegates that
 * draw the cells, so delegates should be set before a fit or be followed by a refit.
 */
#include "platform/Days.h"
#include "data/view/GridLook.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

namespace tav::grid {
namespace {

const QString kSizerName = QStringLiteral("tavGridSizer");

// Dates as the program writes them, whatever the locale of the machine.
class DateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only real QDate and QDateTime values are rewritten; a date that arrives as text goes to the
    // base class unchanged. cutCellText calls this too, so tooltips match the cells.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::QDate)
            return shownDate(value.toDate());
        if (value.typeId() == QMetaType::QDateTime)
            return shownDateTime(value.toDateTime());
        return QStyledItemDelegate::displayText(value, locale);
    }
};

// Numbers with the program's separators, whatever the machine's locale.
class NumberDelegate : public DateDelegate {
public:
    NumberDelegate(int decimals, QObject *parent) : DateDelegate(parent), m_decimals(decimals) {}
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        bool ok = false;
        double v = 0;
        // Types outside these cases leave ok false, as does text that does not parse, and the
        // value then falls through to the date delegate's display.
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            v = value.toDouble(&ok);
            break;
        case QMetaType::QString: // a DECIMAL column as the driver gives it
            // Parsed in the C locale, so "1293.00" reads the same whatever decimal comma the
            // machine uses.
            v = QLocale::c().toDouble(value.toString().trimmed(), &ok);
            break;
        default:
            break;
        }
        if (!ok)
            return DateDelegate::displayText(value, locale);
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::DefaultNumberOptions); // C omits the thousands otherwise
        QString text = l.toString(v, 'f', m_decimals);
        // Rounding can leave a minus on zero: -0.004 with two decimals becomes "-0.00" and is
        // shown as "0.00", while "-1.50" keeps its sign because the rest is not zero.
        if (text.startsWith(QLatin1Char('-')) && QLocale::c().toDouble(text.mid(1)) == 0)
            text.remove(0, 1);
        return text;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        DateDelegate::initStyleOption(option, index);
        // An alignment supplied by the model wins; right alignment is only the fallback for
        // columns that give none.
        if (!index.data(Qt::TextAlignmentRole).isValid())
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    int m_decimals;
};

// The header of every grid: its captions measured bold (any column may become the
// sorted one) and the sorted column's title bold on the highlight colour.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    // Adds the bold surplus to the base class's size, which already holds margins and any arrow
    // room. With a caption 50 pixels wide plain and 56 bold, the section asks for 6 more; qMax
    // keeps a narrower bold face from shrinking it. Reserving this for every column means sorting
    // another one does not cut its title.
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
        if (!model())
            return s;
        const QString text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        QFont f = sectionFont(logicalIndex);
        const int plain = QFontMetrics(f).horizontalAdvance(text);
        f.setBold(true);
        const int bold = QFontMetrics(f).horizontalAdvance(text);
        s.rwidth() += qMax(0, bold - plain);
        return s;
    }

    void paintSection(QPainter *p, const QRect &rect, int logicalIndex) const override
    {
        // Everything but the sorted section keeps the style's own painting.
        if (!isSortIndicatorShown() || logicalIndex != sortIndicatorSection() || !rect.isValid()) {
            QHeaderView::paintSection(p, rect, logicalIndex);
            return;
        }
        QStyleOptionHeader opt;
        // General header state first, then the section's text, alignment and sort direction on
        // top; the arrow drawn below takes its direction from this option.
        initStyleOption(&opt);
        initStyleOptionForIndex(&opt, logicalIndex);
        opt.rect = rect;
        p->save();
        // The Active group is named explicitly so the highlight keeps its colour when the window
        // loses focus.
        p->fillRect(rect, palette().brush(QPalette::Active, QPalette::Highlight));
        p->setPen(palette().color(QPalette::Mid));
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        QFont f = sectionFont(logicalIndex);
        f.setBold(true);
        p->setFont(f);
        const QColor fg = palette().color(QPalette::Active, QPalette::HighlightedText);
        p->setPen(fg);
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, this);
        // The arrow gets a square no taller than the section. With margin 4, text height 16 and a
        // 24-pixel-high section, the text rectangle loses 4 pixels on the left and 20 on the
        // right, and the arrow sits 4 pixels below the top.
        const int arrow = qMin(rect.height(), QFontMetrics(f).height());
        const QRect textRect = rect.adjusted(margin, 0, -(arrow + margin), 0);
        Qt::Alignment align = opt.textAlignment;
        // A model may give only a horizontal alignment; without a vertical flag drawText would
        // place the title at the top.
        if (!(align & Qt::AlignVertical_Mask))
            align |= Qt::AlignVCenter;
        p->drawText(textRect, int(align), opt.text);
        QStyleOptionHeader a = opt;
        a.rect = QRect(rect.right() - arrow - margin / 2, rect.top() + (rect.height() - arrow) / 2, arrow, arrow);
        // Styles differ in the palette role they use for the arrow, so all the likely ones get the
        // highlighted text colour to keep it visible on the highlight.
        for (QPalette::ColorRole r : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText, QPalette::Light,
                                      QPalette::Dark, QPalette::Shadow})
            a.palette.setColor(r, fg);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &a, p, this);
        p->restore();
    }

private:
    // The model's FontRole comes first, then the header's font. Measuring and painting both use
    // this, so the reserved width matches the drawn title.
    QFont sectionFont(int logicalIndex) const
    {
        const QVariant v = model() ? model()->headerData(logicalIndex, orientation(), Qt::FontRole) : QVariant();
        return v.canConvert<QFont>() ? qvariant_cast<QFont>(v) : font();
    }
};

// Builds a cell option from outside the view, whose own initViewItemOption is protected. Both fit
// and cutCellText start from it, so a width chosen by one is judged by the same measure in the
// other.
QStyleOptionViewItem viewItemOption(const QAbstractItemView *view)
{
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    // Hover is cleared so that a size hint does not depend on where the mouse is.
    opt.state &= ~QStyle::State_MouseOver;
    opt.font = view->font();
    opt.fontMetrics = QFontMetrics(view->font());
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.decorationAlignment = Qt::AlignCenter;
    opt.decorationPosition = QStyleOptionViewItem::Left;
    const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
    opt.showDecorationSelected = true;
    opt.textElideMode = view->textElideMode();
    return opt;
}

// A table's grid line takes one pixel of the section's width, which must be added to the text's
// needs; other kinds of view add nothing.
int gridLine(const QAbstractItemView *view)
{
    auto *t = qobject_cast<const QTableView *>(view);
    return t && t->showGrid() ? 1 : 0;
}

// Matches the padding Qt's common style puts on both sides of item text: a focus margin of 2 gives
// (2 + 1) * 2 = 6 pixels.
int textMargin(const QAbstractItemView *view)
{
    return (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) * 2;
}

// Text counts by its shape alone: "00/00/0000 00:00" matches, "0/00/0000" does not, and no check
// is made that the day exists.
bool looksLikeDate(const QVariant &v)
{
    static const QRegularExpression re(QStringLiteral("^\\s*\\d{2}/\\d{2}/\\d{4}\\b"));
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return true;
    return v.typeId() == QMetaType::QString && re.match(v.toString()).hasMatch();
}

// Holds the column widths of one view and dies with it as its child. For each logical column it
// keeps the capped width (m_fitted) and the uncapped one (m_whole). fit fills both, while stretch
// only redistributes from them, so it can run on every viewport resize without measuring cells
// again.
class GridSizer : public QObject {
public:
    GridSizer(QTableView *view, const Options &o) : QObject(view), m_view(view), m_opt(o)
    {
        setObjectName(kSizerName);
        QHeaderView *h = view->horizontalHeader();
        // A resize that arrives while m_applying is false is taken as the user's and takes the
        // column out of later fits. The signal does not tell who caused it, so a resizeSection
        // call from window code counts as well.
        connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int) {
            if (!m_applying)
                m_userSized.insert(logical);
        });
        connect(h, &QHeaderView::sortIndicatorChanged, this, [this] { schedule(); });
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this); // a skin polishing the view changes its font
        watchModel();
    }

    // The view has no signal for a replaced model, so refit and widenToFit call this before
    // fitting. The same model or a null one changes nothing; a new one drops the old connections
    // first. Changes to cell values (dataChanged) are not followed; they wait for the next fit.
    void watchModel()
    {
        QAbstractItemModel *m = m_view->model();
        if (!m || m == m_model)
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = m;
        connect(m, &QAbstractItemModel::modelReset, this, [this] { schedule(); });
        connect(m, &QAbstractItemModel::layoutChanged, this, [this] { schedule(); });
        connect(m, &QAbstractItemModel::rowsInserted, this, [this] { schedule(); });
        connect(m, &QAbstractItemModel::columnsInserted, this, [this] { schedule(); });
        connect(m, &QAbstractItemModel::headerDataChanged, this, [this] { schedule(); });
    }

    // Folds a burst of signals into one fit on the next turn of the event loop: a reset followed
    // by a layout change measures once. Passing this as context cancels the call if the sizer is
    // deleted first.
    void schedule()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            fit();
        });
    }

    void fit()
    {
        QAbstractItemModel *m = m_view->model();
        if (!m)
            return;
        // Must stay set until stretch is done, or the sizer's own resizes would be recorded as the
        // user's.
        m_applying = true;
        QHeaderView *h = m_view->horizontalHeader();
        const int rows = qMin(m->rowCount(m_view->rootIndex()), m_opt.sampleRows);
        const QStyleOptionViewItem base = viewItemOption(m_view);
        // With an average character of 7 pixels, 48 characters and a margin of 6, the cap is 342
        // pixels, or 171 for the stretch column.
        const int cap = m_view->fontMetrics().averageCharWidth() * m_opt.maxTypicalChars + textMargin(m_view);
        const int line = gridLine(m_view);
        const int date = dateWidth(m_view);
        for (int c = 0; c < m->columnCount(m_view->rootIndex()); ++c) {
            // Skipped columns get no new measurement; stretch then counts visible ones at their
            // present size unless they are its stretch column.
            if (h->isSectionHidden(c) || m_opt.fixedColumns.contains(c) || m_userSized.contains(c))
                continue;
            int content = 0;
            bool isDate = false;
            for (int r = 0; r < rows; ++r) {
                const QModelIndex idx = m->index(r, c, m_view->rootIndex());
                QStyleOptionViewItem opt = base;
                // The delegate's hint covers the text as drawn, including number formatting, and
                // any icon.
                if (QAbstractItemDelegate *d = m_view->itemDelegateForIndex(idx))
                    content = qMax(content, d->sizeHint(opt, idx).width());
                isDate = isDate || looksLikeDate(idx.data(Qt::DisplayRole));
            }
            // The stretch column gets the width left anyway; its floor stays modest so the
            // other columns are seen whole.
            const int limit = c == m_opt.stretchColumn ? cap / 2 : cap;
            // The cap limits only the content; the caption's hint is a floor it cannot undercut.
            // Content 400 plus 1 for the grid line, cap 342 and caption 80 give a fitted width of
            // 342 and a whole width of 401.
            int w = qMax(h->sectionSizeHint(c), qMin(limit, content + line));
            if (isDate)
                w = qMax(w, date);
            m_fitted[c] = w;
            m_whole[c] = qMax(w, content + line);
            // Stretch and ResizeToContents sections refuse resizeSection. Fixed ones accept it
            // from code, so their mode stays and the user still cannot drag them.
            if (h->sectionResizeMode(c) != QHeaderView::Fixed)
                h->setSectionResizeMode(c, QHeaderView::Interactive);
            h->resizeSection(c, w);
        }
        stretch();
        m_applying = false;
    }

    // The viewport width the columns need to show their measured texts whole.
    int fittedWidth() const
    {
        // Relies on an earlier fit for its widths. Columns the user sized, or that were never
        // fitted, count at their present size.
        QHeaderView *h = m_view->horizontalHeader();
        int w = 0;
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c))
                w += m_whole.contains(c) && !m_userSized.contains(c) ? m_whole.value(c) : h->sectionSize(c);
        return w;
    }

    // The width the fitted columns leave goes first to the columns whose long texts were
    // cut at the typical width, then to the stretch column.
    void stretch()
    {
        // The stretch column takes part only if it exists, is visible and the user has not resized
        // it; otherwise spare width left after the cut columns stays empty.
        const int s = m_opt.stretchColumn;
        QHeaderView *h = m_view->horizontalHeader();
        const bool stretching = s >= 0 && s < h->count() && !h->isSectionHidden(s) && !m_userSized.contains(s);
        // A window asking for the last section to stretch would give the text column's
        // width to whatever column comes last.
        if (stretching && h->stretchLastSection())
            h->setStretchLastSection(false);
        // True for the visible columns this object may still resize.
        auto ours = [&](int c) { return m_fitted.contains(c) && !m_userSized.contains(c) && !h->isSectionHidden(c); };
        // Starts from the fitted widths, not the present ones, so growth from an earlier pass is
        // not counted twice. Viewport 600 less a stretch column of 171 and a column fitted at 342
        // leaves 87.
        int room = m_view->viewport()->width();
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c))
                room -= stretching && c == s ? m_fitted.value(s, h->sectionSizeHint(s))
                        : ours(c)            ? m_fitted.value(c)
                                             : h->sectionSize(c);
        // fit calls this with the flag already set, a viewport resize with it clear; putting the
        // old value back suits both.
        const bool was = m_applying;
        m_applying = true;
        for (int c = 0; c < h->count(); ++c) {
            if (c == s || !ours(c))
                continue;
            // Columns are served in logical order until room runs out. With 87 left, a column
            // fitted at 342 and whole at 401 takes 59, and the stretch column gets the other 28,
            // ending at 199. A negative room gives nothing.
            const int more = qBound(0, m_whole.value(c) - m_fitted.value(c), qMax(0, room));
            room -= more;
            if (h->sectionSize(c) != m_fitted.value(c) + more)
                h->resizeSection(c, m_fitted.value(c) + more);
        }
        // Without spare room the column still keeps its fitted width, so the table scrolls
        // sideways.
        if (stretching)
            h->resizeSection(s, m_fitted.value(s, h->sectionSizeHint(s)) + qMax(0, room));
        m_applying = was;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view) {
            // The filter runs before the view handles the event, so the fit is deferred until the
            // new font or style is in place.
            if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::Polish)
                schedule();
        } else if (watched == m_view->viewport()) {
            if (event->type() == QEvent::Resize)
                stretch();
            else if (event->type() == QEvent::ToolTip) {
                auto *he = static_cast<QHelpEvent *>(event);
                const QModelIndex idx = m_view->indexAt(he->pos());
                // A tooltip supplied by the model takes precedence and is left to the view's
                // normal handling.
                if (idx.isValid() && idx.data(Qt::ToolTipRole).toString().isEmpty()) {
                    const QString text = cutCellText(m_view, idx);
                    if (!text.isEmpty()) {
                        // The cell's rectangle makes the tip vanish once the mouse leaves the
                        // cell; returning true stops the view from handling the event as well.
                        QToolTip::showText(he->globalPos(), text, m_view->viewport(), m_view->visualRect(idx));
                        return true;
                    }
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView *m_view;
    Options m_opt;
    QPointer<QAbstractItemModel> m_model;
    // Logical indexes, so the record survives a column being moved.
    QSet<int> m_userSized;
    QHash<int, int> m_fitted;
    QHash<int, int> m_whole; // fitted to the longest text measured
    bool m_applying = false;
    bool m_pending = false;
};

// The program's header in place of the view's own, keeping what was set on it.
void installHeader(QTableView *view)
{
    QHeaderView *old = view->horizontalHeader();
    // GridHeader has no Q_OBJECT, so qobject_cast could not tell it apart. Stopping here keeps the
    // header, and the connections made to it, when apply runs again.
    if (dynamic_cast<GridHeader *>(old))
        return;
    auto *h = new GridHeader(view);
    h->setSectionsClickable(old->sectionsClickable());
    // Only the sorted title stands out: a selected row would light every caption.
    h->setHighlightSections(false);
    h->setStretchLastSection(old->stretchLastSection());
    h->setDefaultAlignment(old->defaultAlignment());
    h->setMinimumSectionSize(old->minimumSectionSize());
    // All state is read before setHorizontalHeader, because the view deletes its old header there.
    const bool indicator = old->isSortIndicatorShown();
    const bool visible = !old->isHidden();
    const int sorted = old->sortIndicatorSection();
    const Qt::SortOrder order = old->sortIndicatorOrder();
    QList<int> hidden;
    for (int i = 0; i < old->count(); ++i)
        if (old->isSectionHidden(i))
            hidden << i;
    const bool sorting = view->isSortingEnabled();
    view->setHorizontalHeader(h);
    h->setSortIndicatorShown(indicator); // set after: the view resets it on a new header
    h->setVisible(visible);
    for (int i : hidden)
        h->setSectionHidden(i, true);
    // The section and order must be in place before sorting is enabled, since
    // setSortingEnabled(true) sorts at once by what the header indicates.
    h->setSortIndicator(sorted, order);
    if (sorting)
        view->setSortingEnabled(true);
}

// Keeps a small button as wide as its caption needs under the style in force.
class CaptionWidth : public QObject {
public:
    explicit CaptionWidth(QPushButton *b) : QObject(b), m_button(b)
    {
        b->installEventFilter(this);
        fit();
    }
    void fit()
    {
        // The style turns the caption's size into a full button size, and only the width is fixed;
        // the height stays with the layout. Mnemonic ampersands are removed as they take no room
        // on screen.
        QStyleOptionButton opt;
        opt.initFrom(m_button);
        // No text in the option: some styles give any captioned button a wide minimum.
        const QFontMetrics fm(m_button->font());
        const QSize contents(fm.horizontalAdvance(m_button->text().remove(QLatin1Char('&'))), fm.height());
        const QSize s = m_button->style()->sizeFromContents(QStyle::CT_PushButton, &opt, contents, m_button);
        m_button->setFixedWidth(s.width());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button
            && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::Polish))
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton *m_button;
};

} // namespace

// The helper becomes a child of the button and is deleted with it, so the caller keeps nothing.
void fitSmallButton(QPushButton *button)
{
    if (button)
        new CaptionWidth(button);
}

QVariant shortTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().toString(QStringLiteral("HH:mm"));
    // Text must match the whole pattern: "08:00:00" becomes "08:00", while "25:00:00" is no valid
    // time and is returned untouched.
    if (value.typeId() == QMetaType::QString) {
        const QTime t = QTime::fromString(value.toString(), QStringLiteral("HH:mm:ss"));
        if (t.isValid())
            return t.toString(QStringLiteral("HH:mm"));
    }
    return value;
}

void apply(QTableView *view, const Options &options)
{
    if (!view)
        return;
    // Comes first because the steps below, the sizer's connections included, must work on the
    // final header.
    installHeader(view);
    QHeaderView *h = view->horizontalHeader();
    if (options.stretchColumn >= 0)
        h->setStretchLastSection(false);
    // The meta-object comparison is exact, so a delegate class with its own Q_OBJECT is kept.
    if (view->itemDelegate() && view->itemDelegate()->metaObject() == &QStyledItemDelegate::staticMetaObject)
        view->setItemDelegate(new DateDelegate(view));
    if (options.rowHeight > 0) {
        QHeaderView *v = view->verticalHeader();
        // Lets rows go below the style's minimum: with a minimum of 24, a row height of 18 lowers
        // it to 18 and one of 30 leaves it.
        v->setMinimumSectionSize(qMin(v->minimumSectionSize(), options.rowHeight));
        v->setSectionResizeMode(QHeaderView::Fixed);
        v->setDefaultSectionSize(options.rowHeight);
    }
    // A repeated apply replaces the sizer, so new options take effect and widths remembered as the
    // user's are forgotten. Deleting a null result is harmless.
    delete view->findChild<QObject *>(kSizerName, Qt::FindDirectChildrenOnly);
    auto *sizer = new GridSizer(view, options);
    sizer->fit();
}

void refit(QTableView *view)
{
    // Only apply makes a child of that name.
    if (auto *s = static_cast<GridSizer *>(view ? view->findChild<QObject *>(kSizerName, Qt::FindDirectChildrenOnly)
                                                 : nullptr)) {
        // Picks up a model set since the last fit, so later changes in it are followed too.
        s->watchModel();
        s->fit();
    }
}

QString cutCellText(const QAbstractItemView *view, const QModelIndex &index)
{
    if (!view || !index.isValid())
        return QString();
    QAbstractItemDelegate *d = view->itemDelegateForIndex(index);
    if (!d)
        return QString();
    const QVariant value = index.data(Qt::DisplayRole);
    auto *sd = qobject_cast<QStyledItemDelegate *>(d);
    // A styled delegate gives the text as formatted on screen; for other delegates the plain value
    // has to do.
    const QString text = sd ? sd->displayText(value, view->locale()) : value.toString();
    if (text.isEmpty())
        return QString();
    QStyleOptionViewItem opt = viewItemOption(view);
    const QRect rect = view->visualRect(index);
    opt.rect = rect;
    // A cell needing 210 pixels in a 150-pixel column returns its text; one that fits returns an
    // empty string.
    return d->sizeHint(opt, index).width() > rect.width() ? text : QString();
}

void numberColumns(QTableView *view, const QList<int> &columns, int decimals)
{
    if (!view)
        return;
    // One delegate serves all the columns. The view does not take ownership when it is set, so the
    // parent given here is what frees it.
    auto *d = new NumberDelegate(decimals, view);
    for (int c : columns)
        view->setItemDelegateForColumn(c, d);
    // Formatted numbers can be wider than the raw values. Before apply has run there is no sizer
    // and this does nothing; apply's own fit then measures with these delegates.
    refit(view);
}

void widenToFit(QWidget *window, QTableView *view)
{
    auto *s = static_cast<GridSizer *>(view ? view->findChild<QObject *>(kSizerName, Qt::FindDirectChildrenOnly) : nullptr);
    // A maximized or full-screen window already has its size, and without a sizer there are no
    // fitted widths to go by.
    if (!window || !s || window->isMaximized() || window->isFullScreen())
        return;
    // A window not shown yet has not placed its widgets: the grid's width is not known.
    if (window->layout())
        window->layout()->activate();
    s->watchModel();
    s->fit();
    int need = s->fittedWidth() + 2 * view->frameWidth();
    // isHidden rather than isVisible, which would be false for every child until the window shows.
    if (!view->verticalHeader()->isHidden())
        need += view->verticalHeader()->sizeHint().width();
    // Room for the vertical scroll bar is counted whether or not it shows, so its appearance does
    // not cut the last column.
    need += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // The view's own width: its viewport is placed only once it shows.
    const int extra = need - view->width();
    if (extra <= 0)
        return;
    QScreen *screen = window->screen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    const int frame = window->frameGeometry().width() - window->width();
    int width = window->width() + extra;
    // The window's borders must fit on the screen too: a width of 800 plus 300 extra, with 1024
    // free and a 16-pixel frame, ends at 1008.
    if (free.isValid())
        width = qMin(width, free.width() - qMax(0, frame));
    // The screen limit can leave less than the present width; the window is never narrowed here.
    if (width <= window->width())
        return;
    window->resize(width, window->height());
    if (free.isValid() && window->isWindow()) {
        QRect g = window->frameGeometry();
        // Shifts left by the overhang, but not past the free area's left edge: with the frame's
        // right at 1100, the free right at 1023 and x at 100, the window moves to 23.
        if (g.right() > free.right())
            window->move(qMax(free.left(), window->x() - (g.right() - free.right())), window->y());
    }
}

// fit uses this as the floor for date columns, even where the caption and the sampled texts are
// narrower. Text of 70 pixels, margin 6 and a grid line give 77.
int dateWidth(const QAbstractItemView *view)
{
    return QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("00/00/0000")) + textMargin(view)
        + gridLine(view);
}

} // namespace tav::grid
