#include "purchasing/transfers/windows/TransfersWindow.h"

#include "data/pickers/Pickers.h"
#include "shell/formats/Formats.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/formats/FieldRules.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/windows/WindowSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tav::transfers {

namespace {
using stockwin::dateEdit;
using stockwin::dateOf;
using stockwin::dateText;
using stockwin::num;
using stockwin::number;
using stockwin::setDate;
using stockwin::setRow;
// Money in a grid, as the program writes it everywhere: "1,293.00".
QString shownMoney(double v) { return fmt::number(v, 2); }
QTableWidget *makeGrid(const QStringList &titles, QWidget *parent) { return stockwin::rowGrid(titles, parent); }
QString padLeft(const QString &code, int width)
{
    const QString t = code.trimmed();
    return t.size() >= width ? t : QString(width - t.size(), QLatin1Char('0')) + t;
}
QPushButton *small(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    grid::fitSmallButton(b);
    return b;
}
const QStringList &kKinds = stockwin::kindNames();
const QStringList &kLetters = stockwin::kindLetters();
using stockwin::notFoundText;
bool yes(const QString &text, const QString &title)
{
    return Prompt::current().question(text, Prompt::Yes | Prompt::No, Prompt::No, title) == Prompt::Yes;
}
void say(const QString &text, const QString &title, Prompt::Kind k = Prompt::Kind::Information)
{
    Prompt::current().message(k, text, title);
}
} // namespace

// ---------------------------------------------------------------- TForm112

