/*
 * Lists one term, looked up by number, mode and item kind, and corrects it: deletes it or one of
 * its rows, changes date, time and reason, or repairs a single row by key. filtrar() is the one
 * place that reads the term, filling m_header and m_rows along with the two table models.
 * Corrections go through TermCorrections and are followed by a new listing; the lists are not
 * patched. Two kinds are in play: the one chosen by button, and the one carried by the header that
 * was found.
 */
#include "admin/authorized/windows/TermsPage.h"

#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/Formats.h"
#include "shell/helpers/FieldExit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace tav::authorized {
namespace {

// A button's id is its position in items, and mode() and chosenKind() translate these ids back, so
// the order of the captions matters. The list must not be empty, since button(0) would then be
// null.
QGroupBox *choiceBox(const QString &caption, const QString &name, const QStringList &items, QButtonGroup *group,
                      QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto *l = new QHBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), box);
        group->addButton(b, i);
        l->addWidget(b);
    }
    group->button(0)->setChecked(true);
    return box;
}

// A masked field counts as given once a digit was typed in it.
bool typedSomething(const QString &text)
{
    // An untouched date field still holds its separators, "//", and gives false. A half-typed
    // "12//" gives true and goes on to the date parser.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

TermsPage::TermsPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("EXCLUI TERMO DE RESPONSABILIDADE/DEVOLUÇÃO"), this));

    auto *top = new QHBoxLayout;
    auto *numberBox = new QVBoxLayout;
    numberBox->addWidget(new QLabel(QStringLiteral("Nº do termo"), this));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Edit9"));
    m_number->setMaximumWidth(110);
    numberBox->addWidget(m_number);
    top->addLayout(numberBox);
    m_mode = new QButtonGroup(this);
    top->addWidget(choiceBox(QString(), QStringLiteral("RadioGroup5"),
                              {QStringLiteral("Entrega"), QStringLiteral("Devolução")}, m_mode, this));
    m_kind = new QButtonGroup(this);
    top->addWidget(choiceBox(QStringLiteral("Tipo"), QStringLiteral("RadioGroup6"),
                              {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens Diversos")},
                              m_kind, this));
    top->addStretch();
    layout->addLayout(top);

    // The five columns have to follow the order in which filtrar() appends the header's items; the
    // same holds for the eleven columns of the row model below.
    m_headerModel = new QStandardItemModel(0, 5, this);
    m_headerModel->setHorizontalHeaderLabels({QStringLiteral("TipoI"), QStringLiteral("Número"), QStringLiteral("Data"),
                                              QStringLiteral("Matrícula"), QStringLiteral("Nome")});
    m_headerView = rowList(QStringLiteral("DBGrid3"), m_headerModel, true);
    m_headerView->setMaximumHeight(70);
    layout->addWidget(m_headerView);

    m_rowModel = new QStandardItemModel(0, 11, this);
    m_rowModel->setHorizontalHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("Código"),
                                           QStringLiteral("Patrimônio"), QStringLiteral("Nome"), QStringLiteral("Data"),
                                           QStringLiteral("Hora"), QStringLiteral("Qtdade"), QStringLiteral("Contrato"),
                                           QStringLiteral("Motivo"), QStringLiteral("Recibo"), QStringLiteral("Local")});
    m_rowsView = rowList(QStringLiteral("DBGrid4"), m_rowModel, true);
    // Key presses reach eventFilter() before the table handles them.
    m_rowsView->installEventFilter(this);
    layout->addWidget(m_rowsView, 1);

    const QStringList hints{
        QStringLiteral("Selecione o item e clique na tecla <F12> para excluir o item selecionado (NÃO RETORNA PARA O "
                       "ESTOQUE)"),
        QStringLiteral("Selecione o item e clique na tecla <DELETE> para excluir o item selecionado (RETORNA PARA O "
                       "ESTOQUE) "),
        QStringLiteral("Selecione o item e clique na tecla <INSERT> para inserir o item na tabela de envios caso não "
                       "existe e já tenha sido impresso o termo."),
        QStringLiteral("Selecione o item e clique na tecla <HOME> para a alteração da hora (segundos) possibilitando "
                       "diferenciar itens.")};
    for (const QString &h : hints)
        layout->addWidget(new QLabel(h, this));
    m_label5 = new QLabel(QStringLiteral("Selecione o item e clique na tecla <F11> para a conciliação de quantidade "
                                         "histórico/envio."),
                          this);
    m_label5->setObjectName(QStringLiteral("Label5"));
    layout->addWidget(m_label5);

    auto *bottom = new QHBoxLayout;
    auto *deletes = new QVBoxLayout;
    m_deleteWith = new QPushButton(QStringLiteral("Excluir o termo retornando o item para o estoque"), this);
    m_deleteWith->setObjectName(QStringLiteral("sButton15"));
    m_deleteWith->setToolTip(QStringLiteral("Clique aqui para excluir o termo e retornando o item para o estoque"));
    m_deleteWithout = new QPushButton(QStringLiteral("Excluir o termo NÃO retornando o item para o estoque"), this);
    m_deleteWithout->setObjectName(QStringLiteral("sButton24"));
    m_deleteWithout->setToolTip(QStringLiteral("Clique aqui para excluir o termo e não retornar o item para o estoque."));
    // Both buttons stay off until enableWhenFound() sees the header of a term.
    m_deleteWith->setEnabled(false);
    m_deleteWithout->setEnabled(false);
    deletes->addWidget(m_deleteWith);
    deletes->addWidget(m_deleteWithout);
    deletes->addStretch();
    bottom->addLayout(deletes);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *pl = new QHBoxLayout(panel);
    auto *dates = new QGroupBox(QStringLiteral("ALTERAÇÃO DE DATAS"), panel);
    auto *dl = new QGridLayout(dates);
    dl->addWidget(new QLabel(QStringLiteral("Nova dt entrega/devolução"), dates), 0, 0);
    m_date = new QLineEdit(dates);
    m_date->setObjectName(QStringLiteral("DateEdit1"));
    m_date->setInputMask(QStringLiteral("99/99/9999"));
    dl->addWidget(m_date, 1, 0);
    dl->addWidget(new QLabel(QStringLiteral("Nova hora entrega/devolução"), dates), 0, 1);
    m_time = new QLineEdit(dates);
    m_time->setObjectName(QStringLiteral("MaskEdit1"));
    m_time->setInputMask(QStringLiteral("99:99"));
    dl->addWidget(m_time, 1, 1);
    dl->addWidget(new QLabel(QStringLiteral("Motivo"), dates), 0, 2);
    m_reason = new QComboBox(dates);
    m_reason->setObjectName(QStringLiteral("RxLookupEdit3"));
    m_reason->setEditable(true);
    // The blank first entry means "leave the reason as it is": readChange() takes an empty text as
    // no change. As the box is editable, a reason outside the list can be typed too.
    m_reason->addItem(QString());
    // The list is read once, while the page is built; later changes to the reasons do not reach
    // the box.
    m_reason->addItems(TermCorrections::reasons(frame.db()));
    m_reason->setCurrentIndex(0);
    dl->addWidget(m_reason, 1, 2);
    auto *all = new QPushButton(QStringLiteral("Alterar de todos os itens"), dates);
    all->setObjectName(QStringLiteral("sButton10"));
    auto *one = new QPushButton(QStringLiteral("Alterar do item selecionado"), dates);
    one->setObjectName(QStringLiteral("sButton23"));
    dl->addWidget(all, 2, 0, 1, 2);
    dl->addWidget(one, 2, 2);
    pl->addWidget(dates);
    auto *rec = new QGroupBox(QStringLiteral("RECUPERA HISTÓRICO ENVIOS"), panel);
    auto *rl = new QVBoxLayout(rec);
    auto *recover = new QPushButton(QStringLiteral("Recuperar"), rec);
    recover->setObjectName(QStringLiteral("sButton22"));
    rl->addWidget(recover);
    pl->addWidget(rec);
    bottom->addWidget(panel);
    bottom->addStretch();
    bottom->addWidget(frame.closeButton(this), 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    // There is no search button: entering the field starts a new term, and leaving it runs the
    // lookup.
    helpers::onFieldEnter(m_number, [this] { numberEntered(); });
    helpers::onFieldExit(m_number, [this] { numberLeft(); });
    connect(m_mode, &QButtonGroup::idClicked, this, [this](int) { modeClicked(); });
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int) { kindClicked(); });
    connect(m_deleteWith, &QPushButton::clicked, this, [this] { deleteTerm(true); });
    connect(m_deleteWithout, &QPushButton::clicked, this, [this] { deleteTerm(false); });
    connect(all, &QPushButton::clicked, this, &TermsPage::changeAll);
    connect(one, &QPushButton::clicked, this, &TermsPage::changeSelected);
    connect(recover, &QPushButton::clicked, this, &TermsPage::recover);
}

