#pragma once
// "Consulta termos emitidos" (TForm78): who a term number or a receipt was issued to,
// per kind; and "Consulta termos emitidos da matrícula" (TForm122): every term of one
// employee. Both read only; from a result they open the reprint windows on that
// employee after moving the data module's current employee to it.
#include "shell/helpers/FirstShow.h"
#include "terms/returnterms/core/TermLookup.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace tav::terms {

// The data module's current employee moved to matricula (and MatriculaAtual);
// false when the employee is not found there.
bool moveCurrentEmployee(const QString &matricula);
// TForm61 (responsibility) or TForm12 (return) on that employee, modally.
void openTermReprint(QSqlDatabase db, bool devolucao, const QString &matricula, QWidget *parent);

class TermLookupWindow : public QDialog {
    Q_OBJECT
public:
    explicit TermLookupWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~TermLookupWindow() override;

    void filtrar();   // leaving "Nº do termo"
    void filtrar2();  // leaving "Nº recibo"
    void limpa();     // entering a field, "Nova consulta"
    void foto(int row);
    void reimprime(int row);

    QLineEdit *numero() const { return m_numero; }
    QLineEdit *recibo() const { return m_recibo; }
    const QVector<LookupRow> &rows() const { return m_rows; }
    // What the reprint buttons open (tests replace it).
    std::function<void(bool devolucao, const QString &matricula)> opener;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void showRows(const QVector<LookupRow> &rows);
    QSqlDatabase m_db;
    TermLookup m_lookup;
    QVector<LookupRow> m_rows;
    helpers::FirstShow m_firstShow;
    QLineEdit *m_numero = nullptr, *m_recibo = nullptr;
    QLabel *m_cells[6][4] = {};
    QLabel *m_photo = nullptr;
    QWidget *m_photoPanel = nullptr;
};

class EmployeeTermsWindow : public QDialog {
    Q_OBJECT
public:
    explicit EmployeeTermsWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~EmployeeTermsWindow() override;

    void novaConsulta();
    void saiMatricula(); // MaskEdit1Exit
    void reimprime(bool devolucao);

    QLineEdit *matricula() const { return m_matricula; }
    QStandardItemModel *list(Kind kind, bool devolucao) const;
    std::function<void(bool devolucao, const QString &matricula)> opener;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void picker();
    void filtro();
    QSqlDatabase m_db;
    TermLookup m_lookup;
    helpers::FirstShow m_firstShow;
    QLineEdit *m_matricula = nullptr;
    QLabel *m_nome = nullptr, *m_foto = nullptr;
    QStandardItemModel *m_lists[6] = {};
};

} // namespace tav::terms
