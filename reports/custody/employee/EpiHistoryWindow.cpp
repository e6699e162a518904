/*
 * Runs the dialog on one employee's deliveries and returns within a period. Choosing an employee
 * or changing the period leads to filtra, which loads m_rows; mostra turns m_rows into grid lines,
 * and imprime prints those same rows without loading them again. The footer memo follows its own
 * path: it is read on opening, written whenever it loses focus, and written once more in done
 * before the window may close.
 */
#include "reports/custody/employee/EpiHistoryWindow.h"

#include "data/Db.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "reports/custody/core/CustodyStatus.h"
#include "reports/custody/employee/EmployeeWindowParts.h"
#include "reports/custody/employee/RowsModel.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::custody {
namespace {

using C = RowsColumn;

// Caption, field key and, where needed, kind of each column. The fifteen keys stand in the same
// order as campos in mostra, so a new column needs its key and its value there as well.
QVector<RowsColumn> colunas()
{
    return {{QStringLiteral("Código"), QStringLiteral("Codigo")},
            {QStringLiteral("Descrição"), QStringLiteral("Nome")},
            {QStringLiteral("Dt Entrega"), QStringLiteral("Data"), C::Data},
            {QStringLiteral("Hora"), QStringLiteral("Hora"), C::Hora},
            {QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), C::Numero},
            {QStringLiteral("Motivo entrega"), QStringLiteral("Motivo")},
            {QStringLiteral("CA"), QStringLiteral("CA")},
            {QStringLiteral("Nº Termo"), QStringLiteral("Termo")},
            {QStringLiteral("Vida útil"), QStringLiteral("VidaUtil"), C::Numero},
            {QStringLiteral("Prev troca"), QStringLiteral("DtPrevista"), C::Data},
            {QStringLiteral("Dt Devolve"), QStringLiteral("DtDevolve"), C::Data},
            {QStringLiteral("Hora Dev"), QStringLiteral("HoraDevolve"), C::Hora},
            {QStringLiteral("Qtd Dev"), QStringLiteral("QtdDevolve"), C::Numero},
            {QStringLiteral("Motivo devolve"), QStringLiteral("MotivoDevolve")},
            {QStringLiteral("Nº Devol"), QStringLiteral("NumeroDevol")}};
}

// Turns an invalid date into an empty QVariant, so a delivery with no return carries no value at
// all instead of a QVariant holding an invalid QDate.
QVariant dataOuNada(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

} // namespace

