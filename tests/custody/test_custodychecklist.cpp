// What one employee holds, as the check-list window shows and prints it, and the
// query of miscellaneous items delivered and returned.
#include "reports/custody/core/CheckList.h"
#include "reports/custody/core/MiscDeliveries.h"
#include "reports/custody/employee/CheckListWindow.h"
#include "reports/custody/employee/MiscDeliveriesWindow.h"
#include "reports/custody/employee/RowsModel.h"

#include "deliveries/windows/PagedQueryModel.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "shell/reporting/ReportWindow.h"
#include "tests/support/PdfText.h"
#include "tests/support/GridCuts.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableView>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// The day the fixed clock shows and the seed is built around. EPI00001 is delivered on this very
// day and EPI00002 thirty days before it, on 1 March, so moving this date without the seed breaks
// the day counts in listsAndDays and the printed 31/03/2026.
const QDate kHoje(2026, 3, 31);

// Run one string at a time, in this order. The rows are chosen for edges. EPI00002, delivered 1
// March, has a life of 30, and EPI00001, delivered 31 March, has 0. The deliveries in saidainsumos
// carry NumeroTermo NULL, 7 and 0, so "without term" meets both of its forms. C2 is inserted
// before C1 under the same description, so picking the lower code differs from picking the first
// inserted. One return has an empty Contrato. The counts in miscFilters_data are worked out from
// these rows, so adding one changes them.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Cargo, Setor, Supervisores, Turma, Empresa) VALUES"
    " ('00000042','Carlos Souza','Eletricista','Obras','Paulo','Gerência Norte','X'), ('00000050','Dora Lima','','','','','X')",
    "UPDATE empresa SET CNPJ = '12.345.678/0001-90', Endereco = 'Rua A, 1', Cidade = 'Santos', UF = 'SP'",
    "INSERT INTO epi (Codigo, Nome, Unidade) VALUES ('EPI00001','Capacete','PC'), ('EPI00002','Bota','PAR')",
    "INSERT INTO itens (Codigo, Nome, Unidade) VALUES ('FER00001','Alicate','UN')",
    "INSERT INTO insumos (Codigo, Nome, Unidade) VALUES ('INS00001','Fita isolante','RL'), ('INS00002','Lixa','FL')",
    // Today, with a life of 30 days; a month ago, without one.
    "INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, VidaUtil, CA, Motivo, Uso, Setor, Supervisor) VALUES"
    " ('00000042','EPI00002','2026-03-01','08:00',1,11,30,'555','Novo','Obra','Obras','Paulo'),"
    " ('00000042','EPI00001','2026-03-31','09:00',1,12,0,'777','Troca','Obra','Obras','Paulo')",
    "INSERT INTO aquisicoes (Item, Tipo, CA, Fabricante, Data) VALUES ('EPI00002','E','555','Primeira',NULL),"
    " ('EPI00002','E','555','Segunda',NULL), ('EPI00002','E','','Sem CA',NULL), ('EPI00001','E','778','Outro CA',NULL)",
    "INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Quantidade, NumeroTermo, Contrato, Recibo) VALUES"
    " ('00000042','INS00001','2026-03-10','10:00',2,NULL,'C1','R1'), ('00000042','INS00002','2026-03-11','10:00',1,7,'C2','R2'),"
    " ('00000050','INS00001','2026-03-12','10:00',5,0,'C1','R3')",
    "INSERT INTO devolveinsumos (Matricula, Codigo, Data, Hora, Quantidade, NumeroTermo, Contrato, Recibo) VALUES"
    " ('00000042','INS00001','2026-03-20','10:00',1,NULL,'C1','R9'), ('00000050','INS00002','2026-03-21','10:00',1,3,'','R8')",
    "INSERT INTO contratos (Contrato, Descricao) VALUES ('C2','Obra Sul'), ('C1','Obra Sul'), ('C3','Todos os setores')",
};

