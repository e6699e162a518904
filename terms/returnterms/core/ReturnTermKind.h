#pragma once
// What differs between the three kinds of return term: the pending-return table and
// its item column, the history it writes, the voucher and consumed-mark letter, the
// layouts, titles and company texts. Every varying name comes from here.
#include "data/ItemKind.h"
#include "data/ItemKindReturn.h"
#include "terms/core/TermKind.h"

#include <QString>

namespace tav::terms {

// "Padrão devolução", "Roubo/extravio ou perda", "Diária".
enum class ReturnTermType { Standard = 0, Theft = 1, Daily = 2 };

struct ReturnTermKind {
    Kind kind;
    const TermKind *term;            // register table, counters, catalogue, units
    const ItemKind *item;            // the returns' side (pending table, finder)
    const ItemKindReturn *ret;
    QString componentsTable;         // (none) / composicaoferr / composicao
    QString layoutName;              // TermodevolEPI / TermoDevolFerr / Relato2
    QString headerName;              // the isorelato Nome
    QString builtInTitle;
    QString dailyLayout;             // DiariaEPI / DiariaFerramenta / DiariaInsumo
    QString standardTitleKey;        // DevEPI / DevFER / DespDIV
    QString theftTitleKey;           // RouboEPI / RouboFER / RouboDIV
    QString standardTextColumn;      // TermoEPIR / TermoFERR / TermoDevInsumo
    QString theftTextColumn;         // TermoERoubo / TermoFRoubo / TermoIRoubo
    QString tab;                     // "EPIs" / "Ferramentas" / "Itens diversos"
    QString label;                   // "EPI" / "Ferramenta" / "Itens diversos"
    QString dateLine;                // the signature block's date line
    int signatureSpaces = 7;         // spaces before the ticket's signature caption

    QString titleKey(ReturnTermType t) const { return t == ReturnTermType::Standard ? standardTitleKey : theftTitleKey; }
    QString textColumn(ReturnTermType t) const
    {
        return t == ReturnTermType::Standard ? standardTextColumn : theftTextColumn;
    }
    QString letter() const { return QString(term->letter); }
};

const ReturnTermKind &returnTermKind(Kind k);

} // namespace tav::terms
