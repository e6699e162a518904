/*
 * Shows the alerts in a modal dialog where they can be sorted, ticked, printed, exported and
 * opened as items. The grid works directly on the AlertTable passed in, so a row of the view is a
 * row of the table, and sorting or ticking changes the caller's table itself. Ticks only mark
 * alerts; the write-off runs in done(), when the dialog closes with its box checked. The table is
 * borrowed and must outlive the dialog.
 */
#include "shell/alerts/AlertsWindow.h"

#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "shell/alerts/AlertTable.h"
#include "shell/alerts/AlertWriteOff.h"
#include "shell/alerts/AlertsReport.h"
#include "shell/session/Session.h"
#include "shell/windows/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::alerts {
namespace {

// The "Dev" column: a grey tick, red when the alert is ticked for write-off.
class DevDelegate : public QStyledItemDelegate {
public:
    DevDelegate(AlertTable *t, QObject *parent) : QStyledItemDelegate(parent), m_table(t) {}
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        // The invalid index makes the base class draw the cell's background and selection without
        // any content, leaving room for the tick.
        QStyledItemDelegate::paint(p, opt, QModelIndex());
        // The index row is used directly on the table; a proxy model between grid and table would
        // make this pick the wrong alert.
        const Alert &a = m_table->at(index.row());
        const bool red = m_table->canTick(a) && a.devolve;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(red ? QColor(200, 0, 0) : QColor(150, 150, 150), 2));
        const QRect r = opt.rect;
        const QPoint c = r.center();
        // The tick is drawn around the cell's centre: 5 to its left, down to 4 below it, then up
        // to 6 right and 5 above.
        p->drawPolyline(QPolygon({QPoint(c.x() - 5, c.y()), QPoint(c.x() - 1, c.y() + 4),
                                  QPoint(c.x() + 6, c.y() - 5)}));
        p->restore();
    }

private:
    AlertTable *m_table;
};

} // namespace

const QVector<int> &AlertsWindow::gridColumns()
{
    // This list decides both which columns are visible and their order from left to right. The
    // constructor hides the columns not named here.
    static const QVector<int> cols = {
        AlertTable::Codigo, AlertTable::Nome, AlertTable::Tipo, AlertTable::Data,
        AlertTable::DtDevolver, AlertTable::VidaUtil, AlertTable::Tempo, AlertTable::Matricula,
        AlertTable::Observacao, AlertTable::CONSUMIVEL, AlertTable::DEVOLVE, AlertTable::CA,
        AlertTable::Dataca};
    return cols;
}

AlertsWindow::AlertsWindow(QSqlDatabase db, AlertTable *table, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_table(table)
    , m_grid(new QTableView(this))
    , m_devolver(new QCheckBox(QStringLiteral("Ao sair devolver as selecionadas, pois são itens não retornáveis ao estoque"), this))
    , m_order(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("TForm93"));
    setWindowTitle(QStringLiteral("Alertas"));
    setModal(true);
    resize(1180, 600);

    auto *title = new QLabel(QStringLiteral("ALERTAS DE VENCIMENTOS"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);

    m_grid->setObjectName(QStringLiteral("SMDBGrid1"));
    // The model has to be set before the columns are hidden and moved, because the header has no
    // sections until then.
    m_grid->setModel(m_table);
    grid::apply(m_grid, {.stretchColumn = AlertTable::Observacao, .rowHeight = 18});
    // The grid's columns, in the list's order; the other fields stay hidden.
    QHeaderView *head = m_grid->horizontalHeader();
    for (int c = 0; c < AlertTable::ColumnCount; ++c)
        m_grid->setColumnHidden(c, !gridColumns().contains(c));
    // Each move shifts the sections behind it, so the current visual position is looked up every
    // time. Once Codigo and Nome stand in front, Tipo, column 2 of the model, is at visual
    // position 3 and moves to 2.
    for (int i = 0; i < gridColumns().size(); ++i)
        head->moveSection(head->visualIndex(gridColumns()[i]), i);
    m_grid->setAlternatingRowColors(true);
    m_grid->setStyleSheet(QStringLiteral(
        "QTableView { background: rgb(223,223,207); alternate-background-color: rgb(191,191,160); }"
        "QTableView, QHeaderView { font-family: Arial; font-size: 8pt; }"));
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of a delegate, so the dialog is made its parent.
    m_grid->setItemDelegateForColumn(AlertTable::DEVOLVE, new DevDelegate(m_table, this));
    grid::refit(m_grid);
    // The Dev column has no editor, so a click is what changes the tick. Keeping it out of the
    // double-click handler stops quick clicks there from opening the item.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &i) {
        if (i.column() == AlertTable::DEVOLVE)
            toggleRow(i.row());
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() != AlertTable::DEVOLVE)
            openItem(i);
    });

    auto *legend = new QLabel(QStringLiteral("Cons - Consumível (não retorna ao estoque)\nDev - Devolver\n"
                                             "no caso de consumível não será gerado para impressão de termo"),
                              this);

    auto *orderBox = new QGroupBox(QStringLiteral("Ordenar tabela por ..."), this);
    orderBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto *og = new QGridLayout(orderBox);
    // The position of each caption is its button id and also its index in the orders array of
    // setOrderIndex(), so the two lists must stay in the same order.
    const QStringList items = {QStringLiteral("Código do item"), QStringLiteral("Matrícula do empregado"),
                               QStringLiteral("Data entrega"), QStringLiteral("CA"),
                               QStringLiteral("Data validade CA"), QStringLiteral("Data p/ devolver")};
    for (int i = 0; i < items.size(); ++i) {
        auto *rb = new QRadioButton(items[i], orderBox);
        m_order->addButton(rb, i);
        // The buttons fill columns of three: item 4 goes to row 1, column 1.
        og->addWidget(rb, i % 3, i / 3);
    }
    m_order->button(0)->setChecked(true); // shown, though the list keeps its insertion order
    // idClicked comes from clicks and not from setChecked(), so checking the first button above
    // does not sort the table.
    connect(m_order, &QButtonGroup::idClicked, this, &AlertsWindow::setOrderIndex);

    auto *relacao = new QPushButton(QStringLiteral("Relação"), this);
    relacao->setObjectName(QStringLiteral("sButton1"));
    auto *exporta = new QPushButton(QStringLiteral("Exporta para Planilha"), this);
    exporta->setObjectName(QStringLiteral("sButton3"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton2"));
    connect(relacao, &QPushButton::clicked, this, [this] { previewAlerts(m_db, *m_table, this); });
    connect(exporta, &QPushButton::clicked, this, [this] { exportAlerts(m_db, *m_table); });
    // accept() ends in done(), so this button runs the write-off too.
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);

    auto *bottom = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(legend);
    left->addWidget(m_devolver);
    bottom->addLayout(left, 1);
    bottom->addWidget(orderBox);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(relacao);
    buttons->addWidget(exporta);
    buttons->addWidget(fecha);
    buttons->addStretch();
    bottom->addLayout(buttons);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addWidget(m_grid, 1);
    lay->addLayout(bottom);
    setStyleSheet(QStringLiteral("QDialog#TForm93 { background: silver; }"));
}

