/*
 * Fills a test database with a small fixed store and gives tests the pieces to build on it.
 * seedTermStore() writes the employees, items and contracts; the addPending functions then insert
 * rows that refer to them by Matricula and Codigo, and clearTermRows() empties the working tables
 * between cases without touching that master data. counter() reads back the numbers kept in
 * numeros, and pdfText() the text of a printed document.
 */
#include "tests/terms/TermFixture.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlQuery>

namespace tav::test {

bool seedTermStore(TestDatabase &db)
{
    // Old rows go first, so the fixed keys can be inserted again on a second call. Only the first
    // employee names a company; the second has an empty Empresa. The doubled backslash in TermoEPI
    // reaches the server as \n, which MySQL by default reads as a line break, so that text has two
    // lines. The UPDATE of numeros needs its row to exist: with none it still succeeds and changes
    // nothing.
    const QStringList sql = {
        "DELETE FROM empregados", "DELETE FROM empresa", "DELETE FROM epi", "DELETE FROM itens",
        "DELETE FROM insumos", "DELETE FROM contratos", "DELETE FROM indifer", "DELETE FROM composicaoferr",
        "INSERT INTO empresa (Empresa, CNPJ, Endereco, Bairro, Cidade, UF, Comprimento, Largura, Papel, TermoEPI, "
        "TermoFER, TermoDiversos, Pais) VALUES ('ACME Obras', '12.345.678/0001-90', 'Rua A, 10', 'Centro', "
        "'Santos', 'SP', 100, 200, 250, 'Declaro receber os EPIs acima.\\nLinha dois do texto EPI.', "
        "'Declaro receber as ferramentas acima.', 'Declaro receber os itens diversos acima.', 'Brasil')",
        "INSERT INTO empregados (Matricula, Nome, CPF, Setor, Cargo, Turma, Encarregado, Supervisores, Empresa, "
        "Dt_Admissao) VALUES ('00000001', 'ANA SOUZA', '111.222.333-44', 'Montagem', 'Soldadora', 'Gerência Sul', "
        "'CARLOS CHEFE', 'DORA SUPERVISORA', 'ACME Obras', '2020-02-03'), "
        "('00000002', 'BRUNO LIMA', '555.666.777-88', 'Pintura', 'Pintor', 'Gerência Norte', 'CARLOS CHEFE', "
        "'DORA SUPERVISORA', '', '2021-05-06')",
        "INSERT INTO epi (Codigo, Nome, Unidade, UnitBase) VALUES ('E0000001', 'LUVA DE RASPA', 'PAR', 12.5), "
        "('E0000002', 'CAPACETE', 'UN', 40), ('EBAD', 'EPI DE TESTE', 'UN', 1)",
        "INSERT INTO itens (Codigo, Nome, Unidade, UnitBase) VALUES ('F0000001', 'MARTELO', 'UN', 30), "
        "('F0000002', 'FURADEIRA', 'UN', 250)",
        "INSERT INTO insumos (Codigo, Nome, Unidade, UnitBase) VALUES ('I0000001', 'CANETA', 'CX', 2), "
        "('I0000002', 'CADERNO', 'UN', 7.75)",
        "INSERT INTO contratos (Contrato, Descricao) VALUES ('C1', 'OBRA PORTO NORTE'), ('C2', 'OBRA SERRA')",
        "INSERT INTO indifer (Codigo, Patrimonio, Descricao) VALUES ('F0000002', 'FUR-01', 'FURADEIRA DE IMPACTO 1/2')",
        "INSERT INTO composicaoferr (Contador, Codigo, Item, Patrimonio, MostraTermo, Quantidade, coditem, patitem) "
        "VALUES (1, 'F0000002', 'MALETA PLASTICA', 'MAL-07', 'S', 1, 'F0000009', 'FUR-01')",
        "UPDATE numeros SET NumeroResp = 0, NumeroTermoEntIns = 0, NumeroDevol = 0, opcaovalor = 'S'",
    };
    // Stops at the first failure; statements already run are not rolled back here.
    for (const QString &s : sql)
        if (!db.exec(s))
            return false;
    return true;
}

bool clearTermRows(TestDatabase &db)
{
    // The counters are reset only when every table was emptied. TRUNCATE also restarts
    // auto-increment keys, so row keys can repeat from case to case.
    return db.truncate({"aenviarepi", "ferramentas", "saidainsumos", "envioepi", "envioferramenta",
                        "historicoenvios", "registrode_epi", "registrosdevresp", "reginsumos", "isorelato"})
           && db.exec("UPDATE numeros SET NumeroResp = 0, NumeroTermoEntIns = 0");
}

// LAST_INSERT_ID() belongs to the connection, so this must run on the one that inserted, before
// its next insert.
static qint64 lastId(TestDatabase &db) { return db.scalar("SELECT LAST_INSERT_ID()").toLongLong(); }

qint64 addPendingEpi(TestDatabase &db, const QString &m, const QString &c, double qty, const QString &date,
                     const QString &contrato, const QString &patrimonio)
{
    QSqlQuery q(db.db());
    q.prepare("INSERT INTO aenviarepi (Matricula, Codigo, DataCriacao, Hora, Patrimonio, Uso, Unidade, Motivo, "
              "Quantidade, Setor, Supervisor, VidaUtil, CA, Contrato, Recibo, DtVenceCA, PResponsa, Local, valordia) "
              "VALUES (:m, :c, :d, '08:15:00', :p, 'Individual', 'PAR', 'Admissão', :q, 'Montagem', 'SUP A', 180, "
              "'CA-12345', :k, 'R-77', '2027-01-31', 'ALMOX1', 'Almoxarifado Central', 0.5)");
    q.bindValue(":m", m);
    q.bindValue(":c", c);
    q.bindValue(":d", date);
    // A null QString, the default, is stored as SQL NULL; an empty but non-null one is stored as
    // an empty string.
    q.bindValue(":p", patrimonio.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(patrimonio));
    q.bindValue(":q", qty);
    q.bindValue(":k", contrato);
    // A failure prints nothing, unlike TestDatabase::exec(), so the caller has to check for 0.
    return q.exec() ? lastId(db) : 0;
}

qint64 addPendingTool(TestDatabase &db, const QString &m, const QString &c, double qty, const QString &date,
                      const QString &patrimonio)
{
    QSqlQuery q(db.db());
    q.prepare("INSERT INTO ferramentas (Matricula, Codigo, Data, Hora, Patrimonio, Uso, Unidade, Motivo, Quantidade, "
              "Canteiro, Supervisor, VidaUtil, Contrato, Recibo, PResponsa, Local, valordia) VALUES (:m, :c, :d, "
              "'09:30:00', :p, 'Coletivo', 'UN', 'Troca', :q, 'CANTEIRO 9', 'SUP B', 365, 'C1', 'R-88', 'ALMOX1', "
              "'Almoxarifado Central', 1.25)");
    q.bindValue(":m", m);
    q.bindValue(":c", c);
    q.bindValue(":d", date);
    q.bindValue(":p", patrimonio.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(patrimonio));
    q.bindValue(":q", qty);
    return q.exec() ? lastId(db) : 0;
}

qint64 addPendingMisc(TestDatabase &db, const QString &m, const QString &c, double qty, const QString &numeroTermo,
                      const QString &date)
{
    QSqlQuery q(db.db());
    // numeroTermo is pasted in as SQL text because its default is the keyword NULL: "NULL" gives
    // NULL and "7" gives the number 7, whereas a bound "NULL" would be a four-letter string.
    q.prepare(QStringLiteral("INSERT INTO saidainsumos (Matricula, Codigo, Data, Hora, Contrato, Uso, Motivo, "
                             "Quantidade, NumeroTermo, vidautil, Setor, PResponsa, Local, valordia) VALUES (:m, :c, :d, "
                             "'10:45:00', 'C2', 'Consumo', 'Reposição', :q, %1, 30, 'Montagem', 'ALMOX1', "
                             "'Almoxarifado Central', 0.1)")
                  .arg(numeroTermo));
    q.bindValue(":m", m);
    q.bindValue(":c", c);
    q.bindValue(":d", date);
    q.bindValue(":q", qty);
    return q.exec() ? lastId(db) : 0;
}

int counter(TestDatabase &db, const QString &column)
{
    // A column name cannot be a bound value, so it becomes part of the text. A missing row reads
    // as 0, like a counter just reset.
    return db.scalar(QStringLiteral("SELECT %1 FROM numeros WHERE registro = 1").arg(column)).toInt();
}

bool havePdfTools()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

QString pdfText(const QString &path)
{
    QProcess p;
    // The final - sends the text to standard output instead of a file beside the PDF.
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace tav::test
