#pragma once
// The return tests' small store, plus the tables an exchange and a reversal of
// untermed deliveries write: pending deliveries, returns to stock, numbered units.
#include "data/ItemKindReturn.h"
#include "tests/returns/ReturnFixture.h"

namespace tav::test {

struct ExchangeFixture : ReturnFixture {
    bool reset() const
    {
        if (!ReturnFixture::reset())
            return false;
        QStringList more = {QStringLiteral("indiepi"), QStringLiteral("indifer"), QStringLiteral("indiidi")};
        for (const ItemKind *k : itemkind::all()) {
            const ItemKindReturn &r = itemkind::returns(*k);
            more << r.pendingDeliveryTable << r.returnToStockTable;
        }
        more.removeDuplicates();
        bool ok = true;
        for (const QString &t : more)
            ok = tdb->exec(QStringLiteral("DELETE FROM ") + t) && ok;
        return ok
            && tdb->exec(QStringLiteral("UPDATE epi SET CA = '99999', Validade = '2028-01-31'"));
    }
    // A pending delivery (awaiting its custody term); returns its counter.
    int pendingDelivery(const ItemKind &k, const QString &codigo, double q, const QString &local = kDeposito,
                        const QString &matricula = kEmp) const
    {
        const ItemKindDelivery &d = itemkind::delivery(k);
        db::Query ins(tdb->db());
        if (!ins.run(QStringLiteral("INSERT INTO %1 (Matricula, Codigo, %2, Hora, Quantidade, Local, Motivo, Patrimonio) "
                                    "VALUES (:m, :c, :d, '09:00:00', :q, :l, 'ENTREGA', '')")
                         .arg(d.pendingTable, d.pendingDate),
                     {{"m", matricula}, {"c", codigo}, {"d", kToday}, {"q", q}, {"l", local}})) {
            qWarning() << ins.lastError().text();
            return 0;
        }
        return ins.lastInsertId().toInt();
    }
    qint64 deliveries(const ItemKind &k, const QString &where = QString()) const
    {
        const ItemKindDelivery &d = itemkind::delivery(k);
        QString w = where;
        if (d.pendingHasTerm) // the custody rows share the table: only those without a term
            w = QStringLiteral("(NumeroTermo IS NULL OR NumeroTermo = 0)") + (w.isEmpty() ? QString() : QStringLiteral(" AND ") + w);
        return tdb->count(d.pendingTable, w);
    }
};

} // namespace tav::test
