// A delivery without a return date, stored as day zero (30/12/1899) or left NULL,
// beside one with a date: the counter's held grid, the employee registry's "Em poder"
// and the items-held workbook show the empty ones blank, the dated one as it is.
#include "apps/dezaduroruv/ProgramWindows.h"
#include "data/module/DataModule3.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "deliveries/counter/CounterWindow.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "registries/employees/windows/EmployeeRegistryWindow.h"
#include "shell/reporting/ReportWindow.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SheetCell.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {

// Delivery date -> what each place shows for its return date.
struct Held {
    // Doubles as the key by which a row is found again, so the dates in kHeld must stay distinct.
    QDate entrega;
    QString devolver; // "" for none
};
// Must mirror the three envioepi rows inserted in initTestCase, date for date: the tests take
// their expected row counts from its size. Changing one list means changing the other.
const QVector<Held> kHeld{
    {QDate(2026, 3, 1), QString()},         // day zero
    {QDate(2026, 3, 2), QString()},         // NULL
    {QDate(2026, 3, 3), u"01/09/2026"_s},   // a real date
};

// The same format serves to find a row by its delivery date and to report which date failed, so it
// has to match the text the grids display.
QString day(const QDate &d) { return d.toString(u"dd/MM/yyyy"_s); }

} // namespace

// Seeds one employee holding the same item three times, so that only the delivery and return dates
// tell the rows apart, then reads those rows back through two grids and an exported workbook. The
// database, module, clock and handlers are set up once and shared, while the session is rebuilt
// before each test.
class TestEmptyDates : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_db;
    // Built on the connection owned by m_db and declared after it, so it is destroyed first.
    std::unique_ptr<dm::DataModule3> m_module;
    FixedClock m_clock{QDateTime(QDate(2026, 3, 31), QTime(9, 0))};
    QTemporaryDir m_dir;
    QSqlDatabase m_main;

