#pragma once
// Kit delivery: every row of a kit of one kind handed to one employee at once, each
// row delivered whole when its location holds the need, or owed whole otherwise.
//
// "Entregar" is one transaction in the program's lock order: the locations and the
// employee in share mode, the catalogue rows for update in code order, then per row
// the stock checked and taken at its location (short: owed), each chosen unit
// claimed, and the pending row written, or the employee's owed row of the item
// (one per employee and item) increased. The refusal log lines follow the commit;
// a database error rolls everything back.
#include "data/ItemKind.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <functional>
#include <optional>

namespace tav::deliveries {

struct KitListRow {
    QString codigo, nome;      // for an EPI group row: the group code, no name
    double quantidade = 0;     // kit quantity x number of kits
    bool spatrimonio = false;  // the item has numbered units ("E/P")
    QString patrimonio;        // the chosen unit
    bool grupo = false;
};

struct KitRequest {
    QString kit;
    QString qtdKit = QStringLiteral("1"); // as typed
    QString matricula;
    QString local;             // the location box
    bool localPadrao = false;  // each item from its catalogue's Localizacao
    QDate data;
    QTime hora;                // invalid: unreadable
    QString motivo, recibo, contrato, usuario;
    QDate dtDevolver;
    bool sopatri = false;      // Parametros.sopatri "S"
    QVector<KitListRow> lista; // the kit list as shown (serials chosen)
};

struct KitResult {
    enum Status { Done, Refused, Failed };
    Status status = Failed;
    QString message;           // the refusal, the error or the final message
    int delivered = 0, owed = 0, skipped = 0;
    bool ok() const { return status == Done; }
};

class KitDelivery {
public:
    // The refusal log (date, time text, employee number, name, code, item name, quantity).
    using Logger = std::function<void(const QDate &, const QString &, const QString &, const QString &, const QString &,
                                      const QString &, double)>;

    KitDelivery(QSqlDatabase db, const ItemKind &kind);
    void setLogger(Logger logger) { m_logger = std::move(logger); }
    // The clock of the log lines (today, now).
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    const ItemKind &kind() const { return *m_kind; }
    QStringList kits() const;
    QStringList motivos() const;
    QStringList contratos() const;
    QStringList locais() const;

    // CarregaKit: the kit's rows of the kind by name, each numbered item with its
    // first free unit (one status computation for the whole kit). *ok false on an error.
    QVector<KitListRow> carregaKit(const QString &kit, int kits, bool *ok = nullptr) const;
    // ListaPatrimoniosLivres: the free units of the item at the location (no
    // decommissioned test).
    QStringList patrimoniosLivres(const QString &codigo, const QString &local) const;
    // The search of the serial panel: empty when found and free, else the message.
    QString procuraPatrimonio(const QString &codigo, const QString &patrimonio) const;
    // Whether the employee has owed rows of the kind (a failing query: no).
    bool temPendencias(const QString &matricula) const;
    QString pendenciasAviso() const;

    // The checks of "Entregar" before the question, each message box in turn; empty
    // when they pass. *kits gets the number of kits.
    QStringList verifica(const KitRequest &r, int *kits = nullptr) const;
    // The delivery (after "Sim").
    KitResult entrega(const KitRequest &r);

    static QString confirmacao(const ItemKind &kind);

private:
    QSqlDatabase m_db;
    const ItemKind *m_kind;
    Logger m_logger;
    std::function<QDateTime()> m_now;
};

} // namespace tav::deliveries
