// The term protocols: numbers taken by two workstations at once, entries added and
// updated, the period import and the batch change (one transaction each, "99"
// clears), the filters with wildcards and quotes typed, and the window.
#include "data/Db.h"
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "terms/returnterms/windows/ProtocolWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/terms/TermFixture.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTableView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

// Exercises the protocols of terms from the numbering in the database up to the window that edits,
// imports, filters and prints them. The first tests call Protocols directly and count rows in the
// protocolo table; the later ones drive ProtocolWindow and check both what it shows and what was
// stored. init puts the tables back before each test, so the numbers and counts expected in a test
// follow from its own steps and the few seeded terms. Questions and messages go through a scripted
// prompt, and printing goes through a handler that saves a PDF.
class TestProtocols : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void twoWorkstationsTakeTwoNumbers();
    void entriesAddUpdateAndImport();
    void batchChangeClearsWith99();
    void filters_data();
    void filters();
    void windowFlows();
    void filteredGridReadsPages();
    void entryPanelSavesOnLeavingAndKeysSelect();

private:
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_dir;
    int m_previews = 0;
    QString m_lastPdf;
};

void TestProtocols::initTestCase()
{
    m_db = new test::TestDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    session() = Session();
    session().NomeEmpresaPrincipal = "ACME Obras";
    // Turns each preview into a PDF in the temporary folder, or in the folder named by the
    // environment variable. It captures this object, hence the reset in cleanupTestCase.
    report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
        const QString keep = qEnvironmentVariable("TERMS_PDF_DIR"); // keeps the documents for a look
        m_lastPdf = (keep.isEmpty() ? m_dir.path() : keep) + QString("/%1_%2.pdf").arg(QTest::currentTestFunction()).arg(++m_previews);
        report::savePdf(r, m_lastPdf);
    });
}

void TestProtocols::cleanupTestCase()
{
    report::setPreviewHandler({});
    delete m_db;
}

void TestProtocols::init()
{
    // Qt Test runs init before every data row as well, so each row of filters starts from an empty
    // protocolo table and can insert the same four entries again.
    for (const char *t : {"protocolo", "registrode_epi", "registrosdevresp", "saidainsumos", "devolveinsumos"})
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(t)));
    // With the counter at 0, the first number taken in any test is 1.
    QVERIFY(m_db->exec("UPDATE numeros SET SeqProtocolo = 0"));
    // Register rows of type 'R' are found under mode 'E' and those of type 'D' under mode 'D'.
    // Terms 10 and 12 are thus deliveries and term 11 is a return.
    QVERIFY(m_db->exec("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('R', 10, '2026-12-01', "
                       "'00000001'), ('D', 11, '2026-12-02', '00000002'), ('R', 12, '2026-12-09', '00000002')"));
    // Term 30 has two item rows and the third row has no number. Three rows found must later
    // become two entries, one for 30 and one for 0.
    QVERIFY(m_db->exec("INSERT INTO saidainsumos (Matricula, Codigo, Data, Quantidade, NumeroTermo) VALUES "
                       "('00000001', 'I0000001', '2026-12-03', 1, 30), ('00000001', 'I0000002', '2026-12-03', 1, 30), "
                       "('00000002', 'I0000001', '2026-12-04', 1, NULL)"));
    m_previews = 0;
}

void TestProtocols::twoWorkstationsTakeTwoNumbers()
{
    // Holds both threads after they have connected, so that they ask for a number as close
    // together as possible.
    QSemaphore go;
    int got[2] = {0, 0};
    const db::Params params = m_db->params();
    auto work = [&](int i) {
        const QString name = QString("estacao%1").arg(i);
        {
            // Qt allows a connection to be used only in the thread that opened it, so each thread
            // makes its own under its own name. The inner block ends the handle's life before the
            // name is disconnected.
            QSqlDatabase db = db::connect(name, params);
            go.acquire();
            got[i] = Protocols(db).novoProtocolo();
        }
        db::disconnect(name);
    };
    std::unique_ptr<QThread> a(QThread::create(work, 0)), b(QThread::create(work, 1));
    a->start();
    b->start();
    // Two permits, one for each thread. A thread that arrives at the semaphore later still finds
    // its permit waiting.
    go.release(2);
    QVERIFY(a->wait(30000) && b->wait(30000));
    // Compared as a set because either thread may come first. Two equal numbers would shrink the
    // set to one element and fail.
    QCOMPARE(QSet<int>({got[0], got[1]}), QSet<int>({1, 2}));
    QCOMPARE(m_db->scalar("SELECT SeqProtocolo FROM numeros").toInt(), 2);
}

