/*
 * Runs the two screens that write off consumable items held by employees: a main window with three
 * lists and two panels, and a dialog that takes one item code for many holders. Control passes
 * from the employee field or a picked row to a panel, which keeps its own copy of what it was
 * opened for, and from there to ConsumableWriteOff for the checks and the writing. Employee, kind
 * and quantity also travel through session(), so the order of its assignments matters. A row is
 * identified by its custody counter, kept in a hidden grid column or in the user data of a list
 * entry.
 */
#include "returns/consumables/ConsumableWindows.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "returns/core/HoldingsQuery.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Helpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::returns {
namespace {

// These positions index the SELECT built by ConsumableLists::lista. Its column sets differ between
// kinds but agree at 0, 5 and 6 (h.Matricula, h.Codigo, c.Nome), so reordering columns there means
// changing these too.
constexpr int kColMatricula = 0, kColCodigo = 5, kColItem = 6;
constexpr int kMultiplas = 100; // the multiple panel offers at most this many rows

// The parent owns the button. The object name is set apart from the caption, so a lookup by name
// survives a change of wording.
QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Created empty and filled when a panel opens; the frame and minimum width keep a blank value
// visible as a field.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(80);
    return l;
}

// Flips the entries one by one instead of bringing them to a common state: with 2 of 5 marked, a
// click leaves the other 3 marked. The list becomes fully marked or fully unmarked only if it was
// uniform before.
void invertMarks(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *it = list->item(i);
        it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Returns the custody counters that addEntry stored under Qt::UserRole, in list order. The
// displayed text plays no part, so its format can change freely.
QList<int> marked(QListWidget *list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->data(Qt::UserRole).toInt();
    return out;
}

// Passing the list to the item's constructor appends the item and gives the list ownership, so
// nothing here is deleted by hand.
void addEntry(QListWidget *list, const QString &text, int contador)
{
    auto *it = new QListWidgetItem(text, list);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    // Qt draws a check box only once a check state has been set; the flag above merely lets the
    // user change it.
    it->setCheckState(Qt::Unchecked);
    it->setData(Qt::UserRole, contador);
}

// A failed write-off was rolled back: say so with the database's reason.
void failed(const Outcome &o)
{
    // A refusal is a rule that said no, shown as a warning. One with an empty message stays
    // silent: it means the row had changed or gone before the write-off reached it.
    if (o.refused) {
        if (!o.message.isEmpty())
            warn(o.message);
        return;
    }
    // What remains is a database fault, whose text goes in as the detail under a fixed sentence.
    errorWithDetail(QStringLiteral("A baixa não foi gravada; nada foi alterado."), o.message);
}

// Describes the common part of the screen to HoldingsScreen: titles, object names and switches.
// The constructor below adds further names, such as CheckBox4 after the three boxes here, so a new
// name has to be distinct from both sets.
const HoldingsScreenSpec kSpec{
    .objectName = "TForm146",
    .title = QStringLiteral("Baixa item consumível que está em poder do empregado"),
    .heading = QStringLiteral("BAIXA ITEM CONSUMÍVEL EM PODER DO EMPREGADO"),
    .headingScale = 1.3,
    .matricula = "MaskEdit1",
    .pickEmployee = "SpeedButton1",
    .f2 = "sBitBtn1",
    .nome = "DBText1",
    .matriculaTip = {},
    .afterNameStretch = 1,
    .codigo = "MaskEdit3",
    .codigoTable = QStringLiteral("consumidos"),
    .pickItem = "SpeedButton2",
    .itemNome = "Label6",
    .boxes = {"CheckBox1", "CheckBox2", "CheckBox3"},
    .f8Caption = {},
    .f8 = nullptr,
    .foto = "DBImage1",
    .kindRights = false,
    .tabKeepsKind = false,
};

} // namespace

// ================================================================ TForm146

