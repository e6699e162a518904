#include "purchasing/purchases/windows/OrderReceiptWindow.h"

#include "data/module/ColumnLimits.h"
#include "shell/formats/FieldRules.h"

#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "registries/core/AssetNumbers.h"
#include "shell/session/Session.h"
#include "stock/core/LocationRegistry.h"
#include "purchasing/purchases/core/PurchaseInvoice.h"
#include "stock/windows/WindowSupport.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::purchases {

namespace {
QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QDate parseDate(const QString &t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }
QPushButton *button(const QString &t, const QString &n, QWidget *p)
{
    auto *b = new QPushButton(t, p);
    b->setObjectName(n);
    b->setAutoDefault(false);
    return b;
}
} // namespace

OrderReceiptWindow::OrderReceiptWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db)), m_receipt(m_db)
{
    setObjectName(QStringLiteral("TForm159"));
    setWindowTitle(QStringLiteral("Registra compra pelo pedido"));
    const CompraAtual &c = session().compra;
    m_nota = PurchaseInvoice(m_db).header(c.NotaFiscal, c.Fornecedor);
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("ENTRADA DE ITENS PELO NÚMERO DO PEDIDO"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    title->setFont(tf);
    root->addWidget(title);
    const NotaCompra n = m_nota.value_or(NotaCompra());
    root->addWidget(new QLabel(QStringLiteral("Fornecedor: %1 - %2    Nota Fiscal: %3").arg(n.fornecedor, n.nomeFornecedor, n.notaFiscal), this));
    auto *pr = new QHBoxLayout;
    m_pedido = new QLineEdit(this);
    m_pedido->setObjectName(QStringLiteral("numeroPedido"));
    m_pedido->setMaxLength(20);
    pr->addWidget(new QLabel(QStringLiteral("Nº do pedido"), this));
    pr->addWidget(m_pedido);
    pr->addStretch();
    root->addLayout(pr);
    root->addWidget(new QLabel(QStringLiteral("Itens "), this));
    m_model = new RowsModel({QStringLiteral("Nº Solic"), QStringLiteral("Código"), QStringLiteral("Descrição do item"),
                             QStringLiteral("Tipo"), QStringLiteral("Qtdade"), QStringLiteral("Valor"),
                             QStringLiteral("Dt Prev Entrega"), QStringLiteral("Qtd Fornece"), QStringLiteral("Dt Fornec"),
                             QStringLiteral("Recebido"), QStringLiteral("Resta")},
                            this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("itens"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid::apply(m_grid, {.stretchColumn = 2});
    grid::numberColumns(m_grid, {4, 5, 7, 9, 10});
    root->addWidget(m_grid, 1);
    root->addWidget(new QLabel(QStringLiteral("Duplo clique no item para alteração da quantidade fornecida e/ou valor unitário a pagar"), this));
    root->addWidget(new QLabel(QStringLiteral("Os itens serão registrados por padrão no local de armazenagem padrão do item"), this));
    auto *bar = new QHBoxLayout;
    auto *reg = button(QStringLiteral("Registra compra"), QStringLiteral("registraCompra"), this);
    auto *close = button(QStringLiteral("Fecha"), QStringLiteral("fecha"), this);
    bar->addWidget(reg);
    bar->addWidget(close);
    bar->addStretch();
    root->addLayout(bar);

    // Line panel.
    m_linePanel = new QFrame(this);
    m_linePanel->setObjectName(QStringLiteral("painelItem"));
    m_linePanel->setFrameShape(QFrame::Box);
    m_linePanel->setAutoFillBackground(true);
    auto *lg = new QGridLayout(m_linePanel);
    auto *lt = new QLabel(QStringLiteral("VISUALIZAÇÃO DO ITEM"), m_linePanel);
    lt->setFont(tf);
    lg->addWidget(lt, 0, 0, 1, 4);
    m_lCodigo = new QLabel(m_linePanel);
    m_lNome = new QLabel(m_linePanel);
    m_lQtd = new QLabel(m_linePanel);
    m_lFornecido = new QLabel(m_linePanel);
    m_valor = new QLineEdit(m_linePanel);
    m_valor->setObjectName(QStringLiteral("valorUnitario"));
    m_recebido = new QLineEdit(m_linePanel);
    m_recebido->setObjectName(QStringLiteral("qtdadeEntrada"));
    stockwin::decimalCommaToPoint(m_valor);
    stockwin::decimalCommaToPoint(m_recebido);
    m_data = new QLineEdit(m_linePanel);
    m_local = new QComboBox(m_linePanel);
    m_local->setObjectName(QStringLiteral("local"));
    m_fabricante = new QComboBox(m_linePanel);
    m_fabricante->setEditable(true);
    m_ca = new QLineEdit(m_linePanel);
    m_ca->setMaxLength(15);
    m_dataca = new QLineEdit(m_linePanel);
    m_caLabel = new QLabel(QStringLiteral("CA"), m_linePanel);
    m_datacaLabel = new QLabel(QStringLiteral("Validade CA"), m_linePanel);
    m_warning = new QLabel(QStringLiteral("FORNECEDOR DIFERENTE DO PEDIIDO"), m_linePanel);
    m_warning->setObjectName(QStringLiteral("avisoFornecedor"));
    m_warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    int r = 1;
    lg->addWidget(new QLabel(QStringLiteral("Código"), m_linePanel), r, 0);
    lg->addWidget(m_lCodigo, r, 1);
    lg->addWidget(new QLabel(QStringLiteral("Descrição do item"), m_linePanel), r, 2);
    lg->addWidget(m_lNome, r++, 3);
    lg->addWidget(new QLabel(QStringLiteral("Qtdade na requisição"), m_linePanel), r, 0);
    lg->addWidget(m_lQtd, r, 1);
    lg->addWidget(new QLabel(QStringLiteral("Qtdade fornecido"), m_linePanel), r, 2);
    lg->addWidget(m_lFornecido, r++, 3);
    lg->addWidget(new QLabel(QStringLiteral("Valor unitário"), m_linePanel), r, 0);
    lg->addWidget(m_valor, r, 1);
    lg->addWidget(new QLabel(QStringLiteral("Qtdade  nesta entrada"), m_linePanel), r, 2);
    lg->addWidget(m_recebido, r++, 3);
    lg->addWidget(new QLabel(QStringLiteral("Data"), m_linePanel), r, 0);
    lg->addWidget(m_data, r, 1);
    lg->addWidget(new QLabel(QStringLiteral("Local de armazenagem"), m_linePanel), r, 2);
    lg->addWidget(m_local, r++, 3);
    lg->addWidget(new QLabel(QStringLiteral("Fabricante"), m_linePanel), r, 0);
    lg->addWidget(m_fabricante, r++, 1, 1, 3);
    lg->addWidget(m_caLabel, r, 0);
    lg->addWidget(m_ca, r, 1);
    lg->addWidget(m_datacaLabel, r, 2);
    lg->addWidget(m_dataca, r++, 3);
    lg->addWidget(m_warning, r++, 0, 1, 4);
    auto *lb = new QHBoxLayout;
    auto *lPrev = button(QStringLiteral("<"), QStringLiteral("itemAnterior"), m_linePanel);
    auto *lNext = button(QStringLiteral(">"), QStringLiteral("itemProximo"), m_linePanel);
    auto *lReg = button(QStringLiteral("Registra"), QStringLiteral("registraItem"), m_linePanel);
    auto *lClose = button(QStringLiteral("Fecha"), QStringLiteral("fechaItem"), m_linePanel);
    m_unitsButton = button(QStringLiteral("Registra patrimônio"), QStringLiteral("registraPatrimonio"), m_linePanel);
    for (QPushButton *b : {lPrev, lNext, lReg, lClose, m_unitsButton})
        lb->addWidget(b);
    lg->addLayout(lb, r, 0, 1, 4);
    m_linePanel->hide();

    // Unit panel.
    m_unitPanel = new QFrame(this);
    m_unitPanel->setObjectName(QStringLiteral("painelPatrimonio"));
    m_unitPanel->setFrameShape(QFrame::Box);
    m_unitPanel->setAutoFillBackground(true);
    auto *ug = new QGridLayout(m_unitPanel);
    auto *ut = new QLabel(QStringLiteral("Entrada de Patrimônio"), m_unitPanel);
    ut->setFont(tf);
    ug->addWidget(ut, 0, 0, 1, 3);
    m_unitPos = new QLabel(m_unitPanel);
    ug->addWidget(m_unitPos, 0, 3);
    m_uPat = new QLineEdit(m_unitPanel);
    m_uPat->setMaxLength(20);
    m_uDesc = new QLineEdit(m_unitPanel);
    m_uDesc->setMaxLength(50);
    m_uGar = new QLineEdit(m_unitPanel);
    m_uGar->setMaxLength(50);
    m_uObs = new QPlainTextEdit(m_unitPanel);
    auto *g = button(QStringLiteral("G"), QStringLiteral("geraPatrimonio"), m_unitPanel);
    g->setToolTip(QStringLiteral("Geração do número do patyrimônio"));
    ug->addWidget(new QLabel(QStringLiteral("Patrimônio"), m_unitPanel), 1, 0);
    ug->addWidget(m_uPat, 1, 1, 1, 2);
    ug->addWidget(g, 1, 3);
    ug->addWidget(new QLabel(QStringLiteral("Descrição"), m_unitPanel), 2, 0);
    ug->addWidget(m_uDesc, 2, 1, 1, 3);
    ug->addWidget(new QLabel(QStringLiteral("Observação"), m_unitPanel), 3, 0);
    ug->addWidget(m_uObs, 3, 1, 1, 3);
    ug->addWidget(new QLabel(QStringLiteral("Garantias (compra e manutenção)"), m_unitPanel), 4, 0);
    ug->addWidget(m_uGar, 4, 1, 1, 3);
    auto *ub = new QHBoxLayout;
    auto *uPrev = button(QStringLiteral("<"), QStringLiteral("patrimonioAnterior"), m_unitPanel);
    auto *uNext = button(QStringLiteral(">"), QStringLiteral("patrimonioProximo"), m_unitPanel);
    auto *uNew = button(QStringLiteral("Novo"), QStringLiteral("novoPatrimonio"), m_unitPanel);
    auto *uDel = button(QStringLiteral("Exclui"), QStringLiteral("excluiPatrimonio"), m_unitPanel);
    auto *uClose = button(QStringLiteral("Fecha"), QStringLiteral("fechaPatrimonio"), m_unitPanel);
    for (QPushButton *b : {uPrev, uNext, uNew, uDel, uClose})
        ub->addWidget(b);
    ug->addLayout(ub, 5, 0, 1, 4);
    m_unitPanel->hide();

    auto *enter = new stockwin::EnterMovesFocus(this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pedido, m_valor, m_recebido, m_data, m_ca, m_dataca, m_uPat, m_uDesc, m_uGar})
        enter->watch(w);

    connect(m_pedido, &QLineEdit::editingFinished, this, &OrderReceiptWindow::carrega);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { openLine(i.row()); });
    connect(reg, &QPushButton::clicked, this, &OrderReceiptWindow::registra);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(lReg, &QPushButton::clicked, this, &OrderReceiptWindow::applyLine);
    connect(lClose, &QPushButton::clicked, this, [this] {
        m_linePanel->hide();
        m_unitPanel->hide();
    });
    auto step = [this](int d) {
        if (m_row < 0 || !applyLine())
            return;
        const int to = m_row + d;
        if (to >= 0 && to < m_lines.size())
            openLine(to);
    };
    connect(lPrev, &QPushButton::clicked, this, [step] { step(-1); });
    connect(lNext, &QPushButton::clicked, this, [step] { step(1); });
    connect(m_recebido, &QLineEdit::editingFinished, this, &OrderReceiptWindow::recebidoLeft);
    connect(m_unitsButton, &QPushButton::clicked, this, [this] {
        m_unit = m_edit.units.isEmpty() ? -1 : 0;
        showUnit();
        m_unitPanel->setGeometry(QRect(width() / 2 - 240, 100, 480, 280));
        m_unitPanel->raise();
        m_unitPanel->show();
    });
    connect(uNew, &QPushButton::clicked, this, [this] {
        storeUnit();
        m_edit.units << PurchaseUnit();
        m_unit = int(m_edit.units.size()) - 1;
        showUnit();
        m_uPat->setFocus();
    });
    connect(uDel, &QPushButton::clicked, this, [this] {
        if (m_unit < 0)
            return;
        storeUnit();
        if (!ask(QStringLiteral("Deseja realmente apagar o patrimônio \"%1\" ?").arg(m_edit.units[m_unit].patrimonio), QString(), false))
            return;
        m_edit.units.removeAt(m_unit);
        m_unit = std::min(m_unit, int(m_edit.units.size()) - 1);
        showUnit();
    });
    connect(uPrev, &QPushButton::clicked, this, [this] {
        storeUnit();
        if (m_unit > 0)
            --m_unit;
        showUnit();
    });
    connect(uNext, &QPushButton::clicked, this, [this] {
        storeUnit();
        if (m_unit + 1 < m_edit.units.size())
            ++m_unit;
        showUnit();
    });
    connect(uClose, &QPushButton::clicked, this, [this] {
        storeUnit();
        m_unitPanel->hide();
    });
    connect(g, &QPushButton::clicked, this, &OrderReceiptWindow::geraPatrimonio);
    resize(1000, 620);
}

void OrderReceiptWindow::carrega()
{
    if (!m_nota)
        return;
    m_lines = m_receipt.load(m_pedido->text(), m_nota->fornecedor);
    m_linePanel->hide();
    m_unitPanel->hide();
    m_row = -1;
    fillGrid();
}

void OrderReceiptWindow::fillGrid()
{
    QVector<QVector<QVariant>> rows;
    for (const OrderLine &l : m_lines)
        rows << QVector<QVariant>{l.numero, l.codigo, l.nomeItem, l.tipo, l.qtdade, l.vlpagar,
                                  l.dtEntrega.isValid() ? QVariant(l.dtEntrega) : QVariant(), l.qtdFornece,
                                  l.dataFornece.isValid() ? QVariant(l.dataFornece) : QVariant(),
                                  l.recebido > 0 ? QVariant(l.recebido) : QVariant(), l.resta()};
    m_model->setRows(rows);
}

void OrderReceiptWindow::openLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_row = row;
    m_edit = m_lines[row];
    const ItemKind *k = itemkind::fromLetter(m_edit.tipo);
    m_fabricante->clear();
    if (k)
        m_fabricante->addItems(PurchaseInvoice(m_db).manufacturersWithSuppliers(k->letter == QLatin1Char('I') ? *k : itemkind::tools()));
    m_local->clear();
    m_local->addItems(stockwin::visibleLocations(m_db, LocationRegistry(m_db).locais()));
    showLine();
    m_unitsButton->setEnabled(false);
    m_linePanel->setGeometry(QRect(width() / 2 - 330, 60, 660, 330));
    m_linePanel->raise();
    m_linePanel->show();
    m_valor->setFocus();
}

