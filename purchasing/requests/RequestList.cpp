/*
 * Finds the requests of a period, gathers the lines of the chosen ones and lays them out as a
 * printed list with optional signature blocks. periodoPadrao proposes the dates, atualiza turns
 * them into entries, linhas turns checked entries into rows with supply and last purchase figures,
 * and relatorio builds the report from those rows without touching the database. The signature
 * captions take a separate path: they live in the first company row, where they are filled, read
 * and written one column at a time. The only state kept between calls is the connection.
 */
#include "purchasing/requests/RequestList.h"

#include "purchasing/core/NumberedDocument.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/module/Calculated.h"
#include "data/module/Supply.h"
#include "platform/Days.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

#include <QPainter>
#include <QVariant>

namespace tav::requests {

namespace {
// The index is the caption number everywhere: the same i picks the column here, the default text,
// the date line and the on/off flag in ListOptions::blocos.
const std::array<QString, 4> kColumns{QStringLiteral("nome1"), QStringLiteral("nome2"), QStringLiteral("nome3"),
                                      QStringLiteral("nome4")};
const std::array<QString, 4> kDateLines{QStringLiteral("Solicitado em, _____/_____/______"),
                                        QStringLiteral("Autorizado em,_____/_____/______"),
                                        QStringLiteral("Visto em,_____/_____/______"),
                                        QStringLiteral("Visto em,_____/_____/______")};
} // namespace

QString ListEntry::text() const
{
    return QString::number(numero) + QStringLiteral(" - ") + shownDate(data)
        + QStringLiteral(" - ") + fornecedor + QStringLiteral(" - ") + nomeFornecedor;
}

const std::array<QString, 4> &RequestList::legendasPadrao()
{
    static const std::array<QString, 4> d{QStringLiteral("RESPONSÁVEL PELA SOLICITAÇÃO"),
                                          QStringLiteral("RESPONSÁVEL PELA AUTORIZAÇÃO"),
                                          QStringLiteral("RESPONSÁVEL PELA ÁREA"), QStringLiteral("SETOR FINANCEIRO")};
    return d;
}

// First means lowest by Empresa, the same order legendas reads by, so captions are written to the
// row they are read from. A failed query and an empty table both give an empty string, which the
// writers take as nothing to update.
QString RequestList::primeiraEmpresa()
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Empresa FROM empresa ORDER BY Empresa LIMIT 1")) && q.next())
        return q.value(0).toString();
    return {};
}

bool RequestList::preencheLegendas()
{
    const QString e = primeiraEmpresa();
    if (e.isEmpty())
        return false;
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        db::Query q(m_db);
        // The query stands before "&& ok" so that it runs even after an earlier caption failed;
        // swapped round, one failure would skip the rest. The emptiness test sits in the WHERE
        // clause, so a caption filled in meanwhile is not overwritten.
        ok = q.run(QStringLiteral("UPDATE empresa SET %1 = :d WHERE Empresa = :e AND (%1 IS NULL OR %1 = '')")
                       .arg(db::quoteIdentifier(kColumns[i])),
                   {{QStringLiteral("d"), legendasPadrao()[i]}, {QStringLiteral("e"), e}})
            && ok;
    }
    return ok;
}

// A failed query or a missing company row leaves four empty captions; the defaults are not
// substituted here, so preencheLegendas has to run first if they are wanted.
std::array<QString, 4> RequestList::legendas()
{
    std::array<QString, 4> out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT nome1, nome2, nome3, nome4 FROM empresa ORDER BY Empresa LIMIT 1")) && q.next())
        for (int i = 0; i < 4; ++i)
            out[i] = q.value(i).toString();
    return out;
}

bool RequestList::gravaLegenda(int n, const QString &texto)
{
    // Checked before n is used as an index into kColumns.
    if (n < 0 || n > 3)
        return false;
    const QString e = primeiraEmpresa();
    db::Query q(m_db);
    // A column name cannot be a bound value, so it is quoted into the statement, while the text is
    // bound and cut to its first 50 characters. With no company row the result is false.
    return !e.isEmpty()
        && q.run(QStringLiteral("UPDATE empresa SET %1 = :t WHERE Empresa = :e").arg(db::quoteIdentifier(kColumns[n])),
                 {{QStringLiteral("t"), texto.left(50)}, {QStringLiteral("e"), e}});
}

