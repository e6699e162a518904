// A read that fails passes the database's message up, so the window shows it: never an
// empty report or list, nor "not found", in its place. Each read is made to fail by
// taking its table away for the case.
#include "admin/core/ReportCodes.h"
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/session/Session.h"
#include "deliveries/recording/PendingDeliveries.h"
#include "deliveries/rules/DeliveryRules.h"
#include "deliveries/windows/DeliveryReport.h"
#include "platform/report/Renderer.h"
#include "registries/core/ItemRegistry.h"
#include "registries/core/RegistryKind.h"
#include "shell/reporting/SupplierList.h"
#include "stock/history/PurchaseHistory.h"
#include "stock/locations/LocationTransfers.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <functional>
#include <map>
#include <memory>

using namespace tav;

namespace {
// What a read gives: its error text, and whether it still showed rows.
struct Read {
    // Empty when the read succeeded; the case tells success from failure by this alone.
    QString error;
    int rows = 0;
};

// Counts the rows over all sections of the prepared report. A report returned along with an error
// is counted too, so rows shown beside a failure are noticed; one without sections gives 0.
int reportRows(report::Report r)
{
    report::PreparedReport prepared(std::move(r));
    qint64 n = 0;
    for (int i = 0; i < prepared.sectionCount(); ++i)
        n += prepared.rowCount(i);
    return int(n);
}
} // namespace

class TestReadErrors : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    // Each row pairs the table to take away with the read that needs it. The read must be a key of
    // the map in failedReadIsTold(), whose at() throws on an unknown one. Two rows share
    // aenviarepi, because the report and the history reach it by different calls.
    void failedReadIsTold_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("read");
        QTest::newRow("report codes") << "isorelato" << "codes";
        QTest::newRow("supplier list") << "fornecedores" << "suppliers";
        QTest::newRow("purchase history") << "aquisicoes" << "purchases";
        QTest::newRow("location transfers") << "transfloc" << "transfers";
        QTest::newRow("pending deliveries report") << "aenviarepi" << "pending";
        QTest::newRow("pending history") << "aenviarepi" << "history";
        QTest::newRow("item search") << "itens" << "search";
        QTest::newRow("employee of a delivery") << "empregados" << "employee";
    }
    void failedReadIsTold()
    {
        QFETCH(QString, table);
        QFETCH(QString, read);
        const QSqlDatabase db = tdb->db();
        // The lambdas bring the different calls to one shape, error and row count, and only the
        // chosen one runs. They capture locals by reference, so they must not outlive this
        // function.
        const std::map<QString, std::function<Read()>> reads{
            {"codes", [&] { Read r; r.rows = reportRows(admin::ReportCodes(db).relatorio(session(), &r.error)); return r; }},
            {"suppliers", [&] { Read r; r.rows = reportRows(reporting::SupplierList(db).relatorio(session(), &r.error)); return r; }},
            {"purchases", [&] {
                 Read r;
                 HistoryInputs in;
                 in.de = QDate(2026, 1, 1);
                 in.ate = QDate(2026, 12, 31);
                 r.rows = reportRows(PurchaseHistory(db).relatorio(in, &r.error));
                 return r;
             }},
            {"transfers", [&] { Read r; r.rows = reportRows(LocationTransfers(db).relatorio({}, &r.error)); return r; }},
            {"pending", [&] {
                 Read r;
                 r.rows = deliveries::relacaoLinhas(db, itemkind::epis(), deliveries::PendingFilter(), &r.error).size();
                 return r;
             }},
            {"history", [&] {
                 Read r;
                 r.rows = deliveries::PendingDeliveries(db, itemkind::epis()).historico("00000001", "00000020", &r.error).size();
                 return r;
             }},
            {"search", [&] {
                 // A single lookup has no list to count, so found stands as one row: "not found"
                 // with an error is the expected failure, "found" with an error is not.
                 const registry::ItemRegistry::Search s = registry::ItemRegistry(db, registry::tools()).procurar("MARTELO");
                 return Read{s.error, s.found ? 1 : 0};
             }},
            {"employee", [&] {
                 const deliveries::EmployeeInfo e = deliveries::carregaEmpregado(db, "00000001");
                 return Read{e.error, e.found ? 1 : 0};
             }},
        };
        // A first run with the table in place. Without it, a read that fails for some other reason
        // could pass for the failure wanted here.
        const Read ok = reads.at(read)();
        QVERIFY2(ok.error.isEmpty(), qPrintable(ok.error));

        // For example isorelato waits as isorelato_fora; renaming keeps its rows and structure,
        // which dropping would lose.
        const QString aside = table + QStringLiteral("_fora");
        QVERIFY(tdb->exec(QStringLiteral("RENAME TABLE %1 TO %2").arg(table, aside)));
        const Read failed = reads.at(read)();
        // The table goes back before the result is checked: a failing QVERIFY2 leaves the function
        // at once, and the later rows would then miss the table.
        QVERIFY(tdb->exec(QStringLiteral("RENAME TABLE %1 TO %2").arg(aside, table)));
        // The server's own words, naming what is missing.
        QVERIFY2(failed.error.contains(table, Qt::CaseInsensitive), qPrintable(failed.error));
        // The error alone is not enough: a failed read must not hand over part of its rows as
        // well.
        QCOMPARE(failed.rows, 0);
    }
};

QTEST_MAIN(TestReadErrors)
#include "test_readerrors.moc"
