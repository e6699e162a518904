/*
 * Gathers the choices for a report on items and contracts and produces it in print or as a
 * spreadsheet. leFiltros() checks the controls and stores two members: m_filtro, which drives the
 * query, and m_textos, the wording that goes with the output. montaRelatorios() and
 * montaPlanilha() both get their rows through monta(), which queries with m_filtro, so leFiltros()
 * must have succeeded before either.
 */
#include "reports/stock/windows/ContractMovementsWindow.h"

#include "platform/Prompt.h"
#include "reports/stock/core/Lists.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tav::stockreports {

using namespace reporting;

ContractMovementsWindow::ContractMovementsWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db,
                   quadro(QStringLiteral("TForm140"), QStringLiteral("Relação de entradas e saídas x Contratos"),
                          QStringLiteral("Exporta para Planilha")),
                   parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);

    g->addLayout(linhaDatas(a, &data1, &data2), 0, 0, 1, 3);

    auto box = [a](const QString &text, const QString &name, bool on) {
        auto *c = new QCheckBox(text, a);
        c->setObjectName(name);
        c->setChecked(on);
        return c;
    };
    ferramentas = box(QStringLiteral("Ferramentas"), QStringLiteral("CheckBox2"), true);
    epis = box(QStringLiteral("EPIs"), QStringLiteral("CheckBox3"), true);
    diversos = box(QStringLiteral("Itens diversos"), QStringLiteral("CheckBox4"), true);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(ferramentas);
    kinds->addWidget(epis);
    kinds->addWidget(diversos);
    kinds->addStretch(1);
    g->addLayout(kinds, 1, 0, 1, 3);

    tipoMaterial = listaTiposMaterial(
        db, g, a, 2,
        {QStringLiteral("Tipo de material"), QStringLiteral("ComboBox1"), QStringLiteral("Todos os tipos"), false, 2});
    QStringList valores;

    // The contract list starts with no contract shown, as a lookup list does.
    ContratosMovimento::contratos(db, &valores);
    contrato = new QComboBox(a);
    contrato->setObjectName(QStringLiteral("DBLookupComboBox1"));
    contrato->addItems(valores);
    contrato->setCurrentIndex(-1);
    contrato->setEnabled(false);
    todos = box(QStringLiteral("Todos"), QStringLiteral("CheckBox5"), true);
    g->addWidget(new QLabel(QStringLiteral("Contrato/Obra"), a), 3, 0);
    g->addWidget(todos, 3, 1);
    g->addWidget(contrato, 3, 2);

    somenteMovimento = box(QStringLiteral("Somente itens com movimentação"), QStringLiteral("CheckBox1"), true);
    g->addWidget(somenteMovimento, 4, 0, 1, 3);

    regra = new GrupoOpcoes(QStringLiteral("Para o preço do item utilizar"), ContratosMovimento::regras(),
                            QStringLiteral("RadioGroup1"), a);
    g->addWidget(regra, 5, 0, 1, 3);
    g->setColumnStretch(2, 1);

    connect(todos, &QCheckBox::toggled, contrato, [this](bool on) { contrato->setEnabled(!on); });
}

bool ContractMovementsWindow::leFiltros()
{
    if (data1->vazio() || data2->vazio()) {
        warn(QStringLiteral("Entre com o período!"));
        return false;
    }
    // Filled locally and copied to m_filtro near the end, so an unreadable date leaves the earlier
    // filter whole.
    FiltroContratos f;
    if (!leData(data1, &f.de) || !leData(data2, &f.ate))
        return false;
    // The filter keeps addresses, not copies, so the ItemKind objects must outlive m_filtro. With
    // no box ticked the list stays empty and is passed on as such.
    if (ferramentas->isChecked())
        f.kinds.push_back(&itemkind::tools());
    if (epis->isChecked())
        f.kinds.push_back(&itemkind::epis());
    if (diversos->isChecked())
        f.kinds.push_back(&itemkind::miscellaneous());
    f.tipoMaterial = valorFiltro(tipoMaterial->currentText());
    if (!todos->isChecked())
        f.contrato = contrato->currentText();
    f.somenteComMovimento = somenteMovimento->isChecked();
    // The chosen option is cast straight to RegraPreco, so the options listed by regras() must
    // stay in step with the enumerators; reordering one alone would apply a different rule from
    // the one shown.
    f.regra = RegraPreco(regra->escolhido());
    m_filtro = f;

    // The texts are taken together with the filter, so the output describes the query that ran
    // even if the controls change afterwards.
    TextosContratos t;
    t.de = data1->texto();
    t.ate = data2->texto();
    t.tipo = tipoMaterial->currentText();
    t.contrato = contrato->currentText();
    t.base = regra->texto();
    m_textos = t;
    return true;
}

// False covers two cases: the query failed, or it found nothing. In the second a notice is given
// and no empty report or spreadsheet is made.
bool ContractMovementsWindow::monta(ReportBuild &build, QVector<LinhaContratos> *rows)
{
    if (!ContratosMovimento::monta(build, m_filtro, rows))
        return false;
    if (rows->isEmpty()) {
        avisoAposMontagem(QStringLiteral("Nenhum item com movimentação no período"));
        return false;
    }
    return true;
}

bool ContractMovementsWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    QVector<LinhaContratos> rows;
    if (!monta(build, &rows))
        return false;
    out->push_back({ContratosMovimento::chave(), ContratosMovimento::relatorio(rows, m_textos)});
    return true;
}

// Queries afresh with the stored filter instead of reusing the rows of a printed report, since
// those are local to montaRelatorios().
bool ContractMovementsWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    QVector<LinhaContratos> rows;
    if (!monta(build, &rows))
        return false;
    ContratosMovimento::planilha(rows, m_textos, out);
    return true;
}

} // namespace tav::stockreports
