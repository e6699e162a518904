#pragma once
// "Registro patrimonial": the numbered units of one kind with their computed status
// and holder, printed in one of nine groupings or exported.
#include "maintenance/reports/AssetRegister.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tav {

class AssetRegisterWindow : public QDialog {
    Q_OBJECT
public:
    explicit AssetRegisterWindow(QSqlDatabase db, QWidget *parent = nullptr);

    maintenance::AssetFilter currentFilter() const;
    QButtonGroup *kinds() const { return m_kinds; }
    QButtonGroup *groupings() const { return m_groupings; }
    QCheckBox *allItems() const { return m_todos; }
    QCheckBox *statusBox(int i) const { return m_status[i]; }
    QLineEdit *codeField() const { return m_codigo; }
    QLineEdit *nameField() const { return m_nome; }
    QComboBox *materialBox() const { return m_tipo; }
    // What the last print or export listed, in its sort order.
    const QVector<maintenance::AssetRow> &listing() const { return m_listing; }

public slots:
    bool imprimir();
    bool exporta();

private:
    const ItemKind &kind() const;
    bool build();
    void codeLeft();
    void setSingleItem(bool on);

    QSqlDatabase m_db;
    maintenance::AssetRegister m_register;
    QVector<maintenance::AssetRow> m_listing;
    QButtonGroup *m_kinds;
    QCheckBox *m_todos;
    QLineEdit *m_codigo;
    QLineEdit *m_nome;
    QPushButton *m_pick;
    QComboBox *m_tipo;
    QButtonGroup *m_groupings;
    QCheckBox *m_status[6];
    QCheckBox *m_comPatrimonio;
};

} // namespace tav
