#pragma once
// The 40-column ticket of a custody term: a pure text builder (the issue's, the
// one-employee window's and the reprint's variants) and ImprimeTicket, which prints
// the lines after the print dialog in a monospace font. The dialog and the printer
// sit behind a hook, which tests replace with a PDF file.
#include "platform/Days.h"
#include "terms/core/TermData.h"

#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace tav::terms {

enum class Origin { Issue, SingleEmployee, Reprint }; // windows 67, 154 and 61
enum class Mode { Issue, General, Consultation };     // "I", "G", "C"

struct TicketInput {
    Origin origin = Origin::Issue;
    Kind kind = Kind::Epi;
    Mode mode = Mode::Issue;
    int numero = 0;
    QString title;           // the one-employee window's [Titulo] title
    TermCompany company;
    TermEmployee employee;
    QVector<TermLine> lines;
    QString caixa, kit;
    QString observacoes;     // as typed
    bool showValue = false;
};

// The total number of characters over the lines of a multi-line text.
int TamanhoObservacoes(const QString &memoText);

QStringList MontaTicketEPI(const TicketInput &in);
QStringList MontaTicketFerramentas(const TicketInput &in);
QStringList MontaTicketDiversos(const TicketInput &in);
QStringList montaTicket(const TicketInput &in); // by in.kind

// What the custody and the return tickets print alike.
namespace ticket {
QString dashes();  // 40 "-"
QString blanks();  // 40 spaces
// Thousands "," and decimal ".", at most 12 significant digits before rounding.
QString number(double v, int decimals);
// The company, its CNPJ, and the employee with sector, position and foreman.
void appendParties(QStringList &out, const TermCompany &company, const TermEmployee &employee);
// A line's delivery or return: date and time with its receipt, the item, the reason.
template <class Line>
void appendLineHead(QStringList &out, const Line &l)
{
    out << QStringLiteral("Data: ") + shownDate(l.data) + QStringLiteral(" - ")
               + l.hora.toString(QStringLiteral("hh:mm:ss")).left(5) + QStringLiteral(" Recibo: ") + l.recibo;
    out << QStringLiteral("Item: ") + l.codigo + QLatin1Char(' ') + l.nomeItem;
    out << QStringLiteral("Motivo: ") + l.motivo;
}
// The text in pieces of 40, and the dashes under them.
void appendInPieces(QStringList &out, const QString &text);
} // namespace ticket

// Chooses the printer after the dialog; nullptr when cancelled.
using TicketPrinterChooser = std::function<std::unique_ptr<QPrinter>(QWidget *parent)>;
void setTicketPrinterChooser(TicketPrinterChooser chooser); // empty: the print dialog
// The dialog, then each line printed in order; false when cancelled or the printer failed.
bool ImprimeTicket(const QStringList &lines, QWidget *parent = nullptr, QString *error = nullptr);

} // namespace tav::terms
