// Return terms against the real database: numbering before printing, the recording of
// exactly the printed rows in one transaction (rows added or reversed meanwhile, a
// failing voucher, two workstations), the consumed mark, the consultation, the A4
// documents read back from PDF and the tickets.
#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "terms/core/TermNumbering.h"
#include "terms/returnterms/core/ReturnTermIssue.h"
#include "tests/terms/TermFixture.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

namespace {

// One row to be returned, as the tests describe it. The constructor covers what they vary most,
// and the rest is set on the object afterwards. The default date and time matter: the voucher,
// consumed-mark and ticket checks expect 10/12/2026 14:20. With vale left at 0 a row yields no
// voucher.
struct Pending {
    Pending(QString m, QString c, double q = 1, double v = 0, double vv = 0)
        : matricula(std::move(m)), codigo(std::move(c)), quantidade(q), vale(v), valorVale(vv)
    {
    }
    QString matricula, codigo;
    double quantidade = 1;
    double vale = 0, valorVale = 0;
    QString local = QStringLiteral("Almoxarifado Central");
    QString data = QStringLiteral("2026-12-10");
    QString hora = QStringLiteral("14:20:00");
    QString patrimonio;
    QString contrato = QStringLiteral("C1");
};

// A pending-return row of the kind; returns its key.
qint64 addReturn(test::TestDatabase &db, Kind kind, const Pending &p)
{
    // The kind supplies the table and column names, so one statement serves all three tables. The
    // same quantity is bound to both Quantidade and the kind's own quantity column, and only EPI
    // rows get a CA. The multi-argument arg() replaces all markers in one pass, so a % inside an
    // argument is not expanded again.
    const ReturnTermKind &k = returnTermKind(kind);
    const bool misc = kind == Kind::Misc;
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("INSERT INTO %1 (Matricula, %2, Quantidade, %3, Vale, ValorVale, Data, Hora, Motivo, "
                             "Recibo, ReciboD, Local, Patrimonio, Contrato, NumeroResp, DataEntrega, HoraEntrega, "
                             "MotivoEntrega, PResponsa, ultimovalor, valordia, numdia, totaldia%4) VALUES (:m, :c, :q, "
                             ":q, :v, :vv, :d, :h, 'Fim de obra', 'R-1', 'D-9', :l, :p, :k, 7, '2026-12-01', "
                             "'08:00:00', 'Admissão', 'ALMOX1', 12.5, 0.5, 10, 5%5)")
                  .arg(k.ret->pendingTable, k.ret->pendingCode, k.ret->pendingQuantity,
                       kind == Kind::Epi ? QStringLiteral(", CA") : QString(),
                       kind == Kind::Epi ? QStringLiteral(", 'CA-555'") : QString()));
    q.bindValue(":m", p.matricula);
    q.bindValue(":c", p.codigo);
    q.bindValue(":q", p.quantidade);
    q.bindValue(":v", p.vale);
    q.bindValue(":vv", p.valorVale);
    q.bindValue(":d", p.data);
    q.bindValue(":h", p.hora);
    q.bindValue(":l", p.local);
    // An empty asset number goes in as SQL NULL, through a typed null variant, and not as an empty
    // string.
    q.bindValue(":p", p.patrimonio.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(p.patrimonio));
    q.bindValue(":k", p.contrato);
    // A failed insert logs the database error and returns 0. Callers wrap the call in QVERIFY, so
    // 0 fails the test at the place where the row was needed.
    if (!q.exec()) {
        qWarning() << q.lastError().text();
        return 0;
    }
    Q_UNUSED(misc);
    // LAST_INSERT_ID() is kept per connection, so inserts made by another workstation cannot
    // change this answer.
    return db.scalar("SELECT LAST_INSERT_ID()").toLongLong();
}

// An item code of the right kind, present in the seeded store. Anything that is neither EPI nor
// Tools falls through to the Misc code.
QString codeOf(Kind k)
{
    return k == Kind::Epi ? QStringLiteral("E0000001") : k == Kind::Tools ? QStringLiteral("F0000001")
                                                                          : QStringLiteral("I0000001");
}

// Runs an external tool and returns its standard output only. A tool that cannot start gives an
// empty string, and after 30 seconds whatever has arrived is returned, so callers must check the
// text itself.
QString run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// All tests share one database, seeded once in initTestCase and emptied of terms by init before
// each test and each data row. Printing is redirected to PDF files or to a cancelled ticket
// printer, and m_previews and m_lastPdf tell a test what came out. Each test adds its pending
// rows, runs the issuer and then checks the tables.
class TestReturnTerms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void termRecordsWhatWasPrinted_data();
    void termRecordsWhatWasPrinted();
    void numbersBeforeLookingAtRows();
    void rowsChangedBetweenPrintAndRecord_data();
    void rowsChangedBetweenPrintAndRecord();
    void failingVoucherRollsTheTermBack();
    void existingHeaderIsRefusedBeforePrinting();
    void twoWorkstationsIssueOneEmployee();
    void consultationChangesNothing();
    void documentsReadBackFromPdf_data();
    void documentsReadBackFromPdf();
    void ticketLines_data();
    void ticketLines();
    void pendingListsAreGroupedPerEmployee();

