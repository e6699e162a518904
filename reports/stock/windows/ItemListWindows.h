#pragma once
// TForm170, "Relatório de Entradas Extras", and TForm172, "Relação de vida útil dos
// itens": two item lists of one kind. The statements are in EntradasExtras and VidaUtil.
#include "reports/stock/core/ExtraEntries.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;

namespace tav::stockreports {

class GrupoOpcoes;

class ExtraEntriesWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit ExtraEntriesWindow(QSqlDatabase db, QWidget *parent = nullptr);

    GrupoOpcoes *tipo;
    reporting::CampoData *data1, *data2;

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    bool monta(reporting::ReportBuild &build, reporting::Linhas *out);
    const ItemKind *m_kind = nullptr;
    bool m_vazio = false; // no period: the empty list
    QDate m_de, m_ate;
};

class UsefulLifeWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit UsefulLifeWindow(QSqlDatabase db, QWidget *parent = nullptr);

    GrupoOpcoes *tipo;
    QComboBox *tipoMaterial;
    QCheckBox *maiorQueZero;

protected:
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    bool monta(reporting::ReportBuild &build, reporting::Linhas *out);
};

} // namespace tav::stockreports
