#include "terms/returnterms/core/ReturnTermKind.h"

namespace tav::terms {

namespace {

ReturnTermKind make(Kind k)
{
    ReturnTermKind r;
    r.kind = k;
    r.term = &termKind(k);
    r.item = k == Kind::Epi ? &itemkind::epis() : k == Kind::Tools ? &itemkind::tools() : &itemkind::miscellaneous();
    r.ret = &itemkind::returns(*r.item);
    switch (k) {
    case Kind::Epi:
        r.layoutName = QStringLiteral("TermodevolEPI");
        r.headerName = QStringLiteral("TermoDevolEPI");
        r.builtInTitle = QStringLiteral("TERMO DE DEVOLUÇÃO - EPI");
        r.dailyLayout = QStringLiteral("DiariaEPI");
        r.standardTitleKey = QStringLiteral("DevEPI");
        r.theftTitleKey = QStringLiteral("RouboEPI");
        r.standardTextColumn = QStringLiteral("TermoEPIR");
        r.theftTextColumn = QStringLiteral("TermoERoubo");
        r.tab = QStringLiteral("EPIs");
        r.label = QStringLiteral("EPI");
        r.dateLine = QStringLiteral("_____/_____/______");
        r.signatureSpaces = 7;
        break;
    case Kind::Tools:
        r.componentsTable = QStringLiteral("composicaoferr");
        r.layoutName = QStringLiteral("TermoDevolFerr");
        r.headerName = QStringLiteral("TermoDevolFerr");
        r.builtInTitle = QStringLiteral("TERMO DE DEVOLUÇÃO - FERRAMENTA");
        r.dailyLayout = QStringLiteral("DiariaFerramenta");
        r.standardTitleKey = QStringLiteral("DevFER");
        r.theftTitleKey = QStringLiteral("RouboFER");
        r.standardTextColumn = QStringLiteral("TermoFERR");
        r.theftTextColumn = QStringLiteral("TermoFRoubo");
        r.tab = QStringLiteral("Ferramentas");
        r.label = QStringLiteral("Ferramenta");
        r.dateLine = QStringLiteral("____/____/____");
        r.signatureSpaces = 6;
        break;
    case Kind::Misc:
        r.componentsTable = QStringLiteral("composicao");
        r.layoutName = QStringLiteral("Relato2");
        r.headerName = QStringLiteral("Relato2");
        r.builtInTitle = QStringLiteral("RELAÇÃO DE DEVOLUÇÕES - ITENS DIVERSOS");
        r.dailyLayout = QStringLiteral("DiariaInsumo");
        r.standardTitleKey = QStringLiteral("DespDIV");
        r.theftTitleKey = QStringLiteral("RouboDIV");
        r.standardTextColumn = QStringLiteral("TermoDevInsumo");
        r.theftTextColumn = QStringLiteral("TermoIRoubo");
        r.tab = QStringLiteral("Itens diversos");
        r.label = QStringLiteral("Itens diversos");
        r.dateLine = QStringLiteral("____/____/____");
        r.signatureSpaces = 8;
        break;
    }
    return r;
}

} // namespace

const ReturnTermKind &returnTermKind(Kind k)
{
    static const ReturnTermKind epi = make(Kind::Epi);
    static const ReturnTermKind tools = make(Kind::Tools);
    static const ReturnTermKind misc = make(Kind::Misc);
    return k == Kind::Epi ? epi : k == Kind::Tools ? tools : misc;
}

} // namespace tav::terms
