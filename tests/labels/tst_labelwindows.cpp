// The label and asset-tag windows as a clerk uses them: look up, queue, remove,
// configure and print (the preview replaced by a recorder).
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "registries/labels/LabelWindows.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::labels;

// The tests drive real windows through their fields and methods, then check the widgets, the
// recorded prompts and the tables. The registries are filled once for all tests, while init resets
// the queue, the geometry and the preview counters, so each test starts from the same state.
class TestLabelWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // m_previews counts the previews opened since init. m_bands holds the summary bands of the
    // latest one, which for labels means one band per printed row.
    int m_previews = 0;
    int m_bands = 0;

    // This sets the tick and does not toggle it, so calling it on a row that is already ticked
    // changes nothing.
    void tick(QAbstractListModel *m, int row) { m->setData(m->index(row), Qt::Checked, Qt::CheckStateRole); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000012', 'Luva de raspa'), "
                          "('00000300', 'Capacete')"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000012', 'Alicate')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001', 'Ana', ''), "
                          "('00000002', 'Bruno', ''), ('00000003', 'Carla', '')"));
        QVERIFY(tdb->exec("INSERT INTO indiepi (Codigo, Patrimonio) VALUES ('00000300', 'PAT-0012/A'), "
                          "('00000300', 'PAT-0013/A'), ('00000300', 'PAT-0014/A')"));
        // The handler stays installed across the tests and captures this. cleanupTestCase has to
        // take it out again, or it would outlive the object it writes to.
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            ++m_previews;
            m_bands = int(r.report().summaryBands.size());
        });
    }
    void cleanupTestCase()
    {
        report::setPreviewHandler({});
        tdb.reset();
    }
    void init()
    {
        m_previews = m_bands = 0;
        QVERIFY(tdb->exec("DELETE FROM barrassai"));
        // configurationAndPrint saves other column counts and the standard geometry, so the row is
        // put back before each test. The band counts rely on the 5 columns set here.
        QVERIFY(tdb->exec("UPDATE numeros SET PWidht = 210, PHeight = 297, ColCount = 5, Height = 19.05, "
                          "LinSpacing = 0, ColSpacing = 0, PTop = 1.3, PLeft = 1.3, PRight = 0, PBottom = 0"));
    }

    void queueFlow()
    {
        // The prompt stands in for the message boxes and records what is said and asked. With no
        // answer queued, a question is answered so that the action goes ahead, as the removal
        // below shows.
        test::ScriptedPrompt prompt;
        BarcodeLabelsWindow w(tdb->db());
        // The kind has to be chosen before the look-up, since 00000012 is a glove as EPI and
        // pliers as tool.
        w.kindButton(LabelKind::Epi)->setChecked(true);
        w.codeField()->setText("12");
        w.lookUpCode();
        QCOMPARE(w.codeField()->text(), QStringLiteral("00000012"));
        QCOMPARE(w.nameField()->text(), QStringLiteral("Luva de raspa"));
        QVERIFY(!w.addButton()->isEnabled()); // no quantity yet
        w.quantityField()->setValue(3);
        QVERIFY(w.addButton()->isEnabled());
        w.addButton()->click();
        QCOMPARE(w.queueView()->model()->rowCount(), 3);
        // Adding empties the code box, which disables the button again and keeps a second click
        // from queueing the same label twice.
        QVERIFY(w.codeField()->text().isEmpty());
        QVERIFY(!w.addButton()->isEnabled());

        // The tool with the same code, twice.
        w.kindButton(LabelKind::Ferramenta)->setChecked(true);
        w.codeField()->setText("00000012");
        w.lookUpCode();
        w.quantityField()->setValue(2);
        w.add();
        QCOMPARE(w.queueView()->model()->rowCount(), 5);

        // A missing code says so and empties both boxes.
        w.codeField()->setText("99");
        w.lookUpCode();
        QCOMPARE(prompt.allMessages(), QStringList{"Ferramenta não cadastrada!"});
        QVERIFY(w.codeField()->text().isEmpty());
        QVERIFY(!w.addButton()->isEnabled());

        // Removing the first (an EPI) takes its three copies, not the tool's.
        w.queueView()->setCurrentIndex(w.queueView()->model()->index(0, 0));
        w.removeSelected();
        QCOMPARE(prompt.questions, QStringList{"Deseja realmente excluir o item Luva de raspa ?"});
        QCOMPARE(w.queueView()->model()->rowCount(), 2);
        QCOMPARE(tdb->count("barrassai", "Tipo = 'F'"), 2);

        // "Limpar" asks nothing.
        w.clearAll();
        // The single question is still the one from the removal above.
        QCOMPARE(prompt.questions.size(), 1);
        QCOMPARE(tdb->count("barrassai"), 0);
    }

    void multipleSelection()
    {
        test::ScriptedPrompt prompt;
        BarcodeLabelsWindow w(tdb->db());
        w.kindButton(LabelKind::Empregados)->setChecked(true);
        w.openMultiple();
        QVERIFY(!w.multiplePanel()->isHidden());
        QCOMPARE(w.multipleModel()->rowCount(), 3);
        QCOMPARE(w.multipleModel()->index(1).data().toString(), QStringLiteral("00000002 Bruno"));
        // Rows 0 and 2 are ticked and Bruno in between is left out. Two employees with two copies
        // each make the 4 rows expected at the end.
        tick(w.multipleModel(), 0);
        tick(w.multipleModel(), 2);
        // Without a quantity nothing is queued, but the ticks survive: the second call succeeds
        // without ticking again.
        w.addMultiple();
        QCOMPARE(prompt.allMessages(), QStringList{"Quantidade não indicada"});
        QCOMPARE(tdb->count("barrassai"), 0);
        w.multipleQuantityField()->setValue(2);
        w.addMultiple();
        QVERIFY(w.multiplePanel()->isHidden());
        QCOMPARE(tdb->count("barrassai", "Tipo = 'R'"), 4);
        QCOMPARE(tdb->count("barrassai", "Codigo = '00000003' AND Nome = 'Carla'"), 2);
    }

    // Printing drops what the panel holds unsaved; "Fecha" saves it; no column stops it.
    void configurationAndPrint()
    {
        test::ScriptedPrompt prompt;
        BarcodeLabelsWindow w(tdb->db());
        w.kindButton(LabelKind::Empregados)->setChecked(true);
        w.openMultiple();
        for (int i = 0; i < 3; ++i)
            tick(w.multipleModel(), i);
        w.multipleQuantityField()->setValue(4); // 12 labels
        w.addMultiple();
        w.openConfiguration();
        // The panel now shows one column, which would give 12 bands if print used it. Three bands
        // show that the unsaved value was ignored.
        w.geometryPanel()->columnsField()->setValue(1);
        w.print();
        QCOMPARE(m_previews, 1);
        QCOMPARE(m_bands, 3); // 12 labels in rows of 5: the stored geometry
        QVERIFY(w.geometryPanel()->isHidden());

        w.openConfiguration();
        // Opening the panel again loads the stored 5, not the 1 typed before.
        QCOMPARE(w.geometryPanel()->columnsField()->value(), 5);
        w.geometryPanel()->columnsField()->setValue(4);
        w.closeConfiguration();
        QCOMPARE(tdb->scalar("SELECT ColCount FROM numeros").toInt(), 4);
        w.print();
        // Twelve labels in rows of 4 also make 3 bands, so it is the query above that shows the
        // new column count was saved.
        QCOMPARE(m_bands, 3);

        w.openConfiguration();
        // Closing the panel accepts 0 columns; the check comes when printing. The preview count
        // therefore stays at 2 and one message names the field.
        w.geometryPanel()->columnsField()->setValue(0);
        w.closeConfiguration();
        w.print();
        QCOMPARE(m_previews, 2);
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY(prompt.messages.at(0).text.contains(QStringLiteral("Nº colunas")));

        w.openConfiguration();
        // The button writes the standard values to the table at once, without waiting for the
        // panel to be closed.
        w.geometryPanel()->standardButton()->click();
        QCOMPARE(tdb->scalar("SELECT CONCAT(ColCount, '/', Width, '/', PRight, '/', PBottom, '/', EtqLinhas) "
                             "FROM numeros").toString(),
                 QStringLiteral("5/40.7/5.2/9.95/15"));
    }

    void tagFlow()
    {
        test::ScriptedPrompt prompt;
        // The window is held by pointer so that it can be replaced by a new one within the same
        // test.
        auto w = std::make_unique<AssetTagsWindow>(tdb->db());
        QVERIFY(w->digitsOnlyBox()->isChecked());
        w->codeField()->setText("300");
        w->lookUpCode();
        QCOMPARE(w->codeField()->text(), QStringLiteral("00000300"));
        QCOMPARE(w->nameLabel()->text(), QStringLiteral("Capacete"));
        w->quantityField()->setText("x");
        // An unreadable quantity is reported and set back to 1, so the box holds a usable number
        // again.
        w->readQuantity();
        QCOMPARE(prompt.allMessages(), QStringList{"Quantidade inválida!"});
        QCOMPARE(w->quantityField()->text(), QStringLiteral("1"));
        w->quantityField()->setText("2");
        w->openSelection();
        QCOMPARE(w->selectionModel()->rowCount(), 3);
        w->toggleAll();
        tick(w->selectionModel(), 1); // all three ticked
        w->saveSelection();
        // Three units with 2 copies each make 6 tags. The digits-only box is ticked from the
        // start, so the first one reads 0012 and not PAT-0012/A.
        QCOMPARE(w->tags().size(), 6);
        QCOMPARE(w->tags().tags().at(0).patrimonio, QStringLiteral("0012"));

        // Another kind clears the item, not the list.
        w->kindButton(TagKind::Ferramenta)->setChecked(true);
        QVERIFY(w->codeField()->text().isEmpty());
        QCOMPARE(w->tags().size(), 6);
        // Code 00000300 exists as EPI but not as tool, so the look-up fails and empties the box.
        // That empty box is what makes openSelection refuse below.
        w->codeField()->setText("300");
        w->lookUpCode();
        QCOMPARE(prompt.allMessages().last(), QStringLiteral("Código de Ferramenta não localizado"));
        QVERIFY(w->codeField()->text().isEmpty());
        w->openSelection();
        QCOMPARE(prompt.allMessages().last(), QStringLiteral("Código não informado"));

        w->tagView()->setCurrentIndex(w->tagView()->model()->index(0, 0));
        // The refusal is used up by the first removal, which leaves all 6 tags. The second finds
        // no queued answer and goes ahead, taking one tag.
        prompt.answers = {Prompt::No};
        w->removeSelected();
        QCOMPARE(w->tags().size(), 6);
        w->removeSelected();
        QCOMPARE(w->tags().size(), 5);
        w->print();
        QCOMPARE(m_previews, 1);
        QCOMPARE(m_bands, 1);
        w->clearList();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente limpar a lista de etiquetas ?"));
        QCOMPARE(w->tags().size(), 0);

        // A new window starts with an empty list.
        w->saveSelection();
        // The assignment builds the new window before it deletes the old one, so the two exist
        // side by side for a moment.
        w = std::make_unique<AssetTagsWindow>(tdb->db());
        QCOMPARE(w->tags().size(), 0);
    }
};

QTEST_MAIN(TestLabelWindows)
#include "tst_labelwindows.moc"
