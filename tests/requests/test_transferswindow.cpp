// The transfers windows as a clerk uses them: lines saved in the editor book their
// stock at once and reopening the editor books nothing; a line without origin is
// refused; DUPLICAR's refusals; transfers done with "Todo".
#include "data/Db.h"
#include "purchasing/transfers/windows/TransfersWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::transfers;

// Works the transfer windows like a clerk and checks after each step that the catalogue total and
// the stock at location A follow the saved lines. The main window supplies a stored header, the
// line editor books lines against it, and the duplicate and delete commands are then run from the
// main window. The slots share one database and depend on their order: the first leaves transfer 8
// with one line of 5, which the next one lists.
class TestTransfersWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    void run(const QString &sql)
    {
        db::Query q(tdb->db());
        QVERIFY2(q.run(sql), qPrintable(q.lastError().text() + sql));
    }
    // No code is given because the catalogue holds a single item in these tests; a second one
    // would make the result ambiguous.
    double total() { return tdb->scalar("SELECT Quantidade FROM itens").toDouble(); }
    double atA() { return tdb->scalar("SELECT Quantidade FROM estoquef WHERE Local = 'A'").toDouble(); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        run("INSERT INTO localizacao (Localizacao) VALUES ('A'), ('B')");
        run("INSERT INTO itens (Codigo, Nome, Quantidade, UnitBase) VALUES ('00000123', 'Alicate', 20, 10)");
        // Of the 20 in the catalogue 8 are at A and the rest at no location, so the two figures
        // differ and have to be followed separately.
        run("INSERT INTO estoquef (Codigo, Local, Quantidade) VALUES ('00000123', 'A', 8)");
        run("UPDATE numeros SET SeqTransfere = 'S', NumeroTransfere = 7");
    }
    void cleanupTestCase() { tdb.reset(); }

    void editorBooksEachSave()
    {
        test::ScriptedPrompt prompt;
        TransfersWindow w(tdb->db());
        w.show();
        w.novaTransferencia();
        QCOMPARE(w.numeroField()->text(), QStringLiteral("8"));
        // The header must be stored before the editor opens, because a line whose transfer has no
        // header is refused.
        QVERIFY(w.salva());
        TransferHeader h = w.current();
        {
            TransferLineEditor e(tdb->db(), h);
            e.tipo()->setCurrentIndex(1);
            e.codigo()->setText("123");
            e.codigoDeixado();
            QCOMPARE(e.codigo()->text(), QStringLiteral("00000123"));
            e.quantidade()->setText("5");
            // A refused save must leave the typed values in place, since the same line is saved
            // below once the location is chosen.
            QVERIFY(!e.grava()); // no origin location
            QCOMPARE(prompt.lastMessage(), QStringLiteral("Local de armazenagem não informada!"));
            e.local()->setCurrentText("A");
            QVERIFY(e.grava());
            // The save takes 5 from both figures: 20 becomes 15 in the catalogue and 8 becomes 3
            // at A.
            QCOMPARE(total(), 15.0);
            QCOMPARE(atA(), 3.0);
            QCOMPARE(e.estoque()->text(), QStringLiteral("15"));
            e.quantidade()->setText("7");
            // The forecast first gives back the 5 already booked and then takes the typed 7: 15 +
            // 5 - 7 = 13. Nothing is stored by typing.
            QCOMPARE(e.estoque()->text(), QStringLiteral("13")); // what will be left after the line
            // The quantity goes back to the saved 5 so that closing the editor has no difference
            // to book and the total stays at 15.
            e.quantidade()->setText("5");
            e.accept();
        }
        {
            TransferLineEditor e(tdb->db(), h); // reopening gives nothing back
            QCOMPARE(total(), 15.0);
            QCOMPARE(e.grid()->rowCount(), 1);
            e.novo(); // a blank line goes at close and books nothing
            e.accept();
        }
        QCOMPARE(tdb->count("transferencia"), 1);
        QCOMPARE(total(), 15.0);
        QCOMPARE(atA(), 3.0);
        // DUPLICAR of the same number is refused; into a new transfer it deducts again.
        w.referencia()->setText("8");
        w.duplica();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Impossível transferir para referências iguais!"));
        // The copy needs a stored target with a different number, so a new transfer is saved
        // before the reference is typed.
        w.novaTransferencia();
        QVERIFY(w.salva());
        w.referencia()->setText("8");
        w.duplica();
        QCOMPARE(w.linesGrid()->rowCount(), 1);
        // The copied line books its own 5, taking the total from 15 to 10; location A is not
        // required to have them.
        QCOMPARE(total(), 10.0);
        // Exclui toda a transferência gives it back.
        prompt.answers = {Prompt::Yes};
        w.excluiTudo();
        QCOMPARE(total(), 15.0);
        QCOMPARE(tdb->count("regtransfere"), 1);
    }

    void destinationsAndTransfersDone()
    {
        test::ScriptedPrompt prompt;
        // Names the destination of the one transfer left by the first slot, which the lists below
        // then show.
        run("UPDATE regtransfere SET Destinatario = 'Obra Norte'");
        TransfersWindow w(tdb->db());
        w.show();
        w.abreDestinos();
        QCOMPARE(w.destinosGrid()->rowCount(), 1);
        w.adicionaLocais()->setChecked(true);
        // Ticking the box adds the locations A and B to the one stored destination, giving 3 rows.
        QCOMPARE(w.destinosGrid()->rowCount(), 3);
        TransfersDoneWindow d(tdb->db());
        QVERIFY(d.todo()->isChecked());
        QCOMPARE(d.grid()->rowCount(), 1);
        // Column 9 is the line's value, 5 x 10 from the base value. The destination name sits at
        // index 1 of the box because another entry comes before it.
        QCOMPARE(d.grid()->item(0, 9)->text(), QStringLiteral("50.00"));
        QCOMPARE(d.destino()->itemText(1), QStringLiteral("Obra Norte"));
    }

    // A header changed after its first save shows the change in the header grid.
    void headerGridShowsWhatWasSaved()
    {
        test::ScriptedPrompt prompt;
        TransfersWindow w(tdb->db());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Transferência de itens para almoxarifados"));
        w.novaTransferencia();
        QVERIFY(w.salva());
        {
            TransferLineEditor e(tdb->db(), w.current());
            QCOMPARE(e.windowTitle(), QStringLiteral("Transferência de itens"));
        }
        // The number is kept before the second save and used to find the row, as the transfers
        // from the earlier slots may be listed too.
        const QString numero = QString::number(w.current().numero);
        w.destinoField()->setText("Filial Sul");
        QVERIFY(w.salva());
        QTableWidget *g = w.headersGrid();
        int row = -1;
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 0) && g->item(r, 0)->text() == numero)
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(g->item(row, 2)->text(), QStringLiteral("Filial Sul"));
    }
};

QTEST_MAIN(TestTransfersWindow)
#include "test_transferswindow.moc"
