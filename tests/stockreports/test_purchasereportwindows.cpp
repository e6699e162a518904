// The purchase and finance report windows as a clerk uses them: each previews (read
// back from its PDF) and exports what it should, and each window's own rules.
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "reports/stock/windows/ContractMovementsWindow.h"
#include "reports/stock/windows/LastPurchaseWindow.h"
#include "reports/stock/windows/MiscSalesWindow.h"
#include "reports/stock/windows/PurchasesDeliveriesWindow.h"
#include "reports/stock/windows/SupplierItemsWindow.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::stockreports;

namespace {

// What the window would preview: its PDF's words, its rows as CSV.
struct PreviewCatcher {
    // Puts itself in place of the preview for as long as it lives. The handler captures this
    // object's address, so the catcher must stay where it was built and must not be copied or
    // moved.
    explicit PreviewCatcher(QString pdfPath) : pdf(std::move(pdfPath))
    {
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            ++shown;
            // Each preview is written to the same path, so text() gives the words of the latest
            // one. The header is copied for the same use: after two previews it holds the
            // second's.
            report::savePdf(r, pdf, nullptr, &pages);
            csv = report::csvText(r, 0);
            header = r.report().header;
        });
    }
    // The handler is global and points to this object, so it has to be cleared before the object
    // goes; a later preview would otherwise write into freed memory.
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    // The PDF is read again at every call. The words are joined by single spaces, so a caption of
    // several words can be searched for as one string.
    QString text() const
    {
        QStringList words;
        for (const test::PdfWord &w : test::pdfWords(pdf))
            words << w.text;
        return words.join(QLatin1Char(' '));
    }
    int shown = 0, pages = 0;
    QString pdf, csv;
    report::HeaderBlock header;
};

// Reads the first sheet of an exported workbook. If it cannot be opened the result is empty, which
// the callers notice through their row counts. Where rows are then indexed with [], the count is
// compared first, so a short book ends the test before an index goes out of range.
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

