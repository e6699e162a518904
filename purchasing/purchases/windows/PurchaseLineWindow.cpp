#include "purchasing/purchases/windows/PurchaseLineWindow.h"

#include "data/module/ColumnLimits.h"
#include "shell/formats/FieldRules.h"

#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "registries/core/AssetNumbers.h"
#include "registries/core/SupplierSearch.h"
#include "shell/helpers/FileOpener.h"
#include "shell/session/Session.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/core/LocationRegistry.h"
#include "purchasing/purchases/core/PurchaseInvoice.h"
#include "stock/windows/WindowSupport.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace tav::purchases {

const LineWindowDesc &lineWindowDesc(const ItemKind &kind)
{
    static const LineWindowDesc tools{&itemkind::tools(),
                                      QStringLiteral("TFrmAquisicao"),
                                      QStringLiteral("Entrada de compras de ferramentas"),
                                      QStringLiteral("Entrada de Compra de Ferramentas"),
                                      QStringLiteral("Registra compra"),
                                      QStringLiteral("Valor Unit."),
                                      QStringLiteral("Registros de compra do item"),
                                      QStringLiteral("Informações sobre o Item"),
                                      QStringLiteral("Dados para compra"),
                                      true};
    static const LineWindowDesc epis{&itemkind::epis(),
                                     QStringLiteral("TForm28"),
                                     QStringLiteral("Entrada de compra de EPIs"),
                                     QStringLiteral("Entrada de Compra de EPI´s"),
                                     QStringLiteral("Registra aquisição"),
                                     QStringLiteral("Valor Unitário"),
                                     QStringLiteral("Registro de compras do item"),
                                     QStringLiteral("Informações sobre o EPI"),
                                     QStringLiteral("Dados para aquisição"),
                                     false};
    static const LineWindowDesc misc{&itemkind::miscellaneous(),
                                     QStringLiteral("TForm114"),
                                     QStringLiteral("Entrada de compra de itens diversos"),
                                     QStringLiteral("Entrada de Compra de Itens diversos"),
                                     QStringLiteral("Registra compra"),
                                     QStringLiteral("Valor Unit."),
                                     QStringLiteral("Registros de compra do item"),
                                     QStringLiteral("Informações sobre o Item"),
                                     QStringLiteral("Dados para compra"),
                                     false};
    return kind.letter == QLatin1Char('E') ? epis : kind.letter == QLatin1Char('I') ? misc : tools;
}

namespace {
QLabel *caption(const QString &t, QWidget *p) { return new QLabel(t, p); }
QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QDate parseDate(const QString &t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }
// An edit never narrower than its sample text and a date, under any skin: measured
// again whenever the style or font changes.
class FitToText : public QObject {
public:
    FitToText(QLineEdit *e, QString sample) : QObject(e), m_edit(e), m_sample(std::move(sample))
    {
        e->installEventFilter(this);
        fit();
    }
    void fit()
    {
        const QFontMetrics fm(m_edit->font());
        const int text = qMax(fm.horizontalAdvance(m_sample), fm.horizontalAdvance(QStringLiteral("00/00/0000")));
        QStyleOptionFrame opt;
        opt.initFrom(m_edit);
        opt.lineWidth = m_edit->hasFrame() ? m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, m_edit) : 0;
        opt.rect = QRect(0, 0, 200, qMax(m_edit->height(), 20));
        // What the frame, the skin's padding and the text margins take of the width.
        const int frame = 200 - m_edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, m_edit).width();
        const QMargins tm = m_edit->textMargins();
        m_edit->setMinimumWidth(text + frame + tm.left() + tm.right() + 4 + 2);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_edit && (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange))
            fit();
        return QObject::eventFilter(o, e);
    }

private:
    QLineEdit *m_edit;
    QString m_sample;
};
void fitToText(QLineEdit *e, const QString &sample) { new FitToText(e, sample); }
} // namespace

