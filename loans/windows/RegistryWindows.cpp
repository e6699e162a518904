/*
 * Runs two editing dialogs, one for the entities that may receive loans and one for the holders
 * belonging to them, each a form above a grid of the stored rows. Leaving the current record first
 * goes through a save step, saveName or post, and a false result cancels the move, the deletion or
 * the closing. Key fields are handled apart, when the cursor leaves them, because changing a key
 * needs a question and a separate registry call. After a write the rows are read again and the
 * shared datasets refreshed. Both dialogs share m_current, m_isNew and m_loading with the helpers
 * at the top.
 */
#include "loans/windows/RegistryWindows.h"
#include "loans/widgets/LoanWidgets.h"

#include "data/module/ColumnLimits.h"
#include "data/module/DataModule3.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "loans/windows/LoanPickers.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/FieldExit.h"
#include "shell/reporting/ReportWindow.h"
#include "shell/windows/WindowRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::loans {

namespace {

// Tables whose datasets are refreshed after an entity is added or a key changes. Saves that leave
// the keys alone refresh just the table they wrote.
const QStringList kLoanTables = {QStringLiteral("ecorrelatas"), QStringLiteral("funciconexo"),
                                 QStringLiteral("emprestimos"), QStringLiteral("irrecuperavel")};

// The object name is "ed" plus the column, so Matricula becomes edMatricula. HolderWindow::edit
// finds its fields by that name, so the two must stay in step.
QLineEdit *columnEdit(QWidget *parent, QSqlDatabase db, const QString &table, const QString &column)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("ed") + column);
    fieldrules::limitToColumn(e, db, table, column);
    return e;
}

// Side buttons of a field are clicked, never reached by Enter or Tab.
void sideButton(QPushButton *b)
{
    b->setAutoDefault(false);
    // NoFocus also means that a click leaves the keyboard focus in the field being edited.
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("tavSideButton", true); // whatever its caption
    grid::fitSmallButton(b);
}

// A small button beside a field that opens a window of another folder by name,
// disabled until that window is registered.
QPushButton *opener(QWidget *parent, const QString &window, const QString &tip, std::function<void()> after)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QStringLiteral("bt") + window);
    b->setToolTip(tip);
    sideButton(b);
    // Read once, while the form is being built, so the target window has to be registered before
    // that.
    b->setEnabled(windowRegistry().contains(window));
    QObject::connect(b, &QPushButton::clicked, parent, [window, after] {
        openWindow(window);
        // Runs after openWindow has returned, so lists and names filled here can include what was
        // entered in the other window. An empty function means there is nothing to bring up to
        // date.
        if (after)
            after();
    });
    return b;
}

QWidget *withButtons(QWidget *parent, QWidget *field, const QList<QWidget *> &buttons)
{
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the field the spare width, while the buttons keep their own size.
    h->addWidget(field, 1);
    for (QWidget *b : buttons)
        h->addWidget(b);
    return box;
}

// Anterior, Próximo | Novo, Exclui, Visualiza, Fecha below the grid; a row made
// current in the grid is shown in the form.
template <class Window>
void recordButtons(Window *w, QVBoxLayout *main, QTableView *grid, const int *current, const bool *loading)
{
    auto *buttons = new QHBoxLayout;
    auto *anterior = orgwin::button(QStringLiteral("Anterior"), "btAnterior", w, buttons);
    auto *proximo = orgwin::button(QStringLiteral("Próximo"), "btProximo", w, buttons);
    buttons->addStretch();
    auto *novo = orgwin::button(QStringLiteral("Novo"), "sButton1", w, buttons);
    auto *exclui = orgwin::button(QStringLiteral("Exclui"), "sButton2", w, buttons);
    auto *visualiza = orgwin::button(QStringLiteral("Visualiza"), "sButton3", w, buttons);
    auto *fecha = orgwin::button(QStringLiteral("Fecha"), "sButton4", w, buttons);
    main->addLayout(buttons);
    QObject::connect(novo, &QPushButton::clicked, w, &Window::novo);
    QObject::connect(exclui, &QPushButton::clicked, w, &Window::exclui);
    QObject::connect(visualiza, &QPushButton::clicked, w, &Window::visualiza);
    QObject::connect(fecha, &QPushButton::clicked, w, &QDialog::accept);
    // The state comes in as pointers so that the lambda reads the row at the time of the click,
    // not the one current when the buttons were made; both variables must live as long as the
    // window. With row 4 shown, Anterior asks for 3 and Próximo for 5. A request for -1 or for the
    // row count is turned away later by takeRow.
    QObject::connect(anterior, &QPushButton::clicked, w, [w, current] { w->select(*current - 1); });
    QObject::connect(proximo, &QPushButton::clicked, w, [w, current] { w->select(*current + 1); });
    // The grid must already have its model here, because setting another one gives the view a new
    // selection model and this connection would stay on the old one.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, w,
                     [w, current, loading](const QModelIndex &i) {
                         // Two kinds of signal are ignored: those caused by the code itself moving
                         // the grid, marked by the loading flag, and those naming the row already
                         // in the form. Without this test a reload would start a save and a second
                         // move in the middle of its own work.
                         if (!*loading && i.isValid() && i.row() != *current)
                             w->select(i.row());
                     });
}

