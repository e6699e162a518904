/*
 * Lets the user write stock transfers to warehouses, edit their lines and list those already made,
 * while queries and stock bookings go through WarehouseTransfers. TransfersWindow keeps the
 * current header in m_cur and calls salva before it duplicates, prints, exports or steps to
 * another record. It opens TransferLineEditor on that header and rereads the lines once the editor
 * has closed. In the editor, input passes through readLine and gravaLinha and comes back through
 * linhas, load and showLine. TransfersDoneWindow fills m_rows in filtro, and its print and export
 * use those same rows.
 */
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
using numbered::padLeft;
QPushButton *small(const QString &text, QWidget *parent) { return numbered::smallButton(text, parent); }
const QStringList &kKinds = stockwin::kindNames();
// Position i here is the letter stored for entry i of the editor's m_tipo combo, so both must keep
// the same order. value() gives an empty string for an index outside the list, such as the -1 of a
// combo with no choice.
const QStringList &kLetters = stockwin::kindLetters();
using stockwin::notFoundText;
numbered::DocumentLayout transfersLayout()
{
    return {QStringLiteral("TForm111"), QStringLiteral("Transferência de itens para almoxarifados"),
            QStringLiteral("TRANSFERÊNCIA DE  ITENS PARA ALMOXARIFADO"), QStringLiteral("Clique em nova transferência"),
            QStringLiteral("Deseja realmente excluir os itens da transferência número "), true};
}
void say(const QString &text, const QString &title, Prompt::Kind k = Prompt::Kind::Information)
{
    Prompt::current().message(k, text, title);
}
} // namespace

// ---------------------------------------------------------------- TForm112

