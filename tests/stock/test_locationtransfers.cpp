// Moves between storage locations against the real database: the origin check
// under its row lock, corrections and deletions that undo the row as stored, one
// transaction per recording, and the window's flows.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/module/Dataset.h"
#include "platform/report/Renderer.h"
#include "shell/session/Session.h"
#include "stock/core/StockService.h"
#include "stock/locations/LocationTransfers.h"
#include "stock/locations/TransferWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <memory>

using namespace tav;

// Moves one item between locations through LocationTransfers and reads the result back from the
// tables. A test starts with seed, which leaves a single item with known location rows, and then
// compares at(), total() and moves() with figures worked out by hand. A correction or deletion is
// given the record as it was last read, so a row changed since then can be noticed; that is why
// the tests read it again between steps. The last test drives the same moves through
// TransferWindow by calling its slots in the order a clerk would cause.
class TestLocationTransfers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // A reference, so the kind must outlive the test object. The same kind serves each move made
    // here.
    const ItemKind &k = itemkind::epis();
    // The full form of the code, which the window has to make out of a typed 7.
    const QString code = QStringLiteral("00000007");

    // One EPI with `total` in its catalogue and the given location rows.
    void seed(double total, const QList<QPair<QString, double>> &rows)
    {
        // Clears the moves, the location rows and the item, but not the registered locations,
        // which initTestCase writes once.
        QVERIFY(tdb->truncate({QStringLiteral("transfloc"), QStringLiteral("estoquee"), QStringLiteral("epi")}));
        db::Query q(tdb->db());
        QVERIFY(q.run(QStringLiteral("INSERT INTO epi (Codigo, Nome, Unidade, Quantidade, Localizacao) "
                                     "VALUES (:c, 'Luva de raspa', 'PAR', :q, 'Almox A')"),
                      {{"c", code}, {"q", total}}));
        // Nothing here checks that the rows add up to total. The callers pass matching figures,
        // such as 13 for 10 and 3, because the later checks on the total and the balance rest on
        // that.
        for (const auto &r : rows)
            QVERIFY(q.run(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES (:c, :l, :q)"),
                          {{"c", code}, {"l", r.first}, {"q", r.second}}));
    }
    // A missing row gives a marker text, which keeps it apart from a row holding 0. As a number
    // the marker reads 0 too, so a test that cares about the difference compares the text.
    QVariant at(const QString &local)
    {
        db::Query q(tdb->db());
        q.run(QStringLiteral("SELECT Quantidade FROM estoquee WHERE Codigo = :c AND Local = :l"), {{"c", code}, {"l", local}});
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<sem linha>"));
    }
    // Needs no WHERE, as seed leaves one row in epi.
    double total() { return tdb->scalar(QStringLiteral("SELECT Quantidade FROM epi")).toDouble(); }
    qint64 moves() { return tdb->count(QStringLiteral("transfloc")); }
    // Fixes the date, time and reason, so that a test names just what it varies: the two locations
    // and the quantity.
    TransferOutcome move(LocationTransfers &t, const QString &from, const QString &to, double q)
    {
        return t.transfere(k, code, from, to, q, QDate(2026, 12, 1), QTime(9, 30), QStringLiteral("reposição"));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // seed gives no stock to "Vazio" in any test, so it serves as an origin that is registered
        // but has no row.
        for (const char *l : {"Almox A", "Almox B", "Almox C", "Vazio"})
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES ('%1')").arg(QLatin1String(l))));
    }
    void cleanupTestCase() { tdb.reset(); }

    void newMove_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("q");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("fromAfter");
        QTest::addColumn<QVariant>("toAfter");
        const QVariant none(QStringLiteral("<sem linha>"));
        // A has 10 - 10 = 0 and keeps its row; B has 3 + 10 = 13. Taking exactly what is there is
        // allowed.
        QTest::newRow("the whole origin") << "Almox A" << "Almox B" << 10.0 << true << QVariant(0.0) << QVariant(13.0);
        QTest::newRow("one more than it holds") << "Almox A" << "Almox B" << 11.0 << false << QVariant(10.0) << QVariant(3.0);
        // The refusal must not leave an empty row behind for the origin.
        QTest::newRow("origin without row") << "Vazio" << "Almox B" << 1.0 << false << none << QVariant(3.0);
        // C had no row: one is made with the 4 that arrive, and A keeps 10 - 4 = 6.
        QTest::newRow("new destination row") << "Almox A" << "Almox C" << 4.0 << true << QVariant(6.0) << QVariant(4.0);
        // Taking 4 and giving 4 cancel out, so A stays at 10, but the move is still accepted and
        // recorded.
        QTest::newRow("same location") << "Almox A" << "Almox A" << 4.0 << true << QVariant(10.0) << QVariant(10.0);
    }
    // Each case starts from the same stock, A with 10 and B with 3. The two locations, the item's
    // total and the number of recorded moves are checked on success and on refusal alike.
    void newMove()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, q);
        QFETCH(bool, ok);
        QFETCH(QVariant, fromAfter);
        QFETCH(QVariant, toAfter);
        seed(13, {{QStringLiteral("Almox A"), 10}, {QStringLiteral("Almox B"), 3}});
        LocationTransfers t(tdb->db());
        const TransferOutcome out = move(t, from, to, q);
        QCOMPARE(out.ok, ok);
        // Compared as text, so that a quantity and the marker for a missing row go through the
        // same check.
        QCOMPARE(at(from).toString(), fromAfter.toString());
        QCOMPARE(at(to).toString(), toAfter.toString());
        QCOMPARE(total(), 13.0); // a move never changes the item's total
        QCOMPARE(moves(), ok ? 1 : 0);
        if (!ok) {
            // The flag tells a shortage from other failures without reading the message.
            QVERIFY(out.insufficient);
            QCOMPARE(out.message, QStringLiteral("Quantidade insuficiente no estoque!"));
        } else {
            // The counter in the outcome leads to the stored record, which must hold what was
            // asked for and not just exist.
            const auto rec = t.registro(out.contador);
            QVERIFY(rec);
            QCOMPARE(rec->tipo, QStringLiteral("E"));
            QCOMPARE(rec->origem, from);
            QCOMPARE(rec->quantidade, q);
            QCOMPARE(rec->hora, QTime(9, 30));
        }
    }

    // A move of nothing or backwards (which drove a location below zero), a quantity
    // a DOUBLE cannot keep, or a day outside every list: refused, in a new move and in
    // a correction alike, before any row changes.
    void refusesWhatItCannotStore_data()
    {
        QTest::addColumn<double>("q");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("message");
        const QDate day(2026, 12, 1);
        const QString qty = QStringLiteral("Quantidade inválida.");
        const QString date = QStringLiteral("Data inválida.");
        QTest::newRow("-1") << -1.0 << day << qty;
        QTest::newRow("0") << 0.0 << day << qty;
        // Comparisons such as q <= 0 are false for NaN, so a check for positive numbers has to be
        // written to catch it.
        QTest::newRow("NaN") << std::nan("") << day << qty;
        QTest::newRow("1e15") << 1e15 << day << qty;
        QTest::newRow("invalid date") << 2.0 << QDate() << date;
        // Year 1 and year 9999 are valid for QDate, so asking isValid alone would let them
        // through.
        QTest::newRow("year 1") << 2.0 << QDate(1, 1, 1) << date;
        QTest::newRow("year 9999") << 2.0 << QDate(9999, 12, 31) << date;
    }
    // Each case breaks either the quantity or the date and leaves the other good, so the message
    // must name the right one. The same bad value is tried first in a new move and then in a
    // correction.
    void refusesWhatItCannotStore()
    {
        QFETCH(double, q);
        QFETCH(QDate, data);
        QFETCH(QString, message);
        seed(13, {{QStringLiteral("Almox A"), 10}, {QStringLiteral("Almox B"), 3}});
        LocationTransfers t(tdb->db());
        TransferOutcome out = t.transfere(k, code, QStringLiteral("Almox A"), QStringLiteral("Almox B"), q, data,
                                          QTime(9, 30), QStringLiteral("x"));
        QVERIFY(!out.ok);
        QCOMPARE(out.message, message);
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 10.0);
        QCOMPARE(at(QStringLiteral("Almox B")).toDouble(), 3.0);
        QCOMPARE(moves(), 0);

        // A good move gives the correction something to work on. It leaves A with 10 - 2 = 8 and B
        // with 3 + 2 = 5, the figures that must survive the refused correction.
        out = move(t, QStringLiteral("Almox A"), QStringLiteral("Almox B"), 2);
        QVERIFY(out.ok);
        const TransferRecord lido = *t.registro(out.contador);
        TransferRecord ed = lido;
        ed.quantidade = q;
        ed.data = data;
        out = t.altera(lido, ed);
        QVERIFY(!out.ok);
        QCOMPARE(out.message, message);
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 8.0);
        QCOMPARE(at(QStringLiteral("Almox B")).toDouble(), 5.0);
        // Reads the record again: the refusal must leave the stored move as it was, besides the
        // stock.
        QVERIFY(t.registro(lido.contador)->sameAs(lido));
        QCOMPARE(total(), 13.0);
    }

    // Takes one move through a chain of corrections and then deletes it. Each step starts from the
    // stock the step before left, so the steps cannot be reordered without new figures.
    void editAndDeleteUndoTheRowAsStored()
    {
        seed(13, {{QStringLiteral("Almox A"), 10}, {QStringLiteral("Almox B"), 3}});
        LocationTransfers t(tdb->db());
        // Leaves A with 10 - 5 = 5 and B with 3 + 5 = 8.
        const int n = move(t, QStringLiteral("Almox A"), QStringLiteral("Almox B"), 5).contador;
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 5.0);

        // 5 -> 3: the origin gets 2 back, the destination gives 2.
        TransferRecord lido = *t.registro(n);
        TransferRecord ed = lido;
        ed.quantidade = 3;
        // The old quantity is undone and the new one applied: A 5 + 5 - 3 = 7, B 8 - 5 + 3 = 6.
        QVERIFY(t.altera(lido, ed).ok);
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 7.0);
        QCOMPARE(at(QStringLiteral("Almox B")).toDouble(), 6.0);

        // Only the reason: the stock stays.
        lido = *t.registro(n);
        // Starts from the record just read, not from the edited copy, since altera compares what
        // it is given with the stored row.
        ed = lido;
        ed.motivo = QStringLiteral("corrigido");
        QVERIFY(t.altera(lido, ed).ok);
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 7.0);
        QCOMPARE(t.registro(n)->motivo, QStringLiteral("corrigido"));

        // Another destination: B gives its 3 back, C gets them.
        lido = *t.registro(n);
        ed = lido;
        ed.destino = QStringLiteral("Almox C");
        // A stays at 7, B goes back to 6 - 3 = 3, and C, which had no row, gets one with 3.
        QVERIFY(t.altera(lido, ed).ok);
        QCOMPARE(at(QStringLiteral("Almox B")).toDouble(), 3.0);
        QCOMPARE(at(QStringLiteral("Almox C")).toDouble(), 3.0);

        // An edit above what the origin held is taken: only the window warns.
        lido = *t.registro(n);
        ed = lido;
        ed.quantidade = 20;
        // A becomes 7 + 3 - 20 = -10 and C 3 - 3 + 20 = 20. The stock check that stops a new move
        // does not apply to a correction, so a location can go below zero here.
        QVERIFY(t.altera(lido, ed).ok);
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), -10.0);

        lido = *t.registro(n);
        // The deletion returns all 20: A -10 + 20 = 10, C 20 - 20 = 0. C keeps its row at zero.
        QVERIFY(t.exclui(lido).ok);
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 10.0);
        QCOMPARE(at(QStringLiteral("Almox C")).toDouble(), 0.0);
        QCOMPARE(moves(), 0);
        QCOMPARE(total(), 13.0);
        // The location rows, 10 + 3 + 0, must still agree with the catalogue's 13 after all the
        // corrections.
        QVERIFY(StockService(tdb->db()).verificaEquilibrio(k, code).balanced);
    }

    void rowChangedOrDeletedMeanwhileWritesNothing()
    {
        seed(13, {{QStringLiteral("Almox A"), 10}, {QStringLiteral("Almox B"), 3}});
        LocationTransfers mine(tdb->db());
        // A second connection plays the other workstation, with its own session on the server.
        LocationTransfers other(tdb->connect(QStringLiteral("other")));
        const int n = move(mine, QStringLiteral("Almox A"), QStringLiteral("Almox B"), 5).contador;
        // The record as this workstation last saw it. It is not read again below, and so goes
        // stale on purpose.
        const TransferRecord seen = *mine.registro(n);

        TransferRecord theirs = seen;
        theirs.quantidade = 4;
        QVERIFY(other.altera(seen, theirs).ok); // A 6, B 7

        TransferRecord ed = seen;
        ed.quantidade = 1;
        // Undoing the 5 seen here instead of the 4 stored would put A at 6 + 5 - 1 = 10 and create
        // a unit from nothing. The call must notice the difference and write nothing.
        TransferOutcome out = mine.altera(seen, ed);
        QVERIFY(!out.ok);
        // Marks this refusal as a changed row, so a caller can tell it from a shortage or a server
        // error.
        QVERIFY(out.changed);
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 6.0);
        QCOMPARE(at(QStringLiteral("Almox B")).toDouble(), 7.0);
        QCOMPARE(mine.registro(n)->quantidade, 4.0);

        // Reads the record afresh, so this deletion is accepted and returns 4 to A.
        QVERIFY(other.exclui(*other.registro(n)).ok);
        // A row that is gone is reported as changed too. Undoing it a second time would leave A
        // with 15.
        out = mine.exclui(seen);
        QVERIFY(out.changed);
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 10.0);
        QCOMPARE(at(QStringLiteral("Almox B")).toDouble(), 3.0);
    }

    // Two threads each ask for all 5 units at once, for different destinations. One must get them
    // and the other must be told there is not enough, whichever comes first.
    void twoWorkstationsTakeTheLastUnits()
    {
        seed(5, {{QStringLiteral("Almox A"), 5}});
        const db::Params params = tdb->params();
        // Both threads count here. Errors have a counter of their own, so that a deadlock or a
        // lost connection does not pass for the refusal expected.
        std::atomic<int> done{0}, refused{0}, errors{0};
        std::vector<std::unique_ptr<QThread>> pool;
        for (int w = 0; w < 2; ++w)
            pool.emplace_back(QThread::create([&, w] {
                const QString name = QStringLiteral("last%1").arg(w);
                {
                    // A Qt database connection may be used just in the thread that opened it, so
                    // each thread opens one under its own name.
                    QSqlDatabase c = db::connect(name, params);
                    LocationTransfers t(c);
                    const TransferOutcome out = move(t, QStringLiteral("Almox A"),
                                                     w ? QStringLiteral("Almox B") : QStringLiteral("Almox C"), 5);
                    if (out.ok)
                        ++done;
                    else if (out.insufficient)
                        ++refused;
                    else
                        ++errors;
                }
                // Stands after the inner block so that the connection handle and the object using
                // it are gone by now; Qt wants no open handle left when a named connection is
                // removed.
                db::disconnect(name);
            }));
        for (auto &th : pool)
            th->start();
        // Waits for both threads before the counters and tables are read. The limit of a minute
        // turns a hang into a failure.
        for (auto &th : pool)
            QVERIFY(th->wait(60000));
        QCOMPARE(errors.load(), 0);
        QCOMPARE(done.load(), 1);
        QCOMPARE(refused.load(), 1);
        // If both had read the 5 before either wrote, A would now be at -5.
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 0.0);
        QCOMPARE(moves(), 1);
    }

    void failureAfterTheFirstRowLeavesNothing()
    {
        seed(13, {{QStringLiteral("Almox A"), 10}, {QStringLiteral("Almox B"), 3}});
        LocationTransfers t(tdb->db());
        // Made before the triggers exist, so that there is a stored move to correct and to delete.
        // It leaves A with 5 and B with 8.
        const int n = move(t, QStringLiteral("Almox A"), QStringLiteral("Almox B"), 5).contador;
        // The record's own statement fails once both location rows have moved.
        QVERIFY(tdb->exec(QStringLiteral("CREATE TRIGGER falha_ins BEFORE INSERT ON transfloc FOR EACH ROW "
                                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha forcada'")));
        QVERIFY(tdb->exec(QStringLiteral("CREATE TRIGGER falha_upd BEFORE UPDATE ON transfloc FOR EACH ROW "
                                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha forcada'")));
        QVERIFY(tdb->exec(QStringLiteral("CREATE TRIGGER falha_del BEFORE DELETE ON transfloc FOR EACH ROW "
                                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha forcada'")));
        // C has no row yet, so the move creates one before its record fails. That row must vanish
        // again with the rest.
        const TransferOutcome a = move(t, QStringLiteral("Almox A"), QStringLiteral("Almox C"), 2);
        const TransferRecord lido = *t.registro(n);
        TransferRecord ed = lido;
        ed.quantidade = 1;
        const TransferOutcome b = t.altera(lido, ed);
        const TransferOutcome c = t.exclui(lido);
        // The triggers go before the first check, because a failed check leaves the function and
        // they would then break each later test that records a move.
        for (const char *tr : {"falha_ins", "falha_upd", "falha_del"})
            QVERIFY(tdb->exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(tr))));
        for (const TransferOutcome *o : {&a, &b, &c}) {
            QVERIFY(!o->ok);
            // The server's own text must reach the message. It also proves that the failure was
            // the forced one and not some earlier refusal.
            QVERIFY2(o->message.contains(QStringLiteral("falha forcada")), qPrintable(o->message));
        }
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 5.0);
        QCOMPARE(at(QStringLiteral("Almox B")).toDouble(), 8.0);
        // Compared as text: a row left behind with 0 would be wrong here, and as a number it would
        // look the same.
        QCOMPARE(at(QStringLiteral("Almox C")).toString(), QStringLiteral("<sem linha>"));
        QCOMPARE(moves(), 1);
        QCOMPARE(t.registro(n)->quantidade, 5.0);
    }

    // Records two moves and has a third refused, then expects the list and the report to show the
    // same number of rows for each filter.
    void listFiltersAndReport()
    {
        seed(13, {{QStringLiteral("Almox A"), 10}, {QStringLiteral("Almox B"), 3}});
        LocationTransfers t(tdb->db());
        QVERIFY(t.transfere(k, code, QStringLiteral("Almox A"), QStringLiteral("Almox B"), 1, QDate(2026, 11, 30),
                            QTime(8, 0), QString()).ok);
        QVERIFY(t.transfere(k, code, QStringLiteral("Almox B"), QStringLiteral("Almox C"), 1.5, QDate(2026, 12, 1),
                            QTime(8, 0), QStringLiteral("inventário")).ok);
        QVERIFY(t.transfere(k, code, QStringLiteral("Almox A"), QStringLiteral("Almox C"), 1234.5, QDate(2026, 12, 2),
                            QTime(8, 0), QString()).ok == false); // more than A holds
        struct Case {
            TransferFilter f;
            int rows;
        };
        const QList<Case> cases{
            {{}, 2},
            {{QDate(2026, 12, 1), QDate(2026, 12, 1), {}, {}, {}}, 1},           // both bounds included
            {{QDate(2026, 11, 30), {}, {}, {}, {}}, 2},                           // one date: no period
            {{{}, {}, QStringLiteral("Ferramenta"), {}, {}}, 0},
            {{{}, {}, QStringLiteral("EPI"), QStringLiteral("almox b"), {}}, 1}, // the server's comparison
            {{{}, {}, QStringLiteral("Todos os tipos"), {}, QStringLiteral("Almox C")}, 1},
        };
        for (const Case &c : cases) {
            QVERIFY(t.filtra(c.f));
            QCOMPARE(t.list()->loadedCount(), c.rows);
            // The report is made from the filter itself, so it could differ from the list; both
            // are held to the same count.
            report::PreparedReport pr(t.relatorio(c.f));
            QCOMPARE(pr.rowCount(0), qint64(c.rows));
        }
        QVERIFY(t.filtra({}));
        // The name is not part of the move but comes from the item's catalogue row, which the list
        // has to bring along.
        QCOMPARE(t.list()->valueAt(0, t.list()->fieldIndex(QStringLiteral("Nome"))).toString(), QStringLiteral("Luva de raspa"));
        // The header rule's fixed-code variant: a missing row is made.
        report::Report rel = t.relatorio({});
        rel.header = reporting::montaCabecalho(tdb->db(), LocationTransfers::chaveRelatorio(), session());
        QCOMPARE(rel.header.code, QStringLiteral("REL-0160"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT CONCAT(Codigo, '|', datarevisa, '|', nomerelato) FROM isorelato "
                                            "WHERE Numero = 158 AND Nome = 'Relato'")).toString(),
                 QStringLiteral("REL-0160|2016-09-25|RELAÇÃO DE TRANSFERÊNCIAS ENTRE LOCAIS DE ARMAZENAGEM"));
        report::PreparedReport pr(std::move(rel));
        const QString csv = report::csvText(pr);
        QVERIFY2(csv.contains(QStringLiteral("1.500")) && csv.contains(QStringLiteral("Luva de raspa")), qPrintable(csv));
        QTemporaryDir dir;
        int pages = 0;
        const QString shots = qEnvironmentVariable("TAVELMOR_SHOTS"); // a folder to look at the output by eye
        QVERIFY(report::savePdf(pr, shots.isEmpty() ? dir.filePath(QStringLiteral("relato.pdf")) : shots + QStringLiteral("/relato158.pdf"),
                                nullptr, &pages));
        QCOMPARE(pages, 1);
        // A quantity with a fraction gets three decimals and a whole one none. The comma separates
        // thousands and the point decimals, while the quantity field further down also takes a
        // comma as the decimal sign.
        QCOMPARE(transferQuantityText(1234.5), QStringLiteral("1,234.500"));
        QCOMPARE(transferQuantityText(1234), QStringLiteral("1,234"));
    }

    // The window as a clerk uses it: a three-digit code, the default location's
    // quantity, the checks of the panel, and "Não" on the delete question.
    void windowFlows()
    {
        seed(13, {{QStringLiteral("Almox A"), 10}, {QStringLiteral("Almox B"), 3}});
        // Collects the messages the window shows and gives the queued answers to its questions, so
        // the test can read both afterwards.
        test::ScriptedPrompt prompt;
        TransferWindow w(tdb->db());
        auto *tipo = w.findChild<QComboBox *>(QStringLiteral("cbTipo"));
        auto *codigo = w.findChild<QLineEdit *>(QStringLiteral("edCodigo"));
        auto *qtd = w.findChild<QLineEdit *>(QStringLiteral("edQtdade"));
        auto *origem = w.findChild<QComboBox *>(QStringLiteral("cbOrigem"));
        auto *destino = w.findChild<QComboBox *>(QStringLiteral("cbDestino"));
        w.transferirItem();
        QVERIFY(w.newPanelShown());
        tipo->setCurrentText(QStringLiteral("EPI"));
        // Nothing but the type is filled in yet, so the missing code is the first thing reported.
        w.transfereEFecha();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("´Código do item tem que ser informado!"));
        codigo->setText(QStringLiteral("7"));
        // The slots for leaving a field are called by hand, because setting the text from code
        // does not move the focus.
        w.codigoSaiu();
        QCOMPARE(codigo->text(), code);
        QCOMPARE(origem->currentText(), QStringLiteral("Almox A")); // the item's default location
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbQtdOrigem"))->text(), QStringLiteral("10"));
        // One more than the 10 at A.
        qtd->setText(QStringLiteral("11"));
        w.quantidadeSaiu();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Quantidade insuficiente no estoque!"));
        QVERIFY(!w.quantityAccepted());
        // "nan" can be read as a number by a text conversion, so it needs refusing as much as 0
        // and -3.
        for (const char *bad : {"0", "-3", "nan"}) {
            qtd->setText(QLatin1String(bad));
            w.quantidadeSaiu();
            QCOMPARE(prompt.lastMessage(), QStringLiteral("Qtdade não é válida!"));
            QVERIFY(!w.quantityAccepted());
        }
        qtd->setText(QStringLiteral("2,5"));
        // The comma is read as a decimal sign, giving 2.5. The quantity now passes, so the check
        // moves on to the missing destination, although quantidadeSaiu was not called for the new
        // text.
        w.transfereEFecha();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Estoque de destino tem que ser informado!"));
        destino->setCurrentText(QStringLiteral("Almox B"));
        w.destinoEscolhido();
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbQtdDestino"))->text(), QStringLiteral("3"));
        // A typed day that does not exist is refused, never recorded as today.
        auto *data = w.findChild<QLineEdit *>(QStringLiteral("edData"));
        // Kept to put the good date back after the refused one.
        const QString today = data->text();
        data->setText(QStringLiteral("31/02/2026"));
        w.transfereEFecha();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("'31/02/2026' não é uma data válida."));
        QVERIFY(w.newPanelShown());
        QCOMPARE(moves(), 0);
        data->setText(today);
        // A successful recording shows no message, so the count must stay the same. The last
        // message would still be the one about the date.
        const int shown = prompt.messages.size();
        w.transfereEFecha();
        QCOMPARE(prompt.messages.size(), shown);
        QVERIFY(!w.newPanelShown());
        // 10 - 2.5 = 7.5 at the origin.
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 7.5);
        QCOMPARE(w.model()->rowCount(), 1);
        if (const QString shots = qEnvironmentVariable("TAVELMOR_SHOTS"); !shots.isEmpty()) {
            w.show();
            w.grab().save(shots + QStringLiteral("/tform158_list.png"));
        }

        // The edit panel shows what each side would hold; "Não" saves the edit.
        w.editaLinha(0);
        QVERIFY(w.editPanelShown());
        // What the origin would hold without this move: 7.5 + 2.5 = 10. A corrected quantity is
        // measured against this and not against the 7.5 now there.
        QCOMPARE(w.origemSaldo(), 10.0);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbEQtdOrigem"))->text(), QStringLiteral("7.500"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbEQtdDestino"))->text(), QStringLiteral("5.500"));
        if (const QString shots = qEnvironmentVariable("TAVELMOR_SHOTS"); !shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/tform158_edit.png"));
        auto *eq = w.findChild<QLineEdit *>(QStringLiteral("edEQtdade"));
        // 12 is more than the 10 available, so the window warns. altera itself would accept it.
        eq->setText(QStringLiteral("12"));
        w.edicaoQuantidadeSaiu();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Quantidade insuficiente no estoque!"));
        eq->setText(QStringLiteral("1"));
        // The answer has to be queued before excluir asks.
        prompt.answers << Prompt::No;
        w.excluir();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar esta transferência ?"));
        // "Não" keeps the move but closes the panel and stores the 1 typed above: A 10 - 1 = 9, B
        // 3 + 1 = 4.
        QVERIFY(!w.editPanelShown());
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 9.0);
        QCOMPARE(at(QStringLiteral("Almox B")).toDouble(), 4.0);
        QCOMPARE(moves(), 1);

        // The panel was closed by the first answer, so the row is opened again. "Yes" then deletes
        // the move and returns its 1 to A.
        w.editaLinha(0);
        prompt.answers << Prompt::Yes;
        w.excluir();
        QCOMPARE(moves(), 0);
        QCOMPARE(at(QStringLiteral("Almox A")).toDouble(), 10.0);
        QCOMPARE(w.model()->rowCount(), 0);
    }
};

// The window and its grabbed pictures need a full QApplication, not just a core one.
QTEST_MAIN(TestLocationTransfers)
#include "test_locationtransfers.moc"
