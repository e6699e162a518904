// The window's floating panels (code change, asset number change, suppliers, sale,
// totals, unit situation, unit creation, composition generation, extra stock entries).
#include "registries/windows/ItemRegistryParts.h"

namespace tav {

using namespace itemwin;

// Creates the window's floating panels once, hidden, and wires their buttons to the window's own
// methods. Each frame made by panel() is a child of the window outside any layout, registered by
// name and shown on demand. Fields are reached either through pointers captured by the slots or by
// name through control(). The extra entries panel has the longest path: a click on its grid loads
// an entry into the form, the buttons save or delete it through m_reg, and refreshExtras() reads
// the rows again.
QFrame *ItemRegistryWindow::panel(const QString &title, const QString &objectName)
{
    auto *f = new QFrame(this);
    f->setObjectName(objectName);
    // Has to leave a QVBoxLayout on the frame: buildPanels() adds to f->layout() and casts it with
    // static_cast, which checks nothing.
    panelFrame(f, title);
    // An explicit hide keeps the panel off the screen when the window itself is shown; otherwise
    // Qt would show this child along with it.
    f->hide();
    m_controls.insert(objectName, f);
    return f;
}

// tav:: is needed because inside the class the plain name finds this member and hides the free
// function.
void ItemRegistryWindow::showPanel(QFrame *p) { tav::showPanel(p, 380); }

// Runs after m_cat is set and after the page holding "BtnFornecedor" is built, since both are used
// here and not created.
void ItemRegistryWindow::buildPanels()
{
    // For panels that need no more than hiding. The name is derived from the frame, so "PanelSoma"
    // gives "PanelSomaFecha". Panels with work to do on closing make their own button.
    auto closeButton = [this](QFrame *f, const QString &caption = QStringLiteral("Fecha")) {
        auto *b = new QPushButton(caption, f);
        b->setObjectName(f->objectName() + QStringLiteral("Fecha"));
        connect(b, &QPushButton::clicked, f, &QWidget::hide);
        return b;
    };
    // ALTERA CÓDIGO
    m_codePanel = panel(QStringLiteral("ALTERA CÓDIGO"), QStringLiteral("PanelAlteraCodigo"));
    {
        auto *form = new QFormLayout;
        auto *old = new QLineEdit(m_codePanel);
        old->setReadOnly(true);
        old->setObjectName(QStringLiteral("CodigoAntes"));
        auto *nw = new QLineEdit(m_codePanel);
        nw->setObjectName(QStringLiteral("NovoCodigo"));
        fields::limitToColumn(nw, *m_cat, QStringLiteral("Codigo"));
        // The pointers aren't kept in members, so these names are how code outside this method can
        // reach the two fields.
        m_controls.insert(old->objectName(), old);
        m_controls.insert(nw->objectName(), nw);
        form->addRow(QStringLiteral("Código antes"), old);
        form->addRow(QStringLiteral("Novo código"), nw);
        static_cast<QVBoxLayout *>(m_codePanel->layout())->addLayout(form);
        auto *h = new QHBoxLayout;
        auto *altera = new QPushButton(QStringLiteral("Altera"), m_codePanel);
        altera->setObjectName(QStringLiteral("BtnAltera"));
        m_controls.insert(altera->objectName(), altera);
        m_locked << altera;
        connect(altera, &QPushButton::clicked, this, &ItemRegistryWindow::applyCodeChange);
        h->addWidget(altera);
        h->addWidget(closeButton(m_codePanel));
        static_cast<QVBoxLayout *>(m_codePanel->layout())->addLayout(h);
    }
    // ALTERA PATRIMÔNIO
    m_renumberPanel = panel(QStringLiteral("ALTERA PATRIMÔNIO"), QStringLiteral("PanelAlteraPatrimonio"));
    {
        auto *form = new QFormLayout;
        auto *old = new QLineEdit(m_renumberPanel);
        old->setReadOnly(true);
        old->setObjectName(QStringLiteral("R_Antigo"));
        auto *nw = new QLineEdit(m_renumberPanel);
        nw->setObjectName(QStringLiteral("R_Novo"));
        m_controls.insert(old->objectName(), old);
        m_controls.insert(nw->objectName(), nw);
        form->addRow(QStringLiteral("Patrimônio atual"), old);
        form->addRow(QStringLiteral("Novo patrimônio"), nw);
        static_cast<QVBoxLayout *>(m_renumberPanel->layout())->addLayout(form);
        auto *h = new QHBoxLayout;
        auto *altera = new QPushButton(QStringLiteral("Altera"), m_renumberPanel);
        altera->setObjectName(QStringLiteral("BtnAlteraPatrimonio"));
        // The new number is read at the time of the click and passed on as typed; this slot
        // doesn't check it.
        connect(altera, &QPushButton::clicked, this, [this, nw] { unitRenumber(nw->text()); });
        h->addWidget(altera);
        h->addWidget(closeButton(m_renumberPanel));
        static_cast<QVBoxLayout *>(m_renumberPanel->layout())->addLayout(h);
    }
    // FORNECEDORES
    m_supplierPanel = new SupplierPanel(m_db, this);
    m_supplierPanel->setDoubleClickChooses(!m_kind.isMisc);
    // The button belongs to another part of the window and is found by name. It must already be
    // registered, as the connection is made only once.
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("BtnFornecedor"))), &QPushButton::clicked, m_supplierPanel,
            &SupplierPanel::open);
    // The panel reports only a code. It is written to "U_CodFornece", which must exist as a line
    // edit by the time a supplier is chosen.
    connect(m_supplierPanel, &SupplierPanel::chosen, this, [this](const QString &codigo) {
        qobject_cast<QLineEdit *>(control(QStringLiteral("U_CodFornece")))->setText(codigo);
    });
    // VENDA DO ITEM
    if (m_kind.isMisc) {
        // Created for the misc kind only; this method doesn't set m_salePanel for the others.
        m_salePanel = new SalePanel(m_db, this);
        // The code is read before refresh(), so that moveToCode() can return to the same item
        // wherever the refresh leaves the dataset. loadItem() then shows the record just read.
        connect(m_salePanel, &SalePanel::changed, this, [this] {
            refreshUnits();
            const QString code = currentCode();
            m_cat->refresh();
            moveToCode(code);
            loadItem();
        });
        // Every action of the panel enables "Venda" again.
        for (const char *name : {"BtnVendaExclui", "BtnVendaRegistra", "BtnVendaFecha"})
            if (auto *b = qobject_cast<QPushButton *>(m_salePanel->control(QLatin1String(name))))
                connect(b, &QPushButton::clicked, this, [this] { enableSale(); });
        // The stale mark is set before ensureUnits(), so that the call finds the units marked as
        // out of date.
        connect(m_salePanel, &SalePanel::closed, this, [this] {
            m_unitsStale = true;
            ensureUnits();
            enableSale();
        });
    }
    // SOMA / TOTAIS
    m_totalsPanel = panel(m_kind.isEpi ? QStringLiteral("TOTAIS") : QStringLiteral("SOMA"), QStringLiteral("PanelSoma"));
    m_totalsText = new QLabel(m_totalsPanel);
    m_totalsText->setObjectName(QStringLiteral("TextoSoma"));
    m_totalsPanel->layout()->addWidget(m_totalsText);
    m_totalsPanel->layout()->addWidget(closeButton(m_totalsPanel));
    // SITUAÇÃO DO PATRIMÔNIO
    m_situationPanel = panel(QStringLiteral("SITUAÇÃO DO PATRIMÔNIO"), QStringLiteral("PanelSituacao"));
    {
        m_situation = new QComboBox(m_situationPanel);
        m_situation->setObjectName(QStringLiteral("Situacao"));
        m_situation->addItems({QStringLiteral("Todas as situações"), QStringLiteral("Em uso"), QStringLiteral("Empréstimo"),
                               m_kind.inTestStatus, QStringLiteral("Irrecuperável"), QStringLiteral("À disposição"),
                               QStringLiteral("Reservada"), QStringLiteral("Desmobilizado")});
        if (m_kind.isMisc)
            m_situation->addItem(QStringLiteral("Venda"));
        // Connected only after the entries are added. The first entry put into an empty combo
        // becomes current and emits this signal, which would call showSituation() before the grid
        // below has set up m_sitModel.
        connect(m_situation, &QComboBox::currentTextChanged, this, [this](const QString &s) { showSituation(s); });
        m_situationPanel->layout()->addWidget(m_situation);
        auto *g = grid(&m_sitModel,
                       {QStringLiteral("Patrimônio"), QStringLiteral("Descrição"), QStringLiteral("Status"),
                        QStringLiteral("Matrícula"), QStringLiteral("Empregado"), QStringLiteral("Local")},
                       m_situationPanel);
        g->setObjectName(QStringLiteral("GridSituacao"));
        // The view's own sorting stays off because the header click below reorders the rows
        // itself.
        g->setSortingEnabled(false);
        g->setMinimumSize(640, 300);
        // Copies the model's cells, sorts the copy by the clicked column and puts it back. The
        // order is always ascending and compares text, so "10" comes before "9". The sort is
        // stable: a click on "Local" and then on "Status" leaves the rows of one status ordered by
        // place.
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            QVector<QVector<QVariant>> rows;
            for (int r = 0; r < m_sitModel->rowCount(); ++r) {
                QVector<QVariant> row;
                for (int c = 0; c < m_sitModel->columnCount(); ++c)
                    row << m_sitModel->cell(r, c);
                rows << row;
            }
            std::stable_sort(rows.begin(), rows.end(), [section](const auto &a, const auto &b) {
                return a.at(section).toString().localeAwareCompare(b.at(section).toString()) < 0;
            });
            m_sitModel->setRows(rows);
        });
        m_situationPanel->layout()->addWidget(g);
        m_situationPanel->layout()->addWidget(closeButton(m_situationPanel));
    }
    // CRIAR PATRIMÔNIO
    m_createPanel = panel(QStringLiteral("CRIAR PATRIMÔNIO"), QStringLiteral("PanelCriaPatrimonio"));
    {
        auto *infoLabel = new QLabel(m_createPanel);
        infoLabel->setObjectName(QStringLiteral("C_Info"));
        m_controls.insert(infoLabel->objectName(), infoLabel);
        m_createPanel->layout()->addWidget(infoLabel);
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("Qtdade de patrimônios"), m_createPanel));
        auto *qtd = new QSpinBox(m_createPanel);
        qtd->setObjectName(QStringLiteral("C_Quantidade"));
        // Zero is in the range and is also the starting value, so createUnits() can be called with
        // 0.
        qtd->setRange(0, 100000);
        m_controls.insert(qtd->objectName(), qtd);
        h->addWidget(qtd);
        auto *gerar = new QPushButton(QStringLiteral("Gerar"), m_createPanel);
        gerar->setObjectName(QStringLiteral("BtnGerarPatrimonios"));
        connect(gerar, &QPushButton::clicked, this, [this, qtd] { createUnits(qtd->value()); });
        h->addWidget(gerar);
        h->addWidget(closeButton(m_createPanel));
        static_cast<QVBoxLayout *>(m_createPanel->layout())->addLayout(h);
    }
    // GERAR COMPOSIÇÃO
    m_generatePanel = panel(QStringLiteral("GERAR COMPOSIÇÃO"), QStringLiteral("PanelGerarComposicao"));
    {
        auto *form = new QFormLayout;
        // Both combos start empty; their entries have to be supplied through the names registered
        // below.
        auto *origem = new QComboBox(m_generatePanel);
        origem->setObjectName(QStringLiteral("G_Origem"));
        auto *destino = new QComboBox(m_generatePanel);
        destino->setObjectName(QStringLiteral("G_Destino"));
        m_controls.insert(origem->objectName(), origem);
        m_controls.insert(destino->objectName(), destino);
        form->addRow(QStringLiteral("Patrimônio a ser espelhado"), origem);
        form->addRow(QStringLiteral("Patrimônio destino"), destino);
        static_cast<QVBoxLayout *>(m_generatePanel->layout())->addLayout(form);
        auto *clear = new QCheckBox(QStringLiteral("Exclui todos os itens do destino antes de gerar"), m_generatePanel);
        clear->setObjectName(QStringLiteral("G_Limpa"));
        m_generatePanel->layout()->addWidget(clear);
        auto *h = new QHBoxLayout;
        auto *gerar = new QPushButton(QStringLiteral("Gerar"), m_generatePanel);
        gerar->setObjectName(QStringLiteral("BtnGerar"));
        // Source and destination are checked in that order, and the first empty one stops the copy
        // with a message. After a copy the panel stays open, so the same source can be copied to
        // several destinations in turn.
        connect(gerar, &QPushButton::clicked, this, [this, origem, destino, clear] {
            if (origem->currentText().isEmpty()) {
                warn(QStringLiteral("Patrimônio origem deve ser informado!"));
                return;
            }
            if (destino->currentText().isEmpty()) {
                warn(QStringLiteral("Patrimônio destino deve ser informado!"));
                return;
            }
            QString err;
            if (!m_tabs.copyComposition(currentCode(), origem->currentText(), destino->currentText(), clear->isChecked(), &err))
                error(err);
        });
        h->addWidget(gerar);
        // Doesn't use closeButton(), because the composition must be read again after hiding to
        // show what was generated.
        auto *fechar = new QPushButton(QStringLiteral("Fechar"), m_generatePanel);
        connect(fechar, &QPushButton::clicked, this, [this] {
            m_generatePanel->hide();
            refreshComposition();
        });
        h->addWidget(fechar);
        static_cast<QVBoxLayout *>(m_generatePanel->layout())->addLayout(h);
    }
    // The extra stock entries; the misc-item window has its own caption and place.
    m_extraPanel = panel(m_kind.isMisc ? QStringLiteral("REGISTRO DE ENTRADA EXTRA NO ESTOQUE")
                                       : QStringLiteral("REGISTROS DE ENTRADAS EXTRAS NO ESTOQUE"),
                         QStringLiteral("PanelEntradasExtras"));
    {
        // Four columns, or seven for the EPI kind. refreshExtras() builds its rows in this same
        // order, so a change here needs one there.
        QStringList headers{QStringLiteral("Data"), m_kind.isMisc ? QStringLiteral("Qtdade") : QStringLiteral("Quantidade"),
                            QStringLiteral("Descrição"), QStringLiteral("Local")};
        if (m_kind.isEpi)
            headers << QStringLiteral("CA") << QStringLiteral("Dt Validade CA") << QStringLiteral("Fabricante");
        m_extraGrid = grid(&m_extraModel, headers, m_extraPanel);
        m_extraGrid->setObjectName(QStringLiteral("GridEntradasExtras"));
        m_extraGrid->setMinimumSize(m_kind.isEpi ? 980 : 1000, 300);
        m_extraPanel->layout()->addWidget(m_extraGrid);
        auto *form = new QHBoxLayout;
        auto *data = new QDateEdit(m_extraPanel);
        data->setObjectName(QStringLiteral("E_Data"));
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        data->setCalendarPopup(true);
        auto *qtd = new QLineEdit(m_extraPanel);
        qtd->setObjectName(QStringLiteral("E_Quantidade"));
        decimalKeys(qtd);
        auto *desc = new QLineEdit(m_extraPanel);
        desc->setObjectName(QStringLiteral("E_Descricao"));
        auto *local = new QComboBox(m_extraPanel);
        local->setObjectName(QStringLiteral("E_Local"));
        local->setEditable(true);
        // openExtraEntries() finds "E_Data" and "E_Local" by these names.
        for (QWidget *w : std::initializer_list<QWidget *>{data, qtd, desc, local})
            m_controls.insert(w->objectName(), w);
        form->addWidget(new QLabel(QStringLiteral("Data"), m_extraPanel));
        form->addWidget(data);
        form->addWidget(new QLabel(QStringLiteral("Quantidade"), m_extraPanel));
        form->addWidget(qtd);
        form->addWidget(new QLabel(QStringLiteral("Descrição"), m_extraPanel));
        form->addWidget(desc, 1);
        form->addWidget(new QLabel(QStringLiteral("Local"), m_extraPanel));
        form->addWidget(local);
        if (m_kind.isEpi) {
            auto *ca = new QLineEdit(m_extraPanel);
            ca->setObjectName(QStringLiteral("E_CA"));
            ca->setMaximumWidth(80);
            auto *dca = new QDateEdit(m_extraPanel);
            dca->setObjectName(QStringLiteral("E_dataca"));
            dca->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            auto *fab = new QComboBox(m_extraPanel);
            fab->setObjectName(QStringLiteral("E_Fabricante"));
            fab->setEditable(true);
            // These three exist only for the EPI kind and their pointers end with this block, so
            // the slots below fetch them through control(), each time behind a test of isEpi.
            for (QWidget *w : std::initializer_list<QWidget *>{ca, dca, fab})
                m_controls.insert(w->objectName(), w);
            form->addWidget(new QLabel(QStringLiteral("CA"), m_extraPanel));
            form->addWidget(ca);
            form->addWidget(dca);
            form->addWidget(fab);
        }
        static_cast<QVBoxLayout *>(m_extraPanel->layout())->addLayout(form);
        // The number of the entry being edited, with 0 for a new one. The slots each hold a copy
        // of the shared pointer, so they see the same value, and it lives as long as their
        // connections do.
        auto current = std::make_shared<int>(0);
        connect(m_extraGrid, &QTableView::clicked, this, [this, current, data, qtd, desc, local](const QModelIndex &i) {
            // The grid row is the index into m_extraRows, because refreshExtras() fills both in
            // one order. The check covers a row the list no longer has.
            if (i.row() < 0 || i.row() >= m_extraRows.size())
                return;
            const registry::ExtraEntry &e = m_extraRows.at(i.row());
            *current = e.numero;
            data->setDate(e.data);
            qtd->setText(QString::number(e.quantidade));
            desc->setText(e.descricao);
            local->setEditText(e.local);
            if (m_kind.isEpi) {
                qobject_cast<QLineEdit *>(control(QStringLiteral("E_CA")))->setText(e.ca);
                qobject_cast<QDateEdit *>(control(QStringLiteral("E_dataca")))->setDate(e.dataca);
                qobject_cast<QComboBox *>(control(QStringLiteral("E_Fabricante")))->setEditText(e.fabricante);
            }
        });
        auto *h = new QHBoxLayout;
        // The slot parameter is auto because each button passes a different lambda type. Used only
        // while the panel is built, as it captures the layout by reference.
        auto addButton = [&](const QString &caption, const QString &name, auto slot) {
            auto *b = new QPushButton(caption, m_extraPanel);
            b->setObjectName(name);
            m_controls.insert(name, b);
            connect(b, &QPushButton::clicked, this, slot);
            h->addWidget(b);
        };
        // Setting the number to 0 makes the next "Grava" send a new entry. The place is preset
        // from the item's own "Localizacao", and the date is today.
        addButton(QStringLiteral("Nova"), QStringLiteral("BtnExtraNova"), [this, current, data, qtd, desc, local] {
            *current = 0;
            data->setDate(today());
            qtd->clear();
            desc->clear();
            local->setEditText(m_cat->value(QStringLiteral("Localizacao")).toString());
            data->setFocus();
        });
        // The place is checked first, then the quantity. Either failure shows a message, moves the
        // focus to the field and returns before anything is saved.
        addButton(QStringLiteral("Grava"), QStringLiteral("BtnExtraGrava"), [this, current, data, qtd, desc, local] {
            if (local->currentText().trimmed().isEmpty()) {
                warn(QStringLiteral("Entre com a localização do item!"));
                local->setFocus();
                return;
            }
            const fieldrules::NumberRead q = fieldrules::readNumber(qtd->text());
            if (!q.ok) {
                warn(q.message);
                qtd->setFocus();
                return;
            }
            // Carries *current as its number: 0 for a new entry, otherwise the one clicked in the
            // grid. The place is stored trimmed, in the same form in which it was tested.
            registry::ExtraEntry e;
            e.numero = *current;
            e.codigo = currentCode();
            e.data = data->date();
            e.quantidade = q.value;
            e.descricao = desc->text();
            e.local = local->currentText().trimmed();
            if (m_kind.isEpi) {
                e.ca = qobject_cast<QLineEdit *>(control(QStringLiteral("E_CA")))->text();
                e.dataca = qobject_cast<QDateEdit *>(control(QStringLiteral("E_dataca")))->date();
                e.fabricante = qobject_cast<QComboBox *>(control(QStringLiteral("E_Fabricante")))->currentText();
            }
            // On success the current number becomes the one e holds after the call; on failure it
            // stays as it was. The list is read again in both cases.
            QString err;
            if (!m_reg.saveExtraEntry(e, &err))
                error(err);
            else
                *current = e.numero;
            refreshExtras();
        });
        addButton(QStringLiteral("Exclui"), QStringLiteral("BtnExtraExclui"), [this, current, data] {
            // No saved entry is selected, so there is nothing to delete and no question is asked.
            if (*current <= 0)
                return;
            if (!ask(QStringLiteral("Deseja realmente apagar o registro de \"%1\" ?").arg(data->date().toString(QStringLiteral("dd/MM/yyyy")))))
                return;
            // The number returns to 0 and the list is read again whether or not the deletion
            // worked, so a further click on "Exclui" does nothing until an entry is chosen.
            QString err;
            if (!m_reg.deleteExtraEntry(*current, &err))
                error(err);
            *current = 0;
            refreshExtras();
        });
        h->addStretch();
        // Closing must also free the window's close button and reload the item, which
        // closeButton() would not do.
        addButton(QStringLiteral("Fecha"), QStringLiteral("BtnExtraFecha"), [this] { closeExtraEntries(); });
        static_cast<QVBoxLayout *>(m_extraPanel->layout())->addLayout(h);
    }
}