QPair<QDate, QDate> RequestList::periodoPadrao(const QDate &today)
{
    QDate de, ate;
    db::Query q(m_db);
    // These are the dates of the lowest and highest request numbers, not the smallest and largest
    // dates. On an empty table both subqueries give NULL, which reads as an invalid date and leads
    // to the fallbacks below.
    if (q.run(QStringLiteral("SELECT (SELECT Data FROM regrequisita ORDER BY Numero LIMIT 1), "
                             "(SELECT Data FROM regrequisita ORDER BY Numero DESC LIMIT 1)"))
        && q.next()) {
        de = q.value(0).toDate();
        ate = q.value(1).toDate();
    }
    return {de.isValid() ? de : today.addDays(-7), ate.isValid() ? ate : today};
}

QList<ListEntry> RequestList::atualiza(const QDate &de, const QDate &ate, QString *error)
{
    QList<ListEntry> out;
    db::Query q(m_db);
    // A request whose lines go to two suppliers yields two entries, and one without lines yields
    // none because of the inner join. The supplier name is not part of the grouping, hence the
    // MAX; a code missing from fornecedores still gives an entry, with an empty name.
    if (!numbered::runOrTell(q, QStringLiteral("SELECT g.Numero, r.Fornecedor, g.Data, MAX(f.Nome) FROM regrequisita g "
                                               "JOIN requisita r ON r.Numero = g.Numero LEFT JOIN fornecedores f ON f.Codigo = r.Fornecedor "
                                               "WHERE g.Data >= :de AND g.Data <= :ate GROUP BY g.Numero, r.Fornecedor, g.Data "
                                               "ORDER BY g.Numero, r.Fornecedor"),
                                {{QStringLiteral("de"), de}, {QStringLiteral("ate"), ate}}, error))
        return out;
    while (q.next())
        out << ListEntry{q.value(0).toInt(), q.value(1).toString(), q.value(3).toString(), q.value(2).toDate()};
    return out;
}