// The slots share one database and one temporary folder. The fixtures are kept apart by month:
// contract movements in January 2024, misc purchases in February, sales in March and April. Two
// slots also change isorelato, and each deletes its own row number first, so neither depends on
// what ran before.
class TestPurchaseReportWindows : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    // Deletes itself with its contents when the test object is destroyed, unless initTestCase
    // turns that off to keep the reports.
    QTemporaryDir m_tmp;

    bool exec(const QString &s) { return m_db->exec(s); }
    // With TAVELMOR_KEEP_REPORTS, a picture of the window beside the PDFs.
    void keep(QWidget &w, const char *name)
    {
        if (!qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS"))
            return;
        w.show();
        // Lets the window handle its pending show and layout events before the picture is taken.
        QApplication::processEvents();
        w.grab().save(m_tmp.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }
    // Gives each export a folder of its own under the temporary one, created here, so that the
    // books of different exports are not mixed.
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
        // Some rows are there to be left out: 00000091 is bought but is in no catalogue, sale R2
        // is in April, and P2 has no entry in indiidi. Contracts C1 and C2 have different items,
        // so choosing one changes the row count.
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
            "INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Acme'), ('00002', 'Acme'), ('00003', 'Zeta')",
            "INSERT INTO comprainsumos (Codigo, Data, Quantidade, ValUnitario, Fornecedor, NotaFiscal) VALUES "
            "('00000090', '2024-02-07', 5, 2, '00001', 'NF7'), ('00000091', '2024-02-08', 1, 3, '00002', 'NF8'), "
            "('00000092', '2024-02-09', 4, 2, '00001', 'NF9')",
            "INSERT INTO insumos (Codigo, Nome) VALUES ('00000092', 'Radio')",
            "INSERT INTO indiidi (Codigo, Patrimonio, Descricao) VALUES ('00000090', 'P1', 'Pilha grande')",
            "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000010', 'Ana Souza', '001')",
            "INSERT INTO vendas (Codigo, Patrimonio, Data, Hora, valor, CodFornece, Matricula, Observacoes) VALUES "
            "('00000090', 'P1', '2024-03-10', '09:05', 5, '00003', '00000010', 'Paga em dia'), "
            "('00000090', 'P2', '2024-03-11', '10:00', 7, NULL, '00000010', NULL), "
            "('00000092', 'R1', '2024-03-12', '11:00', 11, '', '00000010', NULL), "
            "('00000092', 'R2', '2024-04-12', '11:00', 13, '00003', '00000010', NULL)",
        };
        for (const QString &s : sql)
            QVERIFY2(exec(s), qPrintable(s));
        // The session is shared by the whole process, so this holds for every window the slots
        // build.
        session().NomeEmpresaPrincipal = QStringLiteral("Alfa Ltda");
    }
    void cleanupTestCase() { delete m_db; }

    // Entries and exits per contract: checks, the groups and totals printed, the
    // sheet's rows, one contract, nothing ticked.
    void contractMovements()
    {
        // Collects the messages the window shows, so lastMessage() can be compared. It is built
        // before the window in each slot, so it is already there for the first message.
        test::ScriptedPrompt prompt;
        ContractMovementsWindow w(m_db->db());
        keep(w, "TForm140");
        PreviewCatcher p(m_tmp.filePath("140.pdf"));
        // Without dates the window refuses and shows no preview; the count of 1 after the next
        // imprime confirms it.
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Entre com o período!"));
        QVERIFY(!w.contrato->isEnabled());
        // The list has the two contracts and no blank entry. It stays disabled while "all" is
        // ticked, which is how the window opens.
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
        // indexOf finds the first occurrence, so this checks the order of the groups: EPIs, tools,
        // misc items. The sheet's rows follow the same order.
        QVERIFY(text.indexOf(QStringLiteral("EPIs")) < text.indexOf(QStringLiteral("Ferramentas")));
        QVERIFY(text.indexOf(QStringLiteral("Ferramentas")) < text.indexOf(QStringLiteral("Itens diversos")));

        w.setOpcoesExportacao(opcoes(QStringLiteral("140a")));
        QVERIFY(w.exporta());
        QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        // Seven heading rows (0 to 6), the column captions in row 7, then one row for each of the
        // three items: 7 + 1 + 3 = 11.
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
        // Pilha's two delivered units at its catalogue value: 2 x 1.5 = 3.
        QCOMPARE(book[10].value(9).toDouble(), 3.0);

        // One contract: its text in the column; the price rule by its caption.
        QTest::mouseClick(w.todos, Qt::LeftButton);
        // The click above goes through the check box's real signal, and unticking "all" is what
        // enables the list.
        QVERIFY(w.contrato->isEnabled());
        w.contrato->setCurrentText(QStringLiteral("C1"));
        // Changes the price used for each item. Under the default rule Pilha was worth 1.5, its
        // UnitBase; under this one it is worth 2, its dearest purchase line.
        w.regra->escolhe(3);
        w.setOpcoesExportacao(opcoes(QStringLiteral("140b")));
        QVERIFY(w.exporta());
        book = readBook(w.ultimaExportacao().path);
        // Eight rows of headings and captions plus two items. Luva was bought for C2 and drops
        // out.
        QCOMPARE(book.size(), 10); // Martelo and Pilha
        QCOMPARE(book[5].value(0).toString(), QStringLiteral("Contrato: C1"));
        QCOMPARE(book[6].value(0).toString(), QStringLiteral("Base valor: Maior valor de aquisição"));
        QCOMPARE(book[8].value(0).toString(), QStringLiteral("C1"));
        QCOMPARE(book[8].value(3).toDouble(), 30.0);
        QCOMPARE(book[9].value(3).toDouble(), 2.0); // Pilha's February lines: the rule looks at every line

        // With the three kinds unticked there is nothing to list, and the window answers with a
        // message instead of an empty preview. The dates are still filled in, so the period check
        // is not what stops it.
        w.ferramentas->setChecked(false);
        w.epis->setChecked(false);
        w.diversos->setChecked(false);
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Nenhum item com movimentação no período"));
    }

    // Items per supplier: one group per change of supplier code, the period label,
    // the export's fields.
    void supplierItems()
    {
        test::ScriptedPrompt prompt;
        SupplierItemsWindow w(m_db->db());
        keep(w, "TFrmItensfor");
        PreviewCatcher p(m_tmp.filePath("itensfor.pdf"));
        // "All" is ticked at the start and here it refers to the period, so the date fields are
        // disabled until it is cleared.
        QVERIFY(!w.data1->isEnabled());
        // Choice 2 is the misc items: 5 x 2 = 10, 1 x 3 = 3 and 4 x 2 = 8, which make the 21.00
        // looked for below.
        w.tipo->escolhe(2);
        QVERIFY(w.imprime());
        const QString text = p.text();
        // Acme 00001 (Pilha), Acme 00002 (not in the catalogue), then Acme 00001 again (Radio).
        QCOMPARE(text.count(QStringLiteral("Total do fornecedor")), 3);
        for (const char *s : {"Período: Todos", "Não cadastrado", "Total no período", "21.00", "Fornecedor: 00002"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);

        w.todos->setChecked(false);
        QVERIFY(w.data1->isEnabled());
        // Starting on the 8th leaves out NF7 of the 7th. The name Acme resolves to 00001, which
        // leaves out NF8 of 00002. One line is left, NF9.
        w.data1->setTexto(QStringLiteral("08/02/2024"));
        w.data2->setTexto(QStringLiteral("29/02/2024"));
        w.fornecedor->setCurrentText(QStringLiteral("Acme"));
        w.setOpcoesExportacao(opcoes(QStringLiteral("itensfor")));
        QVERIFY(w.exporta());
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.size(), 2); // the first Acme's line of the 9th
        // This export has no heading rows: the captions are row 0 and the data starts at row 1,
        // unlike the contract movements' sheet.
        QCOMPARE(book[0], (sheet::CellRow{"Fornecedor", "Nome fornecedor", "Últ data", "Nota Fiscal", "Tipo", "Código",
                                          "Nome", "Qtdade", "Últ Valor", "Total"}));
        QCOMPARE(book[1].value(3).toString(), QStringLiteral("NF9"));
        // 4 x 2 = 8, the total of the single line.
        QCOMPARE(book[1].value(9).toDouble(), 8.0);
    }

    // Last purchases: the header row made by the first preview, found by the next.
    void lastPurchase()
    {
        test::ScriptedPrompt prompt;
        LastPurchaseWindow w(m_db->db());
        keep(w, "TForm164");
        PreviewCatcher p(m_tmp.filePath("164.pdf"));
        // Removes any header row already there, so the first preview has to create it and the
        // second has to find it. A preview that always inserted would give a count of 2 below.
        QVERIFY(exec("DELETE FROM isorelato WHERE Numero = 159"));
        QVERIFY(w.imprime());
        QVERIFY(w.imprime());
        QSqlQuery q(m_db->db());
        // The aggregates return exactly one row even when nothing matches, so a missing header
        // shows as a count of 0 and not as a failed next().
        QVERIFY(q.exec("SELECT COUNT(*), MIN(Codigo), MIN(datarevisa) FROM isorelato WHERE Numero = 159 AND Nome = 'UltimaCompra'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("REL-0160"));
        QCOMPARE(q.value(2).toDate(), QDate(2018, 1, 17));
        // The catcher holds the second preview's header, so this is the code as read from the
        // existing row.
        QCOMPARE(p.header.code, QStringLiteral("REL-0160"));
        const QString text = p.text();
        for (const char *s : {"RELAÇÃO DE ITENS - ÚLTIMA COMPRA", "EPI", "Localização: Todos os locais de armazenagem",
                              "Tipo de material: Todos os tipos de material", "Luva", "06/01/2024", "2.00"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        w.setOpcoesExportacao(opcoes(QStringLiteral("164")));
        QVERIFY(w.exporta());
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        // value() is used in place of [] because no row count is checked first: a missing row
        // gives an empty one and a failed comparison, not an index out of range.
        QCOMPARE(book.value(0).size(), 7);
        QCOMPARE(book.value(1).value(0).toString(), QStringLiteral("00000001"));
    }

    // Purchases against deliveries: the header row's first and second preview, the
    // deliveries column only on request, the export's six fields.
    void purchasesDeliveries()
    {
        test::ScriptedPrompt prompt;
        PurchasesDeliveriesWindow w(m_db->db());
        keep(w, "TForm168");
        PreviewCatcher p(m_tmp.filePath("168.pdf"));
        // The two previews must differ: the first finds no header row and prints blank code and
        // revision, the second prints what is then stored. Without the deletion the first could
        // already show a code.
        QVERIFY(exec("DELETE FROM isorelato WHERE Numero = 168"));
        w.data1->setTexto(QStringLiteral("01/01/2024"));
        w.data2->setTexto(QStringLiteral("31/01/2024"));
        QVERIFY(w.imprime());
        QCOMPARE(p.header.code, QString());
        QCOMPARE(p.header.revision, QString());
        // "Purchases only" is ticked when the window opens, so the deliveries column is absent
        // until the box is cleared further down.
        QVERIFY(!p.text().contains(QStringLiteral("QT ENTREGAS")));
        QVERIFY(p.text().contains(QStringLiteral("TOTAL")));
        w.somenteCompras->setChecked(false);
        QVERIFY(w.imprime());
        QCOMPARE(p.header.code, QStringLiteral("REL-0168"));
        QVERIFY(!p.header.revision.isEmpty());
        QVERIFY(p.text().contains(QStringLiteral("QT ENTREGAS")));

        // Choice 2 is the misc items, whose purchases are all in February, so the period moves
        // with it.
        w.tipo->escolhe(2);
        w.data1->setTexto(QStringLiteral("01/02/2024"));
        w.data2->setTexto(QStringLiteral("29/02/2024"));
        w.setOpcoesExportacao(opcoes(QStringLiteral("168")));
        QVERIFY(w.exporta());
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.size(), 3); // Pilha and Radio; 00000091 is in no catalogue
        QCOMPARE(book[0].size(), 6);
        // Pilha's single line, 5 units at 2: quantity 5 in this column and value 10 in the next.
        QCOMPARE(book[1].value(2).toDouble(), 5.0);
        QCOMPARE(book[1].value(3).toDouble(), 10.0);

        // Blank dates: day zero, nothing in it.
        w.data1->setTexto(QString());
        w.data2->setTexto(QString());
        QVERIFY(w.exporta());
        // The caption row alone. Blank dates are not refused here, unlike in the contract
        // movements and misc sales windows.
        QCOMPARE(readBook(w.ultimaExportacao().path).size(), 1);
    }

    // Misc sales: the period asked for, every item or one by its padded code, a code
    // not in the catalogue back to all, the unit's description, the empty supplier
    // one group, the export without the notes.
    void miscSales()
    {
        test::ScriptedPrompt prompt;
        MiscSalesWindow w(m_db->db());
        keep(w, "TForm147");
        PreviewCatcher p(m_tmp.filePath("147.pdf"));
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Informe o período para a consulta!"));
        w.data1->setTexto(QStringLiteral("01/03/2024"));
        w.data2->setTexto(QStringLiteral("31/03/2024"));
        // All zeros is the code for "every item" and is what the window opens with.
        QCOMPARE(w.codigo->edit()->text(), QStringLiteral("00000000"));
        QVERIFY(w.imprime());
        const QString text = p.text();
        // The null and the empty supplier code are one group; 00003 another.
        QCOMPARE(text.count(QStringLiteral("Total do fornecedor")), 2);
        // March has three sales: P1 for 5 to supplier 00003, P2 for 7 with a null supplier and R1
        // for 11 with an empty one. The groups are 7 + 11 = 18 and 5, together 23; R2's 13 is from
        // April.
        for (const char *s : {"Período: 01/03/2024 a 31/03/2024", "Pilha grande", "Ana Souza", "Paga em dia", "9:05",
                              "Zeta", "23.00", "18.00", "5.00"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);

        w.codigo->edit()->setText(QStringLiteral("777"));
        // setText does not move the focus, so the check made on leaving the field is called
        // directly. It pads the text, looks the code up and, when it is unknown, gives the message
        // and puts the zeros back.
        w.codigo->sai();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Item não cadastrado!"));
        QCOMPARE(w.codigo->edit()->text(), QStringLiteral("00000000"));
        w.codigo->edit()->setText(QStringLiteral("90"));
        w.codigo->sai();
        // "90" is filled with zeros to eight digits before the lookup, the form in which the
        // catalogue stores its codes.
        QCOMPARE(w.codigo->edit()->text(), QStringLiteral("00000090"));
        QCOMPARE(w.codigo->nome()->text(), QStringLiteral("Pilha"));
        w.setOpcoesExportacao(opcoes(QStringLiteral("147")));
        QVERIFY(w.exporta());
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        // The captions and Pilha's two March sales, P1 and P2. R1 belongs to item 00000092 and is
        // no longer listed.
        QCOMPARE(book.size(), 3);
        QCOMPARE(book[0].size(), 16);
        QVERIFY(!book[0].contains(QStringLiteral("Observações")));
        QCOMPARE(book[0].value(12).toString(), QStringLiteral("Descricao"));
        QCOMPARE(book[1].value(12).toString(), QStringLiteral(""));   // P2 has no unit: null supplier first
        // P1's supplier is 00003, which sorts after the null one, so it is the second data row
        // although its sale is a day earlier than P2's.
        QCOMPARE(book[2].value(12).toString(), QStringLiteral("Pilha grande"));
    }
};

// These tests build real widgets, so they need the full application object and not the GUI-less
// main.
QTEST_MAIN(TestPurchaseReportWindows)
#include "test_purchasereportwindows.moc"
