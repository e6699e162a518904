// The employee registry's "Empregados cadastrados" page: the list of the employee
// dataset and the situation it shows (all, active, dismissed).
#include "registries/employees/windows/EmployeeRegistryWindow.h"

#include "data/module/Dataset.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

// Builds the situation buttons and the list. The list's model works on m_emp itself, so a grid row
// number is a dataset row number and moveTo can take it directly.
void EmployeeRegistryWindow::buildListPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *situation = new QGroupBox(page);
    auto *sh = new QHBoxLayout(situation);
    m_situation = new QButtonGroup(this);
    int i = 0;
    for (const QString &t : {QStringLiteral("Ativos e desligados"), QStringLiteral("Somente ativos"),
                             QStringLiteral("Somente desligados")}) {
        auto *r = new QRadioButton(t, situation);
        r->setObjectName(QStringLiteral("Situacao") + QString::number(i));
        m_controls.insert(r->objectName(), r);
        // The id is the value setSituation expects: 0 all, 1 active, 2 dismissed. It also ends the
        // object name, as in "Situacao2".
        m_situation->addButton(r, i++);
        sh->addWidget(r);
    }
    sh->addStretch();
    m_situation->button(0)->setChecked(true);
    // idClicked answers to clicks alone, so the setChecked inside setSituation doesn't call it
    // again.
    connect(m_situation, &QButtonGroup::idClicked, this, [this](int id) { setSituation(id); });
    v->addWidget(situation);

    m_listModel = new dm::DatasetModel(m_emp, this);
    const QStringList cols{QStringLiteral("Matricula"), QStringLiteral("Nome"), QStringLiteral("Cargo"), QStringLiteral("Setor")};
    m_listModel->setColumns(cols);
    m_listModel->setHeaderData(0, Qt::Horizontal, QStringLiteral("Matrícula"));
    auto *view = rowsGrid(m_listModel, page, RowsGridLook::program(1, false));
    view->setObjectName(QStringLiteral("GridEmpregados"));
    // The pending row is saved before moving; if that is refused, the current employee stays.
    connect(view, &QTableView::clicked, this, [this](const QModelIndex &i) {
        if (!postPending())
            return;
        m_emp->moveTo(i.row());
        verItens();
    });
    // Also turns to the record page and locks it, so the chosen employee opens read-only.
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (!postPending())
            return;
        m_emp->moveTo(i.row());
        m_pages->setCurrentIndex(0);
        verItens();
        lockWindow();
    });
    v->addWidget(view);
    m_controls.insert(view->objectName(), view);
    m_pages->addTab(page, QStringLiteral("Empregados cadastrados"));
}

void EmployeeRegistryWindow::setSituation(int which)
{
    if (!postPending())
        return;
    if (m_situation->button(which))
        m_situation->button(which)->setChecked(true);
    // Remembered because the new filter may hide the current row: an active employee isn't found
    // under "Somente desligados", and the first row is taken instead.
    const QString number = currentNumber();
    if (which == 1)
        m_emp->setRowFilter([] { return dm::Dataset::RowCondition{QStringLiteral("Dt_Demissao IS NULL"), {}}; });
    else if (which == 2)
        m_emp->setRowFilter([] { return dm::Dataset::RowCondition{QStringLiteral("Dt_Demissao IS NOT NULL"), {}}; });
    else
        m_emp->setRowFilter({});
    // The new filter takes effect on the list with this refresh.
    m_emp->refresh();
    if (!moveToNumber(number))
        m_emp->first();
    loadEmployee();
    verItens();
}

} // namespace tav
