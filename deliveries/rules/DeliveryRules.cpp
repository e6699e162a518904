/*
 * Holds the checks and look-ups behind a delivery: who the employee is, what the item is, and
 * whether block, kit, CA, quantity, limit, reason, asset and stock allow it. The loaders fill
 * plain structs from the database, and the rules turn those structs or a query of their own into
 * an Outcome that the caller shows and acts on. Nothing here writes to the database or keeps state
 * between calls, so the order of checks is up to the caller. ItemKind supplies the table and
 * column names that let one function serve tools, EPIs and miscellaneous items.
 */
#include "deliveries/rules/DeliveryRules.h"

#include "data/Db.h"

#include <QVariant>
#include <cmath>

namespace tav::deliveries {
namespace {

QString t(const QString &name) { return db::quoteIdentifier(name); }

QString trimmedText(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

} // namespace

const KindTexts &textsOf(const ItemKind &kind)
{
    static const KindTexts f{QStringLiteral("Ferramenta não cadastrada!"),
                             QStringLiteral("Ferramenta bloqueada para este empregado!"),
                             QStringLiteral("Ferramenta não pertence ao kit deste empregado!"),
                             QStringLiteral("NÃO HÁ FERRAMENTAS SUFICIENTES NO ESTOQUE"),
                             QStringLiteral("Não existem ferramentas suficientes no estoque,")};
    static const KindTexts e{QStringLiteral("Código de EPI não encontrado"),
                             QStringLiteral("EPI bloqueado para este empregado!"),
                             QStringLiteral("EPI não pertence ao kit deste empregado!"),
                             QStringLiteral("NÃO HÁ EPI´S SUFICIENTES NO ESTOQUE"),
                             QStringLiteral("Não existem EPIs suficientes no estoque,")};
    static const KindTexts i{QStringLiteral("Item não cadastrado!"),
                             QStringLiteral("Item bloqueado para este empregado!"),
                             QStringLiteral("Item não pertence ao kit deste empregado!"),
                             QStringLiteral("NÃO HÁ ITENS SUFICIENTES NO ESTOQUE"),
                             QStringLiteral("Não existem itens suficientes no estoque,")};
    if (kind.letter == QChar('E'))
        return e;
    if (kind.letter == QChar('I'))
        return i;
    return f;
}

// Brings a typed code to the zero-filled form used in look-ups: "123" becomes "00000123". Blank
// text stays empty instead of turning into eight zeros, and a text longer than eight characters is
// kept whole.
QString padCode(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return s;
    return s.rightJustified(8, QChar('0'));
}

// The word must match exactly, accents and capitals included; an unknown or empty one gives 0
// days. The limits report counts a year as 360 days and two years as 720, where the other table
// uses 365 and 730.
int diasDoPeriodo(const QString &word, PeriodTable table)
{
    const QString w = word.trimmed();
    const bool report = table == PeriodTable::LimitsReport;
    if (w == QStringLiteral("Diária")) return 1;
    if (w == QStringLiteral("Semanal")) return 7;
    if (w == QStringLiteral("Quinzenal")) return 15;
    if (w == QStringLiteral("Mensal")) return 30;
    if (w == QStringLiteral("Bimensal")) return 60;
    if (w == QStringLiteral("Trimestral")) return 90;
    if (w == QStringLiteral("Semestral")) return 180;
    if (w == QStringLiteral("Anual")) return report ? 360 : 365;
    if (w == QStringLiteral("Bi-anual")) return report ? 720 : 730;
    return 0;
}

// Leaves three results to tell apart: error filled when the query failed, found false with no
// error when there is no such employee, and found true with the fields loaded. The fields are read
// by position, so a column added to the SELECT must go at the end or shift the indexes below.
EmployeeInfo carregaEmpregado(QSqlDatabase dbc, const QString &matricula)
{
    EmployeeInfo e;
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT Matricula, Nome, Cargo, Setor, Supervisores, Contrato, Empresa, "
                              "kitvincula, Dt_Demissao, somentekit, NCalca, NCamisa, NBota, GuardaPO, Macacao, "
                              "COALESCE(Altura, 0), COALESCE(Peso, 0) FROM empregados WHERE Matricula = :m"),
               {{"m", padCode(matricula)}})) {
        e.error = db::errorText(q.lastError());
        return e;
    }
    if (!q.next())
        return e;
    e.found = true;
    e.matricula = q.value(0).toString();
    e.nome = q.value(1).toString();
    e.cargo = q.value(2).toString();
    e.setor = q.value(3).toString();
    e.supervisores = q.value(4).toString();
    e.contrato = q.value(5).toString();
    e.empresa = q.value(6).toString();
    e.kitVincula = q.value(7).toString();
    // A null or unreadable dismissal date counts as still employed.
    e.demitido = !q.value(8).isNull() && q.value(8).toDate().isValid();
    e.somenteKit = trimmedText(q.value(9)) == QLatin1String("S");
    e.ncalca = q.value(10).toString();
    e.ncamisa = q.value(11).toString();
    e.nbota = q.value(12).toString();
    e.guardapo = q.value(13).toString();
    e.macacao = q.value(14).toString();
    e.altura = q.value(15).toDouble();
    e.peso = q.value(16).toDouble();
    return e;
}

