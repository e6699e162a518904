/*
 * Lets the user search for an item by text and hands its code back in the session's
 * CodigoItemAtual. The session also supplies the input: TipoItemAtual says which type of item to
 * list and SoConsumivel whether to restrict it to consumables, so a caller sets both before
 * showing the window. Each change of text or checkbox runs filtrar, which queries again and
 * refills the grid and m_rows in the same order. Closing resets SoConsumivel, while a window
 * closed without a choice leaves CodigoItemAtual as it was.
 */
#include "data/pickers/ItemPicker.h"

#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

ItemPicker::ItemPicker(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_query(std::move(db))
    , m_edit(new QLineEdit(this))
    , m_consumable(new QCheckBox(QStringLiteral("Só marcados como consumível"), this))
    , m_grid(new QTableView(this))
    , m_model(new RowsModel({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Qt estoque"),
                             QStringLiteral("Unidade")},
                            this))
    , m_select(new QPushButton(QStringLiteral("Seleciona"), this))
    , m_close(new QPushButton(QStringLiteral("Fecha"), this))
{
    setObjectName(QStringLiteral("TForm49"));
    setWindowTitle(QStringLiteral("Consulta item"));
    setModal(true);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_consumable->setObjectName(QStringLiteral("CheckBox1"));
    m_grid->setObjectName(QStringLiteral("SMDBGrid1"));
    m_select->setObjectName(QStringLiteral("sButton1"));
    m_close->setObjectName(QStringLiteral("sButton2"));
    // Keeps Enter on a focused button from clicking it, so that keyPressEvent can move the focus
    // instead.
    m_select->setAutoDefault(false);
    m_close->setAutoDefault(false);
    // Column 2 is the stock quantity, which filtrar supplies as text.
    m_model->setRightAligned(2);

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    grid::apply(m_grid, {.stretchColumn = 1});

    auto *heading = new QLabel(QStringLiteral("Consulta item"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    heading->setFont(hf);
    auto *search = new QVBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Item para busca"), this));
    search->addWidget(m_edit);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_consumable);
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading);
    lay->addLayout(search);
    lay->addWidget(m_grid, 1);
    lay->addLayout(buttons);
    resize(640, 460);

    connect(m_edit, &QLineEdit::textChanged, this, &ItemPicker::filtrar);
    connect(m_consumable, &QCheckBox::toggled, this, &ItemPicker::consumableToggled);
    connect(m_select, &QPushButton::clicked, this, &ItemPicker::choose);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &ItemPicker::choose);
}

void ItemPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const bool only = session().SoConsumivel == QLatin1String("S");
    {
        // Without the blocker, setting the box would call consumableToggled and run the query once
        // more before the filtrar below. The inner braces end the block early, so later clicks are
        // noticed.
        const QSignalBlocker block(m_consumable);
        m_consumable->setChecked(only);
    }
    filtrar();
    m_edit->setFocus();
}

void ItemPicker::consumableToggled(bool on)
{
    // The session is written first because filtrar reads the flag from there, not from the
    // checkbox.
    session().SoConsumivel = on ? QStringLiteral("S") : QStringLiteral("N");
    filtrar();
}

void ItemPicker::filtrar()
{
    const Session &s = session();
    m_rows = m_query.list(s.TipoItemAtual, m_edit->text(), s.SoConsumivel == QLatin1String("S"));
    QVector<QVector<QVariant>> cells;
    cells.reserve(m_rows.size());
    for (const ItemRow &r : std::as_const(m_rows)) {
        // A missing quantity leaves the cell blank, so it can be told from a real zero, shown as
        // "0.00"; 2.5 shows as "2.50".
        const QVariant q = r.quantidade.isNull() ? QVariant() : QVariant(QString::number(r.quantidade.toDouble(), 'f', 2));
        cells.push_back({r.codigo, r.nome, q, r.unidade});
    }
    m_model->setRows(std::move(cells));
    // Gives choose a current row without a click.
    if (!m_rows.isEmpty())
        m_grid->selectRow(0);
}

void ItemPicker::choose()
{
    const QModelIndex cur = m_grid->currentIndex();
    // Falls back to the first row when no cell is current. An empty list gives -1, and value(-1)
    // is a default row.
    const int row = cur.isValid() ? cur.row() : (m_rows.isEmpty() ? -1 : 0);
    session().CodigoItemAtual = m_rows.value(row).codigo;
    accept();
}

void ItemPicker::done(int result)
{
    // However the window closes, the consumable filter does not carry over.
    session().SoConsumivel = QStringLiteral("N");
    QDialog::done(result);
}

void ItemPicker::keyPressEvent(QKeyEvent *event)
{
    // Enter steps to the next control instead of reaching QDialog; Escape still goes there and
    // cancels.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tav
