/*
 * Reads from the SQL database what a custody term shows: its lines with catalogue columns joined
 * in, the employee, the company, the contract caption and the components of composite items.
 * Pending and history queries select the same column positions, so one positional reader turns a
 * row of either into a TermLine. Table, date and key names come from the TermKind and are spliced
 * into the SQL, while the searched values travel as binds. The methods share just the connection
 * and can run in any order, though components() needs lines already loaded.
 */
#include "terms/core/TermData.h"

#include "data/Db.h"
#include "data/module/Calculated.h"

#include <QSet>
#include <QSqlRecord>

namespace tav::terms {

// Normalises both parts so that stored differences in case or outer blanks still meet: " ab1 " and
// "12" give "AB1", the separator, "12". The control character keeps the parts apart; without it
// "A"+"BC" and "AB"+"C" would be the same key. The component map and the report rows must both
// build their keys here.
QString componentKey(const QString &codigo, const QString &patrimonio)
{
    return codigo.trimmed().toUpper() + QLatin1Char('\x1f') + patrimonio.trimmed().toUpper();
}

// Breaks are dropped, not replaced by a blank, so "a\r\nb" becomes "ab".
QString semQuebras(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t;
}

namespace {

// The columns every line query returns, in this order, whatever the kind.
// Kind-specific columns a table lacks come as NULL.
QString lineColumns(const TermKind &k)
{
    // Each branch must yield 23 expressions in the order readLine() consumes them. A column that
    // is missing for a kind needs its NULL, or everything after it would land in the wrong field
    // without an error.
    switch (k.kind) {
    case Kind::Epi:
        return QStringLiteral(
            "p.contador, p.Matricula, p.Codigo, p.DataCriacao, p.Hora, p.Patrimonio, p.Uso, p.Unidade, p.Motivo, "
            "p.Quantidade, p.Setor, NULL, p.Supervisor, p.VidaUtil, p.CA, p.Dtdevolver, p.DtVenceCA, p.Contrato, "
            "p.Recibo, p.PResponsa, p.Local, p.valordia, NULL");
    case Kind::Tools:
        return QStringLiteral(
            "p.contador, p.Matricula, p.Codigo, p.Data, p.Hora, p.Patrimonio, p.Uso, p.Unidade, p.Motivo, "
            "p.Quantidade, NULL, p.Canteiro, p.Supervisor, p.VidaUtil, NULL, p.Dtdevolver, NULL, p.Contrato, "
            "p.Recibo, p.PResponsa, p.Local, p.valordia, NULL");
    case Kind::Misc:
        return QStringLiteral(
            "p.Contador, p.Matricula, p.Codigo, p.Data, p.Hora, p.Patrimonio, p.Uso, NULL, p.Motivo, "
            "p.Quantidade, p.Setor, NULL, NULL, p.vidautil, NULL, p.DtDevolver, NULL, p.Contrato, "
            "p.Recibo, p.PResponsa, p.Local, p.valordia, p.NumeroTermo");
    }
    return {};
}

// Fills the same 23 positions as lineColumns(), so that readLine() serves history rows too. Use,
// unit, sector, site, supervisor and return date are NULL here and reach the TermLine as empty
// values.
QString historyColumns()
{
    return QStringLiteral(
        "p.Contador, p.Matricula, p.Codigo, p.Data, p.Hora, p.Patrimonio, NULL, NULL, p.Motivo, "
        "p.Quantidade, NULL, NULL, NULL, p.VidaUtil, p.CA, NULL, p.DtVenceCA, p.Contrato, "
        "p.Recibo, p.PResponsa, p.Local, p.valordia, p.NumeroTermo");
}

// The joined columns after the line's own: name, unit, unit price, description.
QString joinedColumns()
{
    return QStringLiteral(", c.Nome, c.Unidade, c.UnitBase, u.Descricao ");
}

// With LEFT, a line whose code is gone from the catalogue is still returned, with null name, unit
// and price; with INNER it disappears. The units table is LEFT in both cases, since a line need
// not match a numbered unit. Callers must alias the main table as p.
QString joins(const TermKind &k, bool inner)
{
    return QStringLiteral(" %1 JOIN %2 c ON c.Codigo = p.Codigo "
                          "LEFT JOIN %3 u ON u.Codigo = p.Codigo AND u.Patrimonio = p.Patrimonio ")
        .arg(inner ? QStringLiteral("INNER") : QStringLiteral("LEFT"), k.catalogue, k.unitsTable);
}

// Reads purely by position: 23 columns of the line, then the 4 of joinedColumns(). Adding or
// moving a column means changing lineColumns() for the three kinds, historyColumns() and this
// sequence together.
TermLine readLine(const QSqlQuery &q)
{
    TermLine l;
    int i = 0;
    l.contador = q.value(i++).toLongLong();
    l.matricula = q.value(i++).toString();
    l.codigo = q.value(i++).toString();
    l.data = q.value(i++).toDate();
    // A NULL time becomes an invalid QTime, not midnight, so a line without a time can be told
    // from one delivered at 00:00.
    const QVariant hora = q.value(i++);
    l.hora = hora.isNull() ? QTime() : hora.toTime();
    l.patrimonio = q.value(i++).toString();
    l.uso = q.value(i++).toString();
    l.unidade = q.value(i++).toString();
    l.motivo = q.value(i++).toString();
    l.quantidade = q.value(i++).toDouble();
    l.setor = q.value(i++).toString();
    l.canteiro = q.value(i++).toString();
    l.supervisor = q.value(i++).toString();
    l.vidaUtil = q.value(i++);
    l.ca = q.value(i++).toString();
    l.dtDevolver = q.value(i++).toDate();
    l.dtVenceCA = q.value(i++).toDate();
    l.contrato = q.value(i++).toString();
    l.recibo = q.value(i++).toString();
    l.presponsa = q.value(i++).toString();
    l.local = q.value(i++).toString();
    l.valordia = q.value(i++);
    l.numeroTermo = q.value(i++);
    l.nomeItem = q.value(i++).toString();
    l.unidadeCatalogo = q.value(i++).toString();
    l.ultimoValor = q.value(i++).toDouble();
    l.descricao = q.value(i++).toString();
    return l;
}

char letterOf(const TermKind &k) { return char(k.letter.toLatin1()); }

} // namespace

// An unknown employee and a failed query both return found = false; the ok argument separates
// them. The foto field is not filled here, as photo() reads the image by its own query.
TermEmployee TermData::employee(const QString &matricula, bool *ok)
{
    TermEmployee e;
    db::Query q(m_db);
    const bool ran = q.run(QStringLiteral("SELECT Matricula, Nome, CPF, Setor, Cargo, Turma, Encarregado, Supervisores, "
                                          "Empresa, Dt_Admissao FROM empregados WHERE Matricula = :m"),
                           {{QStringLiteral("m"), matricula}});
    if (ok)
        *ok = ran;
    if (ran && q.next()) {
        e.found = true;
        e.matricula = q.value(0).toString();
        e.nome = q.value(1).toString();
        e.cpf = q.value(2).toString();
        e.setor = q.value(3).toString();
        e.cargo = q.value(4).toString();
        e.turma = q.value(5).toString();
        e.encarregado = q.value(6).toString();
        e.supervisores = q.value(7).toString();
        e.empresa = q.value(8).toString();
        e.dtAdmissao = q.value(9).toDate();
    }
    return e;
}

// No matching record and a failed query give the same result, a default TermCompany with found =
// false.
TermCompany TermData::company(const QString &employeeCompany, const QString &mainCompany)
{
    TermCompany c;
    // A company name made of blanks counts as none and falls back to the main company.
    const QString name = employeeCompany.trimmed().isEmpty() ? mainCompany : employeeCompany;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Empresa, CNPJ, Endereco, Bairro, Cidade, UF, Logo, Comprimento, Largura, Papel, "
                              "TermoEPI, TermoFER, TermoDiversos FROM empresa WHERE Empresa = :e"),
               {{QStringLiteral("e"), name}})
        || !q.next())
        return c;
    c.found = true;
    c.empresa = q.value(0).toString();
    c.cnpj = q.value(1).toString();
    c.endereco = q.value(2).toString();
    c.bairro = q.value(3).toString();
    c.cidade = q.value(4).toString();
    c.uf = q.value(5).toString();
    const QByteArray logo = q.value(6).toByteArray();
    // With no stored bytes the logo stays a null QImage; bytes that QImage cannot decode end the
    // same way.
    if (!logo.isEmpty())
        c.logo = QImage::fromData(logo);
    c.comprimento = q.value(7).toInt();
    c.largura = q.value(8).toInt();
    c.papel = q.value(9).toInt();
    c.termoEPI = q.value(10).toString();
    c.termoFER = q.value(11).toString();
    c.termoDiversos = q.value(12).toString();
    return c;
}

