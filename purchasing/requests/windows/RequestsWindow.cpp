/*
 * Keeps requests to suppliers: a window for the numbered headers with their lines, and a dialog
 * that edits the lines of one request. The dialog holds the lines in m_lines, the shown one as a
 * working copy in m_cur and its position in m_index; load and showLine bring a line to the boxes,
 * readLine and grava take it back and store it. After the dialog closes, the window runs acerto2,
 * which also rereads the grid. Lines still to be received appear in a panel laid over the window.
 * The item kind and code last used are shared through session().
 */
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
// Position i here is entry i of the kind combo. An unknown letter gives indexOf -1, which leaves
// the combo without a selection, and value(-1) gives an empty string.
const QStringList &kLetters = stockwin::kindLetters();

numbered::DocumentLayout requestsLayout()
{
    // The first text is the name under which the window is registered, so the two must stay equal.
    return {QStringLiteral("TForm79"), QStringLiteral("Solicitações para fornecedores"),
            QStringLiteral("SOLICITAÇÕES PARA FORNECEDORES/ESTOQUE CENTRAL"), QStringLiteral("Clique em nova solicitação"),
            QStringLiteral("Deseja realmente excluir os itens da solicitação número "), false};
}
} // namespace

// ---------------------------------------------------------------- TForm80

RequestLineEditor::RequestLineEditor(QSqlDatabase db, const RequestHeader &header, QWidget *parent)
    : LineEditor(db, header, QStringLiteral("TForm80"), QStringLiteral("Requisição"), parent)
{
    QFormLayout *form = startForm(QStringLiteral("Nº da solicitação"),
                                  QString::number(header.numero) + QStringLiteral("   Data: ") + dateText(header.data));
    // No kind is preselected; codigoDeixado and the item picker each supply their own default when
    // none has been chosen.
    m_tipo->setCurrentIndex(-1);
    const numbered::PickRow supplier = numbered::pickRow(form, QStringLiteral("Fornecedor"), this);
    m_fornecedor = supplier.edit;
    m_fornecedor->setMaxLength(5);
    m_nomeForn = supplier.name;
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
    // The buttons come back in the order of these captions, and the connections below address them
    // by index, so a new caption in the middle shifts every later index.
    const auto b = finishForm(form, 60, true, QStringLiteral("Qtdade"),
                              {QStringLiteral("Adiciona"), QStringLiteral("Exclui"), QStringLiteral("<"),
                               QStringLiteral(">"), QStringLiteral("Fecha")});
    // setText does not emit editingFinished, so the check of the supplier and the fill of its name
    // are called by hand after a pick.
    m_panel = numbered::supplierPanel(db, supplier.pick, this, [this](const QString &c) {
        m_fornecedor->setText(c);
        fornecedorDeixado();
    });

    connect(b[0], &QPushButton::clicked, this, &RequestLineEditor::adiciona);
    connect(b[1], &QPushButton::clicked, this, &RequestLineEditor::exclui);
    // The shown line is stored before moving. At the first line m_index - 1 is -1, which load
    // turns back into 0, so the button stays on that line.
    connect(b[2], &QPushButton::clicked, this, [this] { grava(); load(m_index - 1); });
    connect(b[3], &QPushButton::clicked, this, [this] { grava(); load(m_index + 1); });
    connect(b[4], &QPushButton::clicked, this, &QDialog::accept);
    connect(m_codigo, &QLineEdit::editingFinished, this, &RequestLineEditor::codigoDeixado);
    connect(m_fornecedor, &QLineEdit::editingFinished, this, &RequestLineEditor::fornecedorDeixado);
    // activated comes only from a choice by the user, so setCurrentIndex in showLine does not run
    // this. A code typed earlier must also exist in the newly chosen kind's catalogue; with an
    // empty code box only the kind changes.
    connect(m_tipo, &QComboBox::activated, this, [this](int i) {
        m_cur.tipo = kLetters.value(i);
        session().TipoItemAtual = m_cur.tipo;
        if (!m_codigo->text().trimmed().isEmpty() && !m_svc.item(m_cur.tipo, padItem(m_codigo->text()))) {
            // The code is not of this kind: the pending changes go, an unsaved line too.
            if (m_cur.autoNumero == 0)
                m_lines.removeAt(m_index), m_index = -1;
            load(qMin(m_index, int(m_lines.size()) - 1));
        }
    });
    connect(m_pick, &QPushButton::clicked, this, [this] {
        const QString t = m_tipo->currentIndex() < 0 ? QStringLiteral("E") : kLetters.value(m_tipo->currentIndex());
        // The chosen code comes back through session().CodigoItemAtual, and is taken over only
        // when it exists in the catalogue of kind t. Then codigoDeixado pads it and fills in the
        // name and value.
        if (pickers::chooseItem(m_db, t, padItem(m_codigo->text()), false, this) && m_svc.item(t, session().CodigoItemAtual)) {
            m_tipo->setCurrentIndex(int(kLetters.indexOf(t)));
            m_codigo->setText(session().CodigoItemAtual);
        }
        codigoDeixado();
    });
    // cellClicked is sent for mouse clicks, not for the selectRow in load, so storing and
    // reloading here does not call itself again.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r) { grava(); load(r); });

    m_lines = m_svc.linhas(header.numero);
    // With no lines, -1 shows a fresh line that is not yet part of m_lines.
    load(m_lines.isEmpty() ? -1 : 0);
    m_tipo->setFocus();
}

