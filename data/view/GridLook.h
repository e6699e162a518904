#pragma once
// How every grid of the program reads. A window calls grid::apply once per grid,
// right after setModel() and before it hides, moves or connects header sections
// (apply puts the program's own header on the view):
//
//     m_grid->setModel(m_model);
//     grid::apply(m_grid, {.stretchColumn = kNome});
//     m_grid->setColumnHidden(kVencido, true);
//
// From then on, each time the model resets, sorts or gets rows:
//  - every column is as wide as the wider of its caption (measured bold, with room
//    for the sort arrow when the header shows one) and its typical content (the
//    first rows' texts as the delegate draws them; a date column always fits
//    "00/00/0000"; numbers are measured as shown, decimals included);
//  - the stretch column (the window's main text column) also takes the width the
//    others leave; it never gets narrower than its fitted width, so a narrow
//    window scrolls instead of cutting;
//  - a cell whose text does not fit shows its whole text as a tooltip;
//  - the sorted column's title (setSortIndicator) is drawn bold on the highlight
//    colour, besides the arrow.
// A column the user resizes by hand keeps the user's width; a column the window
// sizes itself (a tick column, a fixed picture) goes in Options::fixedColumns, the
// rule leaves it alone. QDate and QDateTime values are shown dd/mm/yyyy (hh:mm)
// unless the window set its own delegate. The test that opens every registered
// window fails on a cut header, button caption or date, naming window and widget.
#include <QList>
#include <QString>

class QAbstractItemView;
class QModelIndex;
class QPushButton;
class QTableView;
class QWidget;

namespace tav::grid {

struct Options {
    int stretchColumn = -1; // logical column that takes the width left; -1: none
    int rowHeight = 0;      // fixed row height in pixels; 0: the font's
    int sampleRows = 60;    // rows measured for the typical content
    int maxTypicalChars = 48; // a long text beyond this many average characters is left to the tooltip
    QList<int> fixedColumns = {}; // columns the window sizes itself
};

void apply(QTableView *view, const Options &options = {});

// Sizes the columns again now (apply does it by itself after model changes).
void refit(QTableView *view);

// The cell's whole text when the view draws it cut, else an empty string.
QString cutCellText(const QAbstractItemView *view, const QModelIndex &index);

// A time of day as the grids show it, "HH:mm": from a QTime or from the time text the
// driver gives for a TIME column ("08:00:00"); any other value as it stands.
QVariant shortTime(const QVariant &value);

// Quantities and money in these columns read as everywhere in the program: the given
// decimals, "." decimal and "," thousands ("1,293.00", "45.90"), right-aligned; the
// model keeps its numbers. A cell that holds no number shows as it stands.
void numberColumns(QTableView *view, const QList<int> &columns, int decimals = 2);

// Widens a window (not beyond its screen's free area) so that the grid shows every
// column at its fitted width without scrolling sideways; call it when the window shows.
void widenToFit(QWidget *window, QTableView *view);

// The width a date column needs for "00/00/0000" in the view's font and delegate margins.
int dateWidth(const QAbstractItemView *view);

// A small button beside a field ("..." of a picker) keeps its whole caption under
// any skin: its width follows the caption and the style's padding.
void fitSmallButton(QPushButton *button);

} // namespace tav::grid
