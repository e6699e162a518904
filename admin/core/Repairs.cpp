/*
 * Cleans the database in two long routines, rotinaAcertos and acertaTermos, each an ordered list
 * of SQL steps. runSteps hands the steps one by one to runStep, which shows the message and has
 * stepUnit do the work in a transaction of its own; a step that fails is noted and the next one
 * still runs. Steps marked as pending deliveries take a separate path that returns stock before
 * deleting. rotinaAcertos ends by moving item pictures from files into the database, guided by the
 * settings file. Order counts, since later steps work on what earlier ones left.
 */
#include "admin/core/Repairs.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/StoredValues.h"
#include "deliveries/backtostock/BackToStock.h"
#include "platform/camera/ResizeBitmap.h"
#include "platform/IniFile.h"
#include "shell/settings/ZodiSettings.h"

#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace tav::admin {

namespace {
using Step = Repairs::Step;
const QString same; // "same": the message above stands

// Gives a step with an empty message the text of the step before it, so a new step with its own
// message changes what the unmarked steps after it show. An empty message in the first step would
// stay empty. For example, the two steps after "A enviar ferramentas sem data..." both show that
// text, though the second of them works on EPIs.
QList<Step> withMessages(QList<Step> steps)
{
    QString last;
    for (Step &s : steps) {
        if (s.message.isEmpty())
            s.message = last;
        last = s.message;
    }
    return steps;
}

// The term registers' rows without employee, type, date or number go; with `misc`,
// the miscellaneous items' register too, after the tools' date and number.
QList<Step> registerChecks(bool misc)
{
    // A row lacking several of these values goes at the first delete that matches it. Without misc
    // the list has 8 steps, with it 10; the extra two are placed so that the date checks still
    // come before the number checks.
    QList<Step> steps{
        {u"Registro de termos EPI sem matrícula..."_s, u"DELETE FROM registrode_epi WHERE Matricula IS NULL"_s},
        {u"Registro de termos de ferramentas sem matrícula..."_s, u"DELETE FROM registrosdevresp WHERE Matricula IS NULL"_s},
        {u"Registro de termos de ferramentas sem Tipo..."_s, u"DELETE FROM registrosdevresp WHERE Tipo IS NULL"_s},
        {u"Registro de termos de epi sem Tipo..."_s, u"DELETE FROM registrode_epi WHERE Tipo IS NULL"_s},
        {u"Registro de termos de epi sem data..."_s, u"DELETE FROM registrode_epi WHERE Data IS NULL"_s},
        {u"Registro de termos de ferramentas sem data..."_s, u"DELETE FROM registrosdevresp WHERE Data IS NULL"_s},
    };
    if (misc)
        steps.append({u"Registro de termos de itens diversos sem data..."_s, u"DELETE FROM reginsumos WHERE Data IS NULL"_s});
    steps.append({u"Registro de termos de epi sem número..."_s, u"DELETE FROM registrode_epi WHERE Numero IS NULL"_s});
    steps.append({u"Registro de termos de ferramentas sem número..."_s, u"DELETE FROM registrosdevresp WHERE Numero IS NULL"_s});
    if (misc)
        steps.append({u"Registro de termos de itens diversos sem número..."_s, u"DELETE FROM reginsumos WHERE Numero IS NULL"_s});
    return steps;
}

// A location column set from the item's own where it names no storage location.
QString localFromItem(const QString &table, const QString &catalogue, const QString &kindCondition)
{
    // The inner join leaves a row alone when its code is not in the catalogue. NULL is tested
    // apart because NULL NOT IN (...) is not true in SQL. kindCondition is either empty or ends in
    // " AND ", as it stands directly before the bracket. historicoenvios needs it because it holds
    // the three kinds side by side, and an EPI's row must not pick up the location of a tool with
    // the same code.
    return u"UPDATE %1 h JOIN %2 c ON c.Codigo = h.Codigo SET h.local = c.localizacao "
           u"WHERE %3(h.local IS NULL OR h.local NOT IN (SELECT localizacao FROM localizacao))"_s
        .arg(table, catalogue, kindCondition);
}
} // namespace

