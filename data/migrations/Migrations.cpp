/*
 * Brings databases up to the current schema by running a numbered list of SQL statements, and
 * records in each database which numbers it has had. For each target, run() checks the settings,
 * probes the server if needed, connects, and hands the connection to migrateDatabase(), which
 * walks the list in order and skips the recorded numbers. Statements that fail for another reason
 * than being already in effect are left unrecorded and come up again on the next run. The number
 * is a statement's position in the list, so the list may only grow at its end.
 */
#include "data/migrations/Migrations.h"

#include "data/Db.h"
#include "data/ServerProbe.h"

#include <QElapsedTimer>
#include <QVariant>

namespace tav::migrations {
namespace {

// For table empresa and column Empresa this gives UPDATE `empresa` SET `Empresa` = '' WHERE
// `Empresa` IS NULL. Table and column names cannot be bound, so they go into the text; they must
// be constants from this code.
QString nullsToEmpty(const char *table, const char *column)
{
    return QStringLiteral("UPDATE `%1` SET `%2` = '' WHERE `%2` IS NULL")
        .arg(QLatin1String(table), QLatin1String(column));
}

// Turns the literal table into Statement objects, numbers them from 1 and attaches the preparing
// updates. It is meant to run once, behind list().
QVector<Statement> build()
{
    // The date is plain text, day first. It is shown and recorded as written and plays no part in
    // the order of execution or in deciding what still has to run.
    struct Line { const char *date; const char *sql; };
    // Order is part of the meaning: ajustapat is added before its definition is changed,
    // patrocinado before the column placed AFTER it, patitem before the indexes that use it. Add
    // new lines at the end only. A line inserted or removed higher up shifts the numbers after it,
    // and databases that recorded the old numbers would skip statements they never had. Where one
    // ALTER adds several indexes, IF NOT EXISTS lets it add the missing ones; a duplicate name
    // would otherwise refuse the whole statement.
    static const Line lines[] = {
        {"04/10/2019", "CREATE INDEX SaidaInsumos_IDX3 ON SaidaInsumos(matricula,Data,hora,codigo,patrimonio)"},
        {"23/08/2020", "UPDATE indiFER set desmobilizado='N' where desmobilizado <>'S'"},
        {"23/08/2020", "UPDATE indiEPI set desmobilizado='N' where desmobilizado <>'S'"},
        {"23/08/2020", "UPDATE indiIDI set desmobilizado='N' where desmobilizado <>'S'"},
        // The key is declared with the table: an AUTO_INCREMENT column without one is
        // refused, and the table would never be made.
        {"07/11/2020", "CREATE TABLE `digitais` (\n"
                       "  `id` int(11) NOT NULL AUTO_INCREMENT,\n"
                       "  `dig_dedo` int(11) DEFAULT NULL,\n"
                       "  `dig_template` text,\n"
                       "  `matricula` varchar(8) DEFAULT NULL,\n"
                       "  `empresa` varchar(60) DEFAULT NULL,\n"
                       "  PRIMARY KEY (`id`),\n"
                       "  KEY `digital_idx1` (`matricula`,`empresa`)\n"
                       ")"},
        {"07/11/2020", "ALTER TABLE `digitais`\n"
                       "  ADD PRIMARY KEY (`id`),\n"
                       "  ADD KEY `digital_idx1` (`matricula`,`empresa`)"},
        {"02/04/2021", "ALTER TABLE `afericao` DROP PRIMARY KEY"},
        {"02/04/2021", "ALTER TABLE `afericao` CHANGE `Data` `Data` DATE NULL"},
        {"02/04/2021", "CREATE INDEX `Afericao_IDX` ON `Afericao`(`Codigo`)"},
        {"02/04/2021", "ALTER TABLE `testes` DROP PRIMARY KEY"},
        {"02/04/2021", "ALTER TABLE `testes` CHANGE `Data` `Data` DATE NULL;"},
        {"02/04/2021", "CREATE INDEX `Testes_IDX` ON `Testes`(`Codigo`)"},
        {"23/04/2021", "ALTER TABLE `empresa` CHANGE `Empresa` `Empresa` VARCHAR(60) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL"},
        {"23/04/2021", "ALTER TABLE `cracha` CHANGE `empresa` `empresa` VARCHAR(60) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL"},
        {"23/04/2021", "ALTER TABLE `crachasai` CHANGE `empresa` `empresa` VARCHAR(60) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL"},
        {"23/04/2021", "ALTER TABLE `exp_empresa` CHANGE `Empresa` `Empresa` VARCHAR(60) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL"},
        {"23/04/2021", "ALTER TABLE `empregados` CHANGE `Empresa` `Empresa` VARCHAR(60) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL"},
        {"23/04/2021", "ALTER TABLE `numeros` CHANGE `empresagrupo` `empresagrupo` VARCHAR(60) CHARACTER SET utf8 COLLATE utf8_general_ci"},
        {"23/04/2021", "ALTER TABLE `numeros` CHANGE `empresaprincipal` `empresaprincipal` VARCHAR(60) CHARACTER SET utf8 COLLATE utf8_general_ci"},
        {"16/05/2021", "ALTER TABLE `indiepi` ADD local varchar(50) DEFAULT NULL"},
        {"16/05/2021", "ALTER TABLE `indifer` ADD local varchar(50) DEFAULT NULL"},
        {"16/05/2021", "ALTER TABLE `indiidi` ADD local varchar(50) DEFAULT NULL"},
        {"16/05/2021", "UPDATE indiepi set indiepi.local = (select epi.localizacao from epi where epi.codigo = indiepi.codigo) where indiepi.local = '' or indiepi.local is null"},
        {"16/05/2021", "UPDATE indifer set indifer.local = (select itens.localizacao from itens where itens.codigo = indifer.codigo) where indifer.local = '' or indifer.local is null"},
        {"16/05/2021", "UPDATE indiidi set indiidi.local = (select insumos.localizacao from insumos where insumos.codigo = indiidi.codigo) where  indiidi.local = '' or indiidi.local is null"},
        {"16/05/2021", "ALTER TABLE `epi` ADD ajustapat varchar(1) DEFAULT 'N'"},
        {"16/05/2021", "ALTER TABLE `itens` ADD ajustapat varchar(1) DEFAULT 'N'"},
        {"16/05/2021", "ALTER TABLE `insumos` ADD ajustapat varchar(1) DEFAULT 'N'"},
        {"20/05/2021", "ALTER TABLE `itens` CHANGE `ajustapat` `ajustapat` VARCHAR(1) CHARACTER SET utf8 COLLATE utf8_general_ci NULL DEFAULT 'N'"},
        {"20/05/2021", "ALTER TABLE `insumos` CHANGE `ajustapat` `ajustapat` VARCHAR(1) CHARACTER SET utf8 COLLATE utf8_general_ci NULL DEFAULT 'N'"},
        {"05/07/2021", "ALTER TABLE `numeros` ADD composai varchar(1) DEFAULT 'N'"},
        {"05/07/2021", "ALTER TABLE `composicaoferr` ADD coditem varchar(8) DEFAULT NULL"},
        {"05/07/2021", "ALTER TABLE `composicao` ADD coditem varchar(8) DEFAULT NULL"},
        {"05/07/2021", "ALTER TABLE `composicaoferr` DROP patrimonioC"},
        {"04/03/2022", "ALTER TABLE `afericao` DROP INDEX `Afericao_IDX2`"},
        {"04/03/2022", "ALTER TABLE `testes` DROP INDEX `Testes_IDX2`"},
        {"04/03/2022", "CREATE INDEX `Afericao_IDX2` ON `Afericao`(`Codigo`,`Patrimonio`,`Dataida`)"},
        {"04/03/2022", "CREATE INDEX `Testes_IDX2` ON `Testes`(`Codigo`,`Patrimonio`,`Dataida`)"},
        {"08/08/2022", "ALTER TABLE `composicaoferr` ADD patitem varchar(20) DEFAULT NULL"},
        {"08/08/2022", "ALTER TABLE `composicao` ADD patitem varchar(20) DEFAULT NULL"},
        {"08/08/2022", "ALTER TABLE `composicao` DROP INDEX `Composicao_idx1`"},
        {"08/08/2022", "CREATE INDEX `composicaoferr_idx2` ON `composicaoferr`(`Codigo`,`Patitem`)"},
        {"08/08/2022", "CREATE INDEX `composicao_idx2` ON `composicao`(`Codigo`,`Patitem`)"},
        {"08/08/2022", "CREATE INDEX `composicaoferr_idx3` ON `composicaoferr`(`patrimonio`,`item`)"},
        {"08/08/2022", "CREATE INDEX `composicao_idx3` ON `composicao`(`patrimonio`,`item`)"},
        {"15/09/2022", "ALTER TABLE `empresa`  ADD patrocinado varchar(1) DEFAULT 'N'"},
        {"15/09/2022", "ALTER TABLE `empresa` ADD `logopatrocinado` BLOB NULL AFTER `patrocinado`"},
        {"08/03/2023", "ALTER TABLE `numeros` ADD `hifen` varchar(1) DEFAULT 'S'"},
        {"08/03/2023", "ALTER TABLE `numeros` ADD `pcodigo` integer DEFAULT 8"},
        {"08/03/2023", "ALTER TABLE `numeros` ADD `tipogera` varchar(1) DEFAULT 'R'"},
        // Salted hashes need room: the widths of the creation scripts.
        {"19/12/2026", "ALTER TABLE `usuarios` MODIFY `Senha` VARCHAR(255)"},
        {"19/12/2026", "ALTER TABLE `empregados` MODIFY `AssinaturaDigital` VARCHAR(255)"},
        {"19/12/2026", "ALTER TABLE `numeros` MODIFY `PasswordSmtp` VARCHAR(255)"},
        // Indexes the creation scripts have and older databases lack: the location columns
        // (renaming a location walks them) and the supplier columns (a supplier code change).
        {"19/12/2026", "ALTER TABLE `indifer` ADD INDEX IF NOT EXISTS `ix_local` (`local`), ADD INDEX IF NOT EXISTS `ix_codfornece` (`CodFornece`)"},
        {"19/12/2026", "ALTER TABLE `indiepi` ADD INDEX IF NOT EXISTS `ix_local` (`local`), ADD INDEX IF NOT EXISTS `ix_codfornece` (`CodFornece`)"},
        {"19/12/2026", "ALTER TABLE `indiidi` ADD INDEX IF NOT EXISTS `ix_local` (`local`), ADD INDEX IF NOT EXISTS `ix_codfornece` (`CodFornece`)"},
        {"19/12/2026", "ALTER TABLE `ferramentas` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `aenviarepi` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `saidainsumos` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `envioferramenta` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `envioepi` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `historicoenvios` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `devolucao` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `devolveepi` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `devolveinsumos` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `histdev` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `histepi` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `retornoferramenta` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `retornoepi` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `retornoinsumo` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `irrecuperavel` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `consumidos` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `baixainsumos` ADD INDEX IF NOT EXISTS `ix_local` (`Local`), ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`)"},
        {"19/12/2026", "ALTER TABLE `vendas` ADD INDEX IF NOT EXISTS `ix_local` (`Local`), ADD INDEX IF NOT EXISTS `ix_codfornece` (`CodFornece`)"},
        {"19/12/2026", "ALTER TABLE `ferramentasdep` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `epidep` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `insumosdep` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `emprestimos` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `aquisicoes` ADD INDEX IF NOT EXISTS `ix_local` (`Local`), ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`)"},
        {"19/12/2026", "ALTER TABLE `comprainsumos` ADD INDEX IF NOT EXISTS `ix_local` (`Local`), ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`)"},
        {"19/12/2026", "ALTER TABLE `transferencia` ADD INDEX IF NOT EXISTS `ix_local` (`Local`), ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`)"},
        {"19/12/2026", "ALTER TABLE `manutencao` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `histmanut` ADD INDEX IF NOT EXISTS `ix_local` (`local`)"},
        {"19/12/2026", "ALTER TABLE `estoquef` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `estoquee` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `estoquei` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `itens` ADD INDEX IF NOT EXISTS `ix_localizacao` (`Localizacao`)"},
        {"19/12/2026", "ALTER TABLE `epi` ADD INDEX IF NOT EXISTS `ix_localizacao` (`Localizacao`)"},
        {"19/12/2026", "ALTER TABLE `insumos` ADD INDEX IF NOT EXISTS `ix_localizacao` (`Localizacao`)"},
        {"19/12/2026", "ALTER TABLE `permiteloc` ADD INDEX IF NOT EXISTS `ix_local` (`Local`)"},
        {"19/12/2026", "ALTER TABLE `notascompra` ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`)"},
        {"19/12/2026", "ALTER TABLE `requisita` ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`)"},
        {"19/12/2026", "ALTER TABLE `regrequisita` ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`)"},
        {"19/12/2026", "ALTER TABLE `regtransfere` ADD INDEX IF NOT EXISTS `ix_fornecedor` (`Fornecedor`)"},
        // The return screen's lists read in the order of these indexes, page by page.
        {"19/12/2026", "ALTER TABLE `envioferramenta` ADD INDEX IF NOT EXISTS `ix_devolucao` (`Data` DESC, `Matricula`, `Codigo`, `contador`), ADD INDEX IF NOT EXISTS `ix_devolucao_matricula` (`Matricula`, `Data` DESC, `Codigo`, `contador`)"},
        {"19/12/2026", "ALTER TABLE `envioepi` ADD INDEX IF NOT EXISTS `ix_devolucao` (`Data` DESC, `Matricula`, `Codigo`, `contador`), ADD INDEX IF NOT EXISTS `ix_devolucao_matricula` (`Matricula`, `Data` DESC, `Codigo`, `contador`)"},
        {"19/12/2026", "ALTER TABLE `saidainsumos` ADD INDEX IF NOT EXISTS `ix_devolucao` (`Data` DESC, `Matricula`, `Codigo`, `Contador`), ADD INDEX IF NOT EXISTS `ix_devolucao_matricula` (`Matricula`, `Data` DESC, `Codigo`, `Contador`)"},
        {"19/12/2026", "ALTER TABLE `saidainsumos` ADD INDEX IF NOT EXISTS `ix_codigo_termo` (`Codigo`, `TermoI`)"},
        // The purchase history's pages: the lines of each supplier by kind and date, with
        // every column its filters and order read, so the keys come from the index alone.
        {"19/12/2026", "ALTER TABLE `aquisicoes` ADD INDEX IF NOT EXISTS `ix_fornecedor_tipo_data` (`Fornecedor`, `Tipo`, `Data`, `NotaFiscal`, `Item`, `Contrato`)"},
        // The counter's list in progress lives in the database: its stock is already taken.
        {"19/12/2026", "CREATE TABLE IF NOT EXISTS `balcaoitens` (\n  `Contador` INT NOT NULL AUTO_INCREMENT,\n  `Estacao` VARCHAR(64) NOT NULL DEFAULT '',\n  `Execucao` VARCHAR(48) NOT NULL DEFAULT '',\n  `Tipo` CHAR(1) NOT NULL DEFAULT '',\n  `Matricula` VARCHAR(8) NOT NULL DEFAULT '',\n  `Codigo` VARCHAR(8) NOT NULL DEFAULT '',\n  `Patrimonio` VARCHAR(20) NOT NULL DEFAULT '',\n  `Quantidade` DOUBLE NOT NULL DEFAULT 0,\n  `Local` VARCHAR(50),\n  `Data` DATE,\n  `Hora` TIME,\n  `Motivo` VARCHAR(45),\n  `Contrato` VARCHAR(14),\n  `PResponsa` VARCHAR(20),\n  `CA` VARCHAR(15),\n  `DtVenceCA` DATE,\n  `DtDevolver` DATE,\n  `VidaUtil` INT,\n  `valordia` DOUBLE,\n  `Componente` CHAR(1) NOT NULL DEFAULT 'N',\n  PRIMARY KEY (`Contador`),\n  KEY `ix_estacao` (`Estacao`, `Execucao`),\n  KEY `ix_unidade` (`Tipo`, `Codigo`, `Patrimonio`),\n  KEY `ix_local` (`Local`)\n) ENGINE=InnoDB DEFAULT CHARSET=utf8"},
        // The term look-up by receipt: deliveries and the returns waiting for their term.
        {"19/12/2026", "ALTER TABLE `historicoenvios` ADD INDEX IF NOT EXISTS `ix_recibo` (`Recibo`, `Tipo`)"},
        {"19/12/2026", "ALTER TABLE `devolucao` ADD INDEX IF NOT EXISTS `ix_recibo` (`Recibo`)"},
        {"19/12/2026", "ALTER TABLE `devolveepi` ADD INDEX IF NOT EXISTS `ix_recibo` (`Recibo`)"},
        {"19/12/2026", "ALTER TABLE `devolveinsumos` ADD INDEX IF NOT EXISTS `ix_recibo` (`Recibo`)"},
        // The maintenance history: old rows found by their empty event or date, and its
        // two orders read from an index, so the window's first page comes at once.
        {"19/12/2026", "ALTER TABLE `histmanut` ADD INDEX IF NOT EXISTS `ix_motivo` (`Motivo`), ADD INDEX IF NOT EXISTS `ix_datasaida` (`DataSaida`), ADD INDEX IF NOT EXISTS `ix_firma_ordem` (`Firma`, `DataEntrada`, `Motivo` DESC, `Contador`), ADD INDEX IF NOT EXISTS `ix_codigo_ordem` (`Codigo`, `DataEntrada`, `Motivo` DESC, `Contador`)"},
        // The limits report: each employee's deliveries of an item summed in index order,
        // and the pending rows of a pair read from the index alone.
        {"19/12/2026", "ALTER TABLE `historicoenvios` ADD INDEX IF NOT EXISTS `ix_limites` (`Tipo`, `Codigo`, `Matricula`, `Data`, `Quantidade`)"},
        {"19/12/2026", "ALTER TABLE `ferramentas` ADD INDEX IF NOT EXISTS `ix_limites` (`Codigo`, `Matricula`, `Data`, `Quantidade`)"},
        {"19/12/2026", "ALTER TABLE `aenviarepi` ADD INDEX IF NOT EXISTS `ix_limites` (`Codigo`, `Matricula`, `DataCriacao`, `Quantidade`)"},
        {"19/12/2026", "ALTER TABLE `saidainsumos` ADD INDEX IF NOT EXISTS `ix_limites` (`Codigo`, `Matricula`, `NumeroTermo`, `Data`, `Quantidade`)"},
        // The consumable write-off lists (every employee by employee, code and date; one
        // employee by code and date) read from an index, so a page stops after its rows.
        {"19/12/2026", "ALTER TABLE `envioepi` ADD INDEX IF NOT EXISTS `ix_consumiveis` (`Matricula`, `Codigo`, `Data`, `contador`)"},
        {"19/12/2026", "ALTER TABLE `envioferramenta` ADD INDEX IF NOT EXISTS `ix_consumiveis` (`Matricula`, `Codigo`, `Data`, `contador`)"},
        {"19/12/2026", "ALTER TABLE `saidainsumos` ADD INDEX IF NOT EXISTS `ix_consumiveis` (`Matricula`, `Codigo`, `Data`, `Contador`)"},
        // The history print's work table: each workstation and program run refills and
        // reads only its own lines, so two prints at once never mix.
        {"19/12/2026", "ALTER TABLE `agrupar` ADD COLUMN IF NOT EXISTS `Estacao` VARCHAR(64) NOT NULL DEFAULT '', ADD COLUMN IF NOT EXISTS `Execucao` VARCHAR(48) NOT NULL DEFAULT '', ADD INDEX IF NOT EXISTS `ix_estacao` (`Estacao`, `Execucao`, `rid`)"},
        // The misc purchase history's pages: the keys of each supplier's lines by date,
        // with every column its filters and order read, from the index alone.
        {"20/12/2026", "ALTER TABLE `comprainsumos` ADD INDEX IF NOT EXISTS `ix_fornecedor_data` (`Fornecedor`, `Data`, `NotaFiscal`, `Codigo`, `Contrato`)"},
        // The custody reports: the expected-return lists read by date from an index, a
        // sector's EPIs found by their own sector, the terms of a period by date, and
        // the employee's name, sector and management from a narrow index instead of
        // the row that carries the photo.
        {"20/12/2026", "ALTER TABLE `envioferramenta` ADD INDEX IF NOT EXISTS `ix_devolver` (`Dtdevolver` DESC, `contador`)"},
        {"20/12/2026", "ALTER TABLE `envioepi` ADD INDEX IF NOT EXISTS `ix_devolver` (`Dtdevolver` DESC, `contador`), ADD INDEX IF NOT EXISTS `ix_setor` (`Setor`)"},
        {"20/12/2026", "ALTER TABLE `saidainsumos` ADD INDEX IF NOT EXISTS `ix_devolver` (`DtDevolver` DESC, `Contador`)"},
        {"20/12/2026", "ALTER TABLE `registrode_epi` ADD INDEX IF NOT EXISTS `ix_data` (`Data`, `Matricula`)"},
        {"20/12/2026", "ALTER TABLE `registrosdevresp` ADD INDEX IF NOT EXISTS `ix_data` (`Data`, `Matricula`)"},
        {"20/12/2026", "ALTER TABLE `empregados` ADD INDEX IF NOT EXISTS `ix_matricula_nome` (`Matricula`, `Nome`, `Setor`, `Turma`)"},
        // The movement history of the units whose asset number contains a text: the
        // matching numbers read from a narrow index of each movement table.
        {"20/12/2026", "ALTER TABLE `consumidos` ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`)"},
        {"20/12/2026", "ALTER TABLE `histmanut` ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`)"},
        {"20/12/2026", "ALTER TABLE `afericao` ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`)"},
        {"20/12/2026", "ALTER TABLE `testes` ADD INDEX IF NOT EXISTS `ix_patrimonio` (`Patrimonio`)"},
        // The irrecoverable items: each write-off's return row and vouchers found by
        // employee, item, date and time, and the rankings' voucher sums read from the
        // vouchers' index alone.
        {"20/12/2026", "ALTER TABLE `histepi` ADD INDEX IF NOT EXISTS `ix_retorno` (`Matricula`, `EPI`, `Data`, `Hora`)"},
        {"20/12/2026", "ALTER TABLE `histdev` ADD INDEX IF NOT EXISTS `ix_retorno` (`Matricula`, `Ferramenta`, `Data`, `Hora`)"},
        {"20/12/2026", "ALTER TABLE `vales` ADD INDEX IF NOT EXISTS `ix_retorno` (`Matricula`, `Tipo`, `Item`, `Data`, `Hora`, `TipoVV`, `NParcela`, `ValorVale`)"},
    };
    QVector<Statement> out;
    int n = 0;
    for (const Line &l : lines) {
        Statement s;
        // Numbers start at 1 while the vector starts at 0: out[12] holds number 13.
        s.number = ++n;
        s.date = QString::fromLatin1(l.date);
        s.sql = QString::fromUtf8(l.sql);
        out << s;
    }
    // Rows that MySQL 5's lax mode let in with NULLs would make these fail.
    out[12].before << nullsToEmpty("empresa", "Empresa");
    // These positions are the lines that make the company name columns NOT NULL. They are fixed
    // indexes into the list, one more reason not to insert anything before them.
    out[13].before << nullsToEmpty("cracha", "empresa");
    out[14].before << nullsToEmpty("crachasai", "empresa");
    out[15].before << nullsToEmpty("exp_empresa", "Empresa");
    out[16].before << nullsToEmpty("empregados", "Empresa");
    return out;
}

// Notes a statement as done in the database it ran on. The caller does not use the result: a
// statement whose record could not be written is simply tried again on the next run.
bool recordApplied(QSqlDatabase db, const Statement &s)
{
    db::Query q(db);
    // Setting Numero to itself changes nothing, so a number that is already there keeps its first
    // date and time, and the insert still succeeds instead of failing on the primary key.
    return q.run(QStringLiteral("INSERT INTO `%1` (`Numero`, `Data`, `Aplicada`) VALUES (:n, :d, NOW()) "
                                "ON DUPLICATE KEY UPDATE `Numero` = `Numero`").arg(kRecordTable),
                 {{QStringLiteral("n"), s.number}, {QStringLiteral("d"), s.date}});
}
} // namespace

// Built at the first call and kept for the life of the process, so the reference stays valid and
// the numbers are the same for every database of a run.
const QVector<Statement> &list()
{
    static const QVector<Statement> l = build();
    return l;
}

// The list as plain text: each entry is the date directly followed by the SQL, with nothing
// between them, and a final "*" closes the list. Some entries contain line breaks, so an entry is
// not always a single line of text.
QStringList listLines()
{
    QStringList out;
    for (const Statement &s : list())
        out << s.date + s.sql;
    out << QStringLiteral("*");
    return out;
}

// Takes the date of the last entry and compares nothing, so it is the newest only while the list
// is kept in date order.
QString newestDate() { return list().last().date; }

// Tells a statement whose effect is already in the database from one that really failed. The entry
// that adds keys to digitais shows the use: the table made just before it already has its primary
// key, the server answers 1068, and the statement is recorded instead of being reported. Adding a
// code here makes such failures count as done for good, because a recorded number is not tried
// again.
bool isAlreadyApplied(int code)
{
    switch (code) {
    case 1050: // table already exists
    case 1060: // duplicate column
    case 1061: // duplicate key name
    case 1068: // multiple primary key
    case 1091: // can't drop: it is not there
        return true;
    default:
        return false;
    }
}

// Makes sure the connected database has its own record table. An existing one is left as it is and
// also gives true, so this can run before every migration. On false nothing may be migrated, as
// there would be no place to note what was done.
bool ensureRecordTable(QSqlDatabase db, QString *error)
{
    db::Query q(db);
    if (q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` ("
                              "`Numero` INT NOT NULL, `Data` VARCHAR(10), `Aplicada` DATETIME, "
                              "PRIMARY KEY (`Numero`)) ENGINE=InnoDB DEFAULT CHARSET=utf8")
                   .arg(kRecordTable)))
        return true;
    if (error)
        *error = db::errorText(q.lastError());
    return false;
}

// An empty set is the normal answer for a database that has not been migrated yet, and also what
// comes back when the query fails. Only error separates the two, so it has to be passed and looked
// at.
QSet<int> appliedNumbers(QSqlDatabase db, QString *error)
{
    QSet<int> out;
    db::Query q(db);
    if (!q.exec(QStringLiteral("SELECT `Numero` FROM `%1`").arg(kRecordTable))) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next())
        out.insert(q.value(0).toInt());
    return out;
}

// Needs an open connection whose default database is the one to migrate, because the statements
// name tables without a database; name serves only as a label in the result. Each statement ends
// up in exactly one of the four counters: skipped, applied, alreadyThere or failed. A failure does
// not stop the walk, as most later statements concern other tables.
DatabaseRun migrateDatabase(QSqlDatabase db, const QString &name, const std::function<void()> &step)
{
    DatabaseRun r;
    r.name = name;
    QString err;
    if (!ensureRecordTable(db, &err)) {
        r.status = DatabaseRun::NoRecord;
        r.error = err;
        return r;
    }
    const QSet<int> done = appliedNumbers(db, &err);
    // Going on with the empty set of a failed read would run the whole list again on a database
    // that may have had it all.
    if (!err.isEmpty()) {
        r.status = DatabaseRun::NoRecord;
        r.error = err;
        return r;
    }
    // Migrated means that the list was walked to its end, not that every statement worked;
    // r.failed and r.error tell that.
    r.status = DatabaseRun::Migrated;
    for (const Statement &s : list()) {
        // For a database with 1 to 10 recorded, the first ten only raise skipped and the work
        // starts at number 11.
        if (done.contains(s.number)) {
            ++r.skipped;
        } else {
            // The preparing updates run right before their own statement and only when it is due,
            // so a recorded statement does not touch the rows again.
            for (const QString &b : s.before) {
                db::Query pre(db);
                pre.exec(b); // the table may lack the column: the statement then fails too
            }
            db::Query q(db);
            // The outcome decides about the record: success and "already there" are both noted, so
            // neither is sent again. Any other error leaves the number out, and the next run gives
            // the statement another chance, for example after someone has corrected the data that
            // blocked it.
            if (q.exec(s.sql)) {
                ++r.applied;
                recordApplied(db, s);
            } else if (isAlreadyApplied(db::errorCode(q.lastError()))) {
                ++r.alreadyThere;
                recordApplied(db, s);
            } else {
                ++r.failed;
                // Only the first failure keeps its text, preceded by the statement's number; later
                // ones may just follow from it and are merely counted.
                if (r.error.isEmpty())
                    r.error = QStringLiteral("%1: %2").arg(s.number).arg(db::errorText(q.lastError()));
            }
        }
        // Called once for every entry, skipped and failed ones included. run() counts these calls
        // for its progress and relies on getting exactly as many as the list has entries.
        if (step)
            step();
    }
    return r;
}

// Handles the targets one after another and adds one DatabaseRun for each, in the same order,
// whatever happened to it. A target that cannot be reached does not keep the next ones from being
// tried. With no targets the result is empty and progress is not called.
RunResult run(const QVector<Target> &targets, const RunOptions &o)
{
    RunResult result;
    const int lines = int(list().size());
    // Progress is measured in statements over all targets: with 100 entries and 3 databases the
    // total would be 300. Each target moves done forward by the full length of the list, whether
    // it was migrated or not, so the count ends exactly at total.
    const int total = lines * int(targets.size());
    int done = 0;
    for (const Target &t : targets) {
        DatabaseRun r;
        r.name = t.name;
        // All targets share one connection name, so whatever is still open under it is closed
        // before this target's settings are used.
        db::disconnect(o.connectionName);
        bool portOk = false;
        // " 3306 " is accepted after trimming. Text such as "abc" leaves portOk false, and 70000
        // is a number but no possible port; both end as BadPort below.
        const int port = t.port.trimmed().toInt(&portOk);
        // Tested before the port, so an entry without a database name counts as skipped even when
        // its port is blank or wrong too.
        if (t.database.trimmed().isEmpty()) {
            r.status = DatabaseRun::Skipped;
        } else if (!portOk || port <= 0 || port > 65535) {
            r.status = DatabaseRun::BadPort;
        } else {
            db::Params p;
            p.host = t.host;
            p.port = port;
            p.database = t.database;
            p.user = t.user;
            p.password = t.password;
            p.socket = o.socket;
            // Whole seconds, rounded up and at least 1: a limit of 2500 ms gives 3. This value
            // also appears in the message for a silent server; before a real connect it is
            // replaced by what is left of the limit.
            p.connectTimeoutSec = qMax(1, (o.limitMs + 999) / 1000);
            if (o.trying)
                o.trying(t);
            // With a local socket there is no host and port to ask, so the probe is left out and
            // its preset value Answered leads straight to the connect.
            const bool tcp = o.socket.isEmpty();
            db::Probe probe = db::Probe::Answered;
            QElapsedTimer timer;
            // Started before the probe, so that probe and connect together draw on one limit
            // instead of having one each.
            timer.start();
            // Several databases often sit on one server. If it is silent, the first target waits
            // out the limit and the others are marked TimedOut at once; if it answered, the others
            // go to the connect without another probe.
            if (tcp && db::isSilentServer(t.host, port)) {
                probe = db::Probe::Silent; // already waited for in this start
            } else if (tcp && !db::isAnsweringServer(t.host, port)) {
                probe = db::probeServer(t.host, port, o.limitMs, o.skipRequested);
                // Only these two outcomes are remembered. After a refusal or Escape the next
                // target on the same server is probed afresh.
                if (probe == db::Probe::Silent)
                    db::noteSilentServer(t.host, port);
                else if (probe == db::Probe::Answered)
                    db::noteAnsweringServer(t.host, port);
            }
            // A Failed probe has no branch of its own: it goes on to the real connect, whose error
            // text says why the server cannot be used.
            if (probe == db::Probe::Silent) {
                r.status = DatabaseRun::TimedOut;
                r.error = QStringLiteral("o servidor %1:%2 não respondeu em %3 s")
                              .arg(t.host).arg(port).arg(p.connectTimeoutSec);
            } else if (probe == db::Probe::Cancelled) {
                // Escape gives up this target only; the loop continues with the next one.
                r.status = DatabaseRun::Cancelled;
            } else {
                // The server answers: what is left of the limit is enough for the handshake.
                p.connectTimeoutSec = int(qMax<qint64>(1, (o.limitMs - timer.elapsed() + 999) / 1000));
                QString err;
                // This handle ends with the block, so by the time of the disconnect below it no
                // longer refers to the connection.
                QSqlDatabase db = db::connect(o.connectionName, p, &err);
                if (!db.isOpen()) {
                    r.error = err;
                    // The connect may give up slightly before the limit, so 250 ms of slack are
                    // allowed: with 3000 ms, a failure after 2750 ms or later counts as TimedOut,
                    // and an earlier one, such as a wrong password, as Refused.
                    r.status = timer.elapsed() >= qint64(o.limitMs) - 250 ? DatabaseRun::TimedOut
                                                                          : DatabaseRun::Refused;
                } else {
                    // Replaces the whole of r, including the name set above, which is why t.name
                    // is passed along. The callback runs while migrateDatabase() is still working,
                    // so progress moves with each statement.
                    r = migrateDatabase(db, t.name, [&] {
                        ++done;
                        if (o.progress)
                            o.progress(done, total);
                    });
                    // One migrated database is enough to set the date, even if some of its
                    // statements failed; it stays untouched when no target got that far.
                    if (r.status == DatabaseRun::Migrated)
                        result.lastDateSeen = list().last().date;
                }
            }
            // Closed after every attempt, successful or not, so the last target leaves no
            // connection open behind it.
            db::disconnect(o.connectionName);
        }
        // Without a full walk through the list the callback has not counted this target, so its
        // share is added in one step. That holds for NoRecord as well, since migrateDatabase()
        // then returns before its first step.
        if (r.status != DatabaseRun::Migrated) {
            done += lines;
            if (o.progress)
                o.progress(done, total);
        }
        result.databases << r;
    }
    return result;
}

} // namespace tav::migrations
