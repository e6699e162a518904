// The two windows as a clerk uses them: marking rows in the exchange grid, the
// observation asked before anything is written, a refusal that writes nothing, the
// bulk helpers and the edit panel; the reversal window's tabs, counts and rights.
#include "data/session/Session.h"
#include "returns/exchange/ExchangeWindow.h"
#include "returns/exchange/UntermedReversalWindow.h"
#include "returns/windows/ReturnWidgets.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::returns;
using namespace tav::test;

class TestExchangeWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    ExchangeFixture fx{{nullptr}};
    FixedClock clock{QDateTime(kToday, QTime(14, 5, 30))};

    int rowOf(const ExchangeModel *m, const QChar &kind) const
    {
        for (int i = 0; i < m->rows().size(); ++i)
            if (m->rows()[i].kind->letter == kind)
                return i;
        return -1;
    }
    void shoot(QWidget &w, const char *name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_SHOTS");
        if (dir.isEmpty())
            return;
        QCoreApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        fx.tdb = tdb.get();
        Clock::install(&clock);
    }
    void cleanupTestCase()
    {
        setDialogRunner({});
        Clock::install(nullptr);
        tdb.reset();
    }
    void init()
    {
        QVERIFY(fx.reset());
        session().direitos = Direitos::defaults();
        session().UsuarioAtual = QStringLiteral("ana");
        setDialogRunner({});
    }

    void exchangeFlow()
    {
        const int epi = fx.hold(itemkind::epis(), kReturnable, 5, kToday.addDays(-200));
        const int tool = fx.hold(itemkind::tools(), kConsumable, 2, kToday.addDays(-10));
        fx.hold(itemkind::miscellaneous(), kReturnable, 1, kToday.addDays(-400));
        ScriptedPrompt prompt;
        ExchangeWindow w(tdb->db());
        w.resize(1200, 640);
        w.show();
        QCOMPARE(w.matricula()->text(), kEmp); // the first employee
        QVERIFY(w.employeePanel()->isVisible());
        ExchangeModel *m = w.model();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->rows()[0].tipo(), QStringLiteral("E")); // EPIs first
        // Red: due today or earlier (no useful life: the delivery date).
        QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).isValid(), true);

        // Typed in the grid: the EPI row, 3 exchanged of which 1 comes back.
        const int e = rowOf(m, QLatin1Char('E'));
        QVERIFY(m->setData(m->index(e, ExchangeModel::Trocar), QStringLiteral("3"), Qt::EditRole));
        QVERIFY(m->setData(m->index(e, ExchangeModel::Retorna), QStringLiteral("1"), Qt::EditRole));
        QVERIFY(!m->setData(m->index(e, ExchangeModel::Codigo), QStringLiteral("X"), Qt::EditRole)); // read-only
        w.recibo()->setText(QStringLiteral("RX-1"));
        shoot(w, "tform43");

        // The observation is asked first; closing it writes nothing.
        int asked = 0;
        setDialogRunner([&](QDialog &d) {
            ++asked;
            shoot(d, "tform43_obs");
            return int(QDialog::Rejected);
        });
        w.efetuaTrocas();
        QCOMPARE(prompt.questions.value(0), QStringLiteral("Deseja realmente fazer a troca ?"));
        QCOMPARE(asked, 1);
        QCOMPARE(fx.pending(itemkind::epis()), qint64(0));
        QCOMPARE(m->rows()[e].trocar, 3.0); // the marks stay

        setDialogRunner([&](QDialog &) {
            w.obsMotivo()->setText(QStringLiteral("QUEBRA"));
            w.obsDefeito()->setPlainText(QStringLiteral("lente riscada"));
            return int(QDialog::Accepted);
        });
        w.efetuaTrocas();
        QCOMPARE(fx.pending(itemkind::epis()), qint64(2));
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel"), QStringLiteral("Motivo = 'QUEBRA' AND Defeito = 'lente riscada' AND Quantidade = 2")),
                 qint64(1));
        QCOMPARE(fx.deliveries(itemkind::epis(), QStringLiteral("Recibo = 'RX-1' AND PResponsa = 'ana'")), qint64(1));
        QCOMPARE(fx.custodyQty(itemkind::epis(), epi).toDouble(), 2.0);
        // Reloaded: the lowered quantity, marks cleared.
        QCOMPARE(m->rows()[rowOf(m, QLatin1Char('E'))].quantidade, 2.0);
        QCOMPARE(m->rows()[rowOf(m, QLatin1Char('E'))].trocar, 0.0);

        // A refusal: more than held; nothing written, the reason shown.
        const int t = rowOf(m, QLatin1Char('F'));
        QVERIFY(m->setData(m->index(t, ExchangeModel::Trocar), QStringLiteral("2,5"), Qt::EditRole));
        prompt.messages.clear();
        w.efetuaTrocas();
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY(prompt.messages[0].text.contains(QStringLiteral("maior que a quantidade com o empregado")));
        QCOMPARE(fx.custodyQty(itemkind::tools(), tool).toDouble(), 2.0);
        QCOMPARE(fx.deliveries(itemkind::tools()), qint64(0));
    }

    void helpersAndEditPanel()
    {
        fx.hold(itemkind::epis(), kReturnable, 4, kToday.addDays(-200)); // due
        fx.hold(itemkind::tools(), kReturnable, 2, kToday);               // not due: 30 days of life
        QVERIFY(tdb->exec(QStringLiteral("UPDATE envioferramenta SET VidaUtil = 30")));
        ScriptedPrompt prompt;
        ExchangeWindow w(tdb->db());
        ExchangeModel *m = w.model();
        QCOMPARE(m->rowCount(), 2);
        w.helper(4); // "Gerar trocas para vencidos COM retorno ao estoque"
        QCOMPARE(m->rows()[0].trocar, 4.0);
        QCOMPARE(m->rows()[0].retorna, 4.0);
        QCOMPARE(m->rows()[1].trocar, 0.0);
        w.dataTroca()->setText(QStringLiteral("05/01/2027"));
        w.helper(1); // "Alterar data para a informada "
        QCOMPARE(m->rows()[1].dtEntrega, QDate(2027, 1, 5));
        // An impossible day is refused, by the helper and in the grid: the rows keep theirs.
        w.dataTroca()->setText(QStringLiteral("31/02/2027"));
        w.helper(1);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("'31/02/2027' não é uma data válida."));
        QCOMPARE(m->rows()[1].dtEntrega, QDate(2027, 1, 5));
        QVERIFY(!m->setData(m->index(1, ExchangeModel::DtEntrega), QStringLiteral("31/02/2027"), Qt::EditRole));
        QCOMPARE(m->rows()[1].dtEntrega, QDate(2027, 1, 5));
        w.helper(5); // "Limpar informações de troca/retorno"
        QCOMPARE(m->rows()[0].trocar, 0.0);

        // The edit panel on a double click, saved by "Grava".
        w.editaLinha(1);
        QVERIFY(!w.editPanel()->isHidden());
        const QList<QLineEdit *> edits = w.editPanel()->findChildren<QLineEdit *>();
        QCOMPARE(edits.size(), 6);
        edits[4]->setText(QStringLiteral("1")); // "Qt p/  trocar"
        edits[5]->setText(QStringLiteral("1")); // "Qt retorna para o estoque"
        w.gravaEdicao();
        QVERIFY(w.editPanel()->isHidden());
        QCOMPARE(m->rows()[1].trocar, 1.0);
        // Leaving the useful life column recomputes the exchange date.
        QVERIFY(m->setData(m->index(1, ExchangeModel::VidaUtil), QStringLiteral("10"), Qt::EditRole));
        QCOMPARE(m->rows()[1].dtEntrega, kToday.addDays(10));
        // All back to stock: no observation asked.
        setDialogRunner([](QDialog &) {
            qWarning("observation asked");
            return int(QDialog::Rejected);
        });
        w.efetuaTrocas();
        QCOMPARE(fx.pending(itemkind::tools(), QStringLiteral("Local = 'Depósito'")), qint64(1));
        QCOMPARE(tdb->count(QStringLiteral("irrecuperavel")), qint64(0));

        // An unknown employee.
        prompt.messages.clear();
        w.matricula()->setText(QStringLiteral("999"));
        w.carrega();
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000999"));
        QCOMPARE(prompt.messages.value(0).text, QStringLiteral("Empregado não encontrado"));
        QCOMPARE(m->rowCount(), 0);
        w.navega(true); // the employee before the number typed
        QCOMPARE(w.matricula()->text(), kEmp2);
    }

    void reversalWindow()
    {
        fx.pendingDelivery(itemkind::epis(), kReturnable, 2);
        fx.pendingDelivery(itemkind::epis(), kConsumable, 1);
        fx.pendingDelivery(itemkind::tools(), kReturnable, 3);
        fx.pendingDelivery(itemkind::tools(), kReturnable, 4);
        ScriptedPrompt prompt;
        UntermedReversalWindow w(tdb->db());
        w.show();
        QTabWidget *tabs = w.tabs();
        const int te = w.tabIndex(itemkind::epis()), tf = w.tabIndex(itemkind::tools());
        QCOMPARE(tabs->tabText(tf), QStringLiteral("Ferramentas (2)"));
        QCOMPARE(tabs->tabText(te), QStringLiteral("EPI´s (2)"));
        QCOMPARE(tabs->tabText(w.tabIndex(itemkind::miscellaneous())), QStringLiteral("Itens diversos"));
        tabs->setCurrentIndex(te);
        shoot(w, "tform15");
        QTableView *g = w.grid(itemkind::epis());
        g->setCurrentIndex(g->model()->index(1, 0)); // by code: the consumable second
        w.estornaSelecionado(itemkind::epis());
        QCOMPARE(prompt.questions.value(0), QStringLiteral("Confirma o estorno de Luva ?"));
        QCOMPARE(fx.total(itemkind::epis(), kConsumable), 11.0);
        QCOMPARE(tabs->tabText(te), QStringLiteral("EPI´s (1)"));

        prompt.answers = {Prompt::No};
        w.estornaGeral(itemkind::tools());
        QCOMPARE(fx.deliveries(itemkind::tools()), qint64(2));
        w.estornaGeral(itemkind::tools());
        QCOMPARE(prompt.questions.last(), QStringLiteral("Confirma o estorno?"));
        QCOMPARE(fx.deliveries(itemkind::tools()), qint64(0));
        QCOMPARE(fx.stockAt(itemkind::tools(), kReturnable, kDeposito).toDouble(), 7.0);
        QCOMPARE(tabs->tabText(tf), QStringLiteral("Ferramentas"));

        w.novoFuncionario();
        QVERIFY(w.matricula()->text().isEmpty());

        // A kind the user may not handle: its tab cannot be reached.
        session().direitos.set(QStringLiteral("HabEPI"), QStringLiteral("N"));
        UntermedReversalWindow limited(tdb->db());
        QVERIFY(!limited.tabs()->isTabVisible(limited.tabIndex(itemkind::epis())));
        QVERIFY(limited.tabs()->isTabVisible(limited.tabIndex(itemkind::tools())));
    }
};

QTEST_MAIN(TestExchangeWindows)
#include "test_exchangewindows.moc"
