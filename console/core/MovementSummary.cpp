/*
 * Reads the catalogue and movement tables of a company with grouped statements and merges them
 * into one row per company name, kind and code. addCompany opens a ReadPass and calls addKind for
 * each kind; addKind runs the sources listed by sourcesOf, gathers the totals in local items and
 * adds them to the shared rows once all its statements have succeeded. The two index hashes hold
 * positions in the row vectors, so those vectors may only be appended to or cleared together with
 * their index. The sorting methods therefore work on copies.
 */
#include "console/core/MovementSummary.h"

#include "platform/Collation.h"
#include "shell/reporting/ReportBuild.h"

#include <QCoreApplication>
#include <algorithm>

namespace tav::console {

// "ab1  " becomes "AB1"; leading blanks and other white space stay. The hashes by code are filled
// with this key, so a look-up with the raw code can miss.
QString codeKey(const QString &code)
{
    QString k = code.toUpper();
    while (k.endsWith(QLatin1Char(' ')))
        k.chop(1);
    return k;
}

namespace {

// One source of a total: a table (or join), its code, quantity and date columns and
// its condition, all fixed texts of this file or of the kind descriptions.
struct Source {
    // With two entries the same group total is added to both, as for misc loans.
    QVector<Total> totals;  // where the group's total goes
    QString from;
    QString code;
    QString quantity;       // the aggregate ("SUM(Quantidade)", "COUNT(*)")
    QString date;           // empty: never filtered by the period (the stock)
    QString condition;      // may use :tipo
    bool semester = false;  // its outflows fill the six-month buckets
    bool maintenance = false; // the period rule of items in maintenance
};

QString sum(const QString &column) { return QStringLiteral("SUM(") + column + QLatin1Char(')'); }

// Describes the statements for one kind. Several sources may feed one total, since addKind adds
// and does not assign: Devolvida takes the pending returns and, where the kind has one, the
// returns history. The two trailing flags are positional, semester first and maintenance second.
QVector<Source> sourcesOf(const ItemKind &kind)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    const bool misc = kind.letter == QLatin1Char('I');
    const QString qtd = sum(QStringLiteral("Quantidade"));
    const QString byKind = QStringLiteral("Tipo = :tipo");
    QVector<Source> s;
    // Pending misc lines are NumeroTermo null or 0, as the terms and the stock reports read them.
    s.push_back({{AEntregar}, d.pendingTable, QStringLiteral("Codigo"), qtd, d.pendingDate,
                 misc ? QStringLiteral("(NumeroTermo IS NULL OR NumeroTermo = 0)") : QString(), true});
    s.push_back({{Entrega}, QStringLiteral("historicoenvios"), QStringLiteral("Codigo"), qtd, QStringLiteral("Data"),
                 byKind, true});
    // Misc purchases use other column names and need no kind condition; the other kinds are told
    // apart by Tipo.
    if (misc)
        s.push_back({{Compra}, kind.purchaseTable, QStringLiteral("Codigo"), qtd, QStringLiteral("Data"), QString()});
    else
        s.push_back({{Compra}, kind.purchaseTable, QStringLiteral("Item"), sum(QStringLiteral("Qtdade")),
                     QStringLiteral("Data"), byKind});
    s.push_back({{Consumida}, QStringLiteral("consumidos"), QStringLiteral("Codigo"), qtd, QStringLiteral("DataBaixa"),
                 byKind});
    s.push_back({{Devolvida}, d.returnsPending, d.returnsPendingCode, qtd, QStringLiteral("Data"), QString()});
    if (misc) {
        // Misc loans count returned or not, in the column and in the balance.
        s.push_back({{Emprestimo, Emprestado}, QStringLiteral("emprestimos"), QStringLiteral("Codigo"), qtd,
                     QStringLiteral("DataEntrega"), byKind, true});
    } else {
        // With 5 lent and 2 of them returned, Emprestimo shows the 3 still out, while the balance
        // takes Emprestado 5 and DevEmprestimo 2, also a net 3 out.
        s.push_back({{Emprestimo}, QStringLiteral("emprestimos"), QStringLiteral("Codigo"), qtd,
                     QStringLiteral("DataEntrega"), byKind + QStringLiteral(" AND DataDevol IS NULL"), true});
        // Every return is counted in devemprestimo, so the balance takes every loan lent.
        s.push_back({{Emprestado}, QStringLiteral("emprestimos"), QStringLiteral("Codigo"), qtd,
                     QStringLiteral("DataEntrega"), byKind});
    }
    // Dated by the return, not the loan: something lent before the period and returned within it
    // adds to the returns but not to Emprestado.
    s.push_back({{DevEmprestimo}, QStringLiteral("emprestimos"), QStringLiteral("Codigo"), qtd,
                 QStringLiteral("DataDevol"), byKind + QStringLiteral(" AND DataDevol IS NOT NULL")});
    // Shown for information; the balance in SummaryRow does not use it. For misc items the
    // condition excludes the pending lines selected above, which have a null or zero NumeroTermo.
    s.push_back({{EmPoder}, kind.custodyTable, QStringLiteral("Codigo"), qtd, QStringLiteral("Data"),
                 misc ? QStringLiteral("NumeroTermo > 0") : QString()});
    if (!d.returnsHistory.isEmpty())
        s.push_back({{Devolvida}, d.returnsHistory, d.returnsHistoryCode, sum(d.returnsHistoryQuantity),
                     QStringLiteral("Data"), QString()});
    if (misc) // each sale is one numbered unit
        s.push_back({{Venda}, QStringLiteral("vendas"), QStringLiteral("Codigo"), QStringLiteral("COUNT(*)"),
                     QStringLiteral("Data"), QString(), true});
    s.push_back({{Irrecuperavel}, QStringLiteral("irrecuperavel"), QStringLiteral("Codigo"), qtd,
                 QStringLiteral("Data"), byKind});
    // The date is left empty so that the ordinary period filter is skipped; the last flag selects
    // the separate rule in addKind.
    s.push_back({{Manutencao}, QStringLiteral("manutencao"), QStringLiteral("Codigo"), qtd, QString(), byKind, false,
                 true});
    static const QString extras[] = {QStringLiteral("retornoferramenta"), QStringLiteral("retornoepi"),
                                     QStringLiteral("retornoinsumo")};
    const int k = kind.letter == QLatin1Char('F') ? 0 : kind.letter == QLatin1Char('E') ? 1 : 2;
    s.push_back({{Extras}, extras[k], QStringLiteral("Codigo"), qtd, QStringLiteral("Data"), QString()});
    // The date comes from the joined transfer record, so a line without a matching regtransfere
    // row is not counted. The columns carry their table alias because two tables are read.
    s.push_back({{Transferencia},
                 QStringLiteral("transferencia t JOIN regtransfere r ON r.Numero = t.Numero"),
                 QStringLiteral("t.Codigo"), sum(QStringLiteral("t.Qtdade")), QStringLiteral("r.Data"),
                 QStringLiteral("t.Tipo = :tipo"), true});
    // Having no date, the stock is the present one even when a past period is chosen, and
    // diferenca compares that stock with the period's balance.
    s.push_back({{Estoque}, kind.stockTable, QStringLiteral("Codigo"), qtd, QString(), QString()});
    return s;
}

} // namespace

