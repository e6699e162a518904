/*
 * Records items coming back from an employee: a pending row is written, the quantity goes to stock
 * or to a write-off table, and the custody row is lowered or deleted. devolve returns a given
 * quantity of one custody row; devolveVarios returns whole rows, either picked ones or those
 * delivered up to a date. Both read custody without locks first, then lock locations, employee,
 * catalogue and custody, in that order, inside db::inTransaction. The steps whose names end in In
 * work on the caller's connection and answer false with an SQL error in err or, where they take
 * one, a text for the user in refusal.
 */
#include "returns/core/ReturnRecorder.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/ItemKindReturn.h"
#include "data/module/Calculated.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "stock/core/StockService.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace tav::returns {
namespace {

// Table and column names cannot be bound as parameters, so they pass through here before being put
// into SQL text.
QString t(const QString &name) { return db::quoteIdentifier(name); }

// An invalid date or time is bound as a typed null, so the column receives NULL.
QVariant orNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant orNull(const QTime &h) { return h.isValid() ? QVariant(h) : QVariant(QMetaType(QMetaType::QTime)); }

// An empty text bound as '' (a null QString binds NULL, which equals nothing).
QVariant text(const QString &s) { return s.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(s); }

// Quantities are doubles, so they are compared after roundTo4; otherwise binary rounding noise
// could decide whether a custody row is deleted or kept with a tiny remainder.
bool same(double a, double b) { return roundTo4(a) == roundTo4(b); }

QString custodyColumns(const ItemKind &k) { return custodySelect(k); }
CustodyRow custodyFrom(const QSqlQuery &q) { return custodyFromQuery(q); }

QString totalOrPartial(bool total, const QString &nome)
{
    return (total ? QStringLiteral("Devolução total de ") : QStringLiteral("Devolução parcial de ")) + nome
        + QStringLiteral(" concluída");
}

// Each code is followed by a comma and a space, the last one too: A1 and B2 give "A1, B2, ". The
// chosen flag matters only for letters other than F and E, where it changes just the spacing of
// the heading.
QString missingText(const ItemKind &k, bool chosen, const QStringList &codes)
{
    QString head;
    if (k.letter == QLatin1Char('F'))
        head = QStringLiteral("A(s) ferramenta(s) abaixo não foram encontradas no estoque:");
    else if (k.letter == QLatin1Char('E'))
        head = QStringLiteral("O (s) EPI (s) abaixo não foram encontradas no estoque:");
    else
        head = chosen ? QStringLiteral("O(s) item (ns) abaixo não foram encontrados no estoque:")
                      : QStringLiteral("O(s) item(ns) abaixo não foram encontrados no estoque:");
    QString list;
    for (const QString &c : codes)
        list += c + QStringLiteral(", ");
    return QStringLiteral("Erro na devolução.\n    ") + head + QLatin1Char('\n') + list;
}

// kGone answers three cases: the custody row was not found, it no longer matches the request, or
// the final delete or update did not hit exactly one row.
const QString kGone = QStringLiteral("Entrega do item não encontrado!");
const QString kZero = QStringLiteral("Quantidade devolvida deve ser maior que zero.");

} // namespace

// Reads columns 0 to 5 by position: code, name, location, unit, consumable mark and life column. A
// query may append more columns, as lockCatalogueIn does with UnitBase at 6. ultimoValor is left
// for the caller to fill.
CatalogueItem catalogueItemFrom(const QSqlQuery &q)
{
    CatalogueItem it;
    it.codigo = q.value(0).toString();
    it.nome = q.value(1).toString();
    it.localizacao = q.value(2).toString();
    it.unidade = q.value(3).toString();
    // Case and surrounding blanks are ignored, so " s " marks a consumable; NULL, an empty text
    // and anything else do not.
    it.consumivel = q.value(4).toString().trimmed().toUpper() == QLatin1String("S");
    it.vidaUtil = q.value(5);
    return it;
}

