// Report builds read their rows as the server sends them: every value must come out
// exactly as QSqlQuery gives it (type, value, text, NULL of the column's type), under
// every precision policy; bound values select the same rows; a refused statement and a
// read cut off midway fail with the same text, never as a shorter list.
#include "data/Db.h"
#include "data/RowStream.h"
#include "shell/reporting/ReportBuild.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <cstring>

using namespace tav;

// Holds db::RowStream to what db::Query gives by running one statement through both on the same
// connection and comparing fields, rows and cells. viaQuery and viaStream fill a Result, compare
// walks the two, and cellDiff words the first difference. Most statements read the table tipos,
// which initTestCase fills once, so the tests share its rows and depend on earlier ones leaving
// them in place. The later tests go through reporting::ReportBuild, to see what a refused
// statement, a snapshot and a cut connection mean for its caller.
Q_DECLARE_METATYPE(QSql::NumericalPrecisionPolicy)

namespace {

// What one reader gave. A read that fails midway leaves its earlier rows here beside the error, so
// the error must be looked at before the rows are taken as complete.
struct Result {
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    QSqlError error;
};

Result viaQuery(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {})
{
    Result r;
    db::Query q(db);
    // Qt wants this set before the statement runs; set afterwards it has no dependable effect.
    q.setForwardOnly(true);
    if (!q.run(sql, binds)) {
        r.error = q.lastError();
        return r;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.fields << rec.fieldName(i);
    while (q.next()) {
        QVector<QVariant> v(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            v[i] = q.value(i);
        r.rows << v;
    }
    // next() gives false at the end of the rows and on a failure alike; only the error tells the
    // two apart.
    r.error = q.lastError();
    return r;
}

Result viaStream(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {})
{
    Result r;
    db::RowStream s(db);
    if (!s.run(sql, binds)) {
        r.error = s.lastError();
        return r;
    }
    r.fields = s.fieldNames();
    QVector<QVariant> v;
    // The row before goes in with the call, null for the first. Its address is taken anew on each
    // turn because the append below may move the rows; nothing is appended while next() runs.
    while (s.next(&v, r.rows.isEmpty() ? nullptr : &r.rows.constLast()))
        r.rows << v;
    r.error = s.lastError();
    return r;
}

// Equal as a report sees them: the same type, nullness and value; doubles to the bit,
// texts with their null-or-empty state.
QString cellDiff(const QVariant &a, const QVariant &b)
{
    // An invalid variant has a null type name, hence the check. The three-argument arg() fills the
    // places in one pass, so a percent sign inside a value stays as it is.
    const auto show = [](const QVariant &v) {
        return QStringLiteral("%1%2 '%3'")
            .arg(QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "invalid"),
                 v.isNull() ? QStringLiteral(" null") : QString(), v.toString());
    };
    // Type and nullness decide first: an int 0 differs from a null int, and two nulls of one type
    // are equal without a look at their values.
    bool same = a.typeId() == b.typeId() && a.isNull() == b.isNull();
    if (same && !a.isNull()) {
        switch (a.typeId()) {
        case QMetaType::Double: {
            const double x = a.toDouble(), y = b.toDouble();
            // Comparing bytes tells 0.0 from -0.0, which == calls equal, and lets a NaN match its
            // own bit pattern, which == would refuse.
            same = std::memcmp(&x, &y, sizeof x) == 0;
            break;
        }
        case QMetaType::QString:
            // Qt holds a null QString equal to an empty one, so the null state needs its own test.
            same = a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
            break;
        case QMetaType::QDateTime:
            // == on QDateTime compares moments, so one moment given in UTC and in local time would
            // pass as equal; the time spec is compared apart to catch that.
            same = a.toDateTime() == b.toDateTime() && a.toDateTime().isValid() == b.toDateTime().isValid()
                   && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
            break;
        default:
            same = a == b;
        }
    }
    return same ? QString() : show(a) + QStringLiteral(" vs ") + show(b);
}

// A failing check returns from this function only, not from the test that called it, so callers
// make it their last step. Of the errors only their presence is compared; refusedStatement looks
// at the text.
void compare(const Result &want, const Result &got)
{
    QCOMPARE(got.error.isValid(), want.error.isValid());
    QCOMPARE(got.fields, want.fields);
    QCOMPARE(got.rows.size(), want.rows.size());
    for (int r = 0; r < want.rows.size(); ++r)
        for (int c = 0; c < want.fields.size(); ++c) {
            const QString d = cellDiff(want.rows[r][c], got.rows[r][c]);
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("row %1 %2: %3").arg(r).arg(want.fields[c], d)));
        }
}