// Builds and connects the widgets before loading anything, since filtra needs the date fields, the
// model and the grid to exist. Setting the number from code fires neither textEdited nor
// editingFinished, so the opening part shows the first employee and calls filtra itself.
EpiHistoryWindow::EpiHistoryWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    QFont bold;
    auto *layout = faixaDaJanela(this, QStringLiteral("TForm136"),
                                 QStringLiteral("Histórico de entregas e devoluções de EPIs no período"),
                                 QStringLiteral("Histórico de Entregas e Devoluções de EPIs no Período"), &bold);

    auto *top = new QHBoxLayout;
    m_foto = new QLabel(this);
    m_foto->setFixedSize(90, 110);
    m_foto->setScaledContents(true);
    m_foto->hide();
    top->addWidget(m_foto);
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Matrícula"), this), 0, 0);
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("Edit1"));
    m_matricula->setMaxLength(8);
    g->addWidget(m_matricula, 1, 0);
    m_pick = new QToolButton(this);
    m_pick->setText(QStringLiteral("..."));
    g->addWidget(m_pick, 1, 1);
    m_nome = new QLabel(this);
    m_nome->setFont(bold);
    m_nome->hide();
    g->addWidget(m_nome, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Período"), this), 2, 0);
    // Sets m_todo, m_de and m_ate, so it must come before the row below that lays them out.
    datasComTodas(QStringLiteral("Todo"), QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2"), this, &m_todo, &m_de,
                  &m_ate);
    auto *per = new QHBoxLayout;
    per->addWidget(m_de);
    per->addWidget(new QLabel(QStringLiteral("a"), this));
    per->addWidget(m_ate);
    per->addWidget(m_todo);
    per->addStretch(1);
    g->addLayout(per, 3, 0, 1, 3);
    g->setColumnStretch(2, 1);
    top->addLayout(g, 1);
    auto *nota = new QLabel(QStringLiteral("O número do termo de responsabilidade nas devoluções é gravado desde a versão de "
                                           "11/02/2014; devoluções anteriores devem ser identificadas na janela de "
                                           "modificações autorizadas do administrador."),
                            this);
    nota->setWordWrap(true);
    nota->setMaximumWidth(320);
    top->addWidget(nota);
    layout->addLayout(top);

    m_model = new RowsModel(colunas(), this);
    // Column 1, counted from zero, is Descrição in colunas; it takes the stretch.
    m_grid = gradeDeLinhas(m_model, 1, this);
    layout->addWidget(m_grid, 1);

    layout->addWidget(new QLabel(QStringLiteral("Informações no rodapé do relatório:"), this));
    m_rodape = new QPlainTextEdit(this);
    m_rodape->setObjectName(QStringLiteral("rodape"));
    m_rodape->setMaximumHeight(70);
    // QPlainTextEdit has no editingFinished signal, so leaving the memo is caught as a FocusOut
    // event in eventFilter.
    m_rodape->installEventFilter(this);
    layout->addWidget(m_rodape);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *bNovo = new QPushButton(QStringLiteral("Novo"), this);
    auto *bImprime = new QPushButton(QStringLiteral("Imprimir"), this);
    auto *bFecha = new QPushButton(QStringLiteral("Fecha"), this);
    for (QPushButton *b : {bNovo, bImprime, bFecha}) {
        // A push button in a QDialog is auto-default unless told otherwise, and Enter in the
        // number or date fields would then press one of these.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);

    // textEdited comes from the user's editing only, so the eight padded digits that setText puts
    // here are not cut to five.
    connect(m_matricula, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Five typed characters; the picker may put a longer number here.
        if (t.size() > 5)
            m_matricula->setText(t.left(5));
    });
    connect(m_matricula, &QLineEdit::editingFinished, this, &EpiHistoryWindow::saiMatricula);
    connect(m_pick, &QToolButton::clicked, this, &EpiHistoryWindow::pesquisa);
    // clicked is sent for the user's click and not for setChecked, so code that changes the box
    // must set the date fields and refresh by itself.
    connect(m_todo, &QCheckBox::clicked, this, [this](bool on) {
        m_de->setEnabled(!on);
        m_ate->setEnabled(!on);
        filtra();
    });
    connect(m_de, &QLineEdit::editingFinished, this, &EpiHistoryWindow::filtra);
    connect(m_ate, &QLineEdit::editingFinished, this, &EpiHistoryWindow::filtra);
    connect(bNovo, &QPushButton::clicked, this, &EpiHistoryWindow::novo);
    connect(bImprime, &QPushButton::clicked, this, &EpiHistoryWindow::imprime);
    connect(bFecha, &QPushButton::clicked, this, &QDialog::reject);
    resize(1100, 620);

    // Opening: the footer, then the employee with the lowest number.
    m_rodape->setPlainText(EpiHistory::rodape(m_db));
    const EmployeeInfo first = primeiroEmpregado(m_db);
    // With no employee to start from, the number stays empty, the name and photo stay hidden and
    // no rows are loaded.
    if (first.found) {
        m_matricula->setText(first.matricula);
        const CheckEmployee e = CheckList::empregado(m_db, first.matricula);
        mostraEmpregado(e, m_nome, m_foto);
        filtra();
    }
    m_matricula->setFocus();
}

// The event is passed on after the save, so the memo still handles its own loss of focus.
// Switching to another window counts as leaving too.
bool EpiHistoryWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_rodape && e->type() == QEvent::FocusOut)
        gravaRodape();
    return QDialog::eventFilter(o, e);
}

// Returns true only when the footer was written; done relies on this to decide whether the window
// may close.
bool EpiHistoryWindow::gravaRodape()
{
    if (m_gravandoRodape)
        return false; // the refusal's own box took the focus
    // Stays set while the message box is open as well as during the write: the FocusOut that the
    // box causes then returns early instead of writing, and being refused, again.
    m_gravandoRodape = true;
    QString why;
    const bool ok = EpiHistory::gravaRodape(m_db, m_rodape->toPlainText(), &why);
    // Refused, the typed footer stays in the memo with the database's word.
    if (!ok)
        errorWithDetail(QStringLiteral("O rodapé não foi gravado."), why);
    // Must be cleared after success and refusal alike; left set, each later save would return
    // false and done would keep the window open.
    m_gravandoRodape = false;
    return ok;
}

// Fecha and Escape both come here through reject. The footer is written even if a loss of focus
// has saved it before, because Escape can close the window while the cursor is still in the memo.
void EpiHistoryWindow::done(int r)
{
    if (!gravaRodape()) {
        m_rodape->setFocus();
        return;
    }
    QDialog::done(r);
}

// By the time the result is tested, leEmpregado has hidden the photo and padded the field, so only
// the name is left to hide here. For an employee found, filtra queries with the padded text now in
// the field.
void EpiHistoryWindow::saiMatricula()
{
    QString m;
    QSqlError err;
    const CheckEmployee e = leEmpregado(m_db, m_matricula, m_foto, &m, &err);
    if (!e.found) {
        info(QStringLiteral("Empregado não cadastrado"));
        m_nome->hide();
        return;
    }
    mostraEmpregado(e, m_nome, m_foto);
    filtra();
}

