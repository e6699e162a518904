// The delivery checks on a small fixture: refusals, warnings and information per
// kind, the period sums, the CA choices, the free units (and that the claim agrees),
// the items an employee holds, and the completion of typed choices.
#include "data/Db.h"
#include "data/status/UnitClaim.h"
#include "deliveries/rules/AvailableUnits.h"
#include "deliveries/rules/CaCompletion.h"
#include "deliveries/rules/DeliveryRules.h"
#include "deliveries/rules/HeldItems.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::deliveries;

namespace {
// Returns a pointer that the tests dereference without a null check, so a data row may only use a
// letter that fromLetter knows: "F", "E" or "I".
const ItemKind *kindOf(const QString &l) { return itemkind::fromLetter(l); }
// A fixed day instead of the system clock. Period starts and CA expiry are worked out from it, so
// the expected dates and sums in the fixtures hold on whatever day the tests run.
const QDate kToday(2026, 3, 15);
} // namespace

// The test functions share one database. Qt Test runs initTestCase first and then the slots in
// declaration order, calling a slot once per row of its _data partner. The catalogue, kit, group
// and CA rows inserted at the start stay for the whole run. Tests that need movement rows of their
// own empty those tables first, so a new test must not rely on movement rows left by an earlier
// one.
class TestDeliveryRules : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Dereferences tdb, so it may only be called once initTestCase has created the database.
    // QSqlDatabase is a handle: the copies returned here all use the same connection.
    QSqlDatabase db() const { return tdb->db(); }

