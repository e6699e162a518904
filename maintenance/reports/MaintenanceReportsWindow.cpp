/*
 * Shows the maintenance rows in a grid under date, kind, item, asset number and firm filters, and
 * turns what is listed into a list by firm, a forwarding note, a return note or a spreadsheet. The
 * filter widgets lead to filtro(), which reads the boxes through currentFilter() and refills both
 * m_rows and the grid model. Grid row n and m_rows[n] are the same record, and edits, double
 * clicks and printing rely on that pairing. Corrections go to MaintenanceReports first and are
 * kept on screen only if it accepts them. m_filling is up while the code itself writes cells, so
 * that those writes are not saved as corrections.
 */
#include "maintenance/reports/MaintenanceReportsWindow.h"
#include "maintenance/sending/WindowParts.h"

#include "data/ItemKind.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "registries/core/SupplierSearch.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/formats/FieldRules.h"
#include "shell/reporting/ReportHeader.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {
using namespace maintenance;

namespace {
// Used both to read the date boxes and to write the period in the dialog, and it has the same
// shape as the input mask in dateEdit, so the three have to change together.
const QString kFormato = QStringLiteral("dd/MM/yyyy");

// An empty or half typed box does not match the format and gives an invalid QDate. The callers
// test isValid() on the result to tell a missing date from a given one.
QDate boxDate(const QLineEdit *e)
{
    return QDate::fromString(e->text(), kFormato);
}

QLineEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // The zeros demand digits and the underscore marks a blank place. The slashes stay in the text
    // even when the box is empty, so emptiness is tested through boxDate and not by comparing with
    // an empty string.
    e->setInputMask(QStringLiteral("00/00/0000;_"));
    e->setMaximumWidth(100);
    return e;
}

// Clicking into a date box filters too.
class FocusFilter : public QObject {
public:
    // The parent owns the filter object, so it lives as long as the window whose method the
    // callback calls.
    FocusFilter(std::function<void()> f, QObject *parent) : QObject(parent), m_f(std::move(f)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // FocusIn also arrives by the Tab key. The callback runs before the box itself handles the
        // event, because event filters are called first.
        if (e->type() == QEvent::FocusIn)
            m_f();
        // The base class answers false, which lets the event go on to the box. Answering true here
        // would swallow the focus change.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_f;
};
} // namespace

