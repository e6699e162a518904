// Custody terms against the real database: numbering, the issue run, the registration
// in one transaction (conflicts, injected failures, the one-employee differences), the
// consultation, the documents read back from PDF, and the reprint.
#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "terms/core/TermIssue.h"
#include "terms/core/TermNumbering.h"
#include "terms/core/TermReprint.h"
#include "tests/terms/TermFixture.h"

#include <QPrinter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

// Runs the numbering, issue, registration, output and reprint classes against one seeded test
// database, then checks the rows, counters and PDF text they leave. initTestCase opens the
// database once, fixes the clock and swaps the preview and printer hooks for ones that write PDF
// files or give no printer. init clears the term rows before each test function and each data row,
// and the tests count on the counters starting from 0 there. The hooks share m_previews and
// m_lastPdf with the tests, which read the number of documents and the newest file from them. A
// test usually plants pending lines, runs an operation and compares the tables afterwards.
class TestTermsCore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void numbersComeFromTheirCounters();
    void numberWithExistingHeaderIsRefused();
    void issueRegistersWholeTerm_data();
    void issueRegistersWholeTerm();
    void nothingPendingTakesNoNumber();
    void generalIssueNumbersEachEmployeeInTurn();
    void singleEmployeeDifferences();
    void failureMidRegistrationLeavesNothing();
    void twoWorkstationsIssueTheSameLines();
    void consultationChangesNothing();
    void layoutsReadBackFromPdf_data();
    void layoutsReadBackFromPdf();
    void directPrintKeepsLastPreviewHeader();
    void reprintTakesNoNumberAndStoresObservation();
    void montaAlignsDatesOnce();

private:
    IssueContext context() const;
    // TERMS_PDF_DIR keeps the documents for a look.
    QString pdfPath(const QString &name) const
    {
        // Outside a data-driven test the tag is null and adds nothing, so the name is just
        // "preview1.pdf" and a later test overwrites it. In a data row the tag leads, with spaces
        // replaced: the row "67 Relato" gives "67_Relatopreview1.pdf".
        const QString keep = qEnvironmentVariable("TERMS_PDF_DIR");
        return (keep.isEmpty() ? m_dir.path() : keep) + "/" + QString(QTest::currentDataTag()).replace(' ', '_')
               + name + ".pdf";
    }
    // Owned here: created in initTestCase and deleted in cleanupTestCase once the hooks are gone.
    test::TestDatabase *m_db = nullptr;
    // QTemporaryDir removes its directory on destruction, so the PDF files go with the test object
    // unless TERMS_PDF_DIR sends them elsewhere.
    QTemporaryDir m_dir;
    // Counts previews and direct prints together and numbers their files, so a direct print after
    // one preview is "direct2".
    int m_previews = 0;
    QString m_lastPdf;
    // Clock::install receives the address of this member, so the clock has to be uninstalled
    // before the test object ends.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(7, 40, 5))};
};

// The employer data handed to every issue, consultation and reprint; the tests vary the options
// and keep this part constant.
IssueContext TestTermsCore::context() const
{
    IssueContext c;
    c.mainCompany = QStringLiteral("ACME Obras");
    c.logoAltura = 100;
    c.logoLargura = 200;
    return c;
}

void TestTermsCore::initTestCase()
{
    m_db = new test::TestDatabase;
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    Clock::install(&m_clock);
    // Previews become PDF files; the dialogs never open.
    report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
        // Incremented before the path is built, so the first file is number 1 and a test can
        // compare m_previews with the number of documents produced.
        ++m_previews;
        m_lastPdf = pdfPath(QStringLiteral("preview%1").arg(m_previews));
        report::savePdf(r, m_lastPdf);
    });
    // Direct prints go through a real QPrinter that writes PDF, so their text can be read back
    // just as for previews. The path is noted here because the caller only gets the printer.
    setDirectPrinterFactory([this] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        m_lastPdf = pdfPath(QStringLiteral("direct%1").arg(++m_previews));
        p->setOutputFileName(m_lastPdf);
        return p;
    });
    setTicketPrinterChooser([](QWidget *) { return std::unique_ptr<QPrinter>(); }); // cancelled
}

void TestTermsCore::cleanupTestCase()
{
    // The preview and direct printer lambdas hold this, so they are removed before the object they
    // point to can go away.
    report::setPreviewHandler({});
    setDirectPrinterFactory({});
    setTicketPrinterChooser({});
    Clock::install(nullptr);
    delete m_db;
}

// Qt Test calls this before every data row as well, so rows of one table do not see each other's
// terms, and both the counter and the last path start afresh.
void TestTermsCore::init()
{
    QVERIFY(test::clearTermRows(*m_db));
    m_previews = 0;
    m_lastPdf.clear();
}

