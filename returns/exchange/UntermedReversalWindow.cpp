/*
 * Shows the deliveries of one employee that still wait for a term, in one tab per item kind, and
 * reverses either the selected row or a whole tab. carrega() finds the employee and montaListas()
 * fills the lists; each reversal ends by running montaListas() again. m_rows holds the records
 * behind the grids in the same order, so a grid row number is also the index of the record to
 * reverse. The tab index links models, grids, rows and captions.
 */
#include "returns/exchange/UntermedReversalWindow.h"

#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "returns/windows/EmployeeField.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/Helpers.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav::returns {
namespace {
// The tabs in their order: tools, EPIs, misc items.
int indexOf(const ItemKind &k) { return k.letter == QLatin1Char('F') ? 0 : k.letter == QLatin1Char('E') ? 1 : 2; }
// The counterpart of indexOf(), and both must use the same order, because the result indexes the
// arrays of models, grids and rows. In both functions, whatever is neither tools nor EPIs falls to
// the last tab.
const ItemKind &kindAt(int t) { return t == 0 ? itemkind::tools() : t == 1 ? itemkind::epis() : itemkind::miscellaneous(); }
const QString kCaptions[3] = {QStringLiteral("Ferramentas"), QStringLiteral("EPI´s"), QStringLiteral("Itens diversos")};

// Prints four decimals, then cuts trailing zeros and the point: 2.5000 becomes 2.5. The loop ends
// once the point is gone, so 10.0000 becomes 10 and not 1.
QString qty(double v)
{
    QString s = QString::number(v, 'f', 4);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s;
}
} // namespace

