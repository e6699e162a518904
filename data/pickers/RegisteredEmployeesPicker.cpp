/*
 * Shows the employees in a grid that fills itself page by page and puts the chosen number in the
 * session. Typing, a radio button or a column title leads to reload(), which restarts the model
 * with the current sort, text and situation; the model then reads the first page and later ones as
 * the view asks for them. Each read starts at the number of rows already held, so the model's row
 * list doubles as the paging position. Choosing reads the grid's current row, which reload() sets
 * to the first one.
 */
#include "data/pickers/RegisteredEmployeesPicker.h"

#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Days.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

// The rows read so far; the view asks for the next page when it scrolls to the end.
class RegisteredEmployeesModel : public QAbstractTableModel {
public:
    RegisteredEmployeesModel(const RegisteredEmployees &query, QObject *parent)
        : QAbstractTableModel(parent), m_query(query) {}

    // Drops the rows and reads the first page under the new criteria, inside one model reset so
    // that the view never sees old rows with the new filter.
    void restart(const QString &sort, const QString &text, Situacao s)
    {
        beginResetModel();
        m_sort = sort;
        m_text = text;
        m_situacao = s;
        // Must come before readPage(), which takes its offset from the number of rows held.
        m_rows.clear();
        m_more = true;
        m_rows = readPage();
        endResetModel();
    }
    const QList<RegisteredEmployee> &rows() const { return m_rows; }
    void setBoldColumn(int c)
    {
        m_bold = c;
        // The fonts come from headerData, so the whole header is announced: the old bold title has
        // to be redrawn as well as the new one.
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_rows.size()); }
    // The same count and order as RegisteredEmployees::fields(), which turns a clicked section
    // into its sort field.
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 8; }
    bool canFetchMore(const QModelIndex &p) const override { return !p.isValid() && m_more; }
    void fetchMore(const QModelIndex &p) override
    {
        if (p.isValid() || !m_more)
            return;
        // Read before the insert is announced, since beginInsertRows needs the exact range. With
        // 200 rows held and 37 read, it announces rows 200 to 236.
        const QList<RegisteredEmployee> next = readPage();
        // An empty page comes up when the total is an exact multiple of the page size, or on a
        // failed read; an insert of no rows must not be announced.
        if (next.isEmpty())
            return;
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + next.size()) - 1);
        m_rows += next;
        endInsertRows();
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole || !i.isValid() || i.row() >= m_rows.size())
            return {};
        const RegisteredEmployee &e = m_rows.at(i.row());
        switch (i.column()) {
        case 0: return e.matricula;
        case 1: return e.nome;
        case 2: return e.cpf;
        case 3: return e.cargo;
        case 4: return e.setor;
        case 5: return shownDate(e.admissao);
        case 6: return e.contrato;
        case 7: return shownDate(e.demissao);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const QStringList titles{QStringLiteral("MatrÍcula"), QStringLiteral("Nome"),  QStringLiteral("CPF"),
                                        QStringLiteral("Cargo"),     QStringLiteral("Setor"), QStringLiteral("Dt_Admissão"),
                                        QStringLiteral("Contrato"),  QStringLiteral("Dt Desligamento")};
        if (o != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return titles.value(section);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::darkBlue);
        if (role == Qt::FontRole && section == m_bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }

private:
    // Reads the page that follows the rows held and updates m_more, but leaves adding the rows to
    // the caller, which has to wrap the change in the right model signals.
    QList<RegisteredEmployee> readPage()
    {
        const QList<RegisteredEmployee> page =
            m_query.page(m_sort, m_text, m_situacao, int(m_rows.size()), RegisteredEmployeesPicker::kPageSize);
        // A full page means there may be more: 400 matches take two full reads and a third, empty
        // one to end the list, while 437 end with the short page of 37.
        m_more = page.size() == RegisteredEmployeesPicker::kPageSize; // a failed read ends the list
        return page;
    }

    // Held by reference: it is the dialog's own m_query, declared there before the model and
    // therefore built first.
    const RegisteredEmployees &m_query;
    QString m_sort = QStringLiteral("Nome");
    QString m_text;
    Situacao m_situacao = Situacao::AtivosEDesligados;
    QList<RegisteredEmployee> m_rows;
    bool m_more = false;
    // Column 1 is "Nome", matching the initial sort field.
    int m_bold = 1;
};

