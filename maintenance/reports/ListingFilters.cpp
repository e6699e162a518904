/*
 * Builds the filter widgets and wires them so that a change by the user ends in the caller's
 * filter callback. The builders fill SupplierFilter and ItemFilter with raw pointers to widgets
 * owned by their Qt parents. The connecting functions copy those pointers, so supplierFilter,
 * kindBox and itemBox must have run before anything is connected or read. The checked kind's
 * button id is the shared state: it selects the kind letter for the catalogue lookup and for the
 * list's condition.
 */
#include "maintenance/reports/ListingFilters.h"
#include "maintenance/sending/WindowParts.h"

#include "data/view/GridLook.h"
#include "platform/Prompt.h"
#include "registries/core/SupplierSearch.h"
#include "registries/widgets/SupplierPanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace tav::maintenance {

namespace {
// Any letter other than F and E gets the general item message.
QString notFound(QChar k)
{
    return k == QLatin1Char('F') ? QStringLiteral("Ferramenta não cadastrada!")
           : k == QLatin1Char('E') ? QStringLiteral("EPI não cadastrado!")
                                   : QStringLiteral("Item não cadastrado!");
}
} // namespace

// A failed search is not reported: the box then offers only the entry for all suppliers.
SupplierFilter supplierFilter(QSqlDatabase db, QWidget *window)
{
    SupplierFilter f;
    f.box = new QGroupBox(QStringLiteral("Fornecedor"), window);
    f.row = new QHBoxLayout(f.box);
    f.fornecedor = new QComboBox(f.box);
    f.fornecedor->setObjectName(QStringLiteral("cbFornecedor"));
    f.fornecedor->setEditable(true);
    f.fornecedor->setInsertPolicy(QComboBox::NoInsert);
    f.fornecedor->setMinimumContentsLength(28);
    QList<suppliers::Supplier> all;
    suppliers::search(db, QString(), &all);
    QStringList names;
    // Duplicates are dropped by name, since the list is filtered by name and two suppliers with
    // the same name would give the same rows.
    for (const auto &s : all)
        if (!names.contains(s.nome))
            names << s.nome;
    names.sort(Qt::CaseInsensitive);
    f.fornecedor->addItems(names);
    // Added after the sort so that it stays last instead of falling among the names under T.
    f.fornecedor->addItem(todosFornecedores());
    f.fornecedor->setCurrentText(todosFornecedores());
    f.busca = smallButton(QStringLiteral("..."), f.box);
    f.row->addWidget(f.fornecedor, 1);
    f.row->addWidget(f.busca);
    return f;
}

// The window is the context object of the connections made with a callback, so they end with it
// and the callback cannot run after the window is destroyed.
void connectSupplier(const SupplierFilter &f, SupplierPanel *panel, QSqlDatabase db, QWidget *window,
                     const std::function<void()> &filter)
{
    QComboBox *box = f.fornecedor;
    QObject::connect(box, &QComboBox::activated, window, [filter](int) { filter(); });
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, window, filter);
    QObject::connect(f.busca, &QPushButton::clicked, panel, &SupplierPanel::open);
    // The panel gives a code but the box holds names, hence the lookup. Setting the text in code
    // emits neither activated nor editingFinished, so the filter has to be called here.
    QObject::connect(panel, &SupplierPanel::chosen, window, [box, db, filter](const QString &codigo) {
        box->setCurrentText(suppliers::nameOf(db, codigo));
        filter();
    });
}

QGroupBox *kindBox(QWidget *window, ItemFilter &f)
{
    auto *tipo = new QGroupBox(QStringLiteral("Tipo"), window);
    auto *tl = new QHBoxLayout(tipo);
    f.tipos = new QButtonGroup(window);
    const QStringList tn = {QStringLiteral("Ferramentas"), QStringLiteral("EPIs"), QStringLiteral("Itens diversos"),
                            QStringLiteral("Todos")};
    // The loop index becomes the button id, and chosenKind and kindLetter use it as a position in
    // "FEI". Reordering the captions means reordering those letters too.
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(tn[i], tipo);
        f.tipos->addButton(r, i);
        tl->addWidget(r);
    }
    f.tipos->button(3)->setChecked(true);
    return tipo;
}

