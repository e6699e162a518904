/*
 * Merges one registered term of an employee into another of the same type and kind. Leaving the
 * number field or picking an employee stores the number in session().MatriculaAtual, from which
 * monta reads the three lists; fillChoosers then copies the list of the chosen kind into the two
 * combo boxes. The kind buttons and the tabs are kept in step in both directions. agrupar acts on
 * the two chosen numbers and reloads everything afterwards. The queries take the employee from the
 * session and not from the field, so saiMatricula has to run before the lists can follow a new
 * number.
 */
#include "terms/returnterms/windows/TermGroupingWindow.h"
#include "terms/returnterms/windows/WindowGuard.h"

#include "data/WaitWindow.h"
#include "data/pickers/Pickers.h"
#include "data/view/GridLook.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"
#include "terms/core/TermData.h"
#include "terms/returnterms/windows/TermLookupWindows.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace tav::terms {

namespace {
// These three arrays share one index with m_kind, m_models and the tabs: 0 tools, 1 EPIs, 2 misc.
// Reordering one alone would check the wrong right or read the wrong kind.
const Kind kKinds[3] = {Kind::Tools, Kind::Epi, Kind::Misc};
const char *kRights[3] = {"HabFerr", "HabEPI", "HabInsumos"};
const QString kTabs[3] = {QStringLiteral("Ferramentas"), QStringLiteral("EPIs"), QStringLiteral("Itens diversos")};
} // namespace

// Only builds and wires the widgets; no term is read until the first showEvent.
TermGroupingWindow::TermGroupingWindow(QSqlDatabase db, QWidget *parent, CurrentEmployee current)
    : QDialog(parent), m_db(db), m_grouping(db), m_current(std::move(current))
{
    setObjectName(QStringLiteral("TForm72"));
    setWindowTitle(QStringLiteral("Agrupador de termos"));
    // An empty function would throw when showEvent or picker calls it, so the data module's
    // employee is the fallback.
    if (!m_current)
        m_current = currentEmployeeOfDataModule;
    opener = [this](bool d, const QString &m) { openTermReprint(m_db, d, m, this); };
    auto *root = new QVBoxLayout(this);
    auto *emp = new QGroupBox(QStringLiteral("Empregado"), this);
    auto *el = new QHBoxLayout(emp);
    el->addWidget(new QLabel(QStringLiteral("Matrícula"), emp));
    m_matricula = new QLineEdit(emp);
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    m_matricula->setMaxLength(8);
    m_matricula->setMaximumWidth(110);
    el->addWidget(m_matricula);
    auto *pick = new QToolButton(emp);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("Consulta de empregados"));
    el->addWidget(pick);
    m_nome = new QLabel(emp);
    m_nome->setObjectName(QStringLiteral("DBText1"));
    el->addWidget(m_nome, 1);
    root->addWidget(emp);
    connect(m_matricula, &QLineEdit::editingFinished, this, &TermGroupingWindow::saiMatricula);
    connect(pick, &QToolButton::clicked, this, &TermGroupingWindow::picker);

    auto *choices = new QHBoxLayout;
    auto *types = new QGroupBox(QStringLiteral("Tipo e termo"), this);
    types->setObjectName(QStringLiteral("RadioGroup1"));
    auto *tl = new QHBoxLayout(types);
    m_resp = new QRadioButton(QStringLiteral("Responsabilidade"), types);
    m_dev = new QRadioButton(QStringLiteral("Devolução"), types);
    tl->addWidget(m_resp);
    tl->addWidget(m_dev);
    m_resp->setChecked(true);
    // clicked comes from the user and not from setChecked, so code that sets a button itself must
    // also call monta, as selectType does.
    connect(m_resp, &QRadioButton::clicked, this, &TermGroupingWindow::monta);
    connect(m_dev, &QRadioButton::clicked, this, &TermGroupingWindow::monta);
    choices->addWidget(types);
    auto *kinds = new QGroupBox(QStringLiteral("Tipo de item"), this);
    kinds->setObjectName(QStringLiteral("RadioGroup2"));
    auto *kl = new QHBoxLayout(kinds);
    const QString names[3] = {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")};
    for (int k = 0; k < 3; ++k) {
        m_kind[k] = new QRadioButton(names[k], kinds);
        kl->addWidget(m_kind[k]);
        connect(m_kind[k], &QRadioButton::clicked, this, [this, k] { selectKind(k); });
    }
    m_kind[0]->setChecked(true);
    choices->addWidget(kinds);
    root->addLayout(choices);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    for (int k = 0; k < 3; ++k) {
        m_models[k] = new QStandardItemModel(this);
        m_models[k]->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Número")});
        auto *v = new QTableView(this);
        v->setObjectName(QStringLiteral("DBGrid%1").arg(k + 1));
        v->setModel(m_models[k]);
        grid::apply(v, {.stretchColumn = 1});
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->verticalHeader()->hide();
        m_tabs->addTab(v, kTabs[k]);
    }
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged, and fillChoosers needs the combo boxes created further down. The isChecked
    // test skips the change that selectKind makes itself; only a tab chosen directly gets its
    // button set and the choosers refilled here.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && !m_kind[i]->isChecked()) {
            m_kind[i]->setChecked(true);
            fillChoosers();
        }
    });
    root->addWidget(m_tabs, 1);

    auto *form = new QFormLayout;
    m_antigo = new QComboBox(this);
    m_antigo->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_novo = new QComboBox(this);
    m_novo->setObjectName(QStringLiteral("DBLookupComboBox2"));
    for (QComboBox *c : {m_antigo, m_novo})
        c->setMaxVisibleItems(14);
    form->addRow(QStringLiteral("Agrupar termos do número..."), m_antigo);
    form->addRow(QStringLiteral("... para o número"), m_novo);
    root->addLayout(form);

    auto *buttons = new QHBoxLayout;
    auto *agrupar = new QPushButton(QStringLiteral("Agrupar"), this);
    agrupar->setObjectName(QStringLiteral("sButton1"));
    auto *reimp = new QPushButton(QStringLiteral("Reimpressão do Termo"), this);
    reimp->setObjectName(QStringLiteral("sButton2"));
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton3"));
    for (QPushButton *b : {agrupar, reimp, fecha}) {
        // Buttons in a QDialog are auto-default, so without this Enter in the number field would
        // also press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(agrupar, &QPushButton::clicked, this, &TermGroupingWindow::agrupar);
    connect(reimp, &QPushButton::clicked, this, &TermGroupingWindow::reimpressao);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    root->addLayout(buttons);
    resize(620, 560);
}

void TermGroupingWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Later shows keep the employee, type and kind the user had. Setting the field's text does not
    // emit editingFinished, hence the direct call of saiMatricula at the end.
    if (!m_firstShow.once())
        return;
    m_resp->setChecked(true);
    m_kind[0]->setChecked(true);
    m_matricula->setText(m_current());
    m_tabs->setCurrentIndex(0);
    saiMatricula();
}

// The register's type letter: "D" for return, "R" for responsibility.
QString TermGroupingWindow::tipo() const { return m_dev->isChecked() ? QStringLiteral("D") : QStringLiteral("R"); }

int TermGroupingWindow::kindIndex() const
{
    for (int k = 0; k < 3; ++k)
        if (m_kind[k]->isChecked())
            return k;
    return 0;
}

// The button is set before the tab so that the currentChanged handler finds it checked and does
// nothing. fillChoosers is called here because no signal comes when the tab is already the current
// one.
void TermGroupingWindow::selectKind(int k)
{
    m_kind[k]->setChecked(true);
    m_tabs->setCurrentIndex(k);
    fillChoosers();
}

void TermGroupingWindow::selectType(bool devolucao)
{
    (devolucao ? m_dev : m_resp)->setChecked(true);
    monta();
}

void TermGroupingWindow::saiMatricula()
{
    // Pads on the left to eight digits: "1234" becomes "00001234", and an empty field becomes
    // "00000000". The session takes the padded number even when the employee turns out not to
    // exist.
    const QString padded = m_matricula->text().rightJustified(8, QLatin1Char('0'));
    session().MatriculaAtual = padded;
    m_matricula->setText(padded);
    const TermEmployee e = TermData(m_db).employee(padded);
    if (!e.found) {
        m_nome->clear();
        // The lists are cleared: they must not show another employee's terms.
        for (QStandardItemModel *m : m_models)
            m->removeRows(0, m->rowCount());
        for (int k = 0; k < 3; ++k)
            m_tabs->setTabText(k, kTabs[k]);
        // The models are empty by now, so this empties both choosers and agrupar has nothing to
        // act on.
        fillChoosers();
        tav::warn(QStringLiteral("Empregado não cadastrado"));
        return;
    }
    moveCurrentEmployee(padded);
    m_nome->setText(e.nome);
    monta();
}