// Shows the line at index, or the nearest one when it is out of range: with 3 lines, 3 becomes 2
// and -1 becomes 0. With an empty list m_index is -1 and m_cur is a new line outside m_lines,
// which grava appends when it is filled in. What was typed and not yet passed to grava is lost
// here, because the boxes are overwritten.
void RequestLineEditor::load(int index)
{
    numbered::fillLineGrid(m_grid, m_lines);
    if (index < 0 || index >= m_lines.size())
        index = m_lines.isEmpty() ? -1 : qBound(0, index, int(m_lines.size()) - 1);
    m_index = index;
    m_cur = index >= 0 ? m_lines[index] : SupplierRequests::novaLinha(m_header);
    if (index >= 0)
        m_grid->selectRow(index);
    showLine();
}

// Copies m_cur into the boxes. An unset quantity shows as blank, not as 0, so the two stay
// distinct. The delay, the supplied quantity and the receipt date are labels computed when the
// line was read, and readLine does not take them back.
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

// The reverse of showLine for the fields that can be edited. Without a selected kind the previous
// one is kept. A blank quantity leaves qtdade unset, whereas a blank unit value becomes 0.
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

// The new line is only in memory at first; it reaches the database with the next grava. The
// current line is stored first, since load replaces m_cur and the boxes.
void RequestLineEditor::adiciona()
{
    grava();
    m_lines.append(SupplierRequests::novaLinha(m_header));
    load(int(m_lines.size()) - 1);
    m_tipo->setFocus();
}

// Takes the boxes into m_cur, stores it and copies it back to m_lines. The return value is true
// only when the service reports the line stored.
bool RequestLineEditor::grava()
{
    // An untouched fresh line is not recorded; a code or a quantity alone is enough to go on. This
    // concerns only a line outside m_lines: one added with adiciona has an index and is sent even
    // when blank.
    if (m_index < 0 && m_codigo->text().trimmed().isEmpty() && m_qtd->text().trimmed().isEmpty())
        return false;
    if (stockwin::refusesTypedNumber({m_qtd, m_valor}, windowTitle()))
        return false; // nothing stored, the slip stays to be mended
    readLine();
    // A line typed into an empty list gets its place only now, after the numbers have passed the
    // check.
    if (m_index < 0) {
        m_lines.append(m_cur);
        m_index = int(m_lines.size()) - 1;
    }
    const Outcome o = m_svc.gravaLinha(m_cur); // a failure is ignored, as every line save here
    // gravaLinha takes the line by reference and can change it, for instance by giving it a kind,
    // so the list receives the copy as it is after the call.
    m_lines[m_index] = m_cur;
    return o.ok;
}

// Pads the code, looks it up in the catalogue of the chosen kind and fills in the name and unit
// value. Typing 15 gives "00000015". The kind and the padded code are left in session() before the
// lookup, so they stay there even when the item is not found.
void RequestLineEditor::codigoDeixado()
{
    if (m_tipo->currentIndex() < 0)
        m_tipo->setCurrentIndex(0); // entering the code without a kind means EPI
    const QString t = kLetters.value(m_tipo->currentIndex());
    session().TipoItemAtual = t;
    const QString c = padItem(m_codigo->text());
    m_codigo->setText(c);
    session().CodigoItemAtual = c;
    const auto it = m_svc.item(t, c);
    if (!it) {
        Prompt::current().message(Prompt::Kind::Warning, notFoundText(t), QStringLiteral("Requisição"));
        // A line never stored is dropped, and load(-1) then shows the first remaining line, or a
        // fresh one if none is left. A stored line keeps its place, and load puts its last values
        // back in the boxes.
        if (m_index >= 0 && m_lines[m_index].autoNumero == 0) {
            m_lines.removeAt(m_index);
            m_index = -1;
        }
        load(m_index);
        return;
    }
    m_nome->setText(it->nome);
    // The last purchase value replaces whatever the value box held, so another price has to be
    // typed after the code, not before it.
    m_valor->setText(QString::number(it->ultimoValor, 'f', 2));
}

