/*
 * Shows owed items in two windows and builds the printed list for one of them. The modal list
 * serves one employee: a number is looked up, the employee's rows are read into m_rows, and the
 * grid, the deletion and the report all work from that one vector. The mover has three tabs, each
 * running its own query over the owed items of a kind; its actions find their row through the
 * hidden rid column and query again afterwards. Both leave reading, moving and deleting to
 * OwedItems, and both are driven by the item kind, which also picks their texts.
 */
#include "deliveries/batch/OwedWindows.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "deliveries/rules/DeliveryRules.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "deliveries/windows/WindowParts.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/formats/Formats.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::deliveries {

namespace {
// The fixed texts of one item kind. The name, caption, heading and question belong to the list
// window, while report, title and number fill the report key and description heads the item column
// on paper.
struct ListTexts {
    QString name, caption, heading, question, report, title, description;
    int number;
};

// The sets are function statics, built on the first call, so the returned reference stays valid
// for callers to keep. A kind that is neither tools nor EPIs falls through to the miscellaneous
// texts.
const ListTexts &textsFor(const ItemKind &kind)
{
    static const ListTexts tools{QStringLiteral("TForm8"), QStringLiteral("Ferramentas pendentes de entrega"),
                                 QStringLiteral("Ferramentas pendentes de entrega"),
                                 QStringLiteral("Deseja realmente apagar esta ferramenta pendente de envio código "),
                                 QStringLiteral("rFerramentaPendente"), QStringLiteral("FERRAMENTAS PENDENTES DE ENVIO"),
                                 QStringLiteral("Descrição da Ferramenta"), 8};
    static const ListTexts epis{QStringLiteral("TForm9"), QStringLiteral("EPIs pendentes de entrega"),
                                QStringLiteral("EPI´s pendentes de entrega"),
                                QStringLiteral("Deseja realmente apagar este EPI pendente de envio código "),
                                QStringLiteral("rEPIPendente"), QStringLiteral("EPI PENDENTE DE ENVIO"),
                                QStringLiteral("Descrição do EPI"), 9};
    static const ListTexts misc{QStringLiteral("TForm131"), QStringLiteral("Itens diversos pendentes de entrega"),
                                QStringLiteral("Itens diversos pendentes de entrega"),
                                QStringLiteral("Deseja realmente apagar este Item pendente de envio código "),
                                QStringLiteral("rInsumoPendente"), QStringLiteral("ITENS PENDENTES DE ENVIO"),
                                QStringLiteral("Descrição do item"), 131};
    if (kind == itemkind::tools())
        return tools;
    if (kind == itemkind::epis())
        return epis;
    return misc;
}

using namespace parts;
} // namespace

