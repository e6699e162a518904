#pragma once
// The loan windows in the program's registry: the entity and holder registries and
// pickers, and the loan movement window.
#include <QSqlDatabase>
#include <functional>

namespace tav {

class WindowRegistry;

void registerLoanWindows(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav
