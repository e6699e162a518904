/*
 * Gathers item movements from the databases of the ticked companies and shows them as a report or
 * exports them as a sheet. The first show runs start(), which reads the settings, lists the
 * companies and opens a first connection. generate() then moves the one connection m_conn from
 * company to company and adds each to m_summary, from which showReport() and exportSheet() build
 * the chosen layout. Changing the period, item or kinds empties that summary through discard().
 * The employee curve bypasses it: it is queried from the open connection when the report or export
 * is asked for.
 */
#include "console/ConsoleWindow.h"

#include "console/core/ConsoleReports.h"
#include "data/Db.h"
#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Export.h"
#include "shell/company/CompanyList.h"
#include "shell/formats/DialogTexts.h"
#include "shell/skins/Skins.h"

#include <QApplication>
#include <algorithm>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav {

namespace {
// With this mask an edit without digits still returns its separators, so the code tells a missing
// date by parsing it and not by testing for empty text.
const QString kDateMask = QStringLiteral("99/99/9999");

// The hourglass while the work runs.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

// The order is shared with the kind captions, m_kindBoxes and the ids in m_kindButtons: 0 is EPI,
// 1 tools, 2 miscellaneous. A change must be made in all of them, and i must be 0 to 2.
const ItemKind *kindAt(int i)
{
    static const ItemKind *kinds[] = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
    return kinds[i];
}

QRadioButton *radio(const QString &caption, const QString &name, QWidget *parent)
{
    auto *b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

void setUpConsoleProgram()
{
    QApplication::setApplicationName(QStringLiteral("Pranvesta"));
    // No display name: the desktop would add it to every window's title.
    dialogs::install();
    // Static, because install() is given its address and the object has to outlive this function.
    static dialogs::PortuguesePrompt prompt;
    Prompt::install(&prompt);
}

ConsoleWindow::ConsoleWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pranvesta"));
    setWindowIconText(kConsoleApplicationTitle);
    build();
}

ConsoleWindow::~ConsoleWindow() { m_conn.close(); }

void ConsoleWindow::build()
{
    auto *top = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("PRANVESTA"), this);
    heading->setObjectName(QStringLiteral("Panel1"));
    heading->setAlignment(Qt::AlignCenter);
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 6);
    hf.setBold(true);
    heading->setFont(hf);
    top->addWidget(heading);

    auto *listCaption = new QLabel(QStringLiteral("BASES DE DADOS CONFIGURADAS"), this);
    listCaption->setObjectName(QStringLiteral("Label1"));
    top->addWidget(listCaption);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckListBox1"));
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMinimumHeight(90);
    // Two columns, each half the list wide, filled top to bottom (see eventFilter).
    m_list->setUniformItemSizes(true);
    top->addWidget(m_list);

    // Period.
    auto *periodRow = new QHBoxLayout;
    auto *periodLabel = new QLabel(QStringLiteral("Período do movimento"), this);
    periodLabel->setObjectName(QStringLiteral("Label2"));
    m_date1 = new QLineEdit(this);
    m_date1->setObjectName(QStringLiteral("DateEdit1"));
    m_date1->setInputMask(kDateMask);
    auto *aLabel = new QLabel(QStringLiteral("a"), this);
    aLabel->setObjectName(QStringLiteral("Label3"));
    m_date2 = new QLineEdit(this);
    m_date2->setObjectName(QStringLiteral("DateEdit2"));
    m_date2->setInputMask(kDateMask);
    m_period = new QCheckBox(QStringLiteral("Seleciona"), this);
    m_period->setObjectName(QStringLiteral("CheckBox1"));
    // Matches the unticked period box; setPeriodOn() enables both edits.
    for (QLineEdit *e : {m_date1, m_date2}) {
        e->setEnabled(false);
        e->setMaximumWidth(100);
    }
    periodRow->addWidget(periodLabel);
    periodRow->addWidget(m_date1);
    periodRow->addWidget(aLabel);
    periodRow->addWidget(m_date2);
    periodRow->addWidget(m_period);
    periodRow->addStretch();
    top->addLayout(periodRow);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    // Kind of search.
    m_search = new QGroupBox(QStringLiteral("Tipo de pesquisa..."), this);
    m_search->setObjectName(QStringLiteral("RadioGroup2"));
    auto *sl = new QVBoxLayout(m_search);
    m_allItems = radio(QStringLiteral("Todos os itens"), QStringLiteral("RadioGroup2_0"), m_search);
    m_oneItem = radio(QStringLiteral("Item selecionado"), QStringLiteral("RadioGroup2_1"), m_search);
    m_allItems->setChecked(true);
    sl->addWidget(m_allItems);
    sl->addWidget(m_oneItem);
    left->addWidget(m_search);

    m_kindsPanel = new QGroupBox(QStringLiteral("SELEÇÃO DO TIPO DE ITEM"), this);
    m_kindsPanel->setObjectName(QStringLiteral("Panel3"));
    auto *kl = new QVBoxLayout(m_kindsPanel);
    const QString kindCaptions[] = {QStringLiteral("EPI"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")};
    for (int i = 0; i < 3; ++i) {
        m_kindBoxes[i] = new QCheckBox(kindCaptions[i], m_kindsPanel);
        m_kindBoxes[i]->setObjectName(QStringLiteral("sCheckBox%1").arg(i + 1));
        kl->addWidget(m_kindBoxes[i]);
    }
    m_kindBoxes[0]->setChecked(true);
    left->addWidget(m_kindsPanel);

    m_itemPanel = new QGroupBox(QStringLiteral("SELEÇÃO DO ITEM"), this);
    m_itemPanel->setObjectName(QStringLiteral("Panel2"));
    auto *il = new QGridLayout(m_itemPanel);
    m_kindGroup = new QGroupBox(this);
    m_kindGroup->setObjectName(QStringLiteral("RadioGroup1"));
    auto *kgl = new QHBoxLayout(m_kindGroup);
    m_kindButtons = new QButtonGroup(this);
    // The button id is the index that kindAt() and notRegistered() use, so the buttons must be
    // added in the same order as the kinds.
    for (int i = 0; i < 3; ++i) {
        auto *b = radio(kindCaptions[i], QStringLiteral("RadioGroup1_%1").arg(i), m_kindGroup);
        m_kindButtons->addButton(b, i);
        kgl->addWidget(b);
    }
    m_kindButtons->button(0)->setChecked(true);
    il->addWidget(m_kindGroup, 0, 0, 1, 3);
    m_code = new QLineEdit(QStringLiteral("Todos"), m_itemPanel);
    m_code->setObjectName(QStringLiteral("Edit1"));
    m_pick = new QToolButton(m_itemPanel);
    m_pick->setObjectName(QStringLiteral("SpeedButton1"));
    m_pick->setText(QStringLiteral("..."));
    m_all = new QToolButton(m_itemPanel);
    m_all->setObjectName(QStringLiteral("SpeedButton2"));
    m_all->setText(QStringLiteral("T"));
    m_itemName = new QLabel(QStringLiteral("Todos os itens"), m_itemPanel);
    m_itemName->setObjectName(QStringLiteral("Label12"));
    il->addWidget(m_code, 1, 0);
    il->addWidget(m_pick, 1, 1);
    il->addWidget(m_all, 1, 2);
    il->addWidget(m_itemName, 2, 0, 1, 3);
    m_itemPanel->hide();
    // The two panels take turns in one place: as wide as the wider, and a long item
    // name is cut rather than widening the window.
    m_itemName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const int panelWidth = std::max(m_kindsPanel->sizeHint().width(), m_itemPanel->sizeHint().width());
    m_kindsPanel->setMinimumWidth(panelWidth);
    m_itemPanel->setMinimumWidth(panelWidth);
    left->addWidget(m_itemPanel);
    left->addStretch();
    middle->addLayout(left);

    auto *right = new QVBoxLayout;
    m_choiceGroup = new QGroupBox(QStringLiteral("Ordernação e/o tipo de relação ,,,"), this);
    m_choiceGroup->setObjectName(QStringLiteral("RadioGroup3"));
    auto *cl = new QVBoxLayout(m_choiceGroup);
    m_choices = new QButtonGroup(this);
    const QString choiceCaptions[] = {
        QStringLiteral("Empresa/Código do item"), QStringLiteral("Empresa/Nome do item"),
        QStringLiteral("Código do item"), QStringLiteral("Nome do item"), QStringLiteral("Curva ABC (entrega itens)"),
        QStringLiteral("Síntese de estoque (código)"), QStringLiteral("Síntese de estoque (descrição)"),
        QStringLiteral("Entregas últimos 6 (seis) meses"), QStringLiteral("Curva ABC (empregados)")};
    // The ids 0 to 8 follow the captions, and choice() returns them to be compared with the named
    // choices. Moving a caption without its constant would make a button run another report.
    for (int i = 0; i < 9; ++i) {
        auto *b = radio(choiceCaptions[i], QStringLiteral("RadioGroup3_%1").arg(i), m_choiceGroup);
        m_choices->addButton(b, i);
        cl->addWidget(b);
    }
    m_choices->button(0)->setChecked(true);
    right->addWidget(m_choiceGroup);
    m_kindOfReport = new QGroupBox(QStringLiteral("Tipo de relação"), this);
    m_kindOfReport->setObjectName(QStringLiteral("RadioGroup4"));
    auto *rl = new QHBoxLayout(m_kindOfReport);
    m_fisica = radio(QStringLiteral("Física"), QStringLiteral("RadioGroup4_0"), m_kindOfReport);
    m_financeira = radio(QStringLiteral("Financeira"), QStringLiteral("RadioGroup4_1"), m_kindOfReport);
    m_fisica->setChecked(true);
    rl->addWidget(m_fisica);
    rl->addWidget(m_financeira);
    m_kindOfReport->setEnabled(false);
    right->addWidget(m_kindOfReport);
    right->addStretch();
    middle->addLayout(right);
    top->addLayout(middle);

    auto *buttons = new QHBoxLayout;
    m_generate = new QPushButton(QStringLiteral("Gerar"), this);
    m_generate->setObjectName(QStringLiteral("sButton2"));
    m_report = new QPushButton(QStringLiteral("Relação"), this);
    m_report->setObjectName(QStringLiteral("sButton4"));
    m_export = new QPushButton(QStringLiteral("Exporta p/ Excel"), this);
    m_export->setObjectName(QStringLiteral("sButton3"));
    m_close = new QPushButton(QStringLiteral("Encerrar"), this);
    m_close->setObjectName(QStringLiteral("sButton1"));
    for (QPushButton *b : {m_generate, m_report, m_export, m_close})
        buttons->addWidget(b);
    top->addLayout(buttons);
    // There is nothing to show or export until generate() has run or the employee curve is chosen.
    setResultButtons(false);

    connect(m_generate, &QPushButton::clicked, this, &ConsoleWindow::generate);
    connect(m_report, &QPushButton::clicked, this, &ConsoleWindow::showReport);
    connect(m_export, &QPushButton::clicked, this, &ConsoleWindow::exportSheet);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // clicked, unlike toggled, is not sent when code calls setChecked(), so the handlers may set
    // these boxes and buttons themselves without being called again.
    connect(m_period, &QCheckBox::clicked, this, [this](bool on) { setPeriodOn(on); });
    connect(m_allItems, &QRadioButton::clicked, this, [this] { setItemSelection(false); });
    connect(m_oneItem, &QRadioButton::clicked, this, [this] { setItemSelection(true); });
    connect(m_kindButtons, &QButtonGroup::idClicked, this, [this](int id) { setItemKind(id); });
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int id) { setChoice(id); });
    connect(m_pick, &QToolButton::clicked, this, &ConsoleWindow::pickItem);
    connect(m_all, &QToolButton::clicked, this, [this] {
        discard();
        allItems();
    });
    for (QCheckBox *b : m_kindBoxes)
        connect(b, &QCheckBox::clicked, this, &ConsoleWindow::kindBoxClicked);

    // Enter moves to the next control (the window previews every key); the code and
    // date edits act on entering and leaving.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Has an effect only before the first show, when start() reads both paths. An empty first path