// Opens the panel for the current item, with the form preset to today's date and the item's own
// place.
void ItemRegistryWindow::openExtraEntries()
{
    // Runs before the entries are read and before the panel opens; closing it refreshes m_cat.
    grava();
    refreshExtras();
    if (auto *d = qobject_cast<QDateEdit *>(control(QStringLiteral("E_Data"))))
        d->setDate(today());
    if (auto *l = qobject_cast<QComboBox *>(control(QStringLiteral("E_Local"))))
        l->setEditText(m_cat->value(QStringLiteral("Localizacao")).toString());
    if (m_kind.isMisc) {
        // At the left edge, 120 pixels from the top, 1038 x 521.
        m_extraPanel->setGeometry(0, 120, 1038, 521);
        m_extraPanel->show();
        m_extraPanel->raise();
    } else {
        showPanel(m_extraPanel);
    }
    // The window can't be closed with this button while the panel is open. closeExtraEntries()
    // enables it again, so the panel has to be closed through that method.
    m_closeButton->setEnabled(false);
}

// Undoes openExtraEntries() and reads the dataset again, so that the item page shows current
// values. The code is kept across refresh() to return to the same item.
void ItemRegistryWindow::closeExtraEntries()
{
    m_extraPanel->hide();
    m_closeButton->setEnabled(true);
    const QString code = currentCode();
    m_cat->refresh();
    moveToCode(code);
    loadItem();
}

// Reads the entries of the current item into m_extraRows and shows them in the grid. Both must
// change together, since the click slot uses the grid row as an index into the list. An item
// without entries leaves the grid empty.
void ItemRegistryWindow::refreshExtras()
{
    m_extraRows = m_reg.extraEntries(currentCode());
    QVector<QVector<QVariant>> rows;
    // as_const keeps the loop from detaching the Qt container, which could otherwise copy it.
    for (const registry::ExtraEntry &e : std::as_const(m_extraRows)) {
        QVector<QVariant> r{shownDate(e.data), num(e.quantidade), e.descricao, e.local};
        // The three extra cells match the three headings added for the EPI kind, giving seven per
        // row.
        if (m_kind.isEpi)
            r << e.ca << shownDate(e.dataca) << e.fabricante;
        rows << r;
    }
    m_extraModel->setRows(rows);
}

} // namespace tav
