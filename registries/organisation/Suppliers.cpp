/*
 * Keeps the suppliers in table `fornecedores`, identified by a zero-padded text code, and reports
 * the outcome of each change as a Result. The column list is the hub: reads build their SELECT
 * from it and writes accept nothing outside it, so the code itself can change only through
 * changeCode, which hands a plan of dependent tables to the key-change helper. A new supplier
 * normally gets its code from novoCodigo or from typing, then goes through insert, and later edits
 * go through save. A Result starts as Error, so a path that returns early after a failed statement
 * needs to fill in just the error text.
 */
#include "registries/organisation/Suppliers.h"

#include "data/Db.h"
#include "data/module/Counters.h"
#include "registries/core/KeyChange.h"
#include "registries/core/SupplierSearch.h"

namespace tav::org {

QString padCodigoFornecedor(const QString &typed)
{
    // rightJustified does not truncate: "7" becomes "00007", while "123456" stays six characters
    // long. Blank input becomes "00000", so a caller must test for an empty code before padding.
    return typed.trimmed().rightJustified(5, QLatin1Char('0'));
}

const QStringList &supplierColumns()
{
    // The order matters beyond the form: row and list read the values by position, so a column
    // added here is selected, returned and accepted for writing without further changes.
    static const QStringList c{
        QStringLiteral("Nome"),     QStringLiteral("CGC"),     QStringLiteral("InscricaoEstadual"),
        QStringLiteral("Endereco"), QStringLiteral("Bairro"),  QStringLiteral("Cidade"),
        QStringLiteral("Estado"),   QStringLiteral("CEP"),     QStringLiteral("Contato"),
        QStringLiteral("EMAIL"),    QStringLiteral("HomePage"), QStringLiteral("Telefone"),
        QStringLiteral("FAX"),      QStringLiteral("Banco"),   QStringLiteral("Agencia"),
        QStringLiteral("Conta")};
    return c;
}

keychange::Plan supplierCodePlan()
{
    keychange::Plan p;
    p.parentTable = QStringLiteral("fornecedores");
    p.parentKey = QStringLiteral("Codigo");
    // Purchases, then the units bought, the sales and the requisitions and transfers,
    // so a requisition still meets its purchase after the change.
    const char *fornecedor[] = {"aquisicoes", "notascompra", "comprainsumos", "requisita", "regrequisita",
                                "transferencia", "regtransfere", "baixainsumos"};
    // These tables hold the same supplier code under another column name, CodFornece instead of
    // Fornecedor, hence the second loop.
    const char *codFornece[] = {"indifer", "indiepi", "indiidi", "vendas"};
    for (const char *t : fornecedor)
        p.targets << keychange::Target{QString::fromLatin1(t), QStringLiteral("Fornecedor"), {}, {}, {}};
    for (const char *t : codFornece)
        p.targets << keychange::Target{QString::fromLatin1(t), QStringLiteral("CodFornece"), {}, {}, {}};
    return p;
}

bool SupplierRegistry::sequenciaAutomatica() const
{
    db::Query q(m_db);
    // Needs exactly "S". A failed query, no parameter row, a null or a lower-case "s" all count as
    // no automatic sequence.
    return q.run(QStringLiteral("SELECT SeqFornece FROM numeros WHERE registro = 1")) && q.next() &&
           q.value(0).toString() == QLatin1String("S");
}

SupplierRegistry::Result SupplierRegistry::novoCodigo()
{
    Result r;
    const counters::Result c = counters::take(m_db, QStringLiteral("NumeroFornecedor"));
    if (!c.ok) {
        r.error = c.error;
        return r;
    }
    r.outcome = Outcome::Done;
    // A counter value of 42 gives "00042". The code is not checked against `fornecedores` here;
    // insert does that.
    r.codigo = padCodigoFornecedor(QString::number(c.value));
    return r;
}

bool SupplierRegistry::exists(const QString &codigo) const
{
    db::Query q(m_db);
    // A failed query also gives false. insert can live with that, because its own statement then
    // reports the error or the duplicate key.
    return q.run(QStringLiteral("SELECT Codigo FROM fornecedores WHERE (Codigo = :vCodigo)"),
                 {{QStringLiteral("vCodigo"), codigo}}) &&
           q.next();
}

namespace {
QString qi(const QString &n) { return db::quoteIdentifier(n); }
// Only the known columns are written.
void bindColumns(const QVariantMap &values, QStringList *names, QVariantMap *binds)
{
    // The number counts the columns found, not their place in the full list: with Nome and Cidade
    // given, they become c0 and c1. insert and save rebuild the same markers from the position in
    // `names`, so both sides must keep this numbering.
    int i = 0;
    for (const QString &c : supplierColumns()) {
        if (!values.contains(c))
            continue;
        const QString b = QStringLiteral("c%1").arg(i++);
        *names << c;
        binds->insert(b, values.value(c));
    }
}
} // namespace

SupplierRegistry::Result SupplierRegistry::insert(const QString &codigo, const QVariantMap &values)
{
    Result r;
    r.codigo = padCodigoFornecedor(codigo);
    // Tests the typed text, not the padded code, which is never empty.
    if (codigo.trimmed().isEmpty()) {
        r.outcome = Outcome::Empty;
        return r;
    }
    if (exists(r.codigo)) {
        r.outcome = Outcome::Duplicate;
        return r;
    }
    QStringList names;
    QVariantMap binds{{QStringLiteral("codigo"), r.codigo}};
    bindColumns(values, &names, &binds);
    QStringList cols{QStringLiteral("`Codigo`")}, marks{QStringLiteral(":codigo")};
    for (int i = 0; i < names.size(); ++i) {
        cols << qi(names[i]);
        marks << QStringLiteral(":c%1").arg(i);
    }
    db::Query ins(m_db);
    if (!ins.run(QStringLiteral("INSERT INTO fornecedores (%1) VALUES (%2)")
                     .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 binds)) {
        r.error = db::errorText(ins.lastError());
        // 1062 is MySQL's duplicate-key error. It covers a code that another session inserted
        // between the exists check and this statement.
        r.outcome = db::errorCode(ins.lastError()) == 1062 ? Outcome::Duplicate : Outcome::Error;
        return r;
    }
    r.outcome = Outcome::Done;
    return r;
}

SupplierRegistry::Result SupplierRegistry::save(const QString &codigo, const QVariantMap &values)
{
    Result r;
    // The code is used as given, without padding, so the caller passes it as it is stored.
    r.codigo = codigo;
    QStringList names;
    QVariantMap binds{{QStringLiteral("codigo"), codigo}};
    bindColumns(values, &names, &binds);
    // Without this return the UPDATE would have an empty SET list, which is a syntax error. It is
    // also the result when `values` holds nothing but unknown columns or the code.
    if (names.isEmpty()) {
        r.outcome = Outcome::Unchanged;
        return r;
    }
    QStringList sets;
    for (int i = 0; i < names.size(); ++i)
        sets << QStringLiteral("%1 = :c%2").arg(qi(names[i])).arg(i);
    db::Query up(m_db);
    if (!up.run(QStringLiteral("UPDATE fornecedores SET %1 WHERE Codigo = :codigo").arg(sets.join(QStringLiteral(", "))),
                binds)) {
        r.error = db::errorText(up.lastError());
        return r;
    }
    r.outcome = up.numRowsAffected() > 0 ? Outcome::Done : Outcome::NotFound;
    return r;
}

QVariantMap SupplierRegistry::row(const QString &codigo) const
{
    // Stays empty when the query fails or the code is not found; the caller cannot tell the two
    // apart.
    QVariantMap out;
    QStringList cols{QStringLiteral("`Codigo`")};
    for (const QString &c : supplierColumns())
        cols << qi(c);
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT %1 FROM fornecedores WHERE Codigo = :c").arg(cols.join(QStringLiteral(", "))),
              {{QStringLiteral("c"), codigo}}) &&
        q.next()) {
        out.insert(QStringLiteral("Codigo"), q.value(0));
        // Position 0 is the code, so column i of the list is at i + 1: Nome, the first, is read
        // from position 1.
        for (int i = 0; i < supplierColumns().size(); ++i)
            out.insert(supplierColumns()[i], q.value(i + 1));
    }
    return out;
}

