// The program's start-up as main.cpp runs it, against a test database: the settings
// file beside the program, the real connection, data module, login window.
#include "platform/Paths.h"
#include "shell/login/Credential.h"
#include "shell/company/CompanyChoiceWindow.h"
#include "shell/login/LoginWindow.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/connection/Connection.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "shell/startup/KeepAlive.h"
#include "shell/startup/ProgramShell.h"
#include "platform/UncertainWrite.h"
#include "data/module/Dataset.h"
#include "data/module/DataModule3.h"
#include "shell/startup/SingleInstance.h"
#include "shell/update/Updater.h"
#include "platform/signing/Signature.h"
#include "platform/version/VersionInfo.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>

#include <csignal>

using namespace tav;
using namespace Qt::StringLiterals;

// Runs the real start-up sequence and the windows it opens, then checks what the user, the session
// and the database would show. Apart from secondInstance, a test writes the settings file and the
// RequerSenha parameter first, then builds a ScriptedPrompt, WindowRegistry, Session and
// ProgramShell and calls runStartup(). Login and company windows are modal, so timers set going
// before the blocking call fill them in. The tests share one database through m_db, and those that
// add or remove rows put them back for the tests that run later. Two tests reach the server
// through a proxy process that they stop and continue by signals, while m_db keeps its direct way
// to it.
class TestProgram : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

    // Must run before runStartup(), which reads the file. Passing a password other than the test
    // database's own is how a test gets a refused connection, or proves that these settings are
    // not the ones used.
    void writeSettings(const QString &password)
    {
        // Both files go before ZodiFile is created, so a skin, network folder or signature key
        // saved by an earlier test is not carried over. Removing Configura.cfg also keeps the
        // company list from coming up in tests that do not expect it.
        QFile::remove(zodi::defaultPath());
        QFile::remove(paths::dataFile(u"Configura.cfg"_s));
        zodi::ZodiFile f;
        const db::Params p = m_db->params();
        zodi::writeConnection(f, {p.database, p.host, QString::number(p.port), p.user, password});
        f.setValue(zodi::kAtualizado, zodi::kAcessaFTP, u"não"_s);
        QVERIFY(f.save());
    }
    // Writes through the test's own connection, so it works before the program has one. The
    // statement has no WHERE and changes every row of numeros.
    void setParam(const QString &column, const QString &value)
    {
        // The column name is fixed in the SQL text, and only the value is bound. The check stops a
        // caller from passing another column and silently changing RequerSenha instead.
        QVERIFY(column == u"RequerSenha"_s);
        db::Query q(m_db->db());
        QVERIFY(q.run(u"UPDATE numeros SET RequerSenha = :v"_s, {{u"v"_s, value}}));
    }
    // Types into the login window when it comes up, once per pair.
    void answerLogin(const QStringList &typed, QStringList *messagesSeen = nullptr)
    {
        // The counter lives on the heap because the lambda captures by value and outlives this
        // call. A local variable would be gone, or frozen as a copy, by the time the timer fires.
        auto *state = new int(0);
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [=] {
            auto *w = qobject_cast<LoginWindow *>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            // typed holds user and password in turn. With four entries, the ticks use 0 and 1,
            // then 2 and 3; at state 4 the test 5 >= 4 stops the timer. This is reached only while
            // a login window is visible, so a timer whose last pair was accepted stays idle until
            // the next login window and then retires without typing.
            if (*state + 1 >= typed.size()) {
                timer->stop();
                delete state;
                timer->deleteLater();
                return;
            }
            w->userEdit()->setText(typed[*state]);
            w->passwordEdit()->setText(typed[*state + 1]);
            *state += 2;
            // The counter has moved on before the click, because the click may open a message or
            // close the window. A tick arriving during that work then finds the next pair, not the
            // same one again.
            w->acessaButton()->click();
        });
        // Polling is needed because the login window runs inside the call being tested, which does
        // not return until the window closes. The timer fires from that window's own event loop.
        timer->start(20);
        Q_UNUSED(messagesSeen);
    }

