#pragma once
// Items at or below their minimum stock, with the quantity and the value to buy to
// bring them back to their maximum (or minimum). Each kind's pass selects its
// candidates on the server and reads every figure in one grouped statement per
// figure, so a pass costs the same few statements however many items it lists.
#include "data/ItemKind.h"
#include "shell/reporting/ReportHeader.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

namespace tav {
namespace report {
struct Report;
}

struct MinimumInputs {
    QString local = QStringLiteral("Todas as localizações");
    QString tipoMaterial = QStringLiteral("Todos os tipos de material");
    QString nome;               // part of the name
    bool consideraPoderManutencao = true; // held and maintenance count for non-consumables
    bool pulaPoder = true;      // "em poder": held and lent are not read
    bool pulaManutencao = true; // "na manutenção"
    bool pulaSolicitados = true; // "solicitados"
};

struct MinimumRow {
    QString codigo, nome, unidade, localizacao, codCompra, consumivel, tipoMaterial, dadosAquisicao, fornecedor;
    double quantidade = 0, minimo = 0, maximo = 0;
    double entregues = 0, manutencao = 0;
    double requisitado = 0, comprado = 0; // requested, and purchased against those requests
    double solicitado = 0, repoe = 0, totrepoe = 0, unitBase = 0;
    QDate dtcompra;
};

class MinimumStock {
public:
    explicit MinimumStock(QSqlDatabase db) : m_db(std::move(db)) {}

    // Called once per candidate (and between the pass's statements) with the pass's
    // position and size; false stops the computation there (CancelaProcesso).
    using Progress = std::function<bool(const ItemKind &kind, int position, int maximum)>;

    // Filtro: the three kinds in turn (EPI, tools, misc items); rows by name. A
    // stop keeps the rows computed so far; the later kinds stay empty. False when a
    // candidate selection failed (*error set); the later passes do not run.
    bool filtro(const MinimumInputs &in, const Progress &progress, QString *error = nullptr);
    const QVector<MinimumRow> &rows(const ItemKind &kind) const;
    bool cancelled() const { return m_cancelled; }
    int statementsLastRun() const { return m_statements; }

    // Steps 7 to 11 on one row: solicitado, repoe and totrepoe; true when kept.
    static bool calcula(MinimumRow &row, bool consideraPoderManutencao);
    // The name filter as the candidates match it: a to z upper-cased, trimmed.
    static QString nameFilter(const QString &typed);

    // The printed list of a kind (Minimo, MinFerramenta, RelInsumo), header lines set.
    report::Report relatorio(const ItemKind &kind, const MinimumInputs &in) const;
    static reporting::ReportKey chaveRelatorio(const ItemKind &kind);
    static QString modo(const MinimumInputs &in);
    // ExportaEPI, ExportaFerramentas, ExportaInsumos.
    sheet::ExportResult exporta(const ItemKind &kind, const MinimumInputs &in,
                                const sheet::ExportOptions &options = {}) const;

private:
    bool pass(const ItemKind &kind, const MinimumInputs &in, const Progress &progress, QString *error);
    QSqlDatabase m_db;
    std::array<QVector<MinimumRow>, 3> m_rows;
    bool m_cancelled = false;
    int m_statements = 0;
};

} // namespace tav
