// The users window and its domain class on the data module of a real database: the
// close check, a new user's rights, passwords, and what a user's restrictions do when
// he is renamed or deleted.
#include "admin/core/Users.h"
#include "admin/windows/RestrictionsWindow.h"
#include "admin/windows/UsersWindow.h"
#include "data/module/DataModule3.h"
#include "shell/login/Credential.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::admin;

// Tests seed by SQL, refresh the module's datasets, work the window as a user would and then read
// the database again. The window is given the connection but works on the same datasets that
// users() returns, so a test can read their state after a click. There is no init() here: each
// test has to begin with reset().
class TestAdminUsers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Built on the connection of tdb and declared after it. Members are destroyed in reverse
    // order, so the module goes while the database is still there.
    std::unique_ptr<dm::DataModule3> module;

    dm::Dataset *users() const { return module->dataset(QStringLiteral("Tblusuarios")); }
    dm::Dataset *restrictions() const { return module->dataset(QStringLiteral("TblPermiteLoc")); }
    // Both texts are put into the SQL as they are, so a name with a quote would break the
    // statement. A null reads as an empty text, so a comparison with QString() does not tell a
    // null from ''.
    QString column(const QString &user, const QString &col) const
    {
        return tdb->scalar(QStringLiteral("SELECT %1 FROM usuarios WHERE Usuario = '%2'").arg(col, user)).toString();
    }
    // Emptying the tables does not touch the rows the datasets have already loaded, hence the two
    // refreshes. A test that then seeds by SQL must refresh again before it opens the window.
    void reset()
    {
        QVERIFY(tdb->truncate({QStringLiteral("usuarios"), QStringLiteral("permiteloc")}));
        users()->refresh();
        restrictions()->refresh();
    }
    // Finds the button by its object name. In the users window sButton1 starts a new row, Button1
    // saves and sButton2 deletes. The events are processed so that work queued by the click is
    // done before the test looks. A failed QVERIFY leaves only this helper, and the calling test
    // goes on.
    static void click(QWidget *w, const char *name)
    {
        auto *b = w->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b, name);
        b->click();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // These places are inserted once and serve the whole class, since reset() does not empty
        // localizacao.
        QVERIFY(tdb->exec("INSERT INTO localizacao VALUES ('Almoxarifado'), ('Pátio')"));
        module = std::make_unique<dm::DataModule3>(tdb->db());
        QString err;
        QVERIFY2(module->open(&err), qPrintable(err));
    }

    void closeCheck_data()
    {
        QTest::addColumn<QString>("rows"); // VALUES of (Usuario, Tipo)
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("left");
        QTest::newRow("no administrator") << "('ana','O'),('bia',NULL)" << false << 2;
        QTest::newRow("lower-case a is no administrator") << "('ana','a')" << false << 1;
        QTest::newRow("all deleted") << "" << true << 0;
        // The nameless row goes before administrators are looked for. Here it was the only 'A', so
        // bia alone is left and the window must stay open. In the last row nobody is left, and an
        // empty table may be closed, as in "all deleted".
        QTest::newRow("empty name removed, no administrator left") << "('','A'),('bia','O')" << false << 1;
        QTest::newRow("blank name removed, one administrator") << "('   ','O'),('ana','A')" << true << 1;
        QTest::newRow("only an empty name") << "('','O')" << true << 0;
    }
    void closeCheck()
    {
        QFETCH(QString, rows);
        QFETCH(bool, allowed);
        QFETCH(int, left);
        reset();
        // An INSERT with nothing after VALUES is not valid SQL, so the empty case leaves the table
        // as reset() made it.
        if (!rows.isEmpty()) {
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO usuarios (Usuario, Tipo) VALUES %1").arg(rows)));
            // Each user gets exactly one restriction, nameless ones too. This is why permiteloc
            // can be compared with the same number as usuarios after the close.
            QVERIFY(tdb->exec("INSERT INTO permiteloc SELECT Usuario, 'Pátio' FROM usuarios"));
        }
        users()->refresh();
        test::ScriptedPrompt prompt;
        UsersWindow w(tdb->db());
        w.show();
        w.reject();
        QCOMPARE(w.isVisible(), !allowed);
        QCOMPARE(prompt.lastMessage(), allowed ? QString() : kSemAdministrador);
        QCOMPARE(tdb->count(QStringLiteral("usuarios")), qint64(left));
        // What was hidden for a removed nameless row goes with it.
        QCOMPARE(tdb->count(QStringLiteral("permiteloc")), qint64(left));
        // The dataset must agree with the table. A row removed only in the database would still be
        // shown in the window.
        QCOMPARE(users()->loadedCount(), left);
        // first() is needed because the click changes the current row. No save button is pressed:
        // reject() alone has to take the new administrator into account and close.
        if (!allowed) { // making one an administrator lets the window close
            users()->first();
            w.administrador()->click();
            w.reject();
            QVERIFY(!w.isVisible());
        }
    }

    // Follows a new user from the ticks he starts with to the columns stored. Neither type is
    // chosen on purpose: the row must still be saved, as 'O'.
    void newUserRightsAndOperations()
    {
        reset();
        test::ScriptedPrompt prompt;
        UsersWindow w(tdb->db());
        w.show();
        click(&w, "sButton1");
        QVERIFY(w.right(QStringLiteral("VerCadast"))->isChecked());
        QVERIFY(!w.right(QStringLiteral("altcompra"))->isChecked());
        QVERIFY(!w.administrador()->isChecked() && !w.operador()->isChecked());
        QTest::keyClicks(w.nome(), QStringLiteral("carla"));
        w.right(QStringLiteral("VerOperac"))->click(); // unticked; "Compras" stays ticked
        click(&w, "Button1");
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.lastMessage()));
        // Goes through the whole list of rights, so none may be left null. A right with newUser
        // set must hold 'S' and the others 'N'. VerOperac is expected as 'S' after its click
        // above, whatever its newUser says.
        for (const Right &r : rights()) {
            const QString expect = r.column == QLatin1String("VerOperac") || r.newUser ? QStringLiteral("S")
                                                                                      : QStringLiteral("N");
            QCOMPARE(column(QStringLiteral("carla"), r.column), expect);
        }
        QCOMPARE(column(QStringLiteral("carla"), QStringLiteral("Tipo")), QStringLiteral("O"));
        // The loop above would also pass with a shorter list, so the number is fixed here. Adding
        // or removing a right means changing it.
        QCOMPARE(rights().size(), 31);
    }

    // The user starts with a password stored as plain text, which must survive a save that does
    // not concern it and be replaced by the first one typed.
    void passwords()
    {
        reset();
        QVERIFY(tdb->exec("INSERT INTO usuarios (Usuario, Tipo, Senha) VALUES ('ana', 'A', 'antiga')"));
        users()->refresh();
        test::ScriptedPrompt prompt;
        UsersWindow w(tdb->db());
        w.show();
        QVERIFY(w.senha()->text().isEmpty()); // the stored one is never shown
        // An untouched password stays while other columns change.
        w.right(QStringLiteral("VerAlerta"))->click();
        click(&w, "Button1");
        QCOMPARE(column(QStringLiteral("ana"), QStringLiteral("Senha")), QStringLiteral("antiga"));
        QCOMPARE(column(QStringLiteral("ana"), QStringLiteral("VerAlerta")), QStringLiteral("S"));
        // A typed one, alone, is stored as its hash and logs in.
        QTest::keyClicks(w.senha(), QStringLiteral("s3nha"));
        click(&w, "Button1");
        QVERIFY(w.senha()->text().isEmpty());
        // An Argon2id text carries its own salt, so it cannot be compared with a fixed value. The
        // prefix is checked here, and the two calls below show that the new password fits it and
        // the old one no longer does.
        QVERIFY(column(QStringLiteral("ana"), QStringLiteral("Senha")).startsWith(QLatin1String("$argon2id$")));
        QCOMPARE(credential::verificaCredencial(tdb->db(), QStringLiteral("ana"), QStringLiteral("s3nha")),
                 credential::Check::Ok);
        QCOMPARE(credential::verificaCredencial(tdb->db(), QStringLiteral("ana"), QStringLiteral("antiga")),
                 credential::Check::Refused);
        // A new user never given one logs in with the empty text.
        click(&w, "sButton1");
        QTest::keyClicks(w.nome(), QStringLiteral("davi"));
        click(&w, "Button1");
        QCOMPARE(credential::verificaCredencial(tdb->db(), QStringLiteral("davi"), QString()), credential::Check::Ok);
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.lastMessage()));
    }

    // A save refused by the database must lose nothing: the message says that the user was not
    // saved, the detail says why, and the row stays in Insert with the typed name so that it can
    // be corrected.
    void refusedSaveIsShownAndKept()
    {
        reset();
        QVERIFY(tdb->exec("INSERT INTO usuarios (Usuario, Tipo) VALUES ('ana', 'A')"));
        users()->refresh();
        test::ScriptedPrompt prompt;
        UsersWindow w(tdb->db());
        w.show();
        click(&w, "sButton1");
        QTest::keyClicks(w.nome(), QStringLiteral("ANA")); // the same name to the server
        QTest::keyClicks(w.senha(), QStringLiteral("x"));
        click(&w, "Button1");
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("não foi gravado")));
        QCOMPARE(prompt.lastDetail(), QStringLiteral("Já existe um usuário com o nome \"ANA\"."));
        QCOMPARE(users()->state(), dm::State::Insert);
        QCOMPARE(w.nome()->text(), QStringLiteral("ANA"));
        QCOMPARE(tdb->count(QStringLiteral("usuarios")), qint64(1));
        // Closing with the row still refused keeps the window open.
        w.reject();
        QVERIFY(w.isVisible());
        // The key is added to the text already there and makes "ANA2", which is free. reject()
        // then saves the row by itself, and ana is an administrator, so the window may close.
        QTest::keyClicks(w.nome(), QStringLiteral("2"));
        w.reject();
        QVERIFY(!w.isVisible());
        QCOMPARE(tdb->count(QStringLiteral("usuarios")), qint64(2));
        // The refused row had the password "x", and its name equals ana's to the server. A
        // password written by name after the refusal would have landed on her.
        QCOMPARE(column(QStringLiteral("ana"), QStringLiteral("Senha")), QString());
    }

    void newUserWithoutName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }
    // Saving and closing treat a row without a name differently. The save refuses it and keeps it
    // in Insert for correction, while closing throws it away and asks for nothing.
    void newUserWithoutName()
    {
        QFETCH(QString, name);
        reset();
        QVERIFY(tdb->exec("INSERT INTO usuarios (Usuario, Tipo, Senha) VALUES ('ana', 'A', 'antiga')"));
        users()->refresh();
        test::ScriptedPrompt prompt;
        UsersWindow w(tdb->db());
        w.show();
        click(&w, "sButton1");
        QTest::keyClicks(w.nome(), name);
        QTest::keyClicks(w.senha(), QStringLiteral("x"));
        click(&w, "Button1");
        QCOMPARE(prompt.lastDetail(), kSemNome);
        QCOMPARE(users()->state(), dm::State::Insert);
        QCOMPARE(tdb->count(QStringLiteral("usuarios")), qint64(1));
        // Closing drops the nameless row; its password goes to no one.
        prompt.messages.clear();
        // The messages were emptied just before, so the check below speaks of the closing alone
        // and not of the refused save.
        w.reject();
        QVERIFY(!w.isVisible());
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.lastMessage()));
        QCOMPARE(tdb->count(QStringLiteral("usuarios")), qint64(1));
        QCOMPARE(column(QStringLiteral("ana"), QStringLiteral("Senha")), QStringLiteral("antiga"));
    }

    // One user goes through the whole course: renamed, given a second restriction, relieved of it
    // and deleted. ana has a restriction on the same place, so a change that did not look at the
    // user would show in her row.
    void restrictionsFollowTheUser()
    {
        reset();
        QVERIFY(tdb->exec("INSERT INTO usuarios (Usuario, Tipo) VALUES ('ana', 'A'), ('bia', 'O')"));
        QVERIFY(tdb->exec("INSERT INTO permiteloc VALUES ('bia', 'Pátio'), ('ana', 'Pátio')"));
        users()->refresh();
        test::ScriptedPrompt prompt;
        UsersWindow w(tdb->db());
        w.show();
        // Makes bia the current row. The rename, the restrictions window and the deletion further
        // down all act on the current user.
        QVERIFY(users()->locate({QStringLiteral("Usuario")}, {QStringLiteral("bia")}));
        // Renamed: his restrictions carry the new name.
        w.nome()->selectAll();
        QTest::keyClicks(w.nome(), QStringLiteral("beatriz"));
        click(&w, "Button1");
        QCOMPARE(tdb->count(QStringLiteral("permiteloc"), QStringLiteral("Usuario = 'beatriz'")), qint64(1));
        QCOMPARE(tdb->count(QStringLiteral("permiteloc"), QStringLiteral("Usuario = 'bia'")), qint64(0));
        // A duplicate restriction goes back to the row that holds it.
        {
            // The user's name stands out in large bold type, under a skin that sets
            // every widget's font size too.
            qApp->setStyleSheet(QStringLiteral("QWidget { font-size: 10pt; }"));
            // Built while the skin is in force, so 15 points or more shows that the label's own
            // size wins over the 10 points set for every widget.
            RestrictionsWindow r(tdb->db());
            r.show();
            auto *name = r.findChild<QLabel *>(QStringLiteral("DBText1"));
            QVERIFY(name);
            QVERIFY(name->font().bold());
            QVERIFY(name->font().pointSizeF() >= 15);
            // A style sheet on the application reaches every widget, so it is taken off as soon as
            // the font has been checked.
            qApp->setStyleSheet(QString());
            // The table has two restrictions, and the window must load only that of the current
            // user.
            QCOMPARE(r.restrictions()->loadedCount(), 1);
            click(&r, "sButton1");
            // She already has this place. The new row is given up and the dataset returns to
            // Browse, with the count still at 1.
            r.chooseLocal(QStringLiteral("Pátio"));
            QCOMPARE(r.restrictions()->state(), dm::State::Browse);
            QCOMPARE(tdb->count(QStringLiteral("permiteloc"), QStringLiteral("Usuario = 'beatriz'")), qint64(1));
            click(&r, "sButton1");
            // Choosing the place is enough to store the row: the count goes to 2 without a save
            // button.
            r.chooseLocal(QStringLiteral("Almoxarifado"));
            QCOMPARE(tdb->count(QStringLiteral("permiteloc"), QStringLiteral("Usuario = 'beatriz'")), qint64(2));
            // The answer has to be ready before the click, because the question is asked while the
            // click is being handled.
            prompt.answers = {Prompt::Yes};
            click(&r, "sButton2");
            QCOMPARE(prompt.questions.last(),
                     QStringLiteral("Deseja realmente esta restrição de local para o usuário Almoxarifado ?"));
            QCOMPARE(tdb->count(QStringLiteral("permiteloc"), QStringLiteral("Usuario = 'beatriz'")), qint64(1));
        }
        // Deleted: his restrictions go with him, the other user's stay.
        prompt.answers = {Prompt::Yes};
        click(&w, "sButton2");
        QCOMPARE(prompt.questions.last(), QStringLiteral("Confirma a exclusão \"beatriz\" ?"));
        QCOMPARE(tdb->count(QStringLiteral("usuarios")), qint64(1));
        QCOMPARE(tdb->count(QStringLiteral("permiteloc")), qint64(1));
        QCOMPARE(tdb->count(QStringLiteral("permiteloc"), QStringLiteral("Usuario = 'ana'")), qint64(1));
    }

    // The new row exists only in the dataset. Deleting it must not reach the table, where ana is
    // the only user, and must bring her back as the current row.
    void deletingANewRowDropsOnlyIt()
    {
        reset();
        QVERIFY(tdb->exec("INSERT INTO usuarios (Usuario, Tipo) VALUES ('ana', 'A')"));
        users()->refresh();
        test::ScriptedPrompt prompt;
        UsersWindow w(tdb->db());
        w.show();
        click(&w, "sButton1");
        QTest::keyClicks(w.nome(), QStringLiteral("novo"));
        prompt.answers = {Prompt::Yes};
        click(&w, "sButton2");
        // The question shows the name just typed, though it was never saved. value(0) gives an
        // empty text if nothing was asked, so the comparison fails instead of reading outside the
        // list.
        QCOMPARE(prompt.questions.value(0), QStringLiteral("Confirma a exclusão \"novo\" ?"));
        QCOMPARE(prompt.questions.size(), 1);
        QCOMPARE(users()->state(), dm::State::Browse);
        QCOMPARE(tdb->count(QStringLiteral("usuarios")), qint64(1));
        QCOMPARE(w.nome()->text(), QStringLiteral("ana"));
    }

    // With no user to delete there must be a message and no question, so no answer is prepared.
    void deleteOnEmptyTable()
    {
        reset();
        test::ScriptedPrompt prompt;
        UsersWindow w(tdb->db());
        w.show();
        click(&w, "sButton2");
        QCOMPARE(prompt.lastMessage(), kSemUsuario);
        QVERIFY(prompt.questions.isEmpty());
    }
};

// With Qt Widgets linked, QTEST_MAIN creates a QApplication before the tests run. The windows and
// the style sheet set through qApp need it.
QTEST_MAIN(TestAdminUsers)
#include "test_adminusers.moc"
