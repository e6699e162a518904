/*
 * Reads and writes rows of the empresa table, each addressed by the name in its Empresa column,
 * and supplies the size, country and caption rules that go with them. companyColumns is the shared
 * list: load selects it and save ignores values outside it, while the two logo columns go through
 * logo and setLogo. insert writes a row with defaults and then lets save fill in the rest. A
 * Result starts as Error, so a path that returns without setting an outcome reports failure.
 */
#include "registries/organisation/CompanyRecord.h"

#include "data/Db.h"
#include "shell/helpers/Helpers.h"
#include "data/module/ColumnLimits.h"

namespace tav::org {

FileCheck checkFileSize(const QString &path, qint64 limit)
{
    const qint64 size = TamanhoArquivo(path);
    if (size < 0)
        return FileCheck::Missing;
    // A file of exactly 100000 bytes passes a limit of 100000; one byte more is TooBig.
    return size > limit ? FileCheck::TooBig : FileCheck::Ok;
}

QString tooBigMessage(qint64 limit)
{
    // A kb is 1000 bytes here, by integer division: 120000 is shown as 120 kb.
    return QStringLiteral("A resolução da imagem é muito grande. \nConsidere utilizar imagens até %1 kb").arg(limit / 1000);
}

QString normalizaPais(const QString &typed)
{
    // The comparison is exact, so "portugal" or "Portugal " with a trailing space also becomes
    // "Brasil".
    return typed == QLatin1String("Portugal") ? typed : QStringLiteral("Brasil");
}

QString bairroCaption(const QString &pais)
{
    return pais == QLatin1String("Portugal") ? QStringLiteral("Localidade") : QStringLiteral("Bairro");
}

QString cnpjCaption(const QString &pais)
{
    return pais == QLatin1String("Portugal") ? QStringLiteral("NIF") : QStringLiteral("CNPJ");
}

const QStringList &companyColumns()
{
    static const QStringList c{
        QStringLiteral("Empresa"),    QStringLiteral("Endereco"),   QStringLiteral("Bairro"),
        QStringLiteral("Cidade"),     QStringLiteral("Pais"),       QStringLiteral("UF"),
        QStringLiteral("CNPJ"),       QStringLiteral("CentroCusto"), QStringLiteral("Emailadmin"),
        QStringLiteral("crimagem"),   QStringLiteral("crimagemv"),  QStringLiteral("nome5"),
        QStringLiteral("nome6"),      QStringLiteral("Comprimento"), QStringLiteral("Largura"),
        QStringLiteral("Papel")};
    return c;
}

namespace {
QString qi(const QString &n) { return db::quoteIdentifier(n); }
} // namespace

QStringList CompanyRecord::companies(QString *error) const
{
    QStringList out;
    db::Query q(m_db);
    if (!q.exec(QStringLiteral("SELECT Empresa FROM empresa ORDER BY Empresa"))) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Values are paired with names by position, so the SELECT must keep the order of companyColumns. A
// failed query gives an empty map just as an absent company does.
QVariantMap CompanyRecord::load(const QString &empresa) const
{
    QVariantMap out;
    QStringList cols;
    for (const QString &c : companyColumns())
        cols << qi(c);
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT %1 FROM empresa WHERE Empresa = :e").arg(cols.join(QStringLiteral(", "))),
              {{QStringLiteral("e"), empresa}}) &&
        q.next())
        for (int i = 0; i < companyColumns().size(); ++i)
            out.insert(companyColumns()[i], q.value(i));
    return out;
}

// An empty array can mean a failed query, an absent company or a row without a picture; the caller
// cannot tell them apart.
QByteArray CompanyRecord::logo(const QString &empresa, bool right) const
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT %1 FROM empresa WHERE Empresa = :e")
                  .arg(right ? QStringLiteral("logopatrocinado") : QStringLiteral("Logo")),
              {{QStringLiteral("e"), empresa}}) &&
        q.next())
        return q.value(0).toByteArray();
    return QByteArray();
}

bool CompanyRecord::fixSizes(const QString &empresa)
{
    db::Query q(m_db);
    // Each size is replaced only when it is 0 or NULL: a row with 79, 0 and 297 ends as 79, 121
    // and 297. The WHERE leaves complete rows alone, so the affected count tells whether a default
    // was needed.
    if (!q.run(QStringLiteral("UPDATE empresa SET "
                              "Comprimento = IF(COALESCE(Comprimento, 0) = 0, :a, Comprimento), "
                              "Largura = IF(COALESCE(Largura, 0) = 0, :l, Largura), "
                              "Papel = IF(COALESCE(Papel, 0) = 0, :p, Papel) "
                              "WHERE Empresa = :e AND (COALESCE(Comprimento, 0) = 0 OR COALESCE(Largura, 0) = 0 "
                              "OR COALESCE(Papel, 0) = 0)"),
               {{QStringLiteral("a"), kAlturaPadrao}, {QStringLiteral("l"), kLarguraPadrao},
                {QStringLiteral("p"), kPapelPadrao}, {QStringLiteral("e"), empresa}}))
        return false;
    return q.numRowsAffected() > 0;
}

