/*
 * Lays out and assembles two printed reports on an employee: his record, which also serves as the
 * clearance, and the authorization for biometric collection. fichaReport and autorizaReport work
 * from a filled input alone, without the database, and return title bands, list sections and
 * summary bands. For the record, montaFicha reads the input first, and its result must be true
 * before fichaCompleta gets it. fichaCompleta and autorizaCompleta call the layout method, then
 * replace its provisional header with the one cabecalho reads. Painted bands keep a closure that
 * draws later, so it owns copies of what it prints; positions are in millimetres.
 */
#include "registries/employees/EmployeeFichaReport.h"

#include "data/Db.h"
#include "platform/report/Format.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <vector>

namespace tav::employees {

namespace {

using report::Align;
using report::Format;

// Text from the database must pass through here before it joins the markup of an HTML band, or a
// "<" or "&" in it would be read as markup.
QString esc(const QString &s) { return s.toHtmlEscaped(); }
QString day(const QDate &d) { return report::formatValue(d, Format::Date); }
// Zero counts as not filled in and gives an empty string, so the form shows a blank after ALTURA
// or PESO instead of a zero measure.
QString measure(double v) { return v == 0 ? QString() : report::formatDecimal(v, 2); }

// A caption and its value, at x (mm from the band's left), on one line of a block.
struct Pair {
    QString caption;
    QString value;
    double x = 0;
    double captionW = 22;
    // A minimum for text: block() widens it when there is free room to the right. For a tick box
    // it is the width as given.
    double valueW = 60;
    bool tick = false; // the value is a tick box ("S" ticked)
};
using Line = std::vector<Pair>;

// The columns both lists open with: date, time, the item's code and its name.
report::Section &dateTimeCodeName(report::Section &s, const QString &codeField, double nameWidth)
{
    // The four columns join edge to edge, with NOME starting at 41, so nameWidth decides where the
    // caller's next column may begin: 66 ends at 107 (Nº RESP) and 80 ends at 121 (Nº TERMO).
    return s.field(QStringLiteral("DATA"), QStringLiteral("Data"), 0, 16, Align::Left, Format::Date)
        .field(QStringLiteral("HORA"), QStringLiteral("Hora"), 16, 10, Align::Left, Format::Time)
        .field(QStringLiteral("CÓDIGO"), codeField, 26, 15)
        .field(QStringLiteral("NOME"), QStringLiteral("Nome"), 41, nameWidth);
}

QFont font(double pt, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

// A framed block: its heading, then lines of captions and values; a picture in its
// right part when given (the photo, 3x4).
report::Band block(const QString &heading, const std::vector<Line> &lines, const QByteArray &photo = {})
{
    const double lineH = 4.4;
    // Room is kept as soon as there are photo bytes, even if they turn out not to decode. The
    // picture itself is drawn, and the text narrowed for it, on the decoded image.
    const double photoH = photo.isEmpty() ? 0 : 40;
    // The taller of text and photo wins. Six lines need 26.4 mm, so with a photo the body is 41;
    // ten lines need 44, so the photo adds nothing.
    const double bodyH = std::max(lineH * double(lines.size()), photoH + 1);
    report::Band b;
    // 5.5 for the heading, where the first line also starts, then the body, then 1.5 so that the
    // frame's lower edge, at bodyH + 6.5, stays inside the band.
    b.heightMm = 5.5 + bodyH + 1.5;
    b.spaceAfterMm = 1.5;
    QImage img;
    if (!photo.isEmpty())
        img = QImage::fromData(photo);
    // Everything is captured by value because the closure outlives this call: heading and lines
    // are references to the caller's arguments, and img and the sizes are locals.
    b.paint = [heading, lines, img, bodyH, lineH](const report::BandContext &c) {
        QPainter &p = *c.painter;
        // The band's width comes in device pixels; w is the same in millimetres, the unit that
        // c.mm takes.
        const double w = c.rect.width() / c.pxPerMm;
        p.setPen(Qt::black);
        p.drawRect(c.mm(0, 0.3, w - 0.2, 5.2 + bodyH + 1));
        p.setFont(font(8.5, true));
        p.drawText(c.mm(1, 0.5, w - 2, 4.8), Qt::AlignLeft | Qt::AlignVCenter, heading);
        double y = 5.5;
        for (const Line &l : lines) {
            for (size_t k = 0; k < l.size(); ++k) {
                const Pair &pr = l[k];
                p.setFont(font(7, true));
                p.drawText(c.mm(1 + pr.x, y, pr.captionW, lineH), Qt::AlignLeft | Qt::AlignVCenter, pr.caption);
                // A value longer than its box takes the room up to the next caption (or
                // the photo, or the frame), in a smaller type when it must: never cut.
                const bool besidePhoto = !img.isNull() && y < 46 && y + lineH > 6;
                // The limit on the right, counted like Pair::x. With a photo the last value of a
                // line stops at w - 34 once the 1 mm margin is added, 2 mm short of the picture.
                // The tenth line starts at y 45.1, still above the photo's lower edge at 46, so it
                // is narrowed too.
                const double end = k + 1 < l.size() ? l[k + 1].x : w - 2 - (besidePhoto ? 33 : 0);
                // NOME in the employee's block has x 0, caption 25 and the next caption at 100, so
                // its 72 grows to 75. The stated width remains the floor when the room up to the
                // limit is smaller.
                const double valueW = std::max(pr.valueW, end - pr.x - pr.captionW);
                QFont vf = font(7.5, false);
                if (!pr.tick) {
                    // Measured against the painter's own device, since the same point size gives a
                    // different number of pixels on screen and on a printer; the division brings
                    // it back to millimetres.
                    const double wide = QFontMetricsF(vf, p.device()).horizontalAdvance(pr.value) / c.pxPerMm;
                    if (wide > valueW - 0.5)
                        vf.setPointSizeF(std::max(5.0, 7.5 * (valueW - 0.5) / wide));
                }
                // The reduced size belongs to this value alone: vf is made anew for each pair, so
                // a long name does not shrink its neighbours.
                p.setFont(vf);
                // A tick box keeps its stated width, because the widening is meant for text that
                // needs more room.
                const QRectF v = c.mm(1 + pr.x + pr.captionW, y, pr.tick ? pr.valueW : valueW, lineH);
                if (pr.tick) {
                    // A 3 mm square at the left of the value's box, centred on the line's height.
                    // A value other than "S" leaves it empty.
                    const double s = 3 * c.pxPerMm;
                    const QRectF box(v.left(), v.center().y() - s / 2, s, s);
                    p.drawRect(box);
                    if (pr.value == QLatin1String("S"))
                        p.drawText(box, Qt::AlignCenter, QStringLiteral("X"));
                } else {
                    p.drawText(v, Qt::AlignLeft | Qt::AlignVCenter, pr.value);
                }
            }
            y += lineH;
        }
        if (!img.isNull()) {
            // The image is stretched to exactly 30 by 40 mm whatever its own proportions. The
            // limit computed for the values beside it depends on this left edge at w - 32, so
            // change both together.
            const QRectF r = c.mm(w - 32, 6, 30, 40);
            p.drawImage(r, img);
        }
    };
    return b;
}

// html is taken as finished markup; the caller escapes any plain text he puts in it.
report::Band textBand(const QString &html, double pt, double spaceAfter = 2)
{
    report::Band b;
    b.html = html;
    b.textStyle.pointSize = pt;
    b.spaceAfterMm = spaceAfter;
    return b;
}

// Turns plain text into one justified paragraph per line, escaping each. The carriage return goes
// first, so that a blank line ended by CR LF is seen as empty; it then gets a non-breaking space,
// which keeps its height. "a", blank, "b" gives three paragraphs, and an empty text gives one
// blank paragraph.
QString paragraphs(const QString &text)
{
    QString html;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        html += QStringLiteral("<p align=justify style=\"margin:0\">") + (line.isEmpty() ? QStringLiteral("&nbsp;") : esc(line))
              + QStringLiteral("</p>");
    }
    return html;
}

} // namespace

namespace {
// Both reports share the number 2000, so the name is what tells their keys apart.
reporting::ReportKey key2000(const QString &nome, const QString &titulo)
{
    reporting::ReportKey k;
    k.numero = 2000;
    k.nome = nome;
    k.tituloPadrao = titulo;
    return k; // an older report: a missing row stays missing
}
} // namespace

reporting::ReportKey fichaKey() { return key2000(QStringLiteral("Ficha"), kFichaTitulo); }
reporting::ReportKey autorizaKey() { return key2000(QStringLiteral("Autoriza"), kAutorizaTitulo); }

// Builds the layout for all three choices of Mostrar. They share the bands and the list; the
// clearance changes the title and adds the vouchers and its sentence, and the history changes the
// list's heading.
report::Report fichaReport(const FichaInput &in)
{
    const DadosEmpregado &e = in.empregado;
    const FichaOptions &o = in.opcoes;
    const bool valor = o.incluirValor;
    const bool nadaConsta = o.mostrar == FichaOptions::Mostrar::NadaConsta;
    const bool historico = o.mostrar == FichaOptions::Mostrar::Historico;

    report::Report r;
    r.name = QStringLiteral("Ficha");
    r.header.title = nadaConsta ? kNadaConstaTitulo : kFichaTitulo;

    // Left edge of the second column of captions. The first column's value boxes end at 97, which
    // leaves them 3 mm to grow into.
    const double c2 = 100;
    // Each entry follows the order of Pair's fields: caption, value, x, caption width, value width
    // and, where given, tick.
    std::vector<Line> dados{
        {{QStringLiteral("NOME"), e.nome, 0, 25, 72}, {QStringLiteral("MATRÍCULA"), e.matricula, c2, 22, 35}},
        {{in.portugal ? QStringLiteral("NIF:") : QStringLiteral("CPF Nº"), e.cpf, 0, 25, 72},
         {QStringLiteral("PIS Nº"), e.pis, c2, 22, 35}},
        {{QStringLiteral("RG"), e.rg, 0, 25, 27}, {QStringLiteral("EXPEDIDOR"), e.expRG, 52, 18, 28},
         {QStringLiteral("DT EXPEDIÇÃO"), day(e.dtEmitRG), c2, 22, 35}},
        {{QStringLiteral("SETOR"), e.setor, 0, 25, 72}, {QStringLiteral("GERÊNCIA"), e.turma, c2, 22, 35}},
        {{QStringLiteral("SUPERVISOR"), e.supervisores, 0, 25, 72}, {QStringLiteral("ENCARREGADO"), e.encarregado, c2, 22, 35}},
        {{QStringLiteral("CARGO"), e.cargo, 0, 25, 72}, {QStringLiteral("CBO"), e.cbo, c2, 22, 35}},
        {{QStringLiteral("CONTRATO"), e.contrato, 0, 25, 72}, {QStringLiteral("EMPRESA"), e.empresa, c2, 22, 40}},
        {{QStringLiteral("DATA ADMISSÃO"), day(e.admissao), 0, 25, 72}, {QStringLiteral("DATA DEMISSÃO"), day(e.demissao), c2, 22, 35}},
        {{QStringLiteral("Estado Cívil"), e.estadoCivil, 0, 25, 72}, {QStringLiteral("ESCOLARIDADE"), e.escolaridade, c2, 22, 35}},
        {{QStringLiteral("OBSERVAÇÕES"), e.observacao, 0, 25, 132}},
    };
    r.titleBands.push_back(block(QStringLiteral("DADOS DO EMPREGADO"), dados, e.foto));
    std::vector<Line> medidas{
        {{QStringLiteral("Nº CALÇA"), e.nCalca, 0, 16, 12}, {QStringLiteral("Nº CAMISA"), e.nCamisa, 30, 16, 12},
         {QStringLiteral("Nº CALÇADO"), e.nBota, 60, 18, 12}, {QStringLiteral("ALTURA"), measure(e.altura), 92, 13, 14},
         {QStringLiteral("PESO"), measure(e.peso), 121, 10, 14},
         {QStringLiteral("USO ÓCULOS"), e.oculos ? QStringLiteral("S") : QStringLiteral("N"), 147, 18, 6, true}},
        {{QStringLiteral("JALECO"), e.guardaPO, 0, 16, 12}, {QStringLiteral("MACACÃO"), e.macacao, 30, 16, 12}},
    };
    r.titleBands.push_back(block(QStringLiteral("MEDIDAS"), medidas));
    r.titleBands.push_back(textBand(QStringLiteral("<p style=\"margin:0\"><b>HISTÓRICO</b></p>") + paragraphs(e.historico), 7.5));
    // The heading changes for the history alone; the clearance, like the default view, lists what
    // he still holds.
    r.titleBands.push_back(textBand(
        QStringLiteral("<p align=center style=\"margin:0\"><b>%1</b></p>")
            .arg(historico ? QStringLiteral("HISTÓRICO DE ENTREGAS AO EMPREGADO") : QStringLiteral("ITENS EM PODER DO EMPREGADO")),
        9, 0));

    // The list.
    const QStringList fields{QStringLiteral("Tipo"),     QStringLiteral("Data"),     QStringLiteral("Hora"),
                             QStringLiteral("Codigo"),   QStringLiteral("Nome"),     QStringLiteral("NResponsa"),
                             QStringLiteral("Quantidade"), QStringLiteral("Unidade"), QStringLiteral("VlUnitario"),
                             QStringLiteral("Recibo"),   QStringLiteral("VlTotal"),  QStringLiteral("patrimonio"),
                             QStringLiteral("descricao"), QStringLiteral("DtDevolver")};
    // Values are matched to the field names by position, so a field added or moved above must be
    // added or moved here at the same place. A zero NResponsa goes in as a null value instead of
    // the number 0.
    QVector<report::Values> rows;
    rows.reserve(in.lista.itens.size());
    for (const ListaItem &i : in.lista.itens)
        rows.push_back({i.tipo, i.data, i.hora, i.codigo, i.nome, i.nResponsa == 0 ? QVariant() : QVariant(i.nResponsa),
                        i.quantidade, i.unidade, i.vlUnitario, i.recibo, i.vlTotal(), i.patrimonio, i.descricao,
                        i.dtDevolver});
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(fields, std::move(rows)));
    s.caption = QStringLiteral("ITENS ENTREGUES");
    dateTimeCodeName(s, QStringLiteral("Codigo"), 66)
        .field(QStringLiteral("Nº RESP"), QStringLiteral("NResponsa"), 107, 13, Align::Right, Format::Integer)
        .field(QStringLiteral("QTD"), QStringLiteral("Quantidade"), 121, 12, Align::Right, Format::Decimal2)
        .field(QStringLiteral("UNID"), QStringLiteral("Unidade"), 134, 11);
    // The value columns are optional but the others keep their positions: Nº REC stays at 163
    // either way, leaving a gap from 145 when VL UNIT is absent.
    if (valor)
        s.field(QStringLiteral("VL UNIT"), QStringLiteral("VlUnitario"), 145, 16, Align::Right, Format::Money);
    s.field(QStringLiteral("Nº REC"), QStringLiteral("Recibo"), 163, 16);
    if (valor)
        s.field(QStringLiteral("VL TOTAL"), QStringLiteral("VlTotal"), 179, 18, Align::Right, Format::Money);
    {
        // The asset number and its description run from 41 to 161, across several columns of the
        // main line, so they need a line of their own. The left edge is that of NOME, which puts
        // them under the item's name.
        report::Cell pat;
        pat.caption = QStringLiteral("PATRIMÔNIO:");
        pat.value = [](const report::Record &rec) {
            return QVariant(rec.value(QStringLiteral("patrimonio")).toString() + QStringLiteral("  ")
                            + rec.value(QStringLiteral("descricao")).toString());
        };
        pat.xMm = 41;
        pat.widthMm = 120;
        pat.line = 1;
        pat.style.pointSize = 6.5;
        s.add(pat);
    }
    s.ruleBetweenRecords = true;
    // How many items, under "QTD"; their value, under "VL TOTAL".
    auto listTotal = [](report::Total::Op op, const QString &label) {
        const bool count = op == report::Total::Count;
        report::Total t;
        t.op = op;
        // The count is of list rows, not of quantities: a row with Quantidade 10 adds 1. The
        // positions repeat those of the QTD and VL TOTAL columns and must follow them if they
        // move.
        t.field = count ? QStringLiteral("Codigo") : QStringLiteral("VlTotal");
        t.xMm = count ? 121 : 179;
        t.widthMm = count ? 12 : 18;
        t.format = count ? Format::Integer : Format::Money;
        t.label = label;
        t.labelWidthMm = count ? 25 : 28;
        return t;
    };
    auto countTotal = [&] { return listTotal(report::Total::Count, QStringLiteral("Qtos itens:")); };
    auto sumTotal = [&](const QString &label) { return listTotal(report::Total::Sum, label); };
    // Groups by kind. Tipo is also the first sort key of Lista::itens, so the rows of one kind
    // arrive together and each kind forms a single group.
    report::Group g;
    g.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Tipo")); };
    g.header = [](const report::Record &rec) { return rec.value(QStringLiteral("Tipo")).toString(); };
    g.totals.push_back(countTotal());
    // The footer's text already names the subtotal, so the sum itself carries no label. Without
    // values the group closes with its count alone.
    if (valor) {
        g.totals.push_back(sumTotal(QString()));
        g.footer = [](const report::Record &rec) { return QStringLiteral("Total de ") + rec.value(QStringLiteral("Tipo")).toString(); };
    }
    s.groups.push_back(g);
    s.totals.push_back(countTotal());
    if (valor)
        s.totals.push_back(sumTotal(QStringLiteral("Total geral....")));

