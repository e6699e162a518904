/*
 * Deletes the movements of one employee or item code and, if the box is ticked, the registered
 * record as well. The radio group decides what the typed code refers to, and the code field
 * attached to the window asks for that kind through a callback. excluir() confirms, deletes the
 * history and goes on to the record only if that succeeded.
 */
#include "admin/authorized/windows/ExclusionsPage.h"

#include "admin/authorized/core/Exclusions.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tav::authorized {

ExclusionsPage::ExclusionsPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *box = codeKinds(QStringLiteral("Exclusão de históricos de ... "), QStringLiteral("Itens diversos"),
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
    addCodeRow(g, this, 0, 0, QStringLiteral("Código ou matrícula"), 1, m_edit, picker, m_name);
    g->addWidget(new QLabel(QStringLiteral("Nome do empregado ou descrição do item"), this), 0, 2);
    g->addWidget(m_photo, 0, 3, 3, 1);

    layOutCodePage(QStringLiteral("Exclusão de registros nas tabelas de entregas, devoluções, vales, etc"), box, g,
                   {m_deleteRecord},
                   QStringLiteral("Itens com status de A ENVIAR (a ser emitido o termos) retornarão ao estoque."),
                   novoButton, m_excluir);

    // The kind is passed as a function, so the field gets the radio choice of the moment and not
    // the one that stood when the page was built.
    CodeField f = makeCodeField(m_edit, picker, m_name, m_excluir, [this] { return kind(); });
    f.photo = m_photo;
    frame.attachCodeField(f);

    connect(novoButton, &QPushButton::clicked, this, &ExclusionsPage::novo);
    // A code typed for one kind means something else under another, so a new choice starts the
    // entry over.
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int) { novo(); });
    connect(m_excluir, &QPushButton::clicked, this, &ExclusionsPage::excluir);
}

CodeKind ExclusionsPage::kind() const
{
    return kindOf(m_kind);
}

void ExclusionsPage::showStep()
{
    frame().novo({m_edit}, m_excluir);
}

void ExclusionsPage::novo()
{
    frame().novo({m_edit}, m_excluir, m_edit);
}

// Kind and code are read once, before the confirmation, so the history and the record are deleted
// for the same pair.
void ExclusionsPage::excluir()
{
    const CodeKind k = kind();
    const QString code = m_edit->text();
    if (confirmed(QStringLiteral("Deseja realmente excluir ?"), k)) {
        Exclusions ex(frame().db());
        const ExclusionOutcome r = waiting([&] { return ex.processar(k, code); });
        if (!r.ok) {
            errorWithDetail(QStringLiteral("Nada foi excluído."), r.message);
        } else {
            info(r.message);
            if (m_deleteRecord->isChecked()) {
                // An empty text means the record was deleted; otherwise it holds the reason, shown
                // as a warning. The history deletion reported just before still stands.
                const QString why = ex.deleteRecord(k, code);
                if (!why.isEmpty())
                    warn(why);
            }
        }
    }
    // Reached after success, failure and a declined confirmation alike, so the button has to be
    // enabled again before another run.
    m_excluir->setEnabled(false);
}

} // namespace tav::authorized
