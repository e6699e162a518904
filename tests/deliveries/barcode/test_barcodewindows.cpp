// The barcode delivery window driven as a clerk with a reader would: the employee,
// reads ended by Enter, the counters, the row panel, "Registrar"; the locked employee
// field; and the held-items window handing a code back to its caller, or not.
#include "data/Db.h"
#include "data/session/Session.h"
#include "deliveries/barcode/BarcodeDeliveryWindow.h"
#include "deliveries/barcode/ExpiredItemsWindow.h"
#include "deliveries/barcode/Registration.h"
#include "deliveries/windows/EmployeeDeliveryWindow.h"
#include "platform/Clock.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::deliveries;

namespace {
// Installed as the clock's day at 10:00, so the dates in the fixtures are chosen around it: a
// dismissal on 2026-01-10 is past, a 90-day life from 2026-06-01 is over and a 30-day life from
// 2026-12-09 is still running. Moving it changes which of these hold.
const QDate kToday(2026, 12, 19);
}

// Qt Test runs initTestCase once, init before each test and each data row, and cleanupTestCase
// last. The database and clock live for the whole run, while the session, the window registry and
// the window opener are global, so a test that installs an opener also takes it out again at its
// end.
class TestBarcodeWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Clock::install is given the raw pointer, so this object has to stay alive until
    // cleanupTestCase installs nullptr.
    std::unique_ptr<FixedClock> clock;

    // Finds a widget by object name and type together; the right name on another widget class is
    // not found either. Callers use the result at once, so the warning is what tells which name
    // failed.
    template <typename T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no child %s", name);
        return c;
    }
    // Saves a picture only when TAVELMOR_GRAB_DIR is set, so an ordinary run writes no files. The
    // directory must already exist, as saving a pixmap does not create it.
    static void grab(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        if (dir.isEmpty())
            return;
        QCoreApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // A read ended by the reader's Enter.
    static void scan(QLineEdit *e, const QString &text)
    {
        // The field takes focus before the text is placed, as it would be when a reader types into
        // it. The text arrives in one piece and only Return is a real key event, so Return is what
        // ends the read.
        e->setFocus();
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Gives the message texts in the order they appeared, so that a comparison checks number and
    // order as well as wording. Timed notices are checked separately through p.notices.
    static QStringList shown(const test::ScriptedPrompt &p)
    {
        QStringList out;
        for (const auto &m : p.messages)
            out << m.text;
        return out;
    }

private slots:
    void initTestCase()
    {
        // A failed check in this function makes Qt Test skip the test functions, so nothing runs
        // against a missing database.
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        clock = std::make_unique<FixedClock>(QDateTime(kToday, QTime(10, 0)));
        Clock::install(clock.get());
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1'), ('B2')"));
        QVERIFY(tdb->exec("INSERT INTO motivos (Motivo) VALUES ('Admissão'), ('Troca')"));
        // These employees stay for the whole run, because init does not truncate empregados. The
        // first has no dismissal date; the second was dismissed before kToday and serves the
        // refusal test.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores, Cargo, Encarregado, Dt_Demissao) VALUES "
                          "('00000001', 'Ana Souza', '', 'Obra 1', 'Carlos', 'Soldador', 'Edu', NULL), "
                          "('00000003', 'Caio', '', 'Obra 3', 'Dora', 'Pintor', '', '2026-01-10')"));
        registerBarcodeWindows(windowRegistry());
    }
    void cleanupTestCase() { Clock::install(nullptr); }

    void init()
    {
        // The session is replaced first and the default reason set after it, otherwise the reset
        // would wipe it. Windows built later in the test start with "Troca" in the reason box.
        session() = Session();
        session().parametros.MotivoPadrao = "Troca";
        QVERIFY(tdb->truncate({"epi", "itens", "estoquee", "estoquef", "aenviarepi", "ferramentas", "envioepi", "indifer",
                               "aquisicoes"}));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Tipo_de_Uso, Unidade, Localizacao, VidaUtil) VALUES "
                          "('00000020', 'Luva de raspa', 5, 'Individual', 'PAR', 'A1', 90)"));
        // The item itself says 5 but location A1 holds 2. The difference shows which figure limits
        // the reads: the third one is refused at 2.
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 2)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Quantidade, Tipo_de_uso, Unidade, Localizacao) VALUES "
                          "('00000040', 'Gerador', 5, 'Coletivo', 'UN', 'A1')"));
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000040', 'A1', 1)"));
        // Two free units against a quantity of 1 at A1, so the panel can offer both P1 and P2 and
        // still refuse a quantity of 2.
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, local, desmobilizado) VALUES ('00000040', 'P1', 'A1', 'N'), "
                          "('00000040', 'P2', 'A1', 'N')"));
    }

    // Employee, three reads of an EPI with 2 at its location, a tool by asset number,
    // "Registrar" with EPI ticked: the EPI rows go, the tool waits.
    void clerkDeliversByScanner()
    {
        // Declared before the window in each test, so it is destroyed after it and can still
        // answer while the window goes away.
        test::ScriptedPrompt prompt;
        BarcodeDeliveryWindow w(tdb->db());
        w.resize(1200, 800);
        w.show();
        QCoreApplication::processEvents();
        auto *mat = child<QLineEdit>(w, "Edit3");
        auto *item = child<QLineEdit>(w, "Edit2");
        auto *local = child<QComboBox>(w, "XDBLookUp2");
        QCOMPARE(child<QComboBox>(w, "RxLookupEdit3")->currentText(), QStringLiteral("Troca"));
        QVERIFY(child<QCheckBox>(w, "CheckBox2")->isChecked());
        // Before the first read the counters already read as every number does.
        QCOMPARE(w.counters(), QStringLiteral("0.00|0.00|0.00"));
        // The short number is filled up with zeros to eight digits, "1" becoming 00000001, and the
        // employee found is also left in the session for other windows.
        scan(mat, "1");
        QCOMPARE(mat->text(), QStringLiteral("00000001"));
        QCOMPARE(child<QLabel>(w, "Label6")->text(), QStringLiteral("Ana Souza"));
        QCOMPARE(child<QLabel>(w, "Label10")->text(), QStringLiteral("Edu"));
        QCOMPARE(session().MatriculaAtual, QStringLiteral("00000001"));

        // No location chosen yet.
        scan(item, "20");
        QCOMPARE(shown(prompt), QStringList{"Local de armazenagem não informada!"});
        QCOMPARE(w.list().rows().size(), 0);
        // B2 is chosen on purpose although the stock is at A1; the read is accepted and the box is
        // expected to move to A1.
        local->setCurrentIndex(local->findText("B2"));
        scan(item, "20");
        scan(item, "20");
        QCOMPARE(local->currentText(), QStringLiteral("A1"));
        QCOMPARE(w.counters(), QStringLiteral("2.00|2.00|0.00"));
        QVERIFY(item->text().isEmpty());
        // Focus can only be checked when the platform has made the window active, which a run
        // without a desktop may not do.
        QVERIFY(item->hasFocus() || !w.isActiveWindow());
        // The two rows already use up the 2 units at A1, so one more would make 3; the read is
        // refused and the list keeps its 2 rows.
        scan(item, "20");
        QCOMPARE(prompt.notices.last().text, QStringLiteral("Quantidade insuficiente no estoque!"));
        QCOMPARE(w.list().rows().size(), 2);

        // A tool by asset number (kind and mode switched; the EPI rows stay).
        child<QCheckBox>(w, "CheckBox1")->click();
        // Ticking one kind unticks the other, and the kind ticked later decides which rows
        // "Registrar" takes.
        QVERIFY(!child<QCheckBox>(w, "CheckBox2")->isChecked());
        // Picked by position among the window's radio buttons, so one added before it would shift
        // the index.
        w.findChildren<QRadioButton *>().at(1)->setChecked(true);
        QCOMPARE(item->maxLength(), 20);
        scan(item, "P1");
        QCOMPARE(w.list().rows().size(), 3);
        QCOMPARE(w.model()->rowCount(), 3);
        grab(w, "TForm143");

        // EPI ticked again, then F3.
        child<QCheckBox>(w, "CheckBox2")->click();
        prompt.messages.clear();
        QTest::keyClick(item, Qt::Key_F3);
        // The 2 counts the EPI rows alone; the tool row stays in the list, which the second
        // message is about.
        QCOMPARE(shown(prompt), (QStringList{"Entregas de 2 ao empregado!", BarcodeDelivery::textoPendencia()}));
        QCOMPARE(tdb->count("aenviarepi", "Matricula = '00000001' AND Motivo = 'Troca'"), 1);
        // Two rows of the same code are recorded as a single aenviarepi row with quantity 2.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM aenviarepi").toDouble(), 2.0);
        QCOMPARE(w.list().rows().size(), 1);
        QCOMPARE(w.list().rows().first().tipo, QChar('F'));

        // Delete on the list removes the current row without a question; End closes.
        auto *grid = child<QTableView>(w, "SMDBGrid1");
        // Delete acts on the current row and only where the grid has the focus, so both are set
        // before the key is sent.
        grid->setFocus();
        grid->setCurrentIndex(w.model()->index(0, 0));
        const int questions = prompt.questions.size();
        QTest::keyClick(grid, Qt::Key_Delete);
        QVERIFY(w.list().isEmpty());
        QCOMPARE(prompt.questions.size(), questions);
        // In a text field the same keys edit the text.
        item->setText("P12");
        item->setFocus();
        // Home puts the cursor before the "P" and Delete removes it, leaving "12"; the window
        // stays open and the list is not touched.
        QTest::keyClick(item, Qt::Key_Home);
        QTest::keyClick(item, Qt::Key_Delete);
        QCOMPARE(item->text(), QStringLiteral("12"));
        QVERIFY(w.isVisible());
        QTest::keyClick(grid, Qt::Key_End);
        QVERIFY(!w.isVisible());
    }

    // The row panel: the quantity at the location against the other rows, 0 refused,
    // the free units offered, "Fecha" writing the unit and the return date.
    void rowPanel()
    {
        test::ScriptedPrompt prompt;
        BarcodeDeliveryWindow w(tdb->db());
        w.show();
        QCoreApplication::processEvents();
        scan(child<QLineEdit>(w, "Edit3"), "1");
        auto *local = child<QComboBox>(w, "XDBLookUp2");
        local->setCurrentIndex(local->findText("A1"));
        child<QCheckBox>(w, "CheckBox1")->click();
        scan(child<QLineEdit>(w, "Edit2"), "40");
        QCOMPARE(w.list().rows().size(), 1);
        w.abrePainel(0);
        QVERIFY(w.panelVisible());
        auto *qtd = child<QLineEdit>(w, "XDBNumEdit1");
        auto *unit = child<QComboBox>(w, "LMDComboBox1");
        QCOMPARE(unit->count(), 3); // P1, P2 and the row's own (none)
        QVERIFY(!child<QComboBox>(w, "ComboBox1")->isVisible());
        // 0 and -1 fail the lower limit and 2 exceeds the single unit at A1. After each one the
        // row must still hold 1.
        for (const char *q : {"0", "-1", "2"}) {
            qtd->setText(q);
            // Called directly instead of moving the focus away, so the check does not depend on
            // the window being active.
            w.quantidadePainelExit();
            QCOMPARE(w.list().rows().first().quantidade, 1.0);
        }
        QCOMPARE(shown(prompt).first(), QStringLiteral("Quantidade deve ser maior que 0!"));
        QCOMPARE(prompt.notices.last().text, QStringLiteral("Quantidade insuficiente no estoque!"));
        grab(w, "TForm143-painel");
        unit->setEditText("P2");
        child<QDateEdit>(w, "DateEdit1")->setDate(QDate(2027, 1, 10));
        child<QPushButton>(w, "sButton3")->click();
        QVERIFY(!w.panelVisible());
        QCOMPARE(w.list().rows().first().patrimonio, QStringLiteral("P2"));
        QCOMPARE(w.list().rows().first().dataDevolucao, QDate(2027, 1, 10));
        // Typed asset check: the unit box ends empty whatever the answer.
        w.abrePainel(0);
        // The answer is queued before the click, because the question is asked and answered within
        // it. "ZZ" matches neither P1 nor P2.
        prompt.texts << "ZZ";
        child<QPushButton>(w, "SpeedButton3")->click();
        QCOMPARE(prompt.messages.last().text, QStringLiteral("Ferramenta com este patrimônio não encontrada"));
        QVERIFY(unit->currentText().isEmpty());
        QCOMPARE(unit->count(), 0);
        // The grid refuses 0 too.
        const QModelIndex q = w.model()->index(0, CaptadoModel::Quantidade);
        // A refused edit shows as setData returning false; the same cell then accepts 1, the
        // quantity at the location.
        QVERIFY(!w.model()->setData(q, "0", Qt::EditRole));
        QCOMPARE(prompt.messages.last().text, QStringLiteral("Quantidade deve ser maior que 0!"));
        QVERIFY(w.model()->setData(q, "1", Qt::EditRole));
    }

    void dismissedAndLocked()
    {
        test::ScriptedPrompt prompt;
        {
            BarcodeDeliveryWindow w(tdb->db());
            w.show();
            auto *mat = child<QLineEdit>(w, "Edit3");
            scan(mat, "3");
            QCOMPARE(prompt.notices.size(), 1);
            QCOMPARE(prompt.notices.first().text, QStringLiteral("Este empregado está registrado como DEMITIDO."));
            QCOMPARE(prompt.notices.first().msec, 3000);
            QVERIFY(mat->text().isEmpty());
            QVERIFY(child<QLabel>(w, "Label6")->text().isEmpty());
            // A list read meanwhile is emptied by a recording that finds no employee.
            CaptadoRow r;
            // The row is appended straight to the list, since no employee is set for an ordinary
            // read.
            r.codigo = "00000020";
            r.nome = "Luva";
            r.tipo = 'E';
            r.local = "A1";
            w.list().append(r);
            w.registrar();
            QVERIFY(w.list().isEmpty());
            QCOMPARE(tdb->count("aenviarepi"), 0);
        }
        // The setting is read while the window is built, so it is changed before each
        // construction. An unknown value such as "x" is written back as "N"; "S" makes the
        // employee field read-only and disables its button.
        session().parametros.trav_barra = "x";
        BarcodeDeliveryWindow w(tdb->db());
        QCOMPARE(session().parametros.trav_barra, QStringLiteral("N"));
        session().parametros.trav_barra = "S";
        BarcodeDeliveryWindow locked(tdb->db());
        QVERIFY(child<QLineEdit>(locked, "Edit3")->isReadOnly());
        QVERIFY(!child<QPushButton>(locked, "SpeedButton1")->isEnabled());
    }

    // The held-items window from the barcode window: a double click hands the code back
    // and it is read; closed without one, the earlier CodigoItemAtual is read.
    void heldItemsHandBack()
    {
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, VidaUtil, CA, DtVenceCA, Dtdevolver, NumeroResp) "
                          "VALUES ('00000001', '00000020', '2026-06-01', '08:00', 1, 90, '111', '2027-01-01', '1899-12-30', 4)"));
        test::ScriptedPrompt prompt;
        bool doubleClick = true;
        ExpiredList seen;
        // The opener does the modal window's whole visit before returning: shows it, copies its
        // list, then chooses or rejects. The copy is needed because the window is gone on return.
        // It captures locals by reference, so it must be removed before the test ends.
        setWindowOpener([&](const QString &name) -> QWidget * {
            if (name != QLatin1String("TForm121"))
                return nullptr;
            ExpiredItemsWindow x(tdb->db());
            x.show();
            QCoreApplication::processEvents();
            seen = x.list();
            grab(x, "TForm121");
            if (doubleClick)
                x.escolhe(0);
            else
                x.reject();
            return nullptr;
        });
        BarcodeDeliveryWindow w(tdb->db());
        w.show();
        scan(child<QLineEdit>(w, "Edit3"), "1");
        auto *local = child<QComboBox>(w, "XDBLookUp2");
        local->setCurrentIndex(local->findText("A1"));
        // Cleared so that a code found afterwards can only have come from the double click.
        session().CodigoItemAtual.clear();
        child<QPushButton>(w, "SpeedButton2")->click();
        QCOMPARE(seen.titulo, QStringLiteral("Consulta itens em poder: Ana Souza"));
        QCOMPARE(seen.rows.size(), 1);
        QVERIFY(pintaVermelho(seen.rows.first(), kToday)); // life ended 30/08/2026
        QCOMPARE(session().CodigoItemAtual, QStringLiteral("00000020"));
        QCOMPARE(w.list().rows().size(), 1);
        doubleClick = false;
        // Rejecting leaves 00000020 in the session, so it is read once more; the 2 units at A1
        // allow this second row.
        child<QPushButton>(w, "SpeedButton2")->click();
        QCOMPARE(w.list().rows().size(), 2); // the earlier code read again
        setWindowOpener({});
    }

    // "Emissão Termo": the list recorded, then the term window opened by name with the
    // kind ticked and the employee located, also when the recording emptied the list.
    void termAfterRecording()
    {
        test::ScriptedPrompt prompt;
        // Registered before the window is built, which is then expected to have sButton5 enabled.
        // The factory returns nothing because the opener below takes the call.
        windowRegistry().add(QStringLiteral("TForm154"), WindowMode::Modal, [](QWidget *) { return nullptr; });
        QStringList opened;
        QString tipo, matricula;
        setWindowOpener([&](const QString &name) -> QWidget * {
            opened << name;
            // The session is copied at the moment of opening, since that is the state the term
            // window would start from.
            tipo = session().TipoItemAtual;
            matricula = session().MatriculaAtual;
            return nullptr;
        });
        BarcodeDeliveryWindow w(tdb->db());
        w.show();
        QVERIFY(child<QPushButton>(w, "sButton5")->isEnabled());
        scan(child<QLineEdit>(w, "Edit3"), "1");
        auto *local = child<QComboBox>(w, "XDBLookUp2");
        local->setCurrentIndex(local->findText("A1"));
        scan(child<QLineEdit>(w, "Edit2"), "20");
        child<QPushButton>(w, "sButton5")->click();
        QCOMPARE(opened, QStringList{"TForm154"});
        QCOMPARE(tipo, QStringLiteral("E"));
        QCOMPARE(matricula, QStringLiteral("00000001"));
        QCOMPARE(tdb->count("aenviarepi"), 1);
        QVERIFY(w.list().isEmpty());
        setWindowOpener({});
    }

    // The delivery-by-employee windows open the same window by name, with their own
    // kind, and read the code handed back.
    void employeeWindowsAreCallers_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        // Each row pairs a window with its kind and a code existing in that kind's table: 00000040
        // in itens, 00000020 in epi, 00000030 in insumos.
        QTest::newRow("TForm5") << 0 << "F" << "00000040";
        QTest::newRow("TForm64") << 1 << "E" << "00000020";
        QTest::newRow("TForm115") << 2 << "I" << "00000030";
    }
    void employeeWindowsAreCallers()
    {
        QFETCH(int, which);
        QFETCH(QString, kind);
        QFETCH(QString, code);
        // init does not truncate insumos, so it is emptied here; otherwise the second data row
        // would insert 00000030 again.
        QVERIFY(tdb->exec("DELETE FROM insumos"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Quantidade, Localizacao) VALUES ('00000030', 'Pilha', 3, 'A1')"));
        test::ScriptedPrompt prompt;
        QString tipo;
        setWindowOpener([&](const QString &name) -> QWidget * {
            if (name == QLatin1String("TForm121")) {
                tipo = session().TipoItemAtual;
                // Plays the held-items window: the caller gets its code through the session, not
                // through a return value.
                session().CodigoItemAtual = code;
            }
            return nullptr;
        });
        const DeliveryWindowSpec &desc = which == 0 ? toolWindowSpec() : which == 1 ? epiWindowSpec() : miscWindowSpec();
        EmployeeDeliveryWindow w(tdb->db(), desc);
        w.show();
        QPushButton *button = nullptr;
        // Found by its caption, which therefore has to be the same in all three windows.
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Consulta itens vencidos"))
                button = b;
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(tipo, kind);
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), code);
        setWindowOpener({});
    }

    void heldItemsWindow()
    {
        // 30 days from 2026-12-09 end on 2027-01-08, after kToday, so this row must not be painted
        // red.
        QVERIFY(tdb->exec("INSERT INTO envioepi (Matricula, Codigo, Data, Hora, Quantidade, VidaUtil, CA, DtVenceCA, Dtdevolver, NumeroResp) "
                          "VALUES ('00000001', '00000020', '2026-12-09', '08:00', 1, 30, '111', '2027-12-01', NULL, 4)"));
        session().MatriculaAtual = "00000001";
        session().TipoItemAtual = "E";
        // A marker no fixture uses, so that any write by a window closed without a choice would
        // show.
        session().CodigoItemAtual = "X";
        ExpiredItemsWindow w(tdb->db());
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        QVERIFY(!w.grid()->isColumnHidden(8));
        const QVariant fg = w.grid()->model()->index(0, 2).data(Qt::ForegroundRole);
        // No colour at all is accepted as well as any colour other than red.
        QVERIFY(!fg.isValid() || qvariant_cast<QBrush>(fg).color() != QColor(Qt::red));
        w.reject();
        QCOMPARE(session().CodigoItemAtual, QStringLiteral("X"));
        session().TipoItemAtual = "F";
        // Called again by hand to reload for the new kind. The employee holds no tools, so the
        // grid empties, and column 8, visible for "E", is hidden.
        w.formShow();
        QCOMPARE(w.grid()->model()->rowCount(), 0);
        QVERIFY(w.grid()->isColumnHidden(8));
    }
};

// Creates the application object the widgets need and runs the slots in declaration order. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBarcodeWindows)
#include "test_barcodewindows.moc"
