/*
 * Lets the user pick a supplier by name from a list laid over the parent window. Every change of
 * the name field runs refresh, which searches the database and refills the model behind the grid.
 * A double click or the "X" button ends in choose, which hides the panel and sends the current
 * row's code by the chosen signal. The panel keeps its search text between openings, and open
 * lists again for that text.
 */
#include "registries/widgets/SupplierPanel.h"

#include "data/pickers/RowsModel.h"
#include "platform/Prompt.h"
#include "registries/core/SupplierSearch.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

SupplierPanel::SupplierPanel(QSqlDatabase db, QWidget *parent)
    : QFrame(parent), m_db(std::move(db))
{
    setObjectName(QStringLiteral("PanelFornecedores"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("FORNECEDORES"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    top->addWidget(title);
    top->addStretch();
    m_close = new QPushButton(QStringLiteral("X"), this);
    m_close->setObjectName(QStringLiteral("BtnFechaFornecedores"));
    m_close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(m_close);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Busca pelo nome"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EdtBuscaFornecedor"));
    layout->addWidget(m_name);
    m_model = new RowsModel({QStringLiteral("Código"), QStringLiteral("Nome")}, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridFornecedores"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
    resize(420, 320);
    // An explicit hide keeps the panel from appearing when its parent is shown.
    hide();

    connect(m_name, &QLineEdit::textChanged, this, &SupplierPanel::refresh);
    // The flag is tested at each double click, so setDoubleClickChooses can be called after
    // construction.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_doubleClickChooses)
            choose();
    });
    connect(m_close, &QPushButton::clicked, this, &SupplierPanel::choose);
}

QString SupplierPanel::currentCode() const
{
    if (m_model->rowCount() == 0)
        return QString();
    const QModelIndex cur = m_grid->currentIndex();
    // With no current row the first one counts, so a list that is not empty always has a row to
    // hand over.
    return m_model->cell(cur.isValid() ? cur.row() : 0, 0).toString();
}

int SupplierPanel::rowCount() const { return m_model->rowCount(); }

void SupplierPanel::open()
{
    refresh();
    // In a parent of 1000 by 700 a panel of 420 by 320 goes to x 290, y 190. The top never goes
    // above the parent's edge, however low the parent is.
    if (QWidget *p = parentWidget())
        move((p->width() - width()) / 2, qMax(0, (p->height() - height()) / 2));
    show();
    raise();
    m_name->setFocus();
}

void SupplierPanel::refresh()
{
    QList<suppliers::Supplier> list;
    QString err;
    // After a failed search the former rows stay in the grid.
    if (!suppliers::search(m_db, m_name->text(), &list, &err)) {
        error(err);
        return;
    }
    QVector<QVector<QVariant>> rows;
    rows.reserve(list.size());
    for (const suppliers::Supplier &s : list)
        rows.push_back({s.codigo, s.nome});
    m_model->setRows(std::move(rows));
    // The first row becomes current after each search, so "X" hands that one over unless the user
    // moves to another.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    m_grid->resizeColumnToContents(0);
}

void SupplierPanel::choose()
{
    // The code is read and the panel hidden before the signal goes out, so a receiver that opens a
    // window or message does not find the panel in front. An empty list sends nothing.
    const QString code = currentCode();
    hide();
    if (!code.isEmpty())
        emit chosen(code);
}

} // namespace tav
