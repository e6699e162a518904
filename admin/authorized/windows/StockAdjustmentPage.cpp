/*
 * Builds the page on which the stored stock of one item is corrected to a counted quantity. The
 * kind buttons, the code field and its labels are handed to the frame as one CodeField;
 * alterarEstoque() later passes the same kind and code to StockService, with the number asked for
 * in a prompt. The page remembers no item of its own: the widgets hold the state, and showStep()
 * or novo() resets them before another item.
 */
#include "admin/authorized/windows/StockAdjustmentPage.h"

#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"
#include "shell/formats/FieldRules.h"
#include "shell/formats/Formats.h"
#include "stock/core/StockService.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tav::authorized {

StockAdjustmentPage::StockAdjustmentPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *layout = new QVBoxLayout(this);
    auto *warning = new QLabel(QStringLiteral("O acerto é um procedimento de exceção. Também será ajustado o valor o "
                                              "local de armazenagem."),
                               this);
    warning->setWordWrap(true);
    layout->addWidget(warning);

    auto *group = new QGroupBox(QStringLiteral("Acerto de estoque de..."), this);
    group->setObjectName(QStringLiteral("RadioGroup9"));
    auto *gl = new QHBoxLayout(group);
    m_kind = new QButtonGroup(this);
    // A button's id is its index in this list, so the order has to agree with the CodeKind list
    // given to kindOf() below and with the cases in alterarEstoque(): 0 tool, 1 EPI, 2
    // miscellaneous.
    const QStringList kinds{QStringLiteral("Ferramenta"), QStringLiteral("EPI"), QStringLiteral("Itens diversos")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *b = new QRadioButton(kinds.at(i), group);
        m_kind->addButton(b, i);
        gl->addWidget(b);
    }
    layout->addWidget(group);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Código"), this));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit15"));
    m_code->setMaximumWidth(120);
    row->addWidget(m_code);
    auto *picker = new QPushButton(QStringLiteral("..."), this);
    picker->setObjectName(QStringLiteral("SpeedButton13"));
    picker->setMaximumWidth(32);
    row->addWidget(picker);
    row->addStretch();
    layout->addLayout(row);

    layout->addWidget(new QLabel(QStringLiteral("Descrição do item"), this));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("Label54"));
    layout->addWidget(m_name);
    layout->addWidget(new QLabel(QStringLiteral("Quantidade em estoque"), this));
    m_quantity = new QLabel(this);
    m_quantity->setObjectName(QStringLiteral("Label55"));
    layout->addWidget(m_quantity);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    auto *novoButton = new QPushButton(QStringLiteral("Novo"), this);
    novoButton->setObjectName(QStringLiteral("sButton31"));
    m_alter = new QPushButton(QStringLiteral("Alterar estoque"), this);
    m_alter->setObjectName(QStringLiteral("sButton32"));
    m_alter->setToolTip(QStringLiteral("Clique aqui para excluir registros nas tabelas do aplicativo."));
    m_alter->setEnabled(false);
    buttons->addWidget(novoButton);
    buttons->addWidget(m_alter);
    buttons->addStretch();
    buttons->addWidget(frame.closeButton(this));
    layout->addLayout(buttons);

    // The kind goes in as a function, so it is read from the buttons at the time of the call; at
    // this point none of them is checked yet.
    CodeField f = makeCodeField(m_code, picker, m_name, m_alter,
                            [this] { return kindOf(m_kind, {CodeKind::Tool, CodeKind::Epi, CodeKind::Misc}); });
    f.second = m_quantity;
    frame.attachCodeField(f);

    connect(novoButton, &QPushButton::clicked, this, &StockAdjustmentPage::novo);
    connect(m_alter, &QPushButton::clicked, this, &StockAdjustmentPage::alterarEstoque);
    // A code belongs to one kind, so choosing a kind starts the entry over.
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int) { novo(); });
}

void StockAdjustmentPage::showStep()
{
    m_code->clear();
    m_name->clear();
    m_quantity->clear();
    m_alter->setEnabled(false);
}

void StockAdjustmentPage::novo() { frame().novo({m_code}, m_alter); }

void StockAdjustmentPage::alterarEstoque()
{
    // With no kind chosen checkedId() is -1, which falls to the default case and ends the method
    // before a quantity is asked for.
    const ItemKind *kind = nullptr;
    switch (m_kind->checkedId()) {
    case 0: kind = &itemkind::tools(); break;
    case 1: kind = &itemkind::epis(); break;
    case 2: kind = &itemkind::miscellaneous(); break;
    default: return;
    }
    QString typed;
    const bool given = Prompt::current().getText(QStringLiteral("Tavelmor"), QStringLiteral("Informe a quantidade:"),
                                                 &typed, false);
    bool ok = false;
    // ok turns true only when a given text parses, so the 0.0 of the other branch does not reach
    // the service as a count.
    const double counted = given ? fmt::parseNumber(typed.trimmed(), &ok) : 0.0;
    if (!ok) {
        error(fieldrules::invalidNumberMessage(typed));
        return;
    }
    StockService stock(frame().db());
    const StockResult r = stock.acertaEstoque(*kind, m_code->text(), counted);
    // A refused adjustment leaves the quantity on the page as it was.
    if (!r.ok) {
        error(r.error);
        return;
    }
    // What was stored, read back after the commit.
    m_quantity->setText(fmt::number(r.saldo, 3));
}

} // namespace tav::authorized
