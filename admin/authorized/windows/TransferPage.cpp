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
    m_from = codeEdit("Edit10");
    m_to = codeEdit("Edit11");
    auto *pickFrom = pickerButton("SpeedButton5");
    auto *pickTo = pickerButton("SpeedButton6");
    auto *fromName = nameLabel("Label19");
    auto *toName = nameLabel("Label20");
    auto *novoTransfer = button(QStringLiteral("Novo"), "sButton18");
    m_transferir = button(QStringLiteral("Transferir"), "sButton19");
    m_transferir->setToolTip(QStringLiteral("Clique aqui para transferir itens de uma matrícula para outra."));
    m_transferir->setEnabled(false);

    auto *transfer = new QGroupBox(QStringLiteral("Transferir itens de uma matrícula para outra"), this);
    auto *tg = new QGridLayout(transfer);
    tg->addWidget(new QLabel(QStringLiteral("Transferir da matrícula"), transfer), 0, 0, 1, 3);
    tg->addWidget(m_from, 1, 0);
    tg->addWidget(pickFrom, 1, 1);
    tg->addWidget(fromName, 1, 2);
    tg->addWidget(new QLabel(QStringLiteral("Para a matrícula"), transfer), 2, 0, 1, 3);
    tg->addWidget(m_to, 3, 0);
    tg->addWidget(pickTo, 3, 1);
    tg->addWidget(toName, 3, 2);
    auto *tb = new QHBoxLayout;
    tb->addWidget(novoTransfer);
    tb->addWidget(m_transferir);
    tb->addStretch();
    tg->addLayout(tb, 4, 0, 1, 3);

    for (auto [edit, picker, label] : {std::tuple{m_from, pickFrom, fromName}, std::tuple{m_to, pickTo, toName}}) {
        CodeField f;
        f.edit = edit;
        f.name = label;
        f.action = m_transferir;
        f.picker = picker;
        f.kind = [] { return CodeKind::Employee; };
        frame.attachCodeField(f);
    }
    connect(novoTransfer, &QPushButton::clicked, this, [this] { this->frame().novo({m_from, m_to}, m_transferir); });
    connect(m_transferir, &QPushButton::clicked, this, &TransferPage::transferir);

    // The composition copy.
    auto *kindBox = radioGroup(QStringLiteral("Tipo de item"), {QStringLiteral("Ferramenta"), QStringLiteral("Itens diversos")},
                               "RadioGroup11", &m_kind);
    m_originItem = codeEdit("Edit16");
    m_destinationItem = codeEdit("Edit17");
    auto *pickOrigin = pickerButton("SpeedButton14");
    auto *pickDestination = pickerButton("SpeedButton15");
    auto *originName = nameLabel("Label70");
    auto *destinationName = nameLabel("Label73");
    auto *novoCopy = button(QStringLiteral("Novo"), "Button5");
    m_duplicar = button(QStringLiteral("Duplicar"), "Button4");
    m_duplicar->setEnabled(false);

    auto *copy = new QGroupBox(QStringLiteral("Duplicar a Composição de Itens"), this);
    auto *cg = new QGridLayout(copy);
    cg->addWidget(kindBox, 0, 0, 4, 1);
    cg->addWidget(new QLabel(QStringLiteral("Código Origem"), copy), 0, 1, 1, 2);
    cg->addWidget(new QLabel(QStringLiteral("Nome do item origem"), copy), 0, 3);
    cg->addWidget(m_originItem, 1, 1);
    cg->addWidget(pickOrigin, 1, 2);
    cg->addWidget(originName, 1, 3);
    cg->addWidget(new QLabel(QStringLiteral("Código destino"), copy), 2, 1, 1, 2);
    cg->addWidget(new QLabel(QStringLiteral("Nome do item destino"), copy), 2, 3);
    cg->addWidget(m_destinationItem, 3, 1);
    cg->addWidget(pickDestination, 3, 2);
    cg->addWidget(destinationName, 3, 3);
    auto *cb = new QHBoxLayout;
    cb->addWidget(novoCopy);
    cb->addWidget(m_duplicar);
    cb->addStretch();
    cg->addLayout(cb, 4, 0, 1, 4);

    for (auto [edit, picker, label] : {std::tuple{m_originItem, pickOrigin, originName},
                                       std::tuple{m_destinationItem, pickDestination, destinationName}}) {
        CodeField f;
        f.edit = edit;
        f.name = label;
        f.action = m_duplicar;
        f.picker = picker;
        f.kind = [this] { return itemKind(); };
        frame.attachCodeField(f);
    }
    // "Duplicar" stays as it was: its own checks refuse empty fields.
    auto novoCopyRule = [this] { this->frame().novo({m_originItem, m_destinationItem}, nullptr, m_originItem); };
    connect(novoCopy, &QPushButton::clicked, this, novoCopyRule);
    connect(m_kind, &QButtonGroup::idClicked, this, novoCopyRule);
    connect(m_duplicar, &QPushButton::clicked, this, &TransferPage::duplicar);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(frame.closeButton(this));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(transfer);
    layout->addWidget(copy);
    layout->addStretch();
    layout->addLayout(buttons);
}

CodeKind TransferPage::itemKind() const
{
    switch (m_kind->checkedId()) {
    case 0: return CodeKind::Tool;
    case 1: return CodeKind::Misc;
    default: return CodeKind::None;
    }
}

void TransferPage::transferir()
{
    if (m_from->text().isEmpty()) {
        warn(QStringLiteral("Definir a matrícula origem!"));
        return;
    }
    if (m_to->text().isEmpty()) {
        warn(QStringLiteral("Definir a matrícula destino!"));
        return;
    }
    if (ask(QStringLiteral("Deseja realmente transferir ?"), QString(), false)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const CorrectionOutcome r = transferCustody(frame().db(), m_from->text(), m_to->text());
        QApplication::restoreOverrideCursor();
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
