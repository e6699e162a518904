/*
 * Runs one item registry window whose pages, captions and rules depend on the RegistryKind it is
 * given. The catalogue dataset m_cat is the shared cursor: when it moves in Browse state,
 * loadItem() copies the row into the bound controls. The holders, purchases, requisitions and
 * asset numbers do not follow by themselves, so code that changes the item calls atualizaCompra()
 * as well. Edits are saved through postPending(), and a false result means the caller must stop or
 * cancel. The lock state and m_inserting decide which fields are open, but reach the widgets only
 * through applyLock().
 */
#include "registries/windows/ItemRegistryWindow.h"
#include "registries/windows/ItemRegistryParts.h"

namespace tav {

using namespace itemwin;

// Builds the widgets first and fills them afterwards. The order matters because the later steps
// look controls up by name: fillLookups() needs the combo boxes, and the layout can take the bar
// only once buildBar() has stored it.
ItemRegistryWindow::ItemRegistryWindow(const registry::RegistryKind &kind, QSqlDatabase db, QWidget *parent)
    : RecordWindow(parent), m_kind(kind), m_db(db), m_reg(db, kind), m_units(db, kind), m_tabs(db, kind)
{
    setObjectName(kind.windowName);
    setWindowTitle(kind.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    m_cat = openRecords(db, kind.catalogueDataset, kind.item->catalogue);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages, 1);
    buildItemPage();
    limitBound(*m_cat);
    // Tabs appear in the order they are built, so misc items show units before purchases and the
    // other kinds the reverse.
    if (m_kind.isMisc) {
        buildUnitsPage();
        buildPurchasesPage();
    } else {
        buildPurchasesPage();
        buildUnitsPage();
    }
    if (m_kind.hasComposition)
        buildCompositionPage();
    if (!m_kind.testsTable.isEmpty())
        buildTestsPage();
    buildHoldersPage();
    buildListPage();
    buildBar();
    buildPanels();
    layout->addWidget(control(QStringLiteral("bar")));
    // The page control's own minimum comes out a pixel short of its first page's boxes.
    m_pages->setMinimumHeight(m_pages->minimumSizeHint().height() + 2);
    resize(1100, 700);

    // Reloading is limited to Browse state, since copying the row into the controls during an edit
    // or insert would overwrite what the user has typed.
    connect(m_cat, &dm::Dataset::currentChanged, this, [this] {
        if (m_cat->state() == dm::State::Browse)
            loadItem();
    });

    // Opening (FormShow).
    fillLookups();
    if (auto *cor = qobject_cast<QComboBox *>(control(QStringLiteral("Cor")))) {
        cor->clear();
        cor->addItems(m_reg.colours());
    }
    // The misc-item window ties "Compra" to no right.
    control(QStringLiteral("Compra"))->setEnabled((m_kind.isMisc || session().direitos.granted(QStringLiteral("VerAlerta")))
                                                    && windowRegistry().contains(QStringLiteral("TForm133")));
    // Enter moves the focus to the next control, except in the memos.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || (m_kind.isMisc && qobject_cast<QPlainTextEdit *>(w)))
            w->installEventFilter(this);
    m_pages->setCurrentIndex(0);
    // An item handed over by another window (the alerts' double click) is shown.
    bool moved = false;
    // The handed-over code counts only if the session's item type matches this kind's letter.
    // Trimming and upper-casing let a value such as " x " match the letter X.
    if (session().TipoItemAtual.trimmed().toUpper() == QString(m_kind.item->letter) && !session().CodigoItemAtual.isEmpty())
        moved = moveToCode(session().CodigoItemAtual);
    // setOrder() re-reads the catalogue, so the handed-over item is located again afterwards.
    // Without one, the cursor goes to the first row only if it stands on none.
    setOrder(1); // "Nome"
    if (moved)
        moveToCode(session().CodigoItemAtual);
    else if (m_cat->currentIndex() < 0)
        m_cat->first();
    loadItem();
    atualizaCompra();
    lockWindow();
}

// eventFilter() takes an empty m_controls as a sign to leave key presses and focus-in events
// alone, so clearing the map stops such events from being handled during teardown.
ItemRegistryWindow::~ItemRegistryWindow()
{
    quietChildren();
    removeEventFilter(this);
    m_controls.clear();
}

// Creates the model, stores it through the caller's pointer for later setRows() calls, and returns
// the view. The window owns the model, not the view.
QTableView *ItemRegistryWindow::grid(RowsModel **model, const QStringList &headers, QWidget *parent)
{
    *model = new RowsModel(headers, this);
    return rowsGrid(*model, parent, RowsGridLook::fitted());
}

// The bar is only created and registered here; the constructor puts it below the pages after the
// panels are built.
void ItemRegistryWindow::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bar"));
    m_controls.insert(QStringLiteral("bar"), bar);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const QString &caption, const QString &name, auto slot) { return addButton(h, bar, caption, name, slot); };
    add(QStringLiteral("Novo"), QStringLiteral("BtnNovo"), [this] { novo(); });
    // Kept as a member because applyLock() changes its caption with the lock state.
    m_lockButton = add(QStringLiteral("Destrava"), QStringLiteral("BtnTrava"), [this] { toggleLock(); });
    add(m_kind.saveCaption, QStringLiteral("BtnGrava"), [this] { grava(); });
    add(m_kind.deleteCaption, QStringLiteral("BtnExclui"), [this] { exclui(); });
    add(QStringLiteral("Procurar"), QStringLiteral("BtnProcurar"), [this] { procurar(); });
    add(QStringLiteral("Busca"), QStringLiteral("BtnBusca"), [this] { busca(); });
    add(QStringLiteral("Patrimônio"), QStringLiteral("BtnPatrimonio"), [this] { patrimonio(); });
    // Pending edits are saved before the cursor moves. The item fields are left to the
    // currentChanged connection, while the other tabs need the explicit atualizaCompra().
    add(QStringLiteral("<"), QStringLiteral("BtnAnterior"), [this] {
        if (m_cat->state() != dm::State::Browse)
            grava();
        m_cat->prior();
        atualizaCompra();
        relock();
    })->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    add(QStringLiteral(">"), QStringLiteral("BtnProximo"), [this] {
        if (m_cat->state() != dm::State::Browse)
            grava();
        m_cat->next();
        atualizaCompra();
        relock();
    })->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *order = new QGroupBox(QStringLiteral("Ordenar por..."), bar);
    auto *oh = new QHBoxLayout(order);
    oh->setContentsMargins(4, 0, 4, 0);
    m_order = new QButtonGroup(this);
    int i = 0;
    for (const QString &t : {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Localização")}) {
        auto *r = new QRadioButton(t, order);
        r->setObjectName(QStringLiteral("Ordem") + QString::number(i));
        // The button ids 0, 1 and 2 are the values setOrder() switches on, so the captions must
        // keep this order.
        m_order->addButton(r, i++);
        oh->addWidget(r);
    }
    // setChecked() does not emit idClicked, so marking the default here does not trigger a sort.
    m_order->button(1)->setChecked(true);
    connect(m_order, &QButtonGroup::idClicked, this, [this](int id) { setOrder(id); });
    h->addWidget(order);
    h->addStretch();
    // Kept as a member because closeEvent() refuses to close while this button is disabled.
    m_closeButton = add(QStringLiteral("Fecha"), QStringLiteral("BtnFecha"), [this] { close(); });
}

