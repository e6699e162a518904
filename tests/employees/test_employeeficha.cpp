// The employee record and the authorization against the real database: the list
// (custody or history, kinds, consumables, CA, unit description or "n/i", values),
// the clearance's count over everything he holds in any form, the company rules,
// `termoNC` saved alone, and both reports rendered to PDF and read back.
#include "data/Db.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "registries/employees/EmployeeFicha.h"
#include "registries/employees/EmployeeFichaReport.h"
#include "data/module/DataModule3.h"
#include "data/module/Dataset.h"
#include "registries/employees/windows/EmployeeFichaPanels.h"
#include "registries/employees/windows/EmployeeRegistryWindow.h"
#include "registries/employees/windows/Registration.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QImage>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using employees::EmployeeFicha;
using employees::FichaOptions;

namespace {

const QString kAna = QStringLiteral("00000045");   // holds and received items
const QString kBruno = QStringLiteral("00000007"); // holds nothing, no company
const QString kCarla = QStringLiteral("00000099"); // only pending deliveries

// Reads the PDF back as text; "-" sends it to standard output and -layout keeps the columns of a
// line together. If the tool cannot run the result is empty, which would satisfy every "does not
// contain" check, so the tests that rely on it skip when pdftotext is missing.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Prepares a copy of the report, so the caller's one can be used again. A failed save is only
// logged; it then shows as missing text in the checks that follow. Give each report its own path,
// or an older file could be read in its place.
QString renderText(const report::Report &r, const QString &path, int *pages = nullptr)
{
    report::PreparedReport prepared{report::Report(r)};
    QString err;
    if (!report::savePdf(prepared, path, &err, pages))
        qWarning() << err;
    return pdfText(path);
}

QByteArray png(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

// Catches the report a panel would preview.
struct PreviewCatcher {
    // The handler is global and captures this, so the catcher must stay where it was created and
    // only one can be active at a time. The destructor takes the handler away again.
    explicit PreviewCatcher(QString path) : pdf(std::move(path))
    {
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            // The count tells one preview from two or none; the header fields keep only the last
            // report shown.
            ++shown;
            title = r.report().header.title;
            company = r.report().header.companyName;
            logoSize = r.report().header.logoSizeMm;
            // Saves the previewed report, so that its text can be read back with pdfText().
            report::savePdf(r, pdf);
        });
    }
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    QString pdf, title, company;
    QSizeF logoSize;
    int shown = 0;
};

} // namespace

// Checks EmployeeFicha's queries first, then the rendered reports, then the panels, all on the
// rows seeded in initTestCase. Those rows are shared and there is no reset between slots, so a
// test that changes them puts them back: Bruno must be without company again, and vales, isorelato
// and the five custody tables free of extra rows. Expected numbers such as 4 items, 35.00 and
// 50.00 follow from the seeded quantities and prices, so changing a seed means recalculating them.
class TestEmployeeFicha : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QTemporaryDir dir;
    // A member, so it covers the whole run and not a single slot.
    test::ScriptedPrompt prompt; // a failing print shows no real box

    bool run(const char *sql) { return tdb->exec(QString::fromUtf8(sql)); }

