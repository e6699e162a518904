/*
 * Writes an issued term to the database as one unit. registra sorts the keys of the lines, then
 * inside one transaction holds the employee, claims the pending rows, and inserts the header,
 * custody and history rows through the helpers in recording. The helpers open no transaction of
 * their own, so they must run inside the caller's. A step that fails or is refused makes the
 * transaction body return false, and registra builds the user's message from the refusal or the
 * database error.
 */
#include "terms/core/TermRegistration.h"

#include "data/Db.h"
#include "platform/Clock.h"

#include <QMetaType>
#include <algorithm>

namespace tav::terms {

namespace recording {

QVariant nullable(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant nullable(const QTime &t) { return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QTime)); }
QVariant nullText(const QString &s) { return s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

Moment moment()
{
    const QDateTime m = tav::now();
    // Milliseconds are dropped by rebuilding the time from its parts, so 10:15:30.870 becomes
    // 10:15:30.
    return {m.date(), QTime(m.time().hour(), m.time().minute(), m.time().second())};
}

bool holdEmployeeIn(QSqlDatabase db, const QString &matricula, QString *refusal, QSqlError *err)
{
    // The shared lock lets other transactions read the employee but keeps them from changing or
    // deleting the row until this transaction ends.
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
               {{QStringLiteral("m"), matricula}})) {
        *err = q.lastError();
        return false;
    }
    // A missing employee is a refusal and not a database error: err stays untouched and the reason
    // goes into refusal.
    if (!q.next()) {
        *refusal = QStringLiteral("Matrícula não encontrada");
        return false;
    }
    return true;
}

bool claimByKeysIn(QSqlDatabase db, const QString &sql, const QVariantMap &binds, const QVector<qint64> &keys,
                   bool *all, QSqlError *err)
{
    *all = true;
    // With 450 keys the statements carry 200, 200 and 50. Going through the keys in the caller's
    // order keeps the order in which rows are locked.
    for (int start = 0; start < keys.size(); start += 200) {
        const int end = std::min<int>(keys.size(), start + 200);
        QStringList marks;
        // A fresh copy for each statement, so the last, shorter one carries no marks left from the
        // one before. The caller's own names must not look like k0, k1 and so on.
        QVariantMap b = binds;
        for (int i = start; i < end; ++i) {
            const QString name = QStringLiteral("k%1").arg(i - start);
            marks << QLatin1Char(':') + name;
            b.insert(name, keys.at(i));
        }
        db::Query q(db);
        if (!q.run(sql.arg(marks.join(QLatin1Char(','))), b)) {
            *err = q.lastError();
            return false;
        }
        // Keys are distinct: as many rows as keys means one row each.
        if (q.numRowsAffected() != end - start) {
            *all = false;
            // True here means only that no statement failed. The caller must also test *all and
            // roll back, since rows matched so far are already claimed in its transaction.
            return true;
        }
    }
    return true;
}

bool insertRowsIn(QSqlDatabase db, const QString &table, const QStringList &columns,
                  const QVector<QVariantList> &rows, QSqlError *err)
{
    constexpr int chunk = 100;
    // With 250 rows the statements carry 100, 100 and 50; with no rows nothing is sent and the
    // result is true.
    for (int start = 0; start < rows.size(); start += chunk) {
        const int end = std::min<int>(rows.size(), start + chunk);
        QStringList tuples;
        QVariantMap binds;
        for (int r = start; r < end; ++r) {
            QStringList marks;
            for (int c = 0; c < columns.size(); ++c) {
                // Row and column within the chunk make the name unique: the third value of the
                // second row is v1_2. Each row must hold at least as many values as there are
                // columns, in the same order.
                const QString name = QStringLiteral("v%1_%2").arg(r - start).arg(c);
                marks << QLatin1Char(':') + name;
                binds.insert(name, rows.at(r).at(c));
            }
            tuples << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        db::Query q(db);
        if (!q.run(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                       .arg(table, columns.join(QStringLiteral(", ")), tuples.join(QLatin1Char(','))),
                   binds)) {
            *err = q.lastError();
            return false;
        }
    }
    return true;
}

bool insertRegisterIn(QSqlDatabase db, const QString &table, const QString &tipo, int numero, const QDate &data,
                      const QString &matricula, const QString &observacoes, QSqlError *err)
{
    db::Query q(db);
    // The table name cannot be a bound parameter, so it goes into the text and must come from
    // TermKind; the values are all bound.
    if (!q.run(QStringLiteral("INSERT INTO %1 (Tipo, Numero, Data, Matricula, Observacoes) "
                              "VALUES (:t, :n, :d, :m, :o)")
                   .arg(table),
               {{QStringLiteral("t"), tipo},
                {QStringLiteral("n"), numero},
                {QStringLiteral("d"), data},
                {QStringLiteral("m"), matricula},
                {QStringLiteral("o"), observacoes}})) {
        *err = q.lastError();
        return false;
    }
    return true;
}

} // namespace recording

