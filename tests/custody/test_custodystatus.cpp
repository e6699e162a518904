// One employee's tools and EPIs held, owed and returned: the seven lists and their
// sums, the history lines of the ticked boxes, two workstations printing at once,
// and the status window's print, sheet and error stop.
#include "reports/custody/core/CustodyHistory.h"
#include "reports/custody/employee/CustodyStatusWindow.h"
#include "reports/custody/employee/RowsModel.h"

#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace tav;
using namespace tav::custody;

namespace {

// Employee 00000007 has rows in all the lists and 00000002 has none. Unit values are 5 for
// FER00001, 2 for EPI00001 and 3 for EPI00002, whose catalogue value is 0 and whose newest
// purchase cost 3. FERXXXXX is in no catalogue. The expected sums, lines and sheet cells below are
// worked out from these rows, so changing a quantity here changes them too.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Setor, Empresa) VALUES ('00000002','Ana Sem Nada','Obras','X'),"
    " ('00000007','Bruno Silva','Manutenção','X')",
    "INSERT INTO itens (Codigo, Nome, UnitBase) VALUES ('FER00001','Martelo',5)",
    "INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('EPI00001','Luva',2), ('EPI00002','Bota',0)",
    // Without a UnitBase: the newest purchase gives the value.
    "INSERT INTO aquisicoes (Item, Tipo, Data, ValUnitario) VALUES ('EPI00002','E','2025-01-01',9), ('EPI00002','E','2025-06-01',3)",
    // Tools: a code missing from the catalogue in the pending and irrecoverable lists.
    "INSERT INTO ferramentasdep (Matricula, Ferramenta, Quantidade, Ocorrencia, Data, Hora) VALUES"
    " ('00000007','FER00001',2,'Sem estoque','2026-01-01','08:00'), ('00000007','FERXXXXX',1,'Sem estoque','2026-01-02','08:00')",
    "INSERT INTO ferramentas (Matricula, Codigo, Data, Hora, Patrimonio, Motivo, Quantidade) VALUES"
    " ('00000007','FER00001','2026-01-03','09:00','P1','Uso',1)",
    "INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Patrimonio, Motivo, Quantidade, NumeroResp, VidaUtil) VALUES"
    " ('00000007','FER00001','2026-01-04','10:00','P2','Obra',3,15,30)",
    "INSERT INTO devolucao (Matricula, Ferramenta, Quantidade, Motivo, Data, Hora, Patrimonio) VALUES"
    " ('00000007','FER00001',1,'Fim de obra','2026-01-05','11:00','P3')",
    "INSERT INTO histdev (Matricula, Ferramenta, Quant, Motivo, Data, Hora, NumeroDevol, Vale, ValorVale, Patrimonio) VALUES"
    " ('00000007','FER00001',2,'Quebra','2026-01-06','12:00',20,1,10,'P4')",
    "INSERT INTO irrecuperavel (Codigo, Tipo, Matricula, Quantidade, Data, DataBaixa, Hora, Patrimonio, Unidade) VALUES"
    " ('FER00001','F','00000007',1,'2026-01-07','2026-01-08','13:00','P5',NULL),"
    " ('FERXXXXX','F','00000007',5,'2026-01-07','2026-01-08','13:00','',NULL),"
    // A loan's write-off filed under the same number: not the employee's.
    " ('FER00001','F','00000007',7,'2026-01-09','2026-01-09','14:00','','001')",
    "INSERT INTO emprestimos (Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, DataDevol, Irrecuperavel) VALUES"
    " ('00000007','001','FER00001','F',7,'2026-01-01','2026-01-09','S')",
    "INSERT INTO vales (Matricula, Item, Tipo, Data, Hora, Vale, ValorVale, NumeroDevol) VALUES"
    " ('00000007','FER00001','F','2026-01-10','15:00',2,20,NULL), ('00000007','FER00001','F','2026-01-10','15:00',0,0,NULL),"
    " ('00000007','EPI00001','E','2026-01-11','16:00',9,90,31)",
    // EPIs: one row in each list; the returned row carries no voucher.
    "INSERT INTO epidep (Matricula, EPI, Quantidade, Ocorrencia, Data, Hora) VALUES ('00000007','EPI00001',1,'Falta','2026-02-01','08:00')",
    "INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Quantidade, Motivo) VALUES ('00000007','EPI00001','2026-02-02','08:00',1,'Novo')",
    "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, CA, Motivo) VALUES ('00000007','EPI00001','2026-02-03','08:00',1,40,'1234','Novo'),"
    " ('00000007','EPI00002','2026-02-04','08:00',2,40,'99','Novo')",
    "INSERT INTO devolveepi (Matricula, Codigo, Quantidade, Data, Hora, NumeroDevol, Motivo) VALUES ('00000007','EPI00001',1,'2026-02-04','08:00',NULL,'Troca')",
    "INSERT INTO histepi (Matricula, EPI, Quantidade, Data, Hora, NumeroDevol, Vale, Motivo) VALUES ('00000007','EPI00001',1,'2026-02-05','08:00',41,0,'Troca')",
    "INSERT INTO irrecuperavel (Codigo, Tipo, Matricula, Quantidade, Data, DataBaixa, Hora) VALUES ('EPI00001','E','00000007',1,'2026-02-06','2026-02-06','08:00')",
};

