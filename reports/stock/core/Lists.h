#pragma once
// The filter lists of the stock report windows: material types and storage locations.
#include <QSqlDatabase>
#include <QStringList>

namespace tav::stockreports {

// Every `Tipo` of `tipomaterial`, in order; false when the statement failed.
bool tiposMaterial(QSqlDatabase db, QStringList *out);
// Every `localizacao` of `localizacao`, in order; false when the statement failed.
bool locais(QSqlDatabase db, QStringList *out);

} // namespace tav::stockreports
