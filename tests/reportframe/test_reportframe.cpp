// The report window frame: the "all" rule, the code field, both kinds of period
// date, and a window on the frame that previews, saves a PDF and exports both ways;
// a failing statement stops the report; every build reads one consistent view and
// the header rule writes after it.
#include "tests/reportframe/FrameTestWindow.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Opener.h"
#include "platform/spreadsheet/WorkbookReader.h"
#include "shell/formats/KeyboardFilter.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tav;
using namespace tav::reporting;

namespace {

// Records the paths an export asks to open instead of starting a program, and answers true as if
// it had opened them. The destructor installs nullptr, not the opener before it, so two of these
// must not overlap.
class FakeOpener final : public sheet::Opener {
public:
    FakeOpener() { Opener::install(this); }
    ~FakeOpener() override { Opener::install(nullptr); }
    bool openDefault(const QString &path) override { opened << path; return true; }
    bool openOffice(const QString &path) override { opened << path; return true; }
    QStringList opened;
};

// What the window would preview, and whether a transaction was open meanwhile.
struct PreviewCatcher {
    explicit PreviewCatcher(QSqlDatabase db, QString pdfPath = QString()) : pdf(std::move(pdfPath))
    {
        // The handler holds this, so the catcher has to outlive every preview; the destructor
        // removes the handler for that reason. csv, title and lines keep the last report only,
        // while shown counts them all.
        report::setPreviewHandler([this, db](const report::PreparedReport &r, QWidget *) {
            ++shown;
            // Asked on the window's own connection, since @@in_transaction tells only about the
            // session that asks. inTransaction stays -1 when no preview came.
            QSqlQuery q(db);
            if (q.exec("SELECT @@in_transaction") && q.next())
                inTransaction = q.value(0).toInt();
            if (!pdf.isEmpty())
                report::savePdf(r, pdf, nullptr, &pages);
            csv = report::csvText(r, 0);
            title = r.report().header.title;
            lines = r.report().header.lines;
        });
    }
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    int shown = 0, pages = 0, inTransaction = -1;
    QString pdf, csv, title;
    QStringList lines;
};

// TAVELMOR_KEEP_SCREENSHOTS=<folder> keeps pictures to look at; under a real X server
// (xvfb-run with a window manager) the whole screen, as a clerk sees it.
QString shotDir()
{
    return qEnvironmentVariable("TAVELMOR_KEEP_SCREENSHOTS");
}
bool realScreen()
{
    return !shotDir().isEmpty() && QGuiApplication::platformName() == "xcb";
}
// Events are processed even when no folder is set, so a test takes the same course with and
// without pictures. On a real screen ImageMagick's import takes the root window; elsewhere the
// widget is rendered by itself.
void keepShot(QWidget &w, const char *name)
{
    QApplication::processEvents();
    if (shotDir().isEmpty())
        return;
    const QString file = QDir(shotDir()).filePath(QString::fromLatin1(name));
    if (realScreen())
        QProcess::execute("import", {"-window", "root", file});
    else
        w.grab().save(file);
}

// A file that cannot be opened gives a warning and no rows, so callers compare size() before they
// index. sheets is left alone in that case.
QVector<sheet::CellRow> readBook(const QString &path, QStringList *sheets = nullptr)
{
    QString error;
    auto reader = sheet::openWorkbook(path, &error);
    if (!reader) {
        qWarning() << error;
        return {};
    }
    if (sheets)
        *sheets = reader->sheetNames();
    QVector<sheet::CellRow> rows;
    reader->readAll(0, &rows, &error);
    return rows;
}

} // namespace

