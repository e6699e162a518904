/*
 * Describes, for each item kind, the tables and columns its deliveries and returns use. One
 * function per kind fills a description by field name, and delivery() builds all three on its
 * first call and then hands out references to them. A field left unset keeps its default, an empty
 * name or false, which means the kind has no such table or column; a caller must test for that
 * before putting the name into SQL.
 */
#include "data/ItemKind.h"

namespace tav::itemkind {
namespace {

// writesCA and pendingHasTerm stay false: tools carry no CA columns, and their pending rows have a
// table apart from custody.
ItemKindDelivery toolsSide()
{
    ItemKindDelivery d;
    d.pendingTable = QStringLiteral("ferramentas");
    d.pendingDate = QStringLiteral("Data");
    d.pendingCounter = QStringLiteral("contador");
    d.sectorColumn = QStringLiteral("Canteiro");
    d.returnDate = QStringLiteral("Dtdevolver");
    d.pendingLife = QStringLiteral("VidaUtil");
    d.useColumn = QStringLiteral("Tipo_de_uso");
    d.writesUnidade = true;
    d.writesDailyValue = true;
    d.kitTable = QStringLiteral("descricaokit");
    d.kitCodeColumn = QStringLiteral("Ferramenta");
    d.compositionTable = QStringLiteral("composicaoferr");
    d.openCheckTable = QStringLiteral("afericao");
    // A tool counts as taken by an afericao row only while the row's date is empty.
    d.openCheckByDate = true;
    d.returnsPending = QStringLiteral("devolucao");
    d.returnsPendingCode = QStringLiteral("Ferramenta");
    d.returnsHistory = QStringLiteral("histdev");
    d.returnsHistoryCode = QStringLiteral("Ferramenta");
    d.returnsHistoryQuantity = QStringLiteral("Quant");
    return d;
}

// compositionTable stays empty, as EPIs have no composition.
ItemKindDelivery episSide()
{
    ItemKindDelivery d;
    d.pendingTable = QStringLiteral("aenviarepi");
    d.pendingDate = QStringLiteral("DataCriacao");
    d.pendingCounter = QStringLiteral("contador");
    d.sectorColumn = QStringLiteral("Setor");
    d.returnDate = QStringLiteral("Dtdevolver");
    d.pendingLife = QStringLiteral("VidaUtil");
    d.useColumn = QStringLiteral("Tipo_de_Uso");
    d.writesUnidade = true;
    d.writesDailyValue = true;
    d.writesCA = true;
    d.kitTable = QStringLiteral("kit_epi");
    d.kitCodeColumn = QStringLiteral("EPI");
    d.openCheckTable = QStringLiteral("testes");
    d.openCheckByDate = true;
    d.returnsPending = QStringLiteral("devolveepi");
    d.returnsPendingCode = QStringLiteral("Codigo");
    d.returnsHistory = QStringLiteral("histepi");
    d.returnsHistoryCode = QStringLiteral("EPI");
    d.returnsHistoryQuantity = QStringLiteral("Quantidade");
    return d;
}

ItemKindDelivery miscSide()
{
    ItemKindDelivery d;
    d.pendingTable = QStringLiteral("saidainsumos");
    d.pendingDate = QStringLiteral("Data");
    d.pendingCounter = QStringLiteral("Contador");
    d.sectorColumn = QStringLiteral("Setor");
    d.returnDate = QStringLiteral("DtDevolver");
    d.pendingLife = QStringLiteral("vidautil");
    d.useColumn = QStringLiteral("Tipo_de_uso");
    // Pending deliveries share saidainsumos with the custody rows of this kind, so the table name
    // alone cannot tell them apart; the term number does.
    d.pendingHasTerm = true;
    d.kitTable = QStringLiteral("kit_insumos");
    d.kitCodeColumn = QStringLiteral("Insumo");
    d.compositionTable = QStringLiteral("composicao");
    // openCheckByDate stays false for vendas, so a sale takes its unit whatever the date. The
    // three returnsHistory names stay empty, since this kind has no history table.
    d.openCheckTable = QStringLiteral("vendas");
    d.returnsPending = QStringLiteral("devolveinsumos");
    d.returnsPendingCode = QStringLiteral("Codigo");
    return d;
}

} // namespace

const ItemKindDelivery &delivery(const ItemKind &kind)
{
    static const ItemKindDelivery f = toolsSide(), e = episSide(), i = miscSide();
    if (kind.letter == QChar('E'))
        return e;
    if (kind.letter == QChar('I'))
        return i;
    return f;
}

// One table serves all three kinds, so its name stands apart from the descriptions and its rows
// are told apart by `Tipo`.
QString counterWorkTable()
{
    return QStringLiteral("balcaoitens");
}

} // namespace tav::itemkind