// Builds the report purely from its arguments, with no query, so it prints exactly the rows handed
// in. The rows are copied into a row source that the section shares, so the caller's vector is not
// needed once this returns.
report::Report relatorioPendentes(const ItemKind &kind, const QString &matricula, const QString &nomeEmpregado,
                                  const QVector<OwedRow> &rows)
{
    using namespace report;
    const ListTexts &tx = textsFor(kind);
    const QStringList fields{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Quantidade"),
                             QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Ocorrencia")};
    QVector<Values> values;
    // The values follow the order of `fields`; a column added to one must be added at the same
    // place in the other.
    for (const OwedRow &r : rows)
        values << Values{r.codigo, r.nome, r.quantidade, r.data, r.hora, r.ocorrencia};
    Report rep;
    rep.name = tx.report;
    // Tools print the name alone, the other kinds number and name. The two-argument arg() fills
    // both places in one pass, so a percent sign inside a name is not taken for a placeholder.
    rep.header.lines << (kind == itemkind::tools() ? QStringLiteral("Empregado: ") + nomeEmpregado
                                                   : QStringLiteral("Empregado: %1 - %2").arg(matricula, nomeEmpregado));
    rep.productTitle = kind == itemkind::miscellaneous() ? QString() : QStringLiteral("Tavelmor");
    Section &s = rep.addSection(std::make_shared<ListRowSource>(fields, values));
    // The second text of each column has to be one of `fields`. Read as start and width, the
    // number pairs do not overlap: 0+18 ends before 19, 19+70=89 before 90, 90+18=108 before 110,
    // and the last column ends at 144+50=194.
    s.field(QStringLiteral("Código"), QStringLiteral("Codigo"), 0, 18)
        .field(tx.description, QStringLiteral("Nome"), 19, 70)
        .field(QStringLiteral("Qt Pend"), QStringLiteral("Quantidade"), 90, 18, Align::Right, Format::Decimal2)
        .field(QStringLiteral("Data"), QStringLiteral("Data"), 110, 20, Align::Left, Format::Date)
        .field(QStringLiteral("Hora"), QStringLiteral("Hora"), 131, 12, Align::Left, Format::Time)
        .field(QStringLiteral("Ocorrência"), QStringLiteral("Ocorrencia"), 144, 50);
    return rep;
}

// --- TForm8 / TForm9 / TForm131 ---

OwedListWindow::OwedListWindow(QSqlDatabase db, const ItemKind &kind, QWidget *parent)
    : QDialog(parent), m_db(db), m_kind(&kind), m_owed(db)
{
    // m_kind holds the address of `kind`, not a copy, so the caller must pass an object that
    // outlives the window.
    const ListTexts &tx = textsFor(kind);
    setObjectName(tx.name);
    setWindowTitle(tx.caption);
    setModal(true);
    resize(900, 480);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading(tx.heading, this));
    auto *frame = new QGroupBox(QStringLiteral("DADOS DO FUNCIONÁRIO"), this);
    auto *fl = new QHBoxLayout(frame);
    m_employee = employeeField(fl, QStringLiteral("Matrícula"), QStringLiteral("Edit1"), frame);
    lay->addWidget(frame);
    // The seven columns are filled by position in filtra(), so labels and add() calls have to
    // change together.
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qtdade"),
                                        QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Ocorrência"),
                                        QStringLiteral("Unidade")});
    m_grid = listGrid(QStringLiteral("DBGrid1"), m_model, this);
    grid::apply(m_grid, {.stretchColumn = 1});
    lay->addWidget(m_grid, 1);
    auto *bts = new QHBoxLayout;
    bts->addStretch(1);
    auto *imprimir = button(QStringLiteral("Imprimir"), QStringLiteral("sButton1"), this);
    auto *exclui = button(QStringLiteral("Excluir da lista"), QStringLiteral("sButton2"), this);
    auto *fecha = button(QStringLiteral("Fecha"), QStringLiteral("sButton3"), this);
    bts->addWidget(imprimir);
    bts->addWidget(exclui);
    bts->addWidget(fecha);
    lay->addLayout(bts);
    connect(m_employee.matricula, &QLineEdit::editingFinished, this, &OwedListWindow::employeeExit);
    // The picker hands its choice over through the session. setText() does not emit
    // editingFinished, so employeeExit() is called by hand to look the employee up and reload the
    // list.
    connect(m_employee.picker, &QToolButton::clicked, this, [this] {
        pickers::chooseEmployee(m_db, this);
        m_employee.matricula->setText(session().MatriculaAtual);
        employeeExit();
    });
    connect(imprimir, &QPushButton::clicked, this, &OwedListWindow::imprimir);
    connect(exclui, &QPushButton::clicked, this, &OwedListWindow::excluiDaLista);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
}

// Loading happens on show and not in the constructor, so a window that is hidden and shown again
// picks up the session's current employee.
void OwedListWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    activate();
}

// Reloads the whole window from the session. Unlike employeeExit(), it does not stop at an unknown
// number: the name is hidden and the list is still filtered by that number.
void OwedListWindow::activate()
{
    // The employee the data module stands on: the one located last (MatriculaAtual).
    m_empregado = padCode(session().MatriculaAtual);
    m_employee.matricula->setText(m_empregado);
    const EmployeeInfo e = carregaEmpregado(m_db, m_empregado);
    m_employee.nome->setText(e.nome);
    m_employee.nome->setVisible(e.found);
    filtra();
    m_employee.matricula->setFocus();
}

