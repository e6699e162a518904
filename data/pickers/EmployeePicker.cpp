/*
 * Shows employees in a modal grid that narrows as the user types, and puts the chosen number in
 * the session's MatriculaAtual. The controls are gathered into an EmployeeFilter by currentFilter,
 * and reload passes it to EmployeeQuery, which works on a roster held in memory. The rows it
 * returns are kept in m_rows in the same order as the grid, so a grid row number is also an index
 * into m_rows. Nothing is read at construction; the first show sorts by name, which triggers the
 * first load. Leaving by "Fecha" does not touch the session.
 */
#include "data/pickers/EmployeePicker.h"

#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "data/session/Session.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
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

namespace {
// Position of "Vencido" in kFields and in the model's headings; the three must stay in step when a
// column is added or moved.
const int kVencidoColumn = 4;
// Field name by grid section. The first four are spelled exactly as in EmployeeQuery::sortColumns,
// because sortBy looks the sort column up here with a case-sensitive indexOf.
const QStringList kFields = {QStringLiteral("matricula"), QStringLiteral("Nome"), QStringLiteral("Cargo"),
                             QStringLiteral("Setor"), QStringLiteral("Vencido")};
} // namespace

EmployeePicker::EmployeePicker(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_query(std::move(db))
    , m_label(new QLabel(this))
    , m_edit(new QLineEdit(this))
    , m_grid(new QTableView(this))
    , m_model(new RowsModel({QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Cargo"),
                             QStringLiteral("Setor"), QStringLiteral("Vencido")},
                            this))
    , m_inactive(new QCheckBox(QStringLiteral("Mostra inativos"), this))
    , m_dismissed(new QCheckBox(QStringLiteral("Mostra demitidos"), this))
    , m_overdue(new QCheckBox(QStringLiteral("Mostra quantidade de itens vencidos"), this))
    , m_radio(new QButtonGroup(this))
    , m_filterButton(new QPushButton(QStringLiteral("Filtrar"), this))
    , m_select(new QPushButton(QStringLiteral("Seleciona"), this))
    , m_close(new QPushButton(QStringLiteral("Fecha"), this))
{
    setObjectName(QStringLiteral("TForm29"));
    setWindowTitle(QStringLiteral("Visualização de empregados"));
    setModal(true);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_grid->setObjectName(QStringLiteral("SMDBGrid1"));
    m_inactive->setObjectName(QStringLiteral("CheckBox2"));
    m_dismissed->setObjectName(QStringLiteral("CheckBox1"));
    m_overdue->setObjectName(QStringLiteral("CheckBox3"));
    m_filterButton->setObjectName(QStringLiteral("Button1"));
    m_select->setObjectName(QStringLiteral("sButton1"));
    m_close->setObjectName(QStringLiteral("sButton2"));
    // An auto-default button would be clicked by Enter while it has the focus. With this off, the
    // key goes on to keyPressEvent, which moves the focus instead.
    for (QPushButton *b : {m_filterButton, m_select, m_close})
        b->setAutoDefault(false);

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    grid::apply(m_grid, {.stretchColumn = 1});
    // Must come after setModel: until the model is set the header has no sections, and hiding a
    // column would do nothing.
    m_grid->setColumnHidden(kVencidoColumn, true);

    auto *radioBox = new QGroupBox(QStringLiteral("Filtro vencidos"), this);
    radioBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto *radioLay = new QVBoxLayout(radioBox);
    const QStringList radios = {QStringLiteral("Somente com itens vencidos"),
                                QStringLiteral("Somentes com itens não vencidos"),
                                QStringLiteral("Vencidos e não vencidos")};
    for (int i = 0; i < radios.size(); ++i) {
        auto *rb = new QRadioButton(radios.at(i), radioBox);
        // The button id is the position in the list: 0 only overdue, 1 only not overdue, 2 both.
        // setOverdueFilter and currentFilter rely on these numbers, so reordering the texts means
        // changing them too.
        m_radio->addButton(rb, i);
        radioLay->addWidget(rb);
    }
    m_radio->button(2)->setChecked(true);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(m_label);
    filterRow->addWidget(m_edit, 1);
    filterRow->addWidget(m_filterButton);
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(m_inactive);
    boxes->addWidget(m_dismissed);
    boxes->addWidget(m_overdue);
    boxes->addStretch();
    auto *options = new QHBoxLayout;
    options->addLayout(boxes);
    options->addWidget(radioBox);
    options->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_close);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(filterRow);
    lay->addWidget(m_grid, 1);
    lay->addLayout(options);
    lay->addLayout(buttons);
    resize(760, 520);

    connect(m_edit, &QLineEdit::textChanged, this, &EmployeePicker::reload);
    connect(m_dismissed, &QCheckBox::toggled, this, &EmployeePicker::reload);
    connect(m_inactive, &QCheckBox::toggled, this, &EmployeePicker::reload);
    connect(m_overdue, &QCheckBox::toggled, this, &EmployeePicker::overdueToggled);
    // If the fresh read fails, the previous roster stays and is filtered again. The overdue counts
    // are not read again here; ticking their box does that.
    connect(m_filterButton, &QPushButton::clicked, this, [this] {
        m_query.loadRoster(); // "Filtrar" also reads the employees afresh
        reload();
    });
    connect(m_select, &QPushButton::clicked, this, &EmployeePicker::choose);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &EmployeePicker::choose);
    // A click on section 4 passes "Vencido", which is not a sortable column, so sortBy falls back
    // to "Nome".
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { sortBy(kFields.value(section)); });
    m_label->setText(labelText());
}

