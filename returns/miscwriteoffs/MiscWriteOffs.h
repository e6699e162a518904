#pragma once
// Write-off of miscellaneous items ("baixa"): items that leave the books, either from
// an employee's hands (holdings of `saidainsumos`) or from stock. Every write-off is
// a `baixainsumos` row naming supplier, purchase document and shipping invoice; a
// consumable also gets its `consumidos` row.
//
// The employee write-off works on a list held in memory (one row per holding, its
// quantity to write off starting at what the holding holds); nothing is written
// while the list is built or edited. "Baixar" is one transaction over the whole list
// in the common lock order: employees in share mode, catalogue rows FOR UPDATE
// (ascending codes), then the holdings FOR UPDATE by counter (ascending). A holding
// that is gone, or now holds less than its quantity to write off, is skipped and
// listed; nothing else is skipped, and a failed statement leaves nothing written.
//
// The write-off from stock moves stock through StockService at one storage location
// (by default the item's own `Localizacao`), the same location on the write-off row
// and the consumed row; stock may go below zero.
#include "data/module/Dataset.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tav::returns::misc {

// "00000000": every item, or every employee.
inline const QString kTodos = QStringLiteral("00000000");

// One holding in the working list (`TblProvisBaixa`).
struct WorkRow {
    int contador = 0;
    QString matricula, codigo, nome;
    QDate data;
    QString patrimonio, contrato, uso, motivo;
    double quantidade = 0; // held when the list was built
    double qtBaixar = 0;   // to write off
    QString nfRemessa;
    double valor = 0;      // unit value
    QString documentoCompra;
    QString local;
};

struct ListFilter {
    QString codigo = kTodos;    // kTodos: every item
    QString matricula = kTodos; // kTodos: every employee
    QString nfRemessa, documentoCompra; // copied into every row
};

struct ItemInfo {
    bool found = false;
    QString codigo, nome, localizacao;
    bool consumivel = false;
    double ultimoValor = 0;
};

// The employee write-off of the working list ("Baixar").
struct HoldingsWriteOff {
    QList<WorkRow> rows;
    QDate dataBaixa;       // invalid: today
    QString motivo;
    QString fornecedor;    // must be filled
    QString nfRemessa;     // for rows without their own
    QString usuario;       // PResponsa of the consumed rows
};

// The write-off from stock.
struct StockWriteOff {
    QString codigo, patrimonio, motivo, fornecedor, documentoCompra, nfRemessa;
    QString local;         // the storage location written off
    double quantidade = 0;
    double valor = 0;
    QDate dataBaixa;       // invalid: today
    QString usuario;
};

// A holding left out of a write-off.
struct Skipped {
    int contador = 0;
    QString matricula, codigo, nome;
    double qtBaixar = 0;
    double held = 0;     // what the holding holds now
    bool gone = false;   // the holding no longer exists
};

struct WriteOffResult {
    bool ok = false;       // committed
    bool refused = false;  // a rule refused it: nothing written
    QString message;       // the refusal or the database error
    int written = 0;       // write-off rows recorded
    QList<Skipped> skipped;
    // The list the clerk sees of what was left out; empty when nothing was.
    QString skippedText() const;
};

class MiscWriteOffs {
public:
    explicit MiscWriteOffs(QSqlDatabase db);
    ~MiscWriteOffs();
    QSqlDatabase database() const { return m_db; }

    // Filtra: every holding with an employee, of the item and of the employee when
    // they are not kTodos, by counter; each row to write off in full, valued at its
    // item's UltimoValor. One statement for the rows and one for the last purchases.
    std::optional<QList<WorkRow>> workingList(const ListFilter &filter, QString *error = nullptr);

    // Totaliza: the sum of valor x qtBaixar, each product rounded to 4 decimals (ties
    // to even) as it is added, in ten-thousandths.
    static qint64 totaliza(const QList<WorkRow> &rows);
    static qint64 product4(double valor, double quantidade);
    // The total in the money format with 2 decimals ("1,234.50").
    static QString totalText(qint64 tenThousandths);
    // "Baixar:" left: above what is held goes back to it (no message); below 0 is 0.
    static double clampQtBaixar(double typed, double quantidade);
    // Left-padded with "0" to width; an empty text stays empty.
    static QString pad(const QString &text, int width);

    // Look-ups of the panels.
    std::optional<QString> employeeName(const QString &matricula);
    ItemInfo item(const QString &codigo);
    // The supplier's name; nullopt when the code is not in `fornecedores`.
    std::optional<QString> supplierName(const QString &codigo);
    // DocumentoCompra of every `comprainsumos` row of the supplier, by document.
    QStringList purchaseDocuments(const QString &fornecedor);
    QStringList motivos();
    QStringList locations();

    WriteOffResult writeOffHoldings(const HoldingsWriteOff &request);
    WriteOffResult writeOffStock(const StockWriteOff &request);

    // The three read-only lists of the window's tabs, read page by page: the
    // holdings (with the employee's and the item's names), the catalogue (with its
    // newest purchase: supplier, shipping invoice, document, UltimoValor) and the
    // write-offs (with the names). Opened on first use.
    dm::Dataset *holdingsList();
    dm::Dataset *stockList();
    dm::Dataset *writtenOffList();

    // Texts of the window.
    static QString semFornecedor() { return QStringLiteral("O fornecedor não foi indicado"); }
    static QString fornecedorNaoCadastrado() { return QStringLiteral("Fornecedor não cadastrado"); }
    static QString itemNaoCadastrado() { return QStringLiteral("Item não cadastrado!"); }
    static QString perguntaLista() { return QStringLiteral("Deseja realmente dar baixa no(s) item(ns) selecionado(s) ?"); }
    static QString perguntaEstoque() { return QStringLiteral("Deseja realmente dar baixa no item selecionado ?"); }

private:
    dm::Dataset *openList(std::unique_ptr<dm::Dataset> &slot, int which);

    QSqlDatabase m_db;
    std::unique_ptr<dm::Dataset> m_holdings, m_stock, m_writtenOff;
};

} // namespace tav::returns::misc