private:
    IssueContext context() const
    {
        IssueContext c;
        c.mainCompany = QStringLiteral("ACME Obras");
        c.logoAltura = 100;
        c.logoLargura = 200;
        return c;
    }
    ReturnIssueOptions options(Kind k) const
    {
        ReturnIssueOptions o;
        o.kind = k;
        o.title = returnTermKind(k).builtInTitle;
        return o;
    }
    // Builds the file name from test function, data tag and name, for example
    // documentsReadBackFromPdf_EPI_papel_150preview1.pdf. Files go to the temporary directory,
    // which disappears with the test object, unless TERMS_PDF_DIR names a directory to keep them
    // in.
    QString pdfPath(const QString &name) const
    {
        const QString keep = qEnvironmentVariable("TERMS_PDF_DIR");
        return (keep.isEmpty() ? m_dir.path() : keep) + "/" + QString(QTest::currentTestFunction()) + "_"
               + QString(QTest::currentDataTag()).replace(' ', '_') + name + ".pdf";
    }
    // Owned here: created in initTestCase and deleted in cleanupTestCase.
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_dir;
    // Counts every output attempt, whether preview, direct print or ticket printer choice, so 0
    // means that nothing reached the printing stage.
    int m_previews = 0;
    QString m_lastPdf;
    QStringList m_ticket;
    // Issue day is fixed at 19/12/2026, nine days after the default return date, so a check can
    // tell a column filled from the clock from one filled from the returned row.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(9, 40, 5))};
};

void TestReturnTerms::initTestCase()
{
    m_db = new test::TestDatabase;
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    // These wordings are looked for in the printed documents. TermoERoubo is the one expected when
    // the EPI term is issued with type 2.
    QVERIFY(m_db->exec("UPDATE empresa SET TermoEPIR = 'Devolvi os EPIs acima.', TermoERoubo = 'Os EPIs foram roubados.', "
                       "TermoFERR = 'Devolvi as ferramentas acima.', TermoDevInsumo = 'Devolvi os itens diversos.'"));
    // Two parts of tool F0000002, tied to asset FUR-01. Only the drill bit has MostraTermo 'S', so
    // the Portugal document must show BROCA 10MM and must not show CHAVE MANDRIL.
    QVERIFY(m_db->exec("INSERT INTO composicaoferr (Contador, Codigo, Item, Patrimonio, MostraTermo, Quantidade, coditem, "
                       "patitem) VALUES (2, 'F0000002', 'BROCA 10MM', 'BR-1', 'S', 2, 'F0000008', 'FUR-01'), "
                       "(3, 'F0000002', 'CHAVE MANDRIL', 'CH-1', 'N', 1, 'F0000007', 'FUR-01')"));
    Clock::install(&m_clock);
    // Saves the prepared report instead of opening a window, so the tests run unattended. The
    // counter goes up before the path is built, which gives each preview within a test its own
    // file.
    report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
        ++m_previews;
        m_lastPdf = pdfPath(QStringLiteral("preview%1").arg(m_previews));
        report::savePdf(r, m_lastPdf);
    });
    // Direct printing also ends in a PDF file. It shares the counter with the previews, so the two
    // never use the same number within a test.
    setDirectPrinterFactory([this] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        m_lastPdf = pdfPath(QStringLiteral("direct%1").arg(++m_previews));
        p->setOutputFileName(m_lastPdf);
        return p;
    });
    // A null printer stands for a cancelled choice. The attempt is still counted.
    setTicketPrinterChooser([this](QWidget *) {
        ++m_previews;
        return std::unique_ptr<QPrinter>(); // cancelled
    });
}

void TestReturnTerms::cleanupTestCase()
{
    // The handlers and the clock point into this object, so they are taken out before it goes
    // away.
    report::setPreviewHandler({});
    setDirectPrinterFactory({});
    setTicketPrinterChooser({});
    Clock::install(nullptr);
    delete m_db;
}

void TestReturnTerms::init()
{
    // Cleaning happens before a test and not after it, so a test that stopped halfway cannot
    // disturb the next one, and the last test's rows stay in place for inspection.
    for (const char *t : {"devolveepi", "devolucao", "devolveinsumos", "histepi", "histdev", "vales", "consumidos",
                          "registrode_epi", "registrosdevresp", "reginsumos", "isorelato"})
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(t)));
    // failingVoucherRollsTheTermBack leaves this trigger behind. If it stayed, every later insert
    // into vales would fail.
    QVERIFY(m_db->exec("DROP TRIGGER IF EXISTS vales_falha"));
    // With both counters at 0, the first term of each test is number 1. EPI and tools draw on
    // NumeroDevol, Misc on NumeroTermoDevIns.
    QVERIFY(m_db->exec("UPDATE numeros SET NumeroDevol = 0, NumeroTermoDevIns = 0"));
    // documentsReadBackFromPdf sets Papel to 150, so the usual value is put back here.
    QVERIFY(m_db->exec("UPDATE empresa SET Papel = 250, Pais = 'Brasil'"));
    m_previews = 0;
    m_lastPdf.clear();
}

