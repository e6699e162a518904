// The composition page: the components of the current item.
#include "registries/windows/ItemRegistryParts.h"

namespace tav {

using namespace itemwin;

// Builds the tab with the component grid and the floating panel that edits one component. The
// handlers share `edit`, a copy of the component in the panel, through a shared_ptr, because they
// run long after this method has returned. fresh and the double click fill it, show puts it into
// the controls, apply changes its item, and "Fecha" reads the other controls back and saves it.
// What is typed is not saved before "Fecha".
void ItemRegistryWindow::buildCompositionPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("COMPOSIÇÃO DO ITEM"), page));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Patrimônio"), page));
    auto *unit = new QComboBox(page);
    unit->setObjectName(QStringLiteral("K_Unidade"));
    unit->setMinimumWidth(160);
    // Entered before any entry is added, because the first change of text runs refreshComposition,
    // which finds this list by name.
    m_controls.insert(unit->objectName(), unit);
    connect(unit, &QComboBox::currentTextChanged, this, [this] { refreshComposition(); });
    top->addWidget(unit);
    top->addStretch();
    v->addLayout(top);
    m_compGrid = grid(&m_compModel,
                      {QStringLiteral("Código"), QStringLiteral("Item"), QStringLiteral("Patrimônio"),
                       QStringLiteral("Qtdade"), QStringLiteral("Mostra no termo")},
                      page);
    m_compGrid->setObjectName(QStringLiteral("GridComposicao"));
    m_compGrid->setToolTip(QStringLiteral("Duplo clique para alterar o componente."));
    v->addWidget(m_compGrid, 1);

    // COMPOSIÇÃO - ITEM: one component at a time, new or put into edit by a double
    // click; "Fecha" writes it.
    const bool misc = m_kind.isMisc; // components from insumos / indiidi, with their own texts
    QFrame *panelBox = panel(misc ? QStringLiteral("COMPOSIÇÃO DO ITEM") : QStringLiteral("COMPOSIÇÃO - ITEM"),
                             QStringLiteral("PanelComposicao"));
    // The cast is not checked: panel() must have given the frame a QVBoxLayout, with the title
    // already in it.
    auto *pv = static_cast<QVBoxLayout *>(panelBox->layout());
    auto *novo = new QPushButton(QStringLiteral("Novo"), panelBox);
    novo->setObjectName(QStringLiteral("BtnComposicaoNovo"));
    m_controls.insert(novo->objectName(), novo);
    auto *nrow = new QHBoxLayout;
    nrow->addWidget(novo);
    nrow->addStretch();
    pv->addLayout(nrow);
    auto *form = new QFormLayout;
    auto *owner = new QComboBox(panelBox);
    owner->setObjectName(QStringLiteral("K_Patrimonio"));
    owner->setMinimumWidth(160);
    m_controls.insert(owner->objectName(), owner);
    form->addRow(QStringLiteral("Patrimônio do Item"), owner);
    auto *code = new QLineEdit(panelBox);
    code->setObjectName(QStringLiteral("K_Codigo"));
    fields::limitToColumn(code, *m_cat, QStringLiteral("Codigo"));
    code->setMaximumWidth(90);
    m_controls.insert(code->objectName(), code);
    auto *pick = new QPushButton(QStringLiteral("..."), panelBox);
    pick->setObjectName(QStringLiteral("BtnComposicaoItem"));
    pick->setToolTip(misc ? QStringLiteral("Consulta item") : QStringLiteral("Consulta ferramenta"));
    pick->setAutoDefault(false);
    m_controls.insert(pick->objectName(), pick);
    auto *itemName = new QLabel(panelBox);
    itemName->setObjectName(QStringLiteral("K_Item"));
    itemName->setMinimumWidth(220);
    m_controls.insert(itemName->objectName(), itemName);
    auto *crow = new QHBoxLayout;
    crow->addWidget(code);
    crow->addWidget(pick);
    crow->addWidget(itemName, 1);
    form->addRow(QStringLiteral("Código "), crow);
    auto *patitem = new QComboBox(panelBox);
    patitem->setObjectName(QStringLiteral("K_Patitem"));
    patitem->setMinimumWidth(160);
    m_controls.insert(patitem->objectName(), patitem);
    form->addRow(QStringLiteral("Patrimônio"), patitem);
    auto *qtd = new QLineEdit(QStringLiteral("1"), panelBox);
    qtd->setObjectName(QStringLiteral("K_Quantidade"));
    qtd->setMaximumWidth(90);
    decimalKeys(qtd);
    m_controls.insert(qtd->objectName(), qtd);
    form->addRow(QStringLiteral("Qtdade"), qtd);
    auto *mostra = new QCheckBox(QStringLiteral("Mostra no termo"), panelBox);
    mostra->setObjectName(QStringLiteral("K_MostraTermo"));
    m_controls.insert(mostra->objectName(), mostra);
    form->addRow(QString(), mostra);
    pv->addLayout(form);

    // The component shown in the panel (contador 0: not written yet).
    auto edit = std::make_shared<registry::Component>();
    // Both unit lists are refilled each time because they depend on the item: owner offers the
    // units of the window's current item, patitem those of the component's own item.
    auto show = [this, edit, owner, code, itemName, patitem, qtd, mostra] {
        owner->clear();
        owner->addItems(m_tabs.assetNumbers(currentCode()));
        owner->setCurrentText(edit->patrimonio);
        code->setText(edit->coditem);
        itemName->setText(edit->item);
        patitem->clear();
        patitem->addItem(QStringLiteral("N/C"));
        if (!edit->coditem.isEmpty())
            patitem->addItems(m_tabs.assetNumbers(edit->coditem));
        // A list that cannot be typed in ignores setCurrentText for a text it does not hold. A
        // stored unit no longer among the item's numbers is therefore added; otherwise the panel
        // would show "N/C" and "Fecha" would write that over it.
        if (patitem->findText(edit->patitem) < 0)
            patitem->addItem(edit->patitem);
        patitem->setCurrentText(edit->patitem);
        qtd->setText(fmt::number(edit->quantidade, 2, false));
        mostra->setChecked(edit->mostraTermo.trimmed().toUpper() == QLatin1String("S"));
    };
    // "Novo": a component of the current unit, shown on the term, its unit "N/C".
    auto fresh = [this, edit, show, unit, owner] {
        *edit = registry::Component{};
        // The component was blanked just before, so it does not carry over the contador of the one
        // shown earlier and counts as new.
        edit->codigo = currentCode();
        edit->patrimonio = unit->currentText();
        edit->quantidade = 1;
        show();
        owner->setFocus();
    };
    // The code as typed or picked: an item's code takes its name and units; anything
    // else leaves the component's former code and name.
    auto apply = [this, edit, code, itemName, patitem](const QString &typed, const QString &notFound) {
        // Codes are looked up with leading zeros to eight characters: "123" becomes "00000123". A
        // longer text is not cut.
        const QString c = typed.trimmed().rightJustified(8, QLatin1Char('0'));
        const QString nome = m_tabs.toolName(c);
        // Only a null name means the item was not found; an item whose name is empty but not null
        // is accepted.
        if (nome.isNull()) {
            // The former code goes back before the message. The message takes the focus, and an
            // editingFinished caused by that finds the text equal to coditem and does not warn
            // again.
            code->setText(edit->coditem);
            warn(notFound);
            return;
        }
        edit->coditem = c;
        edit->item = nome;
        code->setText(c);
        itemName->setText(nome);
        // The units listed so far belonged to the former item, so the list is built anew and the
        // choice returns to "N/C".
        patitem->clear();
        patitem->addItem(QStringLiteral("N/C"));
        patitem->addItems(m_tabs.assetNumbers(c));
        edit->patitem = QStringLiteral("N/C");
    };
    // A component is stored under a unit of the current item, so none can be started until a unit
    // is chosen.
    auto noUnit = [unit] { return unit->count() == 0 || unit->currentText().isEmpty(); };
    connect(novo, &QPushButton::clicked, this, [this, fresh, noUnit] {
        if (noUnit())
            return warn(QStringLiteral("Necessidade de cadastrar o patrimônio primeiro"));
        fresh();
    });
    connect(code, &QLineEdit::editingFinished, this, [code, edit, apply, misc] {
        // editingFinished comes on Enter and again when the focus leaves. After "123" has been
        // accepted, the field and coditem both hold "00000123", so the second signal stops here
        // and the chosen unit is not reset.
        if (code->text().trimmed().isEmpty() || code->text() == edit->coditem)
            return;
        apply(code->text(), misc ? QStringLiteral("Insumo não cadastrado!") : QStringLiteral("Ferramenta não cadastrada!"));
    });
    connect(pick, &QPushButton::clicked, this, [this, code, edit, apply, misc] {
        const QString letter(m_kind.item->letter);
        // The picker answers through the session: CodigoItemAtual goes in holding the typed code
        // and is read again after chooseItem. If it comes back unchanged and matches the
        // component, nothing is touched.
        session().TipoItemAtual = letter;
        session().CodigoItemAtual = code->text();
        pickers::chooseItem(m_db, letter, code->text(), false, this);
        const QString chosen = session().CodigoItemAtual.trimmed();
        if (!chosen.isEmpty() && chosen == edit->coditem)
            return; // the same item again: its unit choice stays
        apply(chosen, misc ? QStringLiteral("Código do item não encontrado") : QStringLiteral("Código de ferramenta não encontrado"));
    });
    connect(m_compGrid, &QTableView::doubleClicked, this, [this, edit, show, panelBox](const QModelIndex &i) {
        // Grid rows and m_compRows share their numbering, because refreshComposition sets both
        // from the same list.
        if (!i.isValid() || i.row() >= m_compRows.size())
            return;
        *edit = m_compRows.at(i.row());
        // The panel works on a copy, so m_compRows keeps its values until the next
        // refreshComposition.
        show();
        showPanel(panelBox);
        if (auto *c = qobject_cast<QLineEdit *>(control(QStringLiteral("K_Codigo"))))
            c->setFocus();
    });
    auto *pbar = new QHBoxLayout;
    auto *exclui = new QPushButton(QStringLiteral("Excluir"), panelBox);
    exclui->setObjectName(QStringLiteral("BtnComposicaoExclui"));
    m_controls.insert(exclui->objectName(), exclui);
    m_locked << exclui;
    connect(exclui, &QPushButton::clicked, this, [this, edit, fresh] {
        if (Prompt::current().question(QStringLiteral("Deseja excluir o registro atual?"), Prompt::Yes | Prompt::No, Prompt::No,
                                       QStringLiteral("Confirme"))
            != Prompt::Yes)
            return;
        QString err;
        // A contador of 0 has no stored row, so nothing is deleted and the panel is only cleared.
        if (edit->contador > 0 && !m_tabs.deleteComponent(edit->contador, &err))
            error(err);
        refreshComposition();
        // The panel stays open on a new component, so a further "Excluir" or "Fecha" does not act
        // on the number just deleted.
        fresh();
    });
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), panelBox);
    fecha->setObjectName(QStringLiteral("PanelComposicaoFecha"));
    m_controls.insert(fecha->objectName(), fecha);
    connect(fecha, &QPushButton::clicked, this, [this, edit, panelBox, owner, code, patitem, qtd, mostra] {
        // A quantity that is no number keeps the panel open, as typed.
        const fieldrules::NumberRead q = fieldrules::readNumber(qtd->text());
        if (!q.ok) {
            warn(q.message);
            qtd->setFocus();
            return;
        }
        panelBox->hide();
        // A code still waiting for its check, such as "45" typed over "00000012", is sent through
        // apply now, so that coditem is settled before the save. If it is refused, the former item
        // comes back and is the one saved.
        if (code->text().trimmed() != edit->coditem && !code->text().trimmed().isEmpty())
            emit code->editingFinished();
        // A new component never given an item is dropped rather than written blank.
        if (edit->contador == 0 && edit->coditem.isEmpty()) {
            refreshComposition();
            return;
        }
        // These controls are read only after the code is settled, because accepting a new item
        // resets patitem to "N/C".
        edit->patrimonio = owner->currentText();
        edit->patitem = patitem->currentText().isEmpty() ? QStringLiteral("N/C") : patitem->currentText();
        edit->quantidade = q.value;
        edit->mostraTermo = yesNo(mostra->isChecked());
        QString err;
        if (!m_tabs.saveComponent(*edit, &err))
            error(err);
        // The grid is loaded again after a failed save too. `edit` may keep the values read above,
        // since fresh or a double click overwrites it the next time the panel is filled.
        refreshComposition();
    });
    pbar->addWidget(exclui);
    pbar->addStretch();
    pbar->addWidget(fecha);
    pv->addLayout(pbar);

    auto *bar = new QHBoxLayout;
    // Unlike RecordWindow::addButton, this one also enters the button in m_locked, so it follows
    // the lock. Its captures by reference hold because it is called only while this method runs.
    auto addButton = [&](const QString &caption, const QString &name, auto slot) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name);
        m_controls.insert(name, b);
        m_locked << b;
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    addButton(misc ? QStringLiteral("Adicionar") : QStringLiteral("Adiciona"), QStringLiteral("BtnComposicaoAdiciona"), [this, fresh, noUnit, panelBox] {
        if (noUnit()) {
            warn(QStringLiteral("Necessidade de cadastrar o patrimônio primeiro"));
            return;
        }
        // The component is reset before the panel appears, so values from an earlier edit are not
        // seen.
        fresh();
        showPanel(panelBox);
    });
    addButton(QStringLiteral("Gerar a partir de outro"), QStringLiteral("BtnGerarComposicao"), [this] {
        // Both lists offer the units of the current item after an empty entry, so neither starts
        // with a choice. They are filled at each click, since the current item may have changed,
        // and both must already be in m_controls.
        for (const QString &n : {QStringLiteral("G_Origem"), QStringLiteral("G_Destino")}) {
            auto *c = qobject_cast<QComboBox *>(control(n));
            c->clear();
            c->addItem(QString());
            c->addItems(m_tabs.assetNumbers(currentCode()));
        }
        showPanel(m_generatePanel);
    });
    bar->addStretch();
    v->addLayout(bar);
    m_pages->addTab(page, misc ? QStringLiteral("Composição do item") : QStringLiteral("Composição do Item"));
}

// Loads the components of the chosen unit into m_compRows and the grid's model together; the
// double click relies on the two having the same order.
void ItemRegistryWindow::refreshComposition()
{
    // Item kinds without a composition stop here, before the unit list is looked up. For the
    // others the page must have been built, as the list is used at once.
    if (!m_kind.hasComposition)
        return;
    auto *unit = qobject_cast<QComboBox *>(control(QStringLiteral("K_Unidade")));
    // With no unit chosen the grid is emptied without asking for components.
    m_compRows = unit->currentText().isEmpty() ? QList<registry::Component>{}
                                               : m_tabs.components(currentCode(), unit->currentText());
    QVector<QVector<QVariant>> rows;
    for (const registry::Component &c : std::as_const(m_compRows))
        rows.push_back({c.coditem, c.item, c.patitem, num(c.quantidade), c.mostraTermo});
    m_compModel->setRows(rows);
}

} // namespace tav
