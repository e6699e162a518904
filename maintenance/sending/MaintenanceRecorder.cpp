/*
 * Moves items out to maintenance firms and brings them back or writes them off, keeping stock, the
 * `manutencao` rows, the `histmanut` history and the `irrecuperavel` table in step. send() takes a
 * quantity out of a location and opens a row; execute() later closes that row, wholly or in part.
 * Both do their work in one transaction and lock in the same order: location, catalogue item,
 * unit, then the maintenance row where there is one. Inside it, a false result with `refusal`
 * filled means a rule said no, while `err` carries a database failure. The remaining methods list
 * rows, correct their details and look up the names the windows show.
 */
#include "maintenance/sending/MaintenanceRecorder.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/module/ColumnLimits.h"
#include "data/status/UnitClaim.h"
#include "platform/Clock.h"
#include "stock/core/StockService.h"

#include <QDateTime>
#include <QVariant>
#include <cmath>

namespace tav::maintenance {
namespace {

// The first text of a maintenance row that its column cannot hold (too long, a
// character the table refuses), named as the window labels it; empty when all fit.
QString textsRefusal(QSqlDatabase db, const QString &firma, const QString &telefone, const QString &contato,
                     const QString &nf, const QString &nfDV, const QString &defeito, const QString &servtroca,
                     const std::array<QString, 5> &caminhos)
{
    QList<dm::FieldText> texts{{QStringLiteral("NomeFirma"), firma, QStringLiteral("Firma")},
                               {QStringLiteral("Telefone"), telefone, QStringLiteral("Telefone")},
                               {QStringLiteral("Contato"), contato, QStringLiteral("Contato")},
                               {QStringLiteral("NFRemessa"), nf, QStringLiteral("NF Remessa")},
                               {QStringLiteral("NFRemessaDV"), nfDV, QStringLiteral("NF Remessa DV")},
                               {QStringLiteral("Defeito"), defeito, QStringLiteral("Defeito")},
                               {QStringLiteral("servtroca"), servtroca, QStringLiteral("Serviços")}};
    // The columns count from 1 and the array from 0: i = 0 checks caminho01 and is labelled
    // "Arquivo 1".
    for (int i = 0; i < 5; ++i)
        texts.append({QStringLiteral("caminho0%1").arg(i + 1), caminhos[i], QStringLiteral("Arquivo %1").arg(i + 1)});
    return dm::textRefusal(db, QStringLiteral("manutencao"), texts);
}

// What keeps a unit from being sent, per kind: a table holding its asset number
// under the same code, with the condition that makes the row count.
struct Exclusion {
    const char *table;
    // Pasted directly after the WHERE of a subquery, so it is either empty or starts with " AND"
    // and names the table by the alias x.
    const char *condition;
};

// A `manutencao` row blocks its unit whatever its dates are, while a loan blocks only until
// DataDevol is filled and a calibration or test only until Data is. A letter other than F or E
// gets the list for miscellaneous items.
QVector<Exclusion> exclusions(QChar kind)
{
    if (kind == QLatin1Char('F'))
        return {{"ferramentas", ""},
                {"manutencao", " AND x.Tipo = 'F'"},
                {"emprestimos", " AND x.Tipo = 'F' AND x.DataDevol IS NULL"},
                {"irrecuperavel", " AND x.Tipo = 'F'"},
                {"envioferramenta", ""},
                {"afericao", " AND x.Data IS NULL"}};
    if (kind == QLatin1Char('E'))
        return {{"aenviarepi", ""},
                {"manutencao", " AND x.Tipo = 'E'"},
                {"emprestimos", " AND x.Tipo = 'E' AND x.DataDevol IS NULL"},
                {"irrecuperavel", " AND x.Tipo = 'E'"},
                {"envioepi", ""},
                {"testes", " AND x.Data IS NULL"}};
    return {{"saidainsumos", ""},
            {"manutencao", " AND x.Tipo = 'I'"},
            {"emprestimos", " AND x.Tipo = 'I' AND x.DataDevol IS NULL"},
            {"irrecuperavel", " AND x.Tipo = 'I'"},
            {"vendas", ""}};
}

// The free units of an item at a location; with `oneUnit` the statement also takes
// :p and answers for that unit alone.
QString availabilitySql(const ItemKind &kind, bool oneUnit)
{
    // Table names cannot be bound, so the units table is put into the text; it comes from the
    // ItemKind, while the code and location are bound values.
    QString sql = QStringLiteral("SELECT u.Patrimonio FROM %1 u WHERE u.Codigo = :c AND u.local = :l")
                      .arg(kind.unitsTable);
    if (oneUnit)
        sql += QStringLiteral(" AND u.Patrimonio = :p");
    // One NOT EXISTS is added per exclusion, so a tool gets six. A unit is free only if it passes
    // all of them. Both texts go into a single arg call, which keeps %1 and %2 from being replaced
    // in separate passes.
    for (const Exclusion &e : exclusions(kind.letter))
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 x WHERE x.Codigo = u.Codigo"
                              " AND x.Patrimonio = u.Patrimonio%2)")
                   .arg(QLatin1String(e.table), QLatin1String(e.condition));
    return sql + QStringLiteral(" ORDER BY u.Patrimonio");
}

// The calibration (tools) or test (EPIs) table of a kind; empty for miscellaneous items.
QString calibrationTable(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('F'))
        return QStringLiteral("afericao");
    if (kind.letter == QLatin1Char('E'))
        return QStringLiteral("testes");
    return {};
}

