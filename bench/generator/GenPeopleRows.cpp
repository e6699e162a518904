// What the employee listings, record sheets, uniform sizes, kit shortfalls and the
// useful-life windows read besides the main data, at any scale:
// - every employee's `GuardaPO` and `Macacao` sizes; one in 8 gets a shirt size in
//   letters written in another case or with blanks ("m", " M", "M "), one in 12 a
//   boot size with a blank (" 42", "42 "), one in 25 no trousers size;
// - a `Historico` for one employee in 3, naming his management and supervisor
//   (`Turma`, `Supervisores`, written before this runs);
// - twenty EPI groups of three sizes each (`grupoepi`, `codgrupoepi`) and two groups
//   with no member, and two kit lines "G" in each of the five kits, one kit with an
//   empty group;
// - one custody row in 10 of each kind without a useful life (`VidaUtil` null), for
//   the completion to fill.
// Set-based statements over the rows already there: no random stream, so the other
// tables stay as they were.
#include "bench/generator/GenPeopleRows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace tav::bench {

bool generatePeopleRows(QSqlDatabase db, const GeneratorOptions &, QString *error)
{
    const QString numbered = QStringLiteral("UPDATE empregados e JOIN (SELECT Matricula, ROW_NUMBER() OVER (ORDER BY "
                                            "Matricula) AS n FROM empregados) r ON r.Matricula = e.Matricula SET ");
    const QStringList sql = {
        numbered + "e.GuardaPO = ELT(1 + MOD(r.n * 3, 5), 'P', 'M', 'G', 'GG', 'XG'), "
                   "e.Macacao = ELT(1 + MOD(r.n * 7, 4), '40', '42', '44', '46')",
        numbered + "e.NCamisa = ELT(1 + MOD(r.n, 3), 'm', ' M', 'M ') WHERE MOD(r.n, 8) = 1",
        numbered + "e.NBota = ELT(1 + MOD(r.n, 2), ' 42', '42 ') WHERE MOD(r.n, 12) = 5",
        numbered + "e.NCalca = NULL WHERE MOD(r.n, 25) = 7",
        numbered + "e.Historico = CONCAT('Admitido em ', DATE_FORMAT(e.Dt_Admissao, '%d/%m/%Y'), ' na ', COALESCE(e.Turma, ''), "
                   "', sob ', COALESCE(e.Supervisores, ''), '.\\nTreinamento de segurança em dia.\\nUniforme completo entregue.') "
                   "WHERE MOD(r.n, 3) = 0",
        "INSERT IGNORE INTO grupoepi (codigo, grupo, Tipo) SELECT CONCAT('G', LPAD(seq, 7, '0')), "
        "CONCAT('Grupo de EPI ', seq), 'Tamanho' FROM seq_1_to_22",
        "INSERT IGNORE INTO codgrupoepi (id, grupoepi, variacao, codigo) SELECT 100 * g.seq + v.seq, "
        "CONCAT('G', LPAD(g.seq, 7, '0')), ELT(v.seq, 'P', 'M', 'G'), c.Codigo FROM seq_1_to_20 g JOIN seq_1_to_3 v "
        "JOIN (SELECT Codigo, ROW_NUMBER() OVER (ORDER BY Codigo DESC) AS k FROM epi) c ON c.k = 3 * (g.seq - 1) + v.seq",
        // Two group lines per kit; KIT 5 asks for an empty group.
        "INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) SELECT CONCAT('KIT ', k.seq), "
        "CONCAT('G', LPAD(IF(k.seq = 5 AND l.seq = 2, 21, 4 * (k.seq - 1) + l.seq), 7, '0')), l.seq, 'G' "
        "FROM seq_1_to_5 k JOIN seq_1_to_2 l",
        "UPDATE envioepi SET VidaUtil = NULL WHERE MOD(contador, 10) = 0",
        "UPDATE envioferramenta SET VidaUtil = NULL WHERE MOD(contador, 10) = 0",
        "UPDATE saidainsumos SET vidautil = NULL WHERE MOD(Contador, 10) = 0",
    };
    for (const QString &s : sql) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            if (error)
                *error = QStringLiteral("people rows: ") + q.lastError().text() + QStringLiteral(" in ") + s.left(80);
            return false;
        }
    }
    return true;
}

} // namespace tav::bench
