#pragma once
// The movement summary of the console: for each ticked company and item kind, what
// came in, went out and is held, per catalogue item, with the balance of the period.
//
// Every source is one grouped statement per company and kind (GROUP BY the code; for
// the six-month table also by year and month), the catalogue is read once, and all is
// merged in memory: the number of statements does not grow with the catalogue. Each
// company is read inside one consistent view (reporting::ReportBuild), ended before
// the next company: a pending row moved into the history meanwhile by a term is counted
// once. A statement that fails stops the run with the database's text and the company.
// Nothing is written to the database.
#include "data/ItemKind.h"
#include "shell/formats/Formats.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <array>
#include <functional>

namespace tav::console {

class ReadPass;

// The totals of a row, in the order the grid and the sheet show them.
enum Total {
    Compra, Extras, Devolvida, DevEmprestimo, AEntregar, Entrega, Emprestimo, Manutencao,
    Venda, Transferencia, Consumida, Irrecuperavel, EmPoder, Estoque,
    Emprestado, // every loan lent in the period, returned or not: enters the balance
    TotalCount
};

struct Period {
    bool on = false;
    QDate from, to;
};

struct Criteria {
    QVector<const ItemKind *> kinds; // in the order EPI, tools, misc items
    QString item;                    // one code ("Item selecionado"), empty for every item
    Period period;
    bool semester = false;           // choice 7: also the six-month table
    QVector<fmt::MonthWindow> months; // its seven months, bucket 0 the reference month
};

struct SummaryRow {
    QString empresa, codigo, descricao, tipo, unidade;
    std::array<double, TotalCount> t{};
    double vlUnit = 0;

    double totEntradas() const { return t[Compra] + t[Extras]; }
    double totSaidas() const { return t[AEntregar] + t[Entrega] + t[Transferencia] + t[Emprestimo]; }
    // The balance of the row's own (for same-name companies, summed) totals.
    double resultado() const
    {
        return t[Compra] + t[Extras] - t[AEntregar] - t[Entrega] - t[Manutencao] - t[Transferencia]
               - t[Emprestado] + t[Devolvida] + t[DevEmprestimo] - t[Irrecuperavel] - t[Venda];
    }
    double diferenca() const { return t[Estoque] - resultado(); }
};

struct SemesterRow {
    QString empresa, tipo, codigo, descricao, unidade;
    double vlUnitario = 0;
    std::array<double, fmt::kMonthWindows> mes{}; // [0] the reference month ("No Mês")
    double estoque = 0;
    double media() const { return (mes[1] + mes[2] + mes[3] + mes[4] + mes[5] + mes[6]) / 6.0; }
};

enum class Order { EmpresaTipoCodigo, EmpresaTipoDescricao, TipoCodigo, TipoDescricao };

class MovementSummary {
public:
    void clear();
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Adds the rows of one company (every kind of c). False with *error (the company
    // named, then the database's text) when a statement failed; the rows of the kinds
    // and companies read before stay.
    bool addCompany(QSqlDatabase db, const QString &company, const Criteria &c, QString *error);

    const QVector<SummaryRow> &rows() const { return m_rows; }
    QVector<SummaryRow> sorted(Order order) const;
    const QVector<SemesterRow> &semester() const { return m_semester; }
    // Ordered "empresa;tipo;descricao".
    QVector<SemesterRow> semesterSorted() const;

    // Statements run for the last company and kind (the catalogue included).
    int lastKindStatements() const { return m_lastKindStatements; }
    // Called after each statement of a company has run (n from 1), with its text and
    // values: tests act between two statements, the benchmark replays them.
    std::function<void(int n, const QString &sql, const QVariantMap &binds)> afterStatement;

private:
    bool addKind(ReadPass &pass, const QString &company, const ItemKind &kind, const Criteria &c);

    QVector<SummaryRow> m_rows;
    QHash<QString, int> m_index;
    QVector<SemesterRow> m_semester;
    QHash<QString, int> m_semesterIndex;
    int m_lastKindStatements = 0;
};

// The code as the server compares it (case and trailing blanks ignored).
QString codeKey(const QString &code);

} // namespace tav::console
