// Where items are: the collectors' filters in the statement (the stored sector of a
// held EPI against the employee's current one, an employee missing from the
// registry, letter case and trailing blanks, the contract as it stands, the
// period's ends), and the window's print and workbook (values hidden in print but
// exported, the running number, an empty export, the misc items' sheet).
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "reports/stock/windows/ItemLocationWindow.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::stockreports;

namespace {

// Checks where items are, first through LocalizacaoItens::coleta with one filter at a time, then
// through the window's print and export. The catcher takes the place of the preview while it
// lives: each print is saved over the same PDF and counted, so a test can print and then search
// the page's text. As the handler is global and keeps a pointer to the object, only one catcher
// may be alive at a time and it must not be moved. The tests share one database, and a test that
// adds rows takes them out again, because later ones count on the original four EPI rows.
struct PreviewCatcher {
    explicit PreviewCatcher(QString pdfPath) : pdf(std::move(pdfPath))
    {
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            ++shown;
            report::savePdf(r, pdf, nullptr, &pages);
            header = r.report().header;
        });
    }
    // The handler holds this pointer, so it has to go before the object does; a later print would
    // otherwise call into a dead object.
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    QString text() const
    {
        // The PDF is read anew at each call, so the text is that of the last print. A caller who
        // needs an earlier one must keep the returned string.
        QStringList w;
        for (const test::PdfWord &p : test::pdfWords(pdf))
            w << p.text;
        return w.join(QLatin1Char(' '));
    }
    int shown = 0, pages = 0;
    QString pdf;
    report::HeaderBlock header;
};

QVector<sheet::CellRow> readBook(const QString &path)
{
    QString error;
    auto reader = sheet::openWorkbook(path, &error);
    // A workbook that cannot be opened comes back as no rows. The callers read with value() and
    // compare sizes, so they fail on the check and do not crash.
    if (!reader)
        return {};
    QVector<sheet::CellRow> rows;
    reader->readAll(0, &rows, &error);
    return rows;
}

} // namespace

