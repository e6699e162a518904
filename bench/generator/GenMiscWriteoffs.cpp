// The values are generated here, never taken from outside: rows go in as literal
// multi-row INSERTs, a transaction per batch.
#include "bench/generator/GenMiscWriteoffs.h"

#include "data/Db.h"

#include "bench/generator/GenSql.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <random>

namespace tav::bench {

using namespace gen;

// Fills `baixainsumos`, then `consumidos`, between one START TRANSACTION and one COMMIT or
// ROLLBACK. It needs at least one employee, item, supplier and location, and returns false before
// writing if any of these lists is empty.
bool generateMiscWriteoffs(QSqlDatabase db, const GeneratorOptions &o, QString *error)
{
    // The engine is local, so the draws made here do not shift the random stream of any other
    // generator.
    std::mt19937_64 rng(o.seed ^ 0x62616978ULL);
    auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // All dates count back from this day; without a valid one in the options, the rows depend on
    // the day of the run.
    const QDate today = o.today.isValid() ? o.today : QDate::currentDate();
    // The lists are sorted because pick() chooses by index: in another row order the same draws
    // would name other codes.
    const QStringList emps = column(db, QStringLiteral("SELECT Matricula FROM empregados ORDER BY Matricula"));
    const QStringList items = column(db, QStringLiteral("SELECT Codigo FROM insumos ORDER BY Codigo"));
    const QStringList sups = column(db, QStringLiteral("SELECT Codigo FROM fornecedores ORDER BY Codigo"));
    const QStringList locs = column(db, QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao"));
    const QStringList motivos = column(db, QStringLiteral("SELECT Motivo FROM motivos ORDER BY Motivo"));
    if (emps.isEmpty() || items.isEmpty() || sups.isEmpty() || locs.isEmpty()) {
        if (error)
            *error = QStringLiteral("misc write-offs: the main data is missing");
        return false;
    }
    // range() includes both ends, hence size - 1. An empty list would ask for 0 to -1, so
    // `motivos`, the one list not checked above, is tested before it is picked from.
    auto pick = [&](const QStringList &l) { return l[range(0, int(l.size()) - 1)]; };
    // The floor of 20 keeps tiny scales from leaving the table nearly empty: 0.0001 rounds to 6
    // rows and is raised to 20.
    const int nBaixas = std::max(20, int(std::lround(60000 * o.scale)));
    const int nConsumidos = std::max(20, int(std::lround(40000 * o.scale)));

    QSqlQuery(db).exec(QStringLiteral("START TRANSACTION"));
    Batch b(db, QStringLiteral("INSERT INTO baixainsumos (Matricula, Codigo, Patrimonio, Data, Contrato, Quantidade, Motivo, "
                               "Fornecedor, NFRemessa, DataBaixa, DocumentoCompra, Local, Valor) VALUES "));
    for (int i = 0; i < nBaixas; ++i) {
        // Decides employee, delivery date and contract together: a row not held has NULL in all
        // three. A held one was delivered 30 to 900 days before its write-off.
        const bool held = range(0, 9) < 7; // most write-offs come from employees' hands
        const QDate baixa = today.addDays(-range(0, 1500));
        const QString nf = QString::number(range(1000, 99999));
        // The values must follow the INSERT's column order. Amounts are drawn in hundredths, so
        // 123456 becomes 1234.56.
        b.add({held ? S(pick(emps)) : QStringLiteral("NULL"), S(pick(items)), S(QString()),
               held ? D(baixa.addDays(-range(30, 900))) : QStringLiteral("NULL"),
               held ? S(QStringLiteral("CT-%1").arg(1001 + range(0, 19))) : QStringLiteral("NULL"),
               QString::number(range(1, 5)), motivos.isEmpty() ? S(QStringLiteral("Obsoleto")) : S(pick(motivos)),
               S(pick(sups)), S(nf), D(baixa), S(QStringLiteral("DOC-%1").arg(range(1, 5000))), S(pick(locs)),
               QString::number(range(500, 500000) / 100.0, 'f', 2)});
    }
    Batch c(db, QStringLiteral("INSERT INTO consumidos (Codigo, Matricula, Quantidade, DataBaixa, Tipo, Patrimonio, Hora, "
                               "PResponsa, Local, Valor) VALUES "));
    for (int i = 0; i < nConsumidos; ++i) {
        const QTime t(range(7, 17), range(0, 59), range(0, 59));
        c.add({S(pick(items)), range(0, 9) < 8 ? S(pick(emps)) : QStringLiteral("NULL"), QString::number(range(1, 10)),
               D(today.addDays(-range(0, 1500))), S(QStringLiteral("I")), S(QString()),
               S(t.toString(QStringLiteral("HH:mm:ss"))), S(QStringLiteral("Administrador")), S(pick(locs)),
               QString::number(range(100, 20000) / 100.0, 'f', 2)});
    }
    // If the first flush fails the second is not tried, and the rollback covers both tables.
    const bool ok = b.flush() && c.flush();
    QSqlQuery(db).exec(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (!ok && error)
        *error = QStringLiteral("misc write-offs: ") + b.error() + c.error();
    return ok;
}

} // namespace tav::bench
