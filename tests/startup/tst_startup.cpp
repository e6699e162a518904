// The start-up sequence against a test database: which steps run, in which order,
// what ends the program, and what the main window shows afterwards.
#include "shell/connection/Connection.h"
#include "shell/login/Credential.h"
#include "shell/login/Login.h"
#include "shell/session/Session.h"
#include "shell/startup/Startup.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {

// Records what the start-up tells the window, so a test can compare the end state. Several fields
// begin at the opposite of the result a plain start expects (companyChangeVisible is true,
// pranvestaVisible false), so a call that never comes shows up as a failure.
class FakeView final : public startup::View {
public:
    // The index is not checked in setStatus, so panel numbers must stay within 0 to 5. The tests
    // read panel 1 (user) and panel 2 (version).
    QString status[6];
    bool companyChangeVisible = true;
    bool pranvestaVisible = false;
    // The question mark tells "never set" apart from "set to empty": plainStart expects groupTitle
    // to be empty, which only a real call can produce.
    QString groupTitle = u"?"_s, companyTitle = u"?"_s, logosOf = u"?"_s;
    // A count rather than a flag, because loginAgain has to see exactly one more application of
    // the rights after the first start.
    int rightsApplied = 0;
    // Goes from false to true and never back, so a test that needs false must begin with a fresh
    // view.
    bool restricted = false;
    bool keepAliveStarted = false;
    void setStatus(int p, const QString &t) override { status[p] = t; }
    void setCompanyChangeVisible(bool v) override { companyChangeVisible = v; }
    void setPranvestaVisible(bool v) override { pranvestaVisible = v; }
    void setGroupTitle(const QString &t) override { groupTitle = t; }
    void setCompanyTitle(const QString &t) override { companyTitle = t; }
    void showLogos(const QString &e) override { logosOf = e; }
    void aplicaDireitos() override { ++rightsApplied; }
    void restrictNonAdministrator() override { restricted = true; }
    void startKeepAlive() override { keepAliveStarted = true; }
};

} // namespace