TransferLineEditor::TransferLineEditor(QSqlDatabase db, const TransferHeader &header, QWidget *parent)
    : LineEditor(db, header, QStringLiteral("TForm112"), QStringLiteral("Transferência de itens"), parent)
{
    QFormLayout *form = startForm(QStringLiteral("Transferência"), QStringLiteral("%1   Data: %2   Destino: %3")
                                                                       .arg(header.numero)
                                                                       .arg(dateText(header.data), header.destinatario));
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
    // The combo offers stored location names alone. Index -1 below undoes Qt's automatic choice of
    // the first entry, so an origin is never preselected; gravaLinha refuses a line that moves
    // stock without one.
    m_local->addItems(m_svc.locais());
    m_local->setMaxVisibleItems(14);
    m_local->setCurrentIndex(-1);
    auto *locReg = small(QStringLiteral("..."), this);
    auto *verLoc = small(QStringLiteral("V"), this);
    auto *lr = new QHBoxLayout;
    lr->addWidget(m_local, 1);
    lr->addWidget(locReg);
    lr->addWidget(verLoc);
    form->addRow(QStringLiteral("Local da armazenagem (saída do item)"), lr);
    const numbered::PickRow supplier = numbered::pickRow(form, QStringLiteral("Fornecedor"), this);
    m_fornecedor = supplier.edit;
    // Read only, so a supplier code enters through the picker panel or the loaded line and not by
    // typing.
    m_fornecedor->setReadOnly(true);
    m_nomeForn = supplier.name;
    m_nf = new QLineEdit(this);
    m_nf->setMaxLength(10);
    form->addRow(QStringLiteral("Nota Fiscal Origem"), m_nf);
    m_qtd = new QLineEdit(this);
    form->addRow(QStringLiteral("Quantidade"), m_qtd);
    const auto b = finishForm(form, 50, false, QStringLiteral("Qtd"),
                              {QStringLiteral("Novo"), QStringLiteral("Grava"), QStringLiteral("Exclui"),
                               QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("Fecha")});
    // The callback changes just the two widgets; the supplier reaches the database with the next
    // grava. A code without a name leaves the label empty.
    m_panel = numbered::supplierPanel(db, supplier.pick, this, [this](const QString &c) {
        m_fornecedor->setText(c);
        m_nomeForn->setText(m_svc.nomeFornecedor(c).value_or(QString()));
    });

    connect(b[0], &QPushButton::clicked, this, &TransferLineEditor::novo);
    connect(b[1], &QPushButton::clicked, this, [this] { grava(); });
    connect(b[2], &QPushButton::clicked, this, &TransferLineEditor::exclui);
    // The step is counted after grava, which reloads the list and sets m_index to the saved line.
    // load keeps the result in range, so "<" on the first line stays there.
    connect(b[3], &QPushButton::clicked, this, [this] { grava(); load(m_index - 1); });
    connect(b[4], &QPushButton::clicked, this, [this] { grava(); load(m_index + 1); });
    connect(b[5], &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r) { grava(); load(r); });
    connect(m_codigo, &QLineEdit::editingFinished, this, &TransferLineEditor::codigoDeixado);
    // textChanged also fires when showLine sets the text, so the expected stock follows both
    // typing and loading.
    connect(m_qtd, &QLineEdit::textChanged, this, [this] { showItem(); });
    // activated comes from the user's choice alone, so showLine can set the combo without running
    // this check.
    connect(m_tipo, &QComboBox::activated, this, [this](int i) {
        session().TipoItemAtual = kLetters.value(i);
        if (!m_codigo->text().trimmed().isEmpty()) {
            session().CodigoItemAtual = m_codigo->text();
            // A code belongs to the catalogue of one kind. When the new kind has no such code, the
            // line is shown again as last loaded and the change of kind is dropped.
            if (!m_svc.item(kLetters.value(i), m_codigo->text())) {
                load(m_index); // pending changes cancelled
                return;
            }
        }
        showItem();
    });
    connect(m_pick, &QPushButton::clicked, this, [this] {
        const QString t = kLetters.value(qMax(0, m_tipo->currentIndex()));
        // chooseItem leaves its choice in the session, from where the code is copied.
        // codigoDeixado then runs whether or not something was chosen, so a picked code gets the
        // same padding and check as a typed one.
        if (pickers::chooseItem(m_db, t, m_codigo->text(), false, this))
            m_codigo->setText(session().CodigoItemAtual);
        codigoDeixado();
    });
    // The button is enabled only when the window is already registered at the time this editor is
    // built.
    locReg->setEnabled(windowRegistry().contains(QStringLiteral("TForm125")));
    connect(locReg, &QPushButton::clicked, this, [this] {
        const QString keep = m_local->currentText();
        openWindow(QStringLiteral("TForm125"));
        m_local->clear();
        m_local->addItems(m_svc.locais());
        m_local->setCurrentText(keep);
    });
    verLoc->setEnabled(windowRegistry().contains(QStringLiteral("TForm155")));
    connect(verLoc, &QPushButton::clicked, this, [this] {
        // openWindow receives just a window name, so the item's code and kind are put in the
        // session before the call. With no kind selected, qMax turns -1 into 0 and the first kind
        // is used.
        session().CodigoItemAtual = m_codigo->text();
        session().TipoItemAtual = kLetters.value(qMax(0, m_tipo->currentIndex()));
        openWindow(QStringLiteral("TForm155"));
    });

    m_lines = m_svc.linhas(header.numero);
    load(0);
    m_tipo->setFocus();
}

// Makes one line of m_lines the current one and refills the inputs from it, which also discards
// anything typed but not saved. The index is clamped: with 3 lines, 5 becomes 2 and -1 becomes 0.
// An empty list gives m_index -1 and a fresh line in m_cur that is not part of m_lines.
void TransferLineEditor::load(int index)
{
    numbered::fillLineGrid(m_grid, m_lines);
    if (m_lines.isEmpty()) {
        m_index = -1;
        m_cur = WarehouseTransfers::novaLinha(m_header);
    } else {
        m_index = qBound(0, index, int(m_lines.size()) - 1);
        m_cur = m_lines[m_index];
        m_grid->selectRow(m_index);
    }
    // The part of the catalogue total this line has already taken. It stays 0 for a line not yet
    // inserted (autoNumero 0) or one that books nothing; books() requires a quantity, so the
    // optional can be read here.
    m_stored = m_cur.autoNumero && m_cur.books() ? *m_cur.qtdade : 0;
    showLine();
}

