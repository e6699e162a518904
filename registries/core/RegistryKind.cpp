#include "registries/core/RegistryKind.h"

namespace tav::registry {
namespace {

keychange::Target t(const char *table, const char *code, const char *kindColumn = nullptr,
                    const QString &kind = QString(), const char *condition = nullptr)
{
    keychange::Target x;
    x.table = QLatin1String(table);
    x.codeColumn = QLatin1String(code);
    if (kindColumn) {
        x.kindColumn = QLatin1String(kindColumn);
        x.kindValue = kind;
    }
    if (condition)
        x.condition = QLatin1String(condition);
    return x;
}

CodeRef r(const char *table, const char *code, const char *kindColumn = nullptr)
{
    return {QLatin1String(table), QLatin1String(code), kindColumn ? QLatin1String(kindColumn) : QString()};
}

} // namespace

keychange::Plan RegistryKind::codeChangePlan() const
{
    keychange::Plan p;
    p.parentTable = item->catalogue;
    p.parentKey = QStringLiteral("Codigo");
    p.targets = codeChange;
    return p;
}

const RegistryKind &tools()
{
    static const RegistryKind k = [] {
        RegistryKind k;
        k.item = &itemkind::tools();
        k.statusKind = status::ItemKind::Tool;
        k.windowName = QStringLiteral("TForm4");
        k.caption = QStringLiteral("Cadastramento de ferramentas");
        k.seqFlag = QStringLiteral("SeqItem");
        k.counter = QStringLiteral("NumeroFerramenta");
        k.webcamCaller = 5;
        k.catalogueDataset = QStringLiteral("Tblitens");
        k.unitsDataset = QStringLiteral("TblIndiFER");
        k.stockDataset = QStringLiteral("TblEstoquef");
        k.extraDataset = QStringLiteral("TblretornoFerramenta");
        k.testsDataset = QStringLiteral("TblAfericao");
        k.extraTable = QStringLiteral("retornoferramenta");
        k.testsTable = QStringLiteral("afericao");
        k.pendingTable = QStringLiteral("ferramentas");
        k.pendingDateColumn = QStringLiteral("data");
        k.hasComposition = true;
        k.compositionTable = QStringLiteral("composicaoferr");
        k.compositionDataset = QStringLiteral("TblComposicaoFerr");
        k.itemWord = QStringLiteral("Ferramenta");
        k.duplicateMessage = QStringLiteral("Ferramenta já cadastrada!");
        k.restrictionMessage = QStringLiteral("Ferramenta possui restrição para exclusão.");
        k.notFoundMessage = QStringLiteral("Ferramenta não encontrada");
        k.assetNotFoundMessage = QStringLiteral("Ferramenta com este patrimônio não encontrada");
        k.photoQuestion = QStringLiteral("Deseja realmente excluir a imagem da ");
        k.saveCaption = QStringLiteral("Grava");
        k.deleteCaption = QStringLiteral("Exclui");
        k.testsPageCaption = QStringLiteral("Aferição");
        k.inTestStatus = status::texts::EmAfericao;
        k.maintenanceStatus = status::texts::EmManutencao;
        k.deletionGuard = {r("irrecuperavel", "Codigo", "Tipo"), r("ferramentas", "Codigo"),
                           r("envioferramenta", "Codigo"), r("histdev", "Ferramenta"),
                           r("ferramentasdep", "Ferramenta"), r("devolucao", "Ferramenta"),
                           r("manutencao", "Codigo", "Tipo"), r("histmanut", "Codigo", "Tipo"),
                           r("aquisicoes", "Item", "Tipo"), r("historicoenvios", "Codigo", "tipo"),
                           r("estoquef", "Codigo")};
        const QString F = QStringLiteral("F");
        k.codeChange = {
            t("aquisicoes", "Item", "Tipo", F), t("devolucao", "Ferramenta"), t("estoquef", "Codigo"),
            t("ferramentas", "Codigo"), t("envioferramenta", "Codigo"), t("histdev", "Ferramenta"),
            t("ferramentasdep", "Ferramenta"), t("histmanut", "Codigo", "Tipo", F),
            t("irrecuperavel", "Codigo", "Tipo", F), t("manutencao", "Codigo", "Tipo", F),
            t("indifer", "Codigo"), t("emprestimos", "Codigo", "tipo", F),
            t("transferencia", "Codigo", "tipo", F),
            // Rows the old cascade left under the old code.
            t("retornoferramenta", "Codigo"), t("afericao", "Codigo"), t("composicaoferr", "Codigo"),
            t("composicaoferr", "coditem"), t("historicoenvios", "Codigo", "Tipo", F),
            t("consumidos", "Codigo", "Tipo", F), t("bloqueio", "Codigo", "Tipo", F),
            t("vales", "Item", "Tipo", F), t("requisita", "Codigo", "Tipo", F),
            t("dideduzov", "Codigo", "Tipo", F), t("aglibera", "Codigo", "Tipo", F),
            t("idvidafu", "codigo", "tipo", F), t("transfloc", "codigo", "tipo", F),
            t("descricaokit", "Ferramenta")};
        k.renumber = {r("afericao", "Codigo"), r("composicaoferr", "Codigo"), r("ferramentas", "Codigo"),
                      r("envioferramenta", "Codigo"), r("historicoenvios", "Codigo", "Tipo"),
                      r("irrecuperavel", "Codigo", "Tipo"), r("aquisicoes", "Item", "Tipo"),
                      r("consumidos", "Codigo", "Tipo"), r("devolucao", "Ferramenta"),
                      r("histdev", "Ferramenta"), r("histmanut", "Codigo", "Tipo"),
                      r("manutencao", "Codigo", "Tipo"), r("emprestimos", "Codigo", "Tipo")};
        k.unitDependants = {r("afericao", "Codigo"), r("composicaoferr", "Codigo")};
        k.revalidate = {QStringLiteral("ferramentas"), QStringLiteral("envioferramenta")};
        return k;
    }();
    return k;
}

const RegistryKind &epis()
{
    static const RegistryKind k = [] {
        RegistryKind k;
        k.item = &itemkind::epis();
        k.statusKind = status::ItemKind::Epi;
        k.windowName = QStringLiteral("TForm63");
        k.caption = QStringLiteral("Cadastramento de EPIs");
        k.seqFlag = QStringLiteral("SeqEPI");
        k.counter = QStringLiteral("NumeroEPI");
        k.webcamCaller = 63;
        k.catalogueDataset = QStringLiteral("TblEPI");
        k.unitsDataset = QStringLiteral("TblIndiEPI");
        k.stockDataset = QStringLiteral("TblEstoquee");
        k.extraDataset = QStringLiteral("TblRetornoEpi");
        k.testsDataset = QStringLiteral("TblTestes");
        k.extraTable = QStringLiteral("retornoepi");
        k.testsTable = QStringLiteral("testes");
        k.pendingTable = QStringLiteral("aenviarepi");
        k.pendingDateColumn = QStringLiteral("datacriacao");
        k.isEpi = true;
        k.itemWord = QStringLiteral("EPI");
        k.duplicateMessage = QStringLiteral("EPI já cadastrado!");
        k.restrictionMessage = QStringLiteral("EPI possui restrição para exclusão.");
        k.notFoundMessage = QStringLiteral("EPI não encontrado");
        k.assetNotFoundMessage = QStringLiteral("EPI com este patrimônio não encontrada");
        k.photoQuestion = QStringLiteral("Deseja realmente excluir a imagem do ");
        k.saveCaption = QStringLiteral("Gravar");
        k.deleteCaption = QStringLiteral("Excluir");
        k.testsPageCaption = QStringLiteral("Testes");
        k.inTestStatus = status::texts::EmTeste;
        k.maintenanceStatus = status::texts::Manutencao;
        k.deletionGuard = {r("irrecuperavel", "Codigo", "Tipo"), r("aenviarepi", "Codigo"),
                           r("envioepi", "Codigo"), r("histepi", "EPI"), r("epidep", "EPI"),
                           r("devolveepi", "Codigo"), r("manutencao", "Codigo", "Tipo"),
                           r("histmanut", "Codigo", "Tipo"), r("aquisicoes", "Item", "Tipo"),
                           r("historicoenvios", "Codigo", "tipo"), r("estoquee", "Codigo")};
        const QString E = QStringLiteral("E");
        k.codeChange = {
            t("aquisicoes", "Item", "Tipo", E), t("devolveepi", "Codigo"), t("aenviarepi", "Codigo"),
            t("envioepi", "Codigo"), t("histepi", "EPI"), t("epidep", "EPI"),
            t("histmanut", "Codigo", "Tipo", E), t("irrecuperavel", "Codigo", "Tipo", E),
            t("manutencao", "Codigo", "Tipo", E), t("indiepi", "Codigo"),
            t("emprestimos", "Codigo", "tipo", E), t("transferencia", "Codigo", "tipo", E),
            // Rows the old cascade left under the old code, the location stock first.
            t("estoquee", "Codigo"), t("retornoepi", "Codigo"), t("testes", "Codigo"),
            t("historicoenvios", "Codigo", "Tipo", E), t("consumidos", "Codigo", "Tipo", E),
            t("bloqueio", "Codigo", "Tipo", E), t("vales", "Item", "Tipo", E),
            t("requisita", "Codigo", "Tipo", E), t("dideduzov", "Codigo", "Tipo", E),
            t("aglibera", "Codigo", "Tipo", E), t("idvidafu", "codigo", "tipo", E),
            t("transfloc", "codigo", "tipo", E),
            // Kit lines name an EPI when tipo is not "G" (a group code otherwise).
            t("kit_epi", "EPI", nullptr, {}, "(`tipo` IS NULL OR `tipo` <> 'G')"),
            t("codgrupoepi", "codigo")};
        k.renumber = {r("testes", "Codigo"), r("aenviarepi", "Codigo"), r("envioepi", "Codigo"),
                      r("historicoenvios", "Codigo", "Tipo"), r("irrecuperavel", "Codigo", "Tipo"),
                      r("aquisicoes", "Item", "Tipo"), r("consumidos", "Codigo", "Tipo"),
                      r("devolveepi", "Codigo"), r("histepi", "EPI"), r("histmanut", "Codigo", "Tipo"),
                      r("manutencao", "Codigo", "Tipo"), r("emprestimos", "Codigo", "Tipo")};
        k.unitDependants = {r("testes", "Codigo")};
        k.revalidate = {QStringLiteral("aenviarepi"), QStringLiteral("envioepi")};
        return k;
    }();
    return k;
}

const RegistryKind &miscellaneous()
{
    static const RegistryKind k = [] {
        RegistryKind k;
        k.item = &itemkind::miscellaneous();
        k.statusKind = status::ItemKind::Misc;
        k.windowName = QStringLiteral("TForm113");
        k.caption = QStringLiteral("Cadastramento de insumos");
        k.seqFlag = QStringLiteral("SeqInsumo");
        k.counter = QStringLiteral("NumInsumo");
        k.webcamCaller = 113;
        k.catalogueDataset = QStringLiteral("TblInsumos");
        k.unitsDataset = QStringLiteral("TblIndiIDI");
        k.stockDataset = QStringLiteral("TblEstoquei");
        k.extraDataset = QStringLiteral("TblRetornoInsumos");
        k.extraTable = QStringLiteral("retornoinsumo");
        k.pendingTable = QStringLiteral("saidainsumos");
        k.pendingDateColumn = QStringLiteral("Data");
        k.hasComposition = true;
        k.isMisc = true;
        k.compositionTable = QStringLiteral("composicao");
        k.compositionDataset = QStringLiteral("TblComposicao");
        k.itemWord = QStringLiteral("Insumo");
        k.duplicateMessage = QStringLiteral("Item já cadastrado!");
        k.restrictionMessage = QStringLiteral("Insumo possui restrição para exclusão.");
        k.notFoundMessage = QStringLiteral("Insumo não encontrado");
        k.assetNotFoundMessage = QStringLiteral("Item com este patrimônio não encontrado");
        k.photoQuestion = QStringLiteral("Deseja realmente excluir a imagem da ");
        k.saveCaption = QStringLiteral("Grava");
        k.deleteCaption = QStringLiteral("Exclui");
        k.inTestStatus = status::texts::EmAfericao; // no calibrations: never reached
        k.maintenanceStatus = status::texts::EmManutencao;
        k.deletionGuard = {r("saidainsumos", "Codigo"), r("comprainsumos", "Codigo"), r("devolveinsumos", "Codigo"),
                           r("historicoenvios", "Codigo", "tipo"), r("estoquei", "Codigo")};
        const QString I = QStringLiteral("I");
        k.codeChange = {
            t("comprainsumos", "Codigo"), t("saidainsumos", "Codigo"), t("indiidi", "Codigo"),
            t("devolveinsumos", "Codigo"), t("emprestimos", "Codigo", "tipo", I),
            t("transferencia", "Codigo", "tipo", I), t("historicoenvios", "Codigo", "tipo", I),
            // Rows the old cascade left under the old code: stock per location, sales,
            // vouchers and kit lines would lose their item otherwise.
            t("estoquei", "Codigo"), t("retornoinsumo", "Codigo"), t("composicao", "Codigo"),
            t("composicao", "coditem"), t("vendas", "Codigo"), t("vales", "Item", "Tipo", I),
            t("consumidos", "Codigo", "Tipo", I), t("irrecuperavel", "Codigo", "Tipo", I),
            t("manutencao", "Codigo", "Tipo", I), t("histmanut", "Codigo", "Tipo", I),
            t("bloqueio", "Codigo", "Tipo", I), t("insumosdep", "Insumo"), t("requisita", "Codigo", "Tipo", I),
            t("baixainsumos", "Codigo"), t("kit_insumos", "Insumo"), t("dideduzov", "Codigo", "Tipo", I),
            t("aglibera", "Codigo", "Tipo", I), t("idvidafu", "codigo", "tipo", I),
            t("transfloc", "codigo", "tipo", I)};
        // Renumbering: the item's own rows only (other items' compositions keep their
        // numbers), loans, sales and vouchers with them.
        k.renumber = {r("composicao", "Codigo"), r("saidainsumos", "Codigo"), r("comprainsumos", "Codigo"),
                      r("historicoenvios", "Codigo", "Tipo"), r("irrecuperavel", "Codigo", "Tipo"),
                      r("consumidos", "Codigo", "Tipo"), r("devolveinsumos", "Codigo"),
                      r("histmanut", "Codigo", "Tipo"), r("manutencao", "Codigo", "Tipo"),
                      r("emprestimos", "Codigo", "Tipo"), r("vendas", "Codigo"), r("vales", "Item", "Tipo")};
        k.unitDependants = {r("composicao", "Codigo")};
        k.revalidate = {QStringLiteral("saidainsumos")};
        return k;
    }();
    return k;
}

} // namespace tav::registry
