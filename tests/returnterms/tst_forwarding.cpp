// The forwarding document: the terms of a bundle, the items summed over it even when
// the custody rows of two terms interleave, and the document read back from PDF.
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "terms/returnterms/windows/ForwardingWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/terms/TermFixture.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::terms;

// Checks that a bundle of return terms is collected, summed and printed the way the user chose it.
// One seeded database serves every test: initTestCase fills the custody tables, and the later
// functions only read them through Forwarding or the window. Printing ends in a preview handler
// that writes a PDF, so the last test can read the document's text back. The preview count is not
// reset between functions, which makes the count expected there depend on no earlier function
// printing.
class TestForwarding : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void choosingTerms_data();
    void choosingTerms();
    void interleavedTermsSumOnce();
    void windowPrintsAndDeletes();

private:
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_dir;
    QString m_lastPdf;
    int m_previews = 0;
};

void TestForwarding::initTestCase()
{
    m_db = new test::TestDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(test::seedTermStore(*m_db));
    session() = Session();
    session().NomeEmpresaPrincipal = "ACME Obras";
    // Terms 5 and 6 of one employee, their rows interleaved in the custody order.
    QVERIFY(m_db->exec("INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp) VALUES "
                       "('00000001', 'F0000001', '2026-12-01', '08:00:00', 1, 5), "
                       "('00000001', 'F0000001', '2026-12-02', '08:00:00', 2, 6), "
                       "('00000001', 'F0000001', '2026-12-03', '08:00:00', 4, 5), "
                       "('00000001', 'F0000002', '2026-12-04', '08:00:00', 1, 6), "
                       "('00000002', 'F0000002', '2026-12-04', '08:00:00', 9, 7)"));
    // This number 5 belongs to another employee than tool term 5. The same number in the two
    // tables must therefore stay two different terms, told apart by the type 'F' or 'E'.
    QVERIFY(m_db->exec("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp) VALUES "
                       "('00000002', 'F0000001', '2026-12-01', '08:00:00', 3, 5)"));
    // Stands in for the preview dialog. The handler captures this object and writes to its
    // members, so it must be removed before the object goes.
    report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
        const QString keep = qEnvironmentVariable("TERMS_PDF_DIR"); // keeps the documents for a look
        m_lastPdf = (keep.isEmpty() ? m_dir.path() : keep) + QString("/%1_%2.pdf").arg(QTest::currentTestFunction()).arg(++m_previews);
        report::savePdf(r, m_lastPdf);
    });
}

void TestForwarding::cleanupTestCase()
{
    report::setPreviewHandler({});
    delete m_db;
}

void TestForwarding::choosingTerms_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("message");
    // The order of the rows matters, since they share one bundle: a "repetida" row is refused only
    // because the row before it was accepted.
    QTest::newRow("ferramenta") << "5" << "F" << "";
    QTest::newRow("repetida") << "5" << "F" << "Termo de Responsabilidade de ferramenta já selecionado";
    QTest::newRow("mesmo número EPI") << "5" << "E" << "";
    QTest::newRow("EPI repetido") << "5" << "E" << "Termo de Responsabilidade de EPI já selecionado";
    QTest::newRow("sem custódia") << "99" << "F" << "Termo de Responsabilidade de Ferramenta não encontrado";
    // Number 6 exists among the tools but not among the EPIs, so the look-up has to keep to the
    // table of the type asked for.
    QTest::newRow("EPI sem custódia") << "6" << "E" << "Termo de Responsabilidade de EPI não encontrado";
    QTest::newRow("texto") << "5a" << "F" << "Entrada não é um valor válido";
}

void TestForwarding::choosingTerms()
{
    static Forwarding fw(m_db->db()); // the rows accumulate over the table
    QFETCH(QString, typed);
    QFETCH(QString, tipo);
    QFETCH(QString, message);
    QString got;
    const bool added = fw.adiciona(typed, tipo.at(0), &got);
    QCOMPARE(got, message);
    // A term is added exactly when no message comes back, so an empty message in the table also
    // means success.
    QCOMPARE(added, message.isEmpty());
    // Looked at only after the last row: of the seven attempts two were accepted, tool term 5 and
    // EPI term 5, each with its own employee.
    if (QByteArray(QTest::currentDataTag()) == "texto") {
        QCOMPARE(fw.termos().size(), 2);
        QCOMPARE(fw.termos().at(0).empregado, QString("ANA SOUZA"));
        QCOMPARE(fw.termos().at(1).empregado, QString("BRUNO LIMA"));
    }
}

