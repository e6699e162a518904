// The units page (asset numbers): the list, the unit fields and their actions.
#include "registries/windows/ItemRegistryParts.h"

namespace tav {

using namespace itemwin;

// Builds the units list, the form beside it and the buttons below. A change of current row goes
// through loadUnit(), which fills the form; the buttons call the unit methods, which read the form
// back with unitFromFields(), record through m_units and reload with refreshUnits(). m_newUnit
// tells whether the form holds a unit not yet saved, and so whether "Grava" inserts or updates.
// The list itself is read only when the page is shown or an action needs it.
void ItemRegistryWindow::buildUnitsPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *name = new QLabel(page);
    name->setObjectName(QStringLiteral("ItemPatrimonio"));
    m_controls.insert(name->objectName(), name);
    v->addWidget(name);
    auto *split = new QHBoxLayout;
    m_unitsGrid = grid(&m_unitsModel,
                       {QStringLiteral("Patrimônio"), QStringLiteral("Descrição"), QStringLiteral("Status"),
                        QStringLiteral("Matrícula"), QStringLiteral("Empregado"), QStringLiteral("Local")},
                       page);
    m_unitsGrid->setObjectName(QStringLiteral("GridPatrimonios"));
    // Following the current row rather than clicks makes keyboard moves load the unit too.
    connect(m_unitsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { loadUnit(cur.row()); });
    // clicked also fires on the row that is already current, where currentRowChanged stays silent,
    // so "Venda" can be enabled again without changing row.
    connect(m_unitsGrid, &QTableView::clicked, this, [this] { enableSale(); });
    split->addWidget(m_unitsGrid, 3);
    auto *form = new QFormLayout;
    // The name serves twice: with the "U_" prefix it is the key that loadUnit() and
    // unitFromFields() look up, and bare it is the units table column that limits a line edit.
    // Renaming one here means changing those methods as well.
    auto addUnit = [&](const QString &name, const QString &label, QWidget *w, bool lockable) {
        w->setObjectName(QStringLiteral("U_") + name);
        m_controls.insert(w->objectName(), w);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            fieldrules::limitToColumn(e, m_db, m_kind.item->unitsTable, name);
        if (lockable)
            m_unitLocked << w;
        form->addRow(label, w);
    };
    auto *pat = new QLineEdit(page);
    pat->installEventFilter(this);
    // A new number is compared, ignoring case, with the units already listed for this item: typing
    // "ab-01" when "AB-01" exists drops the new entry and loads the existing unit. For a saved
    // unit the text is put back to the value kept in "onEntry", unless that is empty.
    connect(pat, &QLineEdit::editingFinished, this, [this, pat] {
        const QString n = pat->text().trimmed();
        if (m_newUnit) {
            if (n.isEmpty())
                return;
            for (int i = 0; i < m_unitRows.size(); ++i)
                if (m_unitRows.at(i).unit.patrimonio.compare(n, Qt::CaseInsensitive) == 0) {
                    warn(registry::Units::duplicateMessage());
                    m_newUnit = false;
                    m_unitsGrid->selectRow(i);
                    loadUnit(i);
                    return;
                }
        } else if (pat->property("onEntry").toString() != pat->text() && !pat->property("onEntry").toString().isEmpty()) {
            pat->setText(pat->property("onEntry").toString()); // a saved number changes only with "T"
        }
    });
    addUnit(QStringLiteral("Patrimonio"), m_kind.isEpi ? QStringLiteral("Nº ") : QStringLiteral("Nº Patrimônio"), pat, true);
    // These come from the unit's status, not from the unit record: they are read-only, stay out of
    // m_unitLocked and are not collected by unitFromFields().
    for (const auto &[n, l] : {std::pair{QStringLiteral("Status"), QStringLiteral("Status")},
                               std::pair{QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
                               std::pair{QStringLiteral("Empregado"), QStringLiteral("Empregado")},
                               std::pair{QStringLiteral("Contrato"), QStringLiteral("Contrato")},
                               std::pair{QStringLiteral("Data"), QStringLiteral("Data / Hora")}}) {
        auto *e = new QLineEdit(page);
        e->setReadOnly(true);
        addUnit(n, l, e, false);
    }
    addUnit(QStringLiteral("Descricao"), QStringLiteral("Descrição"), new QLineEdit(page), true);
    addUnit(QStringLiteral("NotaFiscal"), QStringLiteral("NF compra"), new QLineEdit(page), true);
    // Built by hand because the supplier code shares its row with a name label and a button; it
    // therefore repeats what addUnit does, the "U_" name, the column limit and the lock list.
    auto *fornRow = new QWidget(page);
    auto *fh = new QHBoxLayout(fornRow);
    fh->setContentsMargins(0, 0, 0, 0);
    auto *forn = new QLineEdit(fornRow);
    forn->setObjectName(QStringLiteral("U_CodFornece"));
    fieldrules::limitToColumn(forn, m_db, m_kind.item->unitsTable, QStringLiteral("CodFornece"));
    forn->setMaximumWidth(70);
    m_controls.insert(forn->objectName(), forn);
    m_unitLocked << forn;
    if (m_kind.isMisc)
        connect(forn, &QLineEdit::editingFinished, this, [this, forn] {
            if (forn->isReadOnly() || forn->text().trimmed().isEmpty())
                return;
            // Codes are padded to five digits, so "42" becomes "00042"; a longer code is left
            // whole. "00000" is accepted without a lookup, and an unknown code only warns and
            // stays as typed.
            const QString padded = forn->text().trimmed().rightJustified(5, QLatin1Char('0'));
            if (padded != QLatin1String("00000") && suppliers::nameOf(m_db, padded).isEmpty()) {
                warn(QStringLiteral("Fornecedor não cadastrado!"));
                return;
            }
            forn->setText(padded);
        });
    fh->addWidget(forn);
    auto *fornName = new QLabel(fornRow);
    fornName->setObjectName(QStringLiteral("U_NomeFornece"));
    m_controls.insert(fornName->objectName(), fornName);
    fh->addWidget(fornName, 1);
    auto *fornButton = new QPushButton(QStringLiteral("..."), fornRow);
    fornButton->setObjectName(QStringLiteral("BtnFornecedor"));
    fornButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_controls.insert(fornButton->objectName(), fornButton);
    m_unitLocked << fornButton;
    fh->addWidget(fornButton);
    fornRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    form->addRow(QStringLiteral("Fornecedor"), fornRow);
    addUnit(QStringLiteral("Garantia"), QStringLiteral("Garantias (compra e manutenção)"), new QLineEdit(page), true);
    addUnit(QStringLiteral("desmobilizado"), QString(), new QCheckBox(QStringLiteral("Desmobilizado"), page), true);
    auto *local = new QComboBox(page);
    addUnit(QStringLiteral("local"), QStringLiteral("Local padrão de armazenagem"), local, true);
    auto *obs = new QPlainTextEdit(page);
    obs->setMaximumHeight(50);
    addUnit(QStringLiteral("Observa"), QStringLiteral("Observações"), obs, true);
    split->addLayout(form, 2);
    v->addLayout(split, 1);

    auto *buttons = new QGridLayout;
    // lockable puts the button in m_unitLocked. Those that change, sell or step through units go
    // there; creating in bulk, totals, situation and adjustment do not.
    auto button = [&](const QString &caption, const QString &name, bool lockable, int r, int c, auto slot) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name);
        m_controls.insert(name, b);
        if (lockable)
            m_unitLocked << b;
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b, r, c);
        return b;
    };
    button(QStringLiteral("Novo"), QStringLiteral("BtnUnidadeNovo"), true, 0, 0, [this] { unitNovo(); });
    button(QStringLiteral("Grava"), QStringLiteral("BtnUnidadeGrava"), true, 0, 1, [this] { unitGrava(); });
    button(QStringLiteral("Exclui"), QStringLiteral("BtnUnidadeExclui"), true, 0, 2, [this] { unitExclui(); });
    // Both fields start with the current number, so confirming without an edit is seen by
    // unitRenumber() as no change.
    button(QStringLiteral("T"), QStringLiteral("BtnUnidadeAltera"), true, 0, 3, [this] {
        auto *old = qobject_cast<QLineEdit *>(control(QStringLiteral("R_Antigo")));
        auto *nw = qobject_cast<QLineEdit *>(control(QStringLiteral("R_Novo")));
        const QString cur = qobject_cast<QLineEdit *>(control(QStringLiteral("U_Patrimonio")))->text();
        if (cur.isEmpty())
            return;
        old->setText(cur);
        nw->setText(cur);
        showPanel(m_renumberPanel);
    });
    button(QStringLiteral("G"), QStringLiteral("BtnUnidadeGera"), true, 0, 4, [this] { unitGera(); });
    // The list must be current before its size is used: with 12 units the panel announces 13 as
    // the starting number. Without stored parameters both sizes show as 0.
    button(QStringLiteral("Cria Patrimônio"), QStringLiteral("BtnCriaPatrimonio"), false, 1, 0, [this] {
        ensureUnits();
        const std::optional<assets::Parameters> p = assets::readParameters(m_db);
        qobject_cast<QLabel *>(control(QStringLiteral("C_Info")))
            ->setText(QStringLiteral("Código com: %1    Patrimônio com: %2    Iniciar em: %3")
                          .arg(p ? p->pcodigo : 0)
                          .arg(p ? p->pattamanho : 0)
                          .arg(m_unitRows.size() + 1));
        showPanel(m_createPanel);
    });
    button(m_kind.isEpi || m_kind.isMisc ? QStringLiteral("Soma") : QStringLiteral("Soma por Status"), QStringLiteral("BtnSoma"),
           false, 1, 1, [this] { showTotals(); });
    if (m_kind.isMisc) {
        m_sellButton = button(QStringLiteral("Venda"), QStringLiteral("BtnVenda"), true, 0, 5, [this] { venda(); });
        // The units navigator follows the situation list when it holds rows.
        auto step = [this](int delta) {
            // The row bounds below are checked against m_unitRows, so a stale list must be
            // reloaded first.
            ensureUnits();
            int r = m_unitsGrid->currentIndex().row() + delta;
            if (r >= 0 && r < m_unitRows.size()) {
                m_unitsGrid->selectRow(r);
                loadUnit(r);
            }
            if (m_sitModel && m_sitModel->rowCount() > 0) {
                auto *sit = qobject_cast<QTableView *>(control(QStringLiteral("GridSituacao")));
                const int sr = sit && sit->currentIndex().isValid() ? sit->currentIndex().row() : 0;
                const QString p = m_sitModel->cell(sr, 0).toString();
                for (int i = 0; i < m_unitRows.size(); ++i)
                    if (m_unitRows.at(i).unit.patrimonio == p) {
                        m_unitsGrid->selectRow(i);
                        loadUnit(i);
                    }
            }
            enableSale();
        };
        button(QStringLiteral("<"), QStringLiteral("BtnUnidadeAnterior"), true, 1, 5, [step] { step(-1); });
        button(QStringLiteral(">"), QStringLiteral("BtnUnidadeProximo"), true, 1, 6, [step] { step(1); });
    }
    button(QStringLiteral("Consulta Situação do Patrimônio"), QStringLiteral("BtnSituacao"), false, 1, 2, [this] {
        showPanel(m_situationPanel);
        showSituation(m_situation->currentText());
    });
    button(QStringLiteral("Ajusta Patrimônio"), QStringLiteral("BtnAjustaPatrimonio"), false, 1, 3, [this] { ajustaPatrimonio(); });
    m_adjustLabel = new QLabel(QStringLiteral("Patrimônio x Estoque"), page);
    m_adjustLabel->setObjectName(QStringLiteral("PatrimonioEstoque"));
    buttons->addWidget(m_adjustLabel, 1, 4);
    v->addLayout(buttons);
    // The tab index is kept because the handler below recognises the page by it; it depends on the
    // order in which the pages are built.
    m_unitsPage = m_pages->addTab(page, m_kind.isEpi ? QStringLiteral("Controle Patrimônio/Referência") : QStringLiteral("Controle Patrimônio"));
    // The units and their statuses are read when the page is shown (thousands of
    // units make the busiest items slow to pass by otherwise).
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == m_unitsPage)
            ensureUnits();
    });
}

