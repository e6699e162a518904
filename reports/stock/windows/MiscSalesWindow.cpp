#include "reports/stock/windows/MiscSalesWindow.h"

#include "platform/Prompt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QToolButton>

namespace tav::stockreports {

using namespace reporting;

namespace {
const QString kTodosItens = QStringLiteral("00000000");
}

MiscSalesWindow::MiscSalesWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, [] {
          ReportWindowSpec s = ReportWindowSpec::padrao(QStringLiteral("TForm147"));
          s.faixa = QStringLiteral("Relação de Itens Diversos Vendidos");
          s.rotuloExporta = QStringLiteral("Exporta para Planilha");
          return s;
      }(), parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    data1 = new CampoData(CampoData::Mascara, a);
    data1->setObjectName(QStringLiteral("DateEdit1"));
    data2 = new CampoData(CampoData::Mascara, a);
    data2->setObjectName(QStringLiteral("DateEdit2"));
    g->addWidget(new QLabel(QStringLiteral("Período"), a), 0, 0);
    g->addWidget(data1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("a"), a), 0, 2);
    g->addWidget(data2, 0, 3);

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
    if (data1->vazio() || data2->vazio()) {
        warn(QStringLiteral("Informe o período para a consulta!"));
        return false;
    }
    if (!leData(data1, &m_de) || !leData(data2, &m_ate))
        return false;
    const QString c = codigo->edit()->text();
    m_codigo = c.left(8) == kTodosItens ? QString() : c;
    return true;
}

bool MiscSalesWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!VendasDiversos::monta(build, m_de, m_ate, m_codigo, &rows))
        return false;
    out->push_back({VendasDiversos::chave(),
                    VendasDiversos::relatorio(rows, QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ")
                                                        + data2->texto())});
    return true;
}

bool MiscSalesWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    if (!VendasDiversos::monta(build, m_de, m_ate, m_codigo, &out->linhas))
        return false;
    // The server gives a time of day as text: the sheet takes it as a time.
    if (const int hora = out->linhas.coluna(QStringLiteral("Hora")); hora >= 0) {
        for (report::Values &row : out->linhas.linhas) {
            if (hora < row.size() && row[hora].typeId() == QMetaType::QString)
                row[hora] = QTime::fromString(row[hora].toString(), Qt::ISODate);
        }
    }
    out->nome = QStringLiteral("qVendas");
    out->campos = VendasDiversos::camposExportacao();
    return true;
}

} // namespace tav::stockreports