void TestProtocols::entriesAddUpdateAndImport()
{
    Protocols p(m_db->db());
    const QVector<FoundTerm> found = p.busca('E', 'E', 10);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().nome, QString("ANA SOUZA"));
    QVERIFY(p.protocola(5, 10, 'E', 'E', found.first()));
    // Moves the issue date away from the term's own 2026-12-01, so that a later overwrite can be
    // seen.
    QVERIFY(m_db->exec("UPDATE protocolo SET DtEmite = '2026-11-30'"));
    QVERIFY(p.protocola(5, 10, 'E', 'E', found.first())); // updates, keeps the date
    QCOMPARE(m_db->count("protocolo"), 1);
    QCOMPARE(m_db->scalar("SELECT DtEmite FROM protocolo").toDate(), QDate(2026, 11, 30));
    // Same number as a return term of EPIs: its own entry.
    QVERIFY(p.protocola(5, 10, 'D', 'E', found.first()));
    // The mode is part of what identifies an entry: protocol 5 now holds number 10 once as 'E' and
    // once as 'D'.
    QCOMPARE(m_db->count("protocolo"), 2);
    // The import sets the date again from the term; misc items: one entry per term, no number is 0.
    const QVector<FoundTerm> period = p.verificaImportacao('E', 'E', QDate(2026, 12, 1), QDate(2026, 12, 9));
    // Terms 10 and 12 lie exactly on the two limits of the period. Term 11 falls between them but
    // is a return, so mode 'E' leaves it out.
    QCOMPARE(period.size(), 2); // both days included
    QVERIFY(p.importa(5, 'E', 'E', period));
    // Unlike protocola, which kept 2026-11-30 for the existing entry, importa puts the date of the
    // term back.
    QCOMPARE(m_db->scalar("SELECT DtEmite FROM protocolo WHERE Termo = 10 AND Modo = 'E'").toDate(), QDate(2026, 12, 1));
    const QVector<FoundTerm> misc = p.verificaImportacao('E', 'I', QDate(2026, 12, 3), QDate(2026, 12, 4));
    // One result per item row at this stage: two for term 30 and one without a number. They are
    // merged only by the import below.
    QCOMPARE(misc.size(), 3);
    QVERIFY(p.importa(6, 'E', 'I', misc));
    QCOMPARE(m_db->count("protocolo", "Protocolo = 6"), 2);
    QCOMPARE(m_db->count("protocolo", "Protocolo = 6 AND Termo = 0"), 1);
    // A failing row rolls the whole import back.
    QVERIFY(m_db->exec("CREATE TRIGGER protocolo_falha BEFORE INSERT ON protocolo FOR EACH ROW "
                       "IF NEW.Termo = 12 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'; END IF"));
    // The trigger refuses term 12 alone. Term 10 of the same list would be accepted, so finding no
    // row at all for protocol 7 shows that nothing of a partly accepted import remains.
    QString error;
    QVERIFY(!p.importa(7, 'E', 'E', period, &error));
    QVERIFY(error.contains("recusado"));
    QCOMPARE(m_db->count("protocolo", "Protocolo = 7"), 0);
    // init deletes rows but not triggers. Left in place, this one would also refuse term 12 in the
    // window's import test.
    QVERIFY(m_db->exec("DROP TRIGGER protocolo_falha"));
    QVERIFY(p.excluiProtocolo(6));
    QCOMPARE(m_db->count("protocolo", "Protocolo = 6"), 0);
}

