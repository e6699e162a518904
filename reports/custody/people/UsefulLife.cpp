/*
 * Works on the useful life kept on custody rows for three item kinds. completa fills rows that
 * lack a life from their registry, and completaTodos does so for the kinds in turn. le lists the
 * lives ending by a limit date, and relatorio and linhaPlanilha lay those rows out by column name,
 * so both depend on the names in its SELECT. Rows still without a life are not listed, so filling
 * has to come before reading if they are to appear.
 */
#include "reports/custody/people/UsefulLife.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "shell/reporting/ReportFilters.h"

#include <QMap>
#include <cmath>

namespace tav::custody {
namespace {

const ItemKind &kindOf(QChar k)
{
    return k == QChar('E') ? itemkind::epis() : k == QChar('F') ? itemkind::tools() : itemkind::miscellaneous();
}

} // namespace

int UsefulLife::completa(QSqlDatabase db, QChar tipo, QString *error)
{
    const ItemKind &kind = kindOf(tipo);
    // The rows to complete and their registry's life, read without locking. The custody
    // rows are read first and the registry by its key: left to itself the server walks
    // the registry and looks each code's custody rows up, several times slower.
    QMap<qint64, QVector<qint64>> porVida;
    {
        db::Query q(db);
        if (!q.run(QStringLiteral("SELECT h.%1, c.VidaUtil FROM %2 h STRAIGHT_JOIN %3 c ON c.Codigo = h.Codigo "
                                  "WHERE (h.VidaUtil IS NULL OR h.VidaUtil = 0) AND c.VidaUtil <> 0")
                       .arg(kind.custodyCounter, kind.custodyTable, kind.catalogue))) {
            if (error)
                *error = db::errorText(q.lastError());
            return -1;
        }
        // Grouped by life, so one UPDATE can set a single value on many rows: counters 11 and 15
        // with a life of 180 and counter 12 with 90 give 180 with 11 and 15, and 90 with 12.
        while (q.next())
            porVida[q.value(1).toLongLong()].push_back(q.value(0).toLongLong());
    }
    int feitos = 0;
    for (auto it = porVida.cbegin(); it != porVida.cend(); ++it) {
        const QVector<qint64> &contadores = it.value();
        // Batches limit the number of values bound at once. With a kLote of 100, for example, 250
        // counters would go as 100, 100 and 50.
        for (int from = 0; from < contadores.size(); from += kLote) {
            const int n = std::min<int>(kLote, int(contadores.size()) - from);
            QString marcas;
            for (int i = 0; i < n; ++i)
                marcas += i ? QStringLiteral(",?") : QStringLiteral("?");
            // The condition again: a row given a life meanwhile keeps it.
            const QString sql = QStringLiteral("UPDATE %1 SET VidaUtil = ? WHERE %2 IN (%3) AND (VidaUtil IS NULL OR VidaUtil = 0)")
                                    .arg(kind.custodyTable, kind.custodyCounter, marcas);
            int afetados = 0;
            // Each batch has its own transaction, so a later failure returns -1 although earlier
            // batches may already be stored. Running again picks up only rows that still lack a
            // life.
            const bool ok = db::inTransaction(
                db,
                [&](QSqlError *err) {
                    db::Query u(db);
                    if (!u.prepare(sql)) {
                        *err = u.lastError();
                        return false;
                    }
                    // Bound by position: the life fills the first mark, before the counters of the
                    // IN list.
                    u.addBindValue(it.key());
                    for (int i = from; i < from + n; ++i)
                        u.addBindValue(contadores.at(i));
                    if (!u.exec()) {
                        *err = u.lastError();
                        return false;
                    }
                    // Added to the total only after the transaction has succeeded; rows given a
                    // life meanwhile are not matched and so not counted.
                    afetados = u.numRowsAffected();
                    return true;
                },
                error);
            if (!ok)
                return -1;
            feitos += afetados;
        }
    }
    return feitos;
}

int UsefulLife::completaTodos(QSqlDatabase db, QString *error)
{
    int total = 0;
    // Stops at the first kind that fails and returns -1, without the total of the kinds already
    // done.
    for (QChar k : {QChar('E'), QChar('F'), QChar('I')}) {
        const int n = completa(db, k, error);
        if (n < 0)
            return -1;
        total += n;
    }
    return total;
}

bool UsefulLife::le(reporting::ReportBuild &b, const VidaFiltro &f, reporting::Linhas *out)
{
    const ItemKind &kind = kindOf(f.tipo);
    // A row without a delivery date counts from day zero, as the program stores "no
    // date"; its end then shows empty.
    const QString fim = QStringLiteral("DATE_ADD(COALESCE(h.Data, DATE '1899-12-30'), INTERVAL h.VidaUtil DAY)");
    // Custody rows first, then the employee by his key (the employee table, photos and
    // all, is the costlier one to walk).
    QString sql = QStringLiteral("SELECT h.Matricula, h.Data, h.Codigo, h.Patrimonio, h.Quantidade, h.VidaUtil, "
                                 "CASE WHEN %1 > DATE '1900-01-01' THEN %1 END AS vence, e.Nome AS funcionario, "
                                 "e.Setor AS setor, c.Nome FROM %2 h STRAIGHT_JOIN empregados e ON e.Matricula = h.Matricula "
                                 "LEFT JOIN %3 c ON c.Codigo = h.Codigo WHERE h.VidaUtil > 0 AND e.Dt_Demissao IS NULL "
                                 "AND e.Inativo <> 'S' AND %1 <= :limite")
                      .arg(fim, kind.custodyTable, kind.catalogue);
    // The limit day is included and there is no lower bound, so lives long ended are listed too: a
    // delivery on 2024-01-10 with 30 days ends on 2024-02-09 and appears from that limit on.
    QVariantMap binds{{QStringLiteral("limite"), f.limite}};
    if (!reporting::ehTodos(f.setor)) {
        sql += QStringLiteral(" AND e.Setor = :setor");
        binds.insert(QStringLiteral("setor"), f.setor);
    }
    // Keeps an employee's rows together for the report's group by Matricula, with the custody
    // counter settling the order within.
    sql += QStringLiteral(" ORDER BY h.Matricula, h.%1").arg(kind.custodyCounter);
    return b.le(sql, binds, out);
}

report::Report UsefulLife::relatorio(const reporting::Linhas &rows, const QStringList &linhas)
{
    using namespace report;
    Report r;
    r.name = QStringLiteral("Relato");
    r.orientation = QPageLayout::Landscape;
    r.header.lines = linhas;
    Section &s = r.addSection(rows.fonte());
    // The two numbers are start and width, so widening a column means moving those after it: the
    // item name takes 24 to 124 and the sector begins at 126.
    s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 22);
    s.field(QStringLiteral("NOME DO ITEM"), QStringLiteral("Nome"), 24, 100);
    s.field(QStringLiteral("SETOR"), QStringLiteral("setor"), 126, 60);
    s.field(QStringLiteral("QTD"), QStringLiteral("Quantidade"), 188, 16, Align::Right, Format::Decimal2);
    s.field(QStringLiteral("DT ENVIO"), QStringLiteral("Data"), 208, 22, Align::Left, Format::Date);
    s.field(QStringLiteral("VIDA ÚTIL"), QStringLiteral("VidaUtil"), 232, 18, Align::Right, Format::Integer);
    s.field(QStringLiteral("VENCTº"), QStringLiteral("vence"), 254, 24, Align::Left, Format::Date);
    Group g;
    // Grouped by number rather than name, so two employees with the same name stay apart.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Matricula")); };
    g.header = [](const Record &rec) {
        return rec.value(QStringLiteral("Matricula")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("funcionario")).toString();
    };
    g.keepTogether = true;
    s.groups.push_back(g);
    return r;
}

QStringList UsefulLife::cabecalhos()
{
    // The ten captions stand in the order in which linhaPlanilha returns its values; a change to
    // one needs the same in the other.
    return {QStringLiteral("Matrícula"), QStringLiteral("Empregado"), QStringLiteral("Setor"), QStringLiteral("Código"),
            QStringLiteral("Patrimônio"), QStringLiteral("Descrição"), QStringLiteral("Data"), QStringLiteral("Qtdade"),
            QStringLiteral("Vida útil"), QStringLiteral("DT Vencto")};
}

QVector<QVariant> UsefulLife::linhaPlanilha(const reporting::Linhas &rows, int r)
{
    auto v = [&](const char *f) { return rows.valor(r, QLatin1String(f)); };
    // A null quantity leaves the cell empty instead of 0; others are rounded to whole units, 2.5
    // to 3, while the report asks for two decimals.
    const QVariant q = v("Quantidade");
    return {v("Matricula").toString(), v("funcionario").toString(), v("setor").toString(), v("Codigo").toString(),
            v("Patrimonio").toString(), v("Nome").toString(), v("Data"),
            q.isNull() ? QVariant() : QVariant(std::round(q.toDouble())), v("VidaUtil"), v("vence")};
}

} // namespace tav::custody