// The status code has its own kind type; the letter is what the two have in common.
status::ItemKind statusKind(const ItemKind &kind)
{
    return status::kindFromLetter(kind.letter);
}

// A typed null, so that a missing text is stored as NULL and not as an empty string. The date,
// time and number helpers below do the same for their types.
QVariant nullIfEmpty(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}
QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}
QVariant timeOrNull(const QTime &t)
{
    return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QTime));
}
QVariant optInt(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}
// Long text columns can come back as bytes, and servtroca is written with toUtf8(), so bytes are
// decoded as UTF-8 here.
QString text(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QString notFoundText(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('F'))
        return QStringLiteral("Ferramenta não cadastrada!");
    if (kind.letter == QLatin1Char('E'))
        return QStringLiteral("EPI não cadastrado!");
    return QStringLiteral("Item não cadastrado!");
}

QString shortStockText(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('F'))
        return QStringLiteral("Não há ferramenta suficiente no estoque ");
    if (kind.letter == QLatin1Char('E'))
        return QStringLiteral("Não há EPI suficiente no estoque ");
    return QStringLiteral("Não há Item suficiente no estoque ");
}

// First line of the messages of a return whose item left its catalogue.
QString itemGoneText(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('F'))
        return QStringLiteral("Ferramenta não encontrada!");
    if (kind.letter == QLatin1Char('E'))
        return QStringLiteral("EPI não encontrado!");
    return QStringLiteral("Item não encontrado!");
}
QString itemGoneDeletedText(const ItemKind &kind)
{
    return itemGoneText(kind) + QLatin1Char('\n')
           + (kind.letter == QLatin1Char('E') ? QStringLiteral("Simplesmente será excluído")
                                              : QStringLiteral("Simplesmente será excluída"));
}

// The shared answer when a row has vanished or changed between being shown and being acted on.
const QString kRowGone = QStringLiteral(
    "Este registro de manutenção foi alterado ou excluído em outra estação. Nada foi gravado.");

// readRow() reads these by position, 0 to 25, and list() adds four more at 26 to 29. Inserting a
// column in the middle shifts all that follow, so the two functions must be changed with it.
const char *kRowColumns =
    "m.Cont, m.Codigo, m.Tipo, m.Patrimonio, m.Matricula, m.NomeFirma, m.Telefone, m.Contato, "
    "m.NFRemessa, m.NFRemessaDV, m.Local, m.Defeito, m.servtroca, m.Quantidade, m.Valor, "
    "m.DataEntrada, m.DataSaida, m.DataDV, m.Hora, m.HoraDV, m.Prazo, "
    "m.caminho01, m.caminho02, m.caminho03, m.caminho04, m.caminho05";

// Expects a query already placed on a row whose select list begins with kRowColumns. NULL becomes
// an empty text, a zero or an invalid date or time.
MaintenanceRow readRow(const QSqlQuery &q)
{
    MaintenanceRow r;
    r.cont = q.value(0).toInt();
    r.codigo = q.value(1).toString();
    r.tipo = q.value(2).toString();
    r.patrimonio = q.value(3).toString();
    r.matricula = q.value(4).toString();
    r.nomeFirma = q.value(5).toString();
    r.telefone = q.value(6).toString();
    r.contato = q.value(7).toString();
    r.nfRemessa = q.value(8).toString();
    r.nfRemessaDV = q.value(9).toString();
    r.local = q.value(10).toString();
    r.defeito = text(q.value(11));
    r.servtroca = text(q.value(12));
    r.quantidade = q.value(13).toDouble();
    r.valor = q.value(14).toDouble();
    r.dataEntrada = q.value(15).toDate();
    r.dataSaida = q.value(16).toDate();
    r.dataDV = q.value(17).toDate();
    r.hora = q.value(18).toTime();
    r.horaDV = q.value(19).toTime();
    // NULL would read as 0, which is a different deadline from none, so prazo stays unset in that
    // case.
    if (!q.value(20).isNull())
        r.prazo = q.value(20).toInt();
    for (int i = 0; i < 5; ++i)
        r.caminhos[i] = q.value(21 + i).toString();
    return r;
}