ConsumableWriteOffWindow::ConsumableWriteOffWindow(QSqlDatabase db, QWidget *parent)
    : HoldingsScreen(db, kSpec, parent), m_lists(db)
{
    // The callback creates the model for each tab and fills m_models, which has no initial value
    // in the class. It must therefore run before reset() at the end, whose filtraConsumiveis uses
    // all three.
    addLists([this](const ItemKind &, int t) { return m_models[t] = new deliveries::PagedQueryModel(m_db, 100, this); },
             kColItem);
    QVBoxLayout *main = m_main;

    // The single panel.
    m_one = new QGroupBox(QStringLiteral("INFORMAÇÕES PARA BAIXAR ITEM CONSUMÍVEL"), this);
    m_one->setObjectName(QStringLiteral("SMFramePanel1"));
    {
        auto *pl = new QVBoxLayout(m_one);
        m_oneEmpregado = valueLabel("lbUmaEmpregado", m_one);
        pl->addWidget(m_oneEmpregado);
        auto *r1 = new QHBoxLayout;
        auto pair = [&](QHBoxLayout *row, const QString &caption, QLabel *value) {
            row->addWidget(new QLabel(caption, m_one));
            row->addWidget(value);
        };
        m_oneItem = valueLabel("lbUmaItem", m_one);
        m_oneNomeItem = valueLabel("lbUmaNomeItem", m_one);
        m_oneQtd = valueLabel("lbUmaQtdade", m_one);
        pair(r1, QStringLiteral("Item"), m_oneItem);
        r1->addWidget(m_oneNomeItem, 1);
        pair(r1, QStringLiteral("Qtdade"), m_oneQtd);
        pl->addLayout(r1);
        auto *r2 = new QHBoxLayout;
        m_oneData = valueLabel("lbUmaData", m_one);
        m_oneHora = valueLabel("lbUmaHora", m_one);
        m_oneRecibo = valueLabel("lbUmaRecibo", m_one);
        m_oneTermo = valueLabel("lbUmaTermo", m_one);
        m_oneContrato = valueLabel("lbUmaContrato", m_one);
        pair(r2, QStringLiteral("Data envio"), m_oneData);
        pair(r2, QStringLiteral("Hora"), m_oneHora);
        pair(r2, QStringLiteral("Recibo"), m_oneRecibo);
        pair(r2, QStringLiteral("Nº termo"), m_oneTermo);
        pair(r2, QStringLiteral("Contrato"), m_oneContrato);
        pl->addLayout(r2);
        auto *r3 = new QHBoxLayout;
        r3->addWidget(new QLabel(QStringLiteral("Qt Devolver"), m_one));
        m_oneDevolver = numberField(m_one);
        m_oneDevolver->setObjectName(QStringLiteral("XNumEdit2"));
        r3->addWidget(m_oneDevolver);
        // The box is not cleared when the panel opens for another row, so its last state carries
        // over within the window.
        m_retorna = new QCheckBox(QStringLiteral("Retornar este item para o estoque"), m_one);
        m_retorna->setObjectName(QStringLiteral("CheckBox4"));
        r3->addWidget(m_retorna);
        r3->addStretch(1);
        auto *go = button(QStringLiteral("Baixar este item"), "sButton4", m_one);
        auto *close = button(QStringLiteral("Fecha"), "sButton8", m_one);
        r3->addWidget(go);
        r3->addWidget(close);
        pl->addLayout(r3);
        connect(go, &QPushButton::clicked, this, &ConsumableWriteOffWindow::baixaEsteItem);
        // Closing by hand goes through reset(), which returns to the list of all employees. A
        // finished write-off instead calls filtraConsumiveis and keeps the employee filter.
        connect(close, &QPushButton::clicked, this, [this] {
            m_one->hide();
            reset();
        });
    }
    m_one->hide();
    main->addWidget(m_one);

    // The multiple panel.
    m_many = new QGroupBox(QStringLiteral("INFORMAÇÕES PARA BAIXAR ITEM CONSUMÍVEL"), this);
    m_many->setObjectName(QStringLiteral("SMFramePanel2"));
    {
        auto *pl = new QVBoxLayout(m_many);
        m_manyEmpregado = valueLabel("lbVariasEmpregado", m_many);
        pl->addWidget(m_manyEmpregado);
        m_manyList = new QListWidget(m_many);
        m_manyList->setObjectName(QStringLiteral("CheckListBox1"));
        pl->addWidget(m_manyList, 1);
        auto *bar = new QHBoxLayout;
        auto *all = button(QStringLiteral("Marca/Desmarca todos"), "sButton9", m_many);
        auto *go = button(QStringLiteral("Baixar as selecionadas"), "sButton2", m_many);
        auto *close = button(QStringLiteral("Fecha"), "sButton3", m_many);
        bar->addWidget(all);
        bar->addStretch(1);
        bar->addWidget(go);
        bar->addWidget(close);
        pl->addLayout(bar);
        connect(all, &QPushButton::clicked, this, [this] { invertMarks(m_manyList); });
        connect(go, &QPushButton::clicked, this, &ConsumableWriteOffWindow::baixaSelecionadas);
        connect(close, &QPushButton::clicked, this, [this] {
            m_many->hide();
            reset();
        });
    }
    m_many->hide();
    main->addWidget(m_many);

    // The bottom bar.
    auto *bar = new QHBoxLayout;
    auto *one = button(QStringLiteral("Baixar a selecionada - F8"), "sButton1", this);
    auto *many = button(QStringLiteral("Baixar múltiplas do empregado"), "sButton7", this);
    auto *item = button(QStringLiteral("Baixar múltiplas de um item"), "sButton5", this);
    auto *close = button(QStringLiteral("Fecha"), "sButton6", this);
    bar->addWidget(one);
    bar->addWidget(many);
    bar->addWidget(item);
    bar->addStretch(1);
    bar->addWidget(close);
    main->addLayout(bar);
    resize(1000, 640);

    wire([this] { abrePainelUma(); }); // the caption names it
    connect(one, &QPushButton::clicked, this, &ConsumableWriteOffWindow::abrePainelUma);
    connect(many, &QPushButton::clicked, this, &ConsumableWriteOffWindow::abrePainelVarias);
    connect(item, &QPushButton::clicked, this, &ConsumableWriteOffWindow::baixaDeUmItem);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Comes last because it fills the lists and touches the employee field and the tabs, which
    // have to exist by then.
    reset();
}

