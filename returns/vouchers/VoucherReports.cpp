/*
 * Turns the vouchers read through a VoucherBook into a list grouped by employee, a receipt for one
 * employee, or a spreadsheet table. The list and the export pull their rows one by one from an
 * open cursor that their row callback keeps alive, while the receipt reads everything first,
 * because its header needs the employee's name and its caller needs the voucher numbers. List and
 * receipt rows pass through valuesOf, whose order must match kFields, and both draw their totals
 * with the same helpers. A failed read is reported beside the result, in *erro or in ok, and the
 * result is built all the same, so callers must test that first.
 */
#include "returns/vouchers/VoucherReports.h"

#include "platform/report/Format.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/Extenso.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QTextDocument>

namespace tav::vouchers {
namespace {

// Report cells find their values by these names, but valuesOf supplies them by position. Swapping
// Data and DtVencto in this list alone would print due dates under DATA, and the compiler would
// not notice.
const QStringList kFields = {QStringLiteral("Contador"),   QStringLiteral("Matricula"),  QStringLiteral("Nome"),
                             QStringLiteral("CPF"),        QStringLiteral("Data"),       QStringLiteral("NParcela"),
                             QStringLiteral("DtVencto"),   QStringLiteral("Item"),       QStringLiteral("NomeItem"),
                             QStringLiteral("Tipo"),       QStringLiteral("NumeroDevol"), QStringLiteral("dataimpresso"),
                             QStringLiteral("Vale"),       QStringLiteral("ValorVale"),  QStringLiteral("Patrimonio"),
                             QStringLiteral("DescrePat"),  QStringLiteral("ObservPat")};

// An invalid date becomes an empty QVariant, so the reader of the row sees a missing value and not
// a QDate that holds no date.
QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Fills the 17 positions of kFields in order, for example contador at 0, matricula at 1 and
// valorVale at 13. A new column needs its name and its value at the same position in both places.
report::Values valuesOf(const Vale &v)
{
    return {v.contador, v.matricula, v.nome, v.cpf, dateValue(v.data), v.nParcela, dateValue(v.dtVencto), v.item,
            v.nomeItem, v.tipo, v.numeroDevol, dateValue(v.dataImpresso), v.vale, v.valorVale, v.patrimonio,
            v.descrePat, v.observPat};
}

// Positions, sizes and the text box are in millimetres, which c.mm converts for the painter. The
// text is centred vertically and kept on a single line, so this helper does not suit text that has
// to wrap.
void drawText(const report::BandContext &c, double x, double y, double w, double h, const QString &t, bool bold,
              Qt::Alignment a = Qt::AlignLeft, double pt = 8)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    c.painter->setFont(f);
    c.painter->drawText(c.mm(x, y, w, h), int(a | Qt::AlignVCenter) | Qt::TextSingleLine, t);
}

// The band "Vl por extenso:" with the words of a total, one line (two when long).
report::Band extensoBand(const QString &palavras)
{
    report::Band b;
    // Up to 110 characters get a 5 mm band, and from 111 on the band is 9 mm high to make room for
    // a second line.
    b.heightMm = palavras.size() > 110 ? 9 : 5;
    b.spaceAfterMm = 1;
    // The words are captured by value because painting happens after this function has returned.
    b.paint = [palavras](const report::BandContext &c) {
        QFont bold(QStringLiteral("Arial"));
        bold.setPointSizeF(8);
        bold.setBold(true);
        c.painter->setFont(bold);
        c.painter->drawText(c.mm(0, 0.5, 26, 4), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Vl por extenso:"));
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8);
        c.painter->setFont(f);
        // The band height comes in pixels and is divided back into millimetres, since c.mm expects
        // those. Taking off the 0.5 mm top offset keeps the box inside the band: 9 mm leaves 8.5
        // mm for the wrapped words.
        c.painter->drawText(c.mm(26, 0.5, 170, c.rect.height() / c.pxPerMm - 0.5),
                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, palavras);
    };
    return b;
}

} // namespace

QString totalTexto(double v)
{
    // The absolute value is formatted so that no minus sign appears inside the parentheses. Zero
    // is not below zero and prints without them.
    const QString t = QStringLiteral("$") + report::formatMoney(std::fabs(v));
    return v < 0 ? QStringLiteral("(") + t + QStringLiteral(")") : t;
}

// relacao takes the report name from this key and the window hands the same key to the preview, so
// both must be called with the same list. A value that is neither NaoImpressos nor Impressos gets
// the name for all vouchers.
reporting::ReportKey chaveRelatorio(Lista lista)
{
    const QString nome = lista == Lista::NaoImpressos ? QStringLiteral("Relato")
                         : lista == Lista::Impressos  ? QStringLiteral("RelatoI")
                                                      : QStringLiteral("RelTodos");
    reporting::ReportKey k;
    k.numero = 73;
    k.nome = nome;
    k.tituloPadrao = QStringLiteral("RELAÇÃO DE VALES");
    return k;
}

