// The import of small workbooks into each table, in both modes, on a database made
// by the creation scripts.
#include "importer/core/Fields.h"
#include "importer/core/Importer.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

using namespace tav;
using namespace tav::importer;

namespace {

using Rows = QList<QVariantList>;

// Marks the fields whose columns the workbook will hold. The leading key fields are on whatever
// the captions say. The sheet's columns follow the layout's order, not the order of the captions,
// so the rows of a test must be written in layout order. A caption the layout does not have is
// passed over silently, and the values meant for it would then land under the next checked field.
QVector<bool> checkedOnly(const TableLayout &layout, const QStringList &captions)
{
    QVector<bool> c(layout.fields.size(), false);
    for (int i = 0; i < layout.fields.size(); ++i)
        c[i] = i < layout.keyFields || captions.contains(layout.fields.at(i).caption);
    return c;
}

QVector<bool> all(const TableLayout &layout) { return QVector<bool>(layout.fields.size(), true); }

} // namespace

// Runs whole imports against one test database and compares both the Result and the stored rows.
// Most tests write a small workbook through run(), which hands it to importWorkbook with a choice
// of table, the checked fields and the protect option; the tests of connections call importRows
// with rows built in memory. Protected runs list a key that is already stored, and overwriting
// runs update it. The database lives for the whole class, and init() empties the tables before
// each test and each data row, so the counts in the tests are absolute.
class ImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> tdb;
    QTemporaryDir dir;
    // Numbers the workbooks, so that a test which runs twice gets a new file each time instead of
    // writing over the first.
    int files = 0;

    // Row 1 titles, then the rows given; a null QVariant leaves the cell empty.
    QString workbook(const Rows &rows)
    {
        const QString path = dir.filePath(QStringLiteral("w%1.xlsx").arg(++files));
        sheet::XlsxWriter w(path);
        w.addSheet(QStringLiteral("Dados"));
        w.writeText(1, 1, QStringLiteral("titulo"));
        // Index 0 goes to sheet row 2, below the title. The sheetRow values the tests expect are
        // therefore the index in the list plus 2: the second row given is sheet row 3.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                w.writeValue(r + 2, c + 1, rows.at(r).at(c), sheet::DateMode::Value);
        // The file has to be complete here, because the caller opens the path for reading straight
        // away.
        w.close();
        return path;
    }

    // Writes the rows to a new workbook and imports it. Only protect is set; the other options
    // keep their defaults.
    Result run(Choice choice, const QVector<bool> &checked, const Rows &rows, bool protect)
    {
        Options o;
        o.protect = protect;
        return importWorkbook(tdb->db(), workbook(rows), tableLayout(choice), checked, o);
    }

    QVariant value(const QString &sql) { return tdb->scalar(sql); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(dir.isValid());
    }

    void init()
    {
        // The look-up tables are emptied along with the main ones, since an import adds to them as
        // well and a leftover job or sector would upset the counts.
        QVERIFY(tdb->truncate({"empregados", "cargos", "kitferramentas", "turnos", "setor", "contratos", "super",
                               "supervisores", "itens", "epi", "insumos", "unidade", "localizacao", "tipo",
                               "tipomaterial", "fornecedores", "indiepi", "indifer", "indiidi"}));
    }

    // One good row and two with a key of nine characters, where the column takes eight. Employees
    // with such a key are refused, not cut, and a refused row must leave no trace in the look-up
    // tables either.
    void employeesNewWithLookups()
    {
        const TableLayout &layout = tableLayout(Choice::Empregados);
        const auto checked = checkedOnly(layout, {"Nome", "Cargo", "Setor", "Dt_Admissao", "Contrato", "Supervisor",
                                                "Encarregado", "Número", "Altura", "Usa óculos", "CBO", "Turno",
                                                "Kit Utilizado"});
        // Columns: key, Nome, Cargo, Setor, Dt_Admissao, Contrato, Supervisor, Encarregado,
        // Número, Altura, Usa óculos, CBO, Turno, Kit.
        const Result r = run(Choice::Empregados, checked, {
            {123, " Ana ", "Soldador", "Obras", QDate(2020, 12, 31), 12, "Sup A", "Enc A", 45, "1,75", "S", "7242-05", "MManhã", "Kit 1"},
            {"123456789", "Longo", "Soldador", "Obras", "31/12/2020", "12", "Sup A", "Enc A", "", "", "", "", "M", ""},
            {"ABC123456", "Bia", "Pintor", "Obras", "12/31/2020", "12", "Sup B", "Enc A", "x", "1.75", "s", "", "TTarde", "Kit 1"},
        }, true);
        // A run that leaves rows out still counts as ok; the refused rows are told apart only by
        // leftOut.
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rowsRead, 3);
        QCOMPARE(r.written, 1); // ABC123456 is longer than the column too
        QCOMPARE(r.leftOut.size(), 2);
        // The first refused row is the second one given, hence sheet row 3.
        QCOMPARE(r.leftOut.at(0).sheetRow, 3);
        QCOMPARE(r.leftOut.at(0).key, "123456789");
        QCOMPARE(r.leftOut.at(1).key, "ABC123456");
        QVERIFY(finishedMessage(r).contains("Linha 3 (123456789)"));
        QCOMPARE(tdb->count("empregados"), 1);

        QSqlQuery q(tdb->db());
        // The numeric cell 123 is stored as a key padded with zeros to eight characters.
        QVERIFY(q.exec("SELECT Nome, Cargo, Dt_Admissao, Contrato, NumCasa, Altura, Acuidade, Turno, kitvincula, "
                       "Inativo, EnviaEmail, egerente, eencarregado, esupervisor, Autorizador, Empresa "
                       "FROM empregados WHERE Matricula = '00000123'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), "Ana"); // trimmed
        QCOMPARE(q.value(1).toString(), "Soldador");
        QCOMPARE(q.value(2).toDate(), QDate(2020, 12, 31));
        QCOMPARE(q.value(3).toString(), "12");
        QCOMPARE(q.value(4).toInt(), 45);
        // The cell held the text "1,75": the comma is the decimal separator.
        QCOMPARE(q.value(5).toDouble(), 1.75);
        QCOMPARE(q.value(6).toString(), "S");
        // The cell "MManhã" holds two values: its first character is the shift's code, and the
        // rest becomes the description in turnos, checked below.
        QCOMPARE(q.value(7).toString(), "M");
        QCOMPARE(q.value(8).toString(), "Kit 1");
        // Columns 9 to 14 are the flags from Inativo to Autorizador. None of them was checked, yet
        // a new employee gets "N" in each.
        for (int i = 9; i <= 14; ++i)
            QCOMPARE(q.value(i).toString(), "N");
        QCOMPARE(q.value(15).toString(), ""); // required, unchecked

        // Look-ups of the rows that were read and not refused: one each, first CBO kept.
        QCOMPARE(value("SELECT CBO FROM cargos WHERE CARGO = 'Soldador'").toString(), "7242-05");
        // "Pintor" is missing because its only row was refused.
        QCOMPARE(tdb->count("cargos"), 1);
        QCOMPARE(value("SELECT Descricao FROM turnos WHERE Turno = 'M'").toString(), "Manhã");
        QCOMPARE(tdb->count("contratos", "Contrato = '12'"), 1); // unpadded
        QCOMPARE(tdb->count("setor"), 1);
        QCOMPARE(tdb->count("super"), 1);
        QCOMPARE(tdb->count("supervisores"), 1);
        QCOMPARE(tdb->count("kitferramentas"), 1);
    }

    // Imports the same row twice over a stored employee, protected and then overwriting. The
    // stored row has a value in each column of interest, so that the second run shows which ones
    // an empty or unusable cell clears, which it leaves alone and which are reset.
    void employeesBothModesOnExisting()
    {
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Cargo, RG, Endereco, Dt_Admissao, Inativo, "
                          "Empresa, Autorizador) VALUES ('00000007', 'Velho', 'Eletricista', 'R1', 'Rua A', "
                          "'2019-01-02', 'S', 'Empresa X', 'S')"));
        const TableLayout &layout = tableLayout(Choice::Empregados);
        const auto checked = checkedOnly(layout, {"Nome", "Cargo", "Dt_Admissao", "RG", "Logradouro", "Setor"});
        // key, Nome, Cargo, Setor, Dt_Admissao, RG, Logradouro (list order)
        const Rows rows{{"7", "Novo", "", "Manutenção", "12/31/2020", "", ""}};

        // The protected run comes first because it leaves the employee as stored; the overwriting
        // run below then starts from the same values.
        Result r = run(Choice::Empregados, checked, rows, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.written, 0);
        QCOMPARE(r.listed.size(), 1);
        // The key is reported as stored, padded, and not as the "7" of the sheet.
        QCOMPARE(r.listed.at(0).registro, "00000007");
        QCOMPARE(r.listed.at(0).tipo, "Empregado");
        // The description is the name from the sheet; the stored one is still "Velho".
        QCOMPARE(r.listed.at(0).descricao, "Novo");
        QCOMPARE(value("SELECT Nome FROM empregados").toString(), "Velho");
        QCOMPARE(tdb->count("setor", "Setor = 'Manutencao'"), 1); // added all the same

        r = run(Choice::Empregados, checked, rows, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.written, 1);
        QSqlQuery q(tdb->db());
        QVERIFY(q.exec("SELECT Nome, Cargo, RG, Endereco, Dt_Admissao, Inativo, Empresa, Autorizador FROM empregados"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), "Novo");        // always written
        QCOMPARE(q.value(1).toString(), "Eletricista"); // when not empty
        QCOMPARE(q.value(2).toString(), "R1");
        QCOMPARE(q.value(3).toString(), "");            // always written, cleared
        QCOMPARE(q.value(4).toDate(), QDate(2019, 1, 2)); // 12/31/2020 is no date
        QCOMPARE(q.value(5).toString(), "N");           // the flags reset
        QCOMPARE(q.value(6).toString(), "Empresa X");   // unchecked: kept
        QCOMPARE(q.value(7).toString(), "N");
    }

    void oneKeyTwiceBlankRowAndShiftedColumns_data()
    {
        QTest::addColumn<bool>("protect");
        QTest::newRow("protected") << true;
        QTest::newRow("overwrite") << false;
    }

    // Follows one sheet through three rules: "1" and "00000001" are the same key once padded, a
    // row without a key ends the reading, and an unchecked field takes up no column, so that later
    // fields move left.
    void oneKeyTwiceBlankRowAndShiftedColumns()
    {
        QFETCH(bool, protect);
        const TableLayout &layout = tableLayout(Choice::Empregados);
        // "Cargo" unchecked: "Setor" takes column 3.
        const auto checked = checkedOnly(layout, {"Nome", "Setor"});
        const Result r = run(Choice::Empregados, checked, {
            {"1", "Primeiro", "Obras"},
            {"00000001", "Segundo", "Pátio"},
            {"2", "Outro", "Obras"},
            {QVariant(), QVariant(), QVariant()},
            {"3", "Depois do branco", "Obras"},
        }, protect);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Sheet rows 2 to 4. Row 5 is blank and ends the reading, so employee 3 below it is never
        // reached.
        QCOMPARE(r.rowsRead, 3);
        QCOMPARE(tdb->count("empregados"), 2);
        QCOMPARE(value("SELECT Setor FROM empregados WHERE Matricula = '00000002'").toString(), "Obras");
        if (protect) {
            // Employees 1 and 2 are written. The second row for key 1 meets the one written
            // earlier in the same run and is listed as if it had been stored before.
            QCOMPARE(r.written, 2);
            QCOMPARE(r.listed.size(), 1);
            QCOMPARE(r.listed.at(0).descricao, "Segundo");
            QCOMPARE(value("SELECT Nome FROM empregados WHERE Matricula = '00000001'").toString(), "Primeiro");
        } else {
            // Counts rows and not employees: key 1 is written twice and the later name stays, so
            // three writes leave two employees.
            QCOMPARE(r.written, 3);
            QCOMPARE(value("SELECT Nome FROM empregados WHERE Matricula = '00000001'").toString(), "Segundo");
        }
    }

    // An empty key in the first data row ends the reading at once, even with a good row below and
    // a name beside it. The result is an ordinary success with nothing read, and the closing
    // message has no list of rows added.
    void emptyFirstRow()
    {
        const TableLayout &layout = tableLayout(Choice::Empregados);
        const Result r = run(Choice::Empregados, checkedOnly(layout, {"Nome"}), {{QVariant(), "Sem número"}, {"5", "X"}}, true);
        QVERIFY(r.ok);
        QCOMPARE(r.rowsRead, 0);
        QCOMPARE(finishedMessage(r), "Importação finalizada");
        QCOMPARE(tdb->count("empregados"), 0);
    }

    // A row the server refuses (a character the table's charset lacks) is left out
    // and named; the rest of its statement is written.
    void failingRowLeftOut_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("failingKey");
        QTest::addColumn<bool>("protect");
        // The expected keys show the two padded widths: eight characters for employees and items,
        // five for suppliers and contracts.
        const QList<QPair<Choice, QPair<const char *, const char *>>> tables{
            {Choice::Empregados, {"empregados", "00000002"}}, {Choice::Ferramentas, {"itens", "00000002"}},
            {Choice::Epis, {"epi", "00000002"}},               {Choice::Diversos, {"insumos", "00000002"}},
            {Choice::Fornecedores, {"fornecedores", "00002"}}, {Choice::Contratos, {"contratos", "00002"}}};
        for (const auto &t : tables)
            for (bool protect : {true, false})
                QTest::addRow("%s %s", t.second.first, protect ? "protected" : "overwrite")
                    << int(t.first) << QString::fromLatin1(t.second.first) << QString::fromLatin1(t.second.second)
                    << protect;
    }

    void failingRowLeftOut()
    {
        QFETCH(int, choice);
        QFETCH(QString, table);
        QFETCH(QString, failingKey);
        QFETCH(bool, protect);
        const TableLayout &layout = tableLayout(Choice(choice));
        // Checks the second field of each layout, whatever its caption, so that the same
        // two-column rows serve all six tables.
        const auto checked = checkedOnly(layout, {layout.fields.at(1).caption});
        // Only the emoji makes this row fail. The accent in "Três" of the next row is accepted.
        const QString bad = QStringLiteral("Nome \U0001F600");
        const Result r = run(Choice(choice), checked, {{"1", "Um"}, {"2", bad}, {"3", "Três"}}, protect);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Rows 1 and 3 are written although the refused row lies between them, so one failure must
        // not undo or stop its neighbours.
        QCOMPARE(r.written, 2);
        QCOMPARE(r.leftOut.size(), 1);
        QCOMPARE(r.leftOut.at(0).sheetRow, 3);
        QCOMPARE(r.leftOut.at(0).key, failingKey);
        QVERIFY(!r.leftOut.at(0).reason.isEmpty());
        QCOMPARE(tdb->count(table), 2);
    }

    // The three item tables share the test but not the column names, so the names for the minimum
    // stock and the type of use come from here. unitCleared marks the one difference in behaviour:
    // overwriting with an empty unit blanks it for EPIs and keeps the old one for the other two.
    void items_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("minimo");
        QTest::addColumn<QString>("tipoUso");
        QTest::addColumn<bool>("unitCleared");
        QTest::newRow("tools") << int(Choice::Ferramentas) << "itens" << "EstoqueMinimo" << "Tipo_de_uso" << false;
        QTest::newRow("EPIs") << int(Choice::Epis) << "epi" << "EstoqueMinimo" << "Tipo_de_Uso" << true;
        QTest::newRow("misc") << int(Choice::Diversos) << "insumos" << "Minimo" << "Tipo_de_uso" << false;
    }

    void items()
    {
        QFETCH(int, choice);
        QFETCH(QString, table);
        QFETCH(QString, minimo);
        QFETCH(QString, tipoUso);
        QFETCH(bool, unitCleared);
        const TableLayout &layout = tableLayout(Choice(choice));
        // The stored values 9 and 1 differ from anything in the sheet, so the checks at the end
        // can tell a column that was kept from one that was written.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO %1 (Codigo, Nome, Unidade, %2, UnitBase) "
                                         "VALUES ('00000077', 'Antigo', 'PC', 9, 1)").arg(table, minimo)));
        // key, Nome, Unidade, Estoque mínimo, Valor Unit base, Tipo de uso, Caminho imagem
        const auto checked = checkedOnly(layout, {"Nome", "Unidade", "Estoque mínimo", "Valor Unit base", "Tipo de uso",
                                                "Caminho imagem"});
        // The first key is new and one character too long; the second, the number 77, pads to the
        // stored key. Protected, the first is written and the second listed.
        Result r = run(Choice(choice), checked, {
            {"ABC123456", "Broca", "UN", "3", "12,75", "Corte", "broca.jpg"},
            {77, "Novo nome", "", "2,5", "", "Uso geral", ""},
        }, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.written, 1);
        QCOMPARE(r.listed.size(), 1);
        QCOMPARE(r.listed.at(0).registro, "00000077");
        QCOMPARE(r.listed.at(0).tipo, layout.kindWord);
        QCOMPARE(tdb->count("tipo", "TipoUso = 'Uso geral'"), 1); // added though the item was listed
        QSqlQuery q(tdb->db());
        // "ABC123456" is found as 'ABC12345': an item key is cut to eight characters, where an
        // employee's would be refused.
        QVERIFY(q.exec(QStringLiteral("SELECT Nome, Unidade, %1, UnitBase, %2, foto FROM %3 WHERE Codigo = 'ABC12345'")
                           .arg(minimo, tipoUso, table)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), "Broca");
        QCOMPARE(q.value(2).toDouble(), 3.0);
        QCOMPARE(q.value(3).toDouble(), 12.75);
        QCOMPARE(q.value(4).toString(), "Corte");
        // The column receives the text of the cell as bytes. No picture is opened, and the test
        // makes none.
        QCOMPARE(q.value(5).toByteArray(), QByteArray("broca.jpg"));

        // The same key again, now allowed to overwrite. The empty and unusable cells are the point
        // here: unit, minimum and unit base.
        r = run(Choice(choice), checked, {{77, "Novo nome", "", "2,5", "", "", ""}}, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(q.exec(QStringLiteral("SELECT Nome, Unidade, %1, UnitBase FROM %2 WHERE Codigo = '00000077'").arg(minimo, table)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), "Novo nome");
        QCOMPARE(q.value(1).toString(), unitCleared ? QString() : QStringLiteral("PC"));
        QCOMPARE(q.value(2).toDouble(), 9.0); // 2,5 is no whole number
        // An empty cell leaves the stored number alone, and does not turn it into 0.
        QCOMPARE(q.value(3).toDouble(), 1.0);
    }

    // Covers the two tables with short codes. They treat a long key differently: a supplier's is
    // cut to five characters, while a contract's is kept whole and only short ones are padded.
    void suppliersAndContracts()
    {
        Result r = run(Choice::Fornecedores, all(tableLayout(Choice::Fornecedores)),
                       {{"7", "Fornecedor Sete"}, {"1234567", "Cortado"}}, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(value("SELECT Nome FROM fornecedores WHERE Codigo = '00007'").toString(), "Fornecedor Sete");
        QCOMPARE(value("SELECT Nome FROM fornecedores WHERE Codigo = '12345'").toString(), "Cortado");
        QCOMPARE(value("SELECT Cidade FROM fornecedores WHERE Codigo = '00007'").toString(), ""); // written empty

        // Exactly as long as the description may be. The sheet's text has "cortado" added, and
        // only these 80 characters must come back.
        const QString longDescription(80, u'd');
        // The two long contracts differ only in their last letter. Were the keys cut to five
        // characters, both would become "OBRA-" and collide.
        r = run(Choice::Contratos, all(tableLayout(Choice::Contratos)),
                {{"12", "Doze"}, {"OBRA-2024-A", longDescription + "cortado"}, {"OBRA-2024-B", "Outra obra"}}, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.written, 3);
        QCOMPARE(value("SELECT Descricao FROM contratos WHERE Contrato = '00012'").toString(), "Doze");
        QCOMPARE(value("SELECT Descricao FROM contratos WHERE Contrato = 'OBRA-2024-A'").toString(), longDescription);
        QCOMPARE(value("SELECT Descricao FROM contratos WHERE Contrato = 'OBRA-2024-B'").toString(), "Outra obra");
    }

    void units_data()
    {
        QTest::addColumn<bool>("protect");
        QTest::newRow("protected") << true;
        QTest::newRow("overwrite") << false;
    }

    void units()
    {
        QFETCH(bool, protect);
        // Matches the F row of the sheet once its code "5" is padded. The 'S' is there to show
        // that an overwrite leaves the status alone.
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, Descricao, desmobilizado) "
                          "VALUES ('00000005', 'P-1', 'Antiga', 'S')"));
        const TableLayout &layout = tableLayout(Choice::Patrimonio);
        const auto checked = checkedOnly(layout, {"Descrição", "Cód Fornecedor"});
        const Result r = run(Choice::Patrimonio, checked, {
            {" E ", "12", "A-1", "Capacete 1", "3"},
            {"e", "12", "A-2", "minúscula", "3"},
            {"E", "12", "A-1", "Capacete repetido", ""},
            {"F", "5", "P-1", "Furadeira", ""},
            {"I", "9", QString(21, u'9'), "Longo", ""},
            {"I", "9", "", "Sem patrimônio", ""},
            {"I", "9", "Z-1", "Depois do fim", ""},
        }, protect);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Sheet rows 2 to 6. Row 7 lacks its asset number, which ends the reading like a missing
        // key, so "Z-1" is not reached. The lower-case "e" counts as read but is neither written,
        // listed nor left out.
        QCOMPARE(r.rowsRead, 5);
        QCOMPARE(r.leftOut.size(), 1); // the asset number over 20
        QCOMPARE(r.leftOut.at(0).sheetRow, 6);
        QCOMPARE(tdb->count("indiepi"), 1);
        QCOMPARE(tdb->count("indiidi"), 0);
        // Overwriting takes the empty supplier of the repeated unit, which pads to five zeros;
        // protected, the "3" of its first row stays as "00003".
        QCOMPARE(value("SELECT CodFornece FROM indiepi").toString(), protect ? "00003" : "00000");
        QCOMPARE(value("SELECT desmobilizado FROM indifer").toString(), "S"); // status untouched
        if (protect) {
            QCOMPARE(r.written, 1);
            // The list does not follow the sheet: the tool of sheet row 5 comes before the EPI of
            // row 4.
            QCOMPARE(r.listed.size(), 2);
            QCOMPARE(r.listed.at(0).registro, "00000005");
            QCOMPARE(r.listed.at(0).descricao, "FERRAMENTA -P-1");
            QCOMPARE(r.listed.at(1).descricao, "EPI -A-1");
            QCOMPARE(value("SELECT Descricao FROM indiepi").toString(), "Capacete 1");
        } else {
            // Two writes for the repeated EPI and one for the stored tool.
            QCOMPARE(r.written, 3);
            QCOMPARE(value("SELECT Descricao FROM indiepi").toString(), "Capacete repetido");
            QCOMPARE(value("SELECT Descricao FROM indifer").toString(), "Furadeira");
        }
    }

    // Workbooks a spreadsheet program saved (the .xls holds an empty text cell).
    void spreadsheetProgramFixture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "empregados.xls";
        QTest::newRow("xlsx") << "empregados.xlsx";
    }

    void spreadsheetProgramFixture()
    {
        QFETCH(QString, file);
        const TableLayout &layout = tableLayout(Choice::Empregados);
        // The fixtures are found through the environment, so TAVELMOR_SOURCE_DIR has to be set for
        // this test to run.
        const QString path = qEnvironmentVariable("TAVELMOR_SOURCE_DIR") + "/tests/importer/fixtures/" + file;
        const Result r = importWorkbook(tdb->db(), path, layout, checkedOnly(layout, {"Nome", "Dt_Admissao", "Altura"}));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.written, 3);
        QSqlQuery q(tdb->db());
        QVERIFY(q.exec("SELECT Matricula, Nome, Dt_Admissao, Altura FROM empregados ORDER BY Matricula"));
        // An invalid QVariant stands for a column that must be NULL. Employee 124 lacks the name
        // and the date, and 125 the height.
        const QList<QVariantList> expected{{"00000123", "José Ação", QDate(2020, 12, 31), 1.75},
                                           {"00000124", "", QVariant(), 1.8},
                                           {"00000125", "Maria", QDate(2020, 3, 5), QVariant()}};
        for (const QVariantList &e : expected) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), e.at(0).toString());
            QCOMPARE(q.value(1).toString(), e.at(1).toString());
            // toString() gives an empty text for NULL too, so this separate check is what proves
            // that a missing name is stored as ''. A missing height is NULL instead.
            QCOMPARE(q.value(1).isNull(), false);
            QCOMPARE(q.value(2).toDate(), e.at(2).toDate());
            QCOMPARE(q.value(3).isNull(), !e.at(3).isValid());
            if (e.at(3).isValid())
                QCOMPARE(q.value(3).toDouble(), e.at(3).toDouble());
        }
    }

    // Both rows have the code 6 and differ in the asset number alone. The first is refused by the
    // server and the second must still be written. The key reported is only the padded code, so it
    // is the sheet row that tells which unit failed.
    void unitRefusedByServer()
    {
        const TableLayout &layout = tableLayout(Choice::Patrimonio);
        const Result r = run(Choice::Patrimonio, checkedOnly(layout, {"Descrição"}),
                             {{"F", "6", "P-2", QStringLiteral("Emoji \U0001F600")}, {"F", "6", "P-3", "Certo"}}, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.written, 1);
        QCOMPARE(r.leftOut.size(), 1);
        QCOMPARE(r.leftOut.at(0).sheetRow, 2);
        QCOMPARE(r.leftOut.at(0).key, "00000006");
        QCOMPARE(tdb->count("indifer"), 1);
    }

    // The connection lost before the run: the run opens it again and writes the rows
    // once; when it cannot be opened again, nothing is written and the error is told.
    void lostConnection_data()
    {
        QTest::addColumn<bool>("reopens");
        QTest::newRow("opened again") << true;
        QTest::newRow("cannot be opened again") << false;
    }
    void lostConnection()
    {
        QFETCH(bool, reopens);
        const TableLayout &layout = tableLayout(Choice::Empregados);
        QVERIFY(tdb->exec("DELETE FROM empregados"));
        QVector<SheetRow> rows{{2, {"1", "Um"}}};
        // importRows gets its rows directly, without the reader, so the test itself must give each
        // row one text for every field of the layout. The added ones are empty.
        rows[0].texts.resize(layout.fields.size());
        // A connection of its own, so that the one in tdb survives to send the KILL and to count
        // the rows afterwards.
        QSqlDatabase victim = tdb->connect("victim");
        QSqlQuery id(victim);
        QVERIFY(id.exec("SELECT CONNECTION_ID()") && id.next());
        // The open connection is not affected: a password is used only when connecting, so this
        // one fails when the run tries to open it again.
        if (!reopens)
            victim.setPassword(QStringLiteral("not-the-password"));
        // Ends the session on the server while the client object still takes itself for open. The
        // id had to be asked for beforehand, over the connection being killed.
        QVERIFY(tdb->exec(QStringLiteral("KILL %1").arg(id.value(0).toLongLong())));
        const Result r = importRows(victim, layout, checkedOnly(layout, {"Nome"}), rows);
        if (reopens) {
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(r.written, 1);
            QCOMPARE(tdb->count("empregados"), 1);
        } else {
            QVERIFY(!r.ok);
            QVERIFY(!r.error.isEmpty());
            QCOMPARE(r.written, 0);
            QCOMPARE(tdb->count("empregados"), 0);
        }
        // The query and the handle are let go first, since Qt wants neither in use when a
        // connection is removed.
        id = QSqlQuery();
        victim = QSqlDatabase();
        db::disconnect("victim");
    }

    // Tries an empty path, then plain text under an .xls name. Both must come back as a failed
    // Result with a message to show.
    void unreadableFileWritesNothing()
    {
        const TableLayout &layout = tableLayout(Choice::Empregados);
        Result r = importWorkbook(tdb->db(), QString(), layout, all(layout));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QFile f(dir.filePath("texto.xls"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("nada de planilha");
        f.close();
        r = importWorkbook(tdb->db(), f.fileName(), layout, all(layout));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
    }

    // Two workstations import the same new numbers at once: each number is written
    // by one and listed by the other.
    void twoConnectionsSameNumbers()
    {
        const TableLayout &layout = tableLayout(Choice::Empregados);
        const auto checked = checkedOnly(layout, {"Nome"});
        QVector<SheetRow> rows;
        for (int i = 1; i <= 600; ++i)
            rows.append({i + 1, {QStringLiteral("%1").arg(i), QStringLiteral("Empregado %1").arg(i)}});
        for (SheetRow &r : rows)
            r.texts.resize(layout.fields.size());
        Result results[2];
        const db::Params params = tdb->params();
        // Each thread opens a connection under its own name, because Qt ties a connection to the
        // thread that made it. Each writes only its own slot of results, which is read after both
        // have been joined, so no lock is needed.
        auto work = [&](int n) {
            const QString name = QStringLiteral("ws%1").arg(n);
            {
                // The inner block ends the life of this handle before disconnect() is called with
                // its name.
                QSqlDatabase db = db::connect(name, params);
                Options o;
                // Small batches split the 600 rows into six, which gives the two runs room to
                // interleave.
                o.batchRows = 100;
                results[n] = importRows(db, layout, checked, rows, o);
            }
            db::disconnect(name);
        };
        std::thread a(work, 0), b(work, 1);
        a.join();
        b.join();
        // Checked here and not in the threads, because a failing QVERIFY2 only returns from the
        // function it stands in.
        for (const Result &r : results)
            QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tdb->count("empregados"), 600);
        // No number is lost or counted twice. If the first run wrote 350, the second wrote 250,
        // and each listed what the other had written: 350 + 250 in both sums below.
        QCOMPARE(results[0].written + results[1].written, 600);
        QCOMPARE(results[0].written + results[0].listed.size(), 600);
        QCOMPARE(results[1].written + results[1].listed.size(), 600);
        QSet<QString> a0(results[0].writtenKeys.cbegin(), results[0].writtenKeys.cend());
        QSet<QString> b1(results[1].listedKeys.cbegin(), results[1].listedKeys.cend());
        // The sums alone could agree by chance; comparing the keys proves that what one wrote is
        // exactly what the other listed.
        QCOMPARE(a0, b1);
    }
};

QTEST_GUILESS_MAIN(ImportTest)
#include "test_import.moc"
