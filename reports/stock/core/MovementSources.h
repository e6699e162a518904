#pragma once
// Where each kind of stock movement is recorded, described once per item kind, and
// the one way the stock reports add them up.
//
// No table holds an opening balance: a stock position is the sum of every movement
// up to a date. Each source below is one table (transfers: lines joined to their
// header for the date) with its date, code and quantity columns, the kind condition
// where the table holds the three kinds, and its location column. A delivery counts
// while it waits for its term (the kind's pending table) and once termed
// (`historicoenvios`); a miscellaneous line whose `NumeroTermo` is null or 0 is still
// pending. Each source is read by one grouped statement, `SELECT code, SUM(q) ...
// GROUP BY code` (sales count rows), and the sums are merged in memory by code, all
// inside the caller's build (one consistent view; a failed statement ends it).
#include "data/ItemKind.h"
#include "shell/reporting/ReportBuild.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace tav::stockreports {

enum class Mov {
    Aquisicao,     // purchases
    Retornada,     // extra entries (back into stock outside a purchase)
    Transfere,     // transferred out
    Emprestada,    // lent out
    DevolEmpr,     // loans returned
    Enviada,       // delivered to employees, pending and termed
    Devolve,       // returned by employees
    Manutencao,    // sent to maintenance
    Irrecuperavel, // written off as irrecoverable
    Consu,         // consumed without a term
    Venda,         // sold (miscellaneous items; one per row)
};
constexpr int kMovimentos = int(Mov::Venda) + 1;

struct FonteMovimento {
    Mov campo;
    bool pendente = false; // a delivery still waiting for its term
    QString tabela;        // FROM text, fixed in code
    QString data;          // date column
    QString codigo;        // item code column
    QString quantidade;    // summed column; empty: each row counts 1
    QString tipo;          // the kind column of a table shared by the kinds; empty: none
    QString condicao;      // a fixed condition of the source; empty: none
    QString local;         // location column
    QString contrato;      // contract column; empty: the table has none
    QString valor;         // unit value column of a purchase; empty: none
};

// The sources of a kind, in a fixed order.
const std::vector<FonteMovimento> &fontesMovimento(const ItemKind &kind);

// The sums of one item code.
struct Totais {
    std::array<double, kMovimentos> q{};
    double pendente = 0; // the part of Enviada still waiting for its term
    double valorCompra = 0; // purchases at each line's own unit value
    double operator[](Mov m) const { return q[size_t(m)]; }
};

struct FiltroMovimentos {
    enum Datas { Todas, Periodo, AteData };
    Datas datas = Todas;
    QDate de, ate;          // Periodo: both included; AteData: ate only
    QString local;          // empty: every location
    QString codigo;         // empty: every code
    // The contract the movements were booked under; unset: every contract. An empty
    // contract matches only movements with an empty contract.
    std::optional<QString> contrato;
    std::vector<Mov> campos; // empty: every source of the kind
};

// Adds up the kind's sources into out, keyed by the code as the server compares it
// (dm::calc::fold). False when a statement failed: the build is over.
bool somaMovimentos(reporting::ReportBuild &build, const ItemKind &kind, const FiltroMovimentos &filtro,
                    QHash<QString, Totais> *out);

// The grouped statement of one source (for the benchmark's client comparison).
QString sqlFonte(const FonteMovimento &fonte, const FiltroMovimentos &filtro);

// The extra-entry table of a kind: retornoferramenta / retornoepi / retornoinsumo.
QString tabelaEntradasExtras(const ItemKind &kind);

// Rounds to the given decimals, a tie going to the even neighbour, on the value as
// written (0.0005 is a tie, not the binary number just above it).
double arredondaPar(double v, int casas);

} // namespace tav::stockreports
