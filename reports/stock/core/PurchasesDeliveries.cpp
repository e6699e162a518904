/*
 * Sums purchases and, on request, deliveries per catalogue item over a period, then lays the
 * result out for print and names its fields for export. monta merges the two grouped statements in
 * memory by folded code, values the deliveries, and writes one row per item in code or name order.
 * The field names in campos() tie the rows to the report's columns and the export captions, so a
 * change to one has to be made in all of them.
 */
#include "reports/stock/core/PurchasesDeliveries.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "reports/stock/core/ReportParts.h"

#include <algorithm>
#include <map>

namespace tav::stockreports {

namespace {
// The order matters: monta writes the values of each row by position in this same sequence.
const QStringList &campos()
{
    static const QStringList c = {QStringLiteral("codigo"),   QStringLiteral("nome"),
                                  QStringLiteral("compras"),  QStringLiteral("vlcompras"),
                                  QStringLiteral("entregas"), QStringLiteral("vlentregas")};
    return c;
}

// Totals of one item while the statements are merged; an item found by only one of them keeps
// zeros for the other.
struct Soma {
    QString codigo, nome;
    double compras = 0, vlcompras = 0, entregas = 0, vlentregas = 0;
};
} // namespace

bool ComprasEntregas::monta(reporting::ReportBuild &build, const ItemKind &kind, const QDate &de, const QDate &ate,
                            bool somenteCompras, bool porNome, reporting::Linhas *out)
{
    *out = reporting::Linhas();
    // Set before any statement runs, so a failed or empty build still leaves the field names with
    // no rows.
    out->campos = campos();
    const bool aquisicoes = kind.purchaseTable == QLatin1String("aquisicoes");
    QVariantMap binds{{QStringLiteral("de"), de}, {QStringLiteral("ate"), ate}};
    // Bound only for the shared table, whose statement is the one with a :tipo placeholder.
    if (aquisicoes)
        binds.insert(QStringLiteral("tipo"), QString(kind.letter));
    // The inner join drops purchases whose code is not in the catalogue. The value is summed at
    // each line's own price, so 2 at 10.00 and 3 at 12.00 give quantity 5 and value 56.
    const QString compras =
        aquisicoes ? QStringLiteral("SELECT c.Codigo, c.Nome, SUM(p.Qtdade), SUM(p.Qtdade * p.ValUnitario) "
                                    "FROM aquisicoes p JOIN %1 c ON c.Codigo = p.Item "
                                    "WHERE p.Tipo = :tipo AND p.Data >= :de AND p.Data <= :ate GROUP BY c.Codigo")
                         .arg(kind.catalogue)
                   : QStringLiteral("SELECT c.Codigo, c.Nome, SUM(p.Quantidade), SUM(p.Quantidade * p.ValUnitario) "
                                    "FROM %1 p JOIN %2 c ON c.Codigo = p.Codigo "
                                    "WHERE p.Data >= :de AND p.Data <= :ate GROUP BY c.Codigo")
                         .arg(kind.purchaseTable, kind.catalogue);
    // The map also keeps the items in folded code order, which is the report's default order
    // without a sort.
    std::map<QString, Soma> somas; // by the code as the server compares it
    db::Query q(build.db());
    if (!build.executa(q, compras, binds))
        return false;
    while (q.next()) {
        Soma &s = somas[dm::calc::fold(q.value(0))];
        s.codigo = q.value(0).toString();
        s.nome = q.value(1).toString();
        s.compras += q.value(2).toDouble();
        s.vlcompras += q.value(3).toDouble();
    }
    // Tells a read that broke off from one that reached its last row, since both end the loop.
    if (q.lastError().isValid())
        return build.falha(q.lastError());

    // Items delivered but not purchased in the period get a row of their own here, with zero
    // purchases; with somenteCompras they do not appear.
    if (!somenteCompras) {
        QVariantMap b{{QStringLiteral("de"), de}, {QStringLiteral("ate"), ate},
                      {QStringLiteral("tipo"), QString(kind.letter)}};
        db::Query e(build.db());
        if (!build.executa(e,
                           QStringLiteral("SELECT c.Codigo, c.Nome, SUM(h.Quantidade) FROM historicoenvios h "
                                          "JOIN %1 c ON c.Codigo = h.Codigo WHERE h.Tipo = :tipo "
                                          "AND h.Data >= :de AND h.Data <= :ate GROUP BY c.Codigo")
                               .arg(kind.catalogue),
                           b))
            return false;
        std::vector<std::pair<QString, double>> entregas;
        while (e.next()) {
            Soma &s = somas[dm::calc::fold(e.value(0))];
            s.codigo = e.value(0).toString();
            s.nome = e.value(1).toString();
            s.entregas += e.value(2).toDouble();
        }
        if (e.lastError().isValid())
            return build.falha(e.lastError());
        // Unit values are fetched only when there is at least one item to value.
        if (!somas.empty()) {
            QSqlError erro;
            const QHash<QString, double> valores = dm::calc::ultimoValor(build.db(), kind.letter.toLatin1(), &erro);
            if (erro.isValid())
                return build.falha(erro);
            // Deliveries are valued at one unit value per item, not at the prices of the period's
            // purchases: 4 delivered at 2.50 give 10. An item missing from valores gets 0, as
            // QHash::value returns a default, so its keys must be folded like the map's.
            for (auto &[key, s] : somas)
                s.vlentregas = s.entregas * valores.value(key);
        }
    }

    // Pointers into the map avoid copying the sums and stay valid because the map is not changed
    // any more.
    std::vector<const Soma *> rows;
    rows.reserve(somas.size());
    for (const auto &kv : somas)
        rows.push_back(&kv.second);
    // The stable sort leaves items with equal names in code order.
    if (porNome)
        std::stable_sort(rows.begin(), rows.end(), [](const Soma *a, const Soma *b) {
            return dm::calc::fold(a->nome) < dm::calc::fold(b->nome);
        });
    for (const Soma *s : rows)
        out->linhas << report::Values{s->codigo, s->nome, s->compras, s->vlcompras, s->entregas, s->vlentregas};
    return true;
}

reporting::ReportKey ComprasEntregas::chave()
{
    reporting::ReportKey k = chaveComRegistro(168, QStringLiteral("RELAÇÃO SINTÉTICA DE COMPRAS"),
                                              QStringLiteral("Relato"), QStringLiteral("REL-0168"), QDate(2019, 1, 18));
    k.rotulosSoQuandoEncontrado = true; // the first preview shows no code nor revision
    return k;
}

// Pairs each field of campos() with its export caption; the value of deliveries is included here
// although relatorio has no column for it.
QVector<reporting::CampoDataset> ComprasEntregas::camposExportacao()
{
    return {{QStringLiteral("codigo"), QStringLiteral("Código")},   {QStringLiteral("nome"), QStringLiteral("Nome")},
            {QStringLiteral("compras"), QStringLiteral("Qt Compras")}, {QStringLiteral("vlcompras"), QStringLiteral("Vl Compras")},
            {QStringLiteral("entregas"), QStringLiteral("Qt Entregas")}, {QStringLiteral("vlentregas"), QStringLiteral("Vl Entregas")}};
}

report::Report ComprasEntregas::relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo,
                                          bool mostraEntregas)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {linhaPeriodo});
    reporting::Linhas l = comCampos(rows, campos());
    Section &s = r.addSection(l.fonte());
    s.field(QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 0, 18)
        .field(QStringLiteral("DESCRIÇÃO"), QStringLiteral("nome"), 20, 95)
        .field(QStringLiteral("QT COMPRAS"), QStringLiteral("compras"), 117, 24, Align::Right, Format::Money)
        .field(QStringLiteral("VL COMPRAS"), QStringLiteral("vlcompras"), 143, 26, Align::Right, Format::Money);
    // Affects the layout only; whether deliveries were read at all was decided by somenteCompras
    // in monta, so the caller has to keep the two in step.
    if (mostraEntregas)
        s.field(QStringLiteral("QT ENTREGAS"), QStringLiteral("entregas"), 171, 25, Align::Right, Format::Money);
    // Position 143 and width 26 repeat those of the VL COMPRAS column so that the total stands
    // under it; the quantities get no total.
    s.totals.push_back(soma(QStringLiteral("vlcompras"), 143, 26, Format::Money,
                            QStringLiteral("TOTAL........................"), 80, 60));
    return r;
}

} // namespace tav::stockreports