private slots:
    // Runs once before the tests. The clerk's row is chosen so that level and single rights
    // disagree: level O with VerUtil S, VerAlerta N, and VerOperac left unset. Alfa Ltda is the
    // company the titles are compared with later.
    void initTestCase()
    {
        m_db = new test::TestDatabase;
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(u"INSERT INTO usuarios (Usuario, Tipo, VerUtil, VerAlerta, VerEntregas) "
                           "VALUES ('clerk', 'O', 'S', 'N', 'S')"_s));
        QVERIFY(credential::setPassword(m_db->db(), u"clerk"_s, u"certa"_s));
        QVERIFY(m_db->exec(u"INSERT INTO empresa (Empresa) VALUES ('Alfa Ltda')"_s));
    }
    void cleanupTestCase() { delete m_db; }

    void startsWithoutLogin()
    {
        writeSettings(m_db->params().password);
        setParam(u"RequerSenha"_s, u"N"_s);
        // The prompt comes before the shell so that messages raised during start-up are recorded
        // here and can be put into the failure text.
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        QElapsedTimer started;
        started.start();
        const startup::Result r = shell.runStartup();
        // The start-up on a reachable server, for the log.
        qInfo("start-up: %lld ms", started.elapsed());
        QVERIFY2(!r.ended, qPrintable(prompt.allMessages().join(u" | "_s)));
        MainWindow *w = shell.mainWindow();
        QCOMPARE(w->statusText(1), u"Usuário: Administrador"_s);
        QVERIFY(w->statusText(2).startsWith(u"Versão: "_s));
        QVERIFY(w->keepAliveTimer()->isActive());
        QCOMPARE(w->groupTitleLabel()->text(), QString()); // no Configura.cfg
        QCOMPARE(w->companyTitleLabel()->text(), u"Alfa Ltda"_s);
        QCOMPARE(m_db->count(u"empresa"_s, u"Empresa = 'Empresa Modelo'"_s), 0);
        QVERIFY(!w->isComponentVisible(u"Acessoatelaparaalteraraempresa1"_s));
        QVERIFY(w->isComponentEnabled(u"Utilitarios1"_s));
        QCOMPARE(s.BaseDados, m_db->name());
        // The keep-alive runs on a connection of its own, off the interface thread.
        QVERIFY(shell.keepAlive());
        // The count is taken on the main connection just before the tick. If the keep-alive used
        // that connection, the second reading would be higher than this one.
        const qint64 before = db::statementCount(shell.database());
        // Fires the timer's signal by hand so that the test need not wait for the interval. The
        // tick is finished on another thread, which is why the result is polled, and exactly 1 is
        // expected because no earlier tick has run.
        QMetaObject::invokeMethod(w->keepAliveTimer(), "timeout", Qt::DirectConnection);
        QTRY_COMPARE(shell.keepAlive()->ticksDone(), 1);
        QVERIFY(shell.keepAlive()->answering());
        QCOMPARE(db::statementCount(shell.database()), before);

        // A commit whose answer never came: after its message the shared rows are
        // read again, and show what another station wrote meanwhile.
        dm::Dataset *empresa = dm::DataModule3::current()->dataset(u"TblEmpresa"_s);
        QVERIFY(empresa && empresa->isOpen());
        QVERIFY(empresa->first());
        const QString name = empresa->value(u"Empresa"_s).toString();
        // This goes through the test's connection and so plays the part of the other station. The
        // open dataset still holds the old Cidade until it is read again.
        QVERIFY(m_db->exec(u"UPDATE empresa SET Cidade = 'Lida de novo' WHERE Empresa = '%1'"_s.arg(name)));
        error(u"Falhou: "_s + uncertainWriteText());
        // The recorded text is the uncertain-write message alone, without the "Falhou: " put in
        // front of it. That message is also what sets off the reading again, so the new Cidade is
        // waited for, not compared at once.
        QCOMPARE(prompt.messages.last().text, uncertainWriteText());
        QTRY_COMPARE(empresa->value(u"Cidade"_s).toString(), u"Lida de novo"_s);
    }

    void loginWindowAtStart()
    {
        writeSettings(m_db->params().password);
        setParam(u"RequerSenha"_s, u"S"_s);
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        // The first pair has the right password but a capital C, and is refused, so user names are
        // compared with case. It costs one attempt, hence the single message with 1/3; the second
        // pair is accepted.
        answerLogin({u"Clerk"_s, u"certa"_s, u"clerk"_s, u"certa"_s});
        const startup::Result r = shell.runStartup();
        QVERIFY(!r.ended);
        QCOMPARE(prompt.allMessages(), QStringList{u"Usuário/Senha não tem permissão\nTentativa: 1/3"_s});
        MainWindow *w = shell.mainWindow();
        QCOMPARE(w->statusText(1), u"Usuário: clerk"_s);
        // Level "O": "Utilitários" and "Empresa" off although VerUtil is "S".
        QVERIFY(!w->isComponentEnabled(u"Utilitarios1"_s));
        QVERIFY(!w->isComponentEnabled(u"DadosdaEmpresa1"_s));
        QVERIFY(!w->isComponentEnabled(u"Alerta1"_s));         // VerAlerta "N"
        QVERIFY(!w->isComponentEnabled(u"Operacoes1"_s));      // VerOperac null
        QVERIFY(w->isComponentEnabled(u"Sair2"_s));
    }

    // "Usuário do sistema" in the real main window: another user's login applies his
    // name and rights; used-up attempts end the program; the item is off while the
    // users window leaves no user.
    void userOfTheSystem()
    {
        writeSettings(m_db->params().password);
        setParam(u"RequerSenha"_s, u"N"_s);
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        // The users window stands in: it closes at once.
        registry.add(u"TForm38"_s, WindowMode::Modal, [](QWidget *p) {
            auto *d = new QDialog(p);
            // The zero delay lets the dialog be returned and shown first. It then closes on the
            // first pass of its own event loop, so the trigger that opened it returns without
            // anyone clicking.
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
        Session s;
        ProgramShell shell(registry, s);
        QVERIFY(!shell.runStartup().ended);
        MainWindow *w = shell.mainWindow();
        QCOMPARE(w->statusText(1), u"Usuário: Administrador"_s);
        QVERIFY(w->hasComponent(u"Usuriodosistema1"_s));
        QVERIFY(w->isComponentEnabled(u"Usuriodosistema1"_s));
        // The spy is attached after runStartup(), so it counts only what the menu item causes. A
        // change of user that succeeds must leave it at 0; used-up attempts must bring it to 1
        // with the argument true.
        QSignalSpy finished(&shell, &ProgramShell::startupFinished);
        answerLogin({u"clerk"_s, u"certa"_s});
        w->trigger(u"Usuriodosistema1"_s);
        QCOMPARE(w->statusText(1), u"Usuário: clerk"_s);
        QVERIFY(!w->isComponentEnabled(u"Utilitarios1"_s)); // level "O", as at start
        QCOMPARE(finished.count(), 0);

        // Used up: the program ends, as at start.
        s.setDefaultSession();
        w->aplicaDireitos();
        w->clearRestrictions();
        answerLogin({u"clerk"_s, u"x"_s, u"clerk"_s, u"y"_s, u"clerk"_s, u"z"_s});
        w->trigger(u"Usuriodosistema1"_s);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);

        // The users window closing with no user left switches the item off.
        QVERIFY(w->isComponentEnabled(u"Acessoutilizandologinesenha1"_s));
        // The rows are copied whole, stored password included, so that the clerk can log in again
        // after they are put back.
        QVERIFY(m_db->exec(u"CREATE TABLE usuarios_kept AS SELECT * FROM usuarios"_s));
        QVERIFY(m_db->exec(u"DELETE FROM usuarios"_s));
        w->trigger(u"Acessoutilizandologinesenha1"_s);
        // The state is read now but asserted only after the rows are restored. A failing QVERIFY
        // leaves the function at once and would leave usuarios empty for the tests that follow.
        const bool offWithoutUsers = !w->isComponentEnabled(u"Usuriodosistema1"_s);
        QVERIFY(m_db->exec(u"INSERT INTO usuarios SELECT * FROM usuarios_kept"_s));
        QVERIFY(m_db->exec(u"DROP TABLE usuarios_kept"_s));
        // Opening and closing the users window a second time makes the program look at the users
        // again, now that there is one, and the item must come back on.
        w->trigger(u"Acessoutilizandologinesenha1"_s);
        QVERIFY(offWithoutUsers);
        QVERIFY(w->isComponentEnabled(u"Usuriodosistema1"_s));
    }

    void threeWrongPasswordsEndTheProgram()
    {
        writeSettings(m_db->params().password);
        setParam(u"RequerSenha"_s, u"S"_s);
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        // Three different ways to fail: a wrong password, a trailing space after the name, and the
        // name in capitals. The last two carry the right password, so they show that the name is
        // neither trimmed nor compared without case.
        answerLogin({u"clerk"_s, u"x"_s, u"clerk "_s, u"certa"_s, u"CLERK"_s, u"certa"_s});
        const startup::Result r = shell.runStartup();
        QVERIFY(r.ended);
        // What the program said, when the start-up ended elsewhere.
        QVERIFY2(r.step == 13, qPrintable(u"step %1: "_s.arg(r.step) + prompt.allMessages().join(u" | "_s) + u" / "_s
                                          + prompt.lastDetail()));
        QCOMPARE(prompt.allMessages().last(), u"Tentativas esgotadas"_s);
        // The main window exists even though the start-up ended, but its keep-alive must not have
        // been started.
        QVERIFY(!shell.mainWindow()->keepAliveTimer()->isActive());
    }

    void refusedConnectionEndsWithoutShowingTheAccount()
    {
        // A password unlikely to occur in any ordinary text, so finding it in a message can only
        // mean that it was passed on from the settings.
        const QString wrong = u"senha-errada-123"_s;
        writeSettings(wrong);
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        const startup::Result r = shell.runStartup();
        QVERIFY(r.ended);
        QCOMPARE(r.step, 7);
        QVERIFY(!prompt.messages.isEmpty());
        for (const QString &m : prompt.allMessages())
            QVERIFY2(!m.contains(wrong), qPrintable(m));
        // The reason is given, without the password.
        QCOMPARE(prompt.lastMessage(), u"Base de dados não pode ser aberta!"_s);
        QVERIFY2(prompt.lastDetail().contains(u"Acesso negado"_s), qPrintable(prompt.lastDetail()));
        QVERIFY(!prompt.lastDetail().contains(wrong));
    }

    // The server stops answering in the middle of the session (a proxy in between is
    // stopped by its pid): the window keeps answering its events, the user is told
    // why, once, and the keep-alive finds the server again when it comes back.
    void stalledServerNeverFreezesTheWindow()
    {
        const db::Params p = m_db->params();
        QProcess proxy;
        proxy.start(QStringLiteral(TAV_STALL_PROXY), {p.host, QString::number(p.port)});
        // The proxy prints the port it listens on as its first line. Waiting for that line also
        // makes sure it is ready before the program tries to connect.
        QVERIFY(proxy.waitForReadyRead(10000));
        const int port = proxy.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        const qint64 pid = proxy.processId();
        // SIGKILL ends the proxy even while SIGSTOP holds it, which a milder signal would not do
        // until it is continued. The guard is declared before the shell, so the shell is destroyed
        // first and the proxy after it, on early returns too.
        auto stopProxy = qScopeGuard([&] {
            ::kill(pid_t(pid), SIGKILL);
            proxy.waitForFinished(5000);
        });
        {
            QFile::remove(zodi::defaultPath());
            QFile::remove(paths::dataFile(u"Configura.cfg"_s));
            zodi::ZodiFile f;
            // Same settings as writeSettings() makes, but with the proxy's address and port, so
            // that the program's connections pass through a process the test can stop.
            zodi::writeConnection(f, {p.database, u"127.0.0.1"_s, QString::number(port), p.user, p.password});
            f.setValue(zodi::kAtualizado, zodi::kAcessaFTP, u"não"_s);
            QVERIFY(f.save());
        }
        setParam(u"RequerSenha"_s, u"N"_s);
        // An old log could already hold the expected line, so it is removed and the text found
        // later must come from this run.
        QFile::remove(paths::dataFile(u"LogErro.txt"_s));
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        QElapsedTimer started;
        started.start();
        QVERIFY2(!shell.runStartup().ended, qPrintable(prompt.allMessages().join(u" | "_s)));
        qInfo("start-up through the proxy: %lld ms", started.elapsed());
        MainWindow *w = shell.mainWindow();
        // Shortens the interval so that ticks come within the test's time. One answered tick is
        // awaited before the proxy is stopped, so the later failure is a change from working to
        // not working.
        w->keepAliveTimer()->setInterval(200);
        QTRY_VERIFY(shell.keepAlive() && shell.keepAlive()->ticksDone() >= 1);
        QVERIFY(shell.keepAlive()->answering());
        QVERIFY(prompt.messages.isEmpty());

        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        QElapsedTimer gap;
        gap.start();
        qint64 longest = 0;
        QTimer beat;
        // restart() returns the time since the last beat, so longest keeps the widest gap between
        // two beats. With the window's thread free the gaps stay near 100 ms; a blocked thread
        // would hold the beats back and the gap would grow by the length of the block.
        connect(&beat, &QTimer::timeout, this, [&] { longest = qMax(longest, gap.restart()); });
        beat.start(100);
        QTRY_VERIFY_WITH_TIMEOUT(prompt.allMessages().contains(u"Base de dados não pode ser aberta!"_s), 30000);
        const qint64 toMessage = gap.elapsed();
        QTest::qWait(1000); // the ticks go on meanwhile
        // The limit leaves room for a slow machine, but a window waiting on the silent server for
        // many seconds would exceed it.
        QVERIFY2(longest < 5000, qPrintable(QString::number(longest)));
        qInfo("longest pause of the window's events: %lld ms", longest);
        Q_UNUSED(toMessage);
        QVERIFY(!shell.keepAlive()->answering());
        QVERIFY2(prompt.lastDetail().contains(u"não respondeu"_s), qPrintable(prompt.lastDetail()));
        QFile log(paths::dataFile(u"LogErro.txt"_s));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log is decoded as Latin-1. Read in another encoding, the accented letters of the
        // expected text would not match. The line also names the server, here the proxy's local
        // address.
        QVERIFY(QString::fromLatin1(log.readAll()).contains(u"Base de dados não pode ser aberta! O servidor 127.0.0.1:"_s));

        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(shell.keepAlive()->answering(), 30000);
        // Ticks went on failing for at least a second after the message, and then the server came
        // back. Still one message in all: neither the repeated failures nor the recovery adds
        // another.
        QCOMPARE(prompt.allMessages().count(u"Base de dados não pode ser aberta!"_s), 1);
        beat.stop();
    }

    // A statement of the main connection while the server does not answer fails
    // within the read limit (lowered here), the program says why once, what the open
    // transaction wrote is gone, and the main connection works again once the server
    // answers. The same holds for a grid filled through its paged model.
    void stalledReadFailsWithinTheLimit_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::newRow("statement in a recording") << false;
        QTest::newRow("grid model") << true;
    }
    void stalledReadFailsWithinTheLimit()
    {
        QFETCH(bool, grid);
        const db::Params p = m_db->params();
        QProcess proxy;
        proxy.start(QStringLiteral(TAV_STALL_PROXY), {p.host, QString::number(p.port)});
        QVERIFY(proxy.waitForReadyRead(10000));
        const int port = proxy.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        const qint64 pid = proxy.processId();
        auto stopProxy = qScopeGuard([&] {
            ::kill(pid_t(pid), SIGKILL);
            proxy.waitForFinished(5000);
            // The limit is not tied to this test's shell, so it is set back here; otherwise later
            // tests would run with the lowered one. Being in the guard, this happens after a
            // failed check as well.
            db::setReadLimitMs(25000);
        });
        {
            QFile::remove(zodi::defaultPath());
            QFile::remove(paths::dataFile(u"Configura.cfg"_s));
            zodi::ZodiFile f;
            zodi::writeConnection(f, {p.database, u"127.0.0.1"_s, QString::number(port), p.user, p.password});
            f.setValue(zodi::kAtualizado, zodi::kAcessaFTP, u"não"_s);
            QVERIFY(f.save());
        }
        setParam(u"RequerSenha"_s, u"N"_s);
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        QVERIFY2(!shell.runStartup().ended, qPrintable(prompt.allMessages().join(u" | "_s)));
        MainWindow *w = shell.mainWindow();
        w->keepAliveTimer()->setInterval(200);
        QTRY_VERIFY(shell.keepAlive() && shell.keepAlive()->ticksDone() >= 1);
        const int limitMs = 1500;
        // Lowered only after start-up, so that connecting and loading through the proxy still have
        // the ordinary limit.
        db::setReadLimitMs(limitMs);
        QSqlDatabase db = shell.database();
        db::Query id(db);
        QVERIFY(id.exec(u"SELECT CONNECTION_ID()"_s) && id.next());
        // The server's number for this session has to be asked for while it still answers. It is
        // used at the end to see that the server has dropped the session.
        const qint64 session = id.value(0).toLongLong();

        QElapsedTimer t;
        // Stays at -1 if neither branch gets as far as measuring, which then fails the lower bound
        // below instead of passing unnoticed.
        qint64 waited = -1;
        if (grid) {
            // The server stops answering while a window fills its list.
            QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
            // The clock starts after the proxy is stopped, so it measures only the wait for the
            // missing answer. setQuery() must return false and leave the model with no rows.
            t.start();
            deliveries::PagedQueryModel model(db);
            QVERIFY(!model.setQuery({u"SELECT Empresa FROM empresa ORDER BY Empresa"_s, {}}));
            waited = t.elapsed();
            QCOMPARE(model.rowCount(), 0);
        }
        // The server stops answering in the middle of a recording.
        QString error;
        // In the grid row the left side is already false, so no transaction is opened and recorded
        // stays false. In the other row the false result of the lambda has to make inTransaction()
        // report failure.
        const bool recorded = !grid && db::inTransaction(db, [&](QSqlError *e) {
            db::Query a(db);
            if (!a.run(u"INSERT INTO empresa (Empresa) VALUES ('Parada Ltda')"_s)) {
                *e = a.lastError();
                return false;
            }
            // The stop comes between the two statements: the INSERT has been answered and is
            // pending in the open transaction, and the SELECT is the one that gets no answer.
            if (::kill(pid_t(pid), SIGSTOP) != 0)
                return false;
            t.start();
            db::Query b(db);
            const bool ok = b.exec(u"SELECT COUNT(*) FROM empresa"_s);
            waited = t.elapsed();
            *e = b.lastError();
            return ok;
        }, &error);
        QVERIFY(!recorded);
        qInfo("stalled statement failed after %lld ms (limit %d ms)", waited, limitMs);
        // With a limit of 1500 ms the wait must be from 1300 up to, but not including, 3000 ms.
        // Less would mean the statement failed for another reason, more that the limit was not
        // kept or was waited out twice.
        QVERIFY2(waited >= limitMs - 200 && waited < limitMs + 1500, qPrintable(QString::number(waited)));
        // The next action fails at once while the server is away.
        t.restart();
        QVERIFY(!db::Query(db).exec(u"SELECT 1"_s));
        // Below the 1500 ms limit on purpose: the statement must be refused straight away, not
        // sent and waited for again.
        QVERIFY(t.elapsed() < 1000);
        QTRY_COMPARE(prompt.allMessages().count(u"Base de dados não pode ser aberta!"_s), 1);
        QVERIFY2(prompt.lastDetail().contains(u"não respondeu"_s), qPrintable(prompt.lastDetail()));

        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(shell.keepAlive()->answering(), 30000);
        // The keep-alive answering again is not enough, since it has its own connection. The main
        // one must also be marked usable before it is queried below.
        QTRY_VERIFY_WITH_TIMEOUT(!db::readEnded(connection::kMainConnection), 10000);
        // The server ended the stalled session without committing it.
        QTRY_COMPARE_WITH_TIMEOUT(m_db->scalar(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1"_s
                                                   .arg(session)).toInt(),
                                  0, 10000);
        // Succeeding at all shows that the main connection works again; the count of 0 shows that
        // the INSERT was not kept. In the grid row nothing was inserted, so there only the first
        // part tells something.
        db::Query q(shell.database());
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM empresa WHERE Empresa = 'Parada Ltda'"_s) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(prompt.allMessages().count(u"Base de dados não pode ser aberta!"_s), 1);
    }

    void companyListAndChangeOfCompany()
    {
        writeSettings(u"nao-usada"_s); // the list's block gives the account
        setParam(u"RequerSenha"_s, u"N"_s);
        const db::Params p = m_db->params();
        {
            // Written after writeSettings(), which deletes this file. A block is the title after
            // "#", then host, database, port, user and password, one per line. The braces close
            // the file, so its content is on disk before start-up reads it.
            QFile cfg(paths::dataFile(u"Configura.cfg"_s));
            QVERIFY(cfg.open(QIODevice::WriteOnly));
            cfg.write(u"#Filial Norte\n%1\n%2\n%3\n%4\n%5\n"_s
                          .arg(p.host, p.database, QString::number(p.port), p.user, p.password)
                          .toUtf8());
        }
        int shown = 0;
        QTimer answer;
        // The timer keeps running through the whole test, because the company window comes up
        // twice: at start and again on the change of company. shown counts the windows answered,
        // and choose(0) takes the only entry.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *w = qobject_cast<CompanyChoiceWindow *>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            ++shown;
            w->choose(0);
            w->acessaButton()->click();
        });
        answer.start(20);
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        QVERIFY2(!shell.runStartup().ended, qPrintable(prompt.allMessages().join(u" | "_s)));
        QCOMPARE(shown, 1);
        MainWindow *w = shell.mainWindow();
        QCOMPARE(w->groupTitleLabel()->text(), u"Filial Norte"_s);
        QVERIFY(w->isComponentVisible(u"Acessoatelaparaalteraraempresa1"_s));
        QVERIFY(w->isComponentEnabled(u"Acessoatelaparaalteraraempresa1"_s));
        // The change of company runs the whole sequence again.
        QSignalSpy finished(&shell, &ProgramShell::startupFinished);
        w->trigger(u"Acessoatelaparaalteraraempresa1"_s);
        // Compared directly after the trigger, so the second sequence has to be complete when
        // trigger() returns. The argument false means that the program goes on.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(shown, 2);
        QVERIFY(shell.database().isOpen());
        QVERIFY(w->keepAliveTimer()->isActive());
        QFile::remove(paths::dataFile(u"Configura.cfg"_s));
    }

    void sampleCompanyGivesWayToTheNextRow()
    {
        // EmpresaPrincipal names no row: the sample company is deleted and the row
        // after it becomes the company shown, with its own logo size.
        writeSettings(m_db->params().password);
        setParam(u"RequerSenha"_s, u"N"_s);
        QVERIFY(m_db->exec(u"UPDATE numeros SET EmpresaPrincipal = 'Nenhuma', MultiplasEmpresas = 'N'"_s));
        // The rows are now Alfa Ltda, Empresa Modelo and Zeta SA. Once the sample is deleted, the
        // title shows Zeta SA, the row that followed it, while NomeEmpresaPrincipal holds Alfa
        // Ltda. The logo sizes 40 and 50 come from Zeta's Comprimento and Largura, not from the
        // sample's 10 and 20.
        QVERIFY(m_db->exec(u"INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES "
                           "('Empresa Modelo', 10, 20), ('Zeta SA', 40, 50)"_s));
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        QVERIFY2(!shell.runStartup().ended, qPrintable(prompt.allMessages().join(u" | "_s)));
        QCOMPARE(m_db->count(u"empresa"_s, u"Empresa = 'Empresa Modelo'"_s), 0);
        QCOMPARE(s.NomeEmpresaPrincipal, u"Alfa Ltda"_s);
        QCOMPARE(shell.mainWindow()->companyTitleLabel()->text(), u"Zeta SA"_s);
        QCOMPARE(s.LogoAltura, 40);
        QCOMPARE(s.LogoLargura, 50);
        // The extra company and the changed parameter are taken back, since the tests share the
        // database and others expect Alfa Ltda in the title.
        QVERIFY(m_db->exec(u"DELETE FROM empresa WHERE Empresa = 'Zeta SA'"_s));
        QVERIFY(m_db->exec(u"UPDATE numeros SET EmpresaPrincipal = NULL"_s));
    }

    // The settings saved by the parameters window are read again and the network
    // folder checked: a newer program there is installed only when the user agrees,
    // and then the main window closes.
    void settingsSavedChecksTheNetworkFolder()
    {
        QTemporaryDir inst, net;
        const signing::KeyPair keys = signing::generateKeyPair();
        const QString folderProg = net.filePath(u"dezaduroruv"_s);
        {
            QFile f(folderProg);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(version::makeBlock({{u"FileVersion"_s, u"9.9.9.9"_s}}));
        }
        QVERIFY(signing::signFile(folderProg, keys.secretKey));
        writeSettings(m_db->params().password);
        setParam(u"RequerSenha"_s, u"N"_s);
        // Points the installation at an empty temporary folder, so the update puts its copy there
        // and the check for the installed file starts from nothing.
        qputenv("TAVELMOR_INSTALL_DIR", inst.path().toLocal8Bit());
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        const bool ended = shell.runStartup().ended;
        QVERIFY2(!ended, qPrintable(prompt.allMessages().join(u" | "_s)));
        int closed = 0;
        // Replaces the closing of the program by a counter; really quitting would end the test
        // run.
        shell.mainWindow()->setQuit([&closed] { ++closed; });
        {
            // Stands for what the parameters window saves. The folder and the public key are set
            // only now, so the first question can come only from settingsSaved(), not from
            // start-up.
            zodi::ZodiFile f;
            f.setValue(zodi::kAtualizado, zodi::kCaminho, net.path());
            f.setValue(zodi::kAtualizado, zodi::kChaveAssinaturaAtualizacao,
                       QString::fromLatin1(keys.publicKey.toBase64()));
            QVERIFY(f.save());
        }
        const QString installed = inst.filePath(u"dezaduroruv"_s);
        // The same update is offered twice. After No there must be no installed file and no
        // closing; after Yes the file is there with its version and the window has closed once.
        // The second question shows that a refusal is not remembered.
        prompt.answers = {Prompt::No};
        update::settingsSaved();
        QCOMPARE(prompt.questions.size(), 1);
        QVERIFY(!QFile::exists(installed));
        QCOMPARE(closed, 0);

        prompt.answers = {Prompt::Yes};
        update::settingsSaved();
        qunsetenv("TAVELMOR_INSTALL_DIR");
        QCOMPARE(prompt.questions.size(), 2);
        QCOMPARE(version::LeVersaoArquivo(installed, u"FileVersion"_s), u"9.9.9.9"_s);
        QCOMPARE(closed, 1);
        // Rewrites the settings from scratch, so the temporary folder and the key do not stay in
        // the file for the next start-up.
        writeSettings(m_db->params().password);
    }

    void settingsSkinIsApplied()
    {
        QTemporaryDir inst;
        QVERIFY(QDir(inst.path()).mkdir(u"Skins"_s));
        {
            QFile f(inst.filePath(u"Skins/Cinza.qss"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("QWidget { color: gray; }");
        }
        writeSettings(m_db->params().password);
        {
            // Adds the skin to the file written just before. The connection values stay in it,
            // since the start-up below still connects with them.
            zodi::ZodiFile f;
            f.setValue(zodi::kSkin, zodi::kSkin, u"Cinza"_s);
            QVERIFY(f.save());
        }
        setParam(u"RequerSenha"_s, u"N"_s);
        qputenv("TAVELMOR_INSTALL_DIR", inst.path().toLocal8Bit());
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        Session s;
        ProgramShell shell(registry, s);
        const bool ended = shell.runStartup().ended;
        qunsetenv("TAVELMOR_INSTALL_DIR");
        // The style sheet belongs to the whole application, so it is copied and cleared before any
        // check can leave the function. Otherwise a failure here would leave the grey sheet on the
        // windows of later tests.
        const QString sheet = qApp->styleSheet();
        qApp->setStyleSheet(QString());
        QVERIFY2(!ended, qPrintable(prompt.allMessages().join(u" | "_s)));
        QCOMPARE(s.NomeSkin, u"Cinza"_s);
        QCOMPARE(sheet, u"QWidget { color: gray; }"_s);
    }

    void secondInstance()
    {
        // The process number keeps the name apart from a running program and from another test run
        // at the same time, either of which would be found as a first instance.
        const QString name = u"tavelmor-test-%1"_s.arg(QCoreApplication::applicationPid());
        SingleInstance first(name);
        QVERIFY(!first.otherInstanceFound());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        {
            SingleInstance second(name);
            QVERIFY(second.otherInstanceFound());
            QVERIFY(raised.isEmpty()); // a second instance starts normally
            // Finding the first instance does not disturb it; only this call does. The request
            // arrives through the event loop, so it is waited for, and it must get through even
            // though the second instance is already destroyed by then.
            QVERIFY(second.notifyFirst());
        }
        QTRY_COMPARE(raised.count(), 1);
    }
};

// Supplies main() with a QApplication, which the windows need, and runs the test slots in the
// order they are declared. The moc file is included below because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TestProgram)
#include "tst_program.moc"
