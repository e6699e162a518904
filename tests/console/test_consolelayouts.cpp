// Every printout of the console over two company databases whose figures are as large
// as a store's get (a company value of 9,999,999.99, six- and seven-digit quantities)
// and whose names fill their columns: no two texts print over each other or closer
// than a space, no figure is glued to its neighbour or leaves the page, and the
// largest money value prints whole on its row's line.
#include "console/core/ConsoleReports.h"
#include "console/core/Curves.h"
#include "console/core/MovementSummary.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tav;
using namespace tav::console;

namespace {

// Two seeded databases are summed once into a shared MovementSummary, and one data-driven test
// then turns that summary into a different report for each data row, prints it to PDF and reads
// the words back with their positions. initTestCase must succeed first, because it fills the
// summary, the company list and the month windows that the rows rely on. The rows only read that
// state, so they can run singly or in any order. The employee curves are the exception in their
// source: they query the first database directly instead of the summary.
const QDate kEnd(2024, 12, 31);

// Names as long as the catalogue's column takes, accents included.
QString itemName(int i)
{
    // The number is padded to three digits, so item 7 ends in "007" and every name has the same
    // length. The three catalogues reuse the same names; only the code tells their items apart.
    return QStringLiteral("Óculos de proteção ampla visão antiembaçante %1").arg(i, 3, 10, QLatin1Char('0'));
}

// A letter and seven digits, eight characters in all: code('E', 7) gives "E0000007". The letter
// keeps item 7 of one catalogue distinct from item 7 of another.
QString code(char letter, int i)
{
    return QLatin1Char(letter) + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
}

} // namespace

class TestConsoleLayouts : public QObject {
    Q_OBJECT

    test::TestDatabase m_a{QStringLiteral("alfa")};
    test::TestDatabase m_b{QStringLiteral("beta")};
    // Removed with its files when the test object is destroyed, unless initTestCase turns that
    // off.
    QTemporaryDir m_dir;
    // Holds both companies after initTestCase; the reports take sorted or condensed views of it.
    MovementSummary m_summary;
    QVector<Company> m_companies;
    QVector<fmt::MonthWindow> m_months;
    // Prefixed to each file name, so no printout overwrites another.
    int m_files = 0;

    // Half the items hold one unit at the largest price (9,999,999.99 a company), the
    // other half 999,999 units at 9.99; every source moves hundreds of thousands.
    bool seed(test::TestDatabase &t, double priceScale)
    {
        // stock is null for a catalogue without a stock table. letter is the Tipo stored with
        // movements, while prefix starts the item's code.
        struct Kind {
            const char *catalogue, *stock, *letter;
            char prefix;
            int count;
        };
        const Kind kinds[] = {{"epi", "estoquee", "E", 'E', 45}, {"itens", "estoquef", "F", 'F', 15},
                              {"insumos", nullptr, "I", 'I', 10}};
        // 70 items a company. Odd numbers are the dear ones, which gives 23 of 45, 8 of 15 and 5
        // of 10; the count at the end of printouts() depends on these figures.
        for (const Kind &k : kinds)
            for (int i = 1; i <= k.count; ++i) {
                const bool dear = i % 2;
                // At scale 1.0 a dear item's stock is worth 1 x 9,999,999.99 and a cheap one's
                // 999,999 x 9.99 = 9,989,990.01, so both fill a money column. At scale 0.5 the
                // dear price is 4,999,999.995, which cannot be mistaken for the first company's
                // figure.
                const double price = (dear ? 9999999.99 : 9.99) * priceScale;
                const QString c = code(k.prefix, i);
                // One set of values serves all the statements below. Each names only the
                // placeholders it needs, so run() has to accept values that its SQL does not use.
                const QVariantMap b{{"c", c}, {"n", itemName(i)}, {"p", price}, {"t", QString::fromLatin1(k.letter)},
                                    {"q", dear ? 1.0 : 999999.0}};
                // Logs the failing statement and returns false, which makes seed() stop at once
                // and the QVERIFY around it fail.
                auto run = [&](const QString &sql) {
                    db::Query q(t.db());
                    if (!q.run(sql, b)) {
                        qWarning() << q.lastError().text() << sql;
                        return false;
                    }
                    return true;
                };
                // A table name cannot be a bound value, so it is put into the text; the item's own
                // values stay bound.
                if (!run(QStringLiteral("INSERT INTO %1 (Codigo, Nome, Unidade, UnitBase) VALUES (:c, :n, 'PAR', :p)")
                             .arg(QLatin1String(k.catalogue))))
                    return false;
                // The pointer is tested first, so a null stock name never reaches QLatin1String.
                if (k.stock
                    && !run(QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES (:c, 'Almoxarifado central', :q)")
                                .arg(QLatin1String(k.stock))))
                    return false;
                if (!run(QStringLiteral("INSERT INTO aquisicoes (Item, Tipo, Qtdade, ValUnitario, Data) VALUES "
                                        "(:c, :t, 888888, :p, '2024-02-01')")))
                    return false;
                // Deliveries in every month of the six-month table, to a dozen employees.
                for (int m = 0; m < 7; ++m)
                    if (!run(QStringLiteral("INSERT INTO historicoenvios (Codigo, Tipo, Quantidade, Data, Matricula) VALUES "
                                            "(:c, :t, 123456, '%1', '%2')")
                                 .arg(QDate(2024, 6 + m, 10).toString(Qt::ISODate))
                                 .arg(i % 12 + 1, 8, 10, QLatin1Char('0'))))
                        return false;
                if (!run(QStringLiteral("INSERT INTO emprestimos (Codigo, Tipo, Quantidade, DataEntrega, DataDevol) VALUES "
                                        "(:c, :t, 765432, '2024-05-01', NULL)")))
                    return false;
            }
        // Numbers are padded to eight digits exactly as in the deliveries above, where item 1 goes
        // to 00000002 and item 12 to 00000001. A different width would leave deliveries without a
        // matching employee.
        for (int e = 1; e <= 12; ++e) {
            db::Query q(t.db());
            if (!q.run(QStringLiteral("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES (:m, :n, '001')"),
                       {{"m", QStringLiteral("%1").arg(e, 8, 10, QLatin1Char('0'))},
                        {"n", QStringLiteral("Maria Aparecida dos Santos Oliveira Albuquerque %1").arg(e)}})) {
                qWarning() << q.lastError().text();
                return false;
            }
        }
        return true;
    }

