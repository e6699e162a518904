/*
 * Builds the dialog for loan terms, with two issuing tabs and a reprint tab, and runs preview,
 * issue and reprint from it. Rows read through LoanTermIssue are kept in vectors parallel to the
 * grid models, so a grid row number also indexes its vector and the two must be filled and cleared
 * together. Preview, issue and reprint all read the lending company first and end in showTerm. On
 * the reprint tab, numberLeft parses the number, filtroR fills the rows for it, and reimprime
 * prints from those rows.
 */
#include "loans/terms/windows/LoanTermWindow.h"
#include "loans/widgets/LoanWidgets.h"

#include "data/ItemKind.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "platform/report/Renderer.h"
#include "shell/settings/ZodiSettings.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QScreen>
#include <QTableView>

namespace tav::loans {

namespace {

// The kind index k used throughout this window: 0 for EPIs, 1 for tools, anything else for
// miscellaneous items. The arrays of headings, grids, models, rows and boxes share this order.
const ItemKind &kindAt(int i) { return i == 0 ? itemkind::epis() : i == 1 ? itemkind::tools() : itemkind::miscellaneous(); }

// The inverse of kindAt: a letter other than E or F gives 2.
int indexOf(QChar letter) { return letter == QLatin1Char('E') ? 0 : letter == QLatin1Char('F') ? 1 : 2; }

// Grid headings per page and kind (EPI, tool, misc item).
const char *const kHeadings[2][3] = {
    {"Titulares com Termo de EPI para imprimir", "Titulares c/ Termos de FERRAMENTA para imprimir",
     "Titulares com Termo de Itens diversos para imprimir"},
    {"Titulares c/ Termos de EPI de devolução para imprimir", "Titulares c/ Termos de FERRAMENTA de devolução para imprimir",
     "Titulares c/ Termos de itens diversos de devolução para imprimir"},
};
const char *const kKindBoxes[3] = {"EPI", "Ferramenta", "Itens diversos"};
const char *const kReprintTabs[3] = {"EPIs", "Ferramentas", "Itens diversos"};
const char *const kReprintItem[3] = {"EPI", "Ferramenta", "Insumo"};
// The lists show the tool grid first, as the window always did.
const int kShownOrder[3] = {1, 0, 2};

// Read-only and without focus, so Tab passes over it; its text is set from code, in holderChosen.
QLineEdit *displayField(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #ffff99; color: black; }"));
    return e;
}

// Ticking one box clears the other two; all three may stay clear.
void exclusiveBoxes(QCheckBox *const (&boxes)[3])
{
    // The handlers keep a reference to the array, so it must outlive the boxes; a member array of
    // the window is passed, not a local one.
    for (int k = 0; k < 3; ++k)
        QObject::connect(boxes[k], &QCheckBox::toggled, boxes[k], [&boxes, k](bool on) {
            // Clearing a box below emits toggled(false) and enters that box's own handler, which
            // stops here. With box 0 ticked, ticking box 2 clears 0, whose handler returns at
            // once; box 1 was clear already and emits nothing.
            if (!on)
                return;
            for (int o = 0; o < 3; ++o)
                if (o != k)
                    boxes[o]->setChecked(false);
        });
}

// The positions in orders match the values of LoanTermOrder: 0 Codigo, 1 Nome, 2 DataEntrega.
// orderOf and orderChoice depend on that, so a new choice must be added in both places in the same
// order.
QGroupBox *orderBox(QRadioButton *(&orders)[3], const QString &name, QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Na impressão ordenar itens por ..."), parent);
    box->setObjectName(name);
    auto *l = new QHBoxLayout(box);
    const QString texts[3] = {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Data entrega")};
    for (int i = 0; i < 3; ++i) {
        orders[i] = new QRadioButton(texts[i], box);
        l->addWidget(orders[i]);
    }
    orders[0]->setChecked(true);
    return box;
}

QStandardItem *quantityCell(double v)
{
    QStandardItem *i = cell(loanQuantity(v));
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

// Builds the widgets; company, titles and holder lists are loaded by formShow when the window is
// first shown.
LoanTermWindow::LoanTermWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_issue(db), m_lending(db)
{
    setObjectName(QStringLiteral("TForm109"));
    setWindowTitle(QStringLiteral("Termos para empréstimos"));
    auto *root = new QVBoxLayout(this);
    auto *banner = new QLabel(QStringLiteral("Emissão de termos para empréstimo"), this);
    banner->setObjectName(QStringLiteral("Label1"));
    QFont bf = banner->font();
    bf.setBold(true);
    bf.setPointSizeF(bf.pointSizeF() * 1.4);
    banner->setFont(bf);
    banner->setAlignment(Qt::AlignCenter);
    root->addWidget(banner);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The order of the tabs matters: pages 0 and 1 index m_tabs, and page 2 is the reprint tab,
    // which the handler below and the page == 2 tests rely on.
    m_pages->addTab(buildIssueTab(0, TermType::Responsibility), QStringLiteral("Termos de responsabilidade"));
    m_pages->addTab(buildIssueTab(1, TermType::Return), QStringLiteral("Termo de devolução"));
    m_pages->addTab(buildReprintTab(), QStringLiteral("Reimpressão de termos"));
    // Entering the reprint tab starts it afresh, so rows and number from an earlier visit are
    // gone.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 2)
            clearReprint();
    });
    root->addWidget(m_pages, 1);
    // The start size, from which the bound below widens the window. From a width of 1100, a screen
    // with 1920 available gives 1840, cut to 1440; 1366 gives 1286; 1024 gives 944, less than the
    // current width, so 1100 stays.
    resize(1100, 640);
    // Wider where the screen has room, so the lists read whole.
    if (const QScreen *sc = screen())
        resize(qBound(width(), sc->availableGeometry().width() - 80, 1440), height());
}

// Builds one issuing tab and stores its widgets in m_tabs[page]. The object names are numbered
// across both tabs: on page 1 the grid for k = 2 is DBGrid6 (1 * 3 + 2 + 1) and the two display
// fields are Edit3 and Edit4.
QWidget *LoanTermWindow::buildIssueTab(int page, TermType type)
{
    IssueTab &t = m_tabs[page];
    t.type = type;
    auto *w = new QWidget(m_pages);
    w->setObjectName(QStringLiteral("TabSheet%1").arg(page + 1));
    auto *lay = new QHBoxLayout(w);
    auto *lists = new QVBoxLayout;
    // The grids are laid out as 1, 0, 2, but k stays the kind index, so arrays and object names do
    // not follow the order on screen.
    for (int shown : kShownOrder) {
        const int k = shown;
        t.models[k] = new QStandardItemModel(w);
        t.models[k]->setHorizontalHeaderLabels({QStringLiteral("Empresa"), QStringLiteral("Nome"),
                                                QStringLiteral("Matrícula"), QStringLiteral("Nome")});
        auto *heading = new QLabel(QString::fromUtf8(kHeadings[page][k]), w);
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        lists->addWidget(heading);
        t.grids[k] = readOnlyGrid(t.models[k], QStringLiteral("DBGrid%1").arg(page * 3 + k + 1), 3, w);
        // page and k are captured by value because they are locals that are gone by the time of
        // the double click.
        connect(t.grids[k], &QTableView::doubleClicked, this,
                [this, page, k](const QModelIndex &i) { holderChosen(page, k, i.row()); });
        lists->addWidget(t.grids[k], 1);
    }
    lay->addLayout(lists, 3);

    auto *side = new QVBoxLayout;
    auto *form = new QFormLayout;
    t.entidade = displayField(QStringLiteral("Edit%1").arg(page * 2 + 1), w);
    t.titular = displayField(QStringLiteral("Edit%1").arg(page * 2 + 2), w);
    form->addRow(QStringLiteral("Entidade"), t.entidade);
    form->addRow(QStringLiteral("Titular"), t.titular);
    side->addLayout(form);
    auto *kinds = new QGroupBox(w);
    auto *kl = new QHBoxLayout(kinds);
    for (int k = 0; k < 3; ++k) {
        t.kinds[k] = new QCheckBox(QString::fromUtf8(kKindBoxes[k]), kinds);
        t.kinds[k]->setObjectName(QStringLiteral("CheckBox%1").arg(page * 3 + k + 1));
        kl->addWidget(t.kinds[k]);
    }
    exclusiveBoxes(t.kinds);
    side->addWidget(kinds);
    // The return tab gets neither the order choice nor the signature box, so code shared by both
    // tabs tests those pointers before using them.
    if (type == TermType::Responsibility) {
        side->addWidget(orderBox(t.orders, QStringLiteral("RadioGroup1"), w));
        t.assinatura = new QCheckBox(QStringLiteral("Assinatura individual para cada item"), w);
        t.assinatura->setObjectName(QStringLiteral("CheckBox7"));
        side->addWidget(t.assinatura);
    }
    side->addWidget(companyBox(page, w));
    side->addStretch(1);
    auto *buttons = new QHBoxLayout;
    t.visualiza = tallButton(QStringLiteral("Visualiza termo"), QStringLiteral("btVisualiza%1").arg(page + 1), w);
    t.emite = tallButton(QStringLiteral("Emite termo"), QStringLiteral("btEmite%1").arg(page + 1), w);
    auto *fecha = tallButton(QStringLiteral("Fecha"), QStringLiteral("btFecha%1").arg(page + 1), w);
    for (QPushButton *b : {t.visualiza, t.emite, fecha})
        buttons->addWidget(b);
    side->addLayout(buttons);
    connect(t.visualiza, &QPushButton::clicked, this, [this, page] { visualiza(page); });
    connect(t.emite, &QPushButton::clicked, this, [this, page] { emite(page); });
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    lay->addLayout(side, 0);
    return w;
}

// Each tab has its own label and arrows, but they all work on the one m_lending: moving to another
// company on one tab changes it for all three.
QWidget *LoanTermWindow::companyBox(int page, QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Empresa cedente"), parent);
    box->setObjectName(QStringLiteral("GroupCedente%1").arg(page + 1));
    auto *l = new QHBoxLayout(box);
    m_priorCompany[page] = new QPushButton(QStringLiteral("◄"), box);
    m_priorCompany[page]->setObjectName(QStringLiteral("btEmpresaAnterior%1").arg(page + 1));
    m_priorCompany[page]->setToolTip(QStringLiteral("Empresa anterior"));
    m_nextCompany[page] = new QPushButton(QStringLiteral("►"), box);
    m_nextCompany[page]->setObjectName(QStringLiteral("btEmpresaSeguinte%1").arg(page + 1));
    m_nextCompany[page]->setToolTip(QStringLiteral("Próxima empresa"));
    m_company[page] = new QLabel(box);
    m_company[page]->setObjectName(QStringLiteral("DBText%1").arg(page + 1));
    m_company[page]->setWordWrap(true);
    QFont f = m_company[page]->font();
    f.setBold(true);
    m_company[page]->setFont(f);
    for (QPushButton *b : {m_priorCompany[page], m_nextCompany[page]}) {
        // Push buttons in a QDialog are auto-default unless told otherwise; this keeps Enter from
        // pressing an arrow and changing the company.
        b->setAutoDefault(false);
        grid::fitSmallButton(b);
    }
    l->addWidget(m_company[page], 1);
    l->addWidget(m_priorCompany[page]);
    l->addWidget(m_nextCompany[page]);
    connect(m_priorCompany[page], &QPushButton::clicked, this, [this] { moveCompany(false); });
    connect(m_nextCompany[page], &QPushButton::clicked, this, [this] { moveCompany(true); });
    return box;
}

QWidget *LoanTermWindow::buildReprintTab()
{
    auto *w = new QWidget(m_pages);
    w->setObjectName(QStringLiteral("TabSheet3"));
    auto *lay = new QHBoxLayout(w);
    m_reprintPages = new QTabWidget(w);
    m_reprintPages->setObjectName(QStringLiteral("PageControl2"));
    for (int k = 0; k < 3; ++k) {
        m_reprintModels[k] = new QStandardItemModel(w);
        m_reprintModels[k]->setHorizontalHeaderLabels(
            {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Dt Entrega"), QStringLiteral("Código"),
             QStringLiteral("Patrimônio"), QString::fromUtf8(kReprintItem[k]), QStringLiteral("Qtdade")});
        // The names go on from the six grids of the issuing tabs: DBGrid7 to DBGrid9.
        m_reprintGrids[k] = readOnlyGrid(m_reprintModels[k], QStringLiteral("DBGrid%1").arg(7 + k), 5, w);
        m_reprintPages->addTab(m_reprintGrids[k], QString::fromUtf8(kReprintTabs[k]));
    }
    lay->addWidget(m_reprintPages, 3);

    auto *side = new QVBoxLayout;
    auto *form = new QFormLayout;
    m_numero = new QLineEdit(w);
    m_numero->setObjectName(QStringLiteral("Edit5"));
    // Eleven characters still allow more than an int holds: 99999999999 fits the field but fails
    // toInt, and numberLeft then treats it as invalid.
    m_numero->setMaxLength(11);
    // The field's focus events reach the window through this filter; without it leaving the field
    // would not start the search.
    m_numero->installEventFilter(this);
    form->addRow(QStringLiteral("Número do termo"), m_numero);
    side->addLayout(form);
    auto *types = new QGroupBox(w);
    auto *tl = new QHBoxLayout(types);
    m_resp = new QRadioButton(QStringLiteral("Termo de Responsabilidade"), types);
    m_resp->setObjectName(QStringLiteral("RadioButton1"));
    m_devol = new QRadioButton(QStringLiteral("Termo de Devolução"), types);
    m_devol->setObjectName(QStringLiteral("RadioButton2"));
    m_resp->setChecked(true);
    tl->addWidget(m_resp);
    tl->addWidget(m_devol);
    side->addWidget(types);
    // clicked is used because toggled would fire for both buttons on one change and run the search
    // twice. It also stays silent for setChecked calls made in code.
    for (QRadioButton *r : {m_resp, m_devol})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (!m_numero->text().isEmpty())
                numberLeft();
        });
    m_reprintAssinatura = new QCheckBox(QStringLiteral("Assinatura individual para cada item"), w);
    m_reprintAssinatura->setObjectName(QStringLiteral("CheckBox8"));
    side->addWidget(m_reprintAssinatura);
    side->addWidget(orderBox(m_reprintOrders, QStringLiteral("RadioGroup2"), w));
    side->addWidget(companyBox(2, w));
    side->addStretch(1);
    auto *buttons = new QHBoxLayout;
    m_reimprime = tallButton(QStringLiteral("Reimprime termo"), QStringLiteral("btReimprime"), w);
    auto *fecha = tallButton(QStringLiteral("Fecha"), QStringLiteral("btFecha3"), w);
    buttons->addWidget(m_reimprime);
    buttons->addWidget(fecha);
    side->addLayout(buttons);
    connect(m_reimprime, &QPushButton::clicked, this, &LoanTermWindow::reimprime);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    lay->addLayout(side, 0);
    return w;
}

