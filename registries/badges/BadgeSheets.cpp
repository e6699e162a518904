/*
 * Turns queued badges into two reports, the badge sheet and the delivery list, without painting
 * anything itself. For the sheet, the model gives a Layout in millimetres, each company's pictures
 * are loaded once, and each badge becomes a band whose paint callback draws the front and then the
 * back. The callbacks run when the report is rendered, after badgeSheet has returned, so they
 * carry their own copies and share the pictures. Drawing code works in coordinates of a single
 * face, which Pen shifts to the face's place in the band.
 */
#include "registries/badges/BadgeSheets.h"

#include "platform/Days.h"
#include "platform/barcode/Barcode.h"
#include "platform/report/RowSource.h"
#include "registries/badges/BadgeImages.h"

#include <QPainter>

#include <algorithm>
#include <memory>

namespace tav::badges {

namespace {
// All measures are in millimetres. bandMm is the height one badge takes on the page; frontXMm and
// backXMm count from the band's left edge, so they don't include the page margin.
struct Layout {
    QSizeF paper;
    QMarginsF margins;
    double bandMm, faceWidthMm, faceHeightMm, frontXMm, backXMm;
    bool cuttingLines;
    QString functionCaption;
};

Layout layoutOf(Model m)
{
    // Four bands fit under the top margin: 279 - 40.373 leaves 238.627 mm and 4 x 57.15 takes
    // 228.6. Changing either height shifts the later badges on the page.
    if (m == Model::Pimaco6095)
        // Letter, with the empty page header of the sheet added to its top margin.
        return {QSizeF(216, 279), QMarginsF(15, 20 + 20.373, 0, 0), 57.15, 84.931, 56.356, 1.058, 98.69, false,
                QStringLiteral("FUNÇÃO")};
    // Without margins, 4 x 60.854 = 243.416 mm of the 297 are used; a fifth band would need
    // 304.27.
    return {QSizeF(210, 297), QMarginsF(0, 0, 0, 0), 60.854, 84.931, 57.944, 5.821, 91.811, true,
            QStringLiteral("FUNÇÃO/CARGO")};
}

QString date(const QDate &d) { return shownDate(d); }

// Holds references to the painter and the band context, so it must not outlive the paint call that
// creates it.
struct Pen {
    QPainter &p;
    const report::BandContext &ctx;
    double x0, y0; // the face's corner, mm from the band's