// The history row of a return or a whole write-off: a copy of the maintenance row
// with the action's quantity and reason, leaving maintenance today.
bool insertHistory(QSqlDatabase db, const MaintenanceRow &r, double quantidade, const QString &motivo,
                   QSqlError *err)
{
    // Runs on the caller's connection and so inside its transaction. DataSaida is today's date,
    // not the one in the row, and the quantity is the caller's: returning 2 out of 5 records 2.
    db::Query q(db);
    const bool ok = q.run(
        QStringLiteral("INSERT INTO histmanut (Codigo, Patrimonio, Tipo, Firma, Matricula, Telefone, Contato, Valor, "
                       "Defeito, servtroca, NFRemessa, NFRemessaDV, local, HoraDV, DataDV, DataEntrada, Hora, "
                       "DataSaida, Quantidade, Motivo) VALUES (:codigo, :pat, :tipo, :firma, :mat, :tel, :contato, "
                       ":valor, :defeito, :serv, :nf, :nfdv, :local, :horadv, :datadv, :dataent, :hora, :saida, :qtd, "
                       ":motivo)"),
        {{"codigo", r.codigo},
         {"pat", nullIfEmpty(r.patrimonio)},
         {"tipo", r.tipo},
         {"firma", r.nomeFirma},
         {"mat", r.matricula},
         {"tel", r.telefone},
         {"contato", r.contato},
         {"valor", r.valor},
         {"defeito", r.defeito},
         {"serv", r.servtroca.toUtf8()},
         {"nf", r.nfRemessa},
         {"nfdv", r.nfRemessaDV},
         {"local", r.local},
         {"horadv", timeOrNull(r.horaDV)},
         {"datadv", dateOrNull(r.dataDV)},
         {"dataent", dateOrNull(r.dataEntrada)},
         {"hora", timeOrNull(r.hora)},
         {"saida", tav::today()},
         {"qtd", quantidade},
         {"motivo", motivo}});
    if (!ok)
        *err = q.lastError();
    return ok;
}

// Closes the unit's open calibration or test rows with the return's date and time
// (today and now when the row has none).
bool closeCalibrations(QSqlDatabase db, const ItemKind &kind, const MaintenanceRow &r, QSqlError *err)
{
    // Miscellaneous items have no such table and items without an asset number have no such rows;
    // both count as success.
    const QString table = calibrationTable(kind);
    if (table.isEmpty() || r.patrimonio.isEmpty())
        return true;
    const QDateTime now = tav::now();
    db::Query q(db);
    // Only rows with Data still NULL are touched, so earlier finished calibrations or tests keep
    // their dates. The substitute time is cut to the minute, as send() does.
    const bool ok = q.run(QStringLiteral("UPDATE %1 SET Data = :d, Hora = :h WHERE Codigo = :c AND Patrimonio = :p "
                                         "AND Data IS NULL").arg(table),
                          {{"d", r.dataDV.isValid() ? r.dataDV : now.date()},
                           {"h", r.horaDV.isValid() ? r.horaDV : QTime(now.time().hour(), now.time().minute())},
                           {"c", r.codigo},
                           {"p", r.patrimonio}});
    if (!ok)
        *err = q.lastError();
    return ok;
}

// Deleting no row is not an error here. execute() holds the row's lock when it calls this, so the
// row is there.
bool deleteRow(QSqlDatabase db, int cont, QSqlError *err)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("DELETE FROM manutencao WHERE Cont = :c"), {{"c", cont}})) {
        *err = q.lastError();
        return false;
    }
    return true;
}

} // namespace

// Whole numbers lose their decimals and others get three: 3.0 becomes "3" and 2.5 becomes "2.500".
// The tolerance hides the tiny remainders of floating point sums.
QString stockNumber(double v)
{
    if (std::abs(v - std::round(v)) < 1e-9)
        return QString::number(static_cast<qlonglong>(std::llround(v)));
    return QString::number(v, 'f', 3);
}

// Turns the typed quantity into a number before execute() is called. With `all` the text is
// ignored and the row's own quantity is used, which need not be whole. For a part, "2,0" gives 2,
// while "1,5" becomes 1.5 and is refused as not whole.
ActionQuantity checkActionQuantity(Action action, bool all, const QString &typed, double rowQuantity)
{
    ActionQuantity r;
    const QString t = typed.trimmed();
    if (!all) {
        if (t.isEmpty()) {
            // Only the wording depends on the action; an empty box is refused for both.
            r.message = action == Action::ReturnToStock ? QStringLiteral("Entre com a quantidade para retornar ao estoque!")
                                                        : QStringLiteral("Entre com a quantidade para devolução!");
            return r;
        }
    }
    double q = rowQuantity;
    if (!all) {
        QString n = t;
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        q = n.toDouble(&ok);
        if (!ok) {
            r.message = QStringLiteral("Quantidade não é válida");
            return r;
        }
        // Only a write-off is compared with the row here. A return of 5 from a row of 3 passes
        // this function and is stopped in execute(), with a message of its own kind.
        if (action == Action::WriteOff && (q < 0 || q > rowQuantity)) {
            r.message = QStringLiteral("Quantidade impossível de determinar!");
            return r;
        }
        // Items go to maintenance in whole units; a part is whole too.
        if (std::abs(q - std::round(q)) > 1e-9) {
            r.message = QStringLiteral("Quantidade não é válida");
            return r;
        }
    }
    // Written as a negation so that a NaN, for which each comparison is false, is refused together
    // with zero and negative numbers.
    if (!(q > 0)) {
        r.message = QStringLiteral("Quantidade não é válida");
        return r;
    }
    r.ok = true;
    r.quantidade = q;
    return r;
}

