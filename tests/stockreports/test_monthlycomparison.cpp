// The monthly comparison: which month column a delivery lands in (the month
// edges, a leap February, January's months of the year before), the average of six,
// the material filter, the period's sums; the window's print with the requisitions
// (a line never supplied shows 0.00 and no date), its two sheets and a bad date.
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "reports/stock/windows/MonthlyComparisonWindow.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::stockreports;

// One seeded database serves the whole run, and Qt Test calls the slots in the order they are
// declared, so a row left behind by one test reaches the tests after it. meses and linhas go
// straight to the query through monta; window drives the same data through the widgets and reads
// back the PDF and the workbook. The sums and counts they check come from the rows of
// initTestCase, so changing one row can move expectations in several tests.
class TestMonthlyComparison : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_tmp;
    // With this date the current month is March 2024 and the six before it run from February back
    // to September 2023, which are the headings window expects.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};

    // Builds the lines for a filter after filling in what the test left unset, so a test names
    // just the fields it is about. The filter is taken by value, so the defaults do not reach the
    // caller's copy.
    QVector<ComparativoMensal::Linha> monta(ComparativoMensal::Filtro f)
    {
        if (!f.kind)
            f.kind = &itemkind::epis();
        if (f.tipoMaterial.isEmpty())
            f.tipoMaterial = QStringLiteral("Todos os tipos de material");
        // The same day as m_clock, so lines built here and lines shown by the window fall in the
        // same months.
        if (!f.hoje.isValid())
            f.hoje = QDate(2024, 3, 15);
        QVector<ComparativoMensal::Linha> out;
        reporting::ReportBuild b(m_db->db());
        // A failed build is a warning, not a test failure by itself; it puts the reason in the log
        // for when the caller's checks on the lines fail.
        if (!ComparativoMensal::monta(b, f, &out))
            qWarning() << b.erro();
        return out;
    }

    // Prints the window into a PDF and rebuilds its text lines from the positions of the words. An
    // empty list means that the print returned false.
    QStringList pdfLines(MonthlyComparisonWindow &w, const QString &nome)
    {
        const QString pdf = m_tmp.filePath(nome);
        // The handler holds references to locals of this call, so it must not stay installed after
        // the return.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf, nullptr, nullptr); });
        const bool ok = w.imprime();
        // Taken off before ok is tested, so the early return does not leave a handler that refers
        // to dead locals.
        report::setPreviewHandler({});
        if (!ok)
            return {};
        // Page and rounded vertical centre identify a line, and the left edge orders the words in
        // it. Centres 100.2 and 100.4 both round to 100 and share a line; a word at 20 comes
        // before one at 80 even if the PDF stores them the other way round. Of two words with the
        // same line and left edge, the later replaces the earlier.
        QMap<QPair<int, int>, QMap<double, QString>> porLinha;
        for (const test::PdfWord &p : test::pdfWords(pdf))
            porLinha[{p.page, qRound(p.box.center().y())}].insert(p.box.left(), p.text);
        QStringList out;
        // One space separates words however wide the gap between columns, and an empty cell leaves
        // no trace. The strings that window searches for are written to suit this.
        for (const auto &l : porLinha)
            out << QStringList(l.values()).join(QLatin1Char(' '));
        return out;
    }

    // Exports the window's list and reads the first sheet back. When the export or the opening
    // fails the result is an empty book, and the callers' value() lookups then give blank rows
    // that fail their comparisons instead of running out of bounds.
    QVector<sheet::CellRow> exporta(MonthlyComparisonWindow &w)
    {
        sheet::ExportOptions o;
        o.folder = m_tmp.filePath(QStringLiteral("x"));
        // Both exports of window use this folder; mkpath also succeeds when it already exists.
        QDir().mkpath(o.folder);
        o.open = false;
        w.setOpcoesExportacao(o);
        QVector<sheet::CellRow> book;
        if (!w.exporta())
            return book;
        QString error;
        auto reader = sheet::openWorkbook(w.ultimaExportacao().path, &error);
        if (reader)
            reader->readAll(0, &book, &error);
        return book;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS")) {
            // The temporary directory normally goes away with the test object. Keeping it is of
            // use only if its generated name is known, hence the message with the path.
            m_tmp.setAutoRemove(false);
            qInfo() << "reports in" << m_tmp.path();
        }
        // The clock is handed over as a pointer to a member. It has to be in place before window
        // runs, which sets no base date and expects 15/03/2024.
        Clock::install(&m_clock);
        m_db = new test::TestDatabase(QStringLiteral("monthlycomp"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // The gloves have 6 in March and 1 in each of the six months before: the average is 6 / 6
        // = 1, and from 1 January to 1 March the sum is 1 + 1 + 6 = 8. Code 00000077 has a
        // delivery but no row in epi, and the hammer is in itens, so neither may add to the four
        // lines. Item 00000009 has no deliveries, which leaves it free for meses.
        const QStringList sql = {
            "INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES ('Alfa Ltda', 100, 300)",
            "INSERT INTO tipomaterial (Tipo) VALUES ('Seguranca'), ('Limpeza')",
            "INSERT INTO epi (Codigo, Nome, Unidade, Quantidade, tipomaterial) VALUES "
            "('00000001', 'Luva', 'PAR', 12, 'Seguranca'), ('00000002', 'Bota', 'PAR', 3, 'Seguranca'), "
            "('00000003', 'Avental', 'UN', 0, 'Limpeza'), ('00000009', 'Teste', 'UN', 0, 'Limpeza')",
            "INSERT INTO itens (Codigo, Nome, Unidade, Quantidade) VALUES ('00000050', 'Martelo', 'UN', 2)",
            // Gloves one each month back and six this month; boots none; an apron of
            // another kind's code; a pending EPI is no delivery.
            "INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, Quantidade) VALUES "
            "(1, '1', '00000001', 'E', '2024-03-01', 6), (2, '1', '00000001', 'E', '2024-02-10', 1), "
            "(3, '1', '00000001', 'E', '2024-01-10', 1), (4, '1', '00000001', 'E', '2023-12-10', 1), "
            "(5, '1', '00000001', 'E', '2023-11-10', 1), (6, '1', '00000001', 'E', '2023-10-10', 1), "
            "(7, '1', '00000001', 'E', '2023-09-10', 1), (8, '1', '00000003', 'F', '2024-03-02', 9), "
            "(9, '1', '00000003', 'E', '2024-03-03', 2), (10, '1', '00000077', 'E', '2024-03-03', 5)",
            "INSERT INTO aenviarepi (contador, Matricula, Codigo, DataCriacao, Quantidade) VALUES "
            "(1, '1', '00000002', '2024-03-05', 4)",
            "INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Forn Um'), ('00002', 'Forn Dois')",
            "INSERT INTO regrequisita (Numero, Data) VALUES (1, '2024-01-05'), (2, '2023-08-01')",
            "INSERT INTO requisita (AutoNumero, Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade, DtEntrega) VALUES "
            "(1, 1, '00001', '00000001', 'E', 'P1', 10, '2024-02-01'), "
            "(2, 1, '00001', '00000003', 'E', 'P2', 5, NULL), "
            "(3, 2, '00001', '00000001', 'E', 'P0', 7, NULL)",
            // Four gloves supplied under P1 by the line's supplier; another supplier's do not count.
            "INSERT INTO aquisicoes (Contador, Data, Fornecedor, Item, Qtdade, Tipo, Pedido) VALUES "
            "(1, '2024-01-20', '00001', '00000001', 4, 'E', 'P1'), (2, '2024-01-22', '00002', '00000001', 100, 'E', 'P1')",
        };
        for (const QString &s : sql)
            QVERIFY2(m_db->exec(s), qPrintable(s));
    }
    // The clock is uninstalled here because m_clock dies with the test object and the installed
    // pointer would then dangle.
    void cleanupTestCase()
    {
        delete m_db;
        Clock::install(nullptr);
    }

    // Where one delivery of "00000009" lands: -1 nowhere, 0 "NO MÊS", k months back.
    void meses_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<int>("coluna");
        // Six months back from March 2024 is September 2023, so its first day still lands in the
        // last column; 31 August, one day earlier, is outside.
        QTest::newRow("first day six months back") << QDate(2024, 3, 15) << QDate(2023, 9, 1) << 6;
        QTest::newRow("the day before it") << QDate(2024, 3, 15) << QDate(2023, 8, 31) << -1;
        // The current month is taken whole, not up to the base date: 31 March counts although the
        // base is the 15th.
        QTest::newRow("last day of the month") << QDate(2024, 3, 15) << QDate(2024, 3, 31) << 0;
        QTest::newRow("after the month") << QDate(2024, 3, 15) << QDate(2024, 4, 1) << -1;
        QTest::newRow("leap February") << QDate(2024, 3, 15) << QDate(2024, 2, 29) << 1;
        QTest::newRow("January, December before") << QDate(2024, 1, 10) << QDate(2023, 12, 31) << 1;
        QTest::newRow("January, July six back") << QDate(2024, 1, 10) << QDate(2023, 7, 1) << 6;
        // February has no 31st. The columns go by calendar month, May less three being February,
        // and not by stepping back from the day itself.
        QTest::newRow("base on the 31st") << QDate(2024, 5, 31) << QDate(2024, 2, 29) << 3;
    }
    // Adds one delivery, builds the lines and checks that it shows in the expected column and in
    // none of the others.
    void meses()
    {
        QFETCH(QDate, hoje);
        QFETCH(QDate, data);
        QFETCH(int, coluna);
        // Counter 99 is clear of the seeded 1 to 10, so the delete below removes just this row.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO historicoenvios (Contador, Codigo, Tipo, Data, Quantidade) "
                                          "VALUES (99, '00000009', 'E', '%1', 1)")
                               .arg(data.toString(Qt::ISODate))));
        ComparativoMensal::Filtro f;
        f.hoje = hoje;
        const QVector<ComparativoMensal::Linha> l = monta(f);
        // Deleted before the checks, since a failing check leaves the function at once and the row
        // would then spoil the next data rows and linhas.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM historicoenvios WHERE Contador = 99")));
        const auto it = std::find_if(l.begin(), l.end(), [](const auto &x) { return x.codigo == "00000009"; });
        // The item must have a line even where the expected column is -1: an item without
        // deliveries is listed with zeros.
        QVERIFY(it != l.end());
        QCOMPARE(it->noMes, coluna == 0 ? 1.0 : 0.0);
        // mes[0] is one month back and mes[5] six back. Looking at all six catches a delivery that
        // is counted in two columns as well as one in the wrong column.
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(it->mes[k - 1], coluna == k ? 1.0 : 0.0);
    }

    void linhas()
    {
        ComparativoMensal::Filtro f;
        QVector<ComparativoMensal::Linha> l = monta(f);
        // One line for each row of epi, in code order, whether or not anything was delivered.
        QCOMPARE(l.size(), 4);
        QCOMPARE(l[0].codigo, QStringLiteral("00000001"));
        QCOMPARE(l[0].noMes, 6.0);
        QCOMPARE(l[0].media(), 1.0); // the current month is not in it
        QCOMPARE(l[0].estoque, 12.0);
        QCOMPARE(l[1].noMes, 0.0);   // the pending boots do not count
        QCOMPARE(l[1].media(), 0.0);
        QCOMPARE(l[2].noMes, 2.0);   // the tool delivery of the same code does not
        // A material type, and a typed "Todos..." that means all.
        f.tipoMaterial = QStringLiteral("Limpeza");
        // Apron and the test item 00000009 are the two of this type.
        l = monta(f);
        QCOMPARE(l.size(), 2);
        QCOMPARE(l[0].codigo, QStringLiteral("00000003"));
        f.tipoMaterial = QStringLiteral("Todos-x");
        // No material type has this name, so taking it literally would give no lines.
        QCOMPARE(monta(f).size(), 4);
        // The period: one sum per item; by name.
        f.modo = ComparativoMensal::Periodo;
        f.de = QDate(2024, 1, 1);
        // The last day is part of the period: the 6 gloves of 1 March are needed to reach 8. The
        // apron's delivery of 3 March falls after it and gives 0.
        f.ate = QDate(2024, 3, 1);
        f.porNome = true;
        l = monta(f);
        QStringList got;
        for (const auto &x : l)
            got << x.nome + QLatin1Char('=') + QString::number(x.noMes);
        // In this mode noMes carries the sum of the period.
        QCOMPARE(got, (QStringList{"Avental=0", "Bota=0", "Luva=8", "Teste=0"}));
        // Blank dates read as day zero: nothing is between them.
        f.de = f.ate = QDate(1899, 12, 30);
        l = monta(f);
        // In name order the gloves are third, and their sum drops from 8 to 0.
        QCOMPARE(l.value(2).noMes, 0.0);
    }

    // The window: the six-month print with the requisitions, the sheets of both
    // modes, and a bad date refused.
    void window()
    {
        test::ScriptedPrompt prompt;
        MonthlyComparisonWindow w(m_db->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.tipoMaterial->currentText(), QStringLiteral("Todos os tipos de material"));
        // The types are listed by name, as Seguranca was inserted first.
        QCOMPARE(w.tipoMaterial->itemText(1), QStringLiteral("Limpeza"));
        QVERIFY(!w.data1->isEnabled());
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS"))
            w.grab().save(m_tmp.filePath(QStringLiteral("TForm132.png")));

        w.requisicoes->setChecked(true);
        QStringList lines = pdfLines(w, QStringLiteral("seis.pdf"));
        QVERIFY(!lines.isEmpty());
        QString t = lines.join(QLatin1Char('\n'));
        // Of the supply under P1, the 4 from supplier 00001 appear and the 100 from 00002 do not.
        // Words are joined by single spaces in pdfLines, so each string must match a run of
        // neighbouring cells.
        for (const char *s : {"COMPARATIVO DE ENTREGAS NOS ÚLTIMOS SEIS MESES", "Tipo: EPI - Equipamentos de Proteção",
                              "Tipo Material: Todos os tipos de material", "Data base: 15/03/2024",
                              "FEV/2024 JAN/2024 DEZ/2023 NOV/2023 OUT/2023 SET/2023 MÉDIA",
                              "00000001 Luva 12.00 PAR 6.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00",
                              "REQUISIÇÕES PARA O ITEM", "05/01/2024 1 00001 Forn Um 10.00 20/01/2024 01/02/2024 4.00",
                              // Never supplied: 0.00 and no supply date.
                              "05/01/2024 1 00001 Forn Um 5.00 0.00"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        // The requisition before the window is not listed; boots have none, so no sub-list.
        QVERIFY(!t.contains(QStringLiteral("7.00")));
        // The gloves and the apron have a requisition dated inside the window. The other one, 7
        // gloves on 1 August 2023, is older than September. The check for 7.00 above holds only
        // while no other figure in the print ends that way.
        QCOMPARE(t.count(QStringLiteral("REQUISIÇÕES PARA O ITEM")), 2);

        QVector<sheet::CellRow> book = exporta(w);
        QCOMPARE(book.value(1).value(0).toString(), QStringLiteral("COMPARATIVO DE ENTREGAS - ÚLTIMOS 6 MESES"));
        QCOMPARE(book.value(2).value(0).toString(), QStringLiteral("Tipo: EPI  Data base: 15/03/2024"));
        QCOMPARE(book.value(3).value(0).toString(), QStringLiteral("Tipo de material: Todos os tipos de material"));
        QCOMPARE(book.value(4), (sheet::CellRow{"Código", "Descrição", "Unidade", "Tipo", "Qt Estoque", "No Mês",
                                                 "-FEV/2024-", "-JAN/2024-", "-DEZ/2023-", "-NOV/2023-", "-OUT/2023-",
                                                 "-SET/2023-"}));
        QCOMPARE(book.value(5), (sheet::CellRow{"00000001", "Luva", "PAR", "Seguranca", 12.0, 6.0, 1.0, 1.0, 1.0, 1.0,
                                                 1.0, 1.0}));
        // Rows 0 to 4 are titles and headings, followed by the four items.
        QCOMPARE(book.size(), 9);

        // The period mode, portrait, by name.
        w.modo->escolhe(1);
        // The signal is sent by hand, as a user's click would send it; the dates are expected to
        // be enabled after it.
        emit w.modo->clicado(1);
        QVERIFY(w.data1->isEnabled());
        w.ordem->escolhe(1);
        w.data1->setTexto(QStringLiteral("01/01/2024"));
        w.data2->setTexto(QStringLiteral("01/03/2024"));
        lines = pdfLines(w, QStringLiteral("periodo.pdf"));
        t = lines.join(QLatin1Char('\n'));
        for (const char *s : {"ENTREGAS REALIZADAS NO PERÍODO", "Período: 01/01/2024 a 01/03/2024",
                              "CÓDIGO DESCRIÇÃO ESTOQUE QTDADE UNID", "00000001 Luva 12.00 8.00 PAR",
                              "Data Número Código Fornecedor"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        // By code the gloves would come first, so this shows that the print follows the chosen
        // order.
        QVERIFY(t.indexOf(QStringLiteral("Avental")) < t.indexOf(QStringLiteral("Luva")));
        book = exporta(w);
        QCOMPARE(book.value(1).value(0).toString(), QStringLiteral("TOTAL DE ENTREGAS NO PERÍODO"));
        QCOMPARE(book.value(2).value(0).toString(), QStringLiteral("Tipo: EPI  Período: 01/01/2024 a 01/03/2024"));
        QCOMPARE(book.value(4), (sheet::CellRow{"Código", "Descrição", "Unidade", "Tipo", "Qt Estoque", "Qtdade"}));
        // Avental and Bota take rows 5 and 6, which puts the gloves in row 7.
        QCOMPARE(book.value(7), (sheet::CellRow{"00000001", "Luva", "PAR", "Seguranca", 12.0, 8.0}));

        // Well formed, but February 2024 ends on the 29th, so the print must stop with a message.
        w.data2->setTexto(QStringLiteral("30/02/2024"));
        QVERIFY(!w.imprime());
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("não é uma data válida")));
    }
};

// The Q_OBJECT class is declared in this source and not in a header, so its moc output has to be
// included after it.
QTEST_MAIN(TestMonthlyComparison)
#include "test_monthlycomparison.moc"
