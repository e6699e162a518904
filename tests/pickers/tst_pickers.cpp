// The employee and item pickers: their look-ups against the database and the values
// they hand back through the session.
#include "data/Db.h"
#include "data/pickers/EmployeePicker.h"
#include "data/pickers/EmployeeQuery.h"
#include "data/pickers/ItemPicker.h"
#include "data/pickers/ItemQuery.h"
#include "data/pickers/Pickers.h"
#include "platform/Clock.h"
#include "shell/session/Session.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace tav;

namespace {
// Tests the employee and item pickers from the inside out: the queries, then the windows driven by
// clicks and keys, then the functions that callers use. The date is fixed so that overdue counts
// come out the same on any day. initTestCase() fills the database once for all tests, so a test
// that adds rows has to delete them again. The windows take their settings from the session and
// leave the choice there, which is why init() resets it before each test.
const QDate kToday(2026, 3, 5);

// Keeps the order of the rows, so comparing the result checks the sorting as well as who is
// listed.
QStringList matriculas(const QList<EmployeeRow> &rows)
{
    QStringList out;
    for (const EmployeeRow &r : rows)
        out << r.matricula;
    return out;
}
} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void employeeFilter_data();
    void employeeFilter();
    void employeeSortColumnFromFixedList();
    void overdueCounts();
    void overdueFilter();
    void keystrokeOnlyFilters();

    void employeeWindowTypingAndChoice();
    void employeeWindowTitleClick();
    void employeeWindowCloseAndEmptyList();
    void employeeWindowRadioNeedsReload();

    void itemQuery_data();
    void itemQuery();
    void itemWindowConsumable();
    void itemWindowChoiceAndClose();
    void callersContract();

private:
    test::TestDatabase *m_db = nullptr;
    // The clock is installed by address, so it is a member that lasts for the whole run;
    // cleanupTestCase() takes it out before this object goes.
    FixedClock m_clock{QDateTime(kToday, QTime(10, 0))};
};

void TestPickers::initTestCase()
{
    Clock::install(&m_clock);
    m_db = new test::TestDatabase;
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Of the seven employees four are listed by default: 1, 2, 3 and 0000AB06. Number 4 is
    // dismissed, while 5 and 7 are inactive, one marked 'S' and the other 's'. The row counts in
    // the window tests rest on this.
    const QStringList sql = {
        "INSERT INTO empregados (Matricula, Nome, Cargo, Setor, Empresa, Dt_Demissao, Inativo) VALUES "
        "('00000001','Ana Silva','Soldador','Obra Norte','ACME',NULL,NULL),"
        "('00000002','Bruno Souza','Pedreiro','Silos','ACME',NULL,'N'),"
        "('00000003','Carla Silveira','Eletricista','Obra Sul','ACME',NULL,NULL),"
        "('00000004','Davi Sil Demitido','Soldador','Obra Norte','ACME','2025-12-01',NULL),"
        "('00000005','Elisa Silvana','Pintora','Obra Norte','ACME',NULL,'S'),"
        "('0000AB06','Fábio Lima','Auxiliar de silagem','Pátio','ACME',NULL,NULL),"
        "('00000007','Álvaro Gil','Pintor','obra norte','ACME',NULL,'s')",
        // Ana: an EPI due back yesterday whose life also ran out (2), and a 30-day life
        // from 01/02 that ended on 03/03, across the month end (1).
        "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Quantidade, Dtdevolver, VidaUtil) VALUES "
        "(1,'00000001','E1','2026-01-01',1,'2026-03-04',10),"
        "(2,'00000001','E2','2026-02-01',1,NULL,30),"
        // not yet due: life ends 12/03, return date tomorrow; life 0 or none never ends
        "(3,'00000001','E3','2026-02-10',1,'2026-03-06',30),"
        "(4,'00000001','E4','2025-01-01',1,NULL,0),"
        "(5,'00000001','E5','2025-01-01',1,NULL,NULL),"
        // Bruno: due back today counts
        "(6,'00000002','E1','2026-03-01',1,'2026-03-05',NULL)",
        "INSERT INTO envioferramenta (contador, Matricula, Codigo, Data, Quantidade, Dtdevolver, VidaUtil) VALUES "
        "(1,'00000003','F1','2026-02-03',1,'2026-02-20',NULL),"
        "(2,'0000ab06','F1','2026-02-03',1,'2026-02-20',NULL)",
        "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Quantidade, DtDevolver, vidautil) VALUES "
        "(1,'00000003','I1','2026-01-31',1,NULL,33),"
        "(2,'00000003','I2','2026-02-01',1,NULL,33)",
        "INSERT INTO epi (Codigo, Nome, Quantidade, Unidade, Consumivel) VALUES "
        "('E1','Luva de raspa',12,'PAR','S'),('E2','Capacete',3,'UN','N'),"
        "('E3','Luva nitrílica',0,'PAR','N'),('E4','Protetor luvado',NULL,'UN','S')",
        "INSERT INTO itens (Codigo, Nome, Quantidade, Unidade, Consumivel) VALUES "
        "('F1','Luva de couro (ferramenta?)',2,'UN','N'),('F2','Martelo',5,'UN','N')",
        "INSERT INTO insumos (Codigo, Nome, Quantidade, Unidade, Consumivel) VALUES ('I1','Luva descartável',100,'CX','S')",
    };
    for (const QString &s : sql)
        QVERIFY(m_db->exec(s));
}

