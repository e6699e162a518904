// Correcting held rows: the impossible dates emptied at opening, what a clerk may
// type, the corrections stored when the row is left, the history row carried once
// (also from two workstations at once), the number filter and the tabs by rights.
#include "reports/custody/people/CustodyCorrection.h"
#include "reports/custody/people/CustodyCorrectionWindow.h"

#include "data/Db.h"
#include "data/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// Contador 1 exists in all three custody tables, so a number alone never identifies a row; the
// item kind has to go with it. The NULLs matter too: VidaUtil of EPI row 1 shows whether a
// correction was written, and the tool's NumeroResp shows what the history gets when there is no
// term.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001','Ana','X'), ('00000002','Beto','X'), ('00000003','Caio','X')",
    "INSERT INTO epi (Codigo, Nome) VALUES ('00000001','Luva')",
    "INSERT INTO itens (Codigo, Nome) VALUES ('00000001','Chave')",
    "INSERT INTO insumos (Codigo, Nome) VALUES ('00000001','Lixa')",
    // P2 is held by Beto, P3 is free, P1 is Ana's own.
    "INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('00000001','P1'), ('00000001','P2'), ('00000001','P3')",
    // Ana holds an EPI and a tool with the same code, date, time and contract.
    "INSERT INTO envioepi (contador, Matricula, Codigo, Data, Hora, Quantidade, VidaUtil, CA, Patrimonio, Recibo, "
    "Contrato, NumeroResp, Motivo, Dtdevolver, DtVenceCA) VALUES"
    " (1,'00000001','00000001','2026-03-01','08:00:00',1,NULL,'111','P1','R1','C1',45,'Novo','2026-09-01',NULL),"
    " (2,'00000002','00000001','2026-03-02','09:00:00',1,30,'111','P2','','C1',NULL,'Novo',NULL,NULL),"
    " (3,'00000001','00000001','2026-03-03','10:00:00',2,10,'','','','C1',NULL,'Troca',NULL,NULL)",
    "INSERT INTO envioferramenta (contador, Matricula, Codigo, Data, Hora, Quantidade, VidaUtil, Patrimonio, Contrato, "
    "NumeroResp) VALUES (1,'00000001','00000001','2026-03-01','08:00:00',1,100,'','C1',NULL)",
    "INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Hora, Quantidade, vidautil, Contrato, NumeroTermo) "
    "VALUES (1,'00000003','00000001','2026-03-05','11:00:00',3,5,'C1',7)",
};

// Flattens the history into one string, rows parted by ';' and ordered by Tipo, so a single
// comparison covers them. CONCAT_WS skips NULL arguments, which would shift the later fields;
// COALESCE turns them into 'n', which also keeps NULL apart from an empty text. The tool row shows
// both: "0||n" is term 0, an empty Patrimonio and a NULL Recibo.
QString historico(test::TestDatabase &tdb)
{
    return tdb.scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', Tipo, Matricula, Data, Hora, Codigo, Contrato, "
                      "COALESCE(Motivo, 'n'), Quantidade, COALESCE(NumeroTermo, 'n'), COALESCE(Patrimonio, 'n'), "
                      "COALESCE(Recibo, 'n'), COALESCE(VidaUtil, 'n'), COALESCE(CA, 'n')) ORDER BY Tipo, Contador "
                      "SEPARATOR ';') FROM historicoenvios")
        .toString();
}

// One EPI row as text, for comparing before and after. Seeded row 1 reads
// "n|111|n|2026-09-01|P1|R1": life, CA, CA validity, return date, asset, receipt.
QString epi(test::TestDatabase &tdb, int contador)
{
    return tdb.scalar(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(VidaUtil, 'n'), CA, COALESCE(DtVenceCA, 'n'), "
                                     "COALESCE(Dtdevolver, 'n'), Patrimonio, Recibo) FROM envioepi WHERE contador = %1")
                          .arg(contador))
        .toString();
}

} // namespace

