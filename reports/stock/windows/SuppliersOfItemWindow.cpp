/*
 * Lists the purchases of one item, or of the items of a kind, as previews or as an exported
 * dataset. The kind chosen decides which names refazItens() loads into the item list, and
 * leFiltros() then gathers the controls into m_filtro for montaRelatorios() and montaDataset().
 * Choosing one item gives two reports, and m_soItem cuts that down to the first while
 * exportaComPrevia() shows its preview.
 */
#include "reports/stock/windows/SuppliersOfItemWindow.h"

#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/FieldExit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tav::stockreports {

using namespace reporting;

namespace {
// Follows the order of the "Tipo" options: 1 is EPIs, 2 is miscellaneous, and any other index,
// including the -1 of no choice, falls to tools.
const ItemKind &kindOf(int i)
{
    return i == 1 ? itemkind::epis() : i == 2 ? itemkind::miscellaneous() : itemkind::tools();
}
} // namespace

SuppliersOfItemWindow::SuppliersOfItemWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, quadro(QStringLiteral("TFrmFornItem"), {}, QStringLiteral("Exporta para Excel")), parent)
{
    QWidget *a = areaFiltros();
    QGridLayout *g =
        linhaPeriodo(a, QStringLiteral("Período da compra"), QStringLiteral("Todos"), &data1, &data2, &todos);

    tipo = new GrupoOpcoes(QStringLiteral("Tipo"),
                           {rotuloFerramentas(), QStringLiteral("EPIs"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 1, 0, 1, 2);

    fornecedor = listaFornecedores(db, g, a, 2, QStringLiteral("Selecione o fornecedor"));

    item = new QComboBox(a);
    item->setObjectName(QStringLiteral("ComboBox2"));
    item->setEditable(true);
    g->addWidget(new QLabel(QStringLiteral("Selecione o Item"), a), 3, 0);
    g->addWidget(item, 3, 1);
    filtroNome = new QLineEdit(a);
    filtroNome->setObjectName(QStringLiteral("Edit1"));
    g->addWidget(new QLabel(QStringLiteral("Caso a seleção seja todos os itens, se desejar, filtrar informa abaixo"), a),
                 4, 0, 1, 2);
    g->addWidget(filtroNome, 5, 0, 1, 2);
    g->setColumnStretch(1, 1);

    connect(tipo, &GrupoOpcoes::clicado, this, [this] { refazItens(); });
    // "All items" clears the name filter.
    auto limpaFiltro = [this] {
        if (ehTodos(item->currentText()))
            filtroNome->clear();
    };
    connect(item, qOverload<int>(&QComboBox::activated), this, limpaFiltro);
    // activated covers a pick from the list; the box is editable, so text typed into it is only
    // checked when the field is left.
    helpers::onFieldExit(item, limpaFiltro);
    // Removes the button's existing connections to this window, so that a click runs
    // exportaComPrevia() alone and not a plain export as well. It has to come before the new
    // connect, which it would otherwise remove too.
    disconnect(botaoExporta(), nullptr, this, nullptr);
    connect(botaoExporta(), &QPushButton::clicked, this, [this] { exportaComPrevia(); });
    // The radio group reports clicks only, so the list for the starting kind is filled by hand.
    refazItens();
    item->setFocus();
}

// Reloads the names for the chosen kind. The box is cleared first so that names of the previous
// kind do not remain, which also drops the item that was selected; the outcome of the read is
// passed on to preencheLista().
void SuppliersOfItemWindow::refazItens()
{
    QStringList nomes;
    const bool ok = FornecedoresItem::nomesItens(db(), kindOf(tipo->escolhido()), &nomes);
    item->clear();
    preencheLista(item, QStringLiteral("Todos os itens"), nomes, ok);
}

QString SuppliersOfItemWindow::periodo() const
{
    return todos->isChecked() ? QStringLiteral("Período: Todos")
                              : QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ") + data2->texto();
}

bool SuppliersOfItemWindow::leFiltros()
{
    FiltroFornecedoresItem f;
    // The filter keeps a pointer, not a copy, so the kind objects must outlive m_filtro.
    f.kind = &kindOf(tipo->escolhido());
    // The filter carries either one item's name or the text to narrow all names by, not both: with
    // an item chosen, whatever is in filtroNome is ignored.
    if (!ehTodos(item->currentText()))
        f.item = item->currentText();
    else
        f.filtroNome = filtroNome->text();
    if (!ehTodos(fornecedor->currentText()))
        f.fornecedor = ItensFornecedor::codigoFornecedor(db(), fornecedor->currentText());
    f.todoPeriodo = todos->isChecked();
    if (!f.todoPeriodo && (!leData(data1, &f.de) || !leData(data2, &f.ate)))
        return false;
    // Assigned only after the dates were read, so a failure leaves the earlier filter untouched.
    m_filtro = f;
    return true;
}

bool SuppliersOfItemWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!FornecedoresItem::monta(build, m_filtro, &rows))
        return false;
    // The order of the pushes is the order of the reports: the item's own list first, the general
    // one second. Without an item only the general one is made.
    if (m_filtro.item)
        out->push_back({FornecedoresItem::chaveItem(), FornecedoresItem::relatorioItem(rows, periodo())});
    // While the export shows its preview, the general report is left out.
    if (m_soItem)
        return true;
    const QString textoItem = m_filtro.item ? *m_filtro.item : QStringLiteral("Todos os itens");
    const QStringList linhas = {
        ehTodos(fornecedor->currentText()) ? QStringLiteral("Todos os fornecedores") : fornecedor->currentText(),
        textoItem, periodo()};
    // The general report is headed by the item's name, or by "Item" when there is none, and takes
    // the supplier, item and period lines in that order.
    out->push_back({FornecedoresItem::chaveFiltro(),
                    FornecedoresItem::relatorioFiltro(rows, m_filtro.item ? *m_filtro.item : QStringLiteral("Item"),
                                                      linhas)});
    return true;
}

// The flag is set only around imprime(), so montaRelatorios() must run inside that call to see it,
// and a later normal print gives both reports again. The export goes ahead whatever the preview
// returned.
bool SuppliersOfItemWindow::exportaComPrevia()
{
    if (!ehTodos(item->currentText())) {
        m_soItem = true;
        imprime();
        m_soItem = false;
    }
    return exporta();
}

bool SuppliersOfItemWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    // Uses the same statement and filter as the reports, so the export covers the same selection
    // of purchases.
    if (!FornecedoresItem::monta(build, m_filtro, &out->linhas))
        return false;
    out->nome = QStringLiteral("QItensFornece");
    out->campos = {{QStringLiteral("Tipo"), QString()},
                   {QStringLiteral("codigo"), QStringLiteral("Código")},
                   {QStringLiteral("NomeItem"), QStringLiteral("Descrição")},
                   {QStringLiteral("fornecedor"), QStringLiteral("Fornecedor")},
                   {QStringLiteral("Nome"), QString()},
                   {QStringLiteral("data"), QStringLiteral("Data")},
                   {QStringLiteral("notafiscal"), QStringLiteral("Nota Fiscal")},
                   {QStringLiteral("qtdade"), QString()},
                   {QStringLiteral("valunitario"), QString()}};
    return true;
}

} // namespace tav::stockreports
