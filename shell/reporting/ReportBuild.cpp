#include "shell/reporting/ReportBuild.h"

#include "data/RowStream.h"

#include <QSqlRecord>

namespace tav::reporting {

int Linhas::coluna(const QString &campo) const
{
    for (int i = 0; i < campos.size(); ++i)
        if (campos.at(i).compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Linhas::valor(int linha, const QString &campo) const
{
    const int c = coluna(campo);
    if (c < 0 || linha < 0 || linha >= linhas.size())
        return {};
    return linhas.at(linha).value(c);
}

std::shared_ptr<report::RowSource> Linhas::fonte() const
{
    return std::make_shared<report::ListRowSource>(campos, linhas);
}

ReportBuild::ReportBuild(QSqlDatabase db)
    : m_db(std::move(db)), m_longWork(std::make_unique<db::LongWork>())
{
    m_snapshot = std::make_unique<db::ReadSnapshot>(m_db);
    // Without its consistent view a build could count a line twice: it does not run.
    if (!m_snapshot->isActive())
        fail(m_snapshot->lastError());
}

ReportBuild::~ReportBuild()
{
    termina();
}

bool ReportBuild::fail(const QSqlError &e)
{
    m_failed = true;
    m_error = e;
    if (m_snapshot)
        m_snapshot->end();
    return false;
}

bool ReportBuild::falha(const QSqlError &e)
{
    if (m_failed)
        return false;
    return fail(e);
}

bool ReportBuild::executa(db::Query &q, const QString &sql, const QVariantMap &binds)
{
    if (m_failed)
        return false;
    q.setForwardOnly(true);
    if (!q.run(sql, binds))
        return fail(q.lastError());
    return true;
}

bool ReportBuild::le(const QString &sql, const QVariantMap &binds, Linhas *out)
{
    *out = Linhas();
    if (m_failed)
        return false;
    if (!db::RowStream::available(m_db))
        return leQuery(sql, binds, out);
    // The rows are converted while the server still sends the next ones.
    db::RowStream s(m_db);
    if (!s.run(sql, binds))
        return fail(s.lastError());
    out->campos = s.fieldNames();
    report::Values v;
    while (s.next(&v, out->linhas.isEmpty() ? nullptr : &out->linhas.constLast()))
        out->linhas << std::move(v);
    // A connection lost while the rows came is a failure, not a shorter list.
    if (s.lastError().isValid()) {
        *out = Linhas();
        return fail(s.lastError());
    }
    return true;
}

bool ReportBuild::leQuery(const QString &sql, const QVariantMap &binds, Linhas *out)
{
    db::Query q(m_db);
    if (!executa(q, sql, binds))
        return false;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i)
        out->campos << rec.fieldName(i);
    if (q.size() > 0)
        out->linhas.reserve(q.size());
    while (q.next()) {
        report::Values v(n);
        const report::Values *above = out->linhas.isEmpty() ? nullptr : &out->linhas.constLast();
        for (int i = 0; i < n; ++i) {
            v[i] = q.value(i);
            // Sorted lists repeat a text down a column (the employee, the contract):
            // such a row shares the text of the row above instead of a copy of its own.
            // A null never equals an empty text here: a NULL stays NULL.
            if (!above || v.at(i).typeId() != QMetaType::QString || above->at(i).typeId() != QMetaType::QString)
                continue;
            const QString &mine = *static_cast<const QString *>(v.at(i).constData());
            const QString &theirs = *static_cast<const QString *>(above->at(i).constData());
            if (!mine.isNull() && !theirs.isNull() && mine.size() == theirs.size() && mine == theirs)
                v[i] = above->at(i);
        }
        out->linhas << std::move(v);
    }
    if (q.lastError().isValid()) {
        *out = Linhas();
        return fail(q.lastError());
    }
    return true;
}

bool ReportBuild::termina()
{
    if (m_snapshot)
        m_snapshot->end();
    m_longWork.reset();
    return !m_failed;
}

QString ReportBuild::erro() const
{
    const QString t = db::errorText(m_error);
    return t.isEmpty() ? m_error.text() : t;
}

} // namespace tav::reporting
