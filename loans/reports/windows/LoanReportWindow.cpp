/*
 * Builds the two-tab dialog that lists loan movements by the chosen filters and browses entities,
 * their holders and a holder's loans. On the first tab choice() turns the widgets into one
 * LoanReportChoice; filtro() uses it for the list on screen, and readRows() for a fresh, checked
 * read that relacao() prints and exporta() sends to a sheet. On the second tab a change of current
 * row drives browseHolders() and then browseLoans(), with m_entityRows and m_holderRows in step
 * with the grid rows. The constructor lays out and connects the widgets; formShow() loads the data
 * once both tabs exist.
 */
#include "loans/reports/windows/LoanReportWindow.h"
#include "loans/widgets/LoanWidgets.h"

#include "data/ItemKind.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "loans/terms/core/LoanTermDocument.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QScreen>
#include <QTableView>

namespace tav::loans {

namespace {

const ItemKind *kindAt(int i)
{
    return i == 0 ? &itemkind::epis() : i == 1 ? &itemkind::tools() : i == 2 ? &itemkind::miscellaneous() : nullptr;
}

// The width hint comes from 28 characters and not from the longest entry, so refilling a combo
// with long names does not widen the window.
QComboBox *combo(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumContentsLength(28);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// An invalid date becomes an empty QVariant, not a QVariant that holds a null date, so a loan not
// yet returned has no value in its return cell.
QVariant dateOrBlank(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

// A loan's row in the two loan grids; `withItem` adds the code and kind of the browse grid.
QList<QStandardItem *> loanRow(const LoanLine &l, bool browse)
{
    // Both forms have twelve cells and differ in the order of columns 4 and 5: type then code in
    // the list, code then type in the browse grid. The order must match the header labels set in
    // buildListTab() and buildBrowseTab().
    QList<QStandardItem *> r{cell(l.empresa), cell(l.matricula), cell(l.nomeTitular), cell(l.contrato)};
    if (browse)
        r << cell(l.codigo) << cell(l.tipo);
    else
        r << cell(l.tipo) << cell(l.codigo);
    // The quantity lands at index 7 in both forms, which is the column the two tabs pass to
    // grid::numberColumns.
    r << cell(l.patrimonio) << cell(l.quantidade, true) << cell(dateOrBlank(l.dataEntrega))
      << cell(l.numResp, true) << cell(dateOrBlank(l.dataDevol)) << cell(l.numDevol, true);
    return r;
}

} // namespace

// The queries and the lending company work on the same connection as m_db, as copies of a
// QSqlDatabase refer to one connection. No loan is read here; that waits for the first show.
LoanReportWindow::LoanReportWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_queries(db), m_lending(db)
{
    setObjectName(QStringLiteral("TForm108"));
    setWindowTitle(QStringLiteral("Empréstimo - Emissão de relatórios e consultas"));
    auto *root = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildListTab(), QStringLiteral("Relações"));
    m_pages->addTab(buildBrowseTab(), QStringLiteral("Consultas"));
    root->addWidget(m_pages, 1);
    // 1180 is also the floor for the widening below. A screen 1920 wide gives 1840, capped at
    // 1440; one 1366 wide gives 1286; one 1024 wide gives 944, so the width stays 1180.
    resize(1180, 660);
    // Wider where the screen has room, so the holder's name reads whole, as in the
    // other loan windows.
    if (const QScreen *sc = screen())
        resize(qBound(width(), sc->availableGeometry().width() - 80, 1440), height());
}

QWidget *LoanReportWindow::buildListTab()
{
    auto *w = new QWidget(m_pages);
    w->setObjectName(QStringLiteral("TabSheet1"));
    auto *lay = new QVBoxLayout(w);
    auto *filters = new QGridLayout;
    auto *period = new QGroupBox(QStringLiteral("Período"), w);
    auto *pl = new QHBoxLayout(period);
    m_de = new reporting::CampoData(reporting::CampoData::Mascara, period);
    m_de->setObjectName(QStringLiteral("MaskEdit1"));
    m_ate = new reporting::CampoData(reporting::CampoData::Mascara, period);
    m_ate->setObjectName(QStringLiteral("MaskEdit2"));
    reporting::CampoData::copiaAoEntrar(m_de, m_ate);
    pl->addWidget(m_de);
    pl->addWidget(new QLabel(QStringLiteral("a"), period));
    pl->addWidget(m_ate);
    m_porEntrega = new QRadioButton(QStringLiteral("Data entrega"), period);
    m_porEntrega->setObjectName(QStringLiteral("RadioButton1"));
    m_porDevolucao = new QRadioButton(QStringLiteral("Data devolução"), period);
    m_porDevolucao->setObjectName(QStringLiteral("RadioButton2"));
    m_porEntrega->setChecked(true);
    pl->addWidget(m_porEntrega);
    pl->addWidget(m_porDevolucao);
    pl->addStretch(1); // the room left goes after the choices, not between "a" and the end date
    filters->addWidget(period, 0, 0);
    auto *tipo = new QGroupBox(QStringLiteral("Tipo"), w);
    tipo->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QHBoxLayout(tipo);
    const QString kinds[4] = {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos"),
                              QStringLiteral("Todos")};
    // The group ids equal the positions in m_tipos, the same numbering kindAt() takes, so the four
    // buttons must keep this order.
    auto *kindGroup = new QButtonGroup(tipo);
    for (int i = 0; i < 4; ++i) {
        m_tipos[i] = new QRadioButton(kinds[i], tipo);
        kindGroup->addButton(m_tipos[i], i);
        tl->addWidget(m_tipos[i]);
    }
    m_tipos[3]->setChecked(true);
    filters->addWidget(tipo, 0, 1);
    auto *combos = new QGridLayout;
    m_entidade = combo(QStringLiteral("ComboBox1"), w);
    m_titular = combo(QStringLiteral("ComboBox2"), w);
    m_item = combo(QStringLiteral("ComboBox3"), w);
    combos->addWidget(new QLabel(QStringLiteral("Entidade"), w), 0, 0);
    combos->addWidget(new QLabel(QStringLiteral("Titular"), w), 0, 1);
    combos->addWidget(new QLabel(QStringLiteral("Item"), w), 0, 2);
    combos->addWidget(m_entidade, 1, 0);
    combos->addWidget(m_titular, 1, 1);
    combos->addWidget(m_item, 1, 2);
    filters->addLayout(combos, 1, 0, 1, 2);
    lay->addLayout(filters);
    m_entidade->addItem(QStringLiteral("Todas as entidades"));
    m_titular->addItem(QStringLiteral("Todos os titulares"));
    m_item->addItem(allItemsEntry(nullptr));
    m_item->setEnabled(false);

    m_listModel = new QStandardItemModel(w);
    m_listModel->setHorizontalHeaderLabels({QStringLiteral("Ent"), QStringLiteral("Matric"), QStringLiteral("Nome"),
                                            QStringLiteral("Contrato"), QStringLiteral("Tipo"), QStringLiteral("Código"),
                                            QStringLiteral("Patrimônio"), QStringLiteral("Qtd"),
                                            QStringLiteral("Dt Entrega"), QStringLiteral("Nº Termo"),
                                            QStringLiteral("Dt Devol"), QStringLiteral("Nº Termo")});
    m_lista = readOnlyGrid(m_listModel, QStringLiteral("DBGrid1"), 2, w);
    grid::numberColumns(m_lista, {7}); // the quantity as every grid shows it
    lay->addWidget(m_lista, 1);
    auto *buttons = new QHBoxLayout;
    m_office = new QCheckBox(QStringLiteral("Abrir com Open-Office"), w);
    m_office->setObjectName(QStringLiteral("CheckBox1"));
    buttons->addWidget(m_office);
    buttons->addStretch(1);
    m_exporta = tallButton(QStringLiteral("Exporta Excel"), QStringLiteral("btExporta"), w);
    m_relacao = tallButton(QStringLiteral("Relação"), QStringLiteral("btRelacao"), w);
    auto *fecha = tallButton(QStringLiteral("Fecha"), QStringLiteral("btFecha1"), w);
    for (QPushButton *b : {m_exporta, m_relacao, fecha})
        buttons->addWidget(b);
    lay->addLayout(buttons);

    // The ExportResult that exporta() returns is dropped by this connection; it serves code that
    // calls the method directly.
    connect(m_exporta, &QPushButton::clicked, this, &LoanReportWindow::exporta);
    connect(m_relacao, &QPushButton::clicked, this, &LoanReportWindow::relacao);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    // Leaving a date runs the list; an impossible date is refused first, by the
    // date rule every period field follows, and the list stays as it was.
    for (reporting::CampoData *d : {m_de, m_ate})
        connect(d, &QLineEdit::editingFinished, this, [this, d] {
            // The parsed date is used just to accept or refuse the entry. filtro() reads both
            // fields again through choice(), so `lida` goes no further.
            QDate lida;
            if (reporting::ReportWindow::leData(d, &lida))
                filtro();
        });
    // clicked comes from the user and not from setChecked(), and once per click. toggled would
    // fire for the button switched off as well as the one switched on, and run the query twice.
    for (QRadioButton *r : {m_porEntrega, m_porDevolucao})
        connect(r, &QRadioButton::clicked, this, &LoanReportWindow::filtro);
    // The id is ignored because kindChanged() asks choice() for the checked button.
    connect(kindGroup, &QButtonGroup::idClicked, this, [this](int) { kindChanged(); });
    for (QComboBox *c : {m_entidade, m_titular, m_item}) {
        // activated is sent when the user picks an entry, not when code clears or refills the
        // combo, so the refill methods can reset the index without starting a query.
        connect(c, &QComboBox::activated, this, [this](int) { filtro(); });
        // The filter sends the combos' focus events to eventFilter(), which refills on entry and
        // lists again on leaving.
        c->installEventFilter(this);
    }
    return w;
}

QWidget *LoanReportWindow::buildBrowseTab()
{
    auto *w = new QWidget(m_pages);
    w->setObjectName(QStringLiteral("TabSheet2"));
    auto *lay = new QGridLayout(w);
    // The three models belong to the tab page and are destroyed with it; the members are plain
    // pointers to them.
    m_entidades = new QStandardItemModel(w);
    m_entidades->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome")});
    m_titulares = new QStandardItemModel(w);
    m_titulares->setHorizontalHeaderLabels(
        {QStringLiteral("Ent"), QStringLiteral("Matríc"), QStringLiteral("Nome"), QStringLiteral("Contrato")});
    m_emprestimos = new QStandardItemModel(w);
    m_emprestimos->setHorizontalHeaderLabels({QStringLiteral("Ent"), QStringLiteral("Matric"), QStringLiteral("Nome"),
                                              QStringLiteral("Contrato"), QStringLiteral("Código"), QStringLiteral("Tipo"),
                                              QStringLiteral("Patrimônio"), QStringLiteral("Qtd"),
                                              QStringLiteral("Dt Entrega"), QStringLiteral("Nº Termo"),
                                              QStringLiteral("Dt Devol"), QStringLiteral("Nº Termo")});
    m_gridEntidades = readOnlyGrid(m_entidades, QStringLiteral("DBGrid2"), 1, w);
    m_gridTitulares = readOnlyGrid(m_titulares, QStringLiteral("DBGrid3"), 2, w);
    m_gridEmprestimos = readOnlyGrid(m_emprestimos, QStringLiteral("DBGrid4"), 2, w);
    grid::numberColumns(m_gridEmprestimos, {7});
    auto heading = [w](const QString &text) {
        auto *l = new QLabel(text, w);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    lay->addWidget(heading(QStringLiteral("Entidades")), 0, 0);
    lay->addWidget(heading(QStringLiteral("Titulares")), 0, 1);
    lay->addWidget(m_gridEntidades, 1, 0);
    lay->addWidget(m_gridTitulares, 1, 1);
    lay->addWidget(heading(QStringLiteral("Empréstimos")), 2, 0, 1, 2);
    lay->addWidget(m_gridEmprestimos, 3, 0, 1, 2);
    lay->setRowStretch(1, 1);
    lay->setRowStretch(3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *fecha = tallButton(QStringLiteral("Fecha"), QStringLiteral("btFecha2"), w);
    buttons->addWidget(fecha);
    lay->addLayout(buttons, 4, 0, 1, 2);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    // Keys and clicks on a grid move its current row; the lists below follow it.
    connect(m_gridEntidades->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &) { browseHolders(); });
    // These connections hang on the selection models the views have now. Calling setModel() on a
    // view later would give it a new selection model, and the lower grids would stop following
    // until connected again.
    connect(m_gridTitulares->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &) { browseLoans(); });
    return w;
}

// A dialog can be shown again after being hidden, and formShow() resets the dates and the page, so
// it sits behind the once() guard to keep what the user has chosen.
void LoanReportWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstShow.once()) {
        formShow();
    }
}

