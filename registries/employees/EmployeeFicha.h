#pragma once
// The rows of the employee record ("Ficha") and of the authorization for biometric
// collection: the list of what he holds or received, his unpaid vouchers, what he
// still holds in any form (the clearance's count), his data for the title band and
// the company printed in the authorization. No widgets; a fixed number of
// statements whatever the employee.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

namespace tav::employees {

inline const QString kFichaTitulo = QStringLiteral("FICHA DO EMPREGADO");
inline const QString kNadaConstaTitulo = QStringLiteral("NADA CONSTA");
inline const QString kAutorizaTitulo = QStringLiteral("AUTORIZAÇÃO PARA COLETA BIOMÉTRICA");
inline const QString kTipoEPIs = QStringLiteral("EPIs");
inline const QString kTipoFerramentas = QStringLiteral("Ferramentas");
inline const QString kTipoDiversos = QStringLiteral("Itens diversos");
inline const QString kSemUnidade = QStringLiteral("n/i");

// The choices of the options panel "FICHA DO EMPREGADO".
struct FichaOptions {
    enum class Mostrar { EmPoder, Historico, NadaConsta };
    enum class Tipos { Todos, EPIs, Ferramentas, Diversos };
    Mostrar mostrar = Mostrar::EmPoder;
    Tipos tipos = Tipos::Todos;
    bool incluirValor = false;   // "Incluir valor do item na relação"
    bool incluirTermo = false;   // "Incluir termo na ficha"
    bool semConsumiveis = false; // "Não mostrar consumíveis"
};

// One line of the list ("ITENS ENTREGUES").
struct ListaItem {
    QString tipo; // kTipoEPIs, kTipoFerramentas, kTipoDiversos
    QString codigo;
    QString nome; // the item's name, " CA: " and the CA for EPIs carrying one
    QDate data;
    QTime hora;
    int nResponsa = 0;
    double quantidade = 0;
    QString unidade;
    QDate dtDevolver;
    QString recibo;
    double vlUnitario = 0; // the catalogue's UltimoValor
    QString patrimonio;
    QString descricao; // the numbered unit's, or kSemUnidade
    double vlTotal() const { return quantidade * vlUnitario; }
};

struct Lista {
    QList<ListaItem> itens; // by Tipo, Data, Hora, Nome
    int custodia = 0;       // custody rows put in the list (0 for the history)
    bool ok = true;         // false: a read failed (its rows are missing)
};

// An unpaid voucher with the item's name from its kind's catalogue.
struct ValePendente {
    QDate data;
    QTime hora;
    QString item;
    QString tipo;
    QString nome;
    int numeroDevol = 0;
    double vale = 0;      // the quantity
    double valorVale = 0; // the value
};

// The employee's columns the two reports print.
struct DadosEmpregado {
    bool encontrado = false;
    QString matricula, nome, cpf, setor, turma, supervisores, encarregado, cargo, cbo, contrato, empresa;
    QDate admissao, demissao;
    QByteArray foto;
    QString nCalca, nCamisa, nBota, guardaPO, macacao;
    double altura = 0, peso = 0;
    bool oculos = false; // Acuidade "S"
    QString observacao, rg, expRG, pis, estadoCivil, escolaridade, historico;
    QDate dtEmitRG;
};

// The company the authorization names.
struct EmpresaAutoriza {
    bool encontrada = false;
    QString empresa, cnpj, endereco, bairro, cidade, uf, termoBio;
    QByteArray logo;
    int comprimento = 0, largura = 0;
};

class EmployeeFicha {
public:
    explicit EmployeeFicha(QSqlDatabase db) : m_db(std::move(db)) {}

    // An employee without a company gets the first company in name order (one
    // statement, so a company set meanwhile stays). Returns his company afterwards;
    // empty when he has none and there is no company.
    QString garanteEmpresa(const QString &matricula, QString *error = nullptr);

    // `MontaLista`: custody (EPIs, tools, miscellaneous, each counted) or history
    // rows of the chosen kinds, consumables left out on request, in list order.
    Lista montaLista(const QString &matricula, const FichaOptions &options);

    // What the clearance counts: every row he still holds in any kind, the
    // deliveries awaiting their term included, whatever the panel's filters.
    // -1 when the count failed.
    qint64 itensEmPoder(const QString &matricula);

    QList<ValePendente> valesPendentes(const QString &matricula, bool *ok = nullptr);
    DadosEmpregado empregado(const QString &matricula);

    // The parameter text `termoNC`; its save writes that column only.
    QString termoNC();
    bool gravaTermoNC(const QString &texto, QString *error = nullptr);

    // The company whose name, trimmed and without accents, equals the employee's
    // company (or `principal` when he has none); not found: empty, encontrada false.
    EmpresaAutoriza empresaAutoriza(const QString &empresaEmpregado, const QString &principal);

    // The clearance sentence for the held count and the unpaid vouchers.
    static QString textoNadaConsta(qint64 itens, int vales);

private:
    QSqlDatabase m_db;
};

} // namespace tav::employees
