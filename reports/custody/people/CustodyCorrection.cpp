/*
 * Lists the custody rows of an item kind, checks the values typed to correct them and stores the
 * corrections, with a copy in historicoenvios when asked. le turns typed text into a value of the
 * right type; the values collected in an Acertos go to corrige or gravaHistorico, which both run
 * corrigeEm inside numaTransacao. corrigeEm locks the employee, claims a new unit and locks the
 * custody row, in that order, and returns the row as stored; gravaHistorico writes the history
 * from it in the same transaction. limpaDatas stands apart and empties dates before 1900.
 */
#include "reports/custody/people/CustodyCorrection.h"

#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "data/module/ColumnLimits.h"
#include "data/status/UnitClaim.h"
#include "shell/formats/FieldRules.h"

#include <limits>

namespace tav::custody {
namespace {

// Column names by correction: fixed, never from input.
QString coluna(Acerto a)
{
    // There is no default, so a compiler can warn when an Acerto is added without its column; an
    // empty name would make an invalid UPDATE.
    switch (a) {
    case Acerto::VidaUtil: return QStringLiteral("VidaUtil");
    case Acerto::CA: return QStringLiteral("CA");
    case Acerto::VenceCA: return QStringLiteral("DtVenceCA");
    case Acerto::Devolver: return QStringLiteral("DtDevolver");
    case Acerto::Patrimonio: return QStringLiteral("Patrimonio");
    case Acerto::Recibo: return QStringLiteral("Recibo");
    }
    return {};
}

QString rotulo(Acerto a)
{
    switch (a) {
    case Acerto::VidaUtil: return QStringLiteral("Vida Útil");
    case Acerto::CA: return QStringLiteral("CA");
    case Acerto::VenceCA: return QStringLiteral("Dt Vcto CA");
    case Acerto::Devolver: return QStringLiteral("Dt Devolver");
    case Acerto::Patrimonio: return QStringLiteral("Patrimônio");
    case Acerto::Recibo: return QStringLiteral("Recibo");
    }
    return {};
}

// Any statement naming CA or DtVenceCA has to ask this first, because the custody tables of the
// other kinds are handled as having neither.
bool temCA(const ItemKind &kind) { return itemkind::returns(kind).custodyHasCA; }

// A null that keeps its type, for binding; a plain QVariant() carries none.
QVariant nulo(QMetaType::Type t) { return QVariant(QMetaType(t)); }

// leLinha reads these by position, 0 to 14, so a change here must be made there too. Kinds without
// CA select two NULLs in places 10 and 11, which keeps DtDevolver at 12 for every kind.
QString colunasLinha(const ItemKind &kind)
{
    return QStringLiteral("h.%1, h.Matricula, e.Nome, h.Data, h.Hora, h.Codigo, c.Nome, h.Contrato, h.Quantidade, "
                          "h.VidaUtil, %2, h.DtDevolver, h.Patrimonio, h.Recibo")
        .arg(kind.custodyCounter, temCA(kind) ? QStringLiteral("h.CA, h.DtVenceCA") : QStringLiteral("NULL, NULL"));
}

// The aliases h, e and c are those colunasLinha uses. The LEFT JOINs keep a row whose employee or
// item is not registered, so it is still listed.
QString origem(const ItemKind &kind)
{
    return QStringLiteral("FROM %1 h LEFT JOIN empregados e ON e.Matricula = h.Matricula LEFT JOIN %2 c ON c.Codigo = h.Codigo")
        .arg(kind.custodyTable, kind.catalogue);
}

QDate data(const QVariant &v)
{
    // A zero date comes back invalid: no date.
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate();
}

LinhaAcerto leLinha(const QSqlQuery &q)
{
    LinhaAcerto l;
    l.contador = q.value(0).toLongLong();
    l.matricula = q.value(1).toString();
    l.nome = q.value(2).toString();
    l.data = data(q.value(3));
    l.hora = q.value(4).toTime();
    l.codigo = q.value(5).toString();
    l.item = q.value(6).toString();
    l.contrato = q.value(7).toString();
    l.quantidade = q.value(8);
    // A null life stays null, because 0 is a value of its own: the item has none.
    l.vidaUtil = q.value(9).isNull() ? QVariant() : QVariant(q.value(9).toInt());
    l.ca = q.value(10).toString();
    l.venceCA = data(q.value(11));
    l.devolver = data(q.value(12));
    l.patrimonio = q.value(13).toString();
    l.recibo = q.value(14).toString();
    return l;
}

const QString kSumiu = QStringLiteral("Este item não está mais com o empregado (foi devolvido ou alterado em outra "
                                      "estação). A lista será relida.");

// Inside the caller's transaction: locks the row in the lock order, claims a new
// asset number, stores the corrections. *linha gets the row as stored.
bool corrigeEm(QSqlDatabase db, const ItemKind &kind, qint64 contador, const Acertos &acertos, LinhaAcerto *linha,
               QString *recusa, QSqlError *err)
{
    // The same statement serves before and after the update, so the row handed back has the joined
    // names and the values as the server stored them.
    const QString porContador = QStringLiteral("SELECT %1 %2 WHERE h.%3 = :n").arg(colunasLinha(kind), origem(kind),
                                                                                   kind.custodyCounter);
    db::Query antes(db);
    if (!antes.run(porContador, {{QStringLiteral("n"), contador}})) {
        *err = antes.lastError();
        return false;
    }
    if (!antes.next()) {
        *recusa = kSumiu;
        return false;
    }
    // This read takes no lock; it tells which employee to lock and what the locked row must still
    // match.
    const LinhaAcerto lida = leLinha(antes);
    // 1: the employee, so a number change or a deletion waits for this.
    db::Query emp(db);
    // The shared lock lets other corrections for the same employee go on, while a change of the
    // employee's row waits for the end of the transaction. The result is not read, so a row whose
    // employee is missing is not refused here.
    if (!emp.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
                 {{QStringLiteral("m"), lida.matricula}})) {
        *err = emp.lastError();
        return false;
    }
    // 4: a new asset number must be a free unit; one nobody registered is kept as typed.
    if (acertos.contains(Acerto::Patrimonio)) {
        const QString novo = acertos.value(Acerto::Patrimonio).toString();
        // A blank number, or the same one apart from case and outer spaces, needs no claim. With
        // ab12 stored, typing AB12 claims nothing, yet the text is still written as typed.
        if (!novo.trimmed().isEmpty() && novo.trimmed().compare(lida.patrimonio.trimmed(), Qt::CaseInsensitive) != 0) {
            // The claim goes by the item code of the first read, which the locked check further
            // down confirms before the row is updated.
            const status::Claim c = status::claimUnit(db, status::kindFromLetter(kind.letter), {lida.codigo, novo});
            if (c.refusal == status::Claim::DatabaseError) {
                *err = c.error;
                return false;
            }
            if (c.refusal == status::Claim::NotAvailable) {
                *recusa = c.message();
                if (!c.status.matricula.isEmpty())
                    *recusa += QStringLiteral(" (matrícula %1)").arg(c.status.matricula);
                return false;
            }
        }
    }
    // 5: the custody row itself, checked again under its lock.
    db::Query trava(db);
    // A locking read returns the latest committed row, not the snapshot of the first read, so a
    // return or transfer made in between is noticed here.
    if (!trava.run(QStringLiteral("SELECT Matricula, Codigo FROM %1 WHERE %2 = :n FOR UPDATE")
                       .arg(kind.custodyTable, kind.custodyCounter),
                   {{QStringLiteral("n"), contador}})) {
        *err = trava.lastError();
        return false;
    }
    if (!trava.next() || trava.value(0).toString() != lida.matricula || trava.value(1).toString() != lida.codigo) {
        *recusa = kSumiu;
        return false;
    }
    // With no corrections the row is just locked and read again, which lets gravaHistorico record
    // a row as it stands.
    if (!acertos.isEmpty()) {
        QStringList sets;
        QVariantMap binds{{QStringLiteral("n"), contador}};
        int i = 0;
        // i advances over skipped entries too, so the names stay unique though their numbers can
        // have gaps: VidaUtil, CA, Recibo in that order on a kind without CA give :v0 and :v2.
        for (auto it = acertos.cbegin(); it != acertos.cend(); ++it, ++i) {
            if (!temCA(kind) && (it.key() == Acerto::CA || it.key() == Acerto::VenceCA))
                continue;
            sets << QStringLiteral("%1 = :v%2").arg(coluna(it.key())).arg(i);
            binds.insert(QStringLiteral("v%1").arg(i), it.value());
        }
        // When every entry was skipped there is no UPDATE, as an empty SET is a syntax error.
        if (!sets.isEmpty()) {
            db::Query up(db);
            if (!up.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :n")
                            .arg(kind.custodyTable, sets.join(QStringLiteral(", ")), kind.custodyCounter),
                        binds)) {
                *err = up.lastError();
                return false;
            }
        }
    }
    db::Query depois(db);
    if (!depois.run(porContador, {{QStringLiteral("n"), contador}}) || !depois.next()) {
        *err = depois.lastError();
        return false;
    }
    *linha = leLinha(depois);
    return true;
}

