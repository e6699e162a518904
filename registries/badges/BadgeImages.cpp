/*
 * Draws badge faces in memory and writes them as picture files, one per queued badge. writeFaces
 * drives the work: for each badge it settles the file name, fetches the company's background,
 * draws the front or back, turns the result and saves it. Drawing is always done on the upright
 * card, so the layout code needs no knowledge of the turn. Missing pictures leave white ground or
 * an empty photo area instead of stopping the run, while a file that can't be saved ends it.
 */
#include "registries/badges/BadgeImages.h"

#include "platform/Days.h"
#include "platform/barcode/Barcode.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace tav::badges {

QImage turned(const QImage &source, Turn turn)
{
    // The unturned picture goes back in whatever format it came in; only a turned one is sure to
    // be RGB32.
    if (turn == Turn::Normal || source.isNull())
        return source;
    // The scan line is read below as an array of QRgb, which holds only for a format with 32 bits
    // per pixel.
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    // The sides swap, so a 321 × 208 card becomes 208 × 321.
    QImage out(h, w, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // On a 321 × 208 card the top left pixel (0, 0) goes to (207, 0), the top right
            // corner, when turned clockwise, and to (0, 320), the bottom left corner, when turned
            // the other way.
            if (turn == Turn::Clockwise)
                out.setPixel(h - 1 - y, x, line[x]);
            else
                out.setPixel(y, w - 1 - x, line[x]);
        }
    }
    return out;
}

QImage backBarcodePicture(const QString &matricula, barcode::Symbology symbology)
{
    barcode::Barcode bc;
    bc.encode(symbology, matricula);
    // A number the symbology can't encode gives zero modules: the picture then has its minimum
    // width and shows the text without bars.
    const int modules = bc.isValid() ? int(bc.moduleSize().width()) : 0;
    // The 20 extra columns leave ten blank on either side of the bars. With 150 modules the
    // minimum of 225 wins; with 230 the picture grows to 250.
    QImage img(std::max(225, modules + 20), 75, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    if (bc.isValid())
        bc.draw(p, QRectF(10, 10, modules, 50), false);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(11, 60, img.width() - 11, 14), Qt::AlignLeft | Qt::AlignTop, matricula);
    return img;
}

namespace {
QImage cardWithBackground(const QImage &background)
{
    QImage card(kCardWidth, kCardHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the white fill is needed even when a background is
    // drawn over it.
    card.fill(Qt::white);
    if (!background.isNull()) {
        QPainter p(&card);
        // The background is stretched to the card's full size, whatever its own proportions.
        p.drawImage(QRectF(0, 0, kCardWidth, kCardHeight), background);
    }
    return card;
}

QString date(const QDate &d) { return shownDate(d); }

// A ruled box with a caption over its value.
void box(QPainter &p, const QRectF &r, const QString &caption, const QString &value)
{
    // Pen, brush and fonts are set here on each call and not restored, so the painter leaves with
    // the bold value font.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    QFont c(QStringLiteral("Arial"));
    c.setPixelSize(8);
    p.setFont(c);
    p.drawText(r.adjusted(3, 1, -2, 0), Qt::AlignLeft | Qt::AlignTop, caption);
    QFont v(QStringLiteral("Arial"));
    v.setPixelSize(11);
    v.setBold(true);
    p.setFont(v);
    p.drawText(r.adjusted(3, 0, -2, -1), Qt::AlignLeft | Qt::AlignBottom, value);
}
} // namespace

QImage frontCard(const QueuedBadge &b, const QImage &background)
{
    QImage card = cardWithBackground(background);
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    // Puts the photo at the top right: columns 216 to 313, rows 8 to 137.
    const QRectF photo(kCardWidth - 97 - 8, 8, 97, 129);
    QImage foto;
    // Photo bytes that can't be decoded are treated like no photo, and the area keeps the
    // background.
    if (!b.foto.isEmpty() && foto.loadFromData(b.foto))
        p.drawImage(photo, foto);
    QFont f(QStringLiteral("Arial Narrow"));
    f.setPixelSize(16); // 12 points at 96 dpi
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    // QRectF::bottom is y plus height, here 137, so the text runs from row 141 for 63 pixels and
    // ends 4 above the card's edge.
    const QRectF text(8, photo.bottom() + 4, kCardWidth - 16, kCardHeight - photo.bottom() - 8);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, b.nome + QLatin1Char('\n') + b.funcao);
    return card;
}

