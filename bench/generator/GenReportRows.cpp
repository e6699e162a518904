// What the stock reports and the console read besides custody, at scale 1.0:
// - 10,000 extra entries per kind (retornoferramenta, retornoepi, retornoinsumo);
// - 2,000 warehouse transfers of five lines each (regtransfere, transferencia), the
//   counter NumeroTransfere put past them;
// - 20,000 consumed rows of each kind (consumidos), half with the delivery's term
//   number and half without, taken from history rows;
// - twelve managements in the employees' Turma (also in gerencia) and twenty
//   supervisors in their Supervisores (also in super).
// A random stream of its own, after everything else, so the other tables (and the
// figures measured on them) stay what they were. Values are generated here, never
// taken from outside: rows go in as literal multi-row INSERTs.
#include "bench/generator/GenReportRows.h"

#include "bench/generator/GenSql.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <random>

namespace tav::bench {
namespace {

using namespace gen;

QString N(double v, int decimals = 0) { return QString::number(v, 'f', decimals); }

} // namespace

bool generateReportRows(QSqlDatabase db, const GeneratorOptions &o, QString *error)
{
    std::mt19937_64 rng(o.seed ^ 0x72656c61746fULL);
    auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto scaled = [&](double base, int min) { return std::max(min, int(std::lround(base * o.scale))); };
    const QDate today = o.today.isValid() ? o.today : QDate::currentDate();
    auto fail = [&](const QString &what) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        if (error)
            *error = QStringLiteral("report rows: ") + what;
        return false;
    };

    const QStringList kinds{QStringLiteral("F"), QStringLiteral("E"), QStringLiteral("I")};
    QStringList codes[3];
    const char *catalogues[] = {"itens", "epi", "insumos"};
    for (int k = 0; k < 3; ++k)
        codes[k] = column(db, QStringLiteral("SELECT Codigo FROM %1 ORDER BY Codigo").arg(QLatin1String(catalogues[k])));
    const QStringList locs = column(db, QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao"));
    const QStringList sups = column(db, QStringLiteral("SELECT Codigo FROM fornecedores ORDER BY Codigo"));
    if (codes[0].isEmpty() || codes[1].isEmpty() || codes[2].isEmpty() || locs.isEmpty() || sups.isEmpty())
        return fail(QStringLiteral("the main data is missing"));
    auto pick = [&](const QStringList &l) { return l[range(0, int(l.size()) - 1)]; };

    QSqlQuery(db).exec(QStringLiteral("START TRANSACTION"));

    // Extra entries: stock that came back without a purchase, over the last five years.
    const int nExtra = scaled(10000, 20);
    const QString extraHead = QStringLiteral("INSERT INTO %1 (Data, Codigo, Quantidade, Descricao, Local%2) VALUES ");
    Batch extraF(db, extraHead.arg(QStringLiteral("retornoferramenta"), QString()));
    Batch extraE(db, extraHead.arg(QStringLiteral("retornoepi"), QStringLiteral(", CA, dataca, fabricante")));
    Batch extraI(db, extraHead.arg(QStringLiteral("retornoinsumo"), QString()));
    Batch *extra[] = {&extraF, &extraE, &extraI};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < nExtra; ++i) {
            const QString c = pick(codes[k]);
            QStringList v{D(today.addDays(-range(0, 1800))), S(c), N(range(1, 20)), S(QStringLiteral("Entrada extra")),
                          S(pick(locs))};
            if (k == 1) // the EPI's own CA, as the generator's deliveries carry it
                v << S(QString::number(10000 + c.mid(1).toInt())) << D(today.addDays(700)) << S(QStringLiteral("Fabricante A"));
            extra[k]->add(v);
        }
    for (Batch *b : extra)
        if (!b->flush())
            return fail(b->error());

    // Warehouse transfers: a header and five lines of mixed kinds each.
    const int nTransfers = scaled(2000, 4);
    Batch head(db, QStringLiteral("INSERT INTO regtransfere (Numero, Data, Destinatario, Observacao, Endereco, NFOrigem, "
                                  "Fornecedor) VALUES "));
    Batch lines(db, QStringLiteral("INSERT INTO transferencia (Numero, Codigo, Tipo, Qtdade, Observacao, NFOrigem, "
                                   "Fornecedor, Local) VALUES "));
    for (int n = 1; n <= nTransfers; ++n) {
        const QString nf = QString::number(700000 + n), forn = pick(sups);
        head.add({N(n), D(today.addDays(-range(0, 1800))), S(QStringLiteral("Obra %1").arg(range(1, 40))),
                  S(QString()), S(QStringLiteral("Rodovia %1, km %2").arg(range(1, 400)).arg(range(1, 90))), S(nf), S(forn)});
        for (int l = 0; l < 5; ++l) {
            const int k = range(0, 2);
            lines.add({N(n), S(pick(codes[k])), S(kinds[k]), N(range(1, 30)), S(QString()), S(nf), S(forn), S(pick(locs))});
        }
    }
    if (!head.flush() || !lines.flush())
        return fail(head.error() + lines.error());

    QSqlQuery q(db);
    const QStringList sql = {
        QStringLiteral("UPDATE numeros SET NumeroTransfere = GREATEST(COALESCE(NumeroTransfere, 0), %1)").arg(nTransfers),
        // Managements and supervisors, spread over the employees by their number.
        QStringLiteral("INSERT IGNORE INTO gerencia (Gerente) SELECT CONCAT('Gerência ', LPAD(seq, 2, '0')) FROM seq_1_to_12"),
        QStringLiteral("INSERT IGNORE INTO super (Supervisores) SELECT CONCAT('Supervisor ', LPAD(seq, 2, '0')) FROM seq_1_to_20"),
        QStringLiteral("UPDATE empregados e JOIN (SELECT Matricula, ROW_NUMBER() OVER (ORDER BY Matricula) AS n FROM empregados) r "
                       "ON r.Matricula = e.Matricula SET e.Turma = CONCAT('Gerência ', LPAD(1 + MOD(r.n, 12), 2, '0')), "
                       "e.Supervisores = CONCAT('Supervisor ', LPAD(1 + MOD(r.n * 7, 20), 2, '0'))"),
    };
    for (const QString &s : sql)
        if (!q.exec(s))
            return fail(q.lastError().text());

    // Consumed rows from delivered lines of each kind, a spread of them by Contador;
    // every other one keeps its delivery's term number.
    const int nConsumed = scaled(20000, 10);
    for (const QString &k : kinds) {
        if (!q.exec(QStringLiteral(
                "INSERT INTO consumidos (Codigo, Matricula, Quantidade, DataBaixa, Tipo, Patrimonio, Hora, numerotermo, "
                "PResponsa, Local, Valor) "
                "SELECT h.Codigo, h.Matricula, 1 + MOD(h.Contador, 3), LEAST(%3, DATE_ADD(h.Data, INTERVAL 1 + MOD(h.Contador, 150) DAY)), "
                "h.Tipo, '', h.Hora, IF(MOD(h.Contador, 2) = 0, h.NumeroTermo, NULL), 'Administrador', h.Local, "
                "ROUND(1 + MOD(h.Contador, 4999) / 100, 2) FROM historicoenvios h WHERE h.Tipo = %1 "
                "ORDER BY MOD(h.Contador * 7919, 100003), h.Contador LIMIT %2")
                        .arg(S(k))
                        .arg(nConsumed)
                        .arg(D(today))))
            return fail(q.lastError().text());
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return fail(q.lastError().text());
    return true;
}

} // namespace tav::bench