// The general clean-up, in the order it runs. Several columns have one step for NULL and another
// for a code missing from the catalogue, because a NULL on the left of NOT IN does not match and
// the row would stay.
const QList<Step> &Repairs::acertosSteps()
{
    // Built on the first call and kept, so the texts hold placeholders, not values: :empresa and
    // :limite are bound at each run. Entries marked 'E' or 'F' are not statements but bare
    // conditions on the pending delivery table, which runPendingStep puts into its own SQL. A date
    // before :limite is set to NULL, while one equal to it is kept here. The location updates
    // stand last and work on the rows that the deletes have left.
    static const QList<Step> steps = withMessages(QList<Step>{
        {u"Acerta empresa de empregados..."_s, u"UPDATE empregados SET empresa = :empresa WHERE empresa IS NULL"_s},
        {u"Devoluções de itens diversos sem matrícula..."_s, u"DELETE FROM devolveinsumos WHERE Matricula IS NULL"_s},
        {u"Banco de Imagens sem matrícula..."_s, u"DELETE FROM bancoimagens WHERE Matricula IS NULL"_s},
        {u"Banco de Imagens sem caminho..."_s, u"DELETE FROM bancoimagens WHERE caminho IS NULL"_s},
        {u"Devoluções itens diversos sem código ..."_s, u"DELETE FROM devolveinsumos WHERE Codigo IS NULL"_s},
        {u"Devoluções de EPI sem matrícula..."_s, u"DELETE FROM devolveepi WHERE Matricula IS NULL"_s},
        {u"Devoluções EPI sem código ..."_s, u"DELETE FROM devolveepi WHERE Codigo IS NULL"_s},
        {u"Histórico EPI sem matrícula..."_s, u"DELETE FROM histepi WHERE Matricula IS NULL"_s},
        {u"Histórico devoluções sem matrícula..."_s, u"DELETE FROM histdev WHERE Matricula IS NULL"_s},
        {u"Devoluções sem matrícula..."_s, u"DELETE FROM devolucao WHERE Matricula IS NULL"_s},
        {u"Devoluções sem código ferramenta..."_s, u"DELETE FROM devolucao WHERE Ferramenta IS NULL"_s},
        {u"Empréstimos sem matrícula..."_s, u"DELETE FROM emprestimos WHERE Matricula IS NULL"_s},
        {u"Empréstimos sem código..."_s, u"DELETE FROM emprestimos WHERE Codigo IS NULL"_s},
        {u"Empréstimos quantidade zero..."_s, u"DELETE FROM emprestimos WHERE Quantidade = 0"_s},
        {u"Envio de EPI sem código matrícula..."_s, u"DELETE FROM envioepi WHERE Matricula IS NULL"_s},
        {u"Envio EPI sem código..."_s, u"DELETE FROM envioepi WHERE Codigo IS NULL"_s},
        {u"A enviar EPI sem data de criãção..."_s, u"DataCriacao IS NULL"_s, 'E'},
        {u"A enviar ferramentas sem data..."_s, u"Data IS NULL"_s, 'F'},
        {same, u"Matricula NOT IN (SELECT Matricula FROM empregados)"_s, 'F'},
        {same, u"Matricula NOT IN (SELECT Matricula FROM empregados)"_s, 'E'},
        {u"Envio de ferramentas sem matrícula..."_s, u"DELETE FROM envioferramenta WHERE Matricula IS NULL"_s},
        {u"Envio de ferramentas sem código..."_s, u"DELETE FROM envioferramenta WHERE Codigo IS NULL"_s},
        {u"Patrimônio ferramentas sem código cadastrado..."_s, u"DELETE FROM indifer WHERE Codigo NOT IN (SELECT Codigo FROM itens)"_s},
        {u"Patrimônio de EPI sem código cadastrado..."_s, u"DELETE FROM indiepi WHERE Codigo NOT IN (SELECT Codigo FROM epi)"_s},
        {u"Patrimônio item diverso sem código cadastrado..."_s, u"DELETE FROM indiidi WHERE Codigo NOT IN (SELECT Codigo FROM insumos)"_s},
        {u"Patrimônio ferramenta sem código da ferramenta..."_s, u"DELETE FROM indifer WHERE Codigo IS NULL"_s},
        {u"Patrimônio de EPI sem código do EPI..."_s, u"DELETE FROM indiepi WHERE Codigo IS NULL"_s},
        {u"Patrimônio de Item sem código do Item..."_s, u"DELETE FROM indiidi WHERE Codigo IS NULL"_s},
        {u"Patrimônio de ferramenta sem o número do patrimônio..."_s, u"DELETE FROM indifer WHERE Patrimonio IS NULL"_s},
        {u"Patrimônio do EPI sem número do patrimônio..."_s, u"DELETE FROM indiepi WHERE Patrimonio IS NULL"_s},
        {u"Compra do insumo sem código..."_s, u"DELETE FROM comprainsumos WHERE Codigo IS NULL"_s},
        {u"Compra de insumos sem código do insumo..."_s, u"DELETE FROM comprainsumos WHERE Codigo NOT IN (SELECT Codigo FROM insumos)"_s},
        {same, u"UPDATE comprainsumos SET Quantidade = 0 WHERE Quantidade IS NULL"_s},
        {same, u"UPDATE aquisicoes SET Qtdade = 0 WHERE Qtdade IS NULL"_s},
        {u"Aquisição sem fornecedor..."_s, u"UPDATE comprainsumos SET NotaFiscal = 'N/C' WHERE NotaFiscal IS NULL"_s},
        {same, u"UPDATE notascompra SET NotaFiscal = 'N/C' WHERE NotaFiscal IS NULL"_s},
        {same, u"UPDATE aquisicoes SET NotaFiscal = 'N/C' WHERE NotaFiscal IS NULL"_s},
        {same, u"UPDATE aquisicoes SET Fornecedor = '00000' WHERE Fornecedor IS NULL"_s},
        {u"Correção data aquisição ..."_s, u"UPDATE aquisicoes SET VenctoNota = NULL WHERE VenctoNota < :limite"_s},
        {same, u"UPDATE aquisicoes SET Data = NULL WHERE Data < :limite"_s},
        {same, u"UPDATE aquisicoes SET Dataca = NULL WHERE Dataca < :limite"_s},
        {same, u"UPDATE emprestimos SET DataDevol = DataEntrega WHERE NumDevol IS NOT NULL AND DataDevol IS NULL"_s},
        {u"Aquisição sem código do item..."_s, u"DELETE FROM aquisicoes WHERE Item IS NULL"_s},
        {u"Aquisição sem código cadastrado - ferramenta..."_s,
         u"DELETE FROM aquisicoes WHERE Tipo = 'F' AND Item NOT IN (SELECT Codigo FROM itens)"_s},
        {u"Histórico de envios sem código..."_s, u"DELETE FROM historicoenvios WHERE Codigo IS NULL"_s},
        {u"Histórico de envios sem matrícula..."_s, u"DELETE FROM historicoenvios WHERE Matricula IS NULL"_s},
        {u"Afericoes código não existe..."_s, u"DELETE FROM afericao WHERE Codigo NOT IN (SELECT Codigo FROM itens)"_s},
        {same, u"DELETE FROM testes WHERE Codigo NOT IN (SELECT Codigo FROM epi)"_s},
        {u"Afericoes sem data realizada e prevista..."_s, u"DELETE FROM afericao WHERE Data IS NULL AND DataPrevista IS NULL"_s},
        {u"Testes sem data realizada e prevista..."_s, u"DELETE FROM testes WHERE Data IS NULL AND DataPrevista IS NULL"_s},
        {u"Afericoes sem patrimonio..."_s, u"DELETE FROM afericao WHERE Patrimonio IS NULL"_s},
        {u"Testes sem patrimônio..."_s, u"DELETE FROM testes WHERE Patrimonio IS NULL"_s},
        {u"Histórico de envios matrícula não existe..."_s,
         u"DELETE FROM historicoenvios WHERE Matricula NOT IN (SELECT Matricula FROM empregados)"_s},
        {u"Aquisições sem código de epi"_s, u"DELETE FROM aquisicoes WHERE Tipo = 'E' AND Item NOT IN (SELECT Codigo FROM epi)"_s},
        {u"Kit ferramenta sem código..."_s, u"DELETE FROM descricaokit WHERE Ferramenta IS NULL"_s},
        {u"Kit ferramenta sem código correspondente..."_s,
         u"DELETE FROM descricaokit WHERE Ferramenta NOT IN (SELECT Codigo FROM itens)"_s},
        {u"Kit EPI sem código..."_s, u"DELETE FROM kit_epi WHERE EPI IS NULL"_s},
        // Rows with a type are EPI groups, not EPIs: they stay.
        {u"Kit EPI sem código correspondente.. "_s, u"DELETE FROM kit_epi WHERE tipo IS NULL AND EPI NOT IN (SELECT Codigo FROM epi)"_s},
        {u"Vales com matrícula não cadastrada..."_s, u"DELETE FROM vales WHERE Matricula NOT IN (SELECT Matricula FROM empregados)"_s},
    } + registerChecks(false) + QList<Step>{
        {u"Composição itens vazio..."_s, u"DELETE FROM composicaoferr WHERE Item IS NULL"_s},
        {u"Composição codigo vazio..."_s, u"DELETE FROM composicaoferr WHERE Codigo IS NULL"_s},
        {u"Composição patrimônio vazio..."_s, u"DELETE FROM composicaoferr WHERE Patrimonio IS NULL"_s},
        {u"Composição itens vazio..."_s, u"DELETE FROM composicao WHERE Item IS NULL"_s},
        {u"Composição código vazio..."_s, u"DELETE FROM composicao WHERE Codigo IS NULL"_s},
        {u"Composição patrimônio vazio..."_s, u"DELETE FROM composicao WHERE Patrimonio IS NULL"_s},
        {u"Liberação com código vazio..."_s, u"DELETE FROM dideduzov WHERE Codigo IS NULL"_s},
        {u"Liberação com matrícula vazia..."_s, u"DELETE FROM dideduzov WHERE Matricula IS NULL"_s},
        {u"Liberação com quantidade vazia..."_s, u"DELETE FROM dideduzov WHERE Quantidade IS NULL"_s},
        {u"Liberação com quantidade zero..."_s, u"DELETE FROM dideduzov WHERE Quantidade = 0"_s},
        {u"Notas de compra com vencimento vazio..."_s, u"UPDATE notascompra SET VenctoNota = NULL WHERE VenctoNota < :limite"_s},
        {same, u"UPDATE notascompra SET Data = NULL WHERE Data < :limite"_s},
        {u"EPI a enviar com validade incorreta..."_s, u"UPDATE aenviarepi SET DtVenceCA = NULL WHERE DtVenceCA < :limite"_s},
        {u"EPI enviados com validade incorreta..."_s, u"UPDATE envioepi SET DtVenceCA = NULL WHERE DtVenceCA < :limite"_s},
        {u"Histórico de envios de EPI com validade incorreta..."_s,
         u"UPDATE historicoenvios SET DtVenceCA = NULL WHERE DtVenceCA < :limite"_s},
        {u"Aquisições de EPI com validade incorreta..."_s, u"UPDATE aquisicoes SET Dataca = NULL WHERE Dataca < :limite"_s},
        {u"Consumiveis EPI vazios..."_s, u"UPDATE epi SET Consumivel = 'N' WHERE Consumivel IS NULL"_s},
        {u"Consumiveis ferramentas vazios..."_s, u"UPDATE itens SET Consumivel = 'N' WHERE Consumivel IS NULL"_s},
        {u"Consumiveis itens diversos vazios..."_s, u"UPDATE insumos SET Consumivel = 'N' WHERE Consumivel IS NULL"_s},
        {u"Acerto vales..."_s,
         u"UPDATE vales SET Tipo = 'I' WHERE Item NOT IN (SELECT Codigo FROM itens) AND Item NOT IN (SELECT Codigo FROM epi)"_s},
        {u"Excluir estoque ferramentas sem código cadastrado..."_s, u"DELETE FROM estoquef WHERE Codigo NOT IN (SELECT Codigo FROM itens)"_s},
        {u"Excluir estoque epi sem código cadastrado..."_s, u"DELETE FROM estoquee WHERE Codigo NOT IN (SELECT Codigo FROM epi)"_s},
        {u"Excluir estoque itens diversos sem código cadastrado..."_s,
         u"DELETE FROM estoquei WHERE Codigo NOT IN (SELECT Codigo FROM insumos)"_s},
        {same, u"UPDATE empregados SET Cargo = '' WHERE Cargo NOT IN (SELECT Cargo FROM cargos)"_s},
        {same, u"UPDATE empregados SET Setor = '' WHERE Setor NOT IN (SELECT Setor FROM setor)"_s},
        {same, u"UPDATE empregados SET Encarregado = '' WHERE Encarregado NOT IN (SELECT Encarregados FROM supervisores)"_s},
        {same, u"UPDATE empregados SET Turma = '' WHERE Turma NOT IN (SELECT Gerente FROM gerencia)"_s},
        {same, u"UPDATE empregados SET Supervisores = '' WHERE Supervisores NOT IN (SELECT Supervisores FROM super)"_s},
        {same, u"UPDATE empregados SET Contrato = '' WHERE Contrato NOT IN (SELECT Contrato FROM contratos)"_s},
        {u"Devoluções / local armazenagem ..."_s, localFromItem(u"historicoenvios"_s, u"epi"_s, u"h.Tipo = 'E' AND "_s)},
        {same, localFromItem(u"historicoenvios"_s, u"itens"_s, u"h.Tipo = 'F' AND "_s)},
        {same, localFromItem(u"historicoenvios"_s, u"insumos"_s, u"h.Tipo = 'I' AND "_s)},
        {same, localFromItem(u"envioferramenta"_s, u"itens"_s, QString())},
        {same, localFromItem(u"envioepi"_s, u"epi"_s, QString())},
        {same, localFromItem(u"saidainsumos"_s, u"insumos"_s, QString())},
    });
    return steps;
}

