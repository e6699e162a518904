/*
 * Shows, edits and reports the release requests of one employee, and the releases with their
 * delivery dates. The first dialog takes its employee from session().MatriculaAtual, lists the
 * stored requests in a grid and edits them one at a time in a panel that holds a working copy, the
 * key it was read with and a dirty flag. Moving, adding or closing goes through salva() first, and
 * a false result stops the step. The second dialog shows three query lists by tab and opens a
 * frame for the date of one open release, which is written when the frame or the window closes.
 */
#include "deliveries/releases/windows/ReleaseWindows.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "deliveries/rules/DeliveryRules.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "deliveries/windows/WindowParts.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "platform/report/Format.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/formats/FieldRules.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::deliveries {

namespace {
using namespace parts;

// Qt reports the main key and the keypad key under two codes, so both are tested.
bool isEnter(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

QString dateText(const QDate &d) { return shownDate(d); }

// "#,0.00;(#,0.00)"
QString quantidadeText(double v) { return v < 0 ? u'(' + report::formatMoney(-v) + u')' : report::formatMoney(v); }

// The index in this list is the button id in m_tipo: 0 is F (Ferramenta), 1 is E (EPI), 2 is I
// (Item diverso). The labels given to radioButtons() must keep the same order, or rows would be
// stored under the wrong kind.
const QStringList kTipos{QStringLiteral("F"), QStringLiteral("E"), QStringLiteral("I")};
} // namespace

// --- TForm148 ---

ReleaseRequestWindow::ReleaseRequestWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_requests(db)
{
    setObjectName(QStringLiteral("TForm148"));
    setWindowTitle(QStringLiteral("Solicitação de liberação de entrega de item"));
    setModal(true);
    resize(980, 620);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading(QStringLiteral("SOLICITAÇÃO DE LIBERAÇÃO DE ENTREGA DE ITEM"), this));

    auto *top = new QHBoxLayout;
    m_employee = employeeField(top, QStringLiteral("Matricula"), QStringLiteral("MaskEdit1"), this);
    auto *btSolicita = button(QStringLiteral("Solicitação"), QStringLiteral("sButton1"), this);
    auto *btExporta = button(QStringLiteral("Exporta Excel"), QStringLiteral("sButton6"), this);
    auto *btFecha = button(QStringLiteral("Fecha"), QStringLiteral("sButton8"), this);
    top->addWidget(btSolicita);
    top->addWidget(btExporta);
    top->addWidget(btFecha);
    lay->addLayout(top);