QString EmployeePicker::labelText() const { return QStringLiteral("Filtrar - >") + m_sortColumn; }

void EmployeePicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before sortBy so that the initial sort, load and focus happen on the first show only; a
    // later show keeps the user's sort column and text.
    m_shown = true;
    sortBy(QStringLiteral("Nome"));
    m_edit->setFocus();
}

void EmployeePicker::setOverdueFilter(OverdueFilter f)
{
    // Takes effect at the next load, as the group does.
    m_radio->button(f == OverdueFilter::OnlyOverdue ? 0 : f == OverdueFilter::OnlyNotOverdue ? 1 : 2)->setChecked(true);
}

// The sort column is also the column searched, so changing it changes which rows match the typed
// text as well as their order. That is why it ends in a full reload.
void EmployeePicker::sortBy(const QString &field)
{
    m_sortColumn = EmployeeQuery::sortColumnFor(field);
    m_label->setText(labelText());
    const int section = int(kFields.indexOf(m_sortColumn));
    // With the indicator shown, the header flips its arrow on a repeated click. The rows are
    // sorted ascending in every case, so the arrow is put back to match them.
    m_grid->horizontalHeader()->setSortIndicator(section, Qt::AscendingOrder);
    QFont normal = m_grid->horizontalHeader()->font();
    normal.setBold(false);
    for (int i = 0; i < kFields.size(); ++i) {
        QFont f = normal;
        f.setBold(i == section);
        m_model->setHeaderData(i, Qt::Horizontal, f, Qt::FontRole);
    }
    reload();
}

// Ticking only loads the counts. The column appears, or disappears after unticking, at the next
// reload, since reload decides its visibility.
void EmployeePicker::overdueToggled(bool on)
{
    // The counts are taken afresh each time the box is ticked and kept; keystrokes only
    // filter.
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_query.loadOverdueCounts(tav::today());
        QApplication::restoreOverrideCursor();
    }
}

EmployeeFilter EmployeePicker::currentFilter() const
{
    EmployeeFilter f;
    f.text = m_edit->text();
    f.sortColumn = m_sortColumn;
    f.showDismissed = m_dismissed->isChecked();
    f.showInactive = m_inactive->isChecked();
    f.countOverdue = m_overdue->isChecked();
    // No checked button gives -1, which ends up as All, like id 2.
    const int id = m_radio->checkedId();
    f.overdue = id == 0 ? OverdueFilter::OnlyOverdue : id == 1 ? OverdueFilter::OnlyNotOverdue : OverdueFilter::All;
    return f;
}

void EmployeePicker::reload()
{
    const EmployeeFilter f = currentFilter();
    // After a failed read the roster still counts as not loaded, so the list stays empty and the
    // next reload, even from a keystroke, tries again.
    if (!m_query.rosterLoaded())
        m_query.loadRoster();
    m_rows = m_query.filterRoster(f);
    QVector<QVector<QVariant>> cells;
    cells.reserve(m_rows.size());
    // The cells must follow the column order of the headings. With the count off, the last one is
    // left null instead of showing a misleading 0.
    for (const EmployeeRow &r : std::as_const(m_rows))
        cells.push_back({r.matricula, r.nome, r.cargo, r.setor, f.countOverdue ? QVariant(r.vencido) : QVariant()});
    m_model->setRows(std::move(cells));
    m_grid->setColumnHidden(kVencidoColumn, !f.countOverdue);
    // Makes the first match the current row, so "Seleciona" can be pressed straight after typing.
    if (!m_rows.isEmpty())
        m_grid->selectRow(0);
}

int EmployeePicker::rowCount() const { return int(m_rows.size()); }
// QList::value returns a default EmployeeRow for a row out of range, so this gives an empty number
// and vencidoAt gives 0.
QString EmployeePicker::matriculaAt(int row) const { return m_rows.value(row).matricula; }
int EmployeePicker::vencidoAt(int row) const { return m_rows.value(row).vencido; }
bool EmployeePicker::vencidoColumnShown() const { return !m_grid->isColumnHidden(kVencidoColumn); }

void EmployeePicker::choose()
{
    // An empty list hands back an empty number, which callers take as no choice.
    const QModelIndex cur = m_grid->currentIndex();
    // Without a current cell the first row is taken. For an empty list the index is -1, for which
    // value() yields a blank row.
    const int row = cur.isValid() ? cur.row() : (m_rows.isEmpty() ? -1 : 0);
    session().MatriculaAtual = m_rows.value(row).matricula;
    accept();
}

void EmployeePicker::keyPressEvent(QKeyEvent *event)
{
    // Enter moves to the next control, as Tab does, and is not passed to QDialog; other keys, such
    // as Escape to cancel, keep their usual dialog behaviour.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tav