// Builds one statement from the kind's tables, the optional period and the order, then values the
// lines in a second pass if asked. The LEFT join keeps lines whose item has left the catalogue.
// When the query fails the list is empty and ok is false.
QVector<TermLine> TermData::pendingLines(const TermKind &kind, const QString &matricula, const Period &period,
                                         LineOrder order, ValueRule value, bool *ok)
{
    QVector<TermLine> lines;
    QString sql = QStringLiteral("SELECT ") + lineColumns(kind) + joinedColumns() + QStringLiteral("FROM ")
                  + kind.pendingTable + QStringLiteral(" p") + joins(kind, false)
                  + QStringLiteral("WHERE p.Matricula = :m");
    // The misc table can also hold rows that already carry a term number; this keeps them out of
    // the pending list.
    if (kind.kind == Kind::Misc)
        sql += QStringLiteral(" AND (p.NumeroTermo IS NULL OR p.NumeroTermo = 0)");
    QVariantMap b{{QStringLiteral("m"), matricula}};
    // Both ends of the period are included. The cast drops a time of day, so a row stamped 15:30
    // on the last day still passes the <= test, which it would fail against that day's midnight.
    if (!period.all) {
        sql += QStringLiteral(" AND CAST(p.%1 AS DATE) >= :de AND CAST(p.%1 AS DATE) <= :ate").arg(kind.pendingDate);
        b.insert(QStringLiteral("de"), period.from);
        b.insert(QStringLiteral("ate"), period.to);
    }
    const QString date = QStringLiteral("p.") + kind.pendingDate;
    // Each order ends with the row key, so lines equal in code, name or date come out in the same
    // sequence on every run.
    switch (order) {
    case LineOrder::Code: sql += QStringLiteral(" ORDER BY p.Codigo, p.") + kind.pendingKey; break;
    case LineOrder::Name: sql += QStringLiteral(" ORDER BY c.Nome, p.") + kind.pendingKey; break;
    case LineOrder::Date:
        sql += QStringLiteral(" ORDER BY %1, p.Codigo, p.Patrimonio, p.%2").arg(date, kind.pendingKey);
        break;
    }
    db::Query q(m_db);
    q.setForwardOnly(true);
    const bool ran = q.run(sql, b);
    if (ok)
        *ok = ran;
    if (!ran)
        return lines;
    while (q.next())
        lines.push_back(readLine(q));
    if (value == ValueRule::UltimoValor) {
        // UnitBase when above 0, else the last purchase: one look-up per item lacking a base.
        QHash<QString, double> byCode;
        for (TermLine &l : lines) {
            if (l.ultimoValor > 0)
                continue;
            // The result is kept per code, a result of 0 included: three lines of one code without
            // a base price cost one look-up. Lines whose UnitBase is above 0 were skipped before
            // this point.
            auto it = byCode.find(l.codigo);
            if (it == byCode.end())
                it = byCode.insert(l.codigo, dm::calc::ultimoValor(m_db, letterOf(kind), l.codigo));
            l.ultimoValor = it.value();
        }
    }
    return lines;
}

