// The 40-column tickets: the three variants against golden files, the observation
// pieces, the box and kit lines, and the printing through a PDF printer.
#include "terms/core/TermTicket.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav::terms;

// Builds tickets as lists of text lines and checks them without a database. sample() supplies one
// fully filled input, each test changes the few fields it is about, and montaTicket() turns the
// result into lines. Those lines are compared with golden files, examined by position, or passed
// to ImprimeTicket() and read back from a PDF. The only state shared beyond a test is the global
// ticket printer chooser, which the printing test sets and clears.
class TestTermTicket : public QObject {
    Q_OBJECT
private slots:
    void goldenTickets_data();
    void goldenTickets();
    void observationPieces_data();
    void observationPieces();
    void boxAndKitLines_data();
    void boxAndKitLines();
    void printsEveryLineOrNothing();
};

namespace {

// Fills every optional part (box, kit, observation, value) so that each one shows in the golden
// files; a test that wants one absent clears it afterwards.
TicketInput sample(Origin origin, Kind kind, Mode mode)
{
    TicketInput in;
    in.origin = origin;
    in.kind = kind;
    in.mode = mode;
    in.numero = 1234;
    in.title = QStringLiteral("TERMO DE RESPONSABILIDADE - EPI");
    in.company.empresa = QStringLiteral("ACME Obras");
    in.company.cnpj = QStringLiteral("12.345.678/0001-90");
    in.employee.matricula = QStringLiteral("00000001");
    in.employee.nome = QStringLiteral("ANA SOUZA");
    in.employee.setor = QStringLiteral("Montagem");
    in.employee.cargo = QStringLiteral("Soldadora");
    in.employee.encarregado = QStringLiteral("CARLOS CHEFE");
    TermLine a;
    a.data = QDate(2026, 12, 1);
    a.hora = QTime(8, 15, 42);
    a.recibo = QStringLiteral("R-77");
    a.codigo = QStringLiteral("E0000001");
    a.nomeItem = QStringLiteral("LUVA DE RASPA");
    a.motivo = QStringLiteral("Admissão");
    // Large enough to need a thousands separator and with one decimal, so the printed form
    // "1,234.50" shows both grouping and padding.
    a.quantidade = 1234.5;
    a.unidadeCatalogo = QStringLiteral("PAR");
    a.ca = QStringLiteral("CA-12345");
    a.ultimoValor = 12.125;
    // The second line starts as a copy, so date, receipt, reason, unit and CA are equal on both,
    // and only the fields set below differ.
    TermLine b = a;
    b.codigo = QStringLiteral("E0000002");
    b.nomeItem = QStringLiteral("CAPACETE");
    b.quantidade = 1;
    b.patrimonio = QStringLiteral("CAP-01");
    b.descricao = QStringLiteral("CAPACETE AZUL ABA FRONTAL");
    b.ultimoValor = 40;
    in.lines = {a, b};
    in.caixa = QStringLiteral("CX-9");
    in.kit = QStringLiteral("KIT SOLDA");
    in.observacoes = QStringLiteral("Entregue na obra \"Porto\" às 8h.\nConferido pelo almoxarife de plantão noturno.");
    in.showValue = true;
    return in;
}

// Finds the first separator at or after from. Only a row of exactly 40 dashes counts, and -1 means
// there is none.
int dashIndexAfter(const QStringList &l, int from)
{
    for (int i = from; i < l.size(); ++i)
        if (l.at(i) == QString(40, QLatin1Char('-')))
            return i;
    return -1;
}

} // namespace

void TestTermTicket::goldenTickets_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("golden");
    QTest::newRow("issue EPI") << int(Origin::Issue) << int(Kind::Epi) << int(Mode::General) << "issue_epi.txt";
    QTest::newRow("one-employee tools") << int(Origin::SingleEmployee) << int(Kind::Tools) << int(Mode::Issue)
                                        << "single_tools.txt";
    QTest::newRow("one-employee misc consultation") << int(Origin::SingleEmployee) << int(Kind::Misc)
                                                    << int(Mode::Consultation) << "single_misc_consulta.txt";
    QTest::newRow("reprint EPI") << int(Origin::Reprint) << int(Kind::Epi) << int(Mode::Issue) << "reprint_epi.txt";
}