void TestProtocols::batchChangeClearsWith99()
{
    QVERIFY(m_db->exec("INSERT INTO protocolo (Protocolo, Termo, Modo, Tipo, DtEntrega, DtArquiva, Referencia) VALUES "
                       "(3, 1, 'E', 'E', '2026-12-01', '2026-12-05', 'A'), (3, 2, 'E', 'E', '2026-12-01', '2026-12-05', 'B'), "
                       "(3, 3, 'E', 'F', '2026-12-01', '2026-12-05', 'C')"));
    Protocols p(m_db->db());
    const QVector<ProtocolEntry> all = p.monta(3);
    QCOMPARE(all.size(), 3);
    // The three kinds of input for a batch field are tried together: "99" empties the column, a
    // blank leaves it alone and a date is written.
    BatchInput in;
    in.dtArquiva = "99";
    in.referencia = " ";
    in.dtAssina = "18/12/2026";
    // Only the first and third entries are passed. Entry 2 belongs to the same protocol and has to
    // keep its values.
    QVERIFY(p.alteraLote(3, {all[0], all[2]}, in));
    QCOMPARE(m_db->count("protocolo", "DtArquiva IS NULL"), 2);
    QCOMPARE(m_db->count("protocolo", "Termo = 2 AND DtArquiva = '2026-12-05'"), 1);
    QCOMPARE(m_db->count("protocolo", "DtAssina = '2026-12-18'"), 2);
    // dtEntrega was left unset in the input, so all three delivery dates stand, including those of
    // the two changed entries.
    QCOMPARE(m_db->count("protocolo", "DtEntrega = '2026-12-01'"), 3);
    QCOMPARE(m_db->scalar("SELECT Referencia FROM protocolo WHERE Termo = 1").toString(), QString("A"));
    // A date that is not one changes nothing.
    in = BatchInput();
    // February has no day 31. All three entries are passed this time, so a single changed delivery
    // date would lower the count below 3.
    in.dtEntrega = "31/02/2026";
    QString error;
    QVERIFY(!p.alteraLote(3, all, in, &error));
    QCOMPARE(m_db->count("protocolo", "DtEntrega = '2026-12-01'"), 3);
}

void TestProtocols::filters_data()
{
    QTest::addColumn<QString>("protocolo");
    QTest::addColumn<QString>("matricula");
    QTest::addColumn<QString>("referencia");
    QTest::addColumn<QString>("entregue");
    QTest::addColumn<bool>("semArquiva");
    QTest::addColumn<int>("rows");
    QTest::newRow("tudo") << "Todos" << "Todas" << "Todas" << "Todos" << false << 4;
    // Only 'REF 10%' contains the character. Taken as a wildcard, it would match all three
    // references that are not NULL.
    QTest::newRow("porcento literal") << "Todos" << "Todas" << "%" << "Todos" << false << 1;
    // Finds 'Carlos O'Neil' from the middle of the name and in another case. The quote typed must
    // reach the query as plain text.
    QTest::newRow("aspas") << "Todos" << "Todas" << "Todas" << "o'ne" << false << 1;
    QTest::newRow("sublinhado literal") << "Todos" << "Todas" << "_" << "Todos" << false << 0;
    // Part of the number is enough: both entries of 00000002 contain 0002.
    QTest::newRow("matricula contém") << "Todos" << "0002" << "Todas" << "Todos" << false << 2;
    QTest::newRow("protocolo") << "8" << "Todas" << "Todas" << "Todos" << false << 3;
    // One of the four entries has a filing date, so three remain.
    QTest::newRow("sem arquivamento") << "Todos" << "Todas" << "Todas" << "Todos" << true << 3;
    QTest::newRow("todos em minúsculas") << "todos" << "todas" << "TODAS" << "todos" << false << 4;
}

void TestProtocols::filters()
{
    QVERIFY(m_db->exec("INSERT INTO protocolo (Protocolo, Termo, Modo, Tipo, Matricula, Referencia, EntreguePara, DtArquiva) "
                       "VALUES (8, 1, 'E', 'E', '00000001', 'REF 10%', 'Ana', '2026-12-01'), "
                       "(8, 2, 'E', 'E', '00000002', 'REF 1', 'Carlos O''Neil', NULL), "
                       "(8, 3, 'D', 'F', '00000002', NULL, NULL, NULL), (9, 1, 'E', 'I', '00000003', 'X', 'Dora', NULL)"));
    QFETCH(QString, protocolo);
    QFETCH(QString, matricula);
    QFETCH(QString, referencia);
    QFETCH(QString, entregue);
    QFETCH(bool, semArquiva);
    QFETCH(int, rows);
    ProtocolFilter f;
    f.protocolo = protocolo;
    f.matricula = matricula;
    f.referencia = referencia;
    f.entreguePara = entregue;
    f.semArquiva = semArquiva;
    bool ok = false;
    QCOMPARE(Protocols(m_db->db()).filtrar(f, &ok).size(), rows);
    QVERIFY(ok);
    // The protocol filter takes a number. Anything else has to come back as an error that quotes
    // the input, which the caller can tell from a search without results only by ok being false.
    f.protocolo = "8'";
    QString error;
    QVERIFY(Protocols(m_db->db()).filtrar(f, &ok, &error).isEmpty());
    QVERIFY(!ok && error.contains("8'"));
}