namespace {
// One pass of the register rebuild: one row per term number, the newest by date and
// then row number; rows on no printed term (no number, or 0) make no register.
QString registerPass(const QString &reg, const QString &tipo, const QString &source, const QString &numero,
                     const QString &rowNumber, const QString &sourceCondition)
{
    // The inner query ranks the rows of a term and the outer one keeps rank 1. For term 15 with
    // row 7 of 10 March and rows 8 and 9 of 12 March, row 9 is taken: latest date, then highest
    // row number. Where the table's unique key already holds the term, its date and employee are
    // overwritten and no second row is added. rowNumber is a parameter because histdev is read by
    // Cotador and the other sources by Contador. sourceCondition, when given, must end in " AND ".
    return u"INSERT INTO %1 (Tipo, Numero, Data, Matricula) "
           u"SELECT '%2', s.n, s.Data, s.Matricula FROM ("
           u"SELECT %4 AS n, Data, Matricula, ROW_NUMBER() OVER (PARTITION BY %4 ORDER BY Data DESC, %5 DESC) AS rk "
           u"FROM %3 WHERE %6Data IS NOT NULL AND %4 IS NOT NULL AND %4 <> 0) s WHERE s.rk = 1 "
           u"ON DUPLICATE KEY UPDATE Data = VALUES(Data), Matricula = VALUES(Matricula)"_s
        .arg(reg, tipo, source, numero, rowNumber, sourceCondition);
}
// One invoice header per (NotaFiscal, Fornecedor) lacking one, from its oldest line.
QString invoiceHeaders(const QString &lines)
{
    // NULL sorts first in MySQL, so ordering by Data IS NULL beforehand puts undated lines last:
    // of lines dated NULL, 5 May and 2 May, the header takes 2 May. Contador settles equal dates.
    // Lines without invoice number or supplier are left out, because NULL equals nothing and NOT
    // EXISTS would let them in again on each run.
    return u"INSERT INTO notascompra (NotaFiscal, Fornecedor, Data, DocumentoCompra) "
           u"SELECT s.NotaFiscal, s.Fornecedor, s.Data, s.DocumentoCompra FROM ("
           u"SELECT l.NotaFiscal, l.Fornecedor, l.Data, l.DocumentoCompra, ROW_NUMBER() OVER ("
           u"PARTITION BY l.NotaFiscal, l.Fornecedor ORDER BY l.Data IS NULL, l.Data, l.Contador) AS rk "
           u"FROM %1 l WHERE l.NotaFiscal IS NOT NULL AND l.Fornecedor IS NOT NULL AND NOT EXISTS ("
           u"SELECT 1 FROM notascompra n WHERE n.NotaFiscal = l.NotaFiscal AND n.Fornecedor = l.Fornecedor)) s "
           u"WHERE s.rk = 1"_s
        .arg(lines);
}
} // namespace

