/*
 * Runs the program start as a fixed series of numbered steps, using callbacks for the work and a
 * View for the display, so it needs no window class itself. Most callbacks are optional and
 * skipped when empty. A step that refuses to go on returns its number in the Result; later steps
 * then do not run. Session fields carry data between steps: parameters loaded in step 9 decide on
 * login, titles, reminders and alerts. loginAgain repeats the login part later, and the remaining
 * functions are small database queries.
 */
#include "shell/startup/Startup.h"

#include "data/Db.h"
#include "shell/session/Session.h"

#include <QSqlError>

namespace tav::startup {

namespace {
// Only a capital S means yes; an empty text, a lowercase s or anything else means no.
bool isS(const QString &v) { return v == QLatin1String("S"); }
}

Result run(Session &s, View &view, const Steps &steps)
{
    auto end = [](int step) { return Result{true, step}; };
    auto closeQueries = [&] {
        if (steps.closeQueries)
            steps.closeQueries();
    };

    // 1
    view.setStatus(1, QStringLiteral("Usuário: Administrador"));
    view.setStatus(2, QStringLiteral("Versão: ") + steps.version + QStringLiteral(" de ") + steps.versionDate);
    view.setStatus(3, steps.webAddress);
    // 2
    s.EmpresaEscolhida = 0;
    s.LeitorBiometrico = QStringLiteral("não");
    view.setCompanyChangeVisible(false);
    // Cleared before the company choice, so the group title in step 5 cannot show the company of
    // an earlier run.
    s.EmpresaAcesso.clear();
    // 3
    if (steps.readSettings && !steps.readSettings())
        return end(3);
    // 4
    if (steps.companyListExists && steps.companyListExists()) {
        closeQueries();
        if (steps.chooseCompany && !steps.chooseCompany())
            return end(4);
    }
    // 5
    view.setGroupTitle(s.EmpresaAcesso);
    // 6
    if (steps.runMigrations)
        steps.runMigrations();
    // 7
    if (steps.connect && steps.connect() != ConnectOutcome::Ok)
        return end(7);
    // 8
    if (s.EmpresaEscolhida == 1)
        view.setCompanyChangeVisible(true);
    // 9
    if (steps.carregaParametros)
        steps.carregaParametros();
    // 10
    QSqlDatabase db = steps.database ? steps.database() : QSqlDatabase();
    // Needs the parameters from step 9, because mainCompany compares the rows with the principal
    // company named there.
    const QString current = db.isOpen() ? mainCompany(db, s) : QString();
    // 11
    if (steps.automaticUpdate && steps.automaticUpdate())
        return end(11);
    // 12
    s.setDefaultSession();
    // Default rights apply first, so the menu is already in a defined state while the login window
    // is open.
    view.aplicaDireitos();
    view.setStatus(1, QStringLiteral("Usuário: Administrador"));
    // 13
    if (isS(s.parametros.RequerSenha)) {
        closeQueries();
        if (steps.login && steps.login() != LoginOutcome::LoggedIn)
            return end(13);
        view.aplicaDireitos(); // the user's own rights now
        view.setStatus(1, QStringLiteral("Usuário: ") + s.UsuarioAtual);
    }
    // 14
    if (steps.zeraQuantidades)
        steps.zeraQuantidades();
    // 15
    view.setCompanyTitle(isS(s.parametros.MultiplasEmpresas) ? s.parametros.EmpresaGrupo : current);
    // Uses the row found in step 10, even when the title shows the group name instead.
    view.showLogos(current);
    // 16
    if (isS(s.parametros.LembreteMinimo) && steps.minimumStock)
        steps.minimumStock();
    // 17
    if (s.direitos.granted(QStringLiteral("VerAlerta"))) {
        if (isS(s.parametros.AlertaInicio) && steps.buildAlerts) {
            // The build step returns a count; with 0 no alert window opens.
            if (steps.buildAlerts() > 0 && steps.showAlerts)
                steps.showAlerts();
        }
        if (isS(s.parametros.RolaAlerta) || isS(s.parametros.AlertaMSN)) {
            if (steps.wait)
                steps.wait(QStringLiteral("Aguarde, verificando vencimentos..."));
            if (steps.verificaVencimentos)
                steps.verificaVencimentos();
            // The empty text takes the wait message down again.
            if (steps.wait)
                steps.wait(QString());
        }
    }
    // 18
    if (s.isAdministrator() && steps.pranvestaExists && steps.pranvestaExists())
        view.setPranvestaVisible(true);
    // 19
    if (isS(s.parametros.VerLiberados)) {
        closeQueries();
        if (db.isOpen() && releasesPending(db) && steps.showReleases)
            steps.showReleases();
    }
    // 20
    if (!s.isAdministrator())
        view.restrictNonAdministrator();
    // 21
    view.startKeepAlive();
    return {};
}

// Returns the current company's name and also sets the session's company name and logo size.
// Without a match for the principal company the first row by name is current; without rows the
// result is empty.
QString mainCompany(QSqlDatabase db, Session &s)
{
    struct Row {
        QString empresa;
        int comprimento = 0;
        int largura = 0;
    };
    QVector<Row> rows;
    db::Query q(db);
    if (q.run(QStringLiteral("SELECT Empresa, Comprimento, Largura FROM empresa ORDER BY Empresa"))) {
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()});
    }
    int current = rows.isEmpty() ? -1 : 0;
    s.NomeEmpresaPrincipal = rows.isEmpty() ? QString() : rows.first().empresa;
    if (isS(s.parametros.MultiplasEmpresas))
        s.NomeEmpresaPrincipal = s.parametros.EmpresaPrincipal;
    // The named company, same case and whole text.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].empresa == s.parametros.EmpresaPrincipal) {
            s.NomeEmpresaPrincipal = rows[i].empresa;
            s.LogoAltura = rows[i].comprimento;
            s.LogoLargura = rows[i].largura;
            current = i;
            break;
        }
    }
    // The sample company of a new database goes away.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].empresa != kSampleCompany)
            continue;
        db::Query del(db);
        // BINARY makes the server compare case-sensitively, like the test above, so a company
        // differing only in case is kept.
        if (del.run(QStringLiteral("DELETE FROM empresa WHERE BINARY Empresa = BINARY :e"),
                    {{QStringLiteral("e"), kSampleCompany}})) {
            rows.remove(i);
            // The row that moved into the gap becomes current, or the last one if there is none.
            // With three rows, deleting index 0 gives current 0, and deleting index 2 gives
            // current 1.
            current = rows.isEmpty() ? -1 : (i < rows.size() ? i : int(rows.size()) - 1);
            // A name taken from the deleted row would head reports with a company
            // that no longer exists: the row now current names it (none: empty).
            if (s.NomeEmpresaPrincipal == kSampleCompany)
                s.NomeEmpresaPrincipal = current >= 0 ? rows[current].empresa : QString();
        }
        break;
    }
    return current >= 0 ? rows[current].empresa : QString();
}