void TestProtocols::windowFlows()
{
    test::ScriptedPrompt prompt;
    {
        // The block closes this window before the second one is opened on different data.
        ProtocolWindow w(m_db->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // With no protocol stored the window starts at 0, and the term found below cannot be
        // entered until a number has been taken.
        QCOMPARE(w.protocolo(), 0);
        w.termo()->setText("10");
        w.busca();
        w.protocolar();
        QCOMPARE(prompt.lastMessage(), QString("Clique em novo protocolo!"));
        w.novoProtocolo();
        QCOMPARE(w.protocolo(), 1);
        // No register row has number 99, so the look-up comes back empty and there is nothing to
        // enter.
        w.termo()->setText("99");
        w.busca();
        w.protocolar();
        QCOMPARE(prompt.lastMessage(), QString("Nenhum termo para protocolar!"));
        w.termo()->setText("10");
        w.busca();
        w.protocolar();
        QVERIFY(w.painelEntrada()->isVisible());
        // The issue date shown is the register date of term 10, not today's.
        QCOMPARE(w.entradaCampo("Dt Emissão")->text(), QString("01/12/2026"));
        w.entradaCampo("Entregue para...")->setText("Portaria");
        // An impossible day keeps the panel with what was typed and stores nothing.
        w.entradaCampo("Dt Entrega")->setText("31/11/2026");
        w.gravaEntrada();
        QCOMPARE(prompt.lastMessage(), QString("'31/11/2026' não é uma data válida."));
        QVERIFY(w.painelEntrada()->isVisible());
        QCOMPARE(m_db->count("protocolo", "EntreguePara = 'Portaria'"), 0);
        // Only the date is typed again. The row stored next still has 'Portaria', which shows that
        // the refused attempt kept the other field.
        w.entradaCampo("Dt Entrega")->setText("15/12/2026");
        w.gravaEntrada();
        QVERIFY(!w.painelEntrada()->isVisible());
        QCOMPARE(m_db->count("protocolo", "Protocolo = 1 AND Termo = 10 AND EntreguePara = 'Portaria' AND "
                                          "DtEntrega = '2026-12-15'"),
                 1);
        // Return term 11 of EPIs from the mode box.
        w.modo(1)->click();
        w.termo()->setText("11");
        w.busca();
        w.protocolar();
        QCOMPARE(w.lista()->rowCount(), 2);
        // The batch panel: the second entry filed.
        w.alterarEmLote();
        // The batch panel takes the place of the entry panel, which entering term 11 had opened.
        QVERIFY(!w.painelEntrada()->isVisible());
        QCOMPARE(w.lote()->count(), 2);
        w.lote()->item(1)->setCheckState(Qt::Checked);
        // Field 6 is the filing date, as the DtArquiva count below confirms. Only the ticked entry
        // gets it, so the count is 1 of 2.
        w.loteCampo(6)->setText("16/12/2026");
        w.alterar();
        QCOMPARE(m_db->count("protocolo", "DtArquiva = '2026-12-16'"), 1);
        // The import of a period.
        w.abreImportacao();
        // The import button stays disabled until a period has been checked, so an import cannot
        // start from an unseen result.
        QVERIFY(!w.botaoImporta()->isEnabled());
        w.modo(0)->click();
        w.periodo(0)->setDate(QDate(2026, 12, 1));
        w.periodo(1)->setDate(QDate(2026, 12, 31));
        w.verificaImportacao();
        // The caption carries the number of terms found: 10 and 12, both deliveries in December.
        QCOMPARE(w.botaoImporta()->text(), QString("Dozireve (2)"));
        w.importa();
        // Term 10 was already in protocol 1 and is updated, term 12 is new, and return term 11 is
        // untouched, which makes three lines.
        QCOMPARE(w.lista()->rowCount(), 3);
        // A second press without "Verificar" meets the closed result: refused, nothing written.
        QVERIFY(w.botaoImporta()->isEnabled());
        // Removes the entry of term 12. If the second press wrote anything, the count would return
        // to 3 instead of staying at 2.
        QVERIFY(m_db->exec("DELETE FROM protocolo WHERE Protocolo = 1 AND Modo = 'E' AND Tipo = 'E' AND Termo <> 10"));
        w.importa();
        QCOMPARE(prompt.lastMessage(), QString("Não é possível executar esta operação com o conjunto de dados fechado."));
        QCOMPARE(m_db->count("protocolo"), 2);
        // Checking the period again opens a new result, and the same import then works and
        // restores the third entry.
        w.verificaImportacao();
        w.importa();
        QCOMPARE(m_db->count("protocolo"), 3);
        if (!qEnvironmentVariable("TERMS_SHOT_DIR").isEmpty())
            w.grab().save(qEnvironmentVariable("TERMS_SHOT_DIR") + "/TForm134.png");
        w.imprimirProtocolo();
        QCOMPARE(m_previews, 1);
        if (test::havePdfTools()) {
            const QString text = test::pdfText(m_lastPdf);
            QVERIFY2(text.contains("PROTOCOLO DE ENCAMINHAMENTO DE TERMOS") && text.contains("Nº 1")
                         && text.contains("RESPONSÁVEL PELO RECEBIMENTO") && text.contains("Portaria"),
                     qPrintable(text));
        }
        // The registered page's filters.
        w.filtro(3)->setText("port");
        // Only the entry of term 10 was given a receiver, and "port" finds 'Portaria' in spite of
        // the capital letter.
        QCOMPARE(w.filtrados()->rowCount(), 1);
        w.filtro(3)->setText("Todos");
        w.filtro(0)->setText("x");
        QCOMPARE(w.filtrados()->rowCount(), 0);
        w.filtro(0)->setText("Todos");
        QCOMPARE(w.filtrados()->rowCount(), 3);
        w.imprimirFiltrados();
        QCOMPARE(m_previews, 2);
        // "Buscar protocolo": not a number, then 1.
        prompt.texts = {"abc"};
        w.buscarProtocolo();
        QCOMPARE(prompt.lastMessage(), QString("Número não é válido!"));
        prompt.texts = {"1"};
        w.buscarProtocolo();
        QCOMPARE(w.protocolo(), 1);
        QVERIFY(!w.encontrado().isEmpty());
        prompt.answers = {Prompt::No};
        w.excluiProtocolo();
        QCOMPARE(m_db->count("protocolo"), 3);
        prompt.answers = {Prompt::Yes};
        w.excluiProtocolo();
        QCOMPARE(m_db->count("protocolo"), 0);
        // Deleting protocol 1 does not turn the counter back, so its number is not handed out
        // again.
        QCOMPARE(m_db->scalar("SELECT SeqProtocolo FROM numeros").toInt(), 1);
    }
    // Opening on a table with protocols shows the highest.
    QVERIFY(m_db->exec("INSERT INTO protocolo (Protocolo, Termo, Modo, Tipo) VALUES (4, 1, 'E', 'E'), (7, 2, 'E', 'E')"));
    ProtocolWindow w2(m_db->db());
    w2.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w2));
    // The counter still stands at 1 here because the rows were inserted directly. The 7 therefore
    // comes from the protocol table itself.
    QCOMPARE(w2.protocolo(), 7);
    QCOMPARE(w2.lista()->rowCount(), 1);
}

