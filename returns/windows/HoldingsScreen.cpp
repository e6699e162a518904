/*
 * Common part of the screens over three lists of held items: the employee, item and kind fields,
 * one tab and grid per kind, and the F2 to F8 keys. addLists must run before wire, since wire
 * connects the tabs that addLists creates. The current kind shows in three places, the check
 * boxes, the tab and session().TipoItemAtual, and escolheTipo brings them into line. When a row is
 * to be used elsewhere, handOver copies it into the session.
 */
#include "returns/windows/HoldingsScreen.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "returns/core/HoldingsQuery.h"
#include "returns/windows/EmployeeField.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Biometric.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::returns {

// kindTab and tabKind are inverses and must change together: EPIs are tab 0, tools tab 1, and
// every other letter falls to tab 2.
int kindTab(const ItemKind &k) { return k.letter == QLatin1Char('E') ? 0 : k.letter == QLatin1Char('F') ? 1 : 2; }
const ItemKind &tabKind(int tab) { return tab == 0 ? itemkind::epis() : tab == 1 ? itemkind::tools() : itemkind::miscellaneous(); }
// The grid names do not follow the tab order: tab 0 is DBGrid2 and tab 1 is DBGrid1.
QString kindGridName(int tab) { return tab == 0 ? QStringLiteral("DBGrid2") : tab == 1 ? QStringLiteral("DBGrid1") : QStringLiteral("DBGrid3"); }

HoldingsScreen::HoldingsScreen(QSqlDatabase db, const HoldingsScreenSpec &desc, QWidget *parent)
    : QWidget(parent), m_db(db), m_look(db), m_tabKeepsKind(desc.tabKeepsKind)
{
    setObjectName(QLatin1String(desc.objectName));
    setWindowTitle(desc.title);
    m_main = new QVBoxLayout(this);
    m_main->addWidget(heading(desc.heading, desc.headingScale, this));

    // Employee, item and kind.
    auto *top = new QHBoxLayout;
    auto *fields = new QVBoxLayout;
    auto *empRow = new QHBoxLayout;
    empRow->addWidget(new QLabel(QStringLiteral("Matrícula - F3"), this));
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QLatin1String(desc.matricula));
    fieldrules::limitToColumn(m_matricula, db, QStringLiteral("empregados"), QStringLiteral("Matricula"));
    if (!desc.matriculaTip.isEmpty())
        m_matricula->setToolTip(desc.matriculaTip);
    m_matricula->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    empRow->addWidget(m_matricula);
    m_pickEmployee = smallButton(QStringLiteral("..."), desc.pickEmployee, this);
    empRow->addWidget(m_pickEmployee);
    m_f2 = smallButton(QStringLiteral("F2"), desc.f2, this);
    // This visibility also decides whether the F2 key works, see wire.
    m_f2->setVisible(session().leitorBiometrico());
    empRow->addWidget(m_f2);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QLatin1String(desc.nome));
    empRow->addWidget(m_nome, 1);
    empRow->addStretch(desc.afterNameStretch);
    fields->addLayout(empRow);
    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(new QLabel(QStringLiteral("Código - F4"), this));
    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QLatin1String(desc.codigo));
    fieldrules::limitToColumn(m_codigo, db, desc.codigoTable, QStringLiteral("Codigo"));
    m_codigo->setMaximumWidth(m_matricula->maximumWidth());
    itemRow->addWidget(m_codigo);
    m_pickItem = smallButton(QStringLiteral("..."), desc.pickItem, this);
    itemRow->addWidget(m_pickItem);
    m_itemNome = new QLabel(this);
    m_itemNome->setObjectName(QLatin1String(desc.itemNome));
    itemRow->addWidget(m_itemNome, 1);
    fields->addLayout(itemRow);
    auto *kindRow = new QHBoxLayout;
    // m_boxes is indexed tools, EPIs, miscellaneous, whereas desc.boxes follows the order on
    // screen, EPIs first. An index into m_boxes is thus not a tab number: box 0 is tools, tab 0 is
    // EPIs.
    m_boxes[1] = new QCheckBox(QStringLiteral("EPI - F5"), this);
    m_boxes[0] = new QCheckBox(QStringLiteral("Ferramentas - F6"), this);
    m_boxes[2] = new QCheckBox(QStringLiteral("Itens diversos - F7"), this);
    m_boxes[1]->setObjectName(QLatin1String(desc.boxes[0]));
    m_boxes[0]->setObjectName(QLatin1String(desc.boxes[1]));
    m_boxes[2]->setObjectName(QLatin1String(desc.boxes[2]));
    for (int i : {1, 0, 2})
        kindRow->addWidget(m_boxes[i]);
    kindRow->addStretch(1);
    if (!desc.f8Caption.isEmpty()) {
        m_f8 = new QPushButton(desc.f8Caption, this);
        m_f8->setObjectName(QLatin1String(desc.f8));
        kindRow->addWidget(m_f8);
    }
    fields->addLayout(kindRow);
    top->addLayout(fields, 1);
    m_foto = new QLabel(this);
    m_foto->setObjectName(QLatin1String(desc.foto));
    m_foto->setFixedSize(72, 84);
    m_foto->hide();
    top->addWidget(m_foto);
    m_main->addLayout(top);
    m_kinds = new KindBoxes(m_boxes[0], m_boxes[1], m_boxes[2], true, this);
    // Set before wire connects the changed signal, so escolheTipo, which needs the tabs and grids,
    // cannot be started from here.
    m_kinds->set(itemkind::epis());
    if (desc.kindRights)
        m_kinds->applyRights();
}

