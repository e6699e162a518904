// Release requests and releases: the domain against the database (saving, refusals,
// the code check, the lists and their names, the delivery date), the request window
// as a clerk uses it (employee checks, the panel keeping a refused edit, the export
// read back), the release window (lists, the date frame) and its two reports.
#include "data/session/Session.h"
#include "deliveries/releases/Releases.h"
#include "deliveries/releases/windows/ReleaseWindows.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "platform/Clock.h"
#include "platform/report/Renderer.h"
#include "platform/spreadsheet/Opener.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::deliveries;

namespace {
// Waits at most 30 seconds and returns what the program printed, read as UTF-8. A program that
// cannot start gives an empty string, which is why callers ask have() first.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
bool have(const char *tool) { return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(); }
// TAVELMOR_KEEP_SCREENSHOTS=<folder> keeps a picture of a window to look at.
void keep(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("TAVELMOR_KEEP_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    // Lets pending layout and paint events run, so that the picture shows the window in its
    // current state.
    QApplication::processEvents();
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

// Stands in for the preview window while it is alive: each printed report is counted and its
// title, name and row count are kept for the checks. The handler captures this, so the object must
// not be moved and must outlive every imprimir() call that it is to catch.
struct PreviewCatcher {
    PreviewCatcher()
    {
        report::setPreviewHandler([this](const report::PreparedReport &r, QWidget *) {
            ++shown;
            title = r.report().header.title;
            name = r.report().name;
            rows = r.rowCount(0);
            // Set pdf before printing to get the report as a file as well; left empty, nothing is
            // written.
            if (!pdf.isEmpty())
                report::savePdf(r, pdf);
        });
    }
    // An empty handler replaces the lambda, which would otherwise point to a destroyed object.
    ~PreviewCatcher() { report::setPreviewHandler({}); }
    int shown = 0;
    qint64 rows = 0;
    QString pdf, title, name;
};

// Answers true to each request to open a file without starting a program. It installs itself by
// plain pointer, so it has to live as long as the export it covers and takes itself out when
// destroyed.
class NoOpener final : public sheet::Opener {
public:
    NoOpener() { Opener::install(this); }
    ~NoOpener() override { Opener::install(nullptr); }
    bool openDefault(const QString &) override { return true; }
    bool openOffice(const QString &) override { return true; }
};
} // namespace

// The first tests call ReleaseRequests and Releases directly, the later ones drive the two windows
// through the slots and widgets a clerk would use. Employees and catalogues are written once;
// init() empties the request, release and report header tables before each test. The session and
// the clock are global, so they are set here and not per window.
class TestReleases : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    std::unique_ptr<FixedClock> clock;
    // Receives the exported workbook and the PDF files, and is deleted together with the test
    // object.
    QTemporaryDir tmp;
    QSqlDatabase db() const { return tdb->db(); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Time stands still at 10:30:15 for the whole run. Requests are stamped with it, so two
        // new ones for the same employee and item collide unless a test changes the hour by hand.
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 12, 19), QTime(10, 30, 15)));
        // The clock is installed as a plain pointer while the unique_ptr keeps ownership, so
        // cleanupTestCase() has to uninstall it before the test object dies.
        Clock::install(clock.get());
        // A dismissal date is what makes Bruno (00000002) a dismissed employee; Ana and Carla have
        // none and count as active.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Dt_Demissao) VALUES "
                          "('00000001', 'Ana Lima', '', NULL), ('00000002', 'Bruno Dias', '', '2026-01-01'), "
                          "('00000003', 'Carla Reis', '', NULL)"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Unidade) VALUES ('00000010', 'Furadeira', 'PC')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Unidade) VALUES ('00000020', 'Luva', 'PAR')"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Unidade) VALUES ('00000030', 'Pilha', 'UN')"));
        QVERIFY(tdb->exec("INSERT INTO empresa (Empresa) VALUES ('Alfa Ltda')"));
        // The main company's name is looked for later in the text of the printed report.
        session().NomeEmpresaPrincipal = QStringLiteral("Alfa Ltda");
    }
    void cleanupTestCase() { Clock::install(nullptr); }
    void init()
    {
        // Emptying isorelato as well means that reports start each test with their built-in
        // titles.
        QVERIFY(tdb->truncate({"aglibera", "dideduzov", "isorelato"}));
        // The request window changes this shared value, so without the reset one test's employee
        // would carry over into the next.
        session().MatriculaAtual = QStringLiteral("00000000");
    }

    // A new request: written for an active employee; refused, with its message, for an
    // empty code, an unknown or dismissed employee, or a repeated key.
    void newRequest_data()
    {
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("message");
        QTest::newRow("active") << "00000001" << "00000020" << true << QString();
        // salva() does not look the code up; verificaCodigo() is what reports a missing item, and
        // it does not stop the saving.
        QTest::newRow("code not in catalogue still saved") << "00000001" << "00000099" << true << QString();
        QTest::newRow("empty code") << "00000001" << "" << false << "Informe o código do item.";
        QTest::newRow("unknown employee") << "00000077" << "00000020" << false << "Empregado não encontrado";
        QTest::newRow("dismissed") << "00000002" << "00000020" << false
                                   << "Este empregado está registrado como DEMITIDO.";
        QTest::newRow("same key twice") << "00000001" << "00000010" << false
                                        << "Já existe uma solicitação do item 00000010 para o empregado 00000001 em 19/12/2026 às 10:30:15.";
    }
    void newRequest()
    {
        QFETCH(QString, matricula);
        QFETCH(QString, codigo);
        QFETCH(bool, saved);
        QFETCH(QString, message);
        // This row has the clock's own date and time, so it collides with the case for item
        // 00000010. The case for 00000020 differs from it just in the code and is saved, which
        // shows that the code is part of the key.
        QVERIFY(tdb->exec("INSERT INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo) VALUES "
                          "('2026-12-19', '10:30:15', '00000001', '00000010', 1, 'F')"));
        ReleaseRequests reqs(db());
        // A new request starts with quantity 1 and kind F. The test leaves the kind alone, so
        // 00000020, an EPI code, is saved here as a tool.
        ReleaseRequest r = ReleaseRequests::novo(matricula, now());
        QCOMPARE(r.hora, QTime(10, 30, 15));
        QCOMPARE(r.quantidade.toDouble(), 1.0);
        QCOMPARE(r.tipo, QStringLiteral("F"));
        r.codigo = codigo;
        QString msg;
        // Without an old key salva() writes a new row; editAndDelete() passes one in order to
        // rewrite an existing row.
        QCOMPARE(reqs.salva(std::nullopt, r, &msg), saved);
        QCOMPARE(msg, message);
        QCOMPARE(tdb->count("aglibera"), saved ? 2 : 1);
    }

    // Editing a request rewrites it under its old key; one deleted meanwhile comes back;
    // deleting twice deletes once.
    void editAndDelete()
    {
        QVERIFY(tdb->exec("INSERT INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo, Motivo) VALUES "
                          "('2026-12-18', '09:00:00', '00000001', '00000020', 1, 'E', 'Perda')"));
        ReleaseRequests reqs(db());
        QVector<ReleaseRequest> rows = reqs.doEmpregado("00000001");
        QCOMPARE(rows.size(), 1);
        ReleaseRequest r = rows.first();
        QCOMPARE(r.nomeitem, QStringLiteral("Luva"));
        QCOMPARE(r.unidade, QStringLiteral("PAR"));
        QCOMPARE(r.nomeempregado, QStringLiteral("Ana Lima"));
        // Taken before the edit, as salva() needs the key under which the row is stored now and
        // not the one it will have afterwards.
        const RequestKey old = r.key();
        r.quantidade = 2.5;
        r.motivo = "Desgaste";
        QString msg;
        QVERIFY2(reqs.salva(old, r, &msg), qPrintable(msg));
        QCOMPARE(tdb->scalar("SELECT CONCAT(Quantidade, '/', Motivo) FROM aglibera").toString(), QStringLiteral("2.5/Desgaste"));
        // Gone meanwhile: written again; a dismissed employee's old request may still change.
        QVERIFY(tdb->exec("DELETE FROM aglibera"));
        QVERIFY2(reqs.salva(old, r, &msg), qPrintable(msg));
        QCOMPARE(tdb->count("aglibera"), 1);
        // The quantity and the reason were changed, yet r.key() still finds the row, so neither
        // belongs to the key. The result is the number of rows deleted.
        QCOMPARE(reqs.exclui(r.key()), 1);
        QCOMPARE(reqs.exclui(r.key()), 0);
    }

    // The item name rule and the code check by kind.
    void codeCheck_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("notice");
        // An empty notice means that the code exists in the catalogue of its kind.
        QTest::newRow("tool") << "F" << "00000010" << "Furadeira" << QString();
        QTest::newRow("EPI") << "E" << "00000020" << "Luva" << QString();
        QTest::newRow("misc") << "I" << "00000030" << "Pilha" << QString();
        // The code exists, but in epi. Each kind is looked up in its own catalogue, so a tool
        // request does not find it.
        QTest::newRow("tool code of an EPI") << "F" << "00000020" << QString() << "Ferramenta não cadastrada!";
        QTest::newRow("EPI missing") << "E" << "00000099" << QString() << "EPI não cadastrado!";
        QTest::newRow("misc missing") << "I" << "00000010" << QString() << "Item não cadastrado!";
    }
    void codeCheck()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QFETCH(QString, notice);
        ReleaseRequests reqs(db());
        QString n;
        // For a code that is not found item() returns false and the name stays empty, so one
        // expected name covers both checks.
        QCOMPARE(reqs.item(tipo, codigo, &n), !nome.isEmpty());
        QCOMPARE(n, nome);
        QCOMPARE(reqs.verificaCodigo(tipo, codigo), notice);
    }

    // Open and consumed releases with their names; an unknown kind has no description;
    // the delivery date moves a release between the lists and back; a release gone is told.
    void releaseLists()
    {
        // Releases 1 to 3 have no DataDevolve and are open, while 4 has one and is consumed.
        // Release 3 has a code that exists in insumos, but its kind X matches no catalogue, so its
        // name must come out empty.
        QVERIFY(tdb->exec("INSERT INTO dideduzov (Numero, Data, Hora, Matricula, Codigo, Quantidade, Tipo, Patrimonio, Autorizador, DataDevolve) VALUES "
                          "(1, '2026-12-01', '08:00:00', '00000001', '00000020', 2, 'E', '', 'Rita', NULL),"
                          "(2, '2026-12-02', '08:30:00', '00000003', '00000010', 1, 'F', 'F000001', 'Rita', NULL),"
                          "(3, '2026-12-03', '09:00:00', '00000001', '00000030', 1, 'X', '', 'Rita', NULL),"
                          "(4, '2026-11-03', '09:00:00', '00000001', '00000030', 5, 'I', '', 'Rita', '2026-11-10')"));
        Releases rel(db());
        // The argument selects consumed (true) or open (false) releases. The checks by index rely
        // on the order 1, 2, 3, which is both number and date order.
        const QVector<Release> open = rel.lista(false);
        QCOMPARE(open.size(), 3);
        QCOMPARE(open[0].empregado, QStringLiteral("Ana Lima"));
        QCOMPARE(open[0].nome, QStringLiteral("Luva"));
        QCOMPARE(open[1].nome, QStringLiteral("Furadeira"));
        QCOMPARE(open[1].patrimonio, QStringLiteral("F000001"));
        QCOMPARE(open[2].nome, QString()); // kind X
        const QVector<Release> done = rel.lista(true);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done[0].nome, QStringLiteral("Pilha"));
        QCOMPARE(done[0].dataDevolve, QDate(2026, 11, 10));

        // Giving release 1 a date takes the open list from 3 to 2 and the consumed one from 1 to
        // 2. A null date for release 4 then brings the open list back to 3.
        QVERIFY(rel.registraEntrega(1, QDate(2026, 12, 19)));
        QCOMPARE(rel.lista(false).size(), 2);
        QCOMPARE(rel.lista(true).size(), 2);
        QVERIFY(rel.registraEntrega(4, QDate())); // cleared: open again
        QCOMPARE(rel.lista(false).size(), 3);
        QString msg;
        QVERIFY(!rel.registraEntrega(99, QDate(2026, 12, 19), &msg));
        QCOMPARE(msg, QStringLiteral("A liberação 99 não existe mais."));
        QCOMPARE(rel.liberacao(2).codigo, QStringLiteral("00000010"));
        // There is no error flag here: a release that does not exist comes back with number 0, so
        // callers have to check numero.
        QCOMPARE(rel.liberacao(99).numero, 0);
    }

    // The request window: the employee checks, "Solicitação" only for an active
    // employee, the panel's new row with its code check, a refused post kept, and the
    // grid after the panel closes.
    void requestWindowFlow()
    {
        // Takes the place of the message boxes, so the test does not block. It records messages,
        // notices and questions, and gives the answers queued in it.
        test::ScriptedPrompt prompt;
        Session &s = session();
        // Cleared before the window is built, as the test expects the number field to open empty.
        s.MatriculaAtual.clear();
        ReleaseRequestWindow w(db());
        w.show();
        QVERIFY(w.matricula()->text().isEmpty());
        w.solicitacao();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não identificado!"));
        QVERIFY(!w.painel()->isVisible());

        // Dismissed: told, field and name cleared; MatriculaAtual keeps the number,
        // and "Solicitação" refuses it.
        w.matricula()->setText("2");
        // The exit handler is called directly instead of moving the focus, so the test does not
        // depend on which window is active. It also pads the number, so 2 is looked up as
        // 00000002.
        w.maskEdit1Exit();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Este empregado está registrado como DEMITIDO."));
        QVERIFY(w.matricula()->text().isEmpty());
        QCOMPARE(s.MatriculaAtual, QStringLiteral("00000002"));
        w.solicitacao();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Este empregado está registrado como DEMITIDO."));
        QVERIFY(!w.painel()->isVisible());
        w.matricula()->setText("55");
        w.maskEdit1Exit();
        QCOMPARE(prompt.lastMessage(), QStringLiteral("Empregado não encontrado"));
        // The unknown number must not leave another employee's requests in the grid.
        QCOMPARE(w.grid()->model()->rowCount(), 0);

        QVERIFY(tdb->exec("INSERT INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo, Motivo) VALUES "
                          "('2026-12-18', '09:00:00', '00000001', '00000010', 1, 'F', 'Perda')"));
        w.matricula()->setText("1");
        w.maskEdit1Exit();
        QCOMPARE(w.matricula()->text(), QStringLiteral("00000001"));
        QCOMPARE(w.nome()->text(), QStringLiteral("Ana Lima"));
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        QCOMPARE(w.grid()->model()->index(0, 4).data().toString(), QStringLiteral("Furadeira"));
        w.solicitacao();
        QVERIFY(w.painel()->isVisible());
        QCOMPARE(w.codigo()->text(), QStringLiteral("00000010")); // the first row

        // "Novo": tool, today, now, 1; an EPI code missing gives the one-second notice.
        w.novo();
        // The button ids stand for the kinds: 0 is the tool, and 1, clicked below, is the EPI.
        QCOMPARE(w.tipo()->checkedId(), 0);
        QCOMPARE(w.data()->date(), QDate(2026, 12, 19));
        QCOMPARE(w.hora()->time(), QTime(10, 30, 15));
        QCOMPARE(w.quantidade()->text(), QStringLiteral("1"));
        QVERIFY(w.codigo()->text().isEmpty());
        w.tipo()->button(1)->click();
        w.codigo()->setText("99");
        w.codigoExit();
        // Leaving the field pads the code to eight digits even when the item does not exist. The
        // code stays in the field and the clerk gets a timed notice, not a refusal.
        QCOMPARE(w.codigo()->text(), QStringLiteral("00000099"));
        QVERIFY(!prompt.notices.isEmpty());
        QCOMPARE(prompt.notices.last().text, QStringLiteral("EPI não cadastrado!"));
        QCOMPARE(prompt.notices.last().title, QStringLiteral("Informação"));
        QCOMPARE(prompt.notices.last().msec, 1000);
        w.codigo()->setText("20");
        w.codigoExit();
        QCOMPARE(w.descricao()->text(), QStringLiteral("Luva"));
        keep(w, "tform148.png");
        // A typed comma becomes a decimal point, so the 1 already in the field turns into 1.5.
        QTest::keyClicks(w.quantidade(), ",5");
        QCOMPARE(w.quantidade()->text(), QStringLiteral("1.5"));
        w.motivo()->setText("Perda");
        // setText() does not emit textEdited, while typed keys do, so this part reaches the panel
        // the way a clerk's own edit would.
        QTest::keyClicks(w.motivo(), " total");
        // Closing the panel also saves the row. It returns true once the row is written and false
        // when the saving is refused, in which case the panel stays open.
        QVERIFY(w.fechaPainel());
        QVERIFY(!w.painel()->isVisible());
        QCOMPARE(tdb->scalar("SELECT CONCAT(Tipo, '|', Quantidade, '|', Motivo, '|', Hora) FROM aglibera WHERE Codigo = '00000020'").toString(),
                 QStringLiteral("E|1.5|Perda total|10:30:15"));
        QCOMPARE(w.grid()->model()->rowCount(), 2);

        // The same item at the same moment again: refused, shown, the panel and its edit kept.
        w.solicitacao();
        // The clock has not moved, so this row gets 10:30:15 again, the same key as the Luva
        // request saved above.
        w.novo();
        w.tipo()->button(1)->click();
        w.codigo()->setText("00000020");
        w.motivo()->setText("Outra");
        QTest::keyClicks(w.motivo(), "X");
        QVERIFY(!w.fechaPainel());
        QVERIFY(prompt.lastMessage().startsWith(QStringLiteral("Já existe uma solicitação do item 00000020")));
        QVERIFY(w.painel()->isVisible());
        QCOMPARE(w.motivo()->text(), QStringLiteral("OutraX"));
        QVERIFY(!w.close()); // leaving posts too: refused, the window stays with the edit
        QCOMPARE(w.motivo()->text(), QStringLiteral("OutraX"));
        // A new hour makes a new key, so the edit that was refused can now be saved and the table
        // grows from 2 to 3 rows.
        w.hora()->setTime(QTime(10, 31, 0));
        QVERIFY(w.fechaPainel());
        QCOMPARE(tdb->count("aglibera"), 3);

        // "Exclui" asks with the item's name and deletes the current row.
        w.solicitacao();
        // The panel opens on the first row, the tool; one step forward reaches the Luva request,
        // whose name the question must show.
        QVERIFY(w.proximo());
        QCOMPARE(w.codigo()->text(), QStringLiteral("00000020"));
        // The single No is used up by the first exclui(), which keeps the row. The second call
        // finds no queued answer and does delete.
        prompt.answers = {Prompt::No};
        w.exclui();
        QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar este item Luva ?"));
        QCOMPARE(tdb->count("aglibera"), 3);
        w.exclui();
        QCOMPARE(tdb->count("aglibera"), 2);
        QVERIFY(w.fechaPainel());
        QCOMPARE(w.grid()->model()->rowCount(), 2);

        // A new row left without a code is dropped on leaving.
        w.solicitacao();
        w.novo();
        // Unlike the refused edit above, an unfinished row without a code does not hold the window
        // open: close() succeeds and the count stays at 2.
        QVERIFY(w.close());
        QCOMPARE(tdb->count("aglibera"), 2);
    }

    // "Exporta Excel": the grid's query, every field by name, one row per request.
    void requestExport()
    {
        // Two requests belong to Carla and one to Ana. The export has to follow the employee shown
        // in the grid, so Ana's reason must not turn up in the file.
        QVERIFY(tdb->exec("INSERT INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo, Motivo) VALUES "
                          "('2026-12-18', '09:00:00', '00000003', '00000020', 2.5, 'E', 'Perda'),"
                          "('2026-12-19', '08:00:00', '00000003', '00000030', 1, 'I', 'Novo'),"
                          "('2026-12-19', '08:00:00', '00000001', '00000030', 1, 'I', 'Outro empregado')"));
        test::ScriptedPrompt prompt;
        NoOpener opener;
        ReleaseRequestWindow w(db());
        w.show();
        QVERIFY(!w.exportaExcel().ok); // nothing listed yet: nothing exported
        w.matricula()->setText("3");
        w.maskEdit1Exit();
        sheet::ExportOptions o;
        o.folder = tmp.path();
        // Together with NoOpener this keeps a spreadsheet program from starting during the test.
        o.open = false;
        const sheet::ExportResult r = w.exportaExcel(o);
        QVERIFY(r.ok);
        if (!have("unzip"))
            QSKIP("unzip missing");
        // An xlsx file is a zip archive of XML parts, so unzip -p can print a single part for
        // reading. The sheet bears the name of the query.
        const QString book = run("unzip", {"-p", r.path, "xl/workbook.xml"});
        QVERIFY(book.contains("name=\"QryAgLibera\""));
        // Text may be kept in the shared strings or in the cells themselves, so both parts are
        // searched as one.
        const QString strings = run("unzip", {"-p", r.path, "xl/sharedStrings.xml"})
            + run("unzip", {"-p", r.path, "xl/worksheets/sheet1.xml"});
        for (const char *t : {"data", "Hora", "matricula", "Codigo", "Quantidade", "Tipo", "Motivo", "nomeitem", "unidade",
                              "00000003", "Luva", "PAR", "Pilha", "Perda"})
            QVERIFY2(strings.contains(QString::fromUtf8(t)), t);
        QVERIFY(!strings.contains("Outro empregado"));
        const QString sheet = run("unzip", {"-p", r.path, "xl/worksheets/sheet1.xml"});
        // The field names take row 1 and Carla's two requests rows 2 and 3, so a row 4 would mean
        // that a foreign request came along.
        QVERIFY(sheet.contains("<row r=\"3\""));
        QVERIFY(!sheet.contains("<row r=\"4\""));
        // The quantity is stored as a number with a decimal point, not as text.
        QVERIFY(sheet.contains("<v>2.5</v>"));
    }

    // The release window: the three lists, the date frame writing and refusing, and the
    // two reports with their titles and lines.
    void releaseWindowFlow()
    {
        // The quantities 1234.5 and -2 are there for the reports, which print them as 1,234.50 and
        // (2.00).
        QVERIFY(tdb->exec("INSERT INTO dideduzov (Numero, Data, Hora, Matricula, Codigo, Quantidade, Tipo, Patrimonio, Autorizador, DataDevolve) VALUES "
                          "(1, '2026-12-01', '08:00:00', '00000001', '00000020', 1234.5, 'E', '', 'Rita', NULL),"
                          "(2, '2026-12-02', '08:30:00', '00000003', '00000010', -2, 'F', 'F000001', 'Rita', NULL),"
                          "(4, '2026-11-03', '09:00:00', '00000001', '00000030', 5, 'I', '', 'Paulo', '2026-11-10')"));
        QVERIFY(tdb->exec("INSERT INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo, Motivo) VALUES "
                          "('2026-12-18', '09:00:00', '00000003', '00000020', 2, 'E', 'Perda')"));
        test::ScriptedPrompt prompt;
        ReleasesWindow w(db());
        w.show();
        QCOMPARE(w.tabs()->currentIndex(), 0);
        QCOMPARE(w.tabs()->tabText(1), QStringLiteral("Aguardando liberação"));
        // Model 0 holds the open releases, 1 the requests still waiting for a release and 2 the
        // consumed releases. The first and last read dideduzov, the middle one aglibera.
        QCOMPARE(w.model(0)->rowCount(), 2);
        QCOMPARE(w.model(1)->rowCount(), 1);
        QCOMPARE(w.model(2)->rowCount(), 1);
        QCOMPARE(w.model(1)->value(0, 3).toString(), QStringLiteral("Carla Reis"));
        QCOMPARE(w.model(1)->value(0, 6).toString(), QStringLiteral("Luva"));
        QCOMPARE(w.model(0)->value(0, 7).toString(), QStringLiteral("Luva"));

        // The frame: an impossible date is refused and kept; a good one moves the release.
        w.editaLiberacao(1);
        // editaLiberacao() takes a position in the list and not a release number: index 1 is
        // release 2, the Furadeira, as the fields below show.
        QVERIFY(w.frame()->isVisible());
        keep(w, "tform130.png");
        QCOMPARE(w.frameField(2)->text(), QStringLiteral("Ferramenta"));
        QCOMPARE(w.frameField(4)->text(), QStringLiteral("Furadeira"));
        QCOMPARE(w.frameField(5)->text(), QStringLiteral("F000001"));
        QVERIFY(w.frameField(0)->isReadOnly());
        w.dataDevolve()->setText("31/02/2026");
        // February has no 31st, so nothing is written and the frame stays open with the text for
        // the clerk to correct.
        QVERIFY(!w.fechaEdicao());
        QCOMPARE(prompt.lastMessage(), QStringLiteral("'31/02/2026' não é uma data válida."));
        QVERIFY(w.frame()->isVisible());
        w.dataDevolve()->setText("19/12/2026");
        QVERIFY(w.fechaEdicao());
        QVERIFY(!w.frame()->isVisible());
        QCOMPARE(tdb->scalar("SELECT DataDevolve FROM dideduzov WHERE Numero = 2").toDate(), QDate(2026, 12, 19));
        // Both lists are reloaded after the save: release 2 leaves the open list (2 to 1) and
        // joins the consumed one (1 to 2).
        QCOMPARE(w.model(0)->rowCount(), 1);
        QCOMPARE(w.model(2)->rowCount(), 2);

        // Reports: the first tab's and the third's, none on the second; the header rule
        // of window 130 gives the title.
        PreviewCatcher preview;
        preview.pdf = tmp.filePath("aguardando.pdf");
        w.imprimir();
        QCOMPARE(preview.shown, 1);
        QCOMPARE(preview.name, QStringLiteral("Aguardando"));
        QCOMPARE(preview.title, QStringLiteral("RELAÇÃO DE ITENS NÃO ENTREGUES"));
        QCOMPARE(preview.rows, 1);
        if (have("pdftotext")) {
            // The -layout option keeps the columns of a report line on one text line, so the
            // patterns below can match a whole row with just white space between the fields.
            const QString text = run("pdftotext", {"-layout", preview.pdf, "-"});
            QVERIFY(text.contains("RELAÇÃO DE ITENS NÃO ENTREGUES"));
            QVERIFY(text.contains(QRegularExpression("Data\\s+Hora\\s+Matrícula\\s+Empregado\\s+Tipo\\s+Código\\s+Descrição\\s+Patrimônio\\s+Qtdade\\s+Autorizador")));
            QVERIFY(text.contains(QRegularExpression("01/12/2026\\s+08:00\\s+00000001\\s+Ana Lima\\s+E\\s+00000020\\s+Luva\\s+1,234.50\\s+Rita")));
            QVERIFY(text.contains("Alfa Ltda"));
            // The one release printed is dated 01/12/2026, so this date has to come from the
            // installed clock.
            QVERIFY(text.contains("19/12/2026"));
        }
        w.tabs()->setCurrentIndex(1);
        w.imprimir();
        // The second tab has no report, so the count stays at 1.
        QCOMPARE(preview.shown, 1);
        // Added after the first print, which therefore used its built-in title. From here on the
        // row for number 130 with the name Entregue supplies the title and the document code.
        QVERIFY(tdb->exec("INSERT INTO isorelato (Numero, Nome, nomerelato, Codigo, Revisao) VALUES "
                          "(130, 'Entregue', 'ITENS ENTREGUES', 'RL-130', '02')"));
        preview.pdf = tmp.filePath("entregue.pdf");
        w.tabs()->setCurrentIndex(2);
        w.imprimir();
        QCOMPARE(preview.shown, 2);
        QCOMPARE(preview.name, QStringLiteral("Entregue"));
        QCOMPARE(preview.title, QStringLiteral("ITENS ENTREGUES"));
        // Release 2, dated through the frame above, and release 4, which was consumed from the
        // start.
        QCOMPARE(preview.rows, 2);
        if (have("pdftotext")) {
            const QString text = run("pdftotext", {"-layout", preview.pdf, "-"});
            QVERIFY(text.contains("RL-130"));
            QVERIFY(text.contains(QRegularExpression("02/12/2026\\s+08:30\\s+00000003\\s+Carla Reis\\s+F\\s+00000010\\s+Furadeira\\s+F000001\\s+\\(2.00\\)\\s+Rita")));
            QVERIFY(text.contains(QRegularExpression("Pilha\\s+5.00\\s+Paulo")));
        }
        // QFile::copy() does not overwrite, so a picture folder that already has this file keeps
        // the older copy.
        if (!qEnvironmentVariableIsEmpty("TAVELMOR_KEEP_SCREENSHOTS"))
            QFile::copy(preview.pdf, QDir(qEnvironmentVariable("TAVELMOR_KEEP_SCREENSHOTS")).filePath("entregue.pdf"));
        QVERIFY(w.close());
    }

    // The built-in title of the consumed list is the one the window has always printed.
    void consumedListBuiltInTitle()
    {
        // init() has emptied isorelato, so no row there can replace the title and the built-in one
        // is printed.
        QVERIFY(tdb->exec("INSERT INTO dideduzov (Numero, Matricula, Codigo, Quantidade, Tipo, DataDevolve) VALUES "
                          "(7, '00000001', '00000020', 1, 'E', '2026-12-01')"));
        PreviewCatcher preview;
        ReleasesWindow w(db());
        w.show();
        w.tabs()->setCurrentIndex(2);
        w.imprimir();
        QCOMPARE(preview.title, QStringLiteral("RELAÇÃO DE ITENS A SEREM ENTREGUES"));
    }
};

// The windows need a full QApplication, which this macro creates; the guiless variant would not
// do.
QTEST_MAIN(TestReleases)
#include "test_releases.moc"
