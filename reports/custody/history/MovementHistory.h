#pragma once
// Every recorded movement of an item or of a numbered unit in one list: deliveries
// awaiting their term and made, returns, maintenance, irrecoverable and consumption
// write-offs, calibrations and tests, misc items sold. No table holds that list: it
// is one statement assembled from the ticked movement sources, each source a row of
// a fixed table in MovementHistory.cpp (its table, label, shown date, term, quantity,
// own condition and code column). Read only.
//
// Distinct rows, cheaply: the selects are joined by UNION ALL and ordered by the
// list's order and then by every other column, so identical rows come together and
// the reader drops a row equal to the one before it. The rows and their order are
// the plain UNION's; the server sorts once instead of building a distinct table.
//
// The calculated columns (employee, item name, the CA of EPI rows) are read by one
// batched statement each for the rows read (a page, or the whole printed list),
// never one per row; the asset list's status and holder by UnitStatusService.
#include "platform/report/Report.h"
#include "reports/custody/core/MiscDeliveries.h"
#include "shell/reporting/ReportBuild.h"

#include <QAbstractTableModel>
#include <QDate>
#include <array>
#include <functional>

namespace tav::custody {

// The movement boxes, in the window's order.
enum FonteHistorico {
    AEnviar, Enviados, Devolucoes, Manutencao, Irrecuperaveis, Consumidos, Venda, AfericaoTeste, kFontes
};

struct HistoryFilter {
    std::array<bool, kFontes> fontes{true, true, true, true, true, true, true, true};
    bool todoPeriodo = true;
    QDate de, ate;
    QString matricula = QStringLiteral("00000000"); // "00000000": every employee
    QChar tipo = QLatin1Char('F');                  // the item-code list's kind
    QString item;       // a registered code padded to 8; empty: every item of the kind
    QString patrimonio; // the asset text as typed; empty: every numbered unit
    // How the asset history is read, never what: the asset list found few units, so
    // each table's matching asset numbers are read first and their rows by equality;
    // a text that most units contain is read in one pass over each table instead.
    bool poucasUnidades = false;
};

// Runs one statement into rows: a report build's, or a plain read.
using LeLinhas = std::function<bool(const QString &sql, const QVariantMap &binds, reporting::Linhas *out)>;

class MovementHistory {
public:
    enum Lista { PorCodigo, PorPatrimonio };

    // Whether a box the list counts is ticked (the asset history does not count
    // "Aferição/Teste"); when none is, the window ticks "A serem enviados" again.
    static bool algumaFonte(Lista l, const HistoryFilter &f);

    // The list's statement: UNION ALL, ordered by the list's order and every other
    // column. distinct: the plain UNION with the list's order only (what the cheap
    // form must equal). Columns Codigo, patrimonio, Tipo, Matricula, Descreve, Data,
    // Contrato, Hora, NumeroTermo, (item-code list) Quantidade, PResponsa.
    static MiscQuery query(Lista l, const HistoryFilter &f, bool distinct = false);
    // The numbered units whose asset number contains the text: Codigo, Tipo,
    // Patrimonio, Nome.
    static MiscQuery unidades(const QString &patrimonio);

    // Two rows the plain UNION would take as one (texts by the tables' collation:
    // case and trailing blanks ignored).
    static bool mesmaLinha(const report::Values &a, const report::Values &b);
    // Drops from rows[from..] each row equal to the one before it.
    static void removeRepetidas(reporting::Linhas *rows, int from = 0, const report::Values *anterior = nullptr);

    // The calculated columns of rows[from..], one batched statement each: item-code
    // list Nome, CA, cargo, setor, empregado; asset history Nome, Empregado, Cargo,
    // Setor. A failing look-up fails the call.
    static bool completa(Lista l, const LeLinhas &le, reporting::Linhas *rows, int from = 0);
    static QStringList calculadas(Lista l);
    // The asset list's Matricula and Status, by the unit status rule.
    static void completaUnidades(QSqlDatabase db, reporting::Linhas *rows, int from = 0);

    // The whole list for printing or export, in one build.
    static bool le(reporting::ReportBuild &b, Lista l, const HistoryFilter &f, reporting::Linhas *out);

    // "Relato2" (item-code list; the CA only for EPIs) and "Relato" (asset history).
    static report::Report relatorio(Lista l, const reporting::Linhas &rows, const QString &periodo, bool comCA);
    // The exported fields with their labels, in the list's order (the item-code
    // list's large-integer term number is not written).
    static QVector<QPair<QString, QString>> camposPlanilha(Lista l);
    static QString nomePlanilha(Lista l);
};

// A read-only list over a history statement, read a page at a time; each page's
// calculated columns are filled as it is read. The statement's own rows are counted
// apart from the rows kept, so dropping repeated rows never shifts the next page.
class HistoryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Tipo { Historico, Unidades };
    HistoryListModel(QSqlDatabase db, Tipo tipo, MovementHistory::Lista lista, int pageSize = 100,
                     QObject *parent = nullptr);

    // The shown columns: fields of the rows and their headings.
    void setColunas(const QStringList &campos, const QStringList &titulos);
    // Runs the statement from its first page; false on a database error (the list is
    // then empty).
    bool setQuery(const MiscQuery &q);
    void limpa();
    const reporting::Linhas &linhas() const { return m_rows; }
    QVariant valor(int row, const QString &campo) const { return m_rows.valor(row, campo); }
    int statements() const { return m_statements; } // statements of the last page read

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

private:
    bool lePagina();

    QSqlDatabase m_db;
    Tipo m_tipo;
    MovementHistory::Lista m_lista;
    int m_pageSize;
    MiscQuery m_query;
    QStringList m_campos, m_titulos;
    reporting::Linhas m_rows;
    int m_lidas = 0; // the statement's rows read so far
    bool m_more = false;
    int m_statements = 0;
};

} // namespace tav::custody
