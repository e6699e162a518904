// Computed status of numbered units: one fixture database, one table of cases.
#include "data/Db.h"
#include "data/status/UnitClaim.h"
#include "data/status/UnitStatus.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace tav::status;

namespace {

// One unit, the movement rows that decide it and what it must show.
struct Case {
    const char *name;
    char kind;
    const char *code;
    // Must be unique together with the code: all cases live in one database, so a shared pair
    // would mix the movements of two cases.
    const char *pat;
    QStringList rows; // statements that add the unit's movements
    // Compared exactly, and the same state can read differently by kind: "Em manutenção" for tools
    // and misc units, "Manutenção" for EPIs.
    const char *status;
    // The expected fields default to what a unit at disposal shows, so such a case can stop after
    // its rows and status.
    const char *matricula = "";
    const char *contrato = "";
    const char *data = "";     // yyyy-MM-dd, "" = null
    const char *hora = "";     // HH:mm, "" = null
    const char *empregado = "";
    // Input, not expectation: it is written to the unit row. 'S' makes F-DESM show Desmobilizado
    // while holder, contract and date stay those of its delivery.
    const char *desmobilizado = "N";
    // Input as well: 00001 is the one supplier inserted, and a code such as 99999 makes status()
    // expect an empty supplier name.
    const char *codFornece = "00001";
};

const char *kTool = "FER00001";
const char *kTool2 = "FER00002";
const char *kEpi = "EPI00001";
const char *kMisc = "INS00001";

// Date and hour are put between quotes, so this helper cannot write NULL. The code stands last so
// that it can default to kTool.
QString envF(const char *pat, const char *date, const char *hora, const char *mat, const char *ctr, const char *code = kTool)
{
    return QStringLiteral("INSERT INTO envioferramenta (Codigo, Patrimonio, Data, Hora, Matricula, Contrato) VALUES ('%1','%2','%3','%4','%5','%6')")
        .arg(code, pat, date, hora, mat, ctr);
}
// The return is fixed at 12:00 and by 00000009, who is in no table of people and in no expected
// result: a status that took its holder from the return row would fail.
QString histdev(const char *pat, const char *date, const char *code = kTool)
{
    return QStringLiteral("INSERT INTO histdev (Ferramenta, Patrimonio, Data, Hora, Matricula) VALUES ('%1','%2','%3','12:00','00000009')").arg(code, pat, date);
}
QString envE(const char *pat, const char *date, const char *hora, const char *mat, const char *ctr)
{
    return QStringLiteral("INSERT INTO envioepi (Codigo, Patrimonio, Data, Hora, Matricula, Contrato) VALUES ('%1','%2','%3','%4','%5','%6')")
        .arg(kEpi, pat, date, hora, mat, ctr);
}
// termo goes in without quotes, so that a case can pass NULL or a number: I-RES passes NULL and is
// reserved, I-USE passes 7 and is in use.
QString saida(const char *pat, const char *date, const char *hora, const char *mat, const char *ctr, const char *termo)
{
    return QStringLiteral("INSERT INTO saidainsumos (Codigo, Patrimonio, Data, Hora, Matricula, Contrato, NumeroTermo) VALUES ('%1','%2','%3','%4','%5','%6',%7)")
        .arg(kMisc, pat, date, hora, mat, ctr, termo);
}
// devol goes in without quotes: NULL keeps the loan open, while a date must bring its own quotes
// and closes it. The borrower is known by mat and empresa together: 00000001 is Terceiro Um in 001
// and Outro Terceiro in 002. A tipo that differs from the unit's kind makes the loan not count, as
// in F-LOANE.
QString loan(const char *code, char tipo, const char *pat, const char *date, const char *hora, const char *mat, const char *empresa,
             const char *ctr, const char *devol)
{
    return QStringLiteral("INSERT INTO emprestimos (Codigo, Tipo, Patrimonio, DataEntrega, Hora, Matricula, Empresa, Contrato, DataDevol) VALUES ('%1','%2','%3','%4','%5','%6','%7','%8',%9)")
        .arg(code, QString(QLatin1Char(tipo)), pat, date, hora, mat, empresa, ctr, devol);
}
// dv works like devol in loan(): NULL while the unit is away, a quoted date once it is back, as in
// F-MANC.
QString maint(const char *code, char tipo, const char *pat, const char *date, const char *hora, const char *mat, const char *dv)
{
    return QStringLiteral("INSERT INTO manutencao (Codigo, Tipo, Patrimonio, DataEntrada, Hora, Matricula, DataDV) VALUES ('%1','%2','%3','%4','%5','%6',%7)")
        .arg(code, QString(QLatin1Char(tipo)), pat, date, hora, mat, dv);
}
// The statement names no contract, and the cases decided by such a row expect a single space as
// contrato, not an empty text.
QString irrec(const char *code, char tipo, const char *pat, const char *date, const char *hora, const char *mat)
{
    return QStringLiteral("INSERT INTO irrecuperavel (Codigo, Tipo, Patrimonio, DataBaixa, Hora, Matricula) VALUES ('%1','%2','%3','%4','%5','%6')")
        .arg(code, QString(QLatin1Char(tipo)), pat, date, hora, mat);
}
// The first pair of code and asset number is the composite, the second its component. Tools use
// the table composicaoferr and misc units composicao.
QString comp(const char *table, const char *code, const char *pat, const char *itemCode, const char *itemPat)
{
    return QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, Item, coditem, patitem) VALUES ('%2','%3','parte','%4','%5')")
        .arg(table, code, pat, itemCode, itemPat);
}

