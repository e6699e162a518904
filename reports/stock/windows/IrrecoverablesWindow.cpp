/*
 * Lists the write-offs of a period in three grids, one per kind, and prints or exports the kind
 * that is selected. A refresh goes from filtro through leFiltros, which stores the period in m_de
 * and m_ate, to leListas, which queries and fills the three models. Printing and exporting run
 * leListas again and then take the rows of the chosen model. One index, 0 to 2, ties together the
 * tabs, radio buttons, grids, models and the kind given by tipoFerramentaPrimeiro, so their order
 * must change together.
 */
#include "reports/stock/windows/IrrecoverablesWindow.h"

#include "data/view/GridLook.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/FieldExit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace tav::stockreports {

using namespace reporting;

IrrecoverablesWindow::IrrecoverablesWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(
        db,
        [] {
            // The base class is constructed before this body runs, so the specification is
            // adjusted in a lambda while it is still an argument.
            ReportWindowSpec s = quadro(QStringLiteral("TForm82"), {}, QStringLiteral("Exporta para Planilha"),
                                        QStringLiteral("Imprime"));
            // The print sizes the logo from the company row itself.
            s.fonteLogo = FonteLogo::Empresa;
            return s;
        }(),
        parent)
{
    QWidget *a = areaFiltros();
    auto *l = new QVBoxLayout(a);
    QHBoxLayout *linha = linhaDatas(a, &data1, &data2, {.fecha = false});
    codigo = new QLineEdit(a);
    codigo->setObjectName(QStringLiteral("Edit1"));
    limpa = new QToolButton(a);
    limpa->setObjectName(QStringLiteral("SpeedButton1"));
    limpa->setText(QStringLiteral("C"));
    // Without focus the button stays out of the tab order, and a click does not move the focus out
    // of a field and set off that field's exit refresh as well.
    limpa->setFocusPolicy(Qt::NoFocus);
    linha->addSpacing(16);
    linha->addWidget(new QLabel(QStringLiteral("Código (filtro)"), a));
    linha->addWidget(codigo);
    linha->addWidget(limpa);
    linha->addStretch(1);
    l->addLayout(linha);

    abas = new QTabWidget(a);
    abas->setObjectName(QStringLiteral("PageControl1"));
    const QVector<ColunaGrade> colunas = {
        {QStringLiteral("Data"), QStringLiteral("Data"), report::Format::Date},
        {QStringLiteral("Patrimonio"), QStringLiteral("Patrimônio")},
        {QStringLiteral("Codigo"), QStringLiteral("Código")},
        {QStringLiteral("Nome"), QStringLiteral("Nome")},
        {QStringLiteral("Quantidade"), QStringLiteral("Qtdade"), report::Format::Thousands3},
        {QStringLiteral("Defeito"), QStringLiteral("Defeito")},
        {QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
        {QStringLiteral("Unidade"), QStringLiteral("Unidade")}};
    const QString nomesAbas[3] = {QStringLiteral("Ferramentas"), QStringLiteral("EPIs"), QStringLiteral("Itens diversos")};
    for (int i = 0; i < 3; ++i) {
        modelos[i] = new LinhasModel(colunas, this);
        grades[i] = new QTableView(abas);
        grades[i]->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        grades[i]->setModel(modelos[i]);
        grades[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grades[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Columns count from zero, so 5 is "Defeito", the free text that gains most from the spare
        // width.
        grid::apply(grades[i], {.stretchColumn = 5});
        abas->addTab(grades[i], nomesAbas[i]);
    }
    l->addWidget(abas, 1);

    auto *box = new QGroupBox(a);
    auto *bl = new QHBoxLayout(box);
    auto *grupo = new QButtonGroup(this);
    const QString rotulos[3] = {QStringLiteral("Ferramentas"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")};
    for (int i = 0; i < 3; ++i) {
        escolha[i] = new QRadioButton(rotulos[i], box);
        escolha[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // The button's id is its tab's index, which lets idClicked feed setCurrentIndex directly.
        grupo->addButton(escolha[i], i);
        bl->addWidget(escolha[i]);
    }
    // Button 1 and tab 1 are both set before the signals are connected, so the window opens on
    // EPIs with the two already in step.
    escolha[1]->setChecked(true);
    bl->addStretch(1);
    l->addWidget(box);
    // The list in sight is the one printed: the tab and the choice follow each other.
    abas->setCurrentIndex(1);
    connect(grupo, &QButtonGroup::idClicked, abas, &QTabWidget::setCurrentIndex);
    // Checking a button from code does not emit idClicked, so this does not loop back to the tabs.
    // The range test covers the index -1 that a tab widget reports when it has no current page.
    connect(abas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < 3)
            escolha[i]->setChecked(true);
    });
    resize(900, 560);

    helpers::onFieldExit(data1, [this] { filtro(); });
    helpers::onFieldExit(data2, [this] { filtro(); });
    helpers::onFieldExit(codigo, [this] { filtro(); });
    connect(limpa, &QToolButton::clicked, this, [this] {
        codigo->clear();
        filtro();
    });

    // The default period: the earliest to the latest write-off over the three kinds.
    QDate de, ate;
    // The dates are filled and the lists loaded only if the query succeeds; otherwise the window
    // opens with its dates untouched and its grids empty.
    if (executaMontagem([&](ReportBuild &b) { return Irrecuperaveis::periodoPadrao(b, &de, &ate); })) {
        data1->setData(de);
        data2->setData(ate);
        filtro();
    }
    data1->setFocus();
}

int IrrecoverablesWindow::escolhido() const
{
    for (int i = 0; i < 3; ++i)
        if (escolha[i]->isChecked())
            return i;
    // Falls back to EPIs, the same kind the window opens with.
    return 1;
}

bool IrrecoverablesWindow::leFiltros()
{
    const QString recusa; // the standard invalid-date message
    // The second date is not read if the first is refused. If only the second fails, m_de may
    // already be new, so callers must stop on false.
    return leData(data1, &m_de, recusa) && leData(data2, &m_ate, recusa);
}

bool IrrecoverablesWindow::leListas(ReportBuild &build)
{
    // The three lists are read into locals and handed to the models only when all have succeeded.
    // If the third query fails, the grids still show the previous set rather than a mix of two
    // filters.
    Linhas l[3];
    for (int i = 0; i < 3; ++i)
        if (!Irrecuperaveis::lista(build, tipoFerramentaPrimeiro(i), m_de, m_ate, codigo->text(), &l[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        modelos[i]->setLinhas(std::move(l[i]));
    return true;
}

bool IrrecoverablesWindow::filtro()
{
    // leListas takes its period from m_de and m_ate, so they are refreshed first.
    if (!leFiltros())
        return false;
    return executaMontagem([this](ReportBuild &b) { return leListas(b); });
}

bool IrrecoverablesWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    if (!leListas(build))
        return false;
    // With "Itens diversos" checked k is 2, which picks modelos[2] and the third kind for both the
    // key and the title.
    const int k = escolhido();
    out->push_back(
        {Irrecuperaveis::chave(tipoFerramentaPrimeiro(k)),
         Irrecuperaveis::relatorio(modelos[k]->linhas(), tipoFerramentaPrimeiro(k), data1->texto(), data2->texto())});
    return true;
}

bool IrrecoverablesWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    // The rows are queried again instead of taken from the grids, so a code typed since the last
    // refresh counts in the workbook too, and the grids end up showing what was exported.
    if (!leListas(build))
        return false;
    const int k = escolhido();
    Irrecuperaveis::planilha(modelos[k]->linhas(), tipoFerramentaPrimeiro(k), data1->texto(), data2->texto(), out);
    return true;
}

} // namespace tav::stockreports