Outcome empregadoDemitido(const EmployeeInfo &e)
{
    if (e.found && e.demitido)
        return Outcome::warn(QStringLiteral("Este empregado está registrado como DEMITIDO."));
    return Outcome::pass();
}

// Columns 0 to 9 are common to all kinds; the life and use columns differ in name only and are
// quoted into the text. A failed query and an unknown code look the same to the caller: found
// stays false and only the padded code is set.
ItemInfo carregaItem(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo)
{
    ItemInfo it;
    const ItemKindDelivery &d = itemkind::delivery(kind);
    const bool epi = kind.letter == QChar('E');
    QString sql = QStringLiteral("SELECT Codigo, Nome, Localizacao, %1, Unidade, Periodo, COALESCE(Quantidade, 0), "
                                 "COALESCE(Limite, 0), COALESCE(valordia, 0), COALESCE(%2, 0)")
                      .arg(t(d.useColumn), t(kind.lifeColumn));
    // These three columns are asked for EPIs alone, so the reads of 10 to 12 further down must
    // stay under the same flag.
    if (epi)
        sql += QStringLiteral(", CA, grupoepi, Validade");
    sql += QStringLiteral(" FROM %1 WHERE Codigo = :c").arg(t(kind.catalogue));
    db::Query q(dbc);
    if (!q.run(sql, {{"c", padCode(codigo)}}) || !q.next()) {
        it.codigo = padCode(codigo);
        return it;
    }
    it.found = true;
    it.codigo = q.value(0).toString();
    it.nome = q.value(1).toString();
    it.localizacao = q.value(2).toString();
    it.uso = q.value(3).toString();
    it.unidade = q.value(4).toString();
    it.periodo = q.value(5).toString();
    it.quantidade = q.value(6).toDouble();
    it.limite = q.value(7).toDouble();
    it.valordia = q.value(8).toDouble();
    it.vidaUtil = q.value(9).toInt();
    if (epi) {
        it.ca = q.value(10).toString();
        it.grupoepi = q.value(11).toString();
        it.validade = q.value(12).toDate();
    }
    return it;
}

Outcome itemCadastrado(const ItemKind &kind, const ItemInfo &item)
{
    return item.found ? Outcome::pass() : Outcome::refuse(textsOf(kind).naoCadastrado);
}

// One matching row is enough to refuse. The code is padded here but the matricula is only trimmed,
// so it has to arrive in its stored form.
Outcome itemBloqueado(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo, const QString &matricula)
{
    db::Query q(dbc);
    if (q.run(QStringLiteral("SELECT 1 FROM bloqueio WHERE Codigo = :c AND Tipo = :t AND Matricula = :m"),
              {{"c", padCode(codigo)}, {"t", QString(kind.letter)}, {"m", matricula.trimmed()}})
        && q.next())
        return Outcome::refuse(textsOf(kind).bloqueado);
    return Outcome::pass();
}

