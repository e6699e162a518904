/*
 * Holds the program's single session record and the rights a session without login starts with.
 * The list of rights columns drives the defaults: each listed column is granted, then the
 * exceptions are set to "N". Code elsewhere reaches the record through session() and changes it in
 * place.
 */
#include "data/session/Session.h"

namespace tav {

const QStringList &Direitos::columns()
{
    static const QStringList cols = {
        QStringLiteral("VerCadast"), QStringLiteral("VerOperac"), QStringLiteral("VerRelat"),
        QStringLiteral("VerUtil"), QStringLiteral("VerRequisicao"), QStringLiteral("VerAquisicao"),
        QStringLiteral("VerBalcao"), QStringLiteral("VerEmprestimo"), QStringLiteral("VerTransfere"),
        QStringLiteral("VerAlerta"), QStringLiteral("VerEntregas"), QStringLiteral("VerDevolve"),
        QStringLiteral("VerManutencao"), QStringLiteral("VerPendencias"), QStringLiteral("VerTrocas"),
        QStringLiteral("VerCracha"), QStringLiteral("VerBaixas"), QStringLiteral("VerAtivaLeitor"),
        QStringLiteral("VerCadastC"), QStringLiteral("VerCadastM"), QStringLiteral("VerCadastF"),
        QStringLiteral("VerCadastD"), QStringLiteral("VerProtocolo"), QStringLiteral("UtilizaTravamento"),
        QStringLiteral("HabFerr"), QStringLiteral("HabEPI"), QStringLiteral("HabInsumos"),
        QStringLiteral("VerAgrupar"), QStringLiteral("TravaExtra"), QStringLiteral("HabilitaRet"),
        QStringLiteral("altcompra"), QStringLiteral("autorizapatr"),
    };
    return cols;
}

Direitos Direitos::defaults()
{
    // A column added to the list is thus granted by default, while one missing from it reads as
    // "N" through value().
    Direitos d;
    for (const QString &c : columns())
        d.values.insert(c, QStringLiteral("S"));
    // These must follow the loop, which would otherwise overwrite them with "S".
    d.values.insert(QStringLiteral("UtilizaTravamento"), QStringLiteral("N"));
    d.values.insert(QStringLiteral("TravaExtra"), QStringLiteral("N"));
    return d;
}

// Resets only the login fields; parameters, company, connection and hand-over fields keep their
// values.
void Session::setDefaultSession()
{
    TipoUsuario = QStringLiteral("A");
    UsuarioAtual = QStringLiteral("Administrador");
    direitos = Direitos::defaults();
    SessaoPadrao = true;
    AcessoLiberado = true;
}

// Built on the first call and shared from then on. Keep the result as a reference, since changes
// to a copy would not reach the other windows.
Session &session()
{
    static Session s;
    return s;
}

} // namespace tav
