// The maintenance history: the normalisation of old rows, the filter, corrections,
// the copy back into the items in maintenance and the printed report.
#include "maintenance/reports/MaintenanceHistory.h"
#include "maintenance/reports/MaintenanceHistoryWindow.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "platform/spreadsheet/Opener.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace tav;
using namespace tav::maintenance;

using test::KeepOpener;
using test::onlyWorkbook;

// Exercises the maintenance history on one database that the slots share and change, so their
// order matters. The first slot normalises the five seeded rows, and the filter lists, the paging
// and the window's count of zero at opening all assume that has happened. The correction slot
// stores a new value that the report slot later finds in a printed total, then empties manutencao
// so that the window slot can count a single copied row. The export slot adds its own row and
// removes it again. Running one slot alone, or moving it, can therefore change its result.
class TestMaintenanceHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Gives each row as "code:asset number" from columns 2 and 8 of its values. A row without an
    // asset number ends at the colon, as in "00000012:".
    QStringList codes(const HistoryFilter &f)
    {
        QStringList out;
        for (const HistoryRow &r : MaintenanceHistory(tdb->db()).filter(f))
            out << QStringLiteral("%1:%2").arg(r.values[2].toString(), r.values[8].toString());
        return out;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Unidade) VALUES ('00000001', 'Furadeira', 'UN')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Unidade) VALUES ('00000012', 'Luva', 'PR')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Empresa, Nome) VALUES ('00000042', '001', 'Maria')"));
        // The first row lacks both Motivo and DataSaida and the fourth lacks DataSaida, which
        // gives normalise its work. The third has no asset number. The last has a motive outside
        // the three event kinds, so E%2 appears in none of the lists expected below.
        QVERIFY(tdb->exec(
            "INSERT INTO histmanut (Codigo, Patrimonio, Tipo, Motivo, Firma, DataEntrada, DataSaida, Quantidade, Valor, "
            "Matricula) VALUES "
            "('00000001', 'F-1', 'F', NULL, 'Reparos A', '2026-01-10', NULL, 1, 100, '00000042'), "
            "('00000001', 'F-1', 'F', 'Retorna ao estoque', 'Reparos A', '2026-01-10', '2026-01-20', 1, 50, ''), "
            "('00000012', NULL, 'E', 'Envio irrecuperável', 'Reparos B', '2026-02-01', '2026-02-05', 3, 30, ''), "
            "('00000012', 'E_1', 'E', 'Transferência para manutenção', 'Reparos B', '2026-03-01', NULL, 1, 0, ''), "
            "('00000012', 'E%2', 'E', 'Outro motivo', 'Reparos B', '2026-03-01', '2026-03-01', 1, 0, '')"));
    }
    void cleanupTestCase() { tdb.reset(); }

    void normalisationRunsOnce()
    {
        MaintenanceHistory h(tdb->db());
        // The second call returning 0 shows that normalised rows no longer qualify, so repeating
        // the step is harmless to the data.
        QCOMPARE(h.normalise(), 3); // one Motivo, two DataSaida
        QCOMPARE(h.normalise(), 0);
        // The missing exit date was filled with the row's own entry date, 2026-01-10, and the
        // missing motive with the transfer text. The other F-1 row has a different motive and is
        // not counted.
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Transferência para manutenção' AND Patrimonio = 'F-1' "
                                         "AND DataSaida = '2026-01-10'"),
                 1);
    }

    // In the eventos column, 7 ticks the three boxes, 1 ticks write-offs alone and 0 ticks none. A
    // blank in the asset column removes the asset condition, so rows without an asset number can
    // appear and the other conditions are tested by themselves.
    void filters_data()
    {
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<int>("eventos"); // bits: irrecuperável, retorno, envio
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("patrimonio");
        QTest::addColumn<QStringList>("expected");
        // The empty asset box keeps only rows with an asset number ("%%").
        QTest::newRow("defaults") << "Todos os fornecedores" << QDate() << QDate() << 7 << "" << ""
                                  << QStringList{"00000001:F-1", "00000001:F-1", "00000012:E_1"};
        QTest::newRow("leading blank: no asset condition")
            << "Todos" << QDate() << QDate() << 7 << "" << " "
            << QStringList{"00000001:F-1", "00000001:F-1", "00000012:", "00000012:E_1"};
        QTest::newRow("no box ticked is every box") << "Todos" << QDate() << QDate() << 0 << "" << " "
                                                    << QStringList{"00000001:F-1", "00000001:F-1", "00000012:",
                                                                   "00000012:E_1"};
        QTest::newRow("write-offs, either spelling") << "Todos" << QDate() << QDate() << 1 << "" << " "
                                                     << QStringList{"00000012:"};
        // The blanks around the firm's name must be trimmed before comparing, or no row would
        // match.
        QTest::newRow("firm") << " Reparos B " << QDate() << QDate() << 7 << "" << " "
                              << QStringList{"00000012:", "00000012:E_1"};
        // Only the glove write-off, in on 2026-02-01 and out on 2026-02-05, has its dates in
        // February.
        QTest::newRow("period") << "Todos" << QDate(2026, 2, 1) << QDate(2026, 2, 28) << 7 << "" << " "
                                << QStringList{"00000012:"};
        // Both F-1 rows date from January, so a start of 1 February would have removed them if it
        // were applied without an end. Type F is what leaves out the gloves.
        QTest::newRow("half a period is none") << "Todos" << QDate(2026, 2, 1) << QDate() << 7 << "F" << " "
                                               << QStringList{"00000001:F-1", "00000001:F-1"};
        QTest::newRow("underscore is literal") << "Todos" << QDate() << QDate() << 7 << "" << "E_"
                                               << QStringList{"00000012:E_1"};
        // As a wildcard "%" would match F-1 and E_1. Taken literally it matches neither, and E%2
        // is already out because of its motive.
        QTest::newRow("percent is literal") << "Todos" << QDate() << QDate() << 7 << "" << "%" << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, fornecedor);
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(int, eventos);
        QFETCH(QString, tipo);
        QFETCH(QString, patrimonio);
        QFETCH(QStringList, expected);
        HistoryFilter f;
        f.fornecedor = fornecedor;
        f.inicio = inicio;
        f.fim = fim;
        // These masks must agree with the bit order given for the eventos column: 1 write-offs, 2
        // returns, 4 sends.
        f.irrecuperaveis = eventos & 1;
        f.retornos = eventos & 2;
        f.envios = eventos & 4;
        // The filter's type is a single character, so at(0) is called just when there is one;
        // otherwise the default stays.
        if (!tipo.isEmpty())
            f.tipo = tipo.at(0);
        f.patrimonio = patrimonio;
        // Ordering by code puts the drill's rows before the gloves', which the expected lists
        // depend on.
        f.porCodigo = true;
        QCOMPARE(codes(f), expected);
    }

    // Reads the list in pages of two and joins them by Contador. If rows that tie in the sort
    // could change places between queries, a page might repeat one row and miss another, and the
    // joined list would differ from the whole.
    void pagesFollowTheListOrder()
    {
        MaintenanceHistory h(tdb->db());
        HistoryFilter f;
        f.patrimonio = QStringLiteral(" ");
        const QVector<HistoryRow> all = h.filter(f);
        QVERIFY(all.size() >= 3);
        QVector<int> paged;
        for (int offset = 0;; offset += 2) {
            const QVector<HistoryRow> page = h.filter(f, false, 2, offset);
            for (const HistoryRow &r : page)
                paged << r.contador;
            // A short page marks the end. When the total is even, say 4, the offsets run 0, 2 and
            // 4, and the last page is empty.
            if (page.size() < 2)
                break;
        }
        QVector<int> whole;
        for (const HistoryRow &r : all)
            whole << r.contador;
        QCOMPARE(paged, whole);
        QCOMPARE(h.filter(f, true).first().values[3].toString(), all.first().values[3].toString());
    }

    // The row numbers rest on the order by code: rows[0] is the drill sent out under Maria's
    // number and rows[1] is its return. The new value stays in the table for the report slot.
    void correctionsAndCopyBack()
    {
        MaintenanceHistory h(tdb->db());
        HistoryFilter f;
        f.patrimonio = QStringLiteral(" ");
        f.porCodigo = true;
        const QVector<HistoryRow> rows = h.filter(f);
        QCOMPARE(rows[0].values[3].toString(), QStringLiteral("Furadeira"));
        QCOMPARE(rows[0].empregado, QStringLiteral("Maria"));
        // Column 15 of the list is stored in Valor; the text is converted, as the numeric
        // read-back shows.
        QVERIFY(h.saveCell(rows[0].contador, 15, QStringLiteral("123.5")));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Valor FROM histmanut WHERE Contador = %1").arg(rows[0].contador))
                     .toDouble(),
                 123.5);
        QVERIFY(!h.saveCell(rows[0].contador, 3, QStringLiteral("x"))); // the item name is not stored
        // A returned row copied twice: two rows, each already returned and holding no stock.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE histmanut SET DataDV = '2026-01-19' WHERE Contador = %1")
                              .arg(rows[1].contador)));
        // The same row is copied twice on purpose: copying does not look for an earlier copy. The
        // history has no Hora for it, so the copy gets 00:00:00, and the count of 5 further down
        // shows that the history row is neither moved nor duplicated.
        QVERIFY(h.copyBack(rows[1].contador));
        QVERIFY(h.copyBack(rows[1].contador));
        QCOMPARE(tdb->count("manutencao", "Codigo = '00000001' AND DataDV = '2026-01-19' AND DataSaida IS NOT NULL "
                                          "AND NomeFirma = 'Reparos A' AND Hora = '00:00:00' AND Local IS NULL"),
                 2);
        QCOMPARE(tdb->count("histmanut"), 5);
        // windowTicksEveryBoxAgain expects exactly one row in manutencao after its own copy, so
        // these two must go.
        QVERIFY(tdb->exec("DELETE FROM manutencao"));
    }

    void reportPrintsGroupsAndTotals()
    {
        HistoryFilter f;
        f.patrimonio = QStringLiteral(" ");
        const QVector<HistoryRow> rows = MaintenanceHistory(tdb->db()).filter(f);
        report::PreparedReport prepared(MaintenanceHistory::buildReport(rows, "Período: 00/00/0000 a 00/00/0000", true));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("historico.pdf");
        QString err;
        QVERIFY2(report::savePdf(prepared, pdf, &err), qPrintable(err));
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("HISTÓRICO DE MOVIMENTAÇÃO DE MANUTENÇÃO"), qPrintable(text));
        // Keeps the PDF for viewing when the variable names a folder. QFile::copy does not
        // overwrite, so an earlier historico.pdf there stays as it was.
        if (qEnvironmentVariableIsSet("TAVELMOR_GRAB_DIR"))
            QFile::copy(pdf, qEnvironmentVariable("TAVELMOR_GRAB_DIR") + "/historico.pdf");
        QVERIFY2(text.contains("Empresa: Reparos A"), qPrintable(text));
        QVERIFY(text.contains("Empresa: Reparos B"));
        QVERIFY(text.contains("Total para a empresa"));
        // Depends on correctionsAndCopyBack having run: with the seeded 100 the total for this
        // firm would be 150.00.
        QVERIFY(text.contains("173.50")); // the corrected 123.50 and the return's 50.00
        QVERIFY(text.contains("Período: 00/00/0000 a 00/00/0000"));
    }

    // Opening the window normalises too, and finds nothing left to do. Filtering with the three
    // boxes unticked ticks them again and lists as many rows as before.
    void windowTicksEveryBoxAgain()
    {
        test::ScriptedPrompt prompt;
        MaintenanceHistoryWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm60"));
        QCOMPARE(w.normalisedAtOpening(), 0);
        const int all = w.rowCount();
        for (int i = 0; i < 3; ++i)
            w.eventBox(i)->setChecked(false);
        w.filtrar();
        QVERIFY(w.eventBox(0)->isChecked() && w.eventBox(1)->isChecked() && w.eventBox(2)->isChecked());
        QCOMPARE(w.rowCount(), all);
        // A code by itself is ambiguous between the kinds of item, so leaving the field without a
        // type chosen brings up the message.
        w.codeField()->setText("1");
        emit w.codeField()->editingFinished();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Selecione o tipo do item!"));
        // The answer is queued before the call because copyBack asks for confirmation while it
        // runs. Here 0 is the position in the window's list, whereas MaintenanceHistory::copyBack
        // takes a Contador.
        prompt.answers = {Prompt::Yes};
        w.copyBack(0);
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja gravar na tabela de manutenções Furadeira ?"));
        QCOMPARE(tdb->count("manutencao"), 1);
    }

    // The sheet holds the entry and return times as time values; a row without one
    // leaves its cell empty.
    void exportWritesTimes()
    {
        // Motive and exit date are filled in, so opening the window does not normalise this row.
        // HoraDV is left null to test the empty cell.
        QVERIFY(tdb->exec("INSERT INTO histmanut (Codigo, Patrimonio, Tipo, Motivo, Firma, DataEntrada, Hora, DataSaida, "
                          "HoraDV, Quantidade, Valor, Matricula) VALUES ('00000001', 'T-9', 'F', 'Retorna ao estoque', "
                          "'Reparos A', '2026-04-01', '14:35', '2026-04-02', NULL, 1, 0, '')"));
        // The guard removes the row even when a failed check leaves the slot early.
        auto clean = qScopeGuard([&] { tdb->exec("DELETE FROM histmanut WHERE Patrimonio = 'T-9'"); });
        test::ScriptedPrompt prompt;
        KeepOpener opener;
        QTemporaryDir dir;
        sheet::setExportFolder(dir.path());
        // Declared after dir, so it runs first on the way out and the export setting is dropped
        // before the temporary folder is deleted.
        auto folder = qScopeGuard([] { sheet::setExportFolder(QString()); });
        MaintenanceHistoryWindow w(tdb->db());
        w.exporta();
        const QString file = onlyWorkbook(dir.path());
        QVERIFY(!file.isEmpty());
        // Rows 1-5 the title block, 6 the heads; Hora in column F, the return's in P.
        int found = 0, untimed = 0;
        // Column A is taken as filled on each data row; the first row without it ends the scan.
        for (int r = 7; test::sheetCell(file, QStringLiteral("A%1").arg(r)).present; ++r) {
            const test::SheetCell hora = test::sheetCell(file, QStringLiteral("F%1").arg(r));
            if (test::sheetCell(file, QStringLiteral("B%1").arg(r)).value != "T-9") {
                untimed += !hora.present;
                continue;
            }
            found = r;
            // In the workbook format a cell with no type attribute is a number, so this tells a
            // real time value from text that looks like one.
            QVERIFY(hora.present && hora.type.isEmpty());
            // A time is stored as a fraction of a day: 14:35 is 875 minutes, and 875 / 1440 is
            // about 0.6076. The tolerance allows for rounding in the written decimal.
            QVERIFY2(std::abs(hora.value.toDouble() - (14 * 60 + 35) / 1440.0) < 1e-9, qPrintable(hora.value));
            QCOMPARE(hora.format, QStringLiteral("hh:mm"));
            QVERIFY(!test::sheetCell(file, QStringLiteral("P%1").arg(r)).present);
        }
        // Without this, a sheet lacking the T-9 row would pass, because the checks inside the loop
        // would not have run.
        QVERIFY(found);
        QVERIFY(untimed > 0); // the seeded rows have no time
    }
};

QTEST_MAIN(TestMaintenanceHistory)
#include "test_maintenancehistory.moc"