// The INSERT in initTestCase gives its values by position, so a column added, dropped or moved
// here needs the same change in each of its rows.
const QString kAllTypes = QStringLiteral(
    "CREATE TABLE tipos (id INT PRIMARY KEY, i INT, iu INT UNSIGNED, bi BIGINT, bu BIGINT UNSIGNED, "
    "ti TINYINT, tu TINYINT UNSIGNED, si SMALLINT, mi MEDIUMINT, y YEAR, b BIT(8), d DOUBLE, f FLOAT, "
    "dc DECIMAL(12,2), dc0 DECIMAL(20,0), dt DATE, tm TIME, tm3 TIME(3), dtt DATETIME, dt6 DATETIME(6), "
    "ts TIMESTAMP NULL DEFAULT NULL, vc VARCHAR(60), ch CHAR(8), lt LONGTEXT, lb LONGBLOB, vb VARBINARY(20), "
    "st SET('a','b'), en ENUM('x','y')) CHARACTER SET utf8mb4");

} // namespace

class TestRowStream : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase(QStringLiteral("rowstream"), false);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(db::RowStream::available(m_db->db()));
        QVERIFY(m_db->exec(kAllTypes));
        // Zero dates where the schema's columns allow them, as old rows have them.
        QVERIFY(m_db->exec(QStringLiteral("SET SESSION sql_mode = ''")));
        // Row 1 mixes ordinary values with limits, row 2 is NULL but for its id, row 3 is mostly
        // zeros, empty texts and zero dates, and row 4 has limits at the other end. REPEAT('é',
        // 70000) makes 140000 bytes in utf8mb4, more than a 16-bit length can count. Rows 1, 4 and
        // 5 have the same vc, which the binding and sharing tests use.
        QVERIFY(m_db->exec(QStringLiteral(
            "INSERT INTO tipos VALUES "
            "(1, 42, 4000000000, -9223372036854775807, 18446744073709551615, -128, 255, -32768, -8388608, 2024, "
            " b'10100101', 0.1, 1.25, 1234567890.55, 12345678901234567890, '2024-02-29', '07:05:03', '-838:59:59.999', "
            " '2024-03-04 23:59:59', '2024-03-04 10:11:12.123456', '2024-03-04 10:11:12', 'Ação São João', 'ÇÃO',"
            " 'linha 1\\nlinha 2 — “aspas”', 0x00FF10, 0x0001FEFF, 'a,b', 'y'),"
            "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
            " NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            "(3, 0, 0, 0, 0, 0, 0, 0, 0, 0, b'0', 0, 0, 0, 0, '0000-00-00', '00:00:00', '25:30:00', "
            " '0000-00-00 00:00:00', '0000-00-00 00:00:00', NULL, '', '', '', '', '', '', 'x'),"
            "(4, -1, 1, 9223372036854775807, 1, 127, 0, 32767, 8388607, 1901, b'1', 1e300, -3.4e38, -0.01, -1, "
            " '1900-01-01', '-00:00:01', '23:59:59.5', '9999-12-31 23:59:59', '1000-01-01 00:00:00.000001', "
            " '2038-01-18 00:00:00', 'Ação São João', 'ÇÃO', REPEAT('é', 70000), REPEAT(0xAB, 5000), NULL, '', NULL),"
            "(5, 7, 7, 7, 7, 7, 7, 7, 7, 2000, b'111', 2.5e-7, 3.3, 99.9, 5, '2024-02-29', '12:00', '12:00', "
            " '2024-03-04 00:00', '2024-03-04 00:00', '2024-03-04 00:00', 'Ação São João', 'x', 'curto', 'b', 'c', 'b', 'x')")));
        QVERIFY(m_db->exec(QStringLiteral("SET SESSION sql_mode = DEFAULT")));
    }
    void cleanupTestCase() { delete m_db; }

    // Every column type the schema uses, and the values statements compute.
    void valuesAsTheDriverGivesThem_data()
    {
        QTest::addColumn<QSql::NumericalPrecisionPolicy>("policy");
        QTest::addColumn<QString>("sql");
        const QString table = QStringLiteral("SELECT * FROM tipos ORDER BY id");
        // id is in the GROUP BY, so each group is a single row and COUNT is 1. Row 1 gives 42 *
        // 1.5 = 63 for vezes and 4 for dias (29 February to 4 March 2024). What matters is the
        // type the server derives for each expression.
        const QString computed = QStringLiteral(
            "SELECT COUNT(*) AS n, SUM(i) AS soma, SUM(dc) AS total, AVG(d) AS media, MAX(dt) AS ultimo, "
            "'E' AS Tipo, NULL AS nada, CONCAT(vc, '-', ch) AS junto, IFNULL(i, 0) * 1.5 AS vezes, "
            "CAST(dc AS CHAR) AS texto, DATE_ADD(dt, INTERVAL 1 DAY) AS amanha, TIMEDIFF(dtt, dt6) AS diferenca, "
            "DATEDIFF(dtt, dt) AS dias, i / 3 AS terco FROM tipos GROUP BY id, vc, ch, i, dc, dt, dtt, dt6 ORDER BY id");
        for (auto [name, p] : {std::pair{"low double", QSql::LowPrecisionDouble}, {"high", QSql::HighPrecision},
                               {"int32", QSql::LowPrecisionInt32}, {"int64", QSql::LowPrecisionInt64}}) {
            QTest::addRow("table, %s", name) << p << table;
            QTest::addRow("computed, %s", name) << p << computed;
        }
        QTest::addRow("no rows") << QSql::LowPrecisionDouble << QStringLiteral("SELECT * FROM tipos WHERE id < 0");
    }
    void valuesAsTheDriverGivesThem()
    {
        QFETCH(QSql::NumericalPrecisionPolicy, policy);
        QFETCH(QString, sql);
        QSqlDatabase db = m_db->db();
        const QSql::NumericalPrecisionPolicy before = db.numericalPrecisionPolicy();
        // The policy belongs to the connection, which both readers share although they take the
        // QSqlDatabase by value.
        db.setNumericalPrecisionPolicy(policy);
        const Result want = viaQuery(db, sql);
        const Result got = viaStream(db, sql);
        // Put back before the first check: a failed check returns at once and would leave the
        // policy set for the tests that follow.
        db.setNumericalPrecisionPolicy(before);
        QVERIFY2(!want.error.isValid(), qPrintable(want.error.text()));
        compare(want, got);
    }

    // The values bound select and return the same as through QSqlQuery.
    void boundValues_data()
    {
        // Some values have a row to find: the text is vc in rows 1, 4 and 5, the date is dt in
        // rows 1 and 5, the bytes are lb in row 5. A null QString, a variant with no type and a
        // typed null date are separate cases, as the bound variant differs in each.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("Ação São João"));
        QTest::newRow("empty text") << QVariant(QString(QLatin1String("")));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("int") << QVariant(42);
        QTest::newRow("negative int") << QVariant(-7);
        QTest::newRow("uint") << QVariant(4000000000u);
        QTest::newRow("big int") << QVariant(qint64(-9223372036854775807LL));
        // This is 2^64 - 1, beyond the signed range; bound as a signed 64-bit number it would turn
        // into -1.
        QTest::newRow("big unsigned") << QVariant(quint64(18446744073709551615ULL));
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29));
        QTest::newRow("null date") << QVariant(QMetaType(QMetaType::QDate));
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2024, 3, 4), QTime(10, 11, 12, 123)));
        QTest::newRow("time") << QVariant(QTime(7, 5, 3));
        QTest::newRow("bytes") << QVariant(QByteArray("b"));
    }
    void boundValues()
    {
        QFETCH(QVariant, value);
        // The name several times, a colon inside quotes left alone, an unbound name NULL.
        const QString sql = QStringLiteral(
            "SELECT id, vc, ':nao' AS literal, :v IS NULL AS nulo, :falta IS NULL AS falta FROM tipos "
            "WHERE vc = :v OR i = :v OR d = :v OR dt = :v OR dtt = :v OR tm = :v OR lb = :v OR (:v IS NULL AND id = 2) "
            "ORDER BY id");
        const QVariantMap binds{{QStringLiteral("v"), value}};
        // Only agreement between the readers is checked, not which rows a value must select. The
        // check on want.error keeps two failures from passing as agreement.
        const Result want = viaQuery(m_db->db(), sql, binds);
        QVERIFY2(!want.error.isValid(), qPrintable(want.error.text()));
        compare(want, viaStream(m_db->db(), sql, binds));
    }

    // A refused statement: the same error as through QSqlQuery, and the build is over.
    void refusedStatement()
    {
        const QString sql = QStringLiteral("SELECT Descrição FROM tipos WHERE id = :id");
        const Result want = viaQuery(m_db->db(), sql, {{QStringLiteral("id"), 1}});
        const Result got = viaStream(m_db->db(), sql, {{QStringLiteral("id"), 1}});
        QVERIFY(want.error.isValid());
        // The server's text in the connection's character set (the driver reads it
        // as Latin-1 and garbles any accent).
        QCOMPARE(db::errorText(got.error), QString::fromUtf8(db::errorText(want.error).toLatin1()));
        QCOMPARE(db::errorCode(got.error), db::errorCode(want.error));

        // The build holds on to its first failure: one good read, then the refused one, then the
        // good statement again, which must now fail too.
        reporting::ReportBuild b(m_db->db());
        reporting::Linhas rows;
        QVERIFY(b.le(QStringLiteral("SELECT id FROM tipos"), {}, &rows));
        QCOMPARE(rows.size(), 5);
        QVERIFY(!b.le(sql, {{QStringLiteral("id"), 1}}, &rows));
        QCOMPARE(b.erro(), db::errorText(got.error));
        QVERIFY(!b.le(QStringLiteral("SELECT id FROM tipos"), {}, &rows)); // nothing runs after it
        QVERIFY(rows.isEmpty());
        QVERIFY(!b.termina());
        // The connection is free again for the next statement.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM tipos")).toInt(), 5);
    }

    // The build reads in its snapshot and shares a text repeated down a column.
    void buildReadsInItsSnapshotAndSharesTexts()
    {
        QSqlDatabase other = m_db->connect(QStringLiteral("rowstream_other"));
        QVERIFY(other.isOpen());
        reporting::ReportBuild b(m_db->db());
        reporting::Linhas first, second;
        QVERIFY(b.le(QStringLiteral("SELECT id, vc FROM tipos WHERE id IN (4, 5) ORDER BY id"), {}, &first));
        QVERIFY(db::Query(other).exec(QStringLiteral("DELETE FROM tipos WHERE id = 5")));
        QVERIFY(b.le(QStringLiteral("SELECT id, vc FROM tipos WHERE id IN (4, 5) ORDER BY id"), {}, &second));
        QVERIFY(b.termina());
        QCOMPARE(second.size(), 2); // the row deleted meanwhile is still there for the build
        const QString a = second.valor(0, QStringLiteral("vc")).toString();
        const QString c = second.valor(1, QStringLiteral("vc")).toString();
        QCOMPARE(a, QStringLiteral("Ação São João"));
        // The same address means the two strings share one buffer, which equal text alone would
        // not show. constData() does not detach, so asking changes nothing.
        QCOMPARE(c.constData(), a.constData());
        // Row 5 is back, so the table has five rows again, but the columns not named here are now
        // NULL. A test that needs the first row 5 has to come before this one.
        QVERIFY(db::Query(other).exec(QStringLiteral(
            "INSERT INTO tipos (id, i, vc, ch, en) VALUES (5, 7, 'Ação São João', 'x', 'x')")));
        db::disconnect(QStringLiteral("rowstream_other"));
    }

    // A read cut off while the rows come fails; it never ends as a shorter list.
    void readCutOffMidway_data()
    {
        // %1 takes the connection's id. KILL QUERY ends the statement and leaves the connection
        // open; KILL CONNECTION ends both.
        QTest::addColumn<QString>("kill");
        QTest::newRow("statement killed") << QStringLiteral("KILL QUERY %1");
        QTest::newRow("connection lost") << QStringLiteral("KILL CONNECTION %1");
    }
    void readCutOffMidway()
    {
        QFETCH(QString, kill);
        QSqlDatabase reader = m_db->connect(QStringLiteral("rowstream_reader"));
        QVERIFY(reader.isOpen());
        const qint64 id = [&] {
            QSqlQuery q(reader);
            return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : -1;
        }();
        QVERIFY(id > 0);
        // The rows come at once, then the statement waits in the middle of them.
        const QString sql = QStringLiteral(
            "SELECT seq, REPEAT('x', 200) AS t, IF(seq = 20000, SLEEP(30), 0) AS s FROM seq_1_to_40000");
        // About 4 MB of rows come before the 30-second sleep at row 20000, and the kill is sent
        // some 700 ms in. The thread opens its own connection because the reader's is busy and a
        // Qt SQL connection belongs to the thread that made it.
        QThread *killer = QThread::create([&] {
            QThread::msleep(700);
            QSqlDatabase k = m_db->connect(QStringLiteral("rowstream_killer"));
            QSqlQuery(k).exec(kill.arg(id));
        });
        killer->start();
        QElapsedTimer t;
        t.start();
        reporting::ReportBuild b(reader);
        reporting::Linhas rows;
        const bool ok = b.le(sql, {}, &rows);
        // Waited for before the checks: the thread uses locals of this test by reference, and a
        // failed check would return while it still runs.
        killer->wait();
        delete killer;
        db::disconnect(QStringLiteral("rowstream_killer"));
        QVERIFY(!ok);
        QVERIFY(!b.erro().isEmpty());
        QVERIFY(rows.isEmpty()); // nothing of what came before the cut is kept
        // The sleep alone takes 30 seconds, so a read that sat it out cannot come in under 20.
        QVERIFY(t.elapsed() < 20000);
        db::disconnect(QStringLiteral("rowstream_reader"));
    }
};

QTEST_GUILESS_MAIN(TestRowStream)
#include "test_rowstream.moc"
