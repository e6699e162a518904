/*
 * Lists the requests of a period with tick boxes and previews a printed report of the ticked ones.
 * atualiza fills m_entries and m_list together, so row i of one is row i of the other, and checked
 * relies on this to turn ticks back into entries. The four signature captions are loaded through
 * m_rl, stored one at a time as they are edited, and read again by imprime before the report is
 * built.
 */
#include "purchasing/requests/windows/RequestListWindow.h"

#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "platform/report/Report.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav::requests {

RequestListWindow::RequestListWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db), m_rl(db)
{
    setObjectName(QStringLiteral("TForm81"));
    setWindowTitle(QStringLiteral("Relação de solicitações"));
    auto *title = new QLabel(QStringLiteral("Relação de solicitações"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    title->setFont(f);
    m_de = new QDateEdit(this);
    m_ate = new QDateEdit(this);
    // editingFinished fires on Enter or on leaving the box, so a half-typed date does not reload
    // the list.
    for (QDateEdit *d : {m_de, m_ate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        connect(d, &QDateEdit::editingFinished, this, &RequestListWindow::atualiza);
    }
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Período"), this));
    period->addWidget(m_de);
    period->addWidget(new QLabel(QStringLiteral("a"), this));
    period->addWidget(m_ate);
    period->addStretch();
    m_list = new QListWidget(this);
    auto *caps = new QGridLayout;
    const QStringList boxes{QStringLiteral("Responsável pela solicitação"), QStringLiteral("Responsável pela autorização"),
                            QStringLiteral("Responsável pela área"), QStringLiteral("Responsável pela área (ex financeira)")};
    // The index i ties together the tick box, the caption box, the stored caption and the report
    // option, so a change of order here must be made in all of them.
    for (int i = 0; i < 4; ++i) {
        m_bloco[i] = new QCheckBox(boxes[i], this);
        m_bloco[i]->setChecked(true);
        m_nome[i] = new QLineEdit(this);
        m_nome[i]->setMaxLength(50);
        // Wide enough for the longest default caption, so a clerk reads it whole.
        m_nome[i]->setMinimumWidth(m_nome[i]->fontMetrics().horizontalAdvance(QStringLiteral("RESPONSÁVEL PELA AUTORIZAÇÃO"))
                                   + 16);
        caps->addWidget(m_bloco[i], i, 0);
        caps->addWidget(m_nome[i], i, 1);
        // Only this caption is written, so another workstation's edit of the company row stays.
        connect(m_nome[i], &QLineEdit::editingFinished, this, [this, i] {
            // Qt sets the modified flag on typing and clears it in setText, so tabbing through a
            // caption writes nothing. Clearing it after the save keeps a second editingFinished,
            // as when Enter is followed by leaving the box, from writing again.
            if (m_nome[i]->isModified())
                m_rl.gravaLegenda(i, m_nome[i]->text());
            m_nome[i]->setModified(false);
        });
    }
    m_ultimo = new QCheckBox(QStringLiteral("Inclui último preço/data da última compra"), this);
    m_estoque = new QCheckBox(QStringLiteral("Inclui campo qtdade em estoque"), this);
    m_assin = new QCheckBox(QStringLiteral("Inclui campo para assinaturas"), this);
    for (QCheckBox *c : {m_ultimo, m_estoque, m_assin})
        c->setChecked(true);
    auto *imprime = new QPushButton(QStringLiteral("Imprime"), this);
    auto *fecha = new QPushButton(QStringLiteral("Fecha"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(imprime);
    buttons->addWidget(fecha);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addLayout(period);
    lay->addWidget(new QLabel(QStringLiteral("Solicitações para o período"), this));
    lay->addWidget(m_list, 1);
    lay->addLayout(caps);
    lay->addWidget(m_ultimo);
    lay->addWidget(m_estoque);
    lay->addWidget(m_assin);
    lay->addLayout(buttons);
    connect(imprime, &QPushButton::clicked, this, &RequestListWindow::imprime);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);

    m_rl.preencheLegendas(); // a failure is ignored
    const auto l = m_rl.legendas();
    for (int i = 0; i < 4; ++i)
        m_nome[i]->setText(l[i]);
    const auto p = m_rl.periodoPadrao(QDate::currentDate());
    m_de->setDate(p.first);
    m_ate->setDate(p.second);
    // setDate emits no editingFinished, so the first fill has to be asked for here, once both
    // dates are set.
    atualiza();
    m_de->setFocus();
}

// Reloads the period and rebuilds both lists in the same order. Ticks are not carried over: after
// a change of date every request starts unticked.
void RequestListWindow::atualiza()
{
    m_entries = m_rl.atualiza(m_de->date(), m_ate->date());
    m_list->clear();
    for (const ListEntry &e : m_entries) {
        auto *it = new QListWidgetItem(e.text(), m_list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a tick box only for an item that has a check state, so Unchecked must be set
        // explicitly.
        it->setCheckState(Qt::Unchecked);
    }
}

QList<ListEntry> RequestListWindow::checked() const
{
    // Walks by position, so ticks on rows 0 and 2 give entries 0 and 2, in list order. The double
    // bound keeps the index inside both lists.
    QList<ListEntry> out;
    for (int i = 0; i < m_list->count() && i < m_entries.size(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            out << m_entries[i];
    return out;
}

ListOptions RequestListWindow::options() const
{
    ListOptions o;
    o.ultimoPreco = m_ultimo->isChecked();
    o.qtdEstoque = m_estoque->isChecked();
    o.assinaturas = m_assin->isChecked();
    for (int i = 0; i < 4; ++i)
        o.blocos[i] = m_bloco[i]->isChecked();
    return o;
}

void RequestListWindow::imprime()
{
    m_rl.preencheLegendas();
    const QList<ListEntry> sel = checked();
    if (sel.isEmpty()) {
        Prompt::current().message(Prompt::Kind::Information, QStringLiteral("Nenhuma seleção!"), windowTitle());
        return;
    }
    // The captions are read again, and the same copy goes to the boxes and to the report, so the
    // screen and the paper agree.
    const auto l = m_rl.legendas();
    for (int i = 0; i < 4; ++i)
        m_nome[i]->setText(l[i]);
    reporting::previewRelatorio(m_db, session(), RequestList::chaveRelatorio(),
                                m_rl.relatorio(m_rl.linhas(sel), options(), l), this);
}

} // namespace tav::requests
