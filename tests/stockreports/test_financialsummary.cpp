// The financial summary: pending tools counted whatever their date, misc items
// waiting for their term counted as held in the period, both sources of an employee
// and item on one line, the contract narrowing both, an item outside its catalogue
// valued 0; the printed totals and the 17-column workbook.
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "reports/stock/windows/FinancialSummaryWindow.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::stockreports;

// Checks the financial summary in two ways over one small database: by calling ResumoFinanceiro
// directly and comparing its lines, then through the window, its print and its workbook.
// initTestCase fills the tables once and the tests only read them, so each expected figure can be
// worked out by hand from the inserted rows. The direct test loads the items' prices, sets a
// filter and turns each built line into a short text. The window test makes the same kind of
// choice through the widgets and reads the results back from the PDF and the exported files. A
// changed row therefore means new figures in both.
class TestFinancialSummary : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_tmp;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS")) {
            // With the variable set, the folder outlives the run and its path is logged, so the
            // PDFs and workbooks can be looked at afterwards.
            m_tmp.setAutoRemove(false);
            qInfo() << "reports in" << m_tmp.path();
        }
        m_db = new test::TestDatabase(QStringLiteral("finsummary"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // Two rows sit one day outside March: the tool history of 9 on 1 April and the misc item
        // of 8 on 29 February. If either end of the period slipped by a day, the held quantity
        // would come out 9 or 8 too high.
        const QStringList sql = {
            "INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES ('Alfa Ltda', 100, 300)",
            "INSERT INTO empregados (Matricula, Nome, Empresa, Cargo, Turma, Supervisores, Encarregado, Setor, Contrato) VALUES "
            "('00000010', 'Ana Souza', 'Alfa', 'Pedreira', 'Norte', 'Sup A', 'Enc B', 'Obra', 'C1'), "
            "('00000020', 'Bruno Lima', 'Alfa', '', '', '', '', '', '')",
            "INSERT INTO contratos (Contrato, Descricao) VALUES ('C1', 'Um'), ('C2', 'Dois'), ('obra x', 'Tres')",
            "INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000050', 'Martelo', 3, 10)",
            "INSERT INTO insumos (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000090', 'Fita', 8, 2)",
            // Ana's hammer waits for its term since long before the period; Bruno's
            // item is no longer in the catalogue.
            "INSERT INTO ferramentas (contador, Matricula, Codigo, Data, Quantidade, Contrato) VALUES "
            "(1, '00000010', '00000050', '2023-01-01', 1, 'C1'), (2, '00000020', '00000077', '2024-03-05', 2, 'C2')",
            "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Quantidade, Contrato) VALUES "
            "('00000010', '00000050', 'F', '2024-03-10', 3, 'C1'), ('00000010', '00000050', 'F', '2024-04-01', 9, 'C1'), "
            "('00000010', '00000090', 'I', '2024-03-31', 1, 'C1')",
            // Misc items: waiting (no number, number 0) in the period, termed, and before it.
            "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Quantidade, NumeroTermo, Contrato) VALUES "
            "(1, '00000010', '00000090', '2024-03-01', 4, NULL, 'C1'), (2, '00000010', '00000090', '2024-03-12', 5, 0, 'C1'), "
            "(3, '00000010', '00000090', '2024-03-12', 6, 7, 'C1'), (4, '00000010', '00000090', '2024-02-29', 8, NULL, 'C1')",
        };
        for (const QString &s : sql)
            QVERIFY2(m_db->exec(s), qPrintable(s));
    }
    void cleanupTestCase() { delete m_db; }

    // Lines as "matricula codigo waiting held value".
    void summary_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("contrato");
        QTest::addColumn<bool>("periodo");
        QTest::addColumn<QStringList>("linhas");
        // Ana has 1 waiting since 2023 and 3 held from 10 March, so (1 + 3) x 10 = 40. Bruno's
        // code 00000077 has no catalogue row, so his 2 count as a quantity but are worth 0.
        QTest::newRow("tools in March") << 0 << "" << true
                                        << QStringList{"00000010 00000050 1 3 40", "00000020 00000077 2 0 0"};
        // Without a period nothing counts as held, while waiting tools stay because their date is
        // not looked at: 1 x 10 = 10 for Ana.
        QTest::newRow("tools, blank dates") << 0 << "" << false
                                            << QStringList{"00000010 00000050 1 0 10", "00000020 00000077 2 0 0"};
        QTest::newRow("tools of C1") << 0 << "C1" << true << QStringList{"00000010 00000050 1 3 40"};
        QTest::newRow("tools of C2") << 0 << "C2" << true << QStringList{"00000020 00000077 2 0 0"};
        // Held is 1 from the history on 31 March plus 4 and 5 from the rows with no term number or
        // number 0. The 6 with term 7 and the 8 from February stay out: 10 x 2 = 20.
        QTest::newRow("misc held") << 2 << "" << true << QStringList{"00000010 00000090 0 10 20"};
        // The misc rows all carry C1, so no line may appear, not even one of zeros.
        QTest::newRow("misc of C2") << 2 << "C2" << true << QStringList{};
    }
    void summary()
    {
        QFETCH(int, kind);
        QFETCH(QString, contrato);
        QFETCH(bool, periodo);
        QFETCH(QStringList, linhas);
        reporting::ReportBuild b(m_db->db());
        // monta takes its prices from this map, so the items have to be loaded before it is
        // called.
        ResumoFinanceiro::Itens itens;
        QVERIFY(ResumoFinanceiro::itens(b, &itens));
        ResumoFinanceiro::Filtro f;
        // The kind is picked by its position in all(). The letter check that follows stops the
        // test if that order changes, before wrong figures can mislead.
        f.kind = itemkind::all()[kind == 0 ? 0 : 2];
        QCOMPARE(f.kind->letter, kind == 0 ? QLatin1Char('F') : QLatin1Char('I'));
        // Blank dates are given as 30/12/1899, the day zero, at both ends. No fixture row has that
        // date, which is why the held column is 0 in that case.
        f.de = periodo ? QDate(2024, 3, 1) : QDate(1899, 12, 30);
        f.ate = periodo ? QDate(2024, 3, 31) : QDate(1899, 12, 30);
        // An empty name in the data table means no contract filter here, so these cases do not
        // cover a filter on the empty contract.
        f.contratoSel = !contrato.isEmpty();
        f.contrato = contrato;
        reporting::Linhas l;
        QVERIFY(ResumoFinanceiro::monta(b, f, itens, &l));
        QStringList got;
        for (int i = 0; i < l.size(); ++i) {
            // The numbers go in as doubles with arg's default format, which drops trailing zeros:
            // 40.0 is written as 40, as the expected texts have it.
            got << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(l.valor(i, "Matricula").toString(), l.valor(i, "Codigo").toString())
                       .arg(l.valor(i, "AEnviar").toDouble())
                       .arg(l.valor(i, "EmPoder").toDouble())
                       .arg(l.valor(i, "ValorTotal").toDouble());
            // Total is a quantity, not a value: for Ana in March 1 + 3 = 4, beside a ValorTotal of
            // 40.
            QCOMPARE(l.valor(i, "Total").toDouble(), l.valor(i, "AEnviar").toDouble() + l.valor(i, "EmPoder").toDouble());
        }
        QCOMPARE(got, linhas);
    }

    // The window: the item list built on show, the print's groups and totals, the
    // workbook's 17 columns with the employee's organisation and A3 upper-cased.
    void window()
    {
        test::ScriptedPrompt prompt;
        FinancialSummaryWindow w(m_db->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The price map is filled when the window is shown, so this check must come after show().
        // The key joins the kind's letter with the code, as an item code is looked up within its
        // own kind.
        QCOMPARE(w.itens().value(ResumoFinanceiro::chaveItem(QLatin1Char('F'), QStringLiteral("00000050"))).preco, 10.0);
        QVERIFY(!w.contrato->isEnabled());
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS"))
            w.grab().save(m_tmp.filePath(QStringLiteral("TForm26.png")));
        w.data1->setTexto(QStringLiteral("01/03/2024"));
        w.data2->setTexto(QStringLiteral("31/03/2024"));

        const QString pdf = m_tmp.filePath(QStringLiteral("resumo.pdf"));
        // The lambda refers to the local pdf path and the handler is global, so it is taken off
        // again right after the print. That also means the preview has to be raised within
        // imprime() itself.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf, nullptr, nullptr); });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        QStringList words;
        for (const test::PdfWord &p : test::pdfWords(pdf))
            words << p.text;
        // Joining with single blanks lets a phrase of several words be searched for, though the
        // PDF gives back separate words.
        const QString t = words.join(QLatin1Char(' '));
        for (const char *s : {"RESUMO FINANCEIRO - ITENS ENTREGUES", "Período: 01/03/2024 a 31/03/2024",
                              "Contrato: Todos os contratos", "Empregado: 00000010 Ana Souza", "A EMITIR TERMO",
                              "EM PODER", "TOTAIS DA MATRÍCULA.....", "TOTAIS ENTREGUES........", "Martelo", "40.00"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        // Ana's and Bruno's totals, then the grand total: waiting 1 + 2, held value 30.
        QCOMPARE(words.count(QStringLiteral("30.00")), 3);

        sheet::ExportOptions all;
        all.folder = m_tmp.filePath(QStringLiteral("todos"));
        // The folder does not exist yet in the temporary directory, so it is made before the
        // export writes to it.
        QDir().mkpath(all.folder);
        all.open = false;
        w.setOpcoesExportacao(all);
        QVERIFY(w.exporta());
        {
            // All contracts as typed, in A3 and in the file's name; only a chosen one is upper-cased.
            QString error;
            auto reader = sheet::openWorkbook(w.ultimaExportacao().path, &error);
            QVERIFY2(reader, qPrintable(error));
            QVector<sheet::CellRow> book;
            reader->readAll(0, &book, &error);
            // value() gives an empty cell when the row or column is not there, so a workbook that
            // is too short fails the comparison instead of stopping the program.
            QCOMPARE(book.value(2).value(0).toString(), QStringLiteral("Contrato: Todos os contratos"));
            // The heading's colon becomes an underscore, since Windows does not allow a colon in a
            // file name.
            QVERIFY2(QFileInfo(w.ultimaExportacao().path).fileName().startsWith(QStringLiteral("Contrato_ Todos os contratos ")),
                     qPrintable(w.ultimaExportacao().path));
        }
        // Clearing the box that stands for all contracts is what enables the list, so it comes
        // before the choice of C1.
        w.todos->setChecked(false);
        QVERIFY(w.contrato->isEnabled());
        w.contrato->setCurrentIndex(w.contrato->findText(QStringLiteral("C1")));
        sheet::ExportOptions o;
        o.folder = m_tmp.filePath(QStringLiteral("x"));
        QDir().mkpath(o.folder);
        o.open = false;
        w.setOpcoesExportacao(o);
        QVERIFY(w.exporta());
        QString error;
        auto reader = sheet::openWorkbook(w.ultimaExportacao().path, &error);
        QVERIFY2(reader, qPrintable(error));
        QVector<sheet::CellRow> book;
        reader->readAll(0, &book, &error);
        QCOMPARE(book.value(1).value(0).toString(), QStringLiteral("RESUMO FINANCEIRO - ITENS ENTREGUES"));
        QCOMPARE(book.value(2).value(0).toString(), QStringLiteral("Contrato: C1"));
        QCOMPARE(book.value(3).value(0).toString(),
                 QStringLiteral("Tipo de Item: Ferramentas   Período: 01/03/2024 a 31/03/2024"));
        QCOMPARE(book.value(5).size(), 17);
        // Rows 0 to 5 are headings and column titles, so 7 rows leave exactly one data row: Ana's,
        // since Bruno's tool belongs to C2. This check also protects the direct access to book[6]
        // below.
        QCOMPARE(book.size(), 7);
        QCOMPARE(book[6].mid(0, 10), (sheet::CellRow{"00000010", "Ana Souza", "Pedreira", "Norte", "Sup A", "Enc B",
                                                      "Obra", "C1", "00000050", "Martelo"}));
        // Price 10, then quantity and value in pairs: waiting 1 and 10, held 3 and 30, together 4
        // and 40. With the ten text columns before them these seven make the 17.
        QCOMPARE(book[6].mid(10), (sheet::CellRow{10.0, 1.0, 10.0, 3.0, 30.0, 4.0, 40.0}));

        // The name is stored in lower case to show the upper-casing. No tool carries this
        // contract, so the export must also succeed with no data rows.
        w.contrato->setCurrentIndex(w.contrato->findText(QStringLiteral("obra x")));
        QVERIFY(w.exporta());
        reader = sheet::openWorkbook(w.ultimaExportacao().path, &error);
        // Emptied so that the row compared next can only come from the new workbook and not from
        // the one read for C1.
        book.clear();
        reader->readAll(0, &book, &error);
        QCOMPARE(book.value(2).value(0).toString(), QStringLiteral("Contrato: OBRA X"));
        QVERIFY(prompt.messages.isEmpty());
    }
};

QTEST_MAIN(TestFinancialSummary)
#include "test_financialsummary.moc"