// Copies m_cur into the widgets; readLine is the way back, so a new field has to be added to both.
void TransferLineEditor::showLine()
{
    m_tipo->setCurrentIndex(int(kLetters.indexOf(m_cur.tipo)));
    m_codigo->setText(m_cur.codigo);
    m_local->setCurrentText(m_cur.local);
    // setCurrentText leaves a list-only combo as it was when no entry matches, so a line without a
    // location has to be cleared here or it would show the one of the line before.
    if (m_cur.local.isEmpty())
        m_local->setCurrentIndex(-1);
    m_fornecedor->setText(m_cur.fornecedor);
    m_nomeForn->setText(m_cur.nomeFornece);
    m_nf->setText(m_cur.nfOrigem);
    m_qtd->setText(m_cur.qtdade ? num(*m_cur.qtdade) : QString());
    m_obs->setPlainText(m_cur.observacao);
    showItem();
}

// Looks the item up again at each call and shows its name, NCM and expected stock. An empty code
// or an unknown item blanks all three.
void TransferLineEditor::showItem()
{
    const QString t = kLetters.value(m_tipo->currentIndex());
    const auto it = m_codigo->text().trimmed().isEmpty() ? std::nullopt : m_svc.item(t, m_codigo->text().trimmed());
    m_nome->setText(it ? it->nome : QString());
    m_ncm->setText(it ? it->ncm : QString());
    // What will be left after the line: a stored line is already deducted.
    m_estoque->setText(it ? num(it->quantidade - (number(m_qtd).value_or(0) - m_stored)) : QString());
}

// Takes the inputs into m_cur but leaves autoNumero alone, since that number decides which stored
// line is meant. A combo without a choice gives an empty string, and an empty quantity stays unset
// instead of becoming 0.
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

// Saves the line on screen and shows it again as stored. Moving to another line, adding one and
// the Grava button all come through here. It returns false when there was nothing to save, when
// the quantity is not a valid number or when the service refused.
bool TransferLineEditor::grava()
{
    // With no lines yet, an untouched form is not saved, so just opening the editor and pressing a
    // button inserts no empty row. Once a line is in the list, even a blank one is sent to
    // gravaLinha.
    const bool blank = m_codigo->text().trimmed().isEmpty() && m_qtd->text().trimmed().isEmpty();
    if (m_index < 0 && blank)
        return false;
    if (stockwin::refusesTypedNumber({m_qtd}, windowTitle()))
        return false; // nothing stored, the slip stays to be mended
    readLine();
    const Outcome o = m_svc.gravaLinha(m_cur);
    if (!o.ok) {
        say(o.message, windowTitle(), Prompt::Kind::Warning);
        return false;
    }
    // The list is read again because the save changes the stock total and may add a row. The line
    // is found by autoNumero and not by its old position; without a match the first line is shown.
    m_lines = m_svc.linhas(m_header.numero);
    int at = 0;
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].autoNumero == m_cur.autoNumero)
            at = i;
    load(at);
    return true;
}

// Saves the current line first, because showLine then overwrites the inputs. The new line exists
// only in m_lines until grava inserts it, and m_index must point at it so that load can bring it
// back when a wrong code is cancelled.
void TransferLineEditor::novo()
{
    grava();
    m_lines.append(WarehouseTransfers::novaLinha(m_header));
    m_index = int(m_lines.size()) - 1;
    m_cur = m_lines.last();
    // Nothing has been deducted for this line yet; the value of the line before would falsify the
    // expected stock.
    m_stored = 0;
    session().TipoItemAtual = QStringLiteral("E");
    showLine();
    m_tipo->setFocus();
}