    // The column order is repeated by position in atualizaLista(), which also right-aligns item 5
    // (Qtdade), and in the stretch column below, where 4 is nomeitem. Moving a column means
    // changing all three places.
    m_model = new QStandardItemModel(0, 8, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("data"), QStringLiteral("Hora"), QStringLiteral("Codigo"),
                                        QStringLiteral("Tipo"), QStringLiteral("nomeitem"), QStringLiteral("Qtdade"),
                                        QStringLiteral("Un"), QStringLiteral("Motivo")});
    m_grid = listGrid(QStringLiteral("DBGrid1"), m_model, this);
    grid::apply(m_grid, {.stretchColumn = 4});
    lay->addWidget(m_grid, 1);

    // The request panel.
    m_painel = new QGroupBox(QStringLiteral("ITENS PARA LIBERAÇÃO"), this);
    m_painel->setObjectName(QStringLiteral("Panel2"));
    auto *form = new QFormLayout(m_painel);
    m_empregado = new QLabel(m_painel);
    m_empregado->setObjectName(QStringLiteral("DBText1"));
    form->addRow(QStringLiteral("Empregado"), m_empregado);
    auto *tipoBox = new QGroupBox(QStringLiteral("Tipo do item"), m_painel);
    tipoBox->setObjectName(QStringLiteral("DBRadioGroup1"));
    m_tipo = radioButtons(new QHBoxLayout(tipoBox),
                          {QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Item diverso")}, tipoBox,
                          this);
    form->addRow(tipoBox);
    auto *codRow = new QHBoxLayout;
    m_codigo = codeEdit(QStringLiteral("DBEdit1"), m_painel);
    auto *itemPicker = pickerButton(QStringLiteral("SpeedButton2"), m_painel);
    m_descricao = new QLabel(m_painel);
    m_descricao->setObjectName(QStringLiteral("DBText2"));
    codRow->addWidget(m_codigo);
    codRow->addWidget(itemPicker);
    codRow->addWidget(new QLabel(QStringLiteral("Descrição"), m_painel));
    codRow->addWidget(m_descricao, 1);
    form->addRow(QStringLiteral("Código"), codRow);
    auto *dh = new QHBoxLayout;
    m_data = new QDateEdit(m_painel);
    m_data->setObjectName(QStringLiteral("DBDateEdit1"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    m_hora = new QTimeEdit(m_painel);
    m_hora->setObjectName(QStringLiteral("DBEdit2"));
    m_hora->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dh->addWidget(m_data);
    dh->addWidget(new QLabel(QStringLiteral("Hora"), m_painel));
    dh->addWidget(m_hora);
    dh->addStretch(1);
    form->addRow(QStringLiteral("Data"), dh);
    m_quantidade = new QLineEdit(m_painel);
    m_quantidade->setObjectName(QStringLiteral("DBEdit3"));
    // Lets eventFilter() see the keys of this field before the field does, so that a typed comma
    // can be replaced.
    m_quantidade->installEventFilter(this);
    form->addRow(QStringLiteral("Quantidade"), m_quantidade);
    m_motivo = new QLineEdit(m_painel);
    m_motivo->setObjectName(QStringLiteral("DBEdit4"));
    m_motivo->setMaxLength(80);
    form->addRow(QStringLiteral("Motivo"), m_motivo);
    auto *bts = new QHBoxLayout;
    auto *prior = button(QStringLiteral("<"), QStringLiteral("DBNavigatorPrior"), m_painel);
    auto *next = button(QStringLiteral(">"), QStringLiteral("DBNavigatorNext"), m_painel);
    auto *btNovo = button(QStringLiteral("Novo"), QStringLiteral("sButton3"), m_painel);
    auto *btExclui = button(QStringLiteral("Exclui"), QStringLiteral("sButton4"), m_painel);
    auto *btFechaPainel = button(QStringLiteral("Fecha"), QStringLiteral("sButton2"), m_painel);
    bts->addWidget(prior);
    bts->addWidget(next);
    bts->addStretch(1);
    bts->addWidget(btNovo);
    bts->addWidget(btExclui);
    bts->addWidget(btFechaPainel);
    form->addRow(bts);
    lay->addWidget(m_painel);
    // The panel stays hidden until solicitacao() has accepted the employee; closeEvent() reads its
    // visibility to decide whether an edit may be pending.
    m_painel->hide();

    // Marks the working row as changed. Date and time signals also fire when mostraLinha() fills
    // the widgets, so m_loading keeps a mere display from counting as an edit. The text fields use
    // textEdited, which setText() does not emit.
    const auto dirty = [this] {
        if (!m_loading)
            m_dirty = true;
    };
    connect(m_tipo, &QButtonGroup::idClicked, this, dirty);
    connect(m_codigo, &QLineEdit::textEdited, this, dirty);
    connect(m_data, &QDateEdit::dateChanged, this, dirty);
    connect(m_hora, &QTimeEdit::timeChanged, this, dirty);
    connect(m_quantidade, &QLineEdit::textEdited, this, dirty);
    connect(m_motivo, &QLineEdit::textEdited, this, dirty);

    connect(m_employee.matricula, &QLineEdit::editingFinished, this, &ReleaseRequestWindow::maskEdit1Exit);
    // The chosen number comes back through session().MatriculaAtual and not as a return value, so
    // the field is reloaded from there and then checked like a typed one.
    connect(m_employee.picker, &QToolButton::clicked, this, [this] {
        m_employee.matricula->setText(session().MatriculaAtual);
        pickers::chooseEmployee(m_db, this);
        m_employee.matricula->setText(session().MatriculaAtual);
        maskEdit1Exit();
    });
    connect(btSolicita, &QPushButton::clicked, this, &ReleaseRequestWindow::solicitacao);
    connect(btExporta, &QPushButton::clicked, this, [this] { exportaExcel(); });
    connect(btFecha, &QPushButton::clicked, this, &QDialog::close);
    connect(m_codigo, &QLineEdit::editingFinished, this, &ReleaseRequestWindow::codigoExit);
    // The session carries the item code both ways, so kind and code are put there before the
    // picker opens and the code is read back after it.
    connect(itemPicker, &QToolButton::clicked, this, [this] {
        Session &s = session();
        s.TipoItemAtual = tipoLetra();
        s.CodigoItemAtual = m_codigo->text();
        pickers::chooseItem(m_db, tipoLetra(), m_codigo->text(), false, this);
        m_codigo->setText(s.CodigoItemAtual);
        // setText() emits no textEdited, so the change has to be marked by hand or salva() would
        // skip it.
        m_dirty = true;
        codigoExit();
    });
    connect(prior, &QPushButton::clicked, this, &ReleaseRequestWindow::anterior);
    connect(next, &QPushButton::clicked, this, &ReleaseRequestWindow::proximo);
    connect(btNovo, &QPushButton::clicked, this, &ReleaseRequestWindow::novo);
    connect(btExclui, &QPushButton::clicked, this, &ReleaseRequestWindow::exclui);
    connect(btFechaPainel, &QPushButton::clicked, this, &ReleaseRequestWindow::fechaPainel);
}

void ReleaseRequestWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Resetting the fields then would wipe what the user had entered.
    if (!e->spontaneous())
        formShow();
}

void ReleaseRequestWindow::formShow()
{
    // MatriculaAtual keeps its value; the grid stays empty.
    m_employee.nome->clear();
    // clear() does not emit editingFinished, so this reset runs no employee check.
    m_employee.matricula->clear();
    m_employee.matricula->setFocus();
}

// Pads the number, stores it in the session and looks the employee up. The session is set before
// the check because atualizaLista() reads the number from there, so a refused number stays in it
// too. An unknown number reloads the grid, a dismissed one leaves the grid as it was.
void ReleaseRequestWindow::maskEdit1Exit()
{
    // The refused cases below clear the field, so a further editingFinished ends here and does not
    // repeat the message.
    if (m_employee.matricula->text().trimmed().isEmpty())
        return;
    const QString mat = padCode(m_employee.matricula->text());
    session().MatriculaAtual = mat;
    m_employee.matricula->setText(mat);
    QString nome;
    switch (m_requests.empregado(mat, &nome)) {
    case RequestEmployee::Found:
        m_employee.nome->setText(nome);
        atualizaLista();
        break;
    case RequestEmployee::Dismissed:
        warn(ReleaseRequests::demitidoText());
        m_employee.nome->clear();
        m_employee.matricula->clear();
        break;
    case RequestEmployee::NotFound:
        error(ReleaseRequests::naoEncontradoText());
        m_employee.nome->clear();
        m_employee.matricula->clear();
        atualizaLista();
        break;
    }
}

// Fills both m_lista and the grid from one read; exportaExcel() later works from m_lista, so the
// two must change together.
void ReleaseRequestWindow::atualizaLista()
{
    // The grid's query, reopened for MatriculaAtual; an error leaves it empty.
    m_listaAberta = true;
    m_lista = m_requests.doEmpregado(session().MatriculaAtual);
    // Removing the rows keeps the header labels, which clear() on the model would drop.
    m_model->removeRows(0, m_model->rowCount());
    for (const ReleaseRequest &r : m_lista) {
        QList<QStandardItem *> items{new QStandardItem(dateText(r.data)),
                                     new QStandardItem(r.hora.toString(QStringLiteral("HH:mm"))),
                                     new QStandardItem(r.codigo),
                                     new QStandardItem(r.tipo),
                                     new QStandardItem(r.nomeitem),
                                     new QStandardItem(r.quantidade.isNull() ? QString() : QString::number(r.quantidade.toDouble())),
                                     new QStandardItem(r.unidade),
                                     new QStandardItem(r.motivo)};
        // Index 5 is Qtdade in the list just built.
        items[5]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(items);
    }
}

// Opens the panel on the first stored request of the session's employee. It stops before touching
// the panel when the number is blank, unknown or dismissed.
void ReleaseRequestWindow::solicitacao()
{
    const QString mat = session().MatriculaAtual;
    if (mat.trimmed().isEmpty()) {
        error(QStringLiteral("Empregado não identificado!"));
        return;
    }
    // Requests only for a registered employee still employed.
    QString nome;
    // Checked again although maskEdit1Exit() did so, because that method leaves a refused number
    // in the session and the number may also have been there before this window opened.
    switch (m_requests.empregado(mat, &nome)) {
    case RequestEmployee::NotFound:
        error(ReleaseRequests::naoEncontradoText());
        return;
    case RequestEmployee::Dismissed:
        warn(ReleaseRequests::demitidoText());
        return;
    case RequestEmployee::Found:
        break;
    }
    m_empregado->setText(mat + QStringLiteral(" - ") + nome);
    carregaPainel(0);
    m_painel->show();
}

// Rereads the employee's requests and makes row `at` the working row, clamped to the list. It
// drops the edit in the panel without asking, so callers save first or mean to discard.
void ReleaseRequestWindow::carregaPainel(int at)
{
    m_linhas = m_requests.doEmpregado(session().MatriculaAtual);
    // Handled apart because the clamp below needs an upper bound of at least 0. Without a row,
    // m_atual is -1, there is no original key and the fields are disabled, which leaves Novo as
    // the way to start a request.
    if (m_linhas.isEmpty()) {
        m_atual = -1;
        m_original.reset();
        m_linha = ReleaseRequest{};
        m_dirty = false;
        mostraLinha();
        setEditavel(false);
        return;
    }
    // Callers may pass an index just outside the list: with 3 rows, 3 becomes 2 and -1 becomes 0.
    // That is how moving past either end, or deleting the last row, lands on an existing one.
    m_atual = qBound(0, at, int(m_linhas.size()) - 1);
    m_linha = m_linhas.at(m_atual);
    // The key as read is kept apart because date, time and code can all be edited; salva() and
    // exclui() need the old key to address the stored row.
    m_original = m_linha.key();
    m_dirty = false;
    mostraLinha();
    setEditavel(true);
}

void ReleaseRequestWindow::setEditavel(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_codigo, m_data, m_hora, m_quantidade, m_motivo})
        w->setEnabled(on);
    for (QAbstractButton *b : m_tipo->buttons())
        b->setEnabled(on);
}

