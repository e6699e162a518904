/*
 * Runs the screen where a clerk exchanges the items held by one employee. carrega() is the hub: it
 * turns the typed number into m_matricula and the grid rows, and navigation, the reader, the term
 * window and a finished exchange all lead back to it. The bulk helpers and the edit panel work on
 * the rows held by the model, and efetuaTrocas() later sends those rows as one request to the
 * Exchange object. m_editRow links the edit panel to a row by its index and is -1 while no row is
 * being edited.
 */
#include "returns/exchange/ExchangeWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "returns/windows/EmployeeField.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/Helpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::returns {
namespace {

// One key serves both the test that enables the term button and the call that opens the window, so
// the two cannot drift apart.
const QString kTermWindow = QStringLiteral("TForm67");

// The mask fixes the slashes in place and takes digits only. text() leaves out the blank positions
// but keeps the separators, so an untouched field reads as "//" and not as an empty string; code
// that tests for a blank date has to allow for that.
QLineEdit *dateField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    return e;
}

// Seconds are cut off, not rounded: 14:05:59 gives 14:05.
QString hhmmNow() { return now().time().toString(QStringLiteral("HH:mm")); }

} // namespace

// The widget pointers have no initial value in the class, so each must be created here before
// anything uses it. The signals are connected next and the first employee is loaded last, because
// carrega() touches the model, the edit panel and the date fields.
ExchangeWindow::ExchangeWindow(QSqlDatabase db, QWidget *parent) : QWidget(parent), m_db(db), m_ex(db)
{
    auto *main = employeeWindow(this, QStringLiteral("TForm43"), QStringLiteral("Sistema de troca"),
                                QStringLiteral("SISTEMA DE TROCAS DE EPIS, FERRAMENTAS E ITENS DIVERSOS"));

    // The employee.
    auto *top = new QHBoxLayout;
    const EmployeeField emp = employeeField(QStringLiteral("MaskEdit1"), db, top, this);
    m_edit = emp.edit;
    emp.prev->setToolTip(QStringLiteral("Anterior"));
    emp.next->setToolTip(QStringLiteral("Próximo"));
    m_f2 = new QPushButton(QStringLiteral("F2"), this);
    m_f2->setObjectName(QStringLiteral("sBitBtn1"));
    // The visibility of this button is also the switch for the F2 key: keyPressEvent() reacts to
    // the key only while the button is visible.
    m_f2->setVisible(session().leitorBiometrico());
    top->addWidget(m_f2);
    m_empPanel = new QGroupBox(this);
    m_empPanel->setObjectName(QStringLiteral("PanelEmpregado"));
    auto *el = new QGridLayout(m_empPanel);
    el->setContentsMargins(4, 2, 4, 2);
    m_foto = new QLabel(m_empPanel);
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setFixedSize(60, 70);
    el->addWidget(m_foto, 0, 0, 2, 1);
    m_nome = new QLabel(m_empPanel);
    m_setor = new QLabel(m_empPanel);
    m_supervisor = new QLabel(m_empPanel);
    m_turma = new QLabel(m_empPanel);
    QFont bold = m_nome->font();
    bold.setBold(true);
    m_nome->setFont(bold);
    el->addWidget(new QLabel(QStringLiteral("Nome"), m_empPanel), 0, 1);
    el->addWidget(m_nome, 0, 2, 1, 3);
    el->addWidget(new QLabel(QStringLiteral("Setor"), m_empPanel), 1, 1);
    el->addWidget(m_setor, 1, 2);
    el->addWidget(new QLabel(QStringLiteral("Supervisores"), m_empPanel), 1, 3);
    el->addWidget(m_supervisor, 1, 4);
    el->addWidget(new QLabel(QStringLiteral("Turma"), m_empPanel), 1, 5);
    el->addWidget(m_turma, 1, 6);
    el->setColumnStretch(2, 1);
    el->setColumnStretch(4, 1);
    // Hidden until mostraEmpregado() receives an employee to show.
    m_empPanel->hide();
    top->addWidget(m_empPanel, 1);
    main->addLayout(top);

    // The bulk helpers, with the date and time they use.
    auto *helpers = new QGridLayout;
    // The position of a caption is the number handed to helper(), so this order and the cases of
    // its switch must be changed together; otherwise a button would run the operation of another
    // caption.
    const QStringList captions = {QStringLiteral("Alterar data para o padrão de expiração por validade"),
                                  QStringLiteral("Alterar data para a informada "),
                                  QStringLiteral("Alterar hora para a informada "),
                                  QStringLiteral("Gerar trocas para vencidos SEM retorno ao estoque"),
                                  QStringLiteral("Gerar trocas para vencidos COM retorno ao estoque"),
                                  QStringLiteral("Limpar informações de troca/retorno")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QPushButton(QStringLiteral(">"), this);
        // Object names start at 2: index 0 becomes SpeedButton2 and index 5 becomes SpeedButton7.
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 2));
        grid::fitSmallButton(b);
        connect(b, &QPushButton::clicked, this, [this, i] { helper(i); });
        // Fills three rows downwards, then moves on to the next pair of columns. Index 4 goes to
        // row 1 (4 % 3), with its button in column 2 (4 / 3 * 2) and its label in column 3.
        helpers->addWidget(b, i % 3, (i / 3) * 2);
        helpers->addWidget(new QLabel(captions[i], this), i % 3, (i / 3) * 2 + 1);
    }
    auto *dates = new QFormLayout;
    m_data = dateField(this);
    m_data->setObjectName(QStringLiteral("DateEdit1"));
    m_hora = timeField(this);
    m_hora->setObjectName(QStringLiteral("MaskEdit2"));
    dates->addRow(QStringLiteral("Data da troca"), m_data);
    dates->addRow(QStringLiteral("Hora"), m_hora);
    helpers->addLayout(dates, 0, 4, 3, 1);
    helpers->setColumnStretch(3, 1);
    main->addLayout(helpers);

    auto *gridHint = new QLabel(QStringLiteral("Edite diretamento ou com duplo clique na linha"), this);
    main->addWidget(gridHint);
    m_model = new ExchangeModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is left out of the edit triggers on purpose: it opens the edit panel through
    // the connection below, and as a trigger it would start a cell editor as well.
    m_grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    grid::apply(m_grid, {.stretchColumn = ExchangeModel::Nome});
    m_grid->verticalHeader()->hide();
    main->addWidget(m_grid, 1);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { editaLinha(i.row()); });

    // The edit panel of one row.
    m_editPanel = new QGroupBox(QStringLiteral("EDIÇÃO DO ITEM"), this);
    m_editPanel->setObjectName(QStringLiteral("SMFramePanel1"));
    auto *ep = new QGridLayout(m_editPanel);
    m_edCodigo = new QLabel(m_editPanel);
    m_edNome = new QLabel(m_editPanel);
    m_edVida = new QLineEdit(m_editPanel);
    m_edPatrimonio = new QLineEdit(m_editPanel);
    m_edPatrimonio->setObjectName(QStringLiteral("edPatrimonio"));
    fieldrules::limitToColumn(m_edPatrimonio, db, QStringLiteral("ferramentas"), QStringLiteral("Patrimonio"));
    m_edData = dateField(m_editPanel);
    m_edHora = timeField(m_editPanel);
    m_edTrocar = numberField(m_editPanel);
    m_edRetorna = numberField(m_editPanel);
    ep->addWidget(new QLabel(QStringLiteral("Código"), m_editPanel), 0, 0);
    ep->addWidget(m_edCodigo, 0, 1);
    ep->addWidget(new QLabel(QStringLiteral("Item"), m_editPanel), 0, 2);
    ep->addWidget(m_edNome, 0, 3, 1, 5);
    const QList<std::pair<QString, QWidget *>> edits = {
        {QStringLiteral("Vida útil"), m_edVida}, {QStringLiteral("Patrimônio"), m_edPatrimonio},
        {QStringLiteral("Data troca"), m_edData}, {QStringLiteral("Hora"), m_edHora},
        {QStringLiteral("Qt p/  trocar"), m_edTrocar}, {QStringLiteral("Qt retorna para o estoque"), m_edRetorna}};
    // Three label and field pairs go in each row, starting below the code and item line. Index 4,
    // the quantity to exchange, lands in row 2 with its label in column 2 and its field in column
    // 3. The pairs use columns 0 to 5, which leaves column 6 for the two buttons.
    for (int i = 0; i < edits.size(); ++i) {
        ep->addWidget(new QLabel(edits[i].first, m_editPanel), 1 + i / 3, (i % 3) * 2);
        ep->addWidget(edits[i].second, 1 + i / 3, (i % 3) * 2 + 1);
    }
    auto *grava = new QPushButton(QStringLiteral("Grava"), m_editPanel);
    grava->setObjectName(QStringLiteral("Button2"));
    auto *fechaEd = new QPushButton(QStringLiteral("Fecha"), m_editPanel);
    fechaEd->setObjectName(QStringLiteral("Button1"));
    ep->addWidget(grava, 1, 6);
    ep->addWidget(fechaEd, 2, 6);
    m_editPanel->hide();
    main->addWidget(m_editPanel);
    connect(grava, &QPushButton::clicked, this, &ExchangeWindow::gravaEdicao);
    connect(fechaEd, &QPushButton::clicked, this, [this] {
        // The index is dropped before the panel is hidden. Hiding a field that has the focus makes
        // it lose the focus, and the handler of the "Vida útil" field would otherwise still find a
        // row to work on.
        m_editRow = -1;
        m_editPanel->hide();
    });
    onFocus(m_edVida, {}, [this] { // leaving "Vida útil" recomputes the exchange date
        // The focus can also leave while the panel is closing or after the rows were replaced, so
        // the index is checked again here.
        if (m_editRow < 0 || m_editRow >= m_model->rows().size())
            return;
        // Works on a copy: the new life is used only to compute the date shown in the panel, and
        // the row in the model stays as it is until "Grava". Text that is not a whole number, or a
        // row without a valid date, leaves the date field alone.
        ExchangeRow r = m_model->rows()[m_editRow];
        bool ok = false;
        r.vidaUtil = m_edVida->text().trimmed().toInt(&ok);
        if (ok && r.data.isValid())
            m_edData->setText(ExchangeModel::dateText(Exchange::dataPadrao(r)));
    });

    // The hints, the receipt and the buttons.
    auto *bottom = new QHBoxLayout;
    auto *hints = new QVBoxLayout;
    for (const QString &h : {QStringLiteral("Informe as trocas na coluna trocar. "),
                             QStringLiteral("Somente serão considerados os itens com a coluna trocar maior que 0. "),
                             QStringLiteral("No caso de EPI vai assumir na entrega o CA padrão para o Equipº.")})
        hints->addWidget(new QLabel(h, this));
    bottom->addLayout(hints, 1);
    auto *rec = new QFormLayout;
    m_recibo = new QLineEdit(this);
    m_recibo->setObjectName(QStringLiteral("Edit1"));
    fieldrules::limitToColumn(m_recibo, db, QStringLiteral("devolucao"), QStringLiteral("Recibo"));
    rec->addRow(QStringLiteral("Nº do Recibo de entrega"), m_recibo);
    bottom->addLayout(rec);
    auto *go = new QPushButton(QStringLiteral("Efetuar Trocas"), this);
    go->setObjectName(QStringLiteral("sButton1"));
    m_termo = new QPushButton(QStringLiteral("Emissão de Termo"), this);
    m_termo->setObjectName(QStringLiteral("Button3"));
    // Evaluated once, while the window is built, so the term window has to be registered before
    // that for the button to be enabled.
    m_termo->setEnabled(windowRegistry().contains(kTermWindow));
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton2"));
    bottom->addWidget(go);
    bottom->addWidget(m_termo);
    bottom->addWidget(close);
    main->addLayout(bottom);

    // The observation panel for irrecoverable items, asked before the exchange is written.
    m_obs = new QDialog(this);
    m_obs->setObjectName(QStringLiteral("SMFramePanel2"));
    m_obs->setWindowTitle(QStringLiteral("OBSERVAÇÕES PARA IRRECUPERÁVEIS"));
    auto *ol = new QFormLayout(m_obs);
    m_obsCodigo = new QLabel(m_obs);
    m_obsItem = new QLabel(m_obs);
    m_obsItem->setWordWrap(true);
    // This default matters even when the dialog is not shown, because efetuaTrocas() reads the
    // field for every request.
    m_obsMotivo = new QLineEdit(QStringLiteral("Troca"), m_obs);
    m_obsMotivo->setObjectName(QStringLiteral("edMotivo"));
    fieldrules::limitToColumn(m_obsMotivo, db, QStringLiteral("devolucao"), QStringLiteral("Motivo"));
    m_obsDefeito = new QPlainTextEdit(m_obs);
    ol->addRow(new QLabel(QStringLiteral("OBSERVAÇÕES PARA IRRECUPERÁVEIS"), m_obs));
    ol->addRow(QStringLiteral("Código"), m_obsCodigo);
    ol->addRow(QStringLiteral("Item"), m_obsItem);
    ol->addRow(QStringLiteral("Motivo"), m_obsMotivo);
    ol->addRow(QStringLiteral("Defeito"), m_obsDefeito);
    auto *obsButtons = new QDialogButtonBox(m_obs);
    obsButtons->addButton(QStringLiteral("Confirma"), QDialogButtonBox::AcceptRole);
    obsButtons->addButton(QStringLiteral("Fecha"), QDialogButtonBox::RejectRole);
    ol->addRow(obsButtons);
    connect(obsButtons, &QDialogButtonBox::accepted, m_obs, &QDialog::accept);
    connect(obsButtons, &QDialogButtonBox::rejected, m_obs, &QDialog::reject);

    resize(1100, 640);

    wireEmployeeField(emp, m_db, this, [this] { carrega(); }, [this](bool anterior) { navega(anterior); });
    connect(m_f2, &QPushButton::clicked, this, &ExchangeWindow::leitorBiometrico);
    connect(go, &QPushButton::clicked, this, &ExchangeWindow::efetuaTrocas);
    connect(m_termo, &QPushButton::clicked, this, &ExchangeWindow::emissaoTermo);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    onFocus(m_data, {}, [this] { // a blank date becomes today
        // Only a field with no digits at all is filled in. "//" without its slashes is empty and
        // becomes today, while "12//" still holds "12" and is left for the clerk to complete.
        if (!ExchangeModel::parseDate(m_data->text()).isValid() && m_data->text().remove(QLatin1Char('/')).trimmed().isEmpty())
            m_data->setText(ExchangeModel::dateText(today()));
    });
    onFocus(m_hora, {}, [this] { // a time starting blank becomes now
        if (m_hora->text().isEmpty() || m_hora->text().at(0).isSpace())
            m_hora->setText(hhmmNow());
    });

    // The first employee is loaded; the date and time fields start at today and now.
    const QString first = m_ex.primeiraMatricula();
    if (!first.isEmpty()) {
        m_edit->setText(first);
        carrega();
    }
    // carrega() sets these two fields only when it finds an employee, so they are set here as well
    // for the case where there is no first number or its lookup fails.
    m_data->setText(ExchangeModel::dateText(today()));
    m_hora->setText(hhmmNow());
}

void ExchangeWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is moved on the first show only, and only when the constructor loaded nobody; the
    // clerk then has to type a number first.
    if (m_firstShow.once()) {
        if (m_matricula.isEmpty())
            m_edit->setFocus();
    }
}

void ExchangeWindow::keyPressEvent(QKeyEvent *event)
{
    // Only keys that the focused child did not accept arrive here. Without a visible reader
    // button, F2 goes on to the base class like any other key.
    if (event->key() == Qt::Key_F2 && m_f2->isVisible()) {
        leitorBiometrico();
        return;
    }
    // Enter is not turned into a focus change while the grid or the multi-line defect text has the
    // focus, since both have their own use for it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_obsDefeito->hasFocus()
        && !m_grid->hasFocus()) {
        focusNextChild(); // Enter moves to the next control
        return;
    }
    QWidget::keyPressEvent(event);
}

// An empty optional only hides the panel. The labels keep their old text underneath, which does no
// harm because the panel is shown again only together with new values.
void ExchangeWindow::mostraEmpregado(const std::optional<ExchangeEmployee> &e)
{
    m_empPanel->setVisible(e.has_value());
    if (!e)
        return;
    m_nome->setText(e->nome);
    m_setor->setText(e->setor);
    m_supervisor->setText(e->supervisores);
    m_turma->setText(e->turma);
    showPhoto(m_foto, e->foto);
}