deliveries::PagedQueryModel *ConsumableWriteOffWindow::model(const ItemKind &kind) const { return m_models[kindTab(kind)]; }
// Position of the hidden custody counter in that kind's model. It is valid once filtraConsumiveis
// has run; before that it is 0, the employee column.
int ConsumableWriteOffWindow::counterColumn(const ItemKind &kind) const { return m_shownColumns[kindTab(kind)]; }

// Refills the three lists from the text of the employee field, so callers set that field first. It
// runs for every tab, not just the visible one, because the captions are refreshed for the three
// together.
void ConsumableWriteOffWindow::filtraConsumiveis()
{
    session().MatriculaAtual = m_matricula->text();
    for (int t = 0; t < 3; ++t) {
        const ItemKind &k = tabKind(t);
        // The count is taken first because lista uses it to choose the join order. A failed count
        // is passed on as -1, which lista treats as unknown.
        const std::optional<qint64> n = m_lists.conta(k, session().MatriculaAtual);
        const ListStatement s = ConsumableLists::lista(k, session().MatriculaAtual, n.value_or(-1));
        // A list that cannot be opened stays empty.
        m_models[t]->setQuery(deliveries::BuiltQuery{s.sql, s.binds});
        m_shownColumns[t] = int(s.headers.size());
        for (int c = 0; c < s.headers.size(); ++c)
            m_models[t]->setHeaderData(c, Qt::Horizontal, s.headers[c]);
        // Hides whatever has no header, which is the counter. Visibility is set in both directions
        // because the grid is reused from one query to the next.
        for (int c = 0; c < m_models[t]->columnCount(); ++c)
            m_grids[t]->setColumnHidden(c, c >= s.headers.size());
        // Without a count, the tab falls back on the rows loaded so far, which can be fewer than
        // the list really has.
        m_counts[t] = n.value_or(m_models[t]->rowCount());
        // A reopened list stands on its first row.
        if (m_models[t]->rowCount() > 0) {
            // While the flag is up quietRows() answers true, marking this selection as the
            // program's own. Treated as a pick, it would go to selecionaLinha, which overwrites
            // the employee field with the employee of the first row.
            m_reloading = true;
            m_grids[t]->setCurrentIndex(m_models[t]->index(0, 0));
            m_reloading = false;
        }
    }
    setTabCaptions(true);
}

// Goes back to all employees and the first tab. The field has to hold kTodos before
// filtraConsumiveis, which reads its filter from there.
void ConsumableWriteOffWindow::reset()
{
    showEmployee(std::nullopt);
    {
        // The blocker keeps the tab change from emitting signals, so nothing reacts to it before
        // the lists are refilled below.
        const QSignalBlocker b(m_tabs);
        m_tabs->setCurrentIndex(0);
    }
    m_matricula->setText(kTodos);
    filtraConsumiveis();
}