TransferLineEditor::TransferLineEditor(QSqlDatabase db, const TransferHeader &header, QWidget *parent)
    : QDialog(parent), m_db(db), m_tr(db), m_header(header)
{
    setObjectName(QStringLiteral("TForm112"));
    setWindowTitle(QStringLiteral("Transferência de itens"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Transferência"),
                 new QLabel(QStringLiteral("%1   Data: %2   Destino: %3")
                                .arg(header.numero)
                                .arg(dateText(header.data), header.destinatario),
                            this));
    m_tipo = new QComboBox(this);
    m_tipo->addItems(kKinds);
    form->addRow(QStringLiteral("Tipo"), m_tipo);
    m_codigo = new QLineEdit(this);
    m_codigo->setMaxLength(8);
    auto *pick = small(QStringLiteral("..."), this);
    m_nome = new QLabel(this);
    auto *cr = new QHBoxLayout;
    cr->addWidget(m_codigo);
    cr->addWidget(pick);
    cr->addWidget(m_nome, 1);
    form->addRow(QStringLiteral("Código"), cr);
    m_ncm = new QLabel(this);
    m_estoque = new QLabel(this);
    auto *nr = new QHBoxLayout;
    nr->addWidget(new QLabel(QStringLiteral("NCM"), this));
    nr->addWidget(m_ncm);
    nr->addWidget(new QLabel(QStringLiteral("Estoque"), this));
    nr->addWidget(m_estoque);
    nr->addStretch();
    form->addRow(QString(), nr);
    m_local = new QComboBox(this);
    m_local->addItems(m_tr.locais());
    m_local->setMaxVisibleItems(14);
    m_local->setCurrentIndex(-1);
    auto *locReg = small(QStringLiteral("..."), this);
    auto *verLoc = small(QStringLiteral("V"), this);
    auto *lr = new QHBoxLayout;
    lr->addWidget(m_local, 1);
    lr->addWidget(locReg);
    lr->addWidget(verLoc);
    form->addRow(QStringLiteral("Local da armazenagem (saída do item)"), lr);
    m_fornecedor = new QLineEdit(this);
    m_fornecedor->setReadOnly(true);
    auto *fb = small(QStringLiteral("..."), this);
    m_nomeForn = new QLabel(this);
    auto *fr = new QHBoxLayout;
    fr->addWidget(m_fornecedor);
    fr->addWidget(fb);
    fr->addWidget(m_nomeForn, 1);
    form->addRow(QStringLiteral("Fornecedor"), fr);
    m_nf = new QLineEdit(this);
    m_nf->setMaxLength(10);
    form->addRow(QStringLiteral("Nota Fiscal Origem"), m_nf);
    m_qtd = new QLineEdit(this);
    form->addRow(QStringLiteral("Quantidade"), m_qtd);
    m_obs = new QPlainTextEdit(this);
    m_obs->setMaximumHeight(50);
    form->addRow(QStringLiteral("Comentários"), m_obs);
    connect(m_obs, &QPlainTextEdit::textChanged, this, [this] {
        if (m_obs->toPlainText().size() > 110) {
            m_obs->setPlainText(m_obs->toPlainText().left(110));
            m_obs->moveCursor(QTextCursor::End);
        }
    });
    m_grid = makeGrid({QStringLiteral("T"), QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Qtd")}, this);
    auto *bl = new QHBoxLayout;
    auto *bNovo = new QPushButton(QStringLiteral("Novo"), this);
    auto *bGrava = new QPushButton(QStringLiteral("Grava"), this);
    auto *bExclui = new QPushButton(QStringLiteral("Exclui"), this);
    auto *bPrior = new QPushButton(QStringLiteral("<"), this);
    auto *bNext = new QPushButton(QStringLiteral(">"), this);
    auto *bFecha = new QPushButton(QStringLiteral("Fecha"), this);
    for (QPushButton *b : {bNovo, bGrava, bExclui, bPrior, bNext, bFecha})
        bl->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(m_grid, 1);
    lay->addLayout(bl);
    m_panel = new SupplierPanel(db, this);

    connect(bNovo, &QPushButton::clicked, this, &TransferLineEditor::novo);
    connect(bGrava, &QPushButton::clicked, this, [this] { grava(); });
    connect(bExclui, &QPushButton::clicked, this, &TransferLineEditor::exclui);
    connect(bPrior, &QPushButton::clicked, this, [this] { grava(); load(m_index - 1); });
    connect(bNext, &QPushButton::clicked, this, [this] { grava(); load(m_index + 1); });
    connect(bFecha, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r) { grava(); load(r); });
    connect(m_codigo, &QLineEdit::editingFinished, this, &TransferLineEditor::codigoDeixado);
    connect(m_qtd, &QLineEdit::textChanged, this, [this] { showItem(); });
    connect(m_tipo, &QComboBox::activated, this, [this](int i) {
        session().TipoItemAtual = kLetters.value(i);
        if (!m_codigo->text().trimmed().isEmpty()) {
            session().CodigoItemAtual = m_codigo->text();
            if (!m_tr.item(kLetters.value(i), m_codigo->text())) {
                load(m_index); // pending changes cancelled
                return;
            }
        }
        showItem();
    });
    connect(pick, &QPushButton::clicked, this, [this] {
        const QString t = kLetters.value(qMax(0, m_tipo->currentIndex()));
        if (pickers::chooseItem(m_db, t, m_codigo->text(), false, this))
            m_codigo->setText(session().CodigoItemAtual);
        codigoDeixado();
    });
    locReg->setEnabled(windowRegistry().contains(QStringLiteral("TForm125")));
    connect(locReg, &QPushButton::clicked, this, [this] {
        const QString keep = m_local->currentText();
        openWindow(QStringLiteral("TForm125"));
        m_local->clear();
        m_local->addItems(m_tr.locais());
        m_local->setCurrentText(keep);
    });
    verLoc->setEnabled(windowRegistry().contains(QStringLiteral("TForm155")));
    connect(verLoc, &QPushButton::clicked, this, [this] {
        session().CodigoItemAtual = m_codigo->text();
        session().TipoItemAtual = kLetters.value(qMax(0, m_tipo->currentIndex()));
        openWindow(QStringLiteral("TForm155"));
    });
    connect(fb, &QPushButton::clicked, m_panel, &SupplierPanel::open);
    connect(m_panel, &SupplierPanel::chosen, this, [this](const QString &c) {
        m_fornecedor->setText(c);
        m_nomeForn->setText(m_tr.nomeFornecedor(c).value_or(QString()));
    });

    m_lines = m_tr.linhas(header.numero);
    load(0);
    m_tipo->setFocus();
}

void TransferLineEditor::load(int index)
{
    m_grid->setRowCount(int(m_lines.size()));
    for (int r = 0; r < m_lines.size(); ++r)
        setRow(m_grid, r, {m_lines[r].tipo, m_lines[r].codigo, m_lines[r].nomeItem,
                           m_lines[r].qtdade ? num(*m_lines[r].qtdade) : QString()});
    grid::refit(m_grid);
    if (m_lines.isEmpty()) {
        m_index = -1;
        m_cur = WarehouseTransfers::novaLinha(m_header);
    } else {
        m_index = qBound(0, index, int(m_lines.size()) - 1);
        m_cur = m_lines[m_index];
        m_grid->selectRow(m_index);
    }
    m_stored = m_cur.autoNumero && m_cur.books() ? *m_cur.qtdade : 0;
    showLine();
}

void TransferLineEditor::showLine()
{
    m_tipo->setCurrentIndex(int(kLetters.indexOf(m_cur.tipo)));
    m_codigo->setText(m_cur.codigo);
    m_local->setCurrentText(m_cur.local);
    if (m_cur.local.isEmpty())
        m_local->setCurrentIndex(-1);
    m_fornecedor->setText(m_cur.fornecedor);
    m_nomeForn->setText(m_cur.nomeFornece);
    m_nf->setText(m_cur.nfOrigem);
    m_qtd->setText(m_cur.qtdade ? num(*m_cur.qtdade) : QString());
    m_obs->setPlainText(m_cur.observacao);
    showItem();
}

void TransferLineEditor::showItem()
{
    const QString t = kLetters.value(m_tipo->currentIndex());
    const auto it = m_codigo->text().trimmed().isEmpty() ? std::nullopt : m_tr.item(t, m_codigo->text().trimmed());
    m_nome->setText(it ? it->nome : QString());
    m_ncm->setText(it ? it->ncm : QString());
    // What will be left after the line: a stored line is already deducted.
    m_estoque->setText(it ? num(it->quantidade - (number(m_qtd).value_or(0) - m_stored)) : QString());
}

void TransferLineEditor::readLine()
{
    m_cur.tipo = m_tipo->currentIndex() >= 0 ? kLetters.value(m_tipo->currentIndex()) : QString();
    m_cur.codigo = m_codigo->text().trimmed();
    m_cur.local = m_local->currentIndex() >= 0 ? m_local->currentText() : QString();
    m_cur.fornecedor = m_fornecedor->text().trimmed();
    m_cur.nfOrigem = m_nf->text().trimmed();
    m_cur.qtdade = number(m_qtd);
    m_cur.observacao = m_obs->toPlainText();
}

bool TransferLineEditor::grava()
{
    const bool blank = m_codigo->text().trimmed().isEmpty() && m_qtd->text().trimmed().isEmpty();
    if (m_index < 0 && blank)
        return false;
    if (stockwin::refusesTypedNumber({m_qtd}, windowTitle()))
        return false; // nothing stored, the slip stays to be mended
    readLine();
    const Outcome o = m_tr.gravaLinha(m_cur);
    if (!o.ok) {
        say(o.message, windowTitle(), Prompt::Kind::Warning);
        return false;
    }
    m_lines = m_tr.linhas(m_header.numero);
    int at = 0;
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].autoNumero == m_cur.autoNumero)
            at = i;
    load(at);
    return true;
}