// Prepares both tabs: it goes to the first lending company, fills the entity grid, sets the last
// 30 days as period and runs the list. The dates must be set before filtro(), which reads them
// through choice().
void LoanReportWindow::formShow()
{
    m_lending.first();
    m_entityRows = m_queries.entitiesByName();
    m_entidades->removeRows(0, m_entidades->rowCount());
    for (const Entity &e : std::as_const(m_entityRows))
        m_entidades->appendRow({cell(e.codigo), cell(e.nome)});
    // Making row 0 current fires currentRowChanged, which fills the holders and in turn the loans,
    // so neither browse method is called here. With no entity there is no row to select and the
    // lower grids are left alone.
    if (!m_entityRows.isEmpty())
        m_gridEntidades->setCurrentIndex(m_entidades->index(0, 0));
    // The period counts back 30 days, not one month: on 31 March it starts on 1 March.
    const QDate today = tav::now().date();
    m_de->setData(today.addDays(-30));
    m_ate->setData(today);
    filtro();
    m_pages->setCurrentIndex(0);
}

// Refills the entity or holder combo when the user enters it and runs the list when the user
// leaves one of the three combos. The event is then handed on to the base class, so the combo
// still handles its own focus change.
bool LoanReportWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent *>(event)->reason();
        // Opening a combo's drop-down or switching to another program also moves the focus.
        // Without this test, closing the drop-down would count as entering the combo, and the
        // refill would throw away the entry just picked.
        const bool real = r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
        if (real && event->type() == QEvent::FocusIn) {
            // The item combo has no refill here because its entries depend on the kind alone and
            // kindChanged() fills them.
            if (watched == m_entidade)
                refillEntities();
            else if (watched == m_titular)
                refillHolders();
        } else if (real && (watched == m_entidade || watched == m_titular || watched == m_item)) {
            // Entering a combo puts it back on its "all" entry without an activated signal, so
            // leaving it must run the list for the rows to match what the combo now shows.
            filtro();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the entities afresh, so the previous pick is lost and the combo returns to "Todas as
// entidades". The code comes first in each entry because refillHolders() takes it from the start
// of the text.
void LoanReportWindow::refillEntities()
{
    QStringList entries;
    for (const Entity &e : m_queries.entitiesByName())
        entries << e.codigo + QLatin1Char(' ') + e.nome;
    m_entidade->clear();
    m_entidade->addItem(QStringLiteral("Todas as entidades"));
    m_entidade->addItems(entries);
    m_entidade->setCurrentIndex(0);
}

// Lists the holders of the entity now chosen, so it depends on the text refillEntities() built:
// "001 Matriz" gives the code "001", while the "all" entry gives an empty one.
void LoanReportWindow::refillHolders()
{
    const QString ent = m_entidade->currentText();
    const QString empresa = reporting::ehTodos(ent, reporting::Todos::Feminino) ? QString() : ent.left(3);
    // Entries have fixed positions: entity in 3 characters, a space, registration in 8, a space,
    // then the name from position 13. Shorter values are padded and longer ones cut, so "01" and
    // "123" still leave the name at 13.
    QStringList entries;
    for (const Holder &h : m_queries.holdersByName(empresa))
        entries << h.empresa.leftJustified(3, QLatin1Char(' '), true) + QLatin1Char(' ') +
                       h.matricula.leftJustified(8, QLatin1Char(' '), true) + QLatin1Char(' ') + h.nome;
    m_titular->clear();
    m_titular->addItem(QStringLiteral("Todos os titulares"));
    m_titular->addItems(entries);
    m_titular->setCurrentIndex(0);
}

// Rebuilds the item combo for the checked kind, so no item of the former kind can stay selected,
// then runs the list. filtro() comes last because it reads the new item text.
void LoanReportWindow::kindChanged()
{
    const ItemKind *kind = choice().kind;
    m_item->clear();
    m_item->addItem(allItemsEntry(kind));
    if (kind)
        for (const Entity &i : m_queries.itemsOf(*kind))
            m_item->addItem(i.codigo.leftJustified(8, QLatin1Char(' '), true) + QLatin1Char(' ') + i.nome);
    m_item->setEnabled(kind != nullptr);
    filtro();
}

// Takes a snapshot of the filter widgets for the list, the print and the export alike, so a new
// filter added here reaches all three. The combo texts are passed on whole, "all" entries
// included.
LoanReportChoice LoanReportWindow::choice() const
{
    LoanReportChoice c;
    c.de = m_de->leitura().date;
    c.ate = m_ate->leitura().date;
    c.byReturnDate = m_porDevolucao->isChecked();
    for (int i = 0; i < 3; ++i)
        if (m_tipos[i]->isChecked())
            c.kind = kindAt(i);
    c.entidade = m_entidade->currentText();
    c.titular = m_titular->currentText();
    c.item = m_item->currentText();
    return c;
}

// Replaces the list with what movements() returns for the current choices. Dates, radio buttons,
// combos and the first show all end here.
void LoanReportWindow::filtro()
{
    // The list keeps the window's own rule: a failed read leaves it empty, silently.
    const QList<LoanLine> rows = m_queries.movements(loanReportFilter(choice()));
    m_listModel->removeRows(0, m_listModel->rowCount());
    for (const LoanLine &l : rows)
        m_listModel->appendRow(loanRow(l, false));
}

// Gives the rows for printing and export, and returns true just when there is at least one. It
// reads the database again instead of reusing the grid, and unlike filtro() it tells the user
// about a failed read or an empty result. `rows` must not be null.
bool LoanReportWindow::readRows(QList<LoanLine> *rows)
{
    // The start date is checked before the end date, and the first one refused stops the read.
    QDate lida;
    for (reporting::CampoData *d : {m_de, m_ate})
        if (!reporting::ReportWindow::leData(d, &lida))
            return false;
    QString error;
    if (!readLoanReport(m_db, choice(), rows, &error)) {
        tav::error(error);
        return false;
    }
    if (rows->isEmpty()) {
        tav::info(noMovementMessage());
        return false;
    }
    return true;
}

void LoanReportWindow::relacao()
{
    QList<LoanLine> rows;
    if (!readRows(&rows))
        return;
    // The filter lines come from the same widgets readRows() has just used, so the printed heading
    // describes the rows below it.
    report::Report r = buildRelato(rows, relatoLines(choice()));
    reporting::ReportKey key;
    key.numero = 108;
    key.nome = QStringLiteral("Relato");
    key.tituloPadrao = QStringLiteral("RELATÓRIO DE EMPRÉSTIMOS");
    const reporting::HeaderTexts t = reporting::cabecalhoRelatorio(m_db, key);
    // Title, code and revision from the header lookup replace whatever buildRelato() set.
    r.header.title = t.titulo;
    r.header.code = t.codigo;
    r.header.revision = t.revisao;
    // The company of the window (the current row), not the session's main company.
    const QString name = m_lending.name();
    const reporting::Empresa e = reporting::carregaEmpresa(m_db, name);
    // The company reads under the title, above the filter lines.
    r.header.lines.prepend(name);
    // The logo image belongs to the window's company, while its printed size comes from the
    // session.
    r.header.logo = e.logo;
    r.header.logoSizeMm = reporting::tamanhoLogo(session().LogoAltura, session().LogoLargura);
    // The report is moved into `prepared`, so `r` must not be used after this line.
    report::PreparedReport prepared(std::move(r));
    report::showPreview(prepared, this);
}

// Writes the rows that readRows() accepts; when it refuses, an empty result is returned and no
// sheet is started.
sheet::ExportResult LoanReportWindow::exporta()
{
    QList<LoanLine> rows;
    if (!readRows(&rows))
        return {};
    // Row 1 names the first company row, as the export always did.
    m_lending.first();
    // Going to the first company moves the row that the data module shares, so a report printed
    // afterwards also names that company until the row moves again.
    const QString first = m_lending.name();
    sheet::ExportOptions o;
    o.offersOfficeChoice = true;
    o.useOffice = m_office->isChecked();
    return sheet::exportaPlanilha(loanExportTable(rows, first, choice().kind), o);
}

// Reloads the holders of the current entity and passes the change on to the loans. The grid row
// number is used as index into m_entityRows, so the model and that list must keep the same order.
void LoanReportWindow::browseHolders()
{
    m_titulares->removeRows(0, m_titulares->rowCount());
    m_holderRows.clear();
    const int row = m_gridEntidades->currentIndex().row();
    if (row >= 0 && row < m_entityRows.size())
        m_holderRows = m_queries.holdersByName(m_entityRows.at(row).codigo);
    for (const Holder &h : std::as_const(m_holderRows))
        m_titulares->appendRow({cell(h.empresa), cell(h.matricula), cell(h.nome), cell(h.contrato)});
    // Selecting row 0 triggers browseLoans() through the signal. With no holders there is no such
    // signal, so it is called directly to clear the loans of the holder shown before.
    if (!m_holderRows.isEmpty())
        m_gridTitulares->setCurrentIndex(m_titulares->index(0, 0));
    else
        browseLoans();
}

// Clears the loans first, so they stay empty when no holder is current: an invalid index gives row
// -1 and the range check returns. The range check also covers calls made while the holder rows are
// being replaced.
void LoanReportWindow::browseLoans()
{
    m_emprestimos->removeRows(0, m_emprestimos->rowCount());
    const int row = m_gridTitulares->currentIndex().row();
    if (row < 0 || row >= m_holderRows.size())
        return;
    // Registration and entity code go together as the key of the holder.
    const Holder &h = m_holderRows.at(row);
    for (const LoanLine &l : m_queries.loansOfHolder(h.matricula, h.empresa))
        m_emprestimos->appendRow(loanRow(l, true));
}

} // namespace tav::loans
