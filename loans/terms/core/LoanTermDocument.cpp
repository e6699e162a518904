/*
 * Builds the printable loan term, for items handed over or given back, as a report::Report.
 * loanLayoutFor() picks the layout, readLoanCompany() loads the company row, applyLoanHeaderRule()
 * fills title, code and revision, and buildLoanTermReport() turns the filled LoanTermDocument into
 * page bands, a section of lines and summary bands. The layout must be in the document before the
 * last two run, since both read it. Columns, field names and row values are tied together through
 * kFields.
 */
#include "loans/terms/core/LoanTermDocument.h"

#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "shell/reporting/ReportHeader.h"
#include "terms/core/TermDocument.h"

#include <QLocale>
#include <QPainter>
#include <cmath>

namespace tav::loans {
namespace {

using report::Align;

// One printed column: `x` and `w` are millimetres from the left margin, and `field` must be one of
// the names in kFields.
struct Col {
    QString heading, field;
    double x, w;
    Align align = Align::Left;
};

// The columns of each layout, by its name.
QVector<Col> columnsOf(const LoanLayout &l)
{
    // Columns must fit between the margins set in buildLoanTermReport(). Responsibility terms have
    // 210 - 20 - 6.35 = 183.65 mm and their last column ends at 183; return terms have 197.3 mm
    // and theirs ends at 197. Widening one column means moving those to its right.
    const bool epi = l.letter == QLatin1Char('E');
    if (l.type == TermType::Return) {
        // The EPI return shows the CA number and has no return date column; the other kinds show
        // the date and no CA.
        if (epi)
            return {{"Nº", "n", 0, 7, Align::Right},       {"Código", "codigo", 8, 15},
                    {"Descrição", "nome", 24, 60},          {"CA", "ca", 85, 16},
                    {"Ref", "patrimonio", 102, 22},         {"Motivo", "motivoDevol", 125, 34},
                    {"Paga", "paga", 160, 11, Align::Right}, {"Dev", "quantidade", 172, 11, Align::Right},
                    {"Vale", "vale", 184, 13, Align::Right}};
        return {{"Nº", "n", 0, 7, Align::Right},       {"Código", "codigo", 8, 15},
                {"Descrição", "nome", 24, 54},          {"Patrimônio", "patrimonio", 79, 22},
                {"Motivo", "motivoDevol", 102, 30},     {"Data", "dataDevol", 133, 13},
                {"Paga", "paga", 147, 11, Align::Right}, {"Dev", "quantidade", 159, 11, Align::Right},
                {"Vale", "vale", 171, 26, Align::Right}};
    }
    // With a signature per item, the "Assinatura" column takes the place of the unit. Its field
    // holds an empty text, which leaves the cell free for signing.
    if (l.signaturePerItem) {
        if (epi)
            return {{"Nº", "n", 0, 6, Align::Right},      {"Entrega", "dataEntrega", 7, 12},
                    {"Código", "codigo", 20, 15},          {"Descrição", "nome", 36, 48},
                    {"CA", "ca", 85, 14},                  {"Ref", "patrimonio", 100, 17},
                    {"Motivo", "motivo", 118, 21},         {"Qtd", "quantidade", 140, 12, Align::Right},
                    {"Assinatura", "assinatura", 154, 29}};
        return {{"Nº", "n", 0, 6, Align::Right},      {"Entrega", "dataEntrega", 7, 12},
                {"Código", "codigo", 20, 15},          {"Descrição", "nome", 36, 50},
                {"Patrimônio", "patrimonio", 87, 22},  {"Motivo", "motivo", 110, 28},
                {"Qtd", "quantidade", 139, 13, Align::Right}, {"Assinatura", "assinatura", 154, 29}};
    }
    if (epi)
        return {{"Nº", "n", 0, 6, Align::Right},      {"Entrega", "dataEntrega", 7, 12},
                {"Código", "codigo", 20, 15},          {"Descrição", "nome", 36, 54},
                {"CA", "ca", 91, 15},                  {"Ref", "patrimonio", 107, 20},
                {"Motivo", "motivo", 128, 27},         {"Qtd", "quantidade", 156, 13, Align::Right},
                {"Unid", "unidade", 170, 13}};
    return {{"Nº", "n", 0, 6, Align::Right},      {"Entrega", "dataEntrega", 7, 12},
            {"Código", "codigo", 20, 15},          {"Descrição", "nome", 36, 58},
            {"Patrimônio", "patrimonio", 95, 25},  {"Motivo", "motivo", 121, 33},
            {"Qtdade", "quantidade", 155, 14, Align::Right}, {"Unid", "unidade", 170, 13}};
}

// The order here is the order of the values in each row that buildLoanTermReport() fills. A field
// added or moved in one place must be added or moved in the other, or columns would print a
// neighbour's value.
const QStringList kFields{"n",        "dataEntrega", "codigo", "nome",  "ca",   "patrimonio", "motivo",
                          "motivoDevol", "dataDevol", "quantidade", "paga", "vale", "unidade", "assinatura"};

QString shortDate(const QDate &d) { return shownDate(d, true); }

// The locale is fixed, so the month reads in Portuguese whatever the system language: "5 de março
// de 2024". The quotes keep the "d" of "de" from being taken as the day.
QString longDate(const QDate &d)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, QStringLiteral("d 'de' MMMM 'de' yyyy"));
}