void ReleaseRequestWindow::mostraLinha()
{
    // setDate() and setTime() emit their change signals at once, so the flag must surround the
    // whole fill.
    m_loading = true;
    setTipo(m_linha.tipo);
    m_codigo->setText(m_linha.codigo);
    m_descricao->setText(m_linha.nomeitem);
    // An invalid date is shown as today and an invalid time as 00:00. editada() reads the widgets,
    // so a later save of this row stores the values shown.
    m_data->setDate(m_linha.data.isValid() ? m_linha.data : today());
    m_hora->setTime(m_linha.hora.isValid() ? m_linha.hora : QTime(0, 0));
    m_quantidade->setText(m_linha.quantidade.isNull() ? QString() : QString::number(m_linha.quantidade.toDouble()));
    m_motivo->setText(m_linha.motivo);
    m_loading = false;
}

// The letter for the checked button. With no button checked, checkedId() is -1 and the first kind,
// F, is returned; editada() tests for that case itself to keep the row's own letter.
QString ReleaseRequestWindow::tipoLetra() const
{
    const int id = m_tipo->checkedId();
    return id >= 0 && id < kTipos.size() ? kTipos.at(id) : kTipos.first();
}

void ReleaseRequestWindow::setTipo(const QString &t)
{
    const int id = kTipos.indexOf(t);
    if (id >= 0) {
        m_tipo->button(id)->setChecked(true);
    } else {
        // Another letter: no button stands for it.
        m_tipo->setExclusive(false);
        for (QAbstractButton *b : m_tipo->buttons())
            b->setChecked(false);
        m_tipo->setExclusive(true);
    }
}

