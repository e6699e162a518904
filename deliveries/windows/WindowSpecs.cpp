/*
 * Holds what distinguishes the three delivery windows as tables, and turns them into one spec per
 * window. Texts come from kTexts and the number, item kind and switches from kWindows; desc()
 * copies one column of both into a spec and fills in the fallbacks. specOf() keeps the finished
 * specs, and the three public functions hand out references to them.
 */
#include "deliveries/windows/EmployeeDeliveryWindow.h"

#include <utility>

namespace tav::deliveries {
namespace {

using Desc = DeliveryWindowSpec;
// These values index Text::column, kWindows and the specs in specOf(), so all of them must stay in
// this order: Epi 0, Tool 1, Misc 2.
enum Column { Epi, Tool, Misc };

// Each text of the three windows, one row a field: EPIs, tools, miscellaneous items.
struct Text {
    // A pointer to the member that the row fills. For the title row and Tool, desc() assigns
    // column[1] to w.title, so a new text needs a row here and no new code in desc().
    QString Desc::*field;
    const char16_t *column[3];
};
// A nullptr entry leaves the spec's member as it was built; for the two exit messages desc() then
// puts the search message in its place.
const Text kTexts[] = {
    {&Desc::name, {u"TForm64", u"TForm5", u"TForm115"}},
    {&Desc::title,
     {u"Entrega de EPI ao empregado", u"Entrega de ferramenta para empregados",
      u"Entrega de Itens Diversos para empregados"}},
    {&Desc::header,
     {u"ENTREGA DE EPIs PARA EMPREGADOS", u"ENTREGA DE FERRAMENTAS PARA EMPREGADOS",
      u"ENTREGA DE ITENS DIVERSOS AO EMPREGADO"}},
    {&Desc::entryGroup, {u"EPI para entrega", u"Ferramenta para entrega", u"Item para entrega"}},
    {&Desc::codeCaption, {u"Código do  EPI", u"Códido da  Ferramenta", u"Código do item"}},
    {&Desc::itemGroup,
     {u"Informações sobre o EPI", u"Informações sobre a Ferramenta", u"Informações sobre a Ferramenta"}},
    {&Desc::stockCaption, {u"Qt em estoque", u"Qt em estoque (geral)", u"Qt em estoque"}},
    {&Desc::sectorCaption, {u"Setor", u"Setor/Unidade", u"Setor/Unidade"}},
    {&Desc::returnCaption,
     {u"Data p/ devolução (opcional)", u"Data para devolução (opcional)", u"Data da devolução (opcional)"}},
    {&Desc::note,
     {u"Obs.: Assumirá o status de em poder do empregado após a emissão do  termo.",
      u"Obs.: Assumirá o status de em poder do empregado após a emissão do  termo.",
      u"Obs.: Assumirá o status de em poder do empregado após emissão do termo."}},
    {&Desc::newItemButton,
     {u"Novo EPI para a matrícula (Ins)", u"Novo item para a matrícula (Ins)", u"Novo item para a matrícula (Ins)"}},
    {&Desc::returnButton, {u"Retorna ao estoque (F6)", u"Retorna estoque (F6)", u"Retorna estoque (F6)"}},
    {&Desc::listTab,
     {u"Relação de entregas à enviar", u"Relação de entregas à enviar", u"Relação de entregas realizadas"}},
    {&Desc::listGroup,
     {u"EPI para emissão do Termo de Responsabilidade", u"Ferramentas pendentes com o termo de responsabilidade",
      u"Itens de entregas realizadas"}},
    {&Desc::hint,
     {u"Duplo clique para ajustes no CA e dt validade CA.  F12 Para alterar informações do item selecionado.",
      u"F12 para alterar informações do selecionado", u"F12 para alterar informações do selecionado"}},
    {&Desc::searchTitle,
     {u"Tavelmor - Entregas de EPI", u"Tavelmor - Entregas de ferramentas", u"Tavelmor - Entregas de Itens diversos"}},
    {&Desc::searchNotFound,
     {u"EPI com este patrimônio não encontrada", u"Ferramenta com este patrimônio não encontrada",
      u"Item com este patrimônio não encontrado"}},
    {&Desc::searchNotAvailable,
     {u"EPI com este patrimônio não está disponível", u"Ferramenta com este patrimônio não está disponível",
      u"Item com este patrimônio não está disponível"}},
    // nullptr: leaving the field says what the search says.
    {&Desc::exitNotFound, {nullptr, nullptr, u"Item com este patrimônio não encontrada"}},
    {&Desc::exitNotAvailable, {nullptr, nullptr, nullptr}},
    {&Desc::pickerNotFound,
     {u"Código de EPI não encontrado", u"Código de ferramenta não encontrado", u"Código de item não encontrado"}},
    {&Desc::biometricNotFound,
     {u"Empregado não cadastrado!", u"Empregado/Empresa não cadastrado!", u"Empregado/Empresa não cadastrado!"}},
    {&Desc::tipoRetorno, {u"EPI", u"Ferramenta", u"Insumo"}},
    {&Desc::telaOrigem, {u"64", u"6", u"115"}},
    {&Desc::invalidQuantity, {u"Quantidade não é válidsa!", u"Quantidade não é válida!", u"Quantidade não é válidsa!"}},
    {&Desc::noLocation,
     {u"Local de armazenagem não informada!", u"Local de armazenagem não informado!",
      u"Local de armazenagem não informada!"}},
    {&Desc::blankDate,
     {u"Data de entrega não é válida!", u"Data da criação não é válida!", u"Data da criação não é válida!"}},
    {&Desc::badDate,
     {u"Data da criação não é válida!", u"Data da entrega não é válida!", u"Data da entrega não é válida!"}},
    {&Desc::resetQuantity, {u"1", u"1", u"0"}},
};

// What else sets the three apart, in the same order.
struct Window {
    // A function rather than a reference, so the item kind is fetched when desc() runs and this
    // table does not depend on the start-up order of objects in other source files.
    const ItemKind &(*kind)();
    int numero = 0;
    bool reasonBeforeCode = false, hasCA = false, hasDailyValue = false, hasMvPendencias = false;
    bool liveFilter = false, storesHoraAtual = false;
};
// Switches left out of an entry stay false. Designated initializers must follow the order in which
// Window declares its members.
const Window kWindows[] = {
    {.kind = &itemkind::epis, .numero = 64, .hasCA = true, .hasDailyValue = true, .hasMvPendencias = true,
     .liveFilter = true},
    {.kind = &itemkind::tools, .numero = 5, .reasonBeforeCode = true, .hasDailyValue = true, .hasMvPendencias = true,
     .liveFilter = true},
    {.kind = &itemkind::miscellaneous, .numero = 115, .storesHoraAtual = true},
};

Desc desc(Column c)
{
    Desc w;
    for (const Text &t : kTexts)
        if (t.column[c])
            w.*t.field = QString::fromUtf16(t.column[c]);
    // Must come after the loop, which sets both the exit and the search texts. Misc keeps its own
    // exitNotFound, while Epi and Tool take searchNotFound; exitNotAvailable is null in all three
    // columns, so each window takes searchNotAvailable.
    if (w.exitNotFound.isEmpty())
        w.exitNotFound = w.searchNotFound;
    if (w.exitNotAvailable.isEmpty())
        w.exitNotAvailable = w.searchNotAvailable;
    const Window &d = kWindows[c];
    // Only the address is kept, so kind() must return an object that lives as long as the specs.
    w.kind = &d.kind();
    w.numero = d.numero;
    w.checks = {Check::Matricula, Check::Codigo, Check::Motivo, Check::QuantidadeVazia, Check::QuantidadeConverte,
                Check::Local, Check::PatrimonioObrigatorio, Check::Hora, Check::QuantidadePositiva, Check::DataBranca,
                Check::DataConverte, Check::PatrimonioNaoInformado};
    // Positions 1 and 2 are Codigo and Motivo in the list above; for the tools window the order
    // becomes Matricula, Motivo, Codigo. An entry added ahead of them would shift what is swapped.
    if (d.reasonBeforeCode)
        std::swap(w.checks[1], w.checks[2]);
    w.hasCA = d.hasCA;
    w.hasDailyValue = d.hasDailyValue;
    w.hasMvPendencias = d.hasMvPendencias;
    w.liveFilter = d.liveFilter;
    w.storesHoraAtual = d.storesHoraAtual;
    return w;
}

// The first call builds all three specs, once, and they stay in place until the program ends.
// Callers may therefore keep the address of a spec, as registerWindows() does in its factories.
const Desc &specOf(Column c)
{
    static const Desc specs[] = {desc(Epi), desc(Tool), desc(Misc)};
    return specs[c];
}

} // namespace

const DeliveryWindowSpec &toolWindowSpec() { return specOf(Tool); }
const DeliveryWindowSpec &epiWindowSpec() { return specOf(Epi); }
const DeliveryWindowSpec &miscWindowSpec() { return specOf(Misc); }

} // namespace tav::deliveries