// Qt Test runs initTestCase once, and init before each test and before each row of its _data
// table. The reservations, history and header rows are therefore fresh every time, while
// companies, catalogues and locations are shared, so a test has to leave those as it found them.
class ReportFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
        QVERIFY(m_tmp.isValid());
        QVERIFY(m_db.exec("DELETE FROM empresa"));
        QVERIFY(m_db.exec("INSERT INTO empresa (Empresa) VALUES ('Beta Ltda'), ('Alfa Ltda')"));
        QVERIFY(m_db.exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000123', 'LUVA DE RASPA'), "
                          "('00000456', 'BOTA DE COURO')"));
        // The same code stands for a glove in epi and a hammer in itens, so a look-up in the wrong
        // catalogue shows by its name.
        QVERIFY(m_db.exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000123', 'MARTELO')"));
        QVERIFY(m_db.exec("INSERT INTO localizacao (Localizacao) VALUES ('ALMOX 1'), ('ALMOX 2')"));
        // A name found in no empresa row: had the sheet taken the company from the session, its
        // first cell would differ from "Alfa Ltda".
        session().NomeEmpresaPrincipal = "Empresa Principal";
    }
    void init()
    {
        QVERIFY(m_db.truncate({"aenviarepi", "historicoenvios", "isorelato"}));
        QVERIFY(m_db.exec("INSERT INTO aenviarepi (contador, Codigo, DataCriacao, Quantidade, Local) VALUES "
                          "(1, '00000123', '2024-03-05', 2, 'ALMOX 1'), (2, '00000123', '2024-03-10', 1, 'ALMOX 2'), "
                          "(3, '00000456', '2024-03-11', 4, 'ALMOX 1'), (4, '00000123', '2024-04-02', 8, 'ALMOX 1')"));
        // Same code, date and place, but Tipo 'F' must be left out. With the pending lines the
        // March total for EPI 123 is 2 + 1 + 3 = 6.
        QVERIFY(m_db.exec("INSERT INTO historicoenvios (Contador, Tipo, Codigo, Data, Quantidade, Local, Motivo) VALUES "
                          "(1, 'E', '00000123', '2024-03-07', 3, 'ALMOX 1', 'Troca'), "
                          "(2, 'F', '00000123', '2024-03-07', 5, 'ALMOX 1', 'Troca')"));
    }

    // ---- the "all" rule ------------------------------------------------------------

    void allRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("todos"); // with "Todos" as the list's word
        QTest::addColumn<bool>("todas"); // with "Todas"
        QTest::newRow("Todos os estoques") << "Todos os estoques" << true << false;
        QTest::newRow("Todas as gerências") << "Todas as gerências" << false << true;
        QTest::newRow("Todos-X") << "Todos-X" << true << false;
        QTest::newRow("todos is a value") << "todos" << false << false;
        QTest::newRow("Tod") << "Tod" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("leading blank is a value") << " Todos" << false << false;
    }
    void allRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, todos);
        QFETCH(bool, todas);
        QCOMPARE(ehTodos(text, Todos::Masculino), todos);
        QCOMPARE(ehTodos(text, Todos::Feminino), todas);
        QCOMPARE(ehTodos(text, Todos::Ambos), todos || todas);
        QCOMPARE(valorFiltro(text, Todos::Ambos), (todos || todas) ? QString() : text);
    }

    void allListStartsWithItsEntry()
    {
        QComboBox combo;
        combo.setEditable(true);
        // The leftover item has to go: the count is 3, the "all" entry and two locations, not 4.
        combo.addItem("sobra de antes");
        preencheLista(&combo, "Todos os locais", {"ALMOX 1", "ALMOX 2"});
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.currentText(), QString("Todos os locais"));
        // A failed statement leaves the "all" entry alone, shown.
        preencheLista(&combo, "Todos os locais", {"ALMOX 1"}, false);
        QCOMPARE(combo.count(), 1);
        QCOMPARE(combo.currentText(), QString("Todos os locais"));
    }

    // ---- the item code field ---------------------------------------------------------

    void codeField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("field"); // the field's text afterwards
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The blanks are trimmed and the digits filled with zeros to eight places before the
        // look-up, so " 123 " finds 00000123.
        QTest::newRow("123 padded and found") << "E" << " 123 " << int(ItemLookup::Encontrado) << "00000123"
                                              << "LUVA DE RASPA" << "";
        QTest::newRow("tools kind, its catalogue") << "F" << "123" << int(ItemLookup::Encontrado) << "00000123"
                                                   << "MARTELO" << "";
        // Nine digits are already past the eight places, so nothing is added or cut off.
        QTest::newRow("123456789 stays as typed") << "E" << "123456789" << int(ItemLookup::NaoCadastrado)
                                                  << "123456789" << "" << "EPI não cadastrado!";
        QTest::newRow("blank: no look-up") << "E" << "   " << int(ItemLookup::Vazio) << "   " << "" << "";
        QTest::newRow("unknown EPI") << "E" << "999" << int(ItemLookup::NaoCadastrado) << "00000999" << ""
                                     << "EPI não cadastrado!";
        QTest::newRow("unknown tool") << "F" << "456" << int(ItemLookup::NaoCadastrado) << "00000456" << ""
                                      << "Ferramenta não cadastrada!";
        QTest::newRow("unknown misc item") << "I" << "1" << int(ItemLookup::NaoCadastrado) << "00000001" << ""
                                           << "Item não cadastrado!";
    }
    void codeField()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(QString, message);
        test::ScriptedPrompt prompt;
        QWidget host;
        CampoItem campo(m_db.db(), [kind]() -> const ItemKind & { return *itemkind::fromLetter(kind); }, &host);
        // Old name text shows whether the look-up replaces it: an unknown code has to blank it.
        // After a blank code the label is not compared.
        campo.nome()->setText("antes");
        int reactions = 0;
        campo.setReacao([&](const ItemLookup &) { ++reactions; });
        campo.edit()->setText(typed);
        const ItemLookup r = campo.sai();
        QCOMPARE(int(r.result), result);
        QCOMPARE(campo.edit()->text(), field);
        if (result != int(ItemLookup::Vazio))
            QCOMPARE(campo.nome()->text(), name);
        QCOMPARE(prompt.allMessages().join('|'), message);
        QCOMPARE(reactions, 1); // each window keeps its own reaction
    }

    void codeFieldPickerAndNoItemTexts()
    {
        test::ScriptedPrompt prompt;
        QWidget host;
        CampoItem campo(m_db.db(), []() -> const ItemKind & { return itemkind::epis(); }, &host);
        campo.setSemItem({"Todos", "00000000"});
        // "0" matches only after the zeros are filled in: it becomes 00000000, which is in the
        // list. Both texts therefore end as Vazio, without a message.
        for (const QString &none : {QString("Todos"), QString("0")}) {
            campo.edit()->setText(none);
            QCOMPARE(int(campo.sai().result), int(ItemLookup::Vazio));
        }
        QVERIFY(prompt.messages.isEmpty());
        // The picker hands back its choice; the field looks it up.
        QString kindAsked;
        // The runner answers in place of the dialog. The choice travels through the session: the
        // field sets TipoItemAtual before the dialog runs, and takes CodigoItemAtual once it is
        // accepted.
        pickers::setRunner([&](QDialog &) {
            kindAsked = session().TipoItemAtual;
            session().CodigoItemAtual = "00000456";
            return int(QDialog::Accepted);
        });
        campo.pesquisa();
        // The runner refers to the local kindAsked, so it is removed before the function ends.
        pickers::setRunner({});
        QCOMPARE(kindAsked, QString("E"));
        QCOMPARE(campo.edit()->text(), QString("00000456"));
        QCOMPARE(campo.nome()->text(), QString("BOTA DE COURO"));
    }

    // ---- period dates ------------------------------------------------------------------

    void periodDates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dayZero");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("message");
        const int m = CampoData::Mascara, z = CampoData::Zeros;
        QTest::newRow("masked blank") << m << "" << false << true << "  /  /    " << true << QDate() << "";
        // A blank field can stand for day zero, 1899-12-30, the date from which OLE and
        // spreadsheets count days, instead of a null date.
        QTest::newRow("masked blank as day zero") << m << "" << true << true << "  /  /    " << true
                                                  << QDate(1899, 12, 30) << "";
        // A blank in the first place makes the whole field count as blank, though month and year
        // are typed: ok is true and the date null.
        QTest::newRow("masked, first digit blank") << m << " 1/03/2024" << false << true << " 1/03/2024" << true
                                                   << QDate() << "";
        QTest::newRow("masked date") << m << "15/03/2024" << false << false << "15/03/2024" << true
                                     << QDate(2024, 3, 15) << "";
        // February 2024 has 29 days, so the 31st fails; the typed text stays in the field and
        // appears in the message.
        QTest::newRow("masked impossible") << m << "31/02/2024" << false << false << "31/02/2024" << false
                                           << QDate() << "'31/02/2024' não é uma data válida.";
        QTest::newRow("zeros blank") << z << "" << false << true << "00/00/0000" << true << QDate() << "";
        QTest::newRow("zeros date") << z << "29/02/2024" << false << false << "29/02/2024" << true
                                    << QDate(2024, 2, 29) << "";
        QTest::newRow("zeros impossible") << z << "31/02/2024" << false << false << "31/02/2024" << false
                                          << QDate() << "'31/02/2024' não é uma data válida.";
    }
    void periodDates()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(bool, dayZero);
        QFETCH(bool, blank);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        CampoData campo{CampoData::Tipo(kind)};
        campo.setVazioDiaZero(dayZero);
        if (typed.startsWith(' ')) {
            // Typed from the second place on, as a clerk who skipped the first digit.
            campo.setCursorPosition(1);
            // " 1/03/2024" becomes the keys 1032024; the mask steps over the slashes, and from
            // position 1 the field fills up as " 1/03/2024".
            QTest::keyClicks(&campo, QString(typed).remove(' ').remove('/'));
        } else {
            campo.setTexto(typed);
        }
        QCOMPARE(campo.vazio(), blank);
        QCOMPARE(campo.texto(), text);
        // The two results must be told apart: ok with a null date is a blank field, ok false an
        // impossible date, which alone brings a message.
        const fieldrules::DateRead r = campo.leitura();
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.date, date);
        QCOMPARE(r.message, message);
    }

    // A clerk clicks anywhere in a blank date and types it: it starts at the first
    // digit. Into a date already typed, the click places the cursor where it lands.
    void clickIntoDate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("masked blank") << int(CampoData::Mascara) << QString() << "01102026" << "01/10/2026";
        QTest::newRow("zeros blank") << int(CampoData::Zeros) << QString() << "31122026" << "31/12/2026";
        QTest::newRow("a date typed") << int(CampoData::Mascara) << "15/03/2024" << "" << "15/03/2024";
    }
    void clickIntoDate()
    {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        CampoData campo{CampoData::Tipo(kind)};
        // The field is never shown, so no layout sizes it; its width is set by hand because the
        // click point is computed from it.
        campo.resize(campo.maximumWidth(), campo.sizeHint().height());
        campo.setTexto(before);
        // Two thirds across, a cursor placed by the mouse alone would stand inside the mask and
        // not at 0. A field with a date must let that happen.
        QTest::mouseClick(&campo, Qt::LeftButton, {}, QPoint(campo.width() * 2 / 3, campo.height() / 2));
        if (before.isEmpty())
            QCOMPARE(campo.cursorPosition(), 0);
        else
            QVERIFY(campo.cursorPosition() > 0);
        QTest::keyClicks(&campo, typed);
        QCOMPARE(campo.texto(), text);
    }

    // ---- a window on the frame -----------------------------------------------------------

    void windowPreviewsPdfAndExportsBothWays()
    {
        // Both must exist before the window acts, so opened files and messages are recorded and
        // not shown on the screen. The last two checks of the test read them: two files, no
        // message.
        FakeOpener opener;
        test::ScriptedPrompt prompt;
        test::FrameTestWindow w(m_db.db());
        QCOMPARE(w.objectName(), QString("TForm990"));
        QCOMPARE(w.windowTitle(), QString("Relação de EPIs entregues no período"));
        QCOMPARE(w.faixa()->text(), QString("EPIs entregues no período"));
        QCOMPARE(w.botaoImprime()->text(), QString("Imprimir"));
        QCOMPARE(w.botaoFecha()->text(), QString("Fecha"));
        QVERIFY(w.botaoExporta());
        QCOMPARE(w.local->count(), 3);
        QCOMPARE(w.local->currentText(), QString("Todos os locais"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // As a clerk: the first date, Enter to the second (it takes the first), a code.
        KeyboardFilter::install();
        w.de->setFocus();
        w.de->home(false);
        QTest::keyClicks(w.de, "01032024");
        // KeyboardFilter turns Enter into a move to the next field, where copiaAoEntrar fills the
        // empty second date from the first.
        QTest::keyClick(w.de, Qt::Key_Return);
        QTRY_VERIFY(w.ate->hasFocus());
        QCOMPARE(w.ate->texto(), QString("01/03/2024"));
        QCOMPARE(w.de->texto(), QString("01/03/2024"));
        w.ate->selectAll();
        QTest::keyClicks(w.ate, "31032024");
        // Entering a second date that holds one keeps it.
        w.de->setFocus();
        w.ate->setFocus();
        QCOMPARE(w.ate->texto(), QString("31/03/2024"));
        w.codigo->edit()->setFocus();
        QTest::keyClicks(w.codigo->edit(), "123");
        // Only the move to the location list makes the field look up "123" and fill in the zeros;
        // the wait covers a look-up that runs a little after the focus change.
        w.local->setFocus();
        QTRY_COMPARE(w.codigo->edit()->text(), QString("00000123"));
        QCOMPARE(w.codigo->nome()->text(), QString("LUVA DE RASPA"));
        keepShot(w, "reportframe-window.png");

        const QString pdf = m_tmp.filePath("frame.pdf");
        {
            // The braces end the catcher's life before the real preview further down is asked for;
            // otherwise its handler would take that preview too.
            PreviewCatcher preview(m_db.db(), pdf);
            QTest::mouseClick(w.botaoImprime(), Qt::LeftButton);
            QCOMPARE(preview.shown, 1);
            // le notes the hourglass while it reads; by now the click has returned, so no override
            // cursor may be left.
            QVERIFY(w.ampulheta);
            QVERIFY(!QApplication::overrideCursor());
            QCOMPARE(preview.title, QString("RELAÇÃO DE EPIS ENTREGUES"));
            QCOMPARE(preview.lines, (QStringList{"Período: 01/03/2024 a 31/03/2024",
                                                 "Local de armazenagem: Todos os locais"}));
            // Two pending lines and the one termed, of EPI 123 in March only.
            QCOMPARE(preview.csv.count('\n'), 4);
            QVERIFY(preview.pages >= 1);
            // The PDF text is looked at only where pdftotext is installed; the total is 2 + 1 + 3
            // = 6.00.
            if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
                QStringList words;
                for (const test::PdfWord &word : test::pdfWords(pdf))
                    words << word.text;
                QVERIFY2(words.contains("Total.....") && words.contains("6.00"), qPrintable(words.join(' ')));
            }
            // Print builds again: what came in meanwhile is in the second report.
            QVERIFY(m_db.exec("INSERT INTO aenviarepi (contador, Codigo, DataCriacao, Quantidade, Local) "
                              "VALUES (9, '00000123', '2024-03-20', 1, 'ALMOX 2')"));
            w.local->setCurrentText("ALMOX 2");
            QTest::mouseClick(w.botaoImprime(), Qt::LeftButton);
            QCOMPARE(preview.shown, 2);
            QCOMPARE(preview.csv.count('\n'), 3);
        }
        if (!shotDir().isEmpty())
            QFile::copy(pdf, QDir(shotDir()).filePath("reportframe.pdf"));
        // The click blocks while the modal preview is open, so the timer that pictures and closes
        // it must be started before the click.
        if (realScreen()) {
            // The real preview, maximised, pictured and closed.
            QTimer::singleShot(1500, [] {
                QProcess::execute("import", {"-window", "root", QDir(shotDir()).filePath("reportframe-preview.png")});
                if (QWidget *m = QApplication::activeModalWidget())
                    m->close();
            });
            QTest::mouseClick(w.botaoImprime(), Qt::LeftButton);
        }

        // Cell by cell: row 1 the first company row (this window's choice).
        sheet::ExportOptions opt;
        opt.folder = m_tmp.filePath("planilha");
        w.setOpcoesExportacao(opt);
        w.local->setCurrentText("Todos os locais");
        QVERIFY(w.exporta());
        const QVector<sheet::CellRow> book = readBook(w.ultimaExportacao().path);
        QCOMPARE(book.size(), 10);
        QCOMPARE(book[0].value(0).toString(), QString("Alfa Ltda"));
        QCOMPARE(book[1].value(0).toString(), QString("Tavelmor"));
        QCOMPARE(book[2].value(0).toString(), QString("RELAÇÃO DE EPIS ENTREGUES"));
        QCOMPARE(book[3].value(0).toString(), QString("Período: 01/03/2024 a 31/03/2024"));
        QCOMPARE(book[5], (sheet::CellRow{"Código", "Origem", "Quantidade"}));
        QCOMPARE(book[6], (sheet::CellRow{"00000123", "A enviar", 2.0}));
        QCOMPARE(book[8], (sheet::CellRow{"00000123", "A enviar", 1.0}));
        QCOMPARE(book[9], (sheet::CellRow{"00000123", "Termo", 3.0}));

        // The dataset way: its sheet, its labels, the memo left out.
        test::FrameTestWindow d(m_db.db(), Exportacao::Dataset);
        opt.folder = m_tmp.filePath("dataset");
        d.setOpcoesExportacao(opt);
        d.de->setTexto("01/03/2024");
        d.ate->setTexto("31/03/2024");
        QVERIFY(d.exporta());
        QStringList sheets;
        const QVector<sheet::CellRow> data = readBook(d.ultimaExportacao().path, &sheets);
        QCOMPARE(sheets, QStringList{"QryTermados"});
        // The dataset sheet has no company or filter rows: row 0 is the labels, row 1 the termed
        // line. "Quantidade" is the field name, as its label was empty.
        QCOMPARE(data.size(), 2);
        QCOMPARE(data[0], (sheet::CellRow{"Código", "Quantidade"}));
        QCOMPARE(data[1], (sheet::CellRow{"00000123", 3.0}));
        QCOMPARE(opener.opened.size(), 2);
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.allMessages().join('|')));
    }

    // A field holding a code it refuses keeps the focus; "Fecha" still closes the
    // window, without the field's message again.
    void closeWhileFieldRefuses()
    {
        test::ScriptedPrompt prompt;
        test::FrameTestWindow w(m_db.db());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.codigo->edit()->setFocus();
        // No EPI has this code, so leaving the field would normally bring its message; the click
        // on the close button must not.
        QTest::keyClicks(w.codigo->edit(), "99999999");
        QTest::mouseClick(w.botaoFecha(), Qt::LeftButton);
        QTRY_VERIFY(!w.isVisible());
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.lastMessage()));
    }

    void impossibleDateStopsTheReport()
    {
        test::ScriptedPrompt prompt;
        test::FrameTestWindow w(m_db.db());
        // leFiltros fails at the first date, before it reads the second, and imprime returns false
        // without a preview.
        w.de->setTexto("31/02/2024");
        w.ate->setTexto("31/03/2024");
        PreviewCatcher preview(m_db.db());
        QVERIFY(!w.imprime());
        QCOMPARE(preview.shown, 0);
        QCOMPARE(prompt.lastMessage(), QString("'31/02/2024' não é uma data válida."));
    }

    // A statement that fails ends the build: the database's text, nothing printed or written.
    void failingStatementStopsBuild_data()
    {
        QTest::addColumn<int>("way");
        // -1 stands for printing, as Exportacao has no value for it; the other rows carry the enum
        // value of the export way.
        QTest::newRow("print") << -1;
        QTest::newRow("cell by cell") << int(Exportacao::Planilha);
        QTest::newRow("dataset") << int(Exportacao::Dataset);
    }
    void failingStatementStopsBuild()
    {
        QFETCH(int, way);
        FakeOpener opener;
        test::ScriptedPrompt prompt;
        test::FrameTestWindow w(m_db.db(), way < 0 ? Exportacao::Planilha : Exportacao(way));
        sheet::ExportOptions opt;
        opt.folder = m_tmp.filePath(QString("failed-%1").arg(way));
        w.setOpcoesExportacao(opt);
        w.de->setTexto("01/03/2024");
        w.ate->setTexto("31/03/2024");
        // Both good statements have already returned rows when the third one fails, so this shows
        // that a partial result is not used.
        w.quebraSegunda = true;
        PreviewCatcher preview(m_db.db());
        QVERIFY(!(way < 0 ? w.imprime() : w.exporta()));
        QCOMPARE(preview.shown, 0);
        QCOMPARE(prompt.messages.size(), 1);
        QCOMPARE(prompt.messages[0].kind, Prompt::Kind::Error);
        QVERIFY2(prompt.lastMessage().contains("Unknown column 'Inexistente'"), qPrintable(prompt.lastMessage()));
        QVERIFY(opener.opened.isEmpty());
        QVERIFY(QDir(opt.folder).entryList(QDir::Files).isEmpty());
        // The snapshot is over: the connection writes again.
        QCOMPARE(m_db.scalar("SELECT @@in_transaction").toInt(), 0);
        // A list left empty without a message on error keeps that rule, and stops too.
        prompt.messages.clear();
        // The caller chose Silencioso, so the same kind of failure returns false without a
        // message.
        QVERIFY(!w.executaMontagem([&](ReportBuild &b) {
            Linhas rows;
            return b.le("SELECT Inexistente FROM epi", {}, &rows);
        }, ReportWindow::Silencioso));
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(QSqlQuery(m_db.db()).exec("UPDATE epi SET Nome = Nome WHERE Codigo = '00000123'"));
    }

    // A build never begins inside a transaction left open: that would commit it.
    void noBuildInsideAnOpenTransaction()
    {
        test::ScriptedPrompt prompt;
        test::FrameTestWindow w(m_db.db());
        w.de->setTexto("01/03/2024");
        w.ate->setTexto("31/03/2024");
        PreviewCatcher preview(m_db.db());
        {
            // MariaDB and MySQL commit an open transaction when a new one starts, so the build
            // must refuse. The update marks the transaction: a commit would make the new name
            // stay.
            db::Transaction open(m_db.db());
            QVERIFY(open.isActive());
            QVERIFY(QSqlQuery(m_db.db()).exec("UPDATE epi SET Nome = 'LUVA NOVA' WHERE Codigo = '00000123'"));
            QVERIFY(!w.imprime());
            QCOMPARE(preview.shown, 0);
            QCOMPARE(prompt.messages.size(), 1);
            // Still 1: the refusal neither committed nor rolled back the caller's transaction.
            QCOMPARE(m_db.scalar("SELECT @@in_transaction").toInt(), 1);
        } // rolled back: the name was never committed
        QCOMPARE(m_db.scalar("SELECT Nome FROM epi WHERE Codigo = '00000123'").toString(), QString("LUVA DE RASPA"));
    }

    // Another workstation terms a pending line between the build's two statements:
    // the line counts once (pending read first, then history, in one view).
    void lineMovedMidBuildCountsOnce()
    {
        test::ScriptedPrompt prompt;
        // A second connection is needed: changes made on the build's own connection would be
        // visible to its next statement despite the snapshot.
        QSqlDatabase other = m_db.connect("workstation2");
        test::FrameTestWindow w(m_db.db());
        w.de->setTexto("01/03/2024");
        w.ate->setTexto("31/03/2024");
        w.codigo->edit()->setText("00000456");
        w.entreLeituras = [&] {
            QSqlQuery q(other);
            QVERIFY(q.exec("INSERT INTO historicoenvios (Contador, Tipo, Codigo, Data, Quantidade, Local) "
                           "VALUES (7, 'E', '00000456', '2024-03-11', 4, 'ALMOX 1')"));
            QVERIFY(q.exec("DELETE FROM aenviarepi WHERE contador = 3"));
        };
        PreviewCatcher preview(m_db.db());
        QVERIFY(w.imprime());
        QCOMPARE(preview.csv.count('\n'), 2); // heading and the one line
        QVERIFY2(preview.csv.contains("A enviar"), qPrintable(preview.csv));
        // The next print sees the line where it is now.
        w.entreLeituras = {};
        QVERIFY(w.imprime());
        QCOMPARE(preview.csv.count('\n'), 2);
        QVERIFY2(preview.csv.contains("Termo"), qPrintable(preview.csv));
    }

    // The header rule runs after the snapshot: the built-in title is stored into an
    // empty row; with no row the layout's title prints.
    void headerAfterSnapshotAndLayoutTitle()
    {
        test::ScriptedPrompt prompt;
        test::FrameTestWindow w(m_db.db());
        w.tituloLayout = "EPIS ENTREGUES (LAYOUT)";
        w.de->setTexto("01/03/2024");
        w.ate->setTexto("31/03/2024");
        PreviewCatcher preview(m_db.db());
        QVERIFY(w.imprime());
        // isorelato has no row for 990, so the layout's title prints, and the count below shows
        // that no row is made for it.
        QCOMPARE(preview.title, QString("EPIS ENTREGUES (LAYOUT)"));
        QCOMPARE(m_db.count("isorelato"), 0);

        // The row is found by 990, the window's numero, and 'Relato', the name passed to chave.
        // Its nomerelato is NULL, so the built-in title prints and is stored, although a layout
        // title is set.
        QVERIFY(m_db.exec("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) "
                          "VALUES (990, 'Relato', 'REL-0990', NULL, 2)"));
        QVERIFY(w.imprime());
        // 0 and not -1: the handler did ask, and the build's transaction was over by then.
        QCOMPARE(preview.inTransaction, 0);
        QCOMPARE(preview.title, QString("RELAÇÃO DE EPIS ENTREGUES"));
        QCOMPARE(m_db.scalar("SELECT nomerelato FROM isorelato WHERE Numero = 990").toString(),
                 QString("RELAÇÃO DE EPIS ENTREGUES"));
        QVERIFY(prompt.messages.isEmpty());
    }

private:
    test::TestDatabase m_db;
    QTemporaryDir m_tmp;
};

QTEST_MAIN(ReportFrameTest)
#include "test_reportframe.moc"