// All tests share one database, opened in initTestCase. init puts the parameters and the release
// tables back before every test and every data row; other tables, such as empresa and usuarios,
// are left as the previous test left them.
class TestStartup : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

    // Writes one start-up parameter into numeros. The UPDATE has no WHERE, so it changes every row
    // there. The value reaches a Session only when the carregaParametros step runs afterwards.
    void setParam(const QString &column, const QString &value)
    {
        // A column name cannot be bound as a query value, so it is pasted into the statement; this
        // list limits what can be pasted. A test that needs another parameter must add its column
        // here, and usually in resetParams too.
        static const QStringList allowed = {u"RequerSenha"_s, u"VerLiberados"_s, u"AlertaInicio"_s,
                                            u"MultiplasEmpresas"_s, u"EmpresaPrincipal"_s, u"EmpresaGrupo"_s,
                                            u"LembreteMinimo"_s, u"RolaAlerta"_s, u"AlertaMSN"_s};
        QVERIFY(allowed.contains(column));
        db::Query q(m_db->db());
        QVERIFY2(q.run(u"UPDATE numeros SET %1 = :v"_s.arg(column), {{u"v"_s, value}}),
                 qPrintable(q.lastError().text()));
    }
    // The flags go to "N", which keeps the optional steps out of the trace, and the two company
    // names are cleared. A test then switches on just the parameter it is about.
    void resetParams()
    {
        for (const QString &c : {u"RequerSenha"_s, u"VerLiberados"_s, u"AlertaInicio"_s, u"MultiplasEmpresas"_s,
                                 u"LembreteMinimo"_s, u"RolaAlerta"_s, u"AlertaMSN"_s})
            setParam(c, u"N"_s);
        setParam(u"EmpresaPrincipal"_s, QString());
        setParam(u"EmpresaGrupo"_s, QString());
    }

    // The steps as the program gives them, recording each one that runs.
    startup::Steps steps(Session &s, QStringList &trace)
    {
        // The callbacks hold references to s and trace, so both must outlive the returned Steps.
        // Tests usually take the result into a local and replace single callbacks before the run.
        startup::Steps st;
        QSqlDatabase db = m_db->db();
        st.closeQueries = [&] { trace << u"FechaConsultas"_s; };
        st.readSettings = [&] { trace << u"settings"_s; return true; };
        // With no company list, chooseCompany is not called, so "company" is absent from the
        // default trace. This callback leaves no trace of its own.
        st.companyListExists = [&] { return false; };
        st.chooseCompany = [&] { trace << u"company"_s; return true; };
        st.runMigrations = [&] { trace << u"migrations"_s; };
        st.connect = [&] { trace << u"connect"_s; return startup::ConnectOutcome::Ok; };
        st.database = [db] { return db; };
        // The one default step that does real work: it reads the parameters from the test database
        // into s. Without it, nothing written by setParam would influence the run.
        st.carregaParametros = [&, db] {
            trace << u"parametros"_s;
            connection::carregaParametros(db, s, connection::currentCompany(db));
        };
        // False means no update was installed and the start-up goes on; true ends it at step 11,
        // as endingSteps checks.
        st.automaticUpdate = [&] { trace << u"update"_s; return false; };
        // Reports success without touching the session, so tests that care who logged in put their
        // own callback here. It is reached only when RequerSenha is "S".
        st.login = [&] { trace << u"login"_s; return startup::LoginOutcome::LoggedIn; };
        st.zeraQuantidades = [&] { trace << u"zera"_s; };
        st.minimumStock = [&] { trace << u"TForm89"_s; };
        // The return value is the number of alerts found; 0 keeps showAlerts from running.
        st.buildAlerts = [&] { trace << u"GeraAlertas"_s; return 0; };
        st.showAlerts = [&] { trace << u"TForm93"_s; };
        st.verificaVencimentos = [&] { trace << u"vencimentos"_s; };
        // Always present, so whether the item is visible depends on the user alone: shown for the
        // administrator, hidden for the clerk.
        st.pranvestaExists = [] { return true; };
        st.showReleases = [&] { trace << u"TForm130"_s; };
        st.version = u"1.0.0.0"_s;
        return st;
    }

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase;
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // The clerk is the only account the login tests use. The row goes in with an empty Senha
        // and setPassword then fills it, so the stored form is the one the login code checks
        // against.
        QVERIFY(m_db->exec(u"INSERT INTO usuarios (Usuario, Senha, Tipo, VerAlerta) VALUES "
                           "('clerk', '', 'O', 'S')"_s));
        credential::setPassword(m_db->db(), u"clerk"_s, u"certa"_s);
    }
    void cleanupTestCase() { delete m_db; }
    // Runs before each test function and also before each data row, so one row's changes to
    // parameters or releases cannot reach the next.
    void init()
    {
        resetParams();
        m_db->exec(u"DELETE FROM dideduzov"_s);
        // The releases test drops aglibera to make a count fail. aglibera_saved keeps a copy of
        // its structure, without rows, from which the next line rebuilds the table. The copy must
        // therefore be made before the first drop, which is why it comes first.
        m_db->exec(u"CREATE TABLE IF NOT EXISTS aglibera_saved LIKE aglibera"_s);
        m_db->exec(u"CREATE TABLE IF NOT EXISTS aglibera LIKE aglibera_saved"_s);
        m_db->exec(u"DELETE FROM aglibera"_s);
    }

    void plainStart()
    {
        Session s;
        s.TipoUsuario = u"O"_s; // whatever was left before: the default session replaces it
        FakeView v;
        QStringList trace;
        const auto r = startup::run(s, v, steps(s, trace));
        QVERIFY(!r.ended);
        // Compares the whole trace, so it also proves what did not run: no company choice, no
        // login, no alerts and no closing of queries.
        QCOMPARE(trace, QStringList({u"settings"_s, u"migrations"_s, u"connect"_s, u"parametros"_s,
                                     u"update"_s, u"zera"_s}));
        QCOMPARE(v.status[1], u"Usuário: Administrador"_s);
        QCOMPARE(v.status[2], u"Versão: 1.0.0.0 de 03/02/2023"_s);
        QVERIFY(!v.companyChangeVisible);
        QCOMPARE(v.groupTitle, QString()); // no list file
        QCOMPARE(s.EmpresaEscolhida, 0);
        QVERIFY(v.pranvestaVisible);       // administrator and the program is there
        QVERIFY(!v.restricted);
        QVERIFY(v.keepAliveStarted);
        QVERIFY(v.rightsApplied >= 1);
        QCOMPARE(s.UsuarioAtual, u"Administrador"_s);
        // The default administrator does not simply hold "S" for every right: these two are "N",
        // while VerUtil is "S".
        QCOMPARE(s.direitos.value(u"UtilizaTravamento"_s), u"N"_s);
        QCOMPARE(s.direitos.value(u"TravaExtra"_s), u"N"_s);
        QCOMPARE(s.direitos.value(u"VerUtil"_s), u"S"_s);
    }

    void companyListAndItsEnd()
    {
        Session s;
        FakeView v;
        QStringList trace;
        auto st = steps(s, trace);
        st.companyListExists = [] { return true; };
        // The choice is handed over through the session: EmpresaAcesso becomes the group title
        // that is checked below.
        st.chooseCompany = [&] {
            trace << u"company"_s;
            s.EmpresaAcesso = u"Filial Norte"_s;
            s.EmpresaEscolhida = 1;
            return true;
        };
        QVERIFY(!startup::run(s, v, st).ended);
        // Only the opening steps matter here: the queries must be closed before the company
        // window, and the migrations wait until a company is chosen.
        QCOMPARE(trace.mid(0, 4), QStringList({u"settings"_s, u"FechaConsultas"_s, u"company"_s, u"migrations"_s}));
        QCOMPARE(v.groupTitle, u"Filial Norte"_s);
        QVERIFY(v.companyChangeVisible);

        // "Encerra" in the company window ends the start-up there.
        trace.clear();
        st.chooseCompany = [&] { trace << u"company"_s; return false; };
        const auto r = startup::run(s, v, st);
        QVERIFY(r.ended);
        QCOMPARE(r.step, 4);
        QCOMPARE(trace, QStringList({u"settings"_s, u"FechaConsultas"_s, u"company"_s}));
    }

    // The step number does two jobs: it selects which callback endingSteps replaces, and it is the
    // value expected in the result. The trace ends with the step that stopped the program.
    void endingSteps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("trace");
        QTest::newRow("newer program in the network folder") << 3 << QStringList{u"settings"_s};
        QTest::newRow("connection failed")
            << 7 << QStringList{u"settings"_s, u"migrations"_s, u"connect"_s};
        QTest::newRow("restarted after the update")
            << 11 << QStringList{u"settings"_s, u"migrations"_s, u"connect"_s, u"parametros"_s, u"update"_s};
    }
    void endingSteps()
    {
        QFETCH(int, step);
        QFETCH(QStringList, trace);
        Session s;
        FakeView v;
        QStringList seen;
        auto st = steps(s, seen);
        if (step == 3)
            st.readSettings = [&] { seen << u"settings"_s; return false; };
        if (step == 7)
            st.connect = [&] { seen << u"connect"_s; return startup::ConnectOutcome::Failed; };
        if (step == 11)
            st.automaticUpdate = [&] { seen << u"update"_s; return true; };
        const auto r = startup::run(s, v, st);
        QVERIFY(r.ended);
        QCOMPARE(r.step, step);
        // An exact match shows that nothing ran after the ending step; with step 7, for instance,
        // "parametros" must not appear after "connect".
        QCOMPARE(seen, trace);
        QVERIFY(!v.keepAliveStarted);
    }

    void loginRequired_data()
    {
        QTest::addColumn<QString>("requerSenha");
        // A flat list read two at a time: items 0 and 1 are the first attempt, 2 and 3 the second.
        QTest::addColumn<QStringList>("typed"); // user, password pairs
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("panel1");
        QTest::newRow("not required") << "N" << QStringList{} << false << "Usuário: Administrador";
        QTest::newRow("lower-case s is not S") << "s" << QStringList{} << false << "Usuário: Administrador";
        QTest::newRow("right at once") << "S" << QStringList{"clerk", "certa"} << false << "Usuário: clerk";
        // "Clerk" fails on case and "clerk " on the trailing space, so names are matched exactly;
        // the third pair is still accepted, as two failures do not use up the attempts.
        QTest::newRow("right at the third")
            << "S" << QStringList{"Clerk", "certa", "clerk ", "certa", "clerk", "certa"} << false << "Usuário: clerk";
        // Two wrong passwords, then a wrong name with the right password: each counts as a
        // failure. The panel keeps the administrator, since no attempt was accepted.
        QTest::newRow("three wrong")
            << "S" << QStringList{"clerk", "Certa", "clerk", "certa ", "CLERK", "certa"} << true
            << "Usuário: Administrador";
    }
    void loginRequired()
    {
        QFETCH(QString, requerSenha);
        QFETCH(QStringList, typed);
        QFETCH(bool, ended);
        QFETCH(QString, panel1);
        setParam(u"RequerSenha"_s, requerSenha);
        test::ScriptedPrompt prompt;
        Session s;
        FakeView v;
        QStringList trace;
        auto st = steps(s, trace);
        QStringList shown;
        // Uses the real attempt counter and credential check, with the typed pairs in place of a
        // login window. The counter lives inside the callback, so every call of the step starts
        // with the full number of attempts.
        st.login = [&] {
            trace << u"login"_s;
            login::LoginAttempts attempts;
            for (int i = 0; i + 1 < typed.size(); i += 2) {
                QString msg;
                const auto res = attempts.attempt(m_db->db(), typed[i], typed[i + 1], s, &msg);
                if (!msg.isEmpty())
                    shown << msg;
                if (res == login::LoginAttempts::Result::Accepted)
                    return startup::LoginOutcome::LoggedIn;
                if (res == login::LoginAttempts::Result::Exhausted)
                    return startup::LoginOutcome::Ended;
            }
            // Reached when the pairs run out before the counter decides; it counts as giving up.
            return startup::LoginOutcome::Ended;
        };
        const auto r = startup::run(s, v, st);
        QCOMPARE(r.ended, ended);
        // The login step runs for exactly "S"; the row with "s" must pass without it.
        QCOMPARE(trace.contains(u"login"_s), requerSenha == u"S"_s);
        QCOMPARE(v.status[1], panel1);
        if (ended) {
            QCOMPARE(r.step, 13);
            QCOMPARE(shown.last(), u"Tentativas esgotadas"_s);
            // One message per failed attempt, the last of them saying that the attempts are used
            // up.
            QCOMPARE(shown.size(), 3);
            QVERIFY(!trace.contains(u"zera"_s));
        }
        if (!ended && requerSenha == u"S"_s) {
            // A clerk of level "O": no Pranvesta, "Empresa" and "Utilitários" restricted.
            QVERIFY(!v.pranvestaVisible);
            QVERIFY(v.restricted);
            // Before the login the queries were closed.
            QCOMPARE(trace.at(trace.indexOf(u"login"_s) - 1), u"FechaConsultas"_s);
        }
    }

    // "Usuário do sistema": the login step again, whatever RequerSenha says; the new
    // user's rights and name apply, used-up attempts end the program.
    void loginAgain_data()
    {
        QTest::addColumn<QStringList>("typed"); // user, password pairs
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("panel1");
        QTest::addColumn<bool>("restricted");
        // The clerk is restricted after the change. In the other row the start-up's administrator
        // stays in the panel and unrestricted, because no attempt succeeded.
        QTest::newRow("another user") << QStringList{"clerk", "certa"} << false << "Usuário: clerk" << true;
        QTest::newRow("three wrong") << QStringList{"clerk", "x", "clerk", "y", "clerk", "z"} << true
                                     << "Usuário: Administrador" << false;
    }
    void loginAgain()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, ended);
        QFETCH(QString, panel1);
        QFETCH(bool, restricted);
        // Starts as administrator without a login, so whatever changes later comes from
        // loginAgain, and the login it performs cannot be due to the parameter.
        setParam(u"RequerSenha"_s, u"N"_s);
        test::ScriptedPrompt prompt;
        Session s;
        FakeView v;
        QStringList trace;
        auto st = steps(s, trace);
        QVERIFY(!startup::run(s, v, st).ended);
        QCOMPARE(v.status[1], u"Usuário: Administrador"_s);
        // The start-up applies rights itself, so the check further down compares against this
        // number instead of a fixed one.
        const int rightsBefore = v.rightsApplied;
        trace.clear();
        st.login = [&] {
            trace << u"login"_s;
            login::LoginAttempts attempts;
            for (int i = 0; i + 1 < typed.size(); i += 2) {
                QString msg;
                const auto res = attempts.attempt(m_db->db(), typed[i], typed[i + 1], s, &msg);
                if (res == login::LoginAttempts::Result::Accepted)
                    return startup::LoginOutcome::LoggedIn;
                if (res == login::LoginAttempts::Result::Exhausted)
                    return startup::LoginOutcome::Ended;
            }
            return startup::LoginOutcome::Ended;
        };
        const startup::Result r = startup::loginAgain(s, v, st);
        QCOMPARE(r.ended, ended);
        // value() gives an empty string when the trace is too short, so a missing step fails the
        // comparison instead of reading past the end.
        QCOMPARE(trace.value(0), u"FechaConsultas"_s); // the open queries closed first
        QCOMPARE(trace.value(1), u"login"_s);
        QCOMPARE(v.status[1], panel1);
        QCOMPARE(v.restricted, restricted);
        // A successful login applies the rights once more; a failed one must leave them as they
        // were.
        QCOMPARE(v.rightsApplied, rightsBefore + (ended ? 0 : 1));
        if (ended)
            QCOMPARE(r.step, 13);
    }
    // The item is off while the user table is empty.
    void usersExist()
    {
        QVERIFY(startup::usersExist(m_db->db()));
        QVERIFY(m_db->exec(u"CREATE TABLE usuarios_saved AS SELECT * FROM usuarios"_s));
        QVERIFY(m_db->exec(u"DELETE FROM usuarios"_s));
        // The answer is kept and checked only after the rows are back. QVERIFY leaves the function
        // on failure, so checking here could leave usuarios empty and take the clerk away from
        // other tests.
        const bool none = !startup::usersExist(m_db->db());
        QVERIFY(m_db->exec(u"INSERT INTO usuarios SELECT * FROM usuarios_saved"_s));
        QVERIFY(m_db->exec(u"DROP TABLE usuarios_saved"_s));
        QVERIFY(none);
    }

    void alerts_data()
    {
        QTest::addColumn<QString>("verAlerta");
        QTest::addColumn<QString>("alertaInicio");
        QTest::addColumn<QString>("rola");
        QTest::addColumn<int>("found");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no alert found") << "S" << "S" << "N" << 0 << QStringList{u"GeraAlertas"_s};
        QTest::newRow("alerts found") << "S" << "S" << "N" << 3 << QStringList{u"GeraAlertas"_s, u"TForm93"_s};
        // AlertaInicio is "N", so no alerts are built; the due dates are checked between two wait
        // calls, the second with an empty text to take the message away.
        QTest::newRow("rotation") << "S" << "N" << "S" << 0
                                  << QStringList{u"wait:Aguarde, verificando vencimentos..."_s, u"vencimentos"_s, u"wait:"_s};
        // Both parameters are "S" and three alerts would be found, so only the user's own right
        // can explain the empty trace.
        QTest::newRow("VerAlerta N skips both") << "N" << "S" << "S" << 3 << QStringList{};
    }
    void alerts()
    {
        QFETCH(QString, verAlerta);
        QFETCH(QString, alertaInicio);
        QFETCH(QString, rola);
        QFETCH(int, found);
        QFETCH(QStringList, expected);
        setParam(u"AlertaInicio"_s, alertaInicio);
        setParam(u"RolaAlerta"_s, rola);
        // VerAlerta is a right of the user, so the login step has to run for the row's value to
        // get into the session.
        setParam(u"RequerSenha"_s, u"S"_s);
        Session s;
        FakeView v;
        QStringList trace;
        auto st = steps(s, trace);
        st.login = [&] {
            // Applies a user built here, so neither a password nor the VerAlerta stored for the
            // clerk plays a part.
            login::applyLogin({u"clerk"_s, u"O"_s, {{u"VerAlerta"_s, verAlerta}}}, s);
            return startup::LoginOutcome::LoggedIn;
        };
        st.buildAlerts = [&] { trace << u"GeraAlertas"_s; return found; };
        st.wait = [&](const QString &t) { trace << u"wait:"_s + t; };
        QVERIFY(!startup::run(s, v, st).ended);
        // Alerts come after "zera", so the common beginning is cut off. Were "zera" missing,
        // indexOf would give -1 and the slice would start at 0, and the comparison would fail on
        // the early steps.
        const int from = trace.indexOf(u"zera"_s) + 1;
        QCOMPARE(trace.mid(from), expected);
    }

    void releases_data()
    {
        QTest::addColumn<int>("pendentes");  // dideduzov rows still open
        QTest::addColumn<int>("agendados");  // aglibera rows; -1: the count fails
        QTest::addColumn<bool>("shown");
        QTest::newRow("both zero") << 0 << 0 << false;
        QTest::newRow("open release") << 1 << 0 << true;
        QTest::newRow("scheduled release") << 0 << 2 << true;
        QTest::newRow("one count failing, other above 0") << 1 << -1 << true;
        QTest::newRow("one count failing, other zero") << 0 << -1 << false;
    }
    void releases()
    {
        QFETCH(int, pendentes);
        QFETCH(int, agendados);
        QFETCH(bool, shown);
        setParam(u"VerLiberados"_s, u"S"_s);
        // Codigo is padded to eight digits: i = 0 gives 00000001, i = 1 gives 00000002.
        for (int i = 0; i < pendentes; ++i)
            QVERIFY(m_db->exec(u"INSERT INTO dideduzov (Data, Matricula, Codigo) VALUES (CURDATE(), '00000001', '%1')"_s
                                   .arg(i + 1, 8, 10, QLatin1Char('0'))));
        // A release with DataDevolve filled in is no longer open. It is present in every row of
        // the data, so "both zero" also proves that it is not counted.
        m_db->exec(u"INSERT INTO dideduzov (Data, Matricula, Codigo, DataDevolve) VALUES (CURDATE(), '1', '2', CURDATE())"_s);
        if (agendados < 0) {
            // A missing table makes the second count fail; init creates it again before the next
            // row.
            QVERIFY(m_db->exec(u"DROP TABLE aglibera"_s));
        } else {
            for (int i = 0; i < agendados; ++i)
                QVERIFY(m_db->exec(u"INSERT INTO aglibera (data, Hora, matricula, Codigo) VALUES (CURDATE(), CURTIME(), '00000001', '%1')"_s
                                       .arg(i + 1, 8, 10, QLatin1Char('0'))));
        }
        Session s;
        FakeView v;
        QStringList trace;
        QVERIFY(!startup::run(s, v, steps(s, trace)).ended);
        QCOMPARE(trace.contains(u"TForm130"_s), shown);
        // The queries are closed whether or not the window follows. When shown, the trace ends
        // with FechaConsultas, TForm130, so the entry at size - 2 is checked; otherwise it is the
        // last one.
        QCOMPARE(trace.at(trace.size() - (shown ? 2 : 1)), u"FechaConsultas"_s);
        QVERIFY(v.keepAliveStarted);
    }

    void mainCompany()
    {
        QVERIFY(m_db->exec(u"DELETE FROM empresa"_s));
        // Each company has its own size, so the logo figures show which row was read: Beta SA must
        // give height 50 from Comprimento and width 120 from Largura.
        QVERIFY(m_db->exec(u"INSERT INTO empresa (Empresa, Comprimento, Largura) VALUES "
                           "('Alfa Ltda', 40, 90), ('Beta SA', 50, 120), ('Empresa Modelo', 1, 1), ('Zeta', 7, 8)"_s));
        struct Case {
            const char *name;
            QString principal, multiplas;
            QString nome;       // NomeEmpresaPrincipal
            int altura, largura; // the logo size afterwards (-1: untouched)
            QString current;    // the current company row
        };
        // When the name is not found, a single-company set-up falls back to Alfa Ltda, while with
        // several companies the configured name stays, here "Gama". In both cases the logo size is
        // left alone.
        const QList<Case> cases = {
            // The sample row goes; the row after it becomes current.
            {"named exactly", u"Beta SA"_s, u"N"_s, u"Beta SA"_s, 50, 120, u"Zeta"_s},
            {"other case is not the name", u"beta sa"_s, u"N"_s, u"Alfa Ltda"_s, -1, -1, u"Zeta"_s},
            {"no such company", u"Gama"_s, u"N"_s, u"Alfa Ltda"_s, -1, -1, u"Zeta"_s},
            {"no such company, several companies", u"Gama"_s, u"S"_s, u"Gama"_s, -1, -1, u"Zeta"_s},
        };
        for (const Case &c : cases) {
            // Each call of mainCompany removes the sample row, so it has to be put back before
            // every case.
            m_db->exec(u"INSERT IGNORE INTO empresa (Empresa, Comprimento, Largura) VALUES ('Empresa Modelo', 1, 1)"_s);
            Session s;
            // -1 is no size in the table, so finding it afterwards proves the fields were not
            // written.
            s.LogoAltura = -1;
            s.LogoLargura = -1;
            // Set straight in the session, because mainCompany is called here without the step
            // that loads the parameters.
            s.parametros.EmpresaPrincipal = c.principal;
            s.parametros.MultiplasEmpresas = c.multiplas;
            QCOMPARE(startup::mainCompany(m_db->db(), s), c.current);
            QCOMPARE(s.NomeEmpresaPrincipal, c.nome);
            QCOMPARE(s.LogoAltura, c.altura);
            QCOMPARE(s.LogoLargura, c.largura);
            QCOMPARE(m_db->count(u"empresa"_s, u"Empresa = 'Empresa Modelo'"_s), 0);
        }
        // The sample company last: the one before it becomes current.
        QVERIFY(m_db->exec(u"DELETE FROM empresa WHERE Empresa = 'Zeta'"_s));
        m_db->exec(u"INSERT INTO empresa (Empresa) VALUES ('Empresa Modelo')"_s);
        Session s;
        QCOMPARE(startup::mainCompany(m_db->db(), s), u"Beta SA"_s);
        QCOMPARE(s.NomeEmpresaPrincipal, u"Alfa Ltda"_s);
        // A new database: the sample is the only row, and no name is left behind.
        QVERIFY(m_db->exec(u"DELETE FROM empresa"_s));
        m_db->exec(u"INSERT INTO empresa (Empresa) VALUES ('Empresa Modelo')"_s);
        Session fresh;
        QCOMPARE(startup::mainCompany(m_db->db(), fresh), QString());
        QCOMPARE(fresh.NomeEmpresaPrincipal, QString());
    }

    void companyTitleAfterStart()
    {
        QVERIFY(m_db->exec(u"DELETE FROM empresa"_s));
        QVERIFY(m_db->exec(u"INSERT INTO empresa (Empresa) VALUES ('Alfa Ltda'), ('Empresa Modelo')"_s));
        Session s;
        FakeView v;
        QStringList trace;
        QVERIFY(!startup::run(s, v, steps(s, trace)).ended);
        QCOMPARE(v.companyTitle, u"Alfa Ltda"_s);
        QCOMPARE(v.logosOf, u"Alfa Ltda"_s);
        // Only Alfa Ltda is left, so the removal of the sample row also happens in a full start,
        // not just when mainCompany is called directly.
        QCOMPARE(m_db->count(u"empresa"_s), 1);
        // Runs the start-up again on the same session and view: the parameters are loaded anew,
        // and with several companies the title comes from EmpresaGrupo instead of the company
        // name.
        setParam(u"MultiplasEmpresas"_s, u"S"_s);
        setParam(u"EmpresaGrupo"_s, u"Grupo Alfa"_s);
        QVERIFY(!startup::run(s, v, steps(s, trace)).ended);
        QCOMPARE(v.companyTitle, u"Grupo Alfa"_s);
    }

    void minimumStockReminder()
    {
        setParam(u"LembreteMinimo"_s, u"S"_s);
        Session s;
        FakeView v;
        QStringList trace;
        QVERIFY(!startup::run(s, v, steps(s, trace)).ended);
        QVERIFY(trace.contains(u"TForm89"_s));
    }

    void keepAliveStatement()
    {
        // Counting statements shows that keepAlive sends exactly one, without depending on its
        // text.
        const qint64 before = db::statementCount(m_db->db());
        startup::keepAlive(m_db->db(), u"clerk"_s);
        QCOMPARE(db::statementCount(m_db->db()), before + 1);
        // A default-constructed QSqlDatabase is not a valid connection; the test passes if the
        // call simply returns.
        QSqlDatabase closed;
        startup::keepAlive(closed, u"x"_s); // errors are ignored
    }
};

// Supplies main() and runs the private slots as tests. The moc include below is needed because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
