/*
 * Lets a clerk pick a kit, move tools, EPIs or misc items in and out of it, rename or delete it,
 * and print or export its lines. The current kit, the kind and the filter text are the shared
 * state: montaKit turns them into the two item lists, and adding or removing ends in a rebuild
 * from the database instead of patching the lists. listKits reloads the kit names and picks the
 * current one but leaves the item lists alone, so montaKit or setKind has to follow it. Report
 * queries keep their rows per kind for a later export. The read-only contents dialog queries the
 * kit by itself.
 */
#include "registries/kits/windows/KitsWindow.h"

#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "registries/kits/KitReports.h"
#include "shell/formats/FieldRules.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/formats/Formats.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tav {
namespace {

// Returned by reference, so setKitDialogRunner can assign the one shared runner and visualiza can
// read it. The static inside the function is built on first use and lasts for the whole process,
// across windows.
std::function<int(QDialog &)> &dialogRunner()
{
    static std::function<int(QDialog &)> r;
    return r;
}

// Display text with two decimals. The export must not use it, since a sheet needs the amounts as
// numbers.
QString money(double v) { return fmt::number(v, 2); }

// The column order here is shared with exportKind, which calls this with no lines just to read the
// captions and then writes its values by position. Only the third caption depends on the kind. The
// parent owns the model; with a null parent the caller must delete it.
RowsModel *linesModel(const QList<kits::Line> &lines, kits::Kind kind, QObject *parent)
{
    const QString name = kind == kits::Kind::Ferramenta ? QStringLiteral("Ferramenta")
                       : kind == kits::Kind::EPI        ? QStringLiteral("EPI")
                                                        : QStringLiteral("Item");
    auto *m = new RowsModel({QStringLiteral("Padrão (kit)"), QStringLiteral("Código"), name, QStringLiteral("Qtdade"),
                             QStringLiteral("Valor"), QStringLiteral("Total")},
                            parent);
    QVector<QVector<QVariant>> rows;
    for (const kits::Line &l : lines)
        rows.push_back({l.nomeKit, l.codigo, l.nome, l.quantidade, money(l.valor), money(l.totalKit)});
    m->setRows(rows);
    return m;
}

} // namespace

