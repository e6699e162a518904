// ConectaBase, the error log, the parameter row, the logos and the quantity repair;
// the read limit of the connection the windows wait on.
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "shell/connection/Connection.h"
#include "shell/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace tav;

// Checks the opening of the main database connection, and what depends on it, against a live
// fixture database. The fixture is created once and shared, so rows left by one test are there for
// the next, and a test that renames a table has to put the name back. sessionFor() turns the
// fixture's parameters into the Session conectaBase() takes, and the tests then look at the
// result, the collected message boxes and the log file. The later tests open connections of their
// own under other names to try the read limit, the reopening and the change of company. Read limit
// and read-ended handler are set without naming a connection, so those tests set them back.
class TestConnection : public QObject {
    Q_OBJECT
    test::TestDatabase *m_db = nullptr;
    // Holds the LogErro.txt that logPath() names, so a check that the file exists or is missing
    // depends on these tests alone. The directory goes away with the test object.
    QTemporaryDir m_dir;

    // The session keeps the port as text, hence the conversion; that is also what lets failures()
    // put a port in it that is no number.
    Session sessionFor(const db::Params &p) const
    {
        Session s;
        s.ServidorBanco = p.host;
        s.PortaBanco = QString::number(p.port);
        s.BaseDados = p.database;
        s.UsuarioBanco = p.user;
        s.SenhaBanco = p.password;
        return s;
    }
    QString logPath() const { return m_dir.filePath(QStringLiteral("LogErro.txt")); }
    // A file that cannot be opened gives "<missing>" and not an empty array, so comparing with
    // QByteArray() proves that the log exists and has zero bytes.
    QByteArray log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase()
    {
        m_db = new test::TestDatabase(QStringLiteral("fixture"));
        // When this fails, Qt Test runs none of the test functions, so they may use m_db without
        // checking it again.
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanupTestCase() { delete m_db; }
    // Qt Test calls this after each data row as well as after each plain test, so a log left by
    // one row cannot satisfy or spoil the checks of the next.
    void cleanup() { QFile::remove(logPath()); }

    // The number is padded with zeros to the width of the entry count: 9 entries start at "1", 10
    // at "01", 100 at "001". The rows sit where that width changes.
    void logNumbering_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("nine") << 9 << "1  Tabela :t1 não pode ser aberta" << "9  Tabela :t9 não pode ser aberta";
        QTest::newRow("ten") << 10 << "01  Tabela :t1 não pode ser aberta" << "10  Tabela :t10 não pode ser aberta";
        QTest::newRow("hundred") << 100 << "001  Tabela :t1 não pode ser aberta" << "100  Tabela :t100 não pode ser aberta";
    }
    void logNumbering()
    {
        QFETCH(int, entries);
        QStringList list;
        for (int i = 1; i <= entries; ++i)
            list << connection::failedTableText(QStringLiteral("t%1").arg(i));
        // Day, month, hour, minute and second all have one digit, so the header checked below also
        // proves the padding: 08/03/2023 07:05:09.
        const QDateTime at(QDate(2023, 3, 8), QTime(7, 5, 9));
        QVERIFY(connection::writeErrorLog(logPath(), list, at));
        const QByteArray bytes = log();
        QVERIFY(bytes.endsWith("\r\n"));
        // Decoding as Latin-1 turns the single byte of "ã" back into the letter. The last entry
        // ends in CRLF too, so the split yields one empty string at the end: 9 entries give 12
        // strings.
        const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), entries + 3); // header, dashes, entries, and what follows the last CRLF
        QCOMPARE(lines[0], QStringLiteral("LOG DE ERRO DE ABERTURA 08/03/2023 07:05:09"));
        QCOMPARE(lines[1], QString(85, QLatin1Char('-')));
        QTEST(lines[2], "first");
        // Entries begin at index 2, after header and dashes, so the last of 9 is at index 10.
        QTEST(lines[entries + 1], "last");
        QVERIFY(bytes.contains("n\xe3o pode")); // latin1, as the old log
    }

    // With no entries the file is still written, but with neither header nor dashes. Leaving the
    // old text would make a past failure look current, and deleting the file would make log()
    // return "<missing>".
    void emptyLogReplacesOld()
    {
        QFile f(logPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old contents");
        // Closing flushes the text to disk before writeErrorLog() opens the same path; otherwise
        // it could still sit in the buffer and be written afterwards.
        f.close();
        QVERIFY(connection::writeErrorLog(logPath(), {}, QDateTime::currentDateTime()));
        QCOMPARE(log(), QByteArray());
    }

    // A refusal of the server: the program's text in the box, the server's own text
    // as its detail (not twice) and as the last line of LogErro.txt.
    void refusalReport_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("detail");
        const QString tooLong = QStringLiteral("Data too long for column 'Nome' at row 1");
        QTest::newRow("program's wording") << QStringLiteral("O valor informado para o campo Nome é maior do que o campo comporta; nada foi gravado.")
                                           << tooLong << tooLong;
        const QString dup = QStringLiteral("Duplicate entry '00000001' for key 'PRIMARY'");
        // Text and server message are the same here, so the detail has to stay empty; in the row
        // above they differ and the detail carries the server's message.
        QTest::newRow("server's text shown as it stands") << dup << dup << QString();
    }
    void refusalReport()
    {
        QFETCH(QString, text);
        QFETCH(QString, server);
        QFETCH(QString, detail);
        // reportRefusal() is given no path, so its log is looked for in the data directory.
        // cleanup() removes only the file in m_dir, so this one is removed here before and after.
        const QString path = paths::dataFile(QStringLiteral("LogErro.txt"));
        QFile::remove(path);
        // Has to exist before the call, since it collects the message and the detail that are
        // compared below.
        test::ScriptedPrompt prompt;
        connection::reportRefusal(text, server);
        QCOMPARE(prompt.messages.size(), 1);
        QCOMPARE(prompt.lastMessage(), text);
        QCOMPARE(prompt.lastDetail(), detail);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray logged = f.readAll();
        // trimmed() takes off the line end, so that endsWith() can compare the end of the log with
        // the server's text itself.
        QVERIFY2(logged.trimmed().endsWith(server.toLatin1()), logged.constData());
        f.close();
        QFile::remove(path);
    }

    // A good opening shows both wait messages, raises no box and leaves no log file at all. That
    // differs from the empty database name in failures(), which leaves a log of zero bytes.
    void connects()
    {
        test::ScriptedPrompt prompt;
        connection::ConnectOptions o;
        o.logPath = logPath();
        QStringList waits;
        o.waitMessage = [&](const QString &t) { waits << t; };
        const connection::ConnectResult r = connection::conectaBase(sessionFor(m_db->params()), o);
        QVERIFY2(r.status == connection::ConnectResult::Ok, qPrintable(r.error + r.failedTables.join(';')));
        QVERIFY(r.conexaoOK);
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(waits.contains(QStringLiteral("Aguarde, abrindo base de dados...")));
        QVERIFY(waits.contains(QStringLiteral("Aguarde, abrindo tabelas...")));
        QVERIFY(!QFile::exists(logPath()));
        // The false keeps Qt from opening the connection on lookup; with the default, isOpen()
        // could report an opening made here and not the state conectaBase() left.
        QSqlDatabase db = QSqlDatabase::database(connection::kMainConnection, false);
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        // Asks the server for the values in force in this session, so the settings are proved to
        // have arrived there.
        QVERIFY(q.exec(QStringLiteral("SELECT @@SESSION.tx_isolation, @@autocommit")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("READ-COMMITTED"));
        QCOMPARE(q.value(1).toInt(), 1);
        // Qt counts the QSqlDatabase copies of a connection and warns that it is still in use if
        // it is removed while one is alive, so the local handle is emptied first.
        db = QSqlDatabase();
        db::disconnect(connection::kMainConnection);
    }

    // "what" selects the one change failures() makes. Error rows expect a reason in the box and a
    // dated line in the log; Failed rows expect the table list in the log instead.
    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("tableLog"); // LogErro.txt holds the table list
        QTest::addColumn<QString>("reason"); // the message's detail, also appended to LogErro.txt
        QTest::newRow("wrong password") << "password" << int(connection::ConnectResult::Error)
                                        << connection::cannotOpenMessage() << false << "Acesso negado ao usuário";
        QTest::newRow("database missing") << "database" << int(connection::ConnectResult::Error)
                                          << connection::cannotOpenMessage() << false
                                          << "A base de dados \"nao_existe_tavelmor\" não existe";
        // "33o6" holds the letter o and does not convert to a number. The 70000 of the next row
        // converts but lies above 65535, the highest TCP port. Both end as an invalid port.
        QTest::newRow("port not a number") << "port" << int(connection::ConnectResult::Error)
                                           << connection::cannotOpenMessage() << false << "Porta inválida: \"33o6\"";
        QTest::newRow("port out of range") << "range" << int(connection::ConnectResult::Error)
                                           << connection::cannotOpenMessage() << false << "Porta inválida";
        QTest::newRow("port refused") << "refused" << int(connection::ConnectResult::Error)
                                      << connection::cannotOpenMessage() << false << "recusou a conexão";
        // An empty name counts as Failed, with a message of its own, and not as Error. No table
        // has been tried, so its table list is empty.
        QTest::newRow("empty database name") << "empty" << int(connection::ConnectResult::Failed)
                                             << connection::disconnectedMessage() << true << "";
        QTest::newRow("tables missing") << "tables" << int(connection::ConnectResult::Failed)
                                        << connection::tablesFailedMessage() << true << "";
    }
    // Starts from a session that can connect and spoils one thing in it, so the outcome can be put
    // down to that change.
    void failures()
    {
        QFETCH(QString, what);
        Session s = sessionFor(m_db->params());
        s.SenhaBanco = m_db->params().password;
        connection::ConnectOptions o;
        o.logPath = logPath();
        if (what == QLatin1String("password"))
            s.SenhaBanco = QStringLiteral("senha-errada-xyz");
        else if (what == QLatin1String("database"))
            s.BaseDados = QStringLiteral("nao_existe_tavelmor");
        else if (what == QLatin1String("port"))
            s.PortaBanco = QStringLiteral("33o6");
        else if (what == QLatin1String("range"))
            s.PortaBanco = QStringLiteral("70000");
        else if (what == QLatin1String("empty"))
            s.BaseDados.clear();
        else if (what == QLatin1String("tables"))
            o.openTables = [](QSqlDatabase db) {
                // Takes the place of the normal table check. itens exists in the fixture, so the
                // failure list must hold the other two names alone, in the order given here.
                return connection::checkTables(db, {QStringLiteral("itens"), QStringLiteral("tabela_que_falta"),
                                                    QStringLiteral("outra_que_falta")});
            };
        QTcpServer closed;
        if (what == QLatin1String("refused")) {
            // Listening makes the system hand out a free port; closing the socket again leaves a
            // port number on which nobody answers, so the connection is refused at once and not
            // after a wait.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            // A numeric address, because MySQL client libraries on Unix take "localhost" to mean
            // the local socket and ignore the port.
            s.ServidorBanco = QStringLiteral("127.0.0.1");
            s.PortaBanco = QString::number(closed.serverPort());
            closed.close();
        }
        test::ScriptedPrompt prompt;
        // With the time fixed, the log lines below can be compared to the second.
        FixedClock clock(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        Clock::install(&clock);
        const connection::ConnectResult r = connection::conectaBase(s, o);
        // Uninstalled before the first check: a failing QTEST returns from the function, and the
        // installed pointer would then outlive the local clock.
        Clock::install(nullptr);
        QTEST(int(r.status), "status");
        QVERIFY(!r.conexaoOK);
        // Holds for Error and Failed alike, so missing tables end the start just as a refused
        // connection does.
        QVERIFY(r.shouldEnd());
        QTEST(prompt.lastMessage(), "message");
        // The password tried must not appear in the error, nor, further down, in the detail or the
        // log. Only the "password" row uses this string, so that row is the one that tests it.
        QVERIFY(!r.error.contains(QStringLiteral("senha-errada-xyz")));
        QFETCH(bool, tableLog);
        QFETCH(QString, reason);
        // Unlike a good opening, each failure in the table leaves a log file, even when there is
        // nothing to list in it.
        QCOMPARE(QFile::exists(logPath()), true);
        if (!tableLog) {
            QVERIFY2(prompt.lastDetail().contains(reason), qPrintable(prompt.lastDetail()));
            QVERIFY(!prompt.lastDetail().contains(QStringLiteral("senha-errada-xyz")));
            const QString logged = QString::fromLatin1(log());
            QVERIFY2(logged.startsWith(QStringLiteral("02/01/2024 03:04:05 Base de dados não pode ser aberta! ")),
                     qPrintable(logged));
            // Only the first 12 characters are looked for, "Porta inváli" for both port rows, so
            // the log may go on differently from the detail.
            QVERIFY(logged.contains(QString(reason).left(12)));
            QVERIFY(!logged.contains(QStringLiteral("senha-errada-xyz")));
        }
        // Same outcome as emptyLogReplacesOld(): an empty list gives a file of zero bytes.
        if (what == QLatin1String("empty"))
            QCOMPARE(log(), QByteArray());
        if (what == QLatin1String("tables")) {
            QCOMPARE(r.failedTables, (QStringList{connection::failedTableText(QStringLiteral("tabela_que_falta")),
                                                  connection::failedTableText(QStringLiteral("outra_que_falta"))}));
            QVERIFY(log().startsWith("LOG DE ERRO DE ABERTURA 02/01/2024 03:04:05\r\n"));
            // Two entries need one digit, so no zero is put in front. The leading CRLF proves that
            // entry 1 starts a line, and the joined literals that entry 2 follows directly. The
            // escape \xe3 ends at the "o", which is no hex digit.
            QVERIFY(log().contains("\r\n1  Tabela :tabela_que_falta n\xe3o pode ser aberta\r\n"
                                   "2  Tabela :outra_que_falta n\xe3o pode ser aberta\r\n"));
        }
        // conectaBase() uses one fixed connection name, so it is released before the next row
        // connects under it again.
        db::disconnect(connection::kMainConnection);
    }

    void silentServer()
    {
        // Accepts and never speaks: the limit (1 s here) ends the attempt.
        QTcpServer silent;
        // The operating system completes the TCP handshake for a listening socket even though
        // nobody accepts here. The client therefore gets its connection and then waits for the
        // greeting, which in the MySQL protocol the server sends first.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Session s = sessionFor(m_db->params());
        s.ServidorBanco = QStringLiteral("127.0.0.1");
        s.PortaBanco = QString::number(silent.serverPort());
        connection::ConnectOptions o;
        o.limitMs = 1000;
        o.logPath = logPath();
        test::ScriptedPrompt prompt;
        QElapsedTimer t;
        t.start();
        const connection::ConnectResult r = connection::conectaBase(s, o);
        // Leaves a slow machine 7 s beyond the 1 s limit, yet still fails if the limit has no
        // effect and the attempt hangs.
        QVERIFY2(t.elapsed() < 8000, qPrintable(QString::number(t.elapsed())));
        // A timeout has its own status and message and must not be reported as a general Error.
        QCOMPARE(int(r.status), int(connection::ConnectResult::TimedOut));
        QCOMPARE(prompt.lastMessage(), connection::timeoutMessage());
    }

    void everySchemaTableOpens()
    {
        // checkTables() returns an empty list for an empty input too, so the size is checked
        // first; otherwise the comparison below could pass without a table having been opened.
        QVERIFY(connection::schemaTables().size() > 80);
        QCOMPARE(connection::checkTables(m_db->db(), connection::schemaTables()), QStringList());
    }

    void parametrosAndTitle()
    {
        // If 'Alfa' is already there, the statement changes Pais alone and keeps the stored sizes,
        // so the 120 and 40 checked below rely on the row being new or already holding them.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO empresa (Empresa, Pais, Largura, Comprimento) VALUES ('Alfa', 'Portugal', 120, 40) "
                                          "ON DUPLICATE KEY UPDATE Pais = VALUES(Pais)")));
        // There is no WHERE, so the values go into whatever rows numeros has. On an empty table
        // the UPDATE would still succeed, and only the comparisons below would show it.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE numeros SET MotivoPadrao = 'Desgaste', TempoAlerta = 15, RequerSenha = 'S', "
                                          "MultiplasEmpresas = 'N', EmpresaGrupo = 'Grupo X', EmpresaPrincipal = 'Alfa', composai = 'S'")));
        Session s;
        connection::CarregaResult r = connection::carregaParametros(m_db->db(), s, QStringLiteral("Alfa"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(s.parametros.MotivoPadrao, QStringLiteral("Desgaste"));
        QCOMPARE(s.parametros.TempoAlerta, 15);
        QCOMPARE(s.parametros.RequerSenha, QStringLiteral("S"));
        QCOMPARE(s.parametros.composai, QStringLiteral("S"));
        QCOMPARE(s.parametros.Pais, QStringLiteral("Portugal"));
        // PasswordSmtp is not among the columns set above, so "all" must be filled from the row
        // itself and not just from the fields checked here.
        QVERIFY(s.parametros.all.contains(QStringLiteral("PasswordSmtp")));
        // MultiplasEmpresas is 'N', so the title is 'Alfa' although a group name, 'Grupo X', is
        // stored.
        QCOMPARE(r.title, QStringLiteral("Alfa"));
        QCOMPARE(s.LogoLargura, 120);
        // The height comes from the column Comprimento, here 40, and the width from Largura.
        QCOMPARE(s.LogoAltura, 40);
        // With 'S' the title is taken from EmpresaGrupo. NULL there gives an empty title and no
        // return to the company's name.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE numeros SET MultiplasEmpresas = 'S', EmpresaGrupo = NULL")));
        r = connection::carregaParametros(m_db->db(), s, QStringLiteral("Alfa"));
        QCOMPARE(r.title, QString()); // the group name is empty
        // Asked for "alfa", the lookup returns the name as the table spells it.
        QCOMPARE(connection::currentCompany(m_db->db(), QStringLiteral("alfa")), QStringLiteral("Alfa"));
        QCOMPARE(connection::currentCompany(m_db->db(), QStringLiteral("Alfa")), QStringLiteral("Alfa"));
    }

    void logos()
    {
        QImage img(8, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        // Encodes the 8 × 4 picture as a BMP in memory, which gives the bytes a picture column
        // would hold.
        QByteArray bmp;
        QBuffer buf(&bmp);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "BMP");
        // The size for display, 30 × 20, differs from the picture's 8 × 4, so the checks on the
        // label can tell scaling from mere copying.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO empresa (Empresa, Largura, Comprimento) VALUES ('Logos', 30, 20)")));
        // A placeholder can stand for a value but not for a column name, so the name is put into
        // the text. A QVERIFY that fails in here leaves only the lambda: the test is marked as
        // failed but carries on.
        const auto setBlob = [&](const char *column, const QVariant &v) {
            QSqlQuery q(m_db->db());
            QVERIFY(q.prepare(QStringLiteral("UPDATE empresa SET %1 = :b WHERE Empresa = 'Logos'").arg(QLatin1String(column))));
            q.bindValue(QStringLiteral(":b"), v);
            QVERIFY(q.exec());
        };
        // No logos: both hidden.
        connection::Logos l = connection::loadLogos(m_db->db(), QStringLiteral("Logos"));
        QVERIFY(!l.empresa.visible);
        QVERIFY(!l.patrocinado.visible);
        // A bitmap and a content that is no picture.
        setBlob("Logo", bmp);
        setBlob("logopatrocinado", QByteArray("not a picture"));
        l = connection::loadLogos(m_db->db(), QStringLiteral("Logos"));
        QVERIFY(l.empresa.visible);
        QCOMPARE(l.empresa.image.size(), QSize(8, 4));
        // Visibility depends on whether the column holds something, not on whether it decodes:
        // bytes that are no picture give a visible logo with a null image.
        QVERIFY(l.patrocinado.visible);
        QVERIFY(l.patrocinado.image.isNull());
        QLabel label;
        connection::showLogo(&label, l.empresa, l.largura, l.altura);
        QCOMPARE(label.size(), QSize(30, 20));
        // The picture is stretched to the stored size without keeping its proportions: 8 × 4 is
        // 2:1, while 30 × 20 is 3:2.
        QCOMPARE(label.pixmap().size(), QSize(30, 20));
        // Only the second logo.
        setBlob("Logo", QVariant(QMetaType(QMetaType::QByteArray)));
        setBlob("logopatrocinado", bmp);
        l = connection::loadLogos(m_db->db(), QStringLiteral("Logos"));
        // The null variant has put NULL in the column, and that hides the logo, unlike the
        // undecodable bytes above.
        QVERIFY(!l.empresa.visible);
        QVERIFY(l.patrocinado.visible);
        QVERIFY(!l.patrocinado.image.isNull());
    }

    void nullQuantities()
    {
        // The second row, with 3, is there to show that the repair leaves a quantity alone when it
        // is not NULL.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade) VALUES ('ZQ000001', 'a', NULL), ('ZQ000002', 'b', 3)")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO epi (Codigo, Nome, Quantidade) VALUES ('ZQ000001', 'a', NULL)")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO insumos (Codigo, Nome, Quantidade) VALUES ('ZQ000001', 'a', NULL)")));
        // The result counts failed statements, not repaired rows: three rows are changed here and
        // it is 0, and with epi renamed below it is 1.
        QCOMPARE(connection::zeraQuantidadesNulas(m_db->db()), 0);
        QCOMPARE(m_db->count(QStringLiteral("itens"), QStringLiteral("Quantidade IS NULL")), 0);
        QCOMPARE(m_db->count(QStringLiteral("epi"), QStringLiteral("Quantidade IS NULL")), 0);
        QCOMPARE(m_db->count(QStringLiteral("insumos"), QStringLiteral("Quantidade IS NULL")), 0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Quantidade FROM itens WHERE Codigo = 'ZQ000002'")).toDouble(), 3.0);
        // A statement that fails does not stop the others.
        QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE epi TO epi_fora")));
        // Without a WHERE this empties Quantidade in the whole table, the 3 of ZQ000002 included.
        // Later tests cannot count on earlier quantities in itens.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE itens SET Quantidade = NULL")));
        QCOMPARE(connection::zeraQuantidadesNulas(m_db->db()), 1);
        QCOMPARE(m_db->count(QStringLiteral("itens"), QStringLiteral("Quantidade IS NULL")), 0);
        // The database is shared, so epi gets its name back before another test runs.
        QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE epi_fora TO epi")));
    }

    // A bound name reaches its placeholder whether it is written with its colon or not.
    void boundNamesWithOrWithoutColon()
    {
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO itens (Codigo, Nome, Quantidade) VALUES ('ZB000001', 'b', 4)")));
        for (const QString &name : {QStringLiteral("c"), QStringLiteral(":c")}) {
            db::Query q(m_db->db());
            QVERIFY2(q.run(QStringLiteral("SELECT Quantidade FROM itens WHERE Codigo = :c"), {{name, QStringLiteral("ZB000001")}}),
                     qPrintable(q.lastError().text()));
            // The row comes back only if the value reached the placeholder, so this is the real
            // check; on failure the message shows which spelling missed.
            QVERIFY2(q.next(), qPrintable(name));
            QCOMPARE(q.value(0).toDouble(), 4.0);
        }
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM itens WHERE Codigo = 'ZB000001'")));
    }

    // A guarded statement that gets no answer within the limit is ended; long work
    // waits up to its own limit. An ended connection fails at once until reopened.
    void guardedReadLimit_data()
    {
        QTest::addColumn<bool>("longWork");
        QTest::addColumn<int>("sleepSec");
        QTest::addColumn<bool>("ended");
        QTest::newRow("answer within the limit") << false << 0 << false;
        // The sleep of 2 s runs well past the 700 ms set in the test. The next row sleeps just as
        // long under LongWork and must get its answer.
        QTest::newRow("no answer within the limit") << false << 2 << true;
        QTest::newRow("long work waits") << true << 2 << false;
    }
    void guardedReadLimit()
    {
        QFETCH(bool, longWork);
        QFETCH(int, sleepSec);
        QFETCH(bool, ended);
        const QString name = QStringLiteral("guarded");
        QString err;
        QSqlDatabase g = db::connect(name, m_db->params(), &err);
        QVERIFY2(g.isOpen(), qPrintable(err));
        db::guardReads(g);
        db::setReadLimitMs(700);
        int handled = 0;
        // The handler receives the name of the ended connection; the comparison adds 1 for this
        // one and 0 for another.
        db::setReadEndedHandler([&](const QString &n) { handled += n == name; });
        // Runs on the early return and on a failing check as well. The handler refers to local
        // variables, so it must be cleared before they go, and the 700 ms must not carry over to
        // later tests.
        auto restore = qScopeGuard([&] {
            db::setReadEndedHandler({});
            db::setReadLimitMs(25000);
            db::disconnect(name);
        });
        // The optional lets the LongWork exist in one row only and still live until the function
        // ends; declared inside the if, it would be gone before the query runs.
        std::optional<db::LongWork> work;
        if (longWork)
            work.emplace(30);
        QElapsedTimer t;
        t.start();
        db::Query q(g);
        // An ended read shows in three ways: run() returns false, the handler has been called once
        // by the time it returns, and readEnded() is true for the name.
        QCOMPARE(q.run(QStringLiteral("SELECT SLEEP(:s)"), {{QStringLiteral("s"), sleepSec}}), !ended);
        QCOMPARE(handled, ended ? 1 : 0);
        QCOMPARE(db::readEnded(name), ended);
        if (!ended)
            return;
        // 1700 ms leaves a second for ending the read but stays below the 2 s of the sleep, so
        // merely waiting for the answer would fail here.
        QVERIFY2(t.elapsed() < 700 + 1000, qPrintable(QString::number(t.elapsed())));
        t.restart();
        QVERIFY(!db::Query(g).exec(QStringLiteral("SELECT 1")));
        QVERIFY(t.elapsed() < 1000);
        // Still 1: a statement turned away on an already ended connection is not announced a
        // second time.
        QCOMPARE(handled, 1);
        // The connection comes back under the same name, and the handle g taken before is used
        // again below.
        QVERIFY(db::reopenEnded(name, &err));
        QVERIFY(!db::readEnded(name));
        db::Query again(g);
        // Reopening starts a new server session with the server's defaults, so the isolation level
        // has to be set again; this shows that it was.
        QVERIFY(again.exec(QStringLiteral("SELECT @@session.tx_isolation")) && again.next());
        QCOMPARE(again.value(0).toString(), QStringLiteral("READ-COMMITTED"));
    }

    // A transaction whose statement was ended leaves nothing: it is not reopened
    // inside it, and the server ends the session without committing.
    void endedTransactionLeavesNothing()
    {
        const QString name = QStringLiteral("guarded");
        QString err;
        QSqlDatabase g = db::connect(name, m_db->params(), &err);
        QVERIFY2(g.isOpen(), qPrintable(err));
        db::guardReads(g);
        db::setReadLimitMs(700);
        auto restore = qScopeGuard([&] {
            db::setReadLimitMs(25000);
            db::disconnect(name);
        });
        // The id lets m_db follow this session on the server after the client side has been cut
        // off.
        db::Query id(g);
        QVERIFY(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
        const qint64 session = id.value(0).toLongLong();
        // Starts as true, so the check below also fails if the callback never gets as far as
        // trying to reopen.
        bool reopenedInside = true;
        QString error;
        const bool ok = db::inTransaction(g, [&](QSqlError *e) {
            db::Query a(g);
            if (!a.run(QStringLiteral("INSERT INTO empresa (Empresa) VALUES ('Parada Ltda')"))) {
                *e = a.lastError();
                return false;
            }
            db::Query b(g);
            // The sleep runs past the 700 ms limit, so the connection ends with the INSERT done
            // but not committed.
            if (!b.run(QStringLiteral("SELECT SLEEP(2)"))) {
                *e = b.lastError();
                // Must be refused: a new session would be outside the transaction, and statements
                // sent on it would be committed one by one while the INSERT was lost.
                reopenedInside = db::reopenEnded(name);
                return false;
            }
            return true;
        }, &error);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QVERIFY(!reopenedInside);
        // Once inTransaction() has returned, the same call is allowed and succeeds.
        QVERIFY(db::reopenEnded(name));
        // The server may notice the cut only after a while, so its process list is polled for up
        // to 10 s. Counting earlier would prove nothing, since an open transaction hides its row
        // from other sessions just as a rollback removes it.
        QTRY_COMPARE_WITH_TIMEOUT(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1")
                                                   .arg(session)).toInt(),
                                  0, 10000);
        QCOMPARE(m_db->count(QStringLiteral("empresa"), QStringLiteral("Empresa = 'Parada Ltda'")), 0);
    }

    void changeCompany()
    {
        QSqlDatabase db = db::connect(QStringLiteral("troca"), m_db->params());
        QVERIFY(db.isOpen());
        // No local handle may keep the connection in use when changeCompany() removes it.
        db = QSqlDatabase();
        QStringList steps;
        // The second callback records whether Qt still knows the name. The expected order is
        // windows closed, connection removed, then the new start; "still" would mean that the
        // start ran on the old connection.
        connection::changeCompany(QStringLiteral("troca"), [&] { steps << "close"; },
                                  [&] { steps << (QSqlDatabase::contains(QStringLiteral("troca")) ? "still" : "startup"); });
        QCOMPARE(steps, (QStringList{"close", "startup"}));
    }
};

// QTEST_MAIN creates a QApplication when built with Qt Widgets, which the QLabel in logos() needs.
// The .moc is included because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestConnection)
#include "test_connection.moc"