// Builds the statement and fills binds with the matching values. The columns Data and Hora give
// VALUES (:v0, :v1) with the keys v0 and v1. vals must hold a value for each column in the same
// order, because both lists are walked with one index.
QString insertInto(const QString &table, const QStringList &cols, const QVariantList &vals, QVariantMap *binds)
{
    QStringList quoted, ph;
    for (int i = 0; i < cols.size(); ++i) {
        quoted << t(cols[i]);
        ph << QStringLiteral(":v%1").arg(i);
        binds->insert(QStringLiteral("v%1").arg(i), vals[i]);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(t(table), quoted.join(QStringLiteral(", ")), ph.join(QStringLiteral(", ")));
}

// Lists the 21 custody columns in the order custodyFromQuery reads them. A column the kind's table
// lacks is selected as NULL, so the positions 0 to 20 are the same for all kinds and the reader
// needs no branches. A given alias is put before each real column, for use in joins.
QString custodySelect(const ItemKind &k, const QString &alias)
{
    const ItemKindReturn &r = itemkind::returns(k);
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    auto col = [&](const QString &c) { return a + t(c); };
    auto opt = [&](bool has, const char *c) { return has ? col(QString::fromLatin1(c)) : QStringLiteral("NULL"); };
    QStringList cols = {col(k.custodyCounter)};
    for (const char *c : {"Matricula", "Codigo", "Data", "Hora", "Quantidade", "Patrimonio", "Contrato", "Recibo", "Motivo",
                          "Setor", "Local", "Uso"})
        cols << col(QString::fromLatin1(c));
    cols << opt(r.custodyHasSupervisor, "Supervisor") << opt(r.custodyHasSupervisor, "Unidade") << col(QStringLiteral("valordia"))
         << col(r.custodyTerm) << opt(r.custodyHasCA, "CA") << opt(r.custodyHasCA, "DtVenceCA")
         << opt(r.custodyNeedsTerm, "TermoI") << col(k.lifeColumn);
    return cols.join(QStringLiteral(", "));
}

// o is the position of the first custody column, for queries that select other columns before it:
// with o = 2, Quantidade is read from position 7. The offsets must follow custodySelect exactly.
CustodyRow custodyFromQuery(const QSqlQuery &q, int o)
{
    CustodyRow c;
    c.contador = q.value(o + 0).toInt();
    c.matricula = q.value(o + 1).toString();
    c.codigo = q.value(o + 2).toString();
    c.data = q.value(o + 3).toDate();
    // A NULL time stays an invalid QTime, distinct from midnight, and orNull turns it back into
    // NULL when it is written again.
    c.hora = q.value(o + 4).isNull() ? QTime() : q.value(o + 4).toTime();
    c.quantidade = q.value(o + 5).toDouble();
    c.patrimonio = q.value(o + 6).toString();
    c.contrato = q.value(o + 7).toString();
    c.recibo = q.value(o + 8).toString();
    c.motivo = q.value(o + 9).toString();
    c.setor = q.value(o + 10).toString();
    c.local = q.value(o + 11).toString();
    c.uso = q.value(o + 12).toString();
    c.supervisor = q.value(o + 13).toString();
    c.unidade = q.value(o + 14).toString();
    // Kept as a QVariant so that NULL survives the read; pendingFrom tests it before converting.
    c.valordia = q.value(o + 15);
    c.termo = q.value(o + 16);
    c.ca = q.value(o + 17).toString();
    c.dtVenceCA = q.value(o + 18).toDate();
    c.termoI = q.value(o + 19).toString();
    c.vidaUtil = q.value(o + 20);
    return c;
}

// ---------------------------------------------------------------- texts

QString ReturnRecorder::confirmaTexto(const ItemKind &kind, const QString &nome)
{
    QString head;
    if (kind.letter == QLatin1Char('F'))
        head = QStringLiteral("Confirma a devolução da(s) ferramenta(s) de");
    else if (kind.letter == QLatin1Char('E'))
        head = QStringLiteral("Confirma a devolução do(s) EPI(s) de");
    else
        head = QStringLiteral("Confirma a devolução do(s) item(ns) de");
    return head + QStringLiteral(" \"") + nome + QStringLiteral("\" ?");
}

QString ReturnRecorder::confirmaSelecionados(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('F'))
        return QStringLiteral("Confirma a devolução da(s) ferramenta(s) selecionadas ?");
    if (kind.letter == QLatin1Char('E'))
        return QStringLiteral("Confirma a devolução do(s) EPI(s) selecionados ?");
    return QStringLiteral("Confirma a devolução do(s) item(ns) selecionadas ?");
}

QString ReturnRecorder::contagemTexto(const ItemKind &kind, int count)
{
    if (kind.letter == QLatin1Char('F'))
        return QStringLiteral("Foram devolvidas %1 ferramentas.").arg(count);
    if (kind.letter == QLatin1Char('E'))
        return QStringLiteral("Foram devolvidos %1 EPIs.").arg(count);
    return QStringLiteral("Foram devolvidos %1 itens.").arg(count);
}

// The two texts differ only in one capital letter. devolve uses the first and devolveVarios the
// second.
QString ReturnRecorder::motivoVazio(bool singleRow)
{
    return singleRow ? QStringLiteral("Motivo não informado") : QStringLiteral("Motivo não Informado");
}

QString ReturnRecorder::maiorQueEnviada(const ItemKind &kind)
{
    return kind.letter == QLatin1Char('I') ? QStringLiteral("Quantidade devolvida não\npode ser maior que o saldo do envio")
                                           : QStringLiteral("Quantidade devolvida não\npode ser maior que a enviada");
}

QString ReturnRecorder::itemNaoEncontrado(const ItemKind &kind)
{
    return kind.letter == QLatin1Char('E') ? QStringLiteral("Impossível a devolução. EPI não encontrado!")
                                           : QStringLiteral("Impossível a devolução. Item não encontrado!");
}

// Turns the entered day and time into the moment to be stored, falling back to the current day and
// the current time independently. The time is expected without seconds: "08:30" becomes 08:30:00.
// A text that already has seconds, such as "08:30:15", becomes "08:30:15:00", matches neither
// format and is replaced by the current time.
ReturnMoment ReturnRecorder::moment(const QDate &data, const QString &hora)
{
    ReturnMoment m;
    // The clock is read once, so a fallback day and a fallback time belong to the same instant
    // even around midnight.
    const QDateTime n = now();
    m.data = data.isValid() ? data : n.date();
    m.hora = QTime::fromString(hora.trimmed() + QStringLiteral(":00"), QStringLiteral("hh:mm:ss"));
    // The second format accepts an hour without a leading zero, such as "8:30".
    if (!m.hora.isValid())
        m.hora = QTime::fromString(hora.trimmed() + QStringLiteral(":00"), QStringLiteral("h:mm:ss"));
    // Rebuilding the time from hour, minute and second drops the milliseconds, which suits the
    // equality test on Hora in findWriteOffIn.
    if (!m.hora.isValid())
        m.hora = QTime(n.time().hour(), n.time().minute(), n.time().second());
    return m;
}

// ---------------------------------------------------------------- steps

