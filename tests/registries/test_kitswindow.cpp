// The kits window driven as a clerk uses it: the kind buttons by the rights, a new
// kit by its name, adding and removing lines, the lists rebuilt only when the kit
// changes, "Altera" and "Excluir", and "Consulta kits".
#include "data/Db.h"
#include "data/session/Session.h"
#include "registries/kits/windows/KitsWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;

class TestKitsWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_SHOTS");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, UnitBase) VALUES ('00000005', 'Alicate universal', 25), "
                          "('00000006', 'Chave de fenda', 8)"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, UnitBase) VALUES ('00000001', 'Luva de raspa', 10)"));
        QVERIFY(tdb->exec("INSERT INTO grupoepi (codigo, grupo, valor) VALUES ('00000001', 'Botas', 80)"));
        QVERIFY(tdb->exec("INSERT INTO kitferramentas (Kit) VALUES ('ELETRICISTA')"));
    }
    void init()
    {
        session() = Session();
        session().direitos.set("HabFerr", "S");
        session().direitos.set("HabEPI", "S");
        session().direitos.set("HabInsumos", "N");
    }

    void kitFlow()
    {
        test::ScriptedPrompt prompt;
        prompt.answers = {Prompt::Yes};
        KitsWindow w(tdb->db());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QCoreApplication::processEvents();
        QVERIFY(!w.control("Tipo2")->isEnabled()); // HabInsumos "N"
        QCOMPARE(w.currentKit(), QStringLiteral("ELETRICISTA"));
        QCOMPARE(w.itemsList()->count(), 2);
        // A new kit by its name.
        w.novo();
        auto *name = qobject_cast<QLineEdit *>(w.control("DBEdit1"));
        name->setText("PEDREIRO");
        w.nameLeft();
        QCOMPARE(w.currentKit(), QStringLiteral("PEDREIRO"));
        QCOMPARE(tdb->count("kitferramentas"), 2);
        // Add the first tool with quantity 2.
        qobject_cast<QLineEdit *>(w.control("Quantidade"))->setText("2");
        w.itemsList()->setCurrentRow(0);
        w.adiciona();
        QCOMPARE(tdb->count("descricaokit", "NomeKit = 'PEDREIRO' AND Ferramenta = '00000005' AND Quantidade = 2"), 1);
        QCOMPARE(w.kitList()->count(), 1);
        // The same kit again: no rebuild.
        const int builds = w.buildCount();
        w.selectKit("PEDREIRO");
        QCOMPARE(w.buildCount(), builds);
        // EPIs: the group entry and the EPI of the same code.
        qobject_cast<QRadioButton *>(w.control("Tipo1"))->click();
        QCOMPARE(w.itemsList()->item(0)->text(), QStringLiteral("00000001 Botas (GRUPO)"));
        w.itemsList()->setCurrentRow(0);
        w.adiciona();
        QCOMPARE(tdb->count("kit_epi", "NomeKit = 'PEDREIRO' AND tipo = 'G'"), 1);
        shot(&w, "tfrmkits");
        // Remove with nothing selected.
        w.kitList()->setCurrentRow(-1);
        w.remove();
        QCOMPARE(prompt.messages.last().text, QStringLiteral("Nenhum item foi selecionado"));
        // "Consulta kits".
        int shown = 0;
        setKitDialogRunner([&](QDialog &d) {
            auto *g = qobject_cast<KitContentsDialog *>(&d)->grid(kits::Kind::EPI);
            shown = g->model()->rowCount();
            if (!qEnvironmentVariable("TAVELMOR_SHOTS").isEmpty()) {
                d.show();
                shot(&d, "tfrmdesckit");
            }
            return 1;
        });
        w.visualiza();
        setKitDialogRunner({});
        QCOMPARE(shown, 1);
        // Rename through "Altera", then delete every line with the kit.
        w.altera();
        auto *rename = qobject_cast<QLineEdit *>(w.control("Edit2"));
        rename->setText("eletricista");
        w.renameLeft();
        QCOMPARE(w.currentKit(), QStringLiteral("PEDREIRO")); // name in use: nothing moved
        rename->setText("PEDREIRO II");
        w.renameLeft();
        QCOMPARE(w.currentKit(), QStringLiteral("PEDREIRO II"));
        QCOMPARE(tdb->count("kit_epi", "NomeKit = 'PEDREIRO II'"), 1);
        w.excluir();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja excluir \"PEDREIRO II\" ?"));
        QCOMPARE(tdb->count("kitferramentas"), 1);
        QCOMPARE(tdb->count("descricaokit") + tdb->count("kit_epi"), 0);
    }
};

QTEST_MAIN(TestKitsWindow)
#include "test_kitswindow.moc"
