// Credentials, the three login attempts, the session a login leaves and the
// administrator confirmation, against the test database.
#include "shell/login/Credential.h"
#include "shell/login/Login.h"
#include "shell/login/LoginWindow.h"
#include "shell/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tav;

// Exercises password and signature checking, the counting of login attempts, the login window and
// the administrator prompt against one shared database. The users are seeded once in initTestCase,
// and the tests then run in the order they are declared. Some tests change rows: the one for old
// passwords rewrites the stored password of Antigo, and setPasswordStoresHash gives SemSenha a
// password. A new test that needs a user's original state must therefore run before these or add
// its own user. Sessions are local objects here, so a login in one test leaves nothing for the
// next.
class TestLogin : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

    // Builds the INSERT from the map's keys, so a right left out of the call keeps the table's
    // default. QVariantMap iterates in key order, which keeps names and placeholders aligned:
    // without rights the result is (Senha,Tipo,Usuario) VALUES (:Senha,:Tipo,:Usuario). Keys go
    // into the SQL text as they are and must be column names; only the values are bound.
    void addUser(const QString &name, const QString &senha, const QString &tipo,
                 const QVariantMap &rights = {})
    {
        QVariantMap cols{{QStringLiteral("Usuario"), name}, {QStringLiteral("Senha"), senha},
                         {QStringLiteral("Tipo"), tipo}};
        for (auto it = rights.begin(); it != rights.end(); ++it)
            cols.insert(it.key(), it.value());
        QStringList names, binds;
        for (auto it = cols.begin(); it != cols.end(); ++it) {
            names << it.key();
            binds << QLatin1Char(':') + it.key();
        }
        db::Query q(m_db->db());
        QVERIFY2(q.run(QStringLiteral("INSERT INTO usuarios (%1) VALUES (%2)")
                           .arg(names.join(QLatin1Char(',')), binds.join(QLatin1Char(','))),
                       cols),
                 qPrintable(q.lastError().text()));
    }
    // BINARY makes the name match byte for byte, so a name differing only in case can't return
    // another row. An empty result can mean no such user as well as an empty password.
    QString senhaOf(const QString &user)
    {
        db::Query q(m_db->db());
        q.run(QStringLiteral("SELECT Senha FROM usuarios WHERE BINARY Usuario = BINARY :u"),
              {{QStringLiteral("u"), user}});
        return q.next() ? q.value(0).toString() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(credential::init());
        m_db = new test::TestDatabase;
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        addUser(QStringLiteral("Maria"), credential::hashPassword(QStringLiteral("Segredo1")),
                QStringLiteral("A"), {{QStringLiteral("UtilizaTravamento"), QStringLiteral("S")},
                                      {QStringLiteral("VerUtil"), QStringLiteral("S")}});
        // The rights cover each case sessionAfterLogin looks at: a plain "N", a plain "S", a
        // lower-case "s", and VerCadast, which is not set at all.
        addUser(QStringLiteral("joao"), credential::hashPassword(QStringLiteral("abc")),
                QStringLiteral("O"), {{QStringLiteral("VerOperac"), QStringLiteral("N")},
                                      {QStringLiteral("VerEntregas"), QStringLiteral("S")},
                                      {QStringLiteral("HabFerr"), QStringLiteral("s")},
                                      {QStringLiteral("VerAlerta"), QStringLiteral("S")}});
        // Stored as plain text on purpose, to stand for a row written before passwords were
        // hashed.
        addUser(QStringLiteral("Antigo"), QStringLiteral("Velha 1"), QStringLiteral("O"));
        addUser(QStringLiteral("SemSenha"), QString(), QStringLiteral("A"));
    }
    void cleanupTestCase() { delete m_db; }

    void storedForms()
    {
        const QString h = credential::hashPassword(QStringLiteral("x y"));
        QVERIFY(h.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(h.size() <= 255);
        QVERIFY(!h.contains(QLatin1String("x y")));
        // Because of the salt, two hashes of one password differ. A check must go through
        // matches() and can't hash the input again and compare texts.
        QVERIFY(credential::hashPassword(QStringLiteral("x y")) != h); // salted
        const QString s = credential::hashSignature(QStringLiteral("1234"));
        QCOMPARE(credential::formOf(s), credential::Form::Signature);
        QVERIFY(credential::hashSignature(QStringLiteral("1234")) != s);
        QVERIFY(s.size() <= 255);
        QVERIFY(credential::matches(s, QStringLiteral("1234")));
        QVERIFY(!credential::matches(s, QStringLiteral("1234 ")));
        // An empty stored value matches nothing, not even empty input; otherwise a user without a
        // password could log in by leaving the field blank.
        QVERIFY(!credential::matches(QString(), QString()));
        QVERIFY(!credential::matches(QStringLiteral("$tavsig1$zz$zz"), QStringLiteral("zz")));
        bool legacy = false;
        // A plain stored value still matches, with regard to case, and the flag tells the caller
        // that the match was against unhashed text.
        QVERIFY(credential::matches(QStringLiteral("abc"), QStringLiteral("abc"), &legacy));
        QVERIFY(legacy);
        QVERIFY(!credential::matches(QStringLiteral("abc"), QStringLiteral("ABC")));
    }

    void verificaCredencial_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::newRow("right") << "Maria" << "Segredo1" << true;
        QTest::newRow("user other case") << "maria" << "Segredo1" << false;
        QTest::newRow("user upper") << "MARIA" << "Segredo1" << false;
        QTest::newRow("user trailing blank") << "Maria " << "Segredo1" << false;
        QTest::newRow("password other case") << "Maria" << "segredo1" << false;
        QTest::newRow("password trailing blank") << "Maria" << "Segredo1 " << false;
        QTest::newRow("wrong password") << "Maria" << "nada" << false;
        QTest::newRow("unknown user") << "Pedro" << "Segredo1" << false;
        // SemSenha still has its empty password at this point. After setPasswordStoresHash the row
        // would be refused merely as a wrong password.
        QTest::newRow("empty stored password") << "SemSenha" << "" << false;
        QTest::newRow("other user") << "joao" << "abc" << true;
    }
    void verificaCredencial()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        credential::UserRow row;
        QCOMPARE(credential::VerificaCredencial(m_db->db(), user, password, &row), ok);
        if (ok) {
            QCOMPARE(row.usuario, user);
            // The row leaves without its Senha column, so code that receives the user's rights
            // doesn't receive the stored hash with them.
            QVERIFY(!row.columns.contains(QStringLiteral("Senha")));
        }
    }

    void legacyPasswordIsHashedAtFirstLogin()
    {
        QCOMPARE(senhaOf(QStringLiteral("Antigo")), QStringLiteral("Velha 1"));
        QVERIFY(!credential::VerificaCredencial(m_db->db(), QStringLiteral("Antigo"), QStringLiteral("velha 1")));
        QVERIFY(!credential::VerificaCredencial(m_db->db(), QStringLiteral("Antigo"), QStringLiteral("Velha 1 ")));
        // Read before the first successful login, since that login replaces the text. Only a
        // correct password may trigger the change.
        QCOMPARE(senhaOf(QStringLiteral("Antigo")), QStringLiteral("Velha 1")); // refusals change nothing
        QVERIFY(credential::VerificaCredencial(m_db->db(), QStringLiteral("Antigo"), QStringLiteral("Velha 1")));
        const QString stored = senhaOf(QStringLiteral("Antigo"));
        QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored));
        QVERIFY(credential::VerificaCredencial(m_db->db(), QStringLiteral("Antigo"), QStringLiteral("Velha 1")));
        // Once hashed, the column's own text must not work as a password, which it would if the
        // value were still compared as plain text.
        QVERIFY(!credential::VerificaCredencial(m_db->db(), QStringLiteral("Antigo"), stored));
    }

    void setPasswordStoresHash()
    {
        QVERIFY(credential::setPassword(m_db->db(), QStringLiteral("SemSenha"), QStringLiteral("nova")));
        QVERIFY(credential::formOf(senhaOf(QStringLiteral("SemSenha"))) == credential::Form::Password);
        QVERIFY(credential::VerificaCredencial(m_db->db(), QStringLiteral("SemSenha"), QStringLiteral("nova")));
    }

    void sessionAfterLogin()
    {
        Session s;
        login::LoginAttempts a;
        QCOMPARE(a.attempt(m_db->db(), QStringLiteral("joao"), QStringLiteral("abc"), s),
                 login::LoginAttempts::Result::Accepted);
        QCOMPARE(s.UsuarioAtual, QStringLiteral("joao"));
        QCOMPARE(s.TipoUsuario, QStringLiteral("O"));
        QCOMPARE(s.direitos.value(QStringLiteral("VerOperac")), QStringLiteral("N"));
        QCOMPARE(s.direitos.value(QStringLiteral("VerEntregas")), QStringLiteral("S"));
        QCOMPARE(s.direitos.value(QStringLiteral("HabFerr")), QStringLiteral("N")); // "s" is not "S"
        QCOMPARE(s.direitos.value(QStringLiteral("VerCadast")), QStringLiteral("N")); // null
        // Level "A" never works under the registry lock.
        Session m;
        login::LoginAttempts b;
        QCOMPARE(b.attempt(m_db->db(), QStringLiteral("Maria"), QStringLiteral("Segredo1"), m),
                 login::LoginAttempts::Result::Accepted);
        // Maria's row holds "S" for this right, so the "N" comes from the login itself. VerUtil,
        // also "S" in the row, passes through unchanged.
        QCOMPARE(m.direitos.value(QStringLiteral("UtilizaTravamento")), QStringLiteral("N"));
        QCOMPARE(m.direitos.value(QStringLiteral("VerUtil")), QStringLiteral("S"));
    }

    void threeWrongAttempts()
    {
        Session s;
        // One object must serve all three tries, because it holds the count; a new one would start
        // again at 1/3.
        login::LoginAttempts a;
        QString msg;
        QCOMPARE(a.attempt(m_db->db(), QStringLiteral("Maria"), QStringLiteral("x"), s, &msg),
                 login::LoginAttempts::Result::Retry);
        QCOMPARE(msg, QStringLiteral("Usuário/Senha não tem permissão\nTentativa: 1/3"));
        // The password is right here and only the case of the name is wrong, yet it uses up an
        // attempt like any other refusal.
        QCOMPARE(a.attempt(m_db->db(), QStringLiteral("maria"), QStringLiteral("Segredo1"), s, &msg),
                 login::LoginAttempts::Result::Retry);
        QCOMPARE(msg, QStringLiteral("Usuário/Senha não tem permissão\nTentativa: 2/3"));
        QVERIFY(s.AcessoLiberado);
        QCOMPARE(a.attempt(m_db->db(), QStringLiteral("Maria "), QStringLiteral("Segredo1"), s, &msg),
                 login::LoginAttempts::Result::Exhausted);
        QCOMPARE(msg, QStringLiteral("Tentativas esgotadas"));
        QVERIFY(!s.AcessoLiberado);
        // A session starts with this name, so the name alone doesn't show that somebody logged in.
        // After the third refusal it is AcessoLiberado that tells the difference.
        QCOMPARE(s.UsuarioAtual, QStringLiteral("Administrador")); // untouched
    }

    void loginWindowFlow()
    {
        // It is not handed to the window but collects its messages all the same, so it has to be
        // alive before the first click.
        test::ScriptedPrompt prompt;
        Session s;
        LoginWindow w(m_db->db(), s);
        QCOMPARE(w.objectName(), QStringLiteral("TForm37"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Login de usuário"));
        w.show();
        QTest::keyClicks(w.userEdit(), QStringLiteral("Mari"));
        // The indicator follows each keystroke: "Mari" is no user, "Maria" is. isVisibleTo() asks
        // about the label relative to the window, so the answer doesn't depend on the window
        // really being on screen.
        QVERIFY(!w.knownUserIndicator()->isVisibleTo(&w));
        QTest::keyClicks(w.userEdit(), QStringLiteral("a"));
        QVERIFY(w.knownUserIndicator()->isVisibleTo(&w));
        // Enter in the name moves to the password.
        QTest::keyClick(w.userEdit(), Qt::Key_Return);
        // Where no window gets activated, as on some test platforms, Qt reports no focus widget at
        // all; that case is accepted too.
        QVERIFY(w.passwordEdit()->hasFocus() || QApplication::focusWidget() == w.passwordEdit()
                || !QApplication::focusWidget());
        for (int i = 0; i < 3; ++i) {
            w.userEdit()->setText(QStringLiteral("Maria"));
            w.passwordEdit()->setText(QStringLiteral("errada"));
            w.close(); // refused while the attempts go on
            QVERIFY(w.isVisible());
            QTest::mouseClick(w.acessaButton(), Qt::LeftButton);
            // After the first two refusals the window stays open with both fields cleared for a
            // new try. The third one closes it, so its fields are not looked at.
            if (i < 2) {
                QVERIFY(w.userEdit()->text().isEmpty());
                QVERIFY(w.passwordEdit()->text().isEmpty());
            }
        }
        QCOMPARE(prompt.allMessages(),
                 QStringList({login::refusedMessage(1), login::refusedMessage(2), QStringLiteral("Tentativas esgotadas")}));
        QCOMPARE(w.outcome(), LoginWindow::Outcome::Exhausted);
        QVERIFY(!w.isVisible());
        QVERIFY(!s.AcessoLiberado);

        // A new session is needed because the exhausted attempts left AcessoLiberado false in the
        // first one.
        Session s2;
        LoginWindow w2(m_db->db(), s2);
        w2.show();
        w2.userEdit()->setText(QStringLiteral("joao"));
        w2.passwordEdit()->setText(QStringLiteral("abc"));
        QTest::mouseClick(w2.acessaButton(), Qt::LeftButton);
        QCOMPARE(w2.outcome(), LoginWindow::Outcome::LoggedIn);
        QCOMPARE(w2.result(), int(QDialog::Accepted));
        QCOMPARE(s2.UsuarioAtual, QStringLiteral("joao"));

        LoginWindow w3(m_db->db(), s2);
        w3.show();
        // Unlike close() in the loop above, this button may end the window with no login and no
        // attempts used.
        QTest::mouseClick(w3.encerraButton(), Qt::LeftButton);
        QCOMPARE(w3.outcome(), LoginWindow::Outcome::Ended);
        QVERIFY(!w3.isVisible());
    }

    // The typed texts answer the prompts in order, name and then password. A list that runs out
    // stands for a cancel at that prompt, so {"Maria"} cancels at the password. The "level O" row
    // has correct credentials and is refused for its level alone.
    void administratorConfirmation_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("ok");
        QTest::newRow("administrator") << QStringList{"Maria", "Segredo1"} << true;
        QTest::newRow("level O") << QStringList{"joao", "abc"} << false;
        QTest::newRow("wrong password") << QStringList{"Maria", "segredo1"} << false;
        QTest::newRow("name other case") << QStringList{"MARIA", "Segredo1"} << false;
        QTest::newRow("cancel at name") << QStringList{} << false;
        QTest::newRow("cancel at password") << QStringList{"Maria"} << false;
    }
    void administratorConfirmation()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, ok);
        test::ScriptedPrompt prompt;
        prompt.texts = typed;
        QCOMPARE(login::DideduzovAdmin(m_db->db()), ok);
        QVERIFY(prompt.messages.isEmpty()); // refusals show nothing
    }

    void signatures()
    {
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM empregados")));
        db::Query q(m_db->db());
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO empregados (Matricula, Empresa, AssinaturaDigital) VALUES (:m, :e, :a)")));
        QVariantList ms, as;
        const int n = 2000;
        for (int i = 0; i < n; ++i) {
            // Matriculas are padded to eight digits, so i = 7 becomes "00000007". Signatures
            // repeat every 500 rows: "1007" belongs to i = 7, 507, 1007 and 1507, which is why n /
            // 500 = 4 matches are expected below.
            ms << QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            as << credential::hashSignature(QString::number(1000 + i % 500));
        }
        // Two extra rows, one with a plain signature and one with none. "7777" lies outside the
        // generated range of 1000 to 1499, so it can't match another employee.
        ms << QStringLiteral("90000001") << QStringLiteral("90000002");
        as << QStringLiteral("7777") << QString();
        q.bindValue(QStringLiteral(":m"), ms);
        q.bindValue(QStringLiteral(":a"), as);
        // execBatch() needs lists of equal length, so the company is repeated for all 2002 rows,
        // taken from ms after the extra rows are added.
        q.bindValue(QStringLiteral(":e"), QVariantList(ms.size(), QStringLiteral("Matriz")));
        QVERIFY2(q.execBatch(), qPrintable(q.lastError().text()));

        QElapsedTimer t;
        t.start();
        const QStringList found = credential::empregadosComAssinatura(m_db->db(), QStringLiteral("1007"));
        QCOMPARE(found.size(), n / 500);
        QCOMPARE(found.first(), QStringLiteral("00000007"));
        // The time is only reported. Signatures are salted, so the look-up has no single stored
        // text to search for, and its cost is worth watching as the table grows.
        qInfo("signature look-up over %d employees: %lld ms", n, t.elapsed());

        QVERIFY(credential::verificaAssinatura(m_db->db(), QStringLiteral("00000007"), QStringLiteral("1007")));
        // "1008" is a valid signature, but of other employees such as "00000008"; the check must
        // hold for the given matricula only.
        QVERIFY(!credential::verificaAssinatura(m_db->db(), QStringLiteral("00000007"), QStringLiteral("1008")));
        QVERIFY(!credential::verificaAssinatura(m_db->db(), QStringLiteral("90000002"), QString()));
        // A plain signature from before hashing is found once and hashed.
        QCOMPARE(credential::empregadosComAssinatura(m_db->db(), QStringLiteral("7777")),
                 QStringList{QStringLiteral("90000001")});
        // Reads the column directly, to show that the look-up itself wrote the hash back.
        const QString stored = m_db->scalar(QStringLiteral(
            "SELECT AssinaturaDigital FROM empregados WHERE Matricula = '90000001'")).toString();
        QCOMPARE(credential::formOf(stored), credential::Form::Signature);
        QVERIFY(credential::verificaAssinatura(m_db->db(), QStringLiteral("90000001"), QStringLiteral("7777")));
        QVERIFY(credential::setAssinatura(m_db->db(), QStringLiteral("90000002"), QStringLiteral("42")));
        QCOMPARE(credential::empregadosComAssinatura(m_db->db(), QStringLiteral("42")),
                 QStringList{QStringLiteral("90000002")});
    }
};

// The window tests need a QApplication, which this macro creates. The moc file is included because
// the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
