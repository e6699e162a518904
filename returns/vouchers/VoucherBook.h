#pragma once
// The vouchers (`vales`): pay deductions employees owe for items. The lists of the
// voucher window (not printed, printed, all) by period, payment and due date, read
// a page at a time with every look-up joined into the page's one statement; the
// print marking of a receipt; the discount-term text; and the maintenance of one
// employee's vouchers (edit, delete, a loose voucher by hand).
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

namespace tav::vouchers {

inline const QString kTodos = QStringLiteral("00000000");

enum class Periodo { Geracao, Vencimento };         // the period applies to Data / DtVencto
enum class Pagamento { Todos, NaoPagos, Pagos };    // "Pagos e não pagos", "Somente não pagos", "Somente pagos"
enum class Vencimento { Todos, NaoVencidos, Vencidos };
enum class Lista { NaoImpressos, Impressos, Todos }; // qVales, qValesI, qTodos

struct Filtro {
    QDate de, ate;                 // both ends inclusive
    Periodo periodo = Periodo::Geracao;
    Pagamento pagamento = Pagamento::Todos;
    Vencimento vencimento = Vencimento::Todos; // not applied under Pagamento::Pagos
    QString matricula = kTodos;    // kTodos: every employee
    QDate hoje;                    // what "overdue" is measured against; null: the clock's today
};

struct Vale {
    int contador = 0;              // 0 for a voucher not yet written
    QString matricula;
    QDate data;
    QTime hora;
    QString tipo, item, patrimonio, observPat;
    double vale = 0, valorVale = 0;
    int numeroDevol = 0, nParcela = 0;
    QDate dtVencto;
    QString tipoVV;
    QDate dataImpresso, dataPagto;
    // Looked up: the item's name in the catalogue of its kind, the numbered unit's
    // description (when Patrimonio is set), the employee's name and CPF.
    QString nomeItem, descrePat, nome, cpf;
};

// Where a page ends (the lists are in Matricula order, then Contador).
struct Chave {
    QString matricula;
    int contador = 0;
};

// The result of a recording: ok, or the reason it was refused or failed.
struct Gravacao {
    bool ok = false;
    QString erro;   // the database's message when it failed
    int linhas = 0; // rows changed
};

// A list read forward, one row at a time (prints and exports of long lists).
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual bool next(Vale &v) = 0;
};

class VoucherBook {
public:
    explicit VoucherBook(QSqlDatabase db) : m_db(std::move(db)) {}

    // One page of a list, after `after` (none: from the first); nullopt when the
    // statement failed. One statement a page.
    std::optional<QList<Vale>> pagina(const Filtro &f, Lista lista, int limite,
                                      const std::optional<Chave> &after = std::nullopt);
    // Every row of a list, in list order, read forward once (prints and exports);
    // each(row) returns false to stop. False when the statement failed.
    bool percorre(const Filtro &f, Lista lista, const std::function<bool(const Vale &)> &each);
    // The same as a cursor; nullptr when the statement failed.
    std::shared_ptr<Cursor> abre(const Filtro &f, Lista lista);

    // The print marking of a receipt: dataimpresso = dia on exactly these vouchers,
    // only where it is still empty, in one transaction. A failure changes nothing.
    Gravacao marcaImpressos(const QList<int> &contadores, const QDate &dia);

    // The first company row (by name), whose discount term the receipts carry.
    struct Empresa {
        bool encontrada = false;
        QString nome, termoDesconto;
    };
    Empresa primeiraEmpresa();
    // Saves TermoDesconto of that company alone.
    Gravacao salvaTermoDesconto(const QString &empresa, const QString &texto);

    // ---- one employee's vouchers (the maintenance tab)
    std::optional<QList<Vale>> doEmpregado(const QString &matricula);
    std::optional<Vale> porContador(int contador);
    // Writes every column of the voucher (by Contador).
    Gravacao atualiza(const Vale &v);
    Gravacao exclui(int contador);
    // A new voucher (Contador from the database; dataimpresso left empty); ObservPat
    // is the numbered unit's observation when the item and the unit are found.
    Gravacao registra(Vale v, int *contador = nullptr);
    // The observation of the unit (Item, Patrimonio) of the kind, when the item is in
    // its catalogue and the unit exists; nullopt otherwise.
    std::optional<QString> observacaoDoPatrimonio(const QString &tipo, const QString &item, const QString &patrimonio);
    // After a corrected asset number: ObservPat from the unit when found and saved.
    // ok=false with an empty error when there was nothing to take.
    Gravacao atualizaObservacao(int contador);

    // The statement of a list, its binds filled (for the tests and the benchmark).
    static QString sql(const Filtro &f, Lista lista, bool paged, bool after, QVariantMap *binds);

private:
    QSqlDatabase m_db;
};

// The texts the printouts and the export carry for the filter.
QString linhaPeriodo(const Filtro &f);      // "Gerados de 01/12/2026 até 19/12/2026" / "Vencidos de ..."
QString linhaPagamento(const Filtro &f);    // "Situação: pagos e não pagos" ...
QString linhaVencimento(const Filtro &f);   // "Vencidos e não vencidos" ...

} // namespace tav::vouchers
