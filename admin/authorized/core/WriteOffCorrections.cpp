/*
 * Lists, edits and deletes the rows of two write-off tables, irrecuperavel and consumidos. The
 * page methods return plain value lists in the column order of their SELECT, and the save methods
 * check the input before a single UPDATE. Both deletions go through one shared transaction that
 * locks the catalogue item, removes the row, gives its quantity back to stock and, where needed,
 * recreates the numbered unit. Inside it the catalogue lock comes before the row lock, and the row
 * is read again once both are held.
 */
#include "admin/authorized/core/WriteOffCorrections.h"

#include "admin/authorized/core/CorrectionSteps.h"
#include "data/Db.h"
#include "data/StoredValues.h"

#include <QVariant>
#include <limits>
#include <optional>

namespace tav::authorized {

// The position of a label is the choice that irrecoverableOrderColumn() takes, so both lists must
// keep the same order and length.
QStringList irrecoverableOrders()
{
    return {QStringLiteral("Data"), QStringLiteral("Matrícula"), QStringLiteral("Patrimônio"),
            QStringLiteral("Código do item"), QStringLiteral("Tipo"), QStringLiteral("Data da baixa")};
}

// The result goes into ORDER BY as text, so it comes from this fixed list only. A choice outside 0
// to 5, such as -1 for no selection, sorts by data.
QString irrecoverableOrderColumn(int choice)
{
    static const QStringList columns{QStringLiteral("data"), QStringLiteral("matricula"), QStringLiteral("patrimonio"),
                                     QStringLiteral("codigo"), QStringLiteral("tipo"), QStringLiteral("databaixa")};
    return choice >= 0 && choice < columns.size() ? columns.at(choice) : columns.first();
}

namespace {

// The item's name by the row's kind, joined once for the page.
const char *kNameJoins = "LEFT JOIN itens i ON x.Tipo = 'F' AND i.Codigo = x.Codigo "
                         "LEFT JOIN epi e ON x.Tipo = 'E' AND e.Codigo = x.Codigo "
                         "LEFT JOIN insumos s ON x.Tipo = 'I' AND s.Codigo = x.Codigo ";

// The callers do not look at the result of run(); an inactive query is how a failure shows here.
// On success error is left untouched, so an empty list without an error text means that the page
// has no rows.
QList<QVariantList> readPage(db::Query &q, int columns, QString *error)
{
    QList<QVariantList> rows;
    if (!q.isActive()) {
        if (error)
            *error = db::errorText(q.lastError());
        return rows;
    }
    while (q.next()) {
        QVariantList r;
        r.reserve(columns);
        for (int i = 0; i < columns; ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

} // namespace

QList<QVariantList> WriteOffCorrections::irrecoverablePage(int order, int offset, int limit, QString *error)
{
    db::Query q(m_db);
    // Each join also tests the kind letter, so a code present in two catalogues takes its name
    // from the right one. Numero as last sort key keeps rows with equal dates or codes from
    // changing pages. The 13 passed below must match the number of selected columns.
    q.run(QStringLiteral("SELECT x.Tipo, x.Matricula, x.Patrimonio, x.Codigo, COALESCE(i.Nome, e.Nome, s.Nome), x.Data, "
                         "x.Quantidade, x.Unidade, x.DataBaixa, x.Hora, x.Local, x.Numero, x.Motivo "
                         "FROM irrecuperavel x %1 ORDER BY x.%2, x.Numero LIMIT :l OFFSET :o")
              .arg(QLatin1String(kNameJoins), irrecoverableOrderColumn(order)),
          {{"l", limit}, {"o", offset}});
    return readPage(q, 13, error);
}

QList<QVariantList> WriteOffCorrections::consumedPage(int offset, int limit, QString *error)
{
    db::Query q(m_db);
    q.run(QStringLiteral("SELECT x.Tipo, x.Codigo, x.Patrimonio, COALESCE(i.Nome, e.Nome, s.Nome), x.Matricula, "
                         "x.Quantidade, x.DataBaixa, x.Hora, x.Valor, x.numerotermo, x.numerodevol, x.Local, x.Contador "
                         "FROM consumidos x %1 ORDER BY x.Contador LIMIT :l OFFSET :o")
              .arg(QLatin1String(kNameJoins)),
          {{"l", limit}, {"o", offset}});
    return readPage(q, 13, error);
}

// Writes all four columns at once, so the caller must also pass the current values of those it
// does not mean to change.
bool WriteOffCorrections::saveIrrecoverable(int numero, const QVariant &data, const QVariant &dataBaixa,
                                            const QVariant &hora, const QString &motivo, QString *error)
{
    // A date is left empty or is a day of the program's years; a time is a time of day.
    for (const QVariant &d : {data, dataBaixa}) {
        // In Qt 6 a variant holding a null QDate is not itself null, so both forms of an empty
        // date are tested.
        const bool empty = d.isNull() || (d.metaType() == QMetaType::fromType<QDate>() && d.toDate().isNull());
        if (!empty && (!d.toDate().isValid() || !values::isOptionalDate(d.toDate()))) {
            if (error)
                *error = values::invalidDate();
            return false;
        }
    }
    // Only a value that is not already a QTime has to convert: the text "14:30" passes, "25:00" is
    // refused, and null leaves the time empty.
    if (!hora.isNull() && hora.metaType() != QMetaType::fromType<QTime>() && !hora.toTime().isValid()) {
        if (error)
            *error = QStringLiteral("Hora inválida.");
        return false;
    }
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE irrecuperavel SET Data = :d, DataBaixa = :b, Hora = :h, Motivo = :m "
                              "WHERE Numero = :n"),
               {{"d", data}, {"b", dataBaixa}, {"h", hora}, {"m", motivo}, {"n", numero}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

bool WriteOffCorrections::saveConsumed(int contador, ConsumedColumn column, const QVariant &value, QString *error)
{
    // Indexed by the enum's value, so the names must stand in the order of ConsumedColumn.
    static const QString columns[] = {QStringLiteral("numerotermo"), QStringLiteral("numerodevol"),
                                      QStringLiteral("Local")};
    if (column != ConsumedColumn::Local && !value.isNull()) {
        // A term number is a whole number, 0 or more.
        bool whole = false;
        // The double comparison catches fractions that toLongLong() rounds: the number 12.5
        // becomes 13, differs from 12.5 and is refused, while 12.0 passes. The upper bound is
        // 2147483647. A null skips the check and clears the number.
        const qlonglong n = value.toLongLong(&whole);
        const double d = value.toDouble();
        if (!whole || n < 0 || n > std::numeric_limits<int>::max() || d != double(n)) {
            if (error)
                *error = QStringLiteral("Número não é válido");
            return false;
        }
    }
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE consumidos SET %1 = :v WHERE Contador = :c").arg(columns[int(column)]),
               {{"v", value}, {"c", contador}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

// Table and key names are literals because deleteWriteOff() places them in its SQL as text; only
// the key's value is bound.
WriteOffResult WriteOffCorrections::deleteIrrecoverable(int numero)
{
    return deleteWriteOff(QStringLiteral("irrecuperavel"), QStringLiteral("Numero"), numero);
}

WriteOffResult WriteOffCorrections::deleteConsumed(int contador)
{
    return deleteWriteOff(QStringLiteral("consumidos"), QStringLiteral("Contador"), contador);
}

// Deletes one row and undoes its effect on stock in one transaction. A row that is already gone
// counts as success with gone set and nothing moved, so callers must look at gone as well as ok.
WriteOffResult WriteOffCorrections::deleteWriteOff(const QString &table, const QString &key, int value)
{
    WriteOffResult out;
    QString refusal, error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Both are captured from outside, so they are reset here and a repeated run of the body
        // would not carry over results of an earlier one.
        refusal.clear();
        out = WriteOffResult();
        // A first look tells which catalogue row to lock; the row is read again
        // under lock below.
        db::Query peek(m_db);
        if (!peek.run(QStringLiteral("SELECT Tipo, Codigo FROM %1 WHERE %2 = :v").arg(table, key), {{"v", value}})) {
            *err = peek.lastError();
            return false;
        }
        if (!peek.next()) {
            out.gone = true;
            return true;
        }
        // An unknown letter gives no kind and takes no catalogue lock; the row is still deleted,
        // but no stock moves.
        const ItemKind *kind = itemkind::fromLetter(peek.value(0).toString());
        std::optional<CatalogueLocks> locks;
        if (kind) {
            locks.emplace(m_db, *kind);
            if (!locks->lock({peek.value(1).toString()}, err))
                return false;
        }
        // Read after the catalogue lock, because the row may have changed or vanished since the
        // first look. These values, not the peeked ones, drive the stock movement; a null quantity
        // counts as 0.
        db::Query row(m_db);
        if (!row.run(QStringLiteral("SELECT Tipo, Codigo, Local, COALESCE(Quantidade, 0), Patrimonio FROM %1 "
                                    "WHERE %2 = :v FOR UPDATE")
                         .arg(table, key),
                     {{"v", value}})) {
            *err = row.lastError();
            return false;
        }
        if (!row.next()) {
            out.gone = true;
            return true;
        }
        const QString codigo = row.value(1).toString(), local = row.value(2).toString();
        const double quantity = row.value(3).toDouble();
        const QString patrimonio = row.value(4).toString();
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :v").arg(table, key), {{"v", value}})) {
            *err = del.lastError();
            return false;
        }
        // Stock moves only after exactly one row was removed, so the same write-off cannot be
        // given back twice.
        if (del.numRowsAffected() != 1) {
            out.gone = true;
            return true;
        }
        // Another kind letter (or one changed meanwhile) gives nothing back.
        if (!kind || row.value(0).toString().trimmed().toUpper() != QString(kind->letter))
            return true;
        // The test above leaves when kind is null, so locks is set whenever this point is reached.
        bool moved = false;
        // A refusal text set by move() is kept apart from the database error and takes precedence
        // in the result. Returning false fails the whole transaction, the deletion included.
        if (!locks->move(codigo, local, quantity, &moved, err, &refusal))
            return false;
        out.stockMoved = moved;
        out.quantity = moved ? quantity : 0;
        // The unit only for an item still in the catalogue and a real asset number
        // (a loan write-off may hold an empty one).
        if (!moved || patrimonio.trimmed().isEmpty())
            return true;
        // A unit already registered under this code and asset number is left as it is, and
        // unitCreated stays false.
        db::Query unit(m_db);
        if (!unit.run(QStringLiteral("SELECT 1 FROM %1 WHERE Codigo = :c AND Patrimonio = :p FOR UPDATE")
                          .arg(db::quoteIdentifier(kind->unitsTable)),
                      {{"c", codigo}, {"p", patrimonio}})) {
            *err = unit.lastError();
            return false;
        }
        if (unit.next())
            return true;
        // Supplier and invoice of the newest purchase line of this unit.
        const bool misc = kind->letter == QLatin1Char('I');
        // Purchases of misc items have their own table. The other kinds share aquisicoes, where
        // Tipo must be compared too because the same code may occur under two kinds.
        db::Query buy(m_db);
        const QString buySql = misc
            ? QStringLiteral("SELECT Fornecedor, NotaFiscal FROM comprainsumos WHERE Patrimonio = :p AND Codigo = :c "
                             "ORDER BY Data DESC, Contador DESC LIMIT 1")
            : QStringLiteral("SELECT Fornecedor, NotaFiscal FROM aquisicoes WHERE Patrimonio = :p AND Item = :c "
                             "AND Tipo = :t ORDER BY Data DESC, Contador DESC LIMIT 1");
        if (!buy.run(buySql, {{"p", patrimonio}, {"c", codigo}, {"t", QString(kind->letter)}})) {
            *err = buy.lastError();
            return false;
        }
        // Without a purchase line the unit is still created, with supplier and invoice as typed
        // nulls.
        QVariant fornecedor(QMetaType::fromType<QString>()), nota(QMetaType::fromType<QString>());
        if (buy.next()) {
            fornecedor = buy.value(0);
            nota = buy.value(1);
        }
        db::Query ins(m_db);
        if (!ins.run(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, CodFornece, NotaFiscal) VALUES (:c, :p, :f, :n)")
                         .arg(db::quoteIdentifier(kind->unitsTable)),
                     {{"c", codigo}, {"p", patrimonio}, {"f", fornecedor}, {"n", nota}})) {
            *err = ins.lastError();
            return false;
        }
        out.unitCreated = true;
        return true;
    }, &error);
    out.ok = ok;
    if (!ok)
        out.error = !refusal.isEmpty() ? refusal : error;
    return out;
}

} // namespace tav::authorized
