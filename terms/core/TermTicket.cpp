/*
 * Turns a TicketInput into a list of text lines and prints such a list on a chosen printer. The
 * build function holds the layout shared by the three kinds and three origins; the public Monta
 * functions fix the kind or take it from the input, then call it. Building touches no printer, so
 * the text can be examined before ImprimeTicket draws it. The helpers in the ticket namespace
 * supply the rules, number format and common blocks. The printer comes from the stored chooser, or
 * from the print dialog when none is set.
 */
#include "terms/core/TermTicket.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace tav::terms {

namespace {

using ticket::number;
const QString kDash = ticket::dashes();
const QString kBlank = ticket::blanks();

QStringList build(const TicketInput &in)
{
    const bool single = in.origin == Origin::SingleEmployee;
    const bool reprint = in.origin == Origin::Reprint;
    const bool epi = in.kind == Kind::Epi;
    // The one-employee ticket shows quantities and values with three decimals, the others with
    // two.
    const int decimals = single ? 3 : 2;
    QStringList out;
    // 1. Heading
    const QString mark = (in.mode == Mode::Consultation && !reprint) ? QStringLiteral(" ** CONSULTA **")
                                                                      : QStringLiteral(" Nº ") + QString::number(in.numero);
    out << (single ? in.title + mark : mark);
    // 2-5. Company and employee
    ticket::appendParties(out, in.company, in.employee);
    // 6. Items
    out << kDash << QStringLiteral("ITENS ENTREGUES") << kDash;
    for (const TermLine &l : in.lines) {
        ticket::appendLineHead(out, l);
        // The catalogue unit wins unless it is null. The test is isNull, not isEmpty, so a
        // catalogue unit that is empty but not null still wins.
        const QString unidade = l.unidadeCatalogo.isNull() ? l.unidade : l.unidadeCatalogo;
        QString qty = QStringLiteral("Qtdade: ") + number(l.quantidade, decimals) + QLatin1Char(' ') + unidade;
        if (epi)
            qty += QStringLiteral(" CA: ") + l.ca;
        // Values need showValue, and the one-employee ticket for Misc leaves them out even then.
        const bool value = in.showValue && !(single && in.kind == Kind::Misc);
        if (value)
            qty += QLatin1Char(' ') + number(l.valor(), decimals);
        out << qty;
        if (!l.patrimonio.trimmed().isEmpty())
            out << QStringLiteral("Patrimônio: ") + l.patrimonio;
        if (!l.descricao.trimmed().isEmpty())
            out << l.descricao;
        out << kDash;
    }
    // 8-9. Count, box and kit
    out << QStringLiteral("Qtd itens: ") + QString::number(in.lines.size());
    // An EPI reprint prints the box line even with no box given; elsewhere an empty box drops the
    // line.
    const bool boxLine = !in.caixa.isEmpty() || (reprint && epi);
    if (boxLine)
        out << QStringLiteral("Nº DA CAIXA OU BOLSA: ") + in.caixa;
    if (!in.kit.isEmpty())
        out << QStringLiteral("Kit: ") + in.kit;
    // 10. Declaration
    out << kDash;
    out << QStringLiteral("Declaro que recebi os itens relacionados");
    out << QStringLiteral("acima em perfeitas condições de uso.");
    if (epi) {
        out << (single ? QStringLiteral("Declaro ainda ter recebido treinamento s/")
                       : QStringLiteral("Declaro ainda ter recebido treinamento s/ "));
        out << QStringLiteral("o uso correto,finalidade e OBRIGATORIEDADE");
        out << QStringLiteral("da utilização dos referidos EPIs.");
        // The issue closes the EPI declaration with a blank line, the other origins with dashes.
        out << (in.origin == Origin::Issue ? kBlank : kDash);
    } else {
        out << kDash;
    }
    // 11. Observations in pieces of 40
    if (TamanhoObservacoes(in.observacoes) > 0)
        ticket::appendInPieces(out, semQuebras(in.observacoes));
    // 12. Signature
    out << QStringLiteral("___/___/_____") << kBlank << QString(10, QLatin1Char(' ')) + in.employee.nome << kBlank
        << QString(40, QLatin1Char('.'));
    return out;
}

TicketPrinterChooser &chooser()
{
    // A function-local static is built on first use, so setTicketPrinterChooser works however
    // early it is called.
    static TicketPrinterChooser c;
    return c;
}

} // namespace

