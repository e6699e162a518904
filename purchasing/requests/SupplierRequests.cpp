#include "purchasing/requests/SupplierRequests.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/ItemKind.h"
#include "data/module/Calculated.h"
#include "data/module/Counters.h"
#include "data/module/Supply.h"
#include "purchasing/core/NumberedDocument.h"

#include <QVariant>
#include <algorithm>

namespace tav::requests {

namespace {
const QDate kEpoch(1900, 1, 1);

using numbered::dateOrNull;
using numbered::nullIfEmpty;

Outcome failed(const QString &m)
{
    Outcome o;
    o.message = m;
    return o;
}
Outcome done(int value = 0)
{
    Outcome o;
    o.ok = true;
    o.value = value;
    return o;
}

QString padLeft(const QString &code, int width)
{
    const QString t = code.trimmed();
    return t.size() >= width ? t : QString(width - t.size(), QLatin1Char('0')) + t;
}
} // namespace

QString padSupplier(const QString &code) { return padLeft(code, 5); }
QString padItem(const QString &code) { return padLeft(code, 8); }

bool SupplierRequests::sequential()
{
    return numbered::sequential(m_db, QStringLiteral("SeqRequisita"));
}

Outcome SupplierRequests::novoNumero()
{
    const counters::Result r = counters::take(m_db, QStringLiteral("NumeroRequisita"));
    if (!r.ok)
        return failed(r.error);
    return done(int(r.value));
}

static RequestHeader readHeader(const QSqlQuery &q)
{
    RequestHeader h;
    h.numero = q.value(0).toInt();
    h.data = q.value(1).toDate();
    h.fornecedor = q.value(2).toString();
    h.pedido = q.value(3).toString();
    h.aplicabilidade = q.value(4).toString();
    h.formapagto = q.value(5).toString();
    h.observacao = q.value(6).toString();
    h.nomeFornece = q.value(7).toString();
    return h;
}

static const char *kHeaderSelect =
    "SELECT g.Numero, g.Data, g.Fornecedor, g.Pedido, g.Aplicabilidade, g.formapagto, g.Observacao, f.Nome "
    "FROM regrequisita g LEFT JOIN fornecedores f ON f.Codigo = g.Fornecedor ";

QList<RequestHeader> SupplierRequests::cabecalhos(QString *error)
{
    return numbered::readRows(m_db, QLatin1String(kHeaderSelect) + QStringLiteral("ORDER BY g.Numero"), readHeader,
                              error);
}

std::optional<RequestHeader> SupplierRequests::cabecalho(int numero)
{
    return numbered::readByNumber(m_db, QLatin1String(kHeaderSelect) + QStringLiteral("WHERE g.Numero = :n"), numero,
                                  readHeader);
}

Outcome SupplierRequests::salvaCabecalho(const RequestHeader &h, bool isNew)
{
    if (h.numero <= 0)
        return failed(QStringLiteral("Número de solicitação inválido."));
    if (!values::isOptionalDate(h.data))
        return failed(values::invalidDate());
    const QVariantMap b{{QStringLiteral("n"), h.numero},
                        {QStringLiteral("d"), dateOrNull(h.data)},
                        {QStringLiteral("f"), nullIfEmpty(h.fornecedor)},
                        {QStringLiteral("p"), nullIfEmpty(h.pedido)},
                        {QStringLiteral("a"), nullIfEmpty(h.aplicabilidade)},
                        {QStringLiteral("fp"), nullIfEmpty(h.formapagto)},
                        {QStringLiteral("o"), nullIfEmpty(h.observacao)}};
    const QString sql = isNew
        ? QStringLiteral("INSERT INTO regrequisita (Numero, Data, Fornecedor, Pedido, Aplicabilidade, formapagto, "
                         "Observacao) VALUES (:n, :d, :f, :p, :a, :fp, :o)")
        : QStringLiteral("UPDATE regrequisita SET Data = :d, Fornecedor = :f, Pedido = :p, Aplicabilidade = :a, "
                         "formapagto = :fp, Observacao = :o WHERE Numero = :n");
    return numbered::saveHeader<Outcome>(m_db, sql, b, isNew, h.numero);
}

Outcome SupplierRequests::excluiSolicitacao(int numero)
{
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        db::Query q(m_db);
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

static QStringList distinctValues(QSqlDatabase db, const QString &sql)
{
    QStringList out;
    db::Query q(db);
    if (q.run(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QStringList SupplierRequests::aplicacoes()
{
    return distinctValues(m_db, QStringLiteral("SELECT DISTINCT Aplicabilidade FROM regrequisita WHERE "
                                               "Aplicabilidade IS NOT NULL ORDER BY Aplicabilidade"));
}

QStringList SupplierRequests::formasPagamento()
{
    return distinctValues(m_db, QStringLiteral("SELECT DISTINCT formapagto FROM regrequisita WHERE "
                                               "formapagto IS NOT NULL ORDER BY formapagto"));
}

std::optional<QString> SupplierRequests::nomeFornecedor(const QString &paddedCode)
{
    return numbered::supplierName(m_db, paddedCode);
}

std::optional<SupplierRequests::Item> SupplierRequests::item(const QString &tipo, const QString &codigo)
{
    const ItemKind *k = itemkind::fromLetter(tipo);
    if (!k)
        return std::nullopt;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Nome FROM %1 WHERE Codigo = :c").arg(db::quoteIdentifier(k->catalogue)),
               {{QStringLiteral("c"), codigo}})
        || !q.next())
        return std::nullopt;
    return Item{q.value(0).toString(), dm::calc::ultimoValor(m_db, k->letter.toLatin1(), codigo)};
}

RequestLine SupplierRequests::novaLinha(const RequestHeader &h)
{
    RequestLine l;
    l.numero = h.numero;
    l.fornecedor = h.fornecedor;
    l.tipo = QStringLiteral("E");
    l.pedido = h.pedido.trimmed().isEmpty() ? QString::number(h.numero) : h.pedido;
    return l;
}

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
        l.autoNumero = q.lastInsertId().toInt();
        return done(l.autoNumero);
    }
    b.insert(QStringLiteral("a"), l.autoNumero);
    if (!q.run(QStringLiteral("UPDATE requisita SET Numero = :n, Fornecedor = :f, Codigo = :c, Tipo = :t, Pedido = :p, "
                              "Qtdade = :q, vlpagar = :v, DtEntrega = :d, Observacao = :o WHERE AutoNumero = :a"),
               b))
        return failed(db::errorText(q.lastError()));
    return done(l.autoNumero);
}

Outcome SupplierRequests::excluiLinha(int autoNumero)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM requisita WHERE AutoNumero = :a"), {{QStringLiteral("a"), autoNumero}}))
        return failed(db::errorText(q.lastError()));
    return done(autoNumero);
}

