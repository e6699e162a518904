// The employee's documents: the rows, the folder created with its parents, "Obter"
// through a stand-in scanning window (saved, not saved, existing rows untouched),
// the folder panel (an existing row chosen, "N/D"), and "Visualiza" opening only
// regular documents.
#include "data/module/DataModule3.h"
#include "data/pickers/RowsModel.h"
#include "data/session/Session.h"
#include "registries/employees/EmployeeDocuments.h"
#include "registries/employees/windows/EmployeeRegistryWindow.h"
#include "shell/helpers/FileOpener.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using Docs = employees::EmployeeDocuments;

namespace {
// Stands in for the desktop's file opener: it keeps the URLs and reports success, so no program is
// started and a test can tell a refused document (no URL) from an opened one.
class RecordingOpener final : public FileOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

// A failed QVERIFY here marks the test as failed but only leaves this helper; the caller goes on.
// An existing file is overwritten.
void writeFile(const QString &path, const QByteArray &data = "x", bool executable = false)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}
} // namespace

// Tests the document rows directly through EmployeeDocuments and then through the registry window
// that uses them. Database, data module and temporary folder are shared by all slots; bancoimagens
// is emptied before each one, while changes to empregados stay. The scanning window and the file
// opener are replaced through global hooks, which a test must reset before the local objects
// behind them go out of scope.
class TestEmployeeDocuments : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Declared after tdb, so it is destroyed first, while its connection still exists.
    std::unique_ptr<dm::DataModule3> module;
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Takes the name of Qt's default connection, so code that asks for
        // QSqlDatabase::database() without a name reaches the test database as well.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000045', 'Ana', 'ACME'), "
                          "('00000050', 'Bruno', 'ACME')"));
        module = std::make_unique<dm::DataModule3>(tdb->db());
        QString err;
        // Opened after the employees are inserted. A later change made by plain SQL needs a
        // refresh() before the dataset shows it, as in obter().
        QVERIFY2(module->open(&err), qPrintable(err));
    }
    void init()
    {
        session() = Session();
        QVERIFY(tdb->exec("DELETE FROM bancoimagens"));
    }

    void rowsAndFolder()
    {
        Docs d(tdb->db());
        const int n = d.add("00000045", "", "/x/a.pdf");
        QVERIFY(n > 0);
        // The same file for another employee is a row of its own; the list of 00000045 below must
        // still hold only one.
        QVERIFY(d.add("00000050", "RG", "/x/a.pdf") > 0);
        QCOMPARE(d.list("00000045").size(), 1);
        // The row was added with an empty description, which reads back as "N/D".
        QCOMPARE(d.list("00000045").first().descricao, QStringLiteral("N/D"));
        QCOMPARE(d.findByPath("00000045", "/x/a.pdf").numero, n);
        // A numero of 0 means that no row was found; real rows start above it, as the checks on
        // add() show.
        QCOMPARE(d.findByPath("00000045", "/x/b.pdf").numero, 0);
        const QString deep = tmp.path() + "/a/b/c";
        // None of the three levels exists yet, so the missing parents have to be made too. An
        // empty path is refused.
        QVERIFY(Docs::ensureFolder(deep));
        QVERIFY(QDir(deep).exists());
        QVERIFY(!Docs::ensureFolder(""));
        // The folder ends in a slash here and the result has just one: the separator is added only
        // where it is missing.
        QCOMPARE(Docs::scanPreset(deep + "/", "00000045"), deep + "/Doc_00000045");
        // Getting the preset back unchanged means nothing was scanned, so the answer is empty. The
        // next line has a changed path but no file on disk, and that is empty as well.
        QCOMPARE(Docs::scannedFile(deep + "/Doc_00000045", deep + "/Doc_00000045"), QString());
        QCOMPARE(Docs::scannedFile("p", tmp.path() + "/missing.bmp"), QString());
    }

    void view_data()
    {
        // A leading '-' in the name is a marker for view(): strip it and do not create the file.
        // "-nofolder/x.pdf" thus points into a folder that does not exist either, which gives
        // PathNotFound instead of FileNotFound.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("result");
        QTest::newRow("pdf") << "doc.pdf" << false << int(Docs::View::Opened);
        QTest::newRow("executable") << "prog" << true << int(Docs::View::Refused);
        // Refused without the executable bit, so the permission alone does not decide; the kind of
        // file counts too. "prog" is the opposite case, with the bit set but no extension.
        QTest::newRow("script") << "run.sh" << false << int(Docs::View::Refused);
        QTest::newRow("launcher") << "app.desktop" << false << int(Docs::View::Refused);
        QTest::newRow("missing") << "-missing.pdf" << false << int(Docs::View::FileNotFound);
        QTest::newRow("missing folder") << "-nofolder/x.pdf" << false << int(Docs::View::PathNotFound);
        QTest::newRow("empty") << "" << false << int(Docs::View::Nothing);
    }
    void view()
    {
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QFETCH(int, result);
        RecordingOpener opener;
        FileOpener::install(&opener);
        QString path;
        if (!name.isEmpty()) {
            path = tmp.path() + "/" + name.mid(name.startsWith('-') ? 1 : 0);
            if (!name.startsWith('-'))
                writeFile(path, "x", executable);
        }
        QCOMPARE(int(Docs::view(path)), result);
        // The opener must be reached exactly once for an opened document and not at all for any
        // other result.
        QCOMPARE(opener.opened.size(), result == int(Docs::View::Opened) ? 1 : 0);
        // The opener is a local object, so the global pointer to it is cleared before the slot
        // ends.
        FileOpener::install(nullptr);
        QCOMPARE(Docs::viewMessage(Docs::View::FileNotFound), QStringLiteral("The specified file was not found."));
        QCOMPARE(Docs::viewMessage(Docs::View::PathNotFound), QStringLiteral("The specified path was not found."));
        QCOMPARE(Docs::viewMessage(Docs::View::NoApplication),
                 QStringLiteral("There is no application associated with the given filename extension."));
    }

    // "Obter" through a stand-in scanning window: a row only for a saved file, the
    // current row never overwritten.
    void obter()
    {
        test::ScriptedPrompt prompt;
        const QString folder = tmp.path() + "/docs/ana";
        // Written by SQL and not created on disk, so docObter() has to make the folder itself
        // before it scans.
        QVERIFY(tdb->exec(QStringLiteral("UPDATE empregados SET PastaDocumentos = '%1' WHERE Matricula = '00000045'").arg(folder)));
        QVERIFY(tdb->exec("INSERT INTO bancoimagens (Matricula, Descricao, Caminho) VALUES ('00000045', 'CNH', '/x/cnh.pdf')"));
        bool save = true;
        QString preset;
        // Only makes the name known to the registry; the factory builds nothing, and the work is
        // done by the opener set next.
        windowRegistry().add(QStringLiteral("TForm124"), WindowMode::Modal, [](QWidget *) { return nullptr; });
        setWindowOpener([&](const QString &name) -> QWidget * {
            if (name != QLatin1String("TForm124"))
                return nullptr;
            // The two windows talk through the session: the caller leaves the suggested path in
            // ArquivoDigitalizado, and a window that saved puts the real file name there, here
            // with ".bmp" added.
            preset = session().ArquivoDigitalizado;
            if (save) {
                session().ArquivoDigitalizado = preset + ".bmp";
                writeFile(session().ArquivoDigitalizado, "BM");
            }
            return nullptr;
        });
        // The dataset was loaded in initTestCase and does not know the folder set by SQL above.
        module->dataset("TblEmpregados")->refresh();
        EmployeeRegistryWindow w(tdb->db());
        // The window lives on the stack; deleting itself on close would free it a second time.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(w.moveToNumber("00000045"));
        // Documents are obtained here with the record unlocked.
        w.toggleLock();
        w.docObter();
        QCOMPARE(preset, folder + "/Doc_00000045");
        QVERIFY(QDir(folder).exists());
        // The CNH row plus the scanned one. The two counts after it show that the scan got a new
        // row and that CNH's path was not overwritten.
        QCOMPARE(tdb->count("bancoimagens", "Matricula = '00000045'"), 2);
        QCOMPARE(tdb->count("bancoimagens", QStringLiteral("Caminho = '%1'").arg(folder + "/Doc_00000045.bmp")), 1);
        QCOMPARE(tdb->count("bancoimagens", "Caminho = '/x/cnh.pdf'"), 1);
        save = false;
        w.docObter();
        QCOMPARE(tdb->count("bancoimagens", "Matricula = '00000045'"), 2);
        // The opener captures save and preset by reference, so it must be gone before they are.
        setWindowOpener({});

        // The folder panel: the scanned file has its row; a new one gets "N/D".
        writeFile(folder + "/foto.jpg");
        w.showFolderFiles();
        auto *list = qobject_cast<QListWidget *>(w.control("FileListBox1"));
        // The folder holds the scanned .bmp and the photo just written; the CNH row points
        // elsewhere and is not listed.
        QCOMPARE(list->count(), 2);
        w.folderFileSelected(QDir::toNativeSeparators(folder + "/Doc_00000045.bmp"));
        // This file already has its row, so inserting it again is not offered.
        QVERIFY(!w.control("BtnInsere")->isEnabled());
        w.folderFileSelected(QDir::toNativeSeparators(folder + "/foto.jpg"));
        QVERIFY(w.control("BtnInsere")->isEnabled());
        w.docInsere();
        // Leaving the description without typing one is what fills in "N/D".
        w.folderDescriptionLeft();
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT Descricao FROM bancoimagens WHERE Caminho = '%1'").arg(folder + "/foto.jpg")).toString(),
                 QStringLiteral("N/D"));
        QCOMPARE(w.documents().size(), 3);
    }

    void folderEditCreatesParents()
    {
        test::ScriptedPrompt prompt;
        EmployeeRegistryWindow w(tdb->db());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(w.moveToNumber("00000050"));
        const QString folder = tmp.path() + "/x/y/bruno";
        w.field("PastaDocumentos")->setText(folder);
        // Leaving the field does two things: it creates the folder with its missing parents and
        // saves the path in the employee's row.
        w.folderLeft();
        QVERIFY(QDir(folder).exists());
        QCOMPARE(tdb->scalar("SELECT PastaDocumentos FROM empregados WHERE Matricula = '00000050'").toString(), folder);
        // "Nova", "Grava", "Exclui".
        w.docNova();
        w.field("DocDescricao")->setText("Contrato");
        w.field("DocCaminho")->setText(folder + "/c.pdf");
        w.docGrava();
        QCOMPARE(w.documents().size(), 1);
        // The deletion asks first; the prompt was given no answer here, and its default lets the
        // row go, as the empty list below shows.
        w.docExclui();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja excluir realmente \"\nContrato\" ?"));
        QCOMPARE(w.documents().size(), 0);
    }
};

QTEST_MAIN(TestEmployeeDocuments)
#include "test_employeedocuments.moc"
