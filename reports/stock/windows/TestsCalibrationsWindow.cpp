/*
 * Shows calibrations, tests and irrecoverable write-offs in three grids that share one set of
 * filters, each with its own print button. filtro() reads the controls, runs the three reads as
 * one build and hands the rows to the models; typing, leaving a field and clicking a date all lead
 * to it. Printing goes through imprimeLista(), which notes the list in m_lista before the base
 * class asks montaRelatorios() for a report made from the rows on screen. One index links a tab,
 * its model, its button and its value of TestesAfericoes::Lista.
 */
#include "reports/stock/windows/TestsCalibrationsWindow.h"

#include "data/view/GridLook.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/FieldExit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace tav::stockreports {

using namespace reporting;

TestsCalibrationsWindow::TestsCalibrationsWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(db, quadro(QStringLiteral("TForm128"), QStringLiteral("Consulta Itens em Aferição  e Teste")),
                   parent)
{
    botaoImprime()->hide(); // one print button per list, below
    QWidget *a = areaFiltros();
    auto *l = new QVBoxLayout(a);
    auto *g = new QGridLayout;
    QHBoxLayout *datas = linhaDatas(a, &data1, &data2, {.rotulo = QString()});
    codigo = new QLineEdit(a);
    codigo->setObjectName(QStringLiteral("Edit1"));
    patrimonio = new QLineEdit(a);
    patrimonio->setObjectName(QStringLiteral("Edit2"));
    responsavel = new QLineEdit(a);
    responsavel->setObjectName(QStringLiteral("Edit3"));
    g->addWidget(new QLabel(QStringLiteral("Período"), a), 0, 0);
    g->addLayout(datas, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Código"), a), 1, 0);
    g->addWidget(codigo, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Patrimônio"), a), 2, 0);
    g->addWidget(patrimonio, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Responsável (para o caso de ferramentas e epis)"), a), 3, 0);
    g->addWidget(responsavel, 3, 1);
    l->addLayout(g);

    abas = new QTabWidget(a);
    abas->setObjectName(QStringLiteral("PageControl1"));
    // Columns for the first two lists, which share one layout; the write-offs have their own
    // below.
    const QVector<ColunaGrade> checagem = {
        {QStringLiteral("DataIda"), QStringLiteral("Dt Saída"), report::Format::Date},
        {QStringLiteral("HoraIda"), QStringLiteral("Hora"), report::Format::Time},
        {QStringLiteral("Data"), QStringLiteral("Dt Retorno"), report::Format::Date},
        {QStringLiteral("Hora"), QStringLiteral("Hora"), report::Format::Time},
        {QStringLiteral("Codigo"), QStringLiteral("Código")},
        {QStringLiteral("Patrimonio"), QStringLiteral("Patrimônio")},
        {QStringLiteral("Nome"), QStringLiteral("Nome")},
        {QStringLiteral("Reponsavel"), QStringLiteral("Reponsável")},
        {QStringLiteral("DataPrevista"), QStringLiteral("Dt Prevista"), report::Format::Date}};
    const QVector<ColunaGrade> baixas = {
        {QStringLiteral("DataBaixa"), QStringLiteral("Dt Baixa"), report::Format::Date},
        {QStringLiteral("Hora"), QStringLiteral("Hora"), report::Format::Time},
        {QStringLiteral("Codigo"), QStringLiteral("Código")},
        {QStringLiteral("Tipo"), QStringLiteral("Tipo")},
        {QStringLiteral("Patrimonio"), QStringLiteral("Patrimônio")},
        {QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
        {QStringLiteral("Data"), QStringLiteral("Data"), report::Format::Date}};
    const QString nomes[3] = {QStringLiteral("Aferições"), QStringLiteral("Testes"), QStringLiteral("Irrecuperáveis")};
    for (int i = 0; i < 3; ++i) {
        // The same i is cast to TestesAfericoes::Lista when reading and printing, so the arrays of
        // names, labels and models must all follow that enumeration's order.
        modelos[i] = new LinhasModel(i < 2 ? checagem : baixas, this);
        grades[i] = new QTableView(abas);
        grades[i]->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        grades[i]->setModel(modelos[i]);
        grades[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grades[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Counting from 0, column 6 of the first two lists is "Nome", the one given the spare
        // width. The write-offs have no name column and pass -1.
        grid::apply(grades[i], {.stretchColumn = i < 2 ? 6 : -1});
        abas->addTab(grades[i], nomes[i]);
    }
    l->addWidget(abas, 1);

    auto *botoes = new QHBoxLayout;
    const QString rotulos[3] = {QStringLiteral("Imprimir Aferições"), QStringLiteral("Imprimir Testes"),
                                QStringLiteral("Imprimir Irrecuperáveis")};
    const QString objetos[3] = {QStringLiteral("sButton1"), QStringLiteral("sButton2"), QStringLiteral("sButton4")};
    for (int i = 0; i < 3; ++i) {
        botoesImprime[i] = new QPushButton(rotulos[i], a);
        botoesImprime[i]->setObjectName(objetos[i]);
        // In a dialog, push buttons are auto-default, and Enter in a filter field could then start
        // a print.
        botoesImprime[i]->setAutoDefault(false);
        botoes->addWidget(botoesImprime[i]);
        // i is captured by value, so each button keeps the number of its own list after the loop
        // ends.
        connect(botoesImprime[i], &QPushButton::clicked, this,
                [this, i] { imprimeLista(TestesAfericoes::Lista(i)); });
    }
    botoes->addStretch(1);
    l->addLayout(botoes);
    resize(980, 600);

    // Every keystroke, every exit and a click on a date refresh the three lists.
    for (QLineEdit *e : {codigo, patrimonio, responsavel})
        connect(e, &QLineEdit::textChanged, this, [this] { filtro(); });
    // The casts give the braced list a single element type; without them the date fields and the
    // plain line edits could not share it.
    for (QLineEdit *e : {static_cast<QLineEdit *>(data1), static_cast<QLineEdit *>(data2), codigo, patrimonio,
                         responsavel})
        helpers::onFieldExit(e, [this] { filtro(); });
    // A line edit has no signal for a mouse click, so this window watches the two date fields
    // through eventFilter().
    data1->installEventFilter(this);
    data2->installEventFilter(this);
    // Fills the grids on opening. It must come last, because it reads the filter fields and writes
    // to the models created above.
    filtro();
}

// Refreshes when the mouse button is released on a date field, then passes the event to the base
// class, so the field still handles its click.
bool TestsCalibrationsWindow::eventFilter(QObject *o, QEvent *e)
{
    if ((o == data1 || o == data2) && e->type() == QEvent::MouseButtonRelease)
        filtro();
    return ReportWindow::eventFilter(o, e);
}

// Returns false, with the three grids unchanged, when a date cannot be read or a list fails to
// load.
bool TestsCalibrationsWindow::filtro()
{
    FiltroTestes f;
    f.codigo = codigo->text();
    f.patrimonio = patrimonio->text();
    f.responsavel = responsavel->text();
    // A period needs both dates.
    f.periodo = !data1->vazio() && !data2->vazio();
    // With only one date filled in, periodo is false, so neither date is read and the lists are
    // not limited by it.
    if (f.periodo && (!leData(data1, &f.de) || !leData(data2, &f.ate)))
        return false;
    // The rows are collected here first and reach the models only after all three reads succeed.
    // If the second read fails, the first list is discarded too, so the grids do not mix results
    // of different filters.
    Linhas l[3];
    if (!executaMontagem([&](ReportBuild &b) {
            for (int i = 0; i < 3; ++i)
                if (!TestesAfericoes::le(b, TestesAfericoes::Lista(i), f, &l[i]))
                    return false;
            return true;
        }))
        return false;
    // setLinhas() takes the rows over and resets the model, so the local arrays are not to be used
    // after this.
    for (int i = 0; i < 3; ++i)
        modelos[i]->setLinhas(std::move(l[i]));
    return true;
}

bool TestsCalibrationsWindow::imprimeLista(TestesAfericoes::Lista lista)
{
    // Must be set before imprime(), since montaRelatorios() has no parameter that tells it which
    // list was asked for.
    m_lista = lista;
    return imprime();
}

bool TestsCalibrationsWindow::montaRelatorios(ReportBuild &, std::vector<Relatorio> *out)
{
    // The list as it stands: printing does not refresh it.
    const QString periodo = QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ") + data2->texto();
    // The models were filled through setLinhas(), not page by page, so linhas() holds the complete
    // list and not just the part scrolled into view.
    out->push_back({TestesAfericoes::chave(m_lista),
                    TestesAfericoes::relatorio(m_lista, modelos[int(m_lista)]->linhas(), periodo)});
    return true;
}

} // namespace tav::stockreports