ResultadoAcerto resultado(bool ok, const QString &recusa, const QString &erro, const LinhaAcerto &linha)
{
    ResultadoAcerto r;
    r.ok = ok;
    // A refusal goes before the error text. The row is filled only on success, so test ok before
    // using it.
    r.mensagem = ok ? QString() : recusa.isEmpty() ? erro : recusa;
    if (ok)
        r.linha = linha;
    return r;
}

// One recording step as a unit of work: a refusal the step gives is said apart from
// a server error; the row is the one the step leaves.
template <typename Passo>
ResultadoAcerto numaTransacao(QSqlDatabase db, Passo passo)
{
    QString recusa, erro;
    LinhaAcerto linha;
    const bool ok = db::inTransaction(
        db,
        [&](QSqlError *err) {
            // Cleared at the start of each run of the step, so a refusal can only come from the
            // run that ended.
            recusa.clear();
            return passo(linha, recusa, err);
        },
        &erro);
    return resultado(ok, recusa, erro, linha);
}

} // namespace

QVariant LinhaAcerto::valor(Acerto a) const
{
    auto dataOuNulo = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    switch (a) {
    case Acerto::VidaUtil: return vidaUtil;
    case Acerto::CA: return ca;
    case Acerto::VenceCA: return dataOuNulo(venceCA);
    case Acerto::Devolver: return dataOuNulo(devolver);
    case Acerto::Patrimonio: return patrimonio;
    case Acerto::Recibo: return recibo;
    }
    return {};
}