    // Prepares a copy, since the caller's report is const. A failed save is only logged and the
    // path still returned; the word count in printouts() then catches the missing or empty file.
    QString print(const report::Report &r, const QString &name)
    {
        report::PreparedReport prep{report::Report(r)};
        const QString pdf = m_dir.filePath(QStringLiteral("%1-%2.pdf").arg(++m_files).arg(name));
        QString error;
        if (!report::savePdf(prep, pdf, &error))
            qWarning() << error;
        return pdf;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // TAVELMOR_KEEP_PDF=1 keeps the printed files, to look at them.
        if (qEnvironmentVariableIsSet("TAVELMOR_KEEP_PDF")) {
            m_dir.setAutoRemove(false);
            qInfo() << "PDFs in" << m_dir.path();
        }
        // Checked before any seeding, because the PDFs are read back with this tool. A skip here
        // skips all the tests of the class.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) missing");
        // QFontInfo tells which font is really used for the requested one. Overlaps and spacing
        // depend on glyph widths, so a different substitute would change what the layout checks
        // measure.
        const QFontInfo arial(QFont(QStringLiteral("Arial")));
        QVERIFY2(arial.family() == QStringLiteral("Liberation Sans"),
                 qPrintable("Arial resolves to " + arial.family() + ": install fonts-liberation2"));
        QVERIFY2(m_a.isValid(), qPrintable(m_a.error()));
        QVERIFY2(m_b.isValid(), qPrintable(m_b.error()));
        QVERIFY(seed(m_a, 1.0));
        QVERIFY(seed(m_b, 0.5));
        m_months = fmt::monthWindows(kEnd);
        // Guards the fixed indexes 6 and 0 used just below.
        QCOMPARE(int(m_months.size()), fmt::kMonthWindows);
        Criteria c;
        c.kinds = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
        // The windows run from newest to oldest: the period starts with the first day of index 6
        // and ends with the last day of index 0.
        c.period = {true, m_months.at(6).first, m_months.at(0).last};
        c.semester = true;
        c.months = m_months;
        QString error;
        const QString names[] = {QStringLiteral("Companhia Brasileira de Montagens Industriais Ltda"),
                                 QStringLiteral("Construtora e Incorporadora Vale do Paraíba S/A")};
        QVERIFY2(m_summary.addCompany(m_a.db(), names[0], c, &error), qPrintable(error));
        QVERIFY2(m_summary.addCompany(m_b.db(), names[1], c, &error), qPrintable(error));
        // Numbers and names follow the order of the addCompany calls: 1 is the full-price
        // database, 2 the half-price one.
        for (int i = 0; i < 2; ++i) {
            Company co;
            co.number = i + 1;
            co.name = names[i];
            m_companies << co;
        }
    }

