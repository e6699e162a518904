/*
 * Stores purchase requests in two tables: regrequisita holds one header per number, and requisita
 * holds the lines that carry the same Numero. Header work goes through the shared numbered
 * helpers, steered by kHeaders, while lines are checked and written by gravaLinha. A new line
 * starts in novaLinha from its header, is saved as often as it changes, and limpaLinhas removes
 * those left incomplete. linhas and aReceber both read through readLines, which adds names and
 * supply figures that are worked out on each read and not written back here.
 */
#include "purchasing/requests/SupplierRequests.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/ItemKind.h"
#include "data/module/Calculated.h"
#include "data/module/Supply.h"
#include "purchasing/core/NumberedDocument.h"

#include <QVariant>
#include <algorithm>

namespace tav::requests {

namespace {
// Delivery dates up to and including this day are read as no date at all; see readLines.
const QDate kEpoch(1900, 1, 1);

using numbered::dateOrNull;
using numbered::done;
using numbered::failed;
using numbered::nullIfEmpty;

// Pairs each column with the RequestHeader member it fills. The read and save helpers get only
// this table, so a header field missing from it is unknown to them.
const numbered::HeaderTable<RequestHeader> kHeaders{
    QStringLiteral("regrequisita"), QStringLiteral("Número de solicitação inválido."),
    {{QStringLiteral("Fornecedor"), &RequestHeader::fornecedor}, {QStringLiteral("Pedido"), &RequestHeader::pedido},
     {QStringLiteral("Aplicabilidade"), &RequestHeader::aplicabilidade},
     {QStringLiteral("formapagto"), &RequestHeader::formapagto}, {QStringLiteral("Observacao"), &RequestHeader::observacao}}};
} // namespace

QString padSupplier(const QString &code) { return numbered::padLeft(code, 5); }
QString padItem(const QString &code) { return numbered::padLeft(code, 8); }

bool SupplierRequests::sequential()
{
    return numbered::sequential(m_db, QStringLiteral("SeqRequisita"));
}

Outcome SupplierRequests::novoNumero()
{
    return numbered::takeNumber(m_db, QStringLiteral("NumeroRequisita"));
}

QList<RequestHeader> SupplierRequests::cabecalhos(QString *error)
{
    return numbered::readHeaders(m_db, kHeaders, error);
}

std::optional<RequestHeader> SupplierRequests::cabecalho(int numero)
{
    return numbered::readHeader(m_db, kHeaders, numero);
}

Outcome SupplierRequests::salvaCabecalho(const RequestHeader &h, bool isNew)
{
    return numbered::saveHeader(m_db, kHeaders, h, isNew);
}

Outcome SupplierRequests::excluiSolicitacao(int numero)
{
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        db::Query q(m_db);
        // Locks the header row first, then deletes the lines and the header in one transaction, so
        // a failure part way leaves the request whole. A number that does not exist deletes
        // nothing and still counts as done.
        if (!q.run(QStringLiteral("SELECT Numero FROM regrequisita WHERE Numero = :n FOR UPDATE"),
                   {{QStringLiteral("n"), numero}})
            || !q.run(QStringLiteral("DELETE FROM requisita WHERE Numero = :n"), {{QStringLiteral("n"), numero}})
            || !q.run(QStringLiteral("DELETE FROM regrequisita WHERE Numero = :n"), {{QStringLiteral("n"), numero}})) {
            *err = q.lastError();
            return false;
        }
        return true;
    }, &error);
    return ok ? done(numero) : failed(error);
}

QStringList SupplierRequests::aplicacoes()
{
    // Offers the values already used in earlier headers; an empty string, unlike NULL, is not
    // filtered out.
    return numbered::texts(m_db, QStringLiteral("SELECT DISTINCT Aplicabilidade FROM regrequisita WHERE "
                                                "Aplicabilidade IS NOT NULL ORDER BY Aplicabilidade"));
}

QStringList SupplierRequests::formasPagamento()
{
    return numbered::texts(m_db, QStringLiteral("SELECT DISTINCT formapagto FROM regrequisita WHERE "
                                                "formapagto IS NOT NULL ORDER BY formapagto"));
}

std::optional<QString> SupplierRequests::nomeFornecedor(const QString &paddedCode)
{
    return numbered::supplierName(m_db, paddedCode);
}

std::optional<SupplierRequests::Item> SupplierRequests::item(const QString &tipo, const QString &codigo)
{
    const auto row = numbered::catalogueRow(m_db, tipo, codigo, QStringLiteral("Nome"));
    if (!row)
        return std::nullopt;
    // fromLetter is dereferenced directly, so this step relies on the row found above to show that
    // tipo belongs to a known kind.
    return Item{row->at(0).toString(), dm::calc::ultimoValor(m_db, itemkind::fromLetter(tipo)->letter.toLatin1(), codigo)};
}

