#pragma once
// What differs between the tool and the EPI registry window, said once: tables,
// datasets, counters, messages and the tables every rule of the registry touches.
// The window and its domain classes are written once over this description; the
// miscellaneous items fit as a third description of the same shape.
#include "data/ItemKind.h"
#include "data/status/UnitStatus.h"
#include "registries/core/KeyChange.h"

#include <QList>
#include <QString>

namespace tav::registry {

// A table that refers to an item by its code, restricted to the kind where a kind
// column is named.
struct CodeRef {
    QString table;
    QString codeColumn;
    QString kindColumn; // empty: every row with the code
};

struct RegistryKind {
    const ItemKind *item = nullptr;
    status::ItemKind statusKind = status::ItemKind::Tool;
    QString windowName;      // TForm4 / TForm63
    QString caption;         // "Cadastramento de ferramentas" / "Cadastramento de EPIs"
    QString seqFlag;         // SeqItem / SeqEPI: "S" = automatic codes
    QString counter;         // NumeroFerramenta / NumeroEPI
    int webcamCaller = 0;    // FormChamador: 5 / 63
    QString catalogueDataset, unitsDataset, stockDataset, extraDataset, testsDataset;
    QString extraTable;      // retornoferramenta / retornoepi: extra stock entries
    QString testsTable;      // afericao / testes: calibrations or tests
    QString pendingTable;    // ferramentas / aenviarepi: reserved rows awaiting a term
    QString pendingDateColumn; // data / datacriacao
    bool hasComposition = false; // composicaoferr (tools), composicao (misc items)
    bool isEpi = false;
    // The misc-item window (TForm113): its saves, searches, moves and deletions leave
    // the lock as it is, it sells units ("Venda") and any typed "," becomes ".".
    bool isMisc = false;
    QString compositionTable;    // composicaoferr / composicao
    QString compositionDataset;  // TblComposicaoFerr / TblComposicao
    QString itemWord;            // "Ferramenta" / "EPI" / "Insumo": the composition's messages

    // Texts
    QString duplicateMessage;    // "Ferramenta já cadastrada!"
    QString restrictionMessage;  // "Ferramenta possui restrição para exclusão."
    QString notFoundMessage;     // "Ferramenta não encontrada" (Busca)
    QString assetNotFoundMessage; // "Ferramenta com este patrimônio não encontrada"
    QString photoQuestion;       // "Deseja realmente excluir a imagem da "
    QString saveCaption, deleteCaption; // "Grava"/"Gravar", "Exclui"/"Excluir"
    QString testsPageCaption;    // "Aferição" / "Testes"
    QString inTestStatus;        // "Em aferição" / "Em teste"
    QString maintenanceStatus;   // "Em manutenção" / "Manutenção"

    QList<CodeRef> deletionGuard;   // the eleven tables that forbid deleting the item
    QList<keychange::Target> codeChange; // every table holding the kind's code
    QList<CodeRef> renumber;        // AlteraPatrimonio: tables holding (code, asset number)
    QList<CodeRef> unitDependants;  // rows deleted with a unit (calibrations, tests, components)
    QStringList revalidate;         // "R": pending and custody tables (column vidautil)

    keychange::Plan codeChangePlan() const;
};

const RegistryKind &tools();
const RegistryKind &epis();
const RegistryKind &miscellaneous(); // TForm113

} // namespace tav::registry
