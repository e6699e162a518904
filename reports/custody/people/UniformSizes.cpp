/*
 * Counts, in one pass over the employee table, how many people have each stored size of each
 * uniform piece. conta builds its own filter, has condicaoPessoas turn it into SQL and tallies the
 * five size columns of each row into one map per piece.
 */
#include "reports/custody/people/UniformSizes.h"

#include "data/Db.h"

#include <QMap>

namespace tav::custody {

QString UniformSizes::titulo(Peca p)
{
    static const char *const t[] = {"CALÇA", "CAMISA", "CALÇADO", "JALECO/GUARDA PÓ", "MACACÃO"};
    return QString::fromUtf8(t[p]);
}

UniformSizes UniformSizes::conta(QSqlDatabase db, const PessoasFiltro &filtro, bool *ok)
{
    // Copied field by field, so the caller's company, shift, name and dismissed settings cannot
    // narrow or widen the count.
    PessoasFiltro f;
    f.gerencia = filtro.gerencia;
    f.supervisor = filtro.supervisor;
    f.setor = filtro.setor;
    f.encarregado = filtro.encarregado;
    f.contrato = filtro.contrato;
    f.empresa = QStringLiteral("Todas");
    f.turno = f.nome = QStringLiteral("Todos");
    f.demitidos = false;
    QVariantMap binds;
    // The size columns must stay in the order of Peca, since column p is counted into piece p.
    const QString sql = QStringLiteral("SELECT e.NCalca, e.NCamisa, e.NBota, e.GuardaPO, e.Macacao FROM empregados e "
                                       "WHERE e.Matricula IS NOT NULL")
                        + condicaoPessoas(f, &binds);
    UniformSizes out;
    db::Query q(db);
    const bool done = q.run(sql, binds);
    if (ok)
        *ok = done;
    if (!done)
        return out;
    // Keyed by the text as stored: QString compares code unit by code unit.
    QMap<QString, int> contagem[Pecas];
    while (q.next())
        for (int p = 0; p < Pecas; ++p) {
            const QString t = q.value(p).toString();
            ++contagem[p][t.isNull() ? QString(QLatin1String("")) : t];
        }
    // The map yields its keys ascending as text, so size 10 comes before 9.
    for (int p = 0; p < Pecas; ++p)
        for (auto it = contagem[p].cbegin(); it != contagem[p].cend(); ++it)
            out.pecas[p].push_back({it.key(), it.value()});
    return out;
}

} // namespace tav::custody
