// The repairs on a real database, each step against a seeded fault: what it removes,
// fills or rebuilds, what it must leave alone (the meaning of a negated membership
// with nulls), pending deliveries giving their stock back, failures listed with the
// database's text, and the picture migration with and without a final "/".
#include "admin/core/CaRenewal.h"
#include "admin/core/Repairs.h"
#include "platform/camera/ResizeBitmap.h"
#include "shell/settings/ZodiSettings.h"
#include "tests/support/TestDatabase.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::admin;

namespace {
// A fixed day handed to the repairs as today, so that the results do not depend on when the test
// runs. The check of return 17 in termRegisters() has the same day written out as '2026-12-19', so
// the two must change together.
const QDate kHoje(2026, 12, 19);
}

// One database serves the whole class: initTestCase() opens it, init() empties its tables before
// each test and each data row, and a test then seeds its faults, runs the repair and counts rows
// by plain SQL. The repairs thus work on whole tables without meeting another test's rows. init()
// empties tables but does not restore their structure, so a test that changes a table has to put
// it back itself.
class TestAdminRepairs : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Runs several statements given in one text. The cut is made at each semicolon, even one
    // inside quotes, so a seeded value must not contain any. Pieces of blanks alone are passed
    // over. The first statement that fails ends the work with false, and those before it stay
    // done.
    bool seed(const QString &sql)
    {
        for (const QString &s : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty() && !tdb->exec(s.trimmed()))
                return false;
        return true;
    }

