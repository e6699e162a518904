#pragma once
// The small look-ups of the return windows: employees, items, reasons, locations.
#include "data/ItemKind.h"
#include "returns/core/ReturnRecorder.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tav::returns {

struct EmployeeInfo {
    QString matricula, nome, empresa;
    QByteArray foto;
};

class ReturnLookups {
public:
    explicit ReturnLookups(QSqlDatabase db) : m_db(std::move(db)) {}

    std::optional<EmployeeInfo> empregado(const QString &matricula);
    // By "Matricula;Empresa", as the fingerprint reader answers.
    std::optional<EmployeeInfo> empregado(const QString &matricula, const QString &empresa);
    // The item in its catalogue, with its unit value (UltimoValor).
    std::optional<CatalogueItem> item(const ItemKind &kind, const QString &codigo);
    // Every Motivo of motivos, in table order.
    QStringList motivos();
    // The exact comparison the reason boxes make when left.
    bool motivoExiste(const QString &motivo);
    // The picker's answer that is not an item of the kind.
    static QString codigoNaoEncontrado(const ItemKind &kind);
    // The storage locations the logged user may see.
    QStringList locais();

private:
    QSqlDatabase m_db;
};

} // namespace tav::returns
