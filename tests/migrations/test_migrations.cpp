// The dated migrations: the record inside each database, legacy data, several
// databases, a database added later, and the window that runs them at start.
#include "data/migrations/Migrations.h"
#include "data/migrations/TableUpdateWindow.h"
#include "data/ServerProbe.h"
#include "shell/connection/Connection.h"
#include "shell/connection/StartupMigrations.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QSqlError>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QProgressBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tav;

namespace {

// Goes into the string given to each new TestDatabase: m1, m2 and so on. It is not reset when a
// pool slot is emptied, so a database made again gets a string not yet used in this process.
int g_connections = 0;

// A set, so that the comparison with appliedNumbers() does not depend on the order in which the
// record returns its rows.
QSet<int> allNumbers()
{
    QSet<int> s;
    for (const migrations::Statement &st : migrations::list())
        s.insert(st.number);
    return s;
}

// A read of information_schema can fail on a loaded server while other tests make
// and drop databases: its temporary table, or a statement the server wants prepared
// again (the same handle then fails again). Each attempt prepares anew after a
// pause; a failed read must not pass for a schema without tables.
bool readSchema(QSqlQuery &q, const QString &sql, const QVariantMap &binds)
{
    // The first attempt runs at once; the seven after it wait 50, 100, up to 350 ms, so a read
    // that keeps failing gives up after about 1.4 seconds of pauses. A failed prepare uses up an
    // attempt just as a failed exec does.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0)
            QThread::msleep(50 * attempt);
        if (!q.prepare(sql))
            continue;
        // The map holds the names without their colon, so the key s binds :s. The values are bound
        // again on each attempt because the statement has been prepared anew.
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (q.exec())
            return true;
    }
    // On failure q still holds the last error, which schemaOf puts into its result.
    qWarning("information_schema not read: %s", qPrintable(q.lastError().text()));
    return false;
}

// Columns, keys and indexes as information_schema gives them. Column names are
// compared without case, as the server does: some statements respell them.
QStringList schemaOf(const test::TestDatabase &d)
{
    // Gives one text line per column and per indexed column, in a fixed order, so that two schemas
    // can be compared as string lists. The record table is left out through :r. A failed read
    // returns a single line starting with "error", so a caller has to check the size before it
    // trusts an equal result.
    QStringList out;
    const QVariantMap binds = {{QStringLiteral("s"), d.name()}, {QStringLiteral("r"), migrations::kRecordTable}};
    QSqlQuery q(d.db());
    // COALESCE gives a missing default the text <null>. Without it a NULL default and an empty
    // string default would both become an empty field and a change from one to the other would not
    // show.
    if (!readSchema(q, QStringLiteral(
            "SELECT TABLE_NAME, LOWER(COLUMN_NAME), ORDINAL_POSITION, COLUMN_TYPE, IS_NULLABLE, "
            "COALESCE(COLUMN_DEFAULT, '<null>'), COALESCE(CHARACTER_SET_NAME, ''), "
            "COALESCE(COLLATION_NAME, ''), COLUMN_KEY, EXTRA "
            "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :s AND TABLE_NAME <> :r "
            "ORDER BY TABLE_NAME, ORDINAL_POSITION"), binds))
        return {QStringLiteral("error ") + q.lastError().text()};
    while (q.next()) {
        QStringList row;
        // The bound must match the number of columns in the SELECT above, ten here and six in the
        // index loop below. A column added to a query but not to its loop would be read and left
        // out of the comparison.
        for (int i = 0; i < 10; ++i)
            row << q.value(i).toString();
        out << QStringLiteral("column ") + row.join(QLatin1Char('|'));
    }
    QSqlQuery k(d.db());
    if (!readSchema(k, QStringLiteral(
            "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME, COALESCE(SUB_PART, '') "
            "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = :s AND TABLE_NAME <> :r "
            "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"), binds))
        return {QStringLiteral("error ") + k.lastError().text()};
    // STATISTICS has one row for each column of an index: an index over two columns gives two
    // lines, with SEQ_IN_INDEX 1 and 2, so a change in the order of its columns shows up too.
    while (k.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row << k.value(i).toString();
        out << QStringLiteral("index ") + row.join(QLatin1Char('|'));
    }
    return out;
}

// False means either that the column is missing or that the schema could not be read. That suits
// checks that something is there; a check that a column is absent could not rely on it.
bool hasColumn(const test::TestDatabase &d, const QString &table, const QString &column)
{
    QSqlQuery q(d.db());
    return readSchema(q, QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :s "
                                        "AND TABLE_NAME = :t AND COLUMN_NAME = :c"),
                      {{QStringLiteral("s"), d.name()}, {QStringLiteral("t"), table}, {QStringLiteral("c"), column}})
        && q.next() && q.value(0).toInt() == 1;
}

