/*
 * Runs the small value lists (job groups, posts, sectors, shifts, contracts, owners and the like)
 * with one set of statements driven by a description per window. build fills the descriptions
 * once; a window looks its own up by name, and ListRegistry turns it into SQL for reading, adding,
 * changing and removing rows. Other tables store the text of a value, not a reference, so a rename
 * rewrites the holders in `carries` and a removal treats those in `cleanUps`. Where the name is
 * the key, it must change through rename, because update leaves it out. Two lists can also be
 * filled with values already used elsewhere.
 */
#include "registries/organisation/ValueLists.h"

#include "data/Db.h"
#include "data/NamedLock.h"
#include "registries/core/KeyChange.h"
#include "registries/core/UnitSteps.h"

namespace tav::org {

namespace {

// Column names are plain ASCII, but captions carry accents and are UTF-8 in the source, hence the
// two conversions.
ListColumn col(const char *name, int width, const char *caption, const char *heading = "")
{
    ListColumn c;
    c.name = QString::fromLatin1(name);
    c.width = width;
    c.caption = QString::fromUtf8(caption);
    c.heading = QString::fromUtf8(heading);
    return c;
}

ListColumn upper(ListColumn c)
{
    c.upper = true;
    return c;
}

Holder at(const char *table, const char *column)
{
    // The two empty fields are the kind column and its value: the holder matches on the value
    // alone, and holderWhere adds no second condition.
    return Holder{QString::fromLatin1(table), QString::fromLatin1(column), {}, {}};
}

QList<Holder> inItems(const char *column)
{
    // The same column exists in these three tables, so a list used by items must treat them all
    // alike.
    return {at("epi", column), at("itens", column), at("insumos", column)};
}

// Turns holders into clean-ups that empty the column and keep the row. Several lists pass their
// own `carries`, so a removal clears the same places a rename rewrites.
QList<CleanUp> clearing(const QList<Holder> &holders)
{
    QList<CleanUp> out;
    for (const Holder &h : holders)
        out << CleanUp{h, CleanUp::Clear};
    return out;
}

QList<ListDescription> build()
{
    QList<ListDescription> all;
    auto add = [&](const char *window, const char *caption, const char *heading, const char *table,
                   const char *name, const char *dataset) -> ListDescription & {
        ListDescription d;
        d.window = QString::fromLatin1(window);
        d.caption = QString::fromUtf8(caption);
        // An empty heading takes the caption: "Turnos de trabalho" serves as both.
        d.heading = QString::fromUtf8(*heading ? heading : caption);
        d.table = QString::fromLatin1(table);
        // By default one column is name, key and sort order. A list with a separate id must
        // overwrite the key and the order after this call, as the owners do.
        d.nameColumn = d.keyColumn = d.orderColumn = QString::fromLatin1(name);
        d.dataset = QString::fromLatin1(dataset);
        all << d;
        // The reference points into the list and may dangle after the next append, so each
        // description must be finished before add is called again.
        return all.last();
    };
    const QString email = QStringLiteral("email");
    auto mail = [&](ListDescription &d) {
        d.columns << col("email", 200, "E-mail");
        d.email = true;
        d.gridEditable = true;
    };
    // People with an e-mail each, whose name one column of the employees holds.
    auto people = [&](ListDescription &d, const char *column, const char *caption, const char *employeeColumn,
                      const char *question) {
        // The name column goes first and mail appends the e-mail after it. The employee column has
        // its own name: a manager's name, for instance, is held in `Turma` of `empregados`.
        d.columns << col(column, 50, caption);
        mail(d);
        d.carries << at("empregados", employeeColumn);
        d.cleanUps = clearing(d.carries);
        d.question = QString::fromUtf8(question);
    };

    {
        ListDescription &d = add("TForm160", "gn", "Cadastramento de Grupos - Cargos", "grupo", "grupo", "TblGrupos");
        d.columns << col("grupo", 15, "Descrição do grupos", "Grupo");
        d.carries << at("idvidafu", "grupo") << at("cargos", "grupo");
        // Removing a group deletes its rows in `idvidafu`, but the posts in `cargos` stay and just
        // lose their group. A rename carries the new name to both tables.
        d.cleanUps << CleanUp{at("idvidafu", "grupo"), CleanUp::Delete} << CleanUp{at("cargos", "grupo"), CleanUp::Clear};
        d.question = QStringLiteral("Deseja realmente apagar este grupo ");
        d.note = QStringLiteral("Para selecionar dê duplo clique no  item da tabela.");
    }
    {
        ListDescription &d = add("TFrmCargos", "Cadastramento de cargos", "", "cargos", "CARGO", "TblCargo");
        d.columns << col("CARGO", 50, "Cargo") << col("CBO", 10, "CBO") << col("grupo", 15, "Grupo a que pertence", "Grupo");
        d.carries << at("empregados", "Cargo");
        d.cleanUps = clearing(d.carries);
        d.question = QStringLiteral("Deseja realmente apagar o cargo ");
    }
    people(add("TForm7", "Cadastramento de supervisores", "", "super", "Supervisores", "TblSuper"), "Supervisores",
           "Supervisor", "Supervisores", "Deseja realmente apagar o supervisor ");
    {
        ListDescription &d = add("TFrmSetor", "Cadastramento de setores", "Cadastramento de Setores", "setor", "Setor", "TblSetor");
        d.columns << col("Setor", 50, "Setor");
        // There are carries but no clean-ups: a rename reaches the employees, a removal does not.
        d.carries << at("empregados", "Setor");
        // Employees keep the deleted sector's name.
        d.question = QStringLiteral("Deseja realmente apagar o Setor ");
        d.enterMoves = false;
    }
    people(add("TFrmEncarregados", "Cadastro de Encarregados", "Cadastramento de encarregados", "supervisores",
               "Encarregados", "TblSupervisores"),
           "Encarregados", "Encarregado", "Encarregado", "Deseja realmente apagar o encarregado ");
    people(add("TForm98", "Cadastramento de gerências", "Cadastramento de Gerências", "gerencia", "Gerente", "TblGerencia"),
           "Gerente", "Gerente", "Turma", "Deseja realmente apagar o gerente ");
    {
        ListDescription &d = add("TForm87", "Turnos de trabalho", "", "turnos", "Turno", "TblTurnos");
        // Built apart because col cannot set these flags: the text is a memo and does not appear
        // in the grid.
        ListColumn obs = col("Observacao", 0, "Informações adicionais");
        obs.memo = true;
        obs.inGrid = false;
        d.columns << upper(col("Turno", 1, "Turno")) << col("Descricao", 20, "Descrição")
                  << upper(col("HoraDe", 5, "Hora de")) << upper(col("HoraAte", 5, "Hora até")) << obs;
        d.question = QStringLiteral("Deseja realmente apagar este turno ");
        // The key is a single character, so the delete question shows the description instead.
        d.questionColumn = QStringLiteral("Descricao");
    }
    {
        ListDescription &d = add("TForm62", "Cadastramento de contratos", "", "contratos", "Contrato", "tblContratos");
        d.columns << col("Contrato", 14, "Contrato") << col("Descricao", 80, "Descrição");
        // Clearing the employees also keeps the deleted contract from coming back: importMissing
        // takes its values from this same column and skips empty ones.
        d.cleanUps = clearing({at("empregados", "Contrato")});
        d.question = QStringLiteral("Deseja realmente apagar o contrato ");
        d.gridEditable = true;
        d.import = ListImport::Contracts;
    }
    {
        ListDescription &d = add("TForm14", "Cadastramento de motivos de entregas e devoluções", "", "motivos", "Motivo",
                                 "TblMotivos");
        d.columns << col("Motivo", 45, "Motivos");
        // No holders are given, so removing a reason changes no other table. The units of measure
        // work the same way.
        d.question = QStringLiteral("Deseja realmente apagar o motivo ");
        d.gridEditable = true;
    }
    {
        ListDescription &d = add("TFrmTipo", "Cadastramento de tipo de uso", "", "tipo", "TipoUso", "TblTipo");
        d.columns << col("TipoUso", 25, "Tipo de Uso");
        d.carries = inItems("Tipo_de_uso");
        d.cleanUps = clearing(d.carries);
        d.question = QStringLiteral("Deseja realmente apagar o tipo ");
    }
    {
        ListDescription &d = add("TForm126", "Cadastramento de tipo de material", "", "tipomaterial", "Tipo",
                                 "TblTipoMaterial");
        d.columns << col("Tipo", 20, "Tipo de material");
        d.carries = inItems("TipoMaterial");
        d.cleanUps = clearing(d.carries);
        d.question = QStringLiteral("Deseja realmente apagar este tipo de material ");
    }
    {
        ListDescription &d = add("TFrmUnidade", "Cadastramento de unidades de Medida", "Cadastramento de unidades de medida",
                                 "unidade", "Unidade", "TblUnidade");
        d.columns << col("Unidade", 20, "Unidade", "Unidade de medida");
        d.question = QStringLiteral("Deseja realmente apagar a unidade ");
        d.gridEditable = true;
    }
    {
        ListDescription &d = add("TForm169", "Cadastramento de Proprietários", "", "propriet", "nome", "TblPropriet");
        // Owners are keyed by id and the name is an ordinary column. rows therefore selects the id
        // as an extra column, insert makes no duplicate check on the name, and update may write
        // the name.
        d.keyColumn = d.orderColumn = QStringLiteral("id");
        d.columns << col("codigo", 8, "Código") << col("nome", 50, "Proprietário", "Nome");
        // As with contracts, the names must be cleared from the item tables, or the next import
        // would create the owner again.
        d.cleanUps = clearing(inItems("nompropria"));
        d.question = QStringLiteral("Deseja realmente apagar este proprietário ");
        d.ownerNameCheck = true;
        d.import = ListImport::Owners;
        d.focusColumn = QStringLiteral("nome");
    }
    Q_UNUSED(email);
    return all;
}

// True for null, empty and whitespace-only values.
bool blank(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

QString q(const QString &name) { return db::quoteIdentifier(name); }

// Builds the condition for one holder. The caller binds `valor` itself; the kind's bind, `tipo`,
// is added here when the holder has a kind column, so `binds` must be the map passed to the
// statement.
QString holderWhere(const Holder &h, QVariantMap &binds)
{
    QString where = QStringLiteral("%1 = :valor").arg(q(h.column));
    if (!h.kindColumn.isEmpty()) {
        where += QStringLiteral(" AND %1 = :tipo").arg(q(h.kindColumn));
        binds.insert(QStringLiteral("tipo"), h.kindValue);
    }
    return where;
}

} // namespace

// Ignores case, so "cargo" finds "CARGO". The pointer refers to an element of `columns` and lives
// as long as that list is unchanged; null when there is no such column.
const ListColumn *ListDescription::column(const QString &name) const
{
    for (const ListColumn &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QList<ListDescription> &listDescriptions()
{
    // Built on the first call and never changed afterwards, so pointers returned by
    // listDescription stay valid while the program runs.
    static const QList<ListDescription> all = build();
    return all;
}

const ListDescription *listDescription(const QString &window)
{
    // The window name must match exactly, case included; an unknown window gives null.
    for (const ListDescription &d : listDescriptions())
        if (d.window == window)
            return &d;
    return nullptr;
}

QList<ListRow> ListRegistry::rows(QString *error) const
{
    QList<ListRow> out;
    QStringList cols;
    // The key comes first when it is not the name column. For owners the SELECT is id, codigo,
    // nome.
    if (!m_d.nameIsKey())
        cols << q(m_d.keyColumn);
    for (const ListColumn &c : m_d.columns)
        cols << q(c.name);
    db::Query qq(m_db);
    if (!qq.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(cols.join(QStringLiteral(", ")), q(m_d.table),
                                                                      q(m_d.orderColumn)))) {
        if (error)
            *error = db::errorText(qq.lastError());
        return out;
    }
    // Skips that extra key: for owners the name is column 1 of the description and is read from
    // position 2. Without it each value would land one column off.
    const int offset = m_d.nameIsKey() ? 0 : 1;
    while (qq.next()) {
        ListRow r;
        for (int i = 0; i < m_d.columns.size(); ++i)
            r.values.insert(m_d.columns[i].name, qq.value(i + offset));
        // Looks the name up in the values just read, so the name column must be among the
        // described columns, spelled the same way.
        r.key = m_d.nameIsKey() ? r.values.value(m_d.nameColumn) : qq.value(0);
        out << r;
    }
    // Cleared on success, so an empty list with an empty error means the table has no rows.
    if (error)
        error->clear();
    return out;
}

ListRegistry::Result ListRegistry::insert(const QVariantMap &values)
{
    Result r;
    const QString name = values.value(m_d.nameColumn).toString();
    // Blank names are refused, but an accepted name is stored as given, without trimming.
    if (name.trimmed().isEmpty()) {
        r.outcome = Outcome::Empty;
        return r;
    }
    QStringList names, marks;
    QVariantMap binds;
    for (int i = 0; i < m_d.columns.size(); ++i) {
        const ListColumn &c = m_d.columns[i];
        if (!values.contains(c.name))
            continue;
        names << q(c.name);
        // The marker uses the column's index in the description, so numbers may have gaps: a shift
        // given with Turno and HoraDe alone binds v0 and v2.
        marks << QStringLiteral(":v%1").arg(i);
        binds.insert(QStringLiteral("v%1").arg(i), values.value(c.name));
    }
    QString existing;
    if (m_d.nameIsKey()) {
        // The server's own comparison decides what is taken.
        db::Query find(m_db);
        // With a case-insensitive collation "almox" meets "ALMOX", which a comparison in C++ would
        // miss. The key returned is the stored spelling, so the caller can go to the existing row.
        // If this query fails, the insert below still runs and the key decides.
        if (find.run(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :n").arg(q(m_d.nameColumn), q(m_d.table)),
                     {{QStringLiteral("n"), name}}) &&
            find.next()) {
            r.outcome = Outcome::Duplicate;
            r.key = find.value(0);
            return r;
        }
    }
    db::Query ins(m_db);
    if (!ins.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(q(m_d.table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 binds)) {
        r.error = db::errorText(ins.lastError());
        // 1062 is MySQL's duplicate-key error. It is read as a taken name just where the name is
        // the key; in the owners' list it stays an error.
        if (m_d.nameIsKey() && db::errorCode(ins.lastError()) == 1062) {
            r.outcome = Outcome::Duplicate; // another workstation was first
            r.key = name;
        }
        return r;
    }
    r.outcome = Outcome::Done;
    // With a separate id the server generates the key, so it has to be read from the insert.
    r.key = m_d.nameIsKey() ? QVariant(name) : ins.lastInsertId();
    return r;
}

ListRegistry::Result ListRegistry::update(const QVariant &key, const QVariantMap &values)
{
    Result r;
    QStringList sets;
    QVariantMap binds{{QStringLiteral("chave"), key}};
    for (int i = 0; i < m_d.columns.size(); ++i) {
        const ListColumn &c = m_d.columns[i];
        // A key name is left out even when the caller supplies it, because changing it here would
        // leave the holders with the old text; rename carries it. For a post given with CARGO and
        // CBO, the statement sets CBO alone.
        if (!values.contains(c.name) || (m_d.nameIsKey() && c.name == m_d.nameColumn))
            continue;
        sets << QStringLiteral("%1 = :v%2").arg(q(c.name)).arg(i);
        binds.insert(QStringLiteral("v%1").arg(i), values.value(c.name));
    }
    // Reached when the name was the sole value given; an UPDATE with an empty SET list would be a
    // syntax error.
    if (sets.isEmpty()) {
        r.outcome = Outcome::Unchanged;
        return r;
    }
    db::Query up(m_db);
    if (!up.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :chave")
                    .arg(q(m_d.table), sets.join(QStringLiteral(", ")), q(m_d.keyColumn)),
                binds)) {
        r.error = db::errorText(up.lastError());
        return r;
    }
    r.outcome = up.numRowsAffected() > 0 ? Outcome::Done : Outcome::NotFound;
    r.key = key;
    return r;
}

ListRegistry::Result ListRegistry::rename(const QString &oldName, const QString &newName)
{
    Result r;
    // The comparison is case-sensitive, so correcting "rh" to "RH" counts as a change and goes on.
    // An unchanged name is settled before the blank test.
    if (oldName.isEmpty() || oldName == newName) {
        r.outcome = Outcome::Unchanged;
        return r;
    }
    if (newName.trimmed().isEmpty()) {
        r.outcome = Outcome::Empty;
        return r;
    }
    keychange::Plan plan;
    plan.parentTable = m_d.table;
    // The name column, not the key column, is the parent here, since the holders store names.
    plan.parentKey = m_d.nameColumn;
    for (const Holder &h : m_d.carries)
        plan.targets << keychange::Target{h.table, h.column, h.kindColumn, h.kindValue, {}};
    keychange::settle(r, keychange::run(m_db, plan, oldName, newName, m_after));
    // For a duplicate the key names the value that was already taken; with the other outcomes it
    // is left unset.
    if (r.outcome == Outcome::Duplicate || r.outcome == Outcome::Done)
        r.key = newName;
    return r;
}

ListRegistry::Result ListRegistry::remove(const QVariant &key)
{
    // Both key and name column are passed because they serve different ends: holders are matched
    // by the name in `value`, while the list row is deleted by `key`. For an owner that means
    // matching `nompropria` by name and deleting by id.
    const registry::Removal d = registry::removeRow(
        m_db, m_after, m_d.table, m_d.keyColumn, key, m_d.nameColumn,
        [&](const QVariant &value, registry::StoppableUnit &unit, qint64 *moved, QSqlError *err) {
            // Counts the clean-up statements from 0 for the unit, which can stop the work after
            // any of them.
            int step = 0;
            // An empty value is held by nothing worth clearing.
            if (!blank(value)) {
                // Without the test above, removing a group with a blank name would run its Delete
                // clean-up on the `idvidafu` rows that have no group.
                for (const CleanUp &c : m_d.cleanUps) {
                    QVariantMap binds{{QStringLiteral("valor"), value}};
                    const QString where = holderWhere(c.holder, binds);
                    // Clear writes an empty string, not null. For contracts and owners both count
                    // as no value in importMissing.
                    const QString sql = c.action == CleanUp::Delete
                        ? QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(c.holder.table), where)
                        : QStringLiteral("UPDATE %1 SET %2 = '' WHERE %3").arg(q(c.holder.table), q(c.holder.column), where);
                    db::Query st(m_db);
                    if (!st.run(sql, binds)) {
                        *err = st.lastError();
                        // False ends the callback at the first failure, before the list row is
                        // deleted; `err` carries the cause.
                        return false;
                    }
                    *moved += std::max(0, st.numRowsAffected());
                    // Stops here without setting `err`: no statement failed, the unit itself asked
                    // to end.
                    if (!unit.stepped(step++))
                        return false;
                }
            }
            // The list row goes last, after its holders, and is not counted in `moved`.
            db::Query del(m_db);
            if (!del.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :chave").arg(q(m_d.table), q(m_d.keyColumn)),
                         {{QStringLiteral("chave"), key}})) {
                *err = del.lastError();
                return false;
            }
            return true;
        });
    Result r;
    return registry::settle(r, d);
}

// Adds the values that other tables use and the list lacks. Returns the number added, -1 on
// failure, and 0 for a list that has no import.
qint64 ListRegistry::importMissing(QString *error)
{
    if (error)
        error->clear();
    if (m_d.import == ListImport::Contracts) {
        // The key refuses a value another workstation adds at the same moment: IGNORE.
        db::Query ins(m_db);
        // Just the contract number is filled in. With employees on "A1", "A1", "B2" and an empty
        // one, and "A1" already listed, one row is added, "B2", and the result is 1.
        if (!ins.exec(QStringLiteral(
                "INSERT IGNORE INTO contratos (Contrato) "
                "SELECT DISTINCT e.Contrato FROM empregados e "
                "WHERE e.Contrato IS NOT NULL AND e.Contrato <> '' "
                "AND NOT EXISTS (SELECT 1 FROM contratos c WHERE c.Contrato = e.Contrato)"))) {
            if (error)
                *error = db::errorText(ins.lastError());
            return -1;
        }
        return std::max(0, ins.numRowsAffected());
    }
    if (m_d.import == ListImport::Owners) {
        // Two workstations importing together could both find a name missing and both add it, so
        // the check and the insert run under a named lock.
        const QString lockName = QStringLiteral("tavelmor.propriet.importa");
        db::Query lock(m_db);
        // The database name is part of the lock, so separate databases on one server do not block
        // each other. GET_LOCK waits up to 10 seconds and gives 1 when obtained, 0 on a timeout
        // and null on an error; anything but 1 ends the import with nothing added.
        if (!lock.run(QStringLiteral("SELECT GET_LOCK(CONCAT(DATABASE(), '.', :n), 10)"), {{QStringLiteral("n"), lockName}}) ||
            !lock.next() || lock.value(0).toInt() != 1) {
            if (error)
                *error = db::errorText(lock.lastError());
            return -1;
        }
        db::Query ins(m_db);
        // UNION drops repeats, so an owner named in all three tables is added once. The code is
        // left out, since the item tables supply just the name.
        const bool ok = ins.exec(QStringLiteral(
            "INSERT INTO propriet (nome) "
            "SELECT u.n FROM (SELECT nompropria AS n FROM epi UNION SELECT nompropria FROM itens "
            "UNION SELECT nompropria FROM insumos) u "
            "WHERE u.n IS NOT NULL AND u.n <> '' "
            "AND NOT EXISTS (SELECT 1 FROM propriet p WHERE p.nome = u.n)"));
        // The count and the error text are taken before the lock is released, and the release runs
        // whether or not the insert worked.
        const qint64 added = ok ? std::max(0, ins.numRowsAffected()) : -1;
        if (!ok && error)
            *error = db::errorText(ins.lastError());
        // Not released, the session is closed so the server frees it (releaseLock).
        db::releaseLock(m_db, QStringLiteral("SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.', :n))"),
                        {{QStringLiteral("n"), lockName}});
        return added;
    }
    // Lists without an import end here, with the error already cleared.
    return 0;
}

QVariant ListRegistry::ownerByName(const QString &name) const
{
    db::Query find(m_db);
    // Several owners may share a name; the lowest id is taken, so the answer does not vary between
    // calls.
    if (find.run(QStringLiteral("SELECT id FROM propriet WHERE nome = :nomep ORDER BY id LIMIT 1"),
                 {{QStringLiteral("nomep"), name}}) &&
        find.next())
        return find.value(0);
    // An invalid value means that no owner has the name or that the query failed.
    return QVariant();
}

} // namespace tav::org
