// What custody cost by the day: the days of a span inside the period, which spans
// are listed, the date checks and the employee entry, and the print.
#include "reports/custody/history/DailyValues.h"
#include "reports/custody/history/DailyValuesWindow.h"

#include "platform/Days.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// DiasEntre() of these two gives 30, not 31, which is why a tool held through the whole of March
// costs 30 daily values in spans().
const QDate kDe(2026, 3, 1), kAte(2026, 3, 31);

// Four of these movements reach the list: held 1, returned 1 and 4, and the misc item. Another row
// inside the period changes what both spans() and prints() expect.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Empresa, Dt_Demissao) VALUES ('00000001','Ana','X',NULL),"
    " ('00000002','Beto','X','2026-01-31')",
    "INSERT INTO itens (Codigo, Nome, valordia) VALUES ('F1','Furadeira',2), ('F0','Serra',0), ('FN','Lima',NULL)",
    "INSERT INTO insumos (Codigo, Nome, valordia) VALUES ('I1','Lona',1)",
    // Held: before the period (counts from its start); a value only on the movement
    // of an item without one; delivered after the period.
    "INSERT INTO envioferramenta (contador, Matricula, Codigo, Data, Hora, Quantidade, valordia, NumeroResp) VALUES"
    " (1,'00000001','F1','2026-02-10','08:00',1,NULL,7), (2,'00000001','F0','2026-03-02','08:00',1,5,7),"
    " (3,'00000001','FN','2026-03-02','08:00',1,5,7), (4,'00000001','F1','2026-04-05','08:00',1,NULL,7)",
    // Returned: next day with its own value; before the period; delivered after it;
    // returned before its delivery.
    "INSERT INTO histdev (Cotador, Matricula, Ferramenta, DataEntrega, HoraEntrega, Data, Hora, Quant, valordia, NumeroResp,"
    " NumeroDevol) VALUES (1,'00000001','F1','2026-03-10','08:00','2026-03-11','09:00',2,3,8,9),"
    " (2,'00000001','F1','2026-01-01','08:00','2026-02-20','09:00',1,NULL,8,NULL),"
    " (3,'00000001','F1','2026-04-02','08:00','2026-04-03','09:00',1,NULL,8,NULL),"
    " (4,'00000001','F1','2026-03-15','08:00','2026-03-12','09:00',1,NULL,8,NULL)",
    // A misc item issued but not yet under a printed term counts as held.
    "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Hora, Quantidade, NumeroTermo) VALUES"
    " (1,'00000002','I1','2026-03-30','10:00',4,NULL)",
};

} // namespace

