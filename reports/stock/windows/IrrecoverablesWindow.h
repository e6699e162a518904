#pragma once
// TForm82, "Relação de itens irrecuperáveis": the irrecoverable write-offs of a period
// in three lists, one per kind, and the report or workbook of one kind. The
// statements are in Irrecuperaveis.
#include "reports/stock/core/Irrecoverables.h"
#include "shell/reporting/ReportWindow.h"

class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tav::stockreports {

class LinhasModel;

class IrrecoverablesWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit IrrecoverablesWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    QLineEdit *codigo;
    QToolButton *limpa;
    QTabWidget *abas;
    QTableView *grades[3];        // tools, EPIs, misc items
    QRadioButton *escolha[3];     // "Ferramentas", "EPI", "Itens diversos"
    LinhasModel *modelos[3];

    bool filtro(); // refreshes the three lists

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    bool leListas(reporting::ReportBuild &build);
    int escolhido() const;
    QDate m_de, m_ate;
};

} // namespace tav::stockreports