// The kind's letter, the number and the employee together pick out a term, so equal numbers under
// two kinds do not mix. The INNER join leaves out history rows whose code is no longer in the
// catalogue, unlike pendingLines().
QVector<TermLine> TermData::historyLines(const TermKind &kind, int numero, const QString &matricula,
                                         LineOrder order, bool *ok)
{
    QVector<TermLine> lines;
    // The reprint's orders, a fixed map.
    static const char *const epiTools[] = {" ORDER BY p.Codigo, p.Contador", " ORDER BY c.Nome, p.Contador",
                                           " ORDER BY p.Data, p.Contador"};
    static const char *const misc[] = {" ORDER BY p.Contrato, p.Matricula, p.Codigo, p.Contador",
                                       " ORDER BY p.Contrato, c.Nome, p.Contador", " ORDER BY p.Data, p.Contador"};
    // The enum value is the array index (Code 0, Name 1, Date 2), so a new LineOrder needs an
    // entry at the same position in both tables.
    const int o = int(order);
    const QString sql = QStringLiteral("SELECT ") + historyColumns() + joinedColumns()
                        + QStringLiteral("FROM historicoenvios p") + joins(kind, true)
                        + QStringLiteral("WHERE p.Tipo = :t AND p.NumeroTermo = :n AND p.Matricula = :m")
                        + QString::fromLatin1(kind.kind == Kind::Misc ? misc[o] : epiTools[o]);
    db::Query q(m_db);
    q.setForwardOnly(true);
    const bool ran = q.run(sql, {{QStringLiteral("t"), QString(kind.letter)},
                                 {QStringLiteral("n"), numero},
                                 {QStringLiteral("m"), matricula}});
    if (ok)
        *ok = ran;
    while (ran && q.next())
        lines.push_back(readLine(q));
    return lines;
}