// Builds every control first and loads the kit names last, because listKits writes to the grid,
// the name field and the label. The item lists stay empty until showEvent calls setKind.
KitsWindow::KitsWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_kits(db)
{
    setObjectName(QStringLiteral("TFrmKits"));
    setWindowTitle(QStringLiteral("Padrão de ferramentas, EPis e itens diversos (kits)"));
    // Closing deletes the window, so it must live on the heap and no pointer to it may be used
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    // The name becomes both the Qt object name and the key control() looks up. A second control
    // under the same name would replace the first one in m_controls.
    auto reg = [this](QWidget *w, const QString &name) {
        w->setObjectName(name);
        m_controls.insert(name, w);
        return w;
    };
    auto button = [&](const QString &caption, const QString &name, QWidget *parent, auto slot) {
        auto *b = new QPushButton(caption, parent);
        reg(b, name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *outer = new QHBoxLayout(this);

    // Kit area.
    auto *kitBox = new QVBoxLayout;
    kitBox->addWidget(new QLabel(QStringLiteral("Padrão (kit)"), this));
    m_name = new QLineEdit(this);
    reg(m_name, QStringLiteral("DBEdit1"));
    fieldrules::limitToColumn(m_name, db, QStringLiteral("kitferramentas"), QStringLiteral("Kit"));
    m_name->installEventFilter(this);
    // textEdited comes only from typing, so the setText inside does not call the handler again.
    // setText moves the cursor to the end, hence the saved position: a letter typed in the middle
    // of a name would otherwise send the next one to the end.
    connect(m_name, &QLineEdit::textEdited, m_name, [this](const QString &t) {
        const int pos = m_name->cursorPosition();
        m_name->setText(t.toUpper());
        m_name->setCursorPosition(pos);
    });
    connect(m_name, &QLineEdit::editingFinished, this, &KitsWindow::nameLeft);
    kitBox->addWidget(m_name);
    m_kitModel = new RowsModel({QStringLiteral("Kit")}, this);
    m_kitGrid = new QTableView(this);
    reg(m_kitGrid, QStringLiteral("SMDBGrid1"));
    m_kitGrid->setModel(m_kitModel);
    m_kitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_kitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_kitGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_kitGrid->verticalHeader()->hide();
    m_kitGrid->horizontalHeader()->setStretchLastSection(true);
    m_kitGrid->setMinimumWidth(260);
    // Only a change of kit rebuilds the lists, not every key or click in the grid.
    connect(m_kitGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        // Grid rows and m_kitNames share the same order, so the row is the index. The current
        // index can also become invalid (row -1), which must not select anything.
        if (cur.row() >= 0 && cur.row() < m_kitNames.size())
            selectKit(m_kitNames.at(cur.row()));
    });
    kitBox->addWidget(m_kitGrid, 1);
    m_current = new QLabel(this);
    reg(m_current, QStringLiteral("DBText1"));
    QFont bold = m_current->font();
    bold.setBold(true);
    m_current->setFont(bold);
    kitBox->addWidget(m_current);
    auto *kitButtons = new QGridLayout;
    kitButtons->addWidget(button(QStringLiteral("Altera"), QStringLiteral("BtnAltera"), this, [this] { altera(); }), 0, 0);
    kitButtons->addWidget(button(QStringLiteral("Novo"), QStringLiteral("BtnNovo"), this, [this] { novo(); }), 0, 1);
    kitButtons->addWidget(button(QStringLiteral("Localizar"), QStringLiteral("BtnLocalizar"), this, [this] { localizar(); }), 1, 0);
    kitButtons->addWidget(button(QStringLiteral("Excluir"), QStringLiteral("BtnExcluir"), this, [this] { excluir(); }), 1, 1);
    kitButtons->addWidget(button(QStringLiteral("Fecha"), QStringLiteral("BtnFecha"), this, [this] { close(); }), 2, 0, 1, 2);
    kitBox->addLayout(kitButtons);

    // Rename panel.
    m_renamePanel = new QFrame(this);
    reg(m_renamePanel, QStringLiteral("Panel3"));
    m_renamePanel->setFrameShape(QFrame::Panel);
    auto *rp = new QHBoxLayout(m_renamePanel);
    rp->addWidget(new QLabel(QStringLiteral("Nome do kit"), m_renamePanel));
    m_rename = new QLineEdit(m_renamePanel);
    reg(m_rename, QStringLiteral("Edit2"));
    m_rename->setMaxLength(45);
    m_rename->installEventFilter(this);
    connect(m_rename, &QLineEdit::textEdited, m_rename, [this](const QString &t) {
        const int pos = m_rename->cursorPosition();
        m_rename->setText(t.toUpper());
        m_rename->setCursorPosition(pos);
    });
    connect(m_rename, &QLineEdit::editingFinished, this, &KitsWindow::renameLeft);
    rp->addWidget(m_rename);
    m_renamePanel->hide();
    kitBox->addWidget(m_renamePanel);

    // Print box.
    auto *print = new QGroupBox(QStringLiteral("Impressão"), this);
    auto *pv = new QGridLayout(print);
    auto *orderBox = new QGroupBox(QStringLiteral("Ordenação..."), print);
    auto *oh = new QHBoxLayout(orderBox);
    m_order = new QButtonGroup(this);
    // The ids follow the captions: 0 orders by code, 1 by name. reportLines tests for id 1, so
    // swapping the captions would swap the meaning.
    int i = 0;
    for (const QString &t : {QStringLiteral("Código"), QStringLiteral("Nome")}) {
        auto *r = new QRadioButton(t, orderBox);
        reg(r, QStringLiteral("Ordem%1").arg(i));
        m_order->addButton(r, i++);
        oh->addWidget(r);
    }
    m_order->button(0)->setChecked(true);
    pv->addWidget(orderBox, 0, 0, 1, 2);
    m_onlyCurrent = new QCheckBox(QStringLiteral("Somente kit selecionado"), print);
    reg(m_onlyCurrent, QStringLiteral("SomenteKit"));
    pv->addWidget(m_onlyCurrent, 1, 0, 1, 2);
    const std::pair<kits::Kind, QString> prints[] = {{kits::Kind::Ferramenta, QStringLiteral("Padrão Ferramentas")},
                                                     {kits::Kind::EPI, QStringLiteral("Padrão EPIs")},
                                                     {kits::Kind::Insumo, QStringLiteral("Padrão Itens diversos")}};
    // Rows 0 and 1 hold the order box and the check box. The three kinds take rows 2 to 4, the
    // increment sitting on the second button of each row, which leaves 5 for the grouped report.
    int row = 2;
    for (const auto &[k, caption] : prints) {
        // A plain copy for the lambdas to capture, because a structured binding cannot be captured
        // before C++20.
        const kits::Kind kind = k;
        pv->addWidget(button(caption, QStringLiteral("BtnImprime%1").arg(int(kind)), print, [this, kind] { printKind(kind); }), row, 0);
        auto *x = button(QStringLiteral("XLS"), QStringLiteral("BtnPlanilha%1").arg(int(kind)), print, [this, kind] { exportKind(kind); });
        x->setToolTip(QStringLiteral("Exporta para planilha"));
        pv->addWidget(x, row++, 1);
    }
    pv->addWidget(button(QStringLiteral("Agrupar todos"), QStringLiteral("BtnAgrupar"), print, [this] { agrupar(); }), row, 0, 1, 2);
    kitBox->addWidget(print);
    outer->addLayout(kitBox, 2);

    // Item area.
    auto *itemBox = new QVBoxLayout;
    auto *kindRow = new QHBoxLayout;
    m_kinds = new QButtonGroup(this);
    const std::pair<kits::Kind, QString> kinds[] = {{kits::Kind::Ferramenta, QStringLiteral("Ferramentas")},
                                                    {kits::Kind::EPI, QStringLiteral("EPI")},
                                                    {kits::Kind::Insumo, QStringLiteral("Itens diversos")}};
    for (const auto &[kind, caption] : kinds) {
        auto *r = new QRadioButton(caption, this);
        reg(r, QStringLiteral("Tipo%1").arg(int(kind)));
        // The button id is the enum value, so checkedId() and the id from idClicked can be cast
        // straight back to a Kind.
        m_kinds->addButton(r, int(kind));
        kindRow->addWidget(r);
    }
    m_kinds->button(0)->setChecked(true);
    // The kinds the user may not handle are closed.
    const Direitos &d = session().direitos;
    // Only the exact value "N" closes a kind here. Adding and removing are checked apart from
    // this, through allowed().
    m_kinds->button(int(kits::Kind::Ferramenta))->setEnabled(d.value(QStringLiteral("HabFerr")) != QLatin1String("N"));
    m_kinds->button(int(kits::Kind::EPI))->setEnabled(d.value(QStringLiteral("HabEPI")) != QLatin1String("N"));
    m_kinds->button(int(kits::Kind::Insumo))->setEnabled(d.value(QStringLiteral("HabInsumos")) != QLatin1String("N"));
    // idClicked comes from a click and not from setChecked, so setKind may check a button without
    // being called back.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { setKind(kits::Kind(id)); });
    kindRow->addStretch();
    itemBox->addLayout(kindRow);
    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Itens"), this));
    m_src = new QListWidget(this);
    reg(m_src, QStringLiteral("SrcList"));
    left->addWidget(m_src, 1);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Filtro"), this));
    m_filter = new QLineEdit(this);
    reg(m_filter, QStringLiteral("Filtro"));
    // textChanged also reports text set by code, so each change of the filter, typed or not, runs
    // the list queries again.
    connect(m_filter, &QLineEdit::textChanged, this, [this] { montaKit(); });
    filterRow->addWidget(m_filter, 1);
    left->addLayout(filterRow);
    lists->addLayout(left, 1);
    auto *mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(new QLabel(QStringLiteral("Quantidade"), this));
    m_qty = new QLineEdit(QStringLiteral("1"), this);
    reg(m_qty, QStringLiteral("Quantidade"));
    m_qty->setMaximumWidth(80);
    m_qty->installEventFilter(this);
    mid->addWidget(m_qty);
    mid->addWidget(button(QStringLiteral(">"), QStringLiteral("BtnAdiciona"), this, [this] { adiciona(); }));
    mid->addWidget(button(QStringLiteral("<"), QStringLiteral("BtnRemove"), this, [this] { remove(); }));
    auto *view = button(QStringLiteral("Visualiza\nPadrão"), QStringLiteral("BtnVisualiza"), this, [this] { visualiza(); });
    view->setMinimumSize(150, view->fontMetrics().height() * 2 + 16); // room for the skins' larger fonts
    mid->addWidget(view);
    mid->addStretch();
    lists->addLayout(mid);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Itens no padrão (kit)"), this));
    m_dst = new QListWidget(this);
    reg(m_dst, QStringLiteral("DstList"));
    // Shows the stored quantity of the selected line. Clearing the list in montaKit reports a null
    // item, which leaves the typed quantity as it is, and so does a line that no longer exists
    // (-1).
    connect(m_dst, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *cur) {
        if (!cur)
            return;
        const double q = m_kits.quantity(m_kind, m_kit, kits::Entry::parse(cur->text()));
        if (q >= 0)
            m_qty->setText(QString::number(q));
    });
    right->addWidget(m_dst, 1);
    lists->addLayout(right, 1);
    itemBox->addLayout(lists, 1);
    outer->addLayout(itemBox, 3);
    // The search is recursive, so it also reaches the fields in the rename panel and the print box
    // and gives them the Enter handling of eventFilter. Fields that already have this filter don't
    // get events twice, as Qt moves a filter installed again instead of adding it.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w))
            w->installEventFilter(this);
    resize(1000, 620);
    // With no name asked for and no current kit yet, the first kit of the list becomes the current
    // one.
    listKits(QString());
}

