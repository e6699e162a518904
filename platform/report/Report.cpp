/*
 * Fills in a report's description by appending cells, columns, totals and sections in call order.
 * The chained calls return the object they were made on, while addSection returns the new section
 * to be filled next. No rows are read here.
 */
#include "platform/report/Report.h"

#include <algorithm>

namespace tav::report {

QVariant Record::value(const QString &field) const
{
    // An unknown field name gives an invalid QVariant, just as an out-of-range position does.
    const auto it = m_index->constFind(field);
    return it == m_index->cend() ? QVariant() : at(it.value());
}

PageBand &PageBand::text(const QString &caption, const QString &field, double x, double w, int line, Format f,
                         Style st)
{
    Cell c;
    c.caption = caption;
    c.field = field;
    c.xMm = x;
    c.widthMm = w;
    c.line = line;
    c.format = f;
    c.style = st;
    cells.push_back(std::move(c));
    return *this;
}

Section &Section::column(const QString &heading, double x, double w, Align a, int line)
{
    columns.push_back(Column{heading, x, w, a, line});
    return *this;
}

Section &Section::cell(const QString &f, double x, double w, Align a, Format fmt, int line)
{
    Cell c;
    c.field = f;
    c.xMm = x;
    c.widthMm = w;
    c.align = a;
    c.format = fmt;
    c.line = line;
    c.csvName = f;
    cells.push_back(std::move(c));
    return *this;
}

Section &Section::field(const QString &heading, const QString &f, double x, double w, Align a, Format fmt)
{
    column(heading, x, w, a, 0);
    cell(f, x, w, a, fmt, 0);
    // Replaces the field name cell() has just stored, so it must follow that call.
    cells.back().csvName = heading;
    return *this;
}

Section &Section::total(const QString &f, Total::Op op, double x, double w, const QString &label, Format fmt)
{
    Total t;
    t.field = f;
    t.op = op;
    t.xMm = x;
    t.widthMm = w;
    t.label = label;
    // A count ignores fmt, whose default is Decimal2.
    t.format = op == Total::Count ? Format::Integer : fmt;
    totals.push_back(std::move(t));
    return *this;
}

int Section::detailLines() const
{
    int n = 1;
    for (const Cell &c : cells)
        n = std::max(n, c.line + c.lines);
    return n;
}

int Section::headingLines() const
{
    int n = 0;
    for (const Column &c : columns)
        n = std::max(n, c.line + 1);
    return n;
}

Section &Report::addSection(std::shared_ptr<RowSource> rows)
{
    Section s;
    s.rows = std::move(rows);
    sections.push_back(std::move(s));
    // Refers into the vector, so another addSection may reallocate and invalidate it.
    return sections.back();
}

} // namespace tav::report