// Brings the term registers in line with the history, then adds invoice headers. Rows of Tipo 'R'
// are compared with and built from historicoenvios, rows of Tipo 'D' from histepi, histdev and
// devolveinsumos.
const QList<Step> &Repairs::termosSteps()
{
    const QString epi = u"Aguarde, realizando a rotina de acerto EPI ..."_s;
    const QString ferr = u"Aguarde, realizando a rotina de acerto Ferramentas ..."_s;
    const QString ins = u"Aguarde, realizando a rotina de acerto itens diversos ..."_s;
    // The order matters. histepi and histdev rows without a usable date get :hoje first, because
    // registerPass skips rows with no date. The deletes on the registers run before the six passes
    // that insert or refresh them, and registerChecks then works on the result. aquisicoes goes
    // before comprainsumos, so an invoice found in both takes its header from aquisicoes and the
    // last step finds it present. Here a date equal to :limite counts as none, unlike in
    // acertosSteps.
    static const QList<Step> steps = withMessages(QList<Step>{
        {u"Aguarde, realizando a rotina de acerto..."_s, u"UPDATE envioepi SET DtVenceCA = NULL WHERE DtVenceCA <= :limite"_s},
        {same, u"UPDATE historicoenvios SET DtVenceCA = NULL WHERE DtVenceCA <= :limite"_s},
        {same, u"UPDATE histepi SET Data = :hoje WHERE Data IS NULL OR Data <= :limite"_s},
        {same, u"UPDATE histdev SET Data = :hoje WHERE Data IS NULL OR Data <= :limite"_s},
        {same, u"DELETE FROM registrode_epi WHERE Tipo = 'R' AND Numero NOT IN "
               u"(SELECT NumeroTermo FROM historicoenvios WHERE Tipo = 'E')"_s},
        {same, u"DELETE FROM registrosdevresp WHERE Tipo = 'R' AND Numero NOT IN "
               u"(SELECT NumeroTermo FROM historicoenvios WHERE Tipo = 'F')"_s},
        {same, u"DELETE FROM reginsumos WHERE Tipo = 'R' AND Numero NOT IN "
               u"(SELECT NumeroTermo FROM historicoenvios WHERE Tipo = 'I')"_s},
        {same, u"DELETE FROM registrode_epi WHERE Tipo = 'D' AND Numero NOT IN (SELECT NumeroDevol FROM histepi)"_s},
        {same, u"DELETE FROM registrosdevresp WHERE Tipo = 'D' AND Numero NOT IN (SELECT NumeroDevol FROM histdev)"_s},
        {same, u"DELETE FROM reginsumos WHERE Tipo = 'D' AND Numero NOT IN (SELECT NumeroTermo FROM devolveinsumos)"_s},
        {epi, registerPass(u"registrode_epi"_s, u"R"_s, u"historicoenvios"_s, u"NumeroTermo"_s, u"Contador"_s, u"Tipo = 'E' AND "_s)},
        {epi, registerPass(u"registrode_epi"_s, u"D"_s, u"histepi"_s, u"NumeroDevol"_s, u"Contador"_s, QString())},
        {ferr, registerPass(u"registrosdevresp"_s, u"R"_s, u"historicoenvios"_s, u"NumeroTermo"_s, u"Contador"_s, u"Tipo = 'F' AND "_s)},
        {ferr, registerPass(u"registrosdevresp"_s, u"D"_s, u"histdev"_s, u"NumeroDevol"_s, u"Cotador"_s, QString())},
        {ins, registerPass(u"reginsumos"_s, u"R"_s, u"historicoenvios"_s, u"NumeroTermo"_s, u"Contador"_s, u"Tipo = 'I' AND "_s)},
        {ins, registerPass(u"reginsumos"_s, u"D"_s, u"devolveinsumos"_s, u"NumeroTermo"_s, u"Contador"_s, QString())},
    } + registerChecks(true) + QList<Step>{
        {u"Conciliação de Notas Fiscais..."_s, invoiceHeaders(u"aquisicoes"_s)},
        {same, invoiceHeaders(u"comprainsumos"_s)},
    });
    return steps;
}