// Runs at opening and again after openRegistry() returns, so it must be repeatable: the lists it
// fills directly are cleared first, and columns this kind has no combo box for are skipped.
void ItemRegistryWindow::fillLookups()
{
    using L = registry::ItemRegistry::Lookup;
    const QList<QPair<QString, L>> lists{{QStringLiteral("Unidade"), L::Unidade},
                                         {QStringLiteral("TipoMaterial"), L::TipoMaterial},
                                         {QStringLiteral("Tipo_de_uso"), L::TipoUso},
                                         {QStringLiteral("Localizacao"), L::Localizacao},
                                         {QStringLiteral("nompropria"), L::Proprietario}};
    QStringList locations;
    for (const auto &[column, which] : lists) {
        auto *c = qobject_cast<QComboBox *>(control(column));
        if (!c)
            continue;
        const QStringList values = m_reg.lookup(which);
        // The location list is read once and reused below for the unit and extra-entry boxes. It
        // stays empty if the item page has no location box.
        if (which == L::Localizacao)
            locations = values;
        // A value not in the list (the new item's "Geral" on a new database) stays.
        fillList(c, values);
    }
    if (auto *g = qobject_cast<QComboBox *>(control(QStringLiteral("grupoepi")))) {
        g->clear();
        // The blank first entry allows an item without a group. The others show the name and carry
        // the code as item data, which openRegistry() searches with findData().
        g->addItem(QString(), QString());
        for (const auto &[codigo, nome] : m_reg.epiGroups())
            g->addItem(nome, codigo);
    }
    for (const QString &n : {QStringLiteral("U_local"), QStringLiteral("E_Local")})
        if (auto *c = qobject_cast<QComboBox *>(control(n))) {
            c->clear();
            c->addItems(locations);
        }
    if (auto *f = qobject_cast<QComboBox *>(control(QStringLiteral("E_Fabricante")))) {
        f->clear();
        f->addItems(m_reg.extraManufacturers());
    }
    // Registry buttons open windows of later issues only once registered.
    for (QWidget *w : std::as_const(m_controls))
        if (w->property("registry").isValid())
            w->setProperty("registered", windowRegistry().contains(w->property("registry").toString()));
}

