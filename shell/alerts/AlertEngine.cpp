/*
 * Finds what is due or overdue with seven database statements and turns their rows into alerts in
 * one AlertTable. Each generator binds its dates and limits and calls walk(), which first reads
 * all the rows while a row function stages alerts in a Sink, and only then moves them to the table
 * row by row, pumping events and watching the cancel flag. The server's conditions narrow the
 * rows; the row functions choose the text and count the days. build() runs the generators in a
 * fixed order into the same table, whose string pool holds the texts that alerts refer to by id.
 */
#include "shell/alerts/AlertEngine.h"

#include "data/Db.h"
#include "data/RowStream.h"
#include "data/WaitWindow.h"
#include "platform/Clock.h"
#include "shell/helpers/Helpers.h"
#include "shell/helpers/OpenQueries.h"
#include "shell/session/Session.h"

#include <QApplication>
#include <QSqlRecord>
#include <QVariant>
#include <malloc.h>

namespace tav::alerts {
namespace {

// Both limits are compared with a strict greater-than, so the limit day itself is excluded: a CA
// date of 01/01/1900 raises no alert, one of 02/01/1900 can.
const QDate k1900(1900, 1, 1);
const QDate k1899(1899, 12, 30);

// Lets the window system run every few rows (each call costs more than a row).
class Walker {
public:
    // Keeps a reference, so the Options must outlive the Walker.
    explicit Walker(const Options &o) : m_o(o) {}
    // False when the build was cancelled.
    bool next()
    {
        // The pump runs on rows 64, 128 and so on, and before the flag is read, so a cancel set by
        // an event handled in that pump stops the walk at this same row.
        if ((++m_rows & 63) == 0 && m_o.pump)
            m_o.pump();
        return !(m_o.cancel && *m_o.cancel);
    }

private:
    const Options &m_o;
    quint64 m_rows = 0;
};

bool cancelled(const Options &o) { return o.cancel && *o.cancel; }

// One value of the row being read, as QSqlQuery::value gives it: from the stream
// without a value object, or from db::Query where the connection cannot stream.
class Cell {
public:
    // A non-null stream wins; without one, v must point to a row that has column i.
    Cell(const db::RowStream *s, const QVector<QVariant> *v, int i) : m_s(s), m_v(v), m_i(i) {}
    bool isNull() const { return m_s ? m_s->isNull(m_i) : m_v->at(m_i).isNull(); }
    int toInt() const { return m_s ? int(m_s->integer(m_i)) : m_v->at(m_i).toInt(); }
    double toDouble() const { return m_s ? m_s->value(m_i).toDouble() : m_v->at(m_i).toDouble(); }
    QString toString() const { return m_s ? m_s->text(m_i) : m_v->at(m_i).toString(); }
    QDate toDate() const { return m_s ? m_s->date(m_i) : m_v->at(m_i).toDate(); }
    QTime toTime() const { return m_s ? m_s->time(m_i) : m_v->at(m_i).toTime(); }
    // The UTF-8 bytes of a text value (empty for NULL); false when there are none to use.
    bool textBytes(std::string_view *out) const
    {
        if (!m_s || !m_s->isText(m_i))
            return false;
        // No copy is made: the view borrows the stream's bytes and must not be kept longer than
        // they last.
        const QByteArrayView b = m_s->bytes(m_i);
        *out = std::string_view(b.data(), size_t(b.size()));
        return true;
    }

private:
    const db::RowStream *m_s;
    const QVector<QVariant> *m_v;
    int m_i;
};

// A thin handle on the current row. Over a stream one Row serves every fetch, since its cells read
// whatever row the stream stands on.
class Row {
public:
    explicit Row(const db::RowStream &s) : m_s(&s) {}
    explicit Row(const QVector<QVariant> &v) : m_v(&v) {}
    Cell value(int i) const { return Cell(m_s, m_v, i); }

private:
    const db::RowStream *m_s = nullptr;
    const QVector<QVariant> *m_v = nullptr;
};

// Where a row's alerts go while the statement's rows come: staged, and appended to
// the table when the walk reaches that row.
struct Sink {
    AlertTable &table;
    std::vector<Alert> staged;
    std::vector<int> rowEnd; // staged.size() after each row
    db::TextIndex seen;      // texts interned already, by their bytes
    StringPool &pool() { return table.pool(); }
    void append(const Alert &a) { staged.push_back(a); }
    // Looks the raw bytes up first, so a text repeated down the rows is converted to a QString
    // only once. Cells without usable bytes, such as those of the db::Query path, go straight to
    // the pool. The text enters the pool even if the row's alerts never reach the table.
    quint32 intern(const Cell &c)
    {
        std::string_view key;
        if (!c.textBytes(&key))
            return table.pool().intern(c.toString());
        int id = seen.find(key);
        if (id < 0) {
            id = int(table.pool().intern(c.toString()));
            seen.insert(key, id);
        }
        return quint32(id);
    }
};

// Runs sql and hands each row to f as the server sends it. False when the statement
// or the reading of a row failed.
template <class Fn> bool readRows(QSqlDatabase db, const QString &sql, const QVariantMap &binds, Fn f)
{
    if (!db::RowStream::available(db))
        return db::forEachRow(db, sql, binds, [&](const QVector<QVariant> &v) { f(Row(v)); });
    db::RowStream s(db);
    if (!s.run(sql, binds))
        return false;
    const Row row(s);
    while (s.fetch())
        f(row);
    // The loop ends both at the last row and on an error, so the last error is what tells a
    // complete reading from a broken one.
    return !s.lastError().isValid();
}

// Runs one generator's statement and hands each row to f, until the end or a cancel.
// False when the statement failed (that generator ends, the build goes on). Each row
// is judged as the server sends it; the window system runs in the walk after the last
// row came (what it runs may use the connection), and a cancel there keeps the alerts
// of the rows walked before it.
template <class RowFn>
bool walk(QSqlDatabase db, const char *sql, const QVariantMap &binds, AlertTable &table, const Options &o, RowFn f)
{
    // After a cancel each remaining generator ends here without sending its statement, and that
    // still counts as success.
    if (cancelled(o))
        return true;
    Sink sink{table, {}, {}, {}};
    const bool read = readRows(db, QString::fromLatin1(sql), binds, [&](const Row &r) {
        f(r, sink);
        sink.rowEnd.push_back(int(sink.staged.size()));
    });
    // A failure part way through drops all the staged alerts, so a generator whose reading failed
    // adds nothing to the table.
    if (!read)
        return false;
    Walker w(o);
    int from = 0;
    // If three rows staged 2, 0 and 1 alerts, rowEnd is 2, 2, 3 and the indexes copied are 0 and
    // 1, then none, then 2. A row without alerts still counts for the pump and the cancel check.
    for (const int end : sink.rowEnd) {
        if (!w.next())
            break;
        for (int i = from; i < end; ++i)
            table.append(sink.staged[size_t(i)]);
        from = end;
    }
    return true;
}

// A NULL becomes an invalid QDate, which the row functions detect with isValid().
QDate dateOf(const Cell &v) { return v.isNull() ? QDate() : v.toDate(); }

// What differs between the three custody tables. Their statements must keep the same sixteen
// columns in the same order, because custodyRow() reads them by number; a table without CA columns
// selects NULL in those places.
struct CustodyKind {
    char tipo;
    const char *sql;
    bool caCheck;
    bool returnAfter1899; // the return date counts only after 30/12/1899
    Text devHoje;
    Text vidaHoje;
    bool tempoShown;
};

// Columns: 0 counter, 1 Codigo, 2 Matricula, 3 Data, 4 Hora, 5 Quantidade, 6 Recibo,
// 7 Patrimonio, 8 Contrato, 9 CA, 10 DtVenceCA, 11 return date, 12 life, 13 item name,
// 14 consumable flag, 15 employee name.
// The WHERE clause lets through every row one of the three checks may report; the
// checks themselves run in custodyRow().
#define CUSTODY_WHERE(RET, LIFE, CACOND) \
    " WHERE (" CACOND ")" \
    " OR (:ret1899 = 1 AND s." RET " > '1899-12-30' AND s." RET " <= DATE_ADD(:hoje, INTERVAL :t DAY))" \
    " OR (:ret1899 = 0 AND s." RET " IS NOT NULL AND s." RET " <= DATE_ADD(:hoje, INTERVAL :t DAY))" \
    " OR (:vida = 1 AND s." LIFE " > 0 AND s.Data IS NOT NULL AND (s.Data > :hoje" \
    "     OR DATE_ADD(s.Data, INTERVAL s." LIFE " DAY) <= DATE_ADD(:hoje, INTERVAL :t + 1 DAY)))"

// The life condition reaches one day past the limit and leaves the decision to custodyRow(): with
// :hoje at 10 March and :t at 5, an end of life on 16 March still comes. The CA and return
// conditions stop at 15 March.
const CustodyKind kEpi = {
    'E',
    "SELECT s.contador, s.Codigo, s.Matricula, s.Data, s.Hora, s.Quantidade, s.Recibo,"
    " s.Patrimonio, s.Contrato, s.CA, s.DtVenceCA, s.Dtdevolver, s.VidaUtil, c.Nome,"
    " c.Consumivel, e.Nome"
    " FROM envioepi s LEFT JOIN epi c ON c.Codigo = s.Codigo"
    " LEFT JOIN empregados e ON e.Matricula = s.Matricula"
    CUSTODY_WHERE("Dtdevolver", "VidaUtil",
                  ":ca = 1 AND s.DtVenceCA > '1900-01-01' AND s.DtVenceCA <= DATE_ADD(:hoje, INTERVAL :t DAY)")
    " ORDER BY s.contador",
    true, true, Text::DevHojeEpi, Text::VidaHojeEpi, true};

// :ca is bound as 0 or 1, so ":ca = 2" is never true. It switches the CA condition off while
// keeping the placeholder that the shared binds fill.
const CustodyKind kFerr = {
    'F',
    "SELECT s.contador, s.Codigo, s.Matricula, s.Data, s.Hora, s.Quantidade, s.Recibo,"
    " s.Patrimonio, s.Contrato, NULL, NULL, s.Dtdevolver, s.VidaUtil, c.Nome,"
    " c.Consumivel, e.Nome"
    " FROM envioferramenta s LEFT JOIN itens c ON c.Codigo = s.Codigo"
    " LEFT JOIN empregados e ON e.Matricula = s.Matricula"
    CUSTODY_WHERE("Dtdevolver", "VidaUtil", ":ca = 2")
    " ORDER BY s.contador",
    false, true, Text::DevHoje, Text::VidaHoje, false};

// returnAfter1899 is false here, so a return date of 30/12/1899 or earlier counts as overdue,
// whereas the other two kinds ignore it.
const CustodyKind kInsumo = {
    'I',
    "SELECT s.Contador, s.Codigo, s.Matricula, s.Data, s.Hora, s.Quantidade, s.Recibo,"
    " s.Patrimonio, s.Contrato, NULL, NULL, s.DtDevolver, s.vidautil, c.Nome,"
    " c.Consumivel, e.Nome"
    " FROM saidainsumos s LEFT JOIN insumos c ON c.Codigo = s.Codigo"
    " LEFT JOIN empregados e ON e.Matricula = s.Matricula"
    CUSTODY_WHERE("DtDevolver", "vidautil", ":ca = 2")
    " ORDER BY s.Contador",
    false, false, Text::DevHoje, Text::VidaHoje, false};

#undef CUSTODY_WHERE

// Fills the fields common to the row's alerts once, then runs three independent checks, so one row
// stages between zero and three alerts, in the order CA, return date, useful life.
void custodyRow(const Row &q, const CustodyKind &k, Sink &table, const Options &o)
{
    Alert base;
    base.tipo = k.tipo;
    base.contador = q.value(0).toInt();
    base.codigo = table.intern(q.value(1));
    base.matricula = table.intern(q.value(2));
    const QDate data = dateOf(q.value(3));
    base.hora = q.value(4).isNull() ? QTime() : q.value(4).toTime();
    base.quantidade = q.value(5).toDouble();
    base.recibo = table.intern(q.value(6));
    base.patrimonio = table.intern(q.value(7));
    base.contrato = table.intern(q.value(8));
    if (k.caCheck)
        base.ca = table.intern(q.value(9));
    const QDate dtVenceCA = dateOf(q.value(10));
    const QDate devolver = dateOf(q.value(11));
    base.vidaUtil = q.value(12).toInt();
    base.nome = table.intern(q.value(13));
    const QString cons = q.value(14).toString();
    base.consumivel = cons.isEmpty() ? 0 : char(cons.at(0).toLatin1());
    base.empregado = table.intern(q.value(15));
    base.tempoShown = k.tempoShown;
    // Dates up to 01/01/1900 stay unset in base, but the checks below use the local values. An EPI
    // return date of 31/12/1899 therefore still raises DevVencida, with that day in textDate and
    // dtDevolver unset.
    if (devolver.isValid() && devolver > k1900)
        base.dtDevolver = devolver;
    if (data.isValid() && data > k1900)
        base.data = data;

    const QDate &today = o.today;
    // Works on a copy of base, so nothing set for one alert carries over to the next. A life alert
    // gets data even where base left it unset, because its life is counted from that day.
    auto add = [&](Text t, int n, const QDate &d, bool lifeAlert = false) {
        Alert a = base;
        a.text = t;
        a.tempo = n;
        a.textDate = d;
        if (lifeAlert)
            a.data = data;
        if (t == Text::CaVencida || t == Text::CaHoje || t == Text::CaVencendo)
            a.dataca = dtVenceCA;
        table.append(a);
    };

    // A: CA validity
    if (k.caCheck && o.alertaVenceCA && dtVenceCA.isValid() && dtVenceCA > k1900) {
        // An expired CA is reported however old it is, while one that has not expired, today
        // included, must also pass the limit: with tempoAntes 10, n = 12 gives nothing and n = 10
        // gives CaVencendo.
        if (today > dtVenceCA) {
            add(Text::CaVencida, DiasEntre(today, dtVenceCA), dtVenceCA);
        } else {
            const int n = DiasEntre(today, dtVenceCA);
            if (n <= o.tempoAntes)
                add(dtVenceCA == today ? Text::CaHoje : Text::CaVencendo, n, dtVenceCA);
        }
    }
    // B: return date
    if (devolver.isValid() && (!k.returnAfter1899 || devolver > k1899)) {
        // From the due day on tempoAntes plays no part; it limits only dates still ahead. The due
        // day itself has a text that depends on the kind.
        if (today >= devolver) {
            if (today == devolver)
                add(k.devHoje, DiasEntre(today, devolver), devolver);
            else
                add(Text::DevVencida, DiasEntre(today, devolver), devolver);
        } else {
            const int n = DiasEntre(today, devolver);
            if (n <= o.tempoAntes)
                add(Text::DevVencer, n, devolver);
        }
    }
    // C: useful life
    if (o.alertaVenceVida && base.vidaUtil > 0 && data.isValid()) {
        // With a life of 15 and tempoAntes 5, e = 9 leaves 6 and nothing is reported, while e = 10
        // leaves 5 and an alert is added. The text then follows the end date: 1 March plus 15 days
        // is 16 March, which gives vidaHoje on that day and VidaVencida from the 17th.
        const int e = DiasEntre(today, data);
        if (base.vidaUtil - e <= o.tempoAntes) {
            const QDate end = data.addDays(base.vidaUtil);
            const int n = DiasEntre(today, end);
            if (today > end)
                add(Text::VidaVencida, n, end, true);
            else if (end == today)
                add(k.vidaHoje, n, end, true);
            else
                add(Text::VidaVencer, n, end, true);
        }
    }
}

bool custody(QSqlDatabase db, AlertTable &table, const Options &o, const CustodyKind &k)
{
    // One map serves the three kinds, whose statements all carry these five placeholders. ret1899
    // sends the server the rule that custodyRow() applies through returnAfter1899; if the two
    // disagreed, rows could be dropped before the check saw them.
    const QVariantMap binds = {{QStringLiteral("hoje"), o.today},
                               {QStringLiteral("t"), o.tempoAntes},
                               {QStringLiteral("ca"), o.alertaVenceCA ? 1 : 0},
                               {QStringLiteral("vida"), o.alertaVenceVida ? 1 : 0},
                               {QStringLiteral("ret1899"), k.returnAfter1899 ? 1 : 0}};
    return walk(db, k.sql, binds, table, o, [&](const Row &q, Sink &sink) { custodyRow(q, k, sink, o); });
}

struct DatedKind {
    char tipo;
    const char *sql;
    Text overdue;
    Text ahead;
};

// Columns: 0 Codigo, 1 Patrimonio, 2 D (newest due date), 3 item name.
const DatedKind kAfericao = {
    'F',
    "SELECT a.Codigo, a.Patrimonio, MAX(a.DataPrevista) AS D, MAX(c.Nome)"
    " FROM afericao a JOIN indifer u ON u.Codigo = a.Codigo AND u.Patrimonio = a.Patrimonio"
    " LEFT JOIN itens c ON c.Codigo = a.Codigo"
    " WHERE a.DataPrevista IS NOT NULL"
    " GROUP BY a.Codigo, a.Patrimonio"
    " HAVING D <= DATE_ADD(:hoje, INTERVAL :t DAY)"
    " ORDER BY a.Codigo, a.Patrimonio",
    Text::AferVencida, Text::AferVencer};

// As in kAfericao, HAVING tests the newest date of each Codigo and Patrimonio pair, so a later
// planned date silences an older one: with dates of 1 March and 1 September, nothing comes on 10
// March with :t at 5. The inner join drops pairs that have no row in the joined table.
const DatedKind kTestes = {
    'E',
    "SELECT a.Codigo, a.Patrimonio, MAX(a.DataPrevista) AS D, MAX(c.Nome)"
    " FROM testes a JOIN indiepi u ON u.Codigo = a.Codigo AND u.Patrimonio = a.Patrimonio"
    " LEFT JOIN epi c ON c.Codigo = a.Codigo"
    " WHERE a.DataPrevista IS NOT NULL AND a.Codigo IS NOT NULL"
    " GROUP BY a.Codigo, a.Patrimonio"
    " HAVING D <= DATE_ADD(:hoje, INTERVAL :t DAY)"
    " ORDER BY a.Codigo, a.Patrimonio",
    Text::TesteVencida, Text::TesteVencer};

// Appends a dated alert when due: overdue on or after D, else within the days ahead.
bool datedAlert(Alert a, const QDate &d, const Options &o, Text overdue, Text ahead, Sink &table)
{
    // Both texts use this count, but only a date still ahead is limited by it: with tempoAntes 5,
    // n = 5 is reported and n = 6 is not.
    const int n = DiasEntre(o.today, d);
    if (o.today >= d)
        a.text = overdue;
    else if (n <= o.tempoAntes)
        a.text = ahead;
    else
        return false;
    a.tempo = n;
    a.tempoShown = true;
    a.textDate = d;
    table.append(a);
    return true;
}

bool dated(QSqlDatabase db, AlertTable &table, const Options &o, const DatedKind &k)
{
    StringPool &pool = table.pool();
    // Interned once, before the rows. The id also suits the staged alerts, because the Sink
    // interns into this same pool.
    const quint32 blank = pool.intern(QStringLiteral(" "));
    const QVariantMap binds = {{QStringLiteral("hoje"), o.today}, {QStringLiteral("t"), o.tempoAntes}};
    // The parameter hides the outer table: what is appended in here is staged in the Sink and
    // reaches the AlertTable only in walk().
    return walk(db, k.sql, binds, table, o, [&](const Row &q, Sink &table) {
        const QDate d = dateOf(q.value(2));
        if (!d.isValid())
            return;
        Alert a;
        a.tipo = k.tipo;
        a.codigo = table.intern(q.value(0));
        a.patrimonio = table.intern(q.value(1));
        a.nome = table.intern(q.value(3));
        a.matricula = blank;
        // An older date is left out of data only; datedAlert() still judges it and puts it in
        // textDate.
        if (d > k1900)
            a.data = d;
        datedAlert(a, d, o, k.overdue, k.ahead, table);
    });
}

// The due date is DataEntrada plus Prazo days, and rows with DataDV set are left out. Each join
// tests Tipo, so a Codigo present in several item tables takes its name from the right one; any
// other Tipo gives a NULL name.
const char *const kManutencaoSql =
    "SELECT m.Cont, m.Codigo, m.Tipo, m.Patrimonio, m.DataEntrada, m.Prazo,"
    " CASE m.Tipo WHEN 'F' THEN i.Nome WHEN 'E' THEN e.Nome WHEN 'I' THEN s.Nome END"
    " FROM manutencao m"
    " LEFT JOIN itens i ON m.Tipo = 'F' AND i.Codigo = m.Codigo"
    " LEFT JOIN epi e ON m.Tipo = 'E' AND e.Codigo = m.Codigo"
    " LEFT JOIN insumos s ON m.Tipo = 'I' AND s.Codigo = m.Codigo"
    " WHERE m.DataEntrada IS NOT NULL AND m.DataDV IS NULL AND m.Prazo IS NOT NULL"
    " AND DATE_ADD(m.DataEntrada, INTERVAL m.Prazo DAY) <= DATE_ADD(:hoje, INTERVAL :t DAY)"
    " ORDER BY m.Codigo, m.Matricula, m.DataEntrada, m.Cont";

// No days-ahead limit applies here: a row comes while DtDevolve is NULL, unless its DtEntrega lies
// after today.
const char *const kProtocoloSql =
    "SELECT p.Protocolo, p.Modo, p.Tipo, p.Termo, p.DtEmite, p.DtEntrega, p.Matricula, e.Nome"
    " FROM protocolo p LEFT JOIN empregados e ON e.Matricula = p.Matricula"
    " WHERE p.DtDevolve IS NULL AND (p.DtEntrega IS NULL OR p.DtEntrega <= :hoje)"
    " ORDER BY p.Protocolo, p.Termo, p.Modo, p.Tipo";

} // namespace

QStringList alertStatements(const Options &o)
{
    const QStringList sqls = {QString::fromLatin1(kEpi.sql), QString::fromLatin1(kFerr.sql),
                              QString::fromLatin1(kInsumo.sql), QString::fromLatin1(kAfericao.sql),
                              QString::fromLatin1(kTestes.sql), QString::fromLatin1(kManutencaoSql),
                              QString::fromLatin1(kProtocoloSql)};
    // Same order as sqls, and the same values as returnAfter1899 in the three custody kinds. The
    // last four statements do not contain :ret1899, so their entries have no effect.
    const int ret[] = {1, 1, 0, 0, 0, 0, 0};
    QStringList out;
    for (int i = 0; i < sqls.size(); ++i) {
        QString s = sqls[i];
        // These are plain text replacements, so a placeholder that is the beginning of another
        // would damage it. A new name starting with :t, for example, would have to be replaced
        // before :t is.
        s.replace(QLatin1String(":ret1899"), QString::number(ret[i]));
        s.replace(QLatin1String(":vida"), o.alertaVenceVida ? QStringLiteral("1") : QStringLiteral("0"));
        s.replace(QLatin1String(":hoje"), QLatin1Char('\'') + o.today.toString(Qt::ISODate) + QLatin1Char('\''));
        s.replace(QLatin1String(":ca"), o.alertaVenceCA ? QStringLiteral("1") : QStringLiteral("0"));
        s.replace(QLatin1String(":t"), QString::number(o.tempoAntes));
        out << s;
    }
    return out;
}

Options Options::fromSession()
{
    const Session &s = session();
    Options o;
    o.today = tav::today();
    o.tempoAntes = s.parametros.Tempoantes;
    // Only an exact "S" turns a check on; an empty or any other value leaves it off.
    o.alertaVenceCA = s.parametros.AlertaVenceCA == QLatin1String("S");
    o.alertaVenceVida = s.parametros.AlertaVenceVida == QLatin1String("S");
    o.habEPI = s.direitos.granted(QStringLiteral("HabEPI"));
    o.habFerr = s.direitos.granted(QStringLiteral("HabFerr"));
    o.habInsumos = s.direitos.granted(QStringLiteral("HabInsumos"));
    // Points at the session's flag instead of copying it, so a cancel raised while the build runs
    // is seen at the next row walked.
    o.cancel = &session().CancelaProcesso;
    o.pump = [] { QCoreApplication::processEvents(); };
    return o;
}

bool AlertasEPI(QSqlDatabase db, AlertTable &t, const Options &o) { return custody(db, t, o, kEpi); }
bool AlertasFerramentas(QSqlDatabase db, AlertTable &t, const Options &o) { return custody(db, t, o, kFerr); }
bool AlertasInsumos(QSqlDatabase db, AlertTable &t, const Options &o) { return custody(db, t, o, kInsumo); }
bool AlertasAfericao(QSqlDatabase db, AlertTable &t, const Options &o) { return dated(db, t, o, kAfericao); }
bool AlertasTestes(QSqlDatabase db, AlertTable &t, const Options &o) { return dated(db, t, o, kTestes); }

bool AlertasManutencao(QSqlDatabase db, AlertTable &table, const Options &o)
{
    // Its own query: the shared maintenance dataset's current row stays where it is.
    StringPool &pool = table.pool();
    const quint32 blank = pool.intern(QStringLiteral(" "));
    const QVariantMap binds = {{QStringLiteral("hoje"), o.today}, {QStringLiteral("t"), o.tempoAntes}};
    return walk(db, kManutencaoSql, binds, table, o, [&](const Row &q, Sink &table) {
        const QDate entrada = dateOf(q.value(4));
        if (!entrada.isValid())
            return;
        // Repeats the server's sum: an entry on 1 March with a Prazo of 15 is due on 16 March.
        // With tempoAntes 5 its row first comes on 11 March.
        const QDate d = entrada.addDays(q.value(5).toInt());
        Alert a;
        a.contador = q.value(0).toInt();
        a.codigo = table.intern(q.value(1));
        const QString tipo = q.value(2).toString();
        a.tipo = tipo.isEmpty() ? 0 : char(tipo.at(0).toLatin1());
        a.patrimonio = table.intern(q.value(3));
        a.nome = table.intern(q.value(6));
        a.matricula = blank;
        a.data = entrada;
        if (d > k1900)
            a.dtDevolver = d;
        datedAlert(a, d, o, Text::ManutVencida, Text::ManutVencer, table);
    });
}

// Every row that comes becomes an alert. The sentence holds values of the row, so it is built here
// and stored in the pool as a literal instead of being one of the fixed texts.
bool AlertasProtocolos(QSqlDatabase db, AlertTable &table, const Options &o)
{
    StringPool &pool = table.pool();
    const quint32 blank = pool.intern(QStringLiteral(" "));
    const QVariantMap binds = {{QStringLiteral("hoje"), o.today}};
    return walk(db, kProtocoloSql, binds, table, o, [&](const Row &q, Sink &table) {
        const QString modoTipo = QLatin1Char('(') + q.value(1).toString() + QLatin1Char('/')
            + q.value(2).toString() + QLatin1Char(')');
        const QString termo = q.value(3).toString();
        const QDate emite = dateOf(q.value(4));
        const QDate entrega = dateOf(q.value(5));
        Alert a;
        a.tipo = 'P';
        a.codigo = table.intern(q.value(0));
        a.matricula = table.intern(q.value(6));
        a.nome = table.intern(q.value(7));
        a.patrimonio = blank;
        a.tempoShown = true;
        a.text = Text::Literal;
        if (!entrega.isValid()) {
            // Set before the sentence below, which quotes it. Without an issue date the count is 0
            // and data stays unset.
            a.tempo = emite.isValid() ? DiasEntre(o.today, emite) : 0;
            if (emite.isValid())
                a.data = emite;
            a.literal = pool.intern(QStringLiteral("Protocolo não entregue ") + modoTipo
                                    + QStringLiteral(" emitido há ") + QString::number(a.tempo)
                                    + QStringLiteral(" dias - Termo: ") + termo);
        } else {
            a.tempo = DiasEntre(entrega, o.today);
            a.data = entrega;
            a.literal = pool.intern(QStringLiteral("Protocolo ") + modoTipo
                                    + QStringLiteral(" entregue há ") + QString::number(a.tempo)
                                    + QStringLiteral(" dias - Termo: ") + termo);
        }
        table.append(a);
    });
}

// Return values of the generators are ignored, so one failed statement does not stop the others.
// After a cancel the result counts the alerts appended up to then.
int build(QSqlDatabase db, AlertTable &table, const Options &o)
{
    table.clear();
    if (o.habEPI)
        AlertasEPI(db, table, o);
    if (o.habFerr)
        AlertasFerramentas(db, table, o);
    if (o.habInsumos)
        AlertasInsumos(db, table, o);
    // The tool right also governs calibrations, and the EPI right governs tests. Maintenance and
    // protocols run whatever the rights are.
    if (o.habFerr)
        AlertasAfericao(db, table, o);
    if (o.habEPI)
        AlertasTestes(db, table, o);
    AlertasManutencao(db, table, o);
    AlertasProtocolos(db, table, o);
    return table.size();
}

int GeraAlertas(QSqlDatabase db, AlertTable &table, QWidget *parent)
{
    FechaConsultas();
    // Must come before the build: a flag left true by an earlier cancel would make each generator
    // return at once with no alerts. The wait window and the Options are given this same flag.
    session().CancelaProcesso = false;
    WaitWindow wait(parent);
    wait.setCancelFlag(&session().CancelaProcesso);
    wait.showMessage(QStringLiteral("Aguarde, verificando alertas...\nPara cancelar digite ESC"));
    const int n = build(db, table, Options::fromSession());
    wait.hide();
    return n;
}

// Pending events are handled before this returns, so a caller must be ready for its own slots to
// run during the call.
void LiberaMemoria()
{
    malloc_trim(0);
    QCoreApplication::processEvents();
}

} // namespace tav::alerts