Repairs::Repairs(QSqlDatabase db, std::function<void(const QString &)> progress)
    : m_db(std::move(db)), m_progress(std::move(progress))
{
}

bool Repairs::runStep(const Step &s, const QVariantMap &binds, QList<RepairFailure> *failures)
{
    say(s.message);
    // A pending step leaves here without the binds, so its condition can't contain placeholders.
    if (s.pending)
        return runPendingStep(s, failures);
    // Passes on only the values whose placeholder occurs in the text: a step with :limite gets
    // limite, but not empresa or hoje. The test is a plain text search, so no bind name may be the
    // beginning of another; :dia would also be found in :diaFinal.
    QVariantMap used;
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        if (s.sql.contains(QLatin1Char(':') + it.key()))
            used.insert(it.key(), it.value());
    return stepUnit(s, failures, [&](QSqlError *e) {
        db::Query q(m_db);
        if (!q.run(s.sql, used)) {
            *e = q.lastError();
            return false;
        }
        return true;
    });
}

bool Repairs::stepUnit(const Step &s, QList<RepairFailure> *failures, const std::function<bool(QSqlError *)> &work)
{
    // Both kinds of step come through here. When work returns false, its changes are undone as a
    // whole and the step's message is recorded with the reason, which is how the user can tell
    // which step failed.
    QString why;
    const bool ok = db::inTransaction(m_db, work, &why);
    if (!ok)
        failures->append({s.message, why});
    return ok;
}