class TestItemLocation : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    QTemporaryDir m_tmp;

    bool exec(const QString &s) { return m_db->exec(s); }
    // Gives each export its own folder below the temporary directory and creates it, so the EPI
    // and misc workbooks cannot get in each other's way.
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
        m_db = new test::TestDatabase(QStringLiteral("itemlocation"));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // The rows differ on purpose where the filters could be confused. Ana's reservation stores
        // Outro while she now works in Obra, employee 00000099 is not registered, item 00000555 is
        // not in the catalogue, and one contract is stored as C2 with a trailing blank. The EPI
        // quantities 1 to 4 serve as names for the rows.
        const QStringList sql = {
            "INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES ('Alfa Ltda', 100, 300)",
            // Bruno has moved to the workshop since his EPI was handed out at the site.
            "INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Turma) VALUES "
            "('00000010', 'Ana Souza', 'Alfa', 'Obra', 'Norte'), ('00000020', 'Bruno Lima', 'Alfa', 'Oficina ', 'norte')",
            "INSERT INTO contratos (Contrato, Descricao) VALUES ('C1', 'Contrato um'), ('C2', 'Contrato dois')",
            "INSERT INTO epi (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000001', 'Luva', 10, 2)",
            "INSERT INTO aenviarepi (contador, Matricula, Codigo, DataCriacao, Quantidade, Setor, Contrato) VALUES "
            "(1, '00000010', '00000001', '2024-03-10', 1, 'Outro', 'C1')",
            "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Quantidade, Setor, NumeroResp, Contrato, Patrimonio) VALUES "
            "(1, '00000020', '00000001', '2024-03-11', 2, 'Obra', 7, 'C1', 'P-1'), "
            "(2, '00000099', '00000001', '2024-03-09', 3, 'Obra', 8, NULL, ''), "
            "(3, '00000010', '00000555', '2024-03-12', 4, 'Obra', 9, 'C2 ', '')",
            "INSERT INTO insumos (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000090', 'Fita', 8, 1.5)",
            "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Quantidade, NumeroTermo, Setor) VALUES "
            "(1, '00000010', '00000090', '2024-03-10', 2, NULL, 'Obra'), (2, '00000020', '00000090', '2024-03-10', 1, 5, 'Obra')",
        };
        for (const QString &s : sql)
            QVERIFY2(exec(s), qPrintable(s));
    }
    void cleanupTestCase() { delete m_db; }

    // The EPI rows: the reservation first, then the held rows (quantities 1, 2, 3, 4).
    void collect_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QList<double>>("quantidades");
        QTest::newRow("all") << "" << "" << QList<double>{1, 2, 3, 4};
        // The reservation follows Ana's current sector, the held rows their stored one;
        // the row of an employee no longer registered goes.
        QTest::newRow("sector Obra") << "setor" << "Obra" << QList<double>{1, 2, 4};
        // Bruno works in the workshop now, but his EPI was stored with Obra and a held row goes by
        // the stored sector, so nothing is found.
        QTest::newRow("sector Oficina") << "setor" << "Oficina" << QList<double>{};
        // The blanks around the chosen sector are dropped before comparing, which gives the same
        // rows as plain Obra.
        QTest::newRow("sector with blanks") << "setor" << " Obra " << QList<double>{1, 2, 4};
        QTest::newRow("sector case counts") << "setor" << "obra" << QList<double>{};
        // The management is compared with the employee's Turma: Ana has Norte and owns rows 1 and
        // 4, Bruno has norte and owns row 2. Letter case alone separates them, and the
        // unregistered employee's row matches neither.
        QTest::newRow("management Norte") << "gerencia" << "Norte" << QList<double>{1, 4};
        QTest::newRow("management norte") << "gerencia" << "norte" << QList<double>{2};
        QTest::newRow("contract C1") << "contrato" << "C1" << QList<double>{1, 2};
        // Unlike the sector, the contract is not trimmed: the row holds C2 with a trailing blank
        // and so does not match C2.
        QTest::newRow("contract untrimmed") << "contrato" << "C2" << QList<double>{};
        // The filter is on with an empty name, which finds the row whose contract is NULL. It does
        // not mean all contracts.
        QTest::newRow("contract none picked") << "contrato" << "" << QList<double>{3};
        QTest::newRow("item exact") << "item" << "00000001" << QList<double>{1, 2, 3};
        // The period runs from 10 to 11 March. Rows 1 and 2 lie on its two ends, while row 3 on
        // the 9th and row 4 on the 12th fall just outside.
        QTest::newRow("period ends included") << "periodo" << "" << QList<double>{1, 2};
    }
    void collect()
    {
        QFETCH(QString, filtro);
        QFETCH(QString, valor);
        QFETCH(QList<double>, quantidades);
        LocalizacaoItens::Filtro f;
        f.kind = &itemkind::epis();
        // One filter is switched on per case and the rest keep their defaults, so a wrong result
        // points to a single condition. The empty name matches no branch and leaves the filter
        // open.
        if (filtro == "setor") {
            f.setorSel = true;
            f.setor = valor;
        } else if (filtro == "gerencia") {
            f.gerenciaSel = true;
            f.gerencia = valor;
        } else if (filtro == "contrato") {
            f.contratoSel = true;
            f.contrato = valor;
        } else if (filtro == "item") {
            f.itemSel = true;
            f.codigo = valor;
        } else if (filtro == "periodo") {
            f.periodo = true;
            f.de = QDate(2024, 3, 10);
            f.ate = QDate(2024, 3, 11);
        }
        reporting::ReportBuild b(m_db->db());
        reporting::Linhas l;
        int numero = 1;
        QVERIFY(LocalizacaoItens::coleta(b, f, &numero, &l));
        QList<double> got;
        for (int i = 0; i < l.size(); ++i)
            got << l.valor(i, "Quantidade").toDouble();
        QCOMPARE(got, quantidades);
        // coleta moves the caller's counter on by one for each row: four rows take it from 1 to 5,
        // and an empty result leaves it at 1.
        QCOMPARE(numero, 1 + int(quantidades.size()));
    }

    // An EPI's own stored sector, compared trimmed and exact: leading and trailing
    // blanks go, letter case counts, no sector is the empty one.
    void storedSector_data()
    {
        QTest::addColumn<QString>("setor");
        QTest::addColumn<QList<double>>("quantidades");
        QTest::newRow("blanks either side") << "Obra" << QList<double>{11, 12, 13};
        // With the filter on, an empty sector asks for the rows that have none: NULL, an empty
        // text and blanks only all count as that.
        QTest::newRow("empty") << "" << QList<double>{15, 16, 17};
        // Ana's current sector is Obra, yet her row stored as obra is found here and missing from
        // the Obra case, so it is the stored text that decides.
        QTest::newRow("case counts") << "obra" << QList<double>{14};
    }
    void storedSector()
    {
        QFETCH(QString, setor);
        QFETCH(QList<double>, quantidades);
        // These rows use a code no other test uses and are put in and removed again for each data
        // case, so the counter numbers can be the same every time.
        QVERIFY(exec("INSERT INTO envioepi (contador, Matricula, Codigo, Data, Quantidade, Setor) VALUES "
                     "(11, '00000010', '00000002', '2024-03-11', 11, ' Obra'), "
                     "(12, '00000010', '00000002', '2024-03-11', 12, 'Obra  '), "
                     "(13, '00000010', '00000002', '2024-03-11', 13, 'Obra'), "
                     "(14, '00000010', '00000002', '2024-03-11', 14, 'obra'), "
                     "(15, '00000010', '00000002', '2024-03-11', 15, NULL), "
                     "(16, '00000010', '00000002', '2024-03-11', 16, ''), "
                     "(17, '00000010', '00000002', '2024-03-11', 17, '  ')"));
        LocalizacaoItens::Filtro f;
        f.kind = &itemkind::epis();
        f.itemSel = true;
        // Limiting the search to this code keeps the four fixture rows out, three of which are
        // stored with Obra and would otherwise mix in.
        f.codigo = QStringLiteral("00000002");
        f.setorSel = true;
        f.setor = setor;
        reporting::ReportBuild b(m_db->db());
        reporting::Linhas l;
        int numero = 1;
        // The result is kept and checked only after the DELETE. A failed check leaves the function
        // at once, and the added rows would then stay and upset rowFields and window.
        const bool ok = LocalizacaoItens::coleta(b, f, &numero, &l) && b.termina();
        QVERIFY(exec("DELETE FROM envioepi WHERE contador BETWEEN 11 AND 17"));
        QVERIFY(ok);
        QList<double> got;
        for (int i = 0; i < l.size(); ++i)
            got << l.valor(i, "Quantidade").toDouble();
        QCOMPARE(got, quantidades);
    }

    // The fields of each row: the reservation without a term number, the catalogue's
    // name and value, nothing of them outside the catalogue.
    void rowFields()
    {
        LocalizacaoItens::Filtro f;
        f.kind = &itemkind::epis();
        reporting::ReportBuild b(m_db->db());
        reporting::Linhas l;
        // Starting at 5 shows that numbering goes on from the caller's counter and does not begin
        // again at 1.
        int numero = 5;
        QVERIFY(LocalizacaoItens::coleta(b, f, &numero, &l));
        // Checked first because the rows below are read by position: 0 is the reservation, 1 to 3
        // the held EPIs in counter order.
        QCOMPARE(l.size(), 4);
        QCOMPARE(l.valor(0, "Numero").toInt(), 5);
        QVERIFY(l.valor(0, "Documento").isNull());
        // The row shows the reservation's own stored sector, although the sector filter goes by
        // Ana's current one, Obra.
        QCOMPARE(l.valor(0, "Setor").toString(), QStringLiteral("Outro"));
        QCOMPARE(l.valor(1, "Documento").toInt(), 7);
        QCOMPARE(l.valor(1, "Empregado").toString(), QStringLiteral("Bruno Lima"));
        QCOMPARE(l.valor(1, "Descreve").toString(), QStringLiteral("Contrato um"));
        QCOMPARE(l.valor(1, "Valor").toDouble(), 2.0);
        // Quantity 2 at a unit value of 2 gives 4.
        QCOMPARE(l.valor(1, "Total").toDouble(), 4.0);
        QCOMPARE(l.valor(3, "Tipo").toString(), QStringLiteral("E"));
        // Item 00000555 is unknown to the catalogue, so name, value and total stay null and not 0;
        // a printed sum can then pass over them.
        QVERIFY(l.valor(3, "Nome").isNull());
        QVERIFY(l.valor(3, "Valor").isNull());
        QVERIFY(l.valor(3, "Total").isNull());
    }

    // The window: values hidden in the print unless asked, always in the workbook;
    // the number from 1 at each print, going on at each export; an empty print
    // previews, an empty export says so; the misc items' lines.
    void window()
    {
        test::ScriptedPrompt prompt;
        ItemLocationWindow w(m_db->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_REPORTS"))
            w.grab().save(m_tmp.filePath(QStringLiteral("TForm17.png")));
        QVERIFY(!w.data1->isEnabled());
        w.tipo->escolhe(1);
        // The signal is sent by hand after the choice, so the window reacts as it would to a
        // click. The next line shows the effect: the item list now offers the EPIs.
        emit w.tipo->clicado(1);
        QCOMPARE(w.nomeItem->currentText(), QStringLiteral("Luva"));

        PreviewCatcher p(m_tmp.filePath("local.pdf"));
        QVERIFY(w.imprime());
        QCOMPARE(w.resultado().valor(0, "Numero").toInt(), 1);
        QString t = p.text();
        for (const char *s : {"Tipo do item: EPI", "Item: TODOS", "Setor: TODOS", "Gerência: TODAS", "Contrato: TODAS",
                              "Período: TOTAL", "Nº Registros ->", "Qtdade total -->", "Bruno Lima", "Contrato um"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        // The text is taken before the values are switched on, so these two checks belong to the
        // first print.
        QVERIFY(!t.contains(QStringLiteral("Vl Unitário")));
        QVERIFY(!t.contains(QStringLiteral("Valor total")));
        w.comValor->setChecked(true);
        QVERIFY(w.imprime());
        t = p.text();
        QVERIFY(t.contains(QStringLiteral("Vl Unitário")));
        QVERIFY(t.contains(QStringLiteral("Valor total -->")));
        QVERIFY(t.contains(QStringLiteral("$12.00"))); // 2 x (1 + 2 + 3); the unknown item adds nothing
        // The second print starts at 1 again and does not go on from the four rows of the first.
        QCOMPARE(w.resultado().valor(0, "Numero").toInt(), 1);

        // Values are switched off again so that the export below proves it writes them regardless
        // of this box.
        w.comValor->setChecked(false);
        w.setOpcoesExportacao(opcoes(QStringLiteral("epi")));
        QVERIFY(w.exporta());
        // The last print used numbers 1 to 4, and the export carries the counter on, so its first
        // row gets 5.
        QCOMPARE(w.resultado().valor(0, "Numero").toInt(), 5);
        QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.value(2).value(0).toString(), QStringLiteral("LOCALIZAÇÃO DE ITENS"));
        QCOMPARE(book.value(3).value(0).toString(), QStringLiteral("Tipo de Item: EPIs"));
        QCOMPARE(book.value(5).size(), 12);
        QCOMPARE(book.value(5).value(10).toString(), QStringLiteral("Vl Unitário"));
        // Six rows of headings and column titles, 0 to 5, plus the four EPI rows. Data starts at
        // row 6, so row 7 is Bruno's: term 7, unit value 2, total 4.
        QCOMPARE(book.size(), 10);
        QCOMPARE(book.value(7).value(1).toString(), QStringLiteral("00000020"));
        QCOMPARE(book.value(7).value(6).toDouble(), 7.0);
        QCOMPARE(book.value(7).value(10).toDouble(), 2.0);
        QCOMPARE(book.value(7).value(11).toDouble(), 4.0);

        // Nothing in the workshop: the print previews empty, the export refuses.
        w.setor->escolhe(1);
        emit w.setor->clicado(1);
        // The name is searched with its trailing blank, as the employee record holds it; without
        // the blank findText would find no such entry.
        w.listaSetor->setCurrentIndex(w.listaSetor->findText(QStringLiteral("Oficina ")));
        // The count is taken just before the print, so the check does not depend on how many
        // prints came earlier.
        const int antes = p.shown;
        QVERIFY(w.imprime());
        QCOMPARE(p.shown, antes + 1);
        QVERIFY(p.text().contains(QStringLiteral("Setor: Oficina")));
        // Must stand before the export, whose refusal is the first message expected in this test.
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(!w.exporta());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Nenhum movimento para esta seleção"));

        // Misc items, with and without their term.
        w.setor->escolhe(0);
        // The sector choice holds until it is changed, so it is put back to all first; otherwise
        // the misc items would still be limited to the workshop.
        emit w.setor->clicado(0);
        w.tipo->escolhe(2);
        emit w.tipo->clicado(2);
        QVERIFY(w.imprime());
        QVERIFY(p.text().contains(QStringLiteral("Tipo do item: ITENS DIVERSOS")));
        w.setOpcoesExportacao(opcoes(QStringLiteral("misc")));
        QVERIFY(w.exporta());
        book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.value(3).value(0).toString(), QStringLiteral("Tipo de Item: Itens diversos"));
        // The same six heading rows and the two misc rows, so the one without a term number is
        // exported as well.
        QCOMPARE(book.size(), 8);

        // The period needs real dates.
        w.periodo->setChecked(true);
        // Ticking the box is enough to enable the dates, with no signal sent by hand. They are
        // left at 00/00/0000, and the print must refuse and name that text in its message.
        QVERIFY(w.data1->isEnabled());
        QVERIFY(!w.imprime());
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("00/00/0000")));
    }
};

QTEST_MAIN(TestItemLocation)
#include "test_itemlocation.moc"
