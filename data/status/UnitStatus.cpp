#include "data/status/UnitStatus.h"

#include "data/Db.h"
#include "data/RowStream.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QVariant>

#include <cstring>
#include <string>
#include <vector>

namespace tav::status {

namespace {

// A row being read: streamed as the server sends it where the connection allows,
// else from a forward-only db::Query. The values are those of QSqlQuery::value.
class Row {
public:
    explicit Row(const db::RowStream &s) : m_s(&s) {}
    explicit Row(const QSqlQuery &q) : m_q(&q) {}
    QString text(int i) const { return m_s ? m_s->text(i) : m_q->value(i).toString(); }
    int integer(int i) const { return m_s ? int(m_s->integer(i)) : m_q->value(i).toInt(); }
    QDate date(int i) const { return m_s ? m_s->date(i) : m_q->value(i).toDate(); }
    QTime time(int i) const { return m_s ? m_s->time(i) : m_q->value(i).toTime(); }
    bool isNull(int i) const { return m_s ? m_s->isNull(i) : m_q->value(i).isNull(); }
    // text(i), sharing *last when it spells the same (sorted lists repeat a code).
    QString sameText(int i, QString *last, std::string *lastBytes) const
    {
        if (!m_s || m_s->isNull(i))
            return *last = text(i);
        const QByteArrayView b = m_s->bytes(i);
        if (last->isNull() || lastBytes->size() != size_t(b.size()) || std::memcmp(lastBytes->data(), b.data(), size_t(b.size())) != 0) {
            lastBytes->assign(b.data(), size_t(b.size()));
            *last = text(i);
        }
        return *last;
    }
    // text(i), one copy per distinct text: names and numbers repeat over many rows.
    QString sharedText(int i, db::TextIndex *seen, QVector<QString> *texts) const
    {
        if (!m_s || !m_s->isText(i))
            return text(i);
        const int id = sharedTextId(i, seen, texts);
        return id < 0 ? QString() : texts->at(id);
    }
    // The same as the number of its copy in *texts; -1 for NULL.
    int sharedTextId(int i, db::TextIndex *seen, QVector<QString> *texts) const
    {
        if (isNull(i))
            return -1;
        if (!m_s || !m_s->isText(i)) {
            texts->push_back(text(i));
            return int(texts->size()) - 1;
        }
        const QByteArrayView b = m_s->bytes(i);
        const std::string_view key(b.data(), size_t(b.size()));
        int id = seen->find(key);
        if (id < 0) {
            id = int(texts->size());
            texts->push_back(text(i));
            seen->insert(key, id);
        }
        return id;
    }
    // Whether column i, trimmed, is "S" in either case.
    bool isYes(int i) const
    {
        if (m_s && m_s->isText(i)) {
            const QByteArrayView b = m_s->bytes(i).trimmed();
            if (b.size() == 1)
                return b.at(0) == 'S' || b.at(0) == 's';
            bool ascii = true;
            for (char ch : b)
                ascii = ascii && uchar(ch) < 0x80;
            if (ascii)
                return false;
        }
        return text(i).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    }
    // The text of column i in UTF-8, after what *out holds.
    void appendBytes(int i, std::string *out) const
    {
        if (m_s) {
            const QByteArrayView b = m_s->bytes(i);
            out->append(b.data(), size_t(b.size()));
        } else {
            const QByteArray b = m_q->value(i).toString().toUtf8();
            out->append(b.constData(), size_t(b.size()));
        }
    }

private:
    const db::RowStream *m_s = nullptr;
    const QSqlQuery *m_q = nullptr;
};

using RowFn = std::function<void(const Row &)>;

// Runs sql and hands each row to f as it comes. False with *error when the statement
// or the reading of a row failed.
bool readRows(QSqlDatabase db, const QString &sql, const QVariantMap &binds, const RowFn &f, QSqlError *error)
{
    auto failed = [error](const QSqlError &e) {
        if (error)
            *error = e;
        return false;
    };
    if (db::RowStream::available(db)) {
        db::RowStream s(db);
        if (!s.run(sql, binds))
            return failed(s.lastError());
        const Row row(s);
        while (s.fetch())
            f(row);
        // A connection lost while the rows came is a failure, not fewer rows.
        return s.lastError().isValid() ? failed(s.lastError()) : true;
    }
    db::Query q(db);
    q.setForwardOnly(true);
    if (!(binds.isEmpty() ? q.exec(sql) : q.run(sql, binds)))
        return failed(q.lastError());
    const Row row(q);
    while (q.next())
        f(row);
    return q.lastError().isValid() ? failed(q.lastError()) : true;
}

enum class Outcome { Reserved, InUse, Loan, Maintenance, Calibration, Returned, Irrecoverable, Sold };

// One movement query of a kind: the newest row of the unit in that table decides.
struct Stage {
    const char *table;
    const char *codeColumn;
    const char *dateColumn;
    const char *condition; // fixed SQL on alias t, or nullptr
    bool dateTest;         // applies only when its row is strictly later than the reference date
    Outcome outcome;
    QString statusText;    // for the outcomes whose text differs per kind
};

// What differs between the three kinds: the unit table, the composition table and the stages.
struct KindDescription {
    QChar letter;
    const char *unitTable;
    const char *compositionTable; // nullptr: the kind has no compositions
    QVector<Stage> stages;
};

const KindDescription &describe(ItemKind kind)
{
    static const KindDescription tools{
        QLatin1Char('F'), "indifer", "composicaoferr",
        {
            {"ferramentas", "Codigo", "Data", nullptr, true, Outcome::Reserved, {}},
            {"envioferramenta", "Codigo", "Data", nullptr, true, Outcome::InUse, {}},
            {"emprestimos", "Codigo", "DataEntrega", "t.Tipo = 'F' AND t.DataDevol IS NULL", true, Outcome::Loan, {}},
            {"manutencao", "Codigo", "DataEntrada", "t.Tipo = 'F' AND t.DataDV IS NULL", true, Outcome::Maintenance, texts::EmManutencao},
            {"afericao", "Codigo", "DataIda", "t.Data IS NULL", true, Outcome::Calibration, texts::EmAfericao},
            {"devolucao", "Ferramenta", "Data", nullptr, true, Outcome::Returned, {}},
            {"histdev", "Ferramenta", "Data", nullptr, true, Outcome::Returned, {}},
            {"irrecuperavel", "Codigo", "DataBaixa", "t.Tipo = 'F'", false, Outcome::Irrecoverable, {}},
        }};
    static const KindDescription epis{
        QLatin1Char('E'), "indiepi", nullptr,
        {
            {"aenviarepi", "Codigo", "DataCriacao", nullptr, false, Outcome::Reserved, {}},
            {"envioepi", "Codigo", "Data", nullptr, true, Outcome::InUse, {}},
            {"emprestimos", "Codigo", "DataEntrega", "t.Tipo = 'E' AND t.DataDevol IS NULL", true, Outcome::Loan, {}},
            {"manutencao", "Codigo", "DataEntrada", "t.Tipo = 'E' AND t.DataDV IS NULL", true, Outcome::Maintenance, texts::Manutencao},
            {"testes", "Codigo", "DataIda", "t.Data IS NULL", true, Outcome::Calibration, texts::EmTeste},
            {"devolveepi", "Codigo", "Data", nullptr, true, Outcome::Returned, {}},
            {"histepi", "EPI", "Data", nullptr, true, Outcome::Returned, {}},
            {"irrecuperavel", "Codigo", "DataBaixa", "t.Tipo = 'E'", false, Outcome::Irrecoverable, {}},
        }};
    static const KindDescription misc{
        QLatin1Char('I'), "indiidi", "composicao",
        {
            {"manutencao", "Codigo", "DataEntrada", "t.Tipo = 'I' AND t.DataDV IS NULL", true, Outcome::Maintenance, texts::EmManutencao},
            {"saidainsumos", "Codigo", "Data", "t.NumeroTermo IS NULL", true, Outcome::Reserved, {}},
            {"saidainsumos", "Codigo", "Data", "t.NumeroTermo IS NOT NULL", true, Outcome::InUse, {}},
            {"emprestimos", "Codigo", "DataEntrega", "t.Tipo = 'I' AND t.DataDevol IS NULL", true, Outcome::Loan, {}},
            {"devolveinsumos", "Codigo", "Data", nullptr, true, Outcome::Returned, {}},
            {"irrecuperavel", "Codigo", "DataBaixa", "t.Tipo = 'I'", false, Outcome::Irrecoverable, {}},
            {"vendas", "Codigo", "Data", nullptr, false, Outcome::Sold, {}},
        }};
    switch (kind) {
    case ItemKind::Tool: return tools;
    case ItemKind::Epi: return epis;
    case ItemKind::Misc: break;
    }
    return misc;
}

bool hasMatricula(Outcome o) { return o != Outcome::Calibration && o != Outcome::Returned; }
bool hasContrato(Outcome o) { return o == Outcome::Reserved || o == Outcome::InUse || o == Outcome::Loan; }

// Which unit a row belongs to: the position among the keys asked for (i), or the
// unit row's own code and asset number (c, p) when every unit is computed. (The keys
// asked for are never selected back: their declared length is unknown to the client,
// which then refuses the row as truncated.)
enum class KeyMode { Position, UnitRow };

// Columns of every branch: the key columns, then st (slot), d, h, mat, ctr, resp, nome.
QString branchSql(const KindDescription &k, int stageIndex, bool composite, KeyMode mode)
{
    const Stage &s = k.stages[stageIndex];
    const int slot = stageIndex * 2 + (composite ? 1 : 0);
    const QString table = QString::fromLatin1(s.table);
    const QString code = QStringLiteral("t.") + QString::fromLatin1(s.codeColumn);
    QString sql = QStringLiteral("SELECT %1, %2 AS st, t.%3 AS d, t.Hora AS h, ")
                      .arg(mode == KeyMode::Position ? QStringLiteral("k.i") : QStringLiteral("k.c, k.p"))
                      .arg(slot)
                      .arg(QString::fromLatin1(s.dateColumn));
    sql += hasMatricula(s.outcome) ? QStringLiteral("t.Matricula AS mat, ") : QStringLiteral("NULL AS mat, ");
    sql += hasContrato(s.outcome) ? QStringLiteral("t.Contrato AS ctr, ") : QStringLiteral("NULL AS ctr, ");
    sql += s.outcome == Outcome::Calibration ? QStringLiteral("t.Reponsavel AS resp, ") : QStringLiteral("NULL AS resp, ");
    if (hasMatricula(s.outcome))
        sql += QStringLiteral("n.Nome AS nome FROM k ");
    else
        sql += QStringLiteral("NULL AS nome FROM k ");
    if (composite) {
        // The composite's code and asset number as a pair: a component follows the
        // composite it belongs to, not another one with the same asset number.
        sql += QStringLiteral("JOIN %1 cp ON cp.coditem = k.c AND cp.patitem = k.p "
                              "JOIN %2 t ON %3 = cp.Codigo AND t.Patrimonio = cp.Patrimonio ")
                   .arg(QString::fromLatin1(k.compositionTable), table, code);
    } else {
        sql += QStringLiteral("JOIN %1 t ON %2 = k.c AND t.Patrimonio = k.p ").arg(table, code);
    }
    if (s.outcome == Outcome::Loan)
        sql += QStringLiteral("LEFT JOIN funciconexo n ON n.Matricula = t.Matricula AND n.Empresa = t.Empresa ");
    else if (hasMatricula(s.outcome))
        sql += QStringLiteral("LEFT JOIN empregados n ON n.Matricula = t.Matricula ");
    if (s.condition)
        sql += QStringLiteral("WHERE ") + QString::fromLatin1(s.condition);
    return sql;
}

QStringList branches(const KindDescription &k, bool withComposites, KeyMode mode)
{
    QStringList out;
    for (int s = 0; s < k.stages.size(); ++s) {
        out << branchSql(k, s, false, mode);
        if (withComposites && k.compositionTable)
            out << branchSql(k, s, true, mode);
    }
    return out;
}

QString allUnitsCte(const KindDescription &k)
{
    return QStringLiteral("WITH k AS (SELECT Codigo AS c, Patrimonio AS p FROM %1) ").arg(QString::fromLatin1(k.unitTable));
}

QString allUnitsRowsSql(const KindDescription &k)
{
    return QStringLiteral("SELECT u.Codigo, u.Patrimonio, u.desmobilizado, f.Nome "
                          "FROM %1 u LEFT JOIN fornecedores f ON f.Codigo = u.CodFornece "
                          "ORDER BY u.Codigo, u.Patrimonio")
        .arg(QString::fromLatin1(k.unitTable));
}

// The keys asked for, as a table k(i, c, p) in the columns' own character set so
// the movement tables' indexes serve the joins. The keys travel as one JSON array
// bound to :keys: the server reads it far faster than a union of one select per key.
QString keysCte()
{
    return QStringLiteral("WITH k AS (SELECT j.i, CONVERT(j.c USING utf8) AS c, CONVERT(j.p USING utf8) AS p "
                          "FROM JSON_TABLE(:keys, '$[*]' COLUMNS (i INT PATH '$[0]', c VARCHAR(255) PATH '$[1]', "
                          "p VARCHAR(255) PATH '$[2]')) j) ");
}

QString unitRowsSql(const KindDescription &k)
{
    return QStringLiteral("SELECT k.i, u.desmobilizado, f.Nome FROM k "
                          "LEFT JOIN %1 u ON u.Codigo = k.c AND u.Patrimonio = k.p "
                          "LEFT JOIN fornecedores f ON f.Codigo = u.CodFornece")
        .arg(QString::fromLatin1(k.unitTable));
}

// Newest row of one stage for one unit: date descending, then time descending,
// null last (as ORDER BY ... DESC on the server).
struct Best {
    QDate d;
    QTime h;
    int mat = -1, ctr = -1, resp = -1, nome = -1; // in the computation's texts; -1: NULL
    bool named = false; // the name look-up found a row
};

bool newer(const QDate &d, const QTime &h, const Best &cur)
{
    if (d.isValid() != cur.d.isValid())
        return d.isValid();
    if (d.isValid() && d != cur.d)
        return d > cur.d;
    if (h.isValid() != cur.h.isValid())
        return h.isValid();
    return h.isValid() && h > cur.h;
}

class Computation {
public:
    Computation(const KindDescription &k, int units, bool withComposites)
        : m_k(k), m_slots(int(k.stages.size()) * 2), m_index(qsizetype(units) * m_slots, -1), m_composites(withComposites)
    {
        m_best.reserve(qsizetype(units) * 2); // about one or two kept rows per unit
    }