void TestPickers::cleanupTestCase()
{
    delete m_db;
    Clock::install(nullptr);
}

void TestPickers::init()
{
    // No employee has this number, so any other value afterwards was written by the test or the
    // window. QtTest calls init() before each data row too.
    session().MatriculaAtual = QStringLiteral("00000000");
    session().CodigoItemAtual.clear();
    session().SoConsumivel = QStringLiteral("N");
    session().TipoItemAtual.clear();
}

void TestPickers::employeeFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<bool>("inactive");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name contains sil, by name")
        << "sil" << "Nome" << false << false << QStringList{"00000001", "00000003"};
    QTest::newRow("blanks trimmed") << "  SIL " << "Nome" << false << false << QStringList{"00000001", "00000003"};
    QTest::newRow("with dismissed") << "sil" << "Nome" << true << false
                                    << QStringList{"00000001", "00000003", "00000004"};
    QTest::newRow("with inactive") << "sil" << "Nome" << false << true
                                   << QStringList{"00000001", "00000003", "00000005"};
    // The text goes to the sort column: "sil" finds the sector Silos here, and none of the
    // employees named Silva.
    QTest::newRow("sector, ordered by sector") << "sil" << "Setor" << false << false << QStringList{"00000002"};
    // "Obra Norte" and "obra norte" count as equal and come before "Obra Sul". Within the tie the
    // order is by number: by name, Álvaro (7) would lead.
    QTest::newRow("sector obra") << "obra" << "Setor" << true << true
                                 << QStringList{"00000001", "00000004", "00000005", "00000007", "00000003"};
    // Álvaro Gil matches but is marked 's', which must hide an employee just as 'S' does.
    QTest::newRow("inactive in lower case") << "gil" << "Nome" << false << false << QStringList{};
    QTest::newRow("accents and case in order") << "" << "Nome" << true << true
        << QStringList{"00000007", "00000001", "00000002", "00000003", "00000004", "00000005", "0000AB06"};
    // No name contains an underscore, so the filter in memory, which takes it literally, finds
    // nobody.
    QTest::newRow("wildcard typed") << "_" << "Nome" << true << true << QStringList{};
    QTest::newRow("position") << "sil" << "Cargo" << false << false << QStringList{"0000AB06"};
    // The column name is accepted in any letter case, and "ab" finds the capitals in the number.
    QTest::newRow("number with letters") << "ab" << "matricula" << false << false << QStringList{"0000AB06"};
    QTest::newRow("accent-blind") << "fabio" << "Nome" << false << false << QStringList{"0000AB06"};
    QTest::newRow("nobody") << "zzz" << "Nome" << true << true << QStringList{};
}

void TestPickers::employeeFilter()
{
    QFETCH(QString, text);
    QFETCH(QString, sort);
    QFETCH(bool, dismissed);
    QFETCH(bool, inactive);
    QFETCH(QStringList, expected);
    EmployeeQuery q(m_db->db());
    EmployeeFilter f;
    f.text = text;
    f.sortColumn = sort;
    f.showDismissed = dismissed;
    f.showInactive = inactive;
    if (text != QLatin1String("_")) // the statement's LIKE takes "_" for any character
        QCOMPARE(matriculas(q.list(f)), expected);
    // The window's in-memory filter agrees with the server.
    QVERIFY(q.loadRoster());
    QCOMPARE(matriculas(q.filterRoster(f)), expected);
}