// Runs when the code field is left or Enter is pressed. It pads the code to 8 places, so that a
// short entry can match the catalogue, and writes the padded form back to the field and the
// session before the lookup.
void TransferLineEditor::codigoDeixado()
{
    const QString c = padLeft(m_codigo->text(), 8);
    m_codigo->setText(c);
    session().CodigoItemAtual = c;
    const QString t = kLetters.value(qMax(0, m_tipo->currentIndex()));
    if (!m_svc.item(t, c)) {
        say(notFoundText(t), windowTitle(), Prompt::Kind::Warning);
        // The unknown code must not stay in the field, so the line returns to its last loaded
        // state, other unsaved inputs included.
        load(m_index); // pending changes cancelled
        return;
    }
    showItem();
}

void TransferLineEditor::exclui()
{
    if (m_index < 0)
        return;
    if (!confirmsDelete(QStringLiteral("Deseja realmente excluir este item de transferência ")))
        return;
    // A line never inserted has no row and no booked stock, so the service is not called; the
    // reload below drops it, as linhas returns stored lines only.
    if (m_cur.autoNumero) {
        const Outcome o = m_svc.excluiLinha(m_cur.autoNumero);
        if (!o.ok) {
            say(o.message, windowTitle(), Prompt::Kind::Warning);
            return;
        }
    }
    m_lines = m_svc.linhas(m_header.numero);
    // The old index now belongs to the following line, which is shown next. After deleting the
    // last of 3 lines, index 2 is clamped to 1.
    load(m_index);
}

// QDialog's accept and reject both end in done, so the Fecha button and Esc pass this same check.
void TransferLineEditor::done(int r)
{
    // Closing over a slip in a number keeps the editor open with what was typed.
    if (!stockwin::refusesTypedNumber({m_qtd}, windowTitle()))
        closeLines(r);
}

// ---------------------------------------------------------------- TForm111