void TestReturnTerms::termRecordsWhatWasPrinted_data()
{
    QTest::addColumn<int>("kindValue");
    QTest::newRow("EPI") << int(Kind::Epi);
    QTest::newRow("ferramenta") << int(Kind::Tools);
    QTest::newRow("diversos") << int(Kind::Misc);
}

void TestReturnTerms::termRecordsWhatWasPrinted()
{
    QFETCH(int, kindValue);
    const Kind kind = Kind(kindValue);
    const ReturnTermKind &k = returnTermKind(kind);
    const QString code = codeOf(kind);
    const QString letter = k.letter();
    // Three rows for the printed employee, with quantities 2 + 1 + 3 = 6, the sum expected in the
    // history. Only the second carries a voucher. The fourth row, of another employee, must stay
    // pending.
    Pending a{"00000001", code, 2};
    Pending b{"00000001", code, 1, 1, 25.5};
    Pending c{"00000001", code, 3};
    // This row agrees with the first consumidos row below in code, employee, quantity 3, date and
    // time, though its Local is different. That consumed row must end up carrying the new term
    // number.
    c.local = QStringLiteral("Consumível");
    Pending other{"00000002", code, 4};
    QVERIFY(addReturn(*m_db, kind, a) && addReturn(*m_db, kind, b) && addReturn(*m_db, kind, c)
            && addReturn(*m_db, kind, other));
    // The return's own consumed row, and an earlier term's row of the same item.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO consumidos (Codigo, Matricula, Quantidade, DataBaixa, Tipo, Hora, "
                                      "numerotermo, numerodevol, Local) VALUES ('%1', '00000001', 3, '2026-12-10', '%2', "
                                      "'14:20:00', 7, NULL, 'Almoxarifado Central'), ('%1', '00000001', 3, '2026-11-01', "
                                      "'%2', '10:00:00', 7, 55, 'Almoxarifado Central')")
                           .arg(code, letter)));
    const ReturnIssueOutcome out = ReturnTermIssuer(m_db->db()).registraTermos({"00000001"}, options(kind), context());
    QVERIFY2(!out.stopped && out.failures.isEmpty(), qPrintable(out.message + out.failures.join('\n')));
    QCOMPARE(out.numbers, QVector<int>{1});
    QCOMPARE(m_previews, 1);
    QCOMPARE(test::counter(*m_db, TermNumbering::counterOf(*k.term, TermType::Return)), 1);
    // Misc rows stay in devolveinsumos and are only marked with the term number, while EPI and
    // tool rows move from the pending table to a history table. For Misc the day count is worked
    // out again on recording: addReturn stored 10, and 9 is expected.
    if (kind == Kind::Misc) {
        QCOMPARE(m_db->count("devolveinsumos", "Matricula = '00000001' AND NumeroTermo = 1"), 3);
        // The other employee's row was not printed, so it keeps its NULL and is still pending.
        QCOMPARE(m_db->count("devolveinsumos", "NumeroTermo IS NULL"), 1);
        // days from delivery (01/12) to return (10/12), the item's daily value 0 here
        QCOMPARE(m_db->scalar("SELECT MIN(numdia) FROM devolveinsumos WHERE NumeroTermo = 1").toInt(), 9);
    } else {
        QCOMPARE(m_db->count(k.ret->pendingTable), 1); // the other employee's row
        QCOMPARE(m_db->count(k.ret->historyTable, "NumeroDevol = 1 AND Matricula = '00000001'"), 3);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT SUM(%1) FROM %2").arg(k.ret->historyQuantity, k.ret->historyTable))
                     .toDouble(),
                 6.0);
        // The delivery details travel with the row into the history: responsibility term 7,
        // receipt D-9 and the delivery date, just as addReturn stored them.
        QCOMPARE(m_db->count(k.ret->historyTable, "NumeroResp = 7 AND ReciboD = 'D-9' AND DataEntrega = '2026-12-01'"), 3);
    }
    QCOMPARE(m_db->count("vales"), 1);
    // The voucher takes its date and its due date from the return, 10/12, and not from the clock,
    // which stands at 19/12.
    QCOMPARE(m_db->count("vales", QStringLiteral("NumeroDevol = 1 AND TipoVV = 'Vale' AND Tipo = '%1' AND Data = "
                                                 "'2026-12-10' AND DtVencto = '2026-12-10' AND Vale = 1 AND ValorVale = 25.5 "
                                                 "AND NParcela = 0 AND Item = '%2'")
                                      .arg(letter, code)),
             1);
    // Just the row of this return takes number 1. The November row already belongs to term 55 and
    // must keep that number.
    QCOMPARE(m_db->count("consumidos", "numerodevol = 1 AND DataBaixa = '2026-12-10'"), 1);
    QCOMPARE(m_db->count("consumidos", "numerodevol = 55"), 1);
    // The register row is the term's header and is dated by the clock, unlike the voucher.
    QCOMPARE(m_db->count(k.ret->registerTable, "Tipo = 'D' AND Numero = 1 AND Matricula = '00000001' AND Data = '2026-12-19'"),
             1);
}

