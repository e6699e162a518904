/*
 * Tests the list of due-date alerts, from the database rows that cause them to the places that
 * show or use them. A test inserts loans, calibrations, maintenance or protocols, fills an
 * AlertTable through build or a single generator, and compares the texts and cells. Later tests
 * hand the filled table to the write-off, the rotation, the report and workbook, and the window;
 * the controller builds its own. The tests share one database, which is emptied and seeded again
 * before each. The generators take the current day from Options, so the expected dates do not move
 * with the calendar.
 */
#include "shell/alerts/AlertEngine.h"
#include "shell/alerts/AlertRotation.h"
#include "shell/alerts/AlertTable.h"
#include "shell/alerts/AlertWriteOff.h"
#include "shell/alerts/AlertsReport.h"
#include "shell/alerts/AlertsWindow.h"
#include "shell/alerts/AlertsController.h"
#include "shell/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include <QCheckBox>
#include <QTableView>
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "tests/support/TestDatabase.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

using namespace tav;
using namespace tav::alerts;

namespace {
// The day the tests pass in as today. Offsets count from it: -10 is 28/02/2026 and 3 is
// 13/03/2026.
const QDate kToday(2026, 3, 10);

// The SQL quotes are part of the result, so it can be joined straight into a VALUES list: d(-1)
// gives the quoted text 2026-03-09. A second pair of quotes around it would break the statement.
QString d(int offset) { return QStringLiteral("'%1'").arg(kToday.addDays(offset).toString(Qt::ISODate)); }

// tempoAntes is how many days ahead a due date is already reported: with 5, a return in 3 days
// gives an alert. Both flags are set because the tests expect CA and life alerts next to the
// returns; the other options keep their defaults.
Options opts(int tempoAntes = 5)
{
    Options o;
    o.today = kToday;
    o.tempoAntes = tempoAntes;
    o.alertaVenceCA = true;
    o.alertaVenceVida = true;
    return o;
}

// Collects the alert texts in row order, so that one comparison checks the number of alerts, their
// wording and their sequence together.
QStringList texts(const AlertTable &t)
{
    QStringList out;
    for (int r = 0; r < t.size(); ++r)
        out << t.observacao(t.at(r));
    return out;
}

// The same day arithmetic as d, in the form the alert texts use: br(-10) is 28/02/2026.
QString br(int offset) { return kToday.addDays(offset).toString(QStringLiteral("dd/MM/yyyy")); }
} // namespace

