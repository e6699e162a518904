#include "reports/stock/windows/SupplierItemsWindow.h"

#include "reports/stock/windows/StockReportWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

SupplierItemsWindow::SupplierItemsWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, [] {
          ReportWindowSpec s = ReportWindowSpec::padrao(QStringLiteral("TFrmItensfor"));
          s.rotuloExporta = QStringLiteral("Exporta p/ excel");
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
    datas->addWidget(new QLabel(QStringLiteral("Período"), a));
    datas->addWidget(data1);
    datas->addWidget(new QLabel(QStringLiteral("a"), a));
    datas->addWidget(data2);
    datas->addWidget(todos);
    datas->addStretch(1);
    g->addLayout(datas, 0, 0, 1, 2);

    QStringList nomes;
    const bool ok = ItensFornecedor::nomesFornecedores(db, &nomes);
    fornecedor = new QComboBox(a);
    fornecedor->setObjectName(QStringLiteral("ComboBox1"));
    fornecedor->setEditable(true);
    preencheLista(fornecedor, QStringLiteral("Todos os fornecedores"), nomes, ok);
    g->addWidget(new QLabel(QStringLiteral("Selecione o Fornecedor"), a), 1, 0);
    g->addWidget(fornecedor, 1, 1);

    tipo = new GrupoOpcoes(QStringLiteral("Tipo de item"),
                           {rotuloFerramentas(), QStringLiteral("EPI´s"), QStringLiteral("Itens diversos"),
                            QStringLiteral("Tudo")},
                           QStringLiteral("RadioGroup1"), a, true);
    tipo->escolhe(3);
    g->addWidget(tipo, 2, 0, 1, 2);
    ordem = new GrupoOpcoes(QStringLiteral("Ordenar itens  por..."),
                            {QStringLiteral("Código item"), QStringLiteral("Nome do item")},
                            QStringLiteral("RadioGroup2"), a, true);
    g->addWidget(ordem, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);

    connect(todos, &QCheckBox::toggled, this, [this](bool on) {
        data1->setEnabled(!on);
        data2->setEnabled(!on);
    });
}

bool SupplierItemsWindow::leFiltros()
{
    FiltroItensFornecedor f;
    f.tipo = FiltroItensFornecedor::Tipo(tipo->escolhido());
    if (!ehTodos(fornecedor->currentText()))
        f.fornecedor = ItensFornecedor::codigoFornecedor(db(), fornecedor->currentText());
    f.todoPeriodo = todos->isChecked();
    if (!f.todoPeriodo && (!leData(data1, &f.de) || !leData(data2, &f.ate)))
        return false;
    f.porNome = ordem->escolhido() == 1;
    m_filtro = f;
    m_periodo = f.todoPeriodo ? QStringLiteral("Período: Todos")
                              : QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ") + data2->texto();
    return true;
}

bool SupplierItemsWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!ItensFornecedor::monta(build, m_filtro, &rows))
        return false;
    out->push_back({ItensFornecedor::chave(), ItensFornecedor::relatorio(rows, m_periodo)});
    return true;
}

bool SupplierItemsWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    if (!ItensFornecedor::monta(build, m_filtro, &out->linhas))
        return false;
    out->nome = QStringLiteral("TblFornecidos");
    out->campos = ItensFornecedor::camposExportacao();
    return true;
}

} // namespace tav::stockreports