// The rows read again, the one at `at` (or none, -1) current in the grid.
void showRows(RowsModel *model, QTableView *grid, QVector<QVector<QVariant>> cells, int at, bool &loading)
{
    // Replacing the rows and selecting one can both change the grid's current row, so the flag
    // covers the two steps and drops only when the grid has settled.
    loading = true;
    model->setRows(std::move(cells));
    if (at >= 0)
        grid->selectRow(at);
    loading = false;
}

// Another row of the grid becomes the form's; false when there is no such row.
bool takeRow(QTableView *grid, int row, int count, int &current, bool &isNew, bool &loading)
{
    // A row outside 0 to count - 1 changes nothing, neither the form's state nor the grid. With 5
    // rows, 5 and -1 are both refused, which is what stops the Anterior and Próximo buttons at the
    // ends.
    if (row < 0 || row >= count)
        return false;
    // Choosing a stored row ends the entry of a new record, so the caller must have saved or given
    // up that entry before coming here.
    isNew = false;
    current = row;
    loading = true;
    grid->selectRow(row);
    loading = false;
    return true;
}

// The question before a holder's key changes; refused, the old key is back in its field.
bool asksKeyChange(QLineEdit *field, const QString &question, const QString &antigo)
{
    if (ask(question))
        return true;
    field->setText(antigo);
    return false;
}

// After a holder's key change the list stands on the new key when it changed or was
// taken already, else on the old one.
void afterKeyChange(const KeyChangeOutcome &k, const std::function<void(bool onNew)> &show, const QString &duplicate,
                    const QString &missing = QString())
{
    switch (k.kind) {
    case KeyChangeOutcome::Changed:
        show(true);
        // Done only for this outcome, since the new key can appear in more than one of the loan
        // tables.
        orgwin::refreshDatasets(kLoanTables);
        break;
    case KeyChangeOutcome::Duplicate:
        warn(duplicate);
        // The new key belongs to a record that already exists, so the list goes to that record and
        // the user sees what the key clashed with.
        show(true);
        break;
    case KeyChangeOutcome::EntityMissing:
        // The text is optional: a number change passes none and just goes back to the old key,
        // while an entity change supplies the message.
        if (!missing.isEmpty())
            warn(missing);
        show(false);
        break;
    case KeyChangeOutcome::Failed:
        error(k.error);
        show(false);
        break;
    default:
        show(false);
        break;
    }
}

} // namespace

// ---- entities ---------------------------------------------------------------

EntityWindow::EntityWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_registry(db)
    , m_model(new RowsModel({QStringLiteral("Código"), QStringLiteral("Nome")}, this))
{
    setObjectName(QStringLiteral("TForm102"));
    setWindowTitle(QStringLiteral("Cadastro de entidades para concessão de empréstimos"));
    setModal(true);
    auto *main = new QVBoxLayout(this);
    main->addWidget(orgwin::heading(QStringLiteral("Entidades habilitadas a receber empréstimos"), this));
    auto *form = new QFormLayout;
    m_codigo = columnEdit(this, db, QStringLiteral("ecorrelatas"), QStringLiteral("Codigo"));
    m_nome = columnEdit(this, db, QStringLiteral("ecorrelatas"), QStringLiteral("Nome"));
    form->addRow(QStringLiteral("Código"), m_codigo);
    form->addRow(QStringLiteral("Entidade"), m_nome);
    main->addLayout(form);
    m_grid = readOnlyGrid(m_model, QStringLiteral("SMDBGrid1"), 1, this);
    main->addWidget(m_grid, 1);
    // The helper gets the addresses of the two members, not their values, and needs the grid with
    // its model, so it comes after readOnlyGrid.
    recordButtons(this, main, m_grid, &m_current, &m_loading);
    resize(560, 460);

    helpers::onFieldEnter(m_codigo, [this] { codeEntered(); });
    helpers::onFieldExit(m_codigo, [this] { codeLeft(); });
    helpers::onFieldExit(m_nome, [this] { saveName(); });
    // Comes last because it writes into the fields and the grid made above.
    reload();
}

// Gives the stored code of the current row, never the text in the field. An empty result means
// that no saved entity is current, either because a new one is being entered or because the list
// is empty, and callers test for that.
QString EntityWindow::currentCode() const
{
    return (!m_isNew && m_current >= 0 && m_current < m_rows.size()) ? m_rows[m_current].codigo : QString();
}

void EntityWindow::reload(const QString &selectCode)
{
    QString err;
    m_rows = m_registry.entities(&err);
    if (!err.isEmpty())
        error(err);
    QVector<QVector<QVariant>> cells;
    // The first row is the fallback when no code is asked for or the code is gone, for instance
    // after a deletion. With five rows and no match the result is 0; with no rows it is -1.
    int at = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        cells.push_back({m_rows[i].codigo, m_rows[i].nome});
        if (!selectCode.isEmpty() && m_rows[i].codigo == selectCode)
            at = i;
    }
    m_current = at;
    // An empty table puts the form straight into entry of a new entity, so the first code typed is
    // added instead of being taken for a change of key.
    m_isNew = m_rows.isEmpty();
    showRows(m_model, m_grid, std::move(cells), at, m_loading);
    showCurrent();
}

// For a new entity both fields are emptied, even though m_current may still point at the row shown
// before.
void EntityWindow::showCurrent()
{
    const bool row = !m_isNew && m_current >= 0;
    m_codigo->setText(row ? m_rows[m_current].codigo : QString());
    m_nome->setText(row ? m_rows[m_current].nome : QString());
}

