/*
 * Loads the open request lines of one order and turns those with a received quantity into purchase
 * lines of an invoice. load reads requisita, asks the supply figures what was delivered, keeps the
 * lines still short, then adds names and default locations from the catalogues. The caller fills
 * in what arrived and hands the same list to registra, which passes the lines one by one to
 * PurchaseRecorder and takes the written ones out of the list.
 */
#include "purchasing/purchases/core/OrderReceipt.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "data/module/Calculated.h"
#include "data/module/Supply.h"
#include "purchasing/core/NumberedDocument.h"
#include "platform/Clock.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QVariant>
#include <algorithm>

namespace tav::purchases {

bool OrderLine::otherSupplier() const { return dm::calc::fold(fornecedor) != dm::calc::fold(forneAntes); }

QList<OrderLine> OrderReceipt::load(const QString &pedidoIn, const QString &fornecedorNota, QString *error)
{
    QList<OrderLine> out;
    const QString pedido = pedidoIn.trimmed();
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT AutoNumero, Numero, Fornecedor, Codigo, Tipo, Pedido, Qtdade, vlpagar, DtEntrega "
                              "FROM requisita WHERE Pedido = :p"),
               {{"p", pedido}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    QList<OrderLine> all;
    QVector<dm::supply::RequestLine> req;
    while (q.next()) {
        // Two suppliers are kept: forneAntes comes from the request row, fornecedor from the
        // invoice being typed. The supply figures are asked with the first one.
        OrderLine l;
        QDate d;
        db::readFields(q, l.autoNumero, l.numero, l.forneAntes, l.codigo, l.tipo, l.pedido, l.qtdade, l.vlpagar,
                              d);
        l.fornecedor = fornecedorNota;
        l.tipo = l.tipo.trimmed().toUpper();
        // A date up to 1900-01-01 counts as no date and leaves dtEntrega invalid; dataFornece
        // below follows the same rule.
        if (d.isValid() && d > QDate(1900, 1, 1))
            l.dtEntrega = d;
        l.data = tav::today();
        all << l;
        req << dm::supply::RequestLine{l.tipo, l.pedido, l.codigo, l.forneAntes, l.qtdade, {}};
    }
    QVector<dm::supply::Figures> figs;
    QString se;
    if (!dm::supply::figures(m_db, req, dm::supply::Scope::Any, &figs, &se) && error)
        *error = se;
    for (int i = 0; i < all.size(); ++i) {
        all[i].qtdFornece = figs[i].qtdFornece;
        if (figs[i].dataFornece.isValid() && figs[i].dataFornece > QDate(1900, 1, 1))
            all[i].dataFornece = figs[i].dataFornece;
        // A line stays while more was requested than delivered: 10 requested and 4 delivered stays
        // with 6 open, 10 and 10 drops out.
        if (all[i].qtdade > all[i].qtdFornece)
            out << all[i];
    }
    // Names and default locations, one statement per kind present.
    for (const ItemKind *k : itemkind::all()) {
        QStringList ph;
        QVariantMap b;
        for (const OrderLine &l : out)
            if (l.tipo == QString(k->letter) && !l.codigo.isNull()) {
                // The map's size numbers the placeholders c0, c1 and so on, so names and bound
                // values stay in step.
                const QString p = QStringLiteral("c%1").arg(b.size());
                ph << QLatin1Char(':') + p;
                b.insert(p, l.codigo);
            }
        if (ph.isEmpty())
            continue;
        db::Query c(m_db);
        c.setForwardOnly(true);
        // A failed lookup does not stop the load: the lines of this kind stay in the list without
        // name and default location.
        if (!c.run(QStringLiteral("SELECT Codigo, Nome, Localizacao FROM %1 WHERE Codigo IN (%2)")
                       .arg(db::quoteIdentifier(k->catalogue), ph.join(QStringLiteral(", "))),
                   b))
            continue;
        QHash<QString, QPair<QString, QString>> found;
        while (c.next())
            found.insert(dm::calc::fold(c.value(0)), {c.value(1).toString(), c.value(2).toString()});
        for (OrderLine &l : out)
            if (l.tipo == QString(k->letter)) {
                const auto it = found.constFind(dm::calc::fold(l.codigo));
                if (it != found.cend()) {
                    l.nomeItem = it->first;
                    l.local = it->second;
                }
            }
    }
    QCollator coll(QLocale(QLocale::Portuguese, QLocale::Brazil));
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    // Kind first, then name by Brazilian Portuguese collation without regard to case; the stable
    // sort leaves equal names in the order they were read.
    std::stable_sort(out.begin(), out.end(), [&](const OrderLine &a, const OrderLine &b) {
        if (a.tipo != b.tipo)
            return a.tipo < b.tipo;
        return coll.compare(a.nomeItem, b.nomeItem) < 0;
    });
    return out;
}

ReceiptResult OrderReceipt::registra(const NotaCompra &nota, const QString &pedido, QList<OrderLine> *lines)
{
    ReceiptResult r;
    if (pedido.trimmed().isEmpty()) {
        r.error = QStringLiteral("Número do pedido não informado!");
        return r;
    }
    if (lines->isEmpty()) {
        r.error = QStringLiteral("Nenhum item para este pedido!");
        return r;
    }
    PurchaseRecorder rec(m_db);
    // The index moves on only past skipped lines. After removeAt(i) the next line already stands
    // at i, so an increment there would pass over it.
    for (int i = 0; i < lines->size();) {
        const OrderLine &o = (*lines)[i];
        // Written as a negation so that a NaN is skipped as well as zero and negative quantities.
        if (!(o.recebido > 0)) {
            ++i;
            continue;
        }
        PurchaseLine l;
        l.kind = itemkind::fromLetter(o.tipo);
        l.notaFiscal = nota.notaFiscal;
        l.fornecedor = nota.fornecedor;
        l.documentoCompra = nota.documentoCompra;
        l.contrato = nota.contrato;
        l.withInvoiceDocument = true;
        l.venctoNota = nota.venctoNota;
        l.caminhoDocumento = nota.caminhoDocumento;
        l.data = o.data;
        l.codigo = o.codigo;
        l.pedido = o.pedido;
        l.fabricante = o.fabricante;
        l.local = o.local;
        l.quantidade = o.recebido;
        l.valUnitario = o.vlpagar;
        if (o.tipo == QLatin1String("E")) {
            l.ca = o.ca;
            l.dataca = o.dataca;
        }
        l.units = o.units;
        // autoNumero names the request row this receipt belongs to, since the same code may appear
        // more than once in an order.
        const RecordResult res = rec.registraLinhaPedido(l, o.autoNumero);
        if (!res.ok) {
            r.error = QStringLiteral("%1 (%2): %3").arg(o.codigo, o.nomeItem, res.error);
            return r;
        }
        ++r.registered;
        // The reference o ends its life here, so nothing may read it after the removal. As written
        // lines are gone from the list, calling again after a failure starts with what is left and
        // does not record them twice.
        lines->removeAt(i);
    }
    // Also reached when no line had a received quantity; registered is then 0.
    r.ok = true;
    return r;
}

} // namespace tav::purchases
