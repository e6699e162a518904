/*
 * Drives the employee window: it builds the pages and the button bar, and moves data between the
 * employee dataset and the widgets. loadEmployee carries the current row to the screen,
 * writeFieldsToDataset carries the boxes back, and postPending saves. Actions that leave the row
 * call postPending first and stop if it returns false; then they move, reload, refresh the items
 * and usually lock again. Opening another window hands the employee over through the session's
 * MatriculaAtual, and he is found again by number afterwards, because a refresh or another window
 * may have moved the dataset.
 */
#include "registries/employees/windows/EmployeeRegistryWindow.h"

#include "registries/employees/windows/EmployeeRegistryParts.h"

#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "registries/widgets/BoundFields.h"
#include "registries/widgets/CodeBarcodeView.h"
#include "shell/connection/Connection.h"
#include "shell/helpers/Helpers.h"
#include "shell/login/Login.h"
#include "shell/skins/ProgramStyle.h"
#include "shell/windows/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

using fields::setEditable;
using fields::setWidgetText;
using fields::widgetText;

namespace {

// Starting value of the yes/no columns of a new employee.
const QString kN = QStringLiteral("N");
const QString kDestrava = QStringLiteral("Destrava");

} // namespace

// The order matters: the dataset is opened before the pages that use its columns, and the lists
// are filled before the first employee is loaded, so his values find their entries.
EmployeeRegistryWindow::EmployeeRegistryWindow(QSqlDatabase db, QWidget *parent)
    : RecordWindow(parent), m_db(db), m_reg(db), m_records(db), m_custody(db), m_docs(db)
{
    setObjectName(QStringLiteral("TForm2000"));
    setWindowTitle(QStringLiteral("Cadastramento de empregados"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_emp = openRecords(db, QStringLiteral("TblEmpregados"), QStringLiteral("empregados"), {QStringLiteral("Matricula")});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(orgwin::heading(QStringLiteral("CADASTRAMENTO DE EMPREGADOS"), this));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    skins::compactTabs(m_pages->tabBar()); // nine pages in the main window's width
    layout->addWidget(m_pages, 3);
    buildRecordPages();
    buildDocumentsPage();
    buildListPage();
    m_itemPages = new QTabWidget(this);
    m_itemPages->setObjectName(QStringLiteral("PageControl2"));
    layout->addWidget(m_itemPages, 2);
    buildItemPages();
    buildBar();
    buildNumberPanel();
    resize(1150, 760);
    // Runs after the pages are built, since it works on the boxes bound by then.
    limitBound(*m_emp);

    // Reloads when the current row changes, but not while it is being edited or inserted, when a
    // reload would replace what was typed.
    connect(m_emp, &dm::Dataset::currentChanged, this, [this] {
        if (m_emp->state() == dm::State::Browse)
            loadEmployee();
    });

    // Opening.
    const bool multiple = session().parametros.MultiplasEmpresas.trimmed().toUpper() == QLatin1String("S");
    m_companyBox->setVisible(multiple);
    if (auto *c = qobject_cast<QComboBox *>(control(QStringLiteral("Empresa")))) {
        // With a single company the box stays empty and hidden, and writeFieldsToDataset then
        // leaves the record's company alone.
        c->clear();
        if (multiple)
            for (const QString &e : m_reg.companies())
                c->addItem(e, e);
    }
    control(QStringLiteral("PnSkelvano"))->setVisible(session().leitorBiometrico());
    if (session().parametros.Pais.trimmed().toUpper() == QLatin1String("PORTUGAL")) {
        qobject_cast<QLabel *>(control(QStringLiteral("LblTelefone")))->setText(QStringLiteral("Telemóvel"));
        qobject_cast<QLabel *>(control(QStringLiteral("LblCPF")))->setText(QStringLiteral("NIF"));
    }
    fillLookups();
    // Enter moves on, except in the memo.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w))
            w->installEventFilter(this);
    // A dataset that already has a current row keeps it, so the window opens on that employee.
    if (m_emp->currentIndex() < 0)
        m_emp->first();
    loadEmployee();
    lockWindow();
    m_pages->setCurrentIndex(0);
    m_itemPages->setCurrentIndex(0);
    m_heldPages->setCurrentIndex(0);
    verItens();
}

// Clearing m_controls makes eventFilter return at its first test, so events sent while the
// children are destroyed no longer reach the rules.
EmployeeRegistryWindow::~EmployeeRegistryWindow()
{
    quietChildren();
    m_controls.clear();
}

// An unknown letter gives a null pointer.
RowsModel *EmployeeRegistryWindow::heldModel(QChar kind) const { return m_heldModels.value(kind); }
RowsModel *EmployeeRegistryWindow::kitModel(QChar kind) const { return m_kitModels.value(kind); }

// Builds the two button rows and the biometric group. It is added to the window's layout last, so
// it sits below the pages.
void EmployeeRegistryWindow::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bar"));
    // Two rows: in one the twenty buttons need more than the main window's 1180 px,
    // and an embedded window squeezed below its minimum cuts their captions.
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    auto *h = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(h);
    QBoxLayout *row = first;
    // `row` is captured by reference, so changing it further down sends later buttons to the
    // second row. A button with its own parent and layout ignores it.
    auto add = [&](const QString &caption, const QString &name, auto slot, QWidget *parent = nullptr, QBoxLayout *into = nullptr) {
        return addButton(into ? into : row, parent ? parent : bar, caption, name, slot);
    };
    add(QStringLiteral("Novo"), QStringLiteral("BtnNovo"), [this] { novo(); });
    m_lockButton = add(kDestrava, QStringLiteral("sBitBtn22"), [this] { toggleLock(); });
    add(QStringLiteral("Excluir"), QStringLiteral("BtnExcluir"), [this] { exclui(); });
    add(QStringLiteral("Mostra"), QStringLiteral("BtnMostra"), [this] { mostra(); });
    add(QStringLiteral("Localizar"), QStringLiteral("BtnLocalizar"), [this] { localizar(); });
    m_orderButton = add(QStringLiteral("Ordem NOME"), QStringLiteral("BtnOrdem"), [this] { toggleOrder(); });
    // The navigator.
    for (const auto &[caption, name, step] : {std::tuple{"|<", "NavPrimeiro", -2}, std::tuple{"<", "NavAnterior", -1},
                                              std::tuple{">", "NavProximo", 1}, std::tuple{">|", "NavUltimo", 2}})
        add(QString::fromLatin1(caption), QString::fromLatin1(name), [this, s = step] { navigate(s); })
            ->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    add(QStringLiteral("Grava"), QStringLiteral("NavGrava"), [this] { grava(); });
    add(QStringLiteral("Cancela"), QStringLiteral("NavCancela"), [this] { cancela(); });
    first->addStretch();
    add(QStringLiteral("Fecha"), QStringLiteral("BtnFecha"), [this] { close(); });
    // From here on, buttons go to the second row unless they name another layout.
    row = h;
    // Windows of the reports and badges, once they exist.
    for (const auto &[caption, name, window] : {std::tuple{"Ficha", "BtnFicha", "TForm2000.Ficha"},
                                                std::tuple{"Emite crachá", "BtnCracha", "TForm95"},
                                                std::tuple{"Bloqueio de itens", "BtnBloqueio", "TForm152"}}) {
        const QString w = QString::fromLatin1(window);
        // The number is kept from before the save and handed over through the session. The opened
        // window may move the dataset, so the employee is found again and his items re-read.
        auto *b = add(QString::fromUtf8(caption), QString::fromLatin1(name), [this, w] {
            const QString number = currentNumber();
            if (!postPending())
                return;
            session().MatriculaAtual = number;
            openWindow(w);
            moveToNumber(number);
            verItens();
        });
        // The window's name is kept on the button; applyLock reads it to decide whether the button
        // can be used.
        b->setProperty("registry", w);
    }
    // The biometric panel.
    auto *bio = new QGroupBox(QStringLiteral("Skelvano"), bar);
    bio->setObjectName(QStringLiteral("PnSkelvano"));
    m_controls.insert(bio->objectName(), bio);
    auto *bh = new QHBoxLayout(bio);
    bh->setContentsMargins(4, 0, 4, 0);
    auto *autoriza = add(QStringLiteral("Autorização"), QStringLiteral("BtnAutorizacao"), [this] {
        // Saved first: the panel reads him from the table and may give him a company.
        const QString number = currentNumber();
        if (!postPending())
            return;
        session().MatriculaAtual = number;
        openWindow(QStringLiteral("TForm2000.Autorizacao"));
        moveToNumber(number);
    }, bio, bh);
    autoriza->setProperty("registry", QStringLiteral("TForm2000.Autorizacao"));
    m_locked << autoriza;
    add(QStringLiteral("Skelvano (INSERT)"), QStringLiteral("BtnSkelvano"), [this] { enrol(); }, bio, bh);
    add(QStringLiteral("Consulta"), QStringLiteral("BtnConsulta"), [this] { identify(); }, bio, bh);
    h->addWidget(bio);
    h->addStretch();
    layout()->addWidget(bar);
}

// Runs at opening and again after a registry window was opened from here, so new entries appear
// without reopening.
void EmployeeRegistryWindow::fillLookups()
{
    using L = employees::EmployeeRegistry::Lookup;
    // Each pair joins an employee column to the list that feeds it. The names needn't match:
    // "Turma" is filled from Gerencia.
    const QList<QPair<QString, L>> lists{{QStringLiteral("Setor"), L::Setor},
                                         {QStringLiteral("Cargo"), L::Cargo},
                                         {QStringLiteral("Encarregado"), L::Encarregado},
                                         {QStringLiteral("Supervisores"), L::Supervisores},
                                         {QStringLiteral("Turma"), L::Gerencia},
                                         {QStringLiteral("Contrato"), L::Contrato},
                                         {QStringLiteral("kitvincula"), L::Kit}};
    for (const auto &[column, which] : lists)
        fillList(qobject_cast<QComboBox *>(control(column)), m_reg.lookup(which));
    if (auto *t = qobject_cast<QComboBox *>(control(QStringLiteral("Turno")))) {
        // Clearing the box loses the choice, so it is kept here and set again once the items are
        // back.
        const QString keep = widgetText(t);
        t->clear();
        // An empty entry lets an employee have no shift.
        t->addItem(QString(), QString());
        for (const auto &[turno, descricao] : m_reg.shifts())
            t->addItem(descricao.isEmpty() ? turno : descricao, turno);
        setWidgetText(t, keep);
    }
}

// Reads the dataset and not the edit: a number being typed doesn't count until numberLeft accepts
// it. Empty when the dataset is closed or has no row.
QString EmployeeRegistryWindow::currentNumber() const
{
    if (!m_emp || m_emp->state() == dm::State::Inactive || m_emp->isEmpty())
        return QString();
    return m_emp->value(QStringLiteral("Matricula")).toString();
}

// Brings the boxes, barcode, folder, documents and photo in line with the current row. It doesn't
// move or save anything.
void EmployeeRegistryWindow::loadEmployee()
{
    showBound(*m_emp, m_emp->isEmpty());
    // The signature code isn't shown from the record; the box is just for typing a new one.
    m_signature->clear();
    const QString number = currentNumber();
    m_barcode->setCode(number);
    m_folder->setText(m_emp->isEmpty() ? QString() : m_emp->value(QStringLiteral("PastaDocumentos")).toString());
    for (const QString &n : {QStringLiteral("DocMatricula"), QStringLiteral("DocNome")})
        if (auto *e = field(n))
            e->setText(m_emp->isEmpty() ? QString()
                                        : m_emp->value(n == QLatin1String("DocNome") ? QStringLiteral("Nome")
                                                                                   : QStringLiteral("Matricula")).toString());
    refreshDocuments();
    // Only the current employee's photo is read.
    QPixmap px;
    // A row still being inserted has no stored photo to read.
    if (!number.isEmpty() && m_emp->state() != dm::State::Insert)
        px.loadFromData(m_emp->blob(QStringLiteral("Foto")));
    // Null when the photo is empty or can't be decoded; the previous employee's picture must go in
    // both cases.
    if (px.isNull())
        m_photo->clear();
    else
        m_photo->setPixmap(px);
}

// Copies the bound boxes into the row without posting. Returns false when there is no row to write
// to.
bool EmployeeRegistryWindow::writeFieldsToDataset()
{
    if (m_emp->state() == dm::State::Browse && m_emp->isEmpty())
        return false;
    return writeBound(*m_emp, [this](const Bound &b, const QVariant &, QVariant *) {
        // The number is left out because numberLeft puts it in the row once its rule accepts it.
        if (!b.lockable || b.column == QLatin1String("Matricula"))
            return Take::Skip;
        // The company box is the clerk's only with several companies; hidden or empty
        // it never writes over the company the record has.
        if (b.column == QLatin1String("Empresa") && (m_companyBox->isHidden() || widgetText(b.widget).isEmpty()))
            return Take::Skip;
        return Take::Read;
    });
}

// Saves what is being edited. A refused save shows the database's message and keeps
// the row as typed: false then, and the caller stops instead of leaving the row.
bool EmployeeRegistryWindow::postPending()
{
    // With nothing to save the caller may go on, so that counts as success; another result that
    // isn't Post stops him.
    if (const Save s = startSave(*m_emp); s != Save::Post)
        return s == Save::Nothing;
    if (m_emp->value(QStringLiteral("Matricula")).toString().trimmed().isEmpty()) {
        m_emp->cancel(); // a new row never given a number
        return true;
    }
    // An employee belongs to a company: the first one when the record has none (one
    // registered since the window opened counts); with none registered yet the
    // record waits, as typed, until there is one.
    if (m_emp->value(QStringLiteral("Empresa")).toString().trimmed().isEmpty()) {
        const QString company = m_reg.firstCompany();
        if (company.isEmpty()) {
            error(employees::kCadastreEmpresa);
            return false;
        }
        m_emp->setValue(QStringLiteral("Empresa"), company);
    }
    const dm::PostResult r = m_emp->post();
    // Still in editing means the row was refused and the typed data is kept. A failure that ended
    // in Browse is reported below but returns true, since nothing is left pending.
    if (r == dm::PostResult::Failed && m_emp->state() != dm::State::Browse) {
        connection::reportRefusal(m_emp->lastErrorText(), m_emp->lastServerText());
        return false;
    }
    if (r == dm::PostResult::Failed)
        connection::reportRefusal(m_emp->lastErrorText(), m_emp->lastServerText()); // the module went back to the row that holds the key
    return true;
}

// Brings the widgets in line with the lock without changing it, so it can be called at any time.
void EmployeeRegistryWindow::applyLock()
{
    const bool open = !m_lock.locked();
    openBound(open);
    setEditable(m_signature, open);
    // These depend on their window being registered and not on the lock, so a locked record can
    // still be printed.
    for (const QString &n : {QStringLiteral("BtnFicha"), QStringLiteral("BtnCracha"), QStringLiteral("BtnBloqueio")})
        if (QWidget *b = control(n))
            b->setEnabled(windowRegistry().contains(b->property("registry").toString()));
    m_lockButton->setText(m_lock.caption());
    applyDocLock();
}

void EmployeeRegistryWindow::lockWindow()
{
    m_lock.lock();
    applyLock();
}

void EmployeeRegistryWindow::toggleLock()
{
    // The answer may leave the lock as it was, so its state is read again afterwards before the
    // focus is moved.
    toggleLockAsked(m_db);
    applyLock();
    if (!m_lock.locked() && m_pages->currentIndex() == 0)
        field(QStringLiteral("Matricula"))->setFocus();
}

// Finds by number and reloads even when nothing was found, so the boxes match whichever row is
// current. An empty number returns false without touching the window.
bool EmployeeRegistryWindow::moveToNumber(const QString &matricula)
{
    if (matricula.isEmpty())
        return false;
    // Looks among the dataset's present rows, so an employee hidden by the situation filter isn't
    // found.
    const bool found = m_emp->locate({QStringLiteral("Matricula")}, {matricula});
    loadEmployee();
    return found;
}

void EmployeeRegistryWindow::novo()
{
    if (!postPending())
        return;
    m_pages->setCurrentIndex(0);
    // A new record opens unlocked, without the question toggleLock goes through.
    m_lock.unlock();
    applyLock();
    if (m_emp->state() != dm::State::Insert) {
        if (!m_emp->insert()) {
            connection::reportRefusal(m_emp->lastErrorText(), m_emp->lastServerText());
            return;
        }
        // The flags start at "N", so they aren't left null when the clerk doesn't touch them.
        for (const QString &c : {QStringLiteral("Acuidade"), QStringLiteral("Inativo"), QStringLiteral("Autorizador"),
                                 QStringLiteral("EnviaEmail"), QStringLiteral("egerente"), QStringLiteral("eencarregado"),
                                 QStringLiteral("esupervisor")})
            m_emp->setValue(c, kN);
        // The first company is proposed. With none registered the row starts without one, and
        // postPending asks for it at saving.
        const QString company = m_reg.firstCompany();
        if (!company.isEmpty())
            m_emp->setValue(QStringLiteral("Empresa"), company);
    }
    loadEmployee();
    verItens();
    // Cleared by hand because setFocus sends no focus event if the edit already has it, and the
    // number of the previous employee would remain as the one on entry.
    m_numberOnEntry.clear();
    field(QStringLiteral("Matricula"))->setFocus();
}


void EmployeeRegistryWindow::mostra()
{
    if (!postPending())
        return;
    const QString number = currentNumber();
    // The session carries the number both ways: the current one goes in, and whatever it holds
    // after the choice is looked up.
    session().MatriculaAtual = number;
    pickers::chooseRegisteredEmployee(m_db, this);
    // Goes back to the previous employee when the session's number is empty or isn't in the list.
    if (!moveToNumber(session().MatriculaAtual))
        moveToNumber(number);
    verItens();
    lockWindow();
}

void EmployeeRegistryWindow::localizar()
{
    if (!postPending())
        return;
    QString answer;
    if (Prompt::current().getText(QStringLiteral("Tavelmor"), QStringLiteral("Digite a matrícula do empregado :"), &answer,
                                  false)) {
        // Puts the list in number order before searching, and the button's caption follows.
        setOrder(false);
        const QString found = m_reg.localizar(answer);
        // An employee that exists but is outside the situation filter gets the same message, since
        // he can't be made current.
        if (found.isEmpty() || !moveToNumber(found))
            warn(employees::kFuncionarioNaoExiste);
    }
    // Done even when the question was dismissed, so the window ends locked on the record page
    // either way.
    verItens();
    m_pages->setCurrentIndex(0);
    lockWindow();
}

// Sorts the dataset and returns to the same employee. Callers save first, because the refresh
// reads the rows again.
void EmployeeRegistryWindow::setOrder(bool byName)
{
    m_byName = byName;
    // The caption names the order the next click gives: sorted by name, it reads "Ordem
    // MATRÍCULA".
    m_orderButton->setText(byName ? QStringLiteral("Ordem MATRÍCULA") : QStringLiteral("Ordem NOME"));
    const QString number = currentNumber();
    m_emp->setOrder({byName ? QStringLiteral("Nome") : QStringLiteral("Matricula")});
    m_emp->refresh();
    moveToNumber(number);
}

void EmployeeRegistryWindow::toggleOrder()
{
    if (!postPending())
        return;
    lockWindow();
    setOrder(!m_byName);
}

void EmployeeRegistryWindow::grava()
{
    // Refused: the record stays open with what was typed.
    if (!postPending())
        return;
    loadEmployee();
    verItens();
    lockWindow();
}

void EmployeeRegistryWindow::cancela()
{
    // In Browse there is nothing to undo, and the record is just shown again.
    if (m_emp->state() != dm::State::Browse)
        m_emp->cancel();
    loadEmployee();
    verItens();
    lockWindow();
}

void EmployeeRegistryWindow::navigate(int step)
{
    if (!postPending())
        return;
    // The steps are those given by the bar: -2 first, -1 previous, 1 next, and 2 falls to the
    // default, the last.
    switch (step) {
    case -2: m_emp->first(); break;
    case -1: m_emp->prior(); break;
    case 1: m_emp->next(); break;
    default: m_emp->last(); break;
    }
    loadEmployee();
    verItens();
    lockWindow();
}

// Deletes the current employee after a question. A new row isn't in the table yet, so it is left
// to "Cancela".
void EmployeeRegistryWindow::exclui()
{
    const QString number = currentNumber();
    if (number.isEmpty() || m_emp->state() == dm::State::Insert)
        return;
    if (!postPending())
        return;
    // Items are shown and the record locked before the question, so the clerk answers with this
    // employee's data in front of him.
    verItens();
    lockWindow();
    if (ask(QStringLiteral("Deseja realmente apagar a Matrícula ") + number + QStringLiteral(" ?"))) {
        QString err;
        switch (m_records.deleteEmployee(number, &err)) {
        case employees::EmployeeRecords::DeleteOutcome::Deleted:
            // His number is gone, so it isn't looked up again; loadEmployee below shows the row
            // the refresh left current.
            m_emp->refresh();
            orgwin::refreshDatasets({QStringLiteral("bloqueio")});
            break;
        case employees::EmployeeRecords::DeleteOutcome::Restricted:
            warn(employees::kRestricaoExclusao);
            break;
        case employees::EmployeeRecords::DeleteOutcome::NotFound:
            m_emp->refresh();
            break;
        case employees::EmployeeRecords::DeleteOutcome::Failed:
            // Without an error text the restriction message is shown, so the box isn't empty.
            error(err.isEmpty() ? employees::kRestricaoExclusao : err);
            break;
        }
    }
    loadEmployee();
    verItens();
    lockWindow();
}

void EmployeeRegistryWindow::openRegistry(const QString &name)
{
    if (!windowRegistry().contains(name))
        return;
    openWindow(name);
    // Entries added in that window become available in the lists here.
    fillLookups();
    // Set from the row once the list is new, so a shift missing from the old list can now be
    // shown.
    setWidgetText(control(QStringLiteral("Turno")), m_emp->isEmpty() ? QVariant() : m_emp->value(QStringLiteral("Turno")));
}

// Watches the edits and boxes for keys and for the focus coming or going. The focus rules don't
// consume the event, so the widget still receives it.
bool EmployeeRegistryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_controls.isEmpty())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Must come before enterMovesOn, which may consume the Enter; the code is stored first and
        // then the focus moves.
        if (watched == m_signature && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))
            signatureLeft();
        if (enterMovesOn(watched, event))
            return true;
        // Insert starts the enrolment from inside a box as well, where the key would otherwise go
        // to the box.
        if (k->key() == Qt::Key_Insert) {
            enrol();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && watched == field(QStringLiteral("Matricula")))
        numberEntered();
    if (watched == m_signature && orgwin::leftField(event))
        signatureLeft();
    if (watched == m_folder && orgwin::leftField(event))
        folderLeft();
    if (watched == m_folderDesc && orgwin::leftField(event))
        folderDescriptionLeft();
    return QWidget::eventFilter(watched, event);
}

// Catches Insert when the focus is on a widget without the filter, such as a grid that lets the
// key through.
void EmployeeRegistryWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Insert) {
        enrol();
        return;
    }
    QWidget::keyPressEvent(e);
}

void EmployeeRegistryWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Button states are worked out again on showing, since they depend on which windows are
    // registered by then.
    applyLock();
}

// The window closes in any case: a row that can't be saved is cancelled, so the dataset isn't left
// in editing.
void EmployeeRegistryWindow::closeEvent(QCloseEvent *e)
{
    if (!postPending())
        m_emp->cancel(); // the user was told nothing was saved
    // The dataset is also used by other windows, so the situation filter is taken off; otherwise
    // they would go on seeing part of the employees.
    if (m_situation->checkedId() != 0) {
        m_emp->setRowFilter({});
        m_emp->refresh();
    }
    QWidget::closeEvent(e);
}

} // namespace tav
