/*
 * Gives the tables and columns that a return of each item kind touches, from the pending row to
 * the term that closes it. The three descriptions are built on the first call and shared by all
 * callers through references. Empty names mark tables a kind does not have.
 */
#include "data/ItemKindReturn.h"

namespace tav::itemkind {

const ItemKindReturn &returns(const ItemKind &kind)
{
    // Filled by position, with long runs of strings: two swapped names would still compile, so
    // check each change against the field order of ItemKindReturn.
    static const ItemKindReturn tools{
        QStringLiteral("devolucao"), QStringLiteral("Ferramenta"), QStringLiteral("QtdPendente"),
        QStringLiteral("Numerodevol"), false, QStringLiteral("ferramentasdep"), QStringLiteral("histdev"),
        QStringLiteral("Ferramenta"), QStringLiteral("Quant"), QStringLiteral("registrosdevresp"),
        QStringLiteral("retornoferramenta"), QStringLiteral("ferramentas"), QStringLiteral("Data"),
        QStringLiteral("NumeroResp"), true, false, false,
        QStringLiteral("histdev"), QStringLiteral("Ferramenta"), QStringLiteral("Quant"),
        QStringLiteral("Cotador"), QStringLiteral("NumeroDevol"), true};
    // EPIs alone have both custody flags, supervisor and CA, set to true.
    static const ItemKindReturn epis{
        QStringLiteral("devolveepi"), QStringLiteral("Codigo"), QStringLiteral("QtdPendente"),
        QStringLiteral("NumeroDevol"), true, QStringLiteral("epidep"), QStringLiteral("histepi"),
        QStringLiteral("EPI"), QStringLiteral("Quantidade"), QStringLiteral("registrode_epi"),
        QStringLiteral("retornoepi"), QStringLiteral("aenviarepi"), QStringLiteral("DataCriacao"),
        QStringLiteral("NumeroResp"), true, true, false,
        QStringLiteral("histepi"), QStringLiteral("EPI"), QStringLiteral("Quantidade"),
        QStringLiteral("Contador"), QStringLiteral("NumeroDevol"), true};
    // The four empty strings are the shortage table and the three history names. A term stamps the
    // pending rows instead of moving them, so the term rows name devolveinsumos again.
    static const ItemKindReturn misc{
        QStringLiteral("devolveinsumos"), QStringLiteral("Codigo"), QStringLiteral("QtdPendentes"),
        QStringLiteral("NumeroTermo"), true, QString(), QString(), QString(), QString(),
        QStringLiteral("reginsumos"), QStringLiteral("retornoinsumo"), QStringLiteral("saidainsumos"),
        QStringLiteral("Data"), QStringLiteral("NumeroTermo"), false, false, true,
        QStringLiteral("devolveinsumos"), QStringLiteral("Codigo"), QStringLiteral("Quantidade"),
        QStringLiteral("Contador"), QStringLiteral("NumeroTermo"), false};
    // Any letter other than F or E ends at the miscellaneous items, whereas delivery() falls back
    // to tools.
    if (kind.letter == QLatin1Char('F'))
        return tools;
    if (kind.letter == QLatin1Char('E'))
        return epis;
    return misc;
}

} // namespace tav::itemkind