    // One row of a movement statement for unit u; its fields start at column first.
    void readMovement(int u, const Row &row, int first)
    {
        if (u < 0)
            return;
        const int slot = row.integer(first);
        if (slot < 0 || slot >= m_slots)
            return;
        const QDate d = row.date(first + 1);
        const QTime h = row.time(first + 2);
        int &idx = m_index[qsizetype(u) * m_slots + slot];
        if (idx >= 0 && !newer(d, h, m_best[idx]))
            return;
        Best b{d, h, row.sharedTextId(first + 3, &m_seen, &m_texts), row.sharedTextId(first + 4, &m_seen, &m_texts),
               row.sharedTextId(first + 5, &m_seen, &m_texts), row.sharedTextId(first + 6, &m_seen, &m_texts),
               !row.isNull(first + 6)};
        if (idx < 0) {
            idx = int(m_best.size());
            m_best.push_back(std::move(b));
        } else {
            m_best[idx] = std::move(b);
        }
    }

    UnitStatusResult result(int u, bool desmobilizado, const QString &supplier) const
    {
        UnitStatusResult r;
        r.nomefornece = supplier;
        QDate ref(1900, 1, 1);
        bool placed = false;
        const Best *deciding = nullptr;
        Outcome decidingOutcome = Outcome::Returned;
        for (int s = 0; s < m_k.stages.size(); ++s) {
            const Stage &st = m_k.stages[s];
            for (int src = 0; src < 2; ++src) {
                if (src == 1 && !(m_composites && m_k.compositionTable))
                    continue;
                const int idx = m_index[qsizetype(u) * m_slots + s * 2 + src];
                if (idx < 0)
                    continue;
                const Best &b = m_best[idx];
                if (st.dateTest && !(b.d.isValid() && b.d > ref))
                    continue;
                apply(st, b, &r);
                // A stage without date test may bring a row without date: nothing is earlier.
                ref = b.d.isValid() ? b.d : QDate(1899, 12, 30);
                placed = true;
                deciding = &b;
                decidingOutcome = st.outcome;
            }
        }
        if (!placed) {
            r.status = texts::ADisposicao;
            r.matricula.clear();
            r.data = QDate();
            r.hora = QTime();
            r.contrato.clear();
            r.empregado.clear();
        }
        // The holder's name: the matricula always comes from the deciding row, whose
        // statement brought the name along (the borrower's, from funciconexo, for a loan).
        if (!r.matricula.isEmpty() && deciding && hasMatricula(decidingOutcome) && deciding->named)
            r.empregado = text(deciding->nome);
        if (desmobilizado)
            r.status = texts::Desmobilizado;
        return r;
    }

private:
    const QString &text(int id) const
    {
        static const QString none;
        return id < 0 ? none : m_texts.at(id);
    }

