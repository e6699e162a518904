// The server itself stopped and started again under a workstation: the action in hand
// while it is down fails with the program's message, and the next action of the same
// recorder, and of a window, works on the reopened connection. The test has its own
// server (its own folder and port): the shared test server stays up for the others.
#include "data/Db.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "deliveries/counter/CounterList.h"
#include "deliveries/counter/CounterWindow.h"
#include "deliveries/rules/DeliveryRules.h"
#include "platform/Clock.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::deliveries;

namespace {
QString sourceDir() { return qEnvironmentVariable("TAVELMOR_SOURCE_DIR"); }

bool runScript(const QString &script, const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{sourceDir() + script} + args);
    const bool ended = p.waitForFinished(110000);
    *output = QString::fromLocal8Bit(p.readAll());
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The user reads the program's sentence, not the client library's English.
bool programsMessage(const QString &text)
{
    static const char *english[] = {"Lost connection", "gone away", "Can't connect", "MariaDB", "MySQL", "server"};
    if (!text.contains(QLatin1String("parou de responder")))
        return false;
    for (const char *e : english)
        if (text.contains(QLatin1String(e), Qt::CaseInsensitive))
            return false;
    return true;
}
} // namespace

class TestServerRestart : public QObject {
    Q_OBJECT
    QString m_dir, m_sharedDir, m_port;
    bool m_down = false;
    std::unique_ptr<test::TestDatabase> tdb;
    std::unique_ptr<FixedClock> clock;

    QSqlDatabase db() const { return tdb->db(); }
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }

    bool stopServer()
    {
        QString out;
        const bool ok = runScript(QStringLiteral("/scripts/mariadb.sh"), {QStringLiteral("stop"), m_dir}, &out);
        m_down = true;
        if (!ok)
            qWarning("%s", qPrintable(out));
        return ok;
    }
    // On the same port: the workstation's connection knows no other.
    bool startServer()
    {
        QString out;
        const bool ok = runScript(QStringLiteral("/scripts/mariadb.sh"), {QStringLiteral("start"), m_dir, m_port}, &out);
        m_down = !ok;
        if (!ok)
            qWarning("%s", qPrintable(out));
        return ok;
    }
    static DeliveryEntry epi()
    {
        DeliveryEntry e;
        e.kind = &itemkind::epis();
        e.matricula = QStringLiteral("00000001");
        e.codigo = QStringLiteral("00000020");
        e.quantidade = 1;
        e.motivo = QStringLiteral("Troca");
        e.local = QStringLiteral("A1");
        e.usuario = QStringLiteral("clerk");
        e.data = QDate(2026, 3, 15);
        e.hora = QTime(9, 41);
        return e;
    }
    template <typename T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no child %s", name);
        return c;
    }
    static void confirmOne(CounterWindow &w)
    {
        child<QLineEdit>(w, "Edit3")->setText(QStringLiteral("00000001"));
        w.edit3Exit();
        child<QLineEdit>(w, "Edit2")->setText(QStringLiteral("00000020"));
        w.edit2Exit();
        w.sBitBtn5Click();
    }