// Returns the code held by the dataset, not the text in the code field. An empty result means
// there is no usable item, and several callers return early on it.
QString ItemRegistryWindow::currentCode() const
{
    if (!m_cat || m_cat->state() == dm::State::Inactive)
        return QString();
    return m_cat->value(QStringLiteral("Codigo")).toString();
}

// Copies the current catalogue row into the bound controls, barcode, titles and photo. It does not
// touch the purchase, holder or requisition grids.
void ItemRegistryWindow::loadItem()
{
    showBound(*m_cat, false);
    // An empty colour is shown as a placeholder text; writeFieldsToDataset() keeps that text from
    // being stored by accident.
    if (auto *cor = qobject_cast<QComboBox *>(control(QStringLiteral("Cor"))); cor && cor->currentText().isEmpty())
        cor->setEditText(QStringLiteral("Não aplicável"));
    const QString code = currentCode();
    m_barcode->setCode(code);
    const QString title = code + QStringLiteral(" - ") + m_cat->value(QStringLiteral("Nome")).toString();
    for (const QString &n : {QStringLiteral("ItemCompras"), QStringLiteral("ItemPatrimonio")})
        if (auto *l = qobject_cast<QLabel *>(control(n)))
            l->setText(title);
    if (auto *photo = qobject_cast<QLabel *>(control(QStringLiteral("FotoImagem")))) {
        QPixmap px;
        // Kinds without a photo column, and an empty code, leave the pixmap null, which clears the
        // previous item's picture below.
        if (m_cat->fieldIndex(QStringLiteral("foto")) >= 0 && !code.isEmpty())
            px.loadFromData(m_cat->blob(QStringLiteral("foto")));
        if (px.isNull())
            photo->clear();
        else
            photo->setPixmap(px.scaled(photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_loadedCode = code;
}

// Goes through the bound controls and decides for each whether its column is skipped, given a
// value here, or read from the widget.
bool ItemRegistryWindow::writeFieldsToDataset()
{
    return writeBound(*m_cat, [](const Bound &b, const QVariant &current, QVariant *v) {
        auto *e = qobject_cast<QLineEdit *>(b.widget);
        // Line edits that are read-only for good are skipped. Lockable ones are still read,
        // because their read-only state may only reflect the lock.
        if (e && e->isReadOnly() && !b.lockable)
            return Take::Skip;
        // The placeholder is written only over a column that already holds something. A stored
        // empty colour stays empty, while "Azul" changed to "Não aplicável" is saved as that text.
        if (b.column == QLatin1String("Cor") && widgetText(b.widget) == QLatin1String("Não aplicável")) {
            *v = current.toString().isEmpty() ? QString() : widgetText(b.widget);
            return Take::Given;
        }
        return Take::Read;
    });
}

// Carries the lock state over to the widgets and must follow a change to m_lock or m_inserting.
// The code field opens only if the item is unlocked, an insert is running and the code is not
// automatic.
void ItemRegistryWindow::applyLock()
{
    const bool item = m_lock.itemEditable();
    openBound(item);
    // Automatic codes keep the code field closed.
    if (auto *code = field(QStringLiteral("Codigo")))
        code->setReadOnly(!item || !m_inserting || code->property("automatic").toBool());
    // Unit fields follow their own lock rule, separate from that of the item fields.
    const bool units = m_lock.unitsEditable();
    for (QWidget *w : std::as_const(m_unitLocked))
        setEditable(w, units);
    m_extraButton->setEnabled(m_lock.extraEntriesEnabled());
    m_lockButton->setText(m_lock.caption());
}

// Locking also ends insert mode, so codeLeft() no longer treats the code as a new one.
void ItemRegistryWindow::lockWindow()
{
    m_lock.lock();
    m_inserting = false;
    applyLock();
}

// Sorts the catalogue by code (0), location then name (2), or name for any other value. It ends by
// locking the window, so a caller that wants it open must unlock afterwards.
void ItemRegistryWindow::setOrder(int which)
{
    if (m_cat->state() != dm::State::Browse)
        grava();
    // Remembered because the refresh re-reads the rows in the new order; locating the code
    // afterwards keeps the user on the same item.
    const QString code = currentCode();
    QStringList order;
    switch (which) {
    case 0: order = {QStringLiteral("Codigo")}; break;
    case 2: order = {QStringLiteral("Localizacao"), QStringLiteral("Nome")}; break;
    default: order = {QStringLiteral("Nome")}; break;
    }
    if (m_order && m_order->button(which))
        m_order->button(which)->setChecked(true);
    m_cat->setOrder(order);
    m_cat->refresh();
    if (!code.isEmpty())
        m_cat->locate({QStringLiteral("Codigo")}, {code});
    lockWindow();
}

// Returns false for an empty code as well as for one that is not found; busca() bases its warning
// on this.
bool ItemRegistryWindow::moveToCode(const QString &codigo)
{
    if (codigo.isEmpty())
        return false;
    return m_cat->locate({QStringLiteral("Codigo")}, {codigo});
}

// Starts a new item: saves pending edits, obtains a code, inserts a row with default values and
// opens the fields. m_reg.novo() decides whether the code is automatic, typed by the user, already
// taken or unavailable.
void ItemRegistryWindow::novo()
{
    if (!postPending())
        return;
    m_pages->setCurrentIndex(0);
    m_lock.unlock();
    setOrder(0);
    // Repeated because setOrder() ends in lockWindow(), which undid the first unlock.
    m_lock.unlock();
    if (auto *cor = qobject_cast<QComboBox *>(control(QStringLiteral("Cor")))) {
        cor->clear();
        cor->addItems(m_reg.colours());
    }
    const registry::NewCode n = m_reg.novo();
    auto *code = field(QStringLiteral("Codigo"));
    // No row has been inserted and m_inserting is false, so applyLock() shows the current item
    // with its code field closed.
    if (n.outcome == registry::NewCode::CounterFailed || n.outcome == registry::NewCode::Failed) {
        error(n.error.isEmpty() ? QStringLiteral("Não foi possível gravar a sequência!") : n.error);
        applyLock();
        return;
    }
    // The generated code already belongs to an item, so that item is shown locked instead of a new
    // row being inserted.
    if (n.outcome == registry::NewCode::Duplicate) {
        warn(m_kind.duplicateMessage);
        moveToCode(n.codigo);
        lockWindow();
        return;
    }
    if (!m_cat->insert()) {
        connection::reportRefusal(m_cat->lastErrorText(), m_cat->lastServerText());
        return;
    }
    // Set only after insert() has succeeded; a refused insert must not make codeLeft() treat an
    // existing code as new.
    m_inserting = true;
    const bool automatic = n.outcome == registry::NewCode::Automatic;
    // Stored on the widget for applyLock(), which keeps the field read-only while this is true.
    code->setProperty("automatic", automatic);
    if (automatic)
        m_cat->setValue(QStringLiteral("Codigo"), n.codigo);
    if (!m_kind.isMisc) {
        m_cat->setValue(QStringLiteral("Estado"), QStringLiteral("Novo"));
        m_cat->setValue(QStringLiteral("Motivo"), QStringLiteral("Normal"));
    }
    m_cat->setValue(QStringLiteral("Consumivel"), kN);
    m_cat->setValue(QStringLiteral("Localizacao"), QStringLiteral("Geral"));
    m_cat->setValue(QStringLiteral("propria"), kN);
    // Called directly because the currentChanged connection ignores rows outside Browse state. The
    // defaults must be set before it to appear in the controls.
    loadItem();
    if (auto *cor = qobject_cast<QComboBox *>(control(QStringLiteral("Cor"))))
        cor->setEditText(QStringLiteral("Não aplicável"));
    applyLock();
    if (automatic) {
        // An empty entry code sends codeLeft() down its new-code path, so an automatic code gets
        // the same normalizing and duplicate check as a typed one.
        m_codeOnEntry.clear();
        codeLeft();
        field(QStringLiteral("Nome"))->setFocus();
    } else {
        code->setFocus();
    }
}

// Settles the code field after typing. A blank code abandons pending edits, the first code of a
// new item is checked and stored, and any other change is undone.
void ItemRegistryWindow::codeLeft()
{
    auto *code = field(QStringLiteral("Codigo"));
    const QString typed = code->text();
    if (m_cat->state() == dm::State::Browse && typed == currentCode())
        return;
    if (typed.trimmed().isEmpty()) {
        if (m_cat->state() != dm::State::Browse) {
            m_cat->cancel();
            m_inserting = false;
            loadItem();
            lockWindow();
        }
        return;
    }
    const QString normal = registry::normalizeCode(typed, true);
    code->setText(normal);
    // Taken once per new item: it ends by setting m_codeOnEntry, so a later call reaches the
    // restoring branch at the end.
    if (m_inserting && m_codeOnEntry.trimmed().isEmpty()) {
        if (m_reg.exists(normal)) {
            warn(m_kind.duplicateMessage);
            // The new row is given up and the item that already has this code is shown, locked.
            m_cat->cancel();
            m_inserting = false;
            moveToCode(normal);
            loadItem();
            lockWindow();
            return;
        }
        m_cat->setValue(QStringLiteral("Codigo"), normal);
        m_barcode->setCode(normal);
        m_codeOnEntry = normal;
        return;
    }
    if (!m_codeOnEntry.isEmpty() && normal != m_codeOnEntry)
        code->setText(m_codeOnEntry); // a code once set changes only through "T"
}

// Watches the input controls for decimal keys, Enter and focus changes. Returning true swallows
// the key; everything else goes on to QWidget.
bool ItemRegistryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !m_controls.isEmpty()) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Misc items: a "," or "." typed anywhere is the decimal separator.
        if (m_kind.isMisc && (k->text() == QLatin1String(",") || k->text() == QLatin1String("."))) {
            // The key is replaced, so typing "1,5" leaves "1.5". Read-only fields are passed over,
            // and insert() also replaces any selected text.
            if (auto *e = qobject_cast<QLineEdit *>(watched); e && !e->isReadOnly()) {
                e->insert(QStringLiteral("."));
                return true;
            }
            if (auto *m = qobject_cast<QPlainTextEdit *>(watched); m && !m->isReadOnly()) {
                m->insertPlainText(QStringLiteral("."));
                return true;
            }
        }
        if (enterMovesOn(watched, event))
            return true;
    }
    if (event->type() == QEvent::FocusIn && !m_controls.isEmpty()) {
        // Records the code that codeLeft() will restore. It is empty only while a new item has no
        // code yet; once one is stored, coming back to the field records that code instead.
        if (watched == field(QStringLiteral("Codigo")))
            m_codeOnEntry = m_inserting && currentCode().isEmpty() ? QString() : field(QStringLiteral("Codigo"))->text();
        else if (watched == control(QStringLiteral("U_Patrimonio"))) {
            // The number shown on entry is kept on the widget itself; a new unit records an empty
            // one.
            watched->setProperty("onEntry", m_newUnit ? QString() : qobject_cast<QLineEdit *>(watched)->text());
            enableSale();
        }
    }
    if (event->type() == QEvent::FocusOut && watched == control(QStringLiteral("U_Patrimonio")))
        enableSale();
    return QWidget::eventFilter(watched, event);
}