// Built at the first call and kept for the whole run. The rows of all cases are in the database
// together, so one case may be decided by another's rows: F-PART follows the composition row
// written by F-BOX, and I-PART has no rows but shows the holder of I-KIT.
const QVector<Case> &cases()
{
    // A newer movement usually decides: F-LOAN, delivered on 03-01 and lent on 03-20, shows the
    // loan. On the same day the time does not settle it between stages: F-RES, reserved at 10:00
    // and returned at 12:00, stays reserved. F-IRR, written off on 03-01, is not changed by a
    // delivery on 03-20, but I-SOLD, written off on 03-10, gives way to its sale on 03-12. I-SOLD2
    // expects the person and date of the sale beside the contract CT2 of the later delivery.
    static const QVector<Case> c = {
        // ---- tools ----
        {"tool without movement", 'F', kTool, "F-FREE", {}, "À disposição"},
        {"tool with unknown supplier", 'F', kTool, "F-NOSUP", {}, "À disposição", "", "", "", "", "", "N", "99999"},
        {"tool reserved and returned the same day stays reserved", 'F', kTool, "F-RES",
         {"INSERT INTO ferramentas (Codigo, Patrimonio, Data, Hora, Matricula, Contrato) VALUES ('FER00001','F-RES','2026-03-10','10:00','00000001','CT1')",
          histdev("F-RES", "2026-03-10")},
         "Reservada", "00000001", "CT1", "2026-03-10", "10:00", "Ana Silva"},
        {"tool delivered then returned later", 'F', kTool, "F-RET",
         {envF("F-RET", "2026-03-10", "09:00", "00000001", "CT1"), histdev("F-RET", "2026-03-12")},
         "À disposição"},
        {"tool returned to the store without term", 'F', kTool, "F-DEV",
         {envF("F-DEV", "2026-03-10", "09:00", "00000001", "CT1"),
          "INSERT INTO devolucao (Ferramenta, Patrimonio, Data, Hora, Matricula) VALUES ('FER00001','F-DEV','2026-03-11','08:00','00000001')"},
         "À disposição"},
        {"tool delivered again after its return", 'F', kTool, "F-AGAIN",
         {envF("F-AGAIN", "2026-03-10", "09:00", "00000001", "CT1"), histdev("F-AGAIN", "2026-03-12"),
          envF("F-AGAIN", "2026-03-15", "09:30", "00000002", "CT2")},
         "Em uso", "00000002", "CT2", "2026-03-15", "09:30", "Bruno Costa"},
        {"tool of the same day: later time wins within a stage", 'F', kTool, "F-TIME",
         {envF("F-TIME", "2026-03-15", "08:00", "00000001", "CT1"), envF("F-TIME", "2026-03-15", "16:45", "00000002", "CT2")},
         "Em uso", "00000002", "CT2", "2026-03-15", "16:45", "Bruno Costa"},
        {"tool on open loan shows the borrower of that company", 'F', kTool, "F-LOAN",
         {envF("F-LOAN", "2026-03-01", "09:00", "00000002", "CT2"),
          loan(kTool, 'F', "F-LOAN", "2026-03-20", "08:00", "00000001", "001", "CT3", "NULL")},
         "Empréstimo", "00000001", "CT3", "2026-03-20", "08:00", "Terceiro Um"},
        {"tool whose loan was returned falls back to its delivery", 'F', kTool, "F-LOANC",
         {envF("F-LOANC", "2026-03-01", "09:00", "00000002", "CT2"),
          loan(kTool, 'F', "F-LOANC", "2026-03-20", "08:00", "00000001", "001", "CT3", "'2026-03-25'")},
         "Em uso", "00000002", "CT2", "2026-03-01", "09:00", "Bruno Costa"},
        {"tool loan of another kind does not count", 'F', kTool, "F-LOANE",
         {loan(kTool, 'E', "F-LOANE", "2026-03-20", "08:00", "00000001", "001", "CT3", "NULL")}, "À disposição"},
        {"tool in maintenance", 'F', kTool, "F-MAN",
         {envF("F-MAN", "2026-03-01", "09:00", "00000001", "CT1"), maint(kTool, 'F', "F-MAN", "2026-03-05", "07:15", "00000002", "NULL")},
         "Em manutenção", "00000002", "", "2026-03-05", "07:15", "Bruno Costa"},
        {"tool back from maintenance", 'F', kTool, "F-MANC",
         {envF("F-MANC", "2026-03-01", "09:00", "00000001", "CT1"), maint(kTool, 'F', "F-MANC", "2026-03-05", "07:15", "00000002", "'2026-03-08'")},
         "Em uso", "00000001", "CT1", "2026-03-01", "09:00", "Ana Silva"},
        {"tool in calibration shows who is responsible", 'F', kTool, "F-CAL",
         {envF("F-CAL", "2026-03-01", "09:00", "00000001", "CT1"),
          "INSERT INTO afericao (Codigo, Patrimonio, Data, DataIda, Hora, Reponsavel) VALUES ('FER00001','F-CAL',NULL,'2026-03-10','11:00','Carlos Lab')"},
         "Em aferição", "", "", "2026-03-10", "11:00", "Carlos Lab"},
        {"tool back from calibration", 'F', kTool, "F-CALC",
         {"INSERT INTO afericao (Codigo, Patrimonio, Data, DataIda, Hora, Reponsavel) VALUES ('FER00001','F-CALC','2026-03-15','2026-03-10','11:00','Carlos Lab')"},
         "À disposição"},
        {"irrecoverable tool stays so against a newer delivery", 'F', kTool, "F-IRR",
         {irrec(kTool, 'F', "F-IRR", "2026-03-01", "14:00", "00000001"), envF("F-IRR", "2026-03-20", "09:00", "00000002", "CT2")},
         "Irrecuperável", "00000001", " ", "2026-03-01", "14:00", "Ana Silva"},
        {"decommissioned tool keeps the holder fields", 'F', kTool, "F-DESM",
         {envF("F-DESM", "2026-03-10", "09:00", "00000001", "CT1")},
         "Desmobilizado", "00000001", "CT1", "2026-03-10", "09:00", "Ana Silva", "S"},
        {"holder missing from the employees keeps an empty name", 'F', kTool, "F-NOEMP",
         {envF("F-NOEMP", "2026-03-10", "09:00", "00000077", "CT1")}, "Em uso", "00000077", "CT1", "2026-03-10", "09:00", ""},
        // A composite and its component: the component follows the newer delivery of the composite.
        {"composite tool delivered", 'F', kTool, "F-BOX",
         {envF("F-BOX", "2026-03-10", "10:00", "00000002", "CT2"), comp("composicaoferr", kTool, "F-BOX", kTool, "F-PART")},
         "Em uso", "00000002", "CT2", "2026-03-10", "10:00", "Bruno Costa"},
        {"component follows a newer delivery of its composite", 'F', kTool, "F-PART",
         {envF("F-PART", "2026-03-01", "09:00", "00000001", "CT1"), histdev("F-PART", "2026-03-02")},
         "Em uso", "00000002", "CT2", "2026-03-10", "10:00", "Bruno Costa"},
        // A component of two composites (FER00001 F-KIT and FER00002 F-CASE), while the
        // unit FER00002 F-KIT, which it does not belong to, is delivered.
        {"component of two composites", 'F', kTool, "F-PIECE",
         {comp("composicaoferr", kTool, "F-KIT", kTool, "F-PIECE"), comp("composicaoferr", kTool2, "F-CASE", kTool, "F-PIECE")},
         "À disposição"},
        {"other composite with the same asset number", 'F', kTool2, "F-KIT",
         {envF("F-KIT", "2026-03-20", "10:00", "00000002", "CT2", kTool2)},
         "Em uso", "00000002", "CT2", "2026-03-20", "10:00", "Bruno Costa"},
        // ---- EPIs ----
        {"EPI reserved", 'E', kEpi, "E-RES",
         {"INSERT INTO aenviarepi (Codigo, Patrimonio, DataCriacao, Hora, Matricula, Contrato) VALUES ('EPI00001','E-RES','2026-03-10','10:00','00000001','CT1')"},
         "Reservada", "00000001", "CT1", "2026-03-10", "10:00", "Ana Silva"},
        {"EPI in use", 'E', kEpi, "E-USE", {envE("E-USE", "2026-03-12", "13:20", "00000002", "CT2")},
         "Em uso", "00000002", "CT2", "2026-03-12", "13:20", "Bruno Costa"},
        {"EPI on loan", 'E', kEpi, "E-LOAN", {loan(kEpi, 'E', "E-LOAN", "2026-03-14", "08:30", "00000001", "002", "CT3", "NULL")},
         "Empréstimo", "00000001", "CT3", "2026-03-14", "08:30", "Outro Terceiro"},
        {"EPI in maintenance", 'E', kEpi, "E-MAN", {maint(kEpi, 'E', "E-MAN", "2026-03-05", "07:00", "00000001", "NULL")},
         "Manutenção", "00000001", "", "2026-03-05", "07:00", "Ana Silva"},
        {"EPI in test", 'E', kEpi, "E-TST",
         {envE("E-TST", "2026-03-01", "09:00", "00000002", "CT2"),
          "INSERT INTO testes (Codigo, Patrimonio, Data, DataIda, Hora, Reponsavel) VALUES ('EPI00001','E-TST',NULL,'2026-03-15','15:00','Lab EPI')"},
         "Em teste", "", "", "2026-03-15", "15:00", "Lab EPI"},
        {"EPI returned by term", 'E', kEpi, "E-HIST",
         {envE("E-HIST", "2026-03-10", "09:00", "00000002", "CT2"),
          "INSERT INTO histepi (EPI, Patrimonio, Data, Hora, Matricula) VALUES ('EPI00001','E-HIST','2026-03-12','10:00','00000002')"},
         "À disposição"},
        {"EPI returned to the store", 'E', kEpi, "E-DEV",
         {envE("E-DEV", "2026-03-10", "09:00", "00000002", "CT2"),
          "INSERT INTO devolveepi (Codigo, Patrimonio, Data, Hora, Matricula) VALUES ('EPI00001','E-DEV','2026-03-11','10:00','00000002')"},
         "À disposição"},
        {"irrecoverable EPI against a newer delivery", 'E', kEpi, "E-IRR",
         {irrec(kEpi, 'E', "E-IRR", "2026-03-01", "14:00", "00000002"), envE("E-IRR", "2026-03-05", "09:00", "00000001", "CT1")},
         "Irrecuperável", "00000002", " ", "2026-03-01", "14:00", "Bruno Costa"},
        // ---- miscellaneous items ----
        {"misc unit sent to maintenance and delivered the same day", 'I', kMisc, "I-MAN",
         {maint(kMisc, 'I', "I-MAN", "2026-03-10", "07:00", "00000001", "NULL"), saida("I-MAN", "2026-03-10", "09:00", "00000002", "CT2", "5")},
         "Em manutenção", "00000001", "", "2026-03-10", "07:00", "Ana Silva"},
        {"misc unit reserved (no term yet)", 'I', kMisc, "I-RES", {saida("I-RES", "2026-03-10", "09:00", "00000001", "CT1", "NULL")},
         "Reservada", "00000001", "CT1", "2026-03-10", "09:00", "Ana Silva"},
        {"misc unit in use", 'I', kMisc, "I-USE", {saida("I-USE", "2026-03-11", "09:00", "00000002", "CT2", "7")},
         "Em uso", "00000002", "CT2", "2026-03-11", "09:00", "Bruno Costa"},
        {"misc unit on loan", 'I', kMisc, "I-LOAN", {loan(kMisc, 'I', "I-LOAN", "2026-03-14", "08:30", "00000001", "001", "CT3", "NULL")},
         "Empréstimo", "00000001", "CT3", "2026-03-14", "08:30", "Terceiro Um"},
        {"misc unit returned", 'I', kMisc, "I-RET",
         {saida("I-RET", "2026-03-10", "09:00", "00000002", "CT2", "7"),
          "INSERT INTO devolveinsumos (Codigo, Patrimonio, Data, Hora, Matricula) VALUES ('INS00001','I-RET','2026-03-12','10:00','00000002')"},
         "À disposição"},
        {"irrecoverable misc unit", 'I', kMisc, "I-IRR", {irrec(kMisc, 'I', "I-IRR", "2026-03-10", "14:00", "00000001")},
         "Irrecuperável", "00000001", " ", "2026-03-10", "14:00", "Ana Silva"},
        {"misc unit sold after irrecoverable", 'I', kMisc, "I-SOLD",
         {irrec(kMisc, 'I', "I-SOLD", "2026-03-10", "14:00", "00000001"),
          "INSERT INTO vendas (Codigo, Patrimonio, Data, Hora, Matricula) VALUES ('INS00001','I-SOLD','2026-03-12','15:00','00000002')"},
         "Venda", "00000002", " ", "2026-03-12", "15:00", "Bruno Costa"},
        {"misc unit sold stays sold against a newer delivery", 'I', kMisc, "I-SOLD2",
         {"INSERT INTO vendas (Codigo, Patrimonio, Data, Hora, Matricula) VALUES ('INS00001','I-SOLD2','2026-03-01','15:00','00000001')",
          saida("I-SOLD2", "2026-03-12", "09:00", "00000002", "CT2", "9")},
         "Venda", "00000001", "CT2", "2026-03-01", "15:00", "Ana Silva"},
        {"composite misc unit delivered", 'I', kMisc, "I-KIT",
         {saida("I-KIT", "2026-03-10", "09:00", "00000001", "CT1", "8"), comp("composicao", kMisc, "I-KIT", kMisc, "I-PART")},
         "Em uso", "00000001", "CT1", "2026-03-10", "09:00", "Ana Silva"},
        {"misc component follows its composite", 'I', kMisc, "I-PART", {}, "Em uso", "00000001", "CT1", "2026-03-10", "09:00", "Ana Silva"},
    };
    return c;
}

