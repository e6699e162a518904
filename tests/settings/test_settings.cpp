// Zodi.ini: defaults written back, the update question, term titles, skins.
#include "platform/IniFile.h"
#include "platform/spreadsheet/Export.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/skins/Skins.h"
#include "shell/update/UpdateSettings.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace tav;

namespace {
// Runs the settings code against a real Zodi.ini in a temporary folder: most tests write the
// file's bytes or leave it missing, call the zodi functions on its path, and check the values
// returned and the bytes left on disk. cleanup deletes the file after each test and data row, so
// none sees what another stored. Questions to the user are answered by a test::ScriptedPrompt,
// made before the read that asks. The later tests carry the settings on into Session, the update
// settings, the export folder and the skins.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
// A failed open ends only this helper, and the test that called it goes on. The bytes are flushed
// when f closes on return, so the file can be read straight after.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("Zodi.ini")); }

private slots:
    void initTestCase()
    {
        // The default password that the data rows expect where the file gives none; it must be in
        // the environment before the first read.
        qputenv("TAVELMOR_DEFAULT_DB_PASSWORD", "senha-da-instalacao");
        QVERIFY(m_dir.isValid());
    }
    void cleanup() { QFile::remove(path()); }

    void readLocalSettings_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: no file
        QTest::addColumn<int>("answer");           // to the update question
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("acessa");
        QTest::addColumn<bool>("acessaOn");
        QTest::addColumn<bool>("biometricoOn");
        QTest::addColumn<bool>("telaOn");
        QTest::addColumn<int>("questions");

