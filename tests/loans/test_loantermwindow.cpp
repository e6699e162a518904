// The loan term window as a clerk uses it, offscreen on a seeded database: the holder
// lists, a preview that writes nothing, an issue stamped when its preview closes, a
// reprint by number of either type, the lending company and the window's messages.
#include "data/Db.h"
#include "loans/terms/windows/LoanTermWindow.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/GridCuts.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::loans;

class TestLoanTermWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    std::unique_ptr<FixedClock> fixed;
    QTemporaryDir m_dir;
    QStringList m_shown; // the text of each term previewed, in order
    QString m_stampsDuringPreview;

    static void grab(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        QCoreApplication::processEvents();
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    QString stamps(const char *column)
    {
        return tdb->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Numero, '=', COALESCE(%1, '-')) ORDER BY Numero) "
                                          "FROM emprestimos").arg(QLatin1String(column))).toString();
    }
    static QStringList column(QTableView *g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->model()->index(r, c).data().toString();
        return out;
    }
    static void pick(QTableView *g, int row) { g->setCurrentIndex(g->model()->index(row, 0)); }

private slots:
    void initTestCase()
    {
        fixed = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        Clock::install(fixed.get());
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('001', 'Alfa'), ('002', 'Beta')"));
        QVERIFY(tdb->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome, CPF) VALUES "
                          "('00000012', '001', 'Rui', '111.222.333-44'), ('00000013', '001', 'Ana', ''), "
                          "('00000012', '002', 'Rui Beta', '')"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Unidade) VALUES ('00000001', 'Furadeira', 'PC'), "
                          "('00000002', 'Alicate', 'PC')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000010', 'Luva')"));
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa, CNPJ) VALUES ('Cedente Um', '11.111.111/0001-11'), "
                          "('Cedente Dois', '22.222.222/0001-22')"));
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            m_stampsDuringPreview = stamps("NumResp") + QLatin1Char('|') + stamps("NumDevol");
            const QString grabs = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
            const QString name = QStringLiteral("tform109_term%1.pdf").arg(m_shown.size());
            const QString pdf = grabs.isEmpty() ? m_dir.filePath(name) : grabs + QLatin1Char('/') + name;
            QString error;
            QStringList words;
            if (report::savePdf(r, pdf, &error))
                for (const test::PdfWord &w : test::pdfWords(pdf))
                    words << w.text;
            m_shown << words.join(QLatin1Char(' '));
        });
    }
    void cleanupTestCase()
    {
        report::setPreviewHandler({});
        tdb.reset();
        Clock::install(nullptr);
    }
    void init()
    {
        m_shown.clear();
        QVERIFY(tdb->exec("DELETE FROM emprestimos"));
        QVERIFY(tdb->exec("DELETE FROM isorelato"));
        QVERIFY(tdb->exec("UPDATE numeros SET NTEmprestimo = 0, NDEmprestimo = 0"));
        // Rui (001): two tools untermed, one returned; an EPI untermed. Ana: one tool.
        // Rui (002): a tool returned and termed, waiting for its return term.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "NumResp, DataDevol, NumDevol) VALUES "
                          "(1, '00000012', '001', '00000002', 'F', 1.5, '2026-03-02', NULL, NULL, NULL), "
                          "(2, '00000012', '001', '00000001', 'F', 1, '2026-03-03', NULL, '2026-03-05', NULL), "
                          "(3, '00000012', '001', '00000010', 'E', 3, '2026-03-01', NULL, NULL, NULL), "
                          "(4, '00000013', '001', '00000001', 'F', 1, '2026-03-01', NULL, NULL, NULL), "
                          "(5, '00000012', '002', '00000001', 'F', 2, '2026-02-01', 7, '2026-03-04', NULL)"));
    }

    // The lists by holder name; a preview shows "CONSULTA" and writes nothing; an
    // issue shows its number, stamps the holder's lines when the preview closes and the
    // holder leaves the list; the return term takes the other counter.
    void issueFromTheLists()
    {
        test::ScriptedPrompt prompt;
        LoanTermWindow w(tdb->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.kindBox(0, 'F')->isChecked() && !w.kindBox(0, 'E')->isChecked());
        QVERIFY(w.kindBox(1, 'E')->isChecked());
        QCOMPARE(column(w.holderGrid(0, 'F'), 3), (QStringList{"Ana", "Rui"}));
        QCOMPARE(column(w.holderGrid(0, 'E'), 3), (QStringList{"Rui"}));
        QCOMPARE(column(w.holderGrid(1, 'F'), 3), (QStringList{"Rui", "Rui Beta"}));
        QCOMPARE(column(w.holderGrid(1, 'F'), 0), (QStringList{"001", "002"}));
        QCOMPARE(w.companyName(0)->text(), QString("Cedente Dois"));
        grab(&w, "tform109_resp");

        // A double click fills the display fields and ticks the kind.
        const QModelIndex rui = w.holderGrid(0, 'E')->model()->index(0, 3);
        emit w.holderGrid(0, 'E')->doubleClicked(rui);
        QVERIFY(w.kindBox(0, 'E')->isChecked() && !w.kindBox(0, 'F')->isChecked());
        QCOMPARE(w.holderField(0)->text(), QString("Rui"));
        QCOMPARE(w.entityField(0)->text(), QString("Alfa"));
        w.kindBox(0, 'F')->setChecked(true);
        pick(w.holderGrid(0, 'F'), 1); // Rui

        w.nextCompany(0)->click();
        QCOMPARE(w.companyName(2)->text(), QString("Cedente Um"));
        w.previewButton(0)->click();
        QCOMPARE(m_shown.size(), 1);
        QVERIFY2(m_shown[0].contains("CONSULTA") && m_shown[0].contains("Cedente Um") && m_shown[0].contains("1.5"),
                 qPrintable(m_shown[0]));
        QVERIFY(m_shown[0].contains("TERMO DE RESPONSABILIDADE DE EMPRÉSTIMO - FERRAMENTA"));
        QCOMPARE(stamps("NumResp"), QString("1=-,2=-,3=-,4=-,5=7"));
        QCOMPARE(tdb->scalar("SELECT NTEmprestimo FROM numeros").toInt(), 0);

        w.issueButton(0)->click();
        QCOMPARE(m_shown.size(), 2);
        QVERIFY2(m_shown[1].contains("Nº 1") && !m_shown[1].contains("CONSULTA"), qPrintable(m_shown[1]));
        QCOMPARE(m_stampsDuringPreview.section('|', 0, 0), QString("1=-,2=-,3=-,4=-,5=7"));
        QCOMPARE(stamps("NumResp"), QString("1=1,2=1,3=-,4=-,5=7"));
        QCOMPARE(column(w.holderGrid(0, 'F'), 3), (QStringList{"Ana"}));
        QVERIFY(prompt.messages.isEmpty());

        // The return tab: Rui of entity 002, the EPI box ticked at start.
        w.pages()->setCurrentIndex(1);
        w.kindBox(1, 'F')->setChecked(true);
        pick(w.holderGrid(1, 'F'), 1);
        w.issueButton(1)->click();
        QCOMPARE(stamps("NumDevol"), QString("1=-,2=-,3=-,4=-,5=1"));
        QVERIFY2(m_shown.last().contains("Nº 1") && m_shown.last().contains("Rui Beta"), qPrintable(m_shown.last()));
        QCOMPARE(tdb->scalar("SELECT NTEmprestimo FROM numeros").toInt(), 1);
        QCOMPARE(column(w.holderGrid(1, 'F'), 3), (QStringList{"Rui"}));
        grab(&w, "tform109_return");
    }

    // No kind ticked: "Emite termo" only refreshes and "Visualiza termo" does nothing;
    // lines gone since the list was read: the preview's message by kind, the issue's
    // message and a spent number.
    void nothingToPrint_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("previewMessage");
        QTest::newRow("EPI") << QChar('E') << "Nenhum envio para este titular";
        QTest::newRow("tool") << QChar('F') << "Nenhum envio para o titular";
    }
    void nothingToPrint()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, previewMessage);
        test::ScriptedPrompt prompt;
        LoanTermWindow w(tdb->db());
        w.show();
        w.kindBox(0, 'F')->setChecked(false);
        QVERIFY(tdb->exec("UPDATE emprestimos SET Tipo = 'E' WHERE Numero = 4"));
        w.previewButton(0)->click();
        w.issueButton(0)->click(); // refreshes: Ana is an EPI holder now
        QVERIFY(m_shown.isEmpty() && prompt.messages.isEmpty());
        QCOMPARE(column(w.holderGrid(0, 'E'), 3), (QStringList{"Ana", "Rui"}));
        QCOMPARE(tdb->scalar("SELECT NTEmprestimo FROM numeros").toInt(), 0);

        w.kindBox(0, kind)->setChecked(true);
        pick(w.holderGrid(0, kind), kind == 'E' ? 1 : 0);
        QVERIFY(tdb->exec("UPDATE emprestimos SET NumResp = 99"));
        w.previewButton(0)->click();
        QCOMPARE(prompt.lastMessage(), previewMessage);
        w.issueButton(0)->click();
        QCOMPARE(prompt.lastMessage(), QString("Nenhum envio para este titular"));
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(tdb->scalar("SELECT NTEmprestimo FROM numeros").toInt(), 1);
    }

    // A reprint by number and type: the lists per kind with their counts, a returned
    // loan still on its responsibility term, the type switch reloading, "Nº" and the
    // number on the term, nothing written; a number that is none, or names no loan.
    void reprintByNumber()
    {
        test::ScriptedPrompt prompt;
        QVERIFY(tdb->exec("UPDATE emprestimos SET NumResp = 7 WHERE Numero IN (1, 2)"));
        QVERIFY(tdb->exec("UPDATE emprestimos SET NumDevol = 7 WHERE Numero = 5"));
        LoanTermWindow w(tdb->db());
        w.show();
        w.pages()->setCurrentIndex(2);
        w.numberEdit()->setText("7");
        w.numberLeft();
        QCOMPARE(w.reprintPages()->tabText(1), QString("Ferramentas (3)"));
        QCOMPARE(w.reprintPages()->tabText(0), QString("EPIs"));
        QCOMPARE(w.reprintPages()->currentIndex(), 1);
        QCOMPARE(column(w.reprintGrid('F'), 1), (QStringList{"Rui Beta", "Rui", "Rui"}));
        grab(&w, "tform109_reprint");
        w.reprintType(TermType::Return)->click();
        QCOMPARE(w.reprintPages()->tabText(1), QString("Ferramentas (1)"));
        w.reprintType(TermType::Responsibility)->click();
        // The holder of the first row of the list: Rui Beta's term, his one loan.
        w.reprintButton()->click();
        QCOMPARE(m_shown.size(), 1);
        QVERIFY2(m_shown[0].contains("Nº 7") && m_shown[0].contains("Rui Beta") && !m_shown[0].contains("CONSULTA"),
                 qPrintable(m_shown[0]));
        QCOMPARE(stamps("NumResp"), QString("1=7,2=7,3=-,4=-,5=7"));
        QCOMPARE(tdb->scalar("SELECT NTEmprestimo + NDEmprestimo FROM numeros").toInt(), 0);

        w.numberEdit()->setText("abc");
        w.numberLeft();
        QCOMPARE(prompt.lastMessage(), QString("Não parece ser um número válido"));
        QCOMPARE(w.reprintPages()->tabText(1), QString("Ferramentas"));
        w.numberEdit()->setText("8");
        w.numberLeft();
        w.reprintButton()->click();
        QCOMPARE(prompt.lastMessage(), QString("Nenhum envio para este titular"));
        QCOMPARE(m_shown.size(), 1);
    }

    // Holders and entities as long as their columns take, at the width the window takes
    // on a 1600-pixel screen: no list of the three pages cuts a cell.
    void listsReadWhole()
    {
        test::ScriptedPrompt prompt;
        const QString entity = QStringLiteral("Construtora e Montadora Industrial Alfa Beta Ltda");
        const QString holder = QStringLiteral("Maria Aparecida dos Santos Figueiredo de Albuquerque");
        QVERIFY(tdb->exec(QStringLiteral("UPDATE ecorrelatas SET Nome = '%1' WHERE Codigo = '001'").arg(entity)));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE funciconexo SET Nome = '%1' WHERE Matricula = '00000012'").arg(holder)));
        QVERIFY(tdb->exec("UPDATE emprestimos SET NumResp = 7 WHERE Numero = 2"));
        LoanTermWindow w(tdb->db());
        w.resize(1440, w.height()); // what a 1600-pixel screen gives it
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList cut;
        auto look = [&](QTableView *g, const QString &where) {
            QCoreApplication::processEvents();
            QVERIFY(g->model()->rowCount() > 0);
            for (const QString &c : test::cutCells(g))
                cut << where + QStringLiteral(": ") + c;
        };
        for (int page = 0; page < 2; ++page) {
            w.pages()->setCurrentIndex(page);
            for (QChar kind : {QChar('F'), QChar('E')}) {
                if (auto *tabs = qobject_cast<QTabWidget *>(w.holderGrid(page, kind)->parentWidget()->parentWidget()))
                    tabs->setCurrentWidget(w.holderGrid(page, kind));
                if (w.holderGrid(page, kind)->model()->rowCount() > 0)
                    look(w.holderGrid(page, kind), QStringLiteral("page %1 %2").arg(page).arg(kind));
            }
            grab(&w, QStringLiteral("tform109_long%1").arg(page));
        }
        w.pages()->setCurrentIndex(2);
        w.numberEdit()->setText("7");
        w.numberLeft();
        look(w.reprintGrid('F'), QStringLiteral("reprint"));
        grab(&w, "tform109_long");
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // The reprint's orders, for every kind and both types, against the issue's.
    void reprintOrders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("expected"); // codes as the lines print
        QTest::newRow("Código") << int(LoanTermOrder::Codigo) << "00000001 00000002 00000002";
        QTest::newRow("Nome") << int(LoanTermOrder::Nome) << "00000002 00000002 00000001";
        QTest::newRow("Data entrega") << int(LoanTermOrder::DataEntrega) << "00000002 00000001 00000002";
    }
    void reprintOrders()
    {
        QFETCH(int, order);
        QFETCH(QString, expected);
        QVERIFY(tdb->exec("DELETE FROM emprestimos"));
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "NumResp, DataDevol, NumDevol) VALUES "
                          "(1, '00000012', '001', '00000002', 'F', 1, '2026-03-04', 3, '2026-03-09', 3), "
                          "(2, '00000012', '001', '00000001', 'F', 1, '2026-03-03', 3, '2026-03-08', 3), "
                          "(3, '00000012', '001', '00000002', 'F', 1, '2026-03-01', 3, '2026-03-07', 3)"));
        LoanTermIssue issue(tdb->db());
        for (TermType type : {TermType::Responsibility, TermType::Return}) {
            LoanTermContent c;
            QString error;
            QVERIFY2(issue.readIssued(type, itemkind::tools(), 3, "00000012", "001", LoanTermOrder(order), &c, &error),
                     qPrintable(error));
            QStringList codes;
            for (const LoanTermLine &l : c.lines)
                codes << l.codigo;
            QCOMPARE(codes.join(' '), expected);
            QCOMPARE(c.numero, 3);
        }
        // The issue of a tool term orders "Código" by code alone (then the key), and a
        // return term by return date whatever the choice.
        QVERIFY(tdb->exec("UPDATE emprestimos SET NumResp = NULL, NumDevol = NULL"));
        LoanTermContent c;
        QString error;
        QVERIFY(issue.read(TermType::Return, itemkind::tools(), "00000012", "001", LoanTermOrder(order), &c, &error));
        QStringList codes;
        for (const LoanTermLine &l : c.lines)
            codes << QString::number(l.numero);
        QCOMPARE(codes.join(' '), QString("3 2 1"));
    }
};

QTEST_MAIN(TestLoanTermWindow)
#include "test_loantermwindow.moc"
