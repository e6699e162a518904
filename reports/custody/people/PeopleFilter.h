#pragma once
// The employee filters the listings, record sheets and uniform sizes share: the
// lists their combos offer and the conditions their texts make. A list's text that
// begins with its "all" word means no condition: "Todas" for the company and the
// management, "Todos" for the others (so a supervisor named "Todas..." still
// filters, and a management named "Todas..." cannot be chosen). Every value reaches
// SQL bound.
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

namespace tav::custody {

enum class ListaPessoas { Empresas, Gerencias, Supervisores, Setores, Encarregados, Contratos, Turnos };

// The values of a list, in its order ("A Manhã" for a shift); ok false when its
// statement failed.
QStringList listaPessoas(QSqlDatabase db, ListaPessoas lista, bool *ok = nullptr);

struct PessoasFiltro {
    QString empresa, gerencia, supervisor, setor, encarregado, contrato, turno;
    QString nome;             // the record sheets' employee list ("Todos": everyone)
    bool demitidos = false;   // dismissed employees too
};

// " AND ..." conditions on the employee table aliased e, with their binds.
QString condicaoPessoas(const PessoasFiltro &f, QVariantMap *binds);

} // namespace tav::custody
