/*
 * Collects a delivery period, an item kind and a contract, and turns them into a printed report or
 * a workbook. The item table is loaded into m_itens on the first show and reused by later runs.
 * leFiltros copies the form into m_filtro; montaRelatorios and montaPlanilha then each recompute
 * m_resultado from that filter and the item table, so leFiltros has to come before either of them.
 */
#include "reports/stock/windows/FinancialSummaryWindow.h"

#include "reports/stock/core/ItemLocation.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/JanelaAguarde.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace tav::stockreports {

using namespace reporting;

FinancialSummaryWindow::FinancialSummaryWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, quadro(QStringLiteral("TForm26"), QStringLiteral("Resumo Financeiro")), parent)
{
    QWidget *a = areaFiltros();
    auto *g = new QGridLayout(a);
    // A blank date reads as day zero: no delivered row, the pending ones still count.
    g->addLayout(
        linhaDatas(a, &data1, &data2,
                   {.rotulo = QStringLiteral("Período de entrega"), .entre = QStringLiteral("até"), .diaZero = true}),
        0, 0);
    tipo = new GrupoOpcoes(QStringLiteral("Tipo de item"),
                           {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")},
                           QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(tipo, 1, 0);
    auto *lc = new QHBoxLayout;
    lc->addWidget(new QLabel(QStringLiteral("Contrato/Obra"), a));
    contrato = new QComboBox(a);
    contrato->setObjectName(QStringLiteral("DBLookupComboBox1"));
    contrato->setMinimumWidth(200);
    contrato->setEnabled(false);
    todos = new QCheckBox(QStringLiteral("Todos"), a);
    todos->setObjectName(QStringLiteral("CheckBox1"));
    todos->setChecked(true);
    lc->addWidget(contrato);
    lc->addWidget(todos);
    lc->addStretch(1);
    g->addLayout(lc, 2, 0);
    nota = new QPlainTextEdit(a);
    nota->setObjectName(QStringLiteral("Memo1"));
    nota->setReadOnly(true);
    nota->setPlainText(QStringLiteral("Relação com todos os itens a \nserem enviados e entregues aos\nempregados.\n\n"
                                      "PROCESSO DEMORADO"));
    nota->setMaximumWidth(240);
    // The note spans rows 0 to 2 beside the three filter rows; the empty row 3 takes the spare
    // height so the filters stay at the top.
    g->addWidget(nota, 0, 1, 3, 1);
    g->setRowStretch(3, 1);

    QVector<LocalizacaoItens::Item> contratos;
    LocalizacaoItens::contratos(db, &contratos);
    for (const LocalizacaoItens::Item &c : contratos)
        contrato->addItem(c.codigo);
    connect(todos, &QCheckBox::toggled, this, [this](bool on) { contrato->setEnabled(!on); });
    resize(640, 300);
}

void FinancialSummaryWindow::showEvent(QShowEvent *e)
{
    ReportWindow::showEvent(e);
    // A window can be shown again after being hidden; without this guard the slow item load would
    // run each time.
    if (!m_firstShow.once())
        return;
    {
        // The inner block destroys the wait window before the focus goes to the first date.
        JanelaAguarde espera(QStringLiteral("Aguarde, montando tabela de itens..."), this);
        executaMontagem([this](ReportBuild &b) { return ResumoFinanceiro::itens(b, &m_itens); });
    }
    data1->setFocus();
}

const ItemKind &FinancialSummaryWindow::kind() const
{
    return tipoFerramentaPrimeiro(tipo->escolhido());
}

QString FinancialSummaryWindow::textoContrato() const
{
    return todos->isChecked() ? QStringLiteral("Todos os contratos") : contrato->currentText();
}

bool FinancialSummaryWindow::leFiltros()
{
    // Filled as a local and stored only at the end, so a date that cannot be read leaves the
    // previous m_filtro whole.
    ResumoFinanceiro::Filtro f;
    f.kind = &kind();
    if (!leData(data1, &f.de) || !leData(data2, &f.ate))
        return false;
    f.contratoSel = !todos->isChecked();
    f.contrato = contrato->currentText();
    m_filtro = f;
    return true;
}

bool FinancialSummaryWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    if (!ResumoFinanceiro::monta(build, m_filtro, m_itens, &m_resultado))
        return false;
    // The rows come from m_filtro but the captions are read from the form again, so the two agree
    // only while the form is unchanged since leFiltros.
    out->push_back({ResumoFinanceiro::chave(),
                    ResumoFinanceiro::relatorio(m_resultado,
                                                QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ")
                                                    + data2->texto(),
                                                QStringLiteral("Contrato: ") + textoContrato())});
    return true;
}

bool FinancialSummaryWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    if (!ResumoFinanceiro::monta(build, m_filtro, m_itens, &m_resultado))
        return false;
    ResumoFinanceiro::planilha(m_resultado, kind(), data1->texto(), data2->texto(), todos->isChecked(),
                               contrato->currentText(), out);
    return true;
}

} // namespace tav::stockreports
