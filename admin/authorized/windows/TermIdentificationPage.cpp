/*
 * Lists past returns of EPI, tools and miscellaneous items with their term numbers, and fills
 * those numbers in. Each tab has its own ReturnRowsModel, which pages through one history under
 * the filter that verificahistoricos() last gave to load(). A number gets into a return in two
 * ways: typed into the last column, through setData(), or taken from a delivery that buscaTermo()
 * found and the user double-clicked, through deliveryChosen(). The second way depends on m_found,
 * m_searched and m_searchedKey, which the search sets and the double click reads.
 */
#include "admin/authorized/windows/TermIdentificationPage.h"

#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"
#include "shell/formats/FieldRules.h"
#include "shell/formats/Formats.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tav::authorized {

// ---- the grid model ----

ReturnRowsModel::ReturnRowsModel(QSqlDatabase db, ReturnHistory history, QObject *parent)
    : QAbstractTableModel(parent), m_query(std::move(db)), m_history(history)
{
}

// The filter is kept because fetchMore() has to ask for the following pages under the same one,
// whatever the page's fields show by then.
void ReturnRowsModel::load(const TermFilter &filter)
{
    beginResetModel();
    m_filter = filter;
    bool ok = false;
    m_rows = m_query.page(m_history, m_filter, 0, kPageSize, &ok);
    // A full page means that more may follow: 200 rows keep m_more true, 150 end the list. When
    // exactly 200 rows exist, one further fetch comes back empty and ends it. A failed query ends
    // it too, so the view does not go on asking.
    m_more = ok && m_rows.size() == kPageSize;
    endResetModel();
}

void ReturnRowsModel::close()
{
    // m_more has to go together with the rows: left true, it would let the view fetch from offset
    // 0 into the list just emptied.
    beginResetModel();
    m_rows.clear();
    m_more = false;
    endResetModel();
}

const ReturnRow *ReturnRowsModel::rowAt(int row) const
{
    // An invalid index has row -1 and so gives null. The pointer goes into m_rows and holds only
    // until the next load, fetch or close.
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

// The rows hang under the invalid root index; a cell of a table has no children, so a valid parent
// reports 0 here and in columnCount().
int ReturnRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int ReturnRowsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 8; }

QVariant ReturnRowsModel::data(const QModelIndex &index, int role) const
{
    // Display and edit role share one value, so the editor opens with the text the cell shows. A
    // null numeroResp gives an empty cell.
    const ReturnRow *r = rowAt(index.row());
    if (!r || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    switch (index.column()) {
    case 0: return r->matricula;
    case 1: return fmt::date(r->data);
    case 2: return r->hora.isValid() ? r->hora.toString(QStringLiteral("HH:mm")) : QString();
    case 3: return r->codigo;
    case 4: return r->descricao;
    case 5: return fmt::number(r->quantidade, 2, false);
    case 6: return r->numeroDevol;
    case 7: return r->numeroResp;
    }
    return {};
}

QVariant ReturnRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The order here, the cases in data() and the 8 in columnCount() belong together. Column 7,
    // the last, is also addressed by its number in flags() and setData(), so a column inserted
    // before it means changing all of them.
    static const QStringList heads{QStringLiteral("Matrícula"), QStringLiteral("Data"),      QStringLiteral("Hora"),
                                   QStringLiteral("Código"),    QStringLiteral("Descrição"), QStringLiteral("Qtdade"),
                                   QStringLiteral("Nº Devol"),  QStringLiteral("Nº Resp")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return heads.value(section);
    return {};
}

Qt::ItemFlags ReturnRowsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 7)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ReturnRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The column is checked again although flags() opens an editor for no other, because setData()
    // can be called directly.
    if (role != Qt::EditRole || index.column() != 7 || !rowAt(index.row()))
        return false;
    // Left null, the variant stands for no number: blank text is passed on as null, while " 12 "
    // is trimmed and becomes the integer 12.
    QVariant numero;
    const QString text = value.toString().trimmed();
    if (!text.isEmpty()) {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok) {
            warn(QStringLiteral("'%1' não é um número de termo válido.").arg(text));
            return false;
        }
        numero = n;
    }
    QString why;
    // The database comes first and the row in memory follows only on success, so a refused number
    // does not appear in the grid. The false result tells the view that the value was not taken.
    if (!m_query.setNumeroResp(m_history, m_rows.at(index.row()).key, numero, &why)) {
        error(why);
        return false;
    }
    m_rows[index.row()].numeroResp = numero;
    emit dataChanged(index, index);
    return true;
}