PurchaseLineWindow::PurchaseLineWindow(QSqlDatabase db, const ItemKind &kind, QWidget *parent)
    : QDialog(parent), m_db(std::move(db)), m_desc(lineWindowDesc(kind)), m_lookups(m_db), m_units(100)
{
    setObjectName(m_desc.objectName);
    setWindowTitle(m_desc.caption);
    const bool epi = kind.letter == QLatin1Char('E'), misc = kind.letter == QLatin1Char('I');
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(m_desc.header, this);
    title->setObjectName(QStringLiteral("titulo"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    title->setFont(tf);
    root->addWidget(title);

    const CompraAtual &c = session().compra;
    auto *head = new QHBoxLayout;
    m_fornecedor = new QLabel(QStringLiteral("Fornecedor: %1 - %2").arg(c.Fornecedor, suppliers::nameOf(m_db, c.Fornecedor)), this);
    m_nota = new QLabel(QStringLiteral("Nota Fiscal: %1   Data: %2").arg(c.NotaFiscal, dateText(c.Data)), this);
    head->addWidget(m_fornecedor);
    head->addStretch();
    head->addWidget(m_nota);
    root->addLayout(head);

    auto *body = new QHBoxLayout;
    auto *form = new QGridLayout;
    int r = 0;
    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("codigo"));
    m_codigo->setMaxLength(8);
    m_picker = new QPushButton(QStringLiteral("..."), this);
    m_picker->setObjectName(QStringLiteral("escolheItem"));
    m_solicitacao = new QPushButton(QStringLiteral("Solicitação"), this);
    m_solicitacao->setObjectName(QStringLiteral("solicitacao"));
    m_solicitacao->setProperty("tavSideButton", true); // beside the code: clicked, never an Enter stop
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_codigo);
    codeRow->addWidget(m_picker);
    codeRow->addWidget(m_solicitacao);
    form->addWidget(caption(QStringLiteral("Código"), this), r, 0);
    form->addLayout(codeRow, r++, 1);
    m_nome = new QLabel(this);
    form->addWidget(caption(QStringLiteral("Descrição"), this), r, 0);
    form->addWidget(m_nome, r++, 1);
    m_fabricante = new QComboBox(this);
    m_fabricante->setEditable(true);
    m_fabricante->setObjectName(QStringLiteral("fabricante"));
    form->addWidget(caption(QStringLiteral("Fabricante"), this), r, 0);
    form->addWidget(m_fabricante, r++, 1);
    m_quantidade = new QLineEdit(this);
    m_quantidade->setObjectName(QStringLiteral("quantidade"));
    stockwin::decimalCommaToPoint(m_quantidade);
    form->addWidget(caption(QStringLiteral("Quantidade"), this), r, 0);
    form->addWidget(m_quantidade, r++, 1);
    m_valor = new QLineEdit(this);
    m_valor->setObjectName(QStringLiteral("valor"));
    stockwin::decimalCommaToPoint(m_valor);
    form->addWidget(caption(m_desc.unitPrice, this), r, 0);
    form->addWidget(m_valor, r++, 1);
    m_pedido = new QComboBox(this);
    m_pedido->setEditable(true);
    m_pedido->setObjectName(QStringLiteral("pedido"));
    m_pedido->lineEdit()->setMaxLength(20);
    form->addWidget(caption(QStringLiteral("Nº pedido"), this), r, 0);
    form->addWidget(m_pedido, r++, 1);
    m_local = new QComboBox(this);
    m_local->setObjectName(QStringLiteral("local"));
    m_localReg = new QPushButton(QStringLiteral("..."), this);
    m_localReg->setObjectName(QStringLiteral("cadastroLocal"));
    auto *localRow = new QHBoxLayout;
    localRow->addWidget(m_local, 1);
    localRow->addWidget(m_localReg);
    form->addWidget(caption(QStringLiteral("Local de armazenagem"), this), r, 0);
    form->addLayout(localRow, r++, 1);
    m_contrato = new QComboBox(this);
    m_contrato->setObjectName(QStringLiteral("contrato"));
    m_contratoReg = new QPushButton(QStringLiteral("..."), this);
    m_contratoReg->setObjectName(QStringLiteral("cadastroContrato"));
    auto *ctRow = new QHBoxLayout;
    ctRow->addWidget(m_contrato, 1);
    ctRow->addWidget(m_contratoReg);
    form->addWidget(caption(QStringLiteral("Contrato onde será aplicado"), this), r, 0);
    form->addLayout(ctRow, r++, 1);
    if (epi) {
        m_ca = new QLineEdit(this);
        m_ca->setObjectName(QStringLiteral("ca"));
        fieldrules::limitToColumn(m_ca, m_db, QStringLiteral("aquisicoes"), QStringLiteral("CA"));
        m_dataca = new QLineEdit(this);
        m_dataca->setObjectName(QStringLiteral("validadeCA"));
        m_dataca->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
        fitToText(m_dataca, QStringLiteral("dd/mm/aaaa"));
        m_consultaCA = new QPushButton(QStringLiteral("Consulta CA"), this);
        m_consultaCA->setObjectName(QStringLiteral("consultaCA"));
        m_consultaCA->setProperty("tavSideButton", true);
        m_consultaCA->setEnabled(false);
        auto *caRow = new QHBoxLayout;
        caRow->addWidget(m_ca);
        caRow->addWidget(caption(QStringLiteral("Validade CA"), this));
        caRow->addWidget(m_dataca);
        caRow->addWidget(m_consultaCA);
        form->addWidget(caption(QStringLiteral("CA"), this), r, 0);
        form->addLayout(caRow, r++, 1);
        connect(m_consultaCA, &QPushButton::clicked, this, &PurchaseLineWindow::consultaCA);
    }
    if (misc) {
        m_nfRemessa = new QLineEdit(this);
        m_nfRemessa->setObjectName(QStringLiteral("nfRemessa"));
        fieldrules::limitToColumn(m_nfRemessa, m_db, QStringLiteral("comprainsumos"), QStringLiteral("NFRemessa"));
        m_devolucao = new QLineEdit(this);
        m_devolucao->setObjectName(QStringLiteral("dataPrevDevolucao"));
        m_devolucao->setEnabled(false);
        auto *nfRow = new QHBoxLayout;
        nfRow->addWidget(m_nfRemessa);
        nfRow->addWidget(caption(QStringLiteral("Data prev devolução"), this));
        nfRow->addWidget(m_devolucao);
        form->addWidget(caption(QStringLiteral("NF Remessa"), this), r, 0);
        form->addLayout(nfRow, r++, 1);
    }
    form->setRowStretch(r, 1);
    body->addLayout(form, 3);

    m_itemPanel = new QFrame(this);
    m_itemPanel->setObjectName(QStringLiteral("painelItem"));
    m_itemPanel->setFrameShape(QFrame::StyledPanel);
    auto *ip = new QVBoxLayout(m_itemPanel);
    ip->setContentsMargins(6, 4, 6, 4); // all of it in the height of the fields beside it
    ip->setSpacing(2);
    ip->addWidget(new QLabel(m_desc.itemPanel, m_itemPanel));
    m_itemNome = new QLabel(m_itemPanel);
    m_itemQtd = new QLabel(m_itemPanel);
    ip->addWidget(m_itemNome);
    ip->addWidget(m_itemQtd);
    ip->addWidget(new QLabel(m_desc.dataCaption, m_itemPanel));
    m_itemDados = new QPlainTextEdit(m_itemPanel);
    m_itemDados->setReadOnly(true);
    ip->addWidget(m_itemDados);
    ip->addWidget(new QLabel(QStringLiteral("Observações"), m_itemPanel));
    m_itemObs = new QPlainTextEdit(m_itemPanel);
    m_itemObs->setReadOnly(true);
    ip->addWidget(m_itemObs);
    // The panel takes the height of the fields beside it and keeps its place while
    // hidden: the buttons and the purchase list below stay where the clerk last saw them.
    // The item's name keeps one height empty or filled: the rows below stay put.
    {
        const int empty = m_nome->sizeHint().height();
        m_nome->setText(QStringLiteral("X"));
        m_nome->setFixedHeight(qMax(empty, m_nome->sizeHint().height()));
        m_nome->clear();
    }
    for (QLabel *l : {m_itemNome, m_itemQtd})
        l->setMinimumHeight(l->fontMetrics().height());
    for (QPlainTextEdit *e : {m_itemDados, m_itemObs}) {
        ip->setStretchFactor(e, 1); // the height left goes to the two texts, not the captions
        QSizePolicy sp = e->sizePolicy();
        sp.setVerticalPolicy(QSizePolicy::Ignored);
        e->setSizePolicy(sp);
        e->setMinimumHeight(e->fontMetrics().lineSpacing() * 2 + 2 * e->frameWidth() + 8);
    }
    QSizePolicy panelPolicy = m_itemPanel->sizePolicy();
    panelPolicy.setVerticalPolicy(QSizePolicy::Ignored);
    panelPolicy.setRetainSizeWhenHidden(true);
    m_itemPanel->setSizePolicy(panelPolicy);
    m_itemPanel->hide();
    body->addWidget(m_itemPanel, 2);
    root->addLayout(body);

    auto *buttons = new QHBoxLayout;
    m_patrimonio = new QPushButton(QStringLiteral("Registra patrimônio"), this);
    m_patrimonio->setObjectName(QStringLiteral("registraPatrimonio"));
    m_nova = new QPushButton(QStringLiteral("Nova Compra"), this);
    m_nova->setObjectName(QStringLiteral("novaCompra"));
    m_registra = new QPushButton(m_desc.saveButton, this);
    m_registra->setObjectName(QStringLiteral("registraCompra"));
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("fecha"));
    for (QPushButton *b : {m_patrimonio, m_nova, m_registra, m_fecha}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    root->addLayout(buttons);

    root->addWidget(new QLabel(m_desc.historyTitle, this));
    m_historyModel = new RowsModel(PurchaseLookups::historyHeadings(kind), this);
    m_history = new QTableView(this);
    m_history->setObjectName(QStringLiteral("historico"));
    m_history->setModel(m_historyModel);
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid::apply(m_history, {});
    // Room for several purchases under the header, whatever the panels above.
    m_history->setMinimumHeight(m_history->horizontalHeader()->sizeHint().height()
                                + 6 * m_history->verticalHeader()->defaultSectionSize() + 2 * m_history->frameWidth());
    {
        const QStringList h = PurchaseLookups::historyHeadings(kind);
        grid::numberColumns(m_history, {int(h.indexOf(QStringLiteral("Qtd"))), int(h.indexOf(QStringLiteral("Valor")))});
    }
    root->addWidget(m_history, 1);

    // Open requisitions, over the window.
    m_reqPanel = new QFrame(this);
    m_reqPanel->setObjectName(QStringLiteral("painelRequisicoes"));
    m_reqPanel->setFrameShape(QFrame::Box);
    m_reqPanel->setAutoFillBackground(true);
    auto *rp = new QVBoxLayout(m_reqPanel);
    rp->addWidget(new QLabel(QStringLiteral("REQUISIÇÕES EM ABERTO PARA ESTE ITEM"), m_reqPanel));
    rp->addWidget(new QLabel(QStringLiteral("ESC PARA FECHAR"), m_reqPanel));
    m_reqModel = new RowsModel({QStringLiteral("Número"), QStringLiteral("Dt Entrega"), QStringLiteral("Tempo"),
                                QStringLiteral("Cód Forn"), QStringLiteral("Fornecedor"), QStringLiteral("Pedido"),
                                QStringLiteral("Qtdade"), QStringLiteral("Qtd Forn")},
                               this);
    m_reqGrid = new QTableView(m_reqPanel);
    m_reqGrid->setObjectName(QStringLiteral("gradeRequisicoes"));
    m_reqGrid->setModel(m_reqModel);
    m_reqGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reqGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid::apply(m_reqGrid, {.stretchColumn = 4});
    grid::numberColumns(m_reqGrid, {6, 7});
    rp->addWidget(m_reqGrid);
    m_reqPanel->hide();
    connect(m_reqGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { chooseRequest(i.row()); });

    // Units of the line.
    m_unitPanel = new QFrame(this);
    m_unitPanel->setObjectName(QStringLiteral("painelPatrimonio"));
    m_unitPanel->setFrameShape(QFrame::Box);
    m_unitPanel->setAutoFillBackground(true);
    auto *up = new QGridLayout(m_unitPanel);
    auto *ut = new QLabel(QStringLiteral("Entrada de Patrimônio"), m_unitPanel);
    ut->setFont(tf);
    up->addWidget(ut, 0, 0, 1, 3);
    m_unitNo = new QLineEdit(m_unitPanel);
    m_unitNo->setObjectName(QStringLiteral("numeroUnidade"));
    m_unitPat = new QLineEdit(m_unitPanel);
    m_unitPat->setObjectName(QStringLiteral("patrimonio"));
    m_unitPat->setMaxLength(20);
    auto *g = new QPushButton(QStringLiteral("G"), m_unitPanel);
    g->setObjectName(QStringLiteral("geraPatrimonio"));
    g->setToolTip(QStringLiteral("Geração do número do patyrimônio"));
    m_unitDesc = new QLineEdit(m_unitPanel);
    m_unitDesc->setMaxLength(50);
    m_unitGar = new QLineEdit(m_unitPanel);
    m_unitGar->setMaxLength(50);
    m_unitObs = new QLineEdit(m_unitPanel);
    m_unitObs->setMaxLength(100);
    up->addWidget(caption(QStringLiteral("Nº"), m_unitPanel), 1, 0);
    up->addWidget(m_unitNo, 1, 1);
    up->addWidget(caption(QStringLiteral("Patrimônio"), m_unitPanel), 2, 0);
    up->addWidget(m_unitPat, 2, 1);
    up->addWidget(g, 2, 2);
    up->addWidget(caption(QStringLiteral("Descrição"), m_unitPanel), 3, 0);
    up->addWidget(m_unitDesc, 3, 1, 1, 2);
    up->addWidget(caption(QStringLiteral("Garantias de compra fornecidas"), m_unitPanel), 4, 0);
    up->addWidget(m_unitGar, 4, 1, 1, 2);
    up->addWidget(caption(QStringLiteral("Observação"), m_unitPanel), 5, 0);
    up->addWidget(m_unitObs, 5, 1, 1, 2);
    up->addWidget(new QLabel(QStringLiteral("Registre os patrimônios de cada item e feche esta janela."), m_unitPanel), 6, 0, 1, 3);
    auto *unitClose = new QPushButton(QStringLiteral("Fecha"), m_unitPanel);
    unitClose->setObjectName(QStringLiteral("fechaPatrimonio"));
    unitClose->setAutoDefault(false);
    g->setAutoDefault(false);
    up->addWidget(unitClose, 7, 2);
    m_unitPanel->hide();

    auto *enter = new stockwin::EnterMovesFocus(this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_codigo, m_quantidade, m_valor, m_unitNo, m_unitPat, m_unitDesc,
                                                       m_unitGar, m_unitObs})
        enter->watch(w);
    for (QLineEdit *w : {m_ca, m_dataca, m_nfRemessa})
        if (w)
            enter->watch(w);

    connect(m_nova, &QPushButton::clicked, this, &PurchaseLineWindow::novaCompra);
    connect(m_codigo, &QLineEdit::editingFinished, this, &PurchaseLineWindow::codeLeft);
    connect(m_quantidade, &QLineEdit::editingFinished, this, &PurchaseLineWindow::quantityLeft);
    connect(m_patrimonio, &QPushButton::clicked, this, &PurchaseLineWindow::openUnits);
    connect(m_registra, &QPushButton::clicked, this, &PurchaseLineWindow::registraCompra);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_solicitacao, &QPushButton::clicked, this, [this] {
        m_reqPanel->setGeometry(rect().adjusted(20, 60, -20, -60));
        m_reqPanel->raise();
        m_reqPanel->show();
        m_reqGrid->setFocus();
    });
    connect(m_picker, &QPushButton::clicked, this, [this] {
        session().TipoItemAtual = QString(m_desc.kind->letter);
        if (pickers::chooseItem(m_db, QString(m_desc.kind->letter), m_codigo->text(), false, this))
            m_codigo->setText(session().CodigoItemAtual);
        codeLeft();
    });
    // The registries are modal: once closed, what was registered there is offered and
    // the choice made here stays.
    connect(m_localReg, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm125"));
        const QString loc = m_local->currentText();
        m_local->clear();
        m_local->addItems(stockwin::visibleLocations(m_db, LocationRegistry(m_db).locais()));
        m_local->setCurrentIndex(m_local->findText(loc));
    });
    connect(m_contratoReg, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TForm62"));
        const QString contrato = m_contrato->currentText();
        m_contrato->clear();
        m_contrato->addItem(QString());
        m_contrato->addItems(m_lookups.contracts());
        m_contrato->setCurrentIndex(std::max(0, m_contrato->findText(contrato)));
    });
    connect(m_unitNo, &QLineEdit::textEdited, this, &PurchaseLineWindow::unitNumberTyped);
    connect(g, &QPushButton::clicked, this, &PurchaseLineWindow::geraPatrimonio);
    connect(unitClose, &QPushButton::clicked, m_unitPanel, &QWidget::hide);
    auto store = [this](QString PurchaseUnit::*field) {
        return [this, field](const QString &t) {
            if (!m_showingUnit && m_unit >= 1 && m_unit <= 100) {
                m_units[m_unit - 1].*field = t;
                if (field == &PurchaseUnit::patrimonio)
                    m_units[m_unit - 1].gerado = false;
            }
        };
    };
    connect(m_unitPat, &QLineEdit::textChanged, this, store(&PurchaseUnit::patrimonio));
    connect(m_unitDesc, &QLineEdit::textChanged, this, store(&PurchaseUnit::descricao));
    connect(m_unitGar, &QLineEdit::textChanged, this, store(&PurchaseUnit::garantia));
    connect(m_unitObs, &QLineEdit::textChanged, this, store(&PurchaseUnit::observa));

    setEntryEnabled(false);
    m_patrimonio->setEnabled(false);
    m_registra->setEnabled(false);
    m_solicitacao->setEnabled(false);
    resize(1000, 680);
}


