#pragma once
// The lists the stock reports offer in their filters, each read whole in order.
#include <QSqlDatabase>
#include <QStringList>

namespace tav::stocklists {
QStringList locais(const QSqlDatabase &db);        // every localizacao, whatever the user may see
QStringList tiposMaterial(const QSqlDatabase &db); // tipomaterial.Tipo
QStringList tiposUso(const QSqlDatabase &db);      // tipo.TipoUso
QStringList proprietarios(const QSqlDatabase &db); // propriet.nome
} // namespace tav::stocklists