QList<RequestList::Row> RequestList::linhas(const QList<ListEntry> &checked, QString *error)
{
    QList<Row> out;
    if (checked.isEmpty())
        return out;
    QStringList parts;
    QVariantMap b;
    // Each checked entry becomes its own SELECT with its own bind names: entry 0 uses :n0 and :f0,
    // entry 1 uses :n1 and :f1. AutoNumero is selected so that two lines alike in everything else
    // survive the UNION, while an entry passed twice does not double its lines.
    for (int i = 0; i < checked.size(); ++i) {
        parts << QStringLiteral("SELECT r.AutoNumero, r.Numero, r.Fornecedor, r.Codigo, r.Tipo, r.Pedido, r.Qtdade, "
                                "r.vlpagar, r.DtEntrega, r.Observacao, g.Data, g.Aplicabilidade, g.Observacao AS geral, "
                                "g.formapagto FROM requisita r JOIN regrequisita g ON g.Numero = r.Numero "
                                "WHERE r.Numero = :n%1 AND r.Fornecedor <=> :f%1")
                     .arg(i);
        b.insert(QStringLiteral("n%1").arg(i), checked[i].numero);
        // An empty supplier in the entry stands for NULL in the line, so it is bound as a typed
        // null; the <=> above then matches NULL with NULL, which a plain = would never do.
        b.insert(QStringLiteral("f%1").arg(i),
                 checked[i].fornecedor.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(checked[i].fornecedor));
    }
    db::Query q(m_db);
    // Each catalogue is joined only for its own Tipo letter, so at most one of the three supplies
    // values and COALESCE picks that one. The selected order matters: u.* takes columns 0 to 13,
    // and the five after it are read by position below.
    if (!numbered::runOrTell(q, QStringLiteral("SELECT u.*, f.Nome, COALESCE(i.Nome, e.Nome, s.Nome), COALESCE(i.CodCompra, e.CodCompra), "
                                               "COALESCE(i.Quantidade, e.Quantidade, s.Quantidade), COALESCE(i.UnitBase, e.UnitBase, s.UnitBase) "
                                               "FROM (")
                                    + parts.join(QStringLiteral(" UNION "))
                                    + QStringLiteral(") u LEFT JOIN fornecedores f ON f.Codigo = u.Fornecedor "
                                                     "LEFT JOIN itens i ON u.Tipo = 'F' AND i.Codigo = u.Codigo "
                                                     "LEFT JOIN epi e ON u.Tipo = 'E' AND e.Codigo = u.Codigo "
                                                     "LEFT JOIN insumos s ON u.Tipo = 'I' AND s.Codigo = u.Codigo "
                                                     "ORDER BY u.Fornecedor, u.Numero, u.AutoNumero"),
                                b, error))
        return out;
    QVector<dm::supply::RequestLine> keys;
    QList<QVariant> bases;
    while (q.next()) {
        Row r;
        // Reading starts at column 1, past AutoNumero, and the fifteen fields end at column 15;
        // columns 16 to 18 are read by hand. A column added to the SELECTs shifts all these
        // numbers.
        db::readFieldsFrom(q, 1, r.numero, r.fornecedor, r.codigo, r.tipo, r.pedido, r.qtdade, r.vlpagar, r.dtEntrega,
                              r.observacao, r.data, r.aplicabilidade, r.geral, r.formapagto, r.nomeFornecedor,
                              r.nomeItem);
        // The query selects no purchase code for insumos, so these rows get a single blank.
        r.codCompra = r.tipo == QLatin1String("I") ? QStringLiteral(" ") : q.value(16).toString();
        r.qtEstoque = q.value(17).toDouble();
        // bases, keys and out grow together, and the index alone links a row to its base value and
        // its supply figures. Skipping or sorting rows in only one of them would mix up lines.
        bases << q.value(18);
        keys.push_back({r.tipo, r.pedido, r.codigo, r.fornecedor, r.qtdade, r.dtEntrega});
        out << r;
    }
    QVector<dm::supply::Figures> figs;
    // A failure here is reported through error but does not drop the rows; a row without a figure
    // keeps its zeros and an empty date.
    dm::supply::figures(m_db, keys, dm::supply::Scope::Own, &figs, error);
    for (int i = 0; i < out.size() && i < figs.size(); ++i) {
        out[i].qtdFornece = figs[i].qtdFornece;
        out[i].dataFornece = figs[i].dataFornece;
        out[i].recebido = figs[i].recebido;
        out[i].atraso = figs[i].atraso;
    }
    // The last purchase is looked up once per kind for all its codes instead of once per row.
    // QLatin1String gets the length 1 because k is a single character with no terminator after it.
    for (const char k : {'F', 'E', 'I'}) {
        QStringList codes;
        for (const Row &r : out)
            if (r.tipo == QLatin1String(&k, 1))
                codes << r.codigo;
        if (codes.isEmpty())
            continue;
        codes.removeDuplicates();
        const auto last = dm::calc::lastPurchaseOf(m_db, k, codes);
        for (int i = 0; i < out.size(); ++i) {
            if (out[i].tipo != QLatin1String(&k, 1))
                continue;
            // The code is folded to match the keys of the lookup result. Without a purchase,
            // ultimoValor gets a null value beside the row's UnitBase, and the date stays empty.
            const auto p = last.constFind(dm::calc::fold(out[i].codigo));
            out[i].ultimoValor = dm::calc::ultimoValor(bases.value(i), p != last.cend() ? p->valor : QVariant());
            out[i].ultimaData = p != last.cend() ? p->data.toDate() : QDate();
        }
    }
    return out;
}

reporting::ReportKey RequestList::chaveRelatorio()
{
    reporting::ReportKey key;
    key.numero = 81;
    key.nome = QStringLiteral("Relato");
    key.tituloPadrao = QStringLiteral("RELAÇÃO DE SOLICITAÇÕES");
    return key;
}

