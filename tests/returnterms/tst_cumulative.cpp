// The cumulative terms: the period's last day, the order, the employees left out of
// the collective term, page numbers per employee with the running number going on,
// the header row made by the tools window, and the window's count.
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "terms/returnterms/windows/CumulativeTermWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/terms/TermFixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

// The store is filled once and not reset between tests, and Qt Test runs the slots in the order
// declared here. A test that changes shared rows therefore affects those after it; the window
// test, which empties isorelato, comes last.
class TestCumulative : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void periodAndOrder();
    void collectiveLeavesOutAndNumbersPages();
    void windowCountsAndMakesItsHeaderRow();

private:
    // Owned here; created in initTestCase() and deleted in cleanupTestCase().
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_dir;
    // Counts the prints that go through the preview handler and also numbers their files.
    int m_previews = 0;
    QString m_lastPdf;
    FixedClock m_clock{QDateTime(QDate(2026, 12, 19), QTime(10, 0))};
};

void TestCumulative::initTestCase()
{
    m_db = new test::TestDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    Clock::install(&m_clock);
    session() = Session();
    session().NomeEmpresaPrincipal = "ACME Obras";
    // A second company with its own CNPJ and term text; employee 2 is moved to it, so that his
    // page can be told from one printed with the main company's data.
    QVERIFY(m_db->exec("INSERT INTO empresa (Empresa, CNPJ, TermoEPI, Papel) VALUES ('OUTRA SA', '99.999.999/0001-99', "
                       "'Texto da outra empresa.', 0)"));
    QVERIFY(m_db->exec("UPDATE empregados SET Empresa = 'OUTRA SA' WHERE Matricula = '00000002'"));
    // One inactive and one dismissed employee, each with a delivery inside November, to show that
    // the collective term leaves them out by their status and not by the date.
    QVERIFY(m_db->exec("INSERT INTO empregados (Matricula, Nome, Inativo, Empresa) VALUES ('00000003', 'CIDA INATIVA', 'S', '')"));
    QVERIFY(m_db->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Dt_Demissao) VALUES ('00000004', 'DITO DEMITIDO', '', "
                       "'2026-11-30')"));
    // Employee 1: 30 EPI lines (two pages), employee 2: 2 lines; others left out.
    QStringList rows;
    // Day 1 + i % 30 runs from 01 to 30 and then starts again, so the first ten days get two lines
    // each: 40 lines, all in November, with term numbers 100 to 139.
    for (int i = 0; i < 40; ++i)
        rows << QStringLiteral("('00000001', 'E0000001', 'E', '2026-11-%1', '08:00:00', 1, 'Admissão', 'CA-1', %2)")
                    .arg(1 + i % 30, 2, 10, QLatin1Char('0'))
                    .arg(100 + i);
    // Employee 2 gets one line late on the period's last day, one early in it and one a day after
    // it, deliberately not in date order. No employee row is added here for 00000009, and the last
    // line is the only one of kind F.
    rows << "('00000002', 'E0000002', 'E', '2026-11-30', '23:59:00', 2, 'Troca', 'CA-2', 300)"
         << "('00000002', 'E0000001', 'E', '2026-11-02', '07:00:00', 1, 'Troca', 'CA-1', 301)"
         << "('00000002', 'E0000001', 'E', '2026-12-01', '07:00:00', 1, 'Troca', 'CA-1', 302)"
         << "('00000003', 'E0000001', 'E', '2026-11-10', '07:00:00', 1, 'Troca', 'CA-1', 303)"
         << "('00000004', 'E0000001', 'E', '2026-11-10', '07:00:00', 1, 'Troca', 'CA-1', 304)"
         << "('00000009', 'E0000001', 'E', '2026-11-10', '07:00:00', 1, 'Troca', 'CA-1', 305)"
         << "('00000001', 'F0000001', 'F', '2026-11-10', '07:00:00', 1, 'Troca', NULL, 306)";
    QVERIFY(m_db->exec("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Hora, Quantidade, Motivo, CA, "
                       "NumeroTermo) VALUES " + rows.join(',')));
    // Prints end up as numbered PDFs instead of in a preview window, so the tests can read them
    // back. They go to the temporary directory unless TERMS_PDF_DIR names another.
    report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
        const QString keep = qEnvironmentVariable("TERMS_PDF_DIR");
        m_lastPdf = (keep.isEmpty() ? m_dir.path() : keep) + QString("/cumulativo%1.pdf").arg(++m_previews);
        report::savePdf(r, m_lastPdf);
    });
}

void TestCumulative::cleanupTestCase()
{
    // The handler captures this object and the clock is one of its members, so both are withdrawn
    // before it goes away.
    report::setPreviewHandler({});
    Clock::install(nullptr);
    delete m_db;
}

void TestCumulative::periodAndOrder()
{
    CumulativeTerm t(m_db->db());
    // The last day of the period counts whatever its time of day.
    const CumulativePeriod nov{false, QDate(2026, 11, 2), QDate(2026, 11, 30)};
    // Of employee 2's three lines the one of 1 December falls outside, while the one at 23:59 on
    // 30 November counts. The empty period below sets no limits and gives all 3.
    QCOMPARE(t.contagem(Kind::Epi, "00000002", nov), 2);
    QCOMPARE(t.contagem(Kind::Epi, "00000002", {}), 3);
    // The 40 EPI lines of this employee must not be mixed in.
    QCOMPARE(t.contagem(Kind::Tools, "00000001", {}), 1);
    const QVector<CumulativeLine> lines = t.individual(Kind::Epi, "00000002", nov);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first().data, QDate(2026, 11, 2)); // ascending date
    // Term 300 was inserted before 301 but is dated 30 November, so it comes last: the date
    // decides, not the number.
    QCOMPARE(lines.last().numeroTermo.toInt(), 300);
    QCOMPARE(lines.first().nomeItem, QString("LUVA DE RASPA"));
}

