/*
 * Implements two dialogs over delivery limits: an editor of limits per position group, and a query
 * that lists employees against their limits. The editor works on one row at a time: showRow()
 * fills the fields, m_dirty records a pending change, and salva() posts it before the user moves
 * on, starts a new row or closes. m_loading marks changes the code makes itself, so they do not
 * count as edits. In the query dialog consulta() fills m_rows, and both the printed report and the
 * spreadsheet are built from those rows without querying again.
 */
#include "deliveries/batch/LimitsWindows.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "deliveries/rules/DeliveryRules.h"
#include "deliveries/windows/WindowParts.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/spreadsheet/Export.h"
#include "shell/reporting/ReportHeader.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::deliveries {

namespace {
using namespace parts;
// A null value gives an empty text, so a limit that is not set stays distinct from zero: null
// shows as "", 0 as "0" and 2.5 as "2.5".
QString numberText(const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble()); }
} // namespace

// --- TForm161 ---

GroupLimitsWindow::GroupLimitsWindow(QSqlDatabase db, QWidget *parent)
    : parts::EnterDialog(parent), m_db(db), m_reg(db)
{
    const QString caption = QStringLiteral("Identificação de Vida  Útil e Limites para Grupos de Cargos");
    setObjectName(QStringLiteral("TForm161"));
    setWindowTitle(caption);
    setModal(true);
    resize(900, 560);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading(caption, this));
    auto *form = new QFormLayout;
    m_grupo = new QComboBox(this);
    m_grupo->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_grupo->addItems(m_reg.grupos());
    form->addRow(QStringLiteral("Grupo"), m_grupo);
    auto *tipoBox = new QGroupBox(QStringLiteral("Tipo do item"), this);
    m_tipo = radioButtons(new QHBoxLayout(tipoBox),
                          {QStringLiteral("EPI"), QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")}, tipoBox,
                          this);
    form->addRow(tipoBox);
    auto *codRow = new QHBoxLayout;
    m_codigo = codeEdit(QStringLiteral("DBEdit1"), this, false);
    auto *picker = pickerButton(QStringLiteral("SpeedButton2"), this);
    codRow->addWidget(m_codigo);
    codRow->addWidget(picker);
    codRow->addStretch(1);
    form->addRow(QStringLiteral("Código"), codRow);
    m_vida = new QLineEdit(this);
    form->addRow(QStringLiteral("Vida Útil"), m_vida);
    m_limite = new QLineEdit(this);
    m_limite->setToolTip(QStringLiteral("Aqui deve ser informada a quantidade que deve ser entregue ao empregado no "
                                        "intervalo de tempo assinalado no campo periodicidade."));
    form->addRow(QStringLiteral("Limite"), m_limite);
    m_periodo = new QComboBox(this);
    m_periodo->addItems(GroupLimitRegistry::periodos());
    form->addRow(QStringLiteral("Periodicidade"), m_periodo);
    lay->addLayout(form);
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Grupo"), QStringLiteral("Tipo"), QStringLiteral("Código"),
                                        QStringLiteral("Descrição"), QStringLiteral("Vida Útil"), QStringLiteral("Limite"),
                                        QStringLiteral("Período")});
    m_grid = listGrid(QStringLiteral("DBGrid1"), m_model, this);
    lay->addWidget(m_grid, 1);
    auto *bts = new QHBoxLayout;
    bts->addStretch(1);
    auto *novo = button(QStringLiteral("Novo"), QStringLiteral("sButton1"), this);
    auto *exclui = button(QStringLiteral("Exclui"), QStringLiteral("sButton3"), this);
    auto *fecha = button(QStringLiteral("Fecha"), QStringLiteral("sButton4"), this);
    bts->addWidget(novo);
    bts->addWidget(exclui);
    bts->addWidget(fecha);
    lay->addLayout(bts);

    // currentTextChanged also fires when code changes a combo box, so the flag is needed to tell
    // showRow() and novo() filling the form from a change by the user.
    const auto dirty = [this] {
        if (!m_loading)
            m_dirty = true;
    };
    connect(m_grupo, &QComboBox::currentTextChanged, this, dirty);
    connect(m_tipo, &QButtonGroup::idClicked, this, dirty);
    connect(m_codigo, &QLineEdit::textEdited, this, dirty);
    connect(m_vida, &QLineEdit::textEdited, this, dirty);
    connect(m_limite, &QLineEdit::textEdited, this, dirty);
    connect(m_periodo, &QComboBox::currentTextChanged, this, dirty);
    connect(m_codigo, &QLineEdit::editingFinished, this, &GroupLimitsWindow::codigoExit);
    // The picker takes the item type as input and leaves the chosen code in the session, from
    // where it is read back. setText() emits neither textEdited nor editingFinished, so the dirty
    // mark and the code check are done by hand here.
    connect(picker, &QToolButton::clicked, this, [this] {
        session().TipoItemAtual = tipo();
        pickers::chooseItem(m_db, tipo(), m_codigo->text(), false, this);
        m_codigo->setText(session().CodigoItemAtual);
        m_dirty = true;
        codigoExit();
    });
    connect(novo, &QPushButton::clicked, this, &GroupLimitsWindow::novo);
    connect(exclui, &QPushButton::clicked, this, &GroupLimitsWindow::exclui);
    connect(fecha, &QPushButton::clicked, this, &QDialog::close);
    // This first load runs before the row handler is connected; reload() shows the row itself, so
    // it does not depend on the signal.
    reload();
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &prev) {
                // Ignores the row changes that reload() causes while it rebuilds the grid, and the
                // case where no row is current any more.
                if (m_loading || !cur.isValid() || cur.row() == prev.row())
                    return;
                // Moving to another row posts the edit first; a refused post stays on it.
                if (m_dirty && !salva()) {
                    // Putting the selection back fires this same signal; without the flag the
                    // handler would try the refused post a second time.
                    m_loading = true;
                    m_grid->selectionModel()->setCurrentIndex(prev, QItemSelectionModel::ClearAndSelect
                                                                         | QItemSelectionModel::Rows);
                    m_loading = false;
                    return;
                }
                showRow(cur.row());
            });
    grid::apply(m_grid, {.stretchColumn = 3});
}