// means the default one.
void ConsoleWindow::setSettingsPaths(const QString &zodi, const QString &companies)
{
    m_zodiPath = zodi;
    m_listPath = companies;
}

// The settings are read on the first show and not in the constructor, which leaves the caller time
// to set the paths. Later shows skip start().
void ConsoleWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started)
        start();
}

bool ConsoleWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        // Returning true swallows the key, so Enter on a button moves on instead of pressing it.
        // Moving on also takes the focus from an edit, which triggers its leave handler below.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        break;
    }
    case QEvent::Resize:
        // Half the viewport's width per cell gives two columns: 301 pixels make cells of 150. The
        // lower limit of 1 keeps the cell width positive while the viewport has almost none.
        if (watched == m_list->viewport())
            m_list->setGridSize(QSize(std::max(1, m_list->viewport()->width() / 2),
                                      m_list->fontMetrics().height() + 6));
        break;
    case QEvent::FocusIn:
        if (watched == m_code)
            enterItemCode();
        break;
    // Qt also sends focus events when the window as a whole loses or regains activation, so these
    // handlers run then too, not only on moving between controls.
    case QEvent::FocusOut:
        if (watched == m_code)
            leaveItemCode();
        else if (watched == m_date1)
            leaveStartDate();
        else if (watched == m_date2)
            leaveEndDate();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ConsoleWindow::start()
{
    // Set before the work, so that another show event arriving meanwhile does not start it twice.
    m_started = true;
    // 1. Zodi.ini; its errors do not stop the start.
    const console::StartSettings zs =
        console::readZodi(m_zodiPath.isEmpty() ? zodi::defaultPath() : m_zodiPath);
    m_current = zs.connection;
    if (!skins::isNone(zs.skin))
        skins::apply(zs.skin);
    // 2. The companies, each under its entry number.
    m_companies = console::readCompanies(m_current, nullptr, m_listPath);
    m_current = console::startConnection(m_companies, m_current);
    m_list->clear();
    // Unlisted companies get no row, so a row index is not an index into m_companies: with the
    // second of three unlisted, row 1 is the third company. The number stored in UserRole is the
    // link that generate() uses.
    for (const console::Company &c : m_companies) {
        if (!c.listed())
            continue;
        auto *item = new QListWidgetItem(c.name, m_list);
        item->setData(Qt::UserRole, c.number);
        item->setToolTip(c.name); // a name longer than its half of the list is cut there
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // 3. All ticked.
        item->setCheckState(Qt::Checked);
    }
    // 4. The results start empty.
    m_summary.clear();
    // 5. The start connection and the EPI list; a failure is silent here.
    const console::ConnectResult r = m_conn.connect(m_current);
    // Silent is the one result that ends the program. Any other failure leaves the item list empty
    // and the window usable, and later actions try to connect again.
    if (r.status == console::ConnectResult::Silent) {
        endSilent();
        return;
    }
    m_items.clear();
    if (r.ok())
        m_items.fill(m_conn.db(), itemkind::epis());
}

