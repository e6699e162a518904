/*
 * Builds the dialog that writes off miscellaneous items, either from what employees hold or from
 * stock, and a second small dialog that prints the items written off. Choosing a row in a tab's
 * grid fills a panel below it; the panel's "Baixar" button packs the fields into a request and
 * hands it to m_w, which also supplies the lists. The employee side works on m_rows, a working
 * list that filtra() reads again whenever the item or employee changes and that the row editor
 * changes in memory. Nothing is stored until the clerk confirms, and after a write-off the lists
 * are refreshed. The tabs must be built in their present order, because other methods select them
 * by index.
 */
#include "returns/miscwriteoffs/MiscWriteOffWindow.h"

#include "data/module/DataModule3.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "registries/widgets/SupplierPanel.h"
#include "returns/miscwriteoffs/WriteOffReport.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/formats/Formats.h"
#include "shell/reporting/ReportHeader.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::returns::misc {

// The working list as the panel's grid shows it.
class WorkListModel : public QAbstractTableModel {
public:
    // Keeps only the address of the list. The caller owns it and must keep it alive as long as the
    // model; when its contents are replaced the caller must call reload(), since the model has no
    // other way to notice.
    WorkListModel(const QList<WorkRow> *rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows) {}
    // Announces a change that has already been made to the list. A full reset makes the views drop
    // their selection and current row, so use rowChanged() when just the values of one row differ.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    // Valid only while the number of rows is unchanged. It covers the whole row, so the caller
    // need not know which cells changed.
    void rowChanged(int r) { emit dataChanged(index(r, 0), index(r, columnCount() - 1)); }
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_rows->size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        // The list may have become shorter before reload() tells the view, so a row past its end
        // yields an empty value instead of an access out of range.
        if (!i.isValid() || i.row() >= m_rows->size())
            return {};
        const WorkRow &r = m_rows->at(i.row());
        // Columns 3 to 5 hold quantity, value and quantity to write off; aligning them right lines
        // up their decimals, which are fixed at 3, 2 and 3 places.
        if (role == Qt::TextAlignmentRole && i.column() >= 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (i.column()) {
        case 0: return r.matricula;
        case 1: return r.codigo;
        case 2: return r.nome;
        case 3: return fmt::number(r.quantidade, 3);
        case 4: return fmt::number(r.valor, 2);
        case 5: return fmt::number(r.qtBaixar, 3);
        }
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        static const QStringList h{QStringLiteral("Matrícula"), QStringLiteral("Código"), QStringLiteral("Descrição"),
                                   QStringLiteral("Qtdade"), QStringLiteral("Valor"), QStringLiteral("Qt Baixar")};
        if (role != Qt::DisplayRole)
            return {};
        // Horizontal headings come from the list, and value() gives an empty string for a section
        // outside it. Vertical ones number the rows from 1, so row 0 shows as 1.
        return o == Qt::Horizontal ? QVariant(h.value(s)) : QVariant(s + 1);
    }

private:
    // Not owned. It points at the window's member itself, so assigning a whole new list to that
    // member needs no new pointer here, only a reload().
    const QList<WorkRow> *m_rows;
};

namespace {

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // Callers choose names that stay distinct within the window, because object names are how Qt
    // finds a child widget or applies a style to it.
    b->setObjectName(name);
    return b;
}

// An edit that takes the width of its write-off column (none for a display).
QLineEdit *line(const QString &name, QSqlDatabase db, const char *column, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (column)
        fieldrules::limitToColumn(e, db, QStringLiteral("baixainsumos"), QString::fromLatin1(column));
    return e;
}

QTableView *grid(const QString &name, QAbstractItemModel *model, int stretch, QWidget *parent)
{
    return returns::listGrid(name, model, stretch, parent, true);
}

QDateEdit *dateField(const QString &name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Opens on the current day, so a write-off made today needs no typing; the prepare methods put
    // today back each time they open a panel.
    d->setDate(today());
    return d;
}

QComboBox *reasons(const QString &name, const QStringList &motivos, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    // Editable, so a reason outside the list can be typed. The write-off reads currentText(),
    // which covers both a picked and a typed reason.
    c->setEditable(true);
    c->addItems(motivos);
    // Adding items to an empty combo selects the first one. Index -1 undoes that, so a reason is
    // not sent just because it heads the list.
    c->setCurrentIndex(-1);
    return c;
}

// A model over a list dataset with the given headings.
dm::DatasetModel *listModel(dm::Dataset *ds, const QList<QPair<QString, QString>> &columns, QObject *parent)
{
    QStringList names;
    // The order of the pairs is the order of the columns. The heading is set on the dataset's own
    // field, so it belongs to the dataset and not to this model. A field the dataset does not know
    // gets no heading, but its name is still passed on to setColumns().
    for (const auto &[field, heading] : columns) {
        names << field;
        if (dm::FieldDef *f = ds->field(field))
            f->heading = heading;
    }
    auto *m = new dm::DatasetModel(ds, parent);
    m->setColumns(names);
    return m;
}

double number(const QLineEdit *e) { return numberOf(e); }

// Carries plain pointers from pickRow() to its caller. The widgets belong to their panel through
// Qt's parent, so the struct may be copied and dropped freely.
struct PickRow {
    QLineEdit *edit;
    QPushButton *pick;
    QLabel *name;
};

// A row of the panels' grid: caption, the field, its "..." button and the name it finds.
PickRow pickRow(QGridLayout *form, int r, const QString &caption, const QString &edit, QSqlDatabase db, const char *column,
                const char *pick, const QString &name, QWidget *panel)
{
    // Uses columns 0 to 2 for caption, edit and button, and lets the name span 3 to 5. The panels
    // stretch column 5, so a long name takes the spare width while the edits keep theirs.
    form->addWidget(new QLabel(caption, panel), r, 0);
    PickRow row{line(edit, db, column, panel), smallButton(QStringLiteral("..."), pick, panel), new QLabel(panel)};
    row.name->setObjectName(name);
    form->addWidget(row.edit, r, 1);
    form->addWidget(row.pick, r, 2);
    form->addWidget(row.name, r, 3, 1, 3);
    return row;
}

} // namespace