void TransferLineEditor::novo()
{
    grava();
    m_lines.append(WarehouseTransfers::novaLinha(m_header));
    m_index = int(m_lines.size()) - 1;
    m_cur = m_lines.last();
    m_stored = 0;
    session().TipoItemAtual = QStringLiteral("E");
    showLine();
    m_tipo->setFocus();
}

void TransferLineEditor::codigoDeixado()
{
    const QString c = padLeft(m_codigo->text(), 8);
    m_codigo->setText(c);
    session().CodigoItemAtual = c;
    const QString t = kLetters.value(qMax(0, m_tipo->currentIndex()));
    if (!m_tr.item(t, c)) {
        say(notFoundText(t), windowTitle(), Prompt::Kind::Warning);
        load(m_index); // pending changes cancelled
        return;
    }
    showItem();
}

void TransferLineEditor::exclui()
{
    if (m_index < 0)
        return;
    if (!yes(QStringLiteral("Deseja realmente excluir este item de transferência ") + m_cur.codigo + QStringLiteral("\n")
                 + m_cur.nomeItem + QStringLiteral(" ?"),
             windowTitle()))
        return;
    if (m_cur.autoNumero) {
        const Outcome o = m_tr.excluiLinha(m_cur.autoNumero);
        if (!o.ok) {
            say(o.message, windowTitle(), Prompt::Kind::Warning);
            return;
        }
    }
    m_lines = m_tr.linhas(m_header.numero);
    load(m_index);
}

void TransferLineEditor::done(int r)
{
    // Closing over a slip in a number keeps the editor open with what was typed.
    if (stockwin::refusesTypedNumber({m_qtd}, windowTitle()))
        return;
    grava();
    m_tr.limpaLinhas(m_header.numero); // lines that booked nothing
    QDialog::done(r);
}

// ---------------------------------------------------------------- TForm111

