// Employees lacking items of their kit: what counts as held, who is listed, the
// filters, the "G" lines, the print and the export.
#include "reports/custody/people/KitShortfall.h"
#include "reports/custody/people/KitShortfallWindow.h"

#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// Today for the whole test: the fixed clock starts from it, and the revision date written by the
// print must equal it.
const QDate kHoje(2026, 6, 30);

// Kit A asks for 2 Luva, 1 of group G1, 1 of group GX, 1 Chave and 3 Lixa; Kit B asks for 2 Luva.
// Beto, Caio and Duda have Kit A and hold nothing, so if the rule on dismissed or inactive
// employees slipped they would show up with many rows. Kit C exists but belongs to nobody.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Cargo, Setor, Empresa, Dt_Demissao, Inativo, kitvincula) VALUES"
    " ('00000001','Ana','Soldadora','Solda','X',NULL,'N','Kit A'),"
    " ('00000002','Beto','Soldador','Solda','X','2026-01-31','N','Kit A'),"
    " ('00000003','Caio','Soldador','Solda','X',NULL,'S','Kit A'),"
    " ('00000004','Duda','Soldador','Solda','X',NULL,NULL,'Kit A'),"
    " ('00000005','Eva','Soldadora','Solda','X',NULL,'N',NULL),"
    " ('00000006','Fabio','Pintor','Pintura','X',NULL,'N','Kit B')",
    "INSERT INTO kitferramentas (Kit) VALUES ('Kit A'), ('Kit B'), ('Kit C')",
    "INSERT INTO setor (Setor) VALUES ('Solda'), ('Pintura')",
    "INSERT INTO cargos (CARGO) VALUES ('Soldadora'), ('Pintor')",
    "INSERT INTO epi (Codigo, Nome) VALUES ('00000001','Luva'), ('00000002','Bota'), ('00000003','Capacete'),"
    " ('00000004','Capacete azul')",
    "INSERT INTO itens (Codigo, Nome) VALUES ('00000001','Chave')",
    "INSERT INTO insumos (Codigo, Nome) VALUES ('00000001','Lixa')",
    // Group G1: members 00000004 and 00000003, the first by code 00000003. GX: none.
    "INSERT INTO codgrupoepi (grupoepi, variacao, codigo, id) VALUES ('G1','M','00000004',1), ('G1','G','00000003',2)",
    "INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES ('Kit A','00000001',2,'E'), ('Kit A','G1',1,'G'),"
    " ('Kit A','GX',1,'G'), ('Kit B','00000001',2,'E')",
    "INSERT INTO descricaokit (NomeKit, Ferramenta, Quantidade) VALUES ('Kit A','00000001',1)",
    "INSERT INTO kit_insumos (NomeKit, Insumo, Quantidade) VALUES ('Kit A','00000001',3)",
    // Ana: one luva under a term and one reserved (none missing), a member of G1 that
    // is not its first, more tools than asked, one lixa of three.
    "INSERT INTO envioepi (Matricula, Codigo, Data, Quantidade) VALUES ('00000001','00000001','2026-02-01',1),"
    " ('00000001','00000004','2026-02-01',1), ('00000006','00000001','2026-02-01',1)",
    "INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Quantidade) VALUES ('00000001','00000001','2026-02-02',1)",
    "INSERT INTO envioferramenta (Matricula, Codigo, Data, Quantidade) VALUES ('00000001','00000001','2026-02-01',2)",
    "INSERT INTO saidainsumos (Matricula, Codigo, Data, Quantidade) VALUES ('00000001','00000001','2026-02-01',1)",
};

// Turns each row into employee|kind|code|item name|quantity, so one comparison covers content and
// order. The quantity goes through a double, which gives "1" however many decimals the column has.
QStringList linhas(const reporting::Linhas &l)
{
    QStringList out;
    for (int r = 0; r < l.size(); ++r)
        out << l.valor(r, "matricula").toString() + '|' + l.valor(r, "tipo").toString() + '|'
                   + l.valor(r, "codigo").toString() + '|' + l.valor(r, "nomeitem").toString() + '|'
                   + QString::number(l.valor(r, "quantidade").toDouble());
    return out;
}

} // namespace