// Takes the typed number over only once the employee is found. With an unknown one it returns
// early, leaving m_empregado, the session and the loaded rows as they were.
void OwedListWindow::employeeExit()
{
    const QString mat = padCode(m_employee.matricula->text());
    m_employee.matricula->setText(mat);
    const EmployeeInfo e = carregaEmpregado(m_db, mat);
    if (!e.found) {
        error(QStringLiteral("Empregado não cadastrado"));
        m_employee.nome->clear();
        m_employee.nome->hide();
        return;
    }
    m_empregado = mat;
    // The session has to follow the window, because activate() reads the employee from there:
    // without this line, the reload after a deletion would jump back to the earlier employee.
    session().MatriculaAtual = mat;
    m_employee.nome->setText(e.nome);
    m_employee.nome->show();
    filtra();
}

// Fills m_rows and the grid model together, so that model row n is m_rows[n]. excluiDaLista()
// depends on this match; sorting the model alone would make it delete a different item.
void OwedListWindow::filtra()
{
    m_rows = m_owed.doEmpregado(*m_kind, m_empregado);
    // removeRows() keeps the column labels set in the constructor, which clear() would drop.
    m_model->removeRows(0, m_model->rowCount());
    for (const OwedRow &r : m_rows) {
        QList<QStandardItem *> items;
        auto add = [&](const QString &t, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
            auto *it = new QStandardItem(t);
            it->setTextAlignment(a);
            items << it;
        };
        add(r.codigo);
        add(r.nome);
        add(fmt::number(r.quantidade, 2), Qt::AlignRight | Qt::AlignVCenter);
        add(shownDate(r.data));
        // A row without a valid time gets an empty cell, which keeps the later columns in their
        // places.
        add(r.hora.isValid() ? r.hora.toString(QStringLiteral("HH:mm")) : QString());
        add(r.ocorrencia);
        add(r.canteiro);
        m_model->appendRow(items);
    }
}

// Deletes the row under the grid's cursor after a confirmation that names the item code. With no
// current row it does nothing.
void OwedListWindow::excluiDaLista()
{
    const QModelIndex cur = m_grid->currentIndex();
    if (!cur.isValid() || cur.row() >= m_rows.size())
        return;
    // This reference points into m_rows and is good only until activate() replaces the vector, so
    // it must not be used after that call.
    const OwedRow &r = m_rows.at(cur.row());
    if (!ask(textsFor(*m_kind).question + r.codigo + QStringLiteral(" ?")))
        return;
    QString err;
    // Only a negative result is an error, with its text in err; zero and above pass without a
    // message.
    if (m_owed.exclui(*m_kind, r.rid, &err) < 0)
        error(err);
    // The reload runs after a failure too, so the list shows what is stored and not what was
    // expected.
    activate();
}

// Prints m_rows as last loaded, without reading the database again, and takes the employee's name
// from the label on screen.
void OwedListWindow::imprimir()
{
    const ListTexts &tx = textsFor(*m_kind);
    reporting::ReportKey key;
    key.numero = tx.number;
    key.nome = tx.report;
    key.tituloPadrao = tx.title;
    reporting::previewRelatorio(m_db, session(), key,
                                relatorioPendentes(*m_kind, m_empregado, m_employee.nome->text(), m_rows), this);
}

// For tools and EPIs, Enter on either key block moves to the next field and never reaches QDialog,
// which would otherwise press the default button. Miscellaneous items keep the normal dialog
// behaviour.
void OwedListWindow::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && *m_kind != itemkind::miscellaneous()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- TForm75 ---

