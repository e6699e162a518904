/*
 * Reads and writes vouchers over one database connection. A filter becomes a statement in sql(),
 * which pagina() runs a page at a time and abre() runs whole behind a cursor; percorre() drives
 * that cursor. Voucher reads share kSelect and fromQuery(), so a row looks the same whichever way
 * it was found. Inserts and full updates pass refused() before touching the database, and writes
 * report through Gravacao. The object keeps only the connection, so the caller holds its place in
 * a list.
 */
#include "returns/vouchers/VoucherBook.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/StoredValues.h"
#include "platform/Clock.h"
#include "shell/formats/Formats.h"

#include <QSqlRecord>
#include <QStringList>

namespace tav::vouchers {
namespace {

// The voucher's columns, then the look-ups: the item's name in the catalogue of its
// kind, the unit's description (only for an item found in its catalogue), the
// employee's name and CPF. Correlated look-ups keep one voucher one row even where
// an employee number repeats across companies.
const QString kSelect = QStringLiteral(
    "SELECT v.Contador, v.Matricula, v.Data, v.Hora, v.Tipo, v.Item, v.Patrimonio, v.ObservPat, v.Vale, "
    "v.ValorVale, v.NumeroDevol, v.NParcela, v.DtVencto, v.TipoVV, v.dataimpresso, v.datapagto, "
    "CASE v.Tipo WHEN 'E' THEN ce.Nome WHEN 'F' THEN cf.Nome WHEN 'I' THEN ci.Nome END AS NomeItem, "
    "CASE WHEN COALESCE(v.Patrimonio, '') = '' THEN NULL "
    "     WHEN v.Tipo = 'E' AND ce.Codigo IS NOT NULL THEN ue.Descricao "
    "     WHEN v.Tipo = 'F' AND cf.Codigo IS NOT NULL THEN uf.Descricao "
    "     WHEN v.Tipo = 'I' AND ci.Codigo IS NOT NULL THEN ui.Descricao END AS DescrePat, "
    "(SELECT e.Nome FROM empregados e WHERE e.Matricula = v.Matricula ORDER BY e.Empresa LIMIT 1) AS Nome, "
    "(SELECT e.CPF FROM empregados e WHERE e.Matricula = v.Matricula ORDER BY e.Empresa LIMIT 1) AS CPF "
    "FROM vales v "
    "LEFT JOIN epi ce ON v.Tipo = 'E' AND ce.Codigo = v.Item "
    "LEFT JOIN itens cf ON v.Tipo = 'F' AND cf.Codigo = v.Item "
    "LEFT JOIN insumos ci ON v.Tipo = 'I' AND ci.Codigo = v.Item "
    "LEFT JOIN indiepi ue ON v.Tipo = 'E' AND ue.Codigo = v.Item AND ue.Patrimonio = v.Patrimonio "
    "LEFT JOIN indifer uf ON v.Tipo = 'F' AND uf.Codigo = v.Item AND uf.Patrimonio = v.Patrimonio "
    "LEFT JOIN indiidi ui ON v.Tipo = 'I' AND ui.Codigo = v.Item AND ui.Patrimonio = v.Patrimonio ");

// Columns are read by position, so this must follow kSelect exactly: 0 to 15 are the voucher's
// own, 16 to 19 the look-ups. A NULL date arrives as an invalid QDate, a NULL number as 0 and a
// NULL text as an empty string.
Vale fromQuery(const QSqlQuery &q)
{
    Vale v;
    v.contador = q.value(0).toInt();
    v.matricula = q.value(1).toString();
    v.data = q.value(2).toDate();
    v.hora = q.value(3).toTime();
    v.tipo = q.value(4).toString();
    v.item = q.value(5).toString();
    v.patrimonio = q.value(6).toString();
    v.observPat = q.value(7).toString();
    v.vale = q.value(8).toDouble();
    v.valorVale = q.value(9).toDouble();
    v.numeroDevol = q.value(10).toInt();
    v.nParcela = q.value(11).toInt();
    v.dtVencto = q.value(12).toDate();
    v.tipoVV = q.value(13).toString();
    v.dataImpresso = q.value(14).toDate();
    v.dataPagto = q.value(15).toDate();
    v.nomeItem = q.value(16).toString();
    v.descrePat = q.value(17).toString();
    v.nome = q.value(18).toString();
    v.cpf = q.value(19).toString();
    return v;
}

// An invalid date is bound as a typed NULL, which the IS NULL tests on dataimpresso and datapagto
// in sql() depend on.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant timeOrNull(const QTime &t) { return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QTime)); }
// Only a null string becomes NULL; an empty but non-null one is stored as empty text.
QVariant textOrNull(const QString &s) { return s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

Gravacao failed(const QSqlQuery &q)
{
    Gravacao g;
    g.erro = db::errorText(q.lastError());
    return g;
}

} // namespace

namespace {
// A voucher's dates may be left empty, but not outside every list; its quantity and
// value are never negative nor more than their columns keep.
Gravacao refused(const Vale &v)
{
    // The first failed check decides the message. ok stays false even for a good voucher, so
    // callers must test erro: empty means the voucher may be written.
    Gravacao g;
    if (!values::isOptionalDate(v.data) || !values::isOptionalDate(v.dtVencto)
        || !values::isOptionalDate(v.dataImpresso) || !values::isOptionalDate(v.dataPagto))
        g.erro = values::invalidDate();
    else if (!values::isQuantityOrZero(v.vale))
        g.erro = values::invalidQuantity();
    else if (!values::isValue(v.valorVale))
        g.erro = values::invalidValue();
    return g;
}
} // namespace

// Builds the conditions and their binds side by side. With paged the caller must still bind lim,
// and with after also kMatr and kCont, as pagina() does.
QString VoucherBook::sql(const Filtro &f, Lista lista, bool paged, bool after, QVariantMap *binds)
{
    QStringList where;
    const QString col = f.periodo == Periodo::Geracao ? QStringLiteral("v.Data") : QStringLiteral("v.DtVencto");
    where << col + QStringLiteral(" >= :De") << col + QStringLiteral(" <= :Ate");
    // An invalid end is bound as NULL, and a comparison with NULL is never true, so such a period
    // yields an empty list.
    binds->insert(QStringLiteral("De"), dateOrNull(f.de));
    binds->insert(QStringLiteral("Ate"), dateOrNull(f.ate));
    if (f.matricula != kTodos) {
        where << QStringLiteral("v.Matricula = :vMatr");
        binds->insert(QStringLiteral("vMatr"), f.matricula);
    }
    if (lista == Lista::NaoImpressos)
        where << QStringLiteral("v.dataimpresso IS NULL");
    else if (lista == Lista::Impressos)
        where << QStringLiteral("v.dataimpresso IS NOT NULL");
    if (f.pagamento == Pagamento::NaoPagos)
        where << QStringLiteral("v.datapagto IS NULL");
    else if (f.pagamento == Pagamento::Pagos)
        where << QStringLiteral("v.datapagto IS NOT NULL");
    if (f.pagamento != Pagamento::Pagos && f.vencimento != Vencimento::Todos) {
        where << QStringLiteral("v.datapagto IS NULL")
              << (f.vencimento == Vencimento::NaoVencidos ? QStringLiteral("v.DtVencto >= :vdatavence")
                                                          : QStringLiteral("v.DtVencto < :vdatavence"));
        binds->insert(QStringLiteral("vdatavence"), f.hoje.isValid() ? f.hoje : tav::today());
    }
    // Continues by key instead of by offset, so rows added or removed before the key don't shift
    // the next page. After matricula 00000012 and Contador 40 come that employee's vouchers from
    // 41 up, then the greater matriculas.
    if (after)
        where << QStringLiteral("(v.Matricula > :kMatr OR (v.Matricula = :kMatr AND v.Contador > :kCont))");
    // The order must stay the same pair the key condition compares, or pages would skip or repeat
    // rows.
    QString s = kSelect + QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "))
                + QStringLiteral(" ORDER BY v.Matricula, v.Contador");
    if (paged)
        s += QStringLiteral(" LIMIT :lim");
    return s;
}

std::optional<QList<Vale>> VoucherBook::pagina(const Filtro &f, Lista lista, int limite, const std::optional<Chave> &after)
{
    QVariantMap binds;
    const QString s = sql(f, lista, true, after.has_value(), &binds);
    binds.insert(QStringLiteral("lim"), limite);
    if (after) {
        binds.insert(QStringLiteral("kMatr"), after->matricula);
        binds.insert(QStringLiteral("kCont"), after->contador);
    }
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(s, binds))
        return std::nullopt;
    QList<Vale> out;
    while (q.next())
        out << fromQuery(q);
    return out;
}

namespace {
// Owns its query, so it can outlive the call that made it. Rows are converted one by one as next()
// asks, and v is left as it was once the rows run out.
class QueryCursor final : public Cursor {
public:
    explicit QueryCursor(QSqlDatabase db) : q(db) { q.setForwardOnly(true); }
    bool next(Vale &v) override
    {
        if (!q.next())
            return false;
        v = fromQuery(q);
        return true;
    }
    db::Query q;
};
} // namespace

std::shared_ptr<Cursor> VoucherBook::abre(const Filtro &f, Lista lista)
{
    QVariantMap binds;
    const QString s = sql(f, lista, false, false, &binds);
    auto c = std::make_shared<QueryCursor>(m_db);
    // Run here rather than at the first next(), so a failed statement shows as nullptr and an
    // empty list as a cursor that gives no row.
    if (!c->q.run(s, binds))
        return nullptr;
    return c;
}

// Stopping early through each() still counts as success; false is kept for a statement that could
// not run.
bool VoucherBook::percorre(const Filtro &f, Lista lista, const std::function<bool(const Vale &)> &each)
{
    const auto c = abre(f, lista);
    if (!c)
        return false;
    Vale v;
    while (c->next(v))
        if (!each(v))
            break;
    return true;
}

Gravacao VoucherBook::marcaImpressos(const QList<int> &contadores, const QDate &dia)
{
    Gravacao g;
    // Nothing to mark is a success with 0 rows, and an IN () without numbers is never built.
    if (contadores.isEmpty()) {
        g.ok = true;
        return g;
    }
    QString erro;
    int linhas = 0;
    const bool ok = db::inTransaction(
        m_db,
        [&](QSqlError *e) {
            linhas = 0;
            // In slices, each a statement with one bound number per voucher.
            constexpr int kSlice = 500;
            // 1200 vouchers go out as positions 0 to 499, 500 to 999 and 1000 to 1199. The bind
            // names restart at c0 in each slice, because binds is new for each statement.
            for (int from = 0; from < contadores.size(); from += kSlice) {
                const int to = std::min<int>(int(contadores.size()), from + kSlice);
                QStringList marks;
                QVariantMap binds;
                binds.insert(QStringLiteral("dia"), dia);
                for (int i = from; i < to; ++i) {
                    const QString n = QStringLiteral("c%1").arg(i - from);
                    marks << QLatin1Char(':') + n;
                    binds.insert(n, contadores.at(i));
                }
                db::Query q(m_db);
                // The IS NULL test keeps the first print date of a voucher printed again, so
                // linhas can be less than the number of contadores passed.
                if (!q.run(QStringLiteral("UPDATE vales SET dataimpresso = :dia WHERE dataimpresso IS NULL AND Contador IN (%1)")
                               .arg(marks.join(QLatin1Char(','))),
                           binds)) {
                    *e = q.lastError();
                    return false;
                }
                linhas += q.numRowsAffected();
            }
            return true;
        },
        &erro);
    g.ok = ok;
    g.linhas = ok ? linhas : 0;
    g.erro = erro;
    return g;
}

VoucherBook::Empresa VoucherBook::primeiraEmpresa()
{
    Empresa e;
    db::Query q(m_db);
    // encontrada stays false both for an empty table and for a failed statement.
    if (q.run(QStringLiteral("SELECT Empresa, TermoDesconto FROM empresa ORDER BY Empresa LIMIT 1")) && q.next()) {
        e.encontrada = true;
        e.nome = q.value(0).toString();
        e.termoDesconto = q.value(1).toString();
    }
    return e;
}

// ok tells only that the statement ran; an unknown company gives ok with linhas 0.
Gravacao VoucherBook::salvaTermoDesconto(const QString &empresa, const QString &texto)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE empresa SET TermoDesconto = :t WHERE Empresa = :e"), {{"t", texto}, {"e", empresa}}))
        return failed(q);
    Gravacao g;
    g.ok = true;
    g.linhas = q.numRowsAffected();
    return g;
}