bool ReturnRowsModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_more; }

// The view calls this when scrolling nears the end of the rows loaded, after canFetchMore() has
// agreed.
void ReturnRowsModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    bool ok = false;
    const QVector<ReturnRow> more = m_query.page(m_history, m_filter, int(m_rows.size()), kPageSize, &ok);
    m_more = ok && more.size() == kPageSize;
    // m_more is settled before this return, so an empty or failed page stops the fetching.
    // beginInsertRows() also needs a range of at least one row.
    if (more.isEmpty())
        return;
    // The last index is inclusive: with 200 rows loaded and 150 new ones, rows 200 to 349 are
    // announced. The announcement has to come before m_rows grows.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size() - 1));
    m_rows += more;
    endInsertRows();
}

// ---- the page ----

TermIdentificationPage::TermIdentificationPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *which = radioGroup(QStringLiteral("Filtrar registros "),
                             {QStringLiteral("Sem identificação do termo de responsabilidade"),
                              QStringLiteral("Com identificação do termo de responsabilidade"),
                              QStringLiteral("Com e sem termo de responsabilidade identificados")},
                             "RadioGroup3", &m_which);
    // currentFilter() reads id 0 as "without term", so the first listing shows the returns that
    // still lack a number.
    m_which->button(0)->setChecked(true);
    m_employee = codeEdit("Edit5");
    m_employee->setText(QStringLiteral("00000000"));
    auto *picker = pickerButton("SpeedButton7");
    m_de = dateEdit("DateEdit2");
    m_ate = dateEdit("DateEdit3");
    auto *filtra = button(QStringLiteral("Filtra"), "SpeedButton8");
    auto *busca = button(QStringLiteral("Busca\nTermo"), "SpeedButton9");

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Matrícula (00000000 para todos)"), this), 0, 0, 1, 2);
    g->addWidget(m_employee, 1, 0);
    g->addWidget(picker, 1, 1);
    addRange(g, this, 2, QStringLiteral("Período de"), m_de, m_ate);
    g->addWidget(filtra, 1, 3);
    g->addWidget(busca, 3, 3);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl2"));
    // Tab position, enum value and array slot have to be the same number: buscaTermo() casts the
    // current tab index straight to a ReturnHistory, which then indexes m_models and m_grids. Tabs
    // in another order would search the wrong history.
    const std::pair<ReturnHistory, QString> histories[] = {{ReturnHistory::Epi, QStringLiteral("EPI")},
                                                           {ReturnHistory::Tool, QStringLiteral("Ferramentas")},
                                                           {ReturnHistory::Misc, QStringLiteral("Itens diversos")}};
    for (const auto &[h, caption] : histories) {
        auto *view = new QTableView(m_tabs);
        // The view is the model's parent and deletes it; the pointers kept below own nothing.
        auto *model = new ReturnRowsModel(frame.db(), h, view);
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
        view->verticalHeader()->hide();
        m_models[int(h)] = model;
        m_grids[int(h)] = view;
        m_tabs->addTab(view, caption);
    }

    // The deliveries found, over the grids until closed.
    m_panel = new QGroupBox(QStringLiteral("ENTREGAS REALIZADAS"), this);
    m_panel->setObjectName(QStringLiteral("Panel2"));
    m_item = new QLabel(m_panel);
    m_employeeShown = new QLabel(m_panel);
    m_deliveries = new QTableWidget(0, 2, m_panel);
    m_deliveries->setObjectName(QStringLiteral("DBGrid7"));
    m_deliveries->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Nº Resp")});
    // These rows are only there to pick from: a double click has to choose the delivery and not
    // open an editor.
    m_deliveries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_deliveries->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_deliveries->verticalHeader()->hide();
    auto *hidePanel = new QPushButton(QStringLiteral("Fecha"), m_panel);
    hidePanel->setObjectName(QStringLiteral("BitBtn1"));
    auto *pg = new QGridLayout(m_panel);
    pg->addWidget(new QLabel(QStringLiteral("ITEM"), m_panel), 0, 0);
    pg->addWidget(m_item, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("EMPREGADO"), m_panel), 1, 0);
    pg->addWidget(m_employeeShown, 1, 1);
    pg->addWidget(m_deliveries, 2, 0, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("Duplo clique para registrar termo de responsabilidade"), m_panel), 3, 0, 1, 2);
    pg->addWidget(hidePanel, 4, 1, Qt::AlignRight);
    m_panel->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(which);
    top->addLayout(g);
    top->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_tabs, 1);
    middle->addWidget(m_panel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(frame.closeButton(this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // The kind is a constant here, as the field takes nothing but employees.
    CodeField f;
    f.edit = m_employee;
    f.picker = picker;
    f.variant = CodeField::Variant::TermSearch;
    f.kind = [] { return CodeKind::Employee; };
    frame.attachCodeField(f);

    connect(filtra, &QPushButton::clicked, this, &TermIdentificationPage::verificahistoricos);
    connect(busca, &QPushButton::clicked, this, &TermIdentificationPage::buscaTermo);
    connect(hidePanel, &QPushButton::clicked, m_panel, &QWidget::hide);
    connect(m_deliveries, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { deliveryChosen(row); });
}

TermFilter TermIdentificationPage::currentFilter() const
{
    TermFilter f;
    // Ids 1 and 2 are tested; whatever else checkedId() gives, 0 or the -1 of no button, means
    // without term.
    f.which = m_which->checkedId() == 1   ? TermFilter::Which::WithTerm
              : m_which->checkedId() == 2 ? TermFilter::Which::Both
                                          : TermFilter::Which::WithoutTerm;
    f.matricula = m_employee->text();
    f.de = dateOf(m_de);
    f.ate = dateOf(m_ate);
    return f;
}

void TermIdentificationPage::verificahistoricos()
{
    // Read as no date, a day that does not exist dropped the period and listed every
    // return as if it had been asked for.
    for (QLineEdit *e : {m_de, m_ate}) {
        // Both fields are checked before a model is loaded, so one bad date leaves all three lists
        // as they were. A field without any digit is no error and counts as left empty.
        const QString t = e->text();
        if (std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); }) && !dateOf(e).isValid()) {
            warn(fieldrules::invalidDateMessage(t));
            e->setFocus();
            return;
        }
    }
    const TermFilter f = currentFilter();
    for (ReturnRowsModel *m : m_models)
        m->load(f);
}

