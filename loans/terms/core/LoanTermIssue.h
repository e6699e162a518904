#pragma once
// Issuing a loan term (responsibility or return) for one holder and kind: the number
// is taken and committed on its own first; the holder, contract and lines are read in
// one consistent view; the document is shown with no transaction open; then every
// printed line is stamped with the number in one transaction, or none is.
#include "data/ItemKind.h"
#include "terms/core/TermNumbering.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace tav::loans {

using terms::TermType;

// The list orders of the term window's radio group.
enum class LoanTermOrder { Codigo, Nome, DataEntrega };

struct LoanTermHolder {
    QString matricula, empresa, nome, cargo, setor, encarregado, supervisor, rg, expRg, cpf, contrato;
    QString nomeEntidade;
    QDate admissao;
};

struct LoanTermLine {
    int numero = 0; // the loan's key
    QString codigo, nome, unidade, patrimonio, ca, motivo, motivoDevol, local;
    double quantidade = 0, paga = 0, vale = 0;
    QDate dataEntrega, dataDevol;
};

struct LoanTermContent {
    TermType type = TermType::Responsibility;
    int numero = 0; // 0: a preview ("CONSULTA")
    LoanTermHolder holder; // empty fields when the holder row is missing
    QString contrato;      // "DIVERSOS" unless one known contract
    QVector<LoanTermLine> lines;
};

// A row of the term window's holder lists.
struct LoanHolderRow {
    QString empresa, nomeEntidade, matricula, nome;
};

// A loan of a term, as the reprint lists it.
struct LoanReprintRow {
    int numero = 0;
    QString matricula, empresa, nome, codigo, patrimonio, nomeItem;
    QDate dataEntrega;
    double quantidade = 0;
};

struct LoanTermResult {
    bool ok = false;
    int numero = 0;        // the number taken, spent even when !ok
    bool noLines = false;  // nothing pending: the message, the number spent
    bool stamped = false;
    QString message;       // for the user when !ok
};

class LoanTermIssue {
public:
    explicit LoanTermIssue(QSqlDatabase db) : m_db(db) {}

    // "DIVERSOS" unless every loan of the holder and kind (any state) names the same
    // contract and `contratos` has it: then its Descricao. An error leaves "DIVERSOS".
    QString contract(const ItemKind &kind, const QString &matricula, const QString &empresa) const;

    // The holder, contract and lines, in one consistent view. Responsibility: the loans
    // without a term (returned ones too); return: returned loans without a return term.
    bool read(TermType type, const ItemKind &kind, const QString &matricula, const QString &empresa,
              LoanTermOrder order, LoanTermContent *out, QString *error) const;

    // The same for a term already issued: its loans of the kind and holder under the
    // number (a returned loan stays on its responsibility term).
    bool readIssued(TermType type, const ItemKind &kind, int numero, const QString &matricula,
                    const QString &empresa, LoanTermOrder order, LoanTermContent *out, QString *error) const;

    // The holders with lines waiting for a term of this type and kind, by holder name,
    // entity and number. An error gives an empty list (the window shows none).
    QVector<LoanHolderRow> holders(TermType type, const ItemKind &kind) const;
    // The loans of the kind on term number `numero`, by DataEntrega, Matricula, Codigo.
    // An error gives an empty list.
    QVector<LoanReprintRow> termLoans(TermType type, const ItemKind &kind, int numero) const;

    // Stamps the lines with the number: all of them, still unstamped, or none.
    bool stamp(TermType type, int numero, const QVector<int> &loans, QString *error) const;

    // The whole issue. show gets the content (numbered) and returns when the preview
    // closes; whatever it returns, the printed lines are then stamped.
    LoanTermResult issue(TermType type, const ItemKind &kind, const QString &matricula, const QString &empresa,
                         LoanTermOrder order, const std::function<void(const LoanTermContent &)> &show) const;

    static QString noLinesMessage() { return QStringLiteral("Nenhum envio para este titular"); }

private:
    bool readWith(TermType type, const ItemKind &kind, const QString &matricula, const QString &empresa,
                  const QString &state, const QVariantMap &stateBinds, const QString &orderBy, LoanTermContent *out,
                  QString *error) const;
    QSqlDatabase m_db;
};

} // namespace tav::loans
