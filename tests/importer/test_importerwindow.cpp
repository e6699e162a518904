// The importer's window as an administrator uses it: settings, the table and field
// choice, an import in the protected mode with its list, the export, the template
// and the photos.
#include "importer/ImporterWindow.h"
#include "platform/IniFile.h"
#include "shell/formats/DialogTexts.h"
#include "platform/spreadsheet/Export.h"
#include "platform/spreadsheet/Opener.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace tav;

namespace {

// Stands in for the program that would open a workbook. Constructing it installs it as the current
// opener, and both calls note the path and report success. The tests read the exported files
// through these paths, so it must live while the window's buttons are clicked; the destructor
// withdraws the pointer before the object is gone.
class FakeOpener final : public sheet::Opener {
public:
    FakeOpener() { Opener::install(this); }
    ~FakeOpener() override { Opener::install(nullptr); }
    bool openDefault(const QString &path) override { opened << path; return true; }
    bool openOffice(const QString &path) override { opened << path; return true; }
    QStringList opened;
};

// Finds a widget by its object name at any depth below w. The result is null when the name or the
// type T does not match, and the callers use it unchecked, so renaming a widget in the window
// breaks these tests with a crash rather than a failed check.
template <typename T>
T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and that order matters here:
// startAndChoices expects a home folder without settings, so no window may be made before it.
class ImporterWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> tdb;
    QTemporaryDir home;
    QString pictures; // the test's own folder of the build tree: PNGs to look at

    // Points the window at the test database through the same edits an administrator fills in; the
    // socket has no edit and goes through a setter. Call it before any click that needs the
    // database.
    void connectTo(ImporterWindow &w)
    {
        const db::Params p = tdb->params();
        child<QLineEdit>(w, "Edit2")->setText(p.host);
        child<QLineEdit>(w, "Edit3")->setText(p.database);
        child<QLineEdit>(w, "Edit4")->setText(QString::number(p.port));
        child<QLineEdit>(w, "Edit5")->setText(p.user);
        child<QLineEdit>(w, "Edit6")->setText(p.password);
        w.setSocket(p.socket);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // Read before TAVELMOR_HOME is replaced below. The pictures go to the folder given from
        // outside, or to the temporary one if the variable is unset, while the program's own files
        // go to the temporary home.
        pictures = qEnvironmentVariable("TAVELMOR_HOME", home.path());
        QDir().mkpath(pictures);
        qputenv("TAVELMOR_HOME", home.path().toUtf8());
        // Shown in Edit6 on a first start, so it must be set before the first window is made.
        qputenv("TAVELMOR_DEFAULT_DB_PASSWORD", "senha-da-instalacao");
        sheet::setExportFolder(home.path());
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }

    void startAndChoices()
    {
        test::ScriptedPrompt prompt;
        ImporterWindow w;
        w.show();
        QCOMPARE(w.windowTitle(), "Dozireve registros de tabela Excel");
        // A first start: the defaults written to Zodi.ini and shown.
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), "localhost");
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), "tavelmor");
        QCOMPARE(child<QLineEdit>(w, "Edit4")->text(), "3306");
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), "root");
        QCOMPARE(child<QLineEdit>(w, "Edit6")->text(), "senha-da-instalacao");
        QCOMPARE(child<QLineEdit>(w, "Edit6")->echoMode(), QLineEdit::Password);
        // Reading the file from the temporary home shows both that the defaults were saved and
        // that the window took its folder from the environment.
        IniFile ini(home.filePath("Zodi.ini"));
        QVERIFY(ini.load());
        QCOMPARE(ini.value("BASE DE DADOS", "Server"), "localhost");

        auto *import = child<QPushButton>(w, "Button3");
        auto *exportButton = child<QPushButton>(w, "Button5");
        QCOMPARE(import->text(), "Dozireve");
        QCOMPARE(exportButton->text(), "Exportar");
        // Without a choice there is no table to import into or export from, so both buttons wait
        // for one.
        QVERIFY(!import->isEnabled());
        QVERIFY(!exportButton->isEnabled());
        QVERIFY(child<QCheckBox>(w, "CheckBox1")->isChecked());
        QCOMPARE(child<QRadioButton>(w, "RadioButton2")->text(), "Ferramentas");
        QVERIFY(!child<QWidget>(w, "Panel1")->isVisible());

        // A choice before any file enables both at once; the key stays checked.
        child<QRadioButton>(w, "RadioButton1")->click();
        auto *list = child<QListWidget>(w, "CheckListBox1");
        QCOMPARE(list->count(), 56);
        QCOMPARE(list->item(0)->text(), "*Matricula");
        QVERIFY(import->isEnabled());
        QVERIFY(exportButton->isEnabled());
        // The window puts the key's check back before setCheckState returns, as no events are
        // processed in between. Item 5 is not a key and keeps its change.
        list->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
        list->item(5)->setCheckState(Qt::Unchecked);
        QCOMPARE(list->item(5)->checkState(), Qt::Unchecked);

        // "D" with the units leaves the first three checked.
        child<QRadioButton>(w, "RadioButton7")->click();
        QTest::mouseClick(child<QPushButton>(w, "SpeedButton4"), Qt::LeftButton);
        // One flag for each of the nine unit fields: the three keys stay true and the other six
        // turn false. SpeedButton3 then sets all nine.
        QCOMPARE(w.checkedFields(), (QVector<bool>{true, true, true, false, false, false, false, false, false}));
        QTest::mouseClick(child<QPushButton>(w, "SpeedButton3"), Qt::LeftButton);
        QCOMPARE(w.checkedFields(), QVector<bool>(9, true));

        // The photo choice shows the folder instead of the workbook.
        child<QRadioButton>(w, "RadioButton8")->click();
        QVERIFY(child<QLineEdit>(w, "DirectoryEdit1")->isVisible());
        QVERIFY(!child<QLineEdit>(w, "Edit1")->isVisible());
        QCOMPARE(child<QLabel>(w, "Label7")->text(), "Caminho das imagens dos empregados");
        QVERIFY(import->isEnabled());
    }

    void importListExportTemplate()
    {
        QVERIFY(tdb->truncate({"empregados", "cargos"}));
        // This record meets row 3 of the workbook below, whose number 2 becomes the key 00000002.
        // Its name must still be Antigo at the end.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000002', 'Antigo', 'E')"));
        QTemporaryDir dir;
        const QString book = dir.filePath("empregados.xlsx");
        {
            sheet::XlsxWriter x(book);
            x.addSheet("Plan1");
            x.writeText(1, 1, "*Matricula");
            x.writeText(1, 2, "Nome");
            x.writeNumber(2, 1, 1);
            x.writeText(2, 2, "Ana");
            x.writeNumber(3, 1, 2);
            x.writeText(3, 2, "Novo nome");
            // Nine characters do not fit the eight-digit key, so this row has to be left out and
            // named in the closing message.
            x.writeText(4, 1, "123456789");
            x.writeText(4, 2, "Longo");
            QVERIFY(x.close());
        }
        test::ScriptedPrompt prompt;
        FakeOpener opener;
        ImporterWindow w;
        w.show();
        connectTo(w);
        w.choose(importer::Choice::Empregados);
        // Unchecks all but the key; Nome is then checked again, so the workbook's two columns line
        // up with the two checked fields. The export and the template further down use the same
        // two.
        QTest::mouseClick(child<QPushButton>(w, "SpeedButton4"), Qt::LeftButton);
        child<QListWidget>(w, "CheckListBox1")->item(1)->setCheckState(Qt::Checked);

        // No file chosen: the reader's message, nothing written.
        QTest::mouseClick(child<QPushButton>(w, "Button3"), Qt::LeftButton);
        QCOMPARE(prompt.messages.size(), 1);
        QCOMPARE(tdb->count("empregados"), 1);

        // Replaces the file dialog, which would wait for a person. The lambda holds book by
        // reference, so book has to outlive the window.
        w.setFileChooser([&] { return book; });
        QTest::mouseClick(child<QPushButton>(w, "SpeedButton2"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), book);
        QTest::mouseClick(child<QPushButton>(w, "Button3"), Qt::LeftButton);
        QVERIFY2(prompt.lastMessage().startsWith("Importação finalizada"), qPrintable(prompt.lastMessage()));
        QVERIFY(prompt.lastMessage().contains("123456789"));
        // The old record plus Ana. Row 3 met an existing key and was listed instead of written,
        // and row 4 was left out.
        QCOMPARE(tdb->count("empregados"), 2);
        auto *panel = child<QWidget>(w, "Panel1");
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->geometry(), QRect(24, 104, 529, 393));
        auto *grid = child<QTableView>(w, "DBGrid1");
        // The panel lists the record that was kept, with the name from the sheet rather than the
        // one in the database.
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), "00000002");
        QCOMPARE(grid->model()->index(0, 1).data().toString(), "Empregado");
        QCOMPARE(grid->model()->index(0, 2).data().toString(), "Novo nome");
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), "Descrição");
        w.grab().save(pictures + "/importer-panel.png");
        QTest::mouseClick(child<QPushButton>(w, "Button4"), Qt::LeftButton);
        QVERIFY(!panel->isVisible());

        // The export and the template land in the export folder and are opened.
        QTest::mouseClick(child<QPushButton>(w, "Button5"), Qt::LeftButton);
        QCOMPARE(opener.opened.size(), 1);
        QString error;
        auto reader = sheet::openWorkbook(opener.opened.at(0), &error);
        QVERIFY2(reader, qPrintable(error));
        QVector<sheet::CellRow> rows;
        QVERIFY(reader->readAll(0, &rows, &error));
        // Antigo shows that the import did not touch the existing record. The keys come back as
        // text with their zeros, and the title has no asterisk, unlike the template's below.
        QCOMPARE(rows, (QVector<sheet::CellRow>{{"Matricula", "Nome"}, {"00000001", "Ana"}, {"00000002", "Antigo"}}));
        QTest::mouseClick(child<QPushButton>(w, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(opener.opened.size(), 2);
        QVERIFY(opener.opened.at(1).startsWith(home.path()));
        reader = sheet::openWorkbook(opener.opened.at(1), &error);
        QVERIFY(reader && reader->readAll(0, &rows, &error));
        // rows still held the three exported rows before this read, so the exact comparison also
        // needs readAll to replace the old contents.
        QCOMPARE(rows, (QVector<sheet::CellRow>{{"*Matricula", "Nome"}}));
        w.grab().save(pictures + "/importer.png");
    }

    void photosInTheWindow()
    {
        QVERIFY(tdb->truncate({"empregados"}));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000012', 'Ana', '')"));
        QTemporaryDir folder;
        QImage picture(520, 600, QImage::Format_RGB32);
        picture.fill(qRgb(40, 120, 200));
        QVERIFY(picture.save(folder.filePath("00000012.jpg"), "JPEG"));
        // The name is not padded to 00000012, so this file belongs to no employee and must end
        // unchecked.
        QVERIFY(picture.save(folder.filePath("12.jpg"), "JPEG"));
        test::ScriptedPrompt prompt;
        ImporterWindow w;
        w.show();
        connectTo(w);
        w.choose(importer::Choice::Fotos);
        w.setFolderChooser([&] { return folder.path(); });
        QTest::mouseClick(child<QPushButton>(w, "DirectoryEdit1Button"), Qt::LeftButton);
        auto *list = child<QListWidget>(w, "CheckListBox1");
        QCOMPARE(list->count(), 2);
        QTest::mouseClick(child<QPushButton>(w, "Button3"), Qt::LeftButton);
        // A file without an employee raises no message. The check marks carry the result instead:
        // checked for a stored photo, unchecked for the other.
        QVERIFY(prompt.messages.isEmpty());
        QCOMPARE(list->item(0)->text(), "00000012.jpg");
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
        QVERIFY(!child<QLabel>(w, "Image1")->pixmap().isNull());
        QCOMPARE(tdb->count("empregados", "Foto IS NOT NULL"), 1);
        // "Exportar" with the photo choice does nothing.
        QTest::mouseClick(child<QPushButton>(w, "Button5"), Qt::LeftButton);
        QVERIFY(prompt.messages.isEmpty());
    }

    // The field list shows every caption whole without scrolling sideways; a port that
    // is no number is said in the program's words; the window bar holds the caption
    // alone and the boxes are the main program's.
    void fieldListPortAndNames()
    {
        test::ScriptedPrompt prompt;
        ImporterWindow w;
        w.show();
        // Widths are measured below, so the window must be on the screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *list = child<QListWidget>(w, "CheckListBox1");
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Buttons 1 to 7 fill the list with fields; RadioButton8 is the photo choice and has no
        // captions to measure.
        for (int b = 1; b <= 7; ++b) {
            child<QRadioButton>(w, qPrintable(QStringLiteral("RadioButton%1").arg(b)))->click();
            QApplication::processEvents();
            for (int i = 0; i < list->count(); ++i) {
                const QRect r = list->visualItemRect(list->item(i));
                const int text = list->fontMetrics().horizontalAdvance(list->item(i)->text());
                // The item's left edge narrows the room, and a negative one counts as 0. With a
                // left edge of 0, a caption 150 pixels wide needs a viewport of at least 166.
                QVERIFY2(text + 16 <= list->viewport()->width() - qMax(0, r.left()),
                         qPrintable(QStringLiteral("%1: %2 px in %3").arg(list->item(i)->text()).arg(text)
                                        .arg(list->viewport()->width())));
            }
        }
        // The blank keeps the text from being read as a number, and the message must quote it
        // exactly as typed.
        child<QLineEdit>(w, "Edit4")->setText(QStringLiteral("33 480"));
        child<QRadioButton>(w, "RadioButton5")->click();
        child<QPushButton>(w, "Button5")->click();
        QVERIFY(!prompt.messages.isEmpty());
        QCOMPARE(prompt.messages.last().text, QStringLiteral("'33 480' não é um número válido."));

        // Changes the state of the whole application, including the current prompt, which the last
        // check finds to be the Portuguese one. Keep it after the checks that read the scripted
        // prompt.
        setUpImporterProgram();
        // Without a display name of its own the desktop adds nothing to the caption.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QCOMPARE(w.windowTitle(), QStringLiteral("Dozireve registros de tabela Excel"));
        QVERIFY(dynamic_cast<dialogs::PortuguesePrompt *>(&Prompt::current()));
    }
};

// QTEST_MAIN creates a QApplication, without which no widget can be made. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ImporterWindowTest)
#include "test_importerwindow.moc"
