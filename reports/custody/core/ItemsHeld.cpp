#include "reports/custody/core/ItemsHeld.h"

#include "data/ItemKind.h"
#include "data/module/Calculated.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "reports/custody/core/ReportParts.h"

#include <QVariant>
#include <algorithm>

namespace tav::custody {
namespace {

const QStringList kCampos = {
    QStringLiteral("Matricula"), QStringLiteral("Empregado"), QStringLiteral("Cargo"), QStringLiteral("Contrato"),
    QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Tipo"), QStringLiteral("Codigo"),
    QStringLiteral("Descricao"), QStringLiteral("Quantidade"), QStringLiteral("Unidade"), QStringLiteral("Patrimonio"),
    QStringLiteral("Motivo"), QStringLiteral("DtDevolver")};

const ItemKind &kindOf(QChar k)
{
    return k == QChar('E') ? itemkind::epis() : k == QChar('F') ? itemkind::tools() : itemkind::miscellaneous();
}

} // namespace

MiscQuery ItemsHeld::query(QChar k, const HeldFilter &f)
{
    const ItemKind &kind = kindOf(k);
    const ItemKindDelivery &d = itemkind::delivery(kind);
    // The unit of a miscellaneous item is read from its catalogue row; for the other two kinds it
    // comes from the custody row itself.
    const bool misc = k == QChar('I');
    MiscQuery q;
    // Table and column names cannot be bound, so they are placed in the text, while the filter
    // values travel in q.binds. The left joins keep a custody row whose employee or item is not
    // registered, with null names, unless the situation filter below asks for a registered
    // employee.
    QString sql = QStringLiteral("SELECT h.Matricula, e.Nome AS Empregado, e.Cargo, h.Contrato, h.Data, h.Hora, "
                                 "'%1' AS Tipo, h.Codigo, c.Nome AS Descricao, h.Quantidade, %2 AS Unidade, h.Patrimonio, "
                                 "h.Motivo, h.%3 AS DtDevolver FROM %4 h "
                                 "LEFT JOIN empregados e ON e.Matricula = h.Matricula "
                                 "LEFT JOIN %5 c ON c.Codigo = h.Codigo WHERE h.Codigo IS NOT NULL")
                      .arg(QString(k), misc ? QStringLiteral("c.Unidade") : QStringLiteral("h.Unidade"), d.returnDate,
                           kind.custodyTable, kind.catalogue);
    if (f.porContrato) {
        sql += QStringLiteral(" AND h.Contrato = :contrato");
        // Never NULL: a text matching no contract lists the rows of the empty code.
        q.binds.insert(QStringLiteral("contrato"), f.contrato.isNull() ? QString(QLatin1String("")) : f.contrato);
    }
    condicaoMatricula(&sql, &q.binds, QStringLiteral("h.Matricula"), f.matricula);
    // With porPeriodo set, a missing date at either end is bound as null; the comparison is then
    // null and the statement gives no rows. A blank start is not an open start here, unlike in
    // MiscDeliveries::query.
    condicaoPeriodo(&sql, &q.binds, QStringLiteral("h.Data"), f.porPeriodo, f.de, f.ate);
    // Only rows of registered employees in that situation.
    if (f.situacao == HeldFilter::Ativos)
        sql += QStringLiteral(" AND e.Matricula IS NOT NULL AND e.Dt_Demissao IS NULL");
    else if (f.situacao == HeldFilter::Demitidos)
        sql += QStringLiteral(" AND e.Matricula IS NOT NULL AND e.Dt_Demissao IS NOT NULL");
    sql += QStringLiteral(" ORDER BY h.Matricula, h.Contrato, h.Data, h.Codigo, h.%1").arg(kind.custodyCounter);
    q.sql = sql;
    return q;
}

bool ItemsHeld::le(reporting::ReportBuild &b, const HeldFilter &f, reporting::Linhas *out, QSqlError *error)
{
    *out = reporting::Linhas();
    if (f.tipo != HeldFilter::Todos) {
        const QChar k = f.tipo == HeldFilter::Epi ? QChar('E') : f.tipo == HeldFilter::Ferramentas ? QChar('F') : QChar('I');
        const MiscQuery q = query(k, f);
        const bool ok = b.le(q.sql, q.binds, out);
        if (!ok && error)
            *error = b.lastError();
        return ok;
    }
    out->campos = kCampos;
    out->campos << QStringLiteral("VlUnitario") << QStringLiteral("VlTotal");
    for (QChar k : {QChar('E'), QChar('F'), QChar('I')}) {
        const MiscQuery q = query(k, f);
        reporting::Linhas rows;
        if (!b.le(q.sql, q.binds, &rows)) {
            if (error)
                *error = b.lastError();
            return false;
        }
        QSqlError e;
        // The values are looked up by folded item code, so the row's code is folded below too. A
        // failure shows in e and not in the hash, which is why e is tested before a value is used.
        const QHash<QString, double> vals = dm::calc::ultimoValor(b.db(), k.toLatin1(), &e);
        if (e.isValid()) {
            if (error)
                *error = e;
            return false;
        }
        const int cc = rows.coluna(QStringLiteral("Codigo")), cq = rows.coluna(QStringLiteral("Quantidade"));
        out->linhas.reserve(out->linhas.size() + rows.linhas.size());
        for (report::Values &v : rows.linhas) {
            // An item without a known value counts as 0 and its row stays in the list. A quantity
            // of 3 at 12.50 gives VlTotal 37.50; a null quantity converts to 0 and gives 0.
            const double unit = vals.value(dm::calc::fold(v.at(cc)), 0.0);
            // A row of exactly its columns: appending to the read row would double
            // its room, and the whole list's memory with it.
            report::Values w;
            w.reserve(v.size() + 2);
            for (QVariant &x : v)
                w << std::move(x);
            // The quantity is read from w because the cells of v have just been moved out.
            w << unit << unit * w.at(cq).toDouble();
            v = report::Values();
            out->linhas << std::move(w);
        }
    }
    // Kinds mixed: employee, contract, delivery date, description.
    std::stable_sort(out->linhas.begin(), out->linhas.end(), [](const report::Values &a, const report::Values &b) {
        // The cells compare as folded text and a tie passes to the next key. For one employee and
        // contract, a tool delivered on 2 March comes before an EPI of 5 March, although the EPIs
        // were read first.
        const int m = QString::compare(dm::calc::fold(a.at(0)), dm::calc::fold(b.at(0)));
        if (m)
            return m < 0;
        const int c = QString::compare(dm::calc::fold(a.at(3)), dm::calc::fold(b.at(3)));
        if (c)
            return c < 0;
        // A row without a date gives an invalid QDate, which compares below the valid ones and so
        // comes first within its contract.
        if (a.at(4).toDate() != b.at(4).toDate())
            return a.at(4).toDate() < b.at(4).toDate();
        // Rows equal here too keep the order in which they were appended, E, F, I, and within a
        // kind that of the statement, because the sort is stable.
        return dm::calc::fold(a.at(8)).localeAwareCompare(dm::calc::fold(b.at(8))) < 0;
    });
    return true;
}

QString ItemsHeld::tituloPlanilha(HeldFilter::Tipo t)
{
    return t == HeldFilter::Todos ? QStringLiteral("RELAÇÃO DE ITENS EM PODER DOS EMPREGADOS")
                                  : QStringLiteral("RELAÇÃO DE ITEM EM PODER DOS EMPREGADOS");
}

QString ItemsHeld::linhaTipo(HeldFilter::Tipo t)
{
    static const char *const n[] = {"Tipo de Item: EPI", "Tipo de Item: FERRAMENTA", "Tipo de Item: ITENS DIVERSOS",
                                    "Tipo de Item: TODOS OS TIPOS"};
    return QString::fromUtf8(n[t]);
}

QStringList ItemsHeld::cabecalhos(HeldFilter::Tipo t)
{
    QStringList h{QStringLiteral("Contrato"), QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Cargo")};
    if (t == HeldFilter::Todos)
        h << QStringLiteral("Tipo");
    h << QStringLiteral("Código") << QStringLiteral("Descrição") << QStringLiteral("Patrimônio") << QStringLiteral("Qtdade")
      << QStringLiteral("Unidade") << QStringLiteral("Data Entrega") << QStringLiteral("Hora") << QStringLiteral("Motivo")
      << QStringLiteral("Data devolução");
    if (t == HeldFilter::Todos)
        h << QStringLiteral("Vl Unitário") << QStringLiteral("Vl Total");
    return h;
}

QVector<QVariant> ItemsHeld::linhaPlanilha(HeldFilter::Tipo t, const reporting::Linhas &rows, int r)
{
    auto v = [&](const char *f) { return rows.valor(r, QString::fromLatin1(f)); };
    QVector<QVariant> line{v("Contrato").toString(), v("Matricula").toString(), v("Empregado").toString(),
                           v("Cargo").toString()};
    if (t == HeldFilter::Todos)
        line << v("Tipo").toString();
    const QVariant q = v("Quantidade");
    // EPIs leave a null quantity empty; the other kinds write 0.
    const bool epiLine = t == HeldFilter::Epi;
    line << v("Codigo").toString() << v("Descricao").toString() << v("Patrimonio").toString()
         << (q.isNull() && epiLine ? QVariant() : QVariant(q.toDouble())) << v("Unidade").toString() << v("Data")
         << sheet::timeValue(v("Hora").toTime())
         << v("Motivo").toString() << v("DtDevolver");
    if (t == HeldFilter::Todos)
        line << v("VlUnitario").toDouble() << v("VlTotal").toDouble();
    return line;
}

QString ItemsHeld::nomeRelatorio(HeldFilter::Tipo t)
{
    static const char *const n[] = {"RelatoEPI", "RelatoFerramentas", "RelatoItens", "RelatoTodos"};
    return QString::fromLatin1(n[t]);
}

QString ItemsHeld::tituloRelatorio(HeldFilter::Tipo t)
{
    static const char *const n[] = {"Relação de EPIs em Poder dos Empregados",
                                    "Relação de Ferramentas em Poder dos Empregados",
                                    "Relação de Itens Diversos em Poder dos Empregados",
                                    "RELAÇÃO COM TODOS OS ITENS EM PODER DO EMPREGADO"};
    return QString::fromUtf8(n[t]);
}

report::Report ItemsHeld::relatorio(HeldFilter::Tipo t, const reporting::Linhas &rows, const QStringList &linhas)
{
    const bool todos = t == HeldFilter::Todos;
    report::Report r = relatorioDe(todos ? QStringLiteral("Relatotodos") : nomeRelatorio(t),
                                   todos ? QPageLayout::Landscape : QPageLayout::Portrait, linhas);
    report::Section &s = r.addSection(rows.fonte());
    const double largura = todos ? 283 : 196;
    Colunas c{s, 2};
    if (todos)
        c.add(QStringLiteral("Tipo"), QStringLiteral("Tipo"), 7);
    c.add(QStringLiteral("Código"), QStringLiteral("Codigo"), 15);
    c.add(QStringLiteral("Descrição"), QStringLiteral("Descricao"), todos ? 60 : 45);
    c.add(QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio"), todos ? 24 : 18);
    c.add(QStringLiteral("Motivo"), QStringLiteral("Motivo"), todos ? 35 : 22);
    c.add(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 11, report::Align::Right, report::Format::Thousands0);
    c.add(QStringLiteral("Unid"), QStringLiteral("Unidade"), 10);
    c.add(QStringLiteral("Data Entrega"), QStringLiteral("Data"), 17, report::Align::Left, report::Format::Date);
    c.add(QStringLiteral("Hora"), QStringLiteral("Hora"), 8, report::Align::Left, report::Format::Time);
    c.add(QStringLiteral("Data Devolução"), QStringLiteral("DtDevolver"), 19, report::Align::Left, report::Format::Date);
    if (todos) {
        c.add(QStringLiteral("Vl Unitário"), QStringLiteral("VlUnitario"), 20, report::Align::Right, report::Format::Money);
        // Takes what is left of the width: the ten columns before Vl Unitário leave c.x at 226,
        // that column moves it to 248, and 35 mm remain up to 283.
        c.add(QStringLiteral("Vl Total"), QStringLiteral("VlTotal"), largura - c.x, report::Align::Right, report::Format::Money);
    }
    // The list has to be ordered by employee and then contract, as le leaves it, to match the
    // nesting of these groups.
    report::Group emp;
    emp.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Matricula")); };
    emp.header = [](const report::Record &rec) {
        return QStringLiteral("EMPREGADO: ") + rec.value(QStringLiteral("Matricula")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("Empregado")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("Cargo")).toString();
    };
    if (todos) {
        // Starts at 253 mm and is 30 wide, so the sum ends at 283, the same right edge as the
        // VlTotal column it adds up. A single kind has no such field, hence no total.
        emp.totals.push_back(totalDe(QStringLiteral("VlTotal"), largura - 30, 30, report::Format::Money,
                                     QStringLiteral("Total do empregado................................"), 70));
    }
    report::Group con;
    con.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Contrato")); };
    con.header = [](const report::Record &rec) {
        return QStringLiteral("CONTRATO: ") + rec.value(QStringLiteral("Contrato")).toString();
    };
    con.headerStyle = report::Style::bolded(7.5);
    s.groups.push_back(emp);
    s.groups.push_back(con);
    if (todos)
        s.total(QStringLiteral("VlTotal"), report::Total::Sum, largura - 30, 30,
                QStringLiteral("Total da relação................................"), report::Format::Money);
    return r;
}

} // namespace tav::custody