// Builds the row to store from the widgets on top of a copy of m_linha, so that matricula, which
// has no widget here, is carried over.
ReleaseRequest ReleaseRequestWindow::editada() const
{
    ReleaseRequest r = m_linha;
    // With no button checked the row holds a letter outside kTipos, and that letter is kept, not
    // replaced by F.
    if (m_tipo->checkedId() >= 0)
        r.tipo = tipoLetra();
    // Padded here as well because a save can come before codigoExit() has run, and the code is
    // part of the key that salva() searches for afterwards.
    r.codigo = padCode(m_codigo->text());
    r.data = m_data->date();
    r.hora = m_hora->time();
    const QString q = m_quantidade->text().trimmed();
    bool ok = false;
    const double v = q.toDouble(&ok);
    // An empty quantity becomes a null of type double, which is distinct from 0. Unreadable text
    // would also become null, but salva() refuses it before calling this method.
    r.quantidade = q.isEmpty() || !ok ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v);
    r.motivo = m_motivo->text();
    return r;
}

// Writes the pending edit and returns whether the caller may go on; a clean panel counts as
// success. After a write the list is reread and the panel is placed on the saved row, so m_atual
// may differ afterwards.
bool ReleaseRequestWindow::salva()
{
    if (!m_dirty)
        return true;
    const QString q = m_quantidade->text().trimmed();
    // Starts as true so that an empty quantity passes: "" is accepted, "2.5" is accepted, "abc" is
    // refused and the focus goes back to the field.
    bool ok = true;
    if (!q.isEmpty())
        q.toDouble(&ok);
    if (!ok) {
        error(QStringLiteral("'%1' não é um valor válido.").arg(q));
        m_quantidade->setFocus();
        return false;
    }
    const ReleaseRequest r = editada();
    QString msg;
    if (!m_requests.salva(m_original, r, &msg)) {
        error(msg);
        return false;
    }
    m_dirty = false;
    m_linhas = m_requests.doEmpregado(session().MatriculaAtual);
    // The list is sorted by date and time, so an edited date can move the row: the first of three
    // may come back as the last. It is therefore found by its new key, with the first row as
    // fallback.
    int at = 0;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas.at(i).key() == r.key())
            at = i;
    carregaPainel(at);
    return true;
}

