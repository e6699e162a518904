// The windows as a clerk uses them: back to stock in pending mode with a row termed
// between the listing and the click, and in counter mode with the employee fixed; the
// group limits window keeping a refused edit; the limits report's start and its date
// field rebuilding on a click; the kit window delivering from its list; the owed
// list's removal.
#include "data/session/Session.h"
#include "deliveries/batch/BackToStockWindow.h"
#include "deliveries/batch/CrewWindow.h"
#include "deliveries/batch/KitWindow.h"
#include "deliveries/batch/LimitsWindows.h"
#include "deliveries/batch/OwedWindows.h"
#include "deliveries/counter/CounterList.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::deliveries;

class TestBatchWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QSqlDatabase db() const { return tdb->db(); }
    double num(const QString &sql) const { return tdb->scalar(sql).toDouble(); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores, Dt_Demissao) VALUES "
                          "('00000001', 'Ana', '', 'Obra 1', 'Carlos', NULL), ('00000002', 'Bruno', '', 'Obra 2', 'Dora', '2026-01-01')"));
        QVERIFY(tdb->exec("INSERT INTO grupo (grupo) VALUES ('Obra')"));
        QVERIFY(tdb->exec("INSERT INTO motivos (Motivo) VALUES ('Admissão'), ('Normal')"));
    }
    void init()
    {
        QVERIFY(tdb->truncate({"epi", "itens", "insumos", "estoquee", "estoquef", "estoquei", "aenviarepi", "ferramentas",
                               "saidainsumos", "epidep", "idvidafu", "balcaoitens", "historicoenvios", "kitferramentas",
                               "kit_epi"}));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Limite, Periodo, CA, VidaUtil) VALUES ('00000020', 'Luva', 5, 1, 'Mensal', '777', 30)"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 5)"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade) VALUES ('00000030', 'Pilha', 10)"));
        QVERIFY(tdb->exec("INSERT INTO estoquei (Codigo, Local, Quantidade) VALUES ('00000030', 'A1', 10)"));
        Session &s = session();
        s.TelaOrigem.clear();
    }

    // Pending mode: the employee's misc rows listed; one termed after the listing is
    // skipped, the other goes back; the letter form lists nothing.
    void backToStockPending()
    {
        QVERIFY(tdb->exec("INSERT INTO saidainsumos (Contador, Matricula, Codigo, Data, Hora, Patrimonio, Quantidade, Local) VALUES "
                          "(11, '00000001', '00000030', '2026-03-15', '08:00:00', '', 2, 'A1'),"
                          "(12, '00000001', '00000030', '2026-03-16', '08:00:00', '', 3, 'A1')"));
        test::ScriptedPrompt prompt;
        Session &s = session();
        s.MatriculaAtual = "00000001";
        s.TipoItemAtual = "Insumo";
        s.TelaOrigem = "115";
        BackToStockWindow w(db());
        w.formShow();
        QCOMPARE(w.nome()->text(), QStringLiteral("Ana"));
        QCOMPARE(w.lista()->count(), 2);
        QVERIFY(w.matricula()->isEnabled());
        w.lista()->item(0)->setCheckState(Qt::Checked);
        w.lista()->item(1)->setCheckState(Qt::Checked);
        QVERIFY(tdb->exec("UPDATE saidainsumos SET NumeroTermo = 5 WHERE Contador = 11"));
        w.sButton1Click();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Confirma a devolução do(s) item(s) selecionada(s) para o estoque ?"));
        QCOMPARE(num("SELECT Quantidade FROM insumos"), 13.0);
        QCOMPARE(tdb->count("saidainsumos"), 1);
        QCOMPARE(w.lista()->count(), 0); // rebuilt: the termed row is not listed

        s.TipoItemAtual = "I";
        w.formShow();
        QCOMPARE(w.lista()->count(), 0);
        // A dismissed employee is told and still listed.
        w.matricula()->setText("2");
        w.maskEdit1Exit();
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000002"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Este empregado está registrado como DEMITIDO."));
        w.matricula()->setText("99");
        w.maskEdit1Exit();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado"));
    }

    // Counter mode: the counter's rows of the kind, the employee field disabled.
    void backToStockCounter()
    {
        test::ScriptedPrompt prompt;
        CounterList list(db(), "WS", "run9/1");
        DeliveryEntry e;
        e.kind = &itemkind::epis();
        e.matricula = "00000001";
        e.codigo = "00000020";
        e.quantidade = 2;
        e.local = "A1";
        e.data = QDate(2026, 3, 15);
        e.hora = QTime(9, 0);
        QVERIFY(list.confirma(e, false).ok());
        Session &s = session();
        s.MatriculaAtual = "00000001";
        s.TipoItemAtual = "EPI";
        s.TelaOrigem = "70";
        BackToStockWindow w(db(), nullptr, &list);
        w.formShow();
        QVERIFY(!w.matricula()->isEnabled());
        QCOMPARE(w.lista()->count(), 1);
        w.lista()->item(0)->setCheckState(Qt::Checked);
        w.sButton1Click();
        QCOMPARE(list.quantas(itemkind::epis()), 0);
        QCOMPARE(num("SELECT Quantidade FROM epi"), 5.0);
    }

    // A save repeating a group, kind and code is shown and the edit stays.
    void groupLimitsRefusedSaveKept()
    {
        QVERIFY(tdb->exec("INSERT INTO idvidafu (grupo, tipo, codigo, vidautil, limite, periodo) VALUES ('Obra', 'E', '00000020', 30, 2, 'Mensal')"));
        test::ScriptedPrompt prompt;
        GroupLimitsWindow w(db());
        QCOMPARE(w.rows().size(), 1);
        QCOMPARE(w.rows()[0].nome, QStringLiteral("Luva"));
        w.novo();
        w.grupo()->setCurrentText("Obra");
        w.codigo()->setText("20");
        w.codigoExit();
        QCOMPARE(w.codigo()->text(), QStringLiteral("00000020"));
        w.vida()->setText("45");
        QVERIFY(!w.salva());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Já existe um registro para o grupo Obra, tipo E e código 00000020."));
        QCOMPARE(w.vida()->text(), QStringLiteral("45"));
        w.codigo()->setText("00000099");
        w.codigoExit();
        QCOMPARE(prompt.notices.last().text, QStringLiteral("EPI não cadastrado!"));
        QVERIFY(w.salva());
        QCOMPARE(tdb->count("idvidafu"), 2);
    }

    // The limits report opens on the earliest history date, buttons off until rows come.
    void limitsReportStart()
    {
        QVERIFY(tdb->exec("INSERT INTO historicoenvios (Contador, Tipo, Codigo, Matricula, Data, Quantidade) VALUES "
                          "(1, 'E', '00000020', '00000001', '2026-02-01', 3)"));
        LimitsExceededWindow w(db());
        w.formShow();
        QCOMPARE(w.data()->date(), QDate(2026, 2, 1));
        QVERIFY(!w.imprimeButton()->isEnabled());
        w.setKind(1);
        QCOMPARE(w.rows().size(), 1);
        QVERIFY(w.exportaButton()->isEnabled());
        QVERIFY(w.totDias()->text().startsWith(QStringLiteral("Tot dias: ")));

        // A click into the date field rebuilds the list, on the text as on the arrow.
        auto *text = w.data()->findChild<QLineEdit *>();
        QVERIFY(text);
        w.data()->setDate(QDate(2026, 3, 1));
        QCOMPARE(w.rows().size(), 1); // nothing rebuilt yet
        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(w.rows().isEmpty());
        QVERIFY(!w.exportaButton()->isEnabled());
        w.data()->setDate(QDate(2026, 2, 1));
        QTest::mouseClick(w.data(), Qt::LeftButton, {}, QPoint(w.data()->width() - 4, w.data()->height() / 2));
        QCOMPARE(w.rows().size(), 1);
    }

    // The kit window: the kit listed, delivered after "Sim", fields cleared.
    void kitWindowDelivers()
    {
        QVERIFY(tdb->exec("INSERT INTO kitferramentas (Kit) VALUES ('KIT A')"));
        QVERIFY(tdb->exec("INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES ('KIT A', '00000020', 2, NULL)"));
        test::ScriptedPrompt prompt;
        session().TipoItemAtual = "EPI";
        KitWindow w(db());
        w.formShow();
        w.matricula()->setText("1");
        w.employeeExit();
        w.kit()->setCurrentText("KIT A");
        w.kitCheck();
        QCOMPARE(w.lista().size(), 1);
        // The view heard of the kit's line: the clerk sees it and can pick it.
        QCOMPARE(w.grid()->verticalHeader()->count(), 1);
        QVERIFY(w.grid()->visualRect(w.grid()->model()->index(0, 0)).isValid());
        w.local()->setCurrentText("A1");
        w.entregar();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Confirma a entrega ?"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Todos os EPIs foram retirados do estoque com sucesso."));
        QCOMPARE(num("SELECT Quantidade FROM aenviarepi"), 2.0);
        QVERIFY(w.lista().isEmpty());
        QVERIFY(w.matricula()->text().isEmpty());
    }

    // The owed list of the EPI window: the employee's row removed after the question.
    void owedListRemoves()
    {
        QVERIFY(tdb->exec("INSERT INTO epidep (Matricula, EPI, Quantidade, Ocorrencia, Data, Hora, Local) VALUES "
                          "('00000001', '00000020', 2, 'Falta no estoque', '2026-12-01', '08:00', 'A1')"));
        test::ScriptedPrompt prompt;
        session().MatriculaAtual = "00000001";
        OwedListWindow w(db(), itemkind::epis());
        w.activate();
        QCOMPARE(w.rows().size(), 1);
        w.grid()->setCurrentIndex(w.grid()->model()->index(0, 0));
        w.excluiDaLista();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar este EPI pendente de envio código 00000020 ?"));
        QCOMPARE(tdb->count("epidep"), 0);
        QCOMPARE(num("SELECT Quantidade FROM epi"), 5.0);
        OwedMoverWindow mover(db());
        CrewWindow crew(db());
        session().TipoItemAtual = "E";
        crew.formShow();
    }
};

QTEST_MAIN(TestBatchWindows)
#include "test_batchwindows.moc"