void TestCumulative::collectiveLeavesOutAndNumbersPages()
{
    CumulativeTerm t(m_db->db());
    const QVector<CumulativeLine> lines = t.coletivo(Kind::Epi, QDate(2026, 11, 1), QDate(2026, 11, 30));
    QSet<QString> who;
    for (const CumulativeLine &l : lines)
        who.insert(l.matricula);
    QCOMPARE(who, (QSet<QString>{"00000001", "00000002"}));
    // 40 lines of employee 1 and 2 of employee 2; his December line is out.
    QCOMPARE(lines.size(), 42);
    QCOMPARE(lines.first().matricula, QString("00000001"));
    // The checks above need only the database; those below read the printed pages and are skipped
    // without the tools.
    if (!test::havePdfTools())
        QSKIP("poppler tools missing");
    report::Report r = t.relatorio(Kind::Epi, lines, "ACME Obras", {}, "Período de 01/11/2026 a 30/11/2026", false);
    const QString pdf = m_dir.filePath("coletivo.pdf");
    int pages = 0;
    QVERIFY(report::savePdf(report::PreparedReport(std::move(r)), pdf, nullptr, &pages));
    // Two pages at least for employee 1 and one more for employee 2.
    QVERIFY(pages >= 3);
    QStringList perPage;
    for (int p = 1; p <= pages; ++p) {
        QProcess proc;
        // One run per page, with the same first and last page, keeps the texts apart; -layout
        // keeps the columns side by side, which the patterns below rely on.
        proc.start("pdftotext", {"-layout", "-f", QString::number(p), "-l", QString::number(p), pdf, "-"});
        proc.waitForFinished(30000);
        perPage << QString::fromUtf8(proc.readAllStandardOutput());
    }
    // Employee 1 over pages 1..n-1 numbered 1/(n-1)...; employee 2 alone on the last, 1/1.
    const int firstPages = pages - 1;
    // With 3 pages in all, the first must read 1/2: the total is the employee's own, not the
    // document's.
    QVERIFY2(perPage.first().contains(QString("1/%1").arg(firstPages)), qPrintable(perPage.first()));
    QVERIFY(perPage.last().contains("1/1"));
    QVERIFY(perPage.last().contains("BRUNO LIMA"));
    QVERIFY(perPage.last().contains("99.999.999/0001-99")); // the employee's own company
    QVERIFY(perPage.last().contains("Texto da outra empresa."));
    // The running number goes on: employee 2's lines are 41 and 42; his count is 2.
    QVERIFY(QRegularExpression("\\b41\\s+02/11/2026").match(perPage.last()).hasMatch());
    // The closing \b keeps a count such as 20 from passing as 2.
    QVERIFY(QRegularExpression("QTD ITENS\\s+2\\b").match(perPage.last()).hasMatch());
    QVERIFY(!perPage.join("").contains("CIDA INATIVA"));
}

void TestCumulative::windowCountsAndMakesItsHeaderRow()
{
    test::ScriptedPrompt prompt;
    // With no header row in the table, the first print has to make its own.
    QVERIFY(m_db->exec("DELETE FROM isorelato"));
    CumulativeTermWindow w(m_db->db(), Kind::Tools, nullptr, m_dir.filePath("Zodi.ini"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QString("TForm162"));
    QCOMPARE(w.titulo(), QString("TERMO DE RESPONSABILIDADE - FERRAMENTA"));
    // The short number is completed to eight digits, and leaving the field refreshes the count:
    // the one tool line, dated 10 November.
    w.matricula()->setText("1");
    w.saiMatricula();
    QCOMPARE(w.matricula()->text(), QString("00000001"));
    QCOMPARE(w.contador()->text(), QString("1"));
    // December holds no tool line, so the count falls to 0. The period is switched off again
    // before printing, which is why the term reads "Período: Geral".
    w.comPeriodo()->setChecked(true);
    w.data(0)->setDate(QDate(2026, 12, 1));
    w.data(1)->setDate(QDate(2026, 12, 31));
    w.contagem();
    QCOMPARE(w.contador()->text(), QString("0"));
    w.comPeriodo()->setChecked(false);
    if (!qEnvironmentVariable("TERMS_SHOT_DIR").isEmpty())
        w.grab().save(qEnvironmentVariable("TERMS_SHOT_DIR") + "/TForm162.png");
    w.termoIndividual();
    // The collective test saves its PDF directly, past the handler, so this is the first preview
    // of the whole run.
    QCOMPARE(m_previews, 1);
    // The first print made the header row; its own labels stay the window's.
    QCOMPARE(m_db->count("isorelato", "Numero = 158 AND Nome = 'TermoFerramentas' AND Codigo = 'REL-0159'"), 1);
    if (test::havePdfTools()) {
        QString text = test::pdfText(m_lastPdf);
        QVERIFY2(text.contains("TERMO DE RESPONSABILIDADE - FERRAMENTA") && text.contains("Período: Geral"), qPrintable(text));
        // The second print finds the row left by the first and takes its title and code from it.
        w.termoIndividual();
        text = test::pdfText(m_lastPdf);
        QVERIFY2(text.contains("TERMO CUMULATIVO - FERRAMENTAS") && text.contains("REL-0159"), qPrintable(text));
    }
    // An unknown number empties the field, so no term can be printed under the previous employee
    // by mistake.
    w.matricula()->setText("777");
    w.saiMatricula();
    QCOMPARE(prompt.lastMessage(), QString("Matrícula não encontrada"));
    QVERIFY(w.matricula()->text().isEmpty());
}

QTEST_MAIN(TestCumulative)
#include "tst_cumulative.moc"
