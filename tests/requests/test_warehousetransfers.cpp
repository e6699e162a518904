// Transfers to other warehouses against the real database: each line save books
// its own stock change with the line, so stock matches the saved lines at every
// moment (also with the editor open, also after a workstation stops); the whole
// deletion and the duplication are one transaction each.
#include "data/Db.h"
#include "purchasing/transfers/WarehouseTransfers.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <cmath>
#include <memory>

using namespace tav;
using namespace tav::transfers;

// Checks the transfer rules on the database without windows, with one invariant behind the tests:
// catalogue and location stock equal the starting figures less the quantities of the saved lines.
// WarehouseTransfers books a line's stock change together with the line itself, so changing,
// moving, deleting or duplicating lines must move both figures by the difference. Tests that touch
// stock start from seed(), which makes the expected numbers independent of the slots before. The
// location names and the number counter are set outside it.
class TestWarehouseTransfers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    const QString tool = QStringLiteral("00000123");

    // The check returns from this helper alone; a failed statement marks the test as failed but
    // the calling slot carries on.
    void run(const QString &sql)
    {
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }
    // Tool 123 with 20 in the catalogue, 8 at A; two headers, 10 and 11.
    void seed()
    {
        run("DELETE FROM transferencia");
        run("DELETE FROM regtransfere");
        run("DELETE FROM estoquef");
        run("DELETE FROM itens");
        run("INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase, NCM) VALUES "
            "('00000123', 'Alicate', 20, 10, '8203'), ('00000124', 'Serra', 5, 2, '8202')");
        // Tool 123 has 12 of its 20 at no location, while tool 124 has its 5 entirely at A. The
        // two codes let a test see that a booking reaches the right item.
        run("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000123', 'A', 8), ('00000124', 'A', 5)");
        WarehouseTransfers w(tdb->db());
        // The header number doubles as its day in December, so 10 falls on the 10th and 11 on the
        // 11th; the period filter in transfersDone and the date check in refusesWhatItCannotStore
        // depend on it.
        for (int n : {10, 11}) {
            TransferHeader h;
            h.numero = n;
            h.data = QDate(2026, 12, n);
            h.destinatario = n == 10 ? QStringLiteral("Obra Norte") : QStringLiteral("Obra Sul");
            QVERIFY(w.salvaCabecalho(h, true));
        }
    }
    double total(const QString &c = QStringLiteral("00000123"))
    {
        return tdb->scalar(QStringLiteral("SELECT Quantidade FROM itens WHERE Codigo = '%1'").arg(c)).toDouble();
    }
    double at(const QString &local, const QString &c = QStringLiteral("00000123"))
    {
        return tdb->scalar(QStringLiteral("SELECT Quantidade FROM estoquef WHERE Codigo = '%1' AND Local = '%2'")
                               .arg(c, local))
            .toDouble();
    }
    // The defaults make a complete line that can be booked; a test blanks or replaces one argument
    // to get the case it wants. The line has no key until gravaLinha stores it.
    TransferLine line(int numero, double q, const QString &local = QStringLiteral("A"),
                      const QString &tipo = QStringLiteral("F"), const QString &codigo = QStringLiteral("00000123"))
    {
        TransferLine l;
        l.numero = numero;
        l.tipo = tipo;
        l.codigo = codigo;
        l.qtdade = q;
        l.local = local;
        return l;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        run("INSERT INTO localizacao (Localizacao) VALUES ('A'), ('B')");
    }
    void cleanupTestCase() { tdb.reset(); }

    void numbers()
    {
        run("UPDATE numeros SET SeqTransfere = 'S', NumeroTransfere = 7");
        WarehouseTransfers w(tdb->db());
        QVERIFY(w.sequential());
        QCOMPARE(w.novoNumero().value, 8);
        QCOMPARE(tdb->scalar("SELECT NumeroTransfere FROM numeros").toInt(), 8);
        // Seeding leaves the counter alone and stores header 10, whose number is then used again
        // as if it were new.
        seed();
        TransferHeader h;
        h.numero = 10;
        const Outcome dup = w.salvaCabecalho(h, true);
        QVERIFY(!dup.ok);
        QVERIFY(dup.exists);
    }

    void eachSaveBooksItsOwnChange()
    {
        seed();
        WarehouseTransfers w(tdb->db());
        // The same object is saved several times below. The first save gives it its key, so the
        // later ones change the stored line and book only the difference.
        TransferLine l = line(10, 5);
        QVERIFY(w.gravaLinha(l));
        QCOMPARE(total(), 15.0);
        QCOMPARE(at("A"), 3.0);
        // Reading the lines again (the editor reopened) books nothing.
        QList<TransferLine> ls = w.linhas(10);
        QCOMPARE(ls.size(), 1);
        // estoque is what the catalogue now holds, 20 - 5 = 15, and not the 3 left at A.
        QCOMPARE(ls[0].estoque, 15.0);
        QCOMPARE(ls[0].nomeItem, QStringLiteral("Alicate"));
        QCOMPARE(ls[0].total(), 50.0);
        QCOMPARE(total(), 15.0);
        QCOMPARE(at("A"), 3.0);
        // A change 5 -> 3 gives back 2.
        l.qtdade = 3;
        QVERIFY(w.gravaLinha(l));
        // The old 5 comes back and the new 3 goes out, so both figures rise by 2: 15 to 17 and 3
        // to 5.
        QCOMPARE(total(), 17.0);
        QCOMPARE(at("A"), 5.0);
        // Another location: A gets all back, B goes negative from a new row.
        l.local = "B";
        QVERIFY(w.gravaLinha(l));
        // The old booking is undone where it was made and redone at the new place: A goes from 5
        // to 8, B from nothing to -3. The quantity is unchanged, so the catalogue stays at 17.
        QCOMPARE(at("A"), 8.0);
        QCOMPARE(at("B"), -3.0);
        QCOMPARE(total(), 17.0);
        // Deleting gives it back.
        QVERIFY(w.excluiLinha(l.autoNumero));
        QCOMPARE(total(), 20.0);
        QCOMPARE(at("B"), 0.0);
        QCOMPARE(tdb->count("transferencia"), 0);
    }

    void withoutAvailabilityCheck()
    {
        seed();
        WarehouseTransfers w(tdb->db());
        TransferLine l = line(10, 12);
        QVERIFY(w.gravaLinha(l));
        // Stock may go below zero: 8 - 12 = -4 at A, while the catalogue still has 8.
        QCOMPARE(at("A"), -4.0);
        TransferLine neg = line(10, -2);
        QVERIFY(w.gravaLinha(neg));
        // A negative quantity adds stock, as taking away -2 gives -4 + 2 = -2 at A and 8 + 2 = 10
        // in the catalogue.
        QCOMPARE(at("A"), -2.0);
        QCOMPARE(total(), 10.0);
    }

    void linesThatBookNothing_data()
    {
        // A line books stock when it has a kind, a code and a quantity other than zero; each row
        // takes one of these away. hasQ separates a missing quantity from 0, which a double column
        // cannot do.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<double>("q");
        QTest::addColumn<bool>("hasQ");
        QTest::newRow("quantity 0") << "F" << "00000123" << 0.0 << true;
        QTest::newRow("no quantity") << "F" << "00000123" << 0.0 << false;
        QTest::newRow("no code") << "F" << "" << 5.0 << true;
        QTest::newRow("no kind") << "" << "00000123" << 5.0 << true;
    }
    void linesThatBookNothing()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, codigo);
        QFETCH(double, q);
        QFETCH(bool, hasQ);
        seed();
        WarehouseTransfers w(tdb->db());
        // One good line is booked first, bringing the figures to 19 and 7, so that the cleanup can
        // be seen to keep it and to give nothing back.
        TransferLine keep = line(10, 1);
        QVERIFY(w.gravaLinha(keep));
        // The origin is left empty on purpose: a line that books nothing can be saved without it,
        // while refusals() shows that a complete line cannot.
        TransferLine l = line(10, q, {}, tipo, codigo);
        if (!hasQ)
            l.qtdade.reset();
        QVERIFY(w.gravaLinha(l));
        QCOMPARE(total(), 19.0);
        // The incomplete line is the one removed. It never took any stock, so both figures must
        // stay as they were before the cleanup.
        const Outcome o = w.limpaLinhas(10);
        QVERIFY(o);
        QCOMPARE(o.value, 1);
        QCOMPARE(tdb->count("transferencia"), 1);
        QCOMPARE(total(), 19.0);
        QCOMPARE(at("A"), 7.0);
    }

    void refusals()
    {
        seed();
        WarehouseTransfers w(tdb->db());
        // Three different reasons to refuse: no origin, a code missing from the catalogue and a
        // transfer without a header. None may leave a line or half of a booking behind, which the
        // three checks at the end confirm.
        TransferLine noLocal = line(10, 5, {});
        QCOMPARE(w.gravaLinha(noLocal).message, QStringLiteral("Local de armazenagem não informada!"));
        TransferLine unknown = line(10, 5, "A", "F", "00000999");
        QVERIFY(!w.gravaLinha(unknown));
        TransferLine noHeader = line(99, 5);
        QVERIFY(!w.gravaLinha(noHeader));
        QCOMPARE(tdb->count("transferencia"), 0);
        QCOMPARE(total(), 20.0);
        QCOMPARE(at("A"), 8.0);
    }

    // A quantity the columns cannot hold, or a header day outside every list: refused,
    // nothing booked (negatives add stock, as the transfers allow; no day yet is a new
    // header being filled).
    void refusesWhatItCannotStore_data()
    {
        // A row spoils either the quantity or the day. The seeded day of header 10 marks the
        // quantity rows, so it must stay equal to what seed() gives.
        QTest::addColumn<double>("q");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("message");
        QTest::newRow("NaN") << std::nan("") << QDate(2026, 12, 10) << "Quantidade inválida.";
        QTest::newRow("1e15") << 1e15 << QDate(2026, 12, 10) << "Quantidade inválida.";
        QTest::newRow("-1e15") << -1e15 << QDate(2026, 12, 10) << "Quantidade inválida.";
        QTest::newRow("year 1") << 1.0 << QDate(1, 1, 1) << "Data inválida.";
        QTest::newRow("year 9999") << 1.0 << QDate(9999, 12, 31) << "Data inválida.";
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(double, q);
        QFETCH(QDate, data);
        QFETCH(QString, message);
        seed();
        WarehouseTransfers w(tdb->db());
        TransferLine l = line(10, q);
        TransferHeader h = *w.cabecalho(10);
        h.data = data;
        // The day picks the call under test: unchanged means the line is saved, anything else
        // means the existing header is updated, hence the false.
        const Outcome o = h.data == QDate(2026, 12, 10) ? w.gravaLinha(l) : w.salvaCabecalho(h, false);
        QVERIFY(!o.ok);
        QCOMPARE(o.message, message);
        QCOMPARE(tdb->count("transferencia"), 0);
        // The header is read again from the database, since h in memory still carries the refused
        // day.
        QCOMPARE(w.cabecalho(10)->data, QDate(2026, 12, 10));
        QCOMPARE(total(), 20.0);
        QCOMPARE(at("A"), 8.0);
    }

    void deleteWholeTransfer()
    {
        seed();
        WarehouseTransfers w(tdb->db());
        TransferLine a = line(10, 5), b = line(10, 2, "A", "F", "00000124"), c = line(11, 1);
        QVERIFY(w.gravaLinha(a));
        QVERIFY(w.gravaLinha(b));
        QVERIFY(w.gravaLinha(c));
        QVERIFY(w.excluiTransferencia(10));
        // The 5 and 2 of transfer 10 are given back, each to its own item, and the 1 of transfer
        // 11 stays booked: 20 - 1 = 19, 8 - 1 = 7, and 5 again for tool 124.
        QCOMPARE(total(), 19.0);
        QCOMPARE(at("A"), 7.0);
        QCOMPARE(total("00000124"), 5.0);
        QCOMPARE(tdb->count("regtransfere"), 1);
        QCOMPARE(tdb->count("transferencia"), 1);
    }

    void duplicate_data()
    {
        // The reference is text because it comes from a field the user types in. The target is 11
        // in every row, so "11" is the equal case, and 12 is a number with no lines; an empty
        // message means the copy must succeed.
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "x1" << "Número inválido de transferência referência!";
        QTest::newRow("same") << "11" << "Impossível transferir para referências iguais!";
        QTest::newRow("empty") << "12" << "Nenhum item na transferência referência!";
        QTest::newRow("copies") << "10" << "";
    }
    void duplicate()
    {
        QFETCH(QString, ref);
        QFETCH(QString, message);
        seed();
        WarehouseTransfers w(tdb->db());
        TransferLine a = line(10, 5), b = line(10, 2, "A", "F", "00000124");
        QVERIFY(w.gravaLinha(a));
        QVERIFY(w.gravaLinha(b));
        const Outcome o = w.duplica(11, ref);
        QCOMPARE(o.message, message);
        if (message.isEmpty()) {
            QCOMPARE(o.value, 2);
            // The source has already taken 5 and 2, and the copy takes them again: 20 - 5 - 5 = 10
            // in the catalogue, 8 - 5 - 5 = -2 at A, and 5 - 2 - 2 = 1 for tool 124.
            QCOMPARE(total(), 10.0);
            QCOMPARE(at("A"), -2.0);
            QCOMPARE(total("00000124"), 1.0);
            QCOMPARE(tdb->count("transferencia", "Numero = 11"), 2);
            QCOMPARE(tdb->count("transferencia", "Numero = 10"), 2);
        } else {
            // After a refusal the figures are those left by the source lines alone, 15 and two
            // lines.
            QCOMPARE(total(), 15.0);
            QCOMPARE(tdb->count("transferencia"), 2);
        }
    }

    void killedWorkstationLeavesStockMatchingTheLines()
    {
        seed();
        // A second workstation saves a line and its connection dies right after.
        {
            QSqlDatabase other = tdb->connect(QStringLiteral("killed"));
            WarehouseTransfers w(other);
            TransferLine l = line(10, 5);
            QVERIFY(w.gravaLinha(l));
            // The connection is closed straight after the save, with no cleanup or closing step in
            // between. The stock must already agree with the line, as seen from the first
            // connection.
            other.close();
        }
        QCOMPARE(total(), 15.0);
        QCOMPARE(at("A"), 3.0);
        QCOMPARE(tdb->scalar("SELECT SUM(Qtdade) FROM transferencia").toDouble(), 5.0);
    }

    void transfersDone()
    {
        seed();
        WarehouseTransfers w(tdb->db());
        TransferLine a = line(10, 3), b = line(11, 1, "A", "F", "00000124");
        QVERIFY(w.gravaLinha(a));
        QVERIFY(w.gravaLinha(b));
        TransferHeader empty;
        empty.numero = 12;
        empty.destinatario = "Obra Leste";
        QVERIFY(w.salvaCabecalho(empty, true));
        DoneFilter f;
        QList<DoneRow> rows = w.realizadas(f);
        QCOMPARE(rows.size(), 2); // the header without lines is absent
        QCOMPARE(rows[0].destinatario, QStringLiteral("Obra Norte"));
        QCOMPARE(rows[0].total(), 30.0);
        QCOMPARE(rows[0].nomeItem, QStringLiteral("Alicate"));
        QCOMPARE(rows[1].nomeItem, QStringLiteral("Serra"));
        // Names and values by kind and code as the server compares them; a line whose
        // item left its catalogue, or of a kind without that code, has neither.
        run("INSERT INTO transferencia (Numero, Codigo, Tipo, Qtdade) VALUES (10, '00000124 ', 'f', 2), "
            "(10, '00000999', 'F', 1), (10, '00000123', 'E', 1)");
        rows = w.realizadas(f);
        // The three inserted lines join the two saved ones. They go in by SQL because their codes
        // or kinds are not in the form the normal save is given here.
        QCOMPARE(rows.size(), 5);
        // The trailing space and the lower-case kind still find Serra, while the two lines without
        // a match keep an empty name and a total of 0 but are listed all the same.
        QCOMPARE(rows[1].nomeItem, QStringLiteral("Serra"));
        QCOMPARE(rows[2].nomeItem, QString());
        QCOMPARE(rows[2].total(), 0.0);
        QCOMPARE(rows[3].nomeItem, QString());
        QCOMPARE(rows[3].total(), 0.0);
        // The line of 3 saved at the start is kept by its quantity; the inserted ones have 2, 1
        // and 1.
        run("DELETE FROM transferencia WHERE Numero = 10 AND Qtdade <> 3");
        // Valued at the last purchase when the catalogue has no base value.
        run("UPDATE itens SET UnitBase = 0 WHERE Codigo = '00000123'");
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, ValUnitario) VALUES "
            "(1, '1', '2026-12-01', '00001', '00000123', 'F', 1, 10)");
        // The purchase price 10 equals the former base value, so the total is again 3 x 10 = 30.
        // The later purchase at 12 then raises it to 36, showing that the newest date is used.
        QCOMPARE(w.realizadas(f).value(0).total(), 30.0);
        run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, ValUnitario) VALUES "
            "(2, '2', '2026-12-15', '00001', '00000123', 'F', 1, 12)");
        QCOMPARE(w.realizadas(f).value(0).total(), 36.0);
        f.destinatario = "Obra Sul";
        QCOMPARE(w.realizadas(f).size(), 1);
        // This text means no filter on the destination: with the kind cleared and the dates
        // applied below, a row of Obra Sul still comes back.
        f.destinatario = "Todos os almoxarifados";
        f.tipo = "E";
        QCOMPARE(w.realizadas(f).size(), 0);
        f.tipo.clear();
        f.todo = false;
        f.de = QDate(2026, 12, 11);
        f.ate = QDate(2026, 12, 31);
        QCOMPARE(w.realizadas(f).size(), 1);
        // Destinations come from the headers, so Obra Leste is offered although its transfer has
        // no lines and does not appear in the list of transfers done.
        QCOMPARE(w.destinatarios(), (QStringList{"Obra Leste", "Obra Norte", "Obra Sul"}));
        const QList<Destination> d = w.destinos({}, true);
        QCOMPARE(d.size(), 5); // three stored, the locations A and B never used
        // The search text matches part of the name regardless of case: "norte" finds Obra Norte.
        QCOMPARE(w.destinos("norte", false).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWarehouseTransfers)
#include "test_warehousetransfers.moc"
