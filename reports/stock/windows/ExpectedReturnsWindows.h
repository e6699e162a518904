#pragma once
// The two windows of items expected back in a period. TForm86, "Relação com previsão
// de data para devolução": EPIs, tools and misc items in ascending date order, one
// report with a section per list. TForm83, "Itens com data prevista para
// devolução": tools and EPIs newest first over a default period spanning their
// dates, one report per kind; no menu item opens it. The statements are in
// DevolucoesPrevistas.
#include "reports/stock/core/ExpectedReturns.h"
#include "shell/helpers/FirstShow.h"
#include "shell/reporting/ReportWindow.h"

class QRadioButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace tav::stockreports {

class LinhasModel;

// What both windows open with: the period's two dates over the tabs of lists.
class ExpectedReturnsBase : public reporting::ReportWindow {
    Q_OBJECT
public:
    reporting::CampoData *data1, *data2;
    QTabWidget *abas;

    virtual bool filtro() = 0;

protected:
    ExpectedReturnsBase(QSqlDatabase db, reporting::ReportWindowSpec janela, const QString &rotuloPeriodo,
                        QWidget *parent);
    // A grid in a tab over its model.
    QTableView *grade(LinhasModel *modelo, const QString &nome, int esticada);
    // True the first time the window is shown.
    bool primeiraVez() { return m_firstShow.once(); }

    QVBoxLayout *m_filtros; // the filter area's column, the tabs still to add
    QDate m_de, m_ate;

private:
    helpers::FirstShow m_firstShow;
};

class ExpectedReturnsWindow : public ExpectedReturnsBase {
    Q_OBJECT
public:
    explicit ExpectedReturnsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QTableView *grades[3]; // EPIs, tools, misc items
    LinhasModel *modelos[3];

    // Rebuilds the three lists; does nothing while either date is blank.
    bool filtro() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    bool datasDadas() const;
    bool leListas(reporting::ReportBuild &build);
};

class ExpectedReturnsByDateWindow : public ExpectedReturnsBase {
    Q_OBJECT
public:
    explicit ExpectedReturnsByDateWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QTableView *grades[2]; // tools, EPIs
    LinhasModel *modelos[2];
    QRadioButton *ferramentas, *epi;

    // Both grids from their first page; the rest as they scroll.
    bool filtro() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
};

} // namespace tav::stockreports
