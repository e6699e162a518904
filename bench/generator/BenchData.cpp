// The large benchmark data set: see BenchData.h.
//
// The values are generated here, never taken from outside, so rows are written
// as literal multi-row INSERTs (escaped) inside transactions: bound parameters
// would cost several times the load time for no safety gain.
#include "bench/generator/BenchData.h"
#include "bench/generator/GenVouchers.h"
#include "bench/generator/GenCustodyWriteoffs.h"
#include "bench/generator/GenReleases.h"
#include "bench/generator/GenLoans.h"
#include "bench/generator/GenReturnTerms.h"
#include "bench/generator/GenMiscWriteoffs.h"
#include "bench/generator/GenReportRows.h"
#include "bench/generator/GenPeopleRows.h"
#include "bench/generator/GenSql.h"

#include "data/Db.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

// ---- literals ---------------------------------------------------------------

using tav::bench::gen::S;
// Every value helper here returns a finished SQL literal that Bulk::add() splices into the
// statement as it stands. NUL is therefore the bare word without quotes, and passing it through
// S() would store the four-letter text instead of a null.
const QString NUL = QStringLiteral("NULL");
QString I(qint64 v) { return QString::number(v); }
// QString::number writes a decimal point whatever the locale. A decimal comma would split the
// number into two values and shift the rest of the row.
QString F(double v) { return QString::number(v, 'f', 2); }
// An invalid date becomes NULL, so callers can pass a default QDate() for "has not happened yet",
// as the open maintenance rows do for DataDV.
QString D(const QDate &d) { return d.isValid() ? S(d.toString(Qt::ISODate)) : NUL; }
QString T(const QTime &t) { return t.isValid() ? S(t.toString(QStringLiteral("HH:mm:ss"))) : NUL; }
// A hexadecimal literal carries binary data through a text statement with no escaping, at two
// characters per byte. An empty array becomes NULL, not an empty blob.
QString HEX(const QByteArray &b) { return b.isEmpty() ? NUL : QStringLiteral("X'") + QString::fromLatin1(b.toHex()) + QLatin1Char('\''); }

// ---- bulk writer ----------------------------------------------------------------

// One connection loads everything: the open transaction is shared by the writers and
// committed every few statements, so the server's undo log stays small.
struct LoadTx {
    // True between START TRANSACTION and COMMIT. Bulk::flush() sets it and Bulk::commit() clears
    // it, so the two statements stay paired however many writers take turns.
    bool active = false;
    // Counts INSERT statements over all tables together. A commit does not reset it; it restarts
    // when generate() assigns a fresh LoadTx.
    int statements = 0;
};
// Shared by the whole file because many Bulk objects are open at once on one connection, and a
// connection has one transaction. It holds no lock, so one load at a time may run in the process.
LoadTx g_tx;

// Collects rows for one table as text and sends them as one multi-row INSERT when the buffer is
// full. The last rows go out in finish(), which the destructor also calls, so the scope of a Bulk
// decides when its table is complete. Code that reads the table with SQL must come after that
// scope; this is why several steps put their writers in inner braces.
class Bulk {
public:
    // The column list is fixed here and add() expects its values in exactly this order. maxBytes
    // is compared with the length of a QString, so it counts UTF-16 units: the default of 1 << 20
    // allows about a million characters per statement.
    Bulk(QSqlDatabase db, const QString &table, const QStringList &cols, int maxBytes = 1 << 20)
        : m_db(db), m_table(table), m_maxBytes(maxBytes)
    {
        QStringList q;
        for (const QString &c : cols)
            q << tav::db::quoteIdentifier(c);
        m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(tav::db::quoteIdentifier(table), q.join(QLatin1Char(',')));
        m_cols = cols.size();
    }
    ~Bulk() { finish(); }

    void add(const QStringList &vals)
    {
        // Values have no names, only positions. Checking the count here reports the table at the
        // row that is wrong, before it is buried in a statement of thousands of rows. Two swapped
        // values still pass, so check the order by hand when changing columns.
        if (vals.size() != m_cols) {
            std::fprintf(stderr, "%s: %lld values for %d columns\n", qPrintable(m_table), (long long)vals.size(), m_cols);
            throw std::runtime_error("column count");
        }
        if (m_buf.isEmpty()) {
            m_buf.reserve(m_maxBytes + 65536);
            m_buf = m_head;
        } else {
            m_buf += QLatin1Char(',');
        }
        m_buf += QLatin1Char('(');
        m_buf += vals.join(QLatin1Char(','));
        m_buf += QLatin1Char(')');
        ++m_pending;
        ++m_rows;
        // The limit is tested after the row is appended, so a statement can exceed it by up to one
        // row, and a row is never split. The server's max_allowed_packet has to leave room for
        // that, above all for employee rows with their photo.
        if (m_buf.size() >= m_maxBytes)
            flush();
    }
    void flush()
    {
        // Without rows the statement would end after VALUES, which is invalid SQL. This check also
        // makes finish() repeatable: requests() calls it by hand and the destructor calls it
        // again.
        if (m_pending == 0)
            return;
        // The transaction is opened by the first INSERT that needs one and joined by every later
        // flush, whichever table it is for, until commit() ends it.
        if (!g_tx.active) {
            QSqlQuery(m_db).exec(QStringLiteral("START TRANSACTION"));
            g_tx.active = true;
        }
        QSqlQuery q(m_db);
        if (!q.exec(m_buf)) {
            throw std::runtime_error(QStringLiteral("insert into %1 failed: %2").arg(m_table, q.lastError().text()).toStdString());
        }
        // An empty buffer is what tells add() to start with the INSERT head again, so it must be
        // cleared together with the pending count. m_rows is left alone, as it counts over all
        // statements.
        m_buf.clear();
        m_pending = 0;
        // The 20th, 40th and so on statement of the whole load commits, whichever writer sends it.
        // With the default size one transaction holds about 20 million characters of SQL.
        if (++g_tx.statements % 20 == 0)
            commit(m_db);
    }
    // The order matters: the flush may open a transaction, which the commit then ends. The commit
    // also covers statements that other writers have sent, but not the rows still waiting in their
    // buffers.
    void finish()
    {
        flush();
        commit(m_db);
    }
    // Static, so that code without a writer can end the shared transaction, as termRegisters()
    // does. Does nothing when none is open.
    static void commit(QSqlDatabase db)
    {
        if (g_tx.active) {
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            g_tx.active = false;
        }
    }
    // Counts rows as they are added, including those still in the buffer. unitsAndMovements()
    // relies on this to stop exactly at its target number of rows without asking the server.
    qint64 rows() const { return m_rows; }

private:
    QSqlDatabase m_db;
    QString m_table, m_head, m_buf;
    int m_cols = 0, m_maxBytes, m_pending = 0;
    qint64 m_rows = 0;
};

// ---- random helpers ---------------------------------------------------------

class Rng {
public:
    explicit Rng(quint64 seed) : m_g(seed) {}
    // Needs lo <= hi, as the standard distribution is undefined otherwise. Callers that compute a
    // bound clamp it first, for example with std::max(40, t - 200).
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_g); } // inclusive
    double real() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_g); }
    // real() is at least 0, so chance(0) is never true: an overdue share of 0 gives no overdue
    // deliveries.
    bool chance(double p) { return real() < p; }
    // The list must not be empty, since the upper bound would then be -1. Lists filled at run
    // time, such as m_locais, therefore have to be built before the first step that draws from
    // them.
    template <class T> const T &pick(const QVector<T> &v) { return v[range(0, int(v.size()) - 1)]; }
    // Returns index i with probability w[i] / total by walking the weights. With {50, 40, 10} and
    // r = 95: 95 - 50 = 45, 45 - 40 = 5, and 5 < 10 gives index 2. An entry of weight 0 is never
    // chosen, which the unit states use to rule out a state for a kind. The total must be above 0.
    int weighted(const QVector<int> &w)
    {
        int total = 0;
        for (int x : w) total += x;
        int r = range(0, total - 1);
        for (int i = 0; i < w.size(); ++i) {
            if (r < w[i]) return i;
            r -= w[i];
        }
        return int(w.size()) - 1;
    }
    // Between 07:00:00 and 17:59:59. Each call takes three draws from the stream.
    QTime time() { return QTime(range(7, 17), range(0, 59), range(0, 59)); }
    std::mt19937_64 &engine() { return m_g; }

private:
    std::mt19937_64 m_g;
};

// The word lists are drawn by index, so adding, removing or reordering entries changes what a
// given seed produces, in these columns and possibly in the rows drawn later.
const QVector<QString> kFirst = {"José", "Maria", "João", "Ana", "Antônio", "Francisca", "Carlos", "Paulo", "Lucas",
                                 "Juliana", "Marcos", "Fernanda", "Pedro", "Luiz", "Patrícia", "Rafael", "Sandra",
                                 "Gabriel", "Aline", "Rodrigo", "Márcia", "Bruno", "Cristiane", "Eduardo", "Vanessa"};
const QVector<QString> kLast = {"Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves", "Pereira",
                                "Lima", "Gomes", "Costa", "Ribeiro", "Martins", "Carvalho", "Almeida", "Lopes",
                                "Soares", "Fernandes", "Vieira", "Barbosa", "Rocha", "Dias", "Nascimento", "Moreira"};
const QVector<QString> kToolWords = {"Furadeira", "Esmerilhadeira", "Chave de fenda", "Martelo", "Alicate", "Serra circular",
                                     "Trena", "Nível", "Parafusadeira", "Lixadeira", "Betoneira", "Compressor"};
const QVector<QString> kEpiWords = {"Capacete", "Luva de vaqueta", "Óculos de proteção", "Protetor auricular", "Botina",
                                    "Cinto de segurança", "Máscara PFF2", "Avental de raspa", "Perneira", "Protetor facial"};
const QVector<QString> kMiscWords = {"Rádio comunicador", "Notebook", "Celular", "Lanterna", "Cadeado", "Crachá magnético",
                                     "Tablet", "Uniforme", "Colete refletivo", "Extintor"};
const QVector<QString> kSetores = {"Produção", "Manutenção", "Almoxarifado", "Elétrica", "Civil", "Mecânica", "Logística",
                                   "Segurança", "Administração", "Qualidade", "Montagem", "Pintura", "Solda", "Topografia", "Obras"};