// The registered page reads the rows the grid shows: the first page, the count of all,
// further pages on scroll, in the printed list's order; the filters as before.
void TestProtocols::filteredGridReadsPages()
{
    QStringList values;
    // Builds 250 entries, seven to a protocol. Terms fall from 250 to 1, so the order of insertion
    // differs from an ascending one; modes alternate, and every fifth entry gets the receiver with
    // "_" and "%".
    for (int i = 0; i < 250; ++i)
        values << QStringLiteral("(%1, %2, '%3', 'E', '00000001', %4)")
                      .arg(1 + i / 7)
                      .arg(250 - i)
                      .arg(i % 2 ? "E" : "D")
                      .arg(i % 5 == 0 ? "'Porta_ria 5%'" : "'Portaria'");
    QVERIFY(m_db->exec("INSERT INTO protocolo (Protocolo, Termo, Modo, Tipo, Matricula, EntreguePara) VALUES " + values.join(',')));
    ProtocolWindow w(m_db->db());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The same model pointer is used through all the filter changes below, so filtering has to
    // refill this model and not replace it.
    QAbstractItemModel *m = w.filtrados();
    // The total counts all matches although only the first 100 rows have been read.
    QCOMPARE(w.totalFiltrados(), 250);
    QCOMPARE(m->rowCount(), 100);
    while (m->canFetchMore({}))
        m->fetchMore({});
    QCOMPARE(m->rowCount(), 250);
    bool ok = false;
    // The unpaged result serves as the reference. Comparing row by row would reveal an entry
    // skipped or repeated where two pages meet, which the row count alone might hide.
    const QVector<ProtocolEntry> all = Protocols(m_db->db()).filtrar(ProtocolFilter(), &ok);
    QVERIFY(ok);
    QCOMPARE(all.size(), 250);
    for (int r = 0; r < 250; ++r) {
        QCOMPARE(m->index(r, 0).data().toInt(), all[r].protocolo);
        QCOMPARE(m->index(r, 1).data().toInt(), all[r].termo);
        QCOMPARE(m->index(r, 5).data().toString(), all[r].modo);
    }
    QCOMPARE(m->index(0, 4).data().toString(), QString("ANA SOUZA"));
    // "_" and "%" typed are looked for as themselves.
    w.filtro(3)->setText("a_ria 5%");
    // Every fifth of 250 entries has that receiver, so 50 match. They fit in the first page and
    // nothing is left to fetch.
    QCOMPARE(w.totalFiltrados(), 50);
    QCOMPARE(m->rowCount(), 50);
    QVERIFY(!m->canFetchMore({}));
    if (!qEnvironmentVariable("TERMS_SHOT_DIR").isEmpty()) {
        w.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
        w.grab().save(qEnvironmentVariable("TERMS_SHOT_DIR") + "/TForm134_filtrados.png");
    }
    w.filtro(3)->setText("Todos");
    w.filtro(0)->setText("1x");
    QCOMPARE(w.totalFiltrados(), 0);
    QCOMPARE(m->rowCount(), 0);
    // An invalid filter removes the rows but the 13 columns must remain.
    QCOMPARE(m->columnCount(), 13);
    w.filtro(0)->setText("2");
    // Protocol 2 holds the entries made for i = 7 to 13. The filter compares the whole number: a
    // search for the digit would also bring in 12, 20 and others.
    QCOMPARE(w.totalFiltrados(), 7);
    QCOMPARE(m->rowCount(), 7);
}

