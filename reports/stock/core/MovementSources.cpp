/*
 * Turns the table descriptions of an item kind into SQL and merges the results into totals per
 * item code. The descriptions are built once per kind and reached through fontesMovimento;
 * somaMovimentos walks them, has sqlFonte write each statement, binds the values and adds the rows
 * to the caller's hash. sqlFonte and somaMovimentos test the same filter fields, so a condition
 * added to one needs its bind in the other. Rounding to even sits apart from that path and touches
 * no database.
 */
#include "reports/stock/core/MovementSources.h"

#include "data/module/Calculated.h"

#include <cmath>

namespace tav::stockreports {

namespace {

const QString kTipo = QStringLiteral("Tipo");
const QString kData = QStringLiteral("Data");
const QString kCodigo = QStringLiteral("Codigo");
const QString kQuant = QStringLiteral("Quantidade");
const QString kLocal = QStringLiteral("Local");
const QString kContrato = QStringLiteral("Contrato");

// An empty tipo, condicao or contrato means the source has no such column or condition, and
// sqlFonte or somaMovimentos tests for that emptiness. The location column defaults to Local
// because nearly every source here uses that name.
FonteMovimento fonte(Mov campo, const QString &tabela, const QString &data, const QString &codigo,
                     const QString &quantidade, const QString &tipo = QString(), const QString &condicao = QString(),
                     const QString &local = kLocal, const QString &contrato = QString())
{
    FonteMovimento f;
    f.campo = campo;
    f.tabela = tabela;
    f.data = data;
    f.codigo = codigo;
    f.quantidade = quantidade;
    f.tipo = tipo;
    f.condicao = condicao;
    f.local = local;
    f.contrato = contrato;
    return f;
}

std::vector<FonteMovimento> monta(const ItemKind &kind)
{
    // Supplies the table and column names that differ between kinds for deliveries and employee
    // returns; the other names are written out below.
    const ItemKindDelivery &d = itemkind::delivery(kind);
    std::vector<FonteMovimento> v;

    // Deliveries: waiting for the term, then termed.
    FonteMovimento pend = fonte(Mov::Enviada, d.pendingTable, d.pendingDate, kCodigo, kQuant, QString(),
                                d.pendingHasTerm ? QStringLiteral("(NumeroTermo IS NULL OR NumeroTermo = 0)")
                                                 : QString(),
                                kLocal, kContrato);
    // Set apart from the call because fonte has no parameter for it. Pending and termed deliveries
    // both add to Enviada, and the flag makes the pending ones count in Totais::pendente as well:
    // 10 pending and 30 termed give Enviada 40 and pendente 10.
    pend.pendente = true;
    v.push_back(pend);
    v.push_back(fonte(Mov::Enviada, QStringLiteral("historicoenvios"), kData, kCodigo, kQuant, kTipo, QString(), kLocal,
                      kContrato));

    v.push_back(fonte(Mov::Manutencao, QStringLiteral("manutencao"), QStringLiteral("DataEntrada"), kCodigo, kQuant, kTipo));
    v.push_back(fonte(Mov::Irrecuperavel, QStringLiteral("irrecuperavel"), kData, kCodigo, kQuant, kTipo));
    v.push_back(fonte(Mov::Consu, QStringLiteral("consumidos"), QStringLiteral("DataBaixa"), kCodigo, kQuant, kTipo,
                      QStringLiteral("numerotermo IS NULL")));
    // The whole join goes into the FROM text, so every column is written with its table name to
    // stay unambiguous. The date is the header's, while code, quantity, kind and location are the
    // line's.
    v.push_back(fonte(Mov::Transfere,
                      QStringLiteral("transferencia JOIN regtransfere ON regtransfere.Numero = transferencia.Numero"),
                      QStringLiteral("regtransfere.Data"), QStringLiteral("transferencia.Codigo"),
                      QStringLiteral("transferencia.Qtdade"), QStringLiteral("transferencia.Tipo"), QString(),
                      QStringLiteral("transferencia.Local")));

    // Returns by employees: termed and awaiting their term (misc items: one table).
    if (!d.returnsHistory.isEmpty())
        v.push_back(fonte(Mov::Devolve, d.returnsHistory, kData, d.returnsHistoryCode, d.returnsHistoryQuantity,
                          QString(), QString(), kLocal, kContrato));
    v.push_back(fonte(Mov::Devolve, d.returnsPending, kData, d.returnsPendingCode, kQuant, QString(), QString(), kLocal,
                      kContrato));

    if (kind.letter == QLatin1Char('I'))
        v.push_back(fonte(Mov::Venda, QStringLiteral("vendas"), kData, kCodigo, QString()));

    // The shared purchase table needs the kind condition and has its own names for the code and
    // quantity columns; a kind with a purchase table to itself needs neither.
    FonteMovimento compra =
        kind.purchaseTable == QLatin1String("aquisicoes")
            ? fonte(Mov::Aquisicao, kind.purchaseTable, kData, QStringLiteral("Item"), QStringLiteral("Qtdade"), kTipo,
                    QString(), kLocal, kContrato)
            : fonte(Mov::Aquisicao, kind.purchaseTable, kData, kCodigo, kQuant, QString(), QString(), kLocal, kContrato);
    // With a unit value column set, sqlFonte also sums quantity times value line by line: 10 at
    // 2.50 and 5 at 3.00 give 40.
    compra.valor = QStringLiteral("ValUnitario");
    v.push_back(compra);

    // One loan row feeds two movements, each through its own date column. Lent in March and
    // returned in May, it counts up to the end of April under Emprestada alone.
    v.push_back(fonte(Mov::Emprestada, QStringLiteral("emprestimos"), QStringLiteral("DataEntrega"), kCodigo, kQuant, kTipo));
    v.push_back(fonte(Mov::DevolEmpr, QStringLiteral("emprestimos"), QStringLiteral("DataDevol"), kCodigo, kQuant, kTipo));
    v.push_back(fonte(Mov::Retornada, tabelaEntradasExtras(kind), kData, kCodigo, kQuant));
    return v;
}

} // namespace

QString tabelaEntradasExtras(const ItemKind &kind)
{
    // Any letter other than F or E gets the miscellaneous table, the same fallback fontesMovimento
    // uses.
    switch (kind.letter.unicode()) {
    case 'F': return QStringLiteral("retornoferramenta");
    case 'E': return QStringLiteral("retornoepi");
    default: return QStringLiteral("retornoinsumo");
    }
}

const std::vector<FonteMovimento> &fontesMovimento(const ItemKind &kind)
{
    // All three lists are built on the first call and live until the program ends, so the returned
    // reference can be kept.
    static const std::vector<FonteMovimento> f = monta(itemkind::tools()), e = monta(itemkind::epis()),
                                             i = monta(itemkind::miscellaneous());
    switch (kind.letter.unicode()) {
    case 'F': return f;
    case 'E': return e;
    default: return i;
    }
}

// The result columns are code, quantity and purchase value, in the order somaMovimentos reads
// them. Unfiltered, the sales source gives SELECT Codigo, COUNT(*), 0 FROM vendas WHERE Codigo IS
// NOT NULL GROUP BY Codigo.
QString sqlFonte(const FonteMovimento &f, const FiltroMovimentos &filtro)
{
    // Every name comes from the fixed descriptions above; values only as parameters.
    QString sql = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 IS NOT NULL")
                      .arg(f.codigo,
                           f.quantidade.isEmpty() ? QStringLiteral("COUNT(*)") : QStringLiteral("SUM(%1)").arg(f.quantidade),
                           f.valor.isEmpty() ? QStringLiteral("0") : QStringLiteral("SUM(%1 * %2)").arg(f.quantidade, f.valor),
                           f.tabela);
    if (!f.tipo.isEmpty())
        sql += QStringLiteral(" AND %1 = :tipo").arg(f.tipo);
    if (!f.condicao.isEmpty())
        sql += QStringLiteral(" AND ") + f.condicao;
    if (filtro.datas == FiltroMovimentos::Periodo)
        sql += QStringLiteral(" AND %1 >= :de AND %1 <= :ate").arg(f.data);
    else if (filtro.datas == FiltroMovimentos::AteData)
        sql += QStringLiteral(" AND %1 <= :ate").arg(f.data);
    if (!filtro.local.isEmpty())
        sql += QStringLiteral(" AND %1 = :local").arg(f.local);
    if (!filtro.codigo.isEmpty())
        sql += QStringLiteral(" AND %1 = :codigo").arg(f.codigo);
    // Needs a source with a contract column, otherwise the condition would have no left side;
    // somaMovimentos skips the sources without one before calling.
    if (filtro.contrato)
        sql += QStringLiteral(" AND %1 = :contrato").arg(f.contrato);
    return sql + QStringLiteral(" GROUP BY %1").arg(f.codigo);
}

bool somaMovimentos(reporting::ReportBuild &build, const ItemKind &kind, const FiltroMovimentos &filtro,
                    QHash<QString, Totais> *out)
{
    // Totals are added to what out already holds, as it is not cleared here. A failure part-way
    // leaves the sums of the sources read so far.
    for (const FonteMovimento &f : fontesMovimento(kind)) {
        if (!filtro.campos.empty()
            && std::find(filtro.campos.begin(), filtro.campos.end(), f.campo) == filtro.campos.end())
            continue;
        if (filtro.contrato && f.contrato.isEmpty())
            continue; // a movement without a contract is under none

        // Each bind is added under the same test that puts its placeholder into the statement.
        QVariantMap binds;
        if (!f.tipo.isEmpty())
            binds.insert(QStringLiteral("tipo"), QString(kind.letter));
        if (filtro.datas == FiltroMovimentos::Periodo)
            binds.insert(QStringLiteral("de"), filtro.de);
        if (filtro.datas != FiltroMovimentos::Todas)
            binds.insert(QStringLiteral("ate"), filtro.ate);
        if (!filtro.local.isEmpty())
            binds.insert(QStringLiteral("local"), filtro.local);
        if (!filtro.codigo.isEmpty())
            binds.insert(QStringLiteral("codigo"), filtro.codigo);
        if (filtro.contrato)
            binds.insert(QStringLiteral("contrato"), *filtro.contrato);
        db::Query q(build.db());
        if (!build.executa(q, sqlFonte(f, filtro), binds))
            return false;
        while (q.next()) {
            const double v = q.value(1).toDouble();
            // The first row of a code creates a zeroed entry, and later sources find it again
            // through the folded key even if their table spells the code differently.
            Totais &t = (*out)[dm::calc::fold(q.value(0))];
            t.q[size_t(f.campo)] += v;
            if (f.pendente)
                t.pendente += v;
            // Sources without a unit value select a constant 0 here, so no test is needed.
            t.valorCompra += q.value(2).toDouble();
        }
        // next() returns false both at the end of the rows and on an error; without this check a
        // broken read would pass for a complete sum.
        if (q.lastError().isValid())
            return build.falha(q.lastError());
    }
    return true;
}

double arredondaPar(double v, int casas)
{
    // Scaling turns the wanted decimals into whole units: 0.0015 to 3 decimals becomes 1.5, rounds
    // to 2 and returns as 0.002, while 0.0005 becomes 0.5 and returns as 0.
    const double escala = std::pow(10.0, casas);
    double s = v * escala;
    // The value as written: 0.0005 * 1000 is 0.5 give or take the last binary digit.
    const double snapped = std::round(s * 1e6) / 1e6;
    // Only binary noise is removed: the tolerance is far finer than the snapping step, so
    // 0.50000001 stays above the tie and rounds up to 1.
    if (std::fabs(snapped - s) < 1e-9 * std::max(1.0, std::fabs(s)))
        s = snapped;
    // nearbyint follows the current rounding mode, which is ties to even unless the program
    // changes it.
    const double r = std::nearbyint(s) / escala; // halves to the even neighbour
    // Turns a negative zero, such as -0.2 rounded to no decimals, into plain 0 so that no minus
    // sign is shown.
    return r == 0 ? 0.0 : r;
}

} // namespace tav::stockreports
