#include "reports/stock/windows/EpiPurchasesWindow.h"

#include "reports/stock/core/Lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

EpiPurchasesWindow::EpiPurchasesWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, [] {
          ReportWindowSpec s = ReportWindowSpec::padrao(QStringLiteral("TForm138"));
          s.rotuloImprime = QStringLiteral("Imprime");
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
    todas = new QCheckBox(QStringLiteral("Todas"), a);
    todas->setObjectName(QStringLiteral("CheckBox1"));
    todas->setChecked(true);
    data1->setEnabled(false);
    data2->setEnabled(false);
    auto *datas = new QHBoxLayout;
    datas->addWidget(new QLabel(QStringLiteral("Compras de"), a));
    datas->addWidget(data1);
    datas->addWidget(new QLabel(QStringLiteral("a"), a));
    datas->addWidget(data2);
    datas->addWidget(todas);
    datas->addStretch(1);
    g->addLayout(datas, 0, 0, 1, 2);

    QStringList valores;
    locais(db, &valores); // a list that fails keeps only its "all" entry
    local = new QComboBox(a);
    local->setObjectName(QStringLiteral("ComboBox1"));
    preencheLista(local, QStringLiteral("Todas as localizações"), valores);
    g->addWidget(new QLabel(QStringLiteral("Localização do item"), a), 1, 0);
    g->addWidget(local, 1, 1);
    somenteComCa = new QCheckBox(QStringLiteral("Somente EPI com campo de CA não vazio"), a);
    somenteComCa->setObjectName(QStringLiteral("CheckBox2"));
    g->addWidget(somenteComCa, 2, 0, 1, 2);
    g->setColumnStretch(1, 1);

    connect(todas, &QCheckBox::toggled, this, [this](bool on) {
        data1->setEnabled(!on);
        data2->setEnabled(!on);
    });
}

bool EpiPurchasesWindow::leFiltros()
{
    FiltroEpisAdquiridos f;
    f.localizacao = valorFiltro(local->currentText(), Todos::Feminino);
    f.somenteComCa = somenteComCa->isChecked();
    f.todoPeriodo = todas->isChecked();
    if (!f.todoPeriodo && (!leData(data1, &f.de) || !leData(data2, &f.ate)))
        return false;
    m_filtro = f;
    return true;
}

bool EpiPurchasesWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!EpisAdquiridos::monta(build, m_filtro, &rows))
        return false;
    const QString periodo = m_filtro.todoPeriodo ? QStringLiteral("Período: Todos")
                                                 : QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ")
                                                       + data2->texto();
    out->push_back({EpisAdquiridos::chave(),
                    EpisAdquiridos::relatorio(rows, periodo, QStringLiteral("Localização: ") + local->currentText())});
    return true;
}

bool EpiPurchasesWindow::montaDataset(ReportBuild &build, DatasetExport *out)
{
    if (!EpisAdquiridos::monta(build, m_filtro, &out->linhas))
        return false;
    out->nome = QStringLiteral("TblListagem"); // headed by the eight field names
    return true;
}

} // namespace tav::stockreports