// take() moves the counter forward and returns the new value. The kind and the term type choose
// the counter: EPI gives 1 and tools 2 from the same one, while misc and the return term each
// begin at 1 on their own.
void TestTermsCore::numbersComeFromTheirCounters()
{
    TermNumbering n(m_db->db());
    const TakenNumber a = n.take(epiTerm());
    const TakenNumber b = n.take(toolTerm());
    const TakenNumber c = n.take(miscTerm());
    QVERIFY(a.ok && b.ok && c.ok);
    QCOMPARE(a.numero, 1);
    QCOMPARE(b.numero, 2); // EPIs and tools share NumeroResp
    QCOMPARE(c.numero, 1); // misc: NumeroTermoEntIns
    QCOMPARE(n.take(epiTerm(), TermType::Return).numero, 1);
    QCOMPARE(test::counter(*m_db, "NumeroResp"), 2);
    QCOMPARE(test::counter(*m_db, "NumeroDevol"), 1);
    // Inside an open transaction nothing is taken: the number would not stand on its own.
    {
        // The block ends tx before the counter is read again, so the 2 found below is the stored
        // value, not one seen from inside the transaction.
        db::Transaction tx(m_db->db());
        const TakenNumber inside = n.take(epiTerm());
        QVERIFY(!inside.ok);
    }
    QCOMPARE(test::counter(*m_db, "NumeroResp"), 2);
}

// The planted header belongs to employee 00000002 and the issue is for 00000001: the clash is on
// the number alone, whoever holds it. The counter starts at 0, so the first take yields 1 and
// meets that header.
void TestTermsCore::numberWithExistingHeaderIsRefused()
{
    // A counter set back: number 1 already has its header; nothing prints, nothing is rewritten.
    QVERIFY(m_db->exec("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula, Observacoes) "
                       "VALUES ('R', 1, '2026-01-01', '00000002', 'original')"));
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 2));
    TermIssuer issuer(m_db->db(), Origin::Issue);
    IssueOptions o;
    const IssueOutcome out = issuer.emiteTermos({"00000001"}, Mode::Issue, o, context());
    QVERIFY(out.stopped);
    QVERIFY(out.message.startsWith("Tente imprimir novamente!"));
    QCOMPARE(m_previews, 0);
    // The line is still pending after the refusal, so the issue can be repeated; the counter stays
    // at 1 and the next attempt takes 2.
    QCOMPARE(m_db->count("aenviarepi"), 1);
    QCOMPARE(m_db->scalar("SELECT Observacoes FROM registrode_epi WHERE Numero = 1").toString(), QString("original"));
    QCOMPARE(test::counter(*m_db, "NumeroResp"), 1); // spent
}

void TestTermsCore::issueRegistersWholeTerm_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("ticket");
    // The preview handler only saves a file and nothing reaches paper. Registration must not
    // depend on whether the user printed.
    QTest::newRow("EPI, preview closed unprinted") << int(Kind::Epi) << false;
    QTest::newRow("tools, ticket dialog cancelled") << int(Kind::Tools) << true;
    QTest::newRow("misc, preview") << int(Kind::Misc) << false;
}

