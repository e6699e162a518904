#pragma once
// What a custody term shows and registers: its lines (pending rows at issue, history
// rows at reprint) with the catalogue name, unit, unit description and value joined
// in, the employee, the company record and the contract caption. Each list is read by
// one statement; components come by one batched statement per term.
#include "terms/core/TermKind.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

namespace tav::terms {

struct TermLine {
    qint64 contador = 0;     // the pending (or history) row's key
    QString matricula, codigo, patrimonio, uso, unidade, motivo;
    QDate data;              // DataCriacao (EPIs pending) or Data
    QTime hora;
    double quantidade = 0;
    QString setor;           // aenviarepi.Setor / saidainsumos.Setor
    QString canteiro;        // ferramentas.Canteiro
    QString supervisor;
    QVariant vidaUtil;       // null stays null
    QString ca;
    QDate dtDevolver, dtVenceCA;
    QString contrato, recibo, presponsa, local;
    QVariant valordia;
    QVariant numeroTermo;    // misc pending rows
    // Joined in
    QString nomeItem;        // catalogue name
    QString unidadeCatalogo; // catalogue unit; empty when the item is gone
    QString descricao;       // numbered unit's description
    double ultimoValor = 0;
    double valor() const { return quantidade * ultimoValor; }
};

struct TermEmployee {
    bool found = false;
    QString matricula, nome, cpf, setor, cargo, turma, encarregado, supervisores, empresa;
    QDate dtAdmissao;
    QByteArray foto;
};

struct TermCompany {
    bool found = false;
    QString empresa, cnpj, endereco, bairro, cidade, uf;
    QImage logo;
    int comprimento = 0, largura = 0, papel = 0;
    QString termoEPI, termoFER, termoDiversos;
    QString termText(Kind k) const { return k == Kind::Epi ? termoEPI : k == Kind::Tools ? termoFER : termoDiversos; }
};

struct TermComponent {
    QString item, patrimonio;
    double quantidade = 0;
};
// Keyed by componentKey(codigo, patrimonio) of the line.
using ComponentMap = QHash<QString, QVector<TermComponent>>;
QString componentKey(const QString &codigo, const QString &patrimonio);

// "Código", "Nome", "Data entrega".
enum class LineOrder { Code = 0, Name = 1, Date = 2 };
// How a line is valued: the catalogue's UnitBase, or its UltimoValor (the one-employee window).
enum class ValueRule { UnitBase, UltimoValor };
// How components are matched: by the component's own asset number (Patitem), or by
// the composite's (Patrimonio) as the one-employee window does.
enum class ComponentRule { ByPatitem, ByPatrimonio };

struct Period {
    bool all = true;
    QDate from, to;
};

class TermData {
public:
    explicit TermData(QSqlDatabase db) : m_db(db) {}

    TermEmployee employee(const QString &matricula, bool *ok = nullptr);
    // By the employee's company, or the main company when it has none.
    TermCompany company(const QString &employeeCompany, const QString &mainCompany);

    // The employee's pending lines of kind (misc: NumeroTermo null or 0) in order.
    QVector<TermLine> pendingLines(const TermKind &kind, const QString &matricula, const Period &period,
                                   LineOrder order, ValueRule value = ValueRule::UnitBase, bool *ok = nullptr);
    // The history lines of a term (kind, number, employee) in the reprint's order.
    QVector<TermLine> historyLines(const TermKind &kind, int numero, const QString &matricula, LineOrder order,
                                   bool *ok = nullptr);
    // "DIVERSOS", or the description of the one contract of the lines' source.
    QString pendingContract(const TermKind &kind, const QString &matricula);
    QString historyContract(const TermKind &kind, int numero, const QString &matricula);

    ComponentMap components(const TermKind &kind, const QVector<TermLine> &lines, ComponentRule rule);

    // Employees with pending lines of a kind, by name; misc ones with their first
    // and last date.
    struct PendingEmployee {
        QString matricula, nome;
        QDate minData, maxData;
    };
    QVector<PendingEmployee> pendingEmployees(const TermKind &kind, const QString &onlyMatricula = QString(),
                                              bool *ok = nullptr);
    bool hasPending(const TermKind &kind, const QString &matricula);

    // The employee's photo (empty when none).
    QByteArray photo(const QString &matricula);
    // Kit names, each once, in order.
    QStringList kits();
    // numeros.opcaovalor is "S".
    bool valueOption();

private:
    QString contractOf(const QString &distinctSql, const QVariantMap &binds);
    QSqlDatabase m_db;
};

// A text with its line breaks removed (what the layouts print and the issue stores).
QString semQuebras(const QString &text);

} // namespace tav::terms