QList<RepairFailure> Repairs::runSteps(const QList<Step> &steps, const QVariantMap &binds)
{
    QList<RepairFailure> failures;
    // The result of runStep is not looked at: a failure is already in the list and the remaining
    // steps still run. Failures come in step order, and an empty list means that no step failed.
    for (const Step &s : steps)
        runStep(s, binds, &failures);
    return failures;
}

// A pending delivery already took its stock: a row of a registered item gives it back
// before it goes; a row of an item no longer registered is deleted.
bool Repairs::runPendingStep(const Step &s, QList<RepairFailure> *failures)
{
    // Any mark but 'E' is taken as tools, so a third kind would need its own case here. The table
    // and its counter column come from the kind's delivery data, which lets the same code serve
    // both.
    const ItemKind &kind = s.pending == 'E' ? itemkind::epis() : itemkind::tools();
    const ItemKindDelivery &d = itemkind::delivery(kind);
    const QString table = d.pendingTable, counter = d.pendingCounter;
    return stepUnit(s, failures, [&](QSqlError *e) {
        db::Query q(m_db);
        // The step's condition stands before an AND without brackets, so it must not contain a
        // bare OR. It must also be valid without the alias p, since the delete below uses it
        // unchanged. FOR UPDATE keeps the listed rows locked until the step's transaction ends, so
        // they can't be changed by others between this reading and their return.
        if (!q.run(u"SELECT p.%1 FROM %2 p WHERE %3 AND p.Codigo IN (SELECT Codigo FROM %4) ORDER BY p.%1 FOR UPDATE"_s
                       .arg(counter, table, s.sql, kind.catalogue))) {
            *e = q.lastError();
            return false;
        }
        // The row numbers are read out completely before the first return, as the returns work on
        // the same connection.
        QList<int> rows;
        while (q.next())
            rows << q.value(0).toInt();
        for (int contador : std::as_const(rows)) {
            deliveries::BackToStock::Outcome outcome;
            QString refusal;
            if (!deliveries::BackToStock::retornaPendenteIn(m_db, kind, contador, &outcome, e, &refusal)) {
                // A refusal can come without a database error. The reason travels in *e, so the
                // refusal, or a text naming the row and table if it is empty, is wrapped as an
                // error; a real database error is passed on as it is.
                if (e->type() == QSqlError::NoError)
                    *e = QSqlError(QString(), refusal.isEmpty() ? u"A linha %1 de %2 mudou durante o acerto."_s.arg(contador).arg(table)
                                                                : refusal,
                                   QSqlError::TransactionError);
                // One refused row gives up the whole step: with rows 12, 15 and 20 and a refusal
                // at 15, the return of 12 is undone too and the delete is not reached.
                return false;
            }
        }
        // Removes what still meets the condition. Rows whose Codigo is NULL or not in the
        // catalogue were not listed above, so they go without any stock movement.
        db::Query del(m_db);
        if (!del.run(u"DELETE FROM %1 WHERE %2"_s.arg(table, s.sql))) {
            *e = del.lastError();
            return false;
        }
        return true;
    });
}