// Keeps the words of one page in the order given. Callers number pages from 1, and a page that
// does not exist gives an empty list, so a contains() on it is false.
QStringList pageWords(const QVector<test::PdfWord> &words, int page)
{
    QStringList out;
    for (const test::PdfWord &w : words)
        if (w.page == page)
            out << w.text;
    return out;
}

} // namespace

// Exercises the two windows and the classes under them against one real database, seeded once in
// initTestCase and shared by every test. Qt Test runs the slots in the order they are declared,
// each _data slot feeding the test of the same name, so a test that adds rows or renames a table
// puts things back for those after it. Printing tests swap the preview for a handler that saves a
// PDF, then judge the words read back from that file. What the windows say to the user is read
// through a ScriptedPrompt.
class TestCustodyCheckList : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // A member, not a local of initTestCase, because Clock is given its address and the later
    // tests still need it.
    FixedClock m_clock{QDateTime(kHoje, QTime(14, 0))};

private slots:
    void initTestCase()
    {
        Clock::install(&m_clock);
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // QVERIFY leaves the function at the first statement that fails, and Qt Test then runs
        // none of the tests. The literals hold accented text, hence fromUtf8.
        for (const char *s : kSeed)
            QVERIFY(tdb->exec(QString::fromUtf8(s)));
    }
    // m_clock dies with the test object, so its address must not stay installed after the last
    // test.
    void cleanupTestCase() { Clock::install(nullptr); }

    // Before any sorting, row 0 is the boot of 1 March and row 1 the helmet delivered today. The
    // day checks rely on that order, so they must stay above the calls to ordena.
    void listsAndDays()
    {
        CheckLists l;
        QVERIFY(CheckList::carrega(tdb->db(), QStringLiteral("00000042"), &l));
        QCOMPARE(l.epis.size(), 2);
        QCOMPARE(l.ferramentas.size(), 0);
        QCOMPARE(l.insumos.size(), 2); // the row still waiting for its term too
        // INS00001 has a NULL term number in the database, and it is read as 0.
        QCOMPARE(l.insumos.at(0).numeroResp, 0);
        QCOMPARE(l.epis.at(0).unidade, QStringLiteral("PAR"));
        QCOMPARE(l.epis.at(0).uso, QStringLiteral("Obra"));
        QCOMPARE(CheckList::tempo(kHoje, l.epis.at(1).data), 1);  // delivered today
        // 1 to 31 March are 30 days apart and give 30, so the delivery day is not added on top. A
        // delivery made today still gives 1, not 0.
        QCOMPARE(CheckList::tempo(kHoje, l.epis.at(0).data), 30);
        // 1 March plus a life of 30 days is 31 March. A life of 0 means there is no exchange date,
        // which comes back as an invalid QDate.
        QCOMPARE(CheckList::dtTroca(l.epis.at(0).data, 30), QDate(2026, 3, 31));
        QVERIFY(!CheckList::dtTroca(l.epis.at(1).data, 0).isValid());
        CheckList::ordena(&l.epis, Ordem::Nome);
        QCOMPARE(l.epis.at(0).nome, QStringLiteral("Bota"));
        // Bota comes before Capacete by name, but its code EPI00002 comes after EPI00001, so the
        // two orders must put different rows first.
        CheckList::ordena(&l.epis, Ordem::Codigo);
        QCOMPARE(l.epis.at(0).codigo, QStringLiteral("EPI00001"));
        QHash<QString, QString> f;
        QVERIFY(CheckList::fabricantes(tdb->db(), l.epis, &f));
        // The maker is found by item code and CA together. Two purchases match EPI00002 with 555
        // and the first, Primeira, is kept. The helmet is held with CA 777 but was bought with
        // 778, so its key is missing from the hash altogether.
        QCOMPARE(f.value(CheckList::chaveFabricante("EPI00002", "555")), QStringLiteral("Primeira"));
        QVERIFY(!f.contains(CheckList::chaveFabricante("EPI00001", "777")));
    }

    void printouts_data()
    {
        QTest::addColumn<bool>("checkList");
        QTest::addColumn<bool>("termo");
        QTest::addColumn<QStringList>("present");
        // Each entry must be a single word, because it is compared with whole PDF words: "Outro"
        // stands for the maker "Outro CA". Entries of "present" are searched for in the joined
        // text and may be part of a word.
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("check-list, with term") << true << true
            << QStringList{"INSPEÇÃO", "Declaro", "conferi.", "Santos/SP", "RESPONSÁVEL", "IMEDIATO", "Carlos", "Norte", "31/03/2026"}
            << QStringList{};
        QTest::newRow("check-list, without term") << true << false << QStringList{"INSPEÇÃO", "OBSERVAÇÕES"}
                                                  << QStringList{"Declaro"};
        QTest::newRow("list of EPIs") << false << false << QStringList{"FABRICANTE", "Primeira", "ASSINATURA", "Obras"}
                                      << QStringList{"Declaro", "Segunda", "Outro"};
    }
    // Each row goes through the same path: a refused print with no employee, a successful print of
    // employee 42, an unknown number, and a refused print of tools.
    void printouts()
    {
        QFETCH(bool, checkList);
        QFETCH(bool, termo);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The doubled backslash leaves \n for the SQL server to turn into a line break. The term
        // thus has an empty line in the middle, and finding "conferi." in the PDF shows that the
        // text after that line is printed too.
        QVERIFY(tdb->exec("UPDATE numeros SET termoCK = 'Declaro que recebi.\\n\\nE conferi.'"));
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("c.pdf");
        int shown = 0;
        QString title;
        // Takes the place of the preview window. It captures locals by reference, so it has to be
        // removed before this function returns.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) {
            ++shown;
            title = r.report().header.title;
            report::savePdf(r, pdf);
        });
        CheckListWindow w(tdb->db());
        w.incluiTermo()->setChecked(termo);
        // Nobody yet: the kind's message, nothing printed.
        QVERIFY(!w.imprimeCheckList());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Não existem EPIs em poder do funcionário!"));
        w.matricula()->setText("42");
        // Setting the text alone loads nothing. This is the step taken on leaving the field: it
        // pads 42 to eight digits and fills the lists that the tab titles count.
        w.saiMatricula();
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000042"));
        QCOMPARE(w.abas()->tabText(0), QStringLiteral("EPI´s (2)"));
        QCOMPARE(w.abas()->tabText(2), QStringLiteral("Itens diversos (2)"));
        QVERIFY(checkList ? w.imprimeCheckList() : w.imprimeRelacao());
        // Exactly one, which also proves that the refused print above never reached the preview.
        QCOMPARE(shown, 1);
        QCOMPARE(title, checkList ? QStringLiteral("CHECK-LIST EQUIPAMENTOS DE PROTEÇÃO")
                                  : QStringLiteral("RELAÇÃO DE EPIS ENTREGUES"));
        QStringList words;
        for (const test::PdfWord &wd : test::pdfWords(pdf))
            words << wd.text;
        const QString all = words.join(' ');
        for (const QString &p : present)
            QVERIFY2(all.contains(p), qPrintable(p));
        for (const QString &a : absent)
            QVERIFY2(!words.contains(a), qPrintable(a));
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());
        // An unknown number keeps the lists, and the prints take the employee shown.
        w.matricula()->setText("999");
        w.saiMatricula();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não cadastrado"));
        QCOMPARE(w.listas().epis.size(), 2);
        QCOMPARE(w.empregado(), QStringLiteral("00000042"));
        // Tools: none held.
        w.tipo(1)->setChecked(true);
        QVERIFY(!w.imprimeCheckList());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Não existem Ferramentas em poder do funcionário!"));
        report::setPreviewHandler({});
    }

    // The sector serves as a marker of which rows a page was headed from: the first page may show
    // only Alfa and the last only Beta.
    void everyPageHeadsWithItsFirstRow()
    {
        // 80 deliveries: the first half of sector Alfa, the rest of Beta.
        QString sql = QStringLiteral("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, Setor, Supervisor) VALUES ");
        // Four deliveries a day: i = 0 to 3 fall on 01 January and i = 79 on 1 + 19 = 20 January,
        // padded to two digits to make a valid date. Term numbers run from 100 to 179, so no two
        // rows share one. The comma goes before every row but the first.
        for (int i = 0; i < 80; ++i)
            sql += QStringLiteral("%1('00000050','EPI00001','2026-01-%2','08:00',1,%3,'%4','Sup')")
                       .arg(i ? "," : "").arg(1 + i / 4, 2, 10, QChar('0')).arg(100 + i).arg(i < 40 ? "Alfa" : "Beta");
        QVERIFY(tdb->exec(sql));
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        // Both printouts of this test are saved to the same path, so the words of the list have to
        // be read before the check-list is printed.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        CheckListWindow w(tdb->db());
        w.matricula()->setText("50");
        w.saiMatricula();
        QVERIFY(w.imprimeRelacao());
        const QVector<test::PdfWord> words = test::pdfWords(pdf);
        int pages = 0;
        // The highest page number seen on a word is taken as the page count.
        for (const test::PdfWord &wd : words)
            pages = std::max(pages, wd.page);
        QVERIFY(pages >= 2);
        QVERIFY(pageWords(words, 1).contains("Alfa"));
        QVERIFY(!pageWords(words, 1).contains("Beta"));
        QVERIFY(pageWords(words, pages).contains("Beta"));
        QVERIFY(!pageWords(words, pages).contains("Alfa"));
        // The check-list repeats the employee block on every page.
        QVERIFY(w.imprimeCheckList());
        const QVector<test::PdfWord> cl = test::pdfWords(pdf);
        // Asking for page 2 also proves that the check-list runs past one page, since pageWords
        // would otherwise return nothing there.
        for (int p = 1; p <= 2; ++p) {
            QVERIFY(pageWords(cl, p).contains("MATRÍCULA:"));
            QVERIFY(pageWords(cl, p).contains("Dora"));
        }
        report::setPreviewHandler({});
        // The seed gives employee 00000050 no rows in envioepi, so deleting all of them brings the
        // table back to its seeded state.
        QVERIFY(tdb->exec("DELETE FROM envioepi WHERE Matricula = '00000050'"));
    }

    // The number field sits right under its caption, not at the foot of the row.
    void numberUnderItsCaption()
    {
        CheckListWindow w(tdb->db());
        // Positions and heights mean something only once the window has been laid out, so it is
        // shown and waited for before measuring.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLabel *caption = nullptr;
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->text() == QStringLiteral("Matrícula"))
                caption = l;
        QVERIFY(caption);
        // From the caption's text (a stretched label centres it) to the field.
        const int gap = w.matricula()->mapTo(&w, QPoint(0, 0)).y()
                        - (caption->mapTo(&w, QPoint(0, 0)).y() + (caption->height() + caption->sizeHint().height()) / 2);
        // A negative gap would mean that the field covers the caption.
        QVERIFY2(gap >= 0 && gap <= 12, qPrintable(QString::number(gap)));
    }

    // A clerk reads the whole padded number and both lines of the print buttons, with
    // the photo and the name shown beside them.
    // The number field takes five typed characters, but a longer text already there
    // (the padded number) only gets shorter: it is never cut.
    void numberField_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys"); // "<" is Backspace
        QTest::addColumn<QString>("result");
        QTest::newRow("typed stops at five") << "" << "1234567" << "12345";
        QTest::newRow("backspace on the padded number") << "00000042" << "<" << "0000004";
        QTest::newRow("three backspaces") << "00000042" << "<<<" << "00000";
        // Backspace leaves seven characters, still above five, so the 9 is refused. The bound
        // follows the text down and does not stay at the original eight.
        QTest::newRow("no growing past what was there") << "00000042" << "<9" << "0000004";
        QTest::newRow("short again, typed again") << "00000042" << "<<<<<<<<78" << "78";
        // Backspace leaves 1234, the 6 brings it back to five characters, and the 7 is refused.
        QTest::newRow("five, then one more") << "" << "12345<67" << "12346";
    }
    void numberField()
    {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        test::ScriptedPrompt prompt;
        CheckListWindow w(tdb->db());
        QLineEdit *f = w.matricula();
        f->setText(start);
        f->setCursorPosition(int(start.size()));
        for (QChar c : keys) {
            if (c == QLatin1Char('<'))
                QTest::keyClick(f, Qt::Key_Backspace);
            else
                QTest::keyClicks(f, QString(c));
        }
        QCOMPARE(f->text(), result);
    }

    // A list that cannot be read stops the refresh with the database's own words.
    void refreshFailureShowsTheDatabaseMessage()
    {
        test::ScriptedPrompt prompt;
        CheckListWindow w(tdb->db());
        QVERIFY(tdb->exec("RENAME TABLE envioferramenta TO envioferramenta_fora"));
        w.matricula()->setText("42");
        w.saiMatricula();
        // Renamed back before the message is checked, since a failing QVERIFY2 returns at once and
        // would leave the later tests without the table.
        QVERIFY(tdb->exec("RENAME TABLE envioferramenta_fora TO envioferramenta"));
        QVERIFY2(prompt.lastMessage().contains(QStringLiteral("envioferramenta")), qPrintable(prompt.lastMessage()));
    }

    void numberAndButtonsShowWhole()
    {
        // Under the shipped skin, whose buttons have wide margins.
        QFile skin(QDir(qEnvironmentVariable("TAVELMOR_BIN_DIR")).filePath("Skins/MACOS.qss"));
        QVERIFY2(skin.open(QIODevice::ReadOnly), qPrintable(skin.fileName()));
        qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
        // The style sheet belongs to the whole application. The guard clears it on every way out,
        // including the early return of a failed check.
        auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        test::ScriptedPrompt prompt;
        CheckListWindow w(tdb->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.matricula()->setText("42");
        w.saiMatricula();
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000042"));
        // Lets the event loop finish the layout after the lists are filled, before cells and
        // fields are measured.
        QTest::qWait(50);
        // The held items read whole in the grid shown.
        for (QTableView *g : w.findChildren<QTableView *>())
            if (g->isVisible())
                QVERIFY2(test::cutCells(g).isEmpty(), qPrintable(test::cutCells(g).join('\n')));
        QLineEdit *f = w.matricula();
        QStyleOptionFrame opt;
        opt.initFrom(f);
        // The width the style leaves for text inside the frame and padding, less 4 px. It must
        // hold all eight digits of the padded number.
        const int room = f->style()->subElementRect(QStyle::SE_LineEditContents, &opt, f).width() - 4;
        QVERIFY2(room >= f->fontMetrics().horizontalAdvance(f->text()),
                 qPrintable(QString("%1 px for %2").arg(room).arg(f->fontMetrics().horizontalAdvance(f->text()))));
        for (QPushButton *b : w.findChildren<QPushButton *>()) {
            // Only captions of two lines are measured. Under the skin, the size hint is the height
            // that both lines need.
            if (!b->text().contains('\n'))
                continue;
            QVERIFY2(b->height() >= b->sizeHint().height(),
                     qPrintable(QString("%1: %2 px, needs %3").arg(b->objectName()).arg(b->height()).arg(b->sizeHint().height())));
        }
    }

    // The term text and the term counter sit in the same row of numeros. Saving the panel may
    // write only the text: putting back the counter as it was on opening would return 11 to 10 and
    // hand out the same number twice.
    void termTextKeepsACounterTakenMeanwhile()
    {
        QVERIFY(tdb->exec("UPDATE numeros SET termoCK = 'antigo', NumeroResp = 10"));
        CheckListWindow w(tdb->db());
        w.abreTermo();
        QVERIFY(w.painelTermo()->isVisibleTo(&w));
        QCOMPARE(w.textoTermo()->toPlainText(), QStringLiteral("antigo"));
        w.textoTermo()->setPlainText(QStringLiteral("novo texto"));
        // Another workstation takes a term number while the panel is open.
        QSqlDatabase other = tdb->connect(QStringLiteral("other"));
        db::Query q(other);
        // Raises the counter in a single statement, from 10 to 11, with a NULL counter taken as 0.
        // It runs on a connection of its own, as another workstation's would.
        QVERIFY(q.run(QStringLiteral("UPDATE numeros SET NumeroResp = LAST_INSERT_ID(COALESCE(NumeroResp, 0) + 1)")));
        w.close(); // the window's close saves the panel
        QCOMPARE(tdb->scalar("SELECT termoCK FROM numeros").toString(), QStringLiteral("novo texto"));
        QCOMPARE(tdb->scalar("SELECT NumeroResp FROM numeros").toInt(), 11);
    }

    void miscFilters_data()
    {
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("contrato");
        QTest::addColumn<int>("termo");
        QTest::addColumn<bool>("todas");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<int>("entregas");
        QTest::addColumn<int>("devolucoes");
        // Held as int because the column is declared int. miscFilters casts the value back to
        // MiscFilter::Termo.
        const int sem = MiscFilter::SemTermo, com = MiscFilter::ComTermo, ambos = MiscFilter::Ambos;
        QTest::newRow("everything") << "" << "" << "Todos os contratos" << ambos << true << QDate() << QDate() << 3 << 2;
        QTest::newRow("one employee") << "00000042" << "" << "Todos" << ambos << true << QDate() << QDate() << 2 << 1;
        QTest::newRow("one item") << "" << "00000001" << "Todos" << ambos << true << QDate() << QDate() << 0 << 0;
        QTest::newRow("item code") << "" << "INS00001" << "Todos" << ambos << true << QDate() << QDate() << 2 << 1;
        QTest::newRow("without term: null or 0") << "" << "" << "Todos" << sem << true << QDate() << QDate() << 2 << 1;
        QTest::newRow("with term") << "" << "" << "Todos" << com << true << QDate() << QDate() << 1 << 1;
        // C1 and C2 are both "Obra Sul". C1 gives two deliveries and one return, while C2 would
        // give one and none.
        QTest::newRow("same description: lower code") << "" << "" << "Obra Sul" << ambos << true << QDate() << QDate() << 2 << 1;
        QTest::newRow("description beginning Todos") << "" << "" << "Todos os setores" << ambos << true << QDate() << QDate() << 3 << 2;
        // An unknown description filters on an empty contract code, which matches the one return
        // seeded without a contract and no delivery.
        QTest::newRow("no such contract: the empty code") << "" << "" << "Obra Leste" << ambos << true << QDate() << QDate() << 0 << 1;
        // Both ends are included: the delivery of 11 March and the return of 20 March count, while
        // the delivery of the 10th and the return of the 21st do not.
        QTest::newRow("period") << "" << "" << "Todos" << ambos << false << QDate(2026, 3, 11) << QDate(2026, 3, 20) << 2 << 1;
        QTest::newRow("one day") << "" << "" << "Todos" << ambos << false << QDate(2026, 3, 12) << QDate(2026, 3, 12) << 1 << 0;
        QTest::newRow("blank end: nothing") << "" << "" << "Todos" << ambos << false << QDate(2026, 3, 1) << QDate() << 0 << 0;
        QTest::newRow("blank start: no lower bound") << "" << "" << "Todos" << ambos << false << QDate() << QDate(2026, 3, 10) << 1 << 0;
    }
    void miscFilters()
    {
        QFETCH(QString, matricula);
        QFETCH(QString, codigo);
        QFETCH(QString, contrato);
        QFETCH(int, termo);
        QFETCH(bool, todas);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(int, entregas);
        QFETCH(int, devolucoes);
        QVector<Contrato> cs;
        QVERIFY(MiscDeliveries::contratos(tdb->db(), &cs));
        MiscFilter f;
        // Turns the description shown in the combo into the contract part of the filter, using the
        // list just read. The other conditions are set on the same object afterwards.
        MiscDeliveries::escolheContrato(cs, contrato, &f);
        f.matricula = matricula;
        f.codigo = codigo;
        f.termo = MiscFilter::Termo(termo);
        f.todoPeriodo = todas;
        f.de = de;
        f.ate = ate;
        // Returns -1 when the query fails. No row expects that number, so a broken statement
        // cannot pass for an empty result.
        auto count = [&](MiscDeliveries::Lista l) {
            const MiscQuery q = MiscDeliveries::query(l, f);
            db::Query r(tdb->db());
            if (!r.run(q.sql, q.binds))
                return -1;
            int n = 0;
            while (r.next())
                ++n;
            return n;
        };
        QCOMPARE(count(MiscDeliveries::Entregas), entregas);
        QCOMPARE(count(MiscDeliveries::Devolucoes), devolucoes);
    }

    void miscWindow()
    {
        MiscDeliveriesWindow w(tdb->db());
        QCOMPARE(w.contrato()->currentText(), QStringLiteral("Todos os contratos"));
        // Nothing has been filtered by hand yet: the window fills its lists while it is being
        // built.
        QCOMPARE(w.entregas()->rowCount(), 3);
        QVERIFY(!w.de()->isEnabled());
        w.matricula()->setText("42");
        // Stands for leaving the field, which pads the number and runs the query again.
        w.saiCampo(w.matricula());
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000042"));
        QCOMPARE(w.entregas()->rowCount(), 2);
        // Both rows left belong to Carlos and were delivered at 10:00, so these checks do not
        // depend on the order of the rows.
        QCOMPARE(w.entregas()->value(0, 4).toString(), QStringLiteral("Carlos Souza"));
        QCOMPARE(w.entregas()->value(0, 2).toString(), QStringLiteral("10:00"));
        // Cleared and left: no employee condition.
        w.matricula()->clear();
        w.saiCampo(w.matricula());
        QVERIFY(w.matricula()->text().isEmpty());
        QCOMPARE(w.entregas()->rowCount(), 3);
        // Keeps the rows with a term number. Of the three deliveries only INS00002, with term 7,
        // has one.
        w.opcao(1)->click();
        QCOMPARE(w.entregas()->rowCount(), 1);
        w.todas()->setChecked(false);
        QVERIFY(w.de()->isEnabled());
        QCOMPARE(w.entregas()->rowCount(), 0); // a blank end date
        w.de()->setTexto("01/03/2026");
        w.ate()->setTexto("31/03/2026");
        // Typing the dates is followed by an explicit filtra(). The delivery with term 7 is dated
        // 11 March, inside the period, so it comes back.
        w.filtra();
        QCOMPARE(w.entregas()->rowCount(), 1);
        // A day that does not exist is said, and the lists stay as they were.
        {
            test::ScriptedPrompt prompt;
            w.ate()->setTexto("31/02/2026");
            w.filtra();
            QCOMPARE(prompt.lastMessage(), QStringLiteral("'31/02/2026' não é uma data válida."));
            QCOMPARE(w.entregas()->rowCount(), 1);
            // The refused text never reaches the filter, which keeps the last end date that was
            // accepted.
            QCOMPARE(w.filtro().ate, QDate(2026, 3, 31));
        }
        // Resets the period to all dates but not the term option. Were that reset as well, three
        // deliveries would show here and not one.
        w.limpa();
        QVERIFY(w.todas()->isChecked());
        QCOMPARE(w.entregas()->rowCount(), 1); // the term option stays
    }
};

// Supplies main() with the application object the widgets need. The include after it brings in the
// moc output, required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCustodyCheckList)
#include "test_custodychecklist.moc"
