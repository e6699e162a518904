/*
 * Keeps a user's row, his hidden locations and his password consistent while the row is edited
 * through a dataset. Edits stay in the dataset until the save, which posts the row first and then
 * carries a new name and the password to the database by direct statements. Those statements go
 * past the datasets, so the restrictions are read again afterwards. Deleting relies on a hook that
 * the constructor puts on the users dataset. The close check also works on the tables directly and
 * then rereads the users.
 */
#include "admin/core/Users.h"

#include "data/Db.h"
#include "registries/core/KeyChange.h"
#include "shell/login/Credential.h"

#include <QVariant>

namespace tav::admin {

namespace {
constexpr int kDuplicateKey = 1062; // the server's "Duplicate entry"
} // namespace

// The column texts are used as field names when a new user is filled in, so each must exist in the
// users dataset. The order is the one the window shows.
const QList<Right> &rights()
{
    static const QList<Right> list = {
        {QStringLiteral("VerCadast"), QStringLiteral("Recursos Humanos"), true},
        {QStringLiteral("VerCadastM"), QStringLiteral("Ferramentas, EPIs e itens diversos"), true},
        {QStringLiteral("VerCadastF"), QStringLiteral("Fornecedores"), true},
        {QStringLiteral("VerCadastC"), QStringLiteral("Contratos"), true},
        {QStringLiteral("VerCadastD"), QStringLiteral("Tabelas diversas"), true},
        {QStringLiteral("VerBalcao"), QStringLiteral("Balcão"), true},
        {QStringLiteral("VerOperac"), QStringLiteral("Operações de entrega e devolução"), true},
        {QStringLiteral("VerAquisicao"), QStringLiteral("Compras"), true},
        {QStringLiteral("VerRequisicao"), QStringLiteral("Solicitações p/ compra (requisições)"), true},
        {QStringLiteral("VerTransfere"), QStringLiteral("Transferência de itens"), true},
        {QStringLiteral("VerEntregas"), QStringLiteral("Entregas aos empregados"), true},
        {QStringLiteral("VerDevolve"), QStringLiteral("Devoluções "), true},
        {QStringLiteral("VerBaixas"), QStringLiteral("Baixa de itens diversos"), true},
        {QStringLiteral("VerManutencao"), QStringLiteral("Manutenção"), true},
        {QStringLiteral("VerPendencias"), QStringLiteral("Pendências"), true},
        {QStringLiteral("VerUtil"), QStringLiteral("Utilitários"), true},
        {QStringLiteral("VerTrocas"), QStringLiteral("Sistema de trocas"), true},
        {QStringLiteral("VerAgrupar"), QStringLiteral("Agrupador de termos"), true},
        {QStringLiteral("VerCracha"), QStringLiteral("Emissão de crachá"), true},
        {QStringLiteral("VerRelat"), QStringLiteral("Relatórios e consultas"), true},
        {QStringLiteral("VerEmprestimo"), QStringLiteral("Empréstimos"), true},
        {QStringLiteral("VerProtocolo"), QStringLiteral("Protocolos"), true},
        {QStringLiteral("VerAlerta"), QStringLiteral("Alertas"), true},
        {QStringLiteral("UtilizaTravamento"), QStringLiteral("Trava edição empregados e itens"), false},
        {QStringLiteral("HabEPI"), QStringLiteral("Habilita para controle de EPIs"), true},
        {QStringLiteral("HabFerr"), QStringLiteral("Habilita para controle de Ferramentas"), true},
        {QStringLiteral("HabInsumos"), QStringLiteral("Habilita para controle de itens diversos"), true},
        {QStringLiteral("TravaExtra"), QStringLiteral("Trava entrada extra de itens"), true},
        {QStringLiteral("HabilitaRet"), QStringLiteral("Habilitar retorno ao estoque no balcão"), false},
        {QStringLiteral("altcompra"), QStringLiteral("Permite edição e exclusão da compra"), false},
        {QStringLiteral("autorizapatr"), QStringLiteral("Permite incluir, alterar e excluir patrimônio"), true},
    };
    return list;
}

// The users dataset is used at once and must not be null; the restrictions may be. The hook
// captures nothing from this object and takes the name from the dataset it is handed, so it does
// not depend on how long this object lives.
Users::Users(dm::Dataset *users, dm::Dataset *restrictions) : m_users(users), m_restrictions(restrictions)
{
    // A later user of the same name must not inherit what was hidden from this one.
    m_users->deleteCascade = [](dm::Dataset &d, QSqlError *e) {
        db::Query q(d.database());
        if (!q.run(QStringLiteral("DELETE FROM permiteloc WHERE Usuario = :u"),
                   {{QStringLiteral("u"), d.value(QStringLiteral("Usuario"))}})) {
            *e = q.lastError();
            return false;
        }
        return true;
    };
}

bool Users::novo()
{
    // A pending edit or insert is given up first, and what was typed there is lost even when the
    // insert below is then refused.
    if (m_users->state() == dm::State::Edit || m_users->state() == dm::State::Insert)
        m_users->cancel();
    if (!m_users->insert())
        return false;
    for (const Right &r : rights())
        m_users->setValue(r.column, r.newUser ? QStringLiteral("S") : QStringLiteral("N"));
    return true;
}

// There are three cases: no edit open and a password given, where only the password is written; a
// stored row being edited; and a new row. A null `password` means none was typed, which differs
// from a pointer to empty text: that one is stored.
Users::Saved Users::grava(const QString *password, QString *error)
{
    const dm::State st = m_users->state();
    const bool editing = st == dm::State::Edit || st == dm::State::Insert;
    if (!editing) {
        if (!password || m_users->currentIndex() < 0)
            return Saved::Nothing;
        // Only the password changed: one statement.
        QString why;
        if (!credential::setPassword(db(), m_users->value(QStringLiteral("Usuario")).toString(), *password, &why)) {
            // A failure without a text is taken to mean that no row has this name.
            if (error)
                *error = why.isEmpty() ? QStringLiteral("O usuário não foi encontrado no banco de dados.") : why;
            return Saved::Refused;
        }
        return Saved::Posted;
    }
    const bool inserting = st == dm::State::Insert;
    QString oldName;
    if (!inserting) {
        // The name as held in the stored row, read before the post; value() below gives the one
        // typed. Both are needed to notice a rename.
        if (const dm::Row *row = m_users->rowAt(m_users->currentIndex()))
            oldName = row->values.value(m_users->fieldIndex(QStringLiteral("Usuario"))).toString();
    }
    const QString newName = m_users->value(QStringLiteral("Usuario")).toString();
    // Trimming serves this test only; the name is saved as typed. The test stands before the
    // transaction, so a blank name costs no database work.
    if (newName.trimmed().isEmpty()) {
        if (error)
            *error = kSemNome;
        return Saved::Refused;
    }

    db::Transaction tx(db());
    if (!tx.isActive()) {
        if (error)
            *error = db::errorText(tx.lastError());
        return Saved::Refused;
    }
    if (m_users->post() != dm::PostResult::Posted) {
        tx.rollback();
        if (error)
            *error = db::errorCode(m_users->lastError()) == kDuplicateKey
                         ? QStringLiteral("Já existe um usuário com o nome \"%1\".").arg(newName)
                         : m_users->lastErrorText();
        return Saved::Refused;
    }
    QString why;
    bool ok = true;
    // The comparison is exact, so a change of case alone also rewrites the restrictions. Going
    // from "Ana" to "Ana Maria" moves the rows of `permiteloc` under "Ana" to the new name. A new
    // row has no earlier name to carry.
    if (!inserting && oldName != newName) {
        db::Query q(db());
        keychange::Target target;
        target.table = QStringLiteral("permiteloc");
        target.codeColumn = QStringLiteral("Usuario");
        ok = q.run(keychange::statementFor(target),
                   {{QStringLiteral("novo"), newName}, {QStringLiteral("antigo"), oldName}});
        if (!ok)
            why = db::errorText(q.lastError());
    }
    // Must follow the post, because the row is looked up by its new name. An edit without a typed
    // password skips this and keeps the stored hash.
    if (ok && (password || inserting))
        ok = credential::setPassword(db(), newName, password ? *password : QString(), &why);
    // A refused commit is handled like a failed statement, so success is reported only for data
    // that was really committed.
    if (ok && !tx.commit()) {
        ok = false;
        why = db::errorText(tx.lastError());
    }
    if (!ok) {
        tx.rollback();
        // The row shown must be what the database holds again.
        m_users->refresh();
        if (m_restrictions)
            m_restrictions->refresh();
        if (error)
            *error = why.isEmpty() ? QStringLiteral("A senha não foi gravada.") : why;
        return Saved::Refused;
    }
    if (m_restrictions)
        m_restrictions->refresh();
    return Saved::Posted;
}

// Only a row never stored qualifies: a stored user whose name was blanked during an edit is left
// alone, and grava refuses it.
bool Users::descartaSemNome()
{
    if (m_users->state() != dm::State::Insert || !m_users->value(QStringLiteral("Usuario")).toString().trimmed().isEmpty())
        return false;
    m_users->cancel();
    return true;
}

// The hook set in the constructor removes the restrictions as part of remove(); the refresh then
// drops them from the detail dataset.
bool Users::exclui(QString *error)
{
    if (!m_users->remove()) {
        if (error)
            *error = m_users->lastErrorText();
        return false;
    }
    if (m_restrictions)
        m_restrictions->refresh();
    return true;
}

Users::Close Users::verificaFechamento(QString *error)
{
    QString why;
    const bool removed = db::inTransaction(db(), [&](QSqlError *e) {
        db::Query q(db());
        // Both deletes share one transaction, so if the second fails the first is undone. Names
        // made only of blanks count as empty.
        if (!q.run(QStringLiteral("DELETE FROM permiteloc WHERE TRIM(Usuario) = ''")) ||
            !q.run(QStringLiteral("DELETE FROM usuarios WHERE TRIM(Usuario) = ''"))) {
            *e = q.lastError();
            return false;
        }
        return true;
    }, &why);
    if (!removed) {
        if (error)
            *error = why;
        return Close::Failed;
    }
    // The removal is committed by now, so a failure of the count below does not bring those rows
    // back.
    m_users->refresh();
    db::Query q(db());
    // The level is compared exactly: the columns' collation would take "a" for "A".
    if (!q.run(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CAST(Tipo AS BINARY) = 'A'), 0) FROM usuarios")) ||
        !q.next()) {
        if (error)
            *error = db::errorText(q.lastError());
        return Close::Failed;
    }
    if (q.value(0).toLongLong() > 0 && q.value(1).toLongLong() == 0)
        return Close::NoAdministrator;
    return Close::Allowed;
}

} // namespace tav::admin
