/*
 * Turns the data of a return term into a printable report and sends it to preview or printer.
 * buildReturnTermReport makes one row per line, lays out the columns for misc items or for EPIs
 * and tools, then adds totals, remarks, the term text and signatures. ReturnTermOutput::output
 * settles title, code, revision and paper before building. It keeps these per kind from the last
 * preview, and a direct print reuses them, so a preview has to come first for a direct print to
 * carry the stored header and paper.
 */
#include "terms/returnterms/core/ReturnTermDocument.h"

#include "platform/Days.h"
#include "platform/report/Renderer.h"
#include "shell/reporting/ReportHeader.h"

namespace tav::terms {

using report::Align;
using report::Format;

namespace {

// Text bands are written as HTML, so a typed < or & has to be escaped or it would be read as
// markup.
QString esc(const QString &s) { return s.toHtmlEscaped(); }

// Names the row values by position: the 21 names must stay in the order in which
// buildReturnTermReport pushes its 21 values. Cells, group keys and totals refer to these names,
// so a renamed field has to change there too.
const QStringList &rowFields()
{
    static const QStringList f = {
        QStringLiteral("Linha"),      QStringLiteral("DataCurta"),  QStringLiteral("Hora"),
        QStringLiteral("Codigo"),     QStringLiteral("NomeItem"),   QStringLiteral("CA"),
        QStringLiteral("Quantidade"), QStringLiteral("QtdPendente"), QStringLiteral("Vale"),
        QStringLiteral("ValorVale"),  QStringLiteral("Patrimonio"), QStringLiteral("Descricao"),
        QStringLiteral("Motivo"),     QStringLiteral("ReciboED"),   QStringLiteral("Local"),
        QStringLiteral("valor"),      QStringLiteral("Dias"),       QStringLiteral("VlDiaria"),
        QStringLiteral("Componentes"), QStringLiteral("Contrato"),  QStringLiteral("Matricula"),
    };
    return f;
}

// x and w are in millimetres. line is the printed line within one row, from 0: the layouts use 0
// for the values under the headings, 1 for asset, description, reason and receipts, and 2 for
// place and item value.
report::Cell cell(const QString &field, double x, double w, int line = 0, const QString &caption = QString(),
                  Align a = Align::Left, Format f = Format::Text)
{
    report::Cell c;
    c.field = field;
    c.caption = caption;
    c.xMm = x;
    c.widthMm = w;
    c.line = line;
    c.align = a;
    c.format = f;
    c.style.pointSize = 7;
    return c;
}

} // namespace

QString returnLayoutName(Kind kind, bool daily)
{
    const ReturnTermKind &k = returnTermKind(kind);
    return daily ? k.dailyLayout : k.layoutName;
}

// Works from the input alone and runs no query itself, so components, contrato and termText must
// be filled in beforehand.
report::Report buildReturnTermReport(const ReturnDocumentInput &in)
{
    const ReturnTermKind &k = returnTermKind(in.kind);
    const bool misc = in.kind == Kind::Misc;
    const bool epi = in.kind == Kind::Epi;
    // The daily layouts carry no voucher choice, value switch or country captions.
    const bool vale = !in.daily && !in.semVale;
    const bool value = in.showValue && !in.daily;
    const bool pt = in.portugal && !in.daily && !misc;

    report::Report r;
    r.name = returnLayoutName(in.kind, in.daily);
    r.closingLine = false;
    r.paperSizeMm = in.paperMm;
    // The order is left, top, right, bottom. On paper 210 mm wide the sides leave 210 - 2 * 6.35 =
    // 197.3 mm, and the rightmost cells below end at 196, so a wider column must take its space
    // from another.
    r.marginsMm = QMarginsF(6.35, 6.35, 6.35, 25);
    termHeader(r, in.consultation, in.numero, in.title, in.code, in.revision, in.company,
               misc ? reporting::tamanhoLogo(in.company.comprimento, in.company.largura)
                    : reporting::tamanhoLogo(in.logoAltura, in.logoLargura));
    if (misc)
        r.header.companyName = in.company.empresa;

    const TermEmployee &e = in.employee;
    // Misc terms have no qualification bands; their contract and employee appear in the group
    // headings further down.
    if (!misc) {
        qualificationBands(r, in.company, e, in.hidden, pt, QStringLiteral("Dt Admissão:"), {},
                           {{QStringLiteral("Contrato:"), in.contrato}});
        r.titleBands.push_back(
            textBand(QStringLiteral("<p align=center><b>RELAÇÃO DOS ITENS DEVOLVIDOS</b></p>"), 9, 0.5));
    }

    QVector<report::Values> rows;
    rows.reserve(in.lines.size());
    int n = 0;
    double totalVale = 0, totalDiaria = 0;
    for (const ReturnLine &l : in.lines) {
        // Misc days and totals were computed from the item's current daily value when the lines
        // were read. The other kinds show what the return stored, and a NULL total there becomes
        // 0.
        const QVariant dias = misc ? QVariant(l.numdias) : l.numdia;
        const double diaria = misc ? l.totaldiaria : l.totaldia.toDouble();
        // A NULL voucher value adds 0 to the sum, while the row below still carries the NULL
        // itself.
        totalVale += l.valorVale.toDouble();
        totalDiaria += diaria;
        // Same order as rowFields. Rows are numbered from 1, and receipts 12 and 15 are joined as
        // "12 / 15"; the slash stays even when both are empty.
        rows.push_back(report::Values{++n, shownDate(l.data, true),
                                      l.hora.toString(QStringLiteral("hh:mm")), l.codigo, l.nomeItem, l.ca,
                                      l.quantidade, l.qtdPendente, l.vale, l.valorVale, l.patrimonio, l.descricao,
                                      l.motivo, l.recibo + QStringLiteral(" / ") + l.reciboD, l.local, l.ultimoValor,
                                      dias, diaria, componentKey(l.codigo, l.patrimonio), l.contrato, l.matricula});
    }
    // This is the report's only section, so s and r.sections.front() below mean the same one.
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(rowFields(), rows));
    s.lineHeightMm = 4;
    // Daily terms show days and daily amount in the two columns where the others show voucher and
    // voucher value, so only headings and field names change, not positions.
    const QString lastA = in.daily ? QStringLiteral("Dias") : QStringLiteral("Vale");
    const QString lastB = in.daily ? QStringLiteral("Vl Diária") : QStringLiteral("Valor Vale");
    const QString fieldA = in.daily ? QStringLiteral("Dias") : QStringLiteral("Vale");
    const QString fieldB = in.daily ? QStringLiteral("VlDiaria") : QStringLiteral("ValorVale");
    // The two columns disappear only on a non-daily term with semVale set.
    const bool lastColumns = in.daily || vale;
    if (!misc) {
        // An EPI gives up 20 mm of description for its CA column: 44 + 56 = 100, where CA starts.
        // Otherwise 44 + 76 = 120 reaches straight to the returned quantity.
        const double descW = epi ? 56 : 76;
        s.column(QStringLiteral("Nº"), 0, 6).column(QStringLiteral("Data"), 6, 13).column(QStringLiteral("Hora"), 19, 9)
            .column(QStringLiteral("Código"), 28, 16).column(QStringLiteral("Descrição do item"), 44, descW);
        if (epi)
            s.column(QStringLiteral("CA"), 100, 20);
        s.column(QStringLiteral("Devol"), 120, 16, Align::Right).column(QStringLiteral("Pend"), 136, 15, Align::Right);
        if (lastColumns)
            s.column(lastA, 151, 18, Align::Right).column(lastB, 169, 27, Align::Right);
        // Each cell repeats the position and width of its heading above, so the two have to be
        // changed together to stay aligned.
        s.add(cell(QStringLiteral("Linha"), 0, 6));
        s.add(cell(QStringLiteral("DataCurta"), 6, 13));
        s.add(cell(QStringLiteral("Hora"), 19, 9));
        s.add(cell(QStringLiteral("Codigo"), 28, 16));
        s.add(cell(QStringLiteral("NomeItem"), 44, descW));
        if (epi)
            s.add(cell(QStringLiteral("CA"), 100, 20));
        s.add(cell(QStringLiteral("Quantidade"), 120, 16, 0, QString(), Align::Right, Format::Decimal2));
        s.add(cell(QStringLiteral("QtdPendente"), 136, 15, 0, QString(), Align::Right, Format::Decimal2));
        if (lastColumns) {
            // Days are whole numbers, while a voucher quantity may have decimals, hence the two
            // formats.
            s.add(cell(fieldA, 151, 18, 0, QString(), Align::Right, in.daily ? Format::Integer : Format::Decimal2));
            s.add(cell(fieldB, 169, 27, 0, QString(), Align::Right, Format::Money));
        }
        s.add(cell(QStringLiteral("Patrimonio"), 28, 40, 1, QStringLiteral("Patrimônio:")));
        s.add(cell(QStringLiteral("Descricao"), 68, 40, 1));
        s.add(cell(QStringLiteral("Motivo"), 108, 45, 1, QStringLiteral("Motivo:")));
        s.add(cell(QStringLiteral("ReciboED"), 153, 43, 1, QStringLiteral("Recibo E/D:")));
        s.add(cell(QStringLiteral("Local"), 28, 110, 2,
                   epi ? QStringLiteral("Local retorno armaz.:") : QStringLiteral("Local retorno de armaz.:")));
        if (value)
            s.add(cell(QStringLiteral("valor"), 140, 56, 2, QStringLiteral("Valor:"), Align::Left, Format::Money));
    } else {
        // The misc layout shows neither row number nor pending quantity, which leaves 90 mm for
        // the description.
        s.column(QStringLiteral("DATA"), 0, 14).column(QStringLiteral("HORA"), 14, 10).column(QStringLiteral("CÓDIGO"), 24, 16)
            .column(QStringLiteral("DESCRIÇÃO DO ITEM"), 40, 90).column(QStringLiteral("QTDADE"), 130, 18, Align::Right);
        if (lastColumns)
            s.column(in.daily ? QStringLiteral("Nº DIAS") : QStringLiteral("VALE"), 148, 18, Align::Right)
                .column(in.daily ? QStringLiteral("VL DIÁRIA") : QStringLiteral("VL VALE"), 166, 30, Align::Right);
        s.add(cell(QStringLiteral("DataCurta"), 0, 14));
        s.add(cell(QStringLiteral("Hora"), 14, 10));
        s.add(cell(QStringLiteral("Codigo"), 24, 16));
        s.add(cell(QStringLiteral("NomeItem"), 40, 90));
        s.add(cell(QStringLiteral("Quantidade"), 130, 18, 0, QString(), Align::Right, Format::Decimal2));
        if (lastColumns) {
            s.add(cell(fieldA, 148, 18, 0, QString(), Align::Right, in.daily ? Format::Integer : Format::Decimal2));
            s.add(cell(fieldB, 166, 30, 0, QString(), Align::Right, Format::Money));
        }
        s.add(cell(QStringLiteral("Patrimonio"), 24, 40, 1, QStringLiteral("Patrimônio:")));
        s.add(cell(QStringLiteral("Descricao"), 64, 38, 1));
        s.add(cell(QStringLiteral("Motivo"), 102, 45, 1, QStringLiteral("Motivo:")));
        s.add(cell(QStringLiteral("ReciboED"), 147, 49, 1, QStringLiteral("Recibo E/D:")));
        s.add(cell(QStringLiteral("Local"), 24, 110, 2, QStringLiteral("Local retorno armaz:")));
        // The item value always shows here; only its caption follows the switch.
        s.add(cell(QStringLiteral("valor"), 140, 56, 2, value ? QStringLiteral("Valor:") : QString(), Align::Left,
                   Format::Money));
        // Copied so that the lambdas own their text: they are kept in the returned report and may
        // run after the input is gone.
        const QString contrato = in.contrato;
        report::Group byContract;
        byContract.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Contrato")); };
        // Shows the one description given for the whole document, so it reads DIVERSOS when the
        // lines belong to several contracts.
        byContract.header = [contrato](const report::Record &) { return QStringLiteral("CONTRATO   ") + contrato; };
        const QString nome = e.nome;
        report::Group byEmployee;
        byEmployee.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Matricula")); };
        byEmployee.header = [nome](const report::Record &rec) {
            return QStringLiteral("MATRÍCULA  ") + rec.value(QStringLiteral("Matricula")).toString()
                   + QStringLiteral("     EMPREGADO  ") + nome;
        };
        if (lastColumns) {
            // Uses the field, position and width of the last column, so the sum stands under the
            // values it adds up.
            report::Total t;
            t.field = fieldB;
            t.xMm = 166;
            t.widthMm = 30;
            t.format = Format::Money;
            t.label = in.daily ? QStringLiteral("Total de diária..........") : QStringLiteral("Total da matrícula...........");
            t.labelXMm = 100;
            t.labelWidthMm = 60;
            byEmployee.totals.push_back(t);
        }
        r.sections.front().groups = {byContract, byEmployee};
    }
    // Needs both a kind with components and at least one component found. Each row's Componentes
    // value is the key built from its code and asset, the same pair the components were looked up
    // by.
    if (k.componentsTable.size() && !in.components.isEmpty())
        r.sections.front().subList = componentSubList(in.components);