const QVector<QString> kCargos = {"Pedreiro", "Eletricista", "Mecânico", "Soldador", "Ajudante", "Encarregado", "Pintor",
                                  "Carpinteiro", "Técnico de segurança", "Almoxarife", "Operador", "Motorista", "Engenheiro",
                                  "Montador", "Armador", "Topógrafo", "Auxiliar administrativo", "Supervisor", "Vigia", "Servente"};
const QVector<QString> kMotivos = {"Novo", "Desgaste", "Perda", "Troca", "Dano", "Admissão"};
const QVector<QString> kFirmas = {"Oficina Central", "Assistência Técnica Norte", "Eletro Reparos", "Calibra Lab"};
const QString kEmpresa = QStringLiteral("TAVELMOR");

// CRC-32 (the server's CRC32()) of a code: a third of the EPIs are returnable, the
// same ones whatever the scale.
quint32 crc32(const QString &text)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char b : text.toUtf8()) {
        c ^= quint8(b);
        // One step per bit: 0u - (c & 1u) is all ones when the lowest bit is set and 0 otherwise,
        // so the polynomial is applied without a branch. The text "123456789" gives the standard
        // check value CBF43926.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
// "N" when the checksum divides by 3, otherwise "S". It depends on the code alone and takes no
// random draw, so SQL can work out the same split with CRC32(Codigo).
const char *epiConsumivel(const QString &codigo) { return crc32(codigo) % 3 == 0 ? "N" : "S"; }

// A leading digit for the kind (F 1, E 2, anything else 3) and the number padded to seven digits:
// code('E', 12) is "20000012". The fixed width makes text order equal number order, and
// cod.mid(1).toInt() gets the 12 back, which the CA values depend on.
QString code(char kind, int n) { return QStringLiteral("%1%2").arg(QLatin1Char(kind == 'F' ? '1' : kind == 'E' ? '2' : '3')).arg(n, 7, 10, QLatin1Char('0')); }
// Eight digits with leading zeros: 42 becomes "00000042". Employees and borrowers both use it,
// each numbered from 1.
QString matricula(int n) { return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')); }
// The kind's letter and six digits, as in "F000012". Numbers run through a whole kind, not per
// code, so a value names one unit.
QString patrimonio(char kind, int n) { return QStringLiteral("%1%2").arg(QLatin1Char(kind)).arg(n, 6, 10, QLatin1Char('0')); }

// Draws a simple portrait and returns it as JPEG bytes. It takes 4 draws for the colours and one
// per pixel, 19204 in all, so changing the size shifts everything drawn after it from the same
// Rng.
QByteArray makePhoto(Rng &rng)
{
    QImage img(120, 160, QImage::Format_RGB32);
    const int br = rng.range(120, 230), bg = rng.range(120, 230), bb = rng.range(120, 230);
    const int skin = rng.range(150, 230);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double dx = (x - 60) / 36.0, dy = (y - 66) / 48.0;
            // The noise is added to all three channels of a pixel. It gives the JPEG a larger size
            // than flat areas of colour would have.
            const int n = rng.range(-12, 12);
            // An ellipse centred on (60, 66) with half axes 36 and 48 is the face, covering about
            // y 18 to 114. Below y 126 comes a dark band for the clothes, and the rest is
            // background that darkens downwards. Values are clamped because the noise can push
            // them out of 0 to 255.
            if (dx * dx + dy * dy < 1.0)
                line[x] = qRgb(std::clamp(skin + n, 0, 255), std::clamp(skin - 40 + n, 0, 255), std::clamp(skin - 70 + n, 0, 255));
            else if (y > 126)
                line[x] = qRgb(std::clamp(40 + n, 0, 255), std::clamp(60 + n, 0, 255), std::clamp(120 + n, 0, 255));
            else
                line[x] = qRgb(std::clamp(br - y / 2 + n, 0, 255), std::clamp(bg - y / 3 + n, 0, 255), std::clamp(bb + n, 0, 255));
        }
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 70);
    return out;
}

struct Counts {
    double scale = 1.0;
    // Scales a row count and rounds it, but never below min, so tiny data sets keep something in
    // each table and the random ranges stay valid. At scale 0.001, n(40000, 10) is 40, while
    // n(1200, 4) would be 1 and is raised to 4.
    int n(double base, int min = 1) const { return std::max(min, int(std::lround(base * scale))); }
};

// One numbered unit and the state the generator gives it.
struct Unit {
    // 'F' belongs to the catalogue itens, 'E' to epi and 'I' to insumos. This letter selects the
    // tables throughout the generator and is stored as it is in the Tipo columns.
    char kind;
    QString code;
    QString pat;
};

// Fills the database in the fixed order of run(). Early steps set the sizes and lists (m_nEmp,
// m_nCode, m_locais and others) from which later ones draw existing keys. Nearly all steps share
// m_rng, so an extra draw anywhere changes the rows of every later step that uses it; new data
// that must not disturb the rest needs a stream of its own, as in maintenanceBacklog().
class Generator {
public:
    Generator(QSqlDatabase db, double scale, quint64 seed, QDate today, double overdueShare)
        : m_db(db), m_rng(seed), m_seed(seed), m_today(today), m_overdue(overdueShare)
    {
        m_c.scale = scale;
    }

    void run()
    {
        // Both settings last for the whole session, beyond this method. With them off the tables
        // can be filled in any order, but the server may take keys as unique without checking and
        // does not report a reference to a missing row. The generator has to keep its keys
        // distinct itself.
        QSqlQuery(m_db).exec(QStringLiteral("SET SESSION unique_checks = 0"));
        QSqlQuery(m_db).exec(QStringLiteral("SET SESSION foreign_key_checks = 0"));
        // The order is a chain of dependencies. smallTables() fills the lists the others pick
        // from, employees() and catalogues() set the key ranges, stockPlaces() reads the
        // catalogues back, and termRegisters() summarises the deliveries and purchases, so it must
        // follow requests(), the last step here that adds purchase lines.
        smallTables();
        employees();
        catalogues();
        unitsAndMovements();
        fillers();
        stockPlaces();
        requests();
        locationMoves();
        termRegisters();
        deliverySide();
        maintenanceBacklog();
        tav::bench::generateReleases(m_db, m_today);
        tav::bench::generateVouchers(m_db, {m_c.scale, m_seed, m_today, m_nEmp, m_nCode['F'], m_nCode['E'], m_nCode['I']});
        tav::bench::addReturnTermData(m_db, m_c.scale, m_today);
        tav::bench::addLoanData(m_db, {m_c.scale, m_today, m_nCode['F'], m_nCode['E'], m_nCode['I']});
        tav::bench::addCustodyWriteoffData(m_db, m_c.scale, m_nEmp);
    }

    // A long maintenance history and a backlog of quantities at the firms. Drawn from a
    // random stream of its own, after everything else, so the rows of the other tables
    // (and the figures measured on them) stay what they were.
    void maintenanceBacklog()
    {
        // The seed is mixed with a constant, so the stream is repeatable yet differs from that of
        // m_rng. Use r for every draw in this method; the member helpers pick() and emp() draw
        // from m_rng.
        Rng r(m_seed ^ 0x6d616e7574ULL);
        const QVector<char> kinds = {'F', 'E', 'I'};
        const QVector<QString> motivos = {QStringLiteral("Transferência para manutenção"),
                                          QStringLiteral("Retorna ao estoque"), QStringLiteral("Envio irrecuperável")};
        {
            Bulk hman(m_db, "histmanut", {"Codigo", "Patrimonio", "DataEntrada", "DataSaida", "Defeito", "Firma", "Quantidade",
                                          "Tipo", "Motivo", "Hora", "DataDV", "HoraDV", "Matricula", "local", "Valor",
                                          "NFRemessa", "Prazo"});
            // These counts must equal nUnits in unitsAndMovements(). If they grew apart, history
            // rows could name units that were never created.
            const QMap<char, int> units = {{'F', m_c.n(40000, 10)}, {'E', m_c.n(30000, 10)}, {'I', m_c.n(30000, 10)}};
            for (int i = 0, n = m_c.n(100000, 20); i < n; ++i) {
                const char kind = kinds[r.weighted({45, 35, 20})];
                const bool numbered = r.chance(0.6);
                const int numberedCodes = std::max(1, m_nCode[kind] / 2);
                const int u = r.range(0, units[kind] - 1);
                // Repeats the pairing of code and unit from unitsAndMovements(). With 1000 tool
                // codes, 500 are numbered, so u = 1234 is unit F001235 of code 1 + 234 = 235,
                // "10000235". Rows without a unit may take any code of the kind, numbered or not.
                const QString cod = numbered ? code(kind, 1 + u % numberedCodes) : code(kind, r.range(1, m_nCode[kind]));
                const QDate in = m_today.addDays(-r.range(1, 1800));
                // Old rows without event or date, as the history window normalises them.
                const bool old = r.chance(0.1);
                // The index into motivos. 0 is a transfer, which leaves on the day it came in; 1
                // is a return to stock, the case that also fills DataDV and HoraDV; 2 is a
                // write-off. The last two end 1 to 60 days after the entry.
                const int ev = r.weighted({50, 40, 10});
                const QDate out = ev == 0 ? in : in.addDays(r.range(1, 60));
                hman.add({S(cod), numbered ? S(patrimonio(kind, u + 1)) : NUL, D(in), old ? NUL : D(out),
                          S("Defeito no funcionamento"), S(r.pick(kFirmas)), I(numbered ? 1 : r.range(1, 10)),
                          S(QString(QLatin1Char(kind))), old ? NUL : S(motivos[ev]), T(r.time()),
                          ev == 1 ? D(out) : NUL, ev == 1 ? T(r.time()) : NUL, S(matricula(r.range(1, m_nEmp))),
                          S(r.pick(m_locais)), F(r.range(50, 900)), S(QString::number(900000 + i)), I(30)});
            }
        }
        // Open quantity rows of the items without numbered units: no unit changes status.
        Bulk man(m_db, "manutencao", {"Codigo", "Matricula", "Defeito", "Quantidade", "Tipo", "NomeFirma", "DataEntrada",
                                      "Hora", "NFRemessa", "Prazo", "Local", "Valor"});
        for (int i = 0, n = m_c.n(2000, 10); i < n; ++i) {
            const char kind = kinds[r.weighted({40, 40, 20})];
            // The first code of the half without numbered units: 501 of 1000, or 3 of 4. std::min
            // keeps the range valid should a kind ever have a single code.
            const int first = std::min(m_nCode[kind], std::max(1, m_nCode[kind] / 2) + 1);
            man.add({S(code(kind, r.range(first, m_nCode[kind]))), S(matricula(r.range(1, m_nEmp))), S("Desgaste"),
                     I(r.range(1, 5)), S(QString(QLatin1Char(kind))), S(r.pick(kFirmas)),
                     D(m_today.addDays(-r.range(0, 90))), T(r.time()), S(QString::number(950000 + i)), I(30),
                     S(r.pick(m_locais)), F(r.range(20, 500))});
        }
    }