// Normalises what was typed, looks the employee up and refilters. The lists are reloaded whether
// or not somebody was found.
void ConsumableWriteOffWindow::entradaEmpregado()
{
    const QString m = NormalizaMatricula(m_matricula->text(), false);
    m_matricula->setText(m);
    const auto e = m_look.empregado(m);
    showEmployee(e);
    if (e) {
        // The field takes the stored form of the registration, since later steps compare and bind
        // this text as it stands.
        m_matricula->setText(e->matricula);
    } else {
        // An unknown employee falls back to everybody, so the user sees the full lists and not
        // empty ones.
        session().MatriculaAtual = kTodos;
        m_matricula->setText(kTodos);
    }
    setTabCaptions(false);
    filtraConsumiveis();
}

// Finds the row with this counter by walking the model from the top and loading further pages as
// needed, then selects it. The cost grows with the row's depth, as the pages before it are fetched
// too.
bool ConsumableWriteOffWindow::selectCounter(const ItemKind &k, int contador)
{
    deliveries::PagedQueryModel *m = model(k);
    const int col = counterColumn(k);
    for (int i = 0;; ++i) {
        if (i >= m->rowCount()) {
            if (!m->canFetchMore())
                return false;
            m->fetchMore();
            // A fetch that brought nothing ends the search. Without this test a model that still
            // reports more rows would have value() read past its end.
            if (i >= m->rowCount())
                return false;
        }
        if (m->value(i, col).toInt() == contador) {
            grid(k)->selectRow(i);
            grid(k)->scrollTo(m->index(i, 0));
            return true;
        }
    }
}

// Looks for the typed code in the current kind's list for the employee in the field, and stands on
// the first matching delivery. With kTodos in the field, primeira finds no row and the label says
// so.
void ConsumableWriteOffWindow::filtroItem()
{
    const ItemKind &k = currentKind();
    session().TipoItemAtual = k.word;
    session().MatriculaAtual = m_matricula->text();
    // Cleared before the search, so a failed one cannot leave abrePainelUma working on the row
    // picked earlier.
    m_linhaSelecionada = false;
    // Codes are compared as zero-padded text of eight characters: "123" becomes "00000123", and an
    // empty field becomes "00000000". Longer text is left uncut.
    const QString codigo = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    m_codigo->setText(codigo);
    if (const auto item = m_look.item(k, codigo)) {
        m_itemNome->setText(item->nome);
        // The item can exist in the catalogue and still have no row here, so the flag depends on
        // finding the row in the grid, not on the item lookup.
        if (const auto c = m_lists.primeira(k, session().MatriculaAtual, codigo))
            m_linhaSelecionada = selectCounter(k, *c);
    }
    if (!m_linhaSelecionada)
        m_itemNome->setText(QStringLiteral("Item não encontrado "));
}

QString ConsumableWriteOffWindow::codigoAt(const ItemKind &kind, int row) const
{
    return model(kind)->value(row, kColCodigo).toString();
}

// Makes a row the current delivery: employee, code, item name and session values are taken from
// it. The employee field changes too, so the next filtraConsumiveis narrows the lists to this
// employee.
void ConsumableWriteOffWindow::selecionaLinha(const ItemKind &k, int row)
{
    deliveries::PagedQueryModel *m = model(k);
    // Rows outside the loaded range are ignored before anything is changed.
    if (row < 0 || row >= m->rowCount())
        return;
    // Kinds are compared by address, so callers must pass the shared ItemKind objects and not
    // copies. The row is selected again after the switch of kind, which may have moved the
    // selection.
    if (m_kinds->current() != &k) {
        escolheTipo(k);
        grid(k)->selectRow(row);
    }
    // Selecting only when the row differs avoids a needless second selection when the call came
    // from the grid itself.
    if (grid(k)->currentIndex().row() != row)
        grid(k)->selectRow(row);
    const QString matricula = m->value(row, kColMatricula).toString();
    session().MatriculaAtual = matricula;
    m_matricula->setText(matricula);
    showEmployee(m_look.empregado(matricula));
    m_codigo->setText(m->value(row, kColCodigo).toString());
    m_itemNome->setText(m->value(row, kColItem).toString());
    session().TipoItemAtual = k.word;
    m_linhaSelecionada = true;
}

