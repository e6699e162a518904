#pragma once
// TForm128, "Consulta Testes e Aferições": calibrations, tests and irrecoverable
// write-offs in three lists refreshed as the filters are typed, each printed as it
// stands. The statements are in TestesAfericoes.
#include "reports/stock/core/TestsCalibrations.h"
#include "shell/reporting/ReportWindow.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tav::stockreports {

class LinhasModel;

class TestsCalibrationsWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit TestsCalibrationsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    reporting::CampoData *data1, *data2;
    QLineEdit *codigo, *patrimonio, *responsavel;
    QTabWidget *abas;
    QTableView *grades[3];
    LinhasModel *modelos[3];
    QPushButton *botoesImprime[3]; // "Imprimir Aferições", "Imprimir Testes", "Imprimir Irrecuperáveis"

    bool filtro();
    bool imprimeLista(TestesAfericoes::Lista lista);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    TestesAfericoes::Lista m_lista = TestesAfericoes::Afericoes;
};

} // namespace tav::stockreports
