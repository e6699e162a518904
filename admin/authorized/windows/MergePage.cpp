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
    m_origin = codeEdit("Edit2");
    m_destination = codeEdit("Edit3");
    auto *pickOrigin = pickerButton("SpeedButton2");
    auto *pickDestination = pickerButton("SpeedButton3");
    m_originName = nameLabel("Label6");
    m_destinationName = nameLabel("Label8");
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
    g->addWidget(new QLabel(QStringLiteral("Código ou matrícula -  ORIGEM"), this), 0, 0, 1, 3);
    g->addWidget(m_origin, 1, 0);
    g->addWidget(pickOrigin, 1, 1);
    g->addWidget(m_originName, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Código ou matrícula - DESTINO"), this), 2, 0, 1, 3);
    g->addWidget(m_destination, 3, 0);
    g->addWidget(pickDestination, 3, 1);
    g->addWidget(m_destinationName, 3, 2);
    g->addWidget(m_photo, 0, 3, 4, 1);

    layOutCodePage(QStringLiteral("Agrupar itens de uma matrícula/código para outra(o)"), box, g,
                   {m_moveStock, m_deleteOrigin}, QString(), novoButton, m_agrupar);

    CodeField o;
    o.edit = m_origin;
    o.name = m_originName;
    o.action = m_agrupar;
    o.enablesAction = false;
    o.picker = pickOrigin;
    o.photo = m_photo;
    o.kind = [this] { return kind(); };
    frame.attachCodeField(o);
    CodeField d = o;
    d.edit = m_destination;
    d.name = m_destinationName;
    d.enablesAction = true;
    d.picker = pickDestination;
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
        const MergeOutcome r = waiting([&] {
            return Merging(frame().db()).merge(k, m_origin->text(), m_destination->text(), m_moveStock->isChecked(),
                                               m_deleteOrigin->isChecked());
        });
        if (r.ok)
            info(r.message);
        else if (r.refused)
            warn(r.message);
        else
            errorWithDetail(QStringLiteral("O agrupamento não foi realizado."), r.message);
    }
    m_agrupar->setEnabled(false);
}

} // namespace tav::authorized
