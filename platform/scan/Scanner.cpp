/*
 * Acquires one page through SANE and turns the frames the device sends into a single RGB image.
 * Scanner::current() gives the installed scanner or the shared SANE one; acquire() then
 * initialises SANE, opens a device, sets the resolution and reads the page, in that order.
 * Failures come back as a user message in the Page, and a local Session undoes the SANE calls on
 * every return path.
 */
#include "platform/scan/Scanner.h"

#include <QByteArray>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <sane/saneopts.h>
#include <sane/sane.h>

namespace tav::scan {
namespace {

Scanner *g_installed = nullptr;

QString status(SANE_Status s) { return QString::fromLocal8Bit(sane_strstatus(s)); }

// One SANE session, closed whatever happens.
struct Session {
    bool inited = false;
    SANE_Handle h = nullptr;
    // The order matters: a scan still running is cancelled before its handle is closed, and
    // sane_exit comes last because no handle may be used after it. A null handle or an unset flag
    // skips its step, so an early return undoes just what was done.
    ~Session()
    {
        if (h) {
            sane_cancel(h);
            sane_close(h);
        }
        if (inited)
            sane_exit();
    }
};

// Reads every frame of one page into an image (grey, RGB or three separate frames).
bool readPage(SANE_Handle h, QImage *out, QString *error)
{
    QImage img;
    for (;;) {
        SANE_Status s = sane_start(h);
        if (s != SANE_STATUS_GOOD) {
            *error = QStringLiteral("O scanner não iniciou a leitura: %1").arg(status(s));
            return false;
        }
        SANE_Parameters p;
        // Asked after sane_start because only then do the values describe the frame being sent
        // rather than an estimate.
        s = sane_get_parameters(h, &p);
        if (s != SANE_STATUS_GOOD || p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || (p.depth != 8 && p.depth != 1 && p.depth != 16)) {
            *error = QStringLiteral("O scanner enviou uma imagem que não pode ser lida.");
            return false;
        }
        QByteArray data;
        SANE_Byte buf[64 * 1024];
        SANE_Int len = 0;
        while ((s = sane_read(h, buf, sizeof buf, &len)) == SANE_STATUS_GOOD) {
            data.append(reinterpret_cast<const char *>(buf), len);
            if (data.size() > 512 * 1024 * 1024) {
                *error = QStringLiteral("A imagem do scanner é grande demais.");
                return false;
            }
        }
        if (s != SANE_STATUS_EOF) {
            *error = QStringLiteral("A leitura do scanner falhou: %1").arg(status(s));
            return false;
        }
        // A device that does not know the height beforehand reports no positive line count; it is
        // then taken from the data, so 1000 bytes at 300 per line make 3 lines.
        const int lines = p.lines > 0 ? p.lines : int(data.size() / p.bytes_per_line);
        if (lines <= 0) {
            *error = QStringLiteral("O scanner não enviou nenhuma página.");
            return false;
        }
        // Only the first frame creates the image; with separate colour frames the later ones fill
        // their own channel of the same pixels and carry the other two over. Lines that never
        // arrive stay white.
        if (img.isNull())
            img = QImage(p.pixels_per_line, lines, QImage::Format_RGB32), img.fill(Qt::white);
        const int bpp = p.depth == 16 ? 2 : 1;
        // Stops at the last complete line received, so a device that promises more lines than it
        // sends does not cause a read past the data.
        for (int y = 0; y < lines && y < img.height() && qsizetype(y + 1) * p.bytes_per_line <= data.size(); ++y) {
            const uchar *src = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * p.bytes_per_line;
            QRgb *dst = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < p.pixels_per_line && x < img.width(); ++x) {
                // One-bit samples are packed with the leftmost in the highest bit, and a set bit
                // becomes 0: sample 10 is bit 5 of byte 1.
                auto sample = [&](int i) -> int { return p.depth == 1 ? ((src[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255) : src[i * bpp]; };
                switch (p.format) {
                case SANE_FRAME_GRAY: {
                    const int v = sample(x);
                    dst[x] = qRgb(v, v, v);
                    break;
                }
                case SANE_FRAME_RGB:
                    dst[x] = qRgb(sample(3 * x), sample(3 * x + 1), sample(3 * x + 2));
                    break;
                case SANE_FRAME_RED:
                    dst[x] = qRgb(sample(x), qGreen(dst[x]), qBlue(dst[x]));
                    break;
                case SANE_FRAME_GREEN:
                    dst[x] = qRgb(qRed(dst[x]), sample(x), qBlue(dst[x]));
                    break;
                case SANE_FRAME_BLUE:
                    dst[x] = qRgb(qRed(dst[x]), qGreen(dst[x]), sample(x));
                    break;
                default:
                    break;
                }
            }
        }
        if (p.last_frame)
            break;
    }
    *out = img;
    return true;
}

// Documents are read at 150 dpi when the device lets the resolution be set (the
// nearest value it offers); a device's own default may be unusable.
void setResolution(SANE_Handle h)
{
    constexpr int wanted = 150;
    // Option 0 holds the number of options, so the search starts at 1 and ends at the first
    // missing descriptor.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (!d)
            return;
        if (!d->name || qstrcmp(d->name, SANE_NAME_SCAN_RESOLUTION) != 0 || !SANE_OPTION_IS_SETTABLE(d->cap)
            || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != sizeof(SANE_Word))
            continue;
        const bool fixed = d->type == SANE_TYPE_FIXED;
        auto toWord = [fixed](double v) { return fixed ? SANE_FIX(v) : SANE_Word(v); };
        auto fromWord = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
        double v = wanted;
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            v = std::clamp(v, fromWord(d->constraint.range->min), fromWord(d->constraint.range->max));
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list && d->constraint.word_list[0] > 0) {
            // Entry 0 of the list is its length. With 75, 100 and 300 on offer the distances are
            // 75, 50 and 150, so 100 wins; on a tie the earlier entry stays.
            double best = fromWord(d->constraint.word_list[1]);
            for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) {
                const double c = fromWord(d->constraint.word_list[k]);
                if (std::abs(c - wanted) < std::abs(best - wanted))
                    best = c;
            }
            v = best;
        }
        SANE_Word w = toWord(v);
        sane_control_option(h, i, SANE_ACTION_SET_VALUE, &w, nullptr);
        return;
    }
}

} // namespace

