// Useful life of held items: the limit's bounds, who is listed, the current
// sector, the completion of missing lives and what it leaves alone.
#include "reports/custody/people/UsefulLife.h"
#include "reports/custody/people/UsefulLifeWindow.h"

#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// Today for every test here, by way of FixedClock; the limits and the seed dates are placed around
// it.
const QDate kHoje(2026, 6, 30);

// Beto's row 7 and Caio's row 8 end on 2026-01-11, well before any limit used here, so only the
// state of the employee can keep them out of the lists: Beto has a dismissal date, Caio's Inativo
// is NULL instead of 'N'. Row 9 gives Duda, who is current, no life until the completion. The
// registry lives differ by table (5, 400 and 3), so a life taken from the wrong registry would
// show.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Setor, Empresa, Dt_Demissao, Inativo) VALUES"
    " ('00000001','Ana','Novo','X',NULL,'N'), ('00000002','Beto','Solda','X','2026-01-01','N'),"
    " ('00000003','Caio','Solda','X',NULL,NULL), ('00000004','Duda','Solda','X',NULL,'N')",
    "INSERT INTO setor (Setor) VALUES ('Novo'), ('Solda'), ('Todos juntos')",
    "INSERT INTO epi (Codigo, Nome, VidaUtil) VALUES ('00000001','Luva',5), ('00000002','Bota',0), ('00000003','Capa',NULL)",
    "INSERT INTO itens (Codigo, Nome, VidaUtil) VALUES ('00000001','Chave',400)",
    "INSERT INTO insumos (Codigo, Nome, VidaUtil) VALUES ('00000001','Lixa',3)",
    // Ana (now in Novo; her rows stored under Solda): ends on the limit, a day after,
    // no life yet (the registry's 5 days), registry life 0, no date.
    "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Quantidade, VidaUtil, Setor, Patrimonio) VALUES"
    " (1,'00000001','00000001','2026-06-20',2.6,10,'Solda','P1'), (2,'00000001','00000001','2026-06-21',1,10,'Solda',''),"
    " (3,'00000001','00000001','2026-01-01',1,0,'Solda',''), (4,'00000001','00000002','2026-01-01',1,0,'Solda',''),"
    " (5,'00000001','00000003','2026-01-01',1,NULL,'Solda',''), (6,'00000001','00000001',NULL,1,10,'Solda',''),"
    " (7,'00000002','00000001','2026-01-01',1,10,'Solda',''), (8,'00000003','00000001','2026-01-01',1,10,'Solda',''),"
    " (9,'00000004','00000001','2026-01-01',1,NULL,'Solda','')",
    "INSERT INTO envioferramenta (contador, Matricula, Codigo, Data, Quantidade, VidaUtil) VALUES"
    " (1,'00000004','00000001','2025-01-01',1,NULL), (2,'00000004','00000001','2025-01-01',1,30)",
    "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Quantidade, vidautil, NumeroTermo) VALUES"
    " (1,'00000004','00000001','2026-06-01',4,0,NULL)",
};

// Runs the reader and gives each row as employee|code|end|sector. On failure the error text is
// returned as the only row, so the caller's comparison fails and shows the message.
QStringList lista(test::TestDatabase &tdb, QChar tipo, const QString &setor, QDate limite)
{
    VidaFiltro f;
    f.tipo = tipo;
    f.setor = setor;
    f.limite = limite;
    reporting::ReportBuild b(tdb.db());
    reporting::Linhas l;
    if (!UsefulLife::le(b, f, &l))
        return {b.erro()};
    QStringList out;
    for (int r = 0; r < l.size(); ++r)
        out << l.valor(r, "Matricula").toString() + '|' + l.valor(r, "Codigo").toString() + '|'
                   + l.valor(r, "vence").toDate().toString("yyyy-MM-dd") + '|' + l.valor(r, "setor").toString();
    return out;
}

} // namespace

// The slots depend on their order, which QtTest takes from the declaration: listed needs the lives
// still absent, completion fills them in, and windowCompletesAtOpening counts on them being there.
// All share one database that is not seeded again between them.
class TestUsefulLife : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Passed by address to Clock::install, so it has to outlive its use; cleanupTestCase takes it
    // out before the test object goes.
    FixedClock m_clock{QDateTime(kHoje, QTime(9, 0))};

