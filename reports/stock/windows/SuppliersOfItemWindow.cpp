#include "reports/stock/windows/SuppliersOfItemWindow.h"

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
const ItemKind &kindOf(int i)
{
    return i == 1 ? itemkind::epis() : i == 2 ? itemkind::miscellaneous() : itemkind::tools();
}
} // namespace

SuppliersOfItemWindow::SuppliersOfItemWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, [] {
          ReportWindowSpec s = ReportWindowSpec::padrao(QStringLiteral("TFrmFornItem"));
          s.rotuloExporta = QStringLiteral("Exporta para Excel");
          return s;
      }(), parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    data1 = new CampoData(CampoData::Mascara, a);
    data1->setObjectName(QStringLiteral("DateEdit1"));
    data2 = new CampoData(CampoData::Mascara, a);
    data2->setObjectName(QStringLiteral("DateEdit2"));
    todos = new QCheckBox(QStringLiteral("Todos"), a);
    todos->setObjectName(QStringLiteral("CheckBox1"));
    todos->setChecked(true);
    data1->setEnabled(false);
    data2->setEnabled(false);
    auto *datas = new QHBoxLayout;
    datas->addWidget(new QLabel(QStringLiteral("Período da compra"), a));
    datas->addWidget(data1);
    datas->addWidget(new QLabel(QStringLiteral("a"), a));
    datas->addWidget(data2);
    datas->addWidget(todos);
    datas->addStretch(1);
    g->addLayout(datas, 0, 0, 1, 2);

    tipo = new GrupoOpcoes(QStringLiteral("Tipo"),
                           {rotuloFerramentas(), QStringLiteral("EPIs"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 1, 0, 1, 2);

    QStringList nomes;
    const bool ok = ItensFornecedor::nomesFornecedores(db, &nomes);
    fornecedor = new QComboBox(a);
    fornecedor->setObjectName(QStringLiteral("ComboBox1"));
    fornecedor->setEditable(true);
    preencheLista(fornecedor, QStringLiteral("Todos os fornecedores"), nomes, ok);
    g->addWidget(new QLabel(QStringLiteral("Selecione o fornecedor"), a), 2, 0);
    g->addWidget(fornecedor, 2, 1);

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

    connect(todos, &QCheckBox::toggled, this, [this](bool on) {
        data1->setEnabled(!on);
        data2->setEnabled(!on);
    });
    connect(tipo, &GrupoOpcoes::clicado, this, [this] { refazItens(); });
    // "All items" clears the name filter.
    auto limpaFiltro = [this] {
        if (ehTodos(item->currentText()))
            filtroNome->clear();
    };
    connect(item, qOverload<int>(&QComboBox::activated), this, limpaFiltro);
    helpers::onFieldExit(item, limpaFiltro);
    disconnect(botaoExporta(), nullptr, this, nullptr);
    connect(botaoExporta(), &QPushButton::clicked, this, [this] { exportaComPrevia(); });
    refazItens();
    item->setFocus();
}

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
    f.kind = &kindOf(tipo->escolhido());
    if (!ehTodos(item->currentText()))
        f.item = item->currentText();
    else
        f.filtroNome = filtroNome->text();
    if (!ehTodos(fornecedor->currentText()))
        f.fornecedor = ItensFornecedor::codigoFornecedor(db(), fornecedor->currentText());
    f.todoPeriodo = todos->isChecked();
    if (!f.todoPeriodo && (!leData(data1, &f.de) || !leData(data2, &f.ate)))
        return false;
    m_filtro = f;
    return true;
}

bool SuppliersOfItemWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!FornecedoresItem::monta(build, m_filtro, &rows))
        return false;
    if (m_filtro.item)
        out->push_back({FornecedoresItem::chaveItem(), FornecedoresItem::relatorioItem(rows, periodo())});
    if (m_soItem)
        return true;
    const QString textoItem = m_filtro.item ? *m_filtro.item : QStringLiteral("Todos os itens");
    const QStringList linhas = {
        ehTodos(fornecedor->currentText()) ? QStringLiteral("Todos os fornecedores") : fornecedor->currentText(),
        textoItem, periodo()};
    out->push_back({FornecedoresItem::chaveFiltro(),
                    FornecedoresItem::relatorioFiltro(rows, m_filtro.item ? *m_filtro.item : QStringLiteral("Item"),
                                                      linhas)});
    return true;
}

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