// An unknown name gives a null pointer, the default value of the hash lookup.
QWidget *KitsWindow::control(const QString &name) const { return m_controls.value(name); }

// The right handed to Kits::add and Kits::remove. The misc items leave the switch by break and are
// answered by the last return, so every path returns a value.
bool KitsWindow::allowed(kits::Kind kind) const
{
    const Direitos &d = session().direitos;
    switch (kind) {
    case kits::Kind::Ferramenta: return d.granted(QStringLiteral("HabFerr"));
    case kits::Kind::EPI: return d.granted(QStringLiteral("HabEPI"));
    case kits::Kind::Insumo: break;
    }
    return d.granted(QStringLiteral("HabInsumos"));
}

void KitsWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Skipping it keeps the clerk's kind and lists; a show made by the program starts
    // again with the tools.
    if (!e->spontaneous())
        setKind(kits::Kind::Ferramenta);
}

bool KitsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_name) {
            // Remembers the kit to go back to if the name typed next cannot be created.
            m_previous = m_kit;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == m_qty && (k->text() == QLatin1String(",") || k->text() == QLatin1String("."))) {
            m_qty->insert(QStringLiteral("."));
            return true;
        }
        // Enter works like Tab. The key is swallowed here, so the line edit never sees it and
        // editingFinished has to be emitted by hand. Moving the focus may emit it once more, so
        // nameLeft and renameLeft must stand a second call. For radio buttons and check boxes the
        // cast gives null and only the focus moves.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (auto *e = qobject_cast<QLineEdit *>(watched))
                emit e->editingFinished();
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The row to select is tried in order: the name asked for, then the present m_kit, then the first
// row. With kits A, B and C and m_kit "B", asking for "X" selects B; with m_kit cleared beforehand
// it selects A. Callers whose old name is gone therefore clear m_kit first.
void KitsWindow::listKits(const QString &select)
{
    QString err;
    m_kitNames = m_kits.names(&err);
    if (!err.isEmpty())
        error(err);
    QVector<QVector<QVariant>> rows;
    for (const QString &n : std::as_const(m_kitNames))
        rows.push_back({n});
    // Without the blocker, filling the model and selecting the row would fire currentRowChanged
    // and run selectKit halfway through, with m_kit not settled yet.
    const QSignalBlocker block(m_kitGrid->selectionModel());
    m_kitModel->setRows(rows);
    int at = select.isEmpty() ? -1 : int(m_kitNames.indexOf(select));
    if (at < 0 && !m_kitNames.isEmpty())
        at = m_kitNames.contains(m_kit) ? int(m_kitNames.indexOf(m_kit)) : 0;
    // With no kits at all the current kit becomes empty, which adiciona and excluir check before
    // they write.
    m_kit = at >= 0 ? m_kitNames.at(at) : QString();
    if (at >= 0)
        m_kitGrid->selectRow(at);
    m_name->setText(m_kit);
    m_current->setText(m_kit);
}