private slots:
    void initTestCase()
    {
        Clock::install(&m_clock);
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }
    void cleanupTestCase() { Clock::install(nullptr); }

    // Before any completion: the bounds, who is listed, the sector.
    void listed_data()
    {
        QTest::addColumn<QString>("setor");
        QTest::addColumn<QDate>("limite");
        QTest::addColumn<QStringList>("rows");
        // Row 6 has no delivery date: it counts from day zero (30/12/1899).
        const QString semData = "00000001|00000001|1900-01-09|Novo";
        // 1899-12-30 plus row 6's life of 10 days gives 1900-01-09. That row stands last although
        // its date is the earliest, so the list is not sorted by end.
        QTest::newRow("ends on the limit") << "Todos os setores" << kHoje
                                           << QStringList{"00000001|00000001|2026-06-30|Novo", semData};
        QTest::newRow("a day before the end") << "Todos" << kHoje.addDays(-1) << QStringList{semData};
        QTest::newRow("both ends") << "Todos" << kHoje.addDays(1)
                                   << QStringList{"00000001|00000001|2026-06-30|Novo", "00000001|00000001|2026-07-01|Novo",
                                                  semData};
        // Filtered and shown by the employee's current sector, not the row's.
        QTest::newRow("the current sector") << "Novo" << kHoje
                                            << QStringList{"00000001|00000001|2026-06-30|Novo", semData};
        // Ana's rows are stored under Solda but she is now in Novo. Of those now in Solda, Beto
        // and Caio are not listed and Duda's life is still NULL; after the completion her row ends
        // on 2026-01-06 and this list would no longer be empty.
        QTest::newRow("the stored sector lists nothing") << "Solda" << kHoje << QStringList{};
        QTest::newRow("a sector beginning Todos is all") << "Todos juntos" << kHoje
                                                         << QStringList{"00000001|00000001|2026-06-30|Novo", semData};
    }
    void listed()
    {
        QFETCH(QString, setor);
        QFETCH(QDate, limite);
        QFETCH(QStringList, rows);
        QCOMPARE(lista(*tdb, QChar('E'), setor, limite), rows);
    }

    void completion()
    {
        // VidaUtil is left out of this snapshot because it is the column the completion may
        // change. CONCAT_WS skips a NULL instead of turning the whole row NULL, which keeps row 6,
        // without a date, in the snapshot.
        const QString antes = tdb->scalar("SELECT GROUP_CONCAT(CONCAT_WS(',', contador, Matricula, Codigo, Data, "
                                          "Quantidade, Setor, Patrimonio) ORDER BY contador) FROM envioepi").toString();
        // Another workstation holds a row that needs nothing: the completion does not wait.
        QSqlDatabase other = tdb->connect("other");
        QSqlQuery lock(other);
        QVERIFY(lock.exec("START TRANSACTION"));
        // The lock stays until ROLLBACK, so it covers the whole completion. An update that locked
        // every row it read through would stop at row 7, although that row's life of 10 needs no
        // change.
        QVERIFY(lock.exec("SELECT * FROM envioepi WHERE contador = 7 FOR UPDATE"));
        QElapsedTimer t;
        t.start();
        QString erro;
        // Four rows in three tables: envioepi 3 and 9 get 5, envioferramenta 1 gets 400,
        // saidainsumos 1 gets 3.
        QCOMPARE(UsefulLife::completaTodos(tdb->db(), &erro), 4);
        QVERIFY2(t.elapsed() < 5000, "waited for a row it does not change");
        QVERIFY(lock.exec("ROLLBACK"));
        // Registry 5: given; registry 0 or empty: left; a life already there: kept.
        QCOMPARE(tdb->scalar("SELECT GROUP_CONCAT(CONCAT(contador, '=', COALESCE(VidaUtil, 'n')) ORDER BY contador) "
                             "FROM envioepi").toString(),
                 QStringLiteral("1=10,2=10,3=5,4=0,5=n,6=10,7=10,8=10,9=5"));
        // Row 1 had NULL and takes the 400 of Chave; row 2 keeps its own 30. In the check before
        // this one COALESCE is what keeps row 5 in the text, since CONCAT with a NULL gives NULL
        // and GROUP_CONCAT leaves that out.
        QCOMPARE(tdb->scalar("SELECT GROUP_CONCAT(VidaUtil ORDER BY contador) FROM envioferramenta").toString(),
                 QStringLiteral("400,30"));
        QCOMPARE(tdb->scalar("SELECT vidautil FROM saidainsumos").toInt(), 3);
        // Nothing else changed.
        QCOMPARE(tdb->scalar("SELECT GROUP_CONCAT(CONCAT_WS(',', contador, Matricula, Codigo, Data, Quantidade, Setor, "
                             "Patrimonio) ORDER BY contador) FROM envioepi").toString(),
                 antes);
        // Nothing left: a second run changes nothing.
        QCOMPARE(UsefulLife::completaTodos(tdb->db()), 0);
    }

    void windowCompletesAtOpening()
    {
        test::ScriptedPrompt prompt;
        // Takes back the life given to row 3, so that opening the window has exactly one row to
        // complete.
        QVERIFY(tdb->exec("UPDATE envioepi SET VidaUtil = 0 WHERE contador = 3"));
        UsefulLifeWindow w(tdb->db());
        QCOMPARE(w.completados(), 1);
        QCOMPARE(w.limite()->texto(), QStringLiteral("30/06/2026"));
        // Rows 1, 3 and 6 of Ana, 9 of Duda (completed earlier): by employee.
        QCOMPARE(w.modelo()->rowCount(), 4);
        QCOMPARE(w.modelo()->item(3, 0)->text(), QStringLiteral("00000004"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/TForm30.png"));
        // No column of the list cuts what it shows (dates, codes, names).
        auto *grid = w.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        QVERIFY(grid);
        for (int r = 0; r < w.modelo()->rowCount(); ++r)
            for (int c = 0; c < w.modelo()->columnCount(); ++c) {
                const QString t = w.modelo()->item(r, c)->text();
                QVERIFY2(grid->columnWidth(c) > grid->fontMetrics().horizontalAdvance(t), qPrintable(t));
            }
        // Misc items not yet under a term are listed like the others.
        w.tipo(2)->click();
        // The item's life was 0 until the completion gave it 3: 2026-06-01 plus 3 days is
        // 2026-06-04, within the limit. The click alone refreshes the list.
        QCOMPARE(w.modelo()->rowCount(), 1);
        // An empty limit becomes today, with the message.
        w.limite()->setTexto(QString());
        w.gera();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Data vencto limite arbitrada para a data de hoje"));
        QCOMPARE(w.limite()->texto(), QStringLiteral("30/06/2026"));

        QTemporaryDir dir;
        // Index 0 is the EPIs, the type with the Luva and P1 that the checks below look for; the
        // earlier click left the misc items chosen.
        w.tipo(0)->click();
        const QString pdf = dir.filePath("v.pdf");
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        QStringList all;
        for (const test::PdfWord &x : test::pdfWords(pdf))
            all << x.text;
        const QString text = all.join(' ');
        for (const char *t : {"RELAÇÃO DE ITENS COM VENCIMENTO DA VIDA ÚTIL", "Data limite venctº: 30/06/2026",
                              "Setor: Todos os setores", "Ana", "VENCTº", "30/06/2026", "Luva"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());

        w.setOpcoesExportacao({false, false, dir.path(), false});
        QVERIFY(w.exporta());
        QProcess unzip;
        unzip.start("unzip", {"-p", w.ultimaExportacao().path, "xl/sharedStrings.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString s = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const char *t : {"Almoxarifado", "CONSULTA POR VIDA ÚTIL", "Data limite: 30/06/2026", "DT Vencto", "P1"})
            QVERIFY2(s.contains(QString::fromUtf8(t)), t);
        QProcess sheet;
        // Numbers are written in the sheet's own part instead of the shared strings, hence the
        // second extraction.
        sheet.start("unzip", {"-p", w.ultimaExportacao().path, "xl/worksheets/sheet1.xml"});
        QVERIFY(sheet.waitForFinished());
        // 2.6 held: written 3.
        QVERIFY(QString::fromUtf8(sheet.readAllStandardOutput()).contains("<v>3</v>"));
    }
};

QTEST_MAIN(TestUsefulLife)
#include "test_usefullife.moc"
