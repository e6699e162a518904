/*
 * Shows items with an expected return date in tabbed grids and prints them, in two windows built
 * on a common base that supplies the date fields, the tab control and the grid setup. In both,
 * filtro reads the dates and refills the grids, and runs on opening and whenever a date field is
 * left. The first window loads its three lists whole and prints what the grids hold. The second
 * fills its two grids by pages and queries again for the print, for the one kind its radio buttons
 * select.
 */
#include "reports/stock/windows/ExpectedReturnsWindows.h"

#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/FieldExit.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

namespace tav::stockreports {

using namespace reporting;

namespace {

using report::Format;

// The columns of a list over a period, the item's caption and those after the
// quantity given.
QVector<ColunaGrade> colunasPeriodo(const QString &item, const QVector<ColunaGrade> &depois)
{
    // The order matters: the item name is at index 6, counting from zero, and
    // ExpectedReturnsWindow passes that number as the column to stretch. A column inserted before
    // it shifts the index.
    QVector<ColunaGrade> c = {{QStringLiteral("DtDevolver"), QStringLiteral("Dt Devol"), Format::Date},
                              {QStringLiteral("Matricula"), QStringLiteral("Matr")},
                              {QStringLiteral("NomeEmpregado"), QStringLiteral("Nome")},
                              {QStringLiteral("Data"), QStringLiteral("Data"), Format::Date},
                              {QStringLiteral("Hora"), QStringLiteral("Hora"), Format::Time},
                              {QStringLiteral("Codigo"), QStringLiteral("Código")},
                              {QStringLiteral("NomeItem"), item},
                              {QStringLiteral("Quantidade"), QStringLiteral("Qtd"), Format::Thousands3}};
    // Appends the extra columns after the eight common ones, so the miscellaneous list, with two
    // extras, has ten.
    return c << depois;
}

ColunaGrade coluna(const char *campo, const char *titulo)
{
    return {QString::fromUtf8(campo), QString::fromUtf8(titulo)};
}

} // namespace

// ---- both --------------------------------------------------------------------------

ExpectedReturnsBase::ExpectedReturnsBase(QSqlDatabase db, ReportWindowSpec janela, const QString &rotuloPeriodo,
                                         QWidget *parent)
    : ReportWindow(std::move(db), std::move(janela), parent)
{
    QWidget *a = areaFiltros();
    m_filtros = new QVBoxLayout(a);
    m_filtros->addLayout(linhaDatas(a, &data1, &data2, {.rotulo = rotuloPeriodo}));

    // Created here but not yet placed: each window adds it to m_filtros itself, which lets the
    // second one put its radio buttons below the tabs.
    abas = new QTabWidget(a);
    abas->setObjectName(QStringLiteral("PageControl1"));
}

QTableView *ExpectedReturnsBase::grade(LinhasModel *modelo, const QString &nome, int esticada)
{
    auto *g = new QTableView(abas);
    g->setObjectName(nome);
    // A view does not take ownership of its model; the models are created with the window as
    // parent and are destroyed with it.
    g->setModel(modelo);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid::apply(g, {.stretchColumn = esticada});
    return g;
}

// ---- TForm86 -----------------------------------------------------------------------

ExpectedReturnsWindow::ExpectedReturnsWindow(QSqlDatabase db, QWidget *parent)
    : ExpectedReturnsBase(db, [] {
          ReportWindowSpec s = ReportWindowSpec::padrao(QStringLiteral("TForm86"));
          s.faixa = QStringLiteral("Relação de Itens com previsão de data para devolução");
          return s;
      }(), QStringLiteral("Período da consulta"), parent)
{
    const QVector<ColunaGrade> epi = colunasPeriodo(
        QStringLiteral("EPI"), {coluna("Unidade", "Un"), coluna("Setor", "Setor"), coluna("Supervisor", "Supervisor"),
                                coluna("NumeroResp", "Nº Resp"), coluna("VidaUtil", "VidaUtil"), coluna("CA", "CA"),
                                coluna("Patrimonio", "Patrimônio")});
    const QVector<ColunaGrade> ferr = colunasPeriodo(
        QStringLiteral("Ferramenta"), {coluna("Unidade", "Un"), coluna("Supervisor", "Supervisor"), coluna("Setor", "Setor"),
                                       coluna("NumeroResp", "Nº Resp"), coluna("VidaUtil", "VidaUtil"),
                                       coluna("Patrimonio", "Patrimônio")});
    const QVector<ColunaGrade> div =
        colunasPeriodo(QStringLiteral("Item"), {coluna("NumeroTermo", "Nº Resp"), coluna("Patrimonio", "Patrimônio")});
    // This order, EPI, tools, miscellaneous, is relied on elsewhere: leListas fills the models by
    // the same index, and the print passes them in the same sequence.
    const QVector<ColunaGrade> *colunas[3] = {&epi, &ferr, &div};
    const QString nomes[3] = {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")};
    for (int i = 0; i < 3; ++i) {
        modelos[i] = new LinhasModel(*colunas[i], this);
        grades[i] = grade(modelos[i], QStringLiteral("DBGrid%1").arg(i + 1), 6);
        abas->addTab(grades[i], nomes[i]);
    }
    m_filtros->addWidget(abas, 1);
    resize(980, 560);

    CampoData::copiaAoEntrar(data1, data2);
    helpers::onFieldExit(data1, [this] { filtro(); });
    helpers::onFieldExit(data2, [this] { filtro(); });
}

// The dates are set before filtro is called, because it returns at once while either is blank.
// Later showings keep the user's dates and lists.
void ExpectedReturnsWindow::showEvent(QShowEvent *e)
{
    ReportWindow::showEvent(e);
    if (!primeiraVez())
        return;
    data1->setData(today());
    data2->setData(today());
    filtro();
}

bool ExpectedReturnsWindow::datasDadas() const
{
    return !data1->vazio() && !data2->vazio();
}

// True does not mean that new dates were read: with a blank field m_de and m_ate keep their
// earlier values. Code about to query therefore checks datasDadas itself.
bool ExpectedReturnsWindow::leFiltros()
{
    // A blank date leaves the lists as they stand (and the print prints them).
    if (!datasDadas())
        return true;
    return leData(data1, &m_de) && leData(data2, &m_ate);
}

// All three lists are read into local rows before any model is touched. If the third query fails,
// the grids still show the previous lists together instead of a mix of two periods.
bool ExpectedReturnsWindow::leListas(ReportBuild &build)
{
    const ItemKind *kinds[3] = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
    Linhas l[3];
    for (int i = 0; i < 3; ++i)
        if (!DevolucoesPrevistas::lista(build, *kinds[i], m_de, m_ate, DevolucoesPrevistas::Crescente, &l[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        modelos[i]->setLinhas(std::move(l[i]));
    return true;
}

bool ExpectedReturnsWindow::filtro()
{
    // Checked here first because leFiltros accepts a blank date, and the query would then run with
    // the dates of an earlier reading.
    if (!datasDadas())
        return false;
    if (!leFiltros())
        return false;
    return executaMontagem([this](ReportBuild &b) { return leListas(b); });
}

bool ExpectedReturnsWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    // With both dates given, the grids are refreshed first and the report is then made from the
    // models, so paper and screen show the same rows. A failed read ends the print.
    if (datasDadas() && !leListas(build))
        return false;
    out->push_back({DevolucoesPrevistas::chavePeriodo(),
                    DevolucoesPrevistas::relatorioPeriodo(modelos[0]->linhas(), modelos[1]->linhas(),
                                                          modelos[2]->linhas(), data1->texto(), data2->texto())});
    return true;
}

// ---- TForm83 -----------------------------------------------------------------------

ExpectedReturnsByDateWindow::ExpectedReturnsByDateWindow(QSqlDatabase db, QWidget *parent)
    : ExpectedReturnsBase(db, [] {
          ReportWindowSpec s = ReportWindowSpec::padrao(QStringLiteral("TForm83"));
          s.rotuloImprime = QStringLiteral("Imprime");
          // The print sizes the logo from the company row itself.
          s.fonteLogo = FonteLogo::Empresa;
          return s;
      }(), QStringLiteral("Período"), parent)
{
    QWidget *a = areaFiltros();
    auto colunas = [](const QString &patrimonio) {
        return QVector<ColunaGrade>{{QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
                                    {QStringLiteral("Data"), QStringLiteral("Data"), Format::Date},
                                    {QStringLiteral("DtDevolver"), QStringLiteral("Dt Devolver"), Format::Date},
                                    {QStringLiteral("Codigo"), QStringLiteral("Código")},
                                    {QStringLiteral("Patrimonio"), patrimonio},
                                    {QStringLiteral("NomeItem"), QStringLiteral("Nome")},
                                    {QStringLiteral("Quantidade"), QStringLiteral("Qtdade"), Format::Thousands3},
                                    {QStringLiteral("Unidade"), QStringLiteral("Un")},
                                    {QStringLiteral("NumeroResp"), QStringLiteral("Nº Resp")}};
    };
    // Tools come first here and EPI second, the reverse of the other window. The tab names below
    // and the kinds in filtro follow the same order.
    modelos[0] = new LinhasModel(colunas(QStringLiteral("Patrimônio")), this);
    modelos[1] = new LinhasModel(colunas(QStringLiteral("Patrimonio")), this);
    const QString nomes[2] = {QStringLiteral("Ferramentas"), QStringLiteral("EPIs")};
    for (int i = 0; i < 2; ++i) {
        // Index 5 is NomeItem in this window's column list, the column that takes the spare width.
        grades[i] = grade(modelos[i], QStringLiteral("DBGrid%1").arg(i + 1), 5);
        abas->addTab(grades[i], nomes[i]);
    }
    m_filtros->addWidget(abas, 1);

    auto *box = new QGroupBox(a);
    auto *bl = new QHBoxLayout(box);
    auto *grupo = new QButtonGroup(this);
    ferramentas = new QRadioButton(QStringLiteral("Ferramentas"), box);
    ferramentas->setObjectName(QStringLiteral("RadioButton1"));
    epi = new QRadioButton(QStringLiteral("EPI"), box);
    epi->setObjectName(QStringLiteral("RadioButton2"));
    grupo->addButton(ferramentas);
    grupo->addButton(epi);
    // The radio buttons decide only what is printed; neither the grids nor the open tab depend on
    // them, and changing tabs does not change the choice.
    epi->setChecked(true);
    bl->addWidget(ferramentas);
    bl->addWidget(epi);
    bl->addStretch(1);
    m_filtros->addWidget(box);
    resize(900, 560);

    helpers::onFieldExit(data1, [this] { filtro(); });
    helpers::onFieldExit(data2, [this] { filtro(); });
}

void ExpectedReturnsByDateWindow::showEvent(QShowEvent *e)
{
    ReportWindow::showEvent(e);
    if (!primeiraVez())
        return;
    QDate de, ate;
    // The opening period comes from the database instead of today's date. If it cannot be read,
    // the fields and grids stay as they are, and the focus still goes to the first date.
    if (executaMontagem([&](ReportBuild &b) { return DevolucoesPrevistas::periodoPadrao(b, &de, &ate); })) {
        data1->setData(de);
        data2->setData(ate);
        filtro();
    }
    data1->setFocus();
}

// Unlike the other window, this one has no exception for blank fields: both dates go through
// leData, and a false from either stops the caller.
bool ExpectedReturnsByDateWindow::leFiltros()
{
    return leData(data1, &m_de) && leData(data2, &m_ate);
}

bool ExpectedReturnsByDateWindow::filtro()
{
    if (!leFiltros())
        return false;
    // The default period spans every expected date: the grids read a page at a time,
    // the print reads the whole list itself.
    const ItemKind *kinds[2] = {&itemkind::tools(), &itemkind::epis()};
    bool ok = true;
    // The loop stops at the first list that fails, so a failure on the tools leaves the EPI grid
    // with its previous content.
    for (int i = 0; i < 2 && ok; ++i) {
        const ItemKind *kind = kinds[i];
        // Local copies, captured by value, because the model can ask for further pages after this
        // method has returned. If the callback read m_de and m_ate through this, pages of one list
        // could come from different periods once the dates changed.
        const QDate de = m_de, ate = m_ate;
        ok = modelos[i]->setPaginas([this, kind, de, ate](int offset, int limite, Linhas *out) {
            return executaMontagem([&](ReportBuild &b) {
                // The callback receives the offset first, but lista takes the limit first. A
                // request for offset 200 and limit 100 must arrive here as 100, 200.
                return DevolucoesPrevistas::lista(b, *kind, de, ate, DevolucoesPrevistas::Decrescente, out, limite,
                                                  offset);
            });
        });
    }
    return ok;
}

bool ExpectedReturnsByDateWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    const bool ferr = ferramentas->isChecked();
    const ItemKind &kind = ferr ? itemkind::tools() : itemkind::epis();
    Linhas l;
    // Called without limit and offset, so it does not depend on how many pages the grid has loaded
    // so far.
    if (!DevolucoesPrevistas::lista(build, kind, m_de, m_ate, DevolucoesPrevistas::Decrescente, &l))
        return false;
    out->push_back({DevolucoesPrevistas::chavePorData(kind),
                    DevolucoesPrevistas::relatorioPorData(l, kind, data1->texto(), data2->texto())});
    return true;
}

} // namespace tav::stockreports