// Reloads all three kinds for the chosen type, not just the visible one, so that each tab can show
// its count. It ends in fillChoosers, which drops any earlier choice.
void TermGroupingWindow::monta()
{
    for (int k = 0; k < 3; ++k) {
        // Back to the plain caption first, so a failed or empty read leaves no old count behind.
        m_tabs->setTabText(k, kTabs[k]);
        QStandardItemModel *m = m_models[k];
        m->removeRows(0, m->rowCount());
        bool ok = false;
        const QVector<RegisterEntry> rows = m_grouping.lista(kKinds[k], tipo(), session().MatriculaAtual, &ok);
        for (const RegisterEntry &r : rows) {
            auto *d = new QStandardItem;
            // Stored as a value and not as formatted text, since fillChoosers reads the date and
            // the number back from the items.
            d->setData(r.data, Qt::DisplayRole);
            auto *n = new QStandardItem;
            n->setData(r.numero, Qt::DisplayRole);
            m->appendRow({d, n});
        }
        if (auto *v = qobject_cast<QTableView *>(m_tabs->widget(k)))
            grid::refit(v);
        // With three EPI terms the caption reads "EPIs (3)"; with none it stays "EPIs".
        if (ok && !rows.isEmpty())
            m_tabs->setTabText(k, QStringLiteral("%1 (%2)").arg(kTabs[k]).arg(rows.size()));
    }
    fillChoosers();
}

// Offers the same terms in both boxes, taken from the loaded model without a new query. Each entry
// carries its number as item data, so agrupar need not parse the shown text.
void TermGroupingWindow::fillChoosers()
{
    QStandardItemModel *m = m_models[kindIndex()];
    for (QComboBox *c : {m_antigo, m_novo}) {
        c->clear();
        for (int r = 0; r < m->rowCount(); ++r) {
            const int n = m->item(r, 1)->data(Qt::DisplayRole).toInt();
            c->addItem(QStringLiteral("%1   %2").arg(n).arg(shownDate(m->item(r, 0)->data(Qt::DisplayRole).toDate())),
                       n);
        }
        // Adding the first item to an empty combo box selects it; going back to -1 makes the user
        // choose both terms deliberately.
        c->setCurrentIndex(-1);
    }
}

// Checks in order that both terms are chosen, that they differ and that the user holds the right
// for this kind; EPIs, for instance, need "HabEPI". A missing choice ends it silently, the other
// two with a warning.
void TermGroupingWindow::agrupar()
{
    if (m_antigo->currentIndex() < 0 || m_novo->currentIndex() < 0)
        return;
    const int antigo = m_antigo->currentData().toInt();
    const int novo = m_novo->currentData().toInt();
    if (antigo == novo) {
        tav::warn(TermGrouping::sameNumberMessage());
        return;
    }
    const int k = kindIndex();
    if (!session().direitos.granted(QString::fromLatin1(kRights[k]))) {
        tav::warn(TermGrouping::noRightMessage());
        return;
    }
    GroupingResult r;
    {
        // The inner block closes the wait window before any warning is shown.
        WaitWindow wait(this);
        wait.showMessage(QStringLiteral("Aguarde, agrupando..."));
        r = m_grouping.agrupa(kKinds[k], tipo(), antigo, novo, session().MatriculaAtual);
    }
    if (!r.ok)
        tav::warn(r.message);
    // Runs after a failure too, so the lists show what the register holds now.
    monta();
}

void TermGroupingWindow::reimpressao()
{
    opener(m_dev->isChecked(), session().MatriculaAtual);
}

void TermGroupingWindow::picker()
{
    // The chooser works through session().MatriculaAtual: it starts from the current employee, and
    // the choice is read back from the same place.
    session().MatriculaAtual = m_current();
    if (pickers::chooseEmployee(m_db, this)) {
        m_matricula->setText(session().MatriculaAtual);
        saiMatricula();
    }
}

// The child widgets are deleted in the QWidget base destructor, when this class's own members are
// already gone.
TermGroupingWindow::~TermGroupingWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnectChildren(this);
}

} // namespace tav::terms