    if (nadaConsta) {
        if (in.valesOk && !in.vales.isEmpty()) {
            const QStringList vf{QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Item"), QStringLiteral("Nome"),
                                 QStringLiteral("NumeroDevol"), QStringLiteral("Vale"), QStringLiteral("ValorVale")};
            // Same rule as for the list: the order here is that of vf, and a voucher without a
            // term number gets a null value in place of 0.
            QVector<report::Values> vr;
            for (const ValePendente &v : in.vales)
                vr.push_back({v.data, v.hora, v.item, v.nome, v.numeroDevol == 0 ? QVariant() : QVariant(v.numeroDevol),
                              v.vale, v.valorVale});
            report::Section &vs = r.addSection(std::make_shared<report::ListRowSource>(vf, std::move(vr)));
            vs.caption = QStringLiteral("VALES PENDENTES");
            vs.hideWhenEmpty = true;
            dateTimeCodeName(vs, QStringLiteral("Item"), 80)
                .field(QStringLiteral("Nº TERMO"), QStringLiteral("NumeroDevol"), 121, 16, Align::Right, Format::Integer)
                .field(QStringLiteral("QTDADE"), QStringLiteral("Vale"), 138, 16, Align::Right, Format::Decimal2)
                .field(QStringLiteral("VALOR"), QStringLiteral("ValorVale"), 156, 22, Align::Right, Format::Money);
            vs.total(QStringLiteral("ValorVale"), report::Total::Sum, 156, 22, QStringLiteral("Total de vales"), Format::Money);
        }
        const int vales = in.valesOk ? int(in.vales.size()) : 0;
        // Uses emPoder, the separate count of everything he holds, and not the number of rows
        // listed: with the panel filtered to tools the list may be empty while the sentence still
        // reports held EPIs.
        r.summaryBands.push_back(textBand(QStringLiteral("<p style=\"margin-top:8px\"><b>%1</b></p>")
                                              .arg(esc(EmployeeFicha::textoNadaConsta(in.emPoder, vales))),
                                          9));
    }
    if (o.incluirTermo)
        r.summaryBands.push_back(textBand(QStringLiteral("<p style=\"margin-top:8px\"><b>TERMO</b></p>") + paragraphs(in.termoNC), 9));
    return r;
}