TransfersWindow::TransfersWindow(QSqlDatabase db, QWidget *parent) : DocumentWindow(db, transfersLayout(), parent)
{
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
    // The object names set above are passed on as the column names of regtransfere, so renaming
    // one of these widgets breaks the link to its column limit.
    for (QLineEdit *e : {m_destino, m_endereco, m_nf})
        fieldrules::limitToColumn(e, db, QStringLiteral("regtransfere"), e->objectName());
    makeNotes();
    // Ties each widget to the TransferHeader member it stands for. The supplier's name is listed
    // too, although the header holds it only for display.
    m_fields = {{m_destino, &TransferHeader::destinatario}, {m_endereco, &TransferHeader::endereco},
                {m_fornecedor, &TransferHeader::fornecedor},  {m_nomeForn, &TransferHeader::nomeFornece},
                {m_nf, &TransferHeader::nfOrigem},            {m_obs, &TransferHeader::observacao}};
    QGridLayout *g = headerForm(
        QStringLiteral("Nº da transferência"),
        {{QStringLiteral("Almoxarifado de destino"), 1, 0}, {m_destino, 1, 1, 1, 2}, {destBtn, 1, 3, 1, 1, Qt::AlignLeft},
         {QStringLiteral("Endereço"), 2, 0}, {m_endereco, 2, 1, 1, 3}, {QStringLiteral("Fornecedor (base)"), 3, 0},
         {m_fornecedor, 3, 1}, {fornBtn, 3, 2, 1, 1, Qt::AlignLeft}, {m_nomeForn, 3, 3},
         {QStringLiteral("Nota Fiscal Origem"), 4, 0}, {m_nf, 4, 1}, {QStringLiteral("Observações"), 5, 0},
         {m_obs, 5, 1, 1, 3}});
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
    lay->addWidget(m_banner);
    lay->addLayout(g);
    lay->addLayout(grids, 1);
    lay->addLayout(b1);
    lay->addLayout(b2);

    // "DUPLICAR A PARTIR DA TRANSFERÊNCIA"
    auto *dupFrame = new QFrame(this);
    dupFrame->setFrameShape(QFrame::Box);
    m_dupPanel = dupFrame;
    // The panel sits in no layout and floats over the other widgets, so it needs a filled
    // background to cover them, and its geometry is set each time it opens. It is hidden below
    // because a child widget otherwise appears together with its window.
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
    // Sets the header's base supplier. novaLinha copies it into later lines, while lines already
    // stored keep their own.
    m_panel = numbered::supplierPanel(db, fornBtn, this, [this](const QString &c) {
        m_fornecedor->setText(c);
        m_nomeForn->setText(m_svc.nomeFornecedor(c).value_or(QString()));
    });

    connect(nova, &QPushButton::clicked, this, &TransfersWindow::novaTransferencia);
    connect(edita, &QPushButton::clicked, this, &TransfersWindow::editaItens);
    connect(exclui, &QPushButton::clicked, this, &TransfersWindow::excluiTudo);
    connect(ficha, &QPushButton::clicked, this, &TransfersWindow::ficha);
    connect(excel, &QPushButton::clicked, this, &TransfersWindow::fichaExcel);
    m_realizadas->setEnabled(windowRegistry().contains(QStringLiteral("TForm129")));
    connect(m_realizadas, &QPushButton::clicked, this, [this] {
        // Saved first because the window about to open reads its rows from the database.
        salva();
        openWindow(QStringLiteral("TForm129"));
    });
    connect(dup, &QPushButton::clicked, this, [this] {
        m_dupInfo->setText(QStringLiteral("Nº %1   %2   %3").arg(m_cur.numero).arg(dateText(m_cur.data), m_cur.destinatario));
        // A quarter in from the left and top, half the width and a third of the height, but at
        // least 160 high. In a window of 900 by 600 it is 450 by 200; at a height of 300 it would
        // be 100 and becomes 160.
        m_dupPanel->setGeometry(width() / 4, height() / 4, width() / 2, qMax(160, height() / 3));
        m_dupPanel->show();
        m_dupPanel->raise();
        m_ref->setFocus();
    });
    connect(dDup, &QPushButton::clicked, this, &TransfersWindow::duplica);
    connect(dClose, &QPushButton::clicked, m_dupPanel, &QWidget::hide);
    connect(fecha, &QPushButton::clicked, this, &QWidget::close);
    // Steps to the neighbouring header, where row r of the grid is entry r of m_all. The current
    // header is saved before the row is read. At either end the step is ignored, though the save
    // has still been made.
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
    followHeaderGrid();
    connect(m_numero, &QLineEdit::editingFinished, this, &TransfersWindow::numeroDeixado);
    connect(destBtn, &QPushButton::clicked, this, &TransfersWindow::abreDestinos);
    connect(m_addLocais, &QCheckBox::toggled, this, &TransfersWindow::listaDestinos);
    // The list is queried again at each keystroke in the search field, not just on Enter.
    connect(m_busca, &QLineEdit::textChanged, this, &TransfersWindow::listaDestinos);
    // Both cells are copied, so a destination listed without an address, such as an added location
    // name, also empties the address field. The header itself is stored at the next salva.
    connect(m_destGrid, &QTableWidget::cellDoubleClicked, this, [this](int r) {
        m_destino->setText(m_destGrid->item(r, 0)->text());
        m_endereco->setText(m_destGrid->item(r, 1)->text());
        m_destPanel->hide();
    });
    connect(pClose, &QPushButton::clicked, m_destPanel, &QWidget::hide);
}

// The order must match the titles given to m_headers in the constructor.
QStringList TransfersWindow::headerCells(const TransferHeader &h) const
{
    return {QString::number(h.numero), dateText(h.data), h.destinatario};
}

