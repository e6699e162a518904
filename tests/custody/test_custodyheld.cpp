// One employee's EPI deliveries matched with their returns, and the items every
// employee holds, per kind and all kinds with their values.
#include "reports/custody/core/EpiHistory.h"
#include "reports/custody/core/ItemsHeld.h"
#include "reports/custody/employee/EpiHistoryWindow.h"
#include "reports/custody/employee/ItemsHeldWindow.h"
#include "reports/custody/employee/RowsModel.h"

#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/GridCuts.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// Today for the whole test: an open delivery counts its days up to this date, so the expected
// figures do not move with the calendar.
const QDate kHoje(2026, 6, 30);

EpiDelivery entrega(const char *code, QDate d, QTime t, QVariant termo, double q = 1)
{
    EpiDelivery e;
    e.codigo = QString::fromLatin1(code);
    e.data = d;
    e.hora = t;
    e.numeroTermo = termo;
    e.quantidade = q;
    return e;
}

// n tells the rows apart: it becomes contador, and 900 + n the return number. Rows with the same
// code, term, date and hour count as one return even when their n differs.
EpiReturn devolucao(const char *code, QDate d, QTime t, QVariant termo, double q, qint64 n)
{
    EpiReturn r;
    r.codigo = QString::fromLatin1(code);
    r.data = d;
    r.hora = t;
    r.numeroResp = termo;
    r.quantidade = q;
    r.contador = n;
    r.numeroDevol = 900 + n;
    return r;
}

// C2 is inserted ahead of C1 with the same description, so choosing the lower code cannot pass by
// insertion order alone. Caio's EPI has an empty contract, which one held() row depends on, and a
// NULL quantity that must not drop it from the list.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Cargo, Empresa, Dt_Demissao) VALUES ('00000001','Ana','Soldadora','X',NULL),"
    " ('00000002','Beto','Pintor','X','2026-01-31'), ('00000003','Caio','Ajudante','X',NULL)",
    "INSERT INTO epi (Codigo, Nome, VidaUtil, UnitBase) VALUES ('EPI00001','Luva',90,2), ('EPI00002','Bota',0,10)",
    "INSERT INTO itens (Codigo, Nome, UnitBase) VALUES ('FER00001','Chave',30)",
    "INSERT INTO insumos (Codigo, Nome, Unidade, UnitBase) VALUES ('INS00001','Lixa','FL',1)",
    "INSERT INTO contratos (Contrato, Descricao) VALUES ('C2','Obra Sul'), ('C1','Obra Sul'), ('C3','Todos juntos')",
    "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, Contrato, Unidade) VALUES"
    " ('00000001','EPI00001','2026-02-01','08:00',2,'C1','PR'), ('00000002','EPI00002','2026-02-02','08:00',1,'C2','PR'),"
    " ('00000003','EPI00001','2026-02-03','08:00',NULL,'','PR')",
    "INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Quantidade, Contrato, Unidade) VALUES"
    " ('00000001','FER00001','2026-01-15','09:00',1,'C1','UN')",
    "INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Quantidade, Contrato, NumeroTermo) VALUES"
    " ('00000001','INS00001','2026-02-01','07:00',5,'C1',NULL)",
    // EPI history of Ana: three deliveries, returns under the terms.
    "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Hora, Quantidade, NumeroTermo, VidaUtil, Motivo) VALUES"
    " ('00000001','EPI00001','E','2026-03-01','08:00',1,50,0,'Novo'), ('00000001','EPI00001','E','2026-03-05','08:00',1,50,0,'Novo'),"
    " ('00000001','EPI00002','E','2026-05-01','08:00',1,51,0,'Novo'), ('00000001','EPI00001','E','2026-04-01','08:00',1,52,15,'Troca'),"
    " ('00000001','FER00001','F','2026-03-01','08:00',1,50,0,'Outro tipo')",
    "INSERT INTO histepi (Matricula, EPI, NumeroResp, Quantidade, Motivo, Data, Hora, NumeroDevol, Feito) VALUES"
    " ('00000001','EPI00001',50,1,'Gasta','2026-03-10','10:00',70,7), ('00000001','EPI00001',50,1,'Gasta','2026-03-10','10:00',70,7),"
    " ('00000001','EPI00002',51,1,'Rasgada','2026-04-20','10:00',71,7), ('00000001','EPI00001',NULL,1,'Sem termo','2026-04-02','10:00',72,7)",
};

} // namespace

