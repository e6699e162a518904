/*
 * Walks the alert table once and turns ticked alerts into consumidos rows, deleting the custody
 * rows they came from. Each custody row gets a transaction of its own, so a failure costs one item
 * and the walk goes on. Alerts that were written leave the table, the others stay, and problems
 * are gathered in the result for the caller to show.
 */
#include "shell/alerts/AlertWriteOff.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/module/Calculated.h"

#include <QSet>
#include <QVariant>

namespace tav::alerts {

WriteOffResult Devolve(QSqlDatabase db, AlertTable &table, const QString &usuario, const QDateTime &now)
{
    WriteOffResult result;
    QSet<QString> done; // kind + counter of custody rows handled in this run
    int row = 0;
    while (row < table.size()) {
        // A copy, because removeAt() shifts the storage that at() refers to.
        const Alert a = table.at(row);
        const ItemKind *kind = itemkind::fromLetter(QString(QLatin1Char(a.tipo)));
        // Without a positive counter and a known kind there is no custody row to look up, so such
        // an alert is passed over even when ticked.
        if (!a.devolve || !table.canTick(a) || a.contador <= 0 || !kind) {
            ++row;
            continue;
        }
        // The kind is part of the key because counters belong to separate tables: 'E' with 15
        // gives E15 and 'F' with 15 gives F15.
        const QString key = QString(QLatin1Char(a.tipo)) + QString::number(a.contador);
        if (done.contains(key)) {
            ++row; // the custody row went with an earlier alert
            continue;
        }
        // Noted before the attempt, so a custody row that fails or is gone is tried and reported
        // once, even if several alerts point to it.
        done.insert(key);
        // Table and counter names come from the fixed kind description.
        const QString lockSql = QStringLiteral("SELECT Quantidade, Local, Matricula, Codigo, Patrimonio FROM %1 "
                                               "WHERE %2 = :c FOR UPDATE").arg(kind->custodyTable, kind->custodyCounter);
        const QString deleteSql = QStringLiteral("DELETE FROM %1 WHERE %2 = :c").arg(kind->custodyTable, kind->custodyCounter);
        bool gone = false;
        QString err;
        const QString observacao = table.observacao(a);
        const bool ok = db::inTransaction(db, [&](QSqlError *e) {
            // FOR UPDATE holds the row until the transaction ends, so no other workstation can
            // change or return it between this read and the delete.
            db::Query lock(db);
            if (!lock.run(lockSql, {{QStringLiteral("c"), a.contador}})) {
                *e = lock.lastError();
                return false;
            }
            if (!lock.next()) {
                // No error is set; the flag lets the code after the transaction tell a row already
                // returned from a database failure.
                gone = true;
                return false;
            }
            // The positions follow the SELECT list. These values come from the locked row, as the
            // alert may be older than the last change to it.
            const QVariant quantidade = lock.value(0);
            const QVariant local = lock.value(1);
            const QString matricula = lock.value(2).toString();
            const QString codigo = lock.value(3).toString();
            const QVariant patrimonio = lock.value(4);
            const double valor = dm::calc::ultimoValor(db, a.tipo, codigo, e);
            // A failed lookup of the value shows in e, so it is checked before anything is
            // written.
            if (e->isValid())
                return false;
            db::Query ins(db);
            if (!ins.run(QStringLiteral(
                    "INSERT INTO consumidos (Codigo, Matricula, Quantidade, Tipo, DataBaixa, Hora,"
                    " Valor, Patrimonio, Observacao, PResponsa, Local)"
                    " VALUES (:codigo, :matricula, :quantidade, :tipo, :data, :hora, :valor,"
                    " :patrimonio, :obs, :responsa, :local)"),
                    {{QStringLiteral("codigo"), codigo},
                     {QStringLiteral("matricula"), matricula},
                     {QStringLiteral("quantidade"), quantidade},
                     {QStringLiteral("tipo"), QString(QLatin1Char(a.tipo))},
                     {QStringLiteral("data"), now.date()},
                     {QStringLiteral("hora"), now.time()},
                     {QStringLiteral("valor"), valor},
                     {QStringLiteral("patrimonio"), patrimonio},
                     {QStringLiteral("obs"), observacao},
                     {QStringLiteral("responsa"), usuario.left(20)},
                     {QStringLiteral("local"), local}})) {
                *e = ins.lastError();
                return false;
            }
            db::Query del(db);
            if (!del.run(deleteSql, {{QStringLiteral("c"), a.contador}})) {
                *e = del.lastError();
                return false;
            }
            return true;
        }, &err);
        if (ok) {
            ++result.written;
            // The next alert moves into this row, so row is not advanced. With rows 0 to 2,
            // removing row 1 puts the former row 2 at 1, where the loop reads it next.
            table.removeAt(row);
            continue;
        }
        if (gone)
            result.alreadyGone << table.text(a, &Alert::codigo) + QStringLiteral(" - ")
                    + table.text(a, &Alert::matricula);
        else
            result.errors << err;
        ++row;
    }
    return result;
}

} // namespace tav::alerts
