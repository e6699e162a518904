// The loan report window against the real database: its filters on the movements
// query, `Relato` with a group header at each change of holder and each holder kept
// whole on a page, the workbook read back cell by cell, the browsing lists, and a
// failed statement that prints and exports nothing.
#include "loans/reports/core/LoanReport.h"
#include "loans/reports/windows/LoanReportWindow.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Opener.h"
#include "shell/reporting/ReportWindow.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::loans;

namespace {

// Takes the place of the program that would open an exported workbook. It installs itself for as
// long as it lives and notes each path; the destructor installs null so that no pointer to a dead
// object stays behind. Both calls return true, so the caller sees a successful opening.
class FakeOpener final : public sheet::Opener {
public:
    FakeOpener() { Opener::install(this); }
    ~FakeOpener() override { Opener::install(nullptr); }
    bool openDefault(const QString &path) override { opened << path; return true; }
    bool openOffice(const QString &path) override { opened << path; return true; }
    QStringList opened;
};

// Returns one part of the workbook, which is a zip archive, through the unzip command's standard
// output. If the command is missing or fails, the text is empty, cells() finds nothing and the
// comparisons on it fail.
QString unzip(const QString &book, const QString &part)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), book, part});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The workbook's first sheet as "A1" -> text (shared strings resolved, numbers as written).
QHash<QString, QString> cells(const QString &book)
{
    QStringList strings;
    // The dot has to match line breaks as well, since a text in a cell may contain them.
    static const QRegularExpression si(QStringLiteral("<si>(.*?)</si>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression t(QStringLiteral("<t[^>]*>(.*?)</t>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto m = si.globalMatch(unzip(book, QStringLiteral("xl/sharedStrings.xml"))); m.hasNext();) {
        QString text;
        // One shared string can be split into several <t> runs when its formatting changes midway;
        // joined, they give the text the cell shows.
        for (auto n = t.globalMatch(m.next().captured(1)); n.hasNext();)
            text += n.next().captured(1);
        // Only the ampersand is decoded. Other XML entities stay as they are written in the file.
        strings << text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }
    QHash<QString, QString> out;
    // The first alternative takes cells that close themselves, such as an empty cell with only a
    // style. Without it such a cell would run on to the next </c> and swallow its neighbour's
    // value.
    static const QRegularExpression c(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(?:/>|>(.*?)</c>)"),
                                      QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression v(QStringLiteral("<v>(.*?)</v>"));
    for (auto m = c.globalMatch(unzip(book, QStringLiteral("xl/worksheets/sheet1.xml"))); m.hasNext();) {
        const auto hit = m.next();
        const auto value = v.match(hit.captured(3));
        // A cell without a value is left out of the result, so contains() tells an empty cell from
        // a filled one.
        if (!value.hasMatch())
            continue;
        // With t="s" the value is an index into the shared strings. Anything else is kept as
        // written, so a date appears as its serial number.
        out.insert(hit.captured(1), hit.captured(2).contains(QStringLiteral("t=\"s\""))
                                        ? strings.value(value.captured(1).toInt())
                                        : value.captured(1));
    }
    return out;
}

} // namespace

// The PDF's lines of text, words joined by one blank, in reading order.
QStringList pdfLines(const QString &pdf)
{
    // QMap keeps its keys sorted, which puts the lines in ascending order; within a line the words
    // keep the order pdfWords() gives them.
    QMap<int, QStringList> byLine;
    for (const test::PdfWord &w : test::pdfWords(pdf))
        byLine[w.line] << w.text;
    QStringList out;
    for (const QStringList &words : std::as_const(byLine))
        out << words.join(' ');
    return out;
}

// The tables are filled once, in initTestCase(), and every test reads the same six loans, so a
// test that alters them must put them back before it ends. The clock is fixed, previews are caught
// by a handler instead of being shown, and exports go to a temporary folder.
class TestLoanReport : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Installed as a raw pointer, so it has to live until cleanupTestCase() takes it out again.
    std::unique_ptr<FixedClock> fixed;
    QTemporaryDir m_dir;
    QList<report::PreparedReport *> m_previews;
    QStringList m_previewCsv, m_previewCompany; // the text of each preview; its company and title

    // The loan numbers as one text, so that a comparison checks the order of the rows along with
    // which rows they are.
    static QString numbers(const QList<LoanLine> &rows)
    {
        QStringList n;
        for (const LoanLine &l : rows)
            n << QString::number(l.numero);
        return n.join(' ');
    }
    // Saves a picture of the window for someone to look at, only when the environment names a
    // folder. It checks nothing.
    static void grab(QWidget *w, const QString &name)
    {
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Picks an entry as a user would. setCurrentIndex() alone doesn't emit activated(), which Qt
    // keeps for the user's own choice, so it is emitted by hand. If the text isn't found, QVERIFY2
    // marks the test as failed but returns only from this helper, and the caller runs on.
    static void choose(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        c->setCurrentIndex(i);
        emit c->activated(i);
    }

private slots:
    void initTestCase()
    {
        // Everything that depends on today counts from 10 March 2026. Installed first, so that no
        // window can be built on the real date.
        fixed = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        Clock::install(fixed.get());
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('001', 'Alfa'), ('003', 'Gama')"));
        QVERIFY(tdb->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome, Contrato) VALUES "
                          "('00000012', '001', 'Rui', 'C1'), ('00000013', '001', 'Ana', ''), "
                          "('00000012', '003', 'Rui G', '')"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000001', 'Furadeira'), ('00000002', 'Alicate')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000010', 'Luva')"));
        // Two companies, so that the current one and the first one can differ.
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa) VALUES ('Cedente A'), ('Cedente B')"));
        // 1-2 Rui 001 interleaved with 3 Ana; 4 Rui G of 003 returned with a voucher;
        // 5 an EPI returned; 6 a loan whose holder row is gone.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "NumResp, DataDevol, NumDevol, Paga, Vale, Contrato) VALUES "
                          "(1, '00000012', '001', '00000001', 'F', 1, '2026-03-01', 4, NULL, NULL, 0, 0, 'C1'), "
                          "(2, '00000012', '001', '00000002', 'F', 1.5, '2026-03-03', NULL, NULL, NULL, NULL, NULL, 'C1'), "
                          "(3, '00000013', '001', '00000001', 'F', 2, '2026-03-02', NULL, NULL, NULL, 0, 0, ''), "
                          "(4, '00000012', '003', '00000001', 'F', 1, '2026-02-20', 3, '2026-03-05', 2, 1, 35.5, ''), "
                          "(5, '00000012', '001', '00000010', 'E', 1234, '2026-02-25', 5, '2026-03-04', NULL, 0, 0, ''), "
                          "(6, '00000099', '001', '00000001', 'F', 1, '2026-03-01', NULL, NULL, NULL, 0, 0, '')"));
        // Writes each preview to the same PDF and keeps the text read back from it, so the file on
        // disk is the latest preview. An empty text in the list means the PDF could not be saved.
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            const QString pdf = m_dir.filePath("preview.pdf");
            m_previewCsv << (report::savePdf(r, pdf) ? pdfLines(pdf).join('\n') : QString());
            m_previewCompany << r.report().header.title;
        });
        sheet::setExportFolder(m_dir.path());
    }
    void cleanupTestCase()
    {
        // The handler captures this, so it is removed before the test object goes.
        report::setPreviewHandler({});
        tdb.reset();
        Clock::install(nullptr);
    }
    // Clears only what the previews left; the tables are not refilled between tests.
    void init()
    {
        m_previewCsv.clear();
        m_previewCompany.clear();
    }

    // Filtro: the window's date choice, entity then that date; the combos' codes at
    // their places; a holder told apart from his number in another entity.
    void filter_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<bool>("byReturn");
        // Carried as a letter because the lookup in filter() takes one; the blank becomes a null
        // kind.
        QTest::addColumn<QChar>("kind"); // ' ': all
        QTest::addColumn<QString>("entidade");
        QTest::addColumn<QString>("titular");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected");
        const QString all = "Todas as entidades", allH = "Todos os titulares";
        // Entity comes before date: 001 gives loan 5 (25 February), 1, 3 and 2 (1, 2 and 3 March),
        // and only then comes loan 4 of 003, although 20 February is the earliest date. Loan 6 is
        // not listed, as its holder has no row.
        QTest::newRow("every loan") << "2026-01-01" << "2026-12-31" << false << QChar(' ') << all << allH << "Todos os itens"
                                    << "5 1 3 2 4";
        QTest::newRow("one number in two entities") << "2026-01-01" << "2026-12-31" << false << QChar(' ') << all
                                                    << "003 00000012 Rui G" << "Todos os itens" << "4";
        QTest::newRow("an entity") << "2026-01-01" << "2026-12-31" << false << QChar(' ') << "001 Alfa" << allH
                                   << "Todos os itens" << "5 1 3 2";
        // Loan 5 came back on 4 March and loan 4 on 5 March, the last day of the period. The loans
        // still out have no return date and drop out.
        QTest::newRow("Data devolução") << "2026-03-01" << "2026-03-05" << true << QChar(' ') << all << allH
                                        << "Todos os itens" << "5 4";
        // Loans 1 and 3 lie exactly on the first and the last day; loan 2, a day later, is
        // outside.
        QTest::newRow("period ends included") << "2026-03-01" << "2026-03-02" << false << QChar(' ') << all << allH
                                              << "Todos os itens" << "1 3";
        // A reversed period is no error: the read succeeds with no rows.
        QTest::newRow("a start after the end") << "2026-03-05" << "2026-03-01" << false << QChar(' ') << all << allH
                                               << "Todos os itens" << "";
        // Loan 5 is the only one of kind E. The item text names every tool and so must not be
        // taken for an item code.
        QTest::newRow("a kind") << "2026-01-01" << "2026-12-31" << false << QChar('F') << all << allH
                                << "Todas as Ferramentas" << "1 3 2 4";
        QTest::newRow("an item") << "2026-01-01" << "2026-12-31" << false << QChar('F') << all << allH
                                 << "00000002 Alicate" << "2";
    }
    void filter()
    {
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(bool, byReturn);
        QFETCH(QChar, kind);
        QFETCH(QString, entidade);
        QFETCH(QString, titular);
        QFETCH(QString, item);
        QFETCH(QString, expected);
        LoanReportChoice c;
        c.de = QDate::fromString(de, Qt::ISODate);
        c.ate = QDate::fromString(ate, Qt::ISODate);
        c.byReturnDate = byReturn;
        c.kind = kind == ' ' ? nullptr : itemkind::fromLetter(QString(kind));
        c.entidade = entidade;
        c.titular = titular;
        c.item = item;
        QList<LoanLine> rows;
        QString error;
        // A failed read shows the database's text in the test log, and is told apart from an empty
        // result.
        QVERIFY2(readLoanReport(tdb->db(), c, &rows, &error), qPrintable(error));
        QCOMPARE(numbers(rows), expected);
    }

    // Relato: a group header at each change of holder, in the list's order; every
    // holder group starts on the page that ends it when it fits on one.
    void relatoGroups()
    {
        LoanReportChoice c;
        c.de = QDate(2026, 1, 1);
        c.ate = QDate(2026, 12, 31);
        QList<LoanLine> rows;
        QString error;
        QVERIFY(readLoanReport(tdb->db(), c, &rows, &error));
        report::PreparedReport prepared(buildRelato(rows, relatoLines(c)));
        const QString small = qEnvironmentVariableIsEmpty("TAVELMOR_GRAB_DIR") ? m_dir.filePath("relato-small.pdf") : qEnvironmentVariable("TAVELMOR_GRAB_DIR") + "/relato-small.pdf";
        QVERIFY2(report::savePdf(prepared, small, &error), qPrintable(error));
        const QStringList printed = pdfLines(small);
        // The digit after "Titular" keeps the pattern to the group headings, leaving out other
        // lines that start with that word. Rui is expected twice: in the order 5 1 3 2 his loans 5
        // and 1 form one group, Ana's loan 3 breaks it, and loan 2 opens another.
        QCOMPARE(printed.filter(QRegularExpression("^(Entidade: |Titular \\d)")),
                 (QStringList{"Entidade: 001 Alfa", "Titular 001 00000012 Rui", "Titular 001 00000013 Ana",
                              "Titular 001 00000012 Rui", "Entidade: 003 Gama", "Titular 003 00000012 Rui G"}));
        // Each holder heading has the captions under it.
        int captions = 0;
        for (const test::PdfWord &w : test::pdfWords(small))
            captions += w.text == "Patrimônio" ? 1 : 0;
        // One caption row for each of the four holder headings above, none for the two entity
        // headings.
        QCOMPARE(captions, 4);
        // The printout writes quantities without padded decimals: 1,234 and 1.5, where the
        // window's grid shows 1,234.00 and 1.50.
        QVERIFY(report::csvText(prepared, 0).contains("1,234"));
        QVERIFY(report::csvText(prepared, 0).contains("1.5"));

        // Holders of 40 lines each: the second does not fit under the first and moves whole.
        QList<LoanLine> many;
        for (int h = 0; h < 2; ++h)
            for (int i = 0; i < 40; ++i) {
                LoanLine l;
                l.empresa = "001";
                l.nomeEntidade = "Alfa";
                l.matricula = QString("0000001%1").arg(h);
                l.nomeTitular = h == 0 ? "Primeiro" : "Segundo";
                l.codigo = QString("%1").arg(i + 1, 8, 10, QChar('0'));
                // A name that occurs once, such as Item1x39, so that looking up its page is
                // unambiguous.
                l.nomeItem = QString("Item%1x%2").arg(h).arg(i);
                l.quantidade = 1;
                l.dataEntrega = QDate(2026, 3, 1);
                many << l;
            }
        report::PreparedReport big(buildRelato(many, relatoLines(c)));
        const QString grabs = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        const QString pdf = grabs.isEmpty() ? m_dir.filePath("relato.pdf") : grabs + "/relato.pdf";
        QVERIFY2(report::savePdf(big, pdf, &error), qPrintable(error));
        // For a word printed more than once the last page wins, which is why the checks lean on
        // the item names.
        QHash<QString, int> pageOf;
        for (const test::PdfWord &w : test::pdfWords(pdf))
            pageOf.insert(w.text, w.page);
        QVERIFY(pageOf.contains("Segundo"));
        // First and last line on the heading's page mean that the group of 40 was not split.
        QCOMPARE(pageOf.value("Item1x0"), pageOf.value("Segundo"));
        QCOMPARE(pageOf.value("Item1x39"), pageOf.value("Segundo"));
        QCOMPARE(pageOf.value("Item0x0"), pageOf.value("Item0x39"));
        // Without this the checks above would also pass if both holders fitted on one page, and
        // nothing would be shown about moving a group.
        QVERIFY(pageOf.value("Segundo") > pageOf.value("Primeiro"));
        QVERIFY(test::pdfOverlaps(pdf).isEmpty());
    }

    // The window: today minus 30 days to today, every kind; "Relação" names the current
    // company; the workbook's row 1 the first company, its rows 1-6 and typed cells.
    void windowReportAndExport()
    {
        test::ScriptedPrompt prompt;
        FakeOpener opener;
        LoanReportWindow w(tdb->db());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Thirty days back from 10 March: ten lead to 28 February, twenty more to the 8th.
        QCOMPARE(w.startDate()->leitura().date, QDate(2026, 2, 8));
        QCOMPARE(w.endDate()->leitura().date, QDate(2026, 3, 10));
        // All the loans but number 6; the oldest, of 20 February, is still inside the period.
        QCOMPARE(w.list()->model()->rowCount(), 5);
        // Quantities as every grid shows them ("1,234.00", "1.50"), whatever the printout writes.
        QStringList qtd;
        for (int r = 0; r < w.list()->model()->rowCount(); ++r) {
            // Column 7 is the quantity. The model returns the bare value, so the text has to come
            // from the delegate that draws the cell.
            const QModelIndex i = w.list()->model()->index(r, 7);
            auto *d = qobject_cast<QStyledItemDelegate *>(w.list()->itemDelegateForIndex(i));
            QVERIFY(d);
            qtd << d->displayText(i.data(), w.list()->locale());
        }
        QVERIFY2(qtd.contains("1,234.00") && qtd.contains("1.50"), qPrintable(qtd.join(' ')));
        grab(&w, "tform108_list");
        QCOMPARE(w.entityGrid()->model()->rowCount(), 2);
        // Holders are listed by name, so Ana comes before Rui although her number is higher.
        QCOMPARE(w.holderGrid()->model()->index(0, 2).data().toString(), QString("Ana"));
        QCOMPARE(w.loanGrid()->model()->rowCount(), 1); // Ana's one loan

        // Moves off the first company, so that "Cedente A" in the workbook's A1 below can't come
        // from the current one.
        w.company().next();
        w.reportButton()->click();
        QCOMPARE(m_previewCompany, (QStringList{"RELATÓRIO DE EMPRÉSTIMOS"}));
        QVERIFY(m_previewCsv[0].contains("Titular 003 00000012 Rui G"));
        // The title, the window's company under it, then the filter lines.
        double title = -1, company = -1, period = -1;
        for (const test::PdfWord &word : test::pdfWords(m_dir.filePath("preview.pdf"))) {
            if (word.page != 1)
                continue;
            if (word.text == QStringLiteral("RELATÓRIO") && title < 0)
                title = word.box.top();
            else if (word.text == QLatin1String("Cedente") && company < 0)
                company = word.box.top();
            else if (word.text.startsWith(QStringLiteral("Período")) && period < 0)
                period = word.box.top();
        }
        QVERIFY2(title >= 0 && company > title && period > company,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(title).arg(company).arg(period)));

        w.refillEntities(); // as entering the combo does
        choose(w.entityCombo(), "001 Alfa");
        QCOMPARE(w.list()->model()->rowCount(), 4);
        const sheet::ExportResult r = w.exporta();
        QVERIFY(r.ok);
        // One export opens one file, and it is the one the result names.
        QCOMPARE(opener.opened, (QStringList{r.path}));
        const QHash<QString, QString> c = cells(r.path);
        QCOMPARE(c.value("A1"), QString("Cedente A"));
        QCOMPARE(c.value("A2"), QString("Tavelmor"));
        QCOMPARE(c.value("A3"), QString("REGISTRO DE EMPRÉSTIMOS"));
        QCOMPARE(c.value("A4"), QString("Tipo de Item: Todos os itens"));
        // Row 5 stays blank between the heading lines and the captions in row 6; the loans start
        // in row 7.
        QVERIFY(!c.contains("A5"));
        QCOMPARE(c.value("A6"), QString("Cód Ent"));
        QCOMPARE(c.value("P6"), QString("Vale"));
        QCOMPARE(c.value("N6"), QString("Nº termo"));
        // Row 7 loan 5 (an EPI, term 5), row 8 loan 1 (term 4), row 10 loan 2 (no term).
        QCOMPARE(c.value("G7"), QString("00000010"));
        // The bare number, without separator or decimals: how it looks is left to the cell's
        // format.
        QCOMPARE(c.value("J7"), QString("1234"));
        QCOMPARE(c.value("L7"), QString("5"));
        QVERIFY(!c.value("K7").isEmpty() && !c.value("M7").isEmpty()); // dates as values
        // Loan 5 has no return voucher number, and its Paga and Vale are 0. A zero leaves the cell
        // empty, just as a missing value does.
        QVERIFY(!c.contains("N7") && !c.contains("O7") && !c.contains("P7"));
        QCOMPARE(c.value("D8"), QString("Rui"));
        QCOMPARE(c.value("E8"), QString("C1"));
        QCOMPARE(c.value("J10"), QString("1.5"));
        QVERIFY(!c.contains("L10") && !c.contains("M10"));
        // The four loans of 001 fill rows 7 to 10, so nothing may follow.
        QVERIFY(!c.contains("A11"));
        // Paga and Vale where set: Rui G's returned loan.
        choose(w.entityCombo(), "003 Gama");
        const QHash<QString, QString> g = cells(w.exporta().path);
        QCOMPARE(g.value("N7"), QString("2"));
        QCOMPARE(g.value("O7"), QString("1"));
        QCOMPARE(g.value("P7"), QString("35.5"));
        // The voucher is money: a number shown with two decimals; the paid quantity a plain number.
        const QString gama = w.exporta().path;
        const test::SheetCell vale = test::sheetCell(gama, "P7");
        // A cell without a type attribute holds a number; text would show one here.
        QCOMPARE(vale.type, QString());
        QCOMPARE(vale.format, QString("#,##0.00"));
        QCOMPARE(test::sheetCell(gama, "O7").format, QString("General"));
        // Looks back over the whole test: no step of it may have shown a message.
        QVERIFY(prompt.messages.isEmpty());
    }

    // An impossible date is refused on leaving the field, by the date rule of every
    // period field: its message, the focus back, the list as it was; "Relação" and
    // the export refuse it too.
    void windowRefusesAnImpossibleDate_data()
    {
        QTest::addColumn<bool>("inicio");
        QTest::newRow("start") << true;
        QTest::newRow("end") << false;
    }
    void windowRefusesAnImpossibleDate()
    {
        QFETCH(bool, inicio);
        test::ScriptedPrompt prompt;
        LoanReportWindow w(tdb->db());
        w.show();
        // Waits until the window is active and not merely exposed, since focus moves only in an
        // active window and the check hangs on the field losing it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.list()->model()->rowCount(), 5);
        reporting::CampoData *d = inicio ? w.startDate() : w.endDate();
        d->setFocus();
        // February has no 31st day. Setting the text alone is not what is tested: the refusal is
        // expected when the focus moves to the list.
        d->setTexto("31/02/2024");
        w.list()->setFocus();
        const QString refused = QStringLiteral("'31/02/2024' não é uma data válida.");
        QCOMPARE(prompt.lastMessage(), refused);
        QVERIFY(d->hasFocus());
        QCOMPARE(w.list()->model()->rowCount(), 5);
        // Cleared before each further step, so that the message found afterwards is that step's
        // own and not the one already shown.
        prompt.messages.clear();
        m_previewCompany.clear();
        w.reportButton()->click();
        QCOMPARE(prompt.lastMessage(), refused);
        QVERIFY(m_previewCompany.isEmpty());
        prompt.messages.clear();
        QVERIFY(!w.exporta().ok);
        QCOMPARE(prompt.lastMessage(), refused);
    }

    // No loan, or a failed statement: the message or the database's text; nothing
    // printed, nothing exported, and the list itself stays silent.
    void nothingPrinted()
    {
        test::ScriptedPrompt prompt;
        FakeOpener opener;
        LoanReportWindow w(tdb->db());
        w.show();
        w.refillEntities();
        choose(w.entityCombo(), "001 Alfa");
        w.returnDateChoice()->click();
        // The only returned loan of 001 came back on 4 March, so a period of return dates from the
        // 6th leaves nothing.
        w.startDate()->setData(QDate(2026, 3, 6));
        w.reportButton()->click();
        QCOMPARE(prompt.lastMessage(), QString("Nenhum movimento para esta seleção"));
        QVERIFY(!w.exporta().ok);
        QCOMPARE(prompt.lastMessage(), QString("Nenhum movimento para esta seleção"));

        // Back to a choice that does have loans. Otherwise the empty selection could explain the
        // missing output, and not the failed statement.
        w.loanDateChoice()->click();
        w.startDate()->setData(QDate(2026, 1, 1));
        // With the item table under another name, the query that reads it fails in the database
        // itself.
        QVERIFY(tdb->exec("RENAME TABLE itens TO itens_fora"));
        w.filtro();
        // Results are only collected until the table has its name back. A check that failed in
        // between would return at once and leave every later test without the table.
        const int shownRows = w.list()->model()->rowCount();
        const int messages = prompt.messages.size();
        w.reportButton()->click();
        const QString reportError = prompt.lastMessage();
        const bool exported = w.exporta().ok;
        QVERIFY(tdb->exec("RENAME TABLE itens_fora TO itens"));
        QCOMPARE(shownRows, 0);
        // One message from the report and one from the export, counted from after the list was
        // refilled.
        QCOMPARE(prompt.messages.size(), messages + 2);
        // The database's text names the missing table, which sets it apart from the message for an
        // empty selection.
        QVERIFY2(reportError.contains("itens"), qPrintable(reportError));
        QVERIFY(!exported);
        // Covers both halves of the test, the empty selection and the failed statement.
        QVERIFY(m_previewCsv.isEmpty() && opener.opened.isEmpty());
    }

    // Consultas: each list follows the current row of the list above it.
    void browsing()
    {
        LoanReportWindow w(tdb->db());
        w.show();
        w.pages()->setCurrentIndex(1);
        QCOMPARE(w.entityGrid()->model()->index(0, 1).data().toString(), QString("Alfa"));
        w.holderGrid()->setCurrentIndex(w.holderGrid()->model()->index(1, 0)); // Rui
        // Loans 1, 2 and 5. Loan 4 has the same number but belongs to entity 003.
        QCOMPARE(w.loanGrid()->model()->rowCount(), 3);
        QCOMPARE(w.loanGrid()->model()->index(0, 4).data().toString(), QString("00000010")); // by date, kind, code
        QCOMPARE(w.holderGrid()->model()->index(1, 3).data().toString(), QString("C1"));
        // Only the top list is touched. The holders and then the loans must follow by themselves,
        // down to Rui G's single loan.
        w.entityGrid()->setCurrentIndex(w.entityGrid()->model()->index(1, 0)); // Gama
        QCOMPARE(w.holderGrid()->model()->rowCount(), 1);
        QCOMPARE(w.loanGrid()->model()->rowCount(), 1);
        QCOMPARE(w.loanGrid()->model()->index(0, 2).data().toString(), QString("Rui G"));
        grab(&w, "tform108_browse");
    }
};

// Windows and their focus need a full QApplication, which this macro creates.
QTEST_MAIN(TestLoanReport)
#include "test_loanreport.moc"
