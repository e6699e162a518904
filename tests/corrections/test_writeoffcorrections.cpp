// Deleting irrecoverable and consumed rows puts the item back (stock, and the unit
// record when missing), once even when two administrators delete the same row; the
// counted-stock adjustment; and the list of pending deliveries whose employee or
// item is no longer registered.
#include "admin/authorized/core/Inconsistencies.h"
#include "admin/authorized/core/WriteOffCorrections.h"
#include "stock/core/StockService.h"
#include "tests/support/TestDatabase.h"

#include <QThread>
#include <QtTest>
#include <limits>
#include <memory>
#include <tuple>

using namespace tav;
using namespace tav::authorized;

// Runs the write-off and stock corrections against a real test database and reads the tables back
// with plain SQL, so results are judged by what was stored as well as by what the calls return.
// One database is opened for the whole run, and init() resets the tables before each test function
// and each data row, so cases do not depend on their order. Most tests share one path: seed extra
// rows, call the service on the shared connection, then compare catalogue, stock and unit tables.
// The two-administrator test instead opens one connection per thread. Expected figures all build
// on the starting quantity of 10.
class TestWriteOffCorrections : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Splits on every semicolon, including one inside a quoted SQL value, so seeded text must not
    // contain any. Blank pieces are skipped, which lets a script end in a semicolon. It stops at
    // the first failing statement and does not undo the ones before it.
    bool seed(const QString &sql)
    {
        for (const QString &s : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty() && !tdb->exec(s.trimmed()))
                return false;
        return true;
    }
    // A null result converts to 0, so an expected 0 alone does not tell a missing row from a
    // stored zero.
    double scalar(const QString &sql) { return tdb->scalar(sql).toDouble(); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void init()
    {
        // Qt Test calls init() before each data row as well, so a row never sees the stock moved
        // by the previous one.
        QVERIFY(tdb->truncate({"localizacao", "empregados", "epi", "itens", "insumos", "estoquee", "estoquef", "estoquei",
                               "indiepi", "indifer", "indiidi", "aquisicoes", "comprainsumos", "irrecuperavel",
                               "consumidos", "aenviarepi", "ferramentas"}));
        // The same code exists in all three catalogues with 10 each, so a correction applied to
        // the wrong kind leaves the checked table at 10. Catalogue and stock start in agreement. B
        // is registered but has no stock row, so a return to B has to create one.
        QVERIFY(seed("INSERT INTO localizacao (Localizacao) VALUES ('A'), ('B');"
                     "INSERT INTO itens (Codigo, Nome, Quantidade, Localizacao) VALUES ('00000001', 'Chave', 10, 'A');"
                     "INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao) VALUES ('00000001', 'Luva', 10, 'A');"
                     "INSERT INTO insumos (Codigo, Nome, Quantidade, Localizacao) VALUES ('00000001', 'Fita', 10, 'A');"
                     "INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000001', 'A', 10);"
                     "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001', 'A', 10);"
                     "INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000001', 'A', 10)"));
    }

    // One write-off row of 2, then its deletion: stock and unit afterwards.
    void deleteWriteOff_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("atB");
        QTest::addColumn<QString>("unit"); // "Codigo/CodFornece/NotaFiscal" of the unit afterwards, "" for none
        // The third placeholder is raw SQL, so callers supply the quotes themselves: "'P1'" for an
        // asset number, "''" for an empty one. The quantity is always 2 and the location always B,
        // hence the usual expectation of 12 in total and 2 at B.
        const QString irr = QStringLiteral("INSERT INTO irrecuperavel (Numero, Tipo, Codigo, Quantidade, Local, Patrimonio) "
                                           "VALUES (1, '%1', '%2', 2, 'B', %3)");
        // Both purchase lines carry asset P1. The second is the newer by date and also has the
        // higher counter, so supplier 00002 and invoice NF2 are expected on the new unit.
        QTest::newRow("tool, unit re-created from the newest purchase line")
            << "irrecuperavel"
            << irr.arg("F", "00000001", "'P1'") + ";INSERT INTO aquisicoes (Contador, Item, Tipo, Patrimonio, Fornecedor, "
                                                 "NotaFiscal, Data) VALUES (1, '00000001', 'F', 'P1', '00001', 'NF1', "
                                                 "'2026-01-01'), (2, '00000001', 'F', 'P1', '00002', 'NF2', '2026-06-01')"
            << 12.0 << 2.0 << "00000001/00002/NF2";
        // The existing unit has supplier 00009 and no invoice. Getting exactly that back shows the
        // deletion neither replaced nor completed it.
        QTest::newRow("EPI, unit there, left as it was")
            << "irrecuperavel"
            << irr.arg("E", "00000001", "'P1'") + ";INSERT INTO indiepi (Codigo, Patrimonio, CodFornece) VALUES "
                                                 "('00000001', 'P1', '00009')"
            << 12.0 << 2.0 << "00000001/00009/";
        // With no purchase line to copy from, the unit still comes back, but with supplier and
        // invoice blank, which reads as two bare slashes.
        QTest::newRow("misc, unit re-created without a purchase line")
            << "irrecuperavel" << irr.arg("I", "00000001", "'P1'") << 12.0 << 2.0 << "00000001//";
        QTest::newRow("an empty asset number makes no unit")
            << "irrecuperavel" << irr.arg("F", "00000001", "''") << 12.0 << 2.0 << "";
        // The deletion still succeeds here. The totals stay at 10 and B at 0 because there is no
        // catalogue item to return the 2 to.
        QTest::newRow("code missing from the catalogue: row deleted, nothing moved")
            << "irrecuperavel" << irr.arg("F", "00000099", "'P1'") << 10.0 << 0.0 << "";
        QTest::newRow("consumed row")
            << "consumidos"
            << "INSERT INTO consumidos (Contador, Tipo, Codigo, Quantidade, Local) VALUES (1, 'I', '00000001', 2, 'B')"
            << 12.0 << 2.0 << "";
    }
    void deleteWriteOff()
    {
        QFETCH(QString, table);
        QFETCH(QString, setup);
        QFETCH(double, total);
        QFETCH(double, atB);
        QFETCH(QString, unit);
        QVERIFY(seed(setup));
        // The type letter decides which catalogue, stock and unit tables are checked. It has to be
        // read before the deletion, since the row is gone afterwards.
        const QString tipo = tdb->scalar(QStringLiteral("SELECT Tipo FROM %1").arg(table)).toString();
        const ItemKind &kind = *itemkind::fromLetter(tipo);
        WriteOffCorrections w(tdb->db());
        WriteOffResult r = table == "consumidos" ? w.deleteConsumed(1) : w.deleteIrrecoverable(1);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tdb->count(table), 0);
        // The catalogue total and the sum over all locations are both compared with the same
        // figure, so a return booked on only one side fails. For a normal row that is 10 + 2 = 12
        // in each.
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(Quantidade) FROM %1").arg(kind.catalogue)), total);
        QCOMPARE(scalar(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Local = 'B'").arg(kind.stockTable)),
                 atB);
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(Quantidade) FROM %1").arg(kind.stockTable)), total);
        // CONCAT yields NULL if any part is NULL, so COALESCE keeps a unit without supplier or
        // invoice readable. With no unit row at all the query returns nothing and the text is
        // empty, which matches the "" expectation.
        const QString got = tdb->scalar(QStringLiteral("SELECT CONCAT(Codigo, '/', COALESCE(CodFornece, ''), '/', "
                                                       "COALESCE(NotaFiscal, '')) FROM %1")
                                            .arg(kind.unitsTable))
                                .toString();
        QCOMPARE(got, unit);
        // Deleted again (a stale list): nothing moves.
        r = table == "consumidos" ? w.deleteConsumed(1) : w.deleteIrrecoverable(1);
        // A row that is already gone counts as success, with the gone flag telling the caller that
        // this call did not delete it.
        QVERIFY(r.ok);
        QVERIFY(r.gone);
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(Quantidade) FROM %1").arg(kind.catalogue)), total);
    }

    // Location Z is not among the seeded A and B. The refusal must come with nothing half done:
    // the write-off row is still there and the catalogue still holds 10.
    void unregisteredLocationRefused()
    {
        QVERIFY(seed("INSERT INTO irrecuperavel (Numero, Tipo, Codigo, Quantidade, Local) VALUES (1, 'E', '00000001', 2, 'Z')"));
        WriteOffCorrections w(tdb->db());
        const WriteOffResult r = w.deleteIrrecoverable(1);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("não está cadastrado"), qPrintable(r.error));
        QCOMPARE(tdb->count("irrecuperavel"), 1);
        QCOMPARE(scalar("SELECT Quantidade FROM epi"), 10.0);
    }

    // The quantities 3 and 4 differ so that a double return can be traced: 10 + 3 + 4 = 17 is
    // right, while returning the first row twice would give 20 and the second twice 21.
    void twoAdministratorsOneRow()
    {
        QVERIFY(seed("INSERT INTO irrecuperavel (Numero, Tipo, Codigo, Quantidade, Local) VALUES (1, 'F', '00000001', 3, 'A');"
                     "INSERT INTO consumidos (Contador, Tipo, Codigo, Quantidade, Local) VALUES (1, 'F', '00000001', 4, 'A')"));
        const db::Params params = tdb->params();
        // All four slots exist before the threads start, so neither thread resizes the list.
        // Thread i writes only slots i and i + 2: the irrecoverable result and the consumed
        // result.
        QList<WriteOffResult> results(4);
        auto work = [&](int i) {
            // A Qt SQL connection may only be used in the thread that created it, so each worker
            // opens its own under a distinct name.
            const QString name = QStringLiteral("admin%1").arg(i);
            {
                // The inner block ends the lifetime of the database handle and of the object using
                // it before the connection is closed by name. Qt expects no handle to be left open
                // when a connection is removed.
                QSqlDatabase c = db::connect(name, params);
                WriteOffCorrections w(c);
                results[i] = w.deleteIrrecoverable(1);
                results[i + 2] = w.deleteConsumed(1);
            }
            db::disconnect(name);
        };
        std::unique_ptr<QThread> a(QThread::create(work, 0)), b(QThread::create(work, 1));
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        for (const WriteOffResult &r : results)
            QVERIFY2(r.ok, qPrintable(r.error));
        // The administrator who comes second also gets ok, so ok cannot show who did the work.
        // Exactly one of each pair must report that stock moved.
        QCOMPARE(int(results[0].stockMoved) + int(results[1].stockMoved), 1);
        QCOMPARE(int(results[2].stockMoved) + int(results[3].stockMoved), 1);
        QCOMPARE(scalar("SELECT Quantidade FROM itens"), 17.0);
        QCOMPARE(scalar("SELECT SUM(Quantidade) FROM estoquef"), 17.0);
    }

    void sortMap()
    {
        // Order 5 is the last valid index of the six. A number outside the list, such as 42, falls
        // back to the entry date column instead of failing.
        QCOMPARE(irrecoverableOrders().size(), 6);
        QCOMPARE(irrecoverableOrderColumn(5), QStringLiteral("databaixa"));
        QCOMPARE(irrecoverableOrderColumn(42), QStringLiteral("data"));
    }

    // Catalogue total 10, default location A with 4 and B with 6 (as seeded by the case).
    void adjustment_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<double>("counted");
        QTest::addColumn<QString>("local");
        QTest::addColumn<double>("atDefault");
        QTest::addColumn<double>("atB");
        // Brings location A down to 4 and adds 6 at B, so the locations still add up to the
        // catalogue's 10.
        const QString ab = "UPDATE estoquef SET Quantidade = 4; INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES "
                           "('00000001', 'B', 6)";
        // The default location absorbs the whole difference and the others keep their stock: 15 -
        // 6 = 9 at A.
        QTest::newRow("A and B, adjusted to 15") << ab << 15.0 << "A" << 9.0 << 6.0;
        // Counting less than B holds pushes the default location below zero, 3 - 6 = -3. That is
        // accepted, and B is not reduced.
        QTest::newRow("adjusted below the other locations") << ab << 3.0 << "A" << -3.0 << 6.0;
        // The missing row at A has to be created with 8 - 6 = 2.
        QTest::newRow("no row at the default location")
            << "DELETE FROM estoquef; INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000001', 'B', 6)" << 8.0
            << "A" << 2.0 << 6.0;
        // A keeps its seeded 10 and B adds 6, so 16 are already placed. With no default location,
        // the remaining 20 - 16 = 4 goes to a stock row whose location is an empty string, not
        // NULL, as the lookup by Local = '' requires.
        QTest::newRow("an empty default location")
            << "UPDATE itens SET Localizacao = NULL; INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES "
               "('00000001', 'B', 6)"
            << 20.0 << "" << 4.0 << 6.0;
    }
    void adjustment()
    {
        QFETCH(QString, setup);
        QFETCH(double, counted);
        QFETCH(QString, local);
        QFETCH(double, atDefault);
        QFETCH(double, atB);
        QVERIFY(seed(setup));
        StockService s(tdb->db());
        const StockResult r = s.acertaEstoque(itemkind::tools(), "00000001", counted);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.saldo, counted);
        QCOMPARE(scalar("SELECT Quantidade FROM itens"), counted);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Quantidade FROM estoquef WHERE Local = '%1'").arg(local)).toDouble(),
                 atDefault);
        QCOMPARE(scalar("SELECT Quantidade FROM estoquef WHERE Local = 'B'"), atB);
        // The service's own balance check must agree with the figures read by SQL. The last line
        // then covers a code that is not in the catalogue, which must be refused rather than
        // created.
        QVERIFY(s.verificaEquilibrio(itemkind::tools(), "00000001").balanced);
        QVERIFY(!s.acertaEstoque(itemkind::tools(), "00000099", 1).ok);
    }

    // What each correction may store: a date out of 1900..2099 or unreadable is
    // refused, as is a negative or absurd term number; the counted stock may be 0
    // or negative (the count is the count), never non-finite or absurd. A refusal
    // changes nothing.
    void storedValues_data()
    {
        QTest::addColumn<QString>("writer"); // irrecoverable date, write-off date, term number, counted stock
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("refusal"); // empty: stored
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QString badDate = QStringLiteral("Data inválida."), badNumber = QStringLiteral("Número não é válido"),
                      badQty = QStringLiteral("Quantidade inválida.");
        for (const char *w : {"Data", "DataBaixa"}) {
            QTest::addRow("%s year 1", w) << w << QVariant(QDate(1, 1, 1)) << badDate;
            QTest::addRow("%s year 9999", w) << w << QVariant(QDate(9999, 12, 31)) << badDate;
            // Given as text, and there is no 31 February, so it cannot be turned into a date.
            QTest::addRow("%s unreadable", w) << w << QVariant(QStringLiteral("31/02/2027")) << badDate;
            // A null date is different from an unreadable one: it is accepted.
            QTest::addRow("%s empty", w) << w << QVariant(QMetaType::fromType<QDate>()) << QString();
            QTest::addRow("%s a day", w) << w << QVariant(QDate(2026, 5, 4)) << QString();
        }
        // Zero is a valid term number, while -1 is refused. The counted stock below accepts -1, so
        // the two limits must not be merged into one shared check.
        for (const auto &[name, v, refusal] : std::initializer_list<std::tuple<const char *, QVariant, QString>>{
                 {"-1", QVariant(-1), badNumber}, {"0", QVariant(0), QString()}, {"NaN", QVariant(nan), badNumber},
                 {"1e15", QVariant(1e15), badNumber}, {"text", QVariant(QStringLiteral("abc")), badNumber},
                 {"12", QVariant(12), QString()}})
            QTest::addRow("term number %s", name) << "numerodevol" << v << refusal;
        for (const auto &[name, v, refusal] : std::initializer_list<std::tuple<const char *, double, QString>>{
                 {"-1", -1.0, QString()}, {"0", 0.0, QString()}, {"NaN", nan, badQty}, {"1e15", 1e15, badQty},
                 {"7", 7.0, QString()}})
            QTest::addRow("counted stock %s", name) << "estoque" << QVariant(v) << refusal;
    }
    void storedValues()
    {
        QFETCH(QString, writer);
        QFETCH(QVariant, value);
        QFETCH(QString, refusal);
        // The seeded dates and the term number 5 are valid values, so a refused write can be
        // recognised by finding them unchanged.
        QVERIFY(seed("INSERT INTO irrecuperavel (Numero, Tipo, Codigo, Quantidade, Local, Data, DataBaixa) VALUES "
                     "(1, 'F', '00000001', 2, 'B', '2026-01-02', '2026-01-03');"
                     "INSERT INTO consumidos (Contador, Tipo, Codigo, Quantidade, Local, numerodevol) VALUES "
                     "(1, 'I', '00000001', 2, 'B', 5)"));
        QString error;
        bool ok = false;
        WriteOffCorrections w(tdb->db());
        // CONCAT_WS skips NULL columns, so one text covers both dates and the time, even when some
        // of them are empty.
        const QString before = tdb->scalar("SELECT CONCAT_WS('/', Data, DataBaixa, Hora) FROM irrecuperavel").toString();
        if (writer == QLatin1String("Data") || writer == QLatin1String("DataBaixa")) {
            // Only one date is under test at a time. The other gets a valid day, so a refusal can
            // only come from the value in question.
            const QVariant other = QDate(2026, 1, 2);
            const bool first = writer == QLatin1String("Data");
            ok = w.saveIrrecoverable(1, first ? value : other, first ? other : value, QTime(8, 0), "Quebra", &error);
            // The stored text must change exactly when the save succeeds. The time is part of it,
            // so a refused date must not leave the new 08:00 behind either.
            QCOMPARE(tdb->scalar("SELECT CONCAT_WS('/', Data, DataBaixa, Hora) FROM irrecuperavel").toString() == before,
                     !ok);
        } else if (writer == QLatin1String("numerodevol")) {
            ok = w.saveConsumed(1, ConsumedColumn::ReturnTerm, value, &error);
            // After a refusal the seeded 5 must remain. The stock branch below works the same way,
            // with the 10 from init() as the value to keep.
            QCOMPARE(scalar("SELECT numerodevol FROM consumidos"), ok ? value.toDouble() : 5.0);
        } else {
            const StockResult r = StockService(tdb->db()).acertaEstoque(itemkind::tools(), "00000001", value.toDouble());
            ok = r.ok;
            error = r.error;
            QCOMPARE(scalar("SELECT Quantidade FROM itens"), ok ? value.toDouble() : 10.0);
        }
        // Any message is ignored on success, so one comparison covers both directions: an
        // unexpected refusal shows its text against an empty expectation, and an unexpected
        // success shows an empty text against the message.
        QCOMPARE(ok ? QString() : error, refusal);
    }

    void inconsistencies()
    {
        // Delivery 1 is fully registered and must not appear. Delivery 2 lacks the employee, 3
        // lacks the item, and 4 lacks both.
        QVERIFY(seed("INSERT INTO empregados (Matricula, Empresa, Nome) VALUES ('00000010', 'E', 'Bruno'), "
                     "('00000011', 'E', 'Ana');"
                     "INSERT INTO aenviarepi (contador, Matricula, Codigo, Quantidade) VALUES "
                     "(1, '00000010', '00000001', 1), (2, '00000099', '00000001', 2), (3, '00000011', '00000077', 3), "
                     "(4, '00000098', '00000078', 4);"
                     "INSERT INTO ferramentas (contador, Matricula, Codigo, Quantidade) VALUES (1, '00000010', '00000001', 1)"));
        InconsistencyList l = pendingInconsistencies(tdb->db(), itemkind::epis());
        QVERIFY2(l.ok, qPrintable(l.error));
        QStringList got;
        // The four texts are filled in by a single arg call, so a percent sign inside a name or
        // description would not be taken for a placeholder. The delivered quantity then fills the
        // fifth place.
        for (const InconsistencyLine &x : l.lines)
            got << QStringLiteral("%1|%2|%3|%4|%5").arg(x.matricula, x.nome, x.codigo, x.descricao).arg(x.entregue);
        // The row missing both employee and item is listed twice; sorted by name.
        QCOMPARE(got, (QStringList{"00000098||00000078|Não identificado|4", "00000011|Ana|00000077|Não identificado|3",
                                   "00000099|Não identificado|00000001|Luva|2",
                                   "00000098|Não identificado|00000078||4"}));
        // The tools list reads a different delivery table, where the only row has both its
        // employee and its item. Checking ok first separates an empty list from a failed query.
        l = pendingInconsistencies(tdb->db(), itemkind::tools());
        QVERIFY(l.ok);
        QVERIFY(l.lines.isEmpty());
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestWriteOffCorrections)
#include "test_writeoffcorrections.moc"
