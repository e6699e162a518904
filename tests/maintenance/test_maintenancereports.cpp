// The items in maintenance as the reports list them: the filter, corrections in the
// grid that book stock so that a later return stays exact, and the notes.
#include "data/ItemKind.h"
#include "maintenance/reports/MaintenanceReports.h"
#include "maintenance/reports/MaintenanceReportsWindow.h"
#include "maintenance/sending/MaintenanceRecorder.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "platform/spreadsheet/Opener.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace tav;
using namespace tav::maintenance;

using test::KeepOpener;
using test::onlyWorkbook;

namespace {
// Codes are stored as eight characters with leading zeros. These two match the Luva and Bota rows
// that init() inserts, which is why "13" typed in a correction can stand for kEpi2.
const QString kEpi = QStringLiteral("00000012");
const QString kEpi2 = QStringLiteral("00000013");

// Finds a grid position by database column name, so the tests keep working if the grid's columns
// are reordered. Grid entries that have no database column are skipped.
int col(const char *name)
{
    for (int i = 0; i < reportsColumns().size(); ++i)
        if (reportsColumns()[i].column && qstrcmp(reportsColumns()[i].column, name) == 0)
            return i;
    // Callers pass the result on or index with it unchecked, so a name used in a test has to exist
    // in reportsColumns().
    return -1;
}
} // namespace

