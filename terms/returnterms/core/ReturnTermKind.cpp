/*
 * Supplies the names, texts and table references that vary between the three kinds of return term.
 * One builder picks the value of the given kind for each field, and an accessor hands out the
 * finished records by const reference. The records are function statics, so a reference stays
 * valid for the rest of the run and callers need not copy it.
 */
#include "terms/returnterms/core/ReturnTermKind.h"

namespace tav::terms {

namespace {

ReturnTermKind make(Kind k)
{
    ReturnTermKind r;
    r.kind = k;
    r.term = &termKind(k);
    r.item = k == Kind::Epi ? &itemkind::epis() : k == Kind::Tools ? &itemkind::tools() : &itemkind::miscellaneous();
    // Looked up from the item side chosen just above, so item must be set first.
    r.ret = &itemkind::returns(*r.item);
    r.componentsTable = kindText(k, nullptr, "composicaoferr", "composicao");
    r.layoutName = kindText(k, "TermodevolEPI", "TermoDevolFerr", "Relato2");
    // For EPI this differs from the layout name in the case of one letter (TermoDevolEPI against
    // TermodevolEPI), so the two fields are not interchangeable where case counts.
    r.headerName = kindText(k, "TermoDevolEPI", "TermoDevolFerr", "Relato2");
    r.builtInTitle = kindText(k, "TERMO DE DEVOLUÇÃO - EPI", "TERMO DE DEVOLUÇÃO - FERRAMENTA",
                              "RELAÇÃO DE DEVOLUÇÕES - ITENS DIVERSOS");
    r.dailyLayout = kindText(k, "DiariaEPI", "DiariaFerramenta", "DiariaInsumo");
    r.standardTitleKey = kindText(k, "DevEPI", "DevFER", "DespDIV");
    r.theftTitleKey = kindText(k, "RouboEPI", "RouboFER", "RouboDIV");
    r.standardTextColumn = kindText(k, "TermoEPIR", "TermoFERR", "TermoDevInsumo");
    r.theftTextColumn = kindText(k, "TermoERoubo", "TermoFRoubo", "TermoIRoubo");
    r.tab = kindText(k, "EPIs", "Ferramentas", "Itens diversos");
    r.label = kindText(k, "EPI", "Ferramenta", "Itens diversos");
    r.dateLine = kindText(k, "_____/_____/______", "____/____/____", "____/____/____");
    r.signatureSpaces = k == Kind::Epi ? 7 : k == Kind::Tools ? 6 : 8;
    return r;
}

} // namespace

const ReturnTermKind &returnTermKind(Kind k)
{
    // All three records are built on the first call, whichever kind is asked for; later calls just
    // choose between them.
    static const ReturnTermKind epi = make(Kind::Epi);
    static const ReturnTermKind tools = make(Kind::Tools);
    static const ReturnTermKind misc = make(Kind::Misc);
    return k == Kind::Epi ? epi : k == Kind::Tools ? tools : misc;
}

} // namespace tav::terms