RequestLine SupplierRequests::novaLinha(const RequestHeader &h)
{
    RequestLine l;
    l.numero = h.numero;
    l.fornecedor = h.fornecedor;
    l.tipo = QStringLiteral("E");
    // A blank order falls back to the request's own number: header 152 without Pedido gives lines
    // with Pedido "152".
    l.pedido = h.pedido.trimmed().isEmpty() ? QString::number(h.numero) : h.pedido;
    return l;
}

// Inserts or updates depending on autoNumero, and changes the caller's line: an empty tipo becomes
// E and a new line receives its key. The checks run before either, so a refused line is left
// untouched.
Outcome SupplierRequests::gravaLinha(RequestLine &l)
{
    // Nothing requested is no harm (the line is still being filled); a negative or
    // unstorable quantity, value or day is refused.
    if (l.qtdade && !values::isQuantityOrZero(*l.qtdade))
        return failed(values::invalidQuantity());
    if (!values::isValue(l.vlpagar))
        return failed(values::invalidValue());
    if (!values::isOptionalDate(l.dtEntrega))
        return failed(values::invalidDate());
    if (l.tipo.trimmed().isEmpty())
        l.tipo = QStringLiteral("E");
    // Empty texts are stored as NULL, which other queries rely on: acerto3 looks for lines whose
    // supplier IS NULL. An unset quantity is likewise a typed null, distinct from 0.
    QVariantMap b{{QStringLiteral("n"), l.numero},
                  {QStringLiteral("f"), nullIfEmpty(l.fornecedor)},
                  {QStringLiteral("c"), nullIfEmpty(l.codigo)},
                  {QStringLiteral("t"), l.tipo},
                  {QStringLiteral("p"), nullIfEmpty(l.pedido)},
                  {QStringLiteral("q"), l.qtdade ? QVariant(*l.qtdade) : QVariant(QMetaType(QMetaType::Double))},
                  {QStringLiteral("v"), l.vlpagar},
                  {QStringLiteral("d"), dateOrNull(l.dtEntrega)},
                  {QStringLiteral("o"), nullIfEmpty(l.observacao)}};
    db::Query q(m_db);
    if (l.autoNumero == 0) {
        if (!q.run(QStringLiteral("INSERT INTO requisita (Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade, vlpagar, "
                                  "DtEntrega, Observacao) VALUES (:n, :f, :c, :t, :p, :q, :v, :d, :o)"),
                   b))
            return failed(db::errorText(q.lastError()));
        // Keeping the new key in the line makes the next save an UPDATE; otherwise each save of
        // the same line would insert it again.
        l.autoNumero = q.lastInsertId().toInt();
        return done(l.autoNumero);
    }
    // Bound only now because the INSERT has no :a placeholder.
    b.insert(QStringLiteral("a"), l.autoNumero);
    if (!q.run(QStringLiteral("UPDATE requisita SET Numero = :n, Fornecedor = :f, Codigo = :c, Tipo = :t, Pedido = :p, "
                              "Qtdade = :q, vlpagar = :v, DtEntrega = :d, Observacao = :o WHERE AutoNumero = :a"),
               b))
        return failed(db::errorText(q.lastError()));
    return done(l.autoNumero);
}

Outcome SupplierRequests::excluiLinha(int autoNumero)
{
    const Outcome o = numbered::execute(m_db, QStringLiteral("DELETE FROM requisita WHERE AutoNumero = :a"),
                                        {{QStringLiteral("a"), autoNumero}});
    return o.ok ? done(autoNumero) : o;
}

Outcome SupplierRequests::limpaLinhas(int numero)
{
    // gravaLinha accepts a line without item or quantity while it is being filled, so this belongs
    // after editing, or it would remove lines still in progress. A quantity of 0 counts as
    // incomplete just like NULL.
    return numbered::execute(m_db, QStringLiteral("DELETE FROM requisita WHERE Numero = :n AND (Codigo IS NULL OR "
                                                  "TRIM(Codigo) = '' OR Qtdade IS NULL OR Qtdade = 0 OR Tipo IS NULL OR "
                                                  "TRIM(Tipo) = '')"),
                             {{QStringLiteral("n"), numero}});
}