SupplierRegistry::Result SupplierRegistry::changeCode(const QString &oldCode, const QString &newCode)
{
    Result r;
    r.codigo = padCodigoFornecedor(newCode);
    // Compares with the padded new code, so typing "7" for supplier "00007" is no change and
    // starts no transaction.
    if (oldCode.isEmpty() || oldCode == r.codigo) {
        r.outcome = Outcome::Unchanged;
        return r;
    }
    return keychange::settle(r, keychange::run(m_db, supplierCodePlan(), oldCode, r.codigo, m_after));
}

SupplierRegistry::Result SupplierRegistry::remove(const QString &codigo)
{
    Result r;
    r.codigo = codigo;
    // Just the supplier's own row is deleted; the tables of supplierCodePlan are not touched.
    db::Query del(m_db);
    if (!del.run(QStringLiteral("DELETE FROM fornecedores WHERE Codigo = :c"), {{QStringLiteral("c"), codigo}})) {
        r.error = db::errorText(del.lastError());
        return r;
    }
    r.outcome = del.numRowsAffected() > 0 ? Outcome::Done : Outcome::NotFound;
    return r;
}

QList<QVariantMap> SupplierRegistry::list(bool byName, QString *error) const
{
    QList<QVariantMap> out;
    QStringList cols{QStringLiteral("`Codigo`")};
    for (const QString &c : supplierColumns())
        cols << qi(c);
    db::Query q(m_db);
    // The name order adds the code as second key, so suppliers with the same name keep a stable
    // order.
    if (!q.exec(QStringLiteral("SELECT %1 FROM fornecedores ORDER BY %2")
                    .arg(cols.join(QStringLiteral(", ")),
                         byName ? QStringLiteral("Nome, Codigo") : QStringLiteral("Codigo")))) {
        if (error)
            *error = db::errorText(q.lastError());
        // A failure and an empty table both return an empty list; the error text tells them apart.
        // It is not cleared on success, so the caller starts with an empty string.
        return out;
    }
    while (q.next()) {
        QVariantMap m;
        m.insert(QStringLiteral("Codigo"), q.value(0));
        for (int i = 0; i < supplierColumns().size(); ++i)
            m.insert(supplierColumns()[i], q.value(i + 1));
        out << m;
    }
    return out;
}

QString SupplierRegistry::findByName(const QString &text) const
{
    QList<suppliers::Supplier> found;
    // A failed search looks the same as no match: an empty code.
    if (!suppliers::search(m_db, text, &found) || found.isEmpty())
        return QString();
    return found.first().codigo;
}

} // namespace tav::org