// The inverse of valor, in memory only: nothing is stored. A null date value becomes an invalid
// QDate, which valor gives back as null.
void LinhaAcerto::define(Acerto a, const QVariant &v)
{
    switch (a) {
    case Acerto::VidaUtil: vidaUtil = v; break;
    case Acerto::CA: ca = v.toString(); break;
    case Acerto::VenceCA: venceCA = v.toDate(); break;
    case Acerto::Devolver: devolver = v.toDate(); break;
    case Acerto::Patrimonio: patrimonio = v.toString(); break;
    case Acerto::Recibo: recibo = v.toString(); break;
    }
}

// Goes by the same test as the SELECT and the UPDATE, so a correction that the UPDATE would skip
// is never offered.
QVector<Acerto> CustodyCorrection::colunas(const ItemKind &kind)
{
    if (temCA(kind))
        return {Acerto::VidaUtil, Acerto::CA, Acerto::VenceCA, Acerto::Devolver, Acerto::Patrimonio, Acerto::Recibo};
    return {Acerto::VidaUtil, Acerto::Devolver, Acerto::Patrimonio, Acerto::Recibo};
}

// The result counts failures, not rows: one for each column when the read fails (2 for EPIs), one
// for each batch and column whose UPDATE fails. A failure does not stop the rest, and no
// transaction is opened here.
int CustodyCorrection::limpaDatas(QSqlDatabase db)
{
    // The rows are found by a plain read first (no row locked, several times cheaper
    // than an UPDATE walking the table); each column is then emptied on those rows
    // alone, with the condition repeated. A comparison with a constant finds the
    // same rows as YEAR(col) < 1900, zero dates included.
    struct Limpeza {
        const ItemKind *kind;
        const char *colunas[2];
    };
    const Limpeza limpezas[] = {{&itemkind::epis(), {"DtDevolver", "DtVenceCA"}},
                                {&itemkind::tools(), {"DtDevolver", nullptr}},
                                {&itemkind::miscellaneous(), {"DtDevolver", nullptr}}};
    int falhas = 0;
    for (const Limpeza &l : limpezas) {
        QStringList condicoes;
        for (const char *c : l.colunas)
            if (c)
                condicoes << QStringLiteral("%1 < DATE '1900-01-01'").arg(QString::fromLatin1(c));
        QVariantList contadores;
        {
            db::Query q(db);
            if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                           .arg(l.kind->custodyCounter, l.kind->custodyTable, condicoes.join(QStringLiteral(" OR "))))) {
                falhas += int(condicoes.size());
                continue;
            }
            while (q.next())
                contadores << q.value(0);
        }
        // Batches keep the IN list to 500 markers. 1200 rows go as 500, 500 and 200, which for the
        // two EPI columns makes six UPDATEs.
        for (int i = 0; i < contadores.size(); i += 500) {
            const QVariantList lote = contadores.mid(i, 500);
            for (const char *c : l.colunas) {
                if (!c)
                    continue;
                QString marcas;
                for (int k = 0; k < lote.size(); ++k)
                    marcas += k ? QStringLiteral(",?") : QStringLiteral("?");
                db::Query u(db);
                // The repeated condition matters for a row found by its other date: a DtVenceCA in
                // 2030 stays when only DtDevolver is before 1900. It also spares a date corrected
                // since the read.
                bool ok = u.prepare(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 IN (%4) AND %2 < DATE '1900-01-01'")
                                        .arg(l.kind->custodyTable, QString::fromLatin1(c), l.kind->custodyCounter, marcas));
                for (const QVariant &v : lote)
                    u.addBindValue(v);
                if (!ok || !u.exec())
                    ++falhas;
            }
        }
    }
    return falhas;
}

