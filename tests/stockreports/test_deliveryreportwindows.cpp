// The windows of what the store handed out, as a clerk uses them: the items
// expected back in a period (ends included, a zero date never due, empty sections
// left out, the default period over tools and EPIs) and the terms printed in a
// period (groups at each change of type, one date is no period).
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "reports/stock/windows/ExpectedReturnsWindows.h"
#include "reports/stock/windows/PrintedTermsWindow.h"
#include "reports/stock/windows/Registration.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::stockreports;

namespace {

struct PreviewCatcher {
    explicit PreviewCatcher(QString pdfPath) : pdf(std::move(pdfPath))
    {
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            ++shown;
            report::savePdf(r, pdf, nullptr, &pages);
            csv = report::csvText(r, 0);
            header = r.report().header;
        });
    }
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    QStringList words() const
    {
        QStringList w;
        for (const test::PdfWord &p : test::pdfWords(pdf))
            w << p.text;
        return w;
    }
    QString text() const { return words().join(QLatin1Char(' ')); }
    int shown = 0, pages = 0;
    QString pdf, csv;
    report::HeaderBlock header;
};

QStringList coluna(const LinhasModel *m, const char *campo, const char *formato = "yyyy-MM-dd")
{
    QStringList out;
    for (int i = 0; i < m->rowCount(); ++i) {
        const QVariant v = m->linhas().valor(i, QString::fromLatin1(campo));
        out << (v.isNull() ? QString() : v.typeId() == QMetaType::QDate ? v.toDate().toString(QString::fromLatin1(formato)) : v.toString());
    }
    return out;
}

} // namespace