// For the issuing tabs alone: page must be 0 or 1, as m_tabs is indexed with it directly.
QTableView *LoanTermWindow::holderGrid(int page, QChar kind) const { return m_tabs[page].grids[indexOf(kind)]; }
QCheckBox *LoanTermWindow::kindBox(int page, QChar kind) const { return m_tabs[page].kinds[indexOf(kind)]; }
// Any page other than 2 gets the box of the responsibility tab, since the return tab has none;
// orderChoice follows the same rule.
QCheckBox *LoanTermWindow::signatureSwitch(int page) const { return page == 2 ? m_reprintAssinatura : m_tabs[0].assinatura; }
QRadioButton *LoanTermWindow::orderChoice(int page, LoanTermOrder order) const
{
    return (page == 2 ? m_reprintOrders : m_tabs[0].orders)[int(order)];
}
QRadioButton *LoanTermWindow::reprintType(TermType type) const { return type == TermType::Responsibility ? m_resp : m_devol; }
QTableView *LoanTermWindow::reprintGrid(QChar kind) const { return m_reprintGrids[indexOf(kind)]; }

void LoanTermWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog gets a show event each time it is shown. The guard keeps later ones from running
    // formShow again, which would reset the company and the ticked kinds.
    if (m_firstShow.once()) {
        formShow();
    }
}

