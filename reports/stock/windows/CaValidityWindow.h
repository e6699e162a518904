#pragma once
// TForm88, "Consulta e relatório pela data de validade do CA": the EPI purchase lines
// whose CA validity falls in a period, for one EPI or all, in a grid refreshed as the
// filters change, printed as the grid holds them. No menu item opens it: it is
// reached by its name. The statement and layout are in ValidadeCa.
#include "reports/stock/core/EpiPurchases.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QPushButton;
class QTableView;

namespace tav::stockreports {

class LinhasModel;

class CaValidityWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit CaValidityWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoItem *codigo;
    reporting::CampoData *data1, *data2;
    QPushButton *limpaDatas;
    QCheckBox *todos;
    QTableView *grade;
    LinhasModel *modelo;

    bool filtro();
    // The picker: a chosen EPI goes into the code field and the list follows it.
    void pesquisa();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
};

} // namespace tav::stockreports
