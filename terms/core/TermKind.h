#pragma once
// The three kinds of custody term differ in their tables, counters, captions and
// messages only. Every varying table and column name comes from here, never from input.
#include <QString>

namespace tav::terms {

enum class Kind { Epi, Tools, Misc };

struct TermKind {
    Kind kind;
    QChar letter;           // "E", "F", "I" (the history's Tipo)
    QString pendingTable;   // aenviarepi / ferramentas / saidainsumos
    QString pendingKey;     // contador / contador / Contador
    QString pendingDate;    // DataCriacao / Data / Data
    QString custodyTable;   // envioepi / envioferramenta / (saidainsumos itself)
    QString registerTable;  // registrode_epi / registrosdevresp / reginsumos
    QString catalogue;      // epi / itens / insumos
    QString unitsTable;     // indiepi / indifer / indiidi
    QString componentsTable; // (none) / composicaoferr / composicao
    QString counter;        // NumeroResp / NumeroResp / NumeroTermoEntIns
    QString returnCounter;  // NumeroDevol / NumeroDevol / NumeroTermoDevIns
    QString tab;            // "EPIs" / "Ferramentas" / "Itens diversos"
    QString label;          // "EPI" / "Ferramenta" / "Itens diversos"
    QString builtInTitle;   // the layouts' own title
    QString titleKey;       // [Titulo] key of the responsibility term
    QString registrationError; // the message of a failed registration
};

const TermKind &termKind(Kind k);
const TermKind &epiTerm();
const TermKind &toolTerm();
const TermKind &miscTerm();
// The text of the kind out of its three (EPIs, tools, miscellaneous items), so a
// description of the kinds reads as a table; nullptr: none (a null text).
inline QString kindText(Kind k, const char *epi, const char *tools, const char *misc)
{
    const char *t = k == Kind::Epi ? epi : k == Kind::Tools ? tools : misc;
    return t ? QString::fromUtf8(t) : QString();
}

// "E"/"F"/"I"; nullptr otherwise.
const TermKind *termKindFromLetter(const QString &letter);

// The pending condition of a misc line: not yet under a term.
inline const QString kMiscPending = QStringLiteral("(NumeroTermo IS NULL OR NumeroTermo = 0)");

} // namespace tav::terms
