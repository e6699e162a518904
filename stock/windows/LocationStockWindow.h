#pragma once
// "Localização do Item": one item's stock per storage location, its total, and the
// corrections of the per-location rows. The caller sets TipoItemAtual ("F", "E",
// "I") and CodigoItemAtual in the session. Closing warns when the rows no longer
// add up to the catalogue total.
#include "stock/core/StockPerLocation.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tav {

class LocationStockWindow : public QDialog {
    Q_OBJECT
public:
    explicit LocationStockWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // The row shown in the editors (-1: none, or a new row being typed).
    int currentRow() const { return m_current; }
    bool editingNewRow() const { return m_isNew; }
    const QList<LocationStockRow> &rows() const { return m_rows; }
    bool hasPendingEdit() const;

public slots:
    void novo();
    void grava();
    void exclui();
    void selectRow(int row);
    void openRegistry();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;

private:
    void reload(const QString &selectLocal = QString());
    void refreshTotal();
    void loadEditors();
    void applyLocks();
    // Saves what the editors hold; false when it could not be saved (the editors
    // keep it). A duplicate location moves to the row that has it.
    bool savePending();
    void fillLocationPicker(const QString &current);
    bool closingChecks();

    QSqlDatabase m_db;
    StockPerLocation m_book;
    StockPerLocationPolicy m_policy;
    const ItemKind *m_kind = nullptr;
    QString m_codigo;

    QList<LocationStockRow> m_rows; // the rows listed (hidden locations left out)
    int m_current = -1;
    bool m_isNew = false;
    bool m_closing = false;
    bool m_closed = false;

    QLineEdit *m_code = nullptr, *m_name = nullptr, *m_itemTotal = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QComboBox *m_local = nullptr;
    QPushButton *m_registry = nullptr;
    QLineEdit *m_qty = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QLineEdit *m_total = nullptr;
    QPushButton *m_novo = nullptr, *m_grava = nullptr, *m_exclui = nullptr, *m_fecha = nullptr;
};

} // namespace tav
