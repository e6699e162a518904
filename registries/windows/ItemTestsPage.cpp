// The calibrations / tests page of the current item.
#include "registries/windows/ItemRegistryParts.h"

namespace tav {

using namespace itemwin;

// Lays out the list, the entry form and three buttons around one shared record id. A click on a
// row copies that calibration into the form; "Novo" empties the form and zeroes the id; "Grava"
// gathers the form into a Calibration and "Exclui" deletes by id, both ending in refreshTests() so
// the list is read again.
void ItemRegistryWindow::buildTestsPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(m_kind.isEpi ? QStringLiteral("REGISTRO DE TESTES") : QStringLiteral("REGISTRO DE AFERIÇÕES"), page));
    // refreshTests() fills these columns by position, so a header added or moved here needs the
    // same change in its rows.
    m_testGrid = grid(&m_testModel,
                      {QStringLiteral("Patrimônio"), QStringLiteral("Dt Saída"), QStringLiteral("Hora"),
                       QStringLiteral("Data Retorno"), QStringLiteral("Hora"), QStringLiteral("Responsável"),
                       QStringLiteral("Prevista")},
                      page);
    m_testGrid->setObjectName(QStringLiteral("GridTestes"));
    v->addWidget(m_testGrid, 1);
    auto *form = new QGridLayout;
    auto *unit = new QComboBox(page);
    unit->setObjectName(QStringLiteral("A_Patrimonio"));
    unit->setMinimumWidth(140);
    // A QDateEdit cannot be empty, so its minimum, 01/01/1900, stands for "no date". Qt shows the
    // special value text at the minimum; it is a space because an empty text would turn that
    // feature off.
    auto date = [&](const QString &n) {
        auto *d = new QDateEdit(page);
        d->setObjectName(n);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setDate(d->minimumDate());
        m_controls.insert(n, d);
        return d;
    };
    // Time editors have no such blank value; when saving, the return date decides whether the
    // return time counts.
    auto time = [&](const QString &n) {
        auto *t = new QTimeEdit(page);
        t->setObjectName(n);
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        m_controls.insert(n, t);
        return t;
    };
    m_controls.insert(unit->objectName(), unit);
    auto *ida = date(QStringLiteral("A_DataIda"));
    auto *horaIda = time(QStringLiteral("A_HoraIda"));
    auto *volta = date(QStringLiteral("A_Data"));
    auto *hora = time(QStringLiteral("A_Hora"));
    auto *prev = date(QStringLiteral("A_DataPrevista"));
    auto *resp = new QLineEdit(page);
    resp->setObjectName(QStringLiteral("A_Reponsavel"));
    m_controls.insert(resp->objectName(), resp);
    auto *obs = new QPlainTextEdit(page);
    obs->setObjectName(QStringLiteral("A_Observacao"));
    obs->setMaximumHeight(50);
    m_controls.insert(obs->objectName(), obs);
    form->addWidget(new QLabel(QStringLiteral("Patrimônio"), page), 0, 0);
    form->addWidget(unit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Data Saída"), page), 0, 2);
    form->addWidget(ida, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Hora"), page), 0, 4);
    form->addWidget(horaIda, 0, 5);
    form->addWidget(new QLabel(QStringLiteral("Data Retorno"), page), 1, 2);
    form->addWidget(volta, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Hora"), page), 1, 4);
    form->addWidget(hora, 1, 5);
    form->addWidget(new QLabel(QStringLiteral("Nova previsão"), page), 2, 2);
    form->addWidget(prev, 2, 3);
    form->addWidget(new QLabel(QStringLiteral("Responsável"), page), 1, 0);
    form->addWidget(resp, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Observações"), page), 3, 0);
    form->addWidget(obs, 3, 1, 1, 5);
    v->addLayout(form);
    // Id of the calibration held in the form, 0 for none. The handlers run long after this method
    // has returned, so they copy the shared pointer and see one common value.
    auto current = std::make_shared<qint64>(0);
    auto show = [=](int r) {
        if (r < 0 || r >= m_testRows.size())
            return;
        const registry::Calibration &c = m_testRows.at(r);
        *current = c.rid;
        unit->setCurrentText(c.patrimonio);
        // A missing date becomes the editor's minimum and so shows as blank; dateOf in "Grava"
        // turns it back.
        ida->setDate(c.dataIda.isValid() ? c.dataIda : ida->minimumDate());
        horaIda->setTime(c.horaIda);
        volta->setDate(c.data.isValid() ? c.data : volta->minimumDate());
        hora->setTime(c.hora);
        prev->setDate(c.dataPrevista.isValid() ? c.dataPrevista : prev->minimumDate());
        resp->setText(c.reponsavel);
        obs->setPlainText(c.observacao);
    };
    connect(m_testGrid, &QTableView::clicked, this, [show](const QModelIndex &i) { show(i.row()); });
    // Leaving the departure date looks for a calibration of the same item, unit and day. If the
    // form is new (id 0) and the lookup finds rid 57, the form moves to that record; if it already
    // holds 57, nothing happens, so an existing record can be edited without the message.
    connect(ida, &QDateEdit::editingFinished, this, [=] {
        if (ida->date() == ida->minimumDate() || unit->currentText().isEmpty())
            return;
        const qint64 rid = m_tabs.findCalibration(currentCode(), unit->currentText(), ida->date());
        if (rid > 0 && rid != *current) {
            info(QStringLiteral("Registro já criado. Reposicionando!"));
            for (int i = 0; i < m_testRows.size(); ++i)
                if (m_testRows.at(i).rid == rid) {
                    m_testGrid->selectRow(i);
                    // selectRow() does not emit clicked, so the form must be loaded explicitly.
                    show(i);
                }
        }
    });
    auto *bar = new QHBoxLayout;
    auto addButton = [&](const QString &caption, const QString &name, auto slot) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name);
        m_controls.insert(name, b);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    // Writes nothing: with the id at 0, the next "Grava" does not carry the id of the record shown
    // before. The unit list is refilled here with the asset numbers of the current item.
    addButton(QStringLiteral("Novo"), QStringLiteral("BtnTesteNovo"), [=] {
        if (currentCode().isEmpty())
            return;
        *current = 0;
        unit->clear();
        unit->addItems(m_tabs.assetNumbers(currentCode()));
        ida->setDate(ida->minimumDate());
        volta->setDate(volta->minimumDate());
        prev->setDate(prev->minimumDate());
        resp->clear();
        obs->clear();
        unit->setFocus();
    });
    addButton(QStringLiteral("Grava"), QStringLiteral("BtnTesteGrava"), [=] {
        if (currentCode().isEmpty() || unit->currentText().isEmpty())
            return;
        // The reverse of the form's blank convention: 01/01/1900 is stored as a null date, never
        // as a real day.
        auto dateOf = [](QDateEdit *d) { return d->date() == d->minimumDate() ? QDate() : d->date(); };
        registry::Calibration c;
        c.rid = *current;
        c.codigo = currentCode();
        c.patrimonio = unit->currentText();
        c.dataIda = dateOf(ida);
        c.horaIda = horaIda->time();
        c.data = dateOf(volta);
        // A return time means nothing without a return date: 14:30 beside a blank date is saved as
        // a null time.
        c.hora = c.data.isValid() ? hora->time() : QTime();
        c.dataPrevista = dateOf(prev);
        c.reponsavel = resp->text();
        c.observacao = obs->toPlainText();
        QString err;
        if (!m_tabs.saveCalibration(c, &err))
            error(err);
        *current = c.rid;
        refreshTests();
    });
    // Works on the remembered id, not on the selected row, so it does nothing until a saved record
    // has been loaded.
    addButton(QStringLiteral("Exclui"), QStringLiteral("BtnTesteExclui"), [=] {
        if (*current <= 0)
            return;
        if (!ask(QStringLiteral("Deseja realmente apagar o \"%1\" ?").arg(unit->currentText())))
            return;
        QString err;
        if (!m_tabs.deleteCalibration(*current, &err))
            error(err);
        *current = 0;
        refreshTests();
    });
    bar->addStretch();
    v->addLayout(bar);
    m_pages->addTab(page, m_kind.testsPageCaption);
}

// Keeps m_testRows and the grid in the same order, since a clicked row number is used directly as
// an index into m_testRows.
void ItemRegistryWindow::refreshTests()
{
    if (!m_testModel)
        return; // misc items have no calibrations or tests
    m_testRows = m_tabs.calibrations(currentCode());
    QVector<QVector<QVariant>> rows;
    // An invalid time formats as an empty string, so a calibration still without a return shows a
    // blank hour.
    for (const registry::Calibration &c : std::as_const(m_testRows))
        rows.push_back({c.patrimonio, shownDate(c.dataIda), c.horaIda.toString(QStringLiteral("HH:mm")),
                        shownDate(c.data), c.hora.toString(QStringLiteral("HH:mm")), c.reponsavel,
                        shownDate(c.dataPrevista)});
    m_testModel->setRows(rows);
}

} // namespace tav