// Maps the radio position to the stored letter: 0 is "E", 1 is "F", 2 is "I". With no button
// checked the id is -1, which also gives "E".
QString GroupLimitsWindow::tipo() const
{
    const int id = m_tipo->checkedId();
    return id == 1 ? QStringLiteral("F") : id == 2 ? QStringLiteral("I") : QStringLiteral("E");
}

// The inverse of tipo(): "F" checks button 1, "I" button 2, and any other text, including an empty
// one, button 0. Checking a button from code does not emit idClicked, so the dirty mark is set
// here unless the form is being filled.
void GroupLimitsWindow::setTipo(const QString &t)
{
    m_tipo->button(t == QLatin1String("F") ? 1 : t == QLatin1String("I") ? 2 : 0)->setChecked(true);
    if (!m_loading)
        m_dirty = true;
}

// Reads the rows again, rebuilds the grid and shows the row at the given position. Callers with a
// pending edit must clear m_dirty first, as salva() and exclui() do, because an empty list leads
// to novo(), which posts whatever is still dirty.
void GroupLimitsWindow::reload(int current)
{
    // Removing rows moves the grid's current index; the flag keeps the row handler from reacting
    // while the model and m_rows are out of step.
    m_loading = true;
    m_rows = m_reg.linhas();
    m_model->removeRows(0, m_model->rowCount());
    for (const GroupLimitRow &r : m_rows)
        m_model->appendRow({new QStandardItem(r.grupo), new QStandardItem(r.tipo), new QStandardItem(r.codigo),
                            new QStandardItem(r.nome), new QStandardItem(numberText(r.vidautil)),
                            new QStandardItem(numberText(r.limite)), new QStandardItem(r.periodo)});
    m_loading = false;
    // With nothing to show, the form opens on a blank new row. novo() marks it dirty, so the mark
    // is taken off again: the user has typed nothing yet.
    if (m_rows.isEmpty()) {
        novo();
        m_dirty = false;
        return;
    }
    // Keeps the position inside the list. After deleting the last of three rows current is 2 and
    // two rows remain, so it becomes 1; a grid without a current row gives -1, which becomes 0.
    current = qBound(0, current, int(m_rows.size()) - 1);
    m_loading = true;
    m_grid->selectionModel()->setCurrentIndex(m_model->index(current, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_loading = false;
    showRow(current);
}

// Copies a row into the fields and makes it the row being edited. It overwrites the fields without
// posting, so a pending edit must be dealt with before the call.
void GroupLimitsWindow::showRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_loading = true;
    const GroupLimitRow &r = m_rows.at(row);
    // Keeps the values as they were read. salva() passes them along with the edited ones, and
    // exclui() uses them to name the row to delete, whatever the fields hold by then.
    m_original = r;
    m_grupo->setCurrentText(r.grupo);
    setTipo(r.tipo);
    m_codigo->setText(r.codigo);
    m_vida->setText(numberText(r.vidautil));
    m_limite->setText(numberText(r.limite));
    m_periodo->setCurrentText(r.periodo);
    m_loading = false;
    m_dirty = false;
}

// Builds a row from the fields without changing them. Texts that do not parse become typed nulls
// rather than zero, so a blank life or limit stays unset.
GroupLimitRow GroupLimitsWindow::edited() const
{
    GroupLimitRow r;
    r.grupo = m_grupo->currentText();
    r.tipo = tipo();
    // A blank code must stay empty and is not padded, since closeEvent() tests for emptiness to
    // recognise an untouched new row.
    r.codigo = m_codigo->text().trimmed().isEmpty() ? QString() : padCode(m_codigo->text());
    bool ok = false;
    // Whole numbers only: "30" gives 30, while "" or "2.5" fails to parse and gives null.
    const int v = m_vida->text().trimmed().toInt(&ok);
    r.vidautil = ok ? QVariant(v) : QVariant(QMetaType(QMetaType::Int));
    // Tries the user's locale first, then the plain form with a decimal point. With a decimal
    // comma locale "2,5" is read as 2.5 at the first try; if both tries fail, ok is false and the
    // limit becomes null.
    const double l = QLocale().toDouble(m_limite->text().trimmed(), &ok);
    r.limite = ok ? QVariant(l) : QVariant(m_limite->text().trimmed().toDouble(&ok));
    if (!ok)
        r.limite = QVariant(QMetaType(QMetaType::Double));
    r.periodo = m_periodo->currentText();
    return r;
}

// Posts the pending edit and returns true when there is nothing to post, so callers can use it as
// a condition for going on. A refusal leaves the fields, m_original and m_dirty as they were, and
// the user can correct the entry.
bool GroupLimitsWindow::salva()
{
    if (!m_dirty)
        return true;
    const GroupLimitRow r = edited();
    QString msg;
    if (!m_reg.salva(m_original, r, &msg)) {
        error(msg);
        return false;
    }
    // Must come before reload(): if the list came back empty, reload() would call novo(), which
    // would post again while the mark was still set.
    m_dirty = false;
    m_original = r;
    // The saved row may stand elsewhere in the fresh list, so it is found by comparing values. The
    // last equal row wins, and row 0 is selected when none is equal.
    int at = 0;
    const QVector<GroupLimitRow> fresh = m_reg.linhas();
    for (int i = 0; i < fresh.size(); ++i)
        if (fresh.at(i) == r)
            at = i;
    reload(at);
    return true;
}

// Clears the form for a new row. A pending edit is posted first, and a refusal leaves that edit in
// the form instead of the blank row.
void GroupLimitsWindow::novo()
{
    if (m_dirty && !salva())
        return;
    m_loading = true;
    // An empty m_original is what tells salva() that the post is a new row, and it makes exclui()
    // do nothing until a stored row is shown.
    m_original.reset();
    m_grupo->setCurrentIndex(-1);
    setTipo(QStringLiteral("E"));
    m_codigo->clear();
    m_vida->clear();
    m_limite->clear();
    m_periodo->setCurrentIndex(-1);
    m_loading = false;
    // Set after the fields are cleared, so the new row goes through salva() when the user moves to
    // another row, even if no field was touched.
    m_dirty = true;
    m_grupo->setFocus();
}

// Deletes the stored row after confirmation. The question and the deletion both use m_original, so
// unsaved changes in the fields do not alter which row is meant.
void GroupLimitsWindow::exclui()
{
    if (!m_original)
        return;
    if (!ask(QStringLiteral("Deseja realmente apagar este registro %1 - %2 ?").arg(m_original->grupo, m_original->codigo)))
        return;
    QString msg;
    // Only a negative result counts as failure; zero goes on to the reload like a positive one.
    if (m_reg.exclui(*m_original, &msg) < 0) {
        error(msg);
        return;
    }
    // Drops any edit of the deleted row. Otherwise deleting the only row would lead through
    // reload() to novo(), which would try to post that edit.
    m_dirty = false;
    reload(m_grid->currentIndex().row());
}

// Runs when the field is left or Enter is pressed in it, and after the picker. A blank code passes
// without a check, so the user can leave the field empty.
void GroupLimitsWindow::codigoExit()
{
    if (m_codigo->text().trimmed().isEmpty())
        return;
    // Padding comes first, so the check sees the code in the same form that edited() will store.
    m_codigo->setText(padCode(m_codigo->text()));
    const QString notice = m_reg.verificaCodigo(tipo(), m_codigo->text());
    if (!notice.isEmpty()) {
        // The code stays in the field and the focus returns to it; this check only warns, and
        // whether a post is refused is decided in salva().
        notify(notice, 1000);
        m_codigo->setFocus();
    }
}

// A new row with both group and code blank closes without a post, although novo() marked it dirty;
// anything typed only in the other fields is dropped with it. Every other pending edit must be
// accepted by salva() before the window closes.
void GroupLimitsWindow::closeEvent(QCloseEvent *e)
{
    // A refused post keeps the window open with the edit, instead of losing it.
    if (m_dirty && !(m_original == std::nullopt && edited().codigo.isEmpty() && edited().grupo.isEmpty()) && !salva()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// The stock dialog answers Escape with reject(), which does not pass through closeEvent(). Calling
// close() instead gives a pending edit the same chance to be posted as the "Fecha" button.
void GroupLimitsWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    parts::EnterDialog::keyPressEvent(e);
}

// --- TForm47 ---

report::Report relatorioLimites(const QVector<LimitRow> &rows, const QString &desde)
{
    using namespace report;
    // The names pair by position with the values added for each row below, so both lists must
    // change together.
    const QStringList fields{QStringLiteral("Codigo"), QStringLiteral("Item"), QStringLiteral("Limite"),
                             QStringLiteral("Periodicidade"), QStringLiteral("Matricula"), QStringLiteral("Empregado"),
                             QStringLiteral("Entregas")};
    QVector<Values> values;
    for (const LimitRow &r : rows)
        values << Values{r.codigo, r.item, r.limite, r.periodicidade, r.matricula, r.empregado, r.entregas};
    Report rep;
    rep.name = QStringLiteral("Relato");
    rep.header.lines << QStringLiteral("A partir de: ") + desde;
    Section &s = rep.addSection(std::make_shared<ListRowSource>(fields, values));
    Group g;
    // Rows are grouped by item code, and the header carries what belongs to the item, leaving
    // employee and quantity to the detail lines.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Codigo")); };
    g.header = [](const Record &rec) {
        return rec.value(QStringLiteral("Codigo")).toString() + QStringLiteral("   Item: ")
            + rec.value(QStringLiteral("Item")).toString() + QStringLiteral("   Limite: ")
            + QString::number(rec.value(QStringLiteral("Limite")).toDouble()) + QStringLiteral("   Periodicidade: ")
            + rec.value(QStringLiteral("Periodicidade")).toString();
    };
    s.groups.push_back(g);
    s.field(QStringLiteral("Matr"), QStringLiteral("Matricula"), 0, 20)
        .field(QStringLiteral("Empregado"), QStringLiteral("Empregado"), 21, 120)
        .field(QStringLiteral("Entrega"), QStringLiteral("Entregas"), 142, 30, Align::Right, Format::Decimal2);
    return rep;
}

// Builds the widgets and wires each filter, meaning date, kind and check box, to consulta(), so a
// change rebuilds the list without the button being pressed.
LimitsExceededWindow::LimitsExceededWindow(QSqlDatabase db, QWidget *parent)
    : parts::EnterDialog(parent), m_db(db), m_limits(db)
{
    setObjectName(QStringLiteral("TForm47"));
    setWindowTitle(QStringLiteral("Limites de  entrega extrapolados"));
    setModal(true);
    resize(980, 560);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading(QStringLiteral("Limites de entrega extrapolados"), this));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("A partir da data ................"), this));
    m_data = new QDateEdit(this);
    m_data->setObjectName(QStringLiteral("DateEdit1"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    top->addWidget(m_data);
    m_totDias = new QLabel(this);
    top->addWidget(m_totDias);
    top->addStretch(1);
    lay->addLayout(top);
    auto *kinds = new QHBoxLayout;
    // The order of the labels fixes the ids that kind() and setKind() rely on: 0 tools, 1 EPIs, 2
    // miscellaneous items.
    m_kinds = radioButtons(kinds, {QStringLiteral("Ferramentas"), QStringLiteral("EPis"), QStringLiteral("Itens diversos")},
                           this, this);
    m_iguais = new QCheckBox(QStringLiteral("Incluir empregados com limite igual a entregues"), this);
    kinds->addWidget(m_iguais);
    kinds->addStretch(1);
    lay->addLayout(kinds);
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Matrícula"), QStringLiteral("Empregado"),
                                        QStringLiteral("Item"), QStringLiteral("Limite"), QStringLiteral("P"),
                                        QStringLiteral("Entregas")});
    m_grid = listGrid(QStringLiteral("DBGrid1"), m_model, this, true);
    lay->addWidget(m_grid, 1);
    auto *bts = new QHBoxLayout;
    m_office = new QCheckBox(QStringLiteral("Abrir com Open-Office"), this);
    bts->addWidget(m_office);
    bts->addStretch(1);
    auto *btConsulta = button(QStringLiteral("Consulta"), QStringLiteral("sButton1"), this);
    m_imprime = button(QStringLiteral("Imprime"), QStringLiteral("sButton4"), this);
    m_exporta = button(QStringLiteral("Exportar para planilha"), QStringLiteral("sButton2"), this);
    auto *fecha = button(QStringLiteral("Fecha"), QStringLiteral("sButton3"), this);
    bts->addWidget(btConsulta);
    bts->addWidget(m_imprime);
    bts->addWidget(m_exporta);
    bts->addWidget(fecha);
    lay->addLayout(bts);
    connect(btConsulta, &QPushButton::clicked, this, &LimitsExceededWindow::consulta);
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int) { consulta(); });
    connect(m_iguais, &QCheckBox::clicked, this, [this](bool) { consulta(); });
    connect(m_data, &QDateEdit::editingFinished, this, &LimitsExceededWindow::consulta);
    // A click into the date field rebuilds the list too, not only leaving it: the click
    // lands on the field's text or on its arrow.
    m_data->installEventFilter(this);
    if (auto *text = m_data->findChild<QLineEdit *>())
        text->installEventFilter(this);
    connect(m_imprime, &QPushButton::clicked, this, &LimitsExceededWindow::imprime);
    connect(m_exporta, &QPushButton::clicked, this, &LimitsExceededWindow::exporta);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    grid::apply(m_grid, {.stretchColumn = 2});
}