    QRectF r(double x, double y, double w, double h) const { return ctx.mm(x0 + x, y0 + y, w, h); }
    void font(double pt, bool bold)
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(pt);
        f.setBold(bold);
        p.setFont(f);
    }
    // Sets font and pen on the shared painter, so a line pen chosen earlier is gone after this
    // call and has to be set again before drawing lines.
    void text(double x, double y, double w, double h, const QString &t, double pt, bool bold,
              int flags = Qt::AlignLeft | Qt::AlignVCenter)
    {
        font(pt, bold);
        p.setPen(Qt::black);
        p.drawText(r(x, y, w, h), flags, t);
    }
    // A caption over its value.
    void field(double x, double y, double w, const QString &caption, const QString &value)
    {
        text(x, y, w, 3, caption, 6, false);
        text(x, y + 2.8, w, 3.6, value, 7.5, true);
    }
};

void drawFront(Pen &pen, const Layout &l, const QueuedBadge &b, const QImage &bg, const CompanyLook &current,
               const PrintOptions &o)
{
    if (!bg.isNull())
        pen.p.drawImage(pen.r(0, 0, l.faceWidthMm, l.faceHeightMm), bg);
    // The 30 mm kept out of the text column are 3 at the left, 1 before the photo, 23 for the
    // photo and 3 at its right.
    const double w = l.faceWidthMm - 30;
    const double bottom = l.faceHeightMm;
    // Fields 7 mm apart, closer where a short face would put the last one over the
    // dates line (a field takes 6.4 mm).
    const int fields = 4 + (o.showSite ? 1 : 0) + (o.showAuthorization ? 1 : 0);
    // With both options on, a face of 57.944 mm gives 34.494 / 5, about 6.9 mm; with one option
    // the quotient is about 8.6 and the cap of 7 applies. Four fields are always drawn, so the
    // divisor is at least 3.
    const double step = std::min(7.0, (bottom - 14 - 3 - 6.45) / (fields - 1));
    double y = 3;
    pen.field(3, y, w, QStringLiteral("EMPRESA"), b.empresa);
    pen.field(3, y += step, w, QStringLiteral("MATRÍCULA"), b.matricula);
    pen.field(3, y += step, w, QStringLiteral("NOME"), b.nome);
    pen.field(3, y += step, w, l.functionCaption, b.funcao);
    if (o.showSite)
        pen.field(3, y += step, w, QStringLiteral("OBRA"), b.obra);
    if (o.showAuthorization)
        pen.field(3, y += step, w, QStringLiteral("AUTORIZADO A"), b.autorizado);
    QImage foto;
    // A missing or undecodable photo leaves its place empty; a valid one is stretched to 23 x 33.6
    // mm whatever its proportions.
    if (!b.foto.isEmpty() && foto.loadFromData(b.foto))
        pen.p.drawImage(pen.r(l.faceWidthMm - 26, 8, 23, 33.6), foto);
    pen.text(3, bottom - 14, 40, 3.5, QStringLiteral("EMISSÃO: ") + date(b.emitida), 7, true);
    pen.text(44, bottom - 14, 38, 3.5, QStringLiteral("VALIDADE: ") + date(b.validade), 7, true);
    const double half = l.faceWidthMm / 2;
    QPen line(Qt::black);
    line.setWidthF(pen.ctx.pxPerMm * 0.2);
    pen.p.setPen(line);
    // A blank name gets no signature line. Both lines come before the names because text() would
    // replace the line pen.
    if (!current.nome5.trimmed().isEmpty())
        pen.p.drawLine(pen.r(4, bottom - 6, half - 8, 0).topLeft(), pen.r(4, bottom - 6, half - 8, 0).topRight());
    if (!current.nome6.trimmed().isEmpty())
        pen.p.drawLine(pen.r(half + 4, bottom - 6, half - 8, 0).topLeft(),
                       pen.r(half + 4, bottom - 6, half - 8, 0).topRight());
    pen.text(4, bottom - 5.6, half - 8, 3, current.nome5, 6, false, Qt::AlignHCenter | Qt::AlignVCenter);
    pen.text(half + 4, bottom - 5.6, half - 8, 3, current.nome6, 6, false, Qt::AlignHCenter | Qt::AlignVCenter);
}

void drawBack(Pen &pen, const Layout &l, const QueuedBadge &b, const QImage &bg)
{
    if (!bg.isNull())
        pen.p.drawImage(pen.r(0, 0, l.faceWidthMm, l.faceHeightMm), bg);
    const double w = l.faceWidthMm - 6;
    pen.text(3, 3, w, 3, QStringLiteral("Observações"), 7, true);
    // Drawn without text() because the notes wrap and start at the top; the black pen is the one
    // the heading has just set.
    pen.font(7, false);
    pen.p.drawText(pen.r(3, 6.5, w, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, b.observacao);
    QPen line(Qt::black);
    line.setWidthF(pen.ctx.pxPerMm * 0.2);
    pen.p.setPen(line);
    pen.p.drawLine(pen.r(3, 28, w, 0).topLeft(), pen.r(3, 28, w, 0).topRight());
    pen.text(3, 29.5, w, 3.5,
             QStringLiteral("CPF nº ") + b.cpf + QStringLiteral("   RG ") + b.rg + QStringLiteral("   Exp. ") + b.expRg,
             7, false);
    // The three fields stand 7 mm apart, and the last one ends at y + 13.4, which is 0.6 mm above
    // the face's lower edge.
    const double y = l.faceHeightMm - 14;
    pen.field(3, y - 7, 30, QStringLiteral("Dt Exame"), date(b.dataExame));
    pen.field(3, y, 30, QStringLiteral("Dt Início"), date(b.inicio));
    pen.field(3, y + 7, 30, QStringLiteral("TIPO SANGUÍNEO"), b.grupoSangue);
    barcode::Barcode bc;
    // A matrícula that cannot be encoded leaves the badge without a bar code; the rest is still
    // printed.
    if (bc.encode(barcode::Symbology::Code128, b.matricula))
        bc.draw(pen.p, pen.r(l.faceWidthMm - 46, l.faceHeightMm - 13.6, 43, 10.6), true);
}
} // namespace

report::Report badgeSheet(Model model, const QVector<QueuedBadge> &badges, const QHash<QString, CompanyLook> &looks,
                          const CompanyLook &current, const PrintOptions &options)
{
    const Layout l = layoutOf(model);
    report::Report r;
    r.name = QStringLiteral("Crachas");
    r.paperSizeMm = l.paper;
    r.marginsMm = l.margins;
    r.header.show = false;
    r.closingLine = false;
    // Each company's pictures read once for the whole sheet.
    auto pictures = std::make_shared<QHash<QString, std::pair<QImage, QImage>>>();
    for (const QueuedBadge &b : badges)
        if (!pictures->contains(b.empresa)) {
            // A company not found in looks gets a default CompanyLook.
            const CompanyLook look = looks.value(b.empresa);
            pictures->insert(b.empresa, {loadPicture(look.frontPath), loadPicture(look.backPath)});
        }
    for (const QueuedBadge &b : badges) {
        report::Band band;
        band.heightMm = l.bandMm;
        band.spaceAfterMm = 0;
        // The badge and settings are captured by value because the band is painted after this loop
        // has ended; the shared pointer keeps one set of pictures alive for all bands.
        band.paint = [l, b, pictures, current, options](const report::BandContext &ctx) {
            QPainter &p = *ctx.painter;
            // The loop above inserted the company of each badge, so this lookup adds nothing to
            // the shared hash.
            const auto &pics = (*pictures)[b.empresa];
            Pen front{p, ctx, l.frontXMm, 1};
            drawFront(front, l, b, pics.first, current, options);
            Pen back{p, ctx, l.backXMm, 1};
            drawBack(back, l, b, pics.second);
            if (l.cuttingLines) {
                QPen cut(Qt::black);
                cut.setWidthF(ctx.pxPerMm * 0.1);
                // The second upright cut, at 91.017, falls between the front's right edge (5.821 +
                // 84.931 = 90.752) and the back's left edge at 91.811. The horizontal cut at
                // 60.325 lies below the faces, which end at 58.944.
                p.setPen(cut);
                p.drawLine(ctx.mm(4.763, 0, 0, l.bandMm).topLeft(), ctx.mm(4.763, 0, 0, l.bandMm).bottomLeft());
                p.drawLine(ctx.mm(91.017, 0, 0, l.bandMm).topLeft(), ctx.mm(91.017, 0, 0, l.bandMm).bottomLeft());
                p.drawLine(ctx.mm(4.763, 60.325, 167.746, 0).topLeft(), ctx.mm(4.763, 60.325, 167.746, 0).topRight());
            }
        };
        r.summaryBands.push_back(std::move(band));
    }
    return r;
}

report::Report protocolReport(const QVector<QueuedBadge> &badges)
{
    QVector<report::Values> rows;
    // The values follow the order of the column names given to the row source below, so both lists
    // must change together.
    for (const QueuedBadge &b : badges)
        rows.push_back({b.matricula, b.nome, b.emitida, b.validade});
    report::Report r;
    r.name = QStringLiteral("Protocolo");
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(
        QStringList{QStringLiteral("Matricula"), QStringLiteral("Nome"), QStringLiteral("Emitida"),
                    QStringLiteral("Validade")},
        rows));
    s.lineHeightMm = 8;
    s.field(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 0, 20)
        .field(QStringLiteral("Nome"), QStringLiteral("Nome"), 21, 70)
        .field(QStringLiteral("Emissão em"), QStringLiteral("Emitida"), 92, 22, report::Align::Left, report::Format::Date)
        .field(QStringLiteral("Validade"), QStringLiteral("Validade"), 115, 22, report::Align::Left, report::Format::Date)
        .column(QStringLiteral("Assinatura"), 138, 59);
    // The heading comes from column() above; this cell fills the same 59 mm with a constant line,
    // since no row value belongs there.
    report::Cell sign;
    sign.value = [](const report::Record &) { return QStringLiteral("_________________________________________"); };
    sign.xMm = 138;
    sign.widthMm = 59;
    s.add(sign);
    return r;
}

} // namespace tav::badges
