// The 40-column return tickets of the three kinds against golden files: the issue,
// the consultation, a 100-character observation and the reprint's spacing.
#include "terms/returnterms/core/ReturnTermTicket.h"

#include <QFile>
#include <QtTest>

using namespace tav::terms;

// Compares the ticket lines built for a fixed sample with text files kept beside the tests. Each
// data row picks a kind, the consultation and reprint flags and an observation; golden() builds
// the lines, checks that the common entry point agrees with the function of that kind, then reads
// the file. With RETURNTERMS_WRITE_GOLDEN set, the files are rewritten from the current output
// instead.
class TestReturnTicket : public QObject {
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
};

namespace {

// Fills one input with two lines that differ where a ticket may branch: the first has a receipt, a
// voucher with its value and a large fractional quantity, the second has none of these but an
// asset number and a description.
ReturnTicketInput sample(Kind kind)
{
    ReturnTicketInput in;
    in.kind = kind;
    in.numero = 4321;
    in.title = returnTermKind(kind).builtInTitle;
    in.company.empresa = QStringLiteral("ACME Obras");
    in.company.cnpj = QStringLiteral("12.345.678/0001-90");
    in.employee.matricula = QStringLiteral("00000001");
    in.employee.nome = QStringLiteral("ANA SOUZA");
    in.employee.setor = QStringLiteral("Montagem");
    in.employee.cargo = QStringLiteral("Soldadora");
    in.employee.encarregado = QStringLiteral("CARLOS CHEFE");
    ReturnLine a;
    a.data = QDate(2026, 12, 10);
    a.hora = QTime(14, 20, 55);
    a.recibo = QStringLiteral("R-1");
    a.codigo = QStringLiteral("C0000001");
    a.nomeItem = QStringLiteral("LUVA DE RASPA");
    a.motivo = QStringLiteral("Desgaste");
    a.quantidade = 1234.5;
    a.unidade = QStringLiteral("PAR");
    a.ca = QStringLiteral("CA-555");
    a.vale = 1;
    a.valorVale = 25.5;
    // Starting from a copy keeps date, time and CA equal on both lines. What must be absent is
    // therefore cleared by hand, and the voucher becomes an invalid QVariant rather than 0.
    ReturnLine b = a;
    b.codigo = QStringLiteral("C0000002");
    b.nomeItem = QStringLiteral("CAPACETE");
    b.motivo = QStringLiteral("Troca");
    b.quantidade = 1;
    b.unidade = QStringLiteral("UN");
    b.recibo.clear();
    b.vale = QVariant();
    b.valorVale = QVariant();
    b.patrimonio = QStringLiteral("CAP-01");
    b.descricao = QStringLiteral("CAPACETE AZUL ABA FRONTAL");
    in.lines = {a, b};
    return in;
}

} // namespace

void TestReturnTicket::golden_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("consultation");
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<QString>("observacoes");
    QTest::addColumn<QString>("golden");
    // Three runs of 40, 40 and 20 letters make 100 characters. On 40-column paper the change of
    // letter shows where a line was cut.
    const QString obs100 = QString(40, 'a') + QString(40, 'b') + QString(20, 'c');
    QTest::newRow("EPI, 100-character observation") << int(Kind::Epi) << false << false << obs100 << "return_epi_obs100.txt";
    QTest::newRow("tools consultation") << int(Kind::Tools) << true << false << QString() << "return_tools_consulta.txt";
    QTest::newRow("misc") << int(Kind::Misc) << false << false << QStringLiteral("Devolvido na obra.")
                          << "return_misc.txt";
    QTest::newRow("EPI reprint") << int(Kind::Epi) << true << true << QString() << "return_epi_reprint.txt";
    QTest::newRow("tools reprint") << int(Kind::Tools) << false << true << QString() << "return_tools_reprint.txt";
}

void TestReturnTicket::golden()
{
    QFETCH(int, kind);
    QFETCH(bool, consultation);
    QFETCH(bool, reprint);
    QFETCH(QString, observacoes);
    QFETCH(QString, golden);
    ReturnTicketInput in = sample(Kind(kind));
    in.consultation = consultation;
    in.reprint = reprint;
    in.observacoes = observacoes;
    const QStringList lines = Kind(kind) == Kind::Epi     ? MontaCupomEPI(in)
                              : Kind(kind) == Kind::Tools ? MontaCupomFerramenta(in)
                                                          : MontaCupomDiversos(in);
    // montaCupom chooses the builder from in.kind, so it must give the same lines as the direct
    // call above.
    QCOMPARE(montaCupom(in), lines);
    QFile f(QStringLiteral(RETURNTERMS_GOLDEN_DIR "/") + golden);
    // In this mode the test returns before the comparison. A run with the variable set says
    // nothing about the ticket text and should be followed by a normal one.
    if (qEnvironmentVariableIsSet("RETURNTERMS_WRITE_GOLDEN")) {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QStringList expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The file ends in a line break, so the split yields one empty entry too many: "a", "b" and ""
    // for a two-line ticket. The last entry is cut off before comparing.
    QCOMPARE(lines, expected.mid(0, expected.size() - 1));
}

QTEST_MAIN(TestReturnTicket)
#include "tst_returnticket.moc"
