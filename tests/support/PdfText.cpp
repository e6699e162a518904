/*
 * Runs the external pdftotext tool on a PDF and tests where the printed words landed. Words are
 * read once per check into a flat list in output order, each with its page number, box, line
 * number and page size, and the checks work on that list alone. Each check returns one readable
 * finding per fault, so an empty list means a pass. When the PDF can't be read, the error text
 * comes back as the sole finding, so a failed extraction can't look like a pass.
 */
#include "tests/support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace tav::test {

QString withoutLigatures(QString text)
{
    // The index is the offset from U+FB00, so the order must follow Unicode: i = 3 turns U+FB03
    // into "ffi". U+FB05 and U+FB06 both become "st".
    static const char *const letters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
    for (int i = 0; i < 7; ++i)
        text.replace(QChar(0xFB00 + i), QString::fromLatin1(letters[i]));
    return text;
}

// *error is written only on failure and never cleared, so pass in an empty string if you test it
// afterwards.
QVector<PdfWord> pdfWords(const QString &pdf, QString *error)
{
    QVector<PdfWord> words;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    // waitForFinished also returns false when the program can't be started, so a machine without
    // pdftotext ends up here as well as a run over 60 seconds.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdftotext failed on %1: %2").arg(pdf, QString::fromLocal8Bit(p.readAllStandardError()));
        return words;
    }
    QXmlStreamReader r(p.readAllStandardOutput());
    // Neither counter is reset, so a line number is unique across the whole document, not just
    // within its page.
    int page = 0, line = 0;
    QSizeF size;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"page") {
            ++page;
            size = QSizeF(r.attributes().value(QStringLiteral("width")).toDouble(),
                          r.attributes().value(QStringLiteral("height")).toDouble());
        } else if (r.name() == u"line") {
            ++line;
        } else if (r.name() == u"word") {
            const auto a = r.attributes();
            const double x0 = a.value(QStringLiteral("xMin")).toDouble(), y0 = a.value(QStringLiteral("yMin")).toDouble();
            const double x1 = a.value(QStringLiteral("xMax")).toDouble(), y1 = a.value(QStringLiteral("yMax")).toDouble();
            // readElementText moves the reader on to the word's end tag, so the coordinates are
            // taken from the attributes first.
            words.push_back({page, withoutLigatures(r.readElementText()), QRectF(QPointF(x0, y0), QPointF(x1, y1)), line, size});
        }
    }
    // Malformed output still returns the words read before the error, so callers must look at the
    // error and not at an empty list.
    if (r.hasError() && error)
        *error = r.errorString();
    return words;
}

// The overlap must exceed the tolerance both ways: at 1.0, boxes sharing 5 by 0.8 points pass.
QStringList pdfOverlaps(const QString &pdf, double tolerance)
{
    QString error;
    const QVector<PdfWord> words = pdfWords(pdf, &error);
    if (!error.isEmpty())
        return {error};
    auto box = [](const PdfWord &w) {
        return QStringLiteral("'%1' [%2,%3 %4x%5]")
            .arg(w.text)
            .arg(w.box.x(), 0, 'f', 1)
            .arg(w.box.y(), 0, 'f', 1)
            .arg(w.box.width(), 0, 'f', 1)
            .arg(w.box.height(), 0, 'f', 1);
    };
    QStringList found;
    for (int i = 0; i < words.size(); ++i) {
        // Words come in page order, so the first word of another page ends the search for
        // partners.
        for (int j = i + 1; j < words.size() && words[j].page == words[i].page; ++j) {
            if (words[i].line == words[j].line)
                continue;
            const QRectF both = words[i].box.intersected(words[j].box);
            if (both.width() > tolerance && both.height() > tolerance)
                found << QStringLiteral("page %1: %2 over %3").arg(words[i].page).arg(box(words[i]), box(words[j]));
        }
    }
    return found;
}