void AlertsWindow::setOrderIndex(int index)
{
    static const AlertTable::Order orders[] = {
        AlertTable::Order::Codigo, AlertTable::Order::Matricula, AlertTable::Order::Data,
        AlertTable::Order::CA, AlertTable::Order::Dataca, AlertTable::Order::DtDevolver};
    // Any index outside the six orders is ignored, and the bound must grow with the array.
    if (index < 0 || index >= 6)
        return;
    // Keeps the buttons right when the order is set from code; after a click the button is already
    // checked.
    if (QAbstractButton *b = m_order->button(index))
        b->setChecked(true);
    m_table->setOrder(orders[index]);
}

// The range is checked here because toggleDevolve() does not check it.
void AlertsWindow::toggleRow(int row)
{
    if (row >= 0 && row < m_table->size())
        m_table->toggleDevolve(row);
}

void AlertsWindow::openItem(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const Alert &a = m_table->at(index.row());
    QString window;
    switch (a.tipo) {
    case 'F': window = QStringLiteral("TForm4"); break;
    case 'E': window = QStringLiteral("TForm63"); break;
    case 'I': window = QStringLiteral("TForm113"); break;
    default: return; // protocols open nothing
    }
    // Checked before the session is touched, so an unregistered window leaves the current item as
    // it was.
    if (!windowRegistry().contains(window))
        return;
    // openWindow() receives only a name, so the kind and code of the item are handed over through
    // the session and must be set first.
    session().TipoItemAtual = QString(QLatin1Char(a.tipo));
    session().CodigoItemAtual = m_table->text(a, &Alert::codigo);
    openWindow(window);
}

// QDialog sends accept() and reject() through here, so closing with Escape writes off the ticked
// alerts just as "Fecha" does when the box is checked. The result code r plays no part in that
// decision.
void AlertsWindow::done(int r)
{
    if (m_devolver->isChecked()) {
        // Runs before the dialog closes, so the messages appear while it is still open. Problems
        // are only reported; they do not keep the window from closing.
        const WriteOffResult res = Devolve(m_db, *m_table, session().UsuarioAtual, tav::now());
        if (!res.alreadyGone.isEmpty())
            warn(QStringLiteral("Estes itens já tinham sido devolvidos em outra estação e não foram baixados:\n")
                 + res.alreadyGone.join(QLatin1Char('\n')));
        // arg() is applied to the fixed text before the database messages are joined on, so a %1
        // inside such a message is left alone.
        if (!res.errors.isEmpty())
            error(QStringLiteral("Não foi possível baixar %1 item(ns):\n").arg(res.errors.size())
                  + res.errors.join(QLatin1Char('\n')));
    }
    QDialog::done(r);
}

} // namespace tav::alerts
