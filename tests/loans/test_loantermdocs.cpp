// The nine loan term layouts printed to PDF and read back: headings, tax-label
// spellings, the summary of each type, the signature block or the signature column,
// the whole header on every page, and quantities as they are.
#include "loans/terms/core/LoanTermDocument.h"
#include "platform/report/Renderer.h"
#include "tests/support/PdfText.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::loans;

namespace {

// Builds a filled-in term for any layout, so the layout and its type are what vary between runs.
// The values are chosen to be found again in the PDF: layouts() looks for number 42, contract
// DIVERSOS, the holder's code and name, and the company name.
LoanTermDocument sample(const LoanLayout &layout, int lines)
{
    LoanTermDocument d;
    d.layout = layout;
    d.title = layout.builtInTitle;
    d.printedAt = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
    d.company.found = true;
    d.company.empresa = QStringLiteral("Montagens Alfa Ltda");
    d.company.cnpj = QStringLiteral("12.345.678/0001-90");
    d.company.cidade = QStringLiteral("Campinas");
    // The three delivery wordings share one text and the three return wordings another. Whichever
    // field a layout prints, the text on the page tells which group it came from.
    d.company.termoEPIE = d.company.termoFERE = d.company.termoDiversosE = QStringLiteral("Recebi os itens abaixo.");
    d.company.termoEPIRE = d.company.termoFERRE = d.company.termoDevInsumosE = QStringLiteral("Devolvi os itens abaixo.");
    LoanTermContent &c = d.content;
    c.type = layout.type;
    c.numero = 42;
    c.contrato = QStringLiteral("DIVERSOS");
    c.holder.matricula = QStringLiteral("00000012");
    c.holder.empresa = QStringLiteral("001");
    c.holder.nome = QStringLiteral("Rui Barbosa");
    c.holder.nomeEntidade = QStringLiteral("Alfa");
    for (int i = 0; i < lines; ++i) {
        LoanTermLine l;
        l.numero = i + 1;
        l.codigo = QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0'));
        l.nome = QStringLiteral("Furadeira");
        // Only the first line is fractional, so finding 1.5 on page one shows that a quantity is
        // not rounded.
        l.quantidade = i == 0 ? 1.5 : 2;
        l.dataEntrega = QDate(2026, 3, 2);
        l.dataDevol = QDate(2026, 3, 5);
        c.lines.push_back(l);
    }
    return d;
}

} // namespace

// Each layout goes the whole way from sample() through the report builder to a PDF in the
// temporary directory, and the checks run on the words read back from it. The quantity format is
// tested apart, by calling loanQuantity() directly.
class TestLoanTermDocs : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QVector<test::PdfWord> print(const LoanTermDocument &d, int *pages)
    {
        report::PreparedReport prep(buildLoanTermReport(d));
        const QString pdf = m_dir.filePath(d.layout.name + QStringLiteral(".pdf"));
        QString error;
        // QVERIFY2 leaves by a plain return, which this function cannot do because it returns a
        // vector. The lambda gives it a void function to leave; a failure is recorded, but print()
        // itself goes on.
        [&] { QVERIFY2(report::savePdf(prep, pdf, &error), qPrintable(error)); }();
        const QVector<test::PdfWord> words = test::pdfWords(pdf, &error);
        *pages = 0;
        // The page count is the highest page that carries a word, and stays 0 when no words are
        // read.
        for (const test::PdfWord &w : words)
            *pages = qMax(*pages, w.page);
        [&] { QVERIFY2(test::pdfOverlaps(pdf).isEmpty(), qPrintable(test::pdfOverlaps(pdf).mid(0, 5).join('\n'))); }();
        return words;
    }
    // Joins the words by single blanks in the order they were read, so a phrase is found whatever
    // the gap between its words in the PDF.
    static QString pageText(const QVector<test::PdfWord> &words, int page)
    {
        QStringList t;
        for (const test::PdfWord &w : words)
            if (w.page == page)
                t << w.text;
        return t.join(QLatin1Char(' '));
    }

    // A word printed on the line of another (the reading order of pdftotext may part them).
    static bool besides(const QVector<test::PdfWord> &words, int page, const QString &label, const QString &value)
    {
        // Same line means vertical centres less than 1.5 apart, with the value starting to the
        // right of the label. Both must be single words, and one matching pair is enough when a
        // label repeats.
        for (const test::PdfWord &a : words)
            if (a.page == page && a.text == label)
                for (const test::PdfWord &b : words)
                    if (b.page == page && b.text == value && qAbs(b.box.center().y() - a.box.center().y()) < 1.5
                        && b.box.left() > a.box.left())
                        return true;
        return false;
    }

