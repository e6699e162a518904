/*
 * Gathers the filters for useful lives ending within a period and hands them to LifeExpiry, which
 * reads the rows and shapes the report or the sheet. Choosing a kind reloads the item list through
 * verifica. leFiltros turns the widgets into m_filtro, and montaRelatorios and montaPlanilha work
 * from that copy, so it has to succeed before either runs. Only the period text is taken from the
 * date fields again at that point.
 */
#include "reports/custody/people/LifeExpiryWindow.h"

#include "reports/custody/people/PeopleFilter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace tav::custody {
LifeExpiryWindow::LifeExpiryWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, desenho(QStringLiteral("TForm50"), QStringLiteral("Vencimento de vida útil"), QString(), 50,
                              reporting::FonteLogo::Empresa, reporting::Exportacao::Planilha, QString(),
                              reporting::EmpresaPlanilha::PrimeiraEmpresa), parent)
{
    auto *g = new QGridLayout(areaFiltros());
    auto *box = grupoOpcoes(QString(), QStringLiteral("Tipo"),
                            {QStringLiteral("Ferramentas"), QStringLiteral("EPIs"), QStringLiteral("Itens diversos")},
                            m_tipos, areaFiltros(), 0, Qt::Horizontal);
    // The kind's button group is fetched as a child of the box, because the connection at the end
    // of the constructor needs it.
    auto *bg = box->findChild<QButtonGroup *>();
    g->addWidget(box, 0, 0, 1, 4);
    m_analitico = new QRadioButton(QStringLiteral("Analítico (por funcionário)"), areaFiltros());
    m_sintetico = new QRadioButton(QStringLiteral("Sintético (resumo)"), areaFiltros());
    m_analitico->setChecked(true);
    auto *opcao = new QButtonGroup(this);
    opcao->addButton(m_analitico);
    opcao->addButton(m_sintetico);
    g->addWidget(m_analitico, 1, 0, 1, 2);
    g->addWidget(m_sintetico, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Vencimentos para"), areaFiltros()), 2, 0);
    criaDatas(areaFiltros(), &m_de, &m_ate);
    g->addWidget(m_de, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("a"), areaFiltros()), 2, 2);
    g->addWidget(m_ate, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Setor"), areaFiltros()), 3, 0);
    m_setor = new QComboBox(areaFiltros());
    m_setor->setObjectName(QStringLiteral("ComboBox1"));
    g->addWidget(m_setor, 3, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Item"), areaFiltros()), 4, 0);
    m_item = new QComboBox(areaFiltros());
    m_item->setObjectName(QStringLiteral("ComboBox2"));
    g->addWidget(m_item, 4, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // The sectors, "Todos os setores" last and chosen.
    bool ok = true;
    const QStringList setores = listaPessoas(db, ListaPessoas::Setores, &ok);
    if (ok)
        m_setor->addItems(setores);
    m_setor->addItem(QStringLiteral("Todos os setores"));
    // With four sectors read the entry sits at index 4; after a failed read it is alone at index
    // 0, and the window still opens with a choice made.
    m_setor->setCurrentIndex(m_setor->count() - 1);
    // No click has happened yet, so the item list is filled here. idClicked answers to the user's
    // clicks and not to setChecked, so code that checks a kind itself must call verifica too.
    verifica();
    connect(bg, &QButtonGroup::idClicked, this, [this](int) { verifica(); });
}

void LifeExpiryWindow::verifica()
{
    int t = 0;
    for (int i = 0; i < 3; ++i)
        if (m_tipos[i]->isChecked())
            t = i;
    bool ok = true;
    const QStringList nomes = LifeExpiry::itens(db(), t, &ok);
    reporting::preencheLista(m_item, LifeExpiry::todosItens(t), nomes, ok);
}

bool LifeExpiryWindow::leFiltros()
{
    // Filled apart and stored only at the end: a date that leData refuses returns false with the
    // previous m_filtro untouched.
    ExpiryFilter f;
    for (int i = 0; i < 3; ++i)
        if (m_tipos[i]->isChecked())
            f.tipo = i;
    f.analitico = m_analitico->isChecked();
    f.setor = m_setor->currentText();
    f.item = m_item->currentText();
    // One blank date is enough to drop the period: neither field is read, so de and ate both stay
    // invalid even if the other date was typed.
    if (m_de->vazio() || m_ate->vazio()) {
        // Still made, without lines.
        avisoAposMontagem(QStringLiteral("Entre com o período para consulta!"));
    } else if (!leData(m_de, &f.de) || !leData(m_ate, &f.ate)) {
        return false;
    }
    m_filtro = f;
    return true;
}

bool LifeExpiryWindow::montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out)
{
    // The print honours the item chosen, as the sheet does.
    reporting::Linhas rows;
    if (!LifeExpiry::le(build, m_filtro, &rows))
        return false;
    const QString periodo = QStringLiteral("Período: ") + m_de->texto() + QStringLiteral(" a ") + m_ate->texto();
    out->push_back({chave(LifeExpiry::nomeRelatorio(m_filtro), LifeExpiry::tituloRelatorio(m_filtro)),
                    LifeExpiry::relatorio(m_filtro, rows, periodo)});
    return true;
}

bool LifeExpiryWindow::montaPlanilha(reporting::ReportBuild &build, reporting::PlanilhaExport *out)
{
    reporting::Linhas rows;
    if (!LifeExpiry::le(build, m_filtro, &rows))
        return false;
    out->produto = QStringLiteral("Almoxarifado");
    out->titulo = LifeExpiry::tituloPlanilha(m_filtro);
    out->filtros = LifeExpiry::filtrosPlanilha(m_filtro, m_de->texto(), m_ate->texto());
    // Captions and lines must come from the same filter, since the analytic and synthetic layouts
    // have different columns.
    out->cabecalhos = LifeExpiry::cabecalhos(m_filtro);
    out->datas = sheet::DateMode::Value;
    for (int r = 0; r < rows.size(); ++r)
        out->linhas << LifeExpiry::linhaPlanilha(m_filtro, rows, r);
    return true;
}

} // namespace tav::custody