// The connection is shared by the class, while the tables and the session are put back before each
// test, so tests may change both freely and do not depend on their order.
class TestCustodyCorrection : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // historicoenvios is emptied although nothing is seeded into it, because the tests count its
    // rows from zero. The custody rows come back with their fixed contador values, which the tests
    // use directly.
    void reseed()
    {
        QVERIFY(tdb->truncate({"empregados", "epi", "itens", "insumos", "indiepi", "envioepi", "envioferramenta",
                               "saidainsumos", "historicoenvios"}));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    // Qt calls this before each test function and each data row, so every case of assetNumber()
    // starts with P1 in row 1. The session is global: tabsByRights() takes rights away and
    // numberFilter() leaves a strange number in MatriculaAtual, hence the reset of both.
    void init()
    {
        reseed();
        session().direitos = Direitos::defaults();
        session().MatriculaAtual = QStringLiteral("00000000");
    }

    // Year below 1900 (the zero date too) emptied; an empty date and a real one kept.
    void impossibleDatesEmptied()
    {
        // A strict sql_mode can refuse the zero date, so it is emptied for this connection to let
        // the test plant one.
        QVERIFY(tdb->exec("SET SESSION sql_mode = ''"));
        // The limit is tested from both sides: 1899-12-31 in row 2 has to go, 1900-01-01 in row 3
        // has to stay. Row 1 keeps its real return date and its NULL validity.
        QVERIFY(tdb->exec("UPDATE envioepi SET Dtdevolver = '0000-00-00', DtVenceCA = '1899-12-31' WHERE contador = 2"));
        QVERIFY(tdb->exec("UPDATE envioepi SET DtVenceCA = '1900-01-01' WHERE contador = 3"));
        QVERIFY(tdb->exec("UPDATE envioferramenta SET Dtdevolver = '0000-00-00'"));
        QVERIFY(tdb->exec("UPDATE saidainsumos SET DtDevolver = '0001-01-01'"));
        // The result is not a count of emptied dates: four are emptied here and 0 is still
        // expected.
        QCOMPARE(CustodyCorrection::limpaDatas(tdb->db()), 0);
        QCOMPARE(tdb->scalar("SELECT GROUP_CONCAT(CONCAT(contador, '=', COALESCE(Dtdevolver, 'n'), '/', "
                             "COALESCE(DtVenceCA, 'n')) ORDER BY contador) FROM envioepi").toString(),
                 QStringLiteral("1=2026-09-01/n,2=n/n,3=n/1900-01-01"));
        QVERIFY(tdb->scalar("SELECT Dtdevolver FROM envioferramenta").isNull());
        QVERIFY(tdb->scalar("SELECT DtDevolver FROM saidainsumos").isNull());
    }

    // An empty recusa means the text is accepted and valor is what it must turn into; otherwise
    // valor is not looked at.
    void typedValues_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QVariant>("valor");    // when accepted
        QTest::addColumn<QString>("recusa");    // part of the message when refused
        const int vida = int(Acerto::VidaUtil), dev = int(Acerto::Devolver), pat = int(Acerto::Patrimonio);
        QTest::newRow("life") << vida << "30" << QVariant(30) << "";
        // Blanks around a number are dropped, and 0 is a valid life. The asset number further down
        // keeps its leading blank.
        QTest::newRow("life 0") << vida << " 0 " << QVariant(0) << "";
        QTest::newRow("life empty") << vida << "" << QVariant() << "Informe a vida útil";
        // The second character is the letter O, not a zero.
        QTest::newRow("life letters") << vida << "3O" << QVariant() << "não é um número válido";
        QTest::newRow("life negative") << vida << "-1" << QVariant() << "não pode ser negativa";
        QTest::newRow("life fraction") << vida << "2.5" << QVariant() << "não é um número válido";
        // The value is above 2147483647, the largest 32-bit int, and must be refused rather than
        // wrapped or cut.
        QTest::newRow("life too big") << vida << "99999999999" << QVariant() << "não é um número válido";
        // Day comes first and may have a single digit, as may the month: this is 5 March.
        QTest::newRow("date") << dev << "5/3/2026" << QVariant(QDate(2026, 3, 5)) << "";
        // A date mask with nothing filled in counts as empty. Unlike an empty life, which is
        // refused, it clears the date.
        QTest::newRow("date empty clears") << dev << "  /  /    " << QVariant(QDate()) << "";
        QTest::newRow("31/02") << dev << "31/02/2026" << QVariant() << "não é uma data válida";
        QTest::newRow("date letters") << dev << "ab/cd/efgh" << QVariant() << "não é uma data válida";
        // The same limit as in limpaDatas(), so a clerk cannot type back a date that the opening
        // would empty.
        QTest::newRow("year before 1900") << int(Acerto::VenceCA) << "01/01/1800" << QVariant() << "não é uma data válida";
        QTest::newRow("asset as typed") << pat << " p 7" << QVariant(QStringLiteral(" p 7")) << "";
        // One character over the limit of 20; the receipt and CA cases below are also one over, 11
        // for 10 and 16 for 15.
        QTest::newRow("asset too long") << pat << QString(21, 'X') << QVariant() << "no máximo 20";
        QTest::newRow("receipt too long") << int(Acerto::Recibo) << QString(11, '9') << QVariant() << "no máximo 10";
        QTest::newRow("CA too long") << int(Acerto::CA) << QString(16, '1') << QVariant() << "no máximo 15";
    }
    void typedValues()
    {
        QFETCH(int, coluna);
        QFETCH(QString, digitado);
        QFETCH(QVariant, valor);
        QFETCH(QString, recusa);
        const LeituraAcerto l = CustodyCorrection::le(tdb->db(), itemkind::epis(), Acerto(coluna), digitado);
        QCOMPARE(l.ok, recusa.isEmpty());
        if (l.ok) {
            // The || binds tighter than the ?:, so the value read is compared as it is unless a
            // date is expected and none was read. In that case it is replaced by a null QDate, so
            // that a cleared date matches whichever empty variant le() returns.
            QCOMPARE(l.valor.toDate().isValid() || valor.typeId() != QMetaType::QDate ? l.valor : QVariant(QDate()), valor);
        } else {
            QVERIFY2(l.mensagem.contains(recusa), qPrintable(l.mensagem));
        }
    }

    // Through the grid: a refused cell writes nothing; the corrections of a row are
    // stored when the row is left, together.
    void correctedWhenRowLeft()
    {
        test::ScriptedPrompt prompt;
        CustodyCorrectionWindow w(tdb->db());
        AcertoModel *m = w.modelo(0);
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->linha(0)->contador, 1);
        QCOMPARE(m->linha(0)->nome, QStringLiteral("Ana"));
        QCOMPARE(m->linha(0)->item, QStringLiteral("Luva"));
        w.abas()->setCurrentIndex(0);
        QTableView *g = w.grade(0);
        // Row 0 has to be the current one first, since storing is set off by moving away from it.
        g->setCurrentIndex(m->index(0, 0));
        const QString antes = epi(*tdb, 1);

        // A refused value makes setData() return false and tells the clerk why. It must not stay
        // pending either: the accepted values typed later are the ones found in the table.
        QVERIFY(!m->setData(m->index(0, m->colunaDe(Acerto::VidaUtil)), "-1"));
        QVERIFY(prompt.lastMessage().contains("negativa"));
        QVERIFY(!m->setData(m->index(0, m->colunaDe(Acerto::Devolver)), "31/02/2026"));
        QVERIFY(!m->setData(m->index(0, 1), "Outro nome")); // not a white column
        QVERIFY(m->setData(m->index(0, m->colunaDe(Acerto::VidaUtil)), "60"));
        QVERIFY(m->setData(m->index(0, m->colunaDe(Acerto::Devolver)), "10/10/2026"));
        QVERIFY(m->setData(m->index(0, m->colunaDe(Acerto::VenceCA)), "01/12/2027"));
        QVERIFY(m->setData(m->index(0, m->colunaDe(Acerto::CA)), "222"));
        QVERIFY(m->setData(m->index(0, m->colunaDe(Acerto::Recibo)), "R9"));
        QCOMPARE(epi(*tdb, 1), antes); // still in the row: nothing stored yet
        // Moving to row 1 leaves row 0 and stores its five corrections together. P1 is unchanged
        // because the asset cell was not edited, and the dates typed day first arrive in the
        // database's order.
        g->setCurrentIndex(m->index(1, 0));
        QCOMPARE(epi(*tdb, 1), QStringLiteral("60|222|2027-12-01|2026-10-10|P1|R9"));
        QCOMPARE(m->data(m->index(0, m->colunaDe(Acerto::Devolver))).toString(), QStringLiteral("10/10/2026"));
        // Once stored, nothing may remain pending, or the same corrections could be written again
        // later.
        QVERIFY(!m->temPendente());
    }

    // guardado is what row 1 holds afterwards, and an empty mensagem means the number is accepted.
    // Row 1 starts with P1.
    void assetNumber_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("a free unit") << "P3" << "P3" << "";
        QTest::newRow("not registered: as typed") << "x-9" << "x-9" << "";
        // The check for a unit in use must not count the row being corrected, even when the case
        // differs; the new spelling is stored.
        QTest::newRow("the row's own, other case") << "p1" << "p1" << "";
        QTest::newRow("emptied") << "" << "" << "";
        // P2 is on Beto's row 2, so the correction is refused and P1 stays.
        QTest::newRow("held by someone else") << "P2" << "P1" << "Patrimônio P2 está Em uso! (matrícula 00000002)";
    }
    void assetNumber()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, guardado);
        QFETCH(QString, mensagem);
        // A life of 9 goes along with the asset number to show that the two are written together
        // or not at all: row 1 starts with a NULL life, so 'n' afterwards means nothing was
        // written.
        const ResultadoAcerto r =
            CustodyCorrection::corrige(tdb->db(), itemkind::epis(), 1, {{Acerto::Patrimonio, digitado}, {Acerto::VidaUtil, 9}});
        QCOMPARE(r.mensagem, mensagem);
        QCOMPARE(r.ok, mensagem.isEmpty());
        QCOMPARE(tdb->scalar("SELECT Patrimonio FROM envioepi WHERE contador = 1").toString(), guardado);
        // A refusal writes nothing, not even the other column.
        QCOMPARE(tdb->scalar("SELECT COALESCE(VidaUtil, 'n') FROM envioepi WHERE contador = 1").toString(),
                 mensagem.isEmpty() ? QStringLiteral("9") : QStringLiteral("n"));
    }

    // The history row: created, then updated (never doubled); kinds told apart.
    void carriedToHistory()
    {
        const QSqlDatabase db = tdb->db();
        // The EPI and the tool share contador, employee, code, date, time and contract, so just
        // Tipo keeps their history rows apart. Matching without it would let the second call
        // overwrite the first one's row.
        QVERIFY(CustodyCorrection::gravaHistorico(db, itemkind::epis(), 1).ok);
        QVERIFY(CustodyCorrection::gravaHistorico(db, itemkind::tools(), 1).ok);
        QVERIFY(CustodyCorrection::gravaHistorico(db, itemkind::miscellaneous(), 1).ok);
        // The term number: NumeroResp for EPIs and tools (none: 0), untouched for misc items.
        QCOMPARE(historico(*tdb), QStringLiteral("E|00000001|2026-03-01|08:00:00|00000001|C1|Novo|1|45|P1|R1|n|111;"
                                                 "F|00000001|2026-03-01|08:00:00|00000001|C1|n|1|0||n|100|n;"
                                                 "I|00000003|2026-03-05|11:00:00|00000001|C1|n|3|n|n|n|5|n"));
        // Pressed again with a correction: the same row, updated, with the correction stored.
        const ResultadoAcerto r =
            CustodyCorrection::gravaHistorico(db, itemkind::epis(), 1, {{Acerto::VidaUtil, 15}, {Acerto::CA, QString("333")}});
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        // Still one row after the second call: an existing history row is found and updated
        // instead of inserted again.
        QCOMPARE(tdb->count("historicoenvios", "Tipo = 'E'"), 1);
        QCOMPARE(tdb->scalar("SELECT CONCAT(VidaUtil, '|', CA) FROM historicoenvios WHERE Tipo = 'E'").toString(),
                 QStringLiteral("15|333"));
        // The corrections passed to gravaHistorico() reach the custody row as well as the history;
        // the fields not passed keep their seeded values.
        QCOMPARE(epi(*tdb, 1), QStringLiteral("15|333|n|2026-09-01|P1|R1"));
        // The CA validity and the return date stay out of the history.
        QVERIFY(tdb->scalar("SELECT DtVenceCA FROM historicoenvios WHERE Tipo = 'E'").isNull());
    }

    // A failure midway (the history refused) leaves the row's corrections unwritten.
    void failureWritesNothing()
    {
        test::ScriptedPrompt prompt;
        // SQLSTATE 45000 is the server's code for an error raised by a user's own statement. The
        // trigger makes the history insert fail while updates of envioepi still work, so the row's
        // correction must be undone and not merely never tried.
        QVERIFY(tdb->exec("CREATE TRIGGER historico_recusa BEFORE INSERT ON historicoenvios FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
        CustodyCorrectionWindow w(tdb->db());
        w.abas()->setCurrentIndex(0);
        AcertoModel *m = w.modelo(0);
        w.grade(0)->setCurrentIndex(m->index(0, 0));
        QVERIFY(m->setData(m->index(0, m->colunaDe(Acerto::VidaUtil)), "77"));
        const QString antes = epi(*tdb, 1);
        // The life of 77 is pending in the model, so this call has both a correction and a history
        // row to write.
        QVERIFY(!m->grava(0));
        // Emptying tables does not drop triggers, so reseed() would leave this one for later
        // tests. It goes before the remaining checks because a failing one returns at once.
        QVERIFY(tdb->exec("DROP TRIGGER historico_recusa"));
        QVERIFY2(prompt.lastMessage().contains("recusado"), qPrintable(prompt.lastMessage()));
        QCOMPARE(epi(*tdb, 1), antes);
        QCOMPARE(tdb->count("historicoenvios"), 0);
        // The grid shows what is stored again.
        QCOMPARE(m->data(m->index(0, m->colunaDe(Acerto::VidaUtil))).toString(), QString());
        // A row returned meanwhile: said, nothing written.
        QVERIFY(tdb->exec("DELETE FROM envioepi WHERE contador = 1"));
        // With the custody row gone there is nothing to copy; the call must report that rather
        // than succeed without writing or add an empty history row.
        const ResultadoAcerto r = CustodyCorrection::gravaHistorico(tdb->db(), itemkind::epis(), 1);
        QVERIFY(!r.ok);
        QVERIFY(r.mensagem.contains("não está mais com o empregado"));
        QCOMPARE(tdb->count("historicoenvios"), 0);
    }

    // Two workstations pressing at once, many times: one history row per custody row.
    void twoWorkstationsOneRow()
    {
        // seq_1_to_40 is a MariaDB sequence table. It gives rows 101 to 140, one second apart, so
        // that each has a history row of its own even though employee, code and contract are the
        // same.
        QVERIFY(tdb->exec("INSERT INTO envioepi (contador, Matricula, Codigo, Data, Hora, Quantidade, Contrato) "
                          "SELECT 100 + seq, '00000003', '00000001', '2026-04-01', SEC_TO_TIME(seq), 1, 'C2' "
                          "FROM seq_1_to_40"));
        // A Qt database connection may be used only in the thread that opened it, so the threads
        // get the parameters and connect for themselves.
        const db::Params p = tdb->params();
        std::atomic<int> falhas{0};
        auto corre = [&](const QString &nome) {
            // nome is copied because corre's parameter is gone by the time the thread runs. The
            // other captures are references, so p and falhas must live until both threads have
            // ended. Each thread needs its own connection name.
            return QThread::create([&, nome] {
                {
                    QString erro;
                    QSqlDatabase db = db::connect(nome, p, &erro);
                    for (int c = 101; c <= 140; ++c)
                        if (!CustodyCorrection::gravaHistorico(db, itemkind::epis(), c).ok)
                            ++falhas;
                }
                // The block above ends first so that its QSqlDatabase is destroyed; Qt warns about
                // a connection removed while a handle to it still exists.
                db::disconnect(nome);
            });
        };
        std::unique_ptr<QThread> a(corre("estacao_a")), b(corre("estacao_b"));
        a->start();
        b->start();
        QVERIFY(a->wait(60000) && b->wait(60000));
        // Both stations go through the same 40 rows, so 80 calls must succeed and leave 40 history
        // rows. A station that comes second has to update the row, neither failing nor adding
        // another.
        QCOMPARE(falhas.load(), 0);
        QCOMPARE(tdb->count("historicoenvios"), 40);
    }

    void numberFilter()
    {
        test::ScriptedPrompt prompt;
        CustodyCorrectionWindow w(tdb->db());
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000000"));
        QCOMPARE(w.modelo(0)->rowCount(), 3);
        // Setting the text alone is not enough: saiMatricula() stands for leaving the field, which
        // is when the number is looked up and the filter applied.
        auto sai = [&](const QString &t) {
            w.matricula()->setText(t);
            w.saiMatricula();
        };
        // The short number is filled up to eight digits. Beto holds one EPI and no tool, hence 1
        // and 0: the filter reaches the tabs that are not in front too.
        sai("2");
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000002"));
        QCOMPARE(w.modelo(0)->rowCount(), 1);
        QCOMPARE(w.modelo(1)->rowCount(), 0);
        // "00000000" typed keeps the filter in force.
        sai("00000000");
        QCOMPARE(w.modelo(0)->rowCount(), 1);
        QVERIFY(prompt.messages.isEmpty());
        // An unknown number (a quote in it too) is said and removes the filter.
        for (const QString &t : {QStringLiteral("9"), QStringLiteral("1' OR '1")}) {
            // Beto's filter is set first, so that three rows afterwards prove the unknown number
            // removed it.
            sai("2");
            sai(t);
            QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não cadastrado!"));
            QCOMPARE(w.matricula()->text(), QStringLiteral("00000000"));
            QCOMPARE(w.modelo(0)->rowCount(), 3);
        }
        // The session keeps the last text as typed, although the field itself has gone back to
        // zeros.
        QCOMPARE(session().MatriculaAtual, QStringLiteral("1' OR '1"));
    }

    // mostrada is the tab's fixed index (0 EPIs, 1 tools, 2 misc items), not its place among the
    // visible ones. The cases give the order of choice at opening: misc items, then EPIs, then
    // tools.
    void tabsByRights_data()
    {
        QTest::addColumn<QString>("semDireito");
        QTest::addColumn<QString>("visiveis");
        QTest::addColumn<int>("mostrada");
        QTest::newRow("all rights") << "" << "EPI´s,Ferramentas,Itens diversos" << 2;
        QTest::newRow("no EPIs") << "HabEPI" << "Ferramentas,Itens diversos" << 2;
        QTest::newRow("no misc items") << "HabInsumos" << "EPI´s,Ferramentas" << 0;
        QTest::newRow("tools only") << "HabEPI,HabInsumos" << "Ferramentas" << 1;
    }
    void tabsByRights()
    {
        QFETCH(QString, semDireito);
        QFETCH(QString, visiveis);
        QFETCH(int, mostrada);
        // The rights are taken away before the window is built. Splitting "" would give one empty
        // name, so empty parts are skipped and "all rights" changes nothing.
        for (const QString &c : semDireito.split(',', Qt::SkipEmptyParts))
            session().direitos.set(c, "N");
        CustodyCorrectionWindow w(tdb->db());
        QStringList vistas;
        // Tabs without the right are hidden, not removed, so the indexes 0 to 2 stay valid and
        // still match modelo() and grade().
        for (int t = 0; t < 3; ++t)
            if (w.abas()->isTabVisible(t))
                vistas << w.abas()->tabText(t);
        QCOMPARE(vistas.join(','), visiveis);
        QCOMPARE(w.abas()->currentIndex(), mostrada);
    }

    // The navigator's last page, and more rows read as the grid scrolls.
    void pages()
    {
        // With the three seeded rows there are 253 in all, more than one page, and the last
        // contador is 1250.
        QVERIFY(tdb->exec("INSERT INTO envioepi (contador, Matricula, Codigo, Data, Hora, Quantidade) "
                          "SELECT 1000 + seq, '00000003', '00000001', '2026-05-01', SEC_TO_TIME(seq), 1 FROM seq_1_to_250"));
        CustodyCorrectionWindow w(tdb->db());
        AcertoModel *m = w.modelo(0);
        QCOMPARE(m->rowCount(), AcertoModel::kPagina);
        QVERIFY(m->canFetchMore({}));
        // The last page replaces the rows loaded so far instead of adding to them: the last line
        // is 1250 and the count is still one page. primeira() then goes back to contador 1.
        m->ultima();
        QCOMPARE(m->linha(m->rowCount() - 1)->contador, 1250);
        QCOMPARE(m->rowCount(), AcertoModel::kPagina);
        m->primeira();
        QCOMPARE(m->linha(0)->contador, 1);
    }
};

// As the class lives in this .cpp file, its moc output is included after it; without that the
// test's meta-object code would be missing at link time.
QTEST_MAIN(TestCustodyCorrection)
#include "test_custodycorrection.moc"