// The main function needs only the class declaration, so it can stand before the last test's body.
QTEST_MAIN(TestProtocols)

// Leaving the entry panel for another control saves what was typed; its own "Fecha"
// does not. An arrow key in the protocol list selects the line it lands on.
void TestProtocols::entryPanelSavesOnLeavingAndKeysSelect()
{
    test::ScriptedPrompt prompt;
    ProtocolWindow w(m_db->db());
    w.show();
    // Focus changes reach the widgets only in an active window, and the saving tested here depends
    // on them.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.novoProtocolo();
    w.termo()->setText("10");
    w.busca();
    w.protocolar();
    w.modo(1)->click();
    // Term 11 is entered last, so the panel is open on the return entry and edits go to that one.
    w.termo()->setText("11");
    w.busca();
    w.protocolar();
    QVERIFY(w.painelEntrada()->isVisible());
    QLineEdit *ref = w.entradaCampo("Referência");
    ref->setFocus();
    QVERIFY(ref->hasFocus());
    ref->setText("Caixa 3");
    auto *list = w.findChild<QTableView *>("DBGrid1");
    QVERIFY(list);
    // Moving the focus out of the panel is the whole trigger: no save button is pressed before the
    // row is checked.
    list->setFocus();
    QCOMPARE(m_db->count("protocolo", "Termo = 11 AND Modo = 'D' AND Referencia = 'Caixa 3'"), 1);
    // Saving this way does not close the panel, so typing can go on.
    QVERIFY(w.painelEntrada()->isVisible());

    // Typed, then closed with its own button: nothing saved.
    ref->setFocus();
    ref->setText("Caixa 4");
    auto *fecha = w.painelEntrada()->findChildren<QPushButton *>().last();
    QCOMPARE(fecha->text(), QString("Fecha"));
    // click() does not move the focus by itself, so it is moved first, as a mouse press would do.
    // Both the move to this button and the click must leave the text unsaved.
    fecha->setFocus();
    fecha->click();
    QVERIFY(!w.painelEntrada()->isVisible());
    QCOMPARE(m_db->count("protocolo", "Referencia = 'Caixa 4'"), 0);

    // The list holds term 10 (delivery) then 11 (return): a key moves and selects.
    QCOMPARE(w.lista()->rowCount(), 2);
    list->setFocus();
    list->setCurrentIndex(w.lista()->index(0, 0));
    // Puts a value in the field that belongs to neither line, so the 11 expected next can come
    // only from the key press.
    w.termo()->setText("0");
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(w.termo()->text(), QString("11"));
    // The selection has to set the mode too, since the number alone does not tell a delivery from
    // a return.
    QVERIFY(w.modo(1)->isChecked());
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(w.termo()->text(), QString("10"));
    QVERIFY(w.modo(0)->isChecked());
    QVERIFY(!w.encontrado().isEmpty());
}

#include "tst_protocols.moc"