// Qt Test runs the private slots in the order they are declared, calling init before each test
// function and before each data row. m_db lives from initTestCase to cleanupTestCase; what a test
// may assume about the rows comes from init, not from the test before it.
class TestAlerts : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

    // QVERIFY returns from the function it stands in, here the helper alone. A failed insert is
    // recorded as a failure, but the remaining inserts are then skipped.
    void seedCatalogue()
    {
        QVERIFY(m_db->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES "
                           "('00000001', 'Ana Souza', 'Empresa Modelo'), ('00000002', 'João Lima', 'Empresa Modelo')"));
        // Consumivel decides whether an alert can be ticked for write-off: 'S' for the glove, 'N'
        // for the helmet. writeOff and windowFlow need one item of each sort.
        QVERIFY(m_db->exec("INSERT INTO epi (Codigo, Nome, Consumivel, UnitBase) VALUES "
                           "('E0000001', 'Luva', 'S', 0), ('E0000002', 'Capacete', 'N', 0)"));
        QVERIFY(m_db->exec("INSERT INTO itens (Codigo, Nome, Consumivel) VALUES ('F0000001', 'Furadeira', 'N')"));
        QVERIFY(m_db->exec("INSERT INTO insumos (Codigo, Nome, Consumivel) VALUES ('I0000001', 'Fita', 'S')"));
        // Two purchases of the glove at different prices let writeOff tell which one is taken:
        // 4.25 from February, not 3.5 from January.
        QVERIFY(m_db->exec("INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario) VALUES "
                           "('E0000001', 'E', '2026-01-05', 10, 3.5), ('E0000001', 'E', '2026-02-05', 10, 4.25)"));
    }

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase;
        // Qt Test skips the test functions when initTestCase fails, so none of them runs against
        // an unusable database.
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanupTestCase() { delete m_db; m_db = nullptr; }
    void init()
    {
        // A test that writes to a table not named here has to clear it itself, as reportAndExport
        // does with isorelato. The catalogue tables are emptied too, so seedCatalogue can insert
        // the same codes each time.
        QVERIFY(m_db->truncate({"empregados", "epi", "itens", "insumos", "aquisicoes", "envioepi",
                                "envioferramenta", "saidainsumos", "ferramentas", "indifer", "indiepi",
                                "afericao", "testes", "manutencao", "protocolo", "consumidos"}));
        seedCatalogue();
    }

    // CA valid until today, return in 3 days, life ended 10 days ago: three alerts in order.
    void threeAlertsOfOneEpi()
    {
        // The issue date is 08/02/2026; a life of 20 days ends on 28/02/2026, ten days before
        // today. The return on 13/03/2026 falls inside the five days ahead.
        QVERIFY(m_db->exec(QStringLiteral(
            "INSERT INTO envioepi (Matricula, Codigo, Data, Quantidade, CA, DtVenceCA, Dtdevolver, VidaUtil, Local) "
            "VALUES ('00000001', 'E0000001', %1, 2, '12345', %2, %3, 20, 'Central')")
            .arg(d(-30), d(0), d(3))));
        AlertTable t;
        QVERIFY(AlertasEPI(m_db->db(), t, opts(5)));
        QCOMPARE(texts(t), QStringList({
            "Validade do CA vencendo hoje - " + br(0),
            "Data da devolução para vencer em 3 dias - " + br(3),
            "Vida útil vencida há 10 dias - " + br(-10)}));
        // One loan row produced the three alerts, but each carries the dates of its own cause: the
        // CA date is filled on the first and empty on the return alert.
        const Alert &ca = t.at(0);
        QCOMPARE(ca.dataca, kToday);
        QCOMPARE(t.value(0, AlertTable::Empregado).toString(), QStringLiteral("Ana Souza"));
        QCOMPARE(t.value(0, AlertTable::Nome).toString(), QStringLiteral("Luva"));
        QCOMPARE(t.value(1, AlertTable::Tempo).toInt(), 3);
        QVERIFY(t.value(1, AlertTable::Dataca).isNull());
        QCOMPARE(t.value(2, AlertTable::CONSUMIVEL).toString(), QStringLiteral("S"));
    }

    // Days ahead 0: nothing after today; the same day is 1 day, so a CA of today is
    // not reported either, while a return or an end of life of today is.
    void zeroDaysAhead_data()
    {
        // zeroDaysAhead splices the table, the column list and the value list into one INSERT, so
        // columns and values must agree in number and order.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("CA today") << "envioepi" << "CA, DtVenceCA" << "'1', " + d(0) << QStringList();
        QTest::newRow("CA tomorrow") << "envioepi" << "CA, DtVenceCA" << "'1', " + d(1) << QStringList();
        QTest::newRow("CA yesterday") << "envioepi" << "CA, DtVenceCA" << "'1', " + d(-1)
                                      << QStringList{"Validade do CA vencida há 1 dias - " + br(-1)};
        // EPIs and tools word the same situation differently, "vencendo hoje" against "vence
        // hoje", and so do the life texts further down. Giving both generators one common text
        // would fail these rows.
        QTest::newRow("EPI return today") << "envioepi" << "Dtdevolver" << d(0)
                                          << QStringList{"Data da devolução vencendo hoje - " + br(0)};
        QTest::newRow("tool return today") << "envioferramenta" << "Dtdevolver" << d(0)
                                           << QStringList{"Data da devolução vence hoje - " + br(0)};
        QTest::newRow("tool return yesterday") << "envioferramenta" << "Dtdevolver" << d(-1)
                                               << QStringList{"Data da devolução vencida há 1 dias - " + br(-1)};
        QTest::newRow("return tomorrow") << "envioferramenta" << "Dtdevolver" << d(1) << QStringList();
        // 30 days from 08/02/2026 end on 10/03/2026, which is today. The row with d(-29) starts
        // one day later, ends on 11/03/2026 and is therefore outside a window of 0 days.
        QTest::newRow("EPI life ends today") << "envioepi" << "Data, VidaUtil" << d(-30) + ", 30"
                                             << QStringList{"Vida útil para vencer hoje - " + br(0)};
        QTest::newRow("tool life ends today") << "envioferramenta" << "Data, VidaUtil" << d(-30) + ", 30"
                                              << QStringList{"Vida útil vence hoje - " + br(0)};
        QTest::newRow("life ends tomorrow") << "envioferramenta" << "Data, VidaUtil" << d(-29) + ", 30"
                                            << QStringList();
    }

    void zeroDaysAhead()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QFETCH(QString, values);
        QFETCH(QStringList, expected);
        // The code has to exist in the catalogue that belongs to the table. Data is not among the
        // fixed columns below because the life rows bring it themselves, and naming a column twice
        // in an INSERT is an error.
        const QString code = table == "envioepi" ? "E0000002" : "F0000001";
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO %1 (Matricula, Codigo, Quantidade, %2) VALUES ('00000001', '%3', 1, %4)")
                               .arg(table, columns, code, values)));
        AlertTable t;
        // An empty table is a valid outcome here, as several rows expect no alert, so the result
        // is checked for 0 or more and the texts decide.
        QVERIFY(build(m_db->db(), t, opts(0)) >= 0);
        QCOMPARE(texts(t), expected);
    }

    // A life of 30 days from 20/01 ends on 19/02: counted across the month end.
    void lifeAcrossMonthEnd()
    {
        QVERIFY(m_db->exec("INSERT INTO envioferramenta (Matricula, Codigo, Quantidade, Data, VidaUtil) "
                           "VALUES ('00000001', 'F0000001', 1, '2026-01-20', 30)"));
        AlertTable t;
        // From 20/01, 11 days lead to 31/01 and 19 more to 19/02. With today moved to 25/02 the
        // life has been over for 6 days; with kToday it would be 19.
        Options o = opts(5);
        o.today = QDate(2026, 2, 25);
        QVERIFY(AlertasFerramentas(m_db->db(), t, o));
        QCOMPARE(texts(t), QStringList{"Vida útil vencida há 6 dias - 19/02/2026"});
    }

    // A tool waiting for its term gives no alert; a miscellaneous item does.
    void pendingItems()
    {
        QVERIFY(m_db->exec("INSERT INTO ferramentas (Matricula, Codigo, Quantidade, Data) VALUES ('00000001', 'F0000001', 1, "
                           + d(-100) + ")"));
        // NumeroTermo is NULL, so this item is still waiting for its term as well, and yet its
        // return date of 08/03/2026 is judged.
        QVERIFY(m_db->exec("INSERT INTO saidainsumos (Matricula, Codigo, Quantidade, Data, DtDevolver, NumeroTermo) "
                           "VALUES ('00000002', 'I0000001', 1, " + d(-10) + ", " + d(-2) + ", NULL)"));
        AlertTable t;
        build(m_db->db(), t, opts(5));
        QCOMPARE(texts(t), QStringList{"Data da devolução vencida há 2 dias - " + br(-2)});
        QCOMPARE(t.value(0, AlertTable::Tipo).toString(), QStringLiteral("I"));
        QVERIFY(t.value(0, AlertTable::Tempo).isNull()); // only EPI alerts carry the count
    }

    // Calibrations and tests are judged by the newest due date; maintenance by entry + term.
    void datedEvents()
    {
        QVERIFY(m_db->exec("INSERT INTO indifer (Codigo, Patrimonio) VALUES ('F0000001', 'P1')"));
        // The older date is 60 days past and would add an expired alert if each row were judged
        // alone. The newest, 14/03/2026, leaves a single alert for 4 days ahead.
        QVERIFY(m_db->exec("INSERT INTO afericao (Codigo, Patrimonio, DataPrevista) VALUES "
                           "('F0000001', 'P1', " + d(-60) + "), ('F0000001', 'P1', " + d(4) + ")"));
        QVERIFY(m_db->exec("INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('E0000002', 'C7')"));
        QVERIFY(m_db->exec("INSERT INTO testes (Codigo, Patrimonio, DataPrevista) VALUES ('E0000002', 'C7', " + d(-3) + ")"));
        // P1 came in on 26/02/2026 with a term of 10 days, so it was due on 08/03/2026, two days
        // ago. P2 has the same dates but its DataDV is filled, and P3 has no term to add; neither
        // gives an alert.
        QVERIFY(m_db->exec("INSERT INTO manutencao (Codigo, Tipo, Patrimonio, DataEntrada, Prazo, DataDV) VALUES "
                           "('F0000001', 'F', 'P1', " + d(-12) + ", 10, NULL),"
                           "('F0000001', 'F', 'P2', " + d(-12) + ", 10, " + d(-1) + "),"
                           "('F0000001', 'F', 'P3', " + d(-12) + ", NULL, NULL)"));
        AlertTable t;
        build(m_db->db(), t, opts(5));
        // The order is calibration, test, maintenance. The two spaces after "vencer" are part of
        // the calibration text and are compared as they stand.
        QCOMPARE(texts(t), QStringList({
            "Aferição para vencer  em 4 dias - " + br(4) + " - P1",
            "Teste vencida há 3 dias - " + br(-3) + " - C7",
            "Devolução da manutenção vencida há 2 dias - " + br(-2) + " - P1"}));
        QCOMPARE(t.value(0, AlertTable::Nome).toString(), QStringLiteral("Furadeira"));
        // The cell holds the computed due day, entry plus term, while Data keeps the entry day.
        QCOMPARE(t.value(2, AlertTable::DtDevolver).toDate(), kToday.addDays(-2));
        QCOMPARE(t.value(2, AlertTable::Data).toDate(), kToday.addDays(-12));
        // No employee belongs to a calibration; the cell then holds one space, not an empty text.
        QCOMPARE(t.value(0, AlertTable::Matricula).toString(), QStringLiteral(" "));

        // Without the tool right: no tool custody or calibration alerts, maintenance still.
        Options o = opts(5);
        // The second build goes into the same table and must replace its rows. If it added to
        // them, the count would be 5 instead of 2.
        o.habFerr = false;
        build(m_db->db(), t, o);
        QCOMPARE(t.size(), 2);
        QVERIFY(texts(t).at(0).startsWith("Teste"));
    }

    void protocols()
    {
        // Protocol 1 has not been issued, 2 was delivered and is still out, 3 has a delivery date
        // two days ahead and 4 has been returned. The first two give an alert.
        QVERIFY(m_db->exec("INSERT INTO protocolo (Protocolo, Termo, Modo, Tipo, DtEmite, DtEntrega, DtDevolve, Matricula) VALUES "
                           "(1, 10, 'R', 'E', NULL, NULL, NULL, '00000001'),"
                           "(2, 11, 'R', 'F', " + d(-5) + ", " + d(-2) + ", NULL, '00000002'),"
                           "(3, 12, 'D', 'E', " + d(-5) + ", " + d(2) + ", NULL, '00000002'),"
                           "(4, 13, 'D', 'E', " + d(-5) + ", " + d(-2) + ", " + d(-1) + ", '00000002')"));
        AlertTable t;
        QVERIFY(AlertasProtocolos(m_db->db(), t, opts(5)));
        // The brackets hold Modo and Tipo. Protocol 1 has no issue date to count from, so its
        // count is 0 days.
        QCOMPARE(texts(t), QStringList({"Protocolo não entregue (R/E) emitido há 0 dias - Termo: 10",
                                        "Protocolo (R/F) entregue há 2 dias - Termo: 11"}));
        QCOMPARE(t.value(0, AlertTable::Codigo).toString(), QStringLiteral("1"));
        QCOMPARE(t.value(0, AlertTable::Nome).toString(), QStringLiteral("Ana Souza"));
    }

    // Escape during the build keeps what was found; the later generators do not run.
    void cancelKeepsPartialResults()
    {
        QSqlQuery q(m_db->db());
        QString sql = "INSERT INTO envioferramenta (Matricula, Codigo, Quantidade, Dtdevolver) VALUES ";
        for (int i = 0; i < 300; ++i)
            sql += QStringLiteral("%1('00000001', 'F0000001', 1, %2)").arg(i ? "," : "", d(-1));
        QVERIFY(m_db->exec(sql));
        QVERIFY(m_db->exec("INSERT INTO protocolo (Protocolo, Termo, Modo, Tipo) VALUES (1, 1, 'R', 'E')"));
        bool cancel = false;
        Options o = opts(5);
        // build reads the flag through this pointer while the lambda writes the same local
        // variable, so cancel has to outlive the call.
        o.cancel = &cancel;
        o.pump = [&] { cancel = true; }; // Escape seen at the first look at the window
        AlertTable t;
        const int n = build(m_db->db(), t, o);
        // Getting some alerts but fewer than 300 shows that pump runs partway through one
        // generator's rows, not just between two generators.
        QVERIFY(n > 0);
        QVERIFY(n < 300);
        // Had the protocol generator still run, the protocol inserted above would have added a
        // text starting with "Protocolo".
        for (const QString &s : texts(t))
            QVERIFY(s.startsWith("Data da devolução"));
    }

    void writeOff()
    {
        // The keys are set by hand so that single loans can be deleted and looked up later. The
        // alerts follow the insert order: 57, 58 and 59 are table rows 0, 1 and 2.
        QVERIFY(m_db->exec("INSERT INTO envioepi (contador, Matricula, Codigo, Data, Quantidade, Dtdevolver, Local, Patrimonio) VALUES "
                           "(57, '00000001', 'E0000001', " + d(-20) + ", 2, " + d(-1) + ", 'Almox 2', ''),"
                           "(58, '00000002', 'E0000001', " + d(-20) + ", 3, " + d(-1) + ", 'Central', ''),"
                           "(59, '00000002', 'E0000002', " + d(-20) + ", 1, " + d(-1) + ", 'Central', '')"));
        AlertTable t;
        build(m_db->db(), t, opts(5));
        QCOMPARE(t.size(), 3);
        QVERIFY(t.canTick(t.at(0)));
        QVERIFY(!t.canTick(t.at(2))); // not a consumable
        // The table itself refuses the tick on the helmet, so the rule holds without the window in
        // front of it.
        t.toggleDevolve(2);
        QVERIFY(!t.at(2).devolve);

        // Unticked: nothing written.
        WriteOffResult r = Devolve(m_db->db(), t, "maria", QDateTime(kToday, QTime(9, 30)));
        QCOMPARE(r.written, 0);
        QCOMPARE(m_db->count("consumidos"), 0);

        // Row 58 is returned by another workstation meanwhile.
        QSqlDatabase other = m_db->connect("other");
        // The delete comes through a second connection after the table was built, so the alert for
        // loan 58 is still in memory and can be ticked although its row is gone.
        QVERIFY(QSqlQuery(other).exec("DELETE FROM envioepi WHERE contador = 58"));
        t.toggleDevolve(0);
        t.toggleDevolve(1);
        r = Devolve(m_db->db(), t, "maria", QDateTime(kToday, QTime(9, 30)));
        // Loan 57 is written and deleted. Loan 58 is reported in alreadyGone and gets no row in
        // consumidos, which would otherwise book three returned gloves as used up.
        QCOMPARE(r.written, 1);
        QCOMPARE(r.alreadyGone.size(), 1);
        QCOMPARE(m_db->count("envioepi", "contador = 57"), 0);
        QSqlQuery q(m_db->db());
        QVERIFY(q.exec("SELECT Codigo, Matricula, Quantidade, Tipo, DataBaixa, Valor, PResponsa, Local, Observacao FROM consumidos"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("E0000001"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("00000001"));
        QCOMPARE(q.value(2).toDouble(), 2.0);
        QCOMPARE(q.value(3).toString(), QStringLiteral("E"));
        QCOMPARE(q.value(4).toDate(), kToday);
        QCOMPARE(q.value(5).toDouble(), 4.25); // the newest purchase price
        QCOMPARE(q.value(6).toString(), QStringLiteral("maria"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("Almox 2"));
        // The write-off stores the text of its alert, so the reason can be read after the alert
        // itself has gone.
        QCOMPARE(q.value(8).toString(), "Data da devolução vencida há 1 dias - " + br(-1));
        QVERIFY(!q.next());
        // The alert for 58 stays with the one for 59, since nothing was written for it.
        QCOMPARE(t.size(), 2); // the written-off alert left the table
    }

    void rotation()
    {
        QVERIFY(m_db->exec("INSERT INTO envioferramenta (Matricula, Codigo, Quantidade, Data, Dtdevolver) VALUES "
                           "('00000001', 'F0000001', 1, " + d(-9) + ", " + d(-1) + "),"
                           "('00000002', 'F0000001', 1, " + d(-9) + ", " + d(-2) + ")"));
        AlertTable t;
        build(m_db->db(), t, opts(5));
        AlertRotation rot;
        // The spies are attached before the start, so the counts of 3 further down also show that
        // verificaVencimentos itself emits neither signal.
        QSignalSpy bar(&rot, &AlertRotation::barTextChanged);
        QSignalSpy pop(&rot, &AlertRotation::popupShown);
        rot.verificaVencimentos(&t, true, true, 5000);
        QVERIFY(rot.isRunning());
        QCOMPARE(rot.timer().interval(), 5000);
        QCOMPARE(rot.lines().first(),
                 "Verifique: 00000001-Ana Souza, item: F0000001-Furadeira, em " + br(-9)
                     + ", Data da devolução vencida há 1 dias - " + br(-1));
        rot.tick();
        rot.tick();
        rot.tick();
        QCOMPARE(bar.size(), 3);
        for (const auto &args : bar)
            QCOMPARE(args.at(0).toString(), rot.lines().last());
        QCOMPARE(pop.size(), 3);
        QCOMPARE(pop.at(0).at(0).toString(), rot.lines().at(0));
        QCOMPARE(pop.at(1).at(0).toString(), rot.lines().at(1));
        QCOMPARE(pop.at(2).at(0).toString(), rot.lines().at(0));

        rot.verificaVencimentos(&t, false, false, 5000);
        QVERIFY(!rot.isRunning());
    }

    // The list on paper and in a workbook, in the table's current order.
    void reportAndExport()
    {
        // The life of 365 days from 01/03/2026 ends far outside the five days ahead, so this loan
        // gives one alert, for its return. The 365 is there to be found again in the PDF and the
        // workbook.
        QVERIFY(m_db->exec("INSERT INTO envioferramenta (Matricula, Codigo, Quantidade, Data, Dtdevolver, VidaUtil) VALUES "
                           "('00000001', 'F0000001', 1, " + d(-9) + ", " + d(-1) + ", 365)"));
        AlertTable t;
        build(m_db->db(), t, opts(5));
        QCOMPARE(t.size(), 1);
        report::HeaderBlock h;
        h.companyName = "Empresa Modelo";
        h.title = QString::fromUtf8(kAlertsReportTitle);
        h.code = "REL-0093";
        h.revision = "0";
        report::PreparedReport prepared(alertsReport(t, h));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("alertas.pdf");
        int pages = 0;
        QString err;
        QVERIFY2(report::savePdf(prepared, pdf, &err, &pages), qPrintable(err));
        QCOMPARE(pages, 1);
        // Setting the variable to a path keeps the PDF, because the temporary directory is removed
        // when the test ends. QFile::copy does not overwrite, so a file already at that path stays
        // as it was.
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("TAVELMOR_KEEP_PDF"));
        QProcess p;
        // pdftotext has to be on the PATH; if it cannot start, waitForFinished returns false and
        // the test fails there. The final "-" sends the text to standard output.
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char *s : {"RELAÇÃO DE ALERTAS", "Matrícula", "Dt Devolver", "Observação", "Furadeira",
                              "Ana Souza", "365", "REL-0093"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        QVERIFY(text.contains("Data da devolução vencida há 1 dias"));

        // "Relação" takes its header from the codification table.
        QVERIFY(m_db->exec("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) "
                           "VALUES (93, 'Relato', 'REL-0042', 'ALERTAS DA OBRA', 3)"));
        report::HeaderBlock shown;
        // The handler receives the prepared report and keeps its header for the comparisons below.
        // It refers to the local variable shown, so it is removed right after the call, before
        // that variable goes out of scope.
        report::setPreviewHandler([&](const report::PreparedReport &rep, QWidget *) { shown = rep.report().header; });
        previewAlerts(m_db->db(), t);
        report::setPreviewHandler({});
        QCOMPARE(shown.title, QStringLiteral("ALERTAS DA OBRA"));
        QCOMPARE(shown.code, QStringLiteral("REL-0042"));
        QCOMPARE(shown.revision, QStringLiteral("3"));
        // init does not empty isorelato, so the row is removed here; otherwise its title and code
        // would stay for later previews.
        QVERIFY(m_db->exec("DELETE FROM isorelato"));

        sheet::ExportOptions eo;
        eo.folder = dir.path();
        eo.open = false;
        const sheet::ExportResult r = sheet::exportaPlanilha(alertsExport(t, "Empresa Modelo"), eo);
        QVERIFY(r.ok);
        auto reader = sheet::openWorkbook(r.path, &err);
        QVERIFY2(reader, qPrintable(err));
        QVector<sheet::CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &err));
        // Company, program name and title take rows 0 to 2, the column headings are row 4 and the
        // single alert is row 5.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("Empresa Modelo"));
        QCOMPARE(rows[1].value(0).toString(), QStringLiteral("Tavelmor"));
        QCOMPARE(rows[2].value(0).toString(), QString::fromUtf8(kAlertsReportTitle));
        QCOMPARE(rows[4].value(10).toString(), QStringLiteral("Observação"));
        QCOMPARE(rows[5].value(0).toString(), QStringLiteral("F0000001"));
        QCOMPARE(rows[5].value(3).toDate(), kToday.addDays(-9)); // a date cell, not its text
        QVERIFY(rows[5].value(4).isNull()); // no CA date
        QCOMPARE(rows[5].value(6).toDouble(), 365.0);
    }

    // The window: a click on "Dev" ticks a consumable, closing with the box ticked
    // writes it off; the ticks of other alerts change nothing.
    void windowFlow()
    {
        QVERIFY(m_db->exec("INSERT INTO envioepi (contador, Matricula, Codigo, Data, Quantidade, Dtdevolver, Local) VALUES "
                           "(7, '00000001', 'E0000001', " + d(-20) + ", 2, " + d(-1) + ", 'Central'),"
                           "(8, '00000002', 'E0000002', " + d(-20) + ", 1, " + d(-2) + ", 'Central')"));
        AlertTable t;
        build(m_db->db(), t, opts(5));
        test::ScriptedPrompt prompt;
        // The write-off made by the window takes the responsible name from the session; the count
        // on PResponsa below depends on it.
        session().UsuarioAtual = "caixa1";
        AlertsWindow w(m_db->db(), &t);
        w.resize(1100, 420);
        w.show();
        // The cell rectangles come from the laid-out grid, so the clicks have to wait until the
        // window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView *grid = w.grid();
        const int dev = AlertTable::DEVOLVE;
        for (int r = 0; r < 2; ++r) {
            const QRect cell = grid->visualRect(grid->model()->index(r, dev));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QVERIFY(t.at(0).devolve);
        QVERIFY(!t.at(1).devolve); // not a consumable
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_PNG"))
            w.grab().save(qEnvironmentVariable("TAVELMOR_KEEP_PNG"));
        w.devolverBox()->setChecked(true);
        w.accept();
        // Loan 7 is now in consumidos and out of envioepi, and its alert has left the table the
        // window shares with the test. Loan 8 stays in both, and no message was shown on the way.
        QCOMPARE(m_db->count("consumidos", "PResponsa = 'caixa1' AND Local = 'Central'"), 1);
        QCOMPARE(m_db->count("envioepi"), 1);
        QCOMPARE(t.size(), 1);
        QVERIFY(prompt.messages.isEmpty());
    }

    // The menu item and the rotation after the parameters window.
    void controller()
    {
        // menuAlerta takes no date, so the loan is placed relative to the server's current day and
        // not to kToday.
        QVERIFY(m_db->exec("INSERT INTO envioferramenta (Matricula, Codigo, Quantidade, Dtdevolver) VALUES "
                           "('00000001', 'F0000001', 1, CURDATE() - INTERVAL 3 DAY)"));
        Session &s = session();
        // The session object is shared by the whole process, so a copy is taken here and put back
        // at the end.
        const Session saved = s;
        test::ScriptedPrompt prompt;
        AlertsController c;
        int opened = 0;
        // Replaces the real window. opened adds up the table sizes, so 1 stands for one call with
        // one alert.
        c.setWindowRunner([&](QSqlDatabase, AlertTable *t, QWidget *) { opened += t->size(); });
        s.parametros.RolaAlerta = "S";
        s.parametros.TempoAlerta = 3000;

        // Before any build the bar stays hidden.
        c.afterParameters(nullptr);
        QVERIFY(!c.rotation().isRunning());

        // The scripted No is used up by the first call, which opens nothing. The calls after it
        // find no scripted answer left and go on to build the list.
        prompt.answers = {Prompt::No};
        c.menuAlerta(m_db->db(), nullptr);
        QCOMPARE(opened, 0);
        c.menuAlerta(m_db->db(), nullptr);
        QCOMPARE(opened, 1);
        c.afterParameters(nullptr);
        // The same call that did nothing before the build now starts the rotation, with
        // TempoAlerta as the interval in milliseconds.
        QVERIFY(c.rotation().isRunning());
        QCOMPARE(c.rotation().timer().interval(), 3000);

        QVERIFY(m_db->exec("DELETE FROM envioferramenta"));
        c.menuAlerta(m_db->db(), nullptr);
        // One question for each of the three menu calls, the refused one included. With the loan
        // deleted, the last call ends in the message about no alerts and opened stays at 1.
        QCOMPARE(prompt.questions.size(), 3);
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja gerar alertas? "));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Nenhum alerta a ser apresentado!"));
        QCOMPARE(opened, 1);
        s = saved;
    }

    void orders()
    {
        // The loan inserted first has the higher number and the later date, so ordering by
        // Matricula or by Data turns the two around. Order::Numero has to bring back the order in
        // which the alerts were generated.
        QVERIFY(m_db->exec("INSERT INTO envioferramenta (Matricula, Codigo, Quantidade, Data, Dtdevolver) VALUES "
                           "('00000002', 'F0000001', 1, " + d(-5) + ", " + d(-1) + "),"
                           "('00000001', 'F0000001', 1, " + d(-9) + ", " + d(-2) + ")"));
        AlertTable t;
        build(m_db->db(), t, opts(5));
        t.setOrder(AlertTable::Order::Matricula);
        QCOMPARE(t.value(0, AlertTable::Matricula).toString(), QStringLiteral("00000001"));
        t.setOrder(AlertTable::Order::Data);
        QCOMPARE(t.value(0, AlertTable::Data).toDate(), kToday.addDays(-9));
        t.setOrder(AlertTable::Order::Numero);
        QCOMPARE(t.value(0, AlertTable::Matricula).toString(), QStringLiteral("00000002"));
    }
};

// The macro supplies main and the application object that the widgets in windowFlow need. The
// class is declared in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestAlerts)
#include "test_alerts.moc"
