/*
 * Lays out the filters for returned items written off, reads them into members and turns the
 * statement's rows into a printed report or a spreadsheet. leFiltros has to run before either
 * output is built, because the builders take the kind, period, relation and order from m_filtro,
 * m_relacao and m_ordem, not from the option buttons. Both outputs go through monta, so they rest
 * on the same listing and, when a ranking is chosen, on the same accumulated lines. The wording of
 * titles and columns is left to Irrecoverables.
 */
#include "reports/custody/history/IrrecoverablesWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace tav::custody {

IrrecoverablesWindow::IrrecoverablesWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db,
                   desenhoPlanilha(QStringLiteral("TForm142"),
                                   QStringLiteral("Relação de itens devolvidos e irrecuperáveis no período"),
                                   QStringLiteral("Relação de itens Irrecuperáveis no período"), 142,
                                   reporting::FonteLogo::Sessao, reporting::EmpresaPlanilha::Principal),
                   parent)
{
    auto *g = new QGridLayout(areaFiltros());
    auto *tipos = grupoOpcoes(QStringLiteral("RadioGroup1"), QStringLiteral("Tipo de item"),
                              {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos"),
                               QStringLiteral("Todos os tipos")},
                              m_tipos, areaFiltros());
    g->addWidget(tipos, 0, 0, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Motivo"), areaFiltros()), 0, 1);
    m_motivo = listaEditavel(QStringLiteral("ComboBox1"), areaFiltros());
    g->addWidget(m_motivo, 0, 2, 1, 4);
    m_empregados = new ListaEmpregados(QStringLiteral("ComboBox2"), g, 1, ListaEmpregados::Lembra::AoSair, this);
    m_botaoEmpregado = new QPushButton(QStringLiteral("..."), areaFiltros());
    m_botaoEmpregado->setObjectName(QStringLiteral("BitBtn4"));
    m_botaoEmpregado->setToolTip(QStringLiteral("Empregados cadastrados"));
    g->addWidget(m_botaoEmpregado, 1, 5);
    colocaPeriodo(QStringLiteral("Período devolução"), g, 2, &m_periodo, &m_de, &m_ate);
    // Same order as Relacao: button 0 is the plain listing and button 3 the ranking by item. The
    // connection below relies on index 3, so moving a caption means changing the enum and that
    // index too.
    auto *rel = grupoOpcoes(QStringLiteral("RadioGroup2"), QStringLiteral("Tipo de relação"),
                            {QStringLiteral("Relação simples filtrados por itens"),
                             QStringLiteral("Relação com rank filtrados por empregado"),
                             QStringLiteral("Relação com rank filtrados por empregados e itens"),
                             QStringLiteral("Relação com rank filtrados por itens")},
                            m_relacoes, areaFiltros());
    g->addWidget(rel, 3, 0, 1, 2);
    // Same order as OrdemRank: registration number, employee name, total, value.
    auto *caso = grupoOpcoes(QStringLiteral("RadioGroup3"), QStringLiteral("Caso rank"),
                             {QStringLiteral("Ordem de matrícula"), QStringLiteral("Ordem de nome do empregado"),
                              QStringLiteral("Ordem de totais (descrescente)"),
                              QStringLiteral("Ordem por valores (descrescente)")},
                             m_ordens, areaFiltros());
    g->addWidget(caso, 3, 2, 1, 4);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);
    // Products are always ranked by total: no order to choose.
    connect(m_relacoes[3], &QRadioButton::toggled, caso, [caso](bool on) { caso->setEnabled(!on); });

    QStringList motivos;
    const bool ok = Irrecoverables::motivos(db, &motivos);
    reporting::preencheLista(m_motivo, QStringLiteral("Todos os motivos"), motivos, ok);
    m_empregados->carrega(db, EmployeeChoices::Texto::Nome);

    connect(m_botaoEmpregado, &QPushButton::clicked, this, &IrrecoverablesWindow::escolheEmpregado);
}

// The picker leaves its choice in the session's MatriculaAtual, so that is read only after it
// returns true; on cancel the list keeps the choice it had.
void IrrecoverablesWindow::escolheEmpregado()
{
    if (pickers::chooseRegisteredEmployee(db(), this))
        m_empregados->escolhe(session().MatriculaAtual);
}

bool IrrecoverablesWindow::leFiltros()
{
    IrrecoverableFilter f;
    leOpcao(m_relacoes, &m_relacao);
    leOpcao(m_ordens, &m_ordem);
    f.motivo = reporting::valorFiltro(m_motivo->currentText());
    // The entry chosen filters by its own number, whether it came from the list or the button.
    if (!leComuns(&f))
        return false;
    // The filter is built in a local and stored once leComuns has accepted the shared fields, so a
    // refused entry leaves the previous m_filtro whole.
    m_filtro = f;
    return true;
}

QStringList IrrecoverablesWindow::linhasCabecalho() const
{
    // Whether a period is shown follows the filter that was read, while its two dates and the
    // reason are the texts on screen.
    return {QStringLiteral("Motivo: ") + m_motivo->currentText(),
            m_filtro.porPeriodo ? QStringLiteral("Período: ") + m_de->texto() + QStringLiteral(" a ") + m_ate->texto()
                                : QStringLiteral("Período: todos ")};
}

bool IrrecoverablesWindow::monta(reporting::ReportBuild &build, reporting::Linhas *rows, QVector<RankLine> *rank)
{
    if (!Irrecoverables::le(build, m_filtro, rows))
        return false;
    // A ranking is accumulated from the rows just read, so the listing comes first in every case.
    // For Simples the test stops before rank is called and the ranking vector stays empty; the
    // callers then use the rows alone.
    return m_relacao == Relacao::Simples || Irrecoverables::rank(build, m_filtro, m_relacao, m_ordem, *rows, rank);
}

bool IrrecoverablesWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    QVector<RankLine> rank;
    if (!monta(build, &rows, &rank))
        return false;
    const reporting::ReportKey k = chave(Irrecoverables::nomeRelatorio(m_relacao), Irrecoverables::tituloRelatorio(m_relacao));
    out->push_back({k, m_relacao == Relacao::Simples ? Irrecoverables::relatorio(rows, linhasCabecalho())
                                                     : Irrecoverables::relatorioRank(m_relacao, rank, linhasCabecalho())});
    return true;
}

bool IrrecoverablesWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    reporting::Linhas rows;
    QVector<RankLine> rank;
    if (!monta(build, &rows, &rank))
        return false;
    out->titulo = Irrecoverables::tituloPlanilha(m_relacao);
    out->filtros = {Irrecoverables::linhaTipo(m_relacao, m_filtro.tipo)};
    out->cabecalhos = Irrecoverables::cabecalhos(m_relacao);
    out->datas = sheet::DateMode::Value;
    // The plain listing exports one line per row read, a ranking one line per accumulated key;
    // both must give their cells in the order of cabecalhos for the same relation.
    if (m_relacao == Relacao::Simples) {
        out->linhas.reserve(rows.size());
        for (int r = 0; r < rows.size(); ++r)
            out->linhas << Irrecoverables::linhaPlanilha(rows, r);
    } else {
        for (const RankLine &l : rank)
            out->linhas << Irrecoverables::linhaPlanilha(m_relacao, l);
    }
    return true;
}

} // namespace tav::custody
