#pragma once
// TForm99, "Selecionar itens para devolução": several whole custody rows of the
// employee, chosen with check marks, returned in one confirmation to the location
// of each row or to one chosen location.
#include "returns/core/HoldingsQuery.h"
#include "returns/core/ReturnLookups.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;

namespace tav::returns {

class ChosenReturnDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChosenReturnDialog(QSqlDatabase db, QWidget *parent = nullptr);

    void monta();
    void devolve();
    void marcaTodos();
    void saiData();
    QListWidget *list() const { return m_list; }

private:
    QSqlDatabase m_db;
    ReturnLookups m_look;
    const ItemKind *m_kind = nullptr;
    QString m_matricula;
    QList<HoldingsQuery::Line> m_lines;
    QListWidget *m_list;
    QDateEdit *m_data;
    QLineEdit *m_hora, *m_recibo;
    QComboBox *m_motivo, *m_local;
    QCheckBox *m_irrecuperavel;
    QPlainTextEdit *m_defeito;
    QRadioButton *m_ladoItem, *m_abaixo;
};

} // namespace tav::returns
