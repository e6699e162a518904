/*
 * Lists the items in employees' custody whose useful life ends within a period, either line by
 * line per employee or summed per item code. The filter's tipo chooses the tables through kindOf()
 * and the wording of names and titles, and its analitico flag chooses the shape of the rows. le()
 * must be given the same filter as relatorio(), cabecalhos() and linhaPlanilha(), since these look
 * for fields that only one of the two shapes has.
 */
#include "reports/custody/people/LifeExpiry.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "shell/reporting/ReportFilters.h"

namespace tav::custody {
namespace {

// 0 is tools, 1 is EPIs and the rest miscellaneous. The text tables below are indexed by the same
// number and have three entries, so tipo must be 0 to 2. The numbering differs from
// KitFilter::Tipo, where 0 means all kinds and tools are 2.
const ItemKind &kindOf(int tipo)
{
    return tipo == 0 ? itemkind::tools() : tipo == 1 ? itemkind::epis() : itemkind::miscellaneous();
}

} // namespace

QString LifeExpiry::todosItens(int tipo)
{
    static const char *const t[] = {"Todas as ferramentas", "Todos os EPIs", "Todos os itens diversos"};
    return QString::fromLatin1(t[tipo]);
}

// A failed statement gives an empty list and sets ok to false; ok may be null when the caller does
// not care.
QStringList LifeExpiry::itens(QSqlDatabase db, int tipo, bool *ok)
{
    QStringList out;
    db::Query q(db);
    // The table name is put into the text because a placeholder can bind only values.
    const bool done = q.run(QStringLiteral("SELECT Nome FROM %1 ORDER BY Nome").arg(kindOf(tipo).catalogue));
    while (done && q.next())
        out << q.value(0).toString();
    if (ok)
        *ok = done;
    return out;
}

bool LifeExpiry::le(reporting::ReportBuild &b, const ExpiryFilter &f, reporting::Linhas *out)
{
    *out = reporting::Linhas();
    // These names must follow the columns of the matching SELECT below, as the rows are taken over
    // by position.
    out->campos = f.analitico ? QStringList{QStringLiteral("matricula"), QStringLiteral("data"), QStringLiteral("codigo"),
                                            QStringLiteral("vidautil"), QStringLiteral("datavence"),
                                            QStringLiteral("quantidade"), QStringLiteral("nome"), QStringLiteral("setor"),
                                            QStringLiteral("nomeitem")}
                              : QStringList{QStringLiteral("codigo"), QStringLiteral("quantidade"), QStringLiteral("nome")};
    // Without both dates there is no period: the result is empty but valid, and no statement runs.
    if (!f.de.isValid() || !f.ate.isValid())
        return true;
    const ItemKind &kind = kindOf(f.tipo);
    QVariantMap binds{{QStringLiteral("de"), f.de}, {QStringLiteral("ate"), f.ate}};
    // A null life fails this comparison as a zero does, so items without a set life are never
    // listed.
    QString where = QStringLiteral(" WHERE h.VidaUtil > 0");
    // The filter reads the sector on the custody row, whereas the sector printed comes from the
    // employee's record, so the two can differ.
    if (!reporting::ehTodos(f.setor)) {
        where += QStringLiteral(" AND h.Setor = :setor");
        binds.insert(QStringLiteral("setor"), f.setor);
    }
    const reporting::Todos palavra = f.tipo == 0 ? reporting::Todos::Feminino : reporting::Todos::Masculino;
    if (!reporting::ehTodos(f.item, palavra)) {
        // The item by its name; a name found nowhere matches no row.
        where += QStringLiteral(" AND h.Codigo = COALESCE((SELECT MIN(r.Codigo) FROM %1 r WHERE r.Nome = :item), '')")
                     .arg(kind.catalogue);
        binds.insert(QStringLiteral("item"), f.item);
    }
    // The end of life by whole days; no date counts from day zero.
    const QString fim = QStringLiteral("DATE_ADD(COALESCE(h.Data, DATE '1899-12-30'), INTERVAL h.VidaUtil DAY)");
    where += QStringLiteral(" AND %1 >= :de AND %1 <= :ate").arg(fim);
    // An item sent on 10 January with a life of 30 days ends on 9 February, and an end equal to
    // either limit is kept. The LEFT JOINs keep custody rows with no employee or catalogue entry.
    // The detailed rows are ordered by employee first so that the group in relatorio() gets them
    // together; the summary needs MIN() on the name because it groups by code alone.
    QString sql;
    if (f.analitico)
        sql = QStringLiteral("SELECT h.Matricula, h.Data, h.Codigo, h.VidaUtil, %1, h.Quantidade, e.Nome, e.Setor, c.Nome "
                             "FROM %2 h LEFT JOIN empregados e ON e.Matricula = h.Matricula LEFT JOIN %3 c ON c.Codigo = h.Codigo")
                  .arg(fim, kind.custodyTable, kind.catalogue)
              + where + QStringLiteral(" ORDER BY h.Matricula, h.Codigo, h.%1").arg(kind.custodyCounter);
    else
        sql = QStringLiteral("SELECT h.Codigo, SUM(h.Quantidade), MIN(c.Nome) FROM %1 h LEFT JOIN %2 c ON c.Codigo = h.Codigo")
                  .arg(kind.custodyTable, kind.catalogue)
              + where + QStringLiteral(" GROUP BY h.Codigo ORDER BY h.Codigo");
    reporting::Linhas rows;
    if (!b.le(sql, binds, &rows))
        return false;
    // Only the rows are moved, so out keeps the field names set at the top.
    out->linhas = std::move(rows.linhas);
    return true;
}

// The last letter is the kind: detailed EPIs give "RelAnaliticoE", summed tools "RelSinteseF".
QString LifeExpiry::nomeRelatorio(const ExpiryFilter &f)
{
    static const char k[] = {'F', 'E', 'I'};
    return (f.analitico ? QStringLiteral("RelAnalitico") : QStringLiteral("RelSintese")) + QChar(k[f.tipo]);
}

QString LifeExpiry::tituloRelatorio(const ExpiryFilter &f)
{
    static const char *const kind[] = {"FERRAMENTAS", "EPI´S", "ITENS DIVERSOS"};
    return QString::fromUtf8(f.analitico ? "VENCIMENTO DA VIDA ÚTIL DE " : "RESUMO DE VENCIMENTO DA VIDA ÚTIL DE ")
           + QString::fromUtf8(kind[f.tipo]);
}

report::Report LifeExpiry::relatorio(const ExpiryFilter &f, const reporting::Linhas &rows, const QString &periodo)
{
    using namespace report;
    Report r;
    r.name = nomeRelatorio(f);
    r.header.lines = {periodo};
    Section &s = r.addSection(rows.fonte());
    // The summary has no employee field, so it returns before the group is set up.
    if (!f.analitico) {
        s.field(QStringLiteral("Código"), QStringLiteral("codigo"), 0, 24);
        s.field(QStringLiteral("Descrição"), QStringLiteral("nome"), 26, 130);
        s.field(QStringLiteral("Qtdade"), QStringLiteral("quantidade"), 160, 30, Align::Right, Format::Decimal2);
        return r;
    }
    s.field(QStringLiteral("Data envio"), QStringLiteral("data"), 0, 20, Align::Left, Format::Date);
    s.field(QStringLiteral("Código"), QStringLiteral("codigo"), 22, 22);
    s.field(QStringLiteral("Descrição"), QStringLiteral("nomeitem"), 46, 90);
    s.field(QStringLiteral("Vida Útil"), QStringLiteral("vidautil"), 138, 16, Align::Right, Format::Integer);
    s.field(f.tipo == 1 ? QStringLiteral("Dt Vencto") : QStringLiteral("Dt Vecto"), QStringLiteral("datavence"), 158, 20,
            Align::Left, Format::Date);
    s.field(QStringLiteral("Qtdade"), QStringLiteral("quantidade"), 180, 16, Align::Right, Format::Decimal2);
    Group g;
    // The group changes with the employee's number, not the name, so two employees with the same
    // name stay apart.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("matricula")); };
    g.header = [](const Record &rec) {
        return QStringLiteral("Funcionário: ") + rec.value(QStringLiteral("matricula")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("nome")).toString() + QStringLiteral("    Setor: ")
               + rec.value(QStringLiteral("setor")).toString();
    };
    // Set before the push, which stores a copy of g.
    g.keepTogether = true;
    s.groups.push_back(g);
    return r;
}

QString LifeExpiry::tituloPlanilha(const ExpiryFilter &f)
{
    return f.analitico ? QStringLiteral("VENCIMENTO DE VIDA ÚTIL - FUNCIONÁRIOS") : QStringLiteral("RESUMO DE VENCIMENTO DE VIDA ÚTIL");
}

// de and ate come as text already formatted, and are placed as they are.
QStringList LifeExpiry::filtrosPlanilha(const ExpiryFilter &f, const QString &de, const QString &ate)
{
    static const char *const kind[] = {"Tipo de Item: Ferramentas", "Tipo de Item: EPIs", "Tipo de Item: Itens diversos"};
    return {QString::fromLatin1(kind[f.tipo]), f.analitico ? QStringLiteral("Opção: Análitico") : QStringLiteral("Opção: Síntese"),
            QStringLiteral("Período do gasto: ") + de + QStringLiteral(" a ") + ate};
}

// Each heading must stand at the index of its value in linhaPlanilha(). The useful life in days is
// read and printed, but has no column here.
QStringList LifeExpiry::cabecalhos(const ExpiryFilter &f)
{
    if (!f.analitico)
        return {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qtdade")};
    return {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Setor"), QStringLiteral("Data envio"),
            QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Dt Vencto"), QStringLiteral("Qtdade")};
}

// Values are fetched by field name, so the sheet's order is free of the SELECT's.
QVector<QVariant> LifeExpiry::linhaPlanilha(const ExpiryFilter &f, const reporting::Linhas &rows, int r)
{
    auto v = [&](const char *c) { return rows.valor(r, QLatin1String(c)); };
    if (!f.analitico)
        return {v("codigo").toString(), v("nome").toString(), v("quantidade").toDouble()};
    // The two dates stay variants instead of text, and the quantity goes as a number, a null
    // becoming 0.
    return {v("matricula").toString(), v("nome").toString(), v("setor").toString(), v("data"), v("codigo").toString(),
            v("nomeitem").toString(), v("datavence"), v("quantidade").toDouble()};
}

} // namespace tav::custody
