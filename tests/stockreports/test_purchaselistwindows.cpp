// The purchase lists a clerk filters as he types or picks: the misc purchase
// history (a contained code, whole quantities in the sheet, a supplier not
// registered, its pages against the whole list), the suppliers of an item (one item
// by name, two previews), EPIs acquired, the CA validity query opened by its name
// (+30 days, a refused code, the print of the rows shown) and the CA expiry (a blank
// end date, both sections).
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "reports/stock/windows/CaExpiryWindow.h"
#include "reports/stock/windows/CaValidityWindow.h"
#include "reports/stock/windows/EpiPurchasesWindow.h"
#include "reports/stock/windows/MiscPurchaseHistoryWindow.h"
#include "reports/stock/windows/Registration.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "reports/stock/windows/SuppliersOfItemWindow.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/history/PurchaseHistory.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::stockreports;

namespace {

// Stands in for the preview window while it lives: each report shown is saved as a PDF and as CSV,
// and its name is noted. The installed handler points at this object, so it must not be copied or
// moved. The destructor sets an empty handler, not the one before, so two catchers must not
// overlap.
struct PreviewCatcher {
    explicit PreviewCatcher(QString pdfPath) : pdf(std::move(pdfPath))
    {
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            ++shown;
            // Each preview overwrites the same file and the same CSV text. After a print with two
            // previews, text() and csv describe the second, while names keeps both in order.
            report::savePdf(r, pdf);
            csv = report::csvText(r, 0);
            names << r.report().name;
        });
    }
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    // Reads the saved PDF anew on each call and joins its words with single spaces, in the order
    // the reader gives them. A phrase is found only when its words follow one another in that
    // order.
    QString text() const
    {
        QStringList words;
        for (const test::PdfWord &w : test::pdfWords(pdf))
            words << w.text;
        return words.join(QLatin1Char(' '));
    }
    int shown = 0;
    QString pdf, csv;
    QStringList names;
};

// Reads the first sheet. A workbook that cannot be opened gives no rows, so tests check the size,
// or use value(), before indexing with brackets.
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