QGroupBox *itemBox(QWidget *window, ItemFilter &f, bool patrimonioBeside)
{
    auto *item = new QGroupBox(window);
    auto *il = new QGridLayout(item);
    il->addWidget(new QLabel(QStringLiteral("Código"), item), 0, 0);
    f.codigo = new QLineEdit(QStringLiteral("00000000"), item);
    f.codigo->setObjectName(QStringLiteral("edCodigo"));
    f.codigo->setMaxLength(20);
    il->addWidget(f.codigo, 0, 1);
    f.pick = smallButton(QStringLiteral("..."), item);
    il->addWidget(f.pick, 0, 2);
    il->addWidget(new QLabel(QStringLiteral("00000000 para todos"), item), 0, 3);
    f.nomeItem = new QLabel(item);
    il->addWidget(f.nomeItem, 1, 1, 1, 3);
    // Beside the code, the label goes to row 0, column 4 and the field to column 5, just past the
    // hint in column 3. Otherwise they take columns 0 and 1 of row 2, under the item's name.
    const int row = patrimonioBeside ? 0 : 2, column = patrimonioBeside ? 4 : 0;
    il->addWidget(new QLabel(QStringLiteral("Patrimônio"), item), row, column);
    f.patrimonio = new QLineEdit(item);
    f.patrimonio->setObjectName(QStringLiteral("edPatrimonio"));
    f.patrimonio->setMaxLength(20);
    il->addWidget(f.patrimonio, row, column + 1);
    return item;
}

void connectKindReset(const ItemFilter &f, QWidget *window, const std::function<void()> &filter)
{
    // Codes belong to one kind's catalogue, so a code and name kept from the previous kind could
    // point to another item. The lambda holds its own copy of f, which is why both boxes must be
    // filled first. idClicked comes only from the user's click, so checking a button in code
    // resets nothing.
    QObject::connect(f.tipos, &QButtonGroup::idClicked, window, [f, filter](int) {
        f.codigo->setText(QStringLiteral("00000000"));
        f.nomeItem->clear();
        filter();
    });
}

const ItemKind *chosenKind(const ItemFilter &f)
{
    const int t = f.tipos->checkedId();
    // Id 3 has no letter in "FEI", so it must return before the lookup below.
    if (t == 3) {
        info(QStringLiteral("Selecione o tipo do item!"));
        return nullptr;
    }
    return itemkind::fromLetter(QString(QStringLiteral("FEI").at(t)));
}

QChar kindLetter(const ItemFilter &f)
{
    const int t = f.tipos->checkedId();
    // Unlike chosenKind this shows no message, so it suits building a filter, where no kind is a
    // valid choice.
    return t >= 0 && t < 3 ? QStringLiteral("FEI").at(t) : QChar();
}

void codeLeft(const ItemFilter &f, const std::function<std::optional<QString>(const ItemKind &, const QString &)> &name,
              const std::function<void()> &filter)
{
    // "123" becomes "00000123" and an empty field becomes "00000000", the code for every item.
    // Codes longer than eight characters are kept whole.
    const QString code = f.codigo->text().trimmed().rightJustified(8, QLatin1Char('0'));
    f.codigo->setText(code);
    const ItemKind *k = chosenKind(f);
    if (!k)
        return;
    if (code == QLatin1String("00000000")) {
        f.nomeItem->clear();
        filter();
        return;
    }
    if (const std::optional<QString> nome = name(*k, code)) {
        f.nomeItem->setText(*nome);
        filter();
        return;
    }
    // Neither the name label nor the list is touched here, so both still show the previous state
    // while the user corrects the code.
    error(notFound(k->letter));
    f.codigo->setFocus();
}

QTableView *correctionGrid(QAbstractItemModel *model, int stretchColumn, QWidget *window)
{
    auto *g = new QTableView(window);
    g->setObjectName(QStringLiteral("DBGrid1"));
    // The view does not take ownership of the model, so the caller must keep it alive as long as
    // the grid uses it.
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid::apply(g, {.stretchColumn = stretchColumn});
    g->verticalHeader()->hide();
    return g;
}

} // namespace tav::maintenance
