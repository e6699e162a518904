/*
 * Builds a checkable list of one employee's held rows of one item kind and sends the checked ones
 * to ReturnRecorder as a single request. The constructor takes kind and employee from the session
 * and, when the employee exists, ends in monta, which fills m_list and m_lines in the same order.
 * saiData and devolve rely on that shared index to get from a check mark to its row. Once the
 * confirmation is answered, devolve calls monta again, so list and rows are always replaced
 * together.
 */
#include "returns/windows/ChosenReturnDialog.h"

#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "returns/windows/ReturnForm.h"
#include "returns/windows/ReturnWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tav::returns {

ChosenReturnDialog::ChosenReturnDialog(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_look(db)
{
    setObjectName(QStringLiteral("TForm99"));
    setWindowTitle(QStringLiteral("Selecionar itens para devolução"));
    m_kind = itemkind::fromAny(session().TipoItemAtual);
    // The session may hold a kind that fromAny does not recognise. EPIs then stand in, because
    // monta and devolve dereference m_kind without a test.
    if (!m_kind)
        m_kind = &itemkind::epis();
    const auto emp = m_look.empregado(session().MatriculaAtual);

    auto *main = new QVBoxLayout(this);
    auto *empRow = new QHBoxLayout;
    auto *mat = new QLabel(emp ? emp->matricula : QString(), this);
    mat->setObjectName(QStringLiteral("DBText2"));
    auto *nome = new QLabel(emp ? emp->nome : QString(), this);
    nome->setObjectName(QStringLiteral("DBText1"));
    empRow->addWidget(mat);
    empRow->addWidget(nome, 1);
    main->addLayout(empRow);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckListBox1"));
    main->addWidget(m_list, 1);
    auto *markAll = new QPushButton(QStringLiteral("Marca/Desmarca todos"), this);
    markAll->setObjectName(QStringLiteral("sButton2"));
    auto *markRow = new QHBoxLayout;
    markRow->addWidget(markAll);
    markRow->addStretch(1);
    main->addLayout(markRow);

    auto *form = new QFormLayout;
    const WhenFields when = addWhenRows(form, this, db, m_look, {"DateEdit1", "MaskEdit1", "RxLookupEdit1", "Edit1"}, false);
    m_data = when.data;
    m_hora = when.hora;
    m_motivo = when.motivo;
    m_recibo = when.recibo;
    main->addLayout(form);
    m_irrecuperavel = new QCheckBox(
        QStringLiteral("ITEM IRRECUPERÁVEL (não retornar estoque) - Esta opção não se aplica a itens CONSUMÍVEIS."), this);
    m_irrecuperavel->setObjectName(QStringLiteral("CheckBox1"));
    main->addWidget(m_irrecuperavel);
    main->addWidget(new QLabel(QStringLiteral("Descrição do motivo ou defeito (em caso de irrecuperável)"), this));
    m_defeito = new QPlainTextEdit(this);
    m_defeito->setObjectName(QStringLiteral("Memo1"));
    m_defeito->setMaximumHeight(60);
    main->addWidget(m_defeito);
    auto *where = new QGroupBox(QStringLiteral("local de armazenagem para devolução..."), this);
    where->setObjectName(QStringLiteral("RadioGroup1"));
    auto *wl = new QVBoxLayout(where);
    // Both buttons have the group box as parent, which makes Qt treat them as exclusive without a
    // QButtonGroup. That is why devolve can read m_abaixo alone.
    m_ladoItem = new QRadioButton(QStringLiteral("Local identificado ao lado do item acim"), where);
    m_abaixo = new QRadioButton(QStringLiteral("Local selecionado abaixo"), where);
    m_ladoItem->setChecked(true);
    wl->addWidget(m_ladoItem);
    wl->addWidget(m_abaixo);
    wl->addWidget(new QLabel(QStringLiteral("Local de armazenagem (caso indicado a opção 2 acima)"), where));
    m_local = new QComboBox(where);
    m_local->setObjectName(QStringLiteral("XDBLookUp2"));
    // The first entry added to an empty combo box becomes the current one, so this blank keeps a
    // real location from being preselected.
    m_local->addItem(QString());
    m_local->addItems(m_look.locais());
    // toggled fires on a change only, so the disabled state that goes with the first option has to
    // be set by hand.
    m_local->setEnabled(false);
    wl->addWidget(m_local);
    main->addWidget(where);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *go = new QPushButton(QStringLiteral("Devolve"), this);
    go->setObjectName(QStringLiteral("sButton1"));
    auto *close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton6"));
    buttons->addWidget(go);
    buttons->addWidget(close);
    main->addLayout(buttons);
    resize(640, 620);

    connect(m_abaixo, &QRadioButton::toggled, m_local, &QWidget::setEnabled);
    connect(markAll, &QPushButton::clicked, this, &ChosenReturnDialog::marcaTodos);
    connect(go, &QPushButton::clicked, this, &ChosenReturnDialog::devolve);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    onFocus(m_data, {}, [this] { saiData(); });
    onFocus(m_motivo, {}, [this] { checkReason(m_motivo, m_look); });

    if (!emp)
        return; // an empty list, no defaults
    // Must precede monta, which queries by m_matricula.
    m_matricula = emp->matricula;
    m_motivo->setCurrentText(QStringLiteral("NORMAL"));
    m_data->setDate(today());
    m_hora->setText(now().time().toString(QStringLiteral("hh:mm")));
    monta();
}

// Refills m_list and m_lines from one query, so that item i of the list is row i of m_lines. A
// failed query counts as no rows. Earlier check marks are lost.
void ChosenReturnDialog::monta()
{
    m_list->clear();
    m_lines = HoldingsQuery(m_db).linhasEscolha(*m_kind, m_matricula).value_or(QList<HoldingsQuery::Line>());
    for (const HoldingsQuery::Line &l : m_lines) {
        auto *it = new QListWidgetItem(l.text, m_list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Qt draws the box only for an item that has a check state, so even the unchecked state
        // must be set.
        it->setCheckState(Qt::Unchecked);
    }
}

// Inverts each mark by itself instead of giving all the same state. With the first of three rows
// checked, one click leaves the first unchecked and the other two checked.
void ChosenReturnDialog::marcaTodos()
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *it = m_list->item(i);
        it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Only warns: the date and the marks stay as they are. It stops at the first checked row delivered
// after the return date, so several such rows give one message. With a return date of 10 May, a
// row delivered on 10 May passes and one of 11 May warns.
void ChosenReturnDialog::saiData()
{
    for (int i = 0; i < m_list->count() && i < m_lines.size(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked && m_lines[i].row.data > m_data->date()) {
            warn(QStringLiteral("ATENÇÃO: Item ") + m_lines[i].row.codigo + QStringLiteral(" com data de entrega posterior!"));
            return;
        }
}

void ChosenReturnDialog::devolve()
{
    // Leaves before the question and before monta, so the marks survive this warning.
    if (m_motivo->currentText().isEmpty()) {
        warn(ReturnRecorder::motivoVazio(false));
        return;
    }
    if (ask(ReturnRecorder::confirmaSelecionados(*m_kind))) {
        MultiRequest rq;
        rq.kind = m_kind;
        rq.matricula = m_matricula;
        rq.usuario = session().UsuarioAtual;
        rq.data = m_data->date();
        rq.hora = m_hora->text();
        rq.motivo = m_motivo->currentText();
        rq.reciboD = m_recibo->text();
        rq.irrecuperavel = m_irrecuperavel->isChecked();
        rq.defeito = m_defeito->toPlainText();
        // The chosen location's text is sent in either case; this flag tells which option was
        // checked.
        rq.usaLocalEscolhido = m_abaixo->isChecked();
        rq.localEscolhido = m_local->currentText();
        QList<int> chosen;
        // Rows are handed over by their custody counter, not by list position. With nothing
        // checked the list goes out empty.
        for (int i = 0; i < m_list->count() && i < m_lines.size(); ++i)
            if (m_list->item(i)->checkState() == Qt::Checked)
                chosen << m_lines[i].row.contador;
        rq.contadores = chosen;
        present(ReturnRecorder(m_db).devolveVarios(rq));
    }
    // Reached after a "no" as well, so either answer clears the marks and reads the rows again.
    monta();
}

} // namespace tav::returns
