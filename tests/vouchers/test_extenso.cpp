// Amounts in words as the receipts and voucher lists print them.
#include "shell/helpers/Extenso.h"

#include <QtTest>

using namespace tav;

class TestExtenso : public QObject {
    Q_OBJECT
private slots:
    // The rows are named by the amount in Brazilian notation; each one pins a rule of Portuguese
    // number words.
    void valores_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0,01") << 0.01 << "um centavo";
        QTest::newRow("0,50") << 0.50 << "cinquenta centavos";
        // Singular for exactly one, both for real and for centavo; 2,00 already takes the plural.
        QTest::newRow("1,00") << 1.00 << "um real";
        QTest::newRow("2,00") << 2.00 << "dois reais";
        QTest::newRow("1,01") << 1.01 << "um real e um centavo";
        QTest::newRow("15,00") << 15.0 << "quinze reais";
        QTest::newRow("19,99") << 19.99 << "dezenove reais e noventa e nove centavos";
        QTest::newRow("21,00") << 21.0 << "vinte e um reais";
        // Exactly one hundred is cem; with anything after it, as in 101, it becomes cento.
        QTest::newRow("100,00") << 100.0 << "cem reais";
        QTest::newRow("101,10") << 101.10 << "cento e um reais e dez centavos";
        QTest::newRow("110,00") << 110.0 << "cento e dez reais";
        QTest::newRow("999,99") << 999.99 << "novecentos e noventa e nove reais e noventa e nove centavos";
        // One thousand is a bare mil, without um, while the million further down does take it.
        QTest::newRow("1.000,00") << 1000.0 << "mil reais";
        QTest::newRow("1.001,00") << 1001.0 << "mil e um reais";
        // The joining e comes before a last group that is below 100 or a round hundred: mil e um,
        // mil e cem. In 1.234 the last group is neither, so it follows mil directly.
        QTest::newRow("1.100,00") << 1100.0 << "mil e cem reais";
        QTest::newRow("1.234,56") << 1234.56 << "mil duzentos e trinta e quatro reais e cinquenta e seis centavos";
        QTest::newRow("2.000,00") << 2000.0 << "dois mil reais";
        QTest::newRow("21.500,00") << 21500.0 << "vinte e um mil e quinhentos reais";
        QTest::newRow("100.000,00") << 100000.0 << "cem mil reais";
        // A round million takes de before reais; with units after it, as in 1.000.001, the de goes
        // away.
        QTest::newRow("1.000.000,00") << 1000000.0 << "um milhão de reais";
        QTest::newRow("1.000.000,50") << 1000000.5 << "um milhão de reais e cinquenta centavos";
        QTest::newRow("1.000.001,00") << 1000001.0 << "um milhão e um reais";
        // The last group that is not zero here is the thousands, a round 200, so the e stands
        // before it.
        QTest::newRow("1.200.000,00") << 1200000.0 << "um milhão e duzentos mil reais";
        QTest::newRow("1.234.567,89")
            << 1234567.89
            << "um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete reais e oitenta e nove centavos";
        QTest::newRow("2.000.000,00") << 2000000.0 << "dois milhões de reais";
        QTest::newRow("1.000.000.000,00") << 1e9 << "um bilhão de reais";
        QTest::newRow("zero") << 0.0 << "zero reais";
        // Rounded to the nearest cent with halves going up: 0.5 of a cent becomes 1, not 0.
        QTest::newRow("arredonda 0,005") << 0.005 << "um centavo";
        // The sum is slightly more than 0.3 in binary, and rounding to cents must hide that.
        QTest::newRow("0,1 + 0,2") << (0.1 + 0.2) << "trinta centavos";
        QTest::newRow("negativo") << -2.5 << "menos dois reais e cinquenta centavos";
    }
    void valores()
    {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QCOMPARE(ValorPorExtenso(valor), texto);
    }
};

// No application object is created, since the function under test needs no event loop.
QTEST_APPLESS_MAIN(TestExtenso)
#include "test_extenso.moc"