// The asset numbers that could be sent from this location now. A missing code or location and a
// failed query give an empty list too. It takes no lock, so send() asks again for the chosen unit.
QStringList MaintenanceRecorder::availableUnits(const ItemKind &kind, const QString &codigo,
                                                const QString &local) const
{
    QStringList out;
    if (codigo.isEmpty() || local.isEmpty())
        return out;
    db::Query q(m_db);
    if (!q.run(availabilitySql(kind, false), {{"c", codigo}, {"l", local}}))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The figures are for display and take no lock. An unknown item returns with found unset; without
// a location the location balance keeps its initial value.
MaintenanceRecorder::StockFigures MaintenanceRecorder::stockFigures(const ItemKind &kind, const QString &codigo,
                                                                   const QString &local) const
{
    StockFigures f;
    StockService stock(m_db);
    const StockItem item = stock.item(kind, codigo);
    if (!item.found)
        return f;
    f.found = true;
    f.nome = item.nome;
    f.total = item.quantidade;
    // A location that has no balance for the item counts as 0.
    if (!local.isEmpty())
        f.noLocal = stock.saldoNoLocal(kind, codigo, local).value_or(0);
    return f;
}

// Returns the message to show, or an empty string when the fields are acceptable. The quantity is
// read with a decimal point only, so "1,5" does not parse and gets the invalid message.
QString MaintenanceRecorder::checkSendFields(const QString &quantityText, const QString &local)
{
    const QString t = quantityText.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Quantidade para transferência não pode ser vazio");
    bool ok = false;
    const double q = t.toDouble(&ok);
    // Zero is tested before the general check because it has its own message.
    if (ok && q == 0)
        return QStringLiteral("Quantidade para transferência não pode ser zero");
    if (!ok || q < 0 || std::abs(q - std::round(q)) > 1e-9)
        return QStringLiteral("Quantidade não é válida");
    // Without a location the stock would leave a nameless row while the real
    // location still shows it.
    if (local.trimmed().isEmpty())
        return QStringLiteral("Local de armazenagem não informada!");
    return {};
}

// Checks the request without touching data, then does the booking in one transaction: locks, total
// stock, the unit if there is one, the stock movement, the history row and the maintenance row. A
// failure at any step returns false, and nothing of the sending is to remain.
Outcome MaintenanceRecorder::send(const SendRequest &r)
{
    if (!r.kind)
        return Outcome::refused(QStringLiteral("Tipo de item inválido"));
    const ItemKind &kind = *r.kind;
    if (r.local.trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("Local de armazenagem não informada!"));
    // The negation also refuses negative numbers and NaN, not just zero.
    if (!(r.quantidade > 0))
        return Outcome::refused(QStringLiteral("Quantidade para transferência não pode ser zero"));
    if (!values::isQuantity(r.quantidade))
        return Outcome::refused(values::invalidQuantity());
    if (!values::isValue(r.valor))
        return Outcome::refused(values::invalidValue());
    if (const QString why = textsRefusal(m_db, r.firma, {}, r.contato, r.nfRemessa, {}, r.defeito, {}, r.caminhos);
        !why.isEmpty())
        return Outcome::refused(why);
    // No day given is today; a day outside every list is refused.
    if (r.dataEnvio.isValid() && !values::isDate(r.dataEnvio))
        return Outcome::refused(values::invalidDate());
    // An asset number names a single piece, so with one given a quantity of 2 is refused and 1 is
    // accepted.
    if (!r.patrimonio.isEmpty() && r.quantidade > 1)
        return Outcome::refused(QStringLiteral("Número de patrimônio é individual"));

    // The clock is read once so that the day and the time belong together, even around midnight.
    // Times are cut to the minute, whether given or taken from the clock.
    const QDateTime now = tav::now();
    const QDate data = r.dataEnvio.isValid() ? r.dataEnvio : now.date();
    const QTime hora = r.hora.isValid() ? QTime(r.hora.hour(), r.hora.minute())
                                        : QTime(now.time().hour(), now.time().minute());

    QString refusal;
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Cleared at the start so that a body run a second time would not report a refusal left
        // from the first.
        refusal.clear();
        // The location is locked first, as execute() does. Two stations that took these locks in
        // opposite orders could each wait for the other.
        if (!StockService::lockLocationIn(m_db, kind, r.codigo, r.local, err, &refusal))
            return false;
        db::Query cat(m_db);
        // FOR UPDATE keeps the total from changing between this comparison and the movement below.
        // A NULL total counts as 0, which makes the sending short of stock.
        if (!cat.run(QStringLiteral("SELECT COALESCE(Quantidade, 0) FROM %1 WHERE Codigo = :c FOR UPDATE")
                         .arg(kind.catalogue),
                     {{"c", r.codigo}})) {
            *err = cat.lastError();
            return false;
        }
        if (!cat.next()) {
            refusal = notFoundText(kind);
            return false;
        }
        // The total, not the location: the location may go below zero.
        if (r.quantidade > cat.value(0).toDouble() + 1e-9) {
            refusal = shortStockText(kind);
            return false;
        }
        if (!r.patrimonio.isEmpty()) {
            // Claiming locks the unit and accepts it only in one of the two statuses listed. A
            // database failure goes into err as well, apart from the message.
            const status::Claim c = status::claimUnit(m_db, statusKind(kind), {r.codigo, r.patrimonio},
                                                      {status::texts::ADisposicao, status::texts::Desmobilizado});
            if (!c.ok()) {
                if (c.refusal == status::Claim::DatabaseError)
                    *err = c.error;
                refusal = c.message();
                return false;
            }
            // Under the unit's lock: still at this location and in no row that keeps
            // it from being sent (a maintenance row of its kind even after its return).
            db::Query still(m_db);
            if (!still.run(availabilitySql(kind, true), {{"c", r.codigo}, {"l", r.local}, {"p", r.patrimonio}})) {
                *err = still.lastError();
                return false;
            }
            if (!still.next()) {
                refusal = QStringLiteral("Patrimônio %1 não está disponível para manutenção neste local!")
                              .arg(r.patrimonio);
                return false;
            }
        }
        // The sign gives the direction: sending 3 books -3 at the location, and the return in
        // execute() books +3.
        if (!StockService::movimentaEstoqueIn(m_db, kind, r.codigo, r.local, -r.quantidade, err, &refusal))
            return false;

        QString telefone;
        // The phone is looked up here since the request carries none. An unknown firm is not
        // refused: its phone just stays empty.
        if (!r.firma.isEmpty()) {
            db::Query f(m_db);
            if (!f.run(QStringLiteral("SELECT Telefone FROM fornecedores WHERE Nome = :n LIMIT 1"), {{"n", r.firma}})) {
                *err = f.lastError();
                return false;
            }
            if (f.next())
                telefone = f.value(0).toString();
        }
        // Both inserts share these values, and the keys are the placeholder names without the
        // colon. What only one statement uses, or what differs between them, is added to its own
        // copy below.
        QVariantMap common{{"codigo", r.codigo},
                           {"local", r.local},
                           {"data", data},
                           {"hora", hora},
                           {"defeito", r.defeito},
                           {"contato", r.contato},
                           {"mat", r.matricula},
                           {"nf", r.nfRemessa},
                           {"qtd", r.quantidade},
                           {"prazo", r.prazo},
                           {"tipo", QString(kind.letter)},
                           {"pat", nullIfEmpty(r.patrimonio)},
                           {"valor", r.valor}};
        for (int i = 0; i < 5; ++i)
            common.insert(QStringLiteral("c%1").arg(i + 1), r.caminhos[i]);

        db::Query h(m_db);
        QVariantMap hb = common;
        // Without a firm the history gets NULL, while the maintenance row further down gets the
        // empty text.
        hb.insert("firma", nullIfEmpty(r.firma));
        hb.insert("tel", nullIfEmpty(telefone));
        hb.insert("motivo", texts::MotivoEnvio);
        if (!h.run(QStringLiteral("INSERT INTO histmanut (Codigo, local, DataEntrada, Hora, Defeito, Firma, Telefone, "
                                  "Contato, Matricula, NFRemessa, Quantidade, caminho01, caminho02, caminho03, "
                                  "caminho04, caminho05, Prazo, Tipo, Patrimonio, Valor, Motivo) VALUES (:codigo, "
                                  ":local, :data, :hora, :defeito, :firma, :tel, :contato, :mat, :nf, :qtd, :c1, :c2, "
                                  ":c3, :c4, :c5, :prazo, :tipo, :pat, :valor, :motivo)"),
                   hb)) {
            *err = h.lastError();
            return false;
        }
        // Must come after the availability query: a row in this table is one of the things that
        // make a unit unavailable, so inserted earlier it would block its own sending.
        db::Query m(m_db);
        QVariantMap mb = common;
        mb.insert("firma", r.firma);
        if (!m.run(QStringLiteral("INSERT INTO manutencao (Codigo, Matricula, Defeito, Contato, Quantidade, Tipo, "
                                  "Patrimonio, NomeFirma, DataEntrada, Hora, NFRemessa, Prazo, Local, caminho01, "
                                  "caminho02, caminho03, caminho04, caminho05, Valor) VALUES (:codigo, :mat, :defeito, "
                                  ":contato, :qtd, :tipo, :pat, :firma, :data, :hora, :nf, :prazo, :local, :c1, :c2, "
                                  ":c3, :c4, :c5, :valor)"),
                   mb)) {
            *err = m.lastError();
            return false;
        }
        return true;
    }, &error);
    if (ok)
        return Outcome::done();
    // A refusal is the more precise answer, so it is reported before the general database error.
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    return Outcome::error(error);
}