namespace {
// The texts of one mover tab. `drop` is only the start of a question; dropSelected() appends the
// item's name and the employee's.
struct MoverTexts {
    QString tab, all, one, allQuestion, oneQuestion, drop;
};
// Indexed by tab number, so the order tools, EPIs, miscellaneous has to agree with kindOf().
const MoverTexts kMover[3] = {
    {QStringLiteral("Ferramentas"),
     QStringLiteral("Movimento pendências com estoque positivo para entrega (todas as ferramentas)"),
     QStringLiteral("Movimento pendências com estoque positivo para entrega (ferramenta selecionada)"),
     QStringLiteral("Deseja verificar pendências e colocar com o status de a enviar ? "),
     QStringLiteral("Deseja verificar a pendência e colocar com o status de a enviar para a ferramenta selecionada ? "),
     QStringLiteral("Deseja realmente excluir a ferramenta ")},
    {QStringLiteral("EPIs"), QStringLiteral("Movimento pendências com estoque positivo para entrega (todos os epis)"),
     QStringLiteral("Movimento pendências com estoque positivo para entrega (epi selecionado)"),
     QStringLiteral("Deseja verificar pendências e colocar com o status de a enviar ? "),
     QStringLiteral("Deseja verificar a pendência e colocar com o status de a enviar para o epi selecionado ? "),
     QStringLiteral("Deseja realmente excluir o EPI ")},
    {QStringLiteral("Itens diversos"),
     QStringLiteral("Movimento pendências com estoque positivo para entrega (todos os itens diversos)"),
     QStringLiteral("Movimento pendências com estoque positivo para entrega (item selecionado)"),
     QStringLiteral("Deseja verificar pendências e colocar com o status de a enviar ? "),
     QStringLiteral("Deseja verificar pendência e colocar com o status de a enviar para o item selecionado ? "),
     QStringLiteral("Deseja realmente excluir o item ")},
};

// No and Cancel have the same effect here: whatever is not Yes returns false and the caller stops.
bool yesOfThree(const QString &text)
{
    return Prompt::current().question(text, Prompt::Yes | Prompt::No | Prompt::Cancel, Prompt::Yes, QString())
        == Prompt::Yes;
}
} // namespace

// Builds the three tabs in one loop and runs their queries at once, so the rows date from the
// window's creation until an action on that tab refreshes it.
OwedMoverWindow::OwedMoverWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_owed(db)
{
    setObjectName(QStringLiteral("TForm75"));
    setWindowTitle(QStringLiteral("Rotina para movimentação das pendências"));
    resize(1100, 560);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading(QStringLiteral("PENDÊNCIA DE ENVIO DE ITENS"), this));
    m_tabs = new QTabWidget(this);
    lay->addWidget(m_tabs, 1);
    // One title per column of the tab's query, in the same order. The rid must stay first, since
    // selectedRid() reads column 0.
    const QStringList headers{QStringLiteral("rid"),    QStringLiteral("Data"),   QStringLiteral("Hora"),
                              QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Código"),
                              QStringLiteral("nome"),   QStringLiteral("Estoque"), QStringLiteral("Qtdade"),
                              QStringLiteral("Ocorrência"), QStringLiteral("Local")};
    for (int tab = 0; tab < 3; ++tab) {
        auto *page = new QWidget(m_tabs);
        auto *pl = new QVBoxLayout(page);
        m_models[tab] = new PagedQueryModel(m_db, 200, this);
        m_grids[tab] = listGrid(QStringLiteral("DBGrid%1").arg(tab + 1), m_models[tab], page);
        pl->addWidget(m_grids[tab], 1);
        auto *bl = new QHBoxLayout;
        auto *all = button(kMover[tab].all, QStringLiteral("btTodas%1").arg(tab + 1), page);
        auto *one = button(kMover[tab].one, QStringLiteral("btSelecionada%1").arg(tab + 1), page);
        auto *drop = button(QStringLiteral("Exclui selecionado"), QStringLiteral("btExclui%1").arg(tab + 1), page);
        auto *fecha = button(QStringLiteral("Fecha"), QStringLiteral("btFecha%1").arg(tab + 1), page);
        auto *col = new QVBoxLayout;
        col->addWidget(all);
        col->addWidget(one);
        bl->addLayout(col, 1);
        bl->addWidget(drop);
        bl->addWidget(fecha);
        pl->addLayout(bl);
        // `tab` is captured by value because the loop variable is gone by the time a button is
        // clicked.
        connect(all, &QPushButton::clicked, this, [this, tab] { moveAll(tab); });
        connect(one, &QPushButton::clicked, this, [this, tab] { moveSelected(tab); });
        connect(drop, &QPushButton::clicked, this, [this, tab] { dropSelected(tab); });
        connect(fecha, &QPushButton::clicked, this, &QWidget::close);
        m_tabs->addTab(page, kMover[tab].tab);
        // The query comes before the column settings, because hiding a column works only on a
        // section the header already has.
        refresh(tab);
        setHeadings(m_models[tab], headers);
        // Hidden from the user only; the rid stays in the model, where selectedRid() reads it.
        m_grids[tab]->setColumnHidden(0, true);
        grid::apply(m_grids[tab], {.stretchColumn = 6});
    }
}