// Compares with > 0 and not == 1, because an index over several columns has one row for each of
// them: two columns count as 2.
bool hasIndex(const test::TestDatabase &d, const QString &table, const QString &index)
{
    QSqlQuery q(d.db());
    return readSchema(q, QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = :s "
                                        "AND TABLE_NAME = :t AND INDEX_NAME = :i"),
                      {{QStringLiteral("s"), d.name()}, {QStringLiteral("t"), table}, {QStringLiteral("i"), index}})
        && q.next() && q.value(0).toInt() > 0;
}

// The fact to read is a column name, which cannot be a bound value, so it is put into the SQL text
// itself; pass constants only. A missing column or a failed read gives a null string, which
// matches neither "NO" nor "255" in the comparisons.
QString columnFact(const test::TestDatabase &d, const QString &table, const QString &column, const char *what)
{
    QSqlQuery q(d.db());
    return readSchema(q, QStringLiteral("SELECT %1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :s "
                                        "AND TABLE_NAME = :t AND COLUMN_NAME = :c").arg(QLatin1String(what)),
                      {{QStringLiteral("s"), d.name()}, {QStringLiteral("t"), table}, {QStringLiteral("c"), column}})
            && q.next()
        ? q.value(0).toString()
        : QString();
}

// A database as an older version left it: without the record, without what the
// later statements add, and with NULLs that MySQL 5 let in. It works on a database
// the scripts made and on one a test has migrated since, so the test databases
// are made once and brought back to this shape between the cases.
bool makeLegacy(const test::TestDatabase &d)
{
    // Emptied first, since the rows added at the end use fixed codes and would pile up or collide
    // when the same database is brought back to this shape again.
    if (!d.truncate({QStringLiteral("epi"), QStringLiteral("indiepi"), QStringLiteral("cracha"),
                     QStringLiteral("empregados")}))
        return false;
    // The order matters: the columns must accept NULL before the last two rows are inserted with
    // one. Dropping atualizacaotabelas makes the next run start with nothing recorded. IF EXISTS
    // lets the same steps pass whether or not a migration has put things back; on DROP COLUMN and
    // DROP INDEX it is MariaDB syntax, which MySQL does not accept.
    const char *const steps[] = {
        "DROP TABLE IF EXISTS atualizacaotabelas",
        "DROP TABLE IF EXISTS digitais",
        "DROP INDEX IF EXISTS SaidaInsumos_IDX3 ON saidainsumos",
        "ALTER TABLE indiepi DROP COLUMN IF EXISTS local",
        "ALTER TABLE indifer DROP COLUMN IF EXISTS local",
        "ALTER TABLE epi DROP COLUMN IF EXISTS ajustapat",
        "ALTER TABLE numeros DROP COLUMN IF EXISTS hifen",
        "ALTER TABLE numeros DROP COLUMN IF EXISTS pcodigo",
        "ALTER TABLE numeros DROP COLUMN IF EXISTS tipogera",
        "ALTER TABLE empresa DROP COLUMN IF EXISTS logopatrocinado",
        "ALTER TABLE usuarios MODIFY Senha VARCHAR(20)",
        "ALTER TABLE empregados MODIFY Empresa VARCHAR(60) NULL",
        "ALTER TABLE cracha MODIFY empresa VARCHAR(60) NULL",
        "INSERT INTO epi (Codigo, Nome, Localizacao) VALUES ('LG000001', 'Luva', 'Prateleira 3')",
        "INSERT INTO indiepi (Codigo, Patrimonio, desmobilizado) VALUES ('LG000001', 'P1', 'X')",
        "INSERT INTO cracha (Matricula, Empresa) VALUES ('00000077', NULL)",
        "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000077', 'Ana', NULL)",
    };
    // Stops at the first step that fails and leaves the database half reshaped; legacyDatabase()
    // then returns null and the case ends at its QVERIFY.
    for (const char *s : steps)
        if (!d.exec(QString::fromLatin1(s)))
            return false;
    return true;
}

} // namespace