bool ReturnRecorder::shareLocationIn(QSqlDatabase dbc, const QString &local, QSqlError *err)
{
    // The two markers stand for write-offs and an empty text names no location, so there is no row
    // to lock and the step succeeds.
    if (local.isEmpty() || local == kIrrecuperavel || local == kConsumivel)
        return true;
    db::Query q(dbc);
    // The shared lock keeps other transactions from changing or deleting the location until this
    // one ends. Whether a row was found is not checked: an unknown location also gives true.
    if (!q.run(QStringLiteral("SELECT 1 FROM localizacao WHERE Localizacao = :l LOCK IN SHARE MODE"), {{"l", local}})) {
        *err = q.lastError();
        return false;
    }
    return true;
}

// False means the query failed; an unknown employee gives true with *found set to false, so
// callers must test both. nome, setor and supervisores may be null pointers and are left untouched
// when no row is found, while found is always written.
bool ReturnRecorder::lockEmployeeIn(QSqlDatabase dbc, const QString &matricula, bool *found, QString *nome,
                                    QSqlError *err, QString *setor, QString *supervisores)
{
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT Nome, Setor, Supervisores FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
               {{"m", matricula}})) {
        *err = q.lastError();
        return false;
    }
    *found = q.next();
    if (*found) {
        if (nome)
            *nome = q.value(0).toString();
        if (setor)
            *setor = q.value(1).toString();
        if (supervisores)
            *supervisores = q.value(2).toString();
    }
    return true;
}

bool ReturnRecorder::lockCatalogueIn(QSqlDatabase dbc, const ItemKind &kind, QStringList codes,
                                     QHash<QString, CatalogueItem> *items, QSqlError *err)
{
    // codes is a copy, so the caller's order is not disturbed. B, A, B is locked as A, then B.
    codes.removeDuplicates();
    std::sort(codes.begin(), codes.end());
    // One row at a time in ascending order: the order every mover takes them.
    for (const QString &c : codes) {
        db::Query q(dbc);
        if (!q.run(QStringLiteral("SELECT Codigo, Nome, Localizacao, Unidade, Consumivel, %1, UnitBase FROM %2 "
                                  "WHERE Codigo = :c FOR UPDATE")
                       .arg(t(kind.lifeColumn), t(kind.catalogue)),
                   {{"c", c}})) {
            *err = q.lastError();
            return false;
        }
        // An unknown code is not an error here: it is left out of items, and the callers detect it
        // with contains.
        if (!q.next())
            continue;
        CatalogueItem it = catalogueItemFrom(q);
        // A UnitBase above zero is taken as the unit value. NULL reads as 0, so NULL, zero and
        // negative values fall back to the calculated one.
        it.ultimoValor = q.value(6).toDouble() > 0
            ? q.value(6).toDouble()
            : dm::calc::ultimoValor(dbc, kind.letter.toLatin1(), it.codigo);
        // The key is the code as requested, not as stored. The two can differ when the server's
        // collation ignores case, and the callers look items up by the requested spelling.
        items->insert(c, it);
    }
    return true;
}

namespace {
// Reads one custody row by its counter. The first look in devolve runs outside the transaction
// without a lock; lockCustodyIn asks for FOR UPDATE. As with the employee, a missing row gives
// true with *found false and leaves *row unchanged.
bool readCustody(QSqlDatabase dbc, const ItemKind &kind, int contador, bool forUpdate, CustodyRow *row, bool *found,
                 QSqlError *err)
{
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k%4")
                   .arg(custodyColumns(kind), t(kind.custodyTable), t(kind.custodyCounter),
                        forUpdate ? QStringLiteral(" FOR UPDATE") : QString()),
               {{"k", contador}})) {
        *err = q.lastError();
        return false;
    }
    *found = q.next();
    if (*found)
        *row = custodyFrom(q);
    return true;
}
} // namespace

// The lock lasts only as long as the surrounding transaction, so this belongs inside one and
// before the quantity is relied on.
bool ReturnRecorder::lockCustodyIn(QSqlDatabase dbc, const ItemKind &kind, int contador, CustodyRow *row,
                                   bool *found, QSqlError *err)
{
    return readCustody(dbc, kind, contador, true, row, found, err);
}

// Joins three sources into the row to insert: the delivery data from custody, the return data from
// the arguments and the unit value from the catalogue item. qtdPendente, qtdPagas, vale and
// valorVale are not set here; the callers fill in those they need before insertPendingIn.
PendingRow ReturnRecorder::pendingFrom(const ItemKind &kind, const CustodyRow &row, const CatalogueItem &item,
                                       double quantidade, const ReturnMoment &when, const QString &motivo,
                                       const QString &reciboD, const QString &usuario, const QString &local)
{
    PendingRow p;
    p.matricula = row.matricula;
    p.codigo = row.codigo;
    p.quantidade = quantidade;
    p.data = when.data;
    p.hora = when.hora;
    p.motivo = motivo;
    p.reciboD = reciboD;
    p.local = local;
    p.recibo = row.recibo;
    // Two reasons are kept apart: motivo is why the item comes back, motivoEntrega is the one
    // stored in custody at delivery.
    p.motivoEntrega = row.motivo;
    p.patrimonio = row.patrimonio;
    p.contrato = row.contrato;
    if (kind.letter == QLatin1Char('E')) {
        p.ca = row.ca;
        p.dtVenceCA = row.dtVenceCA;
    }
    p.dataEntrega = row.data;
    p.horaEntrega = orNull(row.hora);
    p.numeroResp = row.termo;
    p.presponsa = usuario;
    p.ultimoValor = item.ultimoValor;
    // A NULL day value counts as 0, which also makes totaldia 0.
    p.valordia = row.valordia.isNull() ? 0.0 : row.valordia.toDouble();
    p.numdia = dm::calc::daysBetween(p.data, p.dataEntrega);
    // With numdia 10, valordia 0.50 and a quantity of 3, totaldia is 15.
    p.totaldia = p.numdia * p.valordia * p.quantidade;
    return p;
}

