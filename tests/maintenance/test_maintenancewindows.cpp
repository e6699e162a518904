// The two maintenance windows as a clerk uses them: typing, choosing and clicking,
// then checking what the database holds.
#include "data/session/Session.h"
#include "maintenance/sending/MaintenanceReturnWindow.h"
#include "maintenance/sending/SendToMaintenanceWindow.h"
#include "tests/support/ColumnWidths.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;

// The tests share one database and, with no init() to reset it, build on each other in the order
// they are declared. Sending leaves 3 Luva away and 7 at Geral, and the return test starts from
// those figures, so it cannot run alone or be moved ahead.
class TestMaintenanceWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    // Key clicks go through the field's validator or mask as real typing does, which setText()
    // would not. editingFinished is emitted by hand because nothing here presses Enter or moves
    // the focus away.
    static void typeInto(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, text);
        emit e->editingFinished();
    }
    // TAVELMOR_GRAB_DIR set: the window as drawn, to look at.
    static void grab(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVELMOR_GRAB_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    static void choose(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        // A missing entry fails the test with the text that was looked for; the check leaves only
        // this helper.
        QVERIFY2(i >= 0, qPrintable(text));
        c->setCurrentIndex(i);
        // Changing the index from code does not emit activated, which Qt reserves for a user's
        // choice, so it is sent here to run the window's handler.
        emit c->activated(i);
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Geral'), ('Oficina')"));
        QVERIFY(tdb->exec("INSERT INTO fornecedores (Codigo, Nome, Contato, Telefone) VALUES "
                          "('00007', 'Reparadora Sul', 'Carla', '3333-0000')"));
        // José Lima has a dismissal date, so choosing him brings up the warning that the sending
        // test expects.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Empresa, Nome, Dt_Demissao) VALUES "
                          "('00000042', '001', 'Maria Souza', NULL), ('00000043', '001', 'José Lima', '2025-01-01')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Unidade, Quantidade) VALUES ('00000012', 'Luva', 'PR', 10)"));
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000012', 'Geral', 10)"));
        // A stock of 2.5 lets the label test show how fractions are written.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Unidade, Quantidade) VALUES ('00000001', 'Furadeira', 'UN', 2.5)"));
        QVERIFY(tdb->exec("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000001', 'Geral', 2.5)"));
        // Two units are at Geral and one at Oficina, so a list that ignored the location would
        // show F-3 as well.
        QVERIFY(tdb->exec("INSERT INTO indifer (Codigo, Patrimonio, local) VALUES ('00000001', 'F-1', 'Geral'), "
                          "('00000001', 'F-2', 'Geral'), ('00000001', 'F-3', 'Oficina')"));
    }
    void cleanupTestCase() { tdb.reset(); }

    // The edits of both windows named after a column of manutencao take its width.
    void editsTakeTheirColumnWidth()
    {
        SendToMaintenanceWindow send(tdb->db());
        MaintenanceReturnWindow back(tdb->db());
        int sent = 0, returned = 0;
        QStringList wrong = test::wrongEditWidths(&send, tdb->db(), "manutencao", "ed", &sent);
        wrong += test::wrongEditWidths(&back, tdb->db(), "manutencao", "ed", &returned);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
        // If no edits were matched by name, the list of wrong ones would be empty too; the minimum
        // of four in each window keeps the test from passing on nothing.
        QVERIFY2(sent >= 4 && returned >= 4, qPrintable(QStringLiteral("%1 %2").arg(sent).arg(returned)));
    }

    void sendingFromTheWindow()
    {
        test::ScriptedPrompt prompt;
        SendToMaintenanceWindow w(tdb->db());
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("TFrmtranf"));
        w.setKind('E');
        QCOMPARE(session().TipoItemAtual, QStringLiteral("E"));
        // An unknown code is reported and the field emptied, while the "12" typed next is padded
        // to eight digits and fills the name and stock.
        typeInto(w.codeField(), "999");
        QCOMPARE(prompt.lastMessage(), QStringLiteral("EPI não cadastrado!"));
        QVERIFY(w.codeField()->text().isEmpty());
        typeInto(w.codeField(), "12");
        QCOMPARE(w.codeField()->text(), QStringLiteral("00000012"));
        QCOMPARE(w.nameList()->currentText(), QStringLiteral("Luva"));
        QCOMPARE(w.stockLabel()->text(), QStringLiteral("10"));
        choose(w.locationList(), "Geral");
        QCOMPARE(w.stockLabel()->text(), QStringLiteral("10/10"));
        // Only 10 are at Geral, so 11 is refused and the quantity falls back to 0.
        typeInto(w.quantityField(), "11");
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Não há EPI suficiente no estoque "));
        QCOMPARE(w.quantityField()->text(), QStringLiteral("0"));
        // A dismissed employee brings a warning but is not refused: the name is filled in, and the
        // saved row below carries this Matricula.
        typeInto(w.employeeField(), "00000043");
        QCOMPARE(w.employeeName()->text(), QStringLiteral("José Lima"));
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Este empregado está registrado como DEMITIDO."));
        typeInto(w.supplierCode(), "00007");
        QCOMPARE(w.supplierNames()->currentText(), QStringLiteral("Reparadora Sul"));
        QCOMPARE(w.contactField()->text(), QStringLiteral("Carla"));
        w.defectField()->setPlainText(QStringLiteral("Rasgada\nna palma"));

        // No editingFinished is sent here, so the refusal that follows comes from the accept
        // button's own check.
        w.quantityField()->setText("0");
        QTest::mouseClick(w.acceptButton(), Qt::LeftButton);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Quantidade para transferência não pode ser zero"));
        typeInto(w.quantityField(), "3");
        // One scripted answer, No: the first click asks and writes nothing. The second click has
        // no scripted answer left and goes ahead.
        prompt.answers = {Prompt::No};
        QTest::mouseClick(w.acceptButton(), Qt::LeftButton);
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente efetuar a transferência  ?"));
        QCOMPARE(tdb->count("manutencao"), 0);
        QTest::mouseClick(w.acceptButton(), Qt::LeftButton);
        QCOMPARE(tdb->count("manutencao", "Codigo = '00000012' AND Quantidade = 3 AND Matricula = '00000043' AND "
                                          "NomeFirma = 'Reparadora Sul' AND Contato = 'Carla' AND Local = 'Geral'"),
                 1);
        // The phone was never typed; it comes from the supplier record. The doubled backslash puts
        // \n in the SQL text, which the database reads as the line break in the note.
        QCOMPARE(tdb->count("histmanut", "Defeito = 'Rasgada\\nna palma' AND Telefone = '3333-0000'"), 1);
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquee WHERE Local = 'Geral'").toDouble(), 7.0);
        // Locked until "Nova"; the code and location stay.
        QVERIFY(!w.quantityField()->isEnabled());
        QVERIFY(w.employeeField()->text().isEmpty());
        QVERIFY(w.stockLabel()->isHidden());
        QCOMPARE(w.codeField()->text(), QStringLiteral("00000012"));
        QTest::mouseClick(w.newButton(), Qt::LeftButton);
        QVERIFY(w.quantityField()->isEnabled());
        grab(&w, QStringLiteral("TFrmtranf"));
    }

    void unitsAndFractionsInTheLabel()
    {
        test::ScriptedPrompt prompt;
        SendToMaintenanceWindow w(tdb->db());
        w.show();
        typeInto(w.codeField(), "1");
        QCOMPARE(w.unitList()->count(), 1); // no location yet: only the blank entry
        choose(w.locationList(), "Geral");
        // Fractional stock is written with three decimals, whereas the whole numbers in the
        // previous test show none.
        QCOMPARE(w.stockLabel()->text(), QStringLiteral("2.500/2.500"));
        QStringList units;
        for (int i = 0; i < w.unitList()->count(); ++i)
            units << w.unitList()->itemText(i);
        QCOMPARE(units, (QStringList{"", "F-1", "F-2"}));
        choose(w.unitList(), "F-2");
        typeInto(w.quantityField(), "2");
        // An asset number stands for a single piece, so a quantity of 2 cannot go with F-2. The
        // list of units is then emptied, its blank entry included.
        QCOMPARE(prompt.messages.first().text, QStringLiteral("Número de patrimônio é individual"));
        QCOMPARE(w.unitList()->count(), 0);
    }

    void returningFromTheWindow()
    {
        test::ScriptedPrompt prompt;
        // A row with nothing left away, which the window has to remove on opening. What remains is
        // the row of 3 Luva from the sending test.
        QVERIFY(tdb->exec("INSERT INTO manutencao (Codigo, Tipo, Quantidade, Local, DataEntrada, NomeFirma) VALUES "
                          "('00000012', 'E', 0, 'Geral', '2026-01-01', 'Velha')"));
        MaintenanceReturnWindow w(tdb->db());
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("TFrmManutDev"));
        QCOMPARE(w.rowCount(), 1); // the emptied row went when the window opened
        QCOMPARE(w.current()->nome, QStringLiteral("Luva"));
        QCOMPARE(w.current()->nomefun, QStringLiteral("José Lima"));

        // Details typed while the items are away are kept; "00/00/0000" clears the date.
        typeInto(w.returnDateField(), "00/00/0000");
        // Passes if the field dropped the zero date or treats it as unacceptable input; the check
        // on DataDV after saving shows that no date was stored.
        QVERIFY(!w.returnDateField()->hasAcceptableInput() || w.returnDateField()->text() != "00/00/0000");
        w.servicesField()->setPlainText(QStringLiteral("Costura refeita"));
        QVERIFY(w.saveCurrent());
        QCOMPARE(tdb->count("manutencao", "servtroca = 'Costura refeita' AND DataDV IS NULL"), 1);

        grab(&w, QStringLiteral("TFrmManutDev"));
        w.partChoice()->setChecked(true);
        QTest::mouseClick(w.executeButton(), Qt::LeftButton);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Entre com a quantidade para retornar ao estoque!"));
        // More than is away is refused, and nothing is said to be done.
        w.partQuantity()->setText("5");
        QTest::mouseClick(w.executeButton(), Qt::LeftButton);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("A quantidade informada é maior do que existe em manutenção"));
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Retorna ao estoque'"), 0);
        w.partQuantity()->setText("2");
        QTest::mouseClick(w.executeButton(), Qt::LeftButton);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Processo concluído.."));
        // Returning 2 of the 3 brings Geral from 7 to 9 and leaves 1 away. The history row also
        // takes the services text saved earlier.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM estoquee WHERE Local = 'Geral'").toDouble(), 9.0);
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM manutencao").toDouble(), 1.0);
        QCOMPARE(tdb->count("histmanut", "Motivo = 'Retorna ao estoque' AND Quantidade = 2 AND "
                                         "servtroca = 'Costura refeita'"),
                 1);

        // Writes off the last piece instead of returning it: the maintenance row goes, and the
        // piece is recorded in irrecuperavel with the unit of its epi row.
        w.writeOffChoice()->setChecked(true);
        w.allChoice()->setChecked(true);
        QTest::mouseClick(w.executeButton(), Qt::LeftButton);
        QCOMPARE(w.rowCount(), 0);
        QCOMPARE(tdb->count("irrecuperavel", "Codigo = '00000012' AND Quantidade = 1 AND Unidade = 'PR'"), 1);
        // Stock is unchanged by the write-off: 10, less 3 sent, plus 2 returned, is 9.
        QCOMPARE(tdb->scalar("SELECT Quantidade FROM epi").toDouble(), 9.0);
    }
};

QTEST_MAIN(TestMaintenanceWindows)
#include "test_maintenancewindows.moc"