class TestDeliveryReportWindows : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_tmp;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 31), QTime(10, 0))};

    bool exec(const QString &s) { return m_db->exec(s); }
    void keep(QWidget &w, const char *name)
    {
        if (!qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS"))
            return;
        w.show();
        QApplication::processEvents();
        w.grab().save(m_tmp.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS")) {
            m_tmp.setAutoRemove(false);
            qInfo() << "reports in" << m_tmp.path();
        }
        Clock::install(&m_clock);
        m_db = new test::TestDatabase(QStringLiteral("delivrepwin"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        const QStringList sql = {
            "INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES ('Alfa Ltda', 100, 300)",
            "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000010', 'Ana Souza', 'Alfa'), ('00000020', 'Bruno Lima', 'Alfa')",
            "INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('00000001', 'Luva', 10)",
            "INSERT INTO itens (Codigo, Nome, Quantidade) VALUES ('00000050', 'Martelo', 3)",
            "INSERT INTO insumos (Codigo, Nome, Quantidade) VALUES ('00000090', 'Fita', 8)",
            // Both ends of March, one day after it, day zero (no date) and none.
            "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Hora, Quantidade, Unidade, Dtdevolver, NumeroResp) VALUES "
            "(1, '00000010', '00000001', '2024-01-02', '08:05', 1, 'PAR', '2024-03-01', 11), "
            "(2, '00000020', '00000001', '2024-01-03', '09:00', 2, 'PAR', '2024-03-31', 12), "
            "(3, '00000010', '00000001', '2024-01-04', '09:00', 3, 'PAR', '2024-04-01', 13), "
            "(4, '00000010', '00000001', '2024-01-05', '09:00', 4, 'PAR', '1899-12-30', 14), "
            "(5, '00000010', '00000001', '2024-01-06', '09:00', 5, 'PAR', NULL, 15)",
            // The only tool with an expected date holds day zero.
            "INSERT INTO envioferramenta (contador, Matricula, Codigo, Data, Quantidade, Dtdevolver) VALUES "
            "(1, '00000020', '00000050', '2024-01-02', 1, '1899-12-30')",
            // Misc items with and without their term.
            "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Quantidade, DtDevolver, NumeroTermo) VALUES "
            "(1, '00000010', '00000090', '2024-01-02', 1, '2024-03-10', NULL), "
            "(2, '00000020', '00000090', '2024-01-02', 2, '2024-03-11', 5)",
            "INSERT INTO registrode_epi (Tipo, Numero, Data, Matricula) VALUES ('R', 10, '2024-03-05', '00000010'), "
            "('D', 4, '2024-03-01', '00000020'), ('R', 11, '2024-03-31', '00000010'), ('R', 12, NULL, '00000010')",
            "INSERT INTO registrosdevresp (Tipo, Numero, Data, Matricula) VALUES ('R', 7, '2024-02-01', '00000020'), "
            "('D', 8, '2024-03-15', '00000099')",
        };
        for (const QString &s : sql)
            QVERIFY2(exec(s), qPrintable(s));
    }
    void cleanupTestCase()
    {
        delete m_db;
        Clock::install(nullptr);
    }

    // Items expected back: today for both dates, the period's ends included, a zero
    // or missing date never due, misc items with or without a term, the empty tool
    // section left out of the print, a blank date keeping the lists.
    void expectedReturns()
    {
        test::ScriptedPrompt prompt;
        ExpectedReturnsWindow w(m_db->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.data1->texto(), QStringLiteral("31/03/2024"));
        QCOMPARE(w.data2->texto(), QStringLiteral("31/03/2024"));
        QCOMPARE(coluna(w.modelos[0], "Matricula"), QStringList{"00000020"});

        w.data1->setTexto(QStringLiteral("01/03/2024"));
        QVERIFY(w.filtro());
        QCOMPARE(coluna(w.modelos[0], "DtDevolver"), (QStringList{"2024-03-01", "2024-03-31"}));
        QCOMPARE(coluna(w.modelos[0], "NomeEmpregado"), (QStringList{"Ana Souza", "Bruno Lima"}));
        QCOMPARE(w.modelos[1]->rowCount(), 0);
        QCOMPARE(coluna(w.modelos[2], "NumeroTermo"), (QStringList{"", "5"}));
        keep(w, "TForm86");

        PreviewCatcher p(m_tmp.filePath("previstas.pdf"));
        QVERIFY(w.imprime());
        QCOMPARE(p.shown, 1);
        QCOMPARE(p.header.title, QStringLiteral("ITENS COM A PREVISÃO DE DATA PARA DEVOLUÇÃO NO PERÍODO"));
        const QString t = p.text();
        for (const char *s : {"Período : 01/03/2024 a 31/03/2024", "EPIs PARA DEVOLUÇÃO", "ITENS DIVERSOS PARA DEVOLUÇÃO",
                              "01/03/24", "08:05", "Luva", "Fita", "Unid"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        QVERIFY(!t.contains(QStringLiteral("FERRAMENTAS PARA DEVOLUÇÃO")));

        // Day zero is no date, however wide the period.
        w.data1->setTexto(QStringLiteral("01/01/1800"));
        w.data2->setTexto(QStringLiteral("31/12/2030"));
        QVERIFY(w.filtro());
        QCOMPARE(coluna(w.modelos[0], "NumeroResp"), (QStringList{"11", "12", "13"}));
        QCOMPARE(w.modelos[1]->rowCount(), 0);

        // A blank date rebuilds nothing; the print shows the lists as they stand.
        w.data2->setTexto(QString());
        QVERIFY(exec("DELETE FROM envioepi WHERE contador = 3"));
        QVERIFY(!w.filtro());
        QCOMPARE(w.modelos[0]->rowCount(), 3);
        QVERIFY(w.imprime());
        QVERIFY(p.text().contains(QStringLiteral("04/01/24")));
        QVERIFY(exec("INSERT INTO envioepi (contador, Matricula, Codigo, Data, Hora, Quantidade, Unidade, Dtdevolver) "
                     "VALUES (3, '00000010', '00000001', '2024-01-04', '09:00', 3, 'PAR', '2024-04-01')"));
        QVERIFY(prompt.messages.isEmpty());
    }

    // The window no menu item opens, through the registry: the default period from
    // the tools widened by the EPIs (day zero when no tool has a date), newest first,
    // an impossible date refused without a print.
    void expectedReturnsByDate()
    {
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        QSqlDatabase db = m_db->db();
        registerStockReportWindows(registry, [db] { return db; });
        QCOMPARE(registry.mode(QStringLiteral("TForm83")), WindowMode::Modal);
        {
            std::unique_ptr<QWidget> made(registry.create(QStringLiteral("TForm83")));
            auto *w = qobject_cast<ExpectedReturnsByDateWindow *>(made.get());
            QVERIFY(w);
            w->show();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QCOMPARE(w->data1->texto(), QStringLiteral("30/12/1899"));
            QCOMPARE(w->data2->texto(), QStringLiteral("01/04/2024"));
            QCOMPARE(coluna(w->modelos[1], "DtDevolver"), (QStringList{"2024-04-01", "2024-03-31", "2024-03-01"}));
            QCOMPARE(w->modelos[0]->rowCount(), 0);
            QVERIFY(w->epi->isChecked());
            keep(*w, "TForm83");

            PreviewCatcher p(m_tmp.filePath("pordata.pdf"));
            QVERIFY(w->imprime());
            QCOMPARE(p.header.title, QStringLiteral("RELAÇÃO DE EPI´s  POR DATA PARA DEVOLUÇÃO"));
            QCOMPARE(p.header.lines, QStringList{QStringLiteral("Período : 30/12/1899 a 01/04/2024")});
            const QString t = p.text();
            for (const char *s : {"Dt devol", "Dt Envio", "Nº resp", "Empregado", "Qtdade", "31/03/24", "Bruno Lima"})
                QVERIFY2(t.contains(QString::fromUtf8(s)), s);

            w->data1->setTexto(QStringLiteral("31/02/2024"));
            QVERIFY(!w->imprime());
            QCOMPARE(p.shown, 1);
            QVERIFY(prompt.lastMessage().contains(QStringLiteral("31/02/2024")));
        }

        // A dated tool sets the start; an EPI's day zero does not move it.
        QVERIFY(exec("INSERT INTO envioferramenta (contador, Matricula, Codigo, Data, Quantidade, Dtdevolver) VALUES "
                     "(2, '00000010', '00000050', '2024-01-02', 1, '2024-02-15')"));
        std::unique_ptr<QWidget> made(registry.create(QStringLiteral("TForm83")));
        auto *w = qobject_cast<ExpectedReturnsByDateWindow *>(made.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->data1->texto(), QStringLiteral("15/02/2024"));
        QCOMPARE(w->data2->texto(), QStringLiteral("01/04/2024"));
        QCOMPARE(coluna(w->modelos[0], "NomeItem"), QStringList{"Martelo"});
        w->ferramentas->setChecked(true);
        PreviewCatcher p(m_tmp.filePath("pordata2.pdf"));
        QVERIFY(w->imprime());
        QCOMPARE(p.header.title, QStringLiteral("RELAÇÃO DE FERRAMENTAS POR DATA PARA DEVOLUÇÃO"));
        QVERIFY(p.text().contains(QStringLiteral("Martelo")));
        QVERIFY(exec("DELETE FROM envioferramenta WHERE contador = 2"));
    }

    // A long list opens with its first page; scrolling reads on from where it
    // stopped (newest first, ties in counter order, no row twice or missed), and the
    // print takes every row whatever the grid has read.
    void expectedReturnsByDatePages()
    {
        test::ScriptedPrompt prompt;
        QStringList valores, esperados;
        // 250 tools over 25 dates, ten on each, so pages end inside a date.
        for (int i = 0; i < 250; ++i) {
            const int contador = 100 + i;
            const QDate d = QDate(2024, 5, 1).addDays(i % 25);
            valores << QStringLiteral("(%1, '00000010', '00000050', '2024-01-02', 1, '%2', %1)")
                           .arg(contador)
                           .arg(d.toString(Qt::ISODate));
        }
        QVERIFY(exec("INSERT INTO envioferramenta (contador, Matricula, Codigo, Data, Quantidade, Dtdevolver, NumeroResp) "
                     "VALUES " + valores.join(QLatin1Char(','))));
        for (int dia = 24; dia >= 0; --dia)
            for (int i = dia; i < 250; i += 25)
                esperados << QString::number(100 + i);

        WindowRegistry registry;
        QSqlDatabase db = m_db->db();
        registerStockReportWindows(registry, [db] { return db; });
        std::unique_ptr<QWidget> made(registry.create(QStringLiteral("TForm83")));
        auto *w = qobject_cast<ExpectedReturnsByDateWindow *>(made.get());
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->data2->texto(), QStringLiteral("25/05/2024"));
        LinhasModel *m = w->modelos[0];
        QVERIFY(m->rowCount() < 250);
        QVERIFY(m->canFetchMore({}));
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList lidos;
        for (int i = 0; i < m->rowCount(); ++i)
            lidos << m->linhas().valor(i, QStringLiteral("NumeroResp")).toString();
        QCOMPARE(lidos, esperados);

        // The print, on a fresh window whose grid holds one page only.
        made.reset(registry.create(QStringLiteral("TForm83")));
        w = qobject_cast<ExpectedReturnsByDateWindow *>(made.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(w->modelos[0]->rowCount() < 250);
        w->ferramentas->setChecked(true);
        PreviewCatcher p(m_tmp.filePath("pordata3.pdf"));
        QVERIFY(w->imprime());
        QCOMPARE(p.csv.count(QStringLiteral("Martelo")), 250);
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(exec("DELETE FROM envioferramenta WHERE contador >= 100"));
    }

    // Terms printed: every dated term at first, one date is no period, both ends
    // included, one type; the print groups at each change of type and keeps to one
    // page, and prints only the chosen registers.
    void printedTerms()
    {
        test::ScriptedPrompt prompt;
        PrintedTermsWindow w(m_db->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.data1->texto(), QStringLiteral("00/00/0000"));
        QCOMPARE(coluna(w.modelos[0], "Numero"), (QStringList{"4", "10", "11"}));
        QCOMPARE(coluna(w.modelos[0], "Nome"), (QStringList{"Bruno Lima", "Ana Souza", "Ana Souza"}));
        QCOMPARE(coluna(w.modelos[1], "Numero"), (QStringList{"7", "8"}));
        keep(w, "TForm101");

        w.data1->setTexto(QStringLiteral("05/03/2024"));
        QVERIFY(w.filtro());
        QCOMPARE(w.modelos[0]->rowCount(), 3);
        w.data2->setTexto(QStringLiteral("31/03/2024"));
        QVERIFY(w.filtro());
        QCOMPARE(coluna(w.modelos[0], "Numero"), (QStringList{"10", "11"}));
        QCOMPARE(coluna(w.modelos[1], "Numero"), QStringList{"8"});
        w.data1->setTexto(QString());
        w.data2->setTexto(QString());
        w.tipo->escolhe(2);
        emit w.tipo->clicado(2);
        QCOMPARE(coluna(w.modelos[0], "Numero"), QStringList{"4"});
        QCOMPARE(coluna(w.modelos[1], "Numero"), QStringList{"8"});
        w.tipo->escolhe(0);

        PreviewCatcher p(m_tmp.filePath("termos.pdf"));
        QVERIFY(w.imprime());
        QCOMPARE(p.pages, 1);
        QCOMPARE(p.header.title, QStringLiteral("RELATÓRIO DE TERMOS IMPRESSOS"));
        const QStringList words = p.words();
        // D 4, then R 10 and 11: two groups; the tools R 7, D 8: two more.
        QCOMPARE(words.count(QStringLiteral("EPI")), 2);
        QCOMPARE(words.count(QStringLiteral("FERRAMENTAS")), 2);
        QCOMPARE(words.indexOf(QStringLiteral("EPI"), words.indexOf(QStringLiteral("EPI")) + 1)
                     > words.indexOf(QStringLiteral("4")),
                 true);
        const QString t = words.join(QLatin1Char(' '));
        for (const char *s : {"Período: 00/00/0000 a 00/00/0000", "Legenda:", "Tipo R - Termo de responsabilidade",
                              "Tipo D - Termo de devolução", "05/03/2024"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        QVERIFY(t.indexOf(QStringLiteral("EPI")) < t.indexOf(QStringLiteral("FERRAMENTAS")));

        w.impressao->escolhe(2);
        QVERIFY(w.imprime());
        QCOMPARE(p.words().count(QStringLiteral("EPI")), 0);
        QCOMPARE(p.words().count(QStringLiteral("FERRAMENTAS")), 2);
        QCOMPARE(w.modelos[0]->rowCount(), 3); // the window still shows both lists
        QVERIFY(prompt.messages.isEmpty());
    }
};

QTEST_MAIN(TestDeliveryReportWindows)
#include "test_deliveryreportwindows.moc"
