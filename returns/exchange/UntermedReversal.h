#pragma once
// Reversal of deliveries still waiting for their custody term (`ferramentas`,
// `aenviarepi`, `saidainsumos` without term number): each row goes back through the
// deliveries' back-to-stock routine, one transaction per row, which removes exactly
// that row by its counter together with its stock movement, leaves a row termed or
// taken back meanwhile alone, and keeps a row whose item is missing from its
// catalogue (the reason is reported).
#include "data/ItemKind.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

namespace tav::returns {

struct UntermedRow {
    int contador = 0;
    QString matricula;
    QDate data;
    QTime hora;
    QString codigo, patrimonio, nome, unidade, motivo, setor, local;
    double quantidade = 0;
    QVariant vidaUtil;
};

struct UntermedResult {
    bool ok = false;       // reversed: stock raised and the row removed
    bool gone = false;     // the row is no longer pending: nothing written
    bool failed = false;   // a database error
    QString message;       // for the clerk when not ok
};

struct UntermedRun {
    int reversed = 0;
    QStringList messages;  // rows kept, with their reasons
    bool failed = false;   // a database error stopped the run
    QString error;
};

class UntermedReversal {
public:
    explicit UntermedReversal(QSqlDatabase db) : m_db(std::move(db)) {}

    // The employee's pending rows of the kind, by item code; *ok false on a database error.
    QVector<UntermedRow> linhas(const ItemKind &kind, const QString &matricula, bool *ok = nullptr) const;
    // codigo names the row in the message of a row no longer pending (read when empty).
    UntermedResult estorna(const ItemKind &kind, int contador, const QString &codigo = QString());
    // Every row of the list, from the first; each its own reversal.
    UntermedRun estornaGeral(const ItemKind &kind, const QVector<int> &contadores);

    static QString pergunta(const QString &nome) { return QStringLiteral("Confirma o estorno de ") + nome + QStringLiteral(" ?"); }
    static QString perguntaGeral() { return QStringLiteral("Confirma o estorno?"); }
    static QString naoPendente(const QString &codigo);

private:
    QSqlDatabase m_db;
};

} // namespace tav::returns