void HoldingsScreen::addLists(const std::function<QAbstractItemModel *(const ItemKind &, int)> &model, int stretchColumn)
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    for (int t = 0; t < 3; ++t) {
        // The lambdas below capture k by reference. That binds to the kind object and not to a
        // loop variable, so tabKind must keep returning objects that outlive the screen.
        const ItemKind &k = tabKind(t);
        QTableView *g = listGrid(kindGridName(t), model(k, t), stretchColumn, this);
        m_grids[t] = g;
        m_tabs->addTab(g, QString());
        connect(g, &QTableView::clicked, this, [this, &k](const QModelIndex &i) { rowPicked(k, i.row(), false); });
        connect(g, &QTableView::doubleClicked, this, [this, &k](const QModelIndex &i) { rowPicked(k, i.row(), true); });
        // Follows the arrow keys. The focus test and quietRows() keep out row changes made by code
        // or by a reload. A mouse click on a new row can arrive here and through clicked as well,
        // so rowPicked has to bear being called twice for one row. The connection belongs to the
        // grid's present selection model and would be lost if another model were set.
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, &k, g](const QModelIndex &i) {
            if (i.isValid() && g->hasFocus() && !quietRows())
                rowPicked(k, i.row(), false);
        });
    }
    setTabCaptions(false);
    m_main->addWidget(m_tabs, 1);
}

void HoldingsScreen::wire(std::function<void()> f8)
{
    connect(m_pickEmployee, &QPushButton::clicked, this, [this] {
        session().MatriculaAtual = m_matricula->text();
        pickers::chooseEmployee(m_db, this);
        // The edit, the name and the lists change only when the number left in the session is a
        // known employee; otherwise the screen stays as it was.
        if (const auto e = m_look.empregado(session().MatriculaAtual)) {
            m_matricula->setText(e->matricula);
            showEmployee(e);
            reloadLists();
        }
    });
    connect(m_pickItem, &QPushButton::clicked, this, [this] {
        const ItemKind &k = currentKind();
        // The picker is called with the kind's letter in the session. The word is put back
        // straight after it, the form escolheTipo and employeeChosen store too.
        session().TipoItemAtual = QString(k.letter);
        session().CodigoItemAtual = m_codigo->text();
        pickers::chooseItem(m_db, QString(k.letter), m_codigo->text(), false, this);
        session().TipoItemAtual = k.word;
        if (m_look.item(k, session().CodigoItemAtual)) {
            m_codigo->setText(session().CodigoItemAtual);
            filtroItem();
        } else {
            warn(ReturnLookups::codigoNaoEncontrado(k));
        }
        filtroItem();
    });
    connect(m_matricula, &QLineEdit::editingFinished, this, [this] {
        if (m_matricula->isModified()) {
            // Cleared before the handler runs, so that a message box taking the focus does not
            // start it a second time.
            m_matricula->setModified(false);
            entradaEmpregado();
        }
    });
    connect(m_codigo, &QLineEdit::editingFinished, this, [this] {
        if (m_codigo->isModified()) {
            m_codigo->setModified(false);
            filtroItem();
        }
    });
    connect(m_kinds, &KindBoxes::changed, this, [this](const ItemKind *k) {
        // The pointer is null when no kind is checked. The screen then keeps its tab, and
        // currentKind answers EPIs.
        if (k)
            escolheTipo(*k);
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int t) {
        // The index is -1 when there is no tab. With m_tabKeepsKind, a tab whose kind is already
        // current is skipped; the test compares addresses, so it relies on tabKind returning the
        // same objects that m_kinds holds.
        if (t >= 0 && (!m_tabKeepsKind || m_kinds->current() != &tabKind(t)))
            escolheTipo(tabKind(t));
    });
    connect(m_f2, &QPushButton::clicked, this, &HoldingsScreen::leitorBiometrico);
    // The button exists only when a caption was given, but the F8 key below works without it. It
    // takes a copy of f8, so the std::move into the key must stay last.
    if (m_f8)
        connect(m_f8, &QPushButton::clicked, this, f8);
    auto key = [this](Qt::Key k, std::function<void()> f) {
        auto *s = new QShortcut(QKeySequence(k), this);
        // Limits the keys to times when the focus is inside this screen, so another screen in the
        // same window can use the same ones.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(f));
    };
    key(Qt::Key_F2, [this] {
        if (m_f2->isVisible())
            leitorBiometrico();
    });
    key(Qt::Key_F3, [this] { m_matricula->setFocus(); });
    key(Qt::Key_F4, [this] { m_codigo->setFocus(); });
    // F5 to F7 only change the tab; the kind follows through currentChanged. On the tab already
    // shown no signal comes, and nothing happens.
    key(Qt::Key_F5, [this] { m_tabs->setCurrentIndex(0); });
    key(Qt::Key_F6, [this] { m_tabs->setCurrentIndex(1); });
    key(Qt::Key_F7, [this] { m_tabs->setCurrentIndex(2); });
    key(Qt::Key_F8, std::move(f8));
}

