#pragma once
// The return side of a kind: where its returns wait for their term, where the term
// writes them, and the tables around a return (shortages, registers, returns to
// stock, deliveries awaiting their term). Fixed names, never built from input.
#include "data/ItemKind.h"

#include <QString>

namespace tav {

struct ItemKindReturn {
    QString pendingTable;     // devolucao / devolveepi / devolveinsumos
    QString pendingCode;      // Ferramenta / Codigo / Codigo
    QString pendingQuantity;  // QtdPendente / QtdPendente / QtdPendentes
    QString pendingTerm;      // Numerodevol / NumeroDevol / NumeroTermo (empty while pending)
    bool pendingHasPaid = false;  // QtdPagas is stored (devolveepi, devolveinsumos)
    QString shortageTable;    // ferramentasdep / epidep / (none)
    QString historyTable;     // histdev / histepi / (none: the pending row is stamped)
    QString historyCode;      // Ferramenta / EPI
    QString historyQuantity;  // Quant / Quantidade
    QString registerTable;    // registrosdevresp / registrode_epi / reginsumos
    QString returnToStockTable; // retornoferramenta / retornoepi / retornoinsumo
    QString pendingDeliveryTable; // ferramentas / aenviarepi / saidainsumos (NumeroTermo empty)
    QString pendingDeliveryDate;  // Data / DataCriacao / Data
    QString custodyTerm;      // NumeroResp / NumeroResp / NumeroTermo
    bool custodyHasSupervisor = false; // Supervisor and Unidade (envioferramenta, envioepi)
    bool custodyHasCA = false;         // CA and DtVenceCA (envioepi)
    bool custodyNeedsTerm = false;     // saidainsumos: held under a term while TermoI is "S"
    // The rows a return term wrote (misc returns are their pending rows, stamped):
    QString termRowsTable;    // histdev / histepi / devolveinsumos
    QString termRowsCode;     // Ferramenta / EPI / Codigo
    QString termRowsQuantity; // Quant / Quantidade / Quantidade
    QString termRowsNumber;   // Cotador / Contador / Contador: the row number
    QString termRowsTerm;     // NumeroDevol / NumeroDevol / NumeroTermo
    bool termHasVouchers = false; // vales under NumeroDevol (tools, EPIs; misc vouchers hold another counter)
};

namespace itemkind {
const ItemKindReturn &returns(const ItemKind &kind);
} // namespace itemkind

} // namespace tav
