/*
 * Turns a period and an item code into a printed sales report or an exported dataset. leFiltros
 * checks the fields and stores them in m_de, m_ate and m_codigo; both builders query with those
 * members, so it has to succeed before either runs. Both go through VendasDiversos::monta with the
 * same arguments, so paper and sheet start from the same rows.
 */
#include "reports/stock/windows/MiscSalesWindow.h"

#include "platform/Prompt.h"
#include "platform/spreadsheet/TimesOfDay.h"
#include "reports/stock/windows/PurchaseFilters.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace tav::stockreports {

using namespace reporting;

namespace {
const QString kTodosItens = QStringLiteral("00000000");
}

MiscSalesWindow::MiscSalesWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db,
                   quadro(QStringLiteral("TForm147"), QStringLiteral("Relação de Itens Diversos Vendidos"),
                          QStringLiteral("Exporta para Planilha")),
                   parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    gradeDatas(g, 0, a, &data1, &data2);

    codigo = new CampoItem(db, []() -> const ItemKind & { return itemkind::miscellaneous(); }, a);
    codigo->edit()->setMaxLength(8);
    codigo->edit()->setText(kTodosItens);
    codigo->nome()->setText(QStringLiteral("Todos os itens"));
    codigo->setSemItem({kTodosItens});
    // A code not in the catalogue sends the filter back to every item.
    codigo->setReacao([this](const ItemLookup &r) {
        if (r.result == ItemLookup::NaoCadastrado)
            codigo->edit()->setText(kTodosItens);
    });
    g->addWidget(new QLabel(QStringLiteral("Código"), a), 1, 0);
    g->addWidget(codigo->edit(), 1, 1);
    g->addWidget(codigo->botaoPesquisa(), 1, 2);
    g->addWidget(codigo->nome(), 1, 3, 1, 2);
    g->setColumnStretch(4, 1);
}

bool MiscSalesWindow::leFiltros()
{
    // Both dates are required here, and the test precedes leData so that a blank one gets this
    // message.
    if (data1->vazio() || data2->vazio()) {
        warn(QStringLiteral("Informe o período para a consulta!"));
        return false;
    }
    if (!leData(data1, &m_de) || !leData(data2, &m_ate))
        return false;
    const QString c = codigo->edit()->text();
    // Eight zeros become an empty code, which stands for all items: "00000000" gives "", while
    // "00001234" goes on as typed.
    m_codigo = c.left(8) == kTodosItens ? QString() : c;
    return true;
}

bool MiscSalesWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!VendasDiversos::monta(build, m_de, m_ate, m_codigo, &rows))
        return false;
    // The caption takes the dates as the fields show them, while the rows come from the stored
    // m_de and m_ate.
    out->push_back({VendasDiversos::chave(),
                    VendasDiversos::relatorio(rows, QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ")
                                                        + data2->texto())});
    return true;
}

bool MiscSalesWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    // The rows go straight into the export, so a failed build returns before its name and columns
    // are set.
    if (!VendasDiversos::monta(build, m_de, m_ate, m_codigo, &out->linhas))
        return false;
    // The server gives a time of day as text: the sheet takes it as a time.
    sheet::timesOfDay(out->linhas.linhas, out->linhas.coluna(QStringLiteral("Hora")));
    out->nome = QStringLiteral("qVendas");
    out->campos = VendasDiversos::camposExportacao();
    return true;
}

} // namespace tav::stockreports
