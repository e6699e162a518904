/*
 * Copies database rows into a new workbook, or writes a workbook with headings alone. The export
 * settles its fields first, derives from them one list of columns to select, then walks each
 * source table in pages and turns each value into a cell by the field's export kind. Sheet columns
 * follow the field list, while values are found by their place in the select list, so the two
 * orders must not be confused. The workbook is opened only when the first row is at hand and must
 * be closed for the export to succeed.
 */
#include "importer/core/Exporter.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "platform/spreadsheet/XlsxWriter.h"

#include <QFile>

namespace tav::importer {

namespace {

QString q(const QString &name) { return db::quoteIdentifier(name); }

// Key fields go out whether checked or not: for the units, with nothing checked, the result is 0,
// 1, 2. A checked list shorter than the fields counts as unchecked from its end on.
QVector<int> exportedFields(const TableLayout &layout, const QVector<bool> &checked)
{
    QVector<int> out;
    for (int i = 0; i < layout.fields.size(); ++i)
        if (i < layout.keyFields || checked.value(i))
            out.append(i);
    return out;
}

// One table to page through; its key columns give both the reading order and the point where the
// next page starts.
struct Source {
    QString table;
    QString kind;            // units: "E", "F", "I"
    QStringList keyColumns;
};

} // namespace

// A failed query returns at once with ok false and an empty path, though rows already counts what
// was handed to the writer. pageRows must be at least 1: with 0 the first page is empty and the
// source ends there.
ExportOutcome exportTable(QSqlDatabase db, const TableLayout &layout, const QVector<bool> &checked, const QString &path,
                          int pageRows)
{
    ExportOutcome out;
    const QVector<int> fields = exportedFields(layout, checked);
    // The photo layout has no fields, so it ends here as a success without a workbook.
    if (fields.isEmpty()) {
        out.ok = true;
        return out;
    }
    const bool units = layout.choice == Choice::Patrimonio;
    QVector<Source> sources;
    if (units) {
        // The three unit tables fill one sheet: the row number runs on from one source to the
        // next.
        for (const QString &k : kUnitKinds)
            sources.append({unitTable(k), k, {QStringLiteral("Codigo"), QStringLiteral("Patrimonio")}});
    } else {
        sources.append({layout.table, QString(), {layout.fields.at(0).column}});
    }

    // The columns each page reads, by name; the key columns first.
    QStringList select;
    // Kinds that leave the cell empty or write the unit letter read no column, which keeps
    // pictures out of the query. The item value asks for UnitBase separately, as its own case adds
    // nothing to the list.
    bool needsValue = false;
    for (int fi : fields) {
        const Field &f = layout.fields.at(fi);
        switch (f.exportKind) {
        case ExportKind::UltimoValor:
            needsValue = true;
            break;
        case ExportKind::Empty:
        case ExportKind::UnitKind:
            break;
        default:
            if (!f.column.isEmpty() && !select.contains(f.column, Qt::CaseInsensitive))
                select << f.column;
        }
    }
    if (needsValue && !select.contains(QStringLiteral("UnitBase"), Qt::CaseInsensitive))
        select << QStringLiteral("UnitBase");
    // The first values of a page's last row become the next page's starting point, and purchases
    // are looked up by column 0, so the keys must lead. For the units Codigo and Patrimonio
    // already do, being always exported.
    for (const QString &k : sources.first().keyColumns)
        if (!select.contains(k, Qt::CaseInsensitive))
            select.prepend(k);

    std::unique_ptr<sheet::XlsxWriter> writer;
    int row = 1;
    auto start = [&]() {
        writer = std::make_unique<sheet::XlsxWriter>(path);
        if (!writer->isOpen() || !writer->addSheet(layout.title))
            return false;
        int c = 1;
        for (int fi : fields)
            writer->writeText(1, c++, layout.fields.at(fi).exportName);
        return true;
    };

    for (const Source &src : sources) {
        QStringList cols;
        for (const QString &c : select)
            cols << q(c);
        const QString order = src.keyColumns.size() == 1 ? q(src.keyColumns.at(0))
                                                         : q(src.keyColumns.at(0)) + u',' + q(src.keyColumns.at(1));
        // Pages continue from the last key read instead of an offset, so rows added or removed
        // meanwhile do not shift them. After Codigo 00000012 and Patrimonio A7 come the later
        // assets of 00000012, then higher codes. Keys must be unique: a row equal to the last key
        // is passed over.
        const QString after = src.keyColumns.size() == 1
            ? q(src.keyColumns.at(0)) + QStringLiteral(" > :k0")
            : QStringLiteral("(%1 > :k0 OR (%1 = :k1 AND %2 > :k2))").arg(q(src.keyColumns.at(0)), q(src.keyColumns.at(1)));
        const QString first = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT %4")
                                  .arg(cols.join(u','), q(src.table), order).arg(pageRows);
        const QString next = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT %5")
                                 .arg(cols.join(u','), q(src.table), after, order).arg(pageRows);
        QVariantList last;
        bool more = true;
        while (more) {
            db::Query query(db);
            bool ok;
            if (last.isEmpty()) {
                ok = query.run(first);
            } else if (src.keyColumns.size() == 1) {
                ok = query.run(next, {{QStringLiteral("k0"), last.at(0)}});
            } else {
                ok = query.run(next, {{QStringLiteral("k0"), last.at(0)}, {QStringLiteral("k1"), last.at(0)},
                                      {QStringLiteral("k2"), last.at(1)}});
            }
            if (!ok) {
                out.error = db::errorText(query.lastError());
                return out;
            }
            QVector<QVector<QVariant>> page;
            while (query.next()) {
                QVector<QVariant> v(select.size());
                for (int c = 0; c < select.size(); ++c)
                    v[c] = query.value(c);
                page.append(v);
            }
            // A short page ends the source. With pages of 1000, 2500 rows take three queries;
            // exactly 2000 also take three, the last one empty.
            more = page.size() == pageRows;
            if (page.isEmpty())
                break;
            last.clear();
            for (int k = 0; k < src.keyColumns.size(); ++k)
                last.append(page.last().at(k));

            // One call fetches the purchases for the whole page's codes; the rows then find theirs
            // by the folded code.
            QHash<QString, dm::calc::LastPurchase> purchases;
            if (needsValue) {
                QStringList codes;
                for (const auto &r : page)
                    codes << r.at(0).toString();
                purchases = dm::calc::lastPurchaseOf(db, layout.itemKind, codes);
            }
            if (!writer && !start()) {
                out.error = QStringLiteral("Não foi possível criar planilha Excel.");
                return out;
            }
            for (const auto &r : page) {
                ++row;
                int c = 0;
                for (int fi : fields) {
                    ++c;
                    const Field &f = layout.fields.at(fi);
                    // A field without a column gets a null value here, and its own case below
                    // decides what is written.
                    const int at = f.column.isEmpty() ? -1 : int(select.indexOf(f.column));
                    const QVariant v = at >= 0 ? r.at(at) : QVariant();
                    switch (f.exportKind) {
                    case ExportKind::Text:
                    case ExportKind::LongText: {
                        QString t = v.toString();
                        if (f.exportWidth > 0)
                            t = t.left(f.exportWidth);
                        if (!t.isEmpty())
                            writer->writeText(row, c, t);
                        break;
                    }
                    case ExportKind::Whole:
                    case ExportKind::Real:
                        // A null would convert to 0, so the cell is left blank to keep the two
                        // apart.
                        if (!v.isNull())
                            writer->writeNumber(row, c, v.toDouble());
                        break;
                    case ExportKind::Date:
                        if (v.toDate().isValid())
                            writer->writeDate(row, c, v.toDate());
                        break;
                    case ExportKind::UltimoValor: {
                        const auto it = purchases.constFind(dm::calc::fold(r.at(0)));
                        const QVariant base = r.at(select.indexOf(QStringLiteral("UnitBase")));
                        writer->writeNumber(row, c,
                                            dm::calc::ultimoValor(base, it == purchases.cend() ? QVariant() : it->valor));
                        break;
                    }
                    case ExportKind::UnitKind:
                        writer->writeText(row, c, src.kind);
                        break;
                    case ExportKind::Empty:
                        break;
                    }
                }
                ++out.rows;
            }
        }
    }
    out.ok = true;
    if (!writer)
        return out; // an empty table gives no workbook
    QString error;
    // The path is reported only once closing has succeeded; a failure here takes back the ok set
    // above.
    if (!writer->close(&error)) {
        out.ok = false;
        out.error = error;
        return out;
    }
    out.path = path;
    return out;
}

// Headings are the captions, such as "*Matricula", where the export writes the plain export name
// "Matricula". The error pointer may be null.
bool writeTemplate(const TableLayout &layout, const QVector<bool> &checked, const QString &path, QString *error)
{
    sheet::XlsxWriter writer(path);
    if (!writer.isOpen() || !writer.addSheet(layout.title)) {
        if (error)
            *error = QStringLiteral("Não foi possível criar planilha Excel.");
        return false;
    }
    int c = 1;
    for (int fi : exportedFields(layout, checked))
        writer.writeText(1, c++, layout.fields.at(fi).caption);
    return writer.close(error);
}

} // namespace tav::importer
