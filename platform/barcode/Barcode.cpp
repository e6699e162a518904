/*
 * Turns text into barcode rectangles with zint and paints them at any size. Encoding copies the
 * black bars, their extent and the printable text out of the zint symbol, which is then freed.
 * Drawing uses only those copies, so one successful encode serves any number of draws. The
 * validity flag links the two: it is cleared when encoding starts and set as its last step, and
 * drawing does nothing without it.
 */
#include "platform/barcode/Barcode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <memory>

namespace tav::barcode {

// Trimming and upper-casing come first, so the constants compared here must be upper case: "2e5I"
// matches as "2E5I". A plain "128" is not in the list and gives UPC-A.
Symbology fromSetting(const QString &value)
{
    const QString v = value.trimmed().toUpper();
    if (v == QLatin1String("128A")) return Symbology::Code128A;
    if (v == QLatin1String("128B")) return Symbology::Code128B;
    if (v == QLatin1String("128C")) return Symbology::Code128C;
    if (v == QLatin1String("2E5I")) return Symbology::Interleaved2of5;
    if (v == QLatin1String("39")) return Symbology::Code39;
    return Symbology::UpcA;
}

QString name(Symbology s)
{
    switch (s) {
    case Symbology::Code128: return QStringLiteral("Code 128");
    case Symbology::Code128A: return QStringLiteral("Code 128 A");
    case Symbology::Code128B: return QStringLiteral("Code 128 B");
    case Symbology::Code128C: return QStringLiteral("Code 128 C");
    case Symbology::Code39: return QStringLiteral("Code 39");
    case Symbology::Ean13: return QStringLiteral("EAN-13");
    case Symbology::UpcA: return QStringLiteral("UPC-A");
    case Symbology::Interleaved2of5: return QStringLiteral("Interleaved 2 of 5");
    }
    return QString();
}

namespace {

int zintSymbology(Symbology s)
{
    switch (s) {
    // zint picks the Code 128 subsets itself; a forced A or C subset gives the same
    // decoded text, so both use the automatic choice.
    case Symbology::Code128:
    case Symbology::Code128A:
    case Symbology::Code128C: return BARCODE_CODE128;
    // Unlike the automatic choice, this one keeps zint from packing digit pairs with subset C.
    case Symbology::Code128B: return BARCODE_CODE128B;
    case Symbology::Code39: return BARCODE_CODE39;
    case Symbology::Ean13: return BARCODE_EANX;
    case Symbology::UpcA: return BARCODE_UPCA;
    case Symbology::Interleaved2of5: return BARCODE_C25INTER;
    }
    return BARCODE_CODE128;
}

// Deleting the symbol also frees its vector and the rectangles in it, which is why encode copies
// each bar.
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

// Clears the previous result first, so a failed call leaves no old bars behind. The size and the
// bar limits are written only on success and mean something only while m_valid is true.
bool Barcode::encode(Symbology symbology, const QString &text)
{
    m_valid = false;
    m_bars.clear();
    m_text = text;
    m_humanText.clear();
    m_error.clear();
    if (text.isEmpty()) {
        m_error = QStringLiteral("Código vazio");
        return false;
    }
    // Once this passes, the toLatin1 conversion below loses nothing.
    for (QChar c : text) {
        if (c.unicode() > 127) {
            m_error = QStringLiteral("O código de barras aceita apenas caracteres ASCII");
            return false;
        }
    }
    if (symbology == Symbology::Ean13 && text.size() > 12 && text.size() != 13) {
        m_error = QStringLiteral("EAN-13 precisa de 12 ou 13 dígitos");
        return false;
    }

    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym) {
        m_error = QStringLiteral("Sem memória");
        return false;
    }
    sym->symbology = zintSymbology(symbology);
    // Thirteen digits already include the check digit, so zint verifies it instead of adding one:
    // 123456789012 is completed to 1234567890128, while 1234567890128 is checked as given.
    if (symbology == Symbology::Ean13 && text.size() == 13)
        sym->symbology = BARCODE_EANX_CHK;
    // Keeps zint from laying out its own text, since draw writes the text itself.
    sym->show_hrt = 0;
    sym->output_options |= BARCODE_NO_QUIET_ZONES;
    const QByteArray data = text.toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char *>(data.constData()), data.size(), 0);
    // Codes below ZINT_ERROR are warnings; the symbol is still produced and is used.
    if (rc >= ZINT_ERROR) {
        m_error = QString::fromLatin1(sym->errtxt);
        return false;
    }
    if (!sym->vector || sym->vector->width <= 0) {
        m_error = QStringLiteral("Código de barras sem desenho");
        return false;
    }
    // Starting values beyond any real coordinate, so the first bar replaces both.
    double top = 1e9, bottom = -1e9;
    for (zint_vector_rect *r = sym->vector->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7)
            continue; // only foreground (black) bars
        // Coordinates stay in the units of zint's vector. draw divides by m_size and the bar span,
        // so the unit cancels out.
        m_bars.push_back({r->x, r->y, r->width, r->height});
        top = std::min<double>(top, r->y);
        bottom = std::max<double>(bottom, r->y + r->height);
    }
    if (m_bars.isEmpty()) {
        m_error = QStringLiteral("Código de barras sem desenho");
        return false;
    }
    m_size = QSizeF(sym->vector->width, sym->vector->height);
    m_barsTop = top;
    m_barsBottom = bottom;
    m_humanText = QString::fromLatin1(reinterpret_cast<const char *>(sym->text));
    // Falls back to the input when zint supplies no printable text.
    if (m_humanText.isEmpty())
        m_humanText = text;
    // Code 39 prints its start/stop asterisks around the text.
    if (symbology == Symbology::Code39 && !m_humanText.startsWith(QLatin1Char('*')))
        m_humanText = QLatin1Char('*') + m_humanText + QLatin1Char('*');
    m_valid = true;
    return true;
}

// Width and height are scaled independently, so the bars fill their area whatever its proportions.
// With a target 100 high and the default fraction of 0.22, the text band takes 22 and the bars 78.
void Barcode::draw(QPainter &painter, const QRectF &target, bool showText,
                   double textHeightFraction) const
{
    if (!m_valid || target.isEmpty())
        return;
    painter.save();
    QRectF barsArea = target;
    QRectF textArea;
    if (showText) {
        const double th = target.height() * textHeightFraction;
        barsArea.setHeight(target.height() - th);
        textArea = QRectF(target.left(), barsArea.bottom(), target.width(), th);
    }
    const double sx = barsArea.width() / m_size.width();
    // Scales by the span the bars really cover rather than the symbol's height, so no blank strip
    // is left above or below them.
    const double barsHeight = m_barsBottom - m_barsTop;
    const double sy = barsHeight > 0 ? barsArea.height() / barsHeight : 1;
    const QColor ink(Qt::black);
    for (const Bar &b : m_bars) {
        painter.fillRect(QRectF(barsArea.left() + b.x * sx, barsArea.top() + (b.y - m_barsTop) * sy,
                                b.w * sx, b.h * sy),
                         ink);
    }
    if (showText && textArea.height() > 0) {
        QFont f(QStringLiteral("Courier New"));
        // Lets Qt choose another fixed-width font where Courier New is not installed.
        f.setStyleHint(QFont::Monospace);
        // Size the font to the text band, in the painter's device units.
        f.setPixelSize(std::max(1, int(textArea.height() * 0.9)));
        painter.setFont(f);
        painter.setPen(ink);
        // TextDontClip lets text wider than the target run past its edges instead of being cut
        // off.
        painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, m_humanText);
    }
    painter.restore();
}

} // namespace tav::barcode