// Returns the whole list at once, by date and time, with Contador settling ties. The paged lists
// are ordered differently, so a Chave has no meaning here.
std::optional<QList<Vale>> VoucherBook::doEmpregado(const QString &matricula)
{
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(kSelect + QStringLiteral("WHERE v.Matricula = :m ORDER BY v.Data, v.Hora, v.Contador"), {{"m", matricula}}))
        return std::nullopt;
    QList<Vale> out;
    while (q.next())
        out << fromQuery(q);
    return out;
}

std::optional<Vale> VoucherBook::porContador(int contador)
{
    db::Query q(m_db);
    if (!q.run(kSelect + QStringLiteral("WHERE v.Contador = :c"), {{"c", contador}}) || !q.next())
        return std::nullopt;
    return fromQuery(q);
}

// Writes v as given, ObservPat included, so a corrected Patrimonio keeps its old observation until
// atualizaObservacao() runs afterwards. The looked-up names and the CPF are not written.
Gravacao VoucherBook::atualiza(const Vale &v)
{
    if (Gravacao r = refused(v); !r.erro.isEmpty())
        return r;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE vales SET Matricula = :m, Data = :d, Hora = :h, Tipo = :t, Item = :i, "
                              "Patrimonio = :p, ObservPat = :o, Vale = :q, ValorVale = :vv, NumeroDevol = :n, "
                              "NParcela = :np, DtVencto = :dv, TipoVV = :tv, dataimpresso = :di, datapagto = :dp "
                              "WHERE Contador = :c"),
               {{"m", v.matricula}, {"d", dateOrNull(v.data)}, {"h", timeOrNull(v.hora)}, {"t", v.tipo},
                {"i", v.item}, {"p", v.patrimonio}, {"o", textOrNull(v.observPat)}, {"q", v.vale},
                {"vv", v.valorVale}, {"n", v.numeroDevol}, {"np", v.nParcela}, {"dv", dateOrNull(v.dtVencto)},
                {"tv", v.tipoVV}, {"di", dateOrNull(v.dataImpresso)}, {"dp", dateOrNull(v.dataPagto)},
                {"c", v.contador}}))
        return failed(q);
    Gravacao g;
    g.linhas = q.numRowsAffected();
    g.ok = g.linhas == 1;
    if (!g.ok)
        g.erro = QStringLiteral("O vale não existe mais.");
    return g;
}

