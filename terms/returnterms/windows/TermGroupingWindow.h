/*
 * Declares a dialog whose public handlers do the work of its fields and buttons, so an employee
 * can be loaded, the type or kind switched and two terms merged without a click. selectKind and
 * selectType also refresh the choosers, which checking a radio button from code would not do.
 */
#pragma once
// "Agrupador de termos" (TForm72): two terms of one employee made one. Holds no SQL.
#include "shell/helpers/FirstShow.h"
#include "terms/returnterms/core/TermGrouping.h"
#include "terms/windows/TermWidgets.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;

namespace tav::terms {

class TermGroupingWindow : public QDialog {
    Q_OBJECT
public:
    TermGroupingWindow(QSqlDatabase db, QWidget *parent = nullptr, CurrentEmployee current = {});
    ~TermGroupingWindow() override;

    void saiMatricula();
    void monta();
    void agrupar();
    void reimpressao();
    void selectKind(int k);          // 0 tools, 1 EPIs, 2 misc
    void selectType(bool devolucao);

    QLineEdit *matricula() const { return m_matricula; }
    QTabWidget *tabs() const { return m_tabs; }
    QComboBox *antigo() const { return m_antigo; }
    QComboBox *novo() const { return m_novo; }
    // What "Reimpressão do Termo" opens (tests replace it).
    std::function<void(bool devolucao, const QString &matricula)> opener;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillChoosers();
    void picker();
    QString tipo() const;
    int kindIndex() const;

    QSqlDatabase m_db;
    TermGrouping m_grouping;
    // Asked again at each use, in the first show and in picker; it is never empty once the
    // constructor has run.
    CurrentEmployee m_current;
    helpers::FirstShow m_firstShow;
    QLineEdit *m_matricula = nullptr;
    QLabel *m_nome = nullptr;
    QRadioButton *m_resp = nullptr, *m_dev = nullptr;
    QRadioButton *m_kind[3] = {};
    QTabWidget *m_tabs = nullptr;
    // Indexed by kind. Column 0 holds the date and column 1 the number, the order fillChoosers
    // relies on.
    QStandardItemModel *m_models[3] = {};
    QComboBox *m_antigo = nullptr, *m_novo = nullptr;
};

} // namespace tav::terms