// Everything belonging to the previous employee is cleared first, so each early return leaves an
// empty grid, no row in edit and an empty m_matricula. m_matricula is set again only from a record
// that was found, never from the typed text.
void ExchangeWindow::carrega()
{
    // The rows go before the panel is hidden: if the focus leaves the "Vida útil" field at that
    // moment, its range check already fails, although m_editRow is reset only afterwards.
    m_model->setRows({});
    m_editPanel->hide();
    m_editRow = -1;
    mostraEmpregado(std::nullopt);
    m_matricula.clear();
    if (m_edit->text().trimmed().isEmpty())
        return;
    const QString m = NormalizaMatricula(m_edit->text(), false);
    m_edit->setText(m);
    // A number that normalises to eight zeros counts as no employee and ends quietly, whereas an
    // unknown number brings an error message.
    if (m == QLatin1String("00000000"))
        return;
    const auto e = m_ex.empregado(m);
    if (!e) {
        error(QStringLiteral("Empregado não encontrado"));
        return;
    }
    // The session receives the normalised text, while m_matricula takes the value stored in the
    // employee record; the rows are read with the latter.
    session().MatriculaAtual = m;
    m_matricula = e->matricula;
    mostraEmpregado(e);
    m_model->setRows(m_ex.linhas(m_matricula));
    // Makes the exchange quantity of the first row the current cell. As any key starts editing in
    // this grid, the clerk can type the quantity there directly once the grid has the focus.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, ExchangeModel::Trocar));
    // Date and time start afresh with each employee, so values typed for the previous one are not
    // carried over into the bulk helpers.
    m_data->setText(ExchangeModel::dateText(today()));
    m_hora->setText(hhmmNow());
}

