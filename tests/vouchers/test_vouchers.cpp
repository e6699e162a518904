// The voucher lists, the receipt's print marking, the discount term, the maintenance
// of one employee's vouchers, the export and the printouts, on a real database.
#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "returns/vouchers/VoucherBook.h"
#include "returns/vouchers/VoucherReports.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/vouchers/VoucherFixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace tav;
using namespace tav::vouchers;
using namespace tav::test;

// Lets the table tests carry these types as columns through addColumn and QFETCH.
Q_DECLARE_METATYPE(tav::vouchers::Filtro)
Q_DECLARE_METATYPE(tav::vouchers::Lista)

namespace {

// A failed query and an empty result both come out as an empty list; where the difference matters,
// test the optional itself, as lookupsAndPages does.
QList<int> contadores(const std::optional<QList<Vale>> &rows)
{
    QList<int> out;
    if (rows)
        for (const Vale &v : *rows)
            out << v.contador;
    return out;
}

// Waits up to 30 seconds and returns standard output alone. A program that cannot start gives an
// empty text, which the checks on the content then catch.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sets hoje to the fixed date as well, since the overdue cases are judged against it. The other
// fields keep the defaults of Filtro, and tests change them afterwards.
Filtro periodo(const QDate &de, const QDate &ate)
{
    Filtro f;
    f.de = de;
    f.ate = ate;
    f.hoje = kHoje;
    return f;
}

} // namespace