// Saves what is being edited. A refused save shows the database's message; unless the
// data module went back to the row holding the same key, the row stays as typed and
// the result is false, so the caller stops instead of leaving it.
bool ItemRegistryWindow::postPending()
{
    // Having nothing to save counts as success, so callers can go on; any other result except Post
    // stops them.
    if (const Save s = startSave(*m_cat); s != Save::Post)
        return s == Save::Nothing;
    if (m_cat->post() != dm::PostResult::Failed)
        return true;
    connection::reportRefusal(m_cat->lastErrorText(), m_cat->lastServerText());
    return m_cat->state() == dm::State::Browse;
}

// Saves, reloads and relocks. After a refused save it returns at once, leaving the typed values
// and the lock as they are.
void ItemRegistryWindow::grava()
{
    if (!postPending())
        return;
    // Cleared here because relock() does not do it for misc items.
    m_inserting = false;
    loadItem();
    atualizaCompra();
    relock();
    control(QStringLiteral("BtnNovo"))->setFocus();
}

// Deletes the current item after two barriers: the count of records that forbid it, checked before
// asking, and the outcome of the deletion itself.
void ItemRegistryWindow::exclui()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    QString err;
    const qint64 n = m_reg.guardCount(code, &err);
    // Zero allows the deletion, a positive count means the item is in use, and a negative one
    // means the check itself failed, with its message in err.
    if (n != 0) {
        if (n > 0)
            warn(m_kind.restrictionMessage);
        else
            error(err);
        return;
    }
    if (ask(QStringLiteral("Deseja realmente apagar o \"%1\" ?").arg(m_cat->value(QStringLiteral("Nome")).toString()))) {
        // Unsaved edits are dropped only after the user confirms, because their row is about to
        // go.
        if (m_cat->state() != dm::State::Browse)
            m_cat->cancel();
        const registry::ItemRegistry::DeleteOutcome r = m_reg.deleteItem(code, &err);
        if (r == registry::ItemRegistry::DeleteOutcome::Restricted)
            warn(m_kind.restrictionMessage);
        else if (r == registry::ItemRegistry::DeleteOutcome::Failed)
            error(err);
        m_cat->refresh();
        // The dependent datasets still hold the rows read before the deletion. Kinds without one
        // leave its name empty, and datasets that are not open are skipped.
        if (dm::DataModule3 *dmod = dm::DataModule3::current())
            for (const QString &name : {m_kind.unitsDataset, m_kind.extraDataset, m_kind.testsDataset,
                                        m_kind.compositionDataset})
                if (dm::Dataset *d = name.isEmpty() ? nullptr : dmod->dataset(name); d && d->isOpen())
                    d->refresh();
        if (r == registry::ItemRegistry::DeleteOutcome::Restricted)
            return;
    }
    loadItem();
    atualizaCompra();
    relock();
}