void PurchaseLineWindow::setEntryEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_codigo, m_picker, m_fabricante, m_quantidade, m_valor, m_pedido,
                                                       m_local, m_localReg, m_contrato})
        w->setEnabled(on);
    for (QLineEdit *w : {m_ca, m_dataca, m_nfRemessa})
        if (w)
            w->setEnabled(on);
    m_contratoReg->setEnabled(on && session().direitos.granted(QStringLiteral("VerCadastC"))
                              && windowRegistry().contains(QStringLiteral("TForm62")));
    if (!on) {
        m_solicitacao->setEnabled(false);
        m_patrimonio->setEnabled(false);
        m_registra->setEnabled(false);
    }
}

void PurchaseLineWindow::novaCompra()
{
    const bool continuing = m_entering;
    m_entering = true;
    if (!continuing) {
        m_itemKnown = false;
        m_codigo->clear();
        m_quantidade->clear();
        m_valor->clear();
        m_nome->clear();
        for (QLineEdit *w : {m_ca, m_dataca, m_nfRemessa})
            if (w)
                w->clear();
        m_units = QVector<PurchaseUnit>(100);
    }
    PurchaseInvoice inv(m_db);
    const QString fab = m_fabricante->currentText();
    m_fabricante->clear();
    m_fabricante->addItems(inv.manufacturersWithSuppliers(*m_desc.kind));
    m_fabricante->setCurrentText(continuing ? fab : QString());
    const QString loc = m_local->currentText();
    m_local->clear();
    m_local->addItems(stockwin::visibleLocations(m_db, LocationRegistry(m_db).locais()));
    m_local->setCurrentIndex(m_local->findText(loc));
    m_contrato->clear();
    m_contrato->addItem(QString());
    m_contrato->addItems(m_lookups.contracts());
    m_contrato->setCurrentIndex(std::max(0, m_contrato->findText(session().entrega.ContratoAtual)));
    if (!continuing) {
        m_pedido->clear();
        m_pedido->setCurrentText(session().compra.Pedido);
    }
    setEntryEnabled(true);
    m_solicitacao->setEnabled(false);
    m_patrimonio->setEnabled(false);
    m_registra->setEnabled(false);
    if (m_consultaCA)
        m_consultaCA->setEnabled(true);
    m_codigo->setFocus();
}