private slots:
    void initTestCase()
    {
        Clock::install(&m_clock);
        // Takes Qt's default connection name, so a QSqlDatabase::database() call without a name
        // reaches this test database too.
        m_db = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // Run one by one in this order, company, contract, employee and item before the deliveries
        // that name them. A failing statement ends the setup and is itself the failure message.
        for (const char *s : {
                 "INSERT INTO empresa (Empresa) VALUES ('ACME')",
                 "INSERT INTO contratos (Contrato, Descricao) VALUES ('C1', 'Obra Sul')",
                 "INSERT INTO empregados (Matricula, Nome, Empresa, Contrato, Cargo) VALUES "
                 "('00000001', 'Ana Lima', 'ACME', 'C1', 'Soldadora')",
                 "INSERT INTO epi (Codigo, Nome, Quantidade, Unidade, CA, VidaUtil) VALUES "
                 "('00000020', 'Luva de raspa', 10, 'PAR', '111', 90)",
                 "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Hora, Quantidade, Contrato, Unidade, "
                 "NumeroResp, CA, VidaUtil, Motivo, Dtdevolver) VALUES "
                 "(1, '00000001', '00000020', '2026-03-01', '08:30', 1, 'C1', 'PAR', 7, '111', 90, 'Novo', '1899-12-30'),"
                 "(2, '00000001', '00000020', '2026-03-02', '08:40', 1, 'C1', 'PAR', 8, '111', 90, 'Novo', NULL),"
                 "(3, '00000001', '00000020', '2026-03-03', '08:50', 1, 'C1', 'PAR', 9, '111', 90, 'Novo', '2026-09-01')",
             })
            QVERIFY2(m_db->exec(QString::fromUtf8(s)), s);
        m_main = m_db->connect(u"main"_s);
        QVERIFY(m_main.isOpen());
        m_module = std::make_unique<dm::DataModule3>(m_db->db());
        QString err;
        QVERIFY2(m_module->open(&err), qPrintable(err));
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
        // Answers a picker with Rejected instead of showing it, so no dialog waits for a user.
        pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    void cleanupTestCase()
    {
        pickers::setRunner({});
        report::setPreviewHandler({});
        Clock::install(nullptr);
    }
    void init()
    {
        // The fresh Session has to come first, as it would wipe the two fields set below it.
        session() = Session();
        session().parametros.UtilizaBarras = u"N"_s;
        session().UsuarioAtual = u"clerk"_s;
    }

    // The counter (TForm70): its panel of what the employee holds.
    void counterHeldGrid()
    {
        test::ScriptedPrompt prompt;
        deliveries::CounterWindow w(m_db->db(), nullptr, "WSP");
        w.show();
        auto *matricula = w.findChild<QLineEdit *>(u"Edit3"_s);
        QVERIFY(matricula);
        // Typed short, while the stored number is 00000001. Setting the text moves no focus, hence
        // the exit handler is called by hand next.
        matricula->setText(u"1"_s);
        w.edit3Exit();
        w.bitBtn2Click();
        auto *held = w.findChild<QTableWidget *>(u"Tbltrocas"_s);
        QVERIFY(held);
        QCOMPARE(held->rowCount(), kHeld.size());
        QCOMPARE(held->horizontalHeaderItem(8)->text(), u"Dt Devolver"_s);
        for (const Held &h : kHeld) {
            // The row is looked up by its delivery date, so the check does not depend on the
            // grid's sort order; -1 means the date was not listed.
            int row = -1;
            for (int r = 0; r < held->rowCount(); ++r)
                if (held->item(r, 4)->text() == day(h.entrega))
                    row = r;
            QVERIFY2(row >= 0, qPrintable(day(h.entrega)));
            QCOMPARE(held->item(row, 8)->text(), h.devolver);
        }
        w.close();
    }

    // The employee registry (TForm2000), "Em poder", EPI page.
    void registryHeldGrid()
    {
        test::ScriptedPrompt prompt;
        EmployeeRegistryWindow w(m_db->db());
        // The window lives on the stack: with delete-on-close left on, close() would have Qt
        // delete an object that was never allocated with new.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(w.currentNumber(), u"00000001"_s);
        RowsModel *m = w.heldModel('E');
        QCOMPARE(m->rowCount(), kHeld.size());
        for (const Held &h : kHeld) {
            int row = -1;
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->cell(r, 0).toString() == day(h.entrega))
                    row = r;
            QVERIFY2(row >= 0, qPrintable(day(h.entrega)));
            QCOMPARE(m->cell(row, 11).toString(), h.devolver);
        }
        w.close();
    }

    // The items-held workbook (TForm127): "Data devolução" is an empty cell for no
    // date, never -1 nor a text, and a date value for a date.
    void itemsHeldExport()
    {
        WindowRegistry registry;
        registerProgramWindows(registry);
        test::ScriptedPrompt prompt;
        // A question the test has not scripted gets No, so the export cannot stall on one.
        prompt.defaultAnswer = Prompt::No;
        session().MatriculaAtual = u"00000001"_s;
        std::unique_ptr<QWidget> w(registry.create(u"TForm127"_s, nullptr));
        // Borrowed from w, which keeps ownership; the cast gives null if the registry built
        // another kind of window.
        auto *rw = qobject_cast<reporting::ReportWindow *>(w.get());
        QVERIFY(rw);
        sheet::ExportOptions o;
        o.folder = m_dir.path();
        o.open = false;
        rw->setOpcoesExportacao(o);
        w->show();
        QCoreApplication::processEvents();
        QVERIFY2(rw->exporta(), qPrintable(prompt.lastMessage()));
        const QString file = rw->ultimaExportacao().path;
        const QVector<test::RefCell> cells = test::sheetCells(file);
        QVERIFY(!cells.isEmpty());
        // Zero stands for "heading not found", which the check after the loop relies on.
        int headRow = 0, entregaCol = 0, devolCol = 0;
        for (const test::RefCell &c : cells) {
            if (c.cell.value == u"Data Entrega"_s) {
                headRow = c.row;
                entregaCol = c.col;
            } else if (c.cell.value == u"Data devolução"_s) {
                devolCol = c.col;
            }
        }
        QVERIFY(headRow > 0 && entregaCol > 0 && devolCol > 0);
        // A position missing from the list yields a default SheetCell, which the test for an empty
        // return date expects to be not present.
        auto at = [&cells](int row, int col) {
            for (const test::RefCell &c : cells)
                if (c.row == row && c.col == col)
                    return c.cell;
            return test::SheetCell();
        };
        // Day counts run from here: 46084 is 03/03/2026 and 46266 is 01/09/2026.
        const QDate zero(1899, 12, 30); // a sheet's day 0
        int seen = 0;
        // Expects the data directly under the heading row, one line per delivery, with no gap.
        for (int row = headRow + 1; row <= headRow + kHeld.size(); ++row) {
            const test::SheetCell entrega = at(row, entregaCol);
            QVERIFY2(entrega.present, qPrintable(u"row %1"_s.arg(row)));
            // Text that is not a whole number converts to 0, giving 30/12/1899, which matches no
            // delivery and leaves seen short.
            const QDate d = zero.addDays(entrega.value.toLongLong());
            for (const Held &h : kHeld) {
                if (h.entrega != d)
                    continue;
                ++seen;
                const test::SheetCell devol = at(row, devolCol);
                if (h.devolver.isEmpty()) {
                    QVERIFY2(!devol.present, qPrintable(u"%1: '%2'"_s.arg(day(d), devol.value)));
                } else {
                    QVERIFY(devol.present);
                    QVERIFY2(devol.type.isEmpty(), qPrintable(devol.type)); // a number, not a text
                    QCOMPARE(day(zero.addDays(devol.value.toLongLong())), h.devolver);
                }
            }
        }
        // Without this count, rows whose date matched nothing would be skipped in silence and the
        // test would still pass.
        QCOMPARE(seen, kHeld.size());
    }
};

// Creates a QApplication, which the widgets built here need; the guiless variant would not do.
QTEST_MAIN(TestEmptyDates)
#include "test_emptydates.moc"