// A letter other than 'F' or 'E' falls to misc, here and in unitTable(); the two must agree, or a
// unit would be inserted as one kind and computed as another.
ItemKind kindOf(char k) { return k == 'F' ? ItemKind::Tool : k == 'E' ? ItemKind::Epi : ItemKind::Misc; }
QString unitTable(char k) { return k == 'F' ? "indifer" : k == 'E' ? "indiepi" : "indiidi"; }

} // namespace

// One database serves all tests: initTestCase() loads it, and the tests then run in the order
// declared here. A test that takes a table away must put it back, because later tests compute from
// the same tables.
class TestUnitStatus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void status_data();
    void status();
    void batchEqualsOneUnit_data();
    void batchEqualsOneUnit();
    void fixedNumberOfStatements();
    void compositesCanBeLeftOut();
    void failingStageDoesNothing();
    void failureInsideUnitIsPassedUp_data();
    void failureInsideUnitIsPassedUp();

private:
    // Empty until initTestCase() makes it; Qt Test runs no test function when that slot fails, so
    // the tests use it without a check.
    std::unique_ptr<tav::test::TestDatabase> m_db;
};

void TestUnitStatus::initTestCase()
{
    m_db = std::make_unique<tav::test::TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // 00000077 is not among them, which F-NOEMP needs to expect an empty name.
    QVERIFY(m_db->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001','Ana Silva','X'), ('00000002','Bruno Costa','X')"));
    // The borrower 00000001 of company 001 is not employee 00000001, nor the borrower of company 002.
    QVERIFY(m_db->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome) VALUES ('00000001','001','Terceiro Um'), ('00000001','002','Outro Terceiro')"));
    QVERIFY(m_db->exec("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001','Fornecedor Um')"));
    for (const Case &c : cases()) {
        // The unit row goes in even for cases without movements; batchEqualsOneUnit() counts on
        // one unit per case.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, CodFornece, desmobilizado) VALUES ('%2','%3','%4','%5')")
                               .arg(unitTable(c.kind), c.code, c.pat, c.codFornece, c.desmobilizado)));
        for (const QString &row : c.rows)
            QVERIFY2(m_db->exec(row), qPrintable(row));
    }
}