// Writes the pending row under the table and column names of the kind. The new key is returned
// only when contador is not a null pointer.
bool ReturnRecorder::insertPendingIn(QSqlDatabase dbc, const ItemKind &kind, const PendingRow &p, QSqlError *err,
                                     int *contador)
{
    const ItemKindReturn &r = itemkind::returns(kind);
    // cols and vals are paired by position, so an entry added to or removed from one needs the
    // same change at the same place in the other.
    QStringList cols = {QStringLiteral("Matricula"), r.pendingCode, QStringLiteral("Quantidade"), r.pendingQuantity,
                        QStringLiteral("Vale"), QStringLiteral("ValorVale"), QStringLiteral("Data"), QStringLiteral("Hora"),
                        QStringLiteral("Motivo"), QStringLiteral("ReciboD"), QStringLiteral("Local"), QStringLiteral("Recibo"),
                        QStringLiteral("MotivoEntrega"), QStringLiteral("Patrimonio"), QStringLiteral("Contrato"),
                        QStringLiteral("DataEntrega"), QStringLiteral("HoraEntrega"), QStringLiteral("NumeroResp"),
                        QStringLiteral("PResponsa"), QStringLiteral("ultimovalor"), QStringLiteral("valordia"),
                        QStringLiteral("numdia"), QStringLiteral("totaldia")};
    QVariantList vals = {p.matricula, p.codigo, p.quantidade, p.qtdPendente, p.vale, p.valorVale, orNull(p.data),
                         orNull(p.hora), p.motivo, p.reciboD, p.local, p.recibo, p.motivoEntrega, p.patrimonio,
                         p.contrato, orNull(p.dataEntrega), p.horaEntrega, p.numeroResp, p.presponsa, p.ultimoValor,
                         p.valordia, p.numdia, p.totaldia};
    // These columns exist only for some kinds, so name and value are appended together under the
    // same flag.
    if (r.pendingHasPaid) {
        cols << QStringLiteral("QtdPagas");
        vals << p.qtdPagas;
    }
    if (r.custodyHasCA) {
        cols << QStringLiteral("CA") << QStringLiteral("DtVenceCA");
        vals << p.ca << orNull(p.dtVenceCA);
    }
    QVariantMap binds;
    const QString insert = insertInto(r.pendingTable, cols, vals, &binds);
    db::Query q(dbc);
    if (!q.run(insert, binds)) {
        *err = q.lastError();
        return false;
    }
    if (contador)
        *contador = q.lastInsertId().toInt();
    return true;
}

// Puts the returned quantity where it goes: into stock, irrecuperavel or consumidos. Only the
// stock path can set refusal; the two inserts report failure through err. custody itself is not
// touched, that is left to lowerCustodyIn.
bool ReturnRecorder::destinationIn(QSqlDatabase dbc, const ItemKind &kind, const CustodyRow &row, double q,
                                   const ReturnMoment &when, const QString &motivo, const QString &usuario,
                                   const Destination &d, QSqlError *err, QString *refusal)
{
    // The write-off tables are shared by all kinds, so the letter is stored with the row, and
    // findWriteOffIn filters on it.
    const QString tipo(kind.letter);
    if (d.kind == Destination::Stock)
        return StockService::movimentaEstoqueIn(dbc, kind, row.codigo, d.local, q, err, refusal);
    db::Query ins(dbc);
    bool ok;
    if (d.kind == Destination::Irrecoverable) {
        ok = ins.run(QStringLiteral("INSERT INTO irrecuperavel (Codigo, Matricula, Quantidade, Tipo, Numerotermo, Motivo, "
                                    "PResponsa, Local, Data, Hora, DataBaixa, Defeito, Unidade, Patrimonio) VALUES "
                                    "(:c, :m, :q, :t, :n, :mo, :u, :l, :d, :h, :db, :def, :un, :p)"),
                     {{"c", row.codigo}, {"m", row.matricula}, {"q", q}, {"t", tipo}, {"n", row.termo},
                      {"mo", motivo}, {"u", usuario}, {"l", d.local}, {"d", orNull(when.data)},
                      {"h", orNull(when.hora)}, {"db", d.dataBaixa.isValid() ? d.dataBaixa : today()}, {"def", d.defeito},
                      // Unidade holds 20 characters, a sector up to 50.
                      {"un", d.unidade                         ? QVariant(*d.unidade)
                             : kind.letter == QLatin1Char('I') ? QVariant(QMetaType(QMetaType::QString))
                                                               : QVariant(row.setor.left(20))},
                      {"p", row.patrimonio}});
    } else {
        // In this table the day of the return goes into DataBaixa, which is why findWriteOffIn
        // compares that column here and Data in irrecuperavel. The reason and the defect are not
        // stored.
        ok = ins.run(QStringLiteral("INSERT INTO consumidos (Codigo, Matricula, Quantidade, Tipo, numerotermo, PResponsa, "
                                    "Local, DataBaixa, Hora, Valor, Patrimonio) VALUES "
                                    "(:c, :m, :q, :t, :n, :u, :l, :d, :h, :v, :p)"),
                     {{"c", row.codigo}, {"m", row.matricula}, {"q", q}, {"t", tipo}, {"n", row.termo},
                      {"u", usuario}, {"l", d.local}, {"d", orNull(when.data)}, {"h", orNull(when.hora)},
                      {"v", d.valor}, {"p", row.patrimonio}});
    }
    if (!ok)
        *err = ins.lastError();
    return ok;
}

