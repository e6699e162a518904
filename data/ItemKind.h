#pragma once
// The three item kinds ("F" tools, "E" EPIs, "I" miscellaneous items) differ only in
// their table and column names. Every piece of logic that works on any kind takes
// one of these descriptions instead of branching on the letter. The names here are
// the only source of table names that vary by kind: they are never built from input.
#include <QChar>
#include <QString>
#include <array>

namespace tav {

struct ItemKind {
    QChar letter;          // 'F', 'E', 'I'
    QString word;          // "Ferramenta", "EPI", "Insumo" (the stock adjustment's hand-over)
    QString label;         // "Ferramenta", "EPI", "Itens diversos" (check boxes, radio groups)
    QString catalogue;     // itens / epi / insumos: the total counter `Quantidade`
    QString stockTable;    // estoquef / estoquee / estoquei: one row per (Codigo, Local)
    QString unitsTable;    // indifer / indiepi / indiidi: numbered units, column `local`
    QString minimumColumn; // EstoqueMinimo / EstoqueMinimo / Minimo
    QString lifeColumn;    // VidaUtil / VidaUtil / vidautil
    QString notesColumn;   // Observacao / Observacao / Observacoes
    QString purchaseData;  // DadosAquisicao / DadosAquisicao / DadosCompra
    QString purchaseTable; // aquisicoes (by Item and Tipo) / comprainsumos (by Codigo)
    QString rightColumn;   // HabFerr / HabEPI / HabInsumos
    QString custodyTable;  // envioferramenta / envioepi / saidainsumos: what employees hold
    QString custodyCounter; // contador / contador / Contador: the custody row's counter

    bool operator==(const ItemKind &o) const { return letter == o.letter; }
};

namespace itemkind {
const ItemKind &tools();          // "F"
const ItemKind &epis();           // "E"
const ItemKind &miscellaneous();  // "I"
const std::array<const ItemKind *, 3> &all();

// By the letter ("F", "E", "I", any case, blanks ignored) or by the word
// ("Ferramenta", "EPI", "Insumo"); nullptr for anything else.
const ItemKind *fromLetter(const QString &letter);
const ItemKind *fromWord(const QString &word);
// Either of the two spellings.
const ItemKind *fromAny(const QString &text);
} // namespace itemkind

} // namespace tav

namespace tav {

// The delivery side of a kind: where its pending deliveries go and how their
// columns are spelled (they differ from table to table).
struct ItemKindDelivery {
    QString pendingTable;    // ferramentas / aenviarepi / saidainsumos
    QString pendingDate;     // Data / DataCriacao / Data
    QString pendingCounter;  // contador / contador / Contador
    QString sectorColumn;    // Canteiro / Setor / Setor: the employee's Setor
    QString returnDate;      // Dtdevolver / Dtdevolver / DtDevolver
    QString pendingLife;     // VidaUtil / VidaUtil / vidautil
    QString useColumn;       // the catalogue's Tipo_de_uso / Tipo_de_Uso / Tipo_de_uso
    bool writesUnidade = false;    // Unidade and Supervisor (tools, EPIs)
    bool writesDailyValue = false; // valordia (tools, EPIs)
    bool writesCA = false;         // CA and DtVenceCA (EPIs)
    bool pendingHasTerm = false;   // saidainsumos: pending while NumeroTermo is null or 0
    QString kitTable;        // descricaokit / kit_epi / kit_insumos
    QString kitCodeColumn;   // Ferramenta / EPI / Insumo
    QString compositionTable; // composicaoferr / (none) / composicao
    // Units that count as taken, besides pending and custody rows: open calibration
    // (tools), open test (EPIs), sold (miscellaneous items).
    QString openCheckTable;  // afericao / testes / vendas
    bool openCheckByDate = false; // afericao and testes: taken while `data` is empty
    // Returns: awaiting their term, and termed (history of an item for an employee).
    QString returnsPending;  // devolucao / devolveepi / devolveinsumos
    QString returnsPendingCode; // Ferramenta / Codigo / Codigo
    QString returnsHistory;  // histdev / histepi / (none)
    QString returnsHistoryCode; // Ferramenta / EPI
    QString returnsHistoryQuantity; // Quant / Quantidade
};

namespace itemkind {
const ItemKindDelivery &delivery(const ItemKind &kind);
} // namespace itemkind

// The counter's work table: the rows of a counter delivery in progress, all three
// kinds (`Tipo` "F", "E", "I"), each with the workstation and program run that
// confirmed it. Its stock is already taken, so a unit on one of its rows (`Tipo`,
// `Codigo`, `Patrimonio`) counts as taken for every claimer.
namespace itemkind {
QString counterWorkTable(); // balcaoitens
} // namespace itemkind

} // namespace tav