// m_w must exist before the tabs are built, because their models, reasons and locations are read
// from it. The order of the build calls gives the tabs their indexes: 0 for employees' items, 1
// for stock, 2 for items written off. prepareFromHoldings(), prepareStock() and openReport()
// depend on the first two.
MiscWriteOffWindow::MiscWriteOffWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_w(db)
{
    setObjectName(QStringLiteral("TForm119"));
    setWindowTitle(QStringLiteral("Baixa de itens diversos"));
    auto *main = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(m_tabs, 1);
    buildHoldingsTab();
    buildStockTab();
    buildWrittenOffTab();
    resize(1100, 720);
    // FormShow: the working list starts empty.
    m_rows.clear();
    m_workModel->reload();
}

MiscWriteOffWindow::~MiscWriteOffWindow() = default;

// Makes the button bar under a tab. The two flags choose its form: (true, false) is the employee
// tab, (false, true) the stock tab, and (false, false) the list of written-off items, which gets
// just the report and close buttons.
QWidget *MiscWriteOffWindow::tabButtons(QWidget *page, bool employeeTab, bool stockTab)
{
    auto *bar = new QWidget(page);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    // The report and close buttons exist on every tab, so a letter keeps their names apart: the
    // report button is sButton5E, sButton5S or sButton5B.
    const QString suffix = employeeTab ? QStringLiteral("E") : stockTab ? QStringLiteral("S") : QStringLiteral("B");
    if (employeeTab || stockTab) {
        auto *one = button(QStringLiteral("Dar baixa na selecionada"), employeeTab ? QStringLiteral("sButton1")
                                                                                   : QStringLiteral("sButton8"), bar);
        auto *emp = button(employeeTab ? QStringLiteral("Baixar da matrícula") : QStringLiteral("Baixar de uma matrícula"),
                           employeeTab ? QStringLiteral("sButton2") : QStringLiteral("sButton2S"), bar);
        l->addWidget(one);
        l->addWidget(emp);
        if (employeeTab)
            connect(one, &QPushButton::clicked, this, &MiscWriteOffWindow::prepareSelected);
        else
            connect(one, &QPushButton::clicked, this, &MiscWriteOffWindow::prepareStock);
        // Both tabs use the same slot. From the stock tab it still takes the employee of the
        // current row in the holdings grid and moves the clerk to the first tab.
        connect(emp, &QPushButton::clicked, this, &MiscWriteOffWindow::prepareEmployee);
    }
    auto *rel = button(QStringLiteral("Emitir relação de itens baixados"), QStringLiteral("sButton5") + suffix, bar);
    auto *close = button(QStringLiteral("Fecha"), QStringLiteral("sButton6") + suffix, bar);
    l->addWidget(rel);
    l->addStretch(1);
    l->addWidget(close);
    connect(rel, &QPushButton::clicked, this, &MiscWriteOffWindow::openReport);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

// The panel is created before the row editor, which is its child, and the signals are connected
// last, when every widget their handlers touch has been made.
void MiscWriteOffWindow::buildHoldingsTab()
{
    auto *page = new QWidget(m_tabs);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *l = new QVBoxLayout(page);
    dm::Dataset *ds = m_w.holdingsList();
    auto *model = listModel(ds,
                            {{QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
                             {QStringLiteral("nomeempregado"), QStringLiteral("Nome")},
                             {QStringLiteral("Codigo"), QStringLiteral("Código")},
                             {QStringLiteral("nome"), QStringLiteral("Descrição")},
                             {QStringLiteral("Quantidade"), QStringLiteral("Qtdade")},
                             {QStringLiteral("Data"), QStringLiteral("Data")},
                             {QStringLiteral("TermoI"), QStringLiteral("Termo")},
                             {QStringLiteral("Contrato"), QStringLiteral("Contrato")},
                             {QStringLiteral("Patrimonio"), QStringLiteral("Patrimonio")},
                             {QStringLiteral("Motivo"), QStringLiteral("Motivo")},
                             {QStringLiteral("Uso"), QStringLiteral("Uso")}},
                            this);
    m_holdingsGrid = grid(QStringLiteral("DBGrid1"), model, 3, page);
    connect(m_holdingsGrid, &QTableView::doubleClicked, this, &MiscWriteOffWindow::prepareSelected);
    l->addWidget(m_holdingsGrid, 1);

    // "Registro de itens para baixar".
    m_empPanel = new QGroupBox(QStringLiteral("Registro de itens para baixar"), page);
    m_empPanel->setObjectName(QStringLiteral("Panel1"));
    auto *pl = new QVBoxLayout(m_empPanel);
    auto *form = new QGridLayout;
    int r = 0;
    // r counts the rows of the form. pickRow() calls advance it themselves with r++, while rows
    // put together by hand share one r and advance it at their end, so a new row must do one or
    // the other.
    const PickRow itemRow = pickRow(form, r++, QStringLiteral("Código"), QStringLiteral("Edit1"), m_db, "Codigo",
                                    "SpeedButton4", QStringLiteral("Label10"), m_empPanel);
    m_codigo = itemRow.edit;
    m_nomeItem = itemRow.name;
    const PickRow empRow = pickRow(form, r++, QStringLiteral("Matrícula"), QStringLiteral("MaskEdit1"), m_db, "Matricula",
                                   "SpeedButton2", QStringLiteral("Label11"), m_empPanel);
    m_matricula = empRow.edit;
    m_matricula->setToolTip(QStringLiteral("Digite a Matrícula\npara poder localizar na tabela"));
    m_nomeEmpregado = empRow.name;
    form->addWidget(new QLabel(QStringLiteral("Data da baixa"), m_empPanel), r, 0);
    m_data = dateField(QStringLiteral("DateEdit1"), m_empPanel);
    form->addWidget(m_data, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Motivo"), m_empPanel), r, 3);
    m_motivo = reasons(QStringLiteral("DBLookupComboBox1"), m_w.motivos(), m_empPanel);
    form->addWidget(m_motivo, r, 4, 1, 2);
    ++r;
    const PickRow supRow = pickRow(form, r++, QStringLiteral("Fornecedor"), QStringLiteral("Edit6"), m_db, "Fornecedor",
                                   "SpeedButton1", QStringLiteral("Label12"), m_empPanel);
    m_fornecedor = supRow.edit;
    m_nomeFornecedor = supRow.name;
    form->addWidget(new QLabel(QStringLiteral("Documento de compra"), m_empPanel), r, 0);
    m_documento = new QComboBox(m_empPanel);
    m_documento->setObjectName(QStringLiteral("ComboBox1"));
    m_documento->setEditable(true);
    form->addWidget(m_documento, r, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("NF Remessa"), m_empPanel), r, 3);
    m_nf = line(QStringLiteral("Edit2"), m_db, "NFRemessa", m_empPanel);
    form->addWidget(m_nf, r, 4);
    ++r;
    form->addWidget(new QLabel(QStringLiteral("Valor"), m_empPanel), r, 0);
    // A computed figure, not input: no column limits its width, and totaliza() rewrites it
    // whenever the working list or an edited row changes.
    m_total = line(QStringLiteral("Edit3"), m_db, nullptr, m_empPanel);
    m_total->setReadOnly(true);
    m_total->setAlignment(Qt::AlignRight);
    form->addWidget(m_total, r, 1);
    form->setColumnStretch(5, 1);
    pl->addLayout(form);

    // Shares m_rows with the window. The constructor clears the list and reloads the model once
    // all tabs are built.
    m_workModel = new WorkListModel(&m_rows, this);
    m_workGrid = grid(QStringLiteral("DBGrid3"), m_workModel, 2, m_empPanel);
    // The view's row number is used directly as the index in m_rows, so the grid must show the
    // rows in list order; sorting the view would open the wrong row.
    connect(m_workGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { editRow(i.row()); });
    pl->addWidget(m_workGrid, 1);
    pl->addWidget(new QLabel(QStringLiteral("Obs.: Preencha com zeros para todos. (código ou matrícula)"), m_empPanel));
    pl->addWidget(new QLabel(QStringLiteral("      Dê duplo clique na tabela para alterar a qtd para baixar."), m_empPanel));
    pl->addLayout(panelButtons(m_empPanel, "sButton3", "sButton9", &MiscWriteOffWindow::baixar));
    // Hidden until prepareFromHoldings() has filled it from a holdings row.
    m_empPanel->hide();
    l->addWidget(m_empPanel, 2);
    l->addWidget(tabButtons(page, true, false));

    // The row editor, over the panel.
    m_editor = new QFrame(m_empPanel);
    m_editor->setObjectName(QStringLiteral("SMFramePanel1"));
    m_editor->setFrameShape(QFrame::Panel);
    m_editor->setFrameShadow(QFrame::Raised);
    m_editor->setAutoFillBackground(true);
    auto *el = new QGridLayout(m_editor);
    el->addWidget(new QLabel(QStringLiteral("Matric:"), m_editor), 0, 0);
    m_edMatricula = new QLabel(m_editor);
    el->addWidget(m_edMatricula, 0, 1);
    el->addWidget(new QLabel(QStringLiteral("Código:"), m_editor), 0, 2);
    m_edCodigo = new QLabel(m_editor);
    el->addWidget(m_edCodigo, 0, 3);
    el->addWidget(new QLabel(QStringLiteral("Baixar:"), m_editor), 1, 0);
    m_edBaixar = numberField(m_editor);
    m_edBaixar->setObjectName(QStringLiteral("DBEdit1"));
    el->addWidget(m_edBaixar, 1, 1);
    el->addWidget(new QLabel(QStringLiteral("Vl unit:"), m_editor), 1, 2);
    m_edValor = numberField(m_editor);
    m_edValor->setObjectName(QStringLiteral("DBEdit2"));
    el->addWidget(m_edValor, 1, 3);
    auto *imp = button(QStringLiteral("$"), QStringLiteral("SpeedButton5"), m_editor);
    imp->setToolTip(QStringLiteral("Importa valor unitário da última compra."));
    grid::fitSmallButton(imp);
    el->addWidget(imp, 1, 4);
    el->addWidget(new QLabel(QStringLiteral("NF remes:"), m_editor), 2, 0);
    m_edNf = line(QStringLiteral("DBEdit4"), m_db, "NFRemessa", m_editor);
    el->addWidget(m_edNf, 2, 1);
    el->addWidget(new QLabel(QStringLiteral("Doctº"), m_editor), 2, 2);
    m_edDoc = line(QStringLiteral("DBEdit3"), m_db, "DocumentoCompra", m_editor);
    el->addWidget(m_edDoc, 2, 3, 1, 2);
    m_editor->adjustSize();
    m_editor->hide();

    m_empSuppliers = new SupplierPanel(m_db, page);
    m_empSuppliers->setObjectName(QStringLiteral("PanelFornecedores1"));

    connect(m_codigo, &QLineEdit::editingFinished, this, &MiscWriteOffWindow::leaveCodigo);
    connect(m_matricula, &QLineEdit::editingFinished, this, &MiscWriteOffWindow::leaveMatricula);
    // The picker leaves its choice in session().CodigoItemAtual, which is looked up here to fill
    // the field. setText() does not emit editingFinished, so leaveCodigo() is called by hand to
    // check the code and filter the list; it also runs when nothing was chosen.
    connect(itemRow.pick, &QPushButton::clicked, this, [this] {
        if (pickers::chooseItem(m_db, QStringLiteral("I"), m_codigo->text(), false, this)) {
            const ItemInfo it = m_w.item(session().CodigoItemAtual);
            if (it.found) {
                m_codigo->setText(it.codigo);
                m_nomeItem->setText(it.nome);
            }
        }
        leaveCodigo();
    });
    // The employee number is taken from the session after the picker closes, whatever it then
    // holds. leaveMatricula() settles the outcome: it turns a number without an employee into
    // "all" and reloads the list.
    connect(empRow.pick, &QPushButton::clicked, this, [this] {
        pickers::chooseEmployee(m_db, this);
        m_matricula->setText(session().MatriculaAtual);
        if (const auto n = m_w.employeeName(session().MatriculaAtual))
            m_nomeEmpregado->setText(*n);
        leaveMatricula();
    });
    wireSupplier(m_fornecedor, m_nomeFornecedor, supRow.pick, m_empSuppliers);
    // The list of documents depends on the supplier typed above it, so it is filled on entering
    // the field and not once when the window is built. Leaving the field copies the text to the
    // rows.
    onFocus(m_documento, [this] { enterDocuments(); }, [this] { leaveDocuments(); });
    connect(m_nf, &QLineEdit::editingFinished, this, &MiscWriteOffWindow::leaveNfRemessa);
    // Quantity, value and NF store the row and leave the editor open for the next field. The
    // document is the last field, so finishing it stores the row and closes the editor.
    connect(m_edBaixar, &QLineEdit::editingFinished, this, [this] { saveRowEditor(false); });
    connect(m_edValor, &QLineEdit::editingFinished, this, [this] { saveRowEditor(false); });
    connect(m_edNf, &QLineEdit::editingFinished, this, [this] { saveRowEditor(false); });
    connect(m_edDoc, &QLineEdit::editingFinished, this, [this] { saveRowEditor(true); });
    connect(imp, &QPushButton::clicked, this, &MiscWriteOffWindow::importValue);
    m_tabs->addTab(page, QStringLiteral("Itens em poder dos empregados"));
}

// Unlike the employee tab there is no working list here: the panel describes a single stock item,
// and baixarEstoque() sends its fields straight from the widgets.
void MiscWriteOffWindow::buildStockTab()
{
    auto *page = new QWidget(m_tabs);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *l = new QVBoxLayout(page);
    auto *model = listModel(m_w.stockList(),
                            {{QStringLiteral("Codigo"), QStringLiteral("Codigo")},
                             {QStringLiteral("Nome"), QStringLiteral("Nome")},
                             {QStringLiteral("Unidade"), QStringLiteral("Unidade")},
                             {QStringLiteral("Quantidade"), QStringLiteral("Quantidade")},
                             {QStringLiteral("NF_R"), QStringLiteral("Nº Remessa")},
                             {QStringLiteral("Documento"), QStringLiteral("Documento")},
                             {QStringLiteral("UltimoValor"), QStringLiteral("Valor")}},
                            this);
    m_stockGrid = grid(QStringLiteral("DBGrid4"), model, 1, page);
    connect(m_stockGrid, &QTableView::doubleClicked, this, &MiscWriteOffWindow::prepareStock);
    l->addWidget(m_stockGrid, 1);

    m_stockPanel = new QGroupBox(QStringLiteral("Registro para baixar"), page);
    m_stockPanel->setObjectName(QStringLiteral("Panel3"));
    auto *form = new QGridLayout(m_stockPanel);
    int r = 0;
    form->addWidget(new QLabel(QStringLiteral("Código"), m_stockPanel), r, 0);
    // Code and name identify the stock row that was chosen. They are read-only so that the
    // quantity, value and supplier filled from the same row cannot end up under another item.
    m_sCodigo = line(QStringLiteral("Edit7"), m_db, "Codigo", m_stockPanel);
    m_sCodigo->setReadOnly(true);
    m_sNome = line(QStringLiteral("Edit8"), m_db, nullptr, m_stockPanel);
    m_sNome->setReadOnly(true);
    form->addWidget(m_sCodigo, r, 1);
    form->addWidget(m_sNome, r, 2, 1, 4);
    ++r;
    form->addWidget(new QLabel(QStringLiteral("Patrimônio"), m_stockPanel), r, 0);
    m_sPatrimonio = line(QStringLiteral("Edit9"), m_db, "Patrimonio", m_stockPanel);
    form->addWidget(m_sPatrimonio, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Data da baixa"), m_stockPanel), r, 3);
    m_sData = dateField(QStringLiteral("DateEdit2"), m_stockPanel);
    form->addWidget(m_sData, r, 4);
    ++r;
    form->addWidget(new QLabel(QStringLiteral("Motivo"), m_stockPanel), r, 0);
    m_sMotivo = reasons(QStringLiteral("DBLookupComboBox2"), m_w.motivos(), m_stockPanel);
    form->addWidget(m_sMotivo, r, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Local"), m_stockPanel), r, 3);
    m_sLocal = new QComboBox(m_stockPanel);
    m_sLocal->setObjectName(QStringLiteral("ComboLocal"));
    // The combo is not editable, so a location must be in the list to be chosen. prepareStock()
    // adds the item's own location when it is absent.
    m_sLocal->addItems(m_w.locations());
    form->addWidget(m_sLocal, r, 4, 1, 2);
    ++r;
    const PickRow supRow = pickRow(form, r++, QStringLiteral("Fornecedor"), QStringLiteral("Edit10"), m_db, "Fornecedor",
                                   "SpeedButton7", QStringLiteral("Label20"), m_stockPanel);
    m_sFornecedor = supRow.edit;
    m_sNomeFornecedor = supRow.name;
    form->addWidget(new QLabel(QStringLiteral("Documento de compra"), m_stockPanel), r, 0);
    m_sDocumento = line(QStringLiteral("Edit11"), m_db, "DocumentoCompra", m_stockPanel);
    form->addWidget(m_sDocumento, r, 1);
    form->addWidget(new QLabel(QStringLiteral("NF Remessa"), m_stockPanel), r, 3);
    m_sNf = line(QStringLiteral("Edit12"), m_db, "NFRemessa", m_stockPanel);
    form->addWidget(m_sNf, r, 4);
    ++r;
    form->addWidget(new QLabel(QStringLiteral("Quantidade"), m_stockPanel), r, 0);
    m_sQuantidade = numberField(m_stockPanel);
    m_sQuantidade->setObjectName(QStringLiteral("Edit13"));
    form->addWidget(m_sQuantidade, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Valor"), m_stockPanel), r, 3);
    m_sValor = numberField(m_stockPanel);
    m_sValor->setObjectName(QStringLiteral("Edit14"));
    form->addWidget(m_sValor, r, 4);
    ++r;
    form->addLayout(panelButtons(m_stockPanel, "sButton16", "sButton15", &MiscWriteOffWindow::baixarEstoque), r, 0, 1, 6);
    form->setColumnStretch(5, 1);
    m_stockPanel->hide();
    l->addWidget(m_stockPanel);
    l->addWidget(tabButtons(page, false, true));

    m_stockSuppliers = new SupplierPanel(m_db, page);
    m_stockSuppliers->setObjectName(QStringLiteral("PanelFornecedores2"));
    wireSupplier(m_sFornecedor, m_sNomeFornecedor, supRow.pick, m_stockSuppliers);
    m_tabs->addTab(page, QStringLiteral("Itens em estoque"));
}

// This tab only displays: it has no panel and no double-click handler. Its rows change when
// refreshLists() runs after a write-off.
void MiscWriteOffWindow::buildWrittenOffTab()
{
    auto *page = new QWidget(m_tabs);
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *l = new QVBoxLayout(page);
    auto *model = listModel(m_w.writtenOffList(),
                            {{QStringLiteral("DataBaixa"), QStringLiteral("Dt Baixa")},
                             {QStringLiteral("Codigo"), QStringLiteral("Código")},
                             {QStringLiteral("nomeitem"), QStringLiteral("Descrição")},
                             {QStringLiteral("Quantidade"), QStringLiteral("Qtdade")},
                             {QStringLiteral("Data"), QStringLiteral("Dt Entrega")},
                             {QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
                             {QStringLiteral("nomeempregado"), QStringLiteral("Nome")},
                             {QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor")},
                             {QStringLiteral("nomefornecedor"), QStringLiteral("Fornecedor")},
                             {QStringLiteral("NFRemessa"), QStringLiteral("NFRemessa")},
                             {QStringLiteral("Valor"), QStringLiteral("Valor")},
                             {QStringLiteral("Patrimonio"), QStringLiteral("Patrimônio")},
                             {QStringLiteral("Motivo"), QStringLiteral("Motivo")}},
                            this);
    m_writtenGrid = grid(QStringLiteral("DBGrid2"), model, 2, page);
    l->addWidget(m_writtenGrid, 1);
    l->addWidget(tabButtons(page, false, false));
    m_tabs->addTab(page, QStringLiteral("Itens baixados"));
}

// Shared by both panels; the member pointer says which write-off the "Baixar" button starts.
// "Fecha" merely hides the panel, so what was typed stays in the widgets until the next prepare
// call or edit replaces it.
QHBoxLayout *MiscWriteOffWindow::panelButtons(QGroupBox *panel, const char *go, const char *hide,
                                              void (MiscWriteOffWindow::*baixa)())
{
    auto *bl = new QHBoxLayout;
    auto *goButton = button(QStringLiteral("Baixar"), QLatin1String(go), panel);
    auto *hideButton = button(QStringLiteral("Fecha"), QLatin1String(hide), panel);
    bl->addStretch(1);
    bl->addWidget(goButton);
    bl->addWidget(hideButton);
    connect(goButton, &QPushButton::clicked, this, baixa);
    connect(hideButton, &QPushButton::clicked, panel, &QWidget::hide);
    return bl;
}

// Brings the ways of giving a supplier, typed or picked in the search panel, to the same check in
// leaveSupplier(). Setting the text from code does not run the focus handlers, so the picking
// routes call the check themselves. The lambdas capture raw pointers, which holds because these
// widgets are children of this window.
void MiscWriteOffWindow::wireSupplier(QLineEdit *code, QLabel *name, QPushButton *search, SupplierPanel *panel)
{
    // The name is cleared on entry so that a code left empty or not found does not keep the
    // previous supplier's name beside it.
    onFocus(code, [name] { name->clear(); }, [this, code, name] { leaveSupplier(code, name); });
    connect(search, &QPushButton::clicked, this, [this, code, name, panel] {
        panel->open();
        leaveSupplier(code, name);
    });
    connect(panel, &SupplierPanel::chosen, this, [this, code, name](const QString &c) {
        code->setText(c);
        leaveSupplier(code, name);
    });
}

// Falls back to the first row when the grid has rows but no current one, and returns -1 for an
// empty grid. With 5 rows and no selection it gives 0, so the buttons work without a click in the
// grid first; callers must stop on -1.
int MiscWriteOffWindow::currentRow(QTableView *g) const
{
    const QModelIndex i = g->currentIndex();
    if (i.isValid())
        return i.row();
    return g->model()->rowCount() > 0 ? 0 : -1;
}

// ---------------------------------------------------------------- employee write-off

void MiscWriteOffWindow::prepareSelected() { prepareFromHoldings(false); }
// Takes only the employee from the current row and leaves the item open, so the working list
// covers everything that employee holds.
void MiscWriteOffWindow::prepareEmployee() { prepareFromHoldings(true); }

// Turns a holdings row into the panel's filter and loads the working list. With everyItem the code
// becomes kTodos, the value that stands for all items. An empty grid leaves the panel as it was.
void MiscWriteOffWindow::prepareFromHoldings(bool everyItem)
{
    const int r = currentRow(m_holdingsGrid);
    if (r < 0)
        return;
    dm::Dataset *ds = m_w.holdingsList();
    m_tabs->setCurrentIndex(0);
    const QString mat = ds->valueAt(r, ds->fieldIndex(QStringLiteral("Matricula"))).toString();
    const QString cod = everyItem ? kTodos : ds->valueAt(r, ds->fieldIndex(QStringLiteral("Codigo"))).toString();
    m_matricula->setText(mat);
    m_codigo->setText(cod);
    m_nomeItem->setText(everyItem ? QStringLiteral("Todos os itens") : m_w.item(cod).nome);
    m_nomeEmpregado->setText(m_w.employeeName(mat).value_or(QString()));
    // The setText() calls above emit no editingFinished, so the list has to be loaded explicitly.
    // The filter also takes the NF and document fields as they stand, not just the two set here.
    filtra();
    m_data->setDate(today());
    m_empPanel->show();
}

// Settles the item field and reloads the list. A code is padded, kept in the session and looked
// up; an unknown one is reported and replaced by kTodos, so the list is not left filtered by an
// item that does not exist. An empty field skips all that, and filtra() reads it as all items.
void MiscWriteOffWindow::leaveCodigo()
{
    if (!m_codigo->text().trimmed().isEmpty()) {
        const QString c = MiscWriteOffs::pad(m_codigo->text(), 8);
        session().CodigoItemAtual = c;
        m_codigo->setText(c);
        if (c != kTodos) {
            const ItemInfo it = m_w.item(c);
            if (it.found) {
                m_nomeItem->setText(it.nome);
                // The field takes the code as the item's record has it, which is the form the
                // filter will then use.
                m_codigo->setText(it.codigo);
            } else {
                warn(MiscWriteOffs::itemNaoCadastrado());
                m_codigo->setText(kTodos);
                m_nomeItem->setText(QStringLiteral("Todos os itens"));
            }
        } else {
            m_nomeItem->setText(QStringLiteral("Todos os itens"));
        }
    }
    filtra();
}

// Works like leaveCodigo() with two differences: an unknown number turns into "all employees"
// without a warning, and an empty field is filled in with kTodos instead of staying empty.
void MiscWriteOffWindow::leaveMatricula()
{
    QString m = MiscWriteOffs::pad(m_matricula->text(), 8);
    if (m.isEmpty())
        m = kTodos;
    if (m != kTodos) {
        if (const auto n = m_w.employeeName(m)) {
            m_nomeEmpregado->setText(*n);
        } else {
            m = kTodos;
            m_nomeEmpregado->setText(QStringLiteral("Todos os empregados"));
        }
    } else {
        m_nomeEmpregado->setText(QStringLiteral("Todos os empregados"));
    }
    // Stored after the lookup, so the session holds the number finally accepted, which may be
    // kTodos, and not what was typed.
    session().MatriculaAtual = m;
    m_matricula->setText(m);
    filtra();
}

// Serves both panels, which pass their own field and label. An empty code is accepted here without
// a message, because the supplier is demanded only when "Baixar" is pressed. An unknown code is
// reported but left in the field for the clerk to correct.
void MiscWriteOffWindow::leaveSupplier(QLineEdit *code, QLabel *name)
{
    if (code->text().trimmed().isEmpty())
        return;
    code->setText(MiscWriteOffs::pad(code->text(), 5));
    if (const auto n = m_w.supplierName(code->text()))
        name->setText(*n);
    else
        warn(MiscWriteOffs::fornecedorNaoCadastrado());
}

// Replaces the whole working list with what the filter finds, so quantities and values edited in
// the old rows are lost. It has to run after any change to the item or employee field. The wait
// cursor is a stack in Qt, so each override here needs the matching restore at the end; a new
// early return must not skip it.
void MiscWriteOffWindow::filtra()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListFilter f;
    f.codigo = m_codigo->text().trimmed().isEmpty() ? kTodos : MiscWriteOffs::pad(m_codigo->text(), 8);
    f.matricula = m_matricula->text().trimmed().isEmpty() ? kTodos : MiscWriteOffs::pad(m_matricula->text(), 8);
    f.nfRemessa = m_nf->text();
    f.documentoCompra = m_documento->currentText();
    // A query that fails gives no value and is shown as an empty list, the same as one that finds
    // nothing.
    m_rows = m_w.workingList(f).value_or(QList<WorkRow>());
    m_editor->hide();
    // The index belonged to the list just replaced; kept, it would point at an unrelated row or
    // past the end.
    m_editRow = -1;
    m_workModel->reload();
    totaliza();
    QApplication::restoreOverrideCursor();
}

// Adds up the full list again instead of adjusting the old total, so it is right after any kind of
// change as long as it is called once m_rows is up to date.
void MiscWriteOffWindow::totaliza() { m_total->setText(MiscWriteOffs::totalText(MiscWriteOffs::totaliza(m_rows))); }

void MiscWriteOffWindow::enterDocuments()
{
    // clear() and addItems() both overwrite the edit text, the second with the first document. The
    // text is saved here and put back at the end, so entering the field does not change what was
    // typed, even if that was nothing.
    const QString typed = m_documento->currentText();
    m_documento->clear();
    m_documento->addItems(m_w.purchaseDocuments(MiscWriteOffs::pad(m_fornecedor->text(), 5)));
    m_documento->setEditText(typed);
}

// Gives every row the same document, replacing values set in the row editor. A single row that
// needs another document must therefore be edited after this field. The grid has no column for it,
// so the model needs no notice.
void MiscWriteOffWindow::leaveDocuments()
{
    for (WorkRow &r : m_rows)
        r.documentoCompra = m_documento->currentText();
}

// Like leaveDocuments(), it overwrites the NF of all rows, including those edited one by one. The
// list is not read again here, so the edited quantities survive.
void MiscWriteOffWindow::leaveNfRemessa()
{
    for (WorkRow &r : m_rows)
        r.nfRemessa = m_nf->text();
}

// Copies the row into the editor's fields; saveRowEditor() carries them back. m_editRow links the
// two and is -1 while no row is open.
void MiscWriteOffWindow::editRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_editRow = row;
    const WorkRow &r = m_rows[row];
    m_edMatricula->setText(r.matricula);
    m_edCodigo->setText(r.codigo);
    m_edBaixar->setText(fmt::number(r.qtBaixar, 3, false));
    m_edValor->setText(fmt::number(r.valor, 2, false));
    m_edNf->setText(r.nfRemessa);
    m_edDoc->setText(r.documentoCompra);
    m_editor->adjustSize();
    // Centres the editor over the panel. If the panel is lower than the editor, the top is held at
    // 0: with heights of 100 and 140 the sum gives -20, which would put the first fields above the
    // visible edge.
    m_editor->move((m_empPanel->width() - m_editor->width()) / 2, qMax(0, (m_empPanel->height() - m_editor->height()) / 2));
    m_editor->show();
    m_editor->raise();
    m_edBaixar->setFocus();
}

// Writes the editor's fields to the open row, then updates that row in the grid and the total.
// With no row open, or an index outside the list, it does nothing. hide also closes the editor and
// forgets the row.
void MiscWriteOffWindow::saveRowEditor(bool hide)
{
    if (m_editRow < 0 || m_editRow >= m_rows.size())
        return;
    WorkRow &r = m_rows[m_editRow];
    r.qtBaixar = MiscWriteOffs::clampQtBaixar(number(m_edBaixar), r.quantidade);
    // The quantity may have been changed by clampQtBaixar(), which also gets the quantity of the
    // row, so the result goes back to the field and the clerk sees the figure that will be used.
    m_edBaixar->setText(fmt::number(r.qtBaixar, 3, false));
    r.valor = number(m_edValor);
    r.nfRemessa = m_edNf->text();
    r.documentoCompra = m_edDoc->text();
    m_workModel->rowChanged(m_editRow);
    totaliza();
    if (hide) {
        m_editor->hide();
        m_editRow = -1;
    }
}

void MiscWriteOffWindow::importValue()
{
    if (m_editRow < 0 || m_editRow >= m_rows.size())
        return;
    m_edValor->setText(fmt::number(m_w.item(m_rows[m_editRow].codigo).ultimoValor, 2, false));
    // setText() does not emit editingFinished, so the imported price has to be saved here to reach
    // the row, the grid and the total. The editor stays open for further changes.
    saveRowEditor(false);
}

// Writes off the working list after a supplier is given and the clerk confirms. The lists are read
// again after a yes, a no or a failure, so the grid ends up showing what the tables hold and
// pending edits are dropped. Only a missing supplier returns early and keeps the list as edited.
void MiscWriteOffWindow::baixar()
{
    // Must come before m_rows is copied into the request; otherwise a value still in an open
    // editor would not be part of the write-off.
    if (m_editRow >= 0)
        saveRowEditor(true);
    if (m_fornecedor->text().trimmed().isEmpty()) {
        warn(MiscWriteOffs::semFornecedor());
        return;
    }
    if (ask(MiscWriteOffs::perguntaLista())) {
        HoldingsWriteOff rq;
        rq.rows = m_rows;
        rq.dataBaixa = m_data->date();
        rq.motivo = m_motivo->currentText();
        rq.fornecedor = MiscWriteOffs::pad(m_fornecedor->text(), 5);
        rq.nfRemessa = m_nf->text();
        rq.usuario = session().UsuarioAtual;
        const WriteOffResult res = m_w.writeOffHoldings(rq);
        // The message tells the clerk that nothing was changed, so it stays true only while
        // writeOffHoldings() undoes a failed call completely. A call that succeeds may still have
        // skipped rows, and those are listed in a warning.
        if (!res.ok)
            errorWithDetail(QStringLiteral("A baixa não foi gravada; nada foi alterado."), res.message);
        else if (!res.skipped.isEmpty())
            warn(res.skippedText());
    }
    refreshLists();
    filtra();
}

// ---------------------------------------------------------------- write-off from stock

void MiscWriteOffWindow::prepareStock()
{
    // Fills the stock panel from the current row and opens it. Supplier code, supplier name and
    // location are read from the dataset although the grid has no columns for them, so the stock
    // list must keep supplying those fields.
    const int r = currentRow(m_stockGrid);
    if (r < 0)
        return;
    dm::Dataset *ds = m_w.stockList();
    // Reads a field of the chosen row by name. The row number is only good until the list is
    // refreshed, so the values are all copied to the widgets here.
    auto v = [&](const char *f) { return ds->valueAt(r, ds->fieldIndex(QString::fromLatin1(f))); };
    m_tabs->setCurrentIndex(1);
    m_sCodigo->setText(v("Codigo").toString());
    m_sNome->setText(v("Nome").toString());
    m_sData->setDate(today());
    m_sFornecedor->setText(v("Codigo_fornecedor").toString());
    m_sNomeFornecedor->setText(v("NomeFornecedor").toString());
    m_sDocumento->setText(v("Documento").toString());
    m_sValor->setText(fmt::number(v("UltimoValor").toDouble(), 2, false));
    m_sQuantidade->setText(QString::number(v("Quantidade").toDouble(), 'f', 3));
    // The location written off: the item's own, which the clerk may change.
    const QString local = v("Localizacao").toString();
    if (!local.isEmpty() && m_sLocal->findText(local) < 0)
        m_sLocal->addItem(local);
    // After the step above, a location that is not empty is certain to be found. findText()
    // compares exactly, case included, so "Sala" is added even if "SALA" is listed. An empty
    // location matches no entry unless the list has an empty one, and the combo is then left
    // without a choice.
    m_sLocal->setCurrentIndex(m_sLocal->findText(local));
    m_stockPanel->show();
    m_sPatrimonio->setFocus();
}

// Writes off the single item in the panel. The panel closes after a success and also when the
// clerk answers no; a missing supplier or a failed write keeps it open with its contents.
void MiscWriteOffWindow::baixarEstoque()
{
    if (m_sFornecedor->text().trimmed().isEmpty()) {
        warn(MiscWriteOffs::semFornecedor());
        return;
    }
    if (ask(MiscWriteOffs::perguntaEstoque())) {
        StockWriteOff rq;
        rq.codigo = m_sCodigo->text();
        rq.patrimonio = m_sPatrimonio->text();
        rq.motivo = m_sMotivo->currentText();
        rq.fornecedor = MiscWriteOffs::pad(m_sFornecedor->text(), 5);
        rq.documentoCompra = m_sDocumento->text();
        rq.nfRemessa = m_sNf->text();
        rq.local = m_sLocal->currentText();
        rq.quantidade = number(m_sQuantidade);
        rq.valor = number(m_sValor);
        rq.dataBaixa = m_sData->date();
        rq.usuario = session().UsuarioAtual;
        const WriteOffResult res = m_w.writeOffStock(rq);
        // Two kinds of failure are told apart: a refusal carries a message meant for the clerk and
        // is shown as a plain warning, while anything else is an error whose message appears as
        // detail.
        if (!res.ok) {
            // The panel stays open, so the clerk can correct it.
            if (res.refused)
                warn(res.message);
            else
                errorWithDetail(QStringLiteral("A baixa não foi gravada; nada foi alterado."), res.message);
            // Leaves before the refresh and the hide below, as nothing was written.
            return;
        }
        refreshLists();
    }
    m_stockPanel->hide();
}

// Reloads this window's three lists, then the tables the data module has open. There may be no
// current data module, and a dataset that is missing or closed is passed over, not opened. Row
// numbers taken from the grids before this call may point at other rows after it.
void MiscWriteOffWindow::refreshLists()
{
    m_w.holdingsList()->refresh();
    m_w.stockList()->refresh();
    m_w.writtenOffList()->refresh();
    // Other windows showing these tables through the data module see the write-off too.
    if (dm::DataModule3 *dmod = dm::DataModule3::current())
        for (const char *name : {"TblSaidasInsumos", "TblInsumos", "TblEstoquei", "TblBaixaInsumos", "TblConsumidos"})
            if (dm::Dataset *ds = dmod->dataset(QString::fromLatin1(name)); ds && ds->isOpen())
                ds->refresh();
}

void MiscWriteOffWindow::openReport()
{
    m_tabs->setCurrentIndex(1);
    // The window lives on the stack and is destroyed when this method ends, so runDialog() must
    // not return before the clerk has closed it.
    WriteOffReportWindow w(m_db, this);
    runDialog(w);
}

// ---------------------------------------------------------------- TForm120

WriteOffReportWindow::WriteOffReportWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TForm120"));
    setWindowTitle(QStringLiteral("Emissão de relação de itens baixados"));
    auto *l = new QVBoxLayout(this);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Período da baixa"), this));
    auto dateLine = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        // The mask fixes the slashes and lets only digits be typed. With it, text() of an
        // untouched field is "//" and not an empty string, so a test with isEmpty() would not
        // detect a missing date.
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        // Measures a sample of 11 characters, one more than a date has, and adds 16 pixels for the
        // frame and margins, so the year is not cut off with a wider font.
        e->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
        return e;
    };
    m_de = dateLine(QStringLiteral("DateEdit1"));
    m_ate = dateLine(QStringLiteral("DateEdit2"));
    dates->addWidget(m_de);
    dates->addWidget(new QLabel(QStringLiteral("a"), this));
    dates->addWidget(m_ate);
    dates->addStretch(1);
    l->addLayout(dates);
    auto *sup = new QHBoxLayout;
    sup->addWidget(new QLabel(QStringLiteral("Fornecedor"), this));
    m_fornecedor = new QComboBox(this);
    m_fornecedor->setObjectName(QStringLiteral("ComboBox1"));
    m_fornecedor->addItems(WriteOffReport(db).supplierChoices());
    // The first entry of supplierChoices() is the default, so the order of that list decides which
    // suppliers are printed when the clerk picks none.
    m_fornecedor->setCurrentIndex(0);
    sup->addWidget(m_fornecedor, 1);
    l->addLayout(sup);
    auto *bl = new QHBoxLayout;
    auto *print = button(QStringLiteral("Imprime"), QStringLiteral("sButton1"), this);
    auto *close = button(QStringLiteral("Fecha"), QStringLiteral("sButton6"), this);
    bl->addStretch(1);
    bl->addWidget(print);
    bl->addWidget(close);
    l->addLayout(bl);
    connect(print, &QPushButton::clicked, this, &WriteOffReportWindow::imprime);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 160);
    m_de->setFocus();
}

void WriteOffReportWindow::imprime()
{
    // Checks both fields before they are parsed. On a refusal no report is built and the dialog
    // stays open with what was typed.
    if (fieldrules::refusesImpossibleDate({m_de, m_ate}))
        return;
    ReportFilter f;
    f.de = fmt::parseDate(m_de->text());
    f.ate = fmt::parseDate(m_ate->text());
    f.fornecedor = m_fornecedor->currentText();
    QString err;
    report::Report r = WriteOffReport(m_db).build(f, &err);
    // build() reports failure through err and still returns a report object, so the text must be
    // checked before r is used.
    if (!err.isEmpty()) {
        error(err);
        return;
    }
    // The report is moved into the preview, so r must not be read after this call. The dialog is
    // not closed, which lets the clerk print another period or supplier.
    reporting::previewRelatorio(m_db, session(), WriteOffReport::key(), std::move(r), this, reporting::FonteLogo::Empresa);
}

} // namespace tav::returns::misc