Result loginAgain(Session &s, View &view, const Steps &steps)
{
    if (steps.closeQueries)
        steps.closeQueries();
    // Used-up attempts report step 13, the same number as at start, and leave the displayed rights
    // untouched.
    if (steps.login && steps.login() != LoginOutcome::LoggedIn)
        return {true, 13};
    view.aplicaDireitos();
    // The rights of the start-up apply in full: a user who is not an administrator
    // gets the same restriction he would have got at start.
    if (!s.isAdministrator())
        view.restrictNonAdministrator();
    view.setStatus(1, QStringLiteral("Usuário: ") + s.UsuarioAtual);
    return {};
}

bool usersExist(QSqlDatabase db)
{
    db::Query q(db);
    // A failed query answers true, so a database error does not look like an empty user table.
    if (!q.exec(QStringLiteral("SELECT 1 FROM usuarios LIMIT 1")))
        return true;
    return q.next();
}

bool releasesPending(QSqlDatabase db)
{
    static const char *const counts[] = {
        "Select count(Codigo) as TOTAL From dideduzov where DataDevolve is null",
        "Select count(Codigo) as TOTAL From aglibera ",
    };
    bool pending = false;
    for (const char *sql : counts) {
        db::Query q(db);
        // One count above zero in either table is enough. A query that fails adds nothing, so its
        // table counts as having no entries.
        if (q.exec(QString::fromLatin1(sql)) && q.next() && q.value(0).toLongLong() > 0)
            pending = true;
    }
    return pending;
}

void keepAlive(QSqlDatabase db, const QString &usuario)
{
    // Its answer is not needed. A failure is not shown here: a lost connection is noted
    // by the statement (the next one opens it again), and the keep-alive's own
    // connection tells the user that the server stopped answering.
    db::Query q(db);
    q.run(QStringLiteral("select usuario from usuarios where usuario = :usua "),
          {{QStringLiteral("usua"), usuario}});
    // Releases the result set, so the idle connection does not hold an open statement until the
    // next ping.
    q.finish();
}

} // namespace tav::startup