UntermedReversalWindow::UntermedReversalWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_employees(db), m_rev(db)
{
    auto *main = employeeWindow(this, QStringLiteral("TForm15"), QStringLiteral("Estorno de itens com status de a enviar"),
                                QStringLiteral("Estorno de itens com status para enviar"));
    auto *top = new QHBoxLayout;
    const EmployeeField emp = employeeField(QStringLiteral("Edit1"), db, top, this);
    m_edit = emp.edit;
    // In a dialog, a focused auto-default button takes Enter as a click. Switching this off here
    // and on the other buttons lets Enter reach keyPressEvent() and move the focus on.
    for (QPushButton *b : {emp.pick, emp.prev, emp.next})
        b->setAutoDefault(false);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("DBText1"));
    QFont bold = m_nome->font();
    bold.setBold(true);
    m_nome->setFont(bold);
    top->addWidget(m_nome, 1);
    m_foto = photoBox(top, this);
    main->addLayout(top);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    for (int t = 0; t < 3; ++t) {
        const ItemKind &k = kindAt(t);
        // The order must match the values montaListas() puts together. Tools and EPIs have twelve
        // columns; misc items have eleven, as they carry no sector.
        QStringList cols = {QStringLiteral("Matr."), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Código"),
                            QStringLiteral("Patrimônio"),
                            t == 0 ? QStringLiteral("Ferramenta") : t == 1 ? QStringLiteral("EPI") : QStringLiteral("Item"),
                            QStringLiteral("Qtd"), QStringLiteral("Un"), QStringLiteral("Motivo")};
        if (t < 2)
            cols << QStringLiteral("Setor");
        cols << QStringLiteral("VU") << QStringLiteral("Local");
        m_models[t] = new RowsModel(cols, this);
        // Column 6 is the quantity, and the item name passed to listGrid() is column 5. Both stand
        // before the optional sector column, so the same numbers are right in all three tabs.
        m_models[t]->setRightAligned(6);
        auto *page = new QWidget(m_tabs);
        auto *pl = new QVBoxLayout(page);
        QTableView *g = listGrid(QStringLiteral("DBGrid%1").arg(t + 1), m_models[t], 5, page);
        m_grids[t] = g;
        pl->addWidget(g, 1);
        auto *bl = new QHBoxLayout;
        auto *one = new QPushButton(QStringLiteral("Estorna item selecionado"), page);
        one->setObjectName(t == 0 ? QStringLiteral("sButton5") : t == 1 ? QStringLiteral("sButton6") : QStringLiteral("sButton7"));
        one->setAutoDefault(false);
        auto *all = new QPushButton(QStringLiteral("Estorna geral"), page);
        all->setObjectName(t == 0 ? QStringLiteral("sButton1") : t == 1 ? QStringLiteral("sButton4") : QStringLiteral("sButton8"));
        all->setAutoDefault(false);
        bl->addWidget(one);
        bl->addWidget(all);
        bl->addStretch(1);
        pl->addLayout(bl);
        m_tabs->addTab(page, kCaptions[t]);
        // Capturing k by reference refers to the ItemKind object itself, not to the loop's local
        // name, so these objects must live at least as long as the window.
        connect(one, &QPushButton::clicked, this, [this, &k] { estornaSelecionado(k); });
        connect(all, &QPushButton::clicked, this, [this, &k] { estornaGeral(k); });
        // A tab of a kind the user may not handle cannot be reached.
        m_tabs->setTabVisible(t, session().direitos.value(k.rightColumn) != QLatin1String("N"));
    }
    main->addWidget(m_tabs, 1);

    auto *bar = new QHBoxLayout;
    auto *novo = new QPushButton(QStringLiteral("Novo funcionário"), this);
    novo->setObjectName(QStringLiteral("sButton2"));
    novo->setAutoDefault(false);
    auto *f2 = new QPushButton(QStringLiteral("F2"), this);
    f2->setObjectName(QStringLiteral("sBitBtn1"));
    f2->setAutoDefault(false);
    f2->setVisible(session().leitorBiometrico());
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton3"));
    close->setAutoDefault(false);
    bar->addWidget(novo);
    bar->addWidget(f2);
    bar->addStretch(1);
    bar->addWidget(close);
    main->addLayout(bar);
    resize(960, 560);

    wireEmployeeField(emp, m_db, this, [this] { carrega(); }, [this](bool anterior) { navega(anterior); });
    connect(novo, &QPushButton::clicked, this, &UntermedReversalWindow::novoFuncionario);
    connect(f2, &QPushButton::clicked, this, &UntermedReversalWindow::leitorBiometrico);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The first employee is shown, with the lists.
    const QString first = m_employees.primeiraMatricula();
    // Loading comes after the tabs are built, because carrega() writes to their captions and
    // models.
    if (!first.isEmpty()) {
        m_edit->setText(first);
        carrega();
    }
    m_edit->setFocus();
}

QTableView *UntermedReversalWindow::grid(const ItemKind &kind) const { return m_grids[indexOf(kind)]; }
int UntermedReversalWindow::tabIndex(const ItemKind &kind) const { return indexOf(kind); }

void UntermedReversalWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter is kept away from QDialog, which would press a default button. Escape still goes
    // through and closes the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild(); // Enter moves to the next control
        return;
    }
    QDialog::keyPressEvent(event);
}

// Records and models are emptied together, because a grid row number is used as an index into
// m_rows. The session's employee number is not touched here.
void UntermedReversalWindow::limpa()
{
    m_foto->hide();
    m_edit->clear();
    m_nome->clear();
    m_matricula.clear();
    for (int t = 0; t < 3; ++t) {
        m_rows[t].clear();
        m_models[t]->setRows({});
        m_tabs->setTabText(t, kCaptions[t]);
    }
}

// m_matricula changes only after the employee is found. After a failed lookup it therefore still
// names the owner of the lists on screen, and a reversal still acts on the rows shown. An empty
// field only hides the photo.
void UntermedReversalWindow::carrega()
{
    m_foto->hide();
    if (m_edit->text().trimmed().isEmpty())
        return;
    const QString m = NormalizaMatricula(m_edit->text(), false);
    m_edit->setText(m);
    for (int t = 0; t < 3; ++t)
        m_tabs->setTabText(t, kCaptions[t]);
    const auto e = m_employees.empregado(m);
    if (!e) {
        error(QStringLiteral("Empregado não encontrado"));
        return; // the lists stay as they were
    }
    session().MatriculaAtual = m;
    m_matricula = e->matricula;
    m_nome->setText(e->nome);
    showPhoto(m_foto, e->foto);
    m_foto->show();
    montaListas();
}

