// Badge printing: the shared queue and its refresh from the badges, the printed models
// on each badge's own backgrounds, the card pictures with their quarter turns, and
// file names that stay in their folder.
#include "data/Db.h"
#include "platform/report/Renderer.h"
#include "registries/badges/BadgeImages.h"
#include "registries/badges/BadgePrintWindow.h"
#include "registries/badges/BadgeQueue.h"
#include "registries/badges/BadgeRegistry.h"
#include "registries/badges/BadgeRegistryWindow.h"
#include "data/session/Session.h"
#include "platform/Clock.h"
#include "registries/badges/BadgeSheets.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::badges;

namespace {
// Exercises badge printing on one shared database: initTestCase stores two employees, two
// companies and four badges, and the queue table crachasai is emptied before each test. The tests
// fill the queue through addByNumber and addByEmployee, read it back with queue, and pass that
// list with the company looks to the picture and sheet code. The badge table cracha is not reset
// between tests, so a test that changes its rows has to put them back. The two window tests drive
// the same tables through widgets, with a scripted prompt answering the dialogs.
QByteArray png(QColor c, int w = 30, int h = 40)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    // The image writer needs an open device; the buffer writes straight into bytes, so the array
    // holds the whole PNG once save returns.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Lets a test skip its decoding part on a machine where the external program is not on the path.
bool tool(const char *name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }
} // namespace

class TestBadges : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Holds the card backgrounds. The empresa rows store paths into this folder, so it has to live
    // as long as the tests do.
    QTemporaryDir m_dir;

    // Saves a one-colour background and returns its path for the company row. The image format
    // follows from the file extension in the name.
    QString picture(const QString &name, QColor c)
    {
        const QString path = m_dir.filePath(name);
        QImage img(200, 130, QImage::Format_RGB32);
        img.fill(c);
        img.save(path);
        return path;
    }

