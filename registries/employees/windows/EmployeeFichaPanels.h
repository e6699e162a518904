#pragma once
// The two printing panels of the employee registry, opened by name with the
// registry's current employee in MatriculaAtual: "FICHA DO EMPREGADO" (the options
// of the employee record, "T" for its closing term) and "DATA PARA AUTORIZAÇÃO"
// (the date of the authorization for biometric collection). Thin: the rows and the
// reports come from EmployeeFicha and EmployeeFichaReport.
#include "registries/employees/EmployeeFicha.h"

#include <QDialog>
#include <QSqlDatabase>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QPlainTextEdit;

namespace tav {

class FichaOptionsPanel : public QDialog {
    Q_OBJECT
public:
    explicit FichaOptionsPanel(QSqlDatabase db, QWidget *parent = nullptr);

    employees::FichaOptions options() const;
    void setOptions(const employees::FichaOptions &o);
    QString matricula() const { return m_matricula; }

    // "Imprimir": the list built and "Ficha" previewed; the panel then hides.
    void imprimir();
    // "T": the term panel; its "Fechar" or close box saves `termoNC`.
    void editaTermo();
    QPlainTextEdit *termEditor() const { return m_term; }
    QDialog *termPanel() const { return m_termPanel; }
    void closeTermPanel(); // "Fechar" of the term panel

private:
    QSqlDatabase m_db;
    QString m_matricula;
    QButtonGroup *m_mostrar = nullptr;
    QButtonGroup *m_tipos = nullptr;
    QCheckBox *m_valor = nullptr;
    QCheckBox *m_termo = nullptr;
    QCheckBox *m_consumiveis = nullptr;
    QDialog *m_termPanel = nullptr;
    QPlainTextEdit *m_term = nullptr;
    bool m_termSaved = false;
};

class AutorizaDatePanel : public QDialog {
    Q_OBJECT
public:
    explicit AutorizaDatePanel(QSqlDatabase db, QWidget *parent = nullptr);

    QDate date() const;
    void setDate(const QDate &d);
    const employees::EmpresaAutoriza &empresa() const { return m_empresa; }
    // "Imprimir": the panel hides and "Autoriza" is previewed.
    void imprimir();

private:
    QSqlDatabase m_db;
    QString m_matricula;
    employees::DadosEmpregado m_emp;
    employees::EmpresaAutoriza m_empresa;
    QDateEdit *m_date = nullptr;
};

// Re-reads the shared employee dataset after a panel wrote his company, so every
// window shows it (nothing when the dataset is being edited or not open).
void refreshEmployeeDataset();

} // namespace tav
