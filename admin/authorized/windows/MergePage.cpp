/*
 * Merges one employee or item code into another of the same kind. Two code fields share the radio
 * group, the photo label and the action button, and both are attached to the window. agrupar()
 * confirms, passes both codes and the two tick boxes to Merging, and shows the result according to
 * whether it was done, refused or failed.
 */
#include "admin/authorized/windows/MergePage.h"

#include "admin/authorized/core/Merging.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tav::authorized {

MergePage::MergePage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    auto *box = codeKinds(QStringLiteral("Agrupar ..."), QStringLiteral("Item diverso"), "RadioGroup2", &m_kind);
    // Index 0 is the origin and index 1 the destination in each of the arrays, so edit, picker and
    // name must be listed in the same order.
    const CodePair codes = codePair({"Edit2", "Edit3"}, {"SpeedButton2", "SpeedButton3"}, {"Label6", "Label8"});
    m_origin = codes.edit[0];
    m_destination = codes.edit[1];
    m_originName = codes.name[0];
    m_destinationName = codes.name[1];
    m_photo = photoLabel("DBImage2");
    m_moveStock = new QCheckBox(QStringLiteral("Transpor a quantidade em estoque para o agrupador"), this);
    m_moveStock->setObjectName(QStringLiteral("CheckBox3"));
    m_moveStock->setChecked(true);
    m_deleteOrigin = new QCheckBox(QStringLiteral("Após agrupar excluir o empregado ou item anterior, conforme o caso"), this);
    m_deleteOrigin->setObjectName(QStringLiteral("CheckBox2"));
    m_deleteOrigin->setChecked(true);
    auto *novoButton = button(QStringLiteral("Novo"), "sButton5");
    m_agrupar = button(QStringLiteral("Agrupar"), "sButton6");
    m_agrupar->setToolTip(QStringLiteral("Clique aqui para agrupar matrícula/código"));
    m_agrupar->setEnabled(false);

    auto *g = new QGridLayout;
    addCodeRows(g, this, codes, 0, QStringLiteral("Código ou matrícula -  ORIGEM"),
                QStringLiteral("Código ou matrícula - DESTINO"), 3);
    g->addWidget(m_photo, 0, 3, 4, 1);

    layOutCodePage(QStringLiteral("Agrupar itens de uma matrícula/código para outra(o)"), box, g,
                   {m_moveStock, m_deleteOrigin}, QString(), novoButton, m_agrupar);

    CodeField o = makeCodeField(m_origin, codes.picker[0], m_originName, m_agrupar, [this] { return kind(); });
    o.enablesAction = false;
    o.photo = m_photo;
    frame.attachCodeField(o);
    // The copy carries over the kind callback, photo and button of the origin. Whatever differs is
    // replaced, including enablesAction, which would otherwise stay false: the destination is the
    // field that may enable the button, not the origin.
    CodeField d = o;
    d.edit = m_destination;
    d.name = m_destinationName;
    d.enablesAction = true;
    d.picker = codes.picker[1];
    frame.attachCodeField(d);

    connect(novoButton, &QPushButton::clicked, this, &MergePage::novo);
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int) { kindChosen(); });
    connect(m_agrupar, &QPushButton::clicked, this, &MergePage::agrupar);
}

CodeKind MergePage::kind() const
{
    return kindOf(m_kind);
}

void MergePage::kindChosen()
{
    // The tick stays as it was; only the item kinds move stock.
    m_moveStock->setEnabled(kind() != CodeKind::Employee);
    // Codes typed under the former kind do not apply to the new one, so the entry starts over.
    novo();
}

void MergePage::novo()
{
    frame().novo({m_origin, m_destination}, m_agrupar);
}

void MergePage::agrupar()
{
    const CodeKind k = kind();
    if (confirmed(QStringLiteral("Deseja realmente agrupar ?"), k)) {
        // For an employee the stock box is disabled but may still be ticked, so merge() can
        // receive a true stock flag along with CodeKind::Employee.
        const MergeOutcome r = waiting([&] {
            return Merging(frame().db()).merge(k, m_origin->text(), m_destination->text(), m_moveStock->isChecked(),
                                               m_deleteOrigin->isChecked());
        });
        // A refusal is told apart from a failure: it shows its reason as a plain warning, while a
        // failure gets a fixed text with the message as detail.
        if (r.ok)
            info(r.message);
        else if (r.refused)
            warn(r.message);
        else
            errorWithDetail(QStringLiteral("O agrupamento não foi realizado."), r.message);
    }
    // Switched off even when the user declines, so each attempt needs the button enabled anew.
    m_agrupar->setEnabled(false);
}

} // namespace tav::authorized
