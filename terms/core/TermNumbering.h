#pragma once
// The only way a term number is taken. Each number comes from its counter of the
// parameter row through counters::take, committed on its own before anything is
// printed, and never given back. A number whose header already stands in the kind's
// register (a counter set back by hand) is refused, so no term is written over another.
#include "terms/core/TermKind.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

namespace tav::terms {

enum class TermType { Responsibility, Return }; // register Tipo "R" / "D"

struct TakenNumber {
    bool ok = false;
    int numero = 0;        // taken (also when refused because the header exists: it is spent)
    bool headerExists = false;
    QString error;         // for the user when !ok
};

class TermNumbering {
public:
    explicit TermNumbering(QSqlDatabase db) : m_db(db) {}

    // The counter of a kind and type: NumeroResp (EPIs, tools), NumeroTermoEntIns (misc),
    // NumeroDevol and NumeroTermoDevIns for return terms.
    static QString counterOf(const TermKind &kind, TermType type);
    static QString registerType(TermType type); // "R" / "D"

    // Takes the next number. Refused (nothing taken) while a transaction is open on the
    // connection: the number must be committed before the document prints.
    TakenNumber take(const TermKind &kind, TermType type = TermType::Responsibility);

    // Whether the kind's register already holds a header of that type and number.
    bool headerExists(const TermKind &kind, TermType type, int numero, bool *ok = nullptr);

    // Loan terms have one counter per type for every kind: NTEmprestimo and
    // NDEmprestimo. A number some loan already carries (NumResp, or NumDevol for a
    // return) is refused as an existing header is.
    static QString loanCounterOf(TermType type);
    TakenNumber takeLoan(TermType type);
    bool loanNumberUsed(TermType type, int numero, bool *ok = nullptr);

    // What the user reads when a number cannot be taken.
    static QString failureMessage() { return QStringLiteral("Tente imprimir novamente!"); }
    // A run's note of a number it took: a spent number joins `taken`; a refused one
    // gives the message the run stops on, and false.
    static bool noteTaken(const TakenNumber &n, QVector<int> *taken, QString *message);

private:
    TakenNumber takeChecked(const QString &counter, const std::function<bool(int, bool *)> &used);
    QSqlDatabase m_db;
};

} // namespace tav::terms
