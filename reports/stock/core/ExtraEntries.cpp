/*
 * Holds two independent listings, extra stock entries in a period and the useful life of catalogue
 * items. Both work in two steps: monta fills a row set from the database, then relatorio turns it
 * into a printable report. The steps meet through field names, so an alias changed in a query must
 * change in the layout too, and for the entries also in camposExportacao.
 */
#include "reports/stock/core/ExtraEntries.h"

#include "reports/stock/core/MovementSources.h"
#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

// Both dates are included. Rows come in name order because relatorio starts a group at each change
// of code, so changing this sort changes where groups and their totals fall. Numero settles the
// order of entries with the same name and date.
bool EntradasExtras::monta(reporting::ReportBuild &build, const ItemKind &kind, const QDate &de, const QDate &ate,
                           reporting::Linhas *out)
{
    // The name by a join: an entry of a code missing from the catalogue lists with an
    // empty name.
    return build.le(QStringLiteral("SELECT r.Data AS data, r.Codigo AS codigo, COALESCE(c.Nome, '') AS nome, "
                                   "r.Local AS local, r.Descricao AS descricao, r.Quantidade AS quantidade "
                                   "FROM %1 r LEFT JOIN %2 c ON c.Codigo = r.Codigo "
                                   "WHERE r.Data >= :de AND r.Data <= :ate ORDER BY nome, r.Data, r.Numero")
                        .arg(tabelaEntradasExtras(kind), kind.catalogue),
                    {{QStringLiteral("de"), de}, {QStringLiteral("ate"), ate}}, out);
}

reporting::ReportKey EntradasExtras::chave()
{
    return chaveComRegistro(170, QStringLiteral("RELAÇÃO DE ENTRADAS EXTRAS"), QStringLiteral("Relato"),
                            QStringLiteral("REL-0170"), QDate(2020, 4, 27));
}

// Pairs of field name and export heading. The first of each pair must match an alias selected by
// monta.
QVector<reporting::CampoDataset> EntradasExtras::camposExportacao()
{
    return {{QStringLiteral("data"), QStringLiteral("Data")},
            {QStringLiteral("codigo"), QStringLiteral("Código")},
            {QStringLiteral("nome"), QStringLiteral("Nome")},
            {QStringLiteral("local"), QStringLiteral("Local de Armazenagem")},
            {QStringLiteral("descricao"), QStringLiteral("Descrição")},
            {QStringLiteral("quantidade"), QStringLiteral("Quantidade")}};
}

report::Report EntradasExtras::relatorio(const reporting::Linhas &rows, const QString &linhaTipo,
                                         const QString &linhaPeriodo)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {linhaTipo, linhaPeriodo});
    // The columns reach 250 (220 + 30), more than the 210 mm width of an upright A4 page.
    r.orientation = QPageLayout::Landscape;
    // codigo and nome have no column of their own but must be among the fields, since the group
    // key and header read them.
    reporting::Linhas l =
        comCampos(rows, {QStringLiteral("data"), QStringLiteral("codigo"), QStringLiteral("nome"),
                         QStringLiteral("local"), QStringLiteral("descricao"), QStringLiteral("quantidade")});
    Section &s = r.addSection(l.fonte());
    s.field(QStringLiteral("DATA"), QStringLiteral("data"), 0, 22, Align::Left, Format::Date)
        .field(QStringLiteral("LOCAL DE ARMAZENAGEM"), QStringLiteral("local"), 24, 80)
        .field(QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 106, 110)
        .field(QStringLiteral("QUANTIDADE"), QStringLiteral("quantidade"), 220, 30, Align::Right, Format::Parens2);
    Group g;
    // A new group whenever the code changes from one row to the next.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("codigo")); };
    g.header = [](const Record &rec) {
        return rec.value(QStringLiteral("codigo")).toString() + QStringLiteral("   ")
               + rec.value(QStringLiteral("nome")).toString();
    };
    // Same position and width as the QUANTIDADE column, so the total stands under its figures.
    g.totals.push_back(soma(QStringLiteral("quantidade"), 220, 30, Format::Money, QStringLiteral("Total:")));
    s.groups.push_back(g);
    return r;
}

// Both filters are optional. An empty tipoMaterial takes in all types, and with neither filter the
// statement has no WHERE. With both it reads WHERE TipoMaterial = :tipo AND the life column > 0.
bool VidaUtil::monta(reporting::ReportBuild &build, const ItemKind &kind, const QString &tipoMaterial,
                     bool somenteMaiorQueZero, reporting::Linhas *out)
{
    QString sql = QStringLiteral("SELECT Codigo, Nome, %1 AS vidautil FROM %2").arg(kind.lifeColumn, kind.catalogue);
    QVariantMap binds;
    QStringList onde;
    if (!tipoMaterial.isEmpty()) {
        onde << QStringLiteral("TipoMaterial = :tipo");
        binds.insert(QStringLiteral("tipo"), tipoMaterial);
    }
    // Uses the real column name, as SQL doesn't accept the alias vidautil in a WHERE. Items whose
    // life is NULL drop out along with those at 0.
    if (somenteMaiorQueZero)
        onde << QStringLiteral("%1 > 0").arg(kind.lifeColumn);
    if (!onde.isEmpty())
        sql += QStringLiteral(" WHERE ") + onde.join(QStringLiteral(" AND "));
    return build.le(sql + QStringLiteral(" ORDER BY Nome"), binds, out);
}

reporting::ReportKey VidaUtil::chave()
{
    return chaveComRegistro(158, QStringLiteral("RELAÇÃO DE VIDA ÚTIL DOS ITENS"), QStringLiteral("ConsultVida"),
                            QStringLiteral("REL-0158"), QDate(2021, 11, 10));
}

// textoTipo is just the printed filter line; it must describe the type the rows were read with.
report::Report VidaUtil::relatorio(const reporting::Linhas &rows, const QString &textoTipo)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {QStringLiteral("Tipo de material: ") + textoTipo});
    reporting::Linhas l =
        comCampos(rows, {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("vidautil")});
    Section &s = r.addSection(l.fonte());
    s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 20)
        .field(QStringLiteral("DESCRIÇÃO DO ITEM"), QStringLiteral("Nome"), 22, 110)
        .field(QStringLiteral("VIDA ÚTIL"), QStringLiteral("vidautil"), 135, 20, Align::Right);
    return r;
}

} // namespace tav::stockreports
