/*
 * Describes the three item registries (tools, EPIs and miscellaneous items) as data, so that
 * shared code can serve them all. One builder picks each caption, table name and status by kind,
 * then fills the lists of tables that hold an item code. Each description is built on first use
 * and kept for the rest of the program. The code-change list becomes a key-change plan, which the
 * runner carries out in list order. A new table that stores item codes has to be added to the
 * lists of each kind it can hold.
 */
#include "registries/core/RegistryKind.h"

namespace tav::registry {
namespace {

// Builds one target of a code change. The kind letter is stored only together with its column,
// since the runner binds :tipo only when a kind column is set. Without a condition the field stays
// empty and adds nothing to the UPDATE.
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

// Names a table and the column that holds the item code there. A kind column can be named too, but
// the kind letter is not part of the reference; without a kind column the third value is a null
// string.
CodeRef r(const char *table, const char *code, const char *kindColumn = nullptr)
{
    return {QLatin1String(table), QLatin1String(code), kindColumn ? QLatin1String(kindColumn) : QString()};
}

} // namespace

keychange::Plan RegistryKind::codeChangePlan() const
{
    // The plan gets its own copy of the targets, so a caller may extend it without changing the
    // shared description. No parent kind column is set, so the parent row is found by Codigo
    // alone.
    keychange::Plan p;
    p.parentTable = item->catalogue;
    p.parentKey = QStringLiteral("Codigo");
    p.targets = codeChange;
    return p;
}

namespace {

// Selects which of three side by side values is taken, in the order tools, EPIs, misc items.
enum class Column { Tools, Epis, Misc };

// The three registries side by side: each field once, with its tool, EPI and misc
// item values; the tables each rule touches below, a list per kind.
RegistryKind describe(Column c)
{
    // Picks by position: of(5, 63, 113) gives 63 for EPIs. The three arguments must share a common
    // type, because they meet in one conditional expression.
    auto of = [c](auto tools, auto epis, auto misc) { return c == Column::Tools ? tools : c == Column::Epis ? epis : misc; };
    // The parameters are typed as const char * so that nullptr can be passed for a kind that has
    // no such value; it becomes a null QString. UTF-8 decoding keeps the accents of the captions.
    auto text = [&of](const char *tools, const char *epis, const char *misc) {
        const char *s = of(tools, epis, misc);
        return s ? QString::fromUtf8(s) : QString();
    };
    RegistryKind k;
    // Keeps the address of the item kind, not a copy, so that object has to live as long as this
    // description.
    k.item = of(&itemkind::tools(), &itemkind::epis(), &itemkind::miscellaneous());
    k.statusKind = of(status::ItemKind::Tool, status::ItemKind::Epi, status::ItemKind::Misc);
    k.windowName = text("TForm4", "TForm63", "TForm113");
    k.caption = text("Cadastramento de ferramentas", "Cadastramento de EPIs", "Cadastramento de insumos");
    k.seqFlag = text("SeqItem", "SeqEPI", "SeqInsumo");
    k.counter = text("NumeroFerramenta", "NumeroEPI", "NumInsumo");
    k.webcamCaller = of(5, 63, 113);
    k.catalogueDataset = text("Tblitens", "TblEPI", "TblInsumos");
    k.unitsDataset = text("TblIndiFER", "TblIndiEPI", "TblIndiIDI");
    k.stockDataset = text("TblEstoquef", "TblEstoquee", "TblEstoquei");
    k.extraDataset = text("TblretornoFerramenta", "TblRetornoEpi", "TblRetornoInsumos");
    k.testsDataset = text("TblAfericao", "TblTestes", nullptr); // misc items: no calibrations
    k.extraTable = text("retornoferramenta", "retornoepi", "retornoinsumo");
    // Null for misc items, so code that builds a statement from it has to rule out that kind
    // first.
    k.testsTable = text("afericao", "testes", nullptr);
    k.pendingTable = text("ferramentas", "aenviarepi", "saidainsumos");
    // Belongs to pendingTable by position: ferramentas goes with data, aenviarepi with datacriacao
    // and saidainsumos with Data. Change the two together.
    k.pendingDateColumn = text("data", "datacriacao", "Data");
    // True for exactly the kinds that have a composition table below, tools and misc items; the
    // two must stay in step.
    k.hasComposition = c != Column::Epis;
    // A tool is the kind for which both isEpi and isMisc are false.
    k.isEpi = c == Column::Epis;
    k.isMisc = c == Column::Misc;
    k.compositionTable = text("composicaoferr", nullptr, "composicao");
    k.compositionDataset = text("TblComposicaoFerr", nullptr, "TblComposicao");
    k.itemWord = text("Ferramenta", "EPI", "Insumo");
    // Whole sentences are kept per kind because Portuguese endings follow the noun: "cadastrada"
    // for a Ferramenta, "cadastrado" for an EPI. They can't be put together from itemWord.
    k.duplicateMessage = text("Ferramenta já cadastrada!", "EPI já cadastrado!", "Item já cadastrado!");
    k.restrictionMessage = text("Ferramenta possui restrição para exclusão.", "EPI possui restrição para exclusão.",
                                "Insumo possui restrição para exclusão.");
    k.notFoundMessage = text("Ferramenta não encontrada", "EPI não encontrado", "Insumo não encontrado");
    k.assetNotFoundMessage = text("Ferramenta com este patrimônio não encontrada", "EPI com este patrimônio não encontrada",
                                  "Item com este patrimônio não encontrado");
    // Ends with an article and a blank, so that further words can be joined on.
    k.photoQuestion = text("Deseja realmente excluir a imagem da ", "Deseja realmente excluir a imagem do ",
                           "Deseja realmente excluir a imagem da ");
    k.saveCaption = text("Grava", "Gravar", "Grava");
    k.deleteCaption = text("Exclui", "Excluir", "Exclui");
    k.testsPageCaption = text("Aferição", "Testes", nullptr);
    // Misc items have no calibrations: their "in test" status is never reached.
    k.inTestStatus = of(status::texts::EmAfericao, status::texts::EmTeste, status::texts::EmAfericao);
    k.maintenanceStatus = of(status::texts::EmManutencao, status::texts::Manutencao, status::texts::EmManutencao);

    switch (c) {
    case Column::Tools: {
        // Tables that also appear in the EPI list, such as irrecuperavel and manutencao, name
        // their kind column, since the code alone does not tell whose row it is. Tables used for
        // tools alone, such as ferramentas and estoquef, need none.
        k.deletionGuard = {r("irrecuperavel", "Codigo", "Tipo"), r("ferramentas", "Codigo"),
                           r("envioferramenta", "Codigo"), r("histdev", "Ferramenta"),
                           r("ferramentasdep", "Ferramenta"), r("devolucao", "Ferramenta"),
                           r("manutencao", "Codigo", "Tipo"), r("histmanut", "Codigo", "Tipo"),
                           r("aquisicoes", "Item", "Tipo"), r("historicoenvios", "Codigo", "tipo"),
                           r("estoquef", "Codigo")};
        // Without this letter, changing tool 00000007 would also rewrite the aquisicoes rows of an
        // EPI that has the same code.
        const QString F = QStringLiteral("F");
        // The composition table is listed twice because a tool's code can stand in Codigo or in
        // coditem, and both must follow the change. Tipo and tipo are both accepted, as MySQL
        // ignores case in column names.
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
        // The composition table is listed by Codigo only, unlike in the code change: rows where
        // this tool is the coditem of another are not the tool's own.
        k.renumber = {r("afericao", "Codigo"), r("composicaoferr", "Codigo"), r("ferramentas", "Codigo"),
                      r("envioferramenta", "Codigo"), r("historicoenvios", "Codigo", "Tipo"),
                      r("irrecuperavel", "Codigo", "Tipo"), r("aquisicoes", "Item", "Tipo"),
                      r("consumidos", "Codigo", "Tipo"), r("devolucao", "Ferramenta"),
                      r("histdev", "Ferramenta"), r("histmanut", "Codigo", "Tipo"),
                      r("manutencao", "Codigo", "Tipo"), r("emprestimos", "Codigo", "Tipo")};
        // Both tables are in the renumber list as well; a table added here probably belongs there
        // too.
        k.unitDependants = {r("afericao", "Codigo"), r("composicaoferr", "Codigo")};
        // Bare table names without a code column. In the lists above both hold the code in Codigo.
        k.revalidate = {QStringLiteral("ferramentas"), QStringLiteral("envioferramenta")};
        break;
    }
    case Column::Epis: {
        // The column differs by table: histepi and epidep keep the code in EPI, aquisicoes in
        // Item, the others in Codigo.
        k.deletionGuard = {r("irrecuperavel", "Codigo", "Tipo"), r("aenviarepi", "Codigo"),
                           r("envioepi", "Codigo"), r("histepi", "EPI"), r("epidep", "EPI"),
                           r("devolveepi", "Codigo"), r("manutencao", "Codigo", "Tipo"),
                           r("histmanut", "Codigo", "Tipo"), r("aquisicoes", "Item", "Tipo"),
                           r("historicoenvios", "Codigo", "tipo"), r("estoquee", "Codigo")};
        const QString E = QStringLiteral("E");
        // The kit_epi entry has no kind column, so no :tipo is bound and its fixed condition does
        // the filtering. The NULL test is needed because NULL <> 'G' is not true in SQL, and a
        // line with no tipo would keep the old code. The parentheses hold the OR together after
        // the AND that joins it to the key test.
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
        // A subset of the code-change tables. The location stock estoquee, for one, follows a new
        // code but is not renumbered, and there is no composition table because EPIs have none.
        k.renumber = {r("testes", "Codigo"), r("aenviarepi", "Codigo"), r("envioepi", "Codigo"),
                      r("historicoenvios", "Codigo", "Tipo"), r("irrecuperavel", "Codigo", "Tipo"),
                      r("aquisicoes", "Item", "Tipo"), r("consumidos", "Codigo", "Tipo"),
                      r("devolveepi", "Codigo"), r("histepi", "EPI"), r("histmanut", "Codigo", "Tipo"),
                      r("manutencao", "Codigo", "Tipo"), r("emprestimos", "Codigo", "Tipo")};
        k.unitDependants = {r("testes", "Codigo")};
        k.revalidate = {QStringLiteral("aenviarepi"), QStringLiteral("envioepi")};
        break;
    }
    case Column::Misc: {
        // Purchases sit in comprainsumos, which has no kind column, instead of the aquisicoes
        // table that tools and EPIs share. Only historicoenvios needs one here.
        k.deletionGuard = {r("saidainsumos", "Codigo"), r("comprainsumos", "Codigo"), r("devolveinsumos", "Codigo"),
                           r("historicoenvios", "Codigo", "tipo"), r("estoquei", "Codigo")};
        const QString I = QStringLiteral("I");
        // As with tools, the composition table appears once for Codigo and once for coditem. The
        // tables insumosdep and kit_insumos keep the code in Insumo, and vales keeps it in Item.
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
        // Also the first entry of the renumber list.
        k.unitDependants = {r("composicao", "Codigo")};
        k.revalidate = {QStringLiteral("saidainsumos")};
        break;
    }
    }
    return k;
}

} // namespace

const RegistryKind &tools()
{
    // Built on the first call, and C++ guarantees that this happens once even with several
    // threads. Every call returns the same object, so classes such as ItemTabs can hold a
    // reference to it.
    static const RegistryKind k = describe(Column::Tools);
    return k;
}

const RegistryKind &epis()
{
    // A static of its own, so asking for EPIs does not build the other two descriptions.
    static const RegistryKind k = describe(Column::Epis);
    return k;
}

const RegistryKind &miscellaneous()
{
    static const RegistryKind k = describe(Column::Misc);
    return k;
}

} // namespace tav::registry