private slots:
    void initTestCase()
    {
        m_sharedDir = qEnvironmentVariable("TAVELMOR_TEST_DBDIR");
        QVERIFY(!m_sharedDir.isEmpty());
        m_dir = m_sharedDir + QStringLiteral("-restart");
        QString out;
        QVERIFY2(runScript(QStringLiteral("/tests/support/db_fixture.sh"), {QStringLiteral("start"), m_dir}, &out),
                 qPrintable(out));
        QFile port(m_dir + QStringLiteral("/port"));
        QVERIFY(port.open(QIODevice::ReadOnly));
        m_port = QString::fromLatin1(port.readAll()).trimmed();
        QVERIFY(!m_port.isEmpty());
        // The test database helpers find the server through this folder.
        qputenv("TAVELMOR_TEST_DBDIR", m_dir.toLocal8Bit());
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 15), QTime(9, 41, 20)));
        Clock::install(clock.get());
        pickers::setRunner([](QDialog &) { return 0; });
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1')"));
        QVERIFY(tdb->exec("INSERT INTO motivos (Motivo) VALUES ('Troca')"));
        QVERIFY(tdb->exec("INSERT INTO usuarios (Usuario, Senha, Tipo) VALUES ('clerk', 'x', 'O')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor) VALUES ('00000001', 'Ana Lima', '', 'Obra 1')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Tipo_de_Uso, Unidade) VALUES "
                          "('00000020', 'Luva de raspa', 10, 'A1', 'Individual', 'PAR')"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 10)"));
        session() = Session();
        session().parametros.UtilizaBarras = QStringLiteral("N");
        session().UsuarioAtual = QStringLiteral("clerk");
    }
    void cleanupTestCase()
    {
        Clock::install(nullptr);
        pickers::setRunner({});
        if (m_down) // a failed case left it stopped
            startServer();
        tdb.reset();
        QString out;
        if (!runScript(QStringLiteral("/tests/support/db_fixture.sh"), {QStringLiteral("stop"), m_dir}, &out))
            qWarning("%s", qPrintable(out));
        qputenv("TAVELMOR_TEST_DBDIR", m_sharedDir.toLocal8Bit());
    }

    // A counter run confirms, the server goes down and comes back: the confirmation
    // made while it is down fails whole with the program's message, the next one
    // works, and the run holds its lock again on the new session (a dead run's rows
    // to nobody).
    void recorderAcrossRestart()
    {
        CounterList list(db(), QStringLiteral("WSR"), QStringLiteral("restart/1"));
        RecordResult r = list.confirma(epi(), false);
        QVERIFY2(r.ok(), qPrintable(r.message));

        QVERIFY(stopServer());
        r = list.confirma(epi(), false);
        QVERIFY(!r.ok());
        QCOMPARE(r.reason, RecordResult::Database);
        QVERIFY2(programsMessage(r.message), qPrintable(r.message));
        QVERIFY(startServer());

        r = list.confirma(epi(), false);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(list.linhas().size(), 2);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'"), 8.0);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 8.0);
        db::Query held(db());
        QVERIFY(held.run(QStringLiteral("SELECT IS_USED_LOCK(:n) = CONNECTION_ID()"),
                         {{QStringLiteral("n"), CounterList::lockName(QStringLiteral("restart/1"))}}));
        QVERIFY(held.next());
        QCOMPARE(held.value(0).toInt(), 1);
        QVERIFY(list.finaliza().ok);
    }

    // The counter window's confirmation (its recorder call) over the same restart: shown
    // as the program's message while the server is down, recorded after it is back.
    void windowAcrossRestart()
    {
        QVERIFY(tdb->truncate({"balcaoitens", "aenviarepi"}));
        const double before = num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'");
        CounterWindow w(db(), nullptr, QStringLiteral("WSW"));
        w.show();
        {
            test::ScriptedPrompt prompt;
            confirmOne(w);
            QCOMPARE(w.lista().linhas().size(), 1);
        }
        QVERIFY(stopServer());
        {
            // The employee stays identified from the first confirmation.
            test::ScriptedPrompt prompt;
            child<QLineEdit>(w, "Edit2")->setText(QStringLiteral("00000020"));
            w.sBitBtn5Click();
            QVERIFY(!prompt.messages.isEmpty());
            const test::ScriptedPrompt::Shown first = prompt.messages.first();
            QVERIFY2(programsMessage(first.text + QLatin1Char(' ') + first.detail),
                     qPrintable(prompt.allMessages().join(QLatin1Char('|'))));
        }
        QVERIFY(startServer());
        {
            test::ScriptedPrompt prompt;
            confirmOne(w);
            QCOMPARE(w.lista().linhas().size(), 2);
        }
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'"), before - 2);
        QCOMPARE(tdb->count("balcaoitens"), 2);
    }
};

QTEST_MAIN(TestServerRestart)
#include "test_serverrestart.moc"
