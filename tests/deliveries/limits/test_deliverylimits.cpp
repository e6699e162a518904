// The limits-exceeded report against a plain count of the same rows (history plus
// pending rounded half to even, misc pending only without a term number), equal rows
// only with the box, "Sem limite" never, the period not windowing; and the position
// group registry's refused duplicate and code check.
#include "data/Db.h"
#include "deliveries/limits/GroupLimits.h"
#include "deliveries/limits/LimitsExceeded.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::deliveries;

class TestDeliveryLimits : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    QSqlDatabase db() const { return tdb->db(); }

    void hist(const QString &tipo, const QString &code, const QString &mat, const QString &date, double q)
    {
        static int n = 0;
        QVERIFY(tdb->exec(QStringLiteral("INSERT INTO historicoenvios (Contador, Tipo, Codigo, Matricula, Data, Quantidade) "
                                         "VALUES (%1, '%2', '%3', '%4', '%5', %6)")
                              .arg(++n).arg(tipo, code, mat, date).arg(q)));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa) VALUES ('00000001', 'Ana', ''), ('00000002', 'Bruno', ''),"
                          "('00000003', 'Célia', '')"));
        // EPI 20: limit 2 monthly; EPI 21: limit 5 "Sem limite"; EPI 22: limit 1, unknown period.
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Limite, Periodo) VALUES ('00000020', 'Luva', 2, 'Mensal'),"
                          "('00000021', 'Bota', 5, 'Sem limite'), ('00000022', 'Capacete', 1, NULL), ('00000023', 'Óculos', 0, 'Mensal')"));
        QVERIFY(tdb->exec("INSERT INTO insumos (Codigo, Nome, Limite, Periodo) VALUES ('00000030', 'Pilha', 2.4, 'Anual')"));
        // Ana: 3 Luvas over a year (termed 1 + 1, pending 1); Bruno: exactly 2 (termed 1.5 + pending 0.5 -> 0, so 1.5 -> 2)
        hist("E", "00000020", "00000001", "2026-01-10", 1);
        hist("E", "00000020", "00000001", "2026-06-10", 1);
        hist("E", "00000020", "00000002", "2026-02-01", 1.5);
        hist("E", "00000020", "00000003", "2025-12-01", 9); // before the date
        hist("E", "00000021", "00000001", "2026-03-01", 50);
        hist("E", "00000023", "00000001", "2026-03-01", 50);
        hist("F", "00000020", "00000002", "2026-03-01", 50); // another kind's history
        QVERIFY(tdb->exec("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Quantidade) VALUES "
                          "('00000001', '00000020', '2026-11-01', 1), ('00000002', '00000020', '2026-11-01', 0.5),"
                          "('00000003', '00000022', '2026-11-01', 1.5), ('00000003', '00000022', '2026-11-02', 2.5)"));
        // Misc: termed 1 through history, pending 1.5 -> 2 without a term; a row with term 0 and one with a term don't count.
        hist("I", "00000030", "00000001", "2026-05-01", 1);
        // Tools: rows without an employee number (history 2, pending 1.5 -> 2) are one pair, as one group.
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome, Limite, Periodo) VALUES ('00000040', 'Trena', 3, 'Mensal')"));
        hist("F", "00000040", "", "2026-03-01", 2);
        QVERIFY(tdb->exec("UPDATE historicoenvios SET Matricula = NULL WHERE Codigo = '00000040'"));
        QVERIFY(tdb->exec("INSERT INTO ferramentas (Matricula, Codigo, Data, Quantidade) VALUES (NULL, '00000040', '2026-11-01', 1.5)"));
        QVERIFY(tdb->exec("INSERT INTO saidainsumos (Matricula, Codigo, Data, Quantidade, NumeroTermo) VALUES "
                          "('00000001', '00000030', '2026-11-01', 1.5, NULL), ('00000001', '00000030', '2026-11-01', 7, 0),"
                          "('00000002', '00000030', '2026-11-01', 7, 12)"));
    }

    void report_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("iguais");
        QTest::addColumn<QStringList>("rows"); // code:employee:deliveries:limit:days
        QTest::newRow("EPI above") << "E" << false
                                   << QStringList{"00000020:00000001:3:2:30", "00000022:00000003:4:1:0"};
        QTest::newRow("EPI with equal") << "E" << true
                                        << QStringList{"00000020:00000001:3:2:30", "00000020:00000002:1.5:2:30",
                                                       "00000022:00000003:4:1:0"};
        QTest::newRow("misc") << "I" << false << QStringList{"00000030:00000001:3:2:360"};
        QTest::newRow("tools") << "F" << false << QStringList{"00000040::4:3:30"};
    }
    void report()
    {
        QFETCH(QString, kind);
        QFETCH(bool, iguais);
        QFETCH(QStringList, rows);
        bool ok = false;
        const QVector<LimitRow> got = LimitsExceeded(db()).consulta(*itemkind::fromLetter(kind), QDate(2026, 1, 1), iguais, &ok);
        QVERIFY(ok);
        QStringList texts;
        for (const LimitRow &r : got)
            texts << QStringLiteral("%1:%2:%3:%4:%5").arg(r.codigo, r.matricula).arg(r.entregas).arg(r.limite).arg(r.periodicidade);
        QCOMPARE(texts, rows);
        for (const LimitRow &r : got)
            QCOMPARE(r.empregado.isEmpty(), r.matricula.isEmpty());
    }

    // The grouped figure equals a plain per-row count of the same rows.
    void matchesAPlainCount()
    {
        const QVector<LimitRow> got = LimitsExceeded(db()).consulta(itemkind::epis(), QDate(2026, 1, 1), true);
        for (const LimitRow &r : got) {
            double plain = tdb->scalar(QStringLiteral("SELECT COALESCE(SUM(Quantidade), 0) FROM historicoenvios WHERE Tipo = 'E' "
                                                      "AND Codigo = '%1' AND Matricula = '%2' AND Data >= '2026-01-01'")
                                           .arg(r.codigo, r.matricula)).toDouble();
            QSqlQuery q(db());
            QVERIFY(q.exec(QStringLiteral("SELECT Quantidade FROM aenviarepi WHERE Codigo = '%1' AND Matricula = '%2' "
                                          "AND DataCriacao >= '2026-01-01'").arg(r.codigo, r.matricula)));
            while (q.next())
                plain += arredondaPar(q.value(0).toDouble());
            QCOMPARE(r.entregas, plain);
        }
        QCOMPARE(LimitsExceeded(db()).primeiraData(), QDate(2025, 12, 1));
        QCOMPARE(LimitsExceeded::totDias(QDate(2026, 12, 1), QDate(2026, 12, 19)), QStringLiteral("Tot dias: 18"));
    }

    // The group registry: a repeated triple is refused with a message, an edit saves,
    // the code check by kind, a kind that does not match its code gives no name.
    void groupRegistry()
    {
        QVERIFY(tdb->exec("INSERT INTO grupo (grupo) VALUES ('Obra'), ('Escritório')"));
        GroupLimitRegistry reg(db());
        GroupLimitRow row;
        row.grupo = "Obra";
        row.codigo = "00000020";
        row.vidautil = 30;
        row.limite = 2.0;
        row.periodo = "Mensal";
        QString msg;
        QVERIFY2(reg.salva(std::nullopt, row, &msg), qPrintable(msg));
        QVERIFY(!reg.salva(std::nullopt, row, &msg));
        QCOMPARE(msg, QStringLiteral("Já existe um registro para o grupo Obra, tipo E e código 00000020."));
        GroupLimitRow other = row;
        other.tipo = "F"; // a tool code that is an EPI
        QVERIFY(reg.salva(std::nullopt, other, &msg));
        GroupLimitRow edited = other;
        edited.tipo = "E"; // would repeat the first triple
        QVERIFY(!reg.salva(other, edited, &msg));
        edited.grupo = "Escritório";
        QVERIFY2(reg.salva(other, edited, &msg), qPrintable(msg));
        const QVector<GroupLimitRow> rows = reg.linhas();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].grupo, QStringLiteral("Escritório"));
        QCOMPARE(rows[0].nome, QStringLiteral("Luva"));
        QCOMPARE(reg.grupos(), (QStringList{"Escritório", "Obra"}));
        QCOMPARE(reg.verificaCodigo("E", "00000020"), QString());
        QCOMPARE(reg.verificaCodigo("F", "00000020"), QStringLiteral("Ferramenta não cadastrada!"));
        QCOMPARE(reg.verificaCodigo("I", "00000099"), QStringLiteral("Item não cadastrado!"));
        QCOMPARE(reg.exclui(rows[0]), 1);
        QCOMPARE(reg.exclui(rows[0]), 0);
    }
};

QTEST_GUILESS_MAIN(TestDeliveryLimits)
#include "test_deliverylimits.moc"
