// The purchase and finance report windows as a clerk uses them: each previews (read
// back from its PDF) and exports what it should, and each window's own rules.
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "reports/stock/windows/ContractMovementsWindow.h"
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

namespace {

// What the window would preview: its PDF's words, its rows as CSV.
struct PreviewCatcher {
    explicit PreviewCatcher(QString pdfPath) : pdf(std::move(pdfPath))
    {
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            ++shown;
            report::savePdf(r, pdf, nullptr, &pages);
            csv = report::csvText(r, 0);
        });
    }
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    QString text() const
    {
        QStringList words;
        for (const test::PdfWord &w : test::pdfWords(pdf))
            words << w.text;
        return words.join(QLatin1Char(' '));
    }
    int shown = 0, pages = 0;
    QString pdf, csv;
};

QVector<sheet::CellRow> readBook(const QString &path)
{
    QString error;
    auto reader = sheet::openWorkbook(path, &error);
    if (!reader)
        return {};
    QVector<sheet::CellRow> rows;
    reader->readAll(0, &rows, &error);
    return rows;
}

} // namespace

class TestPurchaseReportWindows : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_tmp;

    bool exec(const QString &s) { return m_db->exec(s); }
    // With TAVELMOR_KEEP_REPORTS, a picture of the window beside the PDFs.
    void keep(QWidget &w, const char *name)
    {
        if (!qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS"))
            return;
        w.show();
        QApplication::processEvents();
        w.grab().save(m_tmp.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }
    sheet::ExportOptions opcoes(const QString &nome)
    {
        sheet::ExportOptions o;
        o.folder = m_tmp.filePath(nome);
        QDir().mkpath(o.folder);
        o.open = false;
        return o;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS")) {
            m_tmp.setAutoRemove(false);
            qInfo() << "reports in" << m_tmp.path();
        }
        m_db = new test::TestDatabase(QStringLiteral("purchrepwin"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        const QStringList sql = {
            "INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES ('Beta SA', 100, 300), ('Alfa Ltda', 100, 300)",
            "INSERT INTO tipomaterial (Tipo) VALUES ('Aco'), ('Couro')",
            "INSERT INTO contratos (Contrato) VALUES ('C1'), ('C2')",
            "INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase, TipoMaterial) VALUES ('00000050', 'Martelo', 7, 0, 'Aco')",
            "INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase, TipoMaterial) VALUES ('00000001', 'Luva', 10, 2, 'Couro')",
            "INSERT INTO insumos (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000090', 'Pilha', 4, 1.5)",
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Contrato) VALUES "
            "('00000050', 'F', '2024-01-05', 2, 30, 'C1'), ('00000001', 'E', '2024-01-06', 5, 2, 'C2')",
            "INSERT INTO saidainsumos (Matricula, Codigo, Data, Quantidade, NumeroTermo, Contrato) VALUES "
            "('1', '00000090', '2024-01-10', 2, NULL, 'C1')",
        };
        for (const QString &s : sql)
            QVERIFY2(exec(s), qPrintable(s));
        session().NomeEmpresaPrincipal = QStringLiteral("Alfa Ltda");
    }
    void cleanupTestCase() { delete m_db; }

    // Entries and exits per contract: checks, the groups and totals printed, the
    // sheet's rows, one contract, nothing ticked.
    void contractMovements()
    {
        test::ScriptedPrompt prompt;
        ContractMovementsWindow w(m_db->db());
        keep(w, "TForm140");
        PreviewCatcher p(m_tmp.filePath("140.pdf"));
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Entre com o período!"));
        QVERIFY(!w.contrato->isEnabled());
        QCOMPARE(w.contrato->count(), 2);
        w.data1->setTexto(QStringLiteral("01/01/2024"));
        w.data2->setTexto(QStringLiteral("31/01/2024"));

        QVERIFY(w.imprime());
        QCOMPARE(p.shown, 1);
        const QString text = p.text();
        // Martelo 2 x 30 = 60 bought; Luva 5 x 2 = 10; Pilha delivered 2 at 1.5 = 3.
        for (const char *s : {"Relação de Entradas e Saídas x Contratos", "Período: 01/01/2024 a 31/01/2024",
                              "Tipo: Todos os tipos", "Contrato:", "Base valor: Último valor", "TOTAIS DO GRUPO",
                              "TOTAIS DA RELAÇÃO", "Compras", "Devolvidos", "60.00", "70.00", "3.00"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        QVERIFY(text.indexOf(QStringLiteral("EPIs")) < text.indexOf(QStringLiteral("Ferramentas")));
        QVERIFY(text.indexOf(QStringLiteral("Ferramentas")) < text.indexOf(QStringLiteral("Itens diversos")));

        w.setOpcoesExportacao(opcoes(QStringLiteral("140a")));
        QVERIFY(w.exporta());
        QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.size(), 11);
        QCOMPARE(book[0].value(0).toString(), QStringLiteral("Alfa Ltda")); // the first company by name
        QCOMPARE(book[1].value(0).toString(), QStringLiteral("Tavelmor"));
        QCOMPARE(book[2].value(0).toString(), QStringLiteral("RELAÇÃO DE ENTRADAS E SAÍDAS - CONTRAO"));
        QCOMPARE(book[3].value(0).toString(), QStringLiteral("Tipo de material: Todos os tipos"));
        QCOMPARE(book[5].value(0).toString(), QStringLiteral("Contrato: "));
        QCOMPARE(book[7].size(), 12);
        QCOMPARE(book[7].value(11).toString(), QStringLiteral("Vl Devoluções"));
        QCOMPARE(book[8].value(1).toString(), QStringLiteral("00000001"));
        QCOMPARE(book[10].value(1).toString(), QStringLiteral("00000090"));
        QCOMPARE(book[10].value(7).toDouble(), 0.0); // no purchase: empty, 0 in the sheet
        QCOMPARE(book[10].value(9).toDouble(), 3.0);

        // One contract: its text in the column; the price rule by its caption.
        QTest::mouseClick(w.todos, Qt::LeftButton);
        QVERIFY(w.contrato->isEnabled());
        w.contrato->setCurrentText(QStringLiteral("C1"));
        w.regra->escolhe(3);
        w.setOpcoesExportacao(opcoes(QStringLiteral("140b")));
        QVERIFY(w.exporta());
        book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.size(), 10); // Martelo and Pilha
        QCOMPARE(book[5].value(0).toString(), QStringLiteral("Contrato: C1"));
        QCOMPARE(book[6].value(0).toString(), QStringLiteral("Base valor: Maior valor de aquisição"));
        QCOMPARE(book[8].value(0).toString(), QStringLiteral("C1"));
        QCOMPARE(book[8].value(3).toDouble(), 30.0);
        QCOMPARE(book[9].value(3).toDouble(), 0.0); // Pilha never bought

        w.ferramentas->setChecked(false);
        w.epis->setChecked(false);
        w.diversos->setChecked(false);
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Nenhum item com movimentação no período"));
    }
};

QTEST_MAIN(TestPurchaseReportWindows)
#include "test_purchasereportwindows.moc"