// Looks inside single words, since figures printed without a gap come out as one word. Examples
// that match are "512/31/2024", "12/31/20245", "12.501,234" and "$1,234.".
QStringList pdfGluedFigures(const QString &pdf)
{
    QString error;
    const QVector<PdfWord> words = pdfWords(pdf, &error);
    if (!error.isEmpty())
        return {error};
    // A date touching a digit; decimals followed by a thousands group; a figure cut
    // after its decimal point.
    static const QRegularExpression glued(QStringLiteral(
        "\\d\\d\\d/\\d\\d/\\d{4}|\\d\\d/\\d\\d/\\d{4}\\d|\\d\\.\\d{2}\\d{1,3},\\d{3}|^\\$?\\d{1,3}(,\\d{3})+\\.$"));
    QStringList found;
    for (const PdfWord &w : words)
        if (glued.match(w.text).hasMatch())
            found << QStringLiteral("page %1: '%2'").arg(w.page).arg(w.text);
    return found;
}

QStringList pdfCrowded(const QString &pdf)
{
    QString error;
    const QVector<PdfWord> words = pdfWords(pdf, &error);
    if (!error.isEmpty())
        return {error};
    // A space of Liberation Sans over pdftotext's box height, as measured between the
    // words of one text; a word a real space apart measures that, so only a clear
    // shortfall counts.
    constexpr double kSpaceOfHeight = 0.197;
    constexpr double kShortfall = 0.8;
    auto box = [](const PdfWord &w) {
        return QStringLiteral("'%1' [%2,%3 %4x%5]")
            .arg(w.text)
            .arg(w.box.x(), 0, 'f', 1)
            .arg(w.box.y(), 0, 'f', 1)
            .arg(w.box.width(), 0, 'f', 1)
            .arg(w.box.height(), 0, 'f', 1);
    };
    QStringList found;
    for (int i = 0; i < words.size(); ++i) {
        const PdfWord &a = words[i];
        // The nearest word to the right of a on its printed line.
        int next = -1;
        double nearest = 1e9;
        for (int j = 0; j < words.size(); ++j) {
            const PdfWord &b = words[j];
            if (j == i || b.page != a.page)
                continue;
            const double lower = std::min(a.box.height(), b.box.height());
            const double shared = std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top());
            // Heights of 10 and 8 need 4.8 points in common to count as one printed line.
            // Comparing centres keeps a word that starts before a ends, which then gives a
            // negative gap and is reported.
            if (shared < lower * 0.6 || b.box.center().x() <= a.box.center().x())
                continue;
            const double gap = b.box.left() - a.box.right();
            if (gap < nearest) {
                nearest = gap;
                next = j;
            }
        }
        if (next < 0)
            continue;
        const PdfWord &b = words[next];
        // The smaller box sets the measure: at height 10 a space is 1.97, so gaps below about 1.58
        // points are reported.
        const double space = kSpaceOfHeight * std::min(a.box.height(), b.box.height());
        if (nearest < space * kShortfall)
            found << QStringLiteral("page %1: %2 %3 pt before %4").arg(a.page).arg(box(a)).arg(nearest, 0, 'f', 2).arg(box(b));
    }
    return found;
}

QStringList pdfOffPage(const QString &pdf)
{
    QString error;
    const QVector<PdfWord> words = pdfWords(pdf, &error);
    if (!error.isEmpty())
        return {error};
    QStringList found;
    // A box that just touches the page edge is still inside.
    for (const PdfWord &w : words)
        if (!QRectF(QPointF(0, 0), w.pageSize).contains(w.box))
            found << QStringLiteral("page %1: '%2' [%3,%4 %5x%6]")
                         .arg(w.page)
                         .arg(w.text)
                         .arg(w.box.x(), 0, 'f', 1)
                         .arg(w.box.y(), 0, 'f', 1)
                         .arg(w.box.width(), 0, 'f', 1)
                         .arg(w.box.height(), 0, 'f', 1);
    return found;
}

} // namespace tav::test