// Applies only to employees marked as kit-only; others pass without a query. Matching kit rows are
// counted, and a total of zero refuses the item.
Outcome somenteKit(QSqlDatabase dbc, const ItemKind &kind, const EmployeeInfo &e, const QString &codigo)
{
    if (!e.somenteKit)
        return Outcome::pass();
    const QString code = padCode(codigo);
    double total = 0;
    // Adds one count to the total, so several sources can admit an item. Both binds are always
    // supplied, so each statement passed in must use :k and :c.
    auto count = [&](const QString &sql) {
        db::Query q(dbc);
        if (q.run(sql, {{"k", e.kitVincula}, {"c", code}}) && q.next())
            total += q.value(0).toDouble();
    };
    if (kind.letter == QChar('E')) {
        // Rows without a tipo name the EPI code directly, while in 'G' rows the same column holds
        // a group; the two counts are summed, so either kind of row admits the item.
        count(QStringLiteral("SELECT COUNT(NomeKit) FROM kit_epi WHERE NomeKit = :k AND EPI = :c "
                             "AND (tipo IS NULL OR tipo = '')"));
        // A group row admits the members of that group only: the EPI's own group.
        count(QStringLiteral("SELECT COUNT(NomeKit) FROM kit_epi WHERE NomeKit = :k AND tipo = 'G' "
                             "AND EPI = (SELECT grupoepi FROM epi WHERE Codigo = :c)"));
        if (total < 1)
            return Outcome::refuse(textsOf(kind).foraDoKit, Outcome::SelfClosing, 1000);
        return Outcome::pass();
    }
    const ItemKindDelivery &d = itemkind::delivery(kind);
    count(QStringLiteral("SELECT COUNT(NomeKit) FROM %1 WHERE NomeKit = :k AND %2 = :c")
              .arg(t(d.kitTable), t(d.kitCodeColumn)));
    if (total <= 0)
        return Outcome::refuse(textsOf(kind).foraDoKit);
    return Outcome::pass();
}

// Sums the rows not yet returned. A SUM over no rows still yields one row holding null, which
// reads as 0, so nullopt is left to mean that the query failed.
std::optional<double> quantidadeLiberada(QSqlDatabase dbc, const ItemKind &kind, const QString &matricula,
                                         const QString &codigo)
{
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT SUM(Quantidade) FROM dideduzov WHERE Matricula = :m AND Codigo = :c "
                              "AND Tipo = :t AND DataDevolve IS NULL"),
               {{"m", matricula.trimmed()}, {"c", padCode(codigo)}, {"t", QString(kind.letter)}})
        || !q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

QString textoLiberado(std::optional<double> total)
{
    if (!total)
        return {};
    // Rounds to whole units before testing, so 2.5 shows as 3 while 0.4 becomes 0 and gives no
    // text.
    const qint64 whole = static_cast<qint64>(std::round(*total));
    if (whole <= 0)
        return {};
    return QStringLiteral("Liberado %1 para o empregado").arg(whole);
}

// A missing date is replaced by dataVazia, so the text has a date part in each case. validadeCA
// compares against this exact form, so a change of format here changes what it accepts as listed.
QString textoCA(const QString &ca, const QDate &data)
{
    const QDate d = data.isValid() ? data : dataVazia();
    return (ca + QStringLiteral(" - Dt Vencto: ") + d.toString(QStringLiteral("dd/MM/yyyy"))).trimmed();
}