// The windows' list, with the joined names. A failed query gives an empty list.
QVector<MaintenanceRow> MaintenanceRecorder::list() const
{
    QVector<MaintenanceRow> rows;
    // The names by kind, the employee and the firm's code joined in the one statement.
    db::Query q(m_db);
    // The join conditions test Tipo, so a row can match only the catalogue of its own kind, and
    // COALESCE picks that name and unit. Left joins keep a row whose item or employee is no longer
    // registered; its names come out empty.
    const QString sql =
        QStringLiteral("SELECT %1, COALESCE(fi.Nome, fe.Nome, fs.Nome), COALESCE(fi.Unidade, fe.Unidade, fs.Unidade), "
                       "e.Nome, (SELECT f.Codigo FROM fornecedores f WHERE f.Nome = m.NomeFirma LIMIT 1) "
                       "FROM manutencao m "
                       "LEFT JOIN itens fi ON m.Tipo = 'F' AND fi.Codigo = m.Codigo "
                       "LEFT JOIN epi fe ON m.Tipo = 'E' AND fe.Codigo = m.Codigo "
                       "LEFT JOIN insumos fs ON m.Tipo = 'I' AND fs.Codigo = m.Codigo "
                       "LEFT JOIN empregados e ON e.Matricula = m.Matricula "
                       "ORDER BY m.Codigo, m.Matricula, m.DataEntrada, m.Cont")
            .arg(QLatin1String(kRowColumns));
    if (!q.run(sql))
        return rows;
    while (q.next()) {
        MaintenanceRow r = readRow(q);
        // Positions 26 to 29 follow the 26 columns of kRowColumns, in the order of the select
        // above.
        r.nome = q.value(26).toString();
        r.unidade = q.value(27).toString();
        r.nomefun = q.value(28).toString();
        r.codfornece = q.value(29).toString();
        rows.push_back(r);
    }
    return rows;
}

