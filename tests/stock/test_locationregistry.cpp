// The storage-location registry against the real database: the rename cascade in
// one transaction over every table that stores a location name, the delete guard
// and who may change what.
#include "data/Db.h"
#include "shell/session/Session.h"
#include "stock/core/LocationRegistry.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;
using Outcome = LocationRegistry::Outcome;

// Runs renames, deletions and additions through LocationRegistry and checks both the outcome
// returned and what the tables then hold. The lists renamedColumns() and guardedColumns() steer
// most tests: clearAll empties their tables, insertRef plants a name in a column and holding
// counts where it ended up, so a column added to the lists is covered without new test code. The
// tests share one database, and those that write rows call clearAll first. The declaration lets a
// LocationColumn be a column of test data.
Q_DECLARE_METATYPE(LocationColumn)

class TestLocationRegistry : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Counts on across tables and tests and is not set back, so that the made-up numbers and texts
    // of two rows differ and do not collide in a unique key.
    int serial = 0;

    // Gives "table.column" in lower case, such as "transfloc.lorigem", so that names from the
    // lists and names from the schema compare equal however each side spells them.
    static QString key(const LocationColumn &c) { return c.table.toLower() + QLatin1Char('.') + c.column.toLower(); }

    // Inserts a row into table with `column` = name, filling the other mandatory
    // columns with made-up values.
    bool insertRef(const LocationColumn &c, const QString &name)
    {
        // Asks the schema which columns an INSERT may not leave out: those that are NOT NULL, have
        // no default and do not count up by themselves. A mandatory column added to a table later
        // is then filled without a change here.
        db::Query cols(tdb->db());
        if (!cols.run(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                     "WHERE table_schema = DATABASE() AND table_name = :t AND is_nullable = 'NO' "
                                     "AND column_default IS NULL AND extra NOT LIKE '%auto_increment%'"),
                      {{"t", c.table}}))
            return false;
        // Table and column names cannot be bound as values, so they are quoted into the text,
        // while the location name goes in as a bound value and may hold an apostrophe.
        QStringList names{db::quoteIdentifier(c.column)};
        QStringList marks{QStringLiteral(":loc")};
        QVariantMap binds{{"loc", name}};
        int i = 0;
        while (cols.next()) {
            const QString col = cols.value(0).toString();
            // The location column may be mandatory itself. Naming it a second time would make the
            // INSERT fail.
            if (col.compare(c.column, Qt::CaseInsensitive) == 0)
                continue;
            const QString type = cols.value(1).toString();
            // Gives v0, v1 and so on, which cannot clash with the name "loc" used for the
            // location.
            const QString m = QStringLiteral("v%1").arg(i++);
            names << db::quoteIdentifier(col);
            marks << QLatin1Char(':') + m;
            ++serial;
            // The test for "int" also takes in bigint, smallint and the like. A type not named in
            // these branches gets the number as text, which suits character columns.
            if (type.contains(QLatin1String("int")) || type == QLatin1String("double"))
                binds.insert(m, serial);
            else if (type == QLatin1String("date") || type == QLatin1String("datetime"))
                binds.insert(m, QDate(2020, 1, 1));
            else
                binds.insert(m, QString::number(serial));
        }
        db::Query ins(tdb->db());
        // The three texts go into one arg call, which replaces them in a single pass, so a percent
        // sign inside one of them is not taken for a placeholder.
        const bool ok = ins.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(db::quoteIdentifier(c.table), names.join(','), marks.join(',')),
                                binds);
        // The caller sees just false, so the server's message is written out here.
        if (!ok)
            qWarning() << c.table << ins.lastError().text();
        return ok;
    }
    // Gives -1 when the count cannot be read. The tests expect 0 or 1, so a failed query cannot
    // pass for "no row left".
    qint64 holding(const LocationColumn &c, const QString &name)
    {
        db::Query q(tdb->db());
        // BINARY: an exact count, whatever the collation says.
        q.run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BINARY %2 = BINARY :n")
                  .arg(db::quoteIdentifier(c.table), db::quoteIdentifier(c.column)),
              {{"n", name}});
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    // The catalogues and permiteloc are among the renamed columns, so default locations and hidden
    // marks go too. The users go as well, since a row left by an earlier test would decide the
    // rights of a later one. A table listed for two columns is emptied twice, which does no harm.
    void clearAll()
    {
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM localizacao")));
        QVERIFY(tdb->exec(QStringLiteral("DELETE FROM usuarios")));
        for (const LocationColumn &c : locations::renamedColumns())
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(c.table)));
    }
    // Writes straight to the table, so that the setup does not lean on adiciona, which is itself
    // under test.
    void addLocation(const QString &n)
    {
        db::Query q(tdb->db());
        QVERIFY(q.run(QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES (:n)"), {{"n", n}}));
    }
    // The row's Tipo is 'O' for each user; the access test varies the type in the session instead.
    void addUser(const QString &u, const QString &verCadastD)
    {
        db::Query q(tdb->db());
        QVERIFY(q.run(QStringLiteral("INSERT INTO usuarios (Usuario, Tipo, VerCadastD) VALUES (:u, 'O', :v)"),
                      {{"u", u}, {"v", verCadastD}}));
    }
    // Turns SessaoPadrao off, so that the user's own row and type count. The plain Session()
    // passed elsewhere is the default session, which may add and delete without a user row.
    static Session userSession(const QString &user, const QString &tipo = QStringLiteral("O"))
    {
        Session s;
        s.UsuarioAtual = user;
        s.TipoUsuario = tipo;
        s.SessaoPadrao = false;
        return s;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    void cleanupTestCase() { tdb.reset(); }

    // Compares the lists in the code with the schema itself, so a table that gains a location
    // column cannot be forgotten in the cascade.
    void everyLocationColumnOfTheSchemaIsCovered()
    {
        // Columns that hold a location name, as the schema names them.
        db::Query q(tdb->db());
        // Finds columns by these four names. The table localizacao is left out because it is the
        // registry, not a reference to it.
        QVERIFY(q.run(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                     "WHERE table_schema = DATABASE() AND column_name IN ('Local', 'Localizacao', 'LOrigem', 'LDestino') "
                                     "AND table_name <> 'localizacao'")));
        QSet<QString> schema;
        while (q.next())
            schema.insert(q.value(0).toString().toLower() + QLatin1Char('.') + q.value(1).toString().toLower());
        QSet<QString> renamed, guarded;
        for (const LocationColumn &c : locations::renamedColumns())
            renamed.insert(key(c));
        for (const LocationColumn &c : locations::guardedColumns())
            guarded.insert(key(c));
        // Equal sets check both directions: a schema column missing from the list fails, and so
        // does a listed column the schema does not have.
        QCOMPARE(renamed, schema);
        // Shows where the line runs: a move blocks the deletion of a location, while an item's
        // default location or a user's hidden mark does not.
        QVERIFY(guarded.contains(QStringLiteral("transfloc.lorigem")));
        QVERIFY(guarded.contains(QStringLiteral("indiidi.local")));
        QVERIFY(!guarded.contains(QStringLiteral("itens.localizacao")));
        QVERIFY(!guarded.contains(QStringLiteral("permiteloc.local")));
        QCOMPARE(guarded.size(), renamed.size() - 4); // the three catalogues and permiteloc

        // Every one of them leads an index, so the cascade and the guard never scan.
        QVERIFY(q.run(QStringLiteral("SELECT DISTINCT table_name, column_name FROM information_schema.statistics "
                                     "WHERE table_schema = DATABASE() AND seq_in_index = 1")));
        // Holds columns that stand first in an index. A column in second place, as Local would be
        // in a key on (Codigo, Local), cannot be looked up by location alone and so does not
        // count.
        QSet<QString> indexed;
        while (q.next())
            indexed.insert(q.value(0).toString().toLower() + QLatin1Char('.') + q.value(1).toString().toLower());
        for (const QString &c : renamed)
            QVERIFY2(indexed.contains(c), qPrintable(c));
    }

    void renameCarriesTheNameEverywhere_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("apostrophe") << QStringLiteral("Galpão D'Ávila") << QStringLiteral("Galpão d'Ávila Norte");
        // Under a comparison that ignores case the old and new names are the same, so the
        // duplicate check must not take the location for its own duplicate.
        QTest::newRow("case only") << QStringLiteral("depósito central") << QStringLiteral("Depósito Central");
        // The new name is full of quotes and must arrive in each column as plain text, character
        // for character.
        QTest::newRow("to an apostrophe") << QStringLiteral("Sala 1") << QStringLiteral("Sala ' OR '1'='1");
    }
    // Plants two names in each column and renames one of them. Afterwards each column must hold
    // the new name once, the old one not at all and the untouched one once, which catches a missed
    // column as well as an update without its WHERE.
    void renameCarriesTheNameEverywhere()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        clearAll();
        addLocation(from);
        addLocation(QStringLiteral("Outro"));
        // Each call writes the name into one column. Where a table has two location columns the
        // other gets a made-up value or is left out, so the count for each column stays at exactly
        // one.
        for (const LocationColumn &c : locations::renamedColumns()) {
            QVERIFY2(insertRef(c, from), qPrintable(key(c)));
            QVERIFY(insertRef(c, QStringLiteral("Outro")));
        }
        // The estoque tables have one row per (Codigo, Local): use another code.
        LocationRegistry reg(tdb->db());
        Session s; // the default session
        const auto r = reg.renomeia(s, from, to);
        QVERIFY2(r.outcome == Outcome::Done, qPrintable(r.error));
        for (const LocationColumn &c : locations::renamedColumns()) {
            QVERIFY2(holding(c, to) == 1, qPrintable(key(c)));
            QVERIFY2(holding(c, from) == 0, qPrintable(key(c)));
            QVERIFY2(holding(c, QStringLiteral("Outro")) == 1, qPrintable(key(c)));
        }
        const QStringList names = reg.locais();
        // Compared as sets because the order is of no interest here. The outer parentheses keep
        // the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(QSet<QString>(names.begin(), names.end()), (QSet<QString>{to, QStringLiteral("Outro")}));
    }

    // The outcome travels as int and is compared as int, so the enum itself needs no metatype.
    void refusedRenamesMoveNothing_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("outcome");
        QTest::newRow("existing name") << QStringLiteral("Outro") << int(Outcome::Duplicate);
        QTest::newRow("existing name, other case") << QStringLiteral("OUTRO") << int(Outcome::Duplicate);
        // Two blanks count as an empty name.
        QTest::newRow("empty") << QStringLiteral("  ") << int(Outcome::Empty);
        // 51 characters must be refused outright, not cut short and stored.
        QTest::newRow("too long") << QString(51, QLatin1Char('x')) << int(Outcome::Error);
        // Not a Duplicate, although the name is already registered: the location found is the one
        // being renamed.
        QTest::newRow("same name") << QStringLiteral("Almox") << int(Outcome::Unchanged);
    }
    // Whatever the reason for the refusal, each column must still hold the old name once and the
    // registry its two rows.
    void refusedRenamesMoveNothing()
    {
        QFETCH(QString, to);
        QFETCH(int, outcome);
        clearAll();
        addLocation(QStringLiteral("Almox"));
        addLocation(QStringLiteral("Outro"));
        for (const LocationColumn &c : locations::renamedColumns())
            QVERIFY(insertRef(c, QStringLiteral("Almox")));
        const auto r = LocationRegistry(tdb->db()).renomeia(Session(), QStringLiteral("Almox"), to);
        QCOMPARE(int(r.outcome), outcome);
        // For "OUTRO" too, existing gives the name as it is stored, "Outro".
        if (r.outcome == Outcome::Duplicate)
            QCOMPARE(r.existing, QStringLiteral("Outro"));
        for (const LocationColumn &c : locations::renamedColumns())
            QVERIFY2(holding(c, QStringLiteral("Almox")) == 1, qPrintable(key(c)));
        QCOMPARE(tdb->count(QStringLiteral("localizacao")), qint64(2));
    }

    void aFailureInTheCascadeUndoesTheRename()
    {
        // An unregistered "Novo" already holds a stock row of the same item: the
        // stock update breaks the unique key half-way through the cascade.
        clearAll();
        addLocation(QStringLiteral("Velho"));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO epi (Codigo, Localizacao) VALUES ('00000001', 'Velho')")));
        // The epi and estoquee rows can be renamed without a clash. They are there to show that
        // updates which succeeded are taken back with the one that failed.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001', 'Velho', 1)")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000001', 'Velho', 1), ('00000001', 'Novo', 2)")));
        const auto r = LocationRegistry(tdb->db()).renomeia(Session(), QStringLiteral("Velho"), QStringLiteral("Novo"));
        QCOMPARE(r.outcome, Outcome::Error);
        QVERIFY(!r.error.isEmpty());
        // The registry, the stock and the catalogue are checked one by one: the old name must be
        // back in all three.
        QCOMPARE(tdb->count(QStringLiteral("localizacao"), QStringLiteral("Localizacao = 'Velho'")), qint64(1));
        QCOMPARE(tdb->count(QStringLiteral("estoquee"), QStringLiteral("Local = 'Velho'")), qint64(1));
        QCOMPARE(tdb->count(QStringLiteral("epi"), QStringLiteral("Localizacao = 'Velho'")), qint64(1));
    }

    // Makes one case for each guarded column, named after it, so a failure says which reference
    // was overlooked.
    void deleteGuardRefusesEveryReference_data()
    {
        QTest::addColumn<LocationColumn>("column");
        for (const LocationColumn &c : locations::guardedColumns())
            QTest::newRow(qPrintable(key(c))) << c;
    }
    // The registered location has one reference, in the column under test, besides the default
    // location of an item, which does not block a deletion.
    void deleteGuardRefusesEveryReference()
    {
        QFETCH(LocationColumn, column);
        clearAll();
        const QString name = QStringLiteral("Pátio d'Oeste");
        addLocation(name);
        // A deletion clears this default location. The last check of the test finds it still
        // filled, so the refusal came before anything was written.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO itens (Codigo, Localizacao) VALUES ('00000001', 'Pátio d''Oeste')")));
        QVERIFY(insertRef(column, name));
        LocationRegistry reg(tdb->db());
        const auto r = reg.exclui(Session(), name);
        QCOMPARE(r.outcome, Outcome::InUse);
        // The place is reported in the list's own spelling, without the lower case that key
        // applies.
        QCOMPARE(r.where, column.table + QLatin1Char('.') + column.column);
        QCOMPARE(tdb->count(QStringLiteral("localizacao")), qint64(1));
        QCOMPARE(tdb->count(QStringLiteral("itens"), QStringLiteral("Localizacao <> ''")), qint64(1));
    }

    void deleteCases()
    {
        clearAll();
        LocationRegistry reg(tdb->db());
        // A default location of items only: deleted, the items' default cleared.
        addLocation(QStringLiteral("Prateleira d'A"));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO epi (Codigo, Localizacao) VALUES ('00000001', 'Prateleira d''A')")));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO insumos (Codigo, Localizacao) VALUES ('00000001', 'Outro')")));
        QCOMPARE(reg.exclui(Session(), QStringLiteral("Prateleira d'A")).outcome, Outcome::Done);
        QCOMPARE(tdb->count(QStringLiteral("localizacao")), qint64(0));
        // A null and an empty QString compare equal, so the cleared default may be stored either
        // way.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Localizacao FROM epi")).toString(), QString());
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Localizacao FROM insumos")).toString(), QStringLiteral("Outro"));

        // A stock row at quantity 0 still refers to it.
        addLocation(QStringLiteral("Zero"));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000001', 'Zero', 0)")));
        QCOMPARE(reg.exclui(Session(), QStringLiteral("Zero")).outcome, Outcome::InUse);

        // Hidden from the user: refused before anything else.
        addLocation(QStringLiteral("Oculto"));
        // joao may delete locations by his own row, so the refusal can come only from the hidden
        // mark in permiteloc.
        addUser(QStringLiteral("joao"), QStringLiteral("S"));
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO permiteloc (Usuario, Local) VALUES ('joao', 'Oculto')")));
        QCOMPARE(reg.exclui(userSession(QStringLiteral("joao")), QStringLiteral("Oculto")).outcome, Outcome::Denied);
        // The mark belongs to joao and is no reference in the sense of the guard, so the default
        // session deletes the same location.
        QCOMPARE(reg.exclui(Session(), QStringLiteral("Oculto")).outcome, Outcome::Done);

        // Already gone.
        QCOMPARE(reg.exclui(Session(), QStringLiteral("Nunca")).outcome, Outcome::NotFound);
    }

    // Takes away a table the guard has to read. A question that could not be answered must end as
    // Error, not as "no references found".
    void aGuardThatFailsRefusesTheDelete()
    {
        clearAll();
        addLocation(QStringLiteral("Livre"));
        QVERIFY(tdb->exec(QStringLiteral("RENAME TABLE transfloc TO transfloc_fora")));
        const auto r = LocationRegistry(tdb->db()).exclui(Session(), QStringLiteral("Livre"));
        // Put back before the first comparison: a failed check leaves the function, and the tests
        // after it would miss the table.
        QVERIFY(tdb->exec(QStringLiteral("RENAME TABLE transfloc_fora TO transfloc")));
        QCOMPARE(r.outcome, Outcome::Error);
        QCOMPARE(tdb->count(QStringLiteral("localizacao")), qint64(1));
    }

    // A user row decides through VerCadastD: "S" or empty allows, "N" refuses even an
    // administrator. Without a row, the administrator type or the default session is needed. The
    // name is editable where adding is allowed and the session also has VerCadast.
    void access_data()
    {
        // The sign "-" is needed for "no row" because an empty VerCadastD is a case of its own.
        QTest::addColumn<QString>("userRow");  // VerCadastD of the user's row, "-" no row
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("defaultSession");
        QTest::addColumn<bool>("verCadast");
        QTest::addColumn<bool>("canAddDelete");
        QTest::addColumn<bool>("nameEditable");
        QTest::newRow("row S") << "S" << "O" << false << true << true << true;
        QTest::newRow("row N") << "N" << "O" << false << true << false << false;
        QTest::newRow("row N, administrator") << "N" << "A" << false << true << false << false;
        QTest::newRow("row empty") << "" << "O" << false << true << true << true;
        // The one case where the two answers differ: locations may be added and deleted, but their
        // names not changed.
        QTest::newRow("row S, no VerCadast") << "S" << "O" << false << false << true << false;
        QTest::newRow("no row") << "-" << "O" << false << true << false << false;
        QTest::newRow("no row, administrator") << "-" << "A" << false << true << true << true;
        QTest::newRow("no row, default session") << "-" << "A" << true << true << true << true;
        QTest::newRow("no row, default session, not A") << "-" << "O" << true << true << true << true;
    }
    // Asks for the rights first and then tries the actions, so a caller that ignores the answers
    // is still held to them.
    void access()
    {
        QFETCH(QString, userRow);
        QFETCH(QString, tipo);
        QFETCH(bool, defaultSession);
        QFETCH(bool, verCadast);
        QFETCH(bool, canAddDelete);
        QFETCH(bool, nameEditable);
        clearAll();
        addLocation(QStringLiteral("A"));
        if (userRow != QLatin1String("-"))
            addUser(QStringLiteral("maria"), userRow);
        Session s = userSession(QStringLiteral("maria"), tipo);
        s.SessaoPadrao = defaultSession;
        // This right is read from the session, unlike VerCadastD, which is in the user's row.
        s.direitos.set(QStringLiteral("VerCadast"), verCadast ? QStringLiteral("S") : QStringLiteral("N"));
        LocationRegistry reg(tdb->db());
        QCOMPARE(reg.acesso(s).canAddDelete, canAddDelete);
        QCOMPARE(reg.nomeEditavel(s, QStringLiteral("A")), nameEditable);
        // The domain refuses what the window would not offer.
        const auto add = reg.adiciona(s, QStringLiteral("B"));
        // Compares just success or failure, so the kind of refusal is left open.
        QCOMPARE(add.outcome == Outcome::Done, canAddDelete);
        // Where this is allowed A no longer exists afterwards, so nomeEditavel had to be asked
        // about it before.
        const auto ren = reg.renomeia(s, QStringLiteral("A"), QStringLiteral("C"));
        QCOMPARE(ren.outcome == Outcome::Done, nameEditable);
        // A hidden location is never editable.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO permiteloc (Usuario, Local) VALUES ('maria', 'Z')")));
        // Z is not even registered; the mark alone decides. The check runs for each case above,
        // the administrator and the default session included.
        QVERIFY(!reg.nomeEditavel(s, QStringLiteral("Z")));
    }

    void addRefusesADuplicate()
    {
        clearAll();
        addLocation(QStringLiteral("Almoxarifado"));
        LocationRegistry reg(tdb->db());
        // Differs from the stored name in case and by a blank at the end, and still counts as the
        // same location.
        const auto r = reg.adiciona(Session(), QStringLiteral("almoxarifado "));
        QCOMPARE(r.outcome, Outcome::Duplicate);
        QCOMPARE(r.existing, QStringLiteral("Almoxarifado"));
        QCOMPARE(reg.adiciona(Session(), QString()).outcome, Outcome::Empty);
        QCOMPARE(reg.adiciona(Session(), QStringLiteral("Galpão d'Água")).outcome, Outcome::Done);
        // The order counts here. The list also shows that the two refused additions left no row
        // behind.
        QCOMPARE(reg.locais(), (QStringList{QStringLiteral("Almoxarifado"), QStringLiteral("Galpão d'Água")}));
    }
};

// No widget is used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestLocationRegistry)
#include "test_locationregistry.moc"