// There is no range check: 0 is tools, 1 is EPIs and any other number is miscellaneous, while
// m_grids and m_models hold just indexes 0 to 2.
const ItemKind &OwedMoverWindow::kindOf(int tab) const
{
    return tab == 0 ? itemkind::tools() : tab == 1 ? itemkind::epis() : itemkind::miscellaneous();
}

// Runs the tab's query again. If it cannot be set, an empty query takes its place, so rows of an
// earlier run are not passed off as current.
void OwedMoverWindow::refresh(int tab)
{
    if (!m_models[tab]->setQuery(m_owed.todasSql(kindOf(tab))))
        m_models[tab]->setQuery({});
}

// Returns 0 when no row is current, and also when the cell does not hold a number. Callers take 0
// as "nothing selected", so it must never be a real rid.
qint64 OwedMoverWindow::selectedRid(int tab) const
{
    const QModelIndex cur = m_grids[tab]->currentIndex();
    if (!cur.isValid())
        return 0;
    return m_models[tab]->value(cur.row(), 0).toLongLong();
}

void OwedMoverWindow::moveAll(int tab)
{
    if (!yesOfThree(kMover[tab].allQuestion))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // now() is read once, so the whole batch gets a single moment however long it runs.
    const OwedItems::MoveAllResult r = m_owed.moveAll(kindOf(tab), now());
    QApplication::restoreOverrideCursor();
    // The grid is refreshed before the message box opens, so it already shows what was moved while
    // the user reads the first error.
    refresh(tab);
    if (!r.errors.isEmpty())
        error(r.errors.first());
}

// Takes the rid before asking, so the answer applies to the row that was current at the click.
// Only the Failed outcome brings up a message; after the others, the refreshed grid is the only
// feedback.
void OwedMoverWindow::moveSelected(int tab)
{
    const qint64 rid = selectedRid(tab);
    if (!yesOfThree(kMover[tab].oneQuestion) || rid == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const OwedItems::MoveResult r = m_owed.move(kindOf(tab), rid, now());
    QApplication::restoreOverrideCursor();
    refresh(tab);
    if (r.outcome == OwedItems::MoveOutcome::Failed)
        error(r.message);
}

void OwedMoverWindow::dropSelected(int tab)
{
    const qint64 rid = selectedRid(tab);
    if (rid == 0)
        return;
    // The row is read again by rid because the grid may be out of date. If it has been removed
    // meanwhile, linha() gives rid 0 and the tab is just refreshed, with no question about an item
    // that is gone.
    const OwedRow row = m_owed.linha(kindOf(tab), rid);
    if (row.rid == 0) {
        refresh(tab);
        return;
    }
    if (!ask(kMover[tab].drop + row.nome + QStringLiteral("\npendente para \n") + row.nomeEmpregado + QStringLiteral(" ?")))
        return;
    QString err;
    if (m_owed.exclui(kindOf(tab), rid, &err) < 0)
        error(err);
    refresh(tab);
}

} // namespace tav::deliveries