void TestTermTicket::goldenTickets()
{
    QFETCH(int, origin);
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(QString, golden);
    TicketInput in = sample(Origin(origin), Kind(kind), Mode(mode));
    // sample() always gives the EPI title, and the title is an input of the ticket, so the other
    // kinds have to set their own.
    if (Kind(kind) == Kind::Tools)
        in.title = QStringLiteral("TERMO DE RESPONSABILIDADE - FERRAMENTA");
    if (Kind(kind) == Kind::Misc)
        in.title = QStringLiteral("TERMO DE RESPONSABILIDADE - ITENS DIVERSOS");
    const QStringList lines = montaTicket(in);
    QFile f(QStringLiteral(TERMS_GOLDEN_DIR "/") + golden);
    // With the variable set, even to an empty value, the run rewrites the golden files and returns
    // before comparing. Such a run proves nothing, so the new files must be looked through.
    if (qEnvironmentVariableIsSet("TERMS_WRITE_GOLDEN")) {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QStringList expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The file ends with a line break, so split() leaves an empty last entry: "a\nb\n" gives three
    // parts, and mid() keeps the first two.
    QCOMPARE(lines, expected.mid(0, expected.size() - 1));
}

void TestTermTicket::observationPieces_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("obs");
    QTest::addColumn<QList<int>>("widths");
    // 60 and 40 characters around a line break. The break is removed before cutting, so the pieces
    // are 40, 40 and 20; cutting each line separately would give 40, 20 and 40.
    const QString hundred = QString(60, QLatin1Char('a')) + QLatin1Char('\n') + QString(40, QLatin1Char('b'));
    QTest::newRow("issue, 100 characters on two lines") << int(Origin::Issue) << hundred << QList<int>{40, 40, 20};
    QTest::newRow("one-employee, 85") << int(Origin::SingleEmployee) << QString(85, QLatin1Char('x'))
                                      << QList<int>{40, 40, 5};
    QTest::newRow("reprint, 85") << int(Origin::Reprint) << QString(85, QLatin1Char('x')) << QList<int>{40, 40, 5};
    QTest::newRow("empty") << int(Origin::Issue) << QString() << QList<int>{};
}

// Finds the observation by position: the last line of the declaration, then the next row of
// dashes, then the pieces, one per row.
void TestTermTicket::observationPieces()
{
    QFETCH(int, origin);
    QFETCH(QString, obs);
    QFETCH(QList<int>, widths);
    TicketInput in = sample(Origin(origin), Kind::Tools, Mode::Issue);
    in.observacoes = obs;
    const QStringList l = montaTicket(in);
    const int decl = int(l.indexOf(QStringLiteral("acima em perfeitas condições de uso.")));
    QVERIFY(decl > 0);
    const int afterDecl = dashIndexAfter(l, decl) + 1;
    for (int i = 0; i < widths.size(); ++i)
        QCOMPARE(l.at(afterDecl + i).size(), widths.at(i));
    // With no observation its closing row of dashes goes too, and the signature date follows the
    // declaration's separator at once.
    if (widths.isEmpty())
        QCOMPARE(l.at(afterDecl), QStringLiteral("___/___/_____"));
    else
        QCOMPARE(l.at(afterDecl + widths.size()), QString(40, QLatin1Char('-')));
    // The length leaves out line breaks: the first row has 101 characters with its break and
    // counts as 100.
    QCOMPARE(TamanhoObservacoes(obs), obs.size() - obs.count(QLatin1Char('\n')));
}

void TestTermTicket::boxAndKitLines_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<bool>("boxLine");
    QTest::newRow("issue EPI, box empty") << int(Origin::Issue) << int(Kind::Epi) << QString() << false;
    QTest::newRow("issue tools, box given") << int(Origin::Issue) << int(Kind::Tools) << "CX-1" << true;
    // On a reprinted EPI ticket the box caption appears even with nothing after it; the other rows
    // show it only when a box is given.
    QTest::newRow("reprint EPI, box empty still printed") << int(Origin::Reprint) << int(Kind::Epi) << QString()
                                                          << true;
    QTest::newRow("reprint tools, box empty") << int(Origin::Reprint) << int(Kind::Tools) << QString() << false;
}

void TestTermTicket::boxAndKitLines()
{
    QFETCH(int, origin);
    QFETCH(int, kind);
    QFETCH(QString, caixa);
    QFETCH(bool, boxLine);
    TicketInput in = sample(Origin(origin), Kind(kind), Mode::Issue);
    in.caixa = caixa;
    in.kit.clear();
    const QStringList l = montaTicket(in);
    // contains() compares whole lines, so for an empty box the ticket must hold the caption with
    // its trailing space and nothing more.
    QCOMPARE(l.contains(QStringLiteral("Nº DA CAIXA OU BOLSA: ") + caixa), boxLine);
    QVERIFY(!l.join('\n').contains(QStringLiteral("Kit: ")));
    QCOMPARE(l.first(), QStringLiteral(" Nº 1234"));
}

void TestTermTicket::printsEveryLineOrNothing()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ticket.pdf");
    // The lambda refers to the local path, so the chooser must not be called after this function;
    // it is cleared at the end.
    setTicketPrinterChooser([&](QWidget *) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    const QStringList lines = montaTicket(sample(Origin::Issue, Kind::Epi, Mode::Issue));
    QVERIFY(ImprimeTicket(lines));
    QVERIFY(QFile::exists(pdf));
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(30000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(text.contains("ITENS ENTREGUES"));
        // Quantity, unit and CA must come out on one line; -layout makes pdftotext keep the
        // printed arrangement.
        QVERIFY(text.contains("Qtdade: 1,234.50 PAR CA: CA-12345"));
    }
    // A chooser that returns no printer stands for a cancelled dialog, and ImprimeTicket() must
    // report it with false.
    setTicketPrinterChooser([](QWidget *) { return std::unique_ptr<QPrinter>(); });
    QVERIFY(!ImprimeTicket(lines));
    setTicketPrinterChooser({});
}

QTEST_MAIN(TestTermTicket)
#include "tst_termticket.moc"
