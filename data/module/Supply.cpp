#include "data/module/Supply.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "platform/Clock.h"

#include <QHash>
#include <QSet>
#include <QVariant>

namespace tav::dm::supply {
namespace {

QString keyOf(const QString &tipo, const QString &pedido, const QString &codigo, const QString &fornecedor, Scope scope)
{
    QStringList parts{calc::fold(tipo), calc::fold(pedido), calc::fold(codigo)};
    if (scope == Scope::Own)
        parts << calc::fold(fornecedor);
    return parts.join(QChar(0x1f));
}

struct Sum {
    double quantidade = 0;
    QDate data;
};

// A line whose key holds a NULL never matches: the server compares NULL to nothing.
bool matchable(const RequestLine &l, bool byKind, Scope scope)
{
    return !l.pedido.isNull() && !l.codigo.isNull() && !(byKind && l.tipo.isNull())
        && !(scope == Scope::Own && l.fornecedor.isNull());
}

// Order numbers per statement. The purchase tables are indexed by order number, so
// the statement reads only the purchases of these orders and groups them; the groups
// no line asked for are dropped by key here. The chunk keeps the placeholders far
// below the server's limit.
constexpr int kChunk = 10000;
// A short list of items narrows it further. A long one is left out: the server then
// estimates each item from index statistics and may wrongly prefer the item index.
constexpr int kMaxCodes = 200;

bool sumTable(QSqlDatabase db, bool misc, const QVector<const RequestLine *> &lines, Scope scope,
              QHash<QString, Sum> *out, QString *error)
{
    const calc::SupplySource &src = calc::supplySource(misc ? 'I' : 'E');
    // Distinct order numbers (as the server compares them), each with its items.
    QHash<QString, int> orderAt;
    QVector<QString> orders;
    QVector<QStringList> codesOf;
    for (const RequestLine *l : lines) {
        if (!matchable(*l, src.byKind, scope))
            continue;
        int &at = orderAt[calc::fold(l->pedido)];
        if (at == 0) { // stored 1-based: 0 is a new order number
            orders << l->pedido;
            codesOf.push_back({});
            at = int(orders.size());
        }
        codesOf[at - 1] << l->codigo;
    }
    bool ok = true;
    for (int from = 0; from < orders.size(); from += kChunk) {
        const int to = std::min<int>(orders.size(), from + kChunk);
        QStringList ph, cph;
        QVariantMap binds;
        QSet<QString> codes;
        for (int i = from; i < to; ++i) {
            ph << QStringLiteral(":p%1").arg(i - from);
            binds.insert(QStringLiteral("p%1").arg(i - from), orders[i]);
            for (int k = 0; k < codesOf[i].size() && codes.size() <= kMaxCodes; ++k) {
                const QString fc = calc::fold(codesOf[i][k]);
                if (codes.contains(fc))
                    continue;
                codes.insert(fc);
                cph << QStringLiteral(":c%1").arg(cph.size());
                binds.insert(cph.last().mid(1), codesOf[i][k]);
            }
        }
        QString where = QStringLiteral("Pedido IN (%1)").arg(ph.join(QLatin1Char(',')));
        if (codes.size() <= kMaxCodes)
            where += QStringLiteral(" AND %1 IN (%2)").arg(src.codeColumn, cph.join(QLatin1Char(',')));
        const QString kind = src.byKind ? QStringLiteral("Tipo") : QStringLiteral("'I'");
        const QString supplier = scope == Scope::Own ? QStringLiteral(", Fornecedor") : QString();
        const QString sql = QStringLiteral("SELECT %1, Pedido, %2%3, SUM(%4), MAX(Data) FROM %5 WHERE %6 "
                                           "GROUP BY %7Pedido, %2%3")
                                .arg(kind, src.codeColumn, supplier, src.quantityColumn, src.table, where,
                                     src.byKind ? QStringLiteral("Tipo, ") : QString());
        db::Query q(db);
        q.setForwardOnly(true);
        if (!q.run(sql, binds)) {
            if (error)
                *error = db::errorText(q.lastError());
            ok = false;
            continue;
        }
        const int at = scope == Scope::Own ? 4 : 3;
        while (q.next()) {
            if (q.value(0).isNull() || q.value(2).isNull() || (scope == Scope::Own && q.value(3).isNull()))
                continue; // a NULL in the key: no line matches it
            const QString fornecedor = scope == Scope::Own ? q.value(3).toString() : QString();
            Sum s;
            s.quantidade = q.value(at).toDouble();
            s.data = q.value(at + 1).toDate();
            out->insert(keyOf(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), fornecedor, scope), s);
        }
    }
    return ok;
}

bool isMisc(const RequestLine &l) { return l.tipo.trimmed().toUpper() == QLatin1String("I"); }

} // namespace

int atraso(double qtdade, const QDate &dtEntrega, double qtdFornece, const QDate &today)
{
    if (!dtEntrega.isValid() || dtEntrega <= QDate(1900, 1, 1) || qtdFornece >= qtdade)
        return 0;
    return int(today.daysTo(dtEntrega));
}

bool figures(QSqlDatabase db, const QVector<RequestLine> &lines, Scope scope, QVector<Figures> *out, QString *error)
{
    out->clear();
    out->resize(lines.size());
    QVector<const RequestLine *> purchases, misc;
    for (const RequestLine &l : lines)
        (isMisc(l) ? misc : purchases) << &l;
    QHash<QString, Sum> sums;
    bool ok = true;
    if (!purchases.isEmpty())
        ok = sumTable(db, false, purchases, scope, &sums, error) && ok;
    if (!misc.isEmpty())
        ok = sumTable(db, true, misc, scope, &sums, error) && ok;
    const QDate today = tav::today();
    for (int i = 0; i < lines.size(); ++i) {
        const RequestLine &l = lines[i];
        Figures &f = (*out)[i];
        const bool misc = isMisc(l);
        const auto it = !matchable(l, !misc, scope)
            ? sums.cend()
            : sums.constFind(keyOf(misc ? QStringLiteral("I") : l.tipo, l.pedido, l.codigo, l.fornecedor, scope));
        if (it != sums.cend()) {
            f.qtdFornece = it->quantidade;
            f.dataFornece = it->data;
        }
        f.recebido = f.qtdFornece >= l.qtdade;
        f.atraso = atraso(l.qtdade, l.dtEntrega, f.qtdFornece, today);
    }
    return ok;
}

} // namespace tav::dm::supply