void EntityWindow::select(int row)
{
    // The name is saved before the move, since showing another row overwrites the field. When the
    // save is refused the grid may already stand on the clicked row, so it is put back on the row
    // still in the form, with the flag raised to keep that from counting as another move.
    if (!saveName()) {
        m_loading = true;
        if (!m_isNew && m_current >= 0)
            m_grid->setCurrentIndex(m_model->index(m_current, 0));
        m_loading = false;
        return;
    }
    if (takeRow(m_grid, row, int(m_rows.size()), m_current, m_isNew, m_loading))
        showCurrent();
}

void EntityWindow::novo()
{
    // Must come before m_isNew is set: saveName has nothing to do for a new entity, and
    // showCurrent clears the name field, so a pending change would be lost.
    if (!saveName())
        return;
    m_isNew = true;
    showCurrent();
    m_codigo->setFocus();
}

void EntityWindow::codeEntered() { m_oldCode = currentCode(); }

// Decides what a typed code means once the cursor leaves the field. An empty one cancels, one
// typed during a new entry adds an entity, and one that differs from the stored code asks to
// change the key. An unchanged code does nothing.
void EntityWindow::codeLeft()
{
    const QString typed = m_codigo->text().trimmed();
    if (typed.isEmpty()) {
        // An empty code drops what was pending.
        m_isNew = m_rows.isEmpty();
        showCurrent();
        return;
    }
    // The padded form is what gets stored and compared, so a code typed short and equal to the
    // current one after padding is not taken for a change.
    const QString novo = LoanRegistry::padEntity(typed);
    m_codigo->setText(novo);
    if (m_isNew) {
        // A new entity carries nothing: no holder or loan has its code yet.
        const SaveOutcome o = m_registry.addEntity(novo, m_nome->text().trimmed());
        if (o.kind == SaveOutcome::Failed) {
            error(o.error);
            // m_isNew stays set and the fields keep their text, so the user can try again by
            // leaving the code field once more.
            return;
        }
        if (o.kind == SaveOutcome::Duplicate)
            warn(QStringLiteral("Não foi possível alterar, pois há duplicidade"));
        // Reached for a duplicate as well: the list then stands on the entity that already has the
        // code, and the name typed for the new one is dropped.
        reload(novo);
        orgwin::refreshDatasets(kLoanTables);
        return;
    }
    const QString antigo = currentCode();
    if (antigo.isEmpty() || antigo == novo)
        return;
    if (!ask(QStringLiteral("Deseja realmente trocar o código da entidade de %1 para %2?").arg(antigo, novo))) {
        m_codigo->setText(antigo);
        return;
    }
    // A pending name is written under the old code while that row still exists. The save reloads
    // the form and puts the old code back in the field, which is why both codes are held in local
    // variables.
    if (!saveName()) {
        m_codigo->setText(antigo);
        return;
    }
    const KeyChangeOutcome k = m_registry.changeEntityCode(antigo, novo);
    switch (k.kind) {
    case KeyChangeOutcome::Changed:
        reload(novo);
        orgwin::refreshDatasets(kLoanTables);
        break;
    case KeyChangeOutcome::Duplicate:
        warn(QStringLiteral("Não foi possível alterar, pois há duplicidade"));
        reload(novo);
        break;
    case KeyChangeOutcome::Failed:
        error(k.error);
        m_codigo->setText(antigo);
        break;
    default:
        // For the remaining outcomes the list is read again and stays on the old code.
        reload(antigo);
        break;
    }
}

// True means that the caller may go on, which covers a saved name, an unchanged one and the lack
// of a stored row. False means that the user has been told why and the form must stay where it is.
bool EntityWindow::saveName()
{
    if (m_isNew || m_current < 0 || m_current >= m_rows.size())
        return true;
    EntityRecord &r = m_rows[m_current];
    const QString nome = m_nome->text().trimmed();
    if (nome == r.nome)
        return true;
    // The text is checked against the column before the write, so an unacceptable name brings a
    // message about the field and the cursor back to it, not a database error.
    const QString refusal = dm::textRefusal(m_db, QStringLiteral("ecorrelatas"), QStringLiteral("Nome"), nome,
                                            QStringLiteral("Entidade"));
    if (!refusal.isEmpty()) {
        warn(refusal);
        m_nome->setFocus();
        return false;
    }
    const SaveOutcome o = m_registry.saveEntityName(r.codigo, nome);
    if (o.kind != SaveOutcome::Saved) {
        error(o.error);
        return false;
    }
    r.nome = nome;
    m_model->setData(m_model->index(m_current, 1), nome, Qt::EditRole);
    reload(r.codigo);
    orgwin::refreshDatasets({QStringLiteral("ecorrelatas")});
    return true;
}

