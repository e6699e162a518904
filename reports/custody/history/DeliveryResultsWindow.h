#pragma once
// TForm153, "Resultado de Entregas x Irrecuperáveis": per employee, how an item was
// delivered, returned and lost, in one of three modes, printed or exported. Each
// print or export computes the mode's table again; a computation stopped by a
// message still prints or exports what the table holds. The statements are in
// DeliveryResults.
#include "reports/custody/history/DeliveryResults.h"
#include "shell/reporting/ReportWindow.h"

class QRadioButton;

namespace tav::custody {

class DeliveryResultsWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit DeliveryResultsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QRadioButton *tipo(int i) const { return m_tipos[i]; } // EPI, Ferramenta, Itens diversos
    QRadioButton *modo(int i) const { return m_modos[i]; }
    reporting::CampoItem *item() const { return m_item; }
    reporting::CampoData *de() const { return m_de; }
    reporting::CampoData *ate() const { return m_ate; }
    const ItemResultado &itemValidado() const { return m_itemValidado; }
    const reporting::Linhas &tabela(DeliveryResults::Modo m) const { return m_tabelas[m]; }

protected:
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    const ItemKind &kind() const;
    DeliveryResults::Modo modoAtual() const;
    void escolheModo(int m);
    void validaItem();
    // The mode's computation into its table; a stop by a message leaves the table.
    bool calcula(reporting::ReportBuild &build);

    QRadioButton *m_tipos[3] = {};
    QRadioButton *m_modos[3] = {};
    reporting::CampoItem *m_item = nullptr;
    reporting::CampoData *m_de = nullptr, *m_ate = nullptr;
    ItemResultado m_itemValidado;
    reporting::Linhas m_tabelas[3];
};

} // namespace tav::custody
