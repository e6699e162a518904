// The purchase and finance reports on the benchmark database: entries and exits per
// contract over twelve months (last value and average price) against the same
// statements through the mariadb client; items per supplier for everything, its PDF
// and one supplier's first page; the last purchase of every EPI; purchases against
// deliveries; a keystroke of the misc purchase history; EPIs acquired; CA expiry
// for everything and a month; misc sales of a year. Medians of --runs (default 5).
// With --smoke: a tiny database on the test server, one run each.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "bench/generator/ReportBench.h"
#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "reports/stock/core/CaExpiry.h"
#include "reports/stock/core/ContractMovements.h"
#include "reports/stock/core/EpiPurchases.h"
#include "reports/stock/core/LastPurchases.h"
#include "reports/stock/core/MiscPurchaseHistory.h"
#include "reports/stock/core/MiscSales.h"
#include "reports/stock/core/PurchasesDeliveries.h"
#include "reports/stock/core/SupplierPurchases.h"
#include "stock/history/PurchaseHistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tav;
using namespace tav::stockreports;
using namespace tav::bench::reports;

namespace {



// The contract build's statements under the average price, values written in.
QString clientStatements(const FiltroContratos &f)
{
    QStringList s;
    FiltroMovimentos fm;
    fm.datas = FiltroMovimentos::Periodo;
    fm.de = f.de;
    fm.ate = f.ate;
    fm.campos = {Mov::Enviada, Mov::Devolve, Mov::Aquisicao};
    for (const ItemKind *k : f.kinds) {
        s << QStringLiteral("SELECT Codigo, Nome, Quantidade FROM %1 WHERE Codigo IS NOT NULL").arg(k->catalogue);
        for (const FonteMovimento &src : fontesMovimento(*k)) {
            if (std::find(fm.campos.begin(), fm.campos.end(), src.campo) == fm.campos.end())
                continue;
            QString sql = sqlFonte(src, fm);
            sql.replace(QStringLiteral(":tipo"), literal(QString(k->letter)));
            sql.replace(QStringLiteral(":de"), literal(fm.de));
            sql.replace(QStringLiteral(":ate"), literal(fm.ate));
            s << sql;
        }
        s << (k->purchaseTable == QLatin1String("aquisicoes")
                  ? QStringLiteral("SELECT Item, AVG(ValUnitario) FROM aquisicoes WHERE Tipo = '%1' AND ValUnitario > 0 "
                                   "AND Item IS NOT NULL GROUP BY Item")
                        .arg(k->letter)
                  : QStringLiteral("SELECT Codigo, AVG(ValUnitario) FROM %1 WHERE ValUnitario > 0 AND Codigo IS NOT NULL "
                                   "GROUP BY Codigo")
                        .arg(k->purchaseTable));
    }
    return s.join(QStringLiteral(";\n")) + QLatin1Char(';');
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QApplication> app(argc, argv);
    auto [db, p, socket, runs, ok] = app.openRun(QStringLiteral("bench_purchasereports_smoke"), reportRuns(app), 0.002);
    if (!ok)
        return 2;
    QTemporaryDir dir;
    const QDate hoje = today();

    // Entries and exits per contract: three kinds, twelve months, every contract.
    FiltroContratos fc;
    fc.de = hoje.addMonths(-12);
    fc.ate = hoje;
    fc.kinds = {&itemkind::tools(), &itemkind::epis(), &itemkind::miscellaneous()};
    QVector<LinhaContratos> contratos;
    const double rule0 = timed(runs, [&] { return build(db, [&](auto &b) { return ContratosMovimento::monta(b, fc, &contratos); }); });
    print("contract_report_year_ms", rule0, "ms");
    print("contract_report_year_rows", double(contratos.size()), "rows");
    fc.regra = RegraPreco::Media;
    const double rule1 = timed(runs, [&] { return build(db, [&](auto &b) { return ContratosMovimento::monta(b, fc, &contratos); }); });
    print("contract_report_year_rule1_ms", rule1, "ms");
    clientFigures(app, "contract_report", runs, p, socket, [&] { return clientStatements(fc); }, rule1);

    // Items per supplier: everything, its PDF, one supplier's first page.
    FiltroItensFornecedor fi;
    reporting::Linhas itens;
    print("items_per_supplier_all_ms",
          timed(runs, [&] { return build(db, [&](auto &b) { return ItensFornecedor::monta(b, fi, &itens); }); }), "ms");
    print("items_per_supplier_all_rows", double(itens.size()), "rows");
    int pages = 0;
    const double pdfMs = timed(app.smoke ? 1 : 3, [&] {
        report::PreparedReport prep(ItensFornecedor::relatorio(itens, QStringLiteral("Período: Todos")));
        return report::savePdf(prep, dir.filePath("itens.pdf"), nullptr, &pages);
    });
    print("items_per_supplier_pdf_ms", pdfMs, "ms");
    print("items_per_supplier_pdf_pages", pages, "pages");
    print("items_per_supplier_pdf_rows_per_s", pdfMs > 0 ? itens.size() / (pdfMs / 1000.0) : 0.0, "rows/s");
    {
        db::Query q(db);
        QString primeiro;
        if (q.run(QStringLiteral("SELECT Nome FROM fornecedores ORDER BY Nome LIMIT 1")) && q.next())
            primeiro = q.value(0).toString();
        const double one = timed(runs, [&] {
            FiltroItensFornecedor f1;
            f1.fornecedor = ItensFornecedor::codigoFornecedor(db, primeiro);
            reporting::Linhas l;
            if (!build(db, [&](auto &b) { return ItensFornecedor::monta(b, f1, &l); }))
                return false;
            report::PreparedReport prep(ItensFornecedor::relatorio(l, QStringLiteral("Período: Todos")));
            // The whole PDF of the supplier (a few pages): an upper bound of its first page.
            return report::savePdf(prep, dir.filePath("one.pdf"));
        });
        print("items_per_supplier_one_first_page_ms", one, "ms");
    }

    // The last purchase of every EPI: two statements.
    reporting::Linhas ultimas;
    print("last_purchase_epi_ms",
          timed(runs, [&] {
              return build(db, [&](auto &b) { return UltimaCompra::monta(b, itemkind::epis(), QString(), QString(), &ultimas); });
          }),
          "ms");
    print("last_purchase_epi_statements", 2, "statements");

    reporting::Linhas ce;
    print("purchases_deliveries_epi_year_ms",
          timed(runs, [&] {
              return build(db, [&](auto &b) {
                  return ComprasEntregas::monta(b, itemkind::epis(), hoje.addMonths(-12), hoje, false, false, &ce);
              });
          }),
          "ms");

    // A letter typed into the supplier filter of the misc purchase history: its first page.
    {
        const auto [de, ate] = ComprasDiversos::periodo(db);
        PurchaseListModel model;
        print("misc_purchases_keystroke_ms", timed(runs, [&] {
                  FiltroComprasDiversos f;
                  f.fornecedor = QStringLiteral("a");
                  f.de = de;
                  f.ate = ate;
                  QVariantMap binds;
                  model.setQuery(db, ComprasDiversos::pagina(f, &binds), binds);
                  return true;
              }), "ms");
        print("misc_purchases_first_page_rows", model.rowCount(), "rows");
    }

    reporting::Linhas epis;
    print("epis_acquired_all_ms",
          timed(runs, [&] { return build(db, [&](auto &b) { return EpisAdquiridos::monta(b, FiltroEpisAdquiridos(), &epis); }); }),
          "ms");
    print("epis_acquired_all_rows", double(epis.size()), "rows");

    reporting::Linhas c1, c2;
    print("ca_expiry_all_ms",
          timed(runs, [&] { return build(db, [&](auto &b) { return VencimentoCa::monta(b, false, {}, {}, &c1, &c2); }); }),
          "ms");
    print("ca_expiry_all_rows", double(c1.size() + c2.size()), "rows");
    print("ca_expiry_month_ms", timed(runs, [&] {
              return build(db, [&](auto &b) { return VencimentoCa::monta(b, true, hoje, hoje.addMonths(1), &c1, &c2); });
          }), "ms");

    reporting::Linhas vendas;
    print("misc_sales_year_ms", timed(runs, [&] {
              return build(db, [&](auto &b) { return VendasDiversos::monta(b, hoje.addMonths(-12), hoje, QString(), &vendas); });
          }), "ms");
    print("misc_sales_year_rows", double(vendas.size()), "rows");

    if (app.smoke)
        bench::dropSmokeDatabase(QStringLiteral("bench_purchasereports_smoke"));
    return g_failures ? 1 : 0;
}
