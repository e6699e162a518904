#include "registries/labels/LabelSheet.h"

#include "platform/barcode/Barcode.h"

#include <QPainter>
#include <algorithm>
#include <memory>

namespace tav::labels {

namespace {

struct Grid {
    int columns = 1;
    double cellWidthMm = 0;
    double spacingMm = 0;
    double rowHeightMm = 0;
};

// A band per row of cells; the renderer starts a page when the next row does not fit.
template <typename T, typename Draw>
void addRows(report::Report &r, const Grid &grid, std::shared_ptr<const QVector<T>> items, Draw draw)
{
    for (int first = 0; first < items->size(); first += grid.columns) {
        report::Band b;
        b.heightMm = grid.rowHeightMm;
        b.spaceAfterMm = 0;
        b.paint = [items, first, grid, draw](const report::BandContext &ctx) {
            const int last = std::min<int>(first + grid.columns, items->size());
            for (int i = first; i < last; ++i) {
                const double x = (i - first) * (grid.cellWidthMm + grid.spacingMm);
                ctx.painter->save();
                ctx.painter->translate(ctx.rect.left() + x * ctx.pxPerMm, ctx.rect.top());
                // From here on one unit is one design pixel.
                const double s = ctx.pxPerMm * 0.264583333;
                ctx.painter->scale(s, s);
                draw(*ctx.painter, items->at(i));
                ctx.painter->restore();
            }
        };
        r.summaryBands.push_back(std::move(b));
    }
}

report::Report sheet(const Geometry &g, double rightMm, double bottomMm, const QString &name)
{
    report::Report r;
    r.name = name;
    r.paperSizeMm = QSizeF(g.pWidht, g.pHeight);
    r.marginsMm = QMarginsF(g.pLeft, g.pTop, rightMm, bottomMm);
    r.header.show = false;
    r.closingLine = false;
    return r;
}

Grid gridOf(const Geometry &g, double rightMm)
{
    Grid grid;
    grid.columns = std::max(1, g.colCount);
    grid.spacingMm = pixelsToMm(mmParaPixel(g.colSpacing));
    grid.rowHeightMm = pixelsToMm(mmParaPixel(g.height + g.linSpacing));
    const double usable = g.pWidht - g.pLeft - rightMm - (grid.columns - 1) * grid.spacingMm;
    grid.cellWidthMm = std::max(1.0, usable / grid.columns);
    return grid;
}

// Sizes in design pixels: the painter is already scaled to them.
QFont arial(int px)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    return f;
}

// Width of t in design pixels, measured unhinted (a large size, scaled back): the
// painter scales the design to the paper, so a hinted small size would mislead.
double designWidth(const QString &t, int px)
{
    QFont f = arial(px * 16);
    f.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(f).horizontalAdvance(t) / 16;
}

// t in one line when it fits width, else in two: the words that fit, then the rest
// (cut with "…" when even that is too long).
QStringList nameLines(const QString &t, int px, double width)
{
    if (designWidth(t, px) <= width)
        return {t};
    const QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first;
    int i = 0;
    for (; i < words.size(); ++i) {
        const QString next = first.isEmpty() ? words.at(i) : first + QLatin1Char(' ') + words.at(i);
        if (!first.isEmpty() && designWidth(next, px) > width)
            break;
        first = next;
    }
    QString rest = words.mid(i).join(QLatin1Char(' '));
    while (!rest.isEmpty() && designWidth(rest + QStringLiteral("…"), px) > width)
        rest.chop(1);
    if (i < words.size() && rest != words.mid(i).join(QLatin1Char(' ')))
        rest = rest.trimmed() + QStringLiteral("…");
    while (designWidth(first, px) > width && first.size() > 1) // one word longer than the line
        first.chop(1);
    return rest.isEmpty() ? QStringList{first} : QStringList{first, rest};
}

// Bars in the box, 1 mm clear on either side, the text under them in its own font.
void drawBarcode(QPainter &p, const QString &text, const QRectF &box, bool showText, int textPx)
{
    barcode::Barcode bc;
    if (!bc.encode(barcode::Symbology::Code128C, text))
        return;
    const double margin = 1.0 / 0.264583333;
    const QRectF inner = box.adjusted(margin, 0, -margin, 0);
    if (!showText) {
        bc.draw(p, inner, false);
        return;
    }
    const double textH = textPx * 1.3;
    bc.draw(p, QRectF(inner.left(), inner.top(), inner.width(), std::max(1.0, inner.height() - textH)), false);
    p.setFont(arial(textPx));
    p.setPen(Qt::black);
    p.drawText(QRectF(box.left(), box.bottom() - textH, box.width(), textH), Qt::AlignHCenter | Qt::AlignVCenter,
               bc.humanText());
}
} // namespace

report::Report labelSheet(const Geometry &g, const QVector<Label> &labels)
{
    // The label sheet keeps the paper's right edge: only top and left are margins.
    report::Report r = sheet(g, 0, 0, QStringLiteral("Etiquetas"));
    const Grid grid = gridOf(g, 0);
    const double barW = labelBarcodeWidth(g);
    const double barH = std::max(8, mmParaPixel(g.height) - 20);
    const bool name = g.showName();
    const bool code = g.showCode();
    addRows(r, grid, std::make_shared<const QVector<Label>>(labels), [=](QPainter &p, const Label &l) {
        if (name) {
            p.setFont(arial(7));
            p.setPen(Qt::black);
            const QStringList lines = nameLines(l.nome, 7, 150);
            if (lines.size() == 1) // fits: where the design has it
                p.drawText(QRectF(3, 6, 150, 10), Qt::AlignLeft | Qt::AlignVCenter, l.nome);
            else // two lines above the bars instead of running into the next label
                for (int i = 0; i < lines.size(); ++i)
                    p.drawText(QRectF(3, 2 + i * 8.6, 150, 8.6), Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
        }
        // The design's 148 × 48 box, resized to the computed width and height, centred on it.
        const QRectF design(5, 20, 148, 48);
        const QRectF box(design.center().x() - barW / 2, 20, barW, barH);
        drawBarcode(p, l.codigo, box, code, 9);
    });
    return r;
}

report::Report tagSheet(const Geometry &g, const QVector<Tag> &tags)
{
    report::Report r = sheet(g, g.pRight, g.pBottom, QStringLiteral("Etiquetas patrimonio"));
    const Grid grid = gridOf(g, g.pRight);
    const bool name = g.showName();
    const bool code = g.showCode();
    addRows(r, grid, std::make_shared<const QVector<Tag>>(tags), [=](QPainter &p, const Tag &t) {
        p.setFont(arial(7));
        p.setPen(Qt::black);
        if (name) {
            const QStringList lines = tagNameLines(t.nome);
            for (int i = 0; i < lines.size(); ++i)
                p.drawText(QRectF(9, 5 + i * 8.6, 140, 8.6), Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
        }
        p.drawText(QRectF(3, 33, 57, 9), Qt::AlignLeft | Qt::AlignVCenter, t.codigo);
        p.drawText(QRectF(64, 33, 88, 9), Qt::AlignLeft | Qt::AlignVCenter, t.patrimonio);
        drawBarcode(p, t.patrimonio, QRectF(16, 44, 129, 32), code, 7);
    });
    return r;
}

} // namespace tav::labels
