#include "purchasing/requests/windows/RequestsWindow.h"

#include "data/pickers/Pickers.h"
#include "shell/formats/Formats.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "registries/widgets/SupplierPanel.h"
#include "shell/windows/WindowRegistry.h"
#include "stock/windows/WindowSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tav::requests {

namespace {
using stockwin::dateEdit;
using stockwin::dateOf;
using stockwin::dateText;
using stockwin::notFoundText;
using stockwin::num;
using stockwin::number;
using stockwin::setDate;
using stockwin::setRow;
QTableWidget *grid(const QStringList &titles, QWidget *parent) { return stockwin::rowGrid(titles, parent); }
// After a fill: the columns fit captions and contents.
void fitted(QTableWidget *g) { grid::refit(g); }
const QStringList &kKinds = stockwin::kindNames();
const QStringList &kLetters = stockwin::kindLetters();
} // namespace

// ---------------------------------------------------------------- TForm80

RequestLineEditor::RequestLineEditor(QSqlDatabase db, const RequestHeader &header, QWidget *parent)
    : QDialog(parent), m_db(db), m_req(db), m_header(header)
{
    setObjectName(QStringLiteral("TForm80"));
    setWindowTitle(QStringLiteral("Requisição"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nº da solicitação"),
                 new QLabel(QString::number(header.numero) + QStringLiteral("   Data: ") + dateText(header.data), this));
    m_tipo = new QComboBox(this);
    m_tipo->addItems(kKinds);
    m_tipo->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Tipo"), m_tipo);
    m_codigo = new QLineEdit(this);
    m_codigo->setMaxLength(8);
    auto *pick = new QPushButton(QStringLiteral("..."), this);
    grid::fitSmallButton(pick);
    m_nome = new QLabel(this);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_codigo);
    codeRow->addWidget(pick);
    codeRow->addWidget(m_nome, 1);
    form->addRow(QStringLiteral("Código"), codeRow);
    m_fornecedor = new QLineEdit(this);
    m_fornecedor->setMaxLength(5);
    auto *fornBtn = new QPushButton(QStringLiteral("..."), this);
    grid::fitSmallButton(fornBtn);
    m_nomeForn = new QLabel(this);
    auto *fRow = new QHBoxLayout;
    fRow->addWidget(m_fornecedor);
    fRow->addWidget(fornBtn);
    fRow->addWidget(m_nomeForn, 1);
    form->addRow(QStringLiteral("Fornecedor"), fRow);
    m_pedido = new QLineEdit(this);
    m_pedido->setMaxLength(20);
    form->addRow(QStringLiteral("Pedido"), m_pedido);
    m_qtd = new QLineEdit(this);
    form->addRow(QStringLiteral("Quantidade"), m_qtd);
    m_valor = new QLineEdit(this);
    form->addRow(QStringLiteral("VL Unitário"), m_valor);
    m_entrega = dateEdit(this);
    form->addRow(QStringLiteral("Dt Prevista entrega"), m_entrega);
    m_tempo = new QLabel(this);
    form->addRow(QStringLiteral("Tempo"), m_tempo);
    m_fornecida = new QLabel(this);
    form->addRow(QStringLiteral("Qtd fornecida"), m_fornecida);
    m_dtReceb = new QLabel(this);
    form->addRow(QStringLiteral("Dt do recebimento"), m_dtReceb);
    m_obs = new QPlainTextEdit(this);
    m_obs->setMaximumHeight(60);
    form->addRow(QStringLiteral("Comentários"), m_obs);
    connect(m_obs, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = m_obs->toPlainText();
        if (t.size() > 110 || t.contains(QLatin1Char('\n'))) {
            QString c = t;
            c.remove(QLatin1Char('\n'));
            m_obs->setPlainText(c.left(110));
            m_obs->moveCursor(QTextCursor::End);
        }
    });
    m_grid = grid({QStringLiteral("T"), QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Qtdade")}, this);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Adiciona"), this);
    auto *del = new QPushButton(QStringLiteral("Exclui"), this);
    auto *prior = new QPushButton(QStringLiteral("<"), this);
    auto *next = new QPushButton(QStringLiteral(">"), this);
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    for (QPushButton *b : {add, del, prior, next, close})
        buttons->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(m_grid, 1);
    lay->addLayout(buttons);
    m_panel = new SupplierPanel(db, this);

    connect(add, &QPushButton::clicked, this, &RequestLineEditor::adiciona);
    connect(del, &QPushButton::clicked, this, &RequestLineEditor::exclui);
    connect(prior, &QPushButton::clicked, this, [this] { grava(); load(m_index - 1); });
    connect(next, &QPushButton::clicked, this, [this] { grava(); load(m_index + 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_codigo, &QLineEdit::editingFinished, this, &RequestLineEditor::codigoDeixado);
    connect(m_fornecedor, &QLineEdit::editingFinished, this, &RequestLineEditor::fornecedorDeixado);
    connect(m_tipo, &QComboBox::activated, this, [this](int i) {
        m_cur.tipo = kLetters.value(i);
        session().TipoItemAtual = m_cur.tipo;
        if (!m_codigo->text().trimmed().isEmpty() && !m_req.item(m_cur.tipo, padItem(m_codigo->text()))) {
            // The code is not of this kind: the pending changes go, an unsaved line too.
            if (m_cur.autoNumero == 0)
                m_lines.removeAt(m_index), m_index = -1;
            load(qMin(m_index, int(m_lines.size()) - 1));
        }
    });
    connect(pick, &QPushButton::clicked, this, [this] {
        const QString t = m_tipo->currentIndex() < 0 ? QStringLiteral("E") : kLetters.value(m_tipo->currentIndex());
        if (pickers::chooseItem(m_db, t, padItem(m_codigo->text()), false, this) && m_req.item(t, session().CodigoItemAtual)) {
            m_tipo->setCurrentIndex(int(kLetters.indexOf(t)));
            m_codigo->setText(session().CodigoItemAtual);
        }
        codigoDeixado();
    });
    connect(fornBtn, &QPushButton::clicked, m_panel, &SupplierPanel::open);
    connect(m_panel, &SupplierPanel::chosen, this, [this](const QString &c) {
        m_fornecedor->setText(c);
        fornecedorDeixado();
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r) { grava(); load(r); });

    m_lines = m_req.linhas(header.numero);
    load(m_lines.isEmpty() ? -1 : 0);
    m_tipo->setFocus();
}

void RequestLineEditor::load(int index)
{
    m_grid->setRowCount(int(m_lines.size()));
    for (int r = 0; r < m_lines.size(); ++r)
        setRow(m_grid, r, {m_lines[r].tipo, m_lines[r].codigo, m_lines[r].nomeItem,
                           m_lines[r].qtdade ? num(*m_lines[r].qtdade) : QString()});
    fitted(m_grid);
    if (index < 0 || index >= m_lines.size())
        index = m_lines.isEmpty() ? -1 : qBound(0, index, int(m_lines.size()) - 1);
    m_index = index;
    m_cur = index >= 0 ? m_lines[index] : SupplierRequests::novaLinha(m_header);
    if (index >= 0)
        m_grid->selectRow(index);
    showLine();
}

void RequestLineEditor::showLine()
{
    m_tipo->setCurrentIndex(int(kLetters.indexOf(m_cur.tipo)));
    m_codigo->setText(m_cur.codigo);
    m_nome->setText(m_cur.nomeItem);
    m_fornecedor->setText(m_cur.fornecedor);
    m_nomeForn->setText(m_cur.nomeFornecedor);
    m_pedido->setText(m_cur.pedido);
    m_qtd->setText(m_cur.qtdade ? num(*m_cur.qtdade) : QString());
    m_valor->setText(QString::number(m_cur.vlpagar, 'f', 2));
    setDate(m_entrega, m_cur.dtEntrega);
    m_tempo->setText(QString::number(m_cur.atraso));
    m_fornecida->setText(num(m_cur.qtdFornece));
    m_dtReceb->setText(dateText(m_cur.dataFornece));
    m_obs->setPlainText(m_cur.observacao);
}

void RequestLineEditor::readLine()
{
    if (m_tipo->currentIndex() >= 0)
        m_cur.tipo = kLetters.value(m_tipo->currentIndex());
    m_cur.codigo = m_codigo->text().trimmed();
    m_cur.fornecedor = m_fornecedor->text().trimmed();
    m_cur.pedido = m_pedido->text().trimmed();
    m_cur.qtdade = number(m_qtd);
    m_cur.vlpagar = number(m_valor).value_or(0);
    m_cur.dtEntrega = dateOf(m_entrega);
    m_cur.observacao = m_obs->toPlainText();
}

void RequestLineEditor::adiciona()
{
    grava();
    m_lines.append(SupplierRequests::novaLinha(m_header));
    load(int(m_lines.size()) - 1);
    m_tipo->setFocus();
}

bool RequestLineEditor::grava()
{
    if (m_index < 0 && m_codigo->text().trimmed().isEmpty() && m_qtd->text().trimmed().isEmpty())
        return false;
    if (stockwin::refusesTypedNumber({m_qtd, m_valor}, windowTitle()))
        return false; // nothing stored, the slip stays to be mended
    readLine();
    if (m_index < 0) {
        m_lines.append(m_cur);
        m_index = int(m_lines.size()) - 1;
    }
    const Outcome o = m_req.gravaLinha(m_cur); // a failure is ignored, as every line save here
    m_lines[m_index] = m_cur;
    return o.ok;
}

void RequestLineEditor::codigoDeixado()
{
    if (m_tipo->currentIndex() < 0)
        m_tipo->setCurrentIndex(0); // entering the code without a kind means EPI
    const QString t = kLetters.value(m_tipo->currentIndex());
    session().TipoItemAtual = t;
    const QString c = padItem(m_codigo->text());
    m_codigo->setText(c);
    session().CodigoItemAtual = c;
    const auto it = m_req.item(t, c);
    if (!it) {
        Prompt::current().message(Prompt::Kind::Warning, notFoundText(t), QStringLiteral("Requisição"));
        if (m_index >= 0 && m_lines[m_index].autoNumero == 0) {
            m_lines.removeAt(m_index);
            m_index = -1;
        }
        load(m_index);
        return;
    }
    m_nome->setText(it->nome);
    m_valor->setText(QString::number(it->ultimoValor, 'f', 2));
}

void RequestLineEditor::fornecedorDeixado()
{
    const QString c = padSupplier(m_fornecedor->text());
    if (const auto nome = m_req.nomeFornecedor(c)) {
        m_fornecedor->setText(c);
        m_nomeForn->setText(*nome);
    } else {
        Prompt::current().message(Prompt::Kind::Warning, QStringLiteral("Fornecedor não cadastrado"),
                                  QStringLiteral("Requisição"));
        m_fornecedor->clear();
        m_nomeForn->clear();
    }
}

void RequestLineEditor::exclui()
{
    if (m_index < 0)
        return;
    if (Prompt::current().question(QStringLiteral("Deseja realmente excluir este item da solicitação ") + m_cur.codigo
                                       + QStringLiteral("\n") + m_cur.nomeItem + QStringLiteral(" ?"),
                                   Prompt::Yes | Prompt::No, Prompt::No, QStringLiteral("Requisição"))
        != Prompt::Yes)
        return;
    if (m_cur.autoNumero)
        m_req.excluiLinha(m_cur.autoNumero);
    m_lines.removeAt(m_index);
    load(m_index);
}

void RequestLineEditor::done(int r)
{
    // Closing over a slip in a number keeps the editor open with what was typed.
    if (stockwin::refusesTypedNumber({m_qtd, m_valor}, windowTitle()))
        return;
    grava();
    m_req.limpaLinhas(m_header.numero);
    QDialog::done(r);
}

// ---------------------------------------------------------------- TForm79

RequestsWindow::RequestsWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_req(db)
{
    setObjectName(QStringLiteral("TForm79"));
    setWindowTitle(QStringLiteral("Solicitações para fornecedores"));
    auto *banner = new QLabel(QStringLiteral("SOLICITAÇÕES PARA FORNECEDORES/ESTOQUE CENTRAL"), this);
    QFont f = banner->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    banner->setFont(f);
    auto *form = new QGridLayout;
    m_numero = new QLineEdit(this);
    m_data = dateEdit(this);
    m_pedido = new QLineEdit(this);
    m_pedido->setMaxLength(20);
    m_fornecedor = new QLineEdit(this);
    m_fornecedor->setMaxLength(5);
    auto *fornBtn = new QPushButton(QStringLiteral("..."), this);
    grid::fitSmallButton(fornBtn);
    m_nomeForn = new QLabel(this);
    m_aplicacao = new QComboBox(this);
    m_aplicacao->setEditable(true);
    m_formaPagto = new QComboBox(this);
    m_formaPagto->setEditable(true);
    m_obs = new QPlainTextEdit(this);
    m_obs->setMaximumHeight(50);
    form->addWidget(new QLabel(QStringLiteral("Nº da solicitação"), this), 0, 0);
    form->addWidget(m_numero, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 2);
    form->addWidget(m_data, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Pedido (base)"), this), 0, 4);
    form->addWidget(m_pedido, 0, 5);
    form->addWidget(new QLabel(QStringLiteral("Fornecedor (base)"), this), 1, 0);
    form->addWidget(m_fornecedor, 1, 1);
    form->addWidget(fornBtn, 1, 2);
    form->addWidget(m_nomeForn, 1, 3, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Aplicação"), this), 2, 0);
    form->addWidget(m_aplicacao, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Forma de pagamento"), this), 2, 2);
    form->addWidget(m_formaPagto, 2, 3);
    form->addWidget(new QLabel(QStringLiteral("Observações"), this), 3, 0);
    form->addWidget(m_obs, 3, 1, 1, 5);

    m_headers = grid({QStringLiteral("Nº solicitação"), QStringLiteral("Data"), QStringLiteral("Pedido"),
                      QStringLiteral("Cód. Forn."), QStringLiteral("Fornecedor"), QStringLiteral("Aplicação")},
                     this);
    m_lines = grid({QStringLiteral("T"), QStringLiteral("Pedido"), QStringLiteral("Codigo"), QStringLiteral("Nome"),
                    QStringLiteral("Qtdade"), QStringLiteral("Vl Pagar"), QStringLiteral("Dt Prev Entr"),
                    QStringLiteral("Tempo"), QStringLiteral("Dt Fornec"), QStringLiteral("Qt Forn"),
                    QStringLiteral("Cód Forn"), QStringLiteral("Nome fornecedor")},
                   this);
    auto *buttons = new QHBoxLayout;
    auto *nova = new QPushButton(QStringLiteral("Nova solicitação"), this);
    auto *edita = new QPushButton(QStringLiteral("Edição de itens da solicitação"), this);
    auto *prior = new QPushButton(QStringLiteral("<"), this);
    auto *next = new QPushButton(QStringLiteral(">"), this);
    auto *exclui = new QPushButton(QStringLiteral("Exclui toda a solicitação"), this);
    m_relacao = new QPushButton(QStringLiteral("Relação solicitação"), this);
    auto *excel = new QPushButton(QStringLiteral("Exporta para Excel"), this);
    auto *receber = new QPushButton(QStringLiteral("Consulta a receber"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    for (QPushButton *b : {nova, edita, prior, next, exclui, m_relacao, excel, receber, fecha})
        buttons->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(banner);
    lay->addLayout(form);
    lay->addWidget(new QLabel(QStringLiteral("Solicitações registradas"), this));
    lay->addWidget(m_headers, 1);
    lay->addWidget(new QLabel(QStringLiteral("Registro de itens da solicitação"), this));
    lay->addWidget(m_lines, 2);
    lay->addLayout(buttons);

    // "ITENS COM STATUS DE A RECEBER" covers the whole window.
    m_aReceberPanel = new QFrame(this);
    m_aReceberPanel->setAutoFillBackground(true);
    m_aReceberPanel->hide();
    auto *pl = new QVBoxLayout(m_aReceberPanel);
    auto *title = new QLabel(QStringLiteral("ITENS COM STATUS DE A RECEBER"), m_aReceberPanel);
    title->setFont(f);
    m_aReceberCodigo = new QLineEdit(QStringLiteral("00000000"), m_aReceberPanel);
    m_aReceberCodigo->setMaxLength(8);
    m_aReceber = grid({QStringLiteral("Dt Entrega"), QStringLiteral("Tempo"), QStringLiteral("Nº Solicitação"),
                       QStringLiteral("Pedido"), QStringLiteral("T"), QStringLiteral("Código"),
                       QStringLiteral("Descrição"), QStringLiteral("Qtdade"), QStringLiteral("Qt Fornec"),
                       QStringLiteral("Dt Fornec"), QStringLiteral("Cód Forn"), QStringLiteral("Fornecedor")},
                      m_aReceberPanel);
    auto *pclose = new QPushButton(QStringLiteral("Fecha"), m_aReceberPanel);
    pl->addWidget(title);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Código"), m_aReceberPanel));
    codeRow->addWidget(m_aReceberCodigo);
    codeRow->addStretch();
    pl->addLayout(codeRow);
    pl->addWidget(m_aReceber, 1);
    pl->addWidget(pclose);
    m_panel = new SupplierPanel(db, this);

    connect(nova, &QPushButton::clicked, this, &RequestsWindow::novaSolicitacao);
    connect(edita, &QPushButton::clicked, this, &RequestsWindow::editaItens);
    connect(m_lines, &QTableWidget::cellDoubleClicked, this, &RequestsWindow::editaItens);
    connect(exclui, &QPushButton::clicked, this, &RequestsWindow::excluiTudo);
    connect(excel, &QPushButton::clicked, this, &RequestsWindow::exporta);
    connect(receber, &QPushButton::clicked, this, &RequestsWindow::consultaAReceber);
    connect(fecha, &QPushButton::clicked, this, &QWidget::close);
    connect(pclose, &QPushButton::clicked, this, [this] { m_aReceber->setRowCount(0); m_aReceberPanel->hide(); });
    connect(m_aReceberCodigo, &QLineEdit::editingFinished, this, [this] {
        m_aReceberCodigo->setText(padItem(m_aReceberCodigo->text()));
        carregaAReceber(m_aReceberCodigo->text());
    });
    connect(m_aReceber, &QTableWidget::cellClicked, this, [this](int r) {
        const auto h = m_req.cabecalho(m_aReceber->item(r, 2)->text().toInt());
        m_aReceber->setToolTip(h ? h->nomeFornece : QString());
    });
    connect(m_numero, &QLineEdit::editingFinished, this, &RequestsWindow::numeroDeixado);
    connect(m_fornecedor, &QLineEdit::editingFinished, this, &RequestsWindow::fornecedorDeixado);
    connect(m_pedido, &QLineEdit::editingFinished, this, &RequestsWindow::fornecedorDeixado);
    connect(fornBtn, &QPushButton::clicked, m_panel, &SupplierPanel::open);
    connect(m_panel, &SupplierPanel::chosen, this, [this](const QString &c) {
        m_fornecedor->setText(c);
        fornecedorDeixado();
    });
    connect(m_headers, &QTableWidget::cellClicked, this, [this](int r) {
        salva();
        if (r >= 0 && r < m_all.size())
            showHeader(m_all[r]);
    });
    m_headers->viewport()->installEventFilter(this);
    m_headers->installEventFilter(this);
    auto move = [this](int step) {
        const int r = m_lines->currentRow() + step;
        if (r >= 0 && r < m_lines->rowCount())
            m_lines->selectRow(r);
        acerto2();
        atualizaLista();
    };
    connect(prior, &QPushButton::clicked, this, [move] { move(-1); });
    connect(next, &QPushButton::clicked, this, [move] { move(1); });
    m_relacao->setEnabled(windowRegistry().contains(QStringLiteral("TForm81")));
    connect(m_relacao, &QPushButton::clicked, this, [] { openWindow(QStringLiteral("TForm81")); });
}

void RequestsWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_aReceberPanel->setGeometry(rect()); // the panel covers the whole window
}

// The fields lose their focus while QWidget's destructor runs, when this window's
// members are gone: their exit handlers must not run then.
RequestsWindow::~RequestsWindow()
{
    for (QWidget *w : findChildren<QWidget *>())
        w->disconnect(this);
}

void RequestsWindow::closeEvent(QCloseEvent *e)
{
    salva(); // a failure is ignored
    QWidget::closeEvent(e);
}

void RequestsWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    m_aReceberPanel->setGeometry(rect());
    if (m_shown)
        return;
    m_shown = true;
    m_req.acerto3();
    atualizaLista();
    reloadHeaders(-1); // the last request
}

bool RequestsWindow::eventFilter(QObject *o, QEvent *e)
{
    // The date fill runs on every key or mouse press and release in the headers grid.
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (!m_new && m_cur.numero > 0)
            acerto2();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(o, e);
}

void RequestsWindow::atualizaLista()
{
    const QString a = m_aplicacao->currentText(), fp = m_formaPagto->currentText();
    m_aplicacao->clear();
    m_aplicacao->addItems(m_req.aplicacoes());
    m_aplicacao->setCurrentText(a);
    m_formaPagto->clear();
    m_formaPagto->addItems(m_req.formasPagamento());
    m_formaPagto->setCurrentText(fp);
}

void RequestsWindow::reloadHeaders(int numero)
{
    m_all = m_req.cabecalhos();
    m_headers->setRowCount(int(m_all.size()));
    int at = int(m_all.size()) - 1;
    for (int r = 0; r < m_all.size(); ++r) {
        const RequestHeader &h = m_all[r];
        setRow(m_headers, r, headerCells(h));
        if (h.numero == numero)
            at = r;
    }
    fitted(m_headers);
    m_new = false;
    if (at >= 0) {
        m_headers->selectRow(at);
        showHeader(m_all[at]);
    } else {
        showHeader(RequestHeader{});
    }
}

QStringList RequestsWindow::headerCells(const RequestHeader &h)
{
    return {QString::number(h.numero), dateText(h.data), h.pedido, h.fornecedor, h.nomeFornece, h.aplicabilidade};
}

// The grid row of the header just saved shows what was stored.
void RequestsWindow::refreshHeaderRow()
{
    for (int r = 0; r < m_all.size(); ++r) {
        if (m_all[r].numero != m_cur.numero)
            continue;
        m_cur.nomeFornece = m_nomeForn->text();
        m_all[r] = m_cur;
        setRow(m_headers, r, headerCells(m_cur));
        fitted(m_headers);
        return;
    }
}

void RequestsWindow::showHeader(const RequestHeader &h)
{
    m_cur = h;
    m_numero->setText(h.numero > 0 ? QString::number(h.numero) : QString());
    setDate(m_data, h.data);
    m_pedido->setText(h.pedido);
    m_fornecedor->setText(h.fornecedor);
    m_nomeForn->setText(h.nomeFornece);
    m_aplicacao->setCurrentText(h.aplicabilidade);
    m_formaPagto->setCurrentText(h.formapagto);
    m_obs->setPlainText(h.observacao);
    reloadLines();
}

void RequestsWindow::readHeader()
{
    m_cur.numero = m_numero->text().trimmed().toInt();
    m_cur.data = dateOf(m_data);
    m_cur.pedido = m_pedido->text().trimmed();
    m_cur.fornecedor = m_fornecedor->text().trimmed();
    m_cur.aplicabilidade = m_aplicacao->currentText().trimmed();
    m_cur.formapagto = m_formaPagto->currentText().trimmed();
    m_cur.observacao = m_obs->toPlainText();
}

void RequestsWindow::reloadLines()
{
    const QList<RequestLine> ls = m_cur.numero > 0 ? m_req.linhas(m_cur.numero) : QList<RequestLine>{};
    m_lines->setRowCount(int(ls.size()));
    for (int r = 0; r < ls.size(); ++r) {
        const RequestLine &l = ls[r];
        setRow(m_lines, r, {l.tipo, l.pedido, l.codigo, l.nomeItem, l.qtdade ? num(*l.qtdade) : QString(),
                            fmt::number(l.vlpagar, 2), dateText(l.dtEntrega), QString::number(l.atraso),
                            dateText(l.dataFornece), num(l.qtdFornece), l.fornecedor, l.nomeFornecedor});
    }
    fitted(m_lines);
}

bool RequestsWindow::salva()
{
    readHeader();
    if (m_cur.numero <= 0)
        return false;
    const bool wasNew = m_new;
    const Outcome o = m_req.salvaCabecalho(m_cur, m_new);
    if (!o.ok)
        return false;
    m_new = false;
    if (wasNew)
        reloadHeaders(m_cur.numero);
    else
        refreshHeaderRow();
    return true;
}

void RequestsWindow::novaSolicitacao()
{
    salva();
    int numero = 0;
    const bool seq = m_req.sequential();
    if (seq) {
        const Outcome o = m_req.novoNumero();
        if (!o.ok) {
            Prompt::current().message(Prompt::Kind::Error, o.message, windowTitle());
            return;
        }
        numero = o.value;
    }
    atualizaLista();
    RequestHeader h;
    h.numero = numero;
    h.data = QDate::currentDate();
    showHeader(h);
    m_new = true;
    if (seq)
        m_data->setFocus();
    else
        m_numero->setFocus();
}

void RequestsWindow::numeroDeixado()
{
    const int typed = m_numero->text().trimmed().toInt();
    if (typed <= 0)
        return;
    readHeader();
    const Outcome o = m_req.salvaCabecalho(m_cur, m_new);
    if (o.ok) {
        const bool wasNew = m_new;
        m_new = false;
        if (wasNew)
            reloadHeaders(typed);
        else
            refreshHeaderRow();
        return;
    }
    // The new or changed header is abandoned; a number in use moves to its request.
    reloadHeaders(typed);
}

void RequestsWindow::fornecedorDeixado()
{
    if (m_fornecedor->text().trimmed().isEmpty())
        return;
    const QString c = padSupplier(m_fornecedor->text());
    if (const auto nome = m_req.nomeFornecedor(c)) {
        m_fornecedor->setText(c);
        m_nomeForn->setText(*nome);
    } else {
        Prompt::current().message(Prompt::Kind::Warning, QStringLiteral("Fornecedor não cadastrado"), windowTitle());
    }
}

void RequestsWindow::acerto2()
{
    if (m_cur.numero <= 0)
        return;
    m_req.acerto2(m_cur.numero, m_cur.data, m_cur.fornecedor);
    reloadLines();
}

void RequestsWindow::editaItens()
{
    salva();
    if (m_cur.numero <= 0 || m_new) {
        Prompt::current().message(Prompt::Kind::Information, QStringLiteral("Clique em nova solicitação"), windowTitle());
        return;
    }
    {
        RequestLineEditor editor(m_db, m_cur, this);
        editor.exec();
    }
    acerto2();
}

void RequestsWindow::excluiTudo()
{
    if (m_cur.numero <= 0 || m_new)
        return;
    if (Prompt::current().question(QStringLiteral("Deseja realmente excluir os itens da solicitação número ")
                                       + QString::number(m_cur.numero) + QStringLiteral(" ?"),
                                   Prompt::Yes | Prompt::No, Prompt::No, windowTitle())
        != Prompt::Yes)
        return;
    const Outcome o = m_req.excluiSolicitacao(m_cur.numero);
    if (!o.ok)
        Prompt::current().message(Prompt::Kind::Error, o.message, windowTitle());
    reloadHeaders(-1);
}

void RequestsWindow::exporta()
{
    // The lines the grid shows, each value with its type: the grid holds display texts.
    const QList<RequestLine> ls = m_cur.numero > 0 ? m_req.linhas(m_cur.numero) : QList<RequestLine>{};
    QStandardItemModel m(int(ls.size()), m_lines->columnCount());
    for (int c = 0; c < m_lines->columnCount(); ++c)
        m.setHeaderData(c, Qt::Horizontal, m_lines->horizontalHeaderItem(c)->text());
    const auto date = [](const QDate &d) { return shownDate(d).isEmpty() ? QVariant() : QVariant(d); };
    for (int r = 0; r < ls.size(); ++r) {
        const RequestLine &l = ls[r];
        const QVariantList values{l.tipo, l.pedido, l.codigo, l.nomeItem,
                                  l.qtdade ? QVariant(*l.qtdade) : QVariant(), l.vlpagar, date(l.dtEntrega),
                                  l.atraso, date(l.dataFornece), l.qtdFornece, l.fornecedor, l.nomeFornecedor};
        for (int c = 0; c < values.size() && c < m.columnCount(); ++c)
            m.setData(m.index(r, c), values.at(c), Qt::EditRole);
    }
    sheet::exportModel(m, QStringLiteral("Solicitação"), QStringLiteral("Solicitação %1").arg(m_cur.numero));
}

void RequestsWindow::consultaAReceber()
{
    m_aReceberCodigo->setText(QStringLiteral("00000000"));
    carregaAReceber(QStringLiteral("00000000"));
}

void RequestsWindow::carregaAReceber(const QString &codigo)
{
    const QList<RequestLine> ls = m_req.aReceber(codigo);
    m_aReceber->setRowCount(int(ls.size()));
    for (int r = 0; r < ls.size(); ++r) {
        const RequestLine &l = ls[r];
        setRow(m_aReceber, r, {dateText(l.dtEntrega), QString::number(l.atraso), QString::number(l.numero), l.pedido,
                               l.tipo, l.codigo, l.nomeItem, num(l.qtdade.value_or(0)), num(l.qtdFornece),
                               dateText(l.dataFornece), l.fornecedor, l.nomeFornecedor});
    }
    fitted(m_aReceber);
    m_aReceberPanel->setGeometry(rect());
    m_aReceberPanel->show();
    m_aReceberPanel->raise();
    if (ls.isEmpty())
        Prompt::current().message(Prompt::Kind::Information, QStringLiteral("Nenhum item com status de a receber"),
                                  windowTitle());
}

} // namespace tav::requests