// Id 0 falls to tools, and so does -1, the id when no button is checked.
const ItemKind &LimitsExceededWindow::kind() const
{
    const int id = m_kinds->checkedId();
    return id == 1 ? itemkind::epis() : id == 2 ? itemkind::miscellaneous() : itemkind::tools();
}

// Checking a button from code does not emit idClicked, so the query is started here. The index
// must be 0 to 2, because button() returns null for an unknown id.
void LimitsExceededWindow::setKind(int index)
{
    m_kinds->button(index)->setChecked(true);
    consulta();
}

// Resets the form each time the window is shown, not only the first time.
void LimitsExceededWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    formShow();
}

// Empties the list and proposes the first date found; if there is none, the date field keeps its
// value. No query runs yet, so printing and exporting stay disabled until consulta() finds rows.
void LimitsExceededWindow::formShow()
{
    m_rows.clear();
    m_model->removeRows(0, m_model->rowCount());
    const QDate first = m_limits.primeiraData();
    if (first.isValid())
        m_data->setDate(first);
    m_exporta->setEnabled(false);
    m_imprime->setEnabled(false);
    m_data->setFocus();
}

// Queries with the current filters and replaces both m_rows and the grid. Printing and exporting
// are enabled only when at least one row was found.
void LimitsExceededWindow::consulta()
{
    // Override cursors are stacked, so this call needs its matching restore below; an early return
    // added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_exporta->setEnabled(false);
    m_imprime->setEnabled(false);
    m_model->removeRows(0, m_model->rowCount());
    m_totDias->setText(LimitsExceeded::totDias(m_data->date(), today()));
    m_rows = m_limits.consulta(kind(), m_data->date(), m_iguais->isChecked());
    for (const LimitRow &r : m_rows) {
        QList<QStandardItem *> items{new QStandardItem(r.codigo), new QStandardItem(r.matricula),
                                     new QStandardItem(r.empregado), new QStandardItem(r.item),
                                     new QStandardItem(QString::number(r.limite)),
                                     new QStandardItem(QString::number(r.periodicidade)),
                                     new QStandardItem(QString::number(r.entregas))};
        // Columns 4 to 6 hold the numbers: limit, periodicity and deliveries.
        for (int c : {4, 5, 6})
            items[c]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(items);
    }
    QApplication::restoreOverrideCursor();
    m_exporta->setEnabled(!m_rows.isEmpty());
    m_imprime->setEnabled(!m_rows.isEmpty());
}

