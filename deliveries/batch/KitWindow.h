/*
 * Declares a modal dialog that hands a kit of items to an employee. The window owns a KitDelivery
 * through m_kit and keeps the listed rows in m_lista, beside a grid with its own item model. The
 * public slots-like methods match user steps: leaving the employee number, choosing the kit,
 * loading its rows, delivering and clearing.
 */
#pragma once
// Kit delivery (TForm10, "Entrega de padrão (kit)"), modal; the kind by the word in
// TipoItemAtual ("Ferramenta", "EPI", "Insumo").
#include "deliveries/kits/KitDelivery.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "deliveries/windows/WindowParts.h"

#include <QSqlDatabase>
#include <memory>

namespace tav::deliveries {

class KitWindow : public parts::EnterDialog {
    Q_OBJECT
public:
    explicit KitWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~KitWindow() override;

    void formShow();
    void employeeExit();   // leaving "Matrícula"
    void kitCheck();       // click or exit of the kit box
    void carregaKit();
    void entregar();       // "Entregar"
    void limpaCampos();    // "Limpa campos"
    void painelPatrimonio(int row); // double click on a row
    // The window keeps ownership through m_kit; callers must not delete the pointer or hold it
    // longer than the window lives.
    KitDelivery *domain() const { return m_kit.get(); }

    QLineEdit *matricula() const { return m_matricula; }
    QComboBox *kit() const { return m_kitBox; }
    QLineEdit *qtdKit() const { return m_qtdKit; }
    QComboBox *local() const { return m_local; }
    QCheckBox *localPadrao() const { return m_localPadrao; }
    QTableView *grid() const { return m_grid; }
    // A reference to the window's own list, so copy the rows if they must outlive the window.
    const QVector<KitListRow> &lista() const { return m_lista; }
    void setPatrimonio(int row, const QString &patrimonio);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillGrid();
    void clearEmployee();

    QSqlDatabase m_db;
    std::unique_ptr<KitDelivery> m_kit;
    QVector<KitListRow> m_lista;
    QString m_nomeEmpregado;
    // Widget pointers start null, so the accessors above return null until the pointers are
    // assigned.
    QLabel *m_titulo = nullptr, *m_nome = nullptr, *m_setor = nullptr, *m_supervisor = nullptr;
    QLineEdit *m_matricula = nullptr, *m_qtdKit = nullptr, *m_recibo = nullptr;
    QComboBox *m_kitBox = nullptr, *m_motivo = nullptr, *m_contrato = nullptr, *m_local = nullptr;
    QCheckBox *m_localPadrao = nullptr;
    QDateEdit *m_data = nullptr, *m_devolver = nullptr;
    QTimeEdit *m_hora = nullptr;
    QToolButton *m_contratoBt = nullptr, *m_localBt = nullptr, *m_f2 = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    bool m_filling = false;
};

} // namespace tav::deliveries