// Steps from the loaded employee if there is one. After a failed lookup m_matricula is empty, so
// the typed number becomes the starting point instead.
void ExchangeWindow::navega(bool anterior)
{
    showNeighbour(m_edit, m_ex.vizinha(m_matricula.isEmpty() ? m_edit->text() : m_matricula, anterior),
                  [this] { carrega(); });
}

void ExchangeWindow::helper(int which)
{
    const fieldrules::DateRead typed = fieldrules::readDate(m_data->text());
    // The date is read for every helper, but only number 1 uses it; a date that cannot be read
    // must not block the other five.
    if (which == 1 && !typed.ok) {
        warn(typed.message);
        m_data->setFocus();
        return;
    }
    const QDate data = typed.date;
    const QString hora = m_hora->text();
    // The lambda changes the model's own rows in place. It captures the date and the time by
    // reference, so it may run only during this call and must not be stored.
    m_model->update([&](QVector<ExchangeRow> &rows) {
        switch (which) {
        case 0: Exchange::alteraParaPadrao(rows); break;
        case 1: Exchange::alteraData(rows, data); break;
        case 2: Exchange::alteraHora(rows, hora); break;
        // The flag decides about the return to stock: false matches the caption with SEM, true the
        // one with COM.
        case 3: Exchange::trocasVencidos(rows, false); break;
        case 4: Exchange::trocasVencidos(rows, true); break;
        // Number 5 ends up here, and so would any value outside 0 to 4.
        default: Exchange::limpaTrocas(rows); break;
        }
    });
}