void ConsoleWindow::setResultButtons(bool on)
{
    m_report->setEnabled(on);
    m_export->setEnabled(on);
}

// Called when a criterion changes, so that old figures are not shown under new settings. m_curve
// and m_synthesis need no clearing because they are rebuilt for each report and export.
void ConsoleWindow::discard()
{
    m_summary.clear();
    setResultButtons(false);
}

int ConsoleWindow::choice() const { return m_choices->checkedId(); }

bool ConsoleWindow::financial() const { return m_financeira->isChecked(); }

// checkedId() is -1 when no button is checked; that counts as the first kind.
const ItemKind &ConsoleWindow::selectedKind() const
{
    const int id = m_kindButtons->checkedId();
    return *kindAt(id < 0 ? 0 : id);
}

// Connects to whatever m_current holds, which after a run is the last company visited. An ordinary
// failure fills *error and is shown only if reportError is set. A Silent result shows its own
// messages, ends the program and leaves *error untouched, so a caller with its own message must
// look at m_ended first.
bool ConsoleWindow::conectaBase(bool reportError, QString *error)
{
    const console::ConnectResult r = m_conn.connect(m_current);
    if (r.ok())
        return true;
    if (r.status == console::ConnectResult::Silent) {
        endSilent();
    } else {
        if (error)
            *error = r.error;
        if (reportError)
            tav::error(r.error);
    }
    return false;
}

