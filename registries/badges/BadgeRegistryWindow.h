#pragma once
// "Emissão de crachá": the badges with their front and back as they will look, the
// search by employee number, the list by name, and the way to the print queue.
#include "registries/badges/BadgeRegistry.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace tav {
class RowsModel;
}

namespace tav::badges {

class BadgeRegistryWindow : public QWidget {
    Q_OBJECT
public:
    explicit BadgeRegistryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    const Badge &current() const { return m_badge; }
    QLineEdit *issueField() const { return m_emitida; }
    QLineEdit *employeeField() const { return m_matricula; }
    QLineEdit *nameField() const { return m_nome; }
    QComboBox *functionBox() const { return m_funcao; }
    QLineEdit *startField() const { return m_inicio; }
    QLineEdit *filterField() const { return m_filtro; }
    QTableView *listView() const { return m_lista; }
    QTabWidget *tabs() const { return m_tabs; }
    QLabel *frontPreview() const { return m_frente; }
    QLabel *backPreview() const { return m_verso; }

public slots:
    void novo();
    bool gravar();
    void excluir();
    void procurar();
    void imprimir();
    void first();
    void prior();
    void next();
    void last();
    void employeeEntered(); // leaving the number box, and after the picker
    void importEmployee();  // the picker button
    void clearPhoto();
    void filtro();
    void openListed(int row); // double click on the list

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void showBadge(int numero);
    void toFields();
    void fromFields();
    void verplano();

    QSqlDatabase m_db;
    BadgeRegistry m_registry;
    Badge m_badge;
    barcode::Symbology m_symbology;
    QTabWidget *m_tabs;
    QLineEdit *m_emitida, *m_matricula, *m_nome, *m_inicio, *m_exame, *m_validade, *m_filtro;
    QComboBox *m_funcao, *m_empresa, *m_obra, *m_autorizado;
    QPlainTextEdit *m_observacao;
    QLabel *m_numero, *m_sangue, *m_cpf, *m_rg, *m_exprg, *m_foto, *m_frente, *m_verso;
    QTableView *m_lista;
    RowsModel *m_model;
    QVector<BadgeRegistry::Row> m_rows;
};

} // namespace tav::badges