// Gathers the CAs from purchases and from returns, leaving out those in semca; UNION merges equal
// pairs of number and date. The sort puts later dates before earlier ones and, within a date, goes
// by number.
CaList listaCA(QSqlDatabase dbc, const ItemInfo &epi)
{
    CaList list;
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT CA, Dataca FROM aquisicoes WHERE Item = :c1 AND Tipo = 'E' AND CA IS NOT NULL "
                              "AND CA NOT IN (SELECT CA FROM semca) "
                              "UNION SELECT CA, dataca FROM retornoepi WHERE Codigo = :c2 AND CA IS NOT NULL "
                              "AND CA NOT IN (SELECT CA FROM semca) ORDER BY 2 DESC, 1"),
               {{"c1", epi.codigo}, {"c2", epi.codigo}}))
        return list;
    while (q.next()) {
        CaChoice c;
        c.ca = q.value(0).toString();
        c.data = q.value(1).isNull() ? QDate() : q.value(1).toDate();
        c.text = c.data.isValid() ? c.ca + QStringLiteral(" - Dt Vencto: ") + c.data.toString(QStringLiteral("dd/MM/yyyy"))
                                  : c.ca;
        list.choices.push_back(c);
    }
    if (list.choices.isEmpty())
        return list;
    // Without a CA on the item, the first entry of the list is preselected. Otherwise both number
    // and date must match an entry; if none does, the default index and box text keep their
    // initial values.
    const QString own = epi.ca.trimmed();
    if (own.isEmpty()) {
        list.defaultIndex = 0;
        list.boxText = textoCA(list.choices.first().ca, list.choices.first().data);
        return list;
    }
    for (int i = 0; i < list.choices.size(); ++i) {
        const CaChoice &c = list.choices.at(i);
        // Two missing dates count as the same date, so an undated CA on the item can still find
        // its undated entry.
        const bool sameDate = (!c.data.isValid() && !epi.validade.isValid()) || c.data == epi.validade;
        if (c.ca == own && sameDate) {
            list.defaultIndex = i;
            list.boxText = epi.validade.isValid() ? textoCA(own, epi.validade) : own;
            break;
        }
    }
    return list;
}

// Both warnings can come back from one call, the expiry first. An empty box yields none.
QList<Outcome> validadeCA(const CaList &list, int selected, const QString &boxText, const QDate &today)
{
    QList<Outcome> out;
    const QString text = boxText.trimmed();
    if (text.isEmpty())
        return out;
    if (!list.choices.isEmpty()) {
        // With no valid selection the first choice is judged instead, and an undated choice is
        // measured by dataVazia.
        const CaChoice &c = list.choices.at(selected >= 0 && selected < list.choices.size() ? selected : 0);
        const QDate d = c.data.isValid() ? c.data : dataVazia();
        // A CA that expires today already counts as expired.
        if (today >= d)
            out << Outcome::warn(QStringLiteral("CA vencido"), Outcome::SelfClosing, 3000);
    }
    // The whole text is compared, so the right number with another date is still reported as not
    // listed.
    bool listed = false;
    for (const CaChoice &c : list.choices)
        listed = listed || textoCA(c.ca, c.data) == text;
    if (!listed)
        out << Outcome::warn(QStringLiteral("CA não está na lista"), Outcome::SelfClosing, 3000);
    return out;
}

// Keeps the chosen date only while it is valid under the given rule, and otherwise yields
// dataVazia. The rules differ on one day: a date equal to today fails LaterThanToday and passes
// the other.
QDate dtVenceCA(const QDate &choiceDate, const QDate &today, CaValidity rule)
{
    if (!choiceDate.isValid())
        return dataVazia();
    const bool valid = rule == CaValidity::LaterThanToday ? choiceDate > today : choiceDate >= today;
    return valid ? choiceDate : dataVazia();
}

// Starts from the item's own life, limit and period, then lets the row for the group of the
// employee's cargo override them. Without a group, or without a row for it, the item's values
// stand.
GroupLimits limiteGrupoCargo(QSqlDatabase dbc, const ItemKind &kind, const ItemInfo &item, const QString &cargo)
{
    GroupLimits g;
    g.vidaUtil = item.vidaUtil;
    g.limite = item.limite;
    g.periodo = item.periodo;
    db::Query c(dbc);
    if (c.run(QStringLiteral("SELECT grupo FROM cargos WHERE CARGO = :c"), {{"c", cargo}}) && c.next())
        g.grupo = c.value(0).toString();
    if (g.grupo.isEmpty())
        return g;
    db::Query v(dbc);
    if (v.run(QStringLiteral("SELECT COALESCE(vidautil, 0), COALESCE(limite, 0), periodo FROM idvidafu "
                             "WHERE grupo = :g AND tipo = :t AND codigo = :c"),
              {{"g", g.grupo}, {"t", QString(kind.letter)}, {"c", item.codigo}})
        && v.next()) {
        if (v.value(0).toInt() > 0)
            g.vidaUtil = v.value(0).toInt();
        // Limit and period are replaced together, since a limit means nothing without its period.
        // An item with 2 per "Mensal" and a group row of 5 per "Anual" ends as 5 per "Anual"; a
        // group limit of 0 keeps 2 per "Mensal", though the life may still change.
        if (v.value(1).toDouble() > 0) {
            g.limite = v.value(1).toDouble();
            g.periodo = v.value(2).toString();
        }
    }
    return g;
}

