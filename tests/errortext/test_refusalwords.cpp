// A value the server refuses reaches the clerk in the program's words, naming the
// field (or the caption the window gives it), with nothing written; the server's own
// text goes to the box's detail and to LogErro.txt. First the refusals themselves, on
// statements the real server refuses; then the writers, each text field with an emoji
// and with a text longer than its column.
#include "data/Db.h"
#include "data/ErrorText.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "loans/core/LoanRecorder.h"
#include "loans/core/LoanRegistry.h"
#include "maintenance/sending/MaintenanceRecorder.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "purchasing/purchases/core/PurchaseInvoice.h"
#include "purchasing/purchases/core/PurchaseRecorder.h"
#include "purchasing/requests/SupplierRequests.h"
#include "purchasing/transfers/WarehouseTransfers.h"
#include "shell/session/Session.h"
#include "stock/core/LocationRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QtTest>
#include <functional>
#include <memory>

using namespace tav;

namespace {
// Provokes refusals on a real server and follows them to the text a clerk would read. The first
// tests run plain statements on a small table of their own and check db::errorText,
// db::withCaptions, the log and the message box's detail. The table-driven writers test then gives
// each recorder one bad text field, takes the message it returns, and compares row counts, stock
// and names with those read just before. The writers share the records seeded in initTestCase, so
// a refused save must leave them as they were for the next row.
const QString kEmoji = QString::fromUtf8("Troca \xF0\x9F\x94\xA7");

QString logPath() { return paths::dataFile(QStringLiteral("LogErro.txt")); }
// Read as bytes, so that line endings can be compared exactly. A missing log gives an empty array.
QByteArray logText()
{
    QFile f(logPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Holds the test database and one open loan, both prepared in initTestCase and used by the data
// rows that follow.
class TestRefusalWords : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Number of the loan made in initTestCase, which the "loan return" rows try to give back.
    int m_loan = 0;

    // Runs a statement that is expected to fail and hands back its error. One the server accepts
    // gives a default QSqlError, which then fails the caller's checks.
    QSqlError refusalOf(const QString &sql, const QVariantMap &binds)
    {
        db::Query q(tdb->db());
        if (q.run(sql, binds))
            return QSqlError();
        return q.lastError();
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<test::TestDatabase>();
        QVERIFY2(tdb->isValid(), qPrintable(tdb->error()));
        // One column for each sort of refusal. Nome uses MySQL's utf8, which holds at most three
        // bytes a character and so refuses the four-byte emoji. Texto4 is utf8mb4, with the same
        // length of 10.
        QVERIFY(tdb->exec("CREATE TABLE palavras (Nome VARCHAR(10), Qtd SMALLINT, Dia DATE, Texto4 VARCHAR(10) "
                          "CHARACTER SET utf8mb4) DEFAULT CHARSET=utf8"));
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('A1')"));
        QVERIFY(tdb->exec("INSERT INTO empregados (Matricula, Nome, Empresa, Setor, Supervisores) VALUES "
                          "('00000001', 'Ana', '', 'Obra 1', 'Carlos')"));
        QVERIFY(tdb->exec("INSERT INTO epi (Codigo, Nome, Quantidade, Tipo_de_Uso, Unidade) VALUES "
                          "('00000020', 'Luva', 5, 'Individual', 'PAR')"));
        // Stock for the recorders that take items out of A1. With 5 pairs there, a delivery or
        // loan of one is not turned down for want of stock before the text field matters.
        QVERIFY(tdb->exec("INSERT INTO estoquee (Codigo, Local, Quantidade) VALUES ('00000020', 'A1', 5)"));
        QVERIFY(tdb->exec("INSERT INTO ecorrelatas (Codigo, Nome) VALUES ('001', 'Alfa')"));
        QVERIFY(tdb->exec("INSERT INTO funciconexo (Matricula, Empresa, Nome) VALUES ('00000012', '001', 'Rui')"));
        QVERIFY(tdb->exec("INSERT INTO fornecedores (Codigo, Nome) VALUES ('00001', 'Sul')"));
        // Invoice 500 of supplier 00001 is the header the purchase line rows refer to; its date
        // matches the one they give.
        QVERIFY(tdb->exec("INSERT INTO notascompra (NotaFiscal, Fornecedor, Data) VALUES ('500', '00001', '2026-03-01')"));
        // Transfer 1, like request 1 below, is the header for the line rows. The header rows use
        // number 2.
        QVERIFY(tdb->exec("INSERT INTO regtransfere (Numero, Data, Destinatario) VALUES (1, '2026-03-01', 'Obra Norte')"));
        QVERIFY(tdb->exec("INSERT INTO regrequisita (Numero, Data, Fornecedor) VALUES (1, '2026-03-01', '00001')"));
        // A loan to return.
        loans::LendRequest r;
        r.kind = &itemkind::epis();
        // The holder is seeded as 00000012; the loan accepts the short form.
        r.matricula = "12";
        r.empresa = "001";
        r.codigo = "00000020";
        r.local = "A1";
        r.motivo = "Obra";
        r.usuario = "ana";
        r.hora = "08:15";
        r.quantidade = 1;
        const auto o = loans::LoanRecorder(tdb->db()).lend(r);
        // The loan has to succeed, or the return rows would be refused for a missing loan and not
        // for their text.
        QVERIFY2(o.ok(), qPrintable(o.message));
        m_loan = o.numero;
    }

    // Each refusal of a typed value, as the server gives it: the program's words with
    // the column, or its caption; the server's text kept apart, logged, and under the box.
    void refusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        // Only %1 is filled in here, with the column name; :v stays for the bound value.
        const QString ins = QStringLiteral("INSERT INTO palavras (%1) VALUES (:v)");
        QTest::newRow("characters") << ins.arg("Nome") << QVariant(kEmoji) << 1366
                                    << "O valor informado para o campo Nome tem caracteres que o banco de dados não aceita; nada foi gravado.";
        // Eleven characters against a column of ten, the smallest excess there is.
        QTest::newRow("too long") << ins.arg("Texto4") << QVariant(QString(11, 'x')) << 1406
                                  << "O valor informado para o campo Texto4 é maior do que o campo comporta; nada foi gravado.";
        // 1e6 is far above 32767, the largest signed SMALLINT.
        QTest::newRow("out of range") << ins.arg("Qtd") << QVariant(1e6) << 1264
                                      << "O valor informado para o campo Qtd está fora dos limites do campo; nada foi gravado.";
        QTest::newRow("impossible date") << ins.arg("Dia") << QVariant("2027-02-31") << 1292
                                         << "O valor informado para o campo Dia não é válido; nada foi gravado.";
        // The same code 1366 as the emoji row but other words, so the code alone cannot choose the
        // sentence; the rest of the server's text has to count too.
        QTest::newRow("not a number") << ins.arg("Qtd") << QVariant("doze") << 1366
                                      << "O valor informado para o campo Qtd não é válido; nada foi gravado.";
        // A comparison fails on collations and the server names no column, so the sentence has no
        // field either. The server uses a different code for each form: 1267 for "=", 1270 for a
        // list of two, 1271 for a longer list. All three must give the same words.
        QTest::newRow("characters compared in a look-up")
            << QStringLiteral("SELECT 1 FROM palavras WHERE Nome = :v") << QVariant(kEmoji) << 1267
            << "O valor informado tem caracteres que o banco de dados não aceita; nada foi gravado.";
        QTest::newRow("characters compared in a list of two")
            << QStringLiteral("SELECT 1 FROM palavras WHERE Nome IN (:v, 'b')") << QVariant(kEmoji) << 1270
            << "O valor informado tem caracteres que o banco de dados não aceita; nada foi gravado.";
        QTest::newRow("characters compared in a longer list")
            << QStringLiteral("SELECT 1 FROM palavras WHERE Nome IN (:v, 'b', 'c')") << QVariant(kEmoji) << 1271
            << "O valor informado tem caracteres que o banco de dados não aceita; nada foi gravado.";
    }
    void refusals()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(int, code);
        QFETCH(QString, words);
        // The count of log entries further down is only right when the log starts empty.
        QFile::remove(logPath());
        const QSqlError e = refusalOf(sql, {{"v", value}});
        QCOMPARE(db::errorCode(e), code);
        QVERIFY(db::isValueRefusal(e));
        // The server's own text, which must be absent from the clerk's message but present in the
        // log and in the box's detail.
        const QString server = db::serverText(e);
        test::ScriptedPrompt prompt;
        const QString text = db::errorText(e);
        QCOMPARE(text, words);
        QVERIFY(!text.contains(server));
        // Logged once however often the same refusal is worded.
        QCOMPARE(db::errorText(e), words);
        // errorText was called twice with this error, yet the log holds one entry for it.
        QCOMPARE(logText().count(server.toLatin1()), 1);
        // The entry closes with the server's text and a CRLF, with nothing after it.
        QVERIFY2(logText().endsWith(server.toLatin1() + "\r\n"), logText().constData());
        // The box the window shows gets the server's text as its detail, even worded inside a longer message.
        error(QStringLiteral("Falha ao gravar.\n") + text);
        // No detail is passed to error(); it is found from the worded refusal inside the message,
        // even with a lead-in line before it.
        QCOMPARE(prompt.lastDetail(), server);
        // Holds for the look-up rows as well: their statements are refused although the table has
        // no row to compare.
        QCOMPARE(tdb->count("palavras"), 0);
    }