void EntityWindow::exclui()
{
    if (!saveName())
        return;
    const QString codigo = currentCode();
    if (codigo.isEmpty())
        return;
    const QString blocked = QStringLiteral("Esta entidade possui '%1' titulares cadastrados e não poderá ser excluída");
    const qint64 n = m_registry.holderCount(codigo);
    // A count below zero also stops the deletion, though without the message, because it says
    // nothing about how many holders there are. Three holders give the text with '3' in it.
    if (n != 0) {
        if (n > 0)
            warn(blocked.arg(n));
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente apagar a entidade %1 ?").arg(m_rows[m_current].nome)))
        return;
    const DeleteOutcome o = m_registry.deleteEntity(codigo);
    // The deletion can itself report holders, even after the count above was zero, and then gives
    // its own number for the same message.
    if (o.kind == DeleteOutcome::Blocked)
        warn(blocked.arg(o.count));
    else if (o.kind == DeleteOutcome::Failed)
        error(o.error);
    reload();
    orgwin::refreshDatasets({QStringLiteral("ecorrelatas")});
}

void EntityWindow::visualiza()
{
    if (!saveName())
        return;
    // The session value carries the code both ways: the picker is opened with the current entity
    // in it, and whatever it holds afterwards is the row to show. If it is empty the list falls
    // back to its first row.
    session().EntidadeAtual = currentCode();
    chooseEntity(m_db, this);
    reload(session().EntidadeAtual);
    m_codigo->setFocus();
}

// QDialog sends accept, reject and the window's close button through done, so this one test covers
// all of them. A refused name leaves the dialog open with the typed text in place.
void EntityWindow::done(int r)
{
    if (!saveName())
        return;
    QDialog::done(r);
}

// ---- holders ----------------------------------------------------------------

HolderWindow::HolderWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_registry(db)
    , m_model(new RowsModel({QStringLiteral("Código"), QStringLiteral("Nome da entidade"), QStringLiteral("Matrícula"),
                             QStringLiteral("Nome"), QStringLiteral("CPF"), QStringLiteral("Início Trab"),
                             QStringLiteral("Fim Trab")},
                            this))
{
    setObjectName(QStringLiteral("TForm103"));
    setWindowTitle(QStringLiteral("Titulares de empréstimos"));
    setModal(true);
    const QString t = QStringLiteral("funciconexo");
    auto *main = new QVBoxLayout(this);
    main->addWidget(orgwin::heading(QStringLiteral("Titulares de entidades para concessão de empréstimo"), this));
    m_matricula = columnEdit(this, db, t, QStringLiteral("Matricula"));
    m_nome = columnEdit(this, db, t, QStringLiteral("Nome"));
    m_empresa = columnEdit(this, db, t, QStringLiteral("Empresa"));
    m_rg = columnEdit(this, db, t, QStringLiteral("RG"));
    m_expRg = columnEdit(this, db, t, QStringLiteral("ExpRG"));
    m_cpf = columnEdit(this, db, t, QStringLiteral("CPF"));
    // The program's date field: typed as digits into "dd/mm/yyyy".
    m_admissao = new reporting::CampoData(reporting::CampoData::Mascara, this);
    m_admissao->setObjectName(QStringLiteral("dtAdmissao"));
    m_demissao = new reporting::CampoData(reporting::CampoData::Mascara, this);
    m_demissao->setObjectName(QStringLiteral("dtDemissao"));
    m_admissao->confereAoSair();
    m_demissao->confereAoSair();
    // textEdited is sent for typing but not for setText, so the handler does not call itself.
    // setText moves the cursor to the end, hence the saved position: "SsP" with the cursor at 2
    // becomes "SSP" with the cursor still at 2.
    connect(m_expRg, &QLineEdit::textEdited, m_expRg, [this](const QString &s) {
        if (s != s.toUpper()) {
            const int pos = m_expRg->cursorPosition();
            m_expRg->setText(s.toUpper());
            m_expRg->setCursorPosition(pos);
        }
    });
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        // Free text is accepted in these boxes, but pressing Enter does not add it to the list.
        // The lists come only from the registry.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumContentsLength(24);
        return c;
    };
    m_cargo = combo("cbCargo");
    m_setor = combo("cbSetor");
    m_supervisor = combo("cbSupervisor");
    m_contrato = combo("cbContrato");
    // The contract box is left out because its text is a description, which typed() turns into a
    // code; the text itself is not what gets stored.
    for (auto [c, column] : {std::pair{m_cargo, "Cargo"}, {m_setor, "Setor"}, {m_supervisor, "Supervisor"}})
        fieldrules::limitToColumn(c->lineEdit(), db, t, QLatin1String(column));
    m_nomeEntidade = new QLabel(this);
    m_nomeEntidade->setObjectName(QStringLiteral("lbNomeEntidade"));
    // Reserves the width of 20 capital M's, so with an 11 pixel M the label takes at least 220
    // pixels. The code field beside it then does not change size as names come and go.
    m_nomeEntidade->setMinimumWidth(m_nomeEntidade->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);

    auto *picker = new QPushButton(QStringLiteral("Visualiza"), this);
    picker->setObjectName(QStringLiteral("btEntidades"));
    picker->setToolTip(QStringLiteral("Escolher a entidade"));
    sideButton(picker);
    connect(picker, &QPushButton::clicked, this, &HolderWindow::pickEntity);
    auto refill = [this] { fillLists(); };
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Matrícula"), m_matricula);
    form->addRow(QStringLiteral("Nome"), m_nome);
    // When the entity window closes, entityLeft looks at the typed code again, so an entity just
    // registered there is accepted at once. The other openers refill the lists instead.
    form->addRow(QStringLiteral("Entidade"),
                 withButtons(this, m_empresa,
                             {m_nomeEntidade,
                              opener(this, QStringLiteral("TForm102"), QStringLiteral("Cadastro de entidades"),
                                     [this] { entityLeft(); }),
                              picker}));
    form->addRow(QStringLiteral("Cargo"),
                 withButtons(this, m_cargo, {opener(this, QStringLiteral("TFrmCargos"), QStringLiteral("Cargos"), refill)}));
    form->addRow(QStringLiteral("Setor"),
                 withButtons(this, m_setor, {opener(this, QStringLiteral("TFrmSetor"), QStringLiteral("Setores"), refill)}));
    form->addRow(QStringLiteral("Supervisor"),
                 withButtons(this, m_supervisor,
                             {opener(this, QStringLiteral("TForm7"), QStringLiteral("Supervisores"), refill)}));
    form->addRow(QStringLiteral("Contrato"),
                 withButtons(this, m_contrato,
                             {opener(this, QStringLiteral("TForm62"), QStringLiteral("Contratos"), refill)}));
    form->addRow(QStringLiteral("RG"), m_rg);
    form->addRow(QStringLiteral("Expidor RG"), m_expRg);
    form->addRow(QStringLiteral("CPF/CNPJ nº"), m_cpf);
    form->addRow(QStringLiteral("Dt Início trabalhos"), m_admissao);
    form->addRow(QStringLiteral("Dt Final trabalhos"), m_demissao);
    // Enter and Tab go down the form as it reads.
    QWidget *previous = m_matricula;
    for (QWidget *next : std::initializer_list<QWidget *>{m_nome, m_empresa, m_cargo, m_setor, m_supervisor, m_contrato,
                                                          m_rg, m_expRg, m_cpf, m_admissao, m_demissao}) {
        setTabOrder(previous, next);
        previous = next;
    }

    m_foto = new QLabel(this);
    m_foto->setObjectName(QStringLiteral("Image1"));
    // 120 by 160 is the 3 to 4 ratio the tooltip asks for. The picture is stretched to fill the
    // label, so one of another ratio looks distorted.
    m_foto->setFixedSize(120, 160);
    m_foto->setFrameShape(QFrame::StyledPanel);
    m_foto->setScaledContents(true);
    auto *capture = new QPushButton(QStringLiteral("Foto"), this);
    capture->setObjectName(QStringLiteral("btFoto"));
    capture->setToolTip(QStringLiteral("Utilize imagens na proporção de 3x4 em baixa resolução com tamanho até 30 kb."));
    capture->setAutoDefault(false);
    capture->setEnabled(windowRegistry().contains(QStringLiteral("TForm117")));
    auto *dropFoto = new QPushButton(QStringLiteral("Excluir foto"), this);
    dropFoto->setObjectName(QStringLiteral("btExcluiFoto"));
    dropFoto->setAutoDefault(false);
    connect(capture, &QPushButton::clicked, this, &HolderWindow::capturePhoto);
    connect(dropFoto, &QPushButton::clicked, this, &HolderWindow::deletePhoto);
    auto *photoCol = new QVBoxLayout;
    photoCol->addWidget(m_foto);
    photoCol->addWidget(capture);
    photoCol->addWidget(dropFoto);
    photoCol->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(photoCol);
    main->addLayout(top);

    m_grid = readOnlyGrid(m_model, QStringLiteral("SMDBGrid1"), 3, this);
    main->addWidget(m_grid, 1);
    recordButtons(this, main, m_grid, &m_current, &m_loading);
    resize(900, 720);
    // Wider where the screen has room, so the lists read whole.
    if (const QScreen *sc = screen())
        resize(qBound(width(), sc->availableGeometry().width() - 80, 1280), height());

    helpers::onFieldEnter(m_matricula, [this] { m_oldNumber = currentNumber(); });
    helpers::onFieldExit(m_matricula, [this] { numberLeft(); });
    helpers::onFieldEnter(m_empresa, [this] { m_oldEntity = currentEntity(); });
    helpers::onFieldExit(m_empresa, [this] { entityLeft(); });
    // textChanged is also sent for setText, so the entity name follows when a row is shown, not
    // just while typing. The code is padded before it is compared, which lets a short code find
    // its entity. No match, or a blank field, empties the label.
    connect(m_empresa, &QLineEdit::textChanged, this, [this](const QString &c) {
        const QString code = LoanRegistry::padEntity(c);
        QString nome;
        for (const EntityRecord &e : m_registry.entities())
            if (e.codigo == code)
                nome = e.nome;
        m_nomeEntidade->setText(c.trimmed().isEmpty() ? QString() : nome);
    });
    // The lists must be filled before the first row is shown, because showCurrent looks the
    // contract's description up in m_contratos.
    fillLists();
    reload();
}