void LoanTermWindow::formShow()
{
    // Must come before showCompany, which displays the company m_lending currently stands on.
    m_lending.first();
    showCompany();
    // All fifteen titles are read, so the missing ones are written back with their defaults.
    for (const QString &key : zodi::termTitleKeys())
        m_titles.insert(key, zodi::termTitle(key));
    // Starts with tools ticked on the responsibility tab and EPIs on the return tab, so a preview
    // can be asked for without choosing a kind first.
    m_tabs[0].kinds[indexOf(QLatin1Char('F'))]->setChecked(true);
    m_tabs[1].kinds[indexOf(QLatin1Char('E'))]->setChecked(true);
    atualiza();
}

// Watches the number field and passes every event on to the base class, so the field still handles
// its own focus changes.
bool LoanTermWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_numero) {
        if (event->type() == QEvent::FocusIn) {
            // Going into the field empties models and rows together, so reimprime finds nothing to
            // print until a number has been looked up again.
            for (int k = 0; k < 3; ++k) {
                m_reprintModels[k]->removeRows(0, m_reprintModels[k]->rowCount());
                m_reprintRows[k].clear();
            }
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason r = static_cast<QFocusEvent *>(event)->reason();
            // Losing focus because another window became active or a popup opened does not count
            // as leaving the field, so no search runs and no message appears.
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
                numberLeft();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reloads the six holder lists, three kinds on each issuing tab. emite calls it after an attempt,
// because stamped loans are no longer pending.
void LoanTermWindow::atualiza()
{
    for (int page = 0; page < 2; ++page)
        for (int k = 0; k < 3; ++k)
            fillHolders(page, k);
}

void LoanTermWindow::fillHolders(int page, int k)
{
    IssueTab &t = m_tabs[page];
    t.rows[k] = m_issue.holders(t.type, kindAt(k));
    QStandardItemModel *m = t.models[k];
    // removeRows keeps the column headings, which clear() would drop as well.
    m->removeRows(0, m->rowCount());
    for (const LoanHolderRow &r : std::as_const(t.rows[k]))
        m->appendRow({cell(r.empresa), cell(r.nomeEntidade), cell(r.matricula), cell(r.nome)});
    // Selecting the first row makes the holder that currentHolder will return visible in the grid.
    if (!t.rows[k].isEmpty())
        t.grids[k]->setCurrentIndex(m->index(0, 0));
}

// Double-clicking a holder shows its names and ticks its kind, which clears the other two boxes
// through exclusiveBoxes. The two fields are for display: preview and issue take the holder from
// the current row of the ticked kind's grid.
void LoanTermWindow::holderChosen(int page, int k, int row)
{
    IssueTab &t = m_tabs[page];
    if (row < 0 || row >= t.rows[k].size())
        return;
    t.entidade->setText(t.rows[k].at(row).nomeEntidade);
    t.titular->setText(t.rows[k].at(row).nome);
    t.kinds[k]->setChecked(true);
}

int LoanTermWindow::tickedKind(int page) const
{
    for (int k = 0; k < 3; ++k)
        if (m_tabs[page].kinds[k]->isChecked())
            return k;
    // No box is ticked; callers test for a negative value before using it as an index.
    return -1;
}

bool LoanTermWindow::currentHolder(int page, int k, LoanHolderRow *out) const
{
    const IssueTab &t = m_tabs[page];
    // The empty case must go first: the upper bound below would otherwise be -1, and there would
    // be no row to copy.
    if (t.rows[k].isEmpty())
        return false;
    // A grid without a current row reports -1, which becomes row 0. With three rows, -1 gives 0, 1
    // stays 1 and 7 would give 2.
    const int row = qBound(0, t.grids[k]->currentIndex().row(), int(t.rows[k].size()) - 1);
    *out = t.rows[k].at(row);
    return true;
}

LoanTermOrder LoanTermWindow::orderOf(QRadioButton *const (&orders)[3]) const
{
    // The pointers are tested because the return tab has no order buttons; the result there is
    // Codigo, which LoanTermIssue::read ignores for return terms.
    if (orders[1] && orders[1]->isChecked())
        return LoanTermOrder::Nome;
    if (orders[2] && orders[2]->isChecked())
        return LoanTermOrder::DataEntrega;
    return LoanTermOrder::Codigo;
}

// On failure the message has already been shown, so callers just return.
bool LoanTermWindow::readCompany(LoanCompany *out)
{
    QString error;
    if (readLoanCompany(m_db, m_lending.name(), out, &error))
        return true;
    tav::error(error);
    return false;
}

void LoanTermWindow::showTerm(const LoanLayout &layout, const LoanTermContent &content, const LoanCompany &company)
{
    LoanTermDocument doc;
    doc.layout = layout;
    doc.content = content;
    doc.company = company;
    // Must run before the report is built, since it settles the title, code and revision that go
    // into it. The title passed in comes from those formShow loaded; a key that is not there gives
    // an empty text.
    applyLoanHeaderRule(m_db, &doc, m_titles.value(loanTitleKey(layout)));
    report::PreparedReport prepared(buildLoanTermReport(doc));
    report::showPreview(prepared, this);
}

// Shows the pending lines as a preview: it takes no number and stamps nothing, so it can be
// repeated freely and leaves the holder in the list.
void LoanTermWindow::visualiza(int page)
{
    const int k = tickedKind(page);
    LoanHolderRow holder;
    if (k < 0 || !currentHolder(page, k, &holder))
        return;
    const IssueTab &t = m_tabs[page];
    LoanCompany company;
    if (!readCompany(&company))
        return;
    LoanTermContent content;
    QString error;
    if (!m_issue.read(t.type, kindAt(k), holder.matricula, holder.empresa, orderOf(t.orders), &content, &error)) {
        tav::error(error);
        return;
    }
    // The same rule as in LoanTermIssue::issue: a responsibility term without lines is not shown,
    // a return term is shown empty.
    if (t.type == TermType::Responsibility && content.lines.isEmpty()) {
        tav::info(k == 0 ? QStringLiteral("Nenhum envio para este titular") : QStringLiteral("Nenhum envio para o titular"));
        return;
    }
    content.numero = 0; // "CONSULTA"
    // The return tab has no signature box, so perItem is false there.
    const bool perItem = t.assinatura && t.assinatura->isChecked();
    showTerm(loanLayoutFor(t.type, kindAt(k).letter, perItem), content, company);
}

void LoanTermWindow::emite(int page)
{
    const int k = tickedKind(page);
    // With no kind ticked, the button simply refreshes the lists.
    if (k < 0) {
        atualiza();
        return;
    }
    LoanHolderRow holder;
    if (!currentHolder(page, k, &holder))
        return;
    const IssueTab &t = m_tabs[page];
    // The company first: a term that cannot show its company takes no number.
    LoanCompany company;
    if (!readCompany(&company))
        return;
    const bool perItem = t.assinatura && t.assinatura->isChecked();
    const LoanLayout &layout = loanLayoutFor(t.type, kindAt(k).letter, perItem);
    // layout and company are captured by reference, which holds because issue calls the function
    // before it returns. The preview opens inside this call, and the stamping follows once
    // showTerm comes back.
    const LoanTermResult r = m_issue.issue(t.type, kindAt(k), holder.matricula, holder.empresa, orderOf(t.orders),
                                           [&](const LoanTermContent &c) { showTerm(layout, c, company); });
    // noLines comes with ok false, so it is tested first; otherwise having nothing to print would
    // be reported as an error.
    if (r.noLines)
        tav::info(r.message);
    else if (!r.ok)
        tav::error(r.message);
    // Runs after failures too: a refused stamp means that some loans changed meanwhile, and the
    // lists should show their present state.
    atualiza();
}

void LoanTermWindow::moveCompany(bool forward)
{
    if (forward)
        m_lending.next();
    else
        m_lending.prior();
    showCompany();
}

void LoanTermWindow::showCompany()
{
    // The name is read once and written to the label of each tab, so the three do not differ.
    const QString name = m_lending.name();
    for (QLabel *l : m_company)
        l->setText(name);
}

// Puts the reprint tab back to its starting state: no rows, tab texts without counts, no number.
// The type, order and signature choices are left as they are.
void LoanTermWindow::clearReprint()
{
    for (int k = 0; k < 3; ++k) {
        m_reprintModels[k]->removeRows(0, m_reprintModels[k]->rowCount());
        m_reprintRows[k].clear();
        m_reprintPages->setTabText(k, QString::fromUtf8(kReprintTabs[k]));
    }
    // Holds back the field's signals while it is emptied, until the function ends.
    const QSignalBlocker b(m_numero);
    m_numero->clear();
    m_reprintNumber = 0;
}

void LoanTermWindow::numberLeft()
{
    bool ok = false;
    // Spaces around the number are accepted: " 152 " gives 152. An empty text, "12a" or a value
    // beyond the range of int clears ok.
    const int n = m_numero->text().trimmed().toInt(&ok);
    if (!ok) {
        // Rows, counts and number are dropped before the message opens, so the loans of an earlier
        // number cannot be reprinted under a failed entry.
        for (int k = 0; k < 3; ++k) {
            m_reprintModels[k]->removeRows(0, m_reprintModels[k]->rowCount());
            m_reprintRows[k].clear();
            m_reprintPages->setTabText(k, QString::fromUtf8(kReprintTabs[k]));
        }
        m_reprintNumber = 0;
        tav::info(QStringLiteral("Não parece ser um número válido"));
        return;
    }
    m_reprintNumber = n;
    filtroR();
}

// Looks up the current number for all three kinds, since one number can cover loans of several
// kinds. An unknown number leaves the three grids empty without a message.
void LoanTermWindow::filtroR()
{
    const TermType type = m_devol->isChecked() ? TermType::Return : TermType::Responsibility;
    for (int k = 0; k < 3; ++k) {
        // Back to the plain text first, so a count from the previous number does not stay on a
        // kind that now has no rows.
        m_reprintPages->setTabText(k, QString::fromUtf8(kReprintTabs[k]));
        m_reprintRows[k] = m_issue.termLoans(type, kindAt(k), m_reprintNumber);
        QStandardItemModel *m = m_reprintModels[k];
        m->removeRows(0, m->rowCount());
        for (const LoanReprintRow &r : std::as_const(m_reprintRows[k]))
            m->appendRow({cell(r.matricula), cell(r.nome), cell(r.dataEntrega), cell(r.codigo), cell(r.patrimonio),
                          cell(r.nomeItem), quantityCell(r.quantidade)});
        if (!m_reprintRows[k].isEmpty()) {
            // Four tool loans make the tab read "Ferramentas (4)".
            m_reprintPages->setTabText(k, QStringLiteral("%1 (%2)")
                                              .arg(QString::fromUtf8(kReprintTabs[k]))
                                              .arg(m_reprintRows[k].size()));
            // The last kind with rows ends up in front: with rows for kinds 0 and 2, tab 2 is the
            // one shown.
            m_reprintPages->setCurrentIndex(k);
        }
    }
}

// Prints the term found by filtroR, one preview after another for the kinds that have rows: a
// number with EPIs and tools gives two documents. Nothing is stamped, as the loans already carry
// the number.
void LoanTermWindow::reimprime()
{
    bool any = false;
    for (const auto &rows : m_reprintRows)
        any = any || !rows.isEmpty();
    if (!any) {
        tav::info(LoanTermIssue::noLinesMessage());
        return;
    }
    const TermType type = m_devol->isChecked() ? TermType::Return : TermType::Responsibility;
    // Read once and used for all the documents, before the first preview opens.
    LoanCompany company;
    if (!readCompany(&company))
        return;
    for (int k = 0; k < 3; ++k) {
        if (m_reprintRows[k].isEmpty())
            continue;
        const LoanReprintRow &first = m_reprintRows[k].first();
        LoanTermContent content;
        QString error;
        // The lines are read again because the listed rows lack what the document needs, such as
        // the holder's details, the contract and the reasons. This read also applies the chosen
        // order and sets the number to be printed.
        if (!m_issue.readIssued(type, kindAt(k), m_reprintNumber, first.matricula, first.empresa,
                                orderOf(m_reprintOrders), &content, &error)) {
            // An error ends the whole reprint: kinds already previewed stay done, the remaining
            // ones are not tried.
            tav::error(error);
            return;
        }
        showTerm(loanLayoutFor(type, kindAt(k).letter, m_reprintAssinatura->isChecked()), content, company);
    }
}

} // namespace tav::loans