// Copies the row into the panel's fields and remembers only its index. Nothing typed there changes
// the row until gravaEdicao() stores it.
void ExchangeWindow::editaLinha(int row)
{
    if (row < 0 || row >= m_model->rows().size())
        return;
    m_editRow = row;
    const ExchangeRow &r = m_model->rows()[row];
    m_edCodigo->setText(r.codigo);
    m_edNome->setText(r.nome);
    m_edVida->setText(QString::number(r.vidaUtil));
    m_edPatrimonio->setText(r.patrimonio);
    m_edData->setText(ExchangeModel::dateText(r.dtEntrega));
    m_edHora->setText(r.horaEntrega);
    m_edTrocar->setText(ExchangeModel::numberText(r.trocar));
    m_edRetorna->setText(ExchangeModel::numberText(r.retorna));
    m_editPanel->show();
    m_edVida->setFocus();
}

void ExchangeWindow::gravaEdicao()
{
    // If the row has gone in the meantime, the panel closes without saving anything.
    if (m_editRow < 0 || m_editRow >= m_model->rows().size()) {
        m_editPanel->hide();
        return;
    }
    // All changes are collected in a copy and stored with one setRow() at the end, so leaving
    // early because of a bad date keeps the model's row exactly as it was.
    ExchangeRow r = m_model->rows()[m_editRow];
    bool ok = false;
    // A life that is not a whole number, such as "12a", is ignored and the old value stays; unlike
    // the date, it does not stop the save.
    const int vida = m_edVida->text().trimmed().toInt(&ok);
    if (ok)
        r.vidaUtil = vida;
    // The asset number names the unit every row of the exchange carries; the custody
    // row locked at the exchange must still hold it.
    r.patrimonio = m_edPatrimonio->text().trimmed();
    const fieldrules::DateRead dtEntrega = fieldrules::readDate(m_edData->text());
    if (!dtEntrega.ok) {
        warn(dtEntrega.message); // the panel stays open with what was typed
        m_edData->setFocus();
        return;
    }
    r.dtEntrega = dtEntrega.date;
    r.horaEntrega = m_edHora->text();
    r.trocar = ExchangeModel::parseNumber(m_edTrocar->text());
    r.retorna = ExchangeModel::parseNumber(m_edRetorna->text());
    m_model->setRow(m_editRow, r);
    m_editRow = -1;
    m_editPanel->hide();
}

