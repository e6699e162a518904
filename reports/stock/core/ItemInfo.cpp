/*
 * Gathers the movement totals of one item into an InfoItem and reads its stock counter and picture
 * from the catalogue. calcula has somaMovimentos add up the movements, takes the item's entry from
 * the result and derives both sides from it. The period narrows the movements only; the stock
 * counter is the present one.
 */
#include "reports/stock/core/ItemInfo.h"

#include "data/module/Calculated.h"

namespace tav::stockreports {

bool InformacoesItem::calcula(reporting::ReportBuild &build, const ItemKind &kind, const QString &codigo,
                              bool periodo, const QDate &de, const QDate &ate, InfoItem *out)
{
    *out = InfoItem();
    FiltroMovimentos f;
    f.datas = periodo ? FiltroMovimentos::Periodo : FiltroMovimentos::Todas;
    f.de = de;
    f.ate = ate;
    f.codigo = codigo;
    f.campos = {Mov::Enviada, Mov::Devolve, Mov::Manutencao, Mov::Irrecuperavel, Mov::Aquisicao, Mov::Retornada};
    const bool misc = kind.letter == QLatin1Char('I');
    if (misc)
        f.campos.push_back(Mov::Venda);
    QHash<QString, Totais> somas;
    if (!somaMovimentos(build, kind, f, &somas))
        return false;
    // The sums are keyed by the folded code, so the lookup must fold it too.
    const Totais t = somas.value(dm::calc::fold(codigo));
    out->compradas = t[Mov::Aquisicao];
    out->extra = t[Mov::Retornada];
    out->devolvidas = t[Mov::Devolve];
    out->entradas = out->devolvidas + out->compradas + out->extra;
    out->aEnviar = t.pendente;
    // The sent quantity includes what waits for its term: with 10 sent and 3 pending, 7 are
    // delivered, 3 are to send, and saidas counts 10, not 13.
    out->entregues = t[Mov::Enviada] - t.pendente;
    out->manutencao = t[Mov::Manutencao];
    out->irrecuperaveis = t[Mov::Irrecuperavel];
    out->venda = misc ? t[Mov::Venda] : 0;
    out->saidas = out->entregues + out->irrecuperaveis + out->manutencao + out->aEnviar + out->venda;

    db::Query q(build.db());
    if (!build.executa(q, QStringLiteral("SELECT Quantidade FROM %1 WHERE Codigo = :codigo").arg(kind.catalogue),
                       {{QStringLiteral("codigo"), codigo}}))
        return false;
    // An item not in the catalogue keeps emEstoque at 0 and is no failure.
    if (q.next())
        out->emEstoque = q.value(0).toDouble();
    return true;
}

QByteArray InformacoesItem::foto(QSqlDatabase db, const ItemKind &kind, const QString &codigo)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT foto FROM %1 WHERE Codigo = :codigo").arg(kind.catalogue),
               {{QStringLiteral("codigo"), codigo}})
        || !q.next())
        return {};
    return q.value(0).toByteArray();
}

} // namespace tav::stockreports
