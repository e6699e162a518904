// Irrecoverable items employees returned: the listing with its values, terms and
// vouchers, the three rankings and their orders, the employee filter, print and export.
#include "reports/custody/history/Irrecoverables.h"
#include "reports/custody/history/IrrecoverablesWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace tav;
using namespace tav::custody;

namespace {

// Run in order, one statement per entry. The EPI and the tool share code A0000001 but are worth 2
// and 30, so a mix-up of kinds shows in the values. Vouchers 1 to 4 agree with write-off 1 in
// employee, kind, item, date, time and type; 5 and 6 do not. The sums expected further down are
// worked out from these rows.
const char *const kSeed[] = {
    // Two employees share a name: the list's entry chosen decides whose rows are listed.
    "INSERT INTO empregados (Matricula, Nome, Empresa, Dt_Admissao) VALUES ('00000001','Ana','X','2020-01-02'),"
    " ('00000002','Beto','X','2021-05-06'), ('00000003','Ana','X','2022-07-08')",
    "INSERT INTO epi (Codigo, Nome, Unidade, UnitBase) VALUES ('A0000001','Luva','PR',2)",
    "INSERT INTO itens (Codigo, Nome, Unidade, UnitBase) VALUES ('A0000001','Chave','UN',30)",
    "INSERT INTO motivos (Motivo) VALUES ('Quebra'), ('Perda')",
    "INSERT INTO irrecuperavel (Numero, Codigo, Tipo, Data, Hora, Matricula, Quantidade, Motivo, Defeito, Unidade) VALUES"
    " (1,'A0000001','E','2026-03-10','10:00','00000001',2,'Perda','Rasgou',NULL),"
    " (2,'A0000001','E','2026-03-12','11:00','00000001',1,'Perda',NULL,NULL),"
    " (3,'A0000001','F','2026-03-11','09:00','00000001',1,'Quebra',NULL,NULL),"
    // an item missing from its registry
    " (4,'ZZZ00009','E','2026-03-13','09:00','00000002',3,'Perda',NULL,NULL),"
    // no kind: never listed
    " (5,'A0000001',NULL,'2026-03-10','10:00','00000001',9,'Perda',NULL,NULL),"
    // a loan's write-off under the holder's number
    " (6,'A0000001','F','2026-03-14','09:00','00000002',4,'Perda',NULL,'001'),"
    " (7,'A0000001','E','2026-04-01','08:00','00000003',1,'Perda',NULL,NULL)",
    "INSERT INTO emprestimos (Numero, Empresa, Codigo, Tipo, Matricula, DataDevol, Irrecuperavel) VALUES"
    " (1,'001','A0000001','F','00000002','2026-03-14','S')",
    // The return of write-off 1, twice: the earliest row gives term and delivery date.
    "INSERT INTO histepi (Contador, Matricula, EPI, Data, Hora, NumeroResp, DataEntrega, Quantidade) VALUES"
    " (11,'00000001','A0000001','2026-03-10','10:00',99,'2026-02-09',2),"
    " (10,'00000001','A0000001','2026-03-10','10:00',55,'2026-02-01',2)",
    // Write-off 1: two instalments and two single vouchers (the first counts); a
    // voucher of no write-off; a charge of another type.
    "INSERT INTO vales (Contador, Matricula, Tipo, Item, Data, Hora, TipoVV, NParcela, ValorVale) VALUES"
    " (1,'00000001','E','A0000001','2026-03-10','10:00','Vale',1,10),"
    " (2,'00000001','E','A0000001','2026-03-10','10:00','Vale',2,15),"
    " (3,'00000001','E','A0000001','2026-03-10','10:00','Vale',0,7),"
    " (4,'00000001','E','A0000001','2026-03-10','10:00','Vale',0,100),"
    " (5,'00000001','E','B0000002','2026-03-20','08:00','Vale',0,5),"
    " (6,'00000001','E','A0000001','2026-03-10','10:00','Desc',1,1000)",
};

QStringList numeros(const reporting::Linhas &l)
{
    QStringList out;
    for (int i = 0; i < l.size(); ++i)
        out << l.valor(i, "Numero").toString();
    return out;
}

} // namespace