private slots:
    // Builds the rows in the order employees, companies, badges. A failed check here stops the run
    // before the tests, whose expected counts and numbers rest on these rows.
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // Numbers are stored padded to eight digits, while the tests type short forms such as 1234
        // to exercise the padding. Ana has a CPF and blood group for the queue test to find.
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, CPF, RG, GrupoSangue) VALUES "
                          "('00001234', 'Ana Souza', 'Alfa', '111.222.333-44', 'MG-12', 'O+'), "
                          "('00000002', 'Bruno Lima', 'Beta', '', '', 'A-')"));
        QSqlQuery q(tdb->db());
        QVERIFY(q.prepare("INSERT INTO empresa (Empresa, crimagem, crimagemv, nome5, nome6) VALUES (?, ?, ?, ?, ?)"));
        // The two companies differ on purpose: Alfa has red and yellow cards and a fifth name for
        // the signature line, Beta has a blue front, no back picture and an empty fifth name.
        for (const auto &[empresa, front, back, n5] :
             {std::tuple{"Alfa", picture("alfa-f.png", Qt::red), picture("alfa-v.png", Qt::yellow), "Diretor"},
              std::tuple{"Beta", picture("beta-f.png", Qt::blue), QString(), ""}}) {
            // Values bind by position, so this order must match the column list of the INSERT:
            // company, front, back, nome5, nome6.
            q.addBindValue(QString::fromLatin1(empresa));
            q.addBindValue(front);
            q.addBindValue(back);
            q.addBindValue(QString::fromLatin1(n5));
            q.addBindValue(QString());
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Six placeholders are bound below: number, matricula, name, company, start date and
        // photo. The remaining columns are the same for the four badges, which is why tests can
        // look for Usina 3 on whichever badge is printed.
        QVERIFY(q.prepare("INSERT INTO cracha (Numero, Emitida, Matricula, Nome, Funcao, Obra, Empresa, Inicio, "
                          "Autorizado, Validade, Observacao, Foto) VALUES (?, '2026-01-10', ?, ?, 'Eletricista', "
                          "'Usina 3', ?, ?, 'Trabalho em altura', '2027-01-10', 'Linha 1\nLinha 2', ?)"));
        // Badges 10 and 11 belong to the same employee, and 11 has a NULL start date for the
        // refresh test. Badge 13 carries a matricula with a path in it for the file name test.
        const QList<std::tuple<int, const char *, const char *, const char *, QVariant>> badges = {
            {10, "00001234", "Ana Souza", "Alfa", QDate(2025, 3, 1)},
            {11, "00001234", "Ana Souza", "Alfa", QVariant(QMetaType::fromType<QDate>())},
            {12, "00000002", "Bruno Lima", "Beta", QDate(2024, 5, 2)},
            {13, "../evil", "Fora", "Beta", QDate(2024, 5, 2)}};
        for (const auto &[n, m, nome, emp, inicio] : badges) {
            q.addBindValue(n);
            q.addBindValue(QString::fromLatin1(m));
            q.addBindValue(QString::fromLatin1(nome));
            q.addBindValue(QString::fromLatin1(emp));
            q.addBindValue(inicio);
            q.addBindValue(png(Qt::darkGreen));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    void cleanupTestCase() { tdb.reset(); }
    // Runs before each test function, so a count on crachasai starts from zero whatever the
    // previous test queued.
    void init() { QVERIFY(tdb->exec("DELETE FROM crachasai")); }

    // Uses six distinct pixels in a non-square image, so a wrong direction, a mirror image or a
    // forgotten swap of width and height each shows up.
    void turns()
    {
        // 3 × 2: a b c / d e f
        QImage src(3, 2, QImage::Format_RGB32);
        // The alpha byte is ff because an RGB32 image reports its pixels as opaque; without it the
        // comparisons below would fail.
        const QRgb px[2][3] = {{0xff000001, 0xff000002, 0xff000003}, {0xff000004, 0xff000005, 0xff000006}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                src.setPixel(x, y, px[y][x]);
        // Clockwise, a source pixel (x, y) lands on (1 - y, x): d at (0, 1) goes to (0, 0), and f
        // at (2, 1) goes to (0, 2).
        const QImage cw = turned(src, Turn::Clockwise);
        QCOMPARE(cw.size(), QSize(2, 3));
        // d a / e b / f c
        QCOMPARE(cw.pixel(0, 0), px[1][0]);
        QCOMPARE(cw.pixel(1, 0), px[0][0]);
        QCOMPARE(cw.pixel(0, 2), px[1][2]);
        QCOMPARE(cw.pixel(1, 2), px[0][2]);
        // Counter-clockwise, (x, y) lands on (y, 2 - x): c at (2, 0) goes to (0, 0), and a at (0,
        // 0) goes to (0, 2).
        const QImage ccw = turned(src, Turn::CounterClockwise);
        QCOMPARE(ccw.size(), QSize(2, 3));
        // c f / b e / a d
        QCOMPARE(ccw.pixel(0, 0), px[0][2]);
        QCOMPARE(ccw.pixel(1, 0), px[1][2]);
        QCOMPARE(ccw.pixel(0, 2), px[0][0]);
        QCOMPARE(ccw.pixel(1, 2), px[1][0]);
        QCOMPARE(turned(src, Turn::Normal), src);
        // Opposite quarter turns cancel exactly, since pixels are moved and not resampled.
        QCOMPARE(turned(turned(src, Turn::Clockwise), Turn::CounterClockwise), src);
    }

    void queueKeepsOneCopyPerBadge()
    {
        AddResult r = addByNumber(tdb->db(), "10");
        QVERIFY2(r.added, qPrintable(r.message));
        // Badge 10 is already queued, so this call reports success and yet the row count below
        // stays at one.
        r = addByEmployee(tdb->db(), "1234"); // padded; the first of her two badges
        QVERIFY(r.added);
        QCOMPARE(r.numero, 10);
        QCOMPARE(tdb->count("crachasai"), 1);
        // Three refusals with their own messages: text that is not a number, a number without a
        // badge, and an employee without a badge.
        QCOMPARE(addByNumber(tdb->db(), "1x").message, QStringLiteral("Não é um número válido"));
        QCOMPARE(addByNumber(tdb->db(), "99").message, QStringLiteral("Crachá não cadastrado"));
        QCOMPARE(addByEmployee(tdb->db(), "777").message, QStringLiteral("Crachá para esta matrícula não cadastrado"));
        QVERIFY(addByNumber(tdb->db(), "11").added);
        QVERIFY(addByNumber(tdb->db(), "12").added);

        // The refresh: the badge's changes reach its copy, a date the badge lost stays,
        // and badges not queued are not added.
        QVERIFY(tdb->exec("UPDATE crachasai SET Inicio = '2020-02-02' WHERE Numero = 11"));
        // Changes badges 10 and 11 together, which is why two queued copies must carry the new
        // name afterwards.
        QVERIFY(tdb->exec("UPDATE cracha SET Nome = 'Ana S. Souza' WHERE Matricula = '00001234'"));
        QVERIFY(refreshQueued(tdb->db()));
        QCOMPARE(tdb->count("crachasai"), 3);
        QCOMPARE(tdb->count("crachasai", "Nome = 'Ana S. Souza'"), 2);
        QCOMPARE(tdb->scalar("SELECT Inicio FROM crachasai WHERE Numero = 11").toDate(), QDate(2020, 2, 2));
        QCOMPARE(tdb->scalar("SELECT Inicio FROM crachasai WHERE Numero = 10").toDate(), QDate(2025, 3, 1));
        const QVector<QueuedBadge> q = queue(tdb->db());
        QCOMPARE(q.size(), 3);
        // CPF and blood group were stored on the employee row and not on the badge, so a queued
        // badge has to carry employee data as well.
        QCOMPARE(q.at(0).cpf, QStringLiteral("111.222.333-44"));
        QCOMPARE(q.at(0).grupoSangue, QStringLiteral("O+"));
        QVERIFY(!q.at(0).foto.isEmpty());
        // Puts the name back, because init clears the queue but leaves cracha as it is for the
        // tests that follow.
        QVERIFY(tdb->exec("UPDATE cracha SET Nome = 'Ana Souza' WHERE Matricula = '00001234'"));
    }

    void pictureFiles()
    {
        QVERIFY(addByNumber(tdb->db(), "10").added);
        QVERIFY(addByNumber(tdb->db(), "12").added);
        QVERIFY(addByNumber(tdb->db(), "13").added); // a number that would leave the folder
        QTemporaryDir out;
        // The folder does not exist yet; writeFaces has to create it, as the file list below
        // shows.
        const QString folder = QDir(out.path()).filePath("Cracha");
        GenerationResult r = writeFaces(queue(tdb->db()), companyLooks(tdb->db()), folder, Face::Back,
                                        PictureType::Jpeg, Turn::Clockwise);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // A refused badge is reported by its matricula and does not stop the others: error stays
        // empty and two files are written.
        QCOMPARE(r.refused, QStringList{"../evil"});
        // The directory listing comes back sorted by name, so Bruno's 00000002 precedes Ana's
        // 00001234 whatever the queue order.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{"CrachaV00000002.jpg", "CrachaV00001234.jpg"}));
        // Looks one level up, where a matricula starting with ../ could have placed its file.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{});
        QImage jpg(QDir(folder).filePath("CrachaV00001234.jpg"));
        QCOMPARE(jpg.size(), QSize(kCardHeight, kCardWidth)); // 208 × 321: turned

        // The letter after Cracha tells the face, V for back and F for front, so these files join
        // the earlier ones without replacing them.
        r = writeFaces(queue(tdb->db()), companyLooks(tdb->db()), folder, Face::Front, PictureType::Bitmap, Turn::Normal);
        const QImage bmp(QDir(folder).filePath("CrachaF00001234.bmp"));
        QCOMPARE(bmp.size(), QSize(kCardWidth, kCardHeight));
        // Her company's red front, his company's blue one.
        QCOMPARE(QColor(bmp.pixel(3, 200)).red() > 200, true);
        const QImage his(QDir(folder).filePath("CrachaF00000002.bmp"));
        QVERIFY(QColor(his.pixel(3, 200)).blue() > 200 && QColor(his.pixel(3, 200)).red() < 60);

        // The same turn in the JPEG as in the bitmap: the photo corner moves alike.
        writeFaces(queue(tdb->db()), companyLooks(tdb->db()), folder, Face::Front, PictureType::Bitmap,
                   Turn::CounterClockwise);
        writeFaces(queue(tdb->db()), companyLooks(tdb->db()), folder, Face::Front, PictureType::Jpeg,
                   Turn::CounterClockwise);
        const QImage tb(QDir(folder).filePath("CrachaF00001234.bmp"));
        const QImage tj(QDir(folder).filePath("CrachaF00001234.jpg"));
        QCOMPARE(tb.size(), tj.size());
        // Both points fit the turned 208 × 321 picture; y = 300 would lie outside an unturned one.
        // The tolerance of 40 per channel absorbs JPEG loss.
        for (const QPoint p : {QPoint(40, 40), QPoint(150, 300)}) {
            const QColor a(tb.pixel(p)), b(tj.pixel(p));
            QVERIFY2(std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40,
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        }
        // An empty base is the refusal: a separator in the matricula or no matricula at all gives
        // no file name.
        QVERIFY(faceFileBase(folder, Face::Front, "0000/12").isEmpty());
        QVERIFY(faceFileBase(folder, Face::Front, "").isEmpty());
    }

    void backBarcode()
    {
        const QImage img = backBarcodePicture(QStringLiteral("00001234"));
        // The top ten rows must stay light across the whole width, which keeps the bars clear of
        // the upper edge.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < img.width(); ++x)
                QVERIFY(QColor(img.pixel(x, y)).lightness() > 200);
        // Searches row 35 for the leftmost dark pixel. It stays -1 when there is no bar, so the
        // margin check below fails in that case too.
        int first = -1;
        for (int x = 0; x < img.width() && first < 0; ++x)
            if (QColor(img.pixel(x, 35)).lightness() < 60)
                first = x;
        QVERIFY(first >= 10);
        // Together these two checks pin the height of the first bar: it is dark from row 10, just
        // under the light strip, down to row 59.
        QCOMPARE(QColor(img.pixel(first, 10)).lightness() < 60, true);
        QCOMPARE(QColor(img.pixel(first, 59)).lightness() < 60, true);
        // Placed after the pixel checks so that those still run where the decoder is not
        // installed.
        if (!tool("zbarimg"))
            QSKIP("zbarimg missing");
        QTemporaryDir d;
        const QString f = d.filePath("bars.png");
        // A whole factor of three keeps the proportions of the bars exact while giving the decoder
        // more pixels to read.
        img.scaled(img.width() * 3, img.height() * 3).save(f);
        QProcess z;
        z.start("zbarimg", {"-q", "--raw", f});
        QVERIFY(z.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(z.readAllStandardOutput()).trimmed(), QStringLiteral("00001234"));
    }

    // Options and signature lines of the printed models; four badges a sheet.
    void printedModels()
    {
        if (!tool("pdftotext"))
            QSKIP("pdftotext missing");
        for (const char *n : {"10", "11", "12"})
            QVERIFY(addByNumber(tdb->db(), n).added);
        const QVector<QueuedBadge> q = queue(tdb->db());
        // The look used for the current company is Alfa's, whose nome5 supplies the word Diretor
        // expected on the sheet.
        const CompanyLook current = currentCompanyLook(tdb->db(), "Alfa");
        QCOMPARE(current.nome5, QStringLiteral("Diretor"));
        // Prints the queue twice over, six badges from three, to force a second page, then returns
        // the text of the PDF and the page count through pages. The text is read into memory
        // before the temporary folder goes away.
        auto text = [&](Model m, PrintOptions o, int *pages) {
            QTemporaryDir d;
            report::PreparedReport p(badgeSheet(m, q + q, companyLooks(tdb->db()), current, o));
            const QString pdf = d.filePath("b.pdf");
            report::savePdf(p, pdf, nullptr, pages);
            QProcess t;
            t.start("pdftotext", {pdf, "-"});
            t.waitForFinished(30000);
            return QString::fromUtf8(t.readAllStandardOutput());
        };
        int pages = 0;
        // Default options print both the authorization and the site, so the second run has
        // something to switch off.
        QString all = text(Model::Padrao, {}, &pages);
        QCOMPARE(pages, 2); // six badges, four a sheet
        QVERIFY(all.contains("AUTORIZADO A"));
        QVERIFY(all.contains("Usina 3"));
        QVERIFY(all.contains("FUNÇÃO/CARGO"));
        QVERIFY(all.contains("Diretor"));
        // The observation is stored with a line break; finding its second line shows that it is
        // not cut at the first.
        QVERIFY(all.contains("Linha 2"));
        PrintOptions none;
        // Hiding the authorization must drop its heading and its text, so both are looked for
        // below.
        none.showAuthorization = false;
        none.showSite = false;
        all = text(Model::Pimaco6095, none, &pages);
        QCOMPARE(pages, 2);
        QVERIFY(!all.contains("AUTORIZADO A"));
        QVERIFY(!all.contains("Trabalho em altura"));
        QVERIFY(!all.contains("Usina 3"));
        // A positive check among the negative ones: without it, an empty extraction would satisfy
        // the absence tests. It also separates this model's shorter heading from FUNÇÃO/CARGO.
        QVERIFY(all.contains("FUNÇÃO"));
        QVERIFY(!all.contains("FUNÇÃO/CARGO"));

        const QString csv = report::csvText(report::PreparedReport(protocolReport(q)));
        QVERIFY(csv.contains("00001234"));
        // The validity was stored as 2027-01-10 and is expected day first.
        QVERIFY(csv.contains("10/01/2027"));
    }


    void registry()
    {
        BadgeRegistry reg(tdb->db());
        // "Procurar" compares the number as typed.
        QCOMPARE(reg.findByMatricula("1234"), 0);
        QCOMPARE(reg.findByMatricula("00001234"), 10);
        // Leaving the number box: padded; an unknown number keeps the other values.
        Badge b;
        b.matricula = "777";
        b.nome = "Digitado";
        // A false result still leaves an effect on the badge: its number is padded to 00000777,
        // while the typed name survives.
        QVERIFY(!reg.fillFromEmployee(&b, "Alfa", QDate(2026, 6, 1)));
        QCOMPARE(b.matricula, QStringLiteral("00000777"));
        QCOMPARE(b.nome, QStringLiteral("Digitado"));
        b.matricula = "1234";
        QVERIFY(reg.fillFromEmployee(&b, "Alfa", QDate(2026, 6, 1)));
        QCOMPARE(b.nome, QStringLiteral("Ana Souza"));
        QCOMPARE(b.empresa, QStringLiteral("Alfa"));
        QCOMPARE(b.inicio, QDate(2026, 6, 1)); // no admission date: today
        b.inicio = QDate(2020, 1, 1);
        QVERIFY(reg.fillFromEmployee(&b, "Alfa", QDate(2026, 6, 1)));
        QCOMPARE(b.inicio, QDate(2020, 1, 1)); // kept when set
        QVERIFY(reg.save(&b));
        // save writes the new number back into the badge. The fixture ends at 13, so a larger
        // value proves a new row.
        QVERIFY(b.numero > 13);
        Badge again;
        QVERIFY(reg.load(b.numero, &again));
        QCOMPARE(again.matricula, QStringLiteral("00001234"));
        QVERIFY(reg.numbers().contains(b.numero));
        // Also restores the fixture; the saved copy is named Ana Souza and would otherwise raise
        // the counts below to three and five.
        QVERIFY(reg.remove(b.numero));
        QVERIFY(!reg.load(b.numero, &again));

        QCOMPARE(reg.list("souza").size(), 2);
        QCOMPARE(reg.list("").size(), 4);
        // The filter is matched as plain text, so the quote and the statement after it find
        // nothing and the four badges remain.
        QCOMPARE(reg.list("'; DELETE FROM cracha; --").size(), 0);
        QCOMPARE(tdb->count("cracha"), 4);
        QCOMPARE(reg.distinctValues("Obra"), QStringList{"Usina 3"});
        // The argument is a column name, and one that does not name a column gives an empty list
        // while the table stays in place.
        QVERIFY(reg.distinctValues("Nome; DROP TABLE cracha").isEmpty());
        QCOMPARE(reg.facts("00001234").grupoSangue, QStringLiteral("O+"));

        // Without a setting the preview falls back to UPC-A; with 39 it uses Code 39. That last
        // value stays in numeros for the later tests.
        QVERIFY(tdb->exec("UPDATE numeros SET TCodBarraF = NULL"));
        QCOMPARE(reg.previewSymbology(), barcode::Symbology::UpcA);
        QVERIFY(tdb->exec("UPDATE numeros SET TCodBarraF = '39'"));
        QCOMPARE(reg.previewSymbology(), barcode::Symbology::Code39);
    }

    void registryWindow()
    {
        test::ScriptedPrompt prompt;
        // Freezes the day at 2026-07-01 so that the issue date of a new badge can be compared as
        // text.
        FixedClock clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
        Clock::install(&clock);
        session().NomeEmpresaPrincipal = QStringLiteral("Beta");
        {
            BadgeRegistryWindow w(tdb->db());
            QVERIFY(w.current().numero != 0); // opens on the last badge
            QVERIFY(!w.frontPreview()->pixmap().isNull());
            w.novo();
            QCOMPARE(w.issueField()->text(), QStringLiteral("01/07/2026"));
            w.employeeField()->setText("2");
            w.employeeEntered();
            const int made = w.current().numero;
            // The badge has its number before gravar is called, so made can identify its row for
            // the rest of the test.
            QVERIFY(made > 0);
            QCOMPARE(w.current().matricula, QStringLiteral("00000002"));
            QCOMPARE(w.nameField()->text(), QStringLiteral("Bruno Lima"));
            QCOMPARE(w.current().empresa, QStringLiteral("Beta"));
            w.functionBox()->setCurrentText("Soldador");
            QVERIFY(w.gravar());
            // Reads the table directly, so the check does not depend on what the window holds in
            // memory.
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT Funcao FROM cracha WHERE Numero = %1").arg(made)).toString(),
                     QStringLiteral("Soldador"));
            // The search compares the number as typed, so 1234 misses the padded 00001234 and the
            // message appears.
            prompt.texts = {QStringLiteral("1234")};
            w.procurar();
            QCOMPARE(prompt.allMessages(), QStringList{"Matrícula não encontrada !!!"});
            prompt.texts = {QStringLiteral("00001234")};
            w.procurar();
            QCOMPARE(w.current().numero, 10);
            w.tabs()->setCurrentIndex(1);
            w.filterField()->setText("lima");
            // Two rows match: badge 12 and the one just made, both for Bruno Lima.
            QCOMPARE(w.listView()->model()->rowCount(), 2);
            // Row 1 is the newer of the two; opening it must also switch back to the first tab.
            w.openListed(1);
            QCOMPARE(w.tabs()->currentIndex(), 0);
            QCOMPARE(w.current().numero, made);
            // Deletes the badge made above, which brings cracha back to its four fixture rows.
            w.excluir();
            QCOMPARE(prompt.questions.last(), QStringLiteral("Deseja realmente apagar este crachá de 00000002 ?"));
            QCOMPARE(tdb->count("cracha", QStringLiteral("Numero = %1").arg(made)), 0);
        }
        // The installed clock is a local object, so it is taken out before it goes out of scope.
        // The inner block has already destroyed the window by then.
        Clock::install(nullptr);
    }

    void printWindowQueue()
    {
        test::ScriptedPrompt prompt;
        BadgePrintWindow w(tdb->db());
        w.numberField()->setText("12");
        w.numberEntered();
        QCOMPARE(w.numeroCracha(), 12);
        QVERIFY(w.numberField()->text().isEmpty());
        w.numberField()->setText("abc");
        w.numberEntered();
        // The refused text stays in the box for correction, whereas an accepted number clears it.
        QCOMPARE(w.numberField()->text(), QStringLiteral("abc")); // nothing else happens
        w.employeeField()->setText("1234");
        w.employeeEntered();
        QCOMPARE(w.numeroCracha(), 10);
        w.employeeField()->setText("1234");
        w.employeeEntered();
        // Two rows, not three: the second entry of 1234 finds badge 10 already queued.
        QCOMPARE(w.queueView()->model()->rowCount(), 2);
        QCOMPARE(prompt.allMessages(), QStringList{"Não é um número válido"});
        // Row 0 is Ana's badge 10 although 12 was entered first, as the question below shows.
        // Removing it leaves 12 for the picture step.
        w.queueView()->setCurrentIndex(w.queueView()->model()->index(0, 0));
        w.removeCurrent();
        QCOMPARE(prompt.questions, QStringList{"Deseja realmente excluir este crachá de 00001234 da emissão ?"});
        QCOMPARE(tdb->count("crachasai"), 1);
        // The picture model shows its panel instead of printing.
        w.modelButton(2)->setChecked(true);
        w.emitBadges();
        // Tests isHidden and not isVisible because the window itself is not shown, which would
        // make isVisible false for the panel in either case.
        QVERIFY(!w.picturePanel()->isHidden());
        QTemporaryDir out;
        w.setPictureFolder(out.path());
        w.faceButton(1)->setChecked(true);
        w.generate();
        QVERIFY(w.picturePanel()->isHidden());
        // Button 1 selects the back, hence the V, and no file type was chosen, so the bitmap is
        // the default. One file remains because just badge 12 is queued.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"CrachaV00000002.bmp"});
        prompt.answers = {Prompt::Yes};
        w.clearAll();
        QCOMPARE(tdb->count("crachasai"), 0);
    }
};

// Creates the QApplication that the window tests need. The moc include after it supplies the
// meta-object code for a class declared in a source file.
QTEST_MAIN(TestBadges)
#include "test_badges.moc"
