// A value the database refuses, then every way a clerk leaves the record: the message
// shows, the window stays on the record with what was typed, and nothing is written.
#include "admin/windows/CodificationWindow.h"
#include "admin/windows/RestrictionsWindow.h"
#include "admin/windows/UsersWindow.h"
#include "data/module/DataModule3.h"
#include "platform/report/Renderer.h"
#include "purchasing/purchases/windows/InvoiceWindow.h"
#include "registries/organisation/windows/CompanyWindow.h"
#include "reports/custody/employee/EpiHistoryWindow.h"
#include "shell/session/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace Qt::StringLiterals;

namespace {

// Lies beyond U+FFFF: four bytes in UTF-8 and two QChars in a QString.
const QString kEmoji = u"\U0001F600"_s; // a character the tables' charset cannot hold

// Typed as a keyboard does (one key giving the text), at the end of what the field holds.
void typeAtEnd(QWidget *w, const QString &text)
{
    // Moves the cursor without selecting, so that the key adds to the text instead of replacing a
    // selection.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->end(false);
    // One event carries the whole text. QTest::keyClicks sends a key per QChar and would tear the
    // emoji's two halves apart. Unlike setText, a key event also counts as editing by the user.
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text, Qt::NoModifier);
}

// Finds the button by object name. click() does nothing on a disabled button, so that is checked
// first; otherwise a test could pass without having pressed anything. A failure here returns from
// press alone, and the caller goes on.
void press(QWidget *w, const char *name)
{
    auto *b = w->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(b && b->isEnabled(), name);
    b->click();
    // Lets posted events run, so that the checks after a press see their effects.
    QCoreApplication::processEvents();
}

// Closes any modal window that comes up while `run` works, and says whether one did.
bool opensAModal(const std::function<void()> &run)
{
    // A modal dialog blocks in its own event loop, but timers still fire there. The timer finds
    // the dialog and closes it, which lets run return; without that the test would hang on an
    // unexpected window.
    bool opened = false;
    QTimer watch;
    watch.setInterval(20);
    // The captured locals stay valid for as long as the connection lives, since it goes with the
    // timer when this function returns.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget(); m && m->isVisible()) {
            opened = true;
            m->close();
        }
    });
    watch.start();
    run();
    return opened;
}

} // namespace

// Each test seeds its tables or takes a row already there, opens a real window, enters a refused
// value and leaves by one of the ways in its data table. ScriptedPrompt collects what would have
// been shown to the clerk. The checks then compare three places: the message, the window with its
// fields, and the row read straight from the database. The refused value is dropped or mended at
// the end so that the window can close.
class TestRefusedSaves : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Declared after tdb and so destroyed before it, since it works on that database's connection.
    std::unique_ptr<dm::DataModule3> module;
    // A temporary TAVELMOR_HOME, removed together with this object.
    QTemporaryDir home;

    // A NULL comes back as an empty string.
    QString value(const QString &sql) const { return tdb->scalar(sql).toString(); }
    void run(const QString &sql) { QVERIFY2(tdb->exec(sql), qPrintable(sql)); }

