/*
 * Declares an editor for limits per position group, a dialog that lists exceeded limits, and the
 * function that turns such a list into a printable report. Each dialog owns its data object,
 * GroupLimitRegistry or LimitsExceeded, and keeps the rows last read in m_rows, which the grid
 * mirrors by position. In the editor a change stays in the fields until salva() posts it. In the
 * other dialog consulta() must find rows before printing and exporting are enabled.
 */
#pragma once
// Life and limits per position group (TForm161) and the limits-exceeded report
// (TForm47), both modal.
#include "deliveries/limits/GroupLimits.h"
#include "deliveries/limits/LimitsExceeded.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "deliveries/windows/WindowParts.h"
#include "platform/report/Report.h"

#include <QSqlDatabase>
#include <optional>

namespace tav::deliveries {

class GroupLimitsWindow : public parts::EnterDialog {
    Q_OBJECT
public:
    explicit GroupLimitsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // Any position is accepted: it is clamped to the list, and an empty list opens a blank new
    // row.
    void reload(int current = 0);
    void novo();            // "Novo"
    bool salva();           // posts the edit; false (message shown, edit kept) when refused
    void exclui();          // "Exclui"
    void codigoExit();      // leaving "Código"
    // Positions outside the list are ignored. A pending edit is overwritten, so post it first.
    void showRow(int row);

    QComboBox *grupo() const { return m_grupo; }
    QLineEdit *codigo() const { return m_codigo; }
    QLineEdit *vida() const { return m_vida; }
    QLineEdit *limite() const { return m_limite; }
    QComboBox *periodo() const { return m_periodo; }
    QTableView *grid() const { return m_grid; }
    // Takes "F", "I" or "E"; other texts count as "E".
    void setTipo(const QString &tipo);
    const QVector<GroupLimitRow> &rows() const { return m_rows; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    GroupLimitRow edited() const;
    QString tipo() const;

    QSqlDatabase m_db;
    GroupLimitRegistry m_reg;
    QVector<GroupLimitRow> m_rows;
    std::optional<GroupLimitRow> m_original; // the row being edited; nullopt: a new one
    // m_dirty means the fields hold something to post; m_loading is true while code fills them or
    // rebuilds the grid, which keeps those changes from counting as edits.
    bool m_dirty = false, m_loading = false;
    QComboBox *m_grupo = nullptr, *m_periodo = nullptr;
    QButtonGroup *m_tipo = nullptr;
    QLineEdit *m_codigo = nullptr, *m_vida = nullptr, *m_limite = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};

// `Relato` (47) over the rows listed.
report::Report relatorioLimites(const QVector<LimitRow> &rows, const QString &desde);

class LimitsExceededWindow : public parts::EnterDialog {
    Q_OBJECT
public:
    explicit LimitsExceededWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // Called on each show; clears the old list and sets the starting date without querying.
    void formShow();
    void consulta();   // builds the list
    void imprime();
    void exporta();
    const QVector<LimitRow> &rows() const { return m_rows; }
    QDateEdit *data() const { return m_data; }
    QLabel *totDias() const { return m_totDias; }
    QCheckBox *iguais() const { return m_iguais; }
    QPushButton *imprimeButton() const { return m_imprime; }
    QPushButton *exportaButton() const { return m_exporta; }
    // Runs the query at once, as a click on the button would.
    void setKind(int index); // 0 tools, 1 EPIs, 2 misc items

protected:
    void showEvent(QShowEvent *e) override;
    // Watches the date field and its inner editor, so clicking there rebuilds the list.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    const ItemKind &kind() const;

    QSqlDatabase m_db;
    LimitsExceeded m_limits;
    // Result of the last consulta(); the report and the spreadsheet read from it.
    QVector<LimitRow> m_rows;
    QDateEdit *m_data = nullptr;
    QLabel *m_totDias = nullptr;
    QButtonGroup *m_kinds = nullptr;
    QCheckBox *m_iguais = nullptr, *m_office = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QPushButton *m_imprime = nullptr, *m_exporta = nullptr;
};

} // namespace tav::deliveries