RegisteredEmployeesPicker::RegisteredEmployeesPicker(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_query(std::move(db))
    , m_label(new QLabel(RegisteredEmployees::initialLabel(), this))
    , m_edit(new QLineEdit(this))
    , m_grid(new QTableView(this))
    , m_model(new RegisteredEmployeesModel(m_query, this))
    , m_radio(new QButtonGroup(this))
    , m_select(new QPushButton(QStringLiteral("Seleciona e fecha"), this))
    , m_close(new QPushButton(QStringLiteral("Fecha"), this))
{
    setObjectName(QStringLiteral("TForm74"));
    setWindowTitle(QStringLiteral("Empregados cadastrados"));
    setModal(true);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_grid->setObjectName(QStringLiteral("SMDBGrid1"));
    m_select->setObjectName(QStringLiteral("sButton1"));
    m_close->setObjectName(QStringLiteral("sButton2"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would click one
    // instead of moving the focus in keyPressEvent.
    for (QPushButton *b : {m_select, m_close})
        b->setAutoDefault(false);

    auto *header = new QLabel(QStringLiteral("Empregados cadastrados"), this);
    QFont hf = header->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 4);
    header->setFont(hf);

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionsClickable(true);
    grid::apply(m_grid, {.stretchColumn = 1});

    auto *radioBox = new QGroupBox(this);
    radioBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto *radioLay = new QHBoxLayout(radioBox);
    const QStringList radios{QStringLiteral("Ativos e desligados"), QStringLiteral("Somento ativos"),
                             QStringLiteral("Somente desligados"), QStringLiteral("Somenta inativos (afastados)")};
    for (int i = 0; i < radios.size(); ++i) {
        auto *rb = new QRadioButton(radios.at(i), radioBox);
        // The button id is the position in the list and is cast to Situacao in reload(), so the
        // texts above must stay in the order of the enum.
        m_radio->addButton(rb, i);
        radioLay->addWidget(rb);
    }
    m_radio->button(0)->setChecked(true);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(m_label);
    filterRow->addWidget(m_edit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(radioBox);
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(header);
    lay->addLayout(filterRow);
    lay->addWidget(m_grid, 1);
    lay->addLayout(buttons);
    resize(900, 560);

    connect(m_edit, &QLineEdit::textChanged, this, &RegisteredEmployeesPicker::reload);
    // idClicked comes from user clicks only, not from setChecked, which is why setSituacao calls
    // reload() itself.
    connect(m_radio, &QButtonGroup::idClicked, this, &RegisteredEmployeesPicker::reload);
    connect(m_select, &QPushButton::clicked, this, &RegisteredEmployeesPicker::choose);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &RegisteredEmployeesPicker::choose);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { sortBy(RegisteredEmployees::fields().value(section)); });
}

QString RegisteredEmployeesPicker::labelText() const { return m_label->text(); }

// The first show sets the sort back to the name and reads the list; a sort chosen before that is
// lost, but a text already in the edit and the checked radio button are kept and used. Later shows
// leave the list as it was.
void RegisteredEmployeesPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_sortField = QStringLiteral("Nome");
    m_model->setBoldColumn(1);
    m_label->setText(RegisteredEmployees::initialLabel());
    reload();
    m_edit->setFocus();
}

void RegisteredEmployeesPicker::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next control.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RegisteredEmployeesPicker::setSituacao(Situacao s)
{
    m_radio->button(int(s))->setChecked(true);
    reload();
}

// Sets the field first, as the bold title, the label and the reload are all taken from it. Sorting
// by "Dt_Admissao" makes column 5 bold, yet the label names "Nome", the field searched for dates.
void RegisteredEmployeesPicker::sortBy(const QString &field)
{
    m_sortField = RegisteredEmployees::sortFieldFor(field);
    // indexOf finds the field because sortFieldFor returns a name from that same list.
    m_model->setBoldColumn(int(RegisteredEmployees::fields().indexOf(m_sortField)));
    m_label->setText(RegisteredEmployees::labelFor(m_sortField));
    reload();
}

void RegisteredEmployeesPicker::reload()
{
    // checkedId() is -1 when no button is checked; it is raised to 0, the situation that adds no
    // condition.
    m_model->restart(m_sortField, m_edit->text(), Situacao(qMax(0, m_radio->checkedId())));
    // The reset cleared the current row, so the first one is selected again to give choose() a row
    // to take.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

int RegisteredEmployeesPicker::rowCount() const { return m_model->rowCount(); }
// A row outside the list gives an empty number, because value() falls back to a default row.
QString RegisteredEmployeesPicker::matriculaAt(int row) const { return m_model->rows().value(row).matricula; }

// With no current row the index is invalid and its row is -1, so matriculaAt returns an empty
// text. The session is written before accept(), so the number is in place once the modal run
// returns.
void RegisteredEmployeesPicker::choose()
{
    // On an empty list the number is emptied, as the other picker does: no choice.
    session().MatriculaAtual = matriculaAt(m_grid->currentIndex().row());
    accept();
}

} // namespace tav
