// Deliveries against irrecoverable write-offs: the days of use of each delivery
// group, returns counted per term, losses without loans, the synthesis of a kind,
// the period mode's write-off matching, the window's messages, prints and exports.
#include "reports/custody/history/DeliveryResults.h"
#include "reports/custody/history/DeliveryResultsWindow.h"

#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// Each case of the days-of-use table has its own EPI (E0000001..), delivered under
// term 10 on 01/03/2026 to Ana, unless the case says otherwise.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001','Ana','X'), ('00000002','Bruno','X')",
    "INSERT INTO epi (Codigo, Nome, VidaUtil, UnitBase) VALUES ('E0000001','Luva',30,10), ('E0000002','Bota',30,10),"
    " ('E0000003','Capa',30,10), ('E0000004','Mascara',30,10), ('E0000005','Oculos',30,10), ('E0000006','Protetor',30,10),"
    " ('E0000007','Avental',0,10), ('E0000008','Cinto',30,10), ('E0000009','Touca',60,2)",
    "INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, Quantidade, NumeroTermo) VALUES"
    " (1,'00000001','E0000001','E','2026-03-01',1,10), (2,'00000001','E0000002','E','2026-03-01',1,10),"
    " (3,'00000001','E0000003','E','2026-03-01',1,10), (4,'00000001','E0000004','E','2026-03-01',1,10),"
    " (5,'00000001','E0000005','E','2026-03-01',1,10),"
    // one term in two delivery groups (different quantities)
    " (6,'00000001','E0000006','E','2026-03-01',1,10), (7,'00000001','E0000006','E','2026-03-01',2,10),"
    " (8,'00000001','E0000007','E','2026-03-01',1,10), (9,'00000001','E0000008','E','2026-03-01',0,10),"
    // the period mode: Ana twice, Bruno once
    " (10,'00000001','E0000009','E','2026-03-10',2,20), (11,'00000001','E0000009','E','2026-03-20',1,21),"
    " (12,'00000002','E0000009','E','2026-03-05',4,22), (13,'00000001','E0000009','E','2026-01-05',1,19)",
    "INSERT INTO histepi (Contador, Matricula, EPI, Data, Quantidade, NumeroResp) VALUES"
    " (1,'00000001','E0000001','2026-03-01',1,10), (2,'00000001','E0000002','2026-03-02',1,10),"
    " (3,'00000001','E0000003','2026-03-03',1,10), (4,'00000001','E0000005','2026-02-20',1,10),"
    " (5,'00000001','E0000006','2026-03-03',1,10), (6,'00000001','E0000007','2026-03-03',1,10),"
    " (7,'00000001','E0000009','2026-03-08',1,20), (8,'00000001','E0000009','2026-03-21',1,21),"
    " (9,'00000002','E0000009','2026-03-05',2,22)",
    "INSERT INTO irrecuperavel (Numero, Codigo, Tipo, Matricula, Data, Quantidade, Unidade) VALUES"
    " (1,'E0000006','E','00000001','2026-03-03',1,NULL), (2,'E0000009','E','00000001','2026-03-08',1,NULL),"
    " (3,'E0000009','E','00000002','2026-03-05',2,NULL),"
    // a loan's write-off under Ana's number
    " (4,'E0000006','E','00000001','2026-03-04',5,'LOC')",
    "INSERT INTO emprestimos (Numero, Empresa, Codigo, Tipo, Matricula, DataDevol, Irrecuperavel) VALUES"
    " (1,'LOC','E0000006','E','00000001','2026-03-04','S')",
};

// Keeps a null apart from a zero, so a percentage with no divisor ("null") can't pass for "0.00".
// Two fixed decimals let a ratio such as 1/30, as a percentage, be compared as "3.33".
QString texto(const QVariant &v)
{
    return v.isNull() ? QString("null") : QString::number(v.toDouble(), 'f', 2);
}

// Joins the words of the PDF with single spaces, so an expected phrase can be searched with
// contains() however the page spaced it. A phrase is found only if pdfWords gives its words one
// after the other.
QString palavras(const QString &pdf)
{
    QStringList words;
    for (const test::PdfWord &x : test::pdfWords(pdf))
        words << x.text;
    return words.join(' ');
}

} // namespace

