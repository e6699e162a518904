/*
 * Shows the maintenance history in a dialog where the user filters, corrects, prints and exports
 * it. A change in most of the filter controls ends in filtrar, and load then takes a snapshot of
 * the filter in m_shown, reads the first page and hands it to the model. The rows live in m_rows,
 * a member of the window that the model reaches through a pointer, so the grid, copyBack, the
 * report and the export all work on the same vector. Scrolling appends further pages read with the
 * snapshot. Printing and exporting first replace the paged rows with the whole listing, long texts
 * included.
 */
#include "maintenance/reports/MaintenanceHistoryWindow.h"
#include "maintenance/sending/WindowParts.h"

#include "data/ItemKind.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/formats/FieldRules.h"
#include "shell/reporting/ReportHeader.h"
#include "registries/core/SupplierSearch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {
using namespace maintenance;

namespace {
// What a period box shows when it carries no date. It is also the value handed to the date check
// in load, so the boxes, boxDate and that check must keep using the same text.
const QString kVazia = QStringLiteral("00/00/0000");

// Gives a null date for the blank text, and an invalid one for text that does not parse. The
// filter could not tell the two apart, which is why load refuses impossible dates before it calls
// currentFilter.
QDate boxDate(const QLineEdit *e)
{
    return e->text() == kVazia ? QDate() : QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
}
} // namespace

// The listed rows as the grid reads them, without an item per cell: the history is
// long, and only the visible cells are ever asked for.
class MaintenanceHistoryWindow::Model : public QAbstractTableModel {
public:
    // The vector stays the window's: the model only changes it inside reset, fetchMore and
    // setData, where the view is notified. Any other code that resized it would leave the grid
    // with stale indexes.
    Model(QVector<HistoryRow> *rows, std::function<bool(int, int, const QVariant &)> save,
          std::function<QVector<HistoryRow>(int offset)> page, QObject *parent)
        : QAbstractTableModel(parent), m_rows(rows), m_save(std::move(save)), m_page(std::move(page))
    {
    }
    // The first page, or every row when all is set (the report and the export).
    void reset(QVector<HistoryRow> first, bool all)
    {
        // The vector is swapped between the begin and end calls so that the view drops its indexes
        // and selection before the old rows vanish.
        beginResetModel();
        *m_rows = std::move(first);
        // A full page means there may be more. With 500 rows read the model offers another fetch,
        // with 499 it does not; a complete listing never does, whatever its size.
        m_more = !all && m_rows->size() >= kPage;
        endResetModel();
    }
    // The view asks this as it scrolls near the end. A valid parent is a cell, and cells have no
    // children in a flat table.
    bool canFetchMore(const QModelIndex &p) const override { return !p.isValid() && m_more; }
    void fetchMore(const QModelIndex &p) override
    {
        if (p.isValid() || !m_more)
            return;
        // The offset is the number of rows already held: with 500 in memory the next page starts
        // at offset 500. It therefore relies on the vector holding an unbroken run from the start
        // of the listing.
        QVector<HistoryRow> next = m_page(int(m_rows->size()));
        m_more = next.size() >= kPage;
        // When the total is an exact multiple of the page size the last fetch comes back empty. It
        // has to stop here, since beginInsertRows needs a last row that is not before the first;
        // m_more is already false by then.
        if (next.isEmpty())
            return;
        // Both ends are inclusive: 500 rows held and 120 read announce rows 500 to 619.
        beginInsertRows({}, int(m_rows->size()), int(m_rows->size() + next.size() - 1));
        m_rows->append(std::move(next));
        endInsertRows();
    }
    bool more() const { return m_more; }
    static constexpr int kPage = 500;
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_rows->size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(historyColumns().size()); }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid() || i.row() >= m_rows->size())
            return {};
        // Row values and column descriptions share one index, so values must be stored in the
        // order of historyColumns.
        const HistoryColumn &c = historyColumns()[i.column()];
        if (role == Qt::TextAlignmentRole)
            return alignsRight(c) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // Dates become text only for display. The editor gets the date itself, and a null date
        // falls through to be returned as it is.
        const QVariant v = shownTime(c, (*m_rows)[i.row()].values[i.column()]);
        if (role == Qt::DisplayRole && c.type == QMetaType::QDate && v.isValid() && !v.isNull())
            return shownDate(v.toDate());
        return v;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < historyColumns().size())
            return QString::fromUtf8(historyColumns()[section].caption);
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        // Only a description that names a table column can be edited; the others stay read-only.
        if (i.isValid() && historyColumns()[i.column()].column)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        if (role != Qt::EditRole || !i.isValid() || i.row() >= m_rows->size())
            return false;
        // Saving comes first. If it is refused the vector is untouched and false is returned, so
        // the grid goes on showing the previous value.
        if (!m_save(i.row(), i.column(), v))
            return false;
        (*m_rows)[i.row()].values[i.column()] = v;
        emit dataChanged(i, i);
        return true;
    }