// A number is drawn before the pending rows are read. The test follows NumeroDevol step by step: 1
// for EPI, 2 for the tool, 3 spent on an employee with nothing pending, none for an unknown one,
// then 4 and 5.
void TestReturnTerms::numbersBeforeLookingAtRows()
{
    QVERIFY(addReturn(*m_db, Kind::Epi, {"00000001", "E0000001", 1}));
    QVERIFY(addReturn(*m_db, Kind::Tools, {"00000001", "F0000001", 1}));
    ReturnTermIssuer issuer(m_db->db());
    // EPI then tool: one sequence.
    QCOMPARE(issuer.registraTermos({"00000001"}, options(Kind::Epi), context()).numbers, QVector<int>{1});
    QCOMPARE(issuer.registraTermos({"00000001"}, options(Kind::Tools), context()).numbers, QVector<int>{2});
    // Nothing pending: the number is spent, nothing prints or is written.
    m_previews = 0;
    // The outcome keeps two lists: taken holds the numbers drawn, numbers holds the terms that
    // were really issued. Here number 3 is in the first and not in the second.
    const ReturnIssueOutcome none = issuer.registraTermos({"00000002"}, options(Kind::Epi), context());
    QVERIFY(none.numbers.isEmpty());
    QCOMPARE(none.taken, QVector<int>{3});
    QCOMPARE(m_previews, 0);
    // The single row is the first EPI term. The tool term has its header in another register
    // table, and the empty attempt wrote none.
    QCOMPARE(m_db->count("registrode_epi"), 1);
    // An unknown employee takes no number.
    QVERIFY(issuer.registraTermos({"99999999"}, options(Kind::Epi), context()).taken.isEmpty());
    QCOMPARE(test::counter(*m_db, "NumeroDevol"), 3);
    // Misc with nothing pending: an empty term prints and its register row is written.
    const ReturnIssueOutcome misc = issuer.registraTermos({"00000002"}, options(Kind::Misc), context());
    // Misc has a sequence of its own, so this is number 1 although NumeroDevol already stands at
    // 3.
    QCOMPARE(misc.numbers, QVector<int>{1});
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_db->count("reginsumos", "Tipo = 'D' AND Numero = 1"), 1);
    // "Todos": consecutive numbers in list order.
    QVERIFY(addReturn(*m_db, Kind::Epi, {"00000001", "E0000001", 1}));
    QVERIFY(addReturn(*m_db, Kind::Epi, {"00000002", "E0000002", 1}));
    // Employee 00000002 is passed first and so gets number 4, which the history check below
    // confirms. The order of the list decides, not the order of registration numbers.
    QCOMPARE(issuer.registraTermos({"00000002", "00000001"}, options(Kind::Epi), context()).numbers,
             (QVector<int>{4, 5}));
    QCOMPARE(m_db->count("histepi", "NumeroDevol = 4 AND Matricula = '00000002'"), 1);
}

void TestReturnTerms::rowsChangedBetweenPrintAndRecord_data()
{
    QTest::addColumn<bool>("reversed");
    QTest::newRow("row added") << false;
    QTest::newRow("row reversed") << true;
}

void TestReturnTerms::rowsChangedBetweenPrintAndRecord()
{
    QFETCH(bool, reversed);
    // This row carries a voucher, so when it is reversed the zero counts below also show that no
    // voucher survived the rollback.
    const qint64 first = addReturn(*m_db, Kind::Epi, {"00000001", "E0000001", 1, 1, 10});
    QVERIFY(first && addReturn(*m_db, Kind::Epi, {"00000001", "E0000002", 2}));
    ReturnTermIssuer issuer(m_db->db());
    qint64 added = 0;
    // The callback runs after printing and before recording, the gap in which the table can change
    // under a printed term. A QVERIFY that fails in here leaves only the callback, though the test
    // is still marked as failed.
    issuer.setBeforeRecord([&](int) {
        // Another workstation, while the preview was open.
        if (reversed)
            QVERIFY(m_db->exec(QStringLiteral("DELETE FROM devolveepi WHERE Contador = %1").arg(first)));
        else
            added = addReturn(*m_db, Kind::Epi, {"00000001", "E0000002", 5});
    });
    const ReturnIssueOutcome out = issuer.registraTermos({"00000001"}, options(Kind::Epi), context());
    QVERIFY(!out.stopped);
    if (reversed) {
        // The term no longer matches its paper: rolled back, number spent.
        QVERIFY(out.numbers.isEmpty());
        // A mismatch counts as a failure of this one term and names its number. It does not set
        // stopped, so a run over several employees could go on.
        QCOMPARE(out.failures.size(), 1);
        QVERIFY(out.failures.first().contains("nº 1"));
        QCOMPARE(m_db->count("devolveepi"), 1);
        QCOMPARE(m_db->count("histepi") + m_db->count("vales") + m_db->count("registrode_epi"), 0);
    } else {
        QCOMPARE(out.numbers, QVector<int>{1});
        // Two printed rows are recorded. The row of quantity 5 came after printing, so it must not
        // slip into a term whose paper does not show it.
        QCOMPARE(m_db->count("histepi", "NumeroDevol = 1"), 2);
        QCOMPARE(m_db->count("devolveepi"), 1); // the unprinted row waits for the next term
        QCOMPARE(m_db->scalar("SELECT Contador FROM devolveepi").toLongLong(), added);
    }
    // The counter is 1 in both cases: the rollback undoes the term's rows but does not give the
    // number back.
    QCOMPARE(test::counter(*m_db, "NumeroDevol"), 1);
}