// Both receipts share number and default title and differ only in nome, which recibo also copies
// into its report.
reporting::ReportKey chaveRecibo(bool reimpressao)
{
    reporting::ReportKey k;
    k.numero = 73;
    k.nome = reimpressao ? QStringLiteral("ReciboI") : QStringLiteral("Recibo");
    k.tituloPadrao = QStringLiteral("RECIBO DE VALES");
    return k;
}

report::Report relacao(VoucherBook &book, const Filtro &f, Lista lista, QString *erro)
{
    using namespace report;
    Report r;
    r.name = chaveRelatorio(lista).nome;
    r.header.title = QStringLiteral("RELAÇÃO DE VALES");
    r.header.lines << linhaPeriodo(f) << linhaPagamento(f) << linhaVencimento(f);

    // Each employee's total, summed as the rows are read (before any page is laid
    // out), for the words of the group footer.
    auto totais = std::make_shared<QHash<QString, double>>();
    // The row callback holds a share of the cursor, so it stays open after this function returns.
    // A null cursor sets *erro, and the report then has a source without rows.
    std::shared_ptr<Cursor> cursor = book.abre(f, lista);
    if (!cursor && erro)
        *erro = QStringLiteral("Não foi possível ler os vales.");
    // Each call delivers one voucher and adds its value to its employee's total in the same step,
    // so a total is complete only when that employee's rows have all been read. Vouchers of 10.00
    // and 15.50 for one matricula leave 25.50.
    auto source = std::make_shared<GeneratorRowSource>(kFields, [cursor, totais](Values &row) {
        Vale v;
        if (!cursor || !cursor->next(v))
            return false;
        (*totais)[v.matricula] += v.valorVale;
        row = valuesOf(v);
        return true;
    });
    Section &s = r.addSection(source);
    // Lists that can hold printed vouchers make room for the print date: the item name shrinks
    // from 67 to 49 mm and the type and number columns move 18 mm left, which frees 134 to 152 mm.
    // The columns from 152 mm on stay where they are.
    const bool comImpressao = lista != Lista::NaoImpressos;
    s.field(QStringLiteral("DATA"), QStringLiteral("Data"), 0, 17, Align::Left, Format::Date)
        .cell(QStringLiteral("NParcela"), 17, 6, Align::Right, Format::Integer)
        .field(QStringLiteral("DT VENCTO"), QStringLiteral("DtVencto"), 25, 18, Align::Left, Format::Date)
        .field(QStringLiteral("CÓDIGO"), QStringLiteral("Item"), 45, 16)
        .field(QStringLiteral("NOME DO ITEM"), QStringLiteral("NomeItem"), 62, comImpressao ? 49 : 67)
        .field(QStringLiteral("TIPO"), QStringLiteral("Tipo"), comImpressao ? 112 : 130, 8)
        .field(QStringLiteral("Nº"), QStringLiteral("NumeroDevol"), comImpressao ? 120 : 138, 12, Align::Right,
               Format::Integer);
    if (comImpressao)
        s.field(QStringLiteral("DT IMPRESSÃO"), QStringLiteral("dataimpresso"), 134, 18, Align::Left, Format::Date);
    s.field(QStringLiteral("QTDADE"), QStringLiteral("Vale"), 152, 16, Align::Right, Format::Decimal2)
        .field(QStringLiteral("VALOR"), QStringLiteral("ValorVale"), 170, 26, Align::Right, Format::Money);
    const QString cpfCaption = lista == Lista::Impressos ? QStringLiteral("CPF nº:") : QStringLiteral("CPF nº");
    Group g;
    // The group key is the same Matricula that indexes totais, so a footer can look up the total
    // of its own group.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Matricula")); };
    g.header = [cpfCaption](const Record &rec) {
        return QStringLiteral("Matrícula: %1  %2        %3 %4")
            .arg(rec.value(QStringLiteral("Matricula")).toString(), rec.value(QStringLiteral("Nome")).toString(),
                 cpfCaption, rec.value(QStringLiteral("CPF")).toString());
    };
    // The record stands for a single voucher, so the group total is taken from the hash, which
    // gives 0 for an unknown matricula. The paint callback copies both values because it runs
    // later.
    g.footerBands = [totais](const Record &rec) {
        const QString m = rec.value(QStringLiteral("Matricula")).toString();
        const double total = totais->value(m);
        Band line;
        line.heightMm = 5;
        line.spaceAfterMm = 0;
        line.paint = [m, total](const BandContext &c) {
            c.painter->setPen(QPen(Qt::black, 0.15 * c.pxPerMm));
            // The rule runs from 120 to 196 mm and ends at the right edge of the value column (170
            // + 26). A box of zero height supplies its two end points.
            c.painter->drawLine(c.mm(120, 0.3, 76, 0).topLeft(), c.mm(120, 0.3, 76, 0).topRight());
            drawText(c, 0, 0.8, 110, 4, QStringLiteral("Total da matrícula ") + m, true);
            drawText(c, 150, 0.8, 46, 4, totalTexto(total), true, Qt::AlignRight);
        };
        return std::vector<Band>{line, extensoBand(ValorPorExtenso(total))};
    };
    s.groups.push_back(g);
    s.total(QStringLiteral("ValorVale"), Total::Sum, 170, 26, QStringLiteral("Total do período"), Format::Money);
    // This changes the entry that the total call just above has added, so the two statements must
    // stay together.
    s.totals.back().labelWidthMm = 50;
    return r;
}