// Id 1 is the second caption, "Devolução"; any other id counts as a delivery.
TermMode TermsPage::mode() const { return m_mode->checkedId() == 1 ? TermMode::Return : TermMode::Delivery; }

// The kind by button, used for the lookup and for changes, added seconds, reconciling and
// recovery. The deletions take headerKind() instead. The default case covers id 0, EPI.
const ItemKind &TermsPage::chosenKind() const
{
    switch (m_kind->checkedId()) {
    case 1: return itemkind::tools();
    case 2: return itemkind::miscellaneous();
    default: return itemkind::epis();
    }
}

// The kind by the letter in the header that was found, so a deletion follows the term on screen.
// It is null when no header was found, and the callers then skip the write.
const ItemKind *TermsPage::headerKind() const
{
    return m_header ? itemkind::fromLetter(QString(m_header->tipo)) : nullptr;
}

// Row r of the view is taken as m_rows[r], which works because filtrar() fills the model in the
// order of m_rows. Sorting the view would break this pairing. Null when no row is current.
const TermRow *TermsPage::selectedRow() const
{
    const int r = m_rowsView->currentIndex().row();
    return r >= 0 && r < m_rows.size() ? &m_rows.at(r) : nullptr;
}

void TermsPage::clearLists()
{
    // Data and models are emptied together, so selectedRow() cannot return a row that is no longer
    // shown. removeRows() keeps the column headings, which clear() on the model would drop.
    m_header.reset();
    m_rows.clear();
    m_headerModel->removeRows(0, m_headerModel->rowCount());
    m_rowModel->removeRows(0, m_rowModel->rowCount());
}