QString textoPatrimonioIndividual() { return QStringLiteral("Número de patrimônio é individual"); }

// Checks the typed quantity in steps: it must be a finite number, then for miscellaneous items
// contain no letters, and only then is it compared with the total stock. The first two failures
// put the field back to 1 and turn the limit check off.
QuantityCheck saldoTotal(const ItemKind &kind, const QString &text, bool hasAsset, double estoqueTotal)
{
    QuantityCheck r;
    QString s = text.trimmed();
    // Accepts a decimal comma: "2,5" reads as 2.5. A text with both separators, such as "1.000,5",
    // ends up with two points and is refused.
    s.replace(QChar(','), QChar('.'));
    bool ok = false;
    const double q = s.toDouble(&ok);
    if (!ok || !std::isfinite(q)) {
        r.outcome = Outcome::refuse(QStringLiteral("Quantidade não é um valor válido!"));
        r.fieldText = QStringLiteral("1");
        r.quantidade = 1;
        r.runLimit = false;
        return r;
    }
    // Number parsing accepts an exponent, so "1e2" would pass as 100; this scan refuses it for
    // miscellaneous items.
    if (kind.letter == QChar('I')) {
        for (const QChar ch : text)
            if (ch.unicode() >= 'A' && ch.unicode() <= 'z') {
                r.outcome = Outcome::information(QStringLiteral("Valor digitado não é válido"));
                r.fieldText = QStringLiteral("1");
                r.quantidade = 1;
                r.refocus = true;
                r.runLimit = false;
                return r;
            }
    }
    r.valid = true;
    r.quantidade = q;
    r.fieldText = text;
    // A numbered asset is one physical unit, so more than 1 with an asset raises the flag; the
    // request to clear the asset is not made for miscellaneous items.
    if (q > 1 && hasAsset) {
        r.individual = true;
        r.clearAsset = kind.letter != QChar('I');
    }
    // Asking for exactly the whole stock passes. On refusal the quantity returns to 1, but valid
    // stays true and the asset flags set above are kept, so the caller has to look at the outcome
    // too.
    if (q > estoqueTotal) {
        r.outcome = Outcome::refuse(textsOf(kind).semSaldoTotal, Outcome::ErrorBox);
        r.resetEntry = true;
        r.fieldText = QStringLiteral("1");
        r.quantidade = 1;
    }
    return r;
}

// "Semanal" gives the day 7 days before today; an unknown word gives today itself.
QDate inicioDoPeriodo(const QString &periodo, const QDate &today)
{
    return today.addDays(-diasDoPeriodo(periodo));
}

// Adds what is still pending to what the history holds from inicio onwards, that day included: 2
// pending and 3 in the history give 5. The codes are bound as given, so pass them already padded.
// A failed query gives 0.
double verQtTem(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo, const QString &matricula,
                const QDate &inicio)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    // A miscellaneous row with a term number is in the history too: only pending ones count.
    const QString pendingOnly = d.pendingHasTerm ? QStringLiteral(" AND (NumeroTermo IS NULL OR NumeroTermo = 0)")
                                                 : QString();
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT (SELECT COALESCE(SUM(Quantidade), 0) FROM %1 WHERE Codigo = :c1 "
                              "AND Matricula = :m1 AND %2 >= :d1%3) + "
                              "(SELECT COALESCE(SUM(Quantidade), 0) FROM historicoenvios WHERE Codigo = :c2 "
                              "AND Matricula = :m2 AND Data >= :d2 AND Tipo = :t)")
                   .arg(t(d.pendingTable), t(d.pendingDate), pendingOnly),
               {{"c1", codigo}, {"m1", matricula}, {"d1", inicio}, {"c2", codigo}, {"m2", matricula},
                {"d2", inicio}, {"t", QString(kind.letter)}})
        || !q.next())
        return 0;
    return q.value(0).toDouble();
}

