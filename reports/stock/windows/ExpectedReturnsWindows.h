#pragma once
// The two windows of items expected back in a period. TForm86, "Relação com previsão
// de data para devolução": EPIs, tools and misc items in ascending date order, one
// report with a section per list. TForm83, "Itens com data prevista para
// devolução": tools and EPIs newest first over a default period spanning their
// dates, one report per kind; no menu item opens it. The statements are in
// DevolucoesPrevistas.
#include "reports/stock/core/ExpectedReturns.h"
#include "shell/reporting/ReportWindow.h"

class QRadioButton;
class QTabWidget;
class QTableView;

namespace tav::stockreports {

class LinhasModel;

class ExpectedReturnsWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit ExpectedReturnsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    QTabWidget *abas;
    QTableView *grades[3]; // EPIs, tools, misc items
    LinhasModel *modelos[3];

    // Rebuilds the three lists; does nothing while either date is blank.
    bool filtro();

protected:
    void showEvent(QShowEvent *e) override;
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    bool datasDadas() const;
    bool leListas(reporting::ReportBuild &build);
    QDate m_de, m_ate;
    bool m_mostrada = false;
};

class ExpectedReturnsByDateWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit ExpectedReturnsByDateWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    QTabWidget *abas;
    QTableView *grades[2]; // tools, EPIs
    LinhasModel *modelos[2];
    QRadioButton *ferramentas, *epi;

    // Both grids from their first page; the rest as they scroll.
    bool filtro();

protected:
    void showEvent(QShowEvent *e) override;
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    QDate m_de, m_ate;
    bool m_mostrada = false;
};

} // namespace tav::stockreports
