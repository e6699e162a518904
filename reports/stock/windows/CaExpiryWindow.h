#pragma once
// TForm110, "Relatório por vencimento de CA": the EPIs held by employees and those
// in stock whose CA validity ends in a period, on two tabs, printed together. The
// statements and layout are in VencimentoCa.
#include "reports/stock/core/CaExpiry.h"
#include "shell/reporting/ReportWindow.h"

class QTabWidget;
class QTableView;

namespace tav::stockreports {

class LinhasModel;

class CaExpiryWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit CaExpiryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    QTabWidget *abas;
    QTableView *enviados, *estoque;
    LinhasModel *modeloEnviados, *modeloEstoque;

    // Refreshes both lists.
    bool filtro();

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    bool periodo(bool *em, QDate *de, QDate *ate);
};

} // namespace tav::stockreports
