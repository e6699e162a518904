/*
 * Finds, for the employees the filter admits, the kit items of which they have less than the kit
 * asks, and lays the result out for print. le() reads the employees, then for each admitted kind
 * the kit lines and the held sums, and pairs them in memory through folded hash keys. The column
 * order of campos() ties the parts together: le() fills rows by position and ordena() picks its
 * sort columns by number, while relatorio() looks fields up by name. The other functions serve the
 * window's lists, the employee's name and the paper size.
 */
#include "reports/custody/people/KitShortfall.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "shell/reporting/ReportFilters.h"

#include <QHash>
#include <algorithm>

namespace tav::custody {
namespace {

const QString kTodos8 = QStringLiteral("00000000");

// Blank text or exactly eight zeros puts no condition on the query. A shorter run such as "0" is
// taken as a real code, so callers pad first.
bool semCodigo(const QString &c)
{
    return c.trimmed().isEmpty() || c == kTodos8;
}

// The employees' condition, shared by the employee list and the held sums so both
// read the same people.
QString condicaoEmpregados(const KitFilter &f, QVariantMap *binds)
{
    // The columns carry the alias e, so a statement that uses this text must name empregados as e.
    // The placeholders matricula, kit, setor and cargo are taken here; le() adds :codigo beside
    // them.
    QString w = QStringLiteral("e.Dt_Demissao IS NULL AND e.Inativo <> 'S' AND e.kitvincula IS NOT NULL");
    if (!semCodigo(f.matricula)) {
        w += QStringLiteral(" AND e.Matricula = :matricula");
        binds->insert(QStringLiteral("matricula"), f.matricula);
    }
    if (!reporting::ehTodos(f.kit)) {
        w += QStringLiteral(" AND e.kitvincula = :kit");
        binds->insert(QStringLiteral("kit"), f.kit);
    }
    if (!reporting::ehTodos(f.setor)) {
        w += QStringLiteral(" AND e.Setor = :setor");
        binds->insert(QStringLiteral("setor"), f.setor);
    }
    if (!reporting::ehTodos(f.cargo)) {
        w += QStringLiteral(" AND e.Cargo = :cargo");
        binds->insert(QStringLiteral("cargo"), f.cargo);
    }
    return w;
}

// One kind: its kit table and columns, the catalogue, the custody tables summed.
struct KindKit {
    // E, F or I; it is also the value shown in the result's tipo column.
    QChar tipo;
    // %1 takes the kit condition inside the subquery, %2 the item condition outside it.
    QString kitLines;    // SELECT NomeKit, Codigo, Quantidade, NomeItem (optionally filtered by :codigo)
    QStringList held;    // tables whose Quantidade per employee and code is held
};

const std::vector<KindKit> &kinds()
{
    // The item condition sits outside the subquery because Codigo is settled only there: a G line
    // whose group has members 0012 and 0007 counts as 0007, and a search for 0007 finds it. The
    // LEFT JOIN keeps a kit line whose code is not in the catalogue, with a null name.
    static const std::vector<KindKit> k = {
        {QChar('E'),
         // A "G" line stands for its group's first member by code, or the group's
         // own name when the group has no member.
         QStringLiteral("SELECT x.NomeKit, x.Codigo, x.Quantidade, c.Nome FROM (SELECT k.NomeKit, "
                        "CASE WHEN k.tipo = 'G' THEN COALESCE((SELECT MIN(g.codigo) FROM codgrupoepi g "
                        "WHERE g.grupoepi = k.EPI), k.EPI) ELSE k.EPI END AS Codigo, k.Quantidade, k.rid "
                        "FROM kit_epi k%1) x LEFT JOIN epi c ON c.Codigo = x.Codigo%2 ORDER BY x.NomeKit, x.rid"),
         {QStringLiteral("aenviarepi"), QStringLiteral("envioepi")}},
        {QChar('F'),
         QStringLiteral("SELECT x.NomeKit, x.Codigo, x.Quantidade, c.Nome FROM (SELECT k.NomeKit, "
                        "k.Ferramenta AS Codigo, k.Quantidade FROM descricaokit k%1) x LEFT JOIN itens c ON c.Codigo = x.Codigo"
                        "%2 ORDER BY x.NomeKit, x.Codigo"),
         {QStringLiteral("ferramentas"), QStringLiteral("envioferramenta")}},
        {QChar('I'),
         QStringLiteral("SELECT x.NomeKit, x.Codigo, x.Quantidade, c.Nome FROM (SELECT k.NomeKit, "
                        "k.Insumo AS Codigo, k.Quantidade FROM kit_insumos k%1) x LEFT JOIN insumos c ON c.Codigo = x.Codigo"
                        "%2 ORDER BY x.NomeKit, x.Codigo"),
         {QStringLiteral("saidainsumos")}},
    };
    return k;
}

bool admite(const KitFilter &f, QChar t)
{
    switch (f.tipo) {
    case KitFilter::Todos: return true;
    case KitFilter::Epi: return t == QChar('E');
    case KitFilter::Ferramenta: return t == QChar('F');
    case KitFilter::Insumo: return t == QChar('I');
    }
    // Reached only by a value outside the enum, which admits no kind.
    return false;
}

// The item field counts only while a kind is chosen.
bool porCodigo(const KitFilter &f)
{
    return f.tipo != KitFilter::Todos && !semCodigo(f.codigo);
}

// The separator keeps the two parts apart: without it, number 1 with code 23 and number 12 with
// code 3 would give the same key. Both the held sums and the lookup in le() must build their keys
// here.
QString chave(const QVariant &matricula, const QVariant &codigo)
{
    return dm::calc::fold(matricula) + QChar(0x1f) + dm::calc::fold(codigo);
}

// quantidade stays a QVariant so that le() can tell a NULL in the kit table from a zero.
struct KitLine {
    QString codigo, nome;
    QVariant quantidade;
};

} // namespace

// Positions count here: le() pushes its values in this order, ordena() sorts by columns 0, 1, 6
// and 7, and the window's grid formats column 8 as the quantity. A field inserted in the middle
// shifts them all.
QStringList KitShortfall::campos()
{
    return {QStringLiteral("matricula"), QStringLiteral("nome"), QStringLiteral("cargo"), QStringLiteral("setor"),
            QStringLiteral("kit"), QStringLiteral("tipo"), QStringLiteral("codigo"), QStringLiteral("nomeitem"),
            QStringLiteral("quantidade")};
}

// One label per entry of campos(), at the same index; the window's export pairs them that way.
QStringList KitShortfall::rotulos()
{
    return {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Cargo"), QStringLiteral("Setor"),
            QStringLiteral("Kit"), QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Descrição do item"),
            QStringLiteral("Quantidade")};
}

// One statement for the employees, then for each admitted kind one for the kit lines and one per
// held table. All kinds give 1 + 3 + 3 + 2 = 9, EPI alone gives 4. Keep it in step with the reads
// in le().
int KitShortfall::instrucoes(const KitFilter &f)
{
    int n = 1;
    for (const KindKit &k : kinds())
        if (admite(f, k.tipo))
            n += 1 + int(k.held.size());
    return n;
}

// Rows are added only after the last read, so a failed statement returns false with nothing in out
// but the field names.
bool KitShortfall::le(reporting::ReportBuild &b, const KitFilter &f, reporting::Linhas *out)
{
    *out = reporting::Linhas();
    out->campos = campos();
    QVariantMap eb;
    const QString cond = condicaoEmpregados(f, &eb);
    reporting::Linhas emps;
    if (!b.le(QStringLiteral("SELECT e.Matricula, e.Nome, e.Cargo, e.Setor, e.kitvincula FROM empregados e WHERE ") + cond,
              eb, &emps))
        return false;

    // Per kind: the kit lines by kit, and the held sums by employee and code.
    struct PerKind {
        QChar tipo;
        QHash<QString, QVector<KitLine>> linhas;
        // Keyed by chave(); an absent key means the employee holds none of that code.
        QHash<QString, double> held;
    };
    std::vector<PerKind> porTipo;
    for (const KindKit &k : kinds()) {
        if (!admite(f, k.tipo))
            continue;
        PerKind pk;
        pk.tipo = k.tipo;
        QVariantMap kb;
        QString kitWhere, codWhere;
        // This only saves reading: the employees' condition already leaves no one linked to
        // another kit.
        if (!reporting::ehTodos(f.kit)) {
            kitWhere = QStringLiteral(" WHERE k.NomeKit = :kit");
            kb.insert(QStringLiteral("kit"), f.kit);
        }
        if (porCodigo(f)) {
            codWhere = QStringLiteral(" WHERE x.Codigo = :codigo");
            kb.insert(QStringLiteral("codigo"), f.codigo);
        }
        reporting::Linhas kl;
        // Both texts go in through one arg() call, so an empty condition simply removes its marker
        // and neither text is searched for markers.
        if (!b.le(k.kitLines.arg(kitWhere, codWhere), kb, &kl))
            return false;
        // The query gives kit, code, quantity and name, while KitLine takes the name before the
        // quantity, hence 1, 3, 2.
        for (const report::Values &v : kl.linhas)
            pk.linhas[dm::calc::fold(v.value(0))].push_back({v.value(1).toString(), v.value(3).toString(), v.value(2)});
        for (const QString &t : k.held) {
            // The sums repeat the employees' condition, so they need its bound values too; a copy
            // keeps :codigo out of eb.
            QVariantMap hb = eb;
            QString sql = QStringLiteral("SELECT h.Matricula, h.Codigo, SUM(h.Quantidade) FROM %1 h "
                                         "JOIN empregados e ON e.Matricula = h.Matricula WHERE ")
                              .arg(t)
                          + cond;
            if (porCodigo(f)) {
                sql += QStringLiteral(" AND h.Codigo = :codigo");
                hb.insert(QStringLiteral("codigo"), f.codigo);
            }
            sql += QStringLiteral(" GROUP BY h.Matricula, h.Codigo");
            reporting::Linhas hl;
            if (!b.le(sql, hb, &hl))
                return false;
            // Adds across the kind's tables: 1 in aenviarepi and 2 in envioepi make 3 held for
            // that employee and code.
            for (const report::Values &v : hl.linhas)
                pk.held[chave(v.value(0), v.value(1))] += v.value(2).toDouble();
        }
        porTipo.push_back(std::move(pk));
    }

    for (const report::Values &e : emps.linhas) {
        const QString kit = e.value(4).toString();
        for (const PerKind &pk : porTipo) {
            // The lookup folds the kit's name as the insertion did. A kit with no lines of this
            // kind yields nothing for it.
            const auto it = pk.linhas.constFind(dm::calc::fold(kit));
            if (it == pk.linhas.constEnd())
                continue;
            for (const KitLine &l : *it) {
                // A kit line with no quantity asks for nothing.
                if (l.quantidade.isNull())
                    continue;
                // With 3 held, a line asking 5 is listed with quantity 2, and a line asking 3 or
                // less is not listed.
                const double pede = l.quantidade.toDouble();
                const double tem = pk.held.value(chave(e.value(0), l.codigo), 0.0);
                if (pede <= tem)
                    continue;
                out->linhas.push_back({e.value(0).toString(), e.value(1).toString(), e.value(2).toString(),
                                       e.value(3).toString(), kit, QString(pk.tipo), l.codigo, l.nome, pede - tem});
            }
        }
    }
    ordena(out, f.ordem);
    return true;
}

void KitShortfall::ordena(reporting::Linhas *rows, KitFilter::Ordem ordem)
{
    // Indexed by KitFilter::Ordem: Nome is column 1, Matricula 0, Codigo 6 and NomeItem 7 of
    // campos(). A new order needs its entry here at the same position.
    static const int coluna[] = {1, 0, 6, 7};
    const int c = coluna[ordem];
    // Ties by name and number, so a print and its sheet list them alike.
    std::stable_sort(rows->linhas.begin(), rows->linhas.end(), [c](const report::Values &a, const report::Values &b) {
        // When the chosen column is itself the name or the number it is compared twice, to no
        // effect. Rows equal in all of them keep the order they came in, which after an earlier
        // sort is that sort's order.
        for (int k : {c, 1, 0}) {
            const int m = QString::compare(dm::calc::fold(a.value(k)), dm::calc::fold(b.value(k)));
            if (m)
                return m < 0;
        }
        return false;
    });
}

KitListas KitShortfall::listas(QSqlDatabase db)
{
    KitListas l;
    // A failed statement sets only its own flag and leaves its list empty; the other lists are
    // still read.
    auto le = [&](const QString &sql, QStringList *out, bool *ok) {
        db::Query q(db);
        *ok = q.run(sql);
        while (*ok && q.next())
            *out << q.value(0).toString();
    };
    le(QStringLiteral("SELECT Kit FROM kitferramentas ORDER BY Kit"), &l.kits, &l.kitsOk);
    le(QStringLiteral("SELECT Setor FROM setor ORDER BY Setor"), &l.setores, &l.setoresOk);
    le(QStringLiteral("SELECT Cargo FROM cargos ORDER BY Cargo"), &l.cargos, &l.cargosOk);
    return l;
}

// A statement that fails leaves found false as well, with an empty name.
QString KitShortfall::nomeEmpregado(QSqlDatabase db, const QString &matricula, bool *found)
{
    db::Query q(db);
    *found = q.run(QStringLiteral("SELECT Nome FROM empregados WHERE Matricula = :m"), {{QStringLiteral("m"), matricula}})
             && q.next();
    return *found ? q.value(0).toString() : QString();
}

QSizeF KitShortfall::papel(QSqlDatabase db, const QString &empresa)
{
    db::Query q(db);
    int mm = 0;
    // The first company by name is asked only when the given one yields no row. A company that is
    // found with Papel 0 does not fall through to it.
    if (q.run(QStringLiteral("SELECT Papel FROM empresa WHERE Empresa = :e"), {{QStringLiteral("e"), empresa}}) && q.next())
        mm = q.value(0).toInt();
    else if (q.run(QStringLiteral("SELECT Papel FROM empresa ORDER BY Empresa LIMIT 1")) && q.next())
        mm = q.value(0).toInt();
    // The default QSizeF is empty, which relatorio() tests to take the A4 width.
    return mm > 0 ? QSizeF(210, mm) : QSizeF();
}

report::Report KitShortfall::relatorio(const reporting::Linhas &rows, const QSizeF &papel)
{
    using namespace report;
    Report r;
    r.name = QStringLiteral("Relato");
    r.orientation = QPageLayout::Landscape;
    r.paperSizeMm = papel;
    Section &s = r.addSection(rows.fonte());
    s.ruleBetweenRecords = true;
    // Laid out for A4 landscape and spread over the width the company's paper gives
    // (the paper's height is the page's width in landscape).
    const double largura = (papel.isEmpty() ? 297.0 : papel.height()) - r.marginsMm.left() - r.marginsMm.right();
    // Both lines of the block end at 284, as 212 + 72 and 240 + 44. With side margins totalling 13
    // mm, A4 gives 284 / 284 = 1, and a paper height of 210 gives 197 / 284, about 0.69, applied
    // to positions and widths alike.
    const double escala = largura / 284.0;
    auto campo = [&](const QString &caption, const QString &field, double x, double w, int line,
                     Align a = Align::Left, Format fm = Format::Text) {
        Cell c;
        c.caption = caption + QStringLiteral(" ");
        c.field = field;
        c.xMm = x * escala;
        c.widthMm = w * escala;
        c.line = line;
        c.align = a;
        c.format = fm;
        c.csvName = field;
        s.add(c);
    };
    campo(QStringLiteral("MATRÍCULA"), QStringLiteral("matricula"), 0, 36, 0);
    campo(QStringLiteral("NOME"), QStringLiteral("nome"), 38, 100, 0);
    campo(QStringLiteral("SETOR"), QStringLiteral("setor"), 140, 70, 0);
    campo(QStringLiteral("CARGO"), QStringLiteral("cargo"), 212, 72, 0);
    campo(QStringLiteral("KIT"), QStringLiteral("kit"), 0, 64, 1);
    campo(QStringLiteral("TIPO"), QStringLiteral("tipo"), 66, 16, 1);
    campo(QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 84, 40, 1);
    campo(QStringLiteral("DESCRIÇÃO DO ITEM"), QStringLiteral("nomeitem"), 126, 112, 1);
    campo(QStringLiteral("QUANTIDADE"), QStringLiteral("quantidade"), 240, 44, 1, Align::Left, Format::Decimal2);
    return r;
}

} // namespace tav::custody
