/*
 * Runs the purchase entry window: a paged list of invoice headers, the fields of one header and
 * three grids with its lines. showHeader() puts a header on screen, locks the fields and calls
 * loadLines(), which refills the grids and the total. m_current is the stored header, m_isNew
 * marks one typed but not stored yet, and m_busy silences the field handlers while code fills the
 * fields. Picking another header, stepping, searching, starting a new one or adding lines goes
 * through postHeader() first and stops when that returns false.
 */
#include "purchasing/purchases/windows/InvoiceWindow.h"

#include "data/module/Calculated.h"
#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "registries/core/SupplierSearch.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/FileOpener.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/session/Session.h"
#include "shell/settings/ZodiSettings.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/core/LocationRegistry.h"
#include "purchasing/purchases/core/PurchaseLookups.h"
#include "purchasing/purchases/windows/InvoiceReport.h"
#include "purchasing/purchases/windows/OrderReceiptWindow.h"
#include "purchasing/purchases/windows/PurchaseLineWindow.h"
#include "purchasing/purchases/windows/ScanWindow.h"
#include "stock/windows/WindowSupport.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::purchases {

// The headers grid, read a page at a time as it scrolls.
class HeadersModel : public QAbstractTableModel {
public:
    // The invoice object is used, not owned, and must live as long as the model is read.
    HeadersModel(PurchaseInvoice *inv, QObject *parent) : QAbstractTableModel(parent), m_inv(inv) {}
    // Restarts the list for a filter. The count is taken first because canFetchMore() compares
    // against it; the first page is inserted after endResetModel(), since row inserts may not be
    // nested in a reset.
    void reset(const HeaderFilter &f)
    {
        beginResetModel();
        m_filter = f;
        m_rows.clear();
        m_total = m_inv->headerCount(f);
        endResetModel();
        fetchMore({});
    }
    // Null for a row outside the loaded ones. The pointer leads into m_rows, so the next reset or
    // fetched page can invalidate it; copy the header before doing anything that may reload the
    // list.
    const NotaCompra *at(int r) const { return r >= 0 && r < m_rows.size() ? &m_rows[r] : nullptr; }
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 7; }
    // m_total is the count taken at the reset, so the view goes on asking until that many rows are
    // loaded.
    bool canFetchMore(const QModelIndex &p) const override { return !p.isValid() && m_rows.size() < m_total; }
    void fetchMore(const QModelIndex &p) override
    {
        if (p.isValid())
            return;
        // The number of loaded rows is the offset of the next page: 450 headers arrive as 200, 200
        // and 50.
        const auto page = m_inv->headers(m_filter, int(m_rows.size()), 200);
        // Headers can vanish after they were counted. An empty page lowers the total to what is
        // loaded, or the view would go on asking for rows that never come.
        if (page.isEmpty()) {
            m_total = int(m_rows.size());
            return;
        }
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
        m_rows += page;
        endInsertRows();
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole || !i.isValid())
            return {};
        // Rows come from the view and are within rowCount(). Dates are handed over as QDate and
        // not as text.
        const NotaCompra &h = m_rows[i.row()];
        switch (i.column()) {
        case 0: return h.nomeFornecedor;
        case 1: return h.data;
        case 2: return h.notaFiscal;
        case 3: return h.documentoCompra;
        case 4: return h.pedido;
        case 5: return h.venctoNota;
        default: return h.contrato;
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        static const QStringList h{"Fornecedor", "Data", "Nota Fiscal", "Dcto Compra", "Pedido", "DT Vencto", "Contrato"};
        return o == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(h.value(s)) : QVariant();
    }

private:
    PurchaseInvoice *m_inv;
    HeaderFilter m_filter;
    QList<NotaCompra> m_rows;
    int m_total = 0;
};