// Unlike its namesake in the window, this one does not skip a blank box: it is padded to "00000"
// and looked up like any other code. An unknown code is cleared together with the name, so the
// line is not left with a supplier that was not found.
void RequestLineEditor::fornecedorDeixado()
{
    const QString c = padSupplier(m_fornecedor->text());
    if (const auto nome = m_svc.nomeFornecedor(c)) {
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
    if (!confirmsDelete(QStringLiteral("Deseja realmente excluir este item da solicitação ")))
        return;
    // A line with autoNumero 0 has no row in the database, so only the list entry has to go.
    if (m_cur.autoNumero)
        m_svc.excluiLinha(m_cur.autoNumero);
    m_lines.removeAt(m_index);
    // The same index now points to the following line. When the last of 3 lines goes, load(2) is
    // brought back to 1; when the only one goes, a fresh line is shown.
    load(m_index);
}

// QDialog sends accept and reject, and with them Escape and the title bar's close button, through
// done, so a single check covers every way of closing.
void RequestLineEditor::done(int r)
{
    // Closing over a slip in a number keeps the editor open with what was typed.
    if (!stockwin::refusesTypedNumber({m_qtd, m_valor}, windowTitle()))
        closeLines(r);
}

// ---------------------------------------------------------------- TForm79

RequestsWindow::RequestsWindow(QSqlDatabase db, QWidget *parent) : DocumentWindow(db, requestsLayout(), parent)
{
    m_pedido = new QLineEdit(this);
    m_pedido->setMaxLength(20);
    m_fornecedor = new QLineEdit(this);
    m_fornecedor->setMaxLength(5);
    QPushButton *fornBtn = numbered::smallButton(QStringLiteral("..."), this);
    m_nomeForn = new QLabel(this);
    m_aplicacao = new QComboBox(this);
    m_aplicacao->setEditable(true);
    m_formaPagto = new QComboBox(this);
    m_formaPagto->setEditable(true);
    makeNotes();
    // Pairs each widget with the header member it shows. The pointers are taken as they are now,
    // so the widgets must exist before this line. The supplier name is a label, matching a member
    // that is only read.
    m_fields = {{m_pedido, &RequestHeader::pedido},         {m_fornecedor, &RequestHeader::fornecedor},
                {m_nomeForn, &RequestHeader::nomeFornece},    {m_aplicacao, &RequestHeader::aplicabilidade},
                {m_formaPagto, &RequestHeader::formapagto}, {m_obs, &RequestHeader::observacao}};
    QGridLayout *form = headerForm(
        QStringLiteral("Nº da solicitação"),
        {{QStringLiteral("Pedido (base)"), 0, 4}, {m_pedido, 0, 5}, {QStringLiteral("Fornecedor (base)"), 1, 0},
         {m_fornecedor, 1, 1}, {fornBtn, 1, 2}, {m_nomeForn, 1, 3, 1, 3}, {QStringLiteral("Aplicação"), 2, 0},
         {m_aplicacao, 2, 1}, {QStringLiteral("Forma de pagamento"), 2, 2}, {m_formaPagto, 2, 3},
         {QStringLiteral("Observações"), 3, 0}, {m_obs, 3, 1, 1, 5}});

    m_headers = grid({QStringLiteral("Nº solicitação"), QStringLiteral("Data"), QStringLiteral("Pedido"),
                      QStringLiteral("Cód. Forn."), QStringLiteral("Fornecedor"), QStringLiteral("Aplicação")},
                     this);
    // reloadLines and exporta fill these columns by position, so a column added or moved here must
    // be changed in both.
    m_lines = grid({QStringLiteral("T"), QStringLiteral("Pedido"), QStringLiteral("Codigo"), QStringLiteral("Nome"),
                    QStringLiteral("Qtdade"), QStringLiteral("Vl Pagar"), QStringLiteral("Dt Prev Entr"),
                    QStringLiteral("Tempo"), QStringLiteral("Dt Fornec"), QStringLiteral("Qt Forn"),
                    QStringLiteral("Cód Forn"), QStringLiteral("Nome fornecedor")},
                   this);
    auto *buttons = new QHBoxLayout;
    const auto b = numbered::buttons(
        buttons,
        {QStringLiteral("Nova solicitação"), QStringLiteral("Edição de itens da solicitação"), QStringLiteral("<"),
         QStringLiteral(">"), QStringLiteral("Exclui toda a solicitação"), QStringLiteral("Relação solicitação"),
         QStringLiteral("Exporta para Excel"), QStringLiteral("Consulta a receber"), QStringLiteral("Fecha")},
        this);
    m_relacao = b[5];
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_banner);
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
    title->setFont(m_bannerFont);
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
    m_panel = numbered::supplierPanel(db, fornBtn, this, [this](const QString &c) {
        m_fornecedor->setText(c);
        fornecedorDeixado();
    });

    connect(b[0], &QPushButton::clicked, this, &RequestsWindow::novaSolicitacao);
    connect(b[1], &QPushButton::clicked, this, &RequestsWindow::editaItens);
    connect(m_lines, &QTableWidget::cellDoubleClicked, this, &RequestsWindow::editaItens);
    connect(b[4], &QPushButton::clicked, this, &RequestsWindow::excluiTudo);
    connect(b[6], &QPushButton::clicked, this, &RequestsWindow::exporta);
    connect(b[7], &QPushButton::clicked, this, &RequestsWindow::consultaAReceber);
    connect(b[8], &QPushButton::clicked, this, &QWidget::close);
    connect(pclose, &QPushButton::clicked, this, [this] { m_aReceber->setRowCount(0); m_aReceberPanel->hide(); });
    connect(m_aReceberCodigo, &QLineEdit::editingFinished, this, [this] {
        m_aReceberCodigo->setText(padItem(m_aReceberCodigo->text()));
        carregaAReceber(m_aReceberCodigo->text());
    });
    connect(m_aReceber, &QTableWidget::cellClicked, this, [this](int r) {
        // Column 2 holds the request number, as filled by carregaAReceber. The tooltip gives the
        // supplier of the request's header, which can differ from the line's own supplier in the
        // last column; if the header is not found it is emptied.
        const auto h = m_svc.cabecalho(m_aReceber->item(r, 2)->text().toInt());
        m_aReceber->setToolTip(h ? h->nomeFornece : QString());
    });
    connect(m_numero, &QLineEdit::editingFinished, this, &RequestsWindow::numeroDeixado);
    connect(m_fornecedor, &QLineEdit::editingFinished, this, &RequestsWindow::fornecedorDeixado);
    // Leaving the order number also checks the supplier; with a blank supplier box the handler
    // returns at once.
    connect(m_pedido, &QLineEdit::editingFinished, this, &RequestsWindow::fornecedorDeixado);
    followHeaderGrid();
    // In an item view mouse events arrive at the viewport and key events at the view itself, so
    // both need the filter.
    m_headers->viewport()->installEventFilter(this);
    m_headers->installEventFilter(this);
    // Moves the selection in the lines grid, not the request. With no current row (-1), a step of
    // 1 selects row 0 and a step of -1 selects nothing. The date fill and the refresh of the lists
    // run even when the selection cannot move.
    auto move = [this](int step) {
        const int r = m_lines->currentRow() + step;
        if (r >= 0 && r < m_lines->rowCount())
            m_lines->selectRow(r);
        acerto2();
        atualizaLista();
    };
    connect(b[2], &QPushButton::clicked, this, [move] { move(-1); });
    connect(b[3], &QPushButton::clicked, this, [move] { move(1); });
    m_relacao->setEnabled(windowRegistry().contains(QStringLiteral("TForm81")));
    connect(m_relacao, &QPushButton::clicked, this, [] { openWindow(QStringLiteral("TForm81")); });
}

void RequestsWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_aReceberPanel->setGeometry(rect()); // the panel covers the whole window
}

void RequestsWindow::showEvent(QShowEvent *e)
{
    m_aReceberPanel->setGeometry(rect());
    DocumentWindow::showEvent(e);
}

void RequestsWindow::firstShow()
{
    // acerto3 treats the lines of all requests in one statement, while acerto2 handles only the
    // request on screen.
    m_svc.acerto3();
    atualizaLista();
}

bool RequestsWindow::eventFilter(QObject *o, QEvent *e)
{
    // The date fill runs on every key or mouse press and release in the headers grid.
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // A header still being entered, or none at all, has no stored lines to fill. On a press
        // the filter runs before the grid handles the event, so m_cur is still the request that
        // was current until then.
        if (!m_new && m_cur.numero > 0)
            acerto2();
        break;
    default:
        break;
    }
    // The base filter returns false, so the grid still receives the key or click.
    return QWidget::eventFilter(o, e);
}

void RequestsWindow::atualizaLista()
{
    // clear empties the edit text of an editable combo, and adding entries to an empty one selects
    // the first. The typed texts are therefore saved here and put back afterwards, even when they
    // are not in the list.
    const QString a = m_aplicacao->currentText(), fp = m_formaPagto->currentText();
    m_aplicacao->clear();
    m_aplicacao->addItems(m_svc.aplicacoes());
    m_aplicacao->setCurrentText(a);
    m_formaPagto->clear();
    m_formaPagto->addItems(m_svc.formasPagamento());
    m_formaPagto->setCurrentText(fp);
}

