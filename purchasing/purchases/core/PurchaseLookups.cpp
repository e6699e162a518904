/*
 * Runs the purchase windows' look-ups as plain SELECTs on the one database handle the object
 * holds, keeping no results between calls. Item and history queries take their table and columns
 * from the item kind, while the code searched for is a bound value. Open requisitions are read
 * first and then measured in one batch by dm::supply, and ordersOf narrows that finished list to
 * one supplier without touching the database. A query that fails gives the same empty result as
 * one that finds nothing, so callers cannot tell the two apart.
 */
#include "purchasing/purchases/core/PurchaseLookups.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "data/module/Calculated.h"
#include "data/module/Supply.h"
#include "purchasing/core/NumberedDocument.h"

#include <QUrl>
#include <algorithm>

namespace tav::purchases {

namespace {
// Table and column names cannot be bound as parameters, so those taken from the kind are quoted
// before going into the SQL text.
QString t(const QString &n) { return db::quoteIdentifier(n); }
} // namespace

ItemInfo PurchaseLookups::item(const ItemKind &kind, const QString &codigo)
{
    ItemInfo i;
    db::Query q(m_db);
    // A failed query and an unknown code both return here with found still false and the other
    // fields at their defaults.
    if (!q.run(QStringLiteral("SELECT Codigo, Nome, Localizacao, Quantidade, %1, %2 FROM %3 WHERE Codigo = :c")
                   .arg(t(kind.purchaseData), t(kind.notesColumn), t(kind.catalogue)),
               {{"c", codigo}})
        || !q.next())
        return i;
    i.found = true;
    db::readFields(q, i.codigo, i.nome, i.localizacao, i.quantidade, i.dados, i.observacao);
    i.ultimoValor = dm::calc::ultimoValor(m_db, kind.letter.toLatin1(), i.codigo);
    return i;
}

QList<OpenRequisition> PurchaseLookups::openRequisitions(const ItemKind &kind, const QString &codigo)
{
    QList<OpenRequisition> all, out;
    db::Query q(m_db);
    q.setForwardOnly(true);
    // The supplier name comes from a subselect rather than a join, so a requisition with an
    // unknown supplier code still appears, and none appears twice.
    if (!q.run(QStringLiteral("SELECT r.AutoNumero, r.Numero, r.Fornecedor, r.Pedido, r.Qtdade, r.DtEntrega, "
                              "(SELECT f.Nome FROM fornecedores f WHERE f.Codigo = r.Fornecedor LIMIT 1) "
                              "FROM requisita r WHERE r.Codigo = :c AND r.Tipo = :t ORDER BY r.DtEntrega, r.Fornecedor"),
               {{"c", codigo}, {"t", QString(kind.letter)}}))
        return out;
    QVector<dm::supply::RequestLine> lines;
    while (q.next()) {
        OpenRequisition r;
        db::readFields(q, r.autoNumero, r.numero, r.fornecedor, r.pedido, r.qtdade, r.dtEntrega,
                              r.nomeFornecedor);
        all << r;
        // all and lines grow together because figs is later read by the same index; skipping a row
        // in only one of them would pair figures with the wrong requisition.
        lines << dm::supply::RequestLine{QString(kind.letter), r.pedido, codigo, r.fornecedor, r.qtdade, r.dtEntrega};
    }
    QVector<dm::supply::Figures> figs;
    dm::supply::figures(m_db, lines, dm::supply::Scope::Own, &figs);
    // Dates up to and including 1 January 1900 count as no date and leave here as an invalid
    // QDate.
    const QDate floor(1900, 1, 1);
    for (int i = 0; i < all.size(); ++i) {
        // With 10 requested, 10 supplied drops the line, while 7 supplied keeps it and falta()
        // gives 3.
        if (figs[i].qtdFornece >= all[i].qtdade)
            continue;
        OpenRequisition r = all[i];
        r.qtdFornece = figs[i].qtdFornece;
        r.atraso = figs[i].atraso;
        if (figs[i].dataFornece.isValid() && figs[i].dataFornece > floor)
            r.dataFornece = figs[i].dataFornece;
        // Cleared only now, after the sort and the supply figures have used the stored date.
        if (!(r.dtEntrega.isValid() && r.dtEntrega > floor))
            r.dtEntrega = QDate();
        out << r;
    }
    return out;
}

QStringList PurchaseLookups::ordersOf(const QList<OpenRequisition> &open, const QString &fornecedor)
{
    QStringList out;
    // Both codes are folded before comparing. An order with two open lines for this supplier is
    // listed twice.
    for (const OpenRequisition &r : open)
        if (dm::calc::fold(r.fornecedor) == dm::calc::fold(fornecedor) && !r.pedido.isEmpty())
            out << r.pedido;
    return out;
}

QStringList PurchaseLookups::historyHeadings(const ItemKind &kind)
{
    // The order must match the SELECT for the same kind in history(), which pairs values with
    // headings by position alone.
    if (kind.letter == QLatin1Char('E'))
        return {"Data", "Nota Fiscal", "Vencto", "Fornecedor", "Nome fornecedor", "Qtd", "Valor", "Pedido", "Contrato", "CA",
                "Validade CA", "Fabricante"};
    if (kind.letter == QLatin1Char('I'))
        return {"Data", "Nota Fiscal", "Vencto", "Fornecedor", "Pedido", "Dctº compra", "NF Remessa", "Valor", "Qtd"};
    return {"Data", "NF", "Vencto", "Fornecedor", "Qtd", "Valor", "Pedido", "Dctº compra", "Contrato"};
}

QVector<QVector<QVariant>> PurchaseLookups::history(const ItemKind &kind, const QString &codigo)
{
    QVector<QVector<QVariant>> rows;
    const QString name = QStringLiteral("(SELECT f.Nome FROM fornecedores f WHERE f.Codigo = a.Fornecedor LIMIT 1)");
    QString sql;
    QVariantMap b{{"c", codigo}};
    if (kind.letter == QLatin1Char('E'))
        sql = QStringLiteral("SELECT a.Data, a.NotaFiscal, a.VenctoNota, a.Fornecedor, %1, a.Qtdade, a.ValUnitario, a.Pedido, "
                             "a.Contrato, a.CA, a.Dataca, a.Fabricante FROM aquisicoes a WHERE a.Item = :c AND a.Tipo = 'E' "
                             "ORDER BY a.Data DESC").arg(name);
    else if (kind.letter == QLatin1Char('I'))
        sql = QStringLiteral("SELECT a.Data, a.NotaFiscal, a.VenctoNota, %1, a.Pedido, a.DocumentoCompra, a.NFRemessa, "
                             "a.ValUnitario, a.Quantidade FROM comprainsumos a WHERE a.Codigo = :c ORDER BY a.Data DESC").arg(name);
    else
        sql = QStringLiteral("SELECT a.Data, a.NotaFiscal, a.VenctoNota, %1, a.Qtdade, a.ValUnitario, a.Pedido, "
                             "a.DocumentoCompra, a.Contrato FROM aquisicoes a WHERE a.Item = :c AND a.Tipo = 'F' "
                             "ORDER BY a.Data DESC").arg(name);
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(sql, b))
        return rows;
    // The heading count decides how many values are copied, so a column added to a SELECT without
    // its heading is silently dropped.
    const int n = historyHeadings(kind).size();
    while (q.next()) {
        QVector<QVariant> r;
        for (int i = 0; i < n; ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

QStringList PurchaseLookups::contracts()
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Contrato FROM contratos ORDER BY Contrato")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QString PurchaseLookups::defaultCaLookupAddress()
{
    return QStringLiteral("https://caepi.mte.gov.br/internet/ConsultaCAInternet.aspx");
}

QString PurchaseLookups::caLookupAddress(QString *why)
{
    // Cleared first, so a message left from an earlier call cannot be taken for a refusal of this
    // one.
    if (why)
        why->clear();
    QString address;
    db::Query q(m_db);
    // The default replaces a failed query, a missing row or a NULL; a stored blank is kept and
    // refused below.
    if (q.run(QStringLiteral("SELECT LocalConsultaCA FROM numeros ORDER BY registro LIMIT 1")) && q.next()
        && !q.value(0).isNull())
        address = q.value(0).toString().trimmed();
    else
        address = defaultCaLookupAddress();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address typed without its scheme is refused, as is one with a scheme but no host.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        if (why)
            *why = QStringLiteral("O endereço de consulta de CA \"%1\" não é um endereço http ou https; ajuste-o nos "
                                  "parâmetros do sistema.").arg(address);
        return {};
    }
    return url.toString();
}

} // namespace tav::purchases
