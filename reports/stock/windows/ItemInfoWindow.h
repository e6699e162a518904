#pragma once
// TForm107, "Informações sobre o item": one item's entries, exits and stock counter
// on screen (no report, no export). The figures come from InformacoesItem.
#include "reports/stock/core/ItemInfo.h"
#include "shell/helpers/FirstShow.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tav::stockreports {

class GrupoOpcoes;

class ItemInfoWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit ItemInfoWindow(QSqlDatabase db, QWidget *parent = nullptr);

    GrupoOpcoes *tipo;
    reporting::CampoItem *codigo;
    QCheckBox *periodo;
    reporting::CampoData *data1, *data2;
    QLabel *foto;
    QPushButton *novaConsulta;
    // Compradas, Entrada extra, Devolvidas, entries total, Entregues, Em manutenção,
    // Irrecuperáveis, A ser enviada, Venda, exits total, Em estoque.
    QLineEdit *campos[11];

    void nova();        // show and "Nova consulta"
    void calcula();     // the totals of the item looked up last
    void pesquisa();    // the search button
    const InfoItem &ultimo() const { return m_info; }

protected:
    void showEvent(QShowEvent *e) override;
    bool montaRelatorios(reporting::ReportBuild &, std::vector<Relatorio> *) override { return false; }

private:
    const ItemKind &kind() const;
    void zera();
    void mostra(const InfoItem &i);
    void achou(const reporting::ItemLookup &r);

    QString m_codigo; // the item looked up last
    InfoItem m_info;
    helpers::FirstShow m_firstShow;
};

} // namespace tav::stockreports