    // Closing.
    if (!misc && lastColumns) {
        // Misc terms are left out because their employee group already carries the total. Voucher
        // values of 10.00, NULL and 5.50 show here as 15.50.
        const QString caption = in.daily ? (epi ? QStringLiteral("Valor diária R$") : QStringLiteral("Valor diária  R$"))
                                         : QStringLiteral("Valor em vale R$");
        r.summaryBands.push_back(textBand(QStringLiteral("<p align=right><b>%1</b> %2</p>")
                                              .arg(esc(caption), esc(report::formatMoney(in.daily ? totalDiaria : totalVale))),
                                          8, 1));
    }
    // Added even when no remarks were typed, unlike the term text below, which gets no band when
    // empty.
    r.summaryBands.push_back(textBand(
        QStringLiteral("<p><b>%1</b> %2</p>")
            .arg(misc ? QStringLiteral("Observações") : QStringLiteral("Observações:"), esc(semQuebras(in.observacoes))),
        8, 1));
    if (misc)
        r.summaryBands.push_back(textBand(QStringLiteral("<p align=center><b>Termo de devolução</b></p>"), 9, 0.5));
    const QString text = CarregaTextosTermo(in.termText);
    if (!text.isEmpty())
        r.summaryBands.push_back(textBand(text, 8, 2));
    r.summaryBands.push_back(signatureBand(22, k.dateLine, 1, 7, e.nome, in.company.empresa));
    return r;
}

