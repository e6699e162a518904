/*
 * Reads one employee's tools or EPIs as a set of status lists, prices the rows and adds them up
 * into the lines of the summary. The statements are built from the table names of the kind, and
 * leCom runs them through a function its caller supplies, so the refresh and the report build
 * share the same splitting, pricing and totals. The refresh goes on after a failed list, while the
 * report build stops at it. The steps in leCom depend on their order: lists first, then one price
 * look-up for their codes, then the price columns and totals.
 */
#include "reports/custody/core/CustodyStatus.h"

#include "data/Db.h"
#include "data/LoanWriteOffs.h"
#include "data/module/Calculated.h"

#include <QSqlRecord>
#include <QVariant>

namespace tav::custody {
namespace {

// The tables and columns of one kind's seven lists.
struct Tabelas {
    // The fields are filled by position in tabelas(), and all are strings, so a field added or
    // moved here without the same change there compiles and puts a wrong name into the SQL.
    QString pendentes, pendentesCodigo;
    QString enviar, enviarData;
    QString poder;
    // The returns still to print name their number column per kind; the history table needs no
    // such field, as its statements use NumeroDevol for both kinds.
    QString devolve, devolveCodigo, devolveNumero;
    QString historico, historicoCodigo, historicoQuantidade, historicoContador;
};

// Any letter other than F gets the EPI names. Both sets are built once and live until the program
// ends, so the reference may be kept.
const Tabelas &tabelas(const ItemKind &k)
{
    static const Tabelas f{QStringLiteral("ferramentasdep"), QStringLiteral("Ferramenta"),
                           QStringLiteral("ferramentas"), QStringLiteral("Data"),
                           QStringLiteral("envioferramenta"),
                           QStringLiteral("devolucao"), QStringLiteral("Ferramenta"), QStringLiteral("Numerodevol"),
                           QStringLiteral("histdev"), QStringLiteral("Ferramenta"), QStringLiteral("Quant"),
                           QStringLiteral("Cotador")};
    static const Tabelas e{QStringLiteral("epidep"), QStringLiteral("EPI"),
                           QStringLiteral("aenviarepi"), QStringLiteral("DataCriacao"),
                           QStringLiteral("envioepi"),
                           QStringLiteral("devolveepi"), QStringLiteral("Codigo"), QStringLiteral("NumeroDevol"),
                           QStringLiteral("histepi"), QStringLiteral("EPI"), QStringLiteral("Quantidade"),
                           QStringLiteral("Contador")};
    return k.letter == QChar('F') ? f : e;
}

// Which summary line a list adds to.
int linhaResumo(int lista)
{
    static const int map[kListas] = {0, 1, 2, 3, 3, 4, 5};
    return map[lista];
}

// The statement must select Matricula, Nome and Setor in that order, as they are read by position,
// and just the first row is used. A failed statement and an employee not registered both return
// without setting found; *error tells them apart.
EmployeeInfo leEmpregado(QSqlDatabase db, const QString &sql, const QVariantMap &binds, QSqlError *error)
{
    EmployeeInfo e;
    db::Query q(db);
    if (!q.run(sql, binds)) {
        if (error)
            *error = q.lastError();
        return e;
    }
    if (q.next()) {
        e.found = true;
        e.matricula = q.value(0).toString();
        e.nome = q.value(1).toString();
        e.setor = q.value(2).toString();
    }
    return e;
}

// The newest purchase price of each code, by the catalogue's rule; no statement for none.
QHash<QString, double> ultimasCompras(QSqlDatabase db, char kind, const QStringList &codes, bool *ok)
{
    *ok = true;
    QHash<QString, double> out;
    if (codes.isEmpty())
        return out;
    const QHash<QString, dm::calc::LastPurchase> last = dm::calc::lastPurchaseOf(db, kind, codes);
    // A code without a purchase price is left out rather than stored as 0, so leCom's contains()
    // test can hand a null on to ultimoValor.
    for (auto it = last.cbegin(); it != last.cend(); ++it)
        if (!it->valor.isNull())
            out.insert(it.key(), it->valor.toDouble());
    return out;
}

} // namespace

EmployeeInfo procuraEmpregado(QSqlDatabase db, const QString &matricula, QSqlError *error)
{
    return leEmpregado(db, QStringLiteral("SELECT Matricula, Nome, Setor FROM empregados WHERE Matricula = :m"),
                       {{QStringLiteral("m"), matricula}}, error);
}

// The employee that sorts first by Matricula; found is not set when the table is empty.
EmployeeInfo primeiroEmpregado(QSqlDatabase db, QSqlError *error)
{
    return leEmpregado(db, QStringLiteral("SELECT Matricula, Nome, Setor FROM empregados ORDER BY Matricula LIMIT 1"), {},
                       error);
}

const StatusKind &StatusKind::ferramentas()
{
    // Filled by position: the flags at the end would compile in any order. The first value is the
    // address of the object itemkind::tools() returns, which must therefore outlive this one.
    static const StatusKind k{&itemkind::tools(),
                              QStringLiteral("TForm19"),
                              QStringLiteral("Ferramentas pendentes, a pagar, enviadas e devolvidas"),
                              QStringLiteral("Ferramentas pendentes, a pagar, enviadas e devolvidas"),
                              QStringLiteral("HISTÓRICO DE FERRAMENTAS"),
                              QStringLiteral("HISTÓRICO DE FERRAMENTAS"),
                              QStringLiteral("Ferramenta irrecuperável"),
                              QStringLiteral("Legenda Tipo"),
                              QStringLiteral("Matrícula"),
                              {QStringLiteral("Pendentes de envio:"), QStringLiteral("Para entrega ao empregado"),
                               QStringLiteral("Em poder do empregado:"), QStringLiteral("Devolvidas pelo empregado"),
                               QStringLiteral("Devolvidas irrecuparáveis"), QStringLiteral("Vales:")},
                              false, false, false, true, false};
    return k;
}

const StatusKind &StatusKind::epis()
{
    // Same field order as ferramentas(); each of the five closing flags has the opposite value
    // there.
    static const StatusKind k{&itemkind::epis(),
                              QStringLiteral("TForm23"),
                              QStringLiteral("EPis pendentes, a pagar, eviados e devolvidos"),
                              QStringLiteral("EPI´s pendentes, a pagar, enviados e devolvidos"),
                              QStringLiteral("HISTÓRICO DE EPI´S"),
                              QStringLiteral("HISTÓRICO DE EPIs"),
                              QStringLiteral("EPI irrecuperável"),
                              QStringLiteral("Legenda tipo:"),
                              QStringLiteral("Matrículoa"),
                              {QStringLiteral("Pendentes de envio:"), QStringLiteral("Para entrega ao empregado"),
                               QStringLiteral("Em poder do empregado:"), QStringLiteral("Devolvidas pelo empregado:"),
                               QStringLiteral("Devolvidas irrecuperáveis"), QStringLiteral("Vales:")},
                              true, true, true, false, true};
    return k;
}

// Columns named differently per table are given common names (Codigo, Data, Quantidade,
// Documento), because leCom and the history print look them up by name. Table and column names are
// put in as text; the employee number and the kind's letter are bound as :m and :t.
QString CustodyStatus::sql(Lista l) const
{
    const ItemKind &k = *m_k.kind;
    const Tabelas &t = tabelas(k);
    const QString cat = k.catalogue;
    switch (l) {
    case Lista::Pendentes:
        // The left join keeps a row whose code is not in the catalogue, with a null Descricao and
        // UnitBase; leCom then looks for a purchase price. Rows of the same date are ordered by
        // rid.
        return QStringLiteral("SELECT d.Matricula, d.Data, d.Hora, d.%2 AS Codigo, c.Nome AS Descricao, d.Quantidade, "
                              "d.Ocorrencia AS Motivo, c.UnitBase FROM %1 d LEFT JOIN %3 c ON c.Codigo = d.%2 "
                              "WHERE d.Matricula = :m ORDER BY d.Data, d.rid")
            .arg(t.pendentes, t.pendentesCodigo, cat);
    case Lista::ParaEnvio:
        return QStringLiteral("SELECT d.Matricula, d.%2 AS Data, d.Hora, d.Codigo, d.Patrimonio, c.Nome AS Descricao, "
                              "d.Quantidade, d.Motivo, c.UnitBase FROM %1 d LEFT JOIN %3 c ON c.Codigo = d.Codigo "
                              "WHERE d.Matricula = :m ORDER BY d.%2, d.contador")
            .arg(t.enviar, t.enviarData, cat);
    case Lista::EmPoder:
        // The comma belongs to the inserted text, so the column list stays valid whether d.CA is
        // there or not.
        return QStringLiteral("SELECT d.Matricula, d.Data, d.Hora, d.Codigo, d.Patrimonio, c.Nome AS Descricao, d.Motivo, "
                              "d.Quantidade, d.NumeroResp AS Documento, d.VidaUtil, %3 d.Dtdevolver, c.UnitBase "
                              "FROM %1 d LEFT JOIN %2 c ON c.Codigo = d.Codigo "
                              "WHERE d.Matricula = :m ORDER BY d.Data, d.contador")
            .arg(t.poder, cat, m_k.caNoPoder ? QStringLiteral("d.CA,") : QString());
    case Lista::DevolvidasImprimir:
        return QStringLiteral("SELECT d.Matricula, d.Data, d.Hora, d.%2 AS Codigo, d.Patrimonio, c.Nome AS Descricao, "
                              "d.Quantidade, d.Motivo, d.QtdPendente, d.Vale, d.ValorVale, d.%4 AS Documento, c.UnitBase "
                              "FROM %1 d LEFT JOIN %3 c ON c.Codigo = d.%2 "
                              "WHERE d.Matricula = :m ORDER BY d.Data, d.Contador")
            .arg(t.devolve, t.devolveCodigo, cat, t.devolveNumero);
    case Lista::DevolvidasImpressas:
        return QStringLiteral("SELECT d.Matricula, d.Data, d.Hora, d.%2 AS Codigo, d.Patrimonio, c.Nome AS Descricao, "
                              "d.%4 AS Quantidade, d.Motivo, d.QtdPendente, d.Vale, d.ValorVale, d.NumeroDevol AS Documento, c.UnitBase "
                              "FROM %1 d LEFT JOIN %3 c ON c.Codigo = d.%2 "
                              "WHERE d.Matricula = :m ORDER BY d.Data, d.%5")
            .arg(t.historico, t.historicoCodigo, cat, t.historicoQuantidade, t.historicoContador);
    case Lista::Irrecuperaveis:
        // Only codes of the catalogue; a loan's write-off under the same number is not
        // the employee's.
        return QStringLiteral("SELECT i.Matricula, i.Data, i.DataBaixa, i.Hora, i.Codigo, i.Patrimonio, c.Nome AS Descricao, "
                              "i.Quantidade, c.UnitBase FROM irrecuperavel i JOIN %1 c ON c.Codigo = i.Codigo "
                              "WHERE i.Matricula = :m AND i.Tipo = :t AND %2 ORDER BY i.Data, i.Numero")
            .arg(cat, loanwriteoffs::isEmployeeWriteOff(QStringLiteral("i")));
    case Lista::Vales:
        // Vouchers come from the history rows with Vale above 0 and from the table vales. Origem
        // puts the history rows first within a date, and Linha keeps each table's own counter
        // order. There is no UnitBase here, since the value is the stored ValorVale.
        return QStringLiteral("SELECT u.Matricula, u.Data, u.Hora, u.Codigo, c.Nome AS Descricao, u.Documento, u.Vale, "
                              "u.ValorVale FROM ("
                              "SELECT Matricula, Data, Hora, %2 AS Codigo, NumeroDevol AS Documento, Vale, ValorVale, "
                              "0 AS Origem, %3 AS Linha FROM %1 WHERE Matricula = :m AND Vale > 0 "
                              "UNION ALL "
                              "SELECT Matricula, Data, Hora, Item, NumeroDevol, Vale, ValorVale, 1, Contador "
                              "FROM vales WHERE Matricula = :m AND Vale > 0 AND Tipo = :t) u "
                              "LEFT JOIN %4 c ON c.Codigo = u.Codigo ORDER BY u.Data, u.Origem, u.Linha")
            .arg(t.historico, t.historicoCodigo, t.historicoContador, cat);
    }
    return QString();
}

QString CustodyStatus::devolvidas() const
{
    // The two statements side by side, their own order kept, with the list (0 to print,
    // 1 printed) and the counter as the last two columns.
    const Tabelas &t = tabelas(*m_k.kind);
    const QString cat = m_k.kind->catalogue;
    // UNION matches columns by position, so both halves must list the same columns in the same
    // order. Lista and Ordem must stay last, because leCom cuts them off by position.
    return QStringLiteral("SELECT d.Matricula, d.Data, d.Hora, d.%2 AS Codigo, d.Patrimonio, c.Nome AS Descricao, "
                          "d.Quantidade, d.Motivo, d.QtdPendente, d.Vale, d.ValorVale, d.%4 AS Documento, c.UnitBase, "
                          "0 AS Lista, d.Contador AS Ordem FROM %1 d LEFT JOIN %3 c ON c.Codigo = d.%2 "
                          "WHERE d.Matricula = :m "
                          "UNION ALL "
                          "SELECT d.Matricula, d.Data, d.Hora, d.%6 AS Codigo, d.Patrimonio, c.Nome AS Descricao, "
                          "d.%7 AS Quantidade, d.Motivo, d.QtdPendente, d.Vale, d.ValorVale, d.NumeroDevol AS Documento, "
                          "c.UnitBase, 1, d.%8 FROM %5 d LEFT JOIN %3 c ON c.Codigo = d.%6 "
                          "WHERE d.Matricula = :m ORDER BY Lista, Data, Ordem")
        .arg(t.devolve, t.devolveCodigo, cat, t.devolveNumero, t.historico, t.historicoCodigo, t.historicoQuantidade,
             t.historicoContador);
}

// Fills *out in three passes: read the lists, fetch missing prices, then append prices and add
// totals. With stopOnError it returns at the first failure, leaving lists without prices and
// totals incomplete; otherwise it carries on and returns false at the end. A list's lida flag
// tells whether that list was read.
bool CustodyStatus::leCom(const Runner &run, bool stopOnError, const QString &matricula, StatusLists *out,
                          const std::function<QHash<QString, double>(const QStringList &, bool *)> &valores) const
{
    *out = StatusLists();
    const QVariantMap binds{{QStringLiteral("m"), matricula}, {QStringLiteral("t"), QString(m_k.kind->letter)}};
    bool all = true;
    for (int i = 0; i < kListas; ++i) {
        const Lista l = Lista(i);
        reporting::Linhas &rows = out->listas[i];
        QVariantMap b{{QStringLiteral("m"), matricula}};
        // Just these two statements contain :t; the others are given :m alone.
        if (l == Lista::Irrecuperaveis || l == Lista::Vales)
            b = binds;
        if (l == Lista::DevolvidasImpressas)
            continue; // read with the returns still to print
        if (l == Lista::DevolvidasImprimir) {
            // Both returned lists in one statement, told apart by its last column.
            const int j = int(Lista::DevolvidasImpressas);
            reporting::Linhas both;
            // One statement serves both lists, so a failure marks both as unread.
            out->lida[i] = out->lida[j] = run(devolvidas(), b, &both);
            if (!out->lida[i]) {
                all = false;
                if (stopOnError)
                    return false;
                continue;
            }
            // Drops the two helper columns. The statement gives 15 columns, so n is 13: position
            // 13 holds Lista, and after the cut UnitBase at position 12 is the last.
            const int n = int(both.campos.size()) - 2;
            both.campos.resize(n);
            // Both lists get the column names even when one has no rows, so the passes below still
            // find Codigo and add the price columns to it.
            out->listas[i].campos = both.campos;
            out->listas[j].campos = both.campos;
            for (report::Values &v : both.linhas) {
                // Read before the resize, which removes this very column.
                const bool impressa = v.at(n).toInt() == 1;
                v.resize(n);
                out->listas[impressa ? j : i].linhas << std::move(v);
            }
            continue;
        }
        out->lida[i] = run(sql(l), b, &rows);
        if (!out->lida[i]) {
            // The runner may have added columns and rows before it failed. Emptied, the list has
            // no Codigo column, and the later passes skip it instead of totalling part of it.
            rows = reporting::Linhas();
            all = false;
            if (stopOnError)
                return false;
            continue;
        }
        // Vouchers are totalled here from their stored figures, without a current price: rows with
        // Vale 2 and ValorVale 30, then 1 and 15, add 3 and 45.
        if (l == Lista::Vales) {
            const int s = linhaResumo(i);
            const int cv = rows.coluna(QStringLiteral("Vale")), cvv = rows.coluna(QStringLiteral("ValorVale"));
            for (const report::Values &v : rows.linhas) {
                out->quantidade[s] += v.at(cv).toDouble();
                out->valor[s] += v.at(cvv).toDouble();
            }
            continue;
        }
    }
    // The current unit value: UnitBase when above 0, else the newest purchase, read
    // for the codes shown without one in a single statement.
    QStringList semBase;
    for (int i = 0; i < kListas; ++i) {
        const reporting::Linhas &rows = out->listas[i];
        const int cc = rows.coluna(QStringLiteral("Codigo")), cb = rows.coluna(QStringLiteral("UnitBase"));
        // Skips the vouchers, which have no UnitBase, and lists that could not be read.
        if (cc < 0 || cb < 0)
            continue;
        // A UnitBase that is not null means the join matched the code, so only the second branch
        // has to test for a null code. A code with UnitBase 0 in three lists is asked for once;
        // one with 12.50 is not asked for.
        for (const report::Values &v : rows.linhas)
            if (!v.at(cb).isNull() && v.at(cb).toDouble() <= 0 && !semBase.contains(v.at(cc).toString()))
                semBase << v.at(cc).toString();
            else if (v.at(cb).isNull() && !v.at(cc).isNull() && !semBase.contains(v.at(cc).toString()))
                semBase << v.at(cc).toString();
    }
    bool valoresOk = true;
    // Called even when no code needs a price; ultimasCompras then returns at once.
    const QHash<QString, double> ultimas = valores(semBase, &valoresOk);
    if (!valoresOk) {
        all = false;
        if (stopOnError)
            return false;
    }
    for (int i = 0; i < kListas; ++i) {
        // The vouchers do have a Codigo column, so the test below would not skip them and they
        // would be counted twice.
        if (Lista(i) == Lista::Vales)
            continue;
        reporting::Linhas &rows = out->listas[i];
        // Only cc is tested: each list other than the vouchers that has Codigo also has Quantidade
        // and UnitBase.
        const int cc = rows.coluna(QStringLiteral("Codigo")), cq = rows.coluna(QStringLiteral("Quantidade")),
                  cb = rows.coluna(QStringLiteral("UnitBase"));
        if (cc < 0)
            continue;
        const int s = linhaResumo(i);
        // The two names go on in the same order as the two values appended to each row below;
        // otherwise coluna() would point at the wrong value.
        rows.campos << QStringLiteral("ValAtual") << QStringLiteral("Total");
        for (report::Values &v : rows.linhas) {
            // The code is folded to match the keys of lastPurchaseOf.
            const QString key = dm::calc::fold(v.at(cc));
            const double unit = dm::calc::ultimoValor(v.at(cb), ultimas.contains(key) ? QVariant(ultimas.value(key)) : QVariant());
            const double q = v.at(cq).toDouble();
            // With UnitBase 12.50 and quantity 3 the row gets 12.50 and 37.50; with UnitBase 0, a
            // newest purchase of 8 and quantity 2 it gets 8 and 16.
            v << unit << unit * q;
            out->quantidade[s] += q;
            out->valor[s] += unit * q;
        }
    }
    return all;
}

// Without an employee to fill, the look-up is skipped and the lists are read for whatever number
// is given.
bool CustodyStatus::le(QSqlDatabase db, const QString &matricula, StatusLists *out, QSqlError *firstError) const
{
    return leEmpregadoELista(db, matricula, nullptr, nullptr, out, firstError);
}

bool CustodyStatus::le(QSqlDatabase db, const QString &matricula, EmployeeInfo *empregado, QSqlError *empregadoErro,
                       StatusLists *out, QSqlError *firstError) const
{
    return leEmpregadoELista(db, matricula, empregado, empregadoErro, out, firstError);
}

bool CustodyStatus::leEmpregadoELista(QSqlDatabase db, const QString &matricula, EmployeeInfo *empregado,
                                      QSqlError *empregadoErro, StatusLists *out, QSqlError *firstError) const
{
    QSqlError first;
    *out = StatusLists();
    // Opened before the look-up and kept until the method returns, so the employee, the lists and
    // the prices are read under it.
    db::ReadSnapshot snap(db);
    if (empregado) {
        // The look-up in the refresh's own snapshot: no lists for a number not registered.
        QSqlError e;
        *empregado = procuraEmpregado(db, matricula, &e);
        if (empregadoErro)
            *empregadoErro = e;
        // The lists stay empty, as cleared above, and *firstError is not written; a look-up error
        // is found in *empregadoErro.
        if (e.isValid() || !empregado->found)
            return false;
    }
    auto run = [&](const QString &sql, const QVariantMap &binds, reporting::Linhas *rows) {
        db::Query q(db);
        // Rows are read once from first to last, so the driver need not keep them for moving back.
        q.setForwardOnly(true);
        if (!q.run(sql, binds)) {
            // Later lists are still read after a failure, so the first error is kept from being
            // overwritten.
            if (!first.isValid())
                first = q.lastError();
            return false;
        }
        const int n = q.record().count();
        // Taken from the record, not from a row, so an empty list has its column names too.
        for (int i = 0; i < n; ++i)
            rows->campos << q.record().fieldName(i);
        while (q.next()) {
            report::Values v(n);
            for (int i = 0; i < n; ++i)
                v[i] = q.value(i);
            rows->linhas << std::move(v);
        }
        // next() also returns false when fetching breaks off, so without this test a list cut
        // short would pass for a complete one.
        if (q.lastError().isValid()) {
            if (!first.isValid())
                first = q.lastError();
            return false;
        }
        return true;
    };
    // False lets the remaining lists be read after one fails, so the refresh can show what was
    // read.
    const bool ok = leCom(run, false, matricula, out, [&](const QStringList &codes, bool *ok) {
        return ultimasCompras(db, m_k.kind->letter.toLatin1(), codes, ok);
    });
    // Written on success too, which clears an error left from an earlier call.
    if (firstError)
        *firstError = first;
    return ok;
}

bool CustodyStatus::le(reporting::ReportBuild &b, const QString &matricula, StatusLists *out, QSqlError *error) const
{
    QSqlError e;
    // Here stopOnError is true: the first list that fails ends the read, so a report is not built
    // on partial lists as if they were whole.
    const bool ok = leCom([&](const QString &sql, const QVariantMap &binds, reporting::Linhas *rows) {
        return b.le(sql, binds, rows);
    }, true, matricula, out, [&](const QStringList &codes, bool *ok) {
        // Prices are read on the connection of the report build.
        return ultimasCompras(b.db(), m_k.kind->letter.toLatin1(), codes, ok);
    });
    if (error)
        *error = e.isValid() ? e : b.lastError();
    return ok;
}

} // namespace tav::custody