void TestReturnTerms::failingVoucherRollsTheTermBack()
{
    // The first term has one row without a voucher and one with. Only the second can set off the
    // trigger, yet both must remain pending. Employee 00000002 has no voucher and is not affected.
    QVERIFY(addReturn(*m_db, Kind::Tools, {"00000001", "F0000001", 1}));
    QVERIFY(addReturn(*m_db, Kind::Tools, {"00000001", "F0000002", 1, 1, 30}));
    QVERIFY(addReturn(*m_db, Kind::Tools, {"00000002", "F0000002", 1}));
    // SQLSTATE 45000 is the general state for errors raised by user code. The message text has to
    // reach the failure list, where the test looks for it.
    QVERIFY(m_db->exec("CREATE TRIGGER vales_falha BEFORE INSERT ON vales FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vale recusado'"));
    // "Todos" goes on after the failed term.
    const ReturnIssueOutcome out =
        ReturnTermIssuer(m_db->db()).registraTermos({"00000001", "00000002"}, options(Kind::Tools), context());
    QVERIFY(!out.stopped);
    // Number 1 was spent on the term that failed, so the second employee's term is number 2.
    QCOMPARE(out.numbers, QVector<int>{2});
    QCOMPARE(out.failures.size(), 1);
    QVERIFY(out.failures.first().contains("vale recusado"));
    // Rows, history and register are all checked for the failed term, since a leftover in any of
    // them would mean that the transaction did not cover everything.
    QCOMPARE(m_db->count("devolucao", "Matricula = '00000001'"), 2);
    QCOMPARE(m_db->count("histdev", "NumeroDevol = 1"), 0);
    QCOMPARE(m_db->count("registrosdevresp", "Numero = 1"), 0);
    QCOMPARE(m_db->count("histdev", "NumeroDevol = 2"), 1);
    QCOMPARE(test::counter(*m_db, "NumeroDevol"), 2);
}

void TestReturnTerms::existingHeaderIsRefusedBeforePrinting()
{
    QVERIFY(addReturn(*m_db, Kind::Epi, {"00000001", "E0000001", 1}));
    // The counter was set back: number 1 already stands in the register.
    QVERIFY(m_db->exec("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('D', 1, '2026-01-01', "
                       "'00000002')"));
    // The register row with number 1 belongs to another employee and still blocks the term. Unlike
    // a recording failure, this sets stopped, because the counter itself is out of step, and
    // nothing is printed.
    const ReturnIssueOutcome out = ReturnTermIssuer(m_db->db()).registraTermos({"00000001"}, options(Kind::Epi), context());
    QVERIFY(out.stopped);
    QVERIFY(out.message.startsWith(TermNumbering::failureMessage()));
    QCOMPARE(m_previews, 0);
    QCOMPARE(m_db->count("devolveepi"), 1);
    QCOMPARE(m_db->count("registrode_epi"), 1);
    // A responsibility term of that number does not block it.
    QVERIFY(m_db->exec("DELETE FROM registrode_epi"));
    QVERIFY(m_db->exec("INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('R', 2, '2026-01-01', "
                       "'00000002')"));
    // Number 2 shows two things: the refused attempt kept number 1, and the 'R' row with number 2
    // is no obstacle, as only rows of Tipo 'D' count as return terms.
    QCOMPARE(ReturnTermIssuer(m_db->db()).registraTermos({"00000001"}, options(Kind::Epi), context()).numbers,
             QVector<int>{2});
}