TransfersWindow::TransfersWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_tr(db)
{
    setObjectName(QStringLiteral("TForm111"));
    setWindowTitle(QStringLiteral("Transferência de itens para almoxarifados"));
    auto *banner = new QLabel(QStringLiteral("TRANSFERÊNCIA DE  ITENS PARA ALMOXARIFADO"), this);
    QFont bf = banner->font();
    bf.setBold(true);
    bf.setPointSize(bf.pointSize() + 3);
    banner->setFont(bf);
    m_numero = new QLineEdit(this);
    m_data = dateEdit(this);
    m_destino = new QLineEdit(this);
    m_destino->setObjectName(QStringLiteral("Destinatario"));
    auto *destBtn = small(QStringLiteral("..."), this);
    m_endereco = new QLineEdit(this);
    m_endereco->setObjectName(QStringLiteral("Endereco"));
    m_fornecedor = new QLineEdit(this);
    m_fornecedor->setReadOnly(true);
    auto *fornBtn = small(QStringLiteral("..."), this);
    m_nomeForn = new QLabel(this);
    m_nf = new QLineEdit(this);
    m_nf->setObjectName(QStringLiteral("NFOrigem"));
    for (QLineEdit *e : {m_destino, m_endereco, m_nf})
        fieldrules::limitToColumn(e, db, QStringLiteral("regtransfere"), e->objectName());
    m_obs = new QPlainTextEdit(this);
    m_obs->setMaximumHeight(50);
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Nº da transferência"), this), 0, 0);
    g->addWidget(m_numero, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 2);
    g->addWidget(m_data, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Almoxarifado de destino"), this), 1, 0);
    g->addWidget(m_destino, 1, 1, 1, 2);
    g->addWidget(destBtn, 1, 3, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Endereço"), this), 2, 0);
    g->addWidget(m_endereco, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Fornecedor (base)"), this), 3, 0);
    g->addWidget(m_fornecedor, 3, 1);
    g->addWidget(fornBtn, 3, 2, Qt::AlignLeft);
    g->addWidget(m_nomeForn, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Nota Fiscal Origem"), this), 4, 0);
    g->addWidget(m_nf, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Observações"), this), 5, 0);
    g->addWidget(m_obs, 5, 1, 1, 3);
    m_headers = makeGrid({QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Almoxarifado")}, this);
    m_lines = makeGrid({QStringLiteral("T"), QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Qtd"),
                        QStringLiteral("Valor")},
                       this);
    auto *grids = new QHBoxLayout;
    grids->addWidget(m_headers, 1);
    grids->addWidget(m_lines, 2);
    auto *b1 = new QHBoxLayout, *b2 = new QHBoxLayout;
    auto *nova = new QPushButton(QStringLiteral("Nova transferência"), this);
    auto *edita = new QPushButton(QStringLiteral("Edição de itens da transferência"), this);
    auto *prior = new QPushButton(QStringLiteral("<"), this);
    auto *next = new QPushButton(QStringLiteral(">"), this);
    auto *exclui = new QPushButton(QStringLiteral("Exclui toda a transferência"), this);
    auto *ficha = new QPushButton(QStringLiteral("Ficha de transferência"), this);
    auto *excel = new QPushButton(QStringLiteral("Ficha Exporta Excel"), this);
    m_realizadas = new QPushButton(QStringLiteral("Transferências realizadas"), this);
    auto *dup = new QPushButton(QStringLiteral("DUPLICAR"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    for (QPushButton *b : {nova, edita, prior, next, exclui})
        b1->addWidget(b);
    for (QPushButton *b : {ficha, excel, m_realizadas, dup, fecha})
        b2->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(banner);
    lay->addLayout(g);
    lay->addLayout(grids, 1);
    lay->addLayout(b1);
    lay->addLayout(b2);

    // "DUPLICAR A PARTIR DA TRANSFERÊNCIA"
    auto *dupFrame = new QFrame(this);
    dupFrame->setFrameShape(QFrame::Box);
    m_dupPanel = dupFrame;
    m_dupPanel->setAutoFillBackground(true);
    auto *dl = new QVBoxLayout(m_dupPanel);
    dl->addWidget(new QLabel(QStringLiteral("DUPLICAR A PARTIR DA TRANSFERÊNCIA"), m_dupPanel));
    m_dupInfo = new QLabel(m_dupPanel);
    dl->addWidget(m_dupInfo);
    m_ref = new QLineEdit(m_dupPanel);
    auto *rl = new QHBoxLayout;
    rl->addWidget(new QLabel(QStringLiteral("Número referência"), m_dupPanel));
    rl->addWidget(m_ref);
    dl->addLayout(rl);
    auto *dbl = new QHBoxLayout;
    auto *dDup = new QPushButton(QStringLiteral("Duplicar"), m_dupPanel);
    auto *dClose = new QPushButton(QStringLiteral("Fecha"), m_dupPanel);
    dbl->addWidget(dDup);
    dbl->addWidget(dClose);
    dl->addLayout(dbl);
    m_dupPanel->hide();

    // "ALMOXARIFADOS"
    auto *destFrame = new QFrame(this);
    destFrame->setFrameShape(QFrame::Box);
    m_destPanel = destFrame;
    m_destPanel->setAutoFillBackground(true);
    auto *pl = new QVBoxLayout(m_destPanel);
    pl->addWidget(new QLabel(QStringLiteral("ALMOXARIFADOS"), m_destPanel));
    m_busca = new QLineEdit(m_destPanel);
    m_addLocais = new QCheckBox(QStringLiteral("Adicionar localizações"), m_destPanel);
    auto *sl = new QHBoxLayout;
    sl->addWidget(new QLabel(QStringLiteral("Busca"), m_destPanel));
    sl->addWidget(m_busca, 1);
    sl->addWidget(m_addLocais);
    pl->addLayout(sl);
    pl->addWidget(new QLabel(QStringLiteral("Duplo clique para selecionar"), m_destPanel));
    m_destGrid = makeGrid({QStringLiteral("Almoxarifado"), QStringLiteral("Endereço")}, m_destPanel);
    pl->addWidget(m_destGrid, 1);
    auto *pClose = new QPushButton(QStringLiteral("Fecha"), m_destPanel);
    pl->addWidget(pClose);
    m_destPanel->hide();
    m_panel = new SupplierPanel(db, this);

    connect(nova, &QPushButton::clicked, this, &TransfersWindow::novaTransferencia);
    connect(edita, &QPushButton::clicked, this, &TransfersWindow::editaItens);
    connect(exclui, &QPushButton::clicked, this, &TransfersWindow::excluiTudo);
    connect(ficha, &QPushButton::clicked, this, &TransfersWindow::ficha);
    connect(excel, &QPushButton::clicked, this, &TransfersWindow::fichaExcel);
    m_realizadas->setEnabled(windowRegistry().contains(QStringLiteral("TForm129")));
    connect(m_realizadas, &QPushButton::clicked, this, [this] {
        salva();
        openWindow(QStringLiteral("TForm129"));
    });
    connect(dup, &QPushButton::clicked, this, [this] {
        m_dupInfo->setText(QStringLiteral("Nº %1   %2   %3").arg(m_cur.numero).arg(dateText(m_cur.data), m_cur.destinatario));
        m_dupPanel->setGeometry(width() / 4, height() / 4, width() / 2, qMax(160, height() / 3));
        m_dupPanel->show();
        m_dupPanel->raise();
        m_ref->setFocus();
    });
    connect(dDup, &QPushButton::clicked, this, &TransfersWindow::duplica);
    connect(dClose, &QPushButton::clicked, m_dupPanel, &QWidget::hide);
    connect(fecha, &QPushButton::clicked, this, &QWidget::close);
    auto move = [this](int step) {
        salva();
        const int r = m_headers->currentRow() + step;
        if (r >= 0 && r < m_all.size()) {
            m_headers->selectRow(r);
            showHeader(m_all[r]);
        }
    };
    connect(prior, &QPushButton::clicked, this, [move] { move(-1); });
    connect(next, &QPushButton::clicked, this, [move] { move(1); });
    connect(m_headers, &QTableWidget::cellClicked, this, [this](int r) {
        salva();
        if (r >= 0 && r < m_all.size())
            showHeader(m_all[r]);
    });
    connect(m_numero, &QLineEdit::editingFinished, this, &TransfersWindow::numeroDeixado);
    connect(destBtn, &QPushButton::clicked, this, &TransfersWindow::abreDestinos);
    connect(m_addLocais, &QCheckBox::toggled, this, &TransfersWindow::listaDestinos);
    connect(m_busca, &QLineEdit::textChanged, this, &TransfersWindow::listaDestinos);
    connect(m_destGrid, &QTableWidget::cellDoubleClicked, this, [this](int r) {
        m_destino->setText(m_destGrid->item(r, 0)->text());
        m_endereco->setText(m_destGrid->item(r, 1)->text());
        m_destPanel->hide();
    });
    connect(pClose, &QPushButton::clicked, m_destPanel, &QWidget::hide);
    connect(fornBtn, &QPushButton::clicked, m_panel, &SupplierPanel::open);
    connect(m_panel, &SupplierPanel::chosen, this, [this](const QString &c) {
        m_fornecedor->setText(c);
        m_nomeForn->setText(m_tr.nomeFornecedor(c).value_or(QString()));
    });
}

void TransfersWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    reloadHeaders(-1);
}

// The fields lose their focus while QWidget's destructor runs, when this window's
// members are gone: their exit handlers must not run then.
TransfersWindow::~TransfersWindow()
{
    for (QWidget *w : findChildren<QWidget *>())
        w->disconnect(this);
}

void TransfersWindow::closeEvent(QCloseEvent *e)
{
    salva(); // a failure is ignored
    QWidget::closeEvent(e);
}

void TransfersWindow::reloadHeaders(int numero)
{
    m_all = m_tr.cabecalhos();
    m_headers->setRowCount(int(m_all.size()));
    int at = int(m_all.size()) - 1;
    for (int r = 0; r < m_all.size(); ++r) {
        setRow(m_headers, r, headerCells(m_all[r]));
        if (m_all[r].numero == numero)
            at = r;
    }
    grid::refit(m_headers);
    m_new = false;
    if (at >= 0) {
        m_headers->selectRow(at);
        showHeader(m_all[at]);
    } else {
        showHeader(TransferHeader{});
    }
}

QStringList TransfersWindow::headerCells(const TransferHeader &h)
{
    return {QString::number(h.numero), dateText(h.data), h.destinatario};
}

// The grid row of the header just saved shows what was stored.
void TransfersWindow::refreshHeaderRow()
{
    for (int r = 0; r < m_all.size(); ++r) {
        if (m_all[r].numero != m_cur.numero)
            continue;
        m_cur.nomeFornece = m_nomeForn->text();
        m_all[r] = m_cur;
        setRow(m_headers, r, headerCells(m_cur));
        grid::refit(m_headers);
        return;
    }
}

void TransfersWindow::showHeader(const TransferHeader &h)
{
    m_cur = h;
    m_numero->setText(h.numero > 0 ? QString::number(h.numero) : QString());
    setDate(m_data, h.data);
    m_destino->setText(h.destinatario);
    m_endereco->setText(h.endereco);
    m_fornecedor->setText(h.fornecedor);
    m_nomeForn->setText(h.nomeFornece);
    m_nf->setText(h.nfOrigem);
    m_obs->setPlainText(h.observacao);
    reloadLines();
}

void TransfersWindow::readHeader()
{
    m_cur.numero = m_numero->text().trimmed().toInt();
    m_cur.data = dateOf(m_data);
    m_cur.destinatario = m_destino->text().trimmed();
    m_cur.endereco = m_endereco->text().trimmed();
    m_cur.fornecedor = m_fornecedor->text().trimmed();
    m_cur.nfOrigem = m_nf->text().trimmed();
    m_cur.observacao = m_obs->toPlainText();
}

void TransfersWindow::reloadLines()
{
    m_curLines = m_cur.numero > 0 && !m_new ? m_tr.linhas(m_cur.numero) : QList<TransferLine>{};
    m_lines->setRowCount(int(m_curLines.size()));
    for (int r = 0; r < m_curLines.size(); ++r) {
        const TransferLine &l = m_curLines[r];
        setRow(m_lines, r, {l.tipo, l.codigo, l.nomeItem, l.qtdade ? num(*l.qtdade) : QString(), shownMoney(l.valor)});
    }
    grid::refit(m_lines);
}

bool TransfersWindow::salva()
{
    readHeader();
    if (m_cur.numero <= 0)
        return false;
    const bool wasNew = m_new;
    if (!m_tr.salvaCabecalho(m_cur, m_new).ok)
        return false;
    m_new = false;
    if (wasNew)
        reloadHeaders(m_cur.numero);
    else
        refreshHeaderRow();
    return true;
}

void TransfersWindow::novaTransferencia()
{
    salva();
    int numero = 0;
    const bool seq = m_tr.sequential();
    if (seq) {
        const Outcome o = m_tr.novoNumero();
        if (!o.ok) {
            say(o.message, windowTitle(), Prompt::Kind::Error);
            return;
        }
        numero = o.value;
    }
    TransferHeader h;
    h.numero = numero;
    h.data = QDate::currentDate();
    m_new = true;
    showHeader(h);
    if (seq)
        m_data->setFocus();
    else
        m_numero->setFocus();
}

void TransfersWindow::numeroDeixado()
{
    const int typed = m_numero->text().trimmed().toInt();
    if (typed <= 0 || !m_new)
        return;
    readHeader();
    if (m_tr.salvaCabecalho(m_cur, true).ok) {
        reloadHeaders(typed);
        return;
    }
    // A number in use moves to that transfer; the new header is abandoned.
    reloadHeaders(typed);
}

void TransfersWindow::editaItens()
{
    salva();
    if (m_cur.numero <= 0 || m_new) {
        say(QStringLiteral("Clique em nova transferência"), windowTitle());
        return;
    }
    {
        TransferLineEditor editor(m_db, m_cur, this);
        editor.exec();
    }
    reloadLines();
}

void TransfersWindow::excluiTudo()
{
    if (m_cur.numero <= 0 || m_new)
        return;
    if (!yes(QStringLiteral("Deseja realmente excluir os itens da transferência número ") + QString::number(m_cur.numero)
                 + QStringLiteral(" ?"),
             windowTitle()))
        return;
    const Outcome o = m_tr.excluiTransferencia(m_cur.numero);
    if (!o.ok)
        say(o.message, windowTitle(), Prompt::Kind::Error);
    reloadHeaders(-1);
}

void TransfersWindow::duplica()
{
    salva();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome o = m_tr.duplica(m_cur.numero, m_ref->text());
    QApplication::restoreOverrideCursor();
    if (!o.ok)
        say(o.message, windowTitle(), Prompt::Kind::Warning);
    reloadLines();
}

void TransfersWindow::ficha()
{
    salva();
    reporting::ReportKey key;
    key.numero = 111;
    key.nome = QStringLiteral("Relato");
    key.tituloPadrao = QStringLiteral("FICHA DE TRANSFERÊNCIA DE ITENS");
    reporting::previewRelatorio(m_db, session(), key, m_tr.ficha(m_cur, m_tr.linhas(m_cur.numero)), this);
}

void TransfersWindow::fichaExcel()
{
    salva();
    const QList<TransferLine> ls = m_tr.linhas(m_cur.numero);
    sheet::ExportTable t;
    t.title = reporting::tituloPlanilha(session(), QStringLiteral("Transferência de itens para almoxarifado"),
                                        {QStringLiteral("Destinatário: ") + m_cur.destinatario,
                                         QStringLiteral("Endereço: ") + m_cur.endereco,
                                         QStringLiteral("Data: ") + dateText(m_cur.data),
                                         QStringLiteral("Número: ") + QString::number(m_cur.numero)});
    t.headings = {QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Qtdade"),
                  QStringLiteral("Valor"), QStringLiteral("Total"), QStringLiteral("Local estoque origem")};
    t.sheetName = QStringLiteral("Transferência");
    int i = 0;
    t.next = [&ls, &i](QVector<QVariant> &row) {
        if (i >= ls.size())
            return false;
        const TransferLine &l = ls[i++];
        row = {l.tipo, l.codigo, l.nomeItem, l.qtdade.value_or(0), sheet::moneyValue(l.valor),
               sheet::moneyValue(l.total()), l.local}; // money as numbers, never their texts
        return true;
    };
    sheet::exportaPlanilha(t);
}

void TransfersWindow::abreDestinos()
{
    m_destPanel->setGeometry(rect().adjusted(40, 40, -40, -40));
    m_destPanel->show();
    m_destPanel->raise();
    listaDestinos();
}

void TransfersWindow::listaDestinos()
{
    const QList<Destination> d = m_tr.destinos(m_busca->text(), m_addLocais->isChecked());
    m_destGrid->setRowCount(int(d.size()));
    for (int r = 0; r < d.size(); ++r)
        setRow(m_destGrid, r, {d[r].destinatario, d[r].endereco});
    grid::refit(m_destGrid);
}

// ---------------------------------------------------------------- TForm129

TransfersDoneWindow::TransfersDoneWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_tr(db)
{
    setObjectName(QStringLiteral("TForm129"));
    setWindowTitle(QStringLiteral("Relação e consulta transferências realizadas"));
    m_de = dateEdit(this);
    m_ate = dateEdit(this);
    m_de->setDate(QDate::currentDate().addMonths(-1));
    m_ate->setDate(QDate::currentDate());
    m_todo = new QCheckBox(QStringLiteral("Todo"), this);
    m_destino = new QComboBox(this);
    m_destino->addItem(QStringLiteral("Todos os almoxarifados"));
    m_destino->addItems(m_tr.destinatarios());
    m_tipo = new QComboBox(this);
    m_tipo->addItems({QStringLiteral("Ferramentas"), QStringLiteral("EPIs"), QStringLiteral("Itens diversos"),
                      QStringLiteral("Todos os tipos")});
    m_tipo->setCurrentIndex(3);
    auto *f = new QHBoxLayout;
    f->addWidget(new QLabel(QStringLiteral("Período"), this));
    f->addWidget(m_de);
    f->addWidget(m_ate);
    f->addWidget(m_todo);
    f->addWidget(new QLabel(QStringLiteral("Almoxarifado"), this));
    f->addWidget(m_destino, 1);
    f->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    f->addWidget(m_tipo);
    m_grid = makeGrid({QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Almoxarifado"),
                       QStringLiteral("Endereço"), QStringLiteral("Tipo"), QStringLiteral("Código"),
                       QStringLiteral("Descrição"), QStringLiteral("Qtdade"), QStringLiteral("Valor"),
                       QStringLiteral("Total")},
                      this);
    auto *bl = new QHBoxLayout;
    auto *imp = new QPushButton(QStringLiteral("Imprimir"), this);
    auto *exp = new QPushButton(QStringLiteral("Exporta Excel"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    bl->addStretch();
    bl->addWidget(imp);
    bl->addWidget(exp);
    bl->addWidget(fecha);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(f);
    lay->addWidget(m_grid, 1);
    lay->addLayout(bl);
    connect(imp, &QPushButton::clicked, this, &TransfersDoneWindow::imprime);
    connect(exp, &QPushButton::clicked, this, &TransfersDoneWindow::exporta);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_todo, &QCheckBox::toggled, this, [this](bool on) {
        m_de->setEnabled(!on);
        m_ate->setEnabled(!on);
        filtro();
    });
    connect(m_de, &QDateEdit::editingFinished, this, &TransfersDoneWindow::filtro);
    connect(m_ate, &QDateEdit::editingFinished, this, &TransfersDoneWindow::filtro);
    connect(m_destino, &QComboBox::activated, this, &TransfersDoneWindow::filtro);
    connect(m_tipo, &QComboBox::activated, this, &TransfersDoneWindow::filtro);
    m_todo->setChecked(true); // disables the dates and filters
}

DoneFilter TransfersDoneWindow::filter() const
{
    DoneFilter f;
    f.todo = m_todo->isChecked();
    f.de = dateOf(m_de);
    f.ate = dateOf(m_ate);
    f.destinatario = m_destino->currentText();
    static const QStringList letters{QStringLiteral("F"), QStringLiteral("E"), QStringLiteral("I"), QString()};
    f.tipo = letters.value(m_tipo->currentIndex());
    return f;
}

void TransfersDoneWindow::filtro()
{
    m_rows = m_tr.realizadas(filter());
    m_grid->setRowCount(int(m_rows.size()));
    {
        // Every transfer ever made when "Todo" is ticked: the model's signal per cell
        // is left out and the view drawn once afterwards.
        const QSignalBlocker quiet(m_grid->model());
        for (int r = 0; r < m_rows.size(); ++r) {
            const DoneRow &d = m_rows[r];
            setRow(m_grid, r, {QString::number(d.numero), dateText(d.data), d.destinatario, d.endereco, d.tipo, d.codigo,
                               d.nomeItem, num(d.qtdade), shownMoney(d.valor), shownMoney(d.total())});
        }
    }
    m_grid->viewport()->update();
    grid::refit(m_grid);
}

void TransfersDoneWindow::imprime()
{
    reporting::ReportKey key;
    key.numero = 129;
    key.nome = QStringLiteral("Relato");
    key.tituloPadrao = QStringLiteral("TRANSFERÊNCIA DE ITENS PARA ALMOXARIFADOS");
    const QString periodo = m_todo->isChecked() ? QStringLiteral("Todo")
                                                : dateText(dateOf(m_de)) + QStringLiteral(" a ") + dateText(dateOf(m_ate));
    reporting::previewRelatorio(m_db, session(), key, m_tr.relatorioRealizadas(m_rows, periodo), this);
}

void TransfersDoneWindow::exporta()
{
    sheet::ExportTable t;
    t.title = reporting::tituloPlanilha(session(), QStringLiteral("RELAÇÃO DE TRANSFERÊNCIAS REALIZADAS"),
                                        {QStringLiteral("Tipo de Item: ") + m_tipo->currentText(), QString()});
    t.headings = {QStringLiteral("Almoxarifado"), QStringLiteral("Data"), QStringLiteral("Número"), QStringLiteral("Tipo"),
                  QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qtdade"), QStringLiteral("Valor"),
                  QStringLiteral("Total")};
    t.dates = sheet::DateMode::Value;
    t.sheetName = QStringLiteral("Transferências");
    int i = 0;
    const QList<DoneRow> rows = m_rows;
    t.next = [&rows, &i](QVector<QVariant> &row) {
        if (i >= rows.size())
            return false;
        const DoneRow &d = rows[i++];
        row = {d.destinatario, d.data, d.numero, d.tipo, d.codigo, d.nomeItem, d.qtdade, d.valor, d.total()};
        return true;
    };
    sheet::exportaPlanilha(t);
}

} // namespace tav::transfers