CompanyRecord::Result CompanyRecord::save(const QString &empresa, const QVariantMap &values)
{
    Result r;
    QStringList sets;
    // The old name is bound apart from the new values. On a rename, Empresa appears twice in the
    // statement, once in SET with its new value and once in WHERE with this one.
    QVariantMap binds{{QStringLiteral("chave"), empresa}};
    int i = 0;
    for (const QString &c : companyColumns()) {
        if (!values.contains(c))
            continue;
        QVariant v = values.value(c);
        // The country is normalised before the text check below, so the check sees the value that
        // will be stored.
        if (c == QLatin1String("Pais"))
            v = normalizaPais(v.toString());
        if (c == QLatin1String("Empresa") && v.toString().trimmed().isEmpty()) {
            r.outcome = Outcome::Empty;
            return r;
        }
        // A text the row cannot hold is refused before anything is written.
        if (v.typeId() == QMetaType::QString)
            if (const QString why = dm::textRefusal(m_db, QStringLiteral("empresa"), c, v.toString(), c); !why.isEmpty()) {
                r.error = why;
                r.outcome = Outcome::Error;
                return r;
            }
        // Placeholders are numbered by accepted columns: Cidade and UF alone give `Cidade` = :v0
        // and `UF` = :v1. Names come from companyColumns and values are bound.
        const QString b = QStringLiteral("v%1").arg(i++);
        sets << QStringLiteral("%1 = :%2").arg(qi(c), b);
        binds.insert(b, v);
    }
    if (sets.isEmpty()) {
        r.outcome = Outcome::Unchanged;
        return r;
    }
    db::Query up(m_db);
    if (!up.run(QStringLiteral("UPDATE empresa SET %1 WHERE Empresa = :chave").arg(sets.join(QStringLiteral(", "))),
                binds)) {
        r.error = db::errorText(up.lastError());
        // 1062 is MySQL's duplicate-key error, here a rename to a name already taken.
        r.outcome = db::errorCode(up.lastError()) == 1062 ? Outcome::Duplicate : Outcome::Error;
        return r;
    }
    r.outcome = up.numRowsAffected() > 0 ? Outcome::Done : Outcome::NotFound;
    return r;
}

CompanyRecord::Result CompanyRecord::insert(const QString &empresa, const QVariantMap &values)
{
    Result r;
    if (empresa.trimmed().isEmpty()) {
        r.outcome = Outcome::Empty;
        return r;
    }
    db::Query ins(m_db);
    if (!ins.run(QStringLiteral("INSERT INTO empresa (Empresa, Comprimento, Largura, Papel, Pais) VALUES (:e, :a, :l, :p, 'Brasil')"),
                 {{QStringLiteral("e"), empresa}, {QStringLiteral("a"), kAlturaPadrao}, {QStringLiteral("l"), kLarguraPadrao},
                  {QStringLiteral("p"), kPapelPadrao}})) {
        r.error = db::errorText(ins.lastError());
        r.outcome = db::errorCode(ins.lastError()) == 1062 ? Outcome::Duplicate : Outcome::Error;
        return r;
    }
    QVariantMap rest = values;
    // The name was just written by the INSERT; leaving it in would make save treat it as a rename.
    rest.remove(QStringLiteral("Empresa"));
    if (!rest.isEmpty()) {
        const Result s = save(empresa, rest);
        // Only Error is passed on. Unchanged, which save returns when the values hold no editable
        // column, still counts as Done because the row was created.
        if (s.outcome == Outcome::Error)
            return s;
    }
    r.outcome = Outcome::Done;
    return r;
}

CompanyRecord::Result CompanyRecord::setLogo(const QString &empresa, bool right, const QByteArray &bytes)
{
    Result r;
    db::Query up(m_db);
    if (!up.run(QStringLiteral("UPDATE empresa SET %1 = :b WHERE Empresa = :e")
                    .arg(right ? QStringLiteral("logopatrocinado") : QStringLiteral("Logo")),
                {{QStringLiteral("b"), bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes)},
                 {QStringLiteral("e"), empresa}})) {
        r.error = db::errorText(up.lastError());
        return r;
    }
    r.outcome = up.numRowsAffected() > 0 ? Outcome::Done : Outcome::NotFound;
    return r;
}

CompanyRecord::Result CompanyRecord::remove(const QString &empresa)
{
    Result r;
    bool last = false, found = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Both flags are cleared inside the body so that each run of it starts from a clean state.
        last = found = false;
        // Every row locked: two deletions of the last two rows wait for each other.
        db::Query all(m_db);
        if (!all.exec(QStringLiteral("SELECT Empresa FROM empresa FOR UPDATE"))) {
            *err = all.lastError();
            return false;
        }
        int rows = 0;
        while (all.next())
            ++rows;
        // The count covers the whole table, not the given name: with a single row left, even an
        // unknown name gives LastCompany. Returning false without filling err marks a refusal, not
        // a database error.
        if (rows <= 1) {
            last = true;
            return false;
        }
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM empresa WHERE Empresa = :e"), {{QStringLiteral("e"), empresa}})) {
            *err = del.lastError();
            return false;
        }
        found = del.numRowsAffected() > 0;
        return true;
    }, &r.error);
    // last is tested before ok, because the refusal also makes the transaction return false and
    // would otherwise end as Error.
    if (last)
        r.outcome = Outcome::LastCompany;
    else if (ok)
        r.outcome = found ? Outcome::Done : Outcome::NotFound;
    return r;
}

} // namespace tav::org
