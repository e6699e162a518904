/*
 * Dialog that lists the item blocks of one employee, adds new ones through a panel below the grid
 * and deletes the selected one. The window holds no SQL: m_blocksDomain lists, looks up, records
 * and removes, and the window turns its outcomes into messages. The kind box ticked in the panel
 * decides where a code is looked up, so a kind has to be chosen before a code can be resolved to a
 * name. The grid rows and m_blocks are filled together by reload, and deletion depends on the two
 * staying in step.
 */
#include "registries/employees/windows/ItemBlocksWindow.h"

#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "data/pickers/Pickers.h"
#include "data/pickers/RowsModel.h"
#include "data/view/GridLook.h"
#include "data/session/Session.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "registries/employees/EmployeeRegistry.h"
#include "registries/organisation/windows/WindowParts.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

// The employee number is copied from the session once, here. Listing and recording use that copy,
// so a later change of the session's current employee does not move an open window to another
// person.
ItemBlocksWindow::ItemBlocksWindow(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), m_db(db), m_blocksDomain(db), m_matricula(session().MatriculaAtual)
{
    setObjectName(QStringLiteral("TForm152"));
    setWindowTitle(QStringLiteral("Bloqueio de itens para empregados"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(orgwin::heading(QStringLiteral("Bloqueio de itens para empregados"), this));

    auto *who = new QHBoxLayout;
    auto *number = new QLineEdit(m_matricula, this);
    number->setObjectName(QStringLiteral("Matricula"));
    number->setReadOnly(true);
    auto *name = new QLineEdit(employees::EmployeeRegistry(db).nameOf(m_matricula), this);
    name->setObjectName(QStringLiteral("Nome"));
    name->setReadOnly(true);
    who->addWidget(new QLabel(QStringLiteral("Matrícula"), this));
    who->addWidget(number);
    who->addWidget(new QLabel(QStringLiteral("Nome"), this));
    who->addWidget(name, 1);
    v->addLayout(who);

    m_model = new RowsModel({QStringLiteral("Código"), QStringLiteral("Descrição do item"), QStringLiteral("Tipo"),
                             QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Motivo")},
                            this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    grid::apply(m_grid, {.stretchColumn = 1});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(m_grid, 1);

    auto *bar = new QHBoxLayout;
    orgwin::button(QStringLiteral("Novo"), "BtnNovo", this, bar);
    orgwin::button(QStringLiteral("Exclui"), "BtnExclui", this, bar);
    bar->addStretch();
    orgwin::button(QStringLiteral("Fecha"), "BtnFecha", this, bar);
    v->addLayout(bar);
    // The buttons are fetched back by object name, so the names given to orgwin::button above and
    // the ones searched for here must stay equal.
    connect(findChild<QPushButton *>(QStringLiteral("BtnNovo")), &QPushButton::clicked, this, [this] { novo(); });
    connect(findChild<QPushButton *>(QStringLiteral("BtnExclui")), &QPushButton::clicked, this, [this] { exclui(); });
    connect(findChild<QPushButton *>(QStringLiteral("BtnFecha")), &QPushButton::clicked, this, &QDialog::accept);

    // The new-block panel.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("PnNovo"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    auto *pv = new QVBoxLayout(m_panel);
    auto *kinds = new QHBoxLayout;
    m_epi = new QCheckBox(QStringLiteral("EPI"), m_panel);
    m_tool = new QCheckBox(QStringLiteral("Ferramenta"), m_panel);
    m_misc = new QCheckBox(QStringLiteral("Itens diversos"), m_panel);
    for (QCheckBox *b : {m_epi, m_tool, m_misc}) {
        kinds->addWidget(b);
        // clicked comes from the user's action and not from setChecked, so kindClicked can untick
        // the other boxes without being called again for them.
        connect(b, &QCheckBox::clicked, this, [this, b] { kindClicked(b); });
    }
    kinds->addStretch();
    pv->addLayout(kinds);
    auto *g = new QGridLayout;
    m_code = new QLineEdit(m_panel);
    m_code->setObjectName(QStringLiteral("Codigo"));
    m_code->setMaxLength(8);
    // The filter catches the focus leaving the field, which is how a code shorter than 8
    // characters gets checked.
    m_code->installEventFilter(this);
    // textEdited fires for typing but not for setText, so the padded code written by checkCode
    // does not start a second check. A full code is looked up at its eighth character, without
    // waiting for the field to be left.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.size() == 8)
            checkCode();
    });
    auto *pick = new QPushButton(QStringLiteral("..."), m_panel);
    pick->setObjectName(QStringLiteral("BtnPicker"));
    grid::fitSmallButton(pick);
    connect(pick, &QPushButton::clicked, this, [this] { chooseItem(); });
    m_name = new QLabel(m_panel);
    m_name->setObjectName(QStringLiteral("Descricao"));
    m_reason = new QLineEdit(m_panel);
    m_reason->setObjectName(QStringLiteral("Motivo"));
    m_reason->setMaxLength(80);
    g->addWidget(new QLabel(QStringLiteral("Código"), m_panel), 0, 0);
    g->addWidget(m_code, 0, 1);
    g->addWidget(pick, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Descrição"), m_panel), 1, 0);
    g->addWidget(m_name, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Motivo"), m_panel), 2, 0);
    g->addWidget(m_reason, 2, 1, 1, 2);
    pv->addLayout(g);
    auto *hint = new QLabel(QStringLiteral("Se o item já estiver bloqueado para o empregado não será criado novamente."), m_panel);
    hint->setWordWrap(true);
    pv->addWidget(hint);
    auto *pb = new QHBoxLayout;
    orgwin::button(QStringLiteral("Grava"), "BtnGrava", m_panel, pb);
    // Named apart from the window's own BtnFecha: this button only closes the panel, while the
    // other accepts the dialog.
    orgwin::button(QStringLiteral("Fecha"), "BtnFechaPainel", m_panel, pb);
    connect(m_panel->findChild<QPushButton *>(QStringLiteral("BtnGrava")), &QPushButton::clicked, this, [this] { grava(); });
    connect(m_panel->findChild<QPushButton *>(QStringLiteral("BtnFechaPainel")), &QPushButton::clicked, this,
            [this] { fechaPanel(); });
    pv->addLayout(pb);
    v->addWidget(m_panel);
    m_panel->hide();
    resize(760, 480);
    reload();
}

// Any letter other than E or F falls to the miscellaneous box.
QCheckBox *ItemBlocksWindow::kindBox(QChar letter) const
{
    return letter == QLatin1Char('E') ? m_epi : letter == QLatin1Char('F') ? m_tool : m_misc;
}

// Returns null when no box is ticked, which happens at the start and after the user clicks the
// ticked box again. Callers must allow for it.
const ItemKind *ItemBlocksWindow::chosenKind() const
{
    if (m_tool->isChecked())
        return &itemkind::tools();
    if (m_epi->isChecked())
        return &itemkind::epis();
    if (m_misc->isChecked())
        return &itemkind::miscellaneous();
    return nullptr;
}

// Makes the three check boxes exclusive while still letting all be off. The code and name are
// cleared because they were resolved under the previous kind.
void ItemBlocksWindow::kindClicked(QCheckBox *box)
{
    for (QCheckBox *b : {m_epi, m_tool, m_misc})
        if (b != box)
            b->setChecked(false);
    m_code->clear();
    m_name->clear();
}

void ItemBlocksWindow::reload()
{
    // Keep m_blocks and the model rows in the same order and replace them together: exclui uses
    // the grid row as an index into m_blocks. The values below follow the column headings set in
    // the constructor.
    m_blocks = m_blocksDomain.list(m_matricula);
    QVector<QVector<QVariant>> rows;
    for (const employees::Block &b : std::as_const(m_blocks))
        rows.append({b.codigo, b.descricao, b.tipo, shownDate(b.data),
                     b.hora.toString(QStringLiteral("HH:mm")), b.motivo});
    m_model->setRows(rows);
}

void ItemBlocksWindow::novo()
{
    // The fields are not cleared here or in fechaPanel, so the panel reopens with what was last
    // left in it.
    m_panel->show();
    m_code->setFocus();
}

void ItemBlocksWindow::fechaPanel()
{
    m_panel->hide();
    reload();
}

void ItemBlocksWindow::checkCode()
{
    // Reached from typing, leaving the field and the picker. The m_checking flag stops a nested
    // run if the focus leaves the field while the lookup or its message is in progress.
    if (m_checking || m_code->text().trimmed().isEmpty())
        return;
    m_checking = true;
    // Codes are brought to 8 digits with zeros on the left: "123" becomes "00000123". This happens
    // even with no kind ticked, in which case the lookup is skipped and the name stays as it was.
    const QString padded = m_code->text().trimmed().rightJustified(8, QLatin1Char('0'));
    m_code->setText(padded);
    if (const ItemKind *k = chosenKind()) {
        const employees::ItemFound f = m_blocksDomain.findItem(*k, padded);
        if (f.found) {
            m_name->setText(f.nome);
            if (k->letter == QLatin1Char('I'))
                m_reason->setText(f.vidaUtil);
        } else {
            notify(employees::ItemBlocks::notFoundMessage(*k), 1000);
            m_code->clear();
            m_name->clear();
            m_code->setFocus();
        }
    }
    m_checking = false;
}

void ItemBlocksWindow::chooseItem()
{
    const ItemKind *k = chosenKind();
    const QString kind = k ? QString(k->letter) : QString();
    // The session carries the code both ways. It is loaded with the current text first, so if the
    // picker leaves it untouched the field gets its own text back.
    session().TipoItemAtual = kind;
    session().CodigoItemAtual = m_code->text();
    pickers::chooseItem(m_db, kind, m_code->text(), false, this);
    m_code->setText(session().CodigoItemAtual);
    // setText does not emit textEdited, so the chosen code has to be checked explicitly.
    checkCode();
}

void ItemBlocksWindow::grava()
{
    QString err;
    // The kind may be null here; the NoKind outcome answers that case. Outcomes that return early
    // leave the grid as it is, while the others go on to reload it. The panel stays open in every
    // case.
    switch (m_blocksDomain.record(chosenKind(), m_code->text(), m_matricula, m_reason->text(), &err)) {
    case employees::ItemBlocks::Outcome::Recorded:
        info(employees::kBloqueioGravado);
        orgwin::refreshDatasets({QStringLiteral("bloqueio")});
        break;
    case employees::ItemBlocks::Outcome::Duplicate:
        warn(employees::kBloqueioJaEfetuado);
        break;
    case employees::ItemBlocks::Outcome::NoKind:
        warn(employees::kBloqueioSemTipo);
        return;
    case employees::ItemBlocks::Outcome::NoCode:
        warn(employees::kBloqueioSemCodigo);
        return;
    case employees::ItemBlocks::Outcome::UnknownItem:
        // The dereference relies on record giving UnknownItem only when it was handed a kind.
        warn(employees::ItemBlocks::notFoundMessage(*chosenKind()));
        return;
    case employees::ItemBlocks::Outcome::Failed:
        error(err);
        break;
    }
    reload();
}

void ItemBlocksWindow::exclui()
{
    // With no current row this gives -1, and the range check then ends the deletion before any
    // question is asked.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
    if (row < 0 || row >= m_blocks.size())
        return;
    // A copy, so the block confirmed by the user is the one removed even if m_blocks is refilled
    // while the question is open.
    const employees::Block b = m_blocks.at(row);
    if (!ask(QStringLiteral("Deseja realmente apagar o bloqueio do item ") + b.codigo + QStringLiteral(" ?")))
        return;
    QString err;
    if (!m_blocksDomain.remove(b.codigo, b.tipo, b.matricula, &err))
        error(err);
    else
        orgwin::refreshDatasets({QStringLiteral("bloqueio")});
    reload();
}

bool ItemBlocksWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_code && orgwin::leftField(event))
        checkCode();
    // The event is passed on and not consumed, so the field still does its own focus handling
    // after the check.
    return QDialog::eventFilter(watched, event);
}

} // namespace tav