// Refills m_curLines and the grid together, so row r is always line r. A header that is new or has
// no number gets an empty list without a query. A missing quantity shows as a blank cell, not as
// 0.
void TransfersWindow::reloadLines()
{
    m_curLines = m_cur.numero > 0 && !m_new ? m_svc.linhas(m_cur.numero) : QList<TransferLine>{};
    m_lines->setRowCount(int(m_curLines.size()));
    for (int r = 0; r < m_curLines.size(); ++r) {
        const TransferLine &l = m_curLines[r];
        setRow(m_lines, r, {l.tipo, l.codigo, l.nomeItem, l.qtdade ? num(*l.qtdade) : QString(), shownMoney(l.valor)});
    }
    grid::refit(m_lines);
}

void TransfersWindow::editLines()
{
    {
        // The inner block destroys the editor, and with it the editor's own copy of the lines,
        // before the grid is read again. The reload does not depend on how the dialog was closed.
        TransferLineEditor editor(m_db, m_cur, this);
        editor.exec();
    }
    reloadLines();
}

// Copies the lines of the typed transfer into the current one. The header is saved first, since
// the copied lines are attached to its number.
void TransfersWindow::duplica()
{
    salva();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome o = m_svc.duplica(m_cur.numero, m_ref->text());
    // Restored before any message, or the wait cursor would also cover the message box. The lines
    // are reloaded after a refusal too.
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
    // The lines come fresh from the database instead of from m_curLines, so the form prints what
    // is stored.
    reporting::previewRelatorio(m_db, session(), key, m_svc.ficha(m_cur, m_svc.linhas(m_cur.numero)), this);
}

void TransfersWindow::fichaExcel()
{
    salva();
    const QList<TransferLine> ls = m_svc.linhas(m_cur.numero);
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
    // The exporter pulls one row per call until false is returned. ls and i are captured by
    // reference, so the table may be used only while this method runs.
    t.next = [&ls, &i](QVector<QVariant> &row) {
        if (i >= ls.size())
            return false;
        const TransferLine &l = ls[i++];
        // The values must stay in the order of the headings. A missing quantity is exported as 0,
        // which also makes its total 0; 3 pieces at 12.50 give 37.50.
        row = {l.tipo, l.codigo, l.nomeItem, l.qtdade.value_or(0), sheet::moneyValue(l.valor),
               sheet::moneyValue(l.total()), l.local}; // money as numbers, never their texts
        return true;
    };
    sheet::exportaPlanilha(t);
}

// Sizes the panel to the window less 40 pixels on each side, so 800 by 600 gives 720 by 520. The
// list is queried at each opening, which brings in destinations saved since the last one.
void TransfersWindow::abreDestinos()
{
    m_destPanel->setGeometry(rect().adjusted(40, 40, -40, -40));
    m_destPanel->show();
    m_destPanel->raise();
    listaDestinos();
}

void TransfersWindow::listaDestinos()
{
    const QList<Destination> d = m_svc.destinos(m_busca->text(), m_addLocais->isChecked());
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
    // Has to follow the connects: the box starts unticked, so this change emits toggled, and that
    // runs the first query.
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
    // Set before the signals are blocked, so that the view still learns how many rows there are.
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
    // With the model's signals blocked the view was not told of the new texts, so without this
    // repaint it could go on showing the old ones.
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
    // Prints m_rows as last queried, so the report matches the grid without another query.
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
    // Dates are handed over as QDate values instead of the texts shown in the grid.
    t.dates = sheet::DateMode::Value;
    t.sheetName = QStringLiteral("Transferências");
    int i = 0;
    // A cheap shared copy of the list, which keeps the rows steady during the export even if
    // filtro replaces m_rows.
    const QList<DoneRow> rows = m_rows;
    t.next = [&rows, &i](QVector<QVariant> &row) {
        if (i >= rows.size())
            return false;
        const DoneRow &d = rows[i++];
        // The order follows the headings above, not the grid: the destination comes first and the
        // address is left out.
        row = {d.destinatario, d.data, d.numero, d.tipo, d.codigo, d.nomeItem, d.qtdade, d.valor, d.total()};
        return true;
    };
    sheet::exportaPlanilha(t);
}

} // namespace tav::transfers