namespace {

// The index 0, 1, 2 stands for EPI, tool and miscellaneous item throughout this window: tabs,
// models, grids and line buttons all follow it. indexOf() is the way back.
const ItemKind *kindAt(int i) { return i == 0 ? &itemkind::epis() : i == 1 ? &itemkind::tools() : &itemkind::miscellaneous(); }
// Letters other than E and F give 2, in step with kindAt().
int indexOf(const ItemKind &k) { return k.letter == QLatin1Char('E') ? 0 : k.letter == QLatin1Char('F') ? 1 : 2; }
QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Takes exactly two digits, two digits and four digits; anything else, also an empty text, gives
// an invalid date and no error.
QDate parseDate(const QString &t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }
QString pageCaption(int i) { return i == 0 ? QStringLiteral("EPIs") : i == 1 ? QStringLiteral("Ferramentas") : QStringLiteral("Itens diversos"); }

QPushButton *button(const QString &text, const QString &name, QWidget *p)
{
    auto *b = new QPushButton(text, p);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The order must match the cells fillGrid() puts in a row. The first seven headings are alike for
// the three kinds, which lets one set of number columns serve them all.
QStringList gridHeadings(int i)
{
    if (i == 0)
        return {"Código", "Nome", "Solicitado", "Entregue", "Qtdade", "Pedido", "Vl Unitário", "CA", "Dt Valid CA", "Contrato",
                "Fabricante", "Local"};
    if (i == 1)
        return {"Código", "Nome", "Solicitado", "Entregue", "Qtdade", "Pedido", "Vl Unitário", "Contrato", "Local"};
    return {"Código", "Nome", "Solicitado", "Entregue", "Qtdade", "Pedido", "Vl Unitário", "Contrato", "NF Remes", "Local"};
}

} // namespace

// Builds the widgets, connects them and applies the user's rights. No invoice is read here; that
// happens in showEvent(). The db parameter has been moved from, so m_db is the one to use in the
// body.
InvoiceWindow::InvoiceWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(std::move(db)), m_invoice(m_db)
{
    setObjectName(QStringLiteral("TForm133"));
    setWindowTitle(QStringLiteral("Lançamento de compras para o estoque"));
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("LANÇAMENTO DE COMPRAS NO ESTOQUE"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    title->setFont(tf);
    root->addWidget(title);

    auto *head = new QGridLayout;
    // A max of 0 or less would leave the field without a length limit.
    auto edit = [this](const QString &name, int max) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        if (max > 0)
            e->setMaxLength(max);
        return e;
    };
    m_nf = edit(QStringLiteral("notaFiscal"), 10);
    m_forn = edit(QStringLiteral("fornecedor"), 5);
    m_data = edit(QStringLiteral("data"), 10);
    m_doc = edit(QStringLiteral("documentoCompra"), 15);
    m_vencto = edit(QStringLiteral("venctoNota"), 10);
    m_caminho = edit(QStringLiteral("caminhoDocumento"), 140);
    m_data->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    m_vencto->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    m_fornNome = new QLabel(this);
    m_fornChoose = button(QStringLiteral("..."), QStringLiteral("escolheFornecedor"), this);
    m_fornReg = button(QStringLiteral("Cadastro"), QStringLiteral("cadastroFornecedor"), this);
    m_pedido = new QComboBox(this);
    m_pedido->setObjectName(QStringLiteral("pedido"));
    m_pedido->setEditable(true);
    m_pedido->lineEdit()->setMaxLength(20);
    m_contrato = new QComboBox(this);
    m_contrato->setObjectName(QStringLiteral("contrato"));
    m_contratoReg = button(QStringLiteral("..."), QStringLiteral("cadastroContrato"), this);
    m_clearDoc = button(QStringLiteral("Limpa"), QStringLiteral("limpaDocumento"), this);
    m_chooseDoc = button(QStringLiteral("Arquivo..."), QStringLiteral("escolheDocumento"), this);
    m_obter = button(QStringLiteral("Obter"), QStringLiteral("obter"), this);
    m_ver = button(QStringLiteral("Ver"), QStringLiteral("ver"), this);
    m_total = new QLabel(QStringLiteral("R$ ") + formatMoney(0), this);
    m_total->setObjectName(QStringLiteral("totalNota"));
    QFont bf = m_total->font();
    bf.setBold(true);
    m_total->setFont(bf);
    head->addWidget(new QLabel(QStringLiteral("Nota Fiscal nº"), this), 0, 0);
    head->addWidget(m_nf, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 2);
    auto *fr = new QHBoxLayout;
    fr->addWidget(m_forn);
    fr->addWidget(m_fornChoose);
    fr->addWidget(m_fornReg);
    fr->addWidget(m_fornNome, 1);
    head->addLayout(fr, 0, 3, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Data"), this), 1, 0);
    head->addWidget(m_data, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Nº Pedido"), this), 1, 2);
    head->addWidget(m_pedido, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Doctº compra"), this), 1, 4);
    head->addWidget(m_doc, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("Data vencto"), this), 2, 0);
    head->addWidget(m_vencto, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Contrato onde será aplicada"), this), 2, 2);
    auto *cr = new QHBoxLayout;
    cr->addWidget(m_contrato, 1);
    cr->addWidget(m_contratoReg);
    head->addLayout(cr, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("Total da Nota"), this), 2, 4);
    head->addWidget(m_total, 2, 5);
    head->addWidget(new QLabel(QStringLiteral("Caminho do documento referente a compra"), this), 3, 0, 1, 2);
    auto *dr = new QHBoxLayout;
    dr->addWidget(m_caminho, 1);
    for (QPushButton *b : {m_clearDoc, m_chooseDoc, m_obter, m_ver})
        dr->addWidget(b);
    head->addLayout(dr, 3, 2, 1, 4);
    root->addLayout(head);
    // Enter goes through the header as it is laid out, row by row; the buttons beside
    // a field are clicked, whatever their caption.
    for (QPushButton *b : {m_fornReg, m_clearDoc, m_chooseDoc, m_obter, m_ver})
        b->setProperty("tavSideButton", true);
    const QList<QWidget *> order{m_nf, m_forn, m_data, m_pedido, m_doc, m_vencto, m_contrato, m_caminho};
    // Links each field to the one before it: eight fields make seven links.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    auto *bar = new QHBoxLayout;
    m_nova = button(QStringLiteral("Nova Compra"), QStringLiteral("novaCompra"), this);
    m_lock = button(QStringLiteral("Destrava"), QStringLiteral("destravaCampos"), this);
    m_exclui = button(QStringLiteral("Exclui compra"), QStringLiteral("excluiCompra"), this);
    m_localiza = button(QStringLiteral("Localiza compra"), QStringLiteral("localizaCompra"), this);
    m_porPedido = button(QStringLiteral("Registra pelo pedido"), QStringLiteral("registraPeloPedido"), this);
    m_prev = button(QStringLiteral("<"), QStringLiteral("anterior"), this);
    m_next = button(QStringLiteral(">"), QStringLiteral("proximo"), this);
    m_imprime = button(QStringLiteral("Imprimir"), QStringLiteral("imprimir"), this);
    m_fecha = button(QStringLiteral("Fecha"), QStringLiteral("fecha"), this);
    for (QPushButton *b : {m_nova, m_lock, m_exclui, m_localiza, m_porPedido, m_prev, m_next, m_imprime, m_fecha})
        bar->addWidget(b);
    bar->addStretch();
    root->addLayout(bar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("paginas"));
    auto *listPage = new QWidget(m_pages);
    auto *lp = new QVBoxLayout(listPage);
    // The model reads through m_invoice, so both work on the same connection and the same header
    // rules.
    m_headers = new HeadersModel(&m_invoice, this);
    m_headersGrid = new QTableView(listPage);
    m_headersGrid->setObjectName(QStringLiteral("gradeNotas"));
    m_headersGrid->setModel(m_headers);
    m_headersGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_headersGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid::apply(m_headersGrid, {.stretchColumn = 0});
    lp->addWidget(m_headersGrid, 1);
    auto *fl = new QHBoxLayout;
    m_filterForn = new QLineEdit(listPage);
    m_filterForn->setObjectName(QStringLiteral("filtroFornecedor"));
    m_filterForn->setReadOnly(true);
    auto *fChoose = button(QStringLiteral("..."), QStringLiteral("filtroEscolhe"), listPage);
    auto *fClear = button(QStringLiteral("Limpa"), QStringLiteral("filtroLimpa"), listPage);
    fClear->setProperty("tavSideButton", true);
    auto *fX = button(QStringLiteral("X"), QStringLiteral("filtroX"), listPage);
    m_filterDate = new QLineEdit(listPage);
    m_filterDate->setObjectName(QStringLiteral("filtroData"));
    m_filterDate->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    fl->addWidget(new QLabel(QStringLiteral("Filtrar fornecedor"), listPage));
    fl->addWidget(m_filterForn, 1);
    fl->addWidget(fChoose);
    fl->addWidget(fClear);
    fl->addWidget(fX);
    fl->addWidget(new QLabel(QStringLiteral("Dt da compra"), listPage));
    fl->addWidget(m_filterDate);
    lp->addLayout(fl);
    m_pages->addTab(listPage, QStringLiteral("Compras registradas"));

    auto *entryPage = new QWidget(m_pages);
    auto *ep = new QVBoxLayout(entryPage);
    m_banner = new QLabel(entryPage);
    m_banner->setObjectName(QStringLiteral("faixaNota"));
    m_banner->setFont(bf);
    ep->addWidget(m_banner);
    m_kinds = new QTabWidget(entryPage);
    m_kinds->setObjectName(QStringLiteral("tiposItem"));
    const QStringList addCaptions{QStringLiteral("Adiciona EPI"), QStringLiteral("Adiciona Ferramenta"), QStringLiteral("Adiciona Item")};
    // Same order as kindAt(). openLineWindow() turns these names back into a kind.
    const QStringList lineWindows{QStringLiteral("TForm28"), QStringLiteral("TFrmAquisicao"), QStringLiteral("TForm114")};
    for (int i = 0; i < 3; ++i) {
        auto *page = new QWidget(m_kinds);
        auto *pl = new QVBoxLayout(page);
        // Model and grid i are filled by fillGrid() and read by selectedLine() under this same
        // index.
        m_models[i] = new RowsModel(gridHeadings(i), this);
        m_grids[i] = new QTableView(page);
        m_grids[i]->setObjectName(QStringLiteral("grade%1").arg(QChar(kindAt(i)->letter)));
        m_grids[i]->setModel(m_models[i]);
        m_grids[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grids[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grids[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        grid::apply(m_grids[i], {.stretchColumn = 1});
        grid::numberColumns(m_grids[i], {2, 3, 4, 6}); // quantities and the unit value
        pl->addWidget(m_grids[i], 1);
        auto *bl = new QHBoxLayout;
        auto *add = button(addCaptions[i], QStringLiteral("adiciona%1").arg(QChar(kindAt(i)->letter)), page);
        auto *ed = button(QStringLiteral("Editar item selecionado"), QStringLiteral("edita%1").arg(QChar(kindAt(i)->letter)), page);
        auto *del = button(QStringLiteral("Exclui item selecionado"), QStringLiteral("exclui%1").arg(QChar(kindAt(i)->letter)), page);
        del->setToolTip(QStringLiteral("Exclui o item selecionado."));
        bl->addWidget(add);
        bl->addWidget(ed);
        bl->addWidget(del);
        bl->addStretch();
        pl->addLayout(bl);
        // Three buttons per kind in the order add, edit, delete, so button j of kind i sits at i *
        // 3 + j. The delete button for tools is 1 * 3 + 2 = 5. setLocked() and the rights code
        // below count on this.
        m_lineButtons << add << ed << del;
        m_kinds->addTab(page, pageCaption(i));
        // The kind pointer and the window name are copied into the lambdas, as the loop variable
        // is gone by the time a button is clicked.
        const ItemKind *k = kindAt(i);
        const QString win = lineWindows[i];
        connect(add, &QPushButton::clicked, this, [this, win] { openLineWindow(win); });
        connect(ed, &QPushButton::clicked, this, [this, k] { editLine(*k); });
        connect(del, &QPushButton::clicked, this, [this, k] { deleteLine(*k); });
        // A double click reaches editLine() without passing the edit button, so a disabled button
        // does not stop it; editLine() tests the rights itself.
        connect(m_grids[i], &QTableView::doubleClicked, this, [this, k] { editLine(*k); });
    }
    ep->addWidget(m_kinds, 1);
    m_pages->addTab(entryPage, QStringLiteral("Registro da compra"));
    root->addWidget(m_pages, 1);

    // The edit panel of a saved line, over the lists.
    m_editPanel = new QFrame(entryPage);
    m_editPanel->setObjectName(QStringLiteral("painelEdicao"));
    m_editPanel->setFrameShape(QFrame::Box);
    m_editPanel->setAutoFillBackground(true);
    auto *eg = new QGridLayout(m_editPanel);
    m_editTitle = new QLabel(m_editPanel);
    m_editTitle->setFont(tf);
    m_editInfo = new QLabel(m_editPanel);
    eg->addWidget(m_editTitle, 0, 0, 1, 4);
    eg->addWidget(m_editInfo, 1, 0, 1, 4);
    m_eContrato = new QComboBox(m_editPanel);
    m_ePedido = new QComboBox(m_editPanel);
    m_ePedido->setEditable(true);
    m_eFabricante = new QComboBox(m_editPanel);
    m_eFabricante->setEditable(true);
    m_eLocal = new QComboBox(m_editPanel);
    m_eLocal->setObjectName(QStringLiteral("edicaoLocal"));
    m_eValor = new QLineEdit(m_editPanel);
    m_eQtd = new QLineEdit(m_editPanel);
    m_eQtd->setObjectName(QStringLiteral("edicaoQuantidade"));
    stockwin::decimalCommaToPoint(m_eValor);
    stockwin::decimalCommaToPoint(m_eQtd);
    m_eCA = new QLineEdit(m_editPanel);
    m_eDataca = new QLineEdit(m_editPanel);
    m_eNfRemessa = new QLineEdit(m_editPanel);
    m_eDevolucao = new QLineEdit(m_editPanel);
    m_eDevolucao->setObjectName(QStringLiteral("edicaoDevolucao"));
    m_eCALabel = new QLabel(QStringLiteral("CA"), m_editPanel);
    m_eDatacaLabel = new QLabel(QStringLiteral("Validade CA"), m_editPanel);
    m_eNfLabel = new QLabel(QStringLiteral("NF remessa nº"), m_editPanel);
    m_eDevLabel = new QLabel(QStringLiteral("Data prev devolução"), m_editPanel);
    auto *eLocReg = button(QStringLiteral("..."), QStringLiteral("edicaoCadastroLocal"), m_editPanel);
    auto *eClose = button(QStringLiteral("Fecha"), QStringLiteral("edicaoFecha"), m_editPanel);
    // r moves on with the last cell of a row, so the two label and field pairs before it share one
    // grid row.
    int r = 2;
    eg->addWidget(new QLabel(QStringLiteral("Contrato onde será aplicada"), m_editPanel), r, 0);
    eg->addWidget(m_eContrato, r, 1);
    eg->addWidget(new QLabel(QStringLiteral("Valor unitário"), m_editPanel), r, 2);
    eg->addWidget(m_eValor, r++, 3);
    eg->addWidget(new QLabel(QStringLiteral("Quantidade"), m_editPanel), r, 0);
    eg->addWidget(m_eQtd, r, 1);
    eg->addWidget(new QLabel(QStringLiteral("Nº pedido"), m_editPanel), r, 2);
    eg->addWidget(m_ePedido, r++, 3);
    eg->addWidget(new QLabel(QStringLiteral("Fabricante"), m_editPanel), r, 0);
    eg->addWidget(m_eFabricante, r, 1);
    eg->addWidget(new QLabel(QStringLiteral("Local de armazenagem"), m_editPanel), r, 2);
    auto *elr = new QHBoxLayout;
    elr->addWidget(m_eLocal, 1);
    elr->addWidget(eLocReg);
    eg->addLayout(elr, r++, 3);
    eg->addWidget(m_eCALabel, r, 0);
    eg->addWidget(m_eCA, r, 1);
    eg->addWidget(m_eDatacaLabel, r, 2);
    eg->addWidget(m_eDataca, r++, 3);
    eg->addWidget(m_eNfLabel, r, 0);
    eg->addWidget(m_eNfRemessa, r, 1);
    eg->addWidget(m_eDevLabel, r, 2);
    eg->addWidget(m_eDevolucao, r++, 3);
    eg->addWidget(eClose, r, 3);
    eg->setRowStretch(r + 1, 1);
    m_editPanel->hide();
    connect(eClose, &QPushButton::clicked, this, &InvoiceWindow::closeEditPanel);
    // The registries are modal: once closed, what was registered there is offered.
    connect(eLocReg, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm125"));
        // Remembered before the list is rebuilt and looked up again after. If the location is no
        // longer there, findText() gives -1 and nothing is selected.
        const QString loc = m_eLocal->currentText();
        m_eLocal->clear();
        m_eLocal->addItems(LocationRegistry(m_db).locais());
        m_eLocal->setCurrentIndex(m_eLocal->findText(loc));
    });

    // One panel serves both the header's supplier and the list filter; m_panelForFilter, set just
    // before it opens, tells which of them gets the chosen code.
    m_supplierPanel = new SupplierPanel(m_db, this);
    m_supplierPanel->hide();
    connect(m_supplierPanel, &SupplierPanel::chosen, this, [this](const QString &codigo) {
        if (m_panelForFilter) {
            m_filter.fornecedor = codigo;
            m_filterName = suppliers::nameOf(m_db, codigo);
            m_filterForn->setText(m_filterName);
            applyFilter();
        } else {
            // setText() does not emit editingFinished, so the supplier's exit handling is called
            // by hand.
            m_forn->setText(codigo);
            fornecedorLeft();
        }
        // The orders offered belong to a supplier, so they are read again after a choice.
        carregaPedidosNota();
    });

    auto *enter = new stockwin::EnterMovesFocus(this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_nf, m_forn, m_data, m_doc, m_vencto, m_caminho, m_filterDate, m_eValor,
                                                       m_eQtd, m_eCA, m_eDataca, m_eNfRemessa, m_eDevolucao})
        enter->watch(w);

    // editingFinished also comes when the focus just passes through, so the three handlers compare
    // with the stored header before they ask or change anything.
    connect(m_nf, &QLineEdit::editingFinished, this, &InvoiceWindow::notaLeft);
    connect(m_forn, &QLineEdit::editingFinished, this, &InvoiceWindow::fornecedorLeft);
    connect(m_data, &QLineEdit::editingFinished, this, &InvoiceWindow::dataLeft);
    connect(m_nova, &QPushButton::clicked, this, &InvoiceWindow::novaCompra);
    connect(m_lock, &QPushButton::clicked, this, &InvoiceWindow::toggleLock);
    connect(m_exclui, &QPushButton::clicked, this, &InvoiceWindow::excluiCompra);
    connect(m_localiza, &QPushButton::clicked, this, &InvoiceWindow::localizaCompra);
    connect(m_porPedido, &QPushButton::clicked, this, [this] { openLineWindow(QStringLiteral("TForm159")); });
    // The sign is handed on to the search for a neighbour: -1 is the button "<" and 1 the button
    // ">".
    connect(m_prev, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { move(1); });
    connect(m_imprime, &QPushButton::clicked, this, &InvoiceWindow::imprime);
    connect(m_fecha, &QPushButton::clicked, this, &QWidget::close);
    connect(m_fornChoose, &QPushButton::clicked, this, [this] {
        m_panelForFilter = false;
        // Centres the 500 wide panel: at a window width of 1100 it starts at 300.
        m_supplierPanel->setGeometry(QRect(width() / 2 - 250, 80, 500, 360));
        m_supplierPanel->open();
    });
    connect(fChoose, &QPushButton::clicked, this, [this] {
        m_panelForFilter = true;
        m_supplierPanel->setGeometry(QRect(width() / 2 - 250, 80, 500, 360));
        m_supplierPanel->open();
    });
    // Drops both the supplier and the date filter, where the X button beside it drops the supplier
    // alone.
    connect(fClear, &QPushButton::clicked, this, [this] {
        m_filterForn->clear();
        m_filter = HeaderFilter();
        m_filterDate->clear();
        applyFilter();
    });
    connect(fX, &QPushButton::clicked, this, [this] {
        m_filterForn->clear();
        m_filter.fornecedor.clear();
        applyFilter();
    });
    connect(m_filterDate, &QLineEdit::editingFinished, this, [this] {
        const QString t = m_filterDate->text().trimmed();
        const QDate d = parseDate(t);
        // A date that cannot be read gives a message and the list is shown without a date filter.
        // An empty field also leaves the date out, but silently.
        if (!t.isEmpty() && !d.isValid()) {
            warn(QStringLiteral("Impossível filtrar!"));
            m_filter.data = QDate();
        } else {
            m_filter.data = d;
        }
        applyFilter();
    });
    // A click or a key moving the grid's row shows that invoice, locked.
    auto pick = [this](const QModelIndex &i) {
        const NotaCompra *h = m_headers->at(i.row());
        // A click can arrive twice, as a click and as a change of row. The second finds its header
        // already current and stops here, as does the row change caused by selectCurrentHeader().
        if (!h || (m_current && !m_isNew && m_current->sameKey(*h)))
            return;
        // Copied because postHeader() may reset the model, after which h would point at freed
        // rows.
        const NotaCompra chosen = *h;
        if (!postHeader()) {
            selectCurrentHeader(); // a refused header keeps the clerk on it
            return;
        }
        showHeader(chosen);
    };
    connect(m_headersGrid, &QTableView::clicked, this, pick);
    // The selection model exists only once the grid has its model. Setting another model later
    // would bring a new selection model without this connection.
    connect(m_headersGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [pick](const QModelIndex &i) { pick(i); });
    connect(m_headersGrid, &QTableView::doubleClicked, this, [this] { m_pages->setCurrentIndex(1); });
    connect(m_fornReg, &QPushButton::clicked, this, [] { openWindow(QStringLiteral("TForm3")); });
    connect(m_contratoReg, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm62"));
        const QString contrato = m_contrato->currentText();
        m_contrato->clear();
        // The blank first entry stands for no contract. If the former choice is gone, findText()
        // gives -1 and max() turns that into this entry.
        m_contrato->addItem(QString());
        m_contrato->addItems(PurchaseLookups(m_db).contracts());
        m_contrato->setCurrentIndex(std::max(0, m_contrato->findText(contrato)));
    });
    connect(m_clearDoc, &QPushButton::clicked, this, [this] { m_caminho->clear(); });
    connect(m_chooseDoc, &QPushButton::clicked, this, &InvoiceWindow::escolheArquivo);
    connect(m_obter, &QPushButton::clicked, this, &InvoiceWindow::obter);
    connect(m_ver, &QPushButton::clicked, this, &InvoiceWindow::ver);
    connect(m_pedido, &QComboBox::activated, this, [this] { carregaPedidosNota(); });

    // Rights: the line buttons of a kind need its right; purchases need VerAquisicao.
    const Direitos &d = session().direitos;
    // Rights only ever switch line buttons off, here and in setLocked(). Code that enables one
    // again would have to test all of these rights once more.
    for (int i = 0; i < 3; ++i)
        if (!d.granted(kindAt(i)->rightColumn))
            for (int j = 0; j < 3; ++j)
                m_lineButtons[i * 3 + j]->setEnabled(false);
    // Without this right the new, delete, unlock and order buttons and the nine line buttons are
    // off, while listing, searching and printing stay available.
    if (!d.granted(QStringLiteral("VerAquisicao"))) {
        for (QPushButton *b : {m_nova, m_exclui, m_lock, m_porPedido})
            b->setEnabled(false);
        for (QPushButton *b : m_lineButtons)
            b->setEnabled(false);
    }
    m_porPedido->setEnabled(m_porPedido->isEnabled());
    resize(1100, 720);
}

QTableView *InvoiceWindow::linesGrid(const ItemKind &k) const { return m_grids[indexOf(k)]; }

// Loads the window from scratch when it is shown: settings, document folder, contracts, the
// unfiltered list and the last header. Contracts come before showHeader(), which looks the
// header's contract up in that list.
void InvoiceWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_busy)
        return;
    zodi::ZodiFile ini;
    session().NomeSkin = ini.value(zodi::kSkin, zodi::kSkin);
    m_docFolder = documentFolder(ini.value(zodi::kAtualizado, zodi::kCaminho), paths::dataDir());
    // Creates missing parent folders too and does nothing if the folder is already there.
    QDir().mkpath(m_docFolder);
    m_contrato->clear();
    m_contrato->addItem(QString());
    m_contrato->addItems(PurchaseLookups(m_db).contracts());
    m_filter = HeaderFilter();
    m_headers->reset(m_filter);
    m_isNew = false;
    // Without any invoice the result is empty, and showHeader() then clears the fields.
    showHeader(m_invoice.lastHeader(m_filter));
    m_pages->setCurrentIndex(0);
}

// Stores the header before the window closes and keeps it open when that is refused. Edits in an
// open line panel are dropped.
void InvoiceWindow::closeEvent(QCloseEvent *e)
{
    if (!postHeader()) {
        e->ignore(); // what was typed stays on screen with the message
        return;
    }
    m_editPanel->hide(); // an open panel booked nothing; closing it saves nothing
    QWidget::closeEvent(e);
}

// Starts from the stored header, so values that have no field here survive the save. Number,
// supplier and date are taken from the fields for a new header only; on a stored one they change
// through notaLeft(), fornecedorLeft() and dataLeft(), which ask first.
NotaCompra InvoiceWindow::fromFields() const
{
    NotaCompra h = m_current.value_or(NotaCompra());
    h.documentoCompra = m_doc->text();
    h.venctoNota = parseDate(m_vencto->text());
    h.caminhoDocumento = m_caminho->text();
    h.contrato = m_contrato->currentText();
    h.pedido = m_pedido->currentText();
    if (m_isNew) {
        h.notaFiscal = m_nf->text();
        h.fornecedor = m_forn->text();
        h.data = parseDate(m_data->text());
    }
    return h;
}

void InvoiceWindow::showHeader(const std::optional<NotaCompra> &h)
{
    // Held while the fields are filled, so that the exit handlers do not take these values for
    // something the clerk typed.
    m_busy = true;
    m_current = h;
    m_isNew = false;
    // A panel left open belongs to a line of the former header; it is hidden without saving.
    m_editPanel->hide();
    const NotaCompra v = h.value_or(NotaCompra());
    m_nf->setText(v.notaFiscal);
    m_forn->setText(v.fornecedor);
    m_fornNome->setText(v.nomeFornecedor);
    m_data->setText(dateText(v.data));
    m_doc->setText(v.documentoCompra);
    m_vencto->setText(dateText(v.venctoNota));
    m_caminho->setText(v.caminhoDocumento);
    m_pedido->setCurrentText(v.pedido);
    const int ci = m_contrato->findText(v.contrato);
    if (ci >= 0)
        m_contrato->setCurrentIndex(ci);
    else
        m_contrato->setCurrentText(v.contrato);
    m_banner->setText(h ? QStringLiteral("FORNECEDOR %1 %2    NOTA FISCAL %3    DATA %4    DOCUMENTO %5")
                              .arg(v.fornecedor, v.nomeFornecedor, v.notaFiscal, dateText(v.data), v.documentoCompra)
                        : QString());
    m_busy = false;
    // A header is always shown locked. Callers that want the clerk to go on typing unlock again
    // after this call.
    setLocked(true);
    loadLines();
}

// Puts the list's marker back on the header being edited. It searches the loaded pages only; a
// header further down, or one not stored yet, leaves the marker where it is.
void InvoiceWindow::selectCurrentHeader()
{
    if (!m_current || m_isNew)
        return;
    for (int r = 0; r < m_headers->rowCount(); ++r)
        if (const NotaCompra *h = m_headers->at(r); h && m_current->sameKey(*h)) {
            m_headersGrid->setCurrentIndex(m_headers->index(r, 0));
            return;
        }
}

// Reads the lines of the current header again and redraws what depends on them. Call it after
// anything that may have changed a line.
void InvoiceWindow::loadLines()
{
    // Emptied first, so a new or missing header shows empty grids and a total of zero.
    m_lines = InvoiceLines();
    if (m_current && !m_isNew)
        m_invoice.loadLines(m_current->notaFiscal, m_current->fornecedor, &m_lines);
    for (int i = 0; i < 3; ++i)
        fillGrid(*kindAt(i));
    m_total->setText(QStringLiteral("R$ ") + formatMoney(m_lines.totalNota()));
}

// Row n of the grid is line n of m_lines.of(kind); selectedLine() uses the grid row as that index,
// so no line may be left out or moved here.
void InvoiceWindow::fillGrid(const ItemKind &kind)
{
    const int i = indexOf(kind);
    QVector<QVector<QVariant>> rows;
    for (const InvoiceLine &l : m_lines.of(kind)) {
        QVector<QVariant> r{l.codigo, l.nome, l.qtSolicitou, l.qtEntregue, l.quantidade, l.pedido, l.valUnitario};
        // The cells after the common seven follow gridHeadings() for this kind. An absent CA date
        // becomes a null value.
        if (i == 0)
            r << l.ca << (l.dataca.isValid() ? QVariant(l.dataca) : QVariant()) << l.contrato << l.fabricante << l.local;
        else if (i == 1)
            r << l.contrato << l.local;
        else
            r << l.contrato << l.nfRemessa << l.local;
        rows << r;
    }
    m_models[i]->setRows(rows);
    const int n = int(m_lines.of(kind).size());
    // With three lines the tab reads "EPIs (3)"; without lines the number is left out.
    m_kinds->setTabText(i, n ? QStringLiteral("%1 (%2)").arg(pageCaption(i)).arg(n) : pageCaption(i));
    // Marks the first line, so the edit and delete buttons have one to act on right after loading.
    if (n)
        m_grids[i]->selectRow(0);
}

// Opens or closes the header fields. The line buttons do not follow the lock: adding, editing and
// deleting lines works on a locked header.
void InvoiceWindow::setLocked(bool locked)
{
    m_locked = locked;
    for (QWidget *w : std::initializer_list<QWidget *>{m_nf, m_forn, m_doc, m_caminho, m_pedido, m_contrato, m_data, m_vencto,
                                                       m_fornChoose, m_clearDoc, m_chooseDoc, m_obter})
        w->setEnabled(!locked);
    const Direitos &d = session().direitos;
    // A registry button needs three things: an unlocked header, the user's right and a window
    // registered under that name.
    m_contratoReg->setEnabled(!locked && d.granted(QStringLiteral("VerCadastC")) && windowRegistry().contains(QStringLiteral("TForm62")));
    m_fornReg->setEnabled(!locked && d.granted(QStringLiteral("VerCadastF")) && windowRegistry().contains(QStringLiteral("TForm3")));
    m_lock->setText(locked ? QStringLiteral("Destrava") : QStringLiteral("Trava"));
    const bool alt = d.granted(QStringLiteral("altcompra"));
    for (int i = 0; i < 3; ++i)
        if (!alt)
            m_lineButtons[i * 3 + 2]->setEnabled(false);
}

// Locking by this button does not store anything. The fields are saved when postHeader() runs, for
// instance on moving to another header.
void InvoiceWindow::toggleLock()
{
    setLocked(!m_locked);
    carregaPedidosNota();
}

void InvoiceWindow::carregaPedidosNota()
{
    // clear() also wipes the text of an editable box, so what the clerk typed is kept and put
    // back, whether or not it is among the open orders.
    const QString typed = m_pedido->currentText();
    m_pedido->clear();
    // A new header has its supplier only in the field, where it may still be short, so it is
    // padded. A stored one uses the stored code even while another is being typed.
    const QString forn = m_isNew ? PurchaseInvoice::padSupplier(m_forn->text()) : m_current ? m_current->fornecedor : QString();
    if (!forn.isEmpty())
        m_pedido->addItems(m_invoice.openOrders(forn));
    m_pedido->setCurrentText(typed);
}

// Stores what is on screen and tells whether the clerk may leave it. True does not prove that
// something was stored: callers that need a stored header must still look at m_current and
// m_isNew, as openLineWindow() does. False means the fields stay as typed.
bool InvoiceWindow::postHeader()
{
    if (!m_current && !m_isNew)
        return true; // nothing on screen to store
    // A typed date that is no real day is refused before anything is stored.
    for (QLineEdit *e : {m_vencto, m_data}) {
        // The date field of a stored header is not saved from here, so it is not tested either.
        if (e == m_data && !m_isNew)
            continue;
        const fieldrules::DateRead d = fieldrules::readDate(e->text());
        if (!d.ok) {
            warn(d.message);
            return false;
        }
    }
    const NotaCompra h = fromFields();
    if (m_isNew && m_forn->text().trimmed().isEmpty())
        return true; // stored at the supplier's exit
    const Outcome o = m_invoice.save(h, m_isNew);
    // moveTo is the header as it stands after the save. For a stored header it only replaces
    // m_current and the fields are left as they are; a new one is shown again in full.
    if (o.moveTo) {
        const bool wasNew = m_isNew;
        m_current = o.moveTo;
        m_isNew = false;
        if (wasNew) {
            // Stored at the supplier's exit while Enter moves on: relocking the header
            // would throw the focus past every field.
            QPointer<QWidget> focused = QApplication::focusWidget();
            m_headers->reset(m_filter);
            showHeader(m_current);
            setLocked(false);
            // The field is returned to only if it still exists, can take input and belongs to this
            // window.
            if (focused && focused->isEnabled() && isAncestorOf(focused))
                focused->setFocus(Qt::TabFocusReason);
        }
    }
    if (!o.ok && !o.error.isEmpty() && !o.moveTo)
        warn(o.error);
    // A header another station removed holds nothing to keep: the clerk may leave it.
    return o.ok || o.gone;
}

// Starts an empty header on screen. Nothing reaches the database until the supplier field is left
// with a known supplier.
void InvoiceWindow::novaCompra()
{
    if (!postHeader())
        return;
    // Unlocked before the end of the method, since a disabled field cannot take the focus set
    // there.
    setLocked(false);
    m_busy = true;
    // No current header together with m_isNew is the state of an unsaved purchase; methods that
    // test m_current alone treat it as nothing to act on.
    m_current = std::nullopt;
    m_isNew = true;
    for (QLineEdit *e : {m_nf, m_forn, m_doc, m_vencto, m_caminho})
        e->clear();
    m_fornNome->clear();
    m_pedido->setCurrentText(QString());
    m_contrato->setCurrentIndex(0);
    m_data->setText(dateText(QDate::currentDate()));
    m_busy = false;
    m_lines = InvoiceLines();
    for (int i = 0; i < 3; ++i)
        fillGrid(*kindAt(i));
    m_kinds->setTabText(0, QStringLiteral("EPis"));
    m_total->setText(QStringLiteral("R$ ") + formatMoney(0));
    m_nf->setFocus();
}

// Exit of the invoice number. On a new header it only fills a blank; on a stored one a different
// number is a change of identity, which is asked about and carried out at once, not at the next
// save.
void InvoiceWindow::notaLeft()
{
    if (m_busy || m_locked)
        return;
    // A purchase without an invoice still needs a number, as the number is part of the header's
    // key.
    if (m_nf->text().trimmed().isEmpty())
        m_nf->setText(QStringLiteral("N/C"));
    if (m_isNew || !m_current || m_nf->text() == m_current->notaFiscal)
        return;
    // On a no the stored number goes back into the field, so the question does not come up again
    // at the next exit.
    if (!ask(QStringLiteral("A Nota Fiscal foi alterada. Confirma ?"))) {
        m_nf->setText(m_current->notaFiscal);
        return;
    }
    const Outcome o = m_invoice.changeIdentity(*m_current, m_nf->text(), m_current->fornecedor);
    if (!o.ok)
        warn(o.error);
    // A failed change can also bring a header to show. It is then shown locked, while after a
    // successful change the clerk goes on editing. Without one the old number returns to the
    // field.
    if (o.moveTo) {
        m_headers->reset(m_filter);
        showHeader(o.moveTo);
        setLocked(o.ok ? false : true);
    } else {
        m_nf->setText(m_current->notaFiscal);
    }
}

// Exit of the supplier code. It pads the code, tests it against the registry, and then either
// stores the new header or changes the supplier of a stored one after a question.
void InvoiceWindow::fornecedorLeft()
{
    if (m_busy || m_locked)
        return;
    const QString code = PurchaseInvoice::padSupplier(m_forn->text());
    m_forn->setText(code);
    if (!m_invoice.supplierKnown(code)) {
        warn(QStringLiteral("Fornecedor não cadastrado!"));
        // An unknown code ends a new header: the last stored one takes its place. On a stored
        // header only the field goes back.
        if (m_isNew)
            showHeader(m_invoice.lastHeader(m_filter)); // the new header is discarded
        else if (m_current)
            m_forn->setText(m_current->fornecedor);
        return;
    }
    m_fornNome->setText(suppliers::nameOf(m_db, code));
    if (m_isNew) {
        // From here on the header is in the database, so lines can be added to it.
        postHeader();
    } else if (m_current && code != m_current->fornecedor) {
        if (ask(QStringLiteral("O fornecedor foi alterado. Confirma ?"))) {
            // The number stays and only the supplier changes; together they identify the header
            // and its lines.
            const Outcome o = m_invoice.changeIdentity(*m_current, m_current->notaFiscal, code);
            if (!o.ok)
                warn(o.error);
            if (o.moveTo) {
                m_headers->reset(m_filter);
                showHeader(o.moveTo);
                setLocked(!o.ok);
            }
        } else {
            m_forn->setText(m_current->fornecedor);
            m_fornNome->setText(m_current->nomeFornecedor);
        }
    }
    // The supplier may now be another one, and the open orders on offer go with it.
    carregaPedidosNota();
}

// Exit of the purchase date. On a new header the value just stays in the field until the save; on
// a stored one a change is asked about and written at once.
void InvoiceWindow::dataLeft()
{
    if (m_busy || m_locked)
        return;
    QDate d = parseDate(m_data->text());
    // An empty field or a day such as 31 February is replaced by today. On a stored header that
    // counts as a change and leads to the question below.
    if (!d.isValid()) {
        d = QDate::currentDate();
        m_data->setText(dateText(d));
    }
    if (m_isNew || !m_current || d == m_current->data)
        return;
    if (!ask(QStringLiteral("A data da compra foi alterada. Confirma ?"))) {
        m_data->setText(dateText(m_current->data));
        return;
    }
    const Outcome o = m_invoice.changeDate(*m_current, d);
    if (!o.ok) {
        warn(o.error);
        m_data->setText(dateText(m_current->data));
        return;
    }
    // The list shows the date, so it is read again, and so are the lines, which carry a date of
    // their own that the edit panel displays.
    m_current = o.moveTo;
    m_headers->reset(m_filter);
    loadLines();
}

// Opens the window that adds lines: TForm159 receives an order, the others enter one line of a
// kind. A name that is neither of the two tested further down opens the tool window.
void InvoiceWindow::openLineWindow(const QString &name)
{
    // No line goes against a header the database did not take.
    if (!postHeader())
        return;
    // postHeader() lets a new header without a supplier pass unsaved, so this is where such a
    // header is stopped and the missing field is named.
    if (!m_current || m_isNew) {
        if (m_forn->text().trimmed().isEmpty())
            warn(QStringLiteral("Fornecedor é um necessário!"));
        else if (m_nf->text().trimmed().isEmpty())
            warn(QStringLiteral("Nota Fiscal é um necessário!"));
        return;
    }
    if (!m_current->data.isValid()) {
        warn(QStringLiteral("Data é um campo necessário!"));
        return;
    }
    setLocked(true);
    // editLine() leaves the code of the edited item here; an added line must not start from it.
    session().CodigoItemAtual.clear();
    CompraAtual &c = session().compra;
    // The header travels to the line windows through the session, so these fields are filled
    // before the window is made. They hold the stored values, not the text in the fields.
    c.NotaFiscal = m_current->notaFiscal;
    c.Fornecedor = m_current->fornecedor;
    c.Pedido = m_current->pedido;
    c.DocumentoCompra = m_current->documentoCompra;
    c.Data = m_current->data;
    std::unique_ptr<QDialog> w;
    if (name == QLatin1String("TForm159"))
        w = std::make_unique<OrderReceiptWindow>(m_db, this);
    else
        w = std::make_unique<PurchaseLineWindow>(m_db, name == QLatin1String("TForm28") ? itemkind::epis()
                                                       : name == QLatin1String("TForm114") ? itemkind::miscellaneous()
                                                                                            : itemkind::tools(),
                                                 this);
    // Blocks until the window closes. The lines are read again however it was closed, since
    // several may have been saved meanwhile.
    w->exec();
    loadLines();
}

// Prefers the selected row and falls back to the current one. The range test gives -1 for an empty
// grid, so a result of 0 or more can be used as an index into the kind's lines.
int InvoiceWindow::selectedLine(const ItemKind &kind) const
{
    const auto sel = m_grids[indexOf(kind)]->selectionModel()->selectedRows();
    const int r = sel.isEmpty() ? m_grids[indexOf(kind)]->currentIndex().row() : sel.first().row();
    return r >= 0 && r < m_lines.of(kind).size() ? r : -1;
}

// Fills the edit panel from one line and shows it over the lists; nothing is written until
// closeEditPanel(). Without altcompra the clerk gets a message, while the other two missing rights
// end the call silently.
void InvoiceWindow::editLine(const ItemKind &kind)
{
    const Direitos &d = session().direitos;
    if (!d.granted(QStringLiteral("altcompra"))) {
        warn(QStringLiteral("Usuário não tem permissão de edição de compra!"));
        return;
    }
    if (!d.granted(QStringLiteral("VerAquisicao")) || !d.granted(kind.rightColumn))
        return;
    const int r = selectedLine(kind);
    if (r < 0 || !m_current)
        return;
    // A reference into m_lines, good until loadLines() replaces them.
    const InvoiceLine &l = m_lines.of(kind)[r];
    session().CodigoItemAtual = l.codigo;
    // Kind and Contador tell closeEditPanel() which row to save. It does not use the grid's
    // selection, which may have moved by then.
    m_editKind = &kind;
    m_editContador = l.contador;
    const bool epi = kind.letter == QLatin1Char('E'), misc = kind.letter == QLatin1Char('I');
    m_editTitle->setText(epi ? QStringLiteral("EDIÇÃO DA COMPRA DO EPI") : misc ? QStringLiteral("EDIÇÃO DA COMPRA DO ITEM")
                                                                                 : QStringLiteral("EDIÇÃO DA COMPRA DA FERRAMENTA"));
    m_editInfo->setText(QStringLiteral("Nota Fiscal nº %1   Data %2   Fornecedor %3 %4   Item %5 %6")
                            .arg(m_current->notaFiscal, dateText(l.data), m_current->fornecedor, m_current->nomeFornecedor,
                                 l.codigo, l.nome));
    m_eContrato->clear();
    m_eContrato->addItem(QString());
    m_eContrato->addItems(PurchaseLookups(m_db).contracts());
    m_eContrato->setCurrentIndex(std::max(0, m_eContrato->findText(l.contrato)));
    m_ePedido->clear();
    // Narrower than the header's list: only orders of this supplier for this very item. The line's
    // own order is put back as text even if it is not among them.
    m_ePedido->addItems(m_invoice.openOrders(m_current->fornecedor, kind, l.codigo));
    m_ePedido->setCurrentText(l.pedido);
    m_eFabricante->clear();
    m_eFabricante->addItems(m_invoice.manufacturers(kind));
    m_eFabricante->setCurrentText(l.fabricante);
    m_eLocal->clear();
    m_eLocal->addItems(LocationRegistry(m_db).locais());
    m_eLocal->setCurrentIndex(m_eLocal->findText(l.local));
    // Three decimals with a point, whatever the locale: 12.5 shows as 12.500.
    m_eValor->setText(QString::number(l.valUnitario, 'f', 3));
    m_eQtd->setText(stockwin::quantityText(l.quantidade));
    m_eCA->setText(l.ca);
    m_eDataca->setText(dateText(l.dataca));
    m_eNfRemessa->setText(l.nfRemessa);
    // CA fields belong to EPI lines, the shipping invoice and return date to miscellaneous ones;
    // tools show neither.
    for (QWidget *w : std::initializer_list<QWidget *>{m_eCA, m_eDataca, m_eCALabel, m_eDatacaLabel})
        w->setVisible(epi);
    for (QWidget *w : std::initializer_list<QWidget *>{m_eNfRemessa, m_eNfLabel, m_eDevolucao, m_eDevLabel})
        w->setVisible(misc);
    m_eDevolucao->clear();
    // The return date is kept on the units, not on the line. It is opened only if this item has
    // units on the invoice, and closeEditPanel() reads the enabled state to decide whether to pass
    // a date on.
    m_eDevolucao->setEnabled(false);
    if (misc) {
        const auto units = m_invoice.units(kind, m_current->notaFiscal, m_current->fornecedor);
        // The units are grouped by folded item code, so the line's code is folded for the lookup.
        // The first unit's date stands for the group.
        const auto it = units.constFind(dm::calc::fold(l.codigo));
        if (it != units.cend() && !it->isEmpty()) {
            m_eDevolucao->setEnabled(true);
            m_eDevolucao->setText(dateText(it->first().dtDevolucao));
        }
    }
    m_pages->setCurrentIndex(1);
    m_kinds->setCurrentIndex(indexOf(kind));
    QWidget *page = m_editPanel->parentWidget();
    const QRect area = page->rect().adjusted(30, 40, -30, -40);
    // Inset by 30 at the sides and 40 above and below, and no taller than the panel needs or the
    // page allows.
    m_editPanel->setGeometry(QRect(area.topLeft(), QSize(area.width(), std::min(area.height(), m_editPanel->sizeHint().height()))));
    m_editPanel->raise();
    m_editPanel->show();
    m_eValor->setFocus();
}

// The panel's close button is what saves: it reads the fields, checks them and stores the line.
// Other ways of hiding the panel, such as showing another header, drop the edits.
void InvoiceWindow::closeEditPanel()
{
    if (!m_editKind)
        return;
    LineEdit e;
    e.contrato = m_eContrato->currentText();
    e.pedido = m_ePedido->currentText();
    e.fabricante = m_eFabricante->currentText();
    e.local = m_eLocal->currentText();
    e.ca = m_eCA->text();
    const fieldrules::DateRead dataca = fieldrules::readDate(m_eDataca->text());
    // Text in a disabled return date is not read, so it can neither be refused nor stored.
    const fieldrules::DateRead devolucao = m_eDevolucao->isEnabled() ? fieldrules::readDate(m_eDevolucao->text()) : fieldrules::DateRead{};
    // Both dates are checked before saveLine(), so a bad one leaves the panel open with the text
    // as typed.
    for (const fieldrules::DateRead &d : {dataca, devolucao})
        if (!d.ok) {
            warn(d.message);
            return;
        }
    e.dataca = dataca.date;
    e.nfRemessa = m_eNfRemessa->text();
    if (!stockwin::parseQuantity(m_eQtd->text(), &e.quantidade) || !stockwin::parseQuantity(m_eValor->text().isEmpty() ? QStringLiteral("0") : m_eValor->text(), &e.valUnitario)) {
        warn(QStringLiteral("Quantidade inválida."));
        return;
    }
    if (m_eDevolucao->isEnabled())
        e.dtDevolucao = devolucao.date;
    const Outcome o = m_invoice.saveLine(*m_editKind, m_editContador, e);
    if (!o.ok) {
        // "Local de armazenagem não informada!" keeps the panel open; nothing was booked.
        warn(o.error.contains(QStringLiteral("Local de armazenagem não informada!")) ? QStringLiteral("Local de armazenagem não informada!") : o.error);
        // Only a blank location lets the clerk go on in the panel. After any other failure it
        // closes and the lines are read again, so the grid shows what is stored and not what was
        // typed.
        if (e.local.trimmed().isEmpty())
            return;
    }
    m_editPanel->hide();
    // Without a kind a further call to this method returns at once, so the same edit is not saved
    // twice.
    m_editKind = nullptr;
    loadLines();
}

// Deletes one line by its Contador after a question. The header is locked first, whether or not a
// line is selected.
void InvoiceWindow::deleteLine(const ItemKind &kind)
{
    setLocked(true);
    const int r = selectedLine(kind);
    if (r < 0)
        return;
    // l stays valid up to the loadLines() at the end, which comes after its last use.
    const InvoiceLine &l = m_lines.of(kind)[r];
    const QString q = QStringLiteral("%1 \"%2\" ?")
                          .arg(kind.letter == QLatin1Char('I') ? QStringLiteral("Deseja realmente apagar a compra de")
                                                               : QStringLiteral("Deseja realmente apagar a compra do"),
                               l.nome);
    if (!ask(q, QString(), false))
        return;
    const Outcome o = m_invoice.deleteLine(kind, l.contador);
    if (!o.ok)
        warn(o.error);
    // Also after a failure, since the line may have been changed or removed at another station.
    loadLines();
}

// Removes the header on screen, and only if it shows no lines of any kind. An unsaved new purchase
// has no m_current, so there is nothing to remove.
void InvoiceWindow::excluiCompra()
{
    if (!m_current)
        return;
    if (!m_lines.epis.isEmpty() || !m_lines.tools.isEmpty() || !m_lines.misc.isEmpty()) {
        warn(QStringLiteral("Nota não pode ser excluída, antes deve excluir os itens da mesma!"));
        setLocked(true);
        return;
    }
    if (ask(QStringLiteral("Deseja realmente apagar a compra da NF \"%1\" ?").arg(m_current->notaFiscal), QString(), false)) {
        const Outcome o = m_invoice.remove(*m_current);
        if (!o.ok)
            warn(o.error);
        // The list and the header are refreshed whether or not the removal worked; the last header
        // within the filter is shown next.
        m_headers->reset(m_filter);
        showHeader(m_invoice.lastHeader(m_filter));
    }
    setLocked(true);
}

// Stores the present header, then looks a number up within the active filter, so an invoice the
// filter hides is not found.
void InvoiceWindow::localizaCompra()
{
    if (!postHeader())
        return;
    QString nf;
    // Cancelling and an empty answer both end the search without a message.
    if (!Prompt::current().getText(QStringLiteral("Tavelmor"), QStringLiteral("Digite a Nota Fiscal"), &nf, false) || nf.isEmpty())
        return;
    const auto h = m_invoice.find(m_filter, nf);
    if (!h) {
        warn(QStringLiteral("Nota Fiscal não encontrada!"));
        return;
    }
    showHeader(h);
}

// Steps to the next or previous header within the filter. While a new purchase is unsaved there is
// no position to step from, so the buttons do nothing.
void InvoiceWindow::move(int step)
{
    if (!m_current)
        return;
    if (!postHeader())
        return;
    const auto h = m_invoice.neighbour(m_filter, *m_current, step);
    // At either end of the list the same header stays on screen and is just locked.
    if (h)
        showHeader(h);
    else
        setLocked(true);
}

// Takes over the filter set by the caller. The header on screen may not match it, so the last one
// that does is shown, or empty fields if there is none. The supplier panel is hidden because a
// choice made there also ends here.
void InvoiceWindow::applyFilter()
{
    m_headers->reset(m_filter);
    showHeader(m_invoice.lastHeader(m_filter));
    m_supplierPanel->hide();
}

// Prints the stored header and the lines already loaded, not text still being typed in the fields.
// Only the units are read now, one query per kind, since the window does not keep them.
void InvoiceWindow::imprime()
{
    if (!m_current)
        return;
    InvoiceUnits u;
    u.epis = m_invoice.units(itemkind::epis(), m_current->notaFiscal, m_current->fornecedor);
    u.tools = m_invoice.units(itemkind::tools(), m_current->notaFiscal, m_current->fornecedor);
    u.misc = m_invoice.units(itemkind::miscellaneous(), m_current->notaFiscal, m_current->fornecedor);
    reporting::previewRelatorio(m_db, session(), notaKey(), buildNota(*m_current, m_lines, u), this);
}

// Opens the document named in the field, typed or stored. The name is resolved against the
// document folder; an empty path means it cannot be opened and why holds the message.
void InvoiceWindow::ver()
{
    if (m_caminho->text().trimmed().isEmpty())
        return;
    QString why;
    const QString path = documentToOpen(m_docFolder, m_caminho->text(), &why);
    if (path.isEmpty()) {
        warn(why);
        return;
    }
    ExecFile(path);
}

void InvoiceWindow::obter()
{
    // The scan window gets the present name through the session, so this is set before the window
    // is made.
    session().ArquivoDigitalizado = m_caminho->text();
    ScanWindow w(m_docFolder, this);
    w.exec();
    // Nothing scanned leaves the field as it was. Only the file name is kept, because ver() looks
    // it up in the document folder.
    if (!w.savedPath().isEmpty())
        m_caminho->setText(QFileInfo(w.savedPath()).fileName());
}

// Copies the chosen file into the document folder at once and puts the resulting name in the
// field. The header itself gets that name at its next save.
void InvoiceWindow::escolheArquivo()
{
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Documento da compra"));
    if (f.isEmpty())
        return;
    QString why;
    const QString name = copyIntoFolder(m_docFolder, f, &why);
    // An empty name means the copy failed; the field keeps its former document.
    if (name.isEmpty()) {
        warn(why);
        return;
    }
    m_caminho->setText(name);
}

} // namespace tav::purchases