    // The window's caption names the field; a refusal naming no column takes the one caption given.
    void captions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("words");
        // The caption is keyed "nome" while the server names the column Nome, so the match must
        // ignore case.
        QTest::newRow("named column, caption in another case")
            << QStringLiteral("INSERT INTO palavras (Nome) VALUES (:v)") << QVariant(QString(11, 'y'))
            << "O valor informado para o campo Nome do local é maior do que o campo comporta; nada foi gravado.";
        // With no column to match, the single caption given is taken to be the field concerned.
        QTest::newRow("no column named")
            << QStringLiteral("SELECT 1 FROM palavras WHERE Nome = :v") << QVariant(kEmoji)
            << "O valor informado para o campo Nome do local tem caracteres que o banco de dados não aceita; nada foi gravado.";
    }
    void captions()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(QString, words);
        const QSqlError e = refusalOf(sql, {{"v", value}});
        // One entry only; that is what allows a refusal without a column name to be tied to a
        // field.
        const QHash<QString, QString> captions{{QStringLiteral("nome"), QStringLiteral("Nome do local")}};
        QCOMPARE(db::errorText(e, captions), words);
        // The same from the text a transaction handed back; its detail follows it.
        test::ScriptedPrompt prompt;
        // Worded without captions, as a lower layer with no knowledge of the window would return
        // it. withCaptions must then reach the same sentence as giving the captions at once.
        const QString handedBack = db::errorText(e);
        QCOMPARE(db::withCaptions(handedBack, captions), words);
        // The sentence with the caption differs from the one first worded, and the box must still
        // find the server's text for it.
        error(words);
        QCOMPARE(prompt.lastDetail(), db::serverText(e));
        // A caption of another column, or a text that is no refusal, changes nothing.
        QCOMPARE(db::withCaptions(handedBack, {{QStringLiteral("Qtd"), QStringLiteral("Quantidade")}}).startsWith(
                     QStringLiteral("O valor informado para o campo Nome ")),
                 handedBack.startsWith(QStringLiteral("O valor informado para o campo Nome ")));
        // A text that is not a worded refusal comes back unchanged, so callers can pass any
        // message through.
        QCOMPARE(db::withCaptions(QStringLiteral("Outro erro"), captions), QStringLiteral("Outro erro"));
    }

    // Anything else is the server's text as it stands.
    void otherErrorsStandAsTheServerGivesThem()
    {
        QVERIFY(tdb->exec("INSERT INTO localizacao (Localizacao) VALUES ('Dup')"));
        const QSqlError e = refusalOf(QStringLiteral("INSERT INTO localizacao (Localizacao) VALUES (:v)"), {{"v", "Dup"}});
        // 1062 is MySQL's duplicate key error: the value itself is acceptable and only clashes
        // with an existing row. It is therefore no value refusal and keeps the server's text.
        QCOMPARE(db::errorCode(e), 1062);
        QVERIFY(!db::isValueRefusal(e));
        QCOMPARE(db::errorText(e), db::serverText(e));
        // Takes the extra location out again, so the writers tests find only the seeded A1.
        QVERIFY(tdb->exec("DELETE FROM localizacao WHERE Localizacao = 'Dup'"));
    }

    // Every writer named: an emoji and a text longer than its column in each text field.
    void writers_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("field"); // the field the writer is given the value in
        QTest::addColumn<bool>("tooLong");  // else an emoji
        QTest::addColumn<QString>("named"); // what the message names
        QTest::addColumn<QString>("table"); // nothing more written there
        // One field of one writer: the branch of writers() to run, the field that gets the bad
        // value, the name expected in the message, and the table whose row count must stay the
        // same.
        struct W {
            const char *writer, *field, *named, *table;
        };
        // The field and the name in the message can differ. The reason for returning a loan is
        // given as "motivo" but reported as Motivodevol, because the loan's row has a separate
        // column for it, and "nf" is reported as "NF Remessa".
        const W writers[] = {
            {"delivery", "motivo", "Motivo", "aenviarepi"},
            {"delivery", "contrato", "Contrato", "aenviarepi"},
            {"delivery", "recibo", "Recibo", "aenviarepi"},
            {"loan", "motivo", "Motivo", "emprestimos"},
            {"loan", "contrato", "Contrato", "emprestimos"},
            {"loan return", "motivo", "Motivodevol", "emprestimos"},
            {"holder", "nome", "Nome", "funciconexo"},
            {"holder", "rg", "RG", "funciconexo"},
            {"holder", "cargo", "Cargo", "funciconexo"},
            {"holder rename", "nome", "Nome", "funciconexo"},
            {"entity", "nome", "Nome", "ecorrelatas"},
            {"location", "nome", "Localizacao", "localizacao"},
            {"location rename", "nome", "Localizacao", "localizacao"},
            {"purchase header", "documento", "DocumentoCompra", "notascompra"},
            {"purchase header", "contrato", "Contrato", "notascompra"},
            {"purchase header", "pedido", "Pedido", "notascompra"},
            {"purchase line", "fabricante", "Fabricante", "aquisicoes"},
            {"purchase line", "ca", "CA", "aquisicoes"},
            {"purchase line", "pedido", "Pedido", "aquisicoes"},
            {"maintenance", "contato", "Contato", "manutencao"},
            {"maintenance", "nf", "NF Remessa", "manutencao"},
            {"maintenance", "defeito", "Defeito", "manutencao"},
            {"transfer header", "destinatario", "Destinatario", "regtransfere"},
            {"transfer header", "endereco", "Endereco", "regtransfere"},
            {"transfer header", "observacao", "Observacao", "regtransfere"},
            {"transfer line", "observacao", "Observacao", "transferencia"},
            {"request header", "aplicabilidade", "Aplicabilidade", "regrequisita"},
            {"request header", "formapagto", "formapagto", "regrequisita"},
            {"request header", "observacao", "Observacao", "regrequisita"},
            {"request line", "pedido", "Pedido", "requisita"},
            {"request line", "observacao", "Observacao", "requisita"},
        };
        // A memo column (LONGTEXT) holds any length: only the emoji reaches its limit.
        const QList<QByteArray> memos{"maintenance defeito", "transfer header observacao", "transfer line observacao",
                                      "request header observacao", "request line observacao"};
        // Each field gives an emoji row and a too-long row, except that the five memo fields have
        // only the first: 31 fields make 62 rows less 5, so 57.
        for (const W &w : writers)
            for (bool tooLong : {false, true})
                if (!tooLong || !memos.contains(QByteArray(w.writer) + ' ' + w.field))
                QTest::addRow("%s %s, %s", w.writer, w.field, tooLong ? "too long" : "emoji")
                    << w.writer << w.field << tooLong << w.named << w.table;
    }
    void writers()
    {
        QFETCH(QString, writer);
        QFETCH(QString, field);
        QFETCH(bool, tooLong);
        QFETCH(QString, named);
        QFETCH(QString, table);
        // 10000 characters exceed each column tested for length; the memo columns, which could
        // hold them, were left out of the too-long rows.
        const QString value = tooLong ? QString(10000, 'm') : kEmoji;
        QFile::remove(logPath());
        // Taken before the writer runs and compared afterwards. Reading them afresh in each row
        // means the loan made in initTestCase does not disturb the comparison.
        const qint64 rows = tdb->count(table);
        const QString stock = tdb->scalar("SELECT GROUP_CONCAT(Quantidade) FROM estoquee").toString();
        // Renaming changes a row without changing the count, so the names themselves are kept for
        // comparison.
        const QString names = tdb->scalar("SELECT GROUP_CONCAT(Nome) FROM funciconexo").toString()
            + tdb->scalar("SELECT GROUP_CONCAT(Localizacao) FROM localizacao").toString();
        QString message;
        // Each branch fills a complete, acceptable record and puts the bad value only in the field
        // under test, so a refusal can be put down to that field. A writer name that matches no
        // branch leaves the message empty, which fails the wording check below.
        if (writer == "delivery") {
            deliveries::DeliveryEntry e;
            e.kind = &itemkind::epis();
            e.matricula = "00000001";
            e.codigo = "00000020";
            e.quantidade = 1;
            e.motivo = field == "motivo" ? value : "Troca";
            e.contrato = field == "contrato" ? value : "CT1";
            e.recibo = field == "recibo" ? value : "R1";
            e.local = "A1";
            e.usuario = "clerk";
            e.data = QDate(2026, 3, 15);
            e.hora = QTime(9, 41);
            const auto r = deliveries::DeliveryRecorder(tdb->db()).record(e);
            QVERIFY(!r.ok());
            message = r.message;
        } else if (writer == "loan") {
            // The same request as the loan that succeeded in initTestCase, apart from the contract
            // and the field under test.
            loans::LendRequest r;
            r.kind = &itemkind::epis();
            r.matricula = "12";
            r.empresa = "001";
            r.codigo = "00000020";
            r.local = "A1";
            r.motivo = field == "motivo" ? value : "Obra";
            r.contrato = field == "contrato" ? value : "CT1";
            r.usuario = "ana";
            r.hora = "08:15";
            r.quantidade = 1;
            const auto o = loans::LoanRecorder(tdb->db()).lend(r);
            QVERIFY(!o.ok());
            message = o.message;
        } else if (writer == "loan return") {
            loans::ReturnRequest r;
            // Both return rows use this one loan. A refused return must leave it open, or the
            // second row would have nothing to return.
            r.numero = m_loan;
            r.codigo = "00000020";
            r.local = "A1";
            r.quantidade = 1;
            r.usuario = "ana";
            r.hora = "10:00";
            r.motivo = value;
            const auto o = loans::LoanRecorder(tdb->db()).returnLoan(r);
            QVERIFY(!o.ok());
            message = o.message;
        } else if (writer == "holder" || writer == "holder rename") {
            loans::HolderRecord h;
            // 00000040 is a new holder and 00000012 the seeded one, so addHolder has to insert and
            // saveHolder has to update.
            h.matricula = writer == "holder" ? "00000040" : "00000012";
            h.empresa = "001";
            h.nome = field == "nome" ? value : "Zé";
            h.rg = field == "rg" ? value : "123";
            h.cargo = field == "cargo" ? value : "";
            loans::LoanRegistry reg(tdb->db());
            const auto o = writer == "holder" ? reg.addHolder(h) : reg.saveHolder(h);
            QCOMPARE(int(o.kind), int(loans::SaveOutcome::Failed));
            message = o.error;
        } else if (writer == "entity") {
            // Entity 077 is not seeded, so the name is the only thing to refuse.
            const auto o = loans::LoanRegistry(tdb->db()).addEntity("077", value);
            QCOMPARE(int(o.kind), int(loans::SaveOutcome::Failed));
            message = o.error;
        } else if (writer == "location" || writer == "location rename") {
            LocationRegistry reg(tdb->db());
            // The rename starts from the seeded A1. Had it gone through, the stock rows kept under
            // A1 would no longer match the location.
            const auto r = writer == "location" ? reg.adiciona(Session(), value) : reg.renomeia(Session(), "A1", value);
            QCOMPARE(int(r.outcome), int(LocationRegistry::Outcome::Error));
            message = r.error;
        } else if (writer == "purchase header") {
            purchases::NotaCompra h;
            // An invoice number that is not seeded, so the save does not meet invoice 500.
            h.notaFiscal = "777";
            h.fornecedor = "1";
            h.data = QDate(2026, 3, 15);
            h.documentoCompra = field == "documento" ? value : "PC-1";
            h.contrato = field == "contrato" ? value : "CT1";
            h.pedido = field == "pedido" ? value : "P1";
            const auto o = purchases::PurchaseInvoice(tdb->db()).save(h, true);
            QVERIFY(!o.ok);
            message = o.error;
        } else if (writer == "purchase line") {
            purchases::PurchaseLine l;
            l.kind = &itemkind::epis();
            // Number, supplier and date are those of the seeded invoice, leaving only the text
            // field at fault.
            l.notaFiscal = "500";
            l.fornecedor = "00001";
            l.data = QDate(2026, 3, 1);
            l.codigo = "20";
            l.local = "A1";
            l.quantidade = 2;
            l.valUnitario = 3.5;
            l.fabricante = field == "fabricante" ? value : "Fab";
            l.ca = field == "ca" ? value : "123";
            l.pedido = field == "pedido" ? value : "P1";
            const auto r = purchases::PurchaseRecorder(tdb->db()).registraCompra(l);
            QVERIFY(!r.ok);
            message = r.error;
        } else if (writer == "maintenance") {
            maintenance::SendRequest r;
            r.kind = &itemkind::epis();
            r.codigo = "00000020";
            r.local = "A1";
            r.quantidade = 1;
            // The firm is given by the supplier's name, Sul, where the purchase and request
            // branches give its code.
            r.firma = "Sul";
            r.contato = field == "contato" ? value : "Lia";
            r.nfRemessa = field == "nf" ? value : "N1";
            r.defeito = field == "defeito" ? value : "Rasgada";
            const auto o = maintenance::MaintenanceRecorder(tdb->db()).send(r);
            QVERIFY(!o.ok());
            message = o.message;
        } else if (writer == "transfer header") {
            transfers::TransferHeader h;
            // Number 1 is taken by the seeded transfer, so a new header needs another.
            h.numero = 2;
            h.data = QDate(2026, 3, 15);
            h.destinatario = field == "destinatario" ? value : "Obra Sul";
            h.endereco = field == "endereco" ? value : "Rua 1";
            h.observacao = field == "observacao" ? value : "";
            const auto o = transfers::WarehouseTransfers(tdb->db()).salvaCabecalho(h, true);
            QVERIFY(!o.ok);
            message = o.message;
        } else if (writer == "transfer line") {
            transfers::TransferLine l;
            // The line goes under the seeded transfer, so it is not refused for want of a header.
            l.numero = 1;
            l.codigo = "00000020";
            // Transfers and requests take the kind as its letter; the delivery, loan, purchase and
            // maintenance branches pass an itemkind pointer.
            l.tipo = "E";
            l.local = "A1";
            l.qtdade = 1;
            l.observacao = value;
            const auto o = transfers::WarehouseTransfers(tdb->db()).gravaLinha(l);
            QVERIFY(!o.ok);
            message = o.message;
        } else if (writer == "request header") {
            requests::RequestHeader h;
            // As with transfers, 1 is the seeded request and 2 is free.
            h.numero = 2;
            h.data = QDate(2026, 3, 15);
            h.fornecedor = "00001";
            h.aplicabilidade = field == "aplicabilidade" ? value : "Obra";
            h.formapagto = field == "formapagto" ? value : "Boleto";
            h.observacao = field == "observacao" ? value : "";
            const auto o = requests::SupplierRequests(tdb->db()).salvaCabecalho(h, true);
            QVERIFY(!o.ok);
            message = o.message;
        } else if (writer == "request line") {
            requests::RequestLine l;
            // Number and supplier are those of the seeded request.
            l.numero = 1;
            l.fornecedor = "00001";
            l.codigo = "00000020";
            l.tipo = "E";
            l.qtdade = 3;
            l.pedido = field == "pedido" ? value : "P1";
            l.observacao = field == "observacao" ? value : "";
            const auto o = requests::SupplierRequests(tdb->db()).gravaLinha(l);
            QVERIFY(!o.ok);
            message = o.message;
        }
        // Worded from the server's refusal (after the writer's own lead-in, if any), or
        // refused by the writer before the server is asked.
        const QString worded = QStringLiteral("O valor informado para o campo ") + named + QLatin1Char(' ');
        // Three forms are accepted. The sentence may start the message (at = 0), may follow a
        // lead-in that ends with ": ", or may be absent (at = -1), in which case the message must
        // begin with the writer's own 'O campo "..." ' and the expected name.
        const qsizetype at = message.indexOf(worded);
        // True when the sentence worded from a server refusal is present, false when the writer
        // turned the value down by its own check.
        const bool asked = at >= 0;
        QVERIFY2(at == 0 || (asked && message.left(at).endsWith(QLatin1String(": "))) ||
                     message.startsWith(QStringLiteral("O campo \"%1\" ").arg(named)),
                 qPrintable(message));
        if (asked)
            QVERIFY2(message.endsWith(QStringLiteral("; nada foi gravado.")), qPrintable(message));
        // The server's English text would bring in the word "column", and some of its errors name
        // the database; neither may reach the clerk.
        QVERIFY2(!message.contains(QLatin1String("column")) && !message.contains(tdb->name()), qPrintable(message));
        QCOMPARE(tdb->count(table), rows);
        // A refused return must not date the loan as returned; its row exists already, so the
        // count of rows would not show it.
        QCOMPARE(tdb->count("emprestimos", "DataDevol IS NOT NULL"), qint64(0));
        // Item and stock are written together by several of these recorders, so an unchanged stock
        // shows that nothing was left half done.
        QCOMPARE(tdb->scalar("SELECT GROUP_CONCAT(Quantidade) FROM estoquee").toString(), stock);
        QCOMPARE(tdb->scalar("SELECT GROUP_CONCAT(Nome) FROM funciconexo").toString()
                     + tdb->scalar("SELECT GROUP_CONCAT(Localizacao) FROM localizacao").toString(),
                 names);
        // A value the writer turned down itself leaves no server text to look for in the log.
        if (!asked)
            return; // the server never saw the value
        const QByteArray log = logText();
        // An emoji can fail in two places: in a look-up that compares it, as a mix of collations,
        // or in the write itself, as an incorrect string value. The log may show either.
        QVERIFY2(log.contains(tooLong ? "Data too long" : "Illegal mix of collations") || log.contains("Incorrect string value"),
                 log.constData());
    }
};

// Starts a QCoreApplication only, so no display is needed: the recorders are called without
// windows, and ScriptedPrompt stands in for the message box.
QTEST_GUILESS_MAIN(TestRefusalWords)
#include "test_refusalwords.moc"
