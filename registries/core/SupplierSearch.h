#pragma once
// The supplier search behind the panel "FORNECEDORES": suppliers whose upper-cased
// name contains the trimmed, upper-cased text ("%" and "_" taken literally), by name.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tav::suppliers {

struct Supplier {
    QString codigo;
    QString nome;
};

// An empty text lists every supplier. false (and *error) on a database error.
bool search(QSqlDatabase db, const QString &text, QList<Supplier> *out, QString *error = nullptr);
// The name of one supplier; empty when there is none.
QString nameOf(QSqlDatabase db, const QString &codigo);

} // namespace tav::suppliers