// A limit of 0 or less means no limit. With limit 5 and 3 already delivered, 2 more pass and 3
// more warn; the result is a warning, not a refusal.
Outcome limitePeriodo(double limite, double quantidade, double entregue)
{
    if (limite > 0 && quantidade + entregue > limite)
        return Outcome::warn(QStringLiteral("Excedeu o limite de entregas do item!"));
    return Outcome::pass();
}

QStringList motivos(QSqlDatabase dbc)
{
    QStringList list;
    db::Query q(dbc);
    if (q.run(QStringLiteral("SELECT Motivo FROM motivos ORDER BY Motivo")))
        while (q.next())
            list << q.value(0).toString();
    return list;
}

QList<QPair<QString, QString>> contratos(QSqlDatabase dbc)
{
    QList<QPair<QString, QString>> list;
    db::Query q(dbc);
    if (q.run(QStringLiteral("SELECT Contrato, Descricao FROM contratos ORDER BY Contrato")))
        while (q.next())
            list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

// A given text must equal a listed reason exactly, capitals and spaces included. With no text the
// default reason is used without being checked against the list, and it is written to filled only
// in that case; filled may be null.
Outcome motivoValido(QSqlDatabase dbc, const QString &text, const QString &motivoPadrao, QString *filled)
{
    if (!text.isEmpty()) {
        if (motivos(dbc).contains(text))
            return Outcome::pass();
        return Outcome::refuse(QStringLiteral("Motivo não está na lista"));
    }
    if (!motivoPadrao.isEmpty()) {
        if (filled)
            *filled = motivoPadrao;
        return Outcome::information(QStringLiteral("Motivo padrão registrado!"));
    }
    return Outcome::refuse(QStringLiteral("Motivo não informado!"));
}

// Asks only whether the item has a numbered unit at all, not whether one is free.
bool temUnidades(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo)
{
    db::Query q(dbc);
    return q.run(QStringLiteral("SELECT 1 FROM %1 WHERE Codigo = :c LIMIT 1").arg(t(kind.unitsTable)),
                 {{"c", codigo}})
        && q.next();
}

// Applies only when sopatri is on and the item has numbered units. Quantity is tested before the
// asset, so 2 with no asset reports the quantity first.
Outcome patrimonioObrigatorio(bool sopatri, bool itemTemUnidades, double quantidade, const QString &patrimonio)
{
    if (!sopatri || !itemTemUnidades)
        return Outcome::pass();
    if (quantidade > 1)
        return Outcome::refuse(QStringLiteral("Quantidade deve ser 1 (uma)!"));
    if (patrimonio.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("Patrimônio é uma informação necessária!"));
    return Outcome::pass();
}

// Asks for confirmation instead of refusing, and only if there were units to choose from.
Outcome patrimonioNaoInformado(int unidadesOferecidas, const QString &patrimonio)
{
    if (unidadesOferecidas > 0 && patrimonio.trimmed().isEmpty())
        return {Outcome::Warned, Outcome::Question, QStringLiteral("Patrimônio não informado. É isso mesmo ?"), 0};
    return Outcome::pass();
}

Outcome saldoLocal(const ItemKind &kind, double saldo, double quantidade)
{
    if (quantidade > saldo)
        return Outcome::refuse(textsOf(kind).semSaldoLocal + QStringLiteral("\nRegistro cancelado. Verifique ..."),
                               Outcome::WarningBox);
    return Outcome::pass();
}

// A location without a stock row counts as 0, while nullopt means the query failed, so the two can
// be told apart before calling saldoLocal.
std::optional<double> saldoNoLocal(QSqlDatabase dbc, const ItemKind &kind, const QString &codigo,
                                   const QString &local)
{
    db::Query q(dbc);
    if (!q.run(QStringLiteral("SELECT COALESCE(Quantidade, 0) FROM %1 WHERE Codigo = :c AND Local = :l")
                   .arg(t(kind.stockTable)),
               {{"c", codigo}, {"l", local}}))
        return std::nullopt;
    return q.next() ? q.value(0).toDouble() : 0.0;
}

} // namespace tav::deliveries
