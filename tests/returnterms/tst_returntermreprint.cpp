// The reprint of return terms: the history rows of a term, the observation stored
// on its register row only, the contract caption, the reprint's ticket and paper,
// and the window's look-up, lists and choices.
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "terms/returnterms/core/ReturnTermReprint.h"
#include "terms/returnterms/windows/ReturnReprintWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/terms/TermFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

// Checks that a return term already recorded can be printed again from its stored rows, with
// nothing changed but the observation and the report's header row. addTerm writes the history and
// register rows that a term consists of; the tests then call ReturnTermReprint, the ticket builder
// or the window on them. Previews become PDF files whose text and page size are read back where
// the tools exist. The preview handler, printer chooser and clock are global, so initTestCase
// installs them and cleanupTestCase takes them away.
class TestReturnTermReprint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void reprintStoresObservationOnItsTermOnly();
    void contractCaption_data();
    void contractCaption();
    void reprintTicketDiffers();
    void dailyReprintUsesStoredDays();
    void windowListsAndChooses();

private:
    // A recorded term: its history rows and "D" row, as the issue leaves them.
    void addTerm(Kind kind, int numero, const QString &matricula, const QStringList &contratos, const QString &obs = {})
    {
        // Supplies the table and column names of the kind, so EPIs and tools can share one INSERT
        // below. Misc items have a table of a different shape and their own statement.
        const ReturnTermKind &k = returnTermKind(kind);
        // One history row per contract given. Repeating a contract makes a term with several lines
        // under one contract, and differing ones make a mixed term.
        for (const QString &c : contratos) {
            if (kind == Kind::Misc)
                QVERIFY(m_db->exec(QStringLiteral("INSERT INTO devolveinsumos (Matricula, Codigo, Quantidade, Data, Hora, "
                                                  "Motivo, Recibo, Contrato, Vale, ValorVale, numdia, totaldia, NumeroTermo) "
                                                  "VALUES ('%1', 'I0000001', 2, '2026-12-10', '11:00:00', 'Fim', 'R-3', "
                                                  "'%2', 1, 4.5, 6, 1.2, %3)")
                                       .arg(matricula, c)
                                       .arg(numero)));
            else
                QVERIFY(m_db->exec(QStringLiteral("INSERT INTO %1 (Matricula, %2, %3, Data, Hora, Motivo, Recibo, Contrato, "
                                                  "Vale, ValorVale, numdia, totaldia, NumeroDevol%4) VALUES ('%5', '%6', 2, "
                                                  "'2026-12-10', '11:00:00', 'Fim', 'R-3', '%7', 1, 4.5, 6, 1.2, %8%9)")
                                       .arg(k.ret->historyTable, k.ret->historyCode, k.ret->historyQuantity,
                                            kind == Kind::Epi ? QStringLiteral(", CA") : QString(), matricula,
                                            kind == Kind::Epi ? QStringLiteral("E0000001") : QStringLiteral("F0000001"), c)
                                       .arg(numero)
                                       .arg(kind == Kind::Epi ? QStringLiteral(", 'CA-9'") : QString())));
        }
        // One register row however many history rows there are. The observation is kept here and
        // not with the items.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO %1 (Tipo, Numero, Data, Matricula, Observacoes) VALUES ('D', %2, "
                                          "'2026-12-10', '%3', '%4')")
                               .arg(k.ret->registerTable)
                               .arg(numero)
                               .arg(matricula, obs)));
    }
    // Fixed to employee 00000001, so a term printed with these options has to be added for that
    // employee.
    ReturnReprintOptions options(Kind k, int numero) const
    {
        ReturnReprintOptions o;
        o.kind = k;
        o.numero = numero;
        o.matricula = "00000001";
        o.title = returnTermKind(k).builtInTitle;
        return o;
    }
    IssueContext context() const
    {
        IssueContext c;
        c.mainCompany = "ACME Obras";
        return c;
    }
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_dir;
    int m_previews = 0;
    QString m_lastPdf;
    // The installed clock points at this member, which is why it is uninstalled before the test
    // object is destroyed.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(10, 5))};
};