void ConsoleWindow::endSilent()
{
    tav::error(console::ConsoleConnection::timeoutMessage());
    tav::error(console::ConsoleConnection::notOpenedMessage(m_current.database));
    // Set so that generate(), on getting false back from conectaBase(), does not add a further
    // error message.
    m_ended = true;
    close();
    // Asks the event loop to return 1, which closing the window alone would not do.
    QCoreApplication::exit(1);
}

void ConsoleWindow::fillItems()
{
    m_items.fill(m_conn.db(), selectedKind());
}

// Serves both the click on the box and setChoice(), which switches the period on by itself; hence
// the box is brought into line first. Switching on fills in the last 30 days, replacing what the
// edits held, and switching off empties them.
void ConsoleWindow::setPeriodOn(bool on)
{
    discard();
    if (m_period->isChecked() != on)
        m_period->setChecked(on);
    if (on) {
        m_date1->setText(fmt::date(tav::today().addDays(-30)));
        m_date2->setText(fmt::date(tav::today()));
    } else {
        m_date1->clear();
        m_date2->clear();
    }
    m_date1->setEnabled(on);
    m_date2->setEnabled(on);
}

// Both panels are hidden before one is shown, so the layout does not have to make room for the two
// together.
void ConsoleWindow::setItemSelection(bool one)
{
    discard();
    (one ? m_oneItem : m_allItems)->setChecked(true);
    m_kindsPanel->hide();
    m_itemPanel->hide();
    (one ? m_itemPanel : m_kindsPanel)->show();
}

