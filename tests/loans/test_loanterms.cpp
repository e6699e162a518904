// Loan terms against the real database: numbers from their own counters, never two
// terms on one number even from two workstations, and a term stamped on every printed
// line or on none.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "loans/terms/core/LoanTermDocument.h"
#include "loans/terms/core/LoanTermIssue.h"
#include "tests/support/TestDatabase.h"

#include <QSet>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::loans;

class TestLoanTerms : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;

    int counter(const char *column)
    {
        return tdb->scalar(QStringLiteral("SELECT %1 FROM numeros WHERE registro = 1").arg(QLatin1String(column))).toInt();
    }
    // Holder 12 of entity 001: tools 1 and 2 untermed (2 already returned), 3 termed,
    // 4 returned and termed; an EPI untermed; holder 13 a tool untermed.
    void seedLoans()
    {
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Quantidade, DataEntrega, "
                          "NumResp, DataDevol, NumDevol, Contrato) VALUES "
                          "(1, '00000012', '001', '00000002', 'F', 1.5, '2026-03-02', NULL, NULL, NULL, 'C1'), "
                          "(2, '00000012', '001', '00000001', 'F', 1, '2026-03-03', NULL, '2026-03-05', NULL, 'C1'), "
                          "(3, '00000012', '001', '00000001', 'F', 2, '2026-03-01', 5, NULL, NULL, 'C1'), "
                          "(4, '00000012', '001', '00000002', 'F', 1, '2026-03-01', 5, '2026-03-04', NULL, 'C1'), "
                          "(5, '00000012', '001', '00000010', 'E', 3, '2026-03-01', NULL, NULL, NULL, NULL), "
                          "(6, '00000013', '001', '00000001', 'F', 1, '2026-03-01', NULL, NULL, NULL, NULL)"));
    }
    QString stamps(const char *column)
    {
        return tdb->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Numero, '=', COALESCE(%1, '-')) ORDER BY Numero) "
                                          "FROM emprestimos").arg(QLatin1String(column))).toString();
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        QVERIFY(tdb->exec("INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('001', 'Alfa')"));
        QVERIFY(tdb->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome, Cargo) VALUES "
                          "('00000012', '001', 'Rui', 'Pedreiro'), ('00000013', '001', 'Ana', 'Mestre')"));
        QVERIFY(tdb->exec("INSERT INTO itens (Codigo, Nome) VALUES ('00000001', 'Furadeira'), ('00000002', 'Alicate')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome) VALUES ('00000010', 'Luva')"));
        QVERIFY(tdb->exec("INSERT INTO contratos (Contrato, Descricao) VALUES ('C1', 'Obra Norte'), ('C2', 'Obra Sul')"));
    }
    void cleanupTestCase() { tdb.reset(); }
    void init()
    {
        QVERIFY(tdb->exec("DELETE FROM emprestimos"));
        QVERIFY(tdb->exec("UPDATE numeros SET NTEmprestimo = 0, NDEmprestimo = 0"));
    }

    // A responsibility term stamps the holder's untermed loans of its kind (a returned
    // one too) and nothing else; a return term its returned, unreturn-termed ones. Each
    // type counts on its own counter.
    void issueStampsItsLines()
    {
        seedLoans();
        LoanTermIssue issue(tdb->db());
        QVector<int> shown;
        int shownNumber = -1;
        const auto show = [&](const LoanTermContent &c) {
            shown.clear();
            for (const LoanTermLine &l : c.lines)
                shown << l.numero;
            shownNumber = c.numero;
            // Nothing is stamped while the preview is open.
            QCOMPARE(tdb->count("emprestimos", QStringLiteral("%1 = %2")
                                                   .arg(c.type == TermType::Return ? "NumDevol" : "NumResp")
                                                   .arg(c.numero)),
                     0);
        };
        LoanTermResult r = issue.issue(TermType::Responsibility, itemkind::tools(), "00000012", "001",
                                       LoanTermOrder::DataEntrega, show);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.numero, 1);
        QCOMPARE(shownNumber, 1);
        QCOMPARE(shown, (QVector<int>{1, 2}));
        QCOMPARE(stamps("NumResp"), QString("1=1,2=1,3=5,4=5,5=-,6=-"));
        // The EPI term takes the next number of the same counter.
        r = issue.issue(TermType::Responsibility, itemkind::epis(), "00000012", "001", LoanTermOrder::Codigo, show);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.numero, 2);
        QCOMPARE(counter("NDEmprestimo"), 0);
        // The return term: loans 2 and 4, by return date.
        r = issue.issue(TermType::Return, itemkind::tools(), "00000012", "001", LoanTermOrder::Codigo, show);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.numero, 1);
        QCOMPARE(shown, (QVector<int>{4, 2}));
        QCOMPARE(stamps("NumDevol"), QString("1=-,2=1,3=-,4=1,5=-,6=-"));
        QCOMPARE(counter("NTEmprestimo"), 2);
        // Nothing left: the responsibility term stops with the message and spends its
        // number; an empty return term prints and spends its number.
        shownNumber = -1;
        r = issue.issue(TermType::Responsibility, itemkind::tools(), "00000012", "001", LoanTermOrder::Codigo, show);
        QVERIFY(!r.ok && r.noLines);
        QCOMPARE(r.message, QString("Nenhum envio para este titular"));
        QCOMPARE(shownNumber, -1);
        QCOMPARE(counter("NTEmprestimo"), 3);
        r = issue.issue(TermType::Return, itemkind::tools(), "00000012", "001", LoanTermOrder::Codigo, show);
        QVERIFY(r.ok && !r.stamped);
        QCOMPARE(shownNumber, 2);
        QVERIFY(shown.isEmpty());
    }

    void contractRule_data()
    {
        QTest::addColumn<QString>("contracts"); // of holder 12's tool loans
        QTest::addColumn<QString>("expected");
        QTest::newRow("one known code") << "C1,C1" << "Obra Norte";
        QTest::newRow("two codes") << "C1,C2" << "DIVERSOS";
        QTest::newRow("unknown code") << "X9" << "DIVERSOS";
        QTest::newRow("none") << "" << "DIVERSOS";
        QTest::newRow("a code and none") << "C1," << "DIVERSOS";
    }
    void contractRule()
    {
        QFETCH(QString, contracts);
        QFETCH(QString, expected);
        int n = 10;
        for (const QString &c : contracts.split(QLatin1Char(','))) {
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Contrato) "
                                             "VALUES (%1, '00000012', '001', '00000001', 'F', %2)")
                                  .arg(n++)
                                  .arg(c.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + c + QLatin1Char('\''))));
        }
        // Another kind's and another holder's contracts play no part.
        QVERIFY(tdb->exec("INSERT INTO emprestimos (Numero, Matricula, Empresa, Codigo, Tipo, Contrato) VALUES "
                          "(30, '00000012', '001', '00000010', 'E', 'C2'), (31, '00000013', '001', '00000001', 'F', 'C2')"));
        QCOMPARE(LoanTermIssue(tdb->db()).contract(itemkind::tools(), "00000012", "001"), expected);
    }

    // The holder from its own row; a holder missing prints empty fields.
    void holderOfTheTerm()
    {
        seedLoans();
        LoanTermIssue issue(tdb->db());
        LoanTermContent c;
        QString error;
        QVERIFY(issue.read(TermType::Responsibility, itemkind::tools(), "00000013", "001", LoanTermOrder::Codigo, &c, &error));
        QCOMPARE(c.holder.nome, QString("Ana"));
        QCOMPARE(c.holder.cargo, QString("Mestre"));
        QVERIFY(issue.read(TermType::Responsibility, itemkind::tools(), "00000099", "001", LoanTermOrder::Codigo, &c, &error));
        QVERIFY(c.holder.nome.isEmpty() && c.lines.isEmpty());
    }

    // A counter set back onto a number a loan carries is refused before anything shows.
    void counterSetBackRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("responsibility") << int(TermType::Responsibility);
        QTest::newRow("return") << int(TermType::Return);
    }
    void counterSetBackRefused()
    {
        QFETCH(int, type);
        seedLoans();
        QVERIFY(tdb->exec("UPDATE emprestimos SET NumDevol = 5 WHERE Numero = 4"));
        QVERIFY(tdb->exec("UPDATE numeros SET NTEmprestimo = 4, NDEmprestimo = 4"));
        bool shown = false;
        const LoanTermResult r = LoanTermIssue(tdb->db()).issue(TermType(type), itemkind::tools(), "00000012", "001",
                                                                LoanTermOrder::Codigo,
                                                                [&](const LoanTermContent &) { shown = true; });
        QVERIFY(!r.ok);
        QVERIFY(!shown);
        QCOMPARE(r.numero, 5);
        QVERIFY2(r.message.contains("já está registrado"), qPrintable(r.message));
        QCOMPARE(stamps("NumResp"), QString("1=-,2=-,3=5,4=5,5=-,6=-"));
        QCOMPARE(stamps("NumDevol"), QString("1=-,2=-,3=-,4=5,5=-,6=-"));
    }

    // While the term is on the screen another workstation changes one of its lines: the
    // term stamps nothing, says so, and its number stays spent. Another workstation's
    // whole term for the same holder and kind wins.
    void lineChangedDuringPreview_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("loan cancelled") << "DELETE FROM emprestimos WHERE Numero = 2";
        QTest::newRow("other term") << "other";
    }
    void lineChangedDuringPreview()
    {
        QFETCH(QString, meanwhile);
        seedLoans();
        QSqlDatabase other = tdb->connect(QStringLiteral("workstation2"));
        QVERIFY(other.isOpen());
        int otherNumber = 0;
        const LoanTermResult r = LoanTermIssue(tdb->db()).issue(
            TermType::Responsibility, itemkind::tools(), "00000012", "001", LoanTermOrder::Codigo,
            [&](const LoanTermContent &) {
                if (meanwhile == "other") {
                    const LoanTermResult o = LoanTermIssue(other).issue(TermType::Responsibility, itemkind::tools(),
                                                                        "00000012", "001", LoanTermOrder::Codigo, {});
                    QVERIFY2(o.ok, qPrintable(o.message));
                    otherNumber = o.numero;
                } else {
                    QSqlQuery q(other);
                    QVERIFY(q.exec(meanwhile));
                }
            });
        QVERIFY(!r.ok);
        QCOMPARE(r.numero, 1);
        QVERIFY2(r.message.contains("não foi registrado"), qPrintable(r.message));
        QCOMPARE(tdb->count("emprestimos", "NumResp = 1"), 0);
        if (meanwhile == "other") {
            QCOMPARE(otherNumber, 2);
            QCOMPARE(stamps("NumResp"), QString("1=2,2=2,3=5,4=5,5=-,6=-"));
        } else {
            QCOMPARE(tdb->count("emprestimos", "Numero = 1 AND NumResp IS NULL"), 1);
        }
    }

    // A statement failing in the middle of the stamping leaves every line unstamped.
    void failureMidStampStampsNothing()
    {
        seedLoans();
        QVERIFY(tdb->exec("CREATE TRIGGER falha_termo BEFORE UPDATE ON emprestimos FOR EACH ROW "
                          "IF NEW.Numero = 2 AND NEW.NumResp IS NOT NULL THEN "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha no meio'; END IF"));
        const LoanTermResult r = LoanTermIssue(tdb->db()).issue(TermType::Responsibility, itemkind::tools(), "00000012",
                                                                "001", LoanTermOrder::Codigo, {});
        QVERIFY(tdb->exec("DROP TRIGGER falha_termo"));
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains("falha no meio"), qPrintable(r.message));
        QCOMPARE(tdb->count("emprestimos", "NumResp = 1"), 0);
        QCOMPARE(counter("NTEmprestimo"), 1);
    }

    // A failed read shows the database's error and prints nothing.
    void failedReadPrintsNothing()
    {
        seedLoans();
        QVERIFY(tdb->exec("RENAME TABLE itens TO itens_fora"));
        bool shown = false;
        const LoanTermResult r = LoanTermIssue(tdb->db()).issue(TermType::Responsibility, itemkind::tools(), "00000012",
                                                                "001", LoanTermOrder::Codigo,
                                                                [&](const LoanTermContent &) { shown = true; });
        QVERIFY(tdb->exec("RENAME TABLE itens_fora TO itens"));
        QVERIFY(!r.ok);
        QVERIFY(!shown);
        QVERIFY2(r.message.contains("itens"), qPrintable(r.message));
        QCOMPARE(tdb->count("emprestimos", "NumResp = 1"), 0);
    }

    // Workstations taking loan term numbers at once never share one.
    void concurrentNumbersNeverRepeat()
    {
        constexpr int perThread = 40;
        QVector<QVector<int>> taken(3);
        QStringList errors;
        QMutex mutex;
        QList<QThread *> threads;
        for (int t = 0; t < taken.size(); ++t) {
            threads << QThread::create([&, t] {
                const QString name = QStringLiteral("numbering%1").arg(t);
                {
                    QSqlDatabase db = tdb->connect(name);
                    terms::TermNumbering numbering(db);
                    for (int i = 0; i < perThread; ++i) {
                        const terms::TakenNumber n = numbering.takeLoan(i % 2 ? TermType::Return : TermType::Responsibility);
                        if (!n.ok) {
                            QMutexLocker lock(&mutex);
                            errors << n.error;
                        }
                        taken[t] << (i % 2 ? -n.numero : n.numero);
                    }
                    db.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
        }
        for (QThread *th : threads)
            th->start();
        for (QThread *th : threads) {
            th->wait();
            delete th;
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        QSet<int> all;
        for (const QVector<int> &v : taken)
            for (int n : v)
                all.insert(n);
        QCOMPARE(all.size(), 3 * perThread);
        QCOMPARE(counter("NTEmprestimo"), 3 * perThread / 2);
        QCOMPARE(counter("NDEmprestimo"), 3 * perThread / 2);
    }

    // The header rule of window 109 on a term: no row keeps the loan title with empty
    // code and revision and writes nothing; a row with an empty title gets the
    // employees' built-in title written; a coded row gives its title, code and revision.
    void headerRule_data()
    {
        QTest::addColumn<QString>("row"); // VALUES of (Codigo, nomerelato, Revisao); empty: none
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QString>("stored"); // nomerelato afterwards
        QTest::newRow("no row") << "" << "TERMO DE DEVOLUÇÃO DE EMPRÉSTIMO - FERRAMENTA" << "" << "" << "";
        QTest::newRow("empty title") << "'REL-0109', '', 2" << "TERMO DE DEVOLUÇÃO - FERRAMENTA" << "REL-0109" << "2"
                                     << "TERMO DE DEVOLUÇÃO - FERRAMENTA";
        QTest::newRow("coded row") << "'REL-0110', 'DEVOLUÇÃO DE FERRAMENTAS CEDIDAS', 3"
                                   << "DEVOLUÇÃO DE FERRAMENTAS CEDIDAS" << "REL-0110" << "3"
                                   << "DEVOLUÇÃO DE FERRAMENTAS CEDIDAS";
    }
    void headerRule()
    {
        QFETCH(QString, row);
        QFETCH(QString, title);
        QFETCH(QString, code);
        QFETCH(QString, revision);
        QFETCH(QString, stored);
        QVERIFY(tdb->exec("DELETE FROM isorelato"));
        // Another report's row of the same window plays no part.
        QVERIFY(tdb->exec("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) VALUES "
                          "(109, 'TermoFerramenta', 'REL-0999', 'OUTRO', 9)"));
        if (!row.isEmpty())
            QVERIFY(tdb->exec(QStringLiteral("INSERT INTO isorelato (Numero, Nome, Codigo, nomerelato, Revisao) VALUES "
                                             "(109, 'TermoDevolFerr', %1)").arg(row)));
        LoanTermDocument doc;
        doc.layout = loanLayoutFor(TermType::Return, 'F', false);
        QCOMPARE(loanTitleKey(doc.layout), QString("DevFER_E"));
        applyLoanHeaderRule(tdb->db(), &doc, QStringLiteral("TERMO DE DEVOLUÇÃO DE EMPRÉSTIMO - FERRAMENTA"));
        QCOMPARE(doc.title, title);
        QCOMPARE(doc.code, code);
        QCOMPARE(doc.revision, revision);
        QCOMPARE(tdb->scalar("SELECT COUNT(*) FROM isorelato").toInt(), row.isEmpty() ? 1 : 2);
        if (!row.isEmpty())
            QCOMPARE(tdb->scalar("SELECT nomerelato FROM isorelato WHERE Nome = 'TermoDevolFerr'").toString(), stored);
    }
};

QTEST_GUILESS_MAIN(TestLoanTerms)
#include "test_loanterms.moc"