void TestReturnTerms::twoWorkstationsIssueOneEmployee()
{
    // Six rows with quantities 1 to 6. The odd passes, i = 1, 3 and 5, carry a voucher, hence the
    // 3 vouchers expected at the end.
    for (int i = 0; i < 6; ++i)
        QVERIFY(addReturn(*m_db, Kind::Epi, {"00000001", i % 2 ? "E0000001" : "E0000002", double(i + 1), i % 2 ? 1.0 : 0.0, 3}));
    // The two semaphores form a meeting point. Each thread signals printed and waits on go, and
    // the main thread lets both continue once it has two signals. Without it one thread could
    // finish before the other had read its rows, and there would be no conflict to test.
    QSemaphore printed, go;
    ReturnIssueOutcome results[2];
    // Qt allows a connection to be used only in the thread that created it, so each worker opens
    // its own from these parameters.
    const db::Params params = m_db->params();
    // The inner block ends the life of the issuer and the connection handle before disconnect is
    // called, as Qt wants no handle in use when a connection is removed.
    auto work = [&](int i) {
        const QString name = QString("estacao%1").arg(i);
        {
            QSqlDatabase db = db::connect(name, params);
            ReturnTermIssuer issuer(db);
            // Both print the same rows, then record at once.
            issuer.setBeforeRecord([&](int) {
                printed.release();
                go.acquire();
            });
            ReturnIssueOptions o;
            o.kind = Kind::Epi;
            o.ticket = true; // no preview from a thread
            results[i] = issuer.registraTermos({"00000001"}, o, IssueContext{});
        }
        db::disconnect(name);
    };
    // The usual chooser increments m_previews, which would be an unsynchronised write from two
    // threads. This one touches nothing shared, and the counting one is put back at the end.
    setTicketPrinterChooser([](QWidget *) { return std::unique_ptr<QPrinter>(); });
    std::unique_ptr<QThread> a(QThread::create(work, 0)), b(QThread::create(work, 1));
    a->start();
    b->start();
    // The time limits turn a thread that never arrives into a failed check instead of an endless
    // wait.
    QVERIFY(printed.tryAcquire(2, 60000));
    go.release(2);
    QVERIFY(a->wait(60000) && b->wait(60000));
    // Both printed the same rows, but only one may record them. Which one wins is left open, so
    // the checks below take the number from the result.
    QCOMPARE(results[0].numbers.size() + results[1].numbers.size(), 1);
    const ReturnIssueOutcome &lost = results[0].numbers.isEmpty() ? results[0] : results[1];
    QCOMPARE(lost.failures.size(), 1);
    const int won = results[0].numbers.isEmpty() ? results[1].numbers.first() : results[0].numbers.first();
    QCOMPARE(m_db->count("devolveepi"), 0);
    // All six rows carry the winner's number and the history holds no others, so the loser left
    // nothing behind.
    QCOMPARE(m_db->count("histepi", QStringLiteral("NumeroDevol = %1").arg(won)), 6);
    QCOMPARE(m_db->count("histepi"), 6);
    QCOMPARE(m_db->count("vales"), 3);
    QCOMPARE(m_db->count("registrode_epi"), 1);
    // Each workstation drew a number before printing, so the counter stands at 2 although one term
    // exists.
    QCOMPARE(test::counter(*m_db, "NumeroDevol"), 2);
    setTicketPrinterChooser([this](QWidget *) {
        ++m_previews;
        return std::unique_ptr<QPrinter>();
    });
}

void TestReturnTerms::consultationChangesNothing()
{
    QVERIFY(addReturn(*m_db, Kind::Epi, {"00000001", "E0000001", 1}));
    ReturnTermIssuer issuer(m_db->db());
    QString message;
    QVERIFY(issuer.consulta("00000001", options(Kind::Epi), context(), nullptr, &message));
    QCOMPARE(m_previews, 1);
    const QString text = test::pdfText(m_lastPdf);
    QVERIFY(text.contains("CONSULTA"));
    // An issued term prints its number between asterisks, such as *1*. A consultation has no
    // number, and a barcode for 0 must not appear in its place.
    QVERIFY(!text.contains("*0*"));
    // No pending rows of the kind: nothing prints.
    QVERIFY(!issuer.consulta("00000002", options(Kind::Epi), context(), nullptr, &message));
    // Nothing pending returns false with an empty message, while an unknown employee returns false
    // with a text. Callers can tell the two apart only by the message.
    QVERIFY(message.isEmpty());
    QVERIFY(!issuer.consulta("99999999", options(Kind::Epi), context(), nullptr, &message));
    QCOMPARE(message, QStringLiteral("Matrícula não encontrada"));
    QCOMPARE(m_previews, 1);
    QCOMPARE(test::counter(*m_db, "NumeroDevol"), 0);
    QCOMPARE(m_db->count("devolveepi"), 1);
    QCOMPARE(m_db->count("registrode_epi") + m_db->count("histepi"), 0);
}

