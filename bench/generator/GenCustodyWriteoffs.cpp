// What the irrecoverable listing and rankings must tell apart on a large database:
// - the vouchers charged for employees' write-offs: two instalments ("Vale",
//   NParcela 1 and 2) for one write-off in three, a single voucher (NParcela 0) for
//   one in six, on the write-off's employee, kind, item, date and time;
// - loans' write-offs under numbers employees also have: closed quantity loans
//   copied under an employee's number, marked irrecoverable, each with its
//   `irrecuperavel` row (the loan's entity in `Unidade`, dated on its return).
// Made from the rows already generated, by statements of fixed text; the rows of the
// other tables stay what they were.
#include "bench/generator/GenCustodyWriteoffs.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tav::bench {
namespace {

void run(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error(("prepare failed: " + q.lastError().text()).toStdString());
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        throw std::runtime_error(("statement failed: " + q.lastError().text()).toStdString());
}

int scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error(("statement failed: " + q.lastError().text()).toStdString());
    return q.value(0).toInt();
}

} // namespace

void addCustodyWriteoffData(QSqlDatabase db, double scale, int employees)
{
    run(db, QStringLiteral("START TRANSACTION"));
    run(db, QStringLiteral(
                "INSERT INTO vales (Matricula, Data, Hora, Tipo, Item, Patrimonio, Vale, ValorVale, NumeroDevol, NParcela, "
                "DtVencto, TipoVV) SELECT i.Matricula, i.Data, i.Hora, i.Tipo, i.Codigo, i.Patrimonio, 1, 20 + MOD(i.Numero, 40), 0, "
                "p.n, DATE_ADD(i.Data, INTERVAL p.n MONTH), 'Vale' FROM irrecuperavel i "
                "JOIN (SELECT 1 AS n UNION ALL SELECT 2) p WHERE MOD(i.Numero, 3) = 0"));
    run(db, QStringLiteral(
                "INSERT INTO vales (Matricula, Data, Hora, Tipo, Item, Patrimonio, Vale, ValorVale, NumeroDevol, NParcela, "
                "DtVencto, TipoVV) SELECT i.Matricula, i.Data, i.Hora, i.Tipo, i.Codigo, i.Patrimonio, 1, 35 + MOD(i.Numero, 25), 0, "
                "0, DATE_ADD(i.Data, INTERVAL 30 DAY), 'Vale' FROM irrecuperavel i WHERE MOD(i.Numero, 6) = 1"));
    const int before = scalar(db, QStringLiteral("SELECT COALESCE(MAX(Numero), 0) FROM emprestimos"));
    run(db,
        QStringLiteral("INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, NumResp, DataDevol, "
                       "NumDevol, Irrecuperavel, Motivodevol, Hora, HoraD) SELECT LPAD(1 + MOD(e.Numero * 7, :emp), 8, '0'), "
                       "e.Empresa, e.Codigo, e.Tipo, 1, e.DataEntrega, e.NumResp, e.DataDevol, e.NumDevol, 'S', 'Quebrado', "
                       "e.Hora, e.HoraD FROM emprestimos e WHERE e.DataDevol IS NOT NULL AND COALESCE(e.Patrimonio, '') = '' "
                       "AND e.Empresa IS NOT NULL ORDER BY e.Numero LIMIT :n"),
        {{QStringLiteral("emp"), std::max(1, employees)}, {QStringLiteral("n"), std::max(10, int(std::lround(500 * scale)))}});
    run(db,
        QStringLiteral("INSERT INTO irrecuperavel (Codigo, Data, Matricula, Quantidade, Defeito, Unidade, DataBaixa, Tipo, Hora, "
                       "Motivo) SELECT Codigo, DataDevol, Matricula, Quantidade, 'Empréstimo devolvido irrecuperável', Empresa, "
                       "DataDevol, Tipo, HoraD, 'Quebrado' FROM emprestimos WHERE Numero > :antes"),
        {{QStringLiteral("antes"), before}});
    run(db, QStringLiteral("COMMIT"));
}

} // namespace tav::bench