private slots:
    void layouts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("holderHeading");
        QTest::addColumn<QString>("taxLabel");
        const QVector<LoanLayout> &all = loanLayouts();
        for (int i = 0; i < all.size(); ++i) {
            const LoanLayout &l = all[i];
            // Responsibility layouts expect EMPREGADO unless their letter is E; those and all
            // return layouts expect FUNCIONÁRIO.
            const bool employee = l.type == TermType::Responsibility && l.letter != QLatin1Char('E');
            QString tax = QStringLiteral("CPF/CNPJ nº");
            // Tested before the type, since the Return branch would otherwise claim a return
            // layout of this name and expect the other spelling.
            if (l.name == "TermodevolEPI")
                tax = QStringLiteral("CPF/CNPJ nº"); // two blanks collapse into one word gap
            else if (l.type == TermType::Return)
                tax = QStringLiteral("CPF/CNPJ º");
            QTest::newRow(qPrintable(l.name))
                << i << (employee ? QStringLiteral("QUALIFICAÇÃO DO EMPREGADO") : QStringLiteral("QUALIFICAÇÃO DO FUNCIONÁRIO"))
                << tax;
        }
    }
    void layouts()
    {
        QFETCH(int, index);
        QFETCH(QString, holderHeading);
        QFETCH(QString, taxLabel);
        const LoanLayout &l = loanLayouts().at(index);
        const bool resp = l.type == TermType::Responsibility;
        int pages = 0;
        // Long enough for two pages: the whole header again on the second.
        const QVector<test::PdfWord> words = print(sample(l, l.signaturePerItem ? 40 : 70), &pages);
        // With a single page the loop below would prove nothing about the header being repeated.
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        for (int p = 1; p <= pages; ++p) {
            const QString t = pageText(words, p);
            QVERIFY2(t.contains("Nº 42") && t.contains(l.builtInTitle) && t.contains("QUALIFICAÇÃO DA EMPRESA")
                         && t.contains(holderHeading) && t.contains(taxLabel) && t.contains("00000012 Rui Barbosa")
                         && t.contains(resp ? "RELAÇÃO DOS ITENS FORNECIDOS" : "RELAÇÃO DOS ITENS DEVOLVIDOS")
                         && t.contains(QStringLiteral("%1/%2").arg(p).arg(pages)),
                     qPrintable(QStringLiteral("page %1: %2").arg(p).arg(t.left(600))));
            // Compares both ways: the contract must be on each page of a responsibility term and
            // on no page of a return term.
            QCOMPARE(t.contains("Contrato: DIVERSOS"), resp);
        }
        const QString first = pageText(words, 1);
        QVERIFY2(first.contains("1.5"), qPrintable(first));
        const QString last = pageText(words, pages);
        // A responsibility term ends with its line count, 40 or 70 as printed above. A return term
        // ends with a value, 0.00 here because sample() sets none.
        if (resp)
            QVERIFY2(last.contains("QTD ITENS") && besides(words, pages, "ITENS", l.signaturePerItem ? "40" : "70"),
                     qPrintable(last));
        else
            QVERIFY2(last.contains("Valor em vale R$") && besides(words, pages, "R$", "0.00"), qPrintable(last));
        QVERIFY(last.contains(resp ? "Recebi os itens abaixo." : "Devolvi os itens abaixo."));
        // Also fails if a layout without the signature column prints the word on page one, where
        // its signature block does not belong.
        QCOMPARE(first.contains("Assinatura"), l.signaturePerItem);
        QCOMPARE(last.contains("Assinatura resp. entrega"), resp && !l.signaturePerItem);
        if (!l.signaturePerItem)
            QVERIFY2(last.contains("10 de março de 2026"), qPrintable(last));
        if (!resp)
            QVERIFY(last.contains("Montagens Alfa Ltda"));
    }

    void quantities_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("printed");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("thousands") << 12345.0 << "12,345";
        QTest::newRow("a half") << 1.5 << "1.5";
        // 1234.125 is exact in binary, so no rounding blurs the expected digits.
        QTest::newRow("three decimals") << 1234.125 << "1,234.125";
    }
    void quantities()
    {
        QFETCH(double, value);
        QFETCH(QString, printed);
        QCOMPARE(loanQuantity(value), printed);
    }
};

QTEST_MAIN(TestLoanTermDocs)
#include "test_loantermdocs.moc"