void TestForwarding::interleavedTermsSumOnce()
{
    Forwarding fw(m_db->db());
    QString msg;
    // Term 6 goes in before term 5, yet 5 is expected first below, so the bundle's order does not
    // follow the order of entry.
    QVERIFY(fw.adiciona("6", 'F', &msg));
    QVERIFY(fw.adiciona("5", 'F', &msg));
    QVERIFY(fw.adiciona("5", 'E', &msg));
    QCOMPARE(fw.termos().first().termo, 5);
    const QVector<ForwardLine> lines = fw.linhas();
    // F0000001 as a tool (1 + 2 + 4) and as an EPI (3), F0000002 (1 of term 6 only).
    QCOMPARE(lines.size(), 3);
    // A second line for the same item would overwrite the value here rather than add to it. The
    // check for exactly three lines is what rules out split sums.
    double tool1 = 0, epi1 = 0, tool2 = 0;
    for (const ForwardLine &l : lines) {
        if (l.codigo == "F0000001" && l.tipo == 'F')
            tool1 = l.quantidade;
        if (l.codigo == "F0000001" && l.tipo == 'E')
            epi1 = l.quantidade;
        // No type is compared because F0000002 is held only as a tool within the chosen terms. The
        // 9 pieces of term 7 are not in this bundle and must not show up in the sum.
        if (l.codigo == "F0000002")
            tool2 = l.quantidade;
    }
    QCOMPARE(tool1, 7.0);
    QCOMPARE(epi1, 3.0);
    QCOMPARE(tool2, 1.0);
    QCOMPARE(lines.first().nome, QString("MARTELO"));
}

void TestForwarding::windowPrintsAndDeletes()
{
    test::ScriptedPrompt prompt;
    ForwardingWindow w(m_db->db());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.termo()->setText("6");
    w.adiciona();
    w.termo()->setText("7");
    w.adiciona();
    // An accepted term empties the field, ready for the next number.
    QVERIFY(w.termo()->text().isEmpty());
    auto *model = qobject_cast<QStandardItemModel *>(w.grid()->model());
    QCOMPARE(model->rowCount(), 2);
    w.imprime();
    QCOMPARE(m_previews, 1);
    if (test::havePdfTools()) {
        // The 10.00 is F0000002 over both terms: 1 piece from term 6 and 9 from term 7. Text is
        // compared only where the PDF tools are installed; the preview count is checked either
        // way.
        const QString text = test::pdfText(m_lastPdf);
        QVERIFY2(text.contains("ENCAMINHAMENTO DE FERRAMENTAS / EPI´S") && text.contains("TERMOS DE RESPONSABILIDADE AGRUPADOS")
                     && text.contains("6 - ANA SOUZA") && text.contains("7 - BRUNO LIMA") && text.contains("10.00")
                     && text.contains("Encaminhamos, para efeito de entrega"),
                 qPrintable(text));
    }
    // Not confirmed: nothing changes.
    w.grid()->setCurrentIndex(model->index(0, 0));
    // The answer has to be set before the call, because the question is asked and answered inside
    // it.
    prompt.answers = {Prompt::No};
    w.excluiSelecionado();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(prompt.questions.last(), QString("Deseja realmente apagar 6 ?"));
    prompt.answers = {Prompt::Yes};
    // The refused deletion left row 0 current, so this call asks about term 6 again without a new
    // selection.
    w.excluiSelecionado();
    QCOMPARE(model->rowCount(), 1);
    prompt.answers = {Prompt::No};
    w.excluiTodos();
    QCOMPARE(model->rowCount(), 1);
    prompt.answers = {Prompt::Yes};
    w.excluiTodos();
    QCOMPARE(model->rowCount(), 0);
}

QTEST_MAIN(TestForwarding)
#include "tst_forwarding.moc"