// Opens the sale panel on the current unit, passing the item's code, name and "UltimoValor". It
// returns quietly when there is no panel, item or saved unit.
void ItemRegistryWindow::venda()
{
    if (!m_salePanel || currentCode().isEmpty())
        return;
    ensureUnits();
    const int r = m_unitsGrid->currentIndex().row();
    // m_newUnit has to be tested as well: unitNovo() clears the selection but the grid keeps its
    // current row, which would otherwise put the previous unit up for sale.
    if (r < 0 || r >= m_unitRows.size() || m_newUnit)
        return; // no unit: nothing to sell
    m_salePanel->open(currentCode(), m_cat->value(QStringLiteral("Nome")).toString(), m_unitRows.at(r).unit.patrimonio,
                      m_cat->value(QStringLiteral("UltimoValor")).toDouble());
}

// Call this before using m_unitRows or a grid row: until the list is read, they may still belong
// to the item shown earlier.
void ItemRegistryWindow::ensureUnits()
{
    if (m_unitsStale)
        refreshUnits();
}

// Reads the units of the current item, then selects and loads the first one, or blanks the form
// when there are none. Whatever was typed in the form is lost, so callers take what they need from
// it beforehand.
void ItemRegistryWindow::refreshUnits()
{
    m_unitsStale = false;
    // m_unitRows is replaced before the grid is filled, because a row change in the grid calls
    // loadUnit(), which reads m_unitRows at that row number. Both must keep the same order.
    m_unitRows = m_units.list(currentCode());
    QVector<QVector<QVariant>> rows;
    rows.reserve(m_unitRows.size());
    for (const registry::UnitWithStatus &u : std::as_const(m_unitRows))
        rows.push_back({u.unit.patrimonio, u.unit.descricao, u.status.status, u.status.matricula, u.status.empregado, u.unit.local});
    m_unitsModel->setRows(rows);
    m_newUnit = false;
    m_generatedUnit = false;
    if (!m_unitRows.isEmpty()) {
        m_unitsGrid->selectRow(0);
        // The explicit call covers the case where row 0 was already current and no row change is
        // signalled.
        loadUnit(0);
    } else {
        loadUnit(-1);
    }
}