// Empties the lists when the step closes; showStep() reads them again.
void TermIdentificationPage::closeStep()
{
    for (ReturnRowsModel *m : m_models)
        m->close();
}

void TermIdentificationPage::buscaTermo()
{
    m_item->clear();
    m_employeeShown->clear();
    // The history is the one of the tab in front, and the return is the current row of its grid.
    // Without a current row the index gives -1 and rowAt() null.
    const auto h = ReturnHistory(m_tabs->currentIndex());
    const ReturnRow *row = m_models[int(h)]->rowAt(m_grids[int(h)]->currentIndex().row());
    if (!row)
        return; // nothing selected: nothing to look up
    bool ok = false;
    m_found = TermIdentification(frame().db()).deliveries(h, *row, &ok);
    if (!ok || m_found.isEmpty())
        return;
    // Remembered for deliveryChosen(): by the time of the double click another tab or row may be
    // current, but the number belongs to the return that was searched for.
    m_searched = h;
    m_searchedKey = row->key;
    m_item->setText(row->codigo + QLatin1Char(' ') + row->descricao);
    m_employeeShown->setText(row->matricula);
    m_deliveries->setRowCount(int(m_found.size()));
    // Table row i shows m_found[i]; deliveryChosen() uses the clicked row as an index into
    // m_found, so the order must stay the same.
    for (int i = 0; i < m_found.size(); ++i) {
        m_deliveries->setItem(i, 0, new QTableWidgetItem(fmt::date(m_found.at(i).data)));
        m_deliveries->setItem(i, 1, new QTableWidgetItem(m_found.at(i).numero.toString()));
    }
    m_panel->show();
}

void TermIdentificationPage::deliveryChosen(int row)
{
    if (row < 0 || row >= m_found.size())
        return;
    QString why;
    if (!TermIdentification(frame().db()).setNumeroResp(m_searched, m_searchedKey, m_found.at(row).numero, &why)) {
        // The panel stays open after a failure, so another delivery can be tried.
        error(why);
        return;
    }
    // The history is read anew from its first page instead of patching one row, since a return
    // that now has a number may no longer fit the filter.
    m_models[int(m_searched)]->load(currentFilter());
    m_panel->hide();
}

} // namespace tav::authorized