void TestPickers::employeeSortColumnFromFixedList()
{
    QCOMPARE(EmployeeQuery::sortColumnFor(QStringLiteral("Setor")), QStringLiteral("Setor"));
    QCOMPARE(EmployeeQuery::sortColumnFor(QStringLiteral("MATRICULA")), QStringLiteral("matricula"));
    // The overdue count is worked out and is not a column to search or sort by in the database, so
    // the name is used instead.
    QCOMPARE(EmployeeQuery::sortColumnFor(QStringLiteral("Vencido")), QStringLiteral("Nome"));
    // Anything else never reaches the statement.
    EmployeeQuery q(m_db->db());
    EmployeeFilter f;
    f.sortColumn = QStringLiteral("Nome; DROP TABLE empregados");
    f.text = QStringLiteral("ana");
    // The unknown column falls back to the name. "ana" is also in Elisa Silvana, who is left out
    // as inactive.
    QCOMPARE(matriculas(q.list(f)), QStringList{"00000001"});
    QCOMPARE(m_db->count(QStringLiteral("empregados")), qint64(7));
}

void TestPickers::overdueCounts()
{
    EmployeeQuery q(m_db->db());
    // overdueCount() only looks up what this call has gathered for the given day.
    QVERIFY(q.loadOverdueCounts(kToday));
    // The first EPI counts twice, for its return date of 04/03 and for its 10 days from 01/01,
    // which ended on 11/01. The 30 days of the second add one: 2 + 1 = 3.
    QCOMPARE(q.overdueCount(QStringLiteral("00000001")), 3);
    QCOMPARE(q.overdueCount(QStringLiteral("00000002")), 1);
    // Tool due back in February, and two miscellaneous items: one 33-day life from 31/01
    // ended 05/03 (today), the other ends tomorrow.
    QCOMPARE(q.overdueCount(QStringLiteral("00000003")), 2);
    // The custody row spells the number in lower case; the server's key ignores case.
    QCOMPARE(q.overdueCount(QStringLiteral("0000AB06")), 1);
    QCOMPARE(q.overdueCount(QStringLiteral("00000005")), 0);

    EmployeeFilter f;
    f.countOverdue = true;
    f.showInactive = true;
    const QList<EmployeeRow> rows = q.list(f);
    // Seven employees less the dismissed one. With the inactive shown Álvaro comes first, which
    // puts Ana at index 1.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(1).matricula, QStringLiteral("00000001"));
    QCOMPARE(rows.at(1).vencido, 3);
    // With the count off nothing is counted.
    f.countOverdue = false;
    for (const EmployeeRow &r : q.list(f))
        QCOMPARE(r.vencido, 0);
}

void TestPickers::overdueFilter()
{
    EmployeeQuery q(m_db->db());
    EmployeeFilter f;
    f.countOverdue = true;
    f.overdue = OverdueFilter::OnlyOverdue;
    // Nothing was loaded beforehand: list() takes the counts itself when countOverdue is set.
    QCOMPARE(matriculas(q.list(f)), QStringList({"00000001", "00000002", "00000003", "0000AB06"}));
    f.overdue = OverdueFilter::OnlyNotOverdue;
    // All four active employees have something overdue, so without the inactive this list would be
    // empty.
    f.showInactive = true;
    QCOMPARE(matriculas(q.list(f)), QStringList({"00000007", "00000005"}));
    QVERIFY(q.loadRoster());
    QCOMPARE(matriculas(q.filterRoster(f)), QStringList({"00000007", "00000005"}));
    // With the count off, "only overdue" lists nobody.
    f.countOverdue = false;
    f.overdue = OverdueFilter::OnlyOverdue;
    QVERIFY(q.list(f).isEmpty());
}