// Fills the form from a row of m_unitRows. A row outside the list, such as the -1 passed by
// unitNovo(), gives a default unit and so a blank form. Loading ends any new entry, so both flags
// are cleared.
void ItemRegistryWindow::loadUnit(int row)
{
    const bool has = row >= 0 && row < m_unitRows.size();
    const registry::UnitWithStatus u = has ? m_unitRows.at(row) : registry::UnitWithStatus{};
    auto setText = [this](const QString &n, const QString &v) {
        if (auto *e = qobject_cast<QLineEdit *>(control(n)))
            e->setText(v);
    };
    setText(QStringLiteral("U_Patrimonio"), u.unit.patrimonio);
    setText(QStringLiteral("U_Status"), u.status.status);
    setText(QStringLiteral("U_Matricula"), u.status.matricula);
    setText(QStringLiteral("U_Empregado"), u.status.empregado);
    setText(QStringLiteral("U_Contrato"), u.status.contrato);
    // Date and time share one field, as in "05/03/2024 14:30"; with an empty date the time is left
    // out too.
    setText(QStringLiteral("U_Data"), !isEmptyDate(u.status.data) ? shownDate(u.status.data) + QLatin1Char(' ')
                                                                    + u.status.hora.toString(QStringLiteral("HH:mm"))
                                                              : QString());
    setText(QStringLiteral("U_Descricao"), u.unit.descricao);
    setText(QStringLiteral("U_NotaFiscal"), u.unit.notaFiscal);
    setText(QStringLiteral("U_CodFornece"), u.unit.codFornece);
    setText(QStringLiteral("U_Garantia"), u.unit.garantia);
    qobject_cast<QLabel *>(control(QStringLiteral("U_NomeFornece")))->setText(u.status.nomefornece);
    // Spaces and letter case in the stored flag are ignored; anything other than kS leaves the box
    // unticked.
    qobject_cast<QCheckBox *>(control(QStringLiteral("U_desmobilizado")))->setChecked(u.unit.desmobilizado.trimmed().toUpper() == kS);
    qobject_cast<QComboBox *>(control(QStringLiteral("U_local")))->setCurrentText(u.unit.local);
    qobject_cast<QPlainTextEdit *>(control(QStringLiteral("U_Observa")))->setPlainText(u.unit.observa);
    m_newUnit = false;
    m_generatedUnit = false;
}