// An unlocked reading. A row that does not exist and a failed query both give nullopt.
std::optional<MaintenanceRow> MaintenanceRecorder::row(int cont) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT %1 FROM manutencao m WHERE m.Cont = :c").arg(QLatin1String(kRowColumns)),
               {{"c", cont}})
        || !q.next())
        return std::nullopt;
    return readRow(q);
}

// Removes rows that hold no quantity, NULL included. The result is the number removed, and a
// failure also reads as 0.
int MaintenanceRecorder::cleanUp()
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM manutencao WHERE Quantidade IS NULL OR Quantidade <= 0")))
        return 0;
    return q.numRowsAffected();
}

// Corrects the descriptive fields only. Codigo, Tipo, Quantidade, Local and DataSaida are left out
// of the update, so what the row holds out of stock does not change and no stock has to be booked.
Outcome MaintenanceRecorder::saveDetails(int cont, const RowDetails &d)
{
    if (!values::isValue(d.valor))
        return Outcome::refused(values::invalidValue());
    // Unlike the value, the dates may be missing; dateOrNull then stores NULL for them.
    if (!values::isOptionalDate(d.dataEntrada) || !values::isOptionalDate(d.dataDV))
        return Outcome::refused(values::invalidDate());
    // A text the row cannot hold is refused, naming the field, before anything is written.
    if (const QString why = textsRefusal(m_db, d.nomeFirma, d.telefone, d.contato, d.nfRemessa, d.nfRemessaDV, d.defeito,
                                         d.servtroca, d.caminhos);
        !why.isEmpty())
        return Outcome::refused(why);
    db::Query q(m_db);
    QVariantMap b{{"cont", cont},
                  {"firma", d.nomeFirma},
                  {"tel", d.telefone},
                  {"contato", d.contato},
                  {"nf", d.nfRemessa},
                  {"nfdv", d.nfRemessaDV},
                  {"dataent", dateOrNull(d.dataEntrada)},
                  {"datadv", dateOrNull(d.dataDV)},
                  {"hora", timeOrNull(d.hora)},
                  {"horadv", timeOrNull(d.horaDV)},
                  {"prazo", optInt(d.prazo)},
                  {"valor", d.valor},
                  {"defeito", d.defeito},
                  {"serv", d.servtroca.toUtf8()}};
    for (int i = 0; i < 5; ++i)
        b.insert(QStringLiteral("c%1").arg(i + 1), d.caminhos[i]);
    if (!q.run(QStringLiteral("UPDATE manutencao SET NomeFirma = :firma, Telefone = :tel, Contato = :contato, "
                              "NFRemessa = :nf, NFRemessaDV = :nfdv, DataEntrada = :dataent, DataDV = :datadv, "
                              "Hora = :hora, HoraDV = :horadv, Prazo = :prazo, Valor = :valor, Defeito = :defeito, "
                              "servtroca = :serv, caminho01 = :c1, caminho02 = :c2, caminho03 = :c3, caminho04 = :c4, "
                              "caminho05 = :c5 WHERE Cont = :cont"),
               b))
        return Outcome::error(db::errorText(q.lastError()));
    // The row is found by Cont alone, so a count other than one is reported as a row that is gone.
    if (q.numRowsAffected() != 1)
        return Outcome::refused(kRowGone);
    return Outcome::done();
}