private:
    QVector<HistoryRow> *m_rows;
    std::function<bool(int, int, const QVariant &)> m_save;
    std::function<QVector<HistoryRow>(int)> m_page;
    // False until the first reset, so a view attached to the empty model does not start fetching
    // before a filter has been taken.
    bool m_more = false;
};

// Builds the controls with their starting values, then the model and grid, and connects the
// signals only afterwards, so that setting the defaults reads nothing. The closing filtrar needs
// m_model, m_grid and every filter control in place, and has to stay last.
MaintenanceHistoryWindow::MaintenanceHistoryWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_history(db)
{
    setObjectName(QStringLiteral("TForm60"));
    setWindowTitle(QStringLiteral("Histórico de manutenções"));
    // Runs before the first listing, so the grid is filled from the table as normalise leaves it.
    // The result is kept for normalisedAtOpening.
    m_normalised = m_history.normalise();

    auto *main = new QVBoxLayout(this);
    main->addWidget(maintenance::titleBand(QStringLiteral("Histórico de manutenções"), this));

    auto *filters = new QGridLayout;
    auto *periodo = new QGroupBox(QStringLiteral("Período entrada na manutenção"), this);
    auto *pl = new QHBoxLayout(periodo);
    m_inicio = new QLineEdit(kVazia, periodo);
    m_inicio->setObjectName(QStringLiteral("edInicio"));
    m_inicio->setInputMask(QStringLiteral("00/00/0000"));
    m_fim = new QLineEdit(kVazia, periodo);
    m_fim->setObjectName(QStringLiteral("edFim"));
    m_fim->setInputMask(QStringLiteral("00/00/0000"));
    auto *limpa = smallButton(QStringLiteral("Limpar"), periodo);
    pl->addWidget(m_inicio);
    pl->addWidget(new QLabel(QStringLiteral("a"), periodo));
    pl->addWidget(m_fim);
    pl->addWidget(limpa);
    filters->addWidget(periodo, 0, 0);

    const SupplierFilter forn = supplierFilter(db, this);
    m_fornecedor = forn.fornecedor;
    auto *todos = smallButton(QStringLiteral("Todos"), forn.box);
    forn.row->addWidget(todos);
    filters->addWidget(forn.box, 0, 1);

    auto *mod = new QGroupBox(QStringLiteral("Modalidade da ação realizada:"), this);
    auto *ml = new QVBoxLayout(mod);
    // The order of these captions is a contract: currentFilter reads box 0 as irrecuperaveis, 1 as
    // retornos and 2 as envios.
    const QStringList ev = {QStringLiteral("Envios para irrecuperável"), QStringLiteral("Retornos ao estoque"),
                            QStringLiteral("Transferências para a manutenção")};
    for (int i = 0; i < 3; ++i) {
        m_eventos[i] = new QCheckBox(ev[i], mod);
        m_eventos[i]->setChecked(true);
        ml->addWidget(m_eventos[i]);
    }
    filters->addWidget(mod, 1, 0);

    filters->addWidget(kindBox(this, m_item), 1, 1);
    filters->addWidget(itemBox(this, m_item, false), 2, 0);

    auto *ordem = new QGroupBox(QStringLiteral("Ordenar por..."), this);
    auto *ol = new QVBoxLayout(ordem);
    m_porFornecedor = new QRadioButton(QStringLiteral("Fornecedor"), ordem);
    m_porCodigo = new QRadioButton(QStringLiteral("Código do item"), ordem);
    m_porFornecedor->setChecked(true);
    ol->addWidget(m_porFornecedor);
    ol->addWidget(m_porCodigo);
    m_defeito = new QCheckBox(QStringLiteral("Na impressão mostrar defeito"), ordem);
    ol->addWidget(m_defeito);
    filters->addWidget(ordem, 2, 1);
    main->addLayout(filters);

    // The model knows nothing of the database. The first callback turns a grid row into its
    // contador and saves one cell; the second reads a page with m_shown.
    m_model = new Model(
        &m_rows,
        [this](int row, int column, const QVariant &v) {
            QString err;
            if (m_history.saveCell(m_rows[row].contador, column, v, &err))
                return true;
            // A failure without a message is not announced; the cell just keeps its value.
            if (!err.isEmpty())
                error(err);
            return false;
        },
        [this](int offset) { return m_history.filter(m_shown, false, Model::kPage, offset); }, this);
    // A double click copies the row back.
    m_grid = correctionGrid(m_model, 3, this);
    main->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    auto *exporta = new QPushButton(QStringLiteral("Exporta para Planilha"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    buttons->addWidget(imprimir);
    buttons->addWidget(exporta);
    buttons->addWidget(fecha);
    main->addLayout(buttons);
    m_panel = new SupplierPanel(db, this);
    resize(1100, 720);

    // setText does not emit editingFinished, so the listing has to be refreshed explicitly, once
    // both boxes are blank.
    connect(limpa, &QPushButton::clicked, this, [this] {
        m_inicio->setText(kVazia);
        m_fim->setText(kVazia);
        filtrar();
    });
    // Leaving the end date applies the period. The start date has no signal of its own here and is
    // picked up by the next reload.
    connect(m_fim, &QLineEdit::editingFinished, this, &MaintenanceHistoryWindow::filtrar);
    connectSupplier(forn, m_panel, m_db, this, [this] { filtrar(); });
    connect(todos, &QPushButton::clicked, this, [this] {
        m_fornecedor->setCurrentText(todosFornecedores());
        filtrar();
    });
    // clicked, unlike toggled, is not emitted when load ticks the boxes itself, so that step
    // cannot start a second load from within the first.
    for (QCheckBox *c : m_eventos)
        connect(c, &QCheckBox::clicked, this, &MaintenanceHistoryWindow::filtrar);
    // One button is enough: the two exclude each other, so choosing either one toggles this one,
    // and connecting both would read the listing twice.
    connect(m_porFornecedor, &QRadioButton::toggled, this, &MaintenanceHistoryWindow::filtrar);
    connectKindReset(m_item, this, [this] { filtrar(); });
    connect(m_item.patrimonio, &QLineEdit::editingFinished, this, &MaintenanceHistoryWindow::filtrar);
    connect(m_item.codigo, &QLineEdit::editingFinished, this, &MaintenanceHistoryWindow::codeLeft);
    connect(m_item.pick, &QPushButton::clicked, this, [this] {
        const ItemKind *k = chosenKind(m_item);
        if (!k)
            return;
        // The picker leaves the chosen code in the session. It is copied into the field and
        // codeLeft is called by hand, because setText does not count as finishing an edit.
        if (pickers::chooseItem(m_db, QString(k->letter), m_item.codigo->text(), false, this)) {
            m_item.codigo->setText(session().CodigoItemAtual);
            codeLeft();
        }
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { copyBack(i.row()); });
    connect(imprimir, &QPushButton::clicked, this, &MaintenanceHistoryWindow::imprimir);
    connect(exporta, &QPushButton::clicked, this, &MaintenanceHistoryWindow::exporta);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    filtrar();
}

// Reads the controls as they stand now, which may differ from what the grid lists; paging uses
// m_shown instead. A blank period box becomes a null date.
HistoryFilter MaintenanceHistoryWindow::currentFilter() const
{
    HistoryFilter f;
    f.fornecedor = m_fornecedor->currentText();
    f.inicio = boxDate(m_inicio);
    f.fim = boxDate(m_fim);
    f.irrecuperaveis = m_eventos[0]->isChecked();
    f.retornos = m_eventos[1]->isChecked();
    f.envios = m_eventos[2]->isChecked();
    f.tipo = kindLetter(m_item);
    f.codigo = m_item.codigo->text();
    f.patrimonio = m_item.patrimonio->text();
    f.porCodigo = m_porCodigo->isChecked();
    return f;
}

// On a refused date the rows, m_shown and the model stay as they were. Otherwise the rows are
// replaced, so row numbers kept from before the call no longer point to the same records.
bool MaintenanceHistoryWindow::load(bool withTexts)
{
    // "00/00/0000" is no date; a day that does not exist is said and nothing is read.
    if (fieldrules::refusesImpossibleDate({m_inicio, m_fim}, kVazia))
        return false;
    // With no event ticked the filter would ask for nothing, so all three are ticked again,
    // visibly, before the snapshot is taken.
    if (!m_eventos[0]->isChecked() && !m_eventos[1]->isChecked() && !m_eventos[2]->isChecked())
        for (QCheckBox *c : m_eventos)
            c->setChecked(true);
    // The filter as it was when listed: later pages read with it, not with boxes
    // changed meanwhile.
    m_shown = currentFilter();
    // The two branches must agree with the flag passed to reset: the complete read carries no
    // limit and switches paging off, the other reads kPage rows from offset 0 and leaves it open.
    m_model->reset(withTexts ? m_history.filter(m_shown, true) : m_history.filter(m_shown, false, Model::kPage, 0),
                   withTexts);
    grid::refit(m_grid);
    return true;
}

// Hands the shared routine the two things that differ per window: how a name is looked up for a
// kind and code, and what to run to refresh the listing.
void MaintenanceHistoryWindow::codeLeft()
{
    maintenance::codeLeft(
        m_item, [this](const ItemKind &k, const QString &code) { return m_history.itemName(k, code); },
        [this] { filtrar(); });
}

void MaintenanceHistoryWindow::copyBack(int row)
{
    // The row is a position in the current listing and copyBack is a public slot, so the range is
    // checked before it is used.
    if (row < 0 || row >= m_rows.size())
        return;
    const HistoryRow &r = m_rows[row];
    // Value 3 is the item description, the same one the export puts under "Descrição".
    if (!ask(QStringLiteral("Deseja gravar na tabela de manutenções ") + r.values[3].toString() + QStringLiteral(" ?")))
        return;
    m_history.copyBack(r.contador); // a refused copy is dropped, as it always was
}

void MaintenanceHistoryWindow::imprimir()
{
    // The grid may hold only the first pages, so everything is read again with the long texts. The
    // window keeps the complete listing afterwards. A refused date prints nothing.
    if (!load(true))
        return;
    const QString periodo = QStringLiteral("Período: ") + m_inicio->text() + QStringLiteral(" a ") + m_fim->text();
    report::Report r = MaintenanceHistory::buildReport(m_rows, periodo, m_defeito->isChecked());
    reporting::previewRelatorio(m_db, session(),
                                {60, QStringLiteral("Relato"), QStringLiteral("HISTÓRICO DE MOVIMENTAÇÃO DE MANUTENÇÃO")},
                                std::move(r), this);
}

void MaintenanceHistoryWindow::exporta()
{
    if (!load(true))
        return;
    sheet::ExportTable t;
    t.title.company = reporting::carregaEmpresa(m_db).nome;
    t.title.title = QStringLiteral("HISTÓRICO DE MANUTENÇÕES");
    t.title.filters = {QStringLiteral("Fornecedor: ") + m_fornecedor->currentText(),
                       QStringLiteral("Período entrada: ") + m_inicio->text() + QStringLiteral(" a ") + m_fim->text()};
    // The 19 headings pair by position with the 19 values built in t.next below; adding or moving
    // one means changing both lists.
    t.headings = {"Fornecedor", "Patrimônio", "Matrícula", "Empregado", "Data Entrada", "Hora", "NT remessa", "Tipo",
                  "Código", "Descrição", "Prazo", "Motivo", "Defeito", "Serviços/Trocas", "Data Saída", "Hora",
                  "Quantidade", "Unidade", "Valor"};
    t.dates = sheet::DateMode::Value;
    int i = 0;
    // The export pulls one row per call until false comes back. The counter is a local captured by
    // reference, so t must be used up before this method returns.
    t.next = [this, &i](QVector<QVariant> &out) {
        if (i >= m_rows.size())
            return false;
        const HistoryRow &r = m_rows[i++];
        const auto &v = r.values;
        // Puts the values into heading order, which is not the grid's: "Fornecedor" comes from
        // value 7 and "Código" from value 2. The two times pass through timeValue, the dates go
        // out as they are.
        out = {v[7], v[8], v[9], r.empregado, v[0], sheet::timeValue(v[1].toTime()), v[10], v[4], v[2], v[3], v[11],
               v[6], r.defeito, r.servtroca, v[16], sheet::timeValue(v[14].toTime()), v[5], r.unidade, v[15]};
        return true;
    };
    sheet::exportaPlanilha(t);
}

} // namespace tav