// Works from the inside out: the matching on vectors built by hand, then on rows loaded from the
// tables, then through the windows with their prints and export. The database is seeded once, so a
// slot that changes it must put back what the others read.
class TestCustodyHeld : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Clock is given the address of this member, so it must live as long as it is installed;
    // cleanupTestCase() takes it out before the object goes.
    FixedClock m_clock{QDateTime(kHoje, QTime(9, 0))};

private slots:
    void initTestCase()
    {
        Clock::install(&m_clock);
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY(tdb->exec(QString::fromUtf8(s)));
    }
    void cleanupTestCase() { Clock::install(nullptr); }

    void matching_data()
    {
        QTest::addColumn<QVector<EpiDelivery>>("entregas");
        QTest::addColumn<QVector<EpiReturn>>("devolucoes");
        QTest::addColumn<QList<int>>("devolvidas"); // the return date's day of each delivery, 0 open
        QTest::addColumn<QList<double>>("quantidades");
        // Days from delivery to return, or to kHoje while the delivery is open: 01/03 to 09/03 is
        // 8.
        QTest::addColumn<QList<int>>("tempos");
        const QDate d1(2026, 3, 1), d2(2026, 3, 2), d9(2026, 3, 9);
        const QTime t8(8, 0), t9(9, 0);
        // Both deliveries are under term 5 on the same date, so the hour decides: the return
        // closes the one of 08:00, and the one of 09:00 stays open.
        QTest::newRow("two deliveries, one return: the earlier closes")
            << QVector<EpiDelivery>{entrega("A", d1, t8, 5), entrega("A", d1, t9, 5)}
            << QVector<EpiReturn>{devolucao("A", d9, t8, 5, 1, 1)} << QList<int>{9, 0} << QList<double>{1, 0}
            << QList<int>{8, DiasEntre(kHoje, d1)};
        // Return rows that share EPI, term, date and hour are one return: their quantities add up
        // to 1 + 1 = 2 on the first delivery. Taken singly, the second row would close the
        // delivery of 02/03 as well.
        QTest::newRow("rows of one moment close one delivery")
            << QVector<EpiDelivery>{entrega("A", d1, t8, 5, 2), entrega("A", d2, t8, 5)}
            << QVector<EpiReturn>{devolucao("A", d9, t8, 5, 1, 2), devolucao("A", d9, t8, 5, 1, 3)}
            << QList<int>{9, 0} << QList<double>{2, 0} << QList<int>{8, DiasEntre(kHoje, d2)};
        // The return of 09/03 comes first in the vector, yet that of 02/03 is used first: it
        // closes the delivery of 01/03 after 1 day and leaves 09/03 for the delivery of 02/03,
        // after 7.
        QTest::newRow("earliest free return first")
            << QVector<EpiDelivery>{entrega("A", d1, t8, 5), entrega("A", d2, t8, 5)}
            << QVector<EpiReturn>{devolucao("A", d9, t8, 5, 1, 1), devolucao("A", d2, t9, 5, 1, 2)}
            << QList<int>{2, 9} << QList<double>{1, 1} << QList<int>{1, 7};
        // An empty term matches neither another empty term nor 0. The delivery under term 5 stays
        // open too, because neither return names its term.
        QTest::newRow("no term number closes nothing")
            << QVector<EpiDelivery>{entrega("A", d1, t8, QVariant()), entrega("A", d2, t8, 5)}
            << QVector<EpiReturn>{devolucao("A", d9, t8, QVariant(), 1, 1), devolucao("A", d9, t8, 0, 1, 2)}
            << QList<int>{0, 0} << QList<double>{0, 0} << QList<int>{DiasEntre(kHoje, d1), DiasEntre(kHoje, d2)};
        // Code and term must both agree: each return here has one of them right and the other
        // wrong.
        QTest::newRow("other EPI or term: no match")
            << QVector<EpiDelivery>{entrega("A", d1, t8, 5)}
            << QVector<EpiReturn>{devolucao("B", d9, t8, 5, 1, 1), devolucao("A", d9, t8, 6, 1, 2)}
            << QList<int>{0} << QList<double>{0} << QList<int>{DiasEntre(kHoje, d1)};
        // A return need not be later than its delivery to close it. The sign is kept, so 09/03
        // back to 01/03 reads -8.
        QTest::newRow("returned before delivery: negative days")
            << QVector<EpiDelivery>{entrega("A", d9, t8, 5)}
            << QVector<EpiReturn>{devolucao("A", d1, t8, 5, 1, 1)} << QList<int>{1} << QList<double>{1} << QList<int>{-8};
        // A difference of 0 is raised to one day, while the negative ones are left as they are.
        QTest::newRow("returned the same day: one day")
            << QVector<EpiDelivery>{entrega("A", d1, t8, 5)}
            << QVector<EpiReturn>{devolucao("A", d1, t9, 5, 1, 1)} << QList<int>{1} << QList<double>{1} << QList<int>{1};
    }
    void matching()
    {
        QFETCH(QVector<EpiDelivery>, entregas);
        QFETCH(QVector<EpiReturn>, devolucoes);
        QFETCH(QList<int>, devolvidas);
        QFETCH(QList<double>, quantidades);
        QFETCH(QList<int>, tempos);
        // casa() fills in the return fields of the deliveries in place and keeps their order, so
        // index i means the same delivery in the expected lists.
        EpiHistory::casa(&entregas, devolucoes);
        for (int i = 0; i < entregas.size(); ++i) {
            QCOMPARE(entregas[i].dtDevolve.isValid() ? entregas[i].dtDevolve.day() : 0, devolvidas[i]);
            QCOMPARE(entregas[i].qtdDevolve, quantidades[i]);
            QCOMPARE(entregas[i].tempo(kHoje), tempos[i]);
        }
    }

    void historyFromTheDatabase()
    {
        // Feito of every return row in a fixed order, taken before the load so that the last check
        // can show that matching leaves this column alone.
        const QString before = tdb->scalar("SELECT GROUP_CONCAT(Feito ORDER BY Contador) FROM histepi").toString();
        QVector<EpiDelivery> rows;
        EpiHistory::Periodo all;
        QVERIFY(EpiHistory::carrega(tdb->db(), QStringLiteral("00000001"), all, &rows));
        QCOMPARE(rows.size(), 4); // EPIs only, by code, date, time
        QCOMPARE(rows[0].dtDevolve, QDate(2026, 3, 10));
        QCOMPARE(rows[0].qtdDevolve, 2.0);
        QVERIFY(!rows[1].dtDevolve.isValid()); // the two rows of one moment closed the first
        QCOMPARE(rows[0].vidaUtil, 90);        // the EPI's life when the delivery has none
        // The due date is the delivery date plus the life: 01/03 and 90 days give 30/05.
        QCOMPARE(rows[0].dtPrevista(), QDate(2026, 5, 30));
        QCOMPARE(rows[2].vidaUtil, 15);        // the delivery's own
        QCOMPARE(rows[3].codigo, QStringLiteral("EPI00002"));
        QCOMPARE(rows[3].tempo(kHoje), -11);   // returned before its delivery
        // The life is 0 on both the delivery and the EPI, which means no due date rather than one
        // on the delivery day.
        QVERIFY(!rows[3].dtPrevista().isValid());
        // A period that leaves the first delivery out: its return closes the second.
        EpiHistory::Periodo p{false, QDate(2026, 3, 2), QDate(2026, 3, 31)};
        QVERIFY(EpiHistory::carrega(tdb->db(), QStringLiteral("00000001"), p, &rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].data, QDate(2026, 3, 5));
        QCOMPARE(rows[0].dtDevolve, QDate(2026, 3, 10));
        // Nothing written to the return history.
        QCOMPARE(tdb->scalar("SELECT GROUP_CONCAT(Feito ORDER BY Contador) FROM histepi").toString(), before);
    }

    // One window goes through the whole sequence, each step starting from the state the one before
    // left. shown counts the prints over all of it and must stay at 1 through the refused ones.
    void historyWindow()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("h.pdf");
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
            ++shown;
            report::savePdf(r, pdf);
        });
        EpiHistoryWindow w(tdb->db());
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000001")); // the lowest number
        QCOMPARE(w.modelo()->rowCount(), 4);
        // Opened as a clerk opens it, every delivery reads whole.
        w.show();
        // Column widths and scroll bars can be judged only once the window is on the screen and
        // its pending events have run, so the measuring waits for both.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        {
            auto *g = w.findChild<QTableView *>();
            QVERIFY(g);
            QVERIFY2(test::cutCells(g).isEmpty(), qPrintable(test::cutCells(g).join('\n')));
            // On a screen with room (1600 px) the window widened to show every column.
            if (w.screen()->availableGeometry().width() >= 1400)
                QVERIFY(!g->horizontalScrollBar()->isVisible());
            // Saves a picture only when the variable names a folder, so a normal run leaves none.
            // This dir hides the temporary one of the outer scope.
            if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty())
                w.grab().save(dir + "/tform136.png");
        }
        // The footer is saved on leaving it and printed.
        w.rodape()->setPlainText(QStringLiteral("Rodapé da obra"));
        // Called directly in place of the focus leaving the field. The text goes to empresa, not
        // to the employee on show.
        QVERIFY(w.gravaRodape());
        QCOMPARE(tdb->scalar("SELECT Rodape FROM empresa").toString(), QStringLiteral("Rodapé da obra"));
        QVERIFY(w.imprime());
        QCOMPARE(shown, 1);
        QStringList words;
        for (const test::PdfWord &x : test::pdfWords(pdf))
            words << x.text;
        const QString all = words.join(' ');
        for (const char *t : {"HISTÓRICO DE ENTREGAS E DEVOLUÇÕES DE EPIS", "Período: Todo período", "Rodapé da obra",
                              "SE NÃO DEVOLVIDO", "Luva", "-11", "MATRÍCULA:"})
            QVERIFY2(all.contains(QString::fromUtf8(t)), t);
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());
        // A day that does not exist in the period is said; the list stays, no print.
        w.todo()->setChecked(false);
        w.de()->setTexto("31/02/2026");
        w.ate()->setTexto("30/06/2026");
        // The wrong date stops the filter before the list is touched, and printing is refused too,
        // so no report comes out of rows that do not answer to the dates on the screen.
        QVERIFY(!w.filtra());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("'31/02/2026' não é uma data válida."));
        QCOMPARE(w.modelo()->rowCount(), 4);
        QVERIFY(!w.imprime());
        QCOMPARE(shown, 1);
        w.todo()->setChecked(true);
        // Nobody's deliveries: the message, no print.
        w.matricula()->setText("3");
        w.saiMatricula();
        QCOMPARE(w.modelo()->rowCount(), 0);
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Não existem registros para este funcionário!"));
        w.matricula()->setText("77");
        w.saiMatricula();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não cadastrado"));
        QCOMPARE(shown, 1);
        report::setPreviewHandler({});
    }

    void held_data()
    {
        QTest::addColumn<int>("tipo");
        // Contract and employee are the texts of the combo boxes, not codes: the window works out
        // its filter from what is written there.
        QTest::addColumn<QString>("contrato");
        QTest::addColumn<QString>("empregado");
        QTest::addColumn<int>("situacao");
        QTest::addColumn<QStringList>("rows"); // matrícula + kind + code
        const int epi = HeldFilter::Epi, todos = HeldFilter::Todos;
        QTest::newRow("EPIs, everyone") << epi << "Todos os contratos/obras" << "Todos os Empregados" << 0
                                        << QStringList{"00000001EEPI00001", "00000002EEPI00002", "00000003EEPI00001"};
        // C1 and C2 are both "Obra Sul". Only C1 is used, so Ana is listed and Beto, whose
        // delivery is under C2, is not.
        QTest::newRow("same description: the lower code") << epi << "Obra Sul" << "Todos os Empregados" << 0
                                                           << QStringList{"00000001EEPI00001"};
        QTest::newRow("a description beginning Todos") << epi << "Todos juntos" << "Todos os Empregados" << 0
                                                       << QStringList{"00000001EEPI00001", "00000002EEPI00002", "00000003EEPI00001"};
        // An unknown description becomes the empty code and is still compared, so it finds Caio's
        // delivery with its empty contract instead of giving an empty list.
        QTest::newRow("no such contract: the empty code") << epi << "Obra Leste" << "Todos os Empregados" << 0
                                                          << QStringList{"00000003EEPI00001"};
        QTest::newRow("one employee") << epi << "Todos" << "00000002 Beto" << 0 << QStringList{"00000002EEPI00002"};
        // Situation 1 keeps employees without a dismissal date, 2 those with one, 0 both.
        QTest::newRow("active") << epi << "Todos" << "Todos" << 1 << QStringList{"00000001EEPI00001", "00000003EEPI00001"};
        QTest::newRow("dismissed") << epi << "Todos" << "Todos" << 2 << QStringList{"00000002EEPI00002"};
        // The kinds are mixed by date, not grouped: the tool of 15/01, then on 01/02 the misc item
        // of 07:00 and the EPI of 08:00.
        QTest::newRow("all kinds of one employee, by date")
            << todos << "Todos" << "00000001 Ana" << 0 << QStringList{"00000001FFER00001", "00000001IINS00001", "00000001EEPI00001"};
    }
    void held()
    {
        QFETCH(int, tipo);
        QFETCH(QString, contrato);
        QFETCH(QString, empregado);
        QFETCH(int, situacao);
        QFETCH(QStringList, rows);
        test::ScriptedPrompt prompt;
        ItemsHeldWindow w(tdb->db());
        w.tipo(tipo)->setChecked(true);
        w.situacao(situacao)->setChecked(true);
        w.contrato()->setEditText(contrato);
        w.empregado()->setEditText(empregado);
        QString csv;
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { csv = report::csvText(r, 0); });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        QStringList got;
        const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
        // The rows through the report's data: matrícula, kind, code.
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas l;
        // Taking the filter from the window checks both the reading of its fields and the query.
        // The CSV then confirms the number of rows printed: one heading line more than the rows.
        QVERIFY(ItemsHeld::le(b, w.filtro(), &l));
        for (int i = 0; i < l.size(); ++i)
            got << l.valor(i, "Matricula").toString() + l.valor(i, "Tipo").toString() + l.valor(i, "Codigo").toString();
        QCOMPARE(got, rows);
        QCOMPARE(lines.size(), rows.size() + 1);
    }

    void totalsAndSheet()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        ItemsHeldWindow w(tdb->db());
        w.setOpcoesExportacao({false, false, dir.path(), false});
        w.tipo(HeldFilter::Todos)->setChecked(true);
        w.empregado()->setCurrentIndex(1); // 00000001 Ana, first by name
        QVERIFY(w.exporta());
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas l;
        QVERIFY(ItemsHeld::le(b, w.filtro(), &l));
        b.termina();
        double total = 0;
        for (int i = 0; i < l.size(); ++i)
            total += l.valor(i, "VlTotal").toDouble();
        // Quantity times UnitBase: one tool at 30, five misc items at 1 and two EPIs at 2 make 39,
        // which the PDF below shows as 39.00.
        QCOMPARE(total, 30.0 + 5 * 1.0 + 2 * 2.0);
        QProcess unzip;
        // An xlsx file is a zip archive with its texts in xl/sharedStrings.xml; -p writes that
        // part to standard output. The test needs an unzip program on the path, and
        // waitForFinished() returns false if it cannot start.
        unzip.start("unzip", {"-p", w.ultimaExportacao().path, "xl/sharedStrings.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString s = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const char *t : {"RELAÇÃO DE ITENS EM PODER DOS EMPREGADOS", "Tipo de Item: TODOS OS TIPOS", "Vl Unitário",
                              "Vl Total", "Data devolução", "Empresa Modelo"})
            QVERIFY2(s.contains(QString::fromUtf8(t)), t);
        // A PDF of the all-kinds report with its totals.
        const QString pdf = dir.filePath("t.pdf");
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        QStringList words;
        for (const test::PdfWord &x : test::pdfWords(pdf))
            words << x.text;
        const QString all = words.join(' ');
        for (const char *t : {"Total do empregado", "Total da relação", "39.00", "EMPREGADO: 00000001", "CONTRATO: C1"})
            QVERIFY2(all.contains(QString::fromUtf8(t)), t);
        // An employee text that is no entry lists nothing.
        w.empregado()->setEditText(QStringLiteral("Fulano"));
        // An unknown employee stops the print with a message, where an unknown contract falls back
        // to the empty code.
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado"));
    }

    void aFailingStatementGivesNoPreview()
    {
        test::ScriptedPrompt prompt;
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        ItemsHeldWindow w(tdb->db());
        // All kinds are asked for so that the report needs saidainsumos, the table about to be
        // renamed.
        w.tipo(HeldFilter::Todos)->setChecked(true);
        QVERIFY(tdb->exec("RENAME TABLE saidainsumos TO saidainsumos_fora"));
        QVERIFY(!w.imprime());
        // The table gets its name back before the count and the message are checked, so a failure
        // in those does not leave it renamed.
        QVERIFY(tdb->exec("RENAME TABLE saidainsumos_fora TO saidainsumos"));
        QCOMPARE(shown, 0);
        // The message has to name the table, so a general text about a failed report would not
        // pass.
        QVERIFY2(prompt.lastMessage().contains("saidainsumos"), qPrintable(prompt.lastMessage()));
        report::setPreviewHandler({});
    }
};

QTEST_MAIN(TestCustodyHeld)
#include "test_custodyheld.moc"
