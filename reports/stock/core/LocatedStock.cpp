/*
 * Compares the catalogue's stock counter with the summed stock rows and turns the result into a
 * printable report. monta must run first: it reads the items with their sums, then the rows per
 * location, and keeps these under the folded item code. relatorio runs no statement; it lays out
 * what monta stored and looks up an item's locations by that same folded code. Both take the same
 * filter, because sintese decides in monta whether locations are read and in relatorio whether the
 * sub-list exists.
 */
#include "reports/stock/core/LocatedStock.h"

#include "data/module/Calculated.h"
#include "reports/stock/core/MovementSources.h"
#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

bool EstoqueLocal::monta(reporting::ReportBuild &build, const FiltroEstoqueLocal &f, EstoqueLocalizado *out)
{
    *out = EstoqueLocalizado();
    const ItemKind &k = *f.kind;
    // The sum is grouped before the join, so an item stays one row however many locations it has.
    // The LEFT JOIN keeps items without stock rows; their null total is read as 0.
    QString sql = QStringLiteral("SELECT c.Codigo, c.Nome, c.Quantidade, c.Localizacao, c.Unidade, s.total "
                                 "FROM %1 c LEFT JOIN (SELECT Codigo, SUM(Quantidade) AS total FROM %2 "
                                 "GROUP BY Codigo) s ON s.Codigo = c.Codigo WHERE 1 = 1")
                      .arg(k.catalogue, k.stockTable);
    QVariantMap binds;
    if (!f.tipoMaterial.isEmpty()) {
        sql += QStringLiteral(" AND c.TipoMaterial = :tipo");
        binds.insert(QStringLiteral("tipo"), f.tipoMaterial);
    }
    if (!f.local.isEmpty()) {
        // Narrows which items appear, not what is summed: QtLocal still covers the other locations
        // too.
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 x WHERE x.Codigo = c.Codigo AND x.Local = :local)")
                   .arg(k.stockTable);
        binds.insert(QStringLiteral("local"), f.local);
    }
    sql += QStringLiteral(" ORDER BY c.Nome");
    db::Query q(build.db());
    if (!build.executa(q, sql, binds))
        return false;
    out->itens.campos = {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Quantidade"),
                         QStringLiteral("localizacao"), QStringLiteral("QtLocal"), QStringLiteral("QtDifere"),
                         QStringLiteral("unidade")};
    QSet<QString> codigos;
    while (q.next()) {
        // Both sides are rounded before subtracting, so noise beyond the fourth decimal is no
        // difference. Counter 10 against rows of 6 and 3.5 gives QtLocal 9.5 and QtDifere 0.5.
        const double qtLocal = arredondaPar(q.value(5).toDouble(), 4);
        const double difere = arredondaPar(q.value(2).toDouble(), 4) - qtLocal;
        if (f.somenteInconsistentes && difere == 0)
            continue;
        // The difference is rounded again because subtracting doubles leaves a residue: 0.3 - 0.1
        // is not exactly 0.2.
        out->itens.linhas << report::Values{q.value(0), q.value(1), q.value(2).toDouble(), q.value(3), qtLocal,
                                            arredondaPar(difere, 4), q.value(4)};
        // Remembers the listed items, so that location rows of filtered-out ones are dropped
        // below.
        codigos.insert(dm::calc::fold(q.value(0)));
    }
    if (q.lastError().isValid())
        return build.falha(q.lastError());
    if (f.sintese || out->itens.isEmpty())
        return true;

    // Reads the whole stock table, or one location of it, in a single statement instead of one per
    // item.
    QString sqlLocais = QStringLiteral("SELECT Codigo, Local, Quantidade FROM %1").arg(k.stockTable);
    QVariantMap b2;
    if (!f.local.isEmpty()) {
        sqlLocais += QStringLiteral(" WHERE Local = :local");
        b2.insert(QStringLiteral("local"), f.local);
    }
    sqlLocais += QStringLiteral(" ORDER BY Local");
    db::Query l(build.db());
    if (!build.executa(l, sqlLocais, b2))
        return false;
    while (l.next()) {
        const QString key = dm::calc::fold(l.value(0));
        if (codigos.contains(key))
            out->locais[key] << report::Values{l.value(1), l.value(2).toDouble()};
    }
    if (l.lastError().isValid())
        return build.falha(l.lastError());
    return true;
}

reporting::ReportKey EstoqueLocal::chave()
{
    return chaveComRegistro(157, QStringLiteral("RELAÇÃO DE ESTOQUE x LOCALIZAÇÃO"), QStringLiteral("ConsultEstoque"),
                            QStringLiteral("REL-0159"), QDate(2016, 9, 20));
}

report::Report EstoqueLocal::relatorio(const EstoqueLocalizado &e, const FiltroEstoqueLocal &f,
                                       const QString &textoTipo)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {QStringLiteral("Tipo de material: ") + textoTipo});
    Section &s = r.addSection(e.itens.fonte());
    s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 18)
        .field(QStringLiteral("DESCRIÇÃO DO ITEM"), QStringLiteral("Nome"), 19, 80)
        .field(QStringLiteral("UNID"), QStringLiteral("unidade"), 100, 14)
        .field(QStringLiteral("QT TOTAL"), QStringLiteral("Quantidade"), 115, 24, Align::Right, Format::Parens3)
        .field(QStringLiteral("QT LOCAIS"), QStringLiteral("QtLocal"), 140, 24, Align::Right, Format::Parens3)
        .field(QStringLiteral("DIF"), QStringLiteral("QtDifere"), 165, 24, Align::Right, Format::Parens3);
    if (!f.sintese) {
        auto sub = std::make_shared<SubList>();
        sub->columns.push_back({QStringLiteral("LOCAL"), 19, 60});
        sub->columns.push_back({QStringLiteral("QUANTIDADE"), 80, 24, Align::Right});
        Cell local;
        local.field = QStringLiteral("Local");
        local.at(19, 60);
        Cell quant;
        quant.field = QStringLiteral("Quantidade");
        quant.at(80, 24);
        quant.align = Align::Right;
        quant.format = Format::Parens3;
        sub->cells = {local, quant};
        // The row function holds its own copy, since it may be called after relatorio has returned
        // and e is gone.
        const auto locais = e.locais;
        sub->rows = [locais](const Record &rec) -> std::shared_ptr<RowSource> {
            // An item without location rows gets an empty list from value(), hence an empty
            // sub-list.
            return std::make_shared<ListRowSource>(QStringList{QStringLiteral("Local"), QStringLiteral("Quantidade")},
                                                   locais.value(dm::calc::fold(rec.value(QStringLiteral("Codigo")))));
        };
        s.subList = sub;
    }
    return r;
}

} // namespace tav::stockreports
