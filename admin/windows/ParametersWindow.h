#pragma once
// TForm65, "Parâmetros do sistema": the parameter row every workstation runs by, four
// settings of this workstation's Zodi.ini, the CAs left out of deliveries, and the
// doors to the repairs, the authorized routines and the report codes. The row stays
// in edit from showing to closing; closing stores it (a refusal is shown and the
// window stays), the counters typed here through their guarded write.
#include "admin/core/Parameters.h"
#include "admin/windows/AdminDatasets.h"
#include "shell/helpers/FirstShow.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace tav::dm {
class DatasetModel;
}

namespace tav::admin {

class ParametersWindow : public QDialog {
    Q_OBJECT
public:
    explicit ParametersWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~ParametersWindow() override;

    // For tests: a radio of a bound column by its stored code; an edit by its column.
    QRadioButton *radio(const QString &column, const QString &code) const;
    QLineEdit *edit(const QString &column) const;
    QCheckBox *check(const QString &column) const;
    QComboBox *lookup(const QString &column) const;
    QLineEdit *counter(const QString &column) const { return m_counters.value(column); }
    // Local settings radios: "Biometrico", "Tela embutida", "Backup".
    QRadioButton *localRadio(const QString &key, bool sim) const;
    QLineEdit *skinEdit() const { return m_skin; }
    QTabWidget *pages() const { return m_pages; }
    dm::Dataset *row() const { return m_row.get(); }
    dm::Dataset *semCa() const { return m_semca.get(); }

public slots:
    void chooseSkin();
    void clearSkin();
    void clearCompany();
    void patrimonioLeft();
    // The repairs, with the wait window; the steps that failed are listed at the end.
    void rotinaAcertos();
    void acertaTermos();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    struct Bound {
        QString column;
        QButtonGroup *group = nullptr;
        QLineEdit *edit = nullptr;
        QCheckBox *check = nullptr;
        QComboBox *combo = nullptr;
        bool integer = false;
        bool date = false;
        bool secret = false; // sealed; shown as a mask
    };
    QWidget *buildPage1();
    QWidget *buildPage2();
    QWidget *buildPage3();
    QWidget *buildPage4();
    QWidget *radioGroup(const QString &caption, const QString &column, const QList<QPair<QString, QString>> &items,
                        bool vertical = false);
    QWidget *localGroup(const QString &caption, const QString &key);
    QLineEdit *intEdit(const QString &column);
    QLineEdit *textEdit(const QString &column, int width);
    QLineEdit *counterEdit(const QString &column, const QString &caption);
    void prepare();
    void load();
    void set(const QString &column, const QVariant &v);
    void mudando();
    void showSemCa();

    OwnedDataset m_row;
    OwnedDataset m_semca;
    Parameters m_logic;
    LocalChoices m_local;
    QHash<QString, qint64> m_shown;
    helpers::FirstShow m_firstShow;
    bool m_loading = false;

    QList<Bound> m_bound;
    QHash<QString, QLineEdit *> m_counters;
    QHash<QString, QString> m_counterCaptions;
    QHash<QString, QButtonGroup *> m_localGroups;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_skin = nullptr;
    QTableView *m_semcaGrid = nullptr;
    dm::DatasetModel *m_semcaModel = nullptr;
    QLineEdit *m_caEdit = nullptr, *m_caData = nullptr, *m_caMotivo = nullptr;
};

} // namespace tav::admin