// Deleting a voucher that is already gone is no error: ok is true and linhas is 0.
Gravacao VoucherBook::exclui(int contador)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM vales WHERE Contador = :c"), {{"c", contador}}))
        return failed(q);
    Gravacao g;
    g.ok = true;
    g.linhas = q.numRowsAffected();
    return g;
}

std::optional<QString> VoucherBook::observacaoDoPatrimonio(const QString &tipo, const QString &item,
                                                            const QString &patrimonio)
{
    const ItemKind *k = itemkind::fromLetter(tipo);
    if (!k || item.isEmpty())
        return std::nullopt;
    // Table names cannot be bound as values, so they are quoted into the text, while the item and
    // the unit are bound.
    db::Query q(m_db);
    // The unit is looked for only under an item of the catalogue.
    if (!q.run(QStringLiteral("SELECT u.Observa FROM %1 c JOIN %2 u ON u.Codigo = c.Codigo AND u.Patrimonio = :p "
                              "WHERE c.Codigo = :i LIMIT 1")
                   .arg(db::quoteIdentifier(k->catalogue), db::quoteIdentifier(k->unitsTable)),
               {{"p", patrimonio}, {"i", item}})
        || !q.next())
        return std::nullopt;
    // A unit whose Observa is NULL gives an empty string, not nullopt, because the unit was found.
    return q.value(0).toString();
}

