/*
 * Gives the voucher tests a known starting point in the database. reset() empties the tables and
 * inserts the fixed employees, items, asset unit and company; add() then inserts one voucher from
 * a seed whose defaults suit most fields, and column() reads a stored value back past the code
 * under test. The tests must set the database pointer before the first call and run reset() before
 * each case.
 */
#pragma once
// A small store for the voucher tests: two employees, an EPI with a numbered unit,
// a tool and a misc item, one company with its discount term, vouchers on demand.
#include "data/Db.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace tav::test {

// A fixed today, so that overdue and due-today cases do not move with the calendar. Tests also
// hand it to the clock and the filters.
inline const QDate kHoje(2026, 12, 19);
inline const QString kEmpA = QStringLiteral("00000001");
inline const QString kEmpB = QStringLiteral("00000002");
inline const QString kEpi = QStringLiteral("20000001");
inline const QString kTool = QStringLiteral("10000001");
inline const QString kMisc = QStringLiteral("30000001");

// Meant for designated initializers: a test names just the fields it cares about. C++ wants them
// in the order declared here, so moving a field breaks those calls.
struct VoucherSeed {
    int contador = 0; // 0: from the database
    QString matricula = kEmpA;
    QDate data = kHoje;
    QString tipo = QStringLiteral("E");
    QString item = kEpi;
    QString patrimonio;
    double valor = 10;
    // Left unset these are invalid dates, which add() stores as NULL: no due date, not printed,
    // not paid.
    QDate vencto, impresso, pagto;
    QString tipoVV = QStringLiteral("Vale");
    int parcela = 0;
    int termo = 0;
};

// Borrows the test database; the owner has to keep it alive while the fixture is used.
struct VoucherFixture {
    TestDatabase *tdb;

    // Stops at the first statement that fails and returns false, so the caller must check it. The
    // isorelato table is emptied but not refilled; a test that needs a header row inserts its own.
    bool reset() const
    {
        for (const char *t : {"vales", "empregados", "epi", "itens", "insumos", "indiepi", "empresa", "isorelato"})
            if (!tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))))
                return false;
        return tdb->exec(QStringLiteral("INSERT INTO empregados (Matricula, Nome, CPF, Empresa) VALUES "
                                        "('%1', 'Maria Souza', '111.222.333-44', 'TAVELMOR'), "
                                        "('%2', 'José Silva', '555.666.777-88', 'TAVELMOR')")
                             .arg(kEmpA, kEmpB))
            && tdb->exec(QStringLiteral("INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('%1', 'Capacete', 25)").arg(kEpi))
            && tdb->exec(QStringLiteral("INSERT INTO itens (Codigo, Nome, UnitBase) VALUES ('%1', 'Furadeira', 300)").arg(kTool))
            && tdb->exec(QStringLiteral("INSERT INTO insumos (Codigo, Nome, UnitBase) VALUES ('%1', 'Rádio', 120)").arg(kMisc))
            && tdb->exec(QStringLiteral("INSERT INTO indiepi (Codigo, Patrimonio, Descricao, Observa) VALUES "
                                        "('%1', 'E000001', 'Capacete branco nº 1', 'Casco riscado')")
                             .arg(kEpi))
            && tdb->exec(QStringLiteral("INSERT INTO empresa (Empresa, TermoDesconto, Cidade) VALUES "
                                        "('TAVELMOR', 'Autorizo o desconto em folha dos valores acima.', 'Recife')"));
    }

    // Returns the new voucher's Contador, or 0 when the insert fails, after logging the database
    // error.
    int add(const VoucherSeed &s) const
    {
        db::Query q(tdb->db());
        // An unset date is bound as a NULL of type date, so the column stays empty instead of
        // receiving an invalid value.
        const auto d = [](const QDate &x) { return x.isValid() ? QVariant(x) : QVariant(QMetaType(QMetaType::QDate)); };
        QVariantMap binds{{"m", s.matricula}, {"d", s.data}, {"t", s.tipo}, {"i", s.item}, {"p", s.patrimonio},
                          {"v", s.valor}, {"n", s.termo}, {"np", s.parcela}, {"dv", d(s.vencto)}, {"tv", s.tipoVV},
                          {"di", d(s.impresso)}, {"dp", d(s.pagto)}};
        // The column, its placeholder and its bound value appear together or not at all. With
        // contador 0 the database numbers the row, and lastInsertId() below fetches that number.
        if (s.contador)
            binds.insert(QStringLiteral("c"), s.contador);
        const bool ok = q.run(
            QStringLiteral("INSERT INTO vales (%1Matricula, Data, Hora, Tipo, Item, Patrimonio, Vale, ValorVale, NumeroDevol, "
                           "NParcela, DtVencto, TipoVV, dataimpresso, datapagto) VALUES (%2:m, :d, '08:30:00', :t, :i, :p, 1, "
                           ":v, :n, :np, :dv, :tv, :di, :dp)")
                .arg(s.contador ? QStringLiteral("Contador, ") : QString(), s.contador ? QStringLiteral(":c, ") : QString()),
            binds);
        if (!ok) {
            qWarning() << q.lastError().text();
            return 0;
        }
        return s.contador ? s.contador : q.lastInsertId().toInt();
    }

    // The column name goes into the SQL text because a placeholder can stand for a value but not
    // for a name.
    QVariant column(int contador, const QString &col) const
    {
        return tdb->scalar(QStringLiteral("SELECT %1 FROM vales WHERE Contador = %2").arg(col).arg(contador));
    }
};

} // namespace tav::test
