/*
 * Lists the items written off as irrecoverable and ranks the losses by employee, by employee and
 * item, or by item, for print and for spreadsheets. The path starts at query, which builds one
 * statement from the filter; le runs it and adds the unit price and total to each row; rank then
 * sums those rows into RankLine entries, adds the vouchers and sorts them through ordena. So rank
 * needs rows that came from le, or their values count as zero. The remaining methods lay out the
 * same data as report columns or workbook cells. Text keys go through dm::calc::fold wherever they
 * are matched or compared in memory.
 */
#include "reports/custody/history/Irrecoverables.h"

#include "data/Db.h"
#include "data/LoanWriteOffs.h"
#include "data/module/Calculated.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "reports/custody/core/ReportParts.h"

#include <QHash>
#include <QVariant>
#include <algorithm>

namespace tav::custody {
namespace {

// The return history of each kind: table, code column, counter column.
struct Historico {
    const char *letra, *tabela, *codigo, *contador;
};
// The letter is both the value of irrecuperavel.Tipo and the end of the join's alias, giving hE,
// hF and hI. The column names go into the SQL as written, so they must match the tables exactly.
const Historico kHistoricos[] = {
    {"E", "histepi", "EPI", "Contador"},
    {"F", "histdev", "Ferramenta", "Cotador"},
    {"I", "devolveinsumos", "Codigo", "Contador"},
};

// The earliest return-history row of the write-off (same employee, code, date and
// time), joined by its counter: one look-up per row, only in the row's own kind.
QString joinHistoricos()
{
    // For kind E this yields LEFT JOIN histepi hE ON hE.Contador = CASE WHEN i.Tipo = 'E' THEN
    // (SELECT MIN(h.Contador) ...) END. For another kind the CASE gives NULL, which equals
    // nothing, so the write-off stays in the result with empty hE columns. MIN keeps one return
    // row when several share the same employee, code, date and time, which would otherwise repeat
    // the write-off.
    QString s;
    for (const Historico &h : kHistoricos)
        s += QStringLiteral(" LEFT JOIN %1 h%2 ON h%2.%3 = CASE WHEN i.Tipo = '%2' THEN (SELECT MIN(h.%3) FROM %1 h "
                            "WHERE h.%4 = i.Codigo AND h.Matricula = i.Matricula AND h.Data = i.Data AND h.Hora = i.Hora) END")
                 .arg(QLatin1String(h.tabela), QLatin1String(h.letra), QLatin1String(h.contador), QLatin1String(h.codigo));
    return s;
}

// A write-off joins at most the history of its own kind, so the first non-null of the three
// columns is that kind's value. With NumeroResp it becomes COALESCE(hE.NumeroResp, hF.NumeroResp,
// hI.NumeroResp), null when no return was found.
QString doHistorico(const char *coluna)
{
    QStringList c;
    for (const Historico &h : kHistoricos)
        c << QStringLiteral("h%1.%2").arg(QLatin1String(h.letra), QLatin1String(coluna));
    return QStringLiteral("COALESCE(%1)").arg(c.join(QStringLiteral(", ")));
}

// Picks the column from the catalogue alias of the row's kind: ce, cf or ci, as joined in query. A
// row of another kind gets null.
QString doCatalogo(const char *coluna)
{
    return QStringLiteral("CASE i.Tipo WHEN 'E' THEN ce.%1 WHEN 'F' THEN cf.%1 WHEN 'I' THEN ci.%1 END")
        .arg(QLatin1String(coluna));
}

// The vouchers of the return: its instalments plus its first single voucher, each
// found by the vouchers' index on employee, kind, item, date and time.
const char kVales[] =
    "(SELECT COALESCE(SUM(v.ValorVale), 0) FROM vales v WHERE v.Matricula = i.Matricula AND v.Tipo = i.Tipo "
    "AND v.Item = i.Codigo AND v.Data = i.Data AND v.Hora = i.Hora AND v.TipoVV = 'Vale' AND v.NParcela > 0) + "
    "COALESCE((SELECT v.ValorVale FROM vales v WHERE v.Matricula = i.Matricula AND v.Tipo = i.Tipo "
    "AND v.Item = i.Codigo AND v.Data = i.Data AND v.Hora = i.Hora AND v.TipoVV = 'Vale' AND v.NParcela = 0 "
    "ORDER BY v.Contador LIMIT 1), 0)";

QString letraDe(IrrecoverableFilter::Tipo t)
{
    return t == IrrecoverableFilter::Epi ? QStringLiteral("E")
           : t == IrrecoverableFilter::Ferramentas ? QStringLiteral("F") : QStringLiteral("I");
}

// Builds the text that decides which rows share a ranking line. The parts are folded and separated
// by character 1, so employee 1 with kind and code E, 23 cannot run together with another split of
// the same characters. The employee ranking ignores kind and code, and the item ranking ignores
// the employee; rank relies on this when it passes blanks for them.
QString chaveRank(Relacao r, const QString &matricula, const QString &tipo, const QString &codigo)
{
    const QString m = dm::calc::fold(matricula), t = dm::calc::fold(tipo), c = dm::calc::fold(codigo);
    switch (r) {
    case Relacao::RankEmpregado:
        return m;
    case Relacao::RankEmpregadoItem:
        return m + QChar(1) + t + QChar(1) + c;
    default:
        return t + QChar(1) + c;
    }
}

// Compares with the same folding as chaveRank, so two texts that make the same key also compare as
// equal here.
int comparaTexto(const QString &a, const QString &b)
{
    return QString::compare(dm::calc::fold(a), dm::calc::fold(b));
}

} // namespace

// The list is emptied first, so a failed statement returns false with no reasons left over from an
// earlier call.
bool Irrecoverables::motivos(QSqlDatabase db, QStringList *out)
{
    out->clear();
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Motivo FROM motivos WHERE Motivo IS NOT NULL ORDER BY Motivo")))
        return false;
    while (q.next())
        *out << q.value(0).toString();
    return true;
}

// Only builds the text and its bound values; le runs it. The filter's kind and reason are bound,
// not pasted into the SQL.
MiscQuery Irrecoverables::query(const IrrecoverableFilter &f)
{
    MiscQuery q;
    // The catalogue joins test the kind in ON and not in WHERE, so a write-off whose item or
    // employee is no longer registered is still listed, with empty names. The six pieces are put
    // in by a single arg call, so the text of one is not searched for the markers of another.
    QString sql = QStringLiteral("SELECT i.Numero, i.Codigo, i.Data, i.Hora, i.Matricula, i.Quantidade, i.Defeito, i.DataBaixa, "
                                 "i.Tipo, i.Patrimonio, i.Motivo, e.Nome AS NomeEmpregado, e.Dt_Admissao AS DtAdmissao, "
                                 "%1 AS Nome, %2 AS Unidade, %3 AS TermoResp, %4 AS DataEntrega, %5 AS Vales "
                                 "FROM irrecuperavel i LEFT JOIN empregados e ON e.Matricula = i.Matricula "
                                 "LEFT JOIN epi ce ON i.Tipo = 'E' AND ce.Codigo = i.Codigo "
                                 "LEFT JOIN itens cf ON i.Tipo = 'F' AND cf.Codigo = i.Codigo "
                                 "LEFT JOIN insumos ci ON i.Tipo = 'I' AND ci.Codigo = i.Codigo%6 WHERE ")
                      .arg(doCatalogo("Nome"), doCatalogo("Unidade"), doHistorico("NumeroResp"),
                           doHistorico("DataEntrega"), QLatin1String(kVales), joinHistoricos());
    if (f.tipo == IrrecoverableFilter::Todos) {
        // Even with all kinds chosen, rows without a kind are left out: they could match neither a
        // catalogue nor a price.
        sql += QStringLiteral("i.Tipo IS NOT NULL");
    } else {
        sql += QStringLiteral("i.Tipo = :tipo");
        q.binds.insert(QStringLiteral("tipo"), letraDe(f.tipo));
    }
    // Loan write-offs are left out through the shared condition, as they are not charged to an
    // employee.
    sql += QStringLiteral(" AND ") + loanwriteoffs::isEmployeeWriteOff(QStringLiteral("i"));
    if (!f.motivo.isEmpty()) {
        sql += QStringLiteral(" AND i.Motivo = :motivo");
        q.binds.insert(QStringLiteral("motivo"), f.motivo);
    }
    condicaoMatricula(&sql, &q.binds, QStringLiteral("i.Matricula"), f.matricula);
    // The period applies to i.Data, the date also used to find the return and its vouchers, and
    // not to DataBaixa.
    condicaoPeriodo(&sql, &q.binds, QStringLiteral("i.Data"), f.porPeriodo, f.de, f.ate);
    sql += QStringLiteral(" ORDER BY i.Data, i.Codigo, i.Numero");
    q.sql = sql;
    return q;
}

// Runs the query and gives each row two more columns, preco and total. The output is emptied at
// the start and filled only after both the rows and the prices were read, so a failure leaves it
// empty.
bool Irrecoverables::le(reporting::ReportBuild &b, const IrrecoverableFilter &f, reporting::Linhas *out)
{
    *out = reporting::Linhas();
    const MiscQuery q = query(f);
    reporting::Linhas rows;
    if (!b.le(q.sql, q.binds, &rows))
        return false;
    QHash<QChar, QHash<QString, double>> valores;
    // Prices are loaded only for the kinds the filter can return.
    const QList<char> kinds = f.tipo == IrrecoverableFilter::Todos ? QList<char>{'E', 'F', 'I'}
                                                                    : QList<char>{letraDe(f.tipo).at(0).toLatin1()};
    // With no rows there is nothing to price, so the price look-ups are skipped. Otherwise there
    // is one look-up per kind, not one per row.
    if (!rows.isEmpty())
        for (char k : kinds) {
            QSqlError e;
            valores.insert(QChar(k), dm::calc::ultimoValor(b.db(), k, &e));
            if (e.isValid())
                return b.falha(e);
        }
    out->campos = rows.campos;
    // These two names must stay in the order in which the values are appended to each row below.
    out->campos << QStringLiteral("preco") << QStringLiteral("total");
    const int ct = rows.coluna(QStringLiteral("Tipo")), cc = rows.coluna(QStringLiteral("Codigo")),
              cq = rows.coluna(QStringLiteral("Quantidade"));
    out->linhas.reserve(rows.size());
    for (report::Values &v : rows.linhas) {
        const QString letra = v.at(ct).toString().trimmed().toUpper();
        // A blank kind gives a null character, which is not a key of valores, so its price becomes
        // 0 instead of at(0) being read on an empty text.
        const QChar k = letra.isEmpty() ? QChar() : letra.at(0);
        // An item with no known price counts as 0 and stays in the list. Three units at 12.50 give
        // a preco of 12.50 and a total of 37.50.
        const double preco = valores.value(k).value(dm::calc::fold(v.at(cc)), 0.0);
        v << preco << preco * v.at(cq).toDouble();
        // The row is moved out, so rows must not be read after this loop.
        out->linhas << std::move(v);
    }
    return true;
}

// Sums the rows into one line per key, in a single pass, then adds the vouchers and sorts. Two
// rows of employee 10 with quantities 2 and 1 at prices 5 and 20 become one line with total 3 and
// valor 30 in the employee ranking, but two lines in the employee and item ranking if the items
// differ. False comes only from a failed voucher read, and out then holds unsorted lines without
// vouchers.
bool Irrecoverables::rank(reporting::ReportBuild &b, const IrrecoverableFilter &f, Relacao r, OrdemRank o,
                          const reporting::Linhas &rows, QVector<RankLine> *out)
{
    out->clear();
    // Maps each key to its position in out. Positions stay valid when the vector grows, as
    // pointers to its lines would not. They stop being valid once ordena moves the lines, so the
    // sort comes last.
    QHash<QString, int> onde;
    // The columns are found once; a column the rows lack reads as empty.
    auto col = [&](const char *n) { return rows.coluna(QString::fromLatin1(n)); };
    const int cm = col("Matricula"), ct = col("Tipo"), cc = col("Codigo"), ce = col("NomeEmpregado"),
              ca = col("DtAdmissao"), cn = col("Nome"), cq = col("Quantidade"), cp = col("preco");
    for (const report::Values &v : rows.linhas) {
        // A missing column has a negative index; the bounds test turns it into an empty value,
        // which reads as blank text or zero.
        auto at = [&v](int c) { return c >= 0 && c < v.size() ? v.at(c) : QVariant(); };
        const QString m = at(cm).toString();
        const QString t = at(ct).toString();
        const QString c = at(cc).toString();
        const QString key = chaveRank(r, m, t, c);
        auto it = onde.find(key);
        if (it == onde.end()) {
            it = onde.insert(key, int(out->size()));
            out->append(RankLine());
        }
        // The reference is taken after any append, because growing the vector may move its lines.
        RankLine &l = (*out)[*it];
        // Only the fields that belong to the ranking are filled, the others stay at their
        // defaults. Each row writes them again, so the last row of the key decides the name and
        // spelling shown.
        if (r != Relacao::RankItem) {
            l.matricula = m;
            l.empregado = at(ce).toString();
            l.dtAdmissao = at(ca);
        }
        if (r != Relacao::RankEmpregado) {
            l.tipo = t;
            l.codigo = c;
            l.nomeItem = at(cn).toString();
        }
        // total adds up quantities, valor adds up quantity times unit price.
        const double q = at(cq).toDouble();
        l.total += q;
        l.valor += q * at(cp).toDouble();
    }
    if (!out->isEmpty()) {
        // Every "Vale" voucher of the key and period, in one grouped statement.
        QVariantMap binds;
        // All three forms return the same four columns: employee, kind, item and sum. The unused
        // ones are blank, and chaveRank does not read them for that ranking, so one loop serves
        // all three.
        QString sql = QStringLiteral("SELECT %1, SUM(v.ValorVale) FROM vales v WHERE v.TipoVV = 'Vale'")
                          .arg(r == Relacao::RankEmpregado       ? QStringLiteral("v.Matricula, '', ''")
                               : r == Relacao::RankEmpregadoItem ? QStringLiteral("v.Matricula, v.Tipo, v.Item")
                                                                 : QStringLiteral("'', v.Tipo, v.Item"));
        // The item key holds no employee, so the vouchers must be narrowed here before they are
        // summed. In the other two rankings the employee is part of the key, and vouchers of
        // employees outside the filter simply find no line.
        if (r == Relacao::RankItem)
            condicaoMatricula(&sql, &binds, QStringLiteral("v.Matricula"), f.matricula);
        condicaoPeriodo(&sql, &binds, QStringLiteral("v.Data"), f.porPeriodo, f.de, f.ate);
        sql += r == Relacao::RankEmpregado       ? QStringLiteral(" GROUP BY v.Matricula")
               : r == Relacao::RankEmpregadoItem ? QStringLiteral(" GROUP BY v.Matricula, v.Tipo, v.Item")
                                                 : QStringLiteral(" GROUP BY v.Tipo, v.Item");
        reporting::Linhas vales;
        if (!b.le(sql, binds, &vales))
            return false;
        for (const report::Values &v : vales.linhas) {
            // Vouchers whose key has no write-off line are dropped; they never create a line. The
            // sum is added rather than assigned, because groups the database keeps apart may fold
            // to the same key.
            const auto it = onde.constFind(chaveRank(r, v.at(0).toString(), v.at(1).toString(), v.at(2).toString()));
            if (it != onde.constEnd())
                (*out)[*it].vales += v.at(3).toDouble();
        }
    }
    ordena(r, o, out);
    return true;
}

// Sorts by the chosen order and settles ties by the ranking's own key. Lines made by rank have
// distinct keys, so the result does not depend on their order before the sort, although std::sort
// does not keep equal elements in place.
void Irrecoverables::ordena(Relacao r, OrdemRank o, QVector<RankLine> *lines)
{
    // Compares only the parts that the ranking fills: employee first, then kind, then code.
    auto porChave = [r](const RankLine &a, const RankLine &b) {
        if (r != Relacao::RankItem)
            if (const int c = comparaTexto(a.matricula, b.matricula))
                return c < 0;
        if (r != Relacao::RankEmpregado) {
            if (const int c = comparaTexto(a.tipo, b.tipo))
                return c < 0;
            if (const int c = comparaTexto(a.codigo, b.codigo))
                return c < 0;
        }
        return false;
    };
    // The item ranking has no employee to sort by and is put in order of quantity whatever order
    // was asked for.
    if (r == Relacao::RankItem)
        o = OrdemRank::Total;
    std::sort(lines->begin(), lines->end(), [&](const RankLine &a, const RankLine &b) {
        switch (o) {
        // Needs no test of its own, since porChave already starts with the employee's number.
        case OrdemRank::Matricula:
            break;
        case OrdemRank::Empregado:
            if (const int c = comparaTexto(a.empregado, b.empregado))
                return c < 0;
            // Within one employee's name the items follow their names; without this step they
            // would follow kind and code.
            if (r == Relacao::RankEmpregadoItem)
                if (const int c = comparaTexto(a.nomeItem, b.nomeItem))
                    return c < 0;
            break;
        // Quantity and value run from largest to smallest, unlike the text orders. Lines with
        // totals 8, 5 and 5 put the 8 first and leave the two fives to porChave.
        case OrdemRank::Total:
            if (a.total != b.total)
                return a.total > b.total;
            break;
        case OrdemRank::Valor:
            if (a.valor != b.valor)
                return a.valor > b.valor;
            break;
        }
        return porChave(a, b);
    });
}

// Indexed by the number of the Relacao value, as are the title tables below, so a new or moved
// value there needs the same change in each of these arrays.
QString Irrecoverables::nomeRelatorio(Relacao r)
{
    static const char *const n[] = {"Relato", "RelatoTotal", "RelatoItens", "Reporte"};
    return QString::fromLatin1(n[int(r)]);
}

QString Irrecoverables::tituloRelatorio(Relacao r)
{
    static const char *const n[] = {"ITENS IRRECUPERÁVEIS", "ITENS IRRECUPERÁVEIS - RANK DE PERDAS",
                                    "ITENS IRRECUPERÁVEIS - RANK DE PERDAS", "ITENS IRRECUPERÁVEIS - RANK DE PRODUTOS"};
    return QString::fromUtf8(n[int(r)]);
}

// Lays out the detailed list, two lines per write-off, from rows that le has already priced. The
// positions returned by c.add are kept so that the second line and the totals sit under their
// columns.
report::Report Irrecoverables::relatorio(const reporting::Linhas &rows, const QStringList &linhas)
{
    using report::Align;
    using report::Format;
    report::Report r = relatorioDe(QStringLiteral("Relato"), QPageLayout::Landscape, linhas);
    report::Section &s = r.addSection(rows.fonte());
    double xDescricao = 0, xNome = 0, xTotal = 0, xVales = 0;
    Colunas c{s, 1.5};
    c.add(QStringLiteral("DATA"), QStringLiteral("Data"), 16, Align::Left, Format::Date);
    c.add(QStringLiteral("HORA"), QStringLiteral("Hora"), 9, Align::Left, Format::Time);
    c.add(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 15);
    c.add(QStringLiteral("TIP"), QStringLiteral("Tipo"), 6);
    // The defect starts at this position on the second line and is 44 + 1.5 + 18 = 63.5 wide: the
    // description, the gap and the asset column.
    xDescricao = c.add(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Nome"), 44);
    c.add(QStringLiteral("PATRIMÔNIO"), QStringLiteral("Patrimonio"), 18);
    c.add(QStringLiteral("QTD"), QStringLiteral("Quantidade"), 12, Align::Right, Format::Thousands1);
    c.add(QStringLiteral("UN"), QStringLiteral("Unidade"), 8);
    c.add(QStringLiteral("VL UNIT"), QStringLiteral("preco"), 18, Align::Right, Format::Money);
    xTotal = c.add(QStringLiteral("VL TOTAL"), QStringLiteral("total"), 19, Align::Right, Format::Money);
    xVales = c.add(QStringLiteral("VL VALE"), QStringLiteral("Vales"), 19, Align::Right, Format::Money);
    c.add(QStringLiteral("MATRÍCULA"), QStringLiteral("Matricula"), 15);
    // The last column takes what is left up to 283.5. Widening an earlier column therefore narrows
    // this one, and the three cells placed under it need 54.
    xNome = c.add(QStringLiteral("NOME/DTADMISSÃO/DT ENTREGA/Nº TERMO"), QStringLiteral("NomeEmpregado"), 283.5 - c.x);
    // Second line: the defect under the description; admission, delivery and term under the employee.
    s.cell(QStringLiteral("Defeito"), xDescricao, 44 + 1.5 + 18, Align::Left, Format::Text, 1);
    // The three cells start at 0, 19 and 38 from the employee's column; the dates are 17 wide,
    // which leaves 2 between neighbours.
    s.cell(QStringLiteral("DtAdmissao"), xNome, 17, Align::Left, Format::Date, 1);
    s.cell(QStringLiteral("DataEntrega"), xNome + 19, 17, Align::Left, Format::Date, 1);
    s.cell(QStringLiteral("TermoResp"), xNome + 38, 16, Align::Left, Format::Text, 1);
    s.ruleBetweenRecords = true;
    s.total(QStringLiteral("total"), report::Total::Sum, xTotal, 19,
            QStringLiteral("TOTAIS........................................."), Format::Money);
    // back() is the total just added, so the label width must be set before the next total is
    // appended.
    s.totals.back().labelWidthMm = 70;
    s.total(QStringLiteral("Vales"), report::Total::Sum, xVales, 19, QString(), Format::Money);
    return r;
}

// Turns the lines into a table of named fields and prints the columns the ranking uses. The lines
// keep the order they arrive in, so they must already be sorted.
report::Report Irrecoverables::relatorioRank(Relacao rel, const QVector<RankLine> &lines, const QStringList &linhas)
{
    using report::Align;
    using report::Format;
    reporting::Linhas rows;
    // The values of each row below follow this order exactly; a field added here needs its value
    // at the same place there.
    rows.campos = QStringList{QStringLiteral("Matricula"), QStringLiteral("Empregado"), QStringLiteral("DtAdmissao"),
                              QStringLiteral("Codigo"),    QStringLiteral("Tipo"),      QStringLiteral("NomeItem"),
                              QStringLiteral("Total"),     QStringLiteral("Valor"),     QStringLiteral("Vales")};
    for (const RankLine &l : lines)
        rows.linhas << report::Values{l.matricula, l.empregado, l.dtAdmissao, l.codigo, l.tipo,
                                      l.nomeItem,  l.total,     l.valor,      l.vales};
    // Only the employee and item ranking prints both groups of columns, so it alone is turned to
    // landscape, with 283.5 of width instead of 196.5.
    report::Report r = relatorioDe(nomeRelatorio(rel),
                                   rel == Relacao::RankEmpregadoItem ? QPageLayout::Landscape : QPageLayout::Portrait, linhas);
    report::Section &s = r.addSection(rows.fonte());
    const double largura = rel == Relacao::RankEmpregadoItem ? 283.5 : 196.5;
    double xValor = 0, xVales = 0;
    Colunas c{s, 2};
    if (rel != Relacao::RankItem) {
        c.add(QStringLiteral("MATRÍCULA"), QStringLiteral("Matricula"), 18);
        c.add(QStringLiteral("EMPREGADO"), QStringLiteral("Empregado"), rel == Relacao::RankEmpregado ? 70 : 62);
        c.add(QStringLiteral("DT ADMISSÃO"), QStringLiteral("DtAdmissao"), 18, Align::Left, Format::Date);
    }
    if (rel != Relacao::RankEmpregado) {
        c.add(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 16);
        c.add(QStringLiteral("TIPO"), QStringLiteral("Tipo"), 8);
        c.add(rel == Relacao::RankItem ? QStringLiteral("DESCRIÇÃO") : QStringLiteral("NOME DO ITEM"),
            QStringLiteral("NomeItem"), rel == Relacao::RankItem ? 88 : 70);
    }
    // The three number columns share the width left by the text columns, less two gaps of 2. If
    // c.x stood at 120.5 in portrait, each would get (196.5 - 120.5 - 4) / 3 = 24. It is worked
    // out once, before the adds below move c.x.
    const double w = (largura - c.x - 4) / 3;
    c.add(QStringLiteral("TOTAL"), QStringLiteral("Total"), w, Align::Right, Format::Money);
    xValor = c.add(QStringLiteral("VALOR"), QStringLiteral("Valor"), w, Align::Right, Format::Money);
    xVales = c.add(QStringLiteral("VALES"), QStringLiteral("Vales"), w, Align::Right, Format::Money);
    static const char *const rotulos[] = {"", "Totais........................", "Totais................................",
                                          "Totais..................."};
    // Only the values and the vouchers are summed at the foot; the quantities in the Total column
    // are not.
    s.total(QStringLiteral("Valor"), report::Total::Sum, xValor, w, QString::fromLatin1(rotulos[int(rel)]), Format::Money);
    s.totals.back().labelWidthMm = 60;
    s.total(QStringLiteral("Vales"), report::Total::Sum, xVales, w, QString(), Format::Money);
    return r;
}

QString Irrecoverables::tituloPlanilha(Relacao r)
{
    static const char *const n[] = {"RELAÇÃO DE ITENS IRRECUPERÁVEIS", "RELAÇÃO DE ITENS IRRECUPERÁVEIS RANK TOTALIZADOR",
                                    "RELAÇÃO DE ITENS IRRECUPERÁVEIS RANK POR ITENS",
                                    "RELAÇÃO DE ITENS IRRECUPERÁVEIS RANK PRODUTOS"};
    return QString::fromUtf8(n[int(r)]);
}

QString Irrecoverables::linhaTipo(Relacao r, IrrecoverableFilter::Tipo t)
{
    static const char *const n[] = {"Tipo de Item: EPI", "Tipo de Item: Ferramentas", "Tipo de Item: Itens Diversos"};
    if (t == IrrecoverableFilter::Todos)
        // The rankings' workbooks spell it so.
        return r == Relacao::Simples ? QStringLiteral("Tipo de Item: Todos os tipos")
                                     : QStringLiteral("Tipo de Item: Todos os tipo");
    return QString::fromLatin1(n[t]);
}

// The headings must match linhaPlanilha cell for cell: 18 for the plain list, 9 for employee and
// item, 6 for each of the other two rankings.
QStringList Irrecoverables::cabecalhos(Relacao r)
{
    switch (r) {
    case Relacao::Simples:
        return {QStringLiteral("Código"), QStringLiteral("Tipo"), QStringLiteral("Descrição"), QStringLiteral("Patrimônio"),
                QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Dt Admissão"), QStringLiteral("Data"),
                QStringLiteral("Hora"), QStringLiteral("Quantidade"), QStringLiteral("Unidade"),
                QStringLiteral("DataEntrega"), QStringLiteral("Termo Resp"), QStringLiteral("Vl Unitário"),
                QStringLiteral("Vl Total"), QStringLiteral("Vales"), QStringLiteral("Motivo"), QStringLiteral("Defeito")};
    case Relacao::RankEmpregado:
        return {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Dt Admissão"), QStringLiteral("Total"),
                QStringLiteral("Valor"), QStringLiteral("Vales")};
    case Relacao::RankEmpregadoItem:
        return {QStringLiteral("Matrícula"), QStringLiteral("Nome do empregado"), QStringLiteral("Dt Admissão"),
                QStringLiteral("Código"), QStringLiteral("Tipo"), QStringLiteral("Nome do item"), QStringLiteral("Total"),
                QStringLiteral("Valor"), QStringLiteral("Vales")};
    case Relacao::RankItem:
        return {QStringLiteral("Código"), QStringLiteral("Tipo"), QStringLiteral("Nome do item"), QStringLiteral("Total"),
                QStringLiteral("Valor"), QStringLiteral("Vales")};
    }
    // Reached only by a value outside the four cases; the sheet then gets no headings.
    return {};
}

// Builds one row of the plain list in the order of cabecalhos. Each cell is converted to its own
// type, so that numbers and dates reach the sheet as such and not as text.
QVector<QVariant> Irrecoverables::linhaPlanilha(const reporting::Linhas &rows, int r)
{
    auto v = [&](const char *f) { return rows.valor(r, QString::fromLatin1(f)); };
    // A missing or invalid date becomes an empty cell.
    auto data = [](const QVariant &d) { return d.toDate().isValid() ? QVariant(d.toDate()) : QVariant(); };
    return {v("Codigo").toString(), v("Tipo").toString(), v("Nome").toString(), v("Patrimonio").toString(),
            v("Matricula").toString(), v("NomeEmpregado").toString(), data(v("DtAdmissao")), data(v("Data")),
            sheet::timeValue(v("Hora").toTime()),
            v("Quantidade").toDouble(), v("Unidade").toString(), data(v("DataEntrega")),
            v("TermoResp").isNull() ? QVariant() : QVariant(v("TermoResp").toLongLong()), v("preco").toDouble(),
            v("total").toDouble(), v("Vales").toDouble(), v("Motivo").toString(), v("Defeito").toString()};
}

// Same rule for a ranking line: the cells follow cabecalhos for that ranking, and the default
// branch serves the item ranking.
QVector<QVariant> Irrecoverables::linhaPlanilha(Relacao r, const RankLine &l)
{
    const QVariant adm = l.dtAdmissao.toDate().isValid() ? QVariant(l.dtAdmissao.toDate()) : QVariant();
    switch (r) {
    case Relacao::RankEmpregado:
        return {l.matricula, l.empregado, adm, l.total, l.valor, l.vales};
    case Relacao::RankEmpregadoItem:
        return {l.matricula, l.empregado, adm, l.codigo, l.tipo, l.nomeItem, l.total, l.valor, l.vales};
    default:
        return {l.codigo, l.tipo, l.nomeItem, l.total, l.valor, l.vales};
    }
}

} // namespace tav::custody