// Returns null when no line edit has that name. The date fields are named with "dt" and the combo
// boxes with "cb", so they are not found this way.
QLineEdit *HolderWindow::edit(const QString &column) const
{
    return findChild<QLineEdit *>(QStringLiteral("ed") + column);
}

QLineEdit *HolderWindow::startDate() const { return m_admissao; }
QLineEdit *HolderWindow::endDate() const { return m_demissao; }

// Like currentEntity, this reads the stored row and not the field, and is empty for a new holder.
// The two together are the key of a holder, since one number can occur under more than one entity.
QString HolderWindow::currentNumber() const
{
    return (!m_isNew && m_current >= 0 && m_current < m_rows.size()) ? m_rows[m_current].matricula : QString();
}

QString HolderWindow::currentEntity() const
{
    return (!m_isNew && m_current >= 0 && m_current < m_rows.size()) ? m_rows[m_current].empresa : QString();
}

void HolderWindow::fillLists()
{
    const auto refill = [](QComboBox *c, const QStringList &items) {
        // Clearing the box wipes its text and adding items selects the first one, so the user's
        // text is kept aside and put back. The boxes are editable, so this works even for text
        // that is not in the new list.
        const QString text = c->currentText();
        c->clear();
        c->addItems(items);
        c->setCurrentText(text);
    };
    refill(m_cargo, m_registry.pickList(LoanRegistry::PickList::Cargos));
    refill(m_setor, m_registry.pickList(LoanRegistry::PickList::Setores));
    refill(m_supervisor, m_registry.pickList(LoanRegistry::PickList::Supervisores));
    const QString text = m_contrato->currentText();
    // The pairs are replaced together with the box's items, because showCurrent and typed() search
    // them to go between code and description.
    m_contratos = m_registry.contratos();
    m_contrato->clear();
    for (const auto &[codigo, descricao] : std::as_const(m_contratos))
        m_contrato->addItem(descricao, codigo);
    m_contrato->setCurrentText(text);
}