// Fills the authorization from the employee and the company: both data blocks, the company's own
// termoBio as the text, then the signature. The header title set here is provisional, since
// autorizaCompleta replaces the whole header.
report::Report autorizaReport(const AutorizaInput &in)
{
    const DadosEmpregado &e = in.empregado;
    const EmpresaAutoriza &c = in.empresa;
    report::Report r;
    r.name = QStringLiteral("Autoriza");
    r.header.title = kAutorizaTitulo;
    r.closingLine = false;
    std::vector<Line> empresa{
        {{QStringLiteral("EMPRESA"), c.empresa, 0, 22, 95}, {QStringLiteral("CNPJ"), c.cnpj, 125, 14, 45}},
        {{QStringLiteral("ENDEREÇO"), c.endereco, 0, 22, 95}, {QStringLiteral("BAIRRO"), c.bairro, 125, 14, 45}},
        {{QStringLiteral("CIDADE"), c.cidade, 0, 22, 95}, {QStringLiteral("UF"), c.uf, 125, 14, 45}},
    };
    r.titleBands.push_back(block(QStringLiteral("DADOS DA EMPRESA"), empresa));
    std::vector<Line> empregado{
        {{QStringLiteral("NOME"), e.nome, 0, 26, 120}},
        {{QStringLiteral("CPF Nº"), e.cpf, 0, 26, 120}},
        {{QStringLiteral("MATRÍCULA"), e.matricula, 0, 26, 120}},
        {{QStringLiteral("CARGO"), e.cargo, 0, 26, 120}},
        {{QStringLiteral("DATA ADMISSÃO"), day(e.admissao), 0, 26, 120}},
        {{QStringLiteral("RG"), e.rg, 0, 26, 50}, {QStringLiteral("EXP"), e.expRG, 80, 10, 40}},
    };
    r.titleBands.push_back(block(QStringLiteral("DADOS DO EMPREGADO"), empregado, e.foto));
    r.titleBands.push_back(textBand(QStringLiteral("<p style=\"margin-top:6px\"><b>AUTORIZAÇÃO</b></p>") + paragraphs(c.termoBio), 10));
    // The signature band. With w 190 the line runs from 45 to 145 at 14 mm down, the name is
    // centred just below it, and the place and date stand at the right from 26 to 31, inside the
    // 34 mm.
    report::Band sig;
    sig.heightMm = 34;
    const QString nome = e.nome;
    const QString local = c.cidade + QStringLiteral(", ") + day(in.data);
    sig.paint = [nome, local](const report::BandContext &ctx) {
        QPainter &p = *ctx.painter;
        const double w = ctx.rect.width() / ctx.pxPerMm;
        p.setPen(Qt::black);
        const QRectF line = ctx.mm(w / 2 - 50, 14, 100, 0);
        p.drawLine(line.topLeft(), line.topRight());
        p.setFont(font(9, false));
        p.drawText(ctx.mm(w / 2 - 60, 15, 120, 5), Qt::AlignHCenter | Qt::AlignVCenter, nome);
        p.drawText(ctx.mm(0, 26, w, 5), Qt::AlignRight | Qt::AlignVCenter, local);
    };
    r.summaryBands.push_back(sig);
    return r;
}

