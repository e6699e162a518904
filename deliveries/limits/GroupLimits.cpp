/*
 * Reads, saves and deletes the life and limit rows kept per group in idvidafu, and checks item
 * codes against the catalogue of their kind. A row read by linhas is handed back to salva as the
 * original, so that a changed key updates that row instead of adding another; exclui finds its row
 * by the same three key values. Duplicates are detected from the database's key error and turned
 * into a message for the user. The object holds nothing but the connection, and no method opens a
 * transaction.
 */
#include "deliveries/limits/GroupLimits.h"

#include "data/Db.h"
#include "data/ItemKind.h"

namespace tav::deliveries {

namespace {
QString t(const QString &name) { return db::quoteIdentifier(name); }
// The MySQL error number for a duplicate entry in a unique key.
constexpr int kDuplicateKey = 1062;
} // namespace

QVector<GroupLimitRow> GroupLimitRegistry::linhas(bool *ok) const
{
    QVector<GroupLimitRow> out;
    db::Query q(m_db);
    // The name comes from the catalogue that tipo selects. An item missing there, or a tipo
    // outside the three, gives NULL and so an empty name, but the row is still listed.
    const bool ran = q.run(QStringLiteral(
        "SELECT g.grupo, g.tipo, g.codigo, g.vidautil, g.limite, g.periodo, "
        "CASE g.tipo WHEN 'F' THEN (SELECT Nome FROM itens WHERE Codigo = g.codigo) "
        "WHEN 'E' THEN (SELECT Nome FROM epi WHERE Codigo = g.codigo) "
        "WHEN 'I' THEN (SELECT Nome FROM insumos WHERE Codigo = g.codigo) END "
        "FROM idvidafu g ORDER BY g.grupo, g.tipo, g.codigo"));
    if (ok)
        *ok = ran;
    while (ran && q.next()) {
        GroupLimitRow r;
        r.grupo = q.value(0).toString();
        r.tipo = q.value(1).toString();
        r.codigo = q.value(2).toString();
        // Life and limit stay as variants so that NULL is not read as 0, and salva can bind them
        // back unchanged.
        r.vidautil = q.value(3);
        r.limite = q.value(4);
        r.periodo = q.value(5).toString();
        r.nome = q.value(6).toString();
        out << r;
    }
    return out;
}

// A failing query looks the same as a table without groups.
QStringList GroupLimitRegistry::grupos() const
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT grupo FROM grupo ORDER BY grupo")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// These texts are saved as they stand in periodo, so rewording one would no longer match rows
// already stored.
QStringList GroupLimitRegistry::periodos()
{
    return {QStringLiteral("Sem limite"), QStringLiteral("Diária"),     QStringLiteral("Semanal"),
            QStringLiteral("Quinzenal"),  QStringLiteral("Mensal"),     QStringLiteral("Bimensal"),
            QStringLiteral("Trimestral"), QStringLiteral("Semestral"),  QStringLiteral("Anual"),
            QStringLiteral("Bi-anual")};
}

// With an original, the row is found by its old key and all columns are rewritten, the key
// included; without one, it is inserted. Both ways share the error handling at the end.
bool GroupLimitRegistry::salva(const std::optional<GroupLimitRow> &original, const GroupLimitRow &row,
                               QString *message) const
{
    // Only grupo and codigo are tested here; whether the code exists in its catalogue is the
    // separate check of verificaCodigo.
    if (row.grupo.isEmpty() || row.codigo.isEmpty()) {
        if (message)
            *message = QStringLiteral("Informe o grupo e o código do item.");
        return false;
    }
    QVariantMap binds{{"g", row.grupo},       {"t", row.tipo},   {"c", row.codigo},
                      {"v", row.vidautil},    {"l", row.limite}, {"p", row.periodo}};
    db::Query q(m_db);
    bool ran;
    if (original) {
        // The old key needs names of its own, because :g, :t and :c already carry the new one.
        // Moving an item from group A to B binds og to A and g to B.
        binds.insert(QStringLiteral("og"), original->grupo);
        binds.insert(QStringLiteral("ot"), original->tipo);
        binds.insert(QStringLiteral("oc"), original->codigo);
        ran = q.run(QStringLiteral("UPDATE idvidafu SET grupo = :g, tipo = :t, codigo = :c, vidautil = :v, limite = :l, "
                                   "periodo = :p WHERE grupo = :og AND tipo = :ot AND codigo = :oc"),
                    binds);
        if (ran && q.numRowsAffected() == 0) {
            // Gone meanwhile (or saved unchanged): write it again as a new row.
            db::Query there(m_db);
            // Runs on a second query object, so q keeps its own result and error. If this lookup
            // fails, the insert below is tried, and a triple that is still there ends as a
            // duplicate key.
            if (there.run(QStringLiteral("SELECT 1 FROM idvidafu WHERE grupo = :g AND tipo = :t AND codigo = :c"),
                          {{"g", row.grupo}, {"t", row.tipo}, {"c", row.codigo}})
                && there.next())
                return true;
            // The values are listed afresh because binds now also holds the old key, for which
            // this statement has no placeholders.
            ran = q.run(QStringLiteral("INSERT INTO idvidafu (grupo, tipo, codigo, vidautil, limite, periodo) "
                                       "VALUES (:g, :t, :c, :v, :l, :p)"),
                        {{"g", row.grupo}, {"t", row.tipo}, {"c", row.codigo}, {"v", row.vidautil},
                         {"l", row.limite}, {"p", row.periodo}});
        }
    } else {
        ran = q.run(QStringLiteral("INSERT INTO idvidafu (grupo, tipo, codigo, vidautil, limite, periodo) "
                                   "VALUES (:g, :t, :c, :v, :l, :p)"),
                    binds);
    }
    if (ran)
        return true;
    // The error is that of the last statement run on q, be it the update or an insert, so a key
    // changed to one already in use gets the same message as a repeated new row.
    if (message)
        *message = db::errorCode(q.lastError()) == kDuplicateKey
                       ? QStringLiteral("Já existe um registro para o grupo %1, tipo %2 e código %3.")
                             .arg(row.grupo, row.tipo, row.codigo)
                       : db::errorText(q.lastError());
    return false;
}

// Only the three key fields take part. The message is written on an error alone, so a result of 0
// leaves it untouched.
int GroupLimitRegistry::exclui(const GroupLimitRow &row, QString *message) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM idvidafu WHERE grupo = :g AND tipo = :t AND codigo = :c"),
               {{"g", row.grupo}, {"t", row.tipo}, {"c", row.codigo}})) {
        if (message)
            *message = db::errorText(q.lastError());
        return -1;
    }
    return q.numRowsAffected();
}

QString GroupLimitRegistry::notCadastrado(const QString &tipo)
{
    if (tipo == QLatin1String("F"))
        return QStringLiteral("Ferramenta não cadastrada!");
    if (tipo == QLatin1String("I"))
        return QStringLiteral("Item não cadastrado!");
    // Also the answer for a tipo that is none of the known letters.
    return QStringLiteral("EPI não cadastrado!");
}

// An unknown letter is turned down without a query, and a query that fails gives the same notice
// as a code that is absent, so an empty result means the code was really found.
QString GroupLimitRegistry::verificaCodigo(const QString &tipo, const QString &codigo) const
{
    const ItemKind *kind = itemkind::fromLetter(tipo);
    if (!kind)
        return notCadastrado(tipo);
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT 1 FROM %1 WHERE Codigo = :c").arg(t(kind->catalogue)), {{"c", codigo}}) && q.next())
        return {};
    return notCadastrado(tipo);
}

} // namespace tav::deliveries
