/*
 * Builds and runs the statements behind a numbered document's header row, with small look-ups and
 * report pieces used around it. headerSql turns a list of column names into select, insert and
 * update texts; saveHeader binds values to the placeholders those texts name, so the two must
 * number the columns alike. Where an Outcome is returned, a database failure carries the server's
 * text; the look-ups give an empty result instead.
 */
#include "purchasing/core/NumberedDocument.h"

#include "data/ItemKind.h"
#include "data/StoredValues.h"
#include "data/module/Counters.h"
#include "platform/report/Report.h"

#include <QPainter>
#include <QSqlRecord>

namespace tav::numbered {

Outcome failed(const QString &message)
{
    Outcome o;
    o.message = message;
    return o;
}

Outcome done(int value)
{
    Outcome o;
    o.ok = true;
    o.value = value;
    return o;
}

QString padLeft(const QString &code, int width)
{
    // A blank code is padded too: "" with width 8 gives "00000000", so a caller for whom blank
    // means no code must test before padding.
    const QString t = code.trimmed();
    return t.size() >= width ? t : QString(width - t.size(), QLatin1Char('0')) + t;
}

// Only a text of no characters becomes NULL; one made of spaces is stored as it is.
QVariant nullIfEmpty(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

bool sequential(QSqlDatabase db, const QString &flag)
{
    db::Query q(db);
    // A column name cannot be bound as a value, so it is quoted into the text. A failed query or
    // an empty table reads as not sequential.
    if (!q.run(QStringLiteral("SELECT %1 FROM numeros ORDER BY registro LIMIT 1").arg(db::quoteIdentifier(flag)))
        || !q.next())
        return false;
    return q.value(0).toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

Outcome takeNumber(QSqlDatabase db, const QString &counter)
{
    const counters::Result r = counters::take(db, counter);
    return r.ok ? done(int(r.value)) : failed(r.error);
}

bool runOrTell(db::Query &q, const QString &sql, const QVariantMap &binds, QString *error)
{
    if (q.run(sql, binds))
        return true;
    if (error)
        *error = db::errorText(q.lastError());
    return false;
}

report::Total moneyTotal(double xMm, double widthMm, const QString &label, double labelWidthMm)
{
    report::Total t;
    t.field = QStringLiteral("Total");
    t.xMm = xMm;
    t.widthMm = widthMm;
    t.format = report::Format::Money;
    t.label = label;
    t.labelWidthMm = labelWidthMm;
    return t;
}

// A failed query also gives nullopt, while a registered supplier whose name is NULL gives an empty
// text.
std::optional<QString> supplierName(QSqlDatabase db, const QString &code)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Nome FROM fornecedores WHERE Codigo = :c"), {{QStringLiteral("c"), code}})
        || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

QStringList texts(QSqlDatabase db, const QString &sql)
{
    QStringList out;
    db::Query q(db);
    if (q.run(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

Outcome execute(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    db::Query q(db);
    if (!q.run(sql, binds))
        return failed(db::errorText(q.lastError()));
    // Matching no row is still a success, so a caller that needs a change must look at value.
    return done(int(q.numRowsAffected()));
}

std::optional<QVariantList> catalogueRow(QSqlDatabase db, const QString &tipo, const QString &codigo,
                                         const QString &columns)
{
    // The table name comes from the kind, so an unknown letter ends here before any SQL is built.
    const ItemKind *k = itemkind::fromLetter(tipo);
    if (!k)
        return std::nullopt;
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c").arg(columns, db::quoteIdentifier(k->catalogue)),
               {{QStringLiteral("c"), codigo}})
        || !q.next())
        return std::nullopt;
    QVariantList row;
    // Cells follow the order of `columns`; callers find them by position.
    for (int i = 0; i < q.record().count(); ++i)
        row << q.value(i);
    return row;
}

void addNotesCell(report::Section &s, double widthMm, int line)
{
    report::Cell obs;
    obs.field = QStringLiteral("Observacao");
    obs.xMm = 0;
    obs.widthMm = widthMm;
    obs.line = line;
    obs.wrap = true;
    s.add(obs);
}

void paintNotes(const report::BandContext &c, const QString &notes, double widthMm, double heightMm)
{
    QFont f = c.painter->font();
    f.setPointSizeF(8);
    f.setBold(true);
    // The painter keeps this font at 8 points, no longer bold, after the return, so later drawing
    // on it starts from there.
    c.painter->setFont(f);
    c.painter->drawText(c.mm(0, 0, 60, 4), QStringLiteral("OBSERVAÇÕES"));
    f.setBold(false);
    c.painter->setFont(f);
    c.painter->drawText(c.mm(0, 4, widthMm, heightMm), Qt::TextWordWrap, notes);
}

HeaderSql headerSql(const QString &table, const QStringList &columns)
{
    // With the single column Fornecedor, the insert lists "Numero, Data, Fornecedor" with ":n, :d,
    // :c0", and the update sets "Data = :d, Fornecedor = :c0". Numero stays out of the update
    // because it is the key the row is found by.
    QStringList selected{QStringLiteral("g.Numero"), QStringLiteral("g.Data")}, names{QStringLiteral("Numero"),
                                                                                      QStringLiteral("Data")};
    QStringList params{QStringLiteral(":n"), QStringLiteral(":d")}, sets{QStringLiteral("Data = :d")};
    for (int i = 0; i < columns.size(); ++i) {
        selected << QStringLiteral("g.") + columns[i];
        names << columns[i];
        params << QStringLiteral(":c%1").arg(i);
        sets << QStringLiteral("%1 = :c%2").arg(columns[i]).arg(i);
    }
    const QString list = QStringLiteral(", ");
    // The supplier's name must stay last, since readHeaderRow takes it after the listed columns.
    // The left join keeps headers whose supplier is not registered. The table needs a Fornecedor
    // column even when `columns` omits it.
    return {QStringLiteral("SELECT %1, f.Nome FROM %2 g LEFT JOIN fornecedores f ON f.Codigo = g.Fornecedor ")
                .arg(selected.join(list), table),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(list), params.join(list)),
            QStringLiteral("UPDATE %1 SET %2 WHERE Numero = :n").arg(table, sets.join(list))};
}

Outcome saveHeader(QSqlDatabase db, const QString &table, const QString &badNumber, const QStringList &columns,
                   int numero, const QDate &data, const QStringList &cells, bool isNew)
{
    if (numero <= 0)
        return failed(badNumber);
    // A new header is saved before its day is typed; a day outside every list is not.
    if (!values::isOptionalDate(data))
        return failed(values::invalidDate());
    QVariantMap b{{QStringLiteral("n"), numero}, {QStringLiteral("d"), dateOrNull(data)}};
    // A list shorter than `columns` stores NULL in the rest, because value(i) past the end is an
    // empty text. An update rewrites every listed column, changed or not.
    for (int i = 0; i < columns.size(); ++i)
        b.insert(QStringLiteral("c%1").arg(i), nullIfEmpty(cells.value(i)));
    const HeaderSql sql = headerSql(table, columns);
    db::Query q(db);
    if (!q.run(isNew ? sql.insert : sql.update, b)) {
        Outcome o = failed(db::errorText(q.lastError()));
        // 1062 is MySQL's duplicate key error; it counts only for an insert, as an update never
        // changes the number.
        o.exists = isNew && db::errorCode(q.lastError()) == 1062;
        return o;
    }
    return done(numero);
}

} // namespace tav::numbered