void TestReturnTermReprint::initTestCase()
{
    m_db = new test::TestDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    // Gives the company its own declaration text and a paper setting of 160, both looked for later
    // in the printed reprint.
    QVERIFY(m_db->exec("UPDATE empresa SET TermoEPIR = 'Devolvi os EPIs.', TermoERoubo = 'EPIs roubados.', Papel = 160"));
    Clock::install(&m_clock);
    report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
        m_lastPdf = m_dir.filePath(QString("p%1.pdf").arg(++m_previews));
        report::savePdf(r, m_lastPdf);
    });
    // Hands back no printer instead of opening a dialog, which nobody could answer during a test
    // run.
    setTicketPrinterChooser([](QWidget *) { return std::unique_ptr<QPrinter>(); });
    session() = Session();
    session().NomeEmpresaPrincipal = "ACME Obras";
}

void TestReturnTermReprint::cleanupTestCase()
{
    report::setPreviewHandler({});
    setTicketPrinterChooser({});
    Clock::install(nullptr);
    delete m_db;
}

void TestReturnTermReprint::init()
{
    // isorelato is emptied too, because printing writes a title into it that would otherwise carry
    // over to the next test.
    for (const char *t : {"histepi", "histdev", "devolveinsumos", "registrode_epi", "registrosdevresp", "reginsumos",
                          "isorelato"})
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(t)));
    m_previews = 0;
}

void TestReturnTermReprint::reprintStoresObservationOnItsTermOnly()
{
    addTerm(Kind::Epi, 4, "00000001", {"C1", "C1"}, "antiga 4");
    addTerm(Kind::Epi, 5, "00000001", {"C1"}, "antiga 5");
    addTerm(Kind::Epi, 6, "00000002", {"C1"}, "outro empregado");
    // The title is left empty on purpose: printing has to fill it, while the code FQ-12 set here
    // must appear in the document.
    QVERIFY(m_db->exec("INSERT INTO isorelato (Numero, Nome, nomerelato, Codigo, Revisao) VALUES (12, 'TermoDevolEPI', '', "
                       "'FQ-12', '3')"));
    ReturnTermReprint r(m_db->db());
    // Term 4 has two history rows but is listed once. With term 5 that makes two, and term 6 of
    // the other employee stays out.
    QCOMPARE(r.listaTermos(Kind::Epi, "00000001").size(), 2);
    QCOMPARE(r.historyLines(Kind::Epi, 4, "00000001").size(), 2);
    ReturnReprintOptions o = options(Kind::Epi, 4);
    // The line break is dropped when the text is stored and printed, which joins the two words
    // into "novaobservação".
    o.observacoes = "nova\nobservação";
    QVERIFY(r.imprime(o, context()));
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_db->scalar("SELECT Observacoes FROM registrode_epi WHERE Numero = 4 AND Matricula = '00000001'").toString(),
             QString("novaobservação"));
    QCOMPARE(m_db->scalar("SELECT Observacoes FROM registrode_epi WHERE Numero = 5").toString(), QString("antiga 5"));
    QCOMPARE(m_db->scalar("SELECT Observacoes FROM registrode_epi WHERE Numero = 6").toString(),
             QString("outro empregado"));
    // Two rows of term 4 and one each of terms 5 and 6: the reprint adds no history of its own.
    QCOMPARE(m_db->count("histepi"), 4);
    // The header row of window 12 with its own built-in title, the company's paper.
    QCOMPARE(m_db->scalar("SELECT nomerelato FROM isorelato WHERE Numero = 12").toString(),
             QString("TERMO DE DEVOLUÇÃO - EPI "));
    if (test::havePdfTools()) {
        const QString text = test::pdfText(m_lastPdf);
        QVERIFY2(text.contains("Nº 4") && text.contains("FQ-12") && text.contains("novaobservação")
                     && text.contains("CA-9") && text.contains("Devolvi os EPIs."),
                 qPrintable(text));
        QProcess p;
        p.start("pdfinfo", {m_lastPdf});
        p.waitForFinished(30000);
        const QRegularExpressionMatch m =
            QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(QString::fromUtf8(p.readAllStandardOutput()));
        QVERIFY(m.hasMatch());
        // The second figure is the page height in points. Divided by 72 and multiplied by 25.4 it
        // gives millimetres, so about 453.5 points are 160 mm; rounding absorbs the decimals lost
        // in the output.
        QCOMPARE(qRound(m.captured(2).toDouble() / 72 * 25.4), 160);
    }
}