// Makes k the current kind and drops the picked-row mark. If its list has rows, the item code
// comes from the current row, or from row 0 when none is current, and the item filter runs on it.
// An empty list leaves the code field alone.
void HoldingsScreen::escolheTipo(const ItemKind &k)
{
    m_linhaSelecionada = false;
    m_kinds->set(k);
    session().TipoItemAtual = k.word;
    {
        // Without the blocker, setCurrentIndex would emit currentChanged and could enter this
        // method again.
        const QSignalBlocker b(m_tabs);
        m_tabs->setCurrentIndex(kindTab(k));
    }
    if (grid(k)->model()->rowCount() > 0) {
        const QModelIndex cur = grid(k)->currentIndex();
        m_codigo->setText(codigoAt(k, cur.isValid() ? cur.row() : 0));
        filtroItem();
    }
}

// Kind and number are written to the session before the look-up, so they stay there even when the
// answer is false.
bool HoldingsScreen::employeeChosen(const ItemKind &k)
{
    session().TipoItemAtual = k.word;
    session().MatriculaAtual = m_matricula->text();
    if (m_look.empregado(session().MatriculaAtual))
        return true;
    warn(QStringLiteral("Empregado não encontrado!"));
    return false;
}

// Some session fields apply to certain kinds only: the sector to all but 'I', the CA and its
// expiry to 'E'. With clearOthers false, those that do not apply keep the value of an earlier row:
// after an EPI with CA 1234, a tool leaves 1234 in place, while true empties it.
// ContadorInsumoAtual is written for 'I' and not cleared for the others.
void HoldingsScreen::handOver(const CustodyRow &r, const ItemKind &k, bool clearOthers)
{
    Session &s = session();
    s.CodigoItemAtual = r.codigo;
    EntregaSelecionada &e = s.entrega;
    e.DataEntregaAtual = r.data;
    e.HoraAtual = r.hora;
    e.PatrimonioAtual = r.patrimonio;
    e.ContratoAtual = r.contrato;
    e.ReciboAtual = r.recibo;
    // A term that is empty or not a number becomes 0.
    e.NumeroTermoAtual = r.termo.toInt();
    e.QuantidadeAtual = r.quantidade;
    e.MotivoAtual = r.motivo;
    e.LocalAtual = r.local;
    e.ContadorAtual = r.contador;
    if (k.letter != QLatin1Char('I'))
        e.SetorAtual = r.setor;
    else if (clearOthers)
        e.SetorAtual.clear();
    if (k.letter == QLatin1Char('E')) {
        e.CAAtual = r.ca;
        e.DtVenceCAAtual = r.dtVenceCA;
    } else if (clearOthers) {
        e.CAAtual.clear();
        e.DtVenceCAAtual = QDate();
    }
    if (k.letter == QLatin1Char('I'))
        e.ContadorInsumoAtual = r.contador;
}

const ItemKind &HoldingsScreen::currentKind() const
{
    return m_kinds->current() ? *m_kinds->current() : itemkind::epis();
}

QTableView *HoldingsScreen::grid(const ItemKind &kind) const { return m_grids[kindTab(kind)]; }

// With counts, a list of 12 rows in tab 0 reads "EPIs (12)"; without them, only the name.
void HoldingsScreen::setTabCaptions(bool withCounts)
{
    static const QString names[3] = {QStringLiteral("EPIs"), QStringLiteral("Ferramentas"), QStringLiteral("Itens diversos")};
    for (int t = 0; t < 3; ++t)
        m_tabs->setTabText(t, withCounts ? QStringLiteral("%1 (%2)").arg(names[t]).arg(listCount(t)) : names[t]);
}

// No employee clears and hides the name and passes an empty photo, so nothing of the previous one
// stays on view.
void HoldingsScreen::showEmployee(const std::optional<EmployeeInfo> &e)
{
    if (!e) {
        m_nome->clear();
        m_nome->hide();
        showPhoto(m_foto, {});
        return;
    }
    m_nome->setText(e->nome);
    m_nome->show();
    showPhoto(m_foto, e->foto);
}

// Goes back to kTodos before reading, so a failed identification does not leave the previous
// employee's number, name or photo showing. The counts leave the tabs for the same reason.
// entradaEmpregado runs only after a successful reading.
void HoldingsScreen::leitorBiometrico()
{
    session().MatriculaAtual = kTodos;
    m_matricula->setText(kTodos);
    showEmployee(std::nullopt);
    setTabCaptions(false);
    readEmployee(m_db, nullptr, m_matricula, [this] { entradaEmpregado(); });
}

} // namespace tav::returns
