/*
 * Builds the filter page for the items employees hold and makes both outputs from it, the printed
 * report and the sheet. leFiltros gathers the controls into m_filtro, and montaRelatorios and
 * montaPlanilha query with that copy, so leFiltros has to succeed before either is of use. The
 * item kind in m_filtro also picks titles, headings and line layout.
 */
#include "reports/custody/employee/ItemsHeldWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <memory>

namespace tav::custody {

ItemsHeldWindow::ItemsHeldWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db,
                   desenhoPlanilha(QStringLiteral("TForm127"), QStringLiteral("Relação de Itens em Poder"), QString(), 127,
                                   reporting::FonteLogo::Empresa, reporting::EmpresaPlanilha::PrimeiraEmpresa),
                   parent)
{
    auto *g = new QGridLayout(areaFiltros());
    auto *tipos = grupoOpcoes(QStringLiteral("RadioGroup1"), QStringLiteral("Tipo de item"),
                              {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos"),
                               QStringLiteral("Todos os tipos de item")},
                              m_tipos, areaFiltros());
    g->addWidget(tipos, 0, 0, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Contrato/Obra"), areaFiltros()), 0, 1);
    m_contrato = listaEditavel(QStringLiteral("ComboBox1"), areaFiltros());
    g->addWidget(m_contrato, 0, 2, 1, 3);
    m_empregados = new ListaEmpregados(QStringLiteral("ComboBox2"), g, 1, ListaEmpregados::Lembra::AoSair, this);
    colocaPeriodo(QStringLiteral("Período envio"), g, 2, &m_periodo, &m_de, &m_ate);
    auto *sit = grupoOpcoes(QStringLiteral("RadioGroup2"), QStringLiteral("Filtro de acordo com a situação do empregado"),
                            {QStringLiteral("Todos os empregados"), QStringLiteral("Somente empregados ativos"),
                             QStringLiteral("Somente empregados demitidos")},
                            m_situacoes, areaFiltros());
    g->addWidget(sit, 3, 1, 1, 4);
    auto *info = new QLabel(QStringLiteral("Na relação com todos os itens será mostrado o valor do item"), areaFiltros());
    g->addWidget(info, 4, 0, 1, 5);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);

    // Both lists are built at every showing of the window.
    MiscDeliveries::contratos(db, &m_contratos);
    QStringList descricoes;
    for (const Contrato &c : m_contratos)
        descricoes << c.descricao;
    reporting::preencheLista(m_contrato, QStringLiteral("Todos os contratos/obras"), descricoes);
    m_empregados->carrega(db, EmployeeChoices::Texto::MatriculaNome);
}

bool ItemsHeldWindow::leFiltros()
{
    // Filled as a local and copied to m_filtro only at the end, so a refused entry leaves the last
    // accepted filter in place.
    HeldFilter f;
    leOpcao(m_situacoes, &f.situacao);
    // Serves only to receive the result of escolheContrato; its two contract fields are copied
    // across to the HeldFilter.
    MiscFilter c;
    MiscDeliveries::escolheContrato(m_contratos, m_contrato->currentText(), &c);
    f.porContrato = c.porContrato;
    f.contrato = c.contrato;
    // A typed text that is no entry lists nobody's items.
    if (!leComuns(&f))
        return false;
    m_filtro = f;
    return true;
}

bool ItemsHeldWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    reporting::Linhas rows;
    if (!ItemsHeld::le(build, m_filtro, &rows))
        return false;
    // Whether a period applies is taken from m_filtro, while the contract and date texts come
    // straight from the controls.
    const QStringList linhas{
        QStringLiteral("Contrato: ") + m_contrato->currentText(),
        m_filtro.porPeriodo ? QStringLiteral("Período: ") + m_de->texto() + QStringLiteral(" até ") + m_ate->texto()
                            : QStringLiteral("Período: Todos os períodos")};
    const HeldFilter::Tipo t = m_filtro.tipo;
    out->push_back({chave(ItemsHeld::nomeRelatorio(t), ItemsHeld::tituloRelatorio(t)),
                    ItemsHeld::relatorio(t, rows, linhas)});
    return true;
}

bool ItemsHeldWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    // Shared because the lambda below keeps using the rows after this method has returned; a plain
    // local would be gone by then.
    auto rows = std::make_shared<reporting::Linhas>();
    if (!ItemsHeld::le(build, m_filtro, rows.get()))
        return false;
    const HeldFilter::Tipo t = m_filtro.tipo;
    out->titulo = ItemsHeld::tituloPlanilha(t);
    out->filtros = {ItemsHeld::linhaTipo(t), QString()};
    out->cabecalhos = ItemsHeld::cabecalhos(t);
    out->datas = sheet::DateMode::Value;
    // Rows are blanked but never removed while writing, so this count stays equal to rows->size().
    out->total = rows->size();
    // Each sheet line is made as it is written and its row let go: the rows are held
    // once, never beside a second list of lines.
    out->proxima = [rows, t, r = 0](QVector<QVariant> &line) mutable {
        if (r >= rows->size())
            return false;
        line = ItemsHeld::linhaPlanilha(t, *rows, r);
        // Overwriting the row frees its values without moving the others, so r stays a valid
        // index. With three rows, the calls give rows 0, 1 and 2 and the fourth returns false. The
        // rows can be walked only once, since a written row is empty afterwards.
        rows->linhas[r++] = report::Values();
        return true;
    };
    return true;
}

} // namespace tav::custody