// The block under a heading as page band: the same look as the custody terms' blocks,
// drawn on every page.
report::PageBand blockBand(const QString &heading, const std::vector<terms::BlockLine> &left,
                           const std::vector<terms::BlockLine> &right)
{
    // A page band's paint function also receives a record, which this block has no use for. The
    // wrapper drops it and holds its own copy of the block's paint function, because `b` is gone
    // by the time a page is drawn.
    const report::Band b = terms::pairsBand(heading, left, right);
    report::PageBand p;
    p.heightMm = b.heightMm;
    p.spaceAfterMm = 0.8;
    p.paint = [paint = b.paint](const report::BandContext &c, const report::Record &) { paint(c); };
    return p;
}

// Makes a one-line page band with centred text and, if asked, a rule below. For a height of 5 mm
// the text box is 4.4 mm high and the rule lies at 4.7, so both stay inside the band.
report::PageBand lineBand(const QString &text, double heightMm, bool bold = true, bool rule = true)
{
    report::PageBand p;
    p.heightMm = heightMm;
    p.spaceAfterMm = 0.5;
    p.paint = [text, heightMm, bold, rule](const report::BandContext &c, const report::Record &) {
        QPainter &painter = *c.painter;
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8.5);
        f.setBold(bold);
        painter.setFont(f);
        painter.setPen(Qt::black);
        // The band's rectangle is in pixels while c.mm() takes millimetres, so the width is
        // converted before it is used.
        const double w = c.rect.width() / c.pxPerMm;
        painter.drawText(c.mm(0, 0, w, heightMm - 0.6), Qt::AlignCenter, text);
        if (rule)
            painter.drawLine(c.mm(0, heightMm - 0.3, w, 0).topLeft(), c.mm(0, heightMm - 0.3, w, 0).topRight());
    };
    return p;
}

} // namespace

