// A Qt view over the shared datasets: it shows what is fetched, fetches more only as
// it scrolls, and shows the fields as the windows expect them.
#include "data/Db.h"
#include "data/module/DataModule3.h"
#include "tests/support/TestDatabase.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace tav;
using namespace tav::dm;

// The dates are stored by the database and shown as day/month/year text, so the checks compare
// display strings rather than values.
class TestDataModuleView : public QObject {
    Q_OBJECT
private slots:
    void gridFetchesAsItScrolls()
    {
        // Declared before the module, the model and the view, so it is destroyed after them and
        // the connection they use outlives them.
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(db.exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000007', 'Alicate')"));
        // seq_1_to_20000 is a MariaDB sequence table that yields one row per number. Row 1 gets
        // 2024-01-01 plus 1 day, which the grid must show as 02/01/2024.
        QVERIFY(db.exec("INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Data, Hora, Quantidade) "
                        "SELECT seq, LPAD(seq MOD 97, 8, '0'), '00000007', 'F', DATE_ADD('2024-01-01', INTERVAL seq MOD 300 DAY), "
                        "'07:30', 1.5 FROM seq_1_to_20000"));
        DataModule3 dm(db.db());
        QVERIFY(dm.open());
        Dataset *h = dm.dataset("TblHistoricoEnvios");
        DatasetModel model(h);
        model.setColumns({"Matricula", "Codigo", "Nome", "Data", "Hora", "Quantidade"});
        QTableView view;
        view.setModel(&model);
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(model.rowCount() > 0);
        // Showing the view may cost two pages at most; a model that loaded the whole table would
        // fail here.
        QVERIFY(h->rowsFetched() <= 2 * h->pageSize());
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QString("Data"));
        QCOMPARE(model.index(0, 2).data().toString(), QString("Alicate")); // the name by kind
        QCOMPARE(model.index(0, 3).data().toString(), QString("02/01/2024"));
        QCOMPARE(model.index(0, 4).data().toString(), QString("07:30"));
        const QString grab = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        if (!grab.isEmpty())
            view.grab().save(grab + "/historicoenvios.png");
        const int before = model.rowCount();
        // The bar's maximum covers only the rows loaded so far, so jumping to it makes the view
        // ask the model for more.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QTRY_VERIFY(model.rowCount() > before);
        QVERIFY(h->rowsFetched() < 20000 / 4);
    }
};

QTEST_MAIN(TestDataModuleView)
#include "test_datamodule_view.moc"
