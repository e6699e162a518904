/*
 * Builds the minimum-stock dialog and moves data between its controls and the MinimumStock
 * computation it holds. Consultar packs the filter controls into a MinimumInputs, runs the
 * computation on the GUI thread and copies the resulting rows into the grids. Index 0, 1 or 2
 * stands for EPI, tools or misc items in the combo, tabs, grids, models and bars alike, so these
 * must keep one order. Printing and exporting start from the rows already computed for the chosen
 * kind. Escape and the running computation meet in the session's CancelaProcesso flag.
 */
#include "stock/replenishment/MinimumStockWindow.h"

#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"
#include "stock/replenishment/StockLists.h"
#include "stock/windows/WindowSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {
namespace {

// An index other than 0 or 1 falls to the misc items, so a wrong index yields a valid kind and no
// error.
const ItemKind &kindAt(int i)
{
    return i == 0 ? itemkind::epis() : i == 1 ? itemkind::tools() : itemkind::miscellaneous();
}

// Grid columns: the kind's name title, and for tools the unit before the flag.
QStringList headings(int i)
{
    const QString name = i == 0 ? QStringLiteral("EPI") : i == 1 ? QStringLiteral("Ferramenta") : QStringLiteral("Descrição");
    QStringList h{QStringLiteral("Código"), name, QStringLiteral("Tipo de material")};
    // fill() writes its cells in this same order, so the two must change together: for tools
    // column 3 is the unit and column 4 the flag, for the other kinds the reverse.
    if (i == 1)
        h << QStringLiteral("Un") << QStringLiteral("C");
    else
        h << QStringLiteral("C") << QStringLiteral("Un");
    // Five columns come before these eight, which therefore take positions 5 to 12, the range the
    // constructor right-aligns.
    h << QStringLiteral("Vl Unitário") << QStringLiteral("Est Máx") << QStringLiteral("Est Min")
      << QStringLiteral("Entregues") << QStringLiteral("Em Manut") << QStringLiteral("Solicitado")
      << QStringLiteral("Estoque") << QStringLiteral("Repoe");
    return h;
}

// Fifteen significant digits hide binary rounding noise and 'g' drops trailing zeros: 12.0 gives
// "12" and 0.1 + 0.2 gives "0.3". The decimal separator is a point whatever the locale.
QString num(double v) { return QString::number(v, 'g', 15); }

} // namespace