Gravacao VoucherBook::registra(Vale v, int *contador)
{
    if (Gravacao r = refused(v); !r.erro.isEmpty())
        return r;
    // An observation the caller put in v is dropped: the text comes from the unit or is emptied,
    // and an empty one is stored as NULL.
    if (const auto obs = observacaoDoPatrimonio(v.tipo, v.item, v.patrimonio))
        v.observPat = *obs;
    else
        v.observPat.clear();
    db::Query q(m_db);
    // Contador and dataimpresso are left out, so values v carries for them are not stored.
    if (!q.run(QStringLiteral("INSERT INTO vales (Matricula, Data, Hora, Tipo, Item, Patrimonio, ObservPat, Vale, "
                              "ValorVale, NumeroDevol, NParcela, DtVencto, TipoVV, datapagto) "
                              "VALUES (:m, :d, :h, :t, :i, :p, :o, :q, :vv, :n, :np, :dv, :tv, :dp)"),
               {{"m", v.matricula}, {"d", dateOrNull(v.data)}, {"h", timeOrNull(v.hora)}, {"t", v.tipo},
                {"i", v.item}, {"p", v.patrimonio}, {"o", v.observPat.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.observPat)},
                {"q", v.vale}, {"vv", v.valorVale}, {"n", v.numeroDevol}, {"np", v.nParcela},
                {"dv", dateOrNull(v.dtVencto)}, {"tv", v.tipoVV}, {"dp", dateOrNull(v.dataPagto)}}))
        return failed(q);
    // Reached only after a successful insert; on a refusal or failure the caller's variable keeps
    // its old value.
    if (contador)
        *contador = q.lastInsertId().toInt();
    Gravacao g;
    g.ok = true;
    g.linhas = 1;
    return g;
}

