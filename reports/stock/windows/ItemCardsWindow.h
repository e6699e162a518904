#pragma once
// TForm144, "Ficha do Item (ferramenta, epi e itens diversos)": the registry card of
// one item or of every item of a kind. The statement and layout are in FichaItem.
#include "reports/stock/core/ItemCards.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class GrupoOpcoes;

class ItemCardsWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit ItemCardsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    GrupoOpcoes *tipo, *selecao;
    reporting::CampoItem *codigo;

    // "Imprimir": the cards without the company's name and logo.
    bool imprimeFichas();
    // The search button: the padded code (or "00000000") into the field and
    // CodigoItemAtual, the picker, then the code looked up again.
    void pesquisa();

protected:
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;

private:
    const ItemKind &kind() const;
    void limpa();
};

} // namespace tav::stockreports
