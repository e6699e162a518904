#pragma once
// Calculated and look-up fields, computed for a page of rows at once: one statement
// per group of fields for all the rows shown, never one per row, and never by moving
// another dataset's current row.
#include "data/module/Dataset.h"

#include <QHash>
#include <QSqlError>
#include <QString>
#include <QStringList>

namespace tav::dm::calc {

// Text keys compared as the server compares them (case, accents, trailing blanks).
QString fold(const QVariant &v);

// Fills `targets` of rows [first,last] from `sourceColumns` of `sourceTable` where
// `sourceKeys` equal the rows' `rowKeys`. Absent rows leave the fields empty.
void lookup(Dataset &ds, int first, int last, const QString &sourceTable, const QStringList &sourceKeys,
            const QStringList &rowKeys, const QStringList &sourceColumns, const QStringList &targets);

// A look-up calculator for addCalculator().
Dataset::Calculator lookupField(const QString &sourceTable, const QStringList &sourceKeys, const QStringList &rowKeys,
                                const QStringList &sourceColumns, const QStringList &targets);

// The item's catalogue columns by the row's kind column ("F" itens, "E" epi, "I"
// insumos): one statement per kind present on the page.
Dataset::Calculator namesByKind(const QString &kindColumn, const QString &codeColumn, const QStringList &sourceColumns,
                                const QStringList &targets, const QString &onlyKinds = QStringLiteral("FEI"));

// Stock figures and last purchase of a catalogue (kind 'F', 'E' or 'I').
Dataset::Calculator catalogueFigures(char kind);

// Holder, item name, default life, consumable flag, days of use and days left of a
// custody dataset (kind 'F', 'E' or 'I').
Dataset::Calculator custody(char kind);

// Kit lines: value of the item (its UnitBase or last purchase price), total, name.
Dataset::Calculator kitLine(char kind);

// What the rows take from the catalogue of their kind: name, stock, NCM and the value
// (UnitBase when above 0, else the last purchase price).
struct CatalogueValues {
    QVariant nome, quantidade, ncm, ultimoValor;
};
using CatalogueApply = std::function<void(Dataset &, int row, const CatalogueValues *found)>;
Dataset::Calculator catalogueValuesByKind(const QString &kindColumn, const QString &codeColumn, CatalogueApply apply);

// UltimoValor of one item: its UnitBase when above 0, else its last purchase price;
// 0 when the item is not in its catalogue. A failed statement gives 0 and *error
// (a unit of work then fails).
double ultimoValor(QSqlDatabase db, char kind, const QString &codigo, QSqlError *error = nullptr);
// The same rule on values already read (many items at once).
double ultimoValor(const QVariant &unitBase, const QVariant &lastPrice);
// The same rule for every item of the kind's catalogue, keyed by fold(code), in one
// statement; a failed statement gives nothing and *error (report builds stop on it).
QHash<QString, double> ultimoValor(QSqlDatabase db, char kind, QSqlError *error = nullptr);

// The newest purchase line of each code of kind 'F', 'E' or 'I', in one statement,
// keyed by fold(code): the rule the catalogue figures use. The newest is the latest
// date, on a tie the highest Contador; EPI lines without a date count, below any
// dated one.
struct LastPurchase {
    QVariant data, fornecedor, nomeFornecedor, valor;
};
QHash<QString, LastPurchase> lastPurchaseOf(QSqlDatabase db, char kind, const QStringList &codes);
// Every code of the kind that has a purchase line, in one statement.
QHash<QString, LastPurchase> lastPurchaseOf(QSqlDatabase db, char kind, QSqlError *error = nullptr);

// The purchase lines that count as supplies of request lines: for kinds "E" and "F"
// the `aquisicoes` rows of the line's Tipo, Pedido and Item, for "I" the
// `comprainsumos` rows of its Pedido and Codigo. One rule for every reader.
struct SupplySource {
    QString table, codeColumn, quantityColumn;
    bool byKind = false; // the purchase line's Tipo must equal the request line's
};
const SupplySource &supplySource(char kind);

// Requisition lines: supplied quantity and date, delay.
Dataset::Calculator requisitionLine();

// Whole days between two dates, 1 when they are equal (never 0 for a delivery today).
int daysBetween(const QDate &a, const QDate &b);

} // namespace tav::dm::calc