void KitsWindow::selectKit(const QString &kit)
{
    // Choosing the current kit again costs no queries, except while a new kit is pending: then it
    // is the way back, since the name field and the label were cleared.
    if (kit == m_kit && !m_pending)
        return;
    // Choosing any kit drops the pending new one. Nothing has been written for it, so there is
    // nothing to undo.
    m_pending = false;
    m_kit = kit;
    m_name->setText(kit);
    m_current->setText(kit);
    const int at = int(m_kitNames.indexOf(kit));
    // A click in the grid is already on the right row; a call from localizar is not. The blocker
    // stops selectRow from calling this method again through currentRowChanged.
    if (at >= 0 && m_kitGrid->currentIndex().row() != at) {
        const QSignalBlocker block(m_kitGrid->selectionModel());
        m_kitGrid->selectRow(at);
    }
    montaKit();
}

// Rebuilds even when the kind stays the same. Other methods rely on that and pass the checked
// button's id just to refresh the lists.
void KitsWindow::setKind(kits::Kind kind)
{
    m_kind = kind;
    if (auto *b = m_kinds->button(int(kind)); b && !b->isChecked())
        b->setChecked(true);
    montaKit();
}

void KitsWindow::montaKit()
{
    // Counts the rebuilds for buildCount(), so a caller can tell how many times the lists were
    // queried.
    ++m_builds;
    // Clearing drops the selection in both lists, so after an add or a remove the clerk has to
    // select an item again.
    m_src->clear();
    m_dst->clear();
    QString err;
    const kits::Lists l = m_kits.montaKit(m_kind, m_kit, m_filter->text(), &err);
    if (!err.isEmpty())
        error(err);
    for (const kits::Entry &e : l.left)
        m_src->addItem(e.text());
    for (const kits::Entry &e : l.right)
        m_dst->addItem(e.text());
}

