#pragma once
// What the employee registry's pages share among their files (not for other windows).
class QTableView;
class QWidget;

namespace tav {
class RowsModel;
namespace employeewin {

// A read-only grid of whole rows, one selected at a time.
QTableView *makeGrid(RowsModel *model, QWidget *parent, int stretch);

} // namespace employeewin
} // namespace tav