// Each kind gets two pending lines for employee 00000001 and one for 00000002, but only the first
// employee is issued. The checks therefore look for exactly two registered lines and for the other
// employee's line left as it was.
void TestTermsCore::issueRegistersWholeTerm()
{
    QFETCH(int, kind);
    QFETCH(bool, ticket);
    // The table names and the history letter come from the kind's description, which lets one set
    // of checks serve all three kinds.
    const TermKind &k = termKind(Kind(kind));
    switch (Kind(kind)) {
    case Kind::Epi:
        QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 2));
        // The period in the options keeps its default, so this November line goes onto the same
        // term as the other one.
        QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000002", 1, "2026-11-30"));
        QVERIFY(test::addPendingEpi(*m_db, "00000002", "E0000001", 5));
        break;
    case Kind::Tools:
        QVERIFY(test::addPendingTool(*m_db, "00000001", "F0000001", 1));
        QVERIFY(test::addPendingTool(*m_db, "00000001", "F0000002", 1, "2026-12-02", "FUR-01"));
        QVERIFY(test::addPendingTool(*m_db, "00000002", "F0000001", 3));
        break;
    case Kind::Misc:
        QVERIFY(test::addPendingMisc(*m_db, "00000001", "I0000001", 4));
        QVERIFY(test::addPendingMisc(*m_db, "00000001", "I0000002", 1, "0")); // 0 is pending too
        QVERIFY(test::addPendingMisc(*m_db, "00000001", "I0000002", 9, "55")); // already termed
        QVERIFY(test::addPendingMisc(*m_db, "00000002", "I0000001", 2));
        break;
    }
    TermIssuer issuer(m_db->db(), Origin::Issue);
    IssueOptions o;
    o.kind = Kind(kind);
    o.ticket = ticket;
    o.observacoes = "Primeira linha\nsegunda linha";
    const IssueOutcome out = issuer.emiteTermos({"00000001"}, Mode::Issue, o, context());
    QVERIFY2(!out.stopped, qPrintable(out.message));
    QCOMPARE(out.numbers, QVector<int>{1});
    // A ticket replaces the preview. The chooser returns no printer, as after a cancelled dialog,
    // and the term is still registered in full.
    QCOMPARE(m_previews, ticket ? 0 : 1);
    // All kinds write to one history table, and misc numbers come from a separate counter, so a
    // number identifies a term only together with the letter in Tipo.
    QCOMPARE(m_db->count("historicoenvios", QString("NumeroTermo = 1 AND Matricula = '00000001' AND Tipo = '%1'")
                                                .arg(k.letter)),
             2);
    QCOMPARE(m_db->count(k.registerTable, "Tipo = 'R' AND Numero = 1 AND Matricula = '00000001'"), 1);
    // An issue from Origin::Issue drops the line break and puts nothing in its place, which joins
    // "linha" and "segunda" into one word.
    QCOMPARE(m_db->scalar(QString("SELECT Observacoes FROM %1 WHERE Numero = 1").arg(k.registerTable)).toString(),
             QString("Primeira linhasegunda linha"));
    // No kit was given, and the header must then hold NULL rather than an empty text. The count
    // above has already shown that the row exists, so a null here is the column's value.
    QVERIFY(m_db->scalar(QString("SELECT Kit FROM %1 WHERE Numero = 1").arg(k.registerTable)).isNull());
    if (Kind(kind) == Kind::Misc) {
        // Misc lines do not move to another table: they stay in saidainsumos and are marked with
        // the number and TermoI. The rows with NULL and 0 get number 1, and the one already on
        // term 55 keeps it.
        QCOMPARE(m_db->count("saidainsumos", "Matricula = '00000001' AND NumeroTermo = 1 AND TermoI = 'S'"), 2);
        QCOMPARE(m_db->count("saidainsumos", "NumeroTermo = 55"), 1);
        QCOMPARE(m_db->count("saidainsumos", "Matricula = '00000002' AND NumeroTermo IS NULL"), 1);
        QCOMPARE(test::counter(*m_db, "NumeroTermoEntIns"), 1);
        QCOMPARE(test::counter(*m_db, "NumeroResp"), 0);
    } else {
        // EPI and tool lines leave the pending table and reappear in the custody table, so both
        // sides are checked: none pending for the issued employee, two in custody.
        QCOMPARE(m_db->count(k.pendingTable, "Matricula = '00000001'"), 0);
        QCOMPARE(m_db->count(k.pendingTable, "Matricula = '00000002'"), 1);
        QCOMPARE(m_db->count(k.custodyTable, "NumeroResp = 1 AND Matricula = '00000001'"), 2);
        // The custody row carries the catalogue unit and the employee's sector.
        QCOMPARE(m_db->scalar(QString("SELECT Setor FROM %1 WHERE NumeroResp = 1 LIMIT 1").arg(k.custodyTable)).toString(),
                 QString("Montagem"));
    }
    if (Kind(kind) == Kind::Epi)
        QCOMPARE(m_db->count("historicoenvios", "NumeroTermo = 1 AND CA = 'CA-12345' AND DtVenceCA = '2027-01-31'"), 2);
}

void TestTermsCore::nothingPendingTakesNoNumber()
{
    QVERIFY(test::addPendingTool(*m_db, "00000001", "F0000001", 1, "2026-10-01"));
    TermIssuer issuer(m_db->db(), Origin::Issue);
    IssueOptions o; // EPI ticked while only tools are pending
    // The second employee has no lines planted either. Finding nothing is no failure: the run goes
    // on to the end, stopped stays false and the list of numbers is empty.
    IssueOutcome out = issuer.emiteTermos({"00000001", "99999999"}, Mode::Issue, o, context());
    QVERIFY(!out.stopped);
    QVERIFY(out.numbers.isEmpty());
    // A period holding none of the lines.
    o.kind = Kind::Tools;
    // The only line is dated 2026-10-01, outside 1 to 31 December, so even the right kind finds
    // nothing to issue.
    o.period = Period{false, QDate(2026, 12, 1), QDate(2026, 12, 31)};
    out = issuer.emiteTermos({"00000001"}, Mode::Issue, o, context());
    QVERIFY(out.numbers.isEmpty());
    // A number may be taken only once there are lines for it; otherwise every empty run would
    // leave a gap in the sequence.
    QCOMPARE(test::counter(*m_db, "NumeroResp"), 0);
    QCOMPARE(m_previews, 0);
    QCOMPARE(m_db->count("ferramentas"), 1);
}

void TestTermsCore::generalIssueNumbersEachEmployeeInTurn()
{
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 1));
    QVERIFY(test::addPendingEpi(*m_db, "00000002", "E0000002", 1));
    TermIssuer issuer(m_db->db(), Origin::Issue);
    const auto list = issuer.data().pendingEmployees(epiTerm());
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.first().nome, QString("ANA SOUZA"));
    // The run follows the order of this list, so it decides who gets which number: the first
    // employee gets 1, and 00000002, second in the list, gets 2.
    QStringList all;
    for (const auto &e : list)
        all << e.matricula;
    IssueOptions o;
    const IssueOutcome out = issuer.emiteTermos(all, Mode::General, o, context());
    QCOMPARE(out.numbers, (QVector<int>{1, 2}));
    QCOMPARE(m_db->scalar("SELECT Matricula FROM registrode_epi WHERE Numero = 2").toString(), QString("00000002"));
    // Registration removed both lines from the pending table, so the same query that fed the run
    // now returns nobody.
    QVERIFY(issuer.data().pendingEmployees(epiTerm()).isEmpty());
}