// The statements of one company, inside its consistent view.
class ReadPass {
public:
    ReadPass(QSqlDatabase db, MovementSummary &owner) : build(std::move(db)), m_owner(owner) {}

    // A failed statement is counted too, but the callback runs only after a successful one, before
    // the caller has fetched its rows.
    bool run(db::Query &q, const QString &sql, const QVariantMap &binds)
    {
        const bool ok = build.executa(q, sql, binds);
        ++statements;
        if (ok && m_owner.afterStatement)
            m_owner.afterStatement(statements, sql, binds);
        return ok;
    }

    // Public because addKind opens its queries on this object's connection, which ties them to the
    // same consistent view.
    reporting::ReportBuild build;
    int statements = 0;

private:
    MovementSummary &m_owner;
};

namespace {
// The item's totals while one company and kind are read.
struct Item {
    QString codigo, nome, unidade;
    double unitBase = 0;
    std::array<double, TotalCount> t{};
    std::array<double, fmt::kMonthWindows> mes{};
};
} // namespace

// Works in four steps: the catalogue, the movement sources, the highest purchase prices, then the
// merge into the shared rows. Any failing statement returns before the merge, so the kind adds
// either all its rows or none. A catalogue item without movements still gets a row of zeros.
bool MovementSummary::addKind(ReadPass &pass, const QString &company, const ItemKind &kind, const Criteria &c)
{
    const int before = pass.statements;
    const QString letter(kind.letter);
    QVariantMap itemBind;
    if (!c.item.isEmpty())
        itemBind.insert(QStringLiteral("vcodigo"), c.item);

    // The catalogue, once.
    QVector<Item> items;
    QHash<QString, int> byCode;
    {
        db::Query q(pass.build.db());
        q.setForwardOnly(true);
        QString sql = QStringLiteral("SELECT Codigo, Nome, Unidade, UnitBase FROM ") + kind.catalogue;
        if (!c.item.isEmpty())
            sql += QStringLiteral(" WHERE Codigo = :vcodigo");
        if (!pass.run(q, sql, itemBind))
            return false;
        while (q.next()) {
            Item it;
            it.codigo = q.value(0).toString();
            it.nome = q.value(1).toString();
            it.unidade = q.value(2).toString();
            it.unitBase = q.value(3).toDouble();
            // The position is stored and not a pointer, because the vector may move its elements
            // while it grows.
            byCode.insert(codeKey(it.codigo), int(items.size()));
            items.push_back(std::move(it));
        }
    }

    for (const Source &s : sourcesOf(kind)) {
        // Only dated outflow sources are split by month; the others keep one result row per code
        // even when the six-month table is wanted.
        const bool buckets = c.semester && s.semester && !s.date.isEmpty();
        QString sql = QStringLiteral("SELECT ") + s.code + QStringLiteral(", ") + s.quantity;
        if (buckets)
            sql += QStringLiteral(", YEAR(") + s.date + QStringLiteral("), MONTH(") + s.date + QLatin1Char(')');
        // The always-true condition lets each optional filter below be appended with AND,
        // whichever of them comes first.
        sql += QStringLiteral(" FROM ") + s.from + QStringLiteral(" WHERE 1 = 1");
        QVariantMap binds;
        if (!s.condition.isEmpty()) {
            sql += QStringLiteral(" AND ") + s.condition;
            // Some conditions have no placeholder, such as the one for pending misc lines, so the
            // kind is bound only where the text uses it.
            if (s.condition.contains(QLatin1String(":tipo")))
                binds.insert(QStringLiteral("tipo"), letter);
        }
        if (!c.item.isEmpty()) {
            sql += QStringLiteral(" AND ") + s.code + QStringLiteral(" = :vcodigo");
            binds.insert(QStringLiteral("vcodigo"), c.item);
        }
        if (s.maintenance) {
            // With a period: sent in it and back in it or still away; without: still away.
            if (c.period.on) {
                sql += QStringLiteral(" AND DataEntrada >= :vdat AND (DataSaida <= :vdet OR DataSaida IS NULL)");
                binds.insert(QStringLiteral("vdat"), c.period.from);
                binds.insert(QStringLiteral("vdet"), c.period.to);
            } else {
                sql += QStringLiteral(" AND DataSaida IS NULL");
            }
        } else if (c.period.on && !s.date.isEmpty()) {
            // Both limits are included. A row with a null date fails the comparison, so it counts
            // without a period but drops out as soon as one is set.
            sql += QStringLiteral(" AND ") + s.date + QStringLiteral(" >= :vdat AND ") + s.date
                   + QStringLiteral(" <= :vdet");
            binds.insert(QStringLiteral("vdat"), c.period.from);
            binds.insert(QStringLiteral("vdet"), c.period.to);
        }
        sql += QStringLiteral(" GROUP BY ") + s.code;
        if (buckets)
            sql += QStringLiteral(", YEAR(") + s.date + QStringLiteral("), MONTH(") + s.date + QLatin1Char(')');

        db::Query q(pass.build.db());
        q.setForwardOnly(true);
        if (!pass.run(q, sql, binds))
            return false;
        while (q.next()) {
            const auto found = byCode.constFind(codeKey(q.value(0).toString()));
            if (found == byCode.constEnd())
                continue; // not in the catalogue: the summary walks the catalogue
            Item &it = items[*found];
            // With buckets a code returns one row per month, so its total is built up here: 4 in
            // May and 6 in June add up to 10.
            const double total = q.value(1).toDouble();
            for (Total t : s.totals)
                it.t[t] += total;
            if (buckets) {
                const int year = q.value(2).toInt();
                const int month = q.value(3).toInt();
                // A month outside the windows still counts in the total above but goes to no
                // bucket. The double bound guards against a list of months shorter or longer than
                // the array.
                for (int k = 0; k < c.months.size() && k < fmt::kMonthWindows; ++k)
                    if (c.months[k].first.year() == year && c.months[k].first.month() == month)
                        it.mes[k] += total;
            }
        }
    }

    // The highest purchase price, for items without a base price.
    QHash<QString, double> highest;
    {
        // The period is deliberately absent from this statement's filters: the highest price is
        // taken over purchases of any date.
        const bool misc = kind.letter == QLatin1Char('I');
        const QString code = misc ? QStringLiteral("Codigo") : QStringLiteral("Item");
        QString sql = QStringLiteral("SELECT ") + code + QStringLiteral(", MAX(ValUnitario) FROM ") + kind.purchaseTable
                      + QStringLiteral(" WHERE 1 = 1");
        QVariantMap binds;
        if (!misc) {
            sql += QStringLiteral(" AND Tipo = :tipo");
            binds.insert(QStringLiteral("tipo"), letter);
        }
        if (!c.item.isEmpty()) {
            sql += QStringLiteral(" AND ") + code + QStringLiteral(" = :vcodigo");
            binds.insert(QStringLiteral("vcodigo"), c.item);
        }
        sql += QStringLiteral(" GROUP BY ") + code;
        db::Query q(pass.build.db());
        q.setForwardOnly(true);
        if (!pass.run(q, sql, binds))
            return false;
        while (q.next())
            highest.insert(codeKey(q.value(0).toString()), q.value(1).toDouble());
    }
    // Set only when every statement of the kind has succeeded; after a failure the earlier count
    // remains.
    m_lastKindStatements = pass.statements - before;

    for (Item &it : items) {
        // The company name enters the key as given, so companies with identical names share rows,
        // while the code is normalised.
        const QString key = company + QChar(0x1f) + letter + QChar(0x1f) + codeKey(it.codigo);
        // A base price of 5 is used even if a purchase cost 6. With base price 0 and purchases at
        // 4.5 and 6 the price is 6; with no purchases either, it is 0.
        const double vlUnit = it.unitBase > 0 ? it.unitBase : highest.value(codeKey(it.codigo), 0.0);
        auto found = m_index.constFind(key);
        int i;
        if (found == m_index.constEnd()) {
            i = int(m_rows.size());
            m_index.insert(key, i);
            m_rows.push_back({});
        } else {
            i = *found;
        }
        SummaryRow &r = m_rows[i];
        r.empresa = company;
        r.codigo = it.codigo;
        r.descricao = it.nome;
        r.tipo = letter;
        r.unidade = it.unidade;
        // Added, not assigned, so that same-name companies sum up: stocks of 4 and 6 give 10. For
        // the same reason, reading one company twice without clear in between doubles its totals.
        for (int t = 0; t < TotalCount; ++t)
            r.t[t] += it.t[t];
        r.vlUnit = vlUnit; // the company read last, for same-name companies

        if (c.semester) {
            // The six-month rows need an index of their own: they are added only when requested,
            // so a key's position here may differ from its position in the main rows.
            auto sf = m_semesterIndex.constFind(key);
            int j;
            if (sf == m_semesterIndex.constEnd()) {
                j = int(m_semester.size());
                m_semesterIndex.insert(key, j);
                m_semester.push_back({});
            } else {
                j = *sf;
            }
            SemesterRow &sr = m_semester[j];
            sr.empresa = company;
            sr.codigo = it.codigo;
            sr.descricao = it.nome;
            sr.tipo = letter;
            sr.unidade = it.unidade;
            sr.estoque += it.t[Estoque];
            for (int k = 0; k < fmt::kMonthWindows; ++k)
                sr.mes[k] += it.mes[k];
            sr.vlUnitario = vlUnit;
        }
    }
    // Lets the window repaint between kinds, while user input is held back so that no click or key
    // press is handled in the middle of the run. Timers and other events can still run here, with
    // the company's consistent view open.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

// The pass lives for this one call, so each company has its own view and its own statement count.
// The first kind that fails stops the loop.
bool MovementSummary::addCompany(QSqlDatabase db, const QString &company, const Criteria &c, QString *error)
{
    ReadPass pass(std::move(db), *this);
    bool ok = pass.build.ok();
    for (const ItemKind *kind : c.kinds) {
        if (!ok)
            break;
        ok = addKind(pass, company, *kind, c);
    }
    // Ending the view can itself turn the result to false, at a point where the rows of all kinds
    // have already been added.
    if (ok)
        ok = pass.build.termina();
    // Both texts are inserted in a single arg call, so a "%1" inside the company name or the
    // database's message is not taken for a placeholder.
    if (!ok && error)
        *error = QStringLiteral("Empresa %1: %2").arg(company.trimmed(), pass.build.erro());
    return ok;
}

// Rows and indexes must go together: an index left behind would give positions beyond the end of
// the emptied vectors.
void MovementSummary::clear()
{
    m_rows.clear();
    m_index.clear();
    m_semester.clear();
    m_semesterIndex.clear();
}

namespace {
int textCompare(const QString &a, const QString &b) { return collate(a, b); }
} // namespace

// Sorts a copy, because m_index refers to positions in m_rows. In the orders without company, rows
// of one item from different companies tie and keep the order in which they were read.
QVector<SummaryRow> MovementSummary::sorted(Order order) const
{
    QVector<SummaryRow> out = m_rows;
    std::stable_sort(out.begin(), out.end(), [order](const SummaryRow &a, const SummaryRow &b) {
        int c = 0;
        if (order == Order::EmpresaTipoCodigo || order == Order::EmpresaTipoDescricao)
            c = textCompare(a.empresa, b.empresa);
        if (c == 0)
            c = textCompare(a.tipo, b.tipo);
        if (c == 0) {
            // Equal descriptions fall through to the code, so items with the same name still get a
            // definite order.
            if (order == Order::EmpresaTipoDescricao || order == Order::TipoDescricao)
                c = textCompare(a.descricao, b.descricao);
            if (c == 0)
                c = textCompare(a.codigo, b.codigo);
        }
        return c < 0;
    });
    return out;
}

// Sorts a copy for the same reason as sorted, here to keep m_semesterIndex valid; the code settles
// ties after the description.
QVector<SemesterRow> MovementSummary::semesterSorted() const
{
    QVector<SemesterRow> out = m_semester;
    std::stable_sort(out.begin(), out.end(), [](const SemesterRow &a, const SemesterRow &b) {
        int c = textCompare(a.empresa, b.empresa);
        if (c == 0)
            c = textCompare(a.tipo, b.tipo);
        if (c == 0)
            c = textCompare(a.descricao, b.descricao);
        if (c == 0)
            c = textCompare(a.codigo, b.codigo);
        return c < 0;
    });
    return out;
}

} // namespace tav::console
