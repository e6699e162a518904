#include "admin/authorized/windows/ExclusionsPage.h"

#include "admin/authorized/core/Exclusions.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav::authorized {

ExclusionsPage::ExclusionsPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *box = radioGroup(QStringLiteral("Exclusão de históricos de ... "),
                           {QStringLiteral("Empregado"), QStringLiteral("Ferramenta"), QStringLiteral("EPI"),
                            QStringLiteral("Itens diversos")},
                           "RadioGroup1", &m_kind);
    m_edit = codeEdit("Edit1");
    auto *picker = pickerButton("SpeedButton1");
    m_name = nameLabel("Label2");
    m_photo = photoLabel("DBImage1");
    m_deleteRecord = new QCheckBox(
        QStringLiteral("Além do histórico excluir o empregado, ferramenta, epi ou item diverso selecionado"), this);
    m_deleteRecord->setObjectName(QStringLiteral("CheckBox1"));
    auto *novoButton = button(QStringLiteral("Novo"), "sButton3");
    m_excluir = button(QStringLiteral("Excluir"), "sButton2");
    m_excluir->setToolTip(QStringLiteral("Clique aqui para excluir registros nas tabelas do aplicativo."));
    m_excluir->setEnabled(false);

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Código ou matrícula"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Nome do empregado ou descrição do item"), this), 0, 2);
    g->addWidget(m_edit, 1, 0);
    g->addWidget(picker, 1, 1);
    g->addWidget(m_name, 1, 2);
    g->addWidget(m_photo, 0, 3, 3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(novoButton);
    buttons->addWidget(m_excluir);
    buttons->addStretch();
    buttons->addWidget(frame.closeButton(this));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("Exclusão de registros nas tabelas de entregas, devoluções, vales, etc"), this));
    auto *row = new QHBoxLayout;
    row->addWidget(box);
    row->addLayout(g, 1);
    layout->addLayout(row);
    layout->addWidget(m_deleteRecord);
    auto *note = new QLabel(QStringLiteral("Itens com status de A ENVIAR (a ser emitido o termos) retornarão ao estoque."), this);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(buttons);

    CodeField f;
    f.edit = m_edit;
    f.name = m_name;
    f.action = m_excluir;
    f.picker = picker;
    f.photo = m_photo;
    f.kind = [this] { return kind(); };
    frame.attachCodeField(f);

    connect(novoButton, &QPushButton::clicked, this, &ExclusionsPage::novo);
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int) { novo(); });
    connect(m_excluir, &QPushButton::clicked, this, &ExclusionsPage::excluir);
}

CodeKind ExclusionsPage::kind() const
{
    switch (m_kind->checkedId()) {
    case 0: return CodeKind::Employee;
    case 1: return CodeKind::Tool;
    case 2: return CodeKind::Epi;
    case 3: return CodeKind::Misc;
    default: return CodeKind::None;
    }
}

void ExclusionsPage::showStep()
{
    frame().novo({m_edit}, m_excluir);
}

void ExclusionsPage::novo()
{
    frame().novo({m_edit}, m_excluir, m_edit);
}

void ExclusionsPage::excluir()
{
    const CodeKind k = kind();
    const QString code = m_edit->text();
    if (ask(QStringLiteral("Deseja realmente excluir ?"), QString(), false) && k != CodeKind::None) {
        Exclusions ex(frame().db());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ExclusionOutcome r = ex.processar(k, code);
        QApplication::restoreOverrideCursor();
        if (!r.ok) {
            errorWithDetail(QStringLiteral("Nada foi excluído."), r.message);
        } else {
            info(r.message);
            if (m_deleteRecord->isChecked()) {
                const QString why = ex.deleteRecord(k, code);
                if (!why.isEmpty())
                    warn(why);
            }
        }
    }
    m_excluir->setEnabled(false);
}

} // namespace tav::authorized