// One letter for each line in order, so a single string such as "PPAEDDIVV" checks the kinds,
// their number and their sequence.
QString tipos(const QVector<HistoryLine> &lines)
{
    QString s;
    for (const HistoryLine &l : lines)
        s += l.tipo;
    return s;
}

// The document column separates "-" from an empty text: a list that has no document number gives
// the dash, a list that has one but finds it null gives the empty text.
QStringList documentos(const QVector<HistoryLine> &lines)
{
    QStringList s;
    for (const HistoryLine &l : lines)
        s << l.documento;
    return s;
}

} // namespace

// The slots share one database and run in the order they are declared. The lines left in agrupar
// pass from one slot to the next: the two history tests empty the table, the tool window's export
// leaves seven lines, and the failing print expects to find those seven.
class TestCustodyStatus : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY(tdb->exec(QString::fromUtf8(s)));
    }

    // The six sums stand in the order pending, to send, held, returned, irrecoverable, vouchers.
    // For the tools, pending is 2 + 1 = 3 pieces worth 2 x 5 + 1 x 0 = 10, returned is 1 + 2 = 3
    // worth 15, and vouchers are 1 + 2 = 3 worth 10 + 20 = 30.
    void sums_data()
    {
        QTest::addColumn<bool>("tools");
        QTest::addColumn<QList<double>>("quantidades");
        QTest::addColumn<QList<double>>("valores");
        QTest::addColumn<QList<int>>("rows");
        // Pending: the missing code counts with value 0; returned: both lists; the
        // irrecoverable list leaves out the missing code and the loan's write-off;
        // vouchers: the return history and the kind's vouchers above 0.
        QTest::newRow("tools") << true << QList<double>{3, 1, 3, 3, 1, 3} << QList<double>{10, 5, 15, 15, 5, 30}
                               << QList<int>{2, 1, 1, 1, 1, 1, 2};
        // Held is 1 x 2 + 2 x 3 = 8, where the 3 is the purchase of June 2025 and not the older
        // one at 9. The voucher sum is 9 because the return in histepi has a voucher of 0 and adds
        // no row.
        QTest::newRow("EPIs") << false << QList<double>{1, 1, 3, 2, 1, 9} << QList<double>{2, 2, 8, 4, 2, 90}
                              << QList<int>{1, 1, 2, 1, 1, 1, 1};
    }
    void sums()
    {
        QFETCH(bool, tools);
        QFETCH(QList<double>, quantidades);
        QFETCH(QList<double>, valores);
        QFETCH(QList<int>, rows);
        CustodyStatus st(tools ? StatusKind::ferramentas() : StatusKind::epis());
        StatusLists s;
        QVERIFY(st.le(tdb->db(), QStringLiteral("00000007"), &s));
        // There are six sums for seven lists, since the two lists of returns share one sum. That
        // is why the two loops have different limits.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(s.quantidade[i], quantidades[i]);
            QCOMPARE(s.valor[i], valores[i]);
        }
        for (int i = 0; i < kListas; ++i)
            QCOMPARE(s.listas[i].size(), rows[i]);
        // A tool without a catalogue entry must not drop out of the pending list: it keeps its
        // code, with an empty description and value 0.
        if (tools) {
            const reporting::Linhas &p = s.lista(Lista::Pendentes);
            QCOMPARE(p.valor(1, "Codigo").toString(), QStringLiteral("FERXXXXX"));
            QVERIFY(p.valor(1, "Descricao").toString().isEmpty());
            QCOMPARE(p.valor(1, "ValAtual").toDouble(), 0.0);
            // The quantity tells which write-off was kept: 1 is the employee's own, 5 would be the
            // unknown code and 7 the loan.
            QCOMPARE(s.lista(Lista::Irrecuperaveis).valor(0, "Quantidade").toDouble(), 1.0);
        } else {
            QCOMPARE(s.lista(Lista::EmPoder).valor(0, "CA").toString(), QStringLiteral("1234"));
        }
        // Nobody: seven empty lists.
        StatusLists none;
        QVERIFY(st.le(tdb->db(), QStringLiteral("00000002"), &none));
        for (int i = 0; i < kListas; ++i)
            QVERIFY(none.listas[i].isEmpty());
    }

    void lines_data()
    {
        // The boxes follow the order of the six sums. The fourth covers both lists of returns, so
        // ticking it gives the two D lines.
        QTest::addColumn<QList<bool>>("boxes");
        QTest::addColumn<QString>("tipos");
        QTest::addColumn<QStringList>("documentos");
        // Line by line: two pending and one to send with "-", the delivery with its number 15, the
        // open return with an empty text, the recorded return with 20, the write-off with "-",
        // then the voucher of return 20 and the one from vales, whose number is null.
        QTest::newRow("all") << QList<bool>{true, true, true, true, true, true} << "PPAEDDIVV"
                             << QStringList{"-", "-", "-", "15", "", "20", "-", "20", ""};
        QTest::newRow("none") << QList<bool>{false, false, false, false, false, false} << "" << QStringList{};
        // Clearing a box removes its lines and leaves the rest in their order, with the documents
        // unchanged.
        QTest::newRow("held, returned, vouchers") << QList<bool>{false, false, true, true, false, true} << "EDDVV"
                                                  << QStringList{"15", "", "20", "20", ""};
        QTest::newRow("vouchers cleared") << QList<bool>{true, true, true, true, true, false} << "PPAEDDI"
                                          << QStringList{"-", "-", "-", "15", "", "20", "-"};
    }
    void lines()
    {
        QFETCH(QList<bool>, boxes);
        QFETCH(QString, tipos);
        QFETCH(QStringList, documentos);
        CustodyStatus st(StatusKind::ferramentas());
        StatusLists s;
        // The lists are read whole whatever the boxes say; the boxes come in when the lines are
        // made from them.
        QVERIFY(st.le(tdb->db(), QStringLiteral("00000007"), &s));
        Marcadas m;
        for (int i = 0; i < 6; ++i)
            m[i] = boxes[i];
        const QVector<HistoryLine> l = CustodyHistory::linhas(StatusKind::ferramentas(), s, m);
        // The leading colons are needed: the fetched locals have the same names as the helper
        // functions and hide them.
        QCOMPARE(::tipos(l), tipos);
        QCOMPARE(::documentos(l), documentos);
        for (const HistoryLine &h : l) {
            // Quantity 1 is the voucher on the return of 2 pieces, and 2 is the one from vales. A
            // line that showed the pieces of that return would also give 2, but the documents
            // checked above keep the two lines apart.
            if (h.tipo == "V") {
                QCOMPARE(h.motivo, QStringLiteral("-"));
                QVERIFY(h.quantidade == 1 || h.quantidade == 2); // the voucher as quantity
            }
            // The write-off rows bring no reason of their own, so the line carries a fixed text.
            if (h.tipo == "I") {
                QCOMPARE(h.motivo, QStringLiteral("Ferramenta irrecuperável"));
                QCOMPARE(h.data, QDate(2026, 1, 7)); // the write-off's Data, not DataBaixa
            }
        }
    }

    // Both histories write to the one table agrupar, through separate connections and with
    // separate run names. A refill may replace the lines of its own run and no others.
    void twoWorkstationsKeepTheirLines()
    {
        QSqlDatabase other = tdb->connect(QStringLiteral("second"));
        QVERIFY(tdb->exec("INSERT INTO agrupar (Tipo, Codigo) VALUES ('E','OLD00001')")); // a line of the old program
        CustodyHistory a(tdb->db(), QStringLiteral("WS1"), QStringLiteral("run-a"));
        CustodyHistory b(other, QStringLiteral("WS2"), QStringLiteral("run-b"));
        // Numbers the lines from 1 through the quantity, so that code and quantity together name a
        // line: the second of "CCC" reads back as CCC2.
        auto lines = [](const QString &code, int n) {
            QVector<HistoryLine> v;
            for (int i = 0; i < n; ++i) {
                HistoryLine h;
                h.tipo = QStringLiteral("E");
                h.codigo = code;
                h.quantidade = i + 1;
                v << h;
            }
            return v;
        };
        // A long set goes first and a short one follows later, so lines left over from the 250
        // would show up beside CCC1 and CCC2.
        QVERIFY(a.regrava(lines("AAA", 250)));
        QVERIFY(b.regrava(lines("BBB", 3)));
        QVERIFY(a.regrava(lines("CCC", 2))); // a's earlier lines go, b's stay
        // Positions 3 and 5 of a row are the code and the quantity. A failed read returns a word
        // that no expected list contains, so it shows in the comparison.
        auto read = [](CustodyHistory &h, QSqlDatabase db) {
            reporting::ReportBuild build(db);
            reporting::Linhas rows;
            if (!h.le(build, &rows))
                return QStringList{QStringLiteral("failed")};
            QStringList out;
            for (const report::Values &v : rows.linhas)
                out << v.at(3).toString() + QString::number(v.at(5).toInt());
            return out;
        };
        QCOMPARE(read(a, tdb->db()), (QStringList{"CCC1", "CCC2"}));
        QCOMPARE(read(b, other), (QStringList{"BBB1", "BBB2", "BBB3"}));
        QCOMPARE(tdb->count("agrupar", "Codigo = 'OLD00001'"), qint64(1));
        // The tests that follow count all the rows of agrupar, so the old program's line and those
        // of both runs have to go.
        QVERIFY(tdb->exec("DELETE FROM agrupar"));
    }

    // A run that ended without clearing its lines leaves them to the next history's
    // first refill; a live run's lines and the older program's stay.
    void deadRunsLinesAreCleared()
    {
        QVERIFY(tdb->exec("INSERT INTO agrupar (Tipo, Codigo) VALUES ('E','OLD00001')"));
        HistoryLine l;
        l.tipo = QStringLiteral("E");
        {
            // Each run needs its own connection here, because the lock that marks it as alive
            // belongs to the connection and is freed with it.
            QSqlDatabase gone = tdb->connect(QStringLiteral("gone"));
            CustodyHistory g(gone, QStringLiteral("WS3"), QStringLiteral("run-gone"));
            l.codigo = QStringLiteral("GGG");
            QVERIFY(g.regrava({l, l}));
        }
        db::disconnect(QStringLiteral("gone")); // the program ended: its lock is free
        QSqlDatabase live = tdb->connect(QStringLiteral("live"));
        CustodyHistory b(live, QStringLiteral("WS2"), QStringLiteral("run-live"));
        l.codigo = QStringLiteral("BBB");
        QVERIFY(b.regrava({l}));
        CustodyHistory c(tdb->db(), QStringLiteral("WS1"), QStringLiteral("run-new"));
        l.codigo = QStringLiteral("CCC");
        QVERIFY(c.regrava({l}));
        // By now b and c have both made a first refill and either may have removed GGG. BBB had to
        // survive the refill of c, whose run name is different.
        QCOMPARE(tdb->count("agrupar", "Codigo = 'GGG'"), qint64(0));
        QCOMPARE(tdb->count("agrupar", "Codigo = 'BBB'"), qint64(1));
        QCOMPARE(tdb->count("agrupar", "Codigo = 'CCC'"), qint64(1));
        QCOMPARE(tdb->count("agrupar", "Codigo = 'OLD00001'"), qint64(1));
        // The live run refills as before: it still holds its lock.
        QVERIFY(b.regrava({l, l}));
        // Two and not three: the refill replaced the earlier BBB line instead of adding to it.
        QCOMPARE(tdb->count("agrupar", "Execucao = 'run-live'"), qint64(2));
        QVERIFY(tdb->exec("DELETE FROM agrupar"));
    }

    void windowShowsPrintsAndExports()
    {
        test::ScriptedPrompt prompt;
        QString csv, title;
        int shown = 0;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("historico.pdf");
        // Stands in for the preview and keeps what the checks need from the report: the number of
        // calls, the rows as CSV, the title and the PDF. It refers to locals of this test, so it
        // is removed at the end.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
            ++shown;
            csv = report::csvText(r, 0);
            title = r.report().header.title;
            report::savePdf(r, pdf);
        });
        CustodyStatusWindow w(tdb->db(), StatusKind::ferramentas());
        // Sends the exported sheet to the temporary folder, which is deleted together with its
        // contents when the test ends.
        w.setOpcoesExportacao({false, false, dir.path(), false});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Opening goes to the lowest number.
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000002"));
        QCOMPARE(w.somaQuantidade(2)->text(), QStringLiteral("0"));
        QCOMPARE(w.somaValor(2)->text(), QStringLiteral("0.00"));

        // Typing 7 and leaving the field.
        w.matricula()->setText("7");
        w.saiMatricula();
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000007"));
        QCOMPARE(w.nome()->text(), QStringLiteral("Bruno Silva"));
        // Box 3 is the returned tools, 1 + 2, and box 5 is the vouchers, 10 + 20.
        QCOMPARE(w.somaQuantidade(3)->text(), QStringLiteral("3"));
        QCOMPARE(w.somaValor(5)->text(), QStringLiteral("30.00"));
        QCOMPARE(w.modelo(Lista::Pendentes)->rowCount(), 2);

        // Entering the field empties the lists until it is left.
        w.entraMatricula();
        QCOMPARE(w.modelo(Lista::EmPoder)->rowCount(), 0);
        // Leaving with the same number still reads the lists again; skipping the lookup for an
        // unchanged number would leave them empty.
        w.saiMatricula();
        QCOMPARE(w.modelo(Lista::EmPoder)->rowCount(), 1);

        QVERIFY(w.imprime());
        QCOMPARE(shown, 1);
        QCOMPARE(title, QStringLiteral("HISTÓRICO DE FERRAMENTAS"));
        // One line of heads and the nine history lines, with all the boxes still ticked.
        QCOMPARE(csv.count('\n'), 1 + 9);
        const QVector<test::PdfWord> words = test::pdfWords(pdf);
        QStringList texts;
        for (const test::PdfWord &wd : words)
            texts << wd.text;
        // The comparison is by whole word, so these are single words; a name such as "Bruno Silva"
        // would never match.
        for (const char *t : {"00000007", "Bruno", "Martelo", "Termo", "irrecuperável"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());

        // The sheet: title block, heads, the lines.
        w.marca(5)->setChecked(false);
        QVERIFY(w.exporta());
        QProcess unzip;
        // An xlsx file is a zip archive that keeps its cell texts in this shared part. The test
        // therefore needs the unzip program on the machine.
        unzip.start("unzip", {"-p", w.ultimaExportacao().path, "xl/sharedStrings.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const char *t : {"Almoxarifado", "HISTÓRICO DE FERRAMENTAS", "Empregado: 00000007 - Bruno Silva",
                              "Setor:  Manutenção", "Patrimônio", "Ferramenta irrecuperável", "08:00"})
            QVERIFY2(strings.contains(QString::fromUtf8(t)), t);
        QCOMPARE(tdb->count("agrupar", "Tipo = 'V'"), qint64(0));
        QCOMPARE(tdb->count("agrupar"), qint64(7));

        // An unknown number, then a print with nobody chosen. The field stays where it was.
        const QPoint at = w.matricula()->mapTo(&w, QPoint(0, 0));
        w.matricula()->setText("99");
        w.saiMatricula();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não cadastrado"));
        QVERIFY(w.nome()->isHidden());
        // Qt postpones the new layout to the event loop. Without this step the old position would
        // be read again and the comparison would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(w.matricula()->mapTo(&w, QPoint(0, 0)), at);
        // The tool window empties the sector here; the EPI window behaves differently, as the next
        // test checks.
        QVERIFY(w.setor().isEmpty());
        session().MatriculaAtual = QStringLiteral("00000000");
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Selecione um empregado para a impressão!"));
        // Still the one preview from the first print: neither the export nor the refused print
        // opens another.
        QCOMPARE(shown, 1);
        report::setPreviewHandler({});
    }

    void aFailingListStopsThePrint()
    {
        test::ScriptedPrompt prompt;
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        CustodyStatusWindow w(tdb->db(), StatusKind::epis());
        w.show();
        // The employee is loaded while vales still exists, so the failure comes from the print,
        // which reads the lists again.
        w.matricula()->setText("7");
        w.saiMatricula();
        QVERIFY(tdb->exec("RENAME TABLE vales TO vales_fora"));
        QVERIFY(!w.imprime());
        QVERIFY(tdb->exec("RENAME TABLE vales_fora TO vales"));
        QCOMPARE(shown, 0);
        QVERIFY2(prompt.lastMessage().contains("vales"), qPrintable(prompt.lastMessage()));
        // The other lists were still shown.
        QCOMPARE(w.modelo(Lista::EmPoder)->rowCount(), 2);
        // These are the seven lines exported by the tool window in the previous test. The print
        // has to stop before it clears or fills the table.
        QCOMPARE(tdb->count("agrupar"), qint64(7)); // nothing rewritten
        // The EPI window keeps the sector of the last employee on an unknown number.
        w.matricula()->setText("99");
        w.saiMatricula();
        QCOMPARE(w.setor(), QStringLiteral("Manutenção"));
        report::setPreviewHandler({});
    }

    // A number below the seeded ones is added so that the window opens on someone with rows. It is
    // deleted at the end, which makes 00000002 the lowest again.
    void listsStayWhenTheWindowGetsTheFocus()
    {
        // The lowest number holds two EPIs, so the opening shows them.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Setor, Empresa) VALUES ('00000001','Carla Lima','Obras','X')"));
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, CA, Motivo) VALUES"
                          " ('00000001','EPI00001','2026-03-01','08:00',1,50,'1234','Novo'),"
                          " ('00000001','EPI00002','2026-03-01','08:00',1,50,'99','Novo')"));
        test::ScriptedPrompt prompt;
        CustodyStatusWindow w(tdb->db(), StatusKind::epis());
        w.show();
        w.activateWindow();
        // Qt reports a focus widget just while one of the program's windows is active, so the
        // focus checks have to wait for the activation.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.matricula());
        QCOMPARE(w.somaQuantidade(2)->text(), QStringLiteral("2"));
        // A page on a hidden tab is not laid out to its real size. The tab is brought to the front
        // so that the position of the second row means something.
        w.abas()->setCurrentIndex(int(Lista::EmPoder));
        QTableView *grid = w.grade(Lista::EmPoder);
        QCOMPARE(grid->model()->rowCount(), 2);
        QVERIFY(grid->visualRect(grid->model()->index(1, 0)).intersects(grid->viewport()->rect()));

        // Another window taking the focus and giving it back is neither leaving nor
        // entering the field: a half-typed number is not looked up, the lists stay.
        w.matricula()->setText("99");
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Qt sends the field a focus event on each change of active window too. If the window took
        // this one for entering the field, the held list would be empty afterwards.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.matricula());
        QVERIFY(prompt.lastMessage().isEmpty());
        QCOMPARE(w.modelo(Lista::EmPoder)->rowCount(), 2);

        QVERIFY(tdb->exec("DELETE FROM envioepi WHERE Matricula = '00000001'"));
        QVERIFY(tdb->exec("DELETE FROM empregados WHERE Matricula = '00000001'"));
    }

    // The sheet's Hora: a time value for EPIs, "hh:mm" text for tools; a line without
    // a time leaves the cell empty.
    void exportedTimes_data()
    {
        QTest::addColumn<bool>("tools");
        QTest::newRow("EPIs") << false;
        QTest::newRow("tools") << true;
    }
    void exportedTimes()
    {
        QFETCH(bool, tools);
        // An employee of this test's own, with one delivery at 14:35 and one write-off whose time
        // is null: two lines, one for each case of the time cell.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Setor, Empresa) VALUES ('00000009','Davi Horas','Obras','X')"));
        QVERIFY(tdb->exec(tools ? "INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Patrimonio, Motivo, Quantidade,"
                                  " NumeroResp, VidaUtil) VALUES ('00000009','FER00001','2026-03-01','14:35','P9','Obra',1,60,30)"
                                : "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, CA, Motivo)"
                                  " VALUES ('00000009','EPI00001','2026-03-01','14:35',1,60,'1234','Novo')"));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO irrecuperavel (Codigo, Tipo, Matricula, Quantidade, Data, DataBaixa, Hora)"
                                         " VALUES ('%1','%2','00000009',1,'2026-03-02','2026-03-02',NULL)")
                              .arg(tools ? "FER00001" : "EPI00001", tools ? "F" : "E")));
        // Runs on a failed check as well, so the second data row does not meet the first one's
        // records. It clears both delivery tables because the guard serves both kinds. The window
        // is created later and so is gone before the rows are deleted.
        auto clean = qScopeGuard([&] {
            tdb->exec("DELETE FROM envioferramenta WHERE Matricula = '00000009'");
            tdb->exec("DELETE FROM envioepi WHERE Matricula = '00000009'");
            tdb->exec("DELETE FROM irrecuperavel WHERE Matricula = '00000009'");
            tdb->exec("DELETE FROM empregados WHERE Matricula = '00000009'");
        });
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        CustodyStatusWindow w(tdb->db(), tools ? StatusKind::ferramentas() : StatusKind::epis());
        w.setOpcoesExportacao({false, false, dir.path(), false});
        w.show();
        w.matricula()->setText("9");
        w.saiMatricula();
        QVERIFY(w.exporta());
        const QString file = w.ultimaExportacao().path;
        // Title block and filters in rows 1-6, heads in 7: the delivery, then the write-off.
        QCOMPARE(test::sheetCell(file, "A8").format, QStringLiteral("dd/mm/yyyy"));
        // A cell of type "s" holds an index into the shared texts, so the text itself is looked
        // for in that part. A number has no type, and its value is the fraction of the day: 14:35
        // is 875 of 1440 minutes, about 0.6076.
        const test::SheetCell hora = test::sheetCell(file, "B8");
        QVERIFY(hora.present);
        if (tools) {
            QVERIFY(hora.type == "s");
            QVERIFY(test::zipPart(file, "xl/sharedStrings.xml").contains("14:35"));
        } else {
            QVERIFY2(hora.type.isEmpty(), qPrintable(hora.type));
            QVERIFY2(std::abs(hora.value.toDouble() - (14 * 60 + 35) / 1440.0) < 1e-9, qPrintable(hora.value));
            QCOMPARE(hora.format, QStringLiteral("hh:mm"));
        }
        // The date shows that the write-off's line was written. With a null time the cell next to
        // it is left out altogether, not stored as an empty text or as midnight.
        QVERIFY(test::sheetCell(file, "A9").present);
        QVERIFY(!test::sheetCell(file, "B9").present);
    }

    // The seven tabs do not fit: the bar's scroll buttons must show their arrows under
    // the shipped skin, whose buttons have wide margins.
    void tabScrollButtonsShowArrows()
    {
        QFile skin(QDir(qEnvironmentVariable("TAVELMOR_BIN_DIR")).filePath("Skins/MACOS.qss"));
        QVERIFY2(skin.open(QIODevice::ReadOnly), qPrintable(skin.fileName()));
        // The skin applies to the whole application, so the guard takes it off again even when a
        // check fails; later windows would otherwise be drawn with it.
        qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
        auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        test::ScriptedPrompt prompt;
        CustodyStatusWindow w(tdb->db(), StatusKind::ferramentas());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // On the first tab only the right one is enabled, so only its arrow is dark.
        int shown = 0, enabled = 0;
        // Qt's tab bar keeps its two scroll buttons as children all the time and shows them when
        // the tabs do not fit, so hidden ones are passed over.
        for (QToolButton *b : w.abas()->tabBar()->findChildren<QToolButton *>()) {
            if (!b->isVisible())
                continue;
            ++shown;
            if (!b->isEnabled())
                continue;
            // The button is drawn into an image with the skin applied, and pixels with a grey
            // level below 140 are counted. Margins that leave no room for the arrow would leave
            // almost none, hence the minimum of four.
            const QImage im = b->grab().toImage();
            int dark = 0;
            for (int y = 0; y < im.height(); ++y)
                for (int x = 0; x < im.width(); ++x)
                    dark += qGray(im.pixel(x, y)) < 140;
            QVERIFY2(dark >= 4, qPrintable(QString("%1 dark pixels in a %2x%3 button").arg(dark).arg(im.width()).arg(im.height())));
            ++enabled;
        }
        // The counts keep the test from passing without having looked at an arrow: if the tabs did
        // fit, the loop would skip both buttons.
        QCOMPARE(shown, 2);
        QCOMPARE(enabled, 1);
    }
};

QTEST_MAIN(TestCustodyStatus)
#include "test_custodystatus.moc"
