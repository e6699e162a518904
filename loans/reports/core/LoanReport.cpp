/*
 * Turns the window's choices into a query filter, reads the matching loans under one snapshot, and
 * lays those rows out either as a printed report grouped by entity and holder or as a row-by-row
 * table for a workbook. The list filled by readLoanReport is what buildRelato and loanExportTable
 * take: the report copies its values, while the export table goes on reading the caller's list.
 * One column table places both the line cells and the captions above them, so the two stay
 * aligned. Headings are painted directly, with character widths and shaped captions cached per
 * thread.
 */
#include "loans/reports/core/LoanReport.h"

#include "data/Db.h"
#include "loans/terms/core/LoanTermDocument.h"
#include "platform/Days.h"
#include "shell/reporting/ReportFilters.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <functional>
#include <map>

namespace tav::loans {

namespace {

QString ddmmyyyy(const QDate &d) { return shownDate(d); }

// Field names in the order buildRelato pushes each row's values. The match is by position alone,
// so a field added or moved here needs the same change there.
const QStringList kFields{QStringLiteral("Empresa"),    QStringLiteral("NomeEntidade"), QStringLiteral("Matricula"),
                          QStringLiteral("Nome"),       QStringLiteral("DataEntrega"),  QStringLiteral("Tipo"),
                          QStringLiteral("Codigo"),     QStringLiteral("NomeItem"),     QStringLiteral("Quantidade"),
                          QStringLiteral("Patrimonio"), QStringLiteral("DataDevol")};

// The captions under each holder's heading, where the lines' cells print.
struct Col {
    const char *heading, *field;
    double x, w;
    report::Align align;
};
// Positions and widths are millimetres from the left of the printable area. The last column ends
// at 164 + 18 = 182, and on a page 210 wide the report's side margins leave 183.65, so there is
// almost no room to widen anything.
const Col kCols[] = {
    {"Dt Entrega", "DataEntrega", 0, 18, report::Align::Left},  {"T", "Tipo", 19, 4, report::Align::Left},
    {"Código", "Codigo", 24, 16, report::Align::Left},          {"Descrição", "NomeItem", 41, 72, report::Align::Left},
    {"Qtdade", "Quantidade", 114, 16, report::Align::Right},    {"Patrimônio", "Patrimonio", 133, 30, report::Align::Left},
    {"Dt devol", "DataDevol", 164, 18, report::Align::Left},
};

QFont bandFont(double pt, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

// text cut with "…" to width on the painter's font. A text whose characters' advances
// (Latin-1, kept per font and resolution) add up to clearly less than width is not
// shaped for it: a holder's name nearly always fits, and there is one at every line.
QString fitted(QPainter &p, const QString &text, double width)
{
    thread_local std::map<std::pair<QString, int>, std::array<float, 256>> advances;
    const QFont &f = p.font();
    auto &adv = advances.try_emplace({f.key(), p.device()->logicalDpiY()}).first->second;
    // A new map entry starts as zeros, so a zero in slot 0 means the table has not been measured
    // yet.
    if (adv[0] == 0) {
        const QFontMetricsF fm(f, p.device());
        for (int c = 0; c < 256; ++c)
            adv[size_t(c)] = float(fm.horizontalAdvance(QChar(c)));
        // The character 0 may have no advance; the tiny floor keeps slot 0 from reading as
        // unmeasured, which would repeat the 256 measurements on each call.
        adv[0] = std::max(adv[0], 1e-3f);
    }
    double sum = 0;
    bool latin = true;
    for (QChar ch : text) {
        // The table has no entry beyond 255, so one such character sends the whole text to the
        // exact path below.
        if (ch.unicode() > 255) {
            latin = false;
            break;
        }
        sum += adv[ch.unicode()];
    }
    // The 5% margin covers what a plain sum of advances misses, such as kerning. For a width of
    // 100, a sum of 95 gives 99.75 and the text returns untouched; 96 gives 100.8 and goes to
    // elidedText, which still leaves it whole if it fits.
    if (latin && sum * 1.05 < width)
        return text;
    return p.fontMetrics().elidedText(text, Qt::ElideRight, int(width));
}

// The group headings are drawn bands of a fixed height: a report of every loan has a
// holder heading at nearly every line (the list runs by date), and measuring each as
// free text cost more than the lines themselves.
report::Band drawnBand(double heightMm, double spaceAfterMm,
                       std::function<void(const report::BandContext &, QPainter &)> paint)
{
    report::Band b;
    b.heightMm = heightMm;
    b.spaceAfterMm = spaceAfterMm;
    // The painting runs later than this call, so the callable is moved into the band and must own
    // what it uses; the heading bands capture their text by value for that reason.
    b.paint = [paint = std::move(paint)](const report::BandContext &c) { paint(c, *c.painter); };
    return b;
}

report::Band entityBand(const QString &text)
{
    return drawnBand(6, 0.5, [text](const report::BandContext &c, QPainter &p) {
        static const QFont f = bandFont(9, true);
        p.setFont(f);
        p.setPen(Qt::black);
        // Converts the band's pixel width back to millimetres, since c.mm() takes millimetres.
        const double w = c.rect.width() / c.pxPerMm;
        p.drawRect(c.mm(0, 0.3, w, 5.4));
        // The text starts 2 mm inside the frame and loses 4 mm of width, 2 for each side; fitted
        // gets that same reduced width, so a long name ends in "…" before it reaches the border.
        p.drawText(c.mm(2, 0.3, w - 4, 5.4), Qt::AlignLeft | Qt::AlignVCenter, fitted(p, text, c.mm(0, 0, w - 4, 0).width()));
    });
}

struct CaptionRuns {
    const QPaintDevice *device = nullptr;
    int dpi = 0;
    double pxPerMm = 0;
    std::vector<std::pair<QPointF, QList<QGlyphRun>>> runs; // from the captions' box top left
    QGlyphRun all;       // every caption's glyphs, placed
    bool merged = false; // all of them in one font (else drawn run by run)

    // Shapes the captions for one device, resolution and scale, and returns at once while these
    // three stay the same. The font is not part of that test, so each CaptionRuns must be used
    // with a single font.
    void prepare(QPaintDevice *d, const QFont &font, double px)
    {
        if (d == device && d->logicalDpiY() == dpi && px == pxPerMm)
            return;
        device = d;
        dpi = d->logicalDpiY();
        pxPerMm = px;
        runs.clear();
        const QFont f(font, d);
        for (const Col &col : kCols) {
            QTextLayout layout(QString::fromUtf8(col.heading), f, d);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            // Four times the column's width keeps a caption on one line: only this first line is
            // laid out, and words wrapped past it would be lost.
            line.setLineWidth(col.w * px * 4);
            layout.endLayout();
            const double width = line.naturalTextWidth();
            // Right alignment is worked out by hand from the natural width: "Qtdade" ends at (114
            // + 16) mm, so it starts at 130 mm less its own width.
            const double x = col.align == report::Align::Right ? (col.x + col.w) * px - width : col.x * px;
            // Centres the line in a box 3.8 mm high, the same height the drawText branch of
            // holderBand uses.
            const double y = (3.8 * px - line.height()) / 2;
            runs.emplace_back(QPointF(x, y), layout.glyphRuns());
        }
        // All of them as one run, drawn at once (one text object for the PDF, not seven).
        all = QGlyphRun();
        QList<quint32> indexes;
        QList<QPointF> positions;
        bool oneFont = true;
        for (const auto &[at, glyphs] : runs)
            for (const QGlyphRun &g : glyphs) {
                // The merged run takes the font of the first glyph run met; a default QRawFont
                // marks that none has been taken yet.
                if (all.rawFont() == QRawFont())
                    all.setRawFont(g.rawFont());
                // A glyph index has meaning only within its own font. If font fallback gives any
                // caption another font, merged stays false and holderBand draws the separate runs
                // instead.
                oneFont = oneFont && g.rawFont() == all.rawFont();
                indexes += g.glyphIndexes();
                // Each run's positions are relative to its own caption; adding the caption's
                // offset puts them all on the origin of the captions' box.
                for (const QPointF &pos : g.positions())
                    positions.push_back(pos + at);
            }
        all.setGlyphIndexes(indexes);
        all.setPositions(positions);
        merged = oneFont;
    }
};

// "Titular" with the holder, a rule and the captions of the lines.
report::Band holderBand(const QString &text)
{
    // The heights add up inside 9.6 mm: heading from 0.5 to 4.7, rule at 5.2, captions from 5.5 to
    // 9.3, closing rule at 9.4. Changing one of them means shifting those below it.
    return drawnBand(9.6, 0.4, [text](const report::BandContext &c, QPainter &p) {
        static const QFont heading = bandFont(8, true);
        static const QFont captions = bandFont(7, true);
        p.setPen(Qt::black);
        const double w = c.rect.width() / c.pxPerMm;
        p.setFont(heading);
        p.drawText(c.mm(0, 0.5, w, 4.2), Qt::AlignLeft | Qt::AlignVCenter, fitted(p, text, c.mm(0, 0, w, 0).width()));
        p.drawLine(c.mm(0, 5.2, w, 0).topLeft(), c.mm(0, 5.2, w, 0).topRight());
        p.setFont(captions);
        if (p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf) {
            // The captions are the same in every band: shaped once per file, then placed.
            thread_local CaptionRuns runs;
            runs.prepare(p.device(), captions, c.pxPerMm);
            const QPointF origin = c.mm(0, 5.5, 0, 0).topLeft();
            if (runs.merged) {
                p.drawGlyphRun(origin, runs.all);
            } else {
                for (const auto &[at, glyphs] : runs.runs)
                    for (const QGlyphRun &g : glyphs)
                        p.drawGlyphRun(origin + at, g);
            }
        } else {
            // The preview records its pages as pictures, which draw glyph runs slowly.
            for (const Col &col : kCols) {
                const Qt::Alignment a = col.align == report::Align::Right ? Qt::AlignRight : Qt::AlignLeft;
                p.drawText(c.mm(col.x, 5.5, col.w, 3.8), a | Qt::AlignVCenter, QString::fromUtf8(col.heading));
            }
        }
        p.drawLine(c.mm(0, 9.4, w, 0).topLeft(), c.mm(0, 9.4, w, 0).topRight());
    });
}

} // namespace

QString allItemsEntry(const ItemKind *kind)
{
    if (!kind)
        return QStringLiteral("Todos os itens");
    if (kind->letter == QLatin1Char('E'))
        return QStringLiteral("Todos os EPIs");
    if (kind->letter == QLatin1Char('F'))
        return QStringLiteral("Todas as Ferramentas");
    return QStringLiteral("Todos os itens diversos");
}

MovementFilter loanReportFilter(const LoanReportChoice &c)
{
    MovementFilter f;
    f.period = c.byReturnDate ? MovementFilter::ByReturnDate : MovementFilter::ByLoanDate;
    f.de = c.de;
    f.ate = c.ate;
    f.kind = c.kind;
    // The item text carries a code only when a kind is chosen; with no kind it is ignored,
    // whatever it says.
    if (c.kind && !reporting::ehTodos(c.item, reporting::Todos::Ambos))
        f.codigo = c.item.left(8);
    if (!reporting::ehTodos(c.entidade, reporting::Todos::Feminino))
        f.empresa = c.entidade.left(3);
    // A chosen holder overrides the entity filter, because its text names its own entity: "001
    // 00000012 Rui" gives empresa "001" from the first three characters and matricula "00000012"
    // from the eight that start at index 4.
    if (!reporting::ehTodos(c.titular, reporting::Todos::Masculino)) {
        f.empresa = c.titular.left(3);
        f.matricula = c.titular.mid(4, 8);
    }
    return f;
}

QStringList relatoLines(const LoanReportChoice &c)
{
    QString tipo = QStringLiteral("Tipo : Todos os itens");
    if (c.kind)
        tipo = c.kind->letter == QLatin1Char('E')   ? QStringLiteral("Tipo : EPI")
               : c.kind->letter == QLatin1Char('F') ? QStringLiteral("Tipo : Ferramenta")
                                                    : QStringLiteral("Tipo : Itens diversos");
    return {QStringLiteral("Período : %1 a %2").arg(ddmmyyyy(c.de), ddmmyyyy(c.ate)),
            QStringLiteral("Entidade : ") + c.entidade, QStringLiteral("Titular: ") + c.titular, tipo,
            QStringLiteral("Item : ") + c.item};
}

// The caller's list is assigned only on success, so after a failure it still holds what it held
// before. rows must not be null; error may be.
bool readLoanReport(QSqlDatabase db, const LoanReportChoice &choice, QList<LoanLine> *rows, QString *error)
{
    db::LongWork longWork;
    db::ReadSnapshot snapshot(db);
    if (!snapshot.isActive()) {
        if (error)
            *error = db::errorText(snapshot.lastError());
        return false;
    }
    QString failure;
    QList<LoanLine> read = LoanQueries(db).movements(loanReportFilter(choice), &failure);
    // Ended before the failure is looked at, so the snapshot is not held longer on either path.
    snapshot.end();
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    *rows = std::move(read);
    return true;
}

report::Report buildRelato(const QList<LoanLine> &rows, const QStringList &lines)
{
    report::Report r;
    r.name = QStringLiteral("Relato");
    r.marginsMm = QMarginsF(20, 6.35, 6.35, 6.35);
    r.header.title = QStringLiteral("RELATÓRIO DE EMPRÉSTIMOS");
    r.header.lines = lines;

    QVector<report::Values> values;
    values.reserve(rows.size());
    // Values follow the order of kFields, and dates and quantities go in already formatted as
    // text.
    for (const LoanLine &l : rows)
        values.push_back(report::Values{l.empresa, l.nomeEntidade, l.matricula, l.nomeTitular, ddmmyyyy(l.dataEntrega),
                                        l.tipo, l.codigo, l.nomeItem, loanQuantity(l.quantidade), l.patrimonio,
                                        ddmmyyyy(l.dataDevol)});
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(kFields, values));
    s.ruleBetweenRecords = true;
    s.lineHeightMm = 4;
    for (const Col &col : kCols) {
        report::Cell cell;
        cell.field = QString::fromLatin1(col.field);
        cell.xMm = col.x;
        cell.widthMm = col.w;
        cell.align = col.align;
        cell.style = report::Style{7};
        // Headings hold accents, as in "Código", and need UTF-8; the field names are plain ASCII
        // and must be spelled as in kFields.
        cell.csvName = QString::fromUtf8(col.heading);
        s.add(cell);
    }
    report::Group entity;
    entity.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Empresa")); };
    entity.headerBands = [](const report::Record &rec) {
        return std::vector<report::Band>{entityBand(QStringLiteral("Entidade: %1 %2").arg(
            rec.value(QStringLiteral("Empresa")).toString(), rec.value(QStringLiteral("NomeEntidade")).toString()))};
    };
    entity.keepTogether = true;
    report::Group holder;
    // A holder is the pair, so the key joins both: number 00000012 under entity 001 gives
    // "001|00000012" and stays apart from the same number under 002.
    holder.key = [](const report::Record &rec) {
        return QVariant(rec.value(QStringLiteral("Empresa")).toString() + QLatin1Char('|') +
                        rec.value(QStringLiteral("Matricula")).toString());
    };
    holder.headerBands = [](const report::Record &rec) {
        // One arg call with all three values fills the places in a single pass, so a "%1" inside a
        // name is not replaced in turn.
        return std::vector<report::Band>{holderBand(QStringLiteral("Titular  %1  %2  %3")
                                                        .arg(rec.value(QStringLiteral("Empresa")).toString(),
                                                             rec.value(QStringLiteral("Matricula")).toString(),
                                                             rec.value(QStringLiteral("Nome")).toString()))};
    };
    holder.keepTogether = true;
    s.groups = {entity, holder};
    return r;
}

// The returned table refers to rows without copying them: the list must outlive the table and stay
// unchanged until the last row is pulled.
sheet::ExportTable loanExportTable(const QList<LoanLine> &rows, const QString &firstCompany, const ItemKind *kind)
{
    sheet::ExportTable t;
    t.title.company = firstCompany;
    t.title.product = QStringLiteral("Tavelmor");
    t.title.title = QStringLiteral("REGISTRO DE EMPRÉSTIMOS");
    QString tipo = QStringLiteral("Tipo de Item: Todos os itens");
    if (kind)
        tipo = kind->letter == QLatin1Char('E')   ? QStringLiteral("Tipo de Item: EPIs")
               : kind->letter == QLatin1Char('F') ? QStringLiteral("Tipo de Item: Ferramentas")
                                                  : QStringLiteral("Tipo de Item: Itens diversos");
    t.title.filters = {tipo, QString()};
    // Sixteen headings, matched by position with the sixteen values built in next; the two "Nº
    // termo" columns are numResp, then numDevol.
    t.headings = {QStringLiteral("Cód Ent"),    QStringLiteral("Entidade"),     QStringLiteral("Matrícula"),
                  QStringLiteral("Titular"),    QStringLiteral("Contrato"),     QStringLiteral("Tipo"),
                  QStringLiteral("Código"),     QStringLiteral("Descrição"),    QStringLiteral("Patrimônio"),
                  QStringLiteral("Qtdade"),     QStringLiteral("Dt Entrega"),   QStringLiteral("Nº termo"),
                  QStringLiteral("Dt Devolução"), QStringLiteral("Nº termo"),   QStringLiteral("Pagas"),
                  QStringLiteral("Vale")};
    t.dates = sheet::DateMode::Value;
    t.sheetName = QStringLiteral("Empréstimos");
    // The position is shared by copies of next, so a copy carries on where the other stopped.
    // After the last row it keeps returning false; another pass needs a new table.
    auto at = std::make_shared<int>(0);
    t.next = [&rows, at](QVector<QVariant> &out) {
        if (*at >= rows.size())
            return false;
        const LoanLine &l = rows.at((*at)++);
        // These helpers turn a null number, an invalid date or an amount not above zero into an
        // empty QVariant, so the cell is blank instead of showing 0.
        const auto number = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toLongLong()); };
        const auto positive = [](double v) { return v > 0 ? QVariant(v) : QVariant(); };
        const auto date = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
        out = {l.empresa,      l.nomeEntidade,        l.matricula,        l.nomeTitular,      l.contrato,
               l.tipo,         l.codigo,              l.nomeItem,         l.patrimonio,       l.quantidade,
               date(l.dataEntrega), number(l.numResp), date(l.dataDevol), number(l.numDevol), positive(l.paga),
               l.vale > 0 ? sheet::moneyValue(l.vale) : QVariant()};
        return true;
    };
    return t;
}

} // namespace tav::loans
