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

// The keys of one purchase table in chunks, so a statement stays a sane size; an
// invoice or an order fits in one.
constexpr int kChunk = 2000;

bool sumTable(QSqlDatabase db, bool misc, const QVector<const RequestLine *> &lines, Scope scope,
              QHash<QString, Sum> *out, QString *error)
{
    const calc::SupplySource &src = calc::supplySource(misc ? 'I' : 'E');
    QSet<QString> seen;
    QVector<const RequestLine *> unique;
    for (const RequestLine *l : lines) {
        if (l->pedido.isNull() || l->codigo.isNull())
            continue; // a NULL order number never matches
        const QString k = keyOf(misc ? QStringLiteral("I") : l->tipo, l->pedido, l->codigo, l->fornecedor, scope);
        if (!seen.contains(k)) {
            seen.insert(k);
            unique << l;
        }
    }
    bool ok = true;
    for (int from = 0; from < unique.size(); from += kChunk) {
        QStringList ors;
        QVariantMap binds;
        const int to = std::min<int>(unique.size(), from + kChunk);
        for (int i = from; i < to; ++i) {
            const RequestLine *l = unique[i];
            QStringList ands;
            if (src.byKind) {
                ands << QStringLiteral("Tipo = :t%1").arg(i);
                binds.insert(QStringLiteral("t%1").arg(i), l->tipo);
            }
            ands << QStringLiteral("Pedido = :p%1").arg(i) << QStringLiteral("%1 = :c%2").arg(src.codeColumn).arg(i);
            binds.insert(QStringLiteral("p%1").arg(i), l->pedido);
            binds.insert(QStringLiteral("c%1").arg(i), l->codigo);
            if (scope == Scope::Own) {
                ands << QStringLiteral("Fornecedor = :f%1").arg(i);
                binds.insert(QStringLiteral("f%1").arg(i), l->fornecedor);
            }
            ors << QStringLiteral("(%1)").arg(ands.join(QStringLiteral(" AND ")));
        }
        const QString kind = src.byKind ? QStringLiteral("Tipo") : QStringLiteral("'I'");
        const QString supplier = scope == Scope::Own ? QStringLiteral(", Fornecedor") : QString();
        const QString sql = QStringLiteral("SELECT %1, Pedido, %2%3, SUM(%4), MAX(Data) FROM %5 WHERE %6 "
                                           "GROUP BY %7Pedido, %2%3")
                                .arg(kind, src.codeColumn, supplier, src.quantityColumn, src.table,
                                     ors.join(QStringLiteral(" OR ")),
                                     src.byKind ? QStringLiteral("Tipo, ") : QString());
        db::Query q(db);
        q.setForwardOnly(true);
        if (!q.run(sql, binds)) {
            if (error)
                *error = db::errorText(q.lastError());
            ok = false;
            continue;
        }
        while (q.next()) {
            const QString fornecedor = scope == Scope::Own ? q.value(3).toString() : QString();
            const int at = scope == Scope::Own ? 4 : 3;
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
        const auto it = sums.constFind(keyOf(isMisc(l) ? QStringLiteral("I") : l.tipo, l.pedido, l.codigo, l.fornecedor, scope));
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
