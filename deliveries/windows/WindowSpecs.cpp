#include "deliveries/windows/EmployeeDeliveryWindow.h"

namespace tav::deliveries {
namespace {

QString s(const char16_t *t) { return QString::fromUtf16(t); }

DeliveryWindowSpec epi()
{
    DeliveryWindowSpec w;
    w.name = s(u"TForm64");
    w.kind = &itemkind::epis();
    w.numero = 64;
    w.title = s(u"Entrega de EPI ao empregado");
    w.header = s(u"ENTREGA DE EPIs PARA EMPREGADOS");
    w.entryGroup = s(u"EPI para entrega");
    w.codeCaption = s(u"Código do  EPI");
    w.itemGroup = s(u"Informações sobre o EPI");
    w.stockCaption = s(u"Qt em estoque");
    w.sectorCaption = s(u"Setor");
    w.returnCaption = s(u"Data p/ devolução (opcional)");
    w.note = s(u"Obs.: Assumirá o status de em poder do empregado após a emissão do  termo.");
    w.newItemButton = s(u"Novo EPI para a matrícula (Ins)");
    w.returnButton = s(u"Retorna ao estoque (F6)");
    w.listTab = s(u"Relação de entregas à enviar");
    w.listGroup = s(u"EPI para emissão do Termo de Responsabilidade");
    w.hint = s(u"Duplo clique para ajustes no CA e dt validade CA.  F12 Para alterar informações do item selecionado.");
    w.searchTitle = s(u"Tavelmor - Entregas de EPI");
    w.searchNotFound = s(u"EPI com este patrimônio não encontrada");
    w.searchNotAvailable = s(u"EPI com este patrimônio não está disponível");
    w.exitNotFound = w.searchNotFound;
    w.exitNotAvailable = w.searchNotAvailable;
    w.pickerNotFound = s(u"Código de EPI não encontrado");
    w.biometricNotFound = s(u"Empregado não cadastrado!");
    w.tipoRetorno = s(u"EPI");
    w.telaOrigem = s(u"64");
    w.invalidQuantity = s(u"Quantidade não é válidsa!");
    w.noLocation = s(u"Local de armazenagem não informada!");
    w.blankDate = s(u"Data de entrega não é válida!");
    w.badDate = s(u"Data da criação não é válida!");
    w.checks = {Check::Matricula, Check::Codigo, Check::Motivo, Check::QuantidadeVazia, Check::QuantidadeConverte,
                Check::Local, Check::PatrimonioObrigatorio, Check::Hora, Check::QuantidadePositiva, Check::DataBranca,
                Check::DataConverte, Check::PatrimonioNaoInformado};
    w.hasCA = true;
    w.hasDailyValue = true;
    w.hasMvPendencias = true;
    return w;
}

DeliveryWindowSpec tool()
{
    DeliveryWindowSpec w = epi();
    w.name = s(u"TForm5");
    w.kind = &itemkind::tools();
    w.numero = 5;
    w.title = s(u"Entrega de ferramenta para empregados");
    w.header = s(u"ENTREGA DE FERRAMENTAS PARA EMPREGADOS");
    w.entryGroup = s(u"Ferramenta para entrega");
    w.codeCaption = s(u"Códido da  Ferramenta");
    w.itemGroup = s(u"Informações sobre a Ferramenta");
    w.stockCaption = s(u"Qt em estoque (geral)");
    w.sectorCaption = s(u"Setor/Unidade");
    w.returnCaption = s(u"Data para devolução (opcional)");
    w.newItemButton = s(u"Novo item para a matrícula (Ins)");
    w.returnButton = s(u"Retorna estoque (F6)");
    w.listTab = s(u"Relação de entregas à enviar");
    w.listGroup = s(u"Ferramentas pendentes com o termo de responsabilidade");
    w.hint = s(u"F12 para alterar informações do selecionado");
    w.searchTitle = s(u"Tavelmor - Entregas de ferramentas");
    w.searchNotFound = s(u"Ferramenta com este patrimônio não encontrada");
    w.searchNotAvailable = s(u"Ferramenta com este patrimônio não está disponível");
    w.exitNotFound = w.searchNotFound;
    w.exitNotAvailable = w.searchNotAvailable;
    w.pickerNotFound = s(u"Código de ferramenta não encontrado");
    w.biometricNotFound = s(u"Empregado/Empresa não cadastrado!");
    w.tipoRetorno = s(u"Ferramenta");
    w.telaOrigem = s(u"6");
    w.invalidQuantity = s(u"Quantidade não é válida!");
    w.noLocation = s(u"Local de armazenagem não informado!");
    w.blankDate = s(u"Data da criação não é válida!");
    w.badDate = s(u"Data da entrega não é válida!");
    w.checks = {Check::Matricula, Check::Motivo, Check::Codigo, Check::QuantidadeVazia, Check::QuantidadeConverte,
                Check::Local, Check::PatrimonioObrigatorio, Check::Hora, Check::QuantidadePositiva, Check::DataBranca,
                Check::DataConverte, Check::PatrimonioNaoInformado};
    w.hasCA = false;
    w.hasMvPendencias = true;
    return w;
}

DeliveryWindowSpec misc()
{
    DeliveryWindowSpec w = epi();
    w.name = s(u"TForm115");
    w.kind = &itemkind::miscellaneous();
    w.numero = 115;
    w.title = s(u"Entrega de Itens Diversos para empregados");
    w.header = s(u"ENTREGA DE ITENS DIVERSOS AO EMPREGADO");
    w.entryGroup = s(u"Item para entrega");
    w.codeCaption = s(u"Código do item");
    w.itemGroup = s(u"Informações sobre a Ferramenta");
    w.stockCaption = s(u"Qt em estoque");
    w.sectorCaption = s(u"Setor/Unidade");
    w.returnCaption = s(u"Data da devolução (opcional)");
    w.note = s(u"Obs.: Assumirá o status de em poder do empregado após emissão do termo.");
    w.newItemButton = s(u"Novo item para a matrícula (Ins)");
    w.returnButton = s(u"Retorna estoque (F6)");
    w.listTab = s(u"Relação de entregas realizadas");
    w.listGroup = s(u"Itens de entregas realizadas");
    w.hint = s(u"F12 para alterar informações do selecionado");
    w.searchTitle = s(u"Tavelmor - Entregas de Itens diversos");
    w.searchNotFound = s(u"Item com este patrimônio não encontrado");
    w.searchNotAvailable = s(u"Item com este patrimônio não está disponível");
    w.exitNotFound = s(u"Item com este patrimônio não encontrada");
    w.exitNotAvailable = w.searchNotAvailable;
    w.pickerNotFound = s(u"Código de item não encontrado");
    w.biometricNotFound = s(u"Empregado/Empresa não cadastrado!");
    w.tipoRetorno = s(u"Insumo");
    w.telaOrigem = s(u"115");
    w.blankDate = s(u"Data da criação não é válida!");
    w.badDate = s(u"Data da entrega não é válida!");
    w.checks = {Check::Matricula, Check::Codigo, Check::Motivo, Check::QuantidadeVazia, Check::QuantidadeConverte,
                Check::Local, Check::PatrimonioObrigatorio, Check::Hora, Check::QuantidadePositiva, Check::DataBranca,
                Check::DataConverte, Check::PatrimonioNaoInformado};
    w.hasCA = false;
    w.hasDailyValue = false;
    w.hasMvPendencias = false;
    w.liveFilter = false;
    w.storesHoraAtual = true;
    w.resetQuantity = s(u"0");
    return w;
}

} // namespace

const DeliveryWindowSpec &toolWindowSpec()
{
    static const DeliveryWindowSpec w = tool();
    return w;
}
const DeliveryWindowSpec &epiWindowSpec()
{
    static const DeliveryWindowSpec w = epi();
    return w;
}
const DeliveryWindowSpec &miscWindowSpec()
{
    static const DeliveryWindowSpec w = misc();
    return w;
}

} // namespace tav::deliveries