// The counterpart of loadUnit() for the editable fields. The status fields are left at their
// defaults, and only the number is trimmed, so stray spaces do not make it a different number.
registry::Unit ItemRegistryWindow::unitFromFields() const
{
    registry::Unit u;
    u.codigo = currentCode();
    u.patrimonio = qobject_cast<QLineEdit *>(control(QStringLiteral("U_Patrimonio")))->text().trimmed();
    u.descricao = qobject_cast<QLineEdit *>(control(QStringLiteral("U_Descricao")))->text();
    u.notaFiscal = qobject_cast<QLineEdit *>(control(QStringLiteral("U_NotaFiscal")))->text();
    u.codFornece = qobject_cast<QLineEdit *>(control(QStringLiteral("U_CodFornece")))->text();
    u.garantia = qobject_cast<QLineEdit *>(control(QStringLiteral("U_Garantia")))->text();
    u.desmobilizado = yesNo(qobject_cast<QCheckBox *>(control(QStringLiteral("U_desmobilizado")))->isChecked());
    u.local = qobject_cast<QComboBox *>(control(QStringLiteral("U_local")))->currentText();
    u.observa = qobject_cast<QPlainTextEdit *>(control(QStringLiteral("U_Observa")))->toPlainText();
    return u;
}

// Prepares a blank form for a new unit, with the storage place proposed from the item's
// "Localizacao". Nothing is recorded until unitGrava().
void ItemRegistryWindow::unitNovo()
{
    ensureUnits();
    if (currentCode().isEmpty())
        return;
    loadUnit(-1);
    qobject_cast<QComboBox *>(control(QStringLiteral("U_local")))->setCurrentText(m_cat->value(QStringLiteral("Localizacao")).toString());
    // Must come after loadUnit(-1), which resets the flag; set earlier, the entry would be saved
    // as an update.
    m_newUnit = true;
    m_unitsGrid->clearSelection();
    control(QStringLiteral("U_Patrimonio"))->setFocus();
}

