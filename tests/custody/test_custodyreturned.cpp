// The returns of each kind in a period: the bounds, misc returns without a term left
// out, the refresh rule of blank dates, and the print with only the kinds that have rows.
#include "reports/custody/history/ReturnedInPeriod.h"
#include "reports/custody/history/ReturnedInPeriodWindow.h"

#include "deliveries/windows/PagedQueryModel.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// EPI returns sit on both ends of March 2026 and one day outside each end. The tool return falls
// in May, so a March period has no tools. The misc returns cover a real term (90), a null one and
// a 0.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001','Ana','X')",
    "INSERT INTO epi (Codigo, Nome) VALUES ('EPI00001','Luva')",
    "INSERT INTO itens (Codigo, Nome) VALUES ('FER00001','Chave')",
    "INSERT INTO insumos (Codigo, Nome) VALUES ('INS00001','Lixa')",
    "INSERT INTO histepi (Contador, Matricula, EPI, Data, Hora, Quantidade, QtdPagas, Vale, ValorVale, NumeroDevol, CA) VALUES"
    " (1,'00000001','EPI00001','2026-03-01','08:00',1,2,1,12.5,70,'CA123'),"
    " (2,'00000001','EPI00001','2026-03-31','17:00',1,1,0,0,71,'CA123'),"
    " (3,'00000001','EPI00001','2026-02-28','08:00',1,1,0,0,69,NULL),"
    " (4,'00000001','EPI00001','2026-04-01','08:00',1,1,0,0,72,NULL)",
    "INSERT INTO histdev (Cotador, Matricula, Ferramenta, Data, Hora, Quant, QtdPagas, NumeroDevol) VALUES"
    " (1,'00000001','FER00001','2026-05-10','08:00',1,1,80)",
    "INSERT INTO devolveinsumos (Contador, Matricula, Codigo, Data, Hora, Quantidade, QtdPagas, NumeroTermo) VALUES"
    " (1,'00000001','INS00001','2026-03-10','08:00',1,1,90), (2,'00000001','INS00001','2026-03-11','08:00',1,1,NULL),"
    " (3,'00000001','INS00001','2026-03-12','08:00',1,1,0)",
};

// Keeps the order of the rows, so a comparison checks the sorting as well as which returns were
// read.
QStringList termos(const reporting::Linhas &l)
{
    QStringList out;
    for (int i = 0; i < l.size(); ++i)
        out << l.valor(i, "Termo").toString();
    return out;
}

// The PDF gives single words. Joining them with one space lets a test look for a heading of
// several words, such as "EPIs DEVOLVIDOS".
QString palavras(const QString &pdf)
{
    QStringList words;
    for (const test::PdfWord &x : test::pdfWords(pdf))
        words << x.text;
    return words.join(' ');
}

} // namespace

// The slots share one seeded database, so a test that changes a table has to put it back before
// the next one runs.
class TestCustodyReturned : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Set to the day of return 71: a window that opens on today's date then has exactly one EPI
    // return to show.
    FixedClock m_clock{QDateTime(QDate(2026, 3, 31), QTime(9, 0))};