// Finds an item by code or name. A cancelled prompt, an empty answer and a failed search leave the
// cursor where it is and only refill the tabs and relock.
void ItemRegistryWindow::procurar()
{
    QString answer;
    const QString prompt = m_kind.isMisc ? QStringLiteral("Digite o código ou nome do insumo :")
                                         : QStringLiteral("Digite o código ou nome do item :");
    if (!Prompt::current().getText(QStringLiteral("Tavelmor"), prompt, &answer, false) || answer.isEmpty()) {
        atualizaCompra();
        relock();
        return;
    }
    const registry::ItemRegistry::Search s = m_reg.procurar(answer);
    if (!s.error.isEmpty())
        error(s.error);
    if (!s.found) {
        atualizaCompra();
        relock();
        return;
    }
    // A match by pattern sorts the catalogue by name first. The radio button is set separately
    // because changing the dataset's order does not move it.
    if (s.byPattern) {
        m_cat->setOrder({QStringLiteral("Nome")});
        m_order->button(1)->setChecked(true);
        m_cat->refresh();
    }
    moveToCode(s.codigo);
    atualizaCompra();
}

// The session carries the item both ways: the current code goes in, and the code found there after
// the picker returns is the one shown. If it is unchanged, the cursor stays on the same item.
void ItemRegistryWindow::busca()
{
    session().TipoItemAtual = QString(m_kind.item->letter);
    session().CodigoItemAtual = currentCode();
    pickers::chooseItem(m_db, QString(m_kind.item->letter), currentCode(), false, this);
    if (!moveToCode(session().CodigoItemAtual))
        warn(m_kind.notFoundMessage);
    atualizaCompra();
    relock();
}