private slots:
    void initTestCase()
    {
        // Set before the database, the module and the windows are created.
        qputenv("TAVELMOR_HOME", home.path().toUtf8());
        // Takes Qt's default connection name, so code that asks for QSqlDatabase::database()
        // without a name gets the test database.
        tdb = std::make_unique<test::TestDatabase>(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        module = std::make_unique<dm::DataModule3>(tdb->db());
        QString err;
        QVERIFY2(module->open(&err), qPrintable(err));
        // Replaces the report preview with one that does nothing, so no preview window opens
        // during the tests.
        report::setPreviewHandler([](const report::PreparedReport &, QWidget *) {});
    }
    void cleanupTestCase()
    {
        report::setPreviewHandler({});
        // The module goes before the database it was opened on.
        module.reset();
        tdb.reset();
    }

    // Users: a name the table cannot hold.
    void users_data()
    {
        QTest::addColumn<QString>("way");
        // The list entry has no branch of its own in users(): it falls to the last else, which
        // selects the second row. fromUtf8 keeps the accented names intact for the comparison.
        for (const char *w : {"Grava", "Novo", "another user in the list", "Restrições", "Fecha"})
            QTest::newRow(w) << QString::fromUtf8(w);
    }
    void users()
    {
        QFETCH(QString, way);
        QVERIFY(tdb->truncate({u"usuarios"_s, u"permiteloc"_s}));
        run(u"INSERT INTO usuarios (Usuario, Tipo) VALUES ('ana', 'A'), ('bia', 'O')"_s);
        // The rows were written behind the module's back, so its dataset has to read them again
        // before the window opens.
        module->dataset(u"Tblusuarios"_s)->refresh();
        // Declared before the window, so it is still there while the window is destroyed.
        test::ScriptedPrompt prompt;
        admin::UsersWindow w(tdb->db());
        w.show();
        QCOMPARE(w.nome()->text(), u"ana"_s);
        typeAtEnd(w.nome(), kEmoji);
        const QString typed = u"ana"_s + kEmoji;
        // Makes sure that the field took the emoji; otherwise the save would have nothing to be
        // refused for.
        QCOMPARE(w.nome()->text(), typed);
        if (way == u"Grava"_s)
            press(&w, "Button1");
        else if (way == u"Novo"_s)
            press(&w, "sButton1");
        else if (way == u"Restrições"_s)
            QVERIFY(!opensAModal([&] { press(&w, "sButton4"); }));
        else if (way == u"Fecha"_s)
            w.reject();
        else
            w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0));
        QVERIFY2(!prompt.messages.isEmpty(), "no message");
        QVERIFY(w.isVisible());
        QCOMPARE(w.nome()->text(), typed);
        // The edit is also still pending in the dataset, not just visible in the field.
        QCOMPARE(w.users()->value(u"Usuario"_s).toString(), typed);
        // Compares all the names at once, which would show a changed ana as well as an added row.
        QCOMPARE(value(u"SELECT GROUP_CONCAT(Usuario ORDER BY Usuario) FROM usuarios"_s), u"ana,bia"_s);
        // Drops the refused name. With it still pending, reject would be refused again, as in the
        // "Fecha" row.
        w.users()->cancel();
        w.reject();
    }

    // A location the user is already kept from (another station was first): the module
    // goes back to the row that holds it, and the database's word is said.
    void restrictionTwice()
    {
        QVERIFY(tdb->truncate({u"usuarios"_s, u"permiteloc"_s, u"localizacao"_s}));
        run(u"INSERT INTO usuarios (Usuario, Tipo) VALUES ('ana', 'A')"_s);
        run(u"INSERT INTO localizacao (Localizacao) VALUES ('Almoxarifado'), ('Pátio')"_s);
        module->dataset(u"Tblusuarios"_s)->refresh();
        module->dataset(u"Tblusuarios"_s)->first();
        module->dataset(u"TblPermiteLoc"_s)->refresh();
        test::ScriptedPrompt prompt;
        admin::RestrictionsWindow r(tdb->db());
        r.show();
        // Written after the window has loaded its rows, so the window still offers a location that
        // the table already holds for ana.
        run(u"INSERT INTO permiteloc VALUES ('ana', 'Pátio')"_s);
        press(&r, "sButton1");
        r.chooseLocal(u"Pátio"_s);
        QVERIFY2(!prompt.messages.isEmpty(), "no message");
        // Back in Browse, no half-made insert is left, which is why reject below closes the window
        // without a cancel first.
        QCOMPARE(r.restrictions()->state(), dm::State::Browse);
        QCOMPARE(tdb->count(u"permiteloc"_s), qint64(1));
        r.reject();
        QVERIFY(!r.isVisible());
    }

    // Report codes: a title the table cannot hold.
    void codification_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *w : {"Grava", "Próximo", "Anterior", "another report in the list", "Imprimir", "Fecha"})
            QTest::newRow(w) << QString::fromUtf8(w);
    }
    void codification()
    {
        QFETCH(QString, way);
        test::ScriptedPrompt prompt;
        admin::CodificationWindow w(tdb->db());
        w.show();
        // Three rows are the least that gives the second one a neighbour on each side. Without
        // both, "Próximo" or "Anterior" would have nowhere to go and prove nothing.
        QVERIFY(w.rows()->loadedCount() > 2);
        w.rows()->next(); // a row with neighbours on both sides
        // The grid is put on the dataset's row so that selecting at + 1 later is a real change of
        // row.
        w.grid()->setCurrentIndex(w.grid()->model()->index(w.rows()->currentIndex(), 0));
        const int at = w.rows()->currentIndex();
        const QString before = w.nome()->text();
        // Numero and Nome are kept from before the typing, to find the same row in the table
        // afterwards.
        const QString number = w.rows()->value(u"Numero"_s).toString(), name = w.rows()->value(u"Nome"_s).toString();
        typeAtEnd(w.nome(), kEmoji);
        const QString typed = before + kEmoji;
        if (way == u"Grava"_s)
            press(&w, "nbPost");
        else if (way == u"Próximo"_s)
            press(&w, "nbNext");
        else if (way == u"Anterior"_s)
            press(&w, "nbPrior");
        else if (way == u"Imprimir"_s)
            press(&w, "sButton1");
        else if (way == u"Fecha"_s)
            w.reject();
        else
            w.grid()->setCurrentIndex(w.grid()->model()->index(at + 1, 0));
        QVERIFY2(!prompt.messages.isEmpty(), "no message");
        QVERIFY(w.isVisible());
        // The way was refused, so the dataset must not have moved to the neighbour.
        QCOMPARE(w.rows()->currentIndex(), at);
        QCOMPARE(w.nome()->text(), typed);
        QCOMPARE(value(u"SELECT nomerelato FROM isorelato WHERE Numero = %1 AND Nome = '%2'"_s.arg(number, name)), before);
        w.rows()->cancel();
        w.reject();
    }

    // The footer memo of the EPI history: a text the company row cannot hold.
    void historyFooter_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("leaving the memo") << u"focus"_s;
        QTest::newRow("Fecha") << u"close"_s;
    }
    void historyFooter()
    {
        QFETCH(QString, way);
        QVERIFY(tdb->truncate({u"empresa"_s}));
        run(u"INSERT INTO empresa (Empresa, Rodape) VALUES ('Alfa', 'Rodapé antigo')"_s);
        test::ScriptedPrompt prompt;
        custody::EpiHistoryWindow w(tdb->db());
        w.show();
        // Focus events reach only an active window, and the "focus" row depends on the memo losing
        // focus.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString typed = u"Rodapé novo "_s + kEmoji;
        w.rodape()->setFocus();
        w.rodape()->setPlainText(typed);
        if (way == u"focus"_s) {
            w.matricula()->setFocus();
            // Waits, as the message may come only once the event loop has run.
            QTRY_VERIFY(!prompt.messages.isEmpty());
        } else {
            w.reject();
        }
        QVERIFY2(!prompt.messages.isEmpty(), "no message");
        QVERIFY(w.isVisible());
        QCOMPARE(w.rodape()->toPlainText(), typed);
        QCOMPARE(value(u"SELECT Rodape FROM empresa"_s), u"Rodapé antigo"_s);
        // With the stored text back in the memo nothing is left to refuse, and the same reject now
        // closes the window.
        w.rodape()->setPlainText(u"Rodapé antigo"_s);
        w.reject();
        QVERIFY(!w.isVisible());
    }

    // The purchase header: an impossible due date (refused by the window) or a document
    // number the table cannot hold (refused by the database).
    void purchaseHeader_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("way");
        // Two fields by seven ways make fourteen rows, so every way out is tried against both
        // kinds of refusal.
        for (const char *f : {"date", "emoji"})
            for (const char *w : {"Adiciona EPI", "Registra pelo pedido", "Nova Compra", "<", "another invoice in the list",
                                  "Localiza compra", "Fecha"})
                QTest::newRow(qPrintable(QString::fromLatin1(f) + u", "_s + QString::fromUtf8(w)))
                    << QString::fromLatin1(f) << QString::fromUtf8(w);
    }
    void purchaseHeader()
    {
        QFETCH(QString, field);
        QFETCH(QString, way);
        for (const char *t : {"aquisicoes", "comprainsumos", "notascompra", "fornecedores"})
            run(u"DELETE FROM %1"_s.arg(QString::fromLatin1(t)));
        run(u"INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Sul')"_s);
        run(u"INSERT INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES ('00100', '00001', '2026-05-04'), "
            "('00200', '00001', '2026-05-05')"_s);
        // Starts from a blank session, so nothing set by an earlier test carries over.
        session() = Session();
        test::ScriptedPrompt prompt;
        purchases::InvoiceWindow w(tdb->db());
        w.show();
        QVERIFY(w.current().has_value());
        // The window opens on 00200, the later of the two. That leaves 00100 as a target for "<"
        // and for the list.
        QCOMPARE(w.current()->notaFiscal, u"00200"_s);
        press(&w, "destravaCampos");
        auto *doc = w.findChild<QLineEdit *>(u"documentoCompra"_s);
        auto *vencto = w.findChild<QLineEdit *>(u"venctoNota"_s);
        QVERIFY(doc && vencto);
        // One field is wrong per row and the other valid: "date" pairs PC-778 with February 31,
        // "emoji" pairs the refused number with 10/06/2026. The message can thus be put down to a
        // single cause.
        const QString typedDoc = field == u"emoji"_s ? u"PC-778"_s + kEmoji : u"PC-778"_s;
        const QString typedVencto = field == u"date"_s ? u"31/02/2027"_s : u"10/06/2026"_s;
        doc->setText(typedDoc);
        vencto->setText(typedVencto);
        // Stays false for the ways that open no line window, so the check below covers all rows.
        bool opened = false;
        if (way == u"Adiciona EPI"_s)
            opened = opensAModal([&] { press(&w, "adicionaE"); });
        else if (way == u"Registra pelo pedido"_s)
            opened = opensAModal([&] { press(&w, "registraPeloPedido"); });
        else if (way == u"Nova Compra"_s)
            press(&w, "novaCompra");
        else if (way == u"<"_s)
            press(&w, "anterior");
        else if (way == u"Localiza compra"_s)
            press(&w, "localizaCompra");
        else if (way == u"Fecha"_s)
            press(&w, "fecha");
        else {
            // Looks the invoice up by its number in column 2 instead of relying on the order of
            // the list.
            auto *grid = w.findChild<QTableView *>(u"gradeNotas"_s);
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                if (grid->model()->index(r, 2).data().toString() == u"00100"_s)
                    grid->setCurrentIndex(grid->model()->index(r, 0));
        }
        QVERIFY2(!opened, "a line window opened on a refused header");
        QVERIFY2(!prompt.messages.isEmpty(), "no message");
        // The clerk gets a message and nothing to answer: no question and no text prompt.
        QVERIFY(prompt.questions.isEmpty() && prompt.texts.isEmpty());
        QVERIFY(w.isVisible());
        QCOMPARE(w.current()->notaFiscal, u"00200"_s);
        QCOMPARE(doc->text(), typedDoc);
        QCOMPARE(vencto->text(), typedVencto);
        // CONCAT_WS leaves out NULLs, so an untouched header shows as its bare number. A stored
        // one would read 00200|PC-778|2026-06-10.
        QCOMPARE(value(u"SELECT GROUP_CONCAT(CONCAT_WS('|', NotaFiscal, DocumentoCompra, VenctoNota) "
                       "ORDER BY NotaFiscal SEPARATOR ';') FROM notascompra"_s),
                 u"00100;00200"_s);
        QCOMPARE(tdb->count(u"aquisicoes"_s), qint64(0));
        // Mended, the header is stored and the window leaves it.
        doc->setText(u"PC-778"_s);
        vencto->setText(u"10/06/2026"_s);
        // Cleared so that the next check sees only what the second "fecha" says.
        prompt.messages.clear();
        press(&w, "fecha");
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.lastMessage()));
        QVERIFY(!w.isVisible());
        // The date typed day first, 10/06/2026, is stored as June 10.
        QCOMPARE(value(u"SELECT CONCAT(DocumentoCompra, '|', VenctoNota) FROM notascompra WHERE NotaFiscal = '00200'"_s),
                 u"PC-778|2026-06-10"_s);
    }

    // A header another station deleted is said, and the window may leave it: there is
    // nothing left to keep.
    void purchaseHeaderGone()
    {
        for (const char *t : {"aquisicoes", "comprainsumos", "notascompra", "fornecedores"})
            run(u"DELETE FROM %1"_s.arg(QString::fromLatin1(t)));
        run(u"INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Sul')"_s);
        run(u"INSERT INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES ('00100', '00001', '2026-05-04')"_s);
        session() = Session();
        test::ScriptedPrompt prompt;
        purchases::InvoiceWindow w(tdb->db());
        w.show();
        press(&w, "destravaCampos");
        // An unsaved change, so that closing has something to write to the row deleted next.
        w.findChild<QLineEdit *>(u"documentoCompra"_s)->setText(u"PC-9"_s);
        run(u"DELETE FROM notascompra"_s);
        press(&w, "fecha");
        QVERIFY2(prompt.lastMessage().contains(u"não está mais registrada"_s), qPrintable(prompt.lastMessage()));
        QVERIFY(!w.isVisible());
        // Closing must not bring the deleted invoice back by inserting it anew.
        QCOMPARE(tdb->count(u"notascompra"_s), qint64(0));
    }

    // The company record: closing with a refused address keeps the window and the text.
    void companyClose()
    {
        QVERIFY(tdb->truncate({u"empresa"_s}));
        run(u"INSERT INTO empresa (Empresa, Endereco) VALUES ('Alfa', 'Rua Um')"_s);
        session() = Session();
        // The name matches the row just inserted; the address check below confirms that the window
        // loaded it.
        session().NomeEmpresaPrincipal = u"Alfa"_s;
        test::ScriptedPrompt prompt;
        CompanyWindow w(tdb->db());
        w.show();
        auto *endereco = w.findChild<QLineEdit *>(u"edEndereco"_s);
        QCOMPARE(endereco->text(), u"Rua Um"_s);
        const QString typed = u"Rua Um "_s + kEmoji;
        endereco->setText(typed);
        // A close that is refused leaves the window visible, which is what the checks rely on.
        w.close();
        QVERIFY2(!prompt.messages.isEmpty(), "no message");
        QVERIFY(w.isVisible());
        QCOMPARE(endereco->text(), typed);
        QCOMPARE(value(u"SELECT Endereco FROM empresa"_s), u"Rua Um"_s);
        // A valid address in the same window shows that the refusal left it usable: the second
        // close stores the text and goes through.
        endereco->setText(u"Rua Dois"_s);
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(value(u"SELECT Endereco FROM empresa"_s), u"Rua Dois"_s);
        // A name cleared is no refusal that holds the window: the row keeps its name.
        CompanyWindow again(tdb->db());
        again.show();
        again.findChild<QLineEdit *>(u"edEmpresa"_s)->clear();
        again.close();
        QVERIFY(!again.isVisible());
        QCOMPARE(value(u"SELECT Empresa FROM empresa"_s), u"Alfa"_s);
    }
};

// QTEST_MAIN, not the guiless form, because the windows need a QApplication.
QTEST_MAIN(TestRefusedSaves)
#include "tst_refusedsaves.moc"
