// The movement histories by item code and by asset number: the assemblies (sources,
// labels, period per shown date, employee, contains match), the cheap distinct read
// against the plain UNION, the batched calculated columns and the CA by label, the
// window's field rules and refreshes, the two prints and exports.
#include "reports/custody/history/MovementHistory.h"
#include "reports/custody/history/MovementHistoryWindow.h"

#include "data/Db.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// The sources get one or a few rows each, with dates spread so that the expected lists can name a
// movement by label and date. FER00001 with asset A1234, EPI00001 with E-77 and INS00001 with I-9
// carry the three kinds through the tables. A row added here lengthens lists in assemblies_data
// and moves the row counts checked in the window tests.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Cargo, Setor, Empresa) VALUES ('00000001','Ana','Soldador','Obra','X'),"
    " ('00000002','Bruno','Ajudante','Oficina','X')",
    "INSERT INTO itens (Codigo, Nome) VALUES ('FER00001','Chave')",
    "INSERT INTO epi (Codigo, Nome) VALUES ('EPI00001','Luva')",
    "INSERT INTO insumos (Codigo, Nome) VALUES ('INS00001','Lixa')",
    "INSERT INTO indifer (Codigo, Patrimonio) VALUES ('FER00001','A1234')",
    "INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('EPI00001','E-77')",
    "INSERT INTO indiidi (Codigo, Patrimonio) VALUES ('INS00001','I-9')",
    "INSERT INTO ferramentas (contador, Matricula, Codigo, Data, Hora, Patrimonio, Quantidade, Contrato) VALUES"
    " (1,'00000001','FER00001','2026-01-05','08:00','A1234',1,'C1')",
    "INSERT INTO aenviarepi (contador, Matricula, Codigo, DataCriacao, Hora, Patrimonio, Quantidade, CA, Contrato) VALUES"
    " (1,'00000001','EPI00001','2026-01-06','09:00','E-77',2,'CA-P','C1')",
    "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Hora, Quantidade, NumeroTermo) VALUES"
    " (1,'00000001','INS00001','2026-01-07','08:00',1,NULL), (2,'00000001','INS00001','2026-01-07','09:00',1,0),"
    " (3,'00000001','INS00001','2026-01-07','10:00',1,5)",
    "INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Patrimonio, Data, Hora, Contrato, Quantidade, CA, NumeroTermo)"
    " VALUES (1,'00000001','EPI00001','E',NULL,'2026-01-10','10:00','C1',2,'CA-E',11),"
    " (2,'00000002','FER00001','F','A1234','2026-01-11','10:00','C1',1,NULL,12)",
    // Two returns identical in every listed column.
    "INSERT INTO histepi (Contador, Matricula, EPI, Data, Hora, Quantidade, NumeroDevol, Contrato, CA, Patrimonio) VALUES"
    " (1,'00000001','EPI00001','2026-01-20','11:00',1,21,'C1','CA-D','E-77'),"
    " (2,'00000001','EPI00001','2026-01-20','11:00',1,21,'C1','CA-D','E-77')",
    "INSERT INTO devolveepi (Contador, Matricula, Codigo, Data, Hora, Quantidade, Contrato, CA) VALUES"
    " (1,'00000001','EPI00001','2026-01-21','11:00',1,'C1','CA-S'), (2,'00000001','EPI00001','2026-01-23','11:00',1,'C9','CA-X')",
    "INSERT INTO histdev (Cotador, Matricula, Ferramenta, Data, Hora, Quant, NumeroDevol, Patrimonio) VALUES"
    " (1,'00000002','FER00001','2026-01-22','08:00',1,22,'A1234')",
    // Open maintenance: no DataSaida.
    "INSERT INTO histmanut (Contador, Codigo, Patrimonio, Tipo, DataEntrada, DataSaida, Quantidade) VALUES"
    " (1,'FER00001','A1234','F','2026-02-01',NULL,1)",
    "INSERT INTO irrecuperavel (Numero, Codigo, Tipo, Matricula, Data, Hora, Quantidade, Patrimonio, Unidade) VALUES"
    " (1,'EPI00001','E','00000001','2026-02-05','08:00',1,'E-77',NULL),"
    // A loan's write-off under the same number as Ana's: never in the histories.
    " (2,'EPI00001','E','00000001','2026-02-07','08:00',1,'E-77','001')",
    "INSERT INTO emprestimos (Numero, Empresa, Codigo, Tipo, Matricula, DataDevol, Irrecuperavel) VALUES"
    " (1,'001','EPI00001','E','00000001','2026-02-07','S')",
    "INSERT INTO consumidos (Contador, Codigo, Tipo, Matricula, DataBaixa, Hora, Quantidade, numerodevol) VALUES"
    " (1,'INS00001','I','00000001','2026-02-06','08:00',3,30)",
    "INSERT INTO afericao (Codigo, Patrimonio, DataIda, HoraIda, Data, Hora) VALUES"
    " ('FER00001','A1234','2026-02-10','08:00','2026-03-10','09:00')",
    "INSERT INTO testes (Codigo, Patrimonio, DataIda, HoraIda, Data) VALUES ('EPI00001','E-77','2026-02-11','08:00',NULL)",
    "INSERT INTO vendas (Contador, Codigo, Patrimonio, Data, Hora, Matricula) VALUES (1,'INS00001','I-9','2026-02-12','08:00','00000001')",
};