// The picker fills the field from code, which sends no editingFinished, so the leaving of the
// field is run by hand.
void EpiHistoryWindow::pesquisa()
{
    escolheEmpregado(m_db, this, m_matricula);
    saiMatricula();
}

bool EpiHistoryWindow::periodoValido()
{
    // Read as no date, a day that does not exist emptied the list without a word.
    return m_todo->isChecked() || datasValidas(m_de, m_ate, &m_avisando);
}

// False stands for two outcomes: a refused period, which returns before m_rows is touched, and a
// failed statement, after which m_rows and the grid have been replaced.
bool EpiHistoryWindow::filtra()
{
    if (!periodoValido())
        return false; // the list stays as it was
    EpiHistory::Periodo p;
    p.todo = m_todo->isChecked();
    if (!p.todo) {
        p.de = m_de->leitura().date;
        p.ate = m_ate->leitura().date;
    }
    QVector<EpiDelivery> rows;
    // A failing statement leaves the list empty, as the window always did.
    const bool ok = EpiHistory::carrega(m_db, m_matricula->text(), p, &rows);
    m_rows = rows;
    mostra();
    return ok;
}

void EpiHistoryWindow::mostra()
{
    reporting::Linhas l;
    l.campos = {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Data"), QStringLiteral("Hora"),
                QStringLiteral("Quantidade"), QStringLiteral("Motivo"), QStringLiteral("CA"), QStringLiteral("Termo"),
                QStringLiteral("VidaUtil"), QStringLiteral("DtPrevista"), QStringLiteral("DtDevolve"),
                QStringLiteral("HoraDevolve"), QStringLiteral("QtdDevolve"), QStringLiteral("MotivoDevolve"),
                QStringLiteral("NumeroDevol")};
    // The values follow the order of campos. A return's time is left out by its own validity, but
    // its quantity by the return date, since a quantity cannot tell by itself that it is missing:
    // an open delivery would otherwise show a figure.
    for (const EpiDelivery &e : m_rows)
        l.linhas << report::Values{e.codigo, e.nome, dataOuNada(e.data), e.hora, e.quantidade, e.motivo, e.ca,
                                   e.numeroTermo, e.vidaUtil, dataOuNada(e.dtPrevista()), dataOuNada(e.dtDevolve),
                                   e.horaDevolve.isValid() ? QVariant(e.horaDevolve) : QVariant(),
                                   e.dtDevolve.isValid() ? QVariant(e.qtdDevolve) : QVariant(), e.motivoDevolve,
                                   e.numeroDevol};
    m_model->setRows(l);
    grid::refit(m_grid);
    // A window with room on the screen shows every column instead of scrolling sideways.
    grid::widenToFit(this, m_grid);
}

// m_rows is emptied before mostra, which draws from it. The period is kept for the next employee.
void EpiHistoryWindow::novo()
{
    m_foto->hide();
    m_nome->hide();
    m_matricula->clear();
    m_rows.clear();
    mostra();
    m_matricula->setFocus();
}

// Prints m_rows as the last filtra left it and reads only the employee, company and footer anew. A
// refused period or an empty list stops it before these reads.
bool EpiHistoryWindow::imprime()
{
    if (!periodoValido())
        return false;
    if (m_rows.isEmpty()) {
        info(QStringLiteral("Não existem registros para este funcionário!"));
        return false;
    }
    EpiHistory::Dados d;
    d.rows = m_rows;
    d.hoje = Clock::current().today();
    d.periodo = m_todo->isChecked() ? QStringLiteral("Período: Todo período")
                                    : QStringLiteral("Período: ") + m_de->texto() + QStringLiteral(" a ") + m_ate->texto();
    QSqlError err;
    {
        // The block ends the snapshot's life before the error box or the preview opens, so neither
        // of them runs while it is held.
        db::ReadSnapshot snap(m_db);
        d.empregado = CheckList::empregado(m_db, m_matricula->text(), &err);
        // Each read waits for the one before to succeed, so err keeps the first failure and is not
        // overwritten by a later read.
        if (!err.isValid())
            d.empresa = CheckList::empresa(m_db, &err);
        if (!err.isValid())
            d.rodape = EpiHistory::rodape(m_db, &err);
    }
    if (err.isValid()) {
        error(db::errorText(err));
        return false;
    }
    reporting::ReportKey key;
    key.numero = 135;
    key.nome = QStringLiteral("RelatoEpi");
    key.tituloPadrao = QStringLiteral("HISTÓRICO DE ENTREGAS E DEVOLUÇÕES DE EPIS");
    reporting::previewRelatorio(m_db, session(), key, EpiHistory::relatorio(d), this, reporting::FonteLogo::Empresa);
    return true;
}

// Must happen in this destructor's body, while m_rows and the other members still exist; the child
// widgets are destroyed later, by the QWidget base.
EpiHistoryWindow::~EpiHistoryWindow()
{
    desligaFilhos(this);
}

} // namespace tav::custody
