#pragma once
// Delivery of one tool or EPI, the same quantity each, to every active member of a
// foreman's crew. One transaction: the crew read once (each member in share mode),
// the whole need (members x quantity) checked and taken at the location under the
// stock lock, then each member's pending row written, or the quantity added to the
// member's pending row of the same key. All or nothing. A refusal for want of stock
// is logged after the rollback.
#include "data/ItemKind.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <functional>
#include <optional>

namespace tav::deliveries {

struct CrewMember {
    QString matricula, nome, supervisores, turma, contrato, setor;
};

struct CrewRequest {
    const ItemKind *kind = nullptr; // tools or EPIs
    QString encarregado, codigo, local, motivo, recibo;
    double qtd = 0;          // per member
    QDate data;              // null or invalid: refused
    QTime hora;
    QDate dtDevolver;
    std::optional<int> vidaUtil;
    std::optional<QString> ca; // EPIs
};

struct CrewResult {
    enum Status { Recorded, Refused, Failed };
    Status status = Failed;
    QString message;   // success, refusal or error text
    int written = 0;   // new pending rows
    int merged = 0;    // members whose pending row got the quantity added
    double need = 0;
    bool ok() const { return status == Recorded; }
};

struct CrewItem {
    bool found = false;
    QString nome, ca;
    std::optional<int> vidaUtil;
};

class CrewDelivery {
public:
    // The refusal log: date, time text, employee number, name, code, item name, quantity.
    using Logger = std::function<void(const QDate &, const QString &, const QString &, const QString &, const QString &,
                                      const QString &, double)>;

    explicit CrewDelivery(QSqlDatabase db);
    void setLogger(Logger logger) { m_logger = std::move(logger); }

    QStringList encarregados() const;
    // The foreman's active crew (no dismissal date), by employee number.
    QVector<CrewMember> equipe(const QString &encarregado, bool *ok = nullptr) const;
    // Verifica: active members x qtd; 0 when qtd is not whole or the count fails.
    double necessaria(const QString &encarregado, double qtd) const;

    CrewItem item(const ItemKind &kind, const QString &codigo) const;
    // The EPI's accepted CAs (purchases with a CA, none of `semca`).
    QStringList cas(const QString &codigo) const;
    QStringList motivos() const;
    // Every storage location, by name.
    QStringList locais() const;
    // "Estoque": the location's quantity "/" the total, three decimals each.
    QString estoqueTexto(const ItemKind &kind, const QString &codigo, const QString &local) const;

    CrewResult entrega(const CrewRequest &request);

    static QString semSaldoMessage(const ItemKind &kind);

private:
    QSqlDatabase m_db;
    Logger m_logger;
};

} // namespace tav::deliveries