// One page of rows, for one employee or, with an empty matricula, for all. An empty result can
// also mean a failure, which only erro tells; it is not cleared on success, so pass it empty.
QVector<LinhaAcerto> CustodyCorrection::linhas(QSqlDatabase db, const ItemKind &kind, const QString &matricula, int offset,
                                               int limite, QString *erro)
{
    QString sql = QStringLiteral("SELECT %1 %2").arg(colunasLinha(kind), origem(kind));
    QVariantMap binds{{QStringLiteral("lim"), limite}, {QStringLiteral("off"), offset}};
    if (!matricula.isEmpty()) {
        sql += QStringLiteral(" WHERE h.Matricula = :m");
        binds.insert(QStringLiteral("m"), matricula);
    }
    // The counter at the end settles ties, so equal rows do not change places between pages and
    // get shown twice or skipped. A limite of 50 and an offset of 100 give rows 101 to 150.
    sql += QStringLiteral(" ORDER BY h.Matricula, h.Data, h.Hora, h.Codigo, h.Patrimonio, h.%1 LIMIT :lim OFFSET :off")
               .arg(kind.custodyCounter);
    QVector<LinhaAcerto> out;
    db::Query q(db);
    if (!q.run(sql, binds)) {
        if (erro)
            *erro = db::errorText(q.lastError());
        return out;
    }
    while (q.next())
        out.push_back(leLinha(q));
    return out;
}

// Uses the same filter as linhas, so the total fits its pages. 0 means no rows or a failed count;
// erro tells them apart.
int CustodyCorrection::conta(QSqlDatabase db, const ItemKind &kind, const QString &matricula, QString *erro)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind.custodyTable);
    QVariantMap binds;
    if (!matricula.isEmpty()) {
        sql += QStringLiteral(" WHERE Matricula = :m");
        binds.insert(QStringLiteral("m"), matricula);
    }
    db::Query q(db);
    if (!q.run(sql, binds) || !q.next()) {
        if (erro)
            *erro = db::errorText(q.lastError());
        return 0;
    }
    return q.value(0).toInt();
}