// Gives the description when the rows share exactly one contract, and "DIVERSOS" otherwise: for no
// rows, several contracts, a failed query or a contract without a record. A NULL contract counts
// as a value of its own, so NULL plus one real contract also makes two.
QString TermData::contractOf(const QString &distinctSql, const QVariantMap &binds)
{
    const QString diversos = QStringLiteral("DIVERSOS");
    db::Query q(m_db);
    if (!q.run(distinctSql, binds))
        return diversos;
    QStringList found;
    // Two values already prove that the contract is not unique, so reading stops there.
    while (q.next() && found.size() < 2)
        found << q.value(0).toString();
    if (found.size() != 1)
        return diversos;
    db::Query c(m_db);
    if (!c.run(QStringLiteral("SELECT Descricao FROM contratos WHERE Contrato = :c"), {{QStringLiteral("c"), found.first()}})
        || !c.next())
        return diversos;
    return c.value(0).toString();
}

// Looks at the employee's pending rows of this kind as a whole, with no period applied.
QString TermData::pendingContract(const TermKind &kind, const QString &matricula)
{
    QString sql = QStringLiteral("SELECT DISTINCT Contrato FROM %1 WHERE Matricula = :m").arg(kind.pendingTable);
    if (kind.kind == Kind::Misc)
        sql += QStringLiteral(" AND ") + kMiscPending;
    return contractOf(sql, {{QStringLiteral("m"), matricula}});
}

QString TermData::historyContract(const TermKind &kind, int numero, const QString &matricula)
{
    return contractOf(QStringLiteral("SELECT DISTINCT Contrato FROM historicoenvios WHERE Tipo = :t AND NumeroTermo = :n "
                                     "AND Matricula = :m"),
                      {{QStringLiteral("t"), QString(kind.letter)},
                       {QStringLiteral("n"), numero},
                       {QStringLiteral("m"), matricula}});
}

// Loads the components of all the lines at once. An empty map can mean that the kind has no
// components table, that no line has an asset number, that nothing matched or that the query
// failed.
ComponentMap TermData::components(const TermKind &kind, const QVector<TermLine> &lines, ComponentRule rule)
{
    ComponentMap out;
    if (kind.componentsTable.isEmpty())
        return out;
    // The set makes each code appear once in the IN list. Lines without an asset number are left
    // out, because components belong to a numbered unit.
    QSet<QString> codes;
    for (const TermLine &l : lines)
        if (!l.patrimonio.trimmed().isEmpty())
            codes.insert(l.codigo);
    if (codes.isEmpty())
        return out;
    QStringList marks;
    QVariantMap b{{QStringLiteral("sim"), QStringLiteral("S")}};
    int i = 0;
    // Two codes produce ":c0,:c1" in the SQL text, with the codes themselves bound under those
    // names, so quotes in a code cannot break the statement.
    for (const QString &c : codes) {
        const QString name = QStringLiteral("c%1").arg(i++);
        marks << QLatin1Char(':') + name;
        b.insert(name, c);
    }
    // The chosen column is selected second and so becomes the asset half of the map key, the half
    // that must equal the line's own asset number.
    const QString match = rule == ComponentRule::ByPatitem ? QStringLiteral("patitem") : QStringLiteral("Patrimonio");
    QString sql = QStringLiteral("SELECT Codigo, %1, Item, Patrimonio, Quantidade FROM %2 WHERE MostraTermo = :sim "
                                 "AND Codigo IN (%3)")
                      .arg(match, kind.componentsTable, marks.join(QLatin1Char(',')));
    if (rule == ComponentRule::ByPatitem)
        sql += QStringLiteral(" AND patitem IS NOT NULL AND Item IS NOT NULL");
    else if (kind.kind == Kind::Tools)
        sql += QStringLiteral(" AND Item IS NOT NULL");
    // Rows of one key are appended as they arrive, so this order is the order of the components
    // under a line.
    sql += QStringLiteral(" ORDER BY Contador");
    db::Query q(m_db);
    if (!q.run(sql, b))
        return out;
    while (q.next())
        out[componentKey(q.value(0).toString(), q.value(1).toString())].push_back(
            TermComponent{q.value(2).toString(), q.value(3).toString(), q.value(4).toDouble()});
    return out;
}