void UntermedReversalWindow::montaListas()
{
    for (int t : {1, 0, 2}) { // EPIs, tools, misc items, as the lists open
        const ItemKind &k = kindAt(t);
        // A hidden tab gets an empty list without any query.
        m_rows[t] = m_tabs->isTabVisible(t) ? m_rev.linhas(k, m_matricula) : QVector<UntermedRow>();
        QVector<QVector<QVariant>> rows;
        for (const UntermedRow &r : m_rows[t]) {
            // The sector is added only for the first two tabs, in step with the headings set in
            // the constructor.
            QVector<QVariant> v = {r.matricula, shownDate(r.data),
                                   r.hora.toString(QStringLiteral("HH:mm:ss")), r.codigo, r.patrimonio, r.nome,
                                   qty(r.quantidade), r.unidade, r.motivo};
            if (t < 2)
                v << r.setor;
            v << r.vidaUtil << r.local;
            rows << v;
        }
        m_models[t]->setRows(rows);
        // Three rows give "Ferramentas (3)"; an empty list shows the bare caption.
        m_tabs->setTabText(t, rows.isEmpty() ? kCaptions[t]
                                             : kCaptions[t] + QStringLiteral(" (%1)").arg(rows.size()));
    }
}

// Steps from the last employee found, even if the field now shows a number that was not found; the
// typed text counts only while nobody is loaded.
void UntermedReversalWindow::navega(bool anterior)
{
    showNeighbour(m_edit, m_employees.vizinha(m_matricula.isEmpty() ? m_edit->text() : m_matricula, anterior),
                  [this] { carrega(); });
}

void UntermedReversalWindow::estornaSelecionado(const ItemKind &kind)
{
    const int t = indexOf(kind);
    // Without a current cell the row is -1, and the check below then ends the method quietly.
    const int row = m_grids[t]->currentIndex().row();
    if (row < 0 || row >= m_rows[t].size())
        return;
    // A copy, so that the question and the reversal deal with the same record whatever happens to
    // the list in between.
    const UntermedRow r = m_rows[t][row];
    if (!ask(UntermedReversal::pergunta(r.nome)))
        return;
    const UntermedResult res = m_rev.estorna(kind, r.contador, r.codigo);
    if (!res.ok && !res.message.isEmpty())
        (res.failed ? error : warn)(res.message, QString());
    // Reloaded whatever the result was: a row that is no longer pending means that the list on
    // screen is out of date.
    montaListas();
}

void UntermedReversalWindow::estornaGeral(const ItemKind &kind)
{
    const int t = indexOf(kind);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool yes = ask(UntermedReversal::perguntaGeral());
    // Stays at its defaults when the clerk says no, so neither message below appears.
    UntermedRun run;
    if (yes) {
        // Only the counters of the rows on screen are handed over; a delivery added since the list
        // was read is left alone.
        QVector<int> ids;
        for (const UntermedRow &r : m_rows[t])
            ids << r.contador;
        run = m_rev.estornaGeral(kind, ids);
    }
    // Qt stacks override cursors, so this one call must match the one above on both answers.
    QApplication::restoreOverrideCursor();
    if (run.failed)
        error(run.error);
    else if (!run.messages.isEmpty())
        warn(run.messages.join(QLatin1Char('\n')));
    // Needed after a database error too, because the rows handled before it are already reversed.
    montaListas();
}

void UntermedReversalWindow::novoFuncionario()
{
    limpa();
    m_edit->setFocus();
}

void UntermedReversalWindow::leitorBiometrico()
{
    limpa();
    // limpa() leaves the session alone, so its number is cleared here; nobody is current until the
    // reader's callback loads an employee.
    session().MatriculaAtual.clear();
    readEmployee(m_db, m_reader, m_edit, [this] { carrega(); });
}

} // namespace tav::returns