// The dialog and its computation share one connection. The location and material lists are read
// here once, so later changes to those tables show only in a new window.
MinimumStockWindow::MinimumStockWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_min(db)
{
    setObjectName(QStringLiteral("TForm89"));
    setWindowTitle(QStringLiteral("Estoque mínimo para reposição"));
    auto *enter = new stockwin::EnterMovesFocus(this);
    auto *main = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Itens com estoque no mínimo para reposição"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    main->addWidget(title);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Localização padrão"), this), 0, 0);
    m_local = new QComboBox(this);
    m_local->setObjectName(QStringLiteral("cbLocal"));
    m_local->setEditable(true);
    // inputs() hands this entry over as plain text, and it has the same wording as the default of
    // MinimumInputs::local; the first material type below pairs with tipoMaterial in the same way.
    m_local->addItem(QStringLiteral("Todas as localizações"));
    m_local->addItems(stocklists::locais(db));
    m_local->setCurrentIndex(0);
    top->addWidget(m_local, 1, 0);
    top->addWidget(new QLabel(QStringLiteral("Tipo de material"), this), 0, 1);
    m_tipoMaterial = new QComboBox(this);
    m_tipoMaterial->setObjectName(QStringLiteral("cbTipoMaterial"));
    m_tipoMaterial->setEditable(true);
    m_tipoMaterial->addItem(QStringLiteral("Todos os tipos de material"));
    m_tipoMaterial->addItems(stocklists::tiposMaterial(db));
    m_tipoMaterial->setCurrentIndex(0);
    top->addWidget(m_tipoMaterial, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Filtro pelo nome do produto"), this), 0, 2);
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("edNome"));
    top->addWidget(m_nome, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Tipo de item pra relação ..."), this), 0, 3);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cbTipoItem"));
    m_kind->addItems({QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")});
    top->addWidget(m_kind, 1, 3);
    main->addLayout(top);
    for (QWidget *w : std::initializer_list<QWidget *>{m_local, m_tipoMaterial, m_nome, m_kind})
        enter->watch(w);

    auto *opts = new QHBoxLayout;
    // The box and its two-line text beside it, as the window shows them.
    m_considera = new QCheckBox(this);
    m_considera->setObjectName(QStringLiteral("ckConsidera"));
    m_considera->setChecked(true);
    auto *consideraText = new QLabel(QStringLiteral("Para o cálculo da reposição de itens não consumíveis considerar\n"
                                                    "os valores em poder dos empregados e os que estão na manutenção ?."),
                                     this);
    consideraText->setBuddy(m_considera);
    opts->addWidget(m_considera);
    opts->addWidget(consideraText, 1);
    auto *skip = new QGroupBox(QStringLiteral("Não consultar itens"), this);
    auto *sl = new QHBoxLayout(skip);
    m_pulaPoder = new QCheckBox(QStringLiteral("em poder"), skip);
    m_pulaPoder->setObjectName(QStringLiteral("ckPoder"));
    m_pulaManut = new QCheckBox(QStringLiteral("na manutenção"), skip);
    m_pulaManut->setObjectName(QStringLiteral("ckManutencao"));
    m_pulaSolic = new QCheckBox(QStringLiteral("solicitados"), skip);
    m_pulaSolic->setObjectName(QStringLiteral("ckSolicitados"));
    // Checked means the figure is not read. All three start checked, as in the defaults of
    // MinimumInputs, so a first run leaves these reads out.
    for (QCheckBox *c : {m_pulaPoder, m_pulaManut, m_pulaSolic}) {
        c->setChecked(true);
        sl->addWidget(c);
    }
    opts->addWidget(skip);
    main->addLayout(opts);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    const QStringList tabNames{QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")};
    for (int i = 0; i < 3; ++i) {
        m_models[i] = new RowsModel(headings(i), this);
        for (int c = 5; c < 13; ++c)
            m_models[i]->setRightAligned(c);
        m_grids[i] = new QTableView(m_tabs);
        m_grids[i]->setObjectName(QStringLiteral("grid%1").arg(i));
        m_grids[i]->setModel(m_models[i]);
        m_grids[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grids[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grids[i]->verticalHeader()->hide();
        grid::apply(m_grids[i], {.stretchColumn = 1});
        m_tabs->addTab(m_grids[i], tabNames[i]);
    }
    main->addWidget(m_tabs, 1);
    // Tabs and combo drive each other. This does not loop, because each setter signals only when
    // the index really changes.
    connect(m_kind, &QComboBox::currentIndexChanged, m_tabs, &QTabWidget::setCurrentIndex);
    connect(m_tabs, &QTabWidget::currentChanged, m_kind, &QComboBox::setCurrentIndex);

    auto *bars = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_bars[i] = new QProgressBar(this);
        m_bars[i]->setObjectName(QStringLiteral("progress%1").arg(i));
        m_bars[i]->setFormat(tabNames[i] + QStringLiteral(" %p%"));
        m_bars[i]->setValue(0);
        bars->addWidget(m_bars[i]);
    }
    main->addLayout(bars);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog Enter would otherwise press an auto-default button while the clerk is
        // filling in the filters.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Consultar"), "btnConsultar"), &QPushButton::clicked, this, &MinimumStockWindow::consultar);
    connect(button(QStringLiteral("Imprimir"), "btnImprimir"), &QPushButton::clicked, this, &MinimumStockWindow::imprimir);
    connect(button(QStringLiteral("Exporta para Planilha"), "btnExporta"), &QPushButton::clicked, this,
            &MinimumStockWindow::exportar);
    buttons->addStretch();
    connect(button(QStringLiteral("Fecha"), "btnFecha"), &QPushButton::clicked, this, &QDialog::reject);
    main->addLayout(buttons);
    resize(1100, 650);
}

// Takes a snapshot of the controls at the moment of the call; later edits do not reach a run
// already started.
MinimumInputs MinimumStockWindow::inputs() const
{
    MinimumInputs in;
    // Both combos are editable, so the text is read and not the index: a typed value found in no
    // list is passed on as it stands.
    in.local = m_local->currentText();
    in.tipoMaterial = m_tipoMaterial->currentText();
    in.nome = m_nome->text();
    in.consideraPoderManutencao = m_considera->isChecked();
    in.pulaPoder = m_pulaPoder->isChecked();
    in.pulaManutencao = m_pulaManut->isChecked();
    in.pulaSolicitados = m_pulaSolic->isChecked();
    return in;
}

// A combo without a selection has index -1, which is raised to 0 and so means EPI.
const ItemKind &MinimumStockWindow::chosenKind() const { return kindAt(qMax(0, m_kind->currentIndex())); }

// QDialog would close on Escape. Here the key only raises the stop flag and is consumed, so the
// window stays open; consultar() lowers the flag again before the next run.
void MinimumStockWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        session().CancelaProcesso = true; // read once per item by the computation
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Replaces the whole content of one grid with the rows computed for that kind. The cell order must
// follow headings().
void MinimumStockWindow::fill(int i)
{
    QVector<QVector<QVariant>> rows;
    for (const MinimumRow &r : m_min.rows(kindAt(i))) {
        QVector<QVariant> v{r.codigo, r.nome, r.tipoMaterial};
        if (i == 1)
            v << r.unidade << r.consumivel;
        else
            v << r.consumivel << r.unidade;
        v << report::formatMoney(r.unitBase) << num(r.maximo) << num(r.minimo) << num(r.entregues)
          << num(r.manutencao) << num(r.solicitado) << num(r.quantidade) << num(r.repoe);
        rows.append(v);
    }
    m_models[i]->setRows(rows);
    grid::refit(m_grids[i]);
}

// Runs the three kinds in turn and returns only when they are finished, stopped or failed.
void MinimumStockWindow::consultar()
{
    // Cleared before the run, since an Escape pressed earlier would otherwise stop it at the first
    // progress call.
    session().CancelaProcesso = false;
    for (int i = 0; i < 3; ++i) {
        m_models[i]->setRows({});
        m_bars[i]->setValue(0);
    }
    QString error;
    // The callback runs inside filtro(), between its steps: it moves the bar, lets the window
    // breathe and answers whether to go on.
    const bool ok = m_min.filtro(inputs(), [this](const ItemKind &k, int pos, int max) {
        QProgressBar *b = m_bars[k.letter == QLatin1Char('E') ? 0 : k.letter == QLatin1Char('F') ? 1 : 2];
        // A maximum of 0 would turn the bar into a busy indicator, so the floor is 1. With max 0
        // the range becomes 0 to 1 and the value 1, which shows 100%.
        if (b->maximum() != max)
            b->setMaximum(qMax(max, 1));
        b->setValue(max == 0 ? 1 : pos); // a kind without candidates is done at once
        // Without this the bars would not repaint and the Escape key would not be delivered until
        // the run ended, too late for the flag read on the next line.
        QApplication::processEvents();
        return !session().CancelaProcesso;
    }, &error);
    // Filled whatever the outcome, so a stopped or failed run still shows the rows it had
    // computed.
    for (int i = 0; i < 3; ++i)
        fill(i);
    if (!ok)
        tav::error(error);
}

// Previews the kind chosen in the combo. With no rows for it, as before the first run, nothing
// opens and no message appears.
void MinimumStockWindow::imprimir()
{
    const ItemKind &k = chosenKind();
    if (m_min.rows(k).isEmpty())
        return;
    reporting::previewRelatorio(m_db, session(), MinimumStock::chaveRelatorio(k), m_min.relatorio(k, inputs()), this,
                                reporting::FonteLogo::Empresa);
}

// Exports the chosen kind alone, with the default export options and the same check for rows as
// printing.
void MinimumStockWindow::exportar()
{
    const ItemKind &k = chosenKind();
    if (m_min.rows(k).isEmpty())
        return;
    m_min.exporta(k, inputs());
}

} // namespace tav