// Takes q out of custody: from 5 held, returning 2 leaves a row with 3, and returning 5 deletes
// the row. row should come from a locked read, since the choice between delete and update rests on
// its quantity.
bool ReturnRecorder::lowerCustodyIn(QSqlDatabase dbc, const ItemKind &kind, const CustodyRow &row, double q,
                                    bool *deleted, QSqlError *err, QString *refusal)
{
    // Rounded as in the comparison below, so noise beyond the precision kept does not cause a
    // refusal.
    if (roundTo4(q) > roundTo4(row.quantidade)) {
        *refusal = maiorQueEnviada(kind);
        return false;
    }
    db::Query u(dbc);
    *deleted = same(q, row.quantidade);
    // The update subtracts in SQL instead of writing a computed remainder. Through *deleted,
    // devolve learns whether the return was total.
    const bool ok = *deleted
        ? u.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(t(kind.custodyTable), t(kind.custodyCounter)),
                {{"k", row.contador}})
        : u.run(QStringLiteral("UPDATE %1 SET Quantidade = Quantidade - :q WHERE %2 = :k")
                    .arg(t(kind.custodyTable), t(kind.custodyCounter)),
                {{"q", q}, {"k", row.contador}});
    if (!ok) {
        *err = u.lastError();
        return false;
    }
    // No affected row means the custody row is gone. Answering false makes the transaction body
    // fail, so the pending row and the stock movement made before it are not kept on their own.
    if (u.numRowsAffected() != 1) {
        *refusal = kGone;
        return false;
    }
    return true;
}

// Reads a pending row back by its Contador. Kinds without CA columns select NULL in their place,
// which keeps the 20 positions equal for all kinds. A missing row gives true with *found false and
// leaves *l unchanged.
bool ReturnRecorder::readPendingLineIn(QSqlDatabase dbc, const ItemKind &kind, int contador, bool forUpdate,
                                       PendingLine *l, bool *found, QSqlError *err)
{
    const ItemKindReturn &r = itemkind::returns(kind);
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT Contador, Matricula, %1, Local, Patrimonio, Contrato, Recibo, Motivo, MotivoEntrega, "
                              "%2, Data, DataEntrega, %3, Hora, HoraEntrega, Quantidade, NumeroResp, Vale, ValorVale, %4 "
                              "FROM %5 WHERE Contador = :k%6")
                   .arg(t(r.pendingCode), r.custodyHasCA ? QStringLiteral("CA") : QStringLiteral("NULL"),
                        r.custodyHasCA ? QStringLiteral("DtVenceCA") : QStringLiteral("NULL"), t(r.pendingTerm),
                        t(r.pendingTable), forUpdate ? QStringLiteral(" FOR UPDATE") : QString()),
               {{"k", contador}})) {
        *err = q.lastError();
        return false;
    }
    *found = q.next();
    if (!*found)
        return true;
    l->contador = q.value(0).toInt();
    l->matricula = q.value(1).toString();
    l->codigo = q.value(2).toString();
    l->local = q.value(3).toString();
    l->patrimonio = q.value(4).toString();
    l->contrato = q.value(5).toString();
    l->recibo = q.value(6).toString();
    l->motivo = q.value(7).toString();
    l->motivoEntrega = q.value(8).toString();
    l->ca = q.value(9).toString();
    l->data = q.value(10).toDate();
    l->dataEntrega = q.value(11).toDate();
    l->dtVenceCA = q.value(12).toDate();
    l->hora = q.value(13).isNull() ? QTime() : q.value(13).toTime();
    l->horaEntrega = q.value(14).isNull() ? QTime() : q.value(14).toTime();
    l->quantidade = q.value(15).toDouble();
    // The term and voucher fields stay QVariants, so a caller can still tell NULL from 0.
    l->numeroResp = q.value(16);
    l->vale = q.value(17);
    l->valorVale = q.value(18);
    l->termoDevolucao = q.value(19);
    return true;
}

