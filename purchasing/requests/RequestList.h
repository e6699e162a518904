#pragma once
// "Relação de solicitações": the requests of a period to choose from, the signature
// captions of the company row, and the printed list with the supply figures of each
// line's own supplier.
#include "shell/reporting/ReportHeader.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

namespace tav::report {
struct Report;
}

namespace tav::requests {

struct ListEntry {
    int numero = 0;
    QString fornecedor, nomeFornecedor;
    QDate data;
    QString text() const; // number - dd/mm/yyyy - supplier code - supplier name
};

struct ListOptions {
    bool ultimoPreco = true, qtdEstoque = true, assinaturas = true;
    std::array<bool, 4> blocos{true, true, true, true};
};

class RequestList {
public:
    explicit RequestList(QSqlDatabase db) : m_db(std::move(db)) {}

    static const std::array<QString, 4> &legendasPadrao();
    // Fills each empty caption of the first company row with its default; one
    // statement per caption, touching only that column when it is empty.
    bool preencheLegendas();
    std::array<QString, 4> legendas();
    // Writes caption n (0..3) alone, so another workstation editing the company
    // row keeps its changes.
    bool gravaLegenda(int n, const QString &texto);
    // The first request's date (or today - 7) and the last request's date (or today).
    QPair<QDate, QDate> periodoPadrao(const QDate &today);
    // Atualiza: one entry per (request, line supplier, date) dated in the period.
    QList<ListEntry> atualiza(const QDate &de, const QDate &ate, QString *error = nullptr);

    // The rows of the checked entries, by supplier then request number.
    struct Row {
        int numero = 0;
        QDate data, dtEntrega, dataFornece, ultimaData;
        QString fornecedor, nomeFornecedor, tipo, codigo, nomeItem, codCompra, pedido, observacao;
        QString aplicabilidade, formapagto, geral;
        double qtdade = 0, vlpagar = 0, qtdFornece = 0, qtEstoque = 0, ultimoValor = 0;
        int atraso = 0;
        bool recebido = false;
        double vlTotal() const { return vlpagar * qtdade; }
    };
    QList<Row> linhas(const QList<ListEntry> &checked, QString *error = nullptr);

    static reporting::ReportKey chaveRelatorio();
    // The report; the signature blocks as the options say.
    report::Report relatorio(const QList<Row> &rows, const ListOptions &o, const std::array<QString, 4> &legendas);

private:
    QString primeiraEmpresa();
    QSqlDatabase m_db;
};

} // namespace tav::requests