// The typed code belongs to the previous kind, so the selection goes back to all items before the
// list of the new kind is loaded.
void ConsoleWindow::setItemKind(int kind)
{
    discard();
    if (QAbstractButton *b = m_kindButtons->button(kind))
        b->setChecked(true);
    allItems();
    if (conectaBase(true))
        fillItems();
}

// Reloads the list on each entry, so that leaveItemCode() checks the code against the selected
// kind in the database connected now.
void ConsoleWindow::enterItemCode()
{
    discard();
    if (conectaBase(true))
        fillItems();
}

void ConsoleWindow::allItems()
{
    m_code->setText(QStringLiteral("Todos"));
    m_itemName->setText(QStringLiteral("Todos os itens"));
}

void ConsoleWindow::notRegistered()
{
    static const QString texts[] = {QStringLiteral("EPI não cadastrado!"), QStringLiteral("Ferramenta não cadastrada!"),
                                    QStringLiteral("Item não cadastrado!")};
    // The texts follow the button ids; qMax turns the -1 of an unchecked group into the first
    // text.
    const int id = qMax(0, m_kindButtons->checkedId());
    tav::info(texts[id]);
    allItems();
}

void ConsoleWindow::leaveItemCode()
{
    if (m_code->text().isEmpty())
        return;
    // The padded form goes to the session and back into the edit, so the lookup here, the picker
    // and criteria() all work with the same code.
    const QString code = console::padCode(m_code->text());
    session().CodigoItemAtual = code;
    m_code->setText(code);
    if (m_items.contains(code))
        m_itemName->setText(m_items.name(code));
    else
        notRegistered();
}

