/*
 * Shows the purchases of miscellaneous items in a grid that follows the filters as they change,
 * and prints or exports them. gerar reads the widgets and refills the grid; leFiltros stores the
 * same filters in m_filtro, from which the report and the spreadsheet fetch their own rows. The
 * grid is thus a view beside the output, not its source. Supplier, item code and contract act on
 * each text change, the dates on leaving the field or releasing the mouse.
 */
#include "reports/stock/windows/MiscPurchaseHistoryWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "reports/stock/windows/PurchaseFilters.h"
#include "reports/stock/windows/StockReportWidgets.h"
#include "shell/helpers/FieldExit.h"
#include "stock/history/PurchaseHistory.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

namespace tav::stockreports {

using namespace reporting;

MiscPurchaseHistoryWindow::MiscPurchaseHistoryWindow(QSqlDatabase db, QWidget *parent)
    : ReportWindow(
        db, quadro(QStringLiteral("TForm118"), {}, QStringLiteral("Exportapara planilha"), QStringLiteral("Imprime")),
        parent)
{
    QWidget *a = areaFiltros();
    auto *l = new QVBoxLayout(a);
    modelo = new PurchaseListModel(this);
    grade = new QTableView(a);
    grade->setObjectName(QStringLiteral("DBGrid1"));
    grade->setModel(modelo);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->verticalHeader()->hide();
    // The misc lines have no kind, location nor material type; the contract comes
    // after the supplier's name.
    for (int c : {5, 11, 12, 14})
        grade->setColumnHidden(c, true);
    // moveSection counts visual positions, and hidden columns keep theirs, so column 13 is still
    // at 13 here. It moves to 5 and pushes 5 to 12 one place right; the model's column numbers do
    // not change.
    grade->horizontalHeader()->moveSection(13, 5);
    grid::apply(grade, {.stretchColumn = 7});
    l->addWidget(grade, 1);

    auto *g = new QGridLayout;
    auto edit = [a](const char *name) {
        auto *e = new QLineEdit(a);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    fornecedor = edit("Edit1");
    codigo = edit("Edit2");
    contrato = edit("Edit3");
    pesquisaItem = new QToolButton(a);
    pesquisaItem->setObjectName(QStringLiteral("SpeedButton1"));
    pesquisaItem->setText(QStringLiteral("..."));
    // Without focus the button leaves the cursor in the field being edited when it is clicked.
    pesquisaItem->setFocusPolicy(Qt::NoFocus);
    g->addWidget(new QLabel(QStringLiteral("Fornecedor"), a), 0, 0);
    g->addWidget(fornecedor, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Código item"), a), 1, 0);
    g->addWidget(codigo, 1, 1);
    g->addWidget(pesquisaItem, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Contrato"), a), 2, 0);
    g->addWidget(contrato, 2, 1);
    QHBoxLayout *datas = linhaDatas(a, &data1, &data2, {.rotulo = QString(), .diaZero = true});
    g->addWidget(new QLabel(QStringLiteral("Período"), a), 3, 0);
    g->addLayout(datas, 3, 1, 1, 3);
    relacao = new GrupoOpcoes(QStringLiteral("Tipo de relação"),
                              {QStringLiteral("Agrupada por fornecedor"), QStringLiteral("Listagem simples para conferência")},
                              QStringLiteral("RadioGroup1"), a, true);
    g->addWidget(relacao, 4, 0, 1, 4);
    g->setColumnStretch(3, 1);
    l->addLayout(g);
    resize(1100, 640);

    // The starting period has to be in the fields before the gerar at the end of the constructor,
    // which reads it for the first listing.
    const auto [de, ate] = ComprasDiversos::periodo(db);
    data1->setData(de);
    data2->setData(ate);
    for (QLineEdit *e : {fornecedor, codigo, contrato})
        connect(e, &QLineEdit::textChanged, this, [this] { gerar(); });
    for (CampoData *d : {data1, data2}) {
        helpers::onFieldExit(d, [this] { gerar(); });
        d->installEventFilter(this);
    }
    connect(pesquisaItem, &QToolButton::clicked, this, [this] { escolheItem(); });
    gerar();
}

// The event is passed on to the base class in any case, so the date field still handles the click
// itself.
bool MiscPurchaseHistoryWindow::eventFilter(QObject *o, QEvent *e)
{
    if ((o == data1 || o == data2) && e->type() == QEvent::MouseButtonRelease)
        gerar();
    return ReportWindow::eventFilter(o, e);
}

void MiscPurchaseHistoryWindow::escolheItem()
{
    // Closed without a choice, the code stays; the list refreshes either way.
    if (pickers::chooseItem(db(), QStringLiteral("I"), codigo->text(), false, this)) {
        // setText would emit textChanged and run gerar, and the call below would run it again. The
        // blocker ends with this block, so the list is read once. The picker leaves the chosen
        // code in the session.
        QSignalBlocker b(codigo);
        codigo->setText(session().CodigoItemAtual);
    }
    gerar();
}

// Writes straight into the target, so after false the texts are already new while a date may be
// missing; callers must stop then. Index 0 of the relation group means grouped by supplier. That
// group is not connected to gerar, so a change there counts from the next reading.
bool MiscPurchaseHistoryWindow::filtro(FiltroComprasDiversos *f)
{
    f->fornecedor = fornecedor->text();
    f->codigo = codigo->text();
    f->contrato = contrato->text();
    f->agrupada = relacao->escolhido() == 0;
    return leData(data1, &f->de) && leData(data2, &f->ate);
}

// False means an unreadable date, and the grid then keeps its rows. A statement that fails still
// returns true.
bool MiscPurchaseHistoryWindow::gerar()
{
    FiltroComprasDiversos f;
    if (!filtro(&f))
        return false;
    QVariantMap binds;
    const QString sql = ComprasDiversos::pagina(f, &binds);
    modelo->setQuery(db(), sql, binds); // a failing statement leaves the grid empty
    return true;
}

bool MiscPurchaseHistoryWindow::leFiltros()
{
    if (!filtro(&m_filtro))
        return false;
    // Brings the grid in line with the filters about to be printed or exported. Its result can be
    // ignored, because filtro has just read the same fields.
    gerar();
    return true;
}

bool MiscPurchaseHistoryWindow::montaRelatorios(ReportBuild &build, std::vector<Relatorio> *out)
{
    Linhas rows;
    if (!ComprasDiversos::monta(build, m_filtro, &rows))
        return false;
    // The grouping selects both the report key and the layout, so the two calls must get the same
    // flag.
    out->push_back({ComprasDiversos::chave(m_filtro.agrupada),
                    ComprasDiversos::relatorio(rows, m_filtro.agrupada,
                                               QStringLiteral("Período: ") + data1->texto() + QStringLiteral(" a ")
                                                   + data2->texto())});
    return true;
}

// Fetches the rows anew from m_filtro, so the export does not depend on an earlier print or on the
// grid.
bool MiscPurchaseHistoryWindow::montaPlanilha(ReportBuild &build, PlanilhaExport *out)
{
    Linhas rows;
    if (!ComprasDiversos::monta(build, m_filtro, &rows))
        return false;
    ComprasDiversos::planilha(rows, data1->texto() + QStringLiteral(" a ") + data2->texto(), out);
    return true;
}

} // namespace tav::stockreports