// Runs against one database that is opened once and refilled by init() before each test and each
// table row. Tests add their vouchers through the fixture, call VoucherBook or the report
// builders, and check the result in the tables, a workbook or a PDF. The vouchers come in order of
// employee and then number, and many expected lists rely on that.
class TestVouchers : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // Has no database until initTestCase() sets the pointer.
    VoucherFixture fx{nullptr};
    // Stands at 10:00 on the fixture's today. Clock keeps a pointer to it, so it is uninstalled
    // before this object goes away.
    FixedClock clock{QDateTime(kHoje, QTime(10, 0))};
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        // Uses Qt's default connection name, so that code asking for a database without naming a
        // connection can find this one.
        tdb = std::make_unique<TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        fx.tdb = tdb.get();
        Clock::install(&clock);
        QVERIFY(tmp.isValid());
    }
    void cleanupTestCase()
    {
        // A check that fails in printouts() returns before the handler is cleared there, and the
        // handler refers to a local variable of that test.
        report::setPreviewHandler({});
        Clock::install(nullptr);
        tdb.reset();
    }
    void init()
    {
        QVERIFY(fx.reset());
        // The rollback test makes this trigger and may stop before dropping it; left in place it
        // could make later updates fail.
        QVERIFY(tdb->exec(QStringLiteral("DROP TRIGGER IF EXISTS vales_falha")));
    }

    // Generation or due date, inclusive ends, paid, overdue and vouchers without a due date.
    void filtro_data()
    {
        QTest::addColumn<Filtro>("f");
        QTest::addColumn<Lista>("lista");
        QTest::addColumn<QList<int>>("esperado");
        const Filtro dez = periodo(QDate(2026, 12, 1), QDate(2026, 12, 19));
        // Vouchers 3 (30 November) and 6 (20 December) lie just outside the period. The rest come
        // as 1, 2 of the first employee and then 4, 5, 7 of the second.
        QTest::newRow("geração, todos") << dez << Lista::Todos << QList<int>{1, 2, 4, 5, 7};
        QTest::newRow("não impressos") << dez << Lista::NaoImpressos << QList<int>{1, 4, 5, 7};
        // Only voucher 2 has a print date, so this list and the one before it split the full list
        // without overlap.
        QTest::newRow("impressos") << dez << Lista::Impressos << QList<int>{2};
        Filtro f = dez;
        f.pagamento = Pagamento::NaoPagos;
        QTest::newRow("somente não pagos") << f << Lista::Todos << QList<int>{1, 2, 5, 7};
        f.pagamento = Pagamento::Pagos;
        QTest::newRow("somente pagos") << f << Lista::Todos << QList<int>{4};
        f.vencimento = Vencimento::Vencidos;
        QTest::newRow("pagos: vencimento não se aplica") << f << Lista::Todos << QList<int>{4};
        f = dez;
        f.vencimento = Vencimento::Vencidos;
        // Voucher 1 was due on the 10th. Voucher 4 was due even earlier but is paid, so it does
        // not count as overdue, and 5 has no due date to miss.
        QTest::newRow("vencidos (sem vencto nunca)") << f << Lista::Todos << QList<int>{1};
        f.vencimento = Vencimento::NaoVencidos;
        // Voucher 7 is due on the 19th, which is today, and a voucher becomes overdue only on the
        // day after. Voucher 5 is missing here too: without a due date it is in neither list.
        QTest::newRow("não vencidos (vence hoje conta)") << f << Lista::Todos << QList<int>{2, 7};
        f = dez;
        f.matricula = kEmpA;
        QTest::newRow("um empregado") << f << Lista::Todos << QList<int>{1, 2};
        f = periodo(kHoje, kHoje);
        QTest::newRow("último dia incluído") << f << Lista::Todos << QList<int>{2};
        f = periodo(QDate(2026, 12, 1), QDate(2026, 12, 10));
        f.periodo = Periodo::Vencimento;
        // Voucher 4 is due on the 1st and voucher 1 on the 10th, the two ends of the period. The
        // generation date plays no part.
        QTest::newRow("vencimento, extremos incluídos") << f << Lista::Todos << QList<int>{1, 4};
        f = periodo(QDate(2000, 1, 1), QDate(2030, 1, 1));
        f.periodo = Periodo::Vencimento;
        // Voucher 6 comes before 4 because the employee sorts first and 6 belongs to employee A.
        // Vouchers 3 and 5 have no due date and drop out however wide the period is.
        QTest::newRow("vencimento: sem DtVencto nunca") << f << Lista::Todos << QList<int>{1, 2, 6, 4, 7};
        f = periodo(QDate(), kHoje);
        QTest::newRow("data vazia: nada") << f << Lista::Todos << QList<int>{};
    }
    void filtro()
    {
        QFETCH(Filtro, f);
        QFETCH(Lista, lista);
        QFETCH(QList<int>, esperado);
        // A: 1 overdue, 2 printed on the last day, 6 after the period.
        fx.add({.contador = 1, .matricula = kEmpA, .data = QDate(2026, 12, 1), .vencto = QDate(2026, 12, 10)});
        fx.add({.contador = 2, .matricula = kEmpA, .data = kHoje, .vencto = QDate(2026, 12, 25), .impresso = kHoje});
        fx.add({.contador = 6, .matricula = kEmpA, .data = QDate(2026, 12, 20), .vencto = QDate(2027, 1, 20)});
        // B: 3 before the period (no due date), 4 paid, 5 no due date, 7 due today.
        fx.add({.contador = 3, .matricula = kEmpB, .data = QDate(2026, 11, 30)});
        fx.add({.contador = 4, .matricula = kEmpB, .data = QDate(2026, 12, 5), .vencto = QDate(2026, 12, 1),
                .pagto = QDate(2026, 12, 6)});
        fx.add({.contador = 5, .matricula = kEmpB, .data = QDate(2026, 12, 10)});
        fx.add({.contador = 7, .matricula = kEmpB, .data = QDate(2026, 12, 11), .vencto = kHoje});
        VoucherBook book(tdb->db());
        // The limit of 100 is far above the seven rows, so a single page is the whole list.
        QCOMPARE(contadores(book.pagina(f, lista, 100)), esperado);
        // The cursor of prints and exports reads the same rows.
        QList<int> lidos;
        // Returning true for each row lets the reading run to the end of the list.
        QVERIFY(book.percorre(f, lista, [&](const Vale &v) {
            lidos << v.contador;
            return true;
        }));
        QCOMPARE(lidos, esperado);
    }

    void lookupsAndPages()
    {
        // Three vouchers carry the same asset number but differ in item and kind. The unit's
        // description belongs only to the one whose item is the EPI that owns the unit.
        const int e = fx.add({.patrimonio = QStringLiteral("E000001")});
        const int semItem = fx.add({.item = QStringLiteral("29999999"), .patrimonio = QStringLiteral("E000001")});
        const int ferr = fx.add({.tipo = QStringLiteral("F"), .item = kTool, .patrimonio = QStringLiteral("E000001")});
        VoucherBook book(tdb->db());
        const auto rows = book.pagina(periodo(kHoje, kHoje), Lista::Todos, 100);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 3);
        QCOMPARE(rows->at(0).contador, e);
        QCOMPARE(rows->at(0).nomeItem, QStringLiteral("Capacete"));
        QCOMPARE(rows->at(0).descrePat, QStringLiteral("Capacete branco nº 1"));
        QCOMPARE(rows->at(0).nome, QStringLiteral("Maria Souza"));
        QCOMPARE(rows->at(0).cpf, QStringLiteral("111.222.333-44"));
        QCOMPARE(rows->at(1).contador, semItem);
        // A code that is in no catalogue still yields a row, with an empty item name; the voucher
        // must not vanish from the list.
        QCOMPARE(rows->at(1).nomeItem, QString());
        QCOMPARE(rows->at(1).descrePat, QString()); // the item is not in its catalogue
        QCOMPARE(rows->at(2).contador, ferr);
        QCOMPARE(rows->at(2).nomeItem, QStringLiteral("Furadeira"));
        QCOMPARE(rows->at(2).descrePat, QString()); // the unit is an EPI's, not the tool's

        // 250 vouchers in pages of 100: every one once, one statement a page.
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM vales")));
        // Every third voucher goes to employee B: 84 of them, against 166 for A. The second page
        // therefore holds the last 66 of A and the first 34 of B, and numbers of the two are
        // interleaved.
        for (int i = 0; i < 250; ++i)
            fx.add({.matricula = i % 3 ? kEmpA : kEmpB});
        QList<int> all;
        std::optional<Chave> after;
        int pages = 0;
        while (true) {
            // The counter starts again for each page, so the check below covers names and
            // descriptions as well: they have to come with the page's one statement, not from a
            // query per row.
            db::resetStatementCount(tdb->db());
            const auto page = book.pagina(periodo(kHoje, kHoje), Lista::Todos, 100, after);
            QCOMPARE(db::statementCount(tdb->db()), qint64(1));
            QVERIFY(page);
            // The fourth call returns an empty page, which ends the loop and is not counted; hence
            // 3 pages.
            if (page->isEmpty())
                break;
            ++pages;
            for (const Vale &v : *page)
                all << v.contador;
            // The next page starts after this pair. The number alone would not do, as employee B
            // has vouchers with lower numbers than A's last one.
            after = Chave{page->last().matricula, page->last().contador};
        }
        QCOMPARE(pages, 3);
        QCOMPARE(all.size(), 250);
        // The set drops repeats, so 250 here together with 250 in the list means no voucher came
        // twice.
        QCOMPARE(QSet<int>(all.begin(), all.end()).size(), 250);
    }

    // The receipt marks exactly the vouchers it printed, keeps a print date already
    // set, and leaves a voucher another workstation adds meanwhile unprinted.
    void receiptMarking()
    {
        const int a1 = fx.add({.data = QDate(2026, 12, 2), .patrimonio = QStringLiteral("E000001"), .valor = 1234.56});
        const int a2 = fx.add({.data = QDate(2026, 12, 3), .valor = 10});
        const int old = fx.add({.data = QDate(2026, 12, 3), .impresso = QDate(2026, 12, 4)});
        const int b1 = fx.add({.matricula = kEmpB, .data = QDate(2026, 12, 3)});
        VoucherBook book(tdb->db());
        Filtro f = periodo(QDate(2026, 12, 1), kHoje);
        f.matricula = kEmpA;
        // The third argument is false for a first print. The voucher already printed and the one
        // of the other employee stay out of the receipt.
        Recibo r = recibo(book, f, false, QString());
        QVERIFY(r.ok);
        QCOMPARE(r.contadores, (QList<int>{a1, a2}));
        // 1234.56 + 10. QCOMPARE allows doubles the tiny difference a binary sum can have.
        QCOMPARE(r.total, 1244.56);
        QCOMPARE(r.nome, QStringLiteral("Maria Souza"));

        // While the preview is open another workstation adds a voucher and prints a2.
        {
            // A separate connection, so these changes reach the book as another workstation's
            // would, through the database.
            QSqlDatabase other = tdb->connect(QStringLiteral("other"));
            db::Query q(other);
            QVERIFY(q.run(QStringLiteral("INSERT INTO vales (Matricula, Data, Tipo, Item, ValorVale, TipoVV) "
                                         "VALUES (:m, :d, 'E', :i, 5, 'Vale')"),
                          {{"m", kEmpA}, {"d", QDate(2026, 12, 5)}, {"i", kEpi}}));
            QVERIFY(q.run(QStringLiteral("UPDATE vales SET dataimpresso = :d WHERE Contador = :c"),
                          {{"d", QDate(2026, 12, 18)}, {"c", a2}}));
        }
        // The voucher just inserted has the highest number, because the database counts upwards.
        const int novo = tdb->scalar(QStringLiteral("SELECT MAX(Contador) FROM vales")).toInt();
        // Marks by the numbers kept from the receipt. Running the filter again would also catch
        // the voucher added in between, which is not on the paper.
        const Gravacao g = book.marcaImpressos(r.contadores, kHoje);
        QVERIFY2(g.ok, qPrintable(g.erro));
        // Two numbers were passed, but a2 got its date from the other connection meanwhile, so one
        // row changes. That is still a success.
        QCOMPARE(g.linhas, 1);
        QCOMPARE(fx.column(a1, "dataimpresso").toDate(), kHoje);
        QCOMPARE(fx.column(a2, "dataimpresso").toDate(), QDate(2026, 12, 18)); // the first print date stays
        QCOMPARE(fx.column(old, "dataimpresso").toDate(), QDate(2026, 12, 4));
        QVERIFY(fx.column(novo, "dataimpresso").isNull());
        QVERIFY(fx.column(b1, "dataimpresso").isNull());
        // A second receipt finds nothing left to print.
        Recibo again = recibo(book, f, false, QString());
        // The new voucher of the 5th is the only one of this employee still without a print date
        // in the period.
        QCOMPARE(again.contadores, (QList<int>{novo}));
        // Marking a printed voucher again succeeds and changes nothing: a1 keeps the first day,
        // not the day after.
        QVERIFY(book.marcaImpressos({a1}, kHoje.addDays(1)).ok);
        QCOMPARE(fx.column(a1, "dataimpresso").toDate(), kHoje);
    }

    // A failure anywhere in the marking (here in its second slice) marks nothing.
    void receiptMarkingRollsBack()
    {
        QList<int> ids;
        // Enough vouchers to need more than one slice; the failing one is the 551st.
        for (int i = 0; i < 600; ++i)
            ids << fx.add({.data = QDate(2026, 12, 2)});
        // The trigger rejects the update of that single voucher with an error of its own, whose
        // text must reach the caller in g.erro.
        QVERIFY(tdb->exec(QStringLiteral("CREATE TRIGGER vales_falha BEFORE UPDATE ON vales FOR EACH ROW "
                                         "BEGIN IF NEW.Contador = %1 THEN SIGNAL SQLSTATE '45000' "
                                         "SET MESSAGE_TEXT = 'falha simulada'; END IF; END").arg(ids.at(550))));
        VoucherBook book(tdb->db());
        const Gravacao g = book.marcaImpressos(ids, kHoje);
        QVERIFY(!g.ok);
        QVERIFY2(g.erro.contains(QStringLiteral("falha simulada")), qPrintable(g.erro));
        // Vouchers handled before the failure must be unmarked too, which takes one transaction
        // around all the slices.
        QCOMPARE(tdb->count(QStringLiteral("vales"), QStringLiteral("dataimpresso IS NOT NULL")), qint64(0));
        QVERIFY(tdb->exec(QStringLiteral("DROP TRIGGER vales_falha")));
        // The same numbers go through once the trigger is gone, so the failed attempt left nothing
        // behind that blocks a retry.
        QVERIFY(book.marcaImpressos(ids, kHoje).ok);
        QCOMPARE(tdb->count(QStringLiteral("vales"), QStringLiteral("dataimpresso IS NOT NULL")), qint64(600));
    }

    void discountTermAlone()
    {
        VoucherBook book(tdb->db());
        // The company's data is read before the city changes below, as a dialog left open would
        // hold it.
        const auto e = book.primeiraEmpresa();
        QVERIFY(e.encontrada);
        QCOMPARE(e.termoDesconto, QStringLiteral("Autorizo o desconto em folha dos valores acima."));
        // Another workstation changes the city meanwhile: saving the term keeps it.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE empresa SET Cidade = 'Olinda'")));
        // Writes the term alone. Saving the whole company as read earlier would put Recife back
        // over Olinda. The line break in the text has to survive as well.
        QVERIFY(book.salvaTermoDesconto(e.nome, QStringLiteral("Novo termo\nsegunda linha")).ok);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT TermoDesconto FROM empresa")).toString(),
                 QStringLiteral("Novo termo\nsegunda linha"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Cidade FROM empresa")).toString(), QStringLiteral("Olinda"));
    }

    void maintenance()
    {
        VoucherBook book(tdb->db());
        Vale v;
        v.matricula = kEmpA;
        v.data = kHoje;
        v.hora = QTime(9, 15);
        v.tipo = QStringLiteral("E");
        v.item = kEpi;
        v.patrimonio = QStringLiteral("E000001");
        v.vale = 2;
        v.valorVale = 50;
        v.tipoVV = QStringLiteral("Venda");
        int c = 0;
        // The second argument receives the new voucher's number, which the following checks use to
        // read the row.
        QVERIFY(book.registra(v, &c).ok);
        QVERIFY(c > 0);
        // Not set on the voucher by the test: registering copies the observation of the unit with
        // this asset number, from the fixture's indiepi row.
        QCOMPARE(fx.column(c, "ObservPat").toString(), QStringLiteral("Casco riscado"));
        // The print and payment dates were left unset and must be stored as NULL, since the lists
        // tell printed and paid by them.
        QVERIFY(fx.column(c, "dataimpresso").isNull());
        QVERIFY(fx.column(c, "datapagto").isNull());
        QCOMPARE(fx.column(c, "TipoVV").toString(), QStringLiteral("Venda"));
        // An asset number of no unit of the kind: no observation.
        v.patrimonio = QStringLiteral("X1");
        int c2 = 0;
        QVERIFY(book.registra(v, &c2).ok);
        QVERIFY(fx.column(c2, "ObservPat").isNull());

        // Payment date typed, then cleared.
        auto got = book.porContador(c);
        QVERIFY(got);
        got->dataPagto = QDate(2026, 12, 20);
        QVERIFY(book.atualiza(*got).ok);
        QCOMPARE(fx.column(c, "datapagto").toDate(), QDate(2026, 12, 20));
        // An invalid date has to write NULL over the stored day; skipping the column would leave
        // the voucher paid.
        got->dataPagto = QDate();
        QVERIFY(book.atualiza(*got).ok);
        QVERIFY(fx.column(c, "datapagto").isNull());

        // A corrected asset number takes that unit's observation; without a unit nothing changes.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE vales SET Patrimonio = 'E000001', ObservPat = NULL WHERE Contador = %1").arg(c2)));
        QVERIFY(book.atualizaObservacao(c2).ok);
        QCOMPARE(fx.column(c2, "ObservPat").toString(), QStringLiteral("Casco riscado"));
        QVERIFY(tdb->exec(QStringLiteral("UPDATE vales SET Patrimonio = 'X9' WHERE Contador = %1").arg(c2)));
        // No unit is numbered X9: the call reports failure and the observation taken before stays,
        // rather than being emptied.
        QVERIFY(!book.atualizaObservacao(c2).ok);
        QCOMPARE(fx.column(c2, "ObservPat").toString(), QStringLiteral("Casco riscado"));

        // Both vouchers belong to the same employee and come in order of their number.
        QCOMPARE(contadores(book.doEmpregado(kEmpA)), (QList<int>{c, c2}));
        // The copy in got outlives its row. The update at the end then matches nothing, and that
        // must be reported as a failure.
        QVERIFY(book.exclui(c).ok);
        QCOMPARE(contadores(book.doEmpregado(kEmpA)), (QList<int>{c2}));
        // A voucher deleted elsewhere is not saved silently.
        QVERIFY(!book.atualiza(*got).ok);
    }

    // A quantity or value a voucher cannot hold (negative, NaN, 1e15) or a day outside
    // every list: refused by a new voucher and by a correction, nothing stored. Days
    // may be left empty, as the loose vouchers allow.
    void refusesWhatItCannotStore_data()
    {
        // Each row spoils one field and keeps the others valid, so the message shows which check
        // refused it.
        QTest::addColumn<double>("vale");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QDate>("pagto");
        QTest::addColumn<QString>("message");
        const QString qty = QStringLiteral("Quantidade inválida.");
        const QString value = QStringLiteral("Valor inválido.");
        const QString date = QStringLiteral("Data inválida.");
        QTest::newRow("-1") << -1.0 << 50.0 << kHoje << QDate() << qty;
        // NaN compares false with any limit, so a test of the form below zero or above the maximum
        // would let it through.
        QTest::newRow("NaN") << std::nan("") << 50.0 << kHoje << QDate() << qty;
        QTest::newRow("1e15") << 1e15 << 50.0 << kHoje << QDate() << qty;
        QTest::newRow("value -1") << 2.0 << -1.0 << kHoje << QDate() << value;
        QTest::newRow("value NaN") << 2.0 << std::nan("") << kHoje << QDate() << value;
        QTest::newRow("value 1e15") << 2.0 << 1e15 << kHoje << QDate() << value;
        // QDate accepts both this day and the one in year 9999; the refusal has to come from the
        // range of days the book allows.
        QTest::newRow("year 1") << 2.0 << 50.0 << QDate(1, 1, 1) << QDate() << date;
        QTest::newRow("year 9999") << 2.0 << 50.0 << QDate(9999, 12, 31) << QDate() << date;
        // The payment date goes through the same limits and gives the same message as the
        // voucher's own date.
        QTest::newRow("paid year 9999") << 2.0 << 50.0 << kHoje << QDate(9999, 12, 31) << date;
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(double, vale);
        QFETCH(double, valor);
        QFETCH(QDate, data);
        QFETCH(QDate, pagto);
        QFETCH(QString, message);
        VoucherBook book(tdb->db());
        Vale v;
        v.matricula = kEmpA;
        v.data = kHoje;
        v.tipo = QStringLiteral("E");
        v.item = kEpi;
        v.vale = 1;
        v.valorVale = 10;
        v.tipoVV = QStringLiteral("Vale");
        int c = 0;
        // A good voucher is stored first, to have a row for the correction that follows and to
        // show that the values around the bad one are acceptable.
        QVERIFY(book.registra(v, &c).ok);
        const qint64 rows = tdb->count("vales");
        Vale bad = v;
        bad.vale = vale;
        bad.valorVale = valor;
        bad.data = data;
        bad.dataPagto = pagto;
        // First path: a new voucher. The count afterwards must be unchanged, so the refusal
        // happens before anything is inserted.
        Gravacao g = book.registra(bad);
        QVERIFY(!g.ok);
        QCOMPARE(g.erro, message);
        QCOMPARE(tdb->count("vales"), rows);
        // Second path: the same bad values as a correction of the stored voucher, whose columns
        // must keep what they had.
        bad.contador = c;
        g = book.atualiza(bad);
        QVERIFY(!g.ok);
        QCOMPARE(g.erro, message);
        QCOMPARE(fx.column(c, "Vale").toDouble(), 1.0);
        QCOMPARE(fx.column(c, "ValorVale").toDouble(), 10.0);
        QCOMPARE(fx.column(c, "Data").toDate(), kHoje);
        QVERIFY(fx.column(c, "datapagto").isNull());
        QVERIFY(book.exclui(c).ok);
    }

    // The export's cells, read back from the workbook.
    void exportCells()
    {
        // The workbook is a zip of XML files, and the test reads it with the unzip program;
        // without it the test is skipped, not failed.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        fx.add({.contador = 11, .matricula = kEmpA, .data = QDate(2026, 12, 2), .valor = 12.5, .vencto = QDate(2026, 12, 30),
                .parcela = 2, .termo = 345});
        fx.add({.contador = 12, .matricula = kEmpB, .data = QDate(2026, 12, 3), .valor = 7, .pagto = QDate(2026, 12, 4)});
        VoucherBook book(tdb->db());
        // Runs once with paid and unpaid vouchers and once with unpaid ones, because the payment
        // column and voucher 12 depend on that choice.
        for (const bool naoPagos : {false, true}) {
            Filtro f = periodo(QDate(2026, 12, 1), kHoje);
            if (naoPagos)
                f.pagamento = Pagamento::NaoPagos;
            sheet::ExportOptions o;
            o.folder = tmp.path();
            // Keeps the export from opening the finished file on the machine that runs the tests.
            o.open = false;
            QString erro;
            const sheet::ExportResult res = sheet::exportaPlanilha(planilha(book, f, Lista::Todos, QStringLiteral("TAVELMOR"), &erro), o);
            QVERIFY(erro.isEmpty());
            QVERIFY(res.ok);
            // The -p option prints one file of the archive to standard output, so nothing has to
            // be unpacked to disk.
            const QString strings = run(QStringLiteral("unzip"), {QStringLiteral("-p"), res.path, QStringLiteral("xl/sharedStrings.xml")});
            const QString sheet = run(QStringLiteral("unzip"), {QStringLiteral("-p"), res.path, QStringLiteral("xl/worksheets/sheet1.xml")});
            QVERIFY(!sheet.isEmpty());
            // The shared strings in order of their index, to read a cell's text.
            QStringList table;
            QRegularExpression si(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>"));
            for (auto it = si.globalMatch(strings); it.hasNext();)
                table << it.next().captured(1);
            const auto cell = [&](const QString &ref) -> QString {
                QRegularExpression c(QStringLiteral("<c r=\"%1\"([^>]*)>(?:<v>([^<]*)</v>)?").arg(ref));
                const auto m = c.match(sheet);
                if (!m.hasMatch())
                    return QStringLiteral("<none>");
                if (m.captured(1).contains(QStringLiteral("t=\"s\"")))
                    return table.value(m.captured(2).toInt());
                return m.captured(2);
            };
            QCOMPARE(cell("A1"), QStringLiteral("TAVELMOR"));
            QCOMPARE(cell("A2"), QStringLiteral("Tavelmor"));
            QCOMPARE(cell("A3"), QStringLiteral("RELAÇÃO DE VALES"));
            QCOMPARE(cell("A4"), QStringLiteral("Gerados de 01/12/2026 até 19/12/2026"));
            QCOMPARE(cell("A5"), naoPagos ? QStringLiteral("Situação: Somente não pagos") : QStringLiteral("Situação: Pagos e não pagos"));
            QCOMPARE(cell("A6"), QStringLiteral("Situação vencto: Vencidos e não vencidos"));
            QCOMPARE(cell("A7"), QStringLiteral("CPF nº"));
            // Without paid vouchers the payment column has no title, yet the next one stays in O:
            // the columns do not move up.
            QCOMPARE(cell("N7"), naoPagos ? QStringLiteral("<none>") : QStringLiteral("Dt Pagto"));
            QCOMPARE(cell("O7"), QStringLiteral("Referente a"));
            QCOMPARE(cell("A8"), QStringLiteral("111.222.333-44"));
            QCOMPARE(cell("B8"), kEmpA);
            QCOMPARE(cell("C8"), QStringLiteral("Maria Souza"));
            // A spreadsheet stores a day as a count from 30 December 1899, so 2 December 2026 is
            // 46358. A date written as text would fail here.
            QCOMPARE(cell("D8"), QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 2)))); // a date value
            QCOMPARE(cell("E8"), QStringLiteral("2"));
            QCOMPARE(cell("G8"), QStringLiteral("Capacete"));
            QCOMPARE(cell("I8"), QStringLiteral("345"));
            // The plain number, without currency or thousands separators, so that the sheet can
            // calculate with it.
            QCOMPARE(cell("K8"), QStringLiteral("12.5"));
            QCOMPARE(cell("L8"), QStringLiteral("<none>")); // not printed: empty
            QCOMPARE(cell("M8"), QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 30))));
            QCOMPARE(cell("O8"), QStringLiteral("Vale"));
            if (naoPagos) {
                QCOMPARE(cell("B9"), QStringLiteral("<none>")); // the paid one is not listed
            } else {
                QCOMPARE(cell("B9"), kEmpB);
                QCOMPARE(cell("N9"), QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 4))));
            }
        }
    }

    // The printouts read as a user reads them (pdftotext).
    void printouts()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        // Employee A has 1234.56 + 100 = 1,334.56 and B has 1.00, which gives the period's
        // 1,335.56 expected below.
        fx.add({.matricula = kEmpA, .data = QDate(2026, 12, 2), .patrimonio = QStringLiteral("E000001"), .valor = 1234.56});
        fx.add({.matricula = kEmpA, .data = QDate(2026, 12, 3), .tipo = QStringLiteral("F"), .item = kTool, .valor = 100});
        fx.add({.matricula = kEmpB, .data = QDate(2026, 12, 3), .valor = 1, .impresso = QDate(2026, 12, 4)});
        // The fixture's add() does not write the observation, so it is set here for the receipt to
        // print.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE vales SET ObservPat = 'Casco riscado' WHERE Patrimonio = 'E000001'")));
        // Starts from an empty session, so the header depends on the one field set in the next
        // line.
        session() = Session();
        session().NomeEmpresaPrincipal = QStringLiteral("TAVELMOR");
        QString pdf;
        // Takes the place of the preview window: the report is saved as a PDF named after it, and
        // the path is left in pdf for the checks that follow.
        report::setPreviewHandler([&](const report::PreparedReport &p, QWidget *) {
            pdf = tmp.filePath(p.report().name + QStringLiteral(".pdf"));
            QVERIFY(report::savePdf(p, pdf));
        });
        // The receipt's code and revision come from the header rule's row.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) VALUES "
                                         "(73, 'Recibo', 'FR-073', 'RECIBO DE VALES', 4)")));
        VoucherBook book(tdb->db());
        Filtro f = periodo(QDate(2026, 12, 1), kHoje);
        reporting::previewRelatorio(tdb->db(), session(), chaveRelatorio(Lista::Todos), relacao(book, f, Lista::Todos));
        // simplified() turns line breaks and runs of blanks into single blanks, so the expected
        // texts do not depend on the exact layout.
        QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).simplified();
        QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE VALES")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Gerados de 01/12/2026 até 19/12/2026")));
        QVERIFY(text.contains(QStringLiteral("Matrícula: 00000001 Maria Souza")));
        QVERIFY(text.contains(QStringLiteral("Total da matrícula 00000001 $1,334.56")));
        QVERIFY(text.contains(QStringLiteral("Vl por extenso: mil trezentos e trinta e quatro reais e cinquenta e seis centavos")));
        QVERIFY(text.contains(QStringLiteral("Total da matrícula 00000002 $1.00")));
        QVERIFY(text.contains(QStringLiteral("Vl por extenso: um real")));
        QVERIFY(text.contains(QStringLiteral("Total do período 1,335.56")));
        QVERIFY(text.contains(QStringLiteral("DT IMPRESSÃO")));
        // With this variable naming a folder, the pages are also saved there as images to look at;
        // no check depends on them.
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_SHOTS"))
            run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), pdf,
                                             qEnvironmentVariable("TAVELMOR_SHOTS") + QStringLiteral("/relacao")});
        QVERIFY(text.contains(QStringLiteral("Vales e não vencidos")) || text.contains(QStringLiteral("Vencidos e não vencidos")));

        f.matricula = kEmpA;
        // The unprinted vouchers of employee A, with the company's discount term as the closing
        // text.
        Recibo r = recibo(book, f, false, book.primeiraEmpresa().termoDesconto);
        // The report is moved out of the result, so r.report must not be used after this call.
        reporting::previewRelatorio(tdb->db(), session(), chaveRecibo(false), std::move(r.report));
        text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).simplified();
        QVERIFY2(text.contains(QStringLiteral("RECIBO DE VALES")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Período: 01/12/2026 a 19/12/2026")));
        QVERIFY(!text.contains(QStringLiteral("REIMPRESSÃO")));
        QVERIFY(text.contains(QStringLiteral("FR-073")));
        // The second voucher has no asset number and must not print an empty block under this
        // heading.
        QCOMPARE(text.count(QStringLiteral("OBSERVAÇÃO SOBRE ESTE PATRIMÔNIO)")), 1); // only the voucher with a unit
        QVERIFY(text.contains(QStringLiteral("Capacete branco nº 1")));
        QVERIFY(text.contains(QStringLiteral("Casco riscado")));
        QVERIFY(text.contains(QStringLiteral("$1,334.56")));
        QVERIFY(text.contains(QStringLiteral("mil trezentos e trinta e quatro reais e cinquenta e seis centavos")));
        QVERIFY(text.contains(QStringLiteral("Autorizo o desconto em folha dos valores acima.")));
        QVERIFY(text.contains(QStringLiteral("___________________, ____/___/____ Maria Souza")));
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_SHOTS"))
            run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), pdf,
                                             qEnvironmentVariable("TAVELMOR_SHOTS") + QStringLiteral("/recibo")});

        // The reprint prints the printed list and says so; no term when none is given.
        f.matricula = kEmpB;
        // True asks for the reprint, which takes the vouchers that already have a print date: here
        // B's single one of 1.00.
        Recibo ri = recibo(book, f, true, QString());
        QCOMPARE(ri.total, 1.0);
        reporting::previewRelatorio(tdb->db(), session(), chaveRecibo(true), std::move(ri.report));
        text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).simplified();
        QVERIFY(text.contains(QStringLiteral("REIMPRESSÃO")));
        QVERIFY(text.contains(QStringLiteral("Vl por extenso: um real")));
        QVERIFY(!text.contains(QStringLiteral("Autorizo o desconto")));
        // The handler holds references to this function's variables and must not stay installed
        // after it returns.
        report::setPreviewHandler({});
    }
};

// Creates a GUI application object where the other tests make do with less, because laying out and
// painting reports needs Qt's fonts.
QTEST_MAIN(TestVouchers)
#include "test_vouchers.moc"