// The inner join drops pending rows whose employee has no record. Each employee comes once, with
// the earliest and latest date of the pending rows.
QVector<TermData::PendingEmployee> TermData::pendingEmployees(const TermKind &kind, const QString &onlyMatricula,
                                                              bool *ok)
{
    QVector<PendingEmployee> out;
    // The constant condition lets the optional filters below each start with AND.
    QString sql = QStringLiteral("SELECT p.Matricula, e.Nome, MIN(p.%1), MAX(p.%1) FROM %2 p "
                                 "JOIN empregados e ON e.Matricula = p.Matricula WHERE 1 = 1")
                      .arg(kind.pendingDate, kind.pendingTable);
    if (kind.kind == Kind::Misc)
        sql += QStringLiteral(" AND (p.NumeroTermo IS NULL OR p.NumeroTermo = 0)");
    QVariantMap b;
    // Tests for a null string, not an empty one: QString() lists everybody, while a non-null ""
    // filters on an empty number.
    if (!onlyMatricula.isNull()) {
        sql += QStringLiteral(" AND p.Matricula = :m");
        b.insert(QStringLiteral("m"), onlyMatricula);
    }
    sql += QStringLiteral(" GROUP BY p.Matricula, e.Nome ORDER BY e.Nome, p.Matricula");
    db::Query q(m_db);
    q.setForwardOnly(true);
    const bool ran = q.run(sql, b);
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out.push_back(PendingEmployee{q.value(0).toString(), q.value(1).toString(), q.value(2).toDate(),
                                      q.value(3).toDate()});
    return out;
}

// Uses the same join and misc filter as pendingEmployees(), so both agree on who has something
// pending. A failed query answers false.
bool TermData::hasPending(const TermKind &kind, const QString &matricula)
{
    QString sql = QStringLiteral("SELECT 1 FROM %1 p JOIN empregados e ON e.Matricula = p.Matricula "
                                 "WHERE p.Matricula = :m")
                      .arg(kind.pendingTable);
    if (kind.kind == Kind::Misc)
        sql += QStringLiteral(" AND (p.NumeroTermo IS NULL OR p.NumeroTermo = 0)");
    sql += QStringLiteral(" LIMIT 1");
    db::Query q(m_db);
    return q.run(sql, {{QStringLiteral("m"), matricula}}) && q.next();
}

QByteArray TermData::photo(const QString &matricula)
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Foto FROM empregados WHERE Matricula = :m"), {{QStringLiteral("m"), matricula}})
        && q.next())
        return q.value(0).toByteArray();
    return {};
}

QStringList TermData::kits()
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT DISTINCT Kit FROM kitferramentas ORDER BY Kit")))
        while (q.next())
            out << q.value(0).toString();
    // DISTINCT treats NULL and an empty name as two rows, yet both read as an empty QString; this
    // merges them.
    out.removeDuplicates();
    return out;
}

// The first row by registro decides. No row, a failed query or anything but a capital "S" means
// off.
bool TermData::valueOption()
{
    db::Query q(m_db);
    return q.run(QStringLiteral("SELECT opcaovalor FROM numeros ORDER BY registro LIMIT 1")) && q.next()
           && q.value(0).toString() == QLatin1String("S");
}

} // namespace tav::terms
