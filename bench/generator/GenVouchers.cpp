// Vouchers over the last two years: most raised by return terms ("Vale", with the
// term number), some sales of misc items split into instalments ("Venda"), a few
// typed by hand without a due date; about 60 % printed, 40 % paid. Drawn from a
// random stream of their own, so the rows of the other tables stay what they were.
// Values are generated here, never taken from outside: literal multi-row INSERTs.
#include "bench/generator/GenVouchers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace tav::bench {
namespace {

QString q(const QString &v) { return QLatin1Char('\'') + v + QLatin1Char('\''); } // our own texts: no quotes inside
QString d(const QDate &x) { return x.isValid() ? q(x.toString(Qt::ISODate)) : QStringLiteral("NULL"); }

} // namespace

void generateVouchers(QSqlDatabase db, const VoucherCounts &c)
{
    std::mt19937_64 g(c.seed ^ 0x76616c6573ULL);
    auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; };
    const int n = std::max(20, int(std::lround(100000 * c.scale)));
    const int employees = std::max(1, c.employees);
    // Numbered units as the generator makes them: unit u of a kind belongs to code
    // 1 + u % (codes / 2), asset number <letter> + u + 1.
    const struct { char letter; int codes; int units; char first; } kinds[] = {
        {'E', std::max(1, c.epis), std::max(10, int(std::lround(30000 * c.scale))), '2'},
        {'F', std::max(1, c.tools), std::max(10, int(std::lround(40000 * c.scale))), '1'},
        {'I', std::max(1, c.misc), std::max(10, int(std::lround(30000 * c.scale))), '3'}};

    const QString head = QStringLiteral(
        "INSERT INTO vales (Matricula, Data, Hora, Tipo, Item, Patrimonio, ObservPat, Vale, ValorVale, NumeroDevol, "
        "NParcela, DtVencto, TipoVV, dataimpresso, datapagto) VALUES ");
    QString buf;
    int pending = 0, statements = 0;
    auto flush = [&] {
        if (!pending)
            return;
        QSqlQuery ins(db);
        if (!ins.exec(buf))
            throw std::runtime_error(("insert into vales failed: " + ins.lastError().text()).toStdString());
        buf.clear();
        pending = 0;
        if (++statements % 20 == 0) {
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            QSqlQuery(db).exec(QStringLiteral("START TRANSACTION"));
        }
    };
    QSqlQuery(db).exec(QStringLiteral("START TRANSACTION"));
    for (int i = 0; i < n;) {
        const QString mat = QStringLiteral("%1").arg(range(1, employees), 8, 10, QLatin1Char('0'));
        const QDate data = c.today.addDays(-range(0, 729));
        const QTime hora(range(7, 17), range(0, 59), range(0, 59));
        const int kind = chance(0.5) ? 0 : chance(0.6) ? 1 : 2;
        const auto &k = kinds[kind];
        const bool sale = k.letter == 'I' && chance(0.4);
        const bool numbered = sale || chance(0.3);
        QString code, pat;
        if (numbered) {
            const int u = range(0, k.units - 1);
            code = QStringLiteral("%1%2").arg(QLatin1Char(k.first)).arg(1 + u % std::max(1, k.codes / 2), 7, 10, QLatin1Char('0'));
            pat = QStringLiteral("%1%2").arg(QLatin1Char(k.letter)).arg(u + 1, 6, 10, QLatin1Char('0'));
        } else {
            code = QStringLiteral("%1%2").arg(QLatin1Char(k.first)).arg(range(1, k.codes), 7, 10, QLatin1Char('0'));
        }
        const int parcels = sale ? range(1, 4) : 1;
        const double total = range(500, 90000) / 100.0;
        const int termo = sale ? 0 : range(1, 60000);
        const bool byHand = !sale && chance(0.05);
        for (int p = 1; p <= parcels && i < n; ++p, ++i) {
            const QDate vencto = byHand ? QDate() : sale ? data.addMonths(p) : data.addDays(30);
            const bool printed = chance(0.6);
            const QDate impresso = printed ? std::min(c.today, data.addDays(range(0, 10))) : QDate();
            const bool paid = vencto.isValid() && vencto < c.today.addDays(30) && chance(0.4);
            const QDate pagto = paid ? std::min(c.today, (vencto.isValid() ? vencto : data).addDays(range(-5, 5))) : QDate();
            const QString row = QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15)")
                                    .arg(q(mat), d(data), q(hora.toString(QStringLiteral("HH:mm:ss"))),
                                         q(QString(QLatin1Char(k.letter))), q(code), pat.isEmpty() ? QStringLiteral("NULL") : q(pat),
                                         pat.isEmpty() ? QStringLiteral("NULL") : q(QStringLiteral("Entregue em uso")),
                                         sale ? QStringLiteral("1") : QString::number(range(1, 3)))
                                    .arg(QString::number(sale ? total / parcels : total, 'f', 2), QString::number(termo),
                                         QString::number(sale ? p : 0), d(vencto),
                                         q(sale ? QStringLiteral("Venda") : QStringLiteral("Vale")), d(impresso), d(pagto));
            if (buf.isEmpty())
                buf = head;
            else
                buf += QLatin1Char(',');
            buf += row;
            if (++pending >= 2000)
                flush();
        }
    }
    flush();
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
}

} // namespace tav::bench