// Works from the stored row, so a corrected Patrimonio must be saved with atualiza() first. When
// the unit is not found the old ObservPat stays, unlike in registra(), which empties it.
Gravacao VoucherBook::atualizaObservacao(int contador)
{
    const auto v = porContador(contador);
    if (!v)
        return {};
    const auto obs = observacaoDoPatrimonio(v->tipo, v->item, v->patrimonio);
    if (!obs)
        return {};
    db::Query q(m_db);
    if (!q.run(QStringLiteral("UPDATE vales SET ObservPat = :o WHERE Contador = :c"), {{"o", *obs}, {"c", contador}}))
        return failed(q);
    Gravacao g;
    g.ok = true;
    g.linhas = q.numRowsAffected();
    return g;
}

// The wording follows the same choice that picks the date column in sql(): "Vencidos de" names a
// range of due dates and does not mean overdue.
QString linhaPeriodo(const Filtro &f)
{
    return (f.periodo == Periodo::Geracao ? QStringLiteral("Gerados de ") : QStringLiteral("Vencidos de "))
           + fmt::date(f.de) + QStringLiteral(" até ") + fmt::date(f.ate);
}

QString linhaPagamento(const Filtro &f)
{
    switch (f.pagamento) {
    case Pagamento::NaoPagos: return QStringLiteral("Situação: somente não pagos");
    case Pagamento::Pagos: return QStringLiteral("Situação: somente pagos");
    default: return QStringLiteral("Situação: pagos e não pagos");
    }
}

// Here "vencidos" does mean overdue, that is, a due date before hoje in sql().
QString linhaVencimento(const Filtro &f)
{
    switch (f.vencimento) {
    case Vencimento::NaoVencidos: return QStringLiteral("Somente não vencidos");
    case Vencimento::Vencidos: return QStringLiteral("Somente vencidos");
    default: return QStringLiteral("Vencidos e não vencidos");
    }
}

} // namespace tav::vouchers