// false covers both an unknown number and a failed query, so look at erro before calling the
// employee unknown.
bool CustodyCorrection::empregadoExiste(QSqlDatabase db, const QString &matricula, QString *erro)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT 1 FROM empregados WHERE Matricula = :m LIMIT 1"), {{QStringLiteral("m"), matricula}})) {
        if (erro)
            *erro = db::errorText(q.lastError());
        return false;
    }
    return q.next();
}

LeituraAcerto CustodyCorrection::le(QSqlDatabase db, const ItemKind &kind, Acerto col, const QString &digitado)
{
    LeituraAcerto r;
    auto recusa = [&](const QString &m) {
        r.ok = false;
        r.valor = QVariant();
        r.mensagem = m;
        return r;
    };
    switch (col) {
    case Acerto::VidaUtil: {
        const fieldrules::NumberRead n = fieldrules::readNumber(digitado, false);
        if (n.empty)
            return recusa(QStringLiteral("Informe a vida útil em dias (0 quando o item não tem)."));
        // The range is checked before the cast to int: 3000000000 is above 2147483647 and is
        // refused. readNumber had accepted such a number, hence the general message instead of its
        // own.
        if (!n.ok || n.value > std::numeric_limits<int>::max())
            return recusa(n.ok ? fieldrules::invalidNumberMessage(digitado) : n.message);
        if (n.value < 0)
            return recusa(QStringLiteral("A vida útil não pode ser negativa."));
        r.valor = int(n.value);
        return r;
    }
    case Acerto::VenceCA:
    case Acerto::Devolver: {
        const fieldrules::DateRead d = fieldrules::readDate(digitado);
        // The same limit as in limpaDatas, so a date it would empty cannot be typed: 1899-12-31 is
        // refused, 1900-01-01 passes.
        if (!d.ok || (d.date.isValid() && d.date.year() < 1900))
            return recusa(fieldrules::invalidDateMessage(digitado));
        r.valor = d.date.isValid() ? QVariant(d.date) : nulo(QMetaType::QDate);
        return r;
    }
    case Acerto::CA:
    case Acerto::Patrimonio:
    case Acerto::Recibo: {
        // An empty answer means the text is accepted. Whether an asset number is free is not asked
        // here but by the claim in corrigeEm, inside the transaction.
        const QString m = dm::textRefusal(db, kind.custodyTable, coluna(col), digitado, rotulo(col));
        if (!m.isEmpty())
            return recusa(m);
        r.valor = digitado;
        return r;
    }
    }
    return r;
}

// Changes the custody row alone; the matching record in historicoenvios is written only by
// gravaHistorico.
ResultadoAcerto CustodyCorrection::corrige(QSqlDatabase db, const ItemKind &kind, qint64 contador, const Acertos &acertos)
{
    return numaTransacao(db, [&](LinhaAcerto &linha, QString &recusa, QSqlError *err) {
        return corrigeEm(db, kind, contador, acertos, &linha, &recusa, err);
    });
}