// Inserts or updates according to m_newUnit, then reloads the list and returns to the unit with
// the saved number. An empty number is ignored without a message.
void ItemRegistryWindow::unitGrava()
{
    if (currentCode().isEmpty())
        return;
    // Taken before refreshUnits(), which overwrites the fields with the first unit; the copy also
    // supplies the number searched for afterwards.
    const registry::Unit u = unitFromFields();
    if (u.patrimonio.isEmpty())
        return;
    QString err;
    if (m_newUnit) {
        // Insert is told whether the number came from unitGera() or was typed. Duplicate and Taken
        // share one message; only Failed has an error text to show.
        const registry::Units::SaveOutcome r = m_units.insert(u, m_generatedUnit, &err);
        if (r == registry::Units::SaveOutcome::Duplicate || r == registry::Units::SaveOutcome::Taken)
            warn(registry::Units::duplicateMessage());
        else if (r == registry::Units::SaveOutcome::Failed)
            error(err);
    } else if (!m_units.update(u, &err)) {
        error(err);
    }
    // Runs after a failure too, so the grid shows what is really stored. After a duplicate, the
    // search below lands on the unit already holding that exact number.
    refreshUnits();
    enableSale();
    for (int i = 0; i < m_unitRows.size(); ++i)
        if (m_unitRows.at(i).unit.patrimonio == u.patrimonio) {
            m_unitsGrid->selectRow(i);
            loadUnit(i);
        }
}

