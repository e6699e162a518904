/*
 * Keeps two lists of printed terms, one per register, in step with a date and type filter, and
 * prints them as one report. Leaving a date field or clicking a type calls filtro, which reads the
 * fields into m_filtro and has leListas refill both models. Printing goes through leListas too, so
 * the report is built from freshly read rows and the grids change along with it.
 */
#include "reports/stock/windows/PrintedTermsWindow.h"

#include "data/view/GridLook.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/FieldExit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

namespace tav::stockreports {

using namespace reporting;

PrintedTermsWindow::PrintedTermsWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, quadro(QStringLiteral("TForm101"), QStringLiteral("Relação de termos impressos no período")),
                   parent)
{
    QWidget *a = areaFiltros();
    auto *l = new QVBoxLayout(a);
    // fecha is off so that the two option groups can join the row before the closing stretch is
    // added below.
    QHBoxLayout *linha =
        linhaDatas(a, &data1, &data2, {.tipo = CampoData::Zeros, .nome = QStringLiteral("XDateEdit"), .fecha = false});
    tipo = new GrupoOpcoes(QStringLiteral("Tipo"),
                           {QStringLiteral("Entrega e devolução"), QStringLiteral("Entrega somente"),
                            QStringLiteral("Devolução somente")},
                           QStringLiteral("RadioGroup2"), a);
    impressao = new GrupoOpcoes(QStringLiteral("Impressão de ..."),
                                {QStringLiteral("Termos EPIs e ferramentas"), QStringLiteral("Termos somente de EPIs"),
                                 QStringLiteral("Termos somente de ferramentas")},
                                QStringLiteral("RadioGroup1"), a);
    linha->addSpacing(12);
    linha->addWidget(tipo);
    linha->addWidget(impressao);
    linha->addStretch(1);
    l->addLayout(linha);

    abas = new QTabWidget(a);
    abas->setObjectName(QStringLiteral("PageControl1"));
    const QVector<ColunaGrade> colunas = {{QStringLiteral("Tipo"), QStringLiteral("Tipo")},
                                          {QStringLiteral("Numero"), QStringLiteral("Número"), report::Format::Integer},
                                          {QStringLiteral("Data"), QStringLiteral("Data"), report::Format::Date},
                                          {QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
                                          {QStringLiteral("Nome"), QStringLiteral("Nome")}};
    const QString nomes[2] = {QStringLiteral("EPIs"), QStringLiteral("Ferramentas")};
    // Index 0 is EPIs and 1 is tools throughout: models, grids, tab captions and leListas rely on
    // the same order.
    for (int i = 0; i < 2; ++i) {
        modelos[i] = new LinhasModel(colunas, this);
        grades[i] = new QTableView(abas);
        grades[i]->setObjectName(QStringLiteral("SMDBGrid%1").arg(i + 1));
        grades[i]->setModel(modelos[i]);
        grades[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grades[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Column 4, counted from zero, is Nome; a column added before it means changing this
        // number.
        grid::apply(grades[i], {.stretchColumn = 4});
        abas->addTab(grades[i], nomes[i]);
    }
    l->addWidget(abas, 1);
    resize(820, 540);

    helpers::onFieldExit(data1, [this] { filtro(); });
    helpers::onFieldExit(data2, [this] { filtro(); });
    // impressao has no such connection, because it picks the sections to print and does not change
    // the lists.
    connect(tipo, &GrupoOpcoes::clicado, this, [this] { filtro(); });

    // With the dates blank: every term with a date.
    filtro();
    data1->setFocus();
}

bool PrintedTermsWindow::leFiltros()
{
    TermosImpressos::Filtro f;
    // Both dates make a period; one alone is none.
    f.periodo = !data1->vazio() && !data2->vazio();
    // leData is tried only when both dates are filled in, so a single date is ignored without
    // being parsed.
    if (f.periodo && !(leData(data1, &f.de) && leData(data2, &f.ate)))
        return false;
    // Option 1 gives "R" (deliveries), 2 gives "D" (returns), and anything else an empty type,
    // which means both.
    f.tipo = tipo->escolhido() == 1 ? QStringLiteral("R") : tipo->escolhido() == 2 ? QStringLiteral("D") : QString();
    m_filtro = f;
    return true;
}

bool PrintedTermsWindow::leListas(ReportBuild &build)
{
    Linhas e, f;
    // Both registers are read into locals before either model is touched, so a false from one
    // leaves both grids as they were.
    if (!TermosImpressos::lista(build, TermosImpressos::Epis, m_filtro, &e)
        || !TermosImpressos::lista(build, TermosImpressos::Ferramentas, m_filtro, &f))
        return false;
    modelos[0]->setLinhas(std::move(e));
    modelos[1]->setLinhas(std::move(f));
    return true;
}

bool PrintedTermsWindow::filtro()
{
    if (!leFiltros())
        return false;
    // A register that cannot be read leaves its list empty, without a message.
    return executaMontagem([this](ReportBuild &b) { return leListas(b); }, Silencioso);
}

bool PrintedTermsWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    if (!leListas(build))
        return false;
    const int quais = impressao->escolhido();
    // A null pointer leaves a register out: with 1 the tools are null, with 2 the EPIs, and with 0
    // both lists go in. The addresses are those of the models' own rows, so leListas has to run
    // first.
    out->push_back({TermosImpressos::chave(),
                    TermosImpressos::relatorio(quais == 2 ? nullptr : &modelos[0]->linhas(),
                                               quais == 1 ? nullptr : &modelos[1]->linhas(), data1->texto(),
                                               data2->texto())});
    return true;
}

} // namespace tav::stockreports