// Runs a built query as it stands and copies the result, column names included, into the structure
// le also fills, so resumo and emTexto can read either. On a failed statement it returns false
// with out left empty and, if erro was given, the database's error text.
bool leTudo(QSqlDatabase db, const MiscQuery &q, reporting::Linhas *out, QString *erro = nullptr)
{
    *out = {};
    // With no source to read, the query has no SQL. That is a valid empty answer and must not
    // reach the database as a blank statement.
    if (q.sql.isEmpty())
        return true;
    db::Query s(db);
    if (!s.run(q.sql, q.binds)) {
        if (erro)
            *erro = s.lastError().text();
        return false;
    }
    const QSqlRecord rec = s.record();
    for (int i = 0; i < rec.count(); ++i)
        out->campos << rec.fieldName(i);
    while (s.next()) {
        report::Values v(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            v[i] = s.value(i);
        out->linhas << v;
    }
    return true;
}

// "label|date" per row (the asset history puts the asset number first).
QStringList resumo(const reporting::Linhas &l, bool comPatrimonio)
{
    QStringList out;
    for (int i = 0; i < l.size(); ++i) {
        const QDate d = l.valor(i, "Data").toDate();
        // The open maintenance has no exit date, so an invalid date is written as a hyphen, which
        // keeps the row visible in the expected list.
        QString s = l.valor(i, "Descreve").toString().trimmed() + '|' + (d.isValid() ? d.toString("MM-dd") : QString("-"));
        if (comPatrimonio)
            s = l.valor(i, "patrimonio").toString() + '|' + s;
        out << s;
    }
    return out;
}

// Turns whole rows into text for comparison. A null gets a marker of its own so that it does not
// pass for an empty string; blanks around values are trimmed, so padding does not count as a
// difference here.
QStringList emTexto(const reporting::Linhas &l)
{
    QStringList out;
    for (const report::Values &v : l.linhas) {
        QStringList c;
        for (const QVariant &x : v)
            c << (x.isNull() ? QString("<null>") : x.toString().trimmed());
        out << c.join('|');
    }
    return out;
}

QString palavras(const QString &pdf)
{
    QStringList words;
    for (const test::PdfWord &x : test::pdfWords(pdf))
        words << x.text;
    return words.join(' ');
}

// Returns one entry of the exported workbook as text. If unzip fails the result is an empty
// string, on which the searches for expected texts fail.
QString entrada(const QString &path, const QString &entry)
{
    QProcess unzip;
    unzip.start("unzip", {"-p", path, entry});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

} // namespace

// The database is seeded once and shared, so inserted rows are deleted and renamed tables get
// their names back within the function that touched them. The first tests work on the queries and
// models directly, the later ones on the window that drives them.
class TestCustodyMovements : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    FixedClock m_clock{QDateTime(QDate(2026, 3, 31), QTime(9, 0))};

    // Builds a filter from the plain columns of a data row. The text goes to the item for the list
    // by code and to the asset number for the other list; an empty value or a semFonte of -1
    // leaves the filter's default in place.
    HistoryFilter filtro(int lista, const QString &tipo, const QString &texto, const QString &matricula, const QString &periodo,
                         int semFonte)
    {
        HistoryFilter f;
        f.tipo = tipo.at(0);
        if (lista == MovementHistory::PorCodigo)
            f.item = texto;
        else
            f.patrimonio = texto;
        if (!matricula.isEmpty())
            f.matricula = matricula;
        // Written as two ISO dates with one blank between them, start first; section cuts at that
        // blank.
        if (!periodo.isEmpty()) {
            f.todoPeriodo = false;
            f.de = QDate::fromString(periodo.section(' ', 0, 0), "yyyy-MM-dd");
            f.ate = QDate::fromString(periodo.section(' ', 1, 1), "yyyy-MM-dd");
        }
        if (semFonte >= 0)
            f.fontes[semFonte] = false;
        return f;
    }

private slots:
    void initTestCase()
    {
        Clock::install(&m_clock);
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }
    void cleanupTestCase() { Clock::install(nullptr); }

    void assemblies_data()
    {
        QTest::addColumn<int>("lista");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<int>("semFonte");
        QTest::addColumn<QStringList>("esperado");
        // The kind matters to the list by code: the asset cases pass F throughout, and EPI and
        // misc rows still come back.
        const int C = MovementHistory::PorCodigo, P = MovementHistory::PorPatrimonio;
        // An open maintenance shows a dateless return, first in date order.
        QTest::newRow("tools, everything") << C << "F" << "" << "" << "" << -1
            << QStringList{"Retorna Manut|-", "A ser enviado|01-05", "Enviado|01-11", "Devolvida|01-22", "Entrada Manut|02-01",
                           "Aferição Ida|02-10", "Aferição Ret|03-10"};
        // Each select by its own shown date: the calibration's departure in, its return out.
        QTest::newRow("tools, period per shown date") << C << "F" << "" << "" << "2026-02-01 2026-02-28" << -1
            << QStringList{"Entrada Manut|02-01", "Aferição Ida|02-10"};
        // Calibration and maintenance rows carry no employee, so choosing 00000002 removes them
        // along with the pending tool of 00000001.
        QTest::newRow("tools, an employee hides calibrations") << C << "F" << "" << "00000002" << "" << -1
            << QStringList{"Enviado|01-11", "Devolvida|01-22"};
        // The two identical returns once; a test without return date has no return row.
        QTest::newRow("EPIs, everything") << C << "E" << "" << "" << "" << -1
            << QStringList{"A ser enviado|01-06", "Enviado|01-10", "Devolvida|01-20", "Devolvida s/t|01-21",
                           "Devolvida s/t|01-23", "Irrecuperável|02-05", "Teste Ida|02-11"};
        QTest::newRow("EPIs, one code") << C << "E" << "EPI00001" << "" << "2026-01-20 2026-01-21" << -1
            << QStringList{"Devolvida|01-20", "Devolvida s/t|01-21"};
        QTest::newRow("EPIs, another code") << C << "E" << "EPI00099" << "" << "" << -1 << QStringList{};
        // Pending misc items: term null or 0, never a termed one; sold only for misc.
        QTest::newRow("misc, everything") << C << "I" << "" << "" << "" << -1
            << QStringList{"A ser enviado|01-07", "A ser enviado|01-07", "Consumível|02-06", "Venda|02-12"};
        QTest::newRow("misc, without sales") << C << "I" << "" << "" << "" << int(Venda)
            << QStringList{"A ser enviado|01-07", "A ser enviado|01-07", "Consumível|02-06"};
        QTest::newRow("tools, without calibrations") << C << "F" << "" << "" << "" << int(AfericaoTeste)
            << QStringList{"Retorna Manut|-", "A ser enviado|01-05", "Enviado|01-11", "Devolvida|01-22", "Entrada Manut|02-01"};
        // Grouped by asset number; pending misc rows need none; open maintenance only its entry.
        QTest::newRow("assets, everything") << P << "F" << "" << "" << "" << -1
            << QStringList{"|A ser enviado|01-07", "|A ser enviado|01-07", "A1234|A ser enviado|01-05", "A1234|Enviado|01-11",
                           "A1234|Devolvida|01-22", "A1234|Entrada manut|02-01", "A1234|Aferição Ida|02-10",
                           "A1234|Aferição Ret|03-10", "E-77|A ser enviado|01-06", "E-77|Devolvida|01-20",
                           "E-77|Irrecuperavel|02-05", "E-77|Testes Ida|02-11", "I-9|Venda|02-12"};
        // A contains match: 123 lies inside A1234. Rows without an asset number, such as the
        // pending misc items, drop out once a text is typed.
        QTest::newRow("assets, 123 finds A1234") << P << "F" << "123" << "" << "" << -1
            << QStringList{"A1234|A ser enviado|01-05", "A1234|Enviado|01-11", "A1234|Devolvida|01-22",
                           "A1234|Entrada manut|02-01", "A1234|Aferição Ida|02-10", "A1234|Aferição Ret|03-10"};
        // Typed "%" and "_" are wildcards; the match ignores case.
        QTest::newRow("assets, wildcards typed") << P << "F" << "e%7" << "" << "" << -1
            << QStringList{"E-77|A ser enviado|01-06", "E-77|Devolvida|01-20", "E-77|Irrecuperavel|02-05", "E-77|Testes Ida|02-11"};
        QTest::newRow("assets, one character wildcard") << P << "F" << "1_3" << "" << "2026-01-01 2026-01-31" << -1
            << QStringList{"A1234|A ser enviado|01-05", "A1234|Enviado|01-11", "A1234|Devolvida|01-22"};
        // The dispatch and the return of A1234 belong to 00000002 and go, and so do the
        // maintenance, calibration and test rows, which have no employee.
        QTest::newRow("assets, one employee") << P << "F" << "" << "00000001" << "" << -1
            << QStringList{"|A ser enviado|01-07", "|A ser enviado|01-07", "A1234|A ser enviado|01-05",
                           "E-77|A ser enviado|01-06", "E-77|Devolvida|01-20", "E-77|Irrecuperavel|02-05", "I-9|Venda|02-12"};
        // The calibration left a month earlier, yet its return is listed, since its two rows are
        // judged by their own dates.
        QTest::newRow("assets, period") << P << "F" << "" << "" << "2026-03-01 2026-03-31" << -1
            << QStringList{"A1234|Aferição Ret|03-10"};
    }
    // Checks one filter in four readings: through le, the plain UNION, the cheap statement with
    // repeats removed afterwards, and the cheap statement that goes through the matching asset
    // numbers. Labels and dates are first compared with the expected list, then the raw readings
    // with one another.
    void assemblies()
    {
        QFETCH(int, lista);
        QFETCH(QString, tipo);
        QFETCH(QString, texto);
        QFETCH(QString, matricula);
        QFETCH(QString, periodo);
        QFETCH(int, semFonte);
        QFETCH(QStringList, esperado);
        const auto l = MovementHistory::Lista(lista);
        const HistoryFilter f = filtro(lista, tipo, texto, matricula, periodo, semFonte);
        reporting::ReportBuild b(tdb->db());
        reporting::Linhas rows;
        QVERIFY2(MovementHistory::le(b, l, f, &rows), qPrintable(b.erro()));
        b.termina();
        QCOMPARE(resumo(rows, l == MovementHistory::PorPatrimonio), esperado);
        // Labels keep their blanks.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.valor(i, "Descreve").toString().size(), 14);
        // The same rows as the plain UNION, in the list's order.
        reporting::Linhas plain;
        QString erro;
        // The third argument asks for the plain UNION, where the database itself removes repeated
        // rows; it is the reference for the cheap read.
        QVERIFY2(leTudo(tdb->db(), MovementHistory::query(l, f, true), &plain, &erro), qPrintable(erro));
        reporting::Linhas cheap;
        QVERIFY(leTudo(tdb->db(), MovementHistory::query(l, f), &cheap));
        // The cheap statement may hand back identical rows, such as the two equal returns in the
        // EPI seed, so they are dropped before the comparison.
        MovementHistory::removeRepetidas(&cheap);
        // Read through the matching asset numbers: the same rows in the same order.
        HistoryFilter g = f;
        g.poucasUnidades = true;
        reporting::Linhas porNumeros;
        QVERIFY2(leTudo(tdb->db(), MovementHistory::query(l, g), &porNumeros, &erro), qPrintable(erro));
        MovementHistory::removeRepetidas(&porNumeros);
        QCOMPARE(emTexto(porNumeros), emTexto(cheap));
        // Order is set aside here, as rows with equal sort keys may come out differently from the
        // two statements. The sizes are compared first, so a lost or doubled row shows as a count.
        QStringList a = emTexto(cheap), p = emTexto(plain);
        QCOMPARE(a.size(), p.size());
        std::sort(a.begin(), a.end());
        std::sort(p.begin(), p.end());
        QCOMPARE(a, p);
    }

    void assetPatternOnTheRowItself()
    {
        // Equal asset numbers but for a trailing blank: the typed "_" matches the
        // blank, so only that row is listed, though the two compare equal.
        QVERIFY(tdb->exec("INSERT INTO vendas (Contador, Codigo, Patrimonio, Data, Hora, Matricula) VALUES"
                          " (901,'INS00001','Z-5 ','2026-02-13','08:00','00000001'),"
                          " (902,'INS00001','Z-5','2026-02-14','08:00','00000001')"));
        HistoryFilter f;
        // The pattern asks for one more character after the 5. Z-5 followed by a blank has it,
        // plain Z-5 does not.
        f.patrimonio = "5_";
        // This reading finds the matching asset numbers first and the movements through them.
        // Because the two numbers compare equal, the pattern has to hold for the movement row as
        // well, or sale 902 would be listed too.
        f.poucasUnidades = true;
        reporting::Linhas rows;
        const bool ok = leTudo(tdb->db(), MovementHistory::query(MovementHistory::PorPatrimonio, f), &rows);
        QVERIFY(tdb->exec("DELETE FROM vendas WHERE Contador IN (901, 902)"));
        QVERIFY(ok);
        QCOMPARE(resumo(rows, true), QStringList{"Z-5 |Venda|02-13"});
    }

    void everyCombinationRuns()
    {
        // Every set of boxes, each kind, both lists, with and without employee and period.
        int statements = 0;
        for (int mask = 0; mask < (1 << kFontes); ++mask)
            for (const char *tipo : {"F", "E", "I"})
                for (int l = 0; l < 2; ++l) {
                    HistoryFilter f;
                    for (int i = 0; i < kFontes; ++i)
                        f.fontes[i] = mask & (1 << i);
                    f.tipo = QLatin1Char(tipo[0]);
                    // The low bits do double duty: bit 0 also sets employee, item and asset text,
                    // bit 1 the period, and bit 2, together with bit 0, the way of reading. Mask
                    // 5, binary 101, ticks boxes 0 and 2, filters by employee and reads through
                    // the asset numbers.
                    if (mask & 1) {
                        f.matricula = "00000001";
                        f.item = "EPI00001";
                        f.patrimonio = "7";
                        f.poucasUnidades = mask & 4; // both ways of reading the asset history
                    }
                    if (mask & 2) {
                        f.todoPeriodo = false;
                        f.de = QDate(2026, 1, 1);
                        f.ate = QDate(2026, 12, 31);
                    }
                    const MiscQuery q = MovementHistory::query(MovementHistory::Lista(l), f);
                    reporting::Linhas out;
                    QString erro;
                    QVERIFY2(leTudo(tdb->db(), q, &out, &erro), qPrintable(erro + "\n" + q.sql));
                    statements += !q.sql.isEmpty();
                }
        // Guards against a loop that passes because the queries came back empty. There are 6 *
        // 2^kFontes combinations, so the bound can be met only with eight or more sources.
        QVERIFY(statements > 1000);
    }

    void calculatedColumnsAndCaByLabel()
    {
        // A page size of 3 splits the list over several fetches. The two equal returns are the
        // third and fourth rows in date order, so they fall on either side of the first page
        // break.
        HistoryListModel m(tdb->db(), HistoryListModel::Historico, MovementHistory::PorCodigo, 3);
        HistoryFilter f;
        f.tipo = 'E';
        // Employees, item names and CAs are looked up for a page as a whole, which allows the
        // limit of four statements checked next; a lookup per row would exceed it.
        QVERIFY(m.setQuery(MovementHistory::query(MovementHistory::PorCodigo, f)));
        // A page: the rows, the employees, the item names and the CAs.
        QVERIFY2(m.statements() <= 4, qPrintable(QString::number(m.statements())));
        while (m.canFetchMore())
            m.fetchMore();
        QCOMPARE(m.rowCount(), 7); // the repeated return dropped across pages too
        QStringList ca, nomes;
        for (int i = 0; i < m.rowCount(); ++i) {
            // The CA comes from a different table depending on the row's label, and the seeded
            // codes differ in their last letter to show which table was read.
            ca << m.valor(i, "CA").toString();
            nomes << m.valor(i, "empregado").toString() + '/' + m.valor(i, "Nome").toString();
        }
        // Pending (by asset), sent, returned, returned awaiting its term (each by its
        // contract); rows of the other tables show none.
        QCOMPARE(ca, (QStringList{"CA-P", "CA-E", "CA-D", "CA-S", "CA-X", "  -  ", "  -  "}));
        QCOMPARE(nomes.first(), QString("Ana/Luva"));
        QCOMPARE(m.valor(0, "setor").toString(), QString("Obra"));
        QCOMPARE(m.valor(0, "cargo").toString(), QString("Soldador"));
        QCOMPARE(nomes.last(), QString("/Luva")); // a test has no employee

        // The asset list: name, and status and holder by the unit status rule.
        HistoryListModel u(tdb->db(), HistoryListModel::Unidades, MovementHistory::PorPatrimonio);
        QVERIFY(u.setQuery(MovementHistory::unidades("")));
        QCOMPARE(u.rowCount(), 3);
        QCOMPARE(u.valor(0, "Patrimonio").toString(), QString("A1234"));
        QCOMPARE(u.valor(0, "Nome").toString(), QString("Chave"));
        QVERIFY(!u.valor(0, "Status").toString().isEmpty());
        // The third asset, I-9, has a sale in the seed, and that decides its status.
        QCOMPARE(u.valor(2, "Status").toString(), QString("Venda"));
    }

    // Measures the hint instead of just comparing its text, because a hint wider than the field
    // would be cut off without any error.
    void assetHintShowsWhole()
    {
        MovementHistoryWindow w(tdb->db());
        w.show();
        // The layout gives the field its real width once the window is shown, so measuring waits
        // for that.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *campo = w.findChild<QLineEdit *>("Patrimonio");
        QVERIFY(campo);
        QCOMPARE(campo->placeholderText(), QString("<enter para consulta>"));
        // The line edit keeps 2 px each side inside its contents and text margins.
        const QMargins m = campo->textMargins();
        const int cabe = campo->contentsRect().width() - m.left() - m.right() - 4;
        QVERIFY2(campo->fontMetrics().horizontalAdvance(campo->placeholderText()) <= cabe,
                 qPrintable(QString("the hint needs %1 px, the field shows %2")
                                .arg(campo->fontMetrics().horizontalAdvance(campo->placeholderText()))
                                .arg(cabe)));
    }

    // One long session in one window, where steps build on the state left by those before:
    // employee, item, boxes, then assets. Differences in refreshes() are compared instead of
    // totals, so the number of rebuilds at opening does not matter.
    void windowFieldsAndRefreshes()
    {
        test::ScriptedPrompt prompt;
        MovementHistoryWindow w(tdb->db());
        QCOMPARE(w.listaCodigo()->rowCount(), 7); // tools, everything
        // Times as the grid shows them.
        QCOMPARE(w.listaCodigo()->index(1, 8).data().toString(), QString("08:00"));
        QCOMPARE(w.listaPatrimonio()->rowCount(), 13);
        const int antes = w.refreshes();
        // Ticking "Venda" with tools refreshes nothing.
        w.fonte(Venda)->setChecked(false);
        QCOMPARE(w.refreshes(), antes);
        w.fonte(Venda)->setChecked(true);

        // The employee field: padded, looked up, back to every employee when unknown.
        w.matricula()->setText("45");
        // Setting the text from code is not leaving the field; saiMatricula does what leaving it
        // does, which is to pad, look up and refresh.
        w.saiMatricula();
        QCOMPARE(prompt.lastMessage(), QString("Empregado não encontrado"));
        QCOMPARE(w.matricula()->text(), QString("00000000"));
        QCOMPARE(w.nomeEmpregado()->text(), QString("Todos os empregados"));
        w.matricula()->setText("2");
        w.saiMatricula();
        QCOMPARE(w.nomeEmpregado()->text(), QString("Bruno"));
        QCOMPARE(session().MatriculaAtual, QString("00000002"));
        QCOMPARE(w.listaCodigo()->rowCount(), 2);
        w.matricula()->setText("0");
        w.saiMatricula();

        // The item field: 123 with EPIs is 00000123, not registered: emptied, no refresh.
        w.tipo(1)->setChecked(true);
        // Seven again by coincidence: the EPI list has as many rows as the tool list once the
        // doubled return is counted a single time.
        QCOMPARE(w.listaCodigo()->rowCount(), 7);
        w.itemSelecionado()->setChecked(true);
        const int antesItem = w.refreshes();
        w.item()->edit()->setText("123");
        w.item()->sai();
        QCOMPARE(prompt.lastMessage(), QString("EPI não cadastrado!"));
        QVERIFY(w.item()->edit()->text().isEmpty());
        QCOMPARE(w.refreshes(), antesItem);
        w.item()->edit()->setText("EPI00001");
        w.item()->sai();
        QCOMPARE(w.item()->nome()->text(), QString("Luva"));
        // EPI00001 is the one EPI with movements in the seed, so narrowing to it keeps the seven
        // rows.
        QCOMPARE(w.listaCodigo()->rowCount(), 7);

        // Unticking every box ticks "A serem enviados" again, with one more refresh.
        for (int i = 0; i < kFontes; ++i)
            if (i != AEnviar)
                w.fonte(i)->setChecked(false);
        // By now AEnviar is the one box still ticked, so unticking it would leave nothing to list.
        const int antesUltima = w.refreshes();
        w.fonte(AEnviar)->setChecked(false);
        QVERIFY(w.fonte(AEnviar)->isChecked());
        QCOMPARE(w.refreshes(), antesUltima + 1);
        QCOMPARE(w.listaCodigo()->rowCount(), 1);
        // A lone "Aferição/Teste" is not kept either.
        w.fonte(AfericaoTeste)->setChecked(true);
        // AfericaoTeste is ticked, so the set is not empty, yet the window treats it like an empty
        // one when it stands alone.
        w.fonte(AEnviar)->setChecked(false);
        QVERIFY(w.fonte(AEnviar)->isChecked());

        // A click in the asset list rebuilds it once.
        w.patrimonio()->setText("77");
        w.atualizaPatrimonio();
        QCOMPARE(w.unidades()->rowCount(), 1);
        const int antesClique = w.refreshes();
        // Given no position, mouseClick goes to the centre of the viewport, which is the widget
        // that receives a table's mouse events.
        QTest::mouseClick(w.gradeUnidades()->viewport(), Qt::LeftButton);
        QCOMPARE(w.refreshes(), antesClique + 1);
    }

    // The employee field on leaving it, and its picker.
    void employeeField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("message");
        QTest::newRow("padded and found") << "2" << "00000002" << "Bruno" << "";
        QTest::newRow("unknown: all employees") << "45" << "00000000" << "Todos os empregados" << "Empregado não encontrado";
        QTest::newRow("emptied: all employees, no message") << "" << "00000000" << "Todos os empregados" << "";
        QTest::newRow("blanks: all employees, no message") << "   " << "00000000" << "Todos os empregados" << "";
        QTest::newRow("zero") << "0" << "00000000" << "Todos os empregados" << "";
    }
    void employeeField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, nome);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        MovementHistoryWindow w(tdb->db());
        // Starting from employee 00000002 makes a fall back to every employee a visible change in
        // the field, the name and the session.
        w.matricula()->setText("2");
        w.saiMatricula();
        w.matricula()->setText(typed);
        w.saiMatricula();
        QCOMPARE(w.matricula()->text(), field);
        QCOMPARE(w.nomeEmpregado()->text(), nome);
        QCOMPARE(session().MatriculaAtual, field);
        QCOMPARE(prompt.lastMessage(), message);
    }
    // Opening the picker drops a number that was typed but not confirmed: field and session both
    // hold 00000002 when the dialog appears, and cancelling leaves the field so.
    void employeePickerStartsFromTheProgramsEmployee()
    {
        test::ScriptedPrompt prompt;
        MovementHistoryWindow w(tdb->db());
        w.matricula()->setText("2");
        w.saiMatricula();
        w.matricula()->setText("45"); // typed, not yet left
        QString atOpening, fieldAtOpening;
        // The runner replaces the dialog's execution, so it can look at session and field at the
        // moment of opening. Rejected plays a user who cancels.
        pickers::setRunner([&](QDialog &) {
            atOpening = session().MatriculaAtual;
            fieldAtOpening = w.matricula()->text();
            return int(QDialog::Rejected);
        });
        w.pesquisaEmpregado();
        pickers::setRunner({});
        QCOMPARE(atOpening, QString("00000002"));
        QCOMPARE(fieldAtOpening, QString("00000002"));
        QCOMPARE(w.matricula()->text(), QString("00000002"));
        QCOMPARE(w.nomeEmpregado()->text(), QString("Bruno"));
        // 45 is not a seeded employee, so a message here would mean the typed number had been
        // looked up.
        QVERIFY(prompt.lastMessage().isEmpty());
    }

    // Triggers 0 to 3 are four actions that would normally rebuild the lists; leituras is how many
    // rebuilds of the asset history each may cause while the start date is bad.
    void aBadDateIsSaidAndKeepsTheLists_data()
    {
        QTest::addColumn<int>("gatilho");
        QTest::addColumn<int>("leituras"); // refreshes of the asset history
        QTest::newRow("another employee") << 0 << 0;
        QTest::newRow("a movement box") << 1 << 0;
        QTest::newRow("the asset field") << 2 << 0;
        // Ticked again it lists everything; unticked the bad date is said again.
        QTest::newRow("Todo ticked and unticked") << 3 << 1;
    }
    void aBadDateIsSaidAndKeepsTheLists()
    {
        QFETCH(int, gatilho);
        QFETCH(int, leituras);
        test::ScriptedPrompt prompt;
        MovementHistoryWindow w(tdb->db());
        w.todo()->setChecked(false);
        w.de()->setTexto("31/02/2024");
        w.ate()->setData(QDate(2026, 3, 31));
        // Taken once the bad date is in place, so whatever setting the fields did is not counted
        // against the trigger.
        const int antes = w.refreshes();
        const int codigo = w.listaCodigo()->rowCount(), patrimonio = w.listaPatrimonio()->rowCount();
        if (gatilho == 0) {
            w.matricula()->setText("2");
            w.saiMatricula();
        } else if (gatilho == 1) {
            w.fonte(Devolucoes)->setChecked(false);
        } else if (gatilho == 2) {
            w.patrimonio()->setText("77");
            w.atualizaPatrimonio();
        } else {
            w.todo()->setChecked(true);
            QCOMPARE(w.listaCodigo()->rowCount(), codigo);
            w.todo()->setChecked(false);
        }
        QCOMPARE(prompt.lastMessage(), QString("'31/02/2024' não é uma data válida."));
        QCOMPARE(w.refreshes(), antes + leituras);
        QCOMPARE(w.listaCodigo()->rowCount(), codigo);
        QCOMPARE(w.listaPatrimonio()->rowCount(), patrimonio);
        // The asset list keeps its three units too, though one case typed 77, which would narrow
        // it to E-77.
        QCOMPARE(w.unidades()->rowCount(), 3);

        // Once the date is one, the lists follow the period.
        w.de()->setTexto("01/02/2026");
        w.atualiza();
        QCOMPARE(w.refreshes(), antes + leituras + 1);
        QVERIFY(w.listaPatrimonio()->rowCount() < patrimonio);
    }

    void badDatesRefused_data()
    {
        // A blank date and a complete but impossible one get different messages, the second
        // quoting the text typed.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("empty") << "" << "Período inválido!";
        QTest::newRow("31/02") << "31/02/2026" << "'31/02/2026' não é uma data válida.";
        // The mask takes no letters: the field stays blank.
        QTest::newRow("letters") << "ab/cd/efgh" << "Período inválido!";
    }
    void badDatesRefused()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        test::ScriptedPrompt prompt;
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        MovementHistoryWindow w(tdb->db());
        w.todo()->setChecked(false);
        w.de()->setTexto(texto);
        w.ate()->setData(QDate(2026, 3, 31));
        QVERIFY(!w.imprime());
        report::setPreviewHandler({});
        QCOMPARE(shown, 0);
        QCOMPARE(prompt.lastMessage(), mensagem);
    }

    void printAndExport_data()
    {
        QTest::addColumn<int>("aba");
        QTest::addColumn<QStringList>("impresso");
        QTest::addColumn<QStringList>("planilha");
        QTest::addColumn<QStringList>("fora");
        // The January EPI rows are Ana's: 2 pending, 2 sent and returns of 1, 1 and 1, which makes
        // 7.00 for her and for the report. Counting the doubled return twice would give 8.00.
        QTest::newRow("item code") << int(MovementHistoryWindow::AbaCodigo)
            << QStringList{"HISTÓRICO: CÓDIGO", "Período: 01/01/2026 a 31/01/2026", "Empregado: 00000001 Ana", "Setor: Obra",
                           "Cargo: Soldador", "CA-D", "Quantidade total dos itens da matrícula..... 7.00",
                           "Quantidade total dos itens do relatório ...... 7.00"}
            << QStringList{"qFiltro2", "Código", "Patrimônio", "Responsável", "CA-P"} << QStringList{"Nº Termo"};
        QTest::newRow("asset") << int(MovementHistoryWindow::AbaPatrimonio)
            << QStringList{"HISTÓRICO: PATRIMÔNIO", "PATRIMÔNIO: E-77", "ITEM: EPI00001 Luva", "Obra", "Devolvida"}
            << QStringList{"qFiltro", "NumeroTermo", "Empregado"} << QStringList{};
    }
    void printAndExport()
    {
        QFETCH(int, aba);
        QFETCH(QStringList, impresso);
        QFETCH(QStringList, planilha);
        QFETCH(QStringList, fora);
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        MovementHistoryWindow w(tdb->db());
        w.setOpcoesExportacao({false, false, dir.path(), false});
        w.tipo(1)->setChecked(true);
        w.todo()->setChecked(false);
        w.de()->setData(QDate(2026, 1, 1));
        w.ate()->setData(QDate(2026, 1, 31));
        // Print and export both follow the open tab, so this line decides which of the two reports
        // the data row tests.
        w.abas()->setCurrentIndex(aba);
        const QString pdf = dir.filePath("r.pdf");
        report::setPreviewHandler([&](const report::PreparedReport &r, QWidget *) { report::savePdf(r, pdf); });
        QVERIFY(w.imprime());
        report::setPreviewHandler({});
        const QString all = palavras(pdf);
        for (const QString &t : impresso)
            QVERIFY2(all.contains(t), qPrintable(t + " in " + all));
        // Texts printed over one another would still be found by the search above, so overlaps are
        // checked separately.
        QVERIFY2(test::pdfOverlaps(pdf).isEmpty(), qPrintable(test::pdfOverlaps(pdf).join('\n')));
        QVERIFY(w.exporta());
        const QString strings = entrada(w.ultimaExportacao().path, "xl/sharedStrings.xml");
        const QString book = entrada(w.ultimaExportacao().path, "xl/workbook.xml");
        // Cell texts and sheet names live in different entries of the workbook, so the expected
        // texts are searched in the two joined together.
        for (const QString &t : planilha)
            QVERIFY2((strings + book).contains(t), qPrintable(t + " in " + strings + book));
        for (const QString &t : fora)
            QVERIFY2(!strings.contains(t), qPrintable(t));
    }

    void aFailingStatementGivesNoPreview()
    {
        test::ScriptedPrompt prompt;
        int shown = 0;
        report::setPreviewHandler([&](const report::PreparedReport &, QWidget *) { ++shown; });
        // Opened before the rename, so its first lists load and the failure belongs to the print.
        MovementHistoryWindow w(tdb->db());
        QVERIFY(tdb->exec("RENAME TABLE histdev TO histdev_fora"));
        // Held back until the table has its name again and the handler is gone, as a failed check
        // returns at once.
        const bool ok = w.imprime();
        QVERIFY(tdb->exec("RENAME TABLE histdev_fora TO histdev"));
        report::setPreviewHandler({});
        QVERIFY(!ok);
        QCOMPARE(shown, 0);
        QVERIFY2(prompt.lastMessage().contains("histdev"), qPrintable(prompt.lastMessage()));
    }
};

// Widgets need the QApplication this macro creates; the moc include below completes the Q_OBJECT
// class defined here.
QTEST_MAIN(TestCustodyMovements)
#include "test_custodymovements.moc"