void TermsPage::filtrar()
{
    clearLists();
    // The lookup takes its number from listedNumber(), the writes take theirs from
    // operationNumber(), which can refuse the text. A caller that must not list refused text has
    // to check it first, as numberLeft() does.
    const TermListing l =
        TermCorrections(frame().db()).lookup(mode(), chosenKind(), TermCorrections::listedNumber(m_number->text()));
    m_header = l.header;
    if (m_header)
        m_headerModel->appendRow({new QStandardItem(QString(m_header->tipo)),
                                  new QStandardItem(QString::number(m_header->numero)),
                                  new QStandardItem(fmt::date(m_header->data)), new QStandardItem(m_header->matricula),
                                  new QStandardItem(m_header->nome)});
    // The rows are filled in whether or not a header came with them; it is the deletions that need
    // the header.
    m_rows = l.rows;
    for (const TermRow &r : m_rows) {
        auto *qty = new QStandardItem(fmt::number(r.quantidade, 2));
        qty->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The time is shown with its seconds because the <HOME> key adds one to tell equal items
        // apart: as HH:mm, 10:15:00 and 10:15:01 would look the same.
        m_rowModel->appendRow({new QStandardItem(r.matricula), new QStandardItem(r.codigo),
                               new QStandardItem(r.patrimonio), new QStandardItem(r.nome),
                               new QStandardItem(fmt::date(r.data)),
                               new QStandardItem(r.hora.isValid() ? r.hora.toString(QStringLiteral("HH:mm:ss")) : QString()),
                               qty, new QStandardItem(r.contrato), new QStandardItem(r.motivo),
                               new QStandardItem(r.recibo), new QStandardItem(r.local)});
    }
    m_rowsView->resizeColumnsToContents();
}

// This only switches buttons on, and does nothing without a header; switching off is left to the
// callers. With both false, the button that deletes without returning stock keeps its present
// state.
void TermsPage::enableWhenFound(bool both)
{
    if (!m_header)
        return;
    m_deleteWith->setEnabled(true);
    if (both)
        m_deleteWithout->setEnabled(true);
}

void TermsPage::numberEntered()
{
    // The old number goes together with its lists, so the rows of one term are not on screen while
    // the number of another is typed.
    m_number->clear();
    clearLists();
    m_deleteWith->setEnabled(false);
}

void TermsPage::numberLeft()
{
    // Letters or a number below 1 would list term 1 as if it had been typed.
    const QString typed = m_number->text().trimmed();
    // An empty field is no error: it passes on to filtrar() and is also left out of the "not
    // found" message below.
    if (!typed.isEmpty() && !TermCorrections::operationNumber(typed)) {
        clearLists();
        error(TermCorrections::invalidNumberText());
        return;
    }
    filtrar();
    enableWhenFound(true);
    // An empty list alone does not tell a mistyped number from an empty term.
    if (!typed.isEmpty() && !m_header && m_rows.isEmpty())
        info(notFoundText());
}