// Deletes the unit of the current grid row after confirmation. The number comes from m_unitRows,
// not from the form, so text being edited there cannot redirect the deletion.
void ItemRegistryWindow::unitExclui()
{
    ensureUnits();
    const int r = m_unitsGrid->currentIndex().row();
    // While a new unit is being entered, the grid's current row is still the previous unit, so
    // nothing may be deleted.
    if (r < 0 || r >= m_unitRows.size() || m_newUnit)
        return;
    const QString p = m_unitRows.at(r).unit.patrimonio;
    if (!ask(QStringLiteral("Deseja realmente apagar o \"%1\" ?").arg(p)))
        return;
    QString err;
    const registry::Units::DeleteOutcome out = m_units.remove(currentCode(), p, &err);
    // Restricted is a refusal explained by a fixed message; Failed carries the error text. The
    // list is reloaded in either case.
    if (out == registry::Units::DeleteOutcome::Restricted)
        warn(registry::Units::restrictionMessage());
    else if (out == registry::Units::DeleteOutcome::Failed)
        error(err);
    refreshUnits();
}

// Puts a generated number in the form; the unit is recorded only by unitGrava(). If generation
// fails, the form stays as it was.
void ItemRegistryWindow::unitGera()
{
    ensureUnits();
    if (currentCode().isEmpty())
        return;
    const assets::Generated g = assets::GeraPatrimonio(m_db, *m_kind.item, currentCode());
    if (!g.ok) {
        warn(g.error);
        return;
    }
    // An entry already under way keeps its other fields and only receives the number, provided the
    // item has units; otherwise a blank entry is started first.
    if (m_unitRows.isEmpty() || !m_newUnit)
        unitNovo();
    qobject_cast<QLineEdit *>(control(QStringLiteral("U_Patrimonio")))->setText(g.patrimonio);
    // Set last, because unitNovo() goes through loadUnit(), which clears it.
    m_generatedUnit = true;
}

// Changes the number of a saved unit. The old number is read from the panel's own field, so it is
// the one shown to the user when confirming. An equal number or an empty old one just closes the
// panel, and so does a refused confirmation.
void ItemRegistryWindow::unitRenumber(const QString &newNumber)
{
    const QString old = qobject_cast<QLineEdit *>(control(QStringLiteral("R_Antigo")))->text();
    if (newNumber == old || old.isEmpty()) {
        m_renumberPanel->hide();
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente trocar o patrimônio ") + old + QStringLiteral(" por ") + newNumber + QStringLiteral("?"))) {
        m_renumberPanel->hide();
        return;
    }
    QString err;
    const registry::Units::RenumberOutcome r = m_units.renumber(currentCode(), old, newNumber, &err);
    if (r == registry::Units::RenumberOutcome::Duplicate)
        warn(QStringLiteral("patrimônio já cadastrado!"));
    else if (r != registry::Units::RenumberOutcome::Renumbered)
        error(err);
    m_renumberPanel->hide();
    refreshUnits();
    const QString target = r == registry::Units::RenumberOutcome::Renumbered ? newNumber : newNumber;
    for (int i = 0; i < m_unitRows.size(); ++i)
        if (m_unitRows.at(i).unit.patrimonio == target) {
            m_unitsGrid->selectRow(i);
            loadUnit(i);
        }
}