// Finds the write-off that belongs to a pending line. The two rows share no key, so they are
// matched on what was stored in both when the return was recorded: employee, code, day, time, kind
// letter, quantity and Patrimonio. No match is not an error; *found then keeps its default value.
bool ReturnRecorder::findWriteOffIn(QSqlDatabase dbc, const ItemKind &kind, const PendingLine &line, bool forUpdate,
                                    WriteOff *found, QSqlError *err)
{
    *found = WriteOff();
    const QString lock = forUpdate ? QStringLiteral(" FOR UPDATE") : QString();
    // Patrimonio is bound as '' when empty, to meet the COALESCE in the queries: NULL and an empty
    // text count as equal.
    const QVariantMap binds = {{"m", line.matricula}, {"c", line.codigo}, {"d", orNull(line.data)},
                               {"h", orNull(line.hora)}, {"t", QString(kind.letter)}, {"q", line.quantidade},
                               {"p", text(line.patrimonio)}};
    // The marker says which table; a row of the other table never belongs to it.
    const bool irrecoverable = line.local == kIrrecuperavel;
    const bool consumed = line.local == kConsumivel;
    // Any other Local is a real location: the quantity went to stock and there is no write-off to
    // look for.
    if (!irrecoverable && !consumed)
        return true;
    db::Query q(dbc);
    // The operator <=> is MySQL's equality that also matches NULL with NULL, needed for rows
    // without a time. For a stored quantity of 2.5, 2.50003 still matches and 2.5001 does not.
    // When several rows are identical, the one with the lowest key is taken.
    const QString sql = irrecoverable
        ? QStringLiteral("SELECT Numero, Local FROM irrecuperavel WHERE Matricula = :m AND Codigo = :c AND Data <=> :d "
                         "AND Hora <=> :h AND Tipo = :t AND ABS(Quantidade - :q) < 0.00005 "
                         "AND COALESCE(Patrimonio, '') = :p ORDER BY Numero LIMIT 1")
        : QStringLiteral("SELECT Contador, Local FROM consumidos WHERE Matricula = :m AND Codigo = :c AND DataBaixa <=> :d "
                         "AND Hora <=> :h AND Tipo = :t AND ABS(Quantidade - :q) < 0.00005 "
                         "AND COALESCE(Patrimonio, '') = :p ORDER BY Contador LIMIT 1");
    if (!q.run(sql + lock, binds)) {
        *err = q.lastError();
        return false;
    }
    if (q.next()) {
        found->kind = irrecoverable ? WriteOff::Irrecoverable : WriteOff::Consumed;
        found->key = q.value(0).toInt();
        found->local = q.value(1).toString();
    }
    return true;
}

// ---------------------------------------------------------------- single row

Outcome ReturnRecorder::devolve(const SingleRequest &rq)
{
    // The request is checked first, then the row is read without a lock, and everything that
    // writes happens in one transaction.
    Outcome out;
    // A refusal is an answer meant for the user and sets refused. A database error fills in
    // message alone, so the caller can tell the two apart.
    auto refuse = [&](const QString &m) {
        out.refused = true;
        out.message = m;
        return out;
    };
    if (!rq.kind)
        return refuse(QStringLiteral("Tipo de item não informado."));
    const ItemKind &kind = *rq.kind;
    if (rq.motivo.isEmpty())
        return refuse(motivoVazio(true));
    // The finite test is needed besides the comparison, because NaN <= 0 is false and NaN would
    // pass.
    if (!std::isfinite(rq.quantidade) || rq.quantidade <= 0)
        return refuse(kZero);
    // The returned quantity must be above zero, but qtdPagar may be zero.
    if (!values::isQuantity(rq.quantidade) || !values::isQuantityOrZero(rq.qtdPagar))
        return refuse(values::invalidQuantity());
    if (!values::isValue(rq.valorVale) || (rq.valorUnitario && !values::isValue(*rq.valorUnitario)))
        return refuse(values::invalidValue());
    // No day given is today; a day outside every period list is refused.
    if (rq.data.isValid() && !values::isDate(rq.data))
        return refuse(values::invalidDate());
    // Fixed once before the transaction, so the pending row and the write-off carry the same day
    // and time, which findWriteOffIn later relies on.
    const ReturnMoment when = moment(rq.data, rq.hora);

    // The row as the screen saw it, unlocked: which location to take first.
    CustodyRow seen;
    bool found = false;
    QSqlError e0;
    if (!readCustody(m_db, kind, rq.contador, false, &seen, &found, &e0)) {
        out.message = db::errorText(e0);
        return out;
    }
    if (!found)
        return refuse(kGone);

    QString refusal, nome, error;
    bool total = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Cleared at the start of the body, so a text left by an earlier run cannot be taken for
        // the result of this one.
        refusal.clear();
        if (!shareLocationIn(m_db, seen.local, err))
            return false;
        bool empFound = false;
        if (!lockEmployeeIn(m_db, rq.matricula, &empFound, nullptr, err))
            return false;
        if (!empFound) {
            refusal = QStringLiteral("Empregado não encontrado!");
            return false;
        }
        QHash<QString, CatalogueItem> items;
        if (!lockCatalogueIn(m_db, kind, {rq.codigo}, &items, err))
            return false;
        if (!items.contains(rq.codigo)) {
            refusal = itemNaoEncontrado(kind);
            return false;
        }
        const CatalogueItem &item = items[rq.codigo];
        nome = item.nome;
        // A consumable goes to consumidos even when the request says irrecuperavel. For other
        // items that flag leads to irrecuperavel, and without it the quantity goes back to stock.
        const bool irrecoverable = rq.irrecuperavel && !item.consumivel;
        const bool toStock = !irrecoverable && !item.consumivel;
        // Stock is moved before the custody row is locked, so it uses the location from the
        // unlocked read. The check after lockCustodyIn makes sure that location still holds.
        if (toStock && !StockService::movimentaEstoqueIn(m_db, kind, rq.codigo, seen.local, rq.quantidade, err, &refusal))
            return false;
        CustodyRow row;
        bool rowFound = false;
        if (!lockCustodyIn(m_db, kind, rq.contador, &row, &rowFound, err))
            return false;
        // The row may have been returned or changed since the unlocked read, so owner and code are
        // compared again. A changed location matters only for stock, because the quantity has
        // already been added to seen.local.
        if (!rowFound || row.matricula != rq.matricula || row.codigo != rq.codigo
            || (toStock && row.local != seen.local)) {
            refusal = kGone;
            return false;
        }
        if (roundTo4(rq.quantidade) > roundTo4(row.quantidade)) {
            refusal = maiorQueEnviada(kind);
            return false;
        }
        // The marker goes into Local of the pending row and later tells findWriteOffIn which table
        // to search; a stock return stores the real location.
        const QString marker = irrecoverable ? kIrrecuperavel : item.consumivel ? kConsumivel : row.local;
        PendingRow p = pendingFrom(kind, row, item, rq.quantidade, when, rq.motivo, rq.reciboD, rq.usuario, marker);
        p.matricula = rq.matricula;
        // Returning 2 of 5 held gives qtdPendente 3 and qtdPagas 5, the quantity before the
        // return.
        p.qtdPendente = row.quantidade - rq.quantidade;
        p.qtdPagas = row.quantidade;
        p.vale = rq.qtdPagar;
        p.valorVale = rq.valorVale;
        if (kind.letter == QLatin1Char('I') && !rq.horaEntregaInsumo)
            p.horaEntrega = QVariant(QMetaType(QMetaType::QTime));
        if (!insertPendingIn(m_db, kind, p, err))
            return false;
        // Stock was already moved above, so calling destinationIn for it here would add the
        // quantity twice.
        if (!toStock) {
            Destination d;
            d.kind = irrecoverable ? Destination::Irrecoverable : Destination::Consumed;
            // The write-off keeps the real location from custody, while the pending row carries
            // the marker.
            d.local = row.local;
            d.defeito = rq.defeito;
            // A unit value given in the request wins over the catalogue's, even when it is 0.
            d.valor = rq.valorUnitario.value_or(item.ultimoValor);
            if (!destinationIn(m_db, kind, row, rq.quantidade, when, rq.motivo, rq.usuario, d, err, &refusal))
                return false;
        }
        // Custody is lowered last, and its result decides whether the whole body succeeds. total
        // receives true when the row was deleted.
        return lowerCustodyIn(m_db, kind, row, rq.quantidade, &total, err, &refusal);
    }, &error);
    // A refusal text takes precedence. Without one, the comma expression stores the SQL error in
    // message and returns out with refused untouched.
    if (!ok)
        return refusal.isEmpty() ? (out.message = error, out) : refuse(refusal);
    out.ok = true;
    out.total = total;
    // Counts custody rows, not pieces: returning 4 pieces of one row still gives 1.
    out.returned = 1;
    out.message = totalOrPartial(total, nome);
    return out;
}

