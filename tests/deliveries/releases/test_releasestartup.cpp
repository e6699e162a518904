// The release window at start-up, as main.cpp runs the program: shown when it is
// registered, the parameter asks for it and a release is open; otherwise not.
#include "deliveries/releases/windows/Registration.h"
#include "deliveries/releases/windows/ReleaseWindows.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/startup/ProgramShell.h"
#include "shell/windows/WindowRegistry.h"
#include "platform/Paths.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QtTest>

using namespace tav;
using namespace Qt::StringLiterals;

class TestReleaseStartup : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase;
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(u"INSERT INTO empresa (Empresa) VALUES ('Alfa Ltda')"_s));
        QVERIFY(m_db->exec(u"UPDATE numeros SET RequerSenha = 'N'"_s));
        QFile::remove(zodi::defaultPath());
        QFile::remove(paths::dataFile(u"Configura.cfg"_s));
        zodi::ZodiFile f;
        const db::Params p = m_db->params();
        zodi::writeConnection(f, {p.database, p.host, QString::number(p.port), p.user, p.password});
        f.setValue(zodi::kAtualizado, zodi::kAcessaFTP, u"não"_s);
        QVERIFY(f.save());
    }
    void cleanupTestCase() { delete m_db; }

    void startup_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("verLiberados");
        QTest::addColumn<bool>("open");   // an open release (else a request)
        QTest::addColumn<bool>("shown");
        QTest::newRow("registered, asked, open release") << true << "S" << true << true;
        QTest::newRow("registered, asked, a request only") << true << "S" << false << true;
        QTest::newRow("registered, not asked") << true << "N" << true << false;
        QTest::newRow("not registered") << false << "S" << true << false;
    }
    void startup()
    {
        QFETCH(bool, registered);
        QFETCH(QString, verLiberados);
        QFETCH(bool, open);
        QFETCH(bool, shown);
        QVERIFY(m_db->truncate({u"dideduzov"_s, u"aglibera"_s}));
        QVERIFY(m_db->exec(u"UPDATE numeros SET VerLiberados = '%1'"_s.arg(verLiberados)));
        if (open)
            QVERIFY(m_db->exec(u"INSERT INTO dideduzov (Numero, Data, Matricula, Codigo, Quantidade, Tipo) VALUES "
                               "(1, CURDATE(), '00000001', '00000020', 1, 'E')"_s));
        else
            QVERIFY(m_db->exec(u"INSERT INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo) VALUES "
                               "(CURDATE(), CURTIME(), '00000001', '00000020', 1, 'E')"_s));
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        if (registered)
            deliveries::registerReleaseWindows(registry, [] { return QSqlDatabase::database(u"main"_s, false); });
        int seen = 0, openRows = -1, requestRows = -1;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *w = qobject_cast<deliveries::ReleasesWindow *>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            ++seen;
            openRows = w->model(0)->rowCount();
            requestRows = w->model(1)->rowCount();
            w->close();
        });
        answer.start(20);
        Session s;
        ProgramShell shell(registry, s);
        QVERIFY2(!shell.runStartup().ended, qPrintable(prompt.allMessages().join(u" | "_s)));
        QCOMPARE(seen, shown ? 1 : 0);
        if (shown) {
            QCOMPARE(openRows, open ? 1 : 0);
            QCOMPARE(requestRows, open ? 0 : 1);
        }
    }
};

QTEST_MAIN(TestReleaseStartup)
#include "test_releasestartup.moc"