void PurchaseLineWindow::discardLine()
{
    m_entering = false;
    m_itemKnown = false;
    m_units = QVector<PurchaseUnit>(100);
    m_nome->clear();
    m_itemPanel->hide();
    setEntryEnabled(false);
}

void PurchaseLineWindow::codeLeft()
{
    if (!m_entering || m_codigo->text().trimmed().isEmpty())
        return;
    if (m_desc.historyClearedOnCodeEntry)
        m_historyModel->setRows({});
    const QString code = padCode(m_codigo->text());
    m_codigo->setText(code);
    session().CodigoItemAtual = code;
    const ItemInfo info = m_lookups.item(*m_desc.kind, code);
    if (!info.found) {
        warn(notRegisteredMessage(*m_desc.kind));
        discardLine();
        return;
    }
    m_itemKnown = true;
    m_itemNome->setText(QStringLiteral("%1 - %2").arg(info.codigo, info.nome));
    m_itemQtd->setText(QStringLiteral("Qtd estoque: %1").arg(QLocale().toString(info.quantidade, 'f', 2)));
    m_itemDados->setPlainText(info.dados);
    m_itemObs->setPlainText(info.observacao);
    m_itemPanel->show();
    m_valor->setText(stockwin::quantityText(info.ultimoValor));
    m_local->setCurrentIndex(m_local->findText(info.localizacao));
    if (m_local->currentIndex() < 0 && !info.localizacao.isEmpty())
        m_local->setCurrentIndex(-1);
    // VerRequisitado.
    m_open = m_lookups.openRequisitions(*m_desc.kind, code);
    QVector<QVector<QVariant>> rows;
    for (const OpenRequisition &o : m_open)
        rows << QVector<QVariant>{o.numero, o.dtEntrega, o.atraso, o.fornecedor, o.nomeFornecedor, o.pedido, o.qtdade, o.qtdFornece};
    m_reqModel->setRows(rows);
    const QString typed = m_pedido->currentText();
    m_pedido->clear();
    m_pedido->addItems(PurchaseLookups::ordersOf(m_open, session().compra.Fornecedor));
    m_pedido->setCurrentText(typed);
    loadHistory();
    m_solicitacao->setEnabled(!m_open.isEmpty());
    m_nome->setText(info.nome);
}