// ---------------------------------------------------------------- several rows

Outcome ReturnRecorder::devolveVarios(const MultiRequest &rq)
{
    // With contadores set, the picked rows are returned; without it, the rows held by the employee
    // that were delivered up to the day of the return. Rows are returned with their full quantity
    // in both cases.
    Outcome out;
    if (!rq.kind) {
        out.refused = true;
        out.message = QStringLiteral("Tipo de item não informado.");
        return out;
    }
    const ItemKind &kind = *rq.kind;
    const ItemKindReturn &kr = itemkind::returns(kind);
    const bool chosen = rq.contadores.has_value();
    if (rq.motivo.isEmpty()) {
        out.refused = true;
        out.message = motivoVazio(false);
        return out;
    }
    if (rq.data.isValid() && !values::isDate(rq.data)) {
        out.refused = true;
        out.message = values::invalidDate();
        return out;
    }
    const ReturnMoment when = moment(rq.data, rq.hora);
    // Nothing picked is a success with a count of 0. Leaving here also avoids an empty IN (),
    // which MySQL rejects.
    if (chosen && rq.contadores->isEmpty()) {
        out.ok = true;
        out.message = contagemTexto(kind, 0);
        return out;
    }

    // The rows as they stand now, unlocked: which locations and items to lock.
    auto candidates = [&](QList<CustodyRow> *rows, QSqlError *err, bool lock) {
        // Runs twice, first without locks to learn which locations and items to lock, then FOR
        // UPDATE inside the transaction. One lambda serves both, so the conditions cannot drift
        // apart.
        db::Query q(m_db);
        QString where;
        QVariantMap binds{{"m", rq.matricula}};
        if (chosen) {
            QStringList ph;
            // The counters 7 and 9 give IN (:k0, :k1). The condition on Matricula stays in front,
            // so a counter belonging to another employee selects nothing.
            for (int i = 0; i < rq.contadores->size(); ++i) {
                ph << QStringLiteral(":k%1").arg(i);
                binds.insert(QStringLiteral("k%1").arg(i), rq.contadores->at(i));
            }
            where = QStringLiteral("Matricula = :m AND %1 IN (%2)").arg(t(kind.custodyCounter), ph.join(QStringLiteral(", ")));
        } else {
            where = QStringLiteral("Matricula = :m AND Data <= :d");
            // when.data is today if no day was given, so rows delivered after the day of the
            // return are left alone.
            binds.insert(QStringLiteral("d"), when.data);
            // The misc items held are those of the screen's list: under a term, returnable.
            if (kr.custodyNeedsTerm)
                where += QStringLiteral(" AND TermoI = 'S' AND Codigo IN (SELECT Codigo FROM %1 WHERE Consumivel <> 'S')")
                             .arg(t(kind.catalogue));
        }
        if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4%5")
                       .arg(custodyColumns(kind), t(kind.custodyTable), where, t(kind.custodyCounter),
                            lock ? QStringLiteral(" FOR UPDATE") : QString()),
                   binds)) {
            *err = q.lastError();
            return false;
        }
        while (q.next())
            rows->append(custodyFrom(q));
        return true;
    };
    QList<CustodyRow> seen;
    QSqlError e0;
    if (!candidates(&seen, &e0, false)) {
        out.message = db::errorText(e0);
        return out;
    }
    if (chosen) { // the window's order
        // The query sorts by counter, so the rows are put back into the order of contadores. A
        // counter listed twice takes its last position and is still one row.
        QHash<int, int> pos;
        for (int i = 0; i < rq.contadores->size(); ++i)
            pos.insert(rq.contadores->at(i), i);
        std::sort(seen.begin(), seen.end(), [&](const CustodyRow &a, const CustodyRow &b) {
            return pos.value(a.contador) < pos.value(b.contador);
        });
    }

    QString error, refusal;
    int count = 0;
    QStringList missing;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // The three results are reset at the start of the body, so a second run would not add to
        // the counts and codes of the first.
        refusal.clear();
        count = 0;
        missing.clear();
        QStringList locals, codes;
        for (const CustodyRow &r : seen) {
            codes << r.codigo;
            locals << (rq.usaLocalEscolhido ? rq.localEscolhido : r.local);
        }
        // Sorted and without duplicates, so that two returns running at once lock shared locations
        // in the same order and are less likely to deadlock.
        locals.removeDuplicates();
        std::sort(locals.begin(), locals.end());
        for (const QString &l : locals)
            if (!shareLocationIn(m_db, l, err))
                return false;
        bool empFound = false;
        if (!lockEmployeeIn(m_db, rq.matricula, &empFound, nullptr, err))
            return false;
        if (!empFound) {
            refusal = QStringLiteral("Empregado não cadastrado!");
            return false;
        }
        QHash<QString, CatalogueItem> items;
        if (!lockCatalogueIn(m_db, kind, codes, &items, err))
            return false;
        // Keyed by counter, so the loop can follow the order of seen while using the freshly
        // locked data.
        QHash<int, CustodyRow> locked;
        {
            QList<CustodyRow> now;
            // Only the rows seen: a row added meanwhile has no catalogue lock yet.
            QSet<int> wanted;
            for (const CustodyRow &r : seen)
                wanted.insert(r.contador);
            // Reading again under lock gives the current quantities and locations; the values in
            // seen may be outdated by now.
            if (!candidates(&now, err, true))
                return false;
            for (const CustodyRow &r : now)
                if (wanted.contains(r.contador))
                    locked.insert(r.contador, r);
        }
        for (const CustodyRow &s : seen) {
            const auto it = locked.constFind(s.contador);
            if (it == locked.cend())
                continue; // returned by another workstation meanwhile
            const CustodyRow &row = it.value();
            // An item without a catalogue row does not stop the others. Its code is noted once,
            // however many rows carry it, and ends up in the warning.
            if (!items.contains(row.codigo)) {
                if (!missing.contains(row.codigo))
                    missing << row.codigo;
                continue; // stays in custody
            }
            const CatalogueItem &item = items[row.codigo];
            QString local = row.local;
            // For picked rows the chosen location comes first, then the one in custody, and the
            // catalogue's own location fills in when the result is empty. In the other mode the
            // custody location is used as it stands.
            if (chosen) {
                if (rq.usaLocalEscolhido)
                    local = rq.localEscolhido;
                if (local.isEmpty())
                    local = item.localizacao;
            }
            // The irrecuperavel flag counts only for picked rows, and a consumable still goes to
            // consumidos.
            const bool irrecoverable = chosen && rq.irrecuperavel && !item.consumivel;
            const QString marker = irrecoverable ? kIrrecuperavel : item.consumivel ? kConsumivel : local;
            PendingRow p = pendingFrom(kind, row, item, row.quantidade, when, rq.motivo, rq.reciboD, rq.usuario, marker);
            // Only letter E gets explicit zeros here. For the other letters these fields keep what
            // PendingRow starts with.
            if (kind.letter == QLatin1Char('E')) {
                p.qtdPendente = 0.0;
                p.vale = 0.0;
            }
            if (kind.letter == QLatin1Char('I'))
                p.qtdPagas = row.quantidade;
            if (!insertPendingIn(m_db, kind, p, err))
                return false;
            Destination d;
            d.kind = irrecoverable ? Destination::Irrecoverable : item.consumivel ? Destination::Consumed : Destination::Stock;
            d.local = local;
            d.defeito = rq.defeito;
            d.valor = item.ultimoValor;
            // Unlike in devolve, stock moves through destinationIn as well, since the custody row
            // is already locked and its location known.
            if (!destinationIn(m_db, kind, row, row.quantidade, when, rq.motivo, rq.usuario, d, err, &refusal))
                return false;
            bool deleted = false;
            // The quantity passed is the row's own, so this deletes the row instead of lowering
            // it; the flag is not needed afterwards.
            if (!lowerCustodyIn(m_db, kind, row, row.quantidade, &deleted, err, &refusal))
                return false;
            ++count;
        }
        // Returning everything also removes the employee's rows from the kind's shortageTable.
        // Picked rows leave that table alone, and a kind without one skips the step.
        if (!chosen && !kr.shortageTable.isEmpty()) {
            db::Query del(m_db);
            if (!del.run(QStringLiteral("DELETE FROM %1 WHERE Matricula = :m").arg(t(kr.shortageTable)),
                         {{"m", rq.matricula}})) {
                *err = del.lastError();
                return false;
            }
        }
        return true;
    }, &error);
    if (!settle(out, ok, refusal, error))
        return out;
    out.returned = count;
    out.missing = missing;
    // Codes not found do not undo the return: the outcome carries the count of rows returned and,
    // beside it, a warning listing those codes.
    if (!missing.isEmpty())
        out.warning = missingText(kind, chosen, missing);
    out.message = contagemTexto(kind, count);
    return out;
}

} // namespace tav::returns
