// Uniform sizes counted as stored, for the current employees the filters choose.
#include "reports/custody/people/UniformSizes.h"
#include "reports/custody/people/UniformSizesWindow.h"

#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace tav;
using namespace tav::custody;

namespace {

// Ana, Beto and Caio carry 42 in three spellings, and there are two kinds of absent size: Caio's
// GuardaPO is an empty string, Beto's Macacao is NULL. Eva is dismissed and has sizes that others
// have too, so counting her would raise a number rather than add an entry.
const char *const kSeed[] = {
    "INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Turma, Supervisores, Dt_Demissao, NCalca, NCamisa, NBota,"
    " GuardaPO, Macacao) VALUES"
    " ('00000001','Ana','X','Solda','Todas obras','Todas R',NULL,'42','m','38','P','P'),"
    " ('00000002','Beto','X','Solda','Norte','Todas R',NULL,' 42','M','38','P',NULL),"
    " ('00000003','Caio','X','Pintura','Norte','Sul',NULL,'42 ','M',NULL,'','G'),"
    " ('00000004','Duda','X','Pintura','Norte','Sul',NULL,NULL,'G','40','G','G'),"
    " ('00000005','Eva','X','Solda','Norte','Sul','2026-01-01','42','M','38','P','P')",
    "INSERT INTO setor (Setor) VALUES ('Solda'), ('Pintura')",
    "INSERT INTO super (Supervisores) VALUES ('Sul'), ('Todas R')",
};

// Gives one line such as "[]=1 [ 42]=1". The brackets make blanks inside a size visible, and the
// vector's order is kept, so the comparisons also test the sorting.
QString contagem(const QVector<SizeCount> &v)
{
    QStringList out;
    for (const SizeCount &c : v)
        out << QLatin1Char('[') + c.tamanho + QStringLiteral("]=") + QString::number(c.qtdade);
    return out.join(' ');
}

} // namespace

// counts tests UniformSizes::conta directly; windowCountsOnGerar tests when the window makes a new
// count and how it shows it. Both use the one database seeded in initTestCase.
class TestUniformSizes : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        for (const char *s : kSeed)
            QVERIFY2(tdb->exec(QString::fromUtf8(s)), s);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("setor");
        QTest::addColumn<QString>("gerencia");
        QTest::addColumn<QString>("supervisor");
        QTest::addColumn<QStringList>("pecas"); // calça, camisa, calçado, jaleco, macacão
        // Blanks before and after, and case, make sizes of their own; a null size is
        // the empty size; the dismissed employee is never counted.
        QTest::newRow("everyone") << "Todos os Setores" << "Todas as Gerencias" << "Todos os Supervisores"
                                  << QStringList{"[]=1 [ 42]=1 [42]=1 [42 ]=1", "[G]=1 [M]=2 [m]=1", "[]=1 [38]=2 [40]=1",
                                                 "[]=1 [G]=1 [P]=2", "[]=1 [G]=2 [P]=1"};
        // Pintura has Caio and Duda: the trousers are Caio's "42 " and Duda's NULL, and both
        // overalls are G, hence [G]=2.
        QTest::newRow("one sector") << "Pintura" << "Todas" << "Todos"
                                    << QStringList{"[]=1 [42 ]=1", "[G]=1 [M]=1", "[]=1 [40]=1", "[]=1 [G]=1", "[G]=2"};
        // A management beginning "Todas" means all; a supervisor beginning "Todas" filters.
        QTest::newRow("management Todas...") << "Todos" << "Todas obras" << "Todos"
                                             << QStringList{"[]=1 [ 42]=1 [42]=1 [42 ]=1", "[G]=1 [M]=2 [m]=1",
                                                            "[]=1 [38]=2 [40]=1", "[]=1 [G]=1 [P]=2", "[]=1 [G]=2 [P]=1"};
        // Ana and Beto are the two under Todas R, so each piece sums to 2. The row before is the
        // contrast: Todas obras is stored for Ana alone, yet all four are counted.
        QTest::newRow("supervisor Todas...") << "Todos" << "Todas" << "Todas R"
                                             << QStringList{"[ 42]=1 [42]=1", "[M]=1 [m]=1", "[38]=2", "[P]=2", "[]=1 [P]=1"};
    }
    void counts()
    {
        QFETCH(QString, setor);
        QFETCH(QString, gerencia);
        QFETCH(QString, supervisor);
        QFETCH(QStringList, pecas);
        PessoasFiltro f;
        f.setor = setor;
        f.gerencia = gerencia;
        f.supervisor = supervisor;
        f.encarregado = f.contrato = QStringLiteral("Todos");
        bool ok = false;
        const UniformSizes s = UniformSizes::conta(tdb->db(), f, &ok);
        QVERIFY(ok);
        // Pieces are compared by index, so the strings of each data row must follow the order of
        // the Peca values.
        for (int p = 0; p < UniformSizes::Pecas; ++p)
            QCOMPARE(contagem(s.pecas[p]), pecas.at(p));
    }

    void windowCountsOnGerar()
    {
        UniformSizesWindow w(tdb->db());
        QCOMPARE(w.lista(UniformSizesWindow::Gerencia)->currentText(), QStringLiteral("Todas as Gerencias"));
        QCOMPARE(w.lista(UniformSizesWindow::Setor)->count(), 3);
        // Opened counted: every box sums to the four current employees.
        for (int p = 0; p < UniformSizes::Pecas; ++p) {
            int soma = 0;
            // Column 0 holds the size and column 1 the count; the sum reaches 4 only because an
            // employee without a size is counted under the empty one.
            for (int r = 0; r < w.modelo(UniformSizes::Peca(p))->rowCount(); ++r)
                soma += w.modelo(UniformSizes::Peca(p))->item(r, 1)->text().toInt();
            QCOMPARE(soma, 4);
        }
        // A filter changes nothing until "Gerar".
        w.lista(UniformSizesWindow::Setor)->setCurrentText(QStringLiteral("Pintura"));
        // Four is the number of distinct trouser sizes among all current employees, 2 the number
        // in Pintura. The empty size sorts first, so "42 " is found in row 1.
        QCOMPARE(w.modelo(UniformSizes::Calca)->rowCount(), 4);
        w.botaoGera()->click();
        QCOMPARE(w.modelo(UniformSizes::Calca)->rowCount(), 2);
        QCOMPARE(w.modelo(UniformSizes::Calca)->item(1, 0)->text(), QStringLiteral("42 "));

        // At the window's opening size each grid shows both columns whole: the count
        // was cut off behind a scroll bar.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QList<QTableView *> grids = w.findChildren<QTableView *>();
        QCOMPARE(grids.size(), int(UniformSizes::Pecas));
        // A scroll bar maximum of 0 means that nothing lies outside the view; the second check
        // keeps the count's heading from being cut even when the columns fit.
        for (QTableView *g : grids) {
            QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
            QVERIFY(g->columnWidth(1) >= g->horizontalHeader()->sectionSizeHint(1));
        }
    }
};

QTEST_MAIN(TestUniformSizes)
#include "test_uniformsizes.moc"
