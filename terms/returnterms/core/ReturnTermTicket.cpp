/*
 * Builds the text of a return term's ticket as a list of lines, without touching printer or
 * database. One private builder writes all three kinds, from title and parties through the items
 * to the signature block, and takes the few differences from the kind. The public builders fix the
 * kind on a copy of the input and call it; printing is a separate step on the finished lines.
 */
#include "terms/returnterms/core/ReturnTermTicket.h"


namespace tav::terms {

namespace {

const QString kDash = ticket::dashes();
const QString kBlank = ticket::blanks();

QString number(double v)
{
    return ticket::number(v, 2);
}

QStringList build(const ReturnTicketInput &in)
{
    const ReturnTermKind &k = returnTermKind(in.kind);
    QStringList out;
    // The reprint flag outranks consultation. With number 12 the title is followed by " Nº 12";
    // only a consultation that is not a reprint gets the marker, as it has no number to show.
    out << in.title + (in.consultation && !in.reprint ? QStringLiteral(" ** CONSULTA **") : QStringLiteral(" Nº ") + QString::number(in.numero));
    ticket::appendParties(out, in.company, in.employee);
    out << kDash << QStringLiteral("ITENS DEVOLVIDOS") << kDash;
    for (const ReturnLine &l : in.lines) {
        ticket::appendLineHead(out, l);
        QString qty = QStringLiteral("Qtdade: ") + number(l.quantidade) + QLatin1Char(' ') + l.unidade;
        if (in.kind == Kind::Epi)
            qty += QStringLiteral(" CA: ") + l.ca;
        out << qty;
        out << QStringLiteral("Vale: ") + number(l.vale.toDouble()) + QStringLiteral(" Vl vale: ")
                   + number(l.valorVale.toDouble());
        if (!l.patrimonio.isEmpty())
            out << QStringLiteral("Patrimônio: ") + l.patrimonio;
        if (!l.descricao.isEmpty())
            out << l.descricao;
        out << kDash;
    }
    // Counts lines, not units: two lines of quantity 5 give 2.
    out << QStringLiteral("Qtd itens: ") + QString::number(in.lines.size());
    out << kDash;
    if (!in.observacoes.isEmpty())
        ticket::appendInPieces(out, in.observacoes);
    out << QStringLiteral("___/___/_____");
    // The reprint's EPI ticket indents the underline by 8 and leaves a wider blank line.
    const bool reprintEpi = in.reprint && in.kind == Kind::Epi;
    out << kBlank;
    out << QString(reprintEpi ? 8 : 10, QLatin1Char(' ')) + QString(20, QLatin1Char('_'));
    // The caption has 30 characters, so with 6 to 8 leading spaces it ends at column 36 to 38,
    // within the 40 of the ticket.
    out << QString(k.signatureSpaces, QLatin1Char(' ')) + QStringLiteral("ASSINATURA DO RESP RECEBIMENTO");
    // 80 spaces fill two lines of a 40-column ticket.
    out << (reprintEpi ? QString(80, QLatin1Char(' ')) : kBlank);
    out << QString(10, QLatin1Char(' ')) + in.employee.nome;
    out << kBlank;
    out << QString(40, QLatin1Char('.'));
    return out;
}

} // namespace

QStringList MontaCupomEPI(const ReturnTicketInput &in)
{
    // The copy lets the kind be forced whatever the caller set, leaving the input unchanged.
    ReturnTicketInput c = in;
    c.kind = Kind::Epi;
    return build(c);
}

QStringList MontaCupomFerramenta(const ReturnTicketInput &in)
{
    ReturnTicketInput c = in;
    c.kind = Kind::Tools;
    return build(c);
}

QStringList MontaCupomDiversos(const ReturnTicketInput &in)
{
    ReturnTicketInput c = in;
    c.kind = Kind::Misc;
    return build(c);
}

QStringList montaCupom(const ReturnTicketInput &in)
{
    switch (in.kind) {
    case Kind::Epi:
        return MontaCupomEPI(in);
    case Kind::Tools:
        return MontaCupomFerramenta(in);
    case Kind::Misc:
        break;
    }
    // Misc is handled after the switch, so every path returns a ticket.
    return MontaCupomDiversos(in);
}

bool ImprimeCupom(const QStringList &lines, QWidget *parent, QString *error)
{
    return ImprimeTicket(lines, parent, error);
}

} // namespace tav::terms