void ReleaseRequestWindow::novo()
{
    // The row being edited is posted first; if that is refused, the panel keeps it and no new row
    // is started.
    if (!salva())
        return;
    m_linha = ReleaseRequests::novo(session().MatriculaAtual, now());
    // Index -1 without an original key marks a row that is not stored yet; salva() passes the
    // missing key on, which means a new row.
    m_atual = -1;
    m_original.reset();
    mostraLinha();
    setEditavel(true);
    // Set after mostraLinha() so that an untouched new row still counts as pending and is posted
    // by the next step that saves.
    m_dirty = true;
    // Needs a checked button: a new row with a kind outside kTipos would make checkedButton()
    // null.
    m_tipo->checkedButton()->setFocus();
}

bool ReleaseRequestWindow::anterior()
{
    // On the first stored row there is nothing before it, so the edit stays pending in the panel.
    // A new row also has an index below 0 but no original key, so it goes on and is saved.
    if (m_atual <= 0 && m_original)
        return true;
    if (!salva())
        return false;
    // m_atual is read after salva(), which may have moved it: a new row saved at index 2 leads to
    // index 1.
    carregaPainel(m_atual - 1);
    return true;
}

bool ReleaseRequestWindow::proximo()
{
    if (!salva())
        return false;
    // Uses the index left by salva(). If a changed date moved the row to the end of 3 rows, 2 + 1
    // is clamped back to 2.
    carregaPainel(m_atual + 1);
    return true;
}

// Pads the code and shows the item's name for the selected kind. A code missing from that
// catalogue empties the description and gives a brief notice, but does not block the save here.
void ReleaseRequestWindow::codigoExit()
{
    if (m_codigo->text().trimmed().isEmpty())
        return;
    m_codigo->setText(padCode(m_codigo->text()));
    QString nome, unidade;
    m_requests.item(tipoLetra(), m_codigo->text(), &nome, &unidade);
    // Also kept in the working row because exclui() names the item from there in its question.
    m_linha.nomeitem = nome;
    m_linha.unidade = unidade;
    m_descricao->setText(nome);
    const QString notice = m_requests.verificaCodigo(tipoLetra(), m_codigo->text());
    if (!notice.isEmpty())
        notify(notice, 1000);
}

void ReleaseRequestWindow::exclui()
{
    if (!m_original && !m_dirty)
        return; // no row
    if (!ask(QStringLiteral("Deseja realmente apagar este item ") + m_linha.nomeitem + QStringLiteral(" ?")))
        return;
    if (!m_original) {
        // A new row never posted: dropped.
        m_dirty = false;
        // m_atual is -1 for a new row, so the panel falls back to the first stored request, or to
        // the empty state.
        carregaPainel(m_atual);
        return;
    }
    QString msg;
    // Only a negative result is a failure. Zero means the row was already gone, and the reload
    // below brings the panel up to date just the same.
    if (m_requests.exclui(*m_original, &msg) < 0) {
        error(msg);
        return;
    }
    m_dirty = false;
    carregaPainel(m_atual);
}

bool ReleaseRequestWindow::fechaPainel()
{
    // A refused post keeps the panel and its edit.
    if (!salva())
        return false;
    // The panel edits its own list, m_linhas, so the grid is behind until it is reread here.
    atualizaLista();
    m_painel->hide();
    return true;
}

