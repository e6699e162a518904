#pragma once
// What an employee holds: the custody rows of one kind or of all three (for
// miscellaneous items every `saidainsumos` row, termed or pending), each with the
// item's name and the end of its useful life, one statement per kind.
#include "data/ItemKind.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTime>
#include <QVector>

namespace tav::deliveries {

struct HeldItem {
    QChar tipo;
    QString matricula, codigo, nome, patrimonio, contrato, ca, local;
    QString uso, motivo, recibo, setor, supervisor; // supervisor empty for miscellaneous items
    QString unidade; // the catalogue's unit
    double quantidade = 0, valordia = 0;
    QDate data, dtVenceCA, dtDevolver, dtVenceVU; // null when the row has none
    QTime hora;
    int numeroResp = 0; // the term number; 0 for a pending miscellaneous row
    int vidaUtil = 0;
};

// kind null: EPIs, then tools, then miscellaneous items; rows of a kind by
// Data, Hora, Codigo, Patrimonio. ok false when a statement failed (its kind adds
// nothing); *error then holds the database's error.
QVector<HeldItem> itensEmPoder(QSqlDatabase db, const QString &matricula, const ItemKind *kind = nullptr,
                               bool *ok = nullptr, QSqlError *error = nullptr);
QString itensEmPoderSql(const ItemKind &kind);

} // namespace tav::deliveries