private slots:
    void initTestCase()
    {
        // Opened under Qt's default connection name, so that code using the unnamed connection
        // works on the test database too.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(dir.isValid());
        // ACME comes first in name order, which makes it the company given to an employee without
        // one. The sizes differ, 100 by 200 and 150 by 300, so the logo size in a report tells
        // whose row was used.
        QVERIFY(run("INSERT INTO empresa (Empresa, CNPJ, Endereco, Bairro, Cidade, UF, TermoBio, Comprimento, Largura) VALUES "
                    "('ACME', '11.111.111/0001-11', 'Rua A', 'Centro', 'Recife', 'PE', 'Autorizo ACME.', 100, 200), "
                    "('Construtora São João', '22.222.222/0001-22', 'Av. B', 'Boa Vista', 'Olinda', 'PE', "
                    "'Autorizo a coleta das minhas digitais.', 150, 300)"));
        QVERIFY(run("INSERT INTO cargos (CARGO, CBO) VALUES ('Eletricista', '7156-10')"));
        // Ana's company is written without accents and with a trailing blank, unlike its row in
        // empresa, so an exact comparison would not find it. Bruno has neither company nor
        // admission date, which are the two fallbacks tested later.
        QVERIFY(run("INSERT INTO empregados (Matricula, Nome, Empresa, CPF, Cargo, Setor, Dt_Admissao, Acuidade) VALUES "
                    "('00000045', 'Ana Souza', 'Construtora Sao Joao ', '123.456.789-00', 'Eletricista', 'Obras', '2020-02-03', 'S'), "
                    "('00000007', 'Bruno Lima', '', '987.654.321-00', 'Eletricista', 'Obras', NULL, 'N'), "
                    "('00000099', 'Carla Dias', 'ACME', '', '', '', NULL, 'N')"));
        // The two ways to a price: the glove has its own UnitBase of 2.5, the helmet has 0 and
        // must take its value from the purchases. Only the glove is a consumable.
        QVERIFY(run("INSERT INTO epi (Codigo, Nome, Unidade, UnitBase, Consumivel) VALUES "
                    "('E0000001', 'Luva', 'PAR', 2.5, 'S'), ('E0000002', 'Capacete', 'UN', 0, 'N')"));
        QVERIFY(run("INSERT INTO itens (Codigo, Nome, Unidade, UnitBase) VALUES ('F0000001', 'Martelo', 'UN', 10)"));
        QVERIFY(run("INSERT INTO insumos (Codigo, Nome, Unidade, UnitBase) VALUES ('I0000001', 'Fita', 'RL', 1.25)"));
        // The only numbered unit with a description. The tool's PAT-X has none on purpose.
        QVERIFY(run("INSERT INTO indiepi (Codigo, Patrimonio, Descricao) VALUES ('E0000002', 'PAT-1', 'Capacete azul')"));
        // The helmet's value is its last purchase (UnitBase 0): 30 is the newer one.
        QVERIFY(run("INSERT INTO aquisicoes (Contador, NotaFiscal, Data, Fornecedor, Item, Tipo, Qtdade, ValUnitario) VALUES "
                    "(1, 'N1', '2025-01-01', '00001', 'E0000002', 'E', 1, 20), "
                    "(2, 'N2', '2025-06-01', '00001', 'E0000002', 'E', 1, 30)"));
        // Ana's custody is four rows: these two, one tool and one supply. With values that is 2 x
        // 2.5 + 1 x 30 = 35 for the EPIs, and with 1 x 10 and 4 x 1.25 a grand total of 50.
        QVERIFY(run("INSERT INTO envioepi (contador, Matricula, Data, Hora, Codigo, Patrimonio, Quantidade, NumeroResp, CA) VALUES "
                    "(1, '00000045', '2026-03-01', '08:00', 'E0000001', '', 2, 11, '12345'), "
                    "(2, '00000045', '2026-03-02', '09:00', 'E0000002', 'PAT-1', 1, 12, '')"));
        // Dated before both EPI rows yet expected after them in the list, because the kind is
        // sorted before the date.
        QVERIFY(run("INSERT INTO envioferramenta (contador, Matricula, Data, Hora, Codigo, Patrimonio, Quantidade, NumeroResp, Dtdevolver) VALUES "
                    "(1, '00000045', '2026-02-01', '07:00', 'F0000001', 'PAT-X', 1, 10, '2026-12-31')"));
        QVERIFY(run("INSERT INTO saidainsumos (Contador, Matricula, Data, Hora, Codigo, Patrimonio, Quantidade, NumeroTermo) VALUES "
                    "(1, '00000045', '2026-04-01', '10:00', 'I0000001', '', 4, 13)"));
        // The CA 777 and the terms 5 to 8 differ from those in custody, so a history list that
        // read the custody tables by mistake would show it. The last row is Bruno's: a past
        // delivery that must not count as held.
        QVERIFY(run("INSERT INTO historicoenvios (Contador, Matricula, Codigo, Tipo, Patrimonio, Data, Hora, Quantidade, NumeroTermo, CA) VALUES "
                    "(1, '00000045', 'E0000001', 'E', '', '2025-01-04', '08:00', 2, 5, '777'), "
                    "(2, '00000045', 'F0000001', 'F', 'PAT-X', '2025-01-05', '08:00', 1, 6, NULL), "
                    "(3, '00000045', 'I0000001', 'I', '', '2025-01-06', '08:00', 3, 7, NULL), "
                    "(4, '00000007', 'E0000002', 'E', 'PAT-1', '2025-01-06', '08:00', 1, 8, '999')"));
        // Carla holds nothing under a term: only an EPI delivery awaiting it.
        QVERIFY(run("INSERT INTO aenviarepi (contador, Matricula, DataCriacao, Codigo, Quantidade) VALUES "
                    "(1, '00000099', '2026-05-01', 'E0000002', 1)"));
    }

    // Custody: one row per custody row of the kinds chosen, in Tipo/Data/Hora/Nome
    // order, with the CA after the EPI's name, the unit's description or "n/i".
    void listCustody()
    {
        // The default options stand for custody, all kinds and consumables included; only the
        // values have to be asked for.
        FichaOptions o;
        o.incluirValor = true;
        const employees::Lista l = EmployeeFicha(tdb->db()).montaLista(kAna, o);
        QVERIFY(l.ok);
        QCOMPARE(l.custodia, 4);
        QCOMPARE(l.itens.size(), 4);
        QCOMPARE(l.itens[0].tipo, employees::kTipoEPIs);
        QCOMPARE(l.itens[0].nome, QStringLiteral("Luva CA: 12345"));
        QCOMPARE(l.itens[0].descricao, QStringLiteral("n/i"));
        QCOMPARE(l.itens[0].nResponsa, 11);
        QCOMPARE(l.itens[0].vlUnitario, 2.5);
        // 2 gloves at 2.5 each.
        QCOMPARE(l.itens[0].vlTotal(), 5.0);
        QCOMPARE(l.itens[1].nome, QStringLiteral("Capacete")); // no CA: no " CA: "
        QCOMPARE(l.itens[1].descricao, QStringLiteral("Capacete azul"));
        // UnitBase is 0, so the price is that of the purchase of 2025-06-01, 30, and not the 20 of
        // January.
        QCOMPARE(l.itens[1].vlUnitario, 30.0);
        QCOMPARE(l.itens[2].tipo, employees::kTipoFerramentas);
        QCOMPARE(l.itens[2].descricao, QStringLiteral("n/i")); // PAT-X has no unit row
        QCOMPARE(l.itens[2].dtDevolver, QDate(2026, 12, 31));
        QCOMPARE(l.itens[3].tipo, employees::kTipoDiversos);
        // Supplies keep their term in NumeroTermo, EPIs and tools in NumeroResp; both arrive in
        // nResponsa.
        QCOMPARE(l.itens[3].nResponsa, 13);
        QCOMPARE(l.itens[3].vlUnitario, 1.25);
    }

    void listFilters_data()
    {
        // The enums travel as int, so they need no registration as meta types; listFilters casts
        // them back.
        QTest::addColumn<int>("mostrar");
        QTest::addColumn<int>("tipos");
        QTest::addColumn<bool>("semConsumiveis");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("custodia");
        QTest::newRow("custody EPIs") << int(FichaOptions::Mostrar::EmPoder) << int(FichaOptions::Tipos::EPIs) << false
                                      << QStringList{"E0000001", "E0000002"} << 2;
        QTest::newRow("custody tools") << int(FichaOptions::Mostrar::EmPoder) << int(FichaOptions::Tipos::Ferramentas) << false
                                       << QStringList{"F0000001"} << 1;
        QTest::newRow("custody misc") << int(FichaOptions::Mostrar::EmPoder) << int(FichaOptions::Tipos::Diversos) << false
                                      << QStringList{"I0000001"} << 1;
        // Only the glove is marked 'S' and drops out. The custody count falls with it, from 4 to
        // 3, so this count follows the filters, unlike itensEmPoder().
        QTest::newRow("custody no consumables") << int(FichaOptions::Mostrar::EmPoder) << int(FichaOptions::Tipos::Todos) << true
                                                << QStringList{"E0000002", "F0000001", "I0000001"} << 3;
        // The clearance lists the same rows as custody; it differs in the report, not in the list.
        QTest::newRow("clearance lists custody") << int(FichaOptions::Mostrar::NadaConsta) << int(FichaOptions::Tipos::EPIs)
                                                 << false << QStringList{"E0000001", "E0000002"} << 2;
        // The custody count is 0 for a history list, although three rows are listed and Ana holds
        // four items.
        QTest::newRow("history all") << int(FichaOptions::Mostrar::Historico) << int(FichaOptions::Tipos::Todos) << false
                                     << QStringList{"E0000001", "F0000001", "I0000001"} << 0;
        QTest::newRow("history EPIs") << int(FichaOptions::Mostrar::Historico) << int(FichaOptions::Tipos::EPIs) << false
                                      << QStringList{"E0000001"} << 0;
        QTest::newRow("history no consumables") << int(FichaOptions::Mostrar::Historico) << int(FichaOptions::Tipos::Todos)
                                                << true << QStringList{"F0000001", "I0000001"} << 0;
    }
    void listFilters()
    {
        QFETCH(int, mostrar);
        QFETCH(int, tipos);
        QFETCH(bool, semConsumiveis);
        QFETCH(QStringList, codes);
        QFETCH(int, custodia);
        FichaOptions o;
        o.mostrar = FichaOptions::Mostrar(mostrar);
        o.tipos = FichaOptions::Tipos(tipos);
        o.semConsumiveis = semConsumiveis;
        const employees::Lista l = EmployeeFicha(tdb->db()).montaLista(kAna, o);
        QVERIFY(l.ok);
        // Collected in list order, so the comparison checks the sorting together with the filter.
        QStringList got;
        for (const auto &i : l.itens)
            got << i.codigo;
        QCOMPARE(got, codes);
        QCOMPARE(l.custodia, custodia);
    }

    // History rows: the CA of the history row, the history's term number, values.
    void listHistory()
    {
        FichaOptions o;
        o.mostrar = FichaOptions::Mostrar::Historico;
        o.incluirValor = true;
        const employees::Lista l = EmployeeFicha(tdb->db()).montaLista(kAna, o);
        QCOMPARE(l.itens.size(), 3);
        QCOMPARE(l.itens[0].nome, QStringLiteral("Luva CA: 777"));
        // The term of the history row, 5, and not the 11 under which Ana holds the same glove now.
        QCOMPARE(l.itens[0].nResponsa, 5);
        QCOMPARE(l.itens[1].nome, QStringLiteral("Martelo"));
        QCOMPARE(l.itens[1].vlUnitario, 10.0);
        // PAT-X has no unit row here either, so the history falls back on "n/i" in the same way as
        // custody.
        QCOMPARE(l.itens[1].descricao, QStringLiteral("n/i"));
        // Another employee's history row of a numbered unit reads its description.
        const employees::Lista b = EmployeeFicha(tdb->db()).montaLista(kBruno, o);
        QCOMPARE(b.itens.size(), 1);
        QCOMPARE(b.itens[0].nome, QStringLiteral("Capacete CA: 999"));
        QCOMPARE(b.itens[0].descricao, QStringLiteral("Capacete azul"));
        // The history row stores no price; the helmet's value is again its newest purchase.
        QCOMPARE(b.itens[0].vlUnitario, 30.0);
    }

    // The clearance counts what he holds in any table, whatever the filters: one row
    // in each table in turn makes the count 1.
    void heldCount_data()
    {
        // Each row of data is a complete INSERT for Bruno. Supplies appear twice, with and without
        // NumeroTermo, because both kinds are kept in saidainsumos and both count as held.
        QTest::addColumn<QString>("insert");
        QTest::newRow("envioepi") << "INSERT INTO envioepi (contador, Matricula, Codigo, Quantidade) VALUES (90, '00000007', 'E0000001', 1)";
        QTest::newRow("envioferramenta") << "INSERT INTO envioferramenta (contador, Matricula, Codigo, Quantidade) VALUES (90, '00000007', 'F0000001', 1)";
        QTest::newRow("saidainsumos termed") << "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Quantidade, NumeroTermo) VALUES (90, '00000007', 'I0000001', 1, 4)";
        QTest::newRow("saidainsumos pending") << "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Quantidade) VALUES (90, '00000007', 'I0000001', 1)";
        QTest::newRow("aenviarepi") << "INSERT INTO aenviarepi (contador, Matricula, Codigo, Quantidade) VALUES (90, '00000007', 'E0000001', 1)";
        QTest::newRow("ferramentas") << "INSERT INTO ferramentas (contador, Matricula, Codigo, Quantidade) VALUES (90, '00000007', 'F0000001', 1)";
    }
    void heldCount()
    {
        QFETCH(QString, insert);
        EmployeeFicha f(tdb->db());
        // Bruno has a row in historicoenvios, so the 0 also shows that past deliveries are left
        // out. It must hold before each insert, or the 1 below would prove nothing.
        QCOMPARE(f.itensEmPoder(kBruno), 0);
        QVERIFY(tdb->exec(insert));
        QCOMPARE(f.itensEmPoder(kBruno), 1);
        // Clears all five tables and not just the one filled, so the loop needs no knowledge of
        // which insert was run.
        for (const char *t : {"envioepi", "envioferramenta", "saidainsumos", "aenviarepi", "ferramentas"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1 WHERE Matricula = '00000007'").arg(QLatin1String(t))));
        // Rows are counted, not quantities: Ana's rows add up to 2 + 1 + 1 + 4 = 8 units, and the
        // count is 4.
        QCOMPARE(f.itensEmPoder(kAna), 4);
    }

    void nadaConstaText_data()
    {
        QTest::addColumn<int>("itens");
        QTest::addColumn<int>("vales");
        QTest::addColumn<QString>("text");
        // The text is two sentences put together, one for items and one for vouchers, each with a
        // form for none and a form with its number. The rows change one number at a time to show
        // that the two do not influence each other.
        QTest::newRow("clear") << 0 << 0 << "NENHUM ITEM EM PODER DO EMPREGADO. NENHUM VALE PENDENTE PARA O EMPREGADO";
        QTest::newRow("items") << 3 << 0 << "EXISTEM 3 ITEM(NS) EM PODER DO EMPREGADO. NENHUM VALE PENDENTE PARA O EMPREGADO";
        QTest::newRow("vouchers") << 0 << 2 << "NENHUM ITEM EM PODER DO EMPREGADO. EXISTEM 2 VALE(S) PENDENTE(S)";
    }
    void nadaConstaText()
    {
        QFETCH(int, itens);
        QFETCH(int, vales);
        QFETCH(QString, text);
        QCOMPARE(EmployeeFicha::textoNadaConsta(itens, vales), text);
    }

    // The company: an employee without one gets the first in name order (and one
    // that has one keeps it); the authorization finds it by trimmed accent-free name.
    void companies()
    {
        EmployeeFicha f(tdb->db());
        // Two effects are checked: the name is returned, and it is also written into the
        // employee's row.
        QCOMPARE(f.garanteEmpresa(kBruno), QStringLiteral("ACME"));
        QCOMPARE(tdb->scalar("SELECT Empresa FROM empregados WHERE Matricula = '00000007'").toString(), QStringLiteral("ACME"));
        // Returned exactly as stored, with the trailing blank and without accents; making it
        // comparable is left to empresaAutoriza().
        QCOMPARE(f.garanteEmpresa(kAna), QStringLiteral("Construtora Sao Joao "));
        // Later tests rely on Bruno having no company, so the value written above is removed.
        QVERIFY(tdb->exec("UPDATE empregados SET Empresa = '' WHERE Matricula = '00000007'"));

        // Trimmed and without accents, "Construtora Sao Joao " matches the row "Construtora São
        // João", and the result carries the name as the company's row spells it.
        const employees::EmpresaAutoriza a = f.empresaAutoriza(QStringLiteral("Construtora Sao Joao "), QStringLiteral("ACME"));
        QVERIFY(a.encontrada);
        QCOMPARE(a.empresa, QStringLiteral("Construtora São João"));
        QCOMPARE(a.cidade, QStringLiteral("Olinda"));
        QCOMPARE(a.termoBio, QStringLiteral("Autorizo a coleta das minhas digitais."));
        QCOMPARE(a.comprimento, 150);
        // With an empty first name the second one is used, and it is trimmed as well.
        const employees::EmpresaAutoriza p = f.empresaAutoriza(QString(), QStringLiteral("  ACME"));
        QVERIFY(p.encontrada);
        QCOMPARE(p.empresa, QStringLiteral("ACME"));
        // A first name that is given but unknown does not fall back on the second: the answer is
        // "not found", so another company's text is never used silently.
        QVERIFY(!f.empresaAutoriza(QStringLiteral("Outra"), QStringLiteral("ACME")).encontrada);
    }

    // termoNC alone is written: a counter another workstation took meanwhile stays.
    void termoNCKeepsCounters()
    {
        EmployeeFicha f(tdb->db());
        QVERIFY(tdb->exec("UPDATE numeros SET NumeroResp = 100"));
        // Reads the row before the other connection changes it. A save that wrote back everything
        // it had read would set the counter to 100 again.
        const QString before = f.termoNC();
        Q_UNUSED(before);
        // A second connection plays the other workstation; the increment is made by the database,
        // outside anything this EmployeeFicha has read.
        QSqlDatabase other = tdb->connect(QStringLiteral("other"));
        QVERIFY(db::Query(other).exec(QStringLiteral("UPDATE numeros SET NumeroResp = NumeroResp + 1")));
        QString err;
        QVERIFY2(f.gravaTermoNC(QStringLiteral("Declaro nada dever."), &err), qPrintable(err));
        QCOMPARE(f.termoNC(), QStringLiteral("Declaro nada dever."));
        // 100 plus the other connection's step. A lost step would hand out the same number twice.
        QCOMPARE(tdb->scalar("SELECT NumeroResp FROM numeros").toInt(), 101);
    }

    // The clearance of someone holding nothing, with no voucher: the two sentences.
    // Someone holding only a pending EPI delivery, listed under "Somente
    // Ferramentas", still gets no clearance.
    void fichaClearance()
    {
        // Without the tool every text would read back empty, so the test is skipped instead of
        // failing for a reason outside the program.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        FichaOptions o;
        o.mostrar = FichaOptions::Mostrar::NadaConsta;
        employees::FichaInput in;
        QVERIFY(employees::montaFicha(tdb->db(), kBruno, o, false, &in));
        QString text = renderText(employees::fichaCompleta(tdb->db(), in), dir.filePath("bruno.pdf"));
        QVERIFY2(text.contains("NADA CONSTA"), qPrintable(text));
        QVERIFY2(text.contains("NENHUM ITEM EM PODER DO EMPREGADO. NENHUM VALE PENDENTE PARA O EMPREGADO"), qPrintable(text));
        // With no voucher the whole sub-report is left out, not printed empty.
        QVERIFY(!text.contains("VALES PENDENTES"));

        // The filter hides Carla's pending EPI, so the list is empty while the count is 1. A
        // clearance based on the list would wrongly clear her.
        o.tipos = FichaOptions::Tipos::Ferramentas;
        QVERIFY(employees::montaFicha(tdb->db(), kCarla, o, false, &in));
        QCOMPARE(in.lista.itens.size(), 0);
        text = renderText(employees::fichaCompleta(tdb->db(), in), dir.filePath("carla.pdf"));
        QVERIFY2(text.contains("EXISTEM 1 ITEM(NS) EM PODER DO EMPREGADO"), qPrintable(text));
        QVERIFY(!text.contains("NENHUM ITEM"));

        // An unpaid voucher shows its sub-report and the count; a paid one does not.
        QVERIFY(run("INSERT INTO vales (Contador, Data, Item, Vale, Tipo, Matricula, NumeroDevol, ValorVale, datapagto) VALUES "
                    "(1, '2026-01-10', 'F0000001', 1, 'F', '00000007', 33, 45.5, NULL), "
                    "(2, '2026-01-11', 'E0000001', 1, 'E', '00000007', 34, 9, '2026-02-01')"));
        o.tipos = FichaOptions::Tipos::Todos;
        QVERIFY(employees::montaFicha(tdb->db(), kBruno, o, false, &in));
        QCOMPARE(in.vales.size(), 1);
        QCOMPARE(in.vales[0].nome, QStringLiteral("Martelo"));
        text = renderText(employees::fichaCompleta(tdb->db(), in), dir.filePath("bruno2.pdf"));
        QVERIFY2(text.contains("VALES PENDENTES"), qPrintable(text));
        QVERIFY(text.contains("Total de vales"));
        QVERIFY(text.contains("45.50"));
        // The item sentence still says that he holds nothing: an unpaid voucher does not count as
        // an item.
        QVERIFY(text.contains("NENHUM ITEM EM PODER DO EMPREGADO. EXISTEM 1 VALE(S) PENDENTE(S)"));
        // Emptied so that the later reports on Bruno start again without a voucher.
        QVERIFY(tdb->exec("DELETE FROM vales"));
    }

    // Values print only with "Incluir valor do item na relação"; the header follows
    // the older rule (no isorelato row made), the groups end with "Qtos itens:".
    void fichaValues()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        FichaOptions o;
        o.incluirTermo = true;
        QVERIFY(tdb->exec("UPDATE numeros SET termoNC = 'Recebi os itens acima.'"));
        employees::FichaInput in;
        // The fourth argument chooses the label of the tax number: true prints "NIF:", as here,
        // and false prints "CPF Nº", as in the later call for the same employee.
        QVERIFY(employees::montaFicha(tdb->db(), kAna, o, true, &in));
        QString text = renderText(employees::fichaCompleta(tdb->db(), in), dir.filePath("ana.pdf"));
        QVERIFY2(text.contains("FICHA DO EMPREGADO"), qPrintable(text));
        QVERIFY(text.contains("ITENS EM PODER DO EMPREGADO"));
        QVERIFY(text.contains("NIF:"));
        QVERIFY(!text.contains("CPF"));
        QVERIFY(text.contains("Luva CA: 12345"));
        QVERIFY(text.contains("Capacete azul"));
        QVERIFY(text.contains("Qtos itens:"));
        QVERIFY(text.contains("Recebi os itens acima."));
        // 30.00 is the helmet's price; its absence shows that the values themselves are left out
        // and not just their headings.
        for (const char *absent : {"VL UNIT", "VL TOTAL", "Total de", "Total geral", "30.00"})
            QVERIFY2(!text.contains(QLatin1String(absent)), absent);
        // Printing without a row in isorelato uses the built-in title and must not create the row
        // as a side effect.
        QCOMPARE(tdb->count("isorelato"), 0);
        // With its row, the title, code and revision come from it.
        QVERIFY(run("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) VALUES (2000, 'Ficha', 'REL-0042', 'FICHA FUNCIONAL', 3)"));
        // The same `in` as before gives a new title, so the isorelato row is read when the report
        // is built and not when the data is collected.
        const report::Report coded = employees::fichaCompleta(tdb->db(), in);
        QCOMPARE(coded.header.title, QStringLiteral("FICHA FUNCIONAL"));
        QCOMPARE(coded.header.code, QStringLiteral("REL-0042"));
        QCOMPARE(coded.header.revision, QStringLiteral("3"));
        QCOMPARE(coded.header.companyName, QStringLiteral("Construtora São João")); // his company's row
        // The size follows the company's row, Largura for the width and Comprimento for the
        // height: 300 by 150 gives 42 by 21, the same scale that turns ACME's 200 by 100 into 28
        // by 14.
        QCOMPARE(coded.header.logoSizeMm, QSizeF(42, 21));
        // Leaves the table empty, so the reports printed later keep their built-in titles.
        QVERIFY(tdb->exec("DELETE FROM isorelato"));

        o.incluirValor = true;
        o.incluirTermo = false;
        // Options and label changed, so the input is collected again; the prices are part of it.
        QVERIFY(employees::montaFicha(tdb->db(), kAna, o, false, &in));
        text = renderText(employees::fichaCompleta(tdb->db(), in), dir.filePath("ana-valor.pdf"));
        // 35.00 is the EPI total, 2 x 2.50 + 30.00. The 50.00 adds the tool's 10.00 and the
        // supplies' 4 x 1.25.
        for (const char *present : {"VL UNIT", "VL TOTAL", "Total de EPIs", "Total geral....", "CPF Nº", "35.00", "50.00"})
            QVERIFY2(text.contains(QString::fromUtf8(present)), present);
        // The term is still in the database; it is missing because incluirTermo is now off.
        QVERIFY(!text.contains("Recebi os itens acima."));

        // Only the mode changes. The history heading must replace the custody one, and the CA
        // printed is that of the history row.
        o.mostrar = FichaOptions::Mostrar::Historico;
        QVERIFY(employees::montaFicha(tdb->db(), kAna, o, false, &in));
        text = renderText(employees::fichaCompleta(tdb->db(), in), dir.filePath("ana-hist.pdf"));
        QVERIFY(text.contains("HISTÓRICO DE ENTREGAS AO EMPREGADO"));
        QVERIFY(text.contains("Luva CA: 777"));
        QVERIFY(!text.contains("NADA CONSTA"));
    }

    // The options panel: the employee without company gets the first one, "Imprimir"
    // previews the chosen report, "T" saves the term on closing.
    void optionsPanel()
    {
        PreviewCatcher catcher(dir.filePath("panel.pdf"));
        // Gives ACME a logo that is not null but is no picture either; the size checked below
        // comes from the company's columns, not from the image.
        QVERIFY(tdb->exec("UPDATE empresa SET Logo = x'00' WHERE Empresa = 'ACME'"));
        // The panel takes its employee from the session, so this has to be set before it is built.
        session().MatriculaAtual = kBruno;
        {
            FichaOptionsPanel panel(tdb->db());
            // The company is written while the panel is being built, before anything is clicked.
            QCOMPARE(tdb->scalar("SELECT Empresa FROM empregados WHERE Matricula = '00000007'").toString(), QStringLiteral("ACME"));
            // The report is chosen through the button itself and not through setOptions(), so the
            // link between the radio button and options() is tested as well.
            panel.findChild<QRadioButton *>(QStringLiteral("Mostrar2"))->setChecked(true);
            QVERIFY(panel.options().mostrar == FichaOptions::Mostrar::NadaConsta);
            // click() returns after the preview handler has run, so the catcher can be read on the
            // next line.
            panel.findChild<QPushButton *>(QStringLiteral("BtnImprimir"))->click();
            QCOMPARE(catcher.shown, 1);
            QCOMPARE(catcher.title, QStringLiteral("NADA CONSTA"));
            QCOMPARE(catcher.company, QStringLiteral("ACME"));
            QCOMPARE(catcher.logoSize, QSizeF(28, 14)); // ACME's own Largura 200, Comprimento 100
            QCOMPARE(panel.result(), int(QDialog::Accepted));

            panel.editaTermo();
            panel.termEditor()->setPlainText(QStringLiteral("Termo novo"));
            // There is no separate save: closing the term panel stores the text, which is then
            // read back through a new EmployeeFicha.
            panel.closeTermPanel();
            QCOMPARE(EmployeeFicha(tdb->db()).termoNC(), QStringLiteral("Termo novo"));
        }
        QVERIFY(tdb->exec("UPDATE empregados SET Empresa = '' WHERE Matricula = '00000007'"));
    }

    // From the registry: "Ficha" and "Autorização" open the panels by their names
    // (turned on once registered) with the current employee, who leaves with the
    // company the panel gave him in the shared dataset too.
    void fromRegistry()
    {
        // The global registry keeps these entries after the test, with a lambda that refers to
        // this object.
        registerEmployeeWindows(windowRegistry(), [this] { return tdb->db(); });
        // The shared datasets exist only while this module does, so it is declared before the
        // registry window and outlives it.
        dm::DataModule3 module(tdb->db());
        QString err;
        QVERIFY2(module.open(&err), qPrintable(err));
        PreviewCatcher catcher(dir.filePath("registry.pdf"));
        QStringList opened;
        // Takes the place of showing the window: it builds the panel by its registered name,
        // prints at once and destroys it again. No modal loop is entered, so the test cannot hang
        // waiting for a click.
        setWindowOpener([&](const QString &name) -> QWidget * {
            // Recorded as name=employee, which shows that the session already pointed at the
            // current employee when the panel was asked for.
            opened << name + QLatin1Char('=') + session().MatriculaAtual;
            std::unique_ptr<QWidget> w(windowRegistry().create(name));
            if (auto *f = qobject_cast<FichaOptionsPanel *>(w.get())) {
                // The panel starts with its own choice, so the clearance is set here for the title
                // check below.
                FichaOptions o;
                o.mostrar = FichaOptions::Mostrar::NadaConsta;
                f->setOptions(o);
                f->imprimir();
            } else if (auto *a = qobject_cast<AutorizaDatePanel *>(w.get())) {
                a->imprimir();
            }
            return nullptr;
        });
        {
            EmployeeRegistryWindow w(tdb->db());
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            w.show();
            QVERIFY(w.moveToNumber(kBruno));
            QCoreApplication::processEvents();
            auto *ficha = qobject_cast<QPushButton *>(w.control(QStringLiteral("BtnFicha")));
            // Printing the record is allowed while the registry is locked; the authorization below
            // is not.
            QVERIFY(ficha && ficha->isEnabled());
            ficha->click();
            QCOMPARE(opened, QStringList{"TForm2000.Ficha=00000007"});
            QCOMPARE(catcher.title, QStringLiteral("NADA CONSTA"));
            // The panel wrote the company through its own query. Seeing it in the shared dataset
            // means that the registry refreshed the row afterwards; otherwise a later save could
            // put the old value back.
            QCOMPARE(module.dataset(QStringLiteral("TblEmpregados"))->value(QStringLiteral("Empresa")).toString(),
                     QStringLiteral("ACME"));
            auto *aut = qobject_cast<QPushButton *>(w.control(QStringLiteral("BtnAutorizacao")));
            QVERIFY(aut);
            QVERIFY(!aut->isEnabled()); // locked
            // Unlocks the record, which is what enables the authorization button.
            qobject_cast<QPushButton *>(w.control(QStringLiteral("sBitBtn22")))->click();
            QVERIFY(aut->isEnabled());
            aut->click();
            // One more window and not two: the click opened the authorization only.
            QCOMPARE(opened.size(), 2);
            QCOMPARE(opened.last(), QStringLiteral("TForm2000.Autorizacao=00000007"));
            QCOMPARE(catcher.title, QStringLiteral("AUTORIZAÇÃO PARA COLETA BIOMÉTRICA"));
            QCOMPARE(catcher.company, QStringLiteral("ACME"));
        }
        // The opener refers to the local list `opened`, so it is removed before the slot returns.
        setWindowOpener({});
        QVERIFY(tdb->exec("UPDATE empregados SET Empresa = '' WHERE Matricula = '00000007'"));
    }

    // The date panel: the admission date, or today; "Imprimir" prints the located
    // company's data and text, the employee and the city with the date.
    void authorization()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        // Only Bruno's case depends on today; Ana's date comes from her record and must differ
        // from this one.
        FixedClock clock(QDateTime(QDate(2026, 12, 19), QTime(10, 0)));
        Clock::install(&clock);
        PreviewCatcher catcher(dir.filePath("autoriza.pdf"));
        session().MatriculaAtual = kAna;
        {
            AutorizaDatePanel panel(tdb->db());
            // The admission date wins over today's date whenever there is one.
            QCOMPARE(panel.date(), QDate(2020, 2, 3));
            QCOMPARE(panel.empresa().empresa, QStringLiteral("Construtora São João"));
            // The panel is destroyed right after printing; the checks below use what the catcher
            // kept.
            panel.imprimir();
        }
        QCOMPARE(catcher.shown, 1);
        QCOMPARE(catcher.title, QStringLiteral("AUTORIZAÇÃO PARA COLETA BIOMÉTRICA"));
        QCOMPARE(catcher.logoSize, QSizeF(42, 21));
        const QString text = pdfText(catcher.pdf);
        // Company, employee and term are each covered by some of these texts. "Olinda, 03/02/2020"
        // joins the city of the company that was found with the panel's date, in day/month/year.
        for (const char *present : {"DADOS DA EMPRESA", "22.222.222/0001-22", "Boa Vista", "DADOS DO EMPREGADO", "Ana Souza",
                                    "123.456.789-00", "AUTORIZAÇÃO", "Autorizo a coleta das minhas digitais.",
                                    "Olinda, 03/02/2020"})
            QVERIFY2(text.contains(QString::fromUtf8(present)), qPrintable(QString::fromUtf8(present) + "\n" + text));
        session().MatriculaAtual = kBruno;
        {
            AutorizaDatePanel panel(tdb->db());
            QCOMPARE(panel.date(), QDate(2026, 12, 19)); // no admission date
            QCOMPARE(panel.empresa().empresa, QStringLiteral("ACME")); // the first company, written into him
        }
        // The clock is a local object and is still installed here; it has to be released before
        // the slot ends.
        Clock::install(nullptr);
        // Opening the panel was enough to store the company: nothing was printed for Bruno.
        QCOMPARE(tdb->scalar("SELECT Empresa FROM empregados WHERE Matricula = '00000007'").toString(), QStringLiteral("ACME"));
    }
};

// Supplies main() with the application object that the panels need; the .moc include after it
// holds the meta-object code of the class above.
QTEST_MAIN(TestEmployeeFicha)
#include "test_employeeficha.moc"
