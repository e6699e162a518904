#include "admin/core/CaRenewal.h"

#include "data/Db.h"
#include "data/StoredValues.h"

namespace tav::admin {

CaRenewalResult renovaValidadeCA(QSqlDatabase db, const QString &ca, const QDate &validade, const QDate &inicio)
{
    // Table and the column its start date is compared with.
    static const struct {
        const char *table, *dateColumn;
    } kTables[] = {{"aenviarepi", "DataCriacao"}, {"envioepi", "Data"}, {"historicoenvios", "Data"}};
    CaRenewalResult r;
    // The new validity is a day of the program's years; nothing is written otherwise.
    if (!values::isDate(validade)) {
        r.error = values::invalidDate();
        return r;
    }
    QString why;
    r.ok = db::inTransaction(db, [&](QSqlError *e) {
        r.rows = 0;
        for (const auto &t : kTables) {
            // The plain comparison finds the rows by the index; the binary one keeps
            // only those stored exactly as typed.
            QString sql = QStringLiteral("UPDATE %1 SET DtVenceCA = :validade WHERE CA = :ca AND BINARY CA = BINARY :ca")
                              .arg(QLatin1String(t.table));
            QVariantMap binds{{QStringLiteral("validade"), validade}, {QStringLiteral("ca"), ca}};
            if (inicio.isValid()) {
                sql += QStringLiteral(" AND %1 >= :inicio").arg(QLatin1String(t.dateColumn));
                binds.insert(QStringLiteral("inicio"), inicio);
            }
            db::Query q(db);
            if (!q.run(sql, binds)) {
                *e = q.lastError();
                return false;
            }
            r.rows += q.numRowsAffected();
        }
        return true;
    }, &why);
    r.error = why;
    return r;
}

} // namespace tav::admin
