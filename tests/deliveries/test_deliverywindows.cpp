// The delivery-by-employee windows driven as a clerk would: identify, give the item,
// confirm; the locked mode taking the employee from this window's reader only; the
// list's corrections; the report's rows against a reference file.
#include "data/Db.h"
#include "data/session/Session.h"
#include "deliveries/windows/DeliveryReport.h"
#include "deliveries/windows/EmployeeDeliveryWindow.h"
#include "deliveries/windows/Registration.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::deliveries;

// Runs its slots in declaration order against one database made in initTestCase, so what one slot
// writes is still there for the next. deliversAnEpi leaves one aenviarepi row behind; later slots
// either compare with a count taken at their own start or truncate the table first. Only the
// global session is rebuilt before each test. Widgets are found by object name, fields are filled
// through type(), and messages and typed answers pass through a ScriptedPrompt that lives as long
// as the slot.
class TestDeliveryWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Clock::install gets the raw pointer, so this object has to live until cleanupTestCase
    // installs nullptr.
    std::unique_ptr<FixedClock> clock;

    // Searches the whole widget tree, so tabs and groups need no walking. A widget with the right
    // name but another type also gives null; the warning names it before the caller uses the
    // pointer.
    template <typename T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no child %s", name);
        return c;
    }
    // Does nothing unless TAVELMOR_GRAB_DIR is set, so ordinary runs write no pictures. The result
    // of save() is ignored: a folder that does not exist loses the picture but fails no test.
    static void grab(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        if (dir.isEmpty())
            return;
        // Lets pending layout and show events run first, otherwise the picture could show the
        // state before the last change.
        QCoreApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Types into a field and leaves it, as the clerk does.
    static void type(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        // setText() does not emit editingFinished, so the signal is raised by hand; without it the
        // code that pads and looks up the typed value on leaving the field would not run.
        emit e->editingFinished();
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // The odd 20 seconds are deliberate input: deliversAnEpi expects the hour stored as
        // 09:41:00, which shows that the seconds are dropped.
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 15), QTime(9, 41, 20)));
        Clock::install(clock.get());
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')"));
        QVERIFY(tdb->exec("INSERT INTO motivos (Motivo) VALUES ('Admissão'), ('Troca')"));
        QVERIFY(tdb->exec("INSERT INTO contratos (Contrato, Descricao) VALUES ('CT1', 'Obra norte')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Contrato, Cargo) VALUES "
                          "('00000001', 'Ana Lima', '', 'Obra 1', 'CT1', 'Soldador'), ('00000002', 'Bruno Reis', '', 'Obra 2', 'CT1', 'Pedreiro')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Localizacao, Tipo_de_Uso, Unidade, CA, Validade) VALUES "
                          "('00000020', 'Luva de raspa', 5, 'A1', 'Individual', 'PAR', '111', '2027-01-01')"));
        // The 5 gloves of epi are split as 2 at A1 and 3 at B2. A delivery of 3 from A1 is
        // therefore within the total but beyond its location, the case deliversAnEpi needs
        // refused.
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 2), ('00000020', 'B2', 3)"));
        QVERIFY(tdb->exec("INSERT INTO aquisicoes (Contador, Item, Tipo, CA, Dataca) VALUES (1, '00000020', 'E', '111', '2027-01-01')"));
        // An open release of 2 gloves for Ana. The delivery in deliversAnEpi closes it, so a test
        // that needs an open release afterwards has to insert its own.
        QVERIFY(tdb->exec("INSERT INTO dideduzov (Numero, Data, Matricula, Codigo, Quantidade, Tipo) VALUES (1, '2026-03-01', '00000001', '00000020', 2, 'E')"));
    }
    // Takes the fixed clock out of the global slot before the member that owns it is destroyed.
    void cleanupTestCase() { Clock::install(nullptr); }
    void init()
    {
        // The session is global, so an employee or a locked mode set by one test would otherwise
        // carry over to the next window.
        session() = Session();
        session().parametros.trav_entr = QStringLiteral("N");
    }

    void registered()
    {
        WindowRegistry reg;
        // The windows get the connection through a callback. It captures this, so the registry
        // must not outlive the test object; here it is local to the slot.
        registerWindows(reg, [this] { return tdb->db(); });
        for (const char *name : {"TForm5", "TForm64", "TForm115"}) {
            QVERIFY(reg.contains(QLatin1String(name)));
            // create() is called without a parent, so the unique_ptr is the owner and deletes the
            // window at the end of each round.
            std::unique_ptr<QWidget> w(reg.create(QLatin1String(name)));
            QCOMPARE(w->objectName(), QLatin1String(name));
        }
    }

    // Identify, give the item, confirm: recorded with the success message, releases
    // closed, the list shows the row; a second one of 3 is refused at the location.
    void deliversAnEpi()
    {
        // Declared before the window so that it is destroyed after it and can still catch a
        // message shown while the window closes.
        test::ScriptedPrompt prompt;
        EmployeeDeliveryWindow w(tdb->db(), epiWindowSpec());
        w.show();
        w.novaMatricula();
        // The mode runs from "A" while an entry is open to "OK" once it is recorded; a refused
        // entry stays in "A", as deliveryDateChecks verifies.
        QCOMPARE(w.modoEntrega(), QStringLiteral("A"));
        // Leaving the field pads the number to eight digits, "1" to "00000001", and also publishes
        // it in the session, where other windows can read it.
        type(child<QLineEdit>(w, "MaskEdit1"), "1");
        QCOMPARE(child<QLineEdit>(w, "MaskEdit1")->text(), QStringLiteral("00000001"));
        QCOMPARE(session().MatriculaAtual, QStringLiteral("00000001"));
        type(child<QLineEdit>(w, "Edit2"), "20");
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QStringLiteral("00000020"));
        // The CA and its expiry are shown as one text with the date as day/month/year; the row
        // checked after the delivery has them apart again, as CA '111' and DtVenceCA 2027-01-01.
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("111 - Dt Vencto: 01/01/2027"));
        child<QComboBox>(w, "DBLookupComboBox10")->setCurrentText("A1");
        child<QComboBox>(w, "RxLookupEdit3")->setCurrentText("Troca");
        // Exactly what A1 holds, so this also checks that the last unit of a location can be
        // delivered.
        type(child<QLineEdit>(w, "Edit7"), "2");
        grab(w, "tform64_entry");
        w.entrega();
        QVERIFY2(prompt.lastMessage().startsWith("O EPI código: 00000020 foi registrado com sucesso"),
                 qPrintable(prompt.allMessages().join(" | ")));
        // One count with all the conditions checks the whole row at once: the clock's 09:41:20 has
        // become 09:41:00, and CT1 was never typed, it comes with the employee.
        QCOMPARE(tdb->count("aenviarepi", "Matricula = '00000001' AND Quantidade = 2 AND CA = '111' AND Local = 'A1' "
                                          "AND DtVenceCA = '2027-01-01' AND Hora = '09:41:00' AND Contrato = 'CT1'"), 1);
        // The release of 2 seeded in initTestCase is matched by the 2 delivered and gets the fixed
        // clock's date as its closing date.
        QCOMPARE(tdb->count("dideduzov", "DataDevolve = '2026-03-15'"), 1);
        QCOMPARE(w.modoEntrega(), QStringLiteral("OK"));
        QCOMPARE(w.pendingRows(), 1);
        grab(w, "tform64_after");
        // Tab 0 is the entry and tab 1 the list of pending deliveries.
        w.findChild<QTabWidget *>()->setCurrentIndex(1);
        grab(w, "tform64_list");

        // Starts another item for the same employee: the number is not typed again below, unlike
        // after novaMatricula().
        w.novoItem();
        type(child<QLineEdit>(w, "Edit2"), "20");
        child<QComboBox>(w, "DBLookupComboBox10")->setCurrentText("A1");
        child<QComboBox>(w, "RxLookupEdit3")->setCurrentText("Troca");
        // 3 is above the 2 seeded at A1, whatever the first delivery took out. B2 alone could
        // cover it, so a check that added up the locations would let it through.
        type(child<QLineEdit>(w, "Edit7"), "3");
        w.entrega();
        QVERIFY2(prompt.allMessages().contains("Não existem EPIs suficientes no estoque,\nRegistro cancelado. Verifique ..."),
                 qPrintable(prompt.allMessages().join(" | ")));
        // Still the one row of the first delivery: the refusal wrote nothing.
        QCOMPARE(tdb->count("aenviarepi"), 1);
    }

    // As a free window of 1,100 px the entry tab fits its width (no sideways scroll),
    // also with the released-quantity text shown, in each of the three windows.
    void entryFitsItsWidth()
    {
        test::ScriptedPrompt prompt;
        // The seeded release was closed by deliversAnEpi, so the released-quantity text needs a
        // new open one. Number 90 lets the end of the test delete just this row.
        QVERIFY(tdb->exec("INSERT INTO dideduzov (Numero, Data, Matricula, Codigo, Quantidade, Tipo) VALUES "
                          "(90, '2026-03-02', '00000001', '00000020', 2, 'E')"));
        for (const DeliveryWindowSpec &desc : {epiWindowSpec(), toolWindowSpec(), miscWindowSpec()}) {
            EmployeeDeliveryWindow w(tdb->db(), desc);
            w.resize(1100, 720);
            w.show();
            // Before the window is exposed its sizes are not the ones a user sees, and the scroll
            // range measured below would mean little.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.novaMatricula();
            type(child<QLineEdit>(w, "MaskEdit1"), "1");
            // Window 64 is the EPI one; the seeded code and its release are for an EPI, so only
            // there is the item typed.
            if (desc.numero == 64)
                type(child<QLineEdit>(w, "Edit2"), "20"); // 2 released: the red text shows
            QCoreApplication::processEvents();
            auto *scroll = qobject_cast<QScrollArea *>(w.findChild<QTabWidget *>()->widget(0));
            QVERIFY(scroll);
            // Showing a text can post a further layout request while the first events are handled;
            // a second pass lets the scroll area settle before it is measured.
            QCoreApplication::processEvents();
            // A scroll bar's maximum is 0 exactly when the content is no wider than the viewport.
            // The message gives both widths, so a failure tells how many pixels are missing.
            QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0,
                     qPrintable(QStringLiteral("window %1: content %2 px in %3 px")
                                    .arg(desc.numero)
                                    .arg(scroll->widget()->minimumSizeHint().width())
                                    .arg(scroll->viewport()->width())));
            grab(w, QStringLiteral("entry_%1").arg(desc.numero));
        }
        // Later tests share the table, and an open release left here would change what they see
        // for Ana.
        QVERIFY(tdb->exec("DELETE FROM dideduzov WHERE Numero = 90"));
    }

    // The window opens on the pending list, "Nova matrícula" brings the entry tab, and the
    // entry's fields stay where they are while the employee's and the item's groups appear.
    void entryFieldsStayPut()
    {
        test::ScriptedPrompt prompt;
        for (const DeliveryWindowSpec &desc : {epiWindowSpec(), toolWindowSpec(), miscWindowSpec()}) {
            EmployeeDeliveryWindow w(tdb->db(), desc);
            w.resize(1100, 720);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.findChild<QTabWidget *>()->currentIndex(), 1);
            w.novaMatricula();
            QCoreApplication::processEvents();
            QCOMPARE(w.findChild<QTabWidget *>()->currentIndex(), 0);
            QList<QWidget *> fields{child<QLineEdit>(w, "Edit2"), child<QComboBox>(w, "DBLookupComboBox10"),
                                    child<QLineEdit>(w, "DateEdit1"), child<QComboBox>(w, "DBLookupComboBox2")};
            // Settles the layout, then maps each field into the window's coordinates. The fields
            // sit in nested containers, so their own pos() would not change if a whole group
            // moved.
            auto places = [&] {
                QCoreApplication::processEvents();
                QList<QRect> r;
                for (QWidget *f : fields)
                    r << QRect(f->mapTo(&w, QPoint(0, 0)), f->size());
                return r;
            };
            // Taken with the entry tab already shown but before an employee is known, that is,
            // while the groups that appear later are still missing.
            const QList<QRect> before = places();
            type(child<QLineEdit>(w, "MaskEdit1"), "1");
            // Proves that the group really appeared; if it stayed hidden, the comparison after it
            // would pass without testing anything.
            QVERIFY(w.findChild<QWidget *>("GroupBox5")->isVisible());
            QCOMPARE(places(), before);
            type(child<QLineEdit>(w, "Edit2"), "20");
            QCOMPARE(places(), before);
            grab(w, QStringLiteral("stay_%1").arg(desc.numero));
        }
    }

    // The delivery date as typed: left blank (or starting with a blank) or a day that
    // does not exist stops F3 with the window's own text, and nothing is written.
    void deliveryDateChecks_data()
    {
        // The two windows use the same two texts the other way round: a blank date is "Data de
        // entrega" in the EPI window and "Data da criação" in the tool window. "del" is no date
        // but a marker that deliveryDateChecks turns into a key press.
        QTest::addColumn<bool>("epi");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("EPI blank") << true << "" << "Data de entrega não é válida!";
        QTest::newRow("EPI first digit deleted") << true << "del" << "Data de entrega não é válida!";
        QTest::newRow("EPI no such day") << true << "31/02/2026" << "Data da criação não é válida!";
        QTest::newRow("EPI day only") << true << "15/  /    " << "Data da criação não é válida!";
        QTest::newRow("tool blank") << false << "" << "Data da criação não é válida!";
        QTest::newRow("tool no such day") << false << "31/02/2026" << "Data da entrega não é válida!";
    }
    void deliveryDateChecks()
    {
        QFETCH(bool, epi);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        // The sum covers both tables, so the same check serves either window. It is taken at the
        // start because deliversAnEpi has left a row.
        const int before = tdb->count("aenviarepi") + tdb->count("ferramentas");
        EmployeeDeliveryWindow w(tdb->db(), epi ? epiWindowSpec() : toolWindowSpec());
        w.show();
        w.novaMatricula();
        type(child<QLineEdit>(w, "MaskEdit1"), "1");
        // Set without editingFinished, so nothing pads the code here and it has to be given with
        // its eight digits.
        child<QLineEdit>(w, "Edit2")->setText("00000020");
        child<QComboBox>(w, "DBLookupComboBox10")->setCurrentText("A1");
        child<QComboBox>(w, "RxLookupEdit3")->setCurrentText("Troca");
        // The quantity sits in Edit7 in the EPI window and in Edit6 in the tool window.
        child<QLineEdit>(w, epi ? "Edit7" : "Edit6")->setText("1");
        child<QLineEdit>(w, "MaskEdit3")->setText("09:41");
        QLineEdit *date = child<QLineEdit>(w, "DateEdit1");
        if (epi)
            QCOMPARE(date->text(), QStringLiteral("15/03/2026")); // today when the entry opens
        // Under an input mask, deleting a digit leaves a blank in its place instead of pulling the
        // rest to the left: "15/03/2026" becomes " 5/03/2026". This is the date starting with a
        // blank, made the way a clerk would make it.
        if (typed == QLatin1String("del")) {
            date->setText(QStringLiteral("15/03/2026"));
            date->setCursorPosition(0);
            date->del(); // " 5/03/2026"
            QCOMPARE(date->displayText(), QStringLiteral(" 5/03/2026"));
        } else {
            date->setText(typed);
        }
        w.entrega();
        QCOMPARE(prompt.lastMessage(), message);
        QCOMPARE(tdb->count("aenviarepi") + tdb->count("ferramentas"), before);
        QCOMPARE(w.modoEntrega(), QStringLiteral("A")); // the entry stays to be corrected
    }

    // Locked mode: the employee another window left in MatriculaAtual is never taken;
    // the one this window's reader identified is.
    void lockedModeTakesOnlyTheReader()
    {
        test::ScriptedPrompt prompt;
        // Set before the window is built, since the mode is read while it opens: the field is
        // already read-only right after show().
        session().parametros.trav_entr = QStringLiteral("S");
        session().MatriculaAtual = QStringLiteral("00000002");
        EmployeeDeliveryWindow w(tdb->db(), toolWindowSpec());
        w.show();
        QVERIFY(child<QLineEdit>(w, "MaskEdit1")->isReadOnly());
        // Bruno is in the session at this point, so a window that trusted MatriculaAtual would
        // show him here; the field must stay empty.
        w.novoItem();
        QCOMPARE(child<QLineEdit>(w, "MaskEdit1")->text(), QString());
        w.aceitaEmpregadoDoLeitor("00000001");
        session().MatriculaAtual = QStringLiteral("00000002"); // another window
        // cancela() has to fall back on the employee this window remembers, 00000001, although the
        // session now says 00000002.
        w.cancela();
        QCOMPARE(child<QLineEdit>(w, "MaskEdit1")->text(), QStringLiteral("00000001"));
        QCOMPARE(w.empregadoIdentificado(), QStringLiteral("00000001"));
        // Any other value becomes "N".
        session().parametros.trav_entr = QStringLiteral("x");
        // Building the window is enough to turn the unknown "x" into "N" in the session itself, so
        // windows opened later see the corrected value too.
        EmployeeDeliveryWindow w2(tdb->db(), miscWindowSpec());
        QCOMPARE(session().parametros.trav_entr, QStringLiteral("N"));
        QVERIFY(!child<QLineEdit>(w2, "MaskEdit1")->isReadOnly());
    }

    // "Relação de entregas": the list's rows, in the list's order, with the contract and
    // employee headings, against the reference.
    void reportRows()
    {
        QVERIFY(tdb->truncate({"aenviarepi"}));
        // Inserted with Bruno first and Ana's later date before her earlier one, so the order of
        // the result cannot be the order of insertion. One contract is empty, which gives Ana's
        // rows two different contract groups.
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Patrimonio, Quantidade, CA, Contrato, Local) VALUES "
                          "('00000002', '00000020', '2026-03-10', '08:05', NULL, 1.5, '111', 'CT1', 'A1'),"
                          "('00000001', '00000020', '2026-03-12', '10:30', 'E-7', 1, NULL, 'CT1', 'B2'),"
                          "('00000001', '00000020', '2026-03-11', '07:00', NULL, 2, '111', '', 'A1')"));
        // A default PendingFilter narrows nothing: all three rows come back.
        const QVector<report::Values> rows = relacaoLinhas(tdb->db(), itemkind::epis(), PendingFilter());
        QCOMPARE(rows.size(), 3);
        // Rows hold their values by position, and relacaoCampos() gives the position of each name,
        // so the test does not depend on the column order.
        const int nome = relacaoCampos().indexOf("Nome");
        QCOMPARE(rows[0].at(nome).toString(), QStringLiteral("Ana Lima"));
        // The group lines where contract or employee changes, in the list's order:
        // Ana's two rows fall under two contracts.
        report::PreparedReport prepared(relacaoDeEntregas(rows, itemkind::epis(), "Período: Todos"));
        const QString csv = report::csvText(prepared);
        QFile ref(QFINDTESTDATA("data/relacao_entregas_epi.csv"));
        QVERIFY(ref.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(ref.readAll());
        // Line endings and outer blank lines are evened out on both sides, so a reference file
        // checked out with CRLF still compares equal; everything else must match exactly.
        QCOMPARE(csv.trimmed().replace("\r\n", "\n"), expected.trimmed().replace("\r\n", "\n"));
    }

    // F12 on a row another workstation already took away says so; the CA correction
    // "somente no selecionado" changes that row only.
    void listCorrections()
    {
        test::ScriptedPrompt prompt;
        QVERIFY(tdb->truncate({"aenviarepi"}));
        // Three rows for three states of the CA: NULL, empty and '999'. The first two must both
        // count as having no CA.
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Quantidade, CA) VALUES "
                          "('00000001', '00000020', '2026-03-10', '08:05', 1, NULL), ('00000001', '00000020', '2026-03-10', '08:05', 1, ''),"
                          "('00000002', '00000020', '2026-03-11', '08:05', 1, '999')"));
        PendingDeliveries pd(tdb->db(), itemkind::epis());
        // The counters are given by the database; the lowest one belongs to the first row of the
        // insert, the one with the NULL CA.
        const int first = tdb->scalar("SELECT MIN(contador) FROM aenviarepi").toInt();
        // The blanks around 222 are trimmed before it is stored, and the returned 1 is the number
        // of rows changed.
        QCOMPARE(pd.corrigeCA(PendingDeliveries::CaScope::Selected, first, "00000020", " 222 ", QDate(2027, 1, 1)), 1);
        QCOMPARE(tdb->count("aenviarepi", "CA = '222'"), 1);
        // The first row now has 222, so only the one with the empty CA is left to change, and 999
        // stays. The row argument is 0 because no row is selected in this scope.
        QCOMPARE(pd.corrigeCA(PendingDeliveries::CaScope::SameCodeWithoutCA, 0, "00000020", "333", QDate(2027, 1, 1)), 1);
        QCOMPARE(tdb->count("aenviarepi", "CA = '999'"), 1);
        // Rows that already have a CA are overwritten too: 222, 333 and 999 all become 444, hence
        // 3.
        QCOMPARE(pd.corrigeCA(PendingDeliveries::CaScope::SameCodeAll, 0, "00000020", "444", QDate(2027, 1, 1)), 3);

        PendingRow row = pd.linha(first);
        QVERIFY(row.found);
        row.recibo = "R9";
        QVERIFY(pd.alteraLinha(row).ok());
        QCOMPARE(tdb->count("aenviarepi", "Recibo = 'R9'"), 1);
        // Deletes the row underneath the copy in `row`, as another workstation would, so the next
        // alteraLinha finds nothing to update and must answer Refused.
        QVERIFY(tdb->exec(QString("DELETE FROM aenviarepi WHERE contador = %1").arg(first)));
        const RecordResult gone = pd.alteraLinha(row);
        QCOMPARE(int(gone.status), int(RecordResult::Refused));
        QCOMPARE(gone.message, PendingDeliveries::rowGoneMessage());

        // The search by date positions the list or says it found nothing.
        EmployeeDeliveryWindow w(tdb->db(), epiWindowSpec());
        w.show();
        // One answer is used up by each procurar(), in this order. 11/03/2026 is the date of
        // Bruno's row, which is still there; no row has the other date.
        prompt.texts << "11/03/2026" << "01/01/2020";
        w.procurar();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Arquivo posicionado"));
        w.procurar();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Data não encontrada"));
    }
};

// The generated main() creates the application object the widgets need. The .moc include must stay
// after the class, because a Q_OBJECT class defined in a .cpp gets its meta-object code from
// there.
QTEST_MAIN(TestDeliveryWindows)
#include "test_deliverywindows.moc"