// Asks once for all the rows given, because the request carries a single reason and a single
// defect. Rows with codes 10 and 25 are shown as "10, 25", with their names joined in the same
// order. Returns false when the clerk closes the dialog without confirming, and the caller then
// gives up the exchange.
bool ExchangeWindow::pedeObservacao(const QVector<ExchangeRow> &rows)
{
    QStringList codes, names;
    for (const ExchangeRow &r : rows) {
        codes << r.codigo;
        names << r.nome;
    }
    m_obsCodigo->setText(codes.join(QStringLiteral(", ")));
    m_obsItem->setText(names.join(QStringLiteral(", ")));
    return runDialog(*m_obs) == QDialog::Accepted;
}

void ExchangeWindow::efetuaTrocas()
{
    if (!ask(Exchange::pergunta()))
        return;
    // One copy serves the check, the question about irrecoverable items and the request. The
    // dialog in between lets events run, and the copy ensures that what was checked is also what
    // is sent.
    const QVector<ExchangeRow> rows = m_model->rows();
    if (const QString why = Exchange::confere(rows); !why.isEmpty()) {
        warn(why);
        return;
    }
    // Reason and defect of what is written off are asked before anything is written.
    const QVector<ExchangeRow> lost = m_ex.irrecuperaveis(rows);
    if (!lost.isEmpty() && !pedeObservacao(lost))
        return;
    ExchangeRequest rq;
    rq.matricula = m_matricula;
    rq.usuario = session().UsuarioAtual;
    rq.recibo = m_recibo->text().trimmed();
    rq.rows = rows;
    rq.observacao.motivo = m_obsMotivo->text().trimmed();
    rq.observacao.defeito = m_obsDefeito->toPlainText();
    const ExchangeOutcome out = m_ex.efetua(rq);
    // A refusal is shown as a warning and other failures as an error. The function is chosen
    // through a pointer, which carries no default arguments, so the empty second argument has to
    // be written out.
    if (!out.ok) {
        (out.refused ? warn : error)(out.message.isEmpty() ? QStringLiteral("A troca não foi gravada.") : out.message,
                                     QString());
        return; // nothing was written: the grid keeps what the clerk marked
    }
    // An exchange can succeed and still leave rows out; their codes are listed for the clerk
    // before the reload replaces the grid.
    if (!out.skipped.isEmpty())
        warn(QStringLiteral("Item(ns) não encontrado(s) no cadastro, não trocado(s): ") + out.skipped.join(QStringLiteral(", ")));
    carrega();
}

void ExchangeWindow::emissaoTermo()
{
    // Checked here as well as on the button, because this method is public and can be called
    // without it.
    if (!windowRegistry().contains(kTermWindow))
        return;
    openWindow(kTermWindow);
    // Reading the rows again also discards marks that were not yet exchanged.
    carrega();
}

// Clears the employee here and in the session before reading, so that nobody is loaded until the
// callback runs carrega() with the number the reader supplied.
void ExchangeWindow::leitorBiometrico()
{
    session().MatriculaAtual.clear();
    m_model->setRows({});
    mostraEmpregado(std::nullopt);
    m_matricula.clear();
    m_edit->clear();
    readEmployee(m_db, m_reader, m_edit, [this] { carrega(); });
}

} // namespace tav::returns