// One database, seeded once, serves all the cases, and the expected numbers are worked out from
// that seed. A case that changes it must put it back before it can fail, because a failed check
// leaves the function at once. A new delivery, return or write-off in the seed can change the
// totals expected in several cases.
class TestCustodyResults : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // "Today" for the computations: 01/03/2026 lies 30 days back, exactly the 30-day life of most
    // seeded items, hence the 100.00 of open deliveries. A member, so that it lives as long as it
    // is installed.
    FixedClock m_clock{QDateTime(QDate(2026, 3, 31), QTime(9, 0))};

    // Loads the item that the computations take as input. Whether it was found isn't reported, so
    // pass only codes that are in the seed.
    ItemResultado item(const QString &codigo)
    {
        ItemResultado it;
        bool found = false;
        DeliveryResults::item(tdb->db(), itemkind::epis(), codigo, &it, &found);
        return it;
    }

private slots:
    void initTestCase()
    {
        // Installed before any computation runs, since deliveries without a usable return are
        // counted up to the clock's date.
        Clock::install(&m_clock);
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Runs in array order and stops at the first statement refused, with its SQL as the
        // message. A failure here makes Qt Test skip the cases.
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }
    // Withdraws the pointer to m_clock before the test object, and the clock with it, is
    // destroyed.
    void cleanupTestCase() { Clock::install(nullptr); }

    void daysOfUse_data()
    {
        // The expected figures are texts in the format of texto(), so a row can ask for "null";
        // the days are compared as a whole number.
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("devolvida");
        QTest::addColumn<int>("dias");
        QTest::addColumn<QString>("vida");
        QTest::addColumn<QString>("perda");
        // Zero days between delivery and return count as 1, the same as a return on the next day:
        // 1/30 of the life is 3.33%.
        QTest::newRow("returned the same day") << "E0000001" << "1.00" << 1 << "3.33" << "0.00";
        QTest::newRow("the next day") << "E0000002" << "1.00" << 1 << "3.33" << "0.00";
        QTest::newRow("two days later") << "E0000003" << "1.00" << 2 << "6.67" << "0.00";
        // From 01/03 to 31/03 is 30 days here, with no day added, unlike the period mode, which
        // counts today as well.
        QTest::newRow("no return: to today") << "E0000004" << "0.00" << 30 << "100.00" << "0.00";
        // The return of 20/02 still counts in the quantity returned, but it can't end a use that
        // began on 01/03, so the days run to today.
        QTest::newRow("returned before the delivery: to today") << "E0000005" << "1.00" << 30 << "100.00" << "0.00";
        // The term's return counts for each group; the loan's write-off is not hers.
        QTest::newRow("one term, two groups") << "E0000006" << "2.00" << 2 << "6.67" << "33.33";
        // With no life to divide by, the percentage of life is null, not zero; the days, 01/03 to
        // 03/03, are still 2.
        QTest::newRow("life 0") << "E0000007" << "1.00" << 2 << "null" << "0.00";
        // With nothing delivered the loss has no divisor and is null, while days and life are
        // computed as usual.
        QTest::newRow("quantity 0") << "E0000008" << "0.00" << 30 << "100.00" << "null";
    }
    void daysOfUse()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, devolvida);
        QFETCH(int, dias);
        QFETCH(QString, vida);
        QFETCH(QString, perda);
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas t;
        QVERIFY2(DeliveryResults::porItem(b, itemkind::epis(), item(codigo), &t), qPrintable(b.erro()));
        b.termina();
        // One line per employee, not per delivery group: the two groups of E0000006 end up in a
        // single line.
        QCOMPARE(t.size(), 1);
        QCOMPARE(texto(t.valor(0, "QtDevolvida")), devolvida);
        QCOMPARE(t.valor(0, "MediaEntreg").toInt(), dias);
        QCOMPARE(texto(t.valor(0, "MVida")), vida);
        // Written off over delivered. For E0000006 that is 1 of 1 + 2, 33.33; the 5 units of the
        // loan would have made it 200.00.
        QCOMPARE(texto(t.valor(0, "PercPerda")), perda);
        // 10 is the UnitBase of the items in this table; E0000009, at 2, isn't among them.
        QCOMPARE(t.valor(0, "VlEntregue").toDouble(), t.valor(0, "QtEntregue").toDouble() * 10);
    }

    void synthesisOfAKind()
    {
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas t;
        QVERIFY2(DeliveryResults::sintese(b, itemkind::epis(), &t), qPrintable(b.erro()));
        b.termina();
        QStringList nomes;
        for (int i = 0; i < t.size(); ++i)
            nomes << t.valor(i, "Nome").toString();
        // Item-name order, only items delivered.
        QCOMPARE(nomes, (QStringList{"Avental", "Bota", "Capa", "Cinto", "Luva", "Mascara", "Oculos", "Protetor", "Touca"}));
        const int touca = 8;
        // Two employees: the days are the sum of their averages, over two lines.
        QCOMPARE(t.valor(touca, "Divisor").toInt(), 2);
        // No date limit applies: Ana's 2 + 1 and Bruno's 4 of March, plus Ana's 1 of January.
        QCOMPARE(t.valor(touca, "QtdadeE").toDouble(), 8.0);
        QCOMPARE(t.valor(touca, "QtdadeI").toDouble(), 3.0);
        QCOMPARE(t.valor(touca, "ValorE").toDouble(), 16.0);
        // 3 written off (Ana 1, Bruno 2) of 8 delivered.
        QCOMPARE(texto(t.valor(touca, "PercPerda")), QString("37.50"));
    }

    // Gives one line per delivery inside the dates, by employee and then date; Ana's delivery of
    // 05/01 stays out. Days are the date difference plus one: 10/03 to 08/03 is -2 + 1 = -1, and
    // 20/03 to today is 11 + 1 = 12.
    void periodMode()
    {
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas t;
        QVERIFY(DeliveryResults::porPeriodo(b, itemkind::epis(), item("E0000009"), QDate(2026, 3, 1), QDate(2026, 3, 31), &t));
        b.termina();
        QStringList linhas;
        for (int i = 0; i < t.size(); ++i)
            linhas << t.valor(i, "Nome").toString() + ' ' + t.valor(i, "DataEntrega").toDate().toString("dd/MM") + ' '
                          + t.valor(i, "DataDevolve").toDate().toString("dd/MM") + ' ' + texto(t.valor(i, "QtIrrecuperavel"))
                          + ' ' + t.valor(i, "MediaEntreg").toString();
        // Written off before the delivery: reversed days; same day: 1; a return not
        // written off: no date, days to today + 1.
        QCOMPARE(linhas, (QStringList{"Ana 10/03 08/03 1.00 -1", "Ana 20/03  null 12", "Bruno 05/03 05/03 2.00 1"}));
        // The second date before the first finds nothing.
        reporting::ReportBuild b2(tdb->db());
        // An inverted period is not an error: the call succeeds. The table still holds the three
        // lines from above, so this also checks that they are replaced.
        QVERIFY(DeliveryResults::porPeriodo(b2, itemkind::epis(), item("E0000009"), QDate(2026, 3, 31), QDate(2026, 3, 1), &t));
        QVERIFY(t.isEmpty());
    }

    void windowMessagesKeepTheTable()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        int shown = 0;
        // Takes the place of the preview and counts the calls. It holds a reference to a local, so
        // it has to be removed before the function ends.
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        DeliveryResultsWindow w(tdb->db());
        QVERIFY(w.modo(DeliveryResults::Periodo)->isChecked());
        // Not registered: the kind's message, the field emptied.
        w.item()->edit()->setText("99");
        w.item()->sai();
        QCOMPARE(prompt.lastMessage(), QString("EPI não cadastrado!"));
        QVERIFY(w.item()->edit()->text().isEmpty());
        // No item and no period: the period is said first, and the (empty) table still prints.
        QVERIFY(w.imprime());
        QCOMPARE(prompt.lastMessage(), QString("Período inválido!"));
        QCOMPARE(shown, 1);
        w.de()->setData(QDate(2026, 3, 1));
        w.ate()->setData(QDate(2026, 3, 31));
        QVERIFY(w.imprime());
        // The period is now valid, so the next check speaks; the print goes ahead all the same.
        QCOMPARE(prompt.lastMessage(), QString("Informe o item!"));
        QCOMPARE(shown, 2);
        w.item()->edit()->setText("E0000009");
        w.item()->sai();
        QCOMPARE(w.itemValidado().vidaUtil, 60);
        QVERIFY(w.imprime());
        QCOMPARE(w.tabela(DeliveryResults::Periodo).size(), 3);
        // A refused date stops the computation; the last table prints again.
        w.de()->setTexto("31/02/2026");
        // Counted from here, so that the check below concerns only the print with the refused
        // date.
        const int antes = shown;
        QVERIFY(w.imprime());
        QCOMPARE(prompt.lastMessage(), QString("'31/02/2026' não é uma data válida."));
        QCOMPARE(shown, antes + 1);
        QCOMPARE(w.tabela(DeliveryResults::Periodo).size(), 3);
        report::setPreviewHandler({});
    }

    void printAndExport_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QStringList>("impresso");
        QTest::addColumn<QStringList>("planilha");
        QTest::newRow("one item") << int(DeliveryResults::UmItem)
            << QStringList{"RELAÇÃO RESULTADOS DE ENTREGAS X IRRECUPERÁVEIS", "REL-0157", "ITEM: E0000009 Touca", "VALOR: R$ 2.00",
                           "VIDA ÚTIL: 60", "Totais e médias", "Registros:", "37.50%", "ENTREGAS", "% MÉD (VU)"}
            << QStringList{"TblResultado", "Qt Entregas", "Média - VU", "Perct Perda"};
        QTest::newRow("synthesis") << int(DeliveryResults::Sintese)
            << QStringList{"RELAÇÃO SINTÉTICA DE RESULTADOS DE ENTREGAS X IRRECUPERÁVEIS", "REL-0158", "Totais", "0.00%",
                           "Avental", "Touca"}
            << QStringList{"TblGeral", "Valor Unitário", "Média (dias de uso)", "Registros"};
        // 42.86% is 3 written off of the 7 delivered in March. The one-item mode shows 37.50%, 3
        // of 8, though the same dates are set in the window: there the period doesn't limit the
        // deliveries.
        QTest::newRow("period") << int(DeliveryResults::Periodo)
            << QStringList{"RELAÇÃO RESULTADOS DE ENTREGAS X IRRECUPERÁVEIS", "Período: 01/03/2026 a 31/03/2026",
                           "DATA DEVOL", "08/03/2026", "Registros:", "42.86%"}
            << QStringList{"TblResultadoP", "DataEntrega", "NumeroTermo"};
    }
    void printAndExport()
    {
        QFETCH(int, modo);
        QFETCH(QStringList, impresso);
        QFETCH(QStringList, planilha);
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        DeliveryResultsWindow w(tdb->db());
        w.setOpcoesExportacao({false, false, dir.path(), false});
        w.modo(modo)->setChecked(true);
        // The synthesis covers the whole kind and needs no item; the other two modes do.
        if (modo != DeliveryResults::Sintese) {
            w.item()->edit()->setText("E0000009");
            w.item()->sai();
        }
        w.de()->setData(QDate(2026, 3, 1));
        w.ate()->setData(QDate(2026, 3, 31));
        const QString pdf = dir.filePath("r.pdf");
        // Saves the prepared report as a PDF in place of a preview, so its text and layout can be
        // read back.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        const QString all = palavras(pdf);
        for (const QString &t : impresso)
            QVERIFY2(all.contains(t), qPrintable(t + " in " + all));
        QVERIFY2(test::pdfOverlaps(pdf).isEmpty(), qPrintable(test::pdfOverlaps(pdf).join('\n')));
        QVERIFY(w.exporta());
        QString xml;
        // An .xlsx is a zip: cell texts are usually in sharedStrings.xml and sheet names in
        // workbook.xml, so both are searched as one text. The unzip command must be on the machine
        // running the test.
        for (const char *e : {"xl/sharedStrings.xml", "xl/workbook.xml"}) {
            QProcess unzip;
            unzip.start("unzip", {"-p", w.ultimaExportacao().path, e});
            QVERIFY(unzip.waitForFinished());
            xml += QString::fromUtf8(unzip.readAllStandardOutput());
        }
        for (const QString &t : planilha)
            QVERIFY2(xml.contains(t), qPrintable(t + " in " + xml));
    }

    // Unlike a bad date or a missing item, which still print the last table, a database error
    // makes imprime() return false and nothing is previewed.
    void aFailingStatementGivesNoPreview()
    {
        test::ScriptedPrompt prompt;
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        DeliveryResultsWindow w(tdb->db());
        // The mode that needs neither item nor period, so the only message to expect is the
        // database's.
        w.modo(DeliveryResults::Sintese)->setChecked(true);
        QVERIFY(tdb->exec("RENAME TABLE histepi TO histepi_fora"));
        // Kept in a variable and checked only after the table has its name back: a failed check
        // here would leave the shared database without histepi.
        const bool ok = w.imprime();
        QVERIFY(tdb->exec("RENAME TABLE histepi_fora TO histepi"));
        report::setPreviewHandler({});
        QVERIFY(!ok);
        QCOMPARE(shown, 0);
        // The message must name the table that couldn't be read, so the user sees the actual
        // cause.
        QVERIFY2(prompt.lastMessage().contains("histepi"), qPrintable(prompt.lastMessage()));
    }
};

// With Qt Widgets this macro creates the QApplication that the window cases need. The .moc include
// has to follow because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestCustodyResults)
#include "test_custodyresults.moc"
