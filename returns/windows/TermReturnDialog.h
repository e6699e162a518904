#pragma once
// TForm139, "Devolução de itens pelo número do termo de entrega": one custody row
// found from the custody-term number and the item code, returned as the single-row
// dialog returns, for the term's employee.
#include "returns/core/HoldingsQuery.h"
#include "returns/core/ReturnLookups.h"
#include "returns/windows/ReturnForm.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tav::returns {

class KindBoxes;

class TermReturnDialog : public QDialog {
    Q_OBJECT
public:
    explicit TermReturnDialog(QSqlDatabase db, QWidget *parent = nullptr);

    void saiTermo();
    void busca();          // leaving the item code: the look-up
    void entraQuantidade();
    void saiQuantidade();
    void saiQtPagar();
    void saiValorVale();
    void saiData();
    void devolver();
    void nova();
    bool segurando() const { return m_found; }

private:
    const ItemKind &kind() const;

    QSqlDatabase m_db;
    ReturnLookups m_look;
    KindBoxes *m_kinds;
    QCheckBox *m_boxes[3];
    QLineEdit *m_termo, *m_codigo;
    QGroupBox *m_panel;
    QLabel *m_empregado, *m_item, *m_emPoder;
    ReturnForm m_form;
    QPushButton *m_devolver;
    bool m_found = false;
    HoldingsQuery::TermLookup m_hit;
};

} // namespace tav::returns