ForwardingDialog::ForwardingDialog(const QString &firma, const QDate &inicio, const QDate &fim, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm91"));
    setWindowTitle(QStringLiteral("Encaminhamento de itens para manutenção"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(maintenance::titleBand(QStringLiteral("Encaminhamento para manutenção"), this));
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Fornecedor"), this), 0, 0);
    auto *f = new QLabel(firma, this);
    QFont bold = f->font();
    bold.setBold(true);
    f->setFont(bold);
    g->addWidget(f, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Período"), this), 1, 0);
    // An invalid date prints as empty text, so a note without a period shows just " a " between
    // two blanks.
    m_periodo = new QLabel(inicio.toString(kFormato) + QStringLiteral(" a ") + fim.toString(kFormato), this);
    g->addWidget(m_periodo, 1, 1);
    l->addLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Observações:"), this));
    m_obs = new QPlainTextEdit(this);
    m_obs->setObjectName(QStringLiteral("mmObserva"));
    l->addWidget(m_obs, 1);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    auto *bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(fecha);
    l->addLayout(bl);
    // The button only closes the dialog. The text is fetched afterwards with observacoes(), not
    // passed with the signal.
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    m_obs->setFocus();
    resize(520, 320);
}

QString ForwardingDialog::observacoes() const
{
    return m_obs->toPlainText();
}

QString ForwardingDialog::periodText() const
{
    return m_periodo->text();
}

MaintenanceReportsWindow::MaintenanceReportsWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_reports(db)
{
    setObjectName(QStringLiteral("TForm90"));
    setWindowTitle(QStringLiteral("Itens em manutenção - relatórios e encaminhamentos"));
    // The result of exec() is not looked at: closing the dialog by any means still returns what
    // was typed, and the note goes on to the preview. The dialog is local, so its text is read
    // before it is destroyed.
    askObservations = [this](const QString &firma, const QDate &ini, const QDate &fim) {
        ForwardingDialog d(firma, ini, fim, this);
        d.exec();
        return d.observacoes();
    };

    auto *main = new QVBoxLayout(this);
    main->addWidget(maintenance::titleBand(QStringLiteral("Itens em Manutenção"), this));
    auto *filters = new QGridLayout;
    const char *names[4] = {"edEntradaIni", "edEntradaFim", "edRetornoIni", "edRetornoFim"};
    const QStringList periodos = {QStringLiteral("Período entrada na manutenção"),
                                  QStringLiteral("Preíodo retorno da manutenção")};
    // One filter object serves the four date boxes and runs the same check as leaving a box does.
    auto *focus = new FocusFilter([this] { datesLeft(); }, this);
    for (int p = 0; p < 2; ++p) {
        auto *box = new QGroupBox(periodos[p], this);
        auto *bl = new QHBoxLayout(box);
        // Each period p owns two neighbouring boxes: p = 0 fills m_datas[0] and [1] (entry), p = 1
        // fills [2] and [3] (return). currentFilter() and the notes use these positions.
        m_datas[2 * p] = dateEdit(box, names[2 * p]);
        m_datas[2 * p + 1] = dateEdit(box, names[2 * p + 1]);
        auto *limpa = smallButton(QStringLiteral("Limpar"), box);
        bl->addWidget(m_datas[2 * p]);
        bl->addWidget(new QLabel(QStringLiteral("a"), box));
        bl->addWidget(m_datas[2 * p + 1]);
        bl->addWidget(limpa);
        bl->addStretch();
        filters->addWidget(box, 0, p);
        // p is captured by value because the loop variable is gone when the button is clicked.
        // Clearing from code does not emit editingFinished, so the filter is called here.
        connect(limpa, &QPushButton::clicked, this, [this, p] {
            m_datas[2 * p]->clear();
            m_datas[2 * p + 1]->clear();
            filtro();
        });
    }
    for (QLineEdit *e : m_datas) {
        connect(e, &QLineEdit::editingFinished, this, &MaintenanceReportsWindow::datesLeft);
        e->installEventFilter(focus);
    }

    filters->addWidget(kindBox(this, m_item), 1, 0);
    const SupplierFilter forn = supplierFilter(db, this);
    m_fornecedor = forn.fornecedor;
    filters->addWidget(forn.box, 1, 1);
    filters->addWidget(itemBox(this, m_item, true), 2, 0, 1, 2);
    main->addLayout(filters);

    QStringList headings;
    for (const ReportsColumn &c : reportsColumns())
        headings << QString::fromUtf8(c.caption);
    m_model = new QStandardItemModel(0, headings.size(), this);
    m_model->setHorizontalHeaderLabels(headings);
    // A double click takes the supplier text.
    m_grid = correctionGrid(m_model, 8, this);
    main->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *relacao = new QPushButton(QStringLiteral("Relação"), this);
    auto *encaminha = new QPushButton(QStringLiteral("Encaminhamento"), this);
    auto *devolve = new QPushButton(QStringLiteral("Devolução"), this);
    auto *exporta = new QPushButton(QStringLiteral("Exporta para Planilha"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    for (QPushButton *b : {relacao, encaminha, devolve, exporta, fecha})
        buttons->addWidget(b);
    main->addLayout(buttons);
    // Created before connectSupplier below, which takes the pointer.
    m_panel = new SupplierPanel(db, this);
    resize(1150, 720);

    connectSupplier(forn, m_panel, m_db, this, [this] { filtro(); });
    connectKindReset(m_item, this, [this] { filtro(); });
    connect(m_item.patrimonio, &QLineEdit::editingFinished, this, &MaintenanceReportsWindow::filtro);
    connect(m_item.codigo, &QLineEdit::editingFinished, this, &MaintenanceReportsWindow::codeLeft);
    connect(m_item.pick, &QPushButton::clicked, this, &MaintenanceReportsWindow::escolheItem);
    connect(m_model, &QStandardItemModel::itemChanged, this, &MaintenanceReportsWindow::cellEdited);
    // Only the row counts: a double click on whichever column takes the firm.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { takeFirm(i.row()); });
    connect(relacao, &QPushButton::clicked, this, &MaintenanceReportsWindow::relacao);
    connect(encaminha, &QPushButton::clicked, this, &MaintenanceReportsWindow::encaminhamento);
    connect(devolve, &QPushButton::clicked, this, &MaintenanceReportsWindow::devolucao);
    connect(exporta, &QPushButton::clicked, this, &MaintenanceReportsWindow::exporta);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    // The first listing comes last, when the model, the grid and the boxes it reads exist.
    filtro();
}

// Takes the boxes as they stand, without checking them. An invalid start date means no condition
// for that period, and datesLeft() is what warns about a wrong date.
ReportsFilter MaintenanceReportsWindow::currentFilter() const
{
    ReportsFilter f;
    f.entradaInicio = boxDate(m_datas[0]);
    f.entradaFim = boxDate(m_datas[1]);
    f.retornoInicio = boxDate(m_datas[2]);
    f.retornoFim = boxDate(m_datas[3]);
    f.tipo = kindLetter(m_item);
    f.codigo = m_item.codigo->text();
    f.fornecedor = m_fornecedor->currentText();
    f.patrimonio = m_item.patrimonio->text();
    return f;
}

// Reads the rows again and rebuilds the grid from nothing, so the selection and a row's earlier
// position do not survive a call. A failed query and an empty result look the same here: an empty
// grid.
void MaintenanceReportsWindow::filtro()
{
    m_rows = m_reports.filter(currentFilter());
    // cellEdited() does nothing while this is up, so a refill cannot be taken for a series of
    // corrections.
    m_filling = true;
    m_model->setRowCount(0);
    const auto &cols = reportsColumns();
    for (const ReportsRow &r : m_rows) {
        QList<QStandardItem *> items;
        for (int c = 0; c < cols.size(); ++c) {
            auto *it = new QStandardItem;
            it->setData(shownTime(cols[c], r.values[c]), Qt::EditRole);
            // An entry of reportsColumns() without a column name has no field to write to, so its
            // cells are read only.
            it->setEditable(cols[c].column != nullptr);
            if (alignsRight(cols[c]))
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << it;
        }
        m_model->appendRow(items);
    }
    m_filling = false;
    grid::refit(m_grid);
}

// Runs for each changed item of the model. Changes made by filtro(), by takeFirm() and by the
// restore below are stopped by m_filling.
void MaintenanceReportsWindow::cellEdited(QStandardItem *it)
{
    if (m_filling || it->row() >= m_rows.size())
        return;
    ReportsRow &r = m_rows[it->row()];
    // The record is addressed by its Cont and the field by its position in reportsColumns(), which
    // is also the position in values.
    const Outcome o = m_reports.saveCell(r.cont, it->column(), it->data(Qt::EditRole));
    if (o.ok()) {
        // m_rows follows the saved cell. Otherwise a later refusal would bring back an outdated
        // value and the notes, which print from m_rows, would differ from the grid.
        r.values[it->column()] = it->data(Qt::EditRole);
        return;
    }
    // Refused: the cell shows again what the row holds.
    m_filling = true;
    // The old value goes through shownTime again, as in filtro(), so the cell looks as it did when
    // it was filled. Without the flag this write would start another save.
    it->setData(shownTime(reportsColumns()[it->column()], r.values[it->column()]), Qt::EditRole);
    m_filling = false;
    if (o.kind == Outcome::Error)
        error(o.message);
    else
        info(o.message);
}

// Writes the supplier text into the clicked record, then updates position 0 of m_rows and of the
// grid, which is the firm. A refusal leaves both as they were, and no refilter follows, so the row
// stays visible even if it no longer meets the filter.
void MaintenanceReportsWindow::takeFirm(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const Outcome o = m_reports.setFirm(m_rows[row].cont, m_fornecedor->currentText());
    if (!o.ok()) {
        info(o.message);
        return;
    }
    m_filling = true;
    m_rows[row].values[0] = m_fornecedor->currentText().trimmed();
    m_model->item(row, 0)->setData(m_rows[row].values[0], Qt::EditRole);
    m_filling = false;
}

// Makes the two periods complete before filtering. The first box with a wrong date stops the
// routine, gets the focus and leaves the listing as it was.
void MaintenanceReportsWindow::datesLeft()
{
    // A day that does not exist is said, not taken as "every period".
    for (QLineEdit *e : m_datas) {
        const fieldrules::DateRead d = fieldrules::readDate(e->text());
        if (!d.ok) {
            warn(d.message);
            e->setFocus();
            return;
        }
    }
    // The start decides. An end without a start is cleared, since the filter looks at the start
    // only; a start without an end becomes one day, so the 5th with an empty end lists from the
    // 5th to the 5th.
    if (!boxDate(m_datas[0]).isValid())
        m_datas[1]->clear();
    else if (!boxDate(m_datas[1]).isValid())
        m_datas[1]->setText(m_datas[0]->text());
    // The return period the same way, so half a period never lists nothing.
    if (!boxDate(m_datas[2]).isValid())
        m_datas[3]->clear();
    else if (!boxDate(m_datas[3]).isValid())
        m_datas[3]->setText(m_datas[2]->text());
    filtro();
}

void MaintenanceReportsWindow::codeLeft()
{
    maintenance::codeLeft(
        m_item, [this](const ItemKind &k, const QString &code) { return m_reports.itemName(k, code); },
        [this] { filtro(); });
}

// Offers the picker for the chosen kind and takes the code only after itemName finds it in the
// catalogue. With no kind chosen nothing opens.
void MaintenanceReportsWindow::escolheItem()
{
    const ItemKind *chosen = chosenKind(m_item);
    if (!chosen)
        return;
    const ItemKind &k = *chosen;
    // Whatever the picker ends with (a choice, an empty list, a closed window), the code
    // it leaves must be in the catalogue of the kind.
    pickers::chooseItem(m_db, QString(k.letter), m_item.codigo->text(), false, this);
    // The picker leaves its answer in the session, not in a return value, so this is read after it
    // closes.
    const QString code = session().CodigoItemAtual;
    if (!m_reports.itemName(k, code)) {
        error(k.letter == QLatin1Char('F')   ? QStringLiteral("Código de ferramenta não encontrado")
              : k.letter == QLatin1Char('E') ? QStringLiteral("Código de EPI não encontrado")
                                             : QStringLiteral("Código de Item não encontrado"));
        return;
    }
    // Setting the text from code does not emit editingFinished, so codeLeft() has to be called by
    // hand to look up the code and filter.
    m_item.codigo->setText(code);
    codeLeft();
}

void MaintenanceReportsWindow::relacao()
{
    // Filters again so that the printed rows match the boxes at this moment. Only the entry period
    // is named in the heading, even when a return period limits the list too.
    filtro();
    const QString periodo = boxDate(m_datas[0]).isValid()
                                ? QStringLiteral("Período: ") + m_datas[0]->text() + QStringLiteral(" a ")
                                      + m_datas[1]->text()
                                : QStringLiteral("Todos os períodos");
    reporting::previewRelatorio(m_db, session(),
                                {90, QStringLiteral("rManutencao"), QStringLiteral("ITENS EM MANUTENÇÃO")},
                                MaintenanceReports::listReport(m_rows, periodo), this);
}

void MaintenanceReportsWindow::encaminhamento()
{
    if (m_fornecedor->currentText().left(5) == QLatin1String("Todos")) {
        info(QStringLiteral("Selecione um fornecedor para emitir o encaminhamento!"));
        return;
    }
    // The firm shown in the dialog comes from the first listed row, not from the combo box; an
    // empty list gives an empty name.
    const QString firma = m_rows.isEmpty() ? QString() : m_rows[0].values[0].toString();
    // The forwarding note shows the entry period, boxes 0 and 1. The text is kept in
    // m_observacoes, where observacoes() can still read it after the preview.
    m_observacoes = askObservations(firma, boxDate(m_datas[0]), boxDate(m_datas[1]));
    reporting::previewRelatorio(
        m_db, session(), {90, QStringLiteral("rEncaminha"), QStringLiteral("ENCAMINHAMENTO PARA A MANUTENÇÃO")},
        MaintenanceReports::forwardingNote(m_rows, m_reports.company(), m_observacoes,
                                           session().parametros.Pais == QLatin1String("Portugal")),
        this);
}

void MaintenanceReportsWindow::devolucao()
{
    if (m_fornecedor->currentText().left(5) == QLatin1String("Todos")) {
        info(QStringLiteral("Selecione um fornecedor para a emissão!"));
        return;
    }
    const QString firma = m_rows.isEmpty() ? QString() : m_rows[0].values[0].toString();
    // A return note shows the return period, boxes 2 and 3, where the forwarding note takes boxes
    // 0 and 1.
    m_observacoes = askObservations(firma, boxDate(m_datas[2]), boxDate(m_datas[3]));
    reporting::previewRelatorio(m_db, session(),
                                {90, QStringLiteral("rDevolve"), QStringLiteral("DEVOLUÇÃO DA MANUTENÇÃO")},
                                MaintenanceReports::returnNote(m_rows, m_observacoes,
                                                               session().parametros.Pais == QLatin1String("Portugal")),
                                this);
}

void MaintenanceReportsWindow::exporta()
{
    filtro();
    sheet::ExportTable t;
    t.title.company = reporting::carregaEmpresa(m_db).nome;
    t.title.title = QStringLiteral("HISTÓRICO DE MANUTENÇÕES");
    t.title.filters = {QStringLiteral("Fornecedor: ") + m_fornecedor->currentText(),
                       QStringLiteral("Período entrada: ") + m_datas[0]->text() + QStringLiteral(" a ")
                           + m_datas[1]->text(),
                       QStringLiteral("Período retorno: ") + m_datas[2]->text() + QStringLiteral(" a ")
                           + m_datas[3]->text()};
    t.headings = {"Fornecedor", "Patrimônio", "Data Entrada", "Hora", "NT remessa", "Tipo", "Código", "Descrição",
                  "Prazo", "Defeito", "Serviços/Trocas", "Data Saída", "Hora", "Quantidade", "Valor"};
    t.dates = sheet::DateMode::Value;
    // The row source below holds i by reference, so it may only be called while this function is
    // running.
    int i = 0;
    t.next = [this, &i](QVector<QVariant> &out) {
        if (i >= m_rows.size())
            return false;
        const ReportsRow &r = m_rows[i++];
        const auto &v = r.values;
        // The sheet has its own column order. The numbers are positions in reportsColumns(), and
        // the fifteen values must stay in the order of t.headings: the second heading, Patrimônio,
        // takes v[5], for example. Defect and services come from the row itself because they are
        // not taken from the grid values.
        out = {v[0], v[5], v[2], sheet::timeValue(v[3].toTime()), v[1], v[7], v[6], v[8], v[4], r.defeito, r.servtroca,
               v[10], sheet::timeValue(v[16].toTime()), v[9], v[13]};
        return true;
    };
    sheet::exportaPlanilha(t);
}

} // namespace tav
