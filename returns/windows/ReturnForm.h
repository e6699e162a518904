#pragma once
// The fields a return asks for. The date, time, reason and receipt rows every return
// dialog has; and the whole form of a return of one holding (quantities, the voucher,
// the irrecoverable mark and the defect), which the row dialog and the by-term dialog
// share with their field rules.
#include "returns/core/ReturnLookups.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tav::returns {

struct WhenNames {
    const char *data, *hora, *motivo, *recibo;
};

struct WhenFields {
    QDateEdit *data;
    QLineEdit *hora;
    QComboBox *motivo;
    QLineEdit *recibo;
};

// "Data da devolução", "Hora", "Motivo" and "Recibo" added to form; stamped: today and now in them.
WhenFields addWhenRows(QFormLayout *form, QWidget *parent, QSqlDatabase db, ReturnLookups &look, const WhenNames &names,
                       bool stamped);

struct ReturnFormSpec {
    QString qtdCaption;
    const char *qtd, *pagar, *vale;
    WhenNames when;
    const char *irrecuperavel, *irrecLabel, *defeito; // irrecLabel may be null
    int defeitoHeight;
};

class ReturnForm {
public:
    // The form's rows, in the dialog's layout order, under the owner.
    QFormLayout *build(QWidget *owner, QSqlDatabase db, ReturnLookups &look, const ReturnFormSpec &desc);

    // Quantity left: over what is held (when checked) warns and leaves devolver off.
    void saiQuantidade(double held, const ItemKind &kind, bool check, bool enable, QPushButton *devolver);
    // "Qt Pagar" left: the voucher at valorUnitario each; the irrecoverable mark follows it.
    void saiQtPagar(double valorUnitario);
    void saiValorVale();
    void saiData(const QDate &entrega);
    // The voucher figure computed from the quantity to pay, unless the clerk typed another.
    double valorDoVale() const;
    // A consumable item offers no irrecoverable mark.
    void showKind(bool consumivel);
    // The form's values into the request.
    void fill(SingleRequest &rq, double valorUnitario) const;

    QLineEdit *qtd, *pagar, *vale;
    WhenFields when;
    QCheckBox *irrecuperavel;
    QLabel *irrecLabel;
    QPlainTextEdit *defeito;

private:
    QWidget *m_owner = nullptr;
    double m_valorVale = 0;
};

} // namespace tav::returns
