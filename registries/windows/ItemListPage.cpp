// The list page: every item of the registry.
#include "registries/windows/ItemRegistryParts.h"

namespace tav {

using namespace itemwin;

// Builds the tab that lists the registry straight from m_cat, the dataset the item page also works
// on. The columns are chosen by kind, cut down to those the dataset has, and given headings. Since
// list and item page share the dataset's current record, a click on a row is enough to change the
// current item, and a double click also goes to the item page.
void ItemRegistryWindow::buildListPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    m_listModel = new dm::DatasetModel(m_cat, this);
    QStringList cols{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Unidade"),
                     QStringLiteral("Localizacao"), QStringLiteral("EstoqueMinimo"), QStringLiteral("Quantidade"),
                     QStringLiteral("UltimoValor")};
    // The misc kind replaces the whole list, while the other two append the same two columns in
    // opposite order.
    if (m_kind.isMisc)
        cols = QStringList{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Localizacao"),
                           QStringLiteral("vidautil"), QStringLiteral("Minimo"), QStringLiteral("Maximo"),
                           QStringLiteral("Quantidade"), QStringLiteral("UltimoValor"), QStringLiteral("Unidade"),
                           QStringLiteral("TipoMaterial"), QStringLiteral("Tipo_de_uso")};
    else if (m_kind.isEpi)
        cols << QStringLiteral("Repor") << QStringLiteral("VidaUtil");
    else
        cols << QStringLiteral("VidaUtil") << QStringLiteral("Repor");
    QStringList present;
    // Keeps only the columns the dataset really has, in the order above. A registry without one of
    // them gets a shorter list.
    for (const QString &c : cols)
        if (m_cat->fieldIndex(c) >= 0)
            present << c;
    m_listModel->setColumns(present);
    const QHash<QString, QString> headings{{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                           {QStringLiteral("Unidade"), QStringLiteral("Un")},
                                           {QStringLiteral("Localizacao"), QStringLiteral("Localização")},
                                           {QStringLiteral("EstoqueMinimo"), QStringLiteral("Estq Min")},
                                           {QStringLiteral("Quantidade"), QStringLiteral("Qtde")},
                                           {QStringLiteral("UltimoValor"), QStringLiteral("Valor")},
                                           {QStringLiteral("VidaUtil"), QStringLiteral("Vida Útil")}};
    // A separate table because the misc kind spells some columns differently ("vidautil", not
    // "VidaUtil") and wants other captions for shared ones, such as "Qtd Estq" for "Quantidade".
    // The keys are case-sensitive.
    const QHash<QString, QString> miscHeadings{{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                               {QStringLiteral("Localizacao"), QStringLiteral("Localização")},
                                               {QStringLiteral("vidautil"), QStringLiteral("Vida Útil")},
                                               {QStringLiteral("Minimo"), QStringLiteral("Mín")},
                                               {QStringLiteral("Maximo"), QStringLiteral("Máx")},
                                               {QStringLiteral("Quantidade"), QStringLiteral("Qtd Estq")},
                                               {QStringLiteral("UltimoValor"), QStringLiteral("Valor")},
                                               {QStringLiteral("Unidade"), QStringLiteral("Unid")},
                                               {QStringLiteral("TipoMaterial"), QStringLiteral("Tipo material")},
                                               {QStringLiteral("Tipo_de_uso"), QStringLiteral("Tipo uso")}};
    // Runs over present, not cols, so that section numbers match the model. If "Localizacao" is
    // missing, "EstoqueMinimo" moves from section 4 to 3 and still gets "Estq Min". A column
    // without an entry, such as "Nome", shows its own name.
    for (int i = 0; i < present.size(); ++i)
        m_listModel->setHeaderData(i, Qt::Horizontal,
                                   (m_kind.isMisc ? miscHeadings : headings).value(present.at(i), present.at(i)));
    auto *view = rowsGrid(m_listModel, page, RowsGridLook::list());
    view->setObjectName(QStringLiteral("GridCadastrados"));
    // Section 1 is "Nome" as long as both "Codigo" and "Nome" are in the dataset.
    view->setColumnWidth(1, 320);
    // The row number of the view is used directly as the position in the dataset. Sorting or
    // filtering between the two would select the wrong item.
    connect(view, &QTableView::clicked, this, [this](const QModelIndex &i) {
        m_cat->moveTo(i.row());
        atualizaCompra();
    });
    // The record is moved before the tab changes, so the item page opens on the item that was
    // clicked. relock() comes last, when the new item is already current.
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        m_cat->moveTo(i.row());
        m_pages->setCurrentIndex(0);
        atualizaCompra();
        relock();
    });
    v->addWidget(view);
    m_controls.insert(view->objectName(), view);
    m_pages->addTab(page, m_kind.isEpi    ? QStringLiteral("EPI Cadastrados")
                          : m_kind.isMisc ? QStringLiteral("Itens cadastrados")
                                          : QStringLiteral("Ferramentas Cadastrados"));
}

} // namespace tav