// The same tool, quantity and options go through two origins, so any difference in the rows comes
// from the origin. SingleEmployee stores a supervisor and a daily value and keeps the
// observation's line break; Issue leaves the first two empty and joins the lines. Both keep the
// quotation marks.
void TestTermsCore::singleEmployeeDifferences()
{
    QVERIFY(test::addPendingTool(*m_db, "00000001", "F0000001", 2));
    QVERIFY(test::addPendingTool(*m_db, "00000002", "F0000001", 2));
    IssueOptions o;
    o.kind = Kind::Tools;
    o.observacoes = "Obs \"com aspas\"\nsegunda";
    TermIssuer single(m_db->db(), Origin::SingleEmployee);
    QCOMPARE(single.emiteTermos({"00000001"}, Mode::Issue, o, context()).numbers, QVector<int>{1});
    TermIssuer issue(m_db->db(), Origin::Issue);
    QCOMPARE(issue.emiteTermos({"00000002"}, Mode::Issue, o, context()).numbers, QVector<int>{2});
    // The daily values stay QVariant because the test must tell a NULL from a stored 0, which a
    // double would hide.
    struct Row {
        QString setor, supervisor;
        QVariant valordia, valorHist;
        QString obs;
    };
    // Brings together the custody row, the history row and the header of one term. Each term here
    // has a single line, so the join gives one row. The Tipo conditions keep out misc history and
    // return headers that carry the same number.
    auto row = [&](int n) {
        QSqlQuery q(m_db->db());
        q.exec(QString("SELECT e.Setor, e.Supervisor, e.valordia, h.valordia, r.Observacoes FROM envioferramenta e "
                       "JOIN historicoenvios h ON h.NumeroTermo = e.NumeroResp AND h.Tipo = 'F' "
                       "JOIN registrosdevresp r ON r.Numero = e.NumeroResp AND r.Tipo = 'R' WHERE e.NumeroResp = %1")
                   .arg(n));
        q.next();
        return Row{q.value(0).toString(), q.value(1).toString(), q.value(2), q.value(3), q.value(4).toString()};
    };
    const Row a = row(1);
    QCOMPARE(a.setor, QString("CANTEIRO 9"));
    QCOMPARE(a.supervisor, QString("SUP B"));
    QCOMPARE(a.valordia.toDouble(), 1.25);
    QCOMPARE(a.valorHist.toDouble(), 1.25);
    QCOMPARE(a.obs, QString("Obs \"com aspas\"\nsegunda"));
    const Row b = row(2);
    // This comparison also proves that a row was found; without one, the two checks for empty
    // values below would pass on their own.
    QCOMPARE(b.setor, QString("Pintura"));
    QVERIFY(b.supervisor.isEmpty());
    QVERIFY(b.valordia.isNull());
    QCOMPARE(b.obs, QString("Obs \"com aspas\"segunda"));
}

// A trigger makes the history insert fail for one product code, which breaks the registration from
// inside the database. A sound line stands next to the failing one, and neither may leave a trace.
void TestTermsCore::failureMidRegistrationLeavesNothing()
{
    QVERIFY(m_db->exec("CREATE TRIGGER falha_hist BEFORE INSERT ON historicoenvios FOR EACH ROW "
                       "BEGIN IF NEW.Codigo = 'EBAD' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disco cheio'; "
                       "END IF; END"));
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 1));
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "EBAD", 1));
    TermIssuer issuer(m_db->db(), Origin::Issue);
    IssueOptions o;
    const IssueOutcome out = issuer.emiteTermos({"00000001"}, Mode::Issue, o, context());
    // The trigger goes before the outcome is checked: a failed QVERIFY returns from the function
    // at once, and the trigger would then stay on the table for later tests.
    QVERIFY(m_db->exec("DROP TRIGGER falha_hist"));
    QVERIFY(out.stopped);
    // The message opens with the kind's own registration error and also carries the text raised by
    // the database, so the user sees the cause.
    QVERIFY2(out.message.startsWith(epiTerm().registrationError), qPrintable(out.message));
    QVERIFY2(out.message.contains("disco cheio"), qPrintable(out.message));
    QCOMPARE(m_db->count("aenviarepi"), 2);
    QCOMPARE(m_db->count("envioepi"), 0);
    QCOMPARE(m_db->count("historicoenvios"), 0);
    QCOMPARE(m_db->count("registrode_epi"), 0);
    // The number is taken before the registration transaction and does not return with its
    // rollback. Number 1 stays spent, which is why the repeated issue below gets 2.
    QCOMPARE(test::counter(*m_db, "NumeroResp"), 1);
    // The next issue takes a new number and registers the lines whole.
    QVERIFY(m_db->exec("DELETE FROM aenviarepi WHERE Codigo = 'EBAD'"));
    QCOMPARE(issuer.emiteTermos({"00000001"}, Mode::Issue, o, context()).numbers, QVector<int>{2});
}