        // The first three rows differ only in the answer: Yes stores "sim", No stores "não", and a
        // dismissed question leaves the value empty, so the next read asks again.
        QTest::newRow("no file") << QByteArray() << int(Prompt::Yes) << "tavelmor" << "3306"
                                 << "senha-da-instalacao" << "sim" << true << false << true << 1;
        QTest::newRow("no file, answered no") << QByteArray() << int(Prompt::No) << "tavelmor" << "3306"
                                              << "senha-da-instalacao" << "não" << false << false << true << 1;
        QTest::newRow("question dismissed") << QByteArray() << int(Prompt::Cancel) << "tavelmor" << "3306"
                                            << "senha-da-instalacao" << "" << false << false << true << 1;
        // Sections and keys match whatever their case, and the value keeps its own spelling: SIM
        // comes back as SIM and still counts as on. With AcessaFTP present there is no question.
        QTest::newRow("all set, keys in other case")
            << QByteArray("[base de dados]\r\ndatabase=empresa1\r\nSERVER=srv\r\nporta=3307\r\n"
                          "userid=u\r\npassword=p\r\nbackup=Sim\r\n[SKIN]\r\nskin=none\r\n"
                          "TELA EMBUTIDA=não\r\n[atualizado]\r\nacessaftp=SIM\r\n[LEITOR]\r\nbiometrico=sim\r\n")
            << int(Prompt::Yes) << "empresa1" << "3307" << "p" << "SIM" << true << true << false << 0;
        // A key with nothing after the equals sign counts as missing and takes the default.
        QTest::newRow("blanks")
            << QByteArray("[BASE DE DADOS]\r\nDataBase=\r\nServer=\r\nPorta=\r\nUserID=\r\nPassword=\r\n"
                          "[Atualizado]\r\nAcessaFTP=Sim\r\n[Skin]\r\nTela embutida=\r\n")
            << int(Prompt::Yes) << "tavelmor" << "3306" << "senha-da-instalacao" << "Sim" << true << false << true << 0;
        // No line gives a usable key under a known section, so the values and the one question are
        // those of a missing file.
        QTest::newRow("garbled")
            << QByteArray("\x01\x02 nonsense\r\n[[[\r\n=x\r\nPorta 3306\r\n")
            << int(Prompt::Yes) << "tavelmor" << "3306" << "senha-da-instalacao" << "sim" << true << false << true << 1;
    }
    void readLocalSettings()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, answer);
        if (!content.isEmpty())
            writeAll(path(), content);
        test::ScriptedPrompt prompt;
        prompt.answers << Prompt::Button(answer);
        const zodi::LocalSettings s = zodi::readLocalSettings(path());
        QTEST(s.connection.database, "database");
        QTEST(s.connection.port, "port");
        QTEST(s.connection.password, "password");
        QTEST(s.acessaFTP, "acessa");
        QTEST(s.acessaFTPOn(), "acessaOn");
        QTEST(s.biometricoOn(), "biometricoOn");
        QTEST(s.telaEmbutidaOn(), "telaOn");
        QTEST(int(prompt.questions.size()), "questions");
        QVERIFY(s.saved);
        if (QByteArray(QTest::currentDataTag()) == "all set, keys in other case")
            QCOMPARE(readAll(path()), content); // nothing blank: nothing added, nothing respelled

        // What was read is what the file now holds; a second read asks nothing more
        // unless the question went unanswered.
        test::ScriptedPrompt again;
        again.defaultAnswer = Prompt::Cancel;
        const zodi::LocalSettings t = zodi::readLocalSettings(path());
        QCOMPARE(t.connection.database, s.connection.database);
        QCOMPARE(t.connection.password, s.connection.password);
        QCOMPARE(t.telaEmbutida, s.telaEmbutida);
        QCOMPARE(int(again.questions.size()), s.acessaFTP.isEmpty() ? 1 : 0);
        // Owner only: the file holds the password.
        QCOMPARE(QFile::permissions(path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void newFileLayout()
    {
        test::ScriptedPrompt prompt;
        prompt.answers << Prompt::No;
        zodi::readLocalSettings(path());
        const QByteArray bytes = readAll(path());
        // CRLF, latin1, defaults under their sections.
        QVERIFY(bytes.contains("[BASE DE DADOS]\r\n"));
        QVERIFY(bytes.contains("DataBase=tavelmor\r\n"));
        QVERIFY(bytes.contains("Server=localhost\r\n"));
        QVERIFY(bytes.contains("Porta=3306\r\n"));
        QVERIFY(bytes.contains("UserID=root\r\n"));
        // \xe3 is ã in Latin-1; UTF-8 would write the two bytes c3 a3 and fail here. The defaults
        // differ in case, Não for this key and não for the next two, and contains() minds the
        // difference.
        QVERIFY(bytes.contains("Backup=N\xe3o\r\n"));
        QVERIFY(bytes.contains("Biometrico=n\xe3o\r\n"));
        QVERIFY(bytes.contains("AcessaFTP=n\xe3o\r\n"));
        QVERIFY(bytes.contains("Tela embutida=Sim\r\n"));
        QVERIFY(!bytes.contains("Skin=")); // never written back
    }

    void existingFileKeepsItsShape()
    {
        // A comment comes first and Skin stands before the database section, so a file rebuilt in
        // another order would show. In these escapes a letter from a to f right after the two
        // digits would be read as part of the number.
        const QByteArray original("; notas do administrador\r\n[Skin]\r\nSkin=Cinza\r\n[BASE DE DADOS]\r\n"
                                  "DataBase=almox\r\nPassword=s\xe9gredo\r\n[Titulo]\r\nRespEPI=MEU T\xcdTULO\r\n");
        writeAll(path(), original);
        test::ScriptedPrompt prompt;
        prompt.answers << Prompt::Yes;
        const zodi::LocalSettings s = zodi::readLocalSettings(path());
        QCOMPARE(s.connection.password, QStringLiteral("ségredo"));
        QCOMPARE(s.skin, QStringLiteral("Cinza"));
        const QByteArray bytes = readAll(path());
        // The prefix ends after the Skin line because missing keys are added to the file, and Tela
        // embutida belongs to that same section.
        QVERIFY(bytes.startsWith("; notas do administrador\r\n[Skin]\r\nSkin=Cinza\r\n"));
        QVERIFY(bytes.contains("Password=s\xe9gredo\r\n")); // still latin1
        QVERIFY(bytes.contains("RespEPI=MEU T\xcdTULO\r\n"));
        QCOMPARE(zodi::termTitle(QStringLiteral("RespEPI"), path()), QStringLiteral("MEU TÍTULO"));
    }

    void readOnlyFile()
    {
        writeAll(path(), "[BASE DE DADOS]\r\nDataBase=ro\r\n");
        QFile::setPermissions(path(), QFileDevice::ReadOwner);
        // The folder is closed for writing too: a save that writes a new file and renames it over
        // the old one needs the folder's permission, not the file's.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        test::ScriptedPrompt prompt;
        prompt.answers << Prompt::Yes;
        const zodi::LocalSettings s = zodi::readLocalSettings(path());
        // Opened again before the checks, since a failed one returns at once and cleanup could not
        // then delete the file.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (::geteuid() == 0) {
            // Root writes read-only files: a folder that is a file cannot be written by anyone.
            writeAll(m_dir.filePath(QStringLiteral("notafolder")), "x");
            test::ScriptedPrompt p2;
            // The path runs through an ordinary file, so neither reading nor writing can succeed;
            // the defaults must come back with saved false.
            const zodi::LocalSettings u = zodi::readLocalSettings(m_dir.filePath(QStringLiteral("notafolder/Zodi.ini")));
            QCOMPARE(u.connection.database, QStringLiteral("tavelmor"));
            QVERIFY(!u.saved);
            QSKIP("root writes read-only files");
        }
        QCOMPARE(s.connection.database, QStringLiteral("ro"));
        QCOMPARE(s.connection.server, QStringLiteral("localhost")); // defaults still used
        QVERIFY(!s.saved);
        QCOMPARE(readAll(path()), QByteArray("[BASE DE DADOS]\r\nDataBase=ro\r\n"));
    }

    // Settings that cannot be written give one warning in the run, not silence.
    void unsavedSettingsWarnOnce()
    {
        test::ScriptedPrompt prompt;
        prompt.answers << Prompt::Yes;
        writeAll(path(), "[BASE DE DADOS]\r\nDataBase=ok\r\n");
        const zodi::LocalSettings ok = zodi::readLocalSettings(path());
        QVERIFY(ok.saved);
        // Settings that were saved give no warning and do not use up the one the run allows.
        QVERIFY(!zodi::warnNotSaved(ok, path()));
        prompt.messages.clear();
        // A folder that is a file: no one, root included, can write there.
        writeAll(m_dir.filePath(QStringLiteral("arquivo")), "x");
        const QString unwritable = m_dir.filePath(QStringLiteral("arquivo/Zodi.ini"));
        // Two program starts in one process: the first warns and returns true, the second finds
        // the warning already given and returns false. The question comes again each time, as the
        // answer could not be stored.
        for (int start = 0; start < 2; ++start) {
            prompt.answers << Prompt::Yes;
            const zodi::LocalSettings s = zodi::readLocalSettings(unwritable);
            QVERIFY(!s.saved);
            QVERIFY(!s.saveError.isEmpty());
            QCOMPARE(zodi::warnNotSaved(s, unwritable), start == 0);
        }
        const QStringList warnings = prompt.allMessages().filter(QStringLiteral("não foram salvas"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QStringLiteral("arquivo/Zodi.ini")), qPrintable(warnings.first()));
        if (::geteuid() != 0) {
            // A read-only file with nothing to write now is found out as well.
            writeAll(path(), readAll(path()));
            // The first read above already completed the file, so this one has nothing to add and
            // must still report that it could not save.
            QFile::setPermissions(path(), QFileDevice::ReadOwner);
            const zodi::LocalSettings ro = zodi::readLocalSettings(path());
            QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QVERIFY(!ro.saved);
        }
    }

    void yesNoWords_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("Sim") << "Sim" << true;
        QTest::newRow("sim") << "sim" << true;
        QTest::newRow("SIM") << "SIM" << true;
        QTest::newRow("blanks") << "  sim " << true;
        QTest::newRow("Não") << "Não" << false;
        QTest::newRow("S") << "S" << false;
        QTest::newRow("empty") << "" << false;
    }
    // The whole word is needed, with case and outer blanks ignored: "  sim " is on, "S" is not.
    void yesNoWords()
    {
        QFETCH(QString, value);
        QTEST(zodi::isSim(value), "on");
    }

    void termTitles()
    {
        QCOMPARE(zodi::termTitleKeys().size(), 15);
        QVERIFY(zodi::termTitleKeys().contains(QStringLiteral("DespDIV")));
        // Reading a title the file lacks gives the default and writes it in. This one has to be
        // read first, because the check on the bytes wants DespDIV right under the section header.
        QCOMPARE(zodi::termTitle(QStringLiteral("DespDIV"), path()),
                 QStringLiteral("TERMO DE DEVOLUÇÃO - ITENS DIVERSOS"));
        QCOMPARE(zodi::termTitle(QStringLiteral("RespFER_E"), path()),
                 QStringLiteral("TERMO DE RESPONSABILIDADE DE EMPRÉSTIMO - FERRAMENTA"));
        QVERIFY(readAll(path()).contains("[Titulo]\r\nDespDIV=TERMO DE DEVOLU\xc7\xc3O - ITENS DIVERSOS\r\n"));
        // Set under another case and read back under the usual one: both must reach the same key.
        zodi::setTermTitle(QStringLiteral("despdiv"), QStringLiteral("OUTRO"), path());
        QCOMPARE(zodi::termTitle(QStringLiteral("DespDIV"), path()), QStringLiteral("OUTRO"));
    }

    void sessionAndUpdateServer()
    {
        // Backup and Tela embutida are left out, so the session must get their defaults, Não and
        // on. AcessaFTP is given, so the prompt needs no answer.
        writeAll(path(), "[BASE DE DADOS]\r\nDataBase=d\r\nServer=s\r\nPorta=1\r\nUserID=u\r\nPassword=p\r\n"
                         "[Atualizado]\r\nAcessaFTP=sim\r\nServidorAtualizacao=ftp.local\r\n"
                         "UsuarioAtualizacao=fu\r\nSenhaAtualizacao=fp\r\nPastaAtualizacao=/upd\r\n"
                         "ChaveAssinaturaAtualizacao=abcd\r\n");
        test::ScriptedPrompt prompt;
        Session s;
        zodi::applyToSession(zodi::readLocalSettings(path()), s, path());
        QCOMPARE(s.BaseDados, QStringLiteral("d"));
        QCOMPARE(s.ServidorBanco, QStringLiteral("s"));
        QCOMPARE(s.PortaBanco, QStringLiteral("1"));
        QCOMPARE(s.SenhaBanco, QStringLiteral("p"));
        QCOMPARE(s.BackupAutomatico, QStringLiteral("Não"));
        QVERIFY(s.telaEmbutida());
        const zodi::UpdateServerSettings u = zodi::readUpdateServer(path());
        QCOMPARE(u.host, QStringLiteral("ftp.local"));
        QCOMPARE(u.user, QStringLiteral("fu"));
        QCOMPARE(u.password, QStringLiteral("fp"));
        QCOMPARE(u.remoteFolder, QStringLiteral("/upd"));
        QCOMPARE(u.publicKey, QStringLiteral("abcd"));
        UpdateSettings full = zodi::updateSettings(path());
        QVERIFY(full.automatic);
        QCOMPARE(full.ftpHost, QStringLiteral("ftp.local"));
        QCOMPARE(full.ftpPort, 21);
        QCOMPARE(full.ftpPassword, QStringLiteral("fp"));
        QCOMPARE(full.ftpFolder, QStringLiteral("/upd"));
        QCOMPARE(full.publicKeyBase64, QStringLiteral("abcd"));
        zodi::ZodiFile f(path());
        // A port after a colon is split off: ftp.local:2121 gives host ftp.local and port 2121,
        // where the bare host gave 21. updateSettings works from the path, so the change has to be
        // saved before it is seen.
        f.setValue(zodi::kAtualizado, zodi::kServidorAtualizacao, QStringLiteral("ftp.local:2121"));
        QVERIFY(f.save());
        full = zodi::updateSettings(path());
        QCOMPARE(full.ftpHost, QStringLiteral("ftp.local"));
        QCOMPARE(full.ftpPort, 2121);
    }

    void exportFolder()
    {
        test::ScriptedPrompt prompt;
        // Taken before a folder is set, as the reference for the way back. The export folder
        // outlives a test, so an earlier one that set it would upset this.
        const QString docs = sheet::exportFolder(); // nothing set yet
        // The section is in lower case and the value has blanks on both sides; the folder must
        // come out trimmed.
        writeAll(path(), "[Atualizado]\r\nAcessaFTP=sim\r\n[planilha]\r\npasta= /srv/planilhas \r\n");
        Session s;
        zodi::applyToSession(zodi::readLocalSettings(path()), s, path());
        QCOMPARE(sheet::exportFolder(), QStringLiteral("/srv/planilhas"));
        // A blank key (or none, after a change of company) goes back to the documents folder,
        // and the key is not written into a file that lacks it.
        writeAll(path(), "[Atualizado]\r\nAcessaFTP=sim\r\n");
        // Applying settings without the key must clear the folder set before, not leave it
        // standing.
        zodi::applyToSession(zodi::readLocalSettings(path()), s, path());
        QCOMPARE(sheet::exportFolder(), docs);
        QVERIFY(!readAll(path()).contains("Planilha"));
    }

    void migrationDate()
    {
        QCOMPARE(zodi::migrationDate(path()), QString());
        zodi::setMigrationDate(QStringLiteral("08/03/2023"), path());
        QCOMPARE(zodi::migrationDate(path()), QStringLiteral("08/03/2023"));
    }

    void skins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fallback");
        // This is the only name here that leaves the program unstyled; its blanks are ignored, it
        // reports no file, and it does not count as a fallback.
        QTest::newRow("none with blanks") << "  none " << false << "" << false;
        QTest::newRow("own skin") << "Cinza" << true << "Cinza.qss" << false;
        QTest::newRow("old .SKN name") << "Cinza.SKN" << true << "Cinza.qss" << false;
        // A name with no sheet in Skins falls back to MACOS.qss and says so in fallback; the empty
        // name and the path that leads out of the folder end the same way.
        QTest::newRow("missing skin") << "Roxo" << true << "MACOS.qss" << true;
        QTest::newRow("empty name") << "" << true << "MACOS.qss" << true;
        QTest::newRow("leaves the folder") << "../../etc/passwd" << true << "MACOS.qss" << true;
    }
    void skins()
    {
        QFETCH(QString, name);
        // A small installation made for this run, holding just the shipped MACOS.qss and a
        // Cinza.qss, so the result does not depend on which other skins are installed.
        QTemporaryDir inst;
        QDir(inst.path()).mkdir(QStringLiteral("Skins"));
        const QString shipped = QDir(qEnvironmentVariable("TAVELMOR_BIN_DIR")).filePath(QStringLiteral("Skins/MACOS.qss"));
        QVERIFY2(QFile::copy(shipped, inst.filePath(QStringLiteral("Skins/MACOS.qss"))), qPrintable(shipped));
        writeAll(inst.filePath(QStringLiteral("Skins/Cinza.qss")), "QWidget { color: gray; }");
        qputenv("TAVELMOR_INSTALL_DIR", inst.path().toLocal8Bit());
        const skins::Loaded l = skins::apply(name);
        // Unset before the checks, so a failed one cannot leave later code pointing at a folder
        // that is gone.
        qunsetenv("TAVELMOR_INSTALL_DIR");
        QTEST(l.styled, "styled");
        QTEST(l.fallback, "fallback");
        QFETCH(QString, file);
        QCOMPARE(QFileInfo(l.file).fileName(), file);
        // The sheet belongs to the application and not to the result, so this sees that apply()
        // acted and did not just report.
        QCOMPARE(qApp->styleSheet().isEmpty(), !l.styled);
    }
};

// The guiless form would not do: the skin check reads the style sheet of a QApplication.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