// The checks run in a fixed order and the first one that fails gives the only message: quantity
// empty, no item selected, quantity not a number, no saved kit. The database is reached only after
// all four.
void KitsWindow::adiciona()
{
    if (m_qty->text().trimmed().isEmpty()) {
        warn(QStringLiteral("Quantidade não foi informada"));
        return;
    }
    if (!m_src->currentItem()) {
        warn(QStringLiteral("Nenhum Item foi selecionado"));
        return;
    }
    bool ok = false;
    const double q = m_qty->text().trimmed().toDouble(&ok);
    if (!ok) {
        error(fieldrules::invalidNumberMessage(m_qty->text()));
        return;
    }
    // While a new kit is pending, m_kit still holds the previous kit. Without the m_pending test
    // the item would be added to that one.
    if (m_kit.isEmpty() || m_pending) {
        warn(QStringLiteral("Nenhum kit selecionado"));
        return;
    }
    const kits::Result r = m_kits.add(m_kind, m_kit, kits::Entry::parse(m_src->currentItem()->text()), q, allowed(m_kind));
    // Only a failure with a text is reported. A refusal such as NotAllowed or Duplicate shows no
    // message; the rebuilt lists show what is really stored.
    if (r.outcome == kits::Result::Failed && !r.error.isEmpty())
        error(r.error);
    montaKit();
}

void KitsWindow::remove()
{
    if (!m_dst->currentItem()) {
        warn(QStringLiteral("Nenhum item foi selecionado"));
        return;
    }
    const kits::Result r = m_kits.remove(m_kind, m_kit, kits::Entry::parse(m_dst->currentItem()->text()), allowed(m_kind));
    if (r.outcome == kits::Result::Failed && !r.error.isEmpty())
        error(r.error);
    montaKit();
}

// Only prepares the name field: the kit row is created in nameLeft, once a name has been typed.
// Until then m_kit and the lists still belong to the previous kit. Pressing the button again while
// a kit is pending leaves the typed name alone.
void KitsWindow::novo()
{
    setKind(kits::Kind(m_kinds->checkedId()));
    if (m_pending)
        return;
    m_previous = m_kit;
    m_pending = true;
    m_name->clear();
    m_current->clear();
    m_name->setFocus();
}