// Two threads stand for two workstations that have read the same six lines and each hold a number
// of their own. Both try to register; one must win the whole term and the other must get a
// conflict with nothing written.
void TestTermsCore::twoWorkstationsIssueTheSameLines()
{
    // Six lines share two product codes in turn, with quantities 1 to 6, so a claim that went by
    // employee and code alone could not tell them apart.
    for (int i = 0; i < 6; ++i)
        QVERIFY(test::addPendingEpi(*m_db, "00000001", i % 2 ? "E0000001" : "E0000002", i + 1));
    TermData data(m_db->db());
    // Read once before the threads start, so both work from the same picture of the table, and the
    // second to register holds lines that are already gone.
    const QVector<TermLine> lines = data.pendingLines(epiTerm(), "00000001", {}, LineOrder::Name);
    const TermEmployee emp = data.employee("00000001");
    QCOMPARE(lines.size(), 6);
    // Starts at 0, so each thread stops at acquire() after taking its number, and the two
    // registrations begin close together.
    QSemaphore go;
    RegistrationResult results[2];
    const db::Params params = m_db->params();
    auto work = [&](int i) {
        const QString name = QString("estacao%1").arg(i);
        {
            // A QSqlDatabase connection may be used only in the thread that created it, so each
            // station opens its own under its own name.
            QSqlDatabase db = db::connect(name, params);
            TermNumbering n(db);
            const TakenNumber t = n.take(epiTerm());
            go.acquire();
            // One station registers in name order, the other in reverse: the claim runs in key order.
            QVector<TermLine> mine = lines;
            // If rows were locked in the order given, the two stations would start from opposite
            // ends and could each wait for the other.
            if (i)
                std::reverse(mine.begin(), mine.end());
            results[i] = TermRegistration(db).registra(epiTerm(), t.numero, emp, mine, QString());
        }
        // Qt wants no QSqlDatabase copy in use when a named connection is removed; the inner block
        // has ended db and the objects built on it by now.
        db::disconnect(name);
    };
    std::unique_ptr<QThread> a(QThread::create(work, 0)), b(QThread::create(work, 1));
    a->start();
    b->start();
    // Gives both threads time to connect, take a number and reach the semaphore before the two
    // permits are released together.
    QTest::qWait(100);
    go.release(2);
    // The threads write their results without a lock, each into its own slot, so both must have
    // ended before the results are read.
    QVERIFY(a->wait(60000) && b->wait(60000));
    // The sum must be exactly 1: 0 would mean that the stations blocked each other, 2 that the
    // same lines went onto two terms.
    QCOMPARE(int(results[0].ok) + int(results[1].ok), 1);
    const RegistrationResult &lost = results[0].ok ? results[1] : results[0];
    QVERIFY(lost.conflict);
    QVERIFY(lost.message.startsWith(epiTerm().registrationError));
    // Every line on exactly one term, one header, nothing pending.
    QCOMPARE(m_db->count("aenviarepi"), 0);
    QCOMPARE(m_db->count("envioepi"), 6);
    QCOMPARE(m_db->scalar("SELECT COUNT(DISTINCT NumeroResp) FROM envioepi").toInt(), 1);
    QCOMPARE(m_db->count("historicoenvios"), 6);
    QCOMPARE(m_db->count("registrode_epi"), 1);
    // Both stations took a number before registering, so the counter reads 2 although only one
    // header exists.
    QCOMPARE(test::counter(*m_db, "NumeroResp"), 2);
}

// A consultation shows the pending lines as a document without taking a number or registering
// anything. consulta() returns an empty string when it has shown the document, and otherwise the
// message for the user.
void TestTermsCore::consultationChangesNothing()
{
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 1));
    QVERIFY(test::addPendingMisc(*m_db, "00000001", "I0000001", 1));
    TermIssuer issuer(m_db->db(), Origin::Issue);
    IssueOptions o;
    QCOMPARE(issuer.consulta("00000001", o, context()), QString());
    QCOMPARE(m_previews, 1);
    if (test::havePdfTools()) {
        const QString text = test::pdfText(m_lastPdf);
        QVERIFY(text.contains("CONSULTA"));
        // The document carries the word CONSULTA where a term would show its number, so it cannot
        // pass for an issued one.
        QVERIFY(!text.contains("Nº 1"));
    }
    o.kind = Kind::Misc;
    QCOMPARE(issuer.consulta("00000001", o, context()), QString());
    // No tool was planted, so this call returns the message instead of a document.
    o.kind = Kind::Tools;
    QCOMPARE(issuer.consulta("00000001", o, context()), QString("Nenhum envio para a matrícula"));
    QCOMPARE(test::counter(*m_db, "NumeroResp"), 0);
    QCOMPARE(test::counter(*m_db, "NumeroTermoEntIns"), 0);
    QCOMPARE(m_db->count("aenviarepi"), 1);
    QCOMPARE(m_db->count("saidainsumos", "NumeroTermo IS NULL"), 1);
    QCOMPARE(m_db->count("historicoenvios") + m_db->count("registrode_epi") + m_db->count("reginsumos"), 0);
}