void TestReturnTerms::documentsReadBackFromPdf_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("portugal");
    QTest::addColumn<int>("heightMm");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("EPI papel 150") << int(Kind::Epi) << 0 << false << 150
                                   << QStringList{"TERMO DE DEVOLUÇÃO - EPI", "Nº 1", "*1*", "RELAÇÃO DOS ITENS DEVOLVIDOS",
                                                  "CPF nº", "Valor em vale R$", "25.50", "Devolvi os EPIs acima.",
                                                  "Local retorno armaz.:", "CA-555", "OBRA PORTO NORTE", "Recibo E/D:"}
                                   << QStringList{"NIF:"};
    // Portugal replaces the CPF label with NIF and leaves out Bairro. This row also covers the
    // linked parts of a tool.
    QTest::newRow("ferramenta Portugal") << int(Kind::Tools) << 0 << true << 150
                                         << QStringList{"TERMO DE DEVOLUÇÃO - FERRAMENTA", "ITENS VINCULADOS", "BROCA 10MM",
                                                        "NIF:", "Local:", "Local retorno de armaz.:"}
                                         << QStringList{"CHAVE MANDRIL", "CPF nº", "Bairro:"};
    QTest::newRow("diversos A4") << int(Kind::Misc) << 0 << false << 297
                                 << QStringList{"RELAÇÃO DE DEVOLUÇÕES - ITENS DIVERSOS", "CONTRATO", "MATRÍCULA",
                                                "Total da matrícula", "Termo de devolução", "Devolvi os itens diversos."}
                                 << QStringList{};
    // Type 2 is the daily-value form: days and daily rate take the place of the voucher value, and
    // the closing text is the theft wording.
    QTest::newRow("EPI diária") << int(Kind::Epi) << 2 << false << 297
                                << QStringList{"TERMO DE DEVOLUÇÃO - EPI", "Dias", "Vl Diária", "Valor diária R$",
                                               "Os EPIs foram roubados."}
                                << QStringList{"Valor em vale R$"};
}

void TestReturnTerms::documentsReadBackFromPdf()
{
    if (!test::havePdfTools())
        QSKIP("poppler tools missing");
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(bool, portugal);
    QFETCH(int, heightMm);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    const Kind k = Kind(kind);
    // Paper height is 150 mm for every data row. The rows that expect 297 therefore also show that
    // the Misc and daily-value forms keep to A4 whatever this setting says.
    QVERIFY(m_db->exec("UPDATE empresa SET Papel = 150"));
    // Tools use F0000002 with asset FUR-01, the pair to which initTestCase attached the parts. Any
    // other code would leave the linked items section without the expected entry.
    Pending p{"00000001", k == Kind::Tools ? "F0000002" : codeOf(k), 1, 1, 25.5};
    if (k == Kind::Tools)
        p.patrimonio = "FUR-01";
    QVERIFY(addReturn(*m_db, k, p));
    ReturnIssueOptions o = options(k);
    o.type = ReturnTermType(type);
    IssueContext c = context();
    c.portugal = portugal;
    const ReturnIssueOutcome out = ReturnTermIssuer(m_db->db()).registraTermos({"00000001"}, o, c);
    QCOMPARE(out.numbers, QVector<int>{1});
    QCOMPARE(m_previews, 1);
    const QString text = test::pdfText(m_lastPdf);
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + "\n" + text));
    for (const QString &a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a));
    const QString info = run("pdfinfo", {m_lastPdf});
    const QRegularExpressionMatch m = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    QVERIFY(m.hasMatch());
    // pdfinfo gives points, 72 to the inch. A height of 425.2 pt is 425.2 / 72 * 25.4 = 150 mm,
    // and 841.9 pt is 297 mm. Rounding absorbs the small loss in the conversion.
    QCOMPARE(qRound(m.captured(2).toDouble() / 72 * 25.4), heightMm);
    // Reading the barcode needs two more tools, so this part is skipped silently when either is
    // missing. The type 2 form is left out as well.
    if (!QStandardPaths::findExecutable("zbarimg").isEmpty() && !QStandardPaths::findExecutable("pdftoppm").isEmpty()
        && type != 2) {
        const QString png = m_lastPdf + "-p";
        run("pdftoppm", {"-png", "-r", "200", "-f", "1", "-l", "1", m_lastPdf, png});
        QDir dir(QFileInfo(png).absolutePath());
        // pdftoppm adds the page number to the prefix, padded according to the number of pages, so
        // the file is found by its prefix and not by a fixed name.
        const QStringList pages = dir.entryList({QFileInfo(png).fileName() + "*.png"});
        QVERIFY(!pages.isEmpty());
        const QString code = run("zbarimg", {"-q", dir.filePath(pages.first())});
        // zbarimg prints the symbology before the data. The asterisks around the number are Code
        // 39's start and stop characters and are not part of what is read, hence 1 and not *1*.
        QVERIFY2(code.contains("CODE-39:1"), qPrintable(code));
    }
}