// Finds the item that owns an asset number, moves to it and selects the matching unit row. The
// typed number is trimmed for both searches.
void ItemRegistryWindow::patrimonio()
{
    QString answer;
    if (!Prompt::current().getText(QStringLiteral("Tavelmor - Entregas de ferramentas"),
                                   QStringLiteral("Informe o número do patrimônio"), &answer, false))
        return;
    const QString codigo = m_reg.itemOfAsset(answer.trimmed());
    if (codigo.isEmpty()) {
        warn(m_kind.assetNotFoundMessage);
        return;
    }
    moveToCode(codigo);
    if (!m_kind.isMisc)
        atualizaCompra();
    // atualizaCompra() only marks the units as stale while another tab is in front, so they are
    // loaded before the loop searches m_unitRows.
    ensureUnits();
    for (int i = 0; i < m_unitRows.size(); ++i)
        if (m_unitRows.at(i).unit.patrimonio == answer.trimmed()) {
            m_unitsGrid->selectRow(i);
            loadUnit(i);
        }
    if (!m_kind.isMisc)
        lockWindow();
}

// If the window ends up locked, insert mode ends too; applyLock() then updates the widgets.
void ItemRegistryWindow::toggleLock()
{
    toggleLockAsked(m_db);
    if (m_lock.locked())
        m_inserting = false;
    applyLock();
    enableSale();
}