void TestUnitStatus::status_data()
{
    QTest::addColumn<int>("index");
    // The data row carries just the index, and status() fetches the case back from the same list.
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << i;
}

void TestUnitStatus::status()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    const UnitStatusResult r = UnitStatusService::computeOne(m_db->db(), kindOf(c.kind), {c.code, c.pat});
    QCOMPARE(r.status, QString::fromUtf8(c.status));
    QCOMPARE(r.matricula, QString::fromUtf8(c.matricula));
    QCOMPARE(r.contrato, QString::fromUtf8(c.contrato));
    // An empty text parses to a null QDate, which equals the date of a result that has none.
    QCOMPARE(r.data, QDate::fromString(QString::fromLatin1(c.data), Qt::ISODate));
    // Compared to the minute; an invalid time becomes an empty text and so matches the default of
    // the case.
    QCOMPARE(r.hora.isValid() ? r.hora.toString("HH:mm") : QString(), QString::fromLatin1(c.hora));
    QCOMPARE(r.empregado, QString::fromUtf8(c.empregado));
    QCOMPARE(r.nomefornece, QString::fromLatin1(c.codFornece) == "00001" ? QStringLiteral("Fornecedor Um") : QString());
}

void TestUnitStatus::batchEqualsOneUnit_data()
{
    QTest::addColumn<char>("kind");
    QTest::newRow("tools") << 'F';
    QTest::newRow("EPIs") << 'E';
    QTest::newRow("misc") << 'I';
}