// Shows the unit counts by status as a small HTML table. They are asked of m_units each time and
// do not depend on the loaded list.
void ItemRegistryWindow::showTotals()
{
    const registry::StatusTotals t = m_units.totals(currentCode());
    QList<QPair<QString, int>> lines{{QStringLiteral("Em uso..."), t.emUso},
                                     {QStringLiteral("Empréstimo..."), t.emprestimo},
                                     {QStringLiteral("Em manutenção..."), t.manutencao}};
    // Misc items have no tests, so they show sales, while the other kinds show their own in-test
    // status under the name given by the kind.
    if (m_kind.isMisc)
        lines << qMakePair(QStringLiteral("Irrecuperável..."), t.irrecuperavel) << qMakePair(QStringLiteral("Venda..."), t.venda);
    else
        lines << qMakePair(m_kind.inTestStatus + QStringLiteral("..."), t.emTeste)
              << qMakePair(QStringLiteral("Irrecuperável..."), t.irrecuperavel);
    lines << qMakePair(QStringLiteral("À disposição..."), t.aDisposicao) << qMakePair(QStringLiteral("Reservada..."), t.reservada)
          << qMakePair(QStringLiteral("Desmobilizado..."), t.desmobilizado) << qMakePair(QStringLiteral("TOTAL..."), t.total());
    QString html = QStringLiteral("<table cellspacing='2'>");
    // Labels are escaped because the text is HTML and one of them comes from the kind description.
    for (const auto &[label, n] : lines)
        html += QStringLiteral("<tr><td>%1</td><td align='right'>&nbsp;&nbsp;%2</td></tr>").arg(label.toHtmlEscaped()).arg(n);
    m_totalsText->setText(html + QStringLiteral("</table>"));
    showPanel(m_totalsPanel);
}

// Fills the situation list with a query of its own, leaving m_unitRows and the form untouched. The
// number must remain the first column: the "<" and ">" buttons read it from there to find the
// unit.
void ItemRegistryWindow::showSituation(const QString &situacao)
{
    QVector<QVector<QVariant>> rows;
    for (const registry::UnitWithStatus &u : m_units.situation(currentCode(), situacao))
        rows.push_back({u.unit.patrimonio, u.unit.descricao, u.status.status, u.status.matricula, u.status.empregado, u.unit.local});
    m_sitModel->setRows(rows);
}

// Runs the adjustment for the current item, shows each message it returns and writes the
// difference beside the label. On failure nothing is reloaded.
void ItemRegistryWindow::ajustaPatrimonio()
{
    const registry::AdjustResult r = m_units.adjust(currentCode());
    if (!r.ok) {
        error(r.error);
        return;
    }
    for (const QString &m : r.messages)
        warn(m);
    m_adjustLabel->setText(QStringLiteral("Patrimônio x Estoque ") + num(r.difference));
    // The code is saved first because refreshing the dataset may move its current row; the item is
    // then found again by code and its fields are reloaded.
    const QString code = currentCode();
    m_cat->refresh();
    moveToCode(code);
    loadItem();
}

// Creates several units in one go, using the stored code and number sizes and giving them the
// item's "Localizacao" as storage place. Without stored parameters it does nothing.
void ItemRegistryWindow::createUnits(int quantity)
{
    const std::optional<assets::Parameters> p = assets::readParameters(m_db);
    if (!p)
        return;
    session().CodigoItemAtual = currentCode();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString err;
    m_units.bulkCreate(currentCode(), p->pcodigo, p->pattamanho, p->withHyphen(), quantity,
                       m_cat->value(QStringLiteral("Localizacao")).toString(), &err);
    // Restored before any error is shown, so the message does not appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!err.isEmpty())
        error(err);
    // Reloaded even after an error, so the list matches what was actually recorded.
    refreshUnits();
}

} // namespace tav
