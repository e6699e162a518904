#include "platform/report/Renderer.h"

#include "platform/Clock.h"
#include "platform/report/Preview.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <unordered_map>

namespace tav::report {

// ---- kept rows ------------------------------------------------------------------

struct PreparedReport::Spool {
    QStringList fields;
    QHash<QString, int> index;
    QTemporaryFile file;
    qint64 rows = 0;
    QHash<QString, int> subIndex;
    QVector<QVector<Values>> sub; // per record, when the section has a sub-list
};

namespace {

class SpoolReader final : public PreparedReport::Reader {
public:
    SpoolReader(const QString &path, qint64 rows) : m_file(path), m_left(rows)
    {
        if (m_file.open(QIODevice::ReadOnly))
            m_in.setDevice(&m_file);
        else
            m_left = 0;
    }
    bool next(Values &row) override
    {
        if (m_left <= 0)
            return false;
        --m_left;
        m_in >> row;
        return m_in.status() == QDataStream::Ok;
    }

private:
    QFile m_file;
    QDataStream m_in;
    qint64 m_left;
};

} // namespace

PreparedReport::PreparedReport(Report report) : m_report(std::move(report))
{
    m_printedAt = m_report.printedAt.isValid() ? m_report.printedAt : tav::now();
    for (Section &s : m_report.sections) {
        auto spool = std::make_unique<Spool>();
        if (s.rows) {
            spool->fields = s.rows->fields();
            for (int i = 0; i < spool->fields.size(); ++i)
                spool->index.insert(spool->fields.at(i), i);
            if (spool->file.open()) {
                QDataStream out(&spool->file);
                Values row;
                const bool hasSub = s.subList && s.subList->rows;
                while (s.rows->next(row)) {
                    out << row;
                    ++spool->rows;
                    if (hasSub) {
                        QVector<Values> subRows;
                        if (auto src = s.subList->rows(Record(&row, &spool->index))) {
                            if (spool->subIndex.isEmpty()) {
                                const QStringList f = src->fields();
                                for (int i = 0; i < f.size(); ++i)
                                    spool->subIndex.insert(f.at(i), i);
                            }
                            Values sr;
                            while (src->next(sr))
                                subRows.push_back(sr);
                        }
                        spool->sub.push_back(std::move(subRows));
                    }
                }
                spool->file.flush();
            }
            s.rows.reset(); // read once; the spool holds them now
        }
        m_spools.push_back(std::move(spool));
    }
}

PreparedReport::~PreparedReport() = default;

qint64 PreparedReport::rowCount(int section) const
{
    return m_spools.at(section)->rows;
}

const QHash<QString, int> &PreparedReport::fieldIndex(int section) const
{
    return m_spools.at(section)->index;
}

std::unique_ptr<PreparedReport::Reader> PreparedReport::reader(int section) const
{
    const Spool &s = *m_spools.at(section);
    return std::make_unique<SpoolReader>(s.file.fileName(), s.rows);
}

const QVector<Values> &PreparedReport::subRows(int section, qint64 record) const
{
    static const QVector<Values> none;
    const Spool &s = *m_spools.at(section);
    return record >= 0 && record < s.sub.size() ? s.sub.at(record) : none;
}

const QHash<QString, int> &PreparedReport::subFieldIndex(int section) const
{
    return m_spools.at(section)->subIndex;
}

bool PreparedReport::forEachRow(int section, const std::function<bool(const Values &)> &f) const
{
    auto r = reader(section);
    Values row;
    while (r->next(row))
        if (!f(row))
            return false;
    return true;
}

// ---- layout ---------------------------------------------------------------------

namespace {

int alignFlags(Align a)
{
    switch (a) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

QString cellText(const Cell &c, const Record &rec)
{
    const QVariant v = c.value ? c.value(rec) : (c.field.isEmpty() ? QVariant() : rec.value(c.field));
    const QString value = formatValue(v, c.format);
    if (c.caption.isEmpty())
        return value;
    return value.isEmpty() ? c.caption : c.caption + QLatin1Char(' ') + value;
}

QVariant cellRaw(const Cell &c, const Record &rec)
{
    return c.value ? c.value(rec) : (c.field.isEmpty() ? QVariant() : rec.value(c.field));
}

// One pass over the report. Without a painter it only measures.
// The smallest type a figure shrinks to before it is printed over its room.
constexpr double kSmallestPt = 3.5;

class Pass {
public:
    // area: where the page's printable part lies on device (its corner is the origin).
    // device gives the metrics (and turns the pages, unless pageEnd does: the preview
    // puts each page on a picture of its own).
    Pass(const PreparedReport &report, QPaintDevice *device, QPainter *painter, int pageCount,
         const QRectF &area, std::function<void(int)> pageEnd = {})
        : m_prep(report), m_r(report.report()), m_device(device), m_p(painter), m_pageCount(pageCount),
          m_pageEnd(std::move(pageEnd)), m_origin(area.topLeft())
    {
        m_px = device->logicalDpiY() / 25.4;
        m_shapeOnce = m_p && m_p->paintEngine() && m_p->paintEngine()->type() == QPaintEngine::Pdf;
        m_pageW = area.width();
        m_pageH = area.height();
        if (m_p)
            m_p->setWorldTransform(QTransform::fromTranslate(m_origin.x(), m_origin.y()));
    }

    int run()
    {
        measureHeader();
        // The first page's bands show the main list's first record.
        if (!m_r.pageBands.empty() && !m_r.sections.empty()) {
            m_pageIndex = &m_prep.fieldIndex(0);
            Values first;
            if (m_prep.reader(0)->next(first))
                m_pageRow = first;
        }
        startPage();
        for (const Band &b : m_r.titleBands)
            band(b);
        for (int s = 0; s < int(m_r.sections.size()); ++s)
            section(s);
        for (const Band &b : m_r.summaryBands)
            band(b);
        if (m_r.closingLine)
            closing();
        m_segments.push_back(m_page - m_segStart + 1);
        if (m_pageEnd)
            m_pageEnd(m_page);
        return m_page;
    }

    // Pages of each numbering segment, as the measuring pass found them.
    const std::vector<int> &segments() const { return m_segments; }
    void setKnownSegments(std::vector<int> s) { m_known = std::move(s); }
    // Heights of the kept groups, per section, as the measuring pass found them.
    const std::unordered_map<int, std::vector<double>> &keptHeights() const { return m_kept; }
    void setKnownKeptHeights(std::unordered_map<int, std::vector<double>> k) { m_kept = std::move(k); }

private:
    // ---- helpers
    double mm(double v) const { return v * m_px; }

    // Page numbers within the current numbering segment (the whole report unless a
    // group restarts them).
    int localPage() const { return m_page - m_segStart + 1; }
    int localCount() const
    {
        const size_t seg = m_segments.size();
        if (seg < m_known.size())
            return std::max(m_known[seg], localPage());
        return std::max(m_pageCount - m_segStart + 1, localPage());
    }
    void closeSegment(int newStart)
    {
        m_segments.push_back(newStart - m_segStart);
        m_segStart = newStart;
    }

    // A report uses a handful of fonts and asks for one at every text it draws or
    // measures: found by comparing the style's fields, with no key text built.
    // A text of one line, shaped: its glyphs from the layout's origin, its width and height.
    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0, advance = 0, height = 0;
        bool plain = false; // false: drawn by drawText every time
    };

    struct FontEntry {
        QString family;
        double pointSize;
        bool bold, italic;
        QFont font;
        std::optional<QFontMetricsF> metrics;
        std::unordered_map<QString, Shaped> shaped;
    };

    FontEntry &fontEntry(const Style &st)
    {
        const QString &family = st.family.isEmpty() ? m_r.fontFamily : st.family;
        for (FontEntry &e : m_fonts)
            if (e.pointSize == st.pointSize && e.bold == st.bold && e.italic == st.italic && e.family == family)
                return e;
        QFont f(family);
        f.setPointSizeF(st.pointSize);
        f.setBold(st.bold);
        f.setItalic(st.italic);
        m_fonts.push_back(FontEntry{family, st.pointSize, st.bold, st.italic, f, std::nullopt});
        return m_fonts.back();
    }

    const QFont &font(const Style &st) { return fontEntry(st).font; }

    void text(const QRectF &r, int flags, const QString &t, const Style &st, const QColor &color = QColor())
    {
        if (!m_p || t.isEmpty())
            return;
        // Set only when it changes: setting a font gives the painter a fresh copy that
        // looks its glyphs up again at the next text.
        FontEntry &e = fontEntry(st);
        if (!(m_p->font() == e.font))
            m_p->setFont(e.font);
        m_p->setPen(color.isValid() ? color : st.color);
        if (!m_shapeOnce || !drawShaped(r, flags, t, e))
            m_p->drawText(r, flags, t);
    }

    // On a PDF (a file, a printer), a text of one line is shaped once per font and
    // placed where drawText places it: a report repeats most of its texts (dates,
    // codes, names) and shaping them was most of what drawing them cost. False: not
    // such a text, or one drawText clips (it runs out of its box).
    bool drawShaped(const QRectF &r, int flags, const QString &t, FontEntry &e)
    {
        constexpr int lineFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextShowMnemonic | Qt::TextExpandTabs
                                  | Qt::TextJustificationForced | Qt::TextIncludeTrailingSpaces | Qt::AlignJustify;
        if (flags & lineFlags)
            return false;
        auto it = e.shaped.find(t);
        if (it == e.shaped.end()) {
            if (e.shaped.size() > 20000)
                e.shaped.clear();
            Shaped sh;
            sh.plain = !t.isRightToLeft()
                       && std::none_of(t.begin(), t.end(), [](QChar c) {
                              return c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
                                     || c == QChar::LineSeparator || c.unicode() == 0x9c || c.category() == QChar::Other_Format;
                          });
            if (sh.plain) {
                QTextLayout layout(t, e.font, m_device);
                layout.beginLayout();
                QTextLine line = layout.createLine();
                line.setLineWidth(0x01000000);
                layout.endLayout();
                sh.width = line.naturalTextWidth();
                sh.advance = line.horizontalAdvance();
                sh.height = line.height();
                sh.runs = layout.glyphRuns();
            }
            it = e.shaped.emplace(t, std::move(sh)).first;
        }
        const Shaped &sh = it->second;
        if (!sh.plain)
            return false;
        // As drawText: the box checked with the text's width, the line placed by its advance.
        auto offset = [&](double w) {
            return (flags & Qt::AlignRight) ? r.width() - w : (flags & Qt::AlignHCenter) ? (r.width() - w) / 2 : 0.0;
        };
        const double yoff = (flags & Qt::AlignBottom)    ? r.height() - sh.height
                            : (flags & Qt::AlignVCenter) ? (r.height() - sh.height) / 2
                                                         : 0.0;
        if (!(flags & Qt::TextDontClip) && !r.contains(QRectF(r.x() + offset(sh.width), r.y() + yoff, sh.width, sh.height)))
            return false;
        const QPointF at(r.x() + offset(sh.advance), r.y() + yoff);
        for (const QGlyphRun &g : sh.runs)
            m_p->drawGlyphRun(at, g);
        return true;
    }

    // ---- texts that share a band
    // Every text is measured with the font the device really prints (whatever
    // "Arial" resolved to). One that fits its box and touches no other text stays
    // where the layout put it; one that would run over a neighbour gives way: it
    // wraps in the room left beside the neighbour, or goes under it.
    struct Piece {
        QRectF box;                 // where the layout puts it
        int align = Qt::AlignLeft;  // horizontal alignment
        bool top = false;           // from the box's top (wrapped cells), else centred in it
        bool wrap = false;          // wraps in its box (a cell that grows its band)
        bool shrink = false;        // never wraps: a smaller type in the room it has
        QString text;
        Style style;
        QColor color;
        QRectF rect;                // placed: drawn in rect with flags
        int flags = 0;
        QRectF ink;                 // placed: what the text covers
        double left = 0, right = 0; // the room it may take
    };

    const QFontMetricsF &metrics(const Style &st)
    {
        FontEntry &e = fontEntry(st);
        if (!e.metrics)
            e.metrics.emplace(e.font, m_device);
        return *e.metrics;
    }

    // Sure that t fits width without shaping it: a sum of cached character advances
    // (Latin-1 only), with a margin for kerning. False only means "measure it".
    bool surelyFits(const QString &t, const Style &st, double width)
    {
        auto it = m_charWidths.find(&st);
        if (it == m_charWidths.end()) {
            it = m_charWidths.emplace(&st, std::array<float, 256>{}).first;
            it->second.fill(-1);
        }
        std::array<float, 256> &cw = it->second;
        const double limit = width - mm(0.3);
        double sum = 0;
        for (QChar ch : t) {
            const char16_t u = ch.unicode();
            if (u > 255)
                return false;
            if (cw[u] < 0)
                cw[u] = float(metrics(st).horizontalAdvance(ch));
            sum += cw[u];
            if (sum * 1.02 > limit)
                return false;
        }
        return true;
    }

    // Sure that the cell's value fits width without formatting it: dates, times and
    // numbers have a length known from the value; a plain text is checked as it is.
    // False only means "format and measure it".
    bool valueSurelyFits(const Cell &c, int field, const Record &rec, double width)
    {
        if (c.value || !c.caption.isEmpty() || c.field.isEmpty())
            return false;
        const QVariant v = rec.at(field);
        if (v.isNull() || !v.isValid())
            return true;
        const int type = v.typeId();
        const bool date = type == QMetaType::QDate, dateTime = type == QMetaType::QDateTime, time = type == QMetaType::QTime;
        const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
                            || type == QMetaType::UInt || type == QMetaType::ULongLong;
        int chars = -1;
        auto digits = [&v]() {
            const double a = std::fabs(v.toDouble());
            return a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
        };
        switch (c.format) {
        case Format::Text:
            if (type == QMetaType::QString)
                return surelyFits(v.toString(), c.style, width);
            chars = date ? 10 : dateTime ? 16 : time ? 5 : -1;
            break;
        case Format::Date:
            chars = date || dateTime ? 10 : -1;
            break;
        case Format::Time:
            chars = time || dateTime ? 5 : -1;
            break;
        case Format::DateTime:
            chars = dateTime ? 16 : -1;
            break;
        case Format::Integer:
            chars = number && std::isfinite(v.toDouble()) ? digits() + 1 : -1;
            break;
        case Format::Decimal2:
            chars = number && std::isfinite(v.toDouble()) ? digits() + 4 : -1;
            break;
        case Format::Money:
            chars = number && std::isfinite(v.toDouble()) ? digits() + (digits() - 1) / 3 + 4 : -1;
            break;
        case Format::Thousands0:
        case Format::Thousands1:
        case Format::Thousands3:
        case Format::Parens2:
        case Format::Parens3:
        case Format::DollarParens2:
            // sign or parentheses, "$", digits and commas, point and decimals
            chars = number && std::isfinite(v.toDouble()) ? digits() + (digits() - 1) / 3 + 7 : -1;
            break;
        case Format::Percent2:
            chars = number && std::isfinite(v.toDouble()) ? digits() + 7 : -1; // sign, point, decimals, blank, "%" as two figures
            break;
        case Format::ShortDate:
            chars = date || dateTime ? 8 : -1;
            break;
        case Format::HourMinute:
            chars = time || dateTime ? 5 : -1;
            break;
        }
        if (chars < 0 || chars > 40)
            return false;
        auto it = m_figureWidth.find(&c.style);
        if (it == m_figureWidth.end()) {
            double w = 0; // the widest of the characters those values are made of
            for (QChar ch : QStringLiteral("0123456789,.-/: "))
                w = std::max(w, metrics(c.style).horizontalAdvance(ch));
            it = m_figureWidth.emplace(&c.style, w).first;
        }
        return chars * it->second <= width - mm(0.3);
    }

    // Places p in [p.left, p.right]: one line when it fits (or, unrestricted, where
    // the layout put it), else wrapped there.
    void placePiece(Piece &p, bool restricted)
    {
        const QFontMetricsF &fm = metrics(p.style);
        const double room = std::max(1.0, p.right - p.left);
        const double lineH = fm.height();
        const double y0 = p.top ? p.box.top() : p.box.center().y() - lineH / 2;
        const bool oneLine = !p.text.contains(QLatin1Char('\n'));
        const double w = oneLine ? fm.horizontalAdvance(p.text) : 0;
        if (p.shrink && oneLine && !p.wrap && w > room + 0.01 && p.style.pointSize > kSmallestPt) {
            p.style.pointSize = std::max(kSmallestPt, std::floor(p.style.pointSize * room / w * 0.98 * 10) / 10);
            placePiece(p, restricted);
            return;
        }
        if (!p.wrap && oneLine && (w <= room + 0.01 || !restricted || p.shrink)) {
            double x = p.left;
            if (p.align == Qt::AlignRight)
                x = p.right - w;
            else if (p.align == Qt::AlignHCenter)
                x = (p.left + p.right) / 2 - w / 2;
            p.ink = QRectF(x, y0, w, lineH);
            p.rect = QRectF(p.left, p.box.top(), p.right - p.left, p.box.height());
            // Placed beyond its box where there was room: printed whole, not cut at the box.
            p.flags = p.align | (p.top ? Qt::AlignTop : Qt::AlignVCenter) | Qt::TextDontClip;
            return;
        }
        p.flags = p.align | Qt::AlignTop | Qt::TextWordWrap;
        QRectF br = fm.boundingRect(QRectF(p.left, y0, room, 1e9), p.flags, p.text);
        if (br.width() > room + 0.5) { // a word longer than the room
            p.flags = p.align | Qt::AlignTop | Qt::TextWrapAnywhere;
            br = fm.boundingRect(QRectF(p.left, y0, room, 1e9), p.flags, p.text);
        }
        p.rect = QRectF(p.left, y0, room, std::max(br.height(), p.top ? p.box.height() : lineH));
        p.ink = br;
    }

    bool collide(const QRectF &a, const QRectF &b) const
    {
        const QRectF i = a.intersected(b);
        return i.width() > mm(0.05) && i.height() > mm(0.05);
    }

    // Texts of one line closer than this read as one: a figure against the next.
    bool crowd(const QRectF &a, const QRectF &b) const
    {
        const double dy = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
        const double dx = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
        return dy > mm(0.05) && dx < mm(0.4);
    }

    bool overflows(const Piece &p) const
    {
        return p.ink.left() < p.box.left() - mm(0.05) || p.ink.right() > p.box.right() + mm(0.05);
    }

    double longestWord(const Piece &p)
    {
        double w = 0;
        for (const QString &word : p.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            w = std::max(w, metrics(p.style).horizontalAdvance(word));
        return w;
    }

    // Resolves the pieces of a band; returns the bottom of the lowest one.
    double layOut(std::vector<Piece> &ps)
    {
        const int n = int(ps.size());
        for (Piece &p : ps) {
            p.left = p.box.left();
            p.right = p.box.right();
            placePiece(p, p.wrap || p.shrink);
        }
        const double gap = mm(1);
        for (int round = 0; round < 4 * n + 4; ++round) {
            int a = -1, b = -1;
            for (int i = 0; i < n && a < 0; ++i) {
                if (ps[i].text.isEmpty())
                    continue;
                for (int j = i + 1; j < n; ++j)
                    if (!ps[j].text.isEmpty() && (collide(ps[i].ink, ps[j].ink) || crowd(ps[i].ink, ps[j].ink))) {
                        a = i;
                        b = j;
                        break;
                    }
            }
            if (a < 0)
                break;
            // The one that runs out of its box gives way; else the one with the
            // wider box (a loose area beside a text placed to the millimetre).
            const bool oa = overflows(ps[a]), ob = overflows(ps[b]);
            int loser;
            if (oa != ob)
                loser = oa ? a : b;
            else
                loser = ps[a].box.width() > ps[b].box.width() + 0.01 ? a : b;
            Piece &l = ps[loser];
            const Piece &w = ps[loser == a ? b : a];
            // Its side of the other is the side of the end it is aligned on: a long
            // text whose ink ran past the other's middle still belongs where it starts.
            const double anchor = l.align == Qt::AlignRight     ? l.ink.right()
                                  : l.align == Qt::AlignHCenter ? l.ink.center().x()
                                                                : l.ink.left();
            if (anchor >= w.ink.center().x())
                l.left = std::max(l.left, w.ink.right() + gap);
            else
                l.right = std::min(l.right, w.ink.left() - gap);
            bool under = false;
            if (!l.shrink && (l.right - l.left < std::min(l.box.width(), longestWord(l)) || l.right - l.left < mm(2))) {
                // No room beside it: under the other one, in its own box.
                l.box.translate(0, w.ink.bottom() - l.ink.top() + mm(0.3));
                l.left = l.box.left();
                l.right = l.box.right();
                under = true;
            }
            // A figure or a code under its neighbour stays whole: cut over two
            // lines it would read as two.
            placePiece(l, l.shrink || !(under && !l.text.contains(QRegularExpression(QStringLiteral("\\s")))));
        }
        double bottom = 0;
        for (const Piece &p : ps)
            if (!p.text.isEmpty())
                bottom = std::max(bottom, std::max(p.ink.bottom(), p.rect.bottom()));
        return bottom;
    }

    void drawPieces(const std::vector<Piece> &ps, double dy)
    {
        for (const Piece &p : ps)
            text(p.rect.translated(0, dy), p.flags, p.text, p.style, p.color);
    }

    double wrappedHeight(const QString &t, const Style &st, double widthPx)
    {
        if (t.isEmpty())
            return 0;
        QFontMetricsF fm(font(st), m_device);
        return fm.boundingRect(QRectF(0, 0, widthPx, 1e9), Qt::TextWordWrap, t).height();
    }

    void rule(double y, double width = 0.2)
    {
        if (!m_p)
            return;
        QPen pen(Qt::black);
        pen.setWidthF(mm(width));
        m_p->setPen(pen);
        m_p->drawLine(QPointF(0, y), QPointF(m_pageW, y));
    }

    // ---- pages
    void measureHeader()
    {
        const HeaderBlock &h = m_r.header;
        m_boxW = h.codeBox ? mm(62) : 0;
        m_boxH = h.codeBox ? mm(9) : 0;
        const double logoW = h.logoSizeMm.isEmpty() || h.logo.isNull() ? 0 : mm(h.logoSizeMm.width());
        const double logoH = h.logoSizeMm.isEmpty() || h.logo.isNull() ? 0 : mm(h.logoSizeMm.height());
        // Company name, title and filters are centred between the logo and the box.
        m_textLeft = logoW > 0 ? logoW + mm(2) : 0;
        m_textWidth = m_pageW - m_textLeft - (m_boxW > 0 ? m_boxW + mm(2) : 0);
        if (m_textWidth < m_pageW * 0.3) {
            m_textLeft = 0;
            m_textWidth = m_pageW;
        }
        // A long title gets a smaller type before it wraps.
        m_titleStyle = Style::bolded(11);
        while (m_titleStyle.pointSize > 8
               && QFontMetricsF(font(m_titleStyle), m_device).horizontalAdvance(h.title) > m_textWidth)
            m_titleStyle.pointSize -= 0.5;
        // A barcode sits right of the title, inside the text area.
        m_barcodeW = h.barcode.isEmpty() ? 0 : std::min(mm(32), m_textWidth * 0.25);
        m_titleWidth = m_textWidth - (m_barcodeW > 0 ? m_barcodeW + mm(2) : 0);
        m_captionH = h.caption.isEmpty() ? 0 : mm(5);
        while (m_titleStyle.pointSize > 8
               && QFontMetricsF(font(m_titleStyle), m_device).horizontalAdvance(h.title) > m_titleWidth)
            m_titleStyle.pointSize -= 0.5;
        m_titleH = std::max(mm(5), wrappedHeight(h.title, m_titleStyle, m_titleWidth));
        // The company name gets a smaller type before it runs into the logo or the box.
        m_companyStyle = Style();
        m_companyStyle.pointSize = 7;
        while (m_companyStyle.pointSize > 5
               && metrics(m_companyStyle).horizontalAdvance(h.companyName) > m_textWidth)
            m_companyStyle.pointSize -= 0.5;
        // A filter line too long for the text area wraps.
        m_lineHeights.clear();
        Style lineStyle;
        lineStyle.pointSize = 8;
        double linesH = 0;
        for (const QString &l : h.lines) {
            m_lineHeights.push_back(std::max(mm(4), wrappedHeight(l, lineStyle, m_textWidth)));
            linesH += m_lineHeights.back();
        }
        const double textH = std::max(mm(4.5) + m_captionH + m_titleH, m_barcodeW > 0 ? mm(4.5) + mm(12) : 0.0)
                             + linesH;
        m_headerH = h.show ? std::max({logoH, m_boxH, textH}) + mm(2) : 0;
    }


    void drawHeader()
    {
        const HeaderBlock &h = m_r.header;
        if (!h.show || !m_p)
            return;
        if (!h.logo.isNull() && !h.logoSizeMm.isEmpty())
            m_p->drawImage(QRectF(0, 0, mm(h.logoSizeMm.width()), mm(h.logoSizeMm.height())), h.logo);
        text(QRectF(m_textLeft, 0, m_textWidth, mm(4)), Qt::AlignHCenter | Qt::AlignVCenter, h.companyName,
             m_companyStyle);
        const double titleLeft = m_textLeft;
        text(QRectF(titleLeft, mm(4.5), m_titleWidth, m_captionH), Qt::AlignHCenter | Qt::AlignVCenter, h.caption,
             Style::bolded(10));
        text(QRectF(titleLeft, mm(4.5) + m_captionH, m_titleWidth, m_titleH),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, h.title, m_titleStyle);
        if (m_barcodeW > 0) {
            barcode::Barcode bc;
            if (bc.encode(h.barcodeSymbology, h.barcode))
                bc.draw(*m_p, QRectF(m_textLeft + m_textWidth - m_barcodeW, mm(4.5), m_barcodeW, mm(12)), true);
        }
        Style line;
        line.pointSize = 8;
        double y = std::max(mm(4.5) + m_captionH + m_titleH, m_barcodeW > 0 ? mm(16.5) : 0.0);
        for (int i = 0; i < h.lines.size(); ++i) {
            const double lh = m_lineHeights.at(i);
            text(QRectF(m_textLeft, y, m_textWidth, lh),
                 Qt::AlignHCenter | (lh > mm(4) ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter), h.lines.at(i), line);
            y += lh;
        }
        if (h.codeBox) {
            const double x0 = m_pageW - m_boxW;
            const double widths[3] = {mm(26), mm(16), mm(20)};
            const QString captions[3] = {QStringLiteral("CÓDIGO"), QStringLiteral("REVISÃO"), QStringLiteral("FL")};
            const QString values[3] = {h.code, h.revision, QStringLiteral("%1/%2").arg(localPage()).arg(localCount())};
            QPen pen(Qt::black);
            pen.setWidthF(mm(0.25));
            double x = x0;
            Style cap;
            cap.pointSize = 6;
            for (int i = 0; i < 3; ++i) {
                // A long code gets a smaller type inside its box.
                Style val = Style::bolded(8);
                while (val.pointSize > 5 && metrics(val).horizontalAdvance(values[i]) > widths[i] - mm(1))
                    val.pointSize -= 0.5;
                m_p->setPen(pen);
                m_p->setBrush(Qt::NoBrush);
                m_p->drawRect(QRectF(x, 0, widths[i], m_boxH));
                text(QRectF(x, mm(0.3), widths[i], mm(3.2)), Qt::AlignHCenter | Qt::AlignVCenter, captions[i], cap);
                text(QRectF(x, mm(3.5), widths[i], mm(5.5)), (i == 0 ? Qt::AlignHCenter : Qt::AlignHCenter) | Qt::AlignVCenter,
                     values[i], val);
                x += widths[i];
            }
        }
    }

    void startPage()
    {
        if (m_page > 0) {
            if (m_pageEnd)
                m_pageEnd(m_page);
            else if (m_p && m_paged)
                m_paged->newPage();
            if (m_p)
                m_p->setWorldTransform(QTransform::fromTranslate(m_origin.x(), m_origin.y()));
        }
        ++m_page;
        if (m_segmentPending) {
            closeSegment(m_page);
            m_segmentPending = false;
        }
        drawHeader();
        m_y = m_headerH;
        pageBands();
        m_top = m_y;
        if (m_inSection >= 0) {
            const Section &s = m_r.sections.at(m_inSection);
            headings(s);
            // The headings of the groups this page goes on with.
            for (size_t g = 0; g < m_repeat.size() && g < s.groups.size(); ++g) {
                if (m_repeat[g].isEmpty())
                    continue;
                const Group &grp = s.groups[g];
                const double th = groupHeaderHeight(grp, m_repeat[g], mm(s.lineHeightMm));
                text(QRectF(0, m_y + mm(0.5), m_pageW, th),
                     Qt::AlignLeft | (th > mm(s.lineHeightMm) ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter),
                     m_repeat[g], grp.headerStyle);
                m_y += th + mm(0.5);
            }
        }
        m_pageTop = m_y;
    }

    double bottom() const { return m_pageH; }

    // The bands every page prints under its header, from the page's first record.
    void pageBands()
    {
        if (m_r.pageBands.empty())
            return;
        const Values &values = m_pageValues ? *m_pageValues : m_pageRow;
        const Record rec(&values, m_pageIndex ? m_pageIndex : &m_noFields);
        for (const PageBand &b : m_r.pageBands) {
            const double lh = mm(b.lineHeightMm);
            int lines = 0;
            std::vector<Piece> ps;
            for (const Cell &c : b.cells) {
                lines = std::max(lines, c.line + c.lines);
                if (c.kind != Cell::Kind::Text)
                    continue;
                Piece p;
                p.box = QRectF(mm(c.xMm), c.line * lh, mm(c.widthMm), c.lines * lh);
                p.align = alignFlags(c.align);
                p.top = p.wrap = c.wrap;
                p.shrink = c.shrink;
                p.text = cellText(c, rec);
                p.style = c.style;
                p.color = c.color ? c.color(rec) : QColor();
                ps.push_back(std::move(p));
            }
            const double h = std::max({mm(b.heightMm), lines * lh, layOut(ps)});
            if (m_p) {
                if (b.paint) {
                    m_p->save();
                    b.paint(BandContext{m_p, QRectF(0, m_y, m_pageW, h), m_px, m_page, std::max(m_pageCount, m_page)},
                            rec);
                    m_p->restore();
                }
                drawPieces(ps, m_y);
                for (const Cell &c : b.cells)
                    if (c.kind != Cell::Kind::Text)
                        graphic(c, rec, QRectF(mm(c.xMm), m_y + c.line * lh, mm(c.widthMm), c.lines * lh));
            }
            m_y += h + mm(b.spaceAfterMm);
        }
    }

    // An image or barcode cell in r.
    void graphic(const Cell &c, const Record &rec, const QRectF &r)
    {
        if (c.kind == Cell::Kind::Image) {
            const QVariant v = cellRaw(c, rec);
            QImage img = v.typeId() == QMetaType::QImage ? v.value<QImage>() : QImage::fromData(v.toByteArray());
            if (!img.isNull())
                m_p->drawImage(r, img);
        } else if (c.kind == Cell::Kind::Barcode) {
            barcode::Barcode bc;
            if (bc.encode(c.symbology, cellRaw(c, rec).toString())) {
                const double margin = mm(1);
                bc.draw(*m_p, r.adjusted(margin, mm(0.5), -margin, -mm(0.5)), c.barcodeText);
            }
        }
    }

    // A band's height as band() and flowText() advance it.
    double bandHeight(const Band &b)
    {
        if (b.paint || b.html.isEmpty())
            return mm(b.heightMm);
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(m_device);
        doc.setDocumentMargin(0);
        doc.setDefaultFont(font(b.textStyle));
        doc.setHtml(b.html);
        doc.setTextWidth(m_pageW);
        return doc.documentLayout()->documentSize().height() + mm(b.spaceAfterMm);
    }

    // Makes room for h; a new page when it does not fit and the page holds something.
    void ensure(double h)
    {
        if (m_y + h > bottom() + 0.01 && m_y > m_pageTop + 0.01)
            startPage();
    }

    // The headings of a section, placed once (every page repeats them).
    const std::pair<std::vector<Piece>, double> &placedHeadings(const Section &s)
    {
        const int key = int(&s - m_r.sections.data());
        auto it = m_headings.find(key);
        if (it != m_headings.end())
            return it->second;
        std::vector<Piece> ps;
        for (const Column &c : s.columns) {
            Piece p;
            p.box = QRectF(mm(c.xMm), mm(0.75) + c.line * mm(s.lineHeightMm), mm(c.widthMm), mm(s.lineHeightMm));
            p.align = alignFlags(c.align);
            p.text = c.heading;
            p.style = s.headingStyle;
            ps.push_back(p);
        }
        const int n = s.headingLines();
        double h = n ? n * mm(s.lineHeightMm) + mm(1.5) : 0;
        if (n)
            h = std::max(h, layOut(ps) + mm(0.75));
        return m_headings.emplace(key, std::make_pair(std::move(ps), h)).first->second;
    }

    double headingsHeight(const Section &s) { return placedHeadings(s).second; }

    void headings(const Section &s)
    {
        const int n = s.headingLines();
        if (!n)
            return;
        const auto &[pieces, h] = placedHeadings(s);
        rule(m_y + mm(0.2));
        drawPieces(pieces, m_y);
        rule(m_y + h - mm(0.2));
        m_y += h;
    }

    // Rich text over pages: each page takes the lines that fit whole.
    void flowText(const Band &b)
    {
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(m_device);
        doc.setDocumentMargin(0);
        doc.setDefaultFont(font(b.textStyle));
        doc.setHtml(b.html);
        doc.setTextWidth(m_pageW);
        const double docH = doc.documentLayout()->documentSize().height();
        std::vector<double> lineBottoms;
        for (QTextBlock blk = doc.begin(); blk.isValid(); blk = blk.next()) {
            const QTextLayout *l = blk.layout();
            const double top = doc.documentLayout()->blockBoundingRect(blk).top();
            for (int i = 0; l && i < l->lineCount(); ++i) {
                const QTextLine line = l->lineAt(i);
                lineBottoms.push_back(top + line.y() + line.height());
            }
        }
        std::sort(lineBottoms.begin(), lineBottoms.end());
        double pos = 0;
        while (pos < docH - 0.5) {
            const double avail = bottom() - m_y;
            double end = pos;
            for (double lb : lineBottoms)
                if (lb <= pos + avail + 0.01 && lb > end)
                    end = lb;
            if (pos + avail >= docH)
                end = docH;
            if (end <= pos + 0.01) {
                if (m_y > m_pageTop + 0.01) {
                    startPage();
                    continue;
                }
                end = pos + avail; // a line taller than a page is cut
            }
            if (m_p) {
                m_p->save();
                m_p->translate(0, m_y - pos);
                QAbstractTextDocumentLayout::PaintContext ctx;
                // Lines are drawn (and land in the PDF's text) when they touch the
                // clip, so it stays just inside the slice's first and last lines.
                ctx.clip = QRectF(0, pos + 1, m_pageW, std::max(1.0, end - pos - 2));
                ctx.palette.setColor(QPalette::Text, b.textStyle.color);
                m_p->setClipRect(QRectF(0, pos, m_pageW, end - pos));
                doc.documentLayout()->draw(m_p, ctx);
                m_p->restore();
            }
            m_y += end - pos;
            pos = end;
            if (pos < docH - 0.5)
                startPage();
        }
        m_y += mm(b.spaceAfterMm);
    }

    void band(const Band &b)
    {
        if (!b.paint && !b.html.isEmpty()) {
            flowText(b);
            return;
        }
        const double h = mm(b.heightMm);
        ensure(h);
        if (m_p && b.paint) {
            m_p->save();
            b.paint(BandContext{m_p, QRectF(0, m_y, m_pageW, h), m_px, m_page, std::max(m_pageCount, m_page)});
            m_p->restore();
        }
        m_y += h;
    }

    struct Acc {
        double sum = 0;
        qint64 count = 0;
    };

    static void accumulate(std::vector<Acc> &accs, const std::vector<Total> &totals, const Record &rec)
    {
        for (size_t i = 0; i < totals.size(); ++i) {
            const Total &t = totals[i];
            const QVariant v = t.value ? t.value(rec) : (t.field.isEmpty() ? QVariant() : rec.value(t.field));
            if (t.op == Total::Sum)
                accs[i].sum += v.toDouble();
            else if (t.field.isEmpty() && !t.value)
                ++accs[i].count;
            else if (!v.isNull() && !v.toString().trimmed().isEmpty())
                ++accs[i].count;
        }
    }

    void totalsBand(const Section &s, const std::vector<Total> &totals, const std::vector<Acc> &accs,
                    const QString &footer = QString())
    {
        std::vector<Piece> ps;
        const double h = totalsPieces(s, totals, accs, footer, ps);
        if (h <= 0)
            return;
        ensure(h);
        drawPieces(ps, m_y + mm(0.5));
        m_y += h;
    }

    // The totals line placed in ps; its height (0: nothing to print).
    double totalsPieces(const Section &s, const std::vector<Total> &totals, const std::vector<Acc> &accs,
                        const QString &footer, std::vector<Piece> &ps)
    {
        if (totals.empty() && footer.isEmpty())
            return 0;
        int lines = 1;
        for (const Total &t : totals)
            lines = std::max(lines, t.line + 1);
        const double lh = mm(s.lineHeightMm);
        auto add = [&ps](const QRectF &box, int align, const QString &t, const Style &st) {
            Piece p;
            p.box = box;
            p.align = align;
            p.text = t;
            p.style = st;
            ps.push_back(p);
        };
        // Values first: a label or the footer gives way to them.
        for (size_t i = 0; i < totals.size(); ++i) {
            const Total &t = totals[i];
            const double v = t.op == Total::Sum ? accs[i].sum : double(accs[i].count);
            add(QRectF(mm(t.xMm), t.line * lh, mm(t.widthMm), lh), alignFlags(t.align), formatValue(v, t.format), t.style);
        }
        for (const Total &t : totals) {
            if (t.label.isEmpty())
                continue;
            const double lx = t.labelXMm >= 0 ? mm(t.labelXMm) : mm(t.xMm) - mm(t.labelWidthMm);
            add(QRectF(lx, t.line * lh, t.labelXMm >= 0 ? mm(t.labelWidthMm) : mm(t.labelWidthMm) - mm(1), lh),
                t.labelXMm >= 0 ? Qt::AlignLeft : Qt::AlignRight, t.label, t.style);
        }
        if (!footer.isEmpty())
            add(QRectF(0, 0, m_pageW / 2, lh), Qt::AlignLeft, footer, Style::bolded());
        return std::max(lines * lh, layOut(ps)) + mm(1);
    }

    // Per text cell of a section: whether its box meets another text cell's box.
    const std::vector<char> &crowdedCells(const Section &s)
    {
        const int key = int(&s - m_r.sections.data());
        auto it = m_crowded.find(key);
        if (it != m_crowded.end())
            return it->second;
        const size_t n = s.cells.size();
        std::vector<char> crowded(n, 0);
        auto lines = [](const Cell &c) { return c.wrap ? std::pair(c.line, 1 << 20) : std::pair(c.line, c.line + c.lines); };
        for (size_t i = 0; i < n; ++i) {
            const Cell &a = s.cells[i];
            if (a.kind != Cell::Kind::Text)
                continue;
            for (size_t j = 0; j < n && !crowded[i]; ++j) {
                const Cell &b = s.cells[j];
                if (j == i || b.kind != Cell::Kind::Text)
                    continue;
                const auto [a0, a1] = lines(a);
                const auto [b0, b1] = lines(b);
                if (a0 < b1 && b0 < a1 && a.xMm < b.xMm + b.widthMm - 0.01 && b.xMm < a.xMm + a.widthMm - 0.01)
                    crowded[i] = 1;
            }
        }
        return m_crowded.emplace(key, std::move(crowded)).first->second;
    }

    // Per cell of a section: the place of its field in the rows (-1: none).
    const std::vector<int> &cellFields(const Section &s)
    {
        const int key = int(&s - m_r.sections.data());
        auto it = m_cellFields.find(key);
        if (it != m_cellFields.end())
            return it->second;
        const QHash<QString, int> &index = m_prep.fieldIndex(key);
        std::vector<int> at;
        for (const Cell &c : s.cells)
            at.push_back(index.value(c.field, -1));
        return m_cellFields.emplace(key, std::move(at)).first->second;
    }

    // The record's height; its texts are kept (and, where two could meet, placed)
    // for record().
    double recordHeight(const Section &s, const Record &rec)
    {
        const double lh = mm(s.lineHeightMm);
        double h = s.detailLines() * lh;
        const std::vector<char> &crowded = crowdedCells(s);
        const std::vector<int> &fieldAt = cellFields(s);
        m_recordTexts.resize(s.cells.size());
        m_haveText.assign(s.cells.size(), 0);
        bool plain = true;
        for (size_t i = 0; i < s.cells.size(); ++i) {
            const Cell &c = s.cells[i];
            if (c.kind != Cell::Kind::Text)
                continue;
            // Most cells: a value that surely fits a box nothing else shares.
            if (!crowded[i] && !c.wrap && valueSurelyFits(c, fieldAt[i], rec, mm(c.widthMm)))
                continue;
            m_recordTexts[i] = cellText(c, rec);
            m_haveText[i] = 1;
            const QString &t = m_recordTexts[i];
            if (t.isEmpty())
                continue;
            if (crowded[i] || (!c.wrap && !surelyFits(t, c.style, mm(c.widthMm))))
                plain = false;
            if (c.wrap) {
                const double th = wrappedHeight(t, c.style, mm(c.widthMm));
                h = std::max(h, c.line * lh + std::max(th, c.lines * lh));
            }
        }
        m_recordLaidOut = !plain;
        if (plain)
            return h;
        m_recordPieces.clear();
        for (size_t i = 0; i < s.cells.size(); ++i) {
            const Cell &c = s.cells[i];
            if (c.kind != Cell::Kind::Text)
                continue;
            Piece p;
            p.box = QRectF(mm(c.xMm), c.line * lh, mm(c.widthMm), c.lines * lh);
            p.align = alignFlags(c.align);
            p.top = p.wrap = c.wrap;
            p.shrink = c.shrink;
            p.text = m_haveText[i] ? m_recordTexts[i] : cellText(c, rec);
            p.style = c.style;
            p.color = c.color ? c.color(rec) : QColor();
            m_recordPieces.push_back(std::move(p));
        }
        return std::max(h, layOut(m_recordPieces));
    }

    double subListHeight(const Section &s, const QVector<Values> &rows) const
    {
        if (!s.subList || rows.isEmpty())
            return 0;
        const SubList &sl = *s.subList;
        int headingLines = 0;
        for (const Column &c : sl.columns)
            headingLines = std::max(headingLines, c.line + 1);
        int detail = 1;
        for (const Cell &c : sl.cells)
            detail = std::max(detail, c.line + c.lines);
        const bool captionLine = !sl.caption.isEmpty() && sl.captionWidthMm <= 0;
        return mm(sl.lineHeightMm) * ((captionLine ? 1 : 0) + headingLines + detail * rows.size()) + mm(1);
    }

    void subList(const Section &s, const QVector<Values> &rows, const QHash<QString, int> &index)
    {
        if (!s.subList || rows.isEmpty() || !m_p)
            return;
        const SubList &sl = *s.subList;
        const double lh = mm(sl.lineHeightMm);
        double y = m_y;
        if (!sl.caption.isEmpty()) {
            const double w = sl.captionWidthMm > 0 ? mm(sl.captionWidthMm) : m_pageW;
            const double x = sl.columns.empty() ? 0 : mm(sl.columns.front().xMm) - (sl.captionWidthMm > 0 ? w : 0);
            text(QRectF(x, y, w, lh), Qt::AlignLeft | Qt::AlignVCenter, sl.caption, sl.captionStyle);
            if (sl.captionWidthMm <= 0)
                y += lh;
        }
        int headingLines = 0;
        for (const Column &c : sl.columns) {
            text(QRectF(mm(c.xMm), y + c.line * lh, mm(c.widthMm), lh), alignFlags(c.align) | Qt::AlignVCenter,
                 c.heading, sl.headingStyle);
            headingLines = std::max(headingLines, c.line + 1);
        }
        y += headingLines * lh;
        int detail = 1;
        for (const Cell &c : sl.cells)
            detail = std::max(detail, c.line + c.lines);
        for (const Values &row : rows) {
            const Record rec(&row, &index);
            for (const Cell &c : sl.cells)
                text(QRectF(mm(c.xMm), y + c.line * lh, mm(c.widthMm), lh), alignFlags(c.align) | Qt::AlignVCenter,
                     cellText(c, rec), c.style);
            y += detail * lh;
        }
    }

    // below: the height of what follows the record's band (its sub-list), inside the rule.
    void record(const Section &s, const Record &rec, double h, double below = 0)
    {
        if (!m_p) {
            m_y += h;
            return;
        }
        const double lh = mm(s.lineHeightMm);
        if (s.rowBackground) {
            const QColor bg = s.rowBackground(rec);
            if (bg.isValid())
                m_p->fillRect(QRectF(0, m_y, m_pageW, h), bg);
        }
        if (m_recordLaidOut)
            drawPieces(m_recordPieces, m_y);
        for (size_t i = 0; i < s.cells.size(); ++i) {
            const Cell &c = s.cells[i];
            const QRectF r(mm(c.xMm), m_y + c.line * lh, mm(c.widthMm), c.wrap ? h - c.line * lh : c.lines * lh);
            switch (c.kind) {
            case Cell::Kind::Text: {
                if (m_recordLaidOut)
                    break;
                const QColor col = c.color ? c.color(rec) : QColor();
                const int flags = alignFlags(c.align) | (c.wrap ? (Qt::TextWordWrap | Qt::AlignTop) : Qt::AlignVCenter);
                text(r, flags, m_haveText[i] ? m_recordTexts[i] : cellText(c, rec), c.style, col);
                break;
            }
            case Cell::Kind::Image:
            case Cell::Kind::Barcode:
                graphic(c, rec, r);
                break;
            }
        }
        if (s.ruleBetweenRecords) {
            QPen pen(QColor(120, 120, 120));
            pen.setWidthF(mm(0.1));
            m_p->setPen(pen);
            m_p->drawLine(QPointF(0, m_y + h + below), QPointF(m_pageW, m_y + h + below));
        }
        m_y += h;
    }

    // Which group level the record starts first (G: none); keys updated from it.
    static size_t groupChange(const Section &s, const Record &rec, bool first, std::vector<QVariant> &keys)
    {
        const size_t G = s.groups.size();
        size_t change = G;
        for (size_t g = 0; g < G; ++g) {
            const QVariant k = s.groups[g].key ? s.groups[g].key(rec) : QVariant();
            if (first || k != keys[g]) {
                change = g;
                break;
            }
        }
        for (size_t g = change; g < G; ++g)
            keys[g] = s.groups[g].key ? s.groups[g].key(rec) : QVariant();
        return change;
    }

    double groupHeaderHeight(const Group &g, const QString &t, double lh)
    {
        if (t.isEmpty())
            return lh;
        // Most headers are one line across the page: a line of their style, measured once.
        if (!t.contains(QLatin1Char('\n')) && surelyFits(t, g.headerStyle, m_pageW)) {
            auto it = m_lineHeight.find(&g.headerStyle);
            if (it == m_lineHeight.end())
                it = m_lineHeight.emplace(&g.headerStyle, wrappedHeight(QStringLiteral("X"), g.headerStyle, m_pageW)).first;
            return std::max(lh, it->second);
        }
        return std::max(lh, wrappedHeight(t, g.headerStyle, m_pageW));
    }

    // The height of every kept group of section si printed in one piece, in the
    // order the groups start: one more reading of the rows, laid out as printed
    // (headers, records, sub-lists, inner groups, totals, bands) without pages.
    std::vector<double> measureKept(int si)
    {
        const Section &s = m_r.sections.at(si);
        const QHash<QString, int> &index = m_prep.fieldIndex(si);
        const double lh = mm(s.lineHeightMm);
        const size_t G = s.groups.size();
        std::vector<double> heights;
        std::vector<long> open(G, -1);
        std::vector<double> startY(G, 0);
        std::vector<QVariant> keys(G);
        std::vector<std::vector<Acc>> acc(G);
        double y = 0;
        Values last;
        bool first = true;
        std::vector<Piece> ps;
        auto close = [&](size_t g) {
            const Group &grp = s.groups[g];
            const Record lastRec(&last, &index);
            ps.clear();
            y += totalsPieces(s, grp.totals, acc[g], grp.footer ? grp.footer(lastRec) : QString(), ps);
            if (grp.footerBands)
                for (const Band &b : grp.footerBands(lastRec))
                    y += bandHeight(b);
            if (open[g] >= 0)
                heights[size_t(open[g])] = y - startY[g];
            open[g] = -1;
        };
        auto reader = m_prep.reader(si);
        Values row;
        qint64 recordNo = -1;
        while (reader->next(row)) {
            ++recordNo;
            const Record rec(&row, &index);
            const size_t change = groupChange(s, rec, first, keys);
            if (change < G) {
                if (!first)
                    for (size_t g = G; g-- > change;)
                        close(g);
                for (size_t g = change; g < G; ++g) {
                    const Group &grp = s.groups[g];
                    acc[g].assign(grp.totals.size(), Acc{});
                    if (grp.keepTogether) {
                        open[g] = long(heights.size());
                        heights.push_back(0);
                        startY[g] = y;
                    }
                    if (grp.header)
                        y += groupHeaderHeight(grp, grp.header(rec), lh) + mm(0.5);
                    if (grp.headerBands)
                        for (const Band &b : grp.headerBands(rec))
                            y += bandHeight(b);
                }
            }
            first = false;
            y += recordHeight(s, rec) + subListHeight(s, m_prep.subRows(si, recordNo));
            for (size_t g = 0; g < G; ++g)
                accumulate(acc[g], s.groups[g].totals, rec);
            last = row;
        }
        if (!first)
            for (size_t g = G; g-- > 0;)
                close(g);
        return heights;
    }

    void section(int si)
    {
        const Section &s = m_r.sections.at(si);
        const qint64 rows = m_prep.rowCount(si);
        if (rows == 0 && s.hideWhenEmpty)
            return;
        const QHash<QString, int> &index = m_prep.fieldIndex(si);
        const double lh = mm(s.lineHeightMm);
        const size_t G = s.groups.size();
        // Kept groups: their heights, measured once (the drawing pass is given them).
        const std::vector<double> *kept = nullptr;
        if (std::any_of(s.groups.begin(), s.groups.end(), [](const Group &g) { return g.keepTogether; })) {
            auto it = m_kept.find(si);
            if (it == m_kept.end())
                it = m_kept.emplace(si, measureKept(si)).first;
            kept = &it->second;
        }
        size_t keptAt = 0;
        // The main list's records are what the page bands show.
        const bool pageRecords = si == 0 && !m_r.pageBands.empty();

        auto reader = m_prep.reader(si);
        Values row;
        bool have = reader->next(row);
        if (pageRecords) {
            m_pageIndex = &index;
            m_pageValues = have ? &row : nullptr;
        }
        if (s.newPage && m_y > m_pageTop + 0.01)
            startPage();
        if (!s.caption.isEmpty()) {
            ensure(mm(6) + headingsHeight(s) + lh);
            text(QRectF(0, m_y + mm(1), m_pageW, mm(5)), Qt::AlignLeft | Qt::AlignVCenter, s.caption, s.captionStyle);
            m_y += mm(6);
        } else {
            ensure(headingsHeight(s) + lh);
        }
        headings(s);
        m_inSection = si;

        std::vector<QVariant> keys(G);
        std::vector<std::vector<Acc>> groupAcc(G);
        for (size_t g = 0; g < G; ++g)
            groupAcc[g].assign(s.groups[g].totals.size(), Acc{});
        std::vector<Acc> sectionAcc(s.totals.size());
        bool first = true;
        Values last; // the record before, for the footers of the groups it closes
        m_repeat.assign(G, QString());
        auto closeGroup = [&](size_t g) {
            const Group &grp = s.groups[g];
            const QString footer = grp.footer ? grp.footer(Record(&last, &index)) : QString();
            totalsBand(s, grp.totals, groupAcc[g], footer);
            if (grp.footerBands)
                for (const Band &b : grp.footerBands(Record(&last, &index)))
                    band(b);
            m_repeat[g].clear();
        };

        qint64 recordNo = -1;
        for (; have; have = reader->next(row)) {
            ++recordNo;
            const Record rec(&row, &index);
            const QVector<Values> &subRows = m_prep.subRows(si, recordNo);
            const double subH = subListHeight(s, subRows);
            const size_t change = groupChange(s, rec, first, keys);
            const double h = recordHeight(s, rec);
            if (change < G) {
                if (!first) {
                    // A page the closing totals open belongs to this record, unless
                    // its group starts a page of its own.
                    const bool ownPage = std::any_of(s.groups.begin() + long(change), s.groups.end(),
                                                     [](const Group &g) { return g.newPage; });
                    if (pageRecords && ownPage)
                        m_pageValues = &last;
                    for (size_t g = G; g-- > change;)
                        closeGroup(g);
                    if (pageRecords)
                        m_pageValues = &row;
                }
                for (size_t g = change; g < G; ++g) {
                    groupAcc[g].assign(s.groups[g].totals.size(), Acc{});
                    if (s.groups[g].newPage && !first) {
                        if (s.groups[g].restartPageNumbers) {
                            if (m_y > m_pageTop + 0.01)
                                m_segmentPending = true;
                            else
                                closeSegment(m_page);
                        }
                        if (m_y > m_pageTop + 0.01)
                            startPage();
                    }
                    if (s.groups[g].keepTogether && kept && keptAt < kept->size()) {
                        // Not on the rest of this page: from the top of the next.
                        if (m_y + (*kept)[keptAt] > bottom() + 0.01 && m_y > m_pageTop + 0.01)
                            startPage();
                        ++keptAt;
                    }
                    if (s.groups[g].header) {
                        const QString t = s.groups[g].header(rec);
                        const double th = groupHeaderHeight(s.groups[g], t, lh);
                        ensure(th + mm(0.5) + h);
                        text(QRectF(0, m_y + mm(0.5), m_pageW, th),
                             Qt::AlignLeft | (th > lh ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter), t,
                             s.groups[g].headerStyle);
                        m_y += th + mm(0.5);
                        if (s.groups[g].repeatHeader)
                            m_repeat[g] = t;
                    }
                    if (s.groups[g].headerBands)
                        for (const Band &b : s.groups[g].headerBands(rec))
                            band(b);
                }
            }
            first = false;
            ensure(h + subH);
            record(s, rec, h, subH);
            if (subH > 0) {
                subList(s, subRows, m_prep.subFieldIndex(si));
                m_y += subH;
            }
            for (size_t g = 0; g < G; ++g)
                accumulate(groupAcc[g], s.groups[g].totals, rec);
            accumulate(sectionAcc, s.totals, rec);
            if (G || pageRecords)
                last = row;
        }
        // Pages from here on show the last record printed.
        if (pageRecords) {
            m_pageRow = last;
            m_pageValues = nullptr;
        }
        if (!first)
            for (size_t g = G; g-- > 0;)
                closeGroup(g);
        m_inSection = -1;
        m_repeat.clear();
        if (!s.totals.empty()) {
            ensure(mm(1));
            // Summary bands kept with the report's last totals: both start a page
            // when they do not fit together.
            if (si + 1 == int(m_r.sections.size())) {
                double kept = 0;
                for (const Band &b : m_r.summaryBands) {
                    if (!b.keepWithTotals)
                        break;
                    kept += bandHeight(b);
                }
                if (kept > 0) {
                    std::vector<Piece> ps;
                    ensure(mm(1) + totalsPieces(s, s.totals, sectionAcc, QString(), ps) + mm(2) + kept);
                }
            }
            rule(m_y + mm(0.3), 0.15);
            totalsBand(s, s.totals, sectionAcc);
        }
        m_y += mm(2);
    }

    void closing()
    {
        const double h = mm(6);
        ensure(h);
        rule(m_y + mm(0.5), 0.15);
        Style st;
        st.pointSize = 7;
        text(QRectF(0, m_y + mm(1), m_pageW / 2, mm(4.5)), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Impresso em %1").arg(m_prep.printedAt().toString(QStringLiteral("dd/MM/yyyy hh:mm"))), st);
        text(QRectF(m_pageW / 2, m_y + mm(1), m_pageW / 2, mm(4.5)), Qt::AlignRight | Qt::AlignVCenter,
             m_r.productTitle, st);
        m_y += h;
    }

    const PreparedReport &m_prep;
    const Report &m_r;
    QPaintDevice *m_device;
    QPagedPaintDevice *m_paged = dynamic_cast<QPagedPaintDevice *>(m_device);
    QPainter *m_p;
    int m_pageCount;
    std::function<void(int)> m_pageEnd;
    bool m_shapeOnce = false;
    double m_px = 1, m_pageW = 0, m_pageH = 0;
    double m_boxW = 0, m_boxH = 0, m_textLeft = 0, m_textWidth = 0, m_titleH = 0, m_headerH = 0;
    double m_barcodeW = 0, m_titleWidth = 0, m_captionH = 0;
    double m_y = 0, m_top = 0, m_pageTop = 0;
    int m_page = 0;
    int m_segStart = 1;             // first page of the current numbering segment
    bool m_segmentPending = false;  // the next page starts a segment
    std::vector<int> m_segments, m_known;
    int m_inSection = -1;
    std::vector<QString> m_repeat; // per group of the section: the heading its pages repeat
    std::deque<FontEntry> m_fonts; // deque: what font() returned stays where it is
    std::unordered_map<const Style *, std::array<float, 256>> m_charWidths; // styles of the report's cells
    std::unordered_map<const Style *, double> m_figureWidth;
    std::unordered_map<const Style *, double> m_lineHeight; // one line of a group header's style
    Style m_titleStyle;
    Style m_companyStyle;
    std::vector<double> m_lineHeights;
    // Per section: its headings placed, their height; which text cells share room.
    std::unordered_map<int, std::pair<std::vector<Piece>, double>> m_headings;
    std::unordered_map<int, std::vector<char>> m_crowded;
    std::unordered_map<int, std::vector<int>> m_cellFields;
    std::vector<Piece> m_recordPieces; // the record being printed, placed by recordHeight
    std::vector<QString> m_recordTexts;
    std::vector<char> m_haveText; // m_recordTexts[i] holds cell i's text
    bool m_recordLaidOut = false;
    std::vector<Piece> m_headerPieces;
    std::unordered_map<int, std::vector<double>> m_kept; // per section: its kept groups' heights
    // The record the page bands show: m_pageValues while the main list is read,
    // else m_pageRow (its first record before, its last after); empty: none.
    const Values *m_pageValues = nullptr;
    Values m_pageRow;
    const QHash<QString, int> *m_pageIndex = nullptr;
    const QHash<QString, int> m_noFields;
    QPointF m_origin;
};

// The printable part of device's page. A printer in full-page mode puts the origin at
// the paper's corner; the report still keeps to its margins there.
QRectF printableArea(QPagedPaintDevice *device)
{
    if (auto *printer = dynamic_cast<QPrinter *>(device); printer && printer->fullPage()) {
        const QPageLayout layout = printer->pageLayout();
        const int res = printer->resolution();
        return QRectF(layout.fullRectPixels(res)).marginsRemoved(QMarginsF(layout.marginsPixels(res)));
    }
    return QRectF(0, 0, device->width(), device->height());
}

} // namespace

void Renderer::applyLayout(QPagedPaintDevice *device) const
{
    const Report &r = m_report.report();
    const QPageSize size = r.paperSizeMm.isEmpty()
                               ? QPageSize(QPageSize::A4)
                               : QPageSize(r.paperSizeMm, QPageSize::Millimeter, QStringLiteral("Custom"),
                                           QPageSize::ExactMatch);
    device->setPageLayout(QPageLayout(size, r.orientation, r.marginsMm, QPageLayout::Millimeter));
}

bool Renderer::render(QPagedPaintDevice *device, QString *error, bool keepLayout)
{
    if (!keepLayout)
        applyLayout(device);
    std::vector<int> segments;
    std::unordered_map<int, std::vector<double>> kept;
    {
        Pass measure(m_report, device, nullptr, 0, printableArea(device));
        m_pages = measure.run();
        segments = measure.segments();
        kept = measure.keptHeights();
    }
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = QStringLiteral("Não foi possível iniciar a impressão");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    Pass draw(m_report, device, &painter, m_pages, printableArea(device));
    draw.setKnownSegments(std::move(segments));
    draw.setKnownKeptHeights(std::move(kept));
    draw.run();
    return painter.end();
}

namespace {

// A page of the preview: a picture with the metrics of the device it stands for, so
// its fonts are recorded as that device prints them.
class PagePicture final : public QPicture {
public:
    explicit PagePicture(const QPaintDevice *like)
    {
        m_metrics[PdmWidth] = like->width();
        m_metrics[PdmHeight] = like->height();
        m_metrics[PdmWidthMM] = like->widthMM();
        m_metrics[PdmHeightMM] = like->heightMM();
        m_metrics[PdmNumColors] = like->colorCount();
        m_metrics[PdmDepth] = like->depth();
        m_metrics[PdmDpiX] = like->logicalDpiX();
        m_metrics[PdmDpiY] = like->logicalDpiY();
        m_metrics[PdmPhysicalDpiX] = like->physicalDpiX();
        m_metrics[PdmPhysicalDpiY] = like->physicalDpiY();
        m_metrics[PdmDevicePixelRatio] = 1;
        m_metrics[PdmDevicePixelRatioScaled] = int(devicePixelRatioFScale());
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        const auto it = m_metrics.find(m);
        return it != m_metrics.end() ? it->second : QPicture::metric(m);
    }

private:
    std::unordered_map<int, int> m_metrics;
};

struct StopLayout {};

} // namespace

bool Renderer::renderPages(QPagedPaintDevice *device, const std::function<bool(int)> &counted,
                           const std::function<bool(int, const QPicture &)> &drawn)
{
    const QRectF area = printableArea(device);
    std::vector<int> segments;
    std::unordered_map<int, std::vector<double>> kept;
    try {
        Pass measure(m_report, device, nullptr, 0, area, [&counted](int page) {
            if (!counted(page))
                throw StopLayout{};
        });
        m_pages = measure.run();
        segments = measure.segments();
        kept = measure.keptHeights();
    } catch (const StopLayout &) {
        return false;
    }
    auto picture = std::make_unique<PagePicture>(device);
    QPainter painter;
    auto begin = [&] {
        painter.begin(picture.get());
        painter.setRenderHint(QPainter::Antialiasing, false);
    };
    begin();
    try {
        Pass draw(m_report, device, &painter, m_pages, area, [&](int page) {
            painter.end();
            const bool goOn = drawn(page, *picture);
            picture = std::make_unique<PagePicture>(device);
            begin();
            if (!goOn)
                throw StopLayout{};
        });
        draw.setKnownSegments(std::move(segments));
        draw.setKnownKeptHeights(std::move(kept));
        draw.run();
    } catch (const StopLayout &) {
        painter.end();
        return false;
    }
    painter.end();
    return true;
}

bool savePdf(const PreparedReport &report, const QString &path, QString *error, int *pages)
{
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo %1").arg(path);
        return false;
    }
    probe.close();
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Tavelmor"));
    writer.setTitle(report.report().header.title);
    Renderer r(report);
    const bool ok = r.render(&writer, error);
    if (pages)
        *pages = r.pageCount();
    return ok;
}

bool print(const PreparedReport &report, QPrinter *printer, QString *error)
{
    Renderer r(report);
    return r.render(printer, error);
}

void setUpPreviewPrinter(const PreparedReport &report, QPrinter *printer)
{
    Renderer(report).applyLayout(printer);
    // The preview washes out whatever lies outside the printable rect, and on screen the
    // first glyph of a text at the left margin lands on that boundary pixel: with a
    // full page there is no such rect, and the report keeps its margins by itself.
    printer->setFullPage(true);
}

void preview(const PreparedReport &report, QWidget *parent)
{
    PreviewWindow dlg(report, parent);
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    dlg.exec();
}

namespace {
PreviewHandler &previewHandler()
{
    static PreviewHandler h;
    return h;
}
} // namespace

void showPreview(const PreparedReport &report, QWidget *parent)
{
    if (previewHandler())
        previewHandler()(report, parent);
    else
        preview(report, parent);
}

void setPreviewHandler(PreviewHandler handler)
{
    previewHandler() = std::move(handler);
}

bool printWithDialog(const PreparedReport &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    Renderer r(report);
    r.applyLayout(&printer);
    QPrintDialog dlg(&printer, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    return r.render(&printer, nullptr, true);
}

namespace {

QString csvField(const QString &v)
{
    if (v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n'))
        || v.contains(QLatin1Char('\r'))) {
        QString q = v;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return v;
}

} // namespace

bool writeCsv(const PreparedReport &report, int section, QIODevice *out)
{
    const Section &s = report.report().sections.at(section);
    QTextStream ts(out);
    ts.setEncoding(QStringConverter::Utf8);
    QStringList heads;
    std::vector<const Cell *> cells;
    for (const Cell &c : s.cells) {
        if (c.csvName.isEmpty() || c.kind == Cell::Kind::Image)
            continue;
        heads << csvField(c.csvName);
        cells.push_back(&c);
    }
    ts << heads.join(QLatin1Char(',')) << '\n';
    const QHash<QString, int> &index = report.fieldIndex(section);
    const size_t G = s.csvGroupHeaders ? s.groups.size() : 0;
    std::vector<QVariant> keys(G);
    bool first = true;
    report.forEachRow(section, [&](const Values &row) {
        const Record rec(&row, &index);
        // Where a group starts, its heading as a line of its own (as printed).
        for (size_t g = 0; g < G; ++g) {
            const QVariant k = s.groups[g].key ? s.groups[g].key(rec) : QVariant();
            if (!first && k == keys[g])
                continue;
            for (size_t h = g; h < G; ++h) {
                keys[h] = s.groups[h].key ? s.groups[h].key(rec) : QVariant();
                if (s.groups[h].header)
                    ts << csvField(s.groups[h].header(rec)) << '\n';
            }
            break;
        }
        first = false;
        QStringList line;
        for (const Cell *c : cells) {
            const QVariant v = cellRaw(*c, rec);
            line << csvField(formatValue(v, c->format));
        }
        ts << line.join(QLatin1Char(',')) << '\n';
        return true;
    });
    ts.flush();
    return ts.status() == QTextStream::Ok;
}

QString csvText(const PreparedReport &report, int section)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    writeCsv(report, section, &buf);
    return QString::fromUtf8(bytes);
}

sheet::ExportTable exportTable(const PreparedReport &report, int section, const sheet::TitleBlock &title,
                               sheet::DateMode dates)
{
    const Section &s = report.report().sections.at(section);
    sheet::ExportTable t;
    t.title = title;
    t.dates = dates;
    t.sheetName = report.report().name;
    std::vector<const Cell *> cells;
    for (const Cell &c : s.cells) {
        if (c.csvName.isEmpty() || c.kind == Cell::Kind::Image)
            continue;
        t.headings << c.csvName;
        cells.push_back(&c);
    }
    std::shared_ptr<PreparedReport::Reader> reader = report.reader(section);
    const QHash<QString, int> *index = &report.fieldIndex(section);
    t.next = [reader, cells, index](QVector<QVariant> &out) {
        Values row;
        if (!reader->next(row))
            return false;
        const Record rec(&row, index);
        out.clear();
        for (const Cell *c : cells)
            out.append(cellRaw(*c, rec));
        return true;
    };
    return t;
}

} // namespace tav::report