// The test functions share one database, filled once in initTestCase, so a function that adds rows
// or renames a table has to undo it, or the lists expected by later functions would change.
class TestCustodyIrrecoverable : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Later than the dates used in the tests, and fixed so that nothing read through Clock differs
    // between runs.
    FixedClock m_clock{QDateTime(QDate(2026, 6, 30), QTime(9, 0))};

    // Reads the listing in a ReportBuild of its own and closes it with termina whether or not le
    // succeeded, so a caller gets just the outcome and can check it after its own cleanup.
    bool lista(const IrrecoverableFilter &f, reporting::Linhas *l)
    {
        reporting::ReportBuild b(tdb->db());
        const bool ok = Irrecoverables::le(b, f, l);
        b.termina();
        return ok;
    }

private slots:
    // The clock goes in before any window is built. Seed statements are checked one by one, so a
    // failure prints the statement that caused it.
    void initTestCase()
    {
        Clock::install(&m_clock);
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }
    void cleanupTestCase() { Clock::install(nullptr); }

    // An empty reason or employee and an invalid date mean no restriction. The expected numbers
    // are in listing order, by date and not by number: write-off 3 is a day earlier than 2 and so
    // comes before it.
    void listing_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<QStringList>("rows");
        const QDate none;
        QTest::newRow("EPIs") << int(IrrecoverableFilter::Epi) << "" << "" << none << none
                              << QStringList{"1", "2", "4", "7"};
        QTest::newRow("all kinds: no null kind, no loan") << int(IrrecoverableFilter::Todos) << "" << "" << none << none
                                                          << QStringList{"1", "3", "2", "4", "7"};
        // Write-off 6 is a tool too, but it carries unit 001 and belongs to the seeded loan, which
        // leaves 3 alone.
        QTest::newRow("tools: the loan's write-off left out") << int(IrrecoverableFilter::Ferramentas) << "" << ""
                                                              << none << none << QStringList{"3"};
        QTest::newRow("reason") << int(IrrecoverableFilter::Todos) << "Quebra" << "" << none << none << QStringList{"3"};
        QTest::newRow("employee") << int(IrrecoverableFilter::Todos) << "" << "00000003" << none << none
                                  << QStringList{"7"};
        QTest::newRow("period bounds kept") << int(IrrecoverableFilter::Todos) << "" << "" << QDate(2026, 3, 11)
                                            << QDate(2026, 3, 13) << QStringList{"3", "2", "4"};
    }
    void listing()
    {
        QFETCH(int, tipo);
        QFETCH(QString, motivo);
        QFETCH(QString, matricula);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(QStringList, rows);
        IrrecoverableFilter f;
        f.tipo = IrrecoverableFilter::Tipo(tipo);
        f.motivo = motivo;
        f.matricula = matricula;
        // The period is switched on by a valid start date, so a data row has to give both dates or
        // neither.
        f.porPeriodo = de.isValid();
        f.de = de;
        f.ate = ate;
        reporting::Linhas l;
        QVERIFY(lista(f, &l));
        QCOMPARE(numeros(l), rows);
    }

    // Checks the calculated columns row by row. With all kinds the order is 1, 3, 2, 4, 7, so
    // index 0 is write-off 1, index 1 the tool of write-off 3 and index 3 the unregistered item of
    // write-off 4.
    void valuesTermsAndVouchers()
    {
        IrrecoverableFilter f;
        f.tipo = IrrecoverableFilter::Todos;
        reporting::Linhas l;
        QVERIFY(lista(f, &l));
        QCOMPARE(numeros(l).first(), QString("1"));
        // Two instalments plus the first single voucher; the earliest return row's term.
        QCOMPARE(l.valor(0, "Vales").toDouble(), 10.0 + 15 + 7);
        // Two return rows match write-off 1. Counter 10 was inserted after counter 11, so taking
        // the first inserted row would give term 99 instead of 55.
        QCOMPARE(l.valor(0, "TermoResp").toInt(), 55);
        QCOMPARE(l.valor(0, "DataEntrega").toDate(), QDate(2026, 2, 1));
        QCOMPARE(l.valor(0, "Nome").toString(), QString("Luva"));
        QCOMPARE(l.valor(0, "preco").toDouble(), 2.0);
        QCOMPARE(l.valor(0, "total").toDouble(), 4.0);
        QCOMPARE(l.valor(0, "DtAdmissao").toDate(), QDate(2020, 1, 2));
        // The tool of the same code takes the tools' registry.
        QCOMPARE(l.valor(1, "Nome").toString(), QString("Chave"));
        QCOMPARE(l.valor(1, "preco").toDouble(), 30.0);
        // The seed has no return row for this tool, and its vouchers are all of kind E, so the
        // term stays null and the voucher sum reads as 0.
        QVERIFY(l.valor(1, "TermoResp").isNull());
        QCOMPARE(l.valor(1, "Vales").toDouble(), 0.0);
        // A missing item: empty name and unit, no value.
        QCOMPARE(l.valor(3, "Numero").toInt(), 4);
        QVERIFY(l.valor(3, "Nome").toString().isEmpty());
        QVERIFY(l.valor(3, "Unidade").toString().isEmpty());
        QCOMPARE(l.valor(3, "total").toDouble(), 0.0);
    }

    // The term and vouchers of one write-off, each case on rows of its own employee.
    // History rows "counter term delivery-date [time]"; vouchers "counter instalment value
    // [type] [time]" ("-" a null instalment or value); times default to the write-off's.
    void termAndVoucherCases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("history");
        // The test splits these strings at blanks and goes by position, so a voucher's time can be
        // given only after its type.
        QTest::addColumn<QStringList>("vouchers");
        QTest::addColumn<QVariant>("term");
        QTest::addColumn<QDate>("delivered");
        QTest::addColumn<double>("vales");
        const QVariant none;
        // Counter 29 is the lowest, but its time is 09:00, so it is not the return of this
        // write-off. Of the other two, 30 wins over 31 although it is inserted second, giving term
        // 6.
        QTest::newRow("tool: earliest counter, other time out")
            << "F" << QStringList{"31 7 2026-01-03", "30 6 2026-01-02", "29 5 2026-01-01 09:00"} << QStringList{}
            << QVariant(6) << QDate(2026, 1, 2) << 0.0;
        // The row is chosen first and its columns are read afterwards: counter 40 wins and hands
        // over its null term with its own delivery date, without borrowing term 8 from counter 41.
        QTest::newRow("misc: the earliest row's empty term stays empty")
            << "I" << QStringList{"40 - 2026-01-02", "41 8 2026-01-03"} << QStringList{} << none << QDate(2026, 1, 2)
            << 0.0;
        QTest::newRow("EPI: no return row") << "E" << QStringList{} << QStringList{} << none << QDate() << 0.0;
        QTest::newRow("instalments only") << "E" << QStringList{} << QStringList{"50 1 4", "51 2 6"} << none << QDate()
                                          << 10.0;
        QTest::newRow("single vouchers only: the lowest counter")
            << "F" << QStringList{} << QStringList{"61 0 9", "60 0 3"} << none << QDate() << 3.0;
        // Counter 70 is still the first single voucher though its value is null, so the 5 of
        // counter 71 does not step in; the instalment of 2 is what remains.
        QTest::newRow("the first single voucher without a value counts 0")
            << "I" << QStringList{} << QStringList{"70 0 -", "71 0 5", "72 1 2"} << none << QDate() << 2.0;
        // A null instalment is neither an instalment nor a single voucher, so the 9 drops out. The
        // type rules out 81 and the time rules out 82, which leaves the 1 of voucher 83.
        QTest::newRow("null instalment, other type and other time out")
            << "E" << QStringList{} << QStringList{"80 - 9", "81 1 5 Desc", "82 0 7 Vale 11:00", "83 1 1"} << none
            << QDate() << 1.0;
    }
    void termAndVoucherCases()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, history);
        QFETCH(QStringList, vouchers);
        QFETCH(QVariant, term);
        QFETCH(QDate, delivered);
        QFETCH(double, vales);
        // An employee number the seed does not use, so the cleanup can delete by Matricula without
        // touching seeded rows.
        const QString who = "00000009";
        auto clear = [&] {
            for (const char *t : {"irrecuperavel", "vales", "histepi", "histdev", "devolveinsumos"})
                tdb->exec(QString("DELETE FROM %1 WHERE Matricula = '%2'").arg(t, who));
        };
        // A data row that failed halfway returned before its own cleanup, so leftovers are removed
        // first.
        clear();
        QVERIFY(tdb->exec(QString("INSERT INTO irrecuperavel (Numero, Codigo, Tipo, Data, Hora, Matricula, Quantidade) "
                                  "VALUES (100, 'C0000001', '%1', '2026-05-05', '10:00', '%2', 1)").arg(kind, who)));
        const QString table = kind == "E" ? "histepi" : kind == "F" ? "histdev" : "devolveinsumos";
        const QString code = kind == "E" ? "EPI" : kind == "F" ? "Ferramenta" : "Codigo";
        const QString counter = kind == "F" ? "Cotador" : "Contador";
        // Lets a data row write a null: the result goes into the statement without quotes, so NULL
        // stays a keyword and a number stays a number.
        auto orNull = [](const QString &v) { return v == "-" ? QString("NULL") : v; };
        for (const QString &h : history) {
            const QStringList f = h.split(' ');
            QVERIFY(tdb->exec(QString("INSERT INTO %1 (%2, %3, Matricula, Data, Hora, NumeroResp, DataEntrega) VALUES "
                                      "(%4, 'C0000001', '%5', '2026-05-05', '%6', %7, '%8')")
                                  .arg(table, counter, code, f[0], who, f.value(3, "10:00"), orNull(f[1]), f[2])));
        }
        for (const QString &v : vouchers) {
            const QStringList f = v.split(' ');
            QVERIFY(tdb->exec(QString("INSERT INTO vales (Contador, Matricula, Tipo, Item, Data, Hora, TipoVV, NParcela, "
                                      "ValorVale) VALUES (%1, '%2', '%3', 'C0000001', '2026-05-05', '%4', '%5', %6, %7)")
                                  .arg(f[0], who, kind, f.value(4, "10:00"), f.value(3, "Vale"), orNull(f[1]),
                                       orNull(f[2]))));
        }
        IrrecoverableFilter filter;
        filter.tipo = IrrecoverableFilter::Todos;
        filter.matricula = who;
        reporting::Linhas l;
        // The outcome is kept and the rows are removed before it is checked, because a failing
        // QVERIFY or QCOMPARE leaves the function at once.
        const bool ok = lista(filter, &l);
        clear();
        QVERIFY(ok);
        QCOMPARE(numeros(l), QStringList{"100"});
        // Nullness is compared on its own, since toInt turns a null into 0 and would hide the
        // difference between no term and term 0.
        QCOMPARE(l.valor(0, "TermoResp").isNull(), term.isNull());
        if (!term.isNull())
            QCOMPARE(l.valor(0, "TermoResp").toInt(), term.toInt());
        QCOMPARE(l.valor(0, "DataEntrega").toDate(), delivered);
        QCOMPARE(l.valor(0, "Vales").toDouble(), vales);
    }

    // An expected line starts with employee, kind and item code run together; parts the ranking
    // does not group by are empty. For 00000001 the figures are 2 + 1 + 1 = 4 items, 2*2 + 1*2 +
    // 1*30 = 36 in value and 10 + 15 + 7 + 100 + 5 = 137 in vouchers. The charge of 1000 has
    // another type and stays out.
    void rankings_data()
    {
        QTest::addColumn<int>("relacao");
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QStringList>("lines"); // key | total | value | vouchers
        const int emp = int(Relacao::RankEmpregado), item = int(Relacao::RankEmpregadoItem), prod = int(Relacao::RankItem);
        // Every "Vale" voucher of the employee counts, raised for a write-off or not.
        QTest::newRow("by employee, number")
            << emp << int(OrdemRank::Matricula)
            << QStringList{"00000001|4|36|137", "00000002|3|0|0", "00000003|1|2|0"};
        QTest::newRow("by employee, name: tie by number")
            << emp << int(OrdemRank::Empregado) << QStringList{"00000001|4|36|137", "00000003|1|2|0", "00000002|3|0|0"};
        // Largest first, here 4, 3, 1. Ordered by value the last two change places, because the
        // three unregistered items of 00000002 are worth 0.
        QTest::newRow("by employee, total") << emp << int(OrdemRank::Total)
                                            << QStringList{"00000001|4|36|137", "00000002|3|0|0", "00000003|1|2|0"};
        QTest::newRow("by employee, value") << emp << int(OrdemRank::Valor)
                                            << QStringList{"00000001|4|36|137", "00000003|1|2|0", "00000002|3|0|0"};
        // Two write-offs of one item one line; an EPI and a tool of one code two lines.
        QTest::newRow("by employee and item")
            << item << int(OrdemRank::Matricula)
            << QStringList{"00000001EA0000001|3|6|132", "00000001FA0000001|1|30|0", "00000002EZZZ00009|3|0|0",
                           "00000003EA0000001|1|2|0"};
        QTest::newRow("by employee and item, value")
            << item << int(OrdemRank::Valor)
            << QStringList{"00000001FA0000001|1|30|0", "00000001EA0000001|3|6|132", "00000003EA0000001|1|2|0",
                           "00000002EZZZ00009|3|0|0"};
        // The order passed is by employee number, yet the lines come out by quantity: 4, 3, 1. The
        // EPI line joins two employees, 3 + 1 pieces worth 6 + 2.
        QTest::newRow("products always by total")
            << prod << int(OrdemRank::Matricula)
            << QStringList{"EA0000001|4|8|132", "EZZZ00009|3|0|0", "FA0000001|1|30|0"};
    }
    // The ranking is computed from the rows le has just read, within the same ReportBuild, so
    // termina comes after both calls.
    void rankings()
    {
        QFETCH(int, relacao);
        QFETCH(int, ordem);
        QFETCH(QStringList, lines);
        IrrecoverableFilter f;
        f.tipo = IrrecoverableFilter::Todos;
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas rows;
        QVERIFY(Irrecoverables::le(b, f, &rows));
        QVector<RankLine> rank;
        QVERIFY(Irrecoverables::rank(b, f, Relacao(relacao), OrdemRank(ordem), rows, &rank));
        b.termina();
        QStringList got;
        for (const RankLine &l : rank)
            got << QStringLiteral("%1%2%3|%4|%5|%6").arg(l.matricula, l.tipo, l.codigo).arg(l.total).arg(l.valor).arg(l.vales);
        QCOMPARE(got, lines);
    }

    // Follows the employee choice through its three ways in: a list entry, the picker button and
    // typed text. The number in the filter is what gets checked, since the two entries named Ana
    // have the same text.
    void aListedNameFiltersItsOwnNumber()
    {
        test::ScriptedPrompt prompt;
        IrrecoverablesWindow w(tdb->db());
        w.tipo(IrrecoverableFilter::Todos)->setChecked(true);
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        // Entries by name: Ana (00000001), Ana (00000003), Beto.
        QCOMPARE(w.empregado()->itemText(2), QString("Ana"));
        w.empregado()->setCurrentIndex(2);
        QVERIFY(w.imprime());
        QCOMPARE(w.filtro().matricula, QString("00000003"));
        // The button's choice becomes the list's entry.
        pickers::setRunner([](QDialog &) {
            // The picker hands its choice over through the session's employee number, so setting
            // that and returning Accepted plays the part of a user picking Beto.
            session().MatriculaAtual = QStringLiteral("00000002");
            return int(QDialog::Accepted);
        });
        w.escolheEmpregado();
        pickers::setRunner({});
        QCOMPARE(w.empregado()->currentText(), QString("Beto"));
        QVERIFY(w.imprime());
        QCOMPARE(w.filtro().matricula, QString("00000002"));
        w.empregado()->setEditText(QStringLiteral("Fulano"));
        QVERIFY(!w.imprime());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado"));
        QCOMPARE(shown, 2);
        // The handler refers to the local counter, so it must be gone before the function returns.
        report::setPreviewHandler({});
    }

    // For the listing, 4 + 2 + 30 + 0 + 2 = 38 is the total value, and 32 is the vouchers of
    // write-off 1.
    void printAndExport_data()
    {
        QTest::addColumn<int>("relacao");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("sheet");
        QTest::newRow("listing") << int(Relacao::Simples)
                                 << QStringList{"ITENS IRRECUPERÁVEIS", "Período: todos", "Motivo: Todos os motivos",
                                                "Rasgou", "02/01/2020", "01/02/2026", "55", "TOTAIS", "32.00", "38.00"}
                                 << QStringList{"RELAÇÃO DE ITENS IRRECUPERÁVEIS", "Tipo de Item: Todos os tipos",
                                                "DataEntrega", "Termo Resp", "Defeito", "Rasgou"};
        // Vouchers come to 137 here against 32 in the listing, because the ranking also takes in
        // vouchers 4 and 5. The closing angle bracket belongs to the XML end tag, so it pins the
        // letter at which the sheet's text stops.
        QTest::newRow("by employee") << int(Relacao::RankEmpregado)
                                     << QStringList{"RANK DE PERDAS", "DT ADMISSÃO", "Totais", "38.00", "137.00"}
                                     << QStringList{"RANK TOTALIZADOR", "Tipo de Item: Todos os tipo<"};
        QTest::newRow("by employee and item") << int(Relacao::RankEmpregadoItem)
                                              << QStringList{"RANK DE PERDAS", "NOME DO ITEM", "Chave", "132.00"}
                                              << QStringList{"RANK POR ITENS", "Nome do empregado"};
        QTest::newRow("by item") << int(Relacao::RankItem) << QStringList{"RANK DE PRODUTOS", "DESCRIÇÃO", "Luva"}
                                 << QStringList{"RANK PRODUTOS", "Nome do item"};
    }
    void printAndExport()
    {
        QFETCH(int, relacao);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, sheet);
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        IrrecoverablesWindow w(tdb->db());
        w.setOpcoesExportacao({false, false, dir.path(), false});
        w.tipo(IrrecoverableFilter::Todos)->setChecked(true);
        w.relacao(relacao)->setChecked(true);
        const QString pdf = dir.filePath("r.pdf");
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        QStringList words;
        for (const test::PdfWord &x : test::pdfWords(pdf))
            words << x.text;
        const QString all = words.join(' ');
        for (const QString &t : printed)
            QVERIFY2(all.contains(t), qPrintable(t + " in " + all));
        QVERIFY2(test::pdfOverlaps(pdf).isEmpty(), qPrintable(test::pdfOverlaps(pdf).join('\n')));
        QVERIFY(w.exporta());
        QProcess unzip;
        // An xlsx file is a zip archive with its cell texts in this entry; the -p option writes it
        // to standard output. The unzip program must be installed.
        unzip.start("unzip", {"-p", w.ultimaExportacao().path, "xl/sharedStrings.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString s = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const QString &t : sheet)
            QVERIFY2(s.contains(t), qPrintable(t));
    }

    void aFailingStatementGivesNoPreview()
    {
        test::ScriptedPrompt prompt;
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        IrrecoverablesWindow w(tdb->db());
        w.relacao(int(Relacao::RankEmpregado))->setChecked(true);
        QVERIFY(tdb->exec("RENAME TABLE vales TO vales_fora"));
        // Kept for later: the table gets its name back before the outcome is checked, or a failure
        // here would spoil the tests that follow.
        const bool ok = w.imprime();
        QVERIFY(tdb->exec("RENAME TABLE vales_fora TO vales"));
        QVERIFY(!ok);
        QCOMPARE(shown, 0);
        QVERIFY2(prompt.lastMessage().contains("vales"), qPrintable(prompt.lastMessage()));
        report::setPreviewHandler({});
    }

    // The listing's sheet holds the return's date and time and the delivery date as
    // values; a write-off without a time or a delivery leaves those cells empty.
    void exportedDatesAndTimes()
    {
        QVERIFY(tdb->exec("INSERT INTO irrecuperavel (Numero, Codigo, Tipo, Data, Hora, Matricula, Quantidade) VALUES"
                          " (8,'A0000001','E','2026-05-01',NULL,'00000002',1)"));
        // Runs on each way out, a failed check included, so write-off 8 does not reach other
        // tests.
        auto clean = qScopeGuard([&] { tdb->exec("DELETE FROM irrecuperavel WHERE Numero = 8"); });
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        IrrecoverablesWindow w(tdb->db());
        w.setOpcoesExportacao({false, false, dir.path(), false});
        w.tipo(IrrecoverableFilter::Todos)->setChecked(true);
        w.relacao(int(Relacao::Simples))->setChecked(true);
        QVERIFY(w.exporta());
        const QString file = w.ultimaExportacao().path;
        // Rows 1-4 the title block, 5 the heads; write-off 1 first, 8 last.
        const struct {
            const char *ref;
            // Dates are day serials and times are fractions of a day: 46091 is the return date of
            // write-off 1, 46054 its delivery date, 46143 the date of write-off 8. The listing
            // runs 1, 3, 2, 4, 7, 8, which puts 8 in row 11.
            double value;
            const char *format;
        } cells[] = {{"H6", 46091, "dd/mm/yyyy"}, {"I6", 10 / 24.0, "hh:mm"}, {"L6", 46054, "dd/mm/yyyy"},
                     {"H11", 46143, "dd/mm/yyyy"}};
        for (const auto &c : cells) {
            const test::SheetCell got = test::sheetCell(file, c.ref);
            // In the sheet's XML a numeric cell needs no type attribute, so an empty type shows
            // that the value was not stored as text.
            QVERIFY2(got.present && got.type.isEmpty(), c.ref);
            QVERIFY2(std::abs(got.value.toDouble() - c.value) < 1e-9, qPrintable(QString(c.ref) + " " + got.value));
            QCOMPARE(got.format, QString(c.format));
        }
        QVERIFY(!test::sheetCell(file, "I11").present);
        QVERIFY(!test::sheetCell(file, "L11").present);
        QVERIFY(!test::sheetCell(file, "A12").present);
    }
};

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestCustodyIrrecoverable)
#include "test_custodyirrecoverable.moc"
