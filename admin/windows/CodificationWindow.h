#pragma once
// TForm149, "Codificação de formulários do sistema": at every showing the catalogue
// of reports is completed and uncoded rows numbered; then codes and titles are edited
// through the navigator and the list printed.
#include "admin/windows/AdminDatasets.h"
#include "shell/helpers/FirstShow.h"

#include <QDialog>

class QLineEdit;
class QTableView;

namespace tav::dm {
class DatasetModel;
}

namespace tav::admin {

class CodificationWindow : public QDialog {
    Q_OBJECT
public:
    explicit CodificationWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~CodificationWindow() override;

    dm::Dataset *rows() const { return m_rows.get(); }
    QLineEdit *codigo() const { return m_codigo; }
    QLineEdit *nome() const { return m_nome; }
    QTableView *grid() const { return m_grid; }

public slots:
    void organiza();
    bool grava();
    void imprimir();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void showRow();

    QSqlDatabase m_db;
    OwnedDataset m_rows;
    helpers::FirstShow m_firstShow;
    bool m_loading = false;
    QTableView *m_grid = nullptr;
    dm::DatasetModel *m_model = nullptr;
    QLineEdit *m_codigo = nullptr, *m_nome = nullptr;
};

} // namespace tav::admin