// The order must follow the column titles given to m_headers in the constructor.
QStringList RequestsWindow::headerCells(const RequestHeader &h) const
{
    return {QString::number(h.numero), dateText(h.data), h.pedido, h.fornecedor, h.nomeFornece, h.aplicabilidade};
}

// Rereads the lines from the database, so the computed figures are fresh. Without a current
// request the grid is emptied.
void RequestsWindow::reloadLines()
{
    const QList<RequestLine> ls = m_cur.numero > 0 ? m_svc.linhas(m_cur.numero) : QList<RequestLine>{};
    m_lines->setRowCount(int(ls.size()));
    for (int r = 0; r < ls.size(); ++r) {
        const RequestLine &l = ls[r];
        setRow(m_lines, r, {l.tipo, l.pedido, l.codigo, l.nomeItem, l.qtdade ? num(*l.qtdade) : QString(),
                            fmt::number(l.vlpagar, 2), dateText(l.dtEntrega), QString::number(l.atraso),
                            dateText(l.dataFornece), num(l.qtdFornece), l.fornecedor, l.nomeFornecedor});
    }
    fitted(m_lines);
}

// Pads and checks the header's supplier. A blank box is accepted without a lookup, and an unknown
// code stays in the box after the warning, so it can be corrected.
void RequestsWindow::fornecedorDeixado()
{
    if (m_fornecedor->text().trimmed().isEmpty())
        return;
    const QString c = padSupplier(m_fornecedor->text());
    if (const auto nome = m_svc.nomeFornecedor(c)) {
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
    // The header's date and supplier are passed along: lines of that supplier without an expected
    // date take this date. The grid is reread afterwards, since the stored lines may have changed.
    m_svc.acerto2(m_cur.numero, m_cur.data, m_cur.fornecedor);
    reloadLines();
}

void RequestsWindow::editLines()
{
    {
        // The inner block destroys the editor before the lines are reread. The result of exec is
        // not needed, because lines are stored while editing and may have changed however the
        // dialog was closed.
        RequestLineEditor editor(m_db, m_cur, this);
        editor.exec();
    }
    acerto2();
}

void RequestsWindow::exporta()
{
    // The lines the grid shows, each value with its type: the grid holds display texts.
    const QList<RequestLine> ls = m_cur.numero > 0 ? m_svc.linhas(m_cur.numero) : QList<RequestLine>{};
    QStandardItemModel m(int(ls.size()), m_lines->columnCount());
    for (int c = 0; c < m_lines->columnCount(); ++c)
        m.setHeaderData(c, Qt::Horizontal, m_lines->horizontalHeaderItem(c)->text());
    // A date that would show as blank is exported as an empty cell, as is an unset quantity.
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

// Fills the panel and brings it to the front, with the code "00000000" or an empty one standing
// for all items. An unset quantity shows as 0 here, where the lines grid leaves it blank.
void RequestsWindow::carregaAReceber(const QString &codigo)
{
    const QList<RequestLine> ls = m_svc.aReceber(codigo);
    m_aReceber->setRowCount(int(ls.size()));
    for (int r = 0; r < ls.size(); ++r) {
        const RequestLine &l = ls[r];
        setRow(m_aReceber, r, {dateText(l.dtEntrega), QString::number(l.atraso), QString::number(l.numero), l.pedido,
                               l.tipo, l.codigo, l.nomeItem, num(l.qtdade.value_or(0)), num(l.qtdFornece),
                               dateText(l.dataFornece), l.fornecedor, l.nomeFornecedor});
    }
    fitted(m_aReceber);
    // The size is set again before showing, and raise is needed because the panel shares the
    // window with sibling widgets. The message for an empty result comes last, over the open
    // panel.
    m_aReceberPanel->setGeometry(rect());
    m_aReceberPanel->show();
    m_aReceberPanel->raise();
    if (ls.isEmpty())
        Prompt::current().message(Prompt::Kind::Information, QStringLiteral("Nenhum item com status de a receber"),
                                  windowTitle());
}

} // namespace tav::requests