void PurchaseLineWindow::loadHistory() { m_historyModel->setRows(m_lookups.history(*m_desc.kind, m_codigo->text())); }

int PurchaseLineWindow::maxUnits() const
{
    double q = 0;
    stockwin::parseQuantity(m_quantidade->text(), &q);
    const double whole = std::floor(q);
    return int(std::max(1.0, std::min(100.0, whole)));
}

void PurchaseLineWindow::quantityLeft()
{
    if (!m_entering)
        return;
    double q = 0;
    const bool ok = stockwin::parseQuantity(m_quantidade->text(), &q);
    if (!ok && !m_quantidade->text().trimmed().isEmpty()) {
        // Letters in the quantity: say so, instead of only greying "Registra".
        m_registra->setEnabled(false);
        m_patrimonio->setEnabled(false);
        // The box takes the focus, which ends the editing again: say it once.
        static bool saying = false;
        if (saying)
            return;
        saying = true;
        warn(fieldrules::invalidNumberMessage(m_quantidade->text().trimmed()));
        saying = false;
        m_quantidade->setFocus();
        m_quantidade->selectAll();
        return;
    }
    const bool whole = ok && q >= 1 && q <= 100 && q == std::floor(q);
    m_patrimonio->setEnabled(whole && m_itemKnown);
    if (whole)
        for (int i = 0; i < int(q); ++i)
            m_units[i] = PurchaseUnit();
    m_registra->setEnabled(ok && q != 0);
}