void TestPickers::keystrokeOnlyFilters()
{
    const QSqlDatabase db = m_db->db();
    EmployeePicker w(db);
    // Ticked before the window is shown, so that taking the counts is over before the statements
    // are counted below.
    w.overdueBox()->setChecked(true); // the counts are taken here
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Leaves out the statements that opened the window; from here on only typing, sorting and
    // ticking are measured.
    db::resetStatementCount(db);
    QTest::keyClicks(w.filterEdit(), QStringLiteral("an"));
    w.sortBy(QStringLiteral("Nome"));
    w.dismissedBox()->setChecked(true);
    // Those three actions filter the employees already in memory. A statement here would mean a
    // trip to the server for each key.
    QCOMPARE(db::statementCount(db), qint64(0));
    QCOMPARE(w.rowCount(), 1);
    QCOMPARE(w.vencidoAt(0), 3);
    // "Filtrar" reads the employees afresh, not the counts.
    QVERIFY(m_db->exec(QStringLiteral(
        "INSERT INTO empregados (Matricula, Nome, Setor, Empresa) VALUES ('00000008','Anabela','Pátio','ACME')")));
    QTest::mouseClick(w.filterButton(), Qt::LeftButton);
    // The single statement is the one that reads the employees. The INSERT made by the test itself
    // is not in this count, and a second statement would mean the overdue counts were read again.
    QCOMPARE(db::statementCount(db), qint64(1));
    QCOMPARE(w.rowCount(), 2);
    QCOMPARE(w.matriculaAt(1), QStringLiteral("00000008"));
    // Later tests expect four employees by default, so this one must not stay behind.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM empregados WHERE Matricula = '00000008'")));
    // Ticking the box again takes the counts afresh: a return date that came due since.
    QVERIFY(m_db->exec(QStringLiteral(
        "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Quantidade, Dtdevolver) VALUES "
        "(900,'00000001','E9','2026-03-01',1,'2026-03-02')")));
    // Unticked first, because setting a ticked box to ticked changes nothing and gives no signal.
    w.overdueBox()->setChecked(false);
    w.overdueBox()->setChecked(true);
    QTest::mouseClick(w.filterButton(), Qt::LeftButton);
    // The three from before plus the new row, which has a return date in the past and no life: 3 +
    // 1 = 4.
    QCOMPARE(w.vencidoAt(0), 4);
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM envioepi WHERE contador = 900")));
}