report::Report RequestList::relatorio(const QList<Row> &rows, const ListOptions &o, const std::array<QString, 4> &legendas)
{
    using namespace report;
    Report rep;
    rep.name = QStringLiteral("Relato");
    rep.orientation = QPageLayout::Landscape;
    // Names and values are paired by position, so a field added here needs its value at the same
    // place in the list below. Fornecedor, Numero and Aplicabilidade have no column of their own
    // but are needed by the group keys and headers.
    const QStringList fields{"Numero", "Data", "Tipo", "Codigo", "NomeItem", "CodCompra", "Pedido", "QtEstoque",
                             "DtEntrega", "Qtdade", "vlpagar", "VlTotal", "QtdFornece", "DataFornece", "Atraso",
                             "UltimoValor", "UltimaData", "Observacao", "Fornecedor", "NomeFornecedor",
                             "Aplicabilidade", "formapagto"};
    QVector<Values> values;
    for (const Row &r : rows)
        values.push_back({r.numero, r.data, r.tipo, r.codigo, r.nomeItem, r.codCompra, r.pedido, r.qtEstoque,
                          r.dtEntrega, r.qtdade, r.vlpagar, r.vlTotal(), r.qtdFornece, r.dataFornece, r.atraso,
                          r.ultimoValor, r.ultimaData, r.observacao, r.fornecedor, r.nomeFornecedor,
                          r.aplicabilidade, r.formapagto});
    Section &s = rep.addSection(std::make_shared<ListRowSource>(fields, values));
    // A right-aligned column is followed by a gap, so its figures never run into
    // the date or heading beside it.
    s.field(QStringLiteral("Data"), QStringLiteral("Data"), 0, 17, Align::Left, Format::Date)
        .field(QStringLiteral("Tipo"), QStringLiteral("Tipo"), 17, 7)
        .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 24, 16)
        .field(QStringLiteral("Descrição do item"), QStringLiteral("NomeItem"), 40, 44)
        .field(QStringLiteral("Código compra"), QStringLiteral("CodCompra"), 85, 24)
        .field(QStringLiteral("Pedido"), QStringLiteral("Pedido"), 110, 22);
    // Column positions are fixed in millimetres, so leaving this one out keeps 132 to 146 blank
    // and moves nothing else.
    if (o.qtdEstoque)
        s.field(QStringLiteral("Qt Estoq"), QStringLiteral("QtEstoque"), 132, 14, Align::Right, Format::Decimal2);
    s.field(QStringLiteral("Dt Entrega"), QStringLiteral("DtEntrega"), 148, 17, Align::Left, Format::Date)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Qtdade"), 165, 13, Align::Right, Format::Decimal2)
        .field(QStringLiteral("Vl Pagar"), QStringLiteral("vlpagar"), 178, 17, Align::Right, Format::Money)
        .field(QStringLiteral("Vl Total"), QStringLiteral("VlTotal"), 195, 21, Align::Right, Format::Money)
        .field(QStringLiteral("Fornecida"), QStringLiteral("QtdFornece"), 216, 14, Align::Right, Format::Decimal2)
        .field(QStringLiteral("Dt Fornec"), QStringLiteral("DataFornece"), 232, 17, Align::Left, Format::Date)
        .field(QStringLiteral("Atraso"), QStringLiteral("Atraso"), 249, 9, Align::Right, Format::Integer);
    if (o.ultimoPreco)
        s.field(QStringLiteral("Último Valor"), QStringLiteral("UltimoValor"), 260, 17, Align::Right, Format::Money)
            .field(QStringLiteral("Últ data"), QStringLiteral("UltimaData"), 260, 17, Align::Left, Format::Date);
    numbered::addNotesCell(s, 277, 1);
    // The last-date column sits under the last value on its own line.
    if (o.ultimoPreco) {
        // back() must still be the UltimaData heading, the last field added above; a field
        // appended after it would be moved to the second line instead.
        s.columns.back().line = 1;
        s.cells.erase(std::remove_if(s.cells.begin(), s.cells.end(),
                                     [](const Cell &c) { return c.field == QLatin1String("UltimaData"); }),
                      s.cells.end());
        s.cell(QStringLiteral("UltimaData"), 260, 17, Align::Left, Format::Date, 1);
    }
    // linhas sorts by supplier and then by number, so the rows of each group stand together; rows
    // in another order would split a supplier over several groups.
    Group porFornecedor;
    porFornecedor.key = [](const Record &r) { return r.value(QStringLiteral("Fornecedor")); };
    porFornecedor.header = [](const Record &r) {
        return QStringLiteral("Fornecedor: ") + r.value(QStringLiteral("Fornecedor")).toString() + QStringLiteral("  ")
            + r.value(QStringLiteral("NomeFornecedor")).toString();
    };
    Total cf;
    cf.op = Total::Count;
    cf.xMm = 100;
    cf.widthMm = 20;
    cf.format = Format::Integer;
    cf.label = QStringLiteral("Qtdade de itens (FORNECEDOR).................");
    cf.labelWidthMm = 80;
    Total tf;
    tf.field = QStringLiteral("VlTotal");
    tf.xMm = 195; // under "Vl Total"
    tf.widthMm = 21;
    tf.format = Format::Money;
    tf.label = QStringLiteral("Total do fornecedor..................");
    tf.labelWidthMm = 60;
    porFornecedor.totals = {cf, tf};
    Group porNumero;
    porNumero.key = [](const Record &r) { return r.value(QStringLiteral("Numero")); };
    porNumero.header = [](const Record &r) {
        return QStringLiteral("NÚMERO: ") + r.value(QStringLiteral("Numero")).toString() + QStringLiteral("   Aplicação: ")
            + r.value(QStringLiteral("Aplicabilidade")).toString() + QStringLiteral("   Forma pagto: ")
            + r.value(QStringLiteral("formapagto")).toString();
    };
    // Copies keep position, width and format, so the totals of request, supplier and whole report
    // line up under each other and differ only in their labels.
    Total cs = cf, ts = tf;
    cs.label = QStringLiteral("Qtdade de itens (SOLICITAÇÃO).................");
    ts.label = QStringLiteral("Total da solicitação..................");
    porNumero.totals = {cs, ts};
    s.groups = {porFornecedor, porNumero};
    Total cg = cf, tg = tf;
    cg.label = QStringLiteral("Qtdade de itens (GERAL).................");
    tg.label = QStringLiteral("Total geral ..................");
    s.totals = {cg, tg};
    // OBSERVAÇÕES: the notes of the last row printed, as the form always did.
    const QString geral = rows.isEmpty() ? QString() : rows.last().geral;
    Band notes;
    notes.heightMm = 14;
    // The text is captured by value because the band is painted after this method has returned,
    // when rows may be gone. The options and captions of the signature band are copied for the
    // same reason.
    notes.paint = [geral](const BandContext &c) { numbered::paintNotes(c, geral, 277, 10); };
    rep.summaryBands.push_back(notes);
    if (o.assinaturas) {
        Band sig;
        sig.heightMm = 24;
        const ListOptions opt = o;
        sig.paint = [opt, legendas](const BandContext &c) {
            QFont f = c.painter->font();
            f.setPointSizeF(7.5);
            c.painter->setFont(f);
            for (int i = 0; i < 4; ++i) {
                if (!opt.blocos[i])
                    continue;
                // Blocks stand 69 mm apart and are 66 wide, so the fourth runs from 207 to 273. A
                // block switched off leaves its place empty, and the others do not move up.
                const double x = i * 69.0;
                c.painter->drawText(c.mm(x, 0, 66, 4), Qt::AlignCenter, kDateLines[i]);
                c.painter->drawLine(c.mm(x + 3, 14, 60, 0).topLeft(), c.mm(x + 3, 14, 60, 0).topRight());
                c.painter->drawText(c.mm(x, 15, 66, 4), Qt::AlignCenter, legendas[i]);
            }
        };
        rep.summaryBands.push_back(sig);
    }
    return rep;
}

} // namespace tav::requests
