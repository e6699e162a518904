#pragma once
// TForm94, "Relação de entradas e saídas": the movements of one item kind over a
// period, or the position they give on a date, per item, set against the present
// stock. The statements and layouts are in EntradasSaidas.
#include "reports/stock/core/StockMovements.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace tav::stockreports {

class GrupoOpcoes;

class EntradasSaidasWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit EntradasSaidasWindow(QSqlDatabase db, QWidget *parent = nullptr);

    GrupoOpcoes *modo, *tipoItem;
    reporting::CampoData *data1, *data2;
    QLabel *rotulo1, *rotulo2;
    QComboBox *local, *tipoMaterial;
    QCheckBox *somenteMovimento, *mostraValor, *mostraDiferenca, *somenteIncompativel;

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    bool monta(reporting::ReportBuild &build, QVector<LinhaEntradasSaidas> *rows);
    void mudaModo();

    FiltroEntradasSaidas m_filtro;
    TextosEntradasSaidas m_textos;
    bool m_porNome = false; // a print has ordered the result by name
};

} // namespace tav::stockreports
