/*
 * Lists the CAs found for the session's current EPI and makes the one double-clicked its default.
 * The constructor fixes the EPI code and carregaCAs() fills m_list and the grid in step, so a grid
 * row is also an index into m_list. choose() keeps the selected entry in m_choice and writes it
 * either through the shared TblEPI dataset, when that stands on the same EPI, or directly to the
 * table. The dialog ends through done(), which empties the grid.
 */
#include "registries/organisation/windows/DefaultCaWindow.h"

#include "data/module/DataModule3.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/connection/Connection.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

namespace {
// The dataset's name is taken only when its current row has this very code; a closed dataset, one
// without a current row or one on another EPI falls through to the database.
QString epiName(QSqlDatabase db, const QString &codigo)
{
    // The shared dataset of EPIs is where the registry stands.
    if (dm::DataModule3 *m = dm::DataModule3::current())
        if (dm::Dataset *epi = m->dataset(QStringLiteral("TblEPI")))
            if (epi->isOpen() && epi->currentIndex() >= 0 && epi->value(QStringLiteral("Codigo")).toString() == codigo)
                return epi->value(QStringLiteral("Nome")).toString();
    return org::nomeEpi(db, codigo);
}
} // namespace

// The code is copied from the session once, so a later change of the current item does not move an
// open dialog to another EPI.
DefaultCaWindow::DefaultCaWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_codigo(session().CodigoItemAtual)
{
    setObjectName(QStringLiteral("TForm92"));
    setWindowTitle(QStringLiteral("CA padrão para o EPI"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(orgwin::heading(QStringLiteral("Seleção de CA padrão para o EPI"), this));
    auto *form = new QFormLayout;
    auto *code = new QLabel(m_codigo, this);
    code->setObjectName(QStringLiteral("lbCodigo"));
    auto *name = new QLabel(epiName(db, m_codigo), this);
    name->setObjectName(QStringLiteral("lbNome"));
    form->addRow(QStringLiteral("Código"), code);
    form->addRow(QStringLiteral("EPI"), name);
    main->addLayout(form);

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Dt Validade"), QStringLiteral("CA"), QStringLiteral("Fabricante")});
    m_grid = orgwin::grid(this, m_model, "DBGrid1", 2);
    main->addWidget(m_grid, 1);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { choose(i.row()); });
    main->addWidget(new QLabel(QStringLiteral("Duplo clique para o CA padrão "), this));

    auto *buttons = new QHBoxLayout;
    // 1 and -1 are steps, 2 and -2 mean last and first. With five rows and row 4 current, a step
    // of 1 gives 5 and is bound to 4. The lambda is copied into each connection, so it outlives
    // the constructor.
    auto move = [this](int to) {
        const int rows = m_model->rowCount();
        if (rows == 0)
            return;
        const int cur = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
        const int row = to == -2 ? 0 : to == 2 ? rows - 1 : qBound(0, cur + to, rows - 1);
        m_grid->selectRow(row);
    };
    QPushButton *first = orgwin::button(QStringLiteral("|<"), "btnPrimeiro", this, buttons);
    QPushButton *prior = orgwin::button(QStringLiteral("<"), "btnAnterior", this, buttons);
    QPushButton *next = orgwin::button(QStringLiteral(">"), "btnProximo", this, buttons);
    QPushButton *last = orgwin::button(QStringLiteral(">|"), "btnUltimo", this, buttons);
    buttons->addStretch();
    QPushButton *fecha = orgwin::button(QStringLiteral("Fecha"), "sButton4", this, buttons);
    main->addLayout(buttons);
    connect(first, &QPushButton::clicked, this, [move] { move(-2); });
    connect(prior, &QPushButton::clicked, this, [move] { move(-1); });
    connect(next, &QPushButton::clicked, this, [move] { move(1); });
    connect(last, &QPushButton::clicked, this, [move] { move(2); });
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 400);
    carregaCAs();
}

// Old rows are removed first, so a second call does not list them twice. Nothing may reorder the
// model alone, as choose() uses the row number on m_list.
void DefaultCaWindow::carregaCAs()
{
    m_list = org::carregaCAs(m_db, m_codigo);
    m_model->removeRows(0, m_model->rowCount());
    for (const org::CaChoice &c : std::as_const(m_list)) {
        auto *date = new QStandardItem;
        // The date is set as a value, not as text, which leaves its formatting to the view.
        // Without a valid date the cell stays blank.
        if (c.validade.isValid())
            date->setData(c.validade, Qt::DisplayRole);
        m_model->appendRow({date, new QStandardItem(c.ca), new QStandardItem(c.fabricante)});
    }
    if (!m_list.isEmpty())
        m_grid->selectRow(0);
}

// The range check turns away -1, the row of an invalid index.
void DefaultCaWindow::choose(int row)
{
    if (row < 0 || row >= m_list.size())
        return;
    m_choice = m_list[row];
    m_chosen = true;
    // The registry edits the shared EPI row: when it stands on this EPI the values go
    // into that row; otherwise straight into the table.
    dm::Dataset *epi = nullptr;
    if (dm::DataModule3 *m = dm::DataModule3::current())
        epi = m->dataset(QStringLiteral("TblEPI"));
    if (epi && epi->isOpen() && epi->currentIndex() >= 0 && epi->value(QStringLiteral("Codigo")).toString() == m_codigo) {
        // A row already being edited or inserted is used as it is; edit() is called only for a row
        // at rest, and when it fails nothing is set.
        const bool wasEditing = epi->state() == dm::State::Edit || epi->state() == dm::State::Insert;
        if (wasEditing || epi->edit()) {
            epi->setValue(QStringLiteral("CA"), m_choice.ca);
            if (m_choice.validade.isValid())
                epi->setValue(QStringLiteral("Validade"), m_choice.validade);
            epi->setValue(QStringLiteral("Fabricante"), m_choice.fabricante);
            if (epi->post() == dm::PostResult::Posted)
                epi->edit(); // back in edit mode, as the registry expects
            else
                connection::reportRefusal(epi->lastErrorText(), epi->lastServerText());
        }
    } else {
        QString err;
        if (!org::gravaCAPadrao(m_db, m_codigo, m_choice, &err))
            error(err);
    }
    accept();
}

// Accepting, the close button and Escape all end here. m_choice is left alone, so the selection
// outlasts the grid, but showing the same dialog again needs carregaCAs() first.
void DefaultCaWindow::done(int r)
{
    m_model->removeRows(0, m_model->rowCount());
    QDialog::done(r);
}

} // namespace tav