QString TermsPage::notFoundText() { return QStringLiteral("Termo não encontrado!"); }

void TermsPage::modeClicked()
{
    // The same number can name a delivery term or a return term, so the list is read again under
    // the new mode without retyping it.
    filtrar();
    // The hint about <F11> is hidden for returns, because rowKey() reconciles quantities only for
    // deliveries.
    m_label5->setVisible(mode() == TermMode::Delivery);
    enableWhenFound(true);
}

void TermsPage::kindClicked()
{
    filtrar();
    enableWhenFound(true);
}

void TermsPage::showFailure(const TermResult &r)
{
    // A result that is not ok but carries no text is passed over without a message.
    if (!r.ok && !r.error.isEmpty())
        error(r.error);
}

// Deletes the whole term after a question, with or without putting the items back into stock. The
// field and the lists are reset after either answer.
void TermsPage::deleteTerm(bool withStock)
{
    if (ask(QStringLiteral("Deseja realmente excluir o termo %1 ?").arg(m_number->text()))) {
        // The number is parsed again from the field, and text that gives none ends in a message
        // instead of a deletion.
        const std::optional<int> n = TermCorrections::operationNumber(m_number->text());
        if (!n) {
            error(TermCorrections::invalidNumberText());
        } else if (const ItemKind *kind = headerKind()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const TermResult r = TermCorrections(frame().db()).deleteTerm(mode(), *kind, *n, withStock);
            // The cursor is restored before showFailure(), so a message does not appear under the
            // wait cursor. Qt stacks override cursors, and each one set needs its own restore.
            QApplication::restoreOverrideCursor();
            showFailure(r);
        }
    }
    m_number->clear();
    clearLists();
    (withStock ? m_deleteWith : m_deleteWithout)->setEnabled(false);
    filtrar();
}

// Fills in only what was typed: with a date given and time and reason blank, only data is set. On
// the first invalid part it reports and returns false; *change may by then be partly filled and is
// not to be used.
bool TermsPage::readChange(TermChange *change)
{
    if (typedSomething(m_date->text())) {
        const QDate d = fmt::parseDate(m_date->text());
        if (!d.isValid()) {
            error(QStringLiteral("'%1' não é uma data válida").arg(m_date->text()));
            return false;
        }
        change->data = d;
    }
    if (typedSomething(m_time->text())) {
        bool invalid = false;
        const auto t = TermCorrections::typedTime(m_time->text(), &invalid);
        if (!t) {
            error(TermCorrections::invalidTimeText());
            return false;
        }
        change->hora = *t;
    }
    // Only the first character is tested and nothing is trimmed: " X" counts as no reason, while
    // "X " is taken with its trailing blank.
    const QString reason = m_reason->currentText();
    if (!reason.isEmpty() && !reason.at(0).isSpace())
        change->motivo = reason;
    return true;
}

void TermsPage::change(const QString &question,
                       const std::function<TermResult(TermCorrections &, int, const TermChange &)> &write)
{
    // A date or time that cannot be stored is refused before the question.
    TermChange c;
    if (!readChange(&c))
        return;
    // A refusal ends here without a new listing, and what was typed stays in the fields.
    if (!ask(question))
        return;
    // With nothing typed in date, time or reason there is nothing to write, but the term is still
    // listed again below.
    if (!c.isEmpty()) {
        const std::optional<int> n = TermCorrections::operationNumber(m_number->text());
        if (!n) {
            error(TermCorrections::invalidNumberText());
            return;
        }
        TermCorrections tc(frame().db());
        // write is called at most once, with the parsed number and the change; it is the only
        // point where changeAll() and changeSelected() differ apart from their question.
        showFailure(write(tc, *n, c));
    }
    filtrar();
    enableWhenFound(false);
}

void TermsPage::changeAll()
{
    // mode() and chosenKind() are read inside the function, so they are evaluated at the write and
    // not when the question is put together.
    change(QStringLiteral("Deseja realmente alterar informações do termo %1 ?").arg(m_number->text()),
           [this](TermCorrections &tc, int n, const TermChange &c) { return tc.changeAll(mode(), chosenKind(), n, c); });
}

void TermsPage::changeSelected()
{
    const TermRow *row = selectedRow();
    if (!row)
        return;
    // selectedRow() points into m_rows, which each new listing replaces. The copy keeps the item
    // named in the question and the item written the same.
    const TermRow selected = *row;
    change(mode() == TermMode::Delivery
               ? QStringLiteral("Deseja realmente alterar informações de entrega do item %1 ?").arg(selected.nome)
               : QStringLiteral("Deseja realmente alterar informações de devolução  do item  %1 ?").arg(selected.nome),
           [this, selected](TermCorrections &tc, int n, const TermChange &c) {
               return tc.changeRow(mode(), chosenKind(), n, selected, c);
           });
}

