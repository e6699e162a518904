/*
 * Issues return terms to employees with pending returns, or previews one through a separate call.
 * reloadLists fills one list per kind; a typed number or a double-clicked row goes through
 * localizaEmpregado, which sets m_matriculaTermo and m_temPendencia for the ticked kind. options()
 * reads the widgets at the moment of use. Both print actions meet in registraTermos, which runs
 * m_issuer and then formShow, so the window starts over with fresh lists.
 */
#include "terms/returnterms/windows/ReturnTermWindow.h"
#include "terms/returnterms/windows/ReturnTermOptions.h"
#include "terms/returnterms/windows/WindowGuard.h"

#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "terms/windows/TermWidgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace tav::terms {

namespace {
// Pages, check boxes, models and grids are indexed in this order, so it cannot change in one place
// alone.
const Kind kKinds[3] = {Kind::Epi, Kind::Tools, Kind::Misc};
const QString kNoEmployee = QStringLiteral("Deve ser informado o empregado");

QStringList returnKindLabels()
{
    return {returnTermKind(kKinds[0]).label, returnTermKind(kKinds[1]).label, returnTermKind(kKinds[2]).label};
}
} // namespace

// Builds the widgets and connects them; the lists stay empty until the first show runs formShow.
// The window deletes itself when closed, so a pointer to it must not be used after that.
ReturnTermWindow::ReturnTermWindow(QSqlDatabase db, QWidget *parent, QString settingsPath)
    : QWidget(parent), m_db(db), m_issuer(db)
{
    setObjectName(QStringLiteral("TForm68"));
    setWindowTitle(QStringLiteral("Emissão de termo de devolução"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_titles = returnTermTitles(settingsPath);

    auto *root = new QVBoxLayout(this);
    auto *banner = termBanner(QStringLiteral("EMISSÃO DE TERMO DE DEVOLUÇÃO"), this);
    banner->setObjectName(QStringLiteral("Panel2"));
    root->addWidget(banner);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);

    // Left: the employees with pending returns, one page per kind.
    const QStringList heads{QStringLiteral("Matrícula"), QStringLiteral("Nome")};
    // The digits in the grid names do not follow the pages: page 0 holds DBGrid2 and page 1
    // DBGrid1. Code goes by the index k, which matches kKinds.
    m_tabs = kindPages(this,
                       {KindPage{QStringLiteral("DBGrid2"), returnTermKind(kKinds[0]).tab, heads},
                        KindPage{QStringLiteral("DBGrid1"), returnTermKind(kKinds[1]).tab, heads},
                        KindPage{QStringLiteral("DBGrid3"), returnTermKind(kKinds[2]).tab, heads}},
                       m_models, m_grids, [this](int k, int row) { gridDoubleClicked(k, row); });
    // Changing the page ticks its kind, without a look-up.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { tickKind(i); });
    body->addWidget(m_tabs, 3);

    auto *info = new QWidget(this);
    auto *right = new QVBoxLayout(info);
    right->addLayout(employeeRow(info, QStringLiteral("Informe a matrícula"), QStringLiteral("Label3"), &m_matricula,
                                 &m_nome, &m_foto));
    connect(m_matricula, &QLineEdit::editingFinished, this, &ReturnTermWindow::localizaEmpregado);

    auto *kinds = kindBoxes(info, returnKindLabels(), {"CheckBox1", "CheckBox2", "CheckBox3"}, m_kinds);
    // The callback looks the employee up again because the pending mark belongs to a kind: the
    // same number may be pending for tools and not for EPI.
    linkKindBoxes(m_kinds, m_tabs, this, [this] { localizaEmpregado(); });
    kinds->addStretch(1);
    right->addLayout(kinds);

    auto *group = new QButtonGroup(this);
    right->addWidget(termTypeBox(
        info, {QStringLiteral("Padrão devolução"), QStringLiteral("Roubo/extravio ou perda"), QStringLiteral("Diária")},
        m_types, group));

    m_panel1 = ticketPanel(info, QStringLiteral("Panel1"), group, &m_colunas40, &m_termica);
    m_direta = new QCheckBox(QStringLiteral("Impressão direta para a impressora (sem visualização)"), m_panel1);
    m_direta->setObjectName(QStringLiteral("CheckBox4"));
    // Placed inside the ticket panel, so the daily type hides this choice together with the two
    // printers.
    m_panel1->layout()->addWidget(m_direta);
    right->addWidget(m_panel1);

    auto *obsBox = new QGroupBox(QStringLiteral("Observações:"), info);
    auto *ol = new QVBoxLayout(obsBox);
    m_obs = observationsMemo(obsBox);
    ol->addWidget(m_obs);
    right->addWidget(obsBox);

    m_hidden = new HiddenFieldsBox(info);
    m_hidden->setTitle(QStringLiteral("NO TERMO DE DEVOLUÇÃO NÃO MOSTRAR OS CAMPOS (EPI E FERRAMENTAS)"));
    right->addWidget(m_hidden);

    auto *valueRow = new QHBoxLayout;
    m_semVale = new QCheckBox(QStringLiteral("Referência a vale"), info);
    m_semVale->setObjectName(QStringLiteral("CheckBox10"));
    m_valueLabel = new QLabel(QStringLiteral("Mostrar campo"), info);
    m_valueLabel->setObjectName(QStringLiteral("Label7"));
    m_valor = new QCheckBox(QStringLiteral("Valor do item"), info);
    m_valor->setObjectName(QStringLiteral("CheckBox12"));
    valueRow->addWidget(m_semVale);
    valueRow->addSpacing(20);
    valueRow->addWidget(m_valueLabel);
    valueRow->addWidget(m_valor);
    valueRow->addStretch(1);
    right->addLayout(valueRow);
    right->addStretch(1);

    auto *buttons = new QHBoxLayout;
    m_consulta = new QPushButton(QStringLiteral("Consulta Termo"), this);
    m_consulta->setObjectName(QStringLiteral("sButton4"));
    m_consulta->setToolTip(QStringLiteral("Clique aqui apenas para visulizar o termo de devolução. Nesta opção o status "
                                          "não será gravado como devolvido."));
    m_imprime = new QPushButton(QStringLiteral("Imprime termo"), this);
    m_imprime->setObjectName(QStringLiteral("sButton1"));
    m_imprime->setToolTip(QStringLiteral("Clique aqui para imprimir o termo de devolução. Nesta opção o status será "
                                         "gravado como devolvido."));
    m_todos = new QPushButton(QStringLiteral("Impressão Todos os termos"), this);
    m_todos->setObjectName(QStringLiteral("sButton5"));
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("sButton3"));
    addButtons(buttons, {m_consulta, m_imprime, m_todos, m_fecha}, 40);
    connect(m_consulta, &QPushButton::clicked, this, &ReturnTermWindow::consulta);
    connect(m_imprime, &QPushButton::clicked, this, &ReturnTermWindow::imprimeTermo);
    connect(m_todos, &QPushButton::clicked, this, &ReturnTermWindow::imprimeTodos);
    connect(m_fecha, &QPushButton::clicked, this, &QWidget::close);

    addScrolledOptions(body, info, buttons, this, 2);
    resize(1050, 640);
}

void ReturnTermWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window is shown again, for example after being hidden.
    // formShow clears the employee, so repeating it there would wipe what the user had entered.
    if (m_firstShow.once()) {
        formShow();
    }
}

QString ReturnTermWindow::title(Kind kind) const
{
    return returnTermTitle(m_titles, kind, termTypeOf(m_types));
}

// Puts the window back to its start: no employee, lists read again, cursor in the number field. It
// also runs after an issue. The term type and the printer boxes are not touched, so they carry
// over to the next employee.
void ReturnTermWindow::formShow()
{
    applyValueOption(m_valueLabel, m_valor, TermData(m_db).valueOption());
    clearEmployee(m_matricula, m_nome, m_foto, m_kinds);
    reloadLists();
    showFirstPage(m_tabs);
    m_matricula->setFocus();
}

// Column 0 must stay the matrícula: gridDoubleClicked copies it into the field, and imprimeTodos
// takes that column as the list of employees to issue for.
void ReturnTermWindow::reloadLists()
{
    for (int k = 0; k < 3; ++k) {
        fillPage(m_tabs, k, m_models[k], returnTermKind(kKinds[k]).tab,
                 m_issuer.data().pendingEmployees(returnTermKind(kKinds[k])), [](const PendingReturnEmployee &e) {
                     return QList<QStandardItem *>{new QStandardItem(e.matricula), new QStandardItem(e.nome)};
                 });
    }
}

// Gives -1 when no kind is ticked, which callers must test before using it as an index.
int ReturnTermWindow::kindIndex() const
{
    return tickedIndex(m_kinds, -1);
}

void ReturnTermWindow::tickKind(int index)
{
    tickOnly(m_kinds, index);
}