    // The "R" register of every term number of the history, and the counters past them,
    // so new terms never meet an old header; a few misc lines pending with number 0.
    void termRegisters()
    {
        const struct { const char *tipo, *table; } regs[] = {
            {"E", "registrode_epi"}, {"F", "registrosdevresp"}, {"I", "reginsumos"}};
        // The numbers come from historicoenvios, so the history must be complete by now. Each kind
        // has its own register table, and IGNORE passes over a header whose key is already there.
        for (const auto &r : regs)
            QSqlQuery(m_db).exec(QStringLiteral("INSERT IGNORE INTO %1 (Tipo, Numero, Data, Matricula) "
                                                "SELECT 'R', NumeroTermo, MAX(Data), MAX(Matricula) FROM historicoenvios "
                                                "WHERE Tipo = '%2' AND NumeroTermo IS NOT NULL GROUP BY NumeroTermo")
                                     .arg(QLatin1String(r.table), QLatin1String(r.tipo)));
        // NumeroResp serves both registrode_epi and registrosdevresp, so it takes the larger
        // maximum of the two, while NumeroTermoEntIns follows reginsumos alone. Each COALESCE is
        // needed because GREATEST returns NULL as soon as one argument is NULL, which an empty
        // register would cause.
        QSqlQuery(m_db).exec(QStringLiteral(
            "UPDATE numeros SET NumeroResp = GREATEST(COALESCE(NumeroResp, 0), COALESCE((SELECT MAX(Numero) FROM "
            "registrode_epi), 0), COALESCE((SELECT MAX(Numero) FROM registrosdevresp), 0)), NumeroTermoEntIns = "
            "GREATEST(COALESCE(NumeroTermoEntIns, 0), COALESCE((SELECT MAX(Numero) FROM reginsumos), 0))"));
        // Lines without a term number are the reserved misc units from unitsAndMovements(). Those
        // with an even Contador get 0, so both forms of "no term yet", NULL and 0, occur in the
        // data.
        QSqlQuery(m_db).exec(QStringLiteral("UPDATE saidainsumos SET NumeroTermo = 0 WHERE NumeroTermo IS NULL AND "
                                            "MOD(Contador, 2) = 0"));
        // One invoice header per invoice of the purchase lines.
        QSqlQuery(m_db).exec(QStringLiteral(
            "INSERT IGNORE INTO notascompra (NotaFiscal, Fornecedor, Data, DocumentoCompra, VenctoNota, Contrato, Pedido) "
            "SELECT NotaFiscal, Fornecedor, MIN(Data), MAX(DocumentoCompra), MAX(VenctoNota), MAX(Contrato), MAX(Pedido) FROM "
            "(SELECT NotaFiscal, Fornecedor, Data, DocumentoCompra, VenctoNota, Contrato, Pedido FROM aquisicoes UNION ALL "
            "SELECT NotaFiscal, Fornecedor, Data, DocumentoCompra, VenctoNota, Contrato, Pedido FROM comprainsumos) l "
            "WHERE NotaFiscal IS NOT NULL AND Fornecedor IS NOT NULL GROUP BY NotaFiscal, Fornecedor"));
        Bulk::commit(m_db);
    }

    void printCounts(std::FILE *out)
    {
        const QStringList tables = {"empregados", "funciconexo", "ecorrelatas", "fornecedores", "itens", "epi", "insumos", "indifer", "indiepi",
                                    "indiidi", "composicaoferr", "composicao", "envioferramenta", "envioepi", "saidainsumos",
                                    "historicoenvios", "aquisicoes", "comprainsumos", "histdev", "histepi", "devolucao",
                                    "devolveepi", "devolveinsumos", "ferramentas", "aenviarepi", "emprestimos", "manutencao",
                                    "histmanut", "afericao", "testes", "irrecuperavel", "vendas",
                                    "estoquef", "estoquee", "estoquei", "regrequisita", "requisita", "notascompra", "transfloc", "registrode_epi",
                                    "registrosdevresp", "reginsumos", "dideduzov", "bloqueio", "descricaokit", "kit_epi",
                                    "kit_insumos", "idvidafu", "retornoferramenta", "retornoepi", "retornoinsumo",
                                    "regtransfere", "transferencia", "consumidos", "super", "gerencia"};
        // Runs a full count per table. A table that cannot be read is shown with 0 rows, because
        // the value of a failed query converts to 0.
        for (const QString &t : tables) {
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tav::db::quoteIdentifier(t)));
            q.next();
            std::fprintf(out, "rows %s: %lld\n", qPrintable(t), q.value(0).toLongLong());
        }
    }