// Only kinds other than misc are locked here. Misc items keep their lock state, so callers cannot
// assume a locked window afterwards.
void ItemRegistryWindow::relock()
{
    if (m_kind.isMisc)
        enableSale();
    else
        lockWindow();
}

// The sale button may not exist, so the pointer is tested before use.
void ItemRegistryWindow::enableSale()
{
    if (m_sellButton)
        m_sellButton->setEnabled(true);
}

// Both boxes start with the current code, so confirming without typing closes the panel and
// changes nothing.
void ItemRegistryWindow::openCodeChange()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    qobject_cast<QLineEdit *>(control(QStringLiteral("CodigoAntes")))->setText(code);
    qobject_cast<QLineEdit *>(control(QStringLiteral("NovoCodigo")))->setText(code);
    showPanel(m_codePanel);
}

// Changes the item's code after padding, normalizing and asking. The panel is hidden on each way
// out, whether or not the change happened.
void ItemRegistryWindow::applyCodeChange()
{
    auto *oldField = qobject_cast<QLineEdit *>(control(QStringLiteral("CodigoAntes")));
    auto *newField = qobject_cast<QLineEdit *>(control(QStringLiteral("NovoCodigo")));
    const QString old = oldField->text();
    if (newField->text() == old) {
        m_codePanel->hide();
        return;
    }
    // Pads with zeros on the left to eight characters: "123" becomes "00000123", while a longer
    // text is not cut.
    newField->setText(newField->text().rightJustified(8, QLatin1Char('0')));
    const QString nw = registry::normalizeCode(newField->text(), true);
    newField->setText(nw);
    // Compared again because padding can bring the old code back: with "00000123" as the old code,
    // typing "123" is no change.
    if (nw == old) {
        m_codePanel->hide();
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente trocar o código ") + old + QStringLiteral(" por ") + nw + QStringLiteral("?"))) {
        m_codePanel->hide();
        return;
    }
    // Pending changes of the item are saved first; the change itself is one transaction.
    if (!postPending()) {
        m_codePanel->hide();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const keychange::Result r = m_reg.changeCode(old, nw);
    // Restored before the messages below, so they do not appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (r.duplicate) {
        warn(m_kind.duplicateMessage);
        // The wanted code belongs to another item, which is shown instead.
        moveToCode(nw);
    } else if (!r.ok) {
        error(r.error.isEmpty() ? QStringLiteral("Troca de código não realizada.") : r.error);
    } else {
        // The rows in memory still carry the old code, so the catalogue must be re-read before the
        // new one can be located.
        m_cat->refresh();
        if (dm::DataModule3 *dmod = dm::DataModule3::current())
            for (const QString &name : {m_kind.unitsDataset, m_kind.stockDataset, m_kind.extraDataset, m_kind.testsDataset})
                if (dm::Dataset *d = dmod->dataset(name); d && d->isOpen())
                    d->refresh();
        moveToCode(nw);
    }
    m_codePanel->hide();
    loadItem();
    atualizaCompra();
}

// Does nothing without a current item or without the user's confirmation.
void ItemRegistryWindow::revalida()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    if (!ask(QStringLiteral("Deseja realmente revalidar vida útil nas entregas de \"%1\" ?")
                 .arg(m_cat->value(QStringLiteral("Nome")).toString())))
        return;
    m_reg.revalidaVidaUtil(code);
}