Recibo recibo(VoucherBook &book, const Filtro &f, bool reimpressao, const QString &termoDesconto)
{
    using namespace report;
    Recibo out;
    QVector<Values> rows;
    QString nome, cpf;
    // One pass collects the printed rows, their numbers and the sum, so the three agree with each
    // other. Returning true asks for the next voucher.
    out.ok = book.percorre(f, reimpressao ? Lista::Impressos : Lista::NaoImpressos, [&](const Vale &v) {
        rows << valuesOf(v);
        out.contadores << v.contador;
        out.total += v.valorVale;
        // The header and the signature take name and CPF from the first voucher that has a name.
        // An empty list leaves both blank.
        if (nome.isEmpty()) {
            nome = v.nome;
            cpf = v.cpf;
        }
        return true;
    });
    out.nome = nome;
    Report &r = out.report;
    r.name = chaveRecibo(reimpressao).nome;
    r.header.title = QStringLiteral("RECIBO DE VALES");
    r.header.lines << QStringLiteral("Período: ") + fmt::date(f.de) + QStringLiteral(" a ") + fmt::date(f.ate)
                   << QStringLiteral("Matrícula: %1  %2").arg(f.matricula, nome)
                   << QStringLiteral("CPF nº %1").arg(cpf);
    if (reimpressao)
        r.header.lines << QStringLiteral("REIMPRESSÃO");
    Section &s = r.addSection(std::make_shared<ListRowSource>(kFields, rows));
    s.field(QStringLiteral("DATA"), QStringLiteral("Data"), 0, 17, Align::Left, Format::Date)
        .cell(QStringLiteral("NParcela"), 17, 6, Align::Right, Format::Integer)
        .field(QStringLiteral("DT VENCTO"), QStringLiteral("DtVencto"), 25, 18, Align::Left, Format::Date)
        .field(QStringLiteral("ITEM"), QStringLiteral("Item"), 45, 16)
        .field(QStringLiteral("DESCRIÇÃO"), QStringLiteral("NomeItem"), 62, 63)
        .field(QStringLiteral("TIPO"), QStringLiteral("Tipo"), 126, 8)
        .field(QStringLiteral("Nº"), QStringLiteral("NumeroDevol"), 134, 14, Align::Right, Format::Integer)
        .field(QStringLiteral("QTD"), QStringLiteral("Vale"), 150, 18, Align::Right, Format::Decimal2)
        .field(QStringLiteral("VALOR"), QStringLiteral("ValorVale"), 170, 26, Align::Right, Format::Money);
    // The asset block, under a line whose voucher names a numbered unit, and only then.
    auto asset = std::make_shared<SubList>();
    // Headings and cells are placed separately but share the same offsets and widths (10/30, 42/60
    // and 104/92 mm), so moving a column means changing both.
    asset->columns = {{QStringLiteral("PATRIMÔNIO"), 10, 30}, {QStringLiteral("DESCRIÇÃO"), 42, 60},
                      {QStringLiteral("OBSERVAÇÃO SOBRE ESTE PATRIMÔNIO)"), 104, 92}};
    Cell pat;
    pat.field = QStringLiteral("Patrimonio");
    pat.at(10, 30);
    Cell desc;
    desc.field = QStringLiteral("DescrePat");
    desc.at(42, 60);
    Cell obs;
    obs.field = QStringLiteral("ObservPat");
    obs.at(104, 92);
    obs.wrap = true;
    asset->cells = {pat, desc, obs};
    // Called with the record of a voucher line. A Patrimonio made only of spaces counts as empty
    // and gives a source without rows; trimming serves this test alone, and the value is printed
    // as it was read.
    asset->rows = [](const Record &rec) -> std::shared_ptr<RowSource> {
        const QString p = rec.value(QStringLiteral("Patrimonio")).toString();
        QVector<Values> one;
        if (!p.trimmed().isEmpty())
            one.push_back({p, rec.value(QStringLiteral("DescrePat")), rec.value(QStringLiteral("ObservPat"))});
        return std::make_shared<ListRowSource>(
            QStringList{QStringLiteral("Patrimonio"), QStringLiteral("DescrePat"), QStringLiteral("ObservPat")}, one);
    };
    s.subList = asset;

    // The paint callback keeps a plain copy of the number, because it outlives the local result.
    const double total = out.total;
    Band tot;
    tot.heightMm = 6;
    tot.spaceAfterMm = 0;
    tot.paint = [total](const BandContext &c) {
        drawText(c, 110, 1, 50, 4.5, QStringLiteral("Total.................."), true);
        drawText(c, 150, 1, 46, 4.5, totalTexto(total), true, Qt::AlignRight);
    };
    r.summaryBands.push_back(tot);
    r.summaryBands.push_back(extensoBand(ValorPorExtenso(total)));
    if (!termoDesconto.trimmed().isEmpty()) {
        Band termo;
        // The conversion escapes characters such as < and & and keeps the line breaks, so the term
        // prints as typed and is not read as markup.
        termo.html = Qt::convertFromPlainText(termoDesconto);
        termo.textStyle.pointSize = 9;
        termo.spaceAfterMm = 4;
        r.summaryBands.push_back(termo);
    }
    Band assina;
    assina.heightMm = 22;
    assina.paint = [nome](const BandContext &c) {
        drawText(c, 40, 8, 120, 5, QStringLiteral("___________________, ____/___/____"), false, Qt::AlignHCenter, 9);
        drawText(c, 40, 15, 120, 5, nome, true, Qt::AlignHCenter, 9);
    };
    r.summaryBands.push_back(assina);
    return out;
}