private slots:
    // A failed check here makes Qt Test skip all the test functions, so a broken schema or fixture
    // row shows up once instead of as many misleading failures.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Employee 1 has no kit restriction and the group SOLDA through the job Soldador, employee
        // 2 may only take items of KIT A, and employee 3 has a dismissal date. Of the four rows in
        // dideduzov only the first two are open "E" releases: the third has a return date and the
        // fourth is of type "F". Changing a quantity, limit or date here changes expected values
        // in several tests below.
        const QStringList rows = {
            "INSERT INTO empregados (Matricula, Nome, Empresa, Cargo, Setor, somentekit, kitvincula, Dt_Demissao) VALUES "
            "('00000001', 'Ana', '', 'Soldador', 'Obra', 'N', NULL, NULL),"
            "('00000002', 'Bruno', '', 'Pedreiro', 'Obra', 'S', 'KIT A', NULL),"
            "('00000003', 'Caio', '', 'Soldador', 'Obra', 'N', NULL, '2026-01-10')",
            "INSERT INTO itens (Codigo, Nome, Quantidade, Localizacao, Limite, Periodo, VidaUtil) VALUES "
            "('00000010', 'Martelo', 10, 'A1', 0, 'Sem limite', 30),('00000011', 'Serrote', 5, 'A1', 0, NULL, 0)",
            "INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Limite, Periodo, VidaUtil, CA, Validade, grupoepi) VALUES "
            "('00000020', 'Luva', 50, 'A1', 5, 'Mensal', 60, '111', '2026-06-30', 'G1'),"
            "('00000021', 'Bota', 50, 'A1', 0, NULL, 0, NULL, NULL, 'G2'),"
            "('00000022', 'Capacete', 5, 'A1', 1, 'Sem limite', 0, '999', NULL, NULL)",
            "INSERT INTO insumos (Codigo, Nome, Quantidade, Localizacao, Limite, Periodo, vidautil) VALUES "
            "('00000030', 'Pilha', 100, 'A1', 4, 'Semanal', 0),('00000031', 'Fita', 100, 'A1', 0, NULL, 0)",
            "INSERT INTO bloqueio (Codigo, Tipo, Matricula) VALUES ('00000011', 'F', '00000002'), ('00000021', 'E', '00000001')",
            "INSERT INTO descricaokit (NomeKit, Ferramenta, Quantidade) VALUES ('KIT A', '00000010', 1), ('KIT A', '00000011', 1)",
            "INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES ('KIT A', 'G1', 1, 'G'), ('KIT A', '00000022', 1, NULL)",
            "INSERT INTO kit_insumos (NomeKit, Insumo, Quantidade) VALUES ('KIT A', '00000030', 1)",
            "INSERT INTO cargos (CARGO, grupo) VALUES ('Soldador', 'SOLDA'), ('Pedreiro', '')",
            "INSERT INTO idvidafu (grupo, tipo, codigo, vidautil, limite, periodo) VALUES "
            "('SOLDA', 'F', '00000010', 90, 0, 'Anual'), ('SOLDA', 'E', '00000020', 0, 8, 'Semanal')",
            "INSERT INTO dideduzov (Numero, Data, Matricula, Codigo, Quantidade, DataDevolve, Tipo) VALUES "
            "(1, '2026-03-01', '00000001', '00000020', 2, NULL, 'E'), (2, '2026-03-02', '00000001', '00000020', 1.6, NULL, 'E'),"
            "(3, '2026-03-02', '00000001', '00000020', 9, '2026-03-03', 'E'), (4, '2026-03-02', '00000001', '00000020', 9, NULL, 'F')",
            "INSERT INTO motivos (Motivo) VALUES ('Admissão'), ('Troca')",
            // CA choices of the glove: two purchases, one return, one CA never offered.
            "INSERT INTO aquisicoes (Contador, Item, Tipo, CA, Dataca) VALUES (1, '00000020', 'E', '111', '2026-06-30'),"
            "(2, '00000020', 'E', '222', NULL), (3, '00000020', 'E', '333', '2027-01-01'), (4, '00000020', 'E', '444', '2028-01-01'),"
            "(5, '00000020', 'F', '555', '2029-01-01')",
            "INSERT INTO retornoepi (Numero, Codigo, CA, dataca) VALUES (1, '00000020', '111', '2026-06-30'), (2, '00000020', '666', '2026-03-14')",
            "INSERT INTO semca (CA) VALUES ('444')",
        };
        // Each list entry is one complete SQL statement. QVERIFY returns from the function at the
        // first one that fails, so the later rows are then not inserted.
        for (const QString &s : rows)
            QVERIFY(tdb->exec(s));
    }

    void codesAndPeriods()
    {
        // The code is trimmed first and then filled with zeros on the left to eight characters.
        QCOMPARE(padCode(" 123 "), QStringLiteral("00000123"));
        // Empty input stays empty. Filling it up to "00000000" would turn a blank field into a
        // code that looks real.
        QCOMPARE(padCode(""), QString());
        // Each entry holds the word, the days used for deliveries and the days used by the limits
        // report. The two tables differ only for "Anual" (365 against 360) and "Bi-anual" (730
        // against 720). The lookup is case sensitive: "mensal" gives 0, just like an empty word or
        // "Sem limite".
        const QList<std::tuple<QString, int, int>> table = {
            {"Diária", 1, 1}, {"Semanal", 7, 7}, {"Quinzenal", 15, 15}, {"Mensal", 30, 30}, {"Bimensal", 60, 60},
            {"Trimestral", 90, 90}, {"Semestral", 180, 180}, {"Anual", 365, 360}, {"Bi-anual", 730, 720},
            {"Sem limite", 0, 0}, {"", 0, 0}, {"mensal", 0, 0}};
        for (const auto &[word, deliveries, report] : table) {
            QCOMPARE(diasDoPeriodo(word), deliveries);
            QCOMPARE(diasDoPeriodo(word, PeriodTable::LimitsReport), report);
        }
    }

    void itemChecks_data()
    {
        // The kit rows use employee 2, because that employee has somentekit 'S' and is tied to KIT
        // A. The other rows use employee 1, apart from the blocked kit member.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("refusal"); // the first rule that refuses, empty for none
        // "10" has to be padded to "00000010" before the lookup, otherwise the tool would not be
        // found.
        QTest::newRow("tool typed short is found") << "F" << "00000001" << "10" << "";
        QTest::newRow("tool missing") << "F" << "00000001" << "99" << "Ferramenta não cadastrada!";
        QTest::newRow("epi missing") << "E" << "00000001" << "99" << "Código de EPI não encontrado";
        QTest::newRow("misc missing") << "I" << "00000001" << "99" << "Item não cadastrado!";
        // The saw belongs to KIT A, but bloqueio has a row for it and employee 2. Being in the kit
        // does not lift a block.
        QTest::newRow("blocked although in the kit") << "F" << "00000002" << "00000011"
                                                     << "Ferramenta bloqueada para este empregado!";
        QTest::newRow("epi blocked") << "E" << "00000001" << "00000021" << "EPI bloqueado para este empregado!";
        QTest::newRow("kit: tool member") << "F" << "00000002" << "00000010" << "";
        QTest::newRow("kit: epi member") << "E" << "00000002" << "00000022" << "";
        // The glove's own code is not in KIT A. It passes because the kit has a row 'G1' with tipo
        // 'G', which names a group, and the glove's grupoepi is G1.
        QTest::newRow("kit: epi of the kit's group") << "E" << "00000002" << "00000020" << "";
        // The boot is blocked for employee 1 only, so for employee 2 the block check passes and
        // the kit check refuses: its group G2 is not in the kit.
        QTest::newRow("kit: epi of another group") << "E" << "00000002" << "00000021"
                                                   << "EPI não pertence ao kit deste empregado!";
        QTest::newRow("kit: misc member") << "I" << "00000002" << "00000030" << "";
        QTest::newRow("kit: misc not member") << "I" << "00000002" << "00000031"
                                              << "Item não pertence ao kit deste empregado!";
        // The tape is in no kit at all, yet it passes because employee 1 has somentekit 'N'.
        QTest::newRow("no kit restriction") << "I" << "00000001" << "00000031" << "";
    }
    void itemChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, matricula);
        QFETCH(QString, codigo);
        QFETCH(QString, refusal);
        const ItemKind &k = *kindOf(kind);
        const EmployeeInfo emp = carregaEmpregado(db(), matricula);
        QVERIFY(emp.found);
        const ItemInfo item = carregaItem(db(), k, codigo);
        // The padded code is filled in even when no item was found, as the rows with code "99"
        // show.
        QCOMPARE(item.codigo, padCode(codigo));
        // The order of the list decides which message counts: registered, then blocked, then kit.
        // The last two are only asked for an item that was found, so a missing item gives exactly
        // one refusal.
        QList<Outcome> outs{itemCadastrado(k, item)};
        if (item.found)
            outs << itemBloqueado(db(), k, item.codigo, emp.matricula) << somenteKit(db(), k, emp, item.codigo);
        QString first;
        // Only the first refusal is kept and has its form checked; later ones are passed over
        // because first is no longer empty. An item without a refusal leaves first empty, which
        // matches the empty text in the data rows.
        for (const Outcome &o : outs)
            if (o.refused() && first.isEmpty()) {
                first = o.text;
                // The EPI window's kit refusal closes by itself.
                QCOMPARE(o.form == Outcome::SelfClosing, kind == "E" && o.text.contains("kit"));
            }
        QCOMPARE(first, refusal);
    }

    void employeeAndReleases()
    {
        // "3" finds '00000003', so the employee number is padded in the same way as item codes.
        QVERIFY(empregadoDemitido(carregaEmpregado(db(), "3")).text.contains("DEMITIDO"));
        QVERIFY(empregadoDemitido(carregaEmpregado(db(), "1")).passed());
        QVERIFY(!carregaEmpregado(db(), "77").found);
        // Open "E" releases only: 2 + 1.6, shown as a whole number.
        const auto total = quantidadeLiberada(db(), itemkind::epis(), "00000001", "20");
        QVERIFY(total);
        // The returned row and the "F" row carry 9 each, so counting either by mistake would give
        // 12.6 instead of 3.6.
        QCOMPARE(*total, 3.6);
        // Rounding happens in the text only: 3.6 is shown as 4, while the returned total keeps its
        // fraction.
        QCOMPARE(textoLiberado(total), QStringLiteral("Liberado 4 para o empregado"));
        // With no open release for employee 2 the text is empty instead of "Liberado 0", and a
        // missing total gives the same empty text.
        QCOMPARE(textoLiberado(quantidadeLiberada(db(), itemkind::epis(), "00000002", "20")), QString());
        QCOMPARE(textoLiberado(std::nullopt), QString());
    }

    void groupLimits()
    {
        // A group row with limit 0 and a life of 90 changes only the life.
        GroupLimits g = limiteGrupoCargo(db(), itemkind::tools(), carregaItem(db(), itemkind::tools(), "10"), "Soldador");
        QCOMPARE(g.grupo, QStringLiteral("SOLDA"));
        // The catalogue says 30 days for the hammer, and the SOLDA row replaces that with 90.
        QCOMPARE(g.vidaUtil, 90);
        QCOMPARE(g.limite, 0.0);
        // The group row says 'Anual', but its period only applies together with a limit above 0.
        // With limit 0 the catalogue's "Sem limite" stays.
        QCOMPARE(g.periodo, QStringLiteral("Sem limite"));
        // A limit replaces the limit and the period; the catalogue's life stays.
        g = limiteGrupoCargo(db(), itemkind::epis(), carregaItem(db(), itemkind::epis(), "20"), "Soldador");
        // The group row has a life of 0, which means no value of its own, so the glove keeps the
        // 60 days of the catalogue. Life and limit are therefore replaced independently of each
        // other.
        QCOMPARE(g.vidaUtil, 60);
        QCOMPARE(g.limite, 8.0);
        QCOMPARE(g.periodo, QStringLiteral("Semanal"));
        // No group: the catalogue's values.
        g = limiteGrupoCargo(db(), itemkind::epis(), carregaItem(db(), itemkind::epis(), "20"), "Pedreiro");
        // Pedreiro does have a row in cargos, but with an empty group, and that is treated like
        // having no group.
        QCOMPARE(g.grupo, QString());
        QCOMPARE(g.limite, 5.0);
        QCOMPARE(g.periodo, QStringLiteral("Mensal"));
    }

    void periodSums()
    {
        // The sums below are exact, so rows left in these tables by another test would change
        // them.
        QVERIFY(tdb->truncate({"aenviarepi", "saidainsumos", "historicoenvios", "ferramentas"}));
        // Only the first row counts for employee 1 in the monthly period: the 7 lies before 13
        // February and the 4 belongs to employee 2.
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Quantidade) VALUES "
                          "('00000001', '00000020', '2026-03-01', 1), ('00000001', '00000020', '2026-02-01', 7),"
                          "('00000002', '00000020', '2026-03-10', 4)"));
        // The 2 is added to the pending 1 of the glove, while the 5 is left out because its type
        // is "F" and not "E".
        QVERIFY(tdb->exec("INSERT INTO historicoenvios (Matricula, Codigo, Tipo, Data, Quantidade) VALUES "
                          "('00000001', '00000020', 'E', '2026-03-10', 2), ('00000001', '00000020', 'F', '2026-03-10', 5),"
                          "('00000001', '00000030', 'I', '2026-03-14', 1)"));
        // A termed miscellaneous row is in the history as well: it counts once.
        QVERIFY(tdb->exec("INSERT INTO saidainsumos (Matricula, Codigo, Data, Quantidade, NumeroTermo) VALUES "
                          "('00000001', '00000030', '2026-03-14', 1, 12), ('00000001', '00000030', '2026-03-13', 2, 0),"
                          "('00000001', '00000030', '2026-03-12', 3, NULL), ('00000001', '00000030', '2026-03-15', 1, NULL)"));
        // Limit 5 "Mensal", 3 delivered in the last 30 days.
        const QDate start = inicioDoPeriodo("Mensal", kToday);
        // 30 days back from 15 March 2026 is 13 February, as February has 28 days that year.
        QCOMPARE(start, QDate(2026, 2, 13));
        const double got = verQtTem(db(), itemkind::epis(), "00000020", "00000001", start);
        QCOMPARE(got, 3.0);
        // The new quantity is added to what was already delivered: 3 + 3 = 6 is above the limit of
        // 5.
        QCOMPARE(limitePeriodo(5, 3, got).text, QStringLiteral("Excedeu o limite de entregas do item!"));
        // 2 + 3 = 5 reaches the limit exactly and still passes; only going above it is refused.
        QVERIFY(limitePeriodo(5, 2, got).passed());
        // A limit of 0 means there is no limit, so no quantity is refused.
        QVERIFY(limitePeriodo(0, 100, got).passed());
        // "Semanal" starts on 8 March, so all four rows of saidainsumos fall inside: 1 + 2 + 3 + 1
        // = 7. Adding the history copy of the termed row as well would give 8. A term number of 0
        // is treated like NULL, as a row without a term.
        QCOMPARE(verQtTem(db(), itemkind::miscellaneous(), "00000030", "00000001", inicioDoPeriodo("Semanal", kToday)), 7.0);
        // "Sem limite" counts today's deliveries only.
        QCOMPARE(inicioDoPeriodo("Sem limite", kToday), kToday);
        // Only the row dated 15 March is left, since the start day itself is part of the period.
        QCOMPARE(verQtTem(db(), itemkind::miscellaneous(), "00000030", "00000001", kToday), 1.0);
    }

    void quantity_data()
    {
        // The four flags at the end of each row are, in order, individual, clearAsset, reset and
        // limit. They are easy to swap by accident because the compiler sees four equal bool
        // values.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asset");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("individual");
        QTest::addColumn<bool>("clearAsset");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("limit");
        QTest::newRow("fine") << "E" << "2" << false << 5.0 << "" << "2" << false << false << false << true;
        // A decimal comma is accepted, and the field keeps the text as typed instead of a
        // converted form.
        QTest::newRow("decimal comma") << "E" << "1,5" << false << 5.0 << "" << "1,5" << false << false << false << true;
        // Text that is no number puts "1" back in the field and stops there: the entry is not
        // reset and the period check does not run.
        QTest::newRow("not a number") << "F" << "abc" << false << 5.0 << "Quantidade não é um valor válido!" << "1"
                                      << false << false << false << false;
        // The stock is 500 here, so the 100 that "1E2" converts to would fit. The refusal can only
        // come from the letter, a test that applies to miscellaneous items and not to tools.
        QTest::newRow("misc 1E2 converts but has a letter") << "I" << "1E2" << false << 500.0
                                                            << "Valor digitado não é válido" << "1" << false << false
                                                            << false << false;
        // Too little stock differs from invalid text: the entry is reset and the period check
        // still runs, with quantity 1.
        QTest::newRow("tool 1E2 is a hundred, above the stock") << "F" << "1E2" << false << 5.0
                                                                << "NÃO HÁ FERRAMENTAS SUFICIENTES NO ESTOQUE" << "1"
                                                                << false << false << true << true;
        // An asset number stands for a single unit. For a quantity of 2 the number is cleared, not
        // the quantity.
        QTest::newRow("two with an asset number") << "F" << "2" << true << 5.0 << "" << "2" << true << true << false
                                                  << true;
        QTest::newRow("misc keeps its asset number") << "I" << "2" << true << 5.0 << "" << "2" << true << false
                                                     << false << true;
        QTest::newRow("epi above the stock") << "E" << "6" << false << 5.0 << "NÃO HÁ EPI´S SUFICIENTES NO ESTOQUE"
                                             << "1" << false << false << true << true;
        QTest::newRow("misc above the stock") << "I" << "6" << false << 5.0 << "NÃO HÁ ITENS SUFICIENTES NO ESTOQUE"
                                              << "1" << false << false << true << true;
    }
    void quantity()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, asset);
        QFETCH(double, total);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(bool, individual);
        QFETCH(bool, clearAsset);
        QFETCH(bool, reset);
        QFETCH(bool, limit);
        const QuantityCheck c = saldoTotal(*kindOf(kind), text, asset, total);
        QCOMPARE(c.outcome.text, message);
        QCOMPARE(c.fieldText, field);
        QCOMPARE(c.individual, individual);
        QCOMPARE(c.clearAsset, clearAsset);
        QCOMPARE(c.resetEntry, reset);
        QCOMPARE(c.runLimit, limit);
        // The quantity is compared only for rows that reset the entry; for the others the message,
        // field text and flags are what is checked.
        if (reset)
            QCOMPARE(c.quantidade, 1.0); // the period check then runs with 1
    }

    void caChoices()
    {
        // The glove's catalogue row has CA 111 valid until 30/06/2026, which is what the default
        // choice is matched against.
        const ItemInfo glove = carregaItem(db(), itemkind::epis(), "20");
        const CaList list = listaCA(db(), glove);
        QStringList texts;
        for (const CaChoice &c : list.choices)
            texts << c.text;
        // Newest validity first, the purchase and the return of 111 once, 444 never, tools' 555 not.
        QCOMPARE(texts, QStringList({"333 - Dt Vencto: 01/01/2027", "111 - Dt Vencto: 30/06/2026",
                                     "666 - Dt Vencto: 14/03/2026", "222"}));
        // The EPI's own CA and validity choose the default.
        QCOMPARE(list.defaultIndex, 1);
        QCOMPARE(list.boxText, QStringLiteral("111 - Dt Vencto: 30/06/2026"));
        // Without a CA of its own: the first choice.
        ItemInfo noCa = glove;
        // Works on a copy and clears the CA alone; the validity date stays set and does not select
        // a choice by itself.
        noCa.ca.clear();
        QCOMPARE(listaCA(db(), noCa).boxText, QStringLiteral("333 - Dt Vencto: 01/01/2027"));
        // A CA that is not among the choices: no default.
        const CaList helmet = listaCA(db(), carregaItem(db(), itemkind::epis(), "22"));
        // The helmet has CA 999 in the catalogue but no purchase or return row, and its own CA is
        // not added to the list. Callers must therefore expect an empty list with index -1.
        QVERIFY(helmet.choices.isEmpty());
        QCOMPARE(helmet.defaultIndex, -1);

        // Collects the warning texts and adds "wrong form" for any warning that does not close by
        // itself after 3000 ms, so that one list comparison covers number, order, text and form.
        auto warnings = [](const QList<Outcome> &l) {
            QStringList s;
            for (const Outcome &o : l) {
                s << o.text;
                if (o.form != Outcome::SelfClosing || o.msec != 3000)
                    s << "wrong form";
            }
            return s;
        };
        QCOMPARE(warnings(validadeCA(list, 0, list.choices[0].text, kToday)), QStringList());
        // 666 expired on 14 March, the day before kToday. The text is in the list, so expiry is
        // the only warning.
        QCOMPARE(warnings(validadeCA(list, 2, list.choices[2].text, kToday)), QStringList({"CA vencido"}));
        // A choice without a date counts as 30/12/1899, and its bare text is not the listed form.
        QCOMPARE(warnings(validadeCA(list, 3, "222", kToday)), QStringList({"CA vencido", "CA não está na lista"}));
        // With index -1 there is no choice whose date could be tested, so a typed CA is only
        // reported as not listed.
        QCOMPARE(warnings(validadeCA(helmet, -1, "12345", kToday)), QStringList({"CA não está na lista"}));
        // Blank text means no CA was entered and gives no warning, although it is not in the list
        // either.
        QCOMPARE(warnings(validadeCA(list, -1, "  ", kToday)), QStringList());
        // Validity written with a delivery.
        QCOMPARE(dtVenceCA(kToday.addDays(-1), kToday, CaValidity::LaterThanToday), dataVazia());
        // The two modes differ only on the day of expiry itself: LaterThanToday gives the empty
        // date here, while TodayOrLater keeps the date.
        QCOMPARE(dtVenceCA(kToday, kToday, CaValidity::LaterThanToday), dataVazia());
        QCOMPARE(dtVenceCA(kToday, kToday, CaValidity::TodayOrLater), kToday);
        QCOMPARE(dtVenceCA(kToday.addDays(1), kToday, CaValidity::LaterThanToday), kToday.addDays(1));
        // An invalid date also becomes dataVazia(), so a CA without a validity is written in the
        // same way as an expired one.
        QCOMPARE(dtVenceCA(QDate(), kToday, CaValidity::TodayOrLater), dataVazia());
    }

    void reasonAndAsset()
    {
        QString filled;
        // The last argument is an output: when the reason field is empty and a default exists, the
        // default is written there.
        QVERIFY(motivoValido(db(), "Troca", "", &filled).passed());
        QCOMPARE(motivoValido(db(), "troca x", "", &filled).text, QStringLiteral("Motivo não está na lista"));
        QCOMPARE(motivoValido(db(), "", "", &filled).text, QStringLiteral("Motivo não informado!"));
        // An empty reason is refused only when there is no default either. With a default the
        // outcome is information, and the caller has to take the reason from filled.
        const Outcome d = motivoValido(db(), "", "Admissão", &filled);
        QCOMPARE(d.kind, Outcome::Information);
        QCOMPARE(d.text, QStringLiteral("Motivo padrão registrado!"));
        QCOMPARE(filled, QStringLiteral("Admissão"));

        // The rule asks for a quantity of exactly 1 and a non-empty asset number. The next checks
        // show that it applies only when both flags are true; if either is false, quantity 2
        // without a number passes.
        QCOMPARE(patrimonioObrigatorio(true, true, 2, "F1").text, QStringLiteral("Quantidade deve ser 1 (uma)!"));
        QCOMPARE(patrimonioObrigatorio(true, true, 1, "").text, QStringLiteral("Patrimônio é uma informação necessária!"));
        QVERIFY(patrimonioObrigatorio(true, false, 2, "").passed());
        QVERIFY(patrimonioObrigatorio(false, true, 2, "").passed());
        // This is a question to the user and not a refusal. It is asked for a quantity above 0
        // without an asset number; quantity 0 or a given number passes.
        QCOMPARE(patrimonioNaoInformado(2, "").form, Outcome::Question);
        QVERIFY(patrimonioNaoInformado(0, "").passed());
        QVERIFY(patrimonioNaoInformado(2, "F1").passed());

        // The balance comes before the wanted quantity: 3 out of 2 is refused, and taking the last
        // 2 out of 2 passes.
        QCOMPARE(saldoLocal(itemkind::epis(), 2, 3).text,
                 QStringLiteral("Não existem EPIs suficientes no estoque,\nRegistro cancelado. Verifique ..."));
        QVERIFY(saldoLocal(itemkind::epis(), 2, 2).passed());
        // No row at (item, location): 0, so every quantity is refused.
        QCOMPARE(saldoNoLocal(db(), itemkind::epis(), "00000020", "NOWHERE").value_or(-1), 0.0);
    }

    // A unit in each state, per kind: the free-unit list and the claim agree.
    void availableUnits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("tools") << "F";
        QTest::newRow("epis") << "E";
        QTest::newRow("misc") << "I";
    }
    void availableUnits()
    {
        QFETCH(QString, kind);
        const ItemKind &k = *kindOf(kind);
        // The pending table, the name of its date column and the table of open checks differ per
        // kind. Taking them from here lets one test body serve all three kinds.
        const ItemKindDelivery &d = itemkind::delivery(k);
        const QString code = "00000090";
        // Runs once per kind. Tables such as manutencao and emprestimos are shared between kinds
        // and the same code and unit names are used each time, so rows of the previous kind have
        // to go first.
        QVERIFY(tdb->truncate({k.unitsTable, d.pendingTable, k.custodyTable, "manutencao", "emprestimos", "irrecuperavel",
                               "afericao", "testes", "vendas"}));
        // Three units are special from the start: U09 is decommissioned, U10 is at location B2,
        // and U11 has NULL in desmobilizado, which counts as not decommissioned. The other states
        // come from the inserts that follow.
        QVERIFY(tdb->exec(QString("INSERT INTO %1 (Codigo, Patrimonio, local, desmobilizado) VALUES "
                                  "('%2', 'U01', 'A1', 'N'), ('%2', 'U02', 'A1', 'N'), ('%2', 'U03', 'A1', 'N'),"
                                  "('%2', 'U04', 'A1', 'N'), ('%2', 'U05', 'A1', 'N'), ('%2', 'U06', 'A1', 'N'),"
                                  "('%2', 'U07', 'A1', 'N'), ('%2', 'U08', 'A1', 'N'), ('%2', 'U09', 'A1', 'S'),"
                                  "('%2', 'U10', 'B2', 'N'), ('%2', 'U11', 'A1', NULL), ('%2', 'U12', 'A1', 'N')")
                              .arg(k.unitsTable, code)));
        QVERIFY(tdb->exec(QString("INSERT INTO %1 (Codigo, Patrimonio, Matricula, %2, Hora) VALUES ('%3', 'U02', '00000001', '2026-03-01', '08:00:00')")
                              .arg(d.pendingTable, d.pendingDate, code)));
        // Tools and EPIs record custody in a table of their own. For miscellaneous items
        // saidainsumos serves both purposes, and a term number, here 5, marks the row as held
        // instead of pending.
        if (k.custodyTable != d.pendingTable)
            QVERIFY(tdb->exec(QString("INSERT INTO %1 (Codigo, Patrimonio, Matricula, Data, Hora) VALUES ('%2', 'U03', '00000001', '2026-03-01', '08:00:00')")
                                  .arg(k.custodyTable, code)));
        else
            QVERIFY(tdb->exec(QString("INSERT INTO saidainsumos (Codigo, Patrimonio, Matricula, Data, Hora, NumeroTermo) VALUES ('%1', 'U03', '00000001', '2026-03-01', '08:00:00', 5)").arg(code)));
        QVERIFY(tdb->exec(QString("INSERT INTO manutencao (Cont, Codigo, Tipo, Patrimonio, DataEntrada, Hora) VALUES (1, '%1', '%2', 'U04', '2026-03-02', '08:00:00')").arg(code, kind)));
        // U05 is on loan because DataDevol is NULL. U06 has come back, so its loan row must not
        // keep it from being free.
        QVERIFY(tdb->exec(QString("INSERT INTO emprestimos (Numero, Codigo, Tipo, Patrimonio, DataEntrega, Hora, DataDevol, Matricula) VALUES "
                                  "(1, '%1', '%2', 'U05', '2026-03-02', '08:00:00', NULL, '00000001'),"
                                  "(2, '%1', '%2', 'U06', '2026-03-01', '08:00:00', '2026-03-02', '00000001')").arg(code, kind)));
        QVERIFY(tdb->exec(QString("INSERT INTO irrecuperavel (Numero, Codigo, Tipo, Patrimonio, DataBaixa, Hora) VALUES (1, '%1', '%2', 'U07', '2026-03-02', '08:00:00')").arg(code, kind)));
        // U08 is taken in a way that depends on the kind: a sale for miscellaneous items, and for
        // the others a check that is still open, with Data NULL and only the departure filled in.
        if (kind == "I")
            QVERIFY(tdb->exec(QString("INSERT INTO vendas (Contador, Codigo, Patrimonio, Data, Hora) VALUES (1, '%1', 'U08', '2026-03-02', '08:00:00')").arg(code)));
        else
            QVERIFY(tdb->exec(QString("INSERT INTO %1 (Codigo, Patrimonio, Data, DataIda, HoraIda) VALUES ('%2', 'U08', NULL, '2026-03-02', '08:00:00')")
                                  .arg(d.openCheckTable, code)));
        // The open check of another kind does not take the unit.
        if (kind == "F")
            QVERIFY(tdb->exec(QString("INSERT INTO testes (Codigo, Patrimonio, Data, DataIda, HoraIda) VALUES ('%1', 'U12', NULL, '2026-03-02', '08:00:00')").arg(code)));

        UnitFilter f{code, "A1"};
        const QStringList free = patrimoniosDisponiveis(db(), k, f);
        // U01 was never touched, U06 is back from its loan, U11 has no decommission flag, and the
        // testes row of U12, inserted for tools only, belongs to another kind.
        QCOMPARE(free, QStringList({"U01", "U06", "U11", "U12"}));
        // F12 keeps the edited row's own unit.
        f.keepPatrimonio = "U02";
        // U02 has a pending delivery and would normally be missing. It returns at its sorted
        // place, not at the end of the list.
        QCOMPARE(patrimoniosDisponiveis(db(), k, f), QStringList({"U01", "U02", "U06", "U11", "U12"}));
        // Units already listed are left out; a kit delivery does not test decommissioning.
        f = UnitFilter{code, "A1"};
        f.leaveOut = {"U01", "U12"};
        f.decommissionedTest = false;
        // U01 and U12 drop out through leaveOut, and U09 appears because the decommission test is
        // off. The pending, held and lent units stay out regardless.
        QCOMPARE(patrimoniosDisponiveis(db(), k, f), QStringList({"U06", "U09", "U11"}));

        // The claim accepts the free ones and refuses the taken ones.
        const status::ItemKind sk = status::kindFromLetter(k.letter);
        // The comparison uses the first list, made with the decommission test on, so the claim
        // must refuse U09 even though the kit filter has just offered it. Each unit gets its own
        // transaction, limited to one pass of the loop.
        for (const QString &u : {"U01", "U02", "U03", "U05", "U06", "U07", "U09", "U11"}) {
            db::Transaction tx(db());
            const status::Claim c = status::claimUnit(db(), sk, {code, u});
            QVERIFY2(c.ok() == free.contains(u), qPrintable(u + " " + c.state));
        }
    }

    void heldItems()
    {
        // Empties the tables read for held items together with the pending EPI table, because the
        // number and order of the results are checked exactly.
        QVERIFY(tdb->truncate({"envioepi", "envioferramenta", "saidainsumos", "aenviarepi"}));
        // The life of 180 days on the delivery row differs on purpose from the 60 in the
        // catalogue, so the expected date shows which of the two is used.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, CA, VidaUtil) VALUES "
                          "('00000001', '00000020', '2024-03-01', '08:00', 1, 7, '111', 180)"));
        QVERIFY(tdb->exec("INSERT INTO envioferramenta (Matricula, Codigo, Data, Hora, Quantidade, NumeroResp, Dtdevolver) VALUES "
                          "('00000001', '00000010', '2026-03-01', '08:00', 1, 8, '2026-04-01')"));
        QVERIFY(tdb->exec("INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Quantidade, NumeroTermo, vidautil) VALUES "
                          "('00000001', '00000030', '2026-03-01', '08:00', 2, NULL, 10), ('00000002', '00000030', '2026-03-01', '08:00', 2, 3, 0)"));
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Quantidade) VALUES ('00000001', '00000021', '2026-03-01', '08:00', 1)"));
        bool ok = false;
        // A null kind asks for all kinds. The flag is needed because an empty list alone could
        // mean either nothing held or a failed query.
        const QVector<HeldItem> all = itensEmPoder(db(), "00000001", nullptr, &ok);
        QVERIFY(ok);
        QCOMPARE(all.size(), 3); // the pending EPI is not held yet
        // The results come grouped by kind in the order E, F, I, and the checks by index below
        // depend on that.
        QCOMPARE(all[0].tipo, QChar('E'));
        QCOMPARE(all[0].nome, QStringLiteral("Luva"));
        // 1 March 2024 plus the 180 days of the delivery row is 28 August; the catalogue's 60 days
        // would give 30 April.
        QCOMPARE(all[0].dtVenceVU, QDate(2024, 8, 28));
        QCOMPARE(all[0].numeroResp, 7);
        QVERIFY(!all[0].dtDevolver.isValid());
        QCOMPARE(all[1].tipo, QChar('F'));
        QCOMPARE(all[1].dtDevolver, QDate(2026, 4, 1));
        QCOMPARE(all[2].tipo, QChar('I'));
        // A miscellaneous item counts as held even without a term, unlike the pending EPI above,
        // and its NULL term number is read as 0.
        QCOMPARE(all[2].numeroResp, 0); // pending miscellaneous row
        QCOMPARE(all[2].dtVenceVU, QDate(2026, 3, 11));
        QCOMPARE(itensEmPoder(db(), "00000001", &itemkind::tools()).size(), 1);
    }

    void completion_data()
    {
        // A selStart of -1 means nothing is selected, and an empty key stands for backspace.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLen");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("newCaret");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<bool>("beep");
        // Choices: "111 - Dt Vencto: 30/06/2026", "123", "ABC".
        QTest::newRow("first key completes") << "" << 0 << -1 << 0 << "1" << true << "111 - Dt Vencto: 30/06/2026" << 1 << 26 << false;
        // The selected 26 characters are replaced by the key, leaving "12". That matches "123", so
        // the caret goes to 2 and the one added character is highlighted.
        QTest::newRow("typing over the completed rest") << "111 - Dt Vencto: 30/06/2026" << 1 << 1 << 26 << "2" << true << "123" << 2 << 1 << false;
        // The result takes the spelling of the choice: typing "a" gives "ABC", not "aBC".
        QTest::newRow("case ignored") << "" << 0 << -1 << 0 << "a" << true << "ABC" << 1 << 2 << false;
        // The typed text is kept when nothing matches. The beep only warns, so a value outside the
        // list can still be entered.
        QTest::newRow("no choice beeps") << "12" << 2 << -1 << 0 << "9" << true << "129" << 3 << 0 << true;
        QTest::newRow("backspace to nothing changes nothing") << "1" << 1 << -1 << 0 << "" << false << "" << 0 << 0 << false;
        // Only the text before the caret is used for matching. Deleting the "1" leaves nothing
        // there, so the "X" behind the caret is cleared as well.
        QTest::newRow("backspace to the start clears") << "1X" << 1 << -1 << 0 << "" << true << "" << 0 << 0 << false;
        // Backspace does not just remove the highlighted rest. It also steps back over the "1"
        // before it, which leaves nothing to complete.
        QTest::newRow("backspace over the completed rest clears") << "111 - Dt Vencto: 30/06/2026" << 1 << 1 << 26 << "" << true << "" << 0 << 0 << false;
        // The remaining "12" is completed to "123" again, so the visible text stays the same while
        // the caret moves back by one and the highlight grows.
        QTest::newRow("backspace in the middle") << "123" << 3 << -1 << 0 << "" << true << "123" << 2 << 1 << false;
    }
    void completion()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selStart);
        QFETCH(int, selLen);
        QFETCH(QString, key);
        QFETCH(bool, changed);
        QFETCH(QString, result);
        QFETCH(int, newCaret);
        QFETCH(int, highlight);
        QFETCH(bool, beep);
        CompletionInput in{text, caret, selStart, selLen, key, key.isEmpty()};
        const CompletionResult r = completaTexto(in, {"111 - Dt Vencto: 30/06/2026", "123", "ABC"});
        QCOMPARE(r.changed, changed);
        // When nothing changes, the remaining result fields are not compared, so the last four
        // values of such a data row have no effect.
        if (!changed)
            return;
        QCOMPARE(r.text, result);
        QCOMPARE(r.caret, newCaret);
        QCOMPARE(r.selectionLength, highlight);
        QCOMPARE(r.beep, beep);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeliveryRules)
#include "test_deliveryrules.moc"