void TestReturnTerms::ticketLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("consultation");
    QTest::addColumn<QString>("observacoes");
    QTest::addColumn<QStringList>("expected");
    // One hundred characters without a space, changing letter where a line of 40 columns should
    // break. The ticket must give 40 a's, 40 b's and the remaining 20 c's as three lines.
    const QString obs100 = QString(40, 'a') + QString(40, 'b') + QString(20, 'c');
    // The entries are compared as whole lines, leading spaces included, and the indent of the
    // signature line differs between the kinds. Quantities use a comma for thousands and a point
    // for decimals, so 1234.5 becomes 1,234.50.
    QTest::newRow("EPI obs 100") << int(Kind::Epi) << false << obs100
                                 << QStringList{"TERMO DE DEVOLUÇÃO - EPI Nº 12", "ITENS DEVOLVIDOS",
                                                "Data: 10/12/2026 - 14:20 Recibo: R-1", "Item: E0000001 LUVA DE RASPA",
                                                "Qtdade: 1,234.50 PAR CA: CA-555", "Vale: 1.00 Vl vale: 25.50",
                                                "Qtd itens: 1", QString(40, '-'), QString(40, 'a'), QString(40, 'b'),
                                                QString(20, 'c'), QString(40, '-'), "___/___/_____",
                                                "       ASSINATURA DO RESP RECEBIMENTO", "          ANA SOUZA",
                                                QString(40, '.')};
    // The input still holds number 12, but a consultation prints its mark in place of the number.
    QTest::newRow("ferramenta consulta") << int(Kind::Tools) << true << QString()
                                         << QStringList{"TERMO DE DEVOLUÇÃO - FERRAMENTA ** CONSULTA **",
                                                        "Qtdade: 1,234.50 UN", "Qtd itens: 1", QString(40, '-'),
                                                        "___/___/_____", "      ASSINATURA DO RESP RECEBIMENTO"};
    QTest::newRow("diversos") << int(Kind::Misc) << false << QString()
                              << QStringList{"RELAÇÃO DE DEVOLUÇÕES - ITENS DIVERSOS Nº 12", "Qtdade: 1,234.50 CX",
                                             "Qtd itens: 1", QString(40, '-'), "___/___/_____",
                                             "        ASSINATURA DO RESP RECEBIMENTO"};
}

void TestReturnTerms::ticketLines()
{
    QFETCH(int, kind);
    QFETCH(bool, consultation);
    QFETCH(QString, observacoes);
    QFETCH(QStringList, expected);
    const Kind k = Kind(kind);
    QVERIFY(addReturn(*m_db, k, {"00000001", codeOf(k), 1234.5, 1, 25.5}));
    ReturnTermData data(m_db->db());
    // The input is put together by hand from database reads, so the text of the ticket is checked
    // without drawing a number or choosing a printer.
    ReturnTicketInput in;
    in.kind = k;
    in.consultation = consultation;
    in.numero = 12;
    in.title = returnTermKind(k).builtInTitle;
    in.company = TermData(m_db->db()).company("ACME Obras", QString());
    in.employee = TermData(m_db->db()).employee("00000001");
    in.lines = data.pendingLines(returnTermKind(k), "00000001");
    in.observacoes = observacoes;
    const QStringList lines = montaCupom(in);
    // In this order, each a whole line.
    int at = 0;
    // Each search starts just after the previous match. This keeps the order and lets a repeated
    // entry, such as the dashed rule above and below the remarks, match two separate lines.
    for (const QString &e : expected) {
        const int found = lines.indexOf(e, at);
        QVERIFY2(found >= 0, qPrintable(e + "\n" + lines.join('\n')));
        at = found + 1;
    }
    // Lines stay within 46 characters, except the item line, which holds the item's code and
    // description.
    for (const QString &l : lines)
        QVERIFY2(l.size() <= 46 || l.startsWith("Item:"), qPrintable(l));
    // Without remarks there is a single rule between the item count and the signature date, so the
    // date is exactly two lines below the count.
    if (observacoes.isEmpty())
        QCOMPARE(lines.at(lines.indexOf("Qtd itens: 1") + 2), QStringLiteral("___/___/_____"));
}

void TestReturnTerms::pendingListsAreGroupedPerEmployee()
{
    for (int i = 0; i < 3; ++i)
        QVERIFY(addReturn(*m_db, Kind::Misc, {"00000001", "I0000001", 1}));
    QVERIFY(addReturn(*m_db, Kind::Misc, {"00000002", "I0000002", 1}));
    ReturnTermData data(m_db->db());
    const ReturnTermKind &k = returnTermKind(Kind::Misc);
    // Four rows give two entries, one for each employee and not one for each row.
    QCOMPARE(data.pendingEmployees(k).size(), 2);
    QCOMPARE(data.pendingEmployees(k).first().nome, QStringLiteral("ANA SOUZA"));
    // For Misc, pending means that NumeroTermo is empty. Setting it takes the employee off the
    // list although the row is still in the table.
    QVERIFY(m_db->exec("UPDATE devolveinsumos SET NumeroTermo = 3 WHERE Matricula = '00000002'"));
    QCOMPARE(data.pendingEmployees(k).size(), 1);
    QVERIFY(!data.hasPending(k, "00000002"));
    // All rows of this employee belong to contract C1, so its name is shown. One row of C2, added
    // below, is enough to change the answer to DIVERSOS.
    QCOMPARE(data.contract(data.pendingLines(k, "00000001")), QStringLiteral("OBRA PORTO NORTE"));
    Pending c2{"00000001", "I0000001"};
    c2.contrato = "C2";
    QVERIFY(addReturn(*m_db, Kind::Misc, c2));
    QCOMPARE(data.contract(data.pendingLines(k, "00000001")), QStringLiteral("DIVERSOS"));
}

QTEST_MAIN(TestReturnTerms)
#include "tst_returnterms.moc"