QImage backCard(const QueuedBadge &b, const QImage &background, barcode::Symbology symbology)
{
    QImage card = cardWithBackground(background);
    QPainter p(&card);
    // The usable width is 305, split into 167.75 for the left box and 137.25 for the right. Rows
    // start 28 apart with boxes 26 high, which leaves a gap of 2.
    const double w = kCardWidth - 16;
    box(p, QRectF(8, 8, w * 0.55, 26), QStringLiteral("RG"), b.rg);
    box(p, QRectF(8 + w * 0.55, 8, w * 0.45, 26), QStringLiteral("Emissor:"), b.expRg);
    box(p, QRectF(8, 36, w * 0.55, 26), QStringLiteral("CTPS"), b.cartTrabalho);
    box(p, QRectF(8 + w * 0.55, 36, w * 0.45, 26), QStringLiteral("série:"), b.serieTrabalho);
    box(p, QRectF(8, 64, w * 0.55, 26), QStringLiteral("PIS"), b.pis);
    box(p, QRectF(8 + w * 0.55, 64, w * 0.45, 26), QStringLiteral("DATA ADMISSÃO"), date(b.dtAdmissao));
    box(p, QRectF(8, 92, w * 0.55, 26), QStringLiteral("REGISTRO"), b.matricula);
    box(p, QRectF(8 + w * 0.55, 92, w * 0.45, 26), QStringLiteral("TIPO SANGUE"), b.grupoSangue);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(8, 120, w, 14), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Uso obrigatório"));
    const QImage bars = backBarcodePicture(b.matricula, symbology);
    // The bars fill columns 48 to 273 and rows 150 to 204. A picture of the minimum width keeps
    // its scale across and is only flattened from 75 rows to 54; a wider one is also narrowed.
    p.drawImage(QRectF((kCardWidth - 225) / 2.0, kCardHeight - 54 - 4, 225, 54), bars);
    return card;
}

QString faceFileBase(const QString &folder, Face face, const QString &matricula)
{
    if (matricula.isEmpty())
        return {};
    // isLetterOrNumber also accepts other scripts, so the limit of 128 narrows it to ASCII. A
    // number such as "12/34" gives an empty result.
    for (const QChar c : matricula)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return {};
    return QDir(folder).filePath((face == Face::Front ? QStringLiteral("CrachaF") : QStringLiteral("CrachaV"))
                                 + matricula);
}

QImage loadPicture(const QString &path)
{
    if (path.trimmed().isEmpty())
        return {};
    QImage img;
    // Callers see one kind of failure, a null image, which cardWithBackground leaves as plain
    // white.
    return img.load(path) ? img : QImage();
}

GenerationResult writeFaces(const QVector<QueuedBadge> &badges, const QHash<QString, CompanyLook> &looks,
                            const QString &folder, Face face, PictureType type, Turn turn)
{
    GenerationResult r;
    QDir().mkpath(folder); // a failure shows when the first file cannot be written
    // Each background is read from disk once per call. A failed load is stored as a null image
    // too, so it isn't tried again for the next badge.
    QHash<QString, QImage> backgrounds;
    for (const QueuedBadge &b : badges) {
        const QString base = faceFileBase(folder, face, b.matricula);
        // One unusable number costs only its own picture; the remaining badges are still written.
        if (base.isEmpty()) {
            r.refused << b.matricula;
            continue;
        }
        const QString key = b.empresa + (face == Face::Front ? QStringLiteral("|F") : QStringLiteral("|V"));
        if (!backgrounds.contains(key)) {
            // A company absent from looks yields an empty look, hence an empty path and a white
            // card.
            const CompanyLook look = looks.value(b.empresa);
            backgrounds.insert(key, loadPicture(face == Face::Front ? look.frontPath : look.backPath));
        }
        const QImage card = turned(face == Face::Front ? frontCard(b, backgrounds.value(key))
                                                       : backCard(b, backgrounds.value(key)),
                                   turn);
        const QString file = base + (type == PictureType::Bitmap ? QStringLiteral(".bmp") : QStringLiteral(".jpg"));
        if (!card.save(file, type == PictureType::Bitmap ? "BMP" : "JPG")) {
            // The run stops at the first failed save; files already listed in written stay on
            // disk.
            r.error = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(file));
            return r;
        }
        r.written << file;
    }
    return r;
}

} // namespace tav::badges