void TestPickers::employeeWindowTypingAndChoice()
{
    EmployeePicker w(m_db->db());
    QCOMPARE(w.objectName(), QStringLiteral("TForm29"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.labelText(), QStringLiteral("Filtrar - >Nome"));
    QCOMPARE(w.rowCount(), 4); // dismissed and inactive left out
    QVERIFY(!w.vencidoColumnShown());
    QTest::keyClicks(w.filterEdit(), QStringLiteral("sil"));
    QCOMPARE(w.rowCount(), 2);
    // Enter moves on to the next control instead of closing the window.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.filterEdit()->setFocus();
    // A dialog would by default take Enter as its default button; the window has to stay open and
    // pass the focus on.
    QTest::keyClick(w.filterEdit(), Qt::Key_Return);
    QVERIFY(w.isVisible());
    QVERIFY(!w.filterEdit()->hasFocus());
    // With "sil" typed, row 0 is Ana and row 1 is Carla. Choosing the second shows that the
    // current row counts and not simply the first.
    w.grid()->setCurrentIndex(w.grid()->model()->index(1, 1));
    QTest::mouseClick(w.selectButton(), Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(session().MatriculaAtual, QStringLiteral("00000003"));
}

void TestPickers::employeeWindowTitleClick()
{
    EmployeePicker w(m_db->db());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.filterEdit()->setText(QStringLiteral("obra"));
    // No name contains "obra". The same text finds rows as soon as the sector becomes the sort
    // column, without being typed again.
    QCOMPARE(w.rowCount(), 0);
    QHeaderView *h = w.grid()->horizontalHeader();
    // Clicks a few pixels inside the title of column 3, the sector. Moving the columns of the grid
    // would break this position.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(3) + 5, 5));
    QCOMPARE(w.sortColumn(), QStringLiteral("Setor"));
    QCOMPARE(w.labelText(), QStringLiteral("Filtrar - >Setor"));
    QCOMPARE(w.rowCount(), 2);
    QCOMPARE(w.matriculaAt(0), QStringLiteral("00000001"));
    QCOMPARE(w.matriculaAt(1), QStringLiteral("00000003"));
    w.dismissedBox()->setChecked(true);
    // Davi, dismissed, also works in Obra Norte and joins Ana and Carla.
    QCOMPARE(w.rowCount(), 3);
    // Ticking the count shows it at the next load.
    w.overdueBox()->setChecked(true);
    // "Vencido" cannot be sorted by, so the sort column goes back to the name and the text is
    // searched there again.
    w.sortBy(QStringLiteral("Vencido"));
    QCOMPARE(w.sortColumn(), QStringLiteral("Nome"));
    QVERIFY(w.vencidoColumnShown());
    w.filterEdit()->setText(QStringLiteral("ana"));
    QCOMPARE(w.vencidoAt(0), 3);
    // Double click chooses.
    const QModelIndex idx = w.grid()->model()->index(0, 1);
    const QPoint at = w.grid()->visualRect(idx).center();
    // Qt's item views report a double click only on the cell that was pressed just before, so a
    // plain click goes first.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(session().MatriculaAtual, QStringLiteral("00000001"));
}

void TestPickers::employeeWindowCloseAndEmptyList()
{
    // Replaces the number set by init() with that of a real employee, as a caller would have it
    // before opening the window.
    session().MatriculaAtual = QStringLiteral("00000002");
    {
        EmployeePicker w(m_db->db());
        w.show();
        QTest::mouseClick(w.closeButton(), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(session().MatriculaAtual, QStringLiteral("00000002"));
    }
    EmployeePicker w(m_db->db());
    w.show();
    w.filterEdit()->setText(QStringLiteral("ninguém"));
    QCOMPARE(w.rowCount(), 0);
    QTest::mouseClick(w.selectButton(), Qt::LeftButton);
    // "Seleciona" with no row empties the number, whereas "Fecha" above left it as it was.
    QCOMPARE(session().MatriculaAtual, QString());
}

void TestPickers::employeeWindowRadioNeedsReload()
{
    EmployeePicker w(m_db->db());
    w.overdueBox()->setChecked(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.rowCount(), 4);
    w.setOverdueFilter(OverdueFilter::OnlyNotOverdue);
    // Choosing the radio option alone leaves the grid as it is; the option takes effect when
    // "Filtrar" is pressed.
    QCOMPARE(w.rowCount(), 4);
    QTest::mouseClick(w.filterButton(), Qt::LeftButton);
    // All four listed employees have something overdue, so nobody is left.
    QCOMPARE(w.rowCount(), 0);
    // Unlike the radio option this box acts at once, and it keeps the overdue filter: Álvaro and
    // Elisa, who hold nothing, appear.
    w.inactiveBox()->setChecked(true);
    QCOMPARE(w.rowCount(), 2);
    QCOMPARE(w.matriculaAt(1), QStringLiteral("00000005"));
}

void TestPickers::itemQuery_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("consumable");
    QTest::addColumn<QStringList>("expected");
    // The text may stand anywhere in the name, as in "Protetor luvado", and the blank before it is
    // trimmed. The luva among the tools does not appear, as each kind reads its own table.
    QTest::newRow("EPI luva by name") << "E" << " luva" << false << QStringList{"E1", "E3", "E4"};
    QTest::newRow("EPI luva consumable") << "E" << "luva" << true << QStringList{"E1", "E4"};
    QTest::newRow("tools") << "F" << "" << false << QStringList{"F1", "F2"};
    QTest::newRow("miscellaneous") << "I" << "LUVA" << false << QStringList{"I1"};
    QTest::newRow("word form is no kind") << "Ferramenta" << "" << false << QStringList{};
    QTest::newRow("empty kind") << "" << "" << false << QStringList{};
}

void TestPickers::itemQuery()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, consumable);
    QFETCH(QStringList, expected);
    QStringList got;
    const QList<ItemRow> rows = ItemQuery(m_db->db()).list(kind, text, consumable);
    for (const ItemRow &r : rows)
        got << r.codigo;
    QCOMPARE(got, expected);
    // Both EPI cases start with E1, so its other fields can be checked with fixed values.
    if (kind == QLatin1String("E") && !rows.isEmpty()) {
        QCOMPARE(rows.at(0).nome, QStringLiteral("Luva de raspa"));
        QCOMPARE(rows.at(0).quantidade.toDouble(), 12.0);
        QCOMPARE(rows.at(0).unidade, QStringLiteral("PAR"));
    }
}