// Exports the rows of the last grid read, with matricula added, through a temporary model. Changes
// saved in the panel appear once fechaPainel() has refreshed the grid.
sheet::ExportResult ReleaseRequestWindow::exportaExcel(const sheet::ExportOptions &options)
{
    if (!m_listaAberta)
        return {}; // the grid's query was never opened
    // The grid's query as it stands: every field by its name, the sheet named after it.
    QStandardItemModel model(0, 9);
    model.setHorizontalHeaderLabels({QStringLiteral("data"), QStringLiteral("Hora"), QStringLiteral("matricula"),
                                     QStringLiteral("Codigo"), QStringLiteral("Quantidade"), QStringLiteral("Tipo"),
                                     QStringLiteral("Motivo"), QStringLiteral("nomeitem"), QStringLiteral("unidade")});
    for (const ReleaseRequest &r : m_lista) {
        QList<QStandardItem *> items;
        for (const QVariant &v : {QVariant(r.data), QVariant(r.hora), QVariant(r.matricula), QVariant(r.codigo),
                                  r.quantidade, QVariant(r.tipo), QVariant(r.motivo), QVariant(r.nomeitem),
                                  QVariant(r.unidade)}) {
            auto *it = new QStandardItem;
            // The values go in typed and not as display text, so dates, times and numbers reach
            // the export as such and a null quantity stays null.
            it->setData(v, Qt::EditRole);
            items << it;
        }
        model.appendRow(items);
    }
    return sheet::exportModel(model, QStringLiteral("QryAgLibera"), QStringLiteral("Solicitação de liberação"), options);
}

