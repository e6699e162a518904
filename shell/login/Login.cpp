/*
 * Turns a credential check into a session. LoginAttempts counts the tries and maps each one to
 * Accepted, Retry or Exhausted; on success applyLogin writes user, level and rights into the
 * session. DideduzovAdmin makes the same check on a prompted name and leaves the session as it is.
 */
#include "shell/login/Login.h"

#include "data/Db.h"
#include "platform/Prompt.h"
#include "shell/session/Session.h"

namespace tav::login {

QString refusedMessage(int attempt)
{
    return QStringLiteral("Usuário/Senha não tem permissão\nTentativa: %1/%2").arg(attempt).arg(kMaxAttempts);
}

QString exhaustedMessage()
{
    return QStringLiteral("Tentativas esgotadas");
}

LoginAttempts::Result LoginAttempts::attempt(QSqlDatabase db, const QString &user,
                                             const QString &password, Session &session,
                                             QString *message)
{
    // Counted before the check, and any result but Ok, a database error included, is a refusal.
    // With a maximum of 3, refusals one and two give Retry with "1/3" and "2/3", and the third
    // gives Exhausted.
    ++m_count;
    credential::UserRow row;
    if (credential::verificaCredencial(db, user, password, &row) == credential::Check::Ok) {
        applyLogin(row, session);
        if (message)
            message->clear();
        return Result::Accepted;
    }
    if (m_count < kMaxAttempts) {
        if (message)
            *message = refusedMessage(m_count);
        return Result::Retry;
    }
    session.AcessoLiberado = false;
    if (message)
        *message = exhaustedMessage();
    return Result::Exhausted;
}

void applyLogin(const credential::UserRow &row, Session &session)
{
    session.UsuarioAtual = row.usuario;
    session.TipoUsuario = row.tipo;
    session.SessaoPadrao = false;
    session.AcessoLiberado = true;
    // Collected in a fresh object and assigned whole at the end, so nothing set for an earlier
    // user carries over.
    Direitos d;
    for (const QString &c : Direitos::columns()) {
        // The columns are compared with "S" exactly; anything else is not granted.
        const QString v = row.columns.value(c).toString();
        d.set(c, v == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"));
    }
    // Must follow the loop, which may just have copied an "S" into this right.
    if (row.tipo == QLatin1String("A"))
        d.set(QStringLiteral("UtilizaTravamento"), QStringLiteral("N"));
    session.direitos = d;
}

bool isKnownUser(QSqlDatabase db, const QString &text)
{
    if (text.isEmpty())
        return false;
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Usuario FROM usuarios WHERE Usuario = :u"),
               {{QStringLiteral("u"), text}}))
        return false;
    while (q.next())
        if (q.value(0).toString() == text)
            return true;
    return false;
}

bool DideduzovAdmin(QSqlDatabase db)
{
    QString user, password;
    Prompt &p = Prompt::current();
    const QString title = QStringLiteral("Confirmação do administrador");
    if (!p.getText(title, QStringLiteral("Nome do usuário"), &user, false))
        return false;
    if (!p.getText(title, QStringLiteral("Senha"), &password, true))
        return false;
    credential::UserRow row;
    if (credential::verificaCredencial(db, user, password, &row) != credential::Check::Ok)
        return false;
    // Right credentials are not enough: another level is refused just like a wrong password.
    return row.tipo == QLatin1String("A");
}

} // namespace tav::login
