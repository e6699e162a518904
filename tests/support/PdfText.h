#pragma once
// What a printed PDF shows, read back with poppler's pdftotext: every word with its
// box, and the pairs of words that are printed over each other.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tav::test {

struct PdfWord {
    int page = 0; // from 1
    QString text;
    QRectF box;   // points, from the page's top left
    int line = 0; // pdftotext's line, over the whole file
    QSizeF pageSize; // points
};

// A font may set "fi", "fl"... as one ligature glyph, which pdftotext gives back as
// one character (U+FB01): the letters again, so a word reads the same in any font.
QString withoutLigatures(QString text);

// The words of a PDF (pdftotext -bbox-layout); empty with *error when it cannot be read.
QVector<PdfWord> pdfWords(const QString &pdf, QString *error = nullptr);

// "page 2: 'Fim' [x,y w×h] over 'Qtos' [...]" for every two words of different lines
// whose boxes share more than tolerance points each way.
QStringList pdfOverlaps(const QString &pdf, double tolerance = 0.3);

// Words printed closer to their neighbour on the same printed line than one space of
// their font, from two texts that run together ("PREV TROCADT DEVOL" read as one
// caption): "page 1: 'TROCA' [...] 0.9 pt before 'DT' [...]". The space is taken from
// the word's height (a space of the pinned Arial is a fifth of pdftotext's box
// height); words of one text, a space apart, pass.
QStringList pdfCrowded(const QString &pdf);

// Words that are two figures printed against each other, or one figure broken over
// two lines: "page 1: '1234.5001/12/2026'" for a date with a figure glued to it, a
// figure with a comma after its decimals, a figure ending in its decimal point.
QStringList pdfGluedFigures(const QString &pdf);

// Words printed past the paper's edge: "page 1: 'Norte' [...]".
QStringList pdfOffPage(const QString &pdf);

} // namespace tav::test
