/*
 * Runs the search dialogs that pick an entity or a holder for a loan. One class serves both kinds:
 * the kind fixes the columns, the registry query and the session fields written. Each search
 * refills a record list and the grid together, row for row, so a grid row number is also an index
 * into the list. The two functions at the end run the dialog modally and report whether a row was
 * chosen, and the caller then reads the choice from the session.
 */
#include "loans/windows/LoanPickers.h"

#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::loans {

// The headings set here must match, in number and order, the cells reload() pushes for the same
// kind: two for entities, four for holders.
LoanPicker::LoanPicker(QSqlDatabase db, Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_registry(std::move(db))
    , m_kind(kind)
    , m_edit(new QLineEdit(this))
    , m_grid(new QTableView(this))
    , m_model(new RowsModel(kind == Entities ? QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}
                                             : QStringList{QStringLiteral("Matrícula"), QStringLiteral("Nome"),
                                                           QStringLiteral("Ent"), QStringLiteral("Nome da entidade")},
                            this))
{
    const bool entities = kind == Entities;
    setObjectName(entities ? QStringLiteral("TForm104") : QStringLiteral("TForm106"));
    setWindowTitle(entities ? QStringLiteral("Visualiza entidades habilitadas a receber empréstimos")
                            : QStringLiteral("Visualiza titulares"));
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    if (entities) {
        auto *head = new QLabel(QStringLiteral("Visualiza entidades para empréstimo"), this);
        head->setObjectName(QStringLiteral("heading"));
        QFont f = head->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        head->setFont(f);
        head->setAlignment(Qt::AlignCenter);
        lay->addWidget(head);
    }
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(entities ? QStringLiteral("Entidade") : QStringLiteral("Titular"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setMaxLength(60);
    label->setBuddy(m_edit);
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    lay->addLayout(row);
    m_grid->setObjectName(QStringLiteral("SMDBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // Column 1 is the name in both kinds.
    grid::apply(m_grid, {.stretchColumn = 1});
    lay->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton1"));
    // Keeps Enter in the search field from closing the dialog through this button.
    fecha->setAutoDefault(false);
    buttons->addWidget(fecha);
    lay->addLayout(buttons);
    resize(entities ? 520 : 720, 460);

    // The query runs again at each change of the text, not on a separate search command.
    connect(m_edit, &QLineEdit::textChanged, this, &LoanPicker::reload);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { choose(i.row()); });
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    // No text change has happened yet, so the first list has to be asked for here.
    reload();
}

void LoanPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_edit->setFocus();
}

int LoanPicker::rowCount() const { return int(m_kind == Entities ? m_entities.size() : m_holders.size()); }

// Replaces the list of the current kind and then the grid's rows from it, in the same order.
// choose() depends on that order; sorting or filtering only one of the two would hand back the
// wrong record.
void LoanPicker::reload()
{
    QString err;
    QVector<QVector<QVariant>> cells;
    if (m_kind == Entities) {
        m_entities = m_registry.findEntities(m_edit->text(), &err);
        for (const EntityRecord &e : std::as_const(m_entities))
            cells.push_back({e.codigo, e.nome});
    } else {
        m_holders = m_registry.findHolders(m_edit->text(), &err);
        for (const HolderRecord &h : std::as_const(m_holders))
            cells.push_back({h.matricula, h.nome, h.empresa, h.nomeEntidade});
    }
    m_model->setRows(std::move(cells));
    // Shown last, when list and grid already agree, so the message never stands over rows from an
    // earlier search.
    if (!err.isEmpty())
        error(err);
}

void LoanPicker::choose(int row)
{
    // With 3 rows, only 0 to 2 pass; an invalid index gives -1 and leaves the dialog open and the
    // session alone.
    if (row < 0 || row >= rowCount())
        return;
    Session &s = session();
    if (m_kind == Entities) {
        s.EntidadeAtual = m_entities.at(row).codigo;
    } else {
        s.MatriculaAtual = m_holders.at(row).matricula;
        // A holder brings its entity along, so both session fields describe the same record.
        s.EntidadeAtual = m_holders.at(row).empresa;
    }
    // Comes after the session is written, because Accepted tells the caller the choice is there to
    // read.
    accept();
}

// The picker lives only for this call; the result outlives it in the session.
bool chooseEntity(const QSqlDatabase &db, QWidget *parent)
{
    LoanPicker w(db, LoanPicker::Entities, parent);
    return pickers::runPicker(w) == QDialog::Accepted;
}

bool chooseHolder(const QSqlDatabase &db, QWidget *parent)
{
    LoanPicker w(db, LoanPicker::Holders, parent);
    return pickers::runPicker(w) == QDialog::Accepted;
}

} // namespace tav::loans