// The tests share one database. Locations and suppliers are inserted once, while items, stock and
// maintenance rows are reset before each test. Most checks compare two stock figures, the item's
// own total in epi and the amount per location in estoquee, because a correct booking has to move
// both by the same amount.
class TestMaintenanceReports : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    double scalar(const QString &sql) { return tdb->scalar(sql).toDouble(); }
    double total(const QString &c) { return scalar(QStringLiteral("SELECT Quantidade FROM epi WHERE Codigo = '%1'").arg(c)); }
    // SUM over no rows gives NULL, and COALESCE turns that into 0, so an item without a row at
    // Geral reads as none in stock.
    double atGeral(const QString &c)
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM estoquee WHERE Codigo = '%1' AND "
                                     "Local = 'Geral'").arg(c));
    }
    // Sends q pieces out of Geral through the real recorder, so stock is booked as in normal use,
    // and returns the Cont of the row. A refused send is only logged here; the stock checks in the
    // calling test are what reveal it.
    int send(double q, const QString &codigo = kEpi)
    {
        SendRequest r;
        r.kind = &itemkind::epis();
        r.codigo = codigo;
        r.local = QStringLiteral("Geral");
        r.quantidade = q;
        // The same name as the supplier inserted in initTestCase().
        r.firma = QStringLiteral("Oficina Reparos");
        r.defeito = QStringLiteral("Rasgada");
        const Outcome o = MaintenanceRecorder(tdb->db()).send(r);
        if (!o.ok())
            qWarning() << o.message;
        // The newest row is taken to be the one with the highest Cont. init() empties the table
        // first, so in a test that sends once this is the row just written.
        return tdb->scalar(QStringLiteral("SELECT MAX(Cont) FROM manutencao")).toInt();
    }
    // Passes no quantity, which returns everything still out on the row. A failed QVERIFY2 in a
    // helper leaves only the helper, so the calling test carries on to its own checks.
    void returnAll(int cont)
    {
        const Outcome o = MaintenanceRecorder(tdb->db()).execute(cont, Action::ReturnToStock, std::nullopt, {});
        QVERIFY2(o.ok(), qPrintable(o.message));
    }
    // Turns a report into plain text by saving it as a PDF and running pdftotext, which must be on
    // the path. If saving fails, the error text is returned instead, so the caller's first check
    // fails and prints the reason.
    QString pdfText(const report::Report &r)
    {
        report::PreparedReport prepared(r);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("nota.pdf");
        QString err;
        if (!report::savePdf(prepared, pdf, &err))
            return err;
        // The temporary folder disappears when this method ends, so the PDF has to be copied out
        // before that. QFile::copy does not replace an existing file; empty the target folder to
        // get fresh copies.
        if (qEnvironmentVariableIsSet("TAVELMOR_GRAB_DIR"))
            QFile::copy(pdf, qEnvironmentVariable("TAVELMOR_GRAB_DIR") + "/" + r.name + ".pdf");
        QProcess p;
        // -layout keeps text side by side as on the page, and "-" writes to standard output. If
        // the program cannot start, the result is an empty string and the contains checks fail.
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    // Qt Test runs this once, and a failure here skips the tests. The supplier's phone, district
    // and CGC are read back later by the notes test.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Geral')"));
        QVERIFY(tdb->exec("INSERT INTO fornecedores (Codigo, Nome, Telefone, Bairro, CGC) VALUES "
                          "('00001', 'Oficina Reparos', '5555-0101', 'Centro', '12.345/0001')"));
    }
    void cleanupTestCase() { tdb.reset(); }
    // Qt Test calls this before each test function and again before each data row. Both items
    // start with 10 in epi and 10 at Geral, so total and location agree, and the expected figures
    // below count from there.
    void init()
    {
        QVERIFY(tdb->exec("DELETE FROM manutencao"));
        QVERIFY(tdb->exec("DELETE FROM histmanut"));
        QVERIFY(tdb->exec("DELETE FROM epi"));
        QVERIFY(tdb->exec("DELETE FROM estoquee"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Unidade, Quantidade) VALUES ('00000012', 'Luva', 'PR', 10), "
                          "('00000013', 'Bota', 'PR', 10)"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000012', 'Geral', 10), "
                          "('00000013', 'Geral', 10)"));
    }

    // What a row holds follows each correction; the return then gives back exactly
    // what is still out, so the stock ends where it started.
    void correctionsKeepTheReturnExact_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("luvaAfter");  // Luva stock after the correction
        QTest::addColumn<double>("botaAfter");
        // Sending 5 leaves 5 in stock. Lowering the row from 5 to 3 gives 2 back, so 7.
        QTest::newRow("quantity down") << "Quantidade" << QVariant(QStringLiteral("3")) << 7.0 << 10.0;
        // Raising the row from 5 to 8 takes 3 more out of the remaining 5, so 2.
        QTest::newRow("quantity up") << "Quantidade" << QVariant(QStringLiteral("8")) << 2.0 << 10.0;
        // A row with a DataSaida no longer holds stock: the 5 go back at once, and the later
        // return must not add them again.
        QTest::newRow("DataSaida filled") << "DataSaida" << QVariant(QStringLiteral("15/03/2026")) << 10.0 << 10.0;
        // Changing the item gives the 5 back to Luva (10) and takes 5 from Bota (10 - 5 = 5). The
        // typed "13" has to be matched to the stored "00000013".
        QTest::newRow("another item") << "Codigo" << QVariant(QStringLiteral("13")) << 10.0 << 5.0;
    }
    void correctionsKeepTheReturnExact()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(double, luvaAfter);
        QFETCH(double, botaAfter);
        const int cont = send(5);
        QCOMPARE(total(kEpi), 5.0);
        // The temporary QByteArray from toLatin1() lives until the end of this full expression, so
        // the pointer given to col() stays valid during the call.
        const Outcome o = MaintenanceReports(tdb->db()).saveCell(cont, col(column.toLatin1().constData()), value);
        QVERIFY2(o.ok(), qPrintable(o.message));
        QCOMPARE(total(kEpi), luvaAfter);
        QCOMPARE(atGeral(kEpi), luvaAfter);
        QCOMPARE(total(kEpi2), botaAfter);
        QCOMPARE(atGeral(kEpi2), botaAfter);
        // The return has to follow the corrected row, not the original send: 3 or 8 Luva, 5 Bota,
        // or nothing when DataSaida was filled. In each case both items end at 10 and the row is
        // gone.
        returnAll(cont);
        QCOMPARE(total(kEpi), 10.0);
        QCOMPARE(atGeral(kEpi), 10.0);
        QCOMPARE(total(kEpi2), 10.0);
        QCOMPARE(atGeral(kEpi2), 10.0);
        QCOMPARE(tdb->count("manutencao"), 0);
    }

    void refusedCorrectionsWriteNothing_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // An empty message means that only the refusal is checked, not its wording.
        QTest::addColumn<QString>("message");
        QTest::newRow("fraction") << "Quantidade" << QVariant(QStringLiteral("2.5")) << "Quantidade não é válida";
        QTest::newRow("negative") << "Quantidade" << QVariant(QStringLiteral("-1")) << "Quantidade não é válida";
        QTest::newRow("unknown item") << "Codigo" << QVariant(QStringLiteral("99")) << "";
        QTest::newRow("bad kind") << "Tipo" << QVariant(QStringLiteral("X")) << "Tipo de item inválido: use F, E ou I.";
        QTest::newRow("bad date") << "DataSaida" << QVariant(QStringLiteral("31/02/2026")) << "";
    }
    void refusedCorrectionsWriteNothing()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        const int cont = send(5);
        const Outcome o = MaintenanceReports(tdb->db()).saveCell(cont, col(column.toLatin1().constData()), value);
        QVERIFY(!o.ok());
        if (!message.isEmpty())
            QCOMPARE(o.message, message);
        // Stock must stand where the send left it, 10 - 5 = 5, in the total as well as at Geral.
        QCOMPARE(total(kEpi), 5.0);
        QCOMPARE(atGeral(kEpi), 5.0);
        QCOMPARE(total(kEpi2), 10.0);
        // One condition covers each field the data rows try to change, so a correction that was
        // refused but partly written would make the count 0.
        QCOMPARE(tdb->count("manutencao", "Codigo = '00000012' AND Quantidade = 5 AND Tipo = 'E' AND DataSaida IS NULL"),
                 1);
    }

    void dataSaidaClearedTakesStockAgain()
    {
        // The stock runs 10, then 6 after the send, 10 once DataSaida is filled, and 6 again when
        // it is cleared, because the 4 pieces are out once more.
        const int cont = send(4);
        MaintenanceReports m(tdb->db());
        QVERIFY(m.saveCell(cont, col("DataSaida"), QStringLiteral("15/03/2026")).ok());
        QCOMPARE(total(kEpi), 10.0);
        QVERIFY(m.saveCell(cont, col("DataSaida"), QString()).ok());
        QCOMPARE(total(kEpi), 6.0);
        QCOMPARE(atGeral(kEpi), 6.0);
        // A row without a location (a copy from the history) cannot lose its DataSaida.
        QVERIFY(tdb->exec("INSERT INTO manutencao (Codigo, Tipo, Quantidade, DataSaida, NomeFirma) VALUES "
                          "('00000012', 'E', 2, '2026-03-01', 'Oficina Reparos')"));
        const int copy = tdb->scalar("SELECT MAX(Cont) FROM manutencao").toInt();
        const Outcome o = m.saveCell(copy, col("DataSaida"), QString());
        QVERIFY(!o.ok());
        QVERIFY(o.message.contains("local de armazenagem"));
        QCOMPARE(total(kEpi), 6.0);
        // Only the sent row is open; the copy kept its date after the refusal.
        QCOMPARE(tdb->count("manutencao", "DataSaida IS NULL"), 1);
        // Other columns are plain corrections and move nothing.
        QVERIFY(m.saveCell(cont, col("Valor"), QStringLiteral("12,5")).ok());
        // The value was typed with a decimal comma and must be stored as the number 12.5.
        QCOMPARE(scalar(QStringLiteral("SELECT Valor FROM manutencao WHERE Cont = %1").arg(cont)), 12.5);
        QVERIFY(!m.saveCell(cont, 8, QStringLiteral("x")).ok()); // the item name is not stored
        QCOMPARE(total(kEpi), 6.0);
    }

    void filters_data()
    {
        // A null date leaves that end of the period out of the filter.
        QTest::addColumn<QDate>("entrada");
        QTest::addColumn<QDate>("retorno");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<QString>("patrimonio");
        QTest::addColumn<QStringList>("expected");
        // The empty asset box keeps only rows with an asset number ("%%").
        QTest::newRow("defaults") << QDate() << QDate() << "Todos os fornecedores" << "" << QStringList{"A-1", "B-1"};
        QTest::newRow("no asset condition") << QDate() << QDate() << "Todos" << " " << QStringList{"", "A-1", "B-1"};
        // A-1 entered on 5 January and the row without a number on 6 January, so only B-1 is left.
        QTest::newRow("entry day") << QDate(2026, 2, 1) << QDate() << "Todos" << " " << QStringList{"B-1"};
        // A condition on the return date drops rows whose DataSaida is NULL, which leaves A-1
        // alone.
        QTest::newRow("return only with DataSaida") << QDate() << QDate(2026, 2, 10) << "Todos" << " "
                                                    << QStringList{"A-1"};
        // The blanks around the name must be trimmed before it is compared.
        QTest::newRow("firm") << QDate() << QDate() << " Firma B " << " " << QStringList{"B-1"};
    }
    void filters()
    {
        QFETCH(QDate, entrada);
        QFETCH(QDate, retorno);
        QFETCH(QString, fornecedor);
        QFETCH(QString, patrimonio);
        QFETCH(QStringList, expected);
        QVERIFY(tdb->exec("INSERT INTO manutencao (Codigo, Tipo, Quantidade, Patrimonio, NomeFirma, DataEntrada, DataSaida) "
                          "VALUES ('00000012', 'E', 1, 'A-1', 'Firma A', '2026-01-05', '2026-02-10'), "
                          "('00000012', 'E', 1, NULL, 'Firma A', '2026-01-06', NULL), "
                          "('00000012', 'E', 1, 'B-1', 'Firma B', '2026-02-01', NULL)"));
        // Only the start of each period is set; the two end dates keep their defaults.
        ReportsFilter f;
        f.entradaInicio = entrada;
        f.retornoInicio = retorno;
        f.fornecedor = fornecedor;
        f.patrimonio = patrimonio;
        QStringList got;
        for (const ReportsRow &r : MaintenanceReports(tdb->db()).filter(f))
            got << r.values[col("Patrimonio")].toString();
        // Sorting takes the order of the rows out of the comparison. The empty string sorts first,
        // as the expected lists have it.
        got.sort();
        QCOMPARE(got, expected);
    }

    void notesCountAttachmentsAndFollowTheCountry()
    {
        // The first row fills caminho01 and caminho03, so a single item carries both attachments:
        // the summary counts filled paths, not rows. The third row names a firm missing from
        // fornecedores.
        QVERIFY(tdb->exec("INSERT INTO manutencao (Codigo, Tipo, Quantidade, Patrimonio, NomeFirma, DataEntrada, Valor, "
                          "caminho01, caminho03) VALUES "
                          "('00000012', 'E', 2, 'A-1', 'Oficina Reparos', '2026-01-05', 10, '/x', '/y'), "
                          "('00000013', 'E', 1, 'A-2', 'Oficina Reparos', '2026-01-06', 5.5, NULL, NULL), "
                          "('00000013', 'E', 1, 'A-3', 'Sem cadastro', '2026-01-06', 1, NULL, NULL)"));
        // All three rows have an asset number, so the default filter, which wants one, keeps them.
        // The checks on rows[0] and rows[2] also rely on the order in which the rows come back.
        const QVector<ReportsRow> rows = MaintenanceReports(tdb->db()).filter({});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(MaintenanceReports::summary(rows), QStringLiteral("Itens encaminhados = 3  com 2 anexos."));
        QCOMPARE(MaintenanceReports::summary({}), QStringLiteral("Itens encaminhados = 0  com 0 anexos."));
        QCOMPARE(rows[0].firma.telefone, QStringLiteral("5555-0101"));
        QVERIFY(rows[2].firma.telefone.isEmpty()); // a firm no supplier carries: empty block

        MaintenanceReports::CompanyBlock c{QStringLiteral("Minha Empresa"), {}, QStringLiteral("Vila"), {}, {}, {}};
        // The last argument selects the country's wording: false prints CNPJ and Bairro, true
        // prints NIF and Local for the same supplier fields.
        const QString br = pdfText(MaintenanceReports::forwardingNote(rows, c, QStringLiteral("Levar com cuidado"), false));
        QVERIFY2(br.contains("ENCAMINHAMENTO PARA A MANUTENÇÃO"), qPrintable(br));
        // Text taken from a PDF may have ordinary blanks, no-break spaces or a line break between
        // the two halves, so the pattern accepts any run of them.
        QVERIFY(br.contains(QRegularExpression(QStringLiteral("Itens encaminhados = 3[\\s\\x{a0}]+com 2 anexos\\."))));
        QVERIFY(br.contains("CNPJ nº 12.345/0001"));
        QVERIFY(br.contains("Bairro: Centro"));
        QVERIFY(br.contains("Levar com cuidado"));
        QVERIFY(br.contains("RESPONSÁVEL PELO ENVIO"));
        // The sum of Valor over the three rows, 10 + 5.5 + 1, with two decimals.
        QVERIFY(br.contains("16.50"));
        const QString pt = pdfText(MaintenanceReports::returnNote(rows, QString(), true));
        QVERIFY2(pt.contains("DEVOLUÇÃO DA MANUTENÇÃO"), qPrintable(pt));
        QVERIFY(pt.contains("NIF 12.345/0001"));
        QVERIFY(pt.contains("Local: Centro"));
        QVERIFY(!pt.contains("CNPJ"));
        QVERIFY(pt.contains("RESPONSÁVEL PELA DEVOLUÇÃO"));
        QVERIFY(!pt.contains("Itens encaminhados"));
        const QString list = pdfText(MaintenanceReports::listReport(rows, QStringLiteral("Todos os períodos")));
        QVERIFY2(list.contains("ITENS EM MANUTENÇÃO"), qPrintable(list));
        // The firm is printed from the row's own NomeFirma, so it shows even without a supplier
        // record.
        QVERIFY(list.contains("Fornecedor: Sem cadastro"));
        QVERIFY(list.contains("Todos os períodos"));
    }

    void windowNotesNeedAFirm()
    {
        send(2);
        test::ScriptedPrompt prompt;
        MaintenanceReportsWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm90"));
        int asked = 0;
        // Replaces the question for observations, which would otherwise wait for a user, and
        // counts the calls. The count must stay 0: the missing firm has to be noticed before
        // anything is asked.
        w.askObservations = [&](const QString &, const QDate &, const QDate &) {
            ++asked;
            return QStringLiteral("obs");
        };
        w.encaminhamento();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Selecione um fornecedor para emitir o encaminhamento!"));
        w.devolucao();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Selecione um fornecedor para a emissão!"));
        QCOMPARE(asked, 0);
        w.codeField()->setText("0");
        // setText() does not emit editingFinished, so the signal is sent by hand to run the
        // handler that leaving the field would run.
        emit w.codeField()->editingFinished();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Selecione o tipo do item!"));
        // Half an entry period: the end takes the start's date.
        w.dateBox(0)->setText("01/03/2026");
        emit w.dateBox(0)->editingFinished();
        QCOMPARE(w.dateBox(1)->text(), QStringLiteral("01/03/2026"));
        // A day that does not exist is refused, not read as every period.
        w.dateBox(2)->setText("31/02/2026");
        emit w.dateBox(2)->editingFinished();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("'31/02/2026' não é uma data válida."));
        // The field may still hold its date separators when empty, so these are removed before
        // checking that nothing was filled in from the refused date.
        QVERIFY(w.dateBox(3)->text().remove(u'/').trimmed().isEmpty());
        w.dateBox(2)->clear();
        // A quantity typed in the grid books the stock.
        w.dateBox(0)->clear();
        w.patrimonioField()->setText(" "); // the row has no asset number
        w.filtro();
        QCOMPARE(w.rows().size(), 1);
        // Setting the edit role on the model item stands in for typing in the cell. The row was
        // sent with 2, leaving 8; correcting it to 1 gives one back, so 9.
        w.model()->item(0, col("Quantidade"))->setData(QStringLiteral("1"), Qt::EditRole);
        QCOMPARE(total(kEpi), 9.0);
        w.model()->item(0, col("Quantidade"))->setData(QStringLiteral("x"), Qt::EditRole);
        QVERIFY(!prompt.lastMessage().isEmpty());
        // After the refusal the cell must show the stored 1 again rather than the "x", and stock
        // stays at 9.
        QCOMPARE(w.model()->item(0, col("Quantidade"))->data(Qt::EditRole).toDouble(), 1.0);
        QCOMPARE(total(kEpi), 9.0);
    }

    // The sheet holds the entry time as a time value; no return time, an empty cell.
    void exportWritesTimes()
    {
        send(2);
        // Fixed times make the expected cell independent of the moment the test runs.
        QVERIFY(tdb->exec("UPDATE manutencao SET Hora = '14:35', HoraDV = NULL"));
        test::ScriptedPrompt prompt;
        KeepOpener opener;
        QTemporaryDir dir;
        sheet::setExportFolder(dir.path());
        // The export folder is a setting that outlives this test. The guard resets it even when a
        // failing check returns early.
        auto folder = qScopeGuard([] { sheet::setExportFolder(QString()); });
        MaintenanceReportsWindow w(tdb->db());
        w.patrimonioField()->setText(" "); // the row has no asset number
        // The test does not call filtro() itself before exporting, yet expects the row in the
        // sheet.
        w.exporta();
        const QString file = onlyWorkbook(dir.path());
        QVERIFY(!file.isEmpty());
        // Rows 1-6 the title block, 7 the heads; Hora in column D, the return's in M.
        const test::SheetCell hora = test::sheetCell(file, "D8");
        // A number cell in a workbook needs no type mark, so an empty type shows that the time was
        // not written as text.
        QVERIFY(hora.present && hora.type.isEmpty());
        // Spreadsheets store a time as a fraction of a day: 14:35 is 875 of 1440 minutes, about
        // 0.6076.
        QVERIFY2(std::abs(hora.value.toDouble() - (14 * 60 + 35) / 1440.0) < 1e-9, qPrintable(hora.value));
        QCOMPARE(hora.format, QStringLiteral("hh:mm"));
        QCOMPARE(test::sheetCell(file, "C8").format, QStringLiteral("dd/mm/yyyy"));
        QVERIFY(!test::sheetCell(file, "M8").present);
        // Only one row was sent, so nothing may follow row 8.
        QVERIFY(!test::sheetCell(file, "A9").present);
    }

    // After the item picker the code it leaves must be in the kind's catalogue: found,
    // it fills the code box and names the item; not found, the kind's message.
    void pickerCodeMustExist_data()
    {
        // The kind is the id of the button in the window's group: 0 for tools, 1 for EPI, 2 for
        // other items.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("message");
        QTest::newRow("EPI found") << 1 << kEpi << QString();
        QTest::newRow("EPI missing") << 1 << QStringLiteral("00000099") << QStringLiteral("Código de EPI não encontrado");
        // kEpi does exist, but in epi. The chosen kind decides which catalogue is searched, so the
        // same code is missing here.
        QTest::newRow("tool missing") << 0 << kEpi << QStringLiteral("Código de ferramenta não encontrado");
        QTest::newRow("misc missing") << 2 << kEpi << QStringLiteral("Código de Item não encontrado");
        QTest::newRow("picker closed on nothing") << 1 << QString() << QStringLiteral("Código de EPI não encontrado");
    }
    void pickerCodeMustExist()
    {
        QFETCH(int, kind);
        QFETCH(QString, picked);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        MaintenanceReportsWindow w(tdb->db());
        w.kinds()->button(kind)->click();
        // Stands in for the picker dialog: it leaves the code in the session, where the window
        // looks for it, and reports how the dialog closed. The lambda refers to local variables,
        // so it must be removed before this test returns.
        pickers::setRunner([&](QDialog &) {
            session().CodigoItemAtual = picked;
            return int(picked.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        });
        w.escolheItem();
        pickers::setRunner({});
        if (message.isEmpty()) {
            QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.lastMessage()));
            QCOMPARE(w.codeField()->text(), picked);
        } else {
            QCOMPARE(prompt.lastMessage(), message);
            // A code that is not found also resets the box to eight zeros, so no unusable code
            // stays behind.
            QCOMPARE(w.codeField()->text(), QStringLiteral("00000000"));
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for the
// signals and slots code to link.
QTEST_MAIN(TestMaintenanceReports)
#include "test_maintenancereports.moc"
