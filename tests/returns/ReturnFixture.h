/*
 * Seeds the database the return tests run on and reads it back. A test sets tdb to an open
 * TestDatabase, calls reset() to empty the tables and insert employees, locations and catalogue
 * items, then calls hold() for the custody rows it needs. Table and column names come from
 * ItemKind and ItemKindReturn, so the same calls serve each kind. The query helpers then show what
 * a return left in custody, catalogue, stock and pending rows. The fixture does not own tdb, which
 * must stay valid while it is used.
 */
#pragma once
// A small store for the return tests: two employees, per kind a returnable item
// and a consumable one, one registered location, custody rows made on demand.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/ItemKindReturn.h"
#include "platform/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QString>
#include <QTest>
#include <QVariant>

namespace tav::test {

inline const QString kReturnable = QStringLiteral("00000001");
inline const QString kConsumable = QStringLiteral("00000002");
inline const QString kDeposito = QStringLiteral("Depósito");
inline const QString kEmp = QStringLiteral("00000010");
inline const QString kEmp2 = QStringLiteral("00000020");
// Both test classes build their FixedClock from this date, and some expected texts and SQL
// conditions spell it out as '2026-12-19' or 19/12/2026, so they must change with it.
inline const QDate kToday(2026, 12, 19);

struct ReturnFixture {
    TestDatabase *tdb;

    bool reset() const
    {
        QStringList tables = {QStringLiteral("empregados"), QStringLiteral("localizacao"), QStringLiteral("irrecuperavel"),
                              QStringLiteral("consumidos"), QStringLiteral("vales"), QStringLiteral("epidep"),
                              QStringLiteral("ferramentasdep")};
        for (const ItemKind *k : itemkind::all()) {
            const ItemKindReturn &r = itemkind::returns(*k);
            tables << k->catalogue << k->stockTable << k->custodyTable << r.pendingTable;
        }
        if (!tdb->truncate(tables))
            return false;
        bool ok = tdb->exec(QStringLiteral(
                      "INSERT INTO empregados (Matricula, Nome, Setor, Supervisores, Empresa) VALUES "
                      "('%1', 'Maria Souza', 'Caldeiraria', 'João Lima', 'E'), ('%2', 'José Silva', 'Elétrica', 'Ana', 'E')")
                                      .arg(kEmp, kEmp2))
            && tdb->exec(QStringLiteral("INSERT INTO localizacao VALUES ('%1'), ('Pátio')").arg(kDeposito));
        for (const ItemKind *k : itemkind::all()) {
            // The && keeps ok false after a failed insert and skips the ones that follow. Both
            // items start with 10 in the catalogue while the stock table stays empty, so after a
            // return of 4 the total reads 14 but the location reads 4.
            ok = ok
                && tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Nome, Unidade, Quantidade, Consumivel, Localizacao, "
                                            "UnitBase, %2) VALUES ('%3', 'Furadeira', 'UN', 10, 'N', 'Pátio', 10.5, 30), "
                                            "('%4', 'Luva', 'PAR', 10, 'S', 'Pátio', 2, 15)")
                                 .arg(k->catalogue, k->lifeColumn, kReturnable, kConsumable));
        }
        return ok;
    }

    // A custody row of `matricula`; returns its counter.
    int hold(const ItemKind &k, const QString &codigo, double q, const QDate &data = kToday,
             const QString &matricula = kEmp, const QString &local = kDeposito,
             const QString &patrimonio = QString()) const
    {
        const ItemKindReturn &r = itemkind::returns(k);
        QString cols = QStringLiteral("Matricula, Codigo, Data, Hora, Quantidade, Patrimonio, Contrato, Recibo, Motivo, "
                                      "Setor, Local, valordia, %1").arg(r.custodyTerm);
        QString vals = QStringLiteral(":m, :c, :d, '08:30:00', :q, :p, 'C-1', 'R-7', 'ENTREGA', 'Caldeiraria', :l, 2.5, 77");
        // Optional columns go onto both lists in the same step, which keeps names and values
        // aligned. Each row gets term 77; a test that wants a row outside a term updates TermoI
        // afterwards.
        if (r.custodyHasCA) {
            cols += QStringLiteral(", CA, DtVenceCA");
            vals += QStringLiteral(", '12345', '2027-06-30'");
        }
        if (r.custodyNeedsTerm) {
            cols += QStringLiteral(", TermoI");
            vals += QStringLiteral(", 'S'");
        }
        db::Query q2(tdb->db());
        if (!q2.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(k.custodyTable, cols, vals),
                    {{"m", matricula}, {"c", codigo}, {"d", data}, {"q", q}, {"p", patrimonio}, {"l", local}})) {
            qWarning() << q2.lastError().text();
            // Zero stands for a failed insert, so a caller can check the counter before using it.
            return 0;
        }
        return q2.lastInsertId().toInt();
    }

    QVariant custodyQty(const ItemKind &k, int contador) const
    {
        db::Query q(tdb->db());
        q.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE %2 = :k").arg(k.custodyTable, k.custodyCounter),
              {{"k", contador}});
        // A missing row gives an invalid QVariant, which differs from a row holding 0, so a test
        // can tell a deleted custody row from an emptied one.
        return q.next() ? q.value(0) : QVariant();
    }
    double total(const ItemKind &k, const QString &codigo) const
    {
        return tdb->scalar(QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = '%2'").arg(k.catalogue, codigo)).toDouble();
    }
    QVariant stockAt(const ItemKind &k, const QString &codigo, const QString &local) const
    {
        db::Query q(tdb->db());
        q.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :c AND Local = :l").arg(k.stockTable),
              {{"c", codigo}, {"l", local}});
        return q.next() ? q.value(0) : QVariant();
    }
    qint64 pending(const ItemKind &k, const QString &where = QString()) const
    {
        return tdb->count(itemkind::returns(k).pendingTable, where);
    }
};

} // namespace tav::test