// salva() is the last operand of the condition, so it runs only for a visible panel with a pending
// edit that is not a new row without a code.
void ReleaseRequestWindow::closeEvent(QCloseEvent *e)
{
    // An edit is posted on leaving; a refused one keeps the window, except a new row
    // left without a code, which is dropped.
    if (m_painel->isVisible() && m_dirty && !(!m_original && m_codigo->text().trimmed().isEmpty()) && !salva()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool ReleaseRequestWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_quantidade && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->text() == QLatin1String(",")) {
            // Either key gives the decimal separator.
            m_quantidade->insert(QStringLiteral("."));
            m_dirty = true;
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void ReleaseRequestWindow::keyPressEvent(QKeyEvent *e)
{
    // Enter moves to the next field. Left to QDialog, it would press the dialog's default button.
    if (isEnter(e)) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- TForm130 ---

report::Report relatorioLiberacoes(bool entregues, const QVector<Release> &rows)
{
    using namespace report;
    // Names and values are matched by position, so this list and the Values built below must keep
    // the same order.
    const QStringList fields{QStringLiteral("Data"),   QStringLiteral("Hora"),       QStringLiteral("Matricula"),
                             QStringLiteral("Empregado"), QStringLiteral("Tipo"),    QStringLiteral("Codigo"),
                             QStringLiteral("Nome"),   QStringLiteral("Patrimonio"), QStringLiteral("Quantidade"),
                             QStringLiteral("Autorizador")};
    QVector<Values> values;
    values.reserve(rows.size());
    for (const Release &r : rows)
        values << Values{r.data, r.hora, r.matricula, r.empregado, r.tipo, r.codigo, r.nome, r.patrimonio,
                         quantidadeText(r.quantidade), r.autorizador};
    Report rep;
    rep.name = entregues ? QStringLiteral("Entregue") : QStringLiteral("Aguardando");
    rep.orientation = QPageLayout::Landscape;
    rep.productTitle.clear();
    Section &s = rep.addSection(std::make_shared<ListRowSource>(fields, values));
    // The two numbers are start and width: Data takes 0 to 18, Hora starts at 19, and the last
    // column ends at 239 + 44 = 283. Widening one column means shifting those after it. Quantidade
    // arrives already formatted, with negatives in parentheses, and so gets no format.
    s.field(QStringLiteral("Data"), QStringLiteral("Data"), 0, 18, Align::Left, Format::Date)
        .field(QStringLiteral("Hora"), QStringLiteral("Hora"), 19, 10, Align::Left, Format::Time)
        .field(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 30, 17)
        .field(QStringLiteral("Empregado"), QStringLiteral("Empregado"), 48, 60)
        .field(QStringLiteral("Tipo"), QStringLiteral("Tipo"), 109, 8)
        .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 118, 17)
        .field(QStringLiteral("Descrição"), QStringLiteral("Nome"), 136, 60)
        .field(QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio"), 197, 22)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 220, 17, Align::Right)
        .field(QStringLiteral("Autorizador"), QStringLiteral("Autorizador"), 239, 44);
    return rep;
}

ReleasesWindow::ReleasesWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_releases(db), m_requests(db)
{
    setObjectName(QStringLiteral("TForm130"));
    setWindowTitle(QStringLiteral("Itens liberados e para liberação"));
    setModal(true);
    resize(1100, 620);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading(QStringLiteral("Consulta Itens Liberados"), this));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("sPageControl1"));
    lay->addWidget(m_tabs, 1);
    const QStringList releaseHeaders{QStringLiteral("Numero"),    QStringLiteral("Data"),   QStringLiteral("Hora"),
                                     QStringLiteral("Matrícula"), QStringLiteral("Nome"),   QStringLiteral("Tipo"),
                                     QStringLiteral("Código"),    QStringLiteral("Descrição"), QStringLiteral("Patrimônio"),
                                     QStringLiteral("Qtdade"),    QStringLiteral("Autorizador"), QStringLiteral("DataDevolve")};
    const QStringList requestHeaders{QStringLiteral("data"), QStringLiteral("Hora"),     QStringLiteral("matricula"),
                                     QStringLiteral("Nome"), QStringLiteral("Tipo"),     QStringLiteral("Codigo"),
                                     QStringLiteral("Descrição"), QStringLiteral("Qtdade"), QStringLiteral("Motivo")};
    const QStringList titles{QStringLiteral("Aguardando entrega"), QStringLiteral("Aguardando liberação"),
                             QStringLiteral("Entregues")};
    // The tab number indexes m_models, m_grids and titles alike: 0 holds open releases, 1
    // requests, 2 delivered releases. reabre(), editaLiberacao() and imprimir() rely on this
    // order.
    for (int tab = 0; tab < 3; ++tab) {
        auto *page = new QWidget(m_tabs);
        auto *pl = new QVBoxLayout(page);
        if (tab == 0) {
            auto *note = new QLabel(QStringLiteral("DUPLO CLIQUE PARA EDITAR"), page);
            QFont f = note->font();
            f.setBold(true);
            note->setFont(f);
            pl->addWidget(note);
        }
        m_models[tab] = new PagedQueryModel(m_db, 200, this);
        m_grids[tab] = listGrid(QStringLiteral("DBGrid%1").arg(tab + 1), m_models[tab], page);
        pl->addWidget(m_grids[tab], 1);
        m_tabs->addTab(page, titles.at(tab));
    }
    // The queries are opened before the columns are set up, since setColumnHidden() has no effect
    // on a column the view does not have yet.
    reabre();
    for (int tab = 0; tab < 3; ++tab) {
        setHeadings(m_models[tab], tab == 1 ? requestHeaders : releaseHeaders);
        // Both numbers point to Descrição, which sits one place further right in the release lists
        // because they begin with Numero.
        grid::apply(m_grids[tab], {.stretchColumn = tab == 1 ? 6 : 7});
        if (tab != 1) {
            // Numero and DataDevolve are hidden from view but stay in the model; editaLiberacao()
            // reads Numero from column 0.
            m_grids[tab]->setColumnHidden(0, true);
            m_grids[tab]->setColumnHidden(11, true);
        }
    }
    // Only the open releases can be edited; the other two grids have no double-click handler.
    connect(m_grids[0], &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            editaLiberacao(i.row());
    });

    // The delivery-date frame.
    m_frame = new QGroupBox(QStringLiteral("Edição do Item Liberado"), this);
    m_frame->setObjectName(QStringLiteral("SMFramePanel1"));
    auto *fl = new QVBoxLayout(m_frame);
    auto *form = new QFormLayout;
    const QStringList labels{QStringLiteral("Data"),   QStringLiteral("Hora"), QStringLiteral("Tipo"),
                             QStringLiteral("Código"), QStringLiteral("Descrição"),
                             QStringLiteral("Patrimônio (opcional)"), QStringLiteral("Quantidade")};
    for (int i = 0; i < 7; ++i) {
        m_frameFields[i] = new QLineEdit(m_frame);
        m_frameFields[i]->setReadOnly(true);
        // Without focus these read-only fields are skipped when Enter moves through the frame.
        m_frameFields[i]->setFocusPolicy(Qt::NoFocus);
        form->addRow(labels.at(i), m_frameFields[i]);
    }
    m_dataDevolve = new QLineEdit(m_frame);
    m_dataDevolve->setObjectName(QStringLiteral("DBDateEdit1"));
    m_dataDevolve->setInputMask(QStringLiteral("99/99/9999;_"));
    m_dataDevolve->setFixedWidth(m_dataDevolve->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    form->addRow(QStringLiteral("Data do registro da entrega"), m_dataDevolve);
    fl->addLayout(form);
    auto *fb = new QHBoxLayout;
    fb->addStretch(1);
    auto *frameFecha = button(QStringLiteral("Fecha"), QStringLiteral("sButton2"), m_frame);
    fb->addWidget(frameFecha);
    fl->addLayout(fb);
    lay->addWidget(m_frame);
    m_frame->hide();
    connect(frameFecha, &QPushButton::clicked, this, &ReleasesWindow::fechaEdicao);

    auto *bts = new QHBoxLayout;
    bts->addStretch(1);
    auto *imprimir = button(QStringLiteral("Imprimir"), QStringLiteral("sButton3"), this);
    auto *fecha = button(QStringLiteral("Fecha"), QStringLiteral("sButton4"), this);
    bts->addWidget(imprimir);
    bts->addWidget(fecha);
    lay->addLayout(bts);
    connect(imprimir, &QPushButton::clicked, this, &ReleasesWindow::imprimir);
    connect(fecha, &QPushButton::clicked, this, &QDialog::close);
}

void ReleasesWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        formShow();
}