// Whole quantities print without decimals, others with up to three: 2.5 is formatted with three
// decimals and then loses its two closing zeros. The tolerance lets a value such as 2.9999999999,
// left by floating-point sums, print as 3.
QString loanQuantity(double v)
{
    if (std::abs(v - std::round(v)) < 1e-9)
        return report::formatValue(v, report::Format::Thousands0);
    QString s = report::formatValue(v, report::Format::Thousands3);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

// The table is built on the first call and lives until the program ends, so references to its
// entries stay valid and loanLayoutFor() can return one.
const QVector<LoanLayout> &loanLayouts()
{
    // The first entry is the fallback of loanLayoutFor(). The names also serve as report key and
    // are compared letter by letter in buildLoanTermReport(), so their uneven capitals, as in
    // "TermodevolEPI", must stay as they are.
    static const QVector<LoanLayout> all{
        {"TermoEPI", 'E', TermType::Responsibility, false, "TERMO DE RESPONSABILIDADE - EPI"},
        {"TermoEPIA", 'E', TermType::Responsibility, true, "TERMO DE RESPONSABILIDADE - EPI"},
        {"TermoFerramenta", 'F', TermType::Responsibility, false, "TERMO DE RESPONSABILIDADE - FERRAMENTA"},
        {"TermoFerramentaA", 'F', TermType::Responsibility, true, "TERMO DE RESPONSABILIDADE - FERRAMENTA"},
        {"TermoInsumo", 'I', TermType::Responsibility, false, "TERMO DE RESPONSABILIDADE - ITENS DIVERSOS"},
        {"TermoInsumoA", 'I', TermType::Responsibility, true, "TERMO DE RESPONSABILIDADE - ITENS DIVERSOS"},
        {"TermodevolEPI", 'E', TermType::Return, false, "TERMO DE DEVOLUÇÃO - EPI"},
        {"TermoDevolFerr", 'F', TermType::Return, false, "TERMO DE DEVOLUÇÃO - FERRAMENTA"},
        {"TermoDevolInsumo", 'I', TermType::Return, false, "TERMO DE DEVOLUÇÃO - ITENS DIVERSOS"},
    };
    return all;
}

// The signature flag counts for responsibility terms alone, as return terms have one layout per
// letter: Return, 'F' and true still gives "TermoDevolFerr". A letter not in the table falls back
// to "TermoEPI", for either type.
const LoanLayout &loanLayoutFor(TermType type, QChar letter, bool signaturePerItem)
{
    for (const LoanLayout &l : loanLayouts())
        if (l.type == type && l.letter == letter && (type == TermType::Return || l.signaturePerItem == signaturePerItem))
            return l;
    return loanLayouts().first();
}

// The key depends on type and letter, not on the signature flag, so "TermoEPI" and "TermoEPIA"
// share "RespEPI_E", and "TermoDevolFerr" gives "DevFER_E". A letter other than E or F counts as
// "DIV".
QString loanTitleKey(const LoanLayout &layout)
{
    const QString kind = layout.letter == QLatin1Char('E')   ? QStringLiteral("EPI")
                         : layout.letter == QLatin1Char('F') ? QStringLiteral("FER")
                                                             : QStringLiteral("DIV");
    return (layout.type == TermType::Responsibility ? QStringLiteral("Resp") : QStringLiteral("Dev")) + kind +
           QStringLiteral("_E");
}

// Looks the header up by number, layout name and the two candidate titles, so doc->layout must be
// filled beforehand. The title is taken in either case, but code and revision are left blank when
// no entry was found.
void applyLoanHeaderRule(QSqlDatabase db, LoanTermDocument *doc, const QString &loanTitle)
{
    reporting::ReportKey key;
    key.numero = 109;
    key.nome = doc->layout.name;
    key.tituloPadrao = doc->layout.builtInTitle;
    key.tituloLayout = loanTitle;
    const reporting::HeaderTexts t = reporting::cabecalhoRelatorio(db, key);
    doc->title = t.titulo;
    doc->code = t.encontrado ? t.codigo : QString();
    doc->revision = t.encontrado ? t.revisao : QString();
}

// Letters other than E and F share the texts for sundry items. Return with 'F', for instance,
// gives termoFERRE.
QString LoanCompany::termText(TermType type, QChar letter) const
{
    const bool resp = type == TermType::Responsibility;
    if (letter == QLatin1Char('E'))
        return resp ? termoEPIE : termoEPIRE;
    if (letter == QLatin1Char('F'))
        return resp ? termoFERE : termoFERRE;
    return resp ? termoDiversosE : termoDevInsumosE;
}

// Returns false just when the query fails, and then leaves `*out` untouched. A company that does
// not exist is no failure: the result is true with `found` still unset. `error` may be null, `out`
// may not.
bool readLoanCompany(QSqlDatabase db, const QString &empresa, LoanCompany *out, QString *error)
{
    LoanCompany c;
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Empresa, CNPJ, Endereco, Bairro, Cidade, UF, Logo, Comprimento, Largura, "
                              "TermoEPIE, TermoFERE, TermoDiversosE, TermoEPIRE, TermoFERRE, TermoDevInsumosE "
                              "FROM empresa WHERE Empresa = :e"),
               {{QStringLiteral("e"), empresa}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    // Values are read by position, so a column added to the SELECT must go at the end or the
    // numbers below must shift with it.
    if (q.next()) {
        c.found = true;
        c.empresa = q.value(0).toString();
        c.cnpj = q.value(1).toString();
        c.endereco = q.value(2).toString();
        c.bairro = q.value(3).toString();
        c.cidade = q.value(4).toString();
        c.uf = q.value(5).toString();
        // An empty logo column leaves a null image without trying to decode it, and data that
        // QImage cannot read ends as a null image too.
        const QByteArray logo = q.value(6).toByteArray();
        if (!logo.isEmpty())
            c.logo = QImage::fromData(logo);
        c.comprimento = q.value(7).toInt();
        c.largura = q.value(8).toInt();
        c.termoEPIE = q.value(9).toString();
        c.termoFERE = q.value(10).toString();
        c.termoDiversosE = q.value(11).toString();
        c.termoEPIRE = q.value(12).toString();
        c.termoFERRE = q.value(13).toString();
        c.termoDevInsumosE = q.value(14).toString();
    }
    *out = std::move(c);
    return true;
}

// Assembles the term from the document alone, without a database read: page bands repeat under the
// header, the section holds the lines, and the summary bands follow them. Bands print in the order
// they are added, so the order of the push_back calls is the order on paper.
report::Report buildLoanTermReport(const LoanTermDocument &doc)
{
    const LoanLayout &layout = doc.layout;
    const LoanTermContent &t = doc.content;
    const bool resp = layout.type == TermType::Responsibility;
    const bool epi = layout.letter == QLatin1Char('E');

    report::Report r;
    r.name = layout.name;
    r.closingLine = false;
    // The arguments run left, top, right, bottom. Responsibility terms have the wider left margin,
    // and both the column positions and `width` further down depend on it.
    r.marginsMm = QMarginsF(resp ? 20 : 6.35, 6.35, 6.35, 6.35);
    r.printedAt = doc.printedAt;
    // A term without a number yet is marked as a consultation copy: number 57 prints "Nº 57",
    // number 0 prints "CONSULTA".
    r.header.caption = t.numero > 0 ? QStringLiteral("Nº ") + QString::number(t.numero) : QStringLiteral("CONSULTA");
    r.header.title = doc.title;
    r.header.code = doc.code;
    r.header.revision = doc.revision;
    r.header.logo = doc.company.logo;
    r.header.logoSizeMm = reporting::tamanhoLogo(doc.company.comprimento, doc.company.largura);

    // Under the header, on every page: the company, the contract, the holder, the line heading.
    const LoanCompany &co = doc.company;
    r.pageBands.push_back(blockBand(QStringLiteral("QUALIFICAÇÃO DA EMPRESA"),
                                    {{QStringLiteral("Empresa:"), co.empresa},
                                     {QStringLiteral("Endereço:"), co.endereco},
                                     {QStringLiteral("Cidade:"), co.cidade}},
                                    {{QStringLiteral("CNPJ:"), co.cnpj},
                                     {QStringLiteral("Bairro:"), co.bairro},
                                     {QStringLiteral("UF:"), co.uf}}));
    if (resp)
        r.pageBands.push_back(lineBand(QStringLiteral("Contrato: ") + t.contrato, 5));
    const LoanTermHolder &h = t.holder;
    // The exact layout name is tested before the type, so "TermodevolEPI" keeps a label different
    // from that of the other two return terms.
    QString taxLabel = QStringLiteral("CPF/CNPJ nº");
    if (layout.name == QLatin1String("TermodevolEPI"))
        taxLabel = QStringLiteral("CPF/CNPJ  nº");
    else if (!resp)
        taxLabel = QStringLiteral("CPF/CNPJ º");
    // The condition groups as (epi || !resp), so "EMPREGADO" appears just on responsibility terms
    // for tools and sundry items.
    const QString holderHeading = epi || !resp ? QStringLiteral("QUALIFICAÇÃO DO FUNCIONÁRIO")
                                               : QStringLiteral("QUALIFICAÇÃO DO EMPREGADO");
    // Without an entity code the whole text is blank, so that no lone " - " is printed.
    const QString entity = h.empresa.isEmpty() ? QString() : (h.empresa + QStringLiteral(" - ") + h.nomeEntidade);
    // Trimming removes the joining space when the registration or the name is missing. The empty
    // pair on the right holds the second place, so that "Supervisor" comes third, as "Cargo" does
    // on the left.
    r.pageBands.push_back(blockBand(holderHeading,
                                    {{QStringLiteral("Nome:"), (h.matricula + QLatin1Char(' ') + h.nome).trimmed()},
                                     {QStringLiteral("Setor:"), h.setor},
                                     {QStringLiteral("Cargo:"), h.cargo},
                                     {QStringLiteral("Empresa:"), entity}},
                                    {{taxLabel, h.cpf}, {QString(), QString()}, {QStringLiteral("Supervisor:"), h.supervisor}}));
    r.pageBands.push_back(lineBand(resp ? QStringLiteral("RELAÇÃO DOS ITENS FORNECIDOS")
                                        : QStringLiteral("RELAÇÃO DOS ITENS DEVOLVIDOS"),
                                   5.5));

    // The lines.
    QVector<report::Values> rows;
    rows.reserve(t.lines.size());
    // The vouchers are summed in the same pass that builds the rows, and the total is printed in
    // the summary of return terms.
    double vales = 0;
    int n = 0;
    for (const LoanTermLine &l : t.lines) {
        vales += l.vale;
        // Every layout gets the full set of values in kFields order, and columnsOf() decides which
        // are shown. Line numbers start at 1, and the closing empty text is the signature cell.
        rows.push_back(report::Values{++n, shortDate(l.dataEntrega), l.codigo, l.nome, l.ca, l.patrimonio, l.motivo,
                                      l.motivoDevol, shortDate(l.dataDevol), loanQuantity(l.quantidade),
                                      loanQuantity(l.paga), report::formatValue(l.vale, report::Format::Money),
                                      l.unidade, QString()});
    }
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(kFields, rows));
    // Lines to be signed get 7 mm instead of 4, to leave room for handwriting.
    s.lineHeightMm = layout.signaturePerItem ? 7 : 4;
    s.ruleBetweenRecords = true;
    s.headingStyle = report::Style::bolded(7);
    // Heading and cell take position, width and alignment from the same Col, which keeps them
    // lined up.
    for (const Col &c : columnsOf(layout)) {
        s.column(c.heading, c.x, c.w, c.align);
        report::Cell cell;
        cell.field = c.field;
        cell.xMm = c.x;
        cell.widthMm = c.w;
        cell.align = c.align;
        cell.style = report::Style{7};
        s.add(cell);
    }

    // Summary, the company's text, the signatures.
    const double width = 210 - r.marginsMm.left() - r.marginsMm.right();
    report::Band summary;
    summary.heightMm = 6;
    summary.spaceAfterMm = 1.5;
    // The item count is the number of lines, not the sum of quantities: two lines of 5 pieces each
    // print 2. Return terms show the voucher total instead.
    const QString label = resp ? QStringLiteral("QTD ITENS") : QStringLiteral("Valor em vale R$");
    const QString value = resp ? QString::number(t.lines.size()) : report::formatValue(vales, report::Format::Money);
    summary.paint = [label, value, resp, width](const report::BandContext &c) {
        QPainter &p = *c.painter;
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawLine(c.mm(0, 0.3, width, 0).topLeft(), c.mm(0, 0.3, width, 0).topRight());
        if (resp) {
            p.drawText(c.mm(0, 0.6, 30, 4.8), Qt::AlignLeft | Qt::AlignVCenter, label);
            p.drawText(c.mm(32, 0.6, 30, 4.8), Qt::AlignLeft | Qt::AlignVCenter, value);
        } else {
            // On return terms the amount ends at the right edge, under the "Vale" column: with a
            // width of 197.3 its box runs from 164.3 to 197.3, and the label's box stops 2 mm
            // before it.
            p.drawText(c.mm(width - 80, 0.6, 45, 4.8), Qt::AlignRight | Qt::AlignVCenter, label);
            p.drawText(c.mm(width - 33, 0.6, 33, 4.8), Qt::AlignRight | Qt::AlignVCenter, value);
        }
        p.drawLine(c.mm(0, 5.7, width, 0).topLeft(), c.mm(0, 5.7, width, 0).topRight());
    };
    r.summaryBands.push_back(summary);
    // The company's text of the kind, through the custody terms' own text form.
    terms::TermCompany textOf;
    // `textOf` is just a carrier: the text for the real type and letter goes into the EPI field
    // whatever the kind, and Kind::Epi then reads it back from there. The field and the kind must
    // be changed together.
    textOf.termoEPI = co.termText(layout.type, layout.letter);
    const QString html = terms::CarregaTextosTermo(textOf, terms::Kind::Epi);
    // A company with no text for this kind gets no text band, so no empty gap is left before the
    // signatures.
    if (!html.isEmpty())
        r.summaryBands.push_back(terms::textBand(html, 8, 2));
    // Layouts signed line by line have no closing block, as each line carries its own signature
    // cell.
    if (!layout.signaturePerItem) {
        // The document's own print time is preferred, so the date in the block agrees with the
        // report's; the clock is the fallback when none was set.
        const QDate today = (doc.printedAt.isValid() ? doc.printedAt : tav::now()).date();
        const QString printed = longDate(today);
        const QString blank = layout.name == QLatin1String("TermoEPI") ? QStringLiteral("___/_____/_____")
                                                                      : QStringLiteral("___/___/_____");
        // On a responsibility term the person handing over signs on the left and the holder on the
        // right. On a return term the holder signs on the left, and the company's name stands on
        // the right.
        const QString left = resp ? QStringLiteral("Assinatura resp. entrega") : h.nome;
        const QString right = resp ? h.nome : co.empresa;
        report::Band sig;
        sig.heightMm = 30;
        // The captured texts are copies, because painting happens after this function has
        // returned. `h` and `co` refer into the caller's document and must not be used inside.
        sig.paint = [=](const report::BandContext &c) {
            QPainter &p = *c.painter;
            QFont f(QStringLiteral("Arial"));
            f.setPointSizeF(8);
            p.setFont(f);
            p.setPen(Qt::black);
            const double half = width / 2;
            p.drawLine(c.mm(0, 0.3, width, 0).topLeft(), c.mm(0, 0.3, width, 0).topRight());
            // A responsibility term prints its date on the left and leaves a date to be filled in
            // by hand on the right. A return term prints the same date above both signature lines.
            if (resp) {
                p.drawText(c.mm(0, 2, half - 5, 5), Qt::AlignLeft | Qt::AlignVCenter, printed);
                p.drawText(c.mm(half + 5, 2, half - 5, 5), Qt::AlignRight | Qt::AlignVCenter, blank);
            } else {
                p.drawText(c.mm(5, 8, half - 15, 5), Qt::AlignCenter, printed);
                p.drawText(c.mm(half + 10, 8, half - 15, 5), Qt::AlignCenter, printed);
            }
            // Both lines are half - 15 long and keep 5 mm from the page margins: with a width of
            // 183.65 they run from 5 to 81.825 and from 101.825 to 178.65. The names below use the
            // same boxes, so they are centred under the lines.
            for (double x : {5.0, half + 10}) {
                const QRectF line = c.mm(x, 21, half - 15, 0);
                p.drawLine(line.topLeft(), line.topRight());
            }
            p.drawText(c.mm(5, 22, half - 15, 5), Qt::AlignCenter, left);
            p.drawText(c.mm(half + 10, 22, half - 15, 5), Qt::AlignCenter, right);
            p.drawLine(c.mm(0, 29.5, width, 0).topLeft(), c.mm(0, 29.5, width, 0).topRight());
        };
        r.summaryBands.push_back(sig);
    }
    return r;
}

} // namespace tav::loans
