// The stock report windows as a clerk uses them: each previews (read back from its
// PDF), the workbooks hold what they should, a failing statement gives no preview,
// and each window's own rules (the item information per kind, the stock per
// location beyond the 4th decimal, the card's Code 39, the code filter "12" of the
// irrecoverables, a calibration still out).
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "reports/stock/windows/EntradasSaidasWindow.h"
#include "reports/stock/windows/IrrecoverablesWindow.h"
#include "reports/stock/windows/ItemCardsWindow.h"
#include "reports/stock/windows/ItemInfoWindow.h"
#include "reports/stock/windows/ItemListWindows.h"
#include "reports/stock/windows/LocatedStockWindow.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "reports/stock/windows/TestsCalibrationsWindow.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tav;
using namespace tav::stockreports;

namespace {

// What the window would preview: its PDF's words, its rows as CSV.
struct PreviewCatcher {
    // The handler is global and captures this, so the catcher has to stay where it was built while
    // it is installed, and one is in use at a time. Each preview replaces the PDF, the CSV and the
    // header of the one before; shown keeps counting.
    explicit PreviewCatcher(QString pdfPath) : pdf(std::move(pdfPath))
    {
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            ++shown;
            report::savePdf(r, pdf, nullptr, &pages);
            csv = report::csvText(r, 0);
            header = r.report().header;
        });
    }
    // Takes the handler away before the object it points to is gone.
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    // Reads the PDF of the latest preview again at each call. The words are joined by single
    // spaces, so a phrase can be searched whatever the spacing on the page.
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

// The rows of the first sheet, or none when the workbook cannot be opened; the callers' size and
// value() checks then fail.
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

// Leaves a field as a user does, with Tab, so that its exit handling runs. The window has to be
// active for the focus to move; events are processed before and after the key so that both focus
// changes have been dealt with on return.
void leave(QWidget *field)
{
    field->setFocus();
    QApplication::processEvents();
    QTest::keyClick(field, Qt::Key_Tab);
    QApplication::processEvents();
}

} // namespace