void PurchaseLineWindow::showUnit(int n)
{
    m_unit = n;
    m_showingUnit = true;
    m_unitNo->setText(QString::number(n));
    const PurchaseUnit &u = m_units[n - 1];
    m_unitPat->setText(u.patrimonio);
    m_unitDesc->setText(u.descricao);
    m_unitGar->setText(u.garantia);
    m_unitObs->setText(u.observa);
    m_showingUnit = false;
}

void PurchaseLineWindow::openUnits()
{
    m_unitPanel->setGeometry(QRect(width() / 2 - 260, 80, 520, 300));
    m_unitPanel->raise();
    m_unitPanel->show();
    showUnit(1);
    m_unitPat->setFocus();
}

void PurchaseLineWindow::unitNumberTyped()
{
    bool ok = false;
    int n = m_unitNo->text().trimmed().toInt(&ok);
    if (!ok || n < 1)
        n = 1;
    n = std::min(n, maxUnits());
    showUnit(n);
}

void PurchaseLineWindow::geraPatrimonio()
{
    const assets::Generated g = assets::GeraPatrimonio(m_db, *m_desc.kind, m_codigo->text());
    if (!g.ok) {
        warn(g.error);
        return;
    }
    m_unitPat->setText(g.patrimonio);
    m_units[m_unit - 1].gerado = true;
}

