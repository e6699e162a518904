#pragma once
// TForm17, "Localização de ferramentas/epis/itens diversos": who holds each item of
// a kind, reserved or under a term, narrowed by item, sector, management, contract
// and period; printed or exported. The statements are in LocalizacaoItens.
#include "reports/stock/core/ItemLocation.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace tav::stockreports {

class GrupoOpcoes;

class ItemLocationWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit ItemLocationWindow(QSqlDatabase db, QWidget *parent = nullptr);

    GrupoOpcoes *tipo, *itens, *setor, *gerencia, *contrato;
    reporting::CampoItem *item;   // Edit2
    QComboBox *nomeItem, *listaSetor, *listaGerencia, *listaContrato;
    QLabel *todosItens, *todosSetores, *todasGerencias, *todosContratos;
    QCheckBox *periodo, *comValor;
    reporting::CampoData *data1, *data2;

    // The rows of the last print or export.
    const reporting::Linhas &resultado() const { return m_resultado; }

protected:
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out) override;

private:
    const ItemKind &kind() const;
    void carregaItens();
    void carregaLista(QComboBox *combo, bool gerencias);
    void carregaContratos();
    void mostraSeletores();

    LocalizacaoItens::Filtro m_filtro;
    reporting::Linhas m_resultado;
    int m_numero = 1;
};

} // namespace tav::stockreports
