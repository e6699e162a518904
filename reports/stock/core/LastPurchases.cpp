/*
 * Lists the items of a kind with the date, supplier and value of their last purchase. monta reads
 * the catalogue in code order, narrowed by material type and location, then looks each item up in
 * a table of last purchases loaded for the whole kind. Items never purchased stay in the list.
 * relatorio prints the rows and camposExportacao names the columns for export, both relying on the
 * field names in campos.
 */
#include "reports/stock/core/LastPurchases.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

namespace {
// The order here is the order in which monta pushes the values of a row, so the two must change
// together.
const QStringList &campos()
{
    static const QStringList c = {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Localizacao"),
                                  QStringLiteral("tipo"),   QStringLiteral("Data"), QStringLiteral("fornecedor"),
                                  QStringLiteral("valor")};
    return c;
}
} // namespace

bool UltimaCompra::monta(reporting::ReportBuild &build, const ItemKind &kind, const QString &tipoMaterial,
                         const QString &localizacao, reporting::Linhas *out)
{
    *out = reporting::Linhas();
    // The fields are set before anything can fail, so a list without rows still has its columns.
    out->campos = campos();
    QString sql = QStringLiteral("SELECT Codigo, Nome, Localizacao, TipoMaterial FROM %1 WHERE Codigo IS NOT NULL")
                      .arg(kind.catalogue);
    QVariantMap binds;
    // The list compares as the clerk typed it: "couro" is not "Couro".
    if (!tipoMaterial.isEmpty()) {
        sql += QStringLiteral(" AND BINARY TipoMaterial = BINARY :tipo");
        binds.insert(QStringLiteral("tipo"), tipoMaterial);
    }
    // An empty filter adds no condition and so keeps items with a NULL location, which a chosen
    // location leaves out.
    if (!localizacao.isEmpty()) {
        sql += QStringLiteral(" AND BINARY Localizacao = BINARY :local");
        binds.insert(QStringLiteral("local"), localizacao);
    }
    sql += QStringLiteral(" ORDER BY Codigo");
    reporting::Linhas itens;
    if (!build.le(sql, binds, &itens))
        return false;

    QSqlError erro;
    const QHash<QString, dm::calc::LastPurchase> ultimas =
        dm::calc::lastPurchaseOf(build.db(), kind.letter.toLatin1(), &erro);
    // An empty table only means that nothing was purchased, so the failure is read from erro.
    if (erro.isValid())
        return build.falha(erro);

    static const QDate kDiaLimite(1900, 1, 1);
    out->linhas.reserve(itens.size());
    for (const report::Values &v : itens.linhas) {
        // The table is keyed by folded code, so the catalogue's code is folded before the lookup.
        const auto it = ultimas.constFind(dm::calc::fold(v.value(0)));
        // These are the values of an item without a purchase: no date, no supplier, and 0 rather
        // than null for the value.
        QVariant data, fornecedor, valor = 0.0;
        if (it != ultimas.constEnd()) {
            const QDate d = it->data.toDate();
            // A date up to and including 1 January 1900 counts as no date and prints blank; 2
            // January 1900 would pass. Supplier and value are kept in either case.
            if (d.isValid() && d > kDiaLimite)
                data = d;
            fornecedor = it->nomeFornecedor;
            valor = it->valor.toDouble();
        }
        out->linhas << report::Values{v.value(0), v.value(1), v.value(2), v.value(3), data, fornecedor, valor};
    }
    return true;
}

reporting::ReportKey UltimaCompra::chave()
{
    return chaveComRegistro(159, QStringLiteral("RELAÇÃO DE ITENS - ÚLTIMA COMPRA"), QStringLiteral("UltimaCompra"),
                            QStringLiteral("REL-0160"), QDate(2018, 1, 17));
}

QVector<reporting::CampoDataset> UltimaCompra::camposExportacao()
{
    return {{QStringLiteral("Codigo"), QStringLiteral("Código")},
            {QStringLiteral("Nome"), QString()},
            {QStringLiteral("Localizacao"), QStringLiteral("Localização")},
            {QStringLiteral("tipo"), QStringLiteral("Tipo material")},
            {QStringLiteral("Data"), QString()},
            {QStringLiteral("fornecedor"), QStringLiteral("Fornecedor")},
            {QStringLiteral("valor"), QStringLiteral("Valor")}};
}

report::Report UltimaCompra::relatorio(const reporting::Linhas &rows, const QString &linhaKind,
                                       const QString &linhaLocal, const QString &linhaTipo)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {linhaKind, linhaLocal, linhaTipo});
    r.orientation = QPageLayout::Landscape;
    reporting::Linhas l = comCampos(rows, campos());
    Section &s = r.addSection(l.fonte());
    // Location and material type have no column of their own on paper; they appear only in the
    // header lines the caller passes. The columns end at 246 + 38 = 284, which needs the landscape
    // page.
    s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 18)
        .field(QStringLiteral("DESCRIÇÃO DO ITEM"), QStringLiteral("Nome"), 20, 110)
        .field(QStringLiteral("FORNECEDOR"), QStringLiteral("fornecedor"), 132, 90)
        .field(QStringLiteral("DATA"), QStringLiteral("Data"), 224, 20, Align::Left, Format::Date)
        .field(QStringLiteral("VALOR"), QStringLiteral("valor"), 246, 38, Align::Right, Format::Parens2);
    return r;
}

} // namespace tav::stockreports