// The session carries the picker's data both ways: kind and current code are put there first, and
// the code is read back from it afterwards. The list is refilled before, so the result is checked
// against the same kind.
void ConsoleWindow::pickItem()
{
    discard();
    if (!conectaBase(true))
        return;
    fillItems();
    Session &s = session();
    s.TipoItemAtual = QString(selectedKind().letter);
    s.CodigoItemAtual = m_code->text();
    pickers::chooseItem(m_conn.db(), s.TipoItemAtual, s.CodigoItemAtual, false, this, false);
    // Closed without a choice: the code it had is looked up like a typed one.
    const QString code = s.CodigoItemAtual;
    if (m_items.contains(code)) {
        m_code->setText(code);
        m_itemName->setText(m_items.name(code));
    } else {
        notRegistered();
    }
}

void ConsoleWindow::leaveStartDate() { discard(); }

// In the six-month choice the end date decides the whole period, so leaving it recalculates the
// month windows and overwrites the start date as well. Leaving the start date only discards the
// results.
void ConsoleWindow::leaveEndDate()
{
    discard();
    if (choice() == Semestre)
        calculaMeses();
}

// The employee curve does not use m_summary, so for that choice the buttons can come straight back
// on after the discard.
void ConsoleWindow::kindBoxClicked()
{
    discard();
    if (choice() == CurvaEmpregados)
        setResultButtons(true);
}

// The windows run from newest to oldest: entry 0 ends the period and entry 6, the seventh, begins
// it. The edits are rewritten only when the full number of windows came back; m_months is replaced
// in any case, and criteria() hands it on.
void ConsoleWindow::calculaMeses()
{
    const QDate end = fmt::parseDate(m_date2->text());
    m_months = fmt::monthWindows(end);
    if (m_months.size() == fmt::kMonthWindows) {
        m_date1->setText(fmt::date(m_months.at(6).first));
        m_date2->setText(fmt::date(m_months.at(0).last));
    }
}

// Changing between the plain list orders keeps m_summary, so one run can be shown in each of them
// without generating again.
void ConsoleWindow::setChoice(int c)
{
    if (QAbstractButton *b = m_choices->button(c))
        b->setChecked(true);
    m_kindOfReport->setEnabled(false);
    // The same as c >= CurvaItens: in caption order the ids 4 to 8, that is the curves, the
    // syntheses and the six months. The six months are switched off again just below.
    if (c > CurvaItens - 1)
        m_kindOfReport->setEnabled(true);
    // This choice needs a period, so it is switched on if it was off; one already set keeps its
    // end date. calculaMeses() must follow, as it reads that date. The box is then locked until
    // another choice is made.
    if (c == Semestre) {
        if (!m_period->isChecked())
            setPeriodOn(true);
        m_kindOfReport->setEnabled(false);
        calculaMeses();
        m_period->setEnabled(false);
    } else {
        m_period->setEnabled(true);
    }
    if (c == CurvaEmpregados)
        setResultButtons(true);
}

// Both dates are written even when one is invalid. criteria() can ignore the result because
// generate() has already checked the start and repaired the end.
bool ConsoleWindow::periodDates(QDate *from, QDate *to) const
{
    *from = fmt::parseDate(m_date1->text());
    *to = fmt::parseDate(m_date2->text());
    return from->isValid() && to->isValid();
}

