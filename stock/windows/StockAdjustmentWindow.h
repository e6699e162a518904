#pragma once
// "Acerto de estoque": an administrator overwrites one item's total stock. The
// caller sets TipoItemAtual ("Ferramenta", "EPI", "Insumo") and CodigoItemAtual.
// The new total is saved on closing as the change against the value shown, so a
// movement made meanwhile elsewhere is kept. Only the catalogue total changes.
#include "stock/core/StockService.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tav {

// Asks for an administrator's name and password (the main program's
// confirmation); true when an administrator confirmed.
using AdminConfirmation = std::function<bool()>;

class StockAdjustmentWindow : public QDialog {
    Q_OBJECT
public:
    // Without a confirmation, only a session of level "A" may adjust.
    explicit StockAdjustmentWindow(QSqlDatabase db, QWidget *parent = nullptr,
                                   AdminConfirmation confirm = {});

    // The confirmation the main program installs for every new window.
    static void setDefaultConfirmation(AdminConfirmation confirm);

    bool allowed() const { return m_allowed; }
    double shown() const { return m_shown; }

protected:
    void done(int r) override;

private:
    bool save();

    StockService m_stock;
    const ItemKind *m_kind = nullptr;
    QString m_codigo;
    bool m_found = false;
    bool m_allowed = false;
    bool m_saved = false;
    double m_shown = 0;
    QString m_shownText;
    QLabel *m_name = nullptr;
    QLineEdit *m_qty = nullptr;
    QPushButton *m_fecha = nullptr;
};

} // namespace tav
