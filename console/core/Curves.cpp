/*
 * Turns a movement summary into the stock table side by side per company and the ABC curve of
 * items, and queries the delivery history itself for the curve of employees. The three row
 * builders share one pattern: a hash maps a normalised key to a row's position, and repeated keys
 * update that row. Both curves then go through finish, which needs the complete grand total and so
 * must run after the last row has been added.
 */
#include "console/core/Curves.h"

#include "platform/Collation.h"
#include "shell/reporting/ReportBuild.h"

#include <algorithm>

namespace tav::console {

// An empty cell counts as 0, so the sum alone does not tell a company without the item from one
// whose stock is zero.
double SynthesisRow::total() const
{
    double s = 0;
    for (const auto &v : f)
        s += v.value_or(0.0);
    return s;
}

QVector<SynthesisRow> buildSynthesis(const MovementSummary &summary, const QVector<Company> &companies,
                                     bool financial, bool byDescription)
{
    // The first entry of that name holds the column.
    QHash<QString, int> column;
    // Names must match the summary's company text exactly. Same-name companies are already merged
    // in the summary, so their joint figure goes to the first one's column: entries 3 and 21 both
    // called "Norte" fill index 2.
    for (const Company &c : companies)
        if (c.number >= 1 && c.number <= kSynthesisColumns && !column.contains(c.name))
            column.insert(c.name, c.number - 1);
    QVector<SynthesisRow> out;
    QHash<QString, int> index;
    for (const SummaryRow &r : summary.sorted(Order::EmpresaTipoCodigo)) {
        const auto col = column.constFind(r.empresa);
        if (col == column.constEnd())
            continue;
        // The separator keeps type and code from running together, and codeKey joins codes that
        // differ only in case or trailing blanks.
        const QString key = r.tipo + QChar(0x1f) + codeKey(r.codigo);
        auto found = index.constFind(key);
        int i;
        if (found == index.constEnd()) {
            i = int(out.size());
            index.insert(key, i);
            out.push_back({});
        } else {
            i = *found;
        }
        SynthesisRow &s = out[i];
        // Rows arrive in company order, so the texts and price shown are those of the last company
        // that has the item.
        s.tipo = r.tipo;
        s.codigo = r.codigo;
        s.descricao = r.descricao;
        s.vlunit = r.vlUnit;
        // Plain assignment is enough because the summary holds one row per company, type and code.
        // Each cell uses its own company's price: 10 at 2.00 and 5 at 3.00 give cells 20 and 15,
        // total 35, while vlunit shows 3.00.
        s.f[*col] = financial ? r.t[Estoque] * r.vlUnit : r.t[Estoque];
    }
    std::stable_sort(out.begin(), out.end(), [byDescription](const SynthesisRow &a, const SynthesisRow &b) {
        int c = collate(a.tipo, b.tipo);
        if (c == 0 && byDescription)
            c = collate(a.descricao, b.descricao);
        if (c == 0)
            c = collate(a.codigo, b.codigo);
        return c < 0;
    });
    return out;
}

QStringList synthesisLegend(const QVector<Company> &companies)
{
    QStringList out;
    // All places are filled first so that entry n can be written at index n - 1; entry 3 "Norte"
    // becomes "03 - Norte" at index 2 and unused numbers stay blank.
    for (int n = 1; n <= kSynthesisColumns; ++n)
        out << QString();
    for (const Company &c : companies)
        if (c.number >= 1 && c.number <= kSynthesisColumns)
            out[c.number - 1] = QStringLiteral("%1 - %2").arg(c.number, 2, 10, QLatin1Char('0')).arg(c.name);
    return out;
}

QColor abcColor(double runningSum)
{
    // The higher bound must be tested first, since a sum above 95 is also above 80. Both tests are
    // strict: exactly 80 is navy and exactly 95 is olive.
    if (runningSum > 95)
        return QColor(0x00, 0x80, 0x00); // green
    if (runningSum > 80)
        return QColor(0x80, 0x80, 0x00); // olive
    return QColor(0x00, 0x00, 0x80);     // navy
}

QColor CurveRow::classColor() const { return abcColor(acumulado); }

namespace {
// Shares, descending order, running sums.
void finish(QVector<CurveRow> &rows, double grandTotal, bool financial, bool byItem)
{
    // With a grand total of zero or less the shares stay empty; they then sort as 0, and the
    // running sums stay 0.
    if (grandTotal > 0)
        for (CurveRow &r : rows)
            r.percentual = (financial ? r.valortotal : r.quantidade) * 100.0 / grandTotal;
    std::stable_sort(rows.begin(), rows.end(), [byItem](const CurveRow &a, const CurveRow &b) {
        const double pa = a.percentual.value_or(0), pb = b.percentual.value_or(0);
        // Equal shares fall back to type and code, or to the employee number, compared as plain
        // strings and not by collation.
        if (pa != pb)
            return pa > pb;
        return byItem ? std::make_pair(a.tipo, a.codigo) < std::make_pair(b.tipo, b.codigo)
                      : a.matricula < b.matricula;
    });
    // The sums depend on the order just made. A row's class includes its own share: shares 50, 30
    // and 20 accumulate to 50, 80 and 100, so navy, navy, green.
    double ac = 0;
    for (CurveRow &r : rows) {
        ac += r.percentual.value_or(0);
        r.acumulado = ac;
    }
}
} // namespace

QVector<CurveRow> buildItemCurve(const MovementSummary &summary, bool financial)
{
    QVector<CurveRow> out;
    QHash<QString, int> index;
    double grand = 0;
    for (const SummaryRow &r : summary.sorted(Order::EmpresaTipoCodigo)) {
        const double q = r.totSaidas();
        // This must be the same measure that finish divides by the grand total, or the shares
        // would not add up to 100.
        grand += financial ? q * r.vlUnit : q;
        const QString key = r.tipo + QChar(0x1f) + codeKey(r.codigo);
        auto found = index.constFind(key);
        int i;
        if (found == index.constEnd()) {
            i = int(out.size());
            index.insert(key, i);
            out.push_back({});
        } else {
            i = *found;
        }
        CurveRow &c = out[i];
        c.codigo = r.codigo;
        c.tipo = r.tipo;
        c.descricao = r.descricao;
        c.vlunitario = r.vlUnit;
        c.quantidade += q;
        // Each company's outflow is valued at its own price: 2 at 10.00 and 3 at 12.00 give
        // quantity 5 and value 56, while vlunitario keeps the 12.00 read last.
        c.valortotal += q * r.vlUnit;
    }
    finish(out, grand, financial, true);
    return out;
}

// Groups the deliveries per employee for each kind and merges the kinds by employee number. The
// left join keeps deliveries whose code is not in the catalogue: they count in the quantity, at
// price 0.
bool buildEmployeeCurve(QSqlDatabase db, const EmployeeCurveCriteria &c, QVector<CurveRow> *out, QString *error)
{
    out->clear();
    reporting::ReportBuild build(db);
    QHash<QString, int> index;
    double grand = 0;
    for (const ItemKind *kind : c.kinds) {
        if (!build.ok())
            break;
        // The base price of the employee's newest delivery of this kind (highest Contador)
        // travels with the group, so no delivery costs a look-up of its own: the counter,
        // padded, before the price makes the greatest text that delivery's.
        QString sql = QStringLiteral(
                          "SELECT h.Matricula, SUM(h.Quantidade), SUM(h.Quantidade * COALESCE(c.UnitBase, 0)), "
                          "SUBSTRING(MAX(CONCAT(LPAD(h.Contador, 11, '0'), COALESCE(c.UnitBase, 0))), 12) "
                          "FROM historicoenvios h LEFT JOIN ")
                      + kind->catalogue + QStringLiteral(" c ON c.Codigo = h.Codigo WHERE h.Tipo = :tipo");
        QVariantMap binds{{QStringLiteral("tipo"), QString(kind->letter)}};
        // The flag decides, not the text: with oneItem set, an empty item is still used as a
        // filter.
        if (c.oneItem) {
            sql += QStringLiteral(" AND h.Codigo = :item");
            binds.insert(QStringLiteral("item"), c.item);
        }
        if (c.period.on) {
            sql += QStringLiteral(" AND h.Data >= :vdat AND h.Data <= :vdet");
            binds.insert(QStringLiteral("vdat"), c.period.from);
            binds.insert(QStringLiteral("vdet"), c.period.to);
        }
        sql += QStringLiteral(" GROUP BY h.Matricula");
        db::Query q(db);
        if (!build.executa(q, sql, binds))
            break;
        while (q.next()) {
            const QString mat = q.value(0).toString();
            const double qty = q.value(1).toDouble();
            const double value = q.value(2).toDouble();
            const QString key = codeKey(mat);
            auto found = index.constFind(key);
            int i;
            if (found == index.constEnd()) {
                i = int(out->size());
                index.insert(key, i);
                out->push_back({});
                (*out)[i].matricula = mat;
            } else {
                i = *found;
            }
            CurveRow &r = (*out)[i];
            // The price is the text left after the 11-digit counter: counter 57 at 12.5 gives
            // "0000000005712.5", and position 12 onward is "12.5". An employee found under several
            // kinds keeps the price of the last kind read.
            r.vlunitario = q.value(3).toString().toDouble();
            r.quantidade += qty;
            r.valortotal += value;
            grand += c.financial ? value : qty;
        }
    }
    if (build.ok() && !out->isEmpty()) {
        db::Query q(db);
        // One read of all names replaces a query per employee. It comes before termina so that it
        // belongs to the same consistent view as the deliveries.
        if (build.executa(q, QStringLiteral("SELECT Matricula, Nome FROM empregados"))) {
            QHash<QString, QString> names;
            while (q.next())
                names.insert(codeKey(q.value(0).toString()), q.value(1).toString());
            for (CurveRow &r : *out)
                r.nome = names.value(codeKey(r.matricula), QStringLiteral("N/C"));
        }
    }
    // Reached after a break as well, so this is the single place where a failure is reported. The
    // rows gathered so far are dropped, so the caller never gets a partial curve.
    if (!build.termina()) {
        out->clear();
        if (error)
            *error = build.erro();
        return false;
    }
    finish(*out, grand, c.financial, false);
    return true;
}

} // namespace tav::console
