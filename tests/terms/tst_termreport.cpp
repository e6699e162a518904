// What the report layer gained for the term documents: a custom paper, a number and
// a barcode in the header, and rows printed under each record of a section.
#include "platform/report/Renderer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav::report;

// Each case builds a report, saves it as PDF in a temporary folder and reads it back with
// poppler's tools, so the checks apply to the printed result. Where a tool is missing the case is
// skipped, not failed.
class TestTermReport : public QObject {
    Q_OBJECT
private slots:
    void customPaperAndHeader();
    void subListUnderItsRecordOnly();
};

namespace {
QString run(const QString &tool, const QStringList &args)
{
    // Exit code and error output are ignored: a failed or missing tool gives an empty or partial
    // text, which the caller's checks then reject.
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
bool have(const char *t) { return !QStandardPaths::findExecutable(QString::fromLatin1(t)).isEmpty(); }
} // namespace

void TestTermReport::customPaperAndHeader()
{
    if (!have("pdftotext") || !have("pdfinfo"))
        QSKIP("poppler tools missing");
    QTemporaryDir dir;
    Report r;
    r.paperSizeMm = QSizeF(210, 148);
    r.header.title = "TERMO DE TESTE";
    r.header.caption = "Nº 4321";
    r.header.barcode = "4321";
    r.closingLine = false;
    Section &s = r.addSection(std::make_shared<ListRowSource>(QStringList{"A"}, QVector<Values>{{"linha"}}));
    s.cell("A", 0, 30);
    // r is moved away here, so the section reached through s must be complete before this line.
    PreparedReport p(std::move(r));
    const QString pdf = dir.filePath("a.pdf");
    QVERIFY(savePdf(p, pdf));
    const QString info = run("pdfinfo", {pdf});
    const QRegularExpressionMatch m = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    QVERIFY2(m.hasMatch(), qPrintable(info));
    // PDF points are 1/72 inch: 210 mm is about 595.3 pt, and a size reported as 595 gives 209.9,
    // which rounds back to 210.
    QCOMPARE(qRound(m.captured(1).toDouble() / 72 * 25.4), 210);
    QCOMPARE(qRound(m.captured(2).toDouble() / 72 * 25.4), 148);
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.contains("Nº 4321"));
    QVERIFY(text.contains("TERMO DE TESTE"));
    QVERIFY(text.contains("*4321*")); // the Code 39 text under the bars
}

void TestTermReport::subListUnderItsRecordOnly()
{
    if (!have("pdftotext"))
        QSKIP("pdftotext missing");
    QTemporaryDir dir;
    Report r;
    r.closingLine = false;
    Section &s = r.addSection(std::make_shared<ListRowSource>(
        QStringList{"Nome"}, QVector<Values>{{"REGISTRO-UM"}, {"REGISTRO-DOIS"}, {"REGISTRO-TRES"}}));
    s.cell("Nome", 0, 60);
    auto sl = std::make_shared<SubList>();
    sl->caption = "VINCULADOS";
    sl->captionWidthMm = 25;
    sl->columns = {Column{"PECA", 60, 40, Align::Left, 0}};
    Cell c;
    c.field = "Peca";
    c.xMm = 60;
    c.widthMm = 40;
    sl->cells = {c};
    int calls = 0;
    // Called with each record; null means the record has no rows beneath it. The lambda holds
    // calls by reference, so calls must outlive every use of it.
    sl->rows = [&calls](const Record &rec) -> std::shared_ptr<RowSource> {
        ++calls;
        if (rec.value("Nome").toString() != "REGISTRO-DOIS")
            return nullptr;
        return std::make_shared<ListRowSource>(QStringList{"Peca"}, QVector<Values>{{"PECA-A"}, {"PECA-B"}});
    };
    s.subList = sl;
    PreparedReport p(std::move(r));
    QCOMPARE(calls, 3); // read once, when prepared
    const QString pdf = dir.filePath("b.pdf");
    QVERIFY(savePdf(p, pdf));
    // A second save shows that rendering reuses the rows already read: calls stays at 3.
    QVERIFY(savePdf(p, dir.filePath("c.pdf")));
    QCOMPARE(calls, 3);
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    // One caption for three records: those whose list is null print none.
    QCOMPARE(text.count("VINCULADOS"), 1);
    const qsizetype two = text.indexOf("REGISTRO-DOIS"), a = text.indexOf("PECA-A"), b = text.indexOf("PECA-B"),
                    three = text.indexOf("REGISTRO-TRES");
    // indexOf() gives -1 for a missing text; two >= 0 and the rising chain also prove that the
    // other three were found.
    QVERIFY(two >= 0 && a > two && b > a && three > b);
}

QTEST_MAIN(TestTermReport)
#include "tst_termreport.moc"
