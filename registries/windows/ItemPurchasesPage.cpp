// The purchases page: requisitions and purchases of the current item.
#include "registries/windows/ItemRegistryParts.h"

namespace tav {

using namespace itemwin;

// Builds the tab once and leaves it without data. atualizaCompra() later fills m_purchModel and
// m_totalLabel, and loadItem() reaches the name label through its "ItemCompras" key in m_controls.
void ItemRegistryWindow::buildPurchasesPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("COMPRAS DO ITEM"), page);
    title->setObjectName(QStringLiteral("TituloCompras"));
    v->addWidget(title);
    auto *name = new QLabel(page);
    name->setObjectName(QStringLiteral("ItemCompras"));
    m_controls.insert(name->objectName(), name);
    v->addWidget(name);
    // The headers must stay in step with the row vectors built in atualizaCompra(): seven columns,
    // two more for EPI kinds, then the last two, so 11 for EPI and 9 otherwise.
    QStringList headers{QStringLiteral("NF"), m_kind.isEpi ? QStringLiteral("Fornec") : QStringLiteral("Cód Forn"),
                        QStringLiteral("Fornecedor"), QStringLiteral("Data"), QStringLiteral("Pedido"),
                        QStringLiteral("Qtdade"), QStringLiteral("Valor")};
    if (m_kind.isEpi)
        headers << QStringLiteral("CA") << QStringLiteral("Dataca");
    headers << QStringLiteral("Fabricante") << QStringLiteral("Local");
    auto *g = grid(&m_purchModel, headers, page);
    g->setObjectName(QStringLiteral("GridCompras"));
    v->addWidget(g, 1);
    auto *h = new QHBoxLayout;
    m_totalLabel = new QLabel(page);
    m_totalLabel->setObjectName(QStringLiteral("TotalCompras"));
    h->addWidget(m_totalLabel);
    h->addStretch();
    auto *compra = new QPushButton(QStringLiteral("Compra"), page);
    compra->setObjectName(QStringLiteral("BtnCompra"));
    m_controls.insert(QStringLiteral("Compra"), compra);
    auto open = [this, g] {
        // Without a current row this gives -1, and the session keeps whatever purchase number it
        // already had.
        const int r = g->currentIndex().isValid() ? g->currentIndex().row() : -1;
        session().CodigoItemAtual = currentCode();
        if (r >= 0 && r < m_purchRows.size())
            session().compra.NotaFiscal = m_purchRows.at(r).notaFiscal;
        openWindow(QStringLiteral("TForm133"));
    };
    // The button also finds the item again and refills the tabs once openWindow() returns; the
    // double click only opens.
    connect(compra, &QPushButton::clicked, this, [this, open] {
        open();
        moveToCode(currentCode());
        atualizaCompra();
    });
    // The constructor may disable the button, so the double click checks it and cannot get round
    // that.
    connect(g, &QTableView::doubleClicked, this, [this, open] {
        if (control(QStringLiteral("Compra"))->isEnabled())
            open();
    });
    h->addWidget(compra);
    v->addLayout(h);
    m_pages->addTab(page, QStringLiteral("Compras"));
}

} // namespace tav
