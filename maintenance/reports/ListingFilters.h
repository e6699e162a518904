#pragma once
// The filter boxes the two maintenance lists share (the history and the items in
// maintenance): the firm, the kind, the item code with its name and the asset number,
// what leaving the code does, and the grid that takes corrections.
#include "data/ItemKind.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace tav {
class SupplierPanel;
}

namespace tav::maintenance {

inline QString todosFornecedores() { return QStringLiteral("Todos os fornecedores"); }

// "Fornecedor": every supplier's name, sorted, then "Todos os fornecedores", chosen;
// "..." beside it opens the supplier panel.
struct SupplierFilter {
    QGroupBox *box = nullptr;
    QHBoxLayout *row = nullptr;
    QComboBox *fornecedor = nullptr;
    QPushButton *busca = nullptr;
};
SupplierFilter supplierFilter(QSqlDatabase db, QWidget *window);
// A firm typed, chosen in the list or taken from the panel lists again.
void connectSupplier(const SupplierFilter &f, SupplierPanel *panel, QSqlDatabase db, QWidget *window,
                     const std::function<void()> &filter);

struct ItemFilter {
    QButtonGroup *tipos = nullptr; // Ferramentas, EPIs, Itens diversos, Todos: ids 0 to 3
    QLineEdit *codigo = nullptr;   // "00000000": every item
    QPushButton *pick = nullptr;
    QLabel *nomeItem = nullptr;
    QLineEdit *patrimonio = nullptr;
};
// "Tipo", "Todos" checked.
QGroupBox *kindBox(QWidget *window, ItemFilter &f);
// "Código" [...] "00000000 para todos", the item's name below, and "Patrimônio" below
// them or, patrimonioBeside, on the code's row.
QGroupBox *itemBox(QWidget *window, ItemFilter &f, bool patrimonioBeside);
// Another kind starts again from every item.
void connectKindReset(const ItemFilter &f, QWidget *window, const std::function<void()> &filter);

// The checked kind; nullptr, after "Selecione o tipo do item!", when it is "Todos".
const ItemKind *chosenKind(const ItemFilter &f);
// The checked kind's letter; null for "Todos".
QChar kindLetter(const ItemFilter &f);
// Leaving the code: padded to eight; "00000000" clears the name and lists, a known code
// shows its name and lists, an unknown one is said and keeps the focus.
void codeLeft(const ItemFilter &f, const std::function<std::optional<QString>(const ItemKind &, const QString &)> &name,
              const std::function<void()> &filter);

// The list: whole rows, corrections typed (or F2), the double click left to the window.
QTableView *correctionGrid(QAbstractItemModel *model, int stretchColumn, QWidget *window);

} // namespace tav::maintenance