// Refills what loadItem() leaves out: holders, purchases, open requisitions, tests and
// asset-number lists. Each grid's rows are replaced as a whole, with cells in the order of its
// headers.
void ItemRegistryWindow::atualizaCompra()
{
    const QString code = currentCode();
    QVector<QVector<QVariant>> rows;
    for (const registry::Holder &h : m_tabs.holders(code))
        rows.push_back({h.matricula, h.nome, shownDate(h.data), h.hora.toString(QStringLiteral("HH:mm")),
                        h.patrimonio, num(h.quantidade), h.numeroresp});
    m_holdModel->setRows(rows);
    double total = 0;
    // Kept as a member because the purchases page looks up the selected row's purchase number in
    // it; the call also fills total.
    m_purchRows = m_tabs.purchases(code, &total);
    rows.clear();
    for (const registry::Purchase &p : std::as_const(m_purchRows)) {
        QVector<QVariant> r{p.notaFiscal, p.fornecedor, p.nomeFornece, shownDate(p.data), p.pedido,
                            num(p.qtdade), num(p.valUnitario)};
        if (m_kind.isEpi)
            r << p.ca << shownDate(p.dataca);
        r << p.fabricante << p.local;
        rows << r;
    }
    m_purchModel->setRows(rows);
    m_totalLabel->setText(QStringLiteral("Total de compras..... ") + num(total));
    rows.clear();
    for (const registry::Requisition &q : m_tabs.openRequisitions(code))
        rows.push_back({q.numero, shownDate(q.dtEntrega), q.atraso, q.fornecedor, q.nomeFornecedor,
                        q.pedido, num(q.qtdade), num(q.qtdFornece)});
    m_reqModel->setRows(rows);
    // Units are loaded on demand: they are marked stale here and read at once only if their tab is
    // in front.
    m_unitsStale = true;
    if (m_pages->currentIndex() == m_unitsPage)
        ensureUnits();
    const QStringList numbers = m_tabs.assetNumbers(code);
    refreshTests();
    if (auto *unit = qobject_cast<QComboBox *>(control(QStringLiteral("A_Patrimonio")))) {
        // Clearing the list would lose the chosen number, so it is remembered and put back after
        // the new list is in.
        const QString keep = unit->currentText();
        unit->clear();
        unit->addItems(numbers);
        unit->setCurrentText(keep);
    }
    if (m_kind.hasComposition) {
        auto *unit = qobject_cast<QComboBox *>(control(QStringLiteral("K_Unidade")));
        // Without the blocker, clearing and refilling the box would send change signals midway;
        // refreshComposition() runs once, after the list is complete.
        const QSignalBlocker block(unit);
        unit->clear();
        unit->addItems(numbers);
        refreshComposition();
    }
}

// Opens a lookup's own window and then refills the lists, which may have changed there. Names that
// are not registered are ignored.
void ItemRegistryWindow::openRegistry(const QString &name)
{
    if (!windowRegistry().contains(name))
        return;
    if (name == QLatin1String("TForm163"))
        session().GrupoEPIAtual = widgetText(control(QStringLiteral("grupoepi")));
    openWindow(name);
    fillLookups();
    if (name == QLatin1String("TForm163")) {
        if (auto *g = qobject_cast<QComboBox *>(control(QStringLiteral("grupoepi")))) {
            // Matches the group code stored with each entry, not its shown name. If the code is
            // not in the list, the selection is left alone.
            const int i = g->findData(session().GrupoEPIAtual);
            if (i >= 0)
                g->setCurrentIndex(i);
        }
    }
    // This window's return also re-reads the catalogue; the code is remembered first so the same
    // item can be found again.
    if (name == QLatin1String("TForm92")) {
        const QString code = currentCode();
        m_cat->refresh();
        moveToCode(code);
        loadItem();
    }
}

// Focus is set after the base handler, each time the window is shown.
void ItemRegistryWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    control(QStringLiteral("BtnNovo"))->setFocus();
}

// Saves pending edits before closing. Once the event is accepted, WA_DeleteOnClose destroys the
// window, so nothing may use it afterwards.
void ItemRegistryWindow::closeEvent(QCloseEvent *e)
{
    if (!m_closeButton->isEnabled()) {
        e->ignore(); // the extra entries panel is open
        return;
    }
    if (!postPending())
        m_cat->cancel(); // the user was told nothing was saved
    QWidget::closeEvent(e);
}

} // namespace tav