// Each row names an origin, a kind and a form, then the texts that must and must not appear in the
// PDF. The number opening a row name follows the origin: 67 for Issue, 154 for SingleEmployee and
// 61 for Reprint.
void TestTermsCore::layoutsReadBackFromPdf_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("portugal");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("value");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const int I = int(Origin::Issue), S = int(Origin::SingleEmployee), R = int(Origin::Reprint);
    const int E = int(Kind::Epi), F = int(Kind::Tools), M = int(Kind::Misc);
    const int main = int(Form::Main), sig = int(Form::Signature), syn = int(Form::Synthetic);
    QTest::newRow("67 TermoEPI") << I << E << main << false << false << true
                                 << QStringList{"Nº 1", "TITULO 67 EPI", "COD-67E", "CPF nº", "Valor:", "131.25",
                                                "LUVA DE RASPA", "OBRA PORTO NORTE", "Declaro receber os EPIs",
                                                "Assinatura resp. entrega", "Nº DA CAIXA OU BOLSA: CX-9", "KIT:"}
                                 << QStringList{"NIF:", "CONSULTA"};
    // Hiding a field must remove its content as well as its caption, so "CARLOS CHEFE" and "DORA"
    // are looked for beside "Encarregado:" and "Supervisor:". With portugal set, "NIF:" takes the
    // place of the Brazilian captions.
    QTest::newRow("67 TermoEPI Portugal, fields hidden, no value")
        << I << E << main << true << true << false << QStringList{"NIF:", "Local:"}
        << QStringList{"CNPJ:", "Bairro:", "CPF nº", "111.222.333-44", "Encarregado:", "CARLOS CHEFE",
                       "Supervisor:", "DORA", "Gerência:", "Dt Admis.:", "Valor:"};
    // The synthetic form does not follow the portugal flag, and it prints no "Valor:" even though
    // the value is asked for.
    QTest::newRow("67 SinteticoEPI keeps Brazilian captions") << I << E << syn << true << false << true
                                                             << QStringList{"CNPJ:", "CPF nº", "TITULO 67 EPI"}
                                                             << QStringList{"Valor:"};
    // The search is case-sensitive, so "DT Admis.:" and "Dt Admis.:" are different captions and
    // only the first belongs to this form. No isorelato row exists for tools, so the title is the
    // built-in one.
    QTest::newRow("67 TermoFerramentaA with components")
        << I << F << sig << false << false << true
        << QStringList{"Assinatura", "ITENS VINCULADOS", "MALETA PLASTICA", "Recibo:", "Valor:",
                       "TERMO DE RESPONSABILIDADE - FERRAMENTA", "DT Admis.:"}
        << QStringList{"Dt Admis.:"};
    QTest::newRow("67 Relato") << I << M << main << false << false << false
                               << QStringList{"RELAÇÃO DE ENTREGAS - ITENS DIVERSOS", "DIVERSOS", "CANETA",
                                              "Termo de entrega", "MATRÍCULA"}
                               << QStringList{"Valor:"};
    // The single-employee document takes its title from the row stored under 67, the same one the
    // issue uses.
    QTest::newRow("154 TermoEPI") << S << E << main << false << false << false
                                  << QStringList{"Referência", "TITULO 67 EPI", "Linha dois do texto EPI"}
                                  << QStringList{"Local armaz.:"};
    // The reprint reads the row stored under 61, so the title of 67 must not appear although both
    // rows are in the table.
    QTest::newRow("61 TermoEPI") << R << E << main << false << false << true
                                 << QStringList{"Nº 1", "TITULO 61 EPI", "Dt Admissão:", "Recibo nº", "Valor:"}
                                 << QStringList{"TITULO 67 EPI", "CONSULTA"};
    QTest::newRow("61 SinteseInsumos") << R << M << syn << false << false << false
                                       << QStringList{"DT ENTRAGA", "Motivo"} << QStringList{"DT ENTREGA"};
}