// Opens the single panel for the selected delivery. The row is read again from the database by its
// counter, so the panel shows its present quantity even if the list was loaded earlier.
void ConsumableWriteOffWindow::abrePainelUma()
{
    const ItemKind &k = currentKind();
    if (!employeeChosen(k))
        return;
    const QModelIndex cur = grid(k)->currentIndex();
    // A current cell is not enough: filtraConsumiveis places one on the first row by itself. The
    // flag says that a row was picked or found by code.
    const auto row = m_linhaSelecionada && cur.isValid()
        ? m_lists.linha(k, model(k)->value(cur.row(), counterColumn(k)).toInt())
        : std::nullopt;
    if (!row) {
        warn(QStringLiteral("Entrega do item não encontrado!"));
        return;
    }
    // Row and kind are kept for baixaEsteItem, which works from them and not from the grid, where
    // the user may move on while the panel is open.
    m_oneRow = *row;
    m_oneKind = &k;
    const CustodyRow &r = row->row;
    handOver(r, k, false);
    m_oneEmpregado->setText(r.matricula + QStringLiteral(" - ") + row->nomeEmpregado);
    m_oneItem->setText(r.codigo);
    m_oneNomeItem->setText(row->nomeItem);
    m_oneQtd->setText(numberText(r.quantidade, 2));
    m_oneData->setText(shownDate(r.data));
    m_oneHora->setText(r.hora.toString(QStringLiteral("hh:mm")));
    m_oneRecibo->setText(r.recibo);
    m_oneTermo->setText(r.termo.toString());
    m_oneContrato->setText(r.contrato);
    // Offers the full quantity, selected, so that Enter or a new number is enough. It is shown
    // with three decimals here, against two in the label above.
    m_oneDevolver->setText(numberText(r.quantidade, 3));
    m_many->hide();
    m_one->show();
    m_oneDevolver->setFocus();
    m_oneDevolver->selectAll();
}

void ConsumableWriteOffWindow::closePanels()
{
    m_one->hide();
    m_many->hide();
}

// Builds the request from the panel's stored row, has it checked, asks for confirmation and
// writes. The check comes before the question, so the user is not asked to confirm something that
// would be refused.
void ConsumableWriteOffWindow::baixaEsteItem()
{
    if (!m_oneKind)
        return;
    const ItemKind &k = *m_oneKind;
    session().TipoItemAtual = k.word;
    SingleWriteOff rq;
    rq.kind = &k;
    rq.contador = m_oneRow.row.contador;
    rq.matricula = m_oneRow.row.matricula;
    rq.codigo = m_oneRow.row.codigo;
    rq.quantidade = numberOf(m_oneDevolver);
    // The upper limit comes from the session's current delivery and not from m_oneRow; code that
    // changes entrega while the panel is open therefore moves this limit.
    rq.held = session().entrega.QuantidadeAtual;
    rq.retornaEstoque = m_retorna->isChecked();
    rq.usuario = session().UsuarioAtual;
    ConsumableWriteOff w(m_db);
    const WriteOffCheck chk = w.confere(rq);
    if (chk.result == WriteOffCheck::Refused) {
        warn(chk.message);
        return;
    }
    session().MatriculaAtual = rq.matricula;
    // Skip and a declined question both bypass the writing and reach the end, where the panel
    // closes and the lists reload.
    if (chk.result == WriteOffCheck::Ok && ask(ConsumableWriteOff::confirmaUma(k, m_oneRow.nomeItem))) {
        const Outcome o = w.baixa(rq);
        if (!o.ok) {
            failed(o);
            // Refused by a check or a failed save: the panel stays for another try.
            if (!o.message.isEmpty())
                return;
        }
    }
    // Also reached when the row vanished meanwhile, a refusal without a message: the panel has
    // nothing left to act on and the reload drops the stale row.
    m_one->hide();
    filtraConsumiveis();
}