// Returns a row's items to stock or writes them off. Without a quantity the whole row is meant,
// and it is deleted at the end; with one, the row is reduced by it. Each part runs under the row's
// lock and on values read after the lock was taken.
Outcome MaintenanceRecorder::execute(int cont, Action action, std::optional<double> quantidade,
                                     const QString &guarantee)
{
    // Where the row is and what it holds, to take the locks in order; everything is
    // read again once the row itself is locked.
    const std::optional<MaintenanceRow> seen = row(cont);
    if (!seen)
        return Outcome::refused(kRowGone);
    const ItemKind *kindp = itemkind::fromLetter(seen->tipo);
    if (!kindp)
        return Outcome::refused(QStringLiteral("Tipo de item inválido neste registro de manutenção."));
    const ItemKind &kind = *kindp;
    // For the whole row the amount is decided later, from the locked row, so a change of quantity
    // made meanwhile is taken into account.
    const bool all = !quantidade.has_value();

    QString refusal;
    Outcome::Kind refusalKind = Outcome::Refused;
    QString error;
    QString doneMessage;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        doneMessage.clear();
        refusalKind = Outcome::Refused;
        // A row copied back from the history (DataSaida filled) holds nothing out of
        // stock, so its return moves no stock.
        const bool movesStock = action == Action::ReturnToStock && !seen->dataSaida.isValid();
        // Only a return of items still out of stock needs the location. A write-off changes no
        // balance, because send() had already lowered the stock.
        if (movesStock && !StockService::lockLocationIn(m_db, kind, seen->codigo, seen->local, err, &refusal))
            return false;
        db::Query cat(m_db);
        if (!cat.run(QStringLiteral("SELECT Unidade FROM %1 WHERE Codigo = :c FOR UPDATE").arg(kind.catalogue),
                     {{"c", seen->codigo}})) {
            *err = cat.lastError();
            return false;
        }
        // A missing catalogue item is not yet a failure. What follows depends on the action: a
        // whole return drops the row, a partial return is refused, and a write-off goes on with an
        // empty unit of measure.
        const bool itemFound = cat.next();
        const QString unidade = itemFound ? cat.value(0).toString() : QString();
        // The result is not read: the query serves to lock the unit's row before the maintenance
        // row, in the common order.
        if (!seen->patrimonio.isEmpty()) {
            db::Query unit(m_db);
            if (!unit.run(QStringLiteral("SELECT Patrimonio FROM %1 WHERE Codigo = :c AND Patrimonio = :p FOR UPDATE")
                              .arg(kind.unitsTable),
                          {{"c", seen->codigo}, {"p", seen->patrimonio}})) {
                *err = unit.lastError();
                return false;
            }
        }
        db::Query lock(m_db);
        // The row is locked last, because its own contents say which location, item and unit have
        // to be locked before it. That is why it was read once without a lock.
        if (!lock.run(QStringLiteral("SELECT %1 FROM manutencao m WHERE m.Cont = :c FOR UPDATE")
                          .arg(QLatin1String(kRowColumns)),
                      {{"c", cont}})) {
            *err = lock.lastError();
            return false;
        }
        if (!lock.next()) {
            refusal = kRowGone;
            return false;
        }
        const MaintenanceRow r = readRow(lock);
        // These are the fields the locks and movesStock were based on. If one has changed, the
        // wrong things are locked and the operation stops. Quantidade is not compared because the
        // fresh value is used from here on.
        if (r.codigo != seen->codigo || r.tipo != seen->tipo || r.patrimonio != seen->patrimonio
            || r.local != seen->local || r.dataSaida.isValid() != seen->dataSaida.isValid()) {
            refusal = kRowGone;
            return false;
        }
        const double q = all ? r.quantidade : *quantidade;
        // Checked again here because callers can pass a quantity that never went through
        // checkActionQuantity().
        if (!values::isQuantity(q)) {
            refusal = QStringLiteral("Quantidade não é válida");
            return false;
        }

        if (action == Action::ReturnToStock) {
            if (all) {
                // Written before the item is looked at, so the return is on record even when only
                // the row can be removed.
                if (!insertHistory(m_db, r, q, texts::MotivoRetorno, err))
                    return false;
                if (!itemFound) {
                    // The item left its catalogue: the row goes, nothing else moves.
                    doneMessage = itemGoneDeletedText(kind);
                    return deleteRow(m_db, cont, err);
                }
                // A positive quantity puts the items back at the location they left from. For a
                // row with DataSaida this is skipped and the rest of the return still runs.
                if (movesStock
                    && !StockService::movimentaEstoqueIn(m_db, kind, r.codigo, r.local, q, err, &refusal))
                    return false;
                if (!r.patrimonio.isEmpty()) {
                    db::Query g(m_db);
                    // Only a whole return reaches the unit's guarantee. It writes the text as
                    // passed, so an empty one replaces what was there.
                    if (!g.run(QStringLiteral("UPDATE %1 SET Garantia = :g WHERE Codigo = :c AND Patrimonio = :p")
                                   .arg(kind.unitsTable),
                               {{"g", guarantee}, {"c", r.codigo}, {"p", r.patrimonio}})) {
                        *err = g.lastError();
                        return false;
                    }
                }
                if (!closeCalibrations(m_db, kind, r, err))
                    return false;
                return deleteRow(m_db, cont, err);
            }
            // A part cannot be returned to an item that no longer exists; only the whole row can
            // be dropped, in the branch above.
            if (!itemFound) {
                refusal = itemGoneText(kind) + QStringLiteral("\nOperação cancelada!");
                return false;
            }
            // Asking for 5 of a row of 3 ends here. The tolerance lets an equal amount through
            // despite rounding, and the outcome is an information and not a refusal, so that the
            // window can show it differently.
            if (q > r.quantidade + 1e-9) {
                refusal = QStringLiteral("A quantidade informada é maior do que existe em manutenção");
                refusalKind = Outcome::Information;
                return false;
            }
            // A partial return also leaves its own history row, with just the part's quantity.
            if (!insertHistory(m_db, r, q, texts::MotivoRetorno, err))
                return false;
            if (movesStock && !StockService::movimentaEstoqueIn(m_db, kind, r.codigo, r.local, q, err, &refusal))
                return false;
        } else {
            if (q > r.quantidade + 1e-9) {
                refusal = QStringLiteral("Quantidade impossível de determinar!");
                return false;
            }
            const QDateTime now = tav::now();
            db::Query irr(m_db);
            // Both a whole and a partial write-off are recorded here with their quantity. Data is
            // the day the item entered maintenance, DataBaixa the day of the write-off.
            if (!irr.run(QStringLiteral("INSERT INTO irrecuperavel (Codigo, Data, Matricula, Quantidade, Defeito, "
                                        "servtroca, Unidade, DataBaixa, Hora, Tipo, Patrimonio, Local) VALUES (:c, :d, "
                                        ":m, :q, :def, :serv, :un, :baixa, :hora, :tipo, :pat, :local)"),
                         {{"c", r.codigo},
                          {"d", dateOrNull(r.dataEntrada)},
                          {"m", r.matricula},
                          {"q", q},
                          {"def", r.defeito},
                          {"serv", r.servtroca.toUtf8()},
                          {"un", unidade},
                          {"baixa", now.date()},
                          {"hora", QTime(now.time().hour(), now.time().minute(), now.time().second())},
                          {"tipo", r.tipo},
                          {"pat", nullIfEmpty(r.patrimonio)},
                          {"local", r.local}})) {
                *err = irr.lastError();
                return false;
            }
            // Only a write-off of the whole row closes open calibrations or tests, adds a history
            // row and deletes the record. A partial one is recorded in `irrecuperavel` alone and
            // goes on to the reduction below.
            if (all) {
                if (!closeCalibrations(m_db, kind, r, err))
                    return false;
                if (!insertHistory(m_db, r, q, texts::MotivoIrrecuperavel, err))
                    return false;
                return deleteRow(m_db, cont, err);
            }
        }
        // Part of the row: what stays at the firm falls by q; an emptied row goes.
        db::Query less(m_db);
        // The subtraction is done by the database on the locked row: 5 with q = 2 leaves 3.
        if (!less.run(QStringLiteral("UPDATE manutencao SET Quantidade = Quantidade - :q WHERE Cont = :c"),
                      {{"q", q}, {"c", cont}})) {
            *err = less.lastError();
            return false;
        }
        db::Query gone(m_db);
        // A part equal to what the row held, such as 3 of 3, leaves 0, and the row is removed so
        // that no empty record stays in the list.
        if (!gone.run(QStringLiteral("DELETE FROM manutencao WHERE Cont = :c AND Quantidade <= 0"), {{"c", cont}})) {
            *err = gone.lastError();
            return false;
        }
        return true;
    }, &error);
    // doneMessage is empty except when the item had left its catalogue and the row was simply
    // deleted.
    if (ok)
        return Outcome::done(doneMessage);
    if (!refusal.isEmpty())
        return refusalKind == Outcome::Information ? Outcome::information(refusal) : Outcome::refused(refusal);
    return Outcome::error(error);
}

