// The barcode delivery list: reads by code and by asset number with their refusals
// and counters, the row panel (CA, free units, quantity at the location, typed asset),
// and the recording pass: one transaction per row, a failing row left in the list with
// its stock untouched, and a unit read on two workstations landing in one custody.
#include "data/Db.h"
#include "data/session/Session.h"
#include "deliveries/barcode/BarcodeDelivery.h"
#include "platform/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <cmath>
#include <atomic>
#include <memory>
#include <thread>

using namespace tav;
using namespace tav::deliveries;

namespace {
// The day the whole suite runs on. Expected dates are written against it: a CA dated 2026-12-19 is
// on its last day, and the dismissal of 2026-01-10 lies in the past.
const QDate kToday(2026, 12, 19);
}

// One database and one fixed clock serve all tests, while init refills the stock tables before
// each of them. The captured list lives in the BarcodeDelivery object, so a test that builds a new
// one starts with an empty list, and what it shares with other objects is only what reached the
// database.
class TestBarcodeDelivery : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Clock::install is given the bare pointer, so this object must stay alive while it is
    // installed; cleanupTestCase installs nullptr before the member is destroyed.
    std::unique_ptr<FixedClock> clock;
    QSqlDatabase db() const { return tdb->db(); }
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }

    // Reads the employee from the database on each call, so a change a test makes to the row
    // beforehand is seen.
    EmployeeInfo ana() const { return carregaEmpregado(db(), "00000001"); }
    // Carries only what the clerk's screen supplies. Sector, supervisor and contract are left out
    // on purpose: the recording test expects them to be filled from the employee's row.
    RecordContext context(bool sopatri = false) const
    {
        RecordContext c;
        c.matricula = "00000001";
        c.motivo = "Troca";
        c.usuario = "clerk";
        c.sopatri = sopatri;
        return c;
    }
    static QStringList texts(const QList<Outcome> &l)
    {
        QStringList out;
        for (const Outcome &o : l)
            out << o.text;
        return out;
    }
    // The pointer is dereferenced unchecked, so the data rows must use a letter that names a kind;
    // they use E, F and I.
    const ItemKind &kindOf(const QString &letter) const { return *itemkind::fromLetter(letter); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        clock = std::make_unique<FixedClock>(QDateTime(kToday, QTime(10, 0)));
        Clock::install(clock.get());
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2'), ('C3')"));
        // Ana and Bruno are active; Caio has a dismissal date, which identification must turn into
        // a refusal. The empty Empresa is the same for all three, so it plays no part in telling
        // them apart.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores, Cargo, Contrato, Dt_Demissao) VALUES "
                          "('00000001', 'Ana', '', 'Obra 1', 'Carlos', 'Soldador', 'CT1', NULL), "
                          "('00000002', 'Bruno', '', 'Obra 2', 'Dora', 'Pintor', 'CT2', NULL), "
                          "('00000003', 'Caio', '', 'Obra 3', 'Dora', 'Pintor', 'CT2', '2026-01-10')"));
        // Only Ana's position has a group, SOLDA. The group life test hangs its own life span on
        // that name.
        QVERIFY(tdb->exec("INSERT INTO cargos (CARGO, grupo) VALUES ('Soldador', 'SOLDA'), ('Pintor', '')"));
    }
    void cleanupTestCase() { Clock::install(nullptr); }

    void init()
    {
        QVERIFY(tdb->truncate({"epi", "itens", "insumos", "estoquee", "estoquef", "estoquei", "aenviarepi", "ferramentas",
                               "saidainsumos", "envioferramenta", "envioepi", "indifer", "indiepi", "indiidi", "bloqueio",
                               "descricaokit", "idvidafu", "aquisicoes", "retornoepi", "manutencao", "emprestimos",
                               "irrecuperavel", "afericao", "testes", "vendas"}));
        // One test creates this trigger and does not remove it. Dropping it here also covers a run
        // in which that test stopped halfway.
        QVERIFY(tdb->exec("DROP TRIGGER IF EXISTS falha_terceira"));
        // The employees are not truncated with the other tables, so the kit restriction set by one
        // data row has to be undone before the next.
        QVERIFY(tdb->exec("UPDATE empregados SET somentekit = 'N', kitvincula = NULL"));
        // Code 00000020 exists here and again among the tools, so a lookup that ignored the kind
        // would find the wrong item. Óculos has 3 in the catalogue but gets no row in estoquee,
        // which gives the tests an item without stock at its location.
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Tipo_de_Uso, Unidade, Localizacao, VidaUtil, valordia) VALUES "
                          "('00000020', 'Luva', 5, 'Individual', 'PAR', 'A1', 90, 0.5), "
                          "('00000021', 'Bota', 4, 'Individual', 'PAR', 'B2', 365, 0), "
                          "('00000022', 'Óculos', 3, 'Individual', 'UN', 'C3', 30, 0)"));
        // The locations add up to the catalogue totals, 2 + 3 = 5 for Luva and 4 for Bota, so a
        // test can tell which of the two figures a check is made against.
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 2), ('00000020', 'B2', 3), "
                          "('00000021', 'B2', 4)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade, Tipo_de_uso, Unidade, Localizacao, VidaUtil) VALUES "
                          "('00000020', 'Alicate', 2, 'Coletivo', 'UN', 'A1', 365), "
                          "('00000040', 'Gerador', 5, 'Coletivo', 'UN', 'A1', 720)"));
        // Gerador has 1 at A1 and 4 at B2. The single unit at A1 is what separates a read by code,
        // which stops at the location's stock, from a read by asset number, which goes beyond it.
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 2), ('00000040', 'A1', 1), "
                          "('00000040', 'B2', 4)"));
        // Five of the units at A1 are not decommissioned, although the stock there says 1; P5 is
        // decommissioned and P6 stands at B2. The tests take P1 to P4 and P7 out of use one by one
        // for different reasons.
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, local, desmobilizado) VALUES ('00000040', 'P1', 'A1', 'N'), "
                          "('00000040', 'P2', 'A1', 'N'), ('00000040', 'P3', 'A1', 'N'), ('00000040', 'P4', 'A1', 'N'), "
                          "('00000040', 'P5', 'A1', 'S'), ('00000040', 'P6', 'B2', 'N'), ('00000040', 'P7', 'A1', 'N')"));
        // The same number P1 as a tool unit, under another kind and at another location.
        QVERIFY(tdb->exec("INSERT INTO indiepi (Codigo, Patrimonio, local, desmobilizado) VALUES ('00000021', 'P1', 'B2', 'N')"));
        // Fita gets no row in estoquei, so a read of it meets an item without stock at its
        // location.
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade, Tipo_de_uso, Localizacao, vidautil) VALUES "
                          "('00000030', 'Pilha', 10, 'Consumo', 'A1', 10), ('00000031', 'Fita', 1, 'Consumo', 'C3', 10)"));
        QVERIFY(tdb->exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000030', 'A1', 10)"));
    }

    // --- employee ---

    void identification_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("padded");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("found, padded") << "1" << "00000001" << true << "";
        QTest::newRow("dismissed") << "3" << "00000003" << false << "Este empregado está registrado como DEMITIDO.";
        QTest::newRow("unknown") << "99" << "00000099" << false << "Empregado não encontrado!";
        QTest::newRow("none") << "" << "00000000" << false << "";
    }
    // The typed number is padded to eight digits even when it is refused or empty: 3 becomes
    // 00000003 and nothing becomes eight zeros. An empty field is turned down without a message,
    // while a refusal that has one closes by itself after 3 seconds and clears the field.
    void identification()
    {
        QFETCH(QString, typed);
        QFETCH(QString, padded);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        BarcodeDelivery d(db());
        const EmployeeLookup e = d.identifica(typed);
        QCOMPARE(e.matricula, padded);
        QCOMPARE(e.accepted, accepted);
        QCOMPARE(e.message ? e.message->text : QString(), message);
        if (e.message) {
            QCOMPARE(int(e.message->form), int(Outcome::SelfClosing));
            QCOMPARE(e.message->msec, 3000);
            QVERIFY(e.clearField);
        }
    }

    // --- reads by code ---

    // Three reads of an item with 2 at its location: the third is refused, the counters
    // stay at 2 and 0; the location box follows the item's own location.
    void thirdReadRefused()
    {
        BarcodeDelivery d(db());
        // The box shows C3, but Luva is kept at A1, so both reads hand back A1 as the location to
        // show.
        for (int i = 0; i < 2; ++i) {
            const ReadResult r = d.leCodigo(itemkind::epis(), "20", "C3", ana());
            QVERIFY(r.added);
            QCOMPARE(r.local.value_or(QString()), QStringLiteral("A1"));
        }
        const ReadResult r = d.leCodigo(itemkind::epis(), "20", "A1", ana());
        QVERIFY(!r.added);
        QCOMPARE(texts(r.messages), QStringList{"Quantidade insuficiente no estoque!"});
        QCOMPARE(int(r.messages.first().form), int(Outcome::SelfClosing));
        QCOMPARE(r.messages.first().msec, 1000);
        // The stock figure is the 2 at A1, not the 5 of the catalogue. Two rows of 1 leave 2 - 2 =
        // 0, and the refused read changes none of the three counters.
        QCOMPARE(r.qtEstoque, 2.0);
        QCOMPARE(r.nesteEnvio, 2.0);
        QCOMPARE(r.saldo, 0.0);
        QCOMPARE(d.rows().size(), 2);
        QCOMPARE(d.rows().first().codigo, QStringLiteral("00000020"));
        QCOMPARE(d.rows().first().local, QStringLiteral("A1"));
        QCOMPARE(d.rows().first().quantidade, 1.0);
        QCOMPARE(d.rows().first().data, kToday);
    }

    // An empty message stands for a read that is accepted. The last column says whether the typed
    // code stays in the field, which is expected only when the location is missing, since then the
    // code itself need not be typed again.
    void codeRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("localBox");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("keepsField");
        QTest::newRow("no location chosen") << "E" << "20" << "" << "" << "Local de armazenagem não informada!" << true;
        QTest::newRow("EPI unknown") << "E" << "77" << "A1" << "" << "EPI não cadastrado!" << false;
        QTest::newRow("tool unknown") << "F" << "77" << "A1" << "" << "Ferramenta não cadastrada!" << false;
        QTest::newRow("no stock row") << "E" << "22" << "A1" << "" << "Quantidade insuficiente no estoque!" << false;
        QTest::newRow("misc no stock row") << "I" << "31" << "A1" << "" << "Quantidade insuficiente!" << false;
        QTest::newRow("blocked") << "F" << "40" << "A1"
                                 << "INSERT INTO bloqueio (Codigo, Tipo, Matricula) VALUES ('00000040', 'F', '00000001')"
                                 << "Ferramenta bloqueada para este empregado!" << false;
        // The block is on the tool with code 00000020, so the EPI with the same code must still go
        // through: blocks are matched by kind as well as by code.
        QTest::newRow("blocked, other kind") << "E" << "20" << "A1"
                                 << "INSERT INTO bloqueio (Codigo, Tipo, Matricula) VALUES ('00000020', 'F', '00000001')"
                                 << "" << false;
        // The employee is tied to K1, and init has emptied descricaokit, so no item belongs to
        // that kit.
        QTest::newRow("kit only") << "F" << "40" << "A1"
                                  << "UPDATE empregados SET somentekit = 'S', kitvincula = 'K1' WHERE Matricula = '00000001'"
                                  << "Ferramenta não pertence ao kit deste empregado!" << false;
    }
    void codeRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, localBox);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(bool, keepsField);
        // Has to run before ana() below, or the kit restriction would be missing from the employee
        // handed to the read.
        if (!setup.isEmpty())
            QVERIFY(tdb->exec(setup));
        BarcodeDelivery d(db());
        const ReadResult r = d.leCodigo(kindOf(kind), code, localBox, ana());
        QCOMPARE(texts(r.messages).join("|"), message);
        QCOMPARE(r.added, message.isEmpty());
        QCOMPARE(!r.clearField, keepsField);
    }

    // --- reads by asset number ---

    void assetReads()
    {
        BarcodeDelivery d(db());
        // A tool with 1 at its location and 5 in all: a second unit is admitted, Saldo -1.
        ReadResult r = d.lePatrimonio(itemkind::tools(), "P1", "A1");
        QVERIFY(r.added);
        QCOMPARE(r.saldo, 0.0);
        r = d.lePatrimonio(itemkind::tools(), "P2", "A1");
        QVERIFY2(r.added, qPrintable(texts(r.messages).join("|")));
        // Two listed units against 1 at the location give 1 - 2 = -1. The same item read by code
        // would be refused at this point, so the two ways of reading do not share one stock check.
        QCOMPARE(r.qtEstoque, 1.0);
        QCOMPARE(r.nesteEnvio, 2.0);
        QCOMPARE(r.saldo, -1.0);
        QCOMPARE(d.rows().size(), 2);
        QCOMPARE(d.rows().at(1).patrimonio, QStringLiteral("P2"));
        // The same number again is refused for the kind, accepted under another kind.
        r = d.lePatrimonio(itemkind::tools(), "P1", "A1");
        QCOMPARE(texts(r.messages), QStringList{"Ferramenta com este patrimônio já está na lista de entrega!"});
        // This P1 is the Bota unit kept at B2, while the box says A1: the differing location does
        // not stop a read by asset number.
        r = d.lePatrimonio(itemkind::epis(), "P1", "A1");
        QVERIFY2(r.added, qPrintable(texts(r.messages).join("|")));
        // Not found: the field keeps its text.
        r = d.lePatrimonio(itemkind::tools(), "ZZ9", "A1");
        QCOMPARE(texts(r.messages), QStringList{"Ferramenta com este patrimônio não encontrada"});
        QVERIFY(!r.clearField);
    }

    // Each row takes P3 out of use in a different way. An empty state leaves the exact word open,
    // and the test then checks only how the message starts and that it does not call the unit
    // available.
    void assetNotAvailable_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("state");
        QTest::newRow("held") << "INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Patrimonio, Quantidade, NumeroResp) "
                                 "VALUES ('00000002', '00000040', '2026-12-01', '08:00', 'P3', 1, 5)" << "Em uso";
        QTest::newRow("maintenance") << "INSERT INTO manutencao (Codigo, Tipo, Patrimonio, DataEntrada, Quantidade) VALUES "
                                        "('00000040', 'F', 'P3', '2026-12-01', 1)" << "";
        QTest::newRow("decommissioned") << "UPDATE indifer SET desmobilizado = 'S' WHERE Patrimonio = 'P3'" << "Desmobilizado";
    }
    void assetNotAvailable()
    {
        QFETCH(QString, setup);
        QFETCH(QString, state);
        QVERIFY(tdb->exec(setup));
        BarcodeDelivery d(db());
        const ReadResult r = d.lePatrimonio(itemkind::tools(), "P3", "A1");
        QVERIFY(!r.added);
        QCOMPARE(r.messages.size(), 1);
        QVERIFY2(r.messages.first().text.startsWith("Ferramenta com o patrimônio P3 está com o status de "),
                 qPrintable(r.messages.first().text));
        // The expected text ends with a blank after the state, which is part of the message and
        // must not be trimmed from the comparison.
        if (!state.isEmpty())
            QCOMPARE(r.messages.first().text, "Ferramenta com o patrimônio P3 está com o status de " + state + " ");
        QVERIFY(!r.messages.first().text.contains(QStringLiteral("À disposição")));
    }

    // --- the row panel ---

    void panelCaAndClose()
    {
        // Three validities for one item: 111 ends today, 222 and 333 end later. Sorted with the
        // newest first they get the indexes 333 = 0, 222 = 1 and 111 = 2, which are the numbers
        // passed when the panel is closed.
        QVERIFY(tdb->exec("INSERT INTO aquisicoes (Item, Tipo, CA, Dataca) VALUES ('00000020', 'E', '111', '2026-12-19'), "
                          "('00000020', 'E', '222', '2027-06-30'), ('00000020', 'E', '333', '2027-12-31')"));
        BarcodeDelivery d(db());
        QVERIFY(d.leCodigo(itemkind::epis(), "20", "A1", ana()).added);
        const int id = d.rows().first().id;
        RowPanel p = d.abrePainel(id, "A1");
        QCOMPARE(p.cas.choices.size(), 3);
        QCOMPARE(p.cas.defaultIndex, 0); // newest validity first
        QCOMPARE(p.caBoxText, QStringLiteral("333 - Dt Vencto: 31/12/2027"));
        // The CA valid until today: kept with validity 30/12/1899; no return date: 30/12/1899.
        d.fechaPainel(p, "", QDate(), 2);
        // Index 2 is 111. Its validity is not stored as 2026-12-19, and the date left empty in the
        // panel is stored as 30/12/1899 instead of staying invalid.
        QCOMPARE(d.rows().first().ca, QStringLiteral("111"));
        QCOMPARE(d.rows().first().validade, QDate(1899, 12, 30));
        QCOMPARE(d.rows().first().dataDevolucao, QDate(1899, 12, 30));
        p = d.abrePainel(id, "A1");
        QCOMPARE(p.caBoxText, QStringLiteral("111 - Dt Vencto: 30/12/1899"));
        // A valid CA picked: opened again, the default is the row's own CA.
        d.fechaPainel(p, "", QDate(2027, 1, 5), 1);
        QCOMPARE(d.rows().first().ca, QStringLiteral("222"));
        QCOMPARE(d.rows().first().validade, QDate(2027, 6, 30));
        p = d.abrePainel(id, "A1");
        QCOMPARE(p.cas.defaultIndex, 1);
        QCOMPARE(p.caBoxText, QStringLiteral("222 - Dt Vencto: 30/06/2027"));
        // -1 means that no CA was picked. The row keeps 222, while the return date from the same
        // call is still taken over.
        d.fechaPainel(p, "", QDate(2027, 1, 5), -1);
        QCOMPARE(d.rows().first().ca, QStringLiteral("222"));
        QCOMPARE(d.rows().first().dataDevolucao, QDate(2027, 1, 5));
    }

    // Without any CA the panel offers no choice and closing it leaves the validity invalid. The
    // 30/12/1899 of the previous test is written only when a CA was there to pick.
    void panelWithoutCAs()
    {
        BarcodeDelivery d(db());
        QVERIFY(d.leCodigo(itemkind::epis(), "21", "B2", ana()).added);
        const RowPanel p = d.abrePainel(d.rows().first().id, "B2");
        QVERIFY(p.cas.choices.isEmpty());
        QVERIFY(p.caBoxText.isEmpty());
        d.fechaPainel(p, "", QDate(), -1);
        QVERIFY(d.rows().first().ca.isEmpty());
        QVERIFY(!d.rows().first().validade.isValid());
    }

    // Units offered: free at the location shown, not on another row of the list, not in
    // maintenance, lent, written off, decommissioned, under calibration or elsewhere.
    void panelUnits()
    {
        QVERIFY(tdb->exec("INSERT INTO manutencao (Codigo, Tipo, Patrimonio, Quantidade) VALUES ('00000040', 'F', 'P3', 1)"));
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Codigo, tipo, patrimonio, datadevol) VALUES ('00000040', 'F', 'P4', NULL)"));
        QVERIFY(tdb->exec("INSERT INTO afericao (Codigo, patrimonio, data) VALUES ('00000040', 'P7', NULL)"));
        BarcodeDelivery d(db());
        QVERIFY(d.lePatrimonio(itemkind::tools(), "P1", "A1").added);
        QVERIFY(d.leCodigo(itemkind::tools(), "40", "A1", ana()).added == false); // 1 at A1, one unit listed
        // Appended directly, because a read by code is refused here. The row has no asset number,
        // so opening its panel has to work out which units could still be given to it.
        CaptadoRow free;
        free.codigo = "00000040";
        free.nome = "Gerador";
        free.tipo = 'F';
        free.local = "A1";
        const int id = d.append(free);
        const RowPanel p = d.abrePainel(id, "A1");
        // P1 is on another row, P3 in maintenance, P4 lent, P5 decommissioned, P6 at B2 and P7
        // under calibration, which leaves P2. The list ends with an empty entry, and the row,
        // having no unit yet, shows an empty text.
        QCOMPARE(p.units, (QStringList{"P2", ""}));
        QCOMPARE(p.unitText, QString());
    }

    // Two rows of an unnumbered EPI (2 and 1) with 4 at the location: the second may go
    // to 2, not to 3; 0 and -1 are refused, in the panel and in the grid.
    void panelQuantity()
    {
        QVERIFY(tdb->exec("UPDATE estoquee SET Quantidade = 4 WHERE Codigo = '00000021'"));
        BarcodeDelivery d(db());
        QVERIFY(d.leCodigo(itemkind::epis(), "21", "B2", ana()).added);
        QVERIFY(d.leCodigo(itemkind::epis(), "21", "B2", ana()).added);
        // Panels and the grid address a row by its id and not by its position, so both ids are
        // taken before the quantities change.
        const int first = d.rows().at(0).id;
        const int second = d.rows().at(1).id;
        QVERIFY(d.verificaQuantidade(d.abrePainel(first, "B2"), 2).passed());
        RowPanel p = d.abrePainel(second, "B2");
        // The quantity on the other rows of the same item, here the first row raised to 2. A new
        // quantity is judged together with it: 2 + 2 = 4 fits the 4 at B2, 2 + 3 = 5 does not.
        QCOMPARE(p.others, 2.0);
        QVERIFY(d.verificaQuantidade(p, 2).passed());
        // A check that passes also writes the quantity into the row; after a refusal the old value
        // stays, as the checks below show.
        QCOMPARE(d.rows().at(1).quantidade, 2.0);
        p = d.abrePainel(second, "B2");
        const Outcome o = d.verificaQuantidade(p, 3);
        QCOMPARE(o.text, QStringLiteral("Quantidade insuficiente no estoque!"));
        QCOMPARE(d.rows().at(1).quantidade, 2.0);
        for (double q : {0.0, -1.0}) {
            QCOMPARE(d.verificaQuantidade(p, q).text, QStringLiteral("Quantidade deve ser maior que 0!"));
            QCOMPARE(d.rows().at(1).quantidade, 2.0);
            // The grid takes another method than the panel, but must give the same message and
            // leave the row alone in the same way.
            QCOMPARE(d.alteraQuantidade(second, q).text, QStringLiteral("Quantidade deve ser maior que 0!"));
            QCOMPARE(d.rows().at(1).quantidade, 2.0);
        }
        QVERIFY(d.alteraQuantidade(second, 1).passed());
        QCOMPARE(d.rows().at(1).quantidade, 1.0);
    }

    void typedAsset_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        // The blanks around P2 must be ignored, or the unit would be reported as not found.
        QTest::newRow("free") << "F" << " P2 " << "";
        QTest::newRow("unknown tool") << "F" << "X9" << "Ferramenta com este patrimônio não encontrada";
        QTest::newRow("unknown EPI") << "E" << "X9" << "EPI com este patrimônio não encontrada";
        QTest::newRow("unknown misc") << "I" << "X9" << "Item com este patrimônio não encontrada";
        QTest::newRow("held") << "F" << "P3" << "Ferramenta com este patrimônio não está disponível";
    }
    // Bruno holds P3, so that number exists but is not free, and its message differs from that of
    // a number nobody has. The text for an unknown number names the kind, so it is checked for all
    // three kinds.
    void typedAsset()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QVERIFY(tdb->exec("INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Patrimonio, Quantidade, NumeroResp) "
                          "VALUES ('00000002', '00000040', '2026-12-01', '08:00', 'P3', 1, 5)"));
        BarcodeDelivery d(db());
        QCOMPARE(d.verificaPatrimonioDigitado(kindOf(kind), answer).text, message);
    }

    // --- recording ---

    // Tool and EPI rows with "EPI" ticked: only the EPI rows go, the tool of the same
    // code stays; pending row, catalogue and location fall; CA empty, 30/12/1899.
    void recordsTheTickedKind()
    {
        BarcodeDelivery d(db());
        QVERIFY(d.leCodigo(itemkind::epis(), "20", "A1", ana()).added);
        QVERIFY(d.leCodigo(itemkind::tools(), "20", "A1", ana()).added);
        // Both rows carry code 00000020. Only the kind passed here decides which of them is
        // recorded and which stays in the list.
        const PassResult p = d.registra(itemkind::epis(), context());
        QCOMPARE(p.recorded, 1);
        QVERIFY(p.messages.isEmpty());
        QCOMPARE(d.rows().size(), 1);
        QCOMPARE(d.rows().first().tipo, QChar('F'));
        // Sector, supervisor and contract come from Ana's row, reason and clerk from the context.
        // The life of 90 and the daily value of 0.5 come from the catalogue, since idvidafu has no
        // entry for this item, and the creation date comes from the fixed clock.
        QCOMPARE(tdb->count("aenviarepi", "Codigo = '00000020' AND Quantidade = 1 AND Matricula = '00000001' AND Setor = 'Obra 1' "
                                          "AND Supervisor = 'Carlos' AND Contrato = 'CT1' AND Motivo = 'Troca' AND PResponsa = 'clerk' "
                                          "AND Local = 'A1' AND COALESCE(CA, '') = '' AND DtVenceCA = '1899-12-30' "
                                          "AND DataCriacao = '2026-12-19' AND VidaUtil = 90 AND valordia = 0.5"), 1);
        // One unit leaves both figures: 5 - 1 = 4 in the catalogue and 2 - 1 = 1 at A1. The tool's
        // total stays at 2, which shows that the stock was taken from the right kind.
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000020'"), 4.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000020' AND Local = 'A1'"), 1.0);
        QCOMPARE(tdb->count("ferramentas"), 0);
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000020'"), 2.0);
        QCOMPARE(BarcodeDelivery::textoEntregas(p.recorded), QStringLiteral("Entregas de 1 ao empregado!"));
    }

    // An item whose location has no stock row: the row is created with the negative
    // quantity (a location registered, no stock there).
    void belowZeroAtTheLocation()
    {
        BarcodeDelivery d(db());
        CaptadoRow r;
        r.codigo = "00000022";
        r.nome = "Óculos";
        r.tipo = 'E';
        r.local = "C3";
        r.quantidade = 2;
        r.data = kToday;
        r.hora = QTime(9, 30);
        // Put into the list directly, because a read by code would refuse an item without stock at
        // its location. The recording pass does not repeat that refusal.
        d.append(r);
        const PassResult p = d.registra(itemkind::epis(), context());
        QCOMPARE(p.recorded, 1);
        // The missing row counts as 0, so 0 - 2 = -2 at C3, while the catalogue total falls from 3
        // to 1. The two figures move by the same amount even though one of them goes below zero.
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000022' AND Local = 'C3'"), -2.0);
        QCOMPARE(num("SELECT Quantidade FROM epi WHERE Codigo = '00000022'"), 1.0);
    }

    // A row the pending table cannot hold soundly is not recorded, the clerk is told why,
    // and nothing moves (no day read is today's; a day outside every list is refused).
    void refusesWhatItCannotStore_data()
    {
        // Each row spoils either the quantity or the date and keeps the other valid. An empty
        // message means that only the number of messages is checked and not the wording.
        QTest::addColumn<double>("q");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("message");
        QTest::newRow("-1") << -1.0 << kToday << "";
        QTest::newRow("0") << 0.0 << kToday << "";
        QTest::newRow("NaN") << std::nan("") << kToday << "";
        QTest::newRow("1e15") << 1e15 << kToday << "Quantidade inválida.";
        QTest::newRow("year 1") << 1.0 << QDate(1, 1, 1) << "Data inválida.";
        QTest::newRow("year 9999") << 1.0 << QDate(9999, 12, 31) << "Data inválida.";
    }
    void refusesWhatItCannotStore()
    {
        QFETCH(double, q);
        QFETCH(QDate, data);
        QFETCH(QString, message);
        // Sums over the whole tables are taken before the pass, so a movement booked on a
        // different code or location would show as well.
        const double total = num("SELECT SUM(Quantidade) FROM epi");
        const double located = num("SELECT SUM(Quantidade) FROM estoquee");
        BarcodeDelivery d(db());
        CaptadoRow r;
        r.codigo = "00000022";
        r.nome = "Óculos";
        r.tipo = 'E';
        r.local = "C3";
        r.quantidade = q;
        r.data = data;
        r.hora = QTime(9, 30);
        d.append(r);
        // The rejected row gives exactly one message, and neither the pending table nor the two
        // stock sums may change.
        const PassResult p = d.registra(itemkind::epis(), context());
        QCOMPARE(p.recorded, 0);
        QCOMPARE(p.messages.size(), 1);
        if (!message.isEmpty())
            QVERIFY2(p.messages.first().text.endsWith(message), qPrintable(p.messages.first().text));
        QCOMPARE(tdb->count("aenviarepi"), 0);
        QCOMPARE(num("SELECT SUM(Quantidade) FROM epi"), total);
        QCOMPARE(num("SELECT SUM(Quantidade) FROM estoquee"), located);
    }

    void sopatri()
    {
        BarcodeDelivery d(db());
        // Builds a tool row at A1 and appends it without any read, so that quantities and missing
        // asset numbers a read would not produce can be put in the list.
        auto row = [&](const QString &codigo, const QString &nome, double q, const QString &pat) {
            CaptadoRow r;
            r.codigo = codigo;
            r.nome = nome;
            r.tipo = 'F';
            r.local = "A1";
            r.quantidade = q;
            r.patrimonio = pat;
            r.data = kToday;
            r.hora = QTime(9, 0);
            return d.append(r);
        };
        // In the order of Nome: Alicate (1), Gerador without asset (held back),
        // Gerador P1 (recorded), Martelo 3 (stops), Zarabatana (stays).
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade, Localizacao) VALUES ('00000050', 'Martelo', 9, 'A1'), "
                          "('00000051', 'Zarabatana', 9, 'A1')"));
        row("00000020", "Alicate", 1, "");
        row("00000040", "Gerador", 1, "");
        row("00000040", "Gerador", 1, "P1");
        row("00000050", "Martelo", 3, "");
        row("00000051", "Zarabatana", 1, "");
        // With the flag set, two rules apply. Gerador has numbered units, so its row without an
        // asset is skipped with a message and the pass goes on; Alicate has none in indifer and is
        // recorded without. A quantity other than 1 ends the pass, so Martelo with 3 stops it and
        // Zarabatana is not reached.
        const PassResult p = d.registra(itemkind::tools(), context(true));
        QCOMPARE(p.recorded, 2);
        QVERIFY(p.stopped);
        QCOMPARE(texts(p.messages), (QStringList{"Patrimônio do item Gerador deve ser informado!", "Quantidade deve ser 1 (uma)!"}));
        // The skipped row, the row that stopped the pass and the row after it stay, in the order
        // of their names.
        QCOMPARE(d.rows().size(), 3);
        QCOMPARE(d.rows().at(0).nome, QStringLiteral("Gerador"));
        QVERIFY(d.rows().at(0).patrimonio.isEmpty());
        QCOMPARE(d.rows().at(1).nome, QStringLiteral("Martelo"));
        QCOMPARE(d.rows().at(2).nome, QStringLiteral("Zarabatana"));
        QCOMPARE(tdb->count("ferramentas"), 2);
        // The custody row takes its site from the employee's sector and its unit of measure from
        // the catalogue.
        QCOMPARE(tdb->count("ferramentas", "Patrimonio = 'P1' AND Canteiro = 'Obra 1' AND Unidade = 'UN'"), 1);
    }

    // The life of the position group when above 0, else the catalogue's.
    void groupLife_data()
    {
        QTest::addColumn<int>("groupLife");
        QTest::addColumn<int>("expected");
        QTest::newRow("group 180") << 180 << 180;
        QTest::newRow("group 0") << 0 << 90;
    }
    void groupLife()
    {
        QFETCH(int, groupLife);
        QFETCH(int, expected);
        // Ana is a Soldador, whose group is SOLDA, so this entry applies to her for this one EPI.
        // With 180 it replaces the catalogue's 90; with 0 it counts as not set and 90 is used.
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO idvidafu (grupo, tipo, codigo, vidautil) VALUES ('SOLDA', 'E', '00000020', %1)")
                              .arg(groupLife)));
        BarcodeDelivery d(db());
        QVERIFY(d.leCodigo(itemkind::epis(), "20", "A1", ana()).added);
        QCOMPARE(d.registra(itemkind::epis(), context()).recorded, 1);
        QCOMPARE(num("SELECT VidaUtil FROM aenviarepi"), double(expected));
        // The employee's group is also left in the shared session, where other code can read it.
        QCOMPARE(session().GrupoCargoAtual, QStringLiteral("SOLDA"));
    }

    // Two reads of the same minute merge into one pending row.
    void mergesTheSameMinute()
    {
        // The fixed clock stands at 10:00, so both reads carry the same date and time although
        // they are recorded in two passes. The second pass must add 1 to the row of the first,
        // giving 2, and take stock each time: 4 - 1 - 1 = 2.
        BarcodeDelivery d(db());
        QVERIFY(d.leCodigo(itemkind::epis(), "21", "B2", ana()).added);
        QCOMPARE(d.registra(itemkind::epis(), context()).recorded, 1);
        QVERIFY(d.leCodigo(itemkind::epis(), "21", "B2", ana()).added);
        QCOMPARE(d.registra(itemkind::epis(), context()).recorded, 1);
        QCOMPARE(tdb->count("aenviarepi"), 1);
        QCOMPARE(num("SELECT Quantidade FROM aenviarepi"), 2.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquee WHERE Codigo = '00000021'"), 2.0);
    }

    // A failure forced on the third row: rows 1 and 2 recorded, row 3 left in the list
    // with its stock untouched and its error reported; row 4 goes on.
    void failureOnTheThirdRow()
    {
        // The trigger makes the database itself reject one insert, so the error comes up in the
        // middle of the row's transaction, as a real failure would, and not from a check made
        // beforehand.
        QVERIFY(tdb->exec("CREATE TRIGGER falha_terceira BEFORE INSERT ON saidainsumos FOR EACH ROW "
                          "BEGIN IF NEW.Patrimonio = 'FALHA' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha forçada'; "
                          "END IF; END"));
        BarcodeDelivery d(db());
        for (int i = 0; i < 4; ++i) {
            CaptadoRow r;
            r.codigo = "00000030";
            r.nome = QStringLiteral("Pilha %1").arg(i + 1);
            r.tipo = 'I';
            r.local = "A1";
            r.quantidade = 1;
            r.patrimonio = i == 2 ? "FALHA" : "";
            r.data = kToday;
            // A minute of its own for each row, 9:00 to 9:03, keeps them from merging into one
            // pending row, so the three successes can be counted.
            r.hora = QTime(9, i);
            d.append(r);
        }
        // The third row's unit does not exist as a unit: bypass the claim with a real unit row.
        QVERIFY(tdb->exec("INSERT INTO indiidi (Codigo, Patrimonio, local, desmobilizado) VALUES ('00000030', 'FALHA', 'A1', 'N')"));
        const PassResult p = d.registra(itemkind::miscellaneous(), context());
        QCOMPARE(p.recorded, 3);
        QCOMPARE(p.messages.size(), 1);
        QVERIFY2(p.messages.first().text.contains("falha"), qPrintable(p.messages.first().text));
        QCOMPARE(int(p.messages.first().form), int(Outcome::ErrorBox));
        QCOMPARE(d.rows().size(), 1);
        QCOMPARE(d.rows().first().nome, QStringLiteral("Pilha 3"));
        QCOMPARE(tdb->count("saidainsumos"), 3);
        // Three rows of 1 went out, so both figures fall from 10 to 7. A 6 would mean that the
        // failed row's stock had not been rolled back.
        QCOMPARE(num("SELECT Quantidade FROM insumos WHERE Codigo = '00000030'"), 7.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquei WHERE Codigo = '00000030' AND Local = 'A1'"), 7.0);
    }

    // Two workstations list the same unit while it is free and record at once: one
    // custody; the other keeps its row, told the unit's state; stock falls once.
    void twoWorkstationsOneUnit()
    {
        BarcodeDelivery mine(db());
        QVERIFY(mine.lePatrimonio(itemkind::tools(), "P2", "A1").added);
        // Qt allows a connection to be used only in the thread that opened it, so the other
        // workstation gets the parameters and opens its own.
        const db::Params params = tdb->params();
        PassResult theirs;
        int theirRows = -1;
        // 0 means that the other thread has not read yet, 1 that its unit was listed, 2 that it
        // was refused. A refusal also ends the wait below, so the test fails at the comparison
        // instead of hanging.
        std::atomic<int> read{0};
        std::atomic<bool> go{false};
        std::thread other([&] {
            {
                // The connection and the list live in this inner block, so both are gone before
                // the named connection is taken down after it.
                QSqlDatabase c = db::connect(QStringLiteral("other"), params);
                BarcodeDelivery d(c);
                read = d.lePatrimonio(itemkind::tools(), "P2", "A1").added ? 1 : 2;
                while (!go)
                    QThread::yieldCurrentThread();
                RecordContext ctx;
                ctx.matricula = "00000002";
                ctx.usuario = "other";
                theirs = d.registra(itemkind::tools(), ctx);
                theirRows = d.rows().size();
            }
            db::disconnect(QStringLiteral("other"));
        });
        // Both lists must hold P2 before either side records. If one recorded first, the other's
        // read would be refused and there would be no race to test.
        while (!read)
            QThread::msleep(5);
        // Releases the other thread just before this one starts its own pass, so the two
        // recordings overlap as closely as possible.
        go = true;
        const PassResult p = mine.registra(itemkind::tools(), context());
        // theirs and theirRows are plain variables written by the thread; only after the join may
        // they be read here.
        other.join();
        QCOMPARE(read.load(), 1);
        // Which side wins is left open; the checks hold for either, because they look at the sum
        // and then pick the loser.
        QCOMPARE(p.recorded + theirs.recorded, 1);
        QCOMPARE(tdb->count("ferramentas", "Patrimonio = 'P2'"), 1);
        // Stock falls by one delivery only: 5 - 1 = 4 in the catalogue and 1 - 1 = 0 at A1.
        QCOMPARE(num("SELECT Quantidade FROM itens WHERE Codigo = '00000040'"), 4.0);
        QCOMPARE(num("SELECT Quantidade FROM estoquef WHERE Codigo = '00000040' AND Local = 'A1'"), 0.0);
        // The side that recorded nothing must be told why and must still have its row, so the
        // clerk can choose another unit.
        const PassResult &loser = p.recorded ? theirs : p;
        QCOMPARE(loser.messages.size(), 1);
        QVERIFY2(loser.messages.first().text.contains(QStringLiteral("Patrimônio P2 está Reservada!")),
                 qPrintable(loser.messages.first().text));
        QCOMPARE(p.recorded ? theirRows : int(mine.rows().size()), 1);
    }

    // The employee gone when recording: nothing is recorded.
    void employeeMissing()
    {
        BarcodeDelivery d(db());
        QVERIFY(d.leCodigo(itemkind::epis(), "20", "A1", ana()).added);
        RecordContext c = context();
        // The read was made for an employee who exists; only the recording names a number that is
        // not in the table. This shows that the pass looks the employee up again by itself.
        c.matricula = "00000099";
        const PassResult p = d.registra(itemkind::epis(), c);
        QVERIFY(p.employeeMissing);
        QCOMPARE(p.recorded, 0);
        QCOMPARE(tdb->count("aenviarepi"), 0);
    }
};

// No widget is used, so a plain QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestBarcodeDelivery)
#include "test_barcodedelivery.moc"