// Fills the multiple panel with the employee's consumables of the current kind. One employee is
// required, because baixaVarias locks one and rejects rows that belong to somebody else.
void ConsumableWriteOffWindow::abrePainelVarias()
{
    const QString m = m_matricula->text();
    if (m.trimmed().isEmpty() || m == kTodos) {
        warn(QStringLiteral("Selecione o Empregado!"));
        return;
    }
    const auto e = m_look.empregado(m);
    if (!e) {
        warn(QStringLiteral("Empregado não encontrado!"));
        return;
    }
    const ItemKind &k = currentKind();
    // Kind and employee are fixed at this moment; changing tab or employee field afterwards does
    // not alter what the marks refer to.
    m_manyKind = &k;
    m_manyMatricula = e->matricula;
    m_manyEmpregado->setText(e->matricula + QStringLiteral(" - ") + e->nome);
    m_manyList->clear();
    // With 130 rows only the first 100, in code and date order, are offered; the others appear on
    // a later opening once these are gone. A failed read looks like an empty list.
    for (const ConsumableRow &r : m_lists.linhasEmpregado(k, e->matricula, kMultiplas).value_or(QList<ConsumableRow>()))
        addEntry(m_manyList, ConsumableLists::textoMultipla(r), r.row.contador);
    m_one->hide();
    m_many->show();
}

// Writes off the marked rows whole, with no quantity asked. A declined question still closes the
// panel and resets the window, so the marks are lost.
void ConsumableWriteOffWindow::baixaSelecionadas()
{
    if (!m_manyKind)
        return;
    const ItemKind &k = *m_manyKind;
    // The employee is looked up again because the record may have changed since the panel opened,
    // and the question needs the current name.
    const auto e = m_look.empregado(m_manyMatricula);
    if (!e) {
        warn(QStringLiteral("Não encontrado este empregado"));
        return;
    }
    if (ask(ConsumableWriteOff::confirmaVarias(k, e->nome))) {
        const Outcome o = ConsumableWriteOff(m_db).baixaVarias(k, e->matricula, marked(m_manyList), session().UsuarioAtual);
        if (!o.ok) {
            failed(o);
            return; // nothing was written; the marks stay for another try
        }
    }
    m_many->hide();
    reset();
}

void ConsumableWriteOffWindow::baixaDeUmItem()
{
    {
        // The block destroys the dialog before the lists are reloaded. The reload happens however
        // the dialog was closed, since several write-offs may have been made inside it.
        ItemWriteOffDialog dlg(m_db, this);
        runDialog(dlg);
    }
    filtraConsumiveis();
}

// ================================================================ TForm151