using namespace recording;

RegistrationResult TermRegistration::registra(const TermKind &kind, int numero, const TermEmployee &employee,
                                              const QVector<TermLine> &lines, const QString &observacoes,
                                              const RegistrationFlags &flags,
                                              const std::function<void(int)> &progress)
{
    RegistrationResult res;
    // A term without lines is refused before the transaction opens, which also makes lines.first()
    // below valid.
    if (lines.isEmpty()) {
        res.message = kind.registrationError;
        return res;
    }
    // Read once, so the header and every line without its own date or time share the same moment,
    // even across midnight.
    const Moment at = moment();
    const QDate today = at.today;
    const QTime now = at.now;
    const QString matricula = lines.first().matricula;
    const bool misc = kind.kind == Kind::Misc;

    QVector<qint64> keys;
    keys.reserve(lines.size());
    for (const TermLine &l : lines)
        keys.push_back(l.contador);
    // Two stations claiming some of the same rows then take their locks in the same order, which
    // makes a deadlock between them less likely.
    std::sort(keys.begin(), keys.end());

    QString refusal;
    QString dbError;
    const bool committed = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        // 1. The employee stays while the term is written.
        if (!holdEmployeeIn(m_db, matricula, &refusal, err))
            return false;
        // 5. Each line claimed from the pending table, in key order: exactly its row.
        QVariantMap binds{{QStringLiteral("m"), matricula}};
        QString sql;
        if (misc) {
            binds.insert(QStringLiteral("n"), numero);
            // The rows stay in the table and receive the number. The NumeroTermo condition leaves
            // out a row already under another term, so the count of affected rows falls short and
            // the claim fails.
            sql = QStringLiteral("UPDATE saidainsumos SET TermoI = 'S', NumeroTermo = :n WHERE Matricula = :m "
                                 "AND (NumeroTermo IS NULL OR NumeroTermo = 0) AND Contador IN (%1)");
        } else {
            // The second argument puts a literal %1 back into the text, for claimByKeysIn to
            // replace with the key marks. Both must go in one arg call: chained calls would fill
            // that new %1 too early.
            sql = QStringLiteral("DELETE FROM %1 WHERE Matricula = :m AND contador IN (%2)")
                      .arg(kind.pendingTable, QStringLiteral("%1"));
        }
        bool all = true;
        if (!claimByKeysIn(m_db, sql, binds, keys, &all, err))
            return false;
        // The claim comes before the inserts, so a line lost to another station ends the term
        // before its header, custody or history is written.
        if (!all) {
            res.conflict = true;
            refusal = QStringLiteral("Um ou mais itens deste termo já não estão pendentes (termo emitido ou "
                                     "devolvidos ao estoque em outra estação).");
            return false;
        }
        // The header, once: a number with a header already is refused by the register's key.
        if (!insertRegisterIn(m_db, kind.registerTable, QStringLiteral("R"), numero, today, matricula,
                              flags.keepObservationBreaks ? observacoes : semQuebras(observacoes), err))
            return false;
        // Custody rows (EPIs, tools) and history rows.
        QVector<QVariantList> custody, history;
        custody.reserve(lines.size());
        history.reserve(lines.size());
        for (const TermLine &l : lines) {
            // Date and time fall back separately: a line with a date but no time keeps its date
            // and takes the time of registration.
            const QVariant data = l.data.isValid() ? l.data : today;
            const QVariant hora = l.hora.isValid() ? l.hora : now;
            // The catalogue's unit wins unless it is null; an empty but non-null one is kept.
            const QString unidade = l.unidadeCatalogo.isNull() ? l.unidade : l.unidadeCatalogo;
            if (kind.kind == Kind::Epi) {
                // The order of the values must follow custodyCols below, since insertRowsIn pairs
                // them by position only. The optional valordia comes last in both.
                QVariantList row{l.matricula, data, hora, l.codigo, nullText(l.patrimonio), nullText(l.uso),
                                 nullText(unidade), nullText(l.motivo), l.quantidade, nullText(employee.setor),
                                 nullText(l.supervisor), l.vidaUtil, nullText(l.ca), nullText(l.presponsa),
                                 nullText(l.local), nullable(l.dtVenceCA), nullText(l.contrato),
                                 nullable(l.dtDevolver), numero, nullText(l.recibo)};
                if (flags.copyValorDia)
                    row << l.valordia;
                custody.push_back(row);
            } else if (kind.kind == Kind::Tools) {
                // Without the flag the sector is the employee's and the supervisor is written as
                // null, even when the pending line has one.
                const QString setor = flags.toolSectorFromPending ? l.canteiro : employee.setor;
                const QVariant supervisor = flags.toolSectorFromPending ? nullText(l.supervisor)
                                                                        : QVariant(QMetaType(QMetaType::QString));
                QVariantList row{l.matricula, data, hora, l.codigo, nullText(l.patrimonio), nullText(l.uso),
                                 nullText(unidade), nullText(l.motivo), l.quantidade, nullText(setor),
                                 supervisor, l.vidaUtil, nullText(l.presponsa), nullText(l.local),
                                 nullText(l.contrato), nullable(l.dtDevolver), numero, nullText(l.recibo)};
                if (flags.copyValorDia)
                    row << l.valordia;
                custody.push_back(row);
            }
            // Tipo here is the letter of the kind (E, F or I), unlike the R of the register's
            // header.
            QVariantList h{l.matricula, l.codigo, QString(kind.letter), data, hora, nullText(l.patrimonio),
                           nullText(l.contrato), nullText(l.motivo), nullText(l.recibo), l.quantidade,
                           l.vidaUtil, nullText(l.presponsa), nullText(l.local), numero};
            // The extra values go on in the order used for historyCols: CA and its expiry first,
            // then valordia.
            if (kind.kind == Kind::Epi)
                h << nullText(l.ca) << nullable(l.dtVenceCA);
            if (flags.copyValorDia)
                h << l.valordia;
            history.push_back(h);
        }
        QStringList custodyCols;
        if (kind.kind == Kind::Epi)
            custodyCols = {QStringLiteral("Matricula"), QStringLiteral("Data"), QStringLiteral("Hora"),
                           QStringLiteral("Codigo"), QStringLiteral("Patrimonio"), QStringLiteral("Uso"),
                           QStringLiteral("Unidade"), QStringLiteral("Motivo"), QStringLiteral("Quantidade"),
                           QStringLiteral("Setor"), QStringLiteral("Supervisor"), QStringLiteral("VidaUtil"),
                           QStringLiteral("CA"), QStringLiteral("PResponsa"), QStringLiteral("Local"),
                           QStringLiteral("DtVenceCA"), QStringLiteral("Contrato"), QStringLiteral("Dtdevolver"),
                           QStringLiteral("NumeroResp"), QStringLiteral("Recibo")};
        else if (kind.kind == Kind::Tools)
            custodyCols = {QStringLiteral("Matricula"), QStringLiteral("Data"), QStringLiteral("Hora"),
                           QStringLiteral("Codigo"), QStringLiteral("Patrimonio"), QStringLiteral("Uso"),
                           QStringLiteral("Unidade"), QStringLiteral("Motivo"), QStringLiteral("Quantidade"),
                           QStringLiteral("Setor"), QStringLiteral("Supervisor"), QStringLiteral("VidaUtil"),
                           QStringLiteral("PResponsa"), QStringLiteral("Local"), QStringLiteral("Contrato"),
                           QStringLiteral("Dtdevolver"), QStringLiteral("NumeroResp"), QStringLiteral("Recibo")};
        if (flags.copyValorDia && !custodyCols.isEmpty())
            custodyCols << QStringLiteral("valordia");
        QStringList historyCols{QStringLiteral("Matricula"), QStringLiteral("Codigo"), QStringLiteral("Tipo"),
                                QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Patrimonio"),
                                QStringLiteral("Contrato"), QStringLiteral("Motivo"), QStringLiteral("Recibo"),
                                QStringLiteral("Quantidade"), QStringLiteral("VidaUtil"), QStringLiteral("PResponsa"),
                                QStringLiteral("Local"), QStringLiteral("NumeroTermo")};
        if (kind.kind == Kind::Epi)
            historyCols << QStringLiteral("CA") << QStringLiteral("DtVenceCA");
        if (flags.copyValorDia)
            historyCols << QStringLiteral("valordia");
        // Custody columns are filled only for EPIs and tools. For miscellaneous items the list
        // stays empty and this insert is skipped, because the claimed row itself carries the
        // number.
        if (!custodyCols.isEmpty() && !insertRowsIn(m_db, kind.custodyTable, custodyCols, custody, err))
            return false;
        if (!insertRowsIn(m_db, QStringLiteral("historicoenvios"), historyCols, history, err))
            return false;
        // Called once with the whole number of lines and still before the commit: it says the rows
        // were written, not that they are kept.
        if (progress)
            progress(int(lines.size()));
        return true;
    }, &dbError);

    if (committed) {
        res.ok = true;
        return res;
    }
    // A refusal takes precedence over the database text. An unknown employee gives the kind's
    // message, a line break and "Matrícula não encontrada"; with no reason at all the kind's
    // message stands alone.
    const QString reason = !refusal.isEmpty() ? refusal : dbError;
    res.message = reason.isEmpty() ? kind.registrationError : kind.registrationError + QLatin1Char('\n') + reason;
    return res;
}

} // namespace tav::terms