    void apply(const Stage &st, const Best &b, UnitStatusResult *r) const
    {
        auto dateTime = [&] {
            if (b.d.isValid())
                r->data = b.d;
            if (b.h.isValid())
                r->hora = b.h;
        };
        switch (st.outcome) {
        case Outcome::Reserved:
        case Outcome::InUse:
        case Outcome::Loan:
            r->status = st.outcome == Outcome::Reserved ? texts::Reservada
                        : st.outcome == Outcome::InUse  ? texts::EmUso
                                                        : texts::Emprestimo;
            r->matricula = text(b.mat);
            dateTime();
            r->contrato = text(b.ctr);
            break;
        case Outcome::Maintenance:
            r->status = st.statusText;
            r->matricula = text(b.mat);
            dateTime();
            r->contrato.clear();
            break;
        case Outcome::Calibration:
            r->status = st.statusText;
            r->matricula.clear();
            dateTime();
            r->contrato.clear();
            r->empregado = text(b.resp);
            break;
        case Outcome::Returned:
            r->status = texts::ADisposicao;
            r->matricula.clear();
            r->data = QDate();
            r->hora = QTime();
            r->contrato.clear();
            r->empregado.clear();
            break;
        case Outcome::Irrecoverable:
            r->status = texts::Irrecuperavel;
            r->matricula = text(b.mat);
            dateTime();
            r->contrato = QStringLiteral(" ");
            break;
        case Outcome::Sold:
            r->status = texts::Venda;
            r->matricula = text(b.mat);
            dateTime();
            break;
        }
    }