ItemWriteOffDialog::ItemWriteOffDialog(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_look(db), m_lists(db)
{
    setObjectName(QStringLiteral("TForm151"));
    setWindowTitle(QStringLiteral("Baixa múltipla de um item consumível"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(heading(QStringLiteral("Selecionar empregados para devolução"), 1.3, this));
    auto *kindRow = new QHBoxLayout;
    auto *epi = new QCheckBox(QStringLiteral("EPI"), this);
    auto *tools = new QCheckBox(QStringLiteral("Ferramentas"), this);
    auto *misc = new QCheckBox(QStringLiteral("Itens diversos"), this);
    epi->setObjectName(QStringLiteral("CheckBox1"));
    tools->setObjectName(QStringLiteral("CheckBox2"));
    misc->setObjectName(QStringLiteral("CheckBox3"));
    kindRow->addWidget(epi);
    kindRow->addWidget(tools);
    kindRow->addWidget(misc);
    kindRow->addStretch(1);
    main->addLayout(kindRow);
    // The checked box clicked again leaves none checked.
    m_kinds = new KindBoxes(tools, epi, misc, false, this);
    // Set before the changed signal is connected, so escolheTipo does not run during construction.
    m_kinds->set(itemkind::epis());
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Código"), this));
    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("MaskEdit3"));
    fieldrules::limitToColumn(m_codigo, db, QStringLiteral("consumidos"), QStringLiteral("Codigo"));
    m_codigo->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    codeRow->addWidget(m_codigo);
    auto *pick = smallButton(QStringLiteral("..."), "SpeedButton2", this);
    codeRow->addWidget(pick);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("Label2"));
    codeRow->addWidget(m_nome, 1);
    main->addLayout(codeRow);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckListBox1"));
    main->addWidget(m_list, 1);
    auto *bar = new QHBoxLayout;
    auto *all = button(QStringLiteral("Marca/Desmarca todos"), "sButton2", this);
    auto *go = button(QStringLiteral("Baixar"), "sButton1", this);
    auto *close = button(QStringLiteral("Fecha"), "sButton6", this);
    bar->addWidget(all);
    bar->addStretch(1);
    bar->addWidget(go);
    bar->addWidget(close);
    main->addLayout(bar);
    resize(620, 480);

    connect(m_kinds, &KindBoxes::changed, this, &ItemWriteOffDialog::escolheTipo);
    connect(pick, &QPushButton::clicked, this, &ItemWriteOffDialog::escolheItem);
    connect(m_codigo, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes with Enter and again when focus leaves. The modified flag lets one
        // edit through once, and it is cleared first because a warning box raised by confereCodigo
        // takes the focus and can fire the signal again.
        if (m_codigo->isModified()) {
            m_codigo->setModified(false);
            confereCodigo();
        }
    });
    connect(all, &QPushButton::clicked, this, [this] { invertMarks(m_list); });
    connect(go, &QPushButton::clicked, this, &ItemWriteOffDialog::baixa);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// A null kind means no box is checked; the session then keeps the last word, which baixa can fall
// back on. The code is emptied because it belonged to the previous kind.
void ItemWriteOffDialog::escolheTipo(const ItemKind *kind)
{
    if (kind)
        session().TipoItemAtual = kind->word;
    m_codigo->clear();
}

// Opens the item picker and takes the choice back through session().CodigoItemAtual. With no box
// checked the picker works on EPIs.
void ItemWriteOffDialog::escolheItem()
{
    const ItemKind *k = m_kinds->current();
    const ItemKind &kind = k ? *k : itemkind::epis();
    // The picker runs with the kind's letter in the session, while the rest of these windows
    // expect its word, which is put back right after the call.
    session().TipoItemAtual = QString(kind.letter);
    // Seeded with the typed code, so a picker that leaves the session untouched brings that same
    // code back.
    session().CodigoItemAtual = m_codigo->text();
    // Only items marked consumable (SoConsumivel "S").
    pickers::chooseItem(m_db, QString(kind.letter), m_codigo->text(), true, this);
    session().TipoItemAtual = kind.word;
    if (m_look.item(kind, session().CodigoItemAtual)) {
        m_codigo->setText(session().CodigoItemAtual);
        confereCodigo();
    } else {
        warn(ConsumableWriteOff::codigoNaoEncontrado(kind));
    }
    confereCodigo();
}

// Pads the code to eight characters, shows the item's name and refills the list of holders. An
// item not marked consumable draws a warning but its holders are still listed.
void ItemWriteOffDialog::confereCodigo()
{
    const ItemKind *k = m_kinds->current();
    if (k)
        session().TipoItemAtual = k->word;
    const QString codigo = m_codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    m_codigo->setText(codigo);
    if (k) {
        if (const auto item = m_look.item(*k, codigo)) {
            m_nome->setText(item->nome);
            if (!item->consumivel)
                warn(QStringLiteral("Item não está marcado como consumível!"));
        }
    }
    listaDetentores();
}

// Lists who holds the code in the field, one entry for each custody row, so an employee with two
// deliveries of the item appears twice.
void ItemWriteOffDialog::listaDetentores()
{
    m_list->clear();
    // Remembered with the list because the counters in the entries are meaningful only in this
    // kind's custody table.
    m_listKind = m_kinds->current();
    if (!m_listKind)
        return;
    for (const ConsumableRow &r : m_lists.detentores(*m_listKind, m_codigo->text()).value_or(QList<ConsumableRow>()))
        addEntry(m_list, ConsumableLists::textoDetentor(r), r.row.contador);
}

// Writes off the marked rows whole, for the code now in the field. baixaItem skips a row whose
// code differs from it, so entries listed for another code are not touched.
void ItemWriteOffDialog::baixa()
{
    if (m_codigo->text().trimmed().isEmpty()) {
        warn(QStringLiteral("Código não informado!"));
        return;
    }
    const QString codigo = m_codigo->text();
    // The rows listed belong to the kind they were listed for.
    const ItemKind *k = m_listKind ? m_listKind : itemkind::fromWord(session().TipoItemAtual);
    if (!k)
        k = &itemkind::epis();
    if (ask(ConsumableWriteOff::confirmaItem(*k, codigo))) {
        const Outcome o = ConsumableWriteOff(m_db).baixaItem(*k, codigo, marked(m_list), session().UsuarioAtual);
        if (o.ok)
            info(o.message);
        else
            failed(o);
    }
    // The form is emptied after a success, a failure or a declined question alike. Dropping the
    // kind along with the entries keeps the two in step.
    m_codigo->clear();
    m_list->clear();
    m_listKind = nullptr;
}

} // namespace tav::returns
