/*
 * Collects the filters for consumed write-offs and hands them to ConsumablesReturned, for print or
 * for a spreadsheet. leFiltros turns the controls into m_filtro; montaRelatorios and montaPlanilha
 * each read the rows anew with it, so it has to be filled before either runs. Both return false
 * when their read fails, and then leave their output untouched.
 */
#include "reports/custody/history/ConsumablesReturnedWindow.h"

#include <QGridLayout>
#include <QGroupBox>

namespace tav::custody {

ConsumablesReturnedWindow::ConsumablesReturnedWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db,
                   desenhoPlanilha(QStringLiteral("TForm2"), QStringLiteral("Relação de devolução de itens consumíveis"),
                                   QStringLiteral("Relação de Devoluçoes de Itens Consumíveis"), 2,
                                   reporting::FonteLogo::Sessao, reporting::EmpresaPlanilha::Principal),
                   parent)
{
    auto *g = new QGridLayout(areaFiltros());
    // The captions stand in the order of ConsumedFilter::Tipo, EPI first; keep the two in step.
    auto *box = grupoOpcoes(QStringLiteral("RadioGroup1"), QStringLiteral("Tipo de item"),
                            {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")},
                            m_tipos, areaFiltros());
    g->addWidget(box, 0, 0, 2, 1);
    m_empregados = new ListaEmpregados(QStringLiteral("ComboBox1"), g, 0, ListaEmpregados::Lembra::AoSairOuClicar, this);
    colocaPeriodo(QStringLiteral("Período devolução"), g, 1, &m_periodo, &m_de, &m_ate);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);

    m_empregados->carrega(db, EmployeeChoices::Texto::MatriculaNome);
}

bool ConsumablesReturnedWindow::leFiltros()
{
    ConsumedFilter f;
    // A typed text that is no entry has no employee: nothing is listed.
    if (!leComuns(&f))
        return false;
    // Stored only once the filters were read, so a refusal leaves the previous m_filtro as it was.
    m_filtro = f;
    return true;
}

bool ConsumablesReturnedWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    if (!ConsumablesReturned::le(build, m_filtro, &rows))
        return false;
    // The stored title replaces the layout's once a row exists; a row made now keeps
    // the built-in one.
    out->push_back({chave(QStringLiteral("Relato"), QStringLiteral("DEVOLUÇÕES DE ITENS NÃO CONSUMÍVEIS"),
                          QStringLiteral("DEVOLUÇÕES DE ITENS CONSUMÍVEIS")),
                    ConsumablesReturned::relatorio(rows)});
    return true;
}

bool ConsumablesReturnedWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    reporting::Linhas rows;
    if (!ConsumablesReturned::le(build, m_filtro, &rows))
        return false;
    out->titulo = QStringLiteral("RELAÇÃO DEVOLUÇÃO DE ITENS CONSUMÍVEIS");
    out->filtros = {ConsumablesReturned::linhaTipo(m_filtro.tipo), QString()};
    out->cabecalhos = ConsumablesReturned::cabecalhos();
    // linhaPlanilha gives its dates as QDate values, not as text, and this mode goes with that.
    out->datas = sheet::DateMode::Value;
    out->linhas.reserve(rows.size());
    // One sheet line per write-off in the statement's order; unlike the printed report, no
    // employee groups or totals are added here.
    for (int r = 0; r < rows.size(); ++r)
        out->linhas << ConsumablesReturned::linhaPlanilha(rows, r);
    return true;
}

} // namespace tav::custody