// The slots share one seeded database and run in the order declared, each with a window of its
// own. A test that inserts rows takes them out again, because the row counts elsewhere rest on the
// seed alone.
class TestPurchaseListWindows : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_tmp;

    bool exec(const QString &s) { return m_db->exec(s); }
    // Saves a picture of the window when reports are to be kept. Without the environment variable
    // it returns before show(), so no test here may depend on the window being visible.
    void keep(QWidget &w, const char *name)
    {
        if (!qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS"))
            return;
        w.show();
        // Lets the pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        w.grab().save(m_tmp.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }
    // Gives each export a folder named by its test, so that the workbooks do not mix.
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
        m_db = new test::TestDatabase(QStringLiteral("purchlistwin"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // Some rows are there to be left out: a misc purchase from supplier 00099, who is not
        // registered, and one dated 1900-01-01; an EPI purchase without a CA; and the boots, with
        // a stock of 0. Two items share the name Fita under different codes. Several counts below
        // depend on these.
        const QStringList sql = {
            "INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES ('Alfa Ltda', 100, 300)",
            "INSERT INTO localizacao (localizacao) VALUES ('A1'), ('B2')",
            "INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Acme'), ('00002', 'Zeta')",
            "INSERT INTO insumos (Codigo, Nome) VALUES ('00000120', 'Pilha'), ('00000300', 'Fita'), ('00000301', 'Fita')",
            "INSERT INTO comprainsumos (Codigo, Data, Quantidade, ValUnitario, Fornecedor, NotaFiscal, Contrato) VALUES "
            "('00000120', '2024-01-05', 2.5, 2, '00001', 'NF1', 'C1'), ('00000300', '2024-02-05', 3.5, 1, '00002', 'NF2', 'C2'), "
            "('00000301', '2024-03-05', 1, 1, '00002', 'NF3', 'C2'), ('00000120', '2024-03-10', 9, 1, '00099', 'NF4', 'C1'), "
            "('00000120', '1900-01-01', 1, 1, '00001', 'NF0', 'C1')",
            "INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, CA, Fabricante) VALUES "
            "('00000001', 'Luva', 4, 'A1', 'CA1', 'Fab L'), ('00000002', 'Bota', 0, 'B2', 'CA2', 'Fab B')",
            "INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, ValUnitario, Fornecedor, NotaFiscal, CA, Dataca, Fabricante) VALUES "
            "('00000001', 'E', '2024-01-10', 3, 2, '00001', 'NE1', 'CA1', '2024-06-10', 'Fab L'), "
            "('00000002', 'E', '2024-01-11', 1, 5, '00002', 'NE2', 'CA2', '2024-07-20', 'Fab B'), "
            "('00000001', 'E', '2024-01-12', 1, 2, '00001', 'NE3', NULL, '2024-06-01', 'Fab X')",
            "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000010', 'Ana Souza', '001')",
            "INSERT INTO envioepi (Matricula, Codigo, CA, Data, DtVenceCA, NumeroResp) VALUES "
            "('00000010', '00000001', 'CA1', '2024-02-01', '2024-06-10', 5)",
        };
        for (const QString &s : sql)
            QVERIFY2(exec(s), qPrintable(s));
        // The exported sheet of misc purchases is expected to begin with this name.
        session().NomeEmpresaPrincipal = QStringLiteral("Alfa Ltda");
    }
    void cleanupTestCase() { delete m_db; }

    // Checks the default period and rows, the filters that act as the user types, then the sheet
    // and the print of the same three lines.
    void miscPurchaseHistory()
    {
        test::ScriptedPrompt prompt;
        MiscPurchaseHistoryWindow w(m_db->db());
        keep(w, "TForm118");
        // The dates of the lines after 01/01/1900; the line of a supplier not registered is absent.
        QCOMPARE(w.data1->texto(), QStringLiteral("05/01/2024"));
        // This end date comes from the line of supplier 00099: the period takes it into account
        // although the grid does not list it.
        QCOMPARE(w.data2->texto(), QStringLiteral("10/03/2024"));
        // Five purchases are seeded; the unregistered supplier's and the one of 1900 drop out.
        QCOMPARE(w.modelo->rowCount(), 3);
        w.codigo->setText(QStringLiteral("12"));
        // No call to a filter method is needed, since setting the text narrows the grid. 12 occurs
        // in 00000120 but not in 00000300 or 00000301.
        QCOMPARE(w.modelo->rowCount(), 1);
        QCOMPARE(w.modelo->value(0, QStringLiteral("Item")).toString(), QStringLiteral("00000120"));
        w.codigo->clear();
        w.fornecedor->setText(QStringLiteral("zet"));
        QCOMPARE(w.modelo->rowCount(), 2);
        // Cleared so that the export covers the three lines again.
        w.fornecedor->clear();

        w.setOpcoesExportacao(opcoes(QStringLiteral("118")));
        QVERIFY(w.exporta());
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.value(0).value(0).toString(), QStringLiteral("Alfa Ltda"));
        QCOMPARE(book.value(1).value(0).toString(), QStringLiteral("Almoxarifado"));
        QCOMPARE(book.value(2).value(0).toString(), QStringLiteral("COMPRAS - ITENS DIVERSOS"));
        QCOMPARE(book.value(3).value(0).toString(), QStringLiteral("Período de compra: 05/01/2024 a 10/03/2024"));
        QCOMPARE(book.value(5).value(0).toString(), QStringLiteral("Nota Fiscal"));
        // Six rows of titles and headings, then three purchases. This check also guards the
        // bracket lookups below, which do not tolerate a short book.
        QCOMPARE(book.size(), 9);
        // Grouped by supplier: Acme's 2.5 as 2, Zeta's 3.5 as 4.
        QCOMPARE(book[6].value(7).toDouble(), 2.0);
        // Halves go to the even neighbour: 2.5 gives 2 where rounding up would give 3, and 3.5
        // gives 4 where cutting off would give 3.
        QCOMPARE(book[7].value(7).toDouble(), 4.0);
        QCOMPARE(book[7].value(3).toString(), QStringLiteral("Zeta"));

        PreviewCatcher p(m_tmp.filePath("118.pdf"));
        w.relacao->escolhe(1);
        QVERIFY(w.imprime());
        QCOMPARE(p.names, QStringList{QStringLiteral("Aquisicao2")});
        // The print keeps the decimals that the sheet rounds away. Its total is 2.5 x 2 + 3.5 x 1
        // + 1 x 1 = 9.50; the line of supplier 00099 would have added another 9.
        for (const char *s : {"COMPRA DE ITENS DIVERSOS", "Período: 05/01/2024 a 10/03/2024", "2.500", "Total do período",
                              "9.50"})
            QVERIFY2(p.text().contains(QString::fromUtf8(s)), s);
    }

    // More lines than a page: page by page, the grid holds the lines of the whole
    // statement the reports read, in its order (ties on every column but the counter
    // included), in both orders and under a filter.
    void miscPagesMatchTheWholeList_data()
    {
        QTest::addColumn<bool>("agrupada");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<int>("linhas");
        // The 230 lines added by the test and the three seeded ones that fall in the period and
        // have a registered supplier.
        QTest::newRow("by supplier") << true << QString() << 233;
        QTest::newRow("plain") << false << QString() << 233;
        // The added lines alternate between two suppliers, so 115 are Zeta's, and two seeded ones
        // make 117.
        QTest::newRow("by supplier, one supplier") << true << QStringLiteral("zet") << 117;
    }
    // Reads the same filter twice, once through the model a page at a time and once through the
    // report's full statement, and compares the lines in order. An unstable sort between pages
    // would show as a line repeated or missing.
    void miscPagesMatchTheWholeList()
    {
        QFETCH(bool, agrupada);
        QFETCH(QString, fornecedor);
        QFETCH(int, linhas);
        QString values;
        // The values cycle with periods 3, 4, 2 and 7, so the whole combination repeats every 84
        // lines: 0, 84 and 168 differ in nothing but the counter. Those ties are what puts the
        // page order to the test.
        for (int i = 0; i < 230; ++i)
            values += QStringLiteral("%1('%2', '2025-0%3-01', '0000%4', 'P%5', 1, 1)")
                          .arg(i ? QStringLiteral(", ") : QString(), i % 3 ? QStringLiteral("00000120") : QStringLiteral("00000300"))
                          .arg(1 + i % 4)
                          .arg(1 + i % 2)
                          .arg(i % 7);
        QVERIFY(exec(QStringLiteral("INSERT INTO comprainsumos (Codigo, Data, Fornecedor, NotaFiscal, Quantidade, ValUnitario) "
                                    "VALUES ")
                     + values));
        // Runs on whichever way the function ends, including a failed check. The date limit spares
        // the seeded purchases, the latest of which is from March 2024.
        const auto remove = qScopeGuard([&] { exec(QStringLiteral("DELETE FROM comprainsumos WHERE Data >= '2025-01-01'")); });
        FiltroComprasDiversos f;
        f.agrupada = agrupada;
        f.fornecedor = fornecedor;
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2025, 12, 31);
        QVariantMap binds;
        PurchaseListModel m;
        m.setQuery(m_db->db(), ComprasDiversos::pagina(f, &binds), binds);
        // One page is loaded at first. This can hold only while a page is no longer than the
        // smallest case, 117 lines.
        QCOMPARE(m.rowCount(), PurchaseListModel::kPage);
        // The empty index is the model's root; the loop ends when the model reports that nothing
        // is left to load.
        while (m.canFetchMore({}))
            m.fetchMore({});
        reporting::Linhas whole;
        {
            reporting::ReportBuild b(m_db->db());
            QVERIFY(ComprasDiversos::monta(b, f, &whole));
            QVERIFY(b.termina());
        }
        QStringList paged, all;
        // The counter tells apart lines that are otherwise equal, and the item's name shows that
        // the joined column belongs to the same line.
        for (int r = 0; r < m.rowCount(); ++r)
            paged << m.value(r, QStringLiteral("Contador")).toString() + m.value(r, QStringLiteral("NomeItem")).toString();
        for (int r = 0; r < whole.size(); ++r)
            all << whole.valor(r, QStringLiteral("Contador")).toString() + whole.valor(r, QStringLiteral("NomeItem")).toString();
        // The fixed count comes first, because two lists that lack the same lines would still be
        // equal to each other.
        QCOMPARE(paged.size(), linhas);
        QCOMPARE(paged, all);
    }

    // One item by name: every item of that name, two previews in turn; the export
    // previews the first.
    void suppliersOfItem()
    {
        test::ScriptedPrompt prompt;
        SuppliersOfItemWindow w(m_db->db());
        keep(w, "TFrmFornItem");
        PreviewCatcher p(m_tmp.filePath("fornitem.pdf"));
        QCOMPARE(w.item->itemText(0), QStringLiteral("Todos os itens"));
        w.tipo->escolhe(2);
        // Sent by hand as a click would be; the item list checked next is the one for this kind.
        emit w.tipo->clicado(2);
        // The entry for all items, Pilha, and Fita once for each of its two codes.
        QCOMPARE(w.item->count(), 4); // Fita twice, Pilha
        w.item->setCurrentText(QStringLiteral("Fita"));
        QVERIFY(w.imprime());
        // One print opens both reports in turn. The CSV checked below is that of the second,
        // RelatoFiltro, and has to hold both codes although one entry was picked.
        QCOMPARE(p.names, (QStringList{QStringLiteral("rItensFornece"), QStringLiteral("RelatoFiltro")}));
        QVERIFY(p.csv.contains(QStringLiteral("00000301")));
        QVERIFY(p.csv.contains(QStringLiteral("00000300")));
        QVERIFY(p.text().contains(QStringLiteral("Fita")));
        // Emptied so that the next comparison sees the previews of the export alone.
        p.names.clear();
        w.setOpcoesExportacao(opcoes(QStringLiteral("fornitem")));
        QVERIFY(w.exportaComPrevia());
        QCOMPARE(p.names, QStringList{QStringLiteral("rItensFornece")});
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        // A heading and the two Fita lines.
        QCOMPARE(book.size(), 3);
        QCOMPARE(book[0].value(2).toString(), QStringLiteral("Descrição"));
        QCOMPARE(book[1].value(2).toString(), QStringLiteral("Fita"));

        // All items narrowed by a name part, whatever its case.
        w.item->setCurrentIndex(0);
        // The spaces around the text must be ignored as well as its case, or Pilha would not be
        // found.
        w.filtroNome->setText(QStringLiteral(" pil "));
        p.names.clear();
        QVERIFY(w.imprime());
        // With all items chosen the first report is not shown, unlike the print for one item.
        QCOMPARE(p.names, QStringList{QStringLiteral("RelatoFiltro")});
        QVERIFY(p.csv.contains(QStringLiteral("Pilha")));
        QVERIFY(!p.csv.contains(QStringLiteral("Fita")));
    }

    void episAcquired()
    {
        test::ScriptedPrompt prompt;
        EpiPurchasesWindow w(m_db->db());
        keep(w, "TForm138");
        PreviewCatcher p(m_tmp.filePath("138.pdf"));
        QVERIFY(w.imprime());
        // Fab X belongs to the purchase without a CA, so this shows that the line is printed until
        // the box below is ticked.
        for (const char *s : {"RELAÇÃO DE EPIS ADQUIRIDOS", "Período: Todos", "Localização: Todas as localizações",
                              "Item: 00000002", "Item: 00000001", "Fab X", "3.000"})
            QVERIFY2(p.text().contains(QString::fromUtf8(s)), s);
        w.somenteComCa->setChecked(true);
        w.setOpcoesExportacao(opcoes(QStringLiteral("138")));
        QVERIFY(w.exporta());
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        // This sheet has its headings in the first row, with no titles above.
        QCOMPARE(book.value(0), (sheet::CellRow{"Codigo", "Nome", "Fabricante", "CA", "DtValidade", "QtdCompra",
                                                "ValUnitario", "DtCompra"}));
        QCOMPARE(book.size(), 3); // the line without a CA is gone
    }

    // Reached by its name only; +30 days shown; a refused code; the print of the rows shown.
    void caValidity()
    {
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        registerStockReportWindows(registry, [this] { return m_db->db(); });
        QVERIFY(registry.contains(QStringLiteral("TForm88")));
        // The caller owns the window that the registry makes; w below is a borrowed pointer to the
        // same object.
        std::unique_ptr<QWidget> made(registry.create(QStringLiteral("TForm88")));
        auto *w = qobject_cast<CaValidityWindow *>(made.get());
        QVERIFY(w);
        keep(*w, "TForm88");
        QCOMPARE(w->modelo->rowCount(), 2); // the line without a CA never shows
        w->data1->setTexto(QStringLiteral("01/06/2024"));
        QVERIFY(w->filtro());
        // The blank end date is filled in as the start plus 30 days, and June has 30, which gives
        // 1 July.
        QCOMPARE(w->data2->texto(), QStringLiteral("01/07/2024"));
        // The gloves' CA expires on 10 June, inside the period; the boots' on 20 July, after it.
        QCOMPARE(w->modelo->rowCount(), 1);

        w->codigo->edit()->setText(QStringLiteral("999"));
        // Plays the part of leaving the field, which is when the code is looked up. An unknown
        // code brings the message and empties the field.
        w->codigo->sai();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("EPI não cadastrado!"));
        QCOMPARE(w->codigo->edit()->text(), QString());
        w->codigo->edit()->setText(QStringLiteral("2"));
        w->codigo->sai();
        // The short code is padded with zeros to eight digits before the lookup.
        QCOMPARE(w->codigo->edit()->text(), QStringLiteral("00000002"));
        QCOMPARE(w->codigo->nome()->text(), QStringLiteral("Bota"));
        // With this box cleared the code typed above takes effect.
        w->todos->setChecked(false);
        w->data1->setTexto(QString());
        w->data2->setTexto(QString());
        // With both dates blank there is no period, and the 30 days are not added: the boots' line
        // of 20 July shows again.
        QVERIFY(w->filtro());
        QCOMPARE(w->modelo->rowCount(), 1);

        // The print takes the grid as it stands.
        PreviewCatcher p(m_tmp.filePath("88.pdf"));
        // This purchase fits the filter in force but arrives after the grid was filled. Were the
        // print to query again, its date would appear.
        QVERIFY(exec("INSERT INTO aquisicoes (Item, Tipo, Data, Qtdade, CA, Dataca) VALUES "
                     "('00000002', 'E', '2024-02-01', 1, 'CA2', '2024-08-01')"));
        QVERIFY(w->imprime());
        // Removed before the text is checked, since a failing check leaves the function at once.
        QVERIFY(exec("DELETE FROM aquisicoes WHERE Dataca = '2024-08-01'"));
        // Blank dates are printed as zeros, and the dates in the list have a two-digit year.
        for (const char *s : {"Período : 00/00/0000 a 00/00/0000", "EPI: 00000002", "Bota", "Zeta", "20/07/24"})
            QVERIFY2(p.text().contains(QString::fromUtf8(s)), s);
        QVERIFY(!p.text().contains(QStringLiteral("01/08/24")));
    }

    // A start date alone is a one-day period; both sections print, one of them empty.
    void caExpiry()
    {
        test::ScriptedPrompt prompt;
        CaExpiryWindow w(m_db->db());
        keep(w, "TForm110");
        QCOMPARE(w.modeloEnviados->rowCount(), 1);
        QCOMPARE(w.modeloEstoque->rowCount(), 2); // Luva's two lines; Bota has no stock
        w.data1->setTexto(QStringLiteral("10/06/2024"));
        // The end date is still blank. Unlike the CA validity window, which adds 30 days, this one
        // takes the start date alone: one expiry on 10 June in each list.
        QVERIFY(w.filtro());
        QCOMPARE(w.modeloEnviados->rowCount(), 1);
        QCOMPARE(w.modeloEstoque->rowCount(), 1);
        QCOMPARE(w.modeloEnviados->linhas().valor(0, QStringLiteral("Nome")).toString(), QStringLiteral("Ana Souza"));
        w.data1->setTexto(QStringLiteral("01/06/2024"));
        w.data2->setTexto(QStringLiteral("01/06/2024"));
        PreviewCatcher p(m_tmp.filePath("110.pdf"));
        // filtro is not called after the dates change.
        QVERIFY(w.imprime());
        // The one stock line that expires on 1 June was bought from Fab X, so Fab L here is the
        // maker recorded on the item and not the one on the purchase.
        for (const char *s : {"Período : 01/06/2024 a 01/06/2024", "EPIs EM PODER DE EMPREGADOS", "EPIs EM ESTOQUE",
                              "Fab L", "01/06/2024"})
            QVERIFY2(p.text().contains(QString::fromUtf8(s)), s);
        // The grid held one row before the print, so imprime applied the new dates itself. An
        // empty section still printed its title.
        QCOMPARE(w.modeloEnviados->rowCount(), 0);
    }
};

// As the Q_OBJECT class is declared in a source file, its moc output is included right after this.
QTEST_MAIN(TestPurchaseListWindows)
#include "test_purchaselistwindows.moc"
