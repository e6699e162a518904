#pragma once
// What the employee registry's pages share among their files (not for other windows).
#include "data/pickers/RowsModel.h"
#include "registries/widgets/RecordWindow.h"

namespace tav {
namespace employeewin {

// A read-only grid of whole rows, one selected at a time, in the program's grid look.
inline QTableView *makeGrid(RowsModel *model, QWidget *parent, int stretch)
{
    return rowsGrid(model, parent, RowsGridLook::program(stretch));
}

} // namespace employeewin
} // namespace tav