// Fills the document input by hand and sends it straight to the output, past the issuer. Nothing
// is numbered or registered, which is why numero is simply set to 1.
void TestTermsCore::layoutsReadBackFromPdf()
{
    if (!test::havePdfTools())
        QSKIP("pdftotext missing");
    QFETCH(int, origin);
    QFETCH(int, kind);
    QFETCH(int, form);
    QFETCH(bool, portugal);
    QFETCH(bool, hide);
    QFETCH(bool, value);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QVERIFY(m_db->exec("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) VALUES "
                       "(67, 'TermoEPI', 'COD-67E', 'TITULO 67 EPI', 3), (61, 'TermoEPI', 'COD-61E', 'TITULO 61 EPI', 1)"));
    TermData data(m_db->db());
    const TermKind &k = termKind(Kind(kind));
    // Two EPI lines valued 12.5 x 2 and 12.5 x 10.5 = 131.25; a numbered tool with its component.
    if (Kind(kind) == Kind::Epi) {
        QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 2));
        QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 10.5));
    } else if (Kind(kind) == Kind::Tools) {
        QVERIFY(test::addPendingTool(*m_db, "00000001", "F0000002", 1, "2026-12-02", "FUR-01"));
    } else {
        QVERIFY(test::addPendingMisc(*m_db, "00000001", "I0000001", 3));
        QVERIFY(m_db->exec("UPDATE saidainsumos SET Contrato = 'ZZ'")); // unknown contract: DIVERSOS
    }
    DocumentInput in;
    in.origin = Origin(origin);
    in.kind = Kind(kind);
    in.form = Form(form);
    in.numero = 1;
    in.employee = data.employee("00000001");
    in.company = data.company(in.employee.empresa, "ACME Obras");
    in.lines = data.pendingLines(k, "00000001", {}, LineOrder::Code);
    // The components are looked up from the lines just loaded, so this has to follow the
    // assignment of in.lines.
    in.components = data.components(k, in.lines, ComponentRule::ByPatitem);
    in.contrato = data.pendingContract(k, "00000001");
    in.caixa = "CX-9";
    in.kit = "KIT SOLDA";
    in.portugal = portugal;
    if (hide)
        in.hidden = HiddenFields{true, true, true, true, true};
    TermOutputState out(m_db->db(), Origin(origin));
    QVERIFY(out.output(in, false, value, nullptr));
    QCOMPARE(m_previews, 1);
    const QString text = test::pdfText(m_lastPdf);
    // The message includes the whole extracted text, so a failing row can be understood without
    // opening the PDF.
    for (const QString &p : present)
        QVERIFY2(text.contains(p), qPrintable(QString("'%1' missing in:\n%2").arg(p, text)));
    for (const QString &a : absent)
        QVERIFY2(!text.contains(a), qPrintable(QString("'%1' present in:\n%2").arg(a, text)));
}

// Title and code are loaded from isorelato by a preview and then kept by the issuer; a direct
// print uses whatever was loaded last. One issuer therefore has to serve all the steps: direct
// gives the built-in title, a preview loads "COD-67E", and the next direct print shows it.
void TestTermsCore::directPrintKeepsLastPreviewHeader()
{
    if (!test::havePdfTools())
        QSKIP("pdftotext missing");
    QVERIFY(m_db->exec("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) VALUES "
                       "(67, 'TermoEPI', 'COD-67E', 'TITULO 67 EPI', 3)"));
    TermIssuer issuer(m_db->db(), Origin::Issue);
    IssueOptions o;
    o.direct = true;
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 1));
    QCOMPARE(issuer.emiteTermos({"00000001"}, Mode::Issue, o, context()).numbers, QVector<int>{1});
    QString text = test::pdfText(m_lastPdf);
    QVERIFY(text.contains("TERMO DE RESPONSABILIDADE - EPI")); // never previewed: built-in title
    QVERIFY(!text.contains("COD-67E"));
    o.direct = false;
    // The issue before this one consumed its line, so each further issue needs a new pending line.
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 1));
    QCOMPARE(issuer.emiteTermos({"00000001"}, Mode::Issue, o, context()).numbers, QVector<int>{2});
    QVERIFY(test::pdfText(m_lastPdf).contains("COD-67E"));
    o.direct = true;
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 1));
    QCOMPARE(issuer.emiteTermos({"00000001"}, Mode::Issue, o, context()).numbers, QVector<int>{3});
    text = test::pdfText(m_lastPdf);
    QVERIFY(m_lastPdf.contains("direct"));
    QVERIFY(text.contains("TITULO 67 EPI") && text.contains("COD-67E"));
    // A consultation after a direct issue keeps the printer.
    QVERIFY(test::addPendingEpi(*m_db, "00000001", "E0000001", 1));
    o.direct = false;
    QCOMPARE(issuer.consulta("00000001", o, context()), QString());
    // The file name tells which hook ran: "direct" comes from the printer factory, "preview" from
    // the preview handler.
    QVERIFY(m_lastPdf.contains("direct"));
}