// Title, code and revision come from the stored settings for the key; the company's name and logo
// come from the caller. With empty logo bytes the image is left unset, though its size is still
// worked out from the two measures.
report::HeaderBlock cabecalho(QSqlDatabase db, const reporting::ReportKey &key, const QString &empresa,
                              const QByteArray &logo, int comprimento, int largura)
{
    const reporting::HeaderTexts t = reporting::cabecalhoRelatorio(db, key);
    report::HeaderBlock h;
    h.title = t.titulo;
    h.code = t.codigo;
    h.revision = t.revisao;
    h.companyName = empresa;
    if (!logo.isEmpty())
        h.logo = QImage::fromData(logo);
    h.logoSizeMm = reporting::tamanhoLogo(comprimento, largura);
    return h;
}

// Reads what fichaReport needs. The held count and the vouchers are read for the clearance alone,
// and the term's text when asked for; otherwise those fields of out stay as they were. A failed
// count stops the work, as the clearance sentence rests on it: false is returned with out partly
// filled, and it must not be printed.
bool montaFicha(QSqlDatabase db, const QString &matricula, const FichaOptions &options, bool portugal, FichaInput *out,
                QString *error)
{
    EmployeeFicha rec(db);
    out->opcoes = options;
    out->portugal = portugal;
    out->empregado = rec.empregado(matricula);
    out->lista = rec.montaLista(matricula, options);
    if (options.mostrar == FichaOptions::Mostrar::NadaConsta) {
        out->emPoder = rec.itensEmPoder(matricula);
        if (out->emPoder < 0) {
            if (error)
                *error = QStringLiteral("Não foi possível contar os itens em poder do empregado: ") + db::errorText(db.lastError());
            return false;
        }
        out->vales = rec.valesPendentes(matricula, &out->valesOk);
    }
    if (options.incluirTermo)
        out->termoNC = rec.termoNC();
    return true;
}