console::Criteria ConsoleWindow::criteria() const
{
    console::Criteria c;
    if (m_oneItem->isChecked()) {
        c.kinds << &selectedKind();
        const QString code = m_code->text();
        if (!code.left(5).startsWith(QLatin1String("Todos")))
            c.item = code;
    } else {
        for (int i = 0; i < 3; ++i)
            if (m_kindBoxes[i]->isChecked())
                c.kinds << kindAt(i);
    }
    if (m_period->isChecked()) {
        c.period.on = true;
        periodDates(&c.period.from, &c.period.to);
    }
    c.semester = choice() == Semestre;
    c.months = m_months;
    return c;
}

console::Order ConsoleWindow::order() const
{
    switch (choice()) {
    case EmpresaNome:
        return console::Order::EmpresaTipoDescricao;
    case Codigo:
        return console::Order::TipoCodigo;
    case Nome:
        return console::Order::TipoDescricao;
    // Covers the company and code order, the first choice. The reports and exports call order()
    // only for the four list choices.
    default:
        return console::Order::EmpresaTipoCodigo;
    }
}

void ConsoleWindow::generate()
{
    // 1.
    m_summary.clear();
    setResultButtons(false);
    // 2. The period: a start date is needed; a missing or earlier end becomes the start.
    if (m_period->isChecked()) {
        // Stops before any database is opened; the old summary is gone by then and the buttons are
        // off.
        if (m_date1->text().startsWith(QLatin1Char(' ')) || !fmt::parseDate(m_date1->text()).isValid()) {
            tav::info(QStringLiteral("Data inicial não informada!"));
            return;
        }
        // For example, a start of 10 March with an end of 5 March becomes the single day 10 March.
        // The edit itself is changed, so the user sees the period that was used.
        const QDate from = fmt::parseDate(m_date1->text());
        const QDate to = fmt::parseDate(m_date2->text());
        if (!to.isValid() || from > to)
            m_date2->setText(fmt::date(from));
    }
    // Has to come after the repair of the end date, because criteria() parses the edits again. The
    // one copy serves all companies, so they are queried alike.
    const console::Criteria c = criteria();
    // 3. Every ticked entry, by its company number.
    QSet<int> ticked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            ticked.insert(m_list->item(i)->data(Qt::UserRole).toInt());
    for (const console::Company &company : m_companies) {
        if (!ticked.contains(company.number))
            continue;
        // Both members keep the last company visited after the loop. buildEmployeeCurve() relies
        // on that: it queries the connection left open and uses the name in its error message.
        m_current = company.connection;
        m_empresaAtual = company.name;
        QString error;
        // Asked not to show the error itself, so that the message can begin with the company's
        // name. Leaving here skips the remaining companies, with the result buttons still off from
        // step 1.
        if (!conectaBase(false, &error)) {
            if (!m_ended) // a company that cannot be opened stops the run
                tav::error(QStringLiteral("Empresa %1: %2").arg(company.name.trimmed(), error));
            return;
        }
        // For the employee curve the loop only opens each ticked company in turn; the query waits
        // until the report or export is asked for.
        if (choice() == CurvaEmpregados)
            continue;
        Hourglass wait;
        if (!m_summary.addCompany(m_conn.db(), m_empresaAtual, c, &error)) {
            tav::error(error);
            return;
        }
    }
    // 4.
    if (choice() == CurvaEmpregados)
        setResultButtons(true);
    else if (!m_summary.isEmpty())
        setResultButtons(true);
    // 5.
    tav::info(QStringLiteral("Finalização da geração da consulta. Já pode imprimir/exportar!"));
}

