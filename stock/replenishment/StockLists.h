#pragma once
// The lists the stock reports offer in their filters, each read whole in order.
#include <QSqlDatabase>
#include <QStringList>

namespace tav::stocklists {
QStringList locais(const QSqlDatabase &db);        // every localizacao, whatever the user may see
QStringList tiposMaterial(const QSqlDatabase &db); // tipomaterial.Tipo
QStringList tiposUso(const QSqlDatabase &db);      // tipo.TipoUso
QStringList proprietarios(const QSqlDatabase &db); // propriet.nome
// The typed text with the letters a to z upper-cased (as the filters compare it);
// nothing else changes, blanks included.
QString upperAZ(const QString &text);
} // namespace tav::stocklists