    const KindDescription &m_k;
    db::TextIndex m_seen; // the texts of the rows kept, one copy each
    QVector<QString> m_texts;
    int m_slots;
    QVector<int> m_index;
    QVector<Best> m_best;
    bool m_composites;
};


// Runs the combined statement; when it fails, each branch on its own, skipping the
// ones that fail (a stage whose query fails does nothing). With error (inside a unit
// of work) the first failure ends the reading instead and is returned: false.
bool runMovements(QSqlDatabase db, const QString &cte, const QStringList &parts, const QVariantMap &binds,
                  const RowFn &read, QSqlError *error)
{
    // Rows of a statement cut off midway were read already: no second reading of them.
    bool handed = false;
    const auto counted = [&](const Row &row) {
        handed = true;
        read(row);
    };
    QSqlError e;
    if (readRows(db, cte + parts.join(QStringLiteral(" UNION ALL ")), binds, counted, &e))
        return true;
    if (error) {
        *error = e;
        return false;
    }
    if (handed)
        return true;
    for (const QString &part : parts)
        readRows(db, cte + part, binds, read, nullptr);
    return true;
}

// Keys per statement, so one statement never grows without bound.
constexpr int kChunk = 5000;

bool computeChunk(QSqlDatabase db, const KindDescription &k, const UnitKey *units, int n, bool withComposites,
                  UnitStatusResult *out, QSqlError *error)
{
    const QVariantMap binds = {{QStringLiteral("keys"), UnitStatusService::keysJson(QVector<UnitKey>(units, units + n))}};
    const QString cte = keysCte();

    QVector<bool> desm(n, false);
    QVector<QString> supplier(n);
    const bool unitRows = readRows(db, cte + unitRowsSql(k), binds, [&](const Row &row) {
        const int i = row.integer(0);
        if (i < 0 || i >= n)
            return;
        desm[i] = desm[i] || row.isYes(1);
        if (supplier[i].isEmpty())
            supplier[i] = row.text(2);
    }, error);
    if (!unitRows && error)
        return false;

    Computation c(k, n, withComposites);
    const bool moves = runMovements(db, cte, branches(k, withComposites, KeyMode::Position), binds,
                                    [&](const Row &row) {
                                        const int i = row.integer(0);
                                        c.readMovement(i >= 0 && i < n ? i : -1, row, 1);
                                    },
                                    error);
    if (!moves)
        return false;
    for (int i = 0; i < n; ++i)
        out[i] = c.result(i, desm[i], supplier[i]);
    return true;
}

} // namespace

ItemKind kindFromLetter(QChar letter, bool *ok)
{
    const QChar l = letter.toUpper();
    if (ok)
        *ok = l == QLatin1Char('F') || l == QLatin1Char('E') || l == QLatin1Char('I');
    if (l == QLatin1Char('E'))
        return ItemKind::Epi;
    if (l == QLatin1Char('I'))
        return ItemKind::Misc;
    return ItemKind::Tool;
}

QChar kindLetter(ItemKind kind) { return describe(kind).letter; }

QVector<UnitStatusResult> UnitStatusService::compute(QSqlDatabase db, ItemKind kind, const QVector<UnitKey> &units,
                                                     bool withComposites, QSqlError *error)
{
    QVector<UnitStatusResult> out(units.size());
    const KindDescription &k = describe(kind);
    for (qsizetype from = 0; from < units.size(); from += kChunk) {
        const int n = int(std::min<qsizetype>(kChunk, units.size() - from));
        if (!computeChunk(db, k, units.constData() + from, n, withComposites, out.data() + from, error))
            return {};
    }
    return out;
}

UnitStatusResult UnitStatusService::computeOne(QSqlDatabase db, ItemKind kind, const UnitKey &unit, bool withComposites,
                                               QSqlError *error)
{
    return compute(db, kind, {unit}, withComposites, error).value(0);
}

QVector<UnitStatusRow> UnitStatusService::computeAll(QSqlDatabase db, ItemKind kind, bool withComposites,
                                                     QSqlError *error)
{
    const KindDescription &k = describe(kind);
    QVector<UnitKey> keys; // the rows are made once their number is known
    QVector<bool> desm;
    QVector<QString> supplier;
    // Units by the UTF-8 text of code and asset number (a NUL between them): found
    // for each movement row without a text made for it.
    db::TextIndex index; // units by code and asset number
    std::string key;
    auto keyOf = [&key](const Row &row) -> const std::string & {
        key.clear();
        row.appendBytes(0, &key);
        key.push_back('\0');
        row.appendBytes(1, &key);
        return key;
    };
    QString lastCode;
    std::string lastCodeBytes;
    db::TextIndex suppliers;
    QVector<QString> supplierNames;
    const bool unitRows = readRows(db, allUnitsRowsSql(k), {}, [&](const Row &row) {
        keys.push_back({row.sameText(0, &lastCode, &lastCodeBytes), row.text(1)});
        index.insert(keyOf(row), int(keys.size()) - 1); // a repeated unit row: the last one, as before
        desm.push_back(row.isYes(2));
        supplier.push_back(row.sharedText(3, &suppliers, &supplierNames));
    }, error);
    if (!unitRows)
        return {};
    Computation c(k, int(keys.size()), withComposites);
    // The rows of a unit come one after another: the last look-up serves again.
    std::string lastKey;
    int lastUnit = -1;
    bool looked = false;
    const bool moves = runMovements(db, allUnitsCte(k), branches(k, withComposites, KeyMode::UnitRow), {},
                                    [&](const Row &row) {
                                        const std::string &kk = keyOf(row);
                                        if (!looked || kk != lastKey) {
                                            lastUnit = index.find(kk);
                                            lastKey = kk;
                                            looked = true;
                                        }
                                        c.readMovement(lastUnit, row, 2);
                                    },
                                    error);
    if (!moves)
        return {};
    QVector<UnitStatusRow> rows(keys.size());
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].key = std::move(keys[i]);
        rows[i].result = c.result(i, desm[i], supplier[i]);
    }
    return rows;
}

QStringList UnitStatusService::statementsForAll(ItemKind kind, bool withComposites)
{
    const KindDescription &k = describe(kind);
    return {allUnitsRowsSql(k), allUnitsCte(k) + branches(k, withComposites, KeyMode::UnitRow).join(QStringLiteral(" UNION ALL "))};
}

QString UnitStatusService::keysJson(const QVector<UnitKey> &units)
{
    QJsonArray a;
    for (int i = 0; i < units.size(); ++i)
        a.append(QJsonArray{i, units[i].codigo, units[i].patrimonio});
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

QStringList UnitStatusService::statementsFor(ItemKind kind, bool withComposites)
{
    const KindDescription &k = describe(kind);
    const QString cte = keysCte();
    return {cte + unitRowsSql(k), cte + branches(k, withComposites, KeyMode::Position).join(QStringLiteral(" UNION ALL "))};
}

} // namespace tav::status
