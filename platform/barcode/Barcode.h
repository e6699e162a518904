#pragma once
// Barcodes drawn as vectors on any QPainter (screen, printer, PDF, image).
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPainter;

namespace tav::barcode {

enum class Symbology {
    Code128,      // automatic subset choice
    Code128A,
    Code128B,
    Code128C,
    Code39,
    Ean13,
    UpcA,
    Interleaved2of5,
};

// The symbology named by the parameter `numeros.TCodBarraF` ("UPCA", "128A", "128B",
// "128C", "2e5I", "39"); anything else is UPC-A.
Symbology fromSetting(const QString &value);
QString name(Symbology s);

// One encoded barcode: bars in module units, ready to draw at any size.
class Barcode {
public:
    Barcode() = default;
    // Encodes text (ASCII); false and error() when the symbology refuses it.
    bool encode(Symbology symbology, const QString &text);

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QString text() const { return m_text; }
    // Human-readable text as the symbology prints it (EAN/UPC with check digit).
    QString humanText() const { return m_humanText; }
    // Size of the symbol in modules, quiet zones included.
    QSizeF moduleSize() const { return m_size; }

    // Draws the bars stretched over target (black on the painter's ground); with
    // showText the human-readable text is written under the bars, in the bottom
    // textHeightFraction of target.
    void draw(QPainter &painter, const QRectF &target, bool showText = true,
              double textHeightFraction = 0.22) const;

private:
    struct Bar { double x, y, w, h; };
    bool m_valid = false;
    QString m_error;
    QString m_text;
    QString m_humanText;
    QSizeF m_size;
    double m_barsTop = 0;    // in modules
    double m_barsBottom = 0; // in modules
    QVector<Bar> m_bars;
};

} // namespace tav::barcode
