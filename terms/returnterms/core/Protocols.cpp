/*
 * Keeps numbered protocols of printed terms in the table protocolo, from finding a term to
 * following its dates and printing the lists. busca and verificaImportacao read candidate terms
 * from the source tables, and protocola and importa store them under a protocol number. monta,
 * entrada and filtrar read entries back through one shared column list, and grava, alteraLote and
 * the two deletions address them by key. A protocol has no record of its own here: it exists as
 * the entries that carry its number. The reports work on entries already read and do not touch the
 * database.
 */
#include "terms/returnterms/core/Protocols.h"

#include "data/Db.h"
#include "data/module/Counters.h"
#include "terms/core/TermDocument.h"
#include "platform/Days.h"
#include "platform/report/RowSource.h"

#include <QPainter>

namespace tav::terms {

namespace {

// An invalid date becomes a typed null, so the column receives NULL and the "IS NULL" filters can
// find it later.
QVariant nullDate(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// Empty text is stored as NULL and not as an empty string.
QVariant nullText(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

// The rows a term search or an import reads, by mode and kind; fixed statements only.
QString termSource(QChar modo, QChar tipo)
{
    // A mode other than 'E' is read as a return.
    const bool entrega = modo == QLatin1Char('E');
    if (tipo == QLatin1Char('I'))
        return entrega ? QStringLiteral("SELECT NumeroTermo, Data, Matricula FROM saidainsumos WHERE %1")
                       : QStringLiteral("SELECT NumeroTermo, Data, Matricula FROM devolveinsumos WHERE %1");
    const QString table = tipo == QLatin1Char('E') ? QStringLiteral("registrode_epi") : QStringLiteral("registrosdevresp");
    // The three-argument arg replaces its markers in a single pass, so the "%1" passed as the last
    // value survives. The result still holds one "%1" for the caller's condition, just like the
    // two literals above.
    return QStringLiteral("SELECT Numero, Data, Matricula FROM %1 WHERE Tipo = '%2' AND %3")
        .arg(table, entrega ? QStringLiteral("R") : QStringLiteral("D"), QStringLiteral("%1"));
}

QString numberColumn(QChar tipo) { return tipo == QLatin1Char('I') ? QStringLiteral("NumeroTermo") : QStringLiteral("Numero"); }

// Expects number, date and employee as the first three columns, in that order. The kind is copied
// from the argument and the name stays empty. An empty result means "no such term" only when *ok
// is true, since a failed query also returns no rows.
QVector<FoundTerm> readTerms(QSqlDatabase db, const QString &sql, const QVariantMap &b, QChar tipo, bool *ok)
{
    QVector<FoundTerm> out;
    db::Query q(db);
    const bool ran = q.run(sql, b);
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out.push_back({tipo, q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString(), QString()});
    return out;
}

// entryFrom reads these columns by position, so a change here must be matched there. The trailing
// space lets a WHERE clause be appended, and the LEFT JOIN keeps entries whose employee is not
// registered.
const QString kEntrySelect = QStringLiteral(
    "SELECT p.Protocolo, p.Termo, p.Modo, p.Tipo, p.DtEmite, p.DtEntrega, p.DtAssina, p.DtDevolve, p.DtArquiva, "
    "p.EntreguePara, p.Referencia, p.Matricula, e.Nome FROM protocolo p LEFT JOIN empregados e ON e.Matricula = p.Matricula ");

// The query must already stand on a row. A NULL date column comes back as an invalid QDate, which
// nullDate turns into NULL again on saving.
ProtocolEntry entryFrom(const QSqlQuery &q)
{
    ProtocolEntry e;
    e.protocolo = q.value(0).toInt();
    e.termo = q.value(1).toInt();
    e.modo = q.value(2).toString();
    e.tipo = q.value(3).toString();
    e.dtEmite = q.value(4).toDate();
    e.dtEntrega = q.value(5).toDate();
    e.dtAssina = q.value(6).toDate();
    e.dtDevolve = q.value(7).toDate();
    e.dtArquiva = q.value(8).toDate();
    e.entreguePara = q.value(9).toString();
    e.referencia = q.value(10).toString();
    e.matricula = q.value(11).toString();
    e.nome = q.value(12).toString();
    return e;
}

// "%", "_" and "\" typed in a filter are looked for as themselves.
QString likeContains(const QString &text)
{
    QString t = text;
    // The backslash is doubled first; done last, it would also double the ones added before "%"
    // and "_". The text 50%_a ends up as %50\%\_a%.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// Only the first five characters count, in any letter case, so word must be five capitals. "todas"
// and "Todas as" both mean all for "TODAS", while an empty text does not.
bool isAll(const QString &text, const QString &word)
{
    return text.left(5).toUpper() == word;
}

} // namespace

int Protocols::ultimoProtocolo()
{
    db::Query q(m_db);
    // MAX over an empty table still returns one row, holding NULL, which reads as 0. A failed
    // query gives 0 too, so the caller cannot tell the two apart.
    return q.run(QStringLiteral("SELECT MAX(Protocolo) FROM protocolo")) && q.next() ? q.value(0).toInt() : 0;
}

// The number comes from the counter and not from the entries. Until an entry is stored under it,
// ultimoProtocolo does not see it.
int Protocols::novoProtocolo(QString *error)
{
    const counters::Result r = counters::take(m_db, QStringLiteral("SeqProtocolo"));
    if (!r.ok) {
        if (error)
            *error = r.error;
        return 0;
    }
    return int(r.value);
}

// A number may match several rows, and only the first gets its employee's name. *ok reports the
// term query alone: if the name lookup fails, the row is returned with an empty name.
QVector<FoundTerm> Protocols::busca(QChar modo, QChar tipo, int numero, bool *ok)
{
    QVector<FoundTerm> rows = readTerms(m_db, termSource(modo, tipo).arg(numberColumn(tipo) + QStringLiteral(" = :n")),
                                        {{QStringLiteral("n"), numero}}, tipo, ok);
    if (!rows.isEmpty()) {
        db::Query q(m_db);
        if (q.run(QStringLiteral("SELECT Nome FROM empregados WHERE Matricula = :m"),
                  {{QStringLiteral("m"), rows.first().matricula}})
            && q.next())
            rows.first().nome = q.value(0).toString();
    }
    return rows;
}

// The upper bound is the day after the last one, exclusive: a period from 1 to 31 January tests
// Data < 1 February, so a row of 31 January at 15:00 is included. Names are not filled in.
QVector<FoundTerm> Protocols::verificaImportacao(QChar modo, QChar tipo, const QDate &de, const QDate &ate, bool *ok)
{
    // Both days included, whatever time of day a date column may carry.
    return readTerms(m_db, termSource(modo, tipo).arg(QStringLiteral("Data >= :de AND Data < :ate")),
                     {{QStringLiteral("de"), de}, {QStringLiteral("ate"), ate.addDays(1)}}, tipo, ok);
}

QVector<ProtocolEntry> Protocols::monta(int protocolo, bool *ok)
{
    QVector<ProtocolEntry> out;
    db::Query q(m_db);
    // Qt wants this set before the query runs; the rows are then walked once, from first to last.
    q.setForwardOnly(true);
    const bool ran = q.run(kEntrySelect + QStringLiteral("WHERE p.Protocolo = :p ORDER BY p.Protocolo, p.Termo, p.Modo, p.Tipo"),
                           {{QStringLiteral("p"), protocolo}});
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out.push_back(entryFrom(q));
    return out;
}

// Only the employee and the date are taken from first; the term number is the separate argument.
// The update branch depends on a unique key over the four key columns. COALESCE puts the stored
// date ahead of the new one: an entry of 3 February stays so even if the term now says 5 February,
// and only a NULL date is filled. importa has the opposite order.
bool Protocols::protocola(int protocolo, int termo, QChar modo, QChar tipo, const FoundTerm &first, QString *error)
{
    db::Query q(m_db);
    // One entry per (protocol, term, mode, kind): a second add updates it and keeps its emission date.
    if (!q.run(QStringLiteral("INSERT INTO protocolo (Protocolo, Termo, Modo, Tipo, Matricula, DtEmite) VALUES "
                              "(:p, :t, :m, :k, :mat, :d) ON DUPLICATE KEY UPDATE Matricula = VALUES(Matricula), "
                              "DtEmite = COALESCE(DtEmite, VALUES(DtEmite))"),
               {{QStringLiteral("p"), protocolo},
                {QStringLiteral("t"), termo},
                {QStringLiteral("m"), QString(modo)},
                {QStringLiteral("k"), QString(tipo)},
                {QStringLiteral("mat"), first.matricula},
                {QStringLiteral("d"), nullDate(first.data)}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

// A failed query and a missing entry both return false, and *e is left untouched in either case.
bool Protocols::entrada(int protocolo, int termo, const QString &modo, const QString &tipo, ProtocolEntry *e)
{
    db::Query q(m_db);
    if (!q.run(kEntrySelect + QStringLiteral("WHERE p.Protocolo = :p AND p.Termo = :t AND p.Modo = :m AND p.Tipo = :k"),
               {{QStringLiteral("p"), protocolo}, {QStringLiteral("t"), termo}, {QStringLiteral("m"), modo},
                {QStringLiteral("k"), tipo}})
        || !q.next())
        return false;
    *e = entryFrom(q);
    return true;
}

// Writes the five dates and the two texts as given, so an empty field in e erases what the column
// held. The caller should start from an entry read with entrada or one of the lists. The key
// fields only locate the row, and the employee is not written.
bool Protocols::grava(const ProtocolEntry &e, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE protocolo SET DtEmite = :e1, DtEntrega = :e2, DtAssina = :e3, DtDevolve = :e4, "
                              "DtArquiva = :e5, EntreguePara = :ep, Referencia = :r WHERE Protocolo = :p AND Termo = :t "
                              "AND Modo = :m AND Tipo = :k"),
               {{QStringLiteral("e1"), nullDate(e.dtEmite)},
                {QStringLiteral("e2"), nullDate(e.dtEntrega)},
                {QStringLiteral("e3"), nullDate(e.dtAssina)},
                {QStringLiteral("e4"), nullDate(e.dtDevolve)},
                {QStringLiteral("e5"), nullDate(e.dtArquiva)},
                {QStringLiteral("ep"), nullText(e.entreguePara)},
                {QStringLiteral("r"), nullText(e.referencia)},
                {QStringLiteral("p"), e.protocolo},
                {QStringLiteral("t"), e.termo},
                {QStringLiteral("m"), e.modo},
                {QStringLiteral("k"), e.tipo}})) {
        if (error)
            *error = QStringLiteral("As informações do termo não foram gravadas.\n") + db::errorText(q.lastError());
        return false;
    }
    // An UPDATE that matches no row still succeeds, so the affected count is needed to notice that
    // the entry is gone.
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = QStringLiteral("As informações do termo não foram gravadas: o registro foi excluído em outra estação.");
        return false;
    }
    return true;
}

// Deleting an entry that is already gone counts as success, because the number of affected rows is
// not checked.
bool Protocols::exclui(const ProtocolEntry &e, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM protocolo WHERE Protocolo = :p AND Termo = :t AND Modo = :m AND Tipo = :k"),
               {{QStringLiteral("p"), e.protocolo}, {QStringLiteral("t"), e.termo}, {QStringLiteral("m"), e.modo},
                {QStringLiteral("k"), e.tipo}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

// Works in two steps. The inputs are first turned into one list of assignments with their values,
// and only then is that list applied to each entry inside a transaction, so an invalid date is
// refused before anything is written. With Referencia "99" and DtEntrega "10/03/2024", the list is
// "Referencia = :vReferencia, DtEntrega = :vDtEntrega", bound to NULL and 10 March.
bool Protocols::alteraLote(int protocolo, const QVector<ProtocolEntry> &entries, const BatchInput &in, QString *error)
{
    // Each input: "99" clears its column, empty or blank leaves it, anything else writes it.
    struct Col {
        QString column, text;
        bool date;
    };
    const Col cols[] = {{QStringLiteral("DtEmite"), in.dtEmite, true},
                        {QStringLiteral("Referencia"), in.referencia, false},
                        {QStringLiteral("DtEntrega"), in.dtEntrega, true},
                        {QStringLiteral("EntreguePara"), in.entreguePara, false},
                        {QStringLiteral("DtAssina"), in.dtAssina, true},
                        {QStringLiteral("DtDevolve"), in.dtDevolve, true},
                        {QStringLiteral("DtArquiva"), in.dtArquiva, true}};
    QStringList sets;
    QVariantMap binds;
    for (const Col &c : cols) {
        // The first character decides: an unfilled date such as "  /  /    " starts with a space
        // and leaves its column alone.
        if (c.text.isEmpty() || c.text.startsWith(QLatin1Char(' ')))
            continue;
        // The "v" prefix keeps these names apart from the key binds p, t, m and k added below.
        // Column names come from the fixed table above, so only the values need binding.
        const QString name = QStringLiteral("v") + c.column;
        sets << QStringLiteral("%1 = :%2").arg(c.column, name);
        // This must come before the date is parsed, since 99 is no day of a month and would be
        // refused there. The null carries the column's type.
        if (c.text.startsWith(QStringLiteral("99"))) {
            binds.insert(name, c.date ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(QMetaType(QMetaType::QString)));
        } else if (c.date) {
            const QDate d = QDate::fromString(c.text.trimmed(), QStringLiteral("dd/MM/yyyy"));
            // Catches impossible days such as 31/02/2024 as well as malformed text.
            if (!d.isValid()) {
                if (error)
                    *error = QStringLiteral("'%1' não é uma data válida").arg(c.text);
                return false;
            }
            binds.insert(name, d);
        } else {
            binds.insert(name, c.text);
        }
    }
    // Nothing to change is a success. Without this exit, an empty list would produce an UPDATE
    // with nothing after SET. An invalid date has already been refused above, even when no entries
    // were given.
    if (sets.isEmpty() || entries.isEmpty())
        return true;
    QString dbError;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        for (const ProtocolEntry &e : entries) {
            // Each entry starts from a copy of the shared values and adds its own key. The
            // protocol number is the argument, not the one in the entry.
            QVariantMap b = binds;
            b.insert(QStringLiteral("p"), protocolo);
            b.insert(QStringLiteral("t"), e.termo);
            b.insert(QStringLiteral("m"), e.modo);
            b.insert(QStringLiteral("k"), e.tipo);
            db::Query q(m_db);
            // An entry gone meanwhile is skipped, as the window skips what it cannot locate.
            if (!q.run(QStringLiteral("UPDATE protocolo SET %1 WHERE Protocolo = :p AND Termo = :t AND Modo = :m AND Tipo = :k")
                           .arg(sets.join(QStringLiteral(", "))),
                       b)) {
                *err = q.lastError();
                return false;
            }
        }
        return true;
    }, &dbError);
    if (!ok && error)
        *error = QStringLiteral("As informações do lote não foram gravadas; nada foi alterado.\n") + dbError;
    return ok;
}

// The mode and kind stored are the arguments, not the kind in each row, so they must be the ones
// used to search for the rows. If a term number appears twice in rows, the second meets the entry
// made by the first: its employee replaces the earlier one, and its date does too unless it is
// NULL.
bool Protocols::importa(int protocolo, QChar modo, QChar tipo, const QVector<FoundTerm> &rows, QString *error)
{
    QString dbError;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        for (const FoundTerm &r : rows) {
            db::Query q(m_db);
            // Here the new date wins and the stored one is kept only when the new one is NULL: an
            // entry of 3 February becomes 5 February if the term now says so. The other columns of
            // an existing entry are not touched.
            if (!q.run(QStringLiteral("INSERT INTO protocolo (Protocolo, Termo, Modo, Tipo, Matricula, DtEmite) VALUES "
                                      "(:p, :t, :m, :k, :mat, :d) ON DUPLICATE KEY UPDATE Matricula = VALUES(Matricula), "
                                      "DtEmite = COALESCE(VALUES(DtEmite), DtEmite)"),
                       {{QStringLiteral("p"), protocolo},
                        {QStringLiteral("t"), r.numero},
                        {QStringLiteral("m"), QString(modo)},
                        {QStringLiteral("k"), QString(tipo)},
                        {QStringLiteral("mat"), r.matricula},
                        {QStringLiteral("d"), nullDate(r.data)}})) {
                *err = q.lastError();
                return false;
            }
        }
        return true;
    }, &dbError);
    if (!ok && error)
        *error = QStringLiteral("Os termos do período não foram protocolados; nada foi gravado.\n") + dbError;
    return ok;
}

// Removes all entries of the number, and succeeds as well when there are none. The counter is not
// changed here.
bool Protocols::excluiProtocolo(int protocolo, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM protocolo WHERE Protocolo = :p"), {{QStringLiteral("p"), protocolo}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

namespace {

// The filtered list's condition; false and *error for a "Protocolo" box that is
// neither "Todos" nor a whole number.
bool filterWhere(const ProtocolFilter &f, QString *where, QVariantMap *b, QString *error)
{
    // This first condition is always present, so the text after WHERE is never empty. All
    // conditions name columns of p only, which lets the count in filtroGrade do without the join.
    QStringList w{QStringLiteral("p.Termo IS NOT NULL")};
    if (!isAll(f.matricula, QStringLiteral("TODAS"))) {
        // With "12" in this box and semAssina set, the result is "p.Termo IS NOT NULL AND
        // p.Matricula LIKE :mat AND p.DtAssina IS NULL", with mat = %12%. An empty box gives %%,
        // which matches every value except NULL.
        w << QStringLiteral("p.Matricula LIKE :mat");
        b->insert(QStringLiteral("mat"), likeContains(f.matricula.trimmed()));
    }
    if (!isAll(f.referencia, QStringLiteral("TODAS"))) {
        // Both sides are put in capitals, so the letter case typed does not matter.
        w << QStringLiteral("UPPER(p.Referencia) LIKE :ref");
        b->insert(QStringLiteral("ref"), likeContains(f.referencia.trimmed().toUpper()));
    }
    if (!isAll(f.entreguePara, QStringLiteral("TODOS"))) {
        w << QStringLiteral("UPPER(p.EntreguePara) LIKE :ent");
        b->insert(QStringLiteral("ent"), likeContains(f.entreguePara.trimmed().toUpper()));
    }
    // The flags add up: with two of them set, an entry must lack both dates.
    if (f.semEntrega)
        w << QStringLiteral("p.DtEntrega IS NULL");
    if (f.semAssina)
        w << QStringLiteral("p.DtAssina IS NULL");
    if (f.semDevolve)
        w << QStringLiteral("p.DtDevolve IS NULL");
    if (f.semArquiva)
        w << QStringLiteral("p.DtArquiva IS NULL");
    // Checked last, so a refusal here can leave binds from the earlier boxes in *b while *where is
    // not written. The caller must discard them.
    if (!isAll(f.protocolo, QStringLiteral("TODOS"))) {
        bool isInt = false;
        const int n = f.protocolo.trimmed().toInt(&isInt);
        if (!isInt) {
            if (error)
                *error = QStringLiteral("'%1' não é um número inteiro válido").arg(f.protocolo);
            return false;
        }
        w << QStringLiteral("p.Protocolo = :p");
        b->insert(QStringLiteral("p"), n);
    }
    *where = w.join(QStringLiteral(" AND "));
    return true;
}

// The entry key completes the order, so a page read by OFFSET never repeats or skips a row.
const QString kFilterOrder = QStringLiteral(" ORDER BY p.Protocolo, p.Termo, p.Modo, p.Tipo");

} // namespace

// *ok is false both for a refused filter and for a failed query; *error then carries the text of
// whichever it was.
QVector<ProtocolEntry> Protocols::filtrar(const ProtocolFilter &f, bool *ok, QString *error)
{
    QVector<ProtocolEntry> out;
    QString where;
    QVariantMap b;
    if (!filterWhere(f, &where, &b, error)) {
        if (ok)
            *ok = false;
        return out;
    }
    db::Query q(m_db);
    q.setForwardOnly(true); // the printed list: read once
    const bool ran = q.run(kEntrySelect + QStringLiteral("WHERE ") + where + kFilterOrder, b);
    if (ok)
        *ok = ran;
    if (!ran && error)
        *error = db::errorText(q.lastError());
    while (ran && q.next())
        out.push_back(entryFrom(q));
    return out;
}

// Only builds the statements and needs no connection; the window runs them. A refused filter still
// yields usable SQL, so the caller may load it regardless of the result.
bool Protocols::filtroGrade(const ProtocolFilter &f, FilterStatement *out, QString *error)
{
    QString where;
    out->binds.clear();
    const bool valid = filterWhere(f, &where, &out->binds, error);
    if (!valid) {
        // The condition that replaces the filter has no placeholders, so binds gathered before the
        // refusal must go.
        out->binds.clear();
        where = QStringLiteral("FALSE"); // the grid keeps its columns and shows nothing
    }
    // The columns are in a different order from kEntrySelect, so entryFrom cannot read these rows.
    out->sql = QStringLiteral("SELECT p.Protocolo, p.Termo, p.Referencia, p.Matricula, e.Nome, p.Modo, p.Tipo, p.DtEmite, "
                              "p.DtEntrega, p.DtAssina, p.DtDevolve, p.DtArquiva, p.EntreguePara FROM protocolo p "
                              "LEFT JOIN empregados e ON e.Matricula = p.Matricula WHERE ")
               + where + kFilterOrder;
    // Leaving the join out gives the same number as the grid as long as empregados holds one row
    // per Matricula.
    out->countSql = QStringLiteral("SELECT COUNT(*) FROM protocolo p WHERE ") + where;
    return valid;
}

// Returns 0 on failure too; *ok tells that from an empty result.
int Protocols::contaFiltrados(const FilterStatement &s, bool *ok)
{
    db::Query q(m_db);
    const bool ran = q.run(s.countSql, s.binds) && q.next();
    if (ok)
        *ok = ran;
    return ran ? q.value(0).toInt() : 0;
}

namespace {

QString dmy(const QDate &d) { return shownDate(d); }

// These names pair by position with the values built in entryRows, and the report fields refer to
// them by name. Adding a column means changing both functions at the same place.
QStringList entryFields()
{
    return {QStringLiteral("Protocolo"), QStringLiteral("Termo"),     QStringLiteral("Modo"),
            QStringLiteral("Tipo"),      QStringLiteral("Matricula"), QStringLiteral("Nome"),
            QStringLiteral("DtEmite"),   QStringLiteral("Referencia"), QStringLiteral("DtEntrega"),
            QStringLiteral("EntreguePara"), QStringLiteral("DtAssina"), QStringLiteral("DtDevolve"),
            QStringLiteral("DtArquiva")};
}

// Feeds both reports, each of which shows the columns it needs. Dates are turned into text here.
std::shared_ptr<report::RowSource> entryRows(const QVector<ProtocolEntry> &entries)
{
    QVector<report::Values> rows;
    for (const ProtocolEntry &e : entries)
        rows.push_back(report::Values{e.protocolo, e.termo, e.modo, e.tipo, e.matricula, e.nome, dmy(e.dtEmite),
                                      e.referencia, dmy(e.dtEntrega), e.entreguePara, dmy(e.dtAssina), dmy(e.dtDevolve),
                                      dmy(e.dtArquiva)});
    return std::make_shared<report::ListRowSource>(entryFields(), rows);
}

} // namespace

// The protocol number appears once in the caption, so the table has no column for it. Rows keep
// the order of entries, which monta returns sorted by term.
report::Report Protocols::relato(int protocolo, const QVector<ProtocolEntry> &entries)
{
    report::Report r;
    r.name = QStringLiteral("Relato");
    r.orientation = QPageLayout::Landscape;
    r.closingLine = false;
    r.header.title = QStringLiteral("PROTOCOLO DE ENCAMINHAMENTO DE TERMOS");
    r.header.caption = QStringLiteral("Nº ") + QString::number(protocolo);
    report::Section &s = r.addSection(entryRows(entries));
    s.headingStyle = report::Style::bolded(6.5);
    s.field(QStringLiteral("TERMO"), QStringLiteral("Termo"), 0, 13, report::Align::Right)
        .field(QStringLiteral("M"), QStringLiteral("Modo"), 15, 5)
        .field(QStringLiteral("T"), QStringLiteral("Tipo"), 20, 5)
        .field(QStringLiteral("MATRÍCULA"), QStringLiteral("Matricula"), 26, 18)
        .field(QStringLiteral("NOME"), QStringLiteral("Nome"), 45, 54)
        .field(QStringLiteral("DT EMISSÃO"), QStringLiteral("DtEmite"), 100, 20)
        .field(QStringLiteral("REFERÊNCIA"), QStringLiteral("Referencia"), 121, 22)
        .field(QStringLiteral("DT ENTREGUE"), QStringLiteral("DtEntrega"), 144, 21)
        .field(QStringLiteral("ENTREGUE PARA ..."), QStringLiteral("EntreguePara"), 166, 40)
        .field(QStringLiteral("DT ASSINATURA"), QStringLiteral("DtAssina"), 207, 24)
        .field(QStringLiteral("DT DEVOLUÇÃO"), QStringLiteral("DtDevolve"), 232, 24)
        .field(QStringLiteral("DT ARQVTO"), QStringLiteral("DtArquiva"), 257, 22);
    report::Band sig;
    sig.heightMm = 30;
    // The function captures nothing, so it can still run after relato has returned and its locals
    // are gone.
    sig.paint = [](const report::BandContext &c) {
        QPainter &p = *c.painter;
        const double w = signaturePen(c);
        const QString who[2] = {QStringLiteral("RESPONSÁVEL PELA ENTREGA"), QStringLiteral("RESPONSÁVEL PELO RECEBIMENTO")};
        for (int i = 0; i < 2; ++i) {
            // Each signature block is 90 wide. With w = 277 they cover 10 to 100 and 177 to 267,
            // leaving 10 at either side; a w below 200 would make them overlap. The lowest text
            // ends at 21 + 5 = 26, within the band's height of 30.
            const double x = i == 0 ? 10 : w - 100;
            p.drawText(c.mm(x, 4, 90, 5), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Em, ____/____/____"));
            // The rectangle has no height; only its two top corners are used, as the ends of the
            // line.
            p.drawLine(c.mm(x, 20, 90, 0).topLeft(), c.mm(x, 20, 90, 0).topRight());
            p.drawText(c.mm(x, 21, 90, 5), Qt::AlignHCenter | Qt::AlignTop, who[i]);
        }
    };
    r.summaryBands.push_back(sig);
    return r;
}

// The entries may belong to different protocols, so the number is a column here and not part of
// the caption.
report::Report Protocols::filtrados(const QVector<ProtocolEntry> &entries)
{
    report::Report r;
    r.name = QStringLiteral("Filtrados");
    r.orientation = QPageLayout::Landscape;
    r.header.title = QStringLiteral("SITUAÇÃO DOS PROTOCOLOS");
    report::Section &s = r.addSection(entryRows(entries));
    s.headingStyle = report::Style::bolded(6.5);
    s.field(QStringLiteral("PROTOCOLO"), QStringLiteral("Protocolo"), 0, 18, report::Align::Right)
        .field(QStringLiteral("TERMO"), QStringLiteral("Termo"), 19, 14, report::Align::Right)
        .field(QStringLiteral("M"), QStringLiteral("Modo"), 35, 5)
        .field(QStringLiteral("T"), QStringLiteral("Tipo"), 40, 5)
        .field(QStringLiteral("MATRÍCULA"), QStringLiteral("Matricula"), 45, 18)
        .field(QStringLiteral("NOME"), QStringLiteral("Nome"), 63, 50)
        .field(QStringLiteral("REFERÊNCIA"), QStringLiteral("Referencia"), 113, 20)
        .field(QStringLiteral("DT EMISSÃO"), QStringLiteral("DtEmite"), 133, 18)
        .field(QStringLiteral("DT ENTREGA"), QStringLiteral("DtEntrega"), 151, 18)
        .field(QStringLiteral("ENTREGUE PARA..."), QStringLiteral("EntreguePara"), 169, 36)
        .field(QStringLiteral("DT ASSINADO"), QStringLiteral("DtAssina"), 205, 19)
        .field(QStringLiteral("DT DEVOLVIDO"), QStringLiteral("DtDevolve"), 224, 20)
        .field(QStringLiteral("DT ARQUIVADO"), QStringLiteral("DtArquiva"), 244, 20);
    return r;
}

} // namespace tav::terms