void PurchaseLineWindow::chooseRequest(int row)
{
    if (row < 0 || row >= m_open.size())
        return;
    const OpenRequisition &o = m_open[row];
    m_quantidade->setText(stockwin::quantityText(o.falta()));
    m_pedido->setCurrentText(o.pedido);
    m_reqPanel->hide();
    quantityLeft();
}

void PurchaseLineWindow::registraCompra()
{
    PurchaseLine l;
    l.kind = m_desc.kind;
    const CompraAtual &c = session().compra;
    l.notaFiscal = c.NotaFiscal;
    l.fornecedor = c.Fornecedor;
    l.documentoCompra = c.DocumentoCompra;
    l.data = c.Data;
    l.codigo = m_codigo->text();
    l.contrato = m_contrato->currentText();
    l.pedido = m_pedido->currentText();
    l.fabricante = m_fabricante->currentText();
    l.local = m_local->currentText();
    double q = 0, v = 0;
    if (!m_quantidade->text().trimmed().isEmpty() && !stockwin::parseQuantity(m_quantidade->text(), &q)) {
        warn(QStringLiteral("Quantidade inválida."));
        return;
    }
    if (!m_valor->text().trimmed().isEmpty() && !stockwin::parseQuantity(m_valor->text(), &v)) {
        warn(QStringLiteral("Valor inválido."));
        return;
    }
    l.quantidade = q;
    l.valUnitario = v;
    if (m_ca) {
        l.ca = m_ca->text();
        const fieldrules::DateRead d = fieldrules::readDate(m_dataca->text());
        if (!d.ok) {
            warn(d.message);
            m_dataca->setFocus();
            return;
        }
        l.dataca = d.date;
    }
    if (m_nfRemessa)
        l.nfRemessa = m_nfRemessa->text();
    // Texts the purchase table cannot hold are refused here, naming the field.
    const bool misc = m_desc.kind->letter == QLatin1Char('I');
    const QString table = misc ? QStringLiteral("comprainsumos") : QStringLiteral("aquisicoes");
    QList<dm::FieldText> texts{{QStringLiteral("Contrato"), l.contrato, QStringLiteral("Contrato")},
                               {QStringLiteral("Pedido"), l.pedido, QStringLiteral("Pedido")},
                               {QStringLiteral("Fabricante"), l.fabricante, QStringLiteral("Fabricante")},
                               {QStringLiteral("Local"), l.local, QStringLiteral("Local")}};
    if (m_ca)
        texts.append({QStringLiteral("CA"), l.ca, QStringLiteral("CA")});
    if (m_nfRemessa)
        texts.append({QStringLiteral("NFRemessa"), l.nfRemessa, QStringLiteral("NF Remessa")});
    if (const QString refusal = dm::textRefusal(m_db, table, texts); !refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    l.units = m_units;
    const RecordResult r = PurchaseRecorder(m_db).registraCompra(l);
    if (!r.ok) {
        warn(r.error);
        return;
    }
    session().CodigoItemAtual = padCode(l.codigo);
    info(confirmationMessage(r.nome, l.quantidade));
    loadHistory();
    session().CodigoItemAtual.clear();
    discardLine();
}

void PurchaseLineWindow::consultaCA()
{
    QString why;
    const QString address = m_lookups.caLookupAddress(&why);
    if (address.isEmpty()) {
        warn(why);
        return;
    }
    openPath(address); // a failure of the desktop's opener is not reported
}

void PurchaseLineWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && (m_reqPanel->isVisible() || m_unitPanel->isVisible())) {
        m_reqPanel->hide();
        m_unitPanel->hide();
        return;
    }
    QDialog::keyPressEvent(e);
}

void PurchaseLineWindow::done(int r)
{
    // The line being entered is discarded: nothing of it was written.
    discardLine();
    QDialog::done(r);
}

} // namespace tav::purchases