// Works from the number and the chosen kind alone: no header has to be listed, the mode plays no
// part and no question is asked.
void TermsPage::recover()
{
    const std::optional<int> n = TermCorrections::operationNumber(m_number->text());
    if (!n) {
        error(TermCorrections::invalidNumberText());
        return;
    }
    showFailure(TermCorrections(frame().db()).recover(chosenKind(), *n));
    filtrar();
    enableWhenFound(false);
}

// Carries out one of the row keys on the current row. A no to the first question leaves the list
// untouched; after a yes the term is listed again, whether or not something was written.
void TermsPage::rowKey(int key)
{
    const TermRow *current = selectedRow();
    if (!current)
        return;
    // Copied for the same reason as in changeSelected(): the questions and the write must not
    // depend on a pointer into m_rows.
    const TermRow row = *current;
    const bool delivery = mode() == TermMode::Delivery;
    TermCorrections tc(frame().db());
    switch (key) {
    case Qt::Key_Home: {
        // Two questions guard the added second. A no to the second one skips the write but still
        // lists the term again.
        if (!ask(QStringLiteral("Deseja realmente acrescentar segundos a hora deste item ?")))
            return;
        const QString question = delivery
            ? QStringLiteral("Deseja realmente incrementar segundos a data de entrega do item selecionado %1 ?").arg(row.nome)
            : QStringLiteral("Deseja realmente incrementar segundos a hora de devolução do item  %1 ?").arg(row.nome);
        if (ask(question)) {
            if (const std::optional<int> n = TermCorrections::operationNumber(m_number->text()))
                showFailure(tc.addSecond(mode(), chosenKind(), *n, row));
            else
                error(TermCorrections::invalidNumberText());
        }
        filtrar();
        enableWhenFound(false);
        return;
    }
    case Qt::Key_Insert: {
        // The return listing's rows are no delivery-history rows: nothing to insert.
        if (!delivery)
            return;
        if (!ask(QStringLiteral("Deseja realmente inserir o item selecionado ?")))
            return;
        // The kind comes from the letter of the row itself, neither from the buttons nor from the
        // header. A letter without a kind gives null and nothing is inserted.
        if (const ItemKind *kind = itemkind::fromLetter(QString(row.tipo)))
            showFailure(tc.insertCustody(*kind, row));
        filtrar();
        return;
    }
    case Qt::Key_F11: {
        if (!ask(QStringLiteral("Deseja realmente conciliar quantidade histórico/envio ?")))
            return;
        // For a return the && stops before the second question, so only the new listing follows.
        if (delivery
            && ask(QStringLiteral("Deseja realmente conciliar quantidade de entrega do item selecionado %1 ?").arg(row.nome))) {
            if (const std::optional<int> n = TermCorrections::operationNumber(m_number->text()))
                showFailure(tc.reconcileQuantity(chosenKind(), *n, row));
            else
                error(TermCorrections::invalidNumberText());
        }
        filtrar();
        enableWhenFound(false);
        return;
    }
    // Both keys share this path and differ only in the last argument of deleteRow(): true for
    // <DELETE>, which returns the item to stock, false for <F12>, which does not.
    case Qt::Key_Delete:
    case Qt::Key_F12: {
        if (!ask(QStringLiteral("Deseja realmente excluir o item selecionado ?")))
            return;
        const std::optional<int> n = TermCorrections::operationNumber(m_number->text());
        if (!n) {
            error(TermCorrections::invalidNumberText());
        } else if (const ItemKind *kind = headerKind()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const TermResult r = tc.deleteRow(mode(), *kind, *n, row, key == Qt::Key_Delete);
            QApplication::restoreOverrideCursor();
            showFailure(r);
        }
        filtrar();
        return;
    }
    default:
        return;
    }
}

bool TermsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps these keys from the table, where <HOME> would move the current cell.
    // They are taken even when no row is current and rowKey() does nothing. Every other event goes
    // on to the base class.
    if (watched == m_rowsView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Home || key == Qt::Key_Insert || key == Qt::Key_Delete || key == Qt::Key_F11
            || key == Qt::Key_F12) {
            rowKey(key);
            return true;
        }
    }
    return AuthorizedPage::eventFilter(watched, event);
}

} // namespace tav::authorized