namespace ticket {

QString dashes()
{
    return QString(40, QLatin1Char('-'));
}

QString blanks()
{
    return QString(40, QLatin1Char(' '));
}

QString number(double v, int decimals)
{
    // The trip through 12 significant digits drops binary noise before the final rounding: 0.1 +
    // 0.2 becomes 0.3. The fixed US locale keeps the format the same on any machine, so 1234.5
    // with two decimals gives 1,234.50.
    const double r = QString::number(v, 'g', 12).toDouble();
    QLocale c(QLocale::English, QLocale::UnitedStates);
    return c.toString(r, 'f', decimals);
}

void appendParties(QStringList &out, const TermCompany &company, const TermEmployee &employee)
{
    out << company.empresa;
    out << QStringLiteral("CNPJ nº ") + company.cnpj;
    out << employee.matricula + QLatin1Char(' ') + employee.nome;
    out << QStringLiteral("Setor: ") + employee.setor;
    out << QStringLiteral("Cargo: ") + employee.cargo;
    out << QStringLiteral("Encarregado: ") + employee.encarregado;
}

void appendInPieces(QStringList &out, const QString &text)
{
    // A text of 95 characters gives pieces of 40, 40 and 15. The cut is by position, so it may
    // fall inside a word.
    for (int i = 0; i < text.size(); i += 40)
        out << text.mid(i, 40);
    out << dashes();
}

} // namespace ticket

int TamanhoObservacoes(const QString &memoText)
{
    return int(semQuebras(memoText).size());
}

QStringList MontaTicketEPI(const TicketInput &in)
{
    // Works on a copy, so the kind can be forced without changing the caller's input.
    TicketInput i = in;
    i.kind = Kind::Epi;
    return build(i);
}

QStringList MontaTicketFerramentas(const TicketInput &in)
{
    TicketInput i = in;
    i.kind = Kind::Tools;
    return build(i);
}

QStringList MontaTicketDiversos(const TicketInput &in)
{
    TicketInput i = in;
    i.kind = Kind::Misc;
    return build(i);
}

QStringList montaTicket(const TicketInput &in)
{
    return build(in);
}

void setTicketPrinterChooser(TicketPrinterChooser c)
{
    // Passing an empty function brings the print dialog back.
    chooser() = std::move(c);
}

bool ImprimeTicket(const QStringList &lines, QWidget *parent, QString *error)
{
    std::unique_ptr<QPrinter> printer;
    if (chooser()) {
        printer = chooser()(parent);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dlg(printer.get(), parent);
        if (dlg.exec() != QDialog::Accepted)
            printer.reset();
    }
    // A cancelled choice ends here with false and leaves *error alone, which lets a caller tell it
    // from a painter that could not start.
    if (!printer)
        return false;
    // The text device's counterpart: one line after another in a fixed-pitch font.
    QPainter p;
    if (!p.begin(printer.get())) {
        if (error)
            *error = QStringLiteral("Não foi possível iniciar a impressão");
        return false;
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(8);
    p.setFont(f);
    // Metrics are taken for the printer, not the screen, so line height and page height are in the
    // same device units.
    const QFontMetricsF fm(f, printer.get());
    const double lh = fm.lineSpacing();
    const double pageH = printer->height();
    double y = fm.ascent();
    for (const QString &line : lines) {
        // y is a baseline and starts one ascent down, so the first line is not cut at the top.
        // With an ascent of 80, a line height of 100 and a page of 1000, baselines run from 80 to
        // 980; the eleventh would be 1080 and moves to a new page.
        if (y > pageH) {
            printer->newPage();
            y = fm.ascent();
        }
        p.drawText(QPointF(0, y), line);
        y += lh;
    }
    return p.end();
}

} // namespace tav::terms