private slots:
    void initTestCase()
    {
        Clock::install(&m_clock);
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Qt Test runs no test slot when this one fails, and the message is the statement that was
        // refused.
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }
    // The installed clock is a member of this object, so the pointer is taken back before the
    // object goes.
    void cleanupTestCase() { Clock::install(nullptr); }

    void periodBoundsAndUntermedMisc()
    {
        reporting::ReportBuild b(tdb->db());
        std::array<reporting::Linhas, ReturnedInPeriod::kTipos> rows;
        QVERIFY(ReturnedInPeriod::le(b, QDate(2026, 3, 1), QDate(2026, 3, 31), &rows));
        b.termina();
        // Both bounds kept, the days around them out.
        QCOMPARE(termos(rows[ReturnedInPeriod::Epi]), (QStringList{"70", "71"}));
        // The return row holds just the code EPI00001; the name comes from the epi catalogue.
        QCOMPARE(rows[ReturnedInPeriod::Epi].valor(0, "Descricao").toString(), QString("Luva"));
        QCOMPARE(rows[ReturnedInPeriod::Epi].valor(0, "CA").toString(), QString("CA123"));
        QVERIFY(rows[ReturnedInPeriod::Ferramentas].isEmpty());
        // A misc return whose term is null or 0 was never termed.
        QCOMPARE(termos(rows[ReturnedInPeriod::Insumos]), (QStringList{"90"}));
    }

    void blankDatesRefreshNothing()
    {
        test::ScriptedPrompt prompt;
        ReturnedInPeriodWindow w(tdb->db());
        // Opening: both dates today.
        QCOMPARE(w.de()->text(), QString("31/03/2026"));
        // The constructor has already filtered once, from 31/03 to 31/03, which finds return 71
        // alone.
        QCOMPARE(w.refreshes(), 1);
        QCOMPARE(w.lista(ReturnedInPeriod::Epi)->rowCount(), 1);
        // With one date blank the filter answers false before any refresh: the counter stays at 1
        // and the row already listed remains.
        w.de()->setTexto(QString());
        QVERIFY(!w.filtra());
        QCOMPARE(w.refreshes(), 1);
        QCOMPARE(w.lista(ReturnedInPeriod::Epi)->rowCount(), 1);
        // The end date is still 31/03, so the period is now the whole of March: EPI returns 70 and
        // 71, and misc return 90.
        w.de()->setData(QDate(2026, 3, 1));
        QVERIFY(w.filtra());
        QCOMPARE(w.lista(ReturnedInPeriod::Epi)->rowCount(), 2);
        QCOMPARE(w.lista(ReturnedInPeriod::Insumos)->rowCount(), 1);
    }

    // The tabs show the time and the voucher value as the print does.
    void gridsShowTimeAndMoney()
    {
        test::ScriptedPrompt prompt;
        ReturnedInPeriodWindow w(tdb->db());
        w.de()->setData(QDate(2026, 3, 1));
        QVERIFY(w.filtra());
        auto *v = qobject_cast<QTableView *>(w.abas()->widget(ReturnedInPeriod::Epi));
        QVERIFY(v);
        // The model holds raw values and the column's delegate makes the text, so the text is
        // asked from the delegate. Reading the model alone would miss a wrong format.
        auto shown = [&](int row, int col) {
            const QModelIndex i = v->model()->index(row, col);
            auto *d = qobject_cast<QStyledItemDelegate *>(v->itemDelegateForIndex(i));
            return d ? d->displayText(i.data(), v->locale()) : i.data().toString();
        };
        QCOMPARE(shown(0, ReturnedInPeriod::kColunaHora), QString("08:00"));
        QCOMPARE(shown(1, ReturnedInPeriod::kColunaHora), QString("17:00"));
        // The seeded 12.5 and 0 both get two decimals.
        QCOMPARE(shown(0, ReturnedInPeriod::kColunaValorVale), QString("12.50"));
        QCOMPARE(shown(1, ReturnedInPeriod::kColunaValorVale), QString("0.00"));
        // The date keeps the grids' own day/month/year.
        QCOMPARE(shown(0, 0), QString("01/03/2026"));
    }

    void printsOnlyKindsWithRows()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        // Takes the place of the preview and writes each print to the same file, so the PDF read
        // afterwards is that of the last successful print. The handler refers to locals of this
        // test and is removed at the end.
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        ReturnedInPeriodWindow w(tdb->db());
        w.de()->setData(QDate(2026, 3, 1));
        QVERIFY(w.imprime());
        const QString all = palavras(pdf);
        // The period line has four-digit years, while the rows print the date with two: 01/03/2026
        // above, 01/03/26 below.
        for (const char *t : {"RELAÇÃO DE ITENS DEVOLVIDOS NO PERÍODO", "Período : 01/03/2026 a 31/03/2026",
                              "EPIs DEVOLVIDOS", "ITENS DIVERSOS DEVOLVIDOS", "Totais", "12.50", "01/03/26", "Luva"})
            QVERIFY2(all.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + " in " + all));
        QVERIFY(!all.contains("FERRAMENTAS DEVOLVIDAS"));
        QVERIFY2(test::pdfOverlaps(pdf).isEmpty(), qPrintable(test::pdfOverlaps(pdf).join('\n')));
        // A blank date prints what the tabs hold, under the boxes' texts.
        w.ate()->setTexto(QString());
        QVERIFY(w.imprime());
        QVERIFY(palavras(pdf).contains("EPIs DEVOLVIDOS"));
        // A date that does not exist stops the print with the field's message.
        w.de()->setTexto("31/02/2026");
        w.ate()->setData(QDate(2026, 3, 31));
        // The earlier prints left a file. With it gone, a file found after the refused print could
        // only be a new one.
        QVERIFY(QFile::remove(pdf));
        QVERIFY(!w.imprime());
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(prompt.lastMessage(), QString("'31/02/2026' não é uma data válida."));
        // Nothing returned in the period: the header alone.
        w.de()->setData(QDate(2025, 1, 1));
        w.ate()->setData(QDate(2025, 1, 2));
        QVERIFY(w.imprime());
        const QString vazio = palavras(pdf);
        QVERIFY(vazio.contains("RELAÇÃO DE ITENS DEVOLVIDOS NO PERÍODO"));
        QVERIFY(!vazio.contains("EPIs DEVOLVIDOS") && !vazio.contains("ITENS DIVERSOS DEVOLVIDOS"));
        report::setPreviewHandler({});
    }

    void aFailingStatementGivesNoPreview()
    {
        test::ScriptedPrompt prompt;
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        ReturnedInPeriodWindow w(tdb->db());
        // Renamed after the window has opened, so its first refresh succeeds and the print is what
        // meets the missing table.
        QVERIFY(tdb->exec("RENAME TABLE histdev TO histdev_fora"));
        const bool ok = w.imprime();
        // The name is restored before the result is checked, since a failed check leaves the slot
        // at once and would leave the table renamed.
        QVERIFY(tdb->exec("RENAME TABLE histdev_fora TO histdev"));
        QVERIFY(!ok);
        QCOMPARE(shown, 0);
        QVERIFY2(prompt.lastMessage().contains("histdev"), qPrintable(prompt.lastMessage()));
        report::setPreviewHandler({});
    }
};

QTEST_MAIN(TestCustodyReturned)
#include "test_custodyreturned.moc"