// With both keys the list stands on that exact holder; with the number alone it takes the first
// one having it; with neither, or no match, the first row. For rows (A,1), (B,1), (B,2), the
// number 1 alone gives row 0, and 1 with B gives row 1.
void HolderWindow::reload(const QString &matricula, const QString &empresa)
{
    QString err;
    m_rows = m_registry.holders(&err);
    if (!err.isEmpty())
        error(err);
    QVector<QVector<QVariant>> cells;
    int at = m_rows.isEmpty() ? -1 : 0;
    bool found = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        const HolderRecord &h = m_rows[i];
        cells.push_back({h.empresa, h.nomeEntidade, h.matricula, h.nome, h.cpf, h.admissao, h.demissao});
        // The first holder of the number in key order, or the exact pair.
        if (!found && !matricula.isEmpty() && h.matricula == matricula && (empresa.isEmpty() || h.empresa == empresa)) {
            at = i;
            found = true;
        }
    }
    m_current = at;
    m_isNew = m_rows.isEmpty();
    showRows(m_model, m_grid, std::move(cells), at, m_loading);
    showCurrent();
}

void HolderWindow::showCurrent()
{
    const bool row = !m_isNew && m_current >= 0;
    const HolderRecord h = row ? m_rows[m_current] : HolderRecord{};
    // numberLeft, entityLeft and select return at once while this is set, so filling the fields
    // cannot be mistaken for the user changing a key or moving to another row.
    m_loading = true;
    m_matricula->setText(h.matricula);
    m_nome->setText(h.nome);
    m_empresa->setText(h.empresa);
    m_cargo->setCurrentText(h.cargo);
    m_setor->setCurrentText(h.setor);
    m_supervisor->setCurrentText(h.supervisor);
    QString descricao;
    // The record keeps the contract's code while the box shows its description. typed() makes the
    // reverse translation.
    for (const auto &[codigo, d] : std::as_const(m_contratos))
        if (codigo == h.contrato) {
            descricao = d;
            break;
        }
    m_contrato->setCurrentText(descricao);
    m_rg->setText(h.rg);
    m_expRg->setText(h.expRg);
    m_cpf->setText(h.cpf);
    m_admissao->setData(h.admissao);
    m_demissao->setData(h.demissao);
    QPixmap pix;
    // The picture is read only for a stored row marked as having one. Otherwise the pixmap stays
    // null, which clears the one left from the holder shown before.
    if (row && h.hasFoto)
        pix.loadFromData(m_registry.foto(h.matricula, h.empresa));
    m_foto->setPixmap(pix);
    m_loading = false;
}

// Collects the form as it stands, without checking it. The keys are trimmed but not padded: post
// pads them for a new holder and replaces them with the stored ones for an existing one.
HolderRecord HolderWindow::typed() const
{
    HolderRecord h;
    h.matricula = m_matricula->text().trimmed();
    h.empresa = m_empresa->text().trimmed();
    h.nome = m_nome->text().trimmed();
    h.cargo = m_cargo->currentText().trimmed();
    h.setor = m_setor->currentText().trimmed();
    h.supervisor = m_supervisor->currentText().trimmed();
    // The list shows the description and keeps the code.
    for (const auto &[codigo, d] : std::as_const(m_contratos))
        if (d == m_contrato->currentText()) {
            h.contrato = codigo;
            break;
        }
    h.rg = m_rg->text().trimmed();
    h.expRg = m_expRg->text().trimmed();
    h.cpf = m_cpf->text().trimmed();
    h.admissao = m_admissao->leitura().date;
    h.demissao = m_demissao->leitura().date;
    return h;
}