// Leaving the name field has three meanings: it creates the pending kit, refreshes the lists when
// the name is unchanged, or renames the current kit. The name is trimmed and upper-cased first, so
// " kit a " over "KIT A" counts as unchanged.
void KitsWindow::nameLeft()
{
    const QString name = m_name->text().trimmed().toUpper();
    if (name.isEmpty())
        return; // a new kit stays pending
    if (m_pending) {
        const kits::Result r = m_kits.create(name);
        // The pending state ends whatever the outcome. After a duplicate or a failure the window
        // returns to m_previous, and a new attempt starts with "Novo" again.
        m_pending = false;
        if (r.outcome == kits::Result::Duplicate)
            warn(QStringLiteral("Kit já cadastrado"));
        else if (!r.ok())
            error(r.error);
        listKits(r.ok() ? name : m_previous);
        montaKit();
        return;
    }
    if (name == m_kit) {
        montaKit();
        return;
    }
    // A new name typed over a kit renames it with its lines.
    const kits::Result r = m_kits.rename(m_kit, name);
    if (r.outcome == kits::Result::Duplicate)
        warn(QStringLiteral("Kit já cadastrado"));
    else if (!r.ok() && !r.error.isEmpty())
        error(r.error);
    // After a refused rename the old name is asked for, so listKits also puts it back in the name
    // field over the rejected text.
    const QString keep = r.ok() ? name : m_kit;
    m_kit.clear();
    listKits(keep);
    montaKit();
}

void KitsWindow::altera()
{
    if (m_kitNames.isEmpty())
        return;
    // renameLeft takes the kit to rename from m_previous, so it must be set before the panel can
    // be left.
    m_previous = m_kit;
    m_rename->setText(m_kit);
    m_renamePanel->show();
    m_rename->setFocus();
}

void KitsWindow::renameLeft()
{
    // A further editingFinished after a completed rename finds the panel hidden and must not
    // rename again. isVisible() is also false while the window itself is not shown.
    if (!m_renamePanel->isVisible())
        return;
    const QString name = m_rename->text().trimmed().toUpper();
    if (name.isEmpty())
        return;
    const kits::Result r = m_kits.rename(m_previous, name);
    if (!r.ok()) {
        if (r.outcome == kits::Result::Failed && !r.error.isEmpty())
            error(r.error);
        return; // a name in use stops the rename silently, the panel stays open
    }
    m_renamePanel->hide();
    m_kit.clear();
    listKits(name);
    setKind(kits::Kind(m_kinds->checkedId()));
}

// Finds a kit only by its whole name, trimmed and upper-cased; part of a name matches nothing and
// gives no message. The lists are refreshed even when the prompt is cancelled.
void KitsWindow::localizar()
{
    QString answer;
    if (Prompt::current().getText(QStringLiteral("Tavelmor"), QStringLiteral("Informe o nome do Kit a ser procurado"), &answer, false)) {
        const QString name = answer.trimmed().toUpper();
        if (m_kitNames.contains(name))
            selectKit(name);
    }
    setKind(kits::Kind(m_kinds->checkedId()));
}

void KitsWindow::excluir()
{
    if (m_kit.isEmpty())
        return;
    if (ask(QStringLiteral("Deseja excluir \"%1\" ?").arg(m_kit), QString(), false)) {
        info(QStringLiteral("Serão excluídas as ferramentas e EPIs do Kit"));
        const kits::Result r = m_kits.removeKit(m_kit);
        if (!r.ok() && !r.error.isEmpty())
            error(r.error);
        // Cleared so that listKits does not look for the deleted kit and falls back to the first
        // one left.
        m_kit.clear();
        listKits(QString());
    }
    setKind(kits::Kind(m_kinds->checkedId()));
}

// An empty kit name asks for the lines of every kit, which is how the unticked check box is passed
// on. The rows are kept per kind before they are returned, so lastLines and exportKind see what
// the report was given.
QList<kits::Line> KitsWindow::reportLines(kits::Kind kind)
{
    QString err;
    QList<kits::Line> l = m_kits.lines(kind, m_onlyCurrent->isChecked() ? m_kit : QString(), m_order->checkedId() == 1, &err);
    if (!err.isEmpty())
        error(err);
    m_last[int(kind)] = l;
    return l;
}

QList<kits::Line> KitsWindow::lastLines(kits::Kind kind) const { return m_last[int(kind)]; }

void KitsWindow::printKind(kits::Kind kind)
{
    // Brings the radio button and the lists to the kind being printed.
    setKind(kind);
    const kits::ReportName n = kits::reportName(kind);
    reporting::previewRelatorio(m_db, session(), {kits::kReportWindow, n.nome, n.titulo}, kits::kitReport(kind, reportLines(kind)),
                                this);
}

