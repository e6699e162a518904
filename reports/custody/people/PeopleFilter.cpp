/*
 * Reads the value lists behind the employee filters and turns the chosen texts into SQL. A window
 * offers what listaPessoas returns, and the texts picked come back in a PessoasFiltro, from which
 * condicaoPessoas builds a fragment to append to a statement that already has a WHERE and names
 * the employee table e.
 */
#include "reports/custody/people/PeopleFilter.h"

#include "data/Db.h"
#include "shell/reporting/ReportFilters.h"

namespace tav::custody {

QStringList listaPessoas(QSqlDatabase db, ListaPessoas lista, bool *ok)
{
    // Indexed by the enumerator's value, so the statements must stay in the order of ListaPessoas:
    // Turnos is 6 and takes the seventh. Supervisors come from super and foremen from
    // supervisores.
    static const char *const sql[] = {
        "SELECT DISTINCT Empresa FROM empregados ORDER BY Empresa",
        "SELECT DISTINCT Turma FROM empregados ORDER BY Turma",
        "SELECT Supervisores FROM super ORDER BY Supervisores",
        "SELECT Setor FROM setor ORDER BY Setor",
        "SELECT Encarregados FROM supervisores ORDER BY Encarregados",
        "SELECT DISTINCT Contrato FROM empregados ORDER BY Contrato",
        "SELECT Turno, Descricao FROM turnos ORDER BY Turno",
    };
    QStringList out;
    db::Query q(db);
    const bool done = q.run(QString::fromLatin1(sql[int(lista)]));
    while (done && q.next())
        out << (lista == ListaPessoas::Turnos ? q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString()
                                              : q.value(0).toString());
    if (ok)
        *ok = done;
    return out;
}

QString condicaoPessoas(const PessoasFiltro &f, QVariantMap *binds)
{
    using reporting::Todos;
    QString w;
    // Only the constant column and bind names enter the SQL text: a sector of Oficina adds AND
    // e.Setor = :setor and binds Oficina under setor.
    auto add = [&](const QString &texto, Todos palavra, const char *coluna, const char *nome) {
        if (reporting::ehTodos(texto, palavra))
            return;
        w += QStringLiteral(" AND e.%1 = :%2").arg(QLatin1String(coluna), QLatin1String(nome));
        binds->insert(QLatin1String(nome), texto);
    };
    add(f.empresa, Todos::Feminino, "Empresa", "empresa");
    add(f.gerencia, Todos::Feminino, "Turma", "gerencia");
    add(f.supervisor, Todos::Masculino, "Supervisores", "supervisor");
    add(f.setor, Todos::Masculino, "Setor", "setor");
    add(f.encarregado, Todos::Masculino, "Encarregado", "encarregado");
    add(f.contrato, Todos::Masculino, "Contrato", "contrato");
    if (!reporting::ehTodos(f.turno)) {
        // The shift item is its letter, a blank and the description.
        w += QStringLiteral(" AND e.Turno = :turno");
        binds->insert(QStringLiteral("turno"), f.turno.left(1));
    }
    add(f.nome, Todos::Masculino, "Nome", "nome");
    if (!f.demitidos)
        w += QStringLiteral(" AND e.Dt_Demissao IS NULL");
    return w;
}

} // namespace tav::custody