// The gate before leaving the record. True covers a saved holder, an unchanged one and a new one
// whose two keys are not both given; false means that the step which called it must be dropped.
bool HolderWindow::post()
{
    // Dates are checked first because typed() takes only the date from the reading and drops
    // whether it was valid.
    for (reporting::CampoData *d : {m_admissao, m_demissao}) {
        const fieldrules::DateRead r = d->leitura();
        if (!r.ok) {
            warn(r.message);
            d->setFocus();
            return false;
        }
    }
    HolderRecord h = typed();
    const QString refusal = dm::textRefusal(m_db, QStringLiteral("funciconexo"),
                                            {{QStringLiteral("Nome"), h.nome, QStringLiteral("Nome")},
                                             {QStringLiteral("Cargo"), h.cargo, QStringLiteral("Cargo")},
                                             {QStringLiteral("Setor"), h.setor, QStringLiteral("Setor")},
                                             {QStringLiteral("Supervisor"), h.supervisor, QStringLiteral("Supervisor")}});
    if (!refusal.isEmpty()) {
        warn(refusal);
        return false;
    }
    if (m_isNew) {
        if (h.matricula.isEmpty() || h.empresa.isEmpty())
            return true; // nothing to save yet
        // The same padded forms must be used for the insert and for the reload that follows, or
        // the new holder would not be found in the list.
        h.matricula = LoanRegistry::padHolder(h.matricula);
        h.empresa = LoanRegistry::padEntity(h.empresa);
        const SaveOutcome o = m_registry.addHolder(h);
        if (o.kind == SaveOutcome::EntityMissing) {
            warn(QStringLiteral("Entidade não cadastrada. Faça primeiro o cadastro"));
            return false;
        }
        // The form leaves the new entry and goes to the holder that already has this pair of keys.
        // The result is still false, so the caller stops there, and applyEntity tells this case
        // from the others by m_isNew being off.
        if (o.kind == SaveOutcome::Duplicate) {
            warn(QStringLiteral("Não foi possível cadastrar, pois há duplicidade"));
            m_isNew = false;
            reload(h.matricula, h.empresa);
            return false;
        }
        if (o.kind == SaveOutcome::Failed) {
            error(o.error);
            return false;
        }
        m_isNew = false;
        reload(h.matricula, h.empresa);
        orgwin::refreshDatasets({QStringLiteral("funciconexo")});
        return true;
    }
    if (m_current < 0)
        return true;
    const HolderRecord &s = m_rows[m_current];
    h.matricula = s.matricula; // the keys change only through their fields' exits
    h.empresa = s.empresa;
    // The form has no field for this value, so it is copied from the stored row; otherwise the
    // save would be handed an empty one.
    h.encarregado = s.encarregado;
    // post runs on each move, deletion and closing, so an untouched holder must return here
    // without a write, a reload and a dataset refresh.
    if (h.nome == s.nome && h.cargo == s.cargo && h.setor == s.setor && h.supervisor == s.supervisor
        && h.contrato == s.contrato && h.rg == s.rg && h.expRg == s.expRg && h.cpf == s.cpf && h.admissao == s.admissao
        && h.demissao == s.demissao)
        return true;
    const SaveOutcome o = m_registry.saveHolder(h);
    if (o.kind != SaveOutcome::Saved) {
        error(o.error);
        return false;
    }
    // h is a local copy, so its keys remain valid while reload replaces m_rows, which s refers to.
    reload(h.matricula, h.empresa);
    orgwin::refreshDatasets({QStringLiteral("funciconexo")});
    return true;
}

// A refused save keeps the form on the holder being edited, with what was typed.
void HolderWindow::keepGridOnCurrent()
{
    m_loading = true;
    if (!m_isNew && m_current >= 0)
        m_grid->setCurrentIndex(m_model->index(m_current, 0));
    else
        m_grid->clearSelection();
    m_loading = false;
}

void HolderWindow::select(int row)
{
    if (m_loading)
        return;
    // post comes before takeRow, which would overwrite the state that post needs to know which
    // holder is being saved. The row count is read afterwards, since a save reads the list again.
    if (!post()) {
        keepGridOnCurrent();
        return;
    }
    if (takeRow(m_grid, row, int(m_rows.size()), m_current, m_isNew, m_loading))
        showCurrent();
}

void HolderWindow::novo()
{
    // A new entry with only one key given counts as nothing to save, so pressing Novo again simply
    // clears it.
    if (!post())
        return;
    m_isNew = true;
    showCurrent();
    m_matricula->setFocus();
}

// Handles the number once the cursor leaves it. For a new holder it only pads the number and notes
// the entity in the session; for a stored one, a different number starts the change of key.
void HolderWindow::numberLeft()
{
    if (m_loading)
        return;
    const QString typedNumber = m_matricula->text().trimmed();
    if (typedNumber.isEmpty()) {
        // An emptied number drops a new entry, or puts back the stored values of the current
        // holder.
        m_isNew = m_rows.isEmpty();
        showCurrent();
        return;
    }
    const QString novo = LoanRegistry::padHolder(typedNumber);
    m_matricula->setText(novo);
    session().EntidadeAtual = m_isNew ? m_empresa->text().trimmed() : currentEntity();
    const QString antigo = currentNumber();
    if (m_isNew || antigo.isEmpty() || antigo == novo)
        return; // a new holder is saved once its entity is given
    if (!asksKeyChange(m_matricula,
                       QStringLiteral("Deseja realmente trocar a matrícula do titular de %1 para %2?").arg(antigo, novo),
                       antigo))
        return;
    const QString empresa = currentEntity();
    // The other edits are saved first, still under the old number. With the old number back in the
    // field, a refused save leaves the form agreeing with the stored row, and the new one waits in
    // a local variable.
    m_matricula->setText(antigo);
    if (!post())
        return;
    afterKeyChange(
        m_registry.changeHolderNumber(antigo, novo, empresa),
        [&](bool onNew) { reload(onNew ? novo : antigo, empresa); }, QStringLiteral("Não foi possível alterar a matrícula!"));
}

// Unlike an empty number, an empty entity is simply left alone, so a new holder can be given it
// later.
void HolderWindow::entityLeft()
{
    if (m_loading)
        return;
    const QString t = m_empresa->text().trimmed();
    if (t.isEmpty())
        return;
    const QString novo = LoanRegistry::padEntity(t);
    m_empresa->setText(novo);
    session().EntidadeAtual = novo;
    applyEntity(currentEntity(), novo);
}