void KitsWindow::exportKind(kits::Kind kind)
{
    // Takes the rows of the kind's last report query, so the sheet agrees with the last print. It
    // queries only when there are none, which includes a last query that found nothing.
    QList<kits::Line> rows = m_last[int(kind)];
    if (rows.isEmpty())
        rows = reportLines(kind);
    // The grid's captions over the lines' own values: the grid model gives display
    // texts only, and its money is text.
    std::unique_ptr<RowsModel> grid(linesModel({}, kind, nullptr));
    QStandardItemModel model(int(rows.size()), grid->columnCount());
    for (int c = 0; c < grid->columnCount(); ++c)
        model.setHeaderData(c, Qt::Horizontal, grid->headerData(c, Qt::Horizontal, Qt::DisplayRole));
    for (int r = 0; r < rows.size(); ++r) {
        const kits::Line &l = rows.at(r);
        // The values must stand in the caption order of linesModel, as they are written by column
        // number. Quantity and money go in as numbers and not as the text the grids show.
        const QVariantList v{l.nomeKit, l.codigo, l.nome, l.quantidade, sheet::moneyValue(l.valor),
                             sheet::moneyValue(l.totalKit)};
        // QStandardItemModel keeps one value for the edit and display roles, so a reader of either
        // role gets it.
        for (int c = 0; c < v.size(); ++c)
            model.setData(model.index(r, c), v.at(c), Qt::EditRole);
    }
    const kits::ReportName n = kits::reportName(kind);
    sheet::exportModel(model, n.nome, n.titulo);
}

void KitsWindow::agrupar()
{
    // Each query follows the check box and the chosen order and replaces the kept rows of its
    // kind, so a later export of any kind uses the rows of this report. The kind shown in the
    // window does not change.
    const QList<kits::Line> t = reportLines(kits::Kind::Ferramenta), e = reportLines(kits::Kind::EPI),
                            i = reportLines(kits::Kind::Insumo);
    const kits::ReportName n = kits::groupedName();
    reporting::previewRelatorio(m_db, session(), {kits::kReportWindow, n.nome, n.titulo}, kits::groupedReport(t, e, i), this);
}

void KitsWindow::visualiza()
{
    montaKit();
    // The dialog lives on the stack for the length of the call. A runner receives it built and
    // filled but not shown, and must not keep the reference.
    KitContentsDialog d(m_db, m_kit, this);
    if (dialogRunner())
        dialogRunner()(d);
    else
        d.exec();
}

// Runs its queries once, while it is built; later changes to the kit do not appear in an open
// dialog.
KitContentsDialog::KitContentsDialog(QSqlDatabase db, const QString &kit, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmDescKit"));
    setWindowTitle(QStringLiteral("Consulta kits"));
    kits::Kits k(db);
    auto *v = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    // This is the order on screen, left to right. The grids are still stored and named by enum
    // value, so the leftmost one, for EPIs, is "Grid1" and grid() finds it under index 1.
    const std::pair<kits::Kind, QString> parts[] = {{kits::Kind::EPI, QStringLiteral("Padrão EPI")},
                                                    {kits::Kind::Ferramenta, QStringLiteral("Padrão Ferramenta")},
                                                    {kits::Kind::Insumo, QStringLiteral("Padrão Itens diversos")}};
    for (const auto &[kind, caption] : parts) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(caption, this));
        auto *g = new QTableView(this);
        g->setObjectName(QStringLiteral("Grid%1").arg(int(kind)));
        // The grid is made the model's parent because setModel does not take ownership.
        RowsModel *m = linesModel(k.allLines(kind, kit), kind, g);
        g->setModel(m);
        // The first column holds the kit name, which is the same in every row here.
        g->hideColumn(0);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->hide();
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        g->setMinimumWidth(330);
        box->addWidget(g);
        h->addLayout(box);
        m_grids[int(kind)] = g;
    }
    v->addLayout(h, 1);
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("BtnFecha"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignRight);
    resize(1040, 420);
}

void setKitDialogRunner(std::function<int(QDialog &)> runner) { dialogRunner() = std::move(runner); }

} // namespace tav
