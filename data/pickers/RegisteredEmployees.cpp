/*
 * Builds and runs the paged SELECT on empregados for a sort column, a typed text and a situation.
 * The sort name is first mapped to a known field, and the searched field is derived from it, so
 * the column names in the SQL come from fields() while the text, limit and offset are bound. The
 * object keeps no paging state: the caller passes the offset of the page it wants.
 */
#include "data/pickers/RegisteredEmployees.h"

#include "data/Db.h"

namespace tav {

const QStringList &RegisteredEmployees::fields()
{
    static const QStringList f{QStringLiteral("Matricula"), QStringLiteral("Nome"),     QStringLiteral("CPF"),
                               QStringLiteral("Cargo"),     QStringLiteral("Setor"),    QStringLiteral("Dt_Admissao"),
                               QStringLiteral("Contrato"),  QStringLiteral("Dt_Demissao")};
    return f;
}

// Returns the spelling held in fields(), not the caller's: "dt_admissao" gives "Dt_Admissao",
// which can then be found again with an exact indexOf.
QString RegisteredEmployees::sortFieldFor(const QString &field)
{
    for (const QString &f : fields())
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return f;
    return QStringLiteral("Nome");
}

QString RegisteredEmployees::filterFieldFor(const QString &sortField)
{
    const QString f = sortFieldFor(sortField);
    if (f == QLatin1String("Dt_Admissao") || f == QLatin1String("Dt_Demissao"))
        return QStringLiteral("Nome");
    return f;
}

QString RegisteredEmployees::labelFor(const QString &sortField)
{
    return QStringLiteral("Filtrar -> ") + filterFieldFor(sortField);
}

QList<RegisteredEmployee> RegisteredEmployees::page(const QString &sortField, const QString &typed, Situacao situacao,
                                                    int offset, int limit, bool *ok) const
{
    QList<RegisteredEmployee> rows;
    const QString sort = db::quoteIdentifier(sortFieldFor(sortField));
    const QString filter = db::quoteIdentifier(filterFieldFor(sortField));
    QString text = typed.trimmed().toUpper();
    // "!" is doubled first, or the escapes added below would be doubled as well. "50%_a!" ends as
    // "50!%!_A!!".
    text.replace(QLatin1Char('!'), QStringLiteral("!!"));
    text.replace(QLatin1Char('%'), QStringLiteral("!%"));
    text.replace(QLatin1Char('_'), QStringLiteral("!_"));
    // Upper-cased on both sides and compared byte for byte, so case is ignored and
    // accents are not.
    QString sql = QStringLiteral("SELECT Matricula, Nome, CPF, Cargo, Setor, Dt_Admissao, Contrato, Dt_Demissao "
                                 "FROM empregados WHERE CONVERT(UPPER(%1) USING utf8mb4) COLLATE utf8mb4_bin "
                                 "LIKE :padrao ESCAPE '!'")
                      .arg(filter);
    switch (situacao) {
    case Situacao::SomenteAtivos:
        sql += QStringLiteral(" AND Dt_Demissao IS NULL AND Inativo <> 'S'");
        break;
    case Situacao::SomenteDesligados:
        sql += QStringLiteral(" AND Dt_Demissao IS NOT NULL");
        break;
    case Situacao::SomenteInativos:
        sql += QStringLiteral(" AND Inativo = 'S'");
        break;
    case Situacao::AtivosEDesligados:
        break;
    }
    // The number settles ties, so that rows with the same name keep their order from one OFFSET
    // read to the next and page boundaries line up.
    sql += QStringLiteral(" ORDER BY %1, Matricula LIMIT :lim OFFSET :off").arg(sort);
    db::Query q(m_db);
    // Negative limits and offsets are raised to 0; a limit of 0 gives an empty page.
    const bool read = q.run(sql, {{QStringLiteral("padrao"), QStringLiteral("%") + text + QStringLiteral("%")},
                                  {QStringLiteral("lim"), qMax(0, limit)},
                                  {QStringLiteral("off"), qMax(0, offset)}});
    // Set before the early return, because an empty list alone does not tell a failed read from no
    // match.
    if (ok)
        *ok = read;
    if (!read)
        return rows;
    // The value positions follow the column order of the SELECT; change both together.
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toDate(), q.value(6).toString(), q.value(7).toDate()});
    return rows;
}

} // namespace tav