// Stores the pending corrections first, then writes the history from the row they left. Both are
// in one transaction, so a failed history write also leaves the custody row uncorrected.
ResultadoAcerto CustodyCorrection::gravaHistorico(QSqlDatabase db, const ItemKind &kind, qint64 contador,
                                                  const Acertos &pendentes)
{
    const ItemKindReturn &ret = itemkind::returns(kind);
    return numaTransacao(db, [&](LinhaAcerto &linha, QString &recusa, QSqlError *err) {
        if (!corrigeEm(db, kind, contador, pendentes, &linha, &recusa, err))
            return false;
        // What only the history takes: the reason, the term number.
        db::Query extra(db);
        if (!extra.run(QStringLiteral("SELECT Motivo, %1 FROM %2 WHERE %3 = :n")
                           .arg(ret.custodyTerm, kind.custodyTable, kind.custodyCounter),
                       {{QStringLiteral("n"), contador}}) ||
            !extra.next()) {
            *err = extra.lastError();
            return false;
        }
        auto nv = [](const QVariant &v, QMetaType::Type t) { return v.isNull() ? nulo(t) : v; };
        const QVariant data = linha.data.isValid() ? QVariant(linha.data) : nulo(QMetaType::QDate);
        const QVariant hora = linha.hora.isValid() ? QVariant(linha.hora) : nulo(QMetaType::QTime);
        db::Query h(db);
        // <=> is equality that also holds between two nulls; with = a row without a time would
        // never find its record and would be inserted again each time. None of the compared fields
        // is open to correction, so the record is found again even after its asset number changed.
        // When several match, the lowest Contador is taken.
        if (!h.run(QStringLiteral("SELECT Contador FROM historicoenvios WHERE Tipo = :t AND Matricula <=> :m "
                                  "AND Data <=> :d AND Hora <=> :h AND Codigo <=> :c AND Contrato <=> :ct "
                                  "ORDER BY Contador LIMIT 1 FOR UPDATE"),
                   {{QStringLiteral("t"), QString(kind.letter)}, {QStringLiteral("m"), linha.matricula},
                    {QStringLiteral("d"), data}, {QStringLiteral("h"), hora}, {QStringLiteral("c"), linha.codigo},
                    {QStringLiteral("ct"), linha.contrato}})) {
            *err = h.lastError();
            return false;
        }
        const bool existe = h.next();
        QVariantMap v{{QStringLiteral("m"), linha.matricula},
                      {QStringLiteral("d"), data},
                      {QStringLiteral("h"), hora},
                      {QStringLiteral("c"), linha.codigo},
                      {QStringLiteral("ct"), linha.contrato},
                      {QStringLiteral("t"), QString(kind.letter)},
                      {QStringLiteral("mo"), nv(extra.value(0), QMetaType::QString)},
                      {QStringLiteral("q"), nv(linha.quantidade, QMetaType::Double)},
                      {QStringLiteral("p"), linha.patrimonio},
                      {QStringLiteral("r"), linha.recibo},
                      {QStringLiteral("vu"), nv(linha.vidaUtil, QMetaType::Int)}};
        // cols and marcas pair by position and both forms of the statement are built from them, so
        // an added column needs its marker at the same place and its value in v.
        QStringList cols{QStringLiteral("Matricula"), QStringLiteral("Data"),       QStringLiteral("Hora"),
                         QStringLiteral("Codigo"),    QStringLiteral("Contrato"),   QStringLiteral("Tipo"),
                         QStringLiteral("Motivo"),    QStringLiteral("Quantidade"), QStringLiteral("Patrimonio"),
                         QStringLiteral("Recibo"),    QStringLiteral("VidaUtil")};
        QStringList marcas{QStringLiteral(":m"), QStringLiteral(":d"),  QStringLiteral(":h"),
                           QStringLiteral(":c"), QStringLiteral(":ct"), QStringLiteral(":t"),
                           QStringLiteral(":mo"), QStringLiteral(":q"), QStringLiteral(":p"),
                           QStringLiteral(":r"), QStringLiteral(":vu")};
        if (!ret.custodyNeedsTerm) { // EPIs and tools carry their term number (none: 0)
            cols << QStringLiteral("NumeroTermo");
            marcas << QStringLiteral(":nt");
            v.insert(QStringLiteral("nt"), extra.value(1).isNull() ? 0 : extra.value(1).toInt());
        }
        // Of the CA fields only the number goes to the history, not its expiry date.
        if (temCA(kind)) {
            cols << QStringLiteral("CA");
            marcas << QStringLiteral(":ca");
            v.insert(QStringLiteral("ca"), linha.ca);
        }
        QString sql;
        if (existe) {
            QStringList sets;
            for (int i = 0; i < cols.size(); ++i)
                sets << cols.at(i) + QStringLiteral(" = ") + marcas.at(i);
            sql = QStringLiteral("UPDATE historicoenvios SET %1 WHERE Contador = :n").arg(sets.join(QStringLiteral(", ")));
            // n is bound only here, since the INSERT has no such marker.
            v.insert(QStringLiteral("n"), h.value(0));
        } else {
            sql = QStringLiteral("INSERT INTO historicoenvios (%1) VALUES (%2)")
                      .arg(cols.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
        }
        db::Query w(db);
        if (!w.run(sql, v)) {
            *err = w.lastError();
            return false;
        }
        return true;
    });
}

} // namespace tav::custody