// The where text is appended to the SQL as it stands, so it has to be fixed text starting with
// WHERE or ORDER BY, with its values passed in binds. If the query fails, error is set and the
// list is empty.
QList<RequestLine> SupplierRequests::readLines(const QString &where, const QVariantMap &binds, QString *error)
{
    // The lines with their names; the supply figures come after, for all at once.
    const QString sql = QStringLiteral("SELECT r.AutoNumero, r.Numero, r.Fornecedor, r.Codigo, r.Tipo, r.Pedido, r.Qtdade, "
                                       "r.vlpagar, r.DtEntrega, r.Observacao, f.Nome, "
                                       "COALESCE(i.Nome, e.Nome, s.Nome) "
                                       "FROM requisita r LEFT JOIN fornecedores f ON f.Codigo = r.Fornecedor "
                                       "LEFT JOIN itens i ON r.Tipo = 'F' AND i.Codigo = r.Codigo "
                                       "LEFT JOIN epi e ON r.Tipo = 'E' AND e.Codigo = r.Codigo "
                                       "LEFT JOIN insumos s ON r.Tipo = 'I' AND s.Codigo = r.Codigo ")
                        + where;
    QList<RequestLine> out;
    db::Query q(m_db);
    if (!numbered::runOrTell(q, sql, binds, error))
        return out;
    QVector<dm::supply::RequestLine> keys;
    while (q.next()) {
        RequestLine l;
        // Fills the fields in the order of the SELECT list, so the two must change together.
        db::readFields(q, l.autoNumero, l.numero, l.fornecedor, l.codigo, l.tipo, l.pedido, l.qtdade,
                              l.vlpagar, l.dtEntrega, l.observacao, l.nomeFornecedor, l.nomeItem);
        // Done before the key is built, so the supply figures also see an empty date rather than a
        // placeholder such as 1 January 1900.
        if (l.dtEntrega.isValid() && l.dtEntrega <= kEpoch)
            l.dtEntrega = QDate();
        out << l;
        // One key per line in the same order; the copy loop below matches figures to lines by
        // index alone.
        keys.push_back({l.tipo, l.pedido, l.codigo, l.fornecedor, l.qtdade.value_or(0), l.dtEntrega});
    }
    QVector<dm::supply::Figures> figs;
    QString ferr;
    // A failed figure reads as not supplied; the lines are still shown.
    if (!dm::supply::figures(m_db, keys, dm::supply::Scope::Any, &figs, &ferr) && error)
        *error = ferr;
    for (int i = 0; i < out.size() && i < figs.size(); ++i) {
        out[i].qtdFornece = figs[i].qtdFornece;
        out[i].dataFornece = figs[i].dataFornece;
        out[i].recebido = figs[i].recebido;
        out[i].atraso = figs[i].atraso;
    }
    return out;
}

QList<RequestLine> SupplierRequests::linhas(int numero, QString *error)
{
    return readLines(QStringLiteral("WHERE r.Numero = :n ORDER BY r.AutoNumero"), {{QStringLiteral("n"), numero}}, error);
}

// Gives a date only to lines that have none. The plain = skips lines whose supplier is NULL, so
// these are reached only if acerto3 has filled in their supplier before. True means the statement
// ran, even if no line matched.
bool SupplierRequests::acerto2(int numero, const QDate &data, const QString &fornecedor)
{
    db::Query q(m_db);
    return q.run(QStringLiteral("UPDATE requisita SET DtEntrega = :d WHERE DtEntrega IS NULL AND Numero = :n "
                                "AND Fornecedor = :f"),
                 {{QStringLiteral("d"), dateOrNull(data)}, {QStringLiteral("n"), numero},
                  {QStringLiteral("f"), fornecedor}});
}

bool SupplierRequests::acerto3()
{
    db::Query q(m_db);
    // Works on all requests at once, not on a single number; where the header has no supplier
    // either, the line stays NULL.
    return q.run(QStringLiteral("UPDATE requisita r JOIN regrequisita g ON g.Numero = r.Numero "
                                "SET r.Fornecedor = g.Fornecedor WHERE r.Fornecedor IS NULL"));
}

QList<RequestLine> SupplierRequests::aReceber(const QString &codigo, QString *error)
{
    // A blank code or eight zeros means every item.
    const bool todos = codigo.trimmed().isEmpty() || codigo == QLatin1String("00000000");
    QList<RequestLine> all = todos
        ? readLines(QStringLiteral("ORDER BY r.Fornecedor, r.Numero, r.Codigo"), {}, error)
        : readLines(QStringLiteral("WHERE r.Codigo = :c ORDER BY r.Fornecedor, r.Numero, r.Codigo"),
                    {{QStringLiteral("c"), codigo}}, error);
    QList<RequestLine> out;
    // The supplied quantity is computed after the query, so this test cannot sit in the SQL. With
    // 10 requested, a line with 4 supplied stays and one with 10 goes; an unset quantity counts as
    // 0, so a line with nothing requested and nothing supplied is left out.
    for (const RequestLine &l : all)
        if (l.qtdFornece < l.qtdade.value_or(0))
            out << l;
    // Lines without a date come first, since an invalid QDate sorts before any valid one. The sort
    // must be stable: lines with equal date and supplier keep the Numero and Codigo order they had
    // from the query.
    std::stable_sort(out.begin(), out.end(), [](const RequestLine &a, const RequestLine &b) {
        if (a.dtEntrega != b.dtEntrega)
            return a.dtEntrega < b.dtEntrega;
        return a.fornecedor < b.fornecedor;
    });
    return out;
}

} // namespace tav::requests