void TestTermsCore::reprintTakesNoNumberAndStoresObservation()
{
    QVERIFY(test::addPendingTool(*m_db, "00000001", "F0000001", 1));
    TermIssuer issuer(m_db->db(), Origin::Issue);
    IssueOptions o;
    o.kind = Kind::Tools;
    QCOMPARE(issuer.emiteTermos({"00000001"}, Mode::Issue, o, context()).numbers, QVector<int>{1});
    // A return term of the same number with its own kit must not lend it.
    QVERIFY(m_db->exec("INSERT INTO registrosdevresp (Tipo, Numero, Matricula, Kit) VALUES ('D', 1, '00000001', 'KIT DEV')"));
    TermReprint reprint(m_db->db());
    const auto terms = reprint.listaTermos(toolTerm(), "00000001");
    // The return header just added sits in the same table with the same number and employee, yet
    // only the "R" term is listed.
    QCOMPARE(terms.size(), 1);
    ReprintOptions r;
    r.kind = Kind::Tools;
    r.numero = 1;
    r.matricula = "00000001";
    // Quotation marks, a semicolon, an apostrophe, an accent and a line break must all reach the
    // table unchanged. Unlike the issue run, the reprint keeps the line break.
    r.observacoes = "Devolver até \"sexta\"; O'Brien\nsegunda linha";
    QVERIFY(reprint.imprime(r, context()));
    QCOMPARE(reprint.kitTermo(), QString());
    QCOMPARE(reprint.contratoTermo(), QString("OBRA PORTO NORTE"));
    QCOMPARE(m_db->scalar("SELECT Observacoes FROM registrosdevresp WHERE Tipo = 'R' AND Numero = 1").toString(),
             r.observacoes);
    // The counter and the history stay as the issue left them: a reprint uses the term's old
    // number and adds no movement.
    QCOMPARE(test::counter(*m_db, "NumeroResp"), 1);
    QCOMPARE(m_db->count("historicoenvios"), 1);
    if (test::havePdfTools()) {
        const QString text = test::pdfText(m_lastPdf);
        QVERIFY(text.contains("Nº 1") && text.contains("MARTELO"));
        QVERIFY(!text.contains("KIT DEV"));
    }
    // The "R" row's kit prints; an empty observation leaves the stored one.
    QVERIFY(m_db->exec("UPDATE registrosdevresp SET Kit = 'KIT MONTAGEM' WHERE Tipo = 'R'"));
    r.observacoes.clear();
    QVERIFY(reprint.imprime(r, context()));
    QCOMPARE(reprint.kitTermo(), QString("KIT MONTAGEM"));
    QCOMPARE(m_db->scalar("SELECT Observacoes FROM registrosdevresp WHERE Tipo = 'R'").toString(),
             QString("Devolver até \"sexta\"; O'Brien\nsegunda linha"));
    // Another employee's number prints no lines and stores nothing there.
    r.matricula = "00000002";
    r.observacoes = "x";
    QVERIFY(reprint.imprime(r, context()));
    QCOMPARE(m_db->count("registrosdevresp", "Observacoes = 'x'"), 0);
}

// monta() gives each "R" header the date of its term's history and returns how many headers it
// changed. EPI 5 moves to 2026-03-05, the later of its two history dates, and tool term 7 gets
// 2026-02-01 in place of NULL. EPI 6 already matches, so the result is 2. Return headers and misc
// headers keep their dates.
void TestTermsCore::montaAlignsDatesOnce()
{
    QVERIFY(m_db->exec("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('R', 5, '2026-01-01', "
                       "'00000001'), ('R', 6, '2026-03-05', '00000001'), ('D', 5, '2020-01-01', '00000001')"));
    QVERIFY(m_db->exec("INSERT INTO registrosdevresp (Tipo, Numero, Data, Matricula) VALUES ('R', 7, NULL, '00000001')"));
    QVERIFY(m_db->exec("INSERT INTO reginsumos (Tipo, Numero, Data, Matricula) VALUES ('R', 5, '2000-01-01', '00000001')"));
    // The misc row also has number 5 and is dated later than both EPI rows. If the history were
    // matched by number alone, EPI header 5 would end up with 2026-04-01.
    QVERIFY(m_db->exec("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, NumeroTermo) VALUES "
                       "('00000001', 'E0000001', 'E', '2026-03-01', 5), ('00000001', 'E0000002', 'E', '2026-03-05', 5), "
                       "('00000001', 'E0000001', 'E', '2026-03-05', 6), ('00000001', 'F0000001', 'F', '2026-02-01', 7), "
                       "('00000001', 'I0000001', 'I', '2026-04-01', 5)"));
    TermReprint reprint(m_db->db());
    QCOMPARE(reprint.monta("00000001"), 2);
    QCOMPARE(m_db->scalar("SELECT Data FROM registrode_epi WHERE Tipo = 'R' AND Numero = 5").toDate(), QDate(2026, 3, 5));
    QCOMPARE(m_db->scalar("SELECT Data FROM registrode_epi WHERE Tipo = 'D'").toDate(), QDate(2020, 1, 1));
    QCOMPARE(m_db->scalar("SELECT Data FROM registrosdevresp WHERE Numero = 7").toDate(), QDate(2026, 2, 1));
    QCOMPARE(m_db->scalar("SELECT Data FROM reginsumos").toDate(), QDate(2000, 1, 1));
    QCOMPARE(reprint.monta("00000001"), 0); // the second opening writes nothing
}

// The class with Q_OBJECT lives in this .cpp, so its generated .moc has to be included here;
// without it the meta-object that lists the test slots would be missing at link time.
QTEST_MAIN(TestTermsCore)
#include "tst_termscore.moc"