sheet::ExportTable planilha(VoucherBook &book, const Filtro &f, Lista lista, const QString &empresa, QString *erro)
{
    sheet::ExportTable t;
    t.title.company = empresa;
    t.title.product = QStringLiteral("Tavelmor");
    t.title.title = QStringLiteral("RELAÇÃO DE VALES");
    const QString pag = f.pagamento == Pagamento::NaoPagos ? QStringLiteral("Situação: Somente não pagos")
                        : f.pagamento == Pagamento::Pagos  ? QStringLiteral("Situação: Somente pagos")
                                                           : QStringLiteral("Situação: Pagos e não pagos");
    const QString venc = f.vencimento == Vencimento::NaoVencidos ? QStringLiteral("Situação vencto: Somente não vencidos")
                         : f.vencimento == Vencimento::Vencidos  ? QStringLiteral("Situação vencto: Somente vencidos")
                                                                 : QStringLiteral("Situação vencto: Vencidos e não vencidos");
    t.title.filters = {linhaPeriodo(f), pag, venc};
    // With only unpaid vouchers the payment date column stays in place but has an empty heading
    // and empty cells, so "Referente a" remains the fifteenth column in either case.
    const bool semPagto = f.pagamento == Pagamento::NaoPagos;
    t.headings = {QStringLiteral("CPF nº"), QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Data"),
                  QStringLiteral("Parcela"), QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Tipo"),
                  QStringLiteral("Nº"), QStringLiteral("Qtdade"), QStringLiteral("Valor"), QStringLiteral("Dt Impressão"),
                  QStringLiteral("Dt Vencto"), semPagto ? QString() : QStringLiteral("Dt Pagto"),
                  QStringLiteral("Referente a")};
    t.dates = sheet::DateMode::Value;
    t.sheetName = QStringLiteral("Vales");
    std::shared_ptr<Cursor> cursor = book.abre(f, lista);
    if (!cursor && erro)
        *erro = QStringLiteral("Não foi possível ler os vales.");
    // Delivers one sheet row per call and false at the end, or at once when the cursor could not
    // be opened. Capturing the cursor keeps it open until the table is dropped.
    t.next = [cursor, semPagto](QVector<QVariant> &row) {
        Vale v;
        if (!cursor || !cursor->next(v))
            return false;
        // The 15 values follow the headings above and not kFields: the CPF comes first, and the
        // print date stands before the due date.
        row = {v.cpf, v.matricula, v.nome, dateValue(v.data), v.nParcela, v.item, v.nomeItem, v.tipo, v.numeroDevol,
               v.vale, v.valorVale, dateValue(v.dataImpresso), dateValue(v.dtVencto),
               semPagto ? QVariant() : dateValue(v.dataPagto), v.tipoVV};
        return true;
    };
    return t;
}

} // namespace tav::vouchers
