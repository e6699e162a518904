// The holders page: who holds the current item.
#include "registries/windows/ItemRegistryParts.h"

namespace tav {

using namespace itemwin;

// Adds the tab with a caption and an empty grid over m_holdModel; nothing is loaded here.
void ItemRegistryWindow::buildHoldersPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(m_kind.isEpi ? QStringLiteral("EMPREGADOS COM O EPI EM PODER")
                                         : QStringLiteral("EMPREGADOS COM O ITEM EM PODER"),
                            page));
    // The grid is built on m_holdModel, so rows set there later must follow this order of columns,
    // from "Matrícula" to "Nº Termo".
    auto *g = grid(&m_holdModel,
                   {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Data"), QStringLiteral("Hora"),
                    QStringLiteral("Patrimônio"), QStringLiteral("Quantidade"), QStringLiteral("Nº Termo")},
                   page);
    g->setObjectName(QStringLiteral("GridEmPoder"));
    v->addWidget(g, 1);
    m_pages->addTab(page, m_kind.isEpi || m_kind.isMisc ? QStringLiteral("Em Poder") : QStringLiteral("Em poder"));
}

} // namespace tav