private:
    // ---- what deliveries read besides custody: stock per location, releases,
    // blocks, kits and the limits per position group (set-based, deterministic) ----
    void deliverySide()
    {
        // The first three statements add only items without a location row, so the split made by
        // stockPlaces() stays. ROW_NUMBER turns keys into dense numbers for the MOD rules:
        // employee 40 gets EPI 41, quantity 2, dated 10 days before the server's CURDATE(), not
        // m_today. Releases (multiples of 20), blocks (7 in each 100) and kit limits (3 in each
        // 50) never meet on one employee. With few items the joins find less: employee 20 wants
        // EPI 21 and gets no release when there are 4.
        const QStringList sql = {
            // Each item's total at its default location (the totals and the rows agree).
            "INSERT IGNORE INTO estoquef (Codigo, Local, Quantidade) SELECT Codigo, COALESCE(NULLIF(Localizacao, ''), 'Almoxarifado 1'), "
            "COALESCE(Quantidade, 0) FROM itens c WHERE NOT EXISTS (SELECT 1 FROM estoquef s WHERE s.Codigo = c.Codigo)",
            "INSERT IGNORE INTO estoquee (Codigo, Local, Quantidade) SELECT Codigo, COALESCE(NULLIF(Localizacao, ''), 'Almoxarifado 1'), "
            "COALESCE(Quantidade, 0) FROM epi c WHERE NOT EXISTS (SELECT 1 FROM estoquee s WHERE s.Codigo = c.Codigo)",
            "INSERT IGNORE INTO estoquei (Codigo, Local, Quantidade) SELECT Codigo, COALESCE(NULLIF(Localizacao, ''), 'Almoxarifado 1'), "
            "COALESCE(Quantidade, 0) FROM insumos c WHERE NOT EXISTS (SELECT 1 FROM estoquei s WHERE s.Codigo = c.Codigo)",
            // Open releases: one employee in 20 has one for an EPI, one in 40 for a tool.
            "INSERT INTO dideduzov (Data, Hora, Matricula, Codigo, Quantidade, Tipo, Autorizador) "
            "SELECT DATE_SUB(CURDATE(), INTERVAL MOD(n, 30) DAY), '08:00:00', e.Matricula, c.Codigo, 1 + MOD(e.n, 3), 'E', 'bench' "
            "FROM (SELECT Matricula, ROW_NUMBER() OVER (ORDER BY Matricula) AS n FROM empregados) e "
            "JOIN (SELECT Codigo, ROW_NUMBER() OVER (ORDER BY Codigo) AS k FROM epi) c ON c.k = 1 + MOD(e.n, 300) "
            "WHERE MOD(e.n, 20) = 0",
            "INSERT INTO dideduzov (Data, Hora, Matricula, Codigo, Quantidade, Tipo, Autorizador) "
            "SELECT DATE_SUB(CURDATE(), INTERVAL MOD(n, 30) DAY), '09:00:00', e.Matricula, c.Codigo, 1, 'F', 'bench' "
            "FROM (SELECT Matricula, ROW_NUMBER() OVER (ORDER BY Matricula) AS n FROM empregados) e "
            "JOIN (SELECT Codigo, ROW_NUMBER() OVER (ORDER BY Codigo) AS k FROM itens) c ON c.k = 1 + MOD(e.n, 500) "
            "WHERE MOD(e.n, 40) = 0",
            // Blocks: one employee in 100, an EPI each.
            "INSERT IGNORE INTO bloqueio (Codigo, Tipo, Matricula, Data, Motivo) SELECT c.Codigo, 'E', e.Matricula, CURDATE(), 'bench' "
            "FROM (SELECT Matricula, ROW_NUMBER() OVER (ORDER BY Matricula) AS n FROM empregados) e "
            "JOIN (SELECT Codigo, ROW_NUMBER() OVER (ORDER BY Codigo) AS k FROM epi) c ON c.k = 1 + MOD(e.n, 700) "
            "WHERE MOD(e.n, 100) = 7",
            // Five kits of ten items of each kind; one employee in 50 restricted to one.
            "INSERT IGNORE INTO kitferramentas (Kit) VALUES ('KIT 1'), ('KIT 2'), ('KIT 3'), ('KIT 4'), ('KIT 5')",
            "INSERT IGNORE INTO descricaokit (NomeKit, Ferramenta, Quantidade) SELECT CONCAT('KIT ', 1 + MOD(k, 5)), Codigo, 1 "
            "FROM (SELECT Codigo, ROW_NUMBER() OVER (ORDER BY Codigo) AS k FROM itens) c WHERE k <= 50",
            "INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) SELECT CONCAT('KIT ', 1 + MOD(k, 5)), Codigo, 2, NULL "
            "FROM (SELECT Codigo, ROW_NUMBER() OVER (ORDER BY Codigo) AS k FROM epi) c WHERE k <= 50",
            "INSERT IGNORE INTO kit_insumos (NomeKit, Insumo, Quantidade) SELECT CONCAT('KIT ', 1 + MOD(k, 5)), Codigo, 3 "
            "FROM (SELECT Codigo, ROW_NUMBER() OVER (ORDER BY Codigo) AS k FROM insumos) c WHERE k <= 50",
            "UPDATE empregados e JOIN (SELECT Matricula, ROW_NUMBER() OVER (ORDER BY Matricula) AS n FROM empregados) r "
            "ON r.Matricula = e.Matricula SET e.somentekit = 'S', e.kitvincula = CONCAT('KIT ', 1 + MOD(r.n, 5)) "
            "WHERE MOD(r.n, 50) = 3",
            // Position groups and their life and limits for a hundred EPIs and tools.
            "INSERT IGNORE INTO grupo (grupo) VALUES ('OBRA'), ('OFICINA')",
            "UPDATE cargos SET grupo = IF(CARGO IN ('Mecânico', 'Soldador', 'Eletricista'), 'OFICINA', 'OBRA')",
            "INSERT IGNORE INTO idvidafu (grupo, tipo, codigo, vidautil, limite, periodo) "
            "SELECT IF(MOD(k, 2) = 0, 'OBRA', 'OFICINA'), 'E', Codigo, 90 + MOD(k, 4) * 30, IF(MOD(k, 3) = 0, 0, 4), 'Mensal' "
            "FROM (SELECT Codigo, ROW_NUMBER() OVER (ORDER BY Codigo) AS k FROM epi) c WHERE k <= 100",
            "INSERT IGNORE INTO idvidafu (grupo, tipo, codigo, vidautil, limite, periodo) "
            "SELECT IF(MOD(k, 2) = 0, 'OBRA', 'OFICINA'), 'F', Codigo, 365, 2, 'Anual' "
            "FROM (SELECT Codigo, ROW_NUMBER() OVER (ORDER BY Codigo) AS k FROM itens) c WHERE k <= 100",
        };
        for (const QString &statement : sql) {
            QSqlQuery q(m_db);
            // No writer has a transaction open at this point, so with autocommit each statement
            // stands by itself and a failure keeps the earlier ones. The first 80 characters in
            // the message are enough to tell which statement failed.
            if (!q.exec(statement))
                throw std::runtime_error(("delivery data: " + q.lastError().text() + " in " + statement.left(80)).toStdString());
        }
    }

    // ---- small code tables ----
    void smallTables()
    {
        // For tables with a single column to fill. IGNORE passes over a value whose key is already
        // present, so the tables may hold rows of their own beforehand.
        auto ignore = [&](const QString &table, const QString &col, const QVector<QString> &vals) {
            for (const QString &v : vals)
                QSqlQuery(m_db).exec(QStringLiteral("INSERT IGNORE INTO %1 (%2) VALUES (%3)")
                                         .arg(tav::db::quoteIdentifier(table), tav::db::quoteIdentifier(col), S(v)));
        };
        // Other steps depend on this list: stockPlaces() needs its length to give three different
        // places in steps of 3, locationMoves() needs at least two entries, and deliverySide()
        // names "Almoxarifado 1" as its fallback.
        for (int i = 1; i <= 10; ++i)
            m_locais << QStringLiteral("Almoxarifado %1").arg(i);
        ignore("localizacao", "Localizacao", m_locais);
        for (int i = 1; i <= 20; ++i)
            m_contratos << QStringLiteral("CT-%1").arg(1000 + i);
        for (const QString &c : m_contratos)
            QSqlQuery(m_db).exec(QStringLiteral("INSERT IGNORE INTO contratos (Contrato, Descricao) VALUES (%1, %2)")
                                     .arg(S(c), S(QStringLiteral("Contrato ") + c)));
        ignore("setor", "Setor", kSetores);
        ignore("cargos", "CARGO", kCargos);
        ignore("motivos", "Motivo", kMotivos);
        ignore("unidade", "Unidade", {"UN", "PC", "PAR", "CX"});
        ignore("tipo", "TipoUso", {"Individual", "Coletivo"});
        ignore("tipomaterial", "Tipo", {"Metal", "Plástico", "Eletrônico", "Tecido"});
        for (int i = 1; i <= 5; ++i)
            m_borrowerCompanies << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));

        // Suppliers are numbered from "00001" in five digits, up to 200 at scale 1. The units
        // later use "99999" as a supplier that is not in this table.
        const int nForn = m_c.n(200, 5);
        Bulk f(m_db, "fornecedores", {"Codigo", "Nome", "Cidade", "Estado", "CGC", "Telefone", "EMAIL"});
        for (int i = 1; i <= nForn; ++i) {
            const QString c = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            m_fornecedores << c;
            f.add({S(c), S(QStringLiteral("Fornecedor %1 %2 Ltda").arg(pick(kLast)).arg(i)), S("São Paulo"), S("SP"),
                   S(QStringLiteral("%1").arg(10000000000000LL + i)), S("(11) 3000-0000"), S(QStringLiteral("vendas%1@exemplo.com.br").arg(i))});
        }
    }

    // Draws from the main stream. Rows are built in braced lists, which C++ evaluates from left to
    // right, so moving a column that draws changes the values of the columns and rows after it.
    QString pick(const QVector<QString> &v) { return m_rng.pick(v); }
    QString personName() { return pick(kFirst) + QLatin1Char(' ') + pick(kLast) + QLatin1Char(' ') + pick(kLast); }

    void employees()
    {
        // Set before anything calls emp(), which draws from 1 to m_nEmp.
        m_nEmp = m_c.n(10000, 20);
        // The 24 pictures are encoded once and then shared at random by all employees, so the load
        // pays for 24 JPEGs and not for 10000, while every row still carries a full photo.
        QVector<QByteArray> photos;
        for (int i = 0; i < 24; ++i)
            photos << makePhoto(m_rng);
        Bulk e(m_db, "empregados", {"Matricula", "Nome", "Cargo", "Setor", "Contrato", "Dt_Admissao", "CPF", "Turno", "Empresa",
                                    "Inativo", "eempregado", "NCamisa", "NBota", "NCalca", "Cidade", "Estado", "Foto"});
        for (int i = 1; i <= m_nEmp; ++i) {
            // The CPF is 10000000000 + 7 * i, which gives distinct values of eleven digits. About
            // one employee in 20 is marked inactive.
            e.add({S(matricula(i)), S(personName()), S(pick(kCargos)), S(pick(kSetores)), S(pick(m_contratos)),
                   D(m_today.addDays(-m_rng.range(30, 4000))), S(QStringLiteral("%1").arg(10000000000LL + i * 7)),
                   S(QStringLiteral("A")), S(kEmpresa), S(m_rng.chance(0.05) ? "S" : "N"), S("S"),
                   S(QString::number(m_rng.range(1, 4))), S(QString::number(m_rng.range(37, 44))),
                   S(QString::number(m_rng.range(38, 48))), S("Campinas"), S("SP"), HEX(photos[m_rng.range(0, int(photos.size()) - 1)])});
        }
        m_nBorrowers = m_c.n(500, 5);
        Bulk b(m_db, "funciconexo", {"Matricula", "Empresa", "Nome", "Cargo", "Contrato", "CPF"});
        // Borrower numbers start at 1 just as those of the employees do, so "00000001" exists in
        // both tables for different people. The company follows from i % 5: borrower 1 belongs to
        // "002". The loans repeat this formula to name an existing pair.
        for (int i = 1; i <= m_nBorrowers; ++i)
            b.add({S(matricula(i)), S(m_borrowerCompanies[i % m_borrowerCompanies.size()]),
                   S(QStringLiteral("Terceiro ") + personName()), S(pick(kCargos)), S(pick(m_contratos)),
                   S(QStringLiteral("%1").arg(20000000000LL + i))});
    }

    QString emp() { return matricula(m_rng.range(1, m_nEmp)); }

    void catalogues()
    {
        // The minimum of 4 leaves at least two codes with numbered units and two without, as later
        // steps split each kind in half.
        m_nCode['F'] = m_c.n(1000, 4);
        m_nCode['E'] = m_c.n(1200, 4);
        m_nCode['I'] = m_c.n(800, 4);
        {
            Bulk t(m_db, "itens", {"Codigo", "Nome", "Estado", "Tipo_de_uso", "Unidade", "Quantidade", "EstoqueMinimo", "VidaUtil",
                                   "QuantEnviada", "QuantManutencao", "Localizacao", "TipoMaterial", "QuantAquisicao", "QuantDevolve",
                                   "QuantIrrecuperavel", "Consumivel", "QuantEmprestado", "UnitBase", "Maximo", "NCM", "valordia", "propria", "ajustapat"});
            // The quantities in all three catalogues are plain random figures, not sums of the
            // units or deliveries generated later. Only the stock per location is derived from
            // them, in stockPlaces().
            for (int i = 1; i <= m_nCode['F']; ++i)
                t.add({S(code('F', i)), S(QStringLiteral("%1 %2").arg(pick(kToolWords)).arg(i)), S("Novo"), S("Individual"), S("UN"),
                       I(m_rng.range(0, 200)), I(m_rng.range(0, 20)), I(365), I(m_rng.range(0, 100)), I(m_rng.range(0, 5)),
                       S(pick(m_locais)), S("Metal"), I(m_rng.range(10, 300)), I(m_rng.range(0, 100)), I(m_rng.range(0, 5)),
                       S("N"), I(m_rng.range(0, 3)), F(m_rng.range(10, 3000)), I(m_rng.range(50, 400)), S("8467.29.00"),
                       F(m_rng.range(1, 30)), S("N"), S("N")});
        }
        {
            Bulk t(m_db, "epi", {"Codigo", "Nome", "Estado", "Tipo_de_Uso", "Unidade", "Quantidade", "EstoqueMinimo", "VidaUtil",
                                 "QuantEnviada", "Localizacao", "CA", "QuantAquisicao", "QuantDevolve", "Consumivel", "TipoMaterial",
                                 "UnitBase", "Maximo", "Validade", "Fabricante", "NCM", "valordia", "propria", "ajustapat"});
            // The CA is 10000 + i. Deliveries, reservations and purchases work it out again from
            // the code, "20000012" giving 12 and so "10012"; a change here has to be made in those
            // places too.
            for (int i = 1; i <= m_nCode['E']; ++i)
                t.add({S(code('E', i)), S(QStringLiteral("%1 %2").arg(pick(kEpiWords)).arg(i)), S("Novo"), S("Individual"), S("UN"),
                       I(m_rng.range(0, 2000)), I(m_rng.range(0, 100)), I(180), I(m_rng.range(0, 500)), S(pick(m_locais)),
                       S(QString::number(10000 + i)), I(m_rng.range(100, 3000)), I(m_rng.range(0, 300)), S(epiConsumivel(code('E', i))), S("Tecido"),
                       F(m_rng.range(5, 300)), I(m_rng.range(100, 3000)), D(m_today.addDays(m_rng.range(-200, 1500))),
                       S(QStringLiteral("Fabricante %1").arg(pick(kLast))), S("6116.10.00"), F(1), S("N"), S("N")});
        }
        {
            Bulk t(m_db, "insumos", {"Codigo", "Nome", "Minimo", "Unidade", "TipoMaterial", "Localizacao", "Tipo_de_uso", "Quantidade",
                                     "QuantEnviada", "QuantComprada", "QuantDevolve", "Consumivel", "UnitBase", "Maximo", "NCM",
                                     "vidautil", "valordia", "propria", "ajustapat"});
            for (int i = 1; i <= m_nCode['I']; ++i)
                t.add({S(code('I', i)), S(QStringLiteral("%1 %2").arg(pick(kMiscWords)).arg(i)), I(m_rng.range(0, 20)), S("UN"),
                       S("Eletrônico"), S(pick(m_locais)), S("Individual"), I(m_rng.range(0, 300)), I(m_rng.range(0, 100)),
                       I(m_rng.range(10, 400)), I(m_rng.range(0, 100)), S("N"), F(m_rng.range(20, 5000)), I(m_rng.range(50, 500)),
                       S("8517.12.31"), I(365), F(m_rng.range(1, 50)), S("N"), S("N")});
        }
    }

    // ---- units and every movement that decides their status ----

    int vida(char kind) const { return kind == 'E' ? 180 : 365; }

    // A delivery date for custody still held: past its useful life with the stated share.
    int custodyAge(char kind, bool *overdue)
    {
        *overdue = m_rng.chance(m_overdue);
        // For an EPI with a life of 180 days, an overdue delivery is 181 to 580 days old and a
        // current one 0 to 179. The due date is the delivery date plus the life, so a current one
        // falls due tomorrow at the earliest and an overdue one was due yesterday at the latest.
        const int v = vida(kind);
        return *overdue ? v + m_rng.range(1, 400) : m_rng.range(0, v - 1);
    }

    // Row of the custody table of the kind (the unit's own delivery or a quantity one).
    void custodyRow(char kind, const QString &cod, const QString &pat, const QString &mat, int age, QTime hora, bool numbered)
    {
        const QDate d = m_today.addDays(-age);
        const int v = vida(kind);
        const QDate dev = d.addDays(v);
        // A numbered unit is a single piece and so has quantity 1; a quantity delivery covers 1 to
        // 4 pieces.
        const QString q = numbered ? I(1) : I(m_rng.range(1, 4));
        const QString contrato = pick(m_contratos), local = pick(m_locais), motivo = pick(kMotivos);
        if (kind == 'F') {
            m_envF->add({S(mat), D(d), T(hora), S(cod), pat.isEmpty() ? NUL : S(pat), S("Individual"), S("UN"), S(motivo), q,
                         S(pick(kSetores)), NUL, I(++m_termo), I(v), D(dev), S(contrato), NUL, S("almox"), S(local), F(2)});
        } else if (kind == 'E') {
            m_envE->add({S(mat), D(d), T(hora), S(cod), pat.isEmpty() ? NUL : S(pat), S("Individual"), S("UN"), S(motivo), q,
                         S(pick(kSetores)), NUL, I(++m_termo), I(v), S(QString::number(10000 + cod.mid(1).toInt())), D(dev),
                         S(contrato), NUL, D(m_today.addDays(700)), S("almox"), S(local), F(1)});
        } else {
            m_saiI->add({S(mat), S(cod), D(d), T(hora), pat.isEmpty() ? NUL : S(pat), S(contrato), S("Individual"), S(motivo), q,
                         S("S"), I(0), D(dev), NUL, I(++m_termo), I(v), S(pick(kSetores)), S("almox"), S(local), F(1)});
        }
        // A delivery is recorded twice, in the custody table and in historicoenvios. These history
        // rows count towards the history target in unitsAndMovements().
        history(kind, cod, pat, mat, d, hora, contrato, local);
    }

    void history(char kind, const QString &cod, const QString &pat, const QString &mat, QDate d, QTime hora,
                 const QString &contrato, const QString &local)
    {
        // One row of historicoenvios for any kind, open or returned. The CA is filled for EPIs
        // only, and an empty pat marks a delivery by quantity.
        m_hist->add({S(mat), S(cod), S(QString(QLatin1Char(kind))), pat.isEmpty() ? NUL : S(pat), D(d), S(contrato), I(1),
                     S(pick(kMotivos)), kind == 'E' ? S(QString::number(10000 + cod.mid(1).toInt())) : NUL, I(++m_termo), T(hora),
                     NUL, NUL, I(vida(kind)), S("almox"), S(local), F(1)});
    }

    void returnRow(char kind, const QString &cod, const QString &pat, const QString &mat, QDate d, QDate entrega)
    {
        // Each kind has its own return table, with different names and order of columns. d is the
        // day of the return and entrega the day of the delivery it ends, so entrega must not be
        // later than d.
        const QTime h = m_rng.time();
        const QString contrato = pick(m_contratos), local = pick(m_locais);
        if (kind == 'F')
            m_histDev->add({S(mat), I(1), S(cod), S("Devolução"), D(d), I(++m_devol), pat.isEmpty() ? NUL : S(pat), S(contrato),
                            T(h), D(entrega), S(local), S("S")});
        else if (kind == 'E')
            m_histEpi->add({S(mat), I(1), S(cod), S("Devolução"), D(d), I(++m_devol), pat.isEmpty() ? NUL : S(pat), S(contrato),
                            T(h), D(entrega), S(local)});
        else
            m_devI->add({S(mat), S(cod), D(d), pat.isEmpty() ? NUL : S(pat), S(contrato), I(1), T(h), I(++m_devol), D(entrega), S(local)});
    }

    void unitsAndMovements()
    {
        const QStringList envFCols = {"Matricula", "Data", "Hora", "Codigo", "Patrimonio", "Uso", "Unidade", "Motivo", "Quantidade",
                                      "Setor", "Supervisor", "NumeroResp", "VidaUtil", "Dtdevolver", "Contrato", "Recibo", "PResponsa",
                                      "Local", "valordia"};
        QStringList envECols = envFCols;
        // Makes the EPI list from the tool list by position. CA goes in before Dtdevolver, and the
        // 17 below already counts that new column, which puts DtVenceCA before PResponsa.
        // custodyRow() lists its values in this order.
        envECols.insert(13, "CA");
        envECols.insert(17, "DtVenceCA");
        Bulk envF(m_db, "envioferramenta", envFCols);
        Bulk envE(m_db, "envioepi", envECols);
        Bulk saiI(m_db, "saidainsumos", {"Matricula", "Codigo", "Data", "Hora", "Patrimonio", "Contrato", "Uso", "Motivo", "Quantidade",
                                         "TermoI", "QtBaixar", "DtDevolver", "Recibo", "NumeroTermo", "vidautil", "Setor", "PResponsa",
                                         "Local", "valordia"});
        Bulk hist(m_db, "historicoenvios", {"Matricula", "Codigo", "Tipo", "Patrimonio", "Data", "Contrato", "Quantidade", "Motivo",
                                            "CA", "NumeroTermo", "Hora", "Recibo", "DtVenceCA", "VidaUtil", "PResponsa", "Local", "valordia"});
        Bulk histDev(m_db, "histdev", {"Matricula", "Quant", "Ferramenta", "Motivo", "Data", "NumeroDevol", "Patrimonio", "Contrato",
                                       "Hora", "DataEntrega", "Local", "Devolvida"});
        Bulk histEpi(m_db, "histepi", {"Matricula", "Quantidade", "EPI", "Motivo", "Data", "NumeroDevol", "Patrimonio", "Contrato",
                                       "Hora", "DataEntrega", "Local"});
        Bulk devI(m_db, "devolveinsumos", {"Matricula", "Codigo", "Data", "Patrimonio", "Contrato", "Quantidade", "Hora", "NumeroTermo",
                                           "DataEntrega", "Local"});
        // custodyRow(), history() and returnRow() write through these pointers to the local
        // writers, so they may be called only between this line and the reset at the end of the
        // method. All the writers stay open together, each keeping up to about a million
        // characters in memory.
        m_envF = &envF; m_envE = &envE; m_saiI = &saiI; m_hist = &hist; m_histDev = &histDev; m_histEpi = &histEpi; m_devI = &devI;

        Bulk indF(m_db, "indifer", {"Codigo", "Patrimonio", "EstadoItem", "CodFornece", "NotaFiscal", "Descricao", "Garantia", "desmobilizado", "local"});
        Bulk indE(m_db, "indiepi", {"Codigo", "Patrimonio", "EstadoItem", "CodFornece", "NotaFiscal", "Descricao", "Garantia", "desmobilizado", "local"});
        Bulk indI(m_db, "indiidi", {"Codigo", "Patrimonio", "EstadoItem", "CodFornece", "NotaFiscal", "Descricao", "Garantia", "desmobilizado", "local", "DtDevolucao"});
        Bulk aq(m_db, "aquisicoes", {"NotaFiscal", "Data", "Fornecedor", "Item", "Contrato", "DocumentoCompra", "Qtdade", "Tipo",
                                     "VenctoNota", "Patrimonio", "Pedido", "CA", "Dataca", "Fabricante", "Local", "ValUnitario"});
        Bulk ci(m_db, "comprainsumos", {"NotaFiscal", "Data", "Fornecedor", "Codigo", "Contrato", "DocumentoCompra", "NFRemessa",
                                        "Quantidade", "VenctoNota", "Patrimonio", "Pedido", "fabricante", "Local", "ValUnitario"});
        Bulk res(m_db, "ferramentas", {"Matricula", "Codigo", "Data", "Hora", "Patrimonio", "Uso", "Unidade", "Motivo", "Quantidade",
                                       "VidaUtil", "Dtdevolver", "Contrato", "Local", "valordia"});
        Bulk resE(m_db, "aenviarepi", {"Matricula", "Codigo", "DataCriacao", "Hora", "Patrimonio", "Uso", "Unidade", "Motivo",
                                       "Quantidade", "VidaUtil", "CA", "Contrato", "Local", "valordia"});
        Bulk loan(m_db, "emprestimos", {"Matricula", "Empresa", "Codigo", "Tipo", "Patrimonio", "Quantidade", "DataEntrega", "NumResp",
                                        "DataDevol", "NumDevol", "Contrato", "Motivo", "PResponsa", "Local", "Hora", "HoraD"});
        Bulk man(m_db, "manutencao", {"Codigo", "Matricula", "Defeito", "Quantidade", "Tipo", "Patrimonio", "NomeFirma", "DataEntrada",
                                      "DataSaida", "Hora", "NFRemessa", "DataDV", "HoraDV", "Prazo", "Local", "Valor"});
        Bulk hman(m_db, "histmanut", {"Codigo", "Patrimonio", "DataEntrada", "DataSaida", "Defeito", "Firma", "Quantidade", "Tipo",
                                      "Hora", "DataDV", "HoraDV", "Matricula", "local", "Valor"});
        Bulk afe(m_db, "afericao", {"Codigo", "Patrimonio", "Data", "Reponsavel", "DataPrevista", "Hora", "DataIda", "HoraIda"});
        Bulk tes(m_db, "testes", {"Codigo", "Patrimonio", "Data", "Reponsavel", "DataPrevista", "Hora", "DataIda", "HoraIda"});
        Bulk irr(m_db, "irrecuperavel", {"Codigo", "Data", "Matricula", "Quantidade", "Defeito", "Unidade", "DataBaixa", "Tipo",
                                         "Patrimonio", "Hora", "Motivo", "PResponsa", "Local"});
        Bulk ven(m_db, "vendas", {"Codigo", "Patrimonio", "NotaFiscal", "CodFornece", "Parcelado", "Data", "Hora", "Matricula",
                                  "DtEmissao", "intervalo", "valor", "Local"});
        Bulk compF(m_db, "composicaoferr", {"Codigo", "Item", "Patrimonio", "MostraTermo", "Quantidade", "coditem", "patitem"});
        Bulk compI(m_db, "composicao", {"Codigo", "Item", "Patrimonio", "MostraTermo", "Quantidade", "coditem", "patitem"});

        const QVector<char> kinds = {'F', 'E', 'I'};
        const QMap<char, int> nUnits = {{'F', m_c.n(40000, 10)}, {'E', m_c.n(30000, 10)}, {'I', m_c.n(30000, 10)}};
        int nf = 0;
        for (char kind : kinds) {
            const int numberedCodes = std::max(1, m_nCode[kind] / 2); // the first half of the codes is numbered
            QVector<Unit> composites; // units of F / I that hold components
            QVector<Unit> units;
            units.reserve(nUnits[kind]);
            // Units are dealt to the numbered codes in turn. With 40000 units and 500 codes, u = 0
            // and u = 500 both belong to code 1 and each code gets 80 units. The unit number runs
            // on through the kind and does not restart per code.
            for (int u = 0; u < nUnits[kind]; ++u)
                units.push_back({kind, code(kind, 1 + u % numberedCodes), patrimonio(kind, u + 1)});

            // About 1 in 50 tools / miscellaneous units is a composite of 2-3 others.
            QVector<bool> isComponent(units.size(), false);
            if (kind != 'E') {
                Bulk &comp = kind == 'F' ? compF : compI;
                // Composites stand 50 units apart and take the next two or three units as parts,
                // so a part is never a composite itself nor shared by two. The bound u + 3 keeps
                // the last part inside the list.
                for (int u = 0; u + 3 < units.size(); u += 50) {
                    const int parts = m_rng.range(2, 3);
                    for (int k = 1; k <= parts; ++k) {
                        isComponent[u + k] = true;
                        comp.add({S(units[u].code), S(QStringLiteral("Componente %1").arg(k)), S(units[u].pat), S("S"), I(1),
                                  S(units[u + k].code), S(units[u + k].pat)});
                    }
                }
            }

            for (int u = 0; u < units.size(); ++u) {
                const Unit &un = units[u];
                // About 3 % of the units name supplier "99999", which the supplier table does not
                // hold at the usual scales, so joins on the supplier meet rows without a match.
                const QString forn = m_rng.chance(0.03) ? QStringLiteral("99999") : pick(m_fornecedores);
                // One invoice number per unit, counted on through the three kinds. At scale 1
                // these end at 200000, clear of the ranges from 700000, 800000 and 900000 that
                // fillers() and requests() use.
                const QString nf_ = QString::number(100000 + (++nf));
                const int bought = m_rng.range(900, 1800); // days ago
                const QString desm = m_rng.chance(0.01) ? QStringLiteral("S") : QStringLiteral("N");
                const QString local = pick(m_locais);
                QStringList row = {S(un.code), S(un.pat), S("Bom"), S(forn), S(nf_), S(QStringLiteral("Unidade ") + un.pat),
                                   S("12 meses"), S(desm), S(local)};
                // The three unit tables share their first nine columns. indiidi has DtDevolucao
                // besides, hence the extra NULL.
                if (kind == 'F') indF.add(row);
                else if (kind == 'E') indE.add(row);
                else { row << NUL; indI.add(row); }

                const QDate buyDate = m_today.addDays(-bought);
                if (kind == 'I')
                    ci.add({S(nf_), D(buyDate), S(forn), S(un.code), S(pick(m_contratos)), S(QStringLiteral("DC-") + nf_), NUL, I(1),
                            D(buyDate.addDays(30)), S(un.pat), S(QStringLiteral("PD-") + nf_), S("Fabricante"), S(local), F(m_rng.range(50, 4000))});
                else
                    aq.add({S(nf_), D(buyDate), S(forn), S(un.code), S(pick(m_contratos)), S(QStringLiteral("DC-") + nf_), I(1),
                            S(QString(QLatin1Char(kind))), D(buyDate.addDays(30)), S(un.pat), S(QStringLiteral("PD-") + nf_),
                            kind == 'E' ? S(QString::number(10000 + un.code.mid(1).toInt())) : NUL,
                            kind == 'E' ? D(m_today.addDays(700)) : NUL, S("Fabricante"), S(local), F(m_rng.range(20, 3000))});
                // A part has its unit row, its purchase and its line in the composition, but no
                // deliveries and no state of its own.
                if (isComponent[u])
                    continue; // a component follows its composite

                // Older deliveries, each returned: the history and the return rows.
                int t = bought - m_rng.range(1, 30); // days ago, going forward in time = decreasing
                const int pairs = m_rng.range(0, 2);
                // Ages are days before today, so a smaller number is later. From t = 990 the
                // delivery falls in 790 to 980, say 800, and its return in 650 to 799, say 700;
                // the next pair then starts from 699. Each movement thus follows the one before.
                // Stopping at t <= 60 keeps both ranges valid with their lower limits of 40 and
                // 30.
                for (int p = 0; p < pairs && t > 60; ++p) {
                    const int out = m_rng.range(std::max(40, t - 200), t - 10);
                    const int back = m_rng.range(std::max(30, out - 150), out - 1);
                    const QString mat = emp();
                    history(kind, un.code, un.pat, mat, m_today.addDays(-out), m_rng.time(), pick(m_contratos), local);
                    returnRow(kind, un.code, un.pat, mat, m_today.addDays(-back), m_today.addDays(-out));
                    t = back - 1;
                }
                const int lastReturn = t + 1; // no movement at or after this age counts as older than the returns

                // The unit's present state.
                enum { Free, InUse, Reserved, LoanOpen, LoanClosed, MaintOpen, MaintClosed, CalibOpen, CalibClosed, Irrecov, IrrecovThenDelivered, Sold, SoldAfterIrrecov };
                // The positions follow the enum above, so both lists must change with it. Each
                // adds up to 95, not 100: a unit is free in 40 of 95 cases and in use in 35 of 95.
                // The zeros rule out calibration for misc units and sales for the other two kinds.
                QVector<int> w = kind == 'I' ? QVector<int>{40, 35, 4, 3, 2, 4, 1, 0, 0, 2, 1, 2, 1}
                                             : QVector<int>{40, 35, 3, 3, 2, 4, 1, 3, 1, 2, 1, 0, 0};
                const int state = m_rng.weighted(w);
                // An age for the present state, always later than the last return. With maxAge 200
                // and lastReturn 150, a draw of 50 gives 149 - 50 = 99. Results below 0 become 0,
                // so with a small maxAge most dates are today: for 20, every draw from 20 to 120
                // ends there.
                auto recentAge = [&](int maxAge) { return std::max(0, std::min(maxAge, lastReturn - 1) - m_rng.range(0, 120)); };
                const QString mat = emp();
                switch (state) {
                case Free:
                    break;
                case InUse: {
                    bool od = false;
                    int age = custodyAge(kind, &od);
                    // A unit cannot go out again before its last return, so the age is capped. The
                    // cap can make a delivery meant to be overdue a current one, and the share
                    // among numbered units may end below m_overdue.
                    age = std::min(age, lastReturn - 1);
                    custodyRow(kind, un.code, un.pat, mat, std::max(0, age), m_rng.time(), true);
                    break;
                }
                case Reserved: {
                    const int age = recentAge(20);
                    const QDate d = m_today.addDays(-age);
                    // Reserved tools and EPIs have tables of their own. Misc units wait in the
                    // delivery table itself, told apart by TermoI "N" and the missing term number.
                    // None of them gets a history row, as nothing has been handed over yet.
                    if (kind == 'F')
                        res.add({S(mat), S(un.code), D(d), T(m_rng.time()), S(un.pat), S("Individual"), S("UN"), S("Novo"), I(1),
                                 I(365), D(d.addDays(365)), S(pick(m_contratos)), S(local), F(2)});
                    else if (kind == 'E')
                        resE.add({S(mat), S(un.code), D(d), T(m_rng.time()), S(un.pat), S("Individual"), S("UN"), S("Novo"), I(1),
                                  I(180), S(QString::number(10000 + un.code.mid(1).toInt())), S(pick(m_contratos)), S(local), F(1)});
                    else
                        m_saiI->add({S(mat), S(un.code), D(d), T(m_rng.time()), S(un.pat), S(pick(m_contratos)), S("Individual"),
                                     S("Novo"), I(1), S("N"), I(0), D(d.addDays(365)), NUL, NUL, I(365), S(pick(kSetores)), S("almox"),
                                     S(local), F(1)});
                    break;
                }
                case LoanOpen:
                case LoanClosed: {
                    const int age = recentAge(200);
                    const int b = m_rng.range(1, m_nBorrowers);
                    const bool closed = state == LoanClosed;
                    // The loan comes back 1 to 30 days after it began, but not later than today.
                    // For an open loan the value is not used, since DataDevol is written as NULL.
                    const int backAge = closed ? std::max(0, age - m_rng.range(1, 30)) : 0;
                    loan.add({S(matricula(b)), S(m_borrowerCompanies[b % m_borrowerCompanies.size()]), S(un.code),
                              S(QString(QLatin1Char(kind))), S(un.pat), I(1), D(m_today.addDays(-age)), I(++m_termo),
                              closed ? D(m_today.addDays(-backAge)) : NUL, closed ? I(++m_devol) : NUL, S(pick(m_contratos)),
                              S("Empréstimo"), S("almox"), S(local), T(m_rng.time()), closed ? T(m_rng.time()) : NUL});
                    break;
                }
                case MaintOpen:
                case MaintClosed: {
                    const int age = recentAge(90);
                    const bool closed = state == MaintClosed;
                    const QDate in = m_today.addDays(-age);
                    // An invalid date for an open job, which D() turns into NULL. A closed job
                    // keeps its row in manutencao with DataDV filled and is also copied to
                    // histmanut below.
                    const QDate dv = closed ? m_today.addDays(-std::max(0, age - m_rng.range(1, 20))) : QDate();
                    man.add({S(un.code), S(mat), S("Defeito no funcionamento"), I(1), S(QString(QLatin1Char(kind))), S(un.pat),
                             S(pick(kFirmas)), D(in), D(in), T(m_rng.time()), S(QString::number(++m_termo)), D(dv),
                             closed ? T(m_rng.time()) : NUL, I(30), S(local), F(m_rng.range(50, 900))});
                    if (closed)
                        hman.add({S(un.code), S(un.pat), D(in), D(in), S("Defeito no funcionamento"), S(pick(kFirmas)), I(1),
                                  S(QString(QLatin1Char(kind))), T(m_rng.time()), D(dv), T(m_rng.time()), S(mat), S(local),
                                  F(m_rng.range(50, 900))});
                    break;
                }
                case CalibOpen:
                case CalibClosed: {
                    const int age = recentAge(60);
                    const bool closed = state == CalibClosed;
                    // Tools go to afericao and EPIs to testes. The day of return is drawn from 0
                    // to age days after the departure, so it is never in the future; NULL means
                    // the unit is still away.
                    const QDate ida = m_today.addDays(-age);
                    (kind == 'F' ? afe : tes).add({S(un.code), S(un.pat), closed ? D(ida.addDays(m_rng.range(0, age))) : NUL,
                                                   S(personName()), D(ida.addDays(30)), T(m_rng.time()), D(ida), T(m_rng.time())});
                    break;
                }
                case Irrecov:
                case IrrecovThenDelivered:
                case SoldAfterIrrecov: {
                    // Three states begin with the same write-off row and differ in what follows
                    // it.
                    const int age = recentAge(300);
                    const QDate d = m_today.addDays(-age);
                    irr.add({S(un.code), D(d), S(mat), I(1), S("Quebra"), S("UN"), D(d), S(QString(QLatin1Char(kind))), S(un.pat),
                             T(m_rng.time()), S("Dano"), S("almox"), S(local)});
                    // The new delivery must be later than the write-off, hence an age of at most
                    // age - 1, and it goes to a newly drawn employee. When the write-off is from
                    // today or yesterday, no delivery is added.
                    if (state == IrrecovThenDelivered && age > 1)
                        custodyRow(kind, un.code, un.pat, emp(), m_rng.range(0, age - 1), m_rng.time(), true);
                    if (state == SoldAfterIrrecov && kind == 'I')
                        ven.add({S(un.code), S(un.pat), S(QString::number(500000 + u)), S(pick(m_fornecedores)), I(1),
                                 D(d.addDays(1)), T(m_rng.time()), S(mat), D(d.addDays(1)), I(30), F(m_rng.range(50, 900)), S(local)});
                    break;
                }
                case Sold: {
                    const QDate d = m_today.addDays(-recentAge(300));
                    ven.add({S(un.code), S(un.pat), S(QString::number(500000 + u)), S(pick(m_fornecedores)), I(1), D(d),
                             T(m_rng.time()), S(mat), D(d), I(30), F(m_rng.range(50, 900)), S(local)});
                    break;
                }
                }
            }
        }

        // Quantity deliveries of the codes without numbered units, up to the stated custody rows.
        const QMap<char, int> custodyTarget = {{'F', m_c.n(100000, 10)}, {'E', m_c.n(140000, 10)}, {'I', m_c.n(60000, 10)}};
        for (char kind : kinds) {
            Bulk *b = kind == 'F' ? &envF : kind == 'E' ? &envE : &saiI;
            const int first = std::max(1, m_nCode[kind] / 2) + 1;
            // The rows written for numbered units already count, and for misc items the reserved
            // ones too, so this loop only fills up to the target. If the target is already reached
            // it adds nothing.
            while (b->rows() < custodyTarget[kind]) {
                bool od = false;
                const int age = custodyAge(kind, &od);
                // Draws only from the codes after the numbered half, so a quantity delivery does
                // not fall on a code whose pieces are tracked one by one.
                const int c = m_rng.range(std::min(first, m_nCode[kind]), m_nCode[kind]);
                custodyRow(kind, code(kind, c), QString(), emp(), age, m_rng.time(), false);
            }
        }
        // Older quantity deliveries, up to the stated history rows.
        const int histTarget = m_c.n(1000000, 30);
        // The target covers everything written to the history so far: the returned pairs and all
        // custody rows. The rest is made up of deliveries by quantity, with no matching return
        // row, spread over the last 1800 days.
        while (hist.rows() < histTarget) {
            const char kind = kinds[m_rng.weighted({30, 50, 20})];
            const int c = m_rng.range(1, m_nCode[kind]);
            history(kind, code(kind, c), QString(), emp(), m_today.addDays(-m_rng.range(0, 1800)), m_rng.time(),
                    pick(m_contratos), pick(m_locais));
        }
        // The writers are destroyed at the closing brace, where they send their last rows and
        // commit. Clearing the pointers first leaves none that refers to a destroyed object.
        m_envF = m_envE = m_saiI = m_hist = m_histDev = m_histEpi = m_devI = nullptr;
    }

    // Purchases, pending returns and returns of the quantity items.
    void fillers()
    {
        {
            Bulk aq(m_db, "aquisicoes", {"NotaFiscal", "Data", "Fornecedor", "Item", "Contrato", "DocumentoCompra", "Qtdade", "Tipo",
                                         "VenctoNota", "Local", "ValUnitario", "CA", "Dataca"});
            // These lines have no unit number, unlike the purchases written with the units, so
            // they stand for purchases by quantity. The CA columns are filled for EPIs only.
            for (int i = 0, n = m_c.n(20000, 5); i < n; ++i) {
                const char kind = m_rng.chance(0.5) ? 'F' : 'E';
                const int c = m_rng.range(1, m_nCode[kind]);
                const QDate d = m_today.addDays(-m_rng.range(0, 1800));
                const QString nf = QString::number(700000 + i);
                aq.add({S(nf), D(d), S(pick(m_fornecedores)), S(code(kind, c)), S(pick(m_contratos)), S(QStringLiteral("DC-") + nf),
                        I(m_rng.range(1, 100)), S(QString(QLatin1Char(kind))), D(d.addDays(30)), S(pick(m_locais)),
                        F(m_rng.range(5, 900)), kind == 'E' ? S(QString::number(10000 + c)) : NUL, kind == 'E' ? D(d.addDays(900)) : NUL});
            }
            Bulk ci(m_db, "comprainsumos", {"NotaFiscal", "Data", "Fornecedor", "Codigo", "Contrato", "DocumentoCompra", "Quantidade",
                                            "VenctoNota", "Local", "ValUnitario"});
            for (int i = 0, n = m_c.n(10000, 5); i < n; ++i) {
                const QDate d = m_today.addDays(-m_rng.range(0, 1800));
                const QString nf = QString::number(800000 + i);
                ci.add({S(nf), D(d), S(pick(m_fornecedores)), S(code('I', m_rng.range(1, m_nCode['I']))), S(pick(m_contratos)),
                        S(QStringLiteral("DC-") + nf), I(m_rng.range(1, 50)), D(d.addDays(30)), S(pick(m_locais)), F(m_rng.range(5, 900))});
            }
        }
        {
            Bulk hd(m_db, "histdev", {"Matricula", "Quant", "Ferramenta", "Motivo", "Data", "NumeroDevol", "Contrato", "Hora", "DataEntrega", "Local", "Devolvida"});
            Bulk he(m_db, "histepi", {"Matricula", "Quantidade", "EPI", "Motivo", "Data", "NumeroDevol", "Contrato", "Hora", "DataEntrega", "Local"});
            // One tool return and one EPI return per turn, so both tables get the same number of
            // rows. The delivery date is always 1 to 200 days before the return.
            for (int i = 0, n = m_c.n(30000, 5); i < n; ++i) {
                const QDate d = m_today.addDays(-m_rng.range(0, 1800));
                hd.add({S(emp()), I(m_rng.range(1, 3)), S(code('F', m_rng.range(1, m_nCode['F']))), S("Devolução"), D(d), I(++m_devol),
                        S(pick(m_contratos)), T(m_rng.time()), D(d.addDays(-m_rng.range(1, 200))), S(pick(m_locais)), S("S")});
                he.add({S(emp()), I(m_rng.range(1, 3)), S(code('E', m_rng.range(1, m_nCode['E']))), S("Devolução"), D(d), I(++m_devol),
                        S(pick(m_contratos)), T(m_rng.time()), D(d.addDays(-m_rng.range(1, 200))), S(pick(m_locais))});
            }
            Bulk dv(m_db, "devolucao", {"Matricula", "Quantidade", "Ferramenta", "Motivo", "QtdPendente", "Data", "Numerodevol", "Contrato", "Hora", "DataEntrega", "Local"});
            Bulk de(m_db, "devolveepi", {"Matricula", "Quantidade", "Codigo", "Motivo", "QtdPendente", "Data", "NumeroDevol", "Contrato", "Hora", "DataEntrega", "Local"});
            // The pending returns are recent, from the last 30 days, while the finished ones above
            // reach back 1800.
            for (int i = 0, n = m_c.n(3000, 3); i < n; ++i) {
                const QDate d = m_today.addDays(-m_rng.range(0, 30));
                dv.add({S(emp()), I(1), S(code('F', m_rng.range(1, m_nCode['F']))), S("Devolução"), I(0), D(d), I(++m_devol),
                        S(pick(m_contratos)), T(m_rng.time()), D(d.addDays(-m_rng.range(1, 200))), S(pick(m_locais))});
                de.add({S(emp()), I(1), S(code('E', m_rng.range(1, m_nCode['E']))), S("Devolução"), I(0), D(d), I(++m_devol),
                        S(pick(m_contratos)), T(m_rng.time()), D(d.addDays(-m_rng.range(1, 200))), S(pick(m_locais))});
            }
        }
    }

    // Stock per location: every item's total split over 1 to 3 locations.
    void stockPlaces()
    {
        for (char kind : {'F', 'E', 'I'}) {
            const QString cat = kind == 'F' ? QStringLiteral("itens") : kind == 'E' ? QStringLiteral("epi") : QStringLiteral("insumos");
            const QString table = kind == 'F' ? QStringLiteral("estoquef") : kind == 'E' ? QStringLiteral("estoquee") : QStringLiteral("estoquei");
            // The catalogue is read in full before the writer starts, because the inserts use the
            // same connection as the query.
            QVector<QPair<QString, qint64>> items;
            QSqlQuery q(m_db);
            // The order is part of the result: each item takes its draws in turn, so without ORDER
            // BY the same seed could split the stock differently.
            q.exec(QStringLiteral("SELECT Codigo, COALESCE(Quantidade, 0) FROM %1 ORDER BY Codigo").arg(cat));
            while (q.next())
                items.append({q.value(0).toString(), q.value(1).toLongLong()});
            Bulk b(m_db, table, {"Codigo", "Local", "Quantidade"});
            for (const auto &it : items) {
                const int n = m_rng.range(1, 3);
                const int first = m_rng.range(0, int(m_locais.size()) - 1);
                qint64 left = it.second;
                for (int i = 0; i < n; ++i) {
                    // Each place but the last takes a random part of what is left and the last
                    // takes the remainder, so the parts always add up to the total. For 100 pieces
                    // at 3 places: 40, then 25 of the 60 left, then 35. A part can be 0.
                    const qint64 part = i == n - 1 ? left : (left > 0 ? m_rng.range(0, int(left)) : 0);
                    left -= part;
                    // Steps of 3 through ten places keep the up to three places of an item
                    // different: from first = 8 they are the indexes 8, 1 and 4. Two equal places
                    // would give the item two rows for one location.
                    b.add({S(it.first), S(m_locais[(first + i * 3) % m_locais.size()]), I(part)});
                }
            }
        }
    }

    // Request lines, four per order; the purchase lines of every third order carry its number.
    void requests()
    {
        const int n = m_c.n(20000, 10);
        Bulk h(m_db, "regrequisita", {"Numero", "Data", "Fornecedor", "Pedido"});
        // Lines get the numbers 1 to (n - 1) / 4 + 1, and this bound covers the last one even when
        // n does not divide by 4: 10 lines need 3 headers. When it does divide, the final header
        // has no lines.
        for (int i = 1; i <= n / 4 + 1; ++i)
            h.add({I(i), D(m_today.addDays(-m_rng.range(0, 900))), S(pick(m_fornecedores)), S(QStringLiteral("PED-%1").arg(i, 6, 10, QLatin1Char('0')))});
        // Sends and commits the headers before the first line is written.
        h.finish();
        Bulk r(m_db, "requisita", {"Numero", "Fornecedor", "Codigo", "Tipo", "Pedido", "Qtdade", "vlpagar", "DtEntrega"});
        Bulk aq(m_db, "aquisicoes", {"NotaFiscal", "Data", "Fornecedor", "Item", "Qtdade", "Tipo", "Pedido", "Local", "ValUnitario"});
        Bulk ci(m_db, "comprainsumos", {"NotaFiscal", "Data", "Fornecedor", "Codigo", "Quantidade", "Pedido", "Local", "ValUnitario"});
        for (int i = 0; i < n; ++i) {
            // 0 to 3 is an EPI, 4 to 7 a tool and 8 or 9 a misc item, thus 40, 40 and 20 %.
            const int w = m_rng.range(0, 9);
            const char kind = w < 4 ? 'E' : w < 8 ? 'F' : 'I';
            const int numero = i / 4 + 1;
            // Must have the same format as the header's Pedido above, since this text is what
            // links the header, the request line and the purchase. Line i = 8 belongs to order 3,
            // "PED-000003", and so also gets a purchase.
            const QString pedido = QStringLiteral("PED-%1").arg(numero, 6, 10, QLatin1Char('0'));
            const QString c = code(kind, m_rng.range(1, m_nCode[kind]));
            const int qtd = m_rng.range(1, 50);
            const QString forn = pick(m_fornecedores);
            const QDate d = m_today.addDays(-m_rng.range(0, 900));
            r.add({I(numero), S(forn), S(c), S(QString(QLatin1Char(kind))), S(pedido), I(qtd), F(m_rng.range(5, 900)), D(d.addDays(30))});
            if (numero % 3 != 0)
                continue;
            const QString nf = QString::number(900000 + i);
            // The purchase comes 10 days after d and covers between one piece and the full
            // requested quantity, so both partly and fully supplied lines occur.
            if (kind == 'I')
                ci.add({S(nf), D(d.addDays(10)), S(forn), S(c), I(m_rng.range(1, qtd)), S(pedido), S(pick(m_locais)), F(m_rng.range(5, 900))});
            else
                aq.add({S(nf), D(d.addDays(10)), S(forn), S(c), I(m_rng.range(1, qtd)), S(QString(QLatin1Char(kind))), S(pedido),
                        S(pick(m_locais)), F(m_rng.range(5, 900))});
        }
    }

    // Moves recorded between the locations (history only: the stock above is as it stands).
    void locationMoves()
    {
        Bulk t(m_db, "transfloc", {"Data", "Hora", "codigo", "tipo", "Quantidade", "LOrigem", "LDestino", "Motivo"});
        for (int i = 0, n = m_c.n(50000, 20); i < n; ++i) {
            const int w = m_rng.range(0, 2);
            const char kind = w == 0 ? 'F' : w == 1 ? 'E' : 'I';
            const int a = m_rng.range(0, int(m_locais.size()) - 1);
            // Adds 1 to 9 places and wraps round, so the destination always differs from the
            // origin: from 8, a draw of 5 gives 13 % 10 = 3.
            const int b = (a + m_rng.range(1, int(m_locais.size()) - 1)) % int(m_locais.size());
            t.add({D(m_today.addDays(-m_rng.range(0, 1800))), T(m_rng.time()), S(code(kind, m_rng.range(1, m_nCode[kind]))),
                   S(QString(QLatin1Char(kind))), I(m_rng.range(1, 20)), S(m_locais[a]), S(m_locais[b]), S("Reposição")});
        }
    }

    QSqlDatabase m_db;
    Rng m_rng;
    quint64 m_seed = 0;
    QDate m_today;
    double m_overdue;
    Counts m_c;
    int m_nEmp = 0, m_nBorrowers = 0;
    // Running numbers that are never reset during a run. m_termo serves deliveries, loans and
    // maintenance of every kind and m_devol all returns, so a number drawn from either one is not
    // handed out twice.
    qint64 m_termo = 0, m_devol = 0;
    // Number of catalogue codes per kind. The first half, 1 to m_nCode / 2, has numbered units and
    // the rest is held by quantity.
    QMap<char, int> m_nCode;
    QVector<QString> m_locais, m_contratos, m_fornecedores, m_borrowerCompanies;
    // Set only while unitsAndMovements() runs and null otherwise. The writers belong to that
    // method.
    Bulk *m_envF = nullptr, *m_envE = nullptr, *m_saiI = nullptr, *m_hist = nullptr, *m_histDev = nullptr, *m_histEpi = nullptr, *m_devI = nullptr;
};

} // namespace

