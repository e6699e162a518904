// The employee registry's item pages: "Em poder" (one grid per kind), "Histórico de
// entregas" and "Kit", read for the current employee, and unbinding his kit.
#include "registries/employees/windows/EmployeeRegistryWindow.h"

#include "registries/employees/windows/EmployeeRegistryParts.h"

#include "data/module/Dataset.h"
#include "data/pickers/RowsModel.h"
#include "platform/Days.h"
#include "registries/widgets/BoundFields.h"
#include "shell/formats/Formats.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

using employeewin::makeGrid;
using fields::setWidgetText;

namespace {

// Dates, hours and zeros are turned into display text here, so the models hold cells ready to
// show.
QString day(const QDate &d) { return shownDate(d); }
// An invalid time gives an empty cell; five past eight gives "08:05".
QString hour(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString(); }
QString qty(double v) { return fmt::number(v, 2); }
// Zero stands for "none" in the term and useful life columns: 0 gives an empty cell, 12 stays 12.
QVariant blankZero(int v) { return v == 0 ? QVariant(QString()) : QVariant(v); }

// The order here is the order in which verItens appends the cells, and buildItemPages refers to
// columns by position. Inserting a header means changing both: "Nome" is 3 and "Quantidade" is 9.
const QStringList kHeldHeaders{QStringLiteral("Data"),      QStringLiteral("Hora"),    QStringLiteral("Código"),
                               QStringLiteral("Nome"),      QStringLiteral("Patrimônio"), QStringLiteral("Termo"),
                               QStringLiteral("Recibo"),    QStringLiteral("Vida útil"), QStringLiteral("Motivo"),
                               QStringLiteral("Quantidade"), QStringLiteral("Unidade"), QStringLiteral("Dt devolver")};
// Same rule as above with its own positions: "Tipo" comes third, so "Nome" is 4 and "Quantidade"
// is 7.
const QStringList kHistoryHeaders{QStringLiteral("Data"),      QStringLiteral("Hora"),     QStringLiteral("Tipo"),
                                  QStringLiteral("Código"),    QStringLiteral("Nome"),     QStringLiteral("Patrimônio"),
                                  QStringLiteral("Contrato"),  QStringLiteral("Quantidade"), QStringLiteral("Termo"),
                                  QStringLiteral("Recibo"),    QStringLiteral("Vida útil"), QStringLiteral("Motivo")};
const QStringList kKitHeaders{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("QtKit"),
                              QStringLiteral("QtPoder")};

} // namespace

// Creates the grids empty and files their models by kind letter; verItens and verKit later find
// them by that letter. m_itemPages must exist before this runs.
void EmployeeRegistryWindow::buildItemPages()
{
    // "Em poder": one grid per kind.
    m_heldPages = new QTabWidget;
    m_heldPages->setObjectName(QStringLiteral("PageControlPoder"));
    // verItens renames these tabs by counting from 0 over the same list, so both loops must keep
    // the same order of kinds.
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
        auto *model = new RowsModel(kHeldHeaders, this);
        model->setRightAligned(9);
        m_heldModels.insert(k->letter, model);
        auto *grid = makeGrid(model, m_heldPages, 3);
        grid->setObjectName(QStringLiteral("GridPoder") + k->letter);
        m_heldPages->addTab(grid, k->letter == QLatin1Char('I') ? QStringLiteral("Itens diversos")
                                  : k->letter == QLatin1Char('E') ? QStringLiteral("EPIs")
                                                                  : QStringLiteral("Ferramentas"));
    }
    m_itemPages->addTab(m_heldPages, QStringLiteral("Em poder"));

    m_historyModel = new RowsModel(kHistoryHeaders, this);
    m_historyModel->setRightAligned(7);
    auto *hist = makeGrid(m_historyModel, m_itemPages, 4);
    hist->setObjectName(QStringLiteral("GridHistorico"));
    m_itemPages->addTab(hist, QStringLiteral("Histórico de entregas"));

    auto *kitPage = new QWidget;
    auto *kv = new QHBoxLayout(kitPage);
    // The kit page shows its three kinds side by side, so it needs no tab titles and verKit
    // reaches the grids through the letters alone.
    for (const auto &[k, title] : {std::pair{&itemkind::epis(), QStringLiteral("Kit EPIs para o empregado")},
                                   std::pair{&itemkind::tools(), QStringLiteral("Kit Ferramentas para o empregado")},
                                   std::pair{&itemkind::miscellaneous(), QStringLiteral("Kit Itens diversos para o empregado")}}) {
        auto *box = new QGroupBox(title, kitPage);
        auto *bv = new QVBoxLayout(box);
        auto *model = new RowsModel(kKitHeaders, this);
        model->setRightAligned(2);
        model->setRightAligned(3);
        m_kitModels.insert(k->letter, model);
        auto *grid = makeGrid(model, box, 1);
        grid->setObjectName(QStringLiteral("GridKit") + k->letter);
        bv->addWidget(grid);
        kv->addWidget(box);
    }
    m_itemPages->addTab(kitPage, QStringLiteral("Kit"));
}