// Code and name pairs of a whole catalogue, sorted by name and, where names repeat, by code. A
// failed query gives an empty list.
QVector<MaintenanceRecorder::NamedItem> MaintenanceRecorder::itemNames(const ItemKind &kind) const
{
    QVector<NamedItem> out;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Codigo, Nome FROM %1 WHERE Codigo IS NOT NULL ORDER BY Nome, Codigo")
                   .arg(kind.catalogue)))
        return out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

namespace {
// The column name goes into the statement as text, so it must be a fixed name from the code, as in
// the two callers below; the value is bound. An empty value is not searched, and when several
// suppliers share a name the one with the lowest Codigo is taken.
MaintenanceRecorder::SupplierInfo supplierWhere(QSqlDatabase db, const QString &column, const QString &value)
{
    MaintenanceRecorder::SupplierInfo s;
    db::Query q(db);
    if (value.isEmpty()
        || !q.run(QStringLiteral("SELECT Codigo, Nome, Contato, Telefone FROM fornecedores WHERE %1 = :v "
                                 "ORDER BY Codigo LIMIT 1").arg(column),
                  {{"v", value}})
        || !q.next())
        return s;
    s.found = true;
    s.codigo = q.value(0).toString();
    s.nome = q.value(1).toString();
    s.contato = q.value(2).toString();
    s.telefone = q.value(3).toString();
    return s;
}
} // namespace

MaintenanceRecorder::SupplierInfo MaintenanceRecorder::supplierByCode(const QString &codigo) const
{
    return supplierWhere(m_db, QStringLiteral("Codigo"), codigo);
}

MaintenanceRecorder::SupplierInfo MaintenanceRecorder::supplierByName(const QString &nome) const
{
    return supplierWhere(m_db, QStringLiteral("Nome"), nome);
}

// DISTINCT because the same name may be registered under several codes; supplierByName() then
// settles on one of them.
QStringList MaintenanceRecorder::supplierNames() const
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT DISTINCT Nome FROM fornecedores WHERE Nome IS NOT NULL ORDER BY Nome")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// An empty number, an unknown one and a failed query all return with found unset.
MaintenanceRecorder::EmployeeInfo MaintenanceRecorder::employee(const QString &matricula) const
{
    EmployeeInfo e;
    db::Query q(m_db);
    if (matricula.isEmpty()
        || !q.run(QStringLiteral("SELECT Nome, Dt_Demissao FROM empregados WHERE Matricula = :m LIMIT 1"),
                  {{"m", matricula}})
        || !q.next())
        return e;
    e.found = true;
    e.nome = q.value(0).toString();
    // An employee counts as dismissed only when the column holds a real date; a value that does
    // not convert to a valid day is treated like NULL.
    e.demitido = !q.value(1).isNull() && q.value(1).toDate().isValid();
    return e;
}

// The registered storage locations in alphabetical order, empty if the query fails.
QStringList MaintenanceRecorder::locations() const
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

} // namespace tav::maintenance
