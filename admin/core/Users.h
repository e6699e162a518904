#pragma once
// The users and their rights (`usuarios`) and the locations hidden from each user
// (`permiteloc`), over the data module's datasets. What a user's row carries stays
// together with him: a save writes the row, a renamed user's restrictions and the
// typed password in one transaction; a delete takes his restrictions with it. The
// stored password is never read here: it is only ever replaced by a new hash.
#include "data/module/Dataset.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tav::admin {

struct Right {
    QString column;
    QString caption;
    bool newUser; // the value "Novo" gives: true "S", false "N"
};

// The 31 rights in the window's tab order.
const QList<Right> &rights();

// Texts of the users window.
inline const QString kSemUsuario = QStringLiteral("Deve existir pelo menos um usuário cadastrado no sistema!");
inline const QString kSemAdministrador =
    QStringLiteral("Cadastre pelo menos um usuário com o status de administrador!");
inline const QString kSemNome = QStringLiteral("Informe o nome do usuário.");

class Users {
public:
    // users: the `usuarios` dataset (Tblusuarios); restrictions: its detail over
    // `permiteloc` (TblPermiteLoc), may be null.
    Users(dm::Dataset *users, dm::Dataset *restrictions = nullptr);

    dm::Dataset *users() const { return m_users; }

    // "Novo": a new row with the rights a new user gets; Tipo is left to the save rule.
    bool novo();

    // Writes the row being edited. A name changed on a stored row carries its
    // restrictions; `password` (when given) is stored as its hash, a new user never
    // given one gets the hash of the empty text. Posted: true. A refusal leaves the
    // row in edit with what was typed and *error holding the reason; a blank name
    // (the key, never null in the table) and a name already used are refused in words
    // of this program.
    enum class Saved { Nothing, Posted, Refused };
    Saved grava(const QString *password, QString *error);

    // A new row still without a name is dropped (the close check would delete it);
    // true when one was.
    bool descartaSemNome();

    // Deletes the current user and his restrictions, in one transaction.
    bool exclui(QString *error);

    // The close check: rows without a name are removed (with anything hidden for
    // them); then at least one user of level exactly "A" must remain unless none does.
    enum class Close { Allowed, NoAdministrator, Failed };
    Close verificaFechamento(QString *error);

private:
    QSqlDatabase db() const { return m_users->database(); }

    dm::Dataset *m_users;
    dm::Dataset *m_restrictions;
};

} // namespace tav::admin