// Takes computeOne() as the reference, which status() checks against the table, and holds the
// batch and the whole list against it.
void TestUnitStatus::batchEqualsOneUnit()
{
    QFETCH(char, kind);
    QVector<UnitKey> keys;
    // The batch mixes units that bear on each other: F-PART and its composite F-BOX are both asked
    // for, and after the reversal the component comes first.
    for (const Case &c : cases())
        if (c.kind == kind)
            keys.push_back({c.code, c.pat});
    std::reverse(keys.begin(), keys.end()); // results follow the order asked for
    const auto batch = UnitStatusService::compute(m_db->db(), kindOf(kind), keys);
    QCOMPARE(batch.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(batch[i] == UnitStatusService::computeOne(m_db->db(), kindOf(kind), keys[i]), qPrintable(keys[i].patrimonio));

    const auto all = UnitStatusService::computeAll(m_db->db(), kindOf(kind));
    // Holds while the unit tables contain nothing but the cases' units, so a test that added units
    // before this one would break it.
    QCOMPARE(all.size(), keys.size());
    // No order is expected of the whole list: its rows are looked up again by their own keys.
    for (const UnitStatusRow &row : all)
        QVERIFY2(row.result == UnitStatusService::computeOne(m_db->db(), kindOf(kind), row.key), qPrintable(row.key.patrimonio));
}

// The number of statements must not depend on the number of units: a batch of 1 and a batch of 300
// both take two.
void TestUnitStatus::fixedNumberOfStatements()
{
    // A copy of QSqlDatabase refers to the same connection, so the counter reset here is the one
    // the service's statements add to.
    QSqlDatabase db = m_db->db();
    QVector<UnitKey> many;
    for (int i = 0; i < 300; ++i)
        many.push_back({kTool, QStringLiteral("X%1").arg(i)});
    // Set back before each call, so the counter holds that call's statements alone.
    tav::db::resetStatementCount(db);
    UnitStatusService::compute(db, ItemKind::Tool, {{kTool, "F-FREE"}});
    const qint64 one = tav::db::statementCount(db);
    tav::db::resetStatementCount(db);
    UnitStatusService::compute(db, ItemKind::Tool, many);
    QCOMPARE(tav::db::statementCount(db), one);
    QCOMPARE(one, 2);
    tav::db::resetStatementCount(db);
    UnitStatusService::computeAll(db, ItemKind::Misc);
    QCOMPARE(tav::db::statementCount(db), 2);
}

void TestUnitStatus::compositesCanBeLeftOut()
{
    // F-PART was delivered on 03-01 and returned on 03-02, so by its own rows it is at disposal;
    // the last argument, false, leaves out F-BOX, through which it would be in use since 03-10.
    const UnitStatusResult own = UnitStatusService::computeOne(m_db->db(), ItemKind::Tool, {kTool, "F-PART"}, false);
    QCOMPARE(own.status, QStringLiteral("À disposição"));
    QVERIFY(own.matricula.isEmpty());
    QVERIFY(!own.data.isValid());
    // I-PART has no movements of its own, so without I-KIT nothing puts it in use.
    const auto all = UnitStatusService::computeAll(m_db->db(), ItemKind::Misc, false);
    for (const UnitStatusRow &row : all)
        if (row.key.patrimonio == QLatin1String("I-PART"))
            QCOMPARE(row.result.status, QStringLiteral("À disposição"));
}

// A table that cannot be read makes only its stage do nothing.
void TestUnitStatus::failingStageDoesNothing()
{
    // Renaming makes reads of testes fail while its rows are kept for the tests that follow.
    QVERIFY(m_db->exec("RENAME TABLE testes TO testes_away"));
    // E-TST went to test on 03-15; without that stage its delivery of 03-01 to 00000002 is what
    // remains, hence Em uso below.
    const UnitStatusResult test = UnitStatusService::computeOne(m_db->db(), ItemKind::Epi, {kEpi, "E-TST"});
    const UnitStatusResult use = UnitStatusService::computeOne(m_db->db(), ItemKind::Epi, {kEpi, "E-USE"});
    // The table goes back before the comparisons, because a failing QCOMPARE leaves the function
    // at once and later tests would miss testes.
    QVERIFY(m_db->exec("RENAME TABLE testes_away TO testes"));
    QCOMPARE(test.status, QStringLiteral("Em uso"));
    QCOMPARE(test.matricula, QStringLiteral("00000002"));
    QCOMPARE(use.status, QStringLiteral("Em uso"));
    QCOMPARE(use.empregado, QStringLiteral("Bruno Costa"));
}

// Inside a unit of work the same failure is the caller's: no status judged from the
// stages that could be read, and a claim fails with the database's error.
void TestUnitStatus::failureInsideUnitIsPassedUp_data()
{
    QTest::addColumn<char>("kind");
    QTest::addColumn<QString>("pat");
    QTest::addColumn<QString>("table");
    // F-FREE has no calibration rows: an unreadable stage counts as a failure even for a unit it
    // would not have changed.
    QTest::newRow("tool, movement stage") << 'F' << QStringLiteral("F-FREE") << QStringLiteral("afericao");
    QTest::newRow("EPI, movement stage") << 'E' << QStringLiteral("E-TST") << QStringLiteral("testes");
    QTest::newRow("misc, movement stage") << 'I' << QStringLiteral("I-USE") << QStringLiteral("vendas");
    QTest::newRow("tool, supplier of the unit rows") << 'F' << QStringLiteral("F-FREE") << QStringLiteral("fornecedores");
}

// With the table away, computes the unit and the whole list with an error pointer, claims the unit
// in a transaction and computes it again without the pointer. The results are judged once the
// table is back.
void TestUnitStatus::failureInsideUnitIsPassedUp()
{
    QFETCH(char, kind);
    QFETCH(QString, pat);
    QFETCH(QString, table);
    const char *code = kind == 'F' ? kTool : kind == 'E' ? kEpi : kMisc;
    QSqlDatabase db = m_db->db();
    QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE %1 TO %1_away").arg(table)));
    QSqlError one, all;
    const UnitStatusResult r = UnitStatusService::computeOne(db, kindOf(kind), {code, pat}, true, &one);
    const QVector<UnitStatusRow> rows = UnitStatusService::computeAll(db, kindOf(kind), true, &all);
    // Declared outside the block so that it outlives the transaction, which ends at the closing
    // brace, before the table is renamed back.
    Claim claim;
    {
        tav::db::Transaction tx(db);
        QVERIFY(tx.isActive());
        // The list holds what these units show with the table or without it (E-TST goes from Em
        // teste to Em uso), so the refusal expected below cannot be put down to a status left out.
        claim = claimUnit(db, kindOf(kind), {code, pat}, {texts::ADisposicao, texts::EmUso, texts::EmTeste});
    }
    // Must run while the table is still away, to set the call without an error pointer against the
    // one with it.
    const UnitStatusResult outside = UnitStatusService::computeOne(db, kindOf(kind), {code, pat});
    QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE %1_away TO %1").arg(table)));

    // A reported error comes with an empty status or an empty list, so a partial reading cannot
    // pass for a result.
    QVERIFY(one.isValid());
    QVERIFY(r.status.isEmpty());
    QVERIFY(all.isValid());
    QVERIFY(rows.isEmpty());
    QCOMPARE(claim.refusal, Claim::DatabaseError);
    QVERIFY(claim.error.isValid());
    // The table name can come just from the database's own text, so finding it shows that this
    // text reaches the message.
    QVERIFY2(claim.message().contains(table), qPrintable(claim.message()));
    // Outside a unit a failing stage still does nothing.
    QVERIFY(!outside.status.isEmpty());

    // With the table back the error must stay unset, and asking for errors must not change the
    // result.
    QSqlError none;
    const UnitStatusResult again = UnitStatusService::computeOne(db, kindOf(kind), {code, pat}, true, &none);
    QVERIFY(!none.isValid());
    QCOMPARE(again, UnitStatusService::computeOne(db, kindOf(kind), {code, pat}));
}

// Runs with a QCoreApplication, which Qt's database drivers need, and without a display. The moc
// include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUnitStatus)
#include "tst_unitstatus.moc"
