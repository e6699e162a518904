// The three stock windows driven as a user would, against the real database.
#include "data/Db.h"
#include "shell/session/Session.h"
#include "shell/skins/ProgramStyle.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/core/StockService.h"
#include "stock/windows/LocationRegistryWindow.h"
#include "stock/windows/LocationStockWindow.h"
#include "stock/windows/Registration.h"
#include "stock/windows/StockAdjustmentWindow.h"
#include "stock/windows/WindowSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;

// Drives the location stock, location registry and stock adjustment windows through their widgets
// and methods, then compares what they show with what the database holds. The test functions share
// one database, so each calls seed() to refill the tables and reset the session; settings such as
// PermiteLoc must therefore be made after it. ScriptedPrompt supplies the answers to questions and
// records the boxes shown. Closing through reject() is itself under test, because it can save a
// pending edit and, in the location stock window, compares the rows with the item's total.
class TestStockWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Leaves one EPI of 16 spread over three locations as 10, 4 and 2, so the seeded data balance.
    // 'Pátio' is registered but holds no stock, which makes it a free target for moves and new
    // rows. A failed QVERIFY in here by default ends just this helper, and the calling test goes
    // on.
    void seed()
    {
        // The table names are joined into the text because SQL placeholders stand for values, not
        // identifiers. Emptying usuarios also removes the row that registryRights() adds.
        for (const char *t : {"localizacao", "itens", "epi", "insumos", "estoquef", "estoquee", "estoquei",
                              "permiteloc", "usuarios"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        // The doubled quote is SQL's escape: the stored name is Galpão d'Água with one apostrophe,
        // which the windows' own statements then have to cope with.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO localizacao VALUES ('Almoxarifado'), ('Galpão d''Água'), ('Oculto'), ('Pátio')")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao) VALUES ('00000007', 'Luva de raspa', 16, 'Almoxarifado')")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade, observa) VALUES "
                                         "('00000007', 'Almoxarifado', 10, 'prateleira 3'), ('00000007', 'Galpão d''Água', 4, NULL), "
                                         "('00000007', 'Oculto', 2, NULL)")));
        // A row here withholds the location from that user, so 'Oculto' is restricted for both
        // Administrador and ana.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO permiteloc (Usuario, Local) VALUES ('Administrador', 'Oculto'), ('ana', 'Oculto')")));
        // A fresh session drops the user, rights and parameters set by an earlier test.
        session() = Session();
        // The windows are handed a database connection but no item; these two session fields say
        // which one to open.
        session().TipoItemAtual = QStringLiteral("E");
        session().CodigoItemAtual = QStringLiteral("00000007");
    }
    // Returns -999 when the item has no row at that location, so a test can tell a deleted row
    // from one at quantity 0. The name is bound, so an apostrophe in it needs no doubling.
    double rowQty(const QString &local)
    {
        db::Query q(tdb->db());
        q.run(QStringLiteral("SELECT Quantidade FROM estoquee WHERE Codigo = '00000007' AND Local = :l"), {{"l", local}});
        return q.next() ? q.value(0).toDouble() : -999;
    }
    // Saves a picture of the window when TAVELMOR_GRAB_DIR is set and does nothing otherwise.
    // Pending events are handled between show() and grab() so that layout and painting can catch
    // up.
    static void grab(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        if (dir.isEmpty())
            return;
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Looks a widget up by object name and type, at any depth. A missing one aborts the whole run
    // through qFatal instead of returning null, which is why callers use the result unchecked;
    // renaming a widget in a window therefore stops these tests.
    template <typename T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

private slots:
    void initTestCase()
    {
        // Built once for the whole class. When initTestCase() fails, Qt Test runs none of the test
        // functions, so they need no validity check of their own.
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void cleanupTestCase() { tdb.reset(); }
    // Runs after every test function and data row. The list filter lives outside the windows and
    // two tests replace it; registryWindowFlows() runs after the first of them and expects
    // 'Oculto' to be hidden again.
    void cleanup() { stockwin::setLocationListFilter({}); }

    void listsTheRowsHidingRestrictedLocationsButCountingThem()
    {
        seed();
        test::ScriptedPrompt prompt;
        LocationStockWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm155"));
        QCOMPARE(w.rows().size(), 2); // "Oculto" is hidden from Administrador
        QCOMPARE(w.rows().at(0).local, QStringLiteral("Almoxarifado"));
        // The total includes the hidden row: 10 + 4 are listed and 'Oculto' adds 2. It is written
        // with three decimals, while edQtdade shows a plain 10.
        QCOMPARE(child<QLineEdit>(w, "edTotal")->text(), QStringLiteral("16.000"));
        QCOMPARE(child<QLineEdit>(w, "edDescricao")->text(), QStringLiteral("Luva de raspa"));
        QCOMPARE(child<QComboBox>(w, "cbLocal")->currentText(), QStringLiteral("Almoxarifado"));
        QCOMPARE(child<QComboBox>(w, "cbLocal")->findText(QStringLiteral("Oculto")), -1);
        QCOMPARE(child<QPlainTextEdit>(w, "edObservacao")->toPlainText(), QStringLiteral("prateleira 3"));
        grab(w, QStringLiteral("TForm155"));
        w.reject();
        QVERIFY(prompt.messages.isEmpty()); // 16 = 10 + 4 + 2: balanced
    }

    // Says what stays usable for each PermiteLoc value, on a free and on a restricted row. "N"
    // leaves just the note; a restricted row locks location, quantity, note and delete, while
    // Novo, Grava and the registry button depend on PermiteLoc alone. Empty gives the same rights
    // as "S" here; the two differ in closingWithAPendingEdit(), where empty asks before saving.
    void permiteLocMatrix_data()
    {
        QTest::addColumn<QString>("permiteLoc");
        QTest::addColumn<bool>("restrictedRow");
        QTest::addColumn<bool>("buttons");   // Novo, Grava, registry
        QTest::addColumn<bool>("exclui");
        QTest::addColumn<bool>("localAndQty");
        QTest::addColumn<bool>("note");
        QTest::newRow("S") << "S" << false << true << true << true << true;
        QTest::newRow("S, restricted row") << "S" << true << true << false << false << false;
        QTest::newRow("N") << "N" << false << false << false << false << true;
        QTest::newRow("N, restricted row") << "N" << true << false << false << false << false;
        QTest::newRow("empty") << "" << false << true << true << true << true;
        QTest::newRow("empty, restricted row") << "" << true << true << false << false << false;
    }
    void permiteLocMatrix()
    {
        QFETCH(QString, permiteLoc);
        QFETCH(bool, restrictedRow);
        QFETCH(bool, buttons);
        QFETCH(bool, exclui);
        QFETCH(bool, localAndQty);
        QFETCH(bool, note);
        seed();
        session().parametros.PermiteLoc = permiteLoc;
        QVERIFY(session().SessaoPadrao); // the default session
        // Show every row, as a list without the data module's filter would.
        stockwin::setLocationListFilter([](QSqlDatabase, const QStringList &n) { return n; });
        // The filter has to be in place before this line, because the window already has its rows
        // once it is built.
        LocationStockWindow w(tdb->db());
        QCOMPARE(w.rows().size(), 3);
        // Index 2 is 'Oculto' in the unfiltered list of three; the next check guards that index
        // against a change of order.
        w.selectRow(restrictedRow ? 2 : 0);
        QCOMPARE(w.rows().at(w.currentRow()).local, restrictedRow ? QStringLiteral("Oculto") : QStringLiteral("Almoxarifado"));
        QCOMPARE(child<QPushButton>(w, "btnNovo")->isEnabled(), buttons);
        QCOMPARE(child<QPushButton>(w, "btnGrava")->isEnabled(), buttons);
        QCOMPARE(child<QPushButton>(w, "btnLocais")->isEnabled(), buttons);
        QCOMPARE(child<QPushButton>(w, "btnExclui")->isEnabled(), exclui);
        QCOMPARE(child<QComboBox>(w, "cbLocal")->isEnabled(), localAndQty);
        // Read-only is negated so that true in the table means the field can be edited, in line
        // with isEnabled() for the buttons.
        QCOMPARE(!child<QLineEdit>(w, "edQtdade")->isReadOnly(), localAndQty);
        QCOMPARE(!child<QPlainTextEdit>(w, "edObservacao")->isReadOnly(), note);
        test::ScriptedPrompt prompt;
        w.reject();
    }

    // Saving applies the difference between the typed and the loaded quantity to the row as it now
    // stands in the database. Writing 12.5 outright would wipe out the 3 delivered by the other
    // workstation in the meantime.
    void typedQuantityKeepsAConcurrentMove()
    {
        seed();
        session().parametros.PermiteLoc = QStringLiteral("S");
        test::ScriptedPrompt prompt;
        LocationStockWindow w(tdb->db());
        QCOMPARE(child<QLineEdit>(w, "edQtdade")->text(), QStringLiteral("10"));
        // Another workstation delivers 3 from the same location meanwhile.
        QSqlDatabase other = tdb->connect(QStringLiteral("ws2"));
        // The move lowers both the row, from 10 to 7, and the item's total, from 16 to 13, while
        // the window still holds the 10 it loaded.
        QVERIFY(StockService(other).movimentaEstoque(itemkind::epis(), QStringLiteral("00000007"),
                                                     QStringLiteral("Almoxarifado"), -3).ok);
        auto *qty = child<QLineEdit>(w, "edQtdade");
        // The text is sent as key events because the change from comma to point is to happen
        // during typing.
        qty->clear();
        QTest::keyClicks(qty, QStringLiteral("12,5")); // the comma becomes the decimal point
        QCOMPARE(qty->text(), QStringLiteral("12.5"));
        w.grava();
        QCOMPARE(rowQty(QStringLiteral("Almoxarifado")), 9.5); // 7 + (12.5 - 10)
        QCOMPARE(child<QLineEdit>(w, "edTotal")->text(), QStringLiteral("15.500"));
        w.reject();
        // Total 13 against rows 9.5 + 4 + 2.
        QCOMPARE(prompt.allMessages(), QStringList{QStringLiteral("Estoques não estão equilibrados!")});
    }

    // With "S" a pending edit is posted on closing without a question; the No scripted for that
    // row would keep 10 if it were used. With an empty PermiteLoc the answer decides between 11
    // and 10.
    void closingWithAPendingEdit_data()
    {
        QTest::addColumn<QString>("permiteLoc");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<double>("saved");
        QTest::newRow("S posts") << "S" << int(Prompt::No) << false << 11.0;
        QTest::newRow("empty, Yes") << "" << int(Prompt::Yes) << true << 11.0;
        QTest::newRow("empty, No") << "" << int(Prompt::No) << true << 10.0;
    }
    void closingWithAPendingEdit()
    {
        QFETCH(QString, permiteLoc);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(double, saved);
        seed();
        session().parametros.PermiteLoc = permiteLoc;
        test::ScriptedPrompt prompt;
        // The answer is queued before reject(), which asks while it runs.
        prompt.answers = {Prompt::Button(answer)};
        LocationStockWindow w(tdb->db());
        // setText() without grava() leaves the edit pending, for the close to deal with.
        child<QLineEdit>(w, "edQtdade")->setText(QStringLiteral("11"));
        w.reject();
        QCOMPARE(prompt.questions.size(), asked ? 1 : 0);
        // A saved 11 makes the rows 17 against a total of 16, so the message checked below is
        // expected exactly when the quantity has changed.
        QCOMPARE(rowQty(QStringLiteral("Almoxarifado")), saved);
        // Either way the closing check runs on the rows as they now are.
        QCOMPARE(prompt.allMessages().contains(QStringLiteral("Estoques não estão equilibrados!")), saved != 10.0);
    }

    void movingInTheListSavesTheEdit()
    {
        seed();
        // With an empty PermiteLoc a pending edit raises a question on closing, so the empty
        // question list at the end shows that moving had already saved it.
        session().parametros.PermiteLoc = QString();
        test::ScriptedPrompt prompt;
        LocationStockWindow w(tdb->db());
        w.show();
        child<QLineEdit>(w, "edQtdade")->setText(QStringLiteral("8"));
        auto *local = child<QComboBox>(w, "cbLocal");
        local->setCurrentIndex(local->findText(QStringLiteral("Pátio"))); // the row moves to another location
        auto *grid = w.findChild<QTableView *>(QStringLiteral("grid"));
        grid->setFocus();
        // Down leaves 'Almoxarifado' for 'Galpão d'Água' and must save the old row first. That
        // save changes which rows exist, so the chosen row is then checked by its name and not by
        // its index.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(rowQty(QStringLiteral("Pátio")), 8.0);
        // The old location's row is gone, not left at 0.
        QCOMPARE(rowQty(QStringLiteral("Almoxarifado")), -999.0);
        // The list is re-read and shows the row that was chosen.
        QCOMPARE(w.rows().at(w.currentRow()).local, QStringLiteral("Galpão d'Água"));
        QCOMPARE(child<QLineEdit>(w, "edQtdade")->text(), QStringLiteral("4"));
        // 8 + 4 + 2, the hidden row included; the item's total is still 16, which brings the
        // message on closing.
        QCOMPARE(child<QLineEdit>(w, "edTotal")->text(), QStringLiteral("14.000"));
        w.reject();
        QVERIFY(prompt.questions.isEmpty()); // nothing pending any more
        QCOMPARE(prompt.allMessages(), QStringList{QStringLiteral("Estoques não estão equilibrados!")});
    }

    // With "N" the note can still be changed, and leaving the row stores it. No quantity is
    // touched, so 16 still matches the rows and closing shows no box.
    void noteAloneChangesWithPermiteLocN()
    {
        seed();
        session().parametros.PermiteLoc = QStringLiteral("N");
        test::ScriptedPrompt prompt;
        LocationStockWindow w(tdb->db());
        child<QPlainTextEdit>(w, "edObservacao")->setPlainText(QStringLiteral("caixa 2"));
        w.selectRow(1); // moving saves the note
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT observa FROM estoquee WHERE Local = 'Almoxarifado'")).toString(),
                 QStringLiteral("caixa 2"));
        w.grava(); // disabled: nothing happens
        w.reject();
        QVERIFY(prompt.messages.isEmpty());
    }

    // Insert, duplicate and delete run in one window, each step starting from the rows the
    // previous one left.
    void newRowDeleteAndDuplicate()
    {
        seed();
        session().parametros.PermiteLoc = QStringLiteral("S");
        test::ScriptedPrompt prompt;
        LocationStockWindow w(tdb->db());
        w.novo();
        QVERIFY(w.editingNewRow());
        auto *local = child<QComboBox>(w, "cbLocal");
        local->setCurrentIndex(local->findText(QStringLiteral("Pátio")));
        child<QLineEdit>(w, "edQtdade")->setText(QStringLiteral("3"));
        w.grava();
        QCOMPARE(rowQty(QStringLiteral("Pátio")), 3.0);
        QCOMPARE(w.rows().at(w.currentRow()).local, QStringLiteral("Pátio"));
        // A second row at a location that has one moves to it and adds nothing.
        w.novo();
        local->setCurrentIndex(local->findText(QStringLiteral("Almoxarifado")));
        child<QLineEdit>(w, "edQtdade")->setText(QStringLiteral("50"));
        w.grava();
        // Still 10: the typed 50 neither replaces the existing quantity nor adds to it.
        QCOMPARE(rowQty(QStringLiteral("Almoxarifado")), 10.0);
        QCOMPARE(w.rows().at(w.currentRow()).local, QStringLiteral("Almoxarifado"));
        // Delete asks, then removes the row whatever its quantity.
        prompt.answers = {Prompt::Yes};
        w.exclui();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar itens dessa localização ?"));
        QCOMPARE(rowQty(QStringLiteral("Almoxarifado")), -999.0);
        // Deleting leaves the item's own quantity alone. The rows now add up to 4 + 2 + 3 = 9
        // against 16, hence the message on closing.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Quantidade FROM epi")).toDouble(), 16.0);
        w.reject();
        QCOMPARE(prompt.allMessages(), QStringList{QStringLiteral("Estoques não estão equilibrados!")});
    }

    // Takes the registry through a rename, a rename to an existing name, an insert and two
    // deletes. commitName() stores the edited name for a renamed and for a new location alike.
    void registryWindowFlows()
    {
        seed();
        test::ScriptedPrompt prompt;
        LocationRegistryWindow w(tdb->db());
        QCOMPARE(w.objectName(), QStringLiteral("TForm125"));
        // Four locations are stored, but 'Oculto' is restricted for the default user, so three are
        // listed.
        QCOMPARE(w.listed(), (QStringList{QStringLiteral("Almoxarifado"), QStringLiteral("Galpão d'Água"), QStringLiteral("Pátio")}));
        grab(w, QStringLiteral("TForm125"));
        auto *name = child<QLineEdit>(w, "edLocal");
        QVERIFY(!name->isReadOnly());
        // Rename with an apostrophe: every reference follows.
        w.selectRow(1);
        name->setText(QStringLiteral("Galpão D'Água Norte"));
        w.commitName();
        // The stock row has followed the rename. The same count after the next attempt shows that
        // the two locations were not merged.
        QCOMPARE(tdb->count(QStringLiteral("estoquee"), QStringLiteral("Local = 'Galpão D''Água Norte'")), qint64(1));
        QCOMPARE(w.currentName(), QStringLiteral("Galpão D'Água Norte"));
        // To an existing name: nothing moves, the list goes to that location.
        name->setText(QStringLiteral("PÁTIO"));
        w.commitName();
        // 'PÁTIO' matches 'Pátio' in spite of the different case, and the stored spelling is the
        // one shown.
        QCOMPARE(w.currentName(), QStringLiteral("Pátio"));
        QCOMPARE(tdb->count(QStringLiteral("estoquee"), QStringLiteral("Local = 'Galpão D''Água Norte'")), qint64(1));
        // A new one, then its delete; a used one is refused.
        w.novo();
        name->setText(QStringLiteral("Contêiner 1"));
        w.commitName();
        QCOMPARE(w.currentName(), QStringLiteral("Contêiner 1"));
        // One Yes for each of the two exclui() calls that follow.
        prompt.answers = {Prompt::Yes, Prompt::Yes};
        w.exclui();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar esta localização de item Contêiner 1 ?"));
        QVERIFY(!w.listed().contains(QStringLiteral("Contêiner 1")));
        // Row 0 is 'Almoxarifado', which still has a stock row, so its delete is refused.
        w.selectRow(0);
        w.exclui();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Exclusão da localização com restrição!"));
        // Back to the seeded four: the rename kept the count, and the one location added was
        // deleted again.
        QCOMPARE(tdb->count(QStringLiteral("localizacao")), qint64(4));
        w.reject();
    }

    // A name the database cannot hold (an emoji; the field stops a longer one), new or
    // renamed: one box in the program's words naming the field, the server's text under
    // it and in LogErro.txt, nothing written.
    void refusedNameInTheClerksWords_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("server");
        const QString emoji = QString::fromUtf8("Galpão \xF0\x9F\x93\xA6");
        const QString chars = QStringLiteral("O valor informado para o campo Local de armazenagem tem caracteres que o banco de dados não aceita; nada foi gravado.");
        QTest::addColumn<QString>("way"); // how the clerk then tries to leave the name
        // Crosses four ways of leaving the field with a new and a renamed location, eight rows in
        // all. The server text is just the start of the message, and the test compares it as a
        // prefix.
        for (const char *way : {"Enter", "Novo", "another row", "Fecha"}) {
            QTest::addRow("new, emoji, %s", way) << false << emoji << chars << "Illegal mix of collations" << way;
            QTest::addRow("renamed, emoji, %s", way) << true << emoji << chars << "Illegal mix of collations" << way;
        }
    }
    // ... and the name stays in the field as typed, whichever way the clerk leaves it.
    void refusedNameInTheClerksWords()
    {
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(QString, words);
        QFETCH(QString, server);
        QFETCH(QString, way);
        seed();
        const QString log = QDir(qEnvironmentVariable("TAVELMOR_HOME")).filePath(QStringLiteral("LogErro.txt"));
        // Removed first, so that the text found in the log later was written during this data row.
        QFile::remove(log);
        test::ScriptedPrompt prompt;
        LocationRegistryWindow w(tdb->db());
        // The window must be visible for the later checks that it stays open on a refused name and
        // closes on an accepted one.
        w.show();
        auto *name = child<QLineEdit>(w, "edLocal");
        if (rename)
            w.selectRow(0);
        else
            w.novo();
        name->setFocus();
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(prompt.allMessages(), QStringList{words});
        // Once: the same name again (Enter, leaving the field) asks nothing more.
        QTest::keyClick(name, Qt::Key_Return);
        // commitName() returns false because the name is still not stored, yet shows no second box
        // for the text already refused.
        QVERIFY(!w.commitName());
        // "Enter" has no branch, as the Return key above was already that way of leaving.
        if (way == QLatin1String("Novo"))
            child<QPushButton>(w, "btnNovo")->click();
        else if (way == QLatin1String("another row"))
            w.selectRow(1);
        else if (way == QLatin1String("Fecha"))
            child<QPushButton>(w, "btnFecha")->click();
        QCOMPARE(prompt.allMessages(), QStringList{words});
        QVERIFY2(prompt.lastDetail().startsWith(server), qPrintable(prompt.lastDetail()));
        // A refused name holds the clerk in place: even Fecha leaves the window open.
        QVERIFY(w.isVisible());
        QCOMPARE(name->text(), typed);
        QCOMPARE(w.editingNewRow(), !rename);
        // currentName() gives the stored name, not the typed one: the old name during a rename,
        // empty for a row not yet stored.
        QCOMPARE(w.currentName(), rename ? QStringLiteral("Almoxarifado") : QString());
        QCOMPARE(tdb->count(QStringLiteral("localizacao")), qint64(4));
        QCOMPARE(tdb->count(QStringLiteral("estoquee"), QStringLiteral("Local = 'Almoxarifado'")), qint64(1));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(server.toLatin1()));
        // Mended, the name is stored and the window may close.
        name->setText(QStringLiteral("Galpão Sul"));
        // A changed text lifts the earlier refusal, so commitName() goes to the database again.
        QVERIFY(w.commitName());
        QCOMPARE(w.currentName(), QStringLiteral("Galpão Sul"));
        QCOMPARE(tdb->count(QStringLiteral("localizacao"), QStringLiteral("Localizacao = 'Galpão Sul'")), qint64(1));
        w.reject();
        QVERIFY(!w.isVisible());
    }

    void registryRights()
    {
        seed();
        // "ana" has no user row and is not an administrator: locked.
        session().UsuarioAtual = QStringLiteral("ana");
        session().TipoUsuario = QStringLiteral("O");
        session().SessaoPadrao = false;
        {
            // The inner block destroys the locked window before the rights are granted; a second
            // window is then built under the new ones.
            LocationRegistryWindow w(tdb->db());
            QVERIFY(!child<QPushButton>(w, "btnNovo")->isEnabled());
            QVERIFY(!child<QPushButton>(w, "btnExclui")->isEnabled());
            QVERIFY(child<QLineEdit>(w, "edLocal")->isReadOnly());
        }
        // With a user row granting VerCadastD: open, but the hidden location, when
        // listed, can be neither renamed nor deleted.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO usuarios (Usuario, Tipo, VerCadastD) VALUES ('ana', 'O', 'S')")));
        stockwin::setLocationListFilter([](QSqlDatabase, const QStringList &n) { return n; });
        test::ScriptedPrompt prompt;
        LocationRegistryWindow w(tdb->db());
        QVERIFY(child<QPushButton>(w, "btnNovo")->isEnabled());
        // The filter set above is what makes this index valid; in the default list 'Oculto' would
        // be absent and the index -1.
        const int oculto = w.listed().indexOf(QStringLiteral("Oculto"));
        w.selectRow(oculto);
        QVERIFY(child<QLineEdit>(w, "edLocal")->isReadOnly());
        w.exclui();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("usuário sem permissão para excluir este local de armazenagem!"));
        // The refusal comes in place of the usual confirmation question, not after it.
        QVERIFY(prompt.questions.isEmpty());
        // Without VerCadast the name field is read-only on every row.
        session().direitos.set(QStringLiteral("VerCadast"), QStringLiteral("N"));
        // 'Almoxarifado' is not restricted for ana, so here it is the missing right that has to
        // lock the field.
        w.selectRow(0);
        QVERIFY(child<QLineEdit>(w, "edLocal")->isReadOnly());
    }

    // Level "A" may adjust stock directly; level "O" needs a confirmation that returns true.
    void adjustment_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("confirmation"); // -1 none, 0 refused, 1 confirmed
        QTest::addColumn<bool>("allowed");
        QTest::newRow("administrator") << "A" << -1 << true;
        QTest::newRow("other level") << "O" << -1 << false;
        QTest::newRow("other level, refused confirmation") << "O" << 0 << false;
        QTest::newRow("other level, administrator confirmed") << "O" << 1 << true;
    }
    // The window saves on reject(), again as a difference: loaded 16, lowered to 14 by the other
    // workstation, typed 20, so 14 + (20 - 16) = 18. Without permission the 14 stays.
    void adjustment()
    {
        QFETCH(QString, tipo);
        QFETCH(int, confirmation);
        QFETCH(bool, allowed);
        seed();
        session().TipoUsuario = tipo;
        // Replaces the "E" from seed(); this window opens the same EPI under the longer form.
        session().TipoItemAtual = QStringLiteral("EPI");
        test::ScriptedPrompt prompt;
        AdminConfirmation confirm;
        // For -1 the callback stays empty, which the window has to treat as not confirmed.
        if (confirmation >= 0)
            confirm = [confirmation] { return confirmation == 1; };
        StockAdjustmentWindow w(tdb->db(), nullptr, confirm);
        QCOMPARE(w.objectName(), QStringLiteral("TForm55"));
        QCOMPARE(w.allowed(), allowed);
        QCOMPARE(prompt.allMessages().contains(QStringLiteral("Somente administradores podem alterar o estoque")), !allowed);
        auto *qty = child<QLineEdit>(w, "edQtdEstoque");
        QCOMPARE(qty->text(), QStringLiteral("16"));
        QCOMPARE(qty->isReadOnly(), !allowed);
        if (tipo == QLatin1String("A"))
            grab(w, QStringLiteral("TForm55"));
        // Another workstation takes 2 out meanwhile; the administrator types 20.
        QVERIFY(StockService(tdb->connect(QStringLiteral("ws3"))).movimentaEstoque(
                    itemkind::epis(), QStringLiteral("00000007"), QStringLiteral("Pátio"), -2).ok);
        // setText() works on a read-only field too, so the locked cases check that the window
        // itself does not save the text.
        qty->setText(QStringLiteral("20"));
        w.reject();
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Quantidade FROM epi")).toDouble(), allowed ? 18.0 : 14.0);
    }

    void registeredInTheWindowRegistry()
    {
        seed();
        WindowRegistry r;
        // The function is called when a window needs its database, so the lambda must not be used
        // after the test object it captures is gone.
        registerWindows(r, [this] { return tdb->db(); });
        // Text order, in which TForm55 comes after TForm155.
        QCOMPARE(r.names(), (QStringList{QStringLiteral("TForm125"), QStringLiteral("TForm155"), QStringLiteral("TForm55")}));
        QCOMPARE(r.mode(QStringLiteral("TForm155")), WindowMode::Modal);
        test::ScriptedPrompt prompt;
        std::unique_ptr<QWidget> w(r.create(QStringLiteral("TForm155")));
        QCOMPARE(w->objectName(), QStringLiteral("TForm155"));
    }

    // PermiteLoc "N": the quantity is for reading only, and looks it under the shipped
    // skin and with none: the skin's read-only background, no caret, passed by Tab.
    void readOnlyQuantityLooksReadOnly_data()
    {
        QTest::addColumn<bool>("skin");
        QTest::newRow("no skin") << false;
        QTest::newRow("shipped skin") << true;
    }
    void readOnlyQuantityLooksReadOnly()
    {
        QFETCH(bool, skin);
        skins::installProgramLook();
        if (skin) {
            // The skin is read from the source tree, so TAVELMOR_SOURCE_DIR must be set for this
            // row.
            QFile f(qEnvironmentVariable("TAVELMOR_SOURCE_DIR") + QStringLiteral("/shell/skins/Skins/MACOS.qss"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            qApp->setStyleSheet(QString::fromUtf8(f.readAll()));
        }
        seed();
        session().parametros.PermiteLoc = QStringLiteral("N");
        test::ScriptedPrompt prompt;
        {
            LocationStockWindow w(tdb->db());
            w.show();
            // Waits until the window is on screen, so that style and layout are applied before
            // pixels are taken.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto *qty = child<QLineEdit>(w, "edQtdade");
            auto *note = child<QPlainTextEdit>(w, "edObservacao");
            QVERIFY(qty->isReadOnly());
            // The note stays editable under "N" and so supplies the background to compare with.
            QVERIFY(!note->isReadOnly());
            QCOMPARE(qty->focusPolicy(), Qt::NoFocus);
            QCOMPARE(qty->cursor().shape(), Qt::ArrowCursor);
            // Samples one pixel 6 in from the right edge to read the background and not the frame.
            // For the note the viewport is grabbed, since a QPlainTextEdit draws its text area
            // there.
            const QColor readOnlyBg = qty->grab().toImage().pixelColor(qty->width() - 6, qty->height() / 2);
            const QColor editableBg = note->viewport()->grab().toImage().pixelColor(note->viewport()->width() - 6, 4);
            QVERIFY2(readOnlyBg != editableBg, qPrintable(readOnlyBg.name() + QStringLiteral(" ") + editableBg.name()));
            w.reject();
        }
        // The style sheet belongs to the application and would carry over into later tests; it is
        // cleared once the block has destroyed the window.
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestStockWindows)
#include "test_stockwindows.moc"