void TestReturnTermReprint::contractCaption_data()
{
    QTest::addColumn<QStringList>("contratos");
    QTest::addColumn<QString>("expected");
    // Two rows but a single contract, so its registered name is shown.
    QTest::newRow("um registrado") << QStringList{"C2", "C2"} << "OBRA SERRA";
    QTest::newRow("dois") << QStringList{"C1", "C2"} << "DIVERSOS";
    // A single contract is not enough. Without a registered name the caption falls back to the one
    // used for several.
    QTest::newRow("não registrado") << QStringList{"XX"} << "DIVERSOS";
}

void TestReturnTermReprint::contractCaption()
{
    QFETCH(QStringList, contratos);
    QFETCH(QString, expected);
    addTerm(Kind::Tools, 8, "00000001", contratos);
    ReturnTermReprint r(m_db->db());
    QVERIFY(r.imprime(options(Kind::Tools, 8), context()));
    // The caption is read after printing, as it is worked out for the term just printed.
    QCOMPARE(r.contratoTermo(), expected);
}

void TestReturnTermReprint::reprintTicketDiffers()
{
    addTerm(Kind::Epi, 9, "00000001", {"C1"});
    ReturnTermReprint r(m_db->db());
    ReturnTicketInput in;
    in.kind = Kind::Epi;
    in.reprint = true;
    in.consultation = true; // never on a reprint
    in.numero = 9;
    in.title = "TERMO DE ROUBO - EPI";
    in.employee = TermData(m_db->db()).employee("00000001");
    // The ticket's lines come from the stored history, as in a real reprint.
    in.lines = r.historyLines(Kind::Epi, 9, "00000001");
    const QStringList lines = montaCupom(in);
    QCOMPARE(lines.first(), QString("TERMO DE ROUBO - EPI Nº 9"));
    // The signature line is indented by 8 spaces on a reprint and by 10 on the issue's ticket,
    // checked further down with the same input.
    QVERIFY(lines.contains(QString(8, ' ') + QString(20, '_')));
    const int caption = lines.indexOf("       ASSINATURA DO RESP RECEBIMENTO");
    // indexOf gives -1 when the caption is missing, which would make the access to the following
    // line below meaningless.
    QVERIFY(caption > 0);
    QCOMPARE(lines.at(caption + 1), QString(80, ' '));
    // The fixture stores 1 and 4.5; the ticket shows both with two decimals.
    QVERIFY(lines.contains("Vale: 1.00 Vl vale: 4.50"));
    // The issue's ticket keeps its own spacing.
    in.reprint = false;
    in.consultation = false;
    QVERIFY(montaCupom(in).contains(QString(10, ' ') + QString(20, '_')));
    // No rows for the number: a ticket with no item lines.
    in.reprint = true;
    // Number 77 was never recorded, so the list is empty and the ticket must still be built, with
    // a count of 0.
    in.lines = r.historyLines(Kind::Epi, 77, "00000001");
    QVERIFY(montaCupom(in).contains("Qtd itens: 0"));
}