void OrderReceiptWindow::showLine()
{
    m_lCodigo->setText(m_edit.codigo);
    m_lNome->setText(m_edit.nomeItem);
    m_lQtd->setText(stockwin::quantityText(m_edit.qtdade));
    m_lFornecido->setText(stockwin::quantityText(m_edit.qtdFornece));
    m_valor->setText(stockwin::quantityText(m_edit.vlpagar));
    m_recebido->setText(m_edit.recebido > 0 ? stockwin::quantityText(m_edit.recebido) : QString());
    m_data->setText(dateText(m_edit.data));
    m_local->setCurrentIndex(m_local->findText(m_edit.local));
    m_fabricante->setCurrentText(m_edit.fabricante);
    const bool epi = m_edit.tipo == QLatin1String("E");
    for (QWidget *w : std::initializer_list<QWidget *>{m_ca, m_dataca, m_caLabel, m_datacaLabel})
        w->setVisible(epi);
    m_ca->setText(m_edit.ca);
    m_dataca->setText(dateText(m_edit.dataca));
    m_warning->setVisible(m_edit.otherSupplier());
}

bool OrderReceiptWindow::applyLine()
{
    if (m_row < 0 || m_row >= m_lines.size())
        return false;
    // What was typed is read by the shared rules first; a refusal keeps the line as
    // it was, with the message.
    double v = m_edit.vlpagar, q = 0;
    if (!m_valor->text().trimmed().isEmpty() && !stockwin::parseQuantity(m_valor->text(), &v)) {
        warn(fieldrules::invalidNumberMessage(m_valor->text()));
        return false;
    }
    if (!m_recebido->text().trimmed().isEmpty() && !stockwin::parseQuantity(m_recebido->text(), &q)) {
        warn(fieldrules::invalidNumberMessage(m_recebido->text()));
        return false;
    }
    const fieldrules::DateRead data = fieldrules::readDate(m_data->text());
    const fieldrules::DateRead dataca = !m_ca->isHidden() ? fieldrules::readDate(m_dataca->text()) : fieldrules::DateRead{};
    for (const fieldrules::DateRead &d : {data, dataca})
        if (!d.ok) {
            warn(d.message);
            return false;
        }
    const QString tooLong = dm::textRefusal(m_db, QStringLiteral("aquisicoes"),
                                            {{QStringLiteral("Fabricante"), m_fabricante->currentText(), QStringLiteral("Fabricante")},
                                             {QStringLiteral("CA"), m_ca->text(), QStringLiteral("CA")}});
    if (!tooLong.isEmpty()) {
        warn(tooLong);
        return false;
    }
    m_edit.vlpagar = v;
    m_edit.recebido = q;
    m_edit.data = data.date;
    m_edit.local = m_local->currentText();
    m_edit.fabricante = m_fabricante->currentText();
    m_edit.ca = m_ca->text();
    m_edit.dataca = !m_ca->isHidden() ? dataca.date : parseDate(m_dataca->text());
    m_lines[m_row] = m_edit;
    fillGrid();
    return true;
}