class TestStockReportWindows : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    // Holds the PDFs, pictures and workbooks of the whole run and is removed with the test object
    // unless initTestCase switches that off.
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
    // Gives each export a folder of its own, so that one workbook does not meet another; the test
    // reads the path from ultimaExportacao(). With open off no spreadsheet program is started.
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
        // TAVELMOR_KEEP_REPORTS keeps the printed PDFs to look at.
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS")) {
            m_tmp.setAutoRemove(false);
            qInfo() << "reports in" << m_tmp.path();
        }
        m_db = new test::TestDatabase(QStringLiteral("stockrepwin"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // The totals in epi differ from the rows in estoquee on purpose: Luva 10 and 10, Bota
        // 5.00004 against 2 + 3, Avental 3 against 4, Mascara 1 against no row at all. The
        // movements in February and March are there to fall outside January.
        const QStringList sql = {
            "INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES ('Alfa Ltda', 100, 300)",
            "INSERT INTO localizacao (localizacao) VALUES ('ALMOX'), ('OBRA')",
            "INSERT INTO tipomaterial (Tipo) VALUES ('Couro')",
            "INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase, TipoMaterial, Unidade) VALUES "
            "('00000001', 'Luva', 10, 2, 'Couro', 'PAR'), ('00000002', 'Bota', 5.00004, 0, 'Couro', 'PAR'), "
            "('00000120', 'Avental', 3, 0, '', 'UN'), ('00000777', 'Mascara', 1, 0, '', 'UN')",
            "INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001', 'ALMOX', 10), "
            "('00000002', 'ALMOX', 2), ('00000002', 'OBRA', 3), ('00000120', 'OBRA', 4)",
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Local) VALUES "
            "('00000001', 'E', '2024-01-05', 12, 2, 'ALMOX'), ('00000002', 'E', '2024-01-06', 5, 1, 'ALMOX'), "
            "('00000001', 'E', '2024-02-05', 1, 2, 'ALMOX')",
            "INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Quantidade, NumeroTermo) VALUES "
            "('00000010', '00000001', 'E', '2024-01-10', 2, 3)",
            "INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Quantidade) VALUES ('00000010', '00000001', '2024-01-11', 1)",
            "INSERT INTO retornoepi (Codigo, Quantidade, Data, Local, Descricao) VALUES "
            "('00000120', 4, '2024-01-15', 'OBRA', 'Sobra de obra'), ('00000001', 1.5, '2024-01-31', 'ALMOX', 'Achado'), "
            "('00000001', 2, '2024-02-01', 'ALMOX', 'Fora')",
            "INSERT INTO itens (Codigo, Nome, Quantidade, VidaUtil, TipoMaterial) VALUES ('00000050', 'Martelo', 7, 12, 'Aco'), "
            "('00000051', 'Serrote', 2, 0, 'Aco')",
            "INSERT INTO histdev (Ferramenta, Quant, Data) VALUES ('00000050', 2, '2024-01-10')",
            "INSERT INTO devolucao (Ferramenta, Quantidade, Data) VALUES ('00000050', 1, '2024-01-11')",
            "INSERT INTO insumos (Codigo, Nome, Quantidade, Minimo, DadosCompra, Observacoes) VALUES "
            "('00000090', 'Pilha', 4, 2, 'Comprar na loja', 'Guardar seco')",
            "INSERT INTO saidainsumos (Matricula, Codigo, Data, Quantidade, NumeroTermo) VALUES "
            "('00000010', '00000090', '2024-01-10', 2, 0)",
            "INSERT INTO vendas (Codigo, Patrimonio, Data, valor) VALUES ('00000090', 'P1', '2024-01-10', 5), "
            "('00000090', 'P2', '2024-01-10', 5)",
            "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000010', 'Ana Souza', '001')",
            "INSERT INTO irrecuperavel (Codigo, Tipo, Quantidade, Data, DataBaixa, Matricula, Patrimonio, Defeito) VALUES "
            "('00000120', 'E', 2, '2024-01-03', '2024-01-03', '00000010', 'A-1', 'Rasgado'), "
            "('00000777', 'E', 1, '2024-02-10', '2024-02-10', '00000010', 'A-2', 'Quebrou'), "
            "('00000001', 'E', 1, '2024-03-01', '2024-03-01', '00000010', 'a-3', 'Furado'), "
            "('00000050', 'F', 1, '2023-12-20', '2023-12-20', '00000010', 'F-1', 'Cabo'), "
            "('99999999', 'E', 1, '2023-01-01', '2023-01-01', '00000010', 'X', 'Sem item')",
            "INSERT INTO afericao (Codigo, Patrimonio, DataIda, HoraIda, Data, Hora, Reponsavel, DataPrevista) VALUES "
            "('00000050', 'F-1', '2024-03-05', '08:00', NULL, NULL, 'Metrologia ABC', '2024-03-20'), "
            "('00000050', 'F-2', '2024-03-02', '09:00', '2024-03-10', '10:00', 'Outra Firma', '2024-03-09')",
        };
        for (const QString &s : sql)
            QVERIFY(exec(s));
        // The workbooks and printed headings checked below expect this company name.
        session().NomeEmpresaPrincipal = QStringLiteral("Alfa Ltda");
    }
    void cleanupTestCase() { delete m_db; }

    // The movement report: checks, print by name, export by code until printed,
    // every number of the sheet, the empty result, a failing statement.
    void entradasSaidas()
    {
        // Catches the messages the window would show, so nothing waits for a click and
        // lastMessage() can be compared.
        test::ScriptedPrompt prompt;
        EntradasSaidasWindow w(m_db->db());
        keep(w, "TForm94");
        PreviewCatcher p(m_tmp.filePath("es.pdf"));
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Entre com o período!"));
        // The test emits clicado itself after escolhe, so that the window's reaction to a click
        // runs too.
        w.modo->escolhe(1);
        emit w.modo->clicado(1);
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Entre com a data para a posição!"));
        // A position needs one date, so the second field goes out of sight.
        QVERIFY(w.data2->isHidden());
        w.modo->escolhe(0);
        emit w.modo->clicado(0);
        w.data1->setTexto(QStringLiteral("01/01/2024"));
        w.data2->setTexto(QStringLiteral("31/01/2024"));

        // Before a print the workbook is in code order; every number is written.
        w.setOpcoesExportacao(opcoes(QStringLiteral("es1")));
        QVERIFY(w.exporta());
        QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.value(0).value(0).toString(), QStringLiteral("Alfa Ltda"));
        QCOMPARE(book.value(2).value(0).toString(), QStringLiteral("RELAÇÃO DE ENTRADAS E SAÍDAS- EPI"));
        QCOMPARE(book.value(5).value(0).toString(), QStringLiteral("Período: 01/01/2024 a 31/01/2024"));
        // Six heading lines come first, the column titles are row 6 and the items start at row 7;
        // with three items that makes 10 rows.
        QCOMPARE(book.value(6).size(), 16);
        QCOMPARE(book.size(), 10); // Luva, Bota, Avental (an extra entry only)
        QCOMPARE(book[7].value(0).toString(), QStringLiteral("00000001"));
        // Purchases 12 + extra 1.5 - deliveries 3 = 10.5; stock 10; value 21; difference 0 (not asked).
        QCOMPARE(book[7].mid(2), (sheet::CellRow{12.0, 1.5, 0.0, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0, 10.5, 10.0, 21.0, 0.0}));
        // Last by code, though it would be first by name; this is what tells the two orders apart.
        QCOMPARE(book[9].value(0).toString(), QStringLiteral("00000120"));

        w.mostraValor->setChecked(true);
        // A real click, because asking for the incompatible items has to switch the difference on
        // as well.
        QTest::mouseClick(w.somenteIncompativel, Qt::LeftButton);
        QVERIFY(w.mostraDiferenca->isChecked());
        QVERIFY(w.imprime());
        QCOMPARE(p.shown, 1);
        // Luva's difference -0.5, Bota's 0.00004 rounds to 0 and goes, Avental's 1.
        QVERIFY(!p.csv.contains(QStringLiteral("Bota")));
        // indexOf gives -1 for a missing word, which would also pass the next line's comparison;
        // so Avental has to be present first.
        QVERIFY(p.csv.indexOf(QStringLiteral("Avental")) >= 0);
        QVERIFY(p.csv.indexOf(QStringLiteral("Avental")) < p.csv.indexOf(QStringLiteral("Luva")));
        // The 21.00 is Luva's balance of 10.5 at 2 each, and the -0.50 is its stock of 10 less
        // 10.5.
        const QString text = p.text();
        for (const char *s : {"Relação de Entradas e Saídas - EPI", "Tipo: Todos os tipos", "Estoque: Todos os estoques",
                              "Período: 01/01/2024 a 31/01/2024", "Empréstimo", "Qt na dt", "Vl estoque", "Dif", "21.00",
                              "-0.50"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        QVERIFY(!text.contains(QStringLiteral("Venda")));

        // After that print the workbook follows the name order.
        w.setOpcoesExportacao(opcoes(QStringLiteral("es2")));
        QVERIFY(w.exporta());
        book = readBook(w.ultimaExportacao().path);
        // Seven lines up to the titles plus Avental and Luva; Bota was dropped by the filter.
        QCOMPARE(book.size(), 9);
        QCOMPARE(book[7].value(1).toString(), QStringLiteral("Avental"));
        // Avental: extra entry 4 less 2 irrecoverable leaves a balance of 2, and the stock on
        // record is 3, so the difference is 1.
        QCOMPARE(book[7].value(15).toDouble(), 1.0);

        // Misc items: the sales column; a location without movements: nothing.
        w.tipoItem->escolhe(2);
        w.somenteIncompativel->setChecked(false);
        w.mostraDiferenca->setChecked(false);
        w.setOpcoesExportacao(opcoes(QStringLiteral("es3")));
        // Pilha has movements in January but no row in estoquei yet, so the list is empty: no
        // workbook, and a message instead.
        QVERIFY(!w.exporta());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Nenhum item com movimentação no período"));
        // The stock row alone brings Pilha into the list; its movements were there before.
        QVERIFY(exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000090', 'ALMOX', 4)"));
        QVERIFY(w.exporta());
        book = readBook(w.ultimaExportacao().path);
        // Misc items have one column more. The sales sit at index 12, so the balance moves from 12
        // to 13.
        QCOMPARE(book.value(6).size(), 17);
        QCOMPARE(book.value(6).value(12).toString(), QStringLiteral("Vendas"));
        QCOMPARE(book.value(7).value(7).toDouble(), 2.0);  // pending with term number 0
        QCOMPARE(book.value(7).value(12).toDouble(), 2.0); // two sales
        // Nothing came in, 2 are pending and 2 were sold: 0 - 2 - 2 = -4.
        QCOMPARE(book.value(7).value(13).toDouble(), -4.0);

        // A failing statement: the database's message, no preview.
        const int before = p.shown;
        // One table out of reach makes one of the report's statements fail; the preview count
        // taken above must stay the same.
        QVERIFY(exec("RENAME TABLE vendas TO vendas_x"));
        QVERIFY(!w.imprime());
        QVERIFY(exec("RENAME TABLE vendas_x TO vendas"));
        QCOMPARE(p.shown, before);
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("vendas")));
    }

    // Item information per kind: the typed code padded, the two sides, "Venda" for
    // misc items only, the photo hidden until an item is found.
    void itemInfo_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        // The figures in the order of campos: 0 to 2 entries and 3 their sum, 4 to 8 exits and 9
        // their sum, 10 the stock.
        QTest::addColumn<QVector<double>>("values");
        // No period is set, so February and March count: purchases 12 + 1, extra entries 1.5 + 2,
        // together 16.5; termed 2, irrecoverable 1 and pending 1 make 4.
        QTest::newRow("EPI") << 0 << QStringLiteral("1")
                             << QVector<double>{13, 3.5, 0, 16.5, 2, 0, 1, 1, 0, 4, 10};
        // Returns are 2 from histdev plus 1 from devolucao; the one exit is the irrecoverable.
        QTest::newRow("tool: both returns") << 1 << QStringLiteral("50")
                                            << QVector<double>{0, 0, 3, 3, 0, 0, 1, 0, 0, 1, 7};
        // The pending line has term number 0 and still counts as 2; the sales count rows, not
        // their value of 5 each.
        QTest::newRow("misc: pending with 0, two sales") << 2 << QStringLiteral("90")
                                                          << QVector<double>{0, 0, 0, 0, 0, 0, 0, 2, 2, 4, 4};
    }
    void itemInfo()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QVector<double>, values);
        test::ScriptedPrompt prompt;
        ItemInfoWindow w(m_db->db());
        w.show();
        // Focus events reach the fields of an active window, and the lookup hangs on leaving the
        // code field.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(!w.botaoImprime()->isVisible());
        w.tipo->escolhe(kind);
        QVERIFY(w.foto->isHidden());
        w.codigo->edit()->setText(typed);
        leave(w.codigo->edit());
        // The code is padded with zeros to eight characters on leaving, so "1" finds 00000001.
        QCOMPARE(w.codigo->edit()->text().size(), 8);
        QVERIFY(!w.codigo->nome()->text().isEmpty());
        QVERIFY(w.foto->isVisible());
        // Eleven fields with three decimals; QString::number writes a point whatever the locale,
        // and the window has to do the same.
        for (int i = 0; i < 11; ++i)
            QCOMPARE(w.campos[i]->text(), QString::number(values[i], 'f', 3));
        if (kind == 0)
            keep(w, "TForm107");

        // A period with blank dates: every figure but the stock is 0.
        QTest::mouseClick(w.periodo, Qt::LeftButton);
        QCOMPARE(w.campos[3]->text(), QStringLiteral("0.000"));
        // The stock is the quantity on record and does not depend on a period.
        QCOMPARE(w.campos[10]->text(), QString::number(values[10], 'f', 3));

        // A code not registered: the kind's message, every figure 0.
        w.codigo->edit()->setFocus();
        w.codigo->edit()->setText(QStringLiteral("4444"));
        // The code becomes 00004444, which no item has.
        leave(w.codigo->edit());
        // Cut before the last letter, so that it fits both the masculine and the feminine form of
        // the kinds' messages.
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("não cadastrad")));
        QCOMPARE(w.campos[10]->text(), QStringLiteral("0.000"));
    }

    // Stock per location: equal beyond the 4th decimal is consistent; the location
    // filter by existence; the sub-list of the chosen location; "Síntese".
    void locatedStock()
    {
        LocatedStockWindow w(m_db->db());
        keep(w, "TForm157");
        PreviewCatcher p(m_tmp.filePath("ls.pdf"));
        QVERIFY(w.imprime());
        QString t = p.text();
        QVERIFY(t.contains(QStringLiteral("RELAÇÃO DE ESTOQUE x LOCALIZAÇÃO")));
        QVERIFY(t.contains(QStringLiteral("(1.000)"))); // Avental: 3 against 4
        QVERIFY(t.contains(QStringLiteral("LOCAL")));
        QVERIFY(t.contains(QStringLiteral("OBRA")));
        // Printing the list has left its form code in isorelato, under the report's number and
        // name.
        QCOMPARE(m_db->scalar("SELECT Codigo FROM isorelato WHERE Numero = 157 AND Nome = 'ConsultEstoque'").toString(),
                 QStringLiteral("REL-0159"));

        // Compares the total on record with the sum over the locations. Bota's 0.00004 is too
        // small to count, while Mascara, with 1 on record and no location row, is listed.
        w.inconsistentes->setChecked(true);
        QVERIFY(w.imprime());
        QVERIFY(!p.csv.contains(QStringLiteral("Bota"))); // 5.00004 against 5
        QVERIFY(p.csv.contains(QStringLiteral("Avental")));
        QVERIFY(p.csv.contains(QStringLiteral("Mascara")));

        w.inconsistentes->setChecked(false);
        w.local->setCurrentText(QStringLiteral("OBRA"));
        w.setOpcoesExportacao(opcoes(QStringLiteral("ls")));
        QVERIFY(w.exporta());
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        // The filter asks whether the item has a row at OBRA, which Luva lacks. The two left are
        // in name order; by code Bota would come first.
        QCOMPARE(book.size(), 3); // labels, Avental, Bota
        QCOMPARE(book[0].value(0).toString(), QStringLiteral("Código"));
        // 2 at ALMOX plus 3 at OBRA: the location chooses the items but does not cut down their
        // sum.
        QCOMPARE(book[2].value(4).toDouble(), 5.0); // QtLocal over every location

        w.sintese->setChecked(true);
        QVERIFY(w.imprime());
        // The short form leaves out the list per location with its QUANTIDADE title; the filter by
        // OBRA is still on.
        QVERIFY(!p.text().contains(QStringLiteral("QUANTIDADE")));
    }

    // The card: no company, the kind's title, the misc columns, the Code 39 decoded.
    void itemCards()
    {
        ItemCardsWindow w(m_db->db());
        keep(w, "TForm144");
        PreviewCatcher p(m_tmp.filePath("card.pdf"));
        w.tipo->escolhe(2);
        QVERIFY(w.imprimeFichas());
        const QString t = p.text();
        // Checked in the header handed to the preview and, further down, in the words on the page.
        QVERIFY(p.header.companyName.isEmpty());
        QVERIFY(t.contains(QStringLiteral("FICHA DE ITENS DIVERSOS")));
        QVERIFY(t.contains(QStringLiteral("Comprar na loja")));
        QVERIFY(t.contains(QStringLiteral("Guardar seco")));
        QVERIFY(!t.contains(QStringLiteral("Alfa")));
        // The bar code can be checked only with both programs installed. QSKIP leaves the
        // function, so the checks after it are not run either.
        if (QStandardPaths::findExecutable("zbarimg").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("zbarimg or pdftoppm missing");
        const QString png = m_tmp.filePath("card");
        // With -singlefile pdftoppm adds no page number to the name, so the picture is card.png,
        // as the next command expects.
        QCOMPARE(QProcess::execute("pdftoppm", {"-r", "200", "-png", "-singlefile", p.pdf, png}), 0);
        QProcess z;
        z.start("zbarimg", {"-q", "--raw", png + ".png"});
        QVERIFY(z.waitForFinished(20000));
        // The bar code has to hold the whole eight-digit code with its leading zeros.
        QCOMPARE(QString::fromLatin1(z.readAllStandardOutput()).trimmed(), QStringLiteral("00000090"));

        // One item chosen: an empty code prints no card.
        w.selecao->escolhe(1);
        emit w.selecao->clicado(1);
        QVERIFY(w.codigo->edit()->isEnabled());
        QVERIFY(w.imprimeFichas());
        // At most the line of titles is left: the preview succeeds but has no item in it.
        QVERIFY(p.csv.count(QLatin1Char('\n')) <= 1);
    }

    // The card's code field, on leaving it and through its search button (tools).
    void itemCardCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("picked"); // search: empty closes the picker without a choice
        QTest::addColumn<QString>("atOpening"); // field and CodigoItemAtual when the picker opens
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("message");
        const QString none = QStringLiteral("Ferramenta não cadastrada!");
        // Padded to eight digits, stored as the session's current item and found.
        QTest::newRow("leave: padded and found") << "50" << false << "" << "" << "00000050" << "00000050" << "Martelo" << "";
        QTest::newRow("leave: unknown keeps the padded code") << "99" << false << "" << "" << "00000099" << "00000099" << ""
                                                              << none;
        // A code of zeros is stored like the others but is not looked up as an item, so it brings
        // no message.
        QTest::newRow("leave: zero is no item") << "0" << false << "" << "" << "00000000" << "00000000" << "" << "";
        // The field stays empty and the session keeps "antes", the value set before the exit.
        QTest::newRow("leave: empty does nothing") << "" << false << "" << "" << "" << "antes" << "" << "";
        // The search pads even an empty field before the picker opens. After the cancel the zeros
        // are looked up, not found, and the field is emptied with a message; leaving the field
        // with "0" gives none.
        QTest::newRow("search: empty field, cancelled") << "" << true << "" << "00000000" << "" << "00000000" << "" << none;
        // The session still holds the padded code that was typed, so the lookup after the cancel
        // finds Martelo again.
        QTest::newRow("search: cancelled, looked up again") << "50" << true << "" << "00000050" << "00000050" << "00000050"
                                                            << "Martelo" << "";
        // Code 00000005 is not registered, yet no message comes: the lookup happens after the
        // picker closes and uses the picked code.
        QTest::newRow("search: picked") << "5" << true << "00000051" << "00000005" << "00000051" << "00000051" << "Serrote"
                                        << "";
        // The picked code has no item any more. The field is emptied, unlike after leaving it with
        // an unknown code, but the session keeps the code.
        QTest::newRow("search: picked but gone") << "50" << true << "00000099" << "00000050" << "" << "00000099" << ""
                                                 << none;
    }
    void itemCardCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, search);
        QFETCH(QString, picked);
        QFETCH(QString, atOpening);
        QFETCH(QString, field);
        QFETCH(QString, atual);
        QFETCH(QString, nome);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        // No kind is chosen here: the expected names and message rely on the window starting with
        // tools.
        ItemCardsWindow w(m_db->db());
        w.selecao->escolhe(1);
        emit w.selecao->clicado(1);
        // A marker that shows whether the session's code was touched.
        session().CodigoItemAtual = QStringLiteral("antes");
        w.codigo->edit()->setText(typed);
        QString fieldOpen, atualOpen;
        // Runs in place of the picker dialog. It notes what the field and the session hold at that
        // moment, then answers as a user would; the choice travels through CodigoItemAtual, as the
        // picker's own would.
        pickers::setRunner([&](QDialog &) {
            fieldOpen = w.codigo->edit()->text();
            atualOpen = session().CodigoItemAtual;
            if (picked.isEmpty())
                return int(QDialog::Rejected);
            session().CodigoItemAtual = picked;
            return int(QDialog::Accepted);
        });
        // sai() runs the field's exit directly, so this test needs neither a shown window nor the
        // focus.
        if (search)
            w.codigo->botaoPesquisa()->click();
        else
            w.codigo->sai();
        // The runner refers to local variables of this function, so it has to be taken away before
        // they are gone.
        pickers::setRunner({});
        // Leaving the field opens no picker, so in those rows there is nothing noted to compare.
        if (search) {
            QCOMPARE(fieldOpen, atOpening);
            QCOMPARE(atualOpen, atOpening);
        }
        QCOMPARE(w.codigo->edit()->text(), field);
        QCOMPARE(session().CodigoItemAtual, atual);
        QCOMPARE(w.codigo->nome()->text(), nome);
        // An empty text in the data stands for no message at all.
        QCOMPARE(prompt.lastMessage(), message);
    }
    // Entering the code field clears the description; showing the window does not
    // count as entering it.
    void itemCardEnterClearsTheName()
    {
        test::ScriptedPrompt prompt;
        ItemCardsWindow w(m_db->db());
        w.selecao->escolhe(1);
        emit w.selecao->clicado(1);
        w.show();
        // Without an active window the focus changes below would send no focus events.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.codigo->edit()->setText("50");
        w.codigo->sai();
        QCOMPARE(w.codigo->nome()->text(), QStringLiteral("Martelo"));
        // Moves the focus elsewhere first: setFocus on a field that already has it sends no
        // focus-in event, and the clearing below would not be tested.
        w.botaoFecha()->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.codigo->nome()->text(), QStringLiteral("Martelo"));
        w.codigo->edit()->setFocus(Qt::TabFocusReason);
        QVERIFY(w.codigo->nome()->text().isEmpty());
    }

    // Extra entries and useful life: "Informe o período!" still previews the empty
    // list; both period ends; a group per code.
    void itemLists()
    {
        test::ScriptedPrompt prompt;
        ExtraEntriesWindow w(m_db->db());
        keep(w, "TForm170");
        PreviewCatcher p(m_tmp.filePath("extra.pdf"));
        // The missing period brings a message but does not stop the preview, so imprime still
        // returns true.
        QVERIFY(w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Informe o período!"));
        QCOMPARE(p.shown, 1);
        // The two entries lie exactly on the ends of the period, Avental's on the 15th and Achado
        // on the 31st; Fora, on 1 February, is one day too late.
        w.data1->setTexto(QStringLiteral("15/01/2024"));
        w.data2->setTexto(QStringLiteral("31/01/2024"));
        QVERIFY(w.imprime());
        const QString t = p.text();
        QVERIFY(t.contains(QStringLiteral("Avental")));
        QVERIFY(t.contains(QStringLiteral("Achado")));
        QVERIFY(!t.contains(QStringLiteral("Fora")));
        QVERIFY(t.contains(QStringLiteral("Total:")));
        QVERIFY(t.contains(QStringLiteral("Período de 15/01/2024 a 31/01/2024")));
        w.setOpcoesExportacao(opcoes(QStringLiteral("extra")));
        QVERIFY(w.exporta());
        QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        // The titles and the two entries; the totals per code of the printed list are not in the
        // workbook.
        QCOMPARE(book.size(), 3);
        QCOMPARE(book[0], (sheet::CellRow{"Data", "Código", "Nome", "Local de Armazenagem", "Descrição", "Quantidade"}));

        UsefulLifeWindow v(m_db->db());
        keep(v, "TForm172");
        v.tipo->escolhe(1);
        // Drops Serrote, whose useful life is 0, and leaves Martelo with 12.
        v.maiorQueZero->setChecked(true);
        v.setOpcoesExportacao(opcoes(QStringLiteral("vida")));
        QVERIFY(v.exporta());
        book = readBook(v.ultimaExportacao().path);
        QCOMPARE(book.size(), 2);
        QCOMPARE(book[1].value(1).toString(), QStringLiteral("Martelo"));
        // Exporting writes no form code; the row in isorelato appears with the print below.
        QCOMPARE(m_db->scalar("SELECT Codigo FROM isorelato WHERE Numero = 158").toString(), QString());
        QVERIFY(v.imprime());
        QCOMPARE(m_db->scalar("SELECT Codigo FROM isorelato WHERE Numero = 158 AND Nome = 'ConsultVida'").toString(),
                 QStringLiteral("REL-0158"));
    }

    // Irrecoverables: the default period over the kinds, the code filter contains
    // "12" (trimmed, any case), rows of deleted items nowhere, the printed lines.
    void irrecoverables()
    {
        IrrecoverablesWindow w(m_db->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The first and last dates over the kinds: the tool of 20 December and Luva on 1 March.
        // The row of 1 January 2023 has a code without an item, and counting it would move the
        // start.
        QCOMPARE(w.data1->texto(), QStringLiteral("20/12/2023"));
        QCOMPARE(w.data2->texto(), QStringLiteral("01/03/2024"));
        // Index 0 holds the tools and 1 the EPIs, where the unregistered 99999999 is left out of
        // the three.
        QCOMPARE(w.modelos[0]->rowCount(), 1);
        QCOMPARE(w.modelos[1]->rowCount(), 3);
        // The tab in sight is the kind ticked, both ways.
        QCOMPARE(w.abas->currentIndex(), 1);
        QTest::mouseClick(w.escolha[0], Qt::LeftButton);
        QCOMPARE(w.abas->currentIndex(), 0);
        // The other direction: turning the tab ticks the kind.
        w.abas->setCurrentIndex(2);
        QVERIFY(w.escolha[2]->isChecked());
        QTest::mouseClick(w.escolha[1], Qt::LeftButton);
        QCOMPARE(w.abas->currentIndex(), 1);
        keep(w, "TForm82");
        w.codigo->setText(QStringLiteral(" 12 "));
        leave(w.codigo);
        // The spaces are trimmed and the rest may stand anywhere in the code: 00000120 contains
        // 12, while 00000001, 00000777 and the tool 00000050 do not.
        QCOMPARE(w.modelos[1]->rowCount(), 1);
        QCOMPARE(w.modelos[1]->linhas().valor(0, "Codigo").toString(), QStringLiteral("00000120"));
        QCOMPARE(w.modelos[0]->rowCount(), 0);
        // Clearing empties the code filter and reloads the lists without a further step.
        QTest::mouseClick(w.limpa, Qt::LeftButton);
        QCOMPARE(w.modelos[1]->rowCount(), 3);

        PreviewCatcher p(m_tmp.filePath("irr.pdf"));
        QVERIFY(w.imprime());
        const QString t = p.text();
        QVERIFY(t.contains(QStringLiteral("Período : 20/12/2023 a 01/03/2024")));
        QVERIFY(t.contains(QStringLiteral("TOTAL DO ITEM ............")));
        QVERIFY(t.contains(QStringLiteral("Rasgado")));
        // The defect text of the row whose item does not exist.
        QVERIFY(!t.contains(QStringLiteral("Sem item")));
        w.setOpcoesExportacao(opcoes(QStringLiteral("irr")));
        QVERIFY(w.exporta());
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.value(0).value(0).toString(), QStringLiteral("Alfa Ltda"));
        QCOMPARE(book.value(4).value(0).toString(), QStringLiteral("Período: 20/12/2023 a 01/03/2024"));
        QCOMPARE(book.size(), 9);
    }

    // Tests and calibrations: a unit still out is not within a period; the
    // responsible's name in any case; write-offs as typed, with names by join.
    void testsCalibrations()
    {
        TestsCalibrationsWindow w(m_db->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.modelos[0]->rowCount(), 2);
        // Here the write-offs of all kinds stand together, including the one whose code has no
        // item.
        QCOMPARE(w.modelos[2]->rowCount(), 5);
        w.data1->setTexto(QStringLiteral("01/03/2024"));
        QVERIFY(w.filtro());
        QCOMPARE(w.modelos[0]->rowCount(), 2); // one date is no period
        w.data2->setTexto(QStringLiteral("31/03/2024"));
        QVERIFY(w.filtro());
        // F-1 went out on 5 March but has no return date, so it is in no period; F-2 came back on
        // the 10th.
        QCOMPARE(w.modelos[0]->rowCount(), 1);
        QCOMPARE(w.modelos[0]->linhas().valor(0, "Patrimonio").toString(), QStringLiteral("F-2"));
        // Of the five write-offs only Luva's, of 1 March, falls in the month.
        QCOMPARE(w.modelos[2]->rowCount(), 1);
        // Without a start date the period no longer applies, although the end date is still filled
        // in.
        w.data1->setTexto(QString());
        // Typing is enough to narrow the list, with no call of filtro(); "abc" finds "Metrologia
        // ABC" in capitals.
        QTest::keyClicks(w.responsavel, QStringLiteral("abc"));
        QCOMPARE(w.modelos[0]->rowCount(), 1);
        QCOMPARE(w.modelos[0]->linhas().valor(0, "Nome").toString(), QStringLiteral("Martelo"));
        keep(w, "TForm128");
        QCOMPARE(w.modelos[2]->rowCount(), 5); // not narrowed by the responsible

        PreviewCatcher p(m_tmp.filePath("testes.pdf"));
        // Printing does not refresh (the focus is on no field, whose exit would).
        w.botoesImprime[0]->setFocus();
        QVERIFY(exec("DELETE FROM afericao WHERE Patrimonio = 'F-1'"));
        QTest::mouseClick(w.botoesImprime[0], Qt::LeftButton);
        QCOMPARE(p.shown, 1);
        QVERIFY(p.text().contains(QStringLiteral("RELAÇÃO DE AFERIÇÕES NO PERÍODO")));
        // The row is already deleted from the table, so finding it on the page shows that the
        // print uses the list as loaded.
        QVERIFY(p.text().contains(QStringLiteral("Metrologia ABC")));

        QTest::keyClicks(w.patrimonio, QStringLiteral("a-"));
        // The responsible's filter is still on and F-1 is gone, so no calibration is left.
        QCOMPARE(w.modelos[0]->rowCount(), 0);
        // A-1, A-2 and a-3 match "a-" in either case; F-1 and X do not.
        QCOMPARE(w.modelos[2]->rowCount(), 3); // as typed, the server's case rule
        QTest::mouseClick(w.botoesImprime[2], Qt::LeftButton);
        const QString t = p.text();
        QVERIFY(t.contains(QStringLiteral("RELAÇÃO DE BAIXAS - ITENS IRRECUPERÁVEIS")));
        // The write-off row holds just the employee's number; the name comes from empregados.
        QVERIFY(t.contains(QStringLiteral("Ana Souza")));
        QVERIFY(t.contains(QStringLiteral("Avental")));
    }
};

// The windows, the focus and the grabs need a QApplication, so this test uses the full main.
QTEST_MAIN(TestStockReportWindows)
#include "test_stockreportwindows.moc"