// Unlike criteria(), this takes the kinds from the boxes even when one item is selected, and hands
// on the code text as it stands, together with a flag saying whether it applies. It connects only
// when nothing is open, so normally it reads the company visited last. False means that the user
// has already been told.
bool ConsoleWindow::buildEmployeeCurve()
{
    console::EmployeeCurveCriteria ec;
    for (int i = 0; i < 3; ++i)
        if (m_kindBoxes[i]->isChecked())
            ec.kinds << kindAt(i);
    ec.oneItem = m_oneItem->isChecked();
    ec.item = m_code->text();
    if (m_period->isChecked()) {
        ec.period.on = true;
        periodDates(&ec.period.from, &ec.period.to);
    }
    ec.financial = financial();
    if (!m_conn.isOpen() && !conectaBase(true))
        return false;
    Hourglass wait;
    QString error;
    if (!console::buildEmployeeCurve(m_conn.db(), ec, &m_curve, &error)) {
        // Named as a failing run names it: the company connected last.
        const QString company = m_empresaAtual.trimmed().isEmpty() ? m_current.database : m_empresaAtual.trimmed();
        tav::error(QStringLiteral("Empresa %1: %2").arg(company, error));
        return false;
    }
    return true;
}

void ConsoleWindow::showReport()
{
    // Optional because each choice builds its own report; the branches that set none return, so it
    // is filled when it is dereferenced below.
    std::optional<report::Report> r;
    switch (choice()) {
    case EmpresaCodigo:
    case EmpresaNome:
        r = console::movementReport(m_summary.sorted(order()), true);
        break;
    case Codigo:
    case Nome:
        r = console::movementReport(m_summary.sorted(order()), false);
        break;
    case CurvaItens: {
        // The braces of this case end the hourglass before the preview opens.
        Hourglass wait;
        // Built again each time, because switching between the physical and the financial figures
        // does not discard the summary and must still change the result.
        m_curve = console::buildItemCurve(m_summary, financial());
        r = console::itemCurveReport(m_curve, financial());
        break;
    }
    case SinteseCodigo:
    case SinteseDescricao:
        m_synthesis = console::buildSynthesis(m_summary, m_companies, financial(), choice() == SinteseDescricao);
        r = console::synthesisReport(m_synthesis, console::synthesisLegend(m_companies), financial());
        break;
    case Semestre:
        r = console::semesterReport(m_summary.semesterSorted(), m_months);
        break;
    case CurvaEmpregados:
        if (!buildEmployeeCurve())
            return;
        r = console::employeeCurveReport(m_curve, financial());
        break;
    default:
        return;
    }
    report::PreparedReport prepared(std::move(*r));
    report::showPreview(prepared, this);
}

// Follows the same choices as showReport() but builds tables. The four list choices share one
// table and title and differ only in the order of the rows.
void ConsoleWindow::exportSheet()
{
    console::ResultTable t;
    QString title;
    switch (choice()) {
    case EmpresaCodigo:
    case EmpresaNome:
    case Codigo:
    case Nome:
        t = console::summaryTable(m_summary.sorted(order()));
        title = QStringLiteral("Resumo");
        break;
    case CurvaItens:
        m_curve = console::buildItemCurve(m_summary, financial());
        t = console::itemCurveTable(m_curve);
        title = console::itemCurveTitle(financial());
        break;
    case SinteseCodigo:
    case SinteseDescricao:
        m_synthesis = console::buildSynthesis(m_summary, m_companies, financial(), choice() == SinteseDescricao);
        t = console::synthesisTable(m_synthesis);
        title = console::synthesisTitle(financial());
        break;
    case Semestre:
        t = console::semesterTable(m_summary.semesterSorted());
        title = QStringLiteral("Entregas 6 meses");
        break;
    case CurvaEmpregados:
        // The message has been shown already, so nothing is added here.
        if (!buildEmployeeCurve())
            return;
        t = console::employeeCurveTable(m_curve);
        title = console::employeeCurveTitle(financial());
        break;
    default:
        return;
    }
    // Copied out first, because the next line moves the table into the model.
    const QString sheet = t.sheetName;
    console::ResultModel model(std::move(t));
    const sheet::ExportResult res = sheet::exportModel(model, sheet, title);
    // A failed export leaves the path of the last successful one in place.
    if (res.ok)
        m_lastExport = res.path;
}

} // namespace tav