    void printouts_data()
    {
        QTest::addColumn<int>("which");
        // The position in this list is the value that printouts() switches on, so a new name needs
        // its case at the same index.
        const char *names[] = {"Relato by company", "Relato by item", "synthesis financial by code",
                               "synthesis financial by description", "synthesis quantity", "item curve financial",
                               "item curve quantity", "employee curve financial", "employee curve quantity",
                               "six months"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }

    void printouts()
    {
        QFETCH(int, which);
        // Builds the rows anew for each call, from the first company only. An error is logged and
        // the report is made from whatever rows there are.
        auto employeeCurve = [this](bool financial) {
            EmployeeCurveCriteria ec;
            ec.kinds = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
            ec.financial = financial;
            QVector<CurveRow> rows;
            QString error;
            if (!buildEmployeeCurve(m_a.db(), ec, &rows, &error))
                qWarning() << error;
            return employeeCurveReport(rows, financial);
        };
        report::Report r;
        bool synthesisFinancial = false;
        switch (which) {
        case 0: r = movementReport(m_summary.sorted(Order::EmpresaTipoCodigo), true); break;
        case 1: r = movementReport(m_summary.sorted(Order::TipoDescricao), false); break;
        case 2:
        // Both financial syntheses share this branch; index 3 orders by description, index 2 by
        // code.
        case 3:
            synthesisFinancial = true;
            r = synthesisReport(buildSynthesis(m_summary, m_companies, true, which == 3), synthesisLegend(m_companies), true);
            break;
        case 4: r = synthesisReport(buildSynthesis(m_summary, m_companies, false, false), synthesisLegend(m_companies), false); break;
        case 5: r = itemCurveReport(buildItemCurve(m_summary, true), true); break;
        case 6: r = itemCurveReport(buildItemCurve(m_summary, false), false); break;
        case 7: r = employeeCurve(true); break;
        case 8: r = employeeCurve(false); break;
        default: r = semesterReport(m_summary.semesterSorted(), m_months); break;
        }
        const QString pdf = print(r, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        const QVector<test::PdfWord> words = test::pdfWords(pdf);
        // The checks below pass when they find nothing, so an empty page would pass them all. This
        // floor prevents that.
        QVERIFY(words.size() > 100);
        const QStringList over = test::pdfOverlaps(pdf);
        // At most eight findings go into the message, enough to see the pattern without flooding
        // the log.
        QVERIFY2(over.isEmpty(), qPrintable(over.mid(0, 8).join('\n')));
        const QStringList crowded = test::pdfCrowded(pdf);
        QVERIFY2(crowded.isEmpty(), qPrintable(crowded.mid(0, 8).join('\n')));
        const QStringList glued = test::pdfGluedFigures(pdf);
        QVERIFY2(glued.isEmpty(), qPrintable(glued.mid(0, 8).join('\n')));
        const QStringList off = test::pdfOffPage(pdf);
        QVERIFY2(off.isEmpty(), qPrintable(off.mid(0, 8).join('\n')));
        if (synthesisFinancial) {
            // The first company's dear items hold 9,999,999.99, whole on their code's line.
            int whole = 0;
            // Each comparison adds 0 or 1, and only a figure printed as one unbroken word counts.
            for (const test::PdfWord &w : words)
                whole += w.text == u"9,999,999.99";
            // 23 and 8 are the dear items of the two catalogues with stock. It is a lower bound,
            // so further equal figures in the report do no harm.
            QVERIFY2(whole >= 23 + 8, qPrintable(QString::number(whole)));
            // A figure broken at a separator, such as "9,999," above "999.99", leaves a piece that
            // begins or ends with a comma.
            for (const test::PdfWord &w : words)
                QVERIFY2(!w.text.startsWith(u",") && !w.text.endsWith(u","), qPrintable(w.text)); // no figure split
        }
    }
};

// Fonts need a running GUI application, which this macro creates. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestConsoleLayouts)
#include "test_consolelayouts.moc"