QString noDeviceMessage() { return QStringLiteral("Nenhum scanner foi encontrado."); }

Scanner &Scanner::current()
{
    static SaneScanner sane;
    return g_installed ? *g_installed : sane;
}

void Scanner::install(Scanner *s) { g_installed = s; }

Page SaneScanner::acquire()
{
    Page page;
    Session session;
    SANE_Int version = 0;
    SANE_Status s = sane_init(&version, nullptr);
    if (s != SANE_STATUS_GOOD) {
        page.error = QStringLiteral("O acesso a scanners não pôde ser iniciado: %1").arg(status(s));
        return page;
    }
    session.inited = true;
    QByteArray name = qgetenv("TAVELMOR_SCANNER");
    if (name.isEmpty()) {
        const SANE_Device **devices = nullptr;
        s = sane_get_devices(&devices, SANE_TRUE);
        if (s != SANE_STATUS_GOOD || !devices || !devices[0]) {
            page.error = noDeviceMessage();
            return page;
        }
        name = devices[0]->name;
    }
    s = sane_open(name.constData(), &session.h);
    if (s != SANE_STATUS_GOOD) {
        // Cleared so that the Session does not close a handle that was never opened.
        session.h = nullptr;
        page.error = QStringLiteral("O scanner \"%1\" não pôde ser aberto: %2").arg(QString::fromLocal8Bit(name), status(s));
        return page;
    }
    setResolution(session.h);
    if (!readPage(session.h, &page.image, &page.error))
        return page;
    // An image that could not be allocated has height 0, so readPage copies nothing into it and
    // still reports success; this check catches it.
    page.ok = !page.image.isNull();
    if (!page.ok)
        page.error = QStringLiteral("O scanner não enviou nenhuma página.");
    return page;
}

} // namespace tav::scan
