#pragma once
// The login of the main program: the three attempts of the login window, the
// session a successful login leaves, and the administrator confirmation that
// protected actions ask for.
#include "shell/login/Credential.h"

#include <QSqlDatabase>
#include <QString>

namespace tav {
struct Session;

namespace login {

inline constexpr int kMaxAttempts = 3;

QString refusedMessage(int attempt); // "Usuário/Senha não tem permissão\nTentativa: n/3"
QString exhaustedMessage();          // "Tentativas esgotadas"

// The state of one login window: its attempt counter.
class LoginAttempts {
public:
    enum class Result { Accepted, Retry, Exhausted };

    // One press of "Acessa". On success the session holds the user; on a refusal the
    // message of the attempt is in *message (and is not shown here).
    Result attempt(QSqlDatabase db, const QString &user, const QString &password, Session &session,
                   QString *message = nullptr);
    int count() const { return m_count; }
    void reset() { m_count = 0; }

private:
    int m_count = 0;
};

// Copies a user row into the session: name, level, every rights column (a null or
// any other value than "S" reads as "N"); a level "A" user never works under the
// registry lock.
void applyLogin(const credential::UserRow &row, Session &session);

// Whether text is exactly the name of some user (the indicator beside the name).
bool isKnownUser(QSqlDatabase db, const QString &text);

// DideduzovAdmin: asks (through the prompt) a user name and a password; true only
// when they are right and the user's level is "A". A cancelled prompt or a refusal
// returns false and shows nothing.
bool DideduzovAdmin(QSqlDatabase db);

} // namespace login
} // namespace tav