// Runs the migrations against real databases kept in a small pool, with the two settings files in
// a temporary directory. Qt Test runs the slots in the order they are declared, so the two cases
// that need an untouched script database come first, before slot 0 is put into the legacy shape
// and would have to be made again.
class TestMigrations : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Made by the scripts once each and reused: a new database costs more than the
    // migrations themselves.
    std::unique_ptr<test::TestDatabase> m_pool[3];
    // Set once a slot has been given the legacy shape. scriptDatabase() uses it to tell whether
    // slot 0 is still as the scripts left it.
    bool m_changed[3] = {};

    // Makes the database on first use; i runs from 0 to 2. A database that could not be made stays
    // in its slot, so callers look at isValid(). The reference holds until the slot is reset.
    test::TestDatabase &database(int i)
    {
        if (!m_pool[i])
            m_pool[i] = std::make_unique<test::TestDatabase>(QStringLiteral("m%1").arg(++g_connections));
        return *m_pool[i];
    }
    // As the scripts left it.
    test::TestDatabase &scriptDatabase()
    {
        // Migrating a legacy database back is not enough here: a column dropped and added again
        // can end up at another ORDINAL_POSITION, which schemaOf() reports. So the slot is emptied
        // and the scripts run again.
        if (m_changed[0]) {
            m_pool[0].reset();
            m_changed[0] = false;
        }
        return database(0);
    }
    // In the legacy shape; null when that failed.
    test::TestDatabase *legacyDatabase(int i)
    {
        test::TestDatabase &d = database(i);
        // Marked before makeLegacy() runs, so that a database left half reshaped by a failing step
        // also counts as changed.
        m_changed[i] = true;
        if (!d.isValid()) {
            qWarning("%s", qPrintable(d.error()));
            return nullptr;
        }
        return makeLegacy(d) ? &d : nullptr;
    }
    // The fields are filled by position: name, host, database, port, user, password. The port is
    // text, which lets a case put in something that is not a number.
    static migrations::Target targetOf(const test::TestDatabase &d, const QString &name)
    {
        const db::Params p = d.params();
        return {name, p.host, p.database, QString::number(p.port), p.user, p.password};
    }
    QString zodi() const { return m_dir.filePath(QStringLiteral("Zodi.ini")); }
    QString cfg() const { return m_dir.filePath(QStringLiteral("Configura.cfg")); }
    // Writes one line of free text and then a block of six lines for each target, opened by # and
    // the name. The file is closed when f goes out of scope, before the caller reads it. A failing
    // QVERIFY here leaves this helper only; the calling case is marked as failed but runs on.
    void writeList(const QVector<migrations::Target> &targets)
    {
        QFile f(cfg());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Bases desta estação\r\n");
        for (const migrations::Target &t : targets)
            f.write(QStringLiteral("#%1\r\n%2\r\n%3\r\n%4\r\n%5\r\n%6\r\n")
                        .arg(t.name, t.host, t.database, t.port, t.user, t.password).toLatin1());
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs after each case, also a failed one. With both files gone the next case starts as a new
    // workstation unless it writes them itself.
    void cleanup()
    {
        QFile::remove(zodi());
        QFile::remove(cfg());
    }

    void theList()
    {
        const QVector<migrations::Statement> &l = migrations::list();
        // The total is also built into other cases: 97 is 127 less the 30 recorded beforehand, and
        // 254 is twice 127. A statement added to the list means changing those numbers as well.
        QCOMPARE(l.size(), 127);
        QCOMPARE(l[0].date, QStringLiteral("04/10/2019"));
        QCOMPARE(l[49].date, QStringLiteral("08/03/2023"));
        QDate previous;
        for (const migrations::Statement &s : l) {
            const QDate d = QDate::fromString(s.date, QStringLiteral("dd/MM/yyyy"));
            QVERIFY2(d.isValid(), qPrintable(s.date));
            // previous is invalid on the first pass, which skips the comparison. Equal dates may
            // follow each other, but a later entry may not have an earlier date.
            QVERIFY(!previous.isValid() || previous <= d);
            previous = d;
        }
        // Stricter than the loop, which would accept an equal date: the entry after the fiftieth
        // has to be later than 08/03/2023.
        QVERIFY(QDate::fromString(l[50].date, QStringLiteral("dd/MM/yyyy")) > QDate(2023, 3, 8));
        const QStringList lines = migrations::listLines();
        QCOMPARE(lines.last(), QStringLiteral("*"));
        // The date and the SQL follow each other with no separator, so the statement starts at the
        // eleventh character. The last line is a lone asterisk.
        QCOMPARE(lines[10], QStringLiteral("02/04/2021ALTER TABLE `testes` CHANGE `Data` `Data` DATE NULL;"));
    }

    void newDatabaseHasEverything()
    {
        test::TestDatabase *d = &scriptDatabase();
        QVERIFY2(d->isValid(), qPrintable(d->error()));
        // The scripts fill the record as well as the schema. That is why the run below skips all
        // 127 statements and the other three counts add up to zero.
        QCOMPARE(migrations::appliedNumbers(d->db()), allNumbers());
        const migrations::DatabaseRun r = migrations::migrateDatabase(d->db());
        QCOMPARE(r.status, migrations::DatabaseRun::Migrated);
        QCOMPARE(r.applied + r.alreadyThere + r.failed, 0);
        QCOMPARE(r.skipped, 127);
    }

    void everyStatementLeavesScriptSchemaAlone()
    {
        // Run straight, bypassing the record: the scripts already hold every change.
        test::TestDatabase *d = &scriptDatabase();
        QVERIFY2(d->isValid(), qPrintable(d->error()));
        const QStringList before = schemaOf(*d);
        // Guards the comparison below: if both reads failed with the same error, the two one-line
        // lists would be equal and the case would pass without having compared anything.
        QVERIFY(before.size() > 500);
        for (const migrations::Statement &s : migrations::list()) {
            QSqlQuery q(d->db());
            // The results of exec are ignored on purpose. A statement that adds a column already
            // there is refused by the server, and that is fine here; what counts is that the
            // schema stays the same.
            for (const QString &b : s.before)
                q.exec(b);
            q.exec(s.sql);
        }
        const QStringList after = schemaOf(*d);
        // Compared in both directions. A column whose type changed shows as one line under before
        // and one under after, which puts the two definitions side by side in the failure message.
        QStringList gone, added;
        for (const QString &l : before)
            if (!after.contains(l))
                gone << l;
        for (const QString &l : after)
            if (!before.contains(l))
                added << l;
        QVERIFY2(gone.isEmpty() && added.isEmpty(),
                 qPrintable(QStringLiteral("\nbefore:\n  ") + gone.join(QStringLiteral("\n  "))
                            + QStringLiteral("\nafter:\n  ") + added.join(QStringLiteral("\n  "))));
    }

    void legacyDatabaseWithNulls()
    {
        test::TestDatabase *d = legacyDatabase(0);
        QVERIFY(d);
        const migrations::DatabaseRun r = migrations::migrateDatabase(d->db());
        QCOMPARE(r.status, migrations::DatabaseRun::Migrated);
        // A lower bound only, because the other statements may count as already there or as
        // failed, depending on what the scripts left in place.
        QVERIFY(r.applied > 10);
        // What the list adds is there.
        QVERIFY(hasIndex(*d, QStringLiteral("saidainsumos"), QStringLiteral("SaidaInsumos_IDX3")));
        QVERIFY(hasColumn(*d, QStringLiteral("indiepi"), QStringLiteral("local")));
        QVERIFY(hasColumn(*d, QStringLiteral("epi"), QStringLiteral("ajustapat")));
        QVERIFY(hasColumn(*d, QStringLiteral("numeros"), QStringLiteral("tipogera")));
        QVERIFY(hasColumn(*d, QStringLiteral("empresa"), QStringLiteral("logopatrocinado")));
        QVERIFY(hasIndex(*d, QStringLiteral("digitais"), QStringLiteral("PRIMARY")));
        QVERIFY(hasIndex(*d, QStringLiteral("digitais"), QStringLiteral("digital_idx1")));
        for (const auto &[tabela, indice] : {std::pair{"envioferramenta", "ix_devolver"}, {"envioepi", "ix_devolver"},
                                             {"envioepi", "ix_setor"}, {"saidainsumos", "ix_devolver"},
                                             {"registrode_epi", "ix_data"}, {"registrosdevresp", "ix_data"},
                                             {"empregados", "ix_matricula_nome"}, {"histepi", "ix_retorno"},
                                             {"histdev", "ix_retorno"}, {"vales", "ix_retorno"}})
            QVERIFY2(hasIndex(*d, QString::fromLatin1(tabela), QString::fromLatin1(indice)), indice);
        // makeLegacy() cut this column to 20 characters, so 255 shows that the list widened it
        // again.
        QCOMPARE(columnFact(*d, QStringLiteral("usuarios"), QStringLiteral("Senha"), "CHARACTER_MAXIMUM_LENGTH"),
                 QStringLiteral("255"));
        // The NULL became '' and the column is NOT NULL again.
        QCOMPARE(columnFact(*d, QStringLiteral("empregados"), QStringLiteral("Empresa"), "IS_NULLABLE"), QStringLiteral("NO"));
        QCOMPARE(columnFact(*d, QStringLiteral("cracha"), QStringLiteral("empresa"), "IS_NULLABLE"), QStringLiteral("NO"));
        // A NULL and an empty string both compare equal to QString() here, so this line alone does
        // not prove the repair; the isNull() check below does. For cracha the condition Empresa =
        // '' is enough, since in SQL it is not true for a NULL.
        QCOMPARE(d->scalar(QStringLiteral("SELECT Empresa FROM empregados WHERE Matricula = '00000077'")).toString(), QString());
        QCOMPARE(d->count(QStringLiteral("cracha"), QStringLiteral("Matricula = '00000077' AND Empresa = ''")), 1);
        QVERIFY(!d->scalar(QStringLiteral("SELECT Empresa FROM empregados WHERE Matricula = '00000077'")).isNull());
        // Data statements ran.
        QCOMPARE(d->scalar(QStringLiteral("SELECT local FROM indiepi WHERE Codigo = 'LG000001'")).toString(),
                 QStringLiteral("Prateleira 3"));
        // The legacy row was inserted with X, so N can only come from a statement of the list.
        QCOMPARE(d->scalar(QStringLiteral("SELECT desmobilizado FROM indiepi WHERE Codigo = 'LG000001'")).toString(),
                 QStringLiteral("N"));
        // Everything is recorded, and a second run finds nothing to do.
        QCOMPARE(migrations::appliedNumbers(d->db()).size() + r.failed, 127);
        // A failed statement is not recorded: the recorded numbers and the failures add up to 127.
        // The second run therefore tries the failures again and gets the same count, while nothing
        // else is left to do.
        const migrations::DatabaseRun again = migrations::migrateDatabase(d->db());
        QCOMPARE(again.applied, 0);
        QCOMPARE(again.alreadyThere, 0);
        QCOMPARE(again.failed, r.failed);
    }

    void databaseWithSomeApplied()
    {
        test::TestDatabase *d = legacyDatabase(0);
        QVERIFY(d);
        // makeLegacy() dropped the record table, so it has to be made again before the numbers 1
        // to 30 can be inserted below.
        QVERIFY(migrations::ensureRecordTable(d->db()));
        // It had everything up to 30 (local came in with 20 to 22, so it is put back).
        QVERIFY(d->exec(QStringLiteral("ALTER TABLE indiepi ADD local varchar(50) DEFAULT NULL")));
        QVERIFY(d->exec(QStringLiteral("ALTER TABLE indifer ADD local varchar(50) DEFAULT NULL")));
        QVERIFY(d->exec(QStringLiteral("ALTER TABLE epi ADD ajustapat varchar(1) DEFAULT 'N'")));
        // The epi row has Prateleira 3 as its location. If statement 23 ran again it would copy
        // that over this blank, which is what the check further down looks for.
        QVERIFY(d->exec(QStringLiteral("UPDATE indiepi SET local = '' WHERE Codigo = 'LG000001'")));
        for (int n = 1; n <= 30; ++n)
            QVERIFY(d->exec(QStringLiteral("INSERT INTO atualizacaotabelas (Numero) VALUES (%1)").arg(n)));
        const migrations::DatabaseRun r = migrations::migrateDatabase(d->db());
        QCOMPARE(r.skipped, 30);
        // 127 statements less the 30 recorded ones leaves 97, however these are spread over
        // applied, already there and failed.
        QCOMPARE(r.applied + r.alreadyThere + r.failed, 97);
        // 23 is not run again: the blank location stays blank.
        QCOMPARE(d->scalar(QStringLiteral("SELECT local FROM indiepi WHERE Codigo = 'LG000001'")).toString(), QString());
        // The empty-NULL repair of 17 did not run either: it was recorded.
        QVERIFY(d->scalar(QStringLiteral("SELECT Empresa FROM empregados WHERE Matricula = '00000077'")).isNull());
        QVERIFY(hasColumn(*d, QStringLiteral("numeros"), QStringLiteral("hifen")));
        QVERIFY(hasColumn(*d, QStringLiteral("empresa"), QStringLiteral("logopatrocinado")));
        QCOMPARE(migrations::appliedNumbers(d->db()).size(), 127 - r.failed);
    }

    void twoDatabasesThenOneAddedLater()
    {
        test::TestDatabase *a = legacyDatabase(0);
        test::TestDatabase *b = legacyDatabase(1);
        QVERIFY(a && b);
        writeList({targetOf(*a, QStringLiteral("Alfa")), targetOf(*b, QStringLiteral("Beta"))});

        MigrationPlan plan = connection::migrationPlan(zodi(), cfg());
        QCOMPARE(plan.storedDate, QStringLiteral("01/01/1900")); // new workstation
        QCOMPARE(zodi::migrationDate(zodi()), QStringLiteral("01/01/1900"));
        QCOMPARE(plan.targets.size(), 2);
        QList<QPair<int, int>> progress;
        // The callback holds a reference to the local list. The plan is replaced as a whole
        // further down, so the second run does not add to it.
        plan.options.progress = [&](int done, int total) { progress << qMakePair(done, total); };
        migrations::RunResult r = migrations::run(plan.targets, plan.options);
        // run() only returns the newest date it saw; writing it to the settings file is this
        // separate step. Without it the date check below would still find 01/01/1900.
        plan.storeDate(r.lastDateSeen);
        QCOMPARE(r.databases.size(), 2);
        for (const migrations::DatabaseRun &db : r.databases) {
            QCOMPARE(db.status, migrations::DatabaseRun::Migrated);
            QVERIFY(db.applied > 10);
        }
        // Both databases were given the same legacy shape, so the same number of statements must
        // take effect in each.
        QCOMPARE(r.databases[0].applied, r.databases[1].applied);
        QVERIFY(hasColumn(*a, QStringLiteral("numeros"), QStringLiteral("hifen")));
        QVERIFY(hasColumn(*b, QStringLiteral("numeros"), QStringLiteral("hifen")));
        QCOMPARE(zodi::migrationDate(zodi()), migrations::newestDate());
        // The total covers the whole run and not one database: 2 databases times 127 statements.
        QCOMPARE(progress.last(), qMakePair(254, 254));

        // A third company joins the list after the date has moved on: it gets all it lacks.
        test::TestDatabase *c = legacyDatabase(2);
        QVERIFY(c);
        writeList({targetOf(*a, QStringLiteral("Alfa")), targetOf(*b, QStringLiteral("Beta")),
                   targetOf(*c, QStringLiteral("Gama"))});
        plan = connection::migrationPlan(zodi(), cfg());
        QCOMPARE(plan.storedDate, migrations::newestDate());
        r = migrations::run(plan.targets, plan.options);
        QCOMPARE(r.databases.size(), 3);
        QCOMPARE(r.databases[0].applied, 0);
        QCOMPARE(r.databases[1].applied, 0);
        // The stored date is already the newest one, yet nothing is skipped for the third
        // database, because its own record is empty. The first two have theirs and apply nothing.
        QCOMPARE(r.databases[2].skipped, 0);
        QVERIFY(r.databases[2].applied > 10);
        QVERIFY(hasColumn(*c, QStringLiteral("indiepi"), QStringLiteral("local")));
        QVERIFY(hasIndex(*c, QStringLiteral("saidainsumos"), QStringLiteral("SaidaInsumos_IDX3")));
        QCOMPARE(c->scalar(QStringLiteral("SELECT local FROM indiepi WHERE Codigo = 'LG000001'")).toString(),
                 QStringLiteral("Prateleira 3"));
    }

    void unreachableEntriesSkipOnlyThemselves()
    {
        test::TestDatabase *d = legacyDatabase(0);
        QVERIFY(d);
        // The system completes the TCP connection for a listening socket even though no code here
        // accepts it. In the MySQL protocol the server sends the first packet, so the client is
        // connected and then waits for a greeting that does not come.
        QTcpServer silent; // accepts and never speaks
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        migrations::Target wrong = targetOf(*d, QStringLiteral("Senha errada"));
        wrong.password = QStringLiteral("nao-e-esta");
        migrations::Target mute = targetOf(*d, QStringLiteral("Mudo"));
        // The numeric address matters: with "localhost" the MySQL client on Unix uses the local
        // socket file and ignores the port, so it would reach the real server.
        mute.host = QStringLiteral("127.0.0.1");
        mute.port = QString::number(silent.serverPort());
        migrations::Target badPort = targetOf(*d, QStringLiteral("Porta"));
        badPort.port = QStringLiteral("abc");
        migrations::Target noDb = targetOf(*d, QStringLiteral("Sem base"));
        noDb.database.clear();
        migrations::RunOptions o;
        o.limitMs = 1000;
        // The good database comes last, so it is migrated only if none of the four before it ended
        // the run. The results keep the order of the targets, which the indexes below rely on.
        const migrations::RunResult r = migrations::run({wrong, mute, badPort, noDb, targetOf(*d, QStringLiteral("Boa"))}, o);
        QCOMPARE(r.databases.size(), 5);
        QCOMPARE(r.databases[0].status, migrations::DatabaseRun::Refused);
        // The error text may end up on screen or in a log, so it must not carry the password that
        // was tried.
        QVERIFY(!r.databases[0].error.contains(QStringLiteral("nao-e-esta")));
        QCOMPARE(r.databases[1].status, migrations::DatabaseRun::TimedOut);
        QCOMPARE(r.databases[2].status, migrations::DatabaseRun::BadPort);
        QCOMPARE(r.databases[3].status, migrations::DatabaseRun::Skipped);
        QCOMPARE(r.databases[4].status, migrations::DatabaseRun::Migrated);
        QCOMPARE(r.lastDateSeen, migrations::newestDate());
        // Nothing reached: the date is left empty, so everything is looked at again next time.
        const migrations::RunResult none = migrations::run({badPort, noDb}, o);
        QCOMPARE(none.lastDateSeen, QString());
    }

    // The only server accepts and never speaks: the table updates wait for it once,
    // and the connection step after them gives up at once instead of waiting again.
    void silentOnlyServerIsWaitedForOnce()
    {
        // The note of silent servers belongs to the process and not to one run, so what an earlier
        // case left behind is cleared before the wait is timed.
        db::forgetSilentServers();
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        migrations::Target mute = targetOf(database(0), QStringLiteral("Zodi.ini"));
        mute.host = QStringLiteral("127.0.0.1");
        mute.port = QString::number(silent.serverPort());
        constexpr int limit = 2000;
        migrations::RunOptions o;
        o.limitMs = limit;
        QElapsedTimer t;
        // One timer covers both steps, the table updates and the connection after them, so a
        // second wait would show in the total.
        t.start();
        const migrations::RunResult r = migrations::run({mute}, o);
        QCOMPARE(r.databases[0].status, migrations::DatabaseRun::TimedOut);
        Session s;
        s.ServidorBanco = mute.host;
        s.PortaBanco = mute.port;
        s.BaseDados = mute.database;
        s.UsuarioBanco = mute.user;
        s.SenhaBanco = mute.password;
        connection::ConnectOptions co;
        co.limitMs = limit;
        co.logPath = m_dir.filePath(QStringLiteral("LogErro.txt"));
        // The prompt is not passed to conectaBase, yet it is where the message shown arrives, so
        // it has to exist before the call.
        test::ScriptedPrompt prompt;
        const connection::ConnectResult c = connection::conectaBase(s, co);
        const qint64 elapsed = t.elapsed();
        QCOMPARE(int(c.status), int(connection::ConnectResult::TimedOut));
        QCOMPARE(prompt.lastMessage(), connection::timeoutMessage());
        QVERIFY2(prompt.lastDetail().contains(QStringLiteral("não respondeu")), qPrintable(prompt.lastDetail()));
        // With a limit of 2000 ms the total must lie between 1900 and 3500. The lower bound shows
        // that the server was waited for at all; a second wait would bring the total to about
        // 4000.
        QVERIFY2(elapsed >= limit - 100 && elapsed < limit + 1500, qPrintable(QString::number(elapsed)));
        // The next start tries it again.
        db::forgetSilentServers();
        QVERIFY(!db::isSilentServer(mute.host, silent.serverPort()));
    }

    // Two branches on a server that does not answer and a company that works: the
    // server is waited for once, the other branch is not tried, and the working
    // company is updated and opened.
    void silentBranchesCostOneWait()
    {
        db::forgetSilentServers();
        test::TestDatabase &good = database(1);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        migrations::Target north = targetOf(good, QStringLiteral("Filial Norte"));
        north.host = QStringLiteral("127.0.0.1");
        north.port = QString::number(silent.serverPort());
        // Same host and port, but another name and database: a server found silent is remembered
        // by its address, whatever database is asked for on it.
        migrations::Target south = north;
        south.name = QStringLiteral("Filial Sul");
        south.database = QStringLiteral("filial_sul");
        writeList({north, south, targetOf(good, QStringLiteral("Matriz"))});
        zodi::setMigrationDate(QStringLiteral("01/01/1900"), zodi());
        MigrationPlan plan = connection::migrationPlan(zodi(), cfg());
        QCOMPARE(plan.targets.size(), 3);
        constexpr int limit = 2000;
        plan.options.limitMs = limit;
        QStringList tried;
        // Set before the window is made, because the window takes the plan in its constructor.
        plan.options.trying = [&](const migrations::Target &t) { tried << t.name; };
        TableUpdateWindow w(plan);
        QElapsedTimer t;
        t.start();
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.hasRun() && !w.isVisible(), 30000);
        const qint64 elapsed = t.elapsed();
        // The second branch is still announced although its server is not waited for again, so it
        // appears in this list and gets the status TimedOut.
        QCOMPARE(tried, (QStringList{"Filial Norte", "Filial Sul", "Matriz"}));
        const auto &dbs = w.result().databases;
        QCOMPARE(dbs[0].status, migrations::DatabaseRun::TimedOut);
        QCOMPARE(dbs[1].status, migrations::DatabaseRun::TimedOut);
        QCOMPARE(dbs[2].status, migrations::DatabaseRun::Migrated);
        // Two waits alone would take 4000 ms, so staying below that shows that the second branch
        // cost none.
        QVERIFY2(elapsed < 2 * limit, qPrintable(QString::number(elapsed)));
        QCOMPARE(zodi::migrationDate(zodi()), migrations::newestDate());

        Session s;
        const db::Params p = good.params();
        s.ServidorBanco = p.host;
        s.PortaBanco = QString::number(p.port);
        s.BaseDados = p.database;
        s.UsuarioBanco = p.user;
        s.SenhaBanco = p.password;
        connection::ConnectOptions co;
        co.connectionName = QStringLiteral("matriz");
        co.logPath = m_dir.filePath(QStringLiteral("LogErro.txt"));
        test::ScriptedPrompt prompt;
        t.restart();
        const connection::ConnectResult c = connection::conectaBase(s, co);
        QVERIFY2(c.status == connection::ConnectResult::Ok, qPrintable(prompt.allMessages().join(" | ")));
        QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
        db::disconnect(co.connectionName);
    }

    // The window says which database it is trying; Escape skips the one waited for
    // and the updates go on with the next.
    void escapeSkipsTheDatabaseWaitedFor()
    {
        db::forgetSilentServers();
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        migrations::Target mute = targetOf(database(1), QStringLiteral("Obra Leste"));
        mute.host = QStringLiteral("127.0.0.1");
        mute.port = QString::number(silent.serverPort());
        MigrationPlan plan;
        plan.storedDate = QStringLiteral("01/01/1900");
        plan.targets = {mute, targetOf(database(1), QStringLiteral("Matriz"))};
        // Far above the 20 seconds allowed further down, so the case can pass only if Escape, and
        // not the time limit, ended the wait.
        plan.options.limitMs = 60000;
        TableUpdateWindow w(plan);
        QElapsedTimer t;
        t.start();
        // The wait runs inside the window's own loop: the key comes from a timer there.
        QString shown;
        int seen = 0;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            // seen goes up only while the label names the silent database, because the left side
            // is tested first. The key is sent on the sixth such tick, about 300 ms into the wait.
            if (!w.tryingLabel()->text().contains(QStringLiteral("Obra Leste")) || ++seen < 6)
                return;
            // Stopped before the key is sent, so that a second Escape cannot reach the next
            // database.
            user.stop();
            shown = w.tryingLabel()->text();
            // Saves a picture of the waiting window only when the variable names a directory; a
            // normal run writes nothing here.
            const QString shot = qEnvironmentVariable("TAVELMOR_SHOT_DIR");
            if (!shot.isEmpty())
                w.grab().save(QDir(shot).filePath(QStringLiteral("table_update_waiting.png")));
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        user.start(50);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.hasRun() && !w.isVisible(), 30000);
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(shown.contains(QStringLiteral("Esc")), qPrintable(shown));
        QCOMPARE(w.result().databases[0].status, migrations::DatabaseRun::Cancelled);
        QCOMPARE(w.result().databases[1].status, migrations::DatabaseRun::Migrated);
        // Skipped by the user, not found silent: the connection step would still try it.
        QVERIFY(!db::isSilentServer(mute.host, silent.serverPort()));
    }

    void listFileWithoutBlocks()
    {
        // The file exists but has only its first line and no # block, so the plan has no targets.
        writeList({});
        // A real date is stored first, so that the empty one read at the end shows it was cleared
        // and not merely missing.
        zodi::setMigrationDate(QStringLiteral("08/03/2023"), zodi());
        TableUpdateWindow w(connection::migrationPlan(zodi(), cfg()));
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.hasRun() && !w.isVisible(), 10000);
        QVERIFY(w.result().databases.isEmpty());
        // No database reached the list: the date is left empty and every database is
        // looked at again next time.
        QCOMPARE(zodi::migrationDate(zodi()), QString());
        // Opening for reading fails on a missing file, so this shows that the empty date above
        // comes from a settings file that is still there.
        QVERIFY(QFile(zodi()).open(QIODevice::ReadOnly));
    }

    void windowAtStart()
    {
        test::TestDatabase *d = legacyDatabase(0);
        QVERIFY(d);
        const db::Params p = d->params();
        QFile f(zodi());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The calls to arg fill the lowest numbers still open: the first takes %1 and %2, the port
        // takes %3, and the last takes %4 and %5. No list file is written in this case, so the
        // single database comes from this section.
        f.write(QStringLiteral("[BASE DE DADOS]\r\nDataBase=%1\r\nServer=%2\r\nPorta=%3\r\nUserID=%4\r\nPassword=%5\r\n"
                               "[Atualizado]\r\nData=16/05/2021\r\n")
                    .arg(p.database, p.host).arg(p.port).arg(p.user, p.password).toLatin1());
        // Closed by hand because migrationPlan() reads the file while f is still in scope, and
        // buffered text might not have reached the disk yet.
        f.close();
        qputenv("TAVELMOR_SUPPORT_EMAIL", "suporte@example.invalid");
        TableUpdateWindow w(connection::migrationPlan(zodi(), cfg()));
        QCOMPARE(w.objectName(), QStringLiteral("TForm171"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Atualização de tabelas"));
        QCOMPARE(w.baseDateText(), QStringLiteral("Data base: 16/05/2021"));
        w.show();
        w.grab().save(QStringLiteral("table_update.png"));
        QTRY_VERIFY_WITH_TIMEOUT(w.hasRun() && !w.isVisible(), 60000);
        QCOMPARE(w.result().databases.size(), 1);
        QCOMPARE(w.result().databases[0].status, migrations::DatabaseRun::Migrated);
        // The record decides, not the date: statement 1 (2019) ran too.
        QVERIFY(hasIndex(*d, QStringLiteral("saidainsumos"), QStringLiteral("SaidaInsumos_IDX3")));
        QCOMPARE(zodi::migrationDate(zodi()), migrations::newestDate());
        QCOMPARE(w.progressBar()->value(), w.progressBar()->maximum());
    }
};

// The cases show widgets, so the macro has to create a QApplication, which it does when Qt Widgets
// is linked. The moc file is included because the Q_OBJECT class is declared in this source and
// not in a header.
QTEST_MAIN(TestMigrations)
#include "test_migrations.moc"
