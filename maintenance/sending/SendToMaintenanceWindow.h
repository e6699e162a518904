#pragma once
// "Transferência para a manutenção": units of a tool, an EPI or a miscellaneous item
// leave the store for an outside firm. One "Aceitar" is one recording of the
// maintenance recorder (stock out, a history row, an open maintenance row).
#include "maintenance/sending/MaintenanceRecorder.h"

#include <QWidget>
#include <array>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tav {
class SupplierPanel;

class SendToMaintenanceWindow : public QWidget {
    Q_OBJECT
public:
    explicit SendToMaintenanceWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // The controls, for the window's tests.
    QLineEdit *codeField() const { return m_code; }
    QComboBox *nameList() const { return m_names; }
    QComboBox *locationList() const { return m_local; }
    QComboBox *unitList() const { return m_patrimonio; }
    QLineEdit *quantityField() const { return m_qtd; }
    QLineEdit *employeeField() const { return m_matricula; }
    QLabel *employeeName() const { return m_nomeFun; }
    QLineEdit *supplierCode() const { return m_fornecedor; }
    QComboBox *supplierNames() const { return m_firma; }
    QLineEdit *contactField() const { return m_contato; }
    QLabel *stockLabel() const { return m_estoque; }
    QPlainTextEdit *defectField() const { return m_defeito; }
    QPushButton *acceptButton() const { return m_aceitar; }
    QPushButton *newButton() const { return m_nova; }
    const ItemKind &kind() const;
    void setKind(QChar letter);

public slots:
    void identifyCode();   // leaving the code field
    void stockNumbers();   // choosing or leaving the location
    void checkQuantity();  // leaving the quantity, the deadline or the value
    void identifyEmployee();
    void identifySupplierCode();
    void supplierNameChosen();
    void nova();
    void aceitar();

private:
    void loadNames();
    void loadUnits();
    void applySupplier(const maintenance::MaintenanceRecorder::SupplierInfo &s);
    void setEntryLocked(bool locked);

    QSqlDatabase m_db;
    maintenance::MaintenanceRecorder m_rec;
    QButtonGroup *m_kinds;
    QDateEdit *m_data;
    QLineEdit *m_hora;
    QLabel *m_codeLabel;
    QLineEdit *m_code;
    QComboBox *m_names;
    QComboBox *m_local;
    QComboBox *m_patrimonio;
    QLineEdit *m_qtd;
    QLineEdit *m_matricula;
    QLabel *m_nomeFun;
    QPlainTextEdit *m_defeito;
    QLineEdit *m_fornecedor;
    QComboBox *m_firma;
    QLineEdit *m_prazo;
    QLineEdit *m_valor;
    QLineEdit *m_nf;
    QLineEdit *m_contato;
    std::array<QLineEdit *, 5> m_caminhos{};
    QLabel *m_estoque;
    QPushButton *m_aceitar;
    QPushButton *m_nova;
    SupplierPanel *m_panel;
    QString m_itemCode; // the item last identified
    double m_total = 0;
    double m_noLocal = 0;
};

} // namespace tav
