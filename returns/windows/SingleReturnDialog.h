#pragma once
// TFrmTipoDv, the single-row return dialog: how much of the selected custody row
// comes back, what the employee pays, date, time, reason, receipt, irrecoverable.
// It reads the row from the session's hand-over (EntregaSelecionada) and records
// through ReturnRecorder.
#include "returns/core/ReturnLookups.h"
#include "returns/windows/ReturnForm.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tav::returns {

class SingleReturnDialog : public QDialog {
    Q_OBJECT
public:
    explicit SingleReturnDialog(QSqlDatabase db, QWidget *parent = nullptr);
    // False when the item was missing from its catalogue (the message was shown).
    bool ready() const { return m_ready; }

    // The field rules, run when each field is entered or left (public for the tests).
    void entraQuantidade();
    void saiQuantidade();
    void saiQtPagar();
    void saiValorVale();
    void saiData();
    void saiMotivo();
    void devolver();

    double valorUnitario() const { return m_valorUnitario; }
    double valorDoVale() const; // the voucher figure, to 4 decimals

private:
    QSqlDatabase m_db;
    ReturnLookups m_look;
    const ItemKind *m_kind = nullptr;
    CatalogueItem m_item;
    bool m_ready = false;
    double m_valorUnitario = 0;
    ReturnForm m_form;
    QLabel *m_emPoder, *m_termo;
    QPushButton *m_devolver;
};

} // namespace tav::returns