// ---- output ----------------------------------------------------------------------

bool ReturnTermOutput::output(ReturnDocumentInput in, bool direct, QWidget *parent, QString *error)
{
    // The input was taken by value, so the header and paper set below do not reach the caller's
    // copy.
    const ReturnTermKind &k = returnTermKind(in.kind);
    if (in.daily) {
        // Fixed title, no header row, A4.
        in.title = k.builtInTitle;
        in.code.clear();
        in.revision.clear();
        // papel is the height in millimetres at a fixed width of 210: 148 gives a 210 x 148 sheet.
        // An empty size stands for A4.
        in.paperMm = (m_dailyPaper && in.kind != Kind::Misc && in.company.papel > 0) ? QSizeF(210, in.company.papel)
                                                                                    : QSizeF();
    } else {
        // Only a preview looks up the header; a direct print skips this and uses what was
        // remembered.
        if (!direct) {
            reporting::ReportKey key;
            key.numero = m_window;
            key.nome = k.headerName;
            key.tituloPadrao = m_headerTitles.value(int(in.kind), k.builtInTitle);
            const reporting::HeaderTexts t = reporting::cabecalhoRelatorio(m_db, key);
            Stored st;
            // With no header found, the caller's title stays, and code and revision are blank.
            st.title = t.encontrado ? t.titulo : in.title;
            st.code = t.encontrado ? t.codigo : QString();
            st.revision = t.encontrado ? t.revisao : QString();
            // A zero height cannot be printed: the designed paper stays. Misc stays A4.
            st.paper = (!in.company.papel || in.kind == Kind::Misc || in.company.papel <= 0)
                           ? QSizeF()
                           : QSizeF(210, in.company.papel);
            // Replaces what the previous preview of this kind left and does not touch the other
            // kinds. Daily terms never get here, so they neither read nor change it.
            m_byKind.insert(int(in.kind), st);
        }
        // For a direct print the remembered title replaces the one passed in, and the paper is
        // that of the company last previewed, even if this term is for another employee.
        const auto it = m_byKind.constFind(int(in.kind));
        if (it != m_byKind.cend()) {
            in.title = it->title;
            in.code = it->code;
            in.revision = it->revision;
            in.paperMm = it->paper;
        } else {
            // A direct print with no earlier preview of the kind: the caller's title is kept,
            // without code or revision, on A4.
            in.code.clear();
            in.revision.clear();
            in.paperMm = QSizeF();
        }
    }
    return previewOrPrint(buildReturnTermReport(in), direct, parent, error);
}

} // namespace tav::terms