// The date the repairs write into rows without one: a real day of the program's years.
static QList<RepairFailure> refusedDay(const QDate &hoje)
{
    // An empty list means the day is accepted. Otherwise both routines return this one failure
    // before their first step, so nothing has been written.
    if (values::isDate(hoje))
        return {};
    return {RepairFailure{QStringLiteral("Data de hoje"), values::invalidDate()}};
}

QList<RepairFailure> Repairs::rotinaAcertos(const QString &zodiPath, const QDate &hoje)
{
    if (const QList<RepairFailure> refused = refusedDay(hoje); !refused.isEmpty())
        return refused;
    QString empresa;
    {
        // The block ends this query before the steps start. Employees without a company get the
        // first one by name; when none is found, empresa stays an empty text and is bound all the
        // same.
        db::Query q(m_db);
        if (q.run(u"SELECT Empresa FROM empresa ORDER BY Empresa LIMIT 1"_s) && q.next())
            empresa = q.value(0).toString();
    }
    // One map serves the whole list, as runStep picks out what a statement names.
    const QVariantMap binds{{u"empresa"_s, empresa}, {u"limite"_s, QDate(1900, 1, 1)}, {u"hoje"_s, hoje}};
    QList<RepairFailure> failures = runSteps(acertosSteps(), binds);
    // The migration is not a Step, so its message is given here by hand. It runs even when steps
    // above failed, and only its failure text is used.
    say(u"Migrar imagens para o sistema..."_s);
    const Migration m = migraImagens(zodiPath);
    if (!m.failure.isEmpty())
        failures.append({u"Migrar imagens para o sistema..."_s, m.failure});
    return failures;
}

