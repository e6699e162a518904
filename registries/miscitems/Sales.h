#pragma once
// Sales of numbered miscellaneous items to employees, with the pay-deduction
// vouchers of their instalments. A sale is one transaction: the buyer's row, the
// stock at the sale's location (StockService), the unit claimed under its row lock,
// then the sale and its vouchers; a refusal or error leaves nothing behind. No
// widgets; the sale panel of the misc-item registry calls one method per action.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

namespace tav::sales {

struct Sale {
    int contador = 0; // 0: not registered
    QString codigo;
    QString patrimonio;
    QString notaFiscal;
    QDate dtEmissao;
    QString codFornece;
    QDate data;
    QTime hora;
    int parcelado = 1;
    int intervalo = 30;
    double valor = 0;
    QString matricula;
    QString local;
    QString observacoes;
    // Shown beside the row (not stored).
    QString nomeEmpregado;
    QString descricao; // the unit's description
};

// A row of the buyer's vouchers (any kind, any item).
struct Voucher {
    int contador = 0;
    QString item;
    QString nomeItem; // the misc item's name; empty when the code is no misc item
    QDate data;
    QTime hora;
    int numeroDevol = 0;
    double valorVale = 0;
    QDate dtVencto;
    QDate dataPagto;
    QDate dataImpresso;
    QString tipoVV;
    int nParcela = 0;
    QString patrimonio;
};

struct Result {
    bool ok = false;
    QString message; // a refusal for the user (Portuguese), empty on success or error
    QString error;   // a database error
};

class Sales {
public:
    explicit Sales(QSqlDatabase db) : m_db(std::move(db)) {}

    // A new sale of the unit with the defaults of "Venda": 1 instalment, 30 days,
    // the given price and the item's storage location, today's date and time.
    Sale defaults(const QString &codigo, const QString &patrimonio, double ultimoValor);
    std::optional<Sale> saleOf(const QString &codigo, const QString &patrimonio, QString *error = nullptr);
    QList<Sale> salesOfItem(const QString &codigo, QString *error = nullptr);
    QList<Voucher> vouchersOf(const QString &matricula, QString *error = nullptr);

    // Instalment k (1-based) falls (k - 1) × intervalo days after the first.
    static QList<QDate> dueDates(const QDate &first, int parcelas, int intervalo);

    // "Registra": checks the sale (date, location, buyer, the first due date when
    // there are instalments), then in one transaction: the buyer LOCK IN SHARE MODE
    // ("Empregado não cadastrado!"), −1 at the location (a missing row becomes −1),
    // the unit claimed ("À disposição" or "Desmobilizado" and no sale, else
    // "Patrimônio não disponível para venda!"), the sale, and its vouchers after the
    // unprinted ones of this sale were removed. On success sale.contador is set.
    // Test hook: `afterVouchers` returning false fails the transaction there.
    Result registra(Sale &sale, const QDate &vencimentoInicial, const std::function<bool()> &afterVouchers = {});
    // "Exclui": this sale's unprinted vouchers, the sale, +1 at its location; one
    // transaction in the same lock order.
    Result exclui(int contador);

    bool employeeExists(const QString &matricula);
    bool supplierExists(const QString &codigo);

private:
    QSqlDatabase m_db;
};

// Field rules of the panel: the employee number padded to 8, the supplier code to 5.
QString padMatricula(const QString &typed);
QString padFornecedor(const QString &typed);

} // namespace tav::sales