report::Report fichaCompleta(QSqlDatabase db, const FichaInput &in)
{
    report::Report r = fichaReport(in);
    // qEmpresas on the employee's company (its first row when he names none known).
    const reporting::Empresa e = reporting::carregaEmpresa(db, in.empregado.empresa);
    // Taken before the next assignment replaces the whole header, title included.
    const QString title = r.header.title;
    r.header = cabecalho(db, fichaKey(), e.encontrada ? e.nome : in.empregado.empresa, {}, e.comprimento, e.largura);
    // The company's logo is set directly here, which is why cabecalho was given no bytes; the
    // logo's size was already set there from the company's measures.
    r.header.logo = e.logo;
    // The clearance keeps its own title; code and revision still come from the rule.
    if (title == kNadaConstaTitulo)
        r.header.title = title;
    return r;
}

// When the employee's company was not found, the header carries the name in principal, and the
// logo fields come from the empty EmpresaAutoriza.
report::Report autorizaCompleta(QSqlDatabase db, const AutorizaInput &in, const QString &principal)
{
    report::Report r = autorizaReport(in);
    const EmpresaAutoriza &c = in.empresa;
    r.header = cabecalho(db, autorizaKey(), c.encontrada ? c.empresa : principal, c.logo, c.comprimento, c.largura);
    return r;
}

} // namespace tav::employees
