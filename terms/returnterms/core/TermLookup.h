#pragma once
// Who a term or a receipt was issued to (TForm78), and every term of one employee
// (TForm122): read-only look-ups of the term registers, the delivery history and the
// pending returns. Every number and receipt is bound.
#include "terms/core/TermKind.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::terms {

struct LookupRow {
    Kind kind = Kind::Tools;
    bool devolucao = false;  // the return row of its kind
    QString data, matricula, empregado, termo;
    bool found() const { return !matricula.isEmpty(); }
};

struct RegisterEntry {
    int numero = 0;
    QDate data;
};
// The register rows of one kind and type ("R" or "D") of the employee, in the order
// `orderBy` names (a fixed clause from code, with its leading space; empty: as stored).
QVector<RegisterEntry> registerEntries(QSqlDatabase db, Kind kind, const QString &tipo, const QString &matricula,
                                       const QString &orderBy, bool *ok);

class TermLookup {
public:
    explicit TermLookup(QSqlDatabase db) : m_db(db) {}

    // The six rows in the window's order: tools issued and returned, EPIs, misc items.
    // false (and *error) on a database error; the rows read so far stay.
    bool filtrar(int numero, QVector<LookupRow> *rows, QString *error = nullptr);
    bool filtrar2(const QString &recibo, QVector<LookupRow> *rows, QString *error = nullptr);
    // "1" for text that is not a whole number.
    static int numeroDigitado(const QString &text);

    // The register rows of one kind and type ("R" or "D") of the employee.
    QVector<RegisterEntry> registros(Kind kind, const QString &tipo, const QString &matricula, bool *ok = nullptr);

private:
    bool fill(const QString &sql, const QVariantMap &binds, LookupRow *row, QString *error);
    QSqlDatabase m_db;
};

} // namespace tav::terms
