/*
 * Lists deliveries with a tick box per line and sends the ticked ones back to stock. The session
 * supplies employee, item kind and origin screen: formShow reads them, maskEdit1Exit settles the
 * employee, and monta fills the list. With TelaOrigem "70" the lines are read from and returned
 * through a CounterList, otherwise through m_bts. m_lines and the visible list run in parallel,
 * row i of one being line i of the other, and sButton1Click relies on that to find what was
 * ticked.
 */
#include "deliveries/batch/BackToStockWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "deliveries/counter/CounterList.h"
#include "deliveries/counter/CounterWindow.h"
#include "deliveries/rules/DeliveryRules.h"
#include "platform/Prompt.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav::deliveries {

// counter is kept as a plain pointer and not deleted here, so a list passed in must outlive the
// window.
BackToStockWindow::BackToStockWindow(QSqlDatabase db, QWidget *parent, CounterList *counter)
    : parts::EnterDialog(parent), m_db(db), m_bts(db), m_counter(counter)
{
    setObjectName(QStringLiteral("TForm100"));
    setWindowTitle(QStringLiteral("Seleciona itens para excluir da relação de entregas e devolver ao estoque"));
    setModal(true);
    resize(760, 520);
    auto *lay = new QVBoxLayout(this);
    auto *titulo = new QLabel(QStringLiteral("Selecionar itens p/ retornar ao estoque"), this);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    titulo->setFont(f);
    lay->addWidget(titulo);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckListBox1"));
    lay->addWidget(m_list, 1);
    auto *emp = new QHBoxLayout;
    emp->addWidget(new QLabel(QStringLiteral("Matrícula"), this));
    m_matricula = new QLineEdit(this);
    m_matricula->setObjectName(QStringLiteral("MaskEdit1"));
    m_matricula->setMaxLength(8);
    m_matricula->setFixedWidth(m_matricula->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    emp->addWidget(m_matricula);
    m_picker = new QToolButton(this);
    m_picker->setObjectName(QStringLiteral("SpeedButton1"));
    m_picker->setText(QStringLiteral("..."));
    emp->addWidget(m_picker);
    emp->addWidget(new QLabel(QStringLiteral("Nome"), this));
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("Label3"));
    emp->addWidget(m_nome, 1);
    lay->addLayout(emp);
    auto *bts = new QHBoxLayout;
    bts->addStretch(1);
    m_retorna = new QPushButton(QStringLiteral("Retorna ao estoque"), this);
    m_retorna->setObjectName(QStringLiteral("sButton1"));
    m_retorna->setAutoDefault(false);
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("sButton2"));
    m_fecha->setAutoDefault(false);
    bts->addWidget(m_retorna);
    bts->addWidget(m_fecha);
    lay->addLayout(bts);

    // Disabling a focused field moves the focus away, which can emit editingFinished; the test
    // keeps that from reloading the list once formShow has fixed the employee.
    connect(m_matricula, &QLineEdit::editingFinished, this, [this] {
        if (m_matricula->isEnabled())
            maskEdit1Exit();
    });
    connect(m_picker, &QToolButton::clicked, this, &BackToStockWindow::speedButton1Click);
    connect(m_retorna, &QPushButton::clicked, this, &BackToStockWindow::sButton1Click);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);
}

bool BackToStockWindow::counterMode() const { return session().TelaOrigem == QLatin1String("70"); }

// Can be null when no list was passed in and the counter window has none in use, so callers test
// the result.
CounterList *BackToStockWindow::counter() const { return m_counter ? m_counter : CounterWindow::listaEmUso(); }

void BackToStockWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    formShow();
}

void BackToStockWindow::formShow()
{
    const Session &s = session();
    // A word that names no kind gives null; monta then leaves the list empty and sButton1Click
    // returns at once.
    m_kind = itemkind::fromWord(s.TipoItemAtual);
    m_matricula->setText(s.MatriculaAtual);
    // Looked up first, so that a blank or unknown number in the session does not go through the
    // typed-entry check.
    if (carregaEmpregado(m_db, s.MatriculaAtual.trimmed()).found)
        maskEdit1Exit();
    const bool counterMode = this->counterMode();
    m_matricula->setEnabled(!counterMode);
    m_picker->setEnabled(!counterMode);
}

// Takes over the employee in the field and rebuilds the list. When the number is not found it
// returns early, so m_empregado, the name and the list go on describing the last employee found.
void BackToStockWindow::maskEdit1Exit()
{
    QString mat;
    const std::optional<EmployeeInfo> e = parts::typedEmployee(m_db, m_matricula, &mat);
    if (!e || !e->found)
        return;
    m_empregado = mat;
    m_nome->setText(e->nome);
    if (e->demitido)
        info(QStringLiteral("Este empregado está registrado como DEMITIDO."));
    monta();
}

void BackToStockWindow::speedButton1Click()
{
    m_matricula->setText(session().MatriculaAtual);
    pickers::chooseEmployee(m_db, this);
    // The picker hands its choice over in the session, not through its return value, so the field
    // is read again from there.
    m_matricula->setText(session().MatriculaAtual);
    maskEdit1Exit();
}

// Rebuilds m_lines and the visible list together; both are emptied before the kind is tested so
// that they cannot drift apart.
void BackToStockWindow::monta()
{
    m_list->clear();
    m_lines.clear();
    if (!m_kind)
        return;
    if (counterMode()) {
        if (CounterList *c = counter())
            m_lines = BackToStock::doBalcao(*c, *m_kind);
    } else {
        m_lines = m_bts.pendentes(*m_kind, m_empregado);
    }
    for (const BackToStockLine &l : m_lines) {
        auto *it = new QListWidgetItem(l.texto(), m_list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Qt draws no check box until an item has a check state, so the flag alone would not be
        // enough.
        it->setCheckState(Qt::Unchecked);
    }
}

void BackToStockWindow::sButton1Click()
{
    if (!m_kind)
        return;
    // Uses the employee the list was built for, not the text in the field, which may have been
    // changed since.
    session().MatriculaAtual = m_empregado;
    QString question;
    if (*m_kind == itemkind::tools())
        question = QStringLiteral("Confirma a devolução da(s) ferramenta(s) selecionada(s) para o estoque ?");
    else if (*m_kind == itemkind::miscellaneous())
        question = QStringLiteral("Confirma a devolução do(s) item(s) selecionada(s) para o estoque ?");
    else
        question = QStringLiteral("Confirma a devolução do(s) EPI(s) selecionado(s) para o estoque ?");
    if (ask(question)) {
        QVector<int> ticked;
        for (int i = 0; i < m_list->count() && i < m_lines.size(); ++i)
            if (m_list->item(i)->checkState() == Qt::Checked)
                ticked << m_lines.at(i).contador;
        BackToStock::RunResult r;
        if (counterMode()) {
            if (CounterList *c = counter())
                r = BackToStock::retornaDoBalcao(*c, *m_kind, ticked);
        } else {
            r = m_bts.retornaPendentes(*m_kind, ticked);
        }
        if (!r.ok) {
            error(r.error);
            return; // the run stopped there; the list is not rebuilt
        }
        // Refused lines do not make the run fail; their reasons are shown in one message and the
        // list is still reread below.
        if (!r.refusals.isEmpty())
            warn(r.refusals.join(QLatin1Char('\n')));
    }
    monta();
}

} // namespace tav::deliveries