// Resolves the typed number into m_matriculaTermo and notes whether that employee has something
// pending. An empty field just blanks the photo and leaves the earlier results alone, so callers
// that need them check for empty text first.
void ReturnTermWindow::localizaEmpregado()
{
    showPhoto(m_foto, {}, false);
    if (m_matricula->text().isEmpty())
        return;
    // Cleared before the look-up, so leaving early, with no employee shown or no kind ticked,
    // cannot keep the previous employee's answer.
    m_temPendencia = false;
    TermData data(m_db);
    if (!showEmployee(data, m_matricula, m_nome, m_foto, &m_matriculaTermo))
        return;
    // The pending check goes through the list already loaded for the kind, so it is as fresh as
    // the last reloadLists.
    const int k = kindIndex();
    if (k >= 0)
        m_temPendencia = markPending(m_models[k], m_matriculaTermo, m_nome);
}

// The kind comes first, since localizaEmpregado picks the list to search by the ticked box. The
// look-up is called by hand because setText does not emit editingFinished.
void ReturnTermWindow::gridDoubleClicked(int kind, int row)
{
    tickKind(kind);
    m_matricula->setText(m_models[kind]->item(row, 0)->text());
    localizaEmpregado();
}

ReturnIssueOptions ReturnTermWindow::options() const
{
    ReturnIssueOptions o;
    const int k = kindIndex();
    // Index 0 stands in for "none ticked" to keep the array access in range; registraTermos and
    // consulta do not get this far without a kind.
    o.kind = kKinds[k < 0 ? 0 : k];
    o.type = termTypeOf(m_types);
    o.title = title(o.kind);
    o.ticket = m_colunas40->isChecked() || m_termica->isChecked();
    o.direct = m_direta->isChecked();
    o.observacoes = m_obs->toPlainText();
    o.hidden = m_hidden->value();
    o.semVale = m_semVale->isChecked();
    // A hidden box counts as off even if it is still ticked.
    o.showValue = !m_valor->isHidden() && m_valor->isChecked();
    return o;
}

// Issues for the given employees and gathers the problems into one warning: failures "A" and "B"
// plus a stop message "C" appear together, parted by blank lines. With no kind ticked nothing is
// issued, and m_last is left empty.
void ReturnTermWindow::registraTermos(const QStringList &matriculas)
{
    m_last = ReturnIssueOutcome();
    if (kindIndex() >= 0) {
        m_last = m_issuer.registraTermos(matriculas, options(), sessionContext(), this);
        QStringList messages = m_last.failures;
        if (m_last.stopped)
            messages << m_last.message;
        if (!messages.isEmpty())
            tav::warn(messages.join(QStringLiteral("\n\n")));
    }
    // Has to come last: it clears the employee and the kind boxes that options() reads, and it
    // reloads the lists so that they show what is pending after the issue.
    formShow();
}

void ReturnTermWindow::imprimeTermo()
{
    if (m_matricula->text().isEmpty()) {
        tav::warn(kNoEmployee);
        return;
    }
    if (tav::ask(QStringLiteral("Deseja realmente imprimir o termo ?"))) {
        // Taken from the field again and padded, "123" giving "00000123", so the issue does not
        // rest on an earlier look-up.
        m_matriculaTermo = m_matricula->text().rightJustified(8, QLatin1Char('0'));
        registraTermos({m_matriculaTermo});
        return;
    }
    // Declining the question also resets the window.
    formShow();
}

void ReturnTermWindow::imprimeTodos()
{
    if (m_matricula->text().isEmpty()) {
        tav::warn(kNoEmployee);
        return;
    }
    if (!tav::ask(QStringLiteral("Deseja realmente imprimir todos os termos ?")))
        return;
    // The index is read before the lists are reloaded and then selects the model, so the issue
    // covers the kind ticked when the user confirmed.
    const int k = kindIndex();
    if (k < 0) {
        formShow();
        return;
    }
    // The list read again: what is pending now.
    reloadLists();
    registraTermos(firstColumn(m_models[k]));
}

// Hands one employee's term to the issuer's consulta and not to registraTermos. It does not call
// formShow, so the employee stays in place and can be printed next.
void ReturnTermWindow::consulta()
{
    if (m_matricula->text().isEmpty()) {
        tav::warn(kNoEmployee);
        return;
    }
    // Looked up afresh, as number or kind may have changed since. If that fails, m_temPendencia is
    // false and the test below stops an older m_matriculaTermo from being used.
    localizaEmpregado();
    if (kindIndex() < 0 || !m_temPendencia)
        return;
    QString message;
    m_issuer.consulta(m_matriculaTermo, options(), sessionContext(), this, &message);
    if (!message.isEmpty())
        tav::warn(message);
}

// Done here because the children are deleted later, in QWidget's destructor, when m_issuer and the
// other members no longer exist.
ReturnTermWindow::~ReturnTermWindow()
{
    // A field losing its focus while the window goes must not call back into it.
    disconnectChildren(this);
}

} // namespace tav::terms