// Unbinding is saved at once, together with whatever else was being edited. If the save is
// refused, the row stays in editing and the item pages aren't read again.
void EmployeeRegistryWindow::unbindKit()
{
    if (m_emp->isEmpty())
        return;
    if (m_emp->state() == dm::State::Browse)
        m_emp->edit();
    // The column gets a null of string type, not an empty text.
    m_emp->setValue(QStringLiteral("kitvincula"), QVariant(QMetaType(QMetaType::QString)));
    // The box is emptied along with the column, because writeFieldsToDataset copies boxes to the
    // row and could otherwise bring the old kit back.
    setWidgetText(control(QStringLiteral("kitvincula")), QString());
    if (!postPending())
        return;
    // Boxes and pages are read again after the save, so the kit grids no longer show the kit just
    // removed.
    loadEmployee();
    verItens();
}

// Refills history, held items and kit for the dataset's current row. Callers run it after moving
// to another row. It can also change the row, because a missing company is filled in here.
void EmployeeRegistryWindow::verItens()
{
    const QString number = currentNumber();
    // An employee without a company gets the first one (the record stays in editing).
    if (!number.isEmpty() && m_emp->value(QStringLiteral("Empresa")).toString().trimmed().isEmpty()) {
        const QString company = m_reg.firstCompany();
        // A row in Browse must enter editing before it takes a value, and nothing is assigned if
        // edit() fails. A row already being edited or inserted is used as it is. The next
        // postPending writes the company.
        if (!company.isEmpty() && (m_emp->state() != dm::State::Browse || m_emp->edit())) {
            m_emp->setValue(QStringLiteral("Empresa"), company);
            setWidgetText(control(QStringLiteral("Empresa")), company);
        }
    }
    // Left empty when there is no number, so the setRows below clears the previous employee's rows
    // instead of leaving them.
    QVector<QVector<QVariant>> hist;
    if (!number.isEmpty())
        for (const employees::HistoryRow &r : m_custody.history(number))
            hist.append({day(r.data), hour(r.hora), r.tipo, r.codigo, r.nome, r.patrimonio, r.contrato, qty(r.quantidade),
                         blankZero(r.numeroTermo), r.recibo, blankZero(r.vidaUtil), r.motivo});
    m_historyModel->setRows(hist);
    // Tab position, raised once per kind in step with the loop.
    int tab = 0;
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
        QVector<QVector<QVariant>> rows;
        if (!number.isEmpty())
            for (const employees::HeldRow &r : m_custody.held(*k, number))
                rows.append({day(r.data), hour(r.hora), r.codigo, r.nome, r.patrimonio, blankZero(r.numeroTermo), r.recibo,
                             blankZero(r.vidaUtil), r.motivo, qty(r.quantidade), r.unidade, day(r.dtDevolver)});
        // The plain title is rebuilt on each pass, so an old count is replaced and not added to.
        const QString plain = k->letter == QLatin1Char('I') ? QStringLiteral("Itens diversos")
                            : k->letter == QLatin1Char('E') ? QStringLiteral("EPIs")
                                                            : QStringLiteral("Ferramentas");
        // The count is of rows, not of quantities: three held rows of EPIs give "EPIs (3)", even
        // if one row has quantity 10, and none gives "EPIs".
        m_heldPages->setTabText(tab++, rows.isEmpty() ? plain : plain + QStringLiteral(" (") + QString::number(rows.size())
                                                                  + QStringLiteral(")"));
        m_heldModels.value(k->letter)->setRows(rows);
    }
    verKit();
}

// Compares the kit bound to the employee with what he holds, one kind at a time. It is the last
// step of verItens.
void EmployeeRegistryWindow::verKit()
{
    const QString number = currentNumber();
    // With an empty dataset there is no row to read the kit from. An employee without a kit still
    // goes through the query below, with an empty kit code.
    const QString kit = m_emp->isEmpty() ? QString() : m_emp->value(QStringLiteral("kitvincula")).toString();
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
        QVector<QVector<QVariant>> rows;
        if (!number.isEmpty())
            for (const employees::KitRow &r : m_custody.kit(*k, kit, number))
                rows.append({r.codigo, r.nome, qty(r.qtKit), r.qtPoder});
        // Set even when there are no rows, which clears the grid of the employee shown before.
        m_kitModels.value(k->letter)->setRows(rows);
    }
}

} // namespace tav