// Shared by the field and the picker, each of which passes the entity from before the change. A
// new holder is saved here as soon as it has a number too; a stored one is moved to the other
// entity after a question.
void HolderWindow::applyEntity(const QString &antigo, const QString &novo)
{
    const QString missing = QStringLiteral("Entidade não cadastrada. Faça primeiro o cadastro");
    if (m_isNew) {
        if (!m_registry.entityExists(novo)) {
            warn(missing);
            m_isNew = m_rows.isEmpty();
            showCurrent();
            return;
        }
        // Only a save that failed while the holder is still new drops the entry. After a
        // duplicate, post has already shown the existing holder and cleared m_isNew, so the form
        // must not be reset again.
        if (!m_matricula->text().trimmed().isEmpty() && !post() && m_isNew) {
            m_isNew = m_rows.isEmpty();
            showCurrent();
        }
        return;
    }
    if (antigo.isEmpty() || antigo == novo)
        return;
    if (!m_registry.entityExists(novo)) {
        warn(missing);
        m_empresa->setText(antigo);
        return;
    }
    if (!asksKeyChange(m_empresa,
                       QStringLiteral("Deseja realmente trocar a empresa do titular de %1 para %2?").arg(antigo, novo),
                       antigo))
        return;
    const QString matricula = currentNumber();
    // As with the number, pending edits are saved under the old key before it changes.
    m_empresa->setText(antigo);
    if (!post())
        return;
    // The message for a missing entity is passed here because the entity checked above can be gone
    // by the time the change is made.
    afterKeyChange(
        m_registry.changeHolderEntity(matricula, antigo, novo),
        [&](bool onNew) { reload(matricula, onNew ? novo : antigo); },
        QStringLiteral("Não foi possível cadastrar, pois há duplicidade"), missing);
}

void HolderWindow::pickEntity()
{
    // Taken before the picker opens, so applyEntity compares the choice with the stored entity and
    // not with text already replaced in the field. Closing the picker without a choice leaves the
    // field as it was.
    const QString antigo = currentEntity();
    session().EntidadeAtual = m_isNew ? m_empresa->text().trimmed() : antigo;
    if (!chooseEntity(m_db, this))
        return;
    m_empresa->setText(session().EntidadeAtual);
    applyEntity(antigo, session().EntidadeAtual);
}

void HolderWindow::exclui()
{
    if (!post())
        return;
    const QString matricula = currentNumber();
    // Still empty after a successful post means a new holder without both keys. There is nothing
    // stored to delete, so the entry is just discarded.
    if (matricula.isEmpty()) {
        m_isNew = m_rows.isEmpty();
        showCurrent();
        return;
    }
    const QString blocked =
        QStringLiteral("Este titular possui '%1' itens na tabela de empréstimos e não poderá ser excluído");
    const qint64 n = m_registry.loanCount(matricula);
    // As with entities, a negative count stops the deletion without a message.
    if (n != 0) {
        if (n > 0)
            warn(blocked.arg(n));
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente apagar o titular %1 ?").arg(m_rows[m_current].nome)))
        return;
    const DeleteOutcome o = m_registry.deleteHolder(matricula, currentEntity());
    if (o.kind == DeleteOutcome::Blocked)
        warn(blocked.arg(o.count));
    else if (o.kind == DeleteOutcome::Failed)
        error(o.error);
    // Runs after a blocked or failed deletion too, so the list shows what is really stored; the
    // form then goes to the first row.
    reload();
    orgwin::refreshDatasets({QStringLiteral("funciconexo")});
}

void HolderWindow::visualiza()
{
    if (!post())
        return;
    // Only the number travels through the session, so on return the list stands on the first
    // holder with that number.
    session().MatriculaAtual = currentNumber();
    chooseHolder(m_db, this);
    reload(session().MatriculaAtual);
    m_matricula->setFocus();
}

void HolderWindow::capturePhoto()
{
    // A new holder has to be stored first, since the picture needs a row to go into. One that
    // still lacks a key gives an empty number and stops here.
    if (!post() || currentNumber().isEmpty())
        return;
    // The webcam window stores into the current row of the shared holder dataset.
    if (dm::DataModule3 *module = dm::DataModule3::current())
        if (dm::Dataset *d = module->dataset(QStringLiteral("TblFunciConexo"))) {
            // The refresh comes first so that a holder saved a moment ago can be found. Both
            // columns are matched, because the number alone could put the picture on a holder of
            // another entity.
            d->refresh();
            d->locate({QStringLiteral("Matricula"), QStringLiteral("Empresa")}, {currentNumber(), currentEntity()});
        }
    session().FormChamador = 103;
    openWindow(QStringLiteral("TForm117"));
    // Reads the rows again so that a newly stored picture is shown, staying on the same holder.
    reload(currentNumber(), currentEntity());
}

void HolderWindow::deletePhoto()
{
    if (currentNumber().isEmpty())
        return;
    if (!ask(QStringLiteral("Deseja realmente excluir a imagem do %1 ?").arg(m_rows[m_current].nome)))
        return;
    // The empty value in place of image data is what removes the picture. The same call reports a
    // failure like any other save.
    const SaveOutcome o = m_registry.saveFoto(currentNumber(), currentEntity(), {});
    if (o.kind != SaveOutcome::Saved)
        error(o.error);
    reload(currentNumber(), currentEntity());
    orgwin::refreshDatasets({QStringLiteral("funciconexo")});
}

void HolderWindow::done(int r)
{
    // Closing by any route saves first, and a refusal keeps the window open with the user's
    // entries.
    if (!post())
        return;
    QDialog::done(r);
}

} // namespace tav::loans