// All slots share one seeded database and run in the order they are declared. The order matters:
// dateChecksAndEmployee() expects no row for report 167 yet, so a slot that prints must stay below
// it.
class TestCustodyDailyValues : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Runs the query without a window. The build is finished whether or not the read succeeded,
    // and the rows stay readable after it is gone, which spans() relies on.
    bool lista(const DailyFilter &f, reporting::Linhas *l)
    {
        reporting::ReportBuild b(tdb->db());
        const bool ok = DailyValues::le(b, f, l);
        b.termina();
        return ok;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // The statement itself is the failure message, so the log shows which one broke. A failure
        // here keeps QtTest from running the other slots.
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }

    void days_data()
    {
        QTest::addColumn<QDate>("entrega");
        QTest::addColumn<QDate>("devolucao");
        // Counted from the later of delivery and period start to the earlier of return and period
        // end; an invalid return date means still held.
        QTest::addColumn<int>("dias");
        QTest::newRow("held from before the period") << QDate(2026, 2, 10) << QDate() << DiasEntre(kDe, kAte);
        QTest::newRow("held from inside") << QDate(2026, 3, 20) << QDate() << 11;
        QTest::newRow("same day") << QDate(2026, 3, 10) << QDate(2026, 3, 10) << 1;
        // Same day and next day both cost one day: a difference of 0 is raised to 1, a difference
        // of 1 stays as it is.
        QTest::newRow("next day") << QDate(2026, 3, 10) << QDate(2026, 3, 11) << 1;
        QTest::newRow("two days") << QDate(2026, 3, 10) << QDate(2026, 3, 12) << 2;
        // Cut at the end of the period: 25/03 to 31/03 is 6 days, and the days in April do not
        // count.
        QTest::newRow("returned after the period") << QDate(2026, 3, 25) << QDate(2026, 4, 10) << 6;
        QTest::newRow("delivered on the last day") << kAte << QDate() << 1;
        // The minimum of one day does not apply to a return dated before its delivery. It counts
        // 0, and spans() still lists such a row, with a total of 0.
        QTest::newRow("returned before its delivery") << QDate(2026, 3, 15) << QDate(2026, 3, 12) << 0;
    }
    void days()
    {
        QFETCH(QDate, entrega);
        QFETCH(QDate, devolucao);
        QFETCH(int, dias);
        QCOMPARE(DailyValues::dias(kDe, kAte, entrega, devolucao), dias);
    }

    void spans()
    {
        DailyFilter f;
        f.de = kDe;
        f.ate = kAte;
        // Sorting by delivery date fixes the order of the expected rows. Kind and situation keep
        // their defaults, which let through tools and misc items, held and returned.
        f.ordem = DailyFilter::DataEntrega;
        reporting::Linhas l;
        QVERIFY(lista(f, &l));
        QStringList got;
        // The total is days x daily value x quantity: the second row gives 1 x 3 x 2 = 6, the 3
        // coming from the movement in place of the catalogue's 2. A held item leaves return date
        // and return term empty, hence the double space, while a returned one with a NULL
        // NumeroDevol reads 0, as in 8/0.
        for (int i = 0; i < l.size(); ++i)
            got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(l.valor(i, "tipo").toString(), l.valor(i, "datae").toDate().toString("dd/MM"),
                            l.valor(i, "datar").toDate().toString("dd/MM"), l.valor(i, "dias").toString(),
                            l.valor(i, "valorunit").toString(), l.valor(i, "valortotal").toString(),
                            l.valor(i, "termoentrega").toString() + "/" + l.valor(i, "termodevolucao").toString());
        // Catalogue value 0 or none never listed; the bounds of held and returned spans.
        QCOMPARE(got, (QStringList{"F 10/02  30 2 60 7/", "F 10/03 11/03 1 3 6 8/9", "F 15/03 12/03 0 2 0 8/0",
                                   "I 30/03  1 1 4 0/"}));
        QCOMPARE(l.valor(3, "nome").toString(), QString("Beto"));
        f.situacao = DailyFilter::EmPoder;
        f.tipo = DailyFilter::Ferramentas;
        QVERIFY(lista(f, &l));
        QCOMPARE(l.size(), 1);
        // The filter is still on tools from the step before. Beto has just the misc item he holds,
        // so the read succeeds with no rows: an empty result is not a failure.
        f.situacao = DailyFilter::Devolvidos;
        f.matricula = "00000002";
        QVERIFY(lista(f, &l));
        QCOMPARE(l.size(), 0);
    }

    void dateChecksAndEmployee()
    {
        test::ScriptedPrompt prompt;
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        DailyValuesWindow w(tdb->db());
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("date inicial deve ser informada!"));
        w.de()->setData(kDe);
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("date final deve ser informada!"));
        QCOMPARE(shown, 0);
        // A refused print leaves no trace: the report's own row is made by the first print that
        // goes through, not by opening the window.
        QCOMPARE(tdb->scalar("SELECT COUNT(*) FROM isorelato WHERE Numero = 167").toInt(), 0);
        w.ate()->setData(kAte);
        // A number not found is said and still filters.
        w.matricula()->setText("9");
        w.saiMatricula();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado"));
        // The number is filled with zeros to the eight digits the tables store.
        QCOMPARE(w.matricula()->text(), QString("00000009"));
        QVERIFY(w.imprime());
        QCOMPARE(w.filtro().matricula, QString("00000009"));
        w.matricula()->setText("2");
        w.saiMatricula();
        QCOMPARE(w.nome()->text(), QString("Beto"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Este empregado está registrado como DEMITIDO."));
        QCOMPARE(shown, 1);
        // The first print made the report's row.
        QCOMPARE(tdb->scalar("SELECT Codigo FROM isorelato WHERE Numero = 167 AND Nome = 'Relato'").toString(),
                 QString("REL-0167"));
        report::setPreviewHandler({});
    }

    // The name beside the number is always the number's: never an earlier employee's.
    void employeeLabelFollowsTheNumber_data()
    {
        QTest::addColumn<QStringList>("entradas");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("filtro");
        QTest::newRow("found") << QStringList{"2"} << "Beto" << "00000002";
        // The label is emptied, yet the filter keeps the unknown number, so the print is not
        // widened to every employee.
        QTest::newRow("found, then not found") << QStringList{"2", "9"} << "" << "00000009";
        QTest::newRow("found, then emptied") << QStringList{"2", ""} << "Todos os empregados" << "";
        // Blanks count as empty; filled with zeros like a number, they would filter on an employee
        // that does not exist.
        QTest::newRow("found, then blanks") << QStringList{"2", "  "} << "Todos os empregados" << "";
    }
    void employeeLabelFollowsTheNumber()
    {
        QFETCH(QStringList, entradas);
        QFETCH(QString, nome);
        QFETCH(QString, filtro);
        test::ScriptedPrompt prompt;
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
        DailyValuesWindow w(tdb->db());
        w.de()->setData(kDe);
        w.ate()->setData(kAte);
        for (const QString &m : entradas) {
            w.matricula()->setText(m);
            w.saiMatricula();
        }
        QCOMPARE(w.nome()->text(), nome);
        QVERIFY(w.imprime());
        QCOMPARE(w.filtro().matricula, filtro);
        report::setPreviewHandler({});
    }

    void prints()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("d.pdf");
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        DailyValuesWindow w(tdb->db());
        w.de()->setData(kDe);
        w.ate()->setData(kAte);
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        QStringList words;
        for (const test::PdfWord &x : test::pdfWords(pdf))
            words << x.text;
        const QString all = words.join(' ');
        // 70.00 is the sum of the four spans: 60 + 6 + 0 + 4.
        for (const char *t : {"RELAÇÃO DE SESSÕES DE USO DE ITENS", "Período: 01/03/2026 até 31/03/2026", "TERMO DEVOLUÇÃO",
                              "Furadeira", "Lona", "TOTAL", "70.00", "4.000"})
            QVERIFY2(all.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + " in " + all));
        QVERIFY2(test::pdfOverlaps(pdf).isEmpty(), qPrintable(test::pdfOverlaps(pdf).join('\n')));
    }
};

// Creates the application object that the windows need, then runs the slots. The .moc include
// below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCustodyDailyValues)
#include "test_custodydailyvalues.moc"
