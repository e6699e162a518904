#pragma once
// TForm116, "Relação de itens diversos entregues": deliveries and returns of
// miscellaneous items by period, employee, item, contract and term; every change of
// a filter refreshes both lists. Read only; no print. The statements are in
// MiscDeliveries.
#include "reports/custody/core/MiscDeliveries.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace tav::reporting {
class CampoData;
}
namespace tav::deliveries {
class PagedQueryModel;
}

namespace tav::custody {

class MiscDeliveriesWindow : public QDialog {
    Q_OBJECT
public:
    explicit MiscDeliveriesWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~MiscDeliveriesWindow() override;

    void filtra();     // the refresh
    void limpa();      // "Limpa filtro"
    void saiCampo(QLineEdit *e); // leaving the number or the code field

    reporting::CampoData *de() const { return m_de; }
    reporting::CampoData *ate() const { return m_ate; }
    QCheckBox *todas() const { return m_todas; }
    QLineEdit *matricula() const { return m_matricula; }
    QLineEdit *codigo() const { return m_codigo; }
    QComboBox *contrato() const { return m_contrato; }
    QRadioButton *opcao(int i) const { return m_opcoes[i]; }
    deliveries::PagedQueryModel *entregas() const { return m_entregas; }
    deliveries::PagedQueryModel *devolucoes() const { return m_devolucoes; }
    const MiscFilter &filtro() const { return m_filtro; }
    int refreshes() const { return m_refreshes; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QTableView *grade(deliveries::PagedQueryModel *m, const QStringList &titulos);

    QSqlDatabase m_db;
    QVector<Contrato> m_contratos;
    MiscFilter m_filtro;
    int m_refreshes = 0;
    bool m_pronta = false;
    bool m_avisando = false; // a date's refusal on screen

    reporting::CampoData *m_de = nullptr, *m_ate = nullptr;
    QCheckBox *m_todas = nullptr;
    QLineEdit *m_matricula = nullptr, *m_codigo = nullptr;
    QComboBox *m_contrato = nullptr;
    QRadioButton *m_opcoes[3] = {};
    QTabWidget *m_tabs = nullptr;
    deliveries::PagedQueryModel *m_entregas = nullptr, *m_devolucoes = nullptr;
};

} // namespace tav::custody
