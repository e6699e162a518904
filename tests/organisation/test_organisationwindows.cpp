// The organisation windows as a clerk uses them: typing, leaving fields, the buttons,
// the questions answered, and what the database then holds.
#include "data/session/Session.h"
#include "registries/organisation/windows/CompanyWindow.h"
#include "registries/organisation/windows/DefaultCaWindow.h"
#include "registries/organisation/windows/EpiGroupWindow.h"
#include "registries/organisation/windows/ListWindow.h"
#include "registries/organisation/windows/SupplierWindow.h"
#include "shell/helpers/FileOpener.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/windows/WindowRegistry.h"
#include "tests/organisation/Fixture.h"
#include "tests/support/ColumnWidths.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace tav;

namespace {
// Drives the real organisation windows: sets field texts, calls the methods that stand for leaving
// a field, clicks buttons, and then compares the fields, the session and the database. Anything
// that would wait for a person is replaced: a scripted prompt answers questions and records
// messages, a file chooser function returns a prepared picture, and a recording opener keeps mail
// links. The session is a shared global through which the windows receive the current item and
// hand back choices, and it is reset before each test. The database is not reset, so a test clears
// the tables whose content matters to it.
class RecordingOpener final : public FileOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};
// Searches the whole widget tree by object name and gives null when there is none. The callers use
// the result unchecked, so a button renamed in a window must be renamed here too.
QPushButton *buttonOf(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QLatin1String(name)); }
} // namespace

class TestOrganisationWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Holds the generated pictures; the folder is deleted together with the test object at the end
    // of the run.
    QTemporaryDir dir;

    // The description is found by window name and dereferenced at once, so the name has to be one
    // that the registry knows.
    const org::ListDescription &desc(const char *w) { return *org::listDescription(QString::fromLatin1(w)); }
    // A picture file of exactly `bytes` bytes that the picture loader reads.
    QString bitmap(int bytes)
    {
        // The small picture takes only a few kilobytes as BMP, and `bytes` must be at least that,
        // since the difference is filled up; the smallest size asked for in these tests is 5000.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray data;
        QBuffer b(&data);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "BMP");
        // The zeros come after the picture data, so the file reaches the exact size while the
        // picture in front of them stays readable.
        data.append(QByteArray(bytes - data.size(), '\0'));
        // The name depends on the size alone, so a second call with the same size writes the same
        // file and returns the same path. companyWindow relies on this in its last checks.
        const QString path = dir.filePath(QStringLiteral("logo%1.bmp").arg(bytes));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
    }
    // The session outlives the windows; without a fresh one, a company, country or item set by one
    // test would change how the next test's windows open.
    void init() { session() = Session(); }

    // Every edit of the list windows, the supplier and the company windows takes its
    // column's width from the schema.
    void editsTakeTheirColumnWidth()
    {
        // Mismatches are collected over all windows and reported together, so one run shows the
        // full list.
        QStringList wrong;
        for (const org::ListDescription &d : org::listDescriptions()) {
            ListWindow w(tdb->db(), d);
            int checked = 0;
            for (const QString &e : test::wrongEditWidths(&w, tdb->db(), d.table, QStringLiteral("ed"), &checked))
                wrong << d.window + QStringLiteral(" ") + e;
            // A window in which no edit was found would have no mismatch either, so the count is
            // tested to keep that from passing unnoticed.
            if (checked == 0)
                wrong << d.window + QStringLiteral(": no edit checked");
        }
        SupplierWindow supplier(tdb->db());
        int suppliers = 0, companies = 0;
        wrong += test::wrongEditWidths(&supplier, tdb->db(), QStringLiteral("fornecedores"), QStringLiteral("ed"), &suppliers);
        CompanyWindow company(tdb->db());
        wrong += test::wrongEditWidths(&company, tdb->db(), QStringLiteral("empresa"), QStringLiteral("ed"), &companies);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        // Minimum counts for the same reason: if the edits were renamed away from the prefix, the
        // list of wrong widths would be empty and prove nothing.
        QVERIFY2(suppliers >= 8 && companies >= 6, qPrintable(QStringLiteral("%1 %2").arg(suppliers).arg(companies)));
    }

    void sectorWindowRenamesAddsAndDeletes()
    {
        QVERIFY(tdb->exec("DELETE FROM setor"));
        QVERIFY(tdb->exec("DELETE FROM empregados"));
        QVERIFY(tdb->exec("INSERT INTO setor VALUES ('OBRA'), ('PINTURA')"));
        // Three employees in the sector to be renamed, so the later counts show that all of them
        // follow and not just the first.
        for (int i = 0; i < 3; ++i)
            QVERIFY(test::insertRow(*tdb, "empregados", {{"Setor", "OBRA"}}));
        // The prompt is not handed to the window, yet it receives the window's questions and
        // messages; it has to exist before the window asks anything.
        test::ScriptedPrompt prompt;
        ListWindow w(tdb->db(), desc("TFrmSetor"));
        QCOMPARE(w.objectName(), QStringLiteral("TFrmSetor"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Cadastramento de setores"));
        QCOMPARE(w.rowCount(), 2);
        QCOMPARE(w.edit("Setor")->text(), QStringLiteral("OBRA"));

        w.edit("Setor")->setText(QStringLiteral("OBRA 2"));
        // Setting the text from code does not count as leaving the field, so this call stands for
        // it. It is the step that carries the new name to the employees.
        w.commitName();
        QCOMPARE(test::holding(*tdb, "empregados", "Setor", "OBRA 2"), 3);
        // A name another row has: refused, said, nothing moves.
        w.edit("Setor")->setText(QStringLiteral("PINTURA"));
        w.commitName();
        QVERIFY(prompt.lastMessage().contains(QStringLiteral("já está cadastrado")));
        // After the refusal the box shows the stored name again, so a later save cannot write the
        // refused one.
        QCOMPARE(w.edit("Setor")->text(), QStringLiteral("OBRA 2"));
        QCOMPARE(test::holding(*tdb, "empregados", "Setor", "OBRA 2"), 3);

        // A new row carries nothing and is stored when the window leaves it.
        buttonOf(&w, "sButton1")->click();
        // Being in the new-row state is what makes the next commitName carry nothing: there is no
        // old name whose employees could be moved.
        QVERIFY(w.editingNew());
        w.edit("Setor")->setText(QStringLiteral("ELETRICA"));
        w.commitName();
        QVERIFY(w.post());
        QCOMPARE(tdb->count("setor"), 3);
        // After saving, the window stays on the new row although the list is sorted and the row
        // now comes first.
        QCOMPARE(w.currentKey().toString(), QStringLiteral("ELETRICA"));

        // Deleting a sector: the question, and the employees keep the name.
        w.selectRow(1); // OBRA 2
        QCOMPARE(w.currentKey().toString(), QStringLiteral("OBRA 2"));
        // The answer is queued before the click because the question is asked and answered while
        // the click is still running.
        prompt.answers = {Prompt::Yes};
        buttonOf(&w, "sButton3")->click();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar o Setor OBRA 2 ?"));
        QCOMPARE(tdb->count("setor"), 2);
        // Deleting differs from renaming: the employees' text is left as it is, even though the
        // sector is no longer in the list.
        QCOMPARE(test::holding(*tdb, "empregados", "Setor", "OBRA 2"), 3);
    }

    void emptyListTakesTheFirstRow()
    {
        QVERIFY(tdb->exec("DELETE FROM grupo"));
        test::ScriptedPrompt prompt;
        ListWindow w(tdb->db(), desc("TForm160"));
        // With no rows to show, the window opens on a new one, so the user can type at once
        // without pressing the button for a new entry.
        QVERIFY(w.editingNew());
        w.edit("grupo")->setText(QStringLiteral("OPERACIONAL"));
        // Accepting the window stores the pending row; there is no separate save before it.
        w.accept();
        QCOMPARE(tdb->scalar("SELECT grupo FROM grupo").toString(), QStringLiteral("OPERACIONAL"));
    }

    void gridTypingCarriesToo()
    {
        QVERIFY(tdb->exec("DELETE FROM super"));
        QVERIFY(tdb->exec("DELETE FROM empregados"));
        QVERIFY(tdb->exec("INSERT INTO super VALUES ('JOAO', 'joao@x.com')"));
        QVERIFY(test::insertRow(*tdb, "empregados", {{"Supervisores", "JOAO"}}));
        test::ScriptedPrompt prompt;
        RecordingOpener opener;
        FileOpener::install(&opener);
        ListWindow w(tdb->db(), desc("TForm7"));
        // Changing the model item is what typing into a grid cell ends in, so this follows the
        // grid's path instead of the edit box's.
        w.model()->item(0, 0)->setText(QStringLiteral("JOAO SILVA"));
        // The window may handle a grid change only when events are processed, so the check is
        // repeated with the event loop running until it holds or times out. The database is read
        // only after that.
        QTRY_COMPARE(w.edit("Supervisores")->text(), QStringLiteral("JOAO SILVA"));
        QCOMPARE(test::holding(*tdb, "empregados", "Supervisores", "JOAO SILVA"), 1);
        w.model()->item(0, 1)->setText(QStringLiteral("js@x.com"));
        QTRY_COMPARE(w.edit("email")->text(), QStringLiteral("js@x.com"));
        QCOMPARE(tdb->scalar("SELECT email FROM super").toString(), QStringLiteral("js@x.com"));
        w.mailButton()->click();
        QCOMPARE(opener.opened.size(), 1);
        // The link holds the address typed a moment ago, so the button uses the current row's new
        // value.
        QCOMPARE(opener.opened[0].toString(), QStringLiteral("mailto:js@x.com"));
        FileOpener::install(nullptr);
    }

    void groupChosenByDoubleClick()
    {
        QVERIFY(tdb->exec("DELETE FROM grupo"));
        QVERIFY(tdb->exec("INSERT INTO grupo VALUES ('G1'), ('G2')"));
        test::ScriptedPrompt prompt;
        // The session variable is both input and output: it holds the position's present group
        // when the window opens and the chosen one after a double click.
        session().GrupoCargoAtual = QStringLiteral("G1");
        {
            // The block destroys the first window before the second opens on the same table and
            // session value.
            ListWindow w(tdb->db(), desc("TForm160"));
            w.show();
            buttonOf(&w, "sButton4")->click(); // "Fecha": the position keeps its group
            QCOMPARE(session().GrupoCargoAtual, QStringLiteral("G1"));
        }
        ListWindow w(tdb->db(), desc("TForm160"));
        w.show();
        // Real mouse events need a laid-out, visible grid; before that the cell rectangle might
        // not be valid.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect cell = w.grid()->visualRect(w.model()->index(1, 0));
        // On a real desktop a single click comes before the double click, so both are sent; the
        // click also makes the second row current.
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(session().GrupoCargoAtual, QStringLiteral("G2"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // The button beside the position's group opens the groups window; a double click
    // there fills the group, closing it otherwise keeps the old one.
    void positionTakesTheChosenGroup()
    {
        QVERIFY(tdb->exec("DELETE FROM grupo"));
        QVERIFY(tdb->exec("DELETE FROM cargos"));
        QVERIFY(tdb->exec("INSERT INTO grupo VALUES ('G1'), ('G2')"));
        QVERIFY(tdb->exec("INSERT INTO cargos (CARGO, grupo) VALUES ('Soldador', 'G1')"));
        test::ScriptedPrompt prompt;
        ListWindow w(tdb->db(), desc("TFrmCargos"));
        // Closing without a choice has to come first: it must leave G1 in place, and the second
        // round expects to start from that G1 before it picks G2.
        for (const bool choose : {false, true}) {
            // The click below opens a modal window and does not return until that is closed. The
            // timer is therefore set beforehand and fires inside the modal window's event loop,
            // where it can find and operate the window.
            QTimer::singleShot(0, [choose] {
                auto *groups = qobject_cast<ListWindow *>(QApplication::activeModalWidget());
                QVERIFY(groups && groups->objectName() == QStringLiteral("TForm160"));
                // The cargo window must pass its current group through the session before opening
                // the list; otherwise closing the list would have no old value to keep.
                QCOMPARE(session().GrupoCargoAtual, QStringLiteral("G1"));
                if (choose)
                    QMetaObject::invokeMethod(groups, [groups] {
                        // Sends the grid's signal for row 1, which is G2, instead of using the
                        // mouse, so it does not depend on the position of the cell on screen.
                        emit groups->grid()->doubleClicked(groups->model()->index(1, 0));
                    });
                else
                    groups->reject();
            });
            w.groupButton()->click();
            QCOMPARE(w.edit("grupo")->text(), choose ? QStringLiteral("G2") : QStringLiteral("G1"));
        }
        // The choice has been shown in the edit so far; accepting is the point after which the
        // table is expected to hold it.
        w.accept();
        QCOMPARE(tdb->scalar("SELECT grupo FROM cargos").toString(), QStringLiteral("G2"));
    }

    void ownerNameLeftUnchangedDropsTheEdit()
    {
        QVERIFY(tdb->exec("DELETE FROM propriet"));
        for (const char *t : {"epi", "itens", "insumos"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        QVERIFY(tdb->exec("INSERT INTO propriet (codigo, nome) VALUES ('01', 'LOCADORA')"));
        // An owner name that occurs only in the items and not in the owners table, so the window
        // has something to add to its list when it opens.
        QVERIFY(test::insertRow(*tdb, "itens", {{"nompropria", "TERCEIRO"}}));
        test::ScriptedPrompt prompt;
        ListWindow w(tdb->db(), desc("TForm169"));
        QCOMPARE(w.rowCount(), 2); // TERCEIRO came from the items on showing
        w.selectRow(0);
        // The code is changed but not saved, which gives commitName a pending edit to drop.
        w.edit("codigo")->setText(QStringLiteral("99"));
        w.commitName(); // the name box left as it was
        QCOMPARE(w.edit("codigo")->text(), QStringLiteral("01"));
        // A save after the dropped edit must find nothing to write; the table still holding 01
        // proves that the change was discarded and not merely hidden.
        w.post();
        QCOMPARE(tdb->scalar("SELECT codigo FROM propriet WHERE nome = 'LOCADORA'").toString(), QStringLiteral("01"));
    }

    void epiGroupWindow()
    {
        for (const char *t : {"grupoepi", "codgrupoepi", "epi"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        test::ScriptedPrompt prompt;
        // A recognisable old value, so the last check can tell that the double click replaced it.
        session().GrupoEPIAtual = QStringLiteral("ANTES");
        EpiGroupWindow w(tdb->db());
        QCOMPARE(w.groupCount(), 0);
        buttonOf(&w, "sButton1")->click();
        w.codeEdit()->setText(QStringLiteral("12"));
        // Leaving the code box brings the typed 12 to its stored form, and the box shows it, so
        // what the user sees is what later lookups use.
        w.commitCode();
        QCOMPARE(w.codeEdit()->text(), QStringLiteral("00000012"));
        w.nameEdit()->setText(QStringLiteral("Camisa brim"));
        // A group without a kind could never resolve to an EPI, since the kind chooses the size
        // column; hence the message while the kind is still empty.
        w.checkKind();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Tipo de grupo é obrigatório!"));
        w.kindBox()->setCurrentText(QStringLiteral("Camisa"));
        QVERIFY(w.post());
        QCOMPARE(tdb->scalar("SELECT Tipo FROM grupoepi WHERE codigo = '00000012'").toString(), QStringLiteral("Camisa"));

        // E1 belongs to the group and E2 to none, so the list of selectable EPIs can be checked
        // for leaving one out.
        QVERIFY(test::insertRow(*tdb, "epi", {{"Codigo", "E1"}, {"Nome", "Camisa P"}, {"grupoepi", "00000012"}}));
        QVERIFY(test::insertRow(*tdb, "epi", {{"Codigo", "E2"}, {"Nome", "Sem grupo"}}));
        buttonOf(&w, "Button1")->click(); // "Cria variação"
        // The window is never shown in this test, so isVisible() would be false for all its parts.
        // isVisibleTo() tells whether the panel would appear if the window were shown.
        QVERIFY(w.memberPanel()->isVisibleTo(&w));
        w.sizeEdit()->setText(QStringLiteral("P"));
        buttonOf(&w, "Button6")->click(); // "Grava" without EPI: discarded
        QCOMPARE(tdb->count("codgrupoepi"), 0);
        w.listaEpis();
        QCOMPARE(w.epiGrid()->model()->rowCount(), 1); // only the group's EPIs
        // Picking a row in the list fills in the member's code; this is what turns the variation
        // from one that is discarded into one that can be stored.
        w.chooseEpi(0);
        QCOMPARE(w.memberCodeEdit()->text(), QStringLiteral("E1"));
        buttonOf(&w, "Button4")->click(); // "Fecha" saves and hides
        QVERIFY(!w.memberPanel()->isVisibleTo(&w));
        QCOMPARE(tdb->count("codgrupoepi", "grupoepi = '00000012' AND variacao = 'P' AND codigo = 'E1'"), 1);
        QCOMPARE(w.memberCount(), 1);

        // The code change moves the member and the EPI.
        w.codeEdit()->setText(QStringLiteral("13"));
        // The same call as for a new group, but the group now has a stored code, so its member and
        // its EPI follow from 00000012 to 00000013.
        w.commitCode();
        QCOMPARE(tdb->count("codgrupoepi", "grupoepi = '00000013'"), 1);
        QCOMPARE(tdb->count("epi", "grupoepi = '00000013'"), 1);
        QCOMPARE(w.memberCount(), 1);

        w.chooseByDoubleClick(0);
        // The session receives the code as it is after the change, not the one the group was
        // created with.
        QCOMPARE(session().GrupoEPIAtual, QStringLiteral("00000013"));
    }

    void supplierWindow()
    {
        QVERIFY(tdb->exec("DELETE FROM fornecedores"));
        QVERIFY(tdb->exec("DELETE FROM aquisicoes"));
        QVERIFY(tdb->exec("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00007', 'Ferragens'), ('00009', 'Tintas')"));
        QVERIFY(test::insertRow(*tdb, "aquisicoes", {{"Fornecedor", "00007"}}));
        // With SeqFornece set to S the window makes the codes itself, continuing from the stored
        // number: 41 is the last one used, so the next supplier gets 42, padded to 00042.
        QVERIFY(tdb->exec("UPDATE numeros SET SeqFornece = 'S', NumeroFornecedor = 41"));
        session().parametros.Pais = QStringLiteral("Brasil");
        test::ScriptedPrompt prompt;
        SupplierWindow w(tdb->db());
        // While codes are generated the code box is locked, so a typed code cannot collide with
        // the sequence.
        QVERIFY(!w.edit("Codigo")->isEnabled());
        QCOMPARE(w.rowCount(), 2);

        buttonOf(&w, "sButton1")->click(); // generated code
        QCOMPARE(w.edit("Codigo")->text(), QStringLiteral("00042"));
        w.edit("Nome")->setText(QStringLiteral("Elétrica Norte"));
        QVERIFY(w.post());
        QCOMPARE(tdb->scalar("SELECT Nome FROM fornecedores WHERE Codigo = '00042'").toString(), QStringLiteral("Elétrica Norte"));

        // Typed codes: a code of another supplier moves to it.
        QVERIFY(tdb->exec("UPDATE numeros SET SeqFornece = 'N'"));
        buttonOf(&w, "sButton1")->click();
        // The setting was changed while the window was open, and the next new supplier already
        // follows it: the box is open for typing.
        QVERIFY(w.edit("Codigo")->isEnabled());
        w.edit("Codigo")->setText(QStringLiteral("9"));
        w.commitCode();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Fornecedor já cadastrado"));
        // The typed 9 is padded to 00009 and found in the table, so the window leaves the new
        // entry and goes to the existing supplier.
        QCOMPARE(w.currentCode(), QStringLiteral("00009"));

        // Leaving the name of a new supplier without a code discards it.
        buttonOf(&w, "sButton1")->click();
        w.edit("Nome")->setText(QStringLiteral("Sem código"));
        w.nameLeft();
        // A supplier needs a code to be stored, so the unfinished entry is dropped; the table
        // keeps the three rows 00007, 00009 and 00042.
        QVERIFY(!w.editingNew());
        QCOMPARE(tdb->count("fornecedores"), 3);

        // A code change carries to the purchases.
        w.buscaPeloNome(QStringLiteral("ferrag"));
        QCOMPARE(w.currentCode(), QStringLiteral("00007"));
        w.edit("Codigo")->setText(QStringLiteral("8"));
        // On a stored supplier, unlike a new one, leaving the code box renames the code: 8 becomes
        // 00008, the row keeps its place as the current one, and the purchase that named 00007
        // follows.
        w.commitCode();
        QCOMPARE(w.currentCode(), QStringLiteral("00008"));
        QCOMPARE(test::holding(*tdb, "aquisicoes", "Fornecedor", "00008"), 1);

        // CNPJ messages.
        w.edit("CGC")->setText(QStringLiteral("11222333000181"));
        w.checkCnpj();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Entre com o CNPJ no formato 99.999.999/9999-99"));
        w.edit("CGC")->setText(QStringLiteral("11.222.333/0001-82"));
        w.checkCnpj();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("CNPJ inválido"));
        // A valid number must say nothing, and the last message would still be the earlier one.
        // Counting the messages before and after is what shows that none was added.
        const int shown = int(prompt.messages.size());
        w.edit("CGC")->setText(QStringLiteral("11.222.333/0001-81"));
        w.checkCnpj();
        QCOMPARE(int(prompt.messages.size()), shown);

        // Procurar, and the order button.
        prompt.texts = {QStringLiteral("42")};
        buttonOf(&w, "sButton5")->click();
        QCOMPARE(w.currentCode(), QStringLiteral("00042"));
        prompt.texts = {QStringLiteral("77")};
        buttonOf(&w, "sButton5")->click();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Fornecedor não existe"));
        w.orderButton()->click();
        // The caption names the order that the next click brings. The list itself is now by name,
        // which puts Elétrica Norte first; by code 00042 it would be last.
        QCOMPARE(w.orderButton()->text(), QStringLiteral("Ordena CODIGO"));
        QCOMPARE(w.model()->item(0, 1)->text(), QStringLiteral("Elétrica Norte"));

        // "Excluir": the question, no guard.
        w.buscaPeloNome(QStringLiteral("ferrag"));
        prompt.answers = {Prompt::Yes};
        buttonOf(&w, "sButton3")->click();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente excluir o fornecedor 00008 ?"));
        QCOMPARE(tdb->count("fornecedores", "Codigo = '00008'"), 0);
        // The purchase goes on naming the deleted supplier: deletion neither stops because of it
        // nor clears the code, in contrast to a code change, which is carried over.
        QCOMPARE(test::holding(*tdb, "aquisicoes", "Fornecedor", "00008"), 1);
    }

    void supplierWindowInPortugal()
    {
        // The country must be in the session before the window is built, since the captions are
        // already expected to be right straight afterwards.
        session().parametros.Pais = QStringLiteral("Portugal");
        test::ScriptedPrompt prompt;
        SupplierWindow w(tdb->db());
        QCOMPARE(w.label("CGC")->text(), QStringLiteral("NIF:"));
        QCOMPARE(w.label("Bairro")->text(), QStringLiteral("Local"));
        // The grid headers are relabelled along with the field labels; columns 3 and 9 are the
        // ones whose captions depend on the country.
        QCOMPARE(w.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Local"));
        QCOMPARE(w.model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("NIF"));
        w.edit("CGC")->setText(QStringLiteral("123"));
        // A text of three characters would be a format error for Brasil; for Portugal no message
        // may appear.
        w.checkCnpj();
        QVERIFY(prompt.messages.isEmpty());
    }

    void companyWindow()
    {
        QVERIFY(tdb->exec("DELETE FROM empresa"));
        // All three sizes are zero so that opening the window has defaults to fill in.
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa, Comprimento, Largura, Papel, Pais) VALUES ('Alfa', 0, 0, 0, 'Brasil')"));
        session().NomeEmpresaPrincipal = QStringLiteral("Alfa");
        session().parametros.Pais = QStringLiteral("Brasil");
        session().parametros.MultiplasEmpresas = QStringLiteral("N");
        test::ScriptedPrompt prompt;
        QString chosen;
        // The function keeps a reference to `chosen`, so each step below sets the path it wants
        // returned before it calls the window.
        CompanyWindow::setFileChooser([&](const QString &, const QString &) { return chosen; });
        auto w = std::make_unique<CompanyWindow>(tdb->db());
        // With MultiplasEmpresas at N the controls for several companies stay hidden, even though
        // the record itself would allow them.
        QVERIFY(!w->severalCompanies()->isVisibleTo(w.get()));
        QCOMPARE(w->heightBox()->value(), 79);
        QCOMPARE(w->widthBox()->value(), 121);
        // The defaults are in the table as soon as the window is open, not just in its boxes;
        // nothing has been saved by hand yet.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Comprimento, 'x', Largura, 'x', Papel) FROM empresa").toString(),
                 QStringLiteral("79x121x297"));

        chosen = bitmap(100001);
        w->insereLogo(false);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("A resolução da imagem é muito grande. \nConsidere utilizar imagens até 100 kb"));
        // The file is one byte over the limit, so the logo must stay unset and not be stored cut
        // off.
        QVERIFY(tdb->scalar("SELECT Logo FROM empresa").isNull());
        chosen = bitmap(100000);
        w->insereLogo(false);
        // The stored length equals the file length, padding included: the file goes in as it is
        // and is not encoded anew.
        QCOMPARE(tdb->scalar("SELECT LENGTH(Logo) FROM empresa").toInt(), 100000);
        QVERIFY(!w->logoImage(false)->pixmap().isNull());

        chosen = bitmap(120000);
        w->escolheFundo(false);
        // For a background the path of the file is kept, not its content. The flag chooses the
        // field: false fills crimagem, true fills crimagemv.
        QCOMPARE(w->edit("crimagem")->text(), chosen);
        chosen = bitmap(120001);
        w->escolheFundo(true);
        QCOMPARE(prompt.lastMessage(), QStringLiteral("A resolução da imagem é muito grande. \nConsidere utilizar imagens até 120 kb"));
        // The refused file, one byte over 120000, leaves the second field empty, and the first
        // keeps its earlier path.
        QVERIFY(w->edit("crimagemv")->text().isEmpty());

        // The country: any text but Portugal is Brasil; Portugal relabels and skips the check.
        w->countryBox()->setCurrentText(QStringLiteral("Argentina"));
        w->countryChanged();
        QCOMPARE(w->countryBox()->currentText(), QStringLiteral("Brasil"));
        // The right ending would be 81, so this number is refused while the country is Brasil. The
        // same text is left in place for the check under Portugal below.
        w->edit("CNPJ")->setText(QStringLiteral("11.222.333/0001-80"));
        w->checkCnpj();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("CNPJ inválido"));
        w->countryBox()->setCurrentText(QStringLiteral("Portugal"));
        w->countryChanged();
        QCOMPARE(w->caption("Bairro")->text(), QStringLiteral("Localidade"));
        QCOMPARE(w->caption("CNPJ")->text(), QStringLiteral("NIF"));
        // The session takes the new country at once, before the record is saved, so windows opened
        // from now on already use it.
        QCOMPARE(session().parametros.Pais, QStringLiteral("Portugal"));
        const int shown = int(prompt.messages.size());
        w->checkCnpj();
        // The number that gave a message a moment ago now gives none; only the country has
        // changed.
        QCOMPARE(int(prompt.messages.size()), shown);

        // The last company cannot be deleted.
        w->exclui();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Impossível excluir esta empresa!"));
        // Closing is what saves the pending edits, so the two reads of the table have to come
        // after it.
        w->close();
        QCOMPARE(tdb->scalar("SELECT Pais FROM empresa").toString(), QStringLiteral("Portugal"));
        // Making the picture again serves to get its path, which is the same for the same size.
        QCOMPARE(tdb->scalar("SELECT crimagem FROM empresa").toString(), bitmap(120000));
        // Removes the chooser, which holds a reference to a local variable of this test.
        CompanyWindow::setFileChooser({});
    }

    // Closing the company record shows its logo and name in the main window.
    void closingRefreshesTheMainWindow()
    {
        QVERIFY(tdb->exec("DELETE FROM empresa"));
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa, Comprimento, Largura, Papel) VALUES ('Alfa', 50, 80, 297)"));
        session().NomeEmpresaPrincipal = QStringLiteral("Alfa");
        session().parametros.MultiplasEmpresas = QStringLiteral("N");
        test::ScriptedPrompt prompt;
        WindowRegistry registry;
        // The main window is built before the company window, so its title and logo can only be
        // right if closing the record updates a window that is already there.
        MainWindow main(registry, session());
        QString chosen = bitmap(5000);
        CompanyWindow::setFileChooser([&](const QString &, const QString &) { return chosen; });
        auto w = std::make_unique<CompanyWindow>(tdb->db());
        w->insereLogo(false);
        // The new name is typed without a commit of its own; closing the window has to carry out
        // the rename, including the name held in the session.
        w->edit("Empresa")->setText(QStringLiteral("Alfa Engenharia"));
        w->close();
        CompanyWindow::setFileChooser({});
        QCOMPARE(main.companyTitleLabel()->text(), QStringLiteral("Alfa Engenharia"));
        QCOMPARE(session().NomeEmpresaPrincipal, QStringLiteral("Alfa Engenharia"));
        QVERIFY(!main.logoLabel()->pixmap().isNull());
        // Comprimento is the height and Largura the width: the row's 50 and 80 give a QSize of 80
        // by 50.
        QCOMPARE(main.logoLabel()->size(), QSize(80, 50));
        QCOMPARE(session().LogoAltura, 50);
    }

    // A new database has no company row (the sample one is removed at start): the
    // window starts a new one, stored once it has a name.
    void firstCompany()
    {
        // No session company is named either, so the window has no row to look for and must begin
        // a new one.
        QVERIFY(tdb->exec("DELETE FROM empresa"));
        session().parametros.MultiplasEmpresas = QStringLiteral("N");
        test::ScriptedPrompt prompt;
        auto w = std::make_unique<CompanyWindow>(tdb->db());
        QVERIFY(w->editingNew());
        // The boxes show the defaults before anything is stored, so the values the user sees are
        // the ones saved on closing.
        QCOMPARE(w->heightBox()->value(), 79);
        QCOMPARE(w->widthBox()->value(), 121);
        w->edit("Empresa")->setText(QStringLiteral("Primeira"));
        w->close();
        // Joining the columns into one text checks the whole new row at once. CONCAT gives NULL if
        // any part is NULL, so a column left unset also fails here.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Empresa, ' ', Comprimento, 'x', Largura, 'x', Papel, ' ', Pais) FROM empresa").toString(),
                 QStringLiteral("Primeira 79x121x297 Brasil"));
        // The session had no company until now; the one just created becomes the main one.
        QCOMPARE(session().NomeEmpresaPrincipal, QStringLiteral("Primeira"));
    }

    void severalCompanies()
    {
        QVERIFY(tdb->exec("DELETE FROM empresa"));
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa, Comprimento, Largura, Papel) VALUES ('Alfa', 79, 121, 297)"));
        session().NomeEmpresaPrincipal = QStringLiteral("Alfa");
        // The setting S is what makes the buttons for adding and deleting companies appear.
        session().parametros.MultiplasEmpresas = QStringLiteral("S");
        test::ScriptedPrompt prompt;
        CompanyWindow w(tdb->db());
        QVERIFY(w.severalCompanies()->isVisibleTo(&w));
        buttonOf(&w, "btnNova")->click();
        QVERIFY(w.editingNew());
        w.edit("Empresa")->setText(QStringLiteral("Beta"));
        QVERIFY(w.post());
        // Only the name was typed, so the sizes and the country in the new row are the defaults.
        QCOMPARE(tdb->scalar("SELECT CONCAT(Comprimento, 'x', Largura, 'x', Papel, Pais) FROM empresa WHERE Empresa = 'Beta'").toString(),
                 QStringLiteral("79x121x297Brasil"));
        prompt.answers = {Prompt::Yes};
        // After saving, Beta is the current company, and with Alfa also in the table the deletion
        // is allowed once the question is answered.
        buttonOf(&w, "btnExclui")->click();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar a empresa Beta ?"));
        QCOMPARE(tdb->count("empresa"), 1);
    }

    void defaultCa()
    {
        for (const char *t : {"epi", "aquisicoes", "retornoepi"})
            QVERIFY(tdb->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        QVERIFY(test::insertRow(*tdb, "epi", {{"Codigo", "E1"}, {"Nome", "Luva"}, {"CA", ""}}));
        // This purchase and the next are identical, so the window must show them as one line. The
        // third is of another type and must not appear at all, and the return brings in a
        // different certificate: two lines in total.
        QVERIFY(test::insertRow(*tdb, "aquisicoes", {{"Item", "E1"}, {"Tipo", "E"}, {"CA", "111"}, {"Dataca", QDate(2027, 5, 1)}, {"Fabricante", "Alfa"}}));
        QVERIFY(test::insertRow(*tdb, "aquisicoes", {{"Item", "E1"}, {"Tipo", "E"}, {"CA", "111"}, {"Dataca", QDate(2027, 5, 1)}, {"Fabricante", "Alfa"}}));
        QVERIFY(test::insertRow(*tdb, "aquisicoes", {{"Item", "E1"}, {"Tipo", "F"}, {"CA", "999"}, {"Fabricante", "Outro tipo"}}));
        QVERIFY(test::insertRow(*tdb, "retornoepi", {{"Codigo", "E1"}, {"CA", "222"}, {"dataca", QDate(2026, 1, 1)}, {"fabricante", "Beta"}}));
        // The window takes no item in its constructor; it works on the one named in the session,
        // so this has to be set first.
        session().CodigoItemAtual = QStringLiteral("E1");
        test::ScriptedPrompt prompt;
        {
            DefaultCaWindow w(tdb->db());
            QCOMPARE(w.rowCount(), 2);
            QCOMPARE(w.grid()->model()->index(0, 1).data().toString(), QStringLiteral("222")); // earliest validity first
            w.reject(); // "Fecha": nothing written
            QCOMPARE(tdb->scalar("SELECT CA FROM epi").toString(), QString());
        }
        DefaultCaWindow w(tdb->db());
        // Row 1 is the later of the two validities, 2027 after 2026. Choosing it writes the
        // number, the validity and the manufacturer to the EPI together.
        w.choose(1);
        QCOMPARE(tdb->scalar("SELECT CONCAT(CA, ' ', Validade, ' ', Fabricante) FROM epi").toString(),
                 QStringLiteral("111 2027-05-01 Alfa"));
    }
    // With TAVELMOR_SHOT_DIR set, every organisation window is saved as a picture on
    // a small seeded database, to be looked at; nothing is checked.
    void pictures()
    {
        const QString out = qEnvironmentVariable("TAVELMOR_SHOT_DIR");
        if (out.isEmpty())
            QSKIP("TAVELMOR_SHOT_DIR not set");
        // The deletions come first in the list so that the inserts cannot meet rows left by
        // earlier tests.
        for (const char *sql : {
                 "DELETE FROM setor", "DELETE FROM empregados", "DELETE FROM fornecedores", "DELETE FROM empresa",
                 "DELETE FROM grupoepi", "DELETE FROM codgrupoepi", "DELETE FROM epi", "DELETE FROM turnos",
                 "INSERT INTO setor VALUES ('Manutenção mecânica'), ('Caldeiraria'), ('Almoxarifado')",
                 "INSERT INTO turnos (Turno, Descricao, HoraDe, HoraAte) VALUES ('A', 'Administrativo', '08:00', '17:00')",
                 "INSERT INTO fornecedores (Codigo, Nome, Cidade, Estado, CGC, EMAIL) VALUES "
                 "('00001', 'Ferragens Silva Ltda', 'São Paulo', 'SP', '11.222.333/0001-81', 'vendas@silva.com.br'), "
                 "('00002', 'Equipamentos de Proteção Norte', 'Manaus', 'AM', '', '')",
                 "INSERT INTO empresa (Empresa, Cidade, Pais, Comprimento, Largura, Papel) VALUES ('Construtora Exemplo', 'Recife', 'Brasil', 79, 121, 297)",
                 "INSERT INTO grupoepi (codigo, grupo, Tipo) VALUES ('00000012', 'Camisa de brim', 'Camisa')",
                 "INSERT INTO epi (Codigo, Nome, grupoepi) VALUES ('E0000001', 'Camisa de brim P', '00000012')",
                 "INSERT INTO codgrupoepi (grupoepi, variacao, codigo) VALUES ('00000012', 'P', 'E0000001')"})
            QVERIFY(tdb->exec(QString::fromUtf8(sql)));
        // The two session values have to name rows inserted above, because the company window and
        // the default CA window find their record through them.
        session().NomeEmpresaPrincipal = QStringLiteral("Construtora Exemplo");
        session().CodigoItemAtual = QStringLiteral("E0000001");
        test::ScriptedPrompt prompt;
        // Owning the windows here keeps them alive through the picture loop and deletes them at
        // its end, also when a check leaves the function early.
        std::vector<std::unique_ptr<QWidget>> windows;
        for (const org::ListDescription &d : org::listDescriptions())
            windows.emplace_back(new ListWindow(tdb->db(), d));
        windows.emplace_back(new EpiGroupWindow(tdb->db()));
        windows.emplace_back(new DefaultCaWindow(tdb->db()));
        windows.emplace_back(new SupplierWindow(tdb->db()));
        windows.emplace_back(new CompanyWindow(tdb->db()));
        for (auto &w : windows) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            // Gives the event loop a moment to finish pending layout and painting before the
            // picture is taken.
            QTest::qWait(50);
            // Each file is named after the window's object name. Saving does not create folders,
            // so the given folder must already exist.
            w->grab().save(out + QLatin1Char('/') + w->objectName() + QStringLiteral(".png"));
            w->hide();
        }
    }
};

// These tests create widgets, so they need the main function that sets up a full QApplication.
QTEST_MAIN(TestOrganisationWindows)
#include "test_organisationwindows.moc"