void TestPickers::itemWindowConsumable()
{
    Session &s = session();
    s.TipoItemAtual = QStringLiteral("E");
    // Set before the window is made, as a caller would do it; the box has to start ticked because
    // of it.
    s.SoConsumivel = QStringLiteral("S");
    ItemPicker w(m_db->db());
    QCOMPARE(w.objectName(), QStringLiteral("TForm49"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.consumableBox()->isChecked());
    // Only E1 and E4 are consumable; unticking the box brings in E2 and E3 and makes it 4.
    QCOMPARE(w.rowCount(), 2);
    w.consumableBox()->setChecked(false);
    // Each change of the box is written to the session at once, not only when the window closes.
    QCOMPARE(s.SoConsumivel, QStringLiteral("N"));
    QCOMPARE(w.rowCount(), 4);
    w.consumableBox()->setChecked(true);
    QCOMPARE(s.SoConsumivel, QStringLiteral("S"));
    QTest::keyClicks(w.searchEdit(), QStringLiteral("luva"));
    QCOMPARE(w.rowCount(), 2);
    // Closed with the box ticked: the filter does not carry over.
    w.close();
    QCOMPARE(s.SoConsumivel, QStringLiteral("N"));
}

void TestPickers::itemWindowChoiceAndClose()
{
    Session &s = session();
    s.TipoItemAtual = QStringLiteral("F");
    // No such tool exists, so the code can still be there after "Fecha" only if the window did not
    // write to it.
    s.CodigoItemAtual = QStringLiteral("F9");
    {
        ItemPicker w(m_db->db());
        w.show();
        QTest::mouseClick(w.closeButton(), Qt::LeftButton);
        QCOMPARE(s.CodigoItemAtual, QStringLiteral("F9"));
    }
    {
        ItemPicker w(m_db->db());
        w.show();
        QTest::keyClicks(w.searchEdit(), QStringLiteral("mart"));
        QCOMPARE(w.rowCount(), 1);
        QTest::mouseClick(w.selectButton(), Qt::LeftButton);
        QCOMPARE(s.CodigoItemAtual, QStringLiteral("F2"));
    }
    // Not a kind that the query knows, which makes the list empty; "Seleciona" then clears the
    // code chosen just before.
    s.TipoItemAtual = QStringLiteral("Ferramenta");
    ItemPicker w(m_db->db());
    w.show();
    QCOMPARE(w.rowCount(), 0);
    QTest::mouseClick(w.selectButton(), Qt::LeftButton);
    QCOMPARE(s.CodigoItemAtual, QString());
}

void TestPickers::callersContract()
{
    const QSqlDatabase db = m_db->db();
    Session &s = session();
    // A runner standing in for the user: shows the window, types, chooses.
    pickers::setRunner([](QDialog &d) {
        d.show();
        if (auto *w = qobject_cast<EmployeePicker *>(&d)) {
            w->filterEdit()->setText(QStringLiteral("carla"));
            w->selectButton()->click();
        } else if (auto *w = qobject_cast<ItemPicker *>(&d)) {
            if (w->consumableBox()->isChecked())
                w->selectButton()->click();
            else
                w->closeButton()->click();
        }
        return d.result();
    });
    s.MatriculaAtual = QStringLiteral("00000002");
    QVERIFY(pickers::chooseEmployee(db));
    QCOMPARE(s.MatriculaAtual, QStringLiteral("00000003"));

    QVERIFY(pickers::chooseItem(db, QStringLiteral("E"), QStringLiteral("E2"), true));
    QCOMPARE(s.CodigoItemAtual, QStringLiteral("E1")); // first consumable EPI by name
    QCOMPARE(s.SoConsumivel, QStringLiteral("N"));
    // Without the last argument the box is unticked and the runner closes the window. The session
    // then holds the caller's E2 and no longer the E1 of the call before, so chooseItem() must
    // have put it there.
    QVERIFY(!pickers::chooseItem(db, QStringLiteral("E"), QStringLiteral("E2")));
    QCOMPARE(s.CodigoItemAtual, QStringLiteral("E2"));

    // "Seleciona" on an empty list: an empty value and no choice.
    pickers::setRunner([](QDialog &d) {
        d.show();
        if (auto *w = qobject_cast<EmployeePicker *>(&d)) {
            w->filterEdit()->setText(QStringLiteral("nobody by this name"));
            w->selectButton()->click();
        } else if (auto *w = qobject_cast<ItemPicker *>(&d)) {
            w->searchEdit()->setText(QStringLiteral("nothing by this name"));
            w->selectButton()->click();
        }
        return d.result();
    });
    // Pressing "Seleciona" is not enough to count as a choice: with no row selected the answer is
    // false and the number found earlier is cleared.
    QVERIFY(!pickers::chooseEmployee(db));
    QCOMPARE(s.MatriculaAtual, QString());
    QVERIFY(!pickers::chooseItem(db, QStringLiteral("E"), QStringLiteral("E2")));
    QCOMPARE(s.CodigoItemAtual, QString());

    // A runner that never closes the window: no choice, the consumable filter reset.
    pickers::setRunner([](QDialog &) { return int(QDialog::Rejected); });
    QVERIFY(!pickers::chooseItem(db, QStringLiteral("I"), QString(), true));
    QCOMPARE(s.SoConsumivel, QStringLiteral("N"));
    // The runner is shared by all choosers, so it is taken out once the test is done.
    pickers::setRunner({});
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
