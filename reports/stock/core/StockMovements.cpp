#include "reports/stock/core/StockMovements.h"

#include "data/module/Calculated.h"

#include <algorithm>

namespace tav::stockreports {

double EntradasSaidas::saldo(const Totais &t)
{
    return t[Mov::Aquisicao] + t[Mov::Retornada] - t[Mov::Enviada] - t[Mov::Manutencao] - t[Mov::Transfere]
           - t[Mov::Emprestada] + t[Mov::Devolve] + t[Mov::DevolEmpr] - t[Mov::Irrecuperavel] - t[Mov::Venda];
}

bool EntradasSaidas::monta(reporting::ReportBuild &build, const FiltroEntradasSaidas &f,
                           QVector<LinhaEntradasSaidas> *out)
{
    out->clear();
    const ItemKind &kind = *f.kind;
    // The item list: every code with a stock row, joined to its catalogue row.
    QString sql = QStringLiteral("SELECT s.Codigo, c.Codigo IS NOT NULL, c.Nome, c.Quantidade FROM %1 s "
                                 "LEFT JOIN %2 c ON c.Codigo = s.Codigo WHERE s.Codigo IS NOT NULL")
                      .arg(kind.stockTable, kind.catalogue);
    QVariantMap binds;
    if (!f.local.isEmpty()) {
        sql += QStringLiteral(" AND s.Local = :local");
        binds.insert(QStringLiteral("local"), f.local);
    }
    if (!f.tipoMaterial.isEmpty()) {
        sql += QStringLiteral(" AND c.TipoMaterial = :tipo");
        binds.insert(QStringLiteral("tipo"), f.tipoMaterial);
    }
    db::Query q(build.db());
    if (!build.executa(q, sql, binds))
        return false;
    QHash<QString, int> porCodigo;
    QVector<LinhaEntradasSaidas> rows;
    while (q.next()) {
        const QString key = dm::calc::fold(q.value(0));
        if (porCodigo.contains(key))
            continue; // one row per code, whatever its locations
        LinhaEntradasSaidas l;
        l.codigo = q.value(0).toString();
        if (q.value(1).toBool()) {
            l.nome = q.value(2).toString();
            l.estoque = q.value(3).isNull() ? QVariant() : QVariant(q.value(3).toDouble());
            l.preco = 0.0; // filled from UltimoValor below
        }
        porCodigo.insert(key, int(rows.size()));
        rows << l;
    }
    if (q.lastError().isValid())
        return build.falha(q.lastError());

    QSqlError erro;
    const QHash<QString, double> valores = dm::calc::ultimoValor(build.db(), kind.letter.toLatin1(), &erro);
    if (erro.isValid())
        return build.falha(erro);

    FiltroMovimentos fm;
    fm.datas = f.posicao ? FiltroMovimentos::AteData : FiltroMovimentos::Periodo;
    fm.de = f.de;
    fm.ate = f.posicao ? f.de : f.ate;
    fm.local = f.local;
    QHash<QString, Totais> somas;
    if (!somaMovimentos(build, kind, fm, &somas))
        return false;

    for (LinhaEntradasSaidas &l : rows) {
        const QString key = dm::calc::fold(l.codigo);
        l.t = somas.value(key);
        if (!l.preco.isNull())
            l.preco = valores.value(key);
    }
    std::sort(rows.begin(), rows.end(), [](const LinhaEntradasSaidas &a, const LinhaEntradasSaidas &b) {
        return dm::calc::fold(a.codigo) < dm::calc::fold(b.codigo);
    });

    for (LinhaEntradasSaidas &l : rows) {
        if (f.somenteComMovimento) {
            // An extra entry is a movement too.
            bool moveu = false;
            for (Mov m : {Mov::Aquisicao, Mov::Retornada, Mov::Enviada, Mov::Devolve, Mov::Transfere,
                          Mov::Irrecuperavel, Mov::Consu, Mov::Manutencao, Mov::Emprestada, Mov::DevolEmpr, Mov::Venda})
                moveu = moveu || l.t[m] > 0;
            if (!moveu)
                continue;
        }
        l.quantidade = saldo(l.t);
        l.valor = l.quantidade * l.preco.toDouble();
        if (f.diferenca)
            l.diferenca = arredondaPar(l.estoque.toDouble() - l.quantidade, 3);
        *out << l;
    }
    return true;
}

void EntradasSaidas::somenteIncompativeis(QVector<LinhaEntradasSaidas> *rows)
{
    rows->erase(std::remove_if(rows->begin(), rows->end(),
                               [](const LinhaEntradasSaidas &l) { return l.diferenca == 0; }),
                rows->end());
}

void EntradasSaidas::ordenaPorNome(QVector<LinhaEntradasSaidas> *rows)
{
    std::stable_sort(rows->begin(), rows->end(), [](const LinhaEntradasSaidas &a, const LinhaEntradasSaidas &b) {
        return dm::calc::fold(a.nome) < dm::calc::fold(b.nome);
    });
}

} // namespace tav::stockreports