void TestReturnTermReprint::dailyReprintUsesStoredDays()
{
    // What matters here can be seen only in the PDF's text, so without the tools the whole test is
    // skipped.
    if (!test::havePdfTools())
        QSKIP("poppler tools missing");
    addTerm(Kind::Misc, 3, "00000001", {"C1"});
    ReturnTermReprint r(m_db->db());
    const QVector<ReturnLine> lines = r.historyLines(Kind::Misc, 3, "00000001");
    QCOMPARE(lines.size(), 1);
    // The 6 days are the value stored in the history row, not a figure worked out from dates. The
    // 1.20 looked for in the document is likewise the stored daily amount.
    QCOMPARE(lines.first().numdias, 6);
    ReturnReprintOptions o = options(Kind::Misc, 3);
    o.type = ReturnTermType::Daily;
    QVERIFY(r.imprime(o, context()));
    const QString text = test::pdfText(m_lastPdf);
    QVERIFY2(text.contains("Nº DIAS") && text.contains("1.20") && text.contains("Total de diária"), qPrintable(text));
}

void TestReturnTermReprint::windowListsAndChooses()
{
    addTerm(Kind::Epi, 4, "00000001", {"C1"}, "obs 4");
    addTerm(Kind::Epi, 5, "00000001", {"C1"});
    addTerm(Kind::Tools, 6, "00000001", {"C1"}, "obs ferramenta");
    test::ScriptedPrompt prompt;
    // The function passed in supplies the employee shown on opening, and the settings path lies in
    // the temporary folder.
    ReturnReprintWindow w(m_db->db(), nullptr, [] { return QString("00000002"); }, m_dir.filePath("Zodi.ini"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString shots = qEnvironmentVariable("TERMS_SHOT_DIR");
    QCOMPARE(w.matricula()->text(), QString("00000002"));
    // The employee is filled in on opening but not yet looked up, so the tabs carry no counts.
    QCOMPARE(w.tabs()->tabText(0), QString("EPIs"));
    w.matricula()->setText("1");
    w.entraMatricula();
    // A short number is padded with zeros to the eight digits used in the tables.
    QCOMPARE(w.matricula()->text(), QString("00000001"));
    QCOMPARE(w.tabs()->tabText(0), QString("EPIs (2)"));
    QCOMPARE(w.tabs()->tabText(1), QString("Ferramentas (1)"));
    // A kind without terms keeps its plain caption and shows no "(0)".
    QCOMPARE(w.tabs()->tabText(2), QString("Itens diversos"));
    if (!shots.isEmpty())
        w.grab().save(shots + "/TForm12.png");
    // Choosing the first line of the tools list sets the kind, the tab, the number and the
    // observation together.
    w.escolhe(1, 0);
    QCOMPARE(w.kindIndex(), 1);
    QCOMPARE(w.tabs()->currentIndex(), 1);
    QCOMPARE(w.numero()->value(), 6);
    QCOMPARE(w.observacoes()->toPlainText(), QString("obs ferramenta"));
    // Leaving "Número" loads that term's observation.
    w.tabs()->setCurrentIndex(0);
    // Changing the tab by hand changes the kind as well, so number 4 below is looked up among the
    // EPIs.
    QCOMPARE(w.kindIndex(), 0);
    w.numero()->setValue(4);
    w.saiNumero();
    QCOMPARE(w.observacoes()->toPlainText(), QString("obs 4"));
    w.numero()->setValue(5);
    w.saiNumero();
    // Term 5 has no observation. The text of term 4 must be cleared, or it would be stored on term
    // 5 by the print that follows.
    QVERIFY(w.observacoes()->toPlainText().isEmpty());
    w.imprimir();
    QCOMPARE(m_previews, 1);
    // An unknown employee: said, and the lists stay.
    w.matricula()->setText("77");
    w.entraMatricula();
    QCOMPARE(prompt.lastMessage(), QString("Empregado não cadastrado"));
    // The failed look-up leaves the counts of the previous employee in place.
    QCOMPARE(w.tabs()->tabText(0), QString("EPIs (2)"));
    w.novaMatricula();
    QVERIFY(w.matricula()->text().isEmpty());
    QCOMPARE(w.numero()->value(), 0);
}

QTEST_MAIN(TestReturnTermReprint)
#include "tst_returntermreprint.moc"