void OrderReceiptWindow::recebidoLeft()
{
    double q = 0;
    stockwin::parseQuantity(m_recebido->text(), &q);
    if (q > m_edit.qtdade - m_edit.qtdFornece)
        warn(QStringLiteral("Quantidade é maior que a requisição!!"));
    m_unitsButton->setEnabled(true);
}

void OrderReceiptWindow::showUnit()
{
    const bool any = m_unit >= 0 && m_unit < m_edit.units.size();
    const PurchaseUnit u = any ? m_edit.units[m_unit] : PurchaseUnit();
    m_uPat->setText(u.patrimonio);
    m_uDesc->setText(u.descricao);
    m_uGar->setText(u.garantia);
    m_uObs->setPlainText(u.observa);
    for (QWidget *w : std::initializer_list<QWidget *>{m_uPat, m_uDesc, m_uGar, m_uObs})
        w->setEnabled(any);
    m_unitPos->setText(any ? QStringLiteral("%1 de %2").arg(m_unit + 1).arg(m_edit.units.size()) : QString());
}

void OrderReceiptWindow::storeUnit()
{
    if (m_unit < 0 || m_unit >= m_edit.units.size())
        return;
    PurchaseUnit &u = m_edit.units[m_unit];
    if (u.patrimonio != m_uPat->text())
        u.gerado = false;
    u.patrimonio = m_uPat->text();
    u.descricao = m_uDesc->text();
    u.garantia = m_uGar->text();
    u.observa = m_uObs->toPlainText();
    if (m_row >= 0 && m_row < m_lines.size())
        m_lines[m_row].units = m_edit.units;
}

void OrderReceiptWindow::geraPatrimonio()
{
    if (m_unit < 0)
        return;
    const ItemKind *k = itemkind::fromLetter(m_edit.tipo);
    if (!k)
        return;
    const assets::Generated g = assets::GeraPatrimonio(m_db, *k, m_edit.codigo);
    if (!g.ok) {
        warn(g.error);
        return;
    }
    m_uPat->setText(g.patrimonio);
    storeUnit();
    m_edit.units[m_unit].gerado = true;
    m_lines[m_row].units = m_edit.units;
}

void OrderReceiptWindow::registra()
{
    if (!m_nota)
        return;
    if (m_linePanel->isVisible() && !applyLine())
        return;
    const ReceiptResult r = m_receipt.registra(*m_nota, m_pedido->text(), &m_lines);
    if (!r.ok) {
        warn(r.error);
        fillGrid();
        return;
    }
    carrega();
}

} // namespace tav::purchases
