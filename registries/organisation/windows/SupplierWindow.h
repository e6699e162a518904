#pragma once
// TForm3, "Cadastramento de fornecedores": the suppliers with their 5-character
// codes (typed or generated), the CNPJ check for Brazil, the search by code and by
// name, and the code change carried to every purchase, unit, sale and requisition.
#include "registries/organisation/Suppliers.h"

#include <QHash>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace tav {

class SupplierWindow : public QWidget {
    Q_OBJECT
public:
    explicit SupplierWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *edit(const QString &column) const { return m_edits.value(column); }
    QLineEdit *searchEdit() const { return m_search; }
    QTableView *grid() const { return m_grid; }
    QStandardItemModel *model() const { return m_model; }
    QPushButton *orderButton() const { return m_order; }
    QLabel *label(const QString &column) const { return m_labels.value(column); }
    QString currentCode() const;
    bool editingNew() const { return m_isNew; }
    int rowCount() const { return int(m_rows.size()); }

public slots:
    void novo();
    void excluir();
    void ordena();
    void procurar();
    void buscaPeloNome(const QString &text);
    void commitCode();
    void nameLeft();
    void checkCnpj();
    void openMail();
    bool post();
    void selectRow(int row);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(const QString &selectCode = QString());
    void showCurrent();
    void moveTo(const QString &codigo);
    QVariantMap editedValues() const;

    QSqlDatabase m_db;
    org::SupplierRegistry m_registry;
    QList<QVariantMap> m_rows;
    bool m_byName = false;
    int m_current = -1;
    bool m_isNew = false;
    bool m_loading = false;
    QString m_codigoAnterior;

    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QLabel *> m_labels;
    QLineEdit *m_search = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QPushButton *m_order = nullptr;
};

} // namespace tav