// Prints the rows of the last query with the date now in the field as the heading.
void LimitsExceededWindow::imprime()
{
    reporting::ReportKey key;
    key.numero = 47;
    key.nome = QStringLiteral("Relato");
    key.tituloPadrao = QStringLiteral("CONTROLE DE LIMITES DE ENTREGA");
    reporting::previewRelatorio(m_db, session(), key, relatorioLimites(m_rows, m_data->text()), this);
}

void LimitsExceededWindow::exporta()
{
    sheet::ExportTable t;
    t.title.company = session().NomeEmpresaPrincipal;
    t.title.product = QStringLiteral("Almoxarifado");
    t.title.title = QStringLiteral("RELATÓRIO DE LIMITE DE ENTREGAS");
    t.title.filters = {QStringLiteral("Tipo de Item: ") + LimitsExceeded::nomeDoTipo(kind()), QString(),
                       QStringLiteral("Data base: ") + m_data->text()};
    // The column order differs from the grid's, with the item before the employee. It must match
    // the order in which the values are written to out below.
    t.headings = {QStringLiteral("Código"), QStringLiteral("Item"), QStringLiteral("Matrícula"), QStringLiteral("Nome"),
                  QStringLiteral("Limite"), QStringLiteral("Periodicidade"), QStringLiteral("Entrega")};
    int i = 0;
    const QVector<LimitRow> rows = m_rows;
    // The closure holds its own copy of the rows and its own counter, so the export does not
    // depend on m_rows staying unchanged. Each call delivers one row and moves on; after the last
    // it returns false.
    t.next = [rows, i](QVector<QVariant> &out) mutable {
        if (i >= rows.size())
            return false;
        const LimitRow &r = rows.at(i++);
        // Limit and deliveries leave as whole numbers after rounding, whereas the grid shows them
        // with their fraction.
        out = {r.codigo, r.item, r.matricula, r.empregado, qint64(arredondaPar(r.limite)), qint64(r.periodicidade),
               qint64(arredondaPar(r.entregas))};
        return true;
    };
    sheet::ExportOptions o;
    o.offersOfficeChoice = true;
    o.useOffice = m_office->isChecked();
    sheet::exportaPlanilha(t, o);
}

// Accepts a left button release on the date field itself or on a direct child, which covers the
// inner text editor. The event is then passed on, so the field still handles the click as usual.
bool LimitsExceededWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton
        && (watched == m_data || watched->parent() == m_data))
        consulta();
    return QDialog::eventFilter(watched, e);
}

} // namespace tav::deliveries
