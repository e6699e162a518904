/*
 * Prints a record sheet for each employee read. le selects the columns, and ficha lays them out as
 * one group per employee number: a hand-painted header band, the notes as an ordinary wrapped
 * cell, and the history as a footer band. The painting is deferred, so what it needs is copied
 * into the lambdas while the record is at hand. Columns are found by name throughout, so their
 * order is free, but a field used in the layout must be in the select list.
 */
#include "reports/custody/people/EmployeeSheets.h"

#include "platform/report/Format.h"

#include <QPainter>

namespace tav::custody {
namespace {

// Used twice: le selects these columns and the header band copies them for painting. A field added
// to campos but not here would be painted blank.
const char *const kColunas[] = {"Matricula", "Nome", "Empresa", "Dt_Admissao", "Dt_Demissao", "CPF", "RG", "ExpRG",
                                "CartTrabalho", "SerieTrabalho", "Turma", "Supervisores", "Encarregado", "Setor",
                                "Cargo", "Contrato", "Turno", "NCalca", "NCamisa", "NBota", "GuardaPO", "Macacao",
                                "Altura", "Peso", "Acuidade", "Foto", "Observacao", "Historico"};

} // namespace

bool EmployeeSheets::le(reporting::ReportBuild &b, const PessoasFiltro &f, bool ordemNome, reporting::Linhas *out)
{
    QStringList cols;
    for (const char *c : kColunas)
        cols << QStringLiteral("e.") + QLatin1String(c);
    // The values for the filter text are collected in binds by condicaoPessoas and must accompany
    // the statement it became part of.
    QVariantMap binds;
    const QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "))
                        + QStringLiteral(" FROM empregados e WHERE e.Matricula IS NOT NULL") + condicaoPessoas(f, &binds)
                        + (ordemNome ? QStringLiteral(" ORDER BY e.Nome") : QStringLiteral(" ORDER BY e.Matricula"));
    return b.le(sql, binds, out);
}

bool EmployeeSheets::usaOculos(const QVariant &acuidade)
{
    // The comparison is exact: a null or empty value, or a lower-case "s", leaves the box
    // unticked.
    return acuidade.toString() == QLatin1String("S");
}

report::Report EmployeeSheets::ficha(const reporting::Linhas &rows)
{
    using namespace report;
    Report r;
    r.name = QStringLiteral("Ficha");
    Section &s = r.addSection(rows.fonte());
    s.ruleBetweenRecords = true;
    // The sheet's block: text lines at the left, the photo's frame at the right.
    const double h = 4.6, fotoX = 160, fotoW = 36, fotoH = 40;
    // x and w are millimetres from the left of the block; line is a row number, multiplied by h
    // when drawn. suffix is a unit printed after the value, empty for none.
    struct Campo {
        const char *caption, *field;
        double x, w;
        int line;
        Format fmt;
        const char *suffix;
    };
    // Static, so the painting lambda can still use the table after ficha has returned. The boxes
    // end at 158 mm at most (120 + 38, or 130 + 28), clear of the photo that starts at 160; a
    // wider one would run into it.
    static const Campo campos[] = {
        {"Matrícula: ", "Matricula", 0, 40, 0, Format::Text, ""},
        {"Nome: ", "Nome", 42, 116, 0, Format::Text, ""},
        {"Empresa: ", "Empresa", 0, 78, 1, Format::Text, ""},
        {"Dt admis.: ", "Dt_Admissao", 80, 38, 1, Format::Date, ""},
        {"Dt demis.: ", "Dt_Demissao", 120, 38, 1, Format::Date, ""},
        {"CPF nº : ", "CPF", 0, 48, 2, Format::Text, ""},
        {"RG nº : ", "RG", 50, 44, 2, Format::Text, ""},
        {"Exp. : ", "ExpRG", 96, 62, 2, Format::Text, ""},
        {"Cart.Trabalho ", "CartTrabalho", 0, 60, 3, Format::Text, ""},
        {"Série: ", "SerieTrabalho", 62, 40, 3, Format::Text, ""},
        {"Gerência: ", "Turma", 0, 78, 4, Format::Text, ""},
        {"Supervisor: ", "Supervisores", 80, 78, 4, Format::Text, ""},
        {"Encarregado: ", "Encarregado", 0, 78, 5, Format::Text, ""},
        {"Setor: ", "Setor", 80, 78, 5, Format::Text, ""},
        {"Cargo: ", "Cargo", 0, 78, 6, Format::Text, ""},
        {"Contrato: ", "Contrato", 80, 48, 6, Format::Text, ""},
        {"Turno: ", "Turno", 130, 28, 6, Format::Text, ""},
        {"Nº calça: ", "NCalca", 0, 30, 7, Format::Text, ""},
        {"Nº camisa: ", "NCamisa", 32, 30, 7, Format::Text, ""},
        {"Nº calçado: ", "NBota", 64, 32, 7, Format::Text, ""},
        {"Jaleco: ", "GuardaPO", 98, 28, 7, Format::Text, ""},
        {"Macacão: ", "Macacao", 128, 30, 7, Format::Text, ""},
        {"Altura: ", "Altura", 0, 30, 8, Format::Decimal2, " m"},
        {"Peso: ", "Peso", 32, 30, 8, Format::Decimal2, " kg"},
    };
    Band bloco;
    bloco.heightMm = 9 * h + 2;
    bloco.spaceAfterMm = 1;
    // Drawn from the group's record: the block is the employee's whole sheet head.
    auto desenha = [=](const BandContext &c, const QVariantMap &rec) {
        QPainter *p = c.painter;
        p->save();
        p->setPen(Qt::black); // not the pen of the rule drawn before
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7.5);
        QFont fb = f;
        fb.setBold(true);
        for (const Campo &k : campos) {
            const QString cap = QString::fromUtf8(k.caption);
            const QVariant v = rec.value(QLatin1String(k.field));
            QString val = formatValue(v, k.fmt);
            // The unit is added to a stored value only, so an employee without a height does not
            // get a lone " m".
            if (!v.isNull() && *k.suffix)
                val += QString::fromUtf8(k.suffix);
            const QRectF box = c.mm(k.x, k.line * h, k.w, h);
            p->setFont(fb);
            // Measured on the device being painted, since the same font has different widths on
            // screen and printer. The value begins where the bold caption ends.
            const double capW = QFontMetricsF(fb, p->device()).horizontalAdvance(cap);
            p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, cap);
            p->setFont(f);
            // What the caption leaves is the room for the value; a longer one is cut with an
            // ellipsis so that it does not run over the next field.
            QRectF rest = box.adjusted(capW, 0, 0, 0);
            p->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(f, p->device()).elidedText(val, Qt::ElideRight, rest.width()));
        }
        // "Usa óculos:" with a drawn box.
        const QString oc = QStringLiteral("Usa óculos: ");
        const QRectF ocBox = c.mm(64, 8 * h, 40, h);
        p->setFont(fb);
        p->drawText(ocBox, Qt::AlignLeft | Qt::AlignVCenter, oc);
        const double ocW = QFontMetricsF(fb, p->device()).horizontalAdvance(oc);
        // A 3 mm square right after the caption, its top 1.5 mm above the middle of the line so
        // that it is centred on the text.
        const QRectF check(ocBox.left() + ocW, ocBox.center().y() - 1.5 * c.pxPerMm, 3 * c.pxPerMm, 3 * c.pxPerMm);
        p->setPen(QPen(Qt::black, 0.25 * c.pxPerMm));
        p->drawRect(check);
        if (usaOculos(rec.value(QStringLiteral("Acuidade")))) {
            p->drawLine(check.topLeft(), check.bottomRight());
            p->drawLine(check.topRight(), check.bottomLeft());
        }
        // The photo, or its empty frame.
        const QRectF frame = c.mm(fotoX, 0, fotoW, fotoH);
        const QByteArray foto = rec.value(QStringLiteral("Foto")).toByteArray();
        QImage img;
        // Missing bytes and bytes that are not a readable image both leave img null, and then the
        // frame is drawn alone.
        if (!foto.isEmpty())
            img = QImage::fromData(foto);
        // The image is stretched to the 36 by 40 mm frame whatever its proportions. The frame
        // comes afterwards so that its border lies over the picture's edge.
        if (!img.isNull())
            p->drawImage(frame, img);
        p->drawRect(frame);
        p->restore();
    };
    Group g;
    // Grouping by number, not by name, gives two employees with the same name a sheet each.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Matricula")); };
    g.keepTogether = true;
    g.headerBands = [bloco, desenha](const Record &rec) {
        // The band may be drawn after the record is gone: it keeps its own copy.
        QVariantMap valores;
        for (const char *c : kColunas)
            valores.insert(QLatin1String(c), rec.value(QLatin1String(c)));
        Band b = bloco;
        // Both the drawing function and the values are captured by copy, for the same reason.
        b.paint = [desenha, valores](const BandContext &c) { desenha(c, valores); };
        return std::vector<Band>{b};
    };
    g.footerBands = [](const Record &rec) {
        Band b;
        b.textStyle.pointSize = 7.5;
        b.spaceAfterMm = 3;
        // Escaping comes before the line breaks are replaced; the other way round the inserted
        // <br> would itself be escaped and printed as text.
        b.html = QStringLiteral("<p><b>Histórico:</b></p><p>")
                 + rec.value(QStringLiteral("Historico")).toString().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                 + QStringLiteral("</p>");
        return std::vector<Band>{b};
    };
    s.groups.push_back(g);
    // The notes are the group's detail cell, so they fall between the painted block and the
    // history. The width of 196 mm reaches the right edge of the photo, 160 + 36.
    Cell obs;
    obs.caption = QStringLiteral("Observações ");
    obs.field = QStringLiteral("Observacao");
    obs.xMm = 0;
    obs.widthMm = 196;
    obs.wrap = true;
    obs.csvName = QStringLiteral("Observacao");
    s.add(obs);
    return r;
}

} // namespace tav::custody