Outcome SupplierRequests::limpaLinhas(int numero)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM requisita WHERE Numero = :n AND (Codigo IS NULL OR TRIM(Codigo) = '' "
                              "OR Qtdade IS NULL OR Qtdade = 0 OR Tipo IS NULL OR TRIM(Tipo) = '')"),
               {{QStringLiteral("n"), numero}}))
        return failed(db::errorText(q.lastError()));
    return done(int(q.numRowsAffected()));
}

QList<RequestLine> SupplierRequests::readLines(const QString &where, const QVariantMap &binds, QString *error)
{
    QList<RequestLine> out;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT r.AutoNumero, r.Numero, r.Fornecedor, r.Codigo, r.Tipo, r.Pedido, r.Qtdade, "
                              "r.vlpagar, r.DtEntrega, r.Observacao, f.Nome, "
                              "COALESCE(i.Nome, e.Nome, s.Nome) "
                              "FROM requisita r LEFT JOIN fornecedores f ON f.Codigo = r.Fornecedor "
                              "LEFT JOIN itens i ON r.Tipo = 'F' AND i.Codigo = r.Codigo "
                              "LEFT JOIN epi e ON r.Tipo = 'E' AND e.Codigo = r.Codigo "
                              "LEFT JOIN insumos s ON r.Tipo = 'I' AND s.Codigo = r.Codigo ")
                   + where,
               binds)) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    QVector<dm::supply::RequestLine> keys;
    while (q.next()) {
        RequestLine l;
        l.autoNumero = q.value(0).toInt();
        l.numero = q.value(1).toInt();
        l.fornecedor = q.value(2).toString();
        l.codigo = q.value(3).toString();
        l.tipo = q.value(4).toString();
        l.pedido = q.value(5).toString();
        if (!q.value(6).isNull())
            l.qtdade = q.value(6).toDouble();
        l.vlpagar = q.value(7).toDouble();
        l.dtEntrega = q.value(8).toDate();
        if (l.dtEntrega.isValid() && l.dtEntrega <= kEpoch)
            l.dtEntrega = QDate();
        l.observacao = q.value(9).toString();
        l.nomeFornecedor = q.value(10).toString();
        l.nomeItem = q.value(11).toString();
        out << l;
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
    return q.run(QStringLiteral("UPDATE requisita r JOIN regrequisita g ON g.Numero = r.Numero "
                                "SET r.Fornecedor = g.Fornecedor WHERE r.Fornecedor IS NULL"));
}

QList<RequestLine> SupplierRequests::aReceber(const QString &codigo, QString *error)
{
    const bool todos = codigo.trimmed().isEmpty() || codigo == QLatin1String("00000000");
    QList<RequestLine> all = todos
        ? readLines(QStringLiteral("ORDER BY r.Fornecedor, r.Numero, r.Codigo"), {}, error)
        : readLines(QStringLiteral("WHERE r.Codigo = :c ORDER BY r.Fornecedor, r.Numero, r.Codigo"),
                    {{QStringLiteral("c"), codigo}}, error);
    QList<RequestLine> out;
    for (const RequestLine &l : all)
        if (l.qtdFornece < l.qtdade.value_or(0))
            out << l;
    std::stable_sort(out.begin(), out.end(), [](const RequestLine &a, const RequestLine &b) {
        if (a.dtEntrega != b.dtEntrega)
            return a.dtEntrega < b.dtEntrega;
        return a.fornecedor < b.fornecedor;
    });
    return out;
}

} // namespace tav::requests