// Reruns the three queries one by one, so a failure in one does not keep the others from loading.
// The empty query after a failure replaces whatever that list showed before.
void ReleasesWindow::reabre()
{
    // Errors leave a list empty.
    if (!m_models[0]->setQuery(m_releases.listaSql(false)))
        m_models[0]->setQuery({});
    if (!m_models[1]->setQuery(m_requests.todasSql()))
        m_models[1]->setQuery({});
    if (!m_models[2]->setQuery(m_releases.listaSql(true)))
        m_models[2]->setQuery({});
}

void ReleasesWindow::formShow()
{
    // Each showing rereads the lists, since they may have changed after the constructor filled
    // them.
    reabre();
    m_tabs->setCurrentIndex(0);
}

void ReleasesWindow::editaLiberacao(int row)
{
    const int numero = m_models[0]->value(row, 0).toInt();
    // The release is read afresh by its number, so the frame shows the stored values and not those
    // of a list loaded earlier.
    const Release r = m_releases.liberacao(numero);
    if (r.numero == 0) {
        reabre(); // gone meanwhile
        return;
    }
    m_numero = r.numero;
    m_frameFields[0]->setText(dateText(r.data));
    m_frameFields[1]->setText(r.hora.isValid() ? r.hora.toString(QStringLiteral("HH:mm")) : QString());
    m_frameFields[2]->setText(Releases::nomeDoTipo(r.tipo));
    m_frameFields[3]->setText(r.codigo);
    m_frameFields[4]->setText(r.nome);
    m_frameFields[5]->setText(r.patrimonio);
    m_frameFields[6]->setText(report::formatDecimal(r.quantidade));
    m_dataDevolve->setText(dateText(r.dataDevolve));
    // Read back from the field and not taken from the date, because the input mask shapes the
    // text: an empty date still yields the separators. fechaEdicao() can then compare like with
    // like.
    m_dataLida = m_dataDevolve->text();
    m_frame->show();
    m_dataDevolve->setFocus();
    m_dataDevolve->setCursorPosition(0);
}

// Writes the delivery date if its text changed, then hides the frame. It returns false, with the
// frame still open, when the date cannot be read or the write fails; closeEvent() uses that to
// keep the window.
bool ReleasesWindow::fechaEdicao()
{
    // With no frame open there is nothing to write, so the window may close.
    if (!m_frame->isVisible())
        return true;
    if (m_dataDevolve->text() != m_dataLida) {
        const fieldrules::DateRead d = fieldrules::readDate(m_dataDevolve->text());
        if (!d.ok) {
            error(d.message);
            m_dataDevolve->setFocus();
            return false;
        }
        QString msg;
        if (!m_releases.registraEntrega(m_numero, d.date, &msg)) {
            // A refused post is shown; the frame keeps the edit.
            error(msg);
            return false;
        }
        // A release that got its date belongs to the delivered list, so all lists are reread after
        // a write.
        reabre();
    }
    m_frame->hide();
    m_numero = 0;
    return true;
}

void ReleasesWindow::imprimir()
{
    const int tab = m_tabs->currentIndex();
    // The requests tab has no report, so the button does nothing there.
    if (tab == 1)
        return;
    const bool entregues = tab == 2;
    reporting::ReportKey key;
    key.numero = 130;
    key.nome = entregues ? QStringLiteral("Entregue") : QStringLiteral("Aguardando");
    key.tituloPadrao = entregues ? QStringLiteral("RELAÇÃO DE ITENS A SEREM ENTREGUES")
                                 : QStringLiteral("RELAÇÃO DE ITENS NÃO ENTREGUES");
    // The rows are read again for the report and not taken from the grid, so it reflects the
    // database at the time of printing.
    reporting::previewRelatorio(m_db, session(), key, relatorioLiberacoes(entregues, m_releases.lista(entregues)), this);
}

void ReleasesWindow::closeEvent(QCloseEvent *e)
{
    // The frame's edit is posted on leaving; a refused one keeps the window.
    if (!fechaEdicao()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void ReleasesWindow::keyPressEvent(QKeyEvent *e)
{
    if (isEnter(e)) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace tav::deliveries