QList<RepairFailure> Repairs::acertaTermos(const QDate &hoje)
{
    if (const QList<RepairFailure> refused = refusedDay(hoje); !refused.isEmpty())
        return refused;
    // empresa is not bound, as no step of this list names it.
    return runSteps(termosSteps(), {{u"limite"_s, QDate(1900, 1, 1)}, {u"hoje"_s, hoje}});
}

Repairs::Migration Repairs::migraImagens(const QString &zodiPath)
{
    // ran stays false when there is nothing to migrate or the settings can't be saved, failure is
    // empty unless the work had to stop, and stored counts the pictures written. The updates are
    // not joined in a transaction here, so a stop leaves the items already done with their new
    // picture.
    Migration m;
    // The folders are read and the section erased first: a run that stops is not resumed.
    QString folders[3];
    {
        zodi::ZodiFile f(zodiPath);
        // Position ties the arrays together: keys, folders and the kinds further down must list
        // the item kinds in the same order, or a folder would be applied to the wrong catalogue.
        const QString keys[3] = {u"caminhoe"_s, u"caminhof"_s, u"caminhoi"_s};
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            folders[i] = f.value(zodi::kImagens, keys[i]);
            any = any || !folders[i].isEmpty();
        }
        // A section whose folders are all empty counts too and is still cleared from the file; its
        // name is compared without regard to case. With neither folder nor section the file is not
        // written at all.
        bool section = false;
        for (const QString &s : f.ini().sections())
            section = section || s.compare(zodi::kImagens, Qt::CaseInsensitive) == 0;
        if (!any && !section)
            return m;
        f.removeSection(zodi::kImagens);
        QString why;
        // When the save fails, the function stops before the database is touched.
        if (!f.save(&why)) {
            m.failure = u"O arquivo de configuração não foi gravado: %1"_s.arg(why);
            return m;
        }
    }
    m.ran = true;
    // EPIs, then tools, then miscellaneous items.
    const ItemKind *kinds[3] = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
    for (int k = 0; k < 3; ++k) {
        // A kind without a folder keeps its foto values, and the other kinds are still handled.
        if (folders[k].isEmpty())
            continue;
        db::Query q(m_db);
        if (!q.run(u"SELECT Codigo, foto FROM %1 WHERE foto IS NOT NULL ORDER BY Codigo"_s.arg(kinds[k]->catalogue))) {
            m.failure = db::errorText(q.lastError());
            return m;
        }
        // Names are collected first and the updates come afterwards, so the SELECT is not being
        // read while its own table changes.
        QList<QPair<QString, QString>> files;
        while (q.next()) {
            // foto may hold a file name or a picture. Up to 1024 bytes without a zero byte pass as
            // a name: "12.jpg" has 6 and goes on. A BMP has zero bytes in its header, so an item
            // that already holds one is skipped.
            const QByteArray foto = q.value(1).toByteArray();
            // A stored picture is data, not a file name.
            if (foto.isEmpty() || foto.size() > 1024 || foto.contains('\0'))
                continue;
            // Folder and name are joined as they are, so the folder must bring its own separator
            // at the end: "fotos/" and "12.jpg" give "fotos/12.jpg".
            files.append({q.value(0).toString(), folders[k] + QString::fromUtf8(foto)});
        }
        for (const auto &[codigo, path] : files) {
            if (!QFileInfo(path).isFile())
                continue; // no file: the item stays as it is
            QImageReader reader(path);
            const QImage image = reader.read();
            // Unlike a missing file, one that exists but can't be decoded ends the migration; the
            // items and kinds after it are not reached.
            if (image.isNull()) {
                m.failure = u"A imagem \"%1\" não pôde ser lida: %2"_s.arg(path, reader.errorString());
                return m;
            }
            // What is stored is the resized picture, not the file's own bytes, and it overwrites
            // the name that led to it.
            const QByteArray data = bitmapData(ResizeBitmap(image));
            db::Query up(m_db);
            if (!up.run(u"UPDATE %1 SET foto = :foto WHERE Codigo = :c"_s.arg(kinds[k]->catalogue),
                        {{u"foto"_s, data}, {u"c"_s, codigo}})) {
                m.failure = db::errorText(up.lastError());
                return m;
            }
            // Counted only after the update went through, so skipped items are not in the number.
            ++m.stored;
        }
    }
    return m;
}

} // namespace tav::admin