namespace tav::bench {

// Loads an empty database that already has its tables. Returns false with the reason in *error
// when error is not null, and lets no std::exception thrown by the generator reach the caller.
bool generate(QSqlDatabase db, const GeneratorOptions &o, QString *error)
{
    QSqlQuery q(db);
    // The count on indifer serves as two checks: the query fails when the tables do not exist, and
    // a count above 0 means that data was loaded before. The other tables are not looked at.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM indifer")) || !q.next()) {
        if (error) *error = QStringLiteral("the database has no tables: run the creation scripts first");
        return false;
    }
    if (q.value(0).toLongLong() > 0) {
        if (error) *error = QStringLiteral("the database already holds units: give an empty one");
        return false;
    }
    // The state outlives a call, so a second load in the same process must start without an open
    // transaction and with the statement count at 0.
    g_tx = LoadTx();
    try {
        // With a fixed seed and a fixed o.today the dates drawn here are repeatable. Without a
        // valid date they move with the calendar.
        Generator g(db, o.scale, o.seed, o.today.isValid() ? o.today : QDate::currentDate(), o.overdueShare);
        g.run();
    } catch (const std::exception &e) {
        // Batches committed before the error stay in the tables, so a failed load leaves a partly
        // filled database. Create it afresh before trying again.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        g_tx = LoadTx();
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    // These steps report failure by their return value and the shared error text. They start only
    // after the Generator's writers have committed their rows.
    if (!generateMiscWriteoffs(db, o, error)) return false;
    if (!generateReportRows(db, o, error)) return false;
    if (!generatePeopleRows(db, o, error)) return false;
    return true;
}

void printCounts(QSqlDatabase db, std::FILE *out)
{
    // The Generator is built only to reach its member. Scale, seed and share do not matter here,
    // and constructing one does not touch the database.
    Generator(db, 1, 0, QDate::currentDate(), 0).printCounts(out);
}

} // namespace tav::bench
