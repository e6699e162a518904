/*
 * Holds the application's menu and tool-button tables, the order of the menu bar, and the rules
 * that turn a user's rights into enabled or disabled controls. Component names tie the parts
 * together: the rights rows name menu items, submenus and tool buttons by the strings the tables
 * use. Submenus have no table rows, so submenuPaths derives them from the item paths and
 * submenuComponent gives their names. aplicaDireitos works in two passes, grants first and then
 * forced disabling, and returns a map without touching a widget. The large tables are
 * function-local statics built on first use and never changed afterwards.
 */
#include "shell/mainwindow/MenuTable.h"

#include "shell/session/Session.h"

using namespace Qt::StringLiterals;

namespace tav::menu {

// Each row holds the submenu path, the caption, the component name, the form name, the Mode and a
// last string that tells apart rows sharing a form. TForm10 appears three times, with Ferramenta,
// EPI and Insumo, and TForm51 twice, with F and E. Rows with Mode::Action leave the form name
// empty, and the other rows all name a form. An empty path marks an entry that sits directly on
// the menu bar, such as Balco1.
const QVector<Item> &items()
{
    // Row order matters, because submenuPaths lists submenus in the order they first appear here.
    // Component names are matched as exact strings by findItem, keepsQueriesOpen and the rights
    // rows, so their odd spellings must be kept: PagarINdividual1 and CRiarBackup1 would no longer
    // match if their capitals were tidied. Captions cannot serve as keys, since "Itens diversos"
    // belongs to both Insumos1 and Itensdiversos1.
    static const QVector<Item> list = {
    {u"Cadastros"_s, u"Empresa"_s, u"DadosdaEmpresa1"_s, u"TForm66"_s, Mode::E, u""_s},
    {u"Cadastros"_s, u"Contratos"_s, u"Contratos1"_s, u"TForm62"_s, Mode::M, u""_s},
    {u"Cadastros"_s, u"Fornecedores"_s, u"Fornecedores1"_s, u"TForm3"_s, Mode::E, u""_s},
    {u"Cadastros"_s, u"Localização dos itens (local de armazenagem)"_s, u"Localizaodositensnoestoque1"_s, u"TForm125"_s, Mode::M, u""_s},
    {u"Cadastros > Materiais"_s, u"Equipamento de Proteção Individual"_s, u"EquipamentodeProteoIndividual1"_s, u"TForm63"_s, Mode::E, u""_s},
    {u"Cadastros > Materiais"_s, u"Ferramentas"_s, u"Itens1"_s, u"TForm4"_s, Mode::E, u""_s},
    {u"Cadastros > Materiais"_s, u"Itens diversos"_s, u"Insumos1"_s, u"TForm113"_s, Mode::E, u""_s},
    {u"Cadastros > Materiais"_s, u"Padrão de ferramentas, EPI  e itens diversos (kit)"_s, u"Kitsdeferramentas1"_s, u"TFrmKits"_s, Mode::E, u""_s},
    {u"Cadastros > Recursos humanos"_s, u"Encarregados"_s, u"Supervisores1"_s, u"TFrmEncarregados"_s, Mode::M, u""_s},
    {u"Cadastros > Recursos humanos"_s, u"Empregados"_s, u"Funcionrios1"_s, u"TForm2000"_s, Mode::E, u""_s},
    {u"Cadastros > Recursos humanos"_s, u"Gerências"_s, u"Gerncias1"_s, u"TForm98"_s, Mode::M, u""_s},
    {u"Cadastros > Recursos humanos"_s, u"Supervisores"_s, u"Supervisores2"_s, u"TForm7"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Cargos"_s, u"Cargos1"_s, u"TFrmCargos"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Grupos - Cargos"_s, u"GruposCargos1"_s, u"TForm160"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Grupos de EPIs"_s, u"GruposdeEPIs1"_s, u"TForm163"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Identificação de Grupos - Cargos"_s, u"IdentificaodeGruposCargos1"_s, u"TForm161"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Setores de Trabalho"_s, u"Setores1"_s, u"TFrmSetor"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Motivos de Entrega/Devolução"_s, u"Motivos1"_s, u"TForm14"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Proprietários"_s, u"Proprietrios1"_s, u"TForm169"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Termos Responsabilidade/Devolução"_s, u"Termoderesponsabilidade1"_s, u"TForm58"_s, Mode::E, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Tipos de Usos do Item"_s, u"TiposdeUsos1"_s, u"TFrmTipo"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Tipo de material"_s, u"Tipodematerial1"_s, u"TForm126"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Turnos de trabalho"_s, u"Turnosdetrabalho1"_s, u"TForm87"_s, Mode::M, u""_s},
    {u"Cadastros > Tabelas diversas"_s, u"Unidade de Medida"_s, u"Unidade1"_s, u"TFrmUnidade"_s, Mode::M, u""_s},
    {u"Cadastros"_s, u"Digitais para Skelvano"_s, u"DigitiaparaSkelvanoLeitura1"_s, u""_s, Mode::Action, u""_s},
    {u"Operações > Compras"_s, u"Lançamento de compras pela Nota Fiscal"_s, u"LanamentodecompraspelaNotaFiscal1"_s, u"TForm133"_s, Mode::E, u""_s},
    {u"Operações > Compras"_s, u"Histórico de compras de Ferramentas e EPIs"_s, u"Manutenoerelatriodeaquisies1"_s, u"TForm33"_s, Mode::M, u""_s},
    {u"Operações > Compras"_s, u"Histórico de compras de itens diversos"_s, u"Histricodecomprasdeitensdiversos1"_s, u"TForm118"_s, Mode::M, u""_s},
    {u"Operações"_s, u"Solicitações para fornecedores/estoque central"_s, u"Requisies1"_s, u"TForm79"_s, Mode::E, u""_s},
    {u"Operações > Transferências entre almoxarifados e locais de armazenagem"_s, u"Transferências de itens para almoxarifados"_s, u"Transfernciasdeitens1"_s, u"TForm111"_s, Mode::E, u""_s},
    {u"Operações > Transferências entre almoxarifados e locais de armazenagem"_s, u"Transferência de itens para locais de armazenagem"_s, u"Transfernciadeitensparalocaisdearmazenagem1"_s, u"TForm158"_s, Mode::M, u""_s},
    {u"Operações"_s, u"Solicitação de liberação de item"_s, u"Solicitaodeliberaodeitem1"_s, u"TForm148"_s, Mode::M, u""_s},
    {u"Operações > Entregas ao empregado > Ferramentas"_s, u"Entrega de ferramentas (individual)"_s, u"Requisiodeferramentas1"_s, u"TForm5"_s, Mode::E, u""_s},
    {u"Operações > Entregas ao empregado > Ferramentas"_s, u"Entrega padrão de ferramentas (kit)"_s, u"Pagarpadrodeferramentas1"_s, u"TForm10"_s, Mode::M, u"Ferramenta"_s},
    {u"Operações > Entregas ao empregado > Ferramentas"_s, u"Entrega ferramenta para empregados do encarregado"_s, u"Entregaferramentaempregadosencarregado1"_s, u"TForm51"_s, Mode::M, u"F"_s},
    {u"Operações > Entregas ao empregado > Equipamentos de Proteção"_s, u"Entrega de EPI (Individual)"_s, u"PagarINdividual1"_s, u"TForm64"_s, Mode::E, u""_s},
    {u"Operações > Entregas ao empregado > Equipamentos de Proteção"_s, u"Entrega Padrão de EPI (kit)"_s, u"PagarPadro1"_s, u"TForm10"_s, Mode::M, u"EPI"_s},
    {u"Operações > Entregas ao empregado > Equipamentos de Proteção"_s, u"Entrega EPI para empregados do encarregado"_s, u"EntregaEPIparaempregadosdoencarregado1"_s, u"TForm51"_s, Mode::M, u"E"_s},
    {u"Operações > Entregas ao empregado > Itens Diversos"_s, u"Entrega de itens diversos"_s, u"Entregadeitensdiversos1"_s, u"TForm115"_s, Mode::E, u""_s},
    {u"Operações > Entregas ao empregado > Itens Diversos"_s, u"Entrega Padrão de itens diversos (kit)"_s, u"EntregaPadrodeitensdiversoskit1"_s, u"TForm10"_s, Mode::M, u"Insumo"_s},
    {u"Operações > Entregas ao empregado"_s, u"Estorna entrega efetuada"_s, u"Estornapagamentoefetuado1"_s, u"TForm15"_s, Mode::M, u""_s},
    {u"Operações > Devoluções"_s, u"Devoluções de itens"_s, u"Devoluesdeitens1"_s, u"Tdevolucao"_s, Mode::E, u"EPI"_s},
    {u"Operações > Devoluções"_s, u"Estorno de devoluções"_s, u"Estornodedevolues1"_s, u"TForm141"_s, Mode::E, u""_s},
    {u"Operações"_s, u"Baixa de itens diversos"_s, u"Baixedeitensdiversos1"_s, u"TForm119"_s, Mode::M, u""_s},
    {u"Operações > Manutenção"_s, u"Itens na manutenção "_s, u"Manuteno1"_s, u"TFrmManutDev"_s, Mode::E, u""_s},
    {u"Operações > Manutenção"_s, u"Transferência para manutenção"_s, u"Transferenciaparamanuteno1"_s, u"TFrmtranf"_s, Mode::E, u""_s},
    {u"Operações"_s, u"Protocolo de entregas de termos"_s, u"Protocotodeentregasdetermos1"_s, u"TForm134"_s, Mode::E, u""_s},
    {u"Operações"_s, u"Agrupa termos de responsabilidades"_s, u"Agrupatermosderesponsabilidades1"_s, u"TForm72"_s, Mode::M, u""_s},
    {u"Operações"_s, u"Pendências registradas"_s, u"Pendncias1"_s, u"TForm75"_s, Mode::E, u""_s},
    {u"Operações"_s, u"Sistema de Troca"_s, u"SistemadeTroca1"_s, u"TForm43"_s, Mode::E, u""_s},
    {u"Operações"_s, u"Emissão de crachá"_s, u"Emissodecrach1"_s, u"TForm95"_s, Mode::E, u""_s},
    {u""_s, u"Balcão"_s, u"Balco1"_s, u"TForm70"_s, Mode::E, u""_s},
    {u""_s, u"Alerta"_s, u"Alerta1"_s, u""_s, Mode::Action, u""_s},
    {u""_s, u"Pranvesta"_s, u"Pranvesta1"_s, u""_s, Mode::Action, u""_s},
    {u""_s, u"Encerra aplicativo"_s, u"Sair2"_s, u""_s, Mode::Action, u""_s},
    {u"Relatórios e Consultas > Empregados"_s, u"Empregados / Setores / Encarregados"_s, u"EmpregadosTurmasEncarregados1"_s, u"TForm53"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Empregados"_s, u"Ficha de empregados"_s, u"Fichadeempregados1"_s, u"TForm84"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Empregados"_s, u"Resumo de tamanhos para uniforme"_s, u"Resumodetamanhosparauniforme1"_s, u"TForm137"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Consulta e relação por vida útil"_s, u"Consultaerelaoporvidatil1"_s, u"TForm172"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Estoque total x estoque localizado"_s, u"Estoquetotalxestoquelocalizado1"_s, u"TForm157"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Estoque Mínimo (para reposição)"_s, u"EstoqueMnimo2"_s, u"TForm89"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Ficha do item (ferramenta, epi e itens diversos)"_s, u"Fichadoitemferramentaepieitensdiversos1"_s, u"TForm144"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Impressão de código de barras"_s, u"Impressodecdigodebarras1"_s, u"TForm97"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Impressão de etiquetas para os itens"_s, u"Impressodeetiquetasparaositens1"_s, u"TForm145"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Impressão do log de itens por estoque insuficiente"_s, u"Impressodologdeitensporestoqueinsuficiente1"_s, u""_s, Mode::Action, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Informações sobre o item"_s, u"Informaessobreoitem1"_s, u"TForm107"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Inventário de Estoque"_s, u"Estoque1"_s, u"TForm42"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Registro de testes e aferições"_s, u"Planejamentodeaferies1"_s, u"TForm76"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Registro patrimonial"_s, u"Registropatrimonial1"_s, u"TForm56"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Relação de EPIs Adquiridos (CA e validade)"_s, u"RelaodeEPIscomCAevalidade1"_s, u"TForm138"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Estoque"_s, u"Relação de Entradas Extras"_s, u"RelaodeEntradasExtras1"_s, u"TForm170"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Fornecedores > Relação de  Fornecedores"_s, u"Imprimir"_s, u"Imprimir1"_s, u""_s, Mode::Action, u""_s},
    {u"Relatórios e Consultas > Fornecedores > Relação de  Fornecedores"_s, u"Exportar para Excel"_s, u"ExportarparaExcel1"_s, u""_s, Mode::Action, u""_s},
    {u"Relatórios e Consultas > Fornecedores"_s, u"Itens do Fornecedor"_s, u"ItensdoFornecedor1"_s, u"TFrmItensfor"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Fornecedores"_s, u"Fornecedores do item"_s, u"Fornecedordoitens1"_s, u"TFrmFornItem"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Check-List para conferência de  itens em poder"_s, u"CheckListdeFerramentaseEPIs1"_s, u"TForm52"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Consulta entregas de itens diversos"_s, u"Relaodeentregasdeitensdiversos1"_s, u"TForm116"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Consulta e relação com previsão de data para devolver de itens"_s, u"relaopordatadedevoluo1"_s, u"TForm86"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Consulta e relação com itens devolvidos no período"_s, u"Consultaerelaocomitensdevolvidosnoperodo1"_s, u"TForm135"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Consulta histórico diversos"_s, u"Consultapelonmerodopatrimnio1"_s, u"TForm85"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Consulta e relação  empregados  c/ falta de item do kit"_s, u"Consultaeralaocomempregadosxkit1"_s, u"TForm166"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções > Histórico de Ferramentas e EPI´s"_s, u"Ferramentas pendentes, a pagar, enviadas e devolvidas "_s, u"Ferramentasempodereparaenvioaoempregado1"_s, u"TForm19"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções > Histórico de Ferramentas e EPI´s"_s, u"EPI´s pendentes, a pagar, enviados e devolvidos"_s, u"FerramentaseEPIsagrupadasporSupervisor1"_s, u"TForm23"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Histórico de entregas e devoluções de EPIs no período"_s, u"Relatriogerencialdeentregasedevolues1"_s, u"TForm136"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Localização de ferramentas e EPIs"_s, u"Localizaodositens1"_s, u"TForm17"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções > Pendências de envio"_s, u"EPI"_s, u"EPI1"_s, u"TForm9"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções > Pendências de envio"_s, u"Ferramenta"_s, u"Ferramenta1"_s, u"TForm8"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções > Pendências de envio"_s, u"Itens diversos"_s, u"Itensdiversos1"_s, u"TForm131"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Relação de entradas e saídas"_s, u"Relaodeaquisies1"_s, u"TForm94"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Relatório de entregas no período"_s, u"ItensEnviados1"_s, u"TForm25"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Relação de devoluções de itens consumíveis"_s, u"Relaodedevoluesdeitensconsumveis1"_s, u"TForm2"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Relação de Itens em Poder dos Empregados"_s, u"relaodeItensemPoderdosEmpregados1"_s, u"TForm127"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Relação de itens devolvidos e irrecuperáveis no período"_s, u"Relaodeitensirrecuperveisnoperodo1"_s, u"TForm142"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Resultado de entregas x irrecuperáveis"_s, u"Resultadodeentregasxirrecuperveis1"_s, u"TForm153"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas"_s, u"Requisição"_s, u"relaodeRequisio1"_s, u"TForm81"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas"_s, u"Comparativo mensal de entregas realizadas"_s, u"relaodeentregasxrequisies1"_s, u"TForm132"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas"_s, u"Relação de itens com última compra / Valor"_s, u"Relaodeitenscltimacompraevalor"_s, u"TForm164"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas"_s, u"Consulta liberação de itens"_s, u"Consultaliberaodeitens1"_s, u"TForm130"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Manutenção"_s, u"Histórico de manutenções"_s, u"Histricodemanutenes1"_s, u"TForm60"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Manutenção"_s, u"Itens em manutenção e encaminhamentos"_s, u"Itensemmanuteno1"_s, u"TForm90"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Manutenção"_s, u"Irrecuperáveis"_s, u"Irrecuperveis1"_s, u"TForm82"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Testes e aferições"_s, u"Consulta testes e aferições"_s, u"Consultatesteseaferies1"_s, u"TForm128"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Testes e aferições"_s, u"Relação de testes e aferições (realizados, programados e vencidos)"_s, u"Testeseaferoes1"_s, u"TForm77"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Vencimentos, vida útil e limites"_s, u"Consulta e relação por vencimento de CA"_s, u"ConsultaerelaoporvencimentodeCA1"_s, u"TForm110"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Vencimentos, vida útil e limites"_s, u"Consulta por vida útil "_s, u"Consultaporvidatil1"_s, u"TForm30"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Vencimentos, vida útil e limites"_s, u"Limites de entregas de itens extrapolados"_s, u"Limitesdepagamentodeitens1"_s, u"TForm47"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Vencimentos, vida útil e limites"_s, u"Vencimento de vida útil  (resumo e analítico)"_s, u"Vencimentodevidatil1"_s, u"TForm50"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Financeiro"_s, u"Relação de entradas e saídas x contratos"_s, u"Relaodeentradasesadasxcontratos1"_s, u"TForm140"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Financeiro"_s, u"Relação de itens diversos vendidos"_s, u"Relaodeitensdiversoscomstatusvendidos1"_s, u"TForm147"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Financeiro"_s, u"Resumo Financeiro"_s, u"ResumoFinanceiro1"_s, u"TForm26"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Financeiro"_s, u"Relação de compras x entregas no período"_s, u"Relaodecomprasxentregasnoperodo1"_s, u"TForm168"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Financeiro"_s, u"Vales para o período"_s, u"Valesparaoperodo1"_s, u"TForm73"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Financeiro"_s, u"Relatório com valor diário de itens"_s, u"Relatriocomvalordiriodeitens1"_s, u"TForm167"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Termos > Consulta termos emitidos"_s, u"Número do termo"_s, u"Nmerodotermo1"_s, u"TForm78"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Termos > Consulta termos emitidos"_s, u"Matrícula do empregado"_s, u"Matrculadoempregado1"_s, u"TForm122"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Termos"_s, u"Encaminhamento de Ferramentas e EPI´s"_s, u"EncaminhamentodeItens1"_s, u"TForm24"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Termos > Impressão de termo de responsabilidade"_s, u"Impressão Termo de Responsabilidade"_s, u"EPIs1"_s, u"TForm67"_s, Mode::E, u""_s},
    {u"Relatórios e Consultas > Termos > Impressão de termo de responsabilidade"_s, u"Reimpressão de termo de responsabilidade"_s, u"ReimpressodeTermo1"_s, u"TForm61"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Termos > Impressão de termo de devolução"_s, u"Impressão de Termo de Devolução"_s, u"EPI3"_s, u"TForm68"_s, Mode::E, u""_s},
    {u"Relatórios e Consultas > Termos > Impressão de termo de devolução"_s, u"Reimpressão de Termo de Devolução"_s, u"ReimpressodeTermodeDevoluo1"_s, u"TForm12"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Termos"_s, u"Relação de termos impressos no período"_s, u"Relaodetermosimpressosnoperodo1"_s, u"TForm101"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Termos"_s, u"Termo Cumulativo de EPI"_s, u"TermoSintticodeEPI1"_s, u"TForm16"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Termos"_s, u"Termo cumulativo de Ferramentas"_s, u"TermocumulativodeFerramentas1"_s, u"TForm162"_s, Mode::M, u""_s},
    {u"Relatórios e Consultas > Termos"_s, u"Termo cumulativo de itens diversos"_s, u"Termocumulativodeitensdiversos1"_s, u"TForm165"_s, Mode::M, u""_s},
    {u"Empréstimos"_s, u"Entidades"_s, u"Entidade1"_s, u"TForm102"_s, Mode::M, u""_s},
    {u"Empréstimos"_s, u"Titulares"_s, u"Destinatrios1"_s, u"TForm103"_s, Mode::M, u""_s},
    {u"Empréstimos"_s, u"Movimentação"_s, u"Movimentao1"_s, u"TForm105"_s, Mode::M, u""_s},
    {u"Empréstimos"_s, u"Emissão de termos"_s, u"Emissodetermos1"_s, u"TForm109"_s, Mode::M, u""_s},
    {u"Empréstimos"_s, u"Emissão de relações"_s, u"Emissoderelaes1"_s, u"TForm108"_s, Mode::M, u""_s},
    {u"Utilitários"_s, u"Parâmetros"_s, u"Numeraoseuqnecial1"_s, u"TForm65"_s, Mode::M, u""_s},
    {u"Utilitários"_s, u"Acerto dados nos registros de  ferramentas e EPI´s enviados"_s, u"AcertodevidatilparaferramentaseEPIs1"_s, u"TForm31"_s, Mode::M, u""_s},
    {u"Utilitários"_s, u"Renovação de data de validade  de CA a serem enviados e enviados"_s, u"AcertodeCAdeitensaenviareenviados1"_s, u"TForm150"_s, Mode::M, u""_s},
    {u"Utilitários"_s, u"Cadastramento de login e senha"_s, u"Acessoutilizandologinesenha1"_s, u"TForm38"_s, Mode::M, u""_s},
    {u"Utilitários"_s, u"Usuário do sistema"_s, u"Usuriodosistema1"_s, u""_s, Mode::Action, u""_s},
    {u"Utilitários"_s, u"Liberação de entrega"_s, u"Liberaodeentrega1"_s, u""_s, Mode::Action, u""_s},
    {u"Utilitários"_s, u"Criar backup"_s, u"CRiarBackup1"_s, u""_s, Mode::Action, u""_s},
    {u"Alternar"_s, u"Acesso a tela para alterar a empresa"_s, u"Acessoatelaparaalteraraempresa1"_s, u""_s, Mode::Action, u""_s},
    {u"Sobre"_s, u"Sobre..."_s, u"Sobre2"_s, u"TAboutBox"_s, Mode::M, u""_s},
    {u"Sobre"_s, u"Verificação de atualização"_s, u"Verificaoatualizao1"_s, u""_s, Mode::Action, u""_s},

    };
    return list;
}

// The column order differs from Item: here the component name is the second string and the caption
// the third, while in items() the caption comes before the component. All of them are strings, so
// a row with the two swapped still compiles, and findButton would then miss it.
const QVector<ToolButton> &toolButtons()
{
    // Most of these forms can also be reached from items(), and a form present in both tables has
    // the same Mode in both, so a change of Mode has to be made twice. The last string may differ:
    // Tdevolucao gets Ferramenta from BitBtn9 but EPI from the menu row Devoluesdeitens1. TForm143
    // and TForm146 are named only here.
    static const QVector<ToolButton> list = {
    {u"CADASTROS"_s, u"BitBtn1"_s, u"Empregados"_s, u"TForm2000"_s, Mode::E, u""_s},
    {u"CADASTROS"_s, u"BitBtn2"_s, u"Ferramentas"_s, u"TForm4"_s, Mode::E, u""_s},
    {u"CADASTROS"_s, u"BitBtn3"_s, u"EPI / EPC"_s, u"TForm63"_s, Mode::E, u""_s},
    {u"CADASTROS"_s, u"BitBtn14"_s, u"Itens diversos"_s, u"TForm113"_s, Mode::E, u""_s},
    {u"CADASTROS"_s, u"BitBtn4"_s, u"Fornecedores"_s, u"TForm3"_s, Mode::E, u""_s},
    {u"COMPRAS"_s, u"BitBtn13"_s, u"Solicitações"_s, u"TForm79"_s, Mode::E, u""_s},
    {u"COMPRAS"_s, u"BitBtn10"_s, u"Registro de Compras"_s, u"TForm133"_s, Mode::E, u""_s},
    {u"ENTREGAS"_s, u"BitBtn12"_s, u"Balcão"_s, u"TForm70"_s, Mode::E, u""_s},
    {u"ENTREGAS"_s, u"BitBtn7"_s, u"Ferramenta"_s, u"TForm5"_s, Mode::E, u""_s},
    {u"ENTREGAS"_s, u"BitBtn16"_s, u"EPI"_s, u"TForm64"_s, Mode::E, u""_s},
    {u"ENTREGAS"_s, u"BitBtn8"_s, u"Itens Diversos"_s, u"TForm115"_s, Mode::E, u""_s},
    {u"ENTREGAS"_s, u"BitBtn11"_s, u"Emissão Termo"_s, u"TForm67"_s, Mode::E, u""_s},
    {u"ENTREGAS"_s, u"BitBtn19"_s, u"Código Barras"_s, u"TForm143"_s, Mode::E, u""_s},
    {u"DEVOLUÇÕES"_s, u"BitBtn9"_s, u"Devoluções"_s, u"Tdevolucao"_s, Mode::E, u"Ferramenta"_s},
    {u"DEVOLUÇÕES"_s, u"BitBtn15"_s, u"Emissão termo"_s, u"TForm68"_s, Mode::E, u""_s},
    {u"DEVOLUÇÕES"_s, u"BitBtn20"_s, u"Baixa consumível"_s, u"TForm146"_s, Mode::E, u""_s},
    {u"FUNÇÕES"_s, u"BitBtn5"_s, u"Protocolo"_s, u"TForm134"_s, Mode::E, u""_s},
    {u"FUNÇÕES"_s, u"BitBtn6"_s, u"Agrupador"_s, u"TForm72"_s, Mode::M, u""_s},
    {u"FUNÇÕES"_s, u"BitBtn17"_s, u"Trocas"_s, u"TForm43"_s, Mode::E, u""_s},
    {u"FUNÇÕES"_s, u"BitBtn18"_s, u"Kits"_s, u"TFrmKits"_s, Mode::E, u""_s},
    {u"CUMULATIVO"_s, u"BitBtn23"_s, u"Itens Diversos"_s, u"TForm165"_s, Mode::M, u""_s},
    {u"CUMULATIVO"_s, u"BitBtn22"_s, u"Ferramentas"_s, u"TForm162"_s, Mode::M, u""_s},
    {u"CUMULATIVO"_s, u"BitBtn21"_s, u"EPI"_s, u"TForm16"_s, Mode::M, u""_s},
    };
    return list;
}

// The list mixes two kinds of key. Entries such as Cadastros are top-level paths, to be resolved
// with submenuComponent, while Balco1, Alerta1, Pranvesta1 and Sair2 are component names of items
// whose path is empty, to be resolved with findItem.
const QStringList &menuBarOrder()
{
    // This order is kept apart from items() because the two differ: the table holds the four
    // path-less items in one block, whereas here they are spread between the submenus. A new
    // top-level path or path-less item in items() needs an entry here as well, since nothing
    // derives this list from the table.
    static const QStringList order = {
        u"Cadastros"_s, u"Operações"_s, u"Balco1"_s, u"Relatórios e Consultas"_s, u"Empréstimos"_s,
        u"Alerta1"_s, u"Utilitários"_s, u"Alternar"_s, u"Pranvesta1"_s, u"Sobre"_s, u"Sair2"_s,
    };
    return order;
}

namespace {
// Gives submenus the component names by which the rights rows and the disabling lists refer to
// them. Materiais1, for instance, occurs in no row of items() but is a target of VerCadastM.
const QHash<QString, QString> &submenuNames()
{
    // Keys must equal the full path in items() character for character, including the double space
    // in "Relação de  Fornecedores" and the accent mark in "EPI´s". Each path that submenuPaths
    // yields has a key here, so a new path in items() needs one too. The names sit close to those
    // of items and must not be confused with them: Manutencao1 is a submenu but Manuteno1 an item,
    // and ItensDiversos2 is a submenu but Itensdiversos1 an item.
    static const QHash<QString, QString> names = {
        {u"Cadastros"_s, u"Cadastros1"_s},
        {u"Cadastros > Materiais"_s, u"Materiais1"_s},
        {u"Cadastros > Recursos humanos"_s, u"Recursoshumanos1"_s},
        {u"Cadastros > Tabelas diversas"_s, u"Tabelasdiversas1"_s},
        {u"Operações"_s, u"Operacoes1"_s},
        {u"Operações > Compras"_s, u"Compras1"_s},
        {u"Operações > Transferências entre almoxarifados e locais de armazenagem"_s, u"Transferencias1"_s},
        {u"Operações > Entregas ao empregado"_s, u"Entregasaoempregado1"_s},
        {u"Operações > Entregas ao empregado > Ferramentas"_s, u"Ferramentas2"_s},
        {u"Operações > Entregas ao empregado > Equipamentos de Proteção"_s, u"EquipamentosdeProtecao1"_s},
        {u"Operações > Entregas ao empregado > Itens Diversos"_s, u"ItensDiversos2"_s},
        {u"Operações > Devoluções"_s, u"Devolucoes1"_s},
        {u"Operações > Manutenção"_s, u"Manutencao1"_s},
        {u"Relatórios e Consultas"_s, u"RelatorioseConsultas1"_s},
        {u"Relatórios e Consultas > Empregados"_s, u"Empregados1"_s},
        {u"Relatórios e Consultas > Estoque"_s, u"Estoque2"_s},
        {u"Relatórios e Consultas > Fornecedores"_s, u"Fornecedores2"_s},
        {u"Relatórios e Consultas > Fornecedores > Relação de  Fornecedores"_s, u"RelacaodeFornecedores1"_s},
        {u"Relatórios e Consultas > Entregas e devoluções"_s, u"Entregasedevolucoes1"_s},
        {u"Relatórios e Consultas > Entregas e devoluções > Histórico de Ferramentas e EPI´s"_s, u"HistoricodeFerramentaseEPIs1"_s},
        {u"Relatórios e Consultas > Entregas e devoluções > Pendências de envio"_s, u"Pendenciasdeenvio1"_s},
        {u"Relatórios e Consultas > Manutenção"_s, u"Manutencao2"_s},
        {u"Relatórios e Consultas > Testes e aferições"_s, u"Testeseafericoes1"_s},
        {u"Relatórios e Consultas > Vencimentos, vida útil e limites"_s, u"Vencimentos1"_s},
        {u"Relatórios e Consultas > Financeiro"_s, u"Financeiro1"_s},
        {u"Relatórios e Consultas > Termos"_s, u"Termos1"_s},
        {u"Relatórios e Consultas > Termos > Consulta termos emitidos"_s, u"Consultatermosemitidos1"_s},
        {u"Relatórios e Consultas > Termos > Impressão de termo de responsabilidade"_s, u"Impressaodetermoderesponsabilidade1"_s},
        {u"Relatórios e Consultas > Termos > Impressão de termo de devolução"_s, u"Impressaodetermodedevolucao1"_s},
        {u"Empréstimos"_s, u"Emprestimos1"_s},
        {u"Utilitários"_s, u"Utilitarios1"_s},
        {u"Alternar"_s, u"Alternar1"_s},
        {u"Sobre"_s, u"Sobre1"_s},
    };
    return names;
}

// One row of AplicaDireitos: the right and the components it enables or disables.
struct RightRow {
    // aplicaDireitos compares this with "Tipo" before any lookup, so the level row is never passed
    // to Direitos::granted.
    QString right; // a rights column; "Tipo" for the level row
    QStringList components;
};

// Maps rights to controls for the first pass of aplicaDireitos, and governedComponents reads the
// same rows to list what can be affected. One right often covers a submenu together with the
// buttons that open forms from it: VerCadastM names Materiais1 and also BitBtn2, whose TForm4 is
// the form of Itens1 inside that submenu. Disabling only the submenu would leave the button as a
// second way in.
const QVector<RightRow> &rightRows()
{
    // The order of rows is part of the rule, because two buttons are named twice. BitBtn19 is
    // under VerBalcao and then VerEntregas, so VerEntregas decides it; BitBtn17 is under
    // VerEntregas and then VerTrocas, so VerTrocas decides it. Sorting or regrouping the rows
    // could change who may use these buttons.
    static const QVector<RightRow> rows = {
        {u"Tipo"_s, {u"DadosdaEmpresa1"_s, u"Verificaoatualizao1"_s}},
        {u"VerCadast"_s, {u"Recursoshumanos1"_s, u"BitBtn1"_s}},
        {u"VerCadastM"_s, {u"Materiais1"_s, u"BitBtn2"_s, u"BitBtn3"_s, u"BitBtn14"_s, u"BitBtn18"_s}},
        {u"VerCadastF"_s, {u"Fornecedores1"_s, u"BitBtn4"_s}},
        {u"VerCadastC"_s, {u"Contratos1"_s}},
        {u"VerCadastD"_s, {u"Tabelasdiversas1"_s}},
        {u"VerRelat"_s, {u"RelatorioseConsultas1"_s, u"BitBtn11"_s, u"BitBtn15"_s}},
        {u"VerEmprestimo"_s, {u"Emprestimos1"_s}},
        {u"VerAgrupar"_s, {u"Agrupatermosderesponsabilidades1"_s, u"BitBtn6"_s}},
        {u"VerBalcao"_s, {u"Balco1"_s, u"BitBtn12"_s, u"BitBtn19"_s}},
        {u"VerUtil"_s, {u"Utilitarios1"_s}},
        {u"VerAlerta"_s, {u"Alerta1"_s}},
        {u"VerOperac"_s, {u"Operacoes1"_s}},
        {u"VerAquisicao"_s, {u"Compras1"_s, u"BitBtn10"_s}},
        {u"VerRequisicao"_s, {u"Requisies1"_s, u"BitBtn13"_s}},
        {u"VerTransfere"_s, {u"Transfernciasdeitens1"_s}},
        {u"VerEntregas"_s, {u"Entregasaoempregado1"_s, u"BitBtn7"_s, u"BitBtn16"_s, u"BitBtn8"_s,
                            u"BitBtn17"_s, u"BitBtn19"_s, u"BitBtn20"_s}},
        {u"VerProtocolo"_s, {u"Protocotodeentregasdetermos1"_s, u"BitBtn5"_s}},
        {u"VerDevolve"_s, {u"Devolucoes1"_s, u"BitBtn9"_s}},
        {u"VerManutencao"_s, {u"Manutencao1"_s}},
        {u"VerPendencias"_s, {u"Pendncias1"_s}},
        {u"VerTrocas"_s, {u"SistemadeTroca1"_s, u"BitBtn17"_s}},
        {u"VerBaixas"_s, {u"Baixedeitensdiversos1"_s}},
        {u"VerCracha"_s, {u"Emissodecrach1"_s}},
    };
    return rows;
}

// Controls forced off when HabFerr is not granted. Itens1 and Ferramenta1 are in no rights row, so
// they enter the result of aplicaDireitos only through this list, and only as false. These four
// lists are namespace-level objects built during static initialization, unlike the tables inside
// functions, so aplicaDireitos and governedComponents should not be called from the initializer of
// a global in another source file.
const QStringList kSemFerramentas = {u"BitBtn2"_s, u"BitBtn7"_s, u"Itens1"_s, u"Ferramenta1"_s};
// Controls forced off when HabEPI is not granted. The two long names differ in kind:
// EquipamentodeProteoIndividual1 is a single item under Materiais, while EquipamentosdeProtecao1
// is the whole delivery submenu of that name.
const QStringList kSemEPI = {u"BitBtn3"_s, u"BitBtn16"_s, u"EquipamentodeProteoIndividual1"_s,
                             u"EquipamentosdeProtecao1"_s};
// Controls forced off when HabInsumos is not granted. Baixedeitensdiversos1 also has its own
// right, VerBaixas, so it ends up enabled only if both are granted. ItensDiversos2 stands for a
// submenu and the remaining menu names for single items.
const QStringList kSemInsumos = {u"BitBtn14"_s, u"BitBtn8"_s, u"Insumos1"_s, u"ItensDiversos2"_s,
                                 u"Histricodecomprasdeitensdiversos1"_s, u"Baixedeitensdiversos1"_s};
// Applies only when HabFerr and HabEPI are both missing, because these controls stay useful with
// either one. All three names also occur in rightRows, so with one of the two granted they keep
// the state that VerAgrupar or VerTrocas gave them.
const QStringList kSemFerramentasNemEPI = {u"Agrupatermosderesponsabilidades1"_s, u"BitBtn6"_s,
                                           u"SistemadeTroca1"_s};
} // namespace

// Expects a full path, not just the last segment: "Cadastros > Materiais" gives Materiais1, while
// "Materiais" alone is unknown. An unknown path gives an empty string instead of an error, so
// callers have to check for that before using the result as a name.
QString submenuComponent(const QString &path)
{
    return submenuNames().value(path);
}

// Returns each submenu path once, with a parent always ahead of its children, so a caller can
// create the submenus in one pass and find the parent already there. Intermediate levels are
// included even where no item names them alone: "Relatórios e Consultas > Termos > Consulta termos
// emitidos" produces three paths.
QStringList submenuPaths()
{
    QStringList paths;
    for (const Item &i : items()) {
        // Items placed directly on the menu bar have no submenu. Without this check, splitting the
        // empty path would give one empty part and put an empty entry in the result.
        if (i.path.isEmpty())
            continue;
        // The separator includes its surrounding spaces, and the same text is used below to join
        // the parts again, so the rebuilt paths equal the ones in the table. A submenu title must
        // therefore not contain this sequence itself.
        const QStringList parts = i.path.split(u" > "_s);
        QString p;
        for (const QString &part : parts) {
            // Grows the path by one level per turn. For "Operações > Entregas ao empregado >
            // Ferramentas", p becomes "Operações", then "Operações > Entregas ao empregado", then
            // the full text. The first part is taken without a separator, so no path starts with
            // one.
            p = p.isEmpty() ? part : p + u" > "_s + part;
            // Many items share a path, and siblings share their parents, so most prefixes have
            // been seen before. In the example above "Operações" was already added by earlier rows
            // and only the two deeper paths are new. A list is searched instead of using a set
            // because the order of first appearance has to survive.
            if (!paths.contains(p))
                paths << p;
        }
    }
    return paths;
}

// Finds a menu item by exact, case-sensitive component name, and returns null if there is none.
// Submenu names such as Materiais1 and button names such as BitBtn2 also give null, since they are
// not rows of items(). If two rows shared a name, only the first could be found.
const Item *findItem(const QString &component)
{
    // The loop variable has to stay a reference: the address returned below is that of the element
    // inside the static table, which stays valid while the program runs and must not be deleted by
    // the caller. With a copy, the pointer would dangle as soon as the loop moved on.
    for (const Item &i : items())
        if (i.component == component)
            return &i;
    return nullptr;
}

// Counterpart of findItem for the tool buttons, with the same rules: exact match, first row wins,
// null when nothing matches, and a pointer into the static table that the caller does not own. A
// component of unknown kind can be tried with both functions.
const ToolButton *findButton(const QString &component)
{
    for (const ToolButton &b : toolButtons())
        if (b.component == component)
            return &b;
    return nullptr;
}

// Decides by component name and not by form. PagarINdividual1 gives true, whereas BitBtn16, which
// names the same TForm64, gives false. Names that occur in no table also give false.
bool keepsQueriesOpen(const QString &component)
{
    // All five are component names from items(), so renaming one of those rows without changing
    // this list would silently turn its answer to false.
    static const QStringList keep = {u"PagarINdividual1"_s, u"Sobre2"_s, u"Liberaodeentrega1"_s,
                                     u"DigitiaparaSkelvanoLeitura1"_s, u"Sair2"_s};
    return keep.contains(component);
}

// Computes the state of the controls for one user from the granted rights and the user type. The
// map holds only controls named by a rights row or by a disabling list that applied, so its set of
// keys varies: Insumos1 is present as false without HabInsumos and absent with it. A missing key
// means that no rule decided the control, not that it is disabled; governedComponents gives the
// full set.
QHash<QString, bool> aplicaDireitos(const Direitos &direitos, const QString &tipoUsuario)
{
    QHash<QString, bool> state;
    for (const RightRow &row : rightRows()) {
        // The level row depends on the user type alone and needs exactly "A"; a lower-case "a" or
        // an empty type counts as not being one. The other rows take their state from the right
        // they name.
        const bool on = row.right == u"Tipo"_s ? tipoUsuario == u"A"_s : direitos.granted(row.right);
        for (const QString &c : row.components)
            state.insert(c, on); // a later row decides a control named twice
    }
    // AplicaDireitosTipo only disables.
    const bool ferr = direitos.granted(u"HabFerr"_s);
    const bool epi = direitos.granted(u"HabEPI"_s);
    const bool ins = direitos.granted(u"HabInsumos"_s);
    // Overwrites whatever the first pass stored, and adds the name if no row had it. This has to
    // run after the loop over rightRows, because a later insert from a granted right would switch
    // the control on again. With VerEntregas granted and HabFerr missing, BitBtn7 is first set to
    // true and ends as false.
    auto off = [&](const QStringList &list) {
        for (const QString &c : list)
            state.insert(c, false);
    };
    // The three separate checks can run in any order, as each can only write false and none reads
    // what another wrote.
    if (!ferr)
        off(kSemFerramentas);
    if (!epi)
        off(kSemEPI);
    if (!ins)
        off(kSemInsumos);
    // With HabFerr missing and HabEPI granted this is skipped, and SistemadeTroca1 keeps the value
    // from VerTrocas. With both missing it becomes false even if VerTrocas is granted.
    if (!ferr && !epi)
        off(kSemFerramentasNemEPI);
    return state;
}

// Lists the controls aplicaDireitos can ever decide, whatever the user's rights are. Since its map
// omits some of them for certain users, a caller can take this list to reset controls to a known
// state before applying the map for another user. Names come in order of first appearance, without
// duplicates, although BitBtn17 and BitBtn19 occur twice in the rows.
QStringList governedComponents()
{
    QStringList list;
    for (const RightRow &row : rightRows())
        for (const QString &c : row.components)
            if (!list.contains(c))
                list << c;
    // Adds the names that only the disabling lists mention, such as Itens1, Insumos1 and
    // EquipamentosdeProtecao1; those already taken from the rows are skipped. Pointers are used so
    // that the loop does not copy the lists. A new disabling list has to be added here as well as
    // in aplicaDireitos, or the two would no longer agree.
    for (const QStringList *l : {&kSemFerramentas, &kSemEPI, &kSemInsumos, &kSemFerramentasNemEPI})
        for (const QString &c : *l)
            if (!list.contains(c))
                list << c;
    return list;
}

// A separate rule that aplicaDireitos does not consult. DadosdaEmpresa1 is also in the "Tipo" row
// there, but Utilitarios1 follows VerUtil, so the map can hold true for it even when the user type
// is not "A". A caller that wants both rules has to apply this list after the map. Utilitarios1 is
// a submenu, DadosdaEmpresa1 a single item.
QStringList disabledForNonAdministrator()
{
    return {u"DadosdaEmpresa1"_s, u"Utilitarios1"_s};
}

} // namespace tav::menu