private slots:
    // Qt Test calls this once before the tests. If a check fails here none of them runs, so the
    // others may take tdb as set.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    // Qt Test calls this before each test function and again before each of its data rows. Checks
    // such as "SELECT Quantidade FROM epi" have no condition and rely on the seeded row being the
    // only one, so a table newly used by a seed belongs in this list.
    void init()
    {
        QVERIFY(tdb->truncate({"empregados", "empresa", "cargos", "epi", "itens", "insumos", "estoquee", "estoquef",
                               "kit_epi", "vales", "aenviarepi", "ferramentas", "historicoenvios", "localizacao",
                               "aquisicoes", "comprainsumos", "notascompra", "emprestimos", "registrode_epi",
                               "registrosdevresp", "reginsumos", "histepi", "histdev", "devolveinsumos", "envioepi"}));
    }

    // seed; then the check, a count that must hold after "Rotina acertos".
    void acertos_data()
    {
        // Qt Test matches the type of each value with its column, and QCOMPARE wants the same type
        // on both sides. The counts are therefore written as qint64(3), not as a plain 3.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("check");
        QTest::addColumn<qint64>("expected");
        // The three conditions are joined by OR and each fits one employee, so the count reaches 3
        // only if the unregistered position was emptied, the null is still a null and the
        // registered one was left as it was.
        QTest::newRow("unregistered position emptied, a null one kept")
            << "INSERT INTO cargos (Cargo) VALUES ('Soldador'); INSERT INTO empregados (Matricula, Empresa, Cargo) VALUES "
               "('00000001','E','Pintor'),('00000002','E',NULL),('00000003','E','Soldador')"
            << "SELECT COUNT(*) FROM empregados WHERE (Matricula = '00000001' AND Cargo = '') OR "
               "(Matricula = '00000002' AND Cargo IS NULL) OR (Matricula = '00000003' AND Cargo = 'Soldador')"
            << qint64(3);
        // In SQL a negated membership in an empty list is true even for a null. The seed therefore
        // puts a row in empregados and in itens: against a filled list the null Matricula and Item
        // match nothing, and the voucher stays with its Tipo 'E'.
        QTest::newRow("a null tested value is untouched")
            << "INSERT INTO empregados (Matricula, Empresa) VALUES ('00000001','E'); INSERT INTO itens (Codigo) VALUES ('1'); "
               "INSERT INTO vales (Matricula, Item, Tipo) VALUES (NULL, NULL, 'E')"
            << "SELECT COUNT(*) FROM vales WHERE Tipo = 'E'" << qint64(1);
        // The table epi is empty here, so G1 names no registered EPI either. What sets it apart
        // from the other row is its tipo 'G'.
        QTest::newRow("kit group row stays, kit row of no EPI goes")
            << "INSERT INTO kit_epi (EPI, tipo) VALUES ('G1','G'),('00000099',NULL)"
            << "SELECT COUNT(*) FROM kit_epi WHERE EPI = 'G1'" << qint64(1);
        // Item 00000001 is in itens, 00000002 in epi and 00000003 in neither, so only the third
        // voucher changes, from 'E' to 'I'. The employee is registered so that the vouchers have
        // no other fault.
        QTest::newRow("voucher of a tool or EPI keeps its kind, others become I")
            << "INSERT INTO empregados (Matricula, Empresa) VALUES ('00000001','E'); "
               "INSERT INTO itens (Codigo) VALUES ('00000001'); INSERT INTO epi (Codigo) VALUES ('00000002'); "
               "INSERT INTO vales (Matricula, Item, Tipo) VALUES ('00000001','00000001','F'),('00000001','00000002','E'),"
               "('00000001','00000003','E')"
            << "SELECT COUNT(*) FROM vales WHERE (Item = '00000001' AND Tipo = 'F') OR (Item = '00000002' AND Tipo = 'E') "
               "OR (Item = '00000003' AND Tipo = 'I')"
            << qint64(3);
        QTest::newRow("stock of an unregistered EPI deleted")
            << "INSERT INTO epi (Codigo) VALUES ('00000001'); INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES "
               "('00000001','A',1),('00000002','A',1)"
            << "SELECT COUNT(*) FROM estoquee" << qint64(1);
        // Six conditions on a single row, so a count of 1 proves them together: the dates of 1899
        // and 1800 became null, the one of 2024 stayed, the null quantity became 0, and the
        // invoice and supplier left out of the INSERT got 'N/C' and '00000'.
        QTest::newRow("impossible purchase dates cleared")
            << "INSERT INTO itens (Codigo) VALUES ('00000001'); INSERT INTO aquisicoes (Contador, Item, Tipo, Data, Dataca, "
               "VenctoNota, Qtdade) VALUES (1,'00000001','F','1899-12-31','1800-01-01','2024-01-01', NULL)"
            << "SELECT COUNT(*) FROM aquisicoes WHERE Data IS NULL AND Dataca IS NULL AND VenctoNota = '2024-01-01' "
               "AND Qtdade = 0 AND NotaFiscal = 'N/C' AND Fornecedor = '00000'"
            << qint64(1);
        // A loan counts as returned by its NumDevol, here 7. The missing return date is filled
        // with the delivery date, 2024-05-02, and not with today's.
        QTest::newRow("returned loan gets its return date")
            << "INSERT INTO emprestimos (Numero, Matricula, Codigo, Quantidade, DataEntrega, NumDevol) VALUES "
               "(1,'00000001','00000001',1,'2024-05-02',7)"
            << "SELECT COUNT(*) FROM emprestimos WHERE DataDevol = '2024-05-02'" << qint64(1);
        // 'Sumiu' is not in localizacao and the second row has no place at all. Both must end with
        // the EPI's own 'Central', so in this column a null is filled, unlike the null position in
        // the first row of this table.
        QTest::newRow("delivery history location taken from the EPI")
            << "INSERT INTO empregados (Matricula, Empresa) VALUES ('00000001','E'); INSERT INTO localizacao VALUES ('Central'); "
               "INSERT INTO epi (Codigo, Localizacao) VALUES ('00000001','Central'); "
               "INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Local) VALUES (1,'00000001','00000001','E','Sumiu'),"
               "(2,'00000001','00000001','E',NULL)"
            << "SELECT COUNT(*) FROM historicoenvios WHERE Local = 'Central'" << qint64(2);
    }
    // Each data row goes through the whole routine and not just the step it is named after, so a
    // seed must also be sound for the other steps or they may remove what the check counts. The
    // settings path does not exist, which leaves no picture folder to migrate.
    void acertos()
    {
        QFETCH(QString, setup);
        QFETCH(QString, check);
        QFETCH(qint64, expected);
        QVERIFY(seed(setup));
        Repairs r(tdb->db());
        const QList<RepairFailure> f = r.rotinaAcertos(QStringLiteral("/nonexistent/Zodi.ini"), kHoje);
        // The failures are printed to help explain a wrong count. The count below is what decides
        // the test.
        for (const RepairFailure &x : f)
            qWarning() << x.step << x.error;
        QCOMPARE(tdb->scalar(check).toLongLong(), expected);
    }

    // Today's date, which the repairs write into rows without one, must be a day of
    // the program's years: otherwise nothing runs and the refusal is the one failure.
    void today_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<bool>("runs");
        // QDate() is invalid to Qt itself, but the days of year 1 and year 9999 are valid dates
        // there. Those two rows show that the repairs check the range of years as well as
        // QDate::isValid().
        QTest::newRow("unreadable") << QDate() << false;
        QTest::newRow("year 1") << QDate(1, 1, 1) << false;
        QTest::newRow("year 9999") << QDate(9999, 12, 31) << false;
        QTest::newRow("a day") << kHoje << true;
    }
    void today()
    {
        QFETCH(QDate, hoje);
        QFETCH(bool, runs);
        QVERIFY(seed("INSERT INTO histepi (Contador, Data) VALUES (1, NULL)"));
        Repairs r(tdb->db());
        // Both routines have already run, in this order and on the same seed, when the loop body
        // is first entered. For a good day the body does nothing and the check after the loop
        // decides.
        for (const QList<RepairFailure> &f : {r.acertaTermos(hoje), r.rotinaAcertos(QStringLiteral("/nonexistent/Zodi.ini"), hoje)}) {
            if (runs)
                continue;
            QCOMPARE(f.size(), 1);
            QCOMPARE(f.first().error, QStringLiteral("Data inválida."));
        }
        // The undated row shows whether anything ran: after a refused day it is still there with
        // its null, after a good one no row without a date is left.
        QCOMPARE(tdb->count("histepi", "Data IS NULL"), qint64(runs ? 0 : 1));
    }

    // A CA's renewed validity is a day of the program's years, or nothing changes.
    void caRenewalDates_data()
    {
        // An empty refusal stands for a renewal that must succeed. The same column so chooses both
        // the expected error and the date expected in the table.
        QTest::addColumn<QDate>("validade");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("unreadable") << QDate() << "Data inválida.";
        QTest::newRow("year 1") << QDate(1, 1, 1) << "Data inválida.";
        QTest::newRow("year 9999") << QDate(9999, 12, 31) << "Data inválida.";
        QTest::newRow("a day") << QDate(2030, 6, 30) << "";
    }
    void caRenewalDates()
    {
        QFETCH(QDate, validade);
        QFETCH(QString, refusal);
        QVERIFY(seed("INSERT INTO envioepi (Matricula, Codigo, Quantidade, Data, CA, DtVenceCA) VALUES "
                     "('00000001', '00000010', 1, '2024-03-10', '123', '2025-01-01')"));
        const CaRenewalResult r = renovaValidadeCA(tdb->db(), "123", validade, QDate());
        QCOMPARE(r.ok ? QString() : r.error, refusal);
        // The stored date is read in both cases. An accepted renewal must have written 2030-06-30,
        // and a refused one must have left the seeded 2025-01-01, since the right error text alone
        // would not show that nothing was written.
        QCOMPARE(tdb->scalar("SELECT DtVenceCA FROM envioepi").toDate(),
                 refusal.isEmpty() ? validade : QDate(2025, 1, 1));
    }

    // Pending deliveries removed by the repair give back the stock they took.
    void pendingDeliveriesGiveStockBack()
    {
        QVERIFY(seed("INSERT INTO empregados (Matricula, Empresa) VALUES ('00000001','E');"
                     "INSERT INTO localizacao VALUES ('Central');"
                     "INSERT INTO epi (Codigo, Quantidade) VALUES ('00000007', 3);"
                     "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000007','Central',3);"
                     "INSERT INTO itens (Codigo, Quantidade) VALUES ('00000003', 0);"
                     // no creation date; an unknown employee; an EPI no longer registered
                     "INSERT INTO aenviarepi (contador, Matricula, Codigo, Quantidade, Local, DataCriacao) VALUES "
                     "(1,'00000001','00000007',2,'Central',NULL),(2,'00000009','00000007',1,'Central','2024-01-01'),"
                     "(3,'00000001','00000008',5,'Central',NULL),(4,'00000001','00000007',1,'Central','2024-01-01');"
                     "INSERT INTO ferramentas (contador, Matricula, Codigo, Quantidade, Local, Data) VALUES "
                     "(1,'00000009','00000003',1,'Central','2024-01-01')"));
        Repairs r(tdb->db());
        const QList<RepairFailure> f = r.rotinaAcertos(QStringLiteral("/nonexistent/Zodi.ini"), kHoje);
        // QVERIFY2 may build its message even when the check holds. value(0) gives an empty entry
        // for an empty list, where first() needs at least one element.
        QVERIFY2(f.isEmpty(), qPrintable(f.value(0).step + ": " + f.value(0).error));
        QCOMPARE(tdb->count("aenviarepi"), qint64(1)); // the sound row stays
        QCOMPARE(tdb->count("ferramentas"), qint64(0));
        // The seed starts at 3. Row 1 gives back 2 and row 2 gives back 1, which makes 6. Row 3
        // asks for 5 of an EPI that is not registered, so it goes without adding to this one, and
        // row 4 is sound and keeps the 1 it took. The total and the stock by place must agree.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM epi").toDouble(), 6.0);
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquee WHERE Local = 'Central'").toDouble(), 6.0);
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM itens").toDouble(), 1.0);
        // The seed puts no row in estoquef, so the 1 found here is in a row the repair had to
        // create for the tool, not in one it raised.
        QCOMPARE(tdb->scalar("SELECT SUM(Quantidade) FROM estoquef").toDouble(), 1.0);
    }

    // A step is made to fail by taking its table away. The routine must list that failure and go
    // on, which the emptied position and the removed kit row show at the end.
    void failedStepIsListedAndTheRestRuns()
    {
        QVERIFY(seed("INSERT INTO cargos (Cargo) VALUES ('Soldador'); INSERT INTO empregados (Matricula, Empresa, Cargo) "
                     "VALUES ('00000001', 'E', 'Pintor'); INSERT INTO kit_epi (EPI, tipo) VALUES (NULL, NULL)"));
        QVERIFY(tdb->exec("RENAME TABLE bancoimagens TO bancoimagens_fora"));
        Repairs r(tdb->db());
        const QList<RepairFailure> f = r.rotinaAcertos(QStringLiteral("/nonexistent/Zodi.ini"), kHoje);
        // The table gets its name back before anything is checked. A failed QVERIFY or QCOMPARE
        // leaves the function at once, and the tests after it would then run without bancoimagens.
        QVERIFY(tdb->exec("RENAME TABLE bancoimagens_fora TO bancoimagens"));
        QCOMPARE(f.size(), 2);
        QCOMPARE(f[0].step, QStringLiteral("Banco de Imagens sem matrícula..."));
        QVERIFY2(f[0].error.contains(QStringLiteral("bancoimagens")), qPrintable(f[0].error));
        QCOMPARE(tdb->count("empregados", "Cargo = ''"), qint64(1));      // after it
        QCOMPARE(tdb->count("kit_epi"), qint64(0));                    // after it
    }

    // Seeds history, registers, returns and purchases together and runs acertaTermos() once, then
    // checks each kind of register by itself. The failures must be empty first, since a step that
    // did not run could also leave the counts that are expected to be 0.
    void termRegisters()
    {
        QVERIFY(seed(
            // EPI term 120 on two dates: the newer decides; term 0 and null make no register.
            "INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, NumeroTermo, DtVenceCA) VALUES "
            "(1,'00000001','00000007','E','2024-03-01',120,'1900-01-01'),(2,'00000002','00000007','E','2024-03-05',120,NULL),"
            "(3,'00000001','00000007','E','2024-03-05',0,NULL),(4,'00000001','00000007','E','2024-03-05',NULL,NULL),"
            "(5,'00000003','00000003','F','2024-02-01',44,NULL),(6,'00000003','00000003','E',NULL,55,NULL);"
            // a register no history refers to, and one to be corrected
            "INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('R',999,'2024-01-01','00000001'),"
            "('R',120,'2020-01-01','00000009');"
            "INSERT INTO registrosdevresp (Tipo, Numero, Data, Matricula) VALUES ('D',555,'2024-01-01','00000001');"
            // an EPI return without a date: today's, then its register
            "INSERT INTO histepi (Contador, Matricula, EPI, NumeroDevol, Data) VALUES (1,'00000004','00000007',17,NULL);"
            // a misc return awaiting its term makes no D/0 register
            "INSERT INTO devolveinsumos (Contador, Matricula, Codigo, Data, NumeroTermo) VALUES "
            "(1,'00000005','00000005','2024-04-01',NULL),(2,'00000005','00000005','2024-04-01',0),"
            "(3,'00000005','00000005','2024-04-02',8);"
            // two lines of one invoice without header; one of an invoice that has it
            "INSERT INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES ('900','00001','2024-01-01');"
            "INSERT INTO aquisicoes (Contador, NotaFiscal, Fornecedor, Data, DocumentoCompra, Item, Tipo) VALUES "
            "(1,'123','00002','2024-02-10','DOC-B','00000007','E'),(2,'123','00002','2024-02-01','DOC-A','00000007','E'),"
            "(3,'900','00001','2024-03-01','DOC-C','00000007','E');"
            "INSERT INTO comprainsumos (Contador, NotaFiscal, Fornecedor, Data, DocumentoCompra, Codigo) VALUES "
            "(1,'77','00003','2024-05-01','DOC-I','00000005')"));
        Repairs r(tdb->db());
        const QList<RepairFailure> f = r.acertaTermos(kHoje);
        QVERIFY2(f.isEmpty(), qPrintable(f.value(0).step + ": " + f.value(0).error));
        // 999 stays: a history row without a term number puts a null in the sub-select,
        // and a negated membership then matches nothing.
        QCOMPARE(tdb->count("registrode_epi", "Tipo = 'R'"), qint64(2));
        // The register of term 120 was seeded as 00000009 of 2020-01-01. Its history has rows of
        // 2024-03-01 and 2024-03-05, and the later one must give both the employee and the date.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Matricula, ' ', Data) FROM registrode_epi WHERE Tipo = 'R' AND Numero = 120")
                     .toString(),
                 QStringLiteral("00000002 2024-03-05"));
        // Term 44 comes from a history row of Tipo 'F', so its register is made in
        // registrosdevresp. The terms of Tipo 'E' go to registrode_epi.
        QCOMPARE(tdb->count("registrosdevresp", "Tipo = 'R' AND Numero = 44 AND Matricula = '00000003'"), qint64(1));
        QCOMPARE(tdb->count("registrosdevresp", "Tipo = 'D'"), qint64(0)); // no return history refers to 555
        // Only the first history row was seeded with a date here, 1900-01-01. None left means that
        // it was cleared and that the null ones were not filled.
        QCOMPARE(tdb->count("historicoenvios", "DtVenceCA IS NOT NULL"), qint64(0));
        // The register carries the day given to the undated return, which shows that the return is
        // dated before its register is made.
        QCOMPARE(tdb->count("registrode_epi", "Tipo = 'D' AND Numero = 17 AND Data = '2026-12-19'"), qint64(1));
        // Of the three returns, with term null, 0 and 8, only the last makes a register. The total
        // is checked besides number 8 so that an extra register would show.
        QCOMPARE(tdb->count("reginsumos", "Tipo = 'D'"), qint64(1));
        QCOMPARE(tdb->count("reginsumos", "Tipo = 'D' AND Numero = 8"), qint64(1));
        // One header each for invoices 900, 123 and 77. The two lines of 123 share one header,
        // which takes the earliest date, 2024-02-01, with the document of that same line, DOC-A,
        // although that line has the higher Contador. Invoice 900 already had its header and gets
        // no second one.
        QCOMPARE(tdb->count("notascompra"), qint64(3));
        QCOMPARE(tdb->count("notascompra", "NotaFiscal = '123' AND Data = '2024-02-01' AND DocumentoCompra = 'DOC-A'"), qint64(1));
        QCOMPARE(tdb->count("notascompra", "NotaFiscal = '77' AND DocumentoCompra = 'DOC-I'"), qint64(1));
        // A second run changes nothing more.
        QVERIFY(r.acertaTermos(kHoje).isEmpty());
        QCOMPARE(tdb->count("notascompra"), qint64(3));
        // The three are R 999, R 120 and D 17. Term 55, whose history row has no date, has added
        // none in either run.
        QCOMPARE(tdb->count("registrode_epi"), qint64(3));
    }

    void pictureMigration_data()
    {
        QTest::addColumn<bool>("finalSlash");
        QTest::newRow("folder with a final /") << true;
        QTest::newRow("folder without it: a prefix") << false;
    }
    // The column foto holds a file name before the migration and the picture itself after it. One
    // name has its file and the other has none, so a single run shows both a stored picture and a
    // name left alone.
    void pictureMigration()
    {
        QFETCH(bool, finalSlash);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + QStringLiteral("/epi");
        QVERIFY(QDir().mkpath(folder));
        QImage img(208, 240, QImage::Format_RGB32);
        img.fill(Qt::red);
        // The file looked for is the setting followed by the stored name.
        const QString file = finalSlash ? folder + QStringLiteral("/capacete.jpg") : folder + QStringLiteral("capacete.jpg");
        // With the final "/" the picture is epi/capacete.jpg, inside the folder. Without it the
        // setting "epi" and the name join into epicapacete.jpg, which lies beside the folder.
        QVERIFY(img.save(file, "JPG"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, foto) VALUES ('00000001', 'capacete.jpg'), ('00000002', 'sumiu.jpg')"));
        const QString ini = dir.path() + QStringLiteral("/Zodi.ini");
        {
            // The block ends the life of this ZodiFile, already saved, before migraImagens() opens
            // the same path.
            zodi::ZodiFile f(ini);
            f.setValue(zodi::kImagens, QStringLiteral("caminhoe"), finalSlash ? folder + QStringLiteral("/") : folder);
            // The folder "nada" is never created. A setting that points to a missing folder must
            // not count as a failure.
            f.setValue(zodi::kImagens, QStringLiteral("caminhof"), dir.path() + QStringLiteral("/nada/"));
            QVERIFY(f.save());
        }
        Repairs r(tdb->db());
        Repairs::Migration m = r.migraImagens(ini);
        QVERIFY2(m.failure.isEmpty(), qPrintable(m.failure));
        QVERIFY(m.ran);
        // Only capacete.jpg is counted. The missing sumiu.jpg neither counts nor fails, and the
        // check further down finds its name still in the column.
        QCOMPARE(m.stored, 1);
        QImage stored;
        // The file was a JPG of 208 by 240. It must come back as a BMP of 104 by 120, half of each
        // side.
        QVERIFY(stored.loadFromData(tdb->scalar("SELECT foto FROM epi WHERE Codigo = '00000001'").toByteArray(), "BMP"));
        QCOMPARE(stored.size(), QSize(104, 120));
        QCOMPARE(tdb->scalar("SELECT foto FROM epi WHERE Codigo = '00000002'").toByteArray(), QByteArray("sumiu.jpg"));
        // The migration empties the folder setting once it is done. Otherwise a second run would
        // take the stored pictures for file names.
        QVERIFY(zodi::ZodiFile(ini).value(zodi::kImagens, QStringLiteral("caminhoe")).isEmpty());
        // A second run finds no section and changes nothing.
        m = r.migraImagens(ini);
        QVERIFY(!m.ran);
    }

    // A file that exists but cannot be read as a picture stops the run, unlike a missing one,
    // which is passed over. What was stored before it stays stored.
    void unreadablePictureStopsTheMigration()
    {
        QTemporaryDir dir;
        QFile bad(dir.path() + QStringLiteral("/a.jpg"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        // Closing writes out what is still in the buffer, so the migration finds the text in the
        // file and not an empty one.
        bad.close();
        QImage img(50, 40, QImage::Format_RGB32); // smaller than the photo: still reduced, never read outside
        img.fill(Qt::blue);
        QVERIFY(img.save(dir.path() + QStringLiteral("/b.png")));
        // The bad file sits between two good ones. With the rows taken in order of Codigo, the
        // first is stored, the second stops the run, and the third must still hold its name.
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, foto) VALUES ('00000001', 'b.png'), ('00000002', 'a.jpg'), ('00000003', 'b.png')"));
        const QString ini = dir.path() + QStringLiteral("/Zodi.ini");
        {
            zodi::ZodiFile f(ini);
            f.setValue(zodi::kImagens, QStringLiteral("caminhoe"), dir.path() + QStringLiteral("/"));
            QVERIFY(f.save());
        }
        Repairs r(tdb->db());
        const Repairs::Migration m = r.migraImagens(ini);
        QVERIFY(m.failure.contains(QStringLiteral("a.jpg")));
        QCOMPARE(m.stored, 1);
        QCOMPARE(tdb->scalar("SELECT foto FROM epi WHERE Codigo = '00000003'").toByteArray(), QByteArray("b.png"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to be included at
// the end, after the class it refers to.
QTEST_MAIN(TestAdminRepairs)
#include "test_adminrepairs.moc"
