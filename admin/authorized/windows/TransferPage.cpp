/*
 * Builds one page with two separate tasks: moving custody between two employee numbers, and
 * copying an item's composition to another item. The constructor wires each pair of code fields to
 * its own action button. The handlers read the fields again when clicked, confirm with the user
 * and pass the texts to transferCustody() or copyComposition(). Both handlers disable their button
 * once the question has been answered, whatever the answer or the result.
 */
#include "admin/authorized/windows/TransferPage.h"

#include "admin/authorized/core/Corrections.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav::authorized {

TransferPage::TransferPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    // The transfer.
    const CodePair people = codePair({"Edit10", "Edit11"}, {"SpeedButton5", "SpeedButton6"}, {"Label19", "Label20"});
    m_from = people.edit[0];
    m_to = people.edit[1];
    auto *novoTransfer = button(QStringLiteral("Novo"), "sButton18");
    m_transferir = button(QStringLiteral("Transferir"), "sButton19");
    m_transferir->setToolTip(QStringLiteral("Clique aqui para transferir itens de uma matrícula para outra."));
    m_transferir->setEnabled(false);

    auto *transfer = new QGroupBox(QStringLiteral("Transferir itens de uma matrícula para outra"), this);
    auto *tg = new QGridLayout(transfer);
    addCodeRows(tg, transfer, people, 0, QStringLiteral("Transferir da matrícula"), QStringLiteral("Para a matrícula"), 3);
    auto *tb = new QHBoxLayout;
    tb->addWidget(novoTransfer);
    tb->addWidget(m_transferir);
    tb->addStretch();
    tg->addLayout(tb, 4, 0, 1, 3);

    // The action button's pointer is handed over by value, so m_transferir must already exist when
    // this loop runs.
    for (int i : {0, 1})
        frame.attachCodeField(makeCodeField(people.edit[i], people.picker[i], people.name[i], m_transferir,
                                        [] { return CodeKind::Employee; }));
    // Inside the constructor the parameter hides the accessor of the same name, so the lambda says
    // this->frame() to reach the page's window through the captured page.
    connect(novoTransfer, &QPushButton::clicked, this, [this] { this->frame().novo({m_from, m_to}, m_transferir); });
    connect(m_transferir, &QPushButton::clicked, this, &TransferPage::transferir);

    // The composition copy.
    auto *kindBox = radioGroup(QStringLiteral("Tipo de item"), {QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")},
                               "RadioGroup11", &m_kind);
    const CodePair items = codePair({"Edit16", "Edit17"}, {"SpeedButton14", "SpeedButton15"}, {"Label70", "Label73"});
    m_originItem = items.edit[0];
    m_destinationItem = items.edit[1];
    auto *novoCopy = button(QStringLiteral("Novo"), "Button5");
    m_duplicar = button(QStringLiteral("Duplicar"), "Button4");
    m_duplicar->setEnabled(false);

    auto *copy = new QGroupBox(QStringLiteral("Duplicar a Composição de Itens"), this);
    auto *cg = new QGridLayout(copy);
    cg->addWidget(kindBox, 0, 0, 4, 1);
    addCodeRows(cg, copy, items, 1, QStringLiteral("Código Origem"), QStringLiteral("Código destino"), 2);
    cg->addWidget(new QLabel(QStringLiteral("Nome do item origem"), copy), 0, 3);
    cg->addWidget(new QLabel(QStringLiteral("Nome do item destino"), copy), 2, 3);
    auto *cb = new QHBoxLayout;
    cb->addWidget(novoCopy);
    cb->addWidget(m_duplicar);
    cb->addStretch();
    cg->addLayout(cb, 4, 0, 1, 4);

    // The kind is asked through a lambda, so each call reads the radio group as it stands then;
    // the employee fields above return a constant instead.
    for (int i : {0, 1})
        frame.attachCodeField(makeCodeField(items.edit[i], items.picker[i], items.name[i], m_duplicar,
                                        [this] { return itemKind(); }));
    // "Duplicar" stays as it was: its own checks refuse empty fields.
    auto novoCopyRule = [this] { this->frame().novo({m_originItem, m_destinationItem}, nullptr, m_originItem); };
    connect(novoCopy, &QPushButton::clicked, this, novoCopyRule);
    // Switching the kind runs the same rule as "Novo", since a code typed under one kind would
    // otherwise be read under the other by duplicar(). The signal comes from clicks, not from
    // setChecked().
    connect(m_kind, &QButtonGroup::idClicked, this, novoCopyRule);
    connect(m_duplicar, &QPushButton::clicked, this, &TransferPage::duplicar);

    layOutPage(QString(), {transfer, copy}, {});
}

CodeKind TransferPage::itemKind() const
{
    // The kinds stand in the order of the radio captions, "Ferramenta" then "Itens diversos";
    // reordering one list means reordering the other.
    return kindOf(m_kind, {CodeKind::Tool, CodeKind::Misc});
}

void TransferPage::transferir()
{
    // The two empty-field returns leave the button enabled, so the user can fill in the number and
    // click again.
    if (m_from->text().isEmpty()) {
        warn(QStringLiteral("Definir a matrícula origem!"));
        return;
    }
    if (m_to->text().isEmpty()) {
        warn(QStringLiteral("Definir a matrícula destino!"));
        return;
    }
    if (ask(QStringLiteral("Deseja realmente transferir ?"), QString(), false)) {
        // The wait cursor starts after the question and ends before any message, so neither dialog
        // appears under it. Override cursors stack, so an exit added between the two calls would
        // need its own restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const CorrectionOutcome r = transferCustody(frame().db(), m_from->text(), m_to->text());
        QApplication::restoreOverrideCursor();
        // A refusal is tested before a failure and shows its own text as a warning. Other failures
        // show a fixed sentence with the message as detail, and success shows nothing.
        if (r.refused)
            warn(r.message);
        else if (!r.ok)
            errorWithDetail(QStringLiteral("Nada foi transferido."), r.message);
    }
    m_transferir->setEnabled(false);
}

void TransferPage::duplicar()
{
    const bool tool = itemKind() == CodeKind::Tool;
    // The check comes before the question, so a refused pair is never put to the user, and its
    // return leaves "Duplicar" enabled. The copy then uses the same kind value that was checked.
    const CompositionCheck check = checkComposition(frame().db(), tool, m_originItem->text(), m_destinationItem->text());
    if (!check.refusal.isEmpty()) {
        warn(check.refusal);
        return;
    }
    if (ask(QStringLiteral("Deseja realmente duplicar ?"), QString(), false)) {
        const CorrectionOutcome r = copyComposition(frame().db(), tool, m_originItem->text(), m_destinationItem->text());
        if (!r.ok)
            errorWithDetail(QStringLiteral("A composição não foi duplicada."), r.message);
    }
    m_duplicar->setEnabled(false);
}

} // namespace tav::authorized