// The database and the fixed clock are shared by all the tests. The shortfall table drives
// KitShortfall::le directly with a hand-made filter; the window tests then follow the same rows
// through grid, print and workbook. Those tests change the paper size, the session's company and
// for a moment a table name, so a new test must not count on the seeded paper size.
class TestKitShortfall : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    FixedClock m_clock{QDateTime(kHoje, QTime(9, 0))};

private slots:
    void initTestCase()
    {
        // Installed before anything that might ask for the date.
        Clock::install(&m_clock);
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }
    // The clock is a member of this object, so it is taken out before the object goes and leaves a
    // dangling pointer.
    void cleanupTestCase() { Clock::install(nullptr); }

    void shortfalls_data()
    {
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QString>("kit");
        QTest::addColumn<QString>("setor");
        QTest::addColumn<QString>("cargo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QStringList>("rows");
        // Eight zeros stand for everyone in the employee field and for every item in the code
        // field.
        const QString z = "00000000";
        // G1 is compared by its first member by code, 00000003; Ana holds only 00000004, so 1 is
        // missing. GX has no members, so its line keeps the group name as code and has no item
        // name. Lixa: 3 asked less 1 held gives 2. Fabio's Luva: 2 less 1 gives 1. Ana's Luva, 2
        // less 1 held and 1 reserved, gives no line. Group lines come out with kind E like plain
        // EPIs.
        const QString g1 = "00000001|E|00000003|Capacete|1", gx = "00000001|E|GX||1", lixa = "00000001|I|00000001|Lixa|2",
                      fabio = "00000006|E|00000001|Luva|1";
        // Held + reserved cover Ana's luvas, more tools held than asked give nothing;
        // dismissed, inactive, a null Inativo and no kit are never listed.
        QTest::newRow("everything, by name") << z << "Todos os kits" << "Todos os setores" << "Todos os cargos"
                                             << int(KitFilter::Todos) << z << int(KitFilter::Nome)
                                             << QStringList{g1, gx, lixa, fabio};
        // The codes run 00000001 twice, 00000003, then GX, as digits sort before letters.
        QTest::newRow("by item code") << z << "Todos" << "Todos" << "Todos" << int(KitFilter::Todos) << z
                                      << int(KitFilter::Codigo) << QStringList{lixa, fabio, g1, gx};
        QTest::newRow("EPIs only") << z << "Todos" << "Todos" << "Todos" << int(KitFilter::Epi) << z
                                   << int(KitFilter::Matricula) << QStringList{g1, gx, fabio};
        // The code searched is the one the group was resolved to, not the name G1 written in the
        // kit.
        QTest::newRow("a group's first member") << z << "Todos" << "Todos" << "Todos" << int(KitFilter::Epi)
                                                << "00000003" << 0 << QStringList{g1};
        // Ana holds 00000004, and it still does not appear in any line, because only the first
        // member of G1 is looked at.
        QTest::newRow("another member is not compared") << z << "Todos" << "Todos" << "Todos" << int(KitFilter::Epi)
                                                        << "00000004" << 0 << QStringList{};
        // Without a member to stand for it, the group can only be found under its own name.
        QTest::newRow("an empty group by its name") << z << "Todos" << "Todos" << "Todos" << int(KitFilter::Epi)
                                                    << "GX" << 0 << QStringList{gx};
        QTest::newRow("one misc item") << z << "Todos" << "Todos" << "Todos" << int(KitFilter::Insumo) << "00000001"
                                       << 0 << QStringList{lixa};
        // Ana has 2 Chave where 1 is asked; the surplus must not turn into a line of -1.
        QTest::newRow("tools: none missing") << z << "Todos" << "Todos" << "Todos" << int(KitFilter::Ferramenta) << z
                                             << 0 << QStringList{};
        QTest::newRow("one kit") << z << "Kit B" << "Todos" << "Todos" << 0 << z << 0 << QStringList{fabio};
        QTest::newRow("a kit nobody has") << z << "Kit C" << "Todos" << "Todos" << 0 << z << 0 << QStringList{};
        QTest::newRow("one sector") << z << "Todos" << "Solda" << "Todos" << 0 << z << 0 << QStringList{g1, gx, lixa};
        QTest::newRow("one position") << z << "Todos" << "Todos" << "Pintor" << 0 << z << 0 << QStringList{fabio};
        QTest::newRow("one employee") << "00000006" << "Todos" << "Todos" << "Todos" << 0 << z << 0
                                      << QStringList{fabio};
        // Asking for Beto by number does not lift the rule that leaves out the dismissed.
        QTest::newRow("a dismissed employee") << "00000002" << "Todos" << "Todos" << "Todos" << 0 << z << 0
                                              << QStringList{};
        // The item field counts only while a kind is chosen.
        QTest::newRow("code ignored for all kinds") << z << "Todos" << "Todos" << "Todos" << 0 << "00000003" << 0
                                                    << QStringList{g1, gx, lixa, fabio};
    }
    void shortfalls()
    {
        QFETCH(QString, matricula);
        QFETCH(QString, kit);
        QFETCH(QString, setor);
        QFETCH(QString, cargo);
        QFETCH(int, tipo);
        QFETCH(QString, codigo);
        QFETCH(int, ordem);
        QFETCH(QStringList, rows);
        KitFilter f;
        f.matricula = matricula;
        f.kit = kit;
        f.setor = setor;
        f.cargo = cargo;
        // The kind and the order travel through the data table as plain integers and become enum
        // values again here.
        f.tipo = KitFilter::Tipo(tipo);
        f.codigo = codigo;
        f.ordem = KitFilter::Ordem(ordem);
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas l;
        QVERIFY2(KitShortfall::le(b, f, &l), qPrintable(b.erro()));
        QCOMPARE(linhas(l), rows);
        // The figure must stay within 12 for every filter in the table, from everyone with all
        // kinds down to a single employee.
        QVERIFY(KitShortfall::instrucoes(f) <= 12);
    }

    void windowPrintsAndExports()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        // Set before the print below, which is expected to take its paper from this column.
        QVERIFY(tdb->exec("UPDATE empresa SET Papel = 280"));
        session().NomeEmpresaPrincipal = tdb->scalar("SELECT Empresa FROM empresa ORDER BY Empresa LIMIT 1").toString();
        KitShortfallWindow w(tdb->db());
        QCOMPARE(w.kit()->itemText(0), QStringLiteral("Todos os kits"));
        // The "all" entry and the three kits; Kit C is offered although nobody has it.
        QCOMPARE(w.kit()->count(), 4);
        QCOMPARE(w.setor()->currentText(), QStringLiteral("Todos os setores"));
        // The item field stays closed while the kind is "all", in line with the filter ignoring
        // the code then.
        QVERIFY(!w.item()->edit()->isEnabled());
        // An unknown employee: the message and back to everyone.
        w.matricula()->setText("77");
        // Setting the text from code does not make the field lose focus, so the step that looks
        // the employee up is called by hand.
        w.saiMatricula();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado"));
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000000"));
        QCOMPARE(w.nomeEmpregado()->text(), QStringLiteral("Todos os empregados"));
        // Saves a picture of the window only when the variable names a directory; an ordinary run
        // skips this. The window must be on screen before it is grabbed.
        if (const QString grabs = qEnvironmentVariable("TAVELMOR_GRAB_DIR"); !grabs.isEmpty()) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.grab().save(grabs + QStringLiteral("/TForm166.png"));
        }
        // A short number is enough: "6" finds 00000006.
        w.matricula()->setText("6");
        w.saiMatricula();
        QCOMPARE(w.nomeEmpregado()->text(), QStringLiteral("Fabio"));
        // Zero brings back everyone, which the four rows below need.
        w.matricula()->setText("0");
        w.saiMatricula();
        QVERIFY(w.consulta());
        QCOMPARE(w.modelo()->rowCount(), 4);
        QCOMPARE(w.modelo()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Descrição do item"));
        // Re-ordered at once.
        w.ordem(KitFilter::Codigo)->click();
        QCOMPARE(w.modelo()->item(0, 7)->text(), QStringLiteral("Lixa"));
        QCOMPARE(w.modelo()->item(3, 6)->text(), QStringLiteral("GX"));

        const QString pdf = dir.filePath("k.pdf");
        // Both prints below write to this one file, so the second replaces the first.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        QVERIFY(w.imprime());
        // Printing also writes to the database: the report's row in isorelato gets its code and,
        // as revision date, the day of the fixed clock.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Codigo, ' ', datarevisa) FROM isorelato WHERE Numero = 160 AND Nome = 'Relato'")
                     .toString(),
                 QStringLiteral("REL-0161 2026-06-30"));
        const QVector<test::PdfWord> words = test::pdfWords(pdf);
        QStringList all;
        for (const test::PdfWord &x : words)
            all << x.text;
        const QString text = all.join(' ');
        for (const char *t : {"RELAÇÃO EMPREGADOS COM FALTA DE ITEM DO KIT", "REL-0161", "MATRÍCULA", "DESCRIÇÃO",
                              "Capacete", "Fabio", "QUANTIDADE"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());
        QVERIFY(test::pdfOffPage(pdf).isEmpty());
        // 210 x 280 mm paper, landscape.
        const QSizeF page = words.first().pageSize;
        // PDF sizes are in points, 72 to the inch, and an inch is 25.4 mm: 280 mm is about 793.7
        // points, and rounding takes up the small difference on the way back.
        QCOMPARE(qRound(page.width() / 72.0 * 25.4), 280);
        QCOMPARE(qRound(page.height() / 72.0 * 25.4), 210);
        // No Papel: A4.
        QVERIFY(tdb->exec("UPDATE empresa SET Papel = 0"));
        // The same window prints again, so the paper must be read at each print and not once when
        // the window opens.
        QVERIFY(w.imprime());
        const QSizeF a4 = test::pdfWords(pdf).first().pageSize;
        // Takes the longer side, so the check holds whichever way the page is turned.
        QCOMPARE(qRound(qMax(a4.width(), a4.height()) / 72.0 * 25.4), 297);
        report::setPreviewHandler({});

        w.setOpcoesExportacao({false, false, dir.path(), false});
        // The export follows the click on the code order above, which the last check of this test
        // relies on.
        QVERIFY(w.exporta());
        QProcess unzip;
        unzip.start("unzip", {"-p", w.ultimaExportacao().path, "xl/sharedStrings.xml"});
        // The shared strings hold the cell texts of the workbook; unzip must be installed for this
        // step.
        QVERIFY(unzip.waitForFinished());
        const QString s = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const char *t : {"Matrícula", "Descrição do item", "Capacete", "Fabio"})
            QVERIFY2(s.contains(QString::fromUtf8(t)), t);
        // The sheet in the grid's order: by code, the lixa first.
        QVERIFY(s.indexOf("Lixa") < s.indexOf("Capacete"));
    }

    void aFailingStatementShowsNoPartialList()
    {
        test::ScriptedPrompt prompt;
        KitShortfallWindow w(tdb->db());
        // Breaks just one of the sources of the list; the EPI and tool tables can still be read,
        // so rows from them could have been shown.
        QVERIFY(tdb->exec("RENAME TABLE kit_insumos TO kit_insumos_fora"));
        const bool ok = w.consulta();
        // The name is put back before the result is checked: a failed check returns at once and
        // would leave the table missing.
        QVERIFY(tdb->exec("RENAME TABLE kit_insumos_fora TO kit_insumos"));
        QVERIFY(!ok);
        // Nothing is shown, not even the EPI lines that could be read, because a partial list
        // would look like a complete one.
        QCOMPARE(w.modelo()->rowCount(), 0);
        // The message must name the table, so the cause given by the database has to reach the
        // user.
        QVERIFY2(prompt.lastMessage().contains("kit_insumos"), qPrintable(prompt.lastMessage()));
    }
};

QTEST_MAIN(TestKitShortfall)
#include "test_kitshortfall.moc"
