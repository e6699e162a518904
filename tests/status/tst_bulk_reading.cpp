// The unit status of whole lists and the alerts read their rows as the server sends
// them. On the generator's data every row of their statements must come out as
// db::Query gave it (same type, nullness and value, in the same order), and the
// stream's accessors must give what the same conversions of those values give, so
// what is computed from them is what was computed before.
#include "bench/generator/BenchData.h"
#include "data/Db.h"
#include "data/RowStream.h"
#include "data/status/UnitStatus.h"
#include "shell/alerts/AlertEngine.h"
#include "tests/support/TestDatabase.h"

#include <QSqlRecord>
#include <QtTest>

using namespace tav;
using namespace tav::status;

namespace {

using Rows = QVector<QVector<QVariant>>;

// As the lists read them before: the status statements run as text, the alerts'
// prepared.
Rows viaQuery(QSqlDatabase db, const QString &sql, bool prepared, QSqlError *error)
{
    Rows out;
    db::Query q(db);
    q.setForwardOnly(true);
    if (!(prepared ? q.prepare(sql) && q.exec() : q.exec(sql))) {
        *error = q.lastError();
        return out;
    }
    const int n = q.record().count();
    while (q.next()) {
        QVector<QVariant> r(n);
        for (int i = 0; i < n; ++i)
            r[i] = q.value(i);
        out << r;
    }
    *error = q.lastError();
    return out;
}

Rows viaStream(QSqlDatabase db, const QString &sql, QSqlError *error)
{
    Rows out;
    db::forEachRow(db, sql, {}, [&](const QVector<QVariant> &r) { out << r; }, error);
    return out;
}

// Each value as the readers of many rows take it: null, text, number, date, time.
Rows conversions(const Rows &rows)
{
    Rows out;
    for (const QVector<QVariant> &r : rows) {
        QVector<QVariant> c;
        for (const QVariant &v : r)
            c << v.isNull() << v.toString() << v.toLongLong() << v.toDate() << v.toTime();
        out << c;
    }
    return out;
}

// The same through the stream's accessors, without a value object per column.
Rows viaAccessors(QSqlDatabase db, const QString &sql, QSqlError *error)
{
    Rows out;
    db::RowStream s(db);
    if (!s.run(sql)) {
        *error = s.lastError();
        return out;
    }
    while (s.fetch()) {
        QVector<QVariant> c;
        for (int i = 0; i < s.columnCount(); ++i)
            c << s.isNull(i) << s.text(i) << s.integer(i) << s.date(i) << s.time(i);
        out << c;
    }
    *error = s.lastError();
    return out;
}

// Empty when equal; else where and how they differ.
QString difference(const Rows &a, const Rows &b)
{
    if (a.size() != b.size())
        return QStringLiteral("%1 rows against %2").arg(a.size()).arg(b.size());
    for (int r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return QStringLiteral("row %1: %2 columns against %3").arg(r).arg(a[r].size()).arg(b[r].size());
        for (int c = 0; c < a[r].size(); ++c) {
            const QVariant &x = a[r][c];
            const QVariant &y = b[r][c];
            if (x.typeId() != y.typeId() || x.isNull() != y.isNull() || x != y)
                return QStringLiteral("row %1 column %2: %3 '%4' against %5 '%6'")
                    .arg(r)
                    .arg(c)
                    .arg(QString::fromLatin1(x.typeName()), x.toString(), QString::fromLatin1(y.typeName()), y.toString());
        }
    }
    return {};
}

} // namespace

class TestBulkReading : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_db;

    alerts::Options alertOptions() const
    {
        alerts::Options o;
        o.today = QDate(2026, 12, 1);
        o.tempoAntes = 400; // every generator has rows to compare
        o.alertaVenceCA = true;
        o.alertaVenceVida = true;
        return o;
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        bench::GeneratorOptions o;
        o.scale = 0.002;
        o.today = QDate(2026, 12, 1);
        QString err;
        QVERIFY2(bench::generate(m_db->db(), o, &err), qPrintable(err));
    }

    void sameRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("prepared");
        const char *kinds[] = {"tools", "EPIs", "misc"};
        int k = 0;
        for (ItemKind kind : {ItemKind::Tool, ItemKind::Epi, ItemKind::Misc}) {
            const QStringList all = UnitStatusService::statementsForAll(kind);
            QTest::addRow("%s: unit rows", kinds[k]) << all.value(0) << false;
            QTest::addRow("%s: movements of every unit", kinds[k]) << all.value(1) << false;
            ++k;
        }
        const QStringList alerts = alerts::alertStatements(alertOptions());
        for (int i = 0; i < alerts.size(); ++i)
            QTest::addRow("alert statement %d", i + 1) << alerts.at(i) << true;
    }

    void sameRows()
    {
        QFETCH(QString, sql);
        QFETCH(bool, prepared);
        QSqlError qe, se;
        const Rows q = viaQuery(m_db->db(), sql, prepared, &qe);
        const Rows s = viaStream(m_db->db(), sql, &se);
        QVERIFY2(!qe.isValid(), qPrintable(qe.text()));
        QVERIFY2(!se.isValid(), qPrintable(se.text()));
        QVERIFY(!q.isEmpty());
        const QString diff = difference(q, s);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        const Rows a = viaAccessors(m_db->db(), sql, &se);
        QVERIFY2(!se.isValid(), qPrintable(se.text()));
        const QString conv = difference(conversions(q), a);
        QVERIFY2(conv.isEmpty(), qPrintable(conv));
    }
};

QTEST_GUILESS_MAIN(TestBulkReading)
#include "tst_bulk_reading.moc"
