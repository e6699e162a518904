// The parameters window on the data module of a real database, with a second
// connection standing for another workstation: counters typed while numbers are
// taken, the row written by its changed columns, the asset-number limits, and the
// local settings radios as the rest of the program reads them.
#include "admin/core/Parameters.h"
#include "admin/windows/ParametersWindow.h"
#include "data/module/Counters.h"
#include "data/module/DataModule3.h"
#include "data/session/Session.h"
#include "platform/secrets/SealedSecret.h"
#include "shell/settings/ZodiSettings.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::admin;

// Opens the parameters window on the single numeros row and on the local settings file, changes
// fields as a user would, closes it with reject(), and checks what was stored. Closing is the step
// that writes, so most expectations come after it. The data module is opened once before any
// window, and a second connection changes the same row while a window is showing it. The row and
// the settings file live on from test to test, so a test sets the values it depends on first or
// relies on those an earlier one left.
class TestAdminParameters : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Declared after tdb, so it is destroyed before it and the module never outlives the database
    // it was opened on.
    std::unique_ptr<dm::DataModule3> module;
    QSqlDatabase other;

    // NULL comes back as -1, which keeps it apart from a stored 0. The column name goes straight
    // into the SQL, so pass only literal names.
    qint64 value(const QString &col) const
    {
        return tdb->scalar(QStringLiteral("SELECT COALESCE(%1, -1) FROM numeros WHERE registro = 1").arg(col)).toLongLong();
    }
    // Replaces the text by key presses, which raise the signals of a user's edit where setText
    // would not raise textEdited. An empty text leaves the field cleared. A QVERIFY failing here
    // returns from this helper only, and the calling test carries on.
    static void typeIn(QLineEdit *e, const QString &text)
    {
        QVERIFY(e);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(e, text);
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        other = tdb->connect(QStringLiteral("other"));
        QVERIFY(other.isOpen());
        module = std::make_unique<dm::DataModule3>(tdb->db());
        QString err;
        QVERIFY2(module->open(&err), qPrintable(err));
        // The settings file is saved by several tests, and its folder may not exist on a fresh
        // machine.
        QVERIFY(QDir().mkpath(QFileInfo(zodi::defaultPath()).absolutePath()));
        // The install folder the program ships its skins in.
        qputenv("TAVELMOR_INSTALL_DIR", qgetenv("TAVELMOR_BIN_DIR"));
    }

    // shown: the counter when the window opens; taken: numbers the other workstation
    // takes while it is open; typed: the edit's text (empty, or absent = untouched).
    void counters_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("notice");
        QTest::newRow("raised, nobody taking") << 10 << 0 << "20" << qint64(20) << false;
        // A counter may go down as long as nobody took a number since the window opened.
        QTest::newRow("set back, nobody taking") << 10 << 0 << "5" << qint64(5) << false;
        QTest::newRow("raised past numbers taken meanwhile") << 10 << 2 << "30" << qint64(30) << false;
        // The other workstation moved the counter from 10 to 12, so the typed 11 would hand out 12
        // a second time. The stored 12 stays and the user is told.
        QTest::newRow("set below numbers taken meanwhile") << 10 << 2 << "11" << qint64(12) << true;
        QTest::newRow("emptied, nobody taking") << 10 << 0 << "" << qint64(0) << false;
        // Empty counts as 0, which is below the 11 reached meanwhile, so the counter is kept, with
        // a notice.
        QTest::newRow("emptied while another took") << 10 << 1 << "" << qint64(11) << true;
        // The window still shows 10, yet the row ends at 10 + 3 = 13: an untouched counter is not
        // written back.
        QTest::newRow("untouched while another took") << 10 << 3 << "(untouched)" << qint64(13) << false;
        // -1 is this table's mark for NULL in the database; the test turns it into SET NumeroResp
        // = NULL.
        QTest::newRow("NULL shown as 0, raised") << -1 << 0 << "7" << qint64(7) << false;
    }
    void counters()
    {
        QFETCH(int, shown);
        QFETCH(int, taken);
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        QFETCH(bool, notice);
        QVERIFY(tdb->exec(shown < 0 ? QStringLiteral("UPDATE numeros SET NumeroResp = NULL")
                                    : QStringLiteral("UPDATE numeros SET NumeroResp = %1").arg(shown)));
        test::ScriptedPrompt prompt;
        ParametersWindow w(tdb->db());
        w.show();
        QCOMPARE(w.counter(QStringLiteral("NumeroResp"))->text(), QString::number(qMax(shown, 0)));
        // Taken after the window has read its values and through the other connection, so what the
        // window shows is out of date from here on.
        for (int i = 0; i < taken; ++i)
            QVERIFY(counters::take(other, QStringLiteral("NumeroResp")).ok);
        if (typed != QLatin1String("(untouched)"))
            typeIn(w.counter(QStringLiteral("NumeroResp")), typed);
        // Closing writes the row. The window stays visible if the write is refused, so the next
        // check also proves that it was accepted.
        w.reject();
        QVERIFY2(!w.isVisible(), qPrintable(prompt.allMessages().join(u'\n')));
        QCOMPARE(value(QStringLiteral("NumeroResp")), stored);
        const bool named = prompt.lastMessage().contains(QStringLiteral("Termo de Responsabilidade"));
        // The notice has to name the counter by its caption, and must be absent in the cases where
        // the typed value was accepted.
        QCOMPARE(named, notice);
        // The next number handed out follows what is stored, never one given before.
        QCOMPARE(counters::take(other, QStringLiteral("NumeroResp")).value, stored + 1);
    }

    void changedColumnsOnly()
    {
        QVERIFY(tdb->exec("UPDATE numeros SET EmpresaGrupo = 'Antes', RequerSenha = 'N', PasswordSmtp = NULL"));
        test::ScriptedPrompt prompt;
        ParametersWindow w(tdb->db());
        w.show();
        QCOMPARE(w.edit(QStringLiteral("PasswordSmtp"))->echoMode(), QLineEdit::Password);
        db::Query q(other);
        // The window has already loaded 'Antes', so writing back the whole row would undo this
        // change.
        QVERIFY(q.run(QStringLiteral("UPDATE numeros SET EmpresaGrupo = 'Outra estação'")));
        w.radio(QStringLiteral("RequerSenha"), QStringLiteral("S"))->click();
        QTest::keyClicks(w.edit(QStringLiteral("PasswordSmtp")), QStringLiteral("p@ss w"));
        w.reject();
        QVERIFY(!w.isVisible());
        // The window changed only RequerSenha and the password, so the other workstation's company
        // name survives the closing.
        QCOMPARE(tdb->scalar("SELECT EmpresaGrupo FROM numeros").toString(), QStringLiteral("Outra estação"));
        QCOMPARE(tdb->scalar("SELECT RequerSenha FROM numeros").toString(), QStringLiteral("S"));
        const QString sealed = tdb->scalar("SELECT PasswordSmtp FROM numeros").toString();
        // The column must hold the sealed form, not the typed text; opening it below shows that
        // the password, blank included, comes back unchanged.
        QVERIFY2(secrets::isSealed(sealed), qPrintable(sealed));
        QString plain;
        QVERIFY(secrets::open(sealed, &plain));
        QCOMPARE(plain, QStringLiteral("p@ss w"));
        QCOMPARE(tdb->scalar("SELECT Sincroniza FROM numeros").toString(), QStringLiteral("N"));
        // The password must not turn up in any message shown along the way.
        for (const QString &m : prompt.allMessages())
            QVERIFY2(!m.contains(QStringLiteral("p@ss")), qPrintable(m));
    }

    // The SMTP password is never shown nor opened by the window: a stored one (sealed,
    // or clear from an earlier version) shows as the mask; closing with the field
    // untouched keeps the row's value; a typed one replaces it, sealed; an emptied
    // field clears it.
    void smtpPasswordAtRest_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("action"); // untouched, type, typeAfterMask, empty
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("after"); // null: NULL; "=": as before; else opens to it
        const QString earlier = QStringLiteral("antiga 1");
        const QString sealed = secrets::seal(QStringLiteral("selada 2"));
        // A null QVariant of string type: bound as a parameter it stores NULL, and as an expected
        // value it makes isNull() true.
        const QVariant none(QMetaType::fromType<QString>());
        QTest::newRow("none, untouched") << none << "untouched" << QString() << none;
        QTest::newRow("none, typed") << none << "type" << QString() << QVariant("nova 3");
        // The clear text is left exactly as it is. Closing the window does not seal an old
        // password that nobody touched.
        QTest::newRow("clear of an earlier version, untouched") << QVariant(earlier) << "untouched" << secrets::mask() << QVariant("=");
        QTest::newRow("sealed, untouched") << QVariant(sealed) << "untouched" << secrets::mask() << QVariant("=");
        QTest::newRow("sealed, replaced") << QVariant(sealed) << "type" << secrets::mask() << QVariant("nova 3");
        // Typing behind the mask must drop the mask first, or the mask characters would be sealed
        // as part of the new password.
        QTest::newRow("sealed, typed after the mask") << QVariant(sealed) << "typeAfterMask" << secrets::mask() << QVariant("nova 3");
        QTest::newRow("clear of an earlier version, replaced") << QVariant(earlier) << "type" << secrets::mask() << QVariant("nova 3");
        QTest::newRow("sealed, emptied") << QVariant(sealed) << "empty" << secrets::mask() << none;
    }
    void smtpPasswordAtRest()
    {
        QFETCH(QVariant, before);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        QFETCH(QVariant, after);
        db::Query set(tdb->db());
        // Bound rather than pasted into the SQL, so a null value becomes NULL and a sealed text
        // arrives unaltered.
        QVERIFY(set.run(QStringLiteral("UPDATE numeros SET PasswordSmtp = :p"), {{"p", before}}));
        test::ScriptedPrompt prompt;
        ParametersWindow w(tdb->db());
        w.show();
        QLineEdit *e = w.edit(QStringLiteral("PasswordSmtp"));
        QVERIFY(e);
        QCOMPARE(e->text(), shown);
        if (action == "type") {
            typeIn(e, QStringLiteral("nova 3"));
        } else if (action == "typeAfterMask") {
            e->setFocus();
            // Puts the cursor after the mask with nothing selected, so the typed text does not
            // replace the mask merely by overwriting a selection.
            e->end(false);
            QTest::keyClicks(e, QStringLiteral("nova 3"));
            QCOMPARE(e->text(), QStringLiteral("nova 3"));
        } else if (action == "empty") {
            typeIn(e, QString());
        }
        w.reject();
        QVERIFY(!w.isVisible());
        const QVariant stored = tdb->scalar("SELECT PasswordSmtp FROM numeros");
        // Tested before the "=" mark, because here null itself is the expected result.
        if (after.isNull()) {
            QVERIFY2(stored.isNull(), qPrintable(stored.toString()));
        } else if (after.toString() == QLatin1String("=")) {
            // Compared as stored, without opening, so sealing the same password anew would not
            // pass for leaving it alone.
            QCOMPARE(stored.toString(), before.toString());
        } else {
            QVERIFY2(secrets::isSealed(stored.toString()), qPrintable(stored.toString()));
            QString plain;
            QVERIFY(secrets::open(stored.toString(), &plain));
            QCOMPARE(plain, after.toString());
        }
        QCOMPARE(prompt.messages.size(), 0);
    }

    void refusedPostKeepsTheWindow()
    {
        test::ScriptedPrompt prompt;
        ParametersWindow w(tdb->db());
        w.show();
        // Run in order, changedColumnsOnly has left 'S' in this column, so choosing N is a real
        // change waiting to be posted.
        w.radio(QStringLiteral("RequerSenha"), QStringLiteral("N"))->click();
        // The window looks for the row by its old registro, so its update finds nothing to change.
        QVERIFY(tdb->exec("UPDATE numeros SET registro = 2")); // gone from under the window
        w.reject();
        QVERIFY(w.isVisible());
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("não foram gravados")));
        // The row is still being edited, so the choice is not lost and the second closing below
        // can post it without another click.
        QCOMPARE(w.row()->state(), dm::State::Edit);
        QVERIFY(tdb->exec("UPDATE numeros SET registro = 1"));
        w.reject();
        QVERIFY(!w.isVisible());
        QCOMPARE(tdb->scalar("SELECT RequerSenha FROM numeros").toString(), QStringLiteral("N"));
    }

    // What a clerk mistypes on the CA list and the mail date is shown and never written.
    void mistypedInputIsRefused_data()
    {
        QTest::addColumn<QString>("ca"); // typed on a new CA row; empty: the mail date case
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        // Three blanks rather than an empty string: an empty ca would send this case down the mail
        // date path.
        QTest::newRow("CA left blank") << "   " << "01032024" << "Informe o número do CA.";
        QTest::newRow("CA of 31/02") << "4711" << "31022024" << "A data \"31/02/2024\" não é uma data válida.";
        QTest::newRow("CA date half typed") << "4711" << "0103" << "A data \"01/03/____\" não é uma data válida.";
        QTest::newRow("mail date of 31/02") << "" << "31022024"
                                            << "A data \"31/02/2024\" não é uma data válida. (\"Data último e-mail enviado\", Página 3)";
        QTest::newRow("mail date half typed") << "" << "3112"
                                              << "A data \"31/12/____\" não é uma data válida. (\"Data último e-mail enviado\", Página 3)";
    }
    void mistypedInputIsRefused()
    {
        QFETCH(QString, ca);
        QFETCH(QString, date);
        QFETCH(QString, message);
        QVERIFY(tdb->truncate({QStringLiteral("semca")}));
        QVERIFY(tdb->exec("UPDATE numeros SET DataUEmail = '2024-05-06'"));
        // The table was emptied by plain SQL, which the module's open dataset does not notice
        // until it is read again.
        module->dataset(QStringLiteral("TblSemCA"))->refresh();
        test::ScriptedPrompt prompt;
        ParametersWindow w(tdb->db());
        w.show();
        if (!ca.isEmpty()) {
            w.findChild<QPushButton *>(QStringLiteral("nbInsert"))->click();
            QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_CA")), ca);
            auto *d = w.findChild<QLineEdit *>(QStringLiteral("DBDateEdit1"));
            // A masked edit takes digits from the cursor onwards, so typing has to start at the
            // first position.
            d->setCursorPosition(0);
            QTest::keyClicks(d, date);
            w.findChild<QPushButton *>(QStringLiteral("nbPost"))->click();
            QCOMPARE(prompt.lastMessage(), message);
            QCOMPARE(tdb->count(QStringLiteral("semca")), qint64(0));
            // The refused row stays open for correction with nothing written to the table.
            QCOMPARE(module->dataset(QStringLiteral("TblSemCA"))->state(), dm::State::Insert);
            // An unfinished CA row does not keep the window from closing, unlike the bad mail date
            // further down.
            w.reject();
            QVERIFY(!w.isVisible());
            return;
        }
        QLineEdit *e = w.edit(QStringLiteral("DataUEmail"));
        // Clears the loaded 06/05/2024 first; otherwise typing only 3112 would leave the old year
        // in place and make a complete date.
        typeIn(e, QString());
        e->setCursorPosition(0);
        QTest::keyClicks(e, date);
        w.reject();
        QVERIFY(w.isVisible());
        QCOMPARE(prompt.lastMessage(), message);
        // The date set at the start is still stored, so the refused closing wrote nothing to this
        // column.
        QCOMPARE(tdb->scalar("SELECT DataUEmail FROM numeros").toDate(), QDate(2024, 5, 6));
        typeIn(e, QString()); // emptied: the date goes, the window closes
        emit e->editingFinished(); // as leaving the edit does
        w.reject();
        QVERIFY(!w.isVisible());
        QVERIFY(tdb->scalar("SELECT DataUEmail FROM numeros").isNull());
    }

    void assetWidthLimits_data()
    {
        QTest::addColumn<QString>("patcodigo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kept");
        // The widest asset number is 18 without a code and 11 with one, so 25 is cut to a
        // different limit in each of these two cases.
        QTest::newRow("without code, 25") << "N" << "25" << 18;
        QTest::newRow("with code, 25") << "S" << "25" << 11;
        QTest::newRow("with code, 11") << "S" << "11" << 11;
        QTest::newRow("without code, 18") << "N" << "18" << 18;
        // The lower limit is 2 in either mode, and an emptied field is raised to it as well.
        QTest::newRow("0") << "N" << "0" << 2;
        QTest::newRow("1") << "S" << "1" << 2;
        QTest::newRow("emptied") << "N" << "" << 2;
    }
    void assetWidthLimits()
    {
        QFETCH(QString, patcodigo);
        QFETCH(QString, typed);
        QFETCH(int, kept);
        // Starts from a width of 6, which no case expects, so a field that was never corrected or
        // saved cannot pass.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE numeros SET patcodigo = '%1', pattamanho = 6, pcodigo = 8").arg(patcodigo)));
        test::ScriptedPrompt prompt;
        ParametersWindow w(tdb->db());
        w.show();
        QLineEdit *e = w.edit(QStringLiteral("pattamanho"));
        typeIn(e, typed);
        // Calls what leaving the field does, and the correction shows in the edit at once, before
        // anything is saved.
        w.patrimonioLeft();
        QCOMPARE(e->text(), QString::number(kept));
        typeIn(w.edit(QStringLiteral("pcodigo")), QStringLiteral("40")); // no limit
        // Runs the same check again with 40 in pcodigo, to show that it limits pattamanho alone.
        w.patrimonioLeft();
        w.reject();
        QCOMPARE(value(QStringLiteral("pattamanho")), qint64(kept));
        QCOMPARE(value(QStringLiteral("pcodigo")), qint64(40));
    }

    // What the file holds, the radio shown, and what closing unchanged writes back.
    void localRadios_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shownSim");
        QTest::addColumn<QString>("written");
        const QString bio = zodi::kBiometrico, backup = zodi::kBackup, tela = zodi::kTelaEmbutida;
        QTest::newRow("biometric sim") << bio << "sim" << true << "sim";
        // Reading ignores case while writing uses one fixed spelling for each key: "sim" for the
        // biometric reader, "Sim" for the other two.
        QTest::newRow("biometric SIM") << bio << "SIM" << true << "sim";
        QTest::newRow("biometric não") << bio << "não" << false << "não";
        // Blank means no for the biometric reader and the backup, but yes for the embedded screen
        // in the last case.
        QTest::newRow("biometric blank") << bio << "" << false << "não";
        QTest::newRow("backup sim") << backup << "sim" << true << "Sim";
        QTest::newRow("backup SIM") << backup << "SIM" << true << "Sim";
        QTest::newRow("backup Não") << backup << "Não" << false << "Não";
        QTest::newRow("backup blank") << backup << "" << false << "Não";
        QTest::newRow("embedded SIM") << tela << "SIM" << true << "Sim";
        QTest::newRow("embedded não") << tela << "não" << false << "Não";
        QTest::newRow("embedded blank") << tela << "" << true << "Sim";
    }
    void localRadios()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(bool, shownSim);
        QFETCH(QString, written);
        // Each key lives in its own section of the file, and the embedded screen shares its
        // section with the skin.
        const QString section = key == zodi::kBiometrico ? zodi::kLeitor
                                : key == zodi::kBackup   ? zodi::kBaseDados
                                                         : zodi::kSkin;
        {
            zodi::ZodiFile f;
            f.setValue(section, key, stored);
            // kSkin serves as both the section and the key. Fixing it keeps the skin the same in
            // every case, whatever an earlier test left.
            f.setValue(zodi::kSkin, zodi::kSkin, QStringLiteral("none"));
            QVERIFY(f.save());
        }
        test::ScriptedPrompt prompt;
        ParametersWindow w(tdb->db());
        w.show();
        QVERIFY(w.localRadio(key, shownSim)->isChecked());
        // Checked as well as the chosen radio, so a pair with both or neither marked fails.
        QVERIFY(!w.localRadio(key, !shownSim)->isChecked());
        w.reject();
        // A new ZodiFile is built here, so the value compared is what closing the window left on
        // disk.
        QCOMPARE(zodi::ZodiFile().value(section, key), written);
    }

    void repairsListTheirFailures()
    {
        // Takes away one table a repair step needs, so that this step fails whatever rows there
        // are.
        QVERIFY(tdb->exec("RENAME TABLE bancoimagens TO bancoimagens_fora"));
        test::ScriptedPrompt prompt;
        ParametersWindow w(tdb->db());
        w.show();
        w.findChild<QPushButton *>(QStringLiteral("sButton2"))->click(); // no confirmation asked
        // Restored before the checks, so that a failing one cannot leave the table renamed for the
        // tests that follow.
        QVERIFY(tdb->exec("RENAME TABLE bancoimagens_fora TO bancoimagens"));
        QVERIFY(prompt.questions.isEmpty());
        QVERIFY2(prompt.lastMessage().contains(QStringLiteral("Algumas etapas")), qPrintable(prompt.lastMessage()));
        QVERIFY(prompt.lastDetail().contains(QStringLiteral("Banco de Imagens sem matrícula... ")));
        // The detail carries the name of the missing table along with the caption of the step, so
        // the failure can be traced to its cause.
        QVERIFY(prompt.lastDetail().contains(QStringLiteral("bancoimagens")));
        // Emptied so that the check after the second button sees only what that button raised.
        prompt.messages.clear();
        w.findChild<QPushButton *>(QStringLiteral("sButton4"))->click();
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.lastDetail()));
        w.reject();
    }

    // Opening and closing the window writes the skin back as the file held it: an
    // empty or missing name stays the default look, never "none".
    void skinRoundTrip_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("missing") << false << "" << "";
        QTest::newRow("empty") << true << "" << "";
        // Blanks alone count as no name and come back as an empty string, not as the two blanks.
        QTest::newRow("blank") << true << "  " << "";
        QTest::newRow("none") << true << "none" << "none";
        QTest::newRow("a sheet") << true << "Azul" << "Azul";
    }
    void skinRoundTrip()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        {
            zodi::ZodiFile f;
            // Removes the whole section, because the missing case needs the key to be absent and
            // not merely empty.
            f.removeSection(zodi::kSkin);
            if (present)
                f.setValue(zodi::kSkin, zodi::kSkin, stored);
            QVERIFY(f.save());
        }
        test::ScriptedPrompt prompt;
        ParametersWindow w(tdb->db());
        w.show();
        // The edit is empty exactly when no name is to be written; "none" is a choice of its own
        // and shows as text.
        QCOMPARE(w.skinEdit()->text().isEmpty(), written.isEmpty());
        w.reject();
        QVERIFY(!w.isVisible());
        QCOMPARE(zodi::ZodiFile().value(zodi::kSkin, zodi::kSkin), written);
    }

    void skinChosenAndCleared()
    {
        test::ScriptedPrompt prompt;
        const QStringList sheets = skinSheets();
        // The sheets come from the install folder set in initTestCase. With none there, the index
        // sheets.size() - 1 below would be -1.
        QVERIFY(!sheets.isEmpty());
        ParametersWindow w(tdb->db());
        w.show();
        // The answer is queued before the key press, because the chooser opens and returns while
        // F2 is being handled.
        prompt.choices = {int(sheets.size() - 1)};
        QTest::keyClick(&w, Qt::Key_F2);
        // Written at once, by name, before the window closes.
        QCOMPARE(zodi::ZodiFile().value(zodi::kSkin, zodi::kSkin), sheets.last());
        // The edit shows the sheet's file, ending in .qss, while the settings file holds the bare
        // name.
        QVERIFY(w.skinEdit()->text().endsWith(sheets.last() + QStringLiteral(".qss")));
        w.findChild<QPushButton *>(QStringLiteral("sBitBtn2"))->click();
        QCOMPARE(zodi::ZodiFile().value(zodi::kSkin, zodi::kSkin), sheets.last()); // "X" writes nothing yet
        w.reject();
        // Clearing takes effect on closing and is stored as "none", which the file keeps apart
        // from an empty name, the default look.
        QCOMPARE(zodi::ZodiFile().value(zodi::kSkin, zodi::kSkin), QStringLiteral("none"));
    }
};

// Runs the slots in declaration order, which matters here because the numeros row and the settings
// file carry over from one test to the next.
QTEST_MAIN(TestAdminParameters)
#include "test_adminparameters.moc"
